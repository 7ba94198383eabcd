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
--power-env NAME=VALUE to add a variable to that row), and the saver with and without
glow in a full-screen window given as XScreenSaver gives it ($XSCREENSAVER_WINDOW) and
then fully covered by another window (its swaps counted by the tests' live swap counter,
tests/support/swap_count.c, and its CPU read from /proc, over the same stretch once the
cover is up), in Xvfb at 1920x1080 and 3840x2160; then the saver full screen (-wayland -s) in a headless sway with a 60 Hz
output, where the hacks, X11 programs, have no Xwayland to run in. Each round runs every
row once, the rounds alternate, the mean is printed with the load. --also DIR adds the
saver's plain rows from another build (an older commit, say) to every table, for a
comparison in the same run.

    bench/cost_per_second.py [--seconds 5] [--rounds 2] [--build build] [--also DIR]
                             [--sizes 1920x1080,3840x2160] [--no-wayland]"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "wayland"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "support"))
from bench_runs import HACKS, ROOT, Count, PowerProfileBus, Xvfb, counted_run, counter_library, load, machine, x_environment  # noqa: E402

SAVER_ARGS = ["-quantity", "100"]


def follows_power_profiles(binary):
    with open(binary, "rb") as f:
        return b"PowerProfiles" in f.read()


class Row:
    def __init__(self, name, argv, env=None, covered=False):
        self.name, self.argv, self.env, self.covered = name, argv, env or {}, covered
        self.fps = self.cores = 0.0
        self.runs = 0

    def add(self, count):
        if count is not None:
            self.fps += count.fps
            self.cores += count.cores
            self.runs += 1

    def cells(self):
        if self.runs == 0:
            return f"{'no frames':>9} {'':>6} {'':>12}"
        fps, cores = self.fps / self.runs, self.cores / self.runs
        per_frame = f"{1000.0 * cores / fps:12.1f}" if fps > 0 else f"{'-':>12}"
        return f"{fps:9.1f} {cores:6.2f} {per_frame}"


def print_table(title, rows, note):
    print(f"\n{title}; load {load()}")
    print(f"  {'program':<40} {'frames/s':>9} {'cores':>6} {'CPU-ms/frame':>12}")
    for row in rows:
        print(f"  {row.name:<40} {row.cells()}{note.get(row.name, '')}", flush=True)


