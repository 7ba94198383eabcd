#!/usr/bin/env python3
"""The real XScreenSaver daemon runs the installed Glimmerwing: installed into a
temporary prefix, listed alone in a private ~/.xscreensaver by the README's own
`programs:` line (which names it "Glimmerwing"), started by
`xscreensaver-command -activate` (a screenshot then shows butterflies, as many as the
defaults give although the store holds Quantity 0 and no glow) and gone soon after
`-deactivate` (soon after the daemon's helper passes the SIGTERM on to it). Then
`xscreensaver-settings` lists it as "Glimmerwing" (its list read through the
accessibility bus) and runs its preview with its own command line
(`-root --window-id W`), which draws into W. `glimmerwing -xscreensaver-add` adds
one line to the ~/.xscreensaver that the settings program saved, which the running
daemon then runs on `-select`; and the settings program's panel for Glimmerwing (the
installed description bound over its folder, in a mount namespace of the test's own)
names what its drop-down chooses. The daemon refuses to launch hacks as root, so both
run as an unprivileged user made for the tests; the store file in that user's home is
left byte for byte as it was."""

import contextlib
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import cases  # noqa: E402  (the suite's cases, each run on its own, in tests/support)
import xtest  # noqa: E402  (the shared X test helpers, in tests/support)

# Far from the defaults (50, Cycle, glow on): a hack that read it would fly 20 dim
# butterflies instead of 85 glowing ones.
STORE = (b"REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelmark\\Glimmerwing]\r\n"
         b"\"Quantity\"=dword:00000000\r\n\"Color\"=dword:00000006\r\n"
         b"\"Glow\"=dword:00000000\r\n")

PREFERENCES = """\
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
timeout:	1:00:00
cycle:		1:00:00
programs:	{program} \\n\\
"""


def readme_program_line(source):
    """The `programs:` entry the README tells users to add, as written there."""
    with open(os.path.join(source, "README.md")) as f:
        for line in f:
            if line.strip().startswith("GL:") and "glimmerwing -root" in line:
                return line.strip().rstrip("\\n\\").strip()
    xtest.fail("the README shows no programs: line for glimmerwing")


def install(build):
    prefix = tempfile.mkdtemp(prefix="glimmerwing-prefix-")
    os.chmod(prefix, 0o755)  # the daemon's user must reach the installed hack
    done = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                          capture_output=True, text=True)
    if done.returncode != 0:
        xtest.fail("cmake --install failed: " + done.stderr)
    return prefix


def glimmerwing_pids(user):
    found = subprocess.run(["pgrep", "-u", user, "-x", "glimmerwing"], capture_output=True,
                           text=True).stdout.split()
    return [int(pid) for pid in found]


def helper_passed_on_sigterm(log_path, pids):
    """On -deactivate the daemon SIGTERMs its graphics helper, which logs that it kills
    the hack, SIGTERMs it and exits."""
    with open(log_path) as log:
        text = log.read()
    return any(f"killing pid {pid} (glimmerwing)" in text for pid in pids)


def process_line(pid):
    """A process's name, state, blocking call and signal masks, for a report."""
    try:
        with open(f"/proc/{pid}/comm") as f:
            name = f.read().strip()
        with open(f"/proc/{pid}/wchan") as f:
            waits_in = f.read().strip()
        with open(f"/proc/{pid}/status") as f:
            fields = [line.strip() for line in f
                      if line.split(":")[0] in ("State", "SigPnd", "ShdPnd", "SigBlk")]
    except OSError as error:
        return f"{pid}: {error}"
    return f"{pid} {name}: waits in {waits_in or '-'}; " + "; ".join(fields)


