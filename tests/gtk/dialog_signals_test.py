#!/usr/bin/env python3
"""The dialog process ends like every other mode: SIGTERM, SIGINT and SIGHUP close the
open dialog with status 0 and nothing stored, from the process's start on, over the
message of a failed save too, and even while a display that never answers holds its
opening (which alone is given up after a few seconds with one line); settings options given with -c draw one warning and change
nothing; the X server going away gives one line on stderr; no display at all, one line
that says how to run the saver too.

usage: dialog_signals_test.py --binary SAVER [CASE]"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

STORED = (b"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
          b'"Quantity"=dword:00000035\n"Color"=dword:00000002\n"Glow"=dword:00000000\n')


class Dialog:
    """glimmerwing -c (with extra arguments) in a private config folder holding a store."""

    def __init__(self, saver, display, extra=(), env_display=None):
        self.config = tempfile.mkdtemp(prefix="glimmerwing-config-")
        folder = os.path.join(self.config, "Quelmark")
        os.makedirs(folder)
        self.store = os.path.join(folder, "Glimmerwing.reg")
        with open(self.store, "wb") as f:
            f.write(STORED)
        os.utime(self.store, (1_000_000_000, 1_000_000_000))
        self.env = dict(xtest.saver_environment(DISPLAY=display, XDG_CONFIG_HOME=self.config),
                        NO_AT_BRIDGE="1")
        run_env = dict(self.env, DISPLAY=env_display or display)
        self.process = subprocess.Popen([saver, "-c", *extra], env=run_env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = xtest.find_window(self.env, "--name", "^Glimmerwing Setup$")

    def end(self, seconds=10):
        """(exit status or None, stderr, store untouched)"""
        try:
            status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            status = None
        err = self.process.stderr.read()
        with open(self.store, "rb") as f:
            untouched = f.read() == STORED and os.stat(self.store).st_mtime == 1_000_000_000
        untouched = untouched and os.listdir(os.path.dirname(self.store)) == ["Glimmerwing.reg"]
        subprocess.run(["rm", "-rf", self.config])
        return status, err, untouched


def check_signal(saver, display, number):
    name = signal.Signals(number).name
    dialog = Dialog(saver, display)
    xtest.check(dialog.window is not None, f"{name}: the dialog is shown")
    dialog.process.send_signal(number)
    status, err, untouched = dialog.end()
    xtest.check(status == 0 and err == "" and untouched,
                f"{name} closes the dialog with status 0 ({status}), nothing on stderr "
                f"({err.strip()!r}), the store untouched ({untouched})")


def check_options_warning(saver, display):
    dialog = Dialog(saver, display, ["-quantity", "100", "-no-glow"])
    xtest.check(dialog.window is not None, "-c -quantity 100 -no-glow still shows the dialog")
    dialog.process.send_signal(signal.SIGTERM)
    status, err, untouched = dialog.end()
    lines = err.splitlines()
    xtest.check(status == 0 and len(lines) == 1 and "no effect" in lines[0]
                and "-quantity" in lines[0] and untouched,
                f"settings options with -c: one warning ({err.strip()!r}), status {status}")


def check_display_option(saver, display):
    # -display wins over a $DISPLAY of no server, for the dialog as for the saver.
    dialog = Dialog(saver, display, ["-display", display], env_display=":31999")
    xtest.check(dialog.window is not None, f"-c -display {display} shows the dialog there")
    dialog.process.send_signal(signal.SIGTERM)
    status, err, untouched = dialog.end()
    xtest.check(status == 0 and err == "" and untouched,
                f"-c -display: closed by SIGTERM with 0 ({status}) {err.strip()!r}")


def check_server_gone(saver):
    with xtest.xvfb(640, 480) as display:
        dialog = Dialog(saver, display)
        xtest.check(dialog.window is not None, "the dialog is shown before the server goes")
        os.kill(xtest.server_pid(display), signal.SIGKILL)
        status, err, untouched = dialog.end()
    lines = err.splitlines()
    xtest.check(status == 1 and len(lines) == 1 and "lost the connection to the X server" in lines[0]
                and untouched,
                f"the X server going: one line ({err.strip()!r}), status {status}, store untouched")


def check_signal_during_failure_message(saver, display):
    # SIGTERM while the message of a failed OK (a read-only store) is shown ends the
    # dialog like Cancel all the same: the message holds no loop of its own.
    dialog = Dialog(saver, display)
    xtest.check(dialog.window is not None, "the dialog is shown")
    os.chmod(dialog.store, 0o400)
    for command in (["windowfocus", "--sync", str(dialog.window)],
                    ["key", "--clearmodifiers", "Return"]):
        time.sleep(0.2)
        subprocess.run(["xdotool", *command], env=dialog.env, check=True, timeout=20)
    message = xtest.find_window(dialog.env, "--name", "^Settings not saved$", seconds=10)
    xtest.check(message is not None, "OK on the read-only store shows its message")
    dialog.process.send_signal(signal.SIGTERM)
    status, err, untouched = dialog.end()
    lines = err.splitlines()
    xtest.check(status == 0 and len(lines) == 1 and "it is read-only" in lines[0] and untouched,
                f"SIGTERM over the message: status 0 ({status}), the one line of the failed "
                f"save ({err.strip()!r}), the store untouched ({untouched})")


def start_dialog(saver, display):
    config = tempfile.mkdtemp(prefix="glimmerwing-config-")
    env = dict(xtest.saver_environment(DISPLAY=display, XDG_CONFIG_HOME=config), NO_AT_BRIDGE="1")
    process = subprocess.Popen([saver, "-c"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    return process, config


def catches_sigterm(pid):
    """Whether the process has a handler of its own for SIGTERM (SigCgt in /proc)."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("SigCgt:"):
                return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    return False


