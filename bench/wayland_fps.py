#!/usr/bin/env python3
"""Frame rate and CPU per frame of the running saver at 1920x1080, on Wayland (a private
headless sway, CPU renderer) and on X11 (bench/saver_fps.sh's private Xvfb), with and
without the glow, side by side in one run. 150 butterflies. The saver counts its own
frames and CPU time (all its threads, llvmpipe's included) from its first frame to its
last; for Wayland the compositor's CPU time over the same run is given too, per frame.
Both run `glimmerwing -s -quantity 100` with -glow or -no-glow (-x11 or -wayland).

    bench/wayland_fps.py [--seconds 10] [--wayland BINARY] [--x11 BINARY]"""

import argparse
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "wayland"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from bench_runs import load, machine  # noqa: E402
from sway_harness import Sway  # noqa: E402

REPORT = re.compile(r"(\d+) frames in ([0-9.]+) s: ([0-9.]+) frames per second, ([0-9.]+) ms CPU per frame")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wayland_run(binary, seconds, glow):
    """The saver as on X11 (-s -quantity 100 and the glow word), in a fresh sway."""
    with Sway(binary) as sway:
        compositor_before = cpu_seconds(sway.process.pid)
        saver = sway.start_saver("-wayland", "-s", "-quantity", "100", "-glow" if glow else "-no-glow",
                                 GLIMMERWING_FRAME_REPORT="1")
        time.sleep(seconds + 0.3)  # the start-up before the first frame takes a few tenths
        saver.terminate()
        saver.wait(30)
        compositor = cpu_seconds(sway.process.pid) - compositor_before
        match = REPORT.search(saver.stderr.read())
        if match is None:
            sys.exit("wayland_fps: no frame report from the Wayland saver")
        frames = int(match.group(1))
        return float(match.group(3)), float(match.group(4)), 1000.0 * compositor / max(1, frames)


def x11_run(binary, seconds, glow):
    env = dict(os.environ, GLOW="-glow" if glow else "-no-glow")
    done = subprocess.run([os.path.join(ROOT, "bench", "saver_fps.sh"), str(seconds), binary], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=seconds + 120)
    match = REPORT.search(done.stdout)
    if done.returncode != 0 or match is None:
        sys.exit("wayland_fps: the X11 run failed: " + done.stdout)
    return float(match.group(3)), float(match.group(4)), None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--wayland", default=os.path.join(ROOT, "build", "bin", "glimmerwing"))
    parser.add_argument("--x11", default=os.path.join(ROOT, "build", "bin", "glimmerwing"))
    args = parser.parse_args()
    print(f"1920x1080, 150 butterflies, {args.seconds} s a run, {machine()}; load {load()} at the start")
    print(f"{'host':<28} {'glow':<5} {'frames/s':>9} {'CPU ms/frame':>13} {'compositor ms/frame':>20}")
    for glow in (True, False):
        for name, run, binary in (("X11 (Xvfb)", x11_run, args.x11),
                                  ("Wayland (headless sway)", wayland_run, args.wayland)):
            fps, cpu, compositor = run(binary, args.seconds, glow)
            extra = f"{compositor:20.2f}" if compositor is not None else f"{'':>20}"
            print(f"{name:<28} {'on' if glow else 'off':<5} {fps:9.1f} {cpu:13.2f} {extra}", flush=True)
    print(f"load {load()} at the end")


if __name__ == "__main__":
    main()
