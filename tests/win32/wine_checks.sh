#!/usr/bin/env bash
# The Wine part of the Windows build's checks: in one throwaway Wine environment (see
# wine_env.sh), the cross-built tests of BUILD_DIR through CTest, then the smoke test of
# glimmerwing.scr in its modes:
#   /s  draws butterflies over the whole screen (screenshot) and ends on a key, status 0;
#       further runs ignore pointer moves of 5 pixels and end on 6, on long motion and on
#       a button;
#   /p  runs as a child of a window of preview_parent and ends when that window goes
#       (Wine does not show a child painted by another process: checked through the
#       processes, not pixels), and ends within 5 s when that process is killed; while
#       that window is hidden or minimised the saver's frames go on but it swaps no
#       buffer (its frame report, read by preview_parent --hide);
#   /c  shows the dialog centred on the screen, driven by the keyboard; OK stores the
#       three values, Escape stores nothing;
#   an unknown option, or a preview without a window, ends with status -1.
# Given the setup program, its checks follow in the same environment (setup_checks.sh).
# Usage: tests/win32/wine_checks.sh BUILD_DIR [SETUP_EXE]
#   (screenshots and registry read-backs land in BUILD_DIR/wine-smoke)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: wine_checks.sh BUILD_DIR [SETUP_EXE]}" && pwd)
SETUP=${2:+$(realpath "$2")}
bin=$build/bin
scr=$bin/glimmerwing.scr
out=$build/wine-smoke
source "$here/wine_env.sh"

fail()
{
    echo "wine_checks: FAILED: $*" >&2
    exit 1
}

# True once the X input focus is on the window titled exactly $1: keys sent before
# then would be lost.
has_focus()
{
    local window focus
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1) || return 1
    focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
    [[ -n "$window" && "$focus" == "$window" ]]
}

started=$SECONDS
rm -rf "$out"
mkdir -p "$out"
wine_env_start
echo "wine_checks: Wine ready on $DISPLAY after $((SECONDS - started)) s"

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# --- command lines that end at once: -1 (255 as the shell sees it) for an unknown
# option, a preview without a window or into a window that does not exist, and the
# Linux trial window; 0 for the password change, which NT leaves to the logon.
# Wine's own error messages of each run are kept, and shown when a status is wrong.
while read -r want args; do
    status=0
    WINEDEBUG=-all,err+all wine_run 30 "$scr" $args 2>"$out/status-case.txt" || status=$?
    if [[ $status != "$want" ]]; then
        cat "$out/status-case.txt" >&2
        fail "'$args' ended with status $status, not $want"
    fi
done <<'CASES'
255 /x
255 /p
255 /p 2147483646
255 -window
0 /a 1234
CASES
echo "wine_checks: unknown options and bad previews end with -1"

# --- /s: butterflies over the whole screen, then a key ends it with status 0
shot()
{
    xwd -root -silent -display "$DISPLAY" >"$out/fullscreen.xwd" 2>/dev/null &&
        python3 "$here/screen_check.py" "$out/fullscreen.xwd" >"$out/fullscreen.txt"
}
# (the setup checks run it again on the installed saver: full_screen_ends_on_key SCR)
full_screen_ends_on_key()
{
    local saver status=0
    wine_run 90 "$1" /s &
    saver=$!
    wait_until 45 shot || {
        cat "$out/fullscreen.txt" >&2 || true
        fail "$1 /s showed no butterflies over the screen"
    }
    cat "$out/fullscreen.txt"
    kill -0 "$saver" 2>/dev/null || fail "$1 /s ended before the key press"
    wait_until 20 has_focus 'Screen saver' || fail "$1 /s never had the keyboard focus"
    xdotool key space
    wine_wait_pid 30 "$saver" || status=$?
    [[ $status == 0 ]] || fail "$1 /s ended with status $status after a key press"
}
full_screen_ends_on_key "$scr"
echo "wine_checks: /s drew butterflies and ended on a key"

# --- /s again, twice: pointer motion of up to 5 pixels along each axis is jitter, more
# ends it; a button ends it too
full_screen_until_ready()
{
    wine_run 90 "$scr" /s &
    saver=$!
    wait_until 45 shot || fail "/s ($1) showed no butterflies"
    wait_until 20 has_focus 'Screen saver' || fail "/s ($1) never had the keyboard focus"
}
full_screen_ended()
{
    local status=0
    wine_wait_pid 30 "$saver" || status=$?
    [[ $status == 0 ]] || fail "/s ended with status $status after $1"
}
full_screen_until_ready motion
xdotool mousemove_relative -- 5 -5
sleep 1  # it must still be running a second later
kill -0 "$saver" 2>/dev/null || fail "/s ended on a pointer move of 5 pixels"
xdotool mousemove_relative -- -5 5  # back where it started
xdotool mousemove_relative -- 0 6
full_screen_ended "a pointer move of 6 pixels"
full_screen_until_ready "long motion"
xdotool mousemove_relative -- 40 30
full_screen_ended "pointer motion"
full_screen_until_ready button
xdotool click 1
full_screen_ended "a button press"
echo "wine_checks: /s ignored a 5-pixel move and ended on a 6-pixel one, on long motion and on a button"

