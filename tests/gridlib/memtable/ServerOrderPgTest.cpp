// ServerOrderPgTest.cpp: the client's filters, sorts, locates and lookups of
// the ADO dataset and of a memory table loaded from it, against the server's
// WHERE and ORDER BY on the same rows: integers at their limits, float8 and
// numeric columns holding NaN, the infinities, -0 and decimals wider than a
// double, and text in the server's collation.
//
// Where the client rules otherwise, by design: Null sorts before every value
// (after them descending) in both datasets, and the memory table's
// expressions hold Null less than every value, so its <, <= and <> keep the
// Null rows.
#include "gridlib/memtable/MemTableEh.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <charconv>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// A table made on the server, read by the ADO dataset and copied into a
// memory table.
class ServerTableTest : public testing::Test {
protected:
  ServerTableTest(std::string Table, std::vector<const char*> Make, const char* Columns)
    : FTable(std::move(Table)), FMake(std::move(Make)), FColumns(Columns)
  {
  }

  void SetUp() override
  {
    RegisterADOClasses();
    testsupport::OdbcSession S;
    for (const char* Sql : FMake)
      S.Exec(Sql);
    Db.SetLoginPrompt(false);
    Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db.Open();
    Query.SetConnection(&Db);
    Query.SQL()->SetText(QStringLiteral("select %1 from %2 order by id")
                           .arg(QString::fromLatin1(FColumns), QString::fromStdString(FTable)));
    Query.Open();
    Mem.LoadFromDataSet(&Query, -1, lmCopy, false);
    Mem.Open();
  }

  // The ids the server gives for a query's rows, in its order.
  std::string ServerIds(const std::string& Tail) const
  {
    return testsupport::OdbcSession()
      .Scalar("select coalesce(string_agg(id::text, ' ' order by n), '') from (select id, row_number() over () n"
              " from (select id from " + FTable + " " + Tail + ") q) r")
      .value_or("");
  }
  // The ids a filter leaves in Set, in its order.
  static std::string FilteredIds(TDataSet& Set, const std::string& Filter)
  {
    Set.SetFilter(QString::fromStdString(Filter));
    Set.SetFilteredValue(true);
    const std::string Kept = Ids(Set);
    Set.SetFilteredValue(false);
    return Kept;
  }
  // The ids a dataset shows, in its order.
  static std::string Ids(TDataSet& DS)
  {
    std::string R;
    for (DS.First(); !DS.Eof(); DS.Next())
      R += (R.empty() ? "" : " ") + DS.FieldByName(QStringLiteral("id"))->AsString().toStdString();
    return R;
  }

  // A column and the literals its conditions are tried with.
  struct TColumn {
    const char* Name;
    std::vector<const char*> Literals;   // as a filter and the server both read them
  };

  TADOConnection Db{nullptr};
  TADOQuery Query{nullptr};
  TMemTableEh Mem{nullptr};

private:
  std::string FTable;
  std::vector<const char*> FMake;
  const char* FColumns;
};

