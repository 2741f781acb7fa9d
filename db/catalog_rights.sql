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
