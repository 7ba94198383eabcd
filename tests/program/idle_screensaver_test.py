"""glimmerwing-idle's org.freedesktop.ScreenSaver service, each case on a private session
bus of its own with the launcher in a private Xvfb (2-second timeout, the fake saver of
idle_launcher_test.py): an inhibition keeps the saver away past several timeouts, and
once it ends (UnInhibit, or the caller's process killed) the saver comes a whole timeout
later; both object paths serve; GetActive and ActiveChanged follow the saver;
SimulateUserActivity restarts the count; a caller cannot end another's inhibition; the
limits per caller and in all; and where another program owns the name the launcher
takes nothing, says so, never queues for it, and still runs its saver.

    idle_screensaver_test.py --launcher glimmerwing-idle [CASE]

The clients are GDBus connections of this process (Debian's python3-gi), and one
process of its own where its death is the point."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import cases  # noqa: E402
import idle_launcher_test as idle  # noqa: E402
import xtest  # noqa: E402

from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.freedesktop.ScreenSaver"
INTERFACE = "org.freedesktop.ScreenSaver"
PATHS = ("/ScreenSaver", "/org/freedesktop/ScreenSaver")
PER_CALLER = 64
IN_ALL = 1024
TIMEOUT = idle.TIMEOUT
SLACK = idle.SLACK

# A session bus that starts no service of the system's for a name asked for.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# A player in a process of its own: one inhibition, its cookie on stdout, then it waits.
PLAYER = """
import sys, time
from gi.repository import Gio, GLib
bus = Gio.DBusConnection.new_for_address_sync(
    sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
    | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
reply = bus.call_sync("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                      "org.freedesktop.ScreenSaver", "Inhibit",
                      GLib.Variant("(ss)", ("player", "playing a film")), None,
                      Gio.DBusCallFlags.NONE, 5000, None)
print(reply.unpack()[0], flush=True)
time.sleep(600)
"""


def start_session_bus(folder):
    """(the dbus-daemon, its address)."""
    config = os.path.join(folder, "session.conf")
    with open(config, "w") as out:
        out.write(BUS_CONFIG.format(folder=folder))
    daemon = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1",
                               "--config-file=" + config], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.kill()
        xtest.fail("dbus-daemon gave no address")
    return daemon, address


def pump():
    """Dispatches what this process's connections have received (their signals)."""
    while GLib.MainContext.default().iteration(False):
        pass


def wait_for(condition, seconds):
    def pumped():
        pump()
        return condition()
    return xtest.wait_for(pumped, seconds)


class Client:
    """A connection of this process to the bus: calls answered as (values, None) or
    (None, the error's name and message), and the ActiveChanged signals it receives."""

    def __init__(self, address):
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        self.name = self.bus.get_unique_name()
        self.changes = []  # (path, value)
        self.bus.signal_subscribe(None, INTERFACE, "ActiveChanged", None, None,
                                  Gio.DBusSignalFlags.NONE, self.changed)

    def changed(self, bus, sender, path, interface, signal_name, parameters):
        self.changes.append((path, parameters.unpack()[0]))

    def call(self, method, values=None, path=PATHS[1], destination=NAME,
             interface=INTERFACE):
        try:
            reply = self.bus.call_sync(destination, path, interface, method, values, None,
                                       Gio.DBusCallFlags.NO_AUTO_START, 5000, None)
            return reply.unpack(), None
        except GLib.Error as error:
            return None, Gio.DBusError.get_remote_error(error) + ": " + error.message

    def inhibit(self, path=PATHS[1], application="player", reason="playing a film"):
        """The cookie, or the error."""
        values, error = self.call("Inhibit", GLib.Variant("(ss)", (application, reason)), path)
        return values[0] if values else error

    def uninhibit(self, cookie, path=PATHS[1]):
        """None, or the error."""
        return self.call("UnInhibit", GLib.Variant("(u)", (cookie,)), path)[1]

    def active(self, path):
        values, error = self.call("GetActive", None, path)
        return values[0] if values else error

    def bus_call(self, method, values):
        return self.call(method, values, "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "org.freedesktop.DBus")

    def owner(self):
        values, error = self.bus_call("GetNameOwner", GLib.Variant("(s)", (NAME,)))
        return values[0] if values else error

    def close(self):
        if not self.bus.is_closed():
            self.bus.close_sync(None)


def bus_case(check):
    """A case that runs check(args, display, folder, address, launcher) with a private
    Xvfb and session bus, the launcher (fake saver) started on them and serving; all
    stopped at the end."""
    def case(args):
        folder = tempfile.mkdtemp(prefix="glimmerwing-idle-bus-")
        idle.HOME = folder
        bus = None
        try:
            bus, address = start_session_bus(folder)
            with xtest.xvfb(640, 480) as display:
                launcher = start_launcher(args, display, folder, address)
                try:
                    check(args, display, folder, address, launcher)
                finally:
                    launcher.stop()
        finally:
            if bus is not None:
                xtest.stop(bus)
            shutil.rmtree(folder, ignore_errors=True)
    case.__doc__ = check.__doc__
    return case


def start_launcher(args, display, folder, address, serving=True):
    saver, _ = idle.fake_saver(folder)
    launcher = idle.Launcher(args.launcher, display, "-saver", saver,
                             env=idle.environment(DISPLAY=display,
                                                  DBUS_SESSION_BUS_ADDRESS=address))
    if serving:
        xtest.check(launcher.wait_line("serving " + NAME, 10) is not None,
                    "the launcher serves the name:\n" + launcher.text())
    return launcher


def starts(folder):
    return idle.noted(os.path.join(folder, "starts.log"), "start")


def check_none_for(launcher, folder, seconds, what):
    time.sleep(seconds)
    xtest.check(not starts(folder), f"{what}: no saver over {seconds} s:\n" + launcher.text())


# --- an inhibition held and ended --------------------------------------------------------

def check_caller_killed(args, display, folder, address, launcher):
    """A player in a process of its own holds an inhibition for three timeouts: no saver,
    and the launcher says why; the player is killed: the saver a timeout later."""
    player = subprocess.Popen(["/usr/bin/python3", "-c", PLAYER, address],
                              stdout=subprocess.PIPE, text=True)
    try:
        cookie = player.stdout.readline().strip()
        xtest.check(cookie.isdigit() and int(cookie) != 0, f"a nonzero cookie: {cookie!r}")
        check_none_for(launcher, folder, 3 * TIMEOUT, "while the player holds its inhibition")
        xtest.check(launcher.times_of('no saver while an inhibition is held ("player" of '),
                    "the launcher tells why no saver started:\n" + launcher.text())
        killed = time.monotonic()
        player.kill()
        player.wait(5)
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        idle.in_time(started, killed + TIMEOUT, "the saver a timeout after the player's end")
    finally:
        if player.poll() is None:
            player.kill()
            player.wait()


def check_uninhibit_both_paths(args, display, folder, address, launcher):
    """One inhibition through each object path, distinct nonzero cookies: with one ended
    the other still holds; once both have ended, the saver a timeout later."""
    client = Client(address)
    try:
        first, second = client.inhibit(PATHS[0]), client.inhibit(PATHS[1])
        xtest.check(isinstance(first, int) and isinstance(second, int) and 0 not in (first, second)
                    and first != second, f"both paths give cookies: {first}, {second}")
        check_none_for(launcher, folder, 2 * TIMEOUT, "both held")
        xtest.check(client.uninhibit(first, PATHS[1]) is None, "the first ended (on the other path)")
        check_none_for(launcher, folder, TIMEOUT + 1, "the second still held")
        released = time.monotonic()
        xtest.check(client.uninhibit(second, PATHS[0]) is None, "the second ended")
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        idle.in_time(started, released + TIMEOUT, "the saver a timeout after the last UnInhibit")
    finally:
        client.close()


def check_other_callers_cookie(args, display, folder, address, launcher):
    """Another caller's cookie and an unknown one are refused with an error and end
    nothing; the holder's own UnInhibit ends it, a second time is refused."""
    holder, other = Client(address), Client(address)
    try:
        cookie = holder.inhibit()
        refused = other.uninhibit(cookie)
        unknown = other.uninhibit(cookie + 1000)
        cases.check_all([
            (refused is not None and refused.startswith("org.freedesktop.DBus.Error.InvalidArgs")
             and f"no inhibition of this connection has cookie {cookie}" in refused,
             f"another caller's cookie refused: {refused}"),
            (unknown is not None and "InvalidArgs" in unknown, f"an unknown cookie refused: {unknown}"),
        ])
        check_none_for(launcher, folder, 2 * TIMEOUT, "the inhibition still held")
        released = time.monotonic()
        xtest.check(holder.uninhibit(cookie) is None, "the holder ends its own")
        again = holder.uninhibit(cookie)
        xtest.check(again is not None and "InvalidArgs" in again, f"but only once: {again}")
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        idle.in_time(started, released + TIMEOUT, "the saver a timeout after the holder's end")
    finally:
        holder.close()
        other.close()


def check_limits(args, display, folder, address, launcher):
    """64 inhibitions a caller and 1024 in all, each beyond refused with LimitsExceeded;
    a caller's connection closing gives its room back."""
    callers = [Client(address) for _ in range(IN_ALL // PER_CALLER + 1)]
    try:
        cookies = [callers[0].inhibit(application=f"p{i}") for i in range(PER_CALLER)]
        over_own = callers[0].inhibit()
        for caller in callers[1:-1]:
            cookies += [caller.inhibit() for _ in range(PER_CALLER)]
        over_all = callers[-1].inhibit()
        cases.check_all([
            (all(isinstance(c, int) and c != 0 for c in cookies) and len(set(cookies)) == IN_ALL,
             f"{IN_ALL} inhibitions, each a distinct nonzero cookie"),
            (isinstance(over_own, str) and over_own.startswith(
                "org.freedesktop.DBus.Error.LimitsExceeded") and "64 inhibitions" in over_own,
             f"one caller's 65th refused: {over_own}"),
            (isinstance(over_all, str) and "LimitsExceeded" in over_all and "1024" in over_all,
             f"the 1025th, of another caller, refused: {over_all}"),
        ])
        callers[0].close()
        xtest.check(wait_for(lambda: isinstance(callers[-1].inhibit(), int), 5),
                    "a closed connection's room is given back")
    finally:
        for caller in callers:
            caller.close()


# --- the saver's state and the user's activity -------------------------------------------

def check_active(args, display, folder, address, launcher):
    """GetActive false on both paths while no saver runs, true while one does;
    ActiveChanged(true) at its start and (false) at its end, from both paths."""
    client = Client(address)
    try:
        xtest.check([client.active(p) for p in PATHS] == [False, False], "inactive before")
        xtest.check(launcher.wait_line("started", TIMEOUT + SLACK + 2) is not None, "a saver")
        both = {(p, True) for p in PATHS}
        xtest.check(wait_for(lambda: set(client.changes) == both, 5),
                    f"ActiveChanged(true) on both paths: {client.changes}")
        xtest.check([client.active(p) for p in PATHS] == [True, True], "active while it runs")
        os.kill(starts(folder)[-1], signal.SIGTERM)
        xtest.check(launcher.wait_line("ended", 5) is not None, "the saver ends")
        xtest.check(wait_for(lambda: len(client.changes) == 4, 5)
                    and set(client.changes[2:]) == {(p, False) for p in PATHS},
                    f"then ActiveChanged(false) on both: {client.changes}")
        xtest.check([client.active(p) for p in PATHS] == [False, False], "inactive after")
    finally:
        client.close()


def check_simulated_activity(args, display, folder, address, launcher):
    """SimulateUserActivity every half timeout for three timeouts: no saver; then one a
    timeout after the last call."""
    client = Client(address)
    try:
        last = time.monotonic()
        while time.monotonic() < launcher.started + 3 * TIMEOUT:
            xtest.check(client.call("SimulateUserActivity")[1] is None, "the call answered")
            last = time.monotonic()
            time.sleep(TIMEOUT / 2)
        xtest.check(not starts(folder), "no saver while the activity is told")
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        idle.in_time(started, last + TIMEOUT, "the saver a timeout after the last call")
    finally:
        client.close()


# --- another owner ------------------------------------------------------------------------

def case_other_owner(args):
    """Another program owns the name before the launcher starts: the launcher says so,
    takes nothing (the name stays the other's; once given back, nobody owns it) and
    still runs its saver after the timeout."""
    folder = tempfile.mkdtemp(prefix="glimmerwing-idle-bus-")
    idle.HOME = folder
    bus = None
    try:
        bus, address = start_session_bus(folder)
        desktop, client = Client(address), Client(address)
        taken, _ = desktop.bus_call("RequestName", GLib.Variant("(su)", (NAME, 4)))  # DO_NOT_QUEUE
        xtest.check(taken == (1,), "the other program owns the name")
        with xtest.xvfb(640, 480) as display:
            launcher = start_launcher(args, display, folder, address, serving=False)
            try:
                told = launcher.wait_line(NAME + " has another owner on the session bus", 10)
                xtest.check(told is not None, "the launcher says so:\n" + launcher.text())
                xtest.check(client.owner() == desktop.name, "the name stays the other's")
                started = launcher.wait_line("started", TIMEOUT + SLACK + 5)
                idle.in_time(started, launcher.started + TIMEOUT, "the saver still comes")
                desktop.close()
                time.sleep(0.5)
                owner = client.owner()
                xtest.check(owner.startswith("org.freedesktop.DBus.Error.NameHasNoOwner"),
                            f"the launcher never queued for it: {owner}")
                xtest.check(not launcher.times_of("serving " + NAME), "nothing served")
            finally:
                launcher.stop()
        client.close()
    finally:
        if bus is not None:
            xtest.stop(bus)
        shutil.rmtree(folder, ignore_errors=True)


case_caller_killed = bus_case(check_caller_killed)
case_uninhibit_both_paths = bus_case(check_uninhibit_both_paths)
case_other_callers_cookie = bus_case(check_other_callers_cookie)
case_limits = bus_case(check_limits)
case_active = bus_case(check_active)
case_simulated_activity = bus_case(check_simulated_activity)


def add_options(parser):
    parser.add_argument("--launcher", required=True)


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
