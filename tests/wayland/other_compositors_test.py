"""End-to-end tests of the Wayland saver beyond wlroots: GNOME's compositor (mutter,
headless, on a private session bus) and weston (its headless backend), where there is
no layer shell, and KDE's (KWin's virtual framebuffer). On mutter and weston -s covers
every output with a fullscreen xdg_toplevel, follows a size the compositor changes
(mutter: a monitor turned by 90 degrees; weston's headless output cannot change), draws
a flock in the colours asked for, and ends with 0 on SIGTERM; on KWin it covers every
output with a layer-shell overlay, and at a fractional scale draws at that scale
through a viewport; -window is an ordinary toplevel that draws. What was drawn is read
from the protocol (WAYLAND_DEBUG=1: the configured sizes, the buffers' sizes and scale,
the viewport's destination), the frame report and screenshots (weston's own; mutter's
nested in an Xvfb).

    other_compositors_test.py --binary SAVER --shot-tool WESTON_SHOT [CASE]"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402
from compositor_harness import KWin, Mutter, Weston, check, check_flock_colour, finish, wait_for  # noqa: E402

RUN_SECONDS = 3
START_SECONDS = 20
CLOSE_SECONDS = 5
LEAST_FRAMES = 5  # each surface drew, at any load


def run_saver(compositor, *args, during=None):
    """The saver with the protocol log and the frame report for RUN_SECONDS after its
    first frame (and `during()` then), ended by SIGTERM; its log."""
    saver = compositor.start_logged_saver(*args, WAYLAND_DEBUG="1", GLIMMERWING_FRAME_REPORT="1")
    wait_for(lambda: saver.poll() is not None or "create_buffer" in compositor.saver_log(), START_SECONDS)
    check(saver.poll() is None, f"{' '.join(args)} runs ({compositor.saver_log()[-2000:]})")
    time.sleep(RUN_SECONDS)
    if during is not None:
        during()
    saver.send_signal(signal.SIGTERM)
    code = finish(saver, CLOSE_SECONDS)
    log = compositor.saver_log()
    check(code == 0, f"{' '.join(args)}: SIGTERM ends it with 0 (status {code}) {log[-1500:]}")
    return log


def configured_sizes(log):
    return [(int(w), int(h)) for w, h in re.findall(r"xdg_toplevel@\d+\.configure\((\d+), (\d+),", log)]


def buffer_sizes(log):
    return [(int(w), int(h)) for w, h in
            re.findall(r"create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),", log)]


def layer_surfaces(log):
    """Each layer surface asked for: (its output, its layer)."""
    return re.findall(r"get_layer_surface\(new id zwlr_layer_surface_v1@\d+, wl_surface@\d+, "
                      r"(wl_output@\d+), (\d+),", log)


def layer_sizes(log):
    return [(int(w), int(h)) for w, h in re.findall(r"zwlr_layer_surface_v1@\d+\.configure\(\d+, (\d+), (\d+)\)", log)]


def viewport_destinations(log):
    return [(int(w), int(h)) for w, h in re.findall(r"wp_viewport@\d+\.set_destination\((-?\d+), (-?\d+)\)", log)]


def buffer_scales(log):
    return [int(n) for n in re.findall(r"wl_surface@\d+\.set_buffer_scale\((\d+)\)", log)]


def surface_frames(log):
    return [int(n) for n in re.findall(r"surface \d+ \([^)]*\): (\d+) frames", log)]


def check_fullscreen_surfaces(log, sizes):
    """One fullscreen toplevel per output, no layer shell, each drawn at its output's size."""
    check("zwlr_layer_shell" not in log, "no layer shell: the fullscreen fallback")
    check(log.count(".set_fullscreen(wl_output@") == len(sizes), f"{len(sizes)} fullscreen toplevels")
    configured, buffers = configured_sizes(log), buffer_sizes(log)
    for size in sizes:
        check(size in configured and size in buffers,
              f"configured at {size[0]}x{size[1]} and drawn so ({configured}, {sorted(set(buffers))})")
    frames = surface_frames(log)
    check(len(frames) == len(sizes) and min(frames) >= LEAST_FRAMES, f"every surface drew frames {frames}")


def check_window(log):
    """An ordinary toplevel titled Glimmerwing that drew at the size it chose or was given."""
    check('.set_title("Glimmerwing")' in log and '.set_app_id("glimmerwing")' in log,
          "titled Glimmerwing, app id glimmerwing")
    check(".set_fullscreen(" not in log, "not fullscreen")
    sizes = [s for s in configured_sizes(log) if s != (0, 0)] or [(1280, 720)]
    check(sizes[-1] in buffer_sizes(log), f"drawn at {sizes[-1]} ({sorted(set(buffer_sizes(log)))})")
    frames = surface_frames(log)
    check(len(frames) == 1 and frames[0] >= LEAST_FRAMES, f"the window drew frames {frames}")


# --- cases ----------------------------------------------------------------------------

def test_mutter_fullscreen(args):
    """Two virtual monitors, each covered at its own size; the first turned to 720x1280
    while the saver runs is drawn at its new size."""
    with Mutter(args.binary, monitors=((1280, 720), (800, 600))) as mutter:
        log = run_saver(mutter, "-s", during=lambda: (mutter.rotate_first_monitor(), time.sleep(2)))
        check_fullscreen_surfaces(log, [(1280, 720), (800, 600)])
        turned = log.rfind("configure(720, 1280,")
        check(turned >= 0 and (720, 1280) in buffer_sizes(log[turned:]),
              "the turned monitor is configured at 720x1280 and drawn so")


