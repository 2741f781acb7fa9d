#!/usr/bin/env python3
"""title_filter.py: a data grid's filter button in a column title, clicked
with the mouse under a real window manager.

The sample program (the one of filter_dialog.py) shows 12 parts of the test
server in a data grid whose column filters sit in the titles. A click on the
name title's filter button drops the value list under the title without
taking the activation from the form; a second click on the button closes the
list and does not drop it again; a third click drops it again, and a click
on the title's caption beside the button closes it, the rows all still
there.

  title_filter.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def click_button():
    bx, by = (int(v) for v in field("fbtn").split(","))
    DESK.click(ORIGIN[0] + bx, ORIGIN[1] + by)


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("FILTER:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: field("rows") == "12")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    click_button()
    try:
        wait_for("the value list", lambda: field("dd") == "1")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "title-filter-none.png"), [FORM])
        raise Failure(f"the click on the title's filter button dropped no list ('{title()}')")
    DESK.idle()
    if DESK.active_window() != FORM:
        raise Failure("the value list took the activation from the form")
    DESK.screenshot(os.path.join(OUTPUT, "title-filter-open.png"), [FORM])

    click_button()
    wait_for("the list closed by the second click", lambda: field("dd") == "0")
    DESK.idle()
    if field("dd") != "0":
        DESK.screenshot(os.path.join(OUTPUT, "title-filter-reopened.png"), [FORM])
        raise Failure("the click that closed the list dropped it again")

    click_button()
    wait_for("the value list again", lambda: field("dd") == "1")
    # A click on the title's caption, outside the list, closes it and drops
    # nothing.
    bx, by = (int(v) for v in field("fbtn").split(","))
    DESK.click(ORIGIN[0] + bx - 60, ORIGIN[1] + by)
    wait_for("the list closed by the click beside it", lambda: field("dd") == "0")
    DESK.idle()
    if field("dd") != "0":
        raise Failure("a click on the caption dropped the list")
    if field("rows") != "12":
        raise Failure(f"closing the list without OK filtered the rows ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "title-filter-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "title_filter", with_desk)


if __name__ == "__main__":
    sys.exit(main())
