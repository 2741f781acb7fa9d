// OdbcTest.cpp: the ODBC seam against the test server: connection strings,
// parameters, column kinds, fetching, transactions and lost connections.
#include "platform/data/Odbc.h"

#include "platform/data/DB.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <utility>

using namespace odbc;

static QString Q(const std::string& S) { return QString::fromStdString(S); }

class OdbcTest : public ::testing::Test {
protected:
  void SetUp() override { Conn.Open(Q(testsupport::ConnectionString())); }
  TConnection Conn;
};

TEST(OdbcConnString, ParseBracesAndQuoteRoundTrip)
{
  auto A = ParseOdbcConnectionString(QStringLiteral("DRIVER={PostgreSQL UNICODE};UID=a b;PWD={x;}}y{};;Flag"));
  ASSERT_EQ(A.size(), 4u);
  EXPECT_EQ(A[0].Value, QStringLiteral("PostgreSQL UNICODE"));
  EXPECT_EQ(A[1].Value, QStringLiteral("a b"));
  EXPECT_EQ(A[2].Value, QStringLiteral("x;}y{"));
  EXPECT_EQ(A[3].Key, QStringLiteral("Flag"));
  const QString Odd = QStringLiteral("p;}{}};Database=other");
  auto B = ParseOdbcConnectionString(QStringLiteral("PWD=") + QuoteOdbcValue(Odd));
  ASSERT_EQ(B.size(), 1u);
  EXPECT_EQ(B[0].Value, Odd);
  EXPECT_THROW(ParseOdbcConnectionString(QStringLiteral("PWD={abc")), EOleException);
  // A name the driver would read otherwise is refused as written, not later.
  for (const char* Text : {"DSN{x=1", "D}SN=a", "{DSN}=a;UID=b", "DSN{", "=a", "DSN=x; =y"})
    EXPECT_THROW(ParseOdbcConnectionString(QString::fromLatin1(Text)), EOleException) << Text;
}

TEST(OdbcSql, NamedParametersSkipQuotesCommentsAndCasts)
{
  struct Case { const char* Sql; const char* Odbc; const char* Names; };
  const Case Cases[] = {
    {"select * from t where a=:a and b = :B", "select * from t where a=? and b = ?", "a,B"},
    {"select ':x', \":y\" from t where c=:c", "select ':x', \":y\" from t where c=?", "c"},
    {"select 1::t_money, x from t where d=:d::date", "select 1::t_money, x from t where d=?::date", "d"},
    {"select 1 -- :no\n, :yes /* :no */", "select 1 -- :no\n, ? /* :no */", "yes"},
    {"select $$ :no $$, :id_1, 'it''s :no'", "select $$ :no $$, ?, 'it''s :no'", "id_1"},
    {"select :p, :p", "select ?, ?", "p,p"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Sql);
    QString Out;
    QStringList Names;
    SplitParameters(QString::fromUtf8(C.Sql), Out, Names);
    EXPECT_EQ(Out, QString::fromUtf8(C.Odbc));
    EXPECT_EQ(Names.join(u','), QString::fromUtf8(C.Names));
  }
}

