#!/usr/bin/env bash
# run_test.sh CASE: the embedded default server of run.sh and pgserver.sh,
# each case in a home of its own. The client is a stand-in (VELMORA_CLIENT)
# that says it runs and waits to be told to end, so that a case can look at
# the server while clients use it.
set -euo pipefail

src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
T=$(mktemp -d /tmp/velmora-scripts.XXXXXX)
# A home that other accounts may pass through, as many are.
chmod 755 "$T"
export T HOME=$T/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config ODBCINI=$HOME/.odbc.ini
mkdir -p "$HOME"
chmod 755 "$HOME"
data=$XDG_DATA_HOME/velmora
declare -A client_pid

cleanup() {
  local n
  for n in "${!client_pid[@]}"; do touch "$T/go.$n"; done
  wait 2>/dev/null || true
  "$src/scripts/pgserver.sh" stop "$data" >/dev/null 2>&1 || true
  rm -rf "$T"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cat > "$T/client" <<'SH'
#!/usr/bin/env bash
touch "$T/up.$VELMORA_TEST_CLIENT"
while [ ! -e "$T/go.$VELMORA_TEST_CLIENT" ]; do sleep 0.1; done
SH
chmod 755 "$T/client"

# ./run.sh in the background, back when its client runs.
start_client() {  # name [VAR=value...]
  local n=$1; shift
  env VELMORA_CLIENT="$T/client" VELMORA_TEST_CLIENT="$n" "$@" "$src/run.sh" >"$T/$n.log" 2>&1 &
  client_pid[$n]=$!
  for _ in $(seq 1 1200); do
    [ -e "$T/up.$n" ] && return 0
    kill -0 "${client_pid[$n]}" 2>/dev/null || { cat "$T/$n.log" >&2; fail "run.sh of $n ended before its client ran"; }
    sleep 0.1
  done
  fail "the client $n did not start"
}

end_client() {  # name
  touch "$T/go.$1"
  wait "${client_pid[$1]}" || { cat "$T/$1.log" >&2; fail "run.sh of $1 failed"; }
  unset "client_pid[$1]"
}

# SQL on the embedded server as its owner.
sql() {  # sql
  (. "$data/env"
   PGPASSWORD=$VELMORA_PG_PASSWORD psql -X -q -w -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$VELMORA_PG_PORT" \
     -U "$VELMORA_PG_USER" -d velmora -c "$1")
}

# SQL through the data source velmora_dev, signed in as a user (the data
# source holds no account); isql tells a refusal only in its output.
dsn_sql() {  # sql [user password]
  local out
  out=$(printf '%s\n' "$1" | isql -b -v -d'|' velmora_dev ${2:+"$2" "$3"} 2>&1)
  echo "$out"
  ! grep -q 'ERROR\|Error while\|Could not' <<<"$out"
}

server_up() { "$src/scripts/pgserver.sh" running "$data"; }

odbc_value() { sed -n "s/^$1=//p" "$ODBCINI"; }

check_durability() {
  local name
  for name in fsync synchronous_commit full_page_writes; do
    [ "$(sql "SHOW $name")" = on ] || fail "the kept server runs with $name off"
  done
}

check_russian_messages() {
  local out
  out=$(sql "UPDATE adm_user.users SET s_caption = repeat('x', 300)" 2>&1) && fail "a too long value was taken"
  echo "$out"
  grep -q 'значение не умещается в тип character varying(254)' <<<"$out" || fail "the refusal is not in Russian"
}

# No account that every workstation holds: the data source names none, the
# server lets nobody in through it without his own, and there is no login
# but the owner's and the staff's.
check_no_shared_account() {
  local out
  [ -z "$(odbc_value Username)" ] && [ -z "$(odbc_value Password)" ] || fail "the data source holds an account"
  out=$(dsn_sql "SELECT 1") && fail "the data source lets in without an account: $out"
  grep -qi 'password\|парол' <<<"$out" || fail "no account: $out"
  out=$(dsn_sql "SELECT delim FROM ver" tehnolog tehnolog2025) || fail "a user reads the version through it: $out"
  out=$(sql "SELECT string_agg(rolname, ' ' ORDER BY rolname) FROM pg_roles WHERE rolcanlogin")
  [ "$out" = "econom kladov master postgres sys tehnolog velmora" ] || fail "the logins are: $out"
}

case_interrupted_setup() {
  local step
  for step in roles data; do
    touch "$T/go.$step"   # a client that should not run ends at once
    env VELMORA_CLIENT="$T/client" VELMORA_TEST_CLIENT="$step" VELMORA_PG_FAIL_AFTER="$step" \
      "$src/run.sh" >"$T/$step.log" 2>&1 && fail "the creation went on after $step"
    [ ! -e "$T/up.$step" ] || fail "the client ran on a creation killed after $step"
    ! server_up || fail "the server runs on after a creation killed after $step"
    [ -z "$(pgrep -f -- "-D $data/data" || true)" ] || fail "a server process is left after $step"
  done
  start_client a
  [ "$(sql "SELECT count(*) FROM adm_user.users")" = 5 ] || fail "the demo data is not complete"
  dsn_sql "SELECT d FROM ver" sys sys2025 >/dev/null || fail "the data source does not work"
  end_client a
  start_client b
  [ "$(sql "SELECT count(*) FROM adm_user.users")" = 5 ] || fail "the second start made the data again"
  end_client b
}

check_private_server() {
  . "$data/env"
  local secret
  for secret in $(cut -d: -f5 "$data/pgpass"); do
    ! grep -qF -- "$secret" "$T/ps.log" || fail "a password showed on a command line"
  done
  local d
  for d in "$data" "$VELMORA_PG_DATA" "$VELMORA_PG_SOCKET"; do
    [ "$(stat -c %a "$d")" = 700 ] || fail "$d is open to others: $(stat -c %a "$d")"
  done
  [ "$(sql "SHOW unix_socket_permissions")" = 0700 ] || fail "the socket is open to others"
  # Another account, and this one without the password: over the socket and over TCP.
  local host who
  for host in "$VELMORA_PG_SOCKET" 127.0.0.1; do
    for who in postgres velmora; do
      runuser -u nobody -- env -i PATH="$PATH" psql -X -w -h "$host" -p "$VELMORA_PG_PORT" -U "$who" -d velmora \
        -c 'SELECT 1' >/dev/null 2>&1 && fail "another account signs in as $who at $host"
      env -u PGPASSWORD PGPASSFILE=/dev/null psql -X -w -h "$host" -p "$VELMORA_PG_PORT" -U "$who" -d velmora \
        -c 'SELECT 1' >/dev/null 2>&1 && fail "$who signs in at $host without the password"
    done
  done
  [ "$(sql "SELECT 1")" = 1 ] || fail "the owner cannot sign in with the password"
}

# What one embedded server must be, looked at while a client uses it. The
# command lines of every process are watched while it is made.
case_embedded_server() {
  ( while [ ! -e "$T/setup.done" ]; do ps -eo args; sleep 0.02; done > "$T/ps.log" ) &
  local watcher=$!
  start_client a
  touch "$T/setup.done"
  wait "$watcher"
  local check
  for check in durability russian_messages no_shared_account private_server; do
    "check_$check"
    echo "ok: $check"
  done
  end_client a
}

case_shared_server() {
  start_client a
  start_client b
  end_client a
  server_up || fail "the server stopped while b still ran"
  [ "$(sql "SELECT 1")" = 1 ] || fail "the server does not answer b"
  end_client b
  ! server_up || fail "the last client left the server running"
  # A client killed without a word does not keep the server up for ever.
  start_client c
  kill -KILL "${client_pid[c]}"
  wait "${client_pid[c]}" 2>/dev/null || true
  unset "client_pid[c]"
  touch "$T/go.c"
  server_up || fail "the server went with the killed run.sh"
  start_client d
  end_client d
  ! server_up || fail "a dead client kept the server running"
}

case_port_retry() {
  start_client a
  local port
  port=$(. "$data/env"; echo "$VELMORA_PG_PORT")
  end_client a
  # Bound but not listening: the port looks free and the server cannot bind it.
  # A connection the stopped server closed first holds the port in TIME_WAIT
  # for up to a minute, so the bind is tried until that has passed.
  perl -MSocket -MTime::HiRes=sleep -e '
    socket(S, PF_INET, SOCK_STREAM, 0) or die "socket: $!";
    my $Addr = pack_sockaddr_in($ARGV[0], inet_aton("127.0.0.1"));
    my $Bound;
    for (1 .. 450) {
      if (bind(S, $Addr)) { $Bound = 1; last }
      die "bind: $!" unless $!{EADDRINUSE};
      sleep 0.2;
    }
    die "bind: $!" unless $Bound;
    open(F, ">", $ARGV[1]); close(F); sleep 300' \
    "$port" "$T/squatting" &
  local squatter=$!
  for _ in $(seq 1 1000); do [ -e "$T/squatting" ] && break; kill -0 "$squatter" 2>/dev/null || break; sleep 0.1; done
  [ -e "$T/squatting" ] || fail "could not take port $port"
  start_client b
  local now
  now=$(. "$data/env"; echo "$VELMORA_PG_PORT")
  [ "$now" != "$port" ] || fail "the server claims the taken port"
  [ "$(odbc_value Port)" = "$now" ] || fail "the data source names port $(odbc_value Port), the server has $now"
  [ -n "$(dsn_sql "SELECT d FROM ver")" ] || fail "the data source does not reach the server"
  end_client b
  kill "$squatter"
  # The user is told what happened in one line, not pg_ctl's failure.
  cat "$T/b.log"
  ! grep -q 'pg_ctl\|Examine the log\|could not start' "$T/b.log" || fail "the retry shows the server's failure"
  # Another program may take the next port chosen too: each retry is told,
  # the first naming the squatted port, the last the port the server has.
  grep -qx "pgserver: port $port taken, using [0-9]*" "$T/b.log" || fail "the retry is not told"
  [ "$(grep -x 'pgserver: port [0-9]* taken, using [0-9]*' "$T/b.log" | tail -n 1 | sed 's/.* using //')" = "$now" ] ||
    fail "the last retry told does not name port $now"
}

# The catalog of the embedded server's database, as pgserver.sh compares it.
catalog() {
  (. "$data/env"
   PGPASSWORD=$VELMORA_PG_PASSWORD psql -X -q -w -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$VELMORA_PG_PORT" \
     -U "$VELMORA_PG_USER" -d velmora -f "$src/db/catalog.sql")
}

# A database an older version made: the version before the upgrades made it
# from db/schema.sql alone (no upgrades folder). Started by this version it
# gets every upgrade and ends with the catalog of a new one, its rows kept;
# started again it is left as it is. One of an older schema no upgrade knows
# is left as it is, and the start says so; a failed upgrade leaves the
# database as it was before it.
case_schema_upgrade() {
  mkdir -p "$T/none" "$T/broken"
  # A new database of this version, for its catalog.
  start_client fresh
  catalog > "$T/fresh.catalog"
  grep -q '^function public.schema_version() ' "$T/fresh.catalog" || fail "a new database has no schema version"
  end_client fresh
  "$src/scripts/pgserver.sh" stop "$data"
  rm -rf "$data"

  start_client old VELMORA_PG_UPGRADES="$T/none"
  [ "$(sql "SELECT to_regprocedure('public.schema_version()') IS NULL")" = t ] || fail "the old database has a version"
  sql "UPDATE adm_user.users SET s_caption = 'Кладовщик склада' WHERE s_name = 'kladov'"
  end_client old
  start_client new
  cat "$T/new.log"
  grep -q '^pgserver: velmora upgraded to schema ' "$T/new.log" || fail "the upgrade is not told"
  catalog > "$T/upgraded.catalog"
  diff "$T/fresh.catalog" "$T/upgraded.catalog" || fail "the upgraded database differs from a new one"
  [ "$(sql "SELECT s_caption FROM adm_user.users WHERE s_name = 'kladov'")" = 'Кладовщик склада' ] ||
    fail "the upgrade lost a row"
  end_client new
  start_client again
  ! grep -q 'upgraded' "$T/again.log" || fail "an up-to-date database was upgraded again"
  end_client again
  "$src/scripts/pgserver.sh" stop "$data"
  rm -rf "$data"

  # A database whose integer copies of references an earlier upgrade added in
  # another order (as its catalog query's plan listed them) ends with the
  # columns of a new one, their keys and indexes kept.
  mkdir -p "$T/upto7"
  cp "$src"/db/upgrades/00[1-7]-*.sql "$T/upto7/"
  start_client shuffled VELMORA_PG_UPGRADES="$T/upto7"
  sql "DO \$\$
DECLARE n text; k text; x text;
BEGIN
  SELECT conname, pg_get_constraintdef(oid) INTO n, k FROM pg_constraint
   WHERE conrelid = 'cmn_contractor.person'::regclass AND contype = 'f'
     AND conkey = ARRAY[(SELECT attnum FROM pg_attribute WHERE attrelid = 'cmn_contractor.person'::regclass
                          AND attname = 'id_department_key')];
  SELECT pg_get_indexdef(indexrelid) INTO x FROM pg_index
   WHERE indrelid = 'cmn_contractor.person'::regclass
     AND indkey[0] = (SELECT attnum FROM pg_attribute WHERE attrelid = 'cmn_contractor.person'::regclass
                        AND attname = 'id_department_key');
  ALTER TABLE cmn_contractor.person DROP COLUMN id_department_key;
  ALTER TABLE cmn_contractor.person ADD COLUMN id_department_key integer GENERATED ALWAYS AS (id_department::integer) STORED;
  EXECUTE format('ALTER TABLE cmn_contractor.person ADD CONSTRAINT %I %s', n, k);
  IF x IS NOT NULL THEN EXECUTE x; END IF;
END \$\$"
  catalog | diff -q "$T/fresh.catalog" - >/dev/null && fail "the copies were not put out of order"
  end_client shuffled
  start_client ordered
  grep -q '^pgserver: velmora upgraded to schema 8 ' "$T/ordered.log" || { cat "$T/ordered.log"; fail "upgrade 8 is not told"; }
  catalog | diff "$T/fresh.catalog" - || fail "the copies stand in another order than a new database's"
  end_client ordered
  "$src/scripts/pgserver.sh" stop "$data"
  rm -rf "$data"

  # An older schema than any upgrade starts from: nothing is applied.
  start_client other VELMORA_PG_UPGRADES="$T/none"
  sql "ALTER TABLE stk_stocks.spec_in ALTER COLUMN price SET DEFAULT 1"
  catalog > "$T/other.catalog"
  end_client other
  start_client other2
  cat "$T/other2.log"
  grep -q 'made by an older version whose schema no upgrade starts from' "$T/other2.log" ||
    fail "an unknown schema is not told"
  catalog | diff "$T/other.catalog" - || fail "an unknown schema was changed"
  [ "$(sql "SELECT count(*) FROM pg_database WHERE datname LIKE 'velmora_schema_check%'")" = 0 ] ||
    fail "the database made to compare the schema is left"
  end_client other2
  "$src/scripts/pgserver.sh" stop "$data"
  rm -rf "$data"

  # A failing upgrade after a good one: the first stays, nothing of the second.
  cp "$src"/db/upgrades/001-*.sql "$T/broken/"
  printf '%s\n' "ALTER TABLE stk_stocks.spec_in ADD COLUMN half_done integer;" "SELECT 1 / 0;" \
    > "$T/broken/999-fails.sql"
  start_client base VELMORA_PG_UPGRADES="$T/none"
  end_client base
  touch "$T/go.broken"
  env VELMORA_CLIENT="$T/client" VELMORA_TEST_CLIENT=broken VELMORA_PG_UPGRADES="$T/broken" \
    "$src/run.sh" >"$T/broken.log" 2>&1 && fail "the start went on after a failed upgrade"
  cat "$T/broken.log"
  grep -q 'upgrade 999-fails.sql of velmora failed; the database is left at schema 1' "$T/broken.log" ||
    fail "the failed upgrade is not told"
  [ ! -e "$T/up.broken" ] || fail "the client ran after a failed upgrade"
  start_client after VELMORA_PG_UPGRADES="$T/none"
  [ "$(sql "SELECT public.schema_version()")" = 1 ] || fail "the good upgrade was not kept"
  [ "$(sql "SELECT count(*) FROM pg_attribute WHERE attname = 'half_done'")" = 0 ] ||
    fail "the failed upgrade left a column"
  end_client after
}

# The count of every table and the sum of every number column, one line
# each: an upgrade keeps every line (a new column adds its own).
books() {
  (. "$data/env"
   PGPASSWORD=$VELMORA_PG_PASSWORD psql -X -q -w -At -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$VELMORA_PG_PORT" \
     -U "$VELMORA_PG_USER" -d velmora <<'SQL'
CREATE TEMPORARY TABLE books (line text);
DO $$
DECLARE
  t record;
  a record;
  r text;
BEGIN
  FOR t IN SELECT c.oid::regclass AS rel, n.nspname || '.' || c.relname AS name
             FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
            WHERE c.relkind = 'r' AND n.nspname NOT IN ('pg_catalog', 'information_schema')
              AND n.nspname NOT LIKE 'pg\_%' LOOP
    EXECUTE format('SELECT count(*)::text FROM %s', t.rel) INTO r;
    INSERT INTO books VALUES (t.name || ' rows ' || r);
    FOR a IN SELECT attname FROM pg_attribute
              WHERE attrelid = t.rel AND attnum > 0 AND NOT attisdropped AND attgenerated = ''
                AND atttypid IN ('numeric'::regtype, 'integer'::regtype, 'bigint'::regtype, 'smallint'::regtype,
                                 'double precision'::regtype, 'real'::regtype) LOOP
      EXECUTE format('SELECT coalesce(sum(%I), 0)::text FROM %s', a.attname, t.rel) INTO r;
      INSERT INTO books VALUES (t.name || '.' || a.attname || ' ' || r);
    END LOOP;
  END LOOP;
END
$$;
SELECT line FROM books ORDER BY 1;
SQL
  )
}

# The roles of the cluster, with their groups: a rebuild that fails leaves
# none it made.
roles() {
  sql "SELECT string_agg(r.rolname || ':' || coalesce((SELECT string_agg(g.rolname, ',' ORDER BY g.rolname)
         FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid WHERE m.member = r.oid), ''), ' '
         ORDER BY r.rolname) FROM pg_roles r WHERE r.rolname NOT LIKE 'pg\_%'"
}