def check_signal_at_start(saver, display):
    # At the first moment the process can answer it: before the display is open.
    process, config = start_dialog(saver, display)
    xtest.wait_for(lambda: process.poll() is not None or catches_sigterm(process.pid), 10,
                   step=0.001)
    process.send_signal(signal.SIGTERM)
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        status = None
    err = process.stderr.read()
    stored = os.listdir(config)
    subprocess.run(["rm", "-rf", config])
    xtest.check(status == 0 and err == "" and stored == [],
                f"SIGTERM at the start: status {status}, {err.strip()!r}, nothing stored {stored}")


def check_mute_display(saver, signalled):
    # A server that accepts and never answers holds gtk_init: given up, or ended by SIGTERM.
    with xtest.mute_x_display() as display:
        process, config = start_dialog(saver, display)
        time.sleep(0.3)
        if signalled:
            process.send_signal(signal.SIGTERM)
        started = time.monotonic()
        try:
            status = process.wait(30)
        except subprocess.TimeoutExpired:
            process.kill()
            status = None
        took = time.monotonic() - started
        err = process.stderr.read()
        subprocess.run(["rm", "-rf", config])
    lines = err.splitlines()
    if signalled:
        xtest.check(status == 0 and took <= 1.0,
                    f"SIGTERM during the opening of a mute display: status {status} in "
                    f"{took:.2f} s {err.strip()!r}")
    else:
        xtest.check(status == 1 and 3.5 <= took <= 12 and len(lines) == 1
                    and f'"{display}"' in lines[0] and "does not answer" in lines[0],
                    f"a mute display alone: status {status} after {took:.1f} s, {err.strip()!r}")


def check_no_display(saver):
    """The bare command, which opens the dialog, with no display at all: one line that
    also says how to run the saver, status 1, nothing stored."""
    config = tempfile.mkdtemp(prefix="glimmerwing-config-")
    try:
        env = xtest.saver_environment(XDG_CONFIG_HOME=config)
        env.pop("DISPLAY", None)
        done = subprocess.run([saver], env=env, capture_output=True, text=True, timeout=20)
        stored = os.listdir(config)
    finally:
        subprocess.run(["rm", "-rf", config])
    lines = done.stderr.splitlines()
    xtest.check(done.returncode == 1 and len(lines) == 1 and stored == []
                and lines[0].startswith("glimmerwing: cannot open a display for the settings "
                                        "dialog: neither WAYLAND_DISPLAY nor DISPLAY is set")
                and "to run the saver: glimmerwing -s (full screen) or glimmerwing -window"
                in lines[0],
                f"no display: status {done.returncode}, {done.stderr!r}, stored {stored}")


def in_xvfb(check, *extra):
    """The case that runs check(saver, display, *extra) in a private Xvfb."""
    def case(args):
        with xtest.xvfb(800, 600) as display:
            check(args.binary, display, *extra)
    return case


CASES = {
    **{signal.Signals(number).name.lower(): in_xvfb(check_signal, number)
       for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)},
    "during_failure_message": in_xvfb(check_signal_during_failure_message),
    "options_warning": in_xvfb(check_options_warning),
    "display_option": in_xvfb(check_display_option),
    "server_gone": lambda args: check_server_gone(args.binary),
    "signal_at_start": in_xvfb(check_signal_at_start),
    "mute_display": lambda args: check_mute_display(args.binary, False),
    "mute_display_sigterm": lambda args: check_mute_display(args.binary, True),
    "no_display": lambda args: check_no_display(args.binary),
}


if __name__ == "__main__":
    cases.main(CASES, lambda parser: parser.add_argument("--binary", required=True))
