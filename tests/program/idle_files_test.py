"""The idle launcher's installed files: the systemd user unit, installed with
`cmake --install` into a temporary prefix, accepted by `systemd-analyze --user verify`
(which also looks for the program it runs and its man page there); and the man page,
rendered by man without a warning, naming every option that -help names, the exit
statuses and the unit, with the project version in its title line once installed.

    idle_files_test.py --build BUILD --source SOURCE --launcher glimmerwing-idle [CASE]"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
import xtest  # noqa: E402

UNIT = "lib/systemd/user/glimmerwing-idle.service"


def install(build):
    prefix = tempfile.mkdtemp(prefix="glimmerwing-prefix-")
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True,
                          text=True, timeout=120)
    if done.returncode != 0:
        shutil.rmtree(prefix, ignore_errors=True)
        xtest.fail("cmake --install failed: " + done.stderr)
    return prefix


def case_user_unit(args):
    if shutil.which("systemd-analyze") is None:
        if os.environ.get("CI") == "true":
            xtest.fail("systemd-analyze is not installed, and CI=true does not allow skipping")
        print("skipped: systemd-analyze is not installed (Debian's systemd)")
        return
    prefix = install(args.build)
    runtime = tempfile.mkdtemp(prefix="glimmerwing-runtime-")
    try:
        unit = os.path.join(prefix, UNIT)
        with open(unit) as f:
            text = f.read()
        xtest.check(f"\nExecStart={prefix}/bin/glimmerwing-idle\n" in text,
                    "the installed unit runs the launcher of its prefix")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, MANPATH=os.path.join(prefix, "share", "man"))
        done = subprocess.run(["systemd-analyze", "--user", "verify", unit], env=env,
                              capture_output=True, text=True, timeout=60)
        xtest.check(done.returncode == 0 and done.stdout + done.stderr == "",
                    f"systemd-analyze --user verify accepts it (status {done.returncode}) "
                    + (done.stdout + done.stderr).strip())
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def case_man_page(args):
    page = os.path.join(args.source, "data", "glimmerwing-idle.1")
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    render = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                            env=env, timeout=60)
    xtest.check(render.returncode == 0 and render.stderr == "",
                "man -l renders glimmerwing-idle.1 without warnings " + render.stderr.strip())
    text = render.stdout.replace("\u2010", "-").replace("\u2011", "-")
    shown = subprocess.run([args.launcher, "-help"], capture_output=True, text=True,
                           timeout=20).stdout
    options = sorted(set(re.findall(r"^  (-[a-z-]+)", shown, re.M)))
    words = options + ["EXIT STATUS", "255", "SIGTERM", "XScreenSaverSuspend",
                       "glimmerwing-idle.service", "systemctl --user enable --now glimmerwing-idle"]
    cases.check_all((word in text, f"the man page names {word}") for word in words)
    prefix = install(args.build)
    try:
        with open(os.path.join(args.source, "CMakeLists.txt")) as f:
            version = re.search(r"project\(Glimmerwing VERSION ([0-9.]+)", f.read()).group(1)
        installed = os.path.join(prefix, "share", "man", "man1", "glimmerwing-idle.1.gz")
        title = subprocess.run(["zcat", installed], capture_output=True, text=True).stdout
        title = title.splitlines()[0] if title else ""
        xtest.check(title.startswith(".TH GLIMMERWING-IDLE 1 ") and f'"Glimmerwing {version}"' in title,
                    f"the installed page carries the version {version}: {title!r}")
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def add_options(parser):
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--launcher", required=True)


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
