"""Private headless Wayland compositors for the end-to-end tests: each in its own
temporary folder (its XDG_RUNTIME_DIR and HOME), with the CPU renderer and no input
devices. Under root (as CI runs) the compositor and every client run as an unprivileged
numeric uid through setpriv, since compositors refuse or misbehave as root.

PrivateCompositor holds what they share (the folder, the uid, running clients); Mutter
(GNOME's compositor, on a private session bus) Weston (its headless backend) and KWin
(its virtual framebuffer, outputs of any count and scale) are here; Sway is in sway_harness.py. Every screenshot is a Picture, and
check_flock_colour() tells whether one shows a flock of the scheme asked for. Tests
import this after putting this folder on their path."""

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
    configuration among them, are served there). Nested, it runs instead as a window of
    one monitor's size in a private Xvfb, whose root window is then its screenshot (the
    headless backend shows its pixels only through PipeWire)."""

    name = "mutter"

    def __init__(self, binary, monitors=((1280, 720),), nested=False):
        super().__init__(binary, *monitors[0])
        self.monitors = monitors
        self.nested = nested
        self.x_server = None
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
        argv = ["mutter", "--wayland", "--no-x11", f"--wayland-display={SOCKET}"]
        env = self.environment()
        if self.nested:
            self.x_server = xtest.xvfb(self.width, self.height)
            self.x_display = self.x_server.__enter__()
            env.update(DISPLAY=self.x_display,
                       MUTTER_DEBUG_DUMMY_MODE_SPECS=f"{self.width}x{self.height}")
            argv.append("--nested")
        else:
            argv.append("--headless")
            for width, height in self.monitors:
                argv.append(f"--virtual-monitor={width}x{height}")
        self.process = self.spawn(argv, env, stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        super().stop()
        if self.x_server is not None:
            self.x_server.__exit__(None, None, None)
            self.x_server = None

    def screenshot(self):
        """Nested only: the Xvfb's root window, which mutter's window covers, as a Picture."""
        shot = xtest.screenshot(self.x_display)
        return Picture(shot.width, shot.height,
                       bytes(c for row in shot.rgb_rows() for pixel in row for c in pixel))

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
    shell, and --debug for its screenshooter. Screenshots come from the project's own
    capture tool (weston_shot.cpp): weston-screenshooter writes the frame's padding
    byte as alpha, and in the saver's XRGB8888 buffers that byte holds whatever GL
    left there, as the format allows."""

    name = "weston"

    def __init__(self, binary, width=1280, height=720, shot_tool=None):
        super().__init__(binary, width, height)
        self.shot_source = shot_tool

    def prepare(self):
        self.shot_tool = self.copy(self.shot_source, "weston-shot")

    def launch(self):
        self.process = self.spawn(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", f"--width={self.width}",
             f"--height={self.height}", "--use-pixman", "--no-config", "--idle-time=0", "--debug"],
            self.environment(), stdout=self.log, stderr=subprocess.STDOUT)

    def ready(self):
        # The desktop shell's panel is up once the log says so.
        return super().ready() and self.display == SOCKET

    def screenshot(self):
        """The output as a Picture."""
        path = os.path.join(self.root, "shot.ppm")
        done = self.run([self.shot_tool, path])
        if done.returncode != 0:
            fail("weston shot: " + done.stderr)
        with open(path, "rb") as f:
            return read_ppm(f.read())


class KWin(PrivateCompositor):
    """KDE's compositor: `kwin_wayland --virtual` with QPainter compositing, `outputs`
    outputs side by side, each width by height logical pixels at `scale` (its mode is
    that times the scale; KWin offers the scale as a fractional one and wl_output.scale
    rounds it up), no session bus (it goes on without one). Debian's binary carries a
    file capability (cap_sys_resource), and exec refuses it where that cannot be granted
    (a container's bounding set), so a copy without it runs, named kwin_wayland as its
    own Qt platform plugin asks."""

    name = "kwin"

    def __init__(self, binary, width=1280, height=720, scale=None, outputs=1):
        super().__init__(binary, width, height)
        self.scale, self.outputs = scale, outputs

    def prepare(self):
        os.mkdir(os.path.join(self.root, "kwin"))
        self.kwin = self.copy(shutil.which("kwin_wayland") or "/usr/bin/kwin_wayland",
                              os.path.join("kwin", "kwin_wayland"))

    def launch(self):
        argv = [self.kwin, "--virtual", f"--socket={SOCKET}", f"--width={self.width}",
                f"--height={self.height}", f"--output-count={self.outputs}", "--no-lockscreen",
                "--no-global-shortcuts", "--no-kactivities"]
        if self.scale is not None:
            argv.append(f"--scale={self.scale}")
        self.process = self.spawn(argv, self.environment(KWIN_COMPOSE="Q"), stdout=self.log,
                                  stderr=subprocess.STDOUT)

    def ready(self):
        return super().ready() and self.display == SOCKET


class Picture:
    """An RGB picture: width, height and the rows' bytes, three a pixel."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def rows(self, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        return [self.pixels[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1)]

    def lit_fraction(self, threshold=24, box=None):
        """Share of pixels whose brightest channel exceeds threshold, in box
        (x0, y0, x1, y1) or the whole picture."""
        table = bytes(1 if v > threshold else 0 for v in range(256))
        flags = b"".join(self.rows(box)).translate(table)
        if not flags:
            return 0.0
        # A pixel is lit when any of its three channels is.
        lit = (int.from_bytes(flags[0::3], "big") | int.from_bytes(flags[1::3], "big") |
               int.from_bytes(flags[2::3], "big"))
        return bin(lit).count("1") / (len(flags) // 3)

    def light_shares(self, box=None):
        """Red's, green's and blue's shares of all the light in box (on black, that of
        the lit pixels alone)."""
        pixels = b"".join(self.rows(box))
        sums = [sum(pixels[c::3]) for c in range(3)]
        return [v / max(1, sum(sums)) for v in sums]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


def read_ppm(data):
    """A binary 8-bit PPM (what grim and weston_shot write) as a Picture."""
    fields = []
    pos = 0
    while len(fields) < 4:  # P6, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        fail("the screenshot is no 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * width * height]
    if len(pixels) != 3 * width * height:
        fail("the screenshot's PPM is short")
    return Picture(width, height, pixels)


# Each scheme's flock by its light: the channels from the most to the least of it (a
# group within one string holds about as much). Glow's white cores pull every share
# towards a third, so each group need hold only LIGHT_MARGIN times the next one's.
SCHEME_LIGHT = {"Ruby": ("r", "gb"), "Emerald": ("g", "r", "b")}
LIGHT_MARGIN = 1.2


def check_flock_colour(picture, scheme, box=None):
    """Checks that the picture's light is that of a flock of the scheme."""
    shares = dict(zip("rgb", picture.light_shares(box)))
    order = SCHEME_LIGHT[scheme]
    ordered = all(shares[more] > LIGHT_MARGIN * shares[less]
                  for i, group in enumerate(order) for more in group
                  for later in order[i + 1:] for less in later)
    check(ordered, f"{scheme}'s colours: light {' > '.join(order)} by {LIGHT_MARGIN}x "
          f"(shares {', '.join(f'{c} {v:.3f}' for c, v in shares.items())})")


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
