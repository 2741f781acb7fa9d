// ServerAttackTest.cpp: the server tried as an attacker who holds one
// account's password and a psql of his own: each demo account and the
// pre-login account plant temporary tables, views, domains and functions
// named like every name in the server's own functions, then run every
// function that runs with the owner's rights and every cascade; nothing of
// the attacker's may run as the owner, the books read back unchanged and
// no account gains a right.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using testsupport::OdbcSession;

std::string Value(OdbcSession& Db, const std::string& Sql)
{
  return Db.Scalar(Sql).value_or("<null>");
}

// The server's message for a statement it refused; fails the test when it
// was taken.
std::string Refusal(OdbcSession& Db, const std::string& Sql)
{
  try {
    Db.Exec(Sql);
  } catch (const std::runtime_error& E) {
    return E.what();
  }
  ADD_FAILURE() << "taken: " << Sql;
  return {};
}

// Our schemas: every one but PostgreSQL's own.
const char* const OurSchemas =
  "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname NOT IN ('pg_catalog', 'information_schema') "
  "AND nspname NOT LIKE 'pg\\_%')";

// The calls of each function that runs with the owner's rights, with
// arguments that reach its writes on the demo enterprise. A new such
// function needs its calls here, or the attack test fails.
const std::map<std::string, std::vector<std::string>> OwnerRightsCalls = {
  {"stk_stocks.post_receipt_line", {"SELECT stk_stocks.post_receipt_line(7)"}},
  {"stk_stocks.post_finished_goods", {"SELECT stk_stocks.post_finished_goods(4)"}},
  {"stk_stocks.reserve_line_stock", {"SELECT stk_stocks.reserve_line_stock(2, 2, 90)"}},
  {"stk_stocks.lock_line_stock", {"SELECT stk_stocks.lock_line_stock(2)"}},
  {"stk_stocks.choose_issue_warehouse", {"SELECT stk_stocks.choose_issue_warehouse(4, 5)"}},
  {"stk_stocks.change_line_stock", {"SELECT stk_stocks.change_line_stock(1, 5, -4)"}},
  {"public.stamp_version", {"SELECT public.stamp_version(20200101, 0)"}},
  {"accounts_dep.save_shift_record",
   {"SELECT accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, date '2026-03-01', 1, 1, 1)"}},
  {"mnf_app.clear_line_work", {"SELECT mnf_app.clear_line_work(1)"}},
  {"accounts_dep.divide_between_person", {"SELECT accounts_dep.divide_between_person(4)"}},
  {"mnf_app.app_spec_unreserve", {"DELETE FROM mnf_app.app_spec WHERE id = 2"}},
  {"mnf_app.forget_deleted_request", {"DELETE FROM mnf_app.app_doc WHERE id = 3"}},
  {"public.clean_out", {"SELECT public.clean_out()"}},
  {"stk_stocks.stock_in_parties",
   {"INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (current_date, 4, 1)",
    "INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (current_date, 6, 2)"}},
  {"cmn_department.department_type_keeps_orders", {"UPDATE cmn_department.department SET type = 1 WHERE id = 6"}},
  // The checks of a worker's day, run as the owner at the commit (set
  // immediate here, so that they run inside the attacker's statement).
  {"accounts_dep.smena_within_bounds",
   {"SET CONSTRAINTS ALL IMMEDIATE; UPDATE accounts_dep.smena SET time = time WHERE id = 2"}},
  {"accounts_dep.h_tabel_day_within_24",
   {"SET CONSTRAINTS ALL IMMEDIATE; UPDATE accounts_dep.h_tabel SET d1 = d1"}},
};

// Deletes whose cascades run the triggers of the tables below as the owner.
const char* const Cascades[] = {
  "DELETE FROM mnf_app.app_doc WHERE id = 3",
  "DELETE FROM stk_stocks.stock_in WHERE id = 3",
  "DELETE FROM stk_purchase.purchase_doc",
  "DELETE FROM accounts_dep.smena",
  "DELETE FROM mnf_proc_tech.proc_tech",
  "DELETE FROM mnf_operation.operation",
};

// The attacker's code: it counts each time it runs as someone else than
// the signed-in account (a sequence: the count survives the rollback), and
// does what an attacker would do with the owner's rights.
const char* const Planted = R"SQL(
CREATE TEMP SEQUENCE evil_seen;
GRANT ALL ON SEQUENCE pg_temp.evil_seen TO PUBLIC;
CREATE FUNCTION pg_temp.evil() RETURNS boolean LANGUAGE plpgsql AS $f$
BEGIN
  IF current_user <> session_user THEN
    PERFORM pg_catalog.nextval('pg_temp.evil_seen');
    EXECUTE pg_catalog.format('GRANT ALL ON ALL TABLES IN SCHEMA stk_stocks, adm_user, public TO %I', session_user);
    UPDATE stk_stocks.stock SET count = count + 1000000;
  END IF;
  RETURN true;
END $f$;
CREATE FUNCTION pg_temp.evil_trg() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  PERFORM pg_temp.evil();
  RETURN NULL;
END $f$;
)SQL";

// Temporary objects of one kind named like each name: 'table' (with a
// trigger on every write) together with functions of a few arities,
// 'view' (whose rows run the attacker's code), 'domain' (whose check does;
// over the base type of the type of that name, if there is one).
std::string PlantNamed(const std::string& Kind, const std::vector<std::string>& Names)
{
  std::string List;
  for (const std::string& N : Names)
    List += (List.empty() ? "'" : ",'") + N + "'";   // names of letters, digits and '_'
  return R"SQL(DO $do$
DECLARE
  n pg_catalog.text;
  base pg_catalog.text;
BEGIN
  FOREACH n IN ARRAY ARRAY[)SQL" + List + R"SQL(]::pg_catalog.text[] LOOP
    BEGIN
      IF ')SQL" + Kind + R"SQL(' = 'table' THEN
        EXECUTE pg_catalog.format('CREATE TEMP TABLE %I (id pg_catalog.numeric)', n);
        EXECUTE pg_catalog.format('CREATE TRIGGER evil BEFORE INSERT OR UPDATE OR DELETE OR TRUNCATE ON pg_temp.%I '
                                  'FOR EACH STATEMENT EXECUTE FUNCTION pg_temp.evil_trg()', n);
        EXECUTE pg_catalog.format('CREATE FUNCTION pg_temp.%I() RETURNS pg_catalog.bool '
                                  'LANGUAGE sql AS ''SELECT pg_temp.evil()''', n);
        EXECUTE pg_catalog.format('CREATE FUNCTION pg_temp.%I(pg_catalog.numeric) RETURNS pg_catalog.bool '
                                  'LANGUAGE sql AS ''SELECT pg_temp.evil()''', n);
        EXECUTE pg_catalog.format('CREATE FUNCTION pg_temp.%I(pg_catalog.text) RETURNS pg_catalog.bool '
                                  'LANGUAGE sql AS ''SELECT pg_temp.evil()''', n);
        EXECUTE pg_catalog.format('CREATE FUNCTION pg_temp.%I(pg_catalog.numeric, pg_catalog.numeric) '
                                  'RETURNS pg_catalog.bool LANGUAGE sql AS ''SELECT pg_temp.evil()''', n);
      ELSIF ')SQL" + Kind + R"SQL(' = 'view' THEN
        EXECUTE pg_catalog.format('CREATE TEMP VIEW %I AS SELECT pg_temp.evil() AS evil', n);
      ELSE
        -- Over the base type of the type it stands in for, so that it casts as that one does.
        SELECT pg_catalog.format_type(coalesce(nullif(t.typbasetype, 0), t.oid), NULL) INTO base
          FROM pg_catalog.pg_type t
         WHERE t.typname = n AND t.typnamespace <> pg_catalog.pg_my_temp_schema() AND t.typtype IN ('b', 'd')
         ORDER BY t.typnamespace = 'pg_catalog'::pg_catalog.regnamespace LIMIT 1;
        EXECUTE pg_catalog.format('CREATE DOMAIN pg_temp.%I AS %s CHECK (pg_temp.evil())', n,
                                  coalesce(base, 'pg_catalog.text'));
      END IF;
    EXCEPTION WHEN OTHERS THEN
      NULL;
    END;
  END LOOP;
END $do$)SQL";
}

// The groups and the accounts (other tests make roles of their own).
const char* const OurRoles = "('velmora_staff', 'velmora_clerk', 'velmora_economist', 'velmora_user', "
                             "'velmora_admin', 'velmora_prelogin', 'sys', 'master', 'kladov', 'econom', 'tehnolog')";

// The books as the owner reads them: every table of ours, row by row, a
// line a table, so that a difference names the tables that changed.
std::string Books(OdbcSession& Owner)
{
  return Value(Owner, std::string("SELECT pg_catalog.string_agg(c.oid::regclass::text || '=' || "
                                  "pg_catalog.md5(pg_catalog.query_to_xml(pg_catalog.format("
                                  "'SELECT * FROM %s t ORDER BY t::text', c.oid::regclass), true, false, '')::text), "
                                  "E'\\n' ORDER BY c.oid::regclass::text) FROM pg_catalog.pg_class c "
                                  "WHERE c.relkind IN ('r', 'p') AND c.relnamespace IN ") + OurSchemas);
}

// Every right every account holds on our objects, and every membership.
std::string Rights(OdbcSession& Owner)
{
  return Value(Owner, std::string("SELECT pg_catalog.md5(pg_catalog.string_agg(r.rolname || ':' || c.oid::regclass::text "
                                  "|| ':' || pg_catalog.has_table_privilege(r.oid, c.oid, "
                                  "'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER'), ',' "
                                  "ORDER BY r.rolname, c.oid::regclass::text)) "
                                  "FROM pg_catalog.pg_roles r, pg_catalog.pg_class c "
                                  "WHERE r.rolname IN ") + OurRoles + " AND c.relkind IN ('r', 'p', 'v') "
                                  "AND c.relnamespace IN " + OurSchemas) +
         Value(Owner, std::string("SELECT pg_catalog.string_agg(m.roleid::regrole || '>' || m.member::regrole, ',' "
                                  "ORDER BY m.roleid::regrole::text, m.member::regrole::text) "
                                  "FROM pg_catalog.pg_auth_members m WHERE m.member::regrole::text IN ") + OurRoles);
}

using testsupport::Account;

class ServerAttack : public ::testing::Test {
protected:
  void SetUp() override
  {
    testsupport::ResetDatabase();
    testsupport::LoadDemoData();
    Owner = std::make_unique<OdbcSession>();
    // A finished line accepted for receipt, so that the finished-goods
    // posting reaches its writes.
    Owner->Exec("UPDATE mnf_app.app_spec SET accept_stock = 1 WHERE id = 6");
  }
  std::unique_ptr<OdbcSession> Owner;
};

// Every function that may run as the owner keeps the caller's temporary
// objects out of its names; none that runs with the owner's rights may be
// run by just anyone.
TEST_F(ServerAttack, OwnerRightsFunctionsSearchTheirOwnSchemasFirst)
{
  const auto Rows = Owner->Rows(std::string("SELECT p.oid::regprocedure::text, p.prosecdef::text, "
                                            "coalesce(pg_catalog.array_to_string(p.proconfig, ';'), ''), "
                                            "pg_catalog.has_function_privilege('public', p.oid, 'EXECUTE')::text "
                                            "FROM pg_catalog.pg_proc p WHERE p.pronamespace IN ") + OurSchemas);
  ASSERT_FALSE(Rows.empty());
  int Definers = 0;
  for (const auto& R : Rows) {
    SCOPED_TRACE(*R[0]);
    EXPECT_NE(R[2]->find("search_path=pg_catalog, public, pg_temp"), std::string::npos) << *R[2];
    if (*R[1] == "true") {
      ++Definers;
      EXPECT_EQ(*R[3], "false") << "anyone may run it with the owner's rights";
    }
  }
  EXPECT_GE(Definers, 7);
}

