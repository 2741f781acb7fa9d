#!/usr/bin/env python3
"""requests.py: marketing's production requests in the client as ./run.sh
starts it, on a virtual display with a real window manager, driven by real
input.

Main menu -> "Маркетинг" -> "Заявки в производство"; "Добавить" opens the
header dialog on top of the list, its "..." buttons the worker and the
contractor lists on top of it, picked by a double click; "Записать" writes
the request. A double click on the request opens its lines on top of the
list, "Добавить" the line dialog on top of them: "Записать" with nothing
typed is refused in a box over the dialog (a second click under the box
reaches nothing), the product is picked from the
catalogue on top, quantity and price typed, and "Записать" writes the line.

  requests.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import ECONOMIST, closes, on_top, opens_on_top, refused_twice, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

def pick_row(ui, title, over, opener, typed=None, row=1):
    """Opens a reference list by a "..." button and picks a row (1: the
    first) by a double click, after typing into its search box when typed
    is given."""
    ui.click(over, *opener)
    lst = opens_on_top(ui, title, over)
    if typed:
        ui.x("xdotool", "type", "--delay", "5", "--", typed)
        ui.idle()
    ui.screenshot(f"pick-{title}")
    ui.click(lst, 150, 28 + 18 * (row - 1), double=True)
    closes(ui, lst, f"'{title}'")
    on_top(ui, over, "the dialog after the pick")


def scenario(ui):
    main = sign_in(ui, ECONOMIST)
    requests_before = int(ui.scalar("select count(*) from mnf_app.app_doc where id_app_doc = 0"))

    run_command(ui, main, "Маркетинг", "Заявки в производство", shot="01-menu")
    lst = wait_for("the request list", lambda: ui.find_window("Заявки в производство (41)"))
    on_top(ui, lst, "the request list")

    # A new request.
    ui.click(lst, 53, 439)                     # "Добавить"
    header = opens_on_top(ui, "Ведение данных (43)", lst)
    pick_row(ui, "Список рабочих (5)", header, (441, 33))
    pick_row(ui, "Контрагенты", header, (441, 59))
    ui.screenshot("02-header")
    ui.click(header, 66, 157)                  # "Записать"
    closes(ui, header, "the header dialog")
    on_top(ui, lst, "the request list after the header")
    if int(ui.scalar("select count(*) from mnf_app.app_doc where id_app_doc = 0")) != requests_before + 1:
        raise Failure("the request was not written")
    request = ui.scalar("select max(id) from mnf_app.app_doc")
    if ui.scalar(f"select (id_person > 0 and id_jur_person > 0)::int from mnf_app.app_doc where id = {request}") != "1":
        raise Failure("the request lacks its executor or contractor")

    # Its lines: the new request is the list's current row, the first.
    ui.click(lst, 150, 27, double=True)
    lines = opens_on_top(ui, "Ведение данных (42)", lst)
    ui.click(lines, 58, 439)                   # "Добавить"
    line = opens_on_top(ui, "Ведение данных (44)", lines)
    # "Записать" with nothing typed; a second click under its box reaches
    # nothing.
    refused_twice(ui, line, (66, 185), "03-refusal")

    # "-1" leaves "Кронштейн КР-1" and "Опора ОП-1", which has no paint.
    pick_row(ui, "ТМЦ (3)", line, (469, 33), typed="-1", row=2)
    ui.click(line, 152, 63)                    # quantity
    ui.type_text("5")
    ui.click(line, 152, 123)                   # price
    ui.type_text("150.5")
    ui.screenshot("04-line")
    ui.click(line, 66, 185)                    # "Записать"
    closes(ui, line, "the line dialog")
    on_top(ui, lines, "the lines after the save")
    written = ui.scalar(f"select ii.marka || '|' || s.cnt || '|' || s.price || '|' || s.id_ral "
                        f"from mnf_app.app_spec s join cmn_inventory_items.inventory_items ii on ii.id = s.id_ii "
                        f"where s.id_app_doc = {request}")
    if written != "Опора ОП-1|5|150.5|0":
        raise Failure(f"the line written is '{written}'")
    ui.screenshot("05-lines")

    for wid, what in ((lines, "the lines"), (lst, "the request list")):
        ui.key("Escape")
        closes(ui, wid, what)
    on_top(ui, main, "the main window")
    log("requests: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