TEST(OdbcDecimal, CurrencyText)
{
  struct Case { const char* Text; bool Ok; std::int64_t Scaled; };
  const Case Cases[] = {{"12.5", true, 125000}, {"-0.00005", true, -1}, {"0,1234", true, 1234},
                        {"abc", false, 0}, {"", false, 0}, {"1.2.3", false, 0},
                        {"922337203685477.5806", true, INT64_MAX - 1}, {"-922337203685477.5806", true, -(INT64_MAX - 1)},
                        {"922337203685477.5807", false, 0}, {"-922337203685477.5807", false, 0},   // the mark of NaN
                        {"922337203685478", false, 0}, {"-922337203685479.9", false, 0},
                        {"9223372036854775808", false, 0}, {"NaN", false, 0},
                        {" 7 ", true, 70000}, {"\u0661\u0662", false, 0}, {"1\u0663", false, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    std::int64_t V = 0;
    EXPECT_EQ(ParseCurrency(QString::fromUtf8(C.Text), V), C.Ok);
    if (C.Ok) {
      EXPECT_EQ(V, C.Scaled);
    }
  }
  EXPECT_EQ(CurrencyToText(-125000), QStringLiteral("-12.5"));
  EXPECT_EQ(CurrencyToText(INT64_MIN), QStringLiteral("-922337203685477.5808"));
  EXPECT_EQ(CurrencyToText(CurrencyNaN), QStringLiteral("NaN"));
}

// Rows appended one by one past the storage's blocks keep their values when
// the room reserved beyond them is given back, and rows can follow again.
TEST(OdbcRowStore, ValuesStayPutAcrossBlocks)
{
  std::vector<TColumn> Columns(5);
  const TValueKind Kinds[] = {TValueKind::Int32, TValueKind::Int64, TValueKind::Date, TValueKind::WideText,
                              TValueKind::Binary};
  for (int C = 0; C < 5; ++C)
    Columns[std::size_t(C)].Kind = Kinds[C];
  TRowStore Store(std::move(Columns));
  const auto Put = [&](int G) {
    const int Row = Store.AppendRow();
    Store.SetValue(Row, 0, TValue::FromInt32(G));
    Store.SetValue(Row, 1, TValue::FromInt64(std::int64_t(G) << 33));
    Store.SetValue(Row, 2, TValue::FromDate(G / 4.0));
    if (G % 7)
      Store.SetValue(Row, 3, TValue::FromText((G % 3 ? QStringLiteral("текст %1") : QStringLiteral("text %1")).arg(G)));
    if (G % 100000 == 0)
      Store.SetValue(Row, 4, TValue::FromBytes(QByteArray::number(G)));
  };
  const auto Check = [&](int Count) {
    ASSERT_EQ(Store.RowCount(), Count);
    for (int Row = 0; Row < Count; ++Row) {
      const int G = Row + 1;
      ASSERT_EQ(Store.IntAt(Row, 0), G);
      ASSERT_EQ(Store.IntAt(Row, 1), std::int64_t(G) << 33);
      ASSERT_EQ(Store.DoubleAt(Row, 2), G / 4.0);
      ASSERT_EQ(Store.IsNull(Row, 3), G % 7 == 0) << G;
      if (G % 7) {
        ASSERT_EQ(Store.TextAt(Row, 3), (G % 3 ? QStringLiteral("текст %1") : QStringLiteral("text %1")).arg(G));
      }
      ASSERT_EQ(Store.Value(Row, 4).Bytes, G % 100000 ? QByteArray() : QByteArray::number(G)) << G;
    }
  };
  const int Count = 1200000;   // past two blocks of the widest values
  for (int G = 1; G <= Count; ++G)
    Put(G);
  Store.ShrinkToFit();
  Check(Count);
  // the fixed-size values and the texts, and little room besides
  const double PerRow = 4 + 8 + 8 + 8 + double(sizeof(QByteArray)) + 5 / 8.0 + 2 * 12;
  EXPECT_LT(double(Store.MemoryUsed()), PerRow * Count + 8e6);
  for (int G = Count + 1; G <= Count + 5000; ++G)
    Put(G);
  Check(Count + 5000);
}

// A short result keeps its texts in little memory (no whole 2 MB chunk for
// one row), and texts longer than the first chunks, narrow and wide, still
// land whole, in order, however the chunks grow.
// A stamp with its zone keeps its wall clock and zone as given, and orders
// by the instant it names, before 1899-12-30 too, where the day count runs
// its time of day the other way.
TEST(OdbcRowStore, StampsWithAZoneKeepWallClockAndOrderByInstant)
{
  std::vector<TColumn> Columns(1);
  Columns[0].Kind = TValueKind::DateTimeOffset;
  TRowStore Store(std::move(Columns));
  struct Case { double Wall; int Zone; double UtcHours; };   // hours from 1899-12-30 00:00 UTC
  const Case Cases[] = {
    {45356.5, 180, 45356 * 24.0 + 9},              // 2024-03-05 12:00 +03:00 = 09:00 UTC
    {45356.5, -180, 45356 * 24.0 + 15},            // the same wall clock at -03:00 is later
    {45356.25, 0, 45356 * 24.0 + 6},
    {-1.25, 0, -24 + 6},                           // 1899-12-29 06:00
    {-1.25, 345, -24 + 6 - 5.75},                  // 1899-12-29 00:15 UTC
    {-1.75, -60, -24 + 18 + 1},                    // 1899-12-29 18:00 -01:00 = 19:00 UTC
    {0.25, 600, 6 - 10},                           // 1899-12-29 20:00 UTC
  };
  for (const Case& C : Cases)
    Store.SetValue(Store.AppendRow(), 0, TValue::FromDateTimeOffset(C.Wall, C.Zone));
  const int N = int(std::size(Cases));
  for (int Row = 0; Row < N; ++Row) {
    SCOPED_TRACE(Row);
    const TValue V = Store.Value(Row, 0);
    EXPECT_EQ(V.Kind, TValueKind::DateTimeOffset);
    EXPECT_NEAR(V.Dbl, Cases[Row].Wall, 1e-9);
    EXPECT_EQ(V.Int, Cases[Row].Zone);
    EXPECT_EQ(Store.ZoneAt(Row, 0), Cases[Row].Zone);
    EXPECT_NEAR(Store.WallClockAt(Row, 0), Cases[Row].Wall, 1e-9);
    for (int Other = 0; Other < N; ++Other)
      EXPECT_EQ(Store.DoubleAt(Row, 0) < Store.DoubleAt(Other, 0), Cases[Row].UtcHours < Cases[Other].UtcHours)
          << Row << " against " << Other;
  }
  EXPECT_EQ(StampOffsetText(45356.5 + 0.045 / 86400, -330), QStringLiteral("2024-03-05 12:00:00.045-05:30"));
  EXPECT_EQ(StampOffsetText(45356.5, 345), QStringLiteral("2024-03-05 12:00:00.000+05:45"));
}

TEST(OdbcRowStore, ShortResultsTakeLittleRoom)
{
  std::vector<TColumn> Columns(2);
  Columns[0].Kind = TValueKind::AnsiText;
  Columns[1].Kind = TValueKind::WideText;
  TRowStore Store(std::move(Columns));
  const auto Put = [&](const QString& Narrow, const QString& Wide) {
    const int Row = Store.AppendRow();
    Store.SetValue(Row, 0, TValue::FromText(Narrow));
    Store.SetValue(Row, 1, TValue::FromText(Wide));
  };
  Put(QStringLiteral("."), QStringLiteral("версия"));
  EXPECT_LT(Store.MemoryUsed(), std::size_t(256) << 10);
  std::vector<std::pair<QString, QString>> Texts{{QStringLiteral("."), QStringLiteral("версия")}};
  for (const int Len : {100000, 70000, 3000000, 40000, 900000, 5, 1500000}) {
    Texts.emplace_back(QString(Len, QChar(u'a' + Len % 26)), QString(Len / 2 + 1, QChar(u'я')));
    Put(Texts.back().first, Texts.back().second);
  }
  for (int Row = 0; Row < Store.RowCount(); ++Row) {
    SCOPED_TRACE(Row);
    EXPECT_EQ(Store.TextAt(Row, 0), Texts[std::size_t(Row)].first);
    EXPECT_EQ(Store.TextAt(Row, 1), Texts[std::size_t(Row)].second);
  }
}

// Rows added in runs of any length start Null in every column, whatever
// word of the Null marks a run starts or ends in, and leave the rows before
// them as they were.
TEST(OdbcRowStore, RowsAddedInRunsStartNull)
{
  std::vector<TColumn> Columns(2);
  Columns[0].Kind = TValueKind::Int32;
  Columns[1].Kind = TValueKind::WideText;
  TRowStore Store(std::move(Columns));
  int Expected = 0;
  for (int Count : {1, 62, 1, 64, 65, 3, 128, 1000, 20000, 7}) {
    SCOPED_TRACE(Count);
    ASSERT_EQ(Store.AppendRows(Count), Expected);
    Expected += Count;
    ASSERT_EQ(Store.RowCount(), Expected);
    for (int Row = Expected - Count; Row < Expected; ++Row) {
      ASSERT_TRUE(Store.IsNull(Row, 0) && Store.IsNull(Row, 1)) << Row;
      if (Row % 3 == 0)
        Store.SetValue(Row, 0, TValue::FromInt32(Row));
      if (Row % 5 == 0)
        Store.SetValue(Row, 1, TValue::FromText(QStringLiteral("№%1").arg(Row)));
    }
  }
  for (int Row = 0; Row < Expected; ++Row) {
    ASSERT_EQ(Store.IsNull(Row, 0), Row % 3 != 0) << Row;
    ASSERT_EQ(Store.IsNull(Row, 1), Row % 5 != 0) << Row;
    if (Row % 3 == 0) {
      ASSERT_EQ(Store.IntAt(Row, 0), Row);
    }
    if (Row % 5 == 0) {
      ASSERT_EQ(Store.TextAt(Row, 1), QStringLiteral("№%1").arg(Row));
    }
  }
}

TEST_F(OdbcTest, ColumnKindsAndCyrillic)
{
  auto R = Conn.Execute(QStringLiteral(
      "select 'Привет'::varchar(254) w, 'текст'::text t, 12.5::numeric(15,2) b, 1.5::numeric f, "
      "42::int4 i, 7::int2 s, 9000000000::int8 l, true::bool bo, date '2024-02-29' d, "
      "timestamp '2024-02-29 13:45:10' dt, 2.25::float8 fl, null::int4 n"), {});
  ASSERT_TRUE(R);
  ASSERT_EQ(R->RowCount(), 1);
  EXPECT_EQ(R->Value(0, 0).Text, QStringLiteral("Привет"));
  EXPECT_EQ(R->Column(0).Size, 254);
  EXPECT_EQ(R->Value(0, 1).Text, QStringLiteral("текст"));
  EXPECT_EQ(R->Column(2).Kind, TValueKind::Currency);
  EXPECT_EQ(R->Value(0, 2).Int, 125000);
  EXPECT_EQ(R->Column(3).Kind, TValueKind::Decimal);
  EXPECT_EQ(R->Value(0, 4).Int, 42);
  EXPECT_EQ(R->Value(0, 6).Int, 9000000000LL);
  EXPECT_EQ(R->Column(6).Kind, TValueKind::Int64);
  EXPECT_EQ(R->Column(7).Kind, TValueKind::AnsiText);
  EXPECT_EQ(R->Value(0, 7).Text, QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(R->Value(0, 8).Dbl, 45351.0);
  EXPECT_NEAR(R->Value(0, 9).Dbl, 45351.0 + (13 * 3600 + 45 * 60 + 10) / 86400.0, 1e-9);
  EXPECT_DOUBLE_EQ(R->Value(0, 10).Dbl, 2.25);
  EXPECT_TRUE(R->IsNull(0, 11));
}

// A decimal column of few digits is kept as a fixed-point number: the
// server's NaN in it is marked as such, and a value wider than the fixed
// point holds is an error naming the field, never a wrapped number.
TEST_F(OdbcTest, FixedPointColumnsKeepNaNAndRefuseWhatTheyCannotHold)
{
  auto R = Conn.Execute(QStringLiteral("select g, (case when g = 2 then 'NaN' else g::text end)::numeric(12,2) n "
                                       "from generate_series(1, 3) g"), {});
  ASSERT_TRUE(R);
  ASSERT_EQ(R->Column(1).Kind, TValueKind::Currency);
  EXPECT_EQ(R->Value(0, 1).Int, 10000);
  EXPECT_EQ(R->Value(1, 1).Int, CurrencyNaN);
  EXPECT_EQ(R->Value(2, 1).Int, 30000);
  for (const char* Expr : {"922337203685478::numeric(15,0)", "(-922337203685479)::numeric(15,0)",
                           "922337203685477.5807::numeric(19,4)", "999999999999999.9999::numeric(19,4)"}) {
    SCOPED_TRACE(Expr);
    try {
      auto Wide = Conn.Execute(QStringLiteral("select %1 as n_big").arg(QString::fromUtf8(Expr)), {});
      ADD_FAILURE() << "read as " << (Wide ? CurrencyToText(Wide->Value(0, 0).Int).toStdString() : "nothing");
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("n_big"))) << E.Message().toStdString();
    }
  }
  auto Edge = Conn.Execute(QStringLiteral("select 922337203685477::numeric(15,0) a, (-922337203685477.5806)::numeric(19,4) b"), {});
  ASSERT_TRUE(Edge);
  EXPECT_EQ(CurrencyToText(Edge->Value(0, 0).Int), QStringLiteral("922337203685477"));
  EXPECT_EQ(CurrencyToText(Edge->Value(0, 1).Int), QStringLiteral("-922337203685477.5806"));
}