def build_label(build):
    """The short commit of the sources a build folder was made from, else its path."""
    source = None
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    source = line.split("=", 1)[1].strip()
    except FileNotFoundError:
        pass
    done = subprocess.run(["git", "-C", source or build, "rev-parse", "--short", "HEAD"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return done.stdout.strip() if done.returncode == 0 and done.stdout.strip() else build


def x_rows(saver, power_env, covered, others):
    rows = [Row("glimmerwing -root -glow", [saver, "-root", *SAVER_ARGS, "-glow"]),
            Row("glimmerwing -root -no-glow", [saver, "-root", *SAVER_ARGS, "-no-glow"])]
    for label, binary in others:
        rows += [Row(f"{label} glimmerwing -root -glow", [binary, "-root", *SAVER_ARGS, "-glow"]),
                 Row(f"{label} glimmerwing -root -no-glow", [binary, "-root", *SAVER_ARGS, "-no-glow"])]
    rows += [
            Row("glblur -root", [os.path.join(HACKS, "glblur"), "-root"]),
            Row("glschool -root", [os.path.join(HACKS, "glschool"), "-root"]),
            Row("glimmerwing -no-glow, power-saver", [saver, "-root", *SAVER_ARGS, "-no-glow"], power_env)]
    if covered:
        rows += [Row("glimmerwing -root -glow, covered", [saver, "-root", *SAVER_ARGS, "-glow"], covered=True),
                 Row("glimmerwing -root -no-glow, covered", [saver, "-root", *SAVER_ARGS, "-no-glow"],
                     covered=True)]
    return rows


def process_cpu_ms(pid):
    """The process's user and system time, all its threads, from /proc (clock ticks)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / os.sysconf("SC_CLK_TCK")


def covered_run(argv, env, swap_counter, size, seconds, warmup=20):
    """argv drawing in a full-screen window of its own ($XSCREENSAVER_WINDOW), then
    covered by a second full-screen window: the Count of its swaps and CPU over
    `seconds` from half a second after the cover went up (the event reaches the saver,
    a frame under way may still swap), or None when it never drew `warmup` frames."""
    import xtest
    width, height = (int(n) for n in size.split("x"))
    xlib = xtest.Xlib(env["DISPLAY"])
    work = tempfile.mkdtemp(prefix="glimmerwing-bench-")
    out = os.path.join(work, "swaps")
    window = xlib.make_window(width, height)
    cover = None
    env = dict(env, XSCREENSAVER_WINDOW=hex(window), LD_PRELOAD=swap_counter, SWAP_COUNT_OUT=out)
    process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def swaps():
        try:
            with open(out) as f:
                return int(f.read().strip() or 0)
        except (FileNotFoundError, ValueError):
            return 0

    count = None
    try:
        if xtest.wait_for(lambda: swaps() >= warmup or process.poll() is not None, 60, 0.05) \
                and process.poll() is None:
            cover = xlib.make_window(width, height)  # mapped above the saver's window
            time.sleep(0.5)
            frames, cpu, wall = swaps(), process_cpu_ms(process.pid), time.monotonic()
            time.sleep(seconds)
            count = Count(swaps() - frames, process_cpu_ms(process.pid) - cpu, (time.monotonic() - wall) * 1e3)
    finally:
        xtest.stop(process)
        for made in (cover, window):
            if made is not None:
                xlib.destroy_window(made)
        xlib.close()
        shutil.rmtree(work, ignore_errors=True)
    return count


def measure_x(size, rows, counter, swap_counter, seconds, rounds):
    home = tempfile.mkdtemp(prefix="glimmerwing-bench-home-")
    with Xvfb(size) as display:
        for _ in range(rounds):
            for row in rows:
                env = x_environment(display, home, **row.env)
                if row.covered:
                    row.add(covered_run(row.argv, env, swap_counter, size, seconds))
                else:
                    row.add(counted_run(row.argv, env, counter, seconds))
    shutil.rmtree(home, ignore_errors=True)


def measure_sway(saver, counter, seconds, rounds, power_env, others):
    from sway_harness import Sway
    sway = Sway(saver)
    if os.geteuid() == 0:
        # The bus daemon turns away a uid without an account: the compositor and its
        # clients run as the tests' own user, so the power-saver row reaches its bus.
        import pwd
        import xtest
        sway.uid = pwd.getpwnam(xtest.ensure_test_user()).pw_uid
    with sway:
        sway.swaymsg("output", "HEADLESS-1", "mode", "1920x1080@60Hz")
        library = sway.copy(counter, "libframe_counter.so")
        rows = [Row("glimmerwing -s -glow", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-glow"]),
                Row("glimmerwing -s -no-glow", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-no-glow"])]
        for n, (label, binary) in enumerate(others):
            copied = sway.copy(binary, f"glimmerwing-{n}")  # where the compositor's user may run it
            rows += [Row(f"{label} glimmerwing -s -glow", [copied, "-wayland", "-s", *SAVER_ARGS, "-glow"]),
                     Row(f"{label} glimmerwing -s -no-glow", [copied, "-wayland", "-s", *SAVER_ARGS, "-no-glow"])]
        rows.append(Row("glimmerwing -no-glow, power-saver", [sway.binary, "-wayland", "-s", *SAVER_ARGS, "-no-glow"],
                        power_env))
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
    parser.add_argument("--also", action="append", default=[], metavar="DIR",
                        help="another build folder whose saver gets its plain rows too")
    parser.add_argument("--no-wayland", action="store_true")
    args = parser.parse_args()
    counter = counter_library(args.build)
    swap_counter = os.path.abspath(os.path.join(args.build, "tests", "support", "libglimmerwing_swap_count.so"))
    if not os.path.exists(swap_counter):
        print(f"{swap_counter} is missing (a build without the tests): no covered rows", file=sys.stderr)
        swap_counter = None
    saver = os.path.abspath(os.path.join(args.build, "bin", "glimmerwing"))
    for hack in ("glblur", "glschool"):
        if not os.path.exists(os.path.join(HACKS, hack)):
            raise SystemExit(f"{HACKS}/{hack} is missing (Debian's xscreensaver-gl)")
    others = []
    for build in args.also:
        binary = os.path.abspath(os.path.join(build, "bin", "glimmerwing"))
        if not os.path.exists(binary):
            raise SystemExit(f"{binary} is missing: build first (scripts/build {build})")
        others.append((build_label(build), binary))
    bus = PowerProfileBus("power-saver")
    power_env = dict(DBUS_SYSTEM_BUS_ADDRESS=bus.address, **dict(v.split("=", 1) for v in args.power_env))
    note = {}
    if not follows_power_profiles(saver) and not args.power_env:
        note["glimmerwing -no-glow, power-saver"] = "  (this build does not follow the profile)"
    print(f"cost per second of screen time: {machine()}; {build_label(args.build)}")
    print(f"150 butterflies; {args.seconds} s a run after 20 frames, {args.rounds} rounds alternating; "
          f"load {load()} at the start")
    try:
        for size in args.sizes.split(","):
            rows = x_rows(saver, power_env, swap_counter is not None, others)
            measure_x(size, rows, counter, swap_counter, args.seconds, args.rounds)
            print_table(f"Xvfb {size}", rows, note)
        if not args.no_wayland:
            rows = measure_sway(saver, counter, args.seconds, args.rounds, power_env, others)
            print_table("headless sway, one 1920x1080 output at 60 Hz (glblur, glschool: X11 only, no Xwayland)",
                        rows, note)
    finally:
        bus.close()
    print(f"\nload {load()} at the end")


if __name__ == "__main__":
    main()
