#!/usr/bin/env python3
"""date_boxes.py: the date boxes of the client's document dialogs as ./run.sh
starts it, on a virtual display with a real window manager, typed into with
real keys over the dates they hold.

Every date box of the production request (both), the purchase request, the
raw-material and the finished-goods receipt orders, the shipment request, the
shift record and the shift log's day is entered three ways: a click into the
day, Tab into the box, and a click with Home to start from the first element.
A date is typed there with its dots, key by key, and the dialog saves; the
server must then hold exactly that date (the shift log's day is the date the
shift-record dialog opens with, read back from its box). One date goes in
under the Russian layout, with its '.' and ',' keys. An impossible date
is refused with an error box over the dialog, and nothing is written.
Each document is typed into by the kind of user it is for: the economist's
requests, purchases and shipments, the clerk's receipts, the technologist's
shift log.

  date_boxes.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import subprocess
import sys
import time

from client import (CLERK, ECONOMIST, TECHNOLOGIST, closes, on_top, opens_on_top, pick_in_box, run_client,
                    run_command, sign_in, sign_in_again)
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])
WAYS = ("click", "tab", "home")

# What each way types over the value a box holds: two-digit elements, and
# one-digit ones that must not keep a digit of the old value.
TYPED = {"click": "15.03.{y}", "tab": "23.08.{y}", "home": "1.7.{y}"}


def expected(typed):
    d, m, y = typed.replace(",", ".").split(".")
    return f"{int(d):02d}.{int(m):02d}.{y}"


def enter(ui, dialog, box, way):
    """Puts the caret into the date box at box (its left, top) the given way."""
    x, y = box
    if way == "click":
        ui.click(dialog, x + 8, y + 10)         # into the day
    elif way == "tab":
        ui.click(dialog, x + 60, y + 10)
        ui.key("Tab")                           # out to the next control
        ui.key("shift+Tab")                     # and back in
    else:
        ui.click(dialog, x + 60, y + 10)        # into the year
        ui.key("Home")


def type_date(ui, text):
    """Key by key, as a clerk types."""
    ui.x("xdotool", "type", "--delay", "60", text)
    ui.idle()


def dates(ui, table, column):
    """id -> the column's date as dd.mm.yyyy, for every row of the table."""
    out = ui.scalar(f"select string_agg(id || '=' || coalesce(to_char({column}, 'DD.MM.YYYY'), ''), ';') from {table}")
    return dict(p.split("=") for p in out.split(";")) if out else {}


def written(ui, before, table, column, what):
    """The one date of the table that differs from before (a row changed or added)."""
    after = dates(ui, table, column)
    changed = {k: v for k, v in after.items() if before.get(k) != v}
    if len(changed) != 1:
        raise Failure(f"{what}: {len(changed)} rows of {table}.{column} changed: {changed}")
    return next(iter(changed.values()))


def check(ui, what, got, typed):
    want = expected(typed)
    log(f"{what}: typed {typed}, stored {got}")
    if got != want:
        raise Failure(f"{what}: typed '{typed}', the server holds {got}, not {want}")


def clipboard(ui):
    r = subprocess.run([sys.executable, "-c",
                        "import tkinter; t = tkinter.Tk(); t.withdraw(); print(t.clipboard_get(type='UTF8_STRING'), end='')"],
                       env=ui.desk.env, capture_output=True, text=True, timeout=120)
    return r.stdout


def box_text(ui, dialog, box):
    """The text a date box shows, copied out of it."""
    ui.click(dialog, box[0] + 60, box[1] + 10)
    ui.key("ctrl+a")
    ui.key("ctrl+c")
    return clipboard(ui).strip()


def refused(ui, dialog, box, save, typed, name, table, column):
    """An impossible date typed and saved: an error box over the dialog says
    why (its words are not readable from outside: the picker's own test reads
    them); the dialog stays and nothing is written."""
    before = dates(ui, table, column)
    enter(ui, dialog, box, "click")
    type_date(ui, typed)
    ui.click(dialog, *save)
    msg = ui.box_over(dialog, f"the refusal of {typed}")
    ui.screenshot(f"refused-{typed}")
    ui.key("Return")
    closes(ui, msg, "the refusal's box")
    on_top(ui, dialog, f"the dialog after the refusal of {typed}")
    if dates(ui, table, column) != before:
        raise Failure(f"the refused {typed} wrote to {table}")
    log(f"{name}: {typed} refused")
    ui.key("Escape")                            # what was typed is dropped
    ui.key("Escape")                            # the dialog is cancelled
    closes(ui, dialog, "the dialog")


def pick(ui, dialog, opener, title):
    """Picks the first row of a reference list opened by a "..." button."""
    ui.click(dialog, *opener)
    lst = opens_on_top(ui, title, dialog)
    ui.click(lst, 150, 28, double=True)
    closes(ui, lst, f"'{title}'")
    on_top(ui, dialog, f"the dialog after '{title}'")


