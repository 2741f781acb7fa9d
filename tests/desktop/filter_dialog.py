#!/usr/bin/env python3
"""filter_dialog.py: a data grid's filter drop-down and its custom-filter
dialog under a real window manager.

The sample program shows 12 parts of the test server in a data grid whose
column filters sit in the titles; parts 4 and 9 are washers. Driven by real
input: Ctrl+T over the name column drops the value list without taking the
activation from the form; its "(Условие...)" button closes it and opens the
custom-filter dialog on top and active; a click on the grid behind the
modal dialog changes nothing; the keyboard picks "содержит", types "special"
and Enter confirms: the grid shows the two washers and the form is active
again with the grid focused.

  filter_dialog.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
CAPTION = "Пользовательский фильтр"


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def shown(prefix):
    out = DESK.x("xdotool", "search", "--onlyvisible", "--name", "^" + prefix, check=False)
    return int(out.split()[0]) if out else 0


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("FILTER:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: field("rows") == "12")
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    nx, ny = (int(v) for v in field("name").split(","))
    DESK.click(ORIGIN[0] + nx, ORIGIN[1] + ny)
    wait_for("the grid focused", lambda: field("focus") == "DBGridEh1")

    DESK.keys_to(FORM, "ctrl+t")
    if field("dd") != "1" or field("custom") == "0,0":
        DESK.screenshot(os.path.join(OUTPUT, "filter-dropdown-none.png"), [FORM])
        raise Failure(f"Ctrl+T dropped no list ('{title()}')")
    DESK.idle()
    if DESK.active_window() != FORM:
        raise Failure("the drop-down took the activation from the form")
    DESK.screenshot(os.path.join(OUTPUT, "filter-dropdown-open.png"), [FORM])

    cx, cy = (int(v) for v in field("custom").split(","))
    DESK.click(cx, cy)
    dlg = wait_for("the custom-filter dialog", lambda: shown(CAPTION))
    wait_for("the dialog to be active", lambda: DESK.active_window() == dlg)
    wait_for("the drop-down closed", lambda: field("dd") == "0" and field("dlg") == "1")

    # The grid behind the modal dialog takes no click and no activation.
    DESK.click(ORIGIN[0] + nx, ORIGIN[1] + ny + 40)
    if DESK.active_window() != dlg or not shown(CAPTION):
        raise Failure("a click on the grid took the activation from the dialog")
    DESK.screenshot(os.path.join(OUTPUT, "filter-dialog-open.png"), [FORM, dlg])

    # The operator box has the focus: "содержит" is the eleventh operator.
    for _ in range(11):
        DESK.x("xdotool", "key", "--clearmodifiers", "Down")
        DESK.idle()
    DESK.x("xdotool", "key", "--clearmodifiers", "Tab")
    DESK.x("xdotool", "type", "--delay", "60", "special")
    DESK.idle()
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    wait_for("the dialog to close", lambda: not shown(CAPTION))
    try:
        wait_for("the two washers", lambda: field("rows") == "2")
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "filter-dialog-after.png"), [FORM])
        raise Failure(f"the grid does not show the two washers ('{title()}')")
    if field("cond") != "~'%special%'":
        raise Failure(f"the name column's condition is not ~'%special%' ('{title()}')")
    wait_for("the form to be active again", lambda: DESK.active_window() == FORM)
    wait_for("the grid focused again", lambda: field("focus") == "DBGridEh1")
    DESK.screenshot(os.path.join(OUTPUT, "filter-dialog-after.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "filter_dialog", with_desk)


if __name__ == "__main__":
    sys.exit(main())