TEST_F(OdbcTest, BatchesRunEveryStatement)
{
  // The clean-out and the forms run several statements in one text (a
  // write in a transaction).
  Conn.BeginTrans();
  Conn.Execute(QStringLiteral("create temp table odbc_batch (x int); insert into odbc_batch values (1); "
                              "insert into odbc_batch values (2)"), {});
  auto R = Conn.Execute(QStringLiteral("select count(*) as n from odbc_batch; select 5 as other"), {});
  ASSERT_TRUE(R);
  EXPECT_EQ(R->Column(0).Name, QStringLiteral("n"));
  EXPECT_EQ(R->Value(0, 0).Int, 2);
  auto S = Conn.Execute(QStringLiteral("delete from odbc_batch where x = 1; select x from odbc_batch"), {});
  ASSERT_TRUE(S);
  EXPECT_EQ(S->RowCount(), 1);
  std::int64_t Affected = 0;
  EXPECT_FALSE(Conn.Execute(QStringLiteral("update odbc_batch set x = 3"), {}, &Affected));
  EXPECT_EQ(Affected, 1);
  Conn.CommitTrans();
  // Read outside it.
  auto After = Conn.Execute(QStringLiteral("select count(*) from odbc_batch; select max(x) from odbc_batch"), {});
  ASSERT_TRUE(After);
  EXPECT_EQ(After->Value(0, 0).Int, 1);
}

