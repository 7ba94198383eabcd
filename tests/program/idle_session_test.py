"""glimmerwing-idle and what the session says, each case in a private Xvfb with a
2-second timeout and python-dbusmock's logind on a private system bus (sessions c1, the
launcher's, and c2 on seat0; BlockInhibited added to its manager): an "idle" inhibitor
lock keeps the saver away, and once it is released a saver comes a whole timeout later;
the session's Lock, its LockedHint, PrepareForSleep(true) and the session ceasing to be
the active one each end a running saver within 100 ms of the signal (the real
glimmerwing -s too, its keyboard and pointer grabs then free for a lock program) and no
saver starts until Unlock, LockedHint false, the end of the sleep or the session in
front again, and then only after a whole timeout; the session is the one of
$XDG_SESSION_ID, else the launcher's (GetSessionByPID), else logind's "auto"; without a
system bus, without logind or without a session of its own it starts savers as ever,
with one line saying what is not followed. On GNOME's compositor (headless mutter), a
mock of GNOME's session manager (gnome_session_mock.py) holding an idle inhibitor keeps
the saver away until Uninhibit.

    idle_session_test.py --launcher glimmerwing-idle [CASE]"""

import ctypes
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "wayland"))
import cases  # noqa: E402
import idle_launcher_test as idle  # noqa: E402  (the launcher's runner, the timing rules)
import xtest  # noqa: E402
from system_bus import start_system_bus  # noqa: E402

TIMEOUT = idle.TIMEOUT
LOCK_CONFIRM = 10  # kLockConfirmS: how long a Lock without LockedHint holds the saver back
ENDS_WITHIN = 0.1  # from the signal to the saver's exit
GNOME_MOCK = os.path.join(HERE, "gnome_session_mock.py")

LOGIND = "org.freedesktop.login1"
MANAGER_PATH = "/org/freedesktop/login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
MOCK = "org.freedesktop.DBus.Mock"

# A fake saver that notes its start and its end (pid and monotonic time) and ends at once
# on SIGTERM, so that the time of its end is the launcher's.
TIMED_SAVER = """#!/usr/bin/python3
import os, signal, time

def note(word):
    with open("{log}", "a") as out:
        out.write("%s %d %.6f\\n" % (word, os.getpid(), time.monotonic()))

def end(number, frame):
    note("end")
    os._exit(0)

signal.signal(signal.SIGTERM, end)
note("start")
while True:
    signal.pause()
"""


def timed(log, word):
    """[(pid, time)] of the saver's notes with this word."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [(int(w[1]), float(w[2])) for w in (line.split() for line in f) if w[0] == word]


class Logind:
    """python-dbusmock's logind template on a private system bus, with sessions c1 and
    c2 of seat0, BlockInhibited on the manager and GetSessionByPID answering c1."""

    def __init__(self, folder, block=""):
        self.daemon, self.address = start_system_bus(folder)
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.mock = subprocess.Popen(["/usr/bin/python3", "-m", "dbusmock", "--system",
                                      "--template", "logind"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.bus = dbus.bus.BusConnection(self.address)
        if not xtest.wait_for(lambda: self.bus.name_has_owner(LOGIND), 20):
            self.close()
            xtest.fail("the mock of logind did not appear on the bus")
        self.manager = self.bus.get_object(LOGIND, MANAGER_PATH)
        self.manager.AddProperty(MANAGER, "BlockInhibited", block, dbus_interface=MOCK)
        self.manager.AddMethod(MANAGER, "GetSessionByPID", "u", "o",
                               'ret = "/org/freedesktop/login1/session/c1"', dbus_interface=MOCK)
        for name in ("c1", "c2"):
            self.manager.AddSession(name, "seat0", dbus.UInt32(1000), "user", True,
                                    dbus_interface=MOCK)

    def session(self, name="c1"):
        return self.bus.get_object(LOGIND, f"/org/freedesktop/login1/session/{name}")

    def set_block(self, what):
        self.manager.Set(MANAGER, "BlockInhibited", what, dbus_interface=dbus.PROPERTIES_IFACE)

    def prepare_for_sleep(self, start):
        self.manager.EmitSignal(MANAGER, "PrepareForSleep", "b", [start], dbus_interface=MOCK)

    def environment(self, display, **values):
        """The launcher's, on the display and this bus, in session c1 unless told."""
        values = {"XDG_SESSION_ID": "c1", **values}
        return idle.environment(DISPLAY=display, DBUS_SYSTEM_BUS_ADDRESS=self.address, **values)

    def close(self):
        for process in (self.mock, self.daemon):
            xtest.stop(process)


