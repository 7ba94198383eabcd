#!/usr/bin/env python3
"""The committed reference frames, drawn again by glimmerwing-render on llvmpipe with one
thread and with the default thread count, with the glow coverage as the renderer chooses
it, forced on and forced off, must come out the same, byte for byte.

With --write the frames are drawn into the reference folder instead (see frames.txt)."""
import os
import shlex
import subprocess
import sys
import tempfile
import unittest

from png_image import read_png, read_png_stream

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "reference_frames")
RENDER = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/glimmerwing-render"
# One thread, and whatever llvmpipe picks when nothing is set.
THREADS = ["1", None]
# The glow coverage left to the renderer (on, for llvmpipe), forced on, forced off.
COVERAGE = [None, "on", "off"]


def reference_cases():
    """(name, options) of every line of frames.txt."""
    cases = []
    with open(os.path.join(FOLDER, "frames.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, *options = shlex.split(line)
                cases.append((name, options))
    return cases


def software_environment(threads, coverage=None):
    """The environment with Mesa's llvmpipe forced, and LP_NUM_THREADS and the glow
    coverage's variable set or removed."""
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
    for name, value in (("LP_NUM_THREADS", threads), ("GLIMMERWING_GLOW_COVERAGE", coverage)):
        env.pop(name, None)
        if value is not None:
            env[name] = value
    return env


def render(options, out, env):
    return subprocess.run([RENDER, *options, "--out", out], capture_output=True, text=True,
                          timeout=300, env=env)


def first_difference(expected, actual):
    """Where the first differing pixel is (column, row from the top left) and both its
    values, or None."""
    (width, height, want), (got_width, got_height, got) = expected, actual
    if (width, height) != (got_width, got_height):
        return f"size {got_width}x{got_height}, expected {width}x{height}"
    for row in range(height):
        if want[row] == got[row]:
            continue
        column = next(i for i in range(len(want[row])) if want[row][i] != got[row][i]) // 3
        a, b = want[row][column * 3:column * 3 + 3], got[row][column * 3:column * 3 + 3]
        return (f"column {column}, row {row}: drawn {' '.join(map(str, b))}, "
                f"reference {' '.join(map(str, a))}")
    return None


class ReferenceFrames(unittest.TestCase):
    def test_every_reference_frame_comes_out_the_same(self):
        cases = reference_cases()
        self.assertGreater(len(cases), 0)
        with tempfile.TemporaryDirectory() as tmp:
            for threads, coverage in ((t, c) for t in THREADS for c in COVERAGE):
                env = software_environment(threads, coverage)
                for name, options in cases:
                    with self.subTest(frame=name, LP_NUM_THREADS=threads or "unset",
                                      coverage=coverage or "unset"):
                        out = os.path.join(tmp, name + ".png")
                        result = render(options, out, env)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        reference = os.path.join(FOLDER, name + ".png")
                        # Same decompressed stream, same pixels; otherwise find where.
                        if read_png_stream(reference) == read_png_stream(out):
                            continue
                        self.fail(f"{name}: first differing pixel "
                                  f"{first_difference(read_png(reference), read_png(out))}")


def write_references():
    env = software_environment(os.environ.get("LP_NUM_THREADS"))
    for name, options in reference_cases():
        result = render(options, os.path.join(FOLDER, name + ".png"), env)
        if result.returncode != 0:
            sys.exit(f"{name}: {result.stderr.strip()}")
        print(f"wrote {name}.png")


if __name__ == "__main__":
    if sys.argv[1:] == ["--write"]:
        write_references()
    else:
        unittest.main()