// A statement with parameters run again in one transaction is prepared on
// the server once (what makes an import's rows cost one execution each),
// and each run takes its own values and gives its own answer, never the
// last run's: longer and shorter texts, Nulls, a run that failed between
// (the next run of the text prepares it again). When the transaction ends
// nothing stays prepared.
TEST_F(OdbcTest, AStatementRunAgainInATransactionIsPreparedOnceAndGivesEachRunItsOwnAnswer)
{
  const QString Insert = QStringLiteral(
      "insert into odbc_again (id, s, n) values (?, ?, ?) "
      "returning concat_ws('|', id, coalesce(s, '<null>'), coalesce(n::text, '<null>'))");
  const QString Read = QStringLiteral("select coalesce(s, '<null>') from odbc_again where id = ?");
  const auto Prepared = [&](const QString& Like) {
    return Conn.Execute(QStringLiteral("select count(*) from pg_prepared_statements where statement like ?"),
                        {{TValueKind::WideText, TValue::FromText(Like), 0}})
        ->Value(0, 0)
        .Int;
  };
  const auto Row = [&](int Id, const TValue& S, const TValue& N) {
    auto R = Conn.Execute(Insert, {{TValueKind::Int32, TValue::FromInt32(Id), 0}, {TValueKind::WideText, S, 0},
                                   {TValueKind::Decimal, N, 12}});
    return R && R->RowCount() == 1 ? R->TextAt(0, 0).toString().toStdString() : std::string("<no answer>");
  };
  const QString Long = QString(300, QChar(u'ж')) + QStringLiteral("конец");
  Conn.BeginTrans();
  Conn.Execute(QStringLiteral("create temp table odbc_again (id int4 primary key, s text, n numeric(12,4))"), {});
  struct TRun {
    int Id;
    TValue S, N;
    std::string Answer;   // empty: refused
  };
  const TRun Runs[] = {
    {1, TValue::FromText(Long), TValue::FromDecimal(QStringLiteral("12345678.1234"), 12, 4),
     "1|" + Long.toStdString() + "|12345678.1234"},
    {2, TValue::FromText(QStringLiteral("д")), TValue::FromDecimal(QStringLiteral("-0.5"), 12, 1), "2|д|-0.5000"},
    {3, TValue::Null(), TValue::Null(), "3|<null>|<null>"},
    {1, TValue::FromText(QStringLiteral("x")), TValue::Null(), ""},
    {4, TValue::FromText(QStringLiteral("после")), TValue::FromDecimal(QStringLiteral("7"), 12, 0), "4|после|7.0000"},
  };
  for (const TRun& R : Runs) {
    SCOPED_TRACE(R.Id);
    if (R.Answer.empty()) {
      EXPECT_THROW(Row(R.Id, R.S, R.N), EOleException);
      continue;
    }
    EXPECT_EQ(Row(R.Id, R.S, R.N), R.Answer);
  }
  EXPECT_EQ(Prepared(QStringLiteral("insert into odbc_again%")), 1);
  for (const auto& [Id, Text] : std::vector<std::pair<int, QString>>{
         {1, Long}, {3, QStringLiteral("<null>")}, {2, QStringLiteral("д")}, {1, Long}}) {
    auto R = Conn.Execute(Read, {{TValueKind::Int32, TValue::FromInt32(Id), 0}});
    ASSERT_TRUE(R);
    ASSERT_EQ(R->RowCount(), 1);
    EXPECT_EQ(R->TextAt(0, 0).toString(), Text);
  }
  auto None = Conn.Execute(Read, {{TValueKind::Int32, TValue::FromInt32(99), 0}});
  ASSERT_TRUE(None);
  EXPECT_EQ(None->RowCount(), 0);
  Conn.RollbackTrans();
  Conn.Execute(QStringLiteral("select 1"), {});
  EXPECT_EQ(Prepared(QStringLiteral("%odbc_again%")), 0);
}

// The guard's cases: EXPECT_NONFATAL_FAILURE takes no local names.
static TConnection* GuardConnection = nullptr;
static QString GuardSql;

// Runs GuardSql outside a transaction: the server refuses it.
static void RunRefusedWrite()
{
  try {
    GuardConnection->Execute(GuardSql, {});
    ADD_FAILURE() << "written outside a transaction: " << GuardSql.toStdString();
  } catch (const EWriteOutsideTransaction& E) {
    EXPECT_EQ(E.Sql(), GuardSql);
    EXPECT_EQ(E.SqlState(), QStringLiteral("25006"));
  }
}