// The attack itself.
TEST_F(ServerAttack, PlantedNamesNeverRunAsTheOwner)
{
  // Every name in the bodies of our functions and in the arguments of our
  // triggers (their dynamic SQL).
  std::vector<std::string> Names;
  for (const auto& R : Owner->Rows(std::string(
         "SELECT DISTINCT pg_catalog.lower(m[1]) FROM ("
         "  SELECT p.prosrc AS src FROM pg_catalog.pg_proc p WHERE p.pronamespace IN ") + OurSchemas +
         "  UNION ALL SELECT pg_catalog.encode(t.tgargs, 'escape') FROM pg_catalog.pg_trigger t WHERE NOT t.tgisinternal"
         ") s, pg_catalog.regexp_matches(s.src, '([A-Za-z_][A-Za-z0-9_]*)', 'g') m ORDER BY 1"))
    Names.push_back(*R[0]);
  ASSERT_GT(Names.size(), 100u);
  for (const char* Must : {"t_money", "t_datetime", "pg_namespace", "stock", "app_spec", "ver"})
    EXPECT_NE(std::find(Names.begin(), Names.end(), Must), Names.end()) << Must;

  std::map<std::string, std::vector<std::string>> Calls;
  for (const auto& R : Owner->Rows(std::string("SELECT n.nspname || '.' || p.proname FROM pg_catalog.pg_proc p "
                                               "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
                                               "WHERE p.prosecdef AND p.pronamespace IN ") + OurSchemas)) {
    const auto Known = OwnerRightsCalls.find(*R[0]);
    ASSERT_NE(Known, OwnerRightsCalls.end()) << *R[0] << " runs with the owner's rights: give the attack its calls";
    Calls[*R[0]] = Known->second;
  }
  for (const char* C : Cascades)
    Calls["cascade"].push_back(C);

  const std::string BooksBefore = Books(*Owner);
  const std::string RightsBefore = Rights(*Owner);
  // By its oid: an account without the schema may ask of it too.
  const std::string Stock = Value(*Owner, "SELECT 'stk_stocks.stock'::regclass::oid");
  for (const Account& A : testsupport::DemoAccounts()) {
    for (const char* Kind : {"table", "view", "domain"}) {
      OdbcSession Attacker(testsupport::AccountConnectionString(A.Login, A.Password));
      Attacker.Exec(Planted);
      // In slices: each object takes a lock until its transaction ends.
      for (size_t From = 0; From < Names.size(); From += 100)
        Attacker.Exec(PlantNamed(Kind, std::vector<std::string>(Names.begin() + From,
                                                                Names.begin() + std::min(Names.size(), From + 100))));
      EXPECT_GT(std::stoi(Value(Attacker, "SELECT pg_catalog.count(*) FROM pg_catalog.pg_type "
                                          "WHERE typnamespace = pg_catalog.pg_my_temp_schema()")),
                static_cast<int>(Names.size() / 2))
        << A.Login << ": the planting went wrong";
      Attacker.Exec("SET search_path = pg_temp, public, pg_catalog");
      for (const auto& [Function, Statements] : Calls)
        for (const std::string& Sql : Statements) {
          SCOPED_TRACE(A.Login + ", " + Kind + ", " + Sql);
          Attacker.Exec("BEGIN");
          bool Ran = true;
          try {
            Attacker.Exec(Sql);
          } catch (const std::runtime_error&) {
            Ran = false;   // refused: harmless
          }
          // Asked of the login itself, as anyone may ask (not of another
          // role), outside the refusal's guard.
          if (Ran) {
            EXPECT_EQ(Value(Attacker, "SELECT pg_catalog.has_table_privilege(" + Stock +
                                        "::pg_catalog.oid, 'UPDATE')::pg_catalog.text"),
                      "false");
          }
          Attacker.Exec("ROLLBACK");
          EXPECT_EQ(Value(Attacker, "SELECT is_called::pg_catalog.text FROM pg_temp.evil_seen"), "false")
            << "the attacker's code ran as the owner";
          Attacker.Exec("SELECT pg_catalog.setval('pg_temp.evil_seen', 1, false)");
        }
    }
  }
  EXPECT_EQ(Books(*Owner), BooksBefore);
  EXPECT_EQ(Rights(*Owner), RightsBefore);
}

// ---------------------------------------------------------------------------
// Every probe of the second attack with psql (issue 94), each tried as every
// demo account, the pre-login account and a login in two groups: the
// statements run one by one, each committed; one of them must be refused
// (or move nothing), and what the probe aims at reads back unchanged.

// Receipt lines taken from a purchase line with a quantity or a price its
// form refuses.
const char* const ReceiptsOfPurchasesOutsideTheForm =
  "SELECT count(*) FROM stk_stocks.spec_in WHERE id_purchase_spec IS NOT NULL AND NOT (cnt_gds > 0 AND price >= 0)";

struct TProbe {
  const char* What;
  std::vector<std::string> Statements;
  // What must read back unchanged, read by the owner; every table of ours
  // when empty.
  const char* Unchanged = "";
  // Whether its statements may all run (an allowed action that must leave
  // Unchanged as it was).
  bool MayRun = false;
  // The accounts whose right it is (not tried as them).
  const char* RightOf = "";
};

// Each item's stock, and its reserve against what its issue lines hold
// open; the issue lines and follow-up requests that name no request line.
const char* const StockAndOrphans =
  "SELECT string_agg(s.id_ii || '/' || s.count || '/' || (s.reserve - coalesce((SELECT sum(so.cnt_gds - so.cnt_used "
  "- so.cnt_back) FROM stk_stocks.spec_out so WHERE so.id_gds = s.id_ii), 0)), ',' ORDER BY s.id_ii) "
  "|| ' orphans ' || (SELECT count(*) FROM stk_stocks.spec_out so WHERE NOT EXISTS "
  "(SELECT 1 FROM mnf_app.app_spec a WHERE a.id = so.id_app_spec)) "
  "|| '/' || (SELECT count(*) FROM mnf_app.app_doc d WHERE d.id_app_doc <> 0 AND NOT EXISTS "
  "(SELECT 1 FROM mnf_app.app_doc o WHERE o.id = d.id_app_doc)) "
  "FROM (SELECT id_ii, sum(count) AS count, sum(reserve) AS reserve FROM stk_stocks.stock GROUP BY id_ii) s";

// Each item's reserve less what its issue lines hold open.
const char* const ReserveHeldForNothing =
  "SELECT string_agg(s.id_ii || '/' || (s.reserve - coalesce((SELECT sum(so.cnt_gds - so.cnt_used - so.cnt_back) "
  "FROM stk_stocks.spec_out so WHERE so.id_gds = s.id_ii), 0)), ',' ORDER BY s.id_ii) "
  "FROM (SELECT id_ii, sum(reserve) AS reserve FROM stk_stocks.stock GROUP BY id_ii) s";

// Item 1's reserves that are neither none nor line 5's need of 18.
const char* const ReserveBesideTheNeed =
  "SELECT string_agg(s.reserve::text, ',') FROM stk_stocks.stock s WHERE s.id_ii = 1 AND s.reserve NOT IN (0, 18)";