def session_case(check, block=""):
    """A case that runs check(args, display, logind, folder) in a private Xvfb beside the
    mock of logind."""
    def case(args):
        folder = tempfile.mkdtemp(prefix="glimmerwing-idle-session-")
        logind = None
        try:
            with xtest.xvfb(640, 480) as display:
                logind = Logind(folder, block)
                check(args, display, logind, folder)
        finally:
            if logind is not None:
                logind.close()
            shutil.rmtree(folder, ignore_errors=True)
    case.__doc__ = check.__doc__
    return case


def said(launcher, words):
    return any(words in line for _, line in launcher.lines)


# --- inhibitors ---------------------------------------------------------------------------

def check_idle_block(args, display, logind, folder):
    """An "idle" inhibitor lock held from the start (BlockInhibited "sleep:idle") for
    three timeouts: no saver, and the launcher's line says why; once the list holds no
    "idle" (only "sleep"), a saver a whole timeout later."""
    saver, log = idle.fake_saver(folder, TIMED_SAVER)
    launcher = idle.Launcher(args.launcher, display, "-saver", saver,
                             env=logind.environment(display))
    try:
        time.sleep(3 * TIMEOUT)
        xtest.check(not timed(log, "start"), "no saver while idle is blocked:\n" + launcher.text())
        xtest.check(said(launcher, "no saver while logind holds an idle inhibitor lock"),
                    "the line says why:\n" + launcher.text())
        released = time.monotonic()
        logind.set_block("sleep")
        started = launcher.wait_line("started", TIMEOUT + idle.SLACK + 2)
        idle.in_time(started, released + TIMEOUT, "the saver a timeout after the release")
    finally:
        launcher.stop()


# --- what ends a saver ----------------------------------------------------------------------

def check_ends_then_waits(args, display, logind, folder, trigger, release, what, held,
                          unrelated=None):
    """With a saver running, unrelated() (when given) leaves it running and trigger()
    ends it within 100 ms; then no saver for two timeouts and more, and the line says
    why; release() lets the next come a whole timeout later."""
    saver, log = idle.fake_saver(folder, TIMED_SAVER)
    launcher = idle.Launcher(args.launcher, display, "-saver", saver,
                             env=logind.environment(display))
    try:
        started = launcher.wait_line("started", TIMEOUT + idle.SLACK + 5)
        xtest.check(started is not None and xtest.wait_for(lambda: timed(log, "start"), 5),
                    "a saver runs:\n" + launcher.text())
        pid = timed(log, "start")[-1][0]
        time.sleep(0.3)
        if unrelated is not None:
            unrelated()
            time.sleep(0.3)
            xtest.check(not timed(log, "end"), f"{unrelated.__doc__} leaves the saver running")
        sent = time.monotonic()
        trigger()
        xtest.wait_for(lambda: timed(log, "end"), 2, 0.005)
        ends = [when for who, when in timed(log, "end") if who == pid]
        took = ends[0] - sent if ends else None
        xtest.check(took is not None and took < ENDS_WITHIN,
                    f"{what} ends the saver within {ENDS_WITHIN * 1000:.0f} ms "
                    f"({'never' if took is None else f'{took * 1000:.1f} ms'}):\n" + launcher.text())
        xtest.check(xtest.wait_for(lambda: not xtest.alive(pid), 1, 0.01), f"{what}: the saver is gone")
        print(f"{what}: the saver ended {took * 1000:.1f} ms after the signal", flush=True)
        time.sleep(2 * TIMEOUT + idle.SLACK)
        xtest.check(len(timed(log, "start")) == 1, f"no saver after {what}:\n" + launcher.text())
        xtest.check(said(launcher, f"no saver while {held}"), "the line says why:\n" + launcher.text())
        released = time.monotonic()
        release()
        again = launcher.wait_line("started", TIMEOUT + idle.SLACK + 2, after=released)
        idle.in_time(again, released + TIMEOUT, f"the next saver a timeout after the end of {what}")
    finally:
        launcher.stop()


