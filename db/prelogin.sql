-- prelogin.sql: the rights of the account that the client's data source holds
-- for its steps before the sign-in: the version lock reads the version table
-- and offers the build's stamp to public.stamp_version (which takes it only
-- from a signed-in administrator), and the sign-in looks the typed login up
-- in the user list (its id and person). Nothing else: the account's password
-- sits on every workstation. The superuser gives the account a small
-- connection limit and takes the role lists from PUBLIC
-- (db/catalog_rights.sql, scripts/pgserver.sh).
--
--   psql -v account=ROLE -f db/prelogin.sql    (as the database owner)

GRANT USAGE ON SCHEMA adm_user TO :"account";
GRANT SELECT (id, s_name, id_person) ON adm_user.users TO :"account";
GRANT SELECT ON public.ver TO :"account";
GRANT EXECUTE ON FUNCTION public.stamp_version(integer, integer) TO :"account";
