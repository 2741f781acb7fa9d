"""xdesktop.py: what the desktop tests share: a virtual display (Xvfb) with a
real window manager (openbox), the X utilities run on it, and waiting.

    with Desktop(output_dir, "name", size="1024x768", first=400, last=700) as desk:
        desk.x("xdotool", ...)

The display and the window manager are ended whatever happens inside.
"""
import contextlib
import ctypes
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import zlib


class Failure(Exception):
    pass


class Undrawn(Failure):
    """A window drawn black or empty."""


def log(text):
    print(f"[{time.strftime('%H:%M:%S')}] {text}", flush=True)


# Only a guard against a hang: the tests wait for the program, not a clock.
# A sanitizer build runs several times slower, and its desktop tests run
# many at once, so its guard is longer.
SANITIZED = any(v in os.environ for v in ("ASAN_OPTIONS", "TSAN_OPTIONS"))
HANG_GUARD = 900.0 if SANITIZED else 300.0


# What the desktops open in this process show, asked when a wait times out.
SHOWING = []


def showing():
    """What the program on each open desktop shows now, for a failure's text."""
    told = []
    for describe in list(SHOWING):
        try:
            told.append(describe())
        except Exception as e:   # a display gone or hung tells that instead
            told.append(f"(could not be read: {e})")
    return "; ".join(t for t in told if t)


def wait_for(what, probe, timeout=HANG_GUARD, pause=0.2):
    """probe()'s first true value, asked every pause seconds; fails, telling
    what it waited for and what the program showed then, only when timeout
    (a guard against a hang) passes."""
    started = time.monotonic()
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() - started > timeout:
            shown = showing()
            raise Failure(f"timed out after {time.monotonic() - started:.0f} s waiting for {what}"
                          + (f"; the program showed: {shown}" if shown else ""))
        time.sleep(pause)


def wait_while_progressing(what, done, progress, guard=HANG_GUARD, pause=0.2):
    """Waits for done() as long as progress() keeps changing: work that takes
    long on a busy machine fails only when it stands still for the guard."""
    last = [progress(), time.monotonic()]

    def moved_or_done():
        if done():
            return True
        now = progress()
        if now != last[0]:
            last[:] = [now, time.monotonic()]
        return time.monotonic() - last[1] > guard and "still"
    if wait_for(what, moved_or_done, timeout=float("inf"), pause=pause) == "still":
        shown = showing()
        raise Failure(f"{what}: nothing moved for {guard:.0f} s (last {last[0]})"
                      + (f"; the program showed: {shown}" if shown else ""))


def stop(proc, name="process", grace=30):
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        log(f"{name} did not end; killing it")
        proc.kill()
        proc.wait(10)


def die_with_parent():
    """For Popen's preexec_fn: the child gets SIGTERM when the test's driver
    dies, even by SIGKILL, so that no display outlives its test."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)   # PR_SET_PDEATHSIG


def on_term(signum, frame):
    raise Failure(f"ended by signal {signum}")


def free_display(first, last, taken=()):
    for n in range(first, last):
        if n not in taken and not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    raise Failure("no free display number")


def lock_owner(n):
    """The process id written in display n's lock file, or None."""
    try:
        with open(f"/tmp/.X{n}-lock") as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return None


