"""glimmerwing-idle on X11, each case in a private Xvfb with a 2-second timeout: the
saver (the real glimmerwing -s, or a small script that notes each start in a file and
ends on SIGTERM) starts after the timeout, ends on input, and comes back only after a
whole timeout without input counted from the input that ended it, whatever was queued
while it ran (a nudge too small to end it, then a wait past the timeout); a client
holding XScreenSaverSuspend, and one calling XResetScreenSaver every second, keep it
away; a saver that kills itself is told in one line and the launcher goes on; SIGTERM,
SIGINT and SIGHUP end the launcher and its saver and give the X server its settings
back (but not over a timeout set meanwhile); the X server going ends it with one line.
Then the cases with no saver to run: the XScreenSaver daemon on the display, its line
telling whether ~/.xscreensaver lists Glimmerwing, and the daemon started after the
launcher, which then ends (status 0 both); and no backend at all (no display,
an X server without MIT-SCREEN-SAVER, another client holding its saver attributes, an
X display under a Wayland compositor), one line and status 1; and the command line.

    idle_launcher_test.py --launcher glimmerwing-idle [CASE]

The launcher finds build/bin/glimmerwing beside it, as an installed one finds
/usr/bin/glimmerwing."""

import contextlib
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "wayland"))
import cases  # noqa: E402
import xtest  # noqa: E402

TIMEOUT = 2  # seconds without input before a saver
SLACK = 0.75  # how late a start may come under load
EARLY = 0.15  # how early a start may come (the server counts in milliseconds)

# The fake saver: its start noted (pid and time), an end on SIGTERM noted too.
FAKE_SAVER = """#!/bin/sh
echo "start $$" >> "{log}"
trap 'echo "end $$" >> "{log}"; exit 0' TERM
while :; do sleep 0.05; done
"""
# A saver that crashes at once.
CRASHING_SAVER = """#!/bin/sh
echo "start $$" >> "{log}"
kill -SEGV $$
"""


