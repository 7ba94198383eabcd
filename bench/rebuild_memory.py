#!/usr/bin/python3
"""The saver's memory across rebuilds: `glimmerwing -window -glow` (85 butterflies, the
default flock) in a private 1280x720 Xvfb, its window resized again and again among five
sizes from 800x720 to 1280x720; each resize rebuilds the saver (its textures, lists and
glow targets), each rebuild waited for through the preloaded GL name counter
(tests/support/gl_name_count.c). Prints the resident memory (VmRSS) and the live texture
and list names after each checkpoint's count of rebuilds.

    bench/rebuild_memory.py [--rebuilds 10,50,200] [--build build]"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import ROOT, Xvfb, load, machine, x_environment  # noqa: E402
import xtest  # noqa: E402  (tests/support, on the path through bench_runs)

SIZES = [(1280, 720), (1100, 700), (960, 640), (1200, 600), (800, 720)]


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.MULTILINE).group(1))


def names(path):
    """(saver builds, live texture names, live list names), as the counter wrote them."""
    try:
        with open(path) as f:
            built, textures, lists = (int(word) for word in f.read().split())
            return built, textures, lists
    except (OSError, ValueError):
        return 0, 0, 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rebuilds", default="10,50,200")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    saver = os.path.abspath(os.path.join(args.build, "bin", "glimmerwing"))
    counter = os.path.abspath(os.path.join(args.build, "tests", "support", "libglimmerwing_gl_name_count.so"))
    for need in (saver, counter):
        if not os.path.exists(need):
            raise SystemExit(f"{need} is missing: build first (scripts/build {args.build})")
    checkpoints = sorted(int(n) for n in args.rebuilds.split(","))
    print(f"glimmerwing -window -glow in Xvfb 1280x720, {machine()}; load {load()} at the start")
    print(f"{'rebuilds':>9} {'VmRSS KiB':>10} {'textures':>9} {'lists':>6}")
    home = tempfile.mkdtemp(prefix="glimmerwing-bench-home-")
    path = os.path.join(home, "names")
    with Xvfb("1280x720") as display:
        env = x_environment(display, home, LD_PRELOAD=counter, GL_NAME_COUNT_OUT=path)
        process = subprocess.Popen([saver, "-window", "-glow"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        xlib = xtest.Xlib(display)
        try:
            window = xtest.find_window(env, "--name", "^Glimmerwing$")
            if window is None or not xtest.wait_for(lambda: names(path)[0] >= 1, 20, 0.01):
                raise SystemExit("rebuild_memory: the saver's window did not appear")
            time.sleep(0.5)
            print(f"{0:9d} {resident_kib(process.pid):10d} {names(path)[1]:9d} {names(path)[2]:6d}", flush=True)
            for rebuild in range(1, checkpoints[-1] + 1):
                xlib.resize_window(window, *SIZES[rebuild % len(SIZES)])
                if not xtest.wait_for(lambda: names(path)[0] >= rebuild + 1, 10, 0.01):
                    raise SystemExit(f"rebuild_memory: resize {rebuild} brought no rebuild")
                if rebuild in checkpoints:
                    time.sleep(0.2)
                    built, textures, lists = names(path)
                    print(f"{rebuild:9d} {resident_kib(process.pid):10d} {textures:9d} {lists:6d}", flush=True)
        finally:
            xtest.stop(process)
            xlib.close()
    print(f"load {load()} at the end")


if __name__ == "__main__":
    main()