class Desktop:
    """Xvfb of the given size on a free display in [first, last), with
    openbox logging to output/<name>-openbox.log (output/openbox.log when
    name is empty). env holds the display for the programs started on it."""

    def __init__(self, output, name="", size="1024x768", first=400, last=700, env=None):
        self.output = output
        self.name = name
        self.size = size
        self.first, self.last = first, last
        self.display = free_display(first, last)
        # The program started on the display writes here the value the test
        # asked with, once it has handled all it was sent (IdleSignal.h).
        self.idle_dir = tempfile.mkdtemp(prefix="velmora-idle-")
        self.idle_file = os.path.join(self.idle_dir, "idle")
        self.asked = 0
        self.program = None   # the program's process, once started
        self.shown = []       # the windows it showed when last idle
        self.env = dict(env if env is not None else os.environ, DISPLAY=f":{self.display}",
                        VELMORA_IDLE_FILE=self.idle_file)
        self.xvfb = self.wm = None
        self.wm_log = None
        self.fbdir = None

    def __enter__(self):
        try:
            self.start_xvfb()
            log_name = f"{self.name}-openbox.log" if self.name else "openbox.log"
            self.wm_log = open(os.path.join(self.output, log_name), "w")
            self.start_wm()
            log(f"display :{self.display} with openbox")
            SHOWING.append(self.describe)
        except BaseException:
            self.close()
            raise
        return self

    def start_xvfb(self):
        # Tests started together may pick the same free number: the display
        # is ours only when its lock names our server; else the next one.
        taken = set()
        # The frame buffer in a file: the screen as shown, read by screen();
        # without the pointer, which would be drawn into it.
        self.fbdir = tempfile.mkdtemp(prefix="velmora-xvfb-")
        # No key repeat (-r): xdotool sends a key's press and release one
        # after the other, and when a loaded machine holds it between the two
        # the display would repeat the key as if a hand held it ("washerrr",
        # a second Escape that closes the main window).
        while True:
            self.xvfb = subprocess.Popen(["Xvfb", f":{self.display}", "-screen", "0", f"{self.size}x24",
                                          "-nolisten", "tcp", "-fbdir", self.fbdir, "-nocursor", "-r"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                         preexec_fn=die_with_parent)
            wait_for("the display", lambda: self.xvfb.poll() is not None or
                     (lock_owner(self.display) == self.xvfb.pid and
                      os.path.exists(f"/tmp/.X11-unix/X{self.display}")))
            if self.xvfb.poll() is None:
                return
            taken.add(self.display)
            self.display = free_display(self.first, self.last, taken)
            self.env["DISPLAY"] = f":{self.display}"

    def start_wm(self):
        # On a loaded machine the display may not take clients yet when its
        # socket appears: openbox then gives up at once and is started again.
        for _ in range(5):
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=self.wm_log, stderr=subprocess.STDOUT,
                                       preexec_fn=die_with_parent)
            wait_for("the window manager", lambda: self.wm.poll() is not None or
                     self.root_prop("_NET_SUPPORTING_WM_CHECK"))
            if self.wm.poll() is None:
                return
            time.sleep(0.5)
        raise Failure("openbox could not open the display")

    def __exit__(self, *exc):
        self.close()
        return False

    def running(self):
        return self.xvfb is not None and self.xvfb.poll() is None

    def describe(self):
        """The titles of the windows the program showed when last idle and of
        the active window, and a screenshot of the screen as it is now."""
        if not self.running():
            return ""
        active = self.active_window()
        titles = [f"'{self.title(w)}'" + (" (active)" if w == active else "")
                  for w in dict.fromkeys(self.shown + ([active] if active else []))]
        shot = os.path.join(self.output, f"{self.name or 'desktop'}-timed-out.png")
        self.screenshot(shot, [], check=False)
        return f"display :{self.display}: {', '.join(titles) or 'no window'}, {len(self.popups())} popups"

    def close(self):
        if self.describe in SHOWING:
            SHOWING.remove(self.describe)
        stop(self.wm, "openbox")
        stop(self.xvfb, "Xvfb")
        self.wm = self.xvfb = None
        if self.fbdir is not None:
            shutil.rmtree(self.fbdir, ignore_errors=True)
            self.fbdir = None
        if self.wm_log is not None:
            self.wm_log.close()
            self.wm_log = None
        if self.idle_dir is not None:
            shutil.rmtree(self.idle_dir, ignore_errors=True)
            self.idle_dir = None

    def x(self, *args, check=True):
        """Runs an X utility on the display and answers its output."""
        r = subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=HANG_GUARD)
        if check and r.returncode != 0:
            raise Failure(f"{' '.join(args)}: {r.stderr.strip()}")
        return r.stdout.strip()

    def idle(self, what="the program to handle what it was sent"):
        """Waits until the program has handled every event the display sent it
        before now and waits for the user again, with every window it shows
        on view: it answers the value set on the root window's
        _VELMORA_IDLE_ASK in its idle file. False when the program has
        ended meanwhile (what the test looks for next tells whether it
        should have). shown then holds the windows it shows (not its popups)."""
        self.asked += 1
        token = f"{os.getpid()}-{self.asked}"
        self.x("xprop", "-root", "-f", "_VELMORA_IDLE_ASK", "8s", "-set", "_VELMORA_IDLE_ASK", token)

        def answered():
            if self.program is not None and self.program.poll() is not None:
                return "ended"
            try:
                with open(self.idle_file) as f:
                    lines = f.read().split("\n")
            except OSError:
                return False
            if lines[0] != token:
                return False
            self.shown = [int(w, 16) for w in lines[1].split()] if len(lines) > 1 else []
            return True
        if wait_for(f"{what} (the program idle)", answered, pause=0.02) == "ended":
            log(f"the program ended (status {self.program.returncode}) while the test waited for {what}")
            return False
        return True

    def keys_to(self, window, *names):
        """The keys, once the window has the X focus (the window manager
        gives it back a moment after a window over it closes: a key sent
        before would reach no window), and the program idle after them."""
        wait_for(f"'{self.title(window)}' to have the focus for {' '.join(names)}",
                 lambda: self.focus_window() == window)
        self.x("xdotool", "key", "--clearmodifiers", *names)
        self.idle(f"the keys {' '.join(names)}")

    def root_prop(self, name):
        out = self.x("xprop", "-root", name, check=False)
        return out.split("#", 1)[1] if "#" in out else ""

    def active_window(self):
        v = [int(s.strip(), 16) for s in self.root_prop("_NET_ACTIVE_WINDOW").split(",")
             if s.strip().startswith("0x")]
        return v[0] if v else 0

    def focus_window(self):
        out = self.x("xdotool", "getwindowfocus", check=False)
        return int(out) if out.isdigit() else 0

    def title(self, wid):
        return self.x("xdotool", "getwindowname", str(wid), check=False)

    def window_named(self, prefix):
        """The first window whose title begins with prefix, or 0."""
        out = self.x("xdotool", "search", "--name", "^" + prefix, check=False)
        return int(out.split()[0]) if out else 0

    def geometry(self, wid):
        """The absolute upper-left corner of a window."""
        return self.rect(wid)[:2]

    def rect(self, wid):
        """A window's place on the screen: x, y, width, height."""
        info = self.x("xwininfo", "-id", str(wid))
        v = dict(l.strip().partition(":")[::2] for l in info.splitlines() if ":" in l)
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]),
                int(v["Width"]), int(v["Height"]))

    def click(self, px, py, idle=True):
        """A left click at a point of the screen; with idle, waits for the
        program to be idle after the move and after the click (not for a
        click into work the test watches while it runs)."""
        self.x("xdotool", "mousemove", "--sync", str(px), str(py))
        if idle:
            self.idle("the pointer's move")
        self.x("xdotool", "click", "1")
        if idle:
            self.idle("the click")

    def check_keeps(self, form, what, edit="Edit1"):
        """The form keeps the activation and the X focus, and the control
        named in its title (focus=<name>) the focus."""
        self.idle(what)
        if self.active_window() != form:
            raise Failure(f"{what}: the form is not the active window (active: 0x{self.active_window():x})")
        if self.focus_window() != form:
            raise Failure(f"{what}: the X focus left the form (focus: 0x{self.focus_window():x})")
        if f"focus={edit}" not in self.title(form):
            raise Failure(f"{what}: the edit lost the focus ('{self.title(form)}')")

    def screenshot(self, path, windows, check=True):
        """The screen as a PNG at path. With check, a window of windows whose
        part on view is one colour (black: never drawn; or empty) fails the
        test, once it has had time to draw."""
        width, height, rows = self.screen()
        write_png(path, width, height, rows)
        log(f"screenshot {path}")
        if check:
            blank = [w for w in windows if self.blank(w, (width, height, rows))]
            if blank:
                self.check_drawn(blank, path)
        return path

    def check_drawn(self, windows, shot):
        """Fails unless each window shows more than one colour once the
        program is idle (a window just shown may not have drawn before)."""
        self.idle("the windows to be drawn")
        screen = self.screen()
        undrawn = [w for w in windows if self.blank(w, screen)]
        if undrawn:
            names = ", ".join(f"'{self.title(int(w))}'" for w in undrawn)
            raise Undrawn(f"{os.path.basename(shot)}: window drawn empty or black: {names}")

    def blank(self, wid, screen):
        """Whether the part of a window on view (not under a window above it)
        is all of one colour and at least half of the window: a strip of a
        window below the others may well be plain background."""
        try:
            x, y, w, h = self.rect(wid)
        except (Failure, KeyError, ValueError):
            return False   # gone meanwhile
        covers = xlib_covers(self.display, int(wid))
        if covers is None:
            return False
        width, height, rows = screen
        first, seen = None, 0
        for yy in range(max(0, y), min(height, y + h)):
            spans = [(max(0, x), min(width, x + w))]
            for cx, cy, cw, ch in covers:
                if cy <= yy < cy + ch:
                    spans = [p for a, b in spans for p in ((a, min(b, cx)), (max(a, cx + cw), b)) if p[0] < p[1]]
            for a, b in spans:
                part = rows[yy][3 * a:3 * b]
                if first is None:
                    first = part[:3]
                if part != first * (b - a):
                    return False
                seen += b - a
        return seen >= 16 and 2 * seen >= w * h

    def screen(self):
        """Width, height and RGB rows of the screen: Xvfb's frame buffer, the
        pixels as shown. (xwd reads them wrong here: with the window
        manager's colour map beside the toolkit's, it reads a window wholly
        inside another of the same colour map through that one, whose
        hidden part comes back black, and packs its pixels in three bytes.)"""
        with open(os.path.join(self.fbdir, "Xvfb_screen0"), "rb") as f:
            return read_xwd(f.read())

    def image(self, wid):
        """Width, height and RGB rows of a window as the screen shows it
        (black off the screen)."""
        x, y, w, h = self.rect(wid)
        width, height, rows = self.screen()
        out = []
        for yy in range(y, y + h):
            row = bytearray(3 * w)
            if 0 <= yy < height:
                left, right = max(0, x), min(width, x + w)
                if left < right:
                    row[3 * (left - x):3 * (right - x)] = rows[yy][3 * left:3 * right]
            out.append(bytes(row))
        return w, h, out

    def popups(self):
        """The mapped override-redirect windows larger than a pixel (drop-downs,
        lists, menus), bottom to top: id, x, y, width, height."""
        # Asked of the server directly: tests poll this, and an xwininfo per
        # window of the screen takes seconds on a busy machine.
        found = xlib_popups(self.display)
        if found is not None:
            return found
        found = []
        for line in self.x("xwininfo", "-root", "-children", check=False).splitlines():
            line = line.strip()
            if not line.startswith("0x"):
                continue
            wid = line.split()[0]
            info = self.x("xwininfo", "-id", wid, check=False)
            if "Override Redirect State: yes" in info and "Map State: IsViewable" in info:
                v = dict(l.strip().partition(":")[::2] for l in info.splitlines() if ":" in l)
                w, h = int(v["Width"]), int(v["Height"])
                if w > 1 and h > 1:
                    found.append((wid, int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]), w, h))
        return found


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


