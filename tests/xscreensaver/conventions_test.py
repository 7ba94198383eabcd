#!/usr/bin/env python3
"""XScreenSaver's hack conventions on the real binary in Xvfb: -help in every form,
-version in every form (the build's version, one line), the options accepted as no-ops
running exactly like no option, -display opening the display it names, -fps lighting
its corner only when given and growing with the screen's resolution (or Xft.dpi), and
-delay 20000 giving half the frame rate of -delay 10000 (from the saver's own frame
report)."""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

# Every option word the help must name.
OPTIONS = ["-s", "-p WINDOW", "-l WINDOW", "-c", "-a WINDOW", "-window", "-root",
           "-window-id WINDOW", "-quantity", "-colors", "-glow", "-no-glow", "-delay",
           "-fps", "-display", "-visual", "-install", "-noinstall", "-mono", "-x11",
           "-wayland", "-help", "--help", "-version", "--version"] + ["Emerald", "Lapis", "Amber", "Amethyst", "Ruby", "Random", "Cycle"]


def check_help(binary):
    env = xtest.saver_environment()
    env.pop("DISPLAY", None)  # help needs no display
    forms = [["-help"], ["--help"], ["-HELP"], ["-root", "-help"], ["-window-id", "0", "--help"],
             ["/s", "-help"], ["-c", "--help"], ["-quantity", "500", "-help"], ["-bogus", "-help"]]
    for args in forms:
        run = subprocess.run([binary] + args, capture_output=True, text=True, env=env, timeout=10)
        missing = [word for word in OPTIONS if word not in run.stdout]
        xtest.check(run.returncode == 0 and run.stderr == "" and not missing
                    and run.stdout.startswith("usage: glimmerwing "),
                    f"{' '.join(args)}: status {run.returncode}, help lists every option "
                    f"(missing {missing}) {run.stderr.strip()}")


def check_version(binary, version):
    """-version wherever it stands: the build's version, one line on stdout, status 0;
    -help wins over it; after "/" it is no option."""
    env = xtest.saver_environment()
    env.pop("DISPLAY", None)  # the version needs no display
    env.pop("WAYLAND_DISPLAY", None)
    rows = []
    for args in (["-version"], ["--version"], ["-VERSION"], ["-root", "--Version"],
                 ["-window-id", "0", "-version"], ["-bogus", "-version"],
                 ["-quantity", "500", "-version"]):
        run = subprocess.run([binary] + args, capture_output=True, text=True, env=env, timeout=10)
        rows.append((run.returncode == 0 and run.stdout == f"glimmerwing {version}\n"
                     and run.stderr == "",
                     f"{' '.join(args)}: status {run.returncode}, {run.stdout!r} {run.stderr.strip()}"))
    run = subprocess.run([binary, "-version", "-help"], capture_output=True, text=True, env=env,
                         timeout=10)
    rows.append((run.returncode == 0 and run.stdout.startswith("usage: glimmerwing "),
                 f"-version -help: the help, status {run.returncode}"))
    run = subprocess.run([binary, "/version"], capture_output=True, text=True, env=env, timeout=10)
    rows.append((run.returncode == 255 and 'unknown option: "/version"' in run.stderr,
                 f"/version: unknown, status {run.returncode} {run.stderr.strip()}"))
    cases.check_all(rows)


class Run:
    """The saver drawing into a window of the test's own, with a private $HOME."""

    def __init__(self, binary, display, args, env_display=None, report=False):
        self.home = xtest.private_home()
        env = xtest.saver_environment(DISPLAY=env_display or display, HOME=self.home)
        if report:
            env["GLIMMERWING_FRAME_REPORT"] = "1"
        self.process = subprocess.Popen([binary] + args, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)

    def end(self):
        """SIGTERM: (running until then, exit status, stderr)."""
        running = self.process.poll() is None
        took = xtest.stop(self.process)
        out, err = self.process.communicate()
        shutil.rmtree(self.home, ignore_errors=True)
        return running and took is not None, self.process.returncode, err


