#!/usr/bin/env python3
"""forms.py: the client as ./run.sh starts it, on a virtual display with a
real window manager, driven by real input.

Every command of the main menu is run; each list it shows, the window a
double click on its first row opens, and for the reference books the
dialog "Добавить" opens, down to the windows those open by a double click,
must be drawn: every screenshot fails on a window whose client area is one
colour (never drawn, or empty). Signed in as an administrator, who may open
all of them. Each window is closed again by Escape.

  forms.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys
import time

from client import document_form_built, form_built, on_top, run_client, sign_in, steps_down, steps_right
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])
ACCOUNT = ("master", "master2025")

# (submenu, command, form, window title); "Справочники" by its steps down,
# the others by their place in the submenu.
BOOKS = [
    ("Подразделения", "Form30", "Подразделения (30)"), ("Персонал", "Form5", "Список рабочих (5)"),
    ("Должности", "Form26", "Должности"), ("Контрагенты", "Form34", "Контрагенты"),
    ("Вид номенклатуры", "Form28", "Номенклатура"), ("ТМЦ", "Form3", "ТМЦ (3)"),
    ("Операции", "Form8", "Операции"), ("Техпроцессы", "Form4", "Техпроцессы (4)"),
    ("Администрарование", "Form35", "Роли"),
]
DOCUMENTS = [
    ("Снабжение", 0, "Form59", "Потребность ТМЦ (59)"), ("Снабжение", 1, "Form60", "Завки на закупку (60)"),
    ("Склады", 0, "Form36", "Склад ТМЦ (36)"), ("Склады", 1, "Form50", "Склад ГП (50)"),
    ("Производство", 0, "Form46", "Текущее производство (46)"),
    ("Производство", 1, "Form55", "Заявки в производство (55)"), ("Производство", 2, "Form45", "Производство (45)"),
    ("Маркетинг", 0, "Form41", "Заявки в производство (41)"), ("Маркетинг", 1, "Form67", "Заявки на отгрузку (67)"),
]
# A double click on a row opens the next window two levels down at most.
DEPTH = 2
# Where the first row is, where it is not at the top of the window.
FIRST_ROW = {"Список операций (33)": (200, 144)}
SHOTS = [0]


def shot(ui, what):
    SHOTS[0] += 1
    name = "".join(c if c.isalnum() else "-" for c in what)[:60]
    ui.screenshot(f"{SHOTS[0]:03d}-{name}")


def new_window(ui, before):
    """The window opened over before (a list of windows), or 0 after a wait."""
    try:
        return wait_for("a new window", lambda: next((w for w in reversed(ui.stacking()) if w not in before), 0),
                        timeout=8, pause=0.5)
    except Failure:
        return 0


def close_down_to(ui, keep):
    """Escape until the window keep is the top one again."""
    for _ in range(6):
        if ui.stacking()[-1] == keep:
            return
        top = ui.stacking()[-1]
        ui.key("Escape")
        try:
            wait_for("the window to close", lambda: top not in ui.stacking(), timeout=20)
        except Failure:
            pass
    if ui.stacking()[-1] != keep:
        raise Failure(f"'{ui.title(ui.stacking()[-1])}' does not close by Escape")
    on_top(ui, keep, f"'{ui.title(keep)}'")


def explore(ui, window, title, depth, add=False):
    """Screenshots window, then what a double click on its first row and,
    with add, what its "Добавить" opens, each closed again."""
    time.sleep(1)
    shot(ui, title)
    if depth >= DEPTH:
        return
    _, _, _, height = ui.geometry(window)
    row = FIRST_ROW.get(ui.title(window), (200, 28))
    actions = [("double click", lambda: ui.click(window, *row, double=True))]
    if add:
        actions.append(("Добавить", lambda: ui.click(window, 50, height - 18)))
    for what, act in actions:
        before = ui.stacking()
        act()
        opened = new_window(ui, before)
        if opened:
            name = ui.title(opened)
            log(f"{title}: {what} opened '{name}'")
            explore(ui, opened, f"{title}-{name}", depth + 1)
            close_down_to(ui, window)


def run_command(ui, main, keys, title):
    ui.click(main, 40, 10)                    # "Справочники"
    time.sleep(1)
    for k in keys:
        ui.key(k)
    ui.key("Return")
    window = wait_for(f"'{title}'", lambda: ui.find_window(title, besides=[main]), timeout=60)
    on_top(ui, window, f"'{title}'")
    return window


def scenario(ui):
    main = sign_in(ui, ACCOUNT)
    shot(ui, "main")
    for caption, form, title in BOOKS:
        if not form_built(SOURCE, form):
            continue
        window = run_command(ui, main, ["Down"] * steps_down(SOURCE, caption), title)
        explore(ui, window, title, 0, add=True)
        close_down_to(ui, window)
        ui.key("Escape")
        wait_for(f"'{title}' to close", lambda: window not in ui.stacking(), timeout=30)
    for submenu, place, form, title in DOCUMENTS:
        if not document_form_built(SOURCE, form):
            continue
        window = run_command(ui, main, ["Right"] * steps_right(SOURCE, submenu) + ["Down"] * place, title)
        explore(ui, window, title, 0)
        close_down_to(ui, window)
        ui.key("Escape")
        wait_for(f"'{title}' to close", lambda: window not in ui.stacking(), timeout=30)


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
