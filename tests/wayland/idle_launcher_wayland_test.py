"""glimmerwing-idle end to end on the Wayland desktops, each case with a private
compositor of its own and a 2-second timeout. In headless sway (org_kde_kwin_idle) the
real glimmerwing -s starts a timeout after the launcher, a pointer move ends it, and the
next comes only a full timeout after that move; a 2-pixel nudge while it runs (too small
to end it) and a wait past the timeout, then a key: no second saver at once, the next a
full timeout after the key; a window with `inhibit_idle open` keeps it away until the
inhibitor is lifted. In mutter (org.gnome.Mutter.IdleMonitor, input from ResetIdletime)
and virtual KWin (ext_idle_notifier_v1, input from simulate_user_activity), neither of
which has input a client can make that the saver would see, the saver is ended by
SIGTERM: input while it ran and a wait past the timeout bring no saver at once after it,
the next comes a full timeout after its end or after input since; the compositor ending
ends the launcher with one line and status 1. Each launcher's one line of choice names
its backend.

    idle_launcher_wayland_test.py --launcher LAUNCHER --binary SAVER --pointer-tool TOOL
                                  --window-tool TOOL --nudge-tool TOOL [CASE]"""

import os
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
import xtest  # noqa: E402  (the shared test helpers, in tests/support)
from compositor_harness import KWin, Mutter, check, fail, finish, wait_for  # noqa: E402
from sway_harness import Sway  # noqa: E402

TIMEOUT = 2   # seconds without input before a saver
SLACK = 1.0   # how late a start may come under load
EARLY = 0.15  # how early: timer rounding (KWin's coarse timers fire up to 5% early)
START_SECONDS = 20
PREFIX = "glimmerwing-idle: "

# A saver that runs until SIGTERM, where the real one is not the point.
FAKE_SAVER = "#!/bin/sh\ntrap 'exit 0' TERM\nwhile :; do sleep 0.05; done\n"


