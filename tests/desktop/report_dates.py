#!/usr/bin/env python3
"""report_dates.py: the period boxes of the three report forms ("Отчет по
рабочим", "Отчет по видам продукции" and the report launcher) under a real
window manager, typed into with real keys over the dates they hold.

Each form's two boxes ("с" and "по" of "Период отбора") are entered three
ways: a click into the day, Tab into the box, and a click with Home to start
from the first element; a date is typed there with its dots, key by key, and
the form's query is run. The period the query ran for must be exactly the
dates typed. An impossible date is refused with an error box, and the query
is not run for another period.

  report_dates.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import sys

from xdesktop import Failure, log, run_sample, title_field, title_place, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
STATUS = 0
TYPED = {"click": ("15.03.{y}", "23.08.{y}"), "tab": ("23.08.{y}", "1.9.{y}"), "home": ("1.7.{y}", "5.11.{y}")}
PREVIEW_CAPTION = "Предварительный просмотр : "


def field(name):
    return title_field(DESK, STATUS, name)


def point(name):
    return title_place(DESK, STATUS, name)


def expected(typed):
    d, m, y = typed.split(".")
    return f"{int(d):02d}.{int(m):02d}.{y}"


def key(*names):
    DESK.x("xdotool", "key", "--clearmodifiers", *names)
    DESK.idle()


def click(x, y):
    DESK.x("xdotool", "mousemove", "--sync", str(x), str(y))
    DESK.x("xdotool", "click", "1")
    DESK.idle()


def enter(box, way):
    x, y = point(box)
    if way == "click":
        click(x + 8, y + 10)                    # into the day
    elif way == "tab":
        click(x + 60, y + 10)
        key("Tab")
        key("shift+Tab")
    else:
        click(x + 60, y + 10)                   # into the year
        key("Home")


def type_date(text):
    DESK.x("xdotool", "type", "--delay", "60", text)
    DESK.idle()


def run_query(form, launcher):
    click(*point("run"))
    if launcher:
        preview = wait_for("the preview", lambda: DESK.window_named(PREVIEW_CAPTION))
        wait_for("the preview active", lambda: DESK.active_window() == preview)
        period = field("period")
        key("alt+F4")
        wait_for("the preview closed", lambda: not DESK.window_named(PREVIEW_CAPTION))
        return period
    DESK.idle()
    return field("period")


def scenario():
    global STATUS
    STATUS = wait_for("the status form", lambda: DESK.window_named("RDATES:"), pause=0.5)
    year = 2011
    for form, launcher in (("Form12", False), ("Form13", False), ("Form18", True)):
        wait_for(f"{form} shown", lambda: field("form") == form)
        DESK.idle()
        for way in ("click", "tab", "home"):
            typed = [t.format(y=year) for t in TYPED[way]]
            enter("p1", way)
            type_date(typed[0])
            enter("p2", way)
            type_date(typed[1])
            period = run_query(form, launcher)
            want = f"{expected(typed[0])}-{expected(typed[1])}"
            log(f"{form} ({way}): typed {typed[0]} and {typed[1]}, the query ran for {period}")
            if period != want:
                DESK.screenshot(os.path.join(OUTPUT, f"report-dates-{form}-{way}.png"), [DESK.active_window()])
                raise Failure(f"{form} ({way}): typed {typed[0]} and {typed[1]}, the query ran for {period}, not {want}")
            year += 1
        # An impossible end of the period.
        before = field("period")
        enter("p2", "click")
        owner = DESK.active_window()
        type_date("31.02.2024")
        click(*point("run"))
        box = wait_for("the refusal", lambda: DESK.active_window() if DESK.active_window() not in (0, owner) else 0)
        # The box's words are not readable from outside; the picker's own
        # test reads them.
        DESK.screenshot(os.path.join(OUTPUT, f"report-dates-{form}-refused.png"), [owner, box])
        key("Return")
        wait_for("the refusal closed", lambda: DESK.active_window() != box)
        if DESK.window_named(PREVIEW_CAPTION) or field("period") != before:
            raise Failure(f"{form}: the refused date ran the query ({field('period')})")
        log(f"{form}: 31.02.2024 refused")
        key("Escape")                           # what was typed is dropped
        click(*point("exit"))
        wait_for(f"{form} closed", lambda: field("form") != form)
    wait_for("every form done", lambda: field("form") == "done")


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "report_dates", with_desk)


if __name__ == "__main__":
    sys.exit(main())
