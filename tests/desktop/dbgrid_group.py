#!/usr/bin/env python3
"""dbgrid_group.py: grouping a data grid by real input under a real window
manager.

The sample program shows a grid over twelve sales of the test server held in
a memory table, its grouping panel shown and empty. Driven by real input: the
region's title dragged into the panel groups the rows by region; a click on a
group's sign opens it and a second click closes it; the keyboard's Right and
Left open and close the current group, the keypad's * toggles it, and Down
walks from the group row into its records.

  dbgrid_group.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import re
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def title():
    return DESK.title(FORM)


def field(name):
    m = re.search(rf"\b{name}=([^|]*?)(?: \||$)", title())
    return m.group(1).strip() if m else ""


def point(text):
    px, py = (int(v) for v in text.split(","))
    return ORIGIN[0] + px, ORIGIN[1] + py


def points(name):
    return [point(p) for p in field(name).split(";") if p and p != "-"]


def expect(name, value, what):
    try:
        wait_for(f"{what}: {name}={value}", lambda: field(name) == value)
    except Failure as e:
        raise Failure(f"{e} ('{title()}')") from None


def key(name):
    DESK.x("xdotool", "key", "--clearmodifiers", name)
    DESK.idle()


def drag(start, end):
    """A press at start, a walk in small steps to end, a release there."""
    DESK.x("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]))
    DESK.idle()
    DESK.x("xdotool", "mousedown", "1")
    DESK.idle()
    steps = 12
    for i in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * i // steps
        y = start[1] + (end[1] - start[1]) * i // steps
        DESK.x("xdotool", "mousemove", "--sync", str(x), str(y))
        DESK.idle()
    DESK.idle()
    DESK.x("xdotool", "mouseup", "1")
    DESK.idle()


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("GRP:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    expect("levels", "", "no level at the start")
    expect("rows", "12", "every sale a row")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-group-start.png"), [FORM])

    # The region's title dragged up into the grouping panel.
    drag(points("titles")[0], point(field("drop")))
    expect("levels", "s_region", "grouped by the dragged title")
    expect("rows", "3", "one row per region, closed")
    expect("focus", "DBGridEh1", "the grid took the focus")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-group-grouped.png"), [FORM])

    # A click on the second group's sign opens it; the first group is Запад.
    signs = points("signs")
    DESK.click(*signs[1])
    expect("open", "Север", "the north opened by its sign")
    expect("rows", "7", "its four sales shown")
    expect("cur", "group:Север", "the clicked group is current")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-group-opened.png"), [FORM])
    DESK.click(*points("signs")[1])
    expect("open", "", "a second click closes it")
    expect("rows", "3", "its sales hidden again")

    # The keyboard on the current group row.
    key("Right")
    expect("open", "Север", "Right opens the current group")
    key("Left")
    expect("open", "", "Left closes it")
    key("KP_Multiply")
    expect("open", "Север", "the keypad's * opens it")
    key("Down")
    wait_for("Down walks into the group's first record", lambda: field("cur").startswith("record:"))
    key("Up")
    expect("cur", "group:Север", "Up goes back to the group row")
    key("KP_Multiply")
    expect("open", "", "the keypad's * closes it")
    expect("rows", "3", "three regions again")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-group-keys.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid-group", with_desk)


if __name__ == "__main__":
    sys.exit(main())
