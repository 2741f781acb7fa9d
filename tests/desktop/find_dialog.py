#!/usr/bin/env python3
"""find_dialog.py: the find dialog of a list form's data grid under a real
window manager.

The sample program shows 12 parts of the test server in a data grid; parts 4
and 9 are washers. Driven by real input: Ctrl+F over the grid opens the find
dialog on top and active; typed text and Enter move the grid to the first
washer, the "Найти далее" button to the next, Enter again round to the
first; a click on the grid behind the dialog leaves it active; Escape closes
it and gives the grid its focus back; a second Ctrl+F shows the same dialog
again, its text empty.

  find_dialog.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
CAPTION = "Поиск"
FIND_NEXT = (418 + 39, 7 + 11)   # the centre of "Найти далее" in the dialog


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def row(n):
    return title_point(DESK, FORM, "rows", n, ORIGIN)


def shown(prefix):
    """The first mapped window whose title begins with prefix, or 0: the
    dialog is hidden, not destroyed, when it closes."""
    out = DESK.x("xdotool", "search", "--onlyvisible", "--name", "^" + prefix, check=False)
    return int(out.split()[0]) if out else 0


def open_dialog():
    """Ctrl+F in the grid; answers the dialog's window."""
    DESK.keys_to(FORM, "ctrl+f")
    dlg = shown(CAPTION)
    if not dlg:
        DESK.screenshot(os.path.join(OUTPUT, "find-dialog-none.png"), [FORM])
        raise Failure(f"Ctrl+F opened no dialog ('{title()}')")
    wait_for("the dialog to be active", lambda: DESK.active_window() == dlg)
    wait_for("the sample to see it", lambda: field("dlg") == "1")
    return dlg


def current_is(n, what):
    try:
        wait_for(f"{what}: part {n} current", lambda: field("id") == str(n))
    except Failure:
        raise Failure(f"{what}: the grid is not on part {n} ('{title()}')")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("FIND:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: len(field("rows").split(";")) > 5)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # The name column becomes the grid's current one, which the dialog offers.
    nx, ny = (int(v) for v in field("name").split(","))
    DESK.click(ORIGIN[0] + nx, ORIGIN[1] + ny)
    wait_for("the first part current, the grid focused",
             lambda: field("id") == "1" and field("focus") == "DBGridEh1")

    dlg = open_dialog()
    DESK.screenshot(os.path.join(OUTPUT, "find-dialog-open.png"), [FORM, dlg])
    DESK.x("xdotool", "type", "--delay", "60", "washer")
    wait_for("the text typed", lambda: field("text") == "washer")
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    current_is(4, "Enter")
    if not shown(CAPTION) or DESK.active_window() != dlg:
        raise Failure("Enter closed the dialog or took its activation")

    gx, gy = DESK.geometry(dlg)
    DESK.click(gx + FIND_NEXT[0], gy + FIND_NEXT[1])
    current_is(9, "the find-next button")
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    current_is(4, "Enter past the last washer")

    # The grid behind the modal dialog takes no click and no activation.
    DESK.click(*row(7))
    if DESK.active_window() != dlg or not shown(CAPTION):
        raise Failure("a click on the grid took the activation from the find dialog")
    current_is(4, "a click behind the dialog")
    DESK.screenshot(os.path.join(OUTPUT, "find-dialog-found.png"), [FORM, dlg])

    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    wait_for("the dialog to close", lambda: not shown(CAPTION))
    wait_for("the form to be active again", lambda: DESK.active_window() == FORM)
    try:
        wait_for("the grid focused again", lambda: field("focus") == "DBGridEh1" and field("dlg") == "0")
    except Failure:
        raise Failure(f"the grid has not the focus again ('{title()}')")
    current_is(4, "after Escape")

    # A second Ctrl+F: the same dialog, its text empty.
    dlg = open_dialog()
    if field("made") != "1" or field("text") != "":
        raise Failure(f"the second Ctrl+F did not reuse the dialog empty ('{title()}')")
    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    wait_for("the dialog to close again", lambda: not shown(CAPTION))
    wait_for("the form to be active at the end", lambda: DESK.active_window() == FORM)
    DESK.screenshot(os.path.join(OUTPUT, "find-dialog-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "find_dialog", with_desk)


if __name__ == "__main__":
    sys.exit(main())