# A database made before the numbered upgrades whose rows this version's
# tables cannot all hold (a contractor's number past an integer, which the
# version before the foreign keys took): the rebuild stops, the start says
# so and names the row, and the database is as it was, catalog, rows and
# roles. Once the row is mended the next start rebuilds it.
case_rebuild_failure() {
  local c=ab2a5829 said
  grep -q " $c\$" "$src/db/known_catalogs.txt" || fail "$c made no catalog the rebuild knows"
  mkdir -p "$T/old"
  git -C "$src" archive "$c" db scripts run.sh | tar -x -C "$T/old"
  "$T/old/scripts/pgserver.sh" start "$data" --persistent >"$T/made.log" 2>&1 || { cat "$T/made.log"; fail "$c made no database"; }
  sql "UPDATE mnf_app.app_doc SET id_jur_person = 3000000000 WHERE id = 2"
  catalog > "$T/before.catalog"
  books > "$T/before.books"
  roles > "$T/before.roles"
  "$T/old/scripts/pgserver.sh" stop "$data"
  "$src/scripts/pgserver.sh" start "$data" --persistent >"$T/up.log" 2>&1 && { cat "$T/up.log"; fail "the start went on"; }
  cat "$T/up.log"
  grep -q '^pgserver: the rebuild of velmora to schema [0-9]* failed; the database is left as it was$' "$T/up.log" ||
    fail "the failed rebuild is not told"
  # Why, in the server's language: the number is past an integer.
  grep -q 'the rows of mnf_app.app_doc cannot be carried into this version (.*): 2$' "$T/up.log" ||
    fail "the row that cannot be carried is not named"
  ! grep -q 'rebuilt to schema' "$T/up.log" || fail "the start says the database was rebuilt"
  catalog | diff "$T/before.catalog" - || fail "the failed rebuild changed the catalog"
  books | diff "$T/before.books" - || fail "the failed rebuild changed the rows"
  roles | diff "$T/before.roles" - || fail "the failed rebuild left roles"
  [ "$(sql "SELECT count(*) FROM pg_database WHERE datname LIKE 'velmora_schema_check%'")" = 0 ] ||
    fail "the database made to compare the schema is left"
  sql "UPDATE mnf_app.app_doc SET id_jur_person = 1 WHERE id = 2"
  "$src/scripts/pgserver.sh" stop "$data"
  "$src/scripts/pgserver.sh" start "$data" --persistent >"$T/again.log" 2>&1 || { cat "$T/again.log"; fail "the mended database did not start"; }
  grep -q '^pgserver: velmora, made before the numbered upgrades, rebuilt to schema' "$T/again.log" ||
    { cat "$T/again.log"; fail "the mended database was not rebuilt"; }
  said=$(sql "UPDATE mnf_app.app_doc SET id_jur_person = 3000000000 WHERE id = 2" 2>&1) && fail "the number is taken again"
  grep -q 'out of range\|вне диапазона' <<<"$said" || fail "the number is refused for another reason: $said"
}

