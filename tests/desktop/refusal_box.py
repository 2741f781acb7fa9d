#!/usr/bin/env python3
"""refusal_box.py: the client as ./run.sh starts it, on a virtual display with a
real window manager, driven by real input.

A wrong password, then the right one; "Справочники" -> "Контрагенты" ->
"Добавить"; a full name too long for the server; "Записать". The refusal's box
must be the top and active window, a click on the editor while it is up must
start no second save and open no second box, Enter must close it with the typed
text kept, and nothing may be written.

  refusal_box.py SOURCE_DIR BUILD_DIR OUTPUT_DIR

Screenshots of each step go to OUTPUT_DIR. Every process it starts (Xvfb,
openbox, run.sh with its client and server) is ended, whatever happens.
"""
import os
import sys

from client import ADMIN, LOGIN_BOX, PASSWORD_BOX, login_window, new_contractor, run_client, sign_in, typed_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])
FULL_NAME = "Z" * 300
ACCOUNT = ADMIN


def contractor_count(ui):
    return int(ui.scalar("SELECT count(*) FROM cmn_contractor.jur_person"))


# --- the scenario ----------------------------------------------------------------

def scenario(ui):
    login = login_window(ui)
    ui.screenshot("01-login")
    before = contractor_count(ui)

    # A wrong password: the refusal, then the login window again.
    typed_in(ui, login, LOGIN_BOX, ACCOUNT[0])
    typed_in(ui, login, PASSWORD_BOX, "wrong-password")
    ui.key("Return")
    refusal = wait_for("the box refusing the wrong password",
                       lambda: ui.active_window() if ui.active_window() not in (0, login) else 0)
    ui.screenshot("02-wrong-password")
    ui.key("Return")
    wait_for("the login window back", lambda: ui.active_window() == login)

    main = sign_in(ui, ACCOUNT, login)
    ui.screenshot("03-main")

    editor = new_contractor(ui, main, shots=True)

    ui.click(editor, 280, 69)                    # the full name
    ui.type_text(FULL_NAME)
    ui.screenshot("06-typed")
    ui.click(editor, 66, 187)                    # "Записать"
    box = ui.box_over(editor, "the refusal's box")
    ui.screenshot("07-refusal")
    box_title = ui.title(box)
    log(f"the box: 0x{box:x} '{box_title}'")
    boxes = [w for w in ui.stacking() if ui.transient_for(w) == editor]

    # A click on the editor ("Записать" again, then the field) while the box is up.
    ui.click(editor, 66, 187)
    ui.click(editor, 280, 69)
    ui.screenshot("08-click-on-editor")
    if ui.active_window() != box:
        raise Failure(f"the box is not the active window after a click on the editor "
                      f"(active: 0x{ui.active_window():x} '{ui.title(ui.active_window())}')")
    if ui.stacking()[-1] != box:
        raise Failure(f"the box is not the top window after a click on the editor "
                      f"(top: '{ui.title(ui.stacking()[-1])}')")
    now = [w for w in ui.stacking() if ui.transient_for(w) == editor]
    if now != boxes:
        raise Failure(f"a click on the editor opened another box ({len(now)} windows over the editor)")

    ui.key("Return")
    wait_for("the box to close", lambda: box not in ui.stacking())
    ui.idle()
    ui.screenshot("09-after-box")
    if editor not in ui.stacking():
        raise Failure("the editor closed with the box")
    if ui.dark_pixels(editor, 146, 61, 270, 17) < 100:
        raise Failure("the editor lost the full name that was typed")
    after = contractor_count(ui)
    if after != before:
        raise Failure(f"the refused save wrote rows ({before} contractors before, {after} after)")
    log(f"contractors before and after: {before}")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