XLIB = None


def xlib():
    """libX11 with an error handler that lets a window gone meanwhile pass
    (the default one would end the test's driver); False when missing."""
    global XLIB
    if XLIB is None:
        try:
            lib = ctypes.CDLL("libX11.so.6")
        except OSError:
            XLIB = False
            return XLIB
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        lib.XSetErrorHandler.argtypes = [type(handler)]
        lib.XSetErrorHandler(handler)
        lib.keep = handler
        XLIB = lib
    return XLIB


def query_tree(lib, dpy, wid):
    """The root, the parent and the children (bottom to top) of a window;
    None, None, [] when it is gone."""
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not lib.XQueryTree(dpy, wid, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(count)):
        return None, None, []
    found = [kids[i] for i in range(count.value)]
    if kids:
        lib.XFree(kids)
    return root.value, parent.value, found


def frame_of(lib, dpy, wid):
    """The root and the window of the root's children that holds wid (the
    window manager's frame, or wid itself where it has none); None, None when
    wid is gone."""
    top = wid
    while True:
        root, parent, _ = query_tree(lib, dpy, top)
        if root is None:
            return None, None
        if parent == root:
            return root, top
        top = parent


@contextlib.contextmanager
def xlib_display(display):
    """libX11 and a connection to the display, closed on the way out; None
    without libX11 or when the display takes no connection."""
    lib = xlib()
    dpy = lib.XOpenDisplay(f":{display}".encode()) if lib else None
    try:
        yield (lib, dpy) if dpy else None
    finally:
        if dpy:
            lib.XCloseDisplay(dpy)


