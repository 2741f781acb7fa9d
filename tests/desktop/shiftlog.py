#!/usr/bin/env python3
"""shiftlog.py: the shift log in the client as ./run.sh starts it, on a
virtual display with a real window manager, driven by real input.

Main menu -> "Производство" -> "Табель" shows the log; "Добавить" opens the
shift-record editor on top of it. "Запись" with nothing chosen is refused in
a box over the editor (a second click under the box reaches nothing). The
product and the request line are chosen in their lists, the worker picked in
the workers book by a double click, which closes the book and gives the
editor back its activation; quantity and hours typed; "Запись" writes the
record with the picked worker. "Выход" closes the editor, Escape the log.

  shiftlog.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import (TECHNOLOGIST, closes, on_top, opens_on_top, pick_in_box, refused_twice, run_client, run_command,
                    sign_in)
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

LOG = "Производство (45)"
EDITOR = "Заведение новой позиции (11)"
WORKERS = "Список рабочих (5)"

# Points of the editor's client area.
PRODUCT = (338, 34)
LINE = (338, 62)
WORKER_BUTTON = (561, 90)
QUANTITY = (148, 146)
HOURS = (428, 146)
WRITE = (61, 276)
LEAVE = (544, 449)


def clear_and_type(ui, dialog, point, text):
    """Types text into a box in place of what it holds."""
    ui.click(dialog, *point)
    ui.key("End")
    for _ in range(8):
        ui.key("BackSpace")
    ui.type_text(text)


def scenario(ui):
    main = sign_in(ui, TECHNOLOGIST)
    records_before = int(ui.scalar("select count(*) from accounts_dep.smena"))

    run_command(ui, main, "Производство", "Табель", shot="01-menu")
    shift_log = wait_for("the shift log", lambda: ui.find_window(LOG))
    on_top(ui, shift_log, "the shift log")

    ui.click(shift_log, 53, 542)               # "Добавить"
    editor = opens_on_top(ui, EDITOR, shift_log)
    ui.screenshot("02-editor")

    refused_twice(ui, editor, WRITE, "03-refusal")   # "Запись" with nothing chosen

    pick_in_box(ui, editor, PRODUCT, "the product")
    pick_in_box(ui, editor, LINE, "the request line")

    # The book lists the employees by name; the second row is picked.
    worker = ui.scalar("select s_caption from cmn_contractor.person where b_employee "
                       "order by s_caption offset 1 limit 1")
    ui.click(editor, *WORKER_BUTTON)           # "..."
    workers = opens_on_top(ui, WORKERS, editor)
    ui.screenshot("04-workers")
    ui.click(workers, 150, 46, double=True)
    closes(ui, workers, "the workers book")
    on_top(ui, editor, "the editor after the pick")

    clear_and_type(ui, editor, QUANTITY, "10")
    clear_and_type(ui, editor, HOURS, "8")
    ui.screenshot("05-record")
    ui.click(editor, *WRITE)                   # "Запись"
    on_top(ui, editor, "the editor after the save")
    ui.screenshot("06-saved")
    if int(ui.scalar("select count(*) from accounts_dep.smena")) != records_before + 1:
        raise Failure("the record was not written")
    written = ui.scalar("select p.s_caption || '|' || s.kol_vo || '|' || s.time || '|' || s.o_id "
                        "from accounts_dep.smena s join cmn_contractor.person p on p.id = s.w_id "
                        "order by s.id desc limit 1")
    if written != f"{worker}|10|8|2":
        raise Failure(f"the record written is '{written}'")

    ui.click(editor, *LEAVE)                   # "Выход"
    closes(ui, editor, "the editor")
    on_top(ui, shift_log, "the shift log after the editor")
    ui.screenshot("07-log")
    ui.key("Escape")
    closes(ui, shift_log, "the shift log")
    on_top(ui, main, "the main window")
    log("shiftlog: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
