#!/usr/bin/env python3
"""nested_window.py: three windows of one program under a real window
manager, the last wholly inside the areas of the two overlapping ones below
it, read by pixel as the screen shows them: each in its own colours where
the sample painted them, the inner one not read black through the hidden
parts of the windows around it, and a screenshot's check of drawn windows
passing.

  nested_window.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
OUTER, WIDE, INNER, PANEL = (0x20, 0x60, 0xA0), (0x90, 0x40, 0x90), (0xE0, 0x80, 0x30), (0x30, 0xC0, 0x50)


def scenario(desk):
    outer = wait_for("the outer window", lambda: desk.window_named("outer"))
    wide = wait_for("the wide window", lambda: desk.window_named("wide"))
    inner = wait_for("the inner window", lambda: desk.window_named("inner"))
    ix, iy, iw, ih = desk.rect(inner)
    for wid in (outer, wide):
        x, y, w, h = desk.rect(wid)
        if not (x < ix - 5 and y < iy - 30 and ix + iw + 5 < x + w and iy + ih + 5 < y + h):
            raise Failure(f"the inner window {iw}x{ih}+{ix}+{iy} is not inside '{desk.title(wid)}' {w}x{h}+{x}+{y}")
    _, _, ow, oh = desk.rect(outer)
    _, _, ww, wh = desk.rect(wide)
    # (window, its client point, colour): backgrounds and panels where no
    # window lies above them.
    points = [(inner, (5, 5), INNER), (inner, (iw - 6, ih - 6), INNER), (inner, (60, 40), PANEL),
              (outer, (5, 5), OUTER), (outer, (ow - 6, oh - 6), OUTER), (outer, (60, 30), PANEL),
              (wide, (5, 5), WIDE), (wide, (ww - 6, wh - 6), WIDE), (wide, (60, 40), PANEL)]

    def wrong():
        shown = {wid: desk.image(wid)[2] for wid in (outer, wide, inner)}
        return [(desk.title(wid), (px, py), tuple(shown[wid][py][3 * px:3 * px + 3]), want)
                for wid, (px, py), want in points if tuple(shown[wid][py][3 * px:3 * px + 3]) != want]
    try:
        wait_for("the windows in their colours", lambda: not wrong(), pause=1)
    except Failure:
        raise Failure(f"pixels not as painted (window, point, shown, painted): {wrong()}") from None
    desk.idle()
    # The whole screen: the same pixels at the same places, and the check of
    # drawn windows passing.
    shot = desk.screenshot(os.path.join(OUTPUT, "nested-window.png"), [outer, wide, inner])
    width, height, rows = desk.screen()
    for wid, (px, py), want in points:
        x0, y0, _, _ = desk.rect(wid)
        got = tuple(rows[y0 + py][3 * (x0 + px):3 * (x0 + px) + 3])
        if got != want:
            raise Failure(f"{shot}: '{desk.title(wid)}' at {px},{py} shows {got}, painted {want}")
    log("the three windows read as painted")


if __name__ == "__main__":
    sys.exit(run_sample(PROGRAM, OUTPUT, "nested_window", scenario))
