"""The packages that scripts/package builds, checked as a user would meet them.

The .deb: its file list (the hack in the XScreenSaver folder, /usr/bin/glimmerwing a
link to it and no second copy, the idle launcher and its systemd user unit, the XML,
the compressed man pages, the two desktop entries, the README, copyright and change
log), the README the user's part with no scripts/ command, its control fields (name,
version and architecture as in the file name, Depends from the shared libraries, a
description naming X11, Wayland and the idle launcher), lintian without errors, the
user unit (the packaged launcher, part of the graphical session, enabled by nothing in
the package), and the package unpacked with dpkg-deb -x into a temporary folder: the
settings dialog's menu entry (valid for desktop-file-validate), the hack drawing into
a window of a private Xvfb and ending cleanly on SIGTERM, the launcher running the
unpacked saver beside it after its timeout. The .zip: the stripped .scr and the text on installing it, and nothing
else. The setup program: a 64-bit Windows program of the .zip's version (what it does
is checked under Wine by the Windows stage).

Usage: package_test.py --deb FILE.deb [--zip FILE.zip] [--objdump MINGW_OBJDUMP]
       [--setup FILE.exe] [CASE]
(every case, each on its own, without CASE; --list names them)"""

import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
import xtest  # noqa: E402

HACK = "usr/libexec/xscreensaver/glimmerwing"
LAUNCHER = "usr/bin/glimmerwing-idle"
UNIT = "usr/lib/systemd/user/glimmerwing-idle.service"
SETTINGS_ENTRY = "usr/share/applications/glimmerwing-settings.desktop"
# path -> (kind, link target or None): "-" a regular file, "l" a symbolic link.
EXPECTED = {
    HACK: ("-", None),
    "usr/bin/glimmerwing": ("l", "../libexec/xscreensaver/glimmerwing"),
    LAUNCHER: ("-", None),
    UNIT: ("-", None),
    "usr/share/man/man1/glimmerwing-idle.1.gz": ("-", None),
    "usr/share/xscreensaver/config/glimmerwing.xml": ("-", None),
    "usr/share/man/man6/glimmerwing.6.gz": ("-", None),
    "usr/share/applications/screensavers/glimmerwing.desktop": ("-", None),
    SETTINGS_ENTRY: ("-", None),
    "usr/share/doc/glimmerwing/README.md": ("-", None),
    "usr/share/doc/glimmerwing/copyright": ("-", None),
    "usr/share/doc/glimmerwing/changelog.gz": ("-", None),
    "usr/share/doc/glimmerwing/docs/glimmerwing.png": ("-", None),
    "usr/share/doc/glimmerwing/docs/dialog.png": ("-", None),
}


