#!/usr/bin/python3
"""The saver's frame rate against the power state, end to end: the real saver in Xvfb,
with python-dbusmock playing power-profiles-daemon and UPower on a private system bus
(DBUS_SYSTEM_BUS_ADDRESS). In the power-saver profile or on battery it draws every other
tick, 50 frames a second, balanced on mains every one; a change of profile, or a service
that appears or goes, is followed within a second; an explicit -delay and
GLIMMERWING_POWER_SAVING=0 keep the full rate; no bus or no service means the full rate.
Whatever the state the ticks keep their 10 ms (the frame report's ticks per second). The
frames are counted where they show: at the swap, by the X server's damage events on the
saver's window.

    power_test.py --binary SAVER CASE"""

import contextlib
import ctypes
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)
from system_bus import start_system_bus  # noqa: E402

SAVING_MOST = 51.0      # frames per second at most while saving power (every other tick)
SAVING_LEAST = 35.0     # and at least (half the full rate's least)
FULL_LEAST = 70.0       # and at least at the full rate (10 ms, less the machine's noise)
TICKS_LEAST = 90.0      # ticks per second at least in every state (10 ms on a schedule
                        # that never drifts: only a tick held past its slot is lost)
SETTLE_SECONDS = 1.5    # from the start until the first frames are counted
MEASURE_SECONDS = 3.0
FOLLOW_SECONDS = 1.0    # a change must show within this
SERVICE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "power_service.py")

OLD_PROFILES = ("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles")
PROFILES = ("org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles")
UPOWER = ("org.freedesktop.UPower", "/org/freedesktop/UPower")



# --- the private system bus and its services -----------------------------------------

class SystemBus:
    """A dbus-daemon of the system kind in a folder of the test's own, and the mocks of
    the power services on it."""

    def __init__(self, folder):
        try:
            self.daemon, self.address = start_system_bus(folder)
        except RuntimeError as error:
            xtest.fail(str(error))
        os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = self.address  # for the services and the saver
        self.mocks = {}

    def start(self, service, template=None, properties=None):
        """The mock of a service (power_service.py): power-profiles-daemon under its
        older name and UPower from dbusmock's templates, the current name as a plain
        object with the properties; its main object, whose properties the test sets."""
        name, path = service
        command = [sys.executable, SERVICE_SCRIPT, "--properties", json.dumps(properties or {})]
        command += ["--template", template] if template else ["--name", name, "--path", path]
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        connection = dbus.bus.BusConnection(self.address)
        if not xtest.wait_for(lambda: connection.name_has_owner(name), 20):
            process.kill()
            xtest.fail(f"the mock of {name} did not appear on the bus")
        self.mocks[service] = (process, connection.get_object(name, path))

    def set(self, service, key, value):
        """Sets a property as the service would: the mock signals PropertiesChanged."""
        _, main = self.mocks[service]
        main.Set(service[0], key, value, dbus_interface=dbus.PROPERTIES_IFACE)

    def stop(self, service):
        process, _ = self.mocks.pop(service)
        process.terminate()
        process.wait(10)

    def close(self):
        for service in list(self.mocks):
            self.stop(service)
        self.daemon.terminate()
        self.daemon.wait(10)


def start_profiles(bus, profile, current_name=False):
    if current_name:
        bus.start(PROFILES, properties={"ActiveProfile": profile})
    else:
        bus.start(OLD_PROFILES, "power_profiles_daemon", {"ActiveProfile": profile})


def start_upower(bus, on_battery):
    bus.start(UPOWER, "upower", {"OnBattery": on_battery})


# --- frames counted at the swap ------------------------------------------------------

