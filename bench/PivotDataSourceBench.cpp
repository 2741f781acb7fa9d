// PivotDataSourceBench.cpp: the pivot data source's build over a
// 1,000,000-row source (rows region and item, columns month, values the sum
// of amount and the count of qty: every cell, subtotal and grand total)
// against the server's GROUP BY GROUPING SETS computing the same cells over
// the same rows, read to the client, and against pandas' pivot_table with
// margins over the same rows, in the same run. Runs in pairs, alternating
// which goes first; prints the medians and the ratios. Needs a running
// server and python3-pandas:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_pivot_build /tmp/benchdb
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/pivot/PivotGridsEh.h"

#include "platform/data/ADODB.h"

#include <QCoreApplication>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const int Pairs = qEnvironmentVariableIsSet("BENCH_PAIRS") ? qEnvironmentVariableIntValue("BENCH_PAIRS") : 5;
constexpr Integer Rows = 1000000;

// The pandas side: a python process that makes the rows once and times one
// pivot_table per request.
class TPandasPeer {
public:
  bool Start()
  {
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(VELMORA_SOURCE_DIR "/bench/PivotPandasPeer.py"), QString::number(Rows)});
    if (!FProcess.waitForStarted(10000))
      return false;
    return ReadLine().startsWith(QStringLiteral("ready"));
  }
  double Run(double& GrandTotal)
  {
    FProcess.write("run\n");
    const QStringList Parts = ReadLine().split(QLatin1Char(' '));
    if (Parts.size() != 2)
      return NAN;
    GrandTotal = Parts[1].toDouble();
    return Parts[0].toDouble();
  }
  ~TPandasPeer()
  {
    FProcess.closeWriteChannel();
    FProcess.waitForFinished(10000);
  }

