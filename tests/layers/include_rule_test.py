#!/usr/bin/env python3
"""The include check against planted trees: each case adds one file to a small tree that
keeps the rule and expects the check to pass or to name that file (with the kind of
edge, where the case gives one)."""

import os
import subprocess
import sys
import tempfile

FOLDERS = ["math", "text", "color", "swarm", "settings", "render", "saver", "program",
           "host/posix", "host/x11", "host/wayland", "host/gtk", "host/egl", "host/win32"]

# (where the planted file goes, its text, whether the check must refuse it: False, True,
# or the words its line must say)
CASES = [
    ("saver/a.cpp", '#include "render/r.h"\n#include "settings/s.h"\n', False),
    ("swarm/a.cpp", '#include "color/c.h"\n#include "math/m.h"\n#include "platform.h"\n', False),
    ("color/a.cpp", '#include "text/t.h"\n#include "math/m.h"\n', False),
    ("host/x11/a.cpp", '#include "text/t.h"\n', False),
    ("text/a.h", '#include "math/m.h"\n', "sideways"),
    ("math/a.h", '#include "text/t.h"\n', "sideways"),
    ("text/a.h", '#include "color/c.h"\n', "upwards"),
    ("settings/a.cpp", '#include "swarm/w.h"\n#include "color/c.h"\n', False),
    ("color/a.cpp", '#include "swarm/w.h"\n', True),            # upwards
    ("swarm/a.h", '#include "settings/s.h"\n', True),           # upwards
    ("render/a.cpp", '#include "settings/s.h"\n', True),        # sideways
    ("settings/a.cpp", '#include "render/r.h"\n', True),        # sideways
    ("math/a.cpp", '#include "saver/h.h"\n', True),             # upwards, far
    ("saver/a.cpp", '#include "host/x11/x.h"\n', True),         # a host header in the core
    ("render/a.cpp", '#include <X11/Xlib.h>\n', True),
    ("saver/a.cpp", '#include <GL/glx.h>\n', True),
    ("settings/a.cpp", '#include <windows.h>\n', True),
    ("saver/a.cpp", '#include <gtk/gtk.h>\n', True),
    ("render/a.cpp", '#include <EGL/egl.h>\n', True),
    ("render/a.cpp", '#include <GL/gl.h>\n#include <cstdint>\n', False),
    ("saver/a.cpp", 'const char* w = "window-id";\n', True),    # a hack option word
    ("saver/a.cpp", '// taken from $XSCREENSAVER_WINDOW\n', True),
    ("saver/a.cpp", 'const char* w = "root";\n', True),
    ("color/a.cpp", '#include "nowhere.h"\n', True),            # in no folder
    ("host/x11/a.cpp", '#include "host/posix/p.h"\n#include "saver/h.h"\n'
                       '#include <X11/Xlib.h>\n', False),
    ("host/x11/a.cpp", '#include "host/wayland/y.h"\n', True),
    ("host/wayland/a.cpp", '#include "host/x11/x.h"\n', True),
    ("host/posix/a.cpp", '#include "host/x11/x.h"\n', True),
    ("host/posix/a.cpp", 'const char* w = "window-id";\n', False),  # the run options' home
    # Every header named from src, even one beside the file; platform.h and the build's
    # generated headers alone go bare.
    ("host/egl/a.cpp", '#include "host/egl/e.h"\n', False),
    ("host/egl/a.cpp", '#include "e.h"\n', "without its folder"),
    ("host/win32/a.cpp", '#include "n.h"\n', 'write "host/win32/n.h"'),
    ("render/a.cpp", '#include "r.h"\n', "without its folder"),
    ("program/a.cpp", '#include "g.h"\n', "without its folder"),
    # The program above the hosts, the hosts beside each other, posix below them.
    ("program/a.cpp", '#include "host/x11/x.h"\n#include "host/wayland/y.h"\n'
                      '#include "host/gtk/k.h"\n#include "host/posix/p.h"\n'
                      '#include "host/egl/e.h"\n#include "saver/h.h"\n#include "program/g.h"\n', False),
    ("host/gtk/a.cpp", '#include "host/posix/p.h"\n#include "settings/s.h"\n'
                       '#include <gtk/gtk.h>\n', False),
    ("host/win32/a.cpp", '#include "host/win32/n.h"\n#include "saver/h.h"\n'
                         '#include <windows.h>\n', False),
    ("host/x11/a.cpp", '#include "program/g.h"\n', "upwards"),
    ("host/wayland/a.h", '#include "program/g.h"\n', "upwards"),
    ("host/posix/a.cpp", '#include "program/g.h"\n', "upwards"),
    ("saver/a.cpp", '#include "program/g.h"\n', "upwards"),
    ("host/gtk/a.cpp", '#include "host/x11/x.h"\n', "sideways"),
    ("host/x11/a.cpp", '#include "host/gtk/k.h"\n', "sideways"),
    ("host/egl/a.cpp", '#include "host/wayland/y.h"\n', "sideways"),
    ("host/win32/a.cpp", '#include "host/x11/x.h"\n', "sideways"),
    ("host/posix/a.cpp", '#include "host/wayland/y.h"\n', "upwards"),
    ("host/posix/a.h", '#include "host/gtk/k.h"\n', "upwards"),
    ("host/win32/a.cpp", '#include "host/posix/p.h"\n', "Windows host"),
    ("program/a.cpp", '#include "host/win32/n.h"\n', "Windows host"),
]


def make_tree(root):
    src = os.path.join(root, "src")
    for folder in FOLDERS:
        os.makedirs(os.path.join(src, folder))
    headers = {"math": "m.h", "text": "t.h", "color": "c.h", "swarm": "w.h", "settings": "s.h",
               "render": "r.h", "saver": "h.h", "program": "g.h", "host/posix": "p.h",
               "host/x11": "x.h", "host/wayland": "y.h", "host/gtk": "k.h", "host/egl": "e.h",
               "host/win32": "n.h"}
    for folder, name in headers.items():
        with open(os.path.join(src, folder, name), "w") as f:
            f.write("#pragma once\n")
    with open(os.path.join(src, "platform.h"), "w") as f:
        f.write("#pragma once\n")
    return src


def run(check, src):
    return subprocess.run([sys.executable, check, src], capture_output=True, text=True)


def main():
    check = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        src = make_tree(root)
        clean = run(check, src)
        if clean.returncode != 0:
            print("the clean tree was refused:\n" + clean.stdout)
            return 1
        for where, text, refused in CASES:
            path = os.path.join(src, where)
            with open(path, "w") as f:
                f.write(text)
            result = run(check, src)
            os.remove(path)
            words = refused if isinstance(refused, str) else ""
            named = any(line.startswith("src/" + where + ":") and words in line
                        for line in result.stdout.splitlines())
            if refused and (result.returncode != 1 or not named):
                print("not refused: %s: %r -> %d %s" % (where, text, result.returncode, result.stdout))
                failures += 1
            if not refused and result.returncode != 0:
                print("refused: %s: %r:\n%s" % (where, text, result.stdout))
                failures += 1
    print("%d of %d cases wrong" % (failures, len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
