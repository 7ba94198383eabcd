#!/usr/bin/env python3
"""The saver under a finite address-space limit (RLIMIT_AS, as `ulimit -v` and some
session managers set it): -root with glow in Xvfb starts its context, draws, and ends on
SIGTERM with status 0, never an abort inside the renderer. The limit of 1,000,000 KiB is
the one that aborted the renderer with its default threads and heap arenas; the smaller
ones leave room for only a few threads, or one."""

import argparse
import os
import re
import resource
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

REPORT = re.compile(r"(\d+) frames in ")


def run_limited(binary, display, kib, args):
    """The saver with an address-space limit of `kib` KiB for 3 s: status, frames, stderr."""
    home = xtest.private_home()
    env = xtest.saver_environment(DISPLAY=display, HOME=home, GLIMMERWING_FRAME_REPORT="1")
    for name in ("LP_NUM_THREADS", "MALLOC_ARENA_MAX", "GLIBC_TUNABLES"):
        env.pop(name, None)

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))

    saver = subprocess.Popen([binary, *args], env=env, preexec_fn=limit, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
    time.sleep(3)
    xtest.stop(saver, 10)
    err = saver.stderr.read()
    match = REPORT.search(err)
    return saver.returncode, int(match.group(1)) if match else 0, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    args = parser.parse_args()
    with xtest.xvfb(1920, 1080) as display:
        for kib, mode in ((1000000, ["-root", "-glow"]), (1000000, ["-root", "-no-glow"]),
                          (500000, ["-root", "-glow"]), (400000, ["-root", "-glow"])):
            status, frames, err = run_limited(args.binary, display, kib, mode)
            xtest.check(status == 0 and frames > 0 and "corruption" not in err,
                        f"ulimit -v {kib}, {' '.join(mode)}: frames drawn and status 0 "
                        f"(status {status}, {frames} frames; {err.strip()[-300:]!r})")


if __name__ == "__main__":
    main()