class Launcher:
    """glimmerwing-idle -timeout 2 -verbose as the compositor's client (the saver it finds
    is the glimmerwing copied beside it); its stderr lines, each with the time it came."""

    def __init__(self, compositor, launcher, *options):
        path = os.path.join(compositor.root, "glimmerwing-idle")
        if not os.path.exists(path):
            compositor.copy(launcher, "glimmerwing-idle")
        argv = [path, "-timeout", str(TIMEOUT), "-verbose", *options]
        self.process = subprocess.Popen(
            compositor.command(argv), env=compositor.environment(LP_NUM_THREADS="1"),
            cwd=compositor.root, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, text=True)
        self.lines = []  # (time, line)
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        self.watching = self.wait_line("watching idle time through", START_SECONDS)
        if self.watching is None:
            self.stop()
            fail("the launcher watches nothing:\n" + self.text())

    def read(self):
        for line in self.process.stderr:
            self.lines.append((time.monotonic(), line.rstrip("\n")))

    def text(self):
        return "\n".join(line for _, line in self.lines)

    def wait_line(self, words, seconds, after=0.0):
        """The time of the first line of the launcher's with words after `after`, or None."""
        found = []

        def seen():
            found[:] = [t for t, line in self.lines
                        if line.startswith(PREFIX) and words in line and t > after]
            return found
        wait_for(seen, seconds, 0.02)
        return found[0] if found else None

    def starts(self):
        """(time, pid) of every saver started."""
        return [(t, int(line.rsplit("(pid ", 1)[1].rstrip(")"))) for t, line in self.lines
                if line.startswith(PREFIX + "idle for ")]

    def next_start(self, after, seconds=TIMEOUT + SLACK + 2):
        when = self.wait_line("idle for ", seconds, after)
        return when, next((pid for t, pid in self.starts() if t == when), None)

    def check_choice(self, backend):
        line = f"{PREFIX}watching idle time through {backend} (timeout {TIMEOUT} s)"
        check(any(text == line for _, text in self.lines),
              f"the choice in one line, {backend}:\n{self.text()}")

    def wait_end(self, pid, seconds=5):
        """The time of the saver's end, which must be its own (status 0), or None."""
        when = self.wait_line(f"the saver (pid {pid}) ended", seconds)
        if when is not None:
            line = next(text for t, text in self.lines if t == when and f"(pid {pid})" in text)
            check(line == f"{PREFIX}the saver (pid {pid}) ended; the next one after {TIMEOUT} s "
                  "without input", f"the saver ended with status 0: {line}")
        return when

    def stop(self):
        """SIGTERM; its exit status (within 5 s)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = finish(self.process, 5)
        self.reader.join(5)
        return code


def in_time(when, due, what):
    """A start at `when` due at `due`: neither early nor too late."""
    check(when is not None and due - EARLY <= when <= due + SLACK,
          f"{what}: {'none' if when is None else f'{when - due:+.2f} s from due'}")


def end_saver(pid):
    """SIGTERM to the saver once it handles it (a signal before that would kill it)."""
    def handles_sigterm():
        try:
            with open(f"/proc/{pid}/status") as f:
                caught = next(line for line in f if line.startswith("SigCgt:"))
        except (OSError, StopIteration):
            return True
        return int(caught.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    wait_for(handles_sigterm, START_SECONDS, 0.02)
    os.kill(pid, signal.SIGTERM)
    return time.monotonic()


def stop_launcher(launcher):
    """SIGTERM ends the launcher with 0, and the saver it runs with it."""
    running = [pid for _, pid in launcher.starts() if xtest.alive(pid)]
    code = launcher.stop()
    check(code == 0 and not any(xtest.alive(pid) for pid in running),
          f"SIGTERM ends the launcher with 0 and its saver (status {code}):\n{launcher.text()}")


# --- sway -----------------------------------------------------------------------------

def shows_flock(sway):
    """Whether the screen shows butterflies on black within START_SECONDS."""
    return wait_for(lambda: 0.002 < sway.screenshot().lit_fraction() < 0.6, START_SECONDS, 0.2)


class SwayWithPointer(Sway):
    """Its pointer device there before the saver, as a real mouse is."""

    def started(self):
        super().started()
        self.pointer(f"abs:960,540,{self.width},{self.height}")


def press_until_ended(sway, launcher, pid):
    """A key (again, a second later, while the saver has not bound the new keyboard);
    the time the key that ended it was sent."""
    for _ in range(3):
        sway.keys("a")
        key = time.monotonic()
        if launcher.wait_end(pid, 1.0) is not None:
            return key
    fail("no key ended the saver:\n" + launcher.text())


def case_sway_real_saver(args):
    """The real glimmerwing -s through org_kde_kwin_idle: started a timeout after the
    launcher, ended by a pointer move, the next only a full timeout after the move."""
    with SwayWithPointer(args.binary, args.pointer_tool) as sway:
        launcher = Launcher(sway, args.launcher)
        launcher.check_choice("org_kde_kwin_idle")
        first, pid = launcher.next_start(0.0, TIMEOUT + SLACK + 5)
        in_time(first, launcher.watching + TIMEOUT, "the saver a timeout after the launcher")
        check(shows_flock(sway), "glimmerwing -s draws butterflies")
        moved = time.monotonic()
        sway.pointer("rel:40,0")
        ended = launcher.wait_end(pid)
        check(ended is not None and not xtest.alive(pid), "a pointer move ends it:\n" + launcher.text())
        again, _ = launcher.next_start(ended)
        in_time(again, moved + TIMEOUT, "the next saver a full timeout after the move")
        stop_launcher(launcher)


def case_sway_nudge_then_key(args):
    """While the real saver runs, a 2-pixel nudge (too small to end it) and a wait past
    the timeout, then a key: no second saver after it at once, the next a full timeout
    after the key."""
    with SwayWithPointer(args.binary, args.pointer_tool) as sway:
        launcher = Launcher(sway, args.launcher)
        first, pid = launcher.next_start(0.0, TIMEOUT + SLACK + 5)
        check(first is not None and shows_flock(sway), "the saver draws")
        sway.pointer("rel:2,0")
        time.sleep(TIMEOUT + 1.0)
        check(xtest.alive(pid) and len(launcher.starts()) == 1,
              "the nudge and the wait leave the one saver running:\n" + launcher.text())
        key = press_until_ended(sway, launcher, pid)
        ended = launcher.wait_end(pid)
        again, _ = launcher.next_start(ended)
        in_time(again, key + TIMEOUT, "the next saver a full timeout after the key, none before")
        stop_launcher(launcher)


def case_sway_inhibitor(args):
    """A window with `inhibit_idle open` keeps the saver away for three timeouts; once the
    inhibitor is lifted, the saver comes a timeout later."""
    with SwayWithPointer(args.binary, args.pointer_tool) as sway:
        window = sway.start([sway.copy(args.window_tool, "solid-window")])
        sway.helpers.append(window)
        app = '"app_id": "glimmerwing-solid-window"'
        check(wait_for(lambda: app in sway.swaymsg("-t", "get_tree"), START_SECONDS), "the window maps")
        sway.swaymsg("[app_id=glimmerwing-solid-window]", "inhibit_idle", "open")
        saver = os.path.join(sway.root, "fake-saver")
        with open(saver, "w") as f:
            f.write(FAKE_SAVER)
        os.chmod(saver, 0o755)
        launcher = Launcher(sway, args.launcher, "-saver", saver)
        time.sleep(3 * TIMEOUT)
        check(not launcher.starts(), "no saver while the inhibitor holds:\n" + launcher.text())
        lifted = time.monotonic()
        sway.swaymsg("[app_id=glimmerwing-solid-window]", "inhibit_idle", "none")
        started, _ = launcher.next_start(lifted)
        in_time(started, lifted + TIMEOUT, "the saver a timeout after the inhibitor is lifted")
        stop_launcher(launcher)


# --- mutter and KWin -------------------------------------------------------------------

class MutterWithReset(Mutter):
    """Its ResetIdletime (the tests' input) allowed."""

    def environment(self, **values):
        return super().environment(MUTTER_DEBUG_RESET_IDLETIME="1", **values)


def mutter_input(mutter):
    done = mutter.run(["gdbus", "call", "--session", "--dest", "org.gnome.Mutter.IdleMonitor",
                       "--object-path", "/org/gnome/Mutter/IdleMonitor/Core", "--method",
                       "org.gnome.Mutter.IdleMonitor.ResetIdletime"])
    if done.returncode != 0:
        fail("ResetIdletime: " + done.stdout + done.stderr)


def kwin_input(kwin, nudge):
    done = kwin.run([nudge])
    if done.returncode != 0:
        fail("the nudge: " + done.stderr)


def check_saver_ended_otherwise(compositor, launcher, backend, give_input, lost):
    """The real saver through the backend, a timeout after the launcher; input while it
    runs and a wait past the timeout, then its end by SIGTERM: the next only a full
    timeout after the end; that one ended too, and input a second later: the next a
    timeout after the input. Then the compositor ends: the lost line, status 1."""
    launcher.check_choice(backend)
    first, pid = launcher.next_start(0.0, TIMEOUT + SLACK + 5)
    in_time(first, launcher.watching + TIMEOUT, "the saver a timeout after the launcher")
    give_input()
    time.sleep(TIMEOUT + 1.0)
    check(xtest.alive(pid) and len(launcher.starts()) == 1,
          "input and a wait past the timeout leave the one saver running:\n" + launcher.text())
    stopped = end_saver(pid)
    check(launcher.wait_end(pid) is not None, "SIGTERM ends the saver:\n" + launcher.text())
    again, pid = launcher.next_start(stopped)
    in_time(again, stopped + TIMEOUT, "the next saver a full timeout after the end, none before")
    end_saver(pid)
    ended = launcher.wait_end(pid)
    check(ended is not None, "SIGTERM ends the second saver")
    time.sleep(1.0)
    touched = time.monotonic()
    give_input()
    third, _ = launcher.next_start(ended)
    in_time(third, touched + TIMEOUT, "input after the end: the next a timeout after the input")
    stop_launcher(launcher)
    # Once more, waiting, for the compositor's end.
    waiting = Launcher(compositor, None)
    compositor.process.terminate()
    code = finish(waiting.process, 10)
    waiting.reader.join(5)
    told = [line for _, line in waiting.lines if line.startswith(PREFIX)
            and not line.startswith((PREFIX + "the saver: ", PREFIX + "watching ",
                                     PREFIX + "serving org.freedesktop.ScreenSaver",
                                     PREFIX + "org.freedesktop.ScreenSaver is not served",
                                     PREFIX + "no system bus"))]
    check(code == 1 and len(told) == 1 and lost in told[0],
          f"the compositor's end: one line and status 1 (status {code}): {told}")


def case_mutter_saver(args):
    """GNOME's compositor, through org.gnome.Mutter.IdleMonitor (input: ResetIdletime)."""
    with MutterWithReset(args.binary) as mutter:
        launcher = Launcher(mutter, args.launcher)
        check_saver_ended_otherwise(mutter, launcher, "org.gnome.Mutter.IdleMonitor",
                                    lambda: mutter_input(mutter),
                                    "org.gnome.Mutter.IdleMonitor left the session bus")


def case_kwin_saver(args):
    """KWin, through ext_idle_notifier_v1 (input: simulate_user_activity)."""
    with KWin(args.binary) as kwin:
        nudge = kwin.copy(args.nudge_tool, "idle-nudge")
        launcher = Launcher(kwin, args.launcher)
        check_saver_ended_otherwise(kwin, launcher, "ext_idle_notifier_v1",
                                    lambda: kwin_input(kwin, nudge),
                                    '"wayland-glimmerwing" closed the connection')


def add_options(parser):
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--binary", required=True)
    parser.add_argument("--pointer-tool", required=True)
    parser.add_argument("--window-tool", required=True)
    parser.add_argument("--nudge-tool", required=True)


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
