#!/usr/bin/env python3
"""grid_print.py: the print preview of a grid under a real window manager.

The sample program shows a list form's grid over a long query of the test
server and a button that previews its print; each page takes a moment. A
real click on the button starts the print: the preview window shows itself
at the first page break while the pages come. A real click on the preview's
Stop ends the print between two pages, well before its last page, and the
window stays with the pages printed so far. Escape closes the preview; a
second preview prints every page into the same window.

  grid_print.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for, wait_while_progressing

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0
PREVIEW_TITLE = "Предварительный просмотр"


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def number(name):
    text = field(name)
    return int(text) if text.lstrip("-").isdigit() else -1


def at(origin, text):
    px, py = (int(v) for v in text.split(","))
    return origin[0] + px, origin[1] + py


def scenario():
    global FORM
    FORM = wait_for("the sample form", lambda: DESK.window_named("GPR:"), pause=0.5)
    origin = DESK.geometry(FORM)
    log(f"form 0x{FORM:x} at {origin}: '{title()}'")
    # The print runs on while the test watches its pages come.
    DESK.click(*at(origin, field("button")), idle=False)
    preview = wait_for("the preview window", lambda: DESK.window_named(PREVIEW_TITLE))
    wait_for("pages to come", lambda: number("pages") >= 2 and field("printing") == "1")
    total = number("total")
    log(f"printing {total} pages: '{title()}'")
    if total < 20:
        raise Failure(f"the print is too short to stop ({title()})")
    stop_at = at(DESK.geometry(preview), field("stop"))
    DESK.click(*stop_at, idle=False)
    wait_for("the print to stop", lambda: field("printing") == "0")
    stopped = number("pages")
    log(f"stopped at {stopped} of {total} pages: '{title()}'")
    if not 1 <= stopped < total - 5:
        raise Failure(f"Stop did not end the print early: {stopped} of {total} pages")
    if field("preview") != "shown":
        raise Failure(f"the preview went away with the stop ({title()})")
    DESK.screenshot(os.path.join(OUTPUT, "grid-print-stopped.png"), [preview])
    DESK.x("xdotool", "windowactivate", "--sync", str(preview), check=False)
    DESK.idle()
    DESK.x("xdotool", "key", "--clearmodifiers", "Escape")
    wait_for("Escape to close the preview", lambda: field("preview") == "hidden")
    # Again, to its end, into the same window.
    DESK.click(*at(origin, field("button")), idle=False)
    wait_for("the click to start the second print", lambda: field("runs") == "2")
    # A loaded machine prints slowly: the wait fails only when no page comes.
    wait_while_progressing("the second print to end", lambda: field("printing") == "0"
                           and field("preview") == "shown", lambda: number("pages"))
    if number("pages") != total:
        raise Failure(f"the second print has {number('pages')} of {total} pages")
    windows = DESK.x("xdotool", "search", "--name", "^" + PREVIEW_TITLE, check=False).split()
    if len(windows) != 1:
        raise Failure(f"{len(windows)} preview windows")


def main():
    def run(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "grid_print", run)


if __name__ == "__main__":
    sys.exit(main())
