#!/usr/bin/env python3
"""llvmpipe's thread count against the frame's size: the saver as XScreenSaver runs it
(-root, 150 butterflies, glow off unless --glow) in a private Xvfb of each size, with
LP_NUM_THREADS at the renderer's own count (one a processor) and at smaller counts, and
with none set ("rule": what the saver itself chooses). Frames per second and CPU-ms per
frame are counted at the buffer swap (bench/frame_counter.c, the whole process), the
counts alternating within each round, the rounds' mean printed.

    bench/thread_rule.py [--seconds 4] [--rounds 2] [--counts 2,4,8] [--sizes 1920x1080,...]
                         [--glow] [--build build]"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import ROOT, Xvfb, counted_run, counter_library, load, machine, x_environment  # noqa: E402

SIZES = "1280x720,1920x1080,2560x1440,3840x2160,7680x2160"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--counts", default="2,4,8")
    parser.add_argument("--sizes", default=SIZES)
    parser.add_argument("--glow", action="store_true")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    counter = counter_library(args.build)
    saver = os.path.join(args.build, "bin", "glimmerwing")
    own = str(os.cpu_count())
    counts = [own] + args.counts.split(",") + [None]  # None: LP_NUM_THREADS unset
    names = [f"own {own}"] + args.counts.split(",") + ["rule"]
    glow = "-glow" if args.glow else "-no-glow"
    print(f"glimmerwing -root -quantity 100 {glow}, {machine()}")
    print(f"{args.seconds} s a run after 20 frames, {args.rounds} rounds alternating; load {load()} at the start")
    print(f"{'size':>10} " + " ".join(f"{n:>17}" for n in names))
    print(f"{'':>10} " + " ".join(f"{'fps  CPU-ms/frame':>17}" for _ in names))
    home = tempfile.mkdtemp(prefix="glimmerwing-bench-home-")
    for size in args.sizes.split(","):
        sums = [[0.0, 0.0, 0] for _ in counts]
        with Xvfb(size) as display:
            for _ in range(args.rounds):
                for i, count in enumerate(counts):
                    extra = {"LP_NUM_THREADS": count} if count is not None else {}
                    env = x_environment(display, home, **extra)
                    run = counted_run([saver, "-root", "-quantity", "100", glow], env, counter, args.seconds)
                    if run is not None:
                        sums[i][0] += run.fps
                        sums[i][1] += run.cpu_per_frame
                        sums[i][2] += 1
        cells = []
        for fps, cpu, n in sums:
            cells.append(f"{fps / n:7.1f} {cpu / n:9.1f}" if n else f"{'failed':>17}")
        print(f"{size:>10} " + " ".join(cells) + f"  load {load()}", flush=True)
    print(f"load {load()} at the end")


if __name__ == "__main__":
    main()
