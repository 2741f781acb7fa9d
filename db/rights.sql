-- rights.sql: what each group of users may do in the database, the same as
-- the client lets them do. Run by the database owner after schema.sql, once
-- the group roles exist (db/demo_roles.sql makes them, as the superuser):
--
--   velmora_staff      every user: reads everything, writes the documents
--   velmora_clerk      a storekeeper: the documents; the shift log to read only
--   velmora_economist  the economist's limits: the documents and the reports
--   velmora_user       an ordinary user: also the reference books, the shift
--                      log and the time sheet
--   velmora_admin      an approver or administrator: also the roles book and
--                      "Очистить базу" (public.clean_out); nothing of the
--                      database itself (no TRUNCATE, REFERENCES, TRIGGER or
--                      CREATE)
--
-- The client reads a login's rights from these memberships, so a user is
-- given a group with GRANT velmora_clerk TO login (and so on), nothing else.
-- The stock and the items' cost prices move only through the postings
-- (stk_stocks.post_*, reserve_line_stock, lock_line_stock,
-- choose_issue_warehouse, and change_line_stock inside the shift save and
-- the clear), which check their caller; the document rows a form would not
-- delete are deleted by the administrators only (schema.sql).

DO $$
DECLARE
  s text;
BEGIN
  IF to_regrole('velmora_staff') IS NULL OR to_regrole('velmora_clerk') IS NULL
     OR to_regrole('velmora_economist') IS NULL OR to_regrole('velmora_user') IS NULL
     OR to_regrole('velmora_admin') IS NULL THEN
    RAISE EXCEPTION 'The group roles of db/demo_roles.sql are missing';
  END IF;
  FOREACH s IN ARRAY ARRAY['public', 'cmn_department', 'cmn_contractor', 'cmn_inventory_items',
                           'cmn_msm', 'hrms_staffpos', 'adm_role', 'adm_user', 'mnf_operation',
                           'mnf_proc_tech', 'mnf_app', 'mnf_doc', 'stk_stocks', 'stk_purchase',
                           'accounts_dep'] LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO velmora_staff', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO velmora_staff', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO velmora_staff', s);
  END LOOP;
END
$$;