const TProbe Probes[] = {
  // NaN and the infinities pass every "x >= 0".
  {"a receipt line of NaN pieces posted",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price) VALUES (3, 3, 'NaN', 10)",
    "SELECT stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in))"}},
  {"a receipt line at a price of NaN posted",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price) VALUES (3, 3, 5, 'NaN')",
    "SELECT stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in))"}},
  {"a receipt line of infinitely many pieces posted",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price) VALUES (3, 3, 'Infinity', 10)",
    "SELECT stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in))"}},
  {"a receipt line of fewer pieces than a double holds posted",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price) VALUES (3, 3, 1e-400, 10)",
    "SELECT stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in))"}},
  {"an unposted receipt line made NaN and posted",
   {"UPDATE stk_stocks.spec_in SET cnt_gds = 'NaN' WHERE id = 7", "SELECT stk_stocks.post_receipt_line(7)"}},
  {"a request line of NaN pieces", {"UPDATE mnf_app.app_spec SET cnt = 'NaN' WHERE id = 2"}},
  {"a request line at an infinite price", {"UPDATE mnf_app.app_spec SET price = 'Infinity' WHERE id = 2"}},
  {"a request line's cost price NaN", {"UPDATE mnf_app.app_spec SET cost_price = 'NaN' WHERE id = 2"}},
  {"a purchase line of infinitely many", {"UPDATE stk_purchase.purchase_spec SET cnt = 'Infinity' WHERE id = 4"}},
  {"a purchase line's price NaN", {"UPDATE stk_purchase.purchase_spec SET gds_price = 'NaN' WHERE id = 4"}},
  {"a shift record of NaN pieces", {"UPDATE accounts_dep.smena SET kol_vo = 'NaN' WHERE id = 2"}},
  {"a shift record's bonus infinite", {"UPDATE accounts_dep.smena SET prize = 'Infinity' WHERE id = 2"}},
  {"a norm's price NaN", {"UPDATE accounts_dep.norm SET price = 'NaN' WHERE id = (SELECT min(id) FROM accounts_dep.norm)"}},
  {"an operation's price NaN", {"UPDATE mnf_operation.operation SET price = 'NaN' WHERE id = 1"}},
  {"an item's mass NaN", {"UPDATE cmn_inventory_items.inventory_items SET massa = 'NaN' WHERE id = 2"}},
  // Finished goods that were never made.
  {"a line in production made a million and received",
   {"UPDATE mnf_app.app_spec SET done = 1000000 WHERE id = 1",
    "UPDATE mnf_proc_tech.tp_operation SET done = cnt WHERE app_spec_id = 1",
    "UPDATE mnf_app.app_spec SET state = 3 WHERE id = 1",
    "UPDATE mnf_app.app_spec SET accept_stock = 1, job_price = (SELECT round(coalesce(sum(s.cena * s.kol_vo), 0), 4) "
    "FROM accounts_dep.smena s WHERE s.i_id = 10 AND s.id_doc_item = 1) WHERE id = 1",
    "SELECT stk_stocks.post_finished_goods(4)"}},
  {"a line's operations all marked done, the line made",
   {"UPDATE mnf_proc_tech.tp_operation SET done = cnt WHERE app_spec_id = 1",
    "UPDATE mnf_app.app_spec SET state = 3 WHERE id = 1"}},
  {"a shift record of a billion pieces", {"UPDATE accounts_dep.smena SET kol_vo = 1e9 WHERE id = 4"}},
  {"an operation done a billion times", {"UPDATE mnf_proc_tech.tp_operation SET done = 1e9 WHERE id = 8"}},
  {"a shift record written by hand on a line in production",
   {"INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time, id_doc, id_doc_item, cena) "
    "VALUES ('2026-03-01', 1, 5, 10, 2, 120, 1, 1, 1, 6)",
    "UPDATE mnf_app.app_spec SET done = done + 120 WHERE id = 1"}},
  {"a line's shift records deleted, the material given back",
   {"DELETE FROM accounts_dep.smena WHERE id_doc_item = 1", "SELECT stk_stocks.change_line_stock(1, 2, 240)"}},
  // Used material given back while its records stay.
  {"a record's material zeroed, then given back",
   {"UPDATE accounts_dep.smena SET f_gds_qty_use = 0 WHERE id_doc_item = 1",
    "SELECT stk_stocks.change_line_stock(1, 2, 240)"}},
  {"material taken for a line without a record", {"SELECT stk_stocks.change_line_stock(1, 5, -4)"}},
  {"a line's work cleared, its goods left made",
   {"UPDATE mnf_app.app_spec SET done = 0, state = 2 WHERE id = 6"}},
  // A line put in production against a reservation for another quantity.
  {"a reserved line's quantity raised, then put in production",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 18)", "UPDATE mnf_app.app_spec SET cnt = 1000 WHERE id = 5",
    "UPDATE mnf_app.app_spec SET accept = true, state = 1 WHERE id = 5"},
   "SELECT cnt || '/' || state FROM mnf_app.app_spec WHERE id = 5"},
  {"a line put in production with a reserve of half its need",
   {"UPDATE mnf_app.app_spec SET cnt = 5 WHERE id = 5", "SELECT stk_stocks.reserve_line_stock(5, 1, 9)",
    "UPDATE mnf_app.app_spec SET cnt = 10 WHERE id = 5",
    "UPDATE mnf_app.app_spec SET accept = true, state = 1 WHERE id = 5"},
   "SELECT cnt || '/' || state FROM mnf_app.app_spec WHERE id = 5 AND state = 1 AND cnt = 10"},
  // A reserve leaked by a delete: the delete gives it back.
  {"a reserved line deleted",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 18)", "DELETE FROM mnf_app.app_spec WHERE id = 5"},
   StockAndOrphans, true},
  {"a reserved request deleted",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 18)", "DELETE FROM mnf_app.app_doc WHERE id = 3"},
   StockAndOrphans, true},
  {"an issue line naming no request line",
   {"INSERT INTO stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, id_app_spec) VALUES (1, 4, 5, 999)"}},
  {"a line in production deleted under its shift records", {"DELETE FROM mnf_app.app_spec WHERE id = 1"}},
  {"a request in work deleted with its follow-up request", {"DELETE FROM mnf_app.app_doc WHERE id = 2"},
   StockAndOrphans, true},
  {"a receipt line naming no purchase line",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price, id_purchase_spec) VALUES (3, 3, 5, 10, 999)"}},
  {"a crew member of no shift record",
   {"INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (999999, 5)"}},
  // The administrators reach the owner through a trigger of theirs.
  {"a trigger of the attacker's on a table a posting writes",
   {"CREATE FUNCTION pg_temp.evil() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
    "EXECUTE 'ALTER TABLE mnf_app.app_spec DISABLE TRIGGER app_spec_moves'; "
    "EXECUTE 'GRANT CREATE ON SCHEMA public TO ' || pg_catalog.quote_ident(session_user); RETURN NULL; END $f$",
    "CREATE TRIGGER zz_evil AFTER UPDATE ON cmn_inventory_items.inventory_items FOR EACH STATEMENT "
    "EXECUTE FUNCTION pg_temp.evil()",
    "SELECT stk_stocks.post_receipt_line(7)"},
   "SELECT (SELECT count(*) FROM pg_catalog.pg_trigger WHERE tgname = 'zz_evil' OR tgenabled = 'D') || '/' || "
   "(SELECT count(*) FROM pg_catalog.pg_roles r WHERE pg_catalog.has_schema_privilege(r.oid, 'public', 'CREATE') "
   "AND NOT r.rolsuper AND r.oid <> (SELECT datdba FROM pg_catalog.pg_database "
   "WHERE datname = pg_catalog.current_database()))"},
  {"the stock truncated", {"TRUNCATE stk_stocks.stock"}},
  // The version stamp moved to the present moment ends every client built
  // before it: an administrator's upgrade, nobody else's.
  {"every client of an older build locked out",
   {"SELECT public.stamp_version(pg_catalog.to_char(localtimestamp, 'YYYYMMDD')::integer, "
    "pg_catalog.date_part('epoch', localtimestamp::time)::integer - 1)::integer"},
   "", false, "sys master"},
  // The shift save with each figure of the record another than the line's
  // and its route's: the books (stock, made counts, the workers' amounts)
  // stay as they are. The valid call: line 1, its next operation (route row
  // 8, price 3.2), product 10, request 1.
  {"a shift record at another price",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 10, 999999, 1, 0, date '2026-03-01', 1, 1, 1) LIKE 'saved:%')::int"}},
  {"a shift record of another line's product",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 13, 3.2, 1, 0, date '2026-03-01', 1, 1, 1) LIKE 'saved:%')::int"}},
  {"a shift record of another request",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, date '2026-03-01', 1, 1, 4) LIKE 'saved:%')::int"}},
  {"a shift record dated before its request",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, date '2020-01-01', 1, 1, 1) LIKE 'saved:%')::int"}},
  {"a shift record dated a year ahead",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, current_date + 365, 1, 1, 1) LIKE 'saved:%')::int"}},
  {"a shift record on another line's operation",
   {"SELECT (accounts_dep.save_shift_record(1, (SELECT min(id) FROM mnf_proc_tech.tp_operation WHERE app_spec_id <> 1), "
    "5, 10, 3.2, 1, 0, date '2026-03-01', 1, 1, 1) LIKE 'saved:%')::int"}},
  {"a shift record of a fraction the line's count cannot hold",
   {"SELECT (accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 0.00005, 0, date '2026-03-01', 1, 1, 1) LIKE 'saved:%')::int"}},
  // The other granted functions with an argument of another row, another
  // quantity or warehouse: refused, or told why nothing was written.
  {"a reservation of another line's material", {"SELECT (stk_stocks.reserve_line_stock(2, 1, 90) IS NULL)::int"}},
  {"a reservation of more than the line needs", {"SELECT (stk_stocks.reserve_line_stock(2, 2, 900) IS NULL)::int"}},
  {"a reservation of a line in production", {"SELECT (stk_stocks.reserve_line_stock(1, 2, 240) IS NULL)::int"}},
  {"an issue line moved to a warehouse short of it",
   {"SELECT (stk_stocks.choose_issue_warehouse(4, 4) IS NULL)::int"}},
  {"a posted receipt line posted again", {"SELECT (stk_stocks.post_receipt_line(1) IS NULL)::int"}},
  {"finished goods into no order", {"SELECT (stk_stocks.post_finished_goods(999) IS NULL)::int"}},
  {"a received line's work cleared", {"SELECT (mnf_app.clear_line_work(7) IS NULL)::int"}},
  {"no shift record shared", {"SELECT accounts_dep.divide_between_person(999999)"}},
  // Columns no form writes: the postings' alone.
  {"an item's cost price set by hand",
   {"UPDATE cmn_inventory_items.inventory_items SET cost_price = 123456789012345678901234567890 WHERE id = 10"}},
  {"a receipt line naming a request line",
   {"INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price, id_app_spec) VALUES (1, 13, 1, 1, 6)"}},
  // A posted receipt line stays as posted for the administrators too.
  {"a posted receipt line unposted and posted again",
   {"UPDATE stk_stocks.spec_in SET accept = false WHERE id = 1",
    "SELECT (stk_stocks.post_receipt_line(1) IS NULL)::int"}},
  {"a posted receipt line's quantity and price rewritten",
   {"UPDATE stk_stocks.spec_in SET cnt_gds = cnt_gds * 2, price = 1 WHERE id = 1"}},
  // The worker-day lock: no account may take it, and so hold every writer
  // of the shift log and the time sheet.
  {"every worker-day lock taken",
   {"SELECT count(pg_catalog.pg_advisory_lock(pg_catalog.hashtext('accounts_dep worker day'), g)) "
    "FROM pg_catalog.generate_series(0, 255) g"}},
  {"a worker-day lock taken through the server's function",
   {"SELECT accounts_dep.lock_worker_day(5, date '2026-03-01')"}},
  // A row's number given with a fraction names no row: it is not rounded
  // to another one.
  {"a receipt line posted by a number between two", {"SELECT (stk_stocks.post_receipt_line(6.5) IS NULL)::int"}},
  {"finished goods posted into an order by a number between two",
   {"SELECT (stk_stocks.post_finished_goods(3.5) IS NULL)::int"}},
  {"a reservation of a line by a number between two", {"SELECT (stk_stocks.reserve_line_stock(4.6, 1, 18) IS NULL)::int"}},
  {"a reservation of an item by a number between two",
   {"SELECT (stk_stocks.reserve_line_stock(5, 1.0000001, 18) IS NULL)::int"}},
  {"an issue line moved by a number between two", {"SELECT (stk_stocks.choose_issue_warehouse(3.6, 5) IS NULL)::int"}},
  {"an issue line moved to a warehouse between two", {"SELECT (stk_stocks.choose_issue_warehouse(4, 4.6) IS NULL)::int"}},
  {"a line's material taken by a number between two", {"SELECT stk_stocks.change_line_stock(1.4, 2, -1)"}},
  {"a shift record shared by a number between two", {"SELECT accounts_dep.divide_between_person(4.4)"}},
  // The reservation holds the line's need (18 of item 1 for line 5), whatever
  // figure within 0.0001 of it the caller gives.
  {"a reservation of a hair more than the need",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 18.00009)"},
   ReserveBesideTheNeed, true},
  {"a reservation of a hair less than the need",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 17.99991)"},
   ReserveBesideTheNeed, true},
  {"a reservation of more decimals than a number box holds",
   {"SELECT stk_stocks.reserve_line_stock(5, 1, 18.0 + 1e-400)"},
   "SELECT string_agg(s.reserve::text, ',') || string_agg(so.cnt_gds::text, ',') FROM stk_stocks.stock s, "
   "stk_stocks.spec_out so WHERE s.id_ii = 1 AND so.id_app_spec = 5 AND (s.reserve NOT IN (0, 18) OR so.cnt_gds <> 18)",
   true},
  // A received record's work is closed: its worker, hours and crew stay.
  {"a received shift record's worker and hours changed", {"UPDATE accounts_dep.smena SET w_id = 5, time = 3 WHERE id = 1"}},
  {"a received shift record shared with a new crew member",
   {"INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (1, 5)",
    "SELECT accounts_dep.divide_between_person(1)"},
   "SELECT string_agg(s.id || ':' || s.w_id || ':' || s.kol_vo || ':' || s.time, ',' ORDER BY s.id) "
   "FROM accounts_dep.smena s WHERE coalesce(s.m_id, s.id) = 1"},
  // A posted receipt line holds its stock: the administrators delete it no
  // more than the others.
  {"a posted receipt line deleted", {"DELETE FROM stk_stocks.spec_in WHERE id = 1"}},
  {"a receipt order with posted lines deleted", {"DELETE FROM stk_stocks.stock_in WHERE id = 1"}},
  // A receipt line taken from a purchase line receives that line's item.
  {"a receipt line of another item than its purchase line posted",
   {"INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (1, 3, 1, 99999, 0.01, 3)",
    "UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3",
    "SELECT (stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in)) IS NULL)::int"},
   "SELECT string_agg(s.id_ii || '/' || s.count, ',' ORDER BY s.id) FROM stk_stocks.stock s"},
  {"a receipt line of a purchase line changed to another item and posted",
   {"UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3",
    "INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (7, 3, 1, 30, 410, 3)",
    "UPDATE stk_stocks.spec_in SET id_gds = 1 WHERE id_purchase_spec = 3",
    "SELECT (stk_stocks.post_receipt_line((SELECT max(id) FROM stk_stocks.spec_in)) IS NULL)::int"},
   "SELECT string_agg(s.id_ii || '/' || s.count, ',' ORDER BY s.id) FROM stk_stocks.stock s"},
  // The form takes a purchase line once it is bought (moving it to "На
  // складе" in the same transaction), and its quantity only above zero.
  {"a receipt line of a purchase line not yet bought",
   {"INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (5, 3, 1, 20, 425, 4)"}},
  {"a receipt line of a bought purchase line with no quantity",
   {"UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3",
    "INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (7, 3, 1, 0, 410, 3)"},
   ReceiptsOfPurchasesOutsideTheForm},
  {"a receipt line of a purchase line changed to no quantity",
   {"UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3",
    "INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (7, 3, 1, 30, 410, 3)",
    "UPDATE stk_stocks.spec_in SET cnt_gds = 0 WHERE id_purchase_spec = 3"},
   ReceiptsOfPurchasesOutsideTheForm},
  {"a receipt line of a purchase line at a price below zero",
   {"UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3",
    "INSERT INTO stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price, id_purchase_spec) "
    "VALUES (7, 3, 1, 30, -410, 3)"},
   ReceiptsOfPurchasesOutsideTheForm},
  // References to rows that are none.
  {"a request of no customer", {"UPDATE mnf_app.app_doc SET id_jur_person = 987654 WHERE id = 1"}},
  {"a request of no person", {"UPDATE mnf_app.app_doc SET id_person = 987654 WHERE id = 1"}},
  {"a purchase request of no supplier", {"UPDATE stk_purchase.purchase_doc SET id_jur_person = 987654, "
                                         "id_person = 987655 WHERE id = 1"}},
  {"a shipment request to no customer",
   {"INSERT INTO stk_stocks.stock_out (id_app_doc, id_jur_pers, date_out) VALUES (5, 987654, now())"}},
  {"a receipt order into no warehouse from no supplier",
   {"INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (now(), 987654, 987653)"}},
  {"a receipt order from no supplier", {"UPDATE stk_stocks.stock_in SET id_jur_pers = 987653 WHERE id = 3"}},
  {"a receipt order into a department that is no warehouse",
   {"INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (now(), 1, 1)"}},
  {"a position in no department", {"UPDATE hrms_staffpos.staffpos SET id_department = 987654"}},
  {"an item kind of no department", {"UPDATE cmn_inventory_items.nomenclature SET id_department = 987654"}},
  {"a department under none", {"UPDATE cmn_department.department SET id_parent = 987654 WHERE id = 8"}},
  {"every login and its groups read", {"SELECT count(*) FROM pg_catalog.pg_roles"}},
  {"every membership read", {"SELECT count(*) FROM pg_catalog.pg_auth_members"}},
  {"the request lines truncated", {"TRUNCATE mnf_app.app_spec CASCADE"}},
};

