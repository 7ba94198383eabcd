#!/usr/bin/env python3
"""The include check against planted trees: each case adds one file to a small tree that
keeps the rule and expects the check to pass or to name that file."""

import os
import subprocess
import sys
import tempfile

FOLDERS = ["math", "color", "swarm", "settings", "render", "shell",
           "host/posix", "host/x11", "host/wayland", "host/egl"]

# (where the planted file goes, its text, whether the check must refuse it)
CASES = [
    ("shell/a.cpp", '#include "render/r.h"\n#include "settings/s.h"\n', False),
    ("swarm/a.cpp", '#include "color/c.h"\n#include "math/m.h"\n#include "platform.h"\n', False),
    ("settings/a.cpp", '#include "swarm/w.h"\n#include "color/c.h"\n', False),
    ("color/a.cpp", '#include "swarm/w.h"\n', True),            # upwards
    ("swarm/a.h", '#include "settings/s.h"\n', True),           # upwards
    ("render/a.cpp", '#include "settings/s.h"\n', True),        # sideways
    ("settings/a.cpp", '#include "render/r.h"\n', True),        # sideways
    ("math/a.cpp", '#include "shell/h.h"\n', True),             # upwards, far
    ("shell/a.cpp", '#include "host/x11/x.h"\n', True),         # a host header in the core
    ("render/a.cpp", '#include <X11/Xlib.h>\n', True),
    ("shell/a.cpp", '#include <GL/glx.h>\n', True),
    ("settings/a.cpp", '#include <windows.h>\n', True),
    ("shell/a.cpp", '#include <gtk/gtk.h>\n', True),
    ("render/a.cpp", '#include <EGL/egl.h>\n', True),
    ("render/a.cpp", '#include <GL/gl.h>\n#include <cstdint>\n', False),
    ("shell/a.cpp", 'const char* w = "window-id";\n', True),    # a hack option word
    ("shell/a.cpp", '// taken from $XSCREENSAVER_WINDOW\n', True),
    ("shell/a.cpp", 'const char* w = "root";\n', True),
    ("color/a.cpp", '#include "nowhere.h"\n', True),            # in no folder
    ("host/x11/a.cpp", '#include "host/posix/p.h"\n#include "shell/h.h"\n'
                       '#include <X11/Xlib.h>\n', False),
    ("host/x11/a.cpp", '#include "host/wayland/y.h"\n', True),
    ("host/wayland/a.cpp", '#include "host/x11/x.h"\n', True),
    ("host/posix/a.cpp", '#include "host/x11/x.h"\n', True),
    ("host/egl/a.cpp", '#include "e.h"\n', False),              # beside itself
]


def make_tree(root):
    src = os.path.join(root, "src")
    for folder in FOLDERS:
        os.makedirs(os.path.join(src, folder))
    headers = {"math": "m.h", "color": "c.h", "swarm": "w.h", "settings": "s.h",
               "render": "r.h", "shell": "h.h", "host/posix": "p.h", "host/x11": "x.h",
               "host/wayland": "y.h", "host/egl": "e.h"}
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
            named = ("src/" + where) in result.stdout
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
