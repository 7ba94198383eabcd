#!/usr/bin/env python3
"""The dialog mode end to end: the program under test opens the dialog in a private
Xvfb; xdotool types into it by keyboard alone (Tab order, space, Enter, Escape), and
last, under a real window manager, presses the frame's close button with the mouse.
The settings file afterwards says what was stored, in the encoding and line ends it
was read in (regedit's UTF-16LE export, CR line ends).

usage: dialog_mode_test.py PROGRAM [ARGS...]
With "/c" as the last argument, the transient case runs the program with "/c:WINDOW";
without it, the window id is added as one more argument."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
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


def run_dialog(program, env, keys, settings_file, close=False, inspect=None, raw=False):
    """Opens the dialog, types `keys` (xdotool key names, one step each), then clicks
    the close button if asked, and waits for the program to end. Returns the settings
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
        if close:
            click_close_button(env, window)
        status = dialog.wait(timeout=20)
    except subprocess.TimeoutExpired:
        dialog.kill()
        xtest.fail(f"the dialog did not close after {keys}")
    err = dialog.stderr.read()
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


def main():
    program = sys.argv[1:]
    if not program:
        xtest.fail(__doc__)
    with xtest.xvfb(1024, 768) as display:
        with tempfile.TemporaryDirectory() as config:
            env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config, NO_AT_BRIDGE="1")
            env.pop("GTK_CSD", None)
            folder = os.path.join(config, "Quelmark")
            settings_file = os.path.join(folder, "Glimmerwing.reg")
            os.makedirs(folder)

            def store(text):
                with open(settings_file, "w") as f:
                    f.write(text)

            # OK, Cancel, trackbar: End then Left gives 99; Reset, Glow: space checks it;
            # the list: Home then Down gives "Lapis"; Enter on the list is OK.
            store(STORED)
            text = run_dialog(program, env, ["Tab", "Tab", "End", "Left", "Tab", "Tab",
                                             "space", "Tab", "Home", "Down", "Return"],
                              settings_file)
            xtest.check(text == HEADER + '"Quantity"=dword:00000063\n"Color"=dword:00000001\n'
                  '"Glow"=dword:00000001\n', "Tab order, keys and Enter store what was typed")

            # The same keys over regedit's export and over CR line ends: the dialog opens
            # with the stored values (space turns the stored glow on), OK keeps the form.
            for form, convert in (("UTF-16LE", utf16_export), ("CR line ends", cr_only)):
                with open(settings_file, "wb") as f:
                    f.write(convert(STORED))
                data = run_dialog(program, env, ["Tab", "Tab", "End", "Left", "Tab", "Tab",
                                                 "space", "Tab", "Home", "Down", "Return"],
                                  settings_file, raw=True)
                expected = convert(HEADER + '"Quantity"=dword:00000063\n"Color"=dword:00000001\n'
                                   '"Glow"=dword:00000001\n')
                xtest.check(data == expected, f"a {form} file is read and written back as "
                            f"{form}: {data!r}")
                xtest.check(not os.path.exists(settings_file + ".bak"),
                            f"a {form} file is not set aside as unreadable")

            store(STORED)
            text = run_dialog(program, env, ["Tab", "Tab", "Home", "Escape"], settings_file)
            xtest.check(text == STORED, "Escape stores nothing")

            # Reset by space on the focused button, back to OK with Shift+Tab, Enter.
            store(STORED)
            text = run_dialog(program, env, ["Tab", "Tab", "Tab", "space", "shift+Tab",
                                             "shift+Tab", "shift+Tab", "Return"], settings_file)
            xtest.check(text == HEADER + '"Quantity"=dword:00000032\n"Color"=dword:00000006\n'
                  '"Glow"=dword:00000001\n', '"Reset" then OK stores 50, 6, 1')

            # Enter on the focused Cancel button is Cancel; with no file none is made.
            os.remove(settings_file)
            text = run_dialog(program, env, ["Tab", "Return"], settings_file)
            xtest.check(text is None, "Cancel with no settings file creates none")

            # The saver without any option opens the dialog too.
            if program[-1].lower() in ("/c", "-c"):
                store(STORED)
                text = run_dialog(program[:-1], env, ["Tab", "Tab", "End", "Escape"],
                                  settings_file)
                xtest.check(text == STORED, "no option opens the dialog; Escape stores nothing")

            # Transient for the window given on the command line.
            parent = subprocess.Popen(["xlogo", "-geometry", "200x200+0+0"], env=env,
                                      stderr=subprocess.DEVNULL)
            try:
                parent_id = xtest.find_window(env, "--class", "xlogo")
                if parent_id is None:
                    xtest.fail("xlogo did not appear")
                seen = []
                store(STORED)
                text = run_dialog(with_parent(program, parent_id), env, ["Escape"], settings_file,
                                  inspect=lambda w: seen.append(transient_for(env, w)))
                xtest.check(seen == [parent_id] and text == STORED,
                      "the dialog is transient for the given window")
            finally:
                parent.terminate()
                parent.wait(10)

            # The window manager's close button, after "Reset": nothing is stored.
            manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                time.sleep(0.5)
                store(STORED)
                text = run_dialog(program, env, ["Tab", "Tab", "Tab", "space"], settings_file,
                                  close=True)
                xtest.check(text == STORED, "the close button stores nothing")
            finally:
                manager.terminate()
                manager.wait(10)


if __name__ == "__main__":
    main()
