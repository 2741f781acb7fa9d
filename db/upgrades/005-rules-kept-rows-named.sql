-- A rule added to a table whose kept rows break it holds for every new
-- write and names the rows: public.add_rule adds a check or a foreign key,
-- validated when every row holds it, else NOT VALID with a warning that
-- names the rows that break it (by id), so that no upgrade drops or
-- changes a row to make a rule fit. The rebuild of a database made before
-- the numbered upgrades puts its rules back the same way.
CREATE FUNCTION public.rows_breaking(rel regclass, rule name) RETURNS text
LANGUAGE plpgsql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
  c record;
  cond text;
  found text;
  key text := CASE WHEN EXISTS (SELECT FROM pg_catalog.pg_attribute a WHERE a.attrelid = rel AND a.attname = 'id'
                                   AND NOT a.attisdropped) THEN 'id' ELSE 'ctid' END;
BEGIN
  SELECT * INTO STRICT c FROM pg_catalog.pg_constraint k WHERE k.conrelid = rel AND k.conname = rule;
  IF c.contype = 'c' THEN
    cond := pg_catalog.format('NOT (%s)', pg_catalog.pg_get_expr(c.conbin, c.conrelid));
  ELSE
    SELECT pg_catalog.format('%s AND NOT EXISTS (SELECT FROM %s r WHERE %s)',
             pg_catalog.string_agg(pg_catalog.format('t.%I IS NOT NULL', a.attname), ' AND '),
             c.confrelid::regclass,
             pg_catalog.string_agg(pg_catalog.format('r.%I = t.%I', f.attname, a.attname), ' AND '))
      INTO cond
      FROM unnest(c.conkey, c.confkey) u(k, fk)
      JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = u.k
      JOIN pg_catalog.pg_attribute f ON f.attrelid = c.confrelid AND f.attnum = u.fk;
  END IF;
  EXECUTE pg_catalog.format('SELECT pg_catalog.string_agg(x::text, '', '') FROM (SELECT t.%I AS x FROM %s t '
                            'WHERE %s ORDER BY 1) s', key, rel, cond) INTO found;
  RETURN found;
END
$$;
REVOKE EXECUTE ON FUNCTION public.rows_breaking(regclass, name) FROM PUBLIC;

CREATE FUNCTION public.add_rule(rel regclass, rule name, def text) RETURNS void
LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
BEGIN
  BEGIN
    EXECUTE pg_catalog.format('ALTER TABLE %s ADD CONSTRAINT %I %s', rel, rule, def);
  EXCEPTION WHEN check_violation OR foreign_key_violation THEN
    EXECUTE pg_catalog.format('ALTER TABLE %s ADD CONSTRAINT %I %s NOT VALID', rel, rule, def);
    RAISE WARNING 'pgserver: % keeps rows that break its rule %, which holds for every new write: %',
      rel, rule, public.rows_breaking(rel, rule);
  END;
END
$$;
REVOKE EXECUTE ON FUNCTION public.add_rule(regclass, name, text) FROM PUBLIC;
