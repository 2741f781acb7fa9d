#!/usr/bin/env python3
"""dbgrid.py: a list form's data grid under a real window manager.

The sample program shows a form whose TDBGridEh, read from a list form's
description, shows 60 parts of the test server in row-select mode. Driven by
real input: a click on a row makes its record current; the mouse wheel moves
the current record down and up; a double click on a row opens the record's
modal card, which stays on top and active while the form behind it is
clicked, and Escape closes it, giving the activation back to the form.
Resting the pointer on a date cut short by its narrow column shows the
whole date in a tooltip over the cell, at once.

  dbgrid.py SAMPLE_PROGRAM OUTPUT_DIR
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


def row(n):
    return title_point(DESK, FORM, "rows", n, ORIGIN)


def current_is(value, what):
    wait_for(f"{what}: id={value}", lambda: field("id") == str(value))


def wheel(button, count):
    for _ in range(count):
        DESK.x("xdotool", "click", str(button))
        DESK.idle()


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("DBG:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the rows", lambda: len(field("rows").split(";")) > 5)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")
    current_is(1, "the first record")

    DESK.click(*row(3))
    current_is(4, "a click on the fourth row")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-row.png"), [FORM])

    wheel(5, 3)
    current_is(7, "three notches of the wheel down")
    wheel(4, 2)
    current_is(5, "two notches up")

    # A double click opens the card of the row clicked.
    px, py = row(1)
    DESK.x("xdotool", "mousemove", "--sync", str(px), str(py))
    DESK.idle()
    DESK.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
    wait_for("the card", lambda: field("modal") == "shown")
    card = wait_for("the card's window", lambda: DESK.window_named("Карточка"))
    if DESK.title(card) != "Карточка 2" or field("dbl") != "1":
        raise Failure(f"the card is not the second record's: '{DESK.title(card)}', '{title()}'")
    wait_for("the card to be active", lambda: DESK.active_window() == card)
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-card.png"), [FORM, card])

    # The form behind does not come over the card.
    DESK.click(ORIGIN[0] + 500, ORIGIN[1] + 320)
    if DESK.active_window() != card:
        raise Failure(f"a click on the form took the activation from the card (0x{DESK.active_window():x})")
    if field("modal") != "shown":
        raise Failure(f"the card closed on a click behind it ('{title()}')")

    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    wait_for("the card to close", lambda: field("modal") == "none")
    wait_for("the form to be active again", lambda: DESK.active_window() == FORM)
    current_is(2, "the record stays the double-clicked one")

    # A cut date shows in full in a tooltip laid over its cell.
    cx, cy = (int(v) for v in field("cut").split(","))
    text = field("cuttext")
    if not text:
        raise Failure(f"no text in the cut cell ('{title()}')")
    DESK.x("xdotool", "mousemove", "--sync", str(ORIGIN[0] + cx - 3), str(ORIGIN[1] + cy))
    DESK.idle()
    DESK.x("xdotool", "mousemove", "--sync", str(ORIGIN[0] + cx), str(ORIGIN[1] + cy))
    wait_for("the tooltip of the cut date", lambda: field("hint") == text)
    tips = [p for p in DESK.popups() if p[3] < 300 and p[4] < 60]
    if not tips:
        raise Failure(f"no tooltip window on the screen ({DESK.popups()})")
    _, tx, ty, tw, th = tips[0]
    if abs(ty - (ORIGIN[1] + cy)) > 20 or not tx - 5 <= ORIGIN[0] + cx <= tx + tw + 5:
        raise Failure(f"the tooltip at {tx},{ty} ({tw}x{th}) is not over the cell at {ORIGIN[0] + cx},{ORIGIN[1] + cy}")
    DESK.screenshot(os.path.join(OUTPUT, "dbgrid-tooltip.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "dbgrid", with_desk)


if __name__ == "__main__":
    sys.exit(main())
