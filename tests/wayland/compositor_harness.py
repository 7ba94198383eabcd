"""Private headless Wayland compositors for the end-to-end tests: each in its own
temporary folder (its XDG_RUNTIME_DIR and HOME), with the CPU renderer and no input
devices. Under root (as CI runs) the compositor and every client run as an unprivileged
numeric uid through setpriv, since compositors refuse or misbehave as root.

PrivateCompositor holds what they share (the folder, the uid, running clients); Mutter
(GNOME's compositor, on a private session bus), Weston (its headless backend) and KWin
(its virtual framebuffer) are here; Sway is in sway_harness.py. Tests import this after putting this folder on their
path."""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The end-to-end tests' shared reporting and waiting.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xtest  # noqa: E402
from png_file import png_rows  # noqa: E402
from xtest import check, fail, wait_for  # noqa: E402,F401

# The uid and gid the compositor and its clients run as under root; no account needed.
TEST_UID = 47011
# The socket every private compositor listens on, in its own XDG_RUNTIME_DIR.
SOCKET = "wayland-glimmerwing"


class PrivateCompositor:
    """Use as a context manager. Subclasses give `name` and `launch()` (which starts
    self.process) and may extend `ready()`. The saver binary is copied into the private
    folder, so that the unprivileged uid can run it."""

    name = "compositor"
    uid = TEST_UID

    def __init__(self, binary, width=1920, height=1080):
        self.binary_source = binary
        self.width, self.height = width, height
        self.process = None
        self.helpers = []  # other processes of the session, stopped after the compositor
        self.display = None

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix=f"glimmerwing-{self.name}-")
        self.runtime = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o700)
        self.binary = self.copy(self.binary_source, "glimmerwing")
        self.prepare()
        self.as_user = os.geteuid() == 0
        if self.as_user:
            for folder, _, files in os.walk(self.root):
                os.chown(folder, self.uid, self.uid)
                for name in files:
                    os.chown(os.path.join(folder, name), self.uid, self.uid)
            os.chmod(self.root, 0o755)
        self.log = open(os.path.join(self.root, f"{self.name}.log"), "w")
        self.launch()
        if not wait_for(self.ready, 30):
            self.stop()
            fail(f"{self.name} did not start; its log: " + self.read_log())
        self.started()
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def prepare(self):
        """Files the compositor needs, written before the folder is handed over."""

    def started(self):
        """Set-up once the compositor answers."""

    def ready(self):
        if self.process.poll() is not None:
            return False
        names = os.listdir(self.runtime)
        self.display = next((n for n in names if n.startswith("wayland-") and not n.endswith(".lock")), None)
        return self.display is not None

    def stop(self):
        for process in [self.process, *self.helpers]:
            if process is None or process.poll() is not None:
                continue
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        self.log.close()

    def read_log(self):
        with open(os.path.join(self.root, f"{self.name}.log")) as f:
            return f.read()[-4000:]

    def hand_over(self, path):
        """A file or folder made by the test, given to the compositor's user."""
        if self.as_user:
            os.chown(path, self.uid, self.uid)

    def copy(self, source, name):
        if source is None:
            return None
        target = os.path.join(self.root, name)
        shutil.copy(source, target)
        os.chmod(target, 0o755)
        return target

    # --- clients ----------------------------------------------------------------------

    def command(self, argv):
        """argv as the compositor's user."""
        if not self.as_user:
            return list(argv)
        return ["setpriv", f"--reuid={self.uid}", f"--regid={self.uid}", "--clear-groups", *argv]

    def environment(self, **values):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "XDG_RUNTIME_DIR": self.runtime, "XDG_CONFIG_HOME": os.path.join(self.home, ".config")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if self.display:
            env["WAYLAND_DISPLAY"] = self.display
        env.update(values)
        return env

    def spawn(self, argv, env, **streams):
        return subprocess.Popen(self.command(argv), env=env, cwd=self.root, **streams)

    def run(self, argv, timeout=30, **env):
        return subprocess.run(self.command(argv), env=self.environment(**env), cwd=self.root,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=timeout)

    def start(self, argv, **env):
        return subprocess.Popen(self.command(argv), env=self.environment(**env), cwd=self.root,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True)

    def start_saver(self, *args, **env):
        """The saver with the given arguments, full screen (-s) without any."""
        return self.start([self.binary, *(args or ("-s",))], **env)

    def start_logged_saver(self, *args, **env):
        """The saver with its stderr in a file (the protocol log of WAYLAND_DEBUG=1 is far
        more than a pipe holds); read it with saver_log() once the saver has ended."""
        self.saver_log_path = os.path.join(self.root, "saver.log")
        log = open(self.saver_log_path, "w")
        saver = subprocess.Popen(self.command([self.binary, *(args or ("-s",))]),
                                 env=self.environment(**env), cwd=self.root, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=log)
        log.close()
        return saver

    def saver_log(self):
        with open(self.saver_log_path, errors="replace") as f:
            return f.read()


