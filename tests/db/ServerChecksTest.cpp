// ServerChecksTest.cpp: the values the forms refuse are refused by the
// server too, whoever writes them, and every lookup that a check makes at a
// save or a delete is served by an index, so that it costs the same over a
// log of any length.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using testsupport::OdbcSession;

struct TRefused {
  const char* Sql;
  const char* Constraint;
};

// Every number the forms take only unsigned (their number boxes let no
// minus in), and what the postings and the shift save compute from them.
const TRefused Negatives[] = {
  {"UPDATE accounts_dep.norm SET price = -100 WHERE id = (SELECT min(id) FROM accounts_dep.norm)",
   "norm_not_negative"},
  {"UPDATE accounts_dep.norm SET prize = -5 WHERE id = (SELECT min(id) FROM accounts_dep.norm)", "norm_not_negative"},
  {"UPDATE accounts_dep.norm SET norma = -1 WHERE id = (SELECT min(id) FROM accounts_dep.norm)", "norm_not_negative"},
  {"UPDATE accounts_dep.smena SET f_gds_qty_use = -50 WHERE id = (SELECT min(id) FROM accounts_dep.smena "
   "WHERE ok <> 'ok')",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET f_cons_qty_use = -3 WHERE id = (SELECT min(id) FROM accounts_dep.smena "
   "WHERE ok <> 'ok')",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET coef = -2 WHERE id = (SELECT min(id) FROM accounts_dep.smena "
   "WHERE ok <> 'ok')",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET cena = -1 WHERE id = (SELECT min(id) FROM accounts_dep.smena "
   "WHERE ok <> 'ok')",
   "smena_not_negative"},
  {"UPDATE mnf_app.app_spec SET job_price = -1000 WHERE id = 1", "app_spec_prices_not_negative"},
  {"UPDATE mnf_app.app_spec SET gds_price = -1000 WHERE id = 1", "app_spec_prices_not_negative"},
  {"UPDATE mnf_app.app_spec SET cnt = -1 WHERE id = 2", "app_spec_not_negative"},
  {"UPDATE mnf_proc_tech.tp_operation SET cnt = -5 WHERE id = (SELECT min(id) FROM mnf_proc_tech.tp_operation)",
   "tp_operation_not_negative"},
  {"UPDATE mnf_proc_tech.tp_operation SET done = -7 WHERE id = (SELECT min(id) FROM mnf_proc_tech.tp_operation)",
   "tp_operation_not_negative"},
  {"UPDATE mnf_operation.operation SET price = -1 WHERE id = (SELECT min(id) FROM mnf_operation.operation)",
   "operation_not_negative"},
  {"UPDATE cmn_inventory_items.inventory_items SET ral_cons = -1 WHERE id = 2", "inventory_items_not_negative"},
  {"UPDATE stk_purchase.purchase_spec SET gds_price = -1 WHERE id = (SELECT min(id) FROM stk_purchase.purchase_spec)",
   "purchase_spec_not_negative"},
  {"UPDATE stk_stocks.spec_in SET price = -1 WHERE NOT accept", "spec_in_not_negative"},
  {"UPDATE stk_stocks.spec_out SET price = -1 WHERE id = 4", "spec_out_price_not_negative"},
  {"UPDATE stk_stocks.stock SET gds_price = -1 WHERE id = 1", "stock_prices_not_negative"},
};

class ServerChecks : public ::testing::Test {
protected:
  void SetUp() override
  {
    testsupport::ResetDatabase();
    testsupport::LoadDemoData();
  }
};

// As the owner (who may write every column) and as an ordinary user: the
// refusal names the check, and the row reads back as it was.
TEST_F(ServerChecks, NegativeValuesAreRefusedToEveryone)
{
  OdbcSession Owner;
  const std::string Before =
    *Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM accounts_dep.norm) t") +
    *Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM accounts_dep.smena) t") +
    *Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM mnf_app.app_spec) t");
  OdbcSession User(testsupport::AccountConnectionString("tehnolog", "tehnolog2025"));
  for (OdbcSession* Db : {&Owner, &User})
    for (const TRefused& R : Negatives) {
      SCOPED_TRACE(R.Sql);
      try {
        Db->Exec(R.Sql);
        ADD_FAILURE() << "taken";
      } catch (const std::runtime_error& E) {
        // The user may be refused the column before its value is looked at,
        // or a posting's column that only the posting writes.
        const std::string Why = E.what();
        EXPECT_TRUE(Why.find(R.Constraint) != std::string::npos ||
                    (Db == &User && (Why.find("нет доступа") != std::string::npos ||
                                     Why.find("permission denied") != std::string::npos ||
                                     Why.find("Изменение отклонено") != std::string::npos)))
          << Why;
      }
    }
  EXPECT_EQ(*Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM accounts_dep.norm) t") +
              *Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM accounts_dep.smena) t") +
              *Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM (SELECT * FROM mnf_app.app_spec) t"),
            Before);
}