def lit_after_start(display, window, timeout=15.0):
    """The window's lit share once the saver has drawn, or the last one seen at the timeout
    (a loaded machine may take seconds to start)."""
    deadline = time.monotonic() + timeout
    while True:
        time.sleep(0.25)
        lit = xtest.screenshot(display, window).lit_fraction()
        if lit > 0.001 or time.monotonic() > deadline:
            return lit


def check_no_ops(binary, display, xlib):
    """The options accepted as no-ops run exactly like no option."""
    window = xlib.make_window(200, 150, 10, 10)
    base = ["-window-id", hex(window), "-no-glow"]
    rows = [[], ["-visual", "default"], ["-visual", "best"], ["-visual", "0x21"],
            ["-visual", "TrueColor"], ["-install"], ["-noinstall"], ["-mono"],
            ["-display", display]]
    for extra in rows:
        run = Run(binary, display, base + extra)
        lit = lit_after_start(display, window)
        running, status, err = run.end()
        xtest.check(running and status == 0 and err == "" and lit > 0.001,
                    f"{' '.join(extra) or 'no option'}: draws ({lit:.4f}) and SIGTERM ends it "
                    f"with 0 like no option (status {status}) {err.strip()}")
    xlib.destroy_window(window)


def check_display(binary, display, xlib):
    """-display wins over $DISPLAY: with a $DISPLAY of no server it still draws; a
    display of no server, or none at all, gives one line."""
    window = xlib.make_window(200, 150, 10, 10)
    base = ["-window-id", hex(window), "-no-glow"]
    run = Run(binary, display, base + ["-display", display], env_display=":31999")
    lit = lit_after_start(display, window)
    running, status, err = run.end()
    xtest.check(running and status == 0 and lit > 0.001,
                f"-display {display} opens that display, not $DISPLAY ({lit:.4f}) {err.strip()}")
    done = subprocess.run([binary, "-root", "-display", ":31999"], capture_output=True,
                          text=True, timeout=10, env=xtest.saver_environment(DISPLAY=display))
    xtest.check(done.returncode == 1 and done.stderr.count("\n") == 1 and ":31999" in done.stderr,
                f"-display of no server: one line, status 1 ({done.returncode}) {done.stderr.strip()}")
    unset = xtest.saver_environment()
    unset.pop("DISPLAY", None)
    done = subprocess.run([binary, "-root"], capture_output=True, text=True, timeout=10, env=unset)
    xtest.check(done.returncode == 1 and done.stderr.count("\n") == 1
                and "DISPLAY is not set" in done.stderr,
                f"no $DISPLAY and no -display: one line that says so, status 1 ({done.returncode}) "
                f"{done.stderr.strip()}")
    xlib.destroy_window(window)


def white_pixels(image, box):
    return sum(1 for row in image.rgb_rows(box) for pixel in row if min(pixel) >= 250)


def check_fps(binary, display, xlib):
    window = xlib.make_window(320, 240, 0, 0)
    corner = (0, 0, 60, 24)  # where the frame rate is drawn: the window's top-left
    counts = {}
    for fps in (False, True):
        # Many butterflies, so that without -fps the corner is not dark by chance alone.
        args = ["-window-id", hex(window), "-quantity", "100", "-colors", "Amber", "-no-glow"]
        run = Run(binary, display, args + (["-fps"] if fps else []))
        lit_after_start(display, window)
        time.sleep(1.0)  # a few frames more, so that the meter has shown a rate
        counts[fps] = []
        for _ in range(3):
            counts[fps].append(white_pixels(xtest.screenshot(display, window), corner))
            time.sleep(0.3)
        running, status, err = run.end()
        xtest.check(running and status == 0 and err == "",
                    f"-fps {fps}: runs and ends with 0 {err.strip()}")
    # Overlapping butterflies can add up to white here and there; the text lights far more.
    xtest.check(min(counts[True]) >= 100 and 4 * max(counts[False]) < min(counts[True]),
                f"-fps draws white text in its corner ({counts[True]} white pixels), absent "
                f"without it ({counts[False]})")
    xlib.destroy_window(window)