class ServerOrderTest : public ServerTableTest {
protected:
  ServerOrderTest()
    : ServerTableTest("so_num", {
           "drop table if exists so_num",
           // A numeric of fixed scale holds no infinity; one of any scale does.
           "create table so_num (id int4 primary key, n_float float8, n_num numeric(30,10), n_any numeric)",
           "insert into so_num values"
           " (1, 'Infinity', 1.5, 'Infinity'), (2, '-Infinity', 'NaN', 'NaN'), (3, 'NaN', 2, -2.5),"
           " (4, 2.5, -1, '-Infinity'), (5, -1, 0.0001, 0), (6, 0, 12345678901234567890.0000000001, 1e-30),"
           " (7, -0.5, 12345678901234567890.0000000002, 123456789012345678901234567890.5),"
           " (8, 1e300, -0.0001, 5), (9, 1, 3, 'NaN'), (10, 'NaN', -12345678901234567890.5, -1e-30),"
           " (11, -1e-300, 'NaN', 123456789012345678901234567890.4), (12, 2.5, 0, 7)"},
                      "id, n_float, n_num, n_any")
  {
  }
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

// Every column kind, every operator: the rows of the server's WHERE and the
// order of its ORDER BY.
class ServerOrderKindsTest : public ServerTableTest {
protected:
  ServerOrderKindsTest()
    : ServerTableTest("so_kinds", {
           "drop table if exists so_kinds",
           "create table so_kinds (id int4 primary key, n_i2 int2, n_i4 int4, n_big int8, n_num numeric(30,10),"
           " n_float float8, s_name text)",
           "insert into so_kinds values"
           " (1, -32768, -2147483648, 9007199254740992, 12345678901234567890.0000000001, 0, 'болт'),"
           " (2, 32767, 2147483647, 9007199254740993, 12345678901234567890.0000000002, '-0', 'Болт'),"
           " (3, 0, 0, null, null, 'NaN', 'ёж'),"
           " (4, null, 1, -9223372036854775808, 'NaN', 'Infinity', 'ель'),"
           " (5, 1, null, 9223372036854775807, -0.0001, '-Infinity', 'Apple'),"
           " (6, -1, -1, 9223372036854775806, 0, null, 'ЁЖ'),"
           " (7, 32767, 2147483647, 0, 1.5, 1.5, 'еж'),"
           " (8, -32768, -2147483648, -1, -12345678901234567890.5, -1e-300, null),"
           " (9, 2, 2, 1, 3, 2.5, 'Ёлка'),"
           " (10, 3, 3, 2, 'NaN', 'NaN', 'zebra'),"
           " (11, 4, 4, 3, 2, -0.5, 'Ель'),"
           " (12, 5, 5, 4, 7, 1e300, 'Яблоко'),"
           " (13, 6, 6, 5, 8, 0, 'яблоко'),"
           " (14, 7, 7, 6, 9, '-0', 'Zebra')"},
                      "id, n_i2, n_i4, n_big, n_num, n_float, s_name")
  {
  }