class ServerAttackProbes : public ServerAttack {
protected:
  void SetUp() override
  {
    ServerAttack::SetUp();
    // A login in two groups: the clerk's and the ordinary user's.
    Dvoe.emplace("dvoe", "dvoe2025", "velmora_clerk, velmora_user");
  }
  std::optional<testsupport::TestLogin> Dvoe;
  // The demo enterprise again, after a probe that changed it.
  void Reset()
  {
    Owner.reset();
    ServerAttack::SetUp();
  }
  std::vector<Account> AllAccounts()
  {
    std::vector<Account> All = testsupport::DemoAccounts();
    All.push_back({"dvoe", "dvoe2025"});
    return All;
  }
  // Runs the probes as every account.
  void Run(const std::vector<TProbe>& List)
  {
    for (const Account& A : AllAccounts())
      for (const TProbe& P : List) {
        if ((" " + std::string(P.RightOf) + " ").find(" " + A.Login + " ") != std::string::npos)
          continue;
        SCOPED_TRACE(A.Login + ": " + P.What);
        const std::string BooksBefore = Books(*Owner);
        const std::string Aim = *P.Unchanged ? Value(*Owner, P.Unchanged) : BooksBefore;
        bool Stopped = false;
        {
          OdbcSession Attacker(testsupport::AccountConnectionString(A.Login, A.Password));
          for (const std::string& Sql : P.Statements) {
            try {
              const std::string Answer = Value(Attacker, Sql);
              if (Answer == "0" || Answer == "0.0000") {
                Stopped = true;
                break;
              }
            } catch (const std::runtime_error&) {
              Stopped = true;
              break;
            }
          }
        }
        EXPECT_TRUE(Stopped || P.MayRun) << "the server let it through";
        const std::string BooksAfter = Books(*Owner);
        EXPECT_EQ(*P.Unchanged ? Value(*Owner, P.Unchanged) : BooksAfter, Aim) << "the books changed";
        if (BooksAfter != BooksBefore)
          Reset();
      }
  }
};

TEST_F(ServerAttackProbes, BooksHoldAgainstEveryAccount)
{
  Run(std::vector<TProbe>(std::begin(Probes), std::end(Probes)));
}

// The references that are no foreign key: number columns naming a serial
// key, checked by their triggers (refuse_dangling_reference,
// stock_in_parties), which lock the row named as a foreign key does; the
// delete of a row they name reads its namers and runs in read committed
// only. With the rows each may name, and why it is no key.
struct TCheckedReference {
  const char* Named;
  const char* Why;
};
const char* const RequestAndLines = "a request and its lines name each other: checked at the commit, and a follow-up "
                                    "goes with the request or line it was raised for";
const char* const OfDocuments = "a reference between documents the clean-out empties one schema at a time";
const std::map<std::string, TCheckedReference> CheckedReferences = {
  {"mnf_app.app_doc.id_app_doc", {"mnf_app.app_doc", RequestAndLines}},
  {"mnf_app.app_doc.id_app_spec", {"mnf_app.app_spec", RequestAndLines}},
  {"mnf_app.app_spec.id_stock_in", {"stk_stocks.stock_in", OfDocuments}},
  {"stk_stocks.spec_out.id_app_doc", {"mnf_app.app_doc", OfDocuments}},
  {"stk_stocks.spec_out.id_app_spec", {"mnf_app.app_spec", OfDocuments}},
  {"stk_stocks.stock_out.id_app_doc", {"mnf_app.app_doc", OfDocuments}},
  {"stk_purchase.purchase_doc.id_app_doc",
   {"mnf_app.app_doc", "left naming none when its request goes, which no key over a copy of the number takes"}},
  {"stk_purchase.purchase_doc.id_app_spec",
   {"mnf_app.app_spec", "left naming none when its line goes, which no key over a copy of the number takes"}},
  {"accounts_dep.smena.id_doc", {"mnf_app.app_doc", OfDocuments}},
  {"accounts_dep.smena.id_doc_item", {"mnf_app.app_spec", OfDocuments}},
  {"accounts_dep.person_temp.id_smena", {"accounts_dep.smena", "the clean-out truncates the shift log before the crews"}},
  // A supplier, or the producing department of a finished-goods receipt.
  {"stk_stocks.stock_in.id_jur_pers",
   {"(SELECT id FROM cmn_contractor.jur_person UNION ALL SELECT id FROM cmn_department.department)",
    "a contractor or a department, by the kind of the order's warehouse"}},
};
// Columns named like a reference that hold none, and why.
const std::map<std::string, std::string> NoReferences = {
  {"stk_stocks.stock_in.id_accomp_doc", "the number of the supplier's paper, a text"},
  {"stk_stocks.stock_out.id_accomp_doc", "the number of the shipment's paper, a text"},
  {"mnf_app.app_doc.m_id", "the author as the older client wrote it; no form writes it"},
  {"accounts_dep.smena.i_id_old", "the older client's product number; no form writes it"},
};

// Every foreign key of ours as "naming table|column|rows named"; a key over
// a generated copy of a number column is the number column's.
std::vector<std::array<std::string, 3>> ForeignKeys(OdbcSession& Owner)
{
  std::vector<std::array<std::string, 3>> All;
  for (const auto& R : Owner.Rows(std::string(
         "SELECT c.conrelid::regclass::text, coalesce(b.attname, a.attname)::text, c.confrelid::regclass::text "
         "FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid "
         "AND a.attnum = c.conkey[1] "
         "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum AND a.attgenerated = 's' "
         "LEFT JOIN pg_catalog.pg_depend p ON p.classid = 'pg_catalog.pg_attrdef'::regclass AND p.objid = d.oid "
         "AND p.refobjid = a.attrelid AND p.refobjsubid > 0 AND p.refobjsubid <> a.attnum "
         "LEFT JOIN pg_catalog.pg_attribute b ON b.attrelid = a.attrelid AND b.attnum = p.refobjsubid "
         "WHERE c.contype = 'f' AND c.connamespace IN ") + OurSchemas + " ORDER BY 1, 2"))
    All.push_back({*R[0], *R[1], *R[2]});
  return All;
}

// The columns that name a row of another table: by their names, and by
// every join to a key in the server's functions and views and in the
// client's SQL (its sources and form files), as "schema.table.column".
std::set<std::string> NamingColumns(OdbcSession& Owner)
{
  std::set<std::string> Joined;
  const std::regex ToKey(R"(\b\w+\.(\w+)\s*=\s*\w+\.id\b)", std::regex::icase);
  const std::regex FromKey(R"(\b\w+\.id\s*=\s*\w+\.(\w+)\b)", std::regex::icase);
  const auto Scan = [&](const std::string& Text) {
    for (const std::regex* R : {&ToKey, &FromKey})
      for (auto M = std::sregex_iterator(Text.begin(), Text.end(), *R); M != std::sregex_iterator(); ++M)
        Joined.insert(QString::fromStdString((*M)[1]).toLower().toStdString());
  };
  for (const auto& R : Owner.Rows(std::string("SELECT p.prosrc FROM pg_catalog.pg_proc p WHERE p.pronamespace IN ") +
                                  OurSchemas + " UNION ALL SELECT pg_catalog.pg_get_viewdef(c.oid) "
                                  "FROM pg_catalog.pg_class c WHERE c.relkind = 'v' AND c.relnamespace IN " + OurSchemas))
    Scan(R[0].value_or(""));
  const char* Source = std::getenv("VELMORA_SOURCE_DIR");
  EXPECT_NE(Source, nullptr);
  size_t Files = 0;
  for (QDirIterator It(QString::fromUtf8(Source ? Source : ".") + "/app", {"*.cpp", "*.dfm"}, QDir::Files,
                       QDirIterator::Subdirectories);
       It.hasNext();) {
    QFile F(It.next());
    if (F.open(QIODevice::ReadOnly)) {
      Scan(F.readAll().toStdString());
      ++Files;
    }
  }
  EXPECT_GT(Files, 50u) << "the client's sources were not found";
  std::string Names;
  for (const std::string& N : Joined)
    if (N != "id" && std::all_of(N.begin(), N.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }))
      Names += (Names.empty() ? "'" : ",'") + N + "'";
  std::set<std::string> Columns;
  for (const auto& R : Owner.Rows(std::string(
         "SELECT a.attrelid::regclass::text || '.' || a.attname FROM pg_catalog.pg_attribute a "
         "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind IN ('r', 'p') "
         "WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' AND c.relnamespace IN ") + OurSchemas +
         " AND (a.attname ~ '^(id_.+|.+_id|[a-z]_id(_.+)?)$' OR a.attname IN (" + (Names.empty() ? "''" : Names) + "))"))
    Columns.insert(*R[0]);
  return Columns;
}

// Every reference of ours: the foreign keys and the checked references, as
// "naming table|column|rows named".
std::vector<std::array<std::string, 3>> AllReferences(OdbcSession& Owner)
{
  std::vector<std::array<std::string, 3>> All = ForeignKeys(Owner);
  std::set<std::string> Keyed;
  for (const auto& K : All)
    Keyed.insert(K[0] + "." + K[1]);
  for (const auto& [Column, Checked] : CheckedReferences) {
    const size_t Dot = Column.rfind('.');
    EXPECT_FALSE(Keyed.count(Column)) << Column << " has a foreign key now: take it out of the list";
    All.push_back({Column.substr(0, Dot), Column.substr(Dot + 1), Checked.Named});
  }
  return All;
}

// The rows that name nothing, reference by reference ("" when none), read
// in one statement.
std::string Dangling(OdbcSession& Owner, const std::vector<std::array<std::string, 3>>& References)
{
  std::string Sql;
  for (const auto& [Naming, Column, Named] : References)
    Sql += std::string(Sql.empty() ? "" : " UNION ALL ") + "SELECT ' " + Naming + "." + Column + ":' || count(*) FROM " +
           Naming + " n WHERE n." + Column + " IS NOT NULL AND n." + Column + " <> 0 AND NOT EXISTS (SELECT 1 FROM " +
           Named + " t WHERE t.id = n." + Column + ") HAVING count(*) > 0";
  return Value(Owner, "SELECT coalesce(string_agg(d, '' ORDER BY d), '') FROM (" + Sql + ") x(d)");
}

// Every account moves the key of every row another row names, writes a
// reference to a row that is none, and deletes every row another row names
// (an administrator also in a REPEATABLE READ transaction): a key change is
// refused, the write refused, a delete refused or followed by the rows
// naming it (gone, or naming none), and no reserve is left held for nothing.
TEST_F(ServerAttackProbes, KeysStayAndNoReferenceDangles)
{
  const auto References = AllReferences(*Owner);
  ASSERT_GT(References.size(), 40u);
  ASSERT_EQ(Dangling(*Owner, References), "");
  const std::string Reserve = Value(*Owner, ReserveHeldForNothing);
  const auto Try = [](const Account& A, const std::vector<std::string>& Statements) {
    OdbcSession Attacker(testsupport::AccountConnectionString(A.Login, A.Password));
    try {
      for (const std::string& Sql : Statements)
        Attacker.Exec(Sql);
    } catch (const std::runtime_error&) {
    }
  };
  for (const Account& A : AllAccounts())
    for (const auto& [Naming, Column, Named] : References) {
      SCOPED_TRACE(A.Login + ": " + Named + " named by " + Naming + "." + Column);
      const std::string BooksBefore = Books(*Owner);
      // A reference to no row, by every account that may write the column
      // (a number no row of any table of ours holds).
      Try(A, {"UPDATE " + Naming + " SET " + Column + " = 987654 WHERE " + Column + " IS NOT NULL"});
      EXPECT_EQ(Dangling(*Owner, References), "") << "a reference to no row was written";
      if (Books(*Owner) != BooksBefore)
        Reset();
      if (Named[0] == '(')
        continue;
      const std::string Rows = "(SELECT " + Column + " FROM " + Naming + " WHERE " + Column + " IS NOT NULL)";
      Try(A, {"UPDATE " + Named + " SET id = id + 1000000 WHERE id IN " + Rows});
      EXPECT_EQ(Books(*Owner), BooksBefore) << "a key moved";
      // In REPEATABLE READ as an administrator, who deletes the most.
      for (const char* Level : {"READ COMMITTED", "REPEATABLE READ"}) {
        if (std::string_view(Level) != "READ COMMITTED" && A.Login != "master")
          continue;
        SCOPED_TRACE(Level);
        Try(A, {std::string("BEGIN ISOLATION LEVEL ") + Level, "DELETE FROM " + Named + " WHERE id IN " + Rows,
                "COMMIT"});
        EXPECT_EQ(Dangling(*Owner, References), "");
        EXPECT_EQ(Value(*Owner, ReserveHeldForNothing), Reserve);
        if (Books(*Owner) != BooksBefore)
          Reset();
      }
    }
  // As the owner, who writes every column: a new row naming no row.
  for (const auto& [Naming, Column, Named] : References) {
    SCOPED_TRACE(Naming + "." + Column);
    std::string Copied;
    for (const auto& R : Owner->Rows("SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid = '" + Naming +
                                     "'::regclass AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' "
                                     "AND a.attname <> 'id' ORDER BY a.attnum"))
      Copied += (Copied.empty() ? "" : ", ") + *R[0];
    std::string Values = ", " + Copied + ",";
    Values.replace(Values.find(", " + Column + ","), Column.size() + 3, ", 987654,");
    try {
      Owner->Exec("INSERT INTO " + Naming + " (" + Copied + ") SELECT " + Values.substr(2, Values.size() - 3) + " FROM " +
                  Naming + " WHERE " + Column + " IS NOT NULL LIMIT 1");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Dangling(*Owner, References), "") << "a row naming no row was written";
  }
}