// Not a number and the infinities, which pass every "x >= 0" (PostgreSQL
// orders NaN above every number): every number column of ours, walked from
// the catalog, so that a column added later cannot slip by, has its check,
// and refuses each of them to the owner, who may write every column.
TEST_F(ServerChecks, NotANumberIsRefusedInEveryNumberColumn)
{
  OdbcSession Owner;
  const auto Columns = Owner.Rows(
    "SELECT c.oid::regclass::text, c.relname, a.attname, "
    "EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c' "
    "        AND k.conkey = ARRAY[a.attnum] AND pg_catalog.pg_get_constraintdef(k.oid) LIKE '%''NaN''%' "
    "        AND pg_catalog.pg_get_constraintdef(k.oid) LIKE '%''Infinity''%' "
    "        AND pg_catalog.pg_get_constraintdef(k.oid) LIKE '%''-Infinity''%')::text "
    "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind IN ('r', 'p') "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
    "AND coalesce(nullif(t.typbasetype, 0), t.oid) IN ('numeric'::regtype, 'float8'::regtype, 'float4'::regtype) "
    "ORDER BY 1, a.attnum");
  ASSERT_GT(Columns.size(), 60u);
  int Tried = 0;
  for (const auto& C : Columns) {
    const std::string Table = *C[0], Column = *C[2];
    SCOPED_TRACE(Table + "." + Column);
    EXPECT_EQ(*C[3], "true") << "no check refuses NaN and the infinities";
    if (*Owner.Scalar("SELECT count(*) FROM " + Table) == "0")
      continue;
    for (const char* Value : {"NaN", "Infinity", "-Infinity"}) {
      SCOPED_TRACE(Value);
      try {
        // A row still open: a received shift record is closed to every account.
        Owner.Exec("UPDATE " + Table + " SET \"" + Column + "\" = '" + Value + "' WHERE ctid = (SELECT min(t.ctid) FROM " +
                   Table + " t WHERE coalesce(pg_catalog.to_jsonb(t) ->> 'ok', '') <> 'ok')");
        ADD_FAILURE() << "taken";
      } catch (const std::runtime_error& E) {
        const std::string Why = E.what();
        // Below zero, or a column's bound of its own (a month), the column's
        // own check may refuse it first; a number column whose foreign key
        // is carried by its integer copy, the copy.
        EXPECT_TRUE(Why.find("_finite") != std::string::npos || Why.find("infinite value") != std::string::npos ||
                    (Value[0] == '-' && Why.find("check constraint") != std::string::npos) ||
                    Why.find("check constraint \"" + *C[1] + "_" + Column + "_") != std::string::npos ||
                    Why.find("to integer") != std::string::npos)
          << Why;
      }
    }
    ++Tried;
  }
  EXPECT_GT(Tried, 40);
}

// Columns a login may write that still round a finer figure to their type,
// with why they are left so: none.
const std::map<std::string, std::string> RoundingColumns = {};

