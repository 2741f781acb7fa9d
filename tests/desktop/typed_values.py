#!/usr/bin/env python3
"""typed_values.py: values typed and pasted as people do, under a real
window manager and X clipboard.

The sample shows one record of the test server in a data grid and its date
in a document's date box. Driven by real keys: "15.03.2024" typed over the
date the box holds, with its dots, and saved reads back 2024-03-15 from the
server; "1.5" copied from another edit and pasted into the grid's quantity
cell, and saved, reads back 1.500.

  typed_values.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_point, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)


def field(name):
    return title_field(DESK, FORM, name)


def point(name):
    return title_point(DESK, FORM, name, 0, ORIGIN)


def key(*keys):
    DESK.x("xdotool", "key", "--clearmodifiers", *keys)
    DESK.idle()


def typed(text):
    DESK.x("xdotool", "type", "--delay", "120", text)
    DESK.idle()


def focus(name, where):
    DESK.click(*point(where))
    wait_for(f"{name} focused", lambda: field("focus") == name)


def stored_is(value, what):
    try:
        wait_for(f"{what}: the server holds {value}", lambda: field("stored") == value)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "typed-values-fail.png"), [FORM])
        raise Failure(f"{what}: the server holds {field('stored')}, not {value}")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("TVAL:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    stored_is("2026-03-10/7.000", "at the start")

    # Over the date the box holds, from its first place, as a clerk types it.
    focus("DateBox", "dbox")
    key("Home")
    typed("15.03.2024")
    DESK.screenshot(os.path.join(OUTPUT, "typed-values-date.png"), [FORM])
    DESK.click(*point("save"))
    stored_is("2024-03-15/7.000", "the typed date saved")

    # "1.5" copied from another program's text, pasted into the number cell.
    focus("Edit1", "edit")
    typed("1.5")
    key("ctrl+a")
    key("ctrl+c")
    DESK.click(*point("qty"))
    key("F2")
    key("ctrl+a")
    key("ctrl+v")
    DESK.screenshot(os.path.join(OUTPUT, "typed-values-paste.png"), [FORM])
    key("Return")
    DESK.click(*point("save"))
    stored_is("2024-03-15/1.500", "the pasted quantity saved")
    log("typed and pasted values reached the server")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "typed_values", with_desk)


if __name__ == "__main__":
    sys.exit(main())