// Outside a transaction the session writes nothing: every kind of write is
// refused by the server, nothing of it done, and the test build's guard
// fails the test that sent it. Reads and settings run; a transaction
// writes, and after it ends (committed or rolled back) writes are refused
// again.
TEST_F(OdbcTest, WritesOutsideATransactionAreRefusedAndTold)
{
  qputenv("VELMORA_WRITE_GUARD", "1");
  testsupport::OdbcSession Owner;
  Owner.Exec("drop table if exists odbc_guard; create table odbc_guard (x int); "
             "drop sequence if exists odbc_guard_seq; create sequence odbc_guard_seq");
  Owner.Exec("create or replace function odbc_guard_add() returns int language sql as "
             "'insert into odbc_guard values (9) returning x'");
  GuardConnection = &Conn;
  const char* const Writes[] = {
    "insert into odbc_guard values (1)",
    "update odbc_guard set x = 2",
    "delete from odbc_guard",
    "select odbc_guard_add()",
    "select x from odbc_guard for update",
    "create temp table odbc_guard_temp (x int)",
    "select nextval('odbc_guard_seq')",
    "select 1; insert into odbc_guard values (3)",
  };
  for (const char* Sql : Writes) {
    SCOPED_TRACE(Sql);
    GuardSql = QString::fromUtf8(Sql);
    EXPECT_NONFATAL_FAILURE(RunRefusedWrite(), "A write reached the driver outside a transaction");
  }
  EXPECT_EQ(Owner.Scalar("select count(*) from odbc_guard"), std::optional<std::string>("0"));
  // Reads and settings are no writes.
  auto One = Conn.Execute(QStringLiteral("select count(*) from odbc_guard"), {});
  ASSERT_TRUE(One);
  Conn.Execute(QStringLiteral("set time zone 'UTC'"), {});

  Conn.BeginTrans();
  Conn.Execute(QStringLiteral("insert into odbc_guard values (1)"), {});
  Conn.Execute(QStringLiteral("select odbc_guard_add()"), {});
  Conn.CommitTrans();
  EXPECT_EQ(Owner.Scalar("select string_agg(x::text, ',' order by x) from odbc_guard"),
            std::optional<std::string>("1,9"));
  GuardSql = QStringLiteral("insert into odbc_guard values (4)");
  EXPECT_NONFATAL_FAILURE(RunRefusedWrite(), "outside a transaction");
  Conn.BeginTrans();
  Conn.Execute(QStringLiteral("insert into odbc_guard values (5)"), {});
  Conn.RollbackTrans();
  EXPECT_NONFATAL_FAILURE(RunRefusedWrite(), "outside a transaction");
  EXPECT_EQ(Owner.Scalar("select count(*) from odbc_guard"), std::optional<std::string>("2"));
  EXPECT_EQ(Owner.Scalar("select is_called::text from odbc_guard_seq"), std::optional<std::string>("false"));
  Owner.Exec("drop table odbc_guard; drop function odbc_guard_add(); drop sequence odbc_guard_seq");
}

// A program that is no test (the client a desktop test starts) ends on
// the guard's message, so that the test that started it fails.
TEST(OdbcWriteGuard, AProgramThatIsNoTestAborts)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qputenv("VELMORA_WRITE_GUARD", "1");
  EXPECT_DEATH(
    {
      QCoreApplication::instance()->setProperty(WriteGuardHarnessProperty, false);
      ReportWriteOutsideTransaction(QStringLiteral("insert into t values (1)"));
    },
    "outside a transaction: insert into t values \\(1\\)");
}

// A cell longer than the width the driver announces for its column (an
// unconstrained varchar is announced at the driver's maximum, 255) comes
// whole, in a block of short rows as well as alone.
TEST_F(OdbcTest, EveryCellArrivesWhole)
{
  struct Case { const char* Expr; QString Expected; };
  const Case Cases[] = {
    {"repeat('я', 255)::varchar", QString(255, QChar(0x044F))},
    {"repeat('я', 511)::varchar", QString(511, QChar(0x044F))},
    {"repeat('ж', 5000)::varchar", QString(5000, QChar(0x0436))},
    {"repeat('x', 600)::bpchar", QString(600, u'x')},
    {"repeat('ё', 100000)::text", QString(100000, QChar(0x0451))},
    {"repeat('9', 100)::numeric", QString(100, u'9')},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    auto R = Conn.Execute(QStringLiteral("select g, case when g = 3 then %1 when g % 2 = 0 then null "
                                         "else left((%1)::text, g)::%2 end v from generate_series(1, 5) g")
                              .arg(QString::fromUtf8(C.Expr), QString::fromUtf8(C.Expr).section(u':', -1)), {});
    ASSERT_TRUE(R);
    ASSERT_EQ(R->RowCount(), 5);
    const QString Whole = R->Value(2, 1).Text;
    EXPECT_TRUE(Whole == C.Expected) << Whole.size() << " of " << C.Expected.size() << " characters";
    EXPECT_EQ(R->Value(0, 1).Text, C.Expected.left(1));
    EXPECT_TRUE(R->IsNull(1, 1));
    EXPECT_EQ(R->Value(4, 1).Text, C.Expected.left(5));
  }
}

