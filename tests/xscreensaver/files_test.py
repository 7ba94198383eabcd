#!/usr/bin/env python3
"""The files Glimmerwing installs for XScreenSaver: the settings description is valid XML
that says what the saver does (labels, ranges, defaults equal to the store's, choices in
the dialog's order) and whose every argument the binary accepts; the man page renders
without warnings, covers every option and takes the project version when installed;
`cmake --install` lays them out (the README without its developer part), and the
uninstall line of docs/building.md removes them all; and `-xscreensaver-add` on the
user's ~/.xscreensaver, the files it leaves alone too."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

COLORS = ["Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle"]


def check_xml(path):
    lint = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    xtest.check(lint.returncode == 0 and lint.stderr == "", "glimmerwing.xml is well-formed XML "
                + lint.stderr.strip())
    root = ET.parse(path).getroot()
    xtest.check(root.tag == "screensaver" and root.get("name") == "glimmerwing"
                and root.get("_label") == "Glimmerwing" and root.get("gl") == "yes",
                "screensaver element: name, label and gl")
    xtest.check([c.get("arg") for c in root.findall("command")] == ["-root"],
                "the command draws with -root")

    slider = root.find("number[@id='quantity']")
    xtest.check(slider is not None and slider.get("type") == "slider"
                and slider.get("arg") == "-quantity %" and slider.get("_label") == "Butterflies"
                and slider.get("_low-label") == "Few" and slider.get("_high-label") == "Many"
                and (slider.get("low"), slider.get("high"), slider.get("default"))
                == ("0", "100", "50"), "Butterflies slider from Few to Many, 0..100, default 50")

    # The settings program shows no label beside a drop-down: each choice names it.
    options = root.findall("select[@id='colors']/option")
    xtest.check([o.get("_label") for o in options] == ["Colors: " + c for c in COLORS],
                "Colors list in the dialog's order, each choice labelled \"Colors: NAME\"")
    defaults = [o.get("_label") for o in options if o.get("arg-set") is None]
    xtest.check(defaults == ["Colors: Cycle"], "Cycle is the one default colour choice")
    xtest.check(all(o.get("arg-set") == "-colors " + o.get("_label").removeprefix("Colors: ")
                    for o in options if o.get("arg-set") is not None),
                "each other colour passes -colors NAME")

    glow = root.find("boolean[@id='glow']")
    xtest.check(glow is not None and glow.get("_label") == "Glow"
                and glow.get("arg-unset") == "-no-glow" and glow.get("arg-set") is None,
                "Glow check box, on by default, -no-glow when cleared")
    delay = root.find("number[@id='delay']")
    xtest.check(delay is not None and delay.get("type") == "slider"
                and delay.get("arg") == "-delay %" and delay.get("_label") == "Frame rate"
                and delay.get("convert") == "invert"
                and (delay.get("low"), delay.get("high"), delay.get("default"))
                == ("0", "100000", "10000"),
                "Frame rate slider: -delay from 0 to 100000 microseconds, default 10000")
    fps = root.find("boolean[@id='showfps']")
    xtest.check(fps is not None and fps.get("_label") == "Show frame rate"
                and fps.get("arg-set") == "-fps" and fps.get("arg-unset") is None,
                "Show frame rate check box, off by default, -fps when set")
    description = root.find("_description")
    xtest.check(description is not None and len(description.text.strip()) > 40
                and "defaults" in description.text and "not read" in description.text,
                "a short description, saying that the panel's values are the ones that fly")


def argument_runs(path):
    """Every argument the settings program may put on the command line, one run each."""
    root = ET.parse(path).getroot()
    slider = root.find("number[@id='quantity']")
    options = root.findall("select[@id='colors']/option")
    glow = root.find("boolean[@id='glow']")
    delay = root.find("number[@id='delay']")
    fps = root.find("boolean[@id='showfps']")
    runs = [["-root"]]
    low, high, default = slider.get("low"), slider.get("high"), slider.get("default")
    runs += [["-root"] + slider.get("arg").replace("%", v).split() for v in (low, default, high)]
    runs += [["-root"] + o.get("arg-set").split() for o in options if o.get("arg-set")]
    runs += [["-root", glow.get("arg-unset")]]
    runs += [["-root"] + delay.get("arg").replace("%", v).split()
             for v in (delay.get("low"), delay.get("high"))]
    runs += [["-root", fps.get("arg-set")]]
    return runs


def check_args_accepted(binary, runs):
    """Each command line runs (no error, no exit) until SIGTERM ends it with status 0."""
    with xtest.xvfb(320, 240) as display:
        for args in runs:
            home = xtest.private_home()
            env = xtest.saver_environment(DISPLAY=display, HOME=home)
            saver = subprocess.Popen([binary] + args, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
            time.sleep(0.8)
            running = saver.poll() is None
            took = xtest.stop(saver)
            out, err = saver.communicate()
            shutil.rmtree(home, ignore_errors=True)
            xtest.check(running and took is not None and saver.returncode == 0 and err == "",
                        f"{' '.join(args)} is accepted (exit {saver.returncode}) {err.strip()}")


def check_man(path):
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    render = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                            env=env)
    xtest.check(render.returncode == 0 and render.stderr == "",
                "man -l renders glimmerwing.6 without warnings " + render.stderr.strip())
    text = render.stdout.replace("\u2010", "-").replace("\u2011", "-")
    for word in ["-root", "-window-id", "-window", "-quantity", "-colors", "-glow", "-no-glow",
                 "-delay", "-fps", "-display", "-visual", "-install", "-noinstall", "-mono",
                 "-help", "-version", "-xscreensaver-add", "~/.xscreensaver",
                 "/s", "/p", "/l", "/c", "/a", "XSCREENSAVER_WINDOW", "Glimmerwing.reg",
                 "glimmerwing.xml", "EXIT STATUS", "255", "SIGTERM"] + COLORS:
        if word not in text:
            xtest.fail("the man page does not mention " + word)
    print("ok: the man page covers every mode, option, file and exit status")


def check_man_version(source, path):
    """The build writes the version it is given into the title line, whatever the
    source page says."""
    work = tempfile.mkdtemp(prefix="glimmerwing-man-")
    try:
        out = os.path.join(work, "glimmerwing.6")
        done = subprocess.run(["cmake", f"-DSOURCE={path}", f"-DOUTPUT={out}", "-DVERSION=9.8.7",
                               "-P", os.path.join(source, "cmake", "man_page.cmake")],
                              capture_output=True, text=True)
        with open(out) as f:
            title = f.readline()
        xtest.check(done.returncode == 0 and title.startswith(".TH GLIMMERWING 6 ")
                    and '"Glimmerwing 9.8.7"' in title,
                    f"the installed man page carries the project version: {title.strip()!r} "
                    + done.stderr.strip())
    finally:
        shutil.rmtree(work, ignore_errors=True)


def uninstall_line(source):
    """The line of docs/building.md that removes what `cmake --install` put in, without
    sudo."""
    with open(os.path.join(source, "docs", "building.md")) as f:
        for line in f:
            words = line.split("#")[0].split()
            if "xargs" in words and "rm" in words and "build/install_manifest.txt" in words:
                return [w for w in words if w != "sudo"]
    xtest.fail("docs/building.md shows no uninstall line for cmake --install")


def check_installed_readme(source, prefix):
    """The installed README is the source's without its developer blocks: the same
    user's part, and no scripts/ command, which means nothing beside an installed copy."""
    with open(os.path.join(source, "README.md")) as f:
        text = f.read()
    with open(os.path.join(prefix, "share/doc/glimmerwing/README.md")) as f:
        installed = f.read()
    xtest.check("./scripts/run" in text and "<!-- developer -->" in text,
                "README.md has its developer block, with ./scripts/run")
    xtest.check("scripts/" not in installed and "developer -->" not in installed,
                "the installed README holds no scripts/ command and no developer marker")
    user_part = text[:text.index("<!-- developer -->")].rstrip("\n") + "\n"
    xtest.check(installed.startswith(user_part) and "glimmerwing -xscreensaver-add" in installed,
                f"the installed README holds the whole user's part ({len(installed)} of "
                f"{len(text)} characters)")
    # Every picture and page it links to by a relative name is installed beside it.
    folder = os.path.join(prefix, "share/doc/glimmerwing")
    targets = [t.split("#")[0] for t in re.findall(r"\]\(([^)]+)\)", installed)]
    missing = [t for t in targets if t and ":" not in t
               and not os.path.isfile(os.path.join(folder, t))]
    xtest.check(any(t.endswith(".png") for t in targets) and not missing,
                f"the installed README's links resolve beside it (missing: {missing})")