def xlib_popups(display):
    """What Desktop.popups answers, read through libX11; None without it."""
    with xlib_display(display) as x:
        if x is None:
            return None
        lib, dpy = x
        root, _, windows = query_tree(lib, dpy, lib.XDefaultRootWindow(dpy))
        if root is None:
            return None
        found = []
        for wid in windows:
            a = XWindowAttributes()
            if not lib.XGetWindowAttributes(dpy, wid, ctypes.byref(a)):
                continue   # gone meanwhile
            if a.override_redirect and a.map_state == 2 and a.width > 1 and a.height > 1:   # IsViewable
                found.append((hex(wid), a.x + a.border_width, a.y + a.border_width, a.width, a.height))
        return found


def xlib_covers(display, wid):
    """The places (x, y, width, height) of the mapped windows of the screen
    stacked above the window wid (its frame, or itself where it has none);
    None without libX11 or when wid is gone or not on view."""
    with xlib_display(display) as x:
        if x is None:
            return None
        lib, dpy = x
        a = XWindowAttributes()
        if not lib.XGetWindowAttributes(dpy, wid, ctypes.byref(a)) or a.map_state != 2:   # IsViewable
            return None
        root, top = frame_of(lib, dpy, wid)
        if root is None:
            return None
        above = query_tree(lib, dpy, root)[2]
        if top not in above:
            return None
        found = []
        for w in above[above.index(top) + 1:]:
            if lib.XGetWindowAttributes(dpy, w, ctypes.byref(a)) and a.map_state == 2:
                found.append((a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width))
        return found


