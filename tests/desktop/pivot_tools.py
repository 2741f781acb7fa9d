#!/usr/bin/env python3
"""pivot_tools.py: the pivot field tool box under a real window manager,
driven by real input.

The sample shows the fields region, city, shop, yr and amount of a query of
the test server; rows region, city, columns yr, values amount (sum). A drag
of "shop" from the field list onto the upper half of "city" in the rows
list puts it between region and city. A drag of "yr" out of the columns
list, cancelled by Escape before the release, changes nothing. A double
click on the values entry opens the value-field dialog with the sum chosen;
a click on the form behind it is refused; Down, Tab, a typed format and
Enter write "count" and the format; a second double click and Escape change
nothing.

  pivot_tools.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
CAPTION = "Параметры поля значений"


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def entry(lst, n, dy=0):
    x, y = title_point(DESK, FORM, lst, n, ORIGIN)
    return x, y + dy


def move(x, y):
    DESK.x("xdotool", "mousemove", "--sync", str(x), str(y))
    DESK.idle()


def drag_path(start, end, steps=8):
    """Presses at start and moves to end in steps, the button held."""
    move(*start)
    DESK.x("xdotool", "mousedown", "1")
    DESK.idle()
    for i in range(1, steps + 1):
        move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)


def dialogs():
    out = DESK.x("xdotool", "search", "--onlyvisible", "--name", "^" + CAPTION, check=False)
    return [int(w) for w in out.split()]


def double_click_values():
    x, y = entry("valsat", 0)
    move(x, y)
    DESK.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
    wait_for("the value-field dialog", lambda: len(dialogs()) == 1 and field("dlg") == "1")
    dlg = dialogs()[0]
    wait_for("the dialog to be active", lambda: DESK.active_window() == dlg)
    return dlg


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("PIVOT:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the lists", lambda: len(field("fields").split(";")) == 5 and field("rowsat").count(";") == 1)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # "shop" onto the upper half of "city": between region and city. The
    # release is on the drop line itself, which lets the mouse through.
    drag_path(entry("fields", 2), entry("rowsat", 1, dy=-3))
    wait_for("the drop line", lambda: field("line") not in ("", "none"))
    lx, ly = (int(v) for v in field("line").split(","))
    move(ORIGIN[0] + lx, ORIGIN[1] + ly)
    if field("drag") != "1" or field("line") == "none":
        raise Failure(f"no drag or no drop line with the button held ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-tools-dragging.png"), [FORM])
    DESK.x("xdotool", "mouseup", "1")
    try:
        wait_for("shop between region and city",
                 lambda: field("rows") == "region,shop,city" and field("drag") == "0")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "pivot-tools-drop-failed.png"), [FORM])
        raise Failure(f"the drop did not land ('{title()}')")

    # "yr" dragged towards the field list and cancelled by Escape.
    drag_path(entry("colsat", 0), entry("fields", 0))
    DESK.x("xdotool", "key", "Escape")
    wait_for("the drag to end on Escape", lambda: field("drag") == "0")
    DESK.x("xdotool", "mouseup", "1")
    DESK.idle()
    if field("cols") != "yr" or field("rows") != "region,shop,city":
        raise Failure(f"the cancelled drag changed the layout ('{title()}')")

    # The dialog by a double click; the form behind it takes no click.
    dlg = double_click_values()
    DESK.screenshot(os.path.join(OUTPUT, "pivot-tools-dialog.png"), [FORM, dlg])
    DESK.click(*entry("valsat", 0))
    if dialogs() != [dlg] or DESK.active_window() != dlg:
        raise Failure("a click behind the dialog opened another one or took the activation")
    DESK.x("xdotool", "key", "--clearmodifiers", "Down")
    DESK.x("xdotool", "key", "--clearmodifiers", "Tab")
    DESK.x("xdotool", "type", "--delay", "60", "0.00")
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    wait_for("the dialog to close", lambda: not dialogs())
    try:
        wait_for("count and the format written", lambda: field("vals") == "amount:1:0.00")
    except Failure:
        raise Failure(f"OK did not write the choice ('{title()}')")
    wait_for("the form active again", lambda: DESK.active_window() == FORM)

    # Escape leaves the definition as it is.
    double_click_values()
    DESK.x("xdotool", "key", "--clearmodifiers", "Up")
    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    wait_for("the dialog to close on Escape", lambda: not dialogs())
    DESK.idle()
    if field("vals") != "amount:1:0.00":
        raise Failure(f"Escape changed the definition ('{title()}')")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-tools-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "pivot_tools", with_desk)


if __name__ == "__main__":
    sys.exit(main())
