"""End-to-end tests of the idle launcher's backends, each driven through
glimmerwing_idle_watch_driver on a real compositor: org_kde_kwin_idle in a private
headless sway (input from the virtual pointer, an inhibitor from `swaymsg
inhibit_idle`), org.gnome.Mutter.IdleMonitor in a private headless mutter (input from
its ResetIdletime, which MUTTER_DEBUG_RESET_IDLETIME=1 allows), and
ext_idle_notifier_v1 in a private virtual KWin (input from the nudge tool). idled comes a full
timeout after the later of the arm and the last input, whatever the desktop counted
or queued before the arm (a desktop idle for longer already, input while disarmed);
disarm and an inhibitor keep it away; a compositor that ends is reported in one line;
a desktop without the backend's service is refused with the reason, within the
opening's deadline.

    idle_watch_test.py --driver DRIVER --pointer-tool TOOL --window-tool TOOL
                       --nudge-tool TOOL [CASE]"""

import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
import xtest  # noqa: E402  (the mute socket)
from compositor_harness import KWin, Mutter, Weston, check, fail, finish, wait_for  # noqa: E402
from sway_harness import Sway  # noqa: E402

TIMEOUT_MS = 1500
LATE_MS = 1500        # how late idled may come on a loaded machine
EARLY_MS = 10         # timer rounding: sway and mutter count in milliseconds
START_SECONDS = 20
OPEN_DEADLINE_MS = 5000  # the backends' bound on the opening (kPeerDeadlineMs)


def now_ms():
    return time.monotonic() * 1000.0  # CLOCK_MONOTONIC, as the driver's times


class Driver:
    """The driver of one backend in a compositor's session: its lines come through a
    queue, so that a wait for one can end."""

    def __init__(self, argv, start, early_ms):
        self.process = start(argv)
        self.early_ms = early_ms
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.first = self.next_line(START_SECONDS)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def next_line(self, seconds):
        try:
            return self.lines.get(timeout=seconds)
        except queue.Empty:
            return None

    def command(self, text, answer):
        """Sends a command; the time of its answer ("armed T")."""
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        line = self.next_line(10)
        if line is None or not line.startswith(answer + " "):
            fail(f"{text}: the driver answered {line!r} ({self.stderr()})")
        return float(line.split()[1])

    def arm(self, ms=TIMEOUT_MS):
        return self.command(f"arm {ms}", "armed")

    def disarm(self):
        return self.command("disarm", "disarmed")

    def idled(self, seconds):
        """The time of the next idled within seconds, or None; any other line fails."""
        line = self.next_line(seconds)
        if line is None:
            return None
        if not line.startswith("idled "):
            fail(f"wanted idled, the driver said {line!r} ({self.stderr()})")
        return float(line.split()[1])

    def quiet(self, seconds, what):
        line = self.next_line(seconds)
        check(line is None, f"{what}: nothing for {seconds:.1f} s (the driver said {line!r})")

    def stderr(self):
        if self.process.poll() is None:
            return ""
        return self.process.stderr.read()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.write("quit\n")
            self.process.stdin.flush()
        code = finish(self.process, 10)
        check(code == 0, f"quit ends the driver with 0 (status {code}) {self.stderr()}")


def expect_idled(driver, since, what):
    """idled a full timeout after `since` (an arm's or an input's time), not before
    (within the desktop's timer rounding)."""
    idled = driver.idled((TIMEOUT_MS + LATE_MS) / 1000 + (since - now_ms()) / 1000 + 1)
    check(idled is not None, f"{what}: idled within {TIMEOUT_MS + LATE_MS} ms")
    after = idled - since
    check(TIMEOUT_MS - driver.early_ms <= after <= TIMEOUT_MS + LATE_MS,
          f"{what}: idled {after:.0f} ms after it (the timeout is {TIMEOUT_MS} ms)")
    return idled


# --- the desktops ---------------------------------------------------------------------

class SwayDesk:
    """sway 1.7: org_kde_kwin_idle only; input is a 2-pixel pointer nudge."""

    name = "sway"
    backend = "org_kde_kwin_idle"
    early_ms = EARLY_MS

    def __init__(self, args):
        self.args = args
        self.compositor = Sway(None, args.pointer_tool)

    def __enter__(self):
        self.compositor.__enter__()
        self.driver_path = self.compositor.copy(self.args.driver, "idle-watch-driver")
        self.compositor.pointer("abs:960,540,1920,1080")  # the device, made before any arm
        return self

    def __exit__(self, *exc):
        return self.compositor.__exit__(*exc)

    def driver(self, backend=None):
        driver = Driver([self.driver_path, backend or self.backend], self.compositor.start,
                        self.early_ms)
        check(driver.first == f"opened {backend or self.backend}",
              f"{backend or self.backend} opens on {self.name} ({driver.first}, {driver.stderr()})")
        return driver

    def input(self):
        """Input now; the time just before it."""
        sent = now_ms()
        self.compositor.pointer("rel:2,0")
        return sent


