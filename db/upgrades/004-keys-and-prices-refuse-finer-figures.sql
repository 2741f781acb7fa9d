-- The references a login writes, a department's type and the four-decimal
-- figures (a mass, an operation's price, a request line's job and goods
-- prices) refuse a figure finer than they hold instead of rounding it: an
-- integer or numeric(15,N) column rounds 2.5 before any check, trigger or
-- foreign key sees it, so a fraction named the next row. They become
-- numbers of any scale held by their own checks to what they held (whole
-- within their old range, or four decimals below 1e11). An integer column
-- that names a row by a foreign key keeps it on an integer copy the server
-- computes ("<column>_key"), as the numbered references already do; the
-- keys themselves stay as they are, so every function and form matching a
-- row by its key matches it as before. The copies over changed columns,
-- and the views over them, are made again as they were, with their rights.
DO $$
DECLARE
  -- table, column, what it holds: 'key' (integer naming a row by a foreign
  -- key), 'int' (integer), 'n15' (numeric(15,0)), 'n4' (numeric(15,4)).
  figures constant text[][] := ARRAY[
    ['accounts_dep.h_tabel', 'w_id', 'key'],
    ['accounts_dep.norm', 'o_id', 'key'],
    ['accounts_dep.person_temp', 'id_person', 'key'],
    ['accounts_dep.person_temp', 'id_smena', 'int'],
    ['accounts_dep.smena', 'w_id', 'key'],
    ['cmn_contractor.person', 'id_department', 'key'],
    ['cmn_contractor.person', 'id_role', 'n15'],
    ['cmn_contractor.person', 'id_staffpos', 'key'],
    ['cmn_department.department', 'id_parent', 'n15'],
    ['cmn_department.department', 'type', 'n15'],
    ['cmn_inventory_items.inventory_items', 'id_msm', 'n15'],
    ['cmn_inventory_items.inventory_items', 'id_nom', 'key'],
    ['cmn_inventory_items.inventory_items', 'id_type', 'key'],
    ['cmn_inventory_items.inventory_items', 'massa_kg', 'n4'],
    ['cmn_inventory_items.nomenclature', 'id_department', 'n15'],
    ['hrms_staffpos.staffpos', 'id_department', 'n15'],
    ['mnf_app.app_doc', 'id_app_doc', 'n15'],
    ['mnf_app.app_doc', 'id_app_spec', 'n15'],
    ['mnf_app.app_doc', 'id_jur_person', 'n15'],
    ['mnf_app.app_doc', 'id_person', 'n15'],
    ['mnf_app.app_spec', 'gds_price', 'n4'],
    ['mnf_app.app_spec', 'id_app_doc', 'key'],
    ['mnf_app.app_spec', 'id_gds', 'n15'],
    ['mnf_app.app_spec', 'id_ii', 'n15'],
    ['mnf_app.app_spec', 'id_ral', 'n15'],
    ['mnf_app.app_spec', 'job_price', 'n4'],
    ['mnf_operation.operation', 'id_inventory_items', 'key'],
    ['mnf_operation.operation', 'id_proc_tech', 'n15'],
    ['mnf_operation.operation', 'id_state', 'n15'],
    ['mnf_operation.operation', 'id_type', 'key'],
    ['mnf_operation.operation', 'price', 'n4'],
    ['mnf_proc_tech.proc_tech', 'id_gds', 'n15'],
    ['mnf_proc_tech.proc_tech', 'id_inventory_items', 'n15'],
    ['mnf_proc_tech.tp_operation', 'app_spec_id', 'key'],
    ['mnf_proc_tech.tp_operation', 'operation_id', 'key'],
    ['mnf_proc_tech.tp_operation', 'tp_id', 'n15'],
    ['stk_purchase.purchase_doc', 'id_app_doc', 'n15'],
    ['stk_purchase.purchase_doc', 'id_app_spec', 'n15'],
    ['stk_purchase.purchase_doc', 'id_jur_person', 'n15'],
    ['stk_purchase.purchase_doc', 'id_person', 'n15'],
    ['stk_purchase.purchase_spec', 'id_gds', 'n15'],
    ['stk_purchase.purchase_spec', 'id_purchase_doc', 'key'],
    ['stk_stocks.spec_in', 'id_gds', 'n15'],
    ['stk_stocks.spec_in', 'id_msm', 'n15'],
    ['stk_stocks.spec_in', 'id_purchase_spec', 'key'],
    ['stk_stocks.spec_in', 'id_stock_in', 'key'],
    ['stk_stocks.stock_in', 'id_department', 'n15'],
    ['stk_stocks.stock_in', 'id_jur_pers', 'n15'],
    ['stk_stocks.stock_out', 'id_app_doc', 'n15'],
    ['stk_stocks.stock_out', 'id_jur_pers', 'n15']];
  i integer;
  v record;
  g record;
  k record;
  tab text;
  stem text;
  changes text;
