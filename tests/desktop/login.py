#!/usr/bin/env python3
"""login.py: the client's sign-in as ./run.sh starts it, on a virtual display
with a real window manager, driven by real input.

"Вход" with an empty login asks for the login; a wrong password is told as a
refused login or password, in Russian. Each box comes up over the login
window and Enter closes it; the typed login stays in its box, so that only
the password is typed again to sign in. A box's text is read from the X
clipboard after Ctrl+C in it, the login box's after Ctrl+A, Ctrl+C.

  login.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import ADMIN, LOGIN_BOX, PASSWORD_BOX, login_window, main_window, run_client, typed_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])
ACCOUNT = ADMIN


def clipboard(ui):
    return ui.x("xclip", "-o", "-selection", "clipboard", check=False)


def copied(ui, what):
    """Ctrl+C, then the clipboard once it holds something new."""
    before = clipboard(ui)
    ui.key("ctrl+c")
    return wait_for(what, lambda: (lambda now: now if now and now != before else "")(clipboard(ui)))


def box_text(ui, box, what):
    """The text of the message box box, copied by Ctrl+C."""
    text = copied(ui, f"the text of {what}")
    log(f"{what}: {text!r}")
    if ui.title(box) != "Ошибка":
        raise Failure(f"{what} is titled '{ui.title(box)}'")
    return text


def refusal(ui, login, what, shot):
    """Presses Enter in the login window: a box over it; its text, then
    Enter closes it and the login window is active again."""
    ui.key("Return")
    box = ui.box_over(login, what)
    ui.screenshot(shot)
    text = box_text(ui, box, what)
    ui.key("Return")
    wait_for(f"{what} to close", lambda: box not in ui.stacking())
    wait_for("the login window back", lambda: ui.active_window() == login)
    return text


def scenario(ui):
    login = login_window(ui)
    ui.screenshot("01-login")

    typed_in(ui, login, LOGIN_BOX, "")
    typed_in(ui, login, PASSWORD_BOX, ACCOUNT[1])
    text = refusal(ui, login, "the box for an empty login", "02-empty-login")
    if "Поле \"Логин\" не заполнено: введите логин." not in text:
        raise Failure(f"an empty login is not asked for: {text!r}")

    typed_in(ui, login, LOGIN_BOX, ACCOUNT[0])
    typed_in(ui, login, PASSWORD_BOX, "wrong-password")
    text = refusal(ui, login, "the box for a wrong password", "03-wrong-password")
    if "Неверный логин или пароль" not in text:
        raise Failure(f"a wrong password is not told as a refused login or password: {text!r}")
    for foreign in ("отсутсвует", "authentication", "FATAL", "failed"):
        if foreign in text:
            raise Failure(f"the box about a wrong password says '{foreign}': {text!r}")

    ui.click(login, *LOGIN_BOX)
    ui.key("ctrl+a")
    kept = copied(ui, "the login box's text")
    if kept != ACCOUNT[0]:
        raise Failure(f"the login box holds {kept!r}, not the login typed")

    # Only the password typed again: the login kept signs in.
    typed_in(ui, login, PASSWORD_BOX, ACCOUNT[1])
    ui.key("Return")
    main_window(ui)
    ui.idle()
    ui.screenshot("04-main")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