def run(*command):
    done = subprocess.run(list(command), capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        xtest.fail(" ".join(command) + " failed: " + done.stderr.strip()[-300:])
    return done.stdout


def listing(deb):
    """path -> (kind, mode, owner, link target) of every entry that is not a folder."""
    entries = {}
    for line in run("dpkg-deb", "-c", deb).splitlines():
        fields = line.split(None, 5)
        mode, owner, name = fields[0], fields[1], fields[5]
        target = None
        if " -> " in name:
            name, target = name.split(" -> ", 1)
        if mode.startswith("d"):
            continue
        entries[name.removeprefix("./")] = (mode[0], mode, owner, target)
    return entries


def check_contents(deb):
    entries = listing(deb)
    xtest.check(sorted(entries) == sorted(EXPECTED),
                "the package holds exactly the expected files: " + ", ".join(sorted(entries)))
    for path, (kind, target) in EXPECTED.items():
        got_kind, mode, owner, got_target = entries[path]
        xtest.check(got_kind == kind and got_target == target and owner == "root/root",
                    f"{path}: {mode} {owner}" + (f" -> {got_target}" if got_target else ""))
    xtest.check(entries[HACK][1] == "-rwxr-xr-x" and entries[LAUNCHER][1] == "-rwxr-xr-x",
                "the hack and the launcher may be run by every user")
    regular = [p for p, e in entries.items() if e[0] == "-" and p.endswith("/glimmerwing")]
    xtest.check(regular == [HACK], "one copy of the program, the rest links")


def check_control(deb, version):
    fields = {}
    for name in ["Package", "Version", "Architecture", "Depends", "Maintainer", "Section",
                 "Description"]:
        fields[name] = run("dpkg-deb", "-f", deb, name).strip()
    arch = run("dpkg", "--print-architecture").strip()
    xtest.check(fields["Package"] == "glimmerwing" and fields["Architecture"] == arch,
                f"package glimmerwing for {arch}: {fields['Package']} {fields['Architecture']}")
    xtest.check(os.path.basename(deb) == f"glimmerwing_{fields['Version']}_{arch}.deb"
                and fields["Version"] == version,
                f"version {fields['Version']} in the file name and the changelog ({version})")
    # Computed from the programs' shared libraries, so the libraries they link are named.
    depends = [d.strip().split(" ")[0] for d in re.split(r"[,|]", fields["Depends"])]
    missing = [lib for lib in ["libc6", "libx11-6", "libgl1", "libgtk-3-0", "libxss1"]
               if lib not in depends]
    xtest.check(not missing, f"Depends names the libraries linked: {fields['Depends']}")
    xtest.check("@" in fields["Maintainer"] and fields["Section"] == "x11",
                f"maintainer {fields['Maintainer']!r}, section {fields['Section']}")
    # What a user reads in the package manager: both display systems and the launcher.
    description = fields["Description"]
    named = [word for word in ["X11", "XScreenSaver", "Wayland", "glimmerwing-idle"]
             if word in description]
    xtest.check(len(named) == 4, f"the description names X11, XScreenSaver, Wayland and "
                f"glimmerwing-idle (names {named}): {description!r}")


def check_lintian(deb):
    done = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True,
                          text=True, timeout=300)
    tags = [line for line in done.stdout.splitlines() if re.match(r"^[EW]: ", line)]
    errors = [t for t in tags if t.startswith("E: ")]
    print("\n".join(tags))
    xtest.check(done.returncode == 0 and not errors, "lintian reports no errors")


def check_unpacked(deb):
    """Unpacks the package and returns the folder and the changelog's version."""
    root = tempfile.mkdtemp(prefix="glimmerwing-deb-")
    run("dpkg-deb", "-x", deb, root)
    with gzip.open(os.path.join(root, "usr/share/man/man6/glimmerwing.6.gz"), "rt") as f:
        title = f.readline()
    with gzip.open(os.path.join(root, "usr/share/doc/glimmerwing/changelog.gz"), "rt") as f:
        first = f.readline()
    version = re.match(r"^glimmerwing \(([^)]+)\) ", first)
    xtest.check(version is not None and f'"Glimmerwing {version.group(1)}"' in title,
                f"the man page's title line carries the version: {title.strip()}")
    with open(os.path.join(root, "usr/share/applications/screensavers/glimmerwing.desktop")) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    xtest.check(entry.get("Type") == "Application" and entry.get("Name") == "Glimmerwing"
                and entry.get("Exec") == "glimmerwing -root"
                and "Screensaver" in entry.get("Categories", "").split(";")
                and entry.get("OnlyShowIn", "") != "",
                "the desktop entry runs the hack as a screen saver: " + repr(entry))
    # The README a user finds beside the package: the user's part, no developer's command.
    with open(os.path.join(root, "usr/share/doc/glimmerwing/README.md")) as f:
        readme = f.read()
    xtest.check("systemctl --user enable --now glimmerwing-idle" in readme
                and "scripts/" not in readme and "developer -->" not in readme,
                "the packaged README tells how to make it the screen saver and holds no "
                "scripts/ command")
    return root, version.group(1)


