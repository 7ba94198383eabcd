#!/usr/bin/python3
"""Prints, one per line, the names of the table cells of the running
xscreensaver-settings, read through the accessibility bus of the session it runs in
(waits up to 25 s for its list to be filled). Run with Debian's python3 (python3-gi,
gir1.2-atspi-2.0) inside that session."""

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def cells(node, found, depth=0):
    if node is None or depth > 40:
        return
    try:
        if node.get_role_name() == "table cell" and node.get_name():
            found.append(node.get_name())
        count = node.get_child_count()
    except Exception:  # an object that went away while it was read
        return
    for i in range(count):
        try:
            cells(node.get_child_at_index(i), found, depth + 1)
        except Exception:
            continue


def main():
    deadline = time.monotonic() + 25
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == "xscreensaver-settings":
                found = []
                cells(app, found)
                if found:
                    print("\n".join(found))
                    return 0
        time.sleep(0.5)
    return 1


if __name__ == "__main__":
    sys.exit(main())
