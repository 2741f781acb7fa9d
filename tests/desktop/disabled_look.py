#!/usr/bin/env python3
"""disabled_look.py: disabled controls and a list's current row as the
screen shows them, in the styles "Windows" and "Sand".

The sample form holds a main menu with the disabled item "Справочники", the
disabled button "Добавить" beside the enabled "Изменить", a disabled edit
with its disabled label, a search box with the focus and a list grid with a
row select. Read by pixel from the window: the darkest ink of each disabled
control is the style's grey text, not its text colour, while the enabled
ones have their text colour; the current row's text and background differ in
contrast by at least 4.5:1 with the focus in the search box and in the grid.

  disabled_look.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import re
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
STYLE = ""


def title():
    return DESK.title(FORM)


def field(name):
    m = re.search(rf"\b{name}=([^ |]*)", title())
    return m.group(1) if m else ""


def colour(name):
    v = field(name)
    return tuple(int(v[i:i + 2], 16) for i in (0, 2, 4))


def box(name):
    return tuple(int(v) for v in field(name).split(","))


def luminance(c):
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def distance(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


class Shot:
    """The form's window as the screen shows it."""

    def __init__(self, what):
        self.x0, self.y0 = DESK.geometry(FORM)
        self.width, self.height, self.rows = DESK.image(FORM)
        DESK.screenshot(os.path.join(OUTPUT, f"disabled-look-{STYLE}-{what}.png"), [FORM])

    def pixels(self, rect, inset):
        x, y, w, h = rect
        for yy in range(y + inset, y + h - inset):
            for xx in range(x + inset, x + w - inset):
                px, py = xx - self.x0, yy - self.y0
                if 0 <= px < self.width and 0 <= py < self.height:
                    yield tuple(self.rows[py][3 * px:3 * px + 3])

    def darkest(self, rect, inset):
        return min(self.pixels(rect, inset), key=luminance)

    def row_colours(self, rect):
        """The background (the commonest colour) and the ink farthest from it."""
        counts = {}
        for p in self.pixels(rect, 3):
            counts[p] = counts.get(p, 0) + 1
        back = max(counts, key=counts.get)
        ink = max(counts, key=lambda p: contrast(p, back))
        return back, ink


def check_controls(shot):
    text, grey = colour("text"), colour("grey")
    failures = []
    for name, inset, enabled in (("off", 6, False), ("on", 6, True), ("edit", 5, False), ("label", 0, False),
                                 ("menu_off", 3, False), ("menu_on", 3, True)):
        ink = shot.darkest(box(name), inset)
        want = text if enabled else grey
        other = grey if enabled else text
        log(f"{STYLE} {name}: darkest ink {ink}, text {text}, grey {grey}")
        # The ink is the colour it should be, nearer to it than to the other.
        if distance(ink, want) > 40 or distance(ink, want) >= distance(ink, other):
            failures.append(f"{name}: ink {ink} is not {'the text colour' if enabled else 'grey'} {want}")
    if failures:
        raise Failure(f"{STYLE}: " + "; ".join(failures))


def check_row(shot, what):
    back, ink = shot.row_colours(box("row"))
    ratio = contrast(back, ink)
    log(f"{STYLE} current row, {what}: text {ink} on {back}, contrast {ratio:.2f}")
    if ratio < 4.5:
        raise Failure(f"{STYLE}: the current row, {what}, shows {ink} on {back}, contrast {ratio:.2f} < 4.5")


def scenario():
    global FORM
    FORM = wait_for("the sample form", lambda: DESK.window_named("LOOK:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    wait_for("the style", lambda: field("style") == STYLE and field("menu_off"))
    wait_for("the search box focused", lambda: field("focus") == "Edit1")
    log(f"form 0x{FORM:x}: '{title()}'")
    shot = Shot("search")
    failures = []
    for check in (lambda: check_controls(shot), lambda: check_row(shot, "the focus in the search box")):
        try:
            check()
        except Failure as e:
            failures.append(str(e))
    x, y, w, h = box("row")
    DESK.click(x + w // 2, y + h // 2)
    wait_for("the grid focused", lambda: field("focus") == "DBGridEh1")
    try:
        check_row(Shot("grid"), "the grid focused")
    except Failure as e:
        failures.append(str(e))
    if failures:
        raise Failure(" | ".join(failures))


def main():
    global STYLE
    result = 0
    for style in ("Windows", "Sand"):
        STYLE = style

        def with_desk(desk):
            global DESK
            DESK = desk
            scenario()
        result |= run_sample(PROGRAM, OUTPUT, f"disabled_look_{style}", with_desk,
                             env_extra={"VELMORA_SAMPLE_STYLE": style})
    return result


if __name__ == "__main__":
    sys.exit(main())
