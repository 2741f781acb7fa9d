-- rebuild_rows.sql: the last step of a rebuild (db/rebuild_aside.sql): the
-- rows kept go back to the same tables of this version's schema, every one,
-- and each sequence goes on from where it stood.
--
-- The rows are copied as they are, no trigger run for them: each rule of
-- the tables (checks, foreign keys) is taken off for the copy and put back
-- after it by public.add_rule, so that a rule a kept row breaks holds for
-- every new write and the start names the rows. A table or column that
-- holds data and has no place in this version's schema, or a row its table
-- cannot hold, stops the rebuild: nothing is changed.

RESET ROLE;
SET session_replication_role = replica;

CREATE TEMPORARY TABLE velmora_rules ON COMMIT DROP AS
  SELECT c.conrelid::regclass AS rel, c.conname, pg_catalog.pg_get_constraintdef(c.oid) AS def,
         c.contype::text AS kind
    FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_class r ON r.oid = c.conrelid
    JOIN velmora_kept k ON k.nsp = r.relnamespace::regnamespace::name AND k.rel = r.relname
   WHERE c.contype IN ('c', 'f');

DO $$
DECLARE
  k record;
  t record;
  target regclass;
  cols text;
  lost text;
  why text;
  bad text;
  r record;
BEGIN
  FOR k IN SELECT * FROM velmora_rules ORDER BY kind = 'c', rel::text, conname LOOP
    EXECUTE pg_catalog.format('ALTER TABLE %s DROP CONSTRAINT %I', k.rel, k.conname);
  END LOOP;

  FOR t IN SELECT * FROM velmora_kept ORDER BY nsp, rel LOOP
    target := pg_catalog.to_regclass(pg_catalog.format('%I.%I', t.nsp, t.rel));
    IF target IS NULL THEN
      IF t.has_rows THEN
        RAISE EXCEPTION 'the table %.% holds rows and this version has no such table', t.nsp, t.rel;
      END IF;
      CONTINUE;
    END IF;
    SELECT pg_catalog.string_agg(pg_catalog.quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO cols
      FROM pg_catalog.pg_attribute a
     WHERE a.attrelid = target AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = ''
       AND a.attname = ANY (t.cols);
    SELECT pg_catalog.string_agg(c, ', ') INTO lost
      FROM unnest(t.cols) c
     WHERE NOT EXISTS (SELECT FROM pg_catalog.pg_attribute a WHERE a.attrelid = target AND a.attname = c
                          AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '');
    IF lost IS NOT NULL AND t.has_rows THEN
      RAISE EXCEPTION 'the columns % of %.% have no place in this version', lost, t.nsp, t.rel;
    END IF;
    CONTINUE WHEN NOT t.has_rows;
    BEGIN
      EXECUTE pg_catalog.format('INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM %I',
                                target, cols, cols, t.kept);
    EXCEPTION WHEN OTHERS THEN
      -- A row this version's table cannot hold (a value past its column's
      -- range, a NULL where it needs one) stops the rebuild: the start
      -- names the table, the rows by id and why.
      GET STACKED DIAGNOSTICS why = MESSAGE_TEXT;
      bad := NULL;
      IF 'id' = ANY (t.cols) THEN
        FOR r IN EXECUTE pg_catalog.format('SELECT k.id::text AS id FROM %I k ORDER BY k.id', t.kept) LOOP
          BEGIN
            EXECUTE pg_catalog.format('INSERT INTO %s (%s) OVERRIDING SYSTEM VALUE SELECT %s FROM %I WHERE id::text = $1',
                                      target, cols, cols, t.kept) USING r.id;
          EXCEPTION WHEN OTHERS THEN
            bad := pg_catalog.concat_ws(', ', bad, r.id);
          END;
        END LOOP;
      END IF;
      RAISE EXCEPTION 'the rows of %.% cannot be carried into this version (%)%', t.nsp, t.rel, why,
        coalesce(': ' || bad, '');
    END;
  END LOOP;

  FOR t IN SELECT * FROM velmora_kept_sequences LOOP
    CONTINUE WHEN pg_catalog.to_regclass(pg_catalog.format('%I.%I', t.nsp, t.rel)) IS NULL;
    PERFORM pg_catalog.setval(pg_catalog.format('%I.%I', t.nsp, t.rel), t.last_value, t.is_called);
  END LOOP;
END
$$;

SET session_replication_role = DEFAULT;

SELECT public.add_rule(k.rel, k.conname, k.def) FROM velmora_rules k ORDER BY k.kind = 'f', k.rel::text, k.conname;
