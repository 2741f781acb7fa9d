// ServerOrderPgTest.cpp: the client's filters, sorts and locates of the ADO
// dataset and of a memory table loaded from it, against the server's WHERE
// and ORDER BY on the same rows: float8 and numeric columns holding NaN, the
// infinities, negatives and decimals wider than a double. (Null, which the
// memory table's expressions order before every value, has tests of its own.)
#include "gridlib/memtable/MemTableEh.h"

#include "platform/data/ADODB.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

class ServerOrderTest : public testing::Test {
protected:
  void SetUp() override
  {
    RegisterADOClasses();
    testsupport::OdbcSession S;
    for (const char* Sql : {
           "drop table if exists so_num",
           // A numeric of fixed scale holds no infinity; one of any scale does.
           "create table so_num (id int4 primary key, n_float float8, n_num numeric(30,10), n_any numeric)",
           "insert into so_num values"
           " (1, 'Infinity', 1.5, 'Infinity'), (2, '-Infinity', 'NaN', 'NaN'), (3, 'NaN', 2, -2.5),"
           " (4, 2.5, -1, '-Infinity'), (5, -1, 0.0001, 0), (6, 0, 12345678901234567890.0000000001, 1e-30),"
           " (7, -0.5, 12345678901234567890.0000000002, 123456789012345678901234567890.5),"
           " (8, 1e300, -0.0001, 5), (9, 1, 3, 'NaN'), (10, 'NaN', -12345678901234567890.5, -1e-30),"
           " (11, -1e-300, 'NaN', 123456789012345678901234567890.4), (12, 2.5, 0, 7)"})
      S.Exec(Sql);
    Db.SetLoginPrompt(false);
    Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db.Open();
    Query.SetConnection(&Db);
    Query.SQL()->SetText(QStringLiteral("select id, n_float, n_num, n_any from so_num order by id"));
    Query.Open();
    Mem.LoadFromDataSet(&Query, -1, lmCopy, false);
    Mem.Open();
  }

  // The ids the server gives for a query's rows, in its order.
  static std::string ServerIds(const std::string& Tail)
  {
    return testsupport::OdbcSession()
      .Scalar("select coalesce(string_agg(id::text, ' ' order by n), '') from (select id, row_number() over () n"
              " from (select id from so_num " + Tail + ") q) r")
      .value_or("");
  }
  // The ids a dataset shows, in its order.
  static std::string Ids(TDataSet& DS)
  {
    std::string R;
    for (DS.First(); !DS.Eof(); DS.Next())
      R += (R.empty() ? "" : " ") + DS.FieldByName(QStringLiteral("id"))->AsString().toStdString();
    return R;
  }

  TADOConnection Db{nullptr};
  TADOQuery Query{nullptr};
  TMemTableEh Mem{nullptr};
};

TEST_F(ServerOrderTest, FiltersKeepTheRowsTheServersWhereKeeps)
{
  const char* Conditions[] = {
    "n_float > 0", "n_float = 0", "n_float <= 0", "n_float < 0", "n_float <> 0", "n_float >= 2.5",
    "n_num > 0", "n_num = 0", "n_num < 0", "n_num >= 2", "n_num <> 2",
    "n_num > 12345678901234567890.0000000001", "n_num = 12345678901234567890.0000000002",
    "n_num < -12345678901234567890", "n_num > 1.5 and n_float > 0",
    "n_any > 0", "n_any < 0", "n_any = 0", "n_any >= 123456789012345678901234567890.5", "n_any > 0.00000000000000000000000000001",
  };
  for (const char* Condition : Conditions) {
    SCOPED_TRACE(Condition);
    const std::string Server = ServerIds(std::string("where ") + Condition + " order by id");
    Query.SetFilter(QString::fromLatin1(Condition));
    Query.SetFilteredValue(true);
    EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
    Query.SetFilteredValue(false);
    Mem.SetFilter(QString::fromLatin1(Condition));
    Mem.SetFilteredValue(true);
    EXPECT_EQ(Ids(Mem), Server) << "the memory table";
    Mem.SetFilteredValue(false);
  }
}

TEST_F(ServerOrderTest, SortsGiveTheServersOrder)
{
  struct TCase {
    const char* Client;
    const char* Server;
  };
  // The id breaks ties of NaN.
  const TCase Cases[] = {
    {"n_float, id", "order by n_float, id"},
    {"n_float DESC, id", "order by n_float desc, id"},
    {"n_num, id", "order by n_num, id"},
    {"n_num DESC, id", "order by n_num desc, id"},
    {"n_any, id", "order by n_any, id"},
    {"n_any DESC, id", "order by n_any desc, id"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Client);
    const std::string Server = ServerIds(C.Server);
    Query.SetSort(QString::fromLatin1(C.Client));
    EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
    Mem.SetSortOrder(QString::fromLatin1(C.Client));
    EXPECT_EQ(Ids(Mem), Server) << "the memory table";
  }
}

TEST_F(ServerOrderTest, LocateFindsTheRowTheServersEqualityFinds)
{
  struct TCase {
    const char* Field;
    Variant Key;
    const char* Server;   // the condition naming the same value
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  const double Inf = std::numeric_limits<double>::infinity();
  const TCase Cases[] = {
    {"n_float", Variant(NaN), "n_float = 'NaN'"},
    {"n_float", Variant(-Inf), "n_float = '-Infinity'"},
    {"n_float", Variant(-0.5), "n_float = -0.5"},
    {"n_num", Variant(NaN), "n_num = 'NaN'"},
    {"n_num", VarFMTBcdCreate(QStringLiteral("12345678901234567890.0000000002")),
     "n_num = 12345678901234567890.0000000002"},
    {"n_num", VarFMTBcdCreate(QStringLiteral("-12345678901234567890.5")), "n_num = -12345678901234567890.5"},
    {"n_num", Variant(-0.0001), "n_num = -0.0001"},
    {"n_any", Variant(-Inf), "n_any = '-Infinity'"},
    {"n_any", VarFMTBcdCreate(QStringLiteral("123456789012345678901234567890.4")),
     "n_any = 123456789012345678901234567890.4"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Server);
    const std::string Server = ServerIds(std::string("where ") + C.Server + " order by id limit 1");
    ASSERT_FALSE(Server.empty());
    for (TDataSet* DS : {static_cast<TDataSet*>(&Query), static_cast<TDataSet*>(&Mem)}) {
      DS->First();
      const char* Which = DS == &Query ? "the ADO dataset" : "the memory table";
      ASSERT_TRUE(DS->Locate(QString::fromLatin1(C.Field), C.Key, {})) << Which;
      EXPECT_EQ(DS->FieldByName(QStringLiteral("id"))->AsString().toStdString(), Server) << Which;
    }
  }
}

} // namespace
