# The setup program's checks, sourced by wine_checks.sh after its own in the same Wine
# environment (SETUP: the setup program; it uses wine_checks.sh's scr, bin, out, fail
# and full_screen_ends_on_key). The user has settings (the /c check stored them) and a
# screen saver of their own before the setup runs. In order:
#   /S installs glimmerwing.scr into system32 (nothing into syswow64), README-Windows.txt
#       and the uninstaller into Program Files\Glimmerwing, and nothing else; the
#       uninstall entry holds its values; SCRNSAVE.EXE names the installed saver; the
#       setup and the uninstaller carry the .scr's version texts and icon and ask for
#       an administrator;
#   the installed saver's /s draws and ends on a key;
#   /S again (an upgrade) leaves every file and key as the first install did: one
#       entry, the settings, the screen saver remembered from before;
#   the silent uninstall leaves drive_c and the registry (HKLM\Software, HKCU\Software,
#       HKCU\Control Panel) as before the install: the user's screen saver back, the
#       settings kept;
#   by the keyboard, a setup with "Use Glimmerwing as my screen saver" unticked leaves
#       SCRNSAVE.EXE alone, and an uninstall with "Also remove my settings" ticked
#       leaves everything as before but the settings.
# The uninstaller runs the way NSIS's own copy in %TEMP% runs, from a copy outside the
# prefix with _?=, so that its end can be waited for and no copy is left behind.

drive_c=$WINEPREFIX/drive_c
install_dir=$drive_c/'Program Files/Glimmerwing'
entry_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Glimmerwing'
desktop_key='HKCU\Control Panel\Desktop'
settings_key='HKCU\Software\Quelmark\Glimmerwing'
installed_scr='C:\windows\system32\glimmerwing.scr'
before_saver='C:\windows\system32\before.scr'  # the user's own, before the setup
setup_out=$out/setup
mkdir -p "$setup_out"

# What Windows shows of a program: version texts, icon, requested elevation.
resources() { wine_run 30 "$bin/file_resources.exe" "$1" | tr -d '\r'; }
# The values of a key as NAME|TYPE|DATA lines, sorted; nothing when it is missing.
values()
{
    wine_run 30 reg query "$1" 2>/dev/null | tr -d '\r' |
        sed -n 's/^    \([^ ]*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1|\2|\3/p' | LC_ALL=C sort
}
# The prefix's files (with sizes) and the registry the setup may touch, as NAME.files
# and NAME.reg; without the keys Wine itself fills at its own time (the network cards,
# once some program first asks for them).
snapshot()
{
    (cd "$drive_c" && find . -mindepth 1 \( -type f -printf '%p\t%s\n' \) -o -printf '%p/\n') |
        LC_ALL=C sort >"$setup_out/$1.files"
    local key export=$WINE_ENV_DIR/export.reg
    : >"$setup_out/$1.reg"
    for key in 'HKLM\Software' 'HKCU\Software' 'HKCU\Control Panel'; do
        rm -f "$export"
        wine_run 60 reg export "$key" "Z:${export//\//\\}" /y >/dev/null 2>&1 ||
            fail "reg export $key failed"
        iconv -f UTF-16 -t UTF-8 "$export" | tr -d '\r' |
            awk '/^\[/ { skip = ($0 ~ /\\Windows NT\\CurrentVersion\\NetworkCards\\/) } !skip' \
                >>"$setup_out/$1.reg"
    done
}
# Fails with the differences when two snapshots differ.
same_snapshot()  # A B WHAT
{
    diff -u "$setup_out/$1.files" "$setup_out/$2.files" >&2 &&
        diff -u "$setup_out/$1.reg" "$setup_out/$2.reg" >&2 || fail "$3"
}
entries()  # uninstall entries named Glimmerwing in snapshot NAME, 64- and 32-bit views
{
    awk '/^\[/ { key = $0 }
         /^"DisplayName"="Glimmerwing"$/ && key ~ /\\Uninstall\\/ { n++ }
         END { print n + 0 }' "$setup_out/$1.reg"
}
# The uninstaller as NSIS's own copy in %TEMP% runs: from a copy, with _?= naming the
# install folder, which must stand unquoted at the end (so through cmd's command line).
uninstaller()  # SECONDS [/S]
{
    cp "$install_dir/uninstall.exe" "$WINE_ENV_DIR/uninstall-copy.exe"
    local copy="Z:${WINE_ENV_DIR//\//\\}\\uninstall-copy.exe"
    wine_run "$1" cmd /c "$copy ${2:+$2 }_?=C:\\Program Files\\Glimmerwing"
}
# True when the window with the keyboard focus has a title that begins with $1 (the
# setup's pages add their own words to it).
focus_on() { [[ $(xdotool getwindowfocus getwindowname 2>/dev/null) == "$1"* ]]; }
# Runs COMMAND, whose window's title begins with TITLE, presses KEYS once it has the
# focus, then Return until it ends (past the pages that follow), which it must with
# status 0.
by_keyboard()  # TITLE KEYS COMMAND...
{
    local title=$1 keys=$2 pid status=0
    shift 2
    "$@" &
    pid=$!
    wait_until 45 focus_on "$title" || fail "no window '$title' with the focus"
    xdotool key --delay 100 $keys
    for _ in $(seq 60); do
        sleep 1
        kill -0 "$pid" 2>/dev/null || break
        if focus_on "$title"; then xdotool key Return; fi
    done
    wine_wait_pid 10 "$pid" || status=$?
    [[ $status == 0 ]] || fail "'$title' ended with status $status"
}

started_setup=$SECONDS
[[ -n "$(values "$settings_key")" ]] || fail "no settings stored before the setup"
wine_run 30 reg add "$desktop_key" /v SCRNSAVE.EXE /d "$before_saver" /f >/dev/null ||
    fail "could not choose the user's own screen saver"
