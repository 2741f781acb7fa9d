#!/usr/bin/env python3
"""dbgrid_detail.py: a data grid's row detail panel under a real window
manager.

The sample program shows a grid over twelve groups of the test server whose
rows open a panel holding a second grid over the group's parts. Driven by
real input: a click on the '+' of the third row opens the panel under that
row and leaves the focus in the grid; Down takes the focus into the inner
grid, whose own Down moves through the parts; Ctrl+Up gives the focus back;
the keypad's minus closes the panel; Ctrl+Down opens it again and goes in;
a second click on the sign closes it. The form keeps the activation
throughout.

  dbgrid_detail.py SAMPLE_PROGRAM OUTPUT_DIR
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


def sign_at(n):
    return title_point(DESK, FORM, "signs", n, ORIGIN)


def expect(name, value, what):
    wait_for(f"{what}: {name}={value}", lambda: field(name) == value)


def key(*keys):
    DESK.x("xdotool", "key", "--clearmodifiers", *keys)
    DESK.idle()


def keeps_activation(what):
    if DESK.active_window() != FORM:
        raise Failure(f"{what}: the form is not the active window (active: 0x{DESK.active_window():x})")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("DBP:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    expect("cur", "1", "the first group")
    expect("focus", "Edit1", "the edit first")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # The '+' of the third row: the panel opens under it, the grid keeps the focus.
    DESK.click(*sign_at(2))
    expect("cur", "3", "the click moves to the third group")
    expect("open", "1", "the panel opens")
    expect("part", "31", "the inner grid shows the group's parts")
    expect("focus", "DBGridEh1", "the click focuses the grid")
    keeps_activation("panel opened")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-detail-open.png"), [FORM])

    # Down goes into the panel; there the keys are the inner grid's.
    key("Down")
    expect("focus", "InnerGrid", "Down takes the focus into the panel")
    expect("cur", "3", "the grid stays on its record")
    key("Down")
    expect("part", "32", "the inner grid's own Down")
    key("ctrl+Up")
    expect("focus", "DBGridEh1", "Ctrl+Up gives the focus back")
    expect("open", "1", "the panel stays open")
    keeps_activation("focus back")

    # The keypad's minus closes it; Down then moves on.
    key("KP_Subtract")
    expect("open", "0", "the keypad's minus closes the panel")
    key("Down")
    expect("cur", "4", "a closed panel lets Down move on")

    # Ctrl+Down opens the panel of this row and goes in at once.
    key("ctrl+Down")
    expect("open", "1", "Ctrl+Down opens the panel")
    expect("focus", "InnerGrid", "and goes into it")
    expect("part", "41", "the fourth group's parts")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-detail-focus.png"), [FORM])
    key("ctrl+Up")
    expect("focus", "DBGridEh1", "back in the grid")

    # A second click on the open row's sign closes the panel.
    DESK.click(*sign_at(3))
    expect("open", "0", "the sign closes the panel")
    expect("cur", "4", "on the same record")
    keeps_activation("panel closed")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid-detail", with_desk)


if __name__ == "__main__":
    sys.exit(main())
