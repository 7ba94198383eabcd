"""End-to-end tests of the Wayland saver in a private headless sway: it covers every
output (another client's fullscreen window too) with butterflies in the colours
asked for, follows outputs added and resized (200 times with the memory and GL names
it started with), runs on while the keyboard moves between its outputs and ends when a
screen locker (swaylock) takes the input, draws a scaled output at its full resolution (the -fps text too, as
large to the eye as at scale 1), draws each output at
the pace of that output's frame callbacks (while saving power every other tick of that
pace, the others undrawn), closes on a key, a button or a large
pointer move but not on a small one, draws nothing while hidden and answers SIGTERM
then, falls back to a fullscreen xdg_toplevel, runs -window as an ordinary window, and
is started by swayidle. A compositor that never answers, or stops while the saver
draws, never holds it; without OpenGL it covers the screen in black and closes as
usual; the dialog says in its own words that its compositor went.

    saver_test.py --binary SAVER --pointer-tool TOOL --window-tool TOOL
                  --gl-name-count LIBRARY [CASE]"""

import json
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sway_harness import Sway, check, check_flock_colour, fail, finish, wait_for  # noqa: E402
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the mute socket, in tests/support)
from system_bus import start_system_bus  # noqa: E402

WIDTH, HEIGHT = 1920, 1080
START_SECONDS = 20   # generous: the sanitizer build on a loaded machine starts slowly
CLOSE_SECONDS = 5
LIT_THRESHOLD = 24   # a channel above this is light, not the black background
WHITE_THRESHOLD = 250
NO_LAYER_SHELL = {"GLIMMERWING_NO_LAYER_SHELL": "1"}
HIDDEN_SECONDS = 6


def is_flock(share):
    """Butterflies on black: some light, but far from a lit screen or a white window."""
    return 0.002 < share < 0.6


def wait_for_flock(sway, saver, output=None, box=None, seconds=START_SECONDS, scheme=None):
    """Waits until a screenshot (of the output, in the box) shows a flock, of the
    scheme's colour when one is given."""
    shares, shots = [], []

    def flock_seen():
        if saver.poll() is not None:
            return True
        shots[:] = [sway.screenshot(output)]
        shares.append(shots[0].lit_fraction(LIT_THRESHOLD, box))
        return is_flock(shares[-1])

    wait_for(flock_seen, seconds, step=0.2)
    if saver.poll() is not None:
        fail(f"the saver ended early with {saver.returncode}: {saver.stderr.read()}")
    check(shares and is_flock(shares[-1]),
          f"butterflies on {output or 'the screen'} (lit share {shares[-1] if shares else None:.4f})")
    if scheme is not None:
        check_flock_colour(shots[0], scheme, box)


def saver_views(sway):
    """How many windows of the saver the compositor's tree holds (xdg_toplevels only;
    layer surfaces are not windows)."""
    return sway.swaymsg("-t", "get_tree").count('"app_id": "glimmerwing"')


def frame_seconds(stderr_text):
    """The seconds between the first and the last frame, from the frame report."""
    match = re.search(r"(\d+) frames in ([0-9.]+) s", stderr_text)
    if match is None:
        fail("no frame report in: " + stderr_text)
    return float(match.group(2))


def expect_exit(saver, status, what):
    code = finish(saver, CLOSE_SECONDS)
    check(code == status, f"{what}: the saver ended with {code} (wanted {status}) {saver.stderr.read()}")


# --- cases ----------------------------------------------------------------------------

def test_covers_fullscreen_window(args):
    """Over another client's fullscreen white window the screen turns to a dark flock,
    corner to corner, as an overlay (no window of its own)."""
    with Sway(args.binary, args.pointer_tool) as sway:
        window = sway.start([args.window_tool])
        # White, not just lit: the empty desktop is grey.
        wait_for(lambda: sway.screenshot().lit_fraction(WHITE_THRESHOLD) > 0.99, START_SECONDS)
        check(sway.screenshot().lit_fraction(WHITE_THRESHOLD) > 0.99, "the white window fills the screen")
        saver = sway.start_saver()
        wait_for_flock(sway, saver)
        shot = sway.screenshot()
        # A butterfly may sit on a corner, but white (every channel full) is the window's.
        def white_share(x0, y0):
            box = [shot.pixel(x, y) for x in range(x0, x0 + 16) for y in range(y0, y0 + 16)]
            return sum(1 for c in box if min(c) >= WHITE_THRESHOLD) / len(box)
        corners = [white_share(x, y) for x in (0, WIDTH - 16) for y in (0, HEIGHT - 16)]
        check(all(share < 0.5 for share in corners), f"no white left in the corners {corners}")
        check(saver_views(sway) == 0, "an overlay surface, not a window")
        sway.keys("a", repeats=3)
        expect_exit(saver, 0, "a key")
        window.kill()


# Each case: the pointer steps after the flock shows, and whether the saver must end.
CLOSING_CASES = [
    ("a 3 px pointer move", ("pointer", "rel:3,0", "rel:0,-3", "wait:600"), False),
    ("a key", ("keys", "Escape"), True),
    ("a button", ("pointer", "click"), True),
    ("a 40 px pointer move", ("pointer", "rel:40,0"), True),
    ("a 6 px pointer move", ("pointer", "rel:0,6"), True),
]


