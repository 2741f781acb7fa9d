-- rebuild_aside.sql: the first step of bringing a database that an earlier
-- version made before the numbered upgrades (one of db/known_catalogs.txt)
-- to this version's schema. Run by the superuser in one transaction with
-- db/schema.sql, the upgrades, db/rights.sql and db/rebuild_rows.sql
-- (rebuild_database in scripts/pgserver.sh):
--
--   * the group roles of this version that the cluster lacks are made, and
--     a demo login that is in none of them gets its demo group, so that
--     db/rights.sql finds them and the demo accounts keep their work;
--   * the rows of every table and where each sequence stood are kept in
--     temporary tables of the transaction, and the program's schemas and
--     its objects of "public" are dropped, so that this version's schema is
--     made as in a new database and the rows copied back
--     (db/rebuild_rows.sql);
--   * the rest of the transaction runs as the database's owner, as a new
--     database is made.

SET client_min_messages = warning;

DO $$
DECLARE
  g record;
  s record;
  o record;
  has_rows boolean;
BEGIN
  FOR g IN SELECT * FROM (VALUES ('velmora_staff', NULL), ('velmora_clerk', 'velmora_staff'),
                                 ('velmora_economist', 'velmora_staff'), ('velmora_user', 'velmora_staff'),
                                 ('velmora_admin', 'velmora_user')) v (name, parent) LOOP
    IF pg_catalog.to_regrole(g.name) IS NULL THEN
      EXECUTE pg_catalog.format('CREATE ROLE %I NOLOGIN', g.name);
    END IF;
    IF g.parent IS NOT NULL AND NOT pg_catalog.pg_has_role(g.name, g.parent, 'MEMBER') THEN
      EXECUTE pg_catalog.format('GRANT %I TO %I', g.parent, g.name);
    END IF;
  END LOOP;
  -- Before the groups of each kind of user, the demo's clerk, economist and
  -- technologist were staff only.
  FOR g IN SELECT * FROM (VALUES ('kladov', 'velmora_clerk'), ('econom', 'velmora_economist'),
                                 ('tehnolog', 'velmora_user')) v (login, grp) LOOP
    IF pg_catalog.to_regrole(g.login) IS NOT NULL
       AND NOT pg_catalog.pg_has_role(g.login, 'velmora_clerk', 'MEMBER')
       AND NOT pg_catalog.pg_has_role(g.login, 'velmora_economist', 'MEMBER')
       AND NOT pg_catalog.pg_has_role(g.login, 'velmora_user', 'MEMBER') THEN
      EXECUTE pg_catalog.format('GRANT %I TO %I', g.grp, g.login);
    END IF;
  END LOOP;

  -- The rows of every table and where each sequence stood, kept in
  -- temporary tables of plain types (the domains go with the schema).
  CREATE TEMPORARY TABLE velmora_kept (nsp name, rel name, kept name, has_rows boolean, cols name[])
    ON COMMIT DROP;
  CREATE TEMPORARY TABLE velmora_kept_sequences (nsp name, rel name, last_value bigint, is_called boolean)
    ON COMMIT DROP;
  FOR o IN SELECT c.oid, n.nspname, c.relname, c.relkind, pg_catalog.row_number() OVER (ORDER BY c.oid) AS n
             FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind IN ('r', 'p', 'S') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
              AND n.nspname NOT LIKE 'pg\_%'
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_class'::regclass
                                 AND d.objid = c.oid AND d.deptype = 'e') LOOP
    IF o.relkind = 'S' THEN
      EXECUTE pg_catalog.format('INSERT INTO velmora_kept_sequences SELECT %L, %L, last_value, is_called FROM %s',
                                o.nspname, o.relname, o.oid::regclass);
      CONTINUE;
    END IF;
    EXECUTE pg_catalog.format('CREATE TEMPORARY TABLE %I ON COMMIT DROP AS SELECT %s FROM %s',
                              'velmora_kept_' || o.n,
                              (SELECT pg_catalog.string_agg(pg_catalog.format('%I::%s AS %I', a.attname,
                                        pg_catalog.format_type(coalesce(nullif(t.typbasetype, 0), t.oid), NULL),
                                        a.attname), ', ' ORDER BY a.attnum)
                                 FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
                                WHERE a.attrelid = o.oid AND a.attnum > 0 AND NOT a.attisdropped
                                  AND a.attgenerated = ''),
                              o.oid::regclass);
    EXECUTE pg_catalog.format('SELECT EXISTS (SELECT FROM %I)', 'velmora_kept_' || o.n) INTO has_rows;
    INSERT INTO velmora_kept
      SELECT o.nspname, o.relname, 'velmora_kept_' || o.n, has_rows,
             ARRAY(SELECT a.attname FROM pg_catalog.pg_attribute a
                    WHERE a.attrelid = o.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = ''
                    ORDER BY a.attnum);
  END LOOP;

  -- Then the old objects go: the program's schemas, and its objects of
  -- "public".
  FOR s IN SELECT n.nspname FROM pg_catalog.pg_namespace n
            WHERE n.nspname NOT IN ('public', 'pg_catalog', 'information_schema', 'pg_toast')
              AND n.nspname NOT LIKE 'pg\_%' LOOP
    EXECUTE pg_catalog.format('DROP SCHEMA %I CASCADE', s.nspname);
  END LOOP;
  FOR o IN SELECT c.oid::regclass AS name,
                  CASE c.relkind WHEN 'S' THEN 'SEQUENCE' WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                                 WHEN 'f' THEN 'FOREIGN TABLE' ELSE 'TABLE' END AS kind
             FROM pg_catalog.pg_class c
            WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f')
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_class'::regclass
                                 AND d.objid = c.oid AND d.deptype IN ('a', 'i', 'e')) LOOP
    EXECUTE pg_catalog.format('DROP %s IF EXISTS %s CASCADE', o.kind, o.name);
  END LOOP;
  FOR o IN SELECT p.oid::regprocedure::text AS name,
                  CASE p.prokind WHEN 'p' THEN 'PROCEDURE' WHEN 'a' THEN 'AGGREGATE' ELSE 'FUNCTION' END AS kind
             FROM pg_catalog.pg_proc p
            WHERE p.pronamespace = 'public'::regnamespace
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_proc'::regclass
                                 AND d.objid = p.oid AND d.deptype = 'e') LOOP
    EXECUTE pg_catalog.format('DROP %s IF EXISTS %s CASCADE', o.kind, o.name);
  END LOOP;
  FOR o IN SELECT pg_catalog.format('%I.%I', 'public', t.typname) AS name,
                  CASE t.typtype WHEN 'd' THEN 'DOMAIN' ELSE 'TYPE' END AS kind
             FROM pg_catalog.pg_type t
            WHERE t.typnamespace = 'public'::regnamespace AND t.typtype IN ('d', 'e', 'r', 'm', 'c')
              AND (t.typrelid = 0 OR EXISTS (SELECT FROM pg_catalog.pg_class c
                                              WHERE c.oid = t.typrelid AND c.relkind = 'c'))
              AND NOT EXISTS (SELECT FROM pg_catalog.pg_depend d WHERE d.classid = 'pg_catalog.pg_type'::regclass
                                 AND d.objid = t.oid AND d.deptype IN ('e', 'i')) LOOP
    EXECUTE pg_catalog.format('DROP %s IF EXISTS %s CASCADE', o.kind, o.name);
  END LOOP;
END
$$;

SELECT pg_catalog.pg_get_userbyid(d.datdba) AS velmora_owner FROM pg_catalog.pg_database d
 WHERE d.datname = pg_catalog.current_database() \gset
SET ROLE :"velmora_owner";