// Rule: every column of ours that any demo login (and the pre-login account)
// may INSERT or UPDATE (has_column_privilege on pg_attribute), of a type that
// rounds what it is given to whole numbers or to a scale (smallint, integer,
// bigint, numeric with a scale) or held by a check to one (a check named
// "<table>_<column>_whole" or "_scale"), is given through ODBC, as a login
// that may write it, its row's figure with one more fractional digit than
// it holds: it is refused and the table reads back as it was, and the
// column has that check; or the column is listed above with its reason.
// An updatable column is tried on a row still open (no "ok" mark), an
// insert-only one by a copy of such a row.
TEST_F(ServerChecks, NoColumnRoundsAFigureGivenFinerThanItHolds)
{
  OdbcSession Owner;
  std::string Logins;
  for (const auto& A : testsupport::DemoAccounts())
    Logins += std::string(Logins.empty() ? "" : ", ") + "'" + A.Login + "'";
  const auto Columns = Owner.Rows(
    "WITH logins AS (SELECT oid, rolname FROM pg_catalog.pg_roles WHERE rolname IN (" + Logins + ")) "
    "SELECT c.oid::regclass::text, c.relname, a.attname, "
    "CASE WHEN coalesce(nullif(t.typbasetype, 0), t.oid) = 'numeric'::regtype AND a.atttypmod >= 4 "
    "     THEN ((a.atttypmod - 4) & 65535)::text "
    "     WHEN coalesce(nullif(t.typbasetype, 0), t.oid) = 'numeric'::regtype THEN coalesce(("
    "       SELECT substring(pg_catalog.pg_get_constraintdef(k.oid) from 'scale\\(\\S+\\) <= (\\d+)') "
    "         FROM pg_catalog.pg_constraint k WHERE k.conrelid = c.oid AND k.conkey = ARRAY[a.attnum] "
    "          AND k.conname LIKE '%\\_scale' LIMIT 1), '0') ELSE '0' END, "
    "(SELECT l.rolname FROM logins l WHERE pg_catalog.has_column_privilege(l.oid, c.oid, a.attnum, 'UPDATE') "
    "  ORDER BY l.rolname LIMIT 1), "
    "(SELECT l.rolname FROM logins l WHERE pg_catalog.has_column_privilege(l.oid, c.oid, a.attnum, 'INSERT') "
    "  ORDER BY l.rolname LIMIT 1) "
    "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid AND c.relkind IN ('r', 'p') "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
    "AND (coalesce(nullif(t.typbasetype, 0), t.oid) IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype) "
    "     OR coalesce(nullif(t.typbasetype, 0), t.oid) = 'numeric'::regtype AND a.atttypmod >= 4 "
    "     OR EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c' "
    "                AND k.conkey = ARRAY[a.attnum] AND (k.conname LIKE '%\\_whole' OR k.conname LIKE '%\\_scale'))) "
    "AND EXISTS (SELECT 1 FROM logins l WHERE pg_catalog.has_column_privilege(l.oid, c.oid, a.attnum, 'UPDATE') "
    "            OR pg_catalog.has_column_privilege(l.oid, c.oid, a.attnum, 'INSERT')) "
    "ORDER BY 1, a.attnum");
  ASSERT_GT(Columns.size(), 50u);
  std::map<std::string, std::string> Passwords;
  for (const auto& A : testsupport::DemoAccounts())
    Passwords[A.Login] = A.Password;
  std::map<std::string, std::unique_ptr<OdbcSession>> Sessions;
  const auto As = [&](const std::string& Login) -> OdbcSession& {
    auto& S = Sessions[Login];
    if (!S)
      S = std::make_unique<OdbcSession>(testsupport::AccountConnectionString(Login, Passwords.at(Login)));
    return *S;
  };
  std::set<std::string> Seen;
  for (const auto& C : Columns) {
    const std::string Table = *C[0], Relation = *C[1], Column = *C[2], Name = Table + "." + Column;
    const int Scale = std::stoi(*C[3]);
    Seen.insert(Name);
    SCOPED_TRACE(Name);
    if (RoundingColumns.count(Name))
      continue;
    // A row still open, and the figure it holds a half of its last digit
    // below it (above a zero), so that its bounds still hold.
    const std::string Open = "(SELECT min(t.ctid) FROM " + Table + " t WHERE coalesce(pg_catalog.to_jsonb(t) ->> 'ok', "
                             "'') <> 'ok')";
    const std::string Half = "5e-" + std::to_string(Scale + 1), Now = "coalesce(\"" + Column + "\", 0)";
    const std::string Finer = "CASE WHEN " + Now + " > 0 THEN " + Now + " - " + Half + " ELSE " + Now + " + " + Half + " END";
    std::string Sql;
    if (C[4]) {
      Sql = "UPDATE " + Table + " SET \"" + Column + "\" = " + Finer + " WHERE ctid = " + Open;
    } else {
      // Every column the login may insert, copied, the tried one finer.
      std::string Names, Values;
      for (const auto& I : Owner.Rows("SELECT a.attname FROM pg_catalog.pg_attribute a WHERE a.attrelid = '" + Table +
                                      "'::regclass AND a.attnum > 0 AND NOT a.attisdropped AND a.attgenerated = '' "
                                      "AND a.attidentity = '' AND a.attname <> 'id' AND pg_catalog.has_column_privilege('" +
                                      *C[5] + "', a.attrelid, a.attnum, 'INSERT') ORDER BY a.attnum")) {
        Names += std::string(Names.empty() ? "" : ", ") + "\"" + *I[0] + "\"";
        Values += std::string(Values.empty() ? "" : ", ") + (*I[0] == Column ? Finer : "\"" + *I[0] + "\"");
      }
      Sql = "INSERT INTO " + Table + " (" + Names + ") SELECT " + Values + " FROM " + Table + " WHERE ctid = " + Open;
    }
    SCOPED_TRACE(Sql);
    const std::string Check = (Relation + "_" + Column).substr(0, 56) + (Scale ? "_scale" : "_whole");
    EXPECT_NE(Owner.Scalar("SELECT count(*) FROM pg_catalog.pg_constraint WHERE conrelid = '" + Table +
                           "'::regclass AND contype = 'c' AND conname = '" + Check + "'"),
              "0")
      << "no check " << Check << " holds it";
    OdbcSession& Writer = As(*(C[4] ? C[4] : C[5]));
    ASSERT_NE(Owner.Scalar("SELECT count(*) FROM " + Table + " WHERE ctid = " + Open), "0") << "no open row to try";
    const std::string Before = Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM " + Table + " t")
                                 .value_or("");
    Writer.Exec("BEGIN");
    try {
      Writer.Exec(Sql);
      ADD_FAILURE() << "taken, rounded to the column's " << Scale << " decimals";
    } catch (const std::runtime_error&) {
      // Its check, or a trigger that sees the fraction first and takes it
      // for no state or row it allows.
    }
    Writer.Exec("ROLLBACK");
    EXPECT_EQ(Owner.Scalar("SELECT md5(string_agg(t::text, ',' ORDER BY t::text)) FROM " + Table + " t").value_or(""),
              Before);
  }
  for (const auto& [Name, Why] : RoundingColumns)
    EXPECT_TRUE(Seen.count(Name)) << Name << " is listed, and is no column a login writes that rounds";
}