def test_closing_rules(args):
    """A key, a button and moves beyond 5 px end the saver with 0; 3 px do not."""
    with Sway(args.binary, args.pointer_tool) as sway:
        sway.pointer(f"abs:{WIDTH // 2},{HEIGHT // 2},{WIDTH},{HEIGHT}")
        for what, (kind, *steps), ends in CLOSING_CASES:
            saver = sway.start_saver()
            wait_for_flock(sway, saver)
            if kind == "keys":
                sway.keys(*steps, repeats=3)
            else:
                sway.pointer(*steps)
            if ends:
                expect_exit(saver, 0, what)
            else:
                time.sleep(0.5)
                check(saver.poll() is None, f"{what} leaves the saver running")
                saver.send_signal(signal.SIGTERM)
                expect_exit(saver, 0, "SIGTERM after " + what)


def test_added_output(args):
    """An output added while the saver runs is covered too, and the first stays so;
    both show the green of -colors Emerald."""
    with Sway(args.binary, args.pointer_tool) as sway:
        saver = sway.start_saver("-s", "-colors", "Emerald")
        wait_for_flock(sway, saver, "HEADLESS-1", scheme="Emerald")
        sway.swaymsg("create_output")
        wait_for_flock(sway, saver, "HEADLESS-2", scheme="Emerald")
        wait_for_flock(sway, saver, "HEADLESS-1")
        sway.keys("space", repeats=3)
        expect_exit(saver, 0, "a key with two outputs")