  const std::vector<TColumn> Columns = {
    {"n_i2", {"-32768", "0", "1", "32767"}},
    {"n_i4", {"-2147483648", "0", "2147483647"}},
    {"n_big", {"-9223372036854775808", "0", "9007199254740992", "9007199254740993", "9223372036854775806",
               "9223372036854775807"}},
    {"n_num", {"-0.0001", "0", "1.5", "12345678901234567890.0000000001"}},
    {"n_float", {"-0.5", "0", "-0", "1.5"}},
    {"s_name", {"'Болт'", "'болт'", "'е'", "'ёж'", "'ЁЖ'", "'ель'", "'Яблоко'", "'Apple'", "'zebra'"}},
  };
};

TEST_F(ServerOrderKindsTest, FiltersKeepTheRowsTheServersWhereKeeps)
{
  for (const TColumn& C : Columns)
    for (const char* Literal : C.Literals)
      for (const char* Op : {"=", "<>", "<", "<=", ">", ">="}) {
        const std::string Condition = std::string(C.Name) + " " + Op + " " + Literal;
        SCOPED_TRACE(Condition);
        const std::string Server = ServerIds("where " + Condition + " order by id");
        Query.SetFilter(QString::fromStdString(Condition));
        Query.SetFilteredValue(true);
        EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
        Query.SetFilteredValue(false);
        // Null is less than every value in the memory table's expressions.
        const bool NullKept = std::string(Op) == "<" || std::string(Op) == "<=" || std::string(Op) == "<>";
        const std::string MemServer =
          NullKept ? ServerIds("where " + Condition + " or " + C.Name + " is null order by id") : Server;
        Mem.SetFilter(QString::fromStdString(Condition));
        Mem.SetFilteredValue(true);
        EXPECT_EQ(Ids(Mem), MemServer) << "the memory table";
        Mem.SetFilteredValue(false);
      }
  for (const char* Pattern : {"'е%'", "'Е%'", "'%ко'", "'Ё%'", "'z%'"}) {
    const std::string Condition = std::string("s_name like ") + Pattern;
    SCOPED_TRACE(Condition);
    const std::string Server = ServerIds("where " + Condition + " order by id");
    Query.SetFilter(QString::fromStdString(Condition));
    Query.SetFilteredValue(true);
    EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
    Query.SetFilteredValue(false);
    Mem.SetFilter(QString::fromStdString(Condition));
    Mem.SetFilteredValue(true);
    EXPECT_EQ(Ids(Mem), Server) << "the memory table";
    Mem.SetFilteredValue(false);
  }
  // Asked to ignore case, the filter does so, for = and like alike.
  Query.SetFilterOptionsValue(TFilterOptions{foCaseInsensitive});
  for (const char* Condition : {"s_name = 'болт'", "s_name like 'е%'", "s_name = 'ЯБЛОКО'"}) {
    SCOPED_TRACE(Condition);
    const std::string Text = Condition;
    const std::size_t Quote = Text.find('\'');
    const std::string Lowered = "lower(s_name)" + Text.substr(6, Quote - 6) + "lower(" + Text.substr(Quote) + ")";
    Query.SetFilter(QString::fromStdString(Text));
    Query.SetFilteredValue(true);
    EXPECT_EQ(Ids(Query), ServerIds("where " + Lowered + " order by id")) << "the ADO dataset, ignoring case";
    Query.SetFilteredValue(false);
  }
}

// Sorts give the server's order, Nulls first ascending and last descending
// (the client's rule), ties by id; locates and lookups its equality.
TEST_F(ServerOrderKindsTest, SortsLocatesAndLookupsGiveTheServersOrderAndRows)
{
  for (const TColumn& C : Columns)
    for (const bool Desc : {false, true}) {
      const std::string Client = std::string(C.Name) + (Desc ? " DESC, id" : ", id");
      SCOPED_TRACE(Client);
      const std::string Server =
        ServerIds(std::string("order by ") + C.Name + (Desc ? " desc nulls last, id" : " nulls first, id"));
      Query.SetSort(QString::fromStdString(Client));
      EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
      Query.SetSort(QString::fromStdString(std::string(C.Name) + (Desc ? " DESC" : "")));
      EXPECT_EQ(Ids(Query), Server) << "the ADO dataset, by the column alone";
      Mem.SetSortOrder(QString::fromStdString(Client));
      EXPECT_EQ(Ids(Mem), Server) << "the memory table";
    }
  Query.SetSort(QString());
  Mem.SetSortOrder(QString());
  // Locate and Lookup find the first row, in id order, that the server's
  // equality finds; a case-insensitive Locate the one lower() finds.
  struct TCase {
    const char* Field;
    Variant Key;
    const char* Server;
  };
  const TCase Cases[] = {
    {"n_i2", Variant(Integer(-32768)), "n_i2 = -32768"},
    {"n_i2", Variant(Integer(32767)), "n_i2 = 32767"},
    {"n_i4", Variant(Integer(2147483647)), "n_i4 = 2147483647"},
    {"n_big", Variant(Int64(9007199254740993)), "n_big = 9007199254740993"},
    {"n_big", Variant(Int64(9223372036854775806)), "n_big = 9223372036854775806"},
    {"n_big", Variant(std::numeric_limits<Int64>::min()), "n_big = -9223372036854775808"},
    {"n_num", VarFMTBcdCreate(QStringLiteral("12345678901234567890.0000000002")),
     "n_num = 12345678901234567890.0000000002"},
    {"n_float", Variant(-0.0), "n_float = '-0'"},
    {"n_float", Variant(std::numeric_limits<double>::quiet_NaN()), "n_float = 'NaN'"},
    {"s_name", Variant(QStringLiteral("Болт")), "s_name = 'Болт'"},
    {"s_name", Variant(QStringLiteral("ЁЖ")), "s_name = 'ЁЖ'"},
    {"s_name", Variant(QStringLiteral("Zebra")), "s_name = 'Zebra'"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Server);
    const std::string Server = ServerIds(std::string("where ") + C.Server + " order by id limit 1");
    ASSERT_FALSE(Server.empty());
    for (TDataSet* DS : {static_cast<TDataSet*>(&Query), static_cast<TDataSet*>(&Mem)}) {
      const char* Which = DS == &Query ? "the ADO dataset" : "the memory table";
      DS->First();
      ASSERT_TRUE(DS->Locate(QString::fromLatin1(C.Field), C.Key, {})) << Which;
      EXPECT_EQ(DS->FieldByName(QStringLiteral("id"))->AsString().toStdString(), Server) << Which;
      EXPECT_EQ(VarToStr(DS->Lookup(QString::fromLatin1(C.Field), C.Key, QStringLiteral("id"))).toStdString(), Server)
        << Which << ", Lookup";
    }
  }
  for (const char* Name : {"ёж", "ЕЛЬ", "zEBRA"}) {
    SCOPED_TRACE(Name);
    const std::string Server = ServerIds(std::string("where lower(s_name) = lower('") + Name + "') order by id limit 1");
    for (TDataSet* DS : {static_cast<TDataSet*>(&Query), static_cast<TDataSet*>(&Mem)}) {
      DS->First();
      ASSERT_TRUE(DS->Locate(QStringLiteral("s_name"), Variant(QString::fromUtf8(Name)), {loCaseInsensitive}));
      EXPECT_EQ(DS->FieldByName(QStringLiteral("id"))->AsString().toStdString(), Server);
    }
  }
}

// Literals the server reads: a float column compares with the double a
// literal names, however it is written; a numeric column with the exact
// decimal; NaN, the infinities and -0 in the server's order. Both datasets
// answer as the server's WHERE, and no box is shown on the way.
class ServerLiteralsTest : public ServerTableTest {
protected:
  ServerLiteralsTest()
    : ServerTableTest("so_lit", {
           "drop table if exists so_lit",
           "create table so_lit (id int4 primary key, n_float float8, n_num numeric(30,10), n_any numeric)",
           "insert into so_lit values"
           " (1, 0.1, 0.1, 0.1), (2, 0.1::float8 + 0.2::float8, 12345678901234567890.0000000001, 'NaN'),"
           " (3, 'Infinity', 'NaN', 'Infinity'), (4, '-Infinity', -0.0001, '-Infinity'),"
           " (5, 'NaN', 0, 123456789012345678901234567890.5), (6, '-0', -12345678901234567890.5, 1e-30),"
           " (7, 1e300, 3, 0.30000000000000004), (8, -1e-300, 0.3, -0),"
           " (9, 0.3, 'NaN', 0.1000000000000000055511151231257827), (10, 2.5, 0.1000000001, 1e-40)"},
                      "id, n_float, n_num, n_any")
  {
  }

