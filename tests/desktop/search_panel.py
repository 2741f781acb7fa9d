#!/usr/bin/env python3
"""search_panel.py: the search panel of a list form's data grid under a real
window manager.

The sample program shows 12 parts of the test server in a data grid whose
search panel filters while the user types; parts 4 and 9 are washers.
Driven by real input: Ctrl+F over the grid puts the focus in the panel's box
inside the same window (no window of its own, the form stays active); typed
text keeps the two washers; Escape clears the text, shows every part again
and gives the grid its focus back; a click on the box enters search mode.

  search_panel.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
BOX = (8 + 60, 8 + 12)   # inside the search box at the grid's top, form client


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def expect(what, cond):
    try:
        wait_for(what, cond)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "search-panel-failed.png"), [FORM])
        raise Failure(f"{what} ('{title()}')")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("SEARCH:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    expect("the rows", lambda: field("rows") == "12")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    nx, ny = (int(v) for v in field("name").split(","))
    DESK.click(ORIGIN[0] + nx, ORIGIN[1] + ny)
    expect("the grid focused", lambda: field("focus") == "DBGridEh1")

    DESK.keys_to(FORM, "ctrl+f")
    expect("Ctrl+F: search mode, the box focused",
           lambda: field("mode") == "1" and field("focus") not in ("DBGridEh1", "none"))
    if DESK.active_window() != FORM:
        raise Failure("the search panel took the activation from the form")
    DESK.x("xdotool", "type", "--delay", "60", "washer")
    expect("the typed text filters to the washers", lambda: field("text") == "washer" and field("rows") == "2")
    expect("the first washer current", lambda: field("id") == "4")
    DESK.screenshot(os.path.join(OUTPUT, "search-panel-filtered.png"), [FORM])

    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    expect("Escape: every part again, the grid focused",
           lambda: field("rows") == "12" and field("mode") == "0" and field("focus") == "DBGridEh1"
           and field("text") == "")
    if DESK.active_window() != FORM:
        raise Failure("the form is not active after Escape")

    DESK.click(ORIGIN[0] + BOX[0], ORIGIN[1] + BOX[1])
    expect("a click on the box: search mode", lambda: field("mode") == "1")
    DESK.screenshot(os.path.join(OUTPUT, "search-panel-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "search_panel", with_desk)


if __name__ == "__main__":
    sys.exit(main())