snapshot before

# --- the silent install
status=0
wine_run 120 "$SETUP" /S || status=$?
[[ $status == 0 ]] || fail "the silent setup ended with status $status"
snapshot installed
{ diff -u <(cut -f1 "$setup_out/before.files") <(cut -f1 "$setup_out/installed.files") ||
    true; } | sed -n 's/^\([-+]\)\.\//\1 /p' >"$setup_out/installed.added"
cat >"$setup_out/installed.wanted" <<'FILES'
+ Program Files/Glimmerwing/
+ Program Files/Glimmerwing/README-Windows.txt
+ Program Files/Glimmerwing/uninstall.exe
+ windows/system32/glimmerwing.scr
FILES
diff -u "$setup_out/installed.wanted" "$setup_out/installed.added" >&2 ||
    fail "the setup added other files than the saver, its text and the uninstaller"
cmp "$scr" "$drive_c/windows/system32/glimmerwing.scr" ||
    fail "the installed .scr is not the built one"
cmp "$build/README-Windows.txt" "$install_dir/README-Windows.txt" ||
    fail "the installed README-Windows.txt is not the built one"

# The entry: the version and publisher are the .scr's own; the size is the files'.
resources "$scr" >"$setup_out/scr.resources"
version=$(sed -n 's/^text ProductVersion //p' "$setup_out/scr.resources")
publisher=$(sed -n 's/^text CompanyName //p' "$setup_out/scr.resources")
values "$entry_key" >"$setup_out/entry.txt"
cat "$setup_out/entry.txt"
kib=$(cat "$drive_c/windows/system32/glimmerwing.scr" "$install_dir"/* | wc -c)
kib=$((kib / 1024))
size=$(sed -n 's/^EstimatedSize|REG_DWORD|//p' "$setup_out/entry.txt")
[[ -n "$size" ]] && (((size - kib) * (size - kib) <= 4)) ||
    fail "EstimatedSize is '$size', not about $kib KiB"
uninstall_command='"C:\Program Files\Glimmerwing\uninstall.exe"'
diff -u - <(grep -v '^EstimatedSize|' "$setup_out/entry.txt") >&2 <<VALUES ||
DisplayIcon|REG_SZ|$installed_scr,0
DisplayName|REG_SZ|Glimmerwing
DisplayVersion|REG_SZ|$version
InstallLocation|REG_SZ|C:\\Program Files\\Glimmerwing
NoModify|REG_DWORD|0x1
NoRepair|REG_DWORD|0x1
Publisher|REG_SZ|$publisher
QuietUninstallString|REG_SZ|$uninstall_command /S
UninstallString|REG_SZ|$uninstall_command
VALUES
    fail "the uninstall entry's values are not the expected ones"
screen_saver() { values "$desktop_key" | sed -n 's/^SCRNSAVE\.EXE|REG_SZ|//p'; }
[[ $(screen_saver) == "$installed_scr" ]] || fail "SCRNSAVE.EXE does not name the installed saver"
{ cat "$setup_out/scr.resources"; echo "level requireAdministrator"; } >"$setup_out/setup.wanted"
for program in "$SETUP" "$install_dir/uninstall.exe"; do
    resources "$program" | diff -u "$setup_out/setup.wanted" - >&2 ||
        fail "$(basename "$program") lacks the .scr's version texts or icon," \
             "or asks for no administrator"
done
echo "wine_checks: the setup installed the saver into system32, its entry and the screen saver"

full_screen_ends_on_key "$installed_scr"
echo "wine_checks: the installed saver drew butterflies and ended on a key"

# --- again, over itself: the same files and keys
status=0
wine_run 120 "$SETUP" /S || status=$?
[[ $status == 0 ]] || fail "the second silent setup ended with status $status"
snapshot upgraded
same_snapshot installed upgraded "a second install changed the first one's files or keys"
[[ $(entries upgraded) == 1 ]] || fail "$(entries upgraded) uninstall entries after two installs"
echo "wine_checks: a second install left one entry, the settings and the remembered screen saver"

# --- the silent uninstall: everything as before, the settings kept
status=0
uninstaller 120 /S || status=$?
[[ $status == 0 ]] || fail "the silent uninstall ended with status $status"
snapshot uninstalled
same_snapshot before uninstalled \
    "the silent uninstall did not leave the prefix as before the install (settings included)"
echo "wine_checks: the silent uninstall left files and keys as before, the settings kept"

# --- by the keyboard: the screen saver option unticked, then the settings removed
by_keyboard "Glimmerwing $version Setup" alt+u wine_run 120 "$SETUP"
[[ $(screen_saver) == "$before_saver" ]] ||
    fail "the setup with the screen saver option unticked changed SCRNSAVE.EXE"
[[ -e "$install_dir/uninstall.exe" ]] || fail "the setup by the keyboard installed nothing"
by_keyboard "Glimmerwing $version Uninstall" alt+r uninstaller 120
snapshot removed
# As before, but for the settings key and the vendor's key that held only it.
awk '/^\[/ { skip = ($0 ~ /^\[HKEY_CURRENT_USER\\Software\\Quelmark[]\\]/) } !skip' \
        "$setup_out/before.reg" >"$setup_out/before-without-settings.reg"
cp "$setup_out/before.files" "$setup_out/before-without-settings.files"
same_snapshot before-without-settings removed \
    "the uninstall with the settings ticked did not leave all but the settings as before"
echo "wine_checks: by the keyboard, the setup left the screen saver alone and the" \
     "uninstall removed the settings"
echo "wine_checks: the setup's checks took $((SECONDS - started_setup)) s"