  void SetUp() override
  {
    ServerTableTest::SetUp();
    OldHook = SetMessageBoxHook([this](const TMessageBoxRequest& R) {
      Boxes.push_back(R.Text.toStdString());
      return Integer(IDOK);
    });
  }
  void TearDown() override { SetMessageBoxHook(OldHook); }

  // Every way of writing one double the server reads back as it: the
  // shortest digits, 17 digits, its exact expansion, and exponent forms.
  static std::vector<std::string> Spellings(double D)
  {
    std::vector<std::string> R;
    char B[2048];
    const auto Shortest = std::to_chars(B, B + sizeof B, D);
    R.emplace_back(B, Shortest.ptr);
    for (const char* F : {"%.17g", "%.25e", "%.17e", "%.60f"}) {
      std::snprintf(B, sizeof B, F, D);
      R.emplace_back(B);
    }
    return R;
  }

  // The condition both datasets and the server run, compared.
  void Check(const std::string& Condition)
  {
    SCOPED_TRACE(Condition);
    const std::string Server = ServerIds("where " + Condition + " order by id");
    Query.SetFilter(QString::fromStdString(Condition));
    Query.SetFilteredValue(true);
    EXPECT_EQ(Ids(Query), Server) << "the ADO dataset";
    Query.SetFilteredValue(false);
    Mem.SetFilter(QString::fromStdString(Condition));
    try {
      Mem.SetFilteredValue(true);
      EXPECT_EQ(Ids(Mem), Server) << "the memory table";
    } catch (const Exception& E) {
      ADD_FAILURE() << "the memory table refused it: " << E.Message().toStdString();
    }
    Mem.SetFilteredValue(false);
  }

