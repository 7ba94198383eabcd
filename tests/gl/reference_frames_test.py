#!/usr/bin/env python3
"""The committed reference frames, drawn again by glimmerwing-render on llvmpipe with one
thread and with the default thread count, with the glow coverage as the renderer chooses
it, forced on and forced off, must come out the same, byte for byte.

    reference_frames_test.py [--render TOOL] [CASE]     compares (--list: the cases)
    reference_frames_test.py [--render TOOL] --write    draws them into the reference
                                                        folder instead (see frames.txt)"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
from png_image import read_png, read_png_stream  # noqa: E402

FOLDER = os.path.join(HERE, "reference_frames")
# One thread, and whatever llvmpipe picks when nothing is set.
THREADS = ["1", None]
# The glow coverage left to the renderer (on, for llvmpipe), forced on, forced off.
COVERAGE = [None, "on", "off"]


def reference_cases():
    """(name, options) of every line of frames.txt."""
    frames = []
    with open(os.path.join(FOLDER, "frames.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, *options = shlex.split(line)
                frames.append((name, options))
    return frames


def software_environment(threads, coverage=None):
    """The environment with Mesa's llvmpipe forced, and LP_NUM_THREADS and the glow
    coverage's variable set or removed."""
    env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", GALLIUM_DRIVER="llvmpipe")
    for name, value in (("LP_NUM_THREADS", threads), ("GLIMMERWING_GLOW_COVERAGE", coverage)):
        env.pop(name, None)
        if value is not None:
            env[name] = value
    return env


def render(render_tool, options, out, env):
    return subprocess.run([render_tool, *options, "--out", out], capture_output=True, text=True,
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


def same_frames(threads, coverage):
    """The case that draws every reference frame with these settings and compares each."""
    def case(args):
        frames = reference_cases()
        env = software_environment(threads, coverage)
        results = [(bool(frames), "frames.txt lists reference frames")]
        with tempfile.TemporaryDirectory() as tmp:
            for name, options in frames:
                out = os.path.join(tmp, name + ".png")
                result = render(args.render, options, out, env)
                reference = os.path.join(FOLDER, name + ".png")
                if result.returncode != 0:
                    results.append((False, f"{name}: {result.stderr.strip()}"))
                elif read_png_stream(reference) == read_png_stream(out):
                    # Same decompressed stream, same pixels; otherwise find where.
                    results.append((True, f"{name} comes out the same"))
                else:
                    results.append((False, f"{name}: first differing pixel "
                                    f"{first_difference(read_png(reference), read_png(out))}"))
        cases.check_all(results)
    return case


CASES = {f"threads_{threads or 'unset'}_coverage_{coverage or 'unset'}": same_frames(threads, coverage)
         for threads in THREADS for coverage in COVERAGE}


def write_references(render_tool):
    env = software_environment(os.environ.get("LP_NUM_THREADS"))
    for name, options in reference_cases():
        result = render(render_tool, options, os.path.join(FOLDER, name + ".png"), env)
        if result.returncode != 0:
            sys.exit(f"{name}: {result.stderr.strip()}")
        print(f"wrote {name}.png")


def add_options(parser):
    parser.add_argument("--render", default="build/bin/glimmerwing-render")


if __name__ == "__main__":
    if "--write" in sys.argv[1:]:
        sys.argv.remove("--write")
        parser = argparse.ArgumentParser()
        add_options(parser)
        parser.add_argument("tool", nargs="?", help="the same as --render")
        options = parser.parse_args()
        write_references(options.tool or options.render)
    else:
        cases.main(CASES, add_options)