def pass_on_sigterm(user, pids, log_path):
    """The daemon's graphics helper may neither log that it kills the hack nor exit (seen
    once on a loaded many-core machine: nothing from the helper after the daemon's
    SIGTERM, and the hack, never signalled, still drawing 10 s later). What each
    process waits in goes to the report, and the hack gets the SIGTERM the helper would
    have sent, so that what is checked stays the hack's own ending. Returns the time
    it was sent."""
    listed = subprocess.run(["pgrep", "-u", user], capture_output=True, text=True).stdout
    print("daemon_test: the helper did not pass on the daemon's SIGTERM within 10 s; "
          "the user's processes:", file=sys.stderr)
    for pid in listed.split():
        print("  " + process_line(pid), file=sys.stderr)
    with open(log_path) as log:
        print("daemon log, its end:\n" + log.read()[-1500:], file=sys.stderr)
    sent = time.monotonic()
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass  # it ended on its own meanwhile
    return sent


def end_stuck_helper(user):
    """The stuck helper's windows would hide the rest of the test's screen."""
    subprocess.run(["pkill", "-KILL", "-u", user, "-f", "^xscreensaver-gfx "])


def mean_lit(display, shots=3):
    total = 0.0
    for _ in range(shots):
        total += xtest.screenshot(display).lit_fraction()
        time.sleep(0.3)
    return total / shots


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return [word.decode() for word in f.read().split(b"\0") if word]
    except OSError:
        return []


# Run as the test user inside a private session bus, so that the settings program
# shows its list on the accessibility bus: the settings program, then list_names.py
# (its list's cells into names.txt), then waiting for the test to say "done".
SETTINGS_SESSION = """\
xscreensaver-settings >/dev/null 2>&1 & settings=$!
/usr/bin/python3 "$HOME/list_names.py" > "$HOME/names.txt"
for i in $(seq 600); do [ -e "$HOME/done" ] && break; sleep 0.1; done
kill $settings; wait $settings
"""


def window_size(display, window):
    info = subprocess.run(["xwininfo", "-display", display, "-id", str(window)],
                          capture_output=True, text=True, timeout=10).stdout
    found = [int(line.split(":")[1]) for line in info.splitlines()
             if line.strip().startswith(("Width:", "Height:"))]
    return tuple(found) if len(found) == 2 else None


def look_at_preview(display, seen, preview, window_of):
    """The running preview's window as an xwd image, its pid and window noted in seen;
    None while no preview runs or its window has just gone (xwd gives no image)."""
    current = preview()
    if current is None or not xtest.alive(current[0]):
        return None
    seen["pid"], seen["window"] = current[0], window_of(current[1])
    dump = subprocess.run(["xwd", "-silent", "-display", display, "-id", str(seen["window"])],
                          capture_output=True, timeout=20).stdout
    image = xtest.read_xwd(dump)
    return None if isinstance(image, str) else image


def check_enlarged_pane(display, seen, preview, window_of):
    """The settings window enlarged: its preview pane grows, and the preview follows it,
    drawing in the pane's new part too."""
    env = dict(os.environ, DISPLAY=display)
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "xscreensaver-settings"],
                           env=env, capture_output=True, text=True, timeout=20).stdout.split()
    sizes = {int(w): window_size(display, int(w)) for w in found}
    sizes = {w: size for w, size in sizes.items() if size is not None}
    xtest.check(bool(sizes), f"the settings program's window is found ({found})")
    top = max(sizes, key=lambda w: sizes[w][0] * sizes[w][1])
    before = window_size(display, seen["window"])
    first = (seen["pid"], seen["window"])
    width, height = sizes[top]
    subprocess.run(["xdotool", "windowsize", str(top), str(width + 500), str(height + 300)],
                   env=env, timeout=20)
    grown = {}

    def pane_grown_and_filled():
        image = look_at_preview(display, seen, preview, window_of)
        if image is None or before is None:
            return False
        size = (image.width, image.height)
        if size[0] <= before[0] or size[1] <= before[1]:
            return False
        # A saver still at the old size draws in a corner of the old size (which one
        # depends on the driver), leaving everything right of the old width black.
        right = image.lit_fraction(box=(before[0] + 8, 0, size[0], size[1]))
        grown.update(size=size, right=right, run=(seen["pid"], seen["window"]))
        return right > 0.001
    xtest.check(xtest.wait_for(pane_grown_and_filled, 30, 0.5),
                f"the settings window enlarged, the pane grows from {before} to "
                f"{grown.get('size')} and the preview fills it "
                f"({grown.get('right', 0.0):.4f} lit right of the old width; process and window "
                f"{first} before, {grown.get('run')} after)")