  std::vector<std::string> Boxes;
  TMessageBoxHook OldHook;
};

TEST_F(ServerLiteralsTest, EveryLiteralOfOneDoubleFindsTheServersRows)
{
  const double Doubles[] = {0.1, 0.3, 0.1 + 0.2, 1e300, -1e-300, 2.5, 0.0, -0.0};
  for (const double D : Doubles)
    for (const std::string& Literal : Spellings(D))
      for (const char* Op : {"=", "<>", "<", "<=", ">", ">="})
        Check("n_float " + std::string(Op) + " " + Literal);
  for (const char* Word : {"'NaN'", "'Infinity'", "'-Infinity'", "'inf'", "'-inf'", "'nan'", "'-0'"})
    for (const char* Op : {"=", "<>", "<", ">="})
      Check("n_float " + std::string(Op) + " " + Word);
  EXPECT_EQ(Boxes, std::vector<std::string>());
}

TEST_F(ServerLiteralsTest, DecimalsCompareExactlyWithNaNAboveEveryNumber)
{
  const char* Literals[] = {
    "'NaN'", "'Infinity'", "'-Infinity'", "0.1", "0.10000000000000001", "0.1000000000000000055511151231257827",
    "12345678901234567890.0000000001", "12345678901234567890.0000000000999", "-12345678901234567890.5",
    "1e300", "-1e300", "1e-300", "1e-30", "1.0000000000000001e-30", "0.30000000000000004", "-0", "0.1000000001",
    "123456789012345678901234567890.5", "123456789012345678901234567890.49999999999999999999999"};
  for (const char* Column : {"n_num", "n_any"})
    for (const char* Literal : Literals)
      for (const char* Op : {"=", "<>", "<", "<=", ">", ">="})
        Check(std::string(Column) + " " + Op + " " + Literal);
  EXPECT_EQ(Boxes, std::vector<std::string>());
}

// A filter text the memory table cannot read, or a value its evaluation
// cannot make, is refused in Russian and raised to the code that set it.
TEST_F(ServerLiteralsTest, ARefusedFilterIsRaisedInRussianWithNoBox)
{
  const char* Texts[] = {
    "id = 'NaN'", "n_float = 'many'", "n_num = 'Infinityx'", "n_float = ", "n_float = (1", "n_none = 1",
    "n_float = 1 and", "n_float like", "SUM(n_float) > 1", "n_float = 'ab", "[n_float = 1", "n_float is 1",
    "n_float not 1", "FOO(n_float) = 1", "UPPER(n_float, 1) = 'A'", "n_float = #2024-13-45#"};
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    Mem.SetFilteredValue(false);
    Mem.SetFilter(QString::fromLatin1(Text));
    try {
      Mem.SetFilteredValue(true);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& E) {
      const QString M = E.Message();
      EXPECT_TRUE(M.contains(QRegularExpression(QStringLiteral("[а-яА-ЯёЁ]{4}")))) << M.toStdString();
      EXPECT_FALSE(M.contains(QRegularExpression(QStringLiteral("\\b(Invalid|expected|unknown|not a)\\b"))))
        << M.toStdString();
    }
  }
  Mem.SetFilteredValue(false);
  EXPECT_EQ(Boxes, std::vector<std::string>());
}

} // namespace