// The plan of each lookup with sequential reads priced out: a check that no
// index serves still reads the table.
std::string Plan(OdbcSession& Db, const std::string& Sql)
{
  std::string Text;
  for (const auto& R : Db.Rows("EXPLAIN " + Sql))
    Text += *R[0] + "\n";
  return Text;
}

// Rule: every lookup a check makes (the shift save's, the staff's delete
// guards from their triggers' arguments, each foreign key of the catalog
// when the row it names goes) is planned on an index, sequential scans off.
TEST_F(ServerChecks, EveryCheckLooksUpAnIndex)
{
  OdbcSession Db;
  Db.Exec("SET enable_seqscan = off");
  // The shift save's checks at the commit: a record with its crew's shares,
  // a worker's day.
  std::vector<std::string> Lookups = {
    "SELECT sum(s.brak) > sum(s.kol_vo) FROM accounts_dep.smena s WHERE coalesce(s.m_id, s.id) = coalesce(NULL, 5)",
    "SELECT sum(s.time) > 24 FROM accounts_dep.smena s WHERE s.w_id = 5 AND s.data = date '2030-01-10'",
  };
  // The delete guards of the reference rows, from the triggers' own
  // arguments (relation, naming column; in pairs).
  for (const auto& R : Db.Rows("SELECT pg_catalog.encode(t.tgargs, 'escape') FROM pg_catalog.pg_trigger t "
                               "JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid "
                               "WHERE p.proname = 'refuse_delete_when_referenced'")) {
    // Each argument ends in a NUL, which the escape encoding writes "\000".
    std::vector<std::string> Args;
    const std::string& All = *R[0];
    for (size_t At = 0; At < All.size();) {
      const size_t End = All.find("\\000", At);
      Args.push_back(All.substr(At, End - At));
      if (End == std::string::npos)
        break;
      At = End + 4;
    }
    for (size_t I = 0; I + 1 < Args.size(); I += 2)
      Lookups.push_back("SELECT EXISTS (SELECT 1 FROM " + Args[I] + " WHERE " + Args[I + 1] + " = 1)");
  }
  // The lookup of each foreign key when the row it names is deleted, for
  // every key in the catalog.
  for (const auto& R : Db.Rows("SELECT 'SELECT 1 FROM ONLY ' || c.conrelid::regclass || ' x WHERE ' || "
                               "string_agg(quote_ident(a.attname) || ' = 1', ' AND ') "
                               "FROM pg_catalog.pg_constraint c CROSS JOIN LATERAL unnest(c.conkey) u(attnum) "
                               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = u.attnum "
                               "WHERE c.contype = 'f' GROUP BY c.oid, c.conrelid"))
    Lookups.push_back(*R[0]);
  ASSERT_GT(Lookups.size(), 40u);
  for (const std::string& L : Lookups) {
    SCOPED_TRACE(L);
    const std::string P = Plan(Db, L);
    EXPECT_EQ(P.find("Seq Scan"), std::string::npos) << P;
  }
}

// ---------------------------------------------------------------------------
// At scale: 1,000,000 shift records and 300,000 request lines, then every
// posting, trigger and check run as the accounts whose forms run them (the
// owner what no form runs), each statement inside them explained by
// auto_explain (nested statements too); none may read either table whole.
// psql runs it as the test server's superuser (auto_explain and SET SESSION
// AUTHORIZATION need one), the plans arriving as notices. It stops at the
// first error: a statement refused to its account explains nothing. A
// reference row's delete guard and foreign keys are run on a row made for
// the delete, which nothing names.

const char* const LoadAtScale = R"SQL(\set ON_ERROR_STOP 1
SET session_replication_role = replica;
INSERT INTO mnf_app.app_doc (id, id_jur_person, id_person) SELECT 100000 + g, 3, 16 FROM generate_series(1, 1000) g;
INSERT INTO mnf_app.app_spec (id, id_app_doc, id_ii, cnt, id_ral, id_gds, state, accept, done)
  SELECT 100000 + g, 100001 + g % 1000, 13, 10, 0, 2, g % 3, g % 3 > 0, 0 FROM generate_series(1, 300000) g;
INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, time, id_doc, id_doc_item, ok)
  SELECT date '2020-01-01' + g / 5000, 1 + g % 4, 1 + g % 16, 13, 13, 1, 0, 100001 + g % 1000, 100001 + g % 300000, 'no'
    FROM generate_series(1, 1000000) g;
SET session_replication_role = origin;
SELECT setval('mnf_app.app_spec_id_seq', (SELECT max(id) FROM mnf_app.app_spec)),
       setval('mnf_app.app_doc_id_seq', (SELECT max(id) FROM mnf_app.app_doc)),
       setval('accounts_dep.smena_id_seq', (SELECT max(id) FROM accounts_dep.smena));
ANALYZE;
)SQL";

const char* const EveryPostingExplained = R"SQL(\set ON_ERROR_STOP 1
LOAD 'auto_explain';
SET auto_explain.log_min_duration = 0;
SET auto_explain.log_nested_statements = on;
SET auto_explain.log_level = notice;
SET client_min_messages = notice;
SET SESSION AUTHORIZATION kladov;
BEGIN;
SELECT stk_stocks.lock_line_stock(5);
SELECT stk_stocks.reserve_line_stock(5, 1, 18);
UPDATE mnf_app.app_spec SET accept = true, state = 1 WHERE id = 5;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
SELECT stk_stocks.choose_issue_warehouse(4, 5);
SELECT stk_stocks.choose_issue_warehouse(5, 4);
INSERT INTO mnf_proc_tech.tp_operation(app_spec_id, tp_id, operation_id, done, cnt, orderby)
  SELECT as1.id, pt.id, o.id, 0, as1.cnt, o.orderby
    FROM mnf_proc_tech.proc_tech pt, mnf_app.app_spec as1, cmn_inventory_items.inventory_items ii,
         mnf_operation.operation o, mnf_operation.operation_type ot
   WHERE as1.id_ii = ii.id AND as1.state = 1 AND pt.id = mnf_proc_tech.line_route(as1.id) AND o.id_proc_tech = pt.id
     AND o.id_type = ot.id AND as1.id = 3 ORDER BY o.orderby, o.id RETURNING id;
UPDATE stk_stocks.spec_out SET accept = true WHERE id_app_spec = 3;
UPDATE mnf_app.app_spec SET state = 2, gds_price = (SELECT coalesce(round(sum(so.price * so.cnt_gds), 4), 0)
  FROM stk_stocks.spec_out so WHERE so.id_app_spec = 3) WHERE id = 3;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
SELECT stk_stocks.post_receipt_line(7);
ROLLBACK;
BEGIN;
UPDATE mnf_app.app_spec as2 SET accept_stock = 1, job_price = coalesce((SELECT round(sum(s.cena * s.kol_vo), 4) FROM accounts_dep.smena s
  WHERE s.i_id = as2.id_ii AND s.id_doc_item = as2.id), 0) WHERE id = 6 AND state = 3;
SELECT stk_stocks.post_finished_goods(4);
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
SELECT stk_stocks.reserve_line_stock(5, 1, 18);
DELETE FROM mnf_app.app_spec WHERE id = 5;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
DELETE FROM mnf_app.app_doc WHERE id = 3;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
INSERT INTO mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral, id_gds, price, cost_price) VALUES (2, 13, 5, 0, 2, 100, 100);
UPDATE mnf_app.app_spec SET accept_stock = accept_stock WHERE id = 4;
INSERT INTO stk_stocks.stock_out (id_app_doc, id_jur_pers) VALUES (1, 1);
UPDATE stk_purchase.purchase_spec SET state = 2 WHERE id = 3;
INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price, id_purchase_spec) VALUES (3, 7, 30, 410, 3);
INSERT INTO stk_purchase.purchase_doc (id_person, id_app_doc, id_app_spec) VALUES (1, 2, 4);
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
DELETE FROM stk_stocks.spec_in WHERE id = 7;
INSERT INTO stk_stocks.stock_in (date_in, id_jur_pers, id_department) VALUES (date '2025-02-05', 1, 4);
INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price)
  VALUES (currval('stk_stocks.stock_in_id_seq'), 4, 2, 300, 198);
DELETE FROM stk_stocks.stock_in WHERE id = currval('stk_stocks.stock_in_id_seq');
ROLLBACK;
BEGIN;
UPDATE stk_purchase.purchase_spec SET state = 1 WHERE id = 4;
UPDATE stk_purchase.purchase_spec SET state = 1 WHERE id = 2;
ROLLBACK;
BEGIN;
INSERT INTO stk_stocks.stock_in (date_in, id_jur_pers, id_department) VALUES (date '2025-02-05', 1, 4);
UPDATE stk_stocks.stock_in SET id_department = 4, id_jur_pers = 2 WHERE id = currval('stk_stocks.stock_in_id_seq');
ROLLBACK;
RESET SESSION AUTHORIZATION;
SET SESSION AUTHORIZATION tehnolog;
BEGIN;
SELECT accounts_dep.save_shift_record(1, 8, 5, 10, 3.2, 1, 0, date '2026-03-01', 1, 1, 1);
SELECT coalesce(sum(time), 0) FROM accounts_dep.smena WHERE w_id = 5 AND data = CAST('2026-03-01' AS date);
INSERT INTO accounts_dep.h_tabel(w_id, smena, month, year, d1) SELECT CAST(5 AS integer), CAST(1 AS integer),
  CAST(3 AS integer), CAST(2026 AS integer), coalesce(sum(s.time), 0) FROM accounts_dep.smena s
  WHERE s.w_id = CAST(5 AS integer) AND s.smena = CAST(1 AS integer) AND s.data = CAST('2026-03-01' AS date)
  ON CONFLICT (w_id, smena, month, year) DO UPDATE SET d1 = EXCLUDED.d1;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