def check_settings_entry(root):
    """The settings dialog's entry in the desktop's menu: an application under Settings
    that runs the plain command (the dialog), shown on every desktop, and valid for
    desktop-file-validate (required under CI=true)."""
    path = os.path.join(root, SETTINGS_ENTRY)
    with open(path) as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    xtest.check(entry.get("Type") == "Application" and entry.get("Exec") == "glimmerwing"
                and entry.get("Name") == "Glimmerwing Settings"
                and {"Settings", "DesktopSettings"} <= set(entry.get("Categories", "").split(";"))
                and "OnlyShowIn" not in entry and "NotShowIn" not in entry,
                "the menu entry opens the settings dialog on every desktop: " + repr(entry))
    if shutil.which("desktop-file-validate") is None:
        if os.environ.get("CI") == "true":
            xtest.fail("desktop-file-validate is not installed, and CI=true does not allow "
                       "skipping")
        print("skipped: desktop-file-validate is not installed (desktop-file-utils)")
        return
    done = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True,
                          timeout=60)
    said = [line for line in done.stdout.splitlines()
            if ": error: " in line or ": warning: " in line]  # hints may stand
    xtest.check(done.returncode == 0 and not said,
                f"desktop-file-validate accepts the menu entry: {done.stdout.strip()!r}")


def check_unpacked_hack_draws(root):
    """The unpacked hack, through the /usr/bin link, draws into a window given with
    -window-id and ends with status 0 on SIGTERM."""
    link = os.path.join(root, "usr/bin/glimmerwing")
    home = xtest.private_home()
    try:
        with xtest.xvfb(320, 240) as display:
            xlib = xtest.Xlib(display)
            window = xlib.make_window(320, 240)
            env = xtest.saver_environment(DISPLAY=display, HOME=home)
            hack = subprocess.Popen([link, "-window-id", hex(window)], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            lit = 0.0
            deadline = time.monotonic() + 20
            while lit <= 0.005 and time.monotonic() < deadline and hack.poll() is None:
                time.sleep(0.5)
                lit = xtest.screenshot(display, window).lit_fraction()
            xtest.check(hack.poll() is None and lit > 0.005,
                        f"the unpacked hack draws into the given window ({lit:.4f} lit)")
            took = xtest.stop(hack)
            _, err = hack.communicate()
            xtest.check(took is not None and hack.returncode == 0,
                        f"the unpacked hack ends with status 0 on SIGTERM "
                        f"(status {hack.returncode}, {err.strip()[-200:]!r})")
            xlib.destroy_window(window)
            xlib.close()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def check_user_unit(deb, root):
    """The unit runs the packaged launcher as part of the graphical session; nothing in
    the package enables it (no link under /etc, no maintainer script)."""
    unit = {}
    with open(os.path.join(root, UNIT)) as f:
        section = None
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]")
            elif "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                unit[(section, key)] = value
    xtest.check(unit.get(("Service", "ExecStart")) == "/" + LAUNCHER,
                f"ExecStart is the packaged launcher: {unit.get(('Service', 'ExecStart'))}")
    session = "graphical-session.target"
    xtest.check(unit.get(("Unit", "PartOf")) == session and unit.get(("Unit", "After")) == session
                and unit.get(("Install", "WantedBy")) == session,
                f"part of, after and wanted by {session}: {unit}")
    # The control members, as --info lists them ("  522 bytes,    12 lines      control").
    members = [line.split()[-1] for line in run("dpkg-deb", "--info", deb).splitlines()
               if re.match(r"^ +\d+ bytes,", line)]
    scripts = [name for name in ("preinst", "postinst", "prerm", "postrm") if name in members]
    enabled = [p for p in listing(deb) if p.startswith("etc/")]
    xtest.check(not scripts and not enabled,
                f"disabled by default: no maintainer scripts {scripts}, no links {enabled}")