def cpu_ticks(pid):
    """The process's user and system CPU ticks, from /proc/PID/stat; one that has ended
    and is not yet waited for keeps its final ticks there."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def ended_unwaited(process):
    """Whether the process and all its threads have ended, leaving it to be waited for
    (its first thread alone shows as a zombie while the others still run)."""
    return os.waitid(os.P_PID, process.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def held_keyboard(sway):
    """A keyboard on the seat for a minute (wtype's, sleeping): a headless sway has no
    keyboard of its own, and without one no client has the keyboard's focus."""
    keyboard = sway.start(["wtype", "-s", "60000"])
    check(wait_for(lambda: "keyboard" in sway.swaymsg("-t", "get_seats"), START_SECONDS),
          "a keyboard on the seat")
    return keyboard


def test_focus_between_outputs(args):
    """The pointer set on the other output's surface and the keyboard's focus moved
    there, to and fro, leave the saver running: both only went from one of its surfaces
    to another."""
    with Sway(args.binary, args.pointer_tool) as sway:
        sway.swaymsg("create_output")
        keyboard = held_keyboard(sway)
        # The middle of HEADLESS-1, the left one of the two side by side.
        sway.pointer(f"abs:{WIDTH // 2},{HEIGHT // 2},{2 * WIDTH},{HEIGHT}")
        saver = sway.start_saver()
        wait_for_flock(sway, saver, "HEADLESS-1")
        wait_for_flock(sway, saver, "HEADLESS-2")
        rects = {o["name"]: o["rect"] for o in json.loads(sway.swaymsg("-t", "get_outputs"))}
        for output in ("HEADLESS-2", "HEADLESS-1", "HEADLESS-2"):
            rect = rects[output]
            # Set on another surface, the pointer enters it there: no motion to close on.
            sway.swaymsg("seat", "seat0", "cursor", "set", str(rect["x"] + rect["width"] // 2),
                         str(rect["y"] + rect["height"] // 2))
            sway.swaymsg("focus", "output", output)
            time.sleep(0.8)
            check(saver.poll() is None, f"pointer and focus on {output}: the saver runs on")
        sway.keys("space", repeats=3)
        expect_exit(saver, 0, "a key after the moves")
        keyboard.kill()
        keyboard.wait()


LOCK_SECONDS = 1.0  # the saver ends within this of the lock taking hold


def lock_over_saver(args, *saver_args):
    """Starts swaylock (sway 1.7: its input inhibitor and a layer surface over every
    output) over a running saver; -> (how long the saver took to end after the lock, its
    status, its lines, its CPU ticks in the second before the lock and in the half
    second after its end, the lock's pixel)."""
    sway = Sway(args.binary, args.pointer_tool)
    if os.geteuid() == 0:
        # swaylock's password checker needs an account: for a uid without one it exits
        # at once and swaylock spins on its closed pipe.
        sway.uid = pwd.getpwnam(xtest.ensure_test_user()).pw_uid
    with sway:
        keyboard = held_keyboard(sway)
        sway.pointer(f"abs:{WIDTH // 2},{HEIGHT // 2},{WIDTH},{HEIGHT}")
        saver = sway.start_saver(*saver_args)
        wait_for_flock(sway, saver)
        before = cpu_ticks(saver.pid)
        time.sleep(1)
        flying = cpu_ticks(saver.pid) - before
        # -f: swaylock's first process ends once the screen is locked.
        locker = subprocess.Popen(sway.command(["swaylock", "-f", "-c", "ff0000"]),
                                  env=sway.environment(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check(locker.wait(START_SECONDS) == 0, "swaylock has locked the screen")
        locked = time.monotonic()
        gone = wait_for(lambda: ended_unwaited(saver), LOCK_SECONDS + 10, step=0.01)
        took = time.monotonic() - locked if gone else None
        ended = cpu_ticks(saver.pid)
        time.sleep(0.5)
        after = cpu_ticks(saver.pid)
        status = finish(saver, CLOSE_SECONDS)
        lines = saver.stderr.read().splitlines()
        red = sway.screenshot().pixel(WIDTH // 2, 40)
        keyboard.kill()
        keyboard.wait()
        return took, status, lines, (flying, after - ended), red


def lock_checks(took, status, lines, red):
    return [
        (red == (255, 0, 0), f"the lock's red shows ({red})"),
        (took is not None and took <= LOCK_SECONDS and status == 0,
         f"the saver ended {'never' if took is None else f'{took:.2f} s'} after the lock "
         f"(at most {LOCK_SECONDS} s) with {status}"),
        (len(lines) == 1 and "another client took the" in lines[0] and "stands aside" in lines[0],
         f"one line says why: {lines}"),
    ]


def test_screen_locker(args):
    """swaylock started over a running saver ends the saver within a second of locking,
    with one line and status 0; its CPU time, growing while it flew, grows no more."""
    took, status, lines, (flying, grew), red = lock_over_saver(args)
    cases.check_all(lock_checks(took, status, lines, red) + [
        (flying > 0 and grew == 0,
         f"its CPU time grew by {flying} ticks in the second before the lock, by {grew} in "
         f"the half second after it ended"),
    ])


def test_screen_locker_between_frames(args):
    """A saver that ticks once in 10 s (-delay 10000000) still ends within a second of
    the lock: the judgement of the taken input wakes it, not its next frame."""
    took, status, lines, _, red = lock_over_saver(args, "-s", "-delay", "10000000")
    cases.check_all(lock_checks(took, status, lines, red))


def test_output_resize(args):
    """An output grown from 1280x720 to 1920x1080 is covered whole, the white window
    behind never showing, and the flock spreads into the new area."""
    with Sway(args.binary, args.pointer_tool, width=1280, height=720) as sway:
        window = sway.start([args.window_tool])
        saver = sway.start_saver()
        wait_for_flock(sway, saver)
        sway.swaymsg("output", "HEADLESS-1", "resolution", f"{WIDTH}x{HEIGHT}")
        wait_for(lambda: sway.screenshot().width == WIDTH, START_SECONDS)
        check(sway.screenshot().width == WIDTH, "the output has grown")
        new_area = [(1280, 0, WIDTH, HEIGHT), (0, 720, 1280, HEIGHT)]

        def covered_and_drawn():
            shot = sway.screenshot()
            shares = [shot.lit_fraction(LIT_THRESHOLD, box) for box in new_area]
            return all(s < 0.6 for s in shares) and any(s > 0 for s in shares)

        check(wait_for(covered_and_drawn, START_SECONDS, step=0.2),
              "the new area is dark, with butterflies in it")
        wait_for_flock(sway, saver)
        sway.keys("a", repeats=3)
        expect_exit(saver, 0, "a key after the resize")
        window.kill()


def test_output_rebuilds(args):
    """An output given a new resolution 200 times has the saver rebuilt each time on it,
    keeping to the same texture and list names and, after the first rebuilds, to the
    same memory (names counted by tests/support/gl_name_count.c, preloaded)."""
    with Sway(args.binary, args.pointer_tool, width=1280, height=720) as sway:
        counter = sway.copy(args.gl_name_count, "gl_name_count.so")
        names_path = os.path.join(sway.root, "names")
        sanitizer = os.environ.get("ASAN_OPTIONS")
        saver = sway.start_saver("-s", "-glow", LD_PRELOAD=counter, GL_NAME_COUNT_OUT=names_path,
                                 # The sanitizer's quarantine would hold freed memory
                                 # back and count as growth across the rebuilds.
                                 **({"ASAN_OPTIONS": sanitizer + ":verify_asan_link_order=0"
                                     ":quarantine_size_mb=0"}
                                    if sanitizer is not None else {}))

        def names():
            """(savers built, live texture names, live list names)."""
            try:
                with open(names_path) as f:
                    built, textures, lists = (int(word) for word in f.read().split())
                    return built, textures, lists
            except (OSError, ValueError):
                return 0, 0, 0

        check(wait_for(lambda: names()[0] >= 1 or saver.poll() is not None, START_SECONDS)
              and saver.poll() is None, f"the saver is built on the output ({names()})")
        first = names()
        settled = None
        for rebuild in range(1, xtest.REBUILDS + 1):
            width, height = xtest.REBUILD_SIZES[rebuild % len(xtest.REBUILD_SIZES)]
            sway.swaymsg("output", "HEADLESS-1", "resolution", f"{width}x{height}")
            if not wait_for(lambda: names()[0] > rebuild, 10, 0.01):
                fail(f"resolution {rebuild}, {width}x{height}: no rebuild ({names()})")
            if rebuild == xtest.REBUILDS_SETTLED:
                settled = xtest.resident_kib(saver.pid), names()
        last = xtest.resident_kib(saver.pid), names()
        cases.check_all([
            (first[1:] == settled[1][1:] == last[1][1:],
             f"live texture and list names after 0, {xtest.REBUILDS_SETTLED} and {xtest.REBUILDS} rebuilds: "
             f"{first[1:]}, {settled[1][1:]}, {last[1][1:]}"),
            (last[0] - settled[0] <= xtest.RESIDENT_SLACK_KIB,
             f"resident memory after {xtest.REBUILDS_SETTLED} and {xtest.REBUILDS} rebuilds: {settled[0]} and "
             f"{last[0]} KiB"),
        ])
        saver.send_signal(signal.SIGTERM)
        check(finish(saver, CLOSE_SECONDS) == 0, "SIGTERM ends it with 0 after its rebuilds")


def uniform_block_share(shot):
    """Share of the lit 2x2 pixel blocks (at even positions) whose four pixels are the
    same: all of them when a half-size frame was scaled up to the screen."""
    lit = uniform = 0
    for y in range(0, shot.height - 1, 2):
        for x in range(0, shot.width - 1, 2):
            block = (shot.pixel(x, y), shot.pixel(x + 1, y), shot.pixel(x, y + 1), shot.pixel(x + 1, y + 1))
            if max(max(pixel) for pixel in block) <= LIT_THRESHOLD:
                continue
            lit += 1
            uniform += all(pixel == block[0] for pixel in block)
    return uniform / lit if lit else 1.0


# Each case: the output's scale before the saver starts, and after it shows a flock.
SCALE_CASES = [
    ("scale 2 from the start", "2", None),
    ("scale 2 while it runs", "1", "2"),
]
# At scale 2 a pointer step of N is N surface coordinates: 4.2 from where the pointer
# entered keep the saver, 6.7 end it.
SCALED_MOVES = [("rel:3,0", "rel:0,-3", "wait:600"), ("rel:0,9",)]


def test_output_scale(args):
    """On an output of scale 2 the saver draws at the output's full resolution, not a
    half-size frame scaled up (grim captures in the output's pixels), and the pointer's
    5 px are the compositor's surface coordinates."""
    with Sway(args.binary, args.pointer_tool) as sway:
        for what, before, after in SCALE_CASES:
            sway.swaymsg("output", "HEADLESS-1", "scale", before)
            # A quarter of the way in: inside the output at either scale, so that the
            # scale's change does not push the pointer to the output's edge.
            sway.pointer(f"abs:{WIDTH // 4},{HEIGHT // 4},{WIDTH},{HEIGHT}")
            saver = sway.start_saver()
            wait_for_flock(sway, saver)
            if after is not None:
                sway.swaymsg("output", "HEADLESS-1", "scale", after)
            shares = []

            def sharp():
                shot = sway.screenshot()
                shares.append(uniform_block_share(shot) if shot.width == WIDTH else 1.0)
                return shares[-1] < 0.9

            check(wait_for(sharp, START_SECONDS, step=0.5),
                  f"{what}: a full-resolution flock (uniform 2x2 share {shares[-1]:.3f})")
            wait_for_flock(sway, saver)
            small, large = SCALED_MOVES
            sway.pointer(*small)
            time.sleep(0.5)
            check(saver.poll() is None, f"{what}: a 4 px pointer move leaves the saver running")
            sway.pointer(*large)
            expect_exit(saver, 0, f"{what}: a 7 px pointer move")


def white_extent(shot, box):
    """The rectangle (left, top, right, bottom) around the rows and columns of box that
    hold at least 3 white pixels, or None."""
    rows = [[min(row[i:i + 3]) >= WHITE_THRESHOLD for i in range(0, len(row), 3)]
            for row in shot.rows(box)]
    lit_rows = [y for y, row in enumerate(rows) if sum(row) >= 3]
    lit_columns = [x for x in range(len(rows[0])) if sum(row[x] for row in rows) >= 3]
    if not lit_rows or not lit_columns:
        return None
    return (lit_columns[0], lit_rows[0], lit_columns[-1] + 1, lit_rows[-1] + 1)


def test_frame_rate_scale(args):
    """-fps draws its text as large to the eye at scale 2 as at scale 1: 5 cells of 3
    pixels and 4 pixels from the corner at 1x, each twice that many pixels at 2x."""
    with Sway(args.binary, args.pointer_tool) as sway:
        for scale in (1, 2):
            sway.swaymsg("output", "HEADLESS-1", "scale", str(scale))
            # Few red butterflies without glow: no white of their own in the corner.
            saver = sway.start_saver("-s", "-fps", "-quantity", "0", "-colors", "Ruby",
                                     "-no-glow")
            want = (4 * scale, 4 * scale, (4 + 15) * scale)  # left, top, bottom
            seen = [None]

            def text_at_scale():
                seen[0] = white_extent(sway.screenshot(), (0, 0, 400, 100))
                return seen[0] is not None and (seen[0][0], seen[0][1], seen[0][3]) == want

            shown = wait_for(text_at_scale, START_SECONDS, step=0.25)
            if saver.poll() is not None:
                fail(f"the saver ended early with {saver.returncode}: {saver.stderr.read()}")
            saver.send_signal(signal.SIGTERM)
            status = finish(saver, CLOSE_SECONDS)
            check(shown and status == 0,
                  f"scale {scale}: the text's left, top and bottom at {want} pixels (seen "
                  f"{seen[0]}), SIGTERM ends it with {status}")


# Each case: the environment of the saver, how its surface is hidden. (Headless sway
# keeps answering an overlay's frame callbacks even on a disabled or powered-off
# output, so only a toplevel can be hidden there.)
HIDDEN_CASES = [
    ("a toplevel on another workspace", NO_LAYER_SHELL, ("workspace", "2")),
]


def test_sigterm_while_hidden(args):
    """While its surface is hidden the saver draws nothing at all (no frame callback
    comes) and SIGTERM still ends it at once, with 0; shown again, it draws again."""
    for what, env, hide in HIDDEN_CASES:
        with Sway(args.binary, args.pointer_tool) as sway:
            started = time.monotonic()
            saver = sway.start_saver(GLIMMERWING_FRAME_REPORT="1", **env)
            wait_for_flock(sway, saver)
            sway.swaymsg(*hide)
            hidden_at = time.monotonic()
            time.sleep(HIDDEN_SECONDS)
            check(saver.poll() is None, f"{what}: the saver runs on")
            saver.send_signal(signal.SIGTERM)
            code = finish(saver, 2)
            err = saver.stderr.read()
            check(code == 0, f"{what}: SIGTERM ended it with {code} {err}")
            # The frames end with the hiding (the compositor's last callback may come a
            # frame or two later); drawing on would have gone on for HIDDEN_SECONDS more.
            drawn = frame_seconds(err)
            check(drawn < hidden_at - started + 0.3, f"{what}: no frames while hidden ({drawn:.2f} s of frames, "
                  f"hidden {hidden_at - started:.2f} s after the start)")
            sway.swaymsg("workspace", "1")
            saver = sway.start_saver(**env)
            wait_for_flock(sway, saver)
            sway.swaymsg(*hide)
            time.sleep(1)
            sway.swaymsg("workspace", "1")
            wait_for_flock(sway, saver)
            saver.send_signal(signal.SIGTERM)
            expect_exit(saver, 0, f"{what}, shown again: SIGTERM")


def surface_rates(stderr_text):
    """Each surface's frames per second by output name, from the frame report."""
    return {name: float(rate) for name, rate in
            re.findall(r"surface \d+ \(([^)]*)\): \d+ frames, ([0-9.]+) per second", stderr_text)}


def measured_rates(sway, seconds=4.0, *args, **env):
    """The whole report's rate and each surface's of a run of seconds without glow."""
    saver = sway.start_saver("-s", "-no-glow", *args, GLIMMERWING_FRAME_REPORT="1", **env)
    wait_for_flock(sway, saver)
    time.sleep(seconds)
    saver.send_signal(signal.SIGTERM)
    code = finish(saver, CLOSE_SECONDS)
    report = saver.stderr.read()
    rate = re.search(r"([0-9.]+) frames per second", report)
    check(code == 0 and rate is not None, f"a frame report: status {code}, {report.strip()}")
    return float(rate.group(1)), surface_rates(report), report.strip()


# Frame rates are a behaviour check, not a speed goal: the bounds hold on a loaded
# machine, and a saver drawing on its own 10 ms schedule (100 a second) breaks them.
MOST_AT_60_HZ = 64
LEAST_AT_60_HZ = 30


def test_paced_by_callbacks(args):
    """On a 60 Hz output the saver draws at most about 60 frames a second (one per
    frame callback), not the 100 of its 10 ms schedule; with a 60 Hz and a 30 Hz output
    each surface keeps the pace of its own output, the slow one holding back neither."""
    with Sway(args.binary, args.pointer_tool, width=1280, height=720) as sway:
        sway.swaymsg("output", "HEADLESS-1", "mode", "1280x720@60Hz")
        rate, _, report = measured_rates(sway)
        check(LEAST_AT_60_HZ <= rate <= MOST_AT_60_HZ, f"one 60 Hz output: {rate} frames a second ({report})")
        sway.swaymsg("create_output")
        sway.swaymsg("output", "HEADLESS-2", "mode", "1280x720@30Hz")
        _, rates, report = measured_rates(sway)
        fast, slow = rates.get("HEADLESS-1", 0.0), rates.get("HEADLESS-2", 0.0)
        check(LEAST_AT_60_HZ <= fast <= MOST_AT_60_HZ and 10 <= slow <= MOST_AT_60_HZ / 2 and fast > 1.5 * slow,
              f"60 Hz and 30 Hz outputs: {fast} and {slow} frames a second ({report})")


POWER_SERVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "posix",
                             "power_service.py")


def test_power_saving_skips_drawing(args):
    """In the power-saver profile (python-dbusmock's power-profiles-daemon on a private
    system bus) a 60 Hz output's surface still ticks at the pace of its frame callbacks,
    as at the full rate, and draws every other tick: the undrawn ticks commit their frame
    callback alone, and the compositor answers them as it answers frames."""
    folder = tempfile.mkdtemp(prefix="glimmerwing-wayland-bus-")
    os.chmod(folder, 0o755)  # the compositor's user reaches the bus's socket
    daemon, address = start_system_bus(folder, every_user=True)
    service = subprocess.Popen(
        [sys.executable, POWER_SERVICE, "--template", "power_profiles_daemon",
         "--properties", json.dumps({"ActiveProfile": "power-saver"})],
        env=dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address), stdout=subprocess.DEVNULL)
    try:
        sway = Sway(args.binary, args.pointer_tool, width=1280, height=720)
        if os.geteuid() == 0:
            # The bus turns away a uid without an account: sway and the saver run as the
            # tests' own user.
            sway.uid = pwd.getpwnam(xtest.ensure_test_user()).pw_uid
        with sway:
            sway.swaymsg("output", "HEADLESS-1", "mode", "1280x720@60Hz")
            frames, _, report = measured_rates(sway, 4.0, DBUS_SYSTEM_BUS_ADDRESS=address)
            found = re.search(r"frames in ([0-9.]+) s: .*, ([0-9.]+) ticks per second", report)
            span, ticks = (float(found.group(1)), float(found.group(2))) if found else (0.0, 0.0)
            check(span >= 3.0, f"frames drawn throughout the 4 s, never stalled ({report})")
            check(LEAST_AT_60_HZ <= ticks <= MOST_AT_60_HZ,
                  f"the ticks at the 60 Hz output's pace: {ticks} a second ({report})")
            check(0.45 <= frames / ticks <= 0.55,
                  f"every other tick drawn: {frames} frames a second of {ticks} ticks ({report})")
    finally:
        for process in (service, daemon):
            process.terminate()
            process.wait(10)
        shutil.rmtree(folder, ignore_errors=True)


def test_toplevel_fallback(args):
    """Without the layer shell the saver is a fullscreen xdg_toplevel: it covers the
    screen, closes on a key, and ends with 0 when the compositor closes it."""
    with Sway(args.binary, args.pointer_tool) as sway:
        window = sway.start([args.window_tool])
        saver = sway.start_saver(**NO_LAYER_SHELL)
        wait_for_flock(sway, saver)
        check(saver_views(sway) == 1, "one fullscreen window of the saver")
        sway.keys("a", repeats=3)
        expect_exit(saver, 0, "a key")
        saver = sway.start_saver(**NO_LAYER_SHELL)
        wait_for_flock(sway, saver)
        sway.swaymsg("[app_id=glimmerwing]", "kill")
        expect_exit(saver, 0, "the compositor's close")
        window.kill()


def window_node(sway):
    """The saver's window in the compositor's tree (a dictionary), or None."""
    def walk(node):
        if node.get("app_id") == "glimmerwing":
            return node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found = walk(child)
            if found is not None:
                return found
        return None
    return walk(json.loads(sway.swaymsg("-t", "get_tree")))


# Each case: what is done to the window, and whether the saver must end with 0.
WINDOW_CLOSING_CASES = [
    ("the key a", ("keys", "a"), False),
    ("a click", ("pointer", "click"), False),
    ("a 40 px pointer move", ("pointer", "rel:40,0"), False),
    ("Escape", ("keys", "Escape"), True),
    ("q", ("keys", "q"), True),
    ("the compositor's close", ("swaymsg", "[app_id=glimmerwing]", "kill"), True),
]


def test_standalone_window(args):
    """-window on a Wayland desktop (no $DISPLAY) is an ordinary window titled
    Glimmerwing, not fullscreen, that draws; floated and resized it draws at its new
    size; it closes on Escape, q and the compositor's close, not on other keys or the
    pointer."""
    with Sway(args.binary, args.pointer_tool) as sway:
        sway.pointer(f"abs:{WIDTH // 2},{HEIGHT // 2},{WIDTH},{HEIGHT}")
        # The protocol log shows the buffers' sizes.
        saver = sway.start_logged_saver("-window", WAYLAND_DEBUG="1")
        wait_for(lambda: window_node(sway) is not None or saver.poll() is not None, START_SECONDS)
        node = window_node(sway)
        check(node is not None and node["name"] == "Glimmerwing" and node["fullscreen_mode"] == 0,
              f"an ordinary window titled Glimmerwing ({node and (node['name'], node['fullscreen_mode'])})")
        wait_for(lambda: is_flock(sway.screenshot().lit_fraction()), START_SECONDS, step=0.2)
        check(is_flock(sway.screenshot().lit_fraction()), "butterflies in the tiled window")
        # Floating, then several sizes at once: the last one is taken and drawn whole.
        sway.swaymsg("[app_id=glimmerwing]", "floating", "enable")
        # Floating is a size of its own, which the saver takes once it has held; sway
        # sizes a floating window by what it commits, so sizes asked for before that
        # rebuild would be undone by the old size's frames.
        time.sleep(0.5)
        for width, height in ((500, 400), (700, 450), (640, 480)):
            sway.swaymsg("[app_id=glimmerwing]", "resize", "set", str(width), str(height))
        sway.swaymsg("[app_id=glimmerwing]", "move", "position", "100", "100")
        time.sleep(1)
        rect = window_node(sway)["rect"]
        check((rect["width"], rect["height"]) == (640, 480),
              f"the floating window keeps the size asked for last, 640x480 "
              f"({rect['width']}x{rect['height']})")
        box = (rect["x"], rect["y"], rect["x"] + rect["width"], rect["y"] + rect["height"])
        halves = [(box[0], box[1], box[2], (box[1] + box[3]) // 2), (box[0], (box[1] + box[3]) // 2, box[2], box[3])]
        check(wait_for(lambda: all(sway.screenshot().lit_fraction(LIT_THRESHOLD, half) > 0.001 for half in halves),
                       START_SECONDS, step=0.2), f"butterflies over the whole resized window {box}")
        saver.send_signal(signal.SIGTERM)
        check(finish(saver, CLOSE_SECONDS) == 0, "SIGTERM ends the window with 0")
        log = sway.saver_log()
        last = log.rfind("configure(640, 480,")
        buffers = re.findall(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),", log[last:])
        # A frame of a size taken just before may still get its buffer after the last
        # configure; the buffers end at the last size.
        check(last >= 0 and buffers and buffers[-1] == ("640", "480"),
              f"after the last configure (640x480) the buffers end at 640x480 ({buffers[:4]})")
        for what, (kind, *steps), ends in WINDOW_CLOSING_CASES:
            if saver.poll() is not None:
                saver = sway.start_saver("-window")
                wait_for(lambda: window_node(sway) is not None, START_SECONDS)
            sway.swaymsg("[app_id=glimmerwing]", "focus")
            if kind == "keys":
                sway.keys(*steps, repeats=3)
            elif kind == "pointer":
                rect = window_node(sway)["rect"]
                sway.pointer(f"abs:{rect['x'] + 20},{rect['y'] + 20},{WIDTH},{HEIGHT}", *steps)
            else:
                sway.swaymsg(*steps)
            if ends:
                expect_exit(saver, 0, f"-window: {what}")
            else:
                time.sleep(0.5)
                check(saver.poll() is None, f"-window: {what} leaves it running")
        check(wait_for(lambda: window_node(sway) is None, CLOSE_SECONDS), "the window is gone")


def test_swayidle(args):
    """`swayidle -w timeout 1 'glimmerwing -s'` starts the saver after a second
    without input, and a key ends it with 0."""
    with Sway(args.binary, args.pointer_tool) as sway:
        marks = os.path.join(sway.root, "marks")
        script = os.path.join(sway.root, "idle-saver")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\necho started >> {marks}\n{sway.binary} -s\necho \"ended $?\" >> {marks}\n")
        os.chmod(script, 0o755)
        sway.hand_over(script)
        idle = sway.start(["swayidle", "-w", "timeout", "1", script])

        def marks_read():
            return open(marks).read().split("\n") if os.path.exists(marks) else []

        started = time.monotonic()
        wait_for(lambda: "started" in marks_read(), START_SECONDS)
        check("started" in marks_read(), f"swayidle started the saver after {time.monotonic() - started:.1f} s")
        check(time.monotonic() - started >= 0.9, "not before a second of idle")
        wait_for(lambda: is_flock(sway.screenshot().lit_fraction()), START_SECONDS, step=0.2)
        check(is_flock(sway.screenshot().lit_fraction()), "butterflies")
        sway.keys("a", repeats=3)
        wait_for(lambda: any(m.startswith("ended") for m in marks_read()), CLOSE_SECONDS)
        ended = [m for m in marks_read() if m.startswith("ended")]
        check(ended[:1] == ["ended 0"], f"the key ended it with 0 ({ended})")
        idle.send_signal(signal.SIGTERM)
        finish(idle, 5)


# Each case: the arguments, the environment's changes (None removes a variable), the
# exit status, and what stderr must say.
MODE_CASES = [
    (["-x11", "-s"], {}, 1, "cannot open display"),
    (["-s"], {"WAYLAND_DISPLAY": "no-such-compositor"}, 1, "cannot open display"),
    (["-wayland", "-s"], {"WAYLAND_DISPLAY": None}, 1,
     "cannot connect to a Wayland compositor: WAYLAND_DISPLAY is not set"),
    (["-wayland", "-window"], {"WAYLAND_DISPLAY": "no-such-compositor"}, 1,
     'cannot connect to a Wayland compositor at "no-such-compositor"'),
    (["-wayland", "-p", "4194311"], {}, 255, "the preview (-p, -l) has no Wayland form"),
    (["-x11", "-window"], {}, 1, "cannot open display"),
    (["-window"], {"WAYLAND_DISPLAY": None}, 1, "no display: neither WAYLAND_DISPLAY nor DISPLAY"),
    (["-s"], {"WAYLAND_DISPLAY": ""}, 1, "no display: neither WAYLAND_DISPLAY nor DISPLAY"),
    (["/WAYLAND", "-root"], {}, 255, "-root and -window-id have no Wayland form"),
    (["-x11", "-wayland", "-s"], {}, 255, "-x11 and -wayland exclude each other"),
]


def test_mode_choice(args):
    """-s goes to Wayland only when $WAYLAND_DISPLAY names a compositor that answers;
    -x11 and -wayland force one; what only X11 has says so; with no display named at all
    one line says so. There, the command line's
    settings and -fps reach the Wayland host."""
    with Sway(args.binary, args.pointer_tool) as sway:
        for argv, changes, status, said in MODE_CASES:
            env = sway.environment()
            env.pop("DISPLAY", None)
            for name, value in changes.items():
                if value is None:
                    env.pop(name, None)
                else:
                    env[name] = value
            done = subprocess.run(sway.command([sway.binary, *argv]), env=env, cwd=sway.root,
                                  capture_output=True, text=True, timeout=60)
            check(done.returncode == status and said in done.stderr,
                  f"{' '.join(argv)}: status {done.returncode}, {done.stderr.strip()!r}")
        saver = sway.start_saver("-wayland", "-s", "-fps", "-quantity", "0", "-no-glow")
        wait_for_flock(sway, saver)
        # 20 butterflies without glow light a few tenths of a per cent of the screen; the
        # stored defaults (85 with glow) some ten per cent.
        share = sway.screenshot().lit_fraction(LIT_THRESHOLD, (0, 48, WIDTH, HEIGHT))
        check(share < 0.03, f"-quantity 0 -no-glow: a small flock without glow (lit share {share:.4f})")

        def white_in_corner():
            shot = sway.screenshot()
            corner = [shot.pixel(x, y) for x in range(0, 160) for y in range(0, 48)]
            return sum(1 for pixel in corner if min(pixel) >= 200) >= 20

        check(wait_for(white_in_corner, START_SECONDS, step=0.2), "-fps draws its text in the corner")
        sway.keys("a", repeats=3)
        expect_exit(saver, 0, "a key with -fps")
        # -delay sets the schedule: 0 draws frames back to back, 200000 five a second.
        for delay, most in (("0", None), ("200000", 7.0)):
            saver = sway.start_saver("-s", "-delay", delay, GLIMMERWING_FRAME_REPORT="1")
            wait_for_flock(sway, saver)
            time.sleep(1.5)
            saver.send_signal(signal.SIGTERM)
            code = finish(saver, CLOSE_SECONDS)
            report = saver.stderr.read()
            rate = re.search(r"([0-9.]+) frames per second", report)
            check(code == 0 and rate is not None and (most is None or float(rate.group(1)) <= most),
                  f"-delay {delay}: status {code}, {report.strip()}")


def start_alone(binary, argv, **env):
    """The saver outside any sway, with this environment's display variables replaced."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME")}
    environment.update(env)
    return subprocess.Popen([binary, *argv], env=environment, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)


def test_mute_compositor(args):
    """A Wayland socket that accepts and never answers: -wayland -s gives up after a
    few seconds with one line and status 1, SIGTERM ends it within a second, and -s
    takes it for no compositor and goes on to X11; SIGTERM while -s waits for it to
    answer ends it with 0 and no word of X11."""
    folder = tempfile.mkdtemp(prefix="gw-mute-")  # short: the line shows it whole
    try:
        with xtest.mute_socket(os.path.join(folder, "w")) as path:
            env = {"WAYLAND_DISPLAY": path, "XDG_RUNTIME_DIR": folder}
            rows = []
            for argv, signalled in ((["-wayland", "-s"], False), (["-wayland", "-s"], True),
                                    (["-s"], False), (["-s"], True)):
                saver = start_alone(args.binary, argv, **env)
                time.sleep(0.5)
                if signalled:
                    saver.send_signal(signal.SIGTERM)
                sent = time.monotonic()
                code = finish(saver, 30)
                took = time.monotonic() - sent + (0 if signalled else 0.5)
                err = saver.stderr.read()
                lines = err.splitlines()
                if signalled:
                    passed = code == 0 and took <= 1.0 and lines == []
                elif argv[0] == "-wayland":
                    passed = (code == 1 and 4.0 <= took <= 12.0 and len(lines) == 1
                              and f'"{path}"' in lines[0] and "does not answer" in lines[0])
                else:  # X11 next, and no DISPLAY to open there
                    passed = code == 1 and lines == ["glimmerwing: cannot open display: DISPLAY "
                                                     "is not set (or give -display NAME)"]
                rows.append((passed, f"{' '.join(argv)}{', SIGTERM' if signalled else ''}: "
                             f"status {code} after {took:.2f} s, {err.strip()!r}"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    cases.check_all(rows)


def test_stopped_compositor(args):
    """A compositor that stops while the saver draws holds it in EGL or the Wayland
    library; SIGTERM still ends it within a second, with 0."""
    with Sway(args.binary, args.pointer_tool) as sway:
        saver = sway.start_saver()
        wait_for_flock(sway, saver)
        os.kill(sway.process.pid, signal.SIGSTOP)
        try:
            time.sleep(1.0)  # the saver's swaps and reads now wait on the compositor
            check(saver.poll() is None, "the saver still runs")
            saver.send_signal(signal.SIGTERM)
            sent = time.monotonic()
            code = finish(saver, 10)
            took = time.monotonic() - sent
        finally:
            os.kill(sway.process.pid, signal.SIGCONT)
        check(code == 0 and took <= 1.0,
              f"SIGTERM ended it with {code} in {took:.2f} s {saver.stderr.read().strip()!r}")


def test_no_opengl(args):
    """Without usable EGL the saver says so on one line, covers the screen in black,
    closes on a key with 0 and reports no frames."""
    with Sway(args.binary, args.pointer_tool) as sway:
        window = sway.start([args.window_tool])
        wait_for(lambda: sway.screenshot().lit_fraction(WHITE_THRESHOLD) > 0.99, START_SECONDS)
        saver = sway.start_saver(__EGL_VENDOR_LIBRARY_FILENAMES=os.path.join(sway.root, "none"),
                                 GLIMMERWING_FRAME_REPORT="1")
        black = wait_for(lambda: saver.poll() is not None
                         or sway.screenshot().lit_fraction(8) == 0.0, START_SECONDS, step=0.2)
        check(saver.poll() is None and black, "the screen turns black over the white window")
        sway.keys("a", repeats=3)
        code = finish(saver, CLOSE_SECONDS)
        lines = saver.stderr.read().splitlines()
        check(code == 0, f"a key ends it with 0 ({code})")
        check(len(lines) == 2 and "no usable OpenGL" in lines[0] and f'"{sway.display}"' in lines[0],
              f"one line that says why: {lines[:1]}")
        check(lines[1:] == ["glimmerwing: 0 frames drawn"], f"the report: {lines[1:]}")
        window.kill()


def test_dialog_compositor_gone(args):
    """The settings dialog on Wayland whose compositor dies: one line of its own (not
    GDK's), status 1."""
    with Sway(args.binary, args.pointer_tool) as sway:
        dialog = sway.start([sway.binary, "-c"], NO_AT_BRIDGE="1")
        shown = wait_for(lambda: "Glimmerwing Setup" in sway.swaymsg("-t", "get_tree"),
                         START_SECONDS)
        check(shown, "the dialog is shown")
        sway.process.kill()
        sway.process.wait()
        code = finish(dialog, CLOSE_SECONDS)
        err = dialog.stderr.read()
        check(code == 1 and err == "glimmerwing: lost the connection to the Wayland compositor; "
              "the settings dialog closed, nothing stored\n", f"status {code}, {err!r}")


def add_options(parser):
    parser.add_argument("--binary", required=True)
    parser.add_argument("--pointer-tool", required=True)
    parser.add_argument("--window-tool", required=True)
    parser.add_argument("--gl-name-count", required=True,
                        help="the preloadable GL name counter (tests/support/gl_name_count.c)")


if __name__ == "__main__":
    cases.main(cases.collect(globals(), "test_"), add_options)
