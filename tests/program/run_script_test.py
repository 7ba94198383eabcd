#!/usr/bin/env python3
"""./scripts/run as a new user meets it, on the tree CTest has built (nothing is built
again): a few lines, one a stage, the build's output in the log it names; without a
display the last line is the path of the PNG it rendered, with one the saver's window
opens; a build that fails shows the log's last lines and its name, with the status.

    run_script_test.py --script SCRIPT --build-dir DIR [CASE]"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import png_file  # noqa: E402  (the PNG reader, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

MOST_LINES = 10  # on a built tree


def environment(build_dir, temp, **values):
    """scripts/run's environment: the build folder given, its log and its PNG in the
    case's own folder, and no display unless given."""
    env = xtest.saver_environment(GLIMMERWING_BUILD_DIR=build_dir, TMPDIR=temp,
                                  GLIMMERWING_RUN_LOG=os.path.join(temp, "run.log"), **values)
    if "DISPLAY" not in values:
        env.pop("DISPLAY", None)
    return env


def case_offscreen(args):
    """No display: at most 10 lines, the last the path of a PNG it rendered; the build's
    own lines are in the log, not on the terminal."""
    with tempfile.TemporaryDirectory() as temp:
        run = subprocess.run([args.script], env=environment(args.build_dir, temp), timeout=120,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = run.stdout.splitlines()
        with open(os.path.join(temp, "run.log")) as f:
            log = f.read()
        last = lines[-1] if lines else ""
        picture = None
        if os.path.isfile(last) and os.path.dirname(last) == temp:
            with open(last, "rb") as f:
                picture = png_file.png_stream(f.read())[:2]
        cases.check_all([
            (run.returncode == 0, f"status 0 ({run.returncode})"),
            (0 < len(lines) <= MOST_LINES, f"{len(lines)} lines, at most {MOST_LINES}: {lines}"),
            (picture == (800, 600), f"the last line {last!r} is an 800 by 600 PNG: {picture}"),
            ("Built target" in log and "Built target" not in run.stdout,
             "the build's output is in the log, not on the terminal"),
            (all(line.startswith("run: ") for line in lines[:-1]) and
             any(os.path.join(temp, "run.log") in line for line in lines),
             "every other line is the script's own, and one names the log"),
        ])


def case_window(args):
    """With a display the saver's window opens on it, after as few lines."""
    with tempfile.TemporaryDirectory() as temp, xtest.xvfb(800, 600) as display:
        env = environment(args.build_dir, temp, DISPLAY=display, HOME=temp)
        run = subprocess.Popen([args.script], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
        try:
            window = xtest.find_window(dict(env), "--name", "^Glimmerwing$", seconds=60)
        finally:
            run.send_signal(signal.SIGTERM)  # the script ends in the saver itself
            output, _ = run.communicate(timeout=20)
        lines = output.splitlines()
        cases.check_all([
            (window is not None, "the saver's window opened on the display"),
            (run.returncode == 0, f"SIGTERM ends the saver with 0 ({run.returncode})"),
            (0 < len(lines) <= MOST_LINES and "-window" in lines[-1] and display in lines[-1],
             f"{len(lines)} lines, the last naming the window on {display}: {lines}"),
        ])


def case_failed_build(args):
    """A build that fails: its status, the log's last 20 lines and the log's name; the
    lines before them only in the log."""
    with tempfile.TemporaryDirectory() as temp:
        # A build folder whose build prints 40 lines and fails, as a compiler would.
        build = os.path.join(temp, "build")
        os.mkdir(build)
        with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
            f.write("CMAKE_GENERATOR:INTERNAL=Unix Makefiles\n"
                    f"CMAKE_MAKE_PROGRAM:FILEPATH={shutil.which('make')}\n"
                    "CMAKE_PROJECT_NAME:STATIC=broken\n")
        with open(os.path.join(build, "Makefile"), "w") as f:
            f.write("all:\n\t@for i in $$(seq 1 40); do echo \"compiler line $$i\"; done; "
                    "echo 'error: the last word'; exit 3\n")
        run = subprocess.run([args.script], env=environment(build, temp), timeout=120,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        lines = run.stdout.splitlines()
        log_name = os.path.join(temp, "run.log")
        with open(log_name) as f:
            log = f.read()
        cases.check_all([
            (run.returncode == 2, f"make's status 2 ({run.returncode})"),
            ("error: the last word" in run.stdout and "compiler line 30" in run.stdout and
             "compiler line 10" not in run.stdout, "the log's last lines, not its first"),
            ("compiler line 1\n" in log and "compiler line 40\n" in log,
             "the whole output is in the log"),
            (len(lines) <= MOST_LINES + 20 and lines and log_name in lines[-1],
             f"{len(lines)} lines, the last naming the log: {lines[-1:]}"),
        ])


def add_options(parser):
    parser.add_argument("--script", required=True, help="scripts/run")
    parser.add_argument("--build-dir", required=True, help="the built tree")


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
