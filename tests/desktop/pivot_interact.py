#!/usr/bin/env python3
"""pivot_interact.py: a pivot grid beside the field tool box under a real
window manager, driven by real input.

The sample shows rows region, city, columns yr, values amount (sum) over
three cities: Кола, Мурманск, Сочи; Сочи's 2024 cell sums two records. A
click on the filter button of the "city" name drops its list of values; the
click that closes it on the same button does not drop it again; reopened,
"Мурманск" is unchecked by a click and OK takes it off the rows. A value
typed into Сочи's 2024 cell is refused with a box that says the cell stands
for several records, and the cell keeps its sum. The city list is opened,
Кола unchecked without OK, and the data reloaded with a new first city,
Анадырь: the list closes and the stale check reaches nothing; reopened, the
check of Кола (now at another place in the list) hides Кола. Then the "city"
name is dragged by the mouse out of the grid onto the tool box's rows list,
which takes it off the layout and rebuilds the pivot.

  pivot_interact.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
RELOAD_FLAG = os.path.join(OUTPUT, "pivot-interact-reload.flag")
BOX_CAPTION = "Предупреждение"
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
    DESK.idle()


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("PIVOTGRID:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the pivot", lambda: field("cities") == "Кола,Мурманск,Сочи")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # The filter list of "city", closed again by a click on its button.
    DESK.click(*point("fbtn"))
    try:
        wait_for("the filter list", lambda: field("dd") == "1" and field("items").count(";") == 3)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-no-list.png"), [FORM])
        raise Failure(f"the filter button dropped no list ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-filter.png"), [])
    DESK.click(*point("fbtn"))
    wait_for("the list closed by the second click", lambda: field("dd") == "0")
    DESK.idle()
    if field("dd") != "0":
        raise Failure("the click that closed the filter list dropped it again")

    # Reopened: "Мурманск" (row 2 after select-all and Кола) unchecked, OK.
    DESK.click(*point("fbtn"))
    wait_for("the filter list again", lambda: field("dd") == "1" and field("items").count(";") == 3)
    DESK.click(*point("items", 2))
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-unchecked.png"), [])
    DESK.click(*point("ok"))
    try:
        wait_for("Мурманск off the rows", lambda: field("dd") == "0" and field("cities") == "Кола,Сочи")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-filter-failed.png"), [FORM])
        raise Failure(f"the unchecked value stayed ('{title()}')")

    # A value typed into a cell of two records: refused, said so, unchanged.
    DESK.click(*point("sochiat"))
    DESK.x("xdotool", "type", "--delay", "120", "12")
    wait_for("the cell's editor", lambda: field("edit") == "1")
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    try:
        box = wait_for("the refusal box", lambda: DESK.window_named(BOX_CAPTION))
        wait_for("the box to say why", lambda: field("many") == "1")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-no-refusal.png"), [FORM])
        raise Failure(f"no refusal of a cell over two records ('{title()}')")
    try:
        wait_for("the box active", lambda: DESK.active_window() == box)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-box-inactive.png"), [FORM, box])
        raise Failure(f"the refusal box 0x{box:x} is not active (active: 0x{DESK.active_window():x}, "
                      f"boxes: {DESK.x('xdotool', 'search', '--name', BOX_CAPTION, check=False).split()})")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-refused.png"), [FORM, box])
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    wait_for("the box closed", lambda: not DESK.window_named(BOX_CAPTION))
    if field("edit") == "1":
        DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    try:
        wait_for("Сочи's sum unchanged", lambda: field("edit") == "0" and field("sochi") in ("9,00", "9.00", "9"))
    except Failure:
        raise Failure(f"the refused value reached the cell ('{title()}')")

    # The list open, Кола unchecked without OK, and the data reloaded.
    loads = int(field("loads"))
    DESK.click(*point("fbtn"))
    wait_for("the filter list", lambda: field("dd") == "1" and field("items").count(";") == 3)
    stale_ok = point("ok")
    DESK.click(*point("items", 1))
    with open(RELOAD_FLAG, "w"):
        pass
    try:
        wait_for("the reload to close the list", lambda: field("loads") == str(loads + 1) and field("dd") == "0")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-reload-open.png"), [FORM])
        raise Failure(f"the filter list outlived the reload ('{title()}')")
    DESK.click(*stale_ok)   # where OK was: on the grid now
    if field("cities") != "Анадырь,Кола,Сочи":
        raise Failure(f"the stale check reached a key after the reload ('{title()}')")
    DESK.click(*point("fbtn"))
    wait_for("the new list", lambda: field("dd") == "1" and field("items").count(";") == 4)
    DESK.click(*point("items", 2))   # select-all, Анадырь, Кола, ...
    DESK.click(*point("ok"))
    try:
        wait_for("Кола off the rows", lambda: field("dd") == "0" and field("cities") == "Анадырь,Сочи")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-reload-failed.png"), [FORM])
        raise Failure(f"the check after the reload hid another key ('{title()}')")

    # The "city" name out of the grid onto the tool box's rows list.
    start, end = point("city"), point("rowsat", 0)
    move(*start)
    DESK.x("xdotool", "mousedown", "1")
    DESK.idle()
    for i in range(1, 9):
        move(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8)
    if field("drag") != "1":
        DESK.x("xdotool", "mouseup", "1")
        raise Failure(f"no drag with the button held ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-dragging.png"), [FORM])
    DESK.x("xdotool", "mouseup", "1")
    try:
        wait_for("city off the layout", lambda: field("rows") == "region" and field("drag") == "0"
                 and field("cities") == "" and field("rowsat").count(";") == 0)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-drop-failed.png"), [FORM])
        raise Failure(f"the drop onto the tool box did not take city off ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-interact-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "pivot_interact", with_desk, {"PIVOT_RELOAD_FLAG": RELOAD_FLAG})


if __name__ == "__main__":
    sys.exit(main())