private:
  QString ReadLine()
  {
    while (!FProcess.canReadLine())
      if (!FProcess.waitForReadyRead(300000))
        return QString();
    return QString::fromUtf8(FProcess.readLine()).trimmed();
  }
  QProcess FProcess;
};

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  TADOConnection Db(nullptr);
  if (!OpenBenchServer(argc, argv, Db))
    return 2;
  FillBenchTable(Db, QStringLiteral("bench_pivot"),
                 QStringLiteral("select 'R' || lpad((g % 40)::text, 2, '0') as region, "
                                "'I' || lpad(((g * 7) % 250)::text, 3, '0') as item, "
                                "((g * 13) % 12 + 1)::integer as month, (g % 100)::integer as qty, "
                                "(g % 1000) / 4.0::float8 as amount "
                                "from generate_series(1, %1) g").arg(Rows));

  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add(QStringLiteral("region"), ftWideString, 8);
  Table.FieldDefs()->Add(QStringLiteral("item"), ftWideString, 8);
  Table.FieldDefs()->Add(QStringLiteral("month"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("amount"), ftFloat);
  Table.CreateDataSet();
  {
    TRecordsListEh* List = Table.MemTableData()->RecordsList();
    List->BeginUpdate();
    std::vector<String> Regions, Items;
    for (int R = 0; R < 40; ++R)
      Regions.push_back(QStringLiteral("R%1").arg(R, 2, 10, QLatin1Char('0')));
    for (int I = 0; I < 250; ++I)
      Items.push_back(QStringLiteral("I%1").arg(I, 3, 10, QLatin1Char('0')));
    for (Int64 G = 1; G <= Rows; ++G) {
      TMemoryRecordEh* Rec = List->NewRecord();
      Rec->SetDataValue(0, dvvValueEh, Regions[size_t(G % 40)]);
      Rec->SetDataValue(1, dvvValueEh, Items[size_t((G * 7) % 250)]);
      Rec->SetDataValue(2, dvvValueEh, Integer((G * 13) % 12 + 1));
      Rec->SetDataValue(3, dvvValueEh, Integer(G % 100));
      Rec->SetDataValue(4, dvvValueEh, double(G % 1000) / 4);
      List->AddRecord(Rec);
    }
    List->EndUpdate();
  }
  Table.First();

  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(&Table);
  DS.PivotFields()->AddAllPivotFields(true);
  DS.PivotDataStructBeginUpdate();
  DS.RowFields()->Add(QStringLiteral("region"));
  DS.RowFields()->Add(QStringLiteral("item"));
  DS.ColumnFields()->Add(QStringLiteral("month"));
  for (auto [Field, Kind] : {std::pair{"amount", svtSumEh}, {"qty", svtCountEh}}) {
    TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
    V->SetPivotFieldName(QString::fromLatin1(Field));
    V->SetSumFunction(Kind);
  }
  DS.PivotDataStructEndUpdate();
  DS.OnLogTimeMetric = [](TObject*, const String& Name, LongWord Ms) {
    std::printf("  metric %s: %u ms\n", qPrintable(Name), unsigned(Ms));
  };
  std::printf("source table loaded (key states included): %.1f ms\n",
              BenchTimeMs([&] { DS.CreateAndFillSourceTable(); }));
  DS.OnLogTimeMetric = nullptr;

  // Every cell the grid shows: the build's axis and aggregate tables.
  double OurTotal = NAN;
  Integer OurCells = 0;
  auto RunOurs = [&] {
    const double Ms = BenchTimeMs([&] { DS.BuildPivotData(); });
    // The grand-total row's entries other than the last hold no values.
    OurCells = DS.ResultAggrTable()->RecordCount() + DS.TransResultAggrTable()->RecordCount() -
               (DS.ColsTable()->RecordCount() - 1);
    TRecordsListEh* List = DS.ResultAggrTable()->MemTableData()->RecordsList();
    OurTotal = List->Rec(List->Count() - 1)->Value(3).AsDouble();
    return Ms;
  };

  // The same cells from the server: every prefix of the rows by every
  // prefix of the columns, read to the client.
  TADOQuery Sets(nullptr);
  Sets.SetConnection(&Db);
  Sets.SQL()->SetText(QStringLiteral(
    "select region, item, month, sum(amount), count(qty), grouping(region, item, month) from bench_pivot "
    "group by grouping sets ((region, item, month), (region, item), (region, month), (region), (month), ())"));
  double ServerTotal = NAN;
  Integer ServerCells = 0;
  auto RunServer = [&] {
    return BenchTimeMs([&] {
      Sets.Open();
      ServerCells = 0;
      while (!Sets.Eof()) {
        (void)Sets.Fields()->Fields(0)->AsVariant();
        (void)Sets.Fields()->Fields(1)->AsVariant();
        (void)Sets.Fields()->Fields(2)->AsVariant();
        const double Sum = Sets.Fields()->Fields(3)->AsFloat();
        (void)Sets.Fields()->Fields(4)->AsVariant();
        if (Sets.Fields()->Fields(5)->AsInteger() == 7)
          ServerTotal = Sum;
        ++ServerCells;
        Sets.Next();
      }
      Sets.Close();
    });
  };

  TPandasPeer Pandas;
  if (!Pandas.Start()) {
    std::printf("pandas peer did not start (python3-pandas: scripts/setup.sh --extra)\n");
    return 2;
  }
  double PandasTotal = NAN;
  auto RunPandas = [&] { return Pandas.Run(PandasTotal); };

  const QString LoadBefore = BenchLoadAverage();
  const TBenchPairTimes S = RunBenchPairs(Pairs, "pivot build / grouping sets", RunOurs, RunServer);
  const TBenchPairTimes P = RunBenchPairs(Pairs, "pivot build / pandas pivot_table", RunOurs, RunPandas);
  std::printf("cells: ours %d, server %d; grand total: ours %.2f, server %.2f, pandas %.2f; load before %s\n",
              OurCells, ServerCells, OurTotal, ServerTotal, PandasTotal, qPrintable(LoadBefore));
  std::printf("medians: build %.3f ms, server %.3f ms, ratio of medians %.4f\n", Median(S.Ours), Median(S.Peer),
              Median(S.Ours) / Median(S.Peer));
  std::printf("medians: build %.3f ms, pandas %.3f ms, ratio of medians %.4f\n", Median(P.Ours), Median(P.Peer),
              Median(P.Ours) / Median(P.Peer));
  ReportMeasure("pivot build 1,000,000 rows 2x1x2 / server grouping sets", Median(S.Ours), Median(S.Peer), "ms",
                Median(S.Ours) / Median(S.Peer), 1.0);
  ReportMeasure("pivot build 1,000,000 rows 2x1x2 / pandas pivot_table", Median(P.Ours), Median(P.Peer), "ms",
                Median(P.Ours) / Median(P.Peer), 1.0);
  const bool Same = OurCells == ServerCells && std::fabs(OurTotal - ServerTotal) < 1e-6 && std::fabs(OurTotal - PandasTotal) < 1e-2;
  if (!Same)
    std::printf("the build, the server and pandas differ\n");
  return Same ? 0 : 1;
}
