-- The integer copies of references ("<column>_key", made by upgrade 004)
-- stand in one order in every database: upgrade 004 added them in the order
-- a catalog query's plan happened to list them, so two databases could
-- number a table's columns differently. A table whose copies stand in
-- another order than their columns' names (as 004 now adds them) has them
-- made again in that order, with their keys, indexes, rights and comments;
-- the values are computed again from the columns they copy.
DO $$
DECLARE
  t record;
  k record;
BEGIN
  FOR t IN
    SELECT a.attrelid AS rel,
           array_agg(a.attname::text ORDER BY a.attnum) AS standing,
           array_agg(a.attname::text ORDER BY left(a.attname, -4) COLLATE "C") AS wanted
      FROM pg_catalog.pg_attribute a
      JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
      JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind = 'r'
     WHERE a.attgenerated = 's' AND a.attnum > 0 AND NOT a.attisdropped AND a.attname LIKE '%\_key'
       AND pg_catalog.pg_get_expr(d.adbin, d.adrelid) = pg_catalog.format('(%I)::integer', left(a.attname, -4))
     GROUP BY a.attrelid
  LOOP
    CONTINUE WHEN t.standing = t.wanted;
    CREATE TEMP TABLE copy_keys ON COMMIT DROP AS
      SELECT c.conname, pg_catalog.pg_get_constraintdef(c.oid) AS def
        FROM pg_catalog.pg_constraint c
       WHERE c.conrelid = t.rel
         AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                      WHERE a.attrelid = t.rel AND a.attnum = ANY (c.conkey) AND a.attname::text = ANY (t.wanted));
    CREATE TEMP TABLE copy_indexes ON COMMIT DROP AS
      SELECT pg_catalog.pg_get_indexdef(x.indexrelid) AS def
        FROM pg_catalog.pg_index x
       WHERE x.indrelid = t.rel
         AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c WHERE c.conindid = x.indexrelid)
         AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                      WHERE a.attrelid = t.rel AND a.attnum = ANY (x.indkey::int2[]) AND a.attname::text = ANY (t.wanted));
    CREATE TEMP TABLE copy_columns ON COMMIT DROP AS
      SELECT a.attname::text AS col, a.attacl, pg_catalog.col_description(t.rel, a.attnum) AS note,
             pg_catalog.pg_get_expr(d.adbin, d.adrelid) AS expr
        FROM pg_catalog.pg_attribute a
        JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
       WHERE a.attrelid = t.rel AND a.attname::text = ANY (t.wanted);
    -- Anything else built on a copy (a view, a trigger) stops the upgrade
    -- here, whole, rather than being dropped with it.
    FOR k IN SELECT * FROM copy_columns LOOP
      EXECUTE pg_catalog.format('ALTER TABLE %s DROP COLUMN %I', t.rel::regclass, k.col);
    END LOOP;
    FOR k IN SELECT * FROM copy_columns ORDER BY left(col, -4) COLLATE "C" LOOP
      EXECUTE pg_catalog.format('ALTER TABLE %s ADD COLUMN %I integer GENERATED ALWAYS AS (%s) STORED',
                                t.rel::regclass, k.col, k.expr);
      IF k.note IS NOT NULL THEN
        EXECUTE pg_catalog.format('COMMENT ON COLUMN %s.%I IS %L', t.rel::regclass, k.col, k.note);
      END IF;
    END LOOP;
    FOR k IN SELECT c.col, x.grantee, x.privilege_type FROM copy_columns c, aclexplode(c.attacl) x LOOP
      EXECUTE pg_catalog.format('GRANT %s (%I) ON %s TO %s', k.privilege_type, k.col, t.rel::regclass,
                                CASE k.grantee WHEN 0 THEN 'PUBLIC'
                                     ELSE quote_ident(pg_catalog.pg_get_userbyid(k.grantee)) END);
    END LOOP;
    FOR k IN SELECT * FROM copy_keys ORDER BY conname LOOP
      EXECUTE pg_catalog.format('ALTER TABLE %s ADD CONSTRAINT %I %s', t.rel::regclass, k.conname, k.def);
    END LOOP;
    FOR k IN SELECT * FROM copy_indexes LOOP
      EXECUTE k.def;
    END LOOP;
    DROP TABLE copy_keys, copy_indexes, copy_columns;
  END LOOP;
END
$$;
