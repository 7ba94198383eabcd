"""A private headless sway for the Wayland end-to-end tests (compositor_harness.py's
private folder and unprivileged uid): the headless backend with the CPU renderer and
no input devices, no Xwayland, one 1920 by 1080 output. Screenshots come from grim as
PPM (compositor_harness.py's Pictures), keys from wtype, pointer steps from the
project's own virtual-pointer tool.

Tests import it after putting this folder on their path."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compositor_harness import PrivateCompositor, check, check_flock_colour, fail, finish, read_ppm, wait_for  # noqa: E402,F401


class Sway(PrivateCompositor):
    """Use as a context manager: `with Sway(binary) as sway:`."""

    name = "sway"

    def __init__(self, binary, pointer_tool=None, width=1920, height=1080):
        super().__init__(binary, width, height)
        self.pointer_source = pointer_tool
        self.pointer_device = None
        self.ipc = None

    def prepare(self):
        self.pointer_tool = self.copy(self.pointer_source, "virtual-pointer")
        self.config = os.path.join(self.root, "config")
        with open(self.config, "w") as f:
            f.write("xwayland disable\n")

    def launch(self):
        self.process = self.spawn(
            ["sway", "-c", self.config], self.environment(
                WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman"),
            stdout=self.log, stderr=self.log)

    def ready(self):
        if not super().ready():
            return False
        ipc = next((n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")), None)
        self.ipc = os.path.join(self.runtime, ipc) if ipc else None
        return self.ipc is not None

    def started(self):
        self.swaymsg("output", "HEADLESS-1", "resolution", f"{self.width}x{self.height}")

    def stop(self):
        if self.pointer_device is not None:
            self.pointer_device.stdin.close()
            self.pointer_device.wait(10)
            self.pointer_device = None
        super().stop()

    def environment(self, **values):
        env = super().environment()
        if self.ipc:
            env["SWAYSOCK"] = self.ipc
        env.update(values)
        return env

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
            return read_ppm(f.read())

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

