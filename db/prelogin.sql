-- prelogin.sql: the rights of the account that the client's data source holds
-- for its one step before the sign-in: the version lock reads the version
-- table and offers the build's stamp to public.stamp_version (which takes it
-- only from a signed-in administrator). Nothing else, nothing of the staff:
-- the account's password sits on every workstation, and the sign-in looks
-- the user up as the user. The superuser gives the account a small
-- connection limit and takes the role lists from PUBLIC
-- (db/catalog_rights.sql, scripts/pgserver.sh).
--
--   psql -v account=ROLE -f db/prelogin.sql    (as the database owner)

GRANT SELECT ON public.ver TO :"account";
GRANT EXECUTE ON FUNCTION public.stamp_version(integer, integer) TO :"account";
