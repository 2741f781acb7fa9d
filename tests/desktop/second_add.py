#!/usr/bin/env python3
"""second_add.py: the client as ./run.sh starts it, on a virtual display
with a real window manager, driven by real input.

Signed in as the technologist, "Справочники" -> "Контрагенты" -> "Добавить"
twice in one session. Each time the editor opens with the focus in its first
box ("Наименование"): the short name and, after Tab, the full name are typed
without a click, and "Записать" is pressed with the mouse (the button takes
the focus). Both contractors reach the server exactly as typed. A third
"Добавить" with the short name left empty is saved: only the full name is
required. After a "Добавить" left by Escape with the focus in the first
box, "Изменить" on a contractor whose short name has text ("Second", found
through the list's search box) opens the editor with that text selected:
what is typed replaces it.

  second_add.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import TECHNOLOGIST, closes, on_top, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

# "Записать" on the editor's bottom panel (client point).
SAVE = (66, 187)
# Latin text: xdotool types it key by key on any keyboard map.
NAMES = [("First", "First LLC"), ("Second", "Second JSC")]


# The list's buttons and its search box on its bottom panel (x in the
# client area).
ADD, CHANGE, SEARCH = 50, 149, 500


def open_editor(ui, book, button):
    _, _, _, book_h = ui.geometry(book)
    ui.click(book, button, book_h - 18)
    editor = wait_for("the editor", lambda: ui.find_window("Ведение контрагентов"))
    on_top(ui, editor, "the editor")
    return editor


def add(ui, book, n, short, full):
    editor = open_editor(ui, book, ADD)
    # No click into a box: typing goes where the editor put the focus.
    ui.type_text(short)
    ui.key("Tab")
    ui.type_text(full)
    ui.screenshot(f"{n:02d}-typed")
    ui.click(editor, *SAVE)
    return editor


def scenario(ui):
    main = sign_in(ui, TECHNOLOGIST)
    run_command(ui, main, "Справочники", "Контрагенты", shot="01-menu")
    book = wait_for("the contractors' list", lambda: ui.find_window("Контрагенты", besides=[main]))
    on_top(ui, book, "the contractors' list")
    before = ui.scalar("select count(*) from cmn_contractor.jur_person")
    for n, (short, full) in enumerate(NAMES, 2):
        editor = add(ui, book, n, short, full)
        closes(ui, editor, "the editor after the save")
        on_top(ui, book, "the list after the save")
        got = ui.scalar("select count(*) from cmn_contractor.jur_person "
                        f"where s_caption = '{short}' and s_full_caption = '{full}'")
        if got != "1":
            rows = ui.scalar("select string_agg(coalesce(s_caption, '<null>') || '|' || s_full_caption, ', ' "
                             "order by id) from cmn_contractor.jur_person")
            raise Failure(f"Добавить #{n - 1}: '{short}' / '{full}' not stored as typed: {rows}")
        log(f"Добавить #{n - 1}: stored as typed")

    # The short name left empty: saved, only the full name is required.
    editor = add(ui, book, 9, "", "No Name LLC")
    closes(ui, editor, "the editor after the save without a short name")
    on_top(ui, book, "the list after the save")
    if ui.scalar("select count(*) from cmn_contractor.jur_person "
                 "where s_caption = '' and s_full_caption = 'No Name LLC'") != "1":
        raise Failure("the contractor without a short name was not stored as typed")
    after = ui.scalar("select count(*) from cmn_contractor.jur_person")
    if int(after) != int(before) + len(NAMES) + 1:
        raise Failure(f"{before} contractors before, {after} after three saves")

    # A later showing selects the first box's text, also after one that was
    # left with the focus in that box: typing replaces it.
    editor = open_editor(ui, book, ADD)
    ui.type_text("Temp")
    ui.key("Escape")
    closes(ui, editor, "the editor after Escape")
    on_top(ui, book, "the list after Escape")
    # A row whose first box has text: with an empty one, the text typed
    # reads the same whether or not the box's text was selected.
    _, _, _, book_h = ui.geometry(book)
    ui.click(book, SEARCH, book_h - 18)
    ui.type_text(NAMES[1][0])
    ui.screenshot("10-found")
    editor = open_editor(ui, book, CHANGE)
    ui.type_text("CutE")
    ui.screenshot("11-change-typed")
    ui.click(editor, *SAVE)
    closes(ui, editor, "the editor after the change")
    changed = ui.scalar("select coalesce(s_caption, '<null>') from cmn_contractor.jur_person "
                        f"where s_full_caption = '{NAMES[1][1]}'")
    if changed != "CutE":
        rows = ui.scalar("select string_agg(coalesce(s_caption, '<null>'), ', ' order by id) "
                         "from cmn_contractor.jur_person")
        raise Failure(f"the typed text did not replace the first box's text: {rows}")
    log("Изменить: the typed text replaced the first box's text")

if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