def test_mutter_window(args):
    """-window under GNOME's compositor, chosen without -wayland ($DISPLAY unset)."""
    with Mutter(args.binary, monitors=((1920, 1080),)) as mutter:
        check_window(run_saver(mutter, "-window"))


def test_mutter_flock_colour(args):
    """Nested in an Xvfb, where its pixels can be seen: a red -colors Ruby flock."""
    with Mutter(args.binary, monitors=((800, 600),), nested=True) as mutter:
        shots = []
        log = run_saver(mutter, "-s", "-colors", "Ruby", during=lambda: shots.append(mutter.screenshot()))
        check_fullscreen_surfaces(log, [(800, 600)])
        share = shots[0].lit_fraction()
        check(0.002 < share < 0.6, f"butterflies on black in the screenshot (lit share {share:.4f})")
        check_flock_colour(shots[0], "Ruby")


def test_weston_fullscreen(args):
    """weston's one headless output covered with a red -colors Ruby flock (its screenshot)."""
    with Weston(args.binary, shot_tool=args.shot_tool) as weston:
        shots = []
        log = run_saver(weston, "-s", "-colors", "Ruby", during=lambda: shots.append(weston.screenshot()))
        check_fullscreen_surfaces(log, [(weston.width, weston.height)])
        share = shots[0].lit_fraction()
        check(0.002 < share < 0.6, f"butterflies on black in the screenshot (lit share {share:.4f})")
        check_flock_colour(shots[0], "Ruby")


def test_weston_window(args):
    """-window under weston, on an output larger than the window."""
    with Weston(args.binary, 1920, 1080) as weston:
        check_window(run_saver(weston, "-window"))


def test_kwin_overlay(args):
    """Two outputs, each covered by a layer-shell overlay of its own (anchored to every
    edge, over panels, the keyboard exclusive), configured at its size and drawn so."""
    with KWin(args.binary, 1280, 720, outputs=2) as kwin:
        log = run_saver(kwin, "-s")
        surfaces = layer_surfaces(log)
        check(len(surfaces) == 2 and len({output for output, _ in surfaces}) == 2,
              f"a layer surface on each of the 2 outputs {surfaces}")
        check(all(layer == "3" for _, layer in surfaces), "each on the overlay layer")
        check(log.count(".set_anchor(15)") == 2 and log.count(".set_exclusive_zone(-1)") == 2 and
              log.count(".set_keyboard_interactivity(1)") == 2,
              "anchored to every edge, over panels, the keyboard exclusive")
        check(".get_toplevel(" not in log, "no toplevel: the layer shell serves")
        sizes, buffers = layer_sizes(log), buffer_sizes(log)
        check(sizes.count((1280, 720)) >= 2 and (1280, 720) in buffers,
              f"configured at 1280x720 and drawn so ({sizes}, {sorted(set(buffers))})")
        frames = surface_frames(log)
        check(len(frames) == 2 and min(frames) >= LEAST_FRAMES, f"every surface drew frames {frames}")
        check("(Virtual-0)" in log and "(Virtual-1)" in log, "the report names both outputs")


def test_kwin_window(args):
    """-window under KWin: an ordinary toplevel, no layer surface."""
    with KWin(args.binary, 1920, 1080) as kwin:
        log = run_saver(kwin, "-window")
        check_window(log)
        check(not layer_surfaces(log), "no layer surface")


def test_kwin_fractional_scale(args):
    """An output of 1280x720 logical pixels at scale 1.5 (wl_output.scale says 2): -s's
    overlay and -window's toplevel end up drawing 1920x1080 buffers at buffer scale 1,
    the viewport's destination 1280x720; never 2560x1440 at buffer scale 2."""
    with KWin(args.binary, 1280, 720, scale=1.5) as kwin:
        for mode in ("-s", "-window"):
            log = run_saver(kwin, mode)
            check(re.search(r"wl_output@\d+\.scale\(2\)", log) and ".preferred_scale(180)" in log,
                  f"{mode}: KWin tells wl_output.scale 2 and a preferred scale of 1.5")
            destinations = viewport_destinations(log)
            check(destinations and set(destinations) == {(1280, 720)},
                  f"{mode}: the viewport's destination 1280x720 {destinations}")
            scales = buffer_scales(log)
            check(set(scales) <= {1}, f"{mode}: buffer scale 1 {scales}")
            buffers = buffer_sizes(log)
            check(buffers and buffers[-1] == (1920, 1080) and set(buffers) <= {(1280, 720), (1920, 1080)},
                  f"{mode}: drawn at 1920x1080 ({sorted(set(buffers))})")
            frames = surface_frames(log)
            check(len(frames) == 1 and frames[0] >= LEAST_FRAMES, f"{mode}: drew frames {frames}")


def add_options(parser):
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shot-tool", required=True, help="weston's capture tool (weston_shot.cpp)")


if __name__ == "__main__":
    cases.main(cases.collect(globals(), "test_"), add_options)
