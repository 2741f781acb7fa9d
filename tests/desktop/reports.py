#!/usr/bin/env python3
"""reports.py: the report launcher under a real window manager.

The sample program shows the launcher over a month of shift records of the
test server. Driven by real input: "Отчет по рабочим" opens the report's
preview on top and active; a second click on the launcher behind it opens
no second one; closing the preview brings the launcher back with the
report's query closed. "Excel" with no spreadsheet program shows its two
error boxes one after the other, each on top and active while the launcher
behind is clicked; after them nothing is counted as written.

  reports.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_place, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
STATUS = 0
LAUNCHER = 0
# The report preview shows the report's title after this.
PREVIEW_CAPTION = "Предварительный просмотр : "


def field(name):
    return title_field(DESK, STATUS, name)


def button(name):
    return title_place(DESK, STATUS, name)


def launcher_active(what):
    wait_for(f"the launcher active {what}", lambda: DESK.active_window() == LAUNCHER)


def error_box(what):
    box = wait_for(what, lambda: DESK.window_named("Ошибка"))
    wait_for(f"{what} to be active", lambda: DESK.active_window() == box)
    return box


def scenario():
    global STATUS, LAUNCHER
    STATUS = wait_for("the status form", lambda: DESK.window_named("RPTS:"), pause=0.5)
    LAUNCHER = wait_for("the launcher", lambda: DESK.window_named("Отчеты"))
    # "Excel" with no spreadsheet program: the first of its two boxes.
    DESK.click(*button("b6"))
    box = error_box("the first error box")
    DESK.click(*button("b4"))   # the launcher behind a box takes no click
    if DESK.active_window() != box or field("previews") != "0":
        raise Failure(f"a click behind the error box reached the launcher ('{DESK.title(STATUS)}')")
    DESK.screenshot(os.path.join(OUTPUT, "reports-excel-box.png"), [LAUNCHER, box])
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    wait_for("the second box", lambda: DESK.window_named("Ошибка") and DESK.active_window() == DESK.window_named("Ошибка"))
    DESK.x("xdotool", "key", "--clearmodifiers", "Return")
    wait_for("the boxes gone", lambda: not DESK.window_named("Ошибка"))
    launcher_active("after the boxes")
    if field("excel") != "Excel_(0_из_0)":
        raise Failure(f"rows counted without a workbook ('{DESK.title(STATUS)}')")

    # The preview over the launcher.
    DESK.click(*button("b4"))
    preview = wait_for("the preview", lambda: DESK.window_named(PREVIEW_CAPTION))
    wait_for("the preview active", lambda: DESK.active_window() == preview)
    wait_for("one preview, the query open", lambda: field("previews") == "1" and field("query") == "1")
    DESK.click(*button("b4"))   # behind the preview
    if field("previews") != "1" or DESK.active_window() != preview:
        raise Failure(f"a second click behind the preview reached the launcher ('{DESK.title(STATUS)}')")
    DESK.screenshot(os.path.join(OUTPUT, "reports-preview.png"), [LAUNCHER, preview])
    DESK.x("xdotool", "key", "--clearmodifiers", "alt+F4")
    wait_for("the preview closed", lambda: not DESK.window_named(PREVIEW_CAPTION))
    launcher_active("after the preview")
    wait_for("the query closed", lambda: field("query") == "0" and field("previews") == "0")
    log(f"done: '{DESK.title(STATUS)}'")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "reports", with_desk,
                      env_extra={"VELMORA_SPREADSHEET": "/nonexistent/velmora-calc"})


if __name__ == "__main__":
    sys.exit(main())
