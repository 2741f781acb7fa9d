#!/usr/bin/env python3
"""two_users.py: the client as ./run.sh starts it, on a virtual display with
a real window manager, driven by real input, while a second user (psql,
signed in as the same technologist) works on the same rows.

"Справочники" -> "Контрагенты": the list shows a contractor; the second
user changes its full name and INN; "Удалить" -> "Да" asks in a box
"Внимание" whether to delete it all the same, and "Нет" (its default) keeps
it with the second user's values.

"Справочники" -> "Персонал": the list shows a worker's position, department
and role, read through joins; the second user moves the worker to another
position, department and role; "Удалить" -> "Да" asks in a box "Внимание",
and "Нет" keeps the worker as the second user left him.

"Производство" -> "Табель" -> "Заявки": the list shows request line 1; the
second user books eight hours with no pieces on it, which leaves every
number the list shows as it was; "Очистить работы" -> "Да" is refused in a
box "Ошибка" and every record of the line stays. Pressed again, once the
list was read anew, it clears the line: the row was line 1.

  two_users.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import TECHNOLOGIST, closes, on_top, opens_on_top, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

# The contractors' list: "Удалить" and the search box on its bottom panel.
DELETE, SEARCH = 245, 500
# The workers' list: "Удалить" and the search box on its bottom panel.
WORKER_DELETE, WORKER_SEARCH = 245, 440
# The shift log's "Заявки"; the request lines' "Очистить работы".
REQUESTS = (533, 542)
CLEAR = (150, 459)


def second_user(ui, sql):
    """A statement of the second user: psql signed in as the technologist."""
    return ui.scalar(sql, TECHNOLOGIST)


def answer(ui, owner, what, title, keys, shot):
    """The box over owner titled title, shot, answered by keys."""
    box = ui.box_over(owner, what)
    ui.screenshot(shot)
    if ui.title(box) != title:
        raise Failure(f"{what}: the box is titled '{ui.title(box)}', not '{title}'")
    ui.key(*keys)
    closes(ui, box, what)


def deleted_after_second_user(ui, main, book, shots, seed, shown, change):
    """A book's list found by its search box at the row seed made, the row
    changed by the second user (change), "Удалить" -> "Да": the question
    about his change comes, and its default "Нет" keeps the row as he left
    it (shown reads it). book: (command, title, delete x, search x, question)."""
    command, title, delete_x, search_x, question = book
    ui.scalar(seed)
    run_command(ui, main, "Справочники", command, shot=shots[0])
    window = wait_for(f"the list «{title}»", lambda: ui.find_window(title, besides=[main]))
    on_top(ui, window, f"the list «{title}»")
    _, _, _, height = ui.geometry(window)
    ui.click(window, search_x, height - 18)
    ui.type_text("Proba")
    ui.screenshot(shots[1])
    before = ui.scalar(shown)
    second_user(ui, change)
    changed = ui.scalar(shown)
    if changed == before:
        raise Failure(f"the second user's change was not made: {before}")
    ui.click(window, delete_x, height - 18)
    answer(ui, window, f"the question «{question}»", "Удаление", ["Return"], shots[2])
    # Its default is "Нет".
    answer(ui, window, "the question about the other change", "Внимание", ["Return"], shots[3])
    on_top(ui, window, "the list after the answer")
    if ui.scalar(shown) != changed:
        raise Failure(f"the row the second user changed: {ui.scalar(shown)}, not {changed}")
    log(f"{command}, Удалить: asked about the other user's change; Нет kept the row with his values")
    ui.key("Escape")
    closes(ui, window, f"the list «{title}»")


def contractor_changed_meanwhile(ui, main):
    deleted_after_second_user(
        ui, main, ("Контрагенты", "Контрагенты", DELETE, SEARCH, "Удалить строку?"),
        ["01-menu", "02-found", "03-delete-asked", "04-changed-asked"],
        "insert into cmn_contractor.jur_person(s_caption, s_full_caption, s_inn) values ('Proba', 'OOO Proba', '111')",
        "select count(*) || '|' || string_agg(s_full_caption || '|' || s_inn, ',') "
        "from cmn_contractor.jur_person where s_caption = 'Proba'",
        "update cmn_contractor.jur_person set s_full_caption = 'OOO Vazhny klient', s_inn = '999' "
        "where s_caption = 'Proba'")


def worker_moved_meanwhile(ui, main):
    """The list shows the position, department and role only through joins."""
    deleted_after_second_user(
        ui, main, ("Персонал", "Список рабочих (5)", WORKER_DELETE, WORKER_SEARCH, "Удалить работника?"),
        ["11-menu", "12-found", "13-delete-asked", "14-changed-asked"],
        "insert into cmn_contractor.person(s_caption, s_second_name, s_first_name, b_employee, id_staffpos, "
        "id_department, id_role) select 'Proba Test', 'Proba', 'Test', true, min(s.id), min(d.id), min(r.id) "
        "from hrms_staffpos.staffpos s, cmn_department.department d, adm_role.roles r "
        "where s.id > 0 and d.id > 0 and r.id > 0",
        "select count(*) || '|' || string_agg(id_staffpos || '|' || id_department || '|' || id_role, ',') "
        "from cmn_contractor.person where s_caption = 'Proba Test'",
        "update cmn_contractor.person p set "
        "id_staffpos = (select max(id) from hrms_staffpos.staffpos where id <> p.id_staffpos), "
        "id_department = (select max(id) from cmn_department.department where id <> p.id_department), "
        "id_role = (select max(id) from adm_role.roles where id <> p.id_role) "
        "where s_caption = 'Proba Test'")


def work_booked_meanwhile(ui, main):
    run_command(ui, main, "Производство", "Табель", shot="05-menu")
    shift_log = wait_for("the shift log", lambda: ui.find_window("Производство (45)"))
    on_top(ui, shift_log, "the shift log")
    ui.click(shift_log, *REQUESTS)
    lines = opens_on_top(ui, "Заявки в производство (55)", shift_log)
    ui.screenshot("06-lines")
    totals = "select done || '|' || accept || '|' || accept_stock from mnf_app.app_spec where id = 1"
    before = ui.scalar(totals)
    records = "select count(*) from accounts_dep.smena where id_doc_item = 1"
    records_before = int(ui.scalar(records))
    booked = second_user(ui, "select accounts_dep.save_shift_record(1, 8, 3, 10, 3.2, 0, 0, current_date, 1, 8, 1)")
    if not booked.startswith("saved:"):
        raise Failure(f"the second user's booking: {booked}")
    if ui.scalar(totals) != before:
        raise Failure(f"the booking was to leave the line's totals as they were: {before} -> {ui.scalar(totals)}")
    ui.click(lines, *CLEAR)
    # The question's default is "Нет": Shift+Tab goes to "Да".
    answer(ui, lines, "the question «Очистить работы по строке?»", "Внимание", ["shift+Tab", "space"],
           "07-clear-asked")
    answer(ui, lines, "the refusal of the clear", "Ошибка", ["Return"], "08-clear-refused")
    on_top(ui, lines, "the lines after the refusal")
    kept = int(ui.scalar(records))
    if kept != records_before + 1:
        raise Failure(f"{records_before} records and the second user's before the clear, {kept} after it")
    log("Очистить работы: refused with the other user's booking; every record kept")

    # The list read anew shows the booking: now the clear goes through.
    ui.click(lines, *CLEAR)
    answer(ui, lines, "the question «Очистить работы по строке?» again", "Внимание", ["shift+Tab", "space"],
           "09-clear-asked-again")
    on_top(ui, lines, "the lines after the clear")
    ui.screenshot("10-cleared")
    if ui.scalar(records) != "0":
        raise Failure(f"the second clear left records of line 1: {ui.scalar(records)}")
    log("Очистить работы: the second press, over what the list now showed, cleared line 1")


def scenario(ui):
    main = sign_in(ui, TECHNOLOGIST)
    contractor_changed_meanwhile(ui, main)
    on_top(ui, main, "the main window")
    worker_moved_meanwhile(ui, main)
    on_top(ui, main, "the main window")
    work_booked_meanwhile(ui, main)


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