# Each row: the Xvfb's resolution, the Xft.dpi given to its resource database (None:
# none), and the -fps text's scale: cells of 3 by scale pixels, 4 by scale from the edge.
FPS_SCALE_ROWS = [
    ("a screen of 96 dpi", "96", None, 1),
    ("a screen of 192 dpi", "192", None, 2),
    ("Xft.dpi 192 on a screen of 96", "96", "192", 2),
    ("Xft.dpi 96 on a screen of 288", "288", "96", 1),
]


def text_extent(image, box):
    """The rectangle (left, top, right, bottom) around the rows and columns of box that
    hold at least 3 white pixels, or None."""
    rows = [[min(pixel) >= 250 for pixel in row] for row in image.rgb_rows(box)]
    lit_rows = [y for y, row in enumerate(rows) if sum(row) >= 3]
    lit_columns = [x for x in range(len(rows[0])) if sum(row[x] for row in rows) >= 3]
    if not lit_rows or not lit_columns:
        return None
    return (lit_columns[0], lit_rows[0], lit_columns[-1] + 1, lit_rows[-1] + 1)


def check_fps_scale(args):
    """The -fps text grows with the screen's resolution, or with the desktop's Xft.dpi
    where it is set: a 5-cell-high text 15 pixels high at 96 dpi, 30 at 192."""
    for what, dpi, xft_dpi, scale in FPS_SCALE_ROWS:
        with xtest.xvfb(640, 480, extra=("-dpi", dpi)) as display:
            if xft_dpi is not None:
                subprocess.run(["xrdb", "-display", display, "-nocpp", "-merge"], check=True,
                               input=f"Xft.dpi: {xft_dpi}\n", text=True, timeout=20)
            xlib = xtest.Xlib(display)
            window = xlib.make_window(320, 240, 0, 0)
            # Few red butterflies without glow: no white of their own in the corner.
            run = Run(args.binary, display, ["-window-id", hex(window), "-fps", "-quantity", "0",
                                             "-colors", "Ruby", "-no-glow"])
            want = (4 * scale, 4 * scale, (4 + 15) * scale)  # left, top, bottom
            seen = []

            def text_at_scale():
                seen[:] = [text_extent(xtest.screenshot(display, window), (0, 0, 320, 80))]
                return seen[0] is not None and (seen[0][0], seen[0][1], seen[0][3]) == want

            shown = xtest.wait_for(text_at_scale, 15.0, step=0.25)
            running, status, err = run.end()
            xlib.destroy_window(window)
            xlib.close()
            xtest.check(shown and running and status == 0 and err == "",
                        f"{what}: the text's left, top and bottom at {want} pixels (seen {seen[0] if seen else None}), ends with 0 "
                        f"{err.strip()}")


def frame_rate(binary, display, delay):
    run = Run(binary, display, ["-root", "-no-glow", "-quantity", "0", "-delay", str(delay)],
              report=True)
    time.sleep(4.0)
    running, status, err = run.end()
    found = re.search(r"(\d+) frames in ([\d.]+) s: ([\d.]+) frames per second", err)
    xtest.check(running and status == 0 and found is not None,
                f"-delay {delay}: runs, ends with 0 and reports its frames {err.strip()!r}")
    return float(found.group(3))


def check_delay(binary, display, xlib):
    fast = frame_rate(binary, display, 10000)
    slow = frame_rate(binary, display, 20000)
    # A ratio, not a timing goal; wide, so that a loaded machine cannot fail it.
    xtest.check(1.5 <= fast / slow <= 2.5,
                f"-delay 20000 halves the frame rate of -delay 10000: {fast:.1f} against "
                f"{slow:.1f} frames per second (ratio {fast / slow:.2f})")


CASES = {
    "help": lambda args: check_help(args.binary),
    "version": lambda args: check_version(args.binary, args.project_version),
    "no_ops": xtest.xvfb_case(check_no_ops),
    "display": xtest.xvfb_case(check_display),
    "fps": xtest.xvfb_case(check_fps),
    "fps_scale": check_fps_scale,
    "delay": xtest.xvfb_case(check_delay),
}


if __name__ == "__main__":
    def add_options(parser):
        parser.add_argument("--binary", required=True)
        parser.add_argument("--project-version", required=True)

    cases.main(CASES, add_options)