// A date the driver cannot render (it writes "0000-00-00" for infinity and
// years past 9999) is an error naming the field, never 30.12.1899 or today.
TEST_F(OdbcTest, DatesOutOfRangeAreErrorsNamingTheField)
{
  const char* const Bad[] = {"'infinity'::date", "'-infinity'::date", "'12000-06-15'::date",
                             "'12000-06-15 10:00'::timestamp"};
  // alone, and in a later block of a long result, stored while the next comes
  const int Places[][2] = {{1, 1}, {3000, 5000}, {5000, 5000}};
  for (const char* Expr : Bad) {
    for (const auto& Place : Places) {
      SCOPED_TRACE(testing::Message() << Expr << " in row " << Place[0] << " of " << Place[1]);
      try {
        Conn.Execute(QStringLiteral("select g a, case when g = %2 then %1 else date '2024-01-01' end as d_shipped "
                                    "from generate_series(1, %3) g")
                       .arg(QString::fromUtf8(Expr))
                       .arg(Place[0])
                       .arg(Place[1]),
                     {});
        ADD_FAILURE() << "no error";
      } catch (const EDatabaseError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("d_shipped"))) << E.Message().toStdString();
      }
      auto After = Conn.Execute(QStringLiteral("select 7"), {});
      ASSERT_TRUE(After);
      EXPECT_EQ(After->Value(0, 0).Int, 7);
    }
  }
  struct Good { const char* Expr; double Value; };
  const double Day = 1.0 / 86400;
  const Good Cases[] = {
    {"date '2024-02-29'", 45351.0},
    {"timestamp '2024-02-29 13:45:10.25'", 45351.0 + (13 * 3600 + 45 * 60 + 10.25) * Day},
    {"time '07:08:09.5'", (7 * 3600 + 8 * 60 + 9.5) * Day},
    {"timestamp '0044-03-15 06:00 BC'", double(QDate(-44, 3, 15).toJulianDay() - 2415019) - 0.25},
    {"timestamp 'infinity'", double(QDate(9999, 12, 31).toJulianDay() - 2415019) + (86400 - 1) * Day},
  };
  for (const Good& C : Cases) {
    SCOPED_TRACE(C.Expr);
    auto R = Conn.Execute(QStringLiteral("select %1 as d").arg(QString::fromUtf8(C.Expr)), {});
    ASSERT_TRUE(R);
    EXPECT_NEAR(R->Value(0, 0).Dbl, C.Value, 1e-9);
  }
}

// Dates every 13 days from year 1 to 9999 and the days after them (the
// steps fall on every day of the month and on leap days) arrive as the day
// counts of the calendar, dates with a time too.
TEST_F(OdbcTest, DatesOfEveryCenturyAreExact)
{
  auto R = Conn.Execute(QStringLiteral("select g, date '0001-01-01' + g * 13 d, "
                                       "date '0001-01-01' + g * 13 + 1 nd, "
                                       "timestamp '0001-01-01 23:59:59' + g * 13 * interval '1 day' ts "
                                       "from generate_series(0, 3652058 / 13) g"),
                        {});
  ASSERT_TRUE(R);
  const qint64 First = QDate(1, 1, 1).toJulianDay();
  for (int Row = 0; Row < R->RowCount(); ++Row) {
    const qint64 Julian = First + R->Value(Row, 0).Int * 13;
    const std::string Date = QDate::fromJulianDay(Julian).toString(Qt::ISODate).toStdString();
    ASSERT_EQ(R->Value(Row, 1).Dbl, double(Julian - 2415019)) << Date;
    ASSERT_EQ(R->Value(Row, 2).Dbl, double(Julian + 1 - 2415019)) << Date;
    const double Ts = double(Julian - 2415019);
    ASSERT_NEAR(R->Value(Row, 3).Dbl, Ts < 0 ? Ts - 86399.0 / 86400 : Ts + 86399.0 / 86400, 1e-9) << Date;
  }
}

// Row counts around the fetch block, with and without a long column, with
// Nulls and Cyrillic in both; the long texts are shorter and longer than
// the width a long column is bound at.
TEST_F(OdbcTest, RowsAcrossTheFetchBlock)
{
  const int B = FetchBlockRows;
  for (bool WithLong : {false, true}) {
    for (int Count : {1, B - 1, B, B + 1, 2 * B + 3}) {
      SCOPED_TRACE(testing::Message() << Count << " rows, long column " << WithLong);
      // a varchar(200) is bound whole; a text is bound 256 units wide
      const int Longest = WithLong ? 600 : 190;
      const QString Sql =
          QStringLiteral("select g, case when g % 7 = 0 then null else 'Строка ' || g end::varchar(40) s, "
                         "case when g % 5 = 0 then null else repeat('щ', g * 37 % %2) || g end::%3 t, "
                         "date '2024-01-01' + g d from generate_series(1, %1) g")
              .arg(Count)
              .arg(Longest)
              .arg(WithLong ? QStringLiteral("text") : QStringLiteral("varchar(200)"));
      auto R = Conn.Execute(Sql, {});
      ASSERT_TRUE(R);
      ASSERT_EQ(R->RowCount(), Count);
      EXPECT_EQ(R->Column(2).Long, WithLong);
      for (int Row = 0; Row < Count; ++Row) {
        const int G = Row + 1;
        ASSERT_EQ(R->Value(Row, 0).Int, G);
        ASSERT_EQ(R->IsNull(Row, 1), G % 7 == 0) << G;
        if (G % 7) {
          ASSERT_EQ(R->Value(Row, 1).Text, QStringLiteral("Строка %1").arg(G));
        }
        ASSERT_EQ(R->IsNull(Row, 2), G % 5 == 0) << G;
        if (G % 5) {
          ASSERT_EQ(R->Value(Row, 2).Text, QString(G * 37 % Longest, QChar(0x0449)) + QString::number(G));
        }
        ASSERT_DOUBLE_EQ(R->Value(Row, 3).Dbl, 45292.0 + G);
      }
    }
  }
}