# --- the dialogs ------------------------------------------------------------------

def saved(ui, opener, boxes, way, typed, save, table, columns, what, prepare=None):
    """Opens a dialog (opener answers it), fills what else it needs
    (prepare), types each date into its box the given way, saves, and checks
    the dates the server then holds."""
    before = [dates(ui, table, c) for c in columns]
    dialog = opener()
    if prepare:
        prepare(dialog)
    for box, text in zip(boxes, typed):
        enter(ui, dialog, box, way)
        type_date(ui, text)
    ui.screenshot(f"{what}-{way}")
    ui.click(dialog, *save)
    closes(ui, dialog, what)
    for column, b, text in zip(columns, before, typed):
        check(ui, f"{what} {column} ({way})", written(ui, b, table, column, what), text)


def leave(ui, *windows):
    for wid, what in windows:
        on_top(ui, wid, what)
        ui.key("Escape")
        closes(ui, wid, what)


def production_requests(ui, main, year):
    """"Ведение данных (43)": "Дата пр-ва:" and "Дата отгрузки:" of a request."""
    run_command(ui, main, "Маркетинг", "Заявки в производство")
    lst = opens_on_top(ui, "Заявки в производство (41)", main)

    def change():
        ui.click(lst, 150, 27)
        ui.click(lst, 149, 439)                 # "Изменить"
        return opens_on_top(ui, "Ведение данных (43)", lst)
    boxes, save = ((124, 75), (124, 101)), (66, 157)
    for i, way in enumerate(WAYS):
        saved(ui, change, boxes, way, [TYPED[way].format(y=year + 2 * i), TYPED[way].format(y=year + 2 * i + 1)],
              save, "mnf_app.app_doc", ("d_mnf", "d_out"), "request")
    refused(ui, change(), boxes[0], save, "31.02.2024", "Дата пр-ва", "mnf_app.app_doc", "d_mnf")
    leave(ui, (lst, "the request list"))


def purchase_requests(ui, main, year):
    """"Ведение данных (61)": "Дата поставки:"; two dates under the Russian
    layout, with its '.' and its ','."""
    run_command(ui, main, "Снабжение", "Закупка")
    lst = opens_on_top(ui, "Завки на закупку (60)", main)

    def change():
        ui.click(lst, 200, 28)
        ui.click(lst, 149, 422)                 # "Изменить"
        return opens_on_top(ui, "Ведение данных (61)", lst)

    def choose(dialog):
        # The demo's newest request names neither: the dialog wants both.
        pick(ui, dialog, (434, 33), "Контрагенты")
        pick(ui, dialog, (434, 61), "Список рабочих (5)")

    def russian(dialog):
        choose(dialog)
        ui.x("setxkbmap", "ru")
    box, save = (124, 78), (328, 130)
    for i, way in enumerate(WAYS):
        saved(ui, change, [box], way, [TYPED[way].format(y=year + i)], save, "stk_purchase.purchase_doc", ["d_in"],
              "purchase request", choose)
    try:
        saved(ui, change, [box], "home", [f"7.4.{year + 3}"], save, "stk_purchase.purchase_doc", ["d_in"],
              "purchase request, ru", russian)
        saved(ui, change, [box], "tab", [f"9,10,{year + 4}"], save, "stk_purchase.purchase_doc", ["d_in"],
              "purchase request, ru", russian)
    finally:
        ui.x("setxkbmap", "us")
    dialog = change()
    choose(dialog)
    refused(ui, dialog, box, save, "15.13.2024", "Дата поставки", "stk_purchase.purchase_doc", "d_in")
    leave(ui, (lst, "the purchase requests"))


def receipts(ui, main, command, stock_title, orders_title):
    """A stock list of "Склады" and its receipt orders ("Приход")."""
    run_command(ui, main, "Склады", command)
    stock = opens_on_top(ui, stock_title, main)
    ui.click(stock, 53, 422)                    # "Приход"
    return stock, opens_on_top(ui, orders_title, stock)


def raw_receipts(ui, main, year):
    """"Ведение приходных ордеров (39)": "Дата:" of a receipt order."""
    stock, orders = receipts(ui, main, "Склад сырья и заготовок", "Склад ТМЦ (36)", "Приходные ордера (37)")

    def change():
        ui.click(orders, 150, 27)
        ui.click(orders, 149, 422)              # "Изменить"
        return opens_on_top(ui, "Ведение приходных ордеров (39)", orders)
    box, save = (308, 22), (328, 164)
    for i, way in enumerate(WAYS):
        saved(ui, change, [box], way, [TYPED[way].format(y=year + i)], save, "stk_stocks.stock_in", ["date_in"],
              "receipt order")
    refused(ui, change(), box, save, "00.03.2024", "Дата", "stk_stocks.stock_in", "date_in")
    leave(ui, (orders, "the orders"), (stock, "the stock list"))


