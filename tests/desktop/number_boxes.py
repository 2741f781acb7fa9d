#!/usr/bin/env python3
"""number_boxes.py: the number boxes of the client as ./run.sh starts it, on
a virtual display with a real window manager, typed into with real keys over
the values they hold.

"Справочники" -> "Техпроцессы" -> a route -> an operation opens "Операция
(10)" with the operation's price. Typed over it, a price finer than the
column keeps ("1,00005") is refused with an error box over the dialog and the
server keeps the old price; typed over again, a grouped "1 234,5" is stored
as 1234.5. A new production request's line dialog takes a quantity typed
over the one it holds: "-3" is refused the same way and nothing is written;
"1 234,5" is written with the price typed ("150,25") exactly.

  number_boxes.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from books import BOOKS, open_book_path
from client import ECONOMIST, TECHNOLOGIST, closes, on_top, opens_on_top, run_client, run_command, sign_in, sign_in_again
from requests import pick_row
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])


def type_over(ui, dialog, point, text):
    """Into the box at point, over all it holds, key by key. The selection is
    made by keys: a number box's key filter takes Ctrl+A for a character."""
    ui.click(dialog, *point)
    ui.key("End")
    ui.key("shift+Home")
    ui.x("xdotool", "type", "--delay", "60", "--", text)
    ui.idle()


def refused(ui, dialog, save, rows, what):
    """"Записать" shows an error box over the dialog; Enter closes it, the
    dialog stays and the server holds what it held."""
    before = ui.scalar(rows)
    ui.click(dialog, *save)
    box = ui.box_over(dialog, f"the refusal of {what}")
    if ui.title(box) != "Ошибка":
        raise Failure(f"{what}: the box is titled '{ui.title(box)}'")
    ui.screenshot(f"refused-{what}")
    ui.key("Return")
    closes(ui, box, "the refusal's box")
    on_top(ui, dialog, f"the dialog after the refusal of {what}")
    if ui.scalar(rows) != before:
        raise Failure(f"{what}: the refused value was written")
    log(f"{what}: refused, nothing written")


def operation_price(ui, main):
    book = next(b for b in BOOKS if b.menu == "Техпроцессы")
    windows = open_book_path(ui, main, book, "01-routes")
    dialog = windows[-1]
    # A price is kept at the scale it was given: read as the number it is.
    prices = "select string_agg(id || ':' || trim_scale(price), ',' order by id) from mnf_operation.operation"
    before = dict(p.split(":") for p in ui.scalar(prices).split(","))
    price_box, save = book.typed[0], book.save
    type_over(ui, dialog, price_box, "1,00005")
    refused(ui, dialog, save, prices, "price 1,00005")
    type_over(ui, dialog, price_box, "1 234,5")
    ui.screenshot("02-operation-price")
    ui.click(dialog, *save)
    closes(ui, dialog, "the operation dialog")
    after = dict(p.split(":") for p in ui.scalar(prices).split(","))
    changed = {k: v for k, v in after.items() if before.get(k) != v}
    if list(changed.values()) != ["1234.5"]:
        raise Failure(f"typed '1 234,5' over the price: the server changed {changed}")
    log(f"operation price: typed '1 234,5', stored {changed}")
    for wid, what in ((windows[1], "the route dialog"), (windows[0], "the route list")):
        on_top(ui, wid, what)
        ui.key("Escape")
        closes(ui, wid, what)


def request_line(ui, main):
    run_command(ui, main, "Маркетинг", "Заявки в производство")
    lst = wait_for("the request list", lambda: ui.find_window("Заявки в производство (41)"))
    on_top(ui, lst, "the request list")
    ui.click(lst, 53, 439)                     # "Добавить"
    header = opens_on_top(ui, "Ведение данных (43)", lst)
    pick_row(ui, "Список рабочих (5)", header, (441, 33))
    pick_row(ui, "Контрагенты", header, (441, 59))
    ui.click(header, 66, 157)                  # "Записать"
    closes(ui, header, "the header dialog")
    on_top(ui, lst, "the request list after the header")
    request = ui.scalar("select max(id) from mnf_app.app_doc")
    ui.click(lst, 150, 27, double=True)
    lines = opens_on_top(ui, "Ведение данных (42)", lst)
    ui.click(lines, 58, 439)                   # "Добавить"
    line = opens_on_top(ui, "Ведение данных (44)", lines)
    pick_row(ui, "ТМЦ (3)", line, (469, 33), typed="-1", row=2)   # "Опора ОП-1", no paint
    quantity, price, save = (152, 63), (152, 123), (66, 185)
    rows = f"select count(*) from mnf_app.app_spec where id_app_doc = {request}"
    ui.click(line, *quantity)
    ui.type_text("5")
    type_over(ui, line, quantity, "-3")
    type_over(ui, line, price, "150,25")
    refused(ui, line, save, rows, "quantity -3")
    type_over(ui, line, quantity, "1 234,5")
    ui.screenshot("03-request-line")
    ui.click(line, *save)
    closes(ui, line, "the line dialog")
    written = ui.scalar(f"select cnt || '|' || price from mnf_app.app_spec where id_app_doc = {request}")
    if written != "1234.5|150.25":
        raise Failure(f"typed '1 234,5' and '150,25': the line written is '{written}'")
    log(f"request line: stored {written}")
    for wid, what in ((lines, "the lines"), (lst, "the request list")):
        on_top(ui, wid, what)
        ui.key("Escape")
        closes(ui, wid, what)


def scenario(ui):
    # The price by the technologist, who keeps the books; the request by the
    # economist, whose document it is.
    main = sign_in(ui, TECHNOLOGIST)
    operation_price(ui, main)
    on_top(ui, main, "the main window")
    main = sign_in_again(ui, ECONOMIST)
    request_line(ui, main)
    on_top(ui, main, "the main window")
    log("number boxes: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