-- Each group writes the tables and columns its forms write, nothing more
-- (tests/db/ClientWrites.txt, from the client's write trace). No key is
-- written but by its sequence, and a column naming another row only where
-- a form sets it; the rest (posted states, made counts, the stock, the
-- items' cost prices) only the postings write, as the owner.

-- The documents: production requests, receipts, shipments, purchases.
GRANT INSERT (id_jur_person, id_person, d_mnf, d_out, id_app_doc, id_app_spec),
      UPDATE (id_jur_person, id_person, d_mnf, d_out), DELETE ON mnf_app.app_doc TO velmora_staff;
GRANT INSERT (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price),
      UPDATE (accept, state, accept_stock, job_price, gds_price), DELETE ON mnf_app.app_spec TO velmora_staff;
GRANT INSERT (app_spec_id, tp_id, operation_id, done, cnt, orderby) ON mnf_proc_tech.tp_operation TO velmora_staff;
GRANT INSERT (date_in, id_accomp_doc, id_jur_pers, id_department),
      UPDATE (date_in, id_accomp_doc, id_jur_pers, id_department), DELETE ON stk_stocks.stock_in TO velmora_staff;
GRANT INSERT (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec),
      UPDATE (id_gds, id_stock_in, id_msm, cnt_gds, price), DELETE ON stk_stocks.spec_in TO velmora_staff;
GRANT UPDATE (accept) ON stk_stocks.spec_out TO velmora_staff;
GRANT INSERT (id_app_doc, id_jur_pers, id_accomp_doc, date_out) ON stk_stocks.stock_out TO velmora_staff;
GRANT INSERT (id_jur_person, id_person, d_in, id_app_doc, id_app_spec),
      UPDATE (id_jur_person, id_person, d_in), DELETE ON stk_purchase.purchase_doc TO velmora_staff;
GRANT INSERT (id_gds, cnt, id_purchase_doc, gds_price), UPDATE (gds_price, state), DELETE
  ON stk_purchase.purchase_spec TO velmora_staff;
GRANT EXECUTE ON FUNCTION stk_stocks.post_receipt_line(numeric), stk_stocks.post_finished_goods(numeric),
  stk_stocks.reserve_line_stock(numeric, numeric, numeric), stk_stocks.lock_line_stock(numeric),
  stk_stocks.choose_issue_warehouse(numeric, numeric) TO velmora_staff;
-- The main window's version lock offers a newer build's stamp as the signed-in
-- user; the server takes it from an administrator only.
GRANT EXECUTE ON FUNCTION public.stamp_version(integer, integer) TO velmora_staff;

-- The ordinary users: the reference books, the norms, the crews, the time
-- sheet.
GRANT INSERT (s_caption, s_description, id_parent, type, s_type),
      UPDATE (s_caption, s_description, id_parent, type, s_type), DELETE ON cmn_department.department TO velmora_user;
GRANT INSERT (s_caption, s_description, id_department), UPDATE (s_caption, s_description, id_department), DELETE
  ON hrms_staffpos.staffpos TO velmora_user;
GRANT INSERT (s_caption, s_full_caption, s_ogrn, s_inn), UPDATE (s_caption, s_full_caption, s_ogrn, s_inn), DELETE
  ON cmn_contractor.jur_person TO velmora_user;
GRANT INSERT (s_caption, s_second_name, s_first_name, s_third_name, id_staffpos, id_department, id_role),
      UPDATE (s_caption, s_second_name, s_first_name, s_third_name, id_staffpos, id_department, id_role), DELETE
  ON cmn_contractor.person TO velmora_user;
GRANT INSERT (s_caption, id_department), UPDATE (s_caption, id_department), DELETE
  ON cmn_inventory_items.nomenclature TO velmora_user;
-- An item's cost price is the postings'.
GRANT INSERT (marka, id_nom, massa, id_type, width, thick, ral, id_msm, ral_cons, massa_kg),
      UPDATE (marka, id_nom, massa, id_type, width, thick, ral, id_msm, ral_cons, massa_kg), DELETE
  ON cmn_inventory_items.inventory_items TO velmora_user;
GRANT INSERT (s_caption, s_description), UPDATE (s_caption, s_description), DELETE
  ON mnf_operation.operation_type TO velmora_user;
GRANT INSERT (id_type, id_state, price, id_inventory_items, id_proc_tech, orderby),
      UPDATE (id_type, id_state, price, id_inventory_items, orderby), DELETE ON mnf_operation.operation TO velmora_user;
GRANT INSERT (s_caption, id_inventory_items, id_gds), UPDATE (s_caption, id_inventory_items, id_gds), DELETE
  ON mnf_proc_tech.proc_tech TO velmora_user;
GRANT INSERT (o_id, norma, price, prize), UPDATE (norma, price, prize), DELETE ON accounts_dep.norm TO velmora_user;
GRANT INSERT (id_smena, id_person), DELETE ON accounts_dep.person_temp TO velmora_user;
GRANT INSERT (w_id, smena, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17,
              d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31),
      UPDATE (d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23,
              d24, d25, d26, d27, d28, d29, d30, d31), DELETE ON accounts_dep.h_tabel TO velmora_user;
-- A shift record is written by the shift save, its crew shared and a line's
-- work cleared by the server (what was made, and the material a record
-- took, come from the records); the form changes a record's worker and
-- hours.
GRANT UPDATE (w_id, time, vvod) ON accounts_dep.smena TO velmora_user;
GRANT EXECUTE ON FUNCTION accounts_dep.save_shift_record(integer, integer, integer, integer, numeric, numeric, integer,
  date, integer, integer, integer), mnf_app.clear_line_work(integer), accounts_dep.divide_between_person(numeric)
  TO velmora_user;

-- The administrators: besides what the users may, the roles book.
GRANT INSERT (s_name, s_caption, d_begin, b_active), UPDATE (s_name, s_caption, d_begin, d_end, b_active)
  ON adm_role.roles TO velmora_admin;

-- The checks of the document and shift-log triggers, which run as the writer.
GRANT EXECUTE ON FUNCTION public.writes_as_owner(), public.refuse_move(text), mnf_app.line_reserved_as_needed(integer)
  TO velmora_staff;

-- "Очистить базу", for the administrators.
GRANT EXECUTE ON FUNCTION public.clean_out() TO velmora_admin;
