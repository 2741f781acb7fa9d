#!/usr/bin/env python3
"""reserve_rows.py: production's request lines in the client as ./run.sh
starts it, on a virtual display with a real window manager, driven by real
input.

Main menu -> "Производство" -> "Заявки" shows "Заявки в производство (55)".
A double click in the empty area below its rows acts on no line: no box, no
reserve, no request. A double click on a line whose material is short
(the demo's sheet cut down to 50 for a need of 90) raises a purchase
request and says so; once the box is closed the highlight stands on the
line that was acted on, wherever the list now shows it.

  reserve_rows.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import TECHNOLOGIST, closes, on_top, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

LIST = "Заявки в производство (55)"
LINE = 2                      # Опора ОП-1, 100 pieces of sheet 2 at 0.9 each
FIRST_ROW, ROW = 27, 18       # the first data row's middle and the row pitch


def open_lines(ui):
    """The ids in the order the list shows them: the form's query, the lines
    with something left to make."""
    out = ui.scalar("select * from mnf_app.v_app_spec55")
    rows = [line.split("|") for line in out.splitlines() if line.strip()]
    return [int(r[0]) for r in rows if float(r[1]) > 0]


def writes(ui):
    return ui.scalar("select (select count(*) from stk_stocks.spec_out) || '|' || "
                     "(select count(*) from stk_purchase.purchase_doc) || '|' || "
                     "(select count(*) from mnf_app.app_spec where accept)")


def highlighted_row(ui, wid, rows):
    """The data row (1: the first) drawn darkest across the middle of the
    first column: the current row's highlight."""
    _, _, pixels = ui.desk.image(wid)
    def light(r):
        y = FIRST_ROW + ROW * (r - 1)
        return sum(sum(pixels[yy][3 * x:3 * x + 3]) for yy in range(y - 4, y + 5) for x in range(150, 195, 3))
    return min(range(1, rows + 1), key=light)


def scenario(ui):
    main = sign_in(ui, TECHNOLOGIST)
    # The sheet is really short now: the reservation asks to buy it.
    ui.scalar("update stk_stocks.stock set count = 50 where id_ii = 2")

    run_command(ui, main, "Производство", "Заявки", shot="01-menu")
    lst = wait_for("the request lines", lambda: ui.find_window(LIST))
    on_top(ui, lst, "the request lines")

    shown = open_lines(ui)
    before = writes(ui)
    ui.click(lst, 300, FIRST_ROW + ROW * (len(shown) + 4), double=True)
    ui.screenshot("02-below-rows")
    if ui.stacking()[-1] != lst or ui.active_window() != lst:
        raise Failure("a double click below the rows opened a window")
    if writes(ui) != before:
        raise Failure(f"a double click below the rows wrote: {before} -> {writes(ui)}")

    ui.click(lst, 300, FIRST_ROW + ROW * shown.index(LINE), double=True)
    box = ui.box_over(lst, "the reservation's message")
    ui.screenshot("03-request-made")
    ui.key("Return")
    closes(ui, box, "the message")
    on_top(ui, lst, "the request lines after the message")
    if ui.scalar(f"select count(*) from stk_purchase.purchase_doc where id_app_spec = {LINE}") != "1":
        raise Failure("the purchase request was not raised")
    shown = open_lines(ui)
    ui.screenshot("04-after")
    row = highlighted_row(ui, lst, len(shown))
    if row != shown.index(LINE) + 1:
        raise Failure(f"the highlight is on row {row}, line {shown[row - 1]}; line {LINE} is row "
                      f"{shown.index(LINE) + 1}")

    ui.key("Escape")
    closes(ui, lst, "the request lines")
    on_top(ui, main, "the main window")
    log("reserve_rows: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
