#!/usr/bin/env python3
"""forms.py: the client as ./run.sh starts it, on a virtual display with a
real window manager, driven by real input.

Every command of the main menu is run, each signed in as the kind of user
it is for: the warehouses as the clerk, purchasing and marketing as the
economist, production and the reference books as the technologist, the
administration as the administrator. Each list it shows, the windows a
double click on its first row and its buttons that open a window
("Добавить", "Изменить", "Приход", ...) open, down to the windows those
open the same ways (a list a button opens counts as a list of the menu),
must be drawn: every screenshot fails on a window whose client area shows
one colour (never drawn, or empty). Each window is closed again by Escape.
A window drawn black does not stop the walk: every one found is told at
the end. The screen is wide enough for the widest list.

  forms.py SOURCE_DIR BUILD_DIR OUTPUT_DIR LOGIN [SIZE]

LOGIN (kladov, econom, tehnolog, master) picks the commands of that user.
With SIZE (1366x768) the screen is that small, and every window the walk
opens must lie within it: its frame with the title bar and its close box,
and each of its controls on view (the client runs with a native window per
control, so each button is a window of its own whose place is read).
"""
import os
import sys

from client import ADMIN, CLERK, ECONOMIST, TECHNOLOGIST, form_built, on_top, run_client, run_command, sign_in
from xdesktop import Failure, Undrawn, log, wait_for, xlib_off_screen

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])
LOGIN = sys.argv[4]
SIZE = sys.argv[5] if len(sys.argv) > 5 else None

# Each login with the commands it runs: (title, command, form, the list's
# window title).
SESSIONS = [
    (CLERK, [
        ("Склады", "Склад сырья и заготовок", "Form36", "Склад ТМЦ (36)"),
        ("Склады", "Склад ГП и заготовок", "Form50", "Склад ГП (50)"),
    ]),
    (ECONOMIST, [
        ("Снабжение", "Потребность", "Form59", "Потребность ТМЦ (59)"),
        ("Снабжение", "Закупка", "Form60", "Завки на закупку (60)"),
        ("Маркетинг", "Заявки в производство", "Form41", "Заявки в производство (41)"),
        ("Маркетинг", "Заявки на отгрузку", "Form67", "Заявки на отгрузку (67)"),
    ]),
    (TECHNOLOGIST, [
        ("Производство", "Номенклатура", "Form46", "Текущее производство (46)"),
        ("Производство", "Заявки", "Form55", "Заявки в производство (55)"),
        ("Производство", "Табель", "Form45", "Производство (45)"),
        ("Справочники", "Подразделения", "Form30", "Подразделения (30)"),
        ("Справочники", "Персонал", "Form5", "Список рабочих (5)"),
        ("Справочники", "Должности", "Form26", "Должности"),
        ("Справочники", "Контрагенты", "Form34", "Контрагенты"),
        ("Справочники", "Вид номенклатуры", "Form28", "Номенклатура"),
        ("Справочники", "ТМЦ", "Form3", "ТМЦ (3)"),
        ("Справочники", "Операции", "Form8", "Операции"),
        ("Справочники", "Техпроцессы", "Form4", "Техпроцессы (4)"),
    ]),
    # The users and their roles are the administrators' alone.
    (ADMIN, [
        ("Справочники", "Администрарование", "Form35", "Роли"),
    ]),
]
# A list's buttons that open a window: caption and the middle of the button
# on the bottom panel, 18 pixels above the window's bottom edge.
ADD_CHANGE = [("Добавить", 53), ("Изменить", 149)]
BUTTONS = {
    "Подразделения (30)": ADD_CHANGE, "Список рабочих (5)": ADD_CHANGE, "Должности": ADD_CHANGE,
    "Контрагенты": ADD_CHANGE, "Номенклатура": ADD_CHANGE, "ТМЦ (3)": ADD_CHANGE, "Операции": ADD_CHANGE,
    "Техпроцессы (4)": ADD_CHANGE, "Роли": ADD_CHANGE,
    "Завки на закупку (60)": ADD_CHANGE, "Заявка на закупку (62)": [("Добавить", 53)],
    "Склад ТМЦ (36)": [("Приход", 53), ("Расход", 245)], "Склад ГП (50)": [("Приход", 53)],
    "Приходные ордера (37)": ADD_CHANGE, "Ведение спецификаций (38)": ADD_CHANGE,
    "Приход ГП (51)": [("Добавить", 53)],
    "Производство (45)": ADD_CHANGE + [("Заявки", 533)],
    "Заявки в производство (41)": ADD_CHANGE, "Ведение данных (42)": [("Добавить", 53)],
    "Заявки на отгрузку (67)": [("Добавить", 53)],
}
# A double click on a row, or a button, opens the next window two levels
# down at most; the lists a button opens count as lists of the menu.
DEPTH = 2
LISTS = {"Приходные ордера (37)", "Потребность ТМЦ (47)", "Приход ГП (51)", "Заявки в производство (55)"}
# Where the first row is, where it is not at the top of the window.
FIRST_ROW = {"Список операций (33)": (200, 144)}
SHOTS = [0]
MAIN = [0]
UNDRAWN = []
OFF_SCREEN = []


