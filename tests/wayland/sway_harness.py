"""A private headless sway for the Wayland end-to-end tests: its own XDG_RUNTIME_DIR and
HOME in a temporary folder, the headless backend with the CPU renderer and no input
devices, no Xwayland, one 1920 by 1080 output. Under root (as CI runs) sway and every
client run as an unprivileged numeric uid through setpriv, since sway refuses root.
Screenshots come from grim as PPM, keys from wtype, pointer steps from the project's
own virtual-pointer tool.

Tests import it after putting this folder on their path."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

# The end-to-end tests' shared reporting and waiting, which the Wayland tests import
# from here with the compositor.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xtest import check, fail, wait_for  # noqa: E402,F401

# The uid and gid the compositor and its clients run as under root; no account needed.
TEST_UID = 47011


class Image:
    """An RGB picture from grim's PPM."""

    def __init__(self, data):
        fields = []
        pos = 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            fail("grim gave no 8-bit PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + 3 * self.width * self.height]
        if len(self.pixels) != 3 * self.width * self.height:
            fail("grim's PPM is short")

    def lit_fraction(self, threshold=24, box=None):
        """Share of pixels whose brightest channel exceeds threshold, in box
        (x0, y0, x1, y1) or the whole picture."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        table = bytes(1 if v > threshold else 0 for v in range(256))
        rows = [self.pixels[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1)]
        flags = b"".join(rows).translate(table)
        if not flags:
            return 0.0
        # A pixel is lit when any of its three channels is.
        lit = (int.from_bytes(flags[0::3], "big") | int.from_bytes(flags[1::3], "big") |
               int.from_bytes(flags[2::3], "big"))
        count = bin(lit).count("1")
        return count / (len(flags) // 3)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


class Sway:
    """Use as a context manager: `with Sway(binary) as sway:`. The saver binary is
    copied into the private folder, so that the unprivileged uid can run it."""

    def __init__(self, binary, pointer_tool=None, width=1920, height=1080):
        self.binary_source, self.pointer_source = binary, pointer_tool
        self.width, self.height = width, height
        self.process = None
        self.pointer_device = None

    # --- start and stop ---------------------------------------------------------------

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="glimmerwing-sway-")
        self.runtime = os.path.join(self.root, "run")
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o700)
        self.binary = self._copy(self.binary_source, "glimmerwing")
        self.pointer_tool = self._copy(self.pointer_source, "virtual-pointer")
        self.config = os.path.join(self.root, "config")
        with open(self.config, "w") as f:
            f.write("xwayland disable\n")
        self.as_user = os.geteuid() == 0
        if self.as_user:
            for folder, _, files in os.walk(self.root):
                os.chown(folder, TEST_UID, TEST_UID)
                for name in files:
                    os.chown(os.path.join(folder, name), TEST_UID, TEST_UID)
            os.chmod(self.root, 0o755)
        self.sway_log = open(os.path.join(self.root, "sway.log"), "w")
        self.process = subprocess.Popen(
            self.command(["sway", "-c", self.config]), env=self.environment(
                WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"),
            stdout=self.sway_log, stderr=subprocess.STDOUT, cwd=self.root)
        if not wait_for(self._sockets_ready, 20):
            self.stop()
            fail("sway did not start; its log: " + self.read_log())
        self.swaymsg("output", "HEADLESS-1", "resolution", f"{self.width}x{self.height}")
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def stop(self):
        if self.pointer_device is not None:
            self.pointer_device.stdin.close()
            self.pointer_device.wait(10)
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.sway_log.close()

    def read_log(self):
        with open(os.path.join(self.root, "sway.log")) as f:
            return f.read()[-4000:]

    def hand_over(self, path):
        """A file or folder made by the test, given to the compositor's user."""
        if self.as_user:
            os.chown(path, TEST_UID, TEST_UID)

    def _copy(self, source, name):
        if source is None:
            return None
        target = os.path.join(self.root, name)
        shutil.copy(source, target)
        os.chmod(target, 0o755)
        return target

    def _sockets_ready(self):
        if self.process.poll() is not None:
            return False
        names = os.listdir(self.runtime)
        self.display = next((n for n in names if n.startswith("wayland-") and not n.endswith(".lock")), None)
        ipc = next((n for n in names if n.startswith("sway-ipc.")), None)
        self.ipc = os.path.join(self.runtime, ipc) if ipc else None
        return self.display is not None and self.ipc is not None

    # --- clients ----------------------------------------------------------------------

    def command(self, argv):
        """argv as the compositor's user."""
        if not self.as_user:
            return list(argv)
        return ["setpriv", f"--reuid={TEST_UID}", f"--regid={TEST_UID}", "--clear-groups", *argv]

    def environment(self, **values):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
               "XDG_RUNTIME_DIR": self.runtime, "XDG_CONFIG_HOME": os.path.join(self.home, ".config")}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if getattr(self, "display", None):
            env["WAYLAND_DISPLAY"] = self.display
            env["SWAYSOCK"] = self.ipc
        env.update(values)
        return env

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

    def swaymsg(self, *args):
        done = self.run(["swaymsg", *args])
        if done.returncode != 0:
            fail(f"swaymsg {' '.join(args)}: {done.stdout}{done.stderr}")
        return done.stdout

    def screenshot(self, output=None):
        path = os.path.join(self.root, "shot.ppm")
        done = self.run(["grim", "-t", "ppm", *(["-o", output] if output else []), path])
        if done.returncode != 0:
            fail("grim: " + done.stderr)
        with open(path, "rb") as f:
            return Image(f.read())

    def keys(self, *names, repeats=1):
        """Each key pressed and released, 200 ms after wtype's keyboard appeared; with
        repeats, the sequence again after a second each time (a client still busy with a
        frame binds the new keyboard late, and the first press would be lost to it)."""
        argv = ["wtype", "-s", "200"]
        for repeat in range(repeats):
            if repeat > 0:
                argv += ["-s", "1000"]
            for name in names:
                argv += ["-k", name]
        done = self.run(argv)
        if done.returncode != 0:
            fail("wtype: " + done.stderr)

    def pointer(self, *steps):
        """Steps of the one virtual pointer of this sway, made at the first call and kept
        (a device that comes and goes races with the clients' binding of it)."""
        if self.pointer_device is None:
            self.pointer_device = self.start([self.pointer_tool])
        for step in steps:
            self.pointer_device.stdin.write(step + "\n")
            self.pointer_device.stdin.flush()
            if self.pointer_device.stdout.readline().strip() != "ok":
                fail(f"virtual pointer: step {step}: {self.pointer_device.stderr.read()}")


def finish(process, seconds):
    """The exit status within seconds, or None (and the process killed)."""
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None