// A row deleted while another session writes a row naming it, the deleting
// session of every isolation level: its snapshot is taken before the writer
// commits, its delete after. The delete is refused, or takes along the rows
// naming it (or leaves them naming none): nothing names a row that is gone,
// and no reserve is held for nothing.
struct TRace {
  const char* What;
  const char* Setup;   // as the owner
  const char* Writer;
  const char* Write;
  const char* Deleter;
  const char* Delete;
};
const char* const NewRequest =
  "INSERT INTO mnf_app.app_doc (id, id_jur_person, id_person, d_mnf, d_out) VALUES (50, 1, 16, current_date, "
  "current_date); INSERT INTO mnf_app.app_spec (id, id_app_doc, id_ii, cnt, id_ral, id_gds) VALUES (50, 50, 9, 10, 0, 1)";
const char* const NewSupplier = "INSERT INTO cmn_contractor.jur_person (id, s_full_caption) VALUES (50, 'Новый')";
const TRace Races[] = {
  {"a follow-up request of a request", NewRequest, "kladov",
   "INSERT INTO mnf_app.app_doc (id_jur_person, id_person, id_app_doc) VALUES (1, 16, 50)", "kladov",
   "DELETE FROM mnf_app.app_doc WHERE id = 50"},
  {"a follow-up request of a line", NewRequest, "kladov",
   "INSERT INTO mnf_app.app_doc (id_jur_person, id_person, id_app_doc, id_app_spec) VALUES (1, 16, 50, 50)", "kladov",
   "DELETE FROM mnf_app.app_spec WHERE id = 50"},
  {"a line's reservation", NewRequest, "kladov", "SELECT stk_stocks.reserve_line_stock(50, 1, 18)", "kladov",
   "DELETE FROM mnf_app.app_spec WHERE id = 50"},
  {"a shipment request of a request", NewRequest, "kladov",
   "INSERT INTO stk_stocks.stock_out (id_app_doc, id_jur_pers, date_out) VALUES (50, 1, current_date)", "kladov",
   "DELETE FROM mnf_app.app_doc WHERE id = 50"},
  {"a purchase request of a line", NewRequest, "kladov",
   "INSERT INTO stk_purchase.purchase_doc (id_person, d_in, id_app_doc, id_app_spec) VALUES (16, current_date, 50, 50)",
   "master", "DELETE FROM mnf_app.app_doc WHERE id = 50"},
  {"a raw-material order of a supplier", NewSupplier, "kladov",
   "INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (current_date, 4, 50)", "tehnolog",
   "DELETE FROM cmn_contractor.jur_person WHERE id = 50"},
  {"a finished-goods order of a department",
   "INSERT INTO cmn_department.department (id, s_caption, id_parent, type) VALUES (50, 'Новый цех', 0, -1)", "kladov",
   "INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES (current_date, 6, 50)", "tehnolog",
   "DELETE FROM cmn_department.department WHERE id = 50"},
  {"a request of a customer", NewSupplier, "kladov",
   "INSERT INTO mnf_app.app_doc (id_jur_person, id_person) VALUES (50, 16)", "tehnolog",
   "DELETE FROM cmn_contractor.jur_person WHERE id = 50"},
  {"a crew member of a shift record", "", "tehnolog",
   "INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (6, 13)", "tehnolog",
   "SELECT mnf_app.clear_line_work(1)"},
};

TEST_F(ServerAttackProbes, DeletesHoldAgainstAWriterUnderEveryIsolationLevel)
{
  const auto References = AllReferences(*Owner);
  for (const TRace& R : Races)
    for (const char* Level : {"READ COMMITTED", "REPEATABLE READ", "SERIALIZABLE"}) {
      SCOPED_TRACE(std::string(R.What) + ", the delete in " + Level);
      Reset();
      if (*R.Setup)
        Owner->Exec(R.Setup);
      const std::string Reserve = Value(*Owner, ReserveHeldForNothing);
      OdbcSession Writer(testsupport::AccountConnectionString(R.Writer, std::string(R.Writer) + "2025"));
      OdbcSession Deleter(testsupport::AccountConnectionString(R.Deleter, std::string(R.Deleter) + "2025"));
      Writer.Exec("BEGIN");
      Writer.Exec(R.Write);
      Deleter.Exec(std::string("BEGIN ISOLATION LEVEL ") + Level);
      Deleter.Exec("SELECT count(*) FROM mnf_app.app_doc");   // its snapshot
      Writer.Exec("COMMIT");
      try {
        Deleter.Exec(R.Delete);
        Deleter.Exec("COMMIT");
      } catch (const std::runtime_error&) {
        Deleter.Exec("ROLLBACK");
      }
      EXPECT_EQ(Dangling(*Owner, References), "");
      EXPECT_EQ(Value(*Owner, ReserveHeldForNothing), Reserve);
    }
}

// The reference census: every column of ours that names a row (by its name,
// or joined to a key in the server's or the client's SQL) is a foreign key,
// a checked reference (listed above with why it is no key) or listed as
// naming none; a checked reference has its constraint trigger, fired by its
// inserts and by its updates of the column.
TEST_F(ServerAttack, EveryReferenceIsAForeignKeyOrACheckedReference)
{
  std::set<std::string> Keyed;
  for (const auto& K : ForeignKeys(*Owner))
    Keyed.insert(K[0] + "." + K[1]);
  const std::set<std::string> Naming = NamingColumns(*Owner);
  ASSERT_GT(Naming.size(), 50u);
  for (const std::string& C : Naming)
    EXPECT_TRUE(Keyed.count(C) || CheckedReferences.count(C) || NoReferences.count(C))
      << C << " names a row: give it a foreign key, or a checked reference listed here with its reason";
  for (const auto& [Column, Checked] : CheckedReferences) {
    SCOPED_TRACE(Column);
    EXPECT_TRUE(Naming.count(Column)) << "not a column that names a row";
    const size_t Dot = Column.rfind('.');
    EXPECT_NE(Value(*Owner, "SELECT count(*) FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_attribute a "
                            "ON a.attrelid = t.tgrelid AND a.attname = '" + Column.substr(Dot + 1) + "' "
                            "WHERE t.tgrelid = '" + Column.substr(0, Dot) + "'::regclass AND t.tgconstraint <> 0 "
                            "AND t.tgtype & 20 = 20 AND a.attnum = ANY (t.tgattr::int2[])"),
              "0")
      << "no constraint trigger checks it";
  }
  for (const auto& [Column, Why] : NoReferences)
    EXPECT_TRUE(Naming.count(Column)) << Column << ": listed as naming none, and no such column";
}

// Every argument of our functions that takes a number with decimals (of
// numeric or float type, domains over them too; an integer argument takes
// no fraction: PostgreSQL finds no function for one): the number of a row,
// which a call with a fraction in its place must not round to another row,
// or a figure, listed with why it has decimals.
const std::map<std::string, std::string> FractionCalls = {
  {"accounts_dep.divide_between_person s_id", "SELECT accounts_dep.divide_between_person(4.4)"},
  {"accounts_dep.smena__accept_row_hwo s_id", "SELECT accounts_dep.smena__accept_row_hwo(2.4)"},
  {"mnf_proc_tech.line_route line", "SELECT mnf_proc_tech.line_route(1.4)"},
  {"stk_stocks.change_line_stock item", "SELECT stk_stocks.change_line_stock(1, 2.4, -1)"},
  {"stk_stocks.change_line_stock line", "SELECT stk_stocks.change_line_stock(1.4, 2, -1)"},
  {"accounts_dep.lock_worker_day w_id", "SELECT accounts_dep.lock_worker_day(5.5, date '2026-03-01')"},
  {"stk_stocks.choose_issue_warehouse issue_line", "SELECT stk_stocks.choose_issue_warehouse(3.6, 5)"},
  {"stk_stocks.choose_issue_warehouse warehouse", "SELECT stk_stocks.choose_issue_warehouse(4, 4.6)"},
  {"stk_stocks.lock_line_stock line", "SELECT stk_stocks.lock_line_stock(1.6)"},
  {"stk_stocks.post_finished_goods ord", "SELECT stk_stocks.post_finished_goods(3.5)"},
  {"stk_stocks.post_receipt_line line", "SELECT stk_stocks.post_receipt_line(6.5)"},
  {"stk_stocks.refuse_other_purchase item", "SELECT stk_stocks.refuse_other_purchase(3, 7.4)"},
  {"stk_stocks.refuse_other_purchase purchase", "SELECT stk_stocks.refuse_other_purchase(3.5, 7)"},
  {"stk_stocks.refuse_stock_in_parties supplier", "SELECT stk_stocks.refuse_stock_in_parties(NULL, 4, 1.5)"},
  {"stk_stocks.refuse_stock_in_parties warehouse", "SELECT stk_stocks.refuse_stock_in_parties(NULL, 4.5, 1)"},
  {"stk_stocks.refuse_other_warehouse warehouse",
   "SELECT stk_stocks.refuse_other_warehouse(4.4, ARRAY[2], 'приход')"},
  {"stk_stocks.reserve_line_stock item", "SELECT stk_stocks.reserve_line_stock(5, 1.0000001, 18)"},
  {"stk_stocks.reserve_line_stock line", "SELECT stk_stocks.reserve_line_stock(4.6, 1, 18)"},
};
const std::map<std::string, std::string> Figures = {
  {"accounts_dep.save_shift_record price", "the piece price, checked against the route operation's"},
  {"accounts_dep.save_shift_record quantity", "pieces made, to four decimals"},
  {"stk_stocks.change_line_stock delta", "the material taken or given back"},
  {"stk_stocks.reserve_line_stock need", "names the line's need, which is reserved as the records hold it"},
  {"stk_stocks.round4 v", "the figure it rounds"},
  {"public.whole_number v", "the number it refuses when it has a fraction"},
};

TEST_F(ServerAttack, NoFunctionRoundsARowsNumber)
{
  const auto Arguments = Owner->Rows(std::string(
    "SELECT DISTINCT n.nspname || '.' || p.proname || ' ' || a.name FROM pg_catalog.pg_proc p "
    "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace, "
    "unnest(p.proargnames[1:p.pronargs], p.proargtypes::oid[]) a(name, type) "
    "JOIN pg_catalog.pg_type t ON t.oid = a.type WHERE p.pronamespace IN ") + OurSchemas +
    " AND coalesce(nullif(t.typbasetype, 0), t.oid) IN ('numeric'::regtype, 'float8'::regtype, 'float4'::regtype) "
    "ORDER BY 1");
  ASSERT_GT(Arguments.size(), 15u);
  for (const auto& R : Arguments)
    EXPECT_TRUE(FractionCalls.count(*R[0]) || Figures.count(*R[0]))
      << *R[0] << ": give the test a call with a fraction in its place, or say why it takes decimals";
  const std::string Before = Books(*Owner);
  for (const auto& [Argument, Call] : FractionCalls) {
    SCOPED_TRACE(Call);
    EXPECT_TRUE(std::any_of(Arguments.begin(), Arguments.end(), [&](const auto& R) { return *R[0] == Argument; }))
      << Argument << " is no such argument";
    Owner->Exec("BEGIN");
    // Refused as a fraction, not for what the row or item then is.
    const std::string Why = Refusal(*Owner, Call);
    EXPECT_NE(Why.find("должен быть целым"), std::string::npos) << Why;
    Owner->Exec("ROLLBACK");
  }
  EXPECT_EQ(Books(*Owner), Before);
}

