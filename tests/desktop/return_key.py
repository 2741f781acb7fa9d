#!/usr/bin/env python3
"""return_key.py: the client as ./run.sh starts it, on a virtual display with
a real window manager, driven by real input.

An economist, for whom "Справочники" is disabled, signs in, clicks it (no
menu opens and the focus stays on the main window) and presses Right and
Return: the program stays open. Escape then ends it, with status 0.

  return_key.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import subprocess
import sys

from client import ECONOMIST, run_client, sign_in, title_points
from xdesktop import Failure, log

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])


def scenario(ui):
    main = sign_in(ui, ECONOMIST)
    ui.screenshot("01-main")
    ui.click(main, *title_points(ui, main)["Справочники"])   # disabled
    ui.screenshot("02-disabled-menu")
    for keys in (["Right"] * 4 + ["Return"], ["Return"], ["KP_Enter"]):
        ui.key(*keys)
        if ui.run.poll() is not None:
            raise Failure(f"the client ended after {'+'.join(keys)} (status {ui.run.returncode})")
        if not ui.find_window("VELMORA"):
            raise Failure(f"the main window closed after {'+'.join(keys)}")
    ui.screenshot("03-after-return")
    ui.click(main, 400, 200)                     # the picture: the main window active again
    ui.key("Escape")
    try:
        status = ui.run.wait(60)
    except subprocess.TimeoutExpired:
        ui.screenshot("04-still-running")
        raise Failure("the client did not end after Escape")
    log(f"run.sh ended with status {status}")
    if status != 0:
        raise Failure(f"the client ended with status {status} after Escape")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