def goods_receipts(ui, main, year):
    """"Приход (54)": "Дата:" of a new finished-goods receipt."""
    stock, orders = receipts(ui, main, "Склад ГП и заготовок", "Склад ГП (50)", "Приход ГП (51)")

    def add():
        ui.click(orders, 53, 422)               # "Добавить"
        return opens_on_top(ui, "Приход (54)", orders)

    def choose(dialog):
        pick_in_box(ui, dialog, (293, 60), "the department")
        pick_in_box(ui, dialog, (293, 88), "the warehouse")
    for i, way in enumerate(WAYS):
        saved(ui, add, [(138, 22)], way, [TYPED[way].format(y=year + i)], (328, 136), "stk_stocks.stock_in",
              ["date_in"], "goods receipt", choose)
    leave(ui, (orders, "the receipts"), (stock, "the goods stock"))


def shipments(ui, main, year):
    """"Ведение заявки(68)": the date of a new shipment request."""
    run_command(ui, main, "Маркетинг", "Заявки на отгрузку")
    lst = opens_on_top(ui, "Заявки на отгрузку (67)", main)

    def add():
        ui.click(lst, 53, 402)                  # "Добавить"
        return opens_on_top(ui, "Ведение заявки(68)", lst)

    def choose(dialog):
        ui.click(dialog, 434, 117)              # "..." of the production request
        pick = opens_on_top(ui, "Заявки в производство (41)", dialog)
        ui.click(pick, 150, 27, double=True)
        closes(ui, pick, "the request pick")
        on_top(ui, dialog, "the shipment dialog after the pick")
    for i, way in enumerate(WAYS):
        saved(ui, add, [(124, 134)], way, [TYPED[way].format(y=year + i)], (328, 186), "stk_stocks.stock_out",
              ["date_out"], "shipment request", choose)
    leave(ui, (lst, "the shipment requests"))


def shift_records(ui, main, year):
    """The shift log's day ("Производство (45)"), which the shift-record
    dialog opens with, and the record's "Дата" there, written with it."""
    run_command(ui, main, "Производство", "Табель")
    shift_log = opens_on_top(ui, "Производство (45)", main)
    day_box, record_box = (460, 8), (98, 164)
    for i, way in enumerate(WAYS):
        day = TYPED[way].format(y=year + i)
        # The server takes a record's day between its request's (03.02.2025) and tomorrow.
        typed = TYPED[way].format(y=2025 + i // 2)
        enter(ui, shift_log, day_box, way)
        type_date(ui, day)
        ui.click(shift_log, 53, 542)            # "Добавить"
        editor = opens_on_top(ui, "Заведение новой позиции (11)", shift_log)
        shown = box_text(ui, editor, record_box)
        log(f"shift log day ({way}): typed {day}, the record dialog opens with {shown}")
        if shown != expected(day):
            raise Failure(f"shift log day ({way}): typed '{day}', the record dialog opens with '{shown}'")
        before = dates(ui, "accounts_dep.smena", "data")
        pick_in_box(ui, editor, (338, 34), "the product")
        pick_in_box(ui, editor, (338, 62), "the request line")
        ui.click(editor, 561, 90)               # "..." of the worker
        workers = opens_on_top(ui, "Список рабочих (5)", editor)
        ui.click(workers, 150, 28 + 18 * i, double=True)
        closes(ui, workers, "the workers book")
        on_top(ui, editor, "the editor after the pick")
        for point, text in (((148, 146), "3"), ((428, 146), "2")):
            ui.click(editor, *point)
            ui.key("End")
            for _ in range(6):
                ui.key("BackSpace")
            ui.type_text(text)
        enter(ui, editor, record_box, way)
        type_date(ui, typed)
        ui.click(editor, 61, 276)               # "Запись"
        check(ui, f"shift record ({way})", written(ui, before, "accounts_dep.smena", "data", "data"), typed)
        on_top(ui, editor, "the editor after the save")
        ui.click(editor, 544, 449)              # "Выход"
        closes(ui, editor, "the editor")
        on_top(ui, shift_log, "the shift log")
    leave(ui, (shift_log, "the shift log"))


def scenario(ui):
    started = time.time()
    # Each document by the kind of user it is for.
    main = sign_in(ui, ECONOMIST)
    production_requests(ui, main, 2010)
    on_top(ui, main, "the main window")
    purchase_requests(ui, main, 2001)
    on_top(ui, main, "the main window")
    shipments(ui, main, 2022)
    on_top(ui, main, "the main window")
    main = sign_in_again(ui, CLERK)
    raw_receipts(ui, main, 2016)
    on_top(ui, main, "the main window")
    goods_receipts(ui, main, 2019)
    on_top(ui, main, "the main window")
    main = sign_in_again(ui, TECHNOLOGIST)
    shift_records(ui, main, 2013)
    on_top(ui, main, "the main window")
    log(f"date boxes: passed in {time.time() - started:.0f} s")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