class FrameCounter:
    """The times of the saver's swaps into a window, from the X server's damage events
    on it (raw rectangles: one batch per swap of the whole window)."""

    def __init__(self, display, window):
        self.x = ctypes.CDLL("libX11.so.6")
        damage = ctypes.CDLL("libXdamage.so.1")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name in ("XConnectionNumber", "XPending", "XCloseDisplay"):
            getattr(self.x, name).argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        damage.XDamageCreate.restype = ctypes.c_ulong
        self.dpy = self.x.XOpenDisplay(display.encode())
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.dpy or not damage.XDamageQueryExtension(self.dpy, ctypes.byref(event_base),
                                                            ctypes.byref(error_base)):
            xtest.fail("the X server has no DAMAGE extension")
        self.notify = event_base.value  # XDamageNotify is the extension's first event
        damage.XDamageCreate(self.dpy, window, 0)  # XDamageReportRawRectangles
        self.x.XSync(self.dpy, 0)
        self.fd = self.x.XConnectionNumber(self.dpy)
        self.times = []

    def watch(self, seconds):
        """Collects the swaps for that long."""
        end = time.monotonic() + seconds
        event = (ctypes.c_long * 24)()  # an XEvent
        while True:
            while self.x.XPending(self.dpy):
                self.x.XNextEvent(self.dpy, event)
                raw = bytes(event)
                kind = int.from_bytes(raw[0:4], "little")
                more = int.from_bytes(raw[52:56], "little")  # XDamageNotifyEvent.more
                if kind == self.notify and not more:
                    self.times.append(time.monotonic())
            left = end - time.monotonic()
            if left <= 0:
                return
            select.select([self.fd], [], [], left)

    def rate(self, start, end):
        """Frames per second between two moments of the watch."""
        return sum(1 for t in self.times if start <= t < end) / (end - start)

    def first_gap(self, after, slow):
        """Seconds from a moment to the end of the first frame interval after it that is
        longer than 15 ms (slow) or shorter (not slow), for the log; None if none is."""
        for earlier, later in zip(self.times, self.times[1:]):
            if earlier >= after and ((later - earlier > 0.015) == slow):
                return later - after
        return None

    def close(self):
        self.x.XCloseDisplay(self.dpy)


# --- the saver -----------------------------------------------------------------------

@contextlib.contextmanager
def saver_world():
    """A private folder with the system bus in it, and an Xvfb with a window for the
    saver, watched for its swaps."""
    folder = tempfile.mkdtemp(prefix="glimmerwing-power-")
    bus = SystemBus(folder)
    try:
        with xtest.xvfb(320, 240) as display:
            xlib = xtest.Xlib(display)
            window = xlib.make_window(320, 240)
            counter = FrameCounter(display, window)
            try:
                yield bus, display, window, counter, folder
            finally:
                counter.close()
                xlib.close()
    finally:
        bus.close()
        shutil.rmtree(folder, ignore_errors=True)


