#!/usr/bin/python3
"""What each program costs per second of screen time, side by side in one run: frames per
second and cores (CPU-seconds of the whole process, all threads, per second of wall
time), counted at the buffer swap by the preloaded frame counter (bench/frame_counter.c)
over the same stretch for every program. The X server's or the compositor's own work is
not counted.

Rows: the saver as XScreenSaver runs it (-root, full screen, 150 butterflies) with and
without glow, XScreenSaver's glblur and glschool at their defaults (Debian's
xscreensaver-gl), and the saver without glow in the power-saver profile (python-dbusmock
playing power-profiles-daemon on a private system bus, DBUS_SYSTEM_BUS_ADDRESS; give
--power-env NAME=VALUE to add a variable to that row), in Xvfb at 1920x1080 and
3840x2160; then the saver full screen (-wayland -s) in a headless sway with a 60 Hz
output, where the hacks, X11 programs, have no Xwayland to run in. Each round runs every
row once, the rounds alternate, the mean is printed with the load.

    bench/cost_per_second.py [--seconds 5] [--rounds 2] [--build build] [--no-wayland]"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "wayland"))
from bench_runs import HACKS, ROOT, Xvfb, counted_run, counter_library, load, machine, x_environment  # noqa: E402

SAVER_ARGS = ["-quantity", "100"]


def power_saver_bus():
    """A private system bus with power-profiles-daemon in the power-saver profile: its
    address and the processes to end."""
    from dbusmock import DBusTestCase
    saved = os.environ.get("DBUS_SYSTEM_BUS_ADDRESS")
    DBusTestCase.start_system_bus()
    address = os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    service, _ = DBusTestCase.spawn_server_template(
        "power_profiles_daemon", {"ActiveProfile": "power-saver"}, stdout=subprocess.DEVNULL)
    if saved is None:
        del os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
    else:
        os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = saved
    return address, service, DBusTestCase


def follows_power_profiles(binary):
    with open(binary, "rb") as f:
        return b"PowerProfiles" in f.read()


class Row:
    def __init__(self, name, argv, env=None):
        self.name, self.argv, self.env = name, argv, env or {}
        self.fps = self.cores = 0.0
        self.runs = 0

    def add(self, count):
        if count is not None:
            self.fps += count.fps
            self.cores += count.cores
            self.runs += 1

    def cells(self):
        if self.runs == 0:
            return f"{'no frames':>9} {'':>6}"
        return f"{self.fps / self.runs:9.1f} {self.cores / self.runs:6.2f}"


def print_table(title, rows, note):
    print(f"\n{title}; load {load()}")
    print(f"  {'program':<34} {'frames/s':>9} {'cores':>6}")
    for row in rows:
        print(f"  {row.name:<34} {row.cells()}{note.get(row.name, '')}", flush=True)


def x_rows(saver, power_env):
    return [Row("glimmerwing -root -glow", [saver, "-root", *SAVER_ARGS, "-glow"]),
            Row("glimmerwing -root -no-glow", [saver, "-root", *SAVER_ARGS, "-no-glow"]),
            Row("glblur -root", [os.path.join(HACKS, "glblur"), "-root"]),
            Row("glschool -root", [os.path.join(HACKS, "glschool"), "-root"]),
            Row("glimmerwing -no-glow, power-saver", [saver, "-root", *SAVER_ARGS, "-no-glow"], power_env)]


def measure_x(size, rows, counter, seconds, rounds):
    home = tempfile.mkdtemp(prefix="glimmerwing-bench-home-")
    with Xvfb(size) as display:
        for _ in range(rounds):
            for row in rows:
                row.add(counted_run(row.argv, x_environment(display, home, **row.env), counter, seconds))
    shutil.rmtree(home, ignore_errors=True)


def measure_sway(saver, counter, seconds, rounds, power_env):
    from sway_harness import Sway
    with Sway(saver) as sway:
        sway.swaymsg("output", "HEADLESS-1", "mode", "1920x1080@60Hz")
        library = sway._copy(counter, "libframe_counter.so")
        rows = [Row("glimmerwing -s -glow", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-glow"]),
                Row("glimmerwing -s -no-glow", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-no-glow"]),
                Row("glimmerwing -no-glow, power-saver", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-no-glow"],
                    power_env)]
        for _ in range(rounds):
            for row in rows:
                env = sway.environment(**row.env)
                row.add(counted_run(row.argv, env, library, seconds, command=sway.command([])))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--sizes", default="1920x1080,3840x2160")
    parser.add_argument("--power-env", action="append", default=[])
    parser.add_argument("--no-wayland", action="store_true")
    args = parser.parse_args()
    counter = counter_library(args.build)
    saver = os.path.abspath(os.path.join(args.build, "bin", "glimmerwing"))
    for hack in ("glblur", "glschool"):
        if not os.path.exists(os.path.join(HACKS, hack)):
            raise SystemExit(f"{HACKS}/{hack} is missing (Debian's xscreensaver-gl)")
    address, service, bus = power_saver_bus()
    power_env = dict(DBUS_SYSTEM_BUS_ADDRESS=address, **dict(v.split("=", 1) for v in args.power_env))
    note = {}
    if not follows_power_profiles(saver) and not args.power_env:
        note["glimmerwing -no-glow, power-saver"] = "  (this build does not follow the profile)"
    print(f"cost per second of screen time: {machine()}")
    print(f"150 butterflies; {args.seconds} s a run after 20 frames, {args.rounds} rounds alternating; "
          f"load {load()} at the start")
    try:
        for size in args.sizes.split(","):
            rows = x_rows(saver, power_env)
            measure_x(size, rows, counter, args.seconds, args.rounds)
            print_table(f"Xvfb {size}", rows, note)
        if not args.no_wayland:
            rows = measure_sway(saver, counter, args.seconds, args.rounds, power_env)
            print_table("headless sway, one 1920x1080 output at 60 Hz (glblur, glschool: X11 only, no Xwayland)",
                        rows, note)
    finally:
        service.terminate()
        service.wait()
        bus.stop_dbus(bus.system_bus_pid)
    print(f"\nload {load()} at the end")


if __name__ == "__main__":
    main()