BEGIN
  CREATE TEMP TABLE finer_columns ON COMMIT DROP AS
    SELECT figures[s.n][1]::regclass AS rel, a.attnum, figures[s.n][2] AS col, figures[s.n][3] AS kind
      FROM generate_subscripts(figures, 1) s(n)
      JOIN pg_catalog.pg_attribute a ON a.attrelid = figures[s.n][1]::regclass AND a.attname = figures[s.n][2];
  IF (SELECT count(*) FROM finer_columns) <> array_length(figures, 1) THEN
    RAISE EXCEPTION 'a column to change is missing';
  END IF;

  -- Generated copies computed from a changed column: made again after it.
  CREATE TEMP TABLE finer_copies ON COMMIT DROP AS
    SELECT DISTINCT a.attrelid::regclass AS rel, a.attname AS col,
           pg_catalog.format_type(a.atttypid, a.atttypmod) AS type, pg_catalog.pg_get_expr(d.adbin, d.adrelid) AS expr,
           a.attacl, a.attnum
      FROM pg_catalog.pg_attribute a
      JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
      JOIN pg_catalog.pg_depend p ON p.classid = 'pg_catalog.pg_attrdef'::regclass AND p.objid = d.oid
      JOIN finer_columns f ON f.rel = p.refobjid AND f.attnum = p.refobjsubid
     WHERE a.attgenerated = 's';
  CREATE TEMP TABLE finer_copy_rules ON COMMIT DROP AS
    SELECT c.conrelid::regclass AS rel, 'ALTER TABLE ' || c.conrelid::regclass::text || ' ADD CONSTRAINT ' ||
           quote_ident(c.conname) || ' ' || pg_catalog.pg_get_constraintdef(c.oid) AS def
      FROM pg_catalog.pg_constraint c JOIN finer_copies cp ON cp.rel = c.conrelid AND cp.attnum = ANY (c.conkey)
    UNION
    SELECT x.indrelid::regclass, pg_catalog.pg_get_indexdef(x.indexrelid)
      FROM pg_catalog.pg_index x JOIN finer_copies cp ON cp.rel = x.indrelid AND cp.attnum = ANY (x.indkey::int2[])
     WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c WHERE c.conindid = x.indexrelid);

  -- Views over a changed column or a copy, and the views over those.
  CREATE TEMP TABLE finer_views ON COMMIT DROP AS
    WITH RECURSIVE over(oid, depth) AS (
      SELECT DISTINCT r.ev_class, 1
        FROM pg_catalog.pg_depend d
        JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid
        JOIN pg_catalog.pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid
       WHERE d.classid = 'pg_catalog.pg_rewrite'::regclass AND r.ev_class <> d.refobjid
         AND (EXISTS (SELECT 1 FROM finer_columns f WHERE f.rel = a.attrelid AND f.attnum = a.attnum)
              OR EXISTS (SELECT 1 FROM finer_copies cp WHERE cp.rel = a.attrelid AND cp.attnum = a.attnum))
      UNION
      SELECT r.ev_class, o.depth + 1
        FROM over o
        JOIN pg_catalog.pg_depend d ON d.refobjid = o.oid AND d.classid = 'pg_catalog.pg_rewrite'::regclass
        JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid
       WHERE r.ev_class <> o.oid)
    SELECT o.oid::regclass::text AS name, max(o.depth) AS depth, pg_catalog.pg_get_viewdef(o.oid) AS def,
           c.relacl, c.reloptions, c.relowner
      FROM over o JOIN pg_catalog.pg_class c ON c.oid = o.oid
     GROUP BY o.oid, c.relacl, c.reloptions, c.relowner;
  FOR v IN SELECT * FROM finer_views ORDER BY depth DESC LOOP
    EXECUTE format('DROP VIEW %s', v.name);
  END LOOP;
  FOR g IN SELECT * FROM finer_copies LOOP
    EXECUTE format('ALTER TABLE %s DROP COLUMN %I', g.rel, g.col);
  END LOOP;

  -- Triggers that name a changed column (UPDATE OF, WHEN) are made again.
  CREATE TEMP TABLE finer_triggers ON COMMIT DROP AS
    SELECT DISTINCT t.tgrelid::regclass AS rel, t.tgname, pg_catalog.pg_get_triggerdef(t.oid) AS def, t.tgenabled
      FROM pg_catalog.pg_trigger t
      JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_trigger'::regclass AND d.objid = t.oid
      JOIN finer_columns f ON f.rel = d.refobjid AND f.attnum = d.refobjsubid
     WHERE NOT t.tgisinternal;
  FOR k IN SELECT * FROM finer_triggers LOOP
    EXECUTE format('DROP TRIGGER %I ON %s', k.tgname, k.rel);
  END LOOP;

  -- The foreign keys of integer references, to be carried by their copies.
  CREATE TEMP TABLE finer_keys ON COMMIT DROP AS
    SELECT f.rel, f.col, c.conname, pg_catalog.pg_get_constraintdef(c.oid) AS def,
           EXISTS (SELECT 1 FROM pg_catalog.pg_index x WHERE x.indrelid = f.rel AND x.indkey[0] = f.attnum) AS indexed
      FROM finer_columns f
      JOIN pg_catalog.pg_constraint c ON c.conrelid = f.rel AND c.contype = 'f' AND c.conkey = ARRAY[f.attnum]
     WHERE f.kind = 'key';
  IF (SELECT count(*) FROM finer_keys) <> (SELECT count(*) FROM finer_columns WHERE kind = 'key') THEN
    RAISE EXCEPTION 'an integer reference has no foreign key of its own';
  END IF;
  FOR k IN SELECT * FROM finer_keys LOOP
    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', k.rel, k.conname);
  END LOOP;

  -- One rewrite of each table for all its columns.
  FOR tab IN SELECT DISTINCT rel::text FROM finer_columns LOOP
    changes := NULL;
    FOR v IN SELECT * FROM finer_columns WHERE rel::text = tab ORDER BY attnum LOOP
      stem := left(split_part(tab, '.', 2) || '_' || v.col, 56);
      changes := concat_ws(', ', changes,
        format('ALTER COLUMN %1$I TYPE numeric, %2$s'
               'ADD CONSTRAINT %3$I CHECK (%4$s)',
               v.col,
               CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c
                                  WHERE c.conrelid = v.rel AND c.conname = stem || '_finite') THEN ''
                    ELSE format('ADD CONSTRAINT %I CHECK (%I NOT IN (''NaN'', ''Infinity'', ''-Infinity'')), ',
                                stem || '_finite', v.col) END,
               stem || CASE v.kind WHEN 'n4' THEN '_scale' ELSE '_whole' END,
               CASE v.kind
                 WHEN 'n4' THEN format('scale(trim_scale(%1$I)) <= 4 AND %1$I > -1e11 AND %1$I < 1e11', v.col)
                 WHEN 'n15' THEN format('%1$I = trunc(%1$I) AND %1$I BETWEEN -999999999999999 AND 999999999999999', v.col)
                 ELSE format('%1$I = trunc(%1$I) AND %1$I BETWEEN -2147483648 AND 2147483647', v.col) END));
    END LOOP;
    EXECUTE format('ALTER TABLE %s %s', tab, changes);
  END LOOP;

  FOR g IN SELECT * FROM finer_copies ORDER BY rel, attnum LOOP
    EXECUTE format('ALTER TABLE %s ADD COLUMN %I %s GENERATED ALWAYS AS (%s) STORED', g.rel, g.col, g.type, g.expr);
    FOR k IN SELECT x.grantee, x.privilege_type FROM aclexplode(g.attacl) x LOOP
      EXECUTE format('GRANT %s (%I) ON %s TO %s', k.privilege_type, g.col, g.rel,
                     CASE k.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(k.grantee)) END);
    END LOOP;
  END LOOP;
  FOR k IN SELECT * FROM finer_copy_rules LOOP
    EXECUTE k.def;
  END LOOP;
  -- In one order whatever the plan that listed them, so every database
  -- numbers the new columns alike.
  FOR k IN SELECT * FROM finer_keys ORDER BY rel::text, col COLLATE "C" LOOP
    EXECUTE format('ALTER TABLE %s ADD COLUMN %I integer GENERATED ALWAYS AS (%I::integer) STORED', k.rel,
                   k.col || '_key', k.col);
    EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I %s', k.rel, k.conname,
                   regexp_replace(k.def, '^FOREIGN KEY \(\S+\)', format('FOREIGN KEY (%I)', k.col || '_key')));
    IF k.indexed THEN
      EXECUTE format('CREATE INDEX ON %s (%I)', k.rel, k.col || '_key');
    END IF;
  END LOOP;

  FOR k IN SELECT * FROM finer_triggers LOOP
    EXECUTE k.def;
    IF k.tgenabled <> 'O' THEN
      EXECUTE format('ALTER TABLE %s %s TRIGGER %I', k.rel,
                     CASE k.tgenabled WHEN 'D' THEN 'DISABLE' WHEN 'A' THEN 'ENABLE ALWAYS' ELSE 'ENABLE REPLICA' END,
                     k.tgname);
    END IF;
  END LOOP;

  -- An integer key named by a number (through its integer copy, or by a
  -- shift record's checked reference) is found by that number: a lookup
  -- compares the key as a number, which its own index does not serve.
  FOR k IN SELECT DISTINCT c.confrelid::regclass AS rel, p.attname AS col
             FROM pg_catalog.pg_constraint c
             JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
             JOIN pg_catalog.pg_attribute p ON p.attrelid = c.confrelid AND p.attnum = c.confkey[1]
            WHERE c.contype = 'f' AND cardinality(c.conkey) = 1 AND a.attgenerated = 's'
              AND p.atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype)
           UNION SELECT 'accounts_dep.smena'::regclass, 'id' LOOP
    EXECUTE format('CREATE INDEX %I ON %s (((%I)::numeric))',
                   left(split_part(k.rel::text, '.', 2) || '_' || k.col, 52) || '_as_number', k.rel, k.col);
  END LOOP;

  FOR v IN SELECT * FROM finer_views ORDER BY depth LOOP
    EXECUTE format('CREATE VIEW %s%s AS %s', v.name,
                   CASE WHEN v.reloptions IS NULL THEN '' ELSE ' WITH (' || array_to_string(v.reloptions, ', ') || ')' END,
                   v.def);
    EXECUTE format('ALTER VIEW %s OWNER TO %I', v.name, pg_catalog.pg_get_userbyid(v.relowner));
    FOR g IN SELECT x.grantee, x.privilege_type FROM aclexplode(v.relacl) x WHERE x.grantee <> v.relowner LOOP
      EXECUTE format('GRANT %s ON %s TO %s', g.privilege_type, v.name,
                     CASE g.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(g.grantee)) END);
    END LOOP;
  END LOOP;
