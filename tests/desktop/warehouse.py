#!/usr/bin/env python3
"""warehouse.py: a raw-material receipt order in the client as ./run.sh
starts it, on a virtual display with a real window manager, driven by real
input.

Main menu -> "Склады" -> "Склад сырья и заготовок" shows the stock list;
"Приход" the receipt orders on top of it, "Добавить" the header dialog on
top of them: "Записать" with nothing chosen is refused in a box over the
dialog, the supplier and the warehouse are picked in their lookup boxes
from the keyboard and the order is written. A double click on the order
opens its lines on top of the list, "Добавить" the line dialog on top of
them, "..." the catalogue on top of that; quantity and price are typed and
the line written; a double click posts it, and a second double click
changes nothing. "Заявка" shows the purchase lines being bought on top of
the lines; two of them chosen with Ctrl+click are taken into the order.

  warehouse.py SOURCE_DIR BUILD_DIR OUTPUT_DIR
"""
import os
import sys

from client import CLERK, closes, on_top, opens_on_top, pick_in_box, run_client, run_command, sign_in
from xdesktop import Failure, log, wait_for

SOURCE, BUILD, OUTPUT = (os.path.abspath(a) for a in sys.argv[1:4])

STOCK = "Склад ТМЦ (36)"
ORDERS = "Приходные ордера (37)"
HEADER = "Ведение приходных ордеров (39)"
LINES = "Ведение спецификаций (38)"
LINE = "Ведение спецификации (40)"
CATALOGUE = "ТМЦ (3)"
PURCHASES = "Заявки на закупку (65)"


def refusal(ui, owner, what):
    box = ui.box_over(owner, what)
    ui.screenshot("refusal")
    if ui.title(box) != "Ошибка":
        raise Failure(f"{what}: the box is titled '{ui.title(box)}'")
    ui.key("Return")
    closes(ui, box, f"{what}'s box")
    on_top(ui, owner, f"the window under {what}'s box")


def scenario(ui):
    main = sign_in(ui, CLERK)
    orders_before = int(ui.scalar("select count(*) from stk_stocks.stock_in"))

    run_command(ui, main, "Склады", "Склад сырья и заготовок", shot="01-menu")
    stock = wait_for("the stock list", lambda: ui.find_window(STOCK))
    on_top(ui, stock, "the stock list")
    ui.click(stock, 53, 422)                   # "Приход"
    orders = opens_on_top(ui, ORDERS, stock)

    ui.click(orders, 53, 422)                  # "Добавить"
    header = opens_on_top(ui, HEADER, orders)
    ui.click(header, 328, 164)                 # "Записать" with nothing chosen
    refusal(ui, header, "the header without supplier and warehouse")
    pick_in_box(ui, header, (238, 88), "the supplier")
    pick_in_box(ui, header, (238, 116), "the warehouse")
    ui.screenshot("02-header")
    ui.click(header, 328, 164)                 # "Записать"
    closes(ui, header, "the header dialog")
    on_top(ui, orders, "the orders after the header")
    if int(ui.scalar("select count(*) from stk_stocks.stock_in")) != orders_before + 1:
        raise Failure("the order was not written")
    order = ui.scalar("select max(id) from stk_stocks.stock_in")
    warehouse = ui.scalar(f"select d.type || '|' || o.id_jur_pers from stk_stocks.stock_in o "
                          f"join cmn_department.department d on d.id = o.id_department where o.id = {order}")
    if not warehouse.startswith("2|"):
        raise Failure(f"the order's warehouse and supplier are '{warehouse}'")
    ui.screenshot("03-orders")

    # The new order is dated today: the first row of the newest-first list.
    ui.click(orders, 150, 27, double=True)
    lines = opens_on_top(ui, LINES, orders)
    ui.click(lines, 53, 442)                   # "Добавить"
    line = opens_on_top(ui, LINE, lines)
    ui.click(line, 434, 32)                    # "..."
    catalogue = opens_on_top(ui, CATALOGUE, line)
    ui.click(catalogue, 150, 28, double=True)
    closes(ui, catalogue, "the catalogue")
    on_top(ui, line, "the line dialog after the pick")
    ui.click(line, 174, 60)                    # "Количество:"
    ui.type_text("5")
    ui.click(line, 174, 88)                    # "Цена:"
    ui.type_text("12.5")
    ui.screenshot("04-line")
    ui.click(line, 328, 136)                   # "Записать"
    closes(ui, line, "the line dialog")
    on_top(ui, lines, "the lines after the save")
    item = ui.scalar(f"select id_gds || '|' || cnt_gds || '|' || price || '|' || accept from stk_stocks.spec_in "
                     f"where id_stock_in = {order}")
    if not item.endswith("|5|12.5|false"):
        raise Failure(f"the line written is '{item}'")
    item_id = item.split("|")[0]
    held = f"select coalesce(sum(count), 0) from stk_stocks.stock where id_ii = {item_id}"
    before = float(ui.scalar(held))

    ui.click(lines, 150, 103, double=True)     # posts the line
    wait_for("the line to be posted",
             lambda: ui.scalar(f"select accept from stk_stocks.spec_in where id_stock_in = {order}") == "t")
    ui.click(lines, 150, 103, double=True)     # a second double click
    on_top(ui, lines, "the lines after posting")
    after = float(ui.scalar(held))
    if abs(after - before - 5) > 1e-9:
        raise Failure(f"the stock of the item moved from {before} to {after}")
    ui.screenshot("05-posted")

    # Two purchase lines being bought, taken over by a multi-selection.
    ui.scalar("update stk_purchase.purchase_spec set state = 1 where state = 0 and gds_price is not null")
    buying = ui.scalar("select string_agg(id::text, ',' order by id) from stk_purchase.purchase_spec where state = 1")
    if len(buying.split(",")) != 2:
        raise Failure(f"the demo should have two purchase lines being bought, not '{buying}'")
    ui.click(lines, 341, 442)                  # "Заявка"
    purchases = opens_on_top(ui, PURCHASES, lines)
    ui.click(purchases, 150, 27)
    ui.x("xdotool", "keydown", "ctrl")
    ui.click(purchases, 150, 45)
    ui.x("xdotool", "keyup", "ctrl")
    ui.screenshot("06-purchases")
    ui.click(purchases, 53, 402)               # "Выбрать"
    closes(ui, purchases, "the purchase lines")
    on_top(ui, lines, "the lines after the purchase lines")
    taken = ui.scalar(f"select count(*) from stk_stocks.spec_in where id_stock_in = {order}")
    states = ui.scalar(f"select string_agg(state::text, ',') from stk_purchase.purchase_spec where id in ({buying})")
    if taken != "3" or states != "2,2":
        raise Failure(f"the order has {taken} lines and the purchase lines are in states {states}")
    ui.screenshot("07-taken")

    for wid, what in ((lines, "the lines"), (orders, "the orders"), (stock, "the stock list")):
        ui.key("Escape")
        closes(ui, wid, what)
    on_top(ui, main, "the main window")
    log("warehouse: passed")


if __name__ == "__main__":
    sys.exit(run_client(SOURCE, BUILD, OUTPUT, scenario))
