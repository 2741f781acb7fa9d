#!/usr/bin/env python3
"""dbgrid_exit.py: the focus leaving an editable data grid.

The sample program shows a form whose TDBGridEh, with dgCancelOnExit, edits
12 parts of the test server, and an edit beneath it. Driven by real input: a
new row opened by Insert and left untouched goes away when a click puts the
focus into the edit, and the server gets no empty record; a quantity typed
into a cell is in the record once the focus has gone to the edit.

  dbgrid_exit.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def field(name):
    return title_field(DESK, FORM, name)


def row(n):
    return title_point(DESK, FORM, "rows", n, ORIGIN)


def key(name):
    DESK.x("xdotool", "key", "--clearmodifiers", name)
    DESK.idle()


def click_edit():
    # The edit lies under the grid, at the form's client point (100, 312).
    DESK.click(ORIGIN[0] + 100, ORIGIN[1] + 312)
    wait_for("the edit to take the focus", lambda: field("focus") == "Edit1")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("DBGX:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: len(field("rows").split(";")) > 5)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{DESK.title(FORM)}'")
    if field("left") != "12":
        raise Failure(f"the table does not start with 12 rows ('{DESK.title(FORM)}')")

    # An untouched new row goes when the focus leaves the grid.
    DESK.click(*row(2))
    wait_for("the grid to take the focus", lambda: field("focus") == "DBGridEh1")
    key("Insert")
    wait_for("a new row", lambda: field("state") == "insert")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-exit-insert.png"), [FORM])
    click_edit()
    wait_for("the new row to go", lambda: field("state") == "browse")
    DESK.idle()
    if field("left") != "12":
        raise Failure(f"an empty record reached the server ('{DESK.title(FORM)}')")

    # A typed quantity is in the record once the focus has left.
    DESK.click(*row(3))
    wait_for("the grid to take the focus again", lambda: field("focus") != "Edit1")
    DESK.x("xdotool", "type", "--delay", "120", "77")
    DESK.idle()
    click_edit()
    wait_for("the typed quantity in the record", lambda: field("qty") == "77")
    if field("state") != "edit" or field("left") != "12":
        raise Failure(f"leaving the grid did more than put the value into the record ('{DESK.title(FORM)}')")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-exit-typed.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid_exit", with_desk)


if __name__ == "__main__":
    sys.exit(main())
