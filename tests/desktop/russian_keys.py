#!/usr/bin/env python3
"""russian_keys.py: Ctrl shortcuts of an edit and a data grid under the US
and the Russian keyboard layouts (setxkbmap on the virtual display).

The sample shows an edit and a grid of three parts. Driven by the keys a
user presses, named by what they type under the active layout (under the
Russian one the F key types "а"): in the edit Ctrl+A and Ctrl+C copy its
text; in the grid Ctrl+A selects every row and Ctrl+C copies them, Ctrl+'
on the second row takes the first row's name, Escape gives it back, and
Ctrl+F opens the find dialog, which Escape closes.

  russian_keys.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import re
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
ORIGIN = (0, 0)

# The keysyms of the keys A, C, F and ' under each layout.
KEYS = {
    "us": {"a": "a", "c": "c", "f": "f", "'": "apostrophe"},
    "ru": {"a": "Cyrillic_ef", "c": "Cyrillic_es", "f": "Cyrillic_a", "'": "Cyrillic_e"},
}


def title():
    return DESK.title(FORM)


def field(name):
    m = re.search(rf"\b{name}=([^|]*)", title())
    return m.group(1).strip() if m else ""


def expect(what, name, value):
    try:
        wait_for(what, lambda: field(name) == value)
    except Failure:
        DESK.screenshot(os.path.join(OUTPUT, "russian-keys-failed.png"), [FORM])
        raise Failure(f"{what}: {name} is not '{value}' ('{title()}')")


def ctrl(layout, key):
    DESK.x("xdotool", "key", "--clearmodifiers", "ctrl+" + KEYS[layout][key])


def key(*keys):
    DESK.x("xdotool", "key", "--clearmodifiers", *keys)


def set_layout(layout):
    DESK.x("setxkbmap", layout)
    query = DESK.x("setxkbmap", "-query")
    if not re.search(rf"^layout:\s+{layout}$", query, re.M):
        raise Failure(f"the display did not take the layout {layout}: {query}")
    # The keys the driver presses are on the layout itself, not made up by
    # xdotool on spare key codes.
    keymap = DESK.x("xkbcomp", "-xkb", DESK.env["DISPLAY"], "-")
    for sym in KEYS[layout].values():
        if not re.search(rf"\[\s*{sym}\b", keymap):
            raise Failure(f"{sym} is not on the layout {layout}")
    log(f"layout {layout}")


def scenario_for(layout):
    set_layout(layout)
    # The edit: its text copied.
    DESK.click(ORIGIN[0] + 150, ORIGIN[1] + 20)
    expect("the edit focused", "focus", "Edit1")
    ctrl(layout, "a")
    ctrl(layout, "c")
    expect(f"{layout}: Ctrl+A, Ctrl+C in the edit", "clip", "Краска_RAL_3020")
    expect("the edit unchanged", "edit", "Краска_RAL_3020")

    # The grid: every row selected and copied. A click on the second row
    # (a click on the current cell would open its editor), then up.
    gx, gy = (int(v) for v in field("g").split(","))
    DESK.click(ORIGIN[0] + gx, ORIGIN[1] + gy)
    expect("the grid focused", "focus", "DBGridEh1")
    expect("the second row current", "id", "2")
    key("Up")
    expect("the first row current", "id", "1")
    ctrl(layout, "a")
    expect(f"{layout}: Ctrl+A in the grid", "sel", "3")
    ctrl(layout, "c")
    try:
        wait_for("the rows copied", lambda: "Шайба_плоская" in field("clip") and "Болт_М6" in field("clip"))
    except Failure:
        raise Failure(f"{layout}: Ctrl+C in the grid copied no rows ('{title()}')")

    # Ctrl+' on the second row takes the first row's name; Escape gives it back.
    key("Down")
    expect("the second row current", "id", "2")
    expect("the selection gone", "sel", "0")
    ctrl(layout, "'")
    expect(f"{layout}: Ctrl+' in the grid", "name", "Болт_М6")
    DESK.screenshot(os.path.join(OUTPUT, f"russian-keys-{layout}-prev-value.png"), [FORM])
    key("Escape")
    key("Escape")
    expect("the edit cancelled", "name", "Гайка_М6")
    expect("the dataset browsing", "state", "1")

    # Ctrl+F: the find dialog.
    ctrl(layout, "f")
    expect(f"{layout}: Ctrl+F in the grid", "dlg", "1")
    DESK.screenshot(os.path.join(OUTPUT, f"russian-keys-{layout}-find.png"), [FORM])
    key("Escape")
    expect("the dialog closed", "dlg", "0")
    key("Up")
    expect("back on the first row", "id", "1")


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("RUKEYS:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    ORIGIN = DESK.geometry(FORM)
    wait_for("the cells", lambda: "," in field("g"))
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")
    for layout in ("us", "ru"):
        scenario_for(layout)


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "russian_keys", with_desk)


if __name__ == "__main__":
    sys.exit(main())