def check_unpacked_launcher(root):
    """The unpacked launcher finds the unpacked saver beside it (the /usr/bin link) and
    runs it after its timeout in a private Xvfb; SIGTERM ends both with status 0."""
    home = xtest.private_home()
    try:
        with xtest.xvfb(320, 240) as display:
            env = xtest.saver_environment(DISPLAY=display, HOME=home, LP_NUM_THREADS="1",
                                          DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent",
                                          DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent")
            launcher = subprocess.Popen([os.path.join(root, LAUNCHER), "-timeout", "1",
                                         "-verbose"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
            lit = xtest.wait_for(lambda: xtest.screenshot(display).lit_fraction() > 0.005, 20, 0.3)
            took = xtest.stop(launcher)
            _, err = launcher.communicate()
            saver = os.path.join(root, "usr/bin/glimmerwing")
            xtest.check(f"started {saver} -s" in err and lit,
                        f"the launcher ran the saver beside it, which drew: {err.strip()[-400:]!r}")
            xtest.check(took is not None and launcher.returncode == 0,
                        f"SIGTERM ends the launcher with 0 (status {launcher.returncode})")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def check_zip(path, objdump):
    with zipfile.ZipFile(path) as archive:
        names = sorted(archive.namelist())
        xtest.check(names == ["README-Windows.txt", "glimmerwing.scr"],
                    "the .zip holds the .scr and its instructions: " + ", ".join(names))
        text = archive.read("README-Windows.txt").decode("utf-8")
        for words in ["Install", "setup.exe /S", "Uninstalling", "not signed", "Unblock",
                      "reg delete"]:
            xtest.check(words in text, f"README-Windows.txt speaks of {words!r}")
        work = tempfile.mkdtemp(prefix="glimmerwing-zip-")
        try:
            scr = archive.extract("glimmerwing.scr", work)
            with open(scr, "rb") as f:
                xtest.check(f.read(2) == b"MZ", "glimmerwing.scr is a Windows program")
            if objdump:
                sections = run(objdump, "-h", scr)
                xtest.check(".text" in sections and ".debug" not in sections,
                            "the .scr in the .zip has no debug sections")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def check_setup(path, zip_path):
    version = re.fullmatch(r"Glimmerwing-(.+)-setup\.exe", os.path.basename(path))
    zip_version = re.fullmatch(r"glimmerwing_(.+)_win64\.zip", os.path.basename(zip_path or ""))
    xtest.check(version is not None and zip_version is not None
                and version.group(1) == zip_version.group(1),
                f"the setup program has the .zip's version: {path}, {zip_path}")
    with open(path, "rb") as f:
        data = f.read(4096)
    pe = int.from_bytes(data[0x3C:0x40], "little") if data[:2] == b"MZ" else -1
    machine = int.from_bytes(data[pe + 4:pe + 6], "little") if pe >= 0 else 0
    xtest.check(0 <= pe < len(data) - 6 and data[pe:pe + 4] == b"PE\0\0" and machine == 0x8664,
                f"the setup program is a 64-bit Windows program (machine {machine:#x})")


def add_options(parser):
    parser.add_argument("--deb", required=True)
    parser.add_argument("--zip")
    parser.add_argument("--objdump")
    parser.add_argument("--setup")


def case_contents(args):
    check_contents(args.deb)


def case_unpacked(args):
    root, _ = check_unpacked(args.deb)
    shutil.rmtree(root, ignore_errors=True)


def case_control(args):
    root, version = check_unpacked(args.deb)
    shutil.rmtree(root, ignore_errors=True)
    check_control(args.deb, version)


def case_settings_entry(args):
    root, _ = check_unpacked(args.deb)
    try:
        check_settings_entry(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_unpacked_hack_draws(args):
    root, _ = check_unpacked(args.deb)
    try:
        check_unpacked_hack_draws(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_user_unit(args):
    root, _ = check_unpacked(args.deb)
    try:
        check_user_unit(args.deb, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_unpacked_launcher(args):
    root, _ = check_unpacked(args.deb)
    try:
        check_unpacked_launcher(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def case_lintian(args):
    check_lintian(args.deb)


def case_zip(args):
    if args.zip:
        check_zip(args.zip, args.objdump)
    else:
        print("no --zip given: no Windows package to check")


def case_setup(args):
    if args.setup:
        check_setup(args.setup, args.zip)
    else:
        print("no --setup given: no Windows setup program to check")


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
