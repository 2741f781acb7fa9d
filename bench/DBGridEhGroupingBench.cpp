// DBGridEhGroupingBench.cpp: a TDBGridEh over a 1,000,000-row memory table
// grouped by two columns (region, year) with a sum footer per group, built
// from scratch as the grid does on a whole-view change, against the server's
// GROUP BY ROLLUP of the same rows with their sums read to the client, in the
// same run. Runs in pairs, alternating which goes first; prints each side's
// median and the ratio. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_dbgrid_grouping /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include "platform/data/ADODB.h"


#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int Pairs = qEnvironmentVariableIsSet("BENCH_PAIRS") ? qEnvironmentVariableIntValue("BENCH_PAIRS") : 5;
constexpr Integer Rows = 1000000;

QString RegionOf(Integer G) { return QStringLiteral("R%1").arg(G % 40, 2, 10, QLatin1Char('0')); }

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  RegisterDBGridEhClasses();
  // 40 regions by 25 years: 1,000 groups under 40; amounts are whole
  // quarters, so both sides sum exactly.
  FillBenchTable(Db, QStringLiteral("bench_grouping"),
                 QStringLiteral("select g as id, 'R' || lpad((g % 40)::text, 2, '0') as region, "
                                "2000 + g % 25 as year, (g % 1000) / 4.0 as amount "
                                "from generate_series(1, %1) g").arg(Rows));

  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("region"), ftWideString, 8);
  Table.FieldDefs()->Add(QStringLiteral("year"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  Table.CreateDataSet();
  Table.DisableControls();
  TField* Id = Table.FieldByName(QStringLiteral("id"));
  TField* Region = Table.FieldByName(QStringLiteral("region"));
  TField* Year = Table.FieldByName(QStringLiteral("year"));
  TField* Amount = Table.FieldByName(QStringLiteral("amount"));
  for (Integer G = 1; G <= Rows; ++G) {
    Table.Append();
    Id->SetAsInteger(G);
    Region->SetAsString(RegionOf(G));
    Year->SetAsInteger(2000 + G % 25);
    Amount->SetAsFloat(double(G % 1000) / 4);
    Table.Post();
  }
  Table.EnableControls();
  Table.First();

  TDataSource Source(nullptr);
  Source.SetDataSet(&Table);
  TDBGridEh Grid(nullptr);
  for (const char* Field : {"region", "year", "amount", "id"}) {
    TColumnEh* C = Grid.Columns()->Add();
    C->SetFieldName(QString::fromLatin1(Field));
  }
  Grid.SetDataSource(&Source);
  TDBGridEhDataGroupsEh* Grouping = Grid.DataGrouping();
  TGridDataGroupFooterEh* Footer = Grouping->Footers()->Add();
  Footer->SetVisible(true);
  Footer->ColumnItem(2)->SetValueType(gfvSumEh);
  for (Integer I = 0; I < 2; ++I)
    static_cast<TDBGridEhDataGroupLevelEh*>(Grouping->GroupLevels()->Add())->SetColumn(Grid.Columns()->Columns(I));
  Grouping->SetActive(true);
  TGridGroupDataTreeEh* Tree = Grouping->GroupDataTree();

  TADOQuery Rollup(nullptr);
  Rollup.SetConnection(&Db);
  Rollup.SQL()->SetText(QStringLiteral("select region, year, sum(amount) from bench_grouping "
                                       "group by rollup(region, year) order by region, year"));

  Integer OurGroups = 0, ServerGroups = 0;
  double OurTotal = 0, ServerTotal = 0;
  // The whole tree from nothing: groups, records and every group's sum.
  auto RunOurs = [&] {
    Tree->Clear();
    return BenchTimeMs([&] {
      Grid.MTViewEvent(-1, mtViewDataChangedEh, -1);
      OurGroups = 0;
      for (Integer R = 0; R < Tree->Root()->Count(); ++R)
        OurGroups += 1 + Tree->Root()->GetDataItem(R)->Count();
      OurTotal = Tree->Root()->GetFooterItem(0)->GetFooterValues(2).AsDouble();
    });
  };
  // Every rollup row read to the client, as a grid would read them.
  auto RunServer = [&] {
    return BenchTimeMs([&] {
      Rollup.Open();
      ServerGroups = 0;
      while (!Rollup.Eof()) {
        const bool Total = Rollup.Fields()->Fields(0)->IsNull();
        const double Sum = Rollup.Fields()->Fields(2)->AsFloat();
        (void)Rollup.Fields()->Fields(1)->AsVariant();
        if (Total)
          ServerTotal = Sum;
        else
          ++ServerGroups;
        Rollup.Next();
      }
      Rollup.Close();
    });
  };

  if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
    // Where the time goes: one pass of instant reads, and the tree's parts.
    IMemTableEh* T = &Table;
    double Sum = 0;
    std::printf("instant-read pass: %.1f ms\n", BenchTimeMs([&] {
      for (Integer R = 0; R < Rows; ++R) {
        T->InstantReadEnter(R);
        Sum += Amount->AsFloat() + Region->AsVariant().AsString().size() + Year->AsInteger();
        T->InstantReadLeave();
      }
    }));
    Tree->Clear();
    std::printf("rebuild without footers: %.1f ms\n", BenchTimeMs([&] { Tree->RebuildDataTree(&Table); }));
    std::printf("footers: %.1f ms\n", BenchTimeMs([&] { Tree->RecalculateFootersValues(); }));
    std::printf("flat list: %.1f ms\n", BenchTimeMs([&] { Tree->RebuildFlatVisibleList(); }));
    std::printf("clear: %.1f ms (%g)\n", BenchTimeMs([&] { Tree->Clear(); }), Sum);
  }
  const QString LoadBefore = BenchLoadAverage();
  const TBenchPairTimes T = RunBenchPairs(Pairs, "grouping / rollup", RunOurs, RunServer);
  const std::vector<double>& A = T.Ours;
  const std::vector<double>& B = T.Peer;
  std::printf("groups: ours %d, server %d; total: ours %.2f, server %.2f; load before %s\n", OurGroups, ServerGroups,
              OurTotal, ServerTotal, qPrintable(LoadBefore));
  std::printf("medians: grouping %.3f ms, server %.3f ms, ratio of medians %.4f\n", Median(A), Median(B),
              Median(A) / Median(B));
  ReportMeasure("grouping 1,000,000 rows by 2 columns with sums / server rollup", Median(A), Median(B), "ms",
                Median(A) / Median(B), 1.0);
  const bool Same = OurGroups == ServerGroups && std::fabs(OurTotal - ServerTotal) < 1e-6;
  if (!Same)
    std::printf("the grouping and the server's rollup differ\n");
  Source.SetDataSet(nullptr);
  return Same ? 0 : 1;
}
