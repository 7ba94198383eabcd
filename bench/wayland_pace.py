#!/usr/bin/python3
"""The Wayland saver's pace against each compositor and the power profile: `glimmerwing
-s -no-glow` full screen on one 1280x720 output of a private headless sway (60 Hz),
mutter and weston, in the balanced and in the power-saver profile (python-dbusmock's
power-profiles-daemon on a private system bus), then in sway with a second output at
30 Hz. Frames and ticks per second are the saver's own report
(GLIMMERWING_FRAME_REPORT=1), each surface's too where there are two. The runs of one
compositor follow each other in one session of it.

    bench/wayland_pace.py [--seconds 5] [--build build]"""

import argparse
import os
import pwd
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "wayland"))
from bench_runs import ROOT, PowerProfileBus, load, machine  # noqa: E402
from compositor_harness import Mutter, Weston  # noqa: E402
from sway_harness import Sway  # noqa: E402

WHOLE = re.compile(r"([0-9.]+) frames per second, [0-9.]+ ms CPU per frame, ([0-9.]+) ticks per second")
SURFACE = re.compile(r"surface \d+ \(([^)]*)\): \d+ frames, ([0-9.]+) per second; ([0-9.]+) ticks per second")
START_SECONDS = 1.0  # the saver's start-up, before its first frame; the report starts there


def report(compositor, seconds, bus):
    """The saver's frame report after `seconds` of drawing: (frames, ticks) per second
    and each surface's (name, frames, ticks)."""
    saver = compositor.start_saver("-wayland", "-s", "-no-glow", GLIMMERWING_FRAME_REPORT="1",
                                   DBUS_SYSTEM_BUS_ADDRESS=bus.address)
    time.sleep(START_SECONDS + seconds)
    saver.send_signal(signal.SIGTERM)
    err = saver.communicate(timeout=30)[1]
    whole = WHOLE.search(err)
    if saver.returncode != 0 or whole is None:
        sys.exit(f"wayland_pace: no frame report from the saver ({saver.returncode}): {err.strip()}")
    surfaces = [(name, float(frames), float(ticks)) for name, frames, ticks in SURFACE.findall(err)]
    return float(whole.group(1)), float(whole.group(2)), surfaces


def with_account(compositor):
    """The compositor with a uid that the private system bus lets in (it turns away a uid
    without an account), when it runs as another user."""
    if os.geteuid() == 0:
        import xtest
        compositor.uid = pwd.getpwnam(xtest.ensure_test_user()).pw_uid
    return compositor


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    saver = os.path.abspath(os.path.join(args.build, "bin", "glimmerwing"))
    if not os.path.exists(saver):
        raise SystemExit(f"{saver} is missing: build first (scripts/build {args.build})")
    print(f"glimmerwing -wayland -s -no-glow on 1280x720, {machine()}")
    print(f"{args.seconds} s a run; load {load()} at the start")
    print(f"{'compositor':<24} {'balanced: frames/s ticks/s':>27} {'power-saver: frames/s ticks/s':>30}  load")
    balanced, saving = PowerProfileBus("balanced"), PowerProfileBus("power-saver")
    try:
        for name, make in (("sway (60 Hz)", lambda: Sway(saver, width=1280, height=720)),
                           ("mutter", lambda: Mutter(saver)),
                           ("weston", lambda: Weston(saver))):
            with with_account(make()) as compositor:
                if isinstance(compositor, Sway):
                    compositor.swaymsg("output", "HEADLESS-1", "mode", "1280x720@60Hz")
                full, saved = report(compositor, args.seconds, balanced), report(compositor, args.seconds, saving)
            print(f"{name:<24} {full[0]:17.1f} {full[1]:9.1f} {saved[0]:20.1f} {saved[1]:9.1f}  {load()}",
                  flush=True)
        with with_account(Sway(saver, width=1280, height=720)) as sway:
            sway.swaymsg("output", "HEADLESS-1", "mode", "1280x720@60Hz")
            sway.swaymsg("create_output")
            sway.swaymsg("output", "HEADLESS-2", "mode", "1280x720@30Hz")
            _, _, surfaces = report(sway, args.seconds, balanced)
        print("sway, outputs at 60 and 30 Hz, balanced: " +
              ", ".join(f"{name} {frames:.1f} frames/s, {ticks:.1f} ticks/s" for name, frames, ticks in surfaces) +
              f"; load {load()}")
    finally:
        balanced.close()
        saving.close()
    print(f"load {load()} at the end")


if __name__ == "__main__":
    main()
