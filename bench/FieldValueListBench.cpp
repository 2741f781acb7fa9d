// FieldValueListBench.cpp: the distinct values of a 1,000,000-row text field
// of 1,000 distinct texts, gathered by the field value list from the open
// dataset, against the server's SELECT DISTINCT ... ORDER BY of the same
// column read through the same connection. Runs in pairs, alternating which
// goes first; prints each side's median of the runs and the ratio. Needs a
// running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_field_values /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/data/ADODB.h"


#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Pairs = 5;

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  FillBenchTable(Db, QStringLiteral("bench_values"),
                 QStringLiteral("select g as id, ('Изделие ' || (g::bigint * 7919 % 1000))::varchar(40) as name "
                                "from generate_series(1, 1000000) g"));

  // The grid's dataset is open already when its filter drops down.
  TADOQuery Rows(nullptr);
  Rows.SetConnection(&Db);
  Rows.SQL()->SetText(QStringLiteral("select id, name from bench_values"));
  Rows.Open();
  TDatasetFieldValueListEh List;
  List.SetDataSet(&Rows);

  TADOQuery Distinct(nullptr);
  Distinct.SetConnection(&Db);
  Distinct.SQL()->SetText(QStringLiteral("select distinct name from bench_values order by name"));

  const QString LoadBefore = BenchLoadAverage();
  Integer OurCount = 0, ServerCount = 0;
  auto RunOurs = [&] {
    List.SetFieldName(QString());   // obsolete: the next read walks the rows again
    List.SetFieldName(QStringLiteral("name"));
    return BenchTimeMs([&] { OurCount = List.Values()->Count(); });
  };
  auto RunServer = [&] {
    return BenchTimeMs([&] {
      Distinct.Open();
      QStringList Values;
      for (; !Distinct.Eof(); Distinct.Next())
        Values.append(Distinct.Fields()->Fields(0)->AsString());
      ServerCount = Integer(Values.size());
      Distinct.Close();
    });
  };
  const TBenchPairTimes Times = RunBenchPairs(Pairs, "value list / server DISTINCT", RunOurs, RunServer);
  const std::vector<double>& Ours = Times.Ours;
  const std::vector<double>& Server = Times.Peer;
  const std::vector<double>& Ratios = Times.Ratios;
  const QString LoadAfter = BenchLoadAverage();
  Db.Execute(QStringLiteral("drop table bench_values"));

  std::printf("values: list %d, server %d\n", OurCount, ServerCount);
  std::printf("median of %d: value list %.1f ms, server DISTINCT ... ORDER BY %.1f ms\n", Pairs, Median(Ours),
              Median(Server));
  std::printf("ratio value list / server: %.2f (median of pair ratios %.2f)\n", Median(Ours) / Median(Server),
              Median(Ratios));
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(LoadAfter));
  ReportMeasure("distinct values of a field / server DISTINCT", Median(Ours), Median(Server), "ms", Median(Ratios));
  return OurCount == ServerCount ? 0 : 1;
}