def check_settings_preview(user, env, display, home):
    """xscreensaver-settings lists the hack as "Glimmerwing" and previews it with its
    own command line."""
    names_path = os.path.join(home, "names.txt")
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "list_names.py"),
                os.path.join(home, "list_names.py"))
    os.chmod(os.path.join(home, "list_names.py"), 0o755)
    settings = subprocess.Popen(["runuser", "-u", user, "--"] + env +
                                ["dbus-run-session", "--", "sh", "-c", SETTINGS_SESSION],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    pid = None
    try:
        def preview():
            for candidate in glimmerwing_pids(user):
                words = command_line(candidate)
                if "--window-id" in words or "-window-id" in words:
                    return candidate, words
            return None
        def window_of(words):
            return int(words[words.index("--window-id" if "--window-id" in words else "-window-id") + 1], 0)

        found = xtest.wait_for(preview, 20, 0.2) and preview()
        xtest.check(bool(found), "xscreensaver-settings starts a preview of glimmerwing")
        pid, words = found
        xtest.check(any(w in ("-root", "--root") for w in words),
                    f"its preview command line gives both -root and --window-id: {' '.join(words)}")

        # The settings program may restart its preview in a new pane window while it
        # settles, so each look takes the preview running then, and a window that has
        # just gone (xwd gives no image) counts as not drawn yet.
        seen = {"window": window_of(words), "lit": 0.0}

        def preview_draws():
            image = look_at_preview(display, seen, preview, window_of)
            seen["lit"] = 0.0 if image is None else image.lit_fraction()
            return seen["lit"] > 0.005
        xtest.check(xtest.wait_for(preview_draws, 30, 0.5),
                    f"the preview draws into the pane's window 0x{seen['window']:x} "
                    f"({seen['lit']:.4f} lit)")
        pid = seen["pid"]
        check_enlarged_pane(display, seen, preview, window_of)
        pid = seen["pid"]

        def names():
            if not os.path.exists(names_path):
                return None
            with open(names_path) as f:
                text = f.read()
            return text.split("\n") if text.endswith("\n") else None
        xtest.wait_for(lambda: names() is not None, 30, 0.2)
        listed = names() or []
        ours = [name for name in listed if "glimmerwing" in name.lower()]
        xtest.check("Glimmerwing" in listed and all(name == "Glimmerwing" for name in ours),
                    f"the settings program's list reads \"Glimmerwing\" ({ours}, "
                    f"{len(listed)} cells read through the accessibility bus)")
    finally:
        with open(os.path.join(home, "done"), "w"):
            pass
        try:
            settings.wait(20)
        except subprocess.TimeoutExpired:
            xtest.stop(settings)
    # The preview goes with the settings program (its pane's window is destroyed).
    xtest.check(pid is None or xtest.wait_for(lambda: not xtest.alive(pid), 10, 0.1),
                "the preview ends with the settings program")


def add_options(parser):
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)


def case_readme_programs_line(args):
    program = readme_program_line(args.source)
    xtest.check(program == 'GL: "Glimmerwing" glimmerwing -root',
                f"the README's programs: line names the hack Glimmerwing ({program!r})")


