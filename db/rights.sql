-- rights.sql: what each group of users may do in the database, the same as
-- the client lets them do. Run by the database owner after schema.sql, once
-- the group roles exist (db/demo_roles.sql makes them, as the superuser):
--
--   velmora_staff      every user: reads everything, writes the documents
--   velmora_clerk      a storekeeper: the documents; the shift log to read only
--   velmora_economist  the economist's limits: the documents and the reports
--   velmora_user       an ordinary user: also the reference books, the shift
--                      log and the time sheet
--   velmora_admin      an approver or administrator: every row of the data,
--                      the users, roles and version tables, and "Очистить
--                      базу" (public.clean_out); nothing of the database
--                      itself (no TRUNCATE, REFERENCES, TRIGGER or CREATE)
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
    -- The data, not the database: no TRUNCATE, REFERENCES or TRIGGER.
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO velmora_admin', s);
  END LOOP;
END
$$;
-- The stock and reserve figures, and the issue lines holding the reserve,
-- move only through the postings, for the administrators too.
REVOKE INSERT, UPDATE, DELETE ON stk_stocks.stock FROM velmora_admin;
REVOKE INSERT, DELETE ON stk_stocks.spec_out FROM velmora_admin;

-- The documents: production requests, receipts, shipments, purchases.
GRANT INSERT, UPDATE, DELETE ON mnf_app.app_doc TO velmora_staff;
GRANT INSERT (id_ii, cnt, id_app_doc, id_ral, id_gds, price, cost_price),
      UPDATE (id_ii, cnt, id_ral, id_gds, price, cost_price, accept, state, accept_stock, job_price, gds_price),
      DELETE ON mnf_app.app_spec TO velmora_staff;
GRANT INSERT ON mnf_proc_tech.tp_operation TO velmora_staff;
GRANT INSERT, UPDATE, DELETE ON stk_stocks.stock_in, stk_stocks.spec_in TO velmora_staff;
GRANT UPDATE (accept) ON stk_stocks.spec_out TO velmora_staff;
GRANT INSERT, UPDATE ON stk_stocks.stock_out TO velmora_staff;
GRANT INSERT, UPDATE, DELETE ON stk_purchase.purchase_doc, stk_purchase.purchase_spec TO velmora_staff;
GRANT EXECUTE ON FUNCTION stk_stocks.post_receipt_line(numeric), stk_stocks.post_finished_goods(numeric),
  stk_stocks.reserve_line_stock(numeric, numeric, numeric), stk_stocks.lock_line_stock(numeric),
  stk_stocks.choose_issue_warehouse(numeric, numeric) TO velmora_staff;
-- The main window's version lock offers a newer build's stamp as the signed-in
-- user; the server takes it from an administrator only.
GRANT EXECUTE ON FUNCTION public.stamp_version(integer, integer) TO velmora_staff;

-- The ordinary users: the reference books, the shift log with its crews
-- and bookkeeping, the time sheet.
GRANT INSERT, UPDATE, DELETE ON cmn_department.department, hrms_staffpos.staffpos, cmn_contractor.jur_person,
  cmn_contractor.person, cmn_msm.msm, cmn_inventory_items.nomenclature, cmn_inventory_items.inventory_items,
  mnf_operation.operation_type, mnf_operation.operation, mnf_proc_tech.proc_tech, accounts_dep.norm,
  accounts_dep.person_temp, accounts_dep.h_tabel TO velmora_user;
-- A shift record is written by the shift save, its crew shared and a line's
-- work cleared by the server (what was made, and the material a record
-- took, come from the records); the form changes a record's worker and
-- hours.
GRANT UPDATE (w_id, time, vvod) ON accounts_dep.smena TO velmora_user;
GRANT EXECUTE ON FUNCTION accounts_dep.save_shift_record(integer, integer, integer, integer, numeric, numeric, integer,
  date, integer, integer, integer), mnf_app.clear_line_work(integer), accounts_dep.divide_between_person(numeric)
  TO velmora_user;

-- The checks of the document and shift-log triggers, which run as the writer.
GRANT EXECUTE ON FUNCTION public.writes_as_owner(), public.refuse_move(text), mnf_app.line_reserved_as_needed(integer)
  TO velmora_staff;

-- "Очистить базу", for the administrators.
GRANT EXECUTE ON FUNCTION public.clean_out() TO velmora_admin;
