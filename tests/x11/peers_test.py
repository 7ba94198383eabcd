#!/usr/bin/env python3
"""An X server that does not answer never holds the saver: one that accepts the
connection and stays mute is given up after a few seconds with one line and status 1,
and SIGTERM ends the saver within a second whether the server is mute from the start
or freezes while the saver runs (SIGSTOP stands in for a hung server). Without GLX the
saver says so on one line, runs on drawing nothing and closes normally. A glow preview
ended by its parent's destruction still prints its frame report.

usage: peers_test.py --binary SAVER [CASE]"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

GIVE_UP_SECONDS = (4.0, 12.0)  # the deadline is 5 s; a loaded machine adds to it
SIGNAL_SECONDS = 1.0           # SIGTERM ends every mode within this
MODES = [["-window"], ["-s"], ["-root"]]


def start(binary, display, args, **env):
    home = xtest.private_home()
    environment = xtest.saver_environment(DISPLAY=display, HOME=home, **env)
    return subprocess.Popen([binary, *args], env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)


def ended_within(process, seconds):
    """(exit status or None when it had to be killed, seconds taken, stderr)"""
    started = time.monotonic()
    try:
        status = process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = None
    return status, time.monotonic() - started, process.stderr.read()


def case_mute_server_given_up(args):
    """Alone, every mode gives up on the mute server: status 1 and one line naming it."""
    rows = []
    with xtest.mute_x_display() as display:
        for mode in MODES:
            status, took, err = ended_within(start(args.binary, display, mode), 30)
            lines = err.splitlines()
            rows.append((status == 1 and GIVE_UP_SECONDS[0] <= took <= GIVE_UP_SECONDS[1]
                         and len(lines) == 1 and f'"{display}"' in lines[0]
                         and "does not answer" in lines[0],
                         f"{' '.join(mode)} on a mute server: status {status} after {took:.1f} s, "
                         f"{err.strip()!r}"))
    cases.check_all(rows)


def case_mute_server_sigterm(args):
    """SIGTERM while the saver waits for the mute server ends it within a second, with 0."""
    rows = []
    with xtest.mute_x_display() as display:
        for mode in MODES:
            saver = start(args.binary, display, mode)
            time.sleep(0.5)
            saver.send_signal(signal.SIGTERM)
            status, took, err = ended_within(saver, 10)
            rows.append((status == 0 and took <= SIGNAL_SECONDS,
                         f"{' '.join(mode)}: SIGTERM ended it with {status} in {took:.2f} s "
                         f"{err.strip()!r}"))
    cases.check_all(rows)


def case_frozen_server_sigterm(args):
    """An X server that stops while the saver draws holds it in Xlib; SIGTERM still ends
    it within a second, with 0."""
    rows = []
    for mode in (["-window", "-glow"], ["-s"]):
        with xtest.xvfb(640, 480) as display:
            server = xtest.server_pid(display)
            saver = start(args.binary, display, mode)
            lit = xtest.wait_for(
                lambda: saver.poll() is not None
                or xtest.screenshot(display).lit_fraction() > 0.001, 20)
            os.kill(server, signal.SIGSTOP)
            try:
                time.sleep(1.0)  # the saver's next round trip waits on the server
                running = saver.poll() is None
                saver.send_signal(signal.SIGTERM)
                status, took, err = ended_within(saver, 10)
            finally:
                os.kill(server, signal.SIGCONT)
            rows.append((lit and running and status == 0 and took <= SIGNAL_SECONDS,
                         f"{' '.join(mode)}, server stopped: drew ({lit}), SIGTERM ended it "
                         f"with {status} in {took:.2f} s {err.strip()!r}"))
    cases.check_all(rows)


def case_no_glx(args):
    """A server without GLX: the saver's own line naming the display and what is
    missing, a black screen, the usual closing rules and SIGTERM, and a report of no
    frames."""
    with xtest.xvfb(640, 480, extra=("-extension", "GLX")) as display:
        saver = start(args.binary, display, ["-s", "-glow"], GLIMMERWING_FRAME_REPORT="1")
        window = xtest.find_window(xtest.saver_environment(DISPLAY=display), "--name",
                                   "^Glimmerwing$")
        time.sleep(1.0)
        black = xtest.screenshot(display).lit_fraction() == 0.0
        subprocess.run(["xdotool", "key", "a"], env=xtest.saver_environment(DISPLAY=display),
                       timeout=20)
        status, took, err = ended_within(saver, 5)
    lines = err.splitlines()
    cases.check_all([
        (window is not None and black, f"the saver's window is shown, black ({black})"),
        (status == 0, f"a key ends it with 0 like any saver ({status}, {took:.2f} s)"),
        (len(lines) == 2 and "no usable OpenGL" in lines[0] and f'"{display}"' in lines[0]
         and "GLX" in lines[0], f"one line that says why: {lines[:1]}"),
        (lines[1:] == ["glimmerwing: 0 frames drawn"], f"the report: {lines[1:]}"),
    ])


def case_glow_preview_report(args):
    """A glow preview whose parent is destroyed ends with 0 and its frame report, every
    time (the end often comes from inside a frame, as an X error)."""
    rows = []
    with xtest.xvfb(640, 480) as display:
        xlib = xtest.Xlib(display)
        try:
            for attempt in range(6):
                parent = xlib.make_window(320, 240)
                saver = start(args.binary, display, ["-p", str(parent), "-glow"],
                              GLIMMERWING_FRAME_REPORT="1")
                xtest.wait_for(lambda: saver.poll() is not None
                               or xtest.screenshot(display).lit_fraction() > 0.001, 20)
                time.sleep(0.2 * attempt)
                xlib.destroy_window(parent)
                status, took, err = ended_within(saver, 5)
                report = re.search(r"\d+ frames? in [0-9.]+ s", err)
                rows.append((status == 0 and report is not None,
                             f"run {attempt + 1}: status {status}, report {err.strip()!r}"))
        finally:
            xlib.close()
    cases.check_all(rows)


if __name__ == "__main__":
    cases.main(cases.collect(globals()), lambda parser: parser.add_argument("--binary", required=True))