class Mutter(PrivateCompositor):
    """GNOME's compositor: `mutter --headless --wayland --no-x11` with one virtual monitor
    per size, on a private session bus of its own (its D-Bus interfaces, the display
    configuration among them, are served there)."""

    name = "mutter"

    def __init__(self, binary, monitors=((1280, 720),)):
        super().__init__(binary, *monitors[0])
        self.monitors = monitors
        if os.geteuid() == 0:
            # The bus daemon will not run as a uid without an account: the tests' own.
            entry = pwd.getpwnam(xtest.ensure_test_user())
            self.uid = entry.pw_uid

    def launch(self):
        self.bus_path = os.path.join(self.runtime, "bus")
        self.bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                               f"--address=unix:path={self.bus_path}"], self.environment(),
                              stdout=self.log, stderr=subprocess.STDOUT)
        self.helpers.append(self.bus)
        if not wait_for(lambda: os.path.exists(self.bus_path) or self.bus.poll() is not None, 20):
            fail("the session bus did not start: " + self.read_log())
        argv = ["mutter", "--headless", "--wayland", "--no-x11", f"--wayland-display={SOCKET}"]
        for width, height in self.monitors:
            argv.append(f"--virtual-monitor={width}x{height}")
        self.process = self.spawn(argv, self.environment(), stdout=self.log, stderr=subprocess.STDOUT)

    def environment(self, **values):
        env = super().environment(DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.runtime}/bus",
                                  GSETTINGS_BACKEND="memory")
        env.update(values)
        return env

    def ready(self):
        return super().ready() and self.display == SOCKET

    def display_config(self, method, *args):
        """A call of org.gnome.Mutter.DisplayConfig through gdbus, its printed answer."""
        done = self.run(["gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig",
                         "--object-path", "/org/gnome/Mutter/DisplayConfig", "--method",
                         f"org.gnome.Mutter.DisplayConfig.{method}", *args])
        if done.returncode != 0:
            fail(f"DisplayConfig.{method}: {done.stdout}{done.stderr}")
        return done.stdout

    def rotate_first_monitor(self):
        """The first monitor turned by 90 degrees (for the moment, not stored): its
        logical size becomes height by width, a resize the compositor itself makes; the
        others stay as they were, in a row to its right."""
        state = self.display_config("GetCurrentState")
        serial = state.split(",", 1)[0].strip("( ").split()[-1]
        monitors, x = [], 0
        for index, (width, height) in enumerate(self.monitors):
            turned = index == 0
            mode = f"{width}x{height}@60.000"
            primary = "true" if index == 0 else "false"
            monitors.append(f"({x}, 0, 1.0, uint32 {1 if turned else 0}, {primary}, "
                            f"[('Meta-{index}', '{mode}', @a{{sv}} {{}})])")
            x += height if turned else width
        self.display_config("ApplyMonitorsConfig", serial, "1", "[" + ", ".join(monitors) + "]", "{}")


class Weston(PrivateCompositor):
    """weston's headless backend with the CPU (pixman) renderer, one output, its desktop
    shell, and --debug for its screenshooter."""

    name = "weston"

    def __init__(self, binary, width=1280, height=720):
        super().__init__(binary, width, height)

    def launch(self):
        self.process = self.spawn(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", f"--width={self.width}",
             f"--height={self.height}", "--use-pixman", "--no-config", "--idle-time=0", "--debug"],
            self.environment(), stdout=self.log, stderr=subprocess.STDOUT)

    def ready(self):
        # The desktop shell's panel is up once the log says so.
        return super().ready() and self.display == SOCKET

    def screenshot(self):
        """The whole output as an RGB picture, from weston-screenshooter's PNG."""
        for name in os.listdir(self.root):
            if name.startswith("wayland-screenshot"):
                os.remove(os.path.join(self.root, name))
        done = self.run(["weston-screenshooter"])
        shots = [n for n in os.listdir(self.root) if n.startswith("wayland-screenshot")]
        if done.returncode != 0 or not shots:
            fail("weston-screenshooter: " + done.stdout + done.stderr)
        with open(os.path.join(self.root, shots[0]), "rb") as f:
            return read_png(f.read())


class KWin(PrivateCompositor):
    """KDE's compositor: `kwin_wayland --virtual` with QPainter compositing, one output,
    no session bus (it goes on without one). Debian's binary carries a file capability
    (cap_sys_resource), and exec refuses it where that cannot be granted (a container's
    bounding set), so a copy without it runs, named kwin_wayland as its own Qt platform
    plugin asks."""

    name = "kwin"

    def __init__(self, binary, width=1280, height=720):
        super().__init__(binary, width, height)

    def prepare(self):
        os.mkdir(os.path.join(self.root, "kwin"))
        self.kwin = self.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland",
                              os.path.join("kwin", "kwin_wayland"))

    def launch(self):
        self.process = self.spawn(
            [self.kwin, "--virtual", f"--socket={SOCKET}", f"--width={self.width}",
             f"--height={self.height}", "--no-lockscreen", "--no-global-shortcuts",
             "--no-kactivities"],
            self.environment(KWIN_COMPOSE="Q"), stdout=self.log, stderr=subprocess.STDOUT)

    def ready(self):
        return super().ready() and self.display == SOCKET


class Picture:
    """An RGB picture: width, height and the rows' bytes."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def lit_fraction(self, threshold=24):
        table = bytes(1 if v > threshold else 0 for v in range(256))
        flags = self.pixels.translate(table)
        lit = (int.from_bytes(flags[0::3], "big") | int.from_bytes(flags[1::3], "big") |
               int.from_bytes(flags[2::3], "big"))
        return bin(lit).count("1") / (self.width * self.height)


def read_png(data):
    """An 8-bit RGB or RGBA PNG (what cairo writes) as a Picture of its RGB."""
    try:
        width, height, channels, rows = png_rows(data)
    except ValueError as error:
        fail(str(error))
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return Picture(width, height, pixels)


def finish(process, seconds):
    """The exit status within seconds, or None (and the process killed)."""
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def sleep_until(deadline):
    time.sleep(max(0.0, deadline - time.monotonic()))