def xlib_off_screen(display, wid, width, height):
    """The parts of the window wid off a width x height screen: its frame
    (title bar and borders, the window manager's parent of it) and each of
    its child windows on view, as (what, x, y, w, h) with absolute places;
    None without libX11 or when wid is gone."""
    with xlib_display(display) as x:
        if x is None:
            return None
        lib, dpy = x
        a = XWindowAttributes()
        root, frame = frame_of(lib, dpy, wid)
        if root is None:
            return None
        off = []

        def outside(ax, ay, w, h):
            return ax < 0 or ay < 0 or ax + w > width or ay + h > height

        if lib.XGetWindowAttributes(dpy, frame, ctypes.byref(a)):
            fw, fh = a.width + 2 * a.border_width, a.height + 2 * a.border_width
            if outside(a.x, a.y, fw, fh):
                off.append(("frame", a.x, a.y, fw, fh))
        # The client window's place on the screen, through its parents.
        cx = cy = 0
        w = wid
        while w != root:
            if not lib.XGetWindowAttributes(dpy, w, ctypes.byref(a)):
                return None
            cx, cy = cx + a.x + a.border_width, cy + a.y + a.border_width
            w = query_tree(lib, dpy, w)[1]

        def walk(w, ox, oy, depth):
            for kid in query_tree(lib, dpy, w)[2]:
                if not lib.XGetWindowAttributes(dpy, kid, ctypes.byref(a)) or a.map_state != 2:   # IsViewable
                    continue
                kx, ky, kw, kh = ox + a.x, oy + a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width
                if outside(kx, ky, kw, kh):
                    off.append((f"child 0x{kid:x} (level {depth})", kx, ky, kw, kh))
                walk(kid, kx + a.border_width, ky + a.border_width, depth + 1)

        walk(wid, cx, cy, 1)
        return off


def title_field(desk, wid, name):
    """The value of name=<value> in a sample form's title ("" when absent)."""
    m = re.search(rf"\b{name}=([^ |]*)", desk.title(wid))
    return m.group(1) if m else ""


def title_place(desk, wid, name):
    """The screen point named name in a sample form's title field
    "at=name:x,y;name:x,y"."""
    for part in title_field(desk, wid, "at").split(";"):
        key, _, at = part.partition(":")
        if key == name:
            px, py = at.split(",")
            return int(px), int(py)
    raise Failure(f"no place for {name} in '{desk.title(wid)}'")


def title_point(desk, wid, name, n, origin):
    """The n-th x,y of a title field's list "x,y;x,y", made absolute."""
    px, py = (int(v) for v in title_field(desk, wid, name).split(";")[n].split(","))
    return origin[0] + px, origin[1] + py