# --- /p: a child of the helper's window until that window is destroyed
wine_run 90 "$bin/preview_parent.exe" >"$out/preview.txt" &
parent=$!
wait_until 45 grep -q '^hwnd ' "$out/preview.txt" || fail "preview_parent printed no handle"
handle=$(sed -n 's/^hwnd \([0-9]*\) .*/\1/p' "$out/preview.txt")
wine_run 90 "$scr" /p "$handle" &
saver=$!
status=0
wine_wait_pid 60 "$parent" || status=$?
tr -d '\r' <"$out/preview.txt"
[[ $status == 0 ]] || fail "the preview child did not appear or did not live (helper status $status)"
grep -q '^child \([0-9]*\) \([0-9]*\) parent \1 \2' <(tr -d '\r' <"$out/preview.txt") ||
    fail "the preview child does not fill its parent's client area"
status=0
wine_wait_pid 30 "$saver" || status=$?
[[ $status == 0 ]] || fail "/p ended with status $status when its parent went"
echo "wine_checks: /p ran in the parent window and ended with it"

# --- /p with a parent that hides and minimises itself: the frames go on, the swaps stop
# while nobody can see the preview and start again when it shows
wine_run 90 "$bin/preview_parent.exe" --hide >"$out/preview-hidden.txt" &
parent=$!
wait_until 45 grep -q '^hwnd ' "$out/preview-hidden.txt" || fail "preview_parent printed no handle"
handle=$(sed -n 's/^hwnd \([0-9]*\) .*/\1/p' "$out/preview-hidden.txt")
GLIMMERWING_FRAME_REPORT=1 wine_run 90 "$scr" /p "$handle" &
saver=$!
status=0
wine_wait_pid 60 "$parent" || status=$?
tr -d '\r' <"$out/preview-hidden.txt"
[[ $status == 0 ]] || fail "the preview drew while hidden or minimised, or stopped its frames (helper status $status)"
status=0
wine_wait_pid 30 "$saver" || status=$?
[[ $status == 0 ]] || fail "/p ended with status $status when its hidden-and-shown parent went"
echo "wine_checks: /p swapped nothing while its parent was hidden or minimised, and its frames went on"

# --- /p again, its parent's process killed: the saver's window goes with it, and the
# saver must notice and end
wine_run 90 "$bin/preview_parent.exe" --stay >"$out/preview-killed.txt" &
parent=$!
wait_until 45 grep -q '^hwnd ' "$out/preview-killed.txt" || fail "preview_parent printed no handle"
handle=$(sed -n 's/^hwnd \([0-9]*\) pid .*/\1/p' "$out/preview-killed.txt")
windows_pid=$(tr -d '\r' <"$out/preview-killed.txt" | sed -n 's/^hwnd [0-9]* pid \([0-9]*\)$/\1/p')
wine_run 90 "$scr" /p "$handle" &
saver=$!
wait_until 45 grep -q '^alive' "$out/preview-killed.txt" || {
    tr -d '\r' <"$out/preview-killed.txt" >&2
    fail "the preview child did not appear under the parent that stays"
}
wine_run 30 taskkill /f /pid "$windows_pid" >/dev/null 2>&1 || fail "taskkill of the preview parent failed"
status=0
wine_wait_pid 5 "$saver" || status=$?
wine_wait_pid 30 "$parent" || true
[[ $status != 124 ]] || fail "/p still ran 5 s after its parent's process was killed"
[[ $status == 0 ]] || fail "/p ended with status $status after its parent's process was killed"
echo "wine_checks: /p ended within 5 s of its parent's process being killed"

# --- /c: the dialog by keyboard; OK stores, Escape does not
key='HKCU\Software\Quelmark\Glimmerwing'
query() { wine_run 30 reg query "$key" 2>/dev/null | tr -d '\r'; }
# True when the dialog's window is centred on the screen, within a few pixels (no owner
# window here: /c alone). Sets placed to what xdotool reports.
dialog_centred()
{
    local window X Y WIDTH HEIGHT WINDOW SCREEN width height
    window=$(xdotool search --name '^Glimmerwing Setup$' | head -n1)
    placed=$(xdotool getwindowgeometry --shell "$window")
    eval "$placed"
    read -r width height < <(xdotool getdisplaygeometry)
    placed=$(tr '\n' ' ' <<<"$placed")
    local dx=$((2 * X + WIDTH - width)) dy=$((2 * Y + HEIGHT - height))
    ((dx * dx <= 100 && dy * dy <= 100))
}
dialog()  # runs /c and presses the given keys once the dialog is up
{
    wine_run 90 "$scr" /c &
    local pid=$! status=0
    wait_until 45 has_focus 'Glimmerwing Setup' || fail "/c showed no dialog with the focus"
    # Under load the X window may show before Wine has placed it: give it a moment.
    wait_until 5 dialog_centred || fail "/c did not open centred on the screen ($placed)"
    xdotool key --delay 50 "$@"
    wine_wait_pid 30 "$pid" || status=$?
    [[ $status == 0 ]] || fail "/c ended with status $status"
}
wine_run 30 reg delete "$key" /f >/dev/null 2>&1 || true
# From OK (the first control): the trackbar to "Many", glow off, the list to "Emerald".
dialog Tab Tab End Tab Tab space Tab Home Return
query >"$out/registry.txt"
cat "$out/registry.txt"
for value in 'Quantity +REG_DWORD +0x64' 'Color +REG_DWORD +0x0' 'Glow +REG_DWORD +0x0'; do
    grep -Eq "^ +$value\$" "$out/registry.txt" || fail "OK did not store $value"
done
# Escape cancels: a changed glow is not stored.
dialog Tab Tab Tab Tab space Escape
query | diff -u "$out/registry.txt" - || fail "Escape changed the stored settings"
echo "wine_checks: /c stored the dialog's values on OK and nothing on Escape"

if [[ -n "$SETUP" ]]; then
    source "$here/setup_checks.sh"
fi

echo "wine_checks: passed in $((SECONDS - started)) s"