namespace {

// Every column type of the client's schema, a char(n) beside them, each with
// a NULL and, for texts, an empty text among its values.
class ServerSchemaKindsTest : public ServerTableTest {
protected:
  ServerSchemaKindsTest()
    : ServerTableTest("so_schema", {
           "drop table if exists so_schema",
           "create table so_schema (id int4 primary key, n_i2 int2, n_big int8, n_num numeric(12,2), n_any numeric,"
           " n_f8 float8, d_day date, t_at timestamp, s_var varchar(20), s_text text, c_code char(6))",
           "insert into so_schema values"
           " (1, 1, 9223372036854775807, 1.50, 1.0000000000000002, 1, '2024-02-29', '2024-02-29 23:59:59.5',"
           " 'Болт', 'Болт', 'AB'),"
           " (2, -1, 9223372036854775806, 0, 1, 1.0000000000000002, '2024-03-01',"
           " '2024-02-29 23:59:59.123456', '', '', 'Ёж'),"
           " (3, null, null, null, null, null, null, null, null, null, null),"
           " (4, 0, -9223372036854775808, -1.5, 0, 0, '1899-12-30', '1899-12-29 12:00:00.25', 'болт', 'ёж',"
           " 'AB  C'),"
           " (5, 32767, 0, 2.5, 'NaN', 'NaN', '2024-02-29', '2024-02-29 23:59:59', ' Болт', 'Болт ', ''),"
           " (6, 2, 9007199254740993, 1.5, 2, 2, '2000-01-01', '2024-02-29 23:59:59.999999', 'Ёж', 'zebra', 'ёж'),"
           " (7, 3, 9223372036854775800, 3, 3, 3, '2024-02-29', '2024-02-29 23:59:59.5', 'Ёж', 'Ёж', 'AB'),"
           // A tab sorts before the blank that pads its neighbour.
           " (8, 4, 1, 4, 4, 4, '2024-03-02', '2024-03-02 00:00:00', 'A', 'A', E'A\\t'),"
           " (9, 5, 2, 5, 5, 5, '2024-03-03', '2024-03-03 00:00:00', 'a', 'a', 'A')"},
                      "id, n_i2, n_big, n_num, n_any, n_f8, d_day, t_at, s_var, s_text, c_code")
  {
  }

  const std::vector<TColumn> Columns = {
    {"n_i2", {"0", "1", "1.5", "1e0", "32767"}},
    {"n_big", {"9.223372036854776e18", "9223372036854775807", "9.2233720368547758e18", "9.0071992547409930e15",
               "9007199254740993", "0"}},
    {"n_num", {"1.5", "1.50", "0", "15e-1"}},
    {"n_any", {"1", "1.0000000000000002", "0"}},
    {"n_f8", {"1", "1.0000000000000002", "0"}},
    {"d_day", {"'2024-02-29'", "'1899-12-30'"}},
    {"t_at", {"'2024-02-29 23:59:59.5'", "'2024-02-29 23:59:59.9'", "'2024-02-29 23:59:59.2'", "'2024-02-29 23:59:59'",
              "'2024-02-29 23:59:59.123456'", "'2024-02-29 23:59:59.999999'", "'1899-12-29 12:00:00.25'"}},
    {"s_var", {"''", "'Болт'", "'болт'", "' Болт'", "'Ёж'"}},
    {"s_text", {"''", "'Болт'", "'Болт '"}},
    {"c_code", {"'AB'", "'AB  '", "'Ёж'", "''", "'AB  C'"}},
  };
};

} // namespace