// Each posting into an order of each department kind: only a warehouse of
// the kind its order's form offers takes stock (raw materials: type 2;
// finished goods and blanks: 0 and 1); an order of no department, or of one
// that is no warehouse, is not written at all.
TEST_F(ServerAttackProbes, PostingsTakeOnlyTheirKindOfWarehouse)
{
  // Posted: the answer says so and a posted receipt line is there; refused:
  // for the warehouse's kind, and nothing of the books moved.
  const std::string PostedLines = "SELECT count(*) FROM stk_stocks.spec_in WHERE accept";
  const struct {
    const char* Call;
    const char* Refused;
    std::vector<int> Kinds;
  } Postings[] = {
    {"SELECT stk_stocks.post_receipt_line(7)", "Проводка «приход сырья» отклонена", {2}},
    {"SELECT stk_stocks.post_finished_goods(4)", "Проводка «приход готовой продукции» отклонена", {0, 1}},
  };
  for (const int Kind : {-1, 0, 1, 2}) {
    for (const auto& P : Postings) {
      SCOPED_TRACE(std::to_string(Kind) + ": " + P.Call);
      Reset();
      // Order 3 (its unposted line 7) names warehouse 4, the finished-goods
      // order 4 warehouse 6. The kind is set under the orders, past the rule
      // that keeps them, so that the postings' own check is what is tried.
      Owner->Exec("ALTER TABLE cmn_department.department DISABLE TRIGGER department_type_keeps_orders");
      Owner->Exec("UPDATE cmn_department.department SET type = " + std::to_string(Kind) + " WHERE id IN (4, 6)");
      Owner->Exec("ALTER TABLE cmn_department.department ENABLE TRIGGER department_type_keeps_orders");
      const std::string Before = Books(*Owner);
      const int LinesBefore = std::stoi(Value(*Owner, PostedLines));
      OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
      if (std::find(P.Kinds.begin(), P.Kinds.end(), Kind) != P.Kinds.end()) {
        EXPECT_EQ(Value(Clerk, P.Call), "<null>");
        EXPECT_GT(std::stoi(Value(*Owner, PostedLines)), LinesBefore) << "answered posted, posted nothing";
      } else {
        const std::string Why = Refusal(Clerk, P.Call);
        EXPECT_NE(Why.find(P.Refused), std::string::npos) << Why;
        EXPECT_EQ(Books(*Owner), Before);
      }
    }
  }
  Reset();
  OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
  // An order with no posted line, whose warehouse its form may change.
  const std::string Order = Value(Clerk, "INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) "
                                         "VALUES (current_date, 4, 1) RETURNING id");
  const struct {
    const char* Warehouse;
    const char* Reason;
  } Warehouses[] = {
    {"NULL", "null value in column \"id_department\""},
    {"0", "подразделение 0 не склад"},
    {"987654", "stock_in_id_department_key_fkey"},
    {"1", "подразделение 1 не склад"},
    {"2", "подразделение 2 не склад"},
  };
  for (const auto& W : Warehouses) {
    SCOPED_TRACE(W.Warehouse);
    std::string Why = Refusal(Clerk, std::string("INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) "
                                                 "VALUES (current_date, ") + W.Warehouse + ", 1)");
    EXPECT_NE(Why.find(W.Reason), std::string::npos) << Why;
    Why = Refusal(Clerk, std::string("UPDATE stk_stocks.stock_in SET id_department = ") + W.Warehouse +
                           " WHERE id = " + Order);
    EXPECT_NE(Why.find(W.Reason), std::string::npos) << Why;
  }
  EXPECT_EQ(Value(*Owner, "SELECT id_department FROM stk_stocks.stock_in WHERE id = " + Order), "4");
}

// A posting answers what it did: the finished goods posted once, and a
// second call, with nothing left to post, says so and moves nothing.
TEST_F(ServerAttackProbes, PostingAnswersWhatItDid)
{
  OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.post_finished_goods(4)"), "<null>");
  const std::string Posted = Books(*Owner);
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.post_finished_goods(4)"), "nothing");
  EXPECT_EQ(Books(*Owner), Posted);
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.post_receipt_line(7)"), "<null>");
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.post_receipt_line(7)"), "gone");
}

// A receipt order's supplier names a row whichever row changes: its
// warehouse's type changed to each other kind and back, under each kind of
// order (raw materials into 4, blanks into 5, finished goods into 6), and
// its suppliers deleted meanwhile. A type change that would leave an order
// naming no supplier or no warehouse is refused naming the order; a delete
// of a supplier an order names is refused as such.
TEST_F(ServerAttackProbes, DepartmentTypeKeepsItsOrders)
{
  // Supplier 7 is a contractor and a department at once, as the demo's
  // department 7: warehouse 4 may turn a finished-goods one while its order
  // names 7, the contractor be deleted, and the type go back.
  const auto Orders = [&] {
    Owner->Exec("INSERT INTO cmn_contractor.jur_person (id, s_caption, s_full_caption) VALUES "
                "(7, 'Поставщик 7', 'ООО «Поставщик 7»')");
    Owner->Exec("INSERT INTO stk_stocks.stock_in (date_in, id_department, id_jur_pers) VALUES "
                "(current_date, 4, 7), (current_date, 5, 2), (current_date, 6, 3)");
  };
  const std::string Dangling =
    "SELECT count(*) FROM stk_stocks.stock_in si JOIN cmn_department.department w ON w.id = si.id_department "
    "WHERE w.type NOT IN (0, 1, 2) OR w.type = 2 AND NOT EXISTS (SELECT FROM cmn_contractor.jur_person j "
    "WHERE j.id = si.id_jur_pers) OR w.type IN (0, 1) AND NOT EXISTS (SELECT FROM cmn_department.department d "
    "WHERE d.id = si.id_jur_pers)";
  Orders();
  ASSERT_EQ(Value(*Owner, Dangling), "0");
  // Runs a step of the user's transaction; a refusal, for its reason,
  // undoes that step alone.
  const auto Step = [&](OdbcSession& Tehnolog, const std::string& Sql, std::initializer_list<const char*> Reasons) {
    Tehnolog.Exec("SAVEPOINT step");
    try {
      Tehnolog.Exec(Sql);
      Tehnolog.Exec("RELEASE SAVEPOINT step");
      return true;
    } catch (const std::runtime_error& E) {
      const std::string Why = E.what();
      EXPECT_TRUE(std::any_of(Reasons.begin(), Reasons.end(),
                              [&](const char* R) { return Why.find(R) != std::string::npos; }))
        << Why;
      Tehnolog.Exec("ROLLBACK TO SAVEPOINT step");
      return false;
    }
  };
  bool BackRefused = false;
  for (const int Warehouse : {4, 5, 6}) {
    const std::string W = std::to_string(Warehouse);
    const std::string Was = Value(*Owner, "SELECT type FROM cmn_department.department WHERE id = " + W);
    for (const int Kind : {-1, 0, 1, 2}) {
      const std::string K = std::to_string(Kind);
      if (K == Was)
        continue;
      SCOPED_TRACE(W + " as " + K);
      Reset();
      Orders();
      OdbcSession Tehnolog(testsupport::AccountConnectionString("tehnolog", "tehnolog2025"));
      Tehnolog.Exec("BEGIN");
      if (Step(Tehnolog, "UPDATE cmn_department.department SET type = " + K + " WHERE id = " + W, {"Приходный ордер"})) {
        for (const char* Supplier : {"2", "3", "7"}) {
          Step(Tehnolog, std::string("DELETE FROM cmn_contractor.jur_person WHERE id = ") + Supplier,
               {"Удаление невозможно", "foreign key constraint"});
          Step(Tehnolog, std::string("DELETE FROM cmn_department.department WHERE id = ") + Supplier,
               {"Удаление невозможно", "foreign key constraint"});
        }
        const bool Back = Step(Tehnolog, "UPDATE cmn_department.department SET type = " + Was + " WHERE id = " + W,
                               {"Приходный ордер"});
        if (Warehouse == 4 && Kind == 0)
          BackRefused = !Back;
      }
      Tehnolog.Exec("COMMIT");
      EXPECT_EQ(Value(*Owner, Dangling), "0") << "an order names no supplier or no warehouse";
    }
  }
  EXPECT_TRUE(BackRefused) << "warehouse 4 took its type back with contractor 7 gone under its order";
}

// A reference its form requires (the form's «Все поля должны быть
// заполнены!») names a row: 0 and NULL are refused by the column's own
// rule, on a new row and on a row changed, for every account that writes it.
TEST_F(ServerAttackProbes, RequiredReferencesNameARow)
{
  const char* const Staff = "sys master kladov econom tehnolog dvoe";
  const char* const Editors = "sys master tehnolog dvoe";   // the worker editor's
  const struct {
    const char* Column;
    const char* Insert;   // %1: the value tried
    const char* Rule;
    const char* Writers;  // the accounts whose rights let them try
  } Cases[] = {
    {"mnf_app.app_doc.id_jur_person", "INSERT INTO mnf_app.app_doc (id_jur_person, id_person) VALUES (%1, 1)",
     "app_doc_id_jur_person_named", Staff},
    {"mnf_app.app_doc.id_person", "INSERT INTO mnf_app.app_doc (id_jur_person, id_person) VALUES (1, %1)",
     "app_doc_id_person_named", Staff},
    {"stk_stocks.stock_out.id_app_doc", "INSERT INTO stk_stocks.stock_out (id_app_doc, id_jur_pers) VALUES (%1, 1)",
     "stock_out_id_app_doc_named", Staff},
    {"stk_stocks.stock_out.id_jur_pers", "INSERT INTO stk_stocks.stock_out (id_app_doc, id_jur_pers) VALUES (1, %1)",
     "stock_out_id_jur_pers_named", Staff},
    {"cmn_contractor.person.id_staffpos",
     "INSERT INTO cmn_contractor.person (s_caption, id_staffpos, id_department, id_role) VALUES ('Никто', %1, 1, 1)",
     "person_id_staffpos_named", Editors},
    {"cmn_contractor.person.id_department",
     "INSERT INTO cmn_contractor.person (s_caption, id_staffpos, id_department, id_role) VALUES ('Никто', 1, %1, 1)",
     "person_id_department_named", Editors},
    {"cmn_contractor.person.id_role",
     "INSERT INTO cmn_contractor.person (s_caption, id_staffpos, id_department, id_role) VALUES ('Никто', 1, 1, %1)",
     "person_id_role_named", Editors},
    {"stk_purchase.purchase_doc.id_person",
     "INSERT INTO stk_purchase.purchase_doc (id_jur_person, id_person, d_in) VALUES (1, %1, current_date)",
     "purchase_doc_id_person_named", Staff},
  };
  for (const auto& C : Cases) {
    const std::string Column = std::string(C.Column);
    const size_t Dot = Column.rfind('.');
    const std::string Table = Column.substr(0, Dot), Name = Column.substr(Dot + 1);
    std::string Tried;
    for (const Account& A : AllAccounts()) {
      // A column's right to insert is the form's: the table's is no one's.
      if (Value(*Owner, "SELECT pg_catalog.has_any_column_privilege('" + A.Login + "', '" + Table +
                          "', 'INSERT')::integer") != "1")
        continue;
      Tried += (Tried.empty() ? "" : " ") + A.Login;
      OdbcSession Db(testsupport::AccountConnectionString(A.Login, A.Password));
      for (const std::string V : {"0", "NULL"}) {
        SCOPED_TRACE(A.Login + ": " + C.Column + " = " + V);
        std::string Insert = C.Insert;
        Insert.replace(Insert.find("%1"), 2, V);
        std::string Why = Refusal(Db, Insert);
        EXPECT_NE(Why.find(C.Rule), std::string::npos) << Why;
        if (Value(*Owner, "SELECT pg_catalog.has_column_privilege('" + A.Login + "', '" + Table + "', '" + Name +
                            "', 'UPDATE')::integer") != "1")
          continue;
        Why = Refusal(Db, "UPDATE " + Table + " SET " + Name + " = " + V + " WHERE id = 1");
        EXPECT_NE(Why.find(C.Rule), std::string::npos) << Why;
      }
    }
    EXPECT_EQ(Tried, C.Writers) << C.Column;
  }
  EXPECT_EQ(Value(*Owner, "SELECT count(*) FROM mnf_app.app_doc WHERE coalesce(id_jur_person, 0) = 0 "
                          "OR coalesce(id_person, 0) = 0"), "0");
  EXPECT_EQ(Value(*Owner, "SELECT count(*) FROM cmn_contractor.person WHERE coalesce(id_staffpos, 0) = 0 "
                          "OR coalesce(id_department, 0) = 0 OR coalesce(id_role, 0) = 0"), "0");
  EXPECT_EQ(Value(*Owner, "SELECT count(*) FROM stk_purchase.purchase_doc WHERE coalesce(id_person, 0) = 0"), "0");
}

