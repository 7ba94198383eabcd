#!/usr/bin/env python3
"""The dialog mode end to end: the program under test opens the dialog in a private
Xvfb; xdotool types into it by keyboard alone (Tab order, space, Enter, Escape), and
last, under a real window manager, presses the frame's close button with the mouse.
The settings file afterwards says what was stored. OK on a read-only settings file
shows the message "Settings not saved" over the dialog, which stays open.

usage: dialog_mode_test.py --program PROGRAM [--option WORD]... [CASE]
With "/c" as the last option, the transient case runs the program with "/c:WINDOW";
without it, the window id is added as one more argument."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

HEADER = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\n"
STORED = HEADER + ('"Quantity"=dword:00000035\n"Color"=dword:00000002\n'
                   '"Glow"=dword:00000000\n')


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, check=True, timeout=20,
                          stdout=subprocess.PIPE, text=True).stdout


def frame_of(env, window):
    """The window manager's frame around a window: its outermost ancestor below the root."""
    while True:
        tree = subprocess.run(["xwininfo", "-tree", "-id", window], env=env, check=True,
                              stdout=subprocess.PIPE, text=True, timeout=20).stdout
        root = tree.split("Root window id: ")[1].split()[0]
        parent = tree.split("Parent window id: ")[1].split()[0]
        if parent == root:
            return window
        window = parent


def click_close_button(env, window):
    """Clicks the close button at the right end of the frame's title bar."""
    info = subprocess.run(["xwininfo", "-id", frame_of(env, window)], env=env, check=True,
                          stdout=subprocess.PIPE, text=True, timeout=20).stdout
    field = lambda name: int(info.split(name + ":")[1].split()[0])
    x = field("Absolute upper-left X") + field("Width") - 10
    y = field("Absolute upper-left Y") + 9
    xdotool(env, "mousemove", "--sync", str(x), str(y))
    xdotool(env, "click", "1")


def with_parent(program, window):
    if program[-1].lower() in ("/c", "-c"):
        return program[:-1] + [program[-1] + ":" + str(int(window))]
    return program + [str(int(window))]


def transient_for(env, window):
    text = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], env=env, check=True,
                          stdout=subprocess.PIPE, text=True, timeout=20).stdout
    words = text.split()
    return int(words[-1], 16) if words and words[-1].startswith("0x") else None


def run_dialog(program, env, keys, settings_file, close=False, inspect=None, raw=False,
               then=None, errors=None):
    """Opens the dialog, types `keys` (xdotool key names, one step each), runs
    then(window) if given, clicks the close button if asked, and waits for the program
    to end, appending its stderr to the list `errors` if given. Returns the settings
    file's text afterwards, or its bytes when raw (None: no file)."""
    dialog = subprocess.Popen(program, env=env, stderr=subprocess.PIPE, text=True)
    try:
        found = xtest.find_window(env, "--name", "^Glimmerwing Setup$")
        if found is None:
            xtest.fail("the dialog window did not appear")
        window = str(found)
        if inspect is not None:
            inspect(window)
        xdotool(env, "windowfocus", "--sync", window)
        time.sleep(0.2)
        for key in keys:
            xdotool(env, "key", "--clearmodifiers", key)
            time.sleep(0.05)
        if then is not None:
            then(window)
        if close:
            click_close_button(env, window)
        status = dialog.wait(timeout=20)
    except subprocess.TimeoutExpired:
        dialog.kill()
        xtest.fail(f"the dialog did not close after {keys}")
    err = dialog.stderr.read()
    if errors is not None:
        errors.append(err)
    if status != 0:
        xtest.fail(f"exit status {status} after {keys}: {err}")
    if not os.path.exists(settings_file):
        return None
    with open(settings_file, "rb" if raw else "r") as f:
        return f.read()


def utf16_export(text):
    """Text as regedit exports it: UTF-16LE with its byte-order mark, CRLF."""
    text = text.replace("REGEDIT4", "Windows Registry Editor Version 5.00")
    return b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le")


def cr_only(text):
    return text.replace("\n", "\r").encode("ascii")


class Desk:
    """A private Xvfb and settings folder for one case: the program's environment, its
    settings file, and the command line of the program under test."""

    def __init__(self, program, display, config):
        self.program = program
        self.env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config, NO_AT_BRIDGE="1")
        self.env.pop("GTK_CSD", None)
        folder = os.path.join(config, "Quelmark")
        self.settings_file = os.path.join(folder, "Glimmerwing.reg")
        os.makedirs(folder)

    def store(self, text):
        with open(self.settings_file, "w") as f:
            f.write(text)

    def run(self, keys, program=None, **options):
        return run_dialog(program or self.program, self.env, keys, self.settings_file, **options)


def on_desk(body):
    """The case that runs body(desk) in a private Xvfb and settings folder."""
    def case(args):
        with xtest.xvfb(1024, 768) as display, tempfile.TemporaryDirectory() as config:
            body(Desk([args.program] + args.option, display, config))
    return case


def keyboard_ok(desk):
    # OK, Cancel, trackbar: End then Left gives 99; Reset, Glow: space checks it;
    # the list: Home then Down gives "Lapis"; Enter on the list is OK.
    desk.store(STORED)
    text = desk.run(["Tab", "Tab", "End", "Left", "Tab", "Tab", "space", "Tab", "Home", "Down",
                     "Return"])
    xtest.check(text == HEADER + '"Quantity"=dword:00000063\n"Color"=dword:00000001\n'
                '"Glow"=dword:00000001\n', "Tab order, keys and Enter store what was typed")


