#!/usr/bin/env python3
"""held_connections.py: no login shuts the others out or keeps their saves
waiting. On the embedded server every login but the owner and the
superuser has a connection limit and a lock timeout, and all of them at
their limits leave the superuser's reserve (read from its catalog). While
the clerk tries 200 connections (he gets his limit, the rest are refused
by name), a second client starts: the clerk signing in there is told
in Russian that his connections are taken; the technologist signs in,
and once his editor is filled the economist locks app_spec (his DELETE
right allows LOCK TABLE): the record is refused in Russian at the lock
timeout with its values kept in the editor; once the lock goes, the same
"Запись" saves it.

  held_connections.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import subprocess
import sys
import time

from client import (ADMIN, CLERK, ECONOMIST, LOGIN_BOX, PASSWORD_BOX, TECHNOLOGIST, closes, end_client,
                    on_top, opens_on_top, pick_in_box, run_client, run_command, sign_in, typed_in)
from login import box_text, copied
from shiftlog import EDITOR, HOURS, LINE, LOG, PRODUCT, QUANTITY, WORKER_BUTTON, WORKERS, WRITE, clear_and_type
from xdesktop import Failure, die_with_parent, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

# What db/login_limits.sql gives every login of the embedded server.
CLIENT_CONNECTIONS = 2
LOCK_TIMEOUT = 5
TRIES = 200


def settings(path):
    values = {}
    with open(path) as f:
        for line in f:
            k, _, v = line.strip().partition("=")
            values[k] = v
    return values


def session(env, account):
    """A psql session of account on the embedded server, idle and reading
    its statements from a pipe: closing the pipe ends it at once."""
    return subprocess.Popen(
        ["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", env["VELMORA_PG_PORT"],
         "-U", account[0], "-d", "velmora"],
        env=dict(os.environ, PGPASSWORD=account[1]), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
        stderr=subprocess.PIPE, text=True)


def logins_are_limited(ui):
    """Every login of the catalog but the superusers and the databases'
    owners: a connection limit of a client's and a lock timeout; all of
    them at their limits and the superuser's reserve fit max_connections."""
    rows = ui.scalar("select string_agg(rolname || ':' || rolconnlimit || ':' || "
                     "coalesce(array_to_string(rolconfig, ';'), ''), ' ' order by rolname) from pg_roles "
                     "where rolcanlogin and not rolsuper and oid not in (select datdba from pg_database)").split()
    log(f"logins: {rows}")
    if len(rows) < 5:
        raise Failure(f"the demo's logins are not all there: {rows}")
    total = 0
    for row in rows:
        name, limit, config = row.split(":", 2)
        if int(limit) != CLIENT_CONNECTIONS or f"lock_timeout={LOCK_TIMEOUT}s" not in config:
            raise Failure(f"the login {name} has the limit {limit} and the settings '{config}'")
        total += int(limit)
    most = int(ui.scalar("show max_connections"))
    reserved = int(ui.scalar("show superuser_reserved_connections"))
    if total + reserved > most:
        raise Failure(f"the logins at their limits ({total}) and the reserve ({reserved}) pass {most}")


def count(ui, role):
    return int(ui.scalar(f"select count(*) from pg_stat_activity where usename = '{role}'") or 0)


