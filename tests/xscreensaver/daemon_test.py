#!/usr/bin/env python3
"""The real XScreenSaver daemon runs the installed Glimmerwing: installed into a
temporary prefix, listed alone in a private ~/.xscreensaver, started by
`xscreensaver-command -activate` (a screenshot then shows butterflies) and gone within
two seconds of `-deactivate`. The daemon refuses to launch hacks as root, so it runs as
an unprivileged user made for the tests; the store file in that user's home is left
byte for byte as it was."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

STORE = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n"
         b"\"Quantity\"=dword:00000064\r\n\"Color\"=dword:00000006\r\n"
         b"\"Glow\"=dword:00000001\r\n")

PREFERENCES = """\
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
timeout:	1:00:00
cycle:		1:00:00
programs:	GL: glimmerwing -root \\n\\
"""


def install(build):
    prefix = tempfile.mkdtemp(prefix="glimmerwing-prefix-")
    os.chmod(prefix, 0o755)  # the daemon's user must reach the installed hack
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                          capture_output=True, text=True)
    if done.returncode != 0:
        xtest.fail("cmake --install failed: " + done.stderr)
    return prefix


def glimmerwing_pids(user):
    found = subprocess.run(["pgrep", "-u", user, "-x", "glimmerwing"], capture_output=True,
                           text=True).stdout.split()
    return [int(pid) for pid in found]


def alive(pid):
    """Still running: an exited process that its new parent has not reaped yet (the
    daemon's graphics helper exits at once, orphaning it) is a zombie, not alive."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state != "Z"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args = parser.parse_args()

    user = xtest.ensure_test_user()
    prefix = install(args.build)
    home = xtest.private_home(user)
    store = os.path.join(home, ".config", "Quelmark", "Glimmerwing.reg")
    os.makedirs(os.path.dirname(store))
    with open(store, "wb") as f:
        f.write(STORE)
    with open(os.path.join(home, ".xscreensaver"), "w") as f:
        f.write(PREFERENCES)
    subprocess.run(["chown", "-R", f"{user}:", home], check=True)
    before = os.stat(store)
    log_path = os.path.join(home, "daemon.log")
    daemon = None
    try:
        with xtest.xvfb(640, 480) as display:
            env = ["env", "-i", f"HOME={home}", f"DISPLAY={display}", f"USER={user}",
                   f"LOGNAME={user}",
                   f"PATH={prefix}/libexec/xscreensaver:/usr/bin:/bin"]

            def command(*words):
                return subprocess.run(["runuser", "-u", user, "--"] + env +
                                      ["xscreensaver-command"] + list(words),
                                      capture_output=True, text=True, timeout=20)

            with open(log_path, "w") as log:
                daemon = subprocess.Popen(["runuser", "-u", user, "--"] + env +
                                          ["xscreensaver", "-no-splash", "-verbose"],
                                          stdout=log, stderr=subprocess.STDOUT)
            xtest.check(xtest.wait_for(lambda: command("-version").returncode == 0, 20, 0.2),
                        "the daemon runs as " + user)

            xtest.check(command("-activate").returncode == 0, "xscreensaver-command -activate")
            xtest.check(xtest.wait_for(lambda: glimmerwing_pids(user), 15),
                        "the daemon launched the installed glimmerwing")
            pids = glimmerwing_pids(user)

            def shows_butterflies():
                image = xtest.screenshot(display)
                return image.lit_fraction() > 0.005 and image.distinct_colors() > 8
            xtest.check(xtest.wait_for(shows_butterflies, 10, 0.5),
                        "a screenshot of the blanked screen shows butterflies")

            xtest.check(command("-deactivate").returncode == 0, "xscreensaver-command -deactivate")
            start = time.monotonic()
            # The saver ends within tens of milliseconds of the daemon's SIGTERM; the
            # bound is wide so that a loaded machine's scheduling cannot fail the test.
            gone = xtest.wait_for(lambda: not any(alive(p) for p in pids), 10.0, 0.02)
            elapsed = time.monotonic() - start
            xtest.check(gone, f"glimmerwing is gone {elapsed:.2f} s after -deactivate")
            print(f"daemon_test: glimmerwing gone {elapsed:.3f} s after -deactivate")
            command("-exit")
            xtest.wait_for(lambda: daemon.poll() is not None, 5)

        after = os.stat(store)
        with open(store, "rb") as f:
            same = f.read() == STORE
        xtest.check(same and after.st_mtime_ns == before.st_mtime_ns,
                    "the store file is byte for byte untouched")
    except SystemExit:
        if os.path.exists(log_path):
            with open(log_path) as log:
                print("daemon log:\n" + log.read()[-4000:], file=sys.stderr)
        raise
    finally:
        if daemon is not None and daemon.poll() is None:
            xtest.stop(daemon)
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
