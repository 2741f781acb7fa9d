-- login_limits.sql: what one login may take of the server, so that no user
-- shuts the others out or keeps them waiting. Run by the superuser once the
-- logins exist, and again after a login is added (a site gives its own
-- logins the same with this file):
--
--   psql -v per_login=N -f db/login_limits.sql
--
-- Every login but the superusers and the databases' owners (whose passwords
-- no workstation holds) gets
--   * a connection limit of N: a client holds one connection; the second
--     lets the user sign in again while the server still ends a lost one.
--     The server's max_connections must hold every login at its limit and
--     the superuser's reserve (the README says how a site sizes both);
--   * lock_timeout: a statement waits for a lock no longer than that, and is
--     then refused, so that a lock another session holds (a LOCK TABLE that
--     a table's DELETE right allows, rows locked by an open transaction)
--     stalls no save past it. Set on the login, it holds for psql too.
-- The pre-login account keeps the smaller limit it was given.

SELECT set_config('velmora.per_login', :'per_login', false) AS per_login \gset

DO $$
DECLARE
  per_login integer := current_setting('velmora.per_login')::integer;
  r record;
BEGIN
  IF per_login < 1 THEN
    RAISE EXCEPTION 'per_login must be at least 1';
  END IF;
  FOR r IN SELECT rolname, rolconnlimit FROM pg_catalog.pg_roles
           WHERE rolcanlogin AND NOT rolsuper
             AND oid NOT IN (SELECT datdba FROM pg_catalog.pg_database) LOOP
    IF r.rolname <> 'velmora_prelogin' OR r.rolconnlimit < 0 THEN
      EXECUTE format('ALTER ROLE %I CONNECTION LIMIT %s', r.rolname, per_login);
    END IF;
    EXECUTE format('ALTER ROLE %I SET lock_timeout = %L', r.rolname, '5s');
  END LOOP;
END
$$;