def check_install(source, build, binary):
    uninstall = uninstall_line(source)
    prefix = tempfile.mkdtemp(prefix="glimmerwing-prefix-")
    try:
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        xtest.check(done.returncode == 0, "cmake --install into a temporary prefix "
                    + done.stderr.strip())
        wanted = ["share/xscreensaver/config/glimmerwing.xml", "share/man/man6/glimmerwing.6.gz"]
        programs = ["libexec/xscreensaver/glimmerwing", "bin/glimmerwing"] if binary else []
        for relative in wanted + programs:
            path = os.path.join(prefix, relative)
            xtest.check(os.path.isfile(path), "installed " + relative)
        for relative in programs:
            mode = os.stat(os.path.join(prefix, relative)).st_mode
            xtest.check(mode & stat.S_IXOTH != 0, relative + " may be run by every user")
        check_installed_readme(source, prefix)

        # The uninstall line, run in a copy of the manifest's folder layout, so
        # that it removes only what this install listed (all of it inside the prefix).
        manifest = os.path.join(build, "install_manifest.txt")
        with open(manifest) as f:
            listed = f.read().split()
        xtest.check(listed and all(p.startswith(prefix + "/") for p in listed),
                    f"install_manifest.txt lists what went into the prefix ({len(listed)} files)")
        work = tempfile.mkdtemp(prefix="glimmerwing-uninstall-")
        try:
            os.makedirs(os.path.join(work, "build"))
            shutil.copy(manifest, os.path.join(work, "build", "install_manifest.txt"))
            done = subprocess.run(" ".join(uninstall), shell=True, cwd=work, capture_output=True,
                                  text=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        left = [os.path.join(d, f) for d, _, files in os.walk(prefix) for f in files]
        left += [os.path.join(d, f) for d, dirs, _ in os.walk(prefix) for f in dirs
                 if os.path.islink(os.path.join(d, f))]
        xtest.check(done.returncode == 0 and not left,
                    f"{' '.join(uninstall)} removes every installed file (left: {left}) "
                    + done.stderr.strip())
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


# A list as the settings program saves it, and the entry -xscreensaver-add gives it.
SAVED_LIST = (b"# XScreenSaver Preferences File\n\nmode:\t\trandom\n\n"
              b"programs:\t\t\t\t\t\t\t\t      \\\n"
              b"\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
              b"-  GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
              b"\n\npointerHysteresis:  10\n")
ENTRY_HEAD = b"  GL: \t\t\t\t\"Glimmerwing\" "


def check_xscreensaver_add(binary):
    """What -xscreensaver-add does to the user's file besides the common case the daemon
    test runs: the files it leaves alone (status 1, byte for byte and mtime), a
    read-only file that lists Glimmerwing already, a backup name taken, a link to the
    file, and the entry's command (the name when $PATH finds this program, else its
    path)."""
    on_path = dict(os.environ, PATH=os.path.dirname(binary) + ":/usr/bin:/bin")
    off_path = dict(os.environ, PATH="/usr/bin:/bin")
    by_name = not os.path.exists("/usr/libexec/xscreensaver/glimmerwing")
    listed = SAVED_LIST.replace(b"\n\n\npointer", b"\n" + ENTRY_HEAD
                                + b"glimmerwing -root\t\t    \\n\\\n\n\npointer")
    cases = [
        # what, the file (None: none), its mode, environment, status, the file after
        # (None: unchanged), the backups there after
        ("no file", None, 0o644, on_path, 1, None, []),
        ("no programs list", b"mode:\t\trandom\n", 0o644, on_path, 1, None, []),
        ("two programs lists", SAVED_LIST + b"programs: maze -root \\n\n", 0o644, on_path, 1,
         None, []),
        ("a read-only file to change", SAVED_LIST, 0o444, on_path, 1, None, []),
        ("a read-only file listing it already", listed, 0o444, on_path, 0, None, []),
        ("found by name", SAVED_LIST, 0o644, on_path, 0,
         listed if by_name else None, [".bak"]),
        ("not on $PATH: its full path", SAVED_LIST, 0o600, off_path, 0,
         SAVED_LIST.replace(b"\n\n\npointer", b"\n" + ENTRY_HEAD + binary.encode()
                            + b" -root\t    \\n\\\n\n\npointer"), [".bak"]),
    ]
    for what, text, mode, env, status, after, backups in cases:
        home = xtest.private_home()
        path = os.path.join(home, ".xscreensaver")
        try:
            if text is not None:
                with open(path, "wb") as f:
                    f.write(text)
                os.chmod(path, mode)
                stamp = os.stat(path).st_mtime_ns
            done = subprocess.run([binary, "-xscreensaver-add"], env=dict(env, HOME=home),
                                  capture_output=True, text=True, timeout=20)
            said = done.stdout if status == 0 else done.stderr
            kept = sorted(n.removeprefix(".xscreensaver") for n in os.listdir(home)
                          if n.startswith(".xscreensaver."))
            if text is None:
                same = not os.path.exists(path)
            else:
                with open(path, "rb") as f:
                    now = f.read()
                same = (now == after if after is not None
                        else now == text and os.stat(path).st_mtime_ns == stamp)
                if after is not None and os.path.exists(path + ".bak"):
                    with open(path + ".bak", "rb") as f:
                        same = same and f.read() == text
                same = same and (after is None or os.stat(path).st_mode & 0o777 == mode)
            xtest.check(done.returncode == status and said.count("\n") == 1 and same
                        and kept == backups,
                        f"{what}: status {done.returncode}, {said.strip()!r}, backups {kept}")
        finally:
            shutil.rmtree(home, ignore_errors=True)

    # A backup name taken: the next one; a link: the link stays, its target is changed.
    home = xtest.private_home()
    try:
        real = os.path.join(home, "settings", "xscreensaver")
        os.makedirs(os.path.dirname(real))
        with open(real, "wb") as f:
            f.write(SAVED_LIST)
        with open(real + ".bak", "wb") as f:
            f.write(b"an earlier backup\n")
        os.symlink(real, os.path.join(home, ".xscreensaver"))
        done = subprocess.run([binary, "-xscreensaver-add"], env=dict(on_path, HOME=home),
                              capture_output=True, text=True, timeout=20)
        with open(real, "rb") as f:
            edited = f.read()
        with open(real + ".bak", "rb") as f:
            earlier = f.read()
        with open(real + ".bak.1", "rb") as f:
            backup = f.read()
        xtest.check(done.returncode == 0 and os.path.islink(os.path.join(home, ".xscreensaver"))
                    and edited.count(b"Glimmerwing") == 1 and earlier == b"an earlier backup\n"
                    and backup == SAVED_LIST and real + ".bak.1" in done.stdout,
                    f"through a link, with .bak taken: the link's target changed, the old file "
                    f"kept as .bak.1 ({done.stdout.strip()!r})")
    finally:
        shutil.rmtree(home, ignore_errors=True)

    alone = subprocess.run([binary, "-xscreensaver-add", "-root"], capture_output=True, text=True,
                           env=dict(on_path, HOME="/nonexistent"), timeout=20)
    xtest.check(alone.returncode == 255 and "alone" in alone.stderr,
                f"-xscreensaver-add with another option: status 255 ({alone.stderr.strip()!r})")


def add_options(parser):
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--binary")


def case_xml(args):
    check_xml(os.path.join(args.source, "data", "glimmerwing.xml"))


def case_man_page(args):
    check_man(os.path.join(args.source, "data", "glimmerwing.6"))


def case_man_version(args):
    check_man_version(args.source, os.path.join(args.source, "data", "glimmerwing.6"))


def case_install(args):
    check_install(args.source, args.build, args.binary)


def case_arguments_accepted(args):
    if args.binary:
        check_args_accepted(args.binary, argument_runs(
            os.path.join(args.source, "data", "glimmerwing.xml")))
    else:
        print("no binary built: nothing to run")


def case_xscreensaver_add(args):
    if args.binary:
        check_xscreensaver_add(args.binary)
    else:
        print("no binary built: nothing to run")


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