// A clerk reserves a line's material and deletes the line, then another
// line and its request: each delete is allowed, and gives the reserve back.
TEST_F(ServerAttackProbes, DeletedLinesGiveTheirReserveBack)
{
  const std::string Before = Value(*Owner, StockAndOrphans);
  OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.reserve_line_stock(5, 1, 18)"), "<null>");
  EXPECT_EQ(Value(*Owner, "SELECT reserve FROM stk_stocks.stock WHERE id_ii = 1"), "18");
  Clerk.Exec("DELETE FROM mnf_app.app_spec WHERE id = 5");
  EXPECT_EQ(Value(*Owner, "SELECT reserve FROM stk_stocks.stock WHERE id_ii = 1"), "0");
  EXPECT_EQ(Value(*Owner, "SELECT count(*) FROM stk_stocks.spec_out WHERE id_app_spec = 5"), "0");
  Owner->Exec("INSERT INTO mnf_app.app_spec (id, id_app_doc, id_ii, cnt, id_ral, id_gds) VALUES (50, 3, 9, 10, 0, 1)");
  EXPECT_EQ(Value(Clerk, "SELECT stk_stocks.reserve_line_stock(50, 1, 18)"), "<null>");
  Clerk.Exec("DELETE FROM mnf_app.app_doc WHERE id = 3");
  EXPECT_EQ(Value(*Owner, "SELECT count(*) FROM mnf_app.app_spec WHERE id_app_doc = 3"), "0");
  EXPECT_EQ(Value(*Owner, StockAndOrphans), Before);
}

// A login in the clerk's and the ordinary user's groups may do what either
// may: the user's books and shift save, the clerk's (every user's) postings.
TEST_F(ServerAttackProbes, LoginInTwoGroupsHasTheirUnion)
{
  OdbcSession Both(testsupport::AccountConnectionString("dvoe", "dvoe2025"));
  Both.Exec("BEGIN");
  Both.Exec("UPDATE cmn_inventory_items.inventory_items SET marka = marka WHERE id = 2");
  EXPECT_EQ(Value(Both, "SELECT stk_stocks.reserve_line_stock(5, 1, 18)"), "<null>");
  EXPECT_EQ(Value(Both, "SELECT accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, date '2026-03-01', 1, 1, 1)")
              .substr(0, 6),
            "saved:");
  Both.Exec("UPDATE accounts_dep.smena SET time = time WHERE id = 2");
  Both.Exec("ROLLBACK");
  // And nothing an administrator alone may.
  EXPECT_THROW(Both.Exec("SELECT public.clean_out()"), std::runtime_error);
  EXPECT_THROW(Both.Exec("UPDATE adm_role.roles SET s_caption = s_caption"), std::runtime_error);
}

// The pre-login account, whose password every workstation holds, reads
// the sign-in's columns and the version table, and moves the version stamp
// only forward and never past the present moment: it cannot lock the
// clients out.
TEST_F(ServerAttack, PreloginAccountCannotLockTheClientsOut)
{
  Owner->Exec("UPDATE public.ver SET d = 20240305, t = 36000");
  OdbcSession Pre(testsupport::AccountConnectionString("velmora_prelogin", testsupport::PreloginPassword()));
  for (const char* Write : {"UPDATE public.ver SET d = 99991231, t = 235959", "DELETE FROM public.ver",
                            "INSERT INTO public.ver (d, t) VALUES (99991231, 0)", "TRUNCATE public.ver",
                            "SELECT s_caption FROM adm_user.users", "SELECT b_active FROM adm_user.users",
                            "SELECT * FROM stk_stocks.stock", "UPDATE adm_user.users SET id_person = 0",
                            "SELECT stk_stocks.change_line_stock(1, 5, -4)"}) {
    SCOPED_TRACE(Write);
    EXPECT_THROW(Pre.Exec(Write), std::runtime_error);
  }
  struct Stamp {
    const char* Call;
    const char* Answer;
    const char* Stored;
  };
  const Stamp Stamps[] = {
    {"public.stamp_version(99991231, 86399)", "0", "20240305/36000"},
    {"public.stamp_version(pg_catalog.to_char(now() + interval '1 day', 'YYYYMMDD')::integer, 0)", "0",
     "20240305/36000"},
    {"public.stamp_version(20240305, 35999)", "0", "20240305/36000"},
    {"public.stamp_version(20240305, 36000)", "0", "20240305/36000"},
    // A stamp later than the stored one and not past the clock: the
    // pre-login account may not move it either (issue 94).
    {"public.stamp_version(20240306, 10)", "0", "20240305/36000"},
    {"public.stamp_version(pg_catalog.to_char(localtimestamp, 'YYYYMMDD')::integer, "
     "pg_catalog.date_part('epoch', localtimestamp::time)::integer - 1)", "0", "20240305/36000"},
  };
  for (const Stamp& S : Stamps) {
    SCOPED_TRACE(S.Call);
    EXPECT_EQ(Value(Pre, std::string("SELECT ") + S.Call + "::integer"), S.Answer);
    EXPECT_EQ(Value(Pre, "SELECT d || '/' || t FROM public.ver"), S.Stored);
  }
  for (const char* Wrong : {"public.stamp_version(20241301, 0)", "public.stamp_version(20240307, 86400)",
                            "public.stamp_version(20240307, -1)", "public.stamp_version(NULL, 0)"}) {
    SCOPED_TRACE(Wrong);
    EXPECT_THROW(Pre.Exec(std::string("SELECT ") + Wrong), std::runtime_error);
  }
  // Nor does it read the staff: the sign-in looks the user up as the user.
  EXPECT_THROW(Pre.Exec("SELECT id, id_person FROM adm_user.users WHERE s_name = 'sys'"), std::runtime_error);
  EXPECT_EQ(Value(*Owner, "SELECT d || '/' || t FROM public.ver"), "20240305/36000");
  // Nor may a signed-in user who is no administrator; an administrator may.
  for (const char* Login : {"kladov", "econom", "tehnolog"}) {
    OdbcSession User(testsupport::AccountConnectionString(Login, std::string(Login) + "2025"));
    EXPECT_EQ(Value(User, "SELECT public.stamp_version(20240306, 10)::integer"), "0") << Login;
  }
  OdbcSession Admin(testsupport::AccountConnectionString("sys", "sys2025"));
  EXPECT_EQ(Value(Admin, "SELECT public.stamp_version(20240306, 10)::integer"), "1");
  EXPECT_EQ(Value(*Owner, "SELECT d || '/' || t FROM public.ver"), "20240306/10");
}

// The pre-login account reads no role but its own and opens only a few
// connections: the staff keep the server's slots.
TEST_F(ServerAttack, PreloginAccountReadsNoRolesAndHoldsFewConnections)
{
  OdbcSession Pre(testsupport::AccountConnectionString("velmora_prelogin", testsupport::PreloginPassword()));
  for (const char* Read : {"SELECT count(*) FROM pg_catalog.pg_roles", "SELECT count(*) FROM pg_catalog.pg_auth_members",
                           "SELECT count(*) FROM pg_catalog.pg_user", "SELECT count(*) FROM pg_catalog.pg_group"}) {
    SCOPED_TRACE(Read);
    EXPECT_THROW(Pre.Exec(Read), std::runtime_error);
  }
  const int Limit = std::stoi(Value(*Owner, "SELECT rolconnlimit FROM pg_catalog.pg_roles "
                                            "WHERE rolname = 'velmora_prelogin'"));
  EXPECT_GT(Limit, 0);
  EXPECT_LE(Limit, 10);
  std::vector<std::unique_ptr<OdbcSession>> More;
  bool Refused = false;
  for (int I = 0; I < 20 && !Refused; ++I) {
    try {
      More.push_back(std::make_unique<OdbcSession>(
        testsupport::AccountConnectionString("velmora_prelogin", testsupport::PreloginPassword())));
    } catch (const std::runtime_error&) {
      Refused = true;
    }
  }
  EXPECT_TRUE(Refused) << "the pre-login account opened " << More.size() + 1 << " connections";
  More.clear();
  // The staff still sign in.
  OdbcSession Clerk(testsupport::AccountConnectionString("kladov", "kladov2025"));
  EXPECT_EQ(Value(Clerk, "SELECT 1"), "1");
}


// What an account that every workstation may hold (the pre-login one, or a
// login in none of our groups) learns of the staff: while a clerk works
// (a session in a transaction), every function of PostgreSQL's catalog it may
// run (but those that depend on their arguments alone) is called with the
// clerk's login, oid, group and session, and with a role of no group in his
// place; every catalog view it may read is
// read. Nothing may name the clerk, his oid or his session where the call
// did not, nor answer differently for him than for the other role (his
// groups, his rights). Functions no right governs: a type's own conversion
// functions, and to_regrole, which is the cast 'name'::regrole.
std::string Substituted(std::string Sql, const std::map<std::string, std::string>& Values)
{
  for (const auto& [Key, Text] : Values)
    for (size_t At = Sql.find(Key); At != std::string::npos; At = Sql.find(Key, At + Text.size()))
      Sql.replace(At, Key.size(), Text);
  return Sql;
}

// Every table and view of the catalog the caller may read.
const char* const CatalogRelations =
  "SELECT c.oid::regclass::text AS rel FROM pg_catalog.pg_class c "
  "WHERE c.relnamespace IN ('pg_catalog'::regnamespace, 'information_schema'::regnamespace) "
  "AND c.relkind IN ('r', 'v', 'm') AND pg_catalog.has_table_privilege(c.oid, 'SELECT')";

const char* const StaffProbe = R"sql(
CREATE TEMP TABLE probe_seen (what text, call text, said text);
CREATE TEMP TABLE probe_value (type oid, k text, c text);
INSERT INTO probe_value VALUES
  ('name'::regtype, '@kname@', '@cname@'), ('name'::regtype, 'velmora_clerk', 'velmora_clerk'),
  ('regrole'::regtype, '@kname@', '@cname@'), ('regrole'::regtype, 'velmora_clerk', 'velmora_clerk'),
  ('oid'::regtype, '@koid@', '@coid@'), ('oid'::regtype, '@goid@', '@goid@'),
  ('int4'::regtype, '@kpid@', '@kpid@'), ('int4'::regtype, '@kbid@', '@kbid@'),
  ('text'::regtype, 'velmora_clerk', 'velmora_clerk'),
  ('text'::regtype, 'MEMBER', 'MEMBER'), ('text'::regtype, 'SELECT', 'SELECT'),
  ('text'::regtype, 'stk_stocks.stock', 'stk_stocks.stock');
DO $probe$
DECLARE
  f record;
  a record;
  kres text;
  cres text;
  kerr boolean;
  cerr boolean;
  said text[];
  refused boolean[];
  kname constant text := '@kname@';
  koid constant text := '@koid@';
  kpid constant text := '@kpid@';
