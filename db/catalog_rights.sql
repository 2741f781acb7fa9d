-- catalog_rights.sql: what every account may read of the cluster's roles.
-- Run by the superuser in the program's database and in "postgres" (a
-- catalog's rights are kept per database), after the roles exist.
--
-- By PostgreSQL's default anyone who may connect reads every role and every
-- membership (pg_roles, pg_auth_members): the pre-login account, whose
-- password every workstation holds, would read every login and its groups.
-- No account of the program needs them: the client reads the signed-in
-- login's own groups with pg_has_role, the server's checks with to_regrole
-- and pg_has_role. The database's owner keeps them.

REVOKE SELECT ON pg_catalog.pg_roles, pg_catalog.pg_user, pg_catalog.pg_group, pg_catalog.pg_auth_members
  FROM PUBLIC;
DO $$
BEGIN
  EXECUTE pg_catalog.format('GRANT SELECT ON pg_catalog.pg_roles, pg_catalog.pg_user, pg_catalog.pg_group, '
                            'pg_catalog.pg_auth_members TO %I',
                            (SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database
                              WHERE datname = pg_catalog.current_database()));
END
$$;

-- The advisory locks: by default anyone takes them, and a key the server's
-- checks wait on (the worker-day lock of the shift log) could be held by
-- any account, the pre-login one included, stalling every writer. Only the
-- database's owner takes them, in its checks.
DO $$
DECLARE
  f regprocedure;
  owner name := (SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database
                  WHERE datname = pg_catalog.current_database());
BEGIN
  FOR f IN SELECT p.oid::regprocedure FROM pg_catalog.pg_proc p
            WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.proname ~ '^pg_(try_)?advisory_(xact_)?lock' LOOP
    EXECUTE pg_catalog.format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
    EXECUTE pg_catalog.format('GRANT EXECUTE ON FUNCTION %s TO %I', f, owner);
  END LOOP;
END
$$;
