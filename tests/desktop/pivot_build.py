#!/usr/bin/env python3
"""pivot_build.py: Escape during a pivot grid's build under a real window
manager.

The sample program shows a form with an edit and a pivot grid over sales in
a memory table. F5 in the edit builds the cross table; each build waits a
second and a half before its first progress report. Driven by real keys:
Escape pressed while the build runs stops it after the progress delay, with
the grid dimmed and its progress panel shown; the grid is then empty and
neither panel nor overlay stays. A build left alone ends with the whole
cross table on show.

  pivot_build.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def key(name):
    DESK.x("xdotool", "key", "--clearmodifiers", name)


def expect(what, **fields):
    for name, value in fields.items():
        if field(name) != value:
            raise Failure(f"{what}: {name} is not {value} ('{title()}')")


def scenario():
    global FORM
    FORM = wait_for("the sample form", lambda: DESK.window_named("PIV:"), pause=0.5)
    wait_for("the form to be active", lambda: DESK.active_window() == FORM)
    wait_for("the edit to have the focus", lambda: "focus=Edit1" in title())
    log(f"form 0x{FORM:x}: '{title()}'")
    expect("before any build", state="idle", rows="4")

    # Escape while the build runs: it stops at the first report after the
    # progress delay, with the grid dimmed and the panel shown.
    # Both keys go at once: the sample holds the build's start for a while,
    # and the build reads the Escape from the queue as it runs.
    key("F5")
    key("Escape")
    wait_for("the build to stop", lambda: field("builds") == "1")
    wait_for("the panel and the overlay to go", lambda: field("now") == "hidden")
    expect("after Escape", state="canceled", rows="4", panel="seen", overlay="seen")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-build-canceled.png"), [FORM])

    # A build left alone ends with the cross table: eight array rows.
    key("F5")
    wait_for("the second build to end", lambda: field("builds") == "2")
    wait_for("the panel and the overlay to go", lambda: field("now") == "hidden")
    expect("a whole build", state="done", rows="8", panel="seen", overlay="seen")
    DESK.screenshot(os.path.join(OUTPUT, "pivot-build-done.png"), [FORM])


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "pivot", with_desk)


if __name__ == "__main__":
    sys.exit(main())