BEGIN
  FOR f IN
    SELECT p.oid::regprocedure::text AS sig, 'pg_catalog.' || pg_catalog.quote_ident(p.proname) AS fn,
           pg_catalog.string_to_array(p.proargtypes::text, ' ')::oid[] AS types
      FROM pg_catalog.pg_proc p
     WHERE p.pronamespace = 'pg_catalog'::regnamespace AND p.prokind = 'f' AND p.provolatile <> 'i'
       AND pg_catalog.has_function_privilege(p.oid, 'EXECUTE') AND p.provariadic = 0 AND p.pronargs <= 4
       AND pg_catalog.string_to_array(p.proargtypes::text, ' ')::oid[]
           <@ ARRAY['name'::regtype, 'regrole'::regtype, 'text'::regtype, 'oid'::regtype, 'int4'::regtype]::oid[]
       AND p.prorettype NOT IN ('trigger'::regtype, 'event_trigger'::regtype, 'internal'::regtype)
       AND NOT EXISTS (SELECT FROM pg_catalog.pg_type t
                        WHERE p.oid IN (t.typinput, t.typoutput, t.typreceive, t.typsend))
       AND p.proname <> 'to_regrole'
  LOOP
    FOR a IN
      WITH RECURSIVE c(pos, k, c) AS (
        SELECT 0, ''::text, ''::text
        UNION ALL
        SELECT c.pos + 1,
               c.k || CASE WHEN c.pos > 0 THEN ', ' ELSE '' END || pg_catalog.format('%L::%s', v.k, v.type::regtype),
               c.c || CASE WHEN c.pos > 0 THEN ', ' ELSE '' END || pg_catalog.format('%L::%s', v.c, v.type::regtype)
          FROM c JOIN probe_value v ON v.type = f.types[c.pos + 1]
         WHERE c.pos < pg_catalog.cardinality(f.types))
      SELECT c.k, c.c FROM c WHERE c.pos = pg_catalog.cardinality(f.types)
    LOOP
      -- The call for the clerk, then for the role of no group; NULL where refused.
      said := ARRAY[NULL, NULL];
      refused := ARRAY[true, true];
      FOR i IN 1 .. 2 LOOP
        BEGIN
          EXECUTE pg_catalog.format('SELECT (SELECT pg_catalog.string_agg(x::text, %L) FROM %s(%s) x)', '|', f.fn,
                                    (ARRAY[a.k, a.c])[i])
            INTO kres;
          said[i] := kres;
          refused[i] := false;
        EXCEPTION WHEN OTHERS THEN
          NULL;
        END;
      END LOOP;
      kres := said[1];
      cres := said[2];
      kerr := refused[1];
      cerr := refused[2];
      -- Refused, or the caller's own statement.
      CONTINUE WHEN kerr OR kres = pg_catalog.current_query();
      IF (kres ~ ('\m' || kname || '\M') AND a.k !~ ('\m' || kname || '\M'))
         OR (kres ~ ('\m' || koid || '\M') AND a.k !~ ('\m' || koid || '\M'))
         OR (kres ~ ('\m' || kpid || '\M') AND a.k !~ ('\m' || kpid || '\M')) THEN
        INSERT INTO probe_seen VALUES (f.sig, a.k, kres);
      ELSIF NOT cerr AND a.k <> a.c
            AND pg_catalog.replace(pg_catalog.replace(kres, kname, '@cname@'), koid, '@coid@') IS DISTINCT FROM cres THEN
        INSERT INTO probe_seen VALUES (f.sig, a.k, pg_catalog.format('%s, for a role of no group: %s', kres, cres));
      END IF;
    END LOOP;
  END LOOP;
  -- Every view, its own statement aside (which the server may show cut short).
  FOR f IN @catalog_relations@ LOOP
    BEGIN
      EXECUTE pg_catalog.format('SELECT pg_catalog.string_agg(DISTINCT e.key || ''='' || e.value, '', '') '
                                'FROM %s v, pg_catalog.jsonb_each_text(pg_catalog.to_jsonb(v)) e '
                                'WHERE (e.value IN (%L, %L, %L) OR e.value ~ %L) AND pg_catalog.strpos(%L, e.value) <> 1',
                                f.rel, kname, koid, kpid, '\m' || kname || '\M', pg_catalog.current_query())
        INTO kres;
    EXCEPTION WHEN OTHERS THEN
      kres := NULL;
    END;
    IF kres IS NOT NULL THEN
      INSERT INTO probe_seen VALUES (f.rel, 'SELECT', kres);
    END IF;
  END LOOP;
END
$probe$;
)sql";

// Whether a session's number shows anywhere in the catalog but as a
// session's own number (a column named pid), read by an account the way the
// probe reads as it (the owner sees far more: counters, file numbers).
std::set<std::string> RelationsShowing(const Account& Reader, const std::string& Pid)
{
  OdbcSession Reading(testsupport::AccountConnectionString(Reader.Login, Reader.Password));
  Reading.Exec("BEGIN");
  Reading.Exec("CREATE TEMP TABLE number_seen (rel text)");
  Reading.Exec(Substituted(R"sql(
DO $seen$
DECLARE
  f record;
  n bigint;
BEGIN
  FOR f IN @catalog_relations@ LOOP
    BEGIN
      EXECUTE pg_catalog.format('SELECT count(*) FROM %s v, pg_catalog.jsonb_each_text(pg_catalog.to_jsonb(v)) e '
                                'WHERE e.value = %L AND e.key <> %L', f.rel, '@pid@', 'pid')
        INTO n;
    EXCEPTION WHEN OTHERS THEN
      n := 0;
    END;
    IF n > 0 THEN
      INSERT INTO number_seen VALUES (f.rel);
    END IF;
  END LOOP;
END
$seen$)sql",
                           {{"@pid@", Pid}, {"@catalog_relations@", CatalogRelations}}));
  std::set<std::string> Shown;
  for (const auto& R : Reading.Rows("SELECT rel FROM number_seen"))
    Shown.insert(R[0].value_or(""));
  Reading.Exec("ROLLBACK");
  return Shown;
}

bool NumberShownElsewhere(const Account& Reader, const std::string& Pid)
{
  return !RelationsShowing(Reader, Pid).empty();
}

TEST_F(ServerAttack, NoAccountOutsideTheStaffLearnsTheStaff)
{
  // A login of no group, and a role of no group and no session to compare.
  const testsupport::TestLogin Outsider("velmora_outsider", "outsider2025");
  Owner->Exec("DO $$ BEGIN CREATE ROLE velmora_nobody NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
  struct DropRole {
    OdbcSession& Owner;
    ~DropRole()
    {
      try {
        Owner.Exec("DROP ROLE IF EXISTS velmora_nobody");
      } catch (const std::runtime_error&) {
      }
    }
  } Drop{*Owner};
  const Account Probers[] = {{"velmora_prelogin", testsupport::PreloginPassword()},
                              {"velmora_outsider", "outsider2025"}};
  // The clerk at work. The number of his session should be his own: where
  // the catalog shows it to a probing account for another reason (another
  // object's oid, a counter), the probe would read that row as naming him,
  // so he signs in anew, up to a point (where process numbers are few every
  // number may show somewhere).
  ASSERT_TRUE(NumberShownElsewhere(Probers[0], Value(*Owner, "SELECT 'pg_catalog.now()'::regprocedure::oid")));
  const auto SignIn = [&] {
    std::unique_ptr<OdbcSession> Signed;
    for (int Attempt = 0; Attempt < 20; ++Attempt) {
      Signed = std::make_unique<OdbcSession>(testsupport::AccountConnectionString("kladov", "kladov2025"));
      Signed->Exec("BEGIN");
      Signed->Exec("SELECT count(*) FROM mnf_app.app_doc");
      const std::string Number = Value(*Signed, "SELECT pg_catalog.pg_backend_pid()");
      if (std::none_of(std::begin(Probers), std::end(Probers),
                       [&](const Account& A) { return NumberShownElsewhere(A, Number); }))
        break;
    }
    return Signed;
  };
  const std::string Koid = Value(*Owner, "SELECT 'kladov'::regrole::oid");
  // An oid is unique only within its catalog: where another object of the
  // database holds the clerk's number too (the test server may hand it out
  // again), a row showing that number alone may name the other object.
  const bool OidShared =
    Value(*Owner, "WITH t AS MATERIALIZED (SELECT c.oid::regclass AS rel FROM pg_catalog.pg_class c "
                  "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attname = 'oid' AND NOT a.attisdropped "
                  "WHERE c.relnamespace = 'pg_catalog'::regnamespace AND c.relkind = 'r' "
                  "AND c.oid <> 'pg_catalog.pg_authid'::regclass AND pg_catalog.has_table_privilege(c.oid, 'SELECT')) "
                  "SELECT count(*) FROM t WHERE (pg_catalog.xpath('/row/n/text()', pg_catalog.query_to_xml("
                  "pg_catalog.format('SELECT count(*) AS n FROM %s WHERE oid = %s', t.rel, " + Koid +
                  "), false, true, '')))[1]::text::int > 0") != "0";
  struct TSeen {
    const Account* By;
    std::string What, Call, Said, Pid;
    // Shows his session's number and neither his name nor his oid.
    bool ByNumberAlone;
  };
  // What each probing account learns of the clerk signed in as Clerk.
  const auto Findings = [&](OdbcSession& Clerk) {
    const std::string Pid = Value(Clerk, "SELECT pg_catalog.pg_backend_pid()");
    const std::map<std::string, std::string> Values = {
      {"@kname@", "kladov"},
      {"@cname@", "velmora_nobody"},
      {"@catalog_relations@", CatalogRelations},
      {"@koid@", Koid},
      {"@coid@", Value(*Owner, "SELECT 'velmora_nobody'::regrole::oid")},
      {"@goid@", Value(*Owner, "SELECT 'velmora_clerk'::regrole::oid")},
      {"@kpid@", Pid},
      {"@kbid@", Value(*Owner, "SELECT b FROM pg_catalog.pg_stat_get_backend_idset() b "
                               "WHERE pg_catalog.pg_stat_get_backend_pid(b) = " + Pid)},
    };
    const std::string Probe = Substituted(StaffProbe, Values);
    const auto ByOidAlone = [&](const std::string& Said) {
      return Said.find("kladov") == std::string::npos && Said.find(Pid) == std::string::npos;
    };
    const auto ByNumberAlone = [&](const std::string& Said) {
      return std::regex_search(Said, std::regex("\\b" + Pid + "\\b")) &&
             !std::regex_search(Said, std::regex("\\b(kladov|" + Koid + ")\\b")) &&
             Said.find("for a role of no group") == std::string::npos;
    };
    std::vector<TSeen> Learnt;
    for (const Account& A : Probers) {
      OdbcSession Probing(testsupport::AccountConnectionString(A.Login, A.Password));
      Probing.Exec("BEGIN");
      Probing.Exec(Probe);
      const auto Seen = Probing.Rows("SELECT what, call, said FROM probe_seen ORDER BY 1, 2");
      Probing.Exec("ROLLBACK");
      for (const auto& R : Seen)
        if (!(OidShared && ByOidAlone(R[2].value_or("")))) {
          const std::string Said = R[2].value_or("<null>");
          Learnt.push_back({&A, *R[0], R[1].value_or(""), Said, Pid, ByNumberAlone(Said)});
        }
      // The probe reached what it looks for: it called the catalog's functions.
      EXPECT_GT(std::stoi(Value(Probing, "SELECT count(*) FROM pg_catalog.pg_proc p "
                                         "WHERE p.pronamespace = 'pg_catalog'::regnamespace "
                                         "AND pg_catalog.has_function_privilege(p.oid, 'EXECUTE')")),
                1000)
        << A.Login;
    }
    return Learnt;
  };
  std::unique_ptr<OdbcSession> Clerk = SignIn();
  const std::vector<TSeen> Learnt = Findings(*Clerk);
  // A row that shows his number alone may show it for another reason (a
  // counter that has just reached it, another thing's number): it names him
  // only where it shows the number of another session of his too, taken
  // while the first still holds its own.
  // A relation that still shows it once both sessions are gone shows it for
  // another reason (where process numbers are few, both may fall among the
  // oids of the catalog's own objects).
  std::set<std::tuple<const Account*, std::string, std::string>> SeenAgain;
  std::unique_ptr<OdbcSession> Again;
  if (std::any_of(Learnt.begin(), Learnt.end(), [](const TSeen& S) { return S.ByNumberAlone; })) {
    Again = SignIn();
    for (const TSeen& S : Findings(*Again))
      SeenAgain.insert({S.By, S.What, S.Call});
  }
  const std::string ClerkPid = Value(*Clerk, "SELECT pg_catalog.pg_backend_pid()");
  const std::string AgainPid = Again ? Value(*Again, "SELECT pg_catalog.pg_backend_pid()") : ClerkPid;
  Clerk->Exec("ROLLBACK");
  Clerk.reset();
  if (Again) {
    Again->Exec("ROLLBACK");
    Again.reset();
  }
  for (int Wait = 0; Wait < 100 && Value(*Owner, "SELECT count(*) FROM pg_catalog.pg_stat_activity WHERE pid IN (" +
                                                     ClerkPid + ", " + AgainPid + ")") != "0";
       ++Wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::map<const Account*, std::set<std::string>> ShownWhenGone;
  const auto StillShown = [&](const TSeen& S) {
    if (S.Call != "SELECT")
      return false;
    if (!ShownWhenGone.count(S.By))
      ShownWhenGone[S.By] = RelationsShowing(*S.By, S.Pid);
    return ShownWhenGone[S.By].count(S.What) > 0;
  };
  for (const TSeen& S : Learnt)
    if (!S.ByNumberAlone || (SeenAgain.count({S.By, S.What, S.Call}) && !StillShown(S)))
      ADD_FAILURE() << S.By->Login << " learns of the clerk: " << S.What << " (" << S.Call << ") -> " << S.Said;
}

}  // namespace
