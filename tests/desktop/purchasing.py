#!/usr/bin/env python3
"""purchasing.py: the purchase requests of the client as ./run.sh starts it,
on a virtual display with a real window manager, driven by real input.

Main menu -> "Снабжение" -> "Закупка" shows the requests; a double click on
a request shows its lines on top; "Добавить" shows the line dialog on top
of them; "Записать" without a material shows its refusal in a box over the
dialog, Enter closes the box and nothing is written; Escape closes the
dialog and the lines. Back in the list, "Удалить" on a request whose lines
are received asks, and after "Да" refuses in a box over the list; the
request stays.

  purchasing.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import ECONOMIST, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

REQUESTS = "Завки на закупку (60)"
LINES = "Заявка на закупку (62)"
LINE = "Закупка (63)"
COUNTS = "select (select count(*) from stk_purchase.purchase_doc) || '/' || " \
         "(select count(*) from stk_purchase.purchase_spec)"


def on_top(ui, wid, what):
    wait_for(f"{what} active", lambda: ui.active_window() == wid)
    if ui.stacking()[-1] != wid:
        raise Failure(f"{what} is not the top window (top: '{ui.title(ui.stacking()[-1])}')")


def opened(ui, title):
    wid = wait_for(f"'{title}'", lambda: ui.find_window(title))
    on_top(ui, wid, f"'{title}'")
    ui.idle()
    return wid


def closed(ui, wid, what):
    wait_for(f"{what} to close", lambda: wid not in ui.stacking())
    ui.idle()


def refusal(ui, owner, what, shot):
    box = ui.box_over(owner, what)
    ui.screenshot(shot)
    if ui.title(box) != "Ошибка":
        raise Failure(f"{what}: the box is titled '{ui.title(box)}'")
    ui.key("Return")
    closed(ui, box, f"{what}'s box")
    on_top(ui, owner, f"the window under {what}'s box")


def scenario(ui):
    main = sign_in(ui, ECONOMIST)
    ui.screenshot("00-main")
    before = ui.scalar(COUNTS)

    run_command(ui, main, "Снабжение", "Закупка", shot="01-menu")
    requests = opened(ui, REQUESTS)
    ui.screenshot("02-requests")

    ui.click(requests, 200, 28, double=True)   # the newest request
    lines = opened(ui, LINES)
    ui.screenshot("03-lines")
    ui.click(lines, 53, 442)          # "Добавить"
    line = opened(ui, LINE)
    ui.click(line, 168, 60)           # "Количество:"
    ui.type_text("5.5")
    ui.click(line, 328, 130)          # "Записать"
    refusal(ui, line, "the line without a material", "04-line-refused")
    if ui.scalar(COUNTS) != before:
        raise Failure(f"the refused line wrote ({before} before, {ui.scalar(COUNTS)} after)")
    ui.screenshot("05-line-kept")
    ui.key("Escape")
    closed(ui, line, "the line dialog")
    on_top(ui, lines, "the lines after their dialog")
    ui.key("Escape")
    closed(ui, lines, "the lines")
    on_top(ui, requests, "the requests after the lines")

    ui.click(requests, 200, 28)       # the newest request, then the oldest
    ui.key("Down")
    ui.key("Down")
    ui.click(requests, 245, 422)      # "Удалить"
    question = ui.box_over(requests, "the question")
    ui.screenshot("06-question")
    ui.key("Return")                  # "Да"
    closed(ui, question, "the question")
    refusal(ui, requests, "the request with received lines", "07-request-refused")
    if ui.scalar(COUNTS) != before:
        raise Failure(f"the refused deletion wrote ({before} before, {ui.scalar(COUNTS)} after)")
    if ui.scalar("select count(*) from stk_purchase.purchase_doc where id = 1") != "1":
        raise Failure("the request with received lines is gone")
    ui.key("Escape")
    closed(ui, requests, "the requests")
    log("purchase requests: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