# Every database main made since its embedded default is kept between runs
# (the start that makes it ends by writing data/velmora_ready): each
# distinct catalog is made again by its own commit's pgserver.sh, with its
# demo data, and started by this version. It ends with a new database's
# catalog, every count and sum kept. On one made before the numbered
# upgrades a row that breaks a rule of this version is kept and named, and
# the rule holds for every new write.
case_history_upgrade() {
  local c seen=" " sum kind mark= unversioned=
  [ "$(git -C "$src" rev-parse --is-shallow-repository)" = false ] ||
    fail "the history of db/ is needed: the clone is shallow"
  "$src/scripts/pgserver.sh" start "$data" --persistent 2>"$T/fresh.log" || { cat "$T/fresh.log"; fail "no new database"; }
  catalog > "$T/fresh.catalog"
  "$src/scripts/pgserver.sh" stop "$data"
  rm -rf "$data"
  for c in $(git -C "$src" log --first-parent --reverse --format=%H HEAD -- db scripts/pgserver.sh); do
    if [ -z "$mark" ]; then
      git -C "$src" show "$c:scripts/pgserver.sh" | grep -q velmora_ready || continue
      mark=$c
    fi
    rm -rf "$T/old"
    mkdir -p "$T/old"
    git -C "$src" archive "$c" db scripts run.sh | tar -x -C "$T/old"
    "$T/old/scripts/pgserver.sh" start "$data" --persistent >"$T/made.log" 2>&1 ||
      { cat "$T/made.log"; fail "${c:0:8} made no database"; }
    sum=$(catalog | md5sum | cut -d' ' -f1)
    if [[ "$seen" == *" $sum "* ]]; then
      "$T/old/scripts/pgserver.sh" stop "$data"
      rm -rf "$data"
      continue
    fi
    seen="$seen$sum "
    kind=$(sql "SELECT to_regprocedure('public.schema_version()') IS NOT NULL")
    [ "$kind" = t ] || unversioned="$unversioned$sum"$'\n'
    # The issue's probe: a request naming a contractor that no row is, which
    # the version before the foreign keys took.
    if [ "$kind" = f ] && [ "$(sql "SELECT count(*) FROM information_schema.columns WHERE column_name = 'id_jur_person_key'")" = 0 ]; then
      sql "UPDATE mnf_app.app_doc SET id_jur_person = 987654 WHERE id = 1"
      local broken=1
    else
      local broken=
    fi
    books > "$T/before.books"
    "$T/old/scripts/pgserver.sh" stop "$data"
    "$src/scripts/pgserver.sh" start "$data" --persistent >"$T/up.log" 2>&1 || { cat "$T/up.log"; fail "${c:0:8}: the start failed"; }
    ! grep -q 'left as it is' "$T/up.log" || { cat "$T/up.log"; fail "${c:0:8}: the database was left as it was"; }
    if [ "$kind" = f ]; then
      # One db/schema.sql alone makes gets the numbered upgrades; any other
      # is rebuilt.
      grep -q "^pgserver: velmora, made before the numbered upgrades, rebuilt to schema\|^pgserver: velmora upgraded to schema" \
        "$T/up.log" || { cat "$T/up.log"; fail "${c:0:8}: the upgrade is not told"; }
    fi
    catalog > "$T/up.catalog"
    if [ -n "$broken" ]; then
      grep -q 'mnf_app.app_doc keeps rows that break its rule app_doc_id_jur_person_key_fkey, which holds for every new write: 1$' "$T/up.log" ||
        { cat "$T/up.log"; fail "${c:0:8}: the row breaking a rule is not named"; }
      grep -q '^constraint mnf_app.app_doc app_doc_id_jur_person_key_fkey .* not validated$' "$T/up.catalog" ||
        fail "${c:0:8}: the broken rule is not kept NOT VALID"
      sed -i 's/^\(constraint mnf_app.app_doc app_doc_id_jur_person_key_fkey .*\) NOT VALID not validated$/\1/' "$T/up.catalog"
      [ "$(sql "SELECT id_jur_person FROM mnf_app.app_doc WHERE id = 1")" = 987654 ] || fail "${c:0:8}: the row was changed"
      local said
      said=$(sql "UPDATE mnf_app.app_doc SET id_jur_person = 987655 WHERE id = 2" 2>&1) &&
        fail "${c:0:8}: a new write breaks the rule"
      grep -q 'app_doc_id_jur_person_key_fkey' <<<"$said" || fail "${c:0:8}: refused for another reason: $said"
    fi
    diff "$T/fresh.catalog" "$T/up.catalog" || fail "${c:0:8}: the upgraded database differs from a new one"
    books > "$T/after.books"
    comm -23 <(LC_ALL=C sort "$T/before.books") <(LC_ALL=C sort "$T/after.books") > "$T/lost.books"
    [ ! -s "$T/lost.books" ] || { cat "$T/lost.books"; fail "${c:0:8}: counts or sums changed"; }
    echo "${c:0:8}: catalog $sum, $(grep -c '^pgserver: velmora' "$T/up.log") steps, $(wc -l < "$T/before.books") counts and sums kept"
    "$src/scripts/pgserver.sh" stop "$data"
    rm -rf "$data"
  done
  # The catalogs the rebuild knows are those the history made.
  diff <(grep -v '^#' "$src/db/known_catalogs.txt" | cut -d' ' -f1 | LC_ALL=C sort) \
       <(printf '%s' "$unversioned" | LC_ALL=C sort) || fail "db/known_catalogs.txt is not the history's"
}

"case_$1"
echo "ok: $1"