SELECT w_id, smena, data, trim(ok) AS ok FROM accounts_dep.smena WHERE id = 4 FOR UPDATE;
UPDATE accounts_dep.smena SET w_id = 6, time = 4, vvod = now() WHERE id = 4;
UPDATE accounts_dep.smena SET time = 4 WHERE m_id = 4 RETURNING w_id;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
INSERT INTO accounts_dep.person_temp (id_smena, id_person) VALUES (4, 7);
SELECT accounts_dep.divide_between_person(4);
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
SELECT mnf_app.clear_line_work(1);
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, d1) VALUES (5, 1, 1, 2031, 8);
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
INSERT INTO cmn_contractor.person (s_caption, id_staffpos, id_department, id_role) VALUES ('Новый работник', 3, 2, 2);
DELETE FROM cmn_contractor.person WHERE id = currval('cmn_contractor.person_id_seq');
ROLLBACK;
BEGIN;
INSERT INTO mnf_operation.operation (id_type, id_state, price, id_proc_tech, orderby)
  SELECT id_type, id_state, price, id_proc_tech, orderby + 1 FROM mnf_operation.operation WHERE id = 13;
DELETE FROM mnf_operation.operation WHERE id = currval('mnf_operation.operation_id_seq');
ROLLBACK;
RESET SESSION AUTHORIZATION;
SELECT pg_catalog.pg_get_userbyid(datdba) AS owner FROM pg_catalog.pg_database WHERE datname = current_database() \gset
SET SESSION AUTHORIZATION :"owner";
BEGIN;
SELECT accounts_dep.smena__accept_row_hwo(4);
ROLLBACK;
RESET SESSION AUTHORIZATION;
SET SESSION AUTHORIZATION sys;
BEGIN;
DELETE FROM mnf_app.app_doc WHERE id = 2;
SET CONSTRAINTS ALL IMMEDIATE;
ROLLBACK;
BEGIN;
INSERT INTO mnf_app.app_doc (id_jur_person, id_person) VALUES (3, 16);
DELETE FROM mnf_app.app_doc WHERE id = currval('mnf_app.app_doc_id_seq');
ROLLBACK;
RESET SESSION AUTHORIZATION;
\echo every statement ran
)SQL";

// Runs Script with psql as the superuser of the test server; what it
// printed, notices included.
std::string PsqlAsSuperuser(const std::string& Script)
{
  const std::string Dir = std::getenv("VELMORA_TESTDB_DIR");
  char Name[] = "/tmp/velmora-scale-XXXXXX";
  const int Fd = mkstemp(Name);
  if (Fd < 0)
    throw std::runtime_error("no temporary file");
  FILE* Out = fdopen(Fd, "w");
  std::fwrite(Script.data(), 1, Script.size(), Out);
  std::fclose(Out);
  const std::string Command = "PGPASSFILE='" + Dir + "/pgpass' psql -X -q -h 127.0.0.1 -p " +
                              std::to_string(testsupport::ServerPort()) + " -U postgres -d '" +
                              testsupport::DatabaseName() + "' -f " + Name + " 2>&1";
  std::string Text;
  if (FILE* P = popen(Command.c_str(), "r")) {
    char Buffer[4096];
    for (size_t N; (N = std::fread(Buffer, 1, sizeof Buffer, P)) > 0;)
      Text.append(Buffer, N);
    pclose(P);
  }
  std::remove(Name);
  return Text;
}