class MutterWithReset(Mutter):
    def environment(self, **values):
        env = super().environment(**values)
        env["MUTTER_DEBUG_RESET_IDLETIME"] = "1"
        return env


class MutterDesk(SwayDesk):
    """GNOME's compositor: its idle monitor on the session bus; input is ResetIdletime."""

    name = "mutter"
    backend = "org.gnome.Mutter.IdleMonitor"

    def __init__(self, args):
        self.args = args
        self.compositor = MutterWithReset(None)

    def __enter__(self):
        self.compositor.__enter__()
        self.driver_path = self.compositor.copy(self.args.driver, "idle-watch-driver")
        return self

    def input(self):
        sent = now_ms()
        done = self.compositor.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.Mutter.IdleMonitor",
             "--object-path", "/org/gnome/Mutter/IdleMonitor/Core", "--method",
             "org.gnome.Mutter.IdleMonitor.ResetIdletime"])
        if done.returncode != 0:
            fail("ResetIdletime: " + done.stdout + done.stderr)
        return sent


class KWinDesk(SwayDesk):
    """KWin 5.27: ext_idle_notifier_v1 (and org_kde_kwin_idle); no virtual input for
    clients, so input is simulate_user_activity (the nudge tool), which KWin applies to
    every idle timer. Its timers are Qt's coarse ones, up to 5% early."""

    name = "kwin"
    backend = "ext_idle_notifier_v1"
    early_ms = TIMEOUT_MS * 0.05 + EARLY_MS

    def __init__(self, args):
        self.args = args
        self.compositor = KWin(None)

    def __enter__(self):
        self.compositor.__enter__()
        self.driver_path = self.compositor.copy(self.args.driver, "idle-watch-driver")
        self.nudge = self.compositor.copy(self.args.nudge_tool, "idle-nudge")
        return self

    def input(self):
        sent = now_ms()
        done = self.compositor.run([self.nudge])
        if done.returncode != 0:
            fail("the nudge: " + done.stderr)
        return sent


DESKS = (SwayDesk, MutterDesk, KWinDesk)


# --- the cases of every desktop -------------------------------------------------------

def idled_after_timeout(desk):
    """On a desktop already idle for longer than the timeout, idled comes a full timeout
    after the arm, once (no second one without input); the next arm counts anew."""
    driver = desk.driver()
    time.sleep((TIMEOUT_MS + 700) / 1000)
    armed = driver.arm()
    expect_idled(driver, armed, "the first arm")
    driver.quiet(TIMEOUT_MS * 1.5 / 1000, "after idled, without input")
    armed = driver.arm()
    expect_idled(driver, armed, "the arm after idled")
    driver.close()


def input_counts_anew(desk):
    """Input while armed moves idled to a full timeout after it, also when the desktop
    was idle for longer than the timeout at the arm; a new arm moves it so too, and
    the earlier arm's count is gone."""
    driver = desk.driver()
    time.sleep((TIMEOUT_MS + 700) / 1000)
    driver.arm()
    time.sleep(0.8)
    moved = desk.input()
    expect_idled(driver, moved, "input 0.8 s after the arm")
    driver.arm()
    time.sleep(0.8)
    armed = driver.arm()
    expect_idled(driver, armed, "an arm 0.8 s after the arm")
    driver.quiet(0.5, "after the one idled of the two arms")
    driver.close()


def nudge_then_wait(desk):
    """After idled, disarm; input while disarmed and a wait past the timeout bring no
    idled, and the next arm gives none at once: its idled comes a full timeout after
    it (the launcher's saver ended by a key must not come straight back)."""
    driver = desk.driver()
    expect_idled(driver, driver.arm(), "the arm")
    driver.disarm()
    desk.input()
    driver.quiet(TIMEOUT_MS * 2 / 1000, "disarmed, after input")
    armed = driver.arm()
    expect_idled(driver, armed, "the arm after input while disarmed")
    driver.close()


def compositor_ends(desk):
    """The compositor ending while armed is reported in one line; the driver closes
    the watch and ends with 2."""
    driver = desk.driver()
    driver.arm(60000)
    desk.compositor.process.terminate()
    line = driver.next_line(10)
    check(line is not None and line.startswith("lost "), f"a lost line ({line!r})")
    code = finish(driver.process, 10)
    check(code == 2, f"the driver ends with 2 (status {code}) {driver.stderr()}")


DESK_CASES = (idled_after_timeout, input_counts_anew, nudge_then_wait, compositor_ends)


def desk_case(desk_class, case):
    def run(args):
        with desk_class(args) as desk:
            case(desk)
    run.__doc__ = case.__doc__
    return run


