"""What the Python bench scripts share: the machine's line, the load, a private Xvfb of
any size, a private system bus with a power profile, and one X program's frames per
second and CPU, counted at its buffer swaps by the preloaded frame counter
(bench/frame_counter.c) over a stretch of wall time.

Scripts import it after putting this folder on their path."""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from system_bus import start_system_bus  # noqa: E402
HACKS = "/usr/libexec/xscreensaver"


def load():
    """The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def machine():
    """Processors, their model and the Mesa version, on one line."""
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    mesa = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", "libgl1-mesa-dri"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout or "unknown"
    return f"{os.cpu_count()} CPUs ({model}), Mesa {mesa} llvmpipe"


def counter_library(build):
    path = os.path.abspath(os.path.join(build, "bench", "libframe_counter.so"))
    if not os.path.exists(path):
        raise SystemExit(f"{path} is missing: build first (scripts/build {build})")
    return path


class Xvfb:
    """`with Xvfb("3840x2160") as display:` a private server on a free display ":N"."""

    def __init__(self, size):
        self.size = size

    def __enter__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", self.size + "x24", "-nolisten", "tcp",
             "-noreset", "-br"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number.isdigit():
            self.process.kill()
            raise SystemExit(f"Xvfb {self.size} did not start")
        return ":" + number

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait(10)
        return False


class PowerProfileBus:
    """A private system bus with power-profiles-daemon (python-dbusmock's template) in
    the given profile; `address` is for DBUS_SYSTEM_BUS_ADDRESS. Open to every user with
    an account: a compositor's clients run as its unprivileged user, whom a bus of
    dbusmock's own would turn away."""

    def __init__(self, profile):
        from dbusmock import DBusTestCase
        self.folder = tempfile.mkdtemp(prefix="glimmerwing-bench-bus-")
        os.chmod(self.folder, 0o755)
        self.daemon, self.address = start_system_bus(self.folder, every_user=True)
        saved = os.environ.get("DBUS_SYSTEM_BUS_ADDRESS")
        os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = self.address  # for dbusmock's launcher
        try:
            self.service, _ = DBusTestCase.spawn_server_template(
                "power_profiles_daemon", {"ActiveProfile": profile}, stdout=subprocess.DEVNULL)
        finally:
            if saved is None:
                del os.environ["DBUS_SYSTEM_BUS_ADDRESS"]
            else:
                os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = saved

    def close(self):
        for process in (self.service, self.daemon):
            process.terminate()
            process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


class Count:
    """One measured run: frames, CPU-ms and wall-ms over the measured stretch."""

    def __init__(self, frames, cpu_ms, wall_ms):
        self.frames, self.cpu_ms, self.wall_ms = frames, cpu_ms, wall_ms

    @property
    def fps(self):
        return 1000.0 * self.frames / self.wall_ms

    @property
    def cores(self):  # CPU-seconds per second of screen time
        return self.cpu_ms / self.wall_ms

    @property
    def cpu_per_frame(self):
        return self.cpu_ms / max(1, self.frames)


def read_count(path):
    try:
        with open(path) as f:
            fields = f.read().split()
    except FileNotFoundError:
        return None
    if len(fields) < 6:
        return None
    return Count(int(fields[1]), float(fields[3]), float(fields[5]))


def counted_run(argv, env, counter, seconds, warmup=20, command=None):
    """argv with the counter preloaded into env: the Count over `seconds` after `warmup`
    swaps, or None when it drew too few frames. `command` wraps argv (another user)."""
    work = tempfile.mkdtemp(prefix="glimmerwing-bench-")
    os.chmod(work, 0o777)  # the wrapped command may be another user
    out = os.path.join(work, "count")
    env = dict(env, LD_PRELOAD=counter, FRAME_COUNTER_WARMUP=str(warmup),
               FRAME_COUNTER_SECONDS=str(seconds), FRAME_COUNTER_OUT=out)
    try:
        subprocess.run((command or []) + list(argv), env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=seconds + 60)
    except subprocess.TimeoutExpired:
        pass
    count = read_count(out)
    shutil.rmtree(work, ignore_errors=True)
    return count


def x_environment(display, home, **values):
    """A program's environment on `display`: a settings folder of its own, no daemon's
    window, no Wayland, and the caller's LP_NUM_THREADS dropped unless given."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY", "LP_NUM_THREADS", "LD_PRELOAD")}
    env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    env.update(values)
    return env
