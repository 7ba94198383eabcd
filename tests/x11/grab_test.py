#!/usr/bin/env python3
"""The full screen stands aside for a client that holds the input, as a screen locker
does: while another client of the private Xvfb holds the keyboard or the pointer grab
(over a white window of its own, the locker's), `glimmerwing -s` ends within about a
second and a half with one line and status 0, never shows a window of its own over the
screen, and leaves the holder its grab; a grab let go within the second is waited for,
and the saver then covers the screen as usual.

usage: grab_test.py --binary SAVER [CASE]"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

WIDTH, HEIGHT = 640, 480
STAND_ASIDE_SECONDS = 1.5  # the grab is tried for about a second
START_SECONDS = 20         # generous: the sanitizer build on a loaded machine starts slowly
WHITE = 0xFFFFFF
CENTRE = (WIDTH // 2 - 32, HEIGHT // 2 - 32, WIDTH // 2 + 32, HEIGHT // 2 + 32)


def saver_windows(display):
    """The ids of the root's children named Glimmerwing, mapped or not."""
    listed = subprocess.run(["xwininfo", "-display", display, "-root", "-children"],
                            capture_output=True, text=True, timeout=20).stdout
    return [line.split()[0] for line in listed.splitlines() if '"Glimmerwing"' in line]


def white_screen(display):
    """Whether the middle of the screen shows the holder's white window."""
    return xtest.screenshot(display).lit_fraction(250, CENTRE) > 0.99


def start_saver(binary, display):
    env = xtest.saver_environment(DISPLAY=display, HOME=xtest.private_home())
    return subprocess.Popen([binary, "-s"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)


def watch_attempt(display, saver, seconds):
    """Samples the screen until the saver ends (or seconds pass): (seconds taken, the
    saver's windows seen, samples with the white window hidden, samples taken)."""
    started = time.monotonic()
    seen, hidden, samples = set(), 0, 0
    while saver.poll() is None and time.monotonic() - started < seconds:
        seen.update(saver_windows(display))
        hidden += 0 if white_screen(display) else 1
        samples += 1
    try:
        saver.wait(max(0.0, seconds - (time.monotonic() - started)))
    except subprocess.TimeoutExpired:
        pass
    return time.monotonic() - started, seen, hidden, samples


# Each case: what the holder grabs, the grab a third client is refused afterwards, the
# event xdotool then sends to the holder, and the word the saver's line names.
HELD_CASES = {
    "keyboard": ("grab_keyboard", ("key", "a"), xtest.Xlib.KEY_PRESS),
    "pointer": ("grab_pointer", ("click", "1"), xtest.Xlib.BUTTON_PRESS),
}


def check_held(binary, display, xlib, held):
    grab, action, event = HELD_CASES[held]
    xlib.make_window(WIDTH, HEIGHT, background=WHITE)
    xtest.check(getattr(xlib, grab)() == xlib.GRAB_SUCCESS, f"the holder grabs the {held}")
    xtest.check(white_screen(display), "the holder's white window fills the screen")
    saver = start_saver(binary, display)
    took, seen, hidden, samples = watch_attempt(display, saver, STAND_ASIDE_SECONDS + 3)
    status = saver.poll()
    if status is None:
        saver.send_signal(signal.SIGTERM)
        saver.wait(10)
    lines = saver.stderr.read().splitlines()
    third = xtest.Xlib(display)
    try:
        refused = getattr(third, grab)() == xlib.ALREADY_GRABBED
    finally:
        third.close()
    xlib.grab_events()  # whatever came before
    subprocess.run(["xdotool", *action], env=xtest.saver_environment(DISPLAY=display),
                   timeout=20, check=True)
    got = xlib.grab_events()
    cases.check_all([
        (status == 0 and took <= STAND_ASIDE_SECONDS,
         f"the saver ended with {status} after {took:.2f} s (at most {STAND_ASIDE_SECONDS} s)"),
        (len(lines) == 1 and f"another client holds the {held}" in lines[0]
         and "stands aside" in lines[0], f"one line says why: {lines}"),
        (not seen, f"no window of the saver's in {samples} looks at the root's children: {seen}"),
        (samples > 0 and hidden == 0,
         f"the white window showed in every one of {samples} screenshots ({hidden} not)"),
        (refused, f"the holder still has the {held}: a third client's grab is refused"),
        (event in got, f"the holder gets xdotool's {' '.join(action)} (events {got})"),
    ])


def case_keyboard_held(args):
    xtest.xvfb_case(lambda *a: check_held(*a, "keyboard"), WIDTH, HEIGHT)(args)


def case_pointer_held(args):
    xtest.xvfb_case(lambda *a: check_held(*a, "pointer"), WIDTH, HEIGHT)(args)


def check_released_in_time(binary, display, xlib):
    """A grab let go 300 ms after the saver starts (a menu closing) is waited for: the
    saver covers the screen with its flock and holds both grabs."""
    xlib.make_window(WIDTH, HEIGHT, background=WHITE)
    xtest.check(xlib.grab_keyboard() == xlib.GRAB_SUCCESS, "the holder grabs the keyboard")
    saver = start_saver(binary, display)
    time.sleep(0.3)
    xlib.ungrab()
    covered = xtest.wait_for(lambda: saver.poll() is not None or not white_screen(display),
                             START_SECONDS)
    running = saver.poll() is None
    refused = (xlib.grab_keyboard(), xlib.grab_pointer()) == (xlib.ALREADY_GRABBED,) * 2
    windows = saver_windows(display)
    saver.send_signal(signal.SIGTERM)
    status = saver.wait(10)
    cases.check_all([
        (covered and running and windows, f"the saver runs over the white window ({windows})"),
        (refused, "the saver holds the keyboard and the pointer"),
        (status == 0, f"SIGTERM ends it with {status}: {saver.stderr.read().strip()!r}"),
    ])


CASES = {
    "keyboard_held": case_keyboard_held,
    "pointer_held": case_pointer_held,
    "released_in_time": xtest.xvfb_case(check_released_in_time, WIDTH, HEIGHT),
}


def add_options(parser):
    parser.add_argument("--binary", required=True)


if __name__ == "__main__":
    cases.main(CASES, add_options)
