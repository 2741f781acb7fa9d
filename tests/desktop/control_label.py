#!/usr/bin/env python3
"""control_label.py: an edit's label that the form's description shows is on
the screen once the form is read.

The sample program reads a white form from its description: an edit whose
label, red and large, the description makes visible. The label must stand on
the form, above its edit, and its red text must be seen in the screenshot
where the form's title says the label is, and nowhere else.

  control_label.py SAMPLE_PROGRAM OUTPUT_DIR

Xvfb and openbox are started on a free display and ended, whatever happens.
"""
import os
import re
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])


def red(pixel):
    r, g, b = pixel
    return r > 160 and g < 90 and b < 90


def red_pixels(rows, left, top, width, height):
    count = 0
    for y in range(max(0, top), min(len(rows), top + height)):
        row = rows[y]
        for x in range(max(0, left), min(len(row) // 3, left + width)):
            if red(tuple(row[3 * x:3 * x + 3])):
                count += 1
    return count


def scenario(desk):
    form = wait_for("the sample form", lambda: desk.window_named("Label:"), pause=0.5)
    desk.idle()
    title = desk.title(form)
    log(f"form 0x{form:x}: '{title}'")
    m = re.match(r"Label: (-?\d+),(-?\d+),(\d+),(\d+) \| parent=(\w+) \| showing=(\d)", title)
    if not m:
        raise Failure(f"the title does not say where the label is: '{title}'")
    left, top, width, height = (int(v) for v in m.groups()[:4])
    if m.group(5) != "LabelForm" or m.group(6) != "1":
        raise Failure(f"the label the description shows is not on the form: '{title}'")
    if not (top + height <= 90 and width > 20 and height > 10):
        raise Failure(f"the label does not stand above its edit: '{title}'")

    def seen():
        _, _, rows = desk.image(form)
        return red_pixels(rows, left, top, width, height) >= 30
    try:
        wait_for("the label's red text on the screen", seen, pause=0.5)
    except Failure:
        desk.screenshot(os.path.join(OUTPUT, "control-label-missing.png"), [form], check=False)
        raise Failure("no red text where the label stands") from None
    shot = desk.screenshot(os.path.join(OUTPUT, "control-label.png"), [form])
    _, _, rows = desk.image(form)
    w, h = len(rows[0]) // 3, len(rows)
    outside = red_pixels(rows, 0, 0, w, h) - red_pixels(rows, left, top, width, height)
    if outside > 0:
        raise Failure(f"{shot}: {outside} red pixels away from the label")
    log(f"{shot}: the label's text seen at {left},{top} {width}x{height}")


if __name__ == "__main__":
    sys.exit(run_sample(PROGRAM, OUTPUT, "control_label", scenario))
