#!/usr/bin/env python3
"""The hack modes and settings options of the real binary in Xvfb: -root into
$XSCREENSAVER_WINDOW and into the root window, -window-id into a window made here (also
one whose visual cannot take the saver's frames), input that does not end them, SIGTERM
that does, -quantity 100 lighting more than -quantity 0, the store file left as it was,
the error line and status of each bad value, and the saver's own modes (-p, -window,
-s) flying what the store holds (also as regedit's UTF-16LE export and with CR line
ends), where the hack modes fly the defaults."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

STORE = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n"
         b"\"Quantity\"=dword:00000032\r\n\"Color\"=dword:00000004\r\n"
         b"\"Glow\"=dword:00000001\r\n")


def store_of(quantity):
    """A store of the given quantity in percent, Amber, without glow."""
    return (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n"
            b"\"Quantity\"=dword:%08x\r\n\"Color\"=dword:00000002\r\n"
            b"\"Glow\"=dword:00000000\r\n" % quantity)


def utf16_export(store):
    """The store as regedit exports it: UTF-16LE with its byte-order mark."""
    text = store.decode("ascii").replace("REGEDIT4", "Windows Registry Editor Version 5.00")
    return b"\xff\xfe" + text.encode("utf-16-le")


def cr_only(store):
    return store.replace(b"\r\n", b"\r")


class Saver:
    """One run of the binary with a private $HOME holding a store file."""

    def __init__(self, binary, display, args, extra_env=None, store=STORE):
        self.home = xtest.private_home()
        self.stored = store
        self.store = os.path.join(self.home, ".config", "Quelmark", "Glimmerwing.reg")
        os.makedirs(os.path.dirname(self.store))
        with open(self.store, "wb") as f:
            f.write(store)
        os.utime(self.store, (1_000_000_000, 1_000_000_000))
        env = xtest.saver_environment(DISPLAY=display, HOME=self.home, **(extra_env or {}))
        self.process = subprocess.Popen([binary] + args, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)

    def running(self):
        return self.process.poll() is None

    def finish(self):
        """SIGTERM; checks the prompt clean exit and that the store was not touched."""
        took = xtest.stop(self.process)
        out, err = self.process.communicate()
        with open(self.store, "rb") as f:
            untouched = f.read() == self.stored and os.stat(self.store).st_mtime == 1_000_000_000
        left = sorted(os.listdir(os.path.dirname(self.store)))
        shutil.rmtree(self.home, ignore_errors=True)
        return took, self.process.returncode, err, untouched and left == ["Glimmerwing.reg"]


def lit_after_warmup(display, window, box=None, shots=3):
    """Mean lit share of a window over a few screenshots once the flock has faded in."""
    time.sleep(2.0)
    total = 0.0
    for _ in range(shots):
        total += xtest.screenshot(display, window).lit_fraction(box=box)
        time.sleep(0.4)
    return total / shots


def children(display, window):
    """How many child windows xwininfo lists for a window."""
    target = ["-root"] if window == "root" else ["-id", str(window)]
    tree = subprocess.run(["xwininfo", "-display", display, "-children"] + target,
                          capture_output=True, text=True, timeout=10).stdout
    for line in tree.splitlines():
        words = line.split()
        if len(words) >= 2 and words[0].isdigit() and words[1].startswith("child"):
            return int(words[0])
        if "no children" in line:
            return 0
    return -1


def check_clean_end(saver, what):
    took, status, err, untouched = saver.finish()
    # `took` is None only when the saver ignored SIGTERM for 5 s and had to be killed; the
    # exit itself takes tens of milliseconds, and no tighter bound is asserted so that a
    # loaded machine cannot fail the check.
    xtest.check(took is not None and status == 0,
                f"{what}: SIGTERM ends it promptly with status 0 (status {status}, "
                f"{took if took is None else round(took, 3)} s) {err.strip()}")
    xtest.check(untouched, f"{what}: the store file is byte for byte untouched")


def check_bad_values(binary):
    percent = "a whole percent from 0 to 100"
    names = "one of Emerald, Lapis, Amber, Amethyst, Ruby, Random, Cycle"
    window = "a window id, decimal or 0x hex, from 1 to 4294967295"
    rows = [
        (["-root", "-quantity", "101"], "-quantity", percent),
        (["-root", "-quantity", "-3"], "-quantity", percent),
        (["-root", "--quantity=half"], "-quantity", percent),
        (["-root", "-quantity"], "-quantity", percent),
        (["-root", "-colors", "Teal"], "-colors", names),
        (["-root", "-colors"], "-colors", names),
        (["-window-id", "0"], "-window-id", window),
        (["-window-id", "0x1g"], "-window-id", window),
        (["-window-id", "99999999999"], "-window-id", window),
        (["-window-id"], "-window-id", window),
        (["-window-id", "5", "-window-id", "6"], "-window-id", "give it once"),
        (["-root", "-delay", "fast"], "-delay", "whole microseconds from 0 to 10000000"),
        (["-root", "-visual", "purple"], "-visual", "a visual id, default, best"),
        (["-root", "-display"], "-display", "an X display name"),
        (["-root", "-fps=yes"], "-fps", "no value"),
    ]
    env = xtest.saver_environment()
    env.pop("DISPLAY", None)
    for args, option, accepted in rows:
        run = subprocess.run([binary] + args, capture_output=True, text=True, env=env,
                             timeout=10)
        lines = run.stderr.splitlines()
        xtest.check(run.returncode == 255 and len(lines) == 2 and option in lines[0]
                    and accepted in lines[0] and lines[1].startswith("usage: glimmerwing ")
                    and run.stdout == "",
                    f"{' '.join(args)}: status {run.returncode}, {run.stderr.strip()!r}")


def check_root_into_given_window(binary, display, xlib):
    """-root with $XSCREENSAVER_WINDOW: only that window lights up."""
    window = xlib.make_window(240, 180, 200, 150)
    saver = Saver(binary, display, ["-root"], {"XSCREENSAVER_WINDOW": hex(window)})
    inside = lit_after_warmup(display, window)
    outside = xtest.screenshot(display).lit_fraction(box=(0, 0, 640, 140))
    xtest.check(saver.running() and inside > 0.005 and outside == 0.0
                and children(display, window) == 0,
                f"-root draws straight into $XSCREENSAVER_WINDOW only ({inside:.4f} lit "
                f"inside, {outside:.4f} above it)")
    subprocess.run(["xdotool", "mousemove", "300", "200", "mousemove",
                    "500", "400", "click", "1", "key", "Escape", "key", "q"],
                   env=dict(os.environ, DISPLAY=display), timeout=10)
    time.sleep(0.5)
    xtest.check(saver.running(), "-root: pointer motion, a click and keys do not end it")
    check_clean_end(saver, "-root into $XSCREENSAVER_WINDOW")
    xlib.destroy_window(window)


def check_root_into_root_window(binary, display, xlib):
    """-root without $XSCREENSAVER_WINDOW: the root window itself."""
    top_level = children(display, "root")
    saver = Saver(binary, display, ["--root"])
    lit = lit_after_warmup(display, "root")
    xtest.check(saver.running() and lit > 0.005 and children(display, "root") == top_level,
                f"-root draws straight into the root window ({lit:.4f})")
    check_clean_end(saver, "-root into the root window")


def check_window_id(binary, display, xlib):
    """-window-id in hex and decimal draws into the window, and input does not end it."""
    window = xlib.make_window(240, 180, 40, 40)
    for form in (hex(window), str(window)):
        saver = Saver(binary, display, ["-window-id", form])
        lit = lit_after_warmup(display, window, shots=1)
        xtest.check(saver.running() and lit > 0.005 and children(display, window) == 0,
                    f"-window-id {form} draws straight into the given window ({lit:.4f})")
        subprocess.run(["xdotool", "mousemove", "100", "100", "click", "1", "key",
                        "space"], env=dict(os.environ, DISPLAY=display), timeout=10)
        time.sleep(0.3)
        xtest.check(saver.running(), f"-window-id {form}: input does not end it")
        check_clean_end(saver, "-window-id " + form)
    xlib.destroy_window(window)


def check_window_destroyed(binary, display, xlib):
    """Drawn straight into, the window's destruction still ends the saver cleanly."""
    window = xlib.make_window(160, 120, 40, 40)
    saver = Saver(binary, display, ["-window-id", hex(window)])
    time.sleep(1.0)
    xlib.destroy_window(window)
    ended = xtest.wait_for(lambda: not saver.running(), 10.0)
    took, status, err, _ = saver.finish()
    xtest.check(ended and status == 0 and err == "",
                f"-window-id: the window's destruction ends it with status 0 ({status}) "
                f"{err.strip()}")