@contextlib.contextmanager
def daemon_session(args, width=640, height=480, listed=True):
    """The installed hack, listed alone in the test user's ~/.xscreensaver (no such file
    unless listed), and the daemon running as that user in a private Xvfb; yields
    (session, display), where session(*words) runs a program as the user in the daemon's
    environment. On the way out: the daemon ends, and the store file must be byte for
    byte as it was."""
    program = readme_program_line(args.source)
    user = xtest.ensure_test_user()
    prefix = install(args.build)
    home = xtest.private_home(user)
    store = os.path.join(home, ".config", "Quelmark", "Glimmerwing.reg")
    os.makedirs(os.path.dirname(store))
    with open(store, "wb") as f:
        f.write(STORE)
    if listed:
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write(PREFERENCES.format(program=program))
    subprocess.run(["chown", "-R", f"{user}:", home], check=True)
    before = os.stat(store)
    log_path = os.path.join(home, "daemon.log")
    daemon = None
    try:
        with xtest.xvfb(width, height) as display:
            env = ["env", "-i", f"HOME={home}", f"DISPLAY={display}", f"USER={user}",
                   f"LOGNAME={user}",
                   f"PATH={prefix}/libexec/xscreensaver:/usr/bin:/bin"]
            session = Session(user, env, home, prefix, log_path)
            with open(log_path, "w") as log:
                daemon = subprocess.Popen(["runuser", "-u", user, "--"] + env +
                                          ["xscreensaver", "-no-splash", "-verbose"],
                                          stdout=log, stderr=subprocess.STDOUT)
            xtest.check(xtest.wait_for(lambda: session.command("-version").returncode == 0,
                                       20, 0.2),
                        "the daemon runs as " + user)
            yield session, display
            session.command("-exit")
            xtest.wait_for(lambda: daemon.poll() is not None, 5)

        after = os.stat(store)
        with open(store, "rb") as f:
            same = f.read() == STORE
        xtest.check(same and after.st_mtime_ns == before.st_mtime_ns,
                    "the store file is byte for byte untouched")
    except SystemExit:
        if os.path.exists(log_path):
            with open(log_path) as log:
                print("daemon log:\n" + log.read()[-4000:], file=sys.stderr)
        raise
    finally:
        if daemon is not None and daemon.poll() is None:
            xtest.stop(daemon)
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


class Session:
    """The test user's side of a daemon session."""

    def __init__(self, user, env, home, prefix, log_path):
        self.user, self.env, self.home, self.prefix, self.log_path = user, env, home, prefix, log_path

    def command(self, *words):
        return self.run("xscreensaver-command", *words)

    def run(self, *argv):
        return subprocess.run(["runuser", "-u", self.user, "--"] + self.env + list(argv),
                              capture_output=True, text=True, timeout=20)

    def settings_session(self, script, config=None):
        """Runs script (sh) as the user in a private session bus, where the settings
        program shows its windows on the accessibility bus; with config, a folder bound
        over the settings program's folder of hack descriptions, seen by this session
        alone (a mount namespace of its own)."""
        for name in ("settings_panel.py",):
            shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), name),
                        os.path.join(self.home, name))
        argv = (["runuser", "-u", self.user, "--"] + self.env +
                ["dbus-run-session", "--", "sh", "-c", script])
        if config is not None:
            argv = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                    'mount --bind "$0" /usr/share/xscreensaver/config && exec "$@"',
                    config] + argv
        return subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True, timeout=90)


def case_blanks_and_unblanks(args):
    """-activate runs the installed hack with the panel's defaults (not the store's),
    and -deactivate ends it soon after its SIGTERM."""
    with daemon_session(args) as (session, display):
        user, log_path, prefix = session.user, session.log_path, session.prefix
        xtest.check(session.command("-activate").returncode == 0, "xscreensaver-command -activate")
        xtest.check(xtest.wait_for(lambda: glimmerwing_pids(user), 15),
                    "the daemon launched the installed glimmerwing")
        pids = glimmerwing_pids(user)

        def shows_butterflies():
            image = xtest.screenshot(display)
            return image.lit_fraction() > 0.005 and image.distinct_colors() > 8
        xtest.check(xtest.wait_for(shows_butterflies, 30, 0.5),
                    "a screenshot of the blanked screen shows butterflies")
        time.sleep(2.0)  # the flock fades in
        blanked = mean_lit(display)

        xtest.check(session.command("-deactivate").returncode == 0,
                    "xscreensaver-command -deactivate")
        start = time.monotonic()
        # The saver ends within tens of milliseconds of the helper's SIGTERM; the
        # bound is wide so that a loaded machine's scheduling cannot fail the test.
        gone = xtest.wait_for(lambda: not any(xtest.alive(p) for p in pids), 10.0, 0.02)
        if not gone and not helper_passed_on_sigterm(log_path, pids):
            start = pass_on_sigterm(user, pids, log_path)
            gone = xtest.wait_for(lambda: not any(xtest.alive(p) for p in pids), 10.0, 0.02)
            end_stuck_helper(user)
        elapsed = time.monotonic() - start
        xtest.check(gone, f"glimmerwing is gone {elapsed:.2f} s after its SIGTERM")
        print(f"daemon_test: glimmerwing gone {elapsed:.3f} s after its SIGTERM")

        # What a hack that read the store would show, run here for comparison.
        stored = subprocess.Popen([os.path.join(prefix, "libexec", "xscreensaver", "glimmerwing"),
                                   "-root", "-quantity", "0", "-no-glow"],
                                  env=xtest.saver_environment(DISPLAY=display,
                                                              HOME=tempfile.mkdtemp()))
        time.sleep(3.0)
        stored_lit = mean_lit(display)
        xtest.stop(stored)
        xtest.check(blanked > 2.0 * stored_lit > 0.0,
                    f"the panel's defaults fly, not the store: {blanked:.4f} lit under the "
                    f"daemon against {stored_lit:.4f} for the stored Quantity 0 without glow")