def file_forms(desk):
    # The keys of keyboard_ok over regedit's export and over CR line ends: the dialog
    # opens with the stored values, and OK writes the file back in its own form.
    for form, convert in (("UTF-16LE", utf16_export), ("CR line ends", cr_only)):
        with open(desk.settings_file, "wb") as f:
            f.write(convert(STORED))
        data = desk.run(["Tab", "Tab", "End", "Left", "Tab", "Tab", "space", "Tab", "Home",
                         "Down", "Return"], raw=True)
        expected = convert(HEADER + '"Quantity"=dword:00000063\n"Color"=dword:00000001\n'
                           '"Glow"=dword:00000001\n')
        xtest.check(data == expected, f"a {form} file is read and written back as {form}: "
                    f"{data!r}")
        xtest.check(not os.path.exists(desk.settings_file + ".bak"),
                    f"a {form} file is not set aside as unreadable")


def escape(desk):
    desk.store(STORED)
    text = desk.run(["Tab", "Tab", "Home", "Escape"])
    xtest.check(text == STORED, "Escape stores nothing")


def reset(desk):
    # Reset by space on the focused button, back to OK with Shift+Tab, Enter.
    desk.store(STORED)
    text = desk.run(["Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "shift+Tab",
                     "Return"])
    xtest.check(text == HEADER + '"Quantity"=dword:00000032\n"Color"=dword:00000006\n'
                '"Glow"=dword:00000001\n', '"Reset" then OK stores 50, 6, 1')


def cancel_without_file(desk):
    # Enter on the focused Cancel button is Cancel; with no file none is made.
    text = desk.run(["Tab", "Return"])
    xtest.check(text is None, "Cancel with no settings file creates none")


def no_option(desk):
    # The saver without any option opens the dialog too.
    if desk.program[-1].lower() not in ("/c", "-c"):
        print(f"ok: {desk.program[0]} has no dialog option to leave out")
        return
    desk.store(STORED)
    text = desk.run(["Tab", "Tab", "End", "Escape"], program=desk.program[:-1])
    xtest.check(text == STORED, "no option opens the dialog; Escape stores nothing")


def transient(desk):
    # Transient for the window given on the command line.
    parent = subprocess.Popen(["xlogo", "-geometry", "200x200+0+0"], env=desk.env,
                              stderr=subprocess.DEVNULL)
    try:
        parent_id = xtest.find_window(desk.env, "--class", "xlogo")
        if parent_id is None:
            xtest.fail("xlogo did not appear")
        seen = []
        desk.store(STORED)
        text = desk.run(["Escape"], program=with_parent(desk.program, parent_id),
                        inspect=lambda w: seen.append(transient_for(desk.env, w)))
        xtest.check(seen == [parent_id] and text == STORED,
                    "the dialog is transient for the given window")
    finally:
        parent.terminate()
        parent.wait(10)


def close_button(desk):
    # The window manager's close button, after "Reset": nothing is stored.
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=desk.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(0.5)
        desk.store(STORED)
        text = desk.run(["Tab", "Tab", "Tab", "space"], close=True)
        xtest.check(text == STORED, "the close button stores nothing")
    finally:
        manager.terminate()
        manager.wait(10)


def read_only_file(desk):
    # OK (Enter on the trackbar, at 100) on a read-only settings file: the message
    # "Settings not saved" over the dialog, which stays open; Enter closes the message,
    # then Escape is Cancel: status 0, the file untouched, the reason on stderr.
    desk.store(STORED)
    os.chmod(desk.settings_file, 0o400)

    def answer_the_message(window):
        message = xtest.find_window(desk.env, "--name", "^Settings not saved$", seconds=10)
        xtest.check(message is not None, 'OK on a read-only file shows "Settings not saved"')
        shown = xtest.find_window(desk.env, "--name", "^Glimmerwing Setup$", seconds=0)
        xtest.check(shown == int(window), "the settings dialog stays open under the message")
        xdotool(desk.env, "windowfocus", "--sync", str(message))
        time.sleep(0.2)
        xdotool(desk.env, "key", "--clearmodifiers", "Return")
        xtest.check(xtest.wait_for(lambda: xtest.find_window(
            desk.env, "--name", "^Settings not saved$", seconds=0) is None, 10),
            "Enter closes the message")
        xdotool(desk.env, "windowfocus", "--sync", window)
        time.sleep(0.2)
        xdotool(desk.env, "key", "--clearmodifiers", "Escape")

    errors = []
    text = desk.run(["Tab", "Tab", "End", "Return"], then=answer_the_message, errors=errors)
    xtest.check(text == STORED and os.listdir(os.path.dirname(desk.settings_file))
                == ["Glimmerwing.reg"], "Cancel after the failed OK leaves the file untouched")
    lines = errors[0].splitlines()
    xtest.check(len(lines) == 1 and lines[0].endswith(
        f"settings not saved to {desk.settings_file}: it is read-only"),
        f"one line on stderr gives the reason: {errors[0]!r}")


def add_options(parser):
    parser.add_argument("--program", required=True)
    parser.add_argument("--option", action="append", default=[])


CASES = {body.__name__: on_desk(body) for body in (keyboard_ok, file_forms, escape, reset, cancel_without_file,
                                                   no_option, transient, close_button,
                                                   read_only_file)}


if __name__ == "__main__":
    cases.main(CASES, add_options)
