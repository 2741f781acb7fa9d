#!/usr/bin/env python3
"""pivot_interact.py: a pivot grid beside the field tool box under a real
window manager, driven by real input.

The sample shows rows region, city, columns yr, values amount (sum) over
three cities: Кола, Мурманск, Сочи. A click on the filter button of the
"city" name drops its list of values; the click that closes it on the same
button does not drop it again; reopened, "Мурманск" is unchecked by a click
and OK takes it off the rows. Then the "city" name is dragged by the mouse
out of the grid onto the tool box's rows list, which takes it off the
layout and rebuilds the pivot.

  pivot_interact.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys
import time

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def point(name, n=0):
    return title_point(DESK, FORM, name, n, ORIGIN)


def move(x, y):
    DESK.x("xdotool", "mousemove", "--sync", str(x), str(y))
    time.sleep(0.15)


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("PIVOTGRID:"), timeout=120, pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM, timeout=30)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the pivot", lambda: field("cities") == "Кола,Мурманск,Сочи", timeout=30)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # The filter list of "city", closed again by a click on its button.
    DESK.click(*point("fbtn"))
    try:
        wait_for("the filter list", lambda: field("dd") == "1" and field("items").count(";") == 3, timeout=15)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-no-list.png"), [FORM])
        raise Failure(f"the filter button dropped no list ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-filter.png"), [])
    DESK.click(*point("fbtn"))
    wait_for("the list closed by the second click", lambda: field("dd") == "0", timeout=15)
    time.sleep(1.0)
    if field("dd") != "0":
        raise Failure("the click that closed the filter list dropped it again")

    # Reopened: "Мурманск" (row 2 after select-all and Кола) unchecked, OK.
    DESK.click(*point("fbtn"))
    wait_for("the filter list again", lambda: field("dd") == "1" and field("items").count(";") == 3, timeout=15)
    DESK.click(*point("items", 2))
    time.sleep(0.5)
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-unchecked.png"), [])
    DESK.click(*point("ok"))
    try:
        wait_for("Мурманск off the rows", lambda: field("dd") == "0" and field("cities") == "Кола,Сочи",
                 timeout=20)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-filter-failed.png"), [FORM])
        raise Failure(f"the unchecked value stayed ('{title()}')")

    # The "city" name out of the grid onto the tool box's rows list.
    start, end = point("city"), point("rowsat", 0)
    move(*start)
    DESK.x("xdotool", "mousedown", "1")
    time.sleep(0.3)
    for i in range(1, 9):
        move(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8)
    if field("drag") != "1":
        DESK.x("xdotool", "mouseup", "1")
        raise Failure(f"no drag with the button held ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-dragging.png"), [FORM])
    DESK.x("xdotool", "mouseup", "1")
    try:
        wait_for("city off the layout", lambda: field("rows") == "region" and field("drag") == "0"
                 and field("cities") == "" and field("rowsat").count(";") == 0, timeout=20)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-drop-failed.png"), [FORM])
        raise Failure(f"the drop onto the tool box did not take city off ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "pivot_interact", with_desk)


if __name__ == "__main__":
    sys.exit(main())
