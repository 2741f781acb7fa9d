// PivotGroupingSetsPgTest.cpp: the cross table of random rows against the
// server's GROUP BY GROUPING SETS over the same rows, cell by cell at every
// prefix level of rows and columns.
#include "PivotTestSupport.h"

#include "gridlib/memtable/DataDriverEh.h"
#include "platform/data/ADODB.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace pivottest;

namespace {

// Gives one value of a sale row as SQL text for the insert. Apostrophes in text are doubled, so
// the region O'Brien becomes 'O''Brien' and does not end the literal early.
std::string SqlLiteral(const Variant& V)
{
  if (V.IsNull())
    return "NULL";
  if (V.VType() == varDate)
    return "'" + FormatDateTime(S("yyyy-mm-dd hh:nn:ss"), V.AsDateTime()).toStdString() + "'::timestamp";
  if (VarIsStr(V))
    return "'" + V.AsString().replace(QLatin1Char('\''), S("''")).toStdString() + "'";
  // A decimal comma would split one number into two values of the list, so 12,5 is written as
  // 12.5.
  return VarToStr(V).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
}

// Writes a key part as KeyText does, with the same mark for null, since the keys of both maps are
// compared as text.
String Cell(const std::optional<std::string>& V)
{
  return V ? QString::fromStdString(*V) : S("∅");
}

// Goes through double and 12 significant digits as NumberText does, so a difference in how the
// server writes a number does not count as a different value.
String Number(const std::optional<std::string>& V)
{
  return V ? QString::number(QString::fromStdString(*V).toDouble(), 'g', 12) : S("∅");
}

} // namespace

TEST(PivotGroupingSetsPg, CrossTableMatchesTheServer)
{
  // The fixed seed gives the same rows on every run, so a failing cell can be reproduced.
  const auto Rows = RandomSales(2000, 42);
  testsupport::OdbcSession Db;
  Db.Exec("create temporary table pivot_sales (region text, city integer, day timestamp, amount integer, "
          "price float8)");
  std::string Insert;
  for (size_t I = 0; I < Rows.size(); ++I) {
    const TSaleRow& R = Rows[I];
    Insert += (Insert.empty() ? "insert into pivot_sales values " : ",") + std::string("(") + SqlLiteral(R.Region) +
              "," + SqlLiteral(R.City) + "," + SqlLiteral(R.Day) + "," + SqlLiteral(R.Amount) + "," +
              SqlLiteral(R.Price) + ")";
  }
  Db.Exec(Insert);
  // The nine sets pair each row prefix (none, region, region and city) with each column prefix
  // (none, year, year and month). A count of 0 becomes null, as in RefCount.
  const auto Groups = Db.Rows(
    "select grouping(region, city, y, m), region, city::text, to_char(y, 'YYYY-MM-DD HH24:MI'), "
    "to_char(m, 'YYYY-MM-DD HH24:MI'), sum(amount), nullif(count(amount), 0), max(price) "
    "from (select region, city, date_trunc('year', day) y, date_trunc('month', day) m, amount, price "
    "      from pivot_sales) s "
    "group by grouping sets ((), (region), (region, city), (y), (y, m), (region, y), (region, y, m), "
    "                        (region, city, y), (region, city, y, m))");
  TCellsMap Server;
  for (const testsupport::Row& G : Groups) {
    // The bits tell a rolled-up column from one whose data is null. For the set (region, y), city
    // and month are rolled up: 4 + 1 = 5, which gives I = 1 and J = 1.
    const int Bits = std::stoi(*G[0]);   // 8 region, 4 city, 2 year, 1 month rolled up
    const Integer I = (Bits & 8) ? 0 : (Bits & 4) ? 1 : 2;
    const Integer J = (Bits & 2) ? 0 : (Bits & 1) ? 1 : 2;
    String Key = QStringLiteral("%1/%2|").arg(I).arg(J);
    for (Integer P = 0; P < I; ++P)
      Key += Cell(G[size_t(1 + P)]) + QLatin1Char(';');
    Key += QLatin1Char('|');
    for (Integer P = 0; P < J; ++P)
      Key += Cell(G[size_t(3 + P)]) + QLatin1Char(';');
    Server[Key] = {Number(G[5]), Number(G[6]), Number(G[7])};
  }

  // Keeps the comparison from passing on two empty or nearly empty maps.
  EXPECT_GT(Server.size(), 200u);
  ExpectSameCells(BuildSalesCells(Rows), Server);
}

// A memory table that reads its server rows as they are needed: the pivot
// takes every row, not only those read so far (a random run's pivot summed
// the first row alone).
TEST(PivotGroupingSetsPg, AMemoryTableReadByNeedGivesEveryRow)
{
  testsupport::OdbcSession Db;
  // Clears a table left by a run that stopped before its final drop.
  Db.Exec("drop table if exists pivot_need");
  // Not a temporary table, because the query below reads it through a second connection, which
  // would not see one.
  Db.Exec("create table pivot_need (id int4 primary key, region text, amount int4)");
  Db.Exec("insert into pivot_need select g, 'Регион ' || g % 3, g from generate_series(1, 50) g");
  TADOConnection Connection(nullptr);
  Connection.SetLoginPrompt(false);
  Connection.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Connection.Open();
  TADOQuery Provider(nullptr);
  Provider.SetConnection(&Connection);
  Provider.SQL()->SetText(S("select id, region, amount from pivot_need order by id"));
  TDataDriverEh Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  TMemTableEh Table(nullptr);
  // Opening must not read all rows, or the load below would have nothing left to fetch.
  Table.SetFetchAllOnOpen(false);
  Table.SetDataDriver(&Driver);
  Table.Open();
  TPivotDataSourceEh Pivot(nullptr);
  Pivot.SetDataSet(&Table);
  Pivot.PivotFields()->AddAllPivotFields(true);
  Pivot.PivotDataStructBeginUpdate();
  Pivot.RowFields()->Add(S("region"));
  TPivotFieldValueInfoEh* Value = Pivot.ValueFieldDefs()->Add();
  Value->SetPivotFieldName(S("amount"));
  Value->SetSumFunction(svtSumEh);
  Pivot.PivotDataStructEndUpdate();
  Pivot.LoadAndBuildPivotData();
  TRecordsListEh* Rows = Pivot.SourceTable()->MemTableData()->RecordsList();
  ASSERT_EQ(Rows->Count(), 50);
  // Adds up amount over the loaded records, finding the field by name; the ids 1 to 50 give 1275.
  Int64 Sum = 0;
  for (TMemoryRecordEh* Rec : Rows->Recs())
    for (Integer I = 0; I < Rec->ValueCount(); ++I)
      if (Pivot.SourceTable()->MemTableData()->DataStruct()->GetDataField(I)->GetFieldName() == S("amount"))
        Sum += Rec->Value(I).AsInt64();
  EXPECT_EQ(Sum, std::stoll(*Db.Scalar("select sum(amount) from pivot_need")));
  // Detaches the pivot before its source table closes.
  Pivot.SetDataSet(nullptr);
  Table.Close();
  Db.Exec("drop table pivot_need");
}
