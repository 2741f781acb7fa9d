#!/usr/bin/env python3
"""dbgrid_mouse.py: what the mouse does to a data grid's titles under a real
window manager.

The sample program shows a grid over five parts of the test server whose
titles act as buttons; the form sorts its query when the markers change.
Driven by real input: a click on a title sorts the rows by that column; a
title dragged over its neighbour moves the column there and sorts nothing;
Ctrl+clicks on two titles sort nothing while Ctrl is held and sort by both
columns once it is let go.

  dbgrid_mouse.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def title_at(n):
    return title_point(DESK, FORM, "titles", n, ORIGIN)


def expect(name, value, what):
    wait_for(f"{what}: {name}={value}", lambda: field(name) == value)


def stays(name, value, what):
    DESK.idle()
    if field(name) != value:
        raise Failure(f"{what}: {name} is '{field(name)}', not '{value}' ('{title()}')")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("DBG:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    expect("ids", "1,2,3,4,5", "the rows as the query gives them")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # A click on the quantity's title sorts by it, numbers descending first.
    DESK.click(*title_at(1))
    expect("sorts", "1", "one sorting")
    expect("sort", "n_qty_DESC", "by quantity")
    wait_for("the rows by quantity", lambda: field("ids").endswith(",1,3,4"))
    expect("clicks", "1", "the form's title click")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-mouse-sorted.png"), [FORM])

    # The quantity's title dragged over the right half of its neighbour.
    x0, y0 = title_at(1)
    x2, _ = title_at(2)
    DESK.x("xdotool", "mousemove", "--sync", str(x0), str(y0))
    DESK.idle()
    DESK.x("xdotool", "mousedown", "1")
    DESK.idle()
    for x in range(x0 + 2, x2 + 30, 12):
        DESK.x("xdotool", "mousemove", "--sync", str(x), str(y0))
        DESK.idle()
    DESK.idle()
    DESK.x("xdotool", "mouseup", "1")
    expect("cols", "s_name,group_name,n_qty,d_made", "the quantity moved right of its neighbour")
    stays("sorts", "1", "a column move sorts nothing")
    stays("clicks", "1", "a column move is no title click")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-mouse-moved.png"), [FORM])

    # Ctrl+clicks on the kind and then the quantity: nothing sorts while Ctrl
    # is held; its release sorts by both.
    before = field("ids")
    DESK.x("xdotool", "keydown", "ctrl")
    try:
        for n in (0, 2):
            px, py = title_at(n)
            DESK.x("xdotool", "mousemove", "--sync", str(px), str(py))
            DESK.idle()
            DESK.x("xdotool", "click", "1")
            DESK.idle()
        stays("sorts", "1", "Ctrl is still held")
        stays("ids", before, "the rows wait for Ctrl")
    finally:
        DESK.x("xdotool", "keyup", "ctrl")
    expect("sorts", "2", "one sorting at the Ctrl release")
    expect("sort", "n_qty_ASC,_s_name_ASC", "by quantity, then kind")
    expect("ids", "4,3,1,2,5", "the rows by both columns")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-mouse-multisort.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid-mouse", with_desk)


if __name__ == "__main__":
    sys.exit(main())
