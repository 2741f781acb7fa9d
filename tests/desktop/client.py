"""client.py: the client as ./run.sh starts it, on a virtual display with a
real window manager (xdesktop.Desktop), and what its desktop tests share:
finding its windows, clicking and typing into them, reading the embedded
server, and the way down the main menu to a command.

    run_client(SOURCE, BUILD, OUTPUT, scenario)   # scenario(ui) with ui a Ui

Every process it starts (Xvfb, openbox, run.sh with its client and server) is
ended, whatever happens.
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

from xdesktop import HANG_GUARD, Desktop, Failure, die_with_parent, log, on_term, wait_for


class Ui:
    """The test's display, its screenshots and the client's data folder."""

    def __init__(self, desk, output, data):
        self.desk, self.output, self.data = desk, output, data

    def x(self, *args, check=True):
        return self.desk.x(*args, check=check)

    def idle(self, what="the client to handle what it was sent"):
        """Waits until the client has handled every input sent before now
        (Desktop.idle)."""
        return self.desk.idle(what)

    def ids(self, text):
        return [int(v.strip(), 16) for v in text.split(",") if v.strip().startswith("0x")]

    def active_window(self):
        return self.desk.active_window()

    def stacking(self):
        """The managed windows, bottom to top."""
        return self.ids(self.desk.root_prop("_NET_CLIENT_LIST_STACKING"))

    def title(self, wid):
        return self.desk.title(wid)

    def transient_for(self, wid):
        out = self.x("xprop", "-id", str(wid), "WM_TRANSIENT_FOR", check=False)
        return int(out.rsplit("#", 1)[1].strip(), 16) if "window id #" in out else 0

    def find_window(self, name, besides=()):
        """The managed window whose title is name, or starts with it and a
        space (the login window adds the build), 0: none. Windows in besides
        are passed over (a dialog may bear its list's title)."""
        for wid in self.stacking():
            if wid in besides:
                continue
            t = self.title(wid)
            if t == name or t.startswith(name + " "):
                return wid
        return 0

    def geometry(self, wid):
        """The client area's place on the screen: x, y, width, height."""
        out = self.x("xwininfo", "-id", str(wid))
        v = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            v[key] = value.strip()
        return (int(v["Absolute upper-left X"]), int(v["Absolute upper-left Y"]),
                int(v["Width"]), int(v["Height"]))

    def click(self, wid, cx, cy, double=False):
        """A left click (or a double click) at a point of a window's client
        area, which must be on the screen."""
        gx, gy, _, _ = self.geometry(wid)
        width, height = (int(n) for n in self.desk.size.split("x"))
        if not (0 <= gx + cx < width and 0 <= gy + cy < height):
            raise Failure(f"the point {cx},{cy} of '{self.title(wid)}' is off the screen ({gx + cx},{gy + cy})")
        self.x("xdotool", "mousemove", "--sync", str(gx + cx), str(gy + cy))
        # A double click's two clicks 80 ms apart, as a hand makes them: sent
        # with no pause, openbox's press binding on client windows (focus and
        # raise) now and then swallows the second before the client sees it.
        self.x("xdotool", "click", *(["--repeat", "2", "--delay", "80"] if double else []), "1")
        self.idle(f"the {'double ' if double else ''}click at {cx},{cy} of '{self.title(wid)}'")

    def key(self, *names):
        self.x("xdotool", "key", "--clearmodifiers", *names)
        self.idle(f"the keys {' '.join(names)}")

    def type_text(self, text):
        self.x("xdotool", "type", "--delay", "5", text)
        self.idle(f"the text '{text}'")

    def screenshot(self, name, check=True):
        """The whole screen as OUTPUT/name.png; a window of the client drawn
        empty or black fails the test (see Desktop.screenshot)."""
        path = os.path.join(self.output, name + ".png")
        try:
            self.desk.screenshot(path, self.stacking(), check=check)
        except (struct.error, ValueError) as e:
            log(f"screenshot {name} failed: {e}")
        return path

    def dark_pixels(self, wid, left, top, width, height):
        """How many dark pixels a rectangle of a window's client area shows."""
        _, _, rows = self.desk.image(wid)
        n = 0
        for y in range(top, top + height):
            row = rows[y]
            for xx in range(left, left + width):
                if sum(row[3 * xx:3 * xx + 3]) < 3 * 100:
                    n += 1
        return n

    def box_over(self, owner, what):
        """The message box that came up over owner: transient of it, the top
        and the active window."""
        box = wait_for(what, lambda: self.active_window() if self.active_window() not in (0, owner) else 0)
        # The window manager stacks it a moment after it is active.
        wait_for(f"{what} on top (the box as the top window)", lambda: self.stacking()[-1] == box)
        if self.transient_for(box) != owner:
            raise Failure(f"{what}: the box (0x{box:x}) is not a transient of 0x{owner:x}")
        return box

    def scalar(self, sql, account=None):
        """The first column of the first row of a query on the embedded server,
        as its owner or as account (login, password): a second user."""
        env = {}
        with open(os.path.join(self.data, "velmora", "env")) as f:
            for line in f:
                k, _, v = line.strip().partition("=")
                env[k] = v
        login, password = account or (env["VELMORA_PG_USER"], env["VELMORA_PG_PASSWORD"])
        r = subprocess.run(["psql", "-X", "-A", "-t", "-h", "127.0.0.1", "-p", env["VELMORA_PG_PORT"],
                            "-U", login, "-d", "velmora", "-c", sql],
                           env=dict(os.environ, PGPASSWORD=password),
                           capture_output=True, text=True, timeout=HANG_GUARD)
        if r.returncode != 0:
            raise Failure(f"psql: {r.stderr.strip()}")
        return r.stdout.strip()


# --- the main menu ---------------------------------------------------------------

# The demo database's accounts (db/demo_roles.sql), one of each kind of user.
ADMIN = ("master", "master2025")              # everything
CLERK = ("kladov", "kladov2025")              # the documents; no books, no reports
ECONOMIST = ("econom", "econom2025")          # the documents and reports; no books, no shift log
TECHNOLOGIST = ("tehnolog", "tehnolog2025")   # an ordinary user: the books, the documents, the shift log


# The login window's boxes.
LOGIN_BOX, PASSWORD_BOX = (150, 26), (150, 58)


def login_window(ui):
    """The login window, once the client (built first) shows it."""
    return wait_for("the login window", lambda: ui.find_window("Авторизация"), timeout=600, pause=1)


def typed_in(ui, login, box, text):
    """Types text into a box of the login window in place of what it holds
    (an empty text empties it)."""
    ui.click(login, *box)
    ui.key("ctrl+a")
    if text:
        ui.type_text(text)
    else:
        ui.key("BackSpace")


def main_window(ui):
    """The main window, once it opens and is active."""
    main = wait_for("the main window", lambda: ui.find_window("VELMORA"))
    wait_for("the main window active", lambda: ui.active_window() == main)
    return main


def sign_in(ui, account, login=0):
    """Types the account into the login window (found when not given) and
    answers the main window it opens."""
    login = login or login_window(ui)
    typed_in(ui, login, LOGIN_BOX, account[0])
    typed_in(ui, login, PASSWORD_BOX, account[1])
    ui.key("Return")
    main = main_window(ui)
    log(f"signed in as {account[0]}")
    return main


def sign_in_again(ui, account):
    """Ends the client, starts it again on the same data, as a user does to
    sign in as someone else, and signs in as account."""
    end_client(ui.run)
    start_client(ui)
    return sign_in(ui, account)


# The main menu in display order: each title with its commands and the form
# each shows. A command shows while its form is part of the program, a title
# while one of its commands shows; "База" always shows.
MAIN_MENU = [
    ("Справочники", [("Подразделения", "Form30"), ("Персонал", "Form5"), ("Должности", "Form26"),
                     ("Роли", "Form32"), ("Контрагенты", "Form34"), ("Вид номенклатуры", "Form28"),
                     ("ТМЦ", "Form3"), ("Операции", "Form8"), ("Техпроцессы", "Form4"),
                     ("Администрарование", "Form35")]),
    ("Снабжение", [("Потребность", "Form59"), ("Закупка", "Form60")]),
    ("Склады", [("Склад сырья и заготовок", "Form36"), ("Склад ГП и заготовок", "Form50")]),
    ("Производство", [("Номенклатура", "Form46"), ("Заявки", "Form55"), ("Табель", "Form45")]),
    ("Маркетинг", [("Заявки в производство", "Form41"), ("Заявки на отгрузку", "Form67")]),
    ("База", None),
]


def form_built(source, form):
    number = form[4:]
    return any(os.path.exists(os.path.join(source, "app", folder, f"Unit{number}.dfm"))
               for folder in ("", "documents"))


def shown_titles(source):
    return [t for t, commands in MAIN_MENU if commands is None or any(form_built(source, f) for _, f in commands)]


def title_points(ui, main):
    """Where each title of the main menu is drawn: title -> a point of the
    main window's client area in its middle, read from the menu bar itself
    (the titles' widths follow the font). Read once per main window, while
    nothing covers its menu bar."""
    points = getattr(ui, "menu_points", {})
    if main in points:
        return points[main]
    # The pointer off the bar: a title under it is drawn highlighted.
    gx, gy, width, height = ui.geometry(main)
    ui.x("xdotool", "mousemove", "--sync", str(gx + width // 2), str(gy + height - 10))
    ui.idle("the pointer off the menu bar")
    w, _, rows = ui.desk.image(main)
    band = rows[4:16]                     # the letters' height inside the bar
    ground = band[0][3 * (w - 4):3 * (w - 3)]
    inked = [any(abs(r[3 * x + c] - ground[c]) > 40 for r in band for c in range(3)) for x in range(w)]
    # Letters of one title stand a few pixels apart, titles farther.
    runs = []
    for x, ink in enumerate(inked):
        if not ink:
            continue
        if runs and x - runs[-1][1] <= 6:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    titles = shown_titles(ui.source)
    if len(runs) != len(titles):
        raise Failure(f"the menu bar shows {len(runs)} titles at {runs}, not {titles}")
    points[main] = {t: ((a + b) // 2, 10) for t, (a, b) in zip(titles, runs)}
    ui.menu_points = points
    return points[main]


def open_menu(ui, main, title):
    """A click on a title of the main menu; its popup opens with no
    command chosen."""
    ui.click(main, *title_points(ui, main)[title])
    if not ui.desk.popups():
        raise Failure(f"the menu '{title}' does not open (disabled for this login?)")


def run_command(ui, main, title, command, shot=None):
    """Main menu -> title -> command, chosen by keys from its opened popup
    (only the commands whose forms are in the program show)."""
    commands = dict(MAIN_MENU)[title]
    shown = [c for c, form in commands if form_built(ui.source, form)]
    if command not in shown:
        raise Failure(f"the menu '{title}' does not offer '{command}'")
    open_menu(ui, main, title)
    if shot:
        ui.screenshot(shot)
    for _ in range(shown.index(command) + 1):
        ui.key("Down")
    if shot:
        ui.screenshot(f"{shot}-item")
    ui.key("Return")


def new_contractor(ui, main, shots=False):
    """"Справочники" -> "Контрагенты" -> "Добавить": the editor it opens.
    With shots, a screenshot of the menu, the chosen item and the list."""
    run_command(ui, main, "Справочники", "Контрагенты", shot="04-menu" if shots else None)
    book = wait_for("the contractors' list", lambda: ui.find_window("Контрагенты"))
    ui.idle("the contractors' list")
    _, _, _, book_h = ui.geometry(book)
    if shots:
        ui.screenshot("05-contractors")
    # "Добавить" sits on the bottom panel.
    ui.click(book, 50, book_h - 18)
    editor = wait_for("the editor", lambda: ui.find_window("Ведение контрагентов"))
    return editor


def on_top(ui, wid, what):
    """wid becomes the active window and the top one."""
    wait_for(f"{what} active", lambda: ui.active_window() == wid)
    wait_for(f"{what} as the top window", lambda: ui.stacking()[-1] == wid)
    # Read again once the client is idle: a window it raised over it just after would show now.
    ui.idle(f"{what} on top")
    if ui.stacking()[-1] != wid:
        raise Failure(f"{what} did not stay the top window (top: '{ui.title(ui.stacking()[-1])}')")


def opens_on_top(ui, title, over):
    """The window titled title, opened over the window over: active and on
    top, and over still below it."""
    wid = wait_for(f"'{title}'", lambda: ui.find_window(title))
    on_top(ui, wid, f"'{title}'")
    if over not in ui.stacking():
        raise Failure(f"'{title}' opened but the window below it is gone")
    return wid


def closes(ui, wid, what):
    wait_for(f"{what} to close", lambda: wid not in ui.stacking())


def pick_in_box(ui, dialog, point, what):
    """Opens a lookup box's list by a click on it and takes its first row
    with Down and Enter; the dialog stays the active window."""
    ui.click(dialog, *point)
    ui.key("Down")
    ui.key("Return")
    on_top(ui, dialog, f"the dialog after {what}")


def refused_twice(ui, owner, point, shot):
    """Clicks the command at point of owner, which is refused in an error box
    over owner; a second click on it while the box is up reaches nothing;
    Enter closes the box."""
    ui.click(owner, *point)
    box = ui.box_over(owner, "the refusal's box")
    ui.screenshot(shot)
    if ui.title(box) != "Ошибка":
        raise Failure(f"the box is titled '{ui.title(box)}'")
    ui.click(owner, *point)
    boxes = [w for w in ui.stacking() if ui.transient_for(w) == owner]
    if boxes != [box] or ui.stacking()[-1] != box:
        raise Failure(f"a click under the box opened another window or lowered the box ({len(boxes)} boxes)")
    ui.key("Return")
    closes(ui, box, "the box")
    on_top(ui, owner, "the window under the box")


# --- processes ------------------------------------------------------------------

def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == pid:
            found.append((int(entry), comm))
    return found


def end_client(run):
    """Ends the client; run.sh then stops the server it started, as it does
    when a person closes the program."""
    if run is None or run.poll() is not None:
        return
    for pid, comm in children(run.pid):
        if comm == "velmora":
            os.kill(pid, signal.SIGTERM)
    try:
        run.wait(90)
    except subprocess.TimeoutExpired:
        log("run.sh did not end after its client; ending it")
        os.killpg(run.pid, signal.SIGTERM)
        run.wait(30)


def start_client(ui):
    """Starts ./run.sh on the test's desktop and data."""
    ui.run = subprocess.Popen(["./run.sh"], cwd=ui.source, start_new_session=True,
                              env=dict(ui.desk.env, VELMORA_BUILD_DIR=ui.build, QT_QPA_PLATFORM="xcb"),
                              stdout=ui.run_log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
    ui.desk.program = ui.run


def run_client(source, build, output, scenario, size="1280x1024"):
    """Starts ./run.sh on a fresh desktop of the given size with fresh data
    and runs scenario(ui); answers the test's exit code."""
    signal.signal(signal.SIGTERM, on_term)
    os.makedirs(output, exist_ok=True)
    work = tempfile.mkdtemp(prefix="velmora-desktop-")
    os.chmod(work, 0o755)
    home, data, config = (os.path.join(work, d) for d in ("home", "data", "config"))
    for d in (home, data, config):
        os.makedirs(d)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=data, XDG_CONFIG_HOME=config, LANG="C.UTF-8")
    env.pop("QT_QPA_PLATFORM", None)
    failed = None
    desk = Desktop(output, size=size, first=90, last=400, env=env)
    ui = Ui(desk, output, data)
    ui.source, ui.build, ui.run, ui.run_log = source, build, None, None
    try:
        with desk:
            try:
                ui.run_log = open(os.path.join(output, "run.log"), "w")
                start_client(ui)
                scenario(ui)
            except Exception:   # any failure still ends every process below
                if desk.running():
                    ui.screenshot("failure", check=False)
                raise
            finally:
                end_client(ui.run)
                # run.sh stops its server on its way out; this only catches a run.sh that never got there.
                if os.path.exists(os.path.join(data, "velmora", "env")):
                    subprocess.run([os.path.join(source, "scripts", "pgserver.sh"), "stop",
                                    os.path.join(data, "velmora")], capture_output=True, timeout=120)
    except Exception as e:
        failed = e
    finally:
        if ui.run_log is not None:
            ui.run_log.close()
        shutil.rmtree(work, ignore_errors=True)
    if failed is not None:
        log(f"FAILED: {failed}")
        if os.path.exists(os.path.join(output, "run.log")):
            with open(os.path.join(output, "run.log")) as f:
                sys.stdout.write(f.read()[-4000:])
        return 1
    log("passed")
    return 0
