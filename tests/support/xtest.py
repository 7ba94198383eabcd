"""Helpers for the end-to-end tests in X (the XScreenSaver modes and daemon, the dialog):
a private Xvfb, windows and grabs made through Xlib (ctypes, so no helper program is
needed), screenshots read from xwd, waiting for an X window by name or class, processes
with deadlines, and the unprivileged user the daemon insists on.

Tests import it after putting this folder on their path."""

import contextlib
import ctypes
import ctypes.util
import errno
import fcntl
import os
import pwd
import re
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

TEST_USER = "glimmerwing-test"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok: " + message)


def find_window(env, *query, seconds=20):
    """The first visible window that `xdotool search --onlyvisible QUERY...` finds, as
    an integer id, waiting up to `seconds` for it to appear; None when none does."""
    deadline = time.monotonic() + seconds
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", *query], env=env,
                               stdout=subprocess.PIPE, text=True, timeout=20).stdout.split()
        if found:
            return int(found[0])
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.05)


# --- X server -------------------------------------------------------------------------

@contextlib.contextmanager
def x_server(argv, env=None):
    """An X server started with argv (which takes "-displayfd FD" in place of FD) on the
    free display it picks; yields ":N" once it takes clients, and ends it after."""
    read_end, write_end = os.pipe()
    argv = [str(write_end) if word == "FD" else word for word in argv]
    server = subprocess.Popen(argv, env=env, pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            fail(f"{argv[0]} did not report a display")
        number += chunk
    os.close(read_end)
    try:
        yield ":" + number.decode().strip()
    finally:
        server.terminate()
        try:
            server.wait(5)
        except subprocess.TimeoutExpired:
            server.kill()


def xvfb(width=640, height=480, depth=24, extra=()):
    """A private Xvfb on a free display (-displayfd), open to every local user (-ac),
    with a black root window (-br) so that only what is drawn lights up; extra are more
    of the server's options (-extension GLX turns GLX off)."""
    return x_server(["Xvfb", "-displayfd", "FD", "-screen", "0", f"{width}x{height}x{depth}",
                     "-ac", "-br", "-nolisten", "tcp", "-noreset", *extra])


def server_pid(display):
    """The pid of the X server listening on the display's socket (the one the test
    started), found through the socket's inode in /proc."""
    path = "/tmp/.X11-unix/X" + display.lstrip(":")
    inodes = set()
    with open("/proc/net/unix") as table:
        for line in table.readlines()[1:]:
            fields = line.split()
            if len(fields) >= 8 and fields[7].lstrip("@") == path:
                inodes.add("socket:[" + fields[6] + "]")
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if any(os.readlink(f"/proc/{pid}/fd/{fd}") in inodes
                   for fd in os.listdir(f"/proc/{pid}/fd")):
                return int(pid)
        except OSError:
            continue
    fail("no process listens on " + path)


def xvfb_case(check, width=640, height=480):
    """A suite's case (tests/support/cases.py) that runs check(binary, display, xlib)
    with the suite's --binary in a private Xvfb of its own."""
    def case(args):
        with xvfb(width, height) as display:
            xlib = Xlib(display)
            try:
                check(args.binary, display, xlib)
            finally:
                xlib.close()
    return case


@contextlib.contextmanager
def mute_socket(address):
    """A Unix socket at address (a path, or an abstract name starting with NUL) that
    accepts every connection and never answers, as a server that hangs would; yields
    the address. The accepted connections stay open until the end."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(address)
    listener.listen(64)
    held = []

    def accept():
        while True:
            try:
                held.append(listener.accept()[0])
            except OSError:
                return

    threading.Thread(target=accept, daemon=True).start()
    try:
        yield address
    finally:
        listener.shutdown(socket.SHUT_RDWR)
        listener.close()
        for connection in held:
            connection.close()
        if not address.startswith("\0") and os.path.exists(address):
            os.unlink(address)


@contextlib.contextmanager
def mute_x_display():
    """A display name (":N") whose X server accepts the connection and never answers:
    a mute socket in the abstract namespace (which Xlib tries first), so no file is
    made; N is one no other server holds."""
    for number in range(6100 + os.getpid() % 500, 6900):
        if os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        try:
            with mute_socket(f"\0/tmp/.X11-unix/X{number}"):
                yield f":{number}"
                return
        except OSError as error:
            if error.errno != errno.EADDRINUSE:
                raise
    fail("no free display number for a mute X server")


class Xlib:
    """The few Xlib calls the tests need to make and inspect windows of their own."""

    class VisualInfo(ctypes.Structure):
        _fields_ = [("visual", ctypes.c_void_p), ("visualid", ctypes.c_ulong),
                    ("screen", ctypes.c_int), ("depth", ctypes.c_int),
                    ("c_class", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                    ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                    ("colormap_size", ctypes.c_int), ("bits_per_rgb", ctypes.c_int)]

    class SetWindowAttributes(ctypes.Structure):
        _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                    ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                    ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                    ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                    ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                    ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                    ("cursor", ctypes.c_ulong)]

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.gl = ctypes.CDLL(ctypes.util.find_library("GL") or "libGL.so.1")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XCreateWindow.restype = ctypes.c_ulong
        x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
                                    ctypes.POINTER(Xlib.SetWindowAttributes)]
        x.XCreateColormap.restype = ctypes.c_ulong
        x.XCreateColormap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p,
                                      ctypes.c_int]
        x.XGetVisualInfo.restype = ctypes.POINTER(Xlib.VisualInfo)
        x.XGetVisualInfo.argtypes = [ctypes.c_void_p, ctypes.c_long,
                                     ctypes.POINTER(Xlib.VisualInfo),
                                     ctypes.POINTER(ctypes.c_int)]
        for name in ("XMapWindow", "XMapRaised", "XUnmapWindow", "XDestroyWindow"):
            getattr(x, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_ulong]
        x.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                                   ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                                   ctypes.c_ulong]
        x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.gl.glXGetConfig.argtypes = [ctypes.c_void_p, ctypes.POINTER(Xlib.VisualInfo),
                                         ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            fail("cannot open display " + display)
        self.root = x.XDefaultRootWindow(self.dpy)

    def make_window(self, width, height, x=0, y=0, visual=None, background=0):
        """A mapped child of the root; with a VisualInfo, of that visual (black), else
        of the background pixel given."""
        if visual is None:
            window = self.x.XCreateSimpleWindow(self.dpy, self.root, x, y, width, height, 0, 0,
                                                background)
        else:
            attributes = Xlib.SetWindowAttributes()
            attributes.colormap = self.x.XCreateColormap(self.dpy, self.root, visual.visual, 0)
            attributes.background_pixel = 0
            attributes.border_pixel = 0
            cw_back_pixel, cw_border_pixel, cw_colormap = 1 << 1, 1 << 3, 1 << 13
            window = self.x.XCreateWindow(self.dpy, self.root, x, y, width, height, 0,
                                          visual.depth, 1, visual.visual,
                                          cw_back_pixel | cw_border_pixel | cw_colormap,
                                          ctypes.byref(attributes))
        self.x.XMapWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)
        return window

    def show_window(self, window, shown=True):
        """Maps the window above its siblings, or unmaps it."""
        if shown:
            self.x.XMapRaised(self.dpy, window)
        else:
            self.x.XUnmapWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def resize_window(self, window, width, height):
        self.x.XResizeWindow(self.dpy, window, width, height)
        self.x.XSync(self.dpy, 0)

    def destroy_window(self, window):
        self.x.XDestroyWindow(self.dpy, window)
        self.x.XSync(self.dpy, 0)

    def single_buffered_visual(self):
        """A TrueColor visual whose only OpenGL use is single-buffered: no saver can draw
        its double-buffered frames straight into a window of it."""
        count = ctypes.c_int()
        infos = self.x.XGetVisualInfo(self.dpy, 0, None, ctypes.byref(count))
        for i in range(count.value):
            info = infos[i]
            use_gl, double_buffer = ctypes.c_int(), ctypes.c_int()
            self.gl.glXGetConfig(self.dpy, ctypes.byref(info), 1, ctypes.byref(use_gl))
            self.gl.glXGetConfig(self.dpy, ctypes.byref(info), 5, ctypes.byref(double_buffer))
            if info.c_class == 4 and info.depth == 24 and use_gl.value and not double_buffer.value:
                return info
        return None

    # XGrabKeyboard's and XGrabPointer's answers, and the events grab_events counts.
    GRAB_SUCCESS, ALREADY_GRABBED = 0, 1
    KEY_PRESS, BUTTON_PRESS = 2, 4

    def grab_keyboard(self):
        """The keyboard grabbed on the root window, as a locker does; the answer."""
        return self.x.XGrabKeyboard(self.dpy, self.root, 0, 1, 1, 0)

    def grab_pointer(self):
        """The pointer grabbed on the root window for its button presses; the answer."""
        button_press_mask = 1 << 2
        return self.x.XGrabPointer(self.dpy, self.root, 0, button_press_mask, 1, 1, 0, 0, 0)

    def ungrab(self):
        self.x.XUngrabKeyboard(self.dpy, 0)
        self.x.XUngrabPointer(self.dpy, 0)
        self.x.XSync(self.dpy, 0)

    def grab_events(self):
        """The types of the events that came on this connection, in order."""
        self.x.XSync(self.dpy, 0)
        event = (ctypes.c_long * 24)()
        types = []
        while self.x.XPending(self.dpy) > 0:
            self.x.XNextEvent(self.dpy, event)
            types.append(ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0])
        return types

    def close(self):
        self.x.XCloseDisplay(self.dpy)


# --- screenshots ----------------------------------------------------------------------

def screenshot(display, window="root"):
    """The root window or the window with that id, read from xwd's ZPixmap dump."""
    target = ["-root"] if window == "root" else ["-id", str(window)]
    dump = subprocess.run(["xwd", "-silent", "-display", display] + target,
                          capture_output=True, timeout=20).stdout
    image = read_xwd(dump)
    if isinstance(image, str):
        fail(image)
    return image


def read_xwd(dump):
    """A TrueColor ZPixmap dump in xwd's format as an Image, or the reason it is not
    one (a text). Each pixel takes the header's bits per pixel (24 or 32), each line
    its bytes per line. One exception is xwd's own: a screen with windows of several
    visuals is dumped with 24 bits per pixel in the header but each pixel stored in 32
    bits; the line length, which the header's line padding fixes for the stated pixel
    size, tells that case apart."""
    if len(dump) < 100:
        return "xwd gave no image"
    fields = struct.unpack(">25I", dump[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, pad, bits_per_pixel, bytes_per_line = fields[7], fields[10], fields[11], fields[12]
    ncolors = fields[19]

    def line_length(bits):
        return (width * bits + pad - 1) // pad * pad // 8 if pad else 0

    if bits_per_pixel not in (24, 32):
        return f"unexpected screenshot format: {bits_per_pixel} bits per pixel"
    if bytes_per_line == line_length(bits_per_pixel):
        bytes_per_pixel = bits_per_pixel // 8
    elif bits_per_pixel == 24 and bytes_per_line == 4 * width:
        bytes_per_pixel = 4
    else:
        return (f"unexpected screenshot format: {bytes_per_line} bytes a line for {width} "
                f"pixels of {bits_per_pixel} bits, padded to {pad}")
    pixels = dump[header_size + 12 * ncolors:]
    if len(pixels) < bytes_per_line * height:
        return "the screenshot is cut short"
    return Image(width, height, bytes_per_line, bytes_per_pixel, pixels, byte_order == 0,
                 fields[14:17])


class Image:
    """Pixels of a TrueColor dump; each pixel as its (r, g, b) bytes."""

    def __init__(self, width, height, bytes_per_line, bytes_per_pixel, pixels, lsb_first,
                 masks):
        self.width, self.height = width, height
        self.bytes_per_line, self.bytes_per_pixel = bytes_per_line, bytes_per_pixel
        self.pixels, self.lsb_first = pixels, lsb_first
        self.shifts = [(m & -m).bit_length() - 1 for m in masks]

    def rgb_rows(self, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        # A box reaching past the image would read the next row's pixels.
        x1, y1 = min(x1, self.width), min(y1, self.height)
        n = self.bytes_per_pixel
        order = "little" if self.lsb_first else "big"
        for y in range(y0, y1):
            row = self.pixels[y * self.bytes_per_line + x0 * n:y * self.bytes_per_line + x1 * n]
            yield [tuple((int.from_bytes(row[i:i + n], order) >> s) & 0xFF for s in self.shifts)
                   for i in range(0, len(row), n)]

    def lit_fraction(self, threshold=24, box=None):
        """Share of pixels whose brightest channel exceeds threshold, in box
        (x0, y0, x1, y1) or the whole image."""
        lit = total = 0
        for row in self.rgb_rows(box):
            total += len(row)
            lit += sum(1 for pixel in row if max(pixel) > threshold)
        return lit / max(1, total)

    def distinct_colors(self, limit=64):
        seen = set()
        for row in self.rgb_rows():
            seen.update(row)
            if len(seen) >= limit:
                break
        return len(seen)

    def save_png(self, path):
        """For a look at what a test saw."""
        raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel)
                       for row in self.rgb_rows())
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width,
                    self.height, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) +
                    chunk(b"IEND", b""))


