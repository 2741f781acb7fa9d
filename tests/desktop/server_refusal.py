#!/usr/bin/env python3
"""server_refusal.py: the client as ./run.sh starts it, on a virtual display
with a real window manager, driven by real input.

"kladov" signs in while the server has him among the ordinary users, so the
client offers him the reference books; then the server makes him a clerk
again, as an administrator would while he works. "Справочники" ->
"Контрагенты" -> "Добавить", a name, "Записать": the server refuses the
write. The client's own error box must tell it (caption "Ошибка", the
text of 03-refusal.png: the action not done and why, in Russian), not the
default box with the driver's text, and no contractor is written.

  server_refusal.py SOURCE_DIR BUILD_DIR OUTPUT_DIR

Screenshots of each step go to OUTPUT_DIR. Every process it starts (Xvfb,
openbox, run.sh with its client and server) is ended, whatever happens.
"""
import os
import subprocess
import sys

from client import CLERK, login_window, new_contractor, run_client, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])


def as_superuser(ui, sql):
    """Runs sql as the embedded server's superuser (group memberships are his)."""
    folder = os.path.join(ui.data, "velmora")
    env = {}
    with open(os.path.join(folder, "env")) as f:
        for line in f:
            k, _, v = line.strip().partition("=")
            env[k] = v
    r = subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", env["VELMORA_PG_PORT"],
                        "-U", "postgres", "-d", "velmora", "-c", sql],
                       env=dict(os.environ, PGPASSFILE=os.path.join(folder, "pgpass")),
                       capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise Failure(f"psql: {r.stderr.strip()}")


def contractor_count(ui):
    return int(ui.scalar("SELECT count(*) FROM cmn_contractor.jur_person"))


def scenario(ui):
    login = login_window(ui)
    before = contractor_count(ui)
    as_superuser(ui, "REVOKE velmora_clerk FROM kladov; GRANT velmora_user TO kladov")
    main = sign_in(ui, CLERK, login)
    as_superuser(ui, "REVOKE velmora_user FROM kladov; GRANT velmora_clerk TO kladov")
    ui.screenshot("01-main")

    editor = new_contractor(ui, main)
    ui.click(editor, 280, 37)                    # the name
    ui.type_text("Romashka")
    ui.click(editor, 280, 69)                    # the full name
    ui.type_text("Romashka LLC")
    ui.screenshot("02-typed")
    ui.click(editor, 66, 187)                    # "Записать"
    box = ui.box_over(editor, "the refusal's box")
    ui.screenshot("03-refusal")

    # The client's own error box, not the default one that shows the
    # driver's text under the program's title.
    title = ui.title(box)
    log(f"the box: 0x{box:x} '{title}'")
    if title != "Ошибка":
        raise Failure(f"the refusal is not the client's error box (its title: '{title}')")

    ui.key("Return")
    wait_for("the box to close", lambda: box not in ui.stacking())
    after = contractor_count(ui)
    if after != before:
        raise Failure(f"the refused save wrote rows ({before} contractors before, {after} after)")
    log(f"contractors before and after: {before}")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
