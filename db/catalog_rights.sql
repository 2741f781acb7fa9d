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
--
-- Nor the roles' own settings (pg_db_role_setting), which name every login
-- that db/login_limits.sql gives a lock timeout.
--
-- What a role names remains public: the cast of an oid to regrole (and of a
-- name to it, to_regrole) is a type's own conversion, which no right governs.

REVOKE SELECT ON pg_catalog.pg_roles, pg_catalog.pg_user, pg_catalog.pg_group, pg_catalog.pg_auth_members,
  pg_catalog.pg_db_role_setting FROM PUBLIC;
DO $$
BEGIN
  EXECUTE pg_catalog.format('GRANT SELECT ON pg_catalog.pg_roles, pg_catalog.pg_user, pg_catalog.pg_group, '
                            'pg_catalog.pg_auth_members, pg_catalog.pg_db_role_setting TO %I',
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

-- What tells of another role or of the sessions: by default anyone runs
-- it. Taken from PUBLIC, as the catalog describes it: another role's rights
-- and memberships (the role-argument forms of pg_has_role and
-- has_*_privilege; the forms that ask for the current user stay), a role's
-- name by its oid, each backend's statistics (who is connected, from where,
-- doing what), the lock table and the sessions that block others. The views
-- over them (pg_stat_activity, pg_locks, ...) are then refused too. The
-- server's group checks run as the caller (public.in_group): the staff keep
-- pg_has_role.
DO $$
DECLARE
  f regprocedure;
  owner name := (SELECT pg_catalog.pg_get_userbyid(datdba) FROM pg_catalog.pg_database
                  WHERE datname = pg_catalog.current_database());
  staff boolean := pg_catalog.to_regrole('velmora_staff') IS NOT NULL;
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure
      FROM pg_catalog.pg_proc p, LATERAL (SELECT pg_catalog.obj_description(p.oid, 'pg_proc') AS d) c
     WHERE p.pronamespace = 'pg_catalog'::regnamespace
       AND (c.d ~ '^(user privilege on |role name by OID)'
            OR (c.d ~ '^statistics: ' AND c.d ~ '\mbackends?\M' AND c.d <> 'statistics: current backend PID'
                AND c.d !~ '^statistics: number of (backend buffer|buffers|backend requested)')
            OR c.d ~ '(lock information|PIDs of sessions)'
            OR EXISTS (SELECT FROM ROWS FROM (pg_catalog.unnest(p.proargnames), pg_catalog.unnest(p.proargmodes)) a(n, m)
                        WHERE a.m IN ('o', 't') AND a.n IN ('pid', 'active_pid', 'leader_pid')))
  LOOP
    EXECUTE pg_catalog.format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);
    EXECUTE pg_catalog.format('GRANT EXECUTE ON FUNCTION %s TO %I', f, owner);
    IF staff AND f::text LIKE 'pg_has_role(%' THEN
      EXECUTE pg_catalog.format('GRANT EXECUTE ON FUNCTION %s TO velmora_staff', f);
    END IF;
  END LOOP;
END
$$;