// Blocks are fetched while the one before is stored; every value of every
// block arrives exact, whether its block had cells to read again (the long
// texts of every 1,500th row) or not. Whoever is told of the rows as they are
// stored finds them whole already, in order, on the thread that runs the
// statement.
TEST_F(OdbcTest, ValuesExactWhileTheNextBlockIsFetched)
{
  const auto RowIsWhole = [](const TRowStore& R, int Row) {
    const std::int64_t G = Row + 1;
    SCOPED_TRACE(G);
    ASSERT_EQ(R.Value(Row, 0).Int, G);
    ASSERT_EQ(R.Value(Row, 1).Int, (G * 1234567 - 5000000000) * 100);
    ASSERT_EQ(R.Value(Row, 2).Int, G * 9876543210123 % 100000000000000);
    ASSERT_EQ(R.Value(Row, 3).Dbl, double(G) * 0.5);
    ASSERT_EQ(R.IsNull(Row, 4), G % 3 == 0);
    if (G % 3) {
      ASSERT_NEAR(R.Value(Row, 4).Dbl, 36526.0 + double(G) * 61.5 / 86400, 1e-9);
    }
    ASSERT_EQ(R.IsNull(Row, 5), G % 11 == 0);
    if (G % 11) {
      ASSERT_EQ(R.Value(Row, 5).Text, QStringLiteral("Изделие №%1").arg(G));
    }
    ASSERT_EQ(R.Value(Row, 6).Text,
              G % 1500 ? QStringLiteral("к%1").arg(G) : QString(300, QChar(0x0436)) + QString::number(G));
  };
  for (const int Count : {7, 10 * FetchBlockRows + 17}) {
    SCOPED_TRACE(Count);
    int Told = 0;
    const std::thread::id Caller = std::this_thread::get_id();
    auto R = Conn.Execute(
      QStringLiteral(
        "select g, ((g * 1234567::int8 - 5000000000) / 100.0)::numeric(15,2) price, "
        "(g * 9876543210123::int8 % 100000000000000 / 10000.0)::numeric(18,4) amount, g * 0.5::float8 half, "
        "case when g % 3 = 0 then null else timestamp '2000-01-01' + g * interval '61.5 seconds' end ts, "
        "case when g % 11 = 0 then null else 'Изделие №' || g end::varchar(40) name, "
        "case when g % 1500 = 0 then repeat('ж', 300) || g else 'к' || g end::text note "
        "from generate_series(1, %1) g")
        .arg(Count),
      {}, nullptr, [&](const TRowStore& Store, int First, int Rows) {
        ASSERT_EQ(std::this_thread::get_id(), Caller);
        ASSERT_EQ(First, Told);
        ASSERT_GT(Rows, 0);
        ASSERT_LE(First + Rows, Store.RowCount());
        for (int Row = First; Row < First + Rows; ++Row)
          RowIsWhole(Store, Row);
        Told += Rows;
      });
    ASSERT_TRUE(R);
    ASSERT_EQ(R->RowCount(), Count);
    EXPECT_EQ(Told, Count);
    ASSERT_EQ(R->Column(1).Kind, TValueKind::Currency);
    ASSERT_EQ(R->Column(2).Kind, TValueKind::Currency);
    for (int Row = 0; Row < Count; ++Row)
      RowIsWhole(*R, Row);
  }
}

TEST_F(OdbcTest, LongTextsOverManyRows)
{
  auto R = Conn.Execute(QStringLiteral("select g, repeat(chr(1040 + g % 32), 100000 + g) t, "
                                       "decode(repeat('ab', 40000 + g), 'escape') b "
                                       "from generate_series(1, 60) g"), {});
  ASSERT_TRUE(R);
  ASSERT_EQ(R->RowCount(), 60);
  for (int Row = 0; Row < 60; ++Row) {
    const int G = Row + 1;
    ASSERT_TRUE(R->Value(Row, 1).Text == QString(100000 + G, QChar(1040 + G % 32))) << G;
    ASSERT_TRUE(R->Value(Row, 2).Bytes == QByteArray("ab").repeated(40000 + G)) << G;
  }
}

// A column kept as Latin-1 while its texts allow it keeps every text when a
// later one needs 16 bits, and when a cell is replaced.
TEST_F(OdbcTest, TextsStayWholeWhenAColumnTurnsWide)
{
  auto R = Conn.Execute(QStringLiteral("select g, case when g < 2000 then 'code-' || g else 'код-' || g end s "
                                       "from generate_series(1, 3000) g"), {});
  ASSERT_TRUE(R);
  ASSERT_EQ(R->RowCount(), 3000);
  R->SetValue(5, 1, TValue::FromText(QStringLiteral("é")));
  for (int Row = 0; Row < 3000; ++Row) {
    const int G = Row + 1;
    const QString Want = Row == 5 ? QStringLiteral("é") : (G < 2000 ? QStringLiteral("code-%1") : QStringLiteral("код-%1")).arg(G);
    ASSERT_EQ(R->Value(Row, 1).Text, Want);
    ASSERT_EQ(R->TextAt(Row, 1), Want);
  }
}

static std::int64_t BackendOf(TConnection& C)
{
  return C.Execute(QStringLiteral("select pg_backend_pid()::int8"), {})->Value(0, 0).Int;
}

// The test account's server processes seen from a session of its own: those
// before the test, and whether they are those and one more, or as before.
class OdbcConnectAhead : public ::testing::Test {
protected:
  std::set<long long> OtherBackendsOnce(const std::function<bool(const std::set<long long>&)>& Wanted)
  {
    return testsupport::OtherBackendsOnce(Observer, Wanted);
  }
  const QString Cs = Q(testsupport::ConnectionString());
  testsupport::OdbcSession Observer;
  const std::set<long long> Before = testsupport::OtherBackends(Observer);
  const std::function<bool(const std::set<long long>&)> OneMore = [this](const std::set<long long>& Now) {
    return Now.size() == Before.size() + 1 && std::includes(Now.begin(), Now.end(), Before.begin(), Before.end());
  };
  const std::function<bool(const std::set<long long>&)> AsBefore = [this](const std::set<long long>& Now) {
    return Now == Before;
  };
};

