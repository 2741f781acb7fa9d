-- demo_roles.sql: the group roles and the sign-in accounts of the demo
-- database. Run once by the cluster's superuser, before the schema is
-- loaded; db/rights.sql then grants the groups their rights.
--
-- Every user of the client signs in as the PostgreSQL role of the same name
-- as the login in adm_user.users. The group roles the login is in give both
-- its database rights and its rights in the client (see the README); "sys"
-- is always an administrator and "econom" always has the economist's limits
-- in the client.
--
-- | Login    | Password     | Group             | Rights in the client                                 |
-- |----------|--------------|-------------------|------------------------------------------------------|
-- | sys      | sys2025      | velmora_admin     | everything, including "База → Очистить базу"         |
-- | master   | master2025   | velmora_admin     | everything, including "Очистить базу"                |
-- | kladov   | kladov2025   | velmora_clerk     | documents; shift log to read only; no books, reports |
-- | econom   | econom2025   | velmora_economist | reports; shift log and reference books locked        |
-- | tehnolog | tehnolog2025 | velmora_user      | ordinary: books and documents, no "Очистить базу"    |

CREATE ROLE velmora_staff NOLOGIN;
CREATE ROLE velmora_clerk NOLOGIN IN ROLE velmora_staff;
CREATE ROLE velmora_economist NOLOGIN IN ROLE velmora_staff;
CREATE ROLE velmora_user NOLOGIN IN ROLE velmora_staff;
CREATE ROLE velmora_admin NOLOGIN IN ROLE velmora_user;

CREATE ROLE sys      LOGIN PASSWORD 'sys2025'      IN ROLE velmora_admin;
CREATE ROLE master   LOGIN PASSWORD 'master2025'   IN ROLE velmora_admin;
CREATE ROLE kladov   LOGIN PASSWORD 'kladov2025'   IN ROLE velmora_clerk;
CREATE ROLE econom   LOGIN PASSWORD 'econom2025'   IN ROLE velmora_economist;
CREATE ROLE tehnolog LOGIN PASSWORD 'tehnolog2025' IN ROLE velmora_user;