def check_lock(args, display, logind, folder):
    """Lock of another session (c2) leaves the saver running; Lock of the launcher's ends
    it, and none comes until Unlock."""
    def lock_other():
        """Lock of another session"""
        logind.session("c2").Lock(dbus_interface=SESSION)
    check_ends_then_waits(args, display, logind, folder,
                          lambda: logind.session().Lock(dbus_interface=SESSION),
                          lambda: logind.session().Unlock(dbus_interface=SESSION),
                          "Lock", "the session is locked", unrelated=lock_other)


def check_unconfirmed_lock(args, display, logind, folder):
    """Lock that no LockedHint confirms (a lock program that reports neither its lock nor
    its end) ends the saver at once, holds the next back for LOCK_CONFIRM seconds, and no
    longer: then a saver a whole timeout later, with no Unlock ever sent."""
    saver, log = idle.fake_saver(folder, TIMED_SAVER)
    launcher = idle.Launcher(args.launcher, display, "-saver", saver,
                             env=logind.environment(display))
    try:
        started = launcher.wait_line("started", TIMEOUT + idle.SLACK + 5)
        xtest.check(started is not None and xtest.wait_for(lambda: timed(log, "start"), 5),
                    "a saver runs:\n" + launcher.text())
        time.sleep(0.3)
        locked = time.monotonic()
        logind.session().Lock(dbus_interface=SESSION)
        xtest.check(xtest.wait_for(lambda: timed(log, "end"), 2, 0.005), "Lock ends the saver")
        again = launcher.wait_line("started", LOCK_CONFIRM + TIMEOUT + idle.SLACK + 3, after=locked)
        idle.in_time(again, locked + LOCK_CONFIRM + TIMEOUT,
                     "the next saver a timeout after the unconfirmed lock lapsed")
        # The saver notes its start a moment after the launcher's line.
        xtest.wait_for(lambda: len(timed(log, "start")) >= 2, 5, 0.01)
        xtest.check(len(timed(log, "start")) == 2, "no saver in between:\n" + launcher.text())
    finally:
        launcher.stop()


def check_locked_hint(args, display, logind, folder):
    """SetLockedHint(true) (a lock program saying it locked) ends the saver; none until
    SetLockedHint(false)."""
    check_ends_then_waits(args, display, logind, folder,
                          lambda: logind.session().SetLockedHint(True, dbus_interface=SESSION),
                          lambda: logind.session().SetLockedHint(False, dbus_interface=SESSION),
                          "LockedHint", "the session is locked")


def check_sleep(args, display, logind, folder):
    """PrepareForSleep(true) ends the saver; none until PrepareForSleep(false)."""
    check_ends_then_waits(args, display, logind, folder, lambda: logind.prepare_for_sleep(True),
                          lambda: logind.prepare_for_sleep(False), "PrepareForSleep",
                          "the machine is going to sleep")


def check_inactive(args, display, logind, folder):
    """The session no longer the seat's active one (a switch of user or console) ends the
    saver; none until it is active again."""
    def active(value):
        logind.session().Set(SESSION, "Active", value, dbus_interface=dbus.PROPERTIES_IFACE)
    check_ends_then_waits(args, display, logind, folder, lambda: active(False),
                          lambda: active(True), "Active false", "another session is in front")


