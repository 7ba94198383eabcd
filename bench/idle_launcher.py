#!/usr/bin/python3
"""What the idle launcher costs while it waits, and how soon the saver shows once the
timeout is up, in a private Xvfb (1920 x 1080) with the real glimmerwing -s.

Waiting: glimmerwing-idle with a timeout longer than the stretch, its CPU time (user and
system, from /proc) and its wakeups (voluntary context switches) over --wait-seconds of
no input, and the X server's CPU time beside it.

Showing: --runs times, a pointer move, then the time from the moment the timeout is up
(the move plus --timeout) to the launcher's start of the saver (its -verbose line) and to
the saver's first frame (its first buffer swap, written by the tests' preloaded swap
counter, tests/support/swap_count.c); another move ends that saver.

    bench/idle_launcher.py [--build build] [--wait-seconds 60] [--runs 5] [--timeout 2]"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import Xvfb, load, machine, x_environment  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / TICK  # utime, stime


def wakeups(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def server_pid(display):
    """The pid of the X server on the display, through its socket's inode in /proc."""
    path = "/tmp/.X11-unix/X" + display.lstrip(":")
    with open("/proc/net/unix") as table:
        inodes = {"socket:[" + f[6] + "]" for f in (line.split() for line in table.readlines()[1:])
                  if len(f) >= 8 and f[7].lstrip("@") == path}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if any(os.readlink(f"/proc/{pid}/fd/{fd}") in inodes for fd in os.listdir(f"/proc/{pid}/fd")):
                return int(pid)
        except OSError:
            continue
    raise SystemExit("no X server found on " + display)


class Launcher:
    def __init__(self, build, env, timeout):
        self.process = subprocess.Popen(
            [os.path.join(build, "bin", "glimmerwing-idle"), "-timeout", str(timeout), "-verbose"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            text=True)
        self.starts = []
        self.ends = []
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.process.stderr:
            if "started" in line:
                self.starts.append(time.monotonic())
            elif "ended" in line:
                self.ends.append(time.monotonic())

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait(10)


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.002)
    return False


def measure_waiting(build, display, env, seconds):
    launcher = Launcher(build, env, max(60, 2 * seconds))
    server = server_pid(display)
    time.sleep(2)  # past the start-up
    pid = launcher.process.pid
    before = cpu_ms(pid), wakeups(pid), cpu_ms(server)
    time.sleep(seconds)
    after = cpu_ms(pid), wakeups(pid), cpu_ms(server)
    launcher.stop()
    return after[0] - before[0], after[1] - before[1], after[2] - before[2]


def measure_showing(build, display, env, runs, timeout, counter):
    work = tempfile.mkdtemp(prefix="glimmerwing-bench-idle-")
    out = os.path.join(work, "swaps")
    env = dict(env, LD_PRELOAD=counter, SWAP_COUNT_OUT=out)
    launcher = Launcher(build, env, timeout)
    xdotool_env = dict(os.environ, DISPLAY=display)
    to_start, to_frame = [], []
    try:
        for run in range(runs):
            if os.path.exists(out):
                os.remove(out)
            # The pointer to another place than last time: far enough to end a saver.
            x, y = (200, 200) if run % 2 == 0 else (900, 700)
            subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=xdotool_env, check=True)
            due = time.monotonic() + timeout
            starts = len(launcher.starts)
            if not wait_until(lambda: os.path.exists(out) and os.path.getsize(out) > 0, timeout + 30):
                raise SystemExit("no saver frame after the timeout")
            to_frame.append(time.monotonic() - due)
            if len(launcher.starts) > starts:
                to_start.append(launcher.starts[-1] - due)
            time.sleep(0.5)
        # The last saver ends with the launcher.
    finally:
        launcher.stop()
        shutil.rmtree(work, ignore_errors=True)
    return to_start, to_frame


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build"))
    parser.add_argument("--wait-seconds", type=int, default=60)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=int, default=2)
    args = parser.parse_args()
    counter = os.path.join(args.build, "tests", "support", "libglimmerwing_swap_count.so")
    if not os.path.exists(counter):
        raise SystemExit(f"{counter} is missing: build first (scripts/build {args.build})")
    home = tempfile.mkdtemp(prefix="glimmerwing-bench-home-")
    try:
        with Xvfb("1920x1080") as display:
            env = x_environment(display, home, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
            load_before = load()
            cpu, woken, server = measure_waiting(args.build, display, env, args.wait_seconds)
            to_start, to_frame = measure_showing(args.build, display, env, args.runs, args.timeout,
                                                 counter)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"machine: {machine()}; load {load_before} before, {load()} after")
    print(f"waiting {args.wait_seconds} s: launcher {cpu:.0f} ms CPU, {woken} wakeups; "
          f"the X server {server:.0f} ms CPU")
    def spread(values):
        return (f"median {1000 * statistics.median(values):.0f} ms, "
                f"{1000 * min(values):.0f} to {1000 * max(values):.0f} ms") if values else "none"
    print(f"timeout to the saver's start ({len(to_start)} runs): {spread(to_start)}")
    print(f"timeout to its first frame ({len(to_frame)} runs): {spread(to_frame)}")


if __name__ == "__main__":
    main()