END
$$;

-- The shift log's and the time sheet's checks hand the worker's number as the
-- column holds it. A whole number takes the day's lock it took as an integer.
DROP FUNCTION accounts_dep.lock_worker_day(integer, date);
CREATE FUNCTION accounts_dep.lock_worker_day(w_id numeric, day date) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF pg_catalog.current_setting('transaction_isolation') <> 'read committed' THEN
    RAISE EXCEPTION 'Смена и табель записываются только в транзакции read committed'
      USING ERRCODE = 'serialization_failure';
  END IF;
  -- One of 256 locks: a day shares its lock with a few others rather than a
  -- load of a whole log taking a lock per day.
  PERFORM pg_catalog.pg_advisory_xact_lock(pg_catalog.hashtext('accounts_dep worker day'),
                                           pg_catalog.hashtext(public.whole_number(w_id, 'работника') || ' ' || day)
                                           & 255);
END
$$;
REVOKE EXECUTE ON FUNCTION accounts_dep.lock_worker_day(numeric, date) FROM PUBLIC;

-- A receipt line's purchase line, as the line holds it; found by its key.
DROP FUNCTION stk_stocks.refuse_other_purchase(integer, numeric);
CREATE FUNCTION stk_stocks.refuse_other_purchase(purchase numeric, item numeric) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  IF purchase IS NOT NULL AND (SELECT ps.id_gds FROM stk_purchase.purchase_spec ps
                                WHERE ps.id = public.whole_number(purchase, 'строки закупки'))
                              IS DISTINCT FROM item THEN
    RAISE EXCEPTION 'Строка прихода по строке закупки % принимает только её ТМЦ', purchase
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
END
$$;