class Grabber:
    """A client of its own that tries to take the keyboard and the pointer, as a lock
    program does."""

    def __init__(self, display):
        self.xlib = xtest.Xlib(display)
        x = self.xlib.x
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_ulong]
        x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                   ctypes.c_ulong]
        x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

    def grab(self):
        """Whether both grabs were taken (then given back)."""
        x, dpy, root = self.xlib.x, self.xlib.dpy, self.xlib.root
        keyboard = x.XGrabKeyboard(dpy, root, 0, 1, 1, 0)  # GrabModeAsync, CurrentTime
        pointer = x.XGrabPointer(dpy, root, 0, 0, 1, 1, 0, 0, 0)
        x.XUngrabKeyboard(dpy, 0)
        x.XUngrabPointer(dpy, 0)
        x.XSync(dpy, 0)
        return keyboard == 0 and pointer == 0  # GrabSuccess

    def close(self):
        self.xlib.close()


def check_real_saver_lock(args, display, logind, folder):
    """The real glimmerwing -s, holding the keyboard and the pointer: Lock ends it within
    100 ms of the signal, and a lock program can take both grabs at once."""
    launcher = idle.Launcher(args.launcher, display, env=logind.environment(display))
    grabber = Grabber(display)
    try:
        xtest.check(launcher.wait_line("started", TIMEOUT + idle.SLACK + 5) is not None,
                    "the saver starts:\n" + launcher.text())
        xtest.check(idle.shows_butterflies(display), "glimmerwing -s draws")
        xtest.check(not grabber.grab(), "while it runs, it holds the grabs")
        pid = int(next(line for _, line in launcher.lines if "started" in line)
                  .rsplit("(pid ", 1)[1].rstrip(")"))
        exited = os.pidfd_open(pid)
        sent = time.monotonic()
        logind.session().Lock(dbus_interface=SESSION)
        readable, _, _ = select.select([exited], [], [], 2)
        took = time.monotonic() - sent
        os.close(exited)
        xtest.check(readable and took < ENDS_WITHIN,
                    f"Lock ends glimmerwing -s within {ENDS_WITHIN * 1000:.0f} ms "
                    f"({took * 1000:.1f} ms):\n" + launcher.text())
        xtest.check(grabber.grab(), "the keyboard and the pointer are free at once")
        print(f"glimmerwing -s ended {took * 1000:.1f} ms after Lock", flush=True)
    finally:
        grabber.close()
        launcher.stop()


# --- which session; nothing to follow ---------------------------------------------------------

def check_which_session(args, display, logind, folder):
    """The session followed: $XDG_SESSION_ID's (GetSession), else the launcher's own
    (GetSessionByPID with its pid), else logind's "auto" (the user's graphical session,
    for a user service that belongs to none)."""
    def followed(env):
        launcher = idle.Launcher(args.launcher, display, "-timeout", "60", env=env)
        line = launcher.wait_line("following logind", 10)
        launcher.stop()
        words = [text for _, text in launcher.lines if "following logind" in text]
        return launcher, (words[0].split("session ")[1].split()[0] if line else None)

    results = []
    _, session = followed(logind.environment(display, XDG_SESSION_ID="c2"))
    results.append((session == "c2", f"$XDG_SESSION_ID=c2 follows {session}"))
    logind.manager.ClearCalls(dbus_interface=MOCK)
    launcher, session = followed(logind.environment(display, XDG_SESSION_ID=None))
    asked = [list(call[1]) for call in logind.manager.GetMethodCalls("GetSessionByPID",
                                                                     dbus_interface=MOCK)]
    results.append((session == "c1" and asked == [[launcher.process.pid]],
                    f"no $XDG_SESSION_ID: GetSessionByPID {asked} (the launcher is "
                    f"{launcher.process.pid}) follows {session}"))
    logind.manager.AddMethod(MANAGER, "GetSessionByPID", "u", "o",
                             'raise dbus.exceptions.DBusException("no session", '
                             'name="org.freedesktop.login1.NoSessionForPID")', dbus_interface=MOCK)
    logind.manager.AddMethod(MANAGER, "GetSession", "s", "o",
                             'ret = "/org/freedesktop/login1/session/" + '
                             '("c2" if args[0] == "auto" else args[0])', dbus_interface=MOCK)
    _, session = followed(logind.environment(display, XDG_SESSION_ID=None))
    results.append((session == "c2", f"no session of its own: \"auto\" follows {session}"))
    cases.check_all(results)


