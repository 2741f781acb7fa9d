#!/usr/bin/env python3
"""xml_viewer.py: the report document viewer under a real window manager.

The sample program runs a report of ten pages and shows it with PreviewXML
in the document viewer. Driven by real input: a click on the third
thumbnail shows page 3; End and Home page to the last and first pages; the
zoom buttons set 100 % and the page width; Go to page asks for a number in
its input box; Find asks for the text in its search dialog and lists the
hit on page 7; Print writes the ten pages to a PDF file that poppler reads;
Save asks for a file name in the file dialog and writes the document there.

  xml_viewer.py SAMPLE_PROGRAM OUTPUT_DIR
"""
import os
import re
import subprocess
import sys

from xdesktop import Failure, log, run_sample, title_field, wait_for

PROGRAM, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:3])
DESK = None
FORM = 0


def title():
    return DESK.title(FORM)


def field(name):
    return title_field(DESK, FORM, name)


def place(name):
    """The screen point the sample reports for one of the viewer's parts."""
    for part in field("at").split(";"):
        key, _, at = part.partition(":")
        if key == name and "," in at:
            px, py = at.split(",")
            return int(px), int(py)
    raise Failure(f"no place for {name} in '{title()}'")


def click(name):
    px, py = place(name)
    DESK.click(px, py)


def key(*names):
    DESK.x("xdotool", "key", "--clearmodifiers", *names)
    DESK.idle()


def page_is(n, what):
    wait_for(f"{what}: page {n}", lambda: field("page") == str(n))


def dialog(prefix, what):
    wid = wait_for(what, lambda: DESK.window_named(prefix))
    wait_for(f"{what} to be active", lambda: DESK.active_window() == wid)
    return wid


def scenario():
    global FORM
    FORM = wait_for("the sample form", lambda: DESK.window_named("QRXV:"), pause=0.5)
    viewer = wait_for("the viewer", lambda: DESK.window_named("Предварительный просмотр : "))
    wait_for("the report's ten pages", lambda: field("of") == "10" and field("thumbs") == "10")
    log(f"viewer 0x{viewer:x}: '{DESK.title(viewer)}'; sample: '{title()}'")
    DESK.screenshot(os.path.join(OUTPUT, "xml-viewer-shown.png"), [viewer])
    if field("state") != "fit":
        raise Failure(f"the report's zoom state is not taken: '{title()}'")

    click("thumb3")
    page_is(3, "a click on the third thumbnail")
    key("End")
    page_is(10, "End")
    key("Home")
    page_is(1, "Home")

    click("Zoom100")
    wait_for("100 %", lambda: field("zoom") == "100" and field("state") == "100")
    click("ZoomToWidth")
    wait_for("the page width", lambda: field("state") == "width" and field("zoom") != "100")

    click("GotoPageButton")
    box = dialog("Перейти к странице", "the page number box")
    key("ctrl+a")
    DESK.x("xdotool", "type", "--delay", "50", "7")
    key("Return")
    page_is(7, "Go to page 7")
    wait_for("the box to close", lambda: not DESK.window_named("Перейти к странице"))
    log(f"box 0x{box:x} closed")
    key("Home")
    page_is(1, "Home again")

    click("FindButton")
    search = dialog("Поиск текста", "the search dialog")
    # Typed on the Russian layout, as a user types it: xdotool then presses
    # the layout's own keys instead of remapping a spare key for each
    # letter, which a loaded display can read under the old mapping.
    DESK.x("setxkbmap", "ru")
    try:
        DESK.x("xdotool", "type", "--delay", "80", "Иголка")
    finally:
        DESK.x("setxkbmap", "us")
    DESK.idle()
    # Its Search button: 80 x 25 at (215, 80) of the dialog's client area.
    sx, sy = DESK.geometry(search)
    DESK.click(sx + 255, sy + 92)
    wait_for("the hit listed", lambda: field("hits") == "1")
    page_is(7, "the page of the hit")
    DESK.screenshot(os.path.join(OUTPUT, "xml-viewer-search.png"), [viewer])

    printed = os.path.join(OUTPUT, "printed.pdf")
    if os.path.exists(printed):
        os.remove(printed)
    click("Print")
    wait_for("the printed file", lambda: os.path.exists(printed) and os.path.getsize(printed) > 0)
    DESK.idle()
    info = subprocess.run(["pdfinfo", printed], capture_output=True, text=True).stdout
    if not re.search(r"Pages:\s+10\n", info):
        raise Failure(f"the printed file has not the ten pages: {info}")
    text = subprocess.run(["pdftotext", printed, "-"], capture_output=True, text=True).stdout
    if "Иголка в стоге" not in text:
        raise Failure(f"the printed text is not there: {text[:300]}")

    saved = os.path.join(OUTPUT, "saved.qrx")
    if os.path.exists(saved):
        os.remove(saved)
    click("SaveReport")
    dialog("Сохранить отчет", "the file dialog")
    DESK.idle()
    DESK.x("xdotool", "type", "--delay", "30", saved)
    key("Return")
    wait_for("the saved document", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
    with open(saved, encoding="utf-8", errors="replace") as f:
        body = f.read()
    if body.count("<Page") < 10 or "Иголка в стоге" not in body:
        raise Failure("the saved document lacks its pages")
    DESK.x("xdotool", "windowactivate", "--sync", str(viewer), check=False)
    key("Escape")
    wait_for("the viewer to close", lambda: not DESK.window_named("Предварительный просмотр : "))


def main():
    def with_desk(desk):
        global DESK
        DESK = desk
        scenario()
    return run_sample(PROGRAM, OUTPUT, "xmlviewer", with_desk, {"VELMORA_SAMPLE_OUTPUT": OUTPUT})


if __name__ == "__main__":
    sys.exit(main())
