// DBGridEhFooterBench.cpp: the footer totals (sum, average, count) of a
// TDBGridEh over a 1,000,000-row memory table, brought up to date after one
// record is changed and posted, and recounted in full, each against the
// server's SELECT sum(...), avg(...), count(*) of the same rows in the same
// run; then the full recount of the sum of a float column and of a
// numeric(30,10) column, each against the server's sum of that column.
// Runs in pairs, alternating which goes first; prints each side's median
// and the ratio. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_dbgrid_footer /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include "platform/data/ADODB.h"


#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Pairs = 7;
constexpr Integer Rows = 1000000;

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  RegisterDBGridEhClasses();
  // Amounts are whole quarters, so both sides count exactly.
  FillBenchTable(Db, QStringLiteral("bench_footer"),
                 QStringLiteral("select g as id, (g % 1000) / 4.0 as amount, "
                                "case when g % 7 = 0 then null else g % 50 end as qty, "
                                "((((g::int8 * 7919) % 100000000000)::numeric) / 997)::numeric(30,10) as price "
                                "from generate_series(1, %1) g").arg(Rows));

  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  Table.FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("price"), ftFMTBcd, 10);
  Table.FieldDefs()->Items(3)->SetPrecision(30);
  Table.CreateDataSet();
  Table.DisableControls();
  TField* Id = Table.FieldByName(QStringLiteral("id"));
  TField* Amount = Table.FieldByName(QStringLiteral("amount"));
  TField* Qty = Table.FieldByName(QStringLiteral("qty"));
  TField* Price = Table.FieldByName(QStringLiteral("price"));
  {
    // The decimals as the server made them, digit for digit.
    TADOQuery Prices(nullptr);
    Prices.SetConnection(&Db);
    Prices.SQL()->SetText(QStringLiteral("select price::text from bench_footer order by id"));
    Prices.Open();
    for (Integer G = 1; G <= Rows; ++G, Prices.Next()) {
      Table.Append();
      Id->SetAsInteger(G);
      Amount->SetAsFloat(double(G % 1000) / 4);
      if (G % 7 != 0)
        Qty->SetAsInteger(G % 50);
      Price->SetValue(VarFMTBcdCreate(Prices.Fields()->Fields(0)->AsString()));
      Table.Post();
    }
  }
  Table.EnableControls();

  TDataSource Source(nullptr);
  Source.SetDataSet(&Table);
  TDBGridEh Grid(nullptr);
  Grid.SetFooterRowCount(1);
  auto AddColumn = [&](const char* Field, TFooterValueType Type) {
    TColumnEh* C = Grid.Columns()->Add();
    C->SetFieldName(QString::fromLatin1(Field));
    C->Footer()->SetValueType(Type);
    return C;
  };
  TColumnEh* SumColumn = AddColumn("amount", fvtSum);
  TColumnEh* AvgColumn = AddColumn("qty", fvtAvg);
  TColumnEh* CountColumn = AddColumn("id", fvtCount);
  Grid.SetDataSource(&Source);
  Grid.SumList()->SetActive(true);
  // One grid a summed column, for the recount of each kind alone.
  auto OneSumGrid = [&](const char* Field) {
    auto G = std::make_unique<TDBGridEh>(nullptr);
    G->SetFooterRowCount(1);
    TColumnEh* C = G->Columns()->Add();
    C->SetFieldName(QString::fromLatin1(Field));
    C->Footer()->SetValueType(fvtSum);
    G->SetDataSource(&Source);
    G->SumList()->SetActive(true);
    return G;
  };
  std::unique_ptr<TDBGridEh> FloatGrid = OneSumGrid("amount");
  std::unique_ptr<TDBGridEh> DecimalGrid = OneSumGrid("price");
  Table.First();

  TADOQuery Totals(nullptr);
  Totals.SetConnection(&Db);
  Totals.SQL()->SetText(QStringLiteral("select sum(amount), avg(qty), count(*) from bench_footer"));

  String OurText, ServerText;
  Integer Step = 0;
  auto Footers = [&] {
    return Grid.GetFooterValue(0, SumColumn) + QLatin1Char('|') + Grid.GetFooterValue(0, AvgColumn) +
           QLatin1Char('|') + Grid.GetFooterValue(0, CountColumn);
  };
  // One record changed and posted, the footers read: the change moves the
  // totals by itself, whatever the row count.
  auto RunChange = [&] {
    return BenchTimeMs([&] {
      ++Step;
      Table.Edit();
      Amount->SetAsFloat(double(Step % 1000) / 4);
      Table.Post();
      OurText = Footers();
    });
  };
  auto RunRecount = [&] {
    return BenchTimeMs([&] {
      Grid.SumList()->RecalcAll();
      OurText = Footers();
    });
  };
  auto RunServer = [&] {
    return BenchTimeMs([&] {
      Totals.Open();
      ServerText = Totals.Fields()->Fields(0)->AsString() + QLatin1Char('|') +
                   Totals.Fields()->Fields(1)->AsString() + QLatin1Char('|') + Totals.Fields()->Fields(2)->AsString();
      Totals.Close();
    });
  };

  const QString LoadBefore = BenchLoadAverage();
  bool Ok = true;
  for (const auto& [Name, Ours] : {std::pair<const char*, std::function<double()>>{"after a change", RunChange},
                                   std::pair<const char*, std::function<double()>>{"full recount", RunRecount}}) {
    const TBenchPairTimes T = RunBenchPairs(Pairs, Name, Ours, RunServer);
    std::printf("%s: footers %s; server before the changes reached it %s\n", Name, qPrintable(OurText),
                qPrintable(ServerText));
    const std::string Measure = std::string("footer totals of 1,000,000 rows ") + Name + " / server sum";
    ReportMeasure(Measure.c_str(), Median(T.Ours), Median(T.Peer), "ms", Median(T.Ratios), 1.0);
  }
  // The recount of one column's sum against the server's sum of it, a float
  // and a numeric(30,10) column; both sides must give the same total.
  for (const auto& [Column, G] : {std::pair<const char*, TDBGridEh*>{"amount", FloatGrid.get()},
                                  std::pair<const char*, TDBGridEh*>{"price", DecimalGrid.get()}}) {
    TADOQuery ColumnSum(nullptr);
    ColumnSum.SetConnection(&Db);
    ColumnSum.SQL()->SetText(QStringLiteral("select sum(%1)::text from bench_footer where id <> 1").arg(Column));
    TDBGridEh* Grid1 = G;
    String Ours1, Server1;
    // The first record holds what the changes above posted: both sides
    // leave it out of this comparison's sum by the server's where and the
    // table's filter.
    Table.SetFilter(QStringLiteral("id <> 1"));
    Table.SetFilteredValue(true);
    const TBenchPairTimes T = RunBenchPairs(
      Pairs, Column,
      [&] {
        return BenchTimeMs([&] {
          Grid1->SumList()->RecalcAll();
          Ours1 = VarToStr(Grid1->Columns()->Columns(0)->Footer()->SumValue());
        });
      },
      [&] {
        return BenchTimeMs([&] {
          ColumnSum.Open();
          Server1 = VarToStr(VarFMTBcdCreate(ColumnSum.Fields()->Fields(0)->AsString()));
          ColumnSum.Close();
        });
      });
    Table.SetFilteredValue(false);
    const bool Same = Ours1 == Server1;
    Ok = Ok && Same;
    std::printf("sum(%s): footer %s, server %s%s\n", Column, qPrintable(Ours1), qPrintable(Server1),
                Same ? "" : " DIFFER");
    const std::string Measure = std::string("full recount of sum(") + Column + ") of 1,000,000 rows / server sum";
    ReportMeasure(Measure.c_str(), Median(T.Ours), Median(T.Peer), "ms", Median(T.Ratios), 1.0);
  }
  // The totals agree with the server's once it holds the same values.
  Db.Execute(QStringLiteral("update bench_footer set amount = %1 where id = 1")
                 .arg(QString::number(Amount->AsFloat(), 'f', 2)));
  Table.First();
  Grid.SumList()->RecalcAll();
  Totals.Open();
  const double ServerSum = Totals.Fields()->Fields(0)->AsFloat();
  const double ServerAvg = Totals.Fields()->Fields(1)->AsFloat();
  const Integer ServerCount = Totals.Fields()->Fields(2)->AsInteger();
  Totals.Close();
  const String Ours = Footers();
  // The average is an exact decimal on both sides: equal to the server's
  // digits (it gives at least 16 of them).
  Ok = Ok && SumColumn->Footer()->SumValue().AsDouble() == ServerSum &&
       std::abs(AvgColumn->Footer()->SumValue().AsDouble() - ServerAvg) < 1e-12 &&
       CountColumn->Footer()->SumValue().AsDouble() == double(ServerCount);
  ServerText = QStringLiteral("%1|%2|%3").arg(ServerSum).arg(ServerAvg).arg(ServerCount);
  std::printf("check: footers %s, server %s\n", qPrintable(Ours), qPrintable(ServerText));
  Db.Execute(QStringLiteral("drop table bench_footer"));
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(BenchLoadAverage()));
  return Ok ? 0 : 1;
}