def check_single_buffered_window(binary, display, xlib):
    """A window whose visual cannot take the saver's frames gets a child window."""
    visual = xlib.single_buffered_visual()
    if visual is None:
        xtest.fail("this X server offers no single-buffered-only visual to test with")
    window = xlib.make_window(240, 180, 40, 40, visual)
    saver = Saver(binary, display, ["-window-id", hex(window)])
    lit = lit_after_warmup(display, window, shots=1)
    xtest.check(saver.running() and lit > 0.005 and children(display, window) == 1,
                f"a window of a visual without a suitable configuration gets a child window "
                f"of the saver's own that fills it ({lit:.4f} lit)")
    check_clean_end(saver, "-window-id into a single-buffered window")
    xlib.destroy_window(window)


def check_no_such_window(binary, display, xlib):
    """A $XSCREENSAVER_WINDOW or a -window-id that names no window: one clear line."""
    run = subprocess.run([binary, "-root"], capture_output=True, text=True, timeout=10,
                         env=xtest.saver_environment(DISPLAY=display, XSCREENSAVER_WINDOW="screen"))
    xtest.check(run.returncode == 1 and len(run.stderr.splitlines()) == 1
                and "XSCREENSAVER_WINDOW" in run.stderr,
                f"-root with a $XSCREENSAVER_WINDOW that is no window id: status "
                f"{run.returncode}, {run.stderr.strip()!r}")

    run = subprocess.run([binary, "-window-id", "0x7ffffff0"], capture_output=True, text=True,
                         env=xtest.saver_environment(DISPLAY=display), timeout=10)
    lines = run.stderr.splitlines()
    xtest.check(run.returncode not in (0, -6, -11) and len(lines) == 1 and "0x7ffffff0" in lines[0],
                f"-window-id of no window: one clear line, status {run.returncode}: "
                f"{run.stderr.strip()!r}")