# --- cases of one desktop -------------------------------------------------------------

def sway_inhibitor(args):
    """A window with `inhibit_idle open` keeps idled away for three timeouts; once the
    inhibitor is lifted, idled comes a full timeout later."""
    with SwayDesk(args) as desk:
        sway = desk.compositor
        window = sway.start([sway.copy(args.window_tool, "solid-window")])
        wait_for(lambda: '"app_id": "glimmerwing-solid-window"' in sway.swaymsg("-t", "get_tree"),
                 START_SECONDS)
        sway.swaymsg("[app_id=glimmerwing-solid-window]", "inhibit_idle", "open")
        driver = desk.driver()
        driver.arm()
        driver.quiet(TIMEOUT_MS * 3 / 1000, "inhibited")
        lifted = now_ms()
        sway.swaymsg("[app_id=glimmerwing-solid-window]", "inhibit_idle", "none")
        expect_idled(driver, lifted, "the inhibitor lifted")
        driver.close()
        window.kill()
        window.wait()


def start_alone(argv, env):
    return subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def refused(process, started=None):
    """The driver's first line and status, and the seconds it took since started (now)."""
    started = started or time.monotonic()
    first = process.stdout.readline().strip()
    code = finish(process, 30)
    return first, code, time.monotonic() - started


def refusals(args):
    """Every backend refuses, with its reason, a desktop that lacks its service: weston
    (neither Wayland protocol, no session bus), no WAYLAND_DISPLAY, a session bus where
    no one owns the idle monitor's name; and a compositor or a bus that accepts the
    connection and never answers within the opening's deadline."""
    folder = tempfile.mkdtemp(prefix="gw-idle-")
    base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": folder}
    rows = []

    def row(what, result, reason, seconds=None):
        first, code, took = result
        passed = code == 1 and first.startswith("refused ") and reason in first
        if seconds is not None:
            passed = passed and seconds[0] <= took <= seconds[1]
        rows.append((passed, f"{what}: {first!r}, status {code}, {took:.1f} s"))

    try:
        with Weston(None) as weston:
            driver = weston.copy(args.driver, "idle-watch-driver")
            for backend in ("ext_idle_notifier_v1", "org_kde_kwin_idle"):
                row(f"{backend} on weston", refused(weston.start([driver, backend])),
                    f'"{weston.display}" offers no {backend}')
            row("the idle monitor without a session bus",
                refused(weston.start([driver, "org.gnome.Mutter.IdleMonitor"])), "no session bus")
        for backend in ("ext_idle_notifier_v1", "org_kde_kwin_idle"):
            row(f"{backend} without WAYLAND_DISPLAY", refused(start_alone([args.driver, backend], base)),
                "WAYLAND_DISPLAY is not set")
        bus_path = os.path.join(folder, "bus")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                f"--address=unix:path={bus_path}"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            wait_for(lambda: os.path.exists(bus_path), 20)
            # Found through $XDG_RUNTIME_DIR/bus, without DBUS_SESSION_BUS_ADDRESS.
            row("the idle monitor on a bus without GNOME's compositor",
                refused(start_alone([args.driver, "org.gnome.Mutter.IdleMonitor"], base)),
                "no org.gnome.Mutter.IdleMonitor on the session bus")
        finally:
            bus.terminate()
            bus.wait()
        with xtest.mute_socket(os.path.join(folder, "mute")) as mute:
            # Both at once: each waits for its deadline.
            started = time.monotonic()
            wayland = start_alone([args.driver, "ext_idle_notifier_v1"],
                                  dict(base, WAYLAND_DISPLAY=mute))
            gnome = start_alone([args.driver, "org.gnome.Mutter.IdleMonitor"],
                                dict(base, DBUS_SESSION_BUS_ADDRESS=f"unix:path={mute}"))
            bound = (OPEN_DEADLINE_MS / 1000 - 0.5, OPEN_DEADLINE_MS / 1000 + 5)
            row("a mute compositor", refused(wayland, started), "did not answer within 5 s", bound)
            row("a mute session bus", refused(gnome, started),
                "no answer within 5 s while connecting to the session bus", bound)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    cases.check_all(rows)


def all_cases():
    table = {}
    for desk_class in DESKS:
        for case in DESK_CASES:
            table[f"{desk_class.name}_{case.__name__}"] = desk_case(desk_class, case)
    table["sway_inhibitor"] = sway_inhibitor
    table["refusals"] = refusals
    return table


def add_options(parser):
    parser.add_argument("--driver", required=True)
    parser.add_argument("--pointer-tool", required=True)
    parser.add_argument("--window-tool", required=True)
    parser.add_argument("--nudge-tool", required=True)


if __name__ == "__main__":
    cases.main(all_cases(), add_options)