class Saver:
    """The saver drawing into the window as an XScreenSaver hack, with its frame report."""

    def __init__(self, binary, display, window, folder, args=(), **env):
        environment = xtest.saver_environment(DISPLAY=display, HOME=folder,
                                              GLIMMERWING_FRAME_REPORT="1")
        environment.pop("GLIMMERWING_POWER_SAVING", None)
        environment.update(env)
        self.process = subprocess.Popen(
            [binary, "-window-id", hex(window), "-no-glow", "-quantity", "0", *args],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.started = time.monotonic()

    def end(self):
        """SIGTERM; the report's frames and ticks per second. Fails unless it was running
        and ends with 0 and nothing but its report on stderr."""
        running = self.process.poll() is None
        took = xtest.stop(self.process)
        err = self.process.stderr.read()
        lines = [line for line in err.splitlines() if "frames per second" not in line]
        xtest.check(running and took is not None and self.process.returncode == 0 and not lines,
                    f"the saver ran, ended on SIGTERM with 0 ({self.process.returncode}) "
                    f"and said nothing else: {err.strip()!r}")
        frames = re.search(r"([0-9.]+) frames per second", err)
        ticks = re.search(r"([0-9.]+) ticks per second", err)
        xtest.check(frames is not None and ticks is not None,
                    f"the report gives frames and ticks per second: {err.strip()!r}")
        return float(frames.group(1)), float(ticks.group(1))


def measure(counter, seconds=MEASURE_SECONDS):
    start = time.monotonic()
    counter.watch(seconds)
    return counter.rate(start, start + seconds)


def check_ticks(ticks, what):
    xtest.check(ticks >= TICKS_LEAST,
                f"{what}: the ticks at 10 ms, at least {TICKS_LEAST} a second ({ticks:.1f})")


def steady_rate(args, setup, saver_args=(), **env):
    """The saver's swaps per second once settled, with the services setup(bus) starts;
    its ticks checked at their period."""
    with saver_world() as (bus, display, window, counter, folder):
        setup(bus)
        if "DBUS_SYSTEM_BUS_ADDRESS" not in env:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = bus.address
        saver = Saver(args.binary, display, window, folder, saver_args, **env)
        counter.watch(SETTLE_SECONDS)
        rate = measure(counter)
        frames, ticks = saver.end()
        print(f"swaps {rate:.1f} per second; the report: {frames} frames and {ticks} ticks "
              "per second")
        check_ticks(ticks, "the whole run")
        return rate


def check_saving(rate, what):
    xtest.check(SAVING_LEAST <= rate <= SAVING_MOST,
                f"{what}: every other tick drawn, {SAVING_LEAST} to {SAVING_MOST} frames per "
                f"second ({rate:.1f})")


def check_full(rate, what):
    xtest.check(rate > FULL_LEAST, f"{what}: the full rate, above {FULL_LEAST} ({rate:.1f})")


# --- the cases -----------------------------------------------------------------------

def test_power_saver(args):
    def setup(bus):
        start_profiles(bus, "power-saver")
        start_upower(bus, False)
    check_saving(steady_rate(args, setup), "the power-saver profile on mains")


def test_power_saver_current_name(args):
    def setup(bus):
        start_profiles(bus, "power-saver", current_name=True)
    check_saving(steady_rate(args, setup),
                 "the power-saver profile under org.freedesktop.UPower.PowerProfiles")


def test_battery(args):
    def setup(bus):
        start_profiles(bus, "balanced")
        start_upower(bus, True)
    check_saving(steady_rate(args, setup), "balanced on battery")


def test_balanced_mains(args):
    def setup(bus):
        start_profiles(bus, "balanced")
        start_upower(bus, False)
    check_full(steady_rate(args, setup), "balanced on mains")


def test_explicit_delay(args):
    def setup(bus):
        start_profiles(bus, "power-saver")
        start_upower(bus, True)
    check_full(steady_rate(args, setup, ["-delay", "10000"]),
               "-delay 10000 in the power-saver profile on battery")


def test_switched_off(args):
    def setup(bus):
        start_profiles(bus, "power-saver")
        start_upower(bus, True)
    for value in ("0", "off"):
        check_full(steady_rate(args, setup, GLIMMERWING_POWER_SAVING=value),
                   f"GLIMMERWING_POWER_SAVING={value} in the power-saver profile on battery")


def test_no_service(args):
    check_full(steady_rate(args, lambda bus: None), "a system bus without the services")


def test_no_bus(args):
    def setup(bus):
        start_profiles(bus, "power-saver")
    # The saver looks for its bus where there is none, however the services stand.
    check_full(steady_rate(args, setup, DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent/bus"),
               "no system bus at all")


def test_profile_change(args):
    """Balanced, then power-saver, then balanced again, while running."""
    with saver_world() as (bus, display, window, counter, folder):
        start_profiles(bus, "balanced")
        start_upower(bus, False)
        saver = Saver(args.binary, display, window, folder,
                      DBUS_SYSTEM_BUS_ADDRESS=bus.address)
        counter.watch(SETTLE_SECONDS)
        check_full(measure(counter), "balanced, before the change")
        for profile, check_rate in (("power-saver", check_saving), ("balanced", check_full)):
            changed = time.monotonic()
            bus.set(OLD_PROFILES, "ActiveProfile", profile)
            counter.watch(FOLLOW_SECONDS)
            took = counter.first_gap(changed, profile == "power-saver")
            print(f"{profile}: the first frame at the new pace "
                  f"{'never' if took is None else f'{took * 1000:.0f} ms'} after the change")
            check_rate(measure(counter), f"{profile}, from {FOLLOW_SECONDS} s after the change")
        bus.set(UPOWER, "OnBattery", True)
        counter.watch(FOLLOW_SECONDS)
        check_saving(measure(counter), f"on battery, from {FOLLOW_SECONDS} s after the change")
        check_ticks(saver.end()[1], "through every change")


def test_service_comes_and_goes(args):
    """The profile daemon starts after the saver, then ends."""
    with saver_world() as (bus, display, window, counter, folder):
        saver = Saver(args.binary, display, window, folder,
                      DBUS_SYSTEM_BUS_ADDRESS=bus.address)
        counter.watch(SETTLE_SECONDS)
        check_full(measure(counter), "no profile daemon yet")
        start_profiles(bus, "power-saver")
        counter.watch(FOLLOW_SECONDS)
        check_saving(measure(counter), f"power-saver, from {FOLLOW_SECONDS} s after the daemon came")
        bus.stop(OLD_PROFILES)
        counter.watch(FOLLOW_SECONDS)
        check_full(measure(counter), f"the full rate, from {FOLLOW_SECONDS} s after the daemon went")
        check_ticks(saver.end()[1], "while the daemon came and went")


def add_options(parser):
    parser.add_argument("--binary", required=True)


if __name__ == "__main__":
    cases.main(cases.collect(globals(), "test_"), add_options)
