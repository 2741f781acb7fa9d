#!/usr/bin/env python3
"""quit.py: the client as ./run.sh starts it, on a virtual display with a real
window manager, driven by real input.

A user signs in and leaves by "База" -> "Выход". The program must end on its
own with status 0: nothing of its windows may still be working on its way out
after the toolkit has gone.

  quit.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import subprocess
import sys

from client import ADMIN, open_menu, run_client, sign_in
from xdesktop import Failure, log

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])


def scenario(ui):
    main = sign_in(ui, ADMIN)
    ui.screenshot("01-main")
    open_menu(ui, main, "База")
    ui.key("Up")                                 # its last command, "Выход"
    ui.screenshot("02-menu")
    ui.key("Return")
    try:
        status = ui.run.wait(60)
    except subprocess.TimeoutExpired:
        ui.screenshot("03-still-running")
        raise Failure("the client did not end after 'Выход'")
    log(f"run.sh ended with status {status}")
    if status != 0:
        raise Failure(f"the client ended with status {status} after 'Выход'")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