def check_quantity(binary, display, xlib):
    window = xlib.make_window(320, 240, 0, 0)
    lit = {}
    for percent in ("0", "100"):
        saver = Saver(binary, display, ["-window-id", hex(window), "-quantity", percent,
                                        "-colors", "amber", "-no-glow"])
        lit[percent] = lit_after_warmup(display, window)
        check_clean_end(saver, "-quantity " + percent)
    xtest.check(lit["100"] > 2.0 * lit["0"] > 0.0,
                f"-quantity 100 lights clearly more than -quantity 0 "
                f"({lit['100']:.4f} against {lit['0']:.4f})")
    xlib.destroy_window(window)


def check_store_modes(binary, display, xlib):
    """The saver's own modes start from the store: with the same command line, a store of
    150 butterflies lights far more than a store of 20."""
    parent = xlib.make_window(320, 240, 0, 0)
    env = xtest.saver_environment(DISPLAY=display)
    modes = [(["-p", hex(parent)], parent), (["-window"], None), (["-s"], "root")]
    for args, target in modes:
        lit = {}
        for percent in (100, 0):
            saver = Saver(binary, display, args, store=store_of(percent))
            window = target
            if window is None:
                window = xtest.find_window(env, "--name", "^Glimmerwing$")
                xtest.check(window is not None, f"{args[0]}: its window appears")
            lit[percent] = lit_after_warmup(display, window)
            check_clean_end(saver, f"{args[0]} with a stored quantity of {percent}")
        xtest.check(lit[100] > 2.0 * lit[0] > 0.0,
                    f"{args[0]} flies the stored settings: {lit[100]:.4f} lit with Quantity 100 "
                    f"against {lit[0]:.4f} with Quantity 0")
    # The store in the other forms it is read in, for one of those modes.
    for form, convert in (("UTF-16LE", utf16_export), ("CR line ends", cr_only)):
        lit = {}
        for percent in (100, 0):
            saver = Saver(binary, display, ["-window"], store=convert(store_of(percent)))
            window = xtest.find_window(env, "--name", "^Glimmerwing$")
            xtest.check(window is not None, f"-window with a {form} store: its window appears")
            lit[percent] = lit_after_warmup(display, window)
            check_clean_end(saver, f"-window with a {form} store of quantity {percent}")
        xtest.check(lit[100] > 2.0 * lit[0] > 0.0,
                    f"-window flies the settings of a {form} store: {lit[100]:.4f} lit with "
                    f"Quantity 100 against {lit[0]:.4f} with Quantity 0")
    xlib.destroy_window(parent)


CASES = {
    "bad_values": lambda args: check_bad_values(args.binary),
    "root_into_given_window": xtest.xvfb_case(check_root_into_given_window),
    "root_into_root_window": xtest.xvfb_case(check_root_into_root_window),
    "window_id": xtest.xvfb_case(check_window_id),
    "window_destroyed": xtest.xvfb_case(check_window_destroyed),
    "single_buffered_window": xtest.xvfb_case(check_single_buffered_window),
    "no_such_window": xtest.xvfb_case(check_no_such_window),
    "quantity": xtest.xvfb_case(check_quantity),
    "store_modes": xtest.xvfb_case(check_store_modes),
}


if __name__ == "__main__":
    cases.main(CASES, lambda parser: parser.add_argument("--binary", required=True))
