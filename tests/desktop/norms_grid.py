#!/usr/bin/env python3
"""norms_grid.py: the norms grid ("Норматив") of an operation, as the
technologist uses it in the client as ./run.sh starts it, on a virtual
display with a real window manager, typed into with real keys under the
Russian layout.

"Справочники" -> "Техпроцессы" -> a route -> an operation -> "Нормативы"
opens the grid over an empty list. A click on the first row's "Цена" cell
and "12,5" typed there stores 12.5 as the price, not in "Норматив"; "1,005"
typed into "Норматив" is refused in a box naming the column by its title,
and nothing is written; Escape drops it and "7" typed there is stored.
Tab out of the last column, "Премия, %", reads the cell or refuses it as
leaving any other does: "15" and Tab is stored, and stays so after a click
elsewhere; "1,5" and Tab is refused naming the column, and a click elsewhere
after Escape stores nothing. "0,1" refused in "Премия, %" and dropped by
Escape leaves the cell showing what "Сохранить" then saves, without a second
refusal: in a new row of the empty list and in the row typed in. A click the window manager holds a moment in its
grab (it focuses on a press, then passes the press on) still comes before the
keys typed after it: the client is not idle until the click has reached it.

  norms_grid.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import signal
import subprocess
import sys
import threading
import time

from books import BOOKS, open_book_path
from client import TECHNOLOGIST, closes, on_top, opens_on_top, run_client, sign_in
from xdesktop import Failure, log

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

# The grid's cells of its first row, and "Сохранить".
NORM_CELL, PRICE_CELL, PRIZE_CELL, SAVE = (70, 27), (197, 27), (293, 27), (66, 279)
NORMS = "select coalesce(string_agg(coalesce(norma::text, '-') || '|' || coalesce(price::text, '-') || '|' ||" \
        " coalesce(prize::text, '-'), ','), '') from accounts_dep.norm"


def clipboard(ui):
    r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=ui.desk.env, capture_output=True, text=True,
                       timeout=120)
    return r.stdout


def typed(ui, text):
    ui.x("xdotool", "type", "--delay", "80", "--", text)
    ui.idle()


def expect_norms(ui, expected, what):
    got = ui.scalar(NORMS)
    if got != expected:
        raise Failure(f"{what}: the server holds '{got}', not '{expected}'")
    log(f"{what}: the server holds '{got}'")


def held_click(ui, grid, cell, hold=1.0):
    """A click while the window manager is stopped for hold seconds: the
    press stays in its grab, so the client must not be idle before it goes on."""
    wm = ui.desk.wm.pid
    os.kill(wm, signal.SIGSTOP)
    resumed = []
    timer = threading.Timer(hold, lambda: (resumed.append(time.monotonic()), os.kill(wm, signal.SIGCONT)))
    timer.start()
    try:
        ui.click(grid, *cell)
        answered = time.monotonic()
    finally:
        timer.cancel()
        os.kill(wm, signal.SIGCONT)
    if not resumed or answered < resumed[0]:
        raise Failure("the client was idle while the window manager still held the click")
    log(f"the click held {hold} s by the window manager reached the client before it was idle")


def refused(ui, grid, column, text, shot):
    """The box refusing text typed in column: its words, then Return."""
    box = ui.box_over(grid, f"the refusal of '{text}' in '{column}'")
    ui.screenshot(shot)
    # The box's text is copied by Ctrl+C, a shortcut of the Latin layout.
    ui.x("setxkbmap", "us")
    ui.key("ctrl+c")
    ui.x("setxkbmap", "ru")
    got = clipboard(ui)
    want = f'В поле "{column}" должно быть целое число, а введено "{text}".'
    if want not in got:
        raise Failure(f"the refusal reads '{got}', not '{want}'")
    ui.key("Return")
    closes(ui, box, "the refusal's box")
    on_top(ui, grid, "the norms grid after the refusal")


def scenario(ui):
    main = sign_in(ui, TECHNOLOGIST)
    # An empty list: the norms are the technologist's to type in.
    ui.scalar("with d as (delete from accounts_dep.norm returning 1) select count(*) from d")
    book = next(b for b in BOOKS if b.menu == "Техпроцессы")
    windows = open_book_path(ui, main, book, "01-routes")
    operation = windows[-1]
    ui.click(operation, 220, 187)              # "Нормативы"
    grid = opens_on_top(ui, "Норматив", operation)
    ui.screenshot("02-empty-norms")
    try:
        ui.x("setxkbmap", "ru")
        # In a new row of the empty list, then in the row typed in.
        escape_after_refusal(ui, grid, "", "02")
        ui.click(operation, 220, 187)
        grid = opens_on_top(ui, "Норматив", operation)
        type_norms(ui, grid)
        escape_after_refusal(ui, grid, "7|12.5|15", "09")
    finally:
        ui.x("setxkbmap", "us")
    for wid, what in ((operation, "the operation dialog"), (windows[1], "the route dialog"),
                      (windows[0], "the route list")):
        on_top(ui, wid, what)
        ui.key("Escape")
        closes(ui, wid, what)
    on_top(ui, main, "the main window")
    expect_norms(ui, "7|12.5|15", "after the windows closed")
    log("norms grid: passed")


def escape_after_refusal(ui, grid, expected, shot):
    """A refused text dropped by Escape leaves the cell showing what will be
    saved, and "Сохранить" saves that: the server holds expected."""
    ui.click(grid, *PRIZE_CELL)
    typed(ui, "0,1")
    ui.key("Tab")
    refused(ui, grid, "Премия, %", "0,1", f"{shot}a-prize-refused")
    ui.key("Escape")
    ui.idle()
    ui.click(grid, *NORM_CELL)
    ui.screenshot(f"{shot}b-refusal-escaped")
    ui.click(grid, *SAVE)
    ui.idle()
    top = ui.active_window()
    if top not in (0, grid) and ui.transient_for(top) == grid:
        ui.screenshot(f"{shot}c-save-refused")
        raise Failure("'Сохранить' refused after Escape dropped the refused text")
    closes(ui, grid, "the norms grid saved after Escape")
    expect_norms(ui, expected, "'0,1' refused in 'Премия, %', Escape, 'Сохранить'")


def type_norms(ui, grid):
    """Under the Russian layout, into the empty grid's first row."""
    ui.click(grid, *PRICE_CELL)
    typed(ui, "12,5")
    ui.key("Tab")
    ui.screenshot("03-price-typed")
    expect_norms(ui, "-|12.5|-", "'12,5' typed in the first row's 'Цена'")

    ui.click(grid, *NORM_CELL)
    typed(ui, "1,005")
    ui.key("Tab")
    refused(ui, grid, "Норматив", "1,005", "04-norm-refused")
    expect_norms(ui, "-|12.5|-", "'1,005' refused in 'Норматив'")

    ui.key("Escape")
    typed(ui, "7")
    ui.key("Tab")
    expect_norms(ui, "7|12.5|-", "'7' typed in 'Норматив'")
    ui.screenshot("05-norm-typed")

    # Tab out of the last column, then a click elsewhere.
    ui.click(grid, *PRIZE_CELL)
    typed(ui, "15")
    ui.key("Tab")
    expect_norms(ui, "7|12.5|15", "'15' typed in 'Премия, %' and Tab")
    ui.click(grid, *NORM_CELL)
    expect_norms(ui, "7|12.5|15", "a click on 'Норматив' after it")
    ui.screenshot("06-prize-typed")

    ui.click(grid, *PRIZE_CELL)
    typed(ui, "1,5")
    ui.key("Tab")
    refused(ui, grid, "Премия, %", "1,5", "07-prize-refused")
    ui.key("Escape")
    ui.click(grid, *NORM_CELL)
    expect_norms(ui, "7|12.5|15", "'1,5' refused in 'Премия, %', then a click on 'Норматив'")

    # Keys typed after a click the window manager held go where it was made.
    held_click(ui, grid, PRICE_CELL)
    typed(ui, "12,5")
    ui.key("Tab")
    expect_norms(ui, "7|12.5|15", "'12,5' typed in 'Цена' after a click the window manager held")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
