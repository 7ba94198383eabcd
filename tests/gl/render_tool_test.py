#!/usr/bin/env python3
"""glimmerwing-render end to end: real PNG files, numbered frames, bad input refused."""
import os
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
from png_image import read_png  # noqa: E402

RENDER = "build/bin/glimmerwing-render"  # --render gives the one to test


def run(*args):
    return subprocess.run([RENDER, *args], capture_output=True, text=True, timeout=120)


class RenderTool(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name

    def tearDown(self):
        self.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def test_renders_the_last_frame_as_a_png(self):
        out = self.path("frame.png")
        result = run("--seed", "3", "--color", "Ruby", "--frames", "50", "--view", "320x240",
                     "--out", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")
        width, height, rows = read_png(out)
        self.assertEqual((width, height), (320, 240))
        lit = [(r, g, b) for row in rows for r, g, b in zip(row[0::3], row[1::3], row[2::3])
               if max(r, g, b) > 40]
        self.assertGreater(len(lit), 500)
        # Ruby is red: the lit pixels are mostly red.
        self.assertGreater(sum(1 for r, g, b in lit if r > g and r > b), len(lit) * 0.8)
        # Same options, same picture; the glow changes it.
        again = self.path("again.png")
        self.assertEqual(run("--seed", "3", "--color", "Ruby", "--frames", "50", "--view",
                             "320x240", "--out", again).returncode, 0)
        with open(out, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read())
        dull = self.path("dull.png")
        self.assertEqual(run("--seed", "3", "--color", "Ruby", "--frames", "50", "--view",
                             "320x240", "--glow", "off", "--out=" + dull).returncode, 0)
        self.assertNotEqual(read_png(dull)[2], rows)

    def test_every_printed_frame_gets_its_numbered_file(self):
        result = run("--frames", "10", "--every", "5", "--view", "64x48",
                     "--out", self.path("f%d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["f0.png", "f10.png", "f5.png"])
        for name in os.listdir(self.dir):
            self.assertEqual(read_png(self.path(name))[:2], (64, 48))

    def test_bad_input_is_one_line_exit_2_and_no_file(self):
        out = self.path("x.png")
        cases = [
            ["--bogus", "--out", out],
            ["--frames", "5"],
            ["--out="],
            ["--out"],
            ["--frames", "4", "--every", "2", "--out", out],
            ["--view", "9000x10", "--out", out],
            ["--view", "0x5", "--out", out],
            ["--quantity", "2", "--out", out],
            ["--step-ms", "0", "--out", out],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertTrue(result.stderr.startswith("glimmerwing-render: "))
                self.assertEqual(os.listdir(self.dir), [])

    def test_help_lists_out_and_the_sims_options(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        for option in ("--out", "--seed", "--view", "--every"):
            self.assertIn(option, result.stdout)
        self.assertEqual(result.stdout.count("usage:"), 1)
        self.assertEqual(os.listdir(self.dir), [])

    def test_an_unwritable_path_fails_without_leaving_a_file(self):
        result = run("--view", "32x32", "--out", self.path("missing/x.png"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_refused_target_is_refused_before_any_rendering(self):
        # Without an EGL driver nothing can be drawn: the line must be the target's, so
        # the check came first, and the FIFO is left as it was.
        fifo = self.path("pipe.png")
        os.mkfifo(fifo)
        cases = [(fifo, "it is a FIFO, not a regular file"),
                 (self.path("missing/x.png"), "No such file or directory")]
        for out, reason in cases:
            with self.subTest(out=out):
                result = subprocess.run(
                    [RENDER, "--frames", "100000000", "--view", "64x64", "--out", out],
                    capture_output=True, text=True, timeout=60,
                    env=dict(os.environ, __EGL_VENDOR_LIBRARY_FILENAMES="/nonexistent/egl.json"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, f"glimmerwing-render: {out}: {reason}\n")
        self.assertEqual(os.listdir(self.dir), ["pipe.png"])
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))

    def test_echoed_arguments_are_quoted_and_cut(self):
        cases = [["--seed", "\x1b[2J" + "9" * 100, "--out", self.path("x.png")],
                 ["--\x1b]0;t\x07" + "y" * 100, "--out", self.path("x.png")],
                 ["--every", "1", "--frames", "2", "--out", self.path("\x1b[1m" + "z" * 200)]]
        for args in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertNotIn("\x1b", result.stderr)
                self.assertIn("...\"", result.stderr)
                self.assertLess(len(result.stderr), 200, result.stderr)

    def test_percent_signs_other_than_frame_numbers_stay_as_written(self):
        result = run("--view", "16x16", "--out", self.path("%s%x%n-%d.png"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(os.listdir(self.dir), ["%s%x%n-0.png"])


def use_render(args):
    global RENDER
    RENDER = args.render


if __name__ == "__main__":
    cases.main(cases.unittest_cases(RenderTool, setup=use_render),
               lambda parser: parser.add_argument("--render", default=RENDER))
