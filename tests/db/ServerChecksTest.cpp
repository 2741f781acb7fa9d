// ServerChecksTest.cpp: the values the forms refuse are refused by the
// server too, whoever writes them, and every lookup that a check makes at a
// save or a delete is served by an index, so that it costs the same over a
// log of any length.
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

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
  {"UPDATE accounts_dep.smena SET f_gds_qty_use = -50 WHERE id = (SELECT min(id) FROM accounts_dep.smena)",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET f_cons_qty_use = -3 WHERE id = (SELECT min(id) FROM accounts_dep.smena)",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET coef = -2 WHERE id = (SELECT min(id) FROM accounts_dep.smena)",
   "smena_use_not_negative"},
  {"UPDATE accounts_dep.smena SET cena = -1 WHERE id = (SELECT min(id) FROM accounts_dep.smena)",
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
        Owner.Exec("UPDATE " + Table + " SET \"" + Column + "\" = '" + Value + "' WHERE ctid = (SELECT min(ctid) FROM " +
                   Table + ")");
        ADD_FAILURE() << "taken";
      } catch (const std::runtime_error& E) {
        const std::string Why = E.what();
        // Below zero, the column's own bound may refuse it first.
        EXPECT_TRUE(Why.find("_finite") != std::string::npos || Why.find("infinite value") != std::string::npos ||
                    (Value[0] == '-' && Why.find("check constraint") != std::string::npos))
          << Why;
      }
    }
    ++Tried;
  }
  EXPECT_GT(Tried, 40);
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
  ASSERT_GT(Lookups.size(), 10u);
  for (const std::string& L : Lookups) {
    SCOPED_TRACE(L);
    const std::string P = Plan(Db, L);
    EXPECT_EQ(P.find("Seq Scan"), std::string::npos) << P;
  }
}

}  // namespace