def read_xwd(raw):
    """Width, height and RGB rows of a 24/32-bit ZPixmap XWD image."""
    (header_size, _, fmt, _, width, height, _, byte_order, _, _, _,
     bpp, bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, ncolors) = struct.unpack(">20I", raw[:80])
    step = bpp // 8
    if fmt != 2 or bpp not in (24, 32) or bytes_per_line < width * step:
        raise ValueError(f"unsupported XWD image (format {fmt}, {bpp} bits)")
    data = raw[header_size + ncolors * 12:]
    order = "<" if byte_order == 0 else ">"
    shifts = [(m, (m & -m).bit_length() - 1) for m in (red_mask, green_mask, blue_mask)]
    if all(m == 0xFF << s and s % 8 == 0 for m, s in shifts):
        # Each colour a whole byte of the pixel: picked out by slices, which
        # is a hundred times quicker than a value per pixel.
        places = [s // 8 if order == "<" else step - 1 - s // 8 for _, s in shifts]
        rows = []
        for y in range(height):
            line = data[y * bytes_per_line:y * bytes_per_line + width * step]
            row = bytearray(3 * width)
            for c, at in enumerate(places):
                row[c::3] = line[at::step]
            rows.append(bytes(row))
        return width, height, rows
    rows = []
    for y in range(height):
        line = data[y * bytes_per_line:y * bytes_per_line + width * step]
        values = [int.from_bytes(line[i:i + step], "little" if order == "<" else "big")
                  for i in range(0, width * step, step)]
        rows.append(bytes(((v & m) >> s) & 0xFF for v in values for m, s in shifts))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    body = zlib.compress(b"".join(b"\0" + r for r in rows), 6)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", body) + chunk(b"IEND", b""))


class OwnDatabase:
    """A database of the test's own on the run's test server, made from its
    template, so that tests beside it neither see nor change its rows: env
    holds ODBCINI (the data source "velmora_dev" pointing at it) and
    VELMORA_TESTDB_NAME for the sample program. Dropped on the way out."""

    def __init__(self, testdb_dir, name, work):
        self.dir, self.work = testdb_dir, work
        self.name = "velmora_" + re.sub(r"[^a-z0-9]", "_", name.lower())
        self.server = {}
        with open(os.path.join(testdb_dir, "env")) as f:
            for line in f:
                k, _, v = line.strip().partition("=")
                self.server[k] = v
        self.env = {}

    def psql(self, sql):
        s = self.server
        r = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1",
                            "-p", s["VELMORA_PG_PORT"], "-U", s["VELMORA_PG_USER"], "-d", "postgres", "-c", sql],
                           env=dict(os.environ, PGPASSWORD=s["VELMORA_PG_PASSWORD"]),
                           capture_output=True, text=True, timeout=120)
        if r.returncode != 0:
            raise Failure(f"psql: {r.stderr.strip()}")

    def __enter__(self):
        self.psql(f'DROP DATABASE IF EXISTS "{self.name}" WITH (FORCE)')
        self.psql(f'CREATE DATABASE "{self.name}" TEMPLATE velmora_template')
        with open(os.path.join(self.dir, "odbc.ini")) as f:
            ini = re.sub(r"(?m)^Database=.*$", f"Database={self.name}", f.read())
        path = os.path.join(self.work, "odbc.ini")
        with open(path, "w") as f:
            f.write(ini)
        self.env = {"ODBCINI": path, "VELMORA_TESTDB_NAME": self.name}
        log(f"database {self.name}")
        return self

    def __exit__(self, *exc):
        try:
            self.psql(f'DROP DATABASE IF EXISTS "{self.name}" WITH (FORCE)')
        except (Failure, subprocess.TimeoutExpired) as e:
            log(f"the database {self.name} stays: {e}")
        return False


def run_sample(program, output, name, scenario, env_extra=None):
    """Runs a sample program on its own desktop and the scenario against it
    (scenario(desk)); answers the exit code of the test. A test given the
    run's server (VELMORA_TESTDB_DIR) works in a database of its own. The
    program's output goes to output/<name>-sample.log."""
    signal.signal(signal.SIGTERM, on_term)
    os.makedirs(output, exist_ok=True)
    home = tempfile.mkdtemp(prefix=f"velmora-{name}-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, LANG="C.UTF-8", QT_QPA_PLATFORM="xcb",
               **(env_extra or {}))
    testdb = os.environ.get("VELMORA_TESTDB_DIR")
    failed = None
    try:
        with (OwnDatabase(testdb, name, home) if testdb else contextlib.nullcontext()) as db:
            if db is not None:
                env.update(db.env)
            with Desktop(output, name, size="1024x768", first=400, last=700, env=env) as desk, \
                    open(os.path.join(output, f"{name}-sample.log"), "w") as sample_log:
                app = subprocess.Popen([program], env=desk.env, stdout=sample_log, stderr=subprocess.STDOUT,
                                       preexec_fn=die_with_parent)
                desk.program = app
                try:
                    scenario(desk)
                finally:
                    stop(app)
    except Exception as e:   # every process above is ended all the same
        failed = e
    finally:
        shutil.rmtree(home, ignore_errors=True)
    if failed is not None:
        log(f"FAILED: {failed}")
        return 1
    log("passed")
    return 0
