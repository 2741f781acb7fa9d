-- catalog.sql: the program's schemas as the catalog holds them, one line per
-- object in a fixed order, with no object numbers: two databases whose lines
-- are equal have the same tables, columns (and their order), keys, checks,
-- indexes, triggers, functions, views, sequences, types and rights.
-- scripts/pgserver.sh compares an older database with the schema it was
-- made by before upgrading it; the tests compare an upgraded database with
-- a new one.
--
--   psql -X -A -t -f db/catalog.sql

WITH ours AS (
  SELECT n.oid, n.nspname FROM pg_catalog.pg_namespace n
   WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') AND n.nspname NOT LIKE 'pg\_%'
), rel AS (
  SELECT c.oid, c.relkind::text AS relkind, o.nspname || '.' || c.relname AS name, c.relowner, c.relacl, c.reloptions,
         c.relpersistence::text AS relpersistence
    FROM pg_catalog.pg_class c JOIN ours o ON o.oid = c.relnamespace
), fn AS (
  SELECT p.oid, o.nspname || '.' || p.proname || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')'
           AS name, p.proowner, p.proacl, p.prokind::text AS prokind
    FROM pg_catalog.pg_proc p JOIN ours o ON o.oid = p.pronamespace
), ty AS (
  SELECT t.oid, o.nspname || '.' || t.typname AS name, t.typtype::text AS typtype, t.typbasetype, t.typtypmod, t.typnotnull,
         t.typdefault, t.typowner, t.typacl
    FROM pg_catalog.pg_type t JOIN ours o ON o.oid = t.typnamespace
   WHERE t.typtype IN ('d', 'e', 'r', 'm') OR t.typtype = 'c' AND NOT EXISTS (
           SELECT 1 FROM pg_catalog.pg_class c WHERE c.oid = t.typrelid AND c.relkind <> 'c')
)
SELECT line FROM (
  SELECT 'schema ' || o.nspname || ' owner ' || pg_catalog.pg_get_userbyid(n.nspowner) || ' acl ' ||
         coalesce(n.nspacl::text, '-') AS line
    FROM ours o JOIN pg_catalog.pg_namespace n ON n.oid = o.oid
  UNION ALL
  SELECT 'relation ' || r.name || ' kind ' || r.relkind || r.relpersistence || ' owner ' ||
         pg_catalog.pg_get_userbyid(r.relowner) || ' acl ' || coalesce(r.relacl::text, '-') || ' options ' ||
         coalesce(r.reloptions::text, '-')
    FROM rel r WHERE r.relkind IN ('r', 'p', 'v', 'm', 'S', 'f', 'c')
  UNION ALL
  -- A column's place among the live ones: an upgrade that adds a column
  -- puts it where a new database has it.
  SELECT 'column ' || r.name || '.' || a.attname || ' #' ||
         pg_catalog.row_number() OVER (PARTITION BY a.attrelid ORDER BY a.attnum) || ' ' ||
         pg_catalog.format_type(a.atttypid, a.atttypmod) || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END ||
         coalesce(' default ' || pg_catalog.pg_get_expr(d.adbin, d.adrelid), '') ||
         CASE a.attgenerated WHEN 's' THEN ' stored' ELSE '' END ||
         CASE a.attidentity WHEN '' THEN '' ELSE ' identity ' || a.attidentity::text END ||
         coalesce(' collate ' || nullif(co.collname, 'default'), '') || ' acl ' || coalesce(a.attacl::text, '-')
    FROM rel r JOIN pg_catalog.pg_attribute a ON a.attrelid = r.oid
    LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
    LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation
   WHERE r.relkind IN ('r', 'p', 'v', 'm', 'f', 'c') AND a.attnum > 0 AND NOT a.attisdropped
  UNION ALL
  SELECT 'constraint ' || coalesce(r.name, t.name) || ' ' || c.conname || ' ' ||
         pg_catalog.pg_get_constraintdef(c.oid) || CASE WHEN c.convalidated THEN '' ELSE ' not validated' END
    FROM pg_catalog.pg_constraint c LEFT JOIN rel r ON r.oid = c.conrelid LEFT JOIN ty t ON t.oid = c.contypid
   WHERE r.oid IS NOT NULL OR t.oid IS NOT NULL
  UNION ALL
  SELECT 'index ' || pg_catalog.pg_get_indexdef(i.indexrelid)
    FROM pg_catalog.pg_index i JOIN rel r ON r.oid = i.indrelid
  UNION ALL
  SELECT 'trigger ' || pg_catalog.pg_get_triggerdef(g.oid) || ' enabled ' || g.tgenabled::text
    FROM pg_catalog.pg_trigger g JOIN rel r ON r.oid = g.tgrelid WHERE NOT g.tgisinternal
  UNION ALL
  SELECT 'rule ' || pg_catalog.pg_get_ruledef(w.oid)
    FROM pg_catalog.pg_rewrite w JOIN rel r ON r.oid = w.ev_class WHERE w.rulename <> '_RETURN'
  UNION ALL
  SELECT 'view ' || r.name || ' ' || pg_catalog.pg_get_viewdef(r.oid) FROM rel r WHERE r.relkind IN ('v', 'm')
  UNION ALL
  SELECT 'sequence ' || r.name || ' ' || pg_catalog.format_type(s.seqtypid, NULL) || ' ' || s.seqstart || ' ' ||
         s.seqincrement || ' ' || s.seqmin || ' ' || s.seqmax || ' ' || s.seqcache || ' ' || s.seqcycle ||
         coalesce(' owned by ' || dr.name || '.' || da.attname, '')
    FROM rel r JOIN pg_catalog.pg_sequence s ON s.seqrelid = r.oid
    LEFT JOIN pg_catalog.pg_depend dp ON dp.classid = 'pg_catalog.pg_class'::pg_catalog.regclass
         AND dp.objid = r.oid AND dp.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND dp.deptype IN ('a', 'i')
    LEFT JOIN rel dr ON dr.oid = dp.refobjid
    LEFT JOIN pg_catalog.pg_attribute da ON da.attrelid = dp.refobjid AND da.attnum = dp.refobjsubid
  UNION ALL
  SELECT 'function ' || f.name || ' kind ' || f.prokind || ' owner ' || pg_catalog.pg_get_userbyid(f.proowner) ||
         ' acl ' || coalesce(f.proacl::text, '-') || ' ' ||
         CASE WHEN f.prokind = 'a' THEN '' ELSE pg_catalog.pg_get_functiondef(f.oid) END
    FROM fn f
  UNION ALL
  SELECT 'type ' || t.name || ' ' || t.typtype || ' ' ||
         coalesce(pg_catalog.format_type(nullif(t.typbasetype, 0), t.typtypmod), '') ||
         CASE WHEN t.typnotnull THEN ' not null' ELSE '' END || coalesce(' default ' || t.typdefault, '') ||
         ' owner ' || pg_catalog.pg_get_userbyid(t.typowner) || ' acl ' || coalesce(t.typacl::text, '-') ||
         coalesce(' labels ' || (SELECT pg_catalog.string_agg(e.enumlabel, ',' ORDER BY e.enumsortorder)
                                   FROM pg_catalog.pg_enum e WHERE e.enumtypid = t.oid), '')
    FROM ty t
  UNION ALL
  SELECT 'default acl ' || pg_catalog.pg_get_userbyid(a.defaclrole) || ' ' || coalesce(o.nspname, '-') || ' ' ||
         a.defaclobjtype::text || ' ' || a.defaclacl::text
    FROM pg_catalog.pg_default_acl a LEFT JOIN ours o ON o.oid = a.defaclnamespace
  UNION ALL
  SELECT 'comment ' || coalesce(r.name, f.name, t.name, o.nspname) || coalesce('.' || a.attname, '') || ' ' ||
         d.description
    FROM pg_catalog.pg_description d
    LEFT JOIN rel r ON d.classoid = 'pg_catalog.pg_class'::pg_catalog.regclass AND r.oid = d.objoid
    LEFT JOIN pg_catalog.pg_attribute a ON r.oid IS NOT NULL AND a.attrelid = d.objoid AND a.attnum = d.objsubid
    LEFT JOIN fn f ON d.classoid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND f.oid = d.objoid
    LEFT JOIN ty t ON d.classoid = 'pg_catalog.pg_type'::pg_catalog.regclass AND t.oid = d.objoid
    LEFT JOIN ours o ON d.classoid = 'pg_catalog.pg_namespace'::pg_catalog.regclass AND o.oid = d.objoid
   WHERE coalesce(r.name, f.name, t.name, o.nspname) IS NOT NULL
) x
ORDER BY line COLLATE "C";
