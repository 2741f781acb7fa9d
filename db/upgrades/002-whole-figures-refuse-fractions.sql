-- Whole figures (hours of the time sheet, a shift's hours, norms, bonus
-- percents, states, route order) refuse a fraction instead of rounding it:
-- an integer column casts 2.5 to 3 before any trigger or check sees it.
-- They become numbers of any scale, held by their own checks to whole
-- numbers within the integer range they had; the client reads them as
-- before, into its integer fields. The views over them are made again with
-- their rights.
DO $$
DECLARE
  figures constant text[][] := ARRAY[
    ['accounts_dep.h_tabel', 'smena'], ['accounts_dep.h_tabel', 'month'], ['accounts_dep.h_tabel', 'year'],
    ['accounts_dep.h_tabel', 'd1'], ['accounts_dep.h_tabel', 'd2'], ['accounts_dep.h_tabel', 'd3'],
    ['accounts_dep.h_tabel', 'd4'], ['accounts_dep.h_tabel', 'd5'], ['accounts_dep.h_tabel', 'd6'],
    ['accounts_dep.h_tabel', 'd7'], ['accounts_dep.h_tabel', 'd8'], ['accounts_dep.h_tabel', 'd9'],
    ['accounts_dep.h_tabel', 'd10'], ['accounts_dep.h_tabel', 'd11'], ['accounts_dep.h_tabel', 'd12'],
    ['accounts_dep.h_tabel', 'd13'], ['accounts_dep.h_tabel', 'd14'], ['accounts_dep.h_tabel', 'd15'],
    ['accounts_dep.h_tabel', 'd16'], ['accounts_dep.h_tabel', 'd17'], ['accounts_dep.h_tabel', 'd18'],
    ['accounts_dep.h_tabel', 'd19'], ['accounts_dep.h_tabel', 'd20'], ['accounts_dep.h_tabel', 'd21'],
    ['accounts_dep.h_tabel', 'd22'], ['accounts_dep.h_tabel', 'd23'], ['accounts_dep.h_tabel', 'd24'],
    ['accounts_dep.h_tabel', 'd25'], ['accounts_dep.h_tabel', 'd26'], ['accounts_dep.h_tabel', 'd27'],
    ['accounts_dep.h_tabel', 'd28'], ['accounts_dep.h_tabel', 'd29'], ['accounts_dep.h_tabel', 'd30'],
    ['accounts_dep.h_tabel', 'd31'],
    ['accounts_dep.smena', 'time'],
    ['accounts_dep.norm', 'norma'], ['accounts_dep.norm', 'prize'],
    ['mnf_operation.operation', 'orderby'],
    ['mnf_proc_tech.tp_operation', 'orderby'],
    ['mnf_app.app_spec', 'state'], ['mnf_app.app_spec', 'accept_stock'],
    ['stk_purchase.purchase_spec', 'state']];
  i integer;
  v record;
  g record;
  tab text;
  changes text;
BEGIN
  CREATE TEMP TABLE whole_views ON COMMIT DROP AS
    SELECT DISTINCT dv.oid::regclass::text AS name, pg_catalog.pg_get_viewdef(dv.oid) AS def, dv.relacl
      FROM pg_catalog.pg_depend d
      JOIN pg_catalog.pg_rewrite r ON r.oid = d.objid
      JOIN pg_catalog.pg_class dv ON dv.oid = r.ev_class
      JOIN pg_catalog.pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid
     WHERE dv.oid <> d.refobjid
       AND EXISTS (SELECT 1 FROM generate_subscripts(figures, 1) s(k)
                    WHERE d.refobjid = figures[s.k][1]::regclass AND a.attname = figures[s.k][2]);
  FOR v IN SELECT * FROM whole_views LOOP
    EXECUTE format('DROP VIEW %s', v.name);
  END LOOP;
  -- One rewrite of each table for all its columns.
  FOR tab IN SELECT DISTINCT figures[s.k][1] FROM generate_subscripts(figures, 1) s(k) LOOP
    changes := NULL;
    FOR i IN 1 .. array_length(figures, 1) LOOP
      CONTINUE WHEN figures[i][1] <> tab;
      changes := concat_ws(', ', changes,
        format('ALTER COLUMN %1$I TYPE numeric, '
               'ADD CONSTRAINT %2$I CHECK (%1$I NOT IN (''NaN'', ''Infinity'', ''-Infinity'')), '
               'ADD CONSTRAINT %3$I CHECK (%1$I = pg_catalog.trunc(%1$I) AND %1$I BETWEEN -2147483648 AND 2147483647)',
               figures[i][2], left(split_part(tab, '.', 2) || '_' || figures[i][2], 56) || '_finite',
               left(split_part(tab, '.', 2) || '_' || figures[i][2], 56) || '_whole'));
    END LOOP;
    EXECUTE format('ALTER TABLE %s %s', tab, changes);
  END LOOP;
  FOR v IN SELECT * FROM whole_views LOOP
    EXECUTE format('CREATE VIEW %s AS %s', v.name, v.def);
    FOR g IN SELECT x.grantee, x.privilege_type FROM aclexplode(v.relacl) x
              WHERE x.grantee <> (SELECT c.relowner FROM pg_catalog.pg_class c WHERE c.oid = v.name::regclass) LOOP
      EXECUTE format('GRANT %s ON %s TO %s', g.privilege_type, v.name,
                     CASE g.grantee WHEN 0 THEN 'PUBLIC' ELSE quote_ident(pg_catalog.pg_get_userbyid(g.grantee)) END);
    END LOOP;
  END LOOP;
END
$$;

-- The time sheet's month and year name a day as integers.
CREATE OR REPLACE FUNCTION accounts_dep.h_tabel_day_within_24() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  d integer;
  total integer;
  first date := pg_catalog.make_date(NEW.year::integer, NEW.month::integer, 1);
BEGIN
  FOR d IN 1..31 LOOP
    CONTINUE WHEN pg_catalog.to_jsonb(NEW) ->> ('d' || d) = '0';
    CONTINUE WHEN NOT first + (d - 1) < first + interval '1 month';
    PERFORM accounts_dep.lock_worker_day(NEW.w_id, first + (d - 1));
    EXECUTE pg_catalog.format('SELECT sum(h.d%s) FROM accounts_dep.h_tabel h '
                              'WHERE h.w_id = $1 AND h.month = $2 AND h.year = $3', d)
      INTO total USING NEW.w_id, NEW.month, NEW.year;
    IF total > 24 THEN
      RAISE EXCEPTION 'Табель нарушает ограничение "h_tabel_hours_within_day": больше 24 часов за % день у работника %',
        d, NEW.w_id USING ERRCODE = 'check_violation', CONSTRAINT = 'h_tabel_hours_within_day';
    END IF;
  END LOOP;
  RETURN NULL;
END
$$;
