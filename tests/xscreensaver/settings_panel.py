#!/usr/bin/python3
"""Drives the xscreensaver-settings running in this session through its accessibility
bus (Debian's python3: python3-gi, gir1.2-atspi-2.0), waiting up to 25 s for it:
  settings_panel.py toggle NAME  clicks the check box NAME, so that the program saves
                                 ~/.xscreensaver (prints "toggled NAME")
  settings_panel.py hack-panel   clicks "Settings..." and prints the controls of the
                                 hack's settings dialog, one "role: name" a line, the
                                 items of a combo box indented under it
Exits 1 when the program or the control is not found in time."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DIALOG_PREFIX = "XScreenSaver: "


def nodes(node, depth=0):
    """The node and everything under it, skipping what goes away meanwhile."""
    try:
        count = node.get_child_count()
    except Exception:
        return
    yield node
    if depth < 40:
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except Exception:
                continue
            if child is not None:
                yield from nodes(child, depth + 1)


def described(node):
    try:
        return node.get_role_name(), node.get_name() or ""
    except Exception:
        return "", ""


def settings_app():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "xscreensaver-settings":
            return app
    return None


def wait_for(find, seconds=25):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        app = settings_app()
        found = find(app) if app is not None else None
        if found is not None:
            return found
        time.sleep(0.5)
    return None


def find_control(role, name):
    def find(app):
        for node in nodes(app):
            if described(node) == (role, name):
                return node
        return None
    return find


def toggle(name):
    box = wait_for(find_control("check box", name))
    if box is None:
        return 1
    box.do_action(0)
    print("toggled " + name)
    return 0


def hack_dialog(app):
    """The hack's own settings dialog ("XScreenSaver: NAME Settings")."""
    for node in nodes(app):
        role, name = described(node)
        if role == "dialog" and name.startswith(DIALOG_PREFIX):
            return node
    return None


def hack_panel():
    button = wait_for(find_control("push button", "Settings..."))
    if button is None:
        return 1
    button.do_action(0)
    dialog = wait_for(hack_dialog, 15)
    if dialog is None:
        return 1
    time.sleep(1.0)  # its controls are filled in once it shows
    for node in nodes(dialog):
        role, name = described(node)
        if role == "menu item" and name:
            print("    " + name)
        elif role in ("label", "slider", "combo box", "check box", "spin button"):
            print(f"{role}: {name}")
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "toggle":
        return toggle(sys.argv[2])
    if len(sys.argv) == 2 and sys.argv[1] == "hack-panel":
        return hack_panel()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