def check_on_screen(ui, window, title):
    """With SIZE: the window's frame and every control of it on view lie
    within the screen; what does not is noted and told at the end."""
    if not SIZE:
        return
    width, height = (int(n) for n in SIZE.split("x"))
    off = xlib_off_screen(ui.desk.display, window, width, height)
    if off is None:
        raise Failure(f"'{title}': its place cannot be read")
    for what, x, y, w, h in off:
        fault = f"'{title}': {what} at {x},{y} {w}x{h} is off the {SIZE} screen"
        log(f"FAULT {fault}")
        OFF_SCREEN.append(fault)


def shot(ui, what):
    """A screenshot; a window drawn black or empty is noted and the walk
    goes on."""
    SHOTS[0] += 1
    name = "".join(c if c.isalnum() else "-" for c in what)[:60]
    try:
        ui.screenshot(f"{SHOTS[0]:03d}-{name}")
    except Undrawn as e:
        log(f"FAULT {e}")
        UNDRAWN.append(str(e))


def new_window(ui, before, what):
    """The window what opened over before (the windows listed before it), or
    0: asked of the client once it is idle, every window it shows on view."""
    ui.idle(f"a window {what} may open")
    opened = [w for w in ui.desk.shown if w not in before]
    if not opened:
        return 0
    # The window manager lists it a moment after the client shows it.
    return wait_for(f"the window {what} opened to be listed by the window manager",
                    lambda: next((w for w in reversed(ui.stacking()) if w in opened), 0))


def close_down_to(ui, keep):
    """Escape to the top window until keep is the top one again, each time
    once the top window is checked to be a window of the client other than
    the main window (which Escape would end) and the active one. A window
    may take more than one (the first may end an edit inside it, or ask
    first in a box of its own)."""
    for _ in range(8):
        ui.idle(f"the windows over '{ui.title(keep)}'")
        top = ui.stacking()[-1]
        if top == keep:
            break
        if top not in ui.desk.shown:
            # Closed by the client, not yet let go by the window manager.
            wait_for("a closed window gone from the window manager's list", lambda: top not in ui.stacking())
            continue
        if top == MAIN[0]:
            raise Failure(f"the main window is over '{ui.title(keep)}': Escape would end the client")
        wait_for(f"'{ui.title(top)}' active to take the Escape", lambda: ui.active_window() == top)
        ui.key("Escape")
    else:
        raise Failure(f"'{ui.title(ui.stacking()[-1])}' does not close by Escape")
    on_top(ui, keep, f"'{ui.title(keep)}'")


def explore(ui, window, title, depth, opener=""):
    """Screenshots window, then what a double click on its first row and
    each of its buttons that open a window open, each closed again."""
    ui.idle(f"'{title}' drawn")
    shot(ui, title)
    check_on_screen(ui, window, title)
    if depth >= DEPTH:
        return
    _, _, _, height = ui.geometry(window)
    name = ui.title(window)
    row = FIRST_ROW.get(name, (200, 28))
    actions = [("double click", lambda: ui.click(window, *row, double=True))]
    # A dialog may bear its list's title: it has none of the list's buttons.
    buttons = BUTTONS.get(name, []) if name != opener else []
    actions += [(caption, lambda x=x: ui.click(window, x, height - 18)) for caption, x in buttons]
    for what, act in actions:
        before = ui.stacking()
        act()
        opened = new_window(ui, before, f"{what} on '{title}'")
        if opened:
            inner = ui.title(opened)
            log(f"{title}: {what} opened '{inner}'")
            explore(ui, opened, f"{title}-{inner}", depth if inner in LISTS else depth + 1, name)
            close_down_to(ui, window)


def scenario(ui):
    account, commands = next((a, c) for a, c in SESSIONS if a[0] == LOGIN)
    main = sign_in(ui, account)
    MAIN[0] = main
    shot(ui, "main")
    for menu, command, form, title in commands:
        if form_built(SOURCE, form):
            run_command(ui, main, menu, command)
            window = wait_for(f"'{title}'", lambda: ui.find_window(title, besides=[main]))
            on_top(ui, window, f"'{title}'")
            explore(ui, window, title, 0)
            close_down_to(ui, main)
    if UNDRAWN:
        raise Failure("windows drawn black or empty:\n  " + "\n  ".join(UNDRAWN))
    if OFF_SCREEN:
        raise Failure("windows or controls off the screen:\n  " + "\n  ".join(OFF_SCREEN))


if __name__ == "__main__":
    if SIZE:
        # Every control a window of its own, so that its place can be read.
        os.environ["QT_USE_NATIVE_WINDOWS"] = "1"
    # The catalogue "ТМЦ (3)" is 1440 pixels wide.
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario, size=SIZE or "1600x1200"))
