#!/usr/bin/env python3
"""lookup_combo.py: a lookup combo box's list under a real window manager.

The sample program shows a document's warehouse in a lookup combo box over
two tables of the test server. Driven by real keys, mouse moves and clicks:
typing finds a warehouse by a literal prefix; Alt+Down and a click on the
text open the list below the box, and the list never takes the activation
nor the focus from the form; the row under the mouse follows it; a click on
a row takes that row's key, Escape and a click elsewhere take nothing; the
size the user gives the list with its grip is the size it opens with next;
leaving the box writes the chosen key to the document.

  lookup_combo.py SAMPLE_PROGRAM OUTPUT_DIR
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
    m = re.search(rf"\b{name}=([^|]*?)(?: \||$| \w+=)", title())
    return m.group(1).strip() if m else ""


def point(text):
    px, py = (int(v) for v in text.split(","))
    return ORIGIN[0] + px, ORIGIN[1] + py


def key(name):
    DESK.x("xdotool", "key", "--clearmodifiers", name)
    DESK.idle()


def keeps(what):
    DESK.check_keeps(FORM, what, edit="Combo")


def opened(what):
    wait_for(f"the list to open ({what})", lambda: "list=shown" in title())
    popup = wait_for(f"the list's window ({what})", DESK.popups)[0]
    keeps(what)
    return popup


def closed(what, count):
    try:
        wait_for(f"the list to close ({what})", lambda: "list=hidden" in title() and not DESK.popups())
    except Failure as e:
        raise Failure(f"{e}: '{title()}', popups {DESK.popups()}") from None
    if f"closed={count}" not in title():
        raise Failure(f"{what}: expected closed={count} ('{title()}')")


def expect_key(what, value):
    wait_for(f"key {value} ({what})", lambda: field("key") == value)


def scenario():
    global FORM, ORIGIN
    FORM = wait_for("the sample form", lambda: DESK.window_named("LKP:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    wait_for("the box to have the focus", lambda: "focus=Combo" in title())
    ORIGIN = DESK.geometry(FORM)
    log(f"form 0x{FORM:x} at {ORIGIN}: '{title()}'")
    if field("key") != "3":
        raise Failure(f"the document's warehouse is not shown ('{title()}')")
    combo = point(field("combo"))

    # Typing: the wildcard is a character like any other.
    DESK.x("xdotool", "type", "--delay", "120", "%")
    expect_key("typed %", "5")
    keeps("typing")

    # Alt+Down opens the list below the box; Escape takes nothing.
    key("alt+Down")
    _, px, py, pw, ph = opened("Alt+Down")
    log(f"list at {(px, py, pw, ph)}, box at {combo}")
    if py < combo[1] or px > combo[0]:
        raise Failure(f"the list is not below the box: {(px, py)}, the box at {combo}")
    DESK.screenshot(os.path.join(OUTPUT, "lookup-combo-open.png"), [FORM])
    key("Escape")
    closed("Escape", "0/1")
    expect_key("Escape", "5")
    keeps("Escape")

    # A click on the text opens it; the row under the mouse follows the
    # mouse without a button; a click on a row takes that row.
    DESK.click(*combo)
    opened("a click on the text")
    rows = [point(p) for p in field("rows").split(";")]
    DESK.x("xdotool", "mousemove", "--sync", str(rows[0][0]), str(rows[0][1]))
    wait_for("the hovered first row to be selected", lambda: field("listkey") not in ("", "5"))
    first = field("listkey")
    DESK.x("xdotool", "mousemove", "--sync", str(rows[2][0]), str(rows[2][1]))
    wait_for("the hovered third row to be selected", lambda: field("listkey") not in ("", first))
    chosen = field("listkey")
    log(f"hover: {first}, then {chosen}")
    if int(chosen) - int(first) != 2:
        raise Failure(f"hover did not follow the rows: {first}, then {chosen}")
    keeps("hover")
    DESK.x("xdotool", "click", "1")
    closed("a click on a row", "1/2")
    expect_key("a click on a row", chosen)
    keeps("a click on a row")

    # A click elsewhere on the form closes it and takes nothing.
    key("alt+Down")
    opened("Alt+Down again")
    key("Down")
    DESK.click(*point(field("blank")))
    closed("a click elsewhere", "1/3")
    expect_key("a click elsewhere", chosen)

    # The grip: the user's size is the size the list opens with next.
    DESK.click(*combo)
    _, px, py, pw, ph = opened("before the grip")
    gx, gy = px + pw - 3, py + ph - 3
    DESK.x("xdotool", "mousemove", "--sync", str(gx), str(gy))
    DESK.idle()
    DESK.x("xdotool", "mousedown", "1")
    for step in range(1, 7):
        DESK.x("xdotool", "mousemove", "--sync", str(gx + 15 * step), str(gy + 10 * step))
        DESK.idle()
    DESK.x("xdotool", "mouseup", "1")
    DESK.idle()
    resized = wait_for("the list to grow", lambda: [p for p in DESK.popups() if p[3] > pw + 40])[0]
    keeps("the grip")
    log(f"resized from {(pw, ph)} to {resized[3:]}")
    key("Escape")
    closed("Escape after the grip", "1/4")
    key("alt+Down")
    again = opened("after the grip")
    if abs(again[3] - resized[3]) > 2 or abs(again[4] - resized[4]) > 2:
        raise Failure(f"the list did not keep its size: {resized[3:]} then {again[3:]}")
    DESK.screenshot(os.path.join(OUTPUT, "lookup-combo-resized.png"), [FORM])
    key("Return")
    DESK.idle()

    # Leaving the box writes the chosen key to the document.
    DESK.click(*point(field("blank")))
    key("Tab")
    wait_for("the document to hold the key", lambda: field("stored") == field("key"))
    log(f"done: '{title()}'")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "lookup", with_desk)


if __name__ == "__main__":
    sys.exit(main())