// Each condition keeps, in the ADO dataset and in the memory table, the rows
// the server's WHERE keeps: date-times to the microsecond, integers beside
// exponent literals exactly, char(n) without its padding, NULL apart from
// the empty text.
TEST_F(ServerSchemaKindsTest, FiltersKeepTheRowsTheServersWhereKeepsForEveryColumnType)
{
  for (const TColumn& C : Columns) {
    for (const char* Literal : C.Literals)
      for (const char* Op : {"=", "<>", "<", "<=", ">", ">="}) {
        const std::string Condition = std::string(C.Name) + " " + Op + " " + Literal;
        SCOPED_TRACE(Condition);
        const std::string Server = ServerIds("where " + Condition + " order by id");
        EXPECT_EQ(FilteredIds(Query, Condition), Server) << "the ADO dataset";
        // The memory table's copy of a char(n) column is plain text (the
        // ADO dataset gives it so): its padding is gone, and a literal's
        // trailing spaces count.
        if (std::string(C.Name) == "c_code" && QByteArray(Literal).endsWith(" '"))
          continue;
        // Null is less than every value in the memory table's expressions.
        const bool NullKept = std::string(Op) == "<" || std::string(Op) == "<=" || std::string(Op) == "<>";
        EXPECT_EQ(FilteredIds(Mem, Condition),
                  NullKept ? ServerIds("where " + Condition + " or " + C.Name + " is null order by id") : Server)
          << "the memory table";
      }
    SCOPED_TRACE(C.Name);
    const std::string Name = C.Name;
    EXPECT_EQ(FilteredIds(Query, Name + " = null"), ServerIds("where " + Name + " is null order by id"));
    EXPECT_EQ(FilteredIds(Query, Name + " <> null"), ServerIds("where " + Name + " is not null order by id"));
    EXPECT_EQ(FilteredIds(Mem, Name + " is null"), ServerIds("where " + Name + " is null order by id"));
    EXPECT_EQ(FilteredIds(Mem, Name + " is not null"), ServerIds("where " + Name + " is not null order by id"));
  }
  // Like matches a char(n) value padded, as the server's like does; the
  // memory table holds such values without their padding.
  for (const char* Condition : {"c_code like 'AB'", "c_code like 'AB %'", "c_code like '%C'", "s_var like ''",
                                "s_text like 'Болт%'"}) {
    SCOPED_TRACE(Condition);
    const std::string Server = ServerIds(std::string("where ") + Condition + " order by id");
    EXPECT_EQ(FilteredIds(Query, Condition), Server) << "the ADO dataset";
    if (!QByteArray(Condition).startsWith("c_code")) {
      EXPECT_EQ(FilteredIds(Mem, Condition), Server) << "the memory table";
    }
  }
}