# --- processes ------------------------------------------------------------------------

def saver_environment(**values):
    """The environment for a run of the saver: this one's, without the variables that
    would point it elsewhere, with the given values."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("XSCREENSAVER_WINDOW", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY")}
    env.update(values)
    return env


def wait_for(condition, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def stop(process, seconds=5):
    """SIGTERM, then the time it took to exit (None when it had to be killed)."""
    start = time.monotonic()
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(seconds)
        return time.monotonic() - start
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


def private_home(owner=None):
    """A fresh $HOME under /tmp; with owner (a user name) it belongs to that user."""
    home = tempfile.mkdtemp(prefix="glimmerwing-home-")
    if owner is not None:
        entry = pwd.getpwnam(owner)
        os.chown(home, entry.pw_uid, entry.pw_gid)
    return home


# --- the unprivileged user ------------------------------------------------------------

def ensure_test_user():
    """The daemon will not launch hacks as root, so the tests run it as a system user
    made here when absent (under a lock: several tests may ask at once)."""
    with open("/tmp/glimmerwing-test-user.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            pwd.getpwnam(TEST_USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir",
                            "/nonexistent", "--shell", "/usr/sbin/nologin", TEST_USER],
                           check=True)
    return TEST_USER


def alive(pid):
    """Still running: an exited process not yet reaped (a zombie) is not alive."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state != "Z"


# --- a saver rebuilt again and again -------------------------------------------------------

def resident_kib(pid):
    """The process's resident memory (VmRSS) in KiB."""
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.MULTILINE).group(1))


# The rebuild cases of both hosts: a rebuild leaking its textures grows the process by a
# megabyte or more at these sizes, some 190 MiB between the two readings. Without a leak
# the growth is the allocator's high-water mark, which the saver keeps (heap_retention.h)
# and which depends on how frames and rebuilds fall together: about 4 MiB on an idle
# machine, up to 11 MiB seen under a load of 30.
REBUILDS = 200
REBUILDS_SETTLED = 10
RESIDENT_SLACK_KIB = 16 * 1024
REBUILD_SIZES = [(1280, 720), (1100, 700), (960, 640), (1200, 600), (800, 720)]
