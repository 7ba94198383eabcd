#!/usr/bin/python3
"""The saver under a finite address-space limit (RLIMIT_AS, as `ulimit -v` and some
session managers set it). From 150,000 to 400,000 KiB in steps of 25,000, and at 45,000
(a little above what the program's own libraries take, where not even the power watch's
threads fit), every run ends on SIGTERM with status 0, never a crash in the renderer or
in GLib: where the renderer cannot live it says so in exactly one line, naming the
limit, and draws nothing; where it can, it draws (a 1920 by 1080 frame at 400,000 KiB)
and says nothing. Each sweep runs
its limits side by side, each in an X server (or a sway) of its own. Larger limits
(1,000,000 KiB aborted the renderer with its default threads and heap arenas; the
smaller ones leave room for a few threads, or one) draw with and without glow.

    address_limit_test.py --binary SAVER CASE"""

import concurrent.futures
import os
import re
import resource
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "wayland"))
import cases  # noqa: E402
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

# The frame report's lines: the run's total, and under Wayland each surface's.
REPORT = re.compile(r"^glimmerwing: (?:surface \d+ \(.*\): )?(\d+) frames[ ,]")
SWEEP = (45000, *range(150000, 400001, 25000))  # KiB, as `ulimit -v` counts
# Finer around the lowest limit -root runs at on 1920 by 1080 (about 346,000 KiB), where
# today's figures for the renderer refuse from 359,000 down and a smaller need would let
# it crash.
NEAR_THE_LIMIT = range(320000, 370001, 5000)
RUN_SECONDS = 3


def limit_to(kib):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))
    return limit


def outcome(status, err):
    """(status, frames, the lines besides the frame report)."""
    lines = err.splitlines()
    frames = [int(m.group(1)) for m in map(REPORT.match, lines) if m]
    return status, frames[0] if frames else 0, [line for line in lines if not REPORT.match(line)]


def run_in_xvfb(binary, kib, args):
    """The saver under a limit of `kib` KiB for a few seconds in an Xvfb of its own."""
    with xtest.xvfb(1920, 1080) as display:
        env = xtest.saver_environment(DISPLAY=display, HOME=xtest.private_home(),
                                      GLIMMERWING_FRAME_REPORT="1")
        for name in ("LP_NUM_THREADS", "MALLOC_ARENA_MAX", "GLIBC_TUNABLES"):
            env.pop(name, None)
        saver = subprocess.Popen([binary, *args], env=env, preexec_fn=limit_to(kib),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        time.sleep(RUN_SECONDS)
        xtest.stop(saver, 10)
        return outcome(saver.returncode, saver.stderr.read())


def run_in_sway(binary, kib, args):
    """The same in a headless sway of its own (1920 by 1080), through prlimit."""
    from sway_harness import Sway
    with Sway(binary) as sway:
        saver = sway.start(["prlimit", f"--as={kib * 1024}", sway.binary, "-wayland", *args],
                           GLIMMERWING_FRAME_REPORT="1")
        time.sleep(RUN_SECONDS)
        xtest.stop(saver, 10)
        return outcome(saver.returncode, saver.stderr.read())


def sweep(run, binary, args, limits=SWEEP):
    """Every limit at once: each run ends with status 0, and either draws and says
    nothing, or draws nothing and says why in one line; the largest draws."""
    with concurrent.futures.ThreadPoolExecutor(len(limits)) as pool:
        runs = {kib: pool.submit(run, binary, kib, args) for kib in limits}
        results = {kib: future.result() for kib, future in runs.items()}
    rows = []
    for kib, (status, frames, lines) in results.items():
        said = len(lines) == 1 and f"ulimit -v {kib})" in lines[0] and "draws nothing" in lines[0]
        fine = status == 0 and ((frames > 0 and not lines) or (frames == 0 and said))
        rows.append((fine, f"ulimit -v {kib}, {' '.join(args)}: status {status}, {frames} frames, "
                           f"lines {lines!r}"))
    status, frames, lines = results[limits[-1]]
    rows.append((frames > 0, f"ulimit -v {limits[-1]}, {' '.join(args)}: the saver draws"))
    cases.check_all(rows)


def case_window_sweep(args):
    sweep(run_in_xvfb, args.binary, ["-window", "-no-glow"])


def case_root_sweep(args):
    sweep(run_in_xvfb, args.binary, ["-root", "-glow"])


def case_root_near_the_limit(args):
    sweep(run_in_xvfb, args.binary, ["-root", "-glow"], NEAR_THE_LIMIT)


def case_full_screen_sweep(args):
    sweep(run_in_xvfb, args.binary, ["-s"])


def case_wayland_sweep(args):
    sweep(run_in_sway, args.binary, ["-s", "-glow"])


def case_large_limits_draw(args):
    """Limits that leave room for more than one thread: frames drawn and status 0."""
    tried = ((1000000, ["-root", "-glow"]), (1000000, ["-root", "-no-glow"]),
             (500000, ["-root", "-glow"]), (400000, ["-root", "-glow"]))
    rows = []
    for kib, mode in tried:
        status, frames, lines = run_in_xvfb(args.binary, kib, mode)
        rows.append((status == 0 and frames > 0 and not lines,
                     f"ulimit -v {kib}, {' '.join(mode)}: frames drawn and status 0 "
                     f"(status {status}, {frames} frames; {lines!r})"))
    cases.check_all(rows)


def add_options(parser):
    parser.add_argument("--binary", required=True)


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
