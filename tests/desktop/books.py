#!/usr/bin/env python3
"""books.py: the reference books of the client as ./run.sh starts it, on a
virtual display with a real window manager, driven by real input.

For each book of the table: main menu -> "Справочники" -> the book; double
clicks open its dialog on top; one field is emptied, another typed into, and
"Записать" must show its refusal in a box over the dialog, the top and active
window; Enter closes the box and nothing is written; the emptied field filled
again, "Записать" saves what was typed before the refusal.

  books.py SOURCE_DIR BUILD_DIR OUTPUT_DIR

A book joins the test with one line in BOOKS. Screenshots of each step go to
OUTPUT_DIR.
"""
import os
import sys
from collections import namedtuple

from client import ADMIN, TECHNOLOGIST, closes, on_top, run_client, run_command, sign_in, sign_in_again
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

# account: who keeps the book (the ordinary users the books, the
# administrators the users and roles);
# menu: the command in "Справочники"; title: the list's window; path: the
# double clicks (client point, title of the window it opens) from the list
# to the dialog with "Записать"; empty: a field emptied (point, and the text
# that fills it again afterwards); typed: a field typed into (point, text),
# None where the dialog has no other text box;
# save: "Записать"; rows: a query whose answer the refused save must not
# change; kept: a query that answers "1" once the dialog, filled again, has
# saved what was typed before the refusal.
Book = namedtuple("Book", "account menu title path empty typed save rows kept")

BOOKS = [
    # A route opens the route dialog, an operation of it the operation dialog.
    Book(TECHNOLOGIST, "Техпроцессы", "Техпроцессы (4)",
         [((200, 28), "Список операций (33)"), ((200, 144), "Операция (10)")],
         ((184, 37), "9"), ((204, 133), "77"), (66, 187),
         "select count(*) || '/' || sum(price) from mnf_operation.operation",
         "select count(*) from mnf_operation.operation where price = 77 and orderby = 9"),
    # The kind's dialog bears the list's title; its name is its one text box.
    Book(TECHNOLOGIST, "Вид номенклатуры", "Номенклатура",
         [((200, 28), "Номенклатура")],
         ((294, 37), "Kind 77"), None, (66, 129),
         "select count(*) || '/' || string_agg(s_caption, ',' order by id) from cmn_inventory_items.nomenclature",
         "select count(*) from cmn_inventory_items.nomenclature where s_caption = 'Kind 77'"),
    Book(TECHNOLOGIST, "ТМЦ", "ТМЦ (3)",
         [((200, 28), "Ведение (7)")],
         ((294, 38), "Item 77"), ((204, 198), "777"), (66, 351),
         "select count(*) || '/' || string_agg(marka || ':' || width, ',' order by id) "
         "from cmn_inventory_items.inventory_items",
         "select count(*) from cmn_inventory_items.inventory_items where marka = 'Item 77' and width = 777"),
    # Last: the signed-in login's own role may be the one changed.
    Book(ADMIN, "Администрарование", "Роли",
         [((200, 28), "Ведение ролей (58)")],
         ((284, 69), "role77"), ((284, 37), "Role 77"), (66, 159),
         "select count(*) || '/' || string_agg(s_name || ':' || s_caption, ',' order by id) from adm_role.roles",
         "select count(*) from adm_role.roles where s_name = 'role77' and s_caption = 'Role 77'"),
]


def open_book(ui, main, book, shot):
    run_command(ui, main, "Справочники", book.menu, shot=f"{shot}-menu")
    window = wait_for(f"the list '{book.title}'", lambda: ui.find_window(book.title))
    on_top(ui, window, f"the list '{book.title}'")
    return window


def open_book_path(ui, main, book, shot, shown=None):
    """The book's list and the windows its path's double clicks open, in
    order; the last is the dialog. shown, when given, runs once the list is
    on top."""
    windows = [open_book(ui, main, book, shot)]
    if shown:
        shown()
    for (px, py), title in book.path:
        ui.click(windows[-1], px, py, double=True)
        opened = wait_for(f"'{title}'", lambda: ui.find_window(title, besides=windows))
        on_top(ui, opened, f"'{title}'")
        windows.append(opened)
    return windows


def check_book(ui, main, book, n):
    shot = f"{n:02d}-{book.menu}"
    before = ui.scalar(book.rows)
    windows = open_book_path(ui, main, book, shot, lambda: ui.screenshot(f"{shot}-list"))
    dialog = windows[-1]
    ui.screenshot(f"{shot}-dialog")

    (ex, ey), refill = book.empty
    # Select by keys: a number box's key filter takes Ctrl+A for a character.
    if book.typed:
        (tx, ty), text = book.typed
        ui.click(dialog, tx, ty)
        ui.key("End")
        ui.key("shift+Home")
        ui.type_text(text)
    ui.click(dialog, ex, ey)
    ui.key("End")
    ui.key("shift+Home")
    ui.key("BackSpace")
    ui.click(dialog, *book.save)               # "Записать"
    box = ui.box_over(dialog, "the refusal's box")
    ui.screenshot(f"{shot}-refusal")
    if ui.title(box) != "Ошибка":
        raise Failure(f"the box is titled '{ui.title(box)}'")
    ui.key("Return")
    closes(ui, box, "the box")
    on_top(ui, dialog, "the dialog after the box")
    after = ui.scalar(book.rows)
    if after != before:
        raise Failure(f"the refused save wrote ({before} before, {after} after)")

    # Filled again, the dialog saves what it kept from before the refusal.
    ui.click(dialog, ex, ey)
    ui.type_text(refill)
    ui.screenshot(f"{shot}-kept")
    ui.click(dialog, *book.save)
    wait_for("the dialog to close after the save", lambda: dialog not in ui.stacking())
    if ui.scalar(book.kept) != "1":
        raise Failure(f"the dialog did not keep what was typed through the refusal "
                      f"({before} before, {ui.scalar(book.rows)} after)")
    for wid in reversed(windows[:-1]):
        ui.key("Escape")
        wait_for("the window to close", lambda: wid not in ui.stacking())
    log(f"{book.menu}: passed")


def scenario(ui):
    main = account = None
    for n, book in enumerate(BOOKS, 1):
        if book.account != account:
            account = book.account
            main = sign_in_again(ui, account) if main else sign_in(ui, account)
            ui.screenshot(f"00-main-{account[0]}")
        check_book(ui, main, book, n)


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
