#!/usr/bin/env python3
"""dbgrid_delete.py: deleting records from a list form's data grid under a
real window manager.

The sample program shows 12 parts of the test server in a data grid with
multi-select rows. Driven by real input: Shift+Down selects two rows and
Ctrl+Delete asks to delete them in a message box that stays on top and
active while the grid behind it is clicked. Cancel, Escape and closing the
box through the window manager delete nothing; OK deletes exactly the two
selected records; Ctrl+Delete on one current record asks for that one.

  dbgrid_delete.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
BOX_CAPTION = "Подтверждение"


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def row(n):
    return title_point(DESK, FORM, "rows", n, ORIGIN)


def ask_delete():
    """Ctrl+Delete in the grid; answers the confirmation box's window."""
    DESK.keys_to(FORM, "ctrl+Delete")
    box = DESK.window_named(BOX_CAPTION)
    if not box:
        DESK.screenshot(os.path.join(OUTPUT, "dbgrid-delete-nobox.png"), [FORM])
        raise Failure(f"no confirmation box ('{title()}', active 0x{DESK.active_window():x})")
    wait_for("the box to be active", lambda: DESK.active_window() == box)
    return box


def closed(box, what):
    wait_for(f"the box to close ({what})", lambda: not DESK.window_named(BOX_CAPTION))
    wait_for("the form to be active again", lambda: DESK.active_window() == FORM)
    # The grid the question came from has the keyboard again.
    try:
        wait_for("the grid focused again", lambda: field("focus") == "DBGridEh1")
    except Failure:
        raise Failure(f"the grid has not the focus again ('{title()}')")


def left_is(count, what):
    wait_for(f"{what}: {count} rows left", lambda: field("left") == str(count))


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("DBGD:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: len(field("rows").split(";")) > 5)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")
    left_is(12, "at the start")

    # Two rows selected from the keyboard: a click, then Shift+Down.
    DESK.click(*row(2))
    wait_for("the third record current, the grid focused",
             lambda: field("id") == "3" and field("focus") == "DBGridEh1")
    DESK.x("xdotool", "keydown", "shift")
    try:
        DESK.x("xdotool", "key", "Down")
    finally:
        DESK.x("xdotool", "keyup", "shift")
    try:
        wait_for("two rows selected", lambda: field("sel") == "2")
    except Failure:
        raise Failure(f"Shift+Down selected no two rows ('{title()}')")

    # Cancel, Escape and the window manager's close keep every record; a
    # click on the grid behind the box does not end it.
    box = ask_delete()
    DESK.click(*row(11))   # below the box
    if DESK.active_window() != box or not DESK.window_named(BOX_CAPTION):
        raise Failure("a click on the grid took the activation from the confirmation box")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-delete-box.png"), [FORM, box])
    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    closed(box, "Escape")
    box = ask_delete()
    # The window manager's close, as its user gives it: Alt+F4.
    DESK.x("xdotool", "key", "--clearmodifiers", "alt+F4")
    closed(box, "closed by the window manager")
    box = ask_delete()
    DESK.x("xdotool", "key", "--clearmodifiers", "Tab")
    DESK.x("xdotool", "key", "--clearmodifiers", "space")
    closed(box, "Cancel")
    DESK.idle()
    left_is(12, "after Escape, close and Cancel")
    if field("sel") != "2":
        raise Failure(f"the selection was lost by a refused delete ('{title()}')")

    # OK deletes the two selected records, and only those.
    box = ask_delete()
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    closed(box, "OK")
    left_is(10, "after OK")

    # Without a selection the current record alone is asked for.
    DESK.click(*row(0))
    wait_for("the first record current", lambda: field("id") == "1" and field("sel") in ("0", "1"))
    box = ask_delete()
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    closed(box, "OK on one record")
    left_is(9, "after deleting the current record")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-delete-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid_delete", with_desk)


if __name__ == "__main__":
    sys.exit(main())
