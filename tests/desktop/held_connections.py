#!/usr/bin/env python3
"""held_connections.py: the client starts and signs in while others hold
connections idle: twenty of each of two users. The data source holds no
account of its own that they could take from the workstations.

  held_connections.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import subprocess
import sys

from client import ADMIN, CLERK, LOGIN_BOX, PASSWORD_BOX, end_client, run_client, sign_in, typed_in
from xdesktop import die_with_parent, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])


def settings(path):
    values = {}
    with open(path) as f:
        for line in f:
            k, _, v = line.strip().partition("=")
            values[k] = v
    return values


def hold(env, login, password, count):
    """Count sessions of login sleeping on the embedded server."""
    held = []
    for _ in range(count):
        held.append(subprocess.Popen(
            ["psql", "-X", "-q", "-h", "127.0.0.1", "-p", env["VELMORA_PG_PORT"], "-U", login, "-d", "velmora",
             "-c", "select pg_sleep(600)"],
            env=dict(os.environ, PGPASSWORD=password), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    return held


def main_windows(ui):
    return [w for w in ui.stacking() if ui.title(w).startswith("VELMORA")]


def scenario(ui):
    # A first client keeps the embedded server up (the last to end stops it).
    sign_in(ui, ADMIN)
    data = os.path.join(ui.data, "velmora")
    env = settings(os.path.join(data, "env"))
    held = hold(env, ADMIN[0], ADMIN[1], 20) + hold(env, CLERK[0], CLERK[1], 20)
    second = None
    try:
        count = lambda role: int(ui.scalar(
            f"select count(*) from pg_stat_activity where usename = '{role}'") or 0)
        wait_for("twenty of the administrator's held", lambda: count(ADMIN[0]) >= 20)
        wait_for("twenty of the clerk's held", lambda: count(CLERK[0]) >= 20)
        log(f"held: {count(ADMIN[0])} of {ADMIN[0]}, {count(CLERK[0])} of {CLERK[0]}")
        # A second client starts now: it shows the sign-in and signs in.
        second = subprocess.Popen(["./run.sh"], cwd=ui.source, start_new_session=True,
                                  env=dict(ui.desk.env, VELMORA_BUILD_DIR=ui.build, QT_QPA_PLATFORM="xcb"),
                                  stdout=ui.run_log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        login = wait_for("the second client's login window", lambda: ui.find_window("Авторизация"),
                         pause=1)
        ui.screenshot("01-second-login")
        typed_in(ui, login, LOGIN_BOX, CLERK[0])
        typed_in(ui, login, PASSWORD_BOX, CLERK[1])
        ui.key("Return")
        wait_for("the second client's main window", lambda: len(main_windows(ui)) >= 2)
        ui.screenshot("02-signed-in")
    finally:
        for p in held:
            p.kill()
            p.wait()
        if second is not None:
            end_client(second)


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