class Launcher:
    """glimmerwing-idle running with the given options on a display (after the words of
    command: another user's, say); its stderr lines, each with the time it came,
    collected as they come."""

    def __init__(self, binary, display, *options, env=None, command=()):
        self.env = env or environment(DISPLAY=display)
        self.started = time.monotonic()
        self.process = subprocess.Popen([*command, binary, "-timeout", str(TIMEOUT), "-verbose",
                                         *options],
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = []  # (time, line)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.process.stderr:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def text(self):
        return "\n".join(line for _, line in self.lines)

    def times_of(self, words):
        return [when for when, line in self.lines if words in line]

    def wait_line(self, words, seconds, after=0.0):
        """The time of the first line with words that came after `after`, or None."""
        found = []
        xtest.wait_for(lambda: found.extend(t for t in self.times_of(words) if t > after) or found,
                       seconds)
        return found[0] if found else None

    def stop(self, signal_number=signal.SIGTERM):
        """The signal, then (the time it took to exit, its status)."""
        sent = time.monotonic()
        if self.process.poll() is None:
            self.process.send_signal(signal_number)
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None, self.process.returncode
        self.reader.join(5)
        return time.monotonic() - sent, self.process.returncode


def environment(**values):
    """The launcher's environment: no Wayland compositor, and bus addresses where none
    answers (so that no bus is started for it, GNOME's monitor is not found and the
    machine's own logind is never asked)."""
    env = xtest.saver_environment(HOME=HOME, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent",
                                  DBUS_SYSTEM_BUS_ADDRESS="unix:path=/nonexistent",
                                  LP_NUM_THREADS="1")
    env.update(values)
    return {k: v for k, v in env.items() if v is not None}


def xdotool(display, *words):
    subprocess.run(["xdotool", *words], env=dict(os.environ, DISPLAY=display), check=True,
                   timeout=20)


def server_saver_timeout(display):
    """The X server's own screen-saver timeout, from xset q."""
    shown = subprocess.run(["xset", "q"], env=dict(os.environ, DISPLAY=display), timeout=20,
                           capture_output=True, text=True).stdout
    words = shown.split("timeout:")[1].split() if "timeout:" in shown else ["?"]
    return words[0]


def fake_saver(folder, text=FAKE_SAVER):
    log = os.path.join(folder, "starts.log")
    path = os.path.join(folder, "saver.sh")
    with open(path, "w") as f:
        f.write(text.format(log=log))
    os.chmod(path, 0o755)
    return path, log


def noted(log, word):
    """The pids the fake saver noted with this word ("start" or "end")."""
    if not os.path.exists(log):
        return []
    with open(log) as f:
        return [int(line.split()[1]) for line in f if line.startswith(word + " ")]


def shows_butterflies(display):
    """Whether the screen shows the saver's flock within 20 s. (While the X server's own
    saver is on, the windows made meanwhile are left out of the root's XQueryTree, so
    the screen is looked at instead of its windows.)"""
    return xtest.wait_for(lambda: xtest.screenshot(display).lit_fraction() > 0.005, 20, 0.2)


def in_time(when, due, what):
    """A start at `when` due at `due`: neither early nor too late."""
    xtest.check(when is not None and due - EARLY <= when <= due + SLACK,
                f"{what}: {'none' if when is None else f'{when - due:+.2f} s from due'}")


class Xss:
    """MIT-SCREEN-SAVER's client calls of a test client of its own."""

    def __init__(self, display):
        self.xlib = xtest.Xlib(display)
        self.xss = ctypes.CDLL(ctypes.util.find_library("Xss") or "libXss.so.1")
        self.xss.XScreenSaverSuspend.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xss.XScreenSaverSetAttributes.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
            ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
            ctypes.c_ulong, ctypes.c_void_p]
        self.xlib.x.XResetScreenSaver.argtypes = [ctypes.c_void_p]

    def suspend(self, held):
        self.xss.XScreenSaverSuspend(self.xlib.dpy, 1 if held else 0)
        self.xlib.x.XSync(self.xlib.dpy, 0)

    def reset(self):
        self.xlib.x.XResetScreenSaver(self.xlib.dpy)
        self.xlib.x.XSync(self.xlib.dpy, 0)

    def take_saver_attributes(self):
        attributes = xtest.Xlib.SetWindowAttributes()
        self.xss.XScreenSaverSetAttributes(self.xlib.dpy, self.xlib.root, 0, 0, 10, 10, 0, 0, 2,
                                           None, 0, ctypes.byref(attributes))
        self.xlib.x.XSync(self.xlib.dpy, 0)

    def close(self):
        self.xlib.close()


