#!/usr/bin/env python3
"""grid_clipboard.py: the data grid's clipboard commands under a real
window manager and X clipboard.

The sample shows a grid of three parts and an empty grid beside it. Driven
by real input: Ctrl+A and Ctrl+C in the first grid offer the record format,
text and CSV on the clipboard; Ctrl+V in the second grid brings the same
rows; Ctrl+Delete over the whole first grid asks "Удалить все записи?" in a
box that stays active while the grid behind it is clicked; Escape deletes
nothing, OK deletes every row.

  grid_clipboard.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import re
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)
BOX_CAPTION = "Подтверждение"
ROWS = "1:Болт М6;2:Гайка \"опт\";3:Шайба~плоская"


def title():
    return DESK.title(FORM)


def field(name):
    m = re.search(rf"\b{name}=([^|]*)", title())
    return m.group(1).strip() if m else ""


def cell(name):
    px, py = (int(v) for v in field(name).split(","))
    return ORIGIN[0] + px, ORIGIN[1] + py


def key(*keys):
    DESK.x("xdotool", "key", "--clearmodifiers", *keys)


def focus_grid(name):
    DESK.click(*cell("g1" if name == "Grid1" else "g2"))
    try:
        wait_for(f"{name} focused", lambda: field("focus") == name)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "grid-clipboard-nofocus.png"), [FORM])
        raise Failure(f"a click did not focus {name} ('{title()}')")


def ask_delete():
    DESK.keys_to(FORM, "ctrl+Delete")
    box = DESK.window_named(BOX_CAPTION)
    if not box:
        DESK.screenshot(os.path.join(OUTPUT, "grid-clipboard-nobox.png"), [FORM])
        raise Failure(f"no confirmation box ('{title()}')")
    wait_for("the box to be active", lambda: DESK.active_window() == box)
    return box


def closed(what):
    wait_for(f"the box to close ({what})", lambda: not DESK.window_named(BOX_CAPTION))
    wait_for("the form to be active again", lambda: DESK.active_window() == FORM)


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("GCLIP:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the cells", lambda: "," in field("g1") and "," in field("g2"))
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")

    # Everything copied: the record format, text and CSV together.
    focus_grid("Grid1")
    key("ctrl+a")
    key("ctrl+c")
    try:
        wait_for("the clipboard's formats", lambda: all(
            t in field("clip") for t in ("application/x-velmora-griddbif", "text/plain", "text/csv")))
    except Failure:
        raise Failure(f"the copy offers too little ('{title()}')")

    # Pasted into the empty grid: the same rows.
    focus_grid("Grid2")
    key("ctrl+v")
    try:
        wait_for("the rows pasted", lambda: field("dst") == ROWS)
    except Failure:
        raise Failure(f"the paste gave other rows ('{title()}')")

    # Deleting everything asks first; the box keeps the activation.
    focus_grid("Grid1")
    key("ctrl+a")
    box = ask_delete()
    DESK.click(*cell("g2"))
    if DESK.active_window() != box or not DESK.window_named(BOX_CAPTION):
        raise Failure("a click behind the box took the activation from it")
    DESK.screenshot(os.path.join(OUTPUT, "grid-clipboard-box.png"), [FORM, box])
    key("Escape")
    closed("Escape")
    DESK.idle()
    if field("src") != "3":
        raise Failure(f"Escape deleted rows ('{title()}')")
    box = ask_delete()
    key("Return")
    closed("OK")
    wait_for("every row deleted", lambda: field("src") == "0")
    if field("dst") != ROWS:
        raise Failure(f"the pasted rows changed ('{title()}')")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "grid_clipboard", with_desk)


if __name__ == "__main__":
    sys.exit(main())