def scenario(ui):
    # A first client keeps the embedded server up (the last to end stops it).
    sign_in(ui, ADMIN)
    env = settings(os.path.join(ui.data, "velmora", "env"))
    logins_are_limited(ui)
    held = []
    second = None
    try:
        tries = [session(env, CLERK) for _ in range(TRIES)]
        held += tries
        wait_for("the clerk's tries answered",
                 lambda: count(ui, CLERK[0]) + sum(p.poll() is not None for p in tries) >= TRIES, timeout=120)
        refused = [p for p in tries if p.poll() is not None]
        said = refused[0].stderr.read() if refused else ""
        log(f"the clerk holds {count(ui, CLERK[0])}, {len(refused)} refused: {said.strip()}")
        if count(ui, CLERK[0]) != CLIENT_CONNECTIONS or len(refused) != TRIES - CLIENT_CONNECTIONS:
            raise Failure(f"the clerk holds {count(ui, CLERK[0])} connections, {len(refused)} refused")
        if f'слишком много подключений для роли "{CLERK[0]}"' not in said:
            raise Failure(f"the refusal does not name the clerk: {said!r}")

        second = subprocess.Popen(["./run.sh"], cwd=ui.source, start_new_session=True,
                                  env=dict(ui.desk.env, VELMORA_BUILD_DIR=ui.build, QT_QPA_PLATFORM="xcb"),
                                  stdout=ui.run_log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        login = wait_for("the second client's login window", lambda: ui.find_window("Авторизация"), pause=1)
        typed_in(ui, login, LOGIN_BOX, CLERK[0])
        typed_in(ui, login, PASSWORD_BOX, CLERK[1])
        ui.key("Return")
        box = ui.box_over(login, "the box for the clerk's taken connections")
        ui.screenshot("01-clerk-taken")
        text = box_text(ui, box, "the box for the clerk's taken connections")
        if f"Вход под логином «{CLERK[0]}» не выполнен: этот логин уже занял все подключения" not in text:
            raise Failure(f"the clerk is not told his connections are taken: {text!r}")
        ui.key("Return")
        closes(ui, box, "the box")
        wait_for("the login window back", lambda: ui.active_window() == login)

        typed_in(ui, login, LOGIN_BOX, TECHNOLOGIST[0])
        typed_in(ui, login, PASSWORD_BOX, TECHNOLOGIST[1])
        ui.key("Return")
        main = wait_for("the second client's main window",
                        lambda: next((w for w in ui.stacking() if ui.title(w).startswith("VELMORA")
                                      and ui.active_window() == w), 0))
        ui.screenshot("02-signed-in")

        run_command(ui, main, "Производство", "Табель")
        shift_log = wait_for("the shift log", lambda: ui.find_window(LOG))
        on_top(ui, shift_log, "the shift log")
        ui.click(shift_log, 53, 542)               # "Добавить"
        editor = opens_on_top(ui, EDITOR, shift_log)
        pick_in_box(ui, editor, PRODUCT, "the product")
        pick_in_box(ui, editor, LINE, "the request line")
        ui.click(editor, *WORKER_BUTTON)           # "..."
        workers = opens_on_top(ui, WORKERS, editor)
        ui.click(workers, 150, 46, double=True)
        closes(ui, workers, "the workers book")
        on_top(ui, editor, "the editor after the pick")
        clear_and_type(ui, editor, QUANTITY, "10")
        clear_and_type(ui, editor, HOURS, "8")
        records = int(ui.scalar("select count(*) from accounts_dep.smena"))

        # The lock comes once the editor is filled: it holds every reader of
        # the request lines, the editor's lists too.
        locker = session(env, ECONOMIST)
        held.append(locker)
        locker.stdin.write("begin;\nlock table mnf_app.app_spec in access exclusive mode;\n")
        locker.stdin.flush()
        wait_for("the economist's lock", lambda: ui.scalar(
            "select count(*) from pg_locks l join pg_class c on c.oid = l.relation "
            "where c.relname = 'app_spec' and l.mode = 'AccessExclusiveLock' and l.granted") == "1")

        started = time.monotonic()
        ui.click(editor, *WRITE)                   # "Запись"
        box = ui.box_over(editor, "the box for the locked save")
        waited = time.monotonic() - started
        ui.screenshot("03-save-at-the-timeout")
        text = box_text(ui, box, "the box for the locked save")
        log(f"the save was told after {waited:.1f} s")
        if "Запись смены не сохранена, ничего не записано." not in text or "занял другой пользователь" not in text:
            raise Failure(f"the locked save is not told in Russian: {text!r}")
        if not LOCK_TIMEOUT - 0.5 <= waited <= LOCK_TIMEOUT + 6:
            raise Failure(f"the save was told after {waited:.1f} s, the lock timeout is {LOCK_TIMEOUT} s")
        ui.key("Return")
        closes(ui, box, "the box")
        on_top(ui, editor, "the editor after the refusal")
        if int(ui.scalar("select count(*) from accounts_dep.smena")) != records:
            raise Failure("the refused save wrote a record")
        ui.click(editor, *QUANTITY)
        ui.key("ctrl+a")
        kept = copied(ui, "the quantity box's text")
        if kept != "10":
            raise Failure(f"the quantity box holds {kept!r} after the refusal")

        locker.stdin.write("rollback;\n")
        locker.stdin.close()
        locker.wait(timeout=30)
        ui.click(editor, *WRITE)                   # "Запись" again
        on_top(ui, editor, "the editor after the save")
        wait_for("the record saved", lambda: int(ui.scalar("select count(*) from accounts_dep.smena")) == records + 1)
        ui.screenshot("04-saved")
        log("held_connections: passed")
    finally:
        for p in held:
            if p.poll() is None:
                p.stdin.close()
                p.wait(timeout=30)
        if second is not None:
            end_client(second)


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