def launcher_case(check):
    """A case that runs check(args, display, folder) in a private Xvfb with a folder of
    its own, the launcher stopped at the end."""
    def case(args):
        folder = tempfile.mkdtemp(prefix="glimmerwing-idle-")
        try:
            with xtest.xvfb(640, 480) as display:
                check(args, display, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    case.__doc__ = check.__doc__
    return case


# --- the saver, its start and its end --------------------------------------------------

def check_real_saver(args, display, folder):
    """The real glimmerwing -s: started one timeout after the launcher, ended by a pointer
    move, and the next only one timeout after that move."""
    launcher = Launcher(args.launcher, display)
    try:
        first = launcher.wait_line("started", TIMEOUT + SLACK + 5)
        xtest.check(any(line == "glimmerwing-idle: watching idle time through the X server's "
                        "screen-saver timer (MIT-SCREEN-SAVER) (timeout 2 s)"
                        for _, line in launcher.lines), "the choice in one line:\n" + launcher.text())
        in_time(first, launcher.started + TIMEOUT, "the saver starts after the timeout")
        xtest.check(shows_butterflies(display), "glimmerwing -s draws")
        time.sleep(0.5)
        moved = time.monotonic()
        xdotool(display, "mousemove", "300", "300")
        ended = launcher.wait_line("ended", 5)
        xtest.check(ended is not None, "a pointer move ends it:\n" + launcher.text())
        again = launcher.wait_line("started", TIMEOUT + SLACK + 2, after=first)
        in_time(again, moved + TIMEOUT, "the next saver a whole timeout after the move")
    finally:
        took, status = launcher.stop()
        xtest.check(took is not None and status == 0,
                    f"SIGTERM ends the launcher and its saver (status {status})")


def check_queued_input(args, display, folder):
    """While the real saver runs, a 2-pixel nudge (too small to end it) and a wait past
    the timeout, then the key that ends it: the next saver only a whole timeout after
    the key, never at once."""
    launcher = Launcher(args.launcher, display)
    try:
        first = launcher.wait_line("started", TIMEOUT + SLACK + 5)
        xtest.check(first is not None and shows_butterflies(display), "the saver draws")
        time.sleep(0.5)
        xdotool(display, "mousemove_relative", "2", "0")
        time.sleep(TIMEOUT + 1.0)
        xtest.check(not launcher.times_of("ended"), "the nudge leaves the saver running")
        key = time.monotonic()
        xdotool(display, "key", "a")
        xtest.check(launcher.wait_line("ended", 5) is not None, "a key ends the saver")
        again = launcher.wait_line("started", TIMEOUT + SLACK + 2, after=first)
        in_time(again, key + TIMEOUT, "the next saver a whole timeout after the key")
    finally:
        launcher.stop()


def check_crashing_saver(args, display, folder):
    """A saver that kills itself with SIGSEGV: one line naming the signal, the launcher
    running on, and after input and a timeout the saver run again."""
    saver, log = fake_saver(folder, CRASHING_SAVER)
    launcher = Launcher(args.launcher, display, "-saver", saver)
    try:
        crashed = launcher.wait_line("ended by signal", TIMEOUT + SLACK + 5)
        xtest.check(crashed is not None, "the crash is told:\n" + launcher.text())
        told = [line for _, line in launcher.lines if "signal 11" in line]
        xtest.check(len(told) == 1 and told[0].startswith("glimmerwing-idle: the saver (pid ")
                    and "ended by signal 11 (Segmentation fault); the next one after 2 s" in told[0],
                    f"in one line: {told}")
        time.sleep(0.5)
        xtest.check(launcher.process.poll() is None, "the launcher goes on")
        moved = time.monotonic()
        xdotool(display, "mousemove", "100", "100")
        again = launcher.wait_line("started", TIMEOUT + SLACK + 2, after=crashed)
        in_time(again, moved + TIMEOUT, "the saver is run again after input and a timeout")
        xtest.check(len(noted(log, "start")) == 2, "no other start")
        unexpected = [line for _, line in launcher.lines
                      if not any(w in line for w in ("watching", "the saver:", "started", "signal 11",
                                                     "org.freedesktop.ScreenSaver is not served",
                                                     "no system bus"))]
        xtest.check(not unexpected, f"nothing else on stderr: {unexpected}")
    finally:
        launcher.stop()


# --- other clients' say ----------------------------------------------------------------

def check_suspend(args, display, folder):
    """A client holding XScreenSaverSuspend for three timeouts: no saver until it lets
    go, then one a timeout later."""
    saver, log = fake_saver(folder)
    client = Xss(display)
    try:
        client.suspend(True)
        launcher = Launcher(args.launcher, display, "-saver", saver)
        time.sleep(3 * TIMEOUT)
        xtest.check(not noted(log, "start"), "no saver while the suspension is held")
        released = time.monotonic()
        client.suspend(False)
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        in_time(started, released + TIMEOUT, "the saver a timeout after the suspension ends")
        launcher.stop()
        xtest.check(noted(log, "end") == noted(log, "start"), "the saver ended with the launcher")
    finally:
        client.close()


def check_suspend_client_goes(args, display, folder):
    """A suspension ends with the connection of the client that held it."""
    saver, log = fake_saver(folder)
    client = Xss(display)
    client.suspend(True)
    launcher = Launcher(args.launcher, display, "-saver", saver)
    try:
        time.sleep(TIMEOUT + 1)
        xtest.check(not noted(log, "start"), "no saver while the suspension is held")
        gone = time.monotonic()
        client.close()
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        in_time(started, gone + TIMEOUT, "the saver a timeout after the client has gone")
    finally:
        launcher.stop()


def check_reset(args, display, folder):
    """A client calling XResetScreenSaver every second (as video players do) for three
    timeouts: no saver; then one a timeout after its last call."""
    saver, log = fake_saver(folder)
    client = Xss(display)
    try:
        launcher = Launcher(args.launcher, display, "-saver", saver)
        last = time.monotonic()
        while time.monotonic() < launcher.started + 3 * TIMEOUT:
            client.reset()
            last = time.monotonic()
            time.sleep(TIMEOUT / 2)
        xtest.check(not noted(log, "start"), "no saver while the resets come")
        started = launcher.wait_line("started", TIMEOUT + SLACK + 2)
        in_time(started, last + TIMEOUT, "the saver a timeout after the last reset")
        launcher.stop()
    finally:
        client.close()


# --- ending -----------------------------------------------------------------------------

def check_signals(args, display, folder):
    """SIGTERM, SIGINT and SIGHUP, each while a saver runs: the launcher ends with 0 within
    a second, its saver ended first, and the X server has its own timeout back; but not
    over one that another client (xset) has set since."""
    before = server_saver_timeout(display)
    saver, log = fake_saver(folder)
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        name = signal.Signals(number).name
        launcher = Launcher(args.launcher, display, "-saver", saver)
        started = launcher.wait_line("started", TIMEOUT + SLACK + 5)
        xtest.check(started is not None, f"{name}: a saver runs")
        xtest.check(server_saver_timeout(display) == str(TIMEOUT),
                    f"{name}: the server's timeout is the launcher's while it runs")
        pid = noted(log, "start")[-1]
        took, status = launcher.stop(number)
        xtest.check(took is not None and took < 1.0 and status == 0,
                    f"{name} ends the launcher with 0 ({took} s, status {status}): "
                    + launcher.text())
        xtest.check(pid in noted(log, "end") and not xtest.alive(pid), f"{name}: its saver ended first")
        xtest.check(server_saver_timeout(display) == before,
                    f"{name}: the server's own timeout is back ({before})")
        xdotool(display, "mousemove_relative", "20", "20")  # the server's saver off again
    # A timeout another client sets while the launcher waits is newer than the one from
    # before the launcher: it stays.
    launcher = Launcher(args.launcher, display, "-saver", saver, "-timeout", "60")
    xtest.check(launcher.wait_line("watching", 10) is not None, "the launcher watches")
    subprocess.run(["xset", "s", "300"], env=dict(os.environ, DISPLAY=display), check=True,
                   timeout=20)
    launcher.stop()
    xtest.check(server_saver_timeout(display) == "300",
                f"xset's timeout stays ({server_saver_timeout(display)})")


def case_x_server_goes(args):
    """The X server ends while the launcher waits: one line, status 1."""
    with xtest.xvfb(640, 480) as display:
        launcher = Launcher(args.launcher, display, "-timeout", "60")
        xtest.check(launcher.wait_line("watching", 10) is not None, "the launcher watches")
        os.kill(xtest.server_pid(display), signal.SIGTERM)
        xtest.wait_for(lambda: launcher.process.poll() is not None, 10)
    took, status = launcher.stop()
    # Beside the lines of the session and system buses it cannot reach.
    lines = [line for _, line in launcher.lines
             if "org.freedesktop.ScreenSaver" not in line and "no system bus" not in line]
    xtest.check(status == 1 and lines[-1] == "glimmerwing-idle: lost the connection to the X server"
                and len(lines) == 3, f"one line and status 1 (status {status}): {lines}")


# --- no saver to run ----------------------------------------------------------------------

# A ~/.xscreensaver as the settings program writes one, with a programs: list.
PREFERENCES = """\
mode:		one
selected:	0
splash:		False
timeout:	1:00:00
programs:								      \\
  {program} \\n\\

"""
GLIMMERWING = 'GL: "Glimmerwing" glimmerwing -root'


def write_preferences(home, program):
    """~/.xscreensaver listing program alone, or none (None)."""
    path = os.path.join(home, ".xscreensaver")
    if program is None:
        if os.path.exists(path):
            os.remove(path)
        return path
    with open(path, "w") as f:
        f.write(PREFERENCES.format(program=program))
    os.chmod(path, 0o644)
    return path


@contextlib.contextmanager
def xscreensaver_daemon(display, home, user):
    """The real daemon on the display as the test user with its private HOME, until the
    end of the block; its start awaited when the block begins with started=True."""
    daemon_env = ["env", "-i", f"HOME={home}", f"DISPLAY={display}", f"USER={user}",
                  "PATH=/usr/bin:/bin"]

    def answers():
        return subprocess.run(["runuser", "-u", user, "--"] + daemon_env +
                              ["xscreensaver-command", "-version"], capture_output=True,
                              timeout=20).returncode == 0
    daemon = subprocess.Popen(["runuser", "-u", user, "--"] + daemon_env +
                              ["xscreensaver", "-no-splash"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        yield answers
    finally:
        xtest.stop(daemon)


def daemon_case(check):
    """A case that runs check(args, display, home) in a private Xvfb with a HOME of the
    daemon's user's own (the launcher's too, so both read one ~/.xscreensaver)."""
    def case(args):
        user = xtest.ensure_test_user()
        home = xtest.private_home(user)
        try:
            with xtest.xvfb(640, 480) as display:
                check(args, display, home, user)
        finally:
            shutil.rmtree(home, ignore_errors=True)
    case.__doc__ = check.__doc__
    return case


def check_xscreensaver_daemon(args, display, home, user):
    """With the XScreenSaver daemon on the display the launcher says that it is the screen
    saver there and whether Glimmerwing is in its programs: list (or how to put it there:
    the list without it, no ~/.xscreensaver at all), and ends with 0, leaving the X
    server's settings as they were."""
    path = os.path.join(home, ".xscreensaver")
    runs = f'the XScreenSaver daemon runs on display "{display}": it is the screen saver there, '
    rows = [
        ("Glimmerwing listed", GLIMMERWING,
         f"with Glimmerwing in its programs: list ({path}), so nothing is left to do"),
        ("another hack alone", "GL: maze -root",
         f'but Glimmerwing is not in its programs: list ({path}): '
         '"glimmerwing -xscreensaver-add" adds it'),
        ("no ~/.xscreensaver", None,
         f"but there is no {path} yet, so it runs none but its own programs: change one "
         'setting in xscreensaver-settings, then run "glimmerwing -xscreensaver-add"'),
    ]
    write_preferences(home, GLIMMERWING)
    with xscreensaver_daemon(display, home, user) as answers:
        xtest.check(xtest.wait_for(answers, 20, 0.2), "the daemon runs")
        timeout_under_daemon = server_saver_timeout(display)
        results = []
        for what, program, words in rows:
            write_preferences(home, program)
            done = subprocess.run([args.launcher], env=environment(DISPLAY=display, HOME=home),
                                  capture_output=True, text=True, timeout=20)
            lines = done.stderr.splitlines()
            results.append((done.returncode == 0 and len(lines) == 1
                            and lines[0].startswith("glimmerwing-idle: " + runs + words),
                            f"{what}: one line and status 0 (status {done.returncode}): {lines}"))
        results.append((server_saver_timeout(display) == timeout_under_daemon,
                        f"the server's settings untouched ({timeout_under_daemon})"))
        cases.check_all(results)


def check_xscreensaver_daemon_later(args, display, home, user):
    """The XScreenSaver daemon started on the display while the launcher waits: the
    launcher says so in one line and ends with 0, and the server's timeout is the one
    the daemon set (0), neither the launcher's nor the one from before it."""
    write_preferences(home, GLIMMERWING)
    launcher = Launcher(args.launcher, display, "-timeout", "60",
                        env=environment(DISPLAY=display, HOME=home))
    try:
        xtest.check(launcher.wait_line("watching", 10) is not None, "the launcher watches")
        xtest.check(server_saver_timeout(display) == "60", "the launcher's timeout is set")
        with xscreensaver_daemon(display, home, user):
            ended = xtest.wait_for(lambda: launcher.process.poll() is not None, 20, 0.1)
            status = launcher.process.poll()
            launcher.reader.join(5)
            lines = [line for _, line in launcher.lines
                     if "org.freedesktop.ScreenSaver" not in line and "no system bus" not in line]
            started = (f'glimmerwing-idle: the XScreenSaver daemon has started on display '
                       f'"{display}": it is the screen saver there, with Glimmerwing in its '
                       f'programs: list ({os.path.join(home, ".xscreensaver")}), so nothing is '
                       'left to do')
            xtest.check(ended and status == 0 and lines[-1] == started,
                        f"the daemon's start ends the launcher with its line and 0 "
                        f"(status {status}): {lines}")
            timeout = server_saver_timeout(display)
            xtest.check(timeout == "0", f"the daemon's timeout stays (it is {timeout})")
    finally:
        launcher.stop()


def none_line(args, env):
    done = subprocess.run([args.launcher], env=env, capture_output=True, text=True, timeout=30)
    lines = done.stderr.splitlines()
    return done.returncode, lines


def case_none(args):
    """Where nothing tells when the session is idle: one line saying what is missing and
    what to do instead, status 1."""
    def row(what, status, lines, missing):
        line = lines[0] if lines else ""
        return (status == 1 and len(lines) == 1
                and line.startswith("glimmerwing-idle: nothing here tells when the session is idle (")
                and missing in line and 'run "glimmerwing -s" by hand' in line,
                f"{what}: status {status}, {lines}")

    results = []
    status, lines = none_line(args, environment(DISPLAY=None))
    results.append(row("no display at all", status, lines, "X11: DISPLAY is not set"))
    told = lines[0].count("Wayland: WAYLAND_DISPLAY is not set") if lines else 0
    results.append((told == 1, f"no display at all: the missing WAYLAND_DISPLAY told once, not "
                    f"{told} times: {lines}"))
    with xtest.xvfb(320, 240, extra=("-extension", "MIT-SCREEN-SAVER")) as display:
        status, lines = none_line(args, environment(DISPLAY=display))
        results.append(row("an X server without MIT-SCREEN-SAVER", status, lines,
                           "X11: the X server has no MIT-SCREEN-SAVER extension"))
    with xtest.xvfb(320, 240) as display:
        client = Xss(display)
        client.take_saver_attributes()
        status, lines = none_line(args, environment(DISPLAY=display))
        results.append(row("another client holding the server's saver", status, lines,
                           "X11: another client holds the X server's screen saver"))
        client.close()
    cases.check_all(results)


def case_none_under_weston(args):
    """Under weston (no idle protocol) with an X display named too: the X display is not
    the session's, so nothing is watched; one line naming what each backend lacks, in
    their order, status 1."""
    from compositor_harness import Weston
    with xtest.xvfb(320, 240) as display, Weston(None) as weston:
        launcher = weston.copy(args.launcher, "glimmerwing-idle")
        weston.copy(os.path.join(os.path.dirname(args.launcher), "glimmerwing"), "glimmerwing")
        done = weston.run([launcher], DISPLAY=display,
                          DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
        lines = done.stderr.splitlines()
        # What each backend lacks, in the order they are tried, and what to do instead.
        missing = [f'Wayland: the Wayland compositor "{weston.display}" offers no ext_idle_notifier_v1',
                   f'Wayland: the Wayland compositor "{weston.display}" offers no org_kde_kwin_idle',
                   "GNOME: connecting to the session bus",
                   "X11: skipped under a Wayland compositor: an X display there (Xwayland) sees "
                   "no input given to Wayland windows",
                   'run "glimmerwing -s" by hand']
        places = [lines[0].find(words) if lines else -1 for words in missing]
        xtest.check(done.returncode == 1 and len(lines) == 1 and -1 not in places
                    and places == sorted(places),
                    f"one line and status 1 (status {done.returncode}): {lines}")


def case_command_line(args):
    """-help on stdout with status 0 whatever else is given, -version (the build's
    version, one line) whatever else but -help; every bad option or value: its line and
    the usage line, status 255; a saver that cannot be run: one line, 1."""
    usage = ("usage: glimmerwing-idle [-timeout SECONDS] [-saver PATH] [-verbose] "
             "[-help | -version]")
    env = environment(DISPLAY=None)

    def run(*words):
        return subprocess.run([args.launcher, *words], env=env, capture_output=True, text=True,
                              timeout=20)

    results = []
    for words in (["-help"], ["--HELP", "-timeout", "0"], ["-version", "-help"]):
        done = run(*words)
        results.append((done.returncode == 0 and done.stdout.startswith(usage + "\n")
                        and "-timeout SECONDS" in done.stdout and done.stderr == "",
                        f"{words}: the help, status {done.returncode}"))
    for words in (["-version"], ["--Version"], ["-timeout", "0", "-VERSION"], ["-s", "-version"]):
        done = run(*words)
        results.append((done.returncode == 0 and done.stderr == ""
                        and done.stdout == f"glimmerwing-idle {args.project_version}\n",
                        f"{words}: the version, status {done.returncode}, {done.stdout!r}"))
    bad = [
        (["-timeout", "0"], '-timeout takes whole seconds from 1 to 32767, not "0"'),
        (["-timeout", "32768"], '-timeout takes whole seconds from 1 to 32767, not "32768"'),
        (["-timeout=2.5"], '-timeout takes whole seconds from 1 to 32767, not "2.5"'),
        (["-timeout", "-5"], '-timeout takes whole seconds from 1 to 32767, not "-5"'),
        (["-timeout"], "-timeout needs whole seconds from 1 to 32767"),
        (["-saver"], "-saver needs the path of a program"),
        (["-verbose=yes"], '-verbose takes no value, not "yes"'),
        (["-version=1"], '-version takes no value, not "1"'),
        (["-s"], 'unknown option "-s"'),
        (["600"], 'unknown option "600"'),
    ]
    for words, message in bad:
        done = run(*words)
        results.append((done.returncode == 255 and
                        done.stderr == f"glimmerwing-idle: {message}\n{usage}\n",
                        f"{words}: status {done.returncode}, {done.stderr!r}"))
    done = run("-saver", "/nonexistent/saver")
    results.append((done.returncode == 1 and done.stderr ==
                    'glimmerwing-idle: cannot run the saver "/nonexistent/saver": '
                    "No such file or directory\n",
                    f"a saver that is not there: status {done.returncode}, {done.stderr!r}"))
    # Good options reach the choice of backend (and find none without a display).
    for words in (["-timeout", "32767"], ["--Timeout=1", "-VERBOSE"], ["-saver", "/bin/true"]):
        done = run(*words)
        results.append((done.returncode == 1 and "nothing here tells" in done.stderr,
                        f"{words} accepted: status {done.returncode}, {done.stderr!r}"))
    cases.check_all(results)


case_real_saver = launcher_case(check_real_saver)
case_queued_input = launcher_case(check_queued_input)
case_crashing_saver = launcher_case(check_crashing_saver)
case_suspend = launcher_case(check_suspend)
case_suspend_client_goes = launcher_case(check_suspend_client_goes)
case_reset = launcher_case(check_reset)
case_signals = launcher_case(check_signals)
case_xscreensaver_daemon = daemon_case(check_xscreensaver_daemon)
case_xscreensaver_daemon_later = daemon_case(check_xscreensaver_daemon_later)

HOME = None


def add_options(parser):
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--project-version", required=True)


if __name__ == "__main__":
    HOME = tempfile.mkdtemp(prefix="glimmerwing-idle-home-")
    try:
        cases.main(cases.collect(globals()), add_options)
    finally:
        shutil.rmtree(HOME, ignore_errors=True)