def case_settings_preview(args):
    # Room for the settings window to be enlarged.
    with daemon_session(args, 1600, 1200) as (session, display):
        check_settings_preview(session.user, session.env, display, session.home)


# The settings program saves ~/.xscreensaver once a setting changes: here the fade
# (off, so that blanking is at once). Its preview, a child of its own, goes with it.
SAVE_SESSION = """\
xscreensaver-settings >/dev/null 2>&1 & settings=$!
/usr/bin/python3 "$HOME/settings_panel.py" toggle "Fade to Black when Blanking"
for i in $(seq 100); do [ -e "$HOME/.xscreensaver" ] && break; sleep 0.1; done
sleep 1
pkill -P $settings; kill $settings; wait $settings
"""


def programs_entries(text):
    """The entries of a programs: list, as XScreenSaver reads them: the resource's
    value over its continued lines, split at each \\n."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.startswith("programs:"):
            value = line[len("programs:"):]
            while value.endswith("\\") and i + 1 < len(lines):
                i += 1
                value = value[:-1] + lines[i]
            return [entry.strip() for entry in value.split("\\n") if entry.strip()]
    return []


def check_added_line(before, after, words):
    """after is before with one line more, at the end of the programs list (before the
    blank line that ends it), whose words are the given ones."""
    old, new = before.split(b"\n"), after.split(b"\n")
    start = old.index(next(line for line in old if line.startswith(b"programs:")))
    end = old.index(b"", start)
    xtest.check(len(new) == len(old) + 1 and new[:end] == old[:end] and new[end + 1:] == old[end:],
                f"every other line is kept byte for byte, one line added at line {end + 1}, "
                f"the end of the list ({len(old)} lines before, {len(new)} after)")
    added = new[end].decode().rstrip("\\").rstrip().removesuffix("\\n").split()
    xtest.check(added == words, f"the line added is the README's entry: {added}")


def case_adds_itself_to_the_settings_programs_file(args):
    """glimmerwing -xscreensaver-add on the ~/.xscreensaver that XScreenSaver's settings
    program saved: one line added, the old file kept as .bak, and the running daemon
    runs the new entry on -select without being told; a second run changes nothing."""
    with daemon_session(args, listed=False) as (session, display):
        path = os.path.join(session.home, ".xscreensaver")
        hack = os.path.join(session.prefix, "libexec", "xscreensaver", "glimmerwing")
        missing = session.run("glimmerwing", "-xscreensaver-add")
        xtest.check(missing.returncode == 1 and "xscreensaver-settings" in missing.stderr
                    and not os.path.exists(path),
                    f"without ~/.xscreensaver it says what to do, status 1: {missing.stderr!r}")

        saved = session.settings_session(SAVE_SESSION)
        xtest.check(os.path.exists(path), "the settings program saved ~/.xscreensaver"
                    + ("" if os.path.exists(path) else ": " + saved.stderr[-500:]))
        with open(path, "rb") as f:
            before = f.read()
        xtest.check(b"xscreensaver-settings" in before.split(b"\n")[1]
                    and len(programs_entries(before.decode())) > 100
                    and not any("glimmerwing" in e for e in programs_entries(before.decode())),
                    "it is the settings program's file, its list without Glimmerwing")
        mode = os.stat(path).st_mode

        added = session.run("glimmerwing", "-xscreensaver-add")
        xtest.check(added.returncode == 0 and added.stderr == ""
                    and added.stdout.startswith("glimmerwing: added Glimmerwing")
                    and added.stdout.count("\n") == 1,
                    f"it says in one line what it did: {added.stdout!r} {added.stderr!r}")
        with open(path, "rb") as f:
            after = f.read()
        words = readme_program_line(args.source).split()
        check_added_line(before, after, [hack if w == "glimmerwing" and hack in after.decode()
                                         else w for w in words])
        with open(path + ".bak", "rb") as f:
            xtest.check(f.read() == before, "the file as it was is kept as ~/.xscreensaver.bak")
        xtest.check(os.stat(path).st_mode == mode
                    and os.stat(path).st_uid == pwd.getpwnam(session.user).pw_uid,
                    "the file keeps its mode and owner")

        entries = programs_entries(after.decode())
        number = len(entries)
        xtest.check("glimmerwing" in entries[-1], f"Glimmerwing is entry {number}, the last")
        selected = session.command("-select", str(number))
        xtest.check(selected.returncode == 0, f"xscreensaver-command -select {number}")

        def runs_ours():
            return [p for p in glimmerwing_pids(session.user)
                    if {"-root", "--root"} & set(command_line(p))]
        xtest.check(xtest.wait_for(runs_ours, 15, 0.2),
                    f"the daemon runs glimmerwing -root for entry {number}")
        session.command("-deactivate")

        stamp = os.stat(path).st_mtime_ns
        again = session.run("glimmerwing", "-xscreensaver-add")
        with open(path, "rb") as f:
            same = f.read() == after
        xtest.check(again.returncode == 0 and "already" in again.stdout and same
                    and os.stat(path).st_mtime_ns == stamp
                    and not os.path.exists(path + ".bak.1"),
                    f"a second run changes nothing: {again.stdout.strip()!r}")


# The hack's own panel in the settings program: its controls, as they show.
PANEL_SESSION = """\
xscreensaver-settings >/dev/null 2>&1 & settings=$!
/usr/bin/python3 "$HOME/settings_panel.py" hack-panel > "$HOME/panel.txt"
pkill -P $settings; kill $settings; wait $settings
"""


def case_panel_shows_what_each_control_is(args):
    """The settings program's panel for Glimmerwing, from the installed description:
    the colour drop-down names what it chooses in the choice it shows and in each
    of its items."""
    with daemon_session(args, 1600, 1200) as (session, display):
        config = tempfile.mkdtemp(prefix="glimmerwing-config-")
        try:
            for name in os.listdir("/usr/share/xscreensaver/config"):
                shutil.copy(os.path.join("/usr/share/xscreensaver/config", name), config)
            shutil.copy(os.path.join(session.prefix, "share", "xscreensaver", "config",
                                     "glimmerwing.xml"), config)
            os.chmod(config, 0o755)
            done = session.settings_session(PANEL_SESSION, config)
        finally:
            shutil.rmtree(config, ignore_errors=True)
        panel_path = os.path.join(session.home, "panel.txt")
        panel = open(panel_path).read().split("\n") if os.path.exists(panel_path) else []
        xtest.check("label: Butterflies" in panel, "the panel of Glimmerwing shows"
                    + ("" if "label: Butterflies" in panel else ": " + done.stderr[-500:]))
        combo = next((i for i, line in enumerate(panel) if line.startswith("combo box: ")), None)
        xtest.check(combo is not None, "the panel has a drop-down")
        items = []
        for line in panel[combo + 1:]:
            if not line.startswith("    "):
                break
            items.append(line.strip())
        shown = panel[combo].removeprefix("combo box: ")
        xtest.check(shown == "Colors: Cycle" and len(items) == 7
                    and all(item.startswith("Colors: ") for item in items),
                    f"the drop-down reads {shown!r}, its items {items}")


if __name__ == "__main__":
    cases.main(cases.collect(globals()), add_options)