TEST_F(ServerChecks, EveryPostingFindsItsRowsByIndexAtScale)
{
  const std::string Loaded = PsqlAsSuperuser(LoadAtScale);
  ASSERT_EQ(Loaded.find("ERROR"), std::string::npos) << Loaded;
  {
    OdbcSession Owner;
    ASSERT_EQ(*Owner.Scalar("SELECT count(*) FROM accounts_dep.smena"), "1000006");
    ASSERT_EQ(*Owner.Scalar("SELECT count(*) FROM mnf_app.app_spec"), "300007");
  }
  const std::string Out = PsqlAsSuperuser(EveryPostingExplained);
  ASSERT_EQ(Out.find("ERROR"), std::string::npos) << Out;
  ASSERT_NE(Out.find("every statement ran"), std::string::npos) << Out;
  // Each plan is a notice of its own.
  std::vector<std::string> Plans;
  for (size_t At = Out.find("NOTICE:"); At != std::string::npos;) {
    const size_t Next = Out.find("NOTICE:", At + 7);
    Plans.push_back(Out.substr(At, Next == std::string::npos ? std::string::npos : Next - At));
    At = Next;
  }
  EXPECT_GT(Plans.size(), 300u) << Out;
  // The postings by name; the triggers' checks by a statement of each (the
  // day's hours, a crew's rejects, the time sheet's day, a reference's row,
  // a reference row's users, a delete's release, a reservation's need, the
  // staff's delete guards, the state rules), each in a plan, not in an
  // error's context.
  std::string Explained;
  for (const std::string& P : Plans)
    Explained += P;
  for (const char* Ran : {"reserve_line_stock", "choose_issue_warehouse", "post_receipt_line", "post_finished_goods",
                          "save_shift_record", "change_line_stock", "divide_between_person", "clear_line_work",
                          "smena__accept_row_hwo", "sum(s.time) > 24", "sum(s.brak) > sum(s.kol_vo)", "h_tabel h WHERE",
                          "FOR KEY SHARE", "SELECT EXISTS (SELECT 1 FROM",
                          "DELETE FROM stk_stocks.spec_out WHERE id_app_spec = OLD.id", "line_reserved_as_needed",
                          "($1).state <> 0", "EXISTS (SELECT 1 FROM stk_stocks.spec_out so WHERE so.id_app_spec = OLD.id)"})
    EXPECT_NE(Explained.find(Ran), std::string::npos) << Ran << " was not run";
  int Whole = 0;
  for (const std::string& P : Plans)
    for (const char* Table : {"Seq Scan on app_spec", "Seq Scan on smena"})
      if (P.find(Table) != std::string::npos) {
        ++Whole;
        ADD_FAILURE() << "reads the table whole:\n" << P;
      }
  EXPECT_EQ(Whole, 0);
}

// Three foremen give one worker 15 hours each on one day, in the shift log
// and in the time sheet, each in a transaction of its own isolation level
// and constraint mode, all three at once: whatever the mix, the day holds
// no more than 24 hours. Meanwhile every account tries to hold the day's
// locks, and no writer waits for it.
TEST_F(ServerChecks, ThreeWritersNeverPassADay)
{
  OdbcSession Owner;
  Owner.Exec("INSERT INTO accounts_dep.smena (id, data, smena, w_id, time, kol_vo) VALUES "
             "(901, '2026-02-03', 1, 16, 0, 1), (902, '2026-02-03', 2, 16, 0, 1), (903, '2026-02-03', 3, 16, 0, 1)");
  const char* const Levels[] = {"read committed", "repeatable read", "serializable"};
  const char* const Modes[] = {"", "SET CONSTRAINTS ALL IMMEDIATE", "SET CONSTRAINTS ALL DEFERRED"};
  struct TWrite {
    const char* What;
    std::string (*Statement)(int Writer);
    const char* Sum;
    const char* Reset;
  };
  const TWrite Writes[] = {
    {"shift log",
     [](int W) { return "UPDATE accounts_dep.smena SET time = 15 WHERE id = " + std::to_string(901 + W); },
     "SELECT sum(time) FROM accounts_dep.smena WHERE w_id = 16 AND data = '2026-02-03'",
     "UPDATE accounts_dep.smena SET time = 0 WHERE id BETWEEN 901 AND 903"},
    {"time sheet",
     [](int W) {
       return "INSERT INTO accounts_dep.h_tabel (w_id, smena, month, year, d3) VALUES (16, " + std::to_string(W + 1) +
              ", 2, 2031, 15)";
     },
     "SELECT coalesce(sum(d3), 0) FROM accounts_dep.h_tabel WHERE w_id = 16 AND month = 2 AND year = 2031",
     "DELETE FROM accounts_dep.h_tabel WHERE w_id = 16 AND year = 2031"},
  };
  for (const TWrite& Write : Writes)
    for (int Mix = 0; Mix < 27 * 3; ++Mix) {
      const int Level[3] = {Mix % 3, Mix / 3 % 3, Mix / 9 % 3};
      const char* Mode = Modes[Mix / 27];
      SCOPED_TRACE(std::string(Write.What) + ": " + Levels[Level[0]] + ", " + Levels[Level[1]] + ", " +
                   Levels[Level[2]] + "; " + (*Mode ? Mode : "constraints as declared"));
      std::vector<std::thread> Writers;
      for (int W = 0; W < 3; ++W)
        Writers.emplace_back([&, W] {
          OdbcSession Foreman(testsupport::AccountConnectionString(W == 1 ? "master" : "tehnolog",
                                                                    W == 1 ? "master2025" : "tehnolog2025"));
          try {
            Foreman.Exec(std::string("BEGIN ISOLATION LEVEL ") + Levels[Level[W]]);
            if (*Mode)
              Foreman.Exec(Mode);
            Foreman.Exec(Write.Statement(W));
            // All three write before any commits.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            Foreman.Exec("COMMIT");
          } catch (const std::runtime_error&) {
            try {
              Foreman.Exec("ROLLBACK");
            } catch (const std::runtime_error&) {
            }
          }
        });
      for (std::thread& T : Writers)
        T.join();
      EXPECT_LE(std::stoi(Owner.Scalar(Write.Sum).value_or("0")), 24);
      Owner.Exec(Write.Reset);
    }
}

