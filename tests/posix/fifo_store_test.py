#!/usr/bin/env python3
"""A FIFO in the place of the settings file, end to end in a private Xvfb: the saver's
window draws its first frame within the usual start-up time, the dialog opens, and its
OK leaves the FIFO as it is, saying so in one line on stderr and in a message over the
dialog, which Cancel then closes. Nothing ever opens the FIFO, so nothing waits for a
writer that never comes.

usage: fifo_store_test.py --binary PROGRAM [CASE]"""

import os
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

START_SECONDS = 15  # as the other end-to-end tests allow a sanitizer build


def window_draws(program, env, display):
    saver = subprocess.Popen([program, "-window"], env=env, stderr=subprocess.PIPE, text=True)
    try:
        window = xtest.find_window(env, "--name", "^Glimmerwing$", seconds=START_SECONDS)
        if window is None:
            xtest.fail("no saver window appeared")
        lit = xtest.wait_for(lambda: xtest.screenshot(display, window).lit_fraction() > 0,
                             START_SECONDS, step=0.2)
        xtest.check(lit, "-window draws with a FIFO as the settings file")
    finally:
        xtest.stop(saver)


def dialog_opens_and_ok_leaves_the_fifo(program, env, fifo):
    dialog = subprocess.Popen([program, "-c"], env=env, stderr=subprocess.PIPE, text=True)

    def keys_to(window, key):
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=env, check=True,
                       timeout=20)
        time.sleep(0.2)
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], env=env, check=True,
                       timeout=20)

    try:
        window = xtest.find_window(env, "--name", "^Glimmerwing Setup$", seconds=START_SECONDS)
        xtest.check(window is not None, "-c shows the dialog with a FIFO as the settings file")
        keys_to(window, "Return")
        message = xtest.find_window(env, "--name", "^Settings not saved$", seconds=10)
        xtest.check(message is not None and dialog.poll() is None,
                    "OK shows that the settings were not saved; the dialog stays open")
        keys_to(message, "Return")
        xtest.wait_for(lambda: xtest.find_window(env, "--name", "^Settings not saved$",
                                                 seconds=0) is None, 10)
        keys_to(window, "Escape")
        status = dialog.wait(timeout=20)
    except subprocess.TimeoutExpired:
        dialog.kill()
        xtest.fail("the dialog did not close on Cancel after the failed OK")
    err = dialog.stderr.read()
    xtest.check(status == 0, f"Cancel closes the dialog with status 0 ({status})")
    lines = err.splitlines()
    xtest.check(len(lines) == 1 and fifo in lines[0] and "it is a FIFO, not a regular file" in
                lines[0], f"one line says why the settings were not saved: {err!r}")
    xtest.check(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still a FIFO")
    xtest.check(sorted(os.listdir(os.path.dirname(fifo))) == ["Glimmerwing.reg"],
                "nothing else was written beside it")


def with_fifo(check):
    """The case that runs check(program, env, display, fifo) in a private Xvfb, with a
    FIFO as the settings file of a private home."""
    def case(args):
        with xtest.xvfb(1280, 720) as display, tempfile.TemporaryDirectory() as home:
            config = os.path.join(home, ".config")
            os.makedirs(os.path.join(config, "Quelmark"))
            fifo = os.path.join(config, "Quelmark", "Glimmerwing.reg")
            os.mkfifo(fifo)
            env = xtest.saver_environment(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=config,
                                          NO_AT_BRIDGE="1")
            env.pop("GTK_CSD", None)
            check(args.binary, env, display, fifo)
    return case


CASES = {
    "window_draws": with_fifo(lambda program, env, display, fifo:
                              window_draws(program, env, display)),
    "dialog_ok_leaves_the_fifo": with_fifo(lambda program, env, display, fifo:
                                           dialog_opens_and_ok_leaves_the_fifo(program, env, fifo)),
}


if __name__ == "__main__":
    cases.main(CASES, lambda parser: parser.add_argument("--binary", required=True))