def case_nothing_to_follow(args):
    """No system bus, a bus without logind, logind without a session for the launcher: the
    saver starts after the timeout as ever, and one line says what is not followed."""
    def row(what, env, words, display, folder):
        saver, log = idle.fake_saver(folder, TIMED_SAVER)
        launcher = idle.Launcher(args.launcher, display, "-saver", saver, env=env)
        started = launcher.wait_line("started", TIMEOUT + idle.SLACK + 5)
        launcher.stop()
        due = launcher.started + TIMEOUT
        lines = [line for _, line in launcher.lines if words in line]
        if os.path.exists(log):  # (a saver ended before it started up writes nothing)
            os.remove(log)
        return (started is not None and due - idle.EARLY <= started <= due + idle.SLACK
                and len(lines) == 1,
                f"{what}: a saver {'never' if started is None else f'{started - due:+.2f} s from due'}, "
                f"{lines}")

    folder = tempfile.mkdtemp(prefix="glimmerwing-idle-session-")
    results = []
    try:
        with xtest.xvfb(640, 480) as display:
            results.append(row("no system bus", idle.environment(
                DISPLAY=display, DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent"),
                "no system bus (", display, folder))
            daemon, address = start_system_bus(folder)
            try:
                results.append(row("a system bus without logind", idle.environment(
                    DISPLAY=display, DBUS_SYSTEM_BUS_ADDRESS=address),
                    "logind is not on the system bus", display, folder))
            finally:
                xtest.stop(daemon)
            logind = Logind(folder)
            try:
                logind.manager.AddMethod(MANAGER, "GetSessionByPID", "u", "o",
                                         'raise dbus.exceptions.DBusException("no session", '
                                         'name="org.freedesktop.login1.NoSessionForPID")',
                                         dbus_interface=MOCK)
                results.append(row("logind without a session of the launcher's",
                                   logind.environment(display, XDG_SESSION_ID=None),
                                   "logind knows no session of this process", display, folder))
            finally:
                logind.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    cases.check_all(results)


# --- GNOME ------------------------------------------------------------------------------------

# The launcher's connections to its session bus: the unique names whose process is its.
COUNT_CONNECTIONS = """
import sys
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(method, values=None):
    return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         method, values, None, Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]


count = 0
for name in call("ListNames"):
    try:
        if name.startswith(":") and call("GetConnectionUnixProcessID",
                                         GLib.Variant("(s)", (name,))) == int(sys.argv[1]):
            count += 1
    except GLib.Error:
        pass  # gone meanwhile
print(count)
"""


def gnome_case(check):
    """A case that runs check(mutter, launcher, log) on headless mutter, with the mock of
    GNOME's session manager holding an idle inhibitor on its session bus and the launcher
    (a timed fake saver, no system bus) watching GNOME's idle monitor."""
    def case(args):
        from compositor_harness import Mutter
        with Mutter(None) as mutter:
            # A copy the compositor's user can read, wherever the source tree is.
            template = mutter.copy(GNOME_MOCK, "gnome_session_mock.py")
            mock = mutter.spawn(["/usr/bin/python3", "-m", "dbusmock", "--template", template,
                                 "-p", json.dumps({"inhibit": 8})], mutter.environment(),
                                stdout=subprocess.DEVNULL, stderr=mutter.log)
            mutter.helpers.append(mock)

            def owned():
                done = mutter.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                   "--object-path", "/org/freedesktop/DBus", "--method",
                                   "org.freedesktop.DBus.NameHasOwner",
                                   "org.gnome.SessionManager"])
                return "true" in done.stdout
            xtest.check(xtest.wait_for(owned, 20, 0.1), "the mock session manager is on the bus")
            launcher_path = mutter.copy(args.launcher, "glimmerwing-idle")
            saver, log = idle.fake_saver(mutter.root, TIMED_SAVER)
            mutter.hand_over(saver)
            env = mutter.environment(DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent")
            launcher = idle.Launcher(launcher_path, None, "-saver", saver, env=env,
                                     command=mutter.command([]))
            try:
                xtest.check(launcher.wait_line("org.gnome.Mutter.IdleMonitor", 10) is not None,
                            "the launcher watches GNOME's idle monitor:\n" + launcher.text())
                check(mutter, launcher, log)
            finally:
                launcher.stop()
    case.__doc__ = check.__doc__
    return case


def check_gnome_inhibited(mutter, launcher, log):
    """On GNOME's compositor, its session manager (the mock) holding an idle inhibitor
    from the start: no saver for three timeouts, the line says why; after Uninhibit, a
    saver a whole timeout later."""
    time.sleep(3 * TIMEOUT)
    xtest.check(not timed(log, "start"), "no saver while idle is inhibited:\n"
                + launcher.text())
    xtest.check(said(launcher, "no saver while an application inhibits idle"),
                "the line says why:\n" + launcher.text())
    released = time.monotonic()
    done = mutter.run(["gdbus", "call", "--session", "--dest", "org.gnome.SessionManager",
                       "--object-path", "/org/gnome/SessionManager", "--method",
                       "org.gnome.SessionManager.Uninhibit", "1"])
    xtest.check(done.returncode == 0, "Uninhibit: " + done.stdout + done.stderr)
    started = launcher.wait_line("started", TIMEOUT + idle.SLACK + 2)
    idle.in_time(started, released + TIMEOUT, "the saver a timeout after Uninhibit")


def check_gnome_one_connection(mutter, launcher, log):
    """With GNOME's idle monitor watched, GNOME's session manager followed and
    org.freedesktop.ScreenSaver served, the launcher holds one connection to the session
    bus, which the three share."""
    for words in ("following GNOME's session manager", "serving org.freedesktop.ScreenSaver"):
        xtest.check(launcher.wait_line(words, 10) is not None,
                    f"the launcher says {words!r}:\n" + launcher.text())
    done = mutter.run(["/usr/bin/python3", "-c", COUNT_CONNECTIONS, str(launcher.process.pid)])
    xtest.check(done.returncode == 0 and done.stdout.strip() == "1",
                f"one connection of the launcher on the bus: {done.stdout.strip()!r} "
                f"{done.stderr}\n" + launcher.text())


case_gnome_inhibited = gnome_case(check_gnome_inhibited)
case_gnome_one_connection = gnome_case(check_gnome_one_connection)
case_idle_block = session_case(check_idle_block, block="sleep:idle")
case_lock = session_case(check_lock)
case_unconfirmed_lock = session_case(check_unconfirmed_lock)
case_locked_hint = session_case(check_locked_hint)
case_sleep = session_case(check_sleep)
case_inactive = session_case(check_inactive)
case_real_saver_lock = session_case(check_real_saver_lock)
case_which_session = session_case(check_which_session)


def add_options(parser):
    parser.add_argument("--launcher", required=True)


if __name__ == "__main__":
    idle.HOME = tempfile.mkdtemp(prefix="glimmerwing-idle-home-")
    try:
        cases.main(cases.collect(globals()), add_options)
    finally:
        shutil.rmtree(idle.HOME, ignore_errors=True)