// "Очистить работы" as the clerk's login: every day of the time sheet its
// records stood on holds afterwards the hours of the records left, however
// the sheet stood before. The days: one in step with its record (line 1's
// crew, shift 2), one shared with another line's record that stays, and one
// whose booking went in through the shift save alone, which the sheet never
// counted (taking its hours off that day would leave it below zero).
TEST_F(ServerChecks, LineClearLeavesTheTimeSheetAsItsRecordsLeft)
{
  OdbcSession Owner;
  Owner.Exec("INSERT INTO accounts_dep.smena (data, smena, i_id, o_id, w_id, cena, kol_vo, time, ok, id_doc, "
             "id_doc_item) VALUES ('2025-02-11', 1, 13, 13, 6, 3, 1, 4, 'no', 4, 6)");
  Owner.Exec("UPDATE accounts_dep.h_tabel SET d11 = 12 WHERE w_id = 6 AND smena = 1 AND month = 2 AND year = 2025");
  OdbcSession Clerk(testsupport::AccountConnectionString("tehnolog", "tehnolog2025"));
  const std::string Booked =
    Clerk.Scalar("SELECT accounts_dep.save_shift_record(1, 8, 6, 10, 3.2, 0, 0, date '2025-02-14', 1, 8, 1)")
      .value_or("");
  ASSERT_EQ(Booked.rfind("saved:", 0), 0u) << Booked;
  const auto Days = Owner.Rows("SELECT DISTINCT w_id, smena, data FROM accounts_dep.smena WHERE id_doc_item = 1");
  ASSERT_EQ(Days.size(), 4u);

  std::optional<std::string> Cleared;
  try {
    Cleared = Clerk.Scalar("SELECT coalesce(mnf_app.clear_line_work(1), 'cleared')");
  } catch (const std::runtime_error& E) {
    Cleared = E.what();
  }
  EXPECT_EQ(Cleared, "cleared");

  EXPECT_EQ(Owner.Scalar("SELECT count(*) FROM accounts_dep.smena WHERE id_doc_item = 1"), "0");
  for (const testsupport::Row& Day : Days) {
    const std::string Worker = *Day[0], Shift = *Day[1], Date = "date '" + *Day[2] + "'";
    SCOPED_TRACE("worker " + Worker + ", shift " + Shift + ", " + Date);
    EXPECT_EQ(Owner.Scalar("SELECT coalesce(sum((to_jsonb(h) ->> ('d' || extract(day FROM " + Date +
                           ")))::integer), 0) FROM accounts_dep.h_tabel h WHERE w_id = " + Worker + " AND smena = " +
                           Shift + " AND month = extract(month FROM " + Date + ") AND year = extract(year FROM " +
                           Date + ")"),
              Owner.Scalar("SELECT coalesce(sum(time), 0) FROM accounts_dep.smena WHERE w_id = " + Worker +
                           " AND smena = " + Shift + " AND data = " + Date));
  }
  EXPECT_EQ(Owner.Scalar("SELECT d11 FROM accounts_dep.h_tabel WHERE w_id = 6 AND smena = 1 AND month = 2 AND "
                         "year = 2025"),
            "4");
}

// No account takes an advisory lock: the worker-day lock is the server's.
TEST_F(ServerChecks, NoAccountHoldsTheWorkerDayLock)
{
  for (const auto& [Login, Password] : testsupport::DemoAccounts()) {
    SCOPED_TRACE(Login);
    OdbcSession Holder(testsupport::AccountConnectionString(Login, Password));
    for (const char* Take : {"SELECT pg_catalog.pg_advisory_lock(pg_catalog.hashtext('accounts_dep worker day'), 0)",
                             "SELECT pg_catalog.pg_try_advisory_lock(1)", "SELECT pg_catalog.pg_advisory_lock_shared(1)",
                             "SELECT accounts_dep.lock_worker_day(16, date '2026-02-03')",
                             "BEGIN; SELECT pg_catalog.pg_advisory_xact_lock(1, 2)"})
      EXPECT_THROW(Holder.Exec(Take), std::runtime_error) << Take;
  }
}

}  // namespace