// A connection made ahead is the one the next Open of its string gets, once;
// an Open of another string leaves it, and dropping it ends it on the server.
TEST_F(OdbcConnectAhead, TakenOnceByAnOpenOfTheSameString)
{
  ConnectAhead(Cs);
  const std::set<long long> Ahead = OtherBackendsOnce(OneMore);
  ASSERT_TRUE(OneMore(Ahead)) << "connected on its own thread before anyone opened";
  long long AheadPid = 0;
  for (long long Pid : Ahead)
    if (!Before.count(Pid))
      AheadPid = Pid;

  TConnection Taker;
  Taker.Open(Cs);
  EXPECT_EQ(BackendOf(Taker), AheadPid);
  EXPECT_EQ(testsupport::OtherBackends(Observer), Ahead) << "no second connect";
  TConnection Second;
  Second.Open(Cs);
  EXPECT_NE(BackendOf(Second), AheadPid) << "taken once";
  Second.Close();
  Taker.Close();

  // Another string connects by itself; the one ahead waits to be dropped.
  ASSERT_EQ(OtherBackendsOnce(AsBefore), Before);
  ConnectAhead(Cs);
  const std::set<long long> Waiting = OtherBackendsOnce(OneMore);
  ASSERT_TRUE(OneMore(Waiting));
  TConnection Other;
  Other.Open(Cs + QStringLiteral(";ApplicationName=other"));
  EXPECT_EQ(Waiting.count(BackendOf(Other)), 0u);
  Other.Close();
  DropConnectionAhead();
  EXPECT_EQ(OtherBackendsOnce(AsBefore), Before) << "dropped: gone from the server";
}

// A planned connect reaches the server only once it is begun, or when an
// Open of its string takes it first (made then, once); a wait for it is told
// once it is made; a planned one dropped never reaches the server.
TEST_F(OdbcConnectAhead, APlannedConnectBeginsWhenAskedOrTaken)
{

  PlanConnectionAhead(Cs);
  std::atomic<bool> Made{false};
  ASSERT_TRUE(WhenConnectedAhead(Cs, [&] { Made = true; })) << "a planned connect counts as under way";
  QThread::msleep(300);
  EXPECT_EQ(testsupport::OtherBackends(Observer), Before) << "nothing on the server before it begins";
  EXPECT_FALSE(Made);
  BeginConnectionAhead();
  const std::set<long long> Ahead = OtherBackendsOnce(OneMore);
  ASSERT_TRUE(OneMore(Ahead));
  QDeadlineTimer Deadline(30000);
  while (!Made && !Deadline.hasExpired())
    QThread::msleep(5);
  EXPECT_TRUE(Made) << "the wait is told once it is made";
  TConnection Taker;
  Taker.Open(Cs);
  EXPECT_EQ(Ahead.count(BackendOf(Taker)), 1u) << "the Open takes the one begun";
  Taker.Close();

  ASSERT_EQ(OtherBackendsOnce(AsBefore), Before);
  PlanConnectionAhead(Cs);
  TConnection Early;
  Early.Open(Cs);
  EXPECT_TRUE(OneMore(testsupport::OtherBackends(Observer))) << "taken before it began: made then, once";
  Early.Close();

  ASSERT_EQ(OtherBackendsOnce(AsBefore), Before);
  PlanConnectionAhead(Cs);
  std::atomic<bool> Told{false};
  ASSERT_TRUE(WhenConnectedAhead(Cs, [&] { Told = true; }));
  DropConnectionAhead();
  BeginConnectionAhead();
  QThread::msleep(300);
  EXPECT_EQ(testsupport::OtherBackends(Observer), Before) << "dropped before it began: never made";
  EXPECT_FALSE(Told);
  EXPECT_FALSE(WhenConnectedAhead(Cs, [] {})) << "nothing under way after the drop";
}

// A connect ahead that fails gives the Open of its string the same error an
// Open of its own would have raised.
TEST_F(OdbcConnectAhead, FailureReachesTheOpenAsItsOwn)
{
  const QString Missing = QStringLiteral("DSN=velmora_no_such_source");
  const auto Failure = [&](bool Ahead) {
    if (Ahead)
      ConnectAhead(Missing);
    TConnection C;
    try {
      C.Open(Missing);
    } catch (const EOleException& E) {
      return std::make_pair(E.SqlState(), E.Message());
    }
    return std::make_pair(QString(), QStringLiteral("opened"));
  };
  const auto Own = Failure(false);
  EXPECT_EQ(Own.first, QStringLiteral("IM002"));
  EXPECT_EQ(Failure(true), Own);
}

// The driver sets the process's character locale while it connects: connects
// made at once from several threads (the one made ahead, a report's worker)
// must not free the locale's name under one another. Under the sanitizers
// such a race reports a use after free.
TEST(OdbcConnect, ConnectsMadeAtOnceFromSeveralThreads)
{
  constexpr int Threads = 12;
  constexpr int Rounds = 12;
  std::atomic<int> Opened{0};
  std::atomic<int> Failed{0};
  for (int Round = 0; Round < Rounds; ++Round) {
    std::atomic<bool> Go{false};
    std::vector<std::thread> All;
    for (int I = 0; I < Threads; ++I)
      All.emplace_back([&] {
        while (!Go)
          std::this_thread::yield();
        try {
          TConnection C;
          C.Open(Q(testsupport::ConnectionString()));
          ++Opened;
        } catch (...) {
          ++Failed;
        }
      });
    Go = true;
    for (std::thread& T : All)
      T.join();
  }
  EXPECT_EQ(Opened, Threads * Rounds);
  EXPECT_EQ(Failed, 0);
}