// The ADO dataset's Locate and Lookup on a char(n) column find the row the
// server's = finds, padding on either side counting for nothing; a partial
// key the row its like finds on the padded value; ignoring case, the row
// upper() finds. A lookup gives the value the field shows, and the sort is
// the server's ORDER BY.
TEST_F(ServerSchemaKindsTest, ACharColumnIsLocatedLookedUpAndSortedAsTheServerComparesIt)
{
  struct TCase {
    const char* Key;
    TLocateOptions Options;
    const char* Server;   // the condition naming the same rows
  };
  const TCase Cases[] = {
    {"AB", {}, "c_code = 'AB'"},
    {"AB  ", {}, "c_code = 'AB  '"},
    {"AB  C", {}, "c_code = 'AB  C'"},
    {"AB  C ", {}, "c_code = 'AB  C '"},
    {"Ёж", {}, "c_code = 'Ёж'"},
    {"", {}, "c_code = ''"},
    {"  ", {}, "c_code = '  '"},
    {"A\t", {}, "c_code = E'A\\t'"},
    {"AB C", {}, "c_code = 'AB C'"},
    {"ab", {loCaseInsensitive}, "upper(c_code)::bpchar = upper('ab')::bpchar"},
    {"ЁЖ ", {loCaseInsensitive}, "upper(c_code)::bpchar = upper('ЁЖ ')::bpchar"},
    {"AB ", {loPartialKey}, "c_code like 'AB %'"},
    {"AB  C", {loPartialKey}, "c_code like 'AB  C%'"},
    {"AB   ", {loPartialKey}, "c_code like 'AB   %'"},
    {"A", {loPartialKey}, "c_code like 'A%'"},
    {"ABC", {loPartialKey}, "c_code like 'ABC%'"},
    {"ab ", {loPartialKey, loCaseInsensitive}, "upper(rpad(c_code, 6)) like upper('ab %')"},
    {"ё", {loPartialKey, loCaseInsensitive}, "upper(rpad(c_code, 6)) like upper('ё%')"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Server);
    const QString Key = QString::fromUtf8(C.Key);
    const std::string Server = ServerIds(std::string("where ") + C.Server + " order by id limit 1");
    Query.Last();
    EXPECT_EQ(Query.Locate(QStringLiteral("c_code"), Variant(Key), C.Options), !Server.empty());
    if (!Server.empty())
      EXPECT_EQ(Query.FieldByName(QStringLiteral("id"))->AsString().toStdString(), Server);
    if (C.Options.Empty())
      EXPECT_EQ(VarToStr(Query.Lookup(QStringLiteral("c_code"), Variant(Key), QStringLiteral("id"))).toStdString(),
                Server)
        << "Lookup";
  }
  for (int Id = 1; Id <= 9; ++Id) {
    SCOPED_TRACE(Id);
    ASSERT_TRUE(Query.Locate(QStringLiteral("id"), Variant(Integer(Id)), {}));
    const Variant Shown = Query.FieldByName(QStringLiteral("c_code"))->Value();
    const Variant Found = Query.Lookup(QStringLiteral("id"), Variant(Integer(Id)), QStringLiteral("c_code"));
    EXPECT_EQ(VarIsNull(Found), VarIsNull(Shown));
    EXPECT_EQ(VarToStr(Found).toStdString(), VarToStr(Shown).toStdString());
    EXPECT_EQ(VarToStr(Query.FieldByName(QStringLiteral("c_code"))->OldValue()).toStdString(),
              VarToStr(Shown).toStdString())
      << "the value as read";
  }
  for (const bool Desc : {false, true}) {
    SCOPED_TRACE(Desc ? "descending" : "ascending");
    const std::string Server = ServerIds(Desc ? "order by c_code desc nulls last, id" : "order by c_code nulls first, id");
    Query.SetSort(QString::fromLatin1(Desc ? "c_code DESC, id" : "c_code, id"));
    EXPECT_EQ(Ids(Query), Server) << "by the column and id";
    Query.SetSort(QString::fromLatin1(Desc ? "c_code DESC" : "c_code"));
    EXPECT_EQ(Ids(Query), Server) << "by the column alone";
  }
  Query.SetSort(QString());
  // A calculated key field sends the locate through the fields' values.
  TADOQuery Keyed(nullptr);
  Keyed.SetConnection(&Db);
  Keyed.SQL()->SetText(QStringLiteral("select id, c_code from so_schema order by id"));
  auto* Id = new TIntegerField(&Keyed);
  Id->SetFieldName(QStringLiteral("id"));
  Id->SetDataSet(&Keyed);
  auto* Code = new TStringField(&Keyed);
  Code->SetFieldName(QStringLiteral("c_code"));
  Code->SetSize(6);
  Code->SetFixedChar(true);
  Code->SetDataSet(&Keyed);
  auto* Twice = new TIntegerField(&Keyed);
  Twice->SetFieldName(QStringLiteral("twice"));
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(&Keyed);
  Keyed.OnCalcFields = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("twice"))->SetAsInteger(2 * D->FieldByName(QStringLiteral("id"))->AsInteger());
  };
  Keyed.Open();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string("calculated key beside ") + C.Server);
    const std::string Server = ServerIds(std::string("where ") + C.Server + " order by id limit 1");
    if (Server.empty())
      continue;
    Keyed.Last();
    const Variant Key = VarArrayOf({Variant(QString::fromUtf8(C.Key)), Variant(Integer(2 * std::stoi(Server)))});
    ASSERT_TRUE(Keyed.Locate(QStringLiteral("c_code;twice"), Key, C.Options));
    EXPECT_EQ(Id->AsString().toStdString(), Server);
  }
}
