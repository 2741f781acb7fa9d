// ShiftSaveBench.cpp: one shift record saved as the shift save does (its
// insert and the server's checks made at once, then undone) over a shift
// log of 10,000 records and over one of 1,000,000: the server's checks look
// a record's crew and a worker's day up by index, so the save costs the
// same; prints the medians and the ratio of the large log to the small one.
// Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_shift_save /tmp/benchdb
#include "BenchServerTable.h"
#include "BenchTiming.h"

#include "platform/data/ADODB.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int Saves = 101;
constexpr int Workers = 1000;

// Records ids 200000 and up: a thousand workers, one record a day each, of
// eight hours, the days one after the other. Filled with the commit's
// checks switched off (the rows are valid; the fill is not what is timed).
void FillShiftLog(TADOConnection& Db, int Records)
{
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 200000 and 200999"));
  Db.Execute(QStringLiteral("alter table accounts_dep.smena disable trigger smena_within_bounds"));
  Db.Execute(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, kol_vo, time) "
                            "select date '2000-01-01' + g / %1, 1, 200000 + g % %1, 1, 8 "
                            "from generate_series(0, %2) g")
               .arg(Workers)
               .arg(Records - 1));
  Db.Execute(QStringLiteral("alter table accounts_dep.smena enable trigger smena_within_bounds"));
  Db.Execute(QStringLiteral("analyze accounts_dep.smena"));
}

// The median time of one save: a second record on a worker's first day,
// checked at once, then rolled back so that the log stays as it is.
double SaveMs(TADOConnection& Db)
{
  int Turn = 0;
  return MedianOf(Saves, [&] {
    Db.BeginTrans();
    Db.Execute(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, kol_vo, time) "
                              "values (date '2000-01-01', 2, %1, 1, 8)")
                 .arg(200000 + Turn++ % Workers));
    Db.Execute(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
    Db.RollbackTrans();
  });
}

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  TADOConnection Db(nullptr);
  if (!OpenBenchServer(argc, argv, Db))
    return 2;
  Db.Execute(QStringLiteral("delete from cmn_contractor.person where id between 200000 and 200999"));
  Db.Execute(QStringLiteral("insert into cmn_contractor.person(id, s_caption) "
                            "select 200000 + g, 'Рабочий ' || g from generate_series(0, %1) g")
               .arg(Workers - 1));
  FillShiftLog(Db, 10000);
  const double Small = SaveMs(Db);
  FillShiftLog(Db, 1000000);
  const double Large = SaveMs(Db);
  std::printf("one shift record saved: median %.3f ms over 10,000 records, %.3f ms over 1,000,000; ratio %.2f\n",
              Small, Large, Large / Small);
  ReportMeasure("shift record save: 1,000,000-record log / 10,000", Large, Small, "ms", Large / Small, 2.0);
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 200000 and 200999"));
  Db.Execute(QStringLiteral("delete from cmn_contractor.person where id between 200000 and 200999"));
  return 0;
}
