-- end_holds.sql: ends the session of a login that has held, longer than
-- its database allows, what other users' saves wait for: a transaction
-- that has written or locked rows (it has a transaction id), or holds a
-- table lock above a reader's. Run by the superuser every second by
-- scripts/pgserver.sh while the server runs (a site's own server runs it
-- the same way, e.g. from a timer).
--
-- A login's own settings (lock_timeout, statement_timeout, ...) are only
-- what its sessions start with: any session may SET them again, or change
-- its role's. No right of the staff changes this: the limit is the
-- database's velmora.hold_limit in seconds (ALTER DATABASE ... SET, the
-- owner's), 60 when none is set, and never more than 60. The superusers
-- and the databases' owners, whose passwords no workstation holds, are
-- left alone; so is a reader, whatever its locks of a reader's kind.
SELECT a.pid, a.usename, a.datname, pg_catalog.pg_terminate_backend(a.pid)
  FROM pg_catalog.pg_stat_activity a
  JOIN pg_catalog.pg_roles r ON r.oid = a.usesysid
  LEFT JOIN LATERAL (
    SELECT least(60, max(substr(c, length('velmora.hold_limit=') + 1)::integer)) AS secs
      FROM pg_catalog.pg_db_role_setting s, unnest(s.setconfig) c
     WHERE s.setdatabase = a.datid AND s.setrole = 0 AND c ~ '^velmora\.hold_limit=[0-9]{1,9}$') l ON true
 WHERE r.rolcanlogin AND NOT r.rolsuper AND r.oid NOT IN (SELECT datdba FROM pg_catalog.pg_database)
   AND a.xact_start < pg_catalog.now() - pg_catalog.make_interval(secs => coalesce(l.secs, 60))
   AND (a.backend_xid IS NOT NULL
        OR EXISTS (SELECT FROM pg_catalog.pg_locks k
                    WHERE k.pid = a.pid AND k.granted AND k.locktype NOT IN ('virtualxid', 'transactionid')
                      AND k.mode <> 'AccessShareLock'));
