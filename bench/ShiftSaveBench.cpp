// ShiftSaveBench.cpp: one shift record saved as the shift-record form saves
// it (app/documents/Unit11.cpp: the server's save of the record with the
// material it takes and the pieces it counts into its line and operation,
// the worker's day looked up, the time sheet's day recounted, and the
// commit's checks made at once; then undone) over a shift log of 10,000
// records and over one of 1,000,000: every statement finds its rows by
// index, so the save costs the same; prints the medians and the ratio of the
// large log to the small one. Needs a running server:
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

// A request line in production with more pieces to make than any run
// records, its route of two operations (the first takes the line's
// material), and the material issued to it from a warehouse of its own.
// Written as the owner (the postings' own rights), ids 900000 and up.
void MakeLineInProduction(TADOConnection& Db)
{
  for (const char* Sql : {
         "insert into cmn_department.department (id, s_caption, id_parent, type, s_type) "
         "values (900, 'Склад бенча', 0, 2, 'Склад сырья')",
         "insert into cmn_inventory_items.inventory_items (id, marka, id_nom, id_type, id_msm, massa) "
         "values (900001, 'Изделие бенча', 0, 2, 4, 0.5), (900002, 'Лист бенча', 0, 0, 1, 0)",
         "insert into mnf_operation.operation_type (id, s_caption) values (900, 'РЕЗКА')",
         "insert into mnf_proc_tech.proc_tech (id, s_caption, id_inventory_items, id_gds) "
         "values (900, 'Маршрут бенча', 900001, 900002)",
         "insert into mnf_operation.operation (id, id_type, id_state, price, id_proc_tech, orderby) "
         "values (900001, 900, 0, 1, 900, 1), (900002, 900, 0, 1, 900, 2)",
         "insert into cmn_contractor.jur_person (id, s_caption, s_full_caption) "
         "values (900, 'Заказчик бенча', 'Заказчик бенча') on conflict (id) do nothing",
         "insert into mnf_app.app_doc (id, d_date, id_jur_person, id_person) values (900000, '1999-12-01', 900, 200000)",
         "insert into mnf_app.app_spec (id, id_app_doc, id_ii, cnt, id_ral, id_gds, state, accept) "
         "values (900000, 900000, 900001, 1e9, 0, 900002, 2, true)",
         "insert into mnf_proc_tech.tp_operation (id, app_spec_id, tp_id, operation_id, cnt, orderby) "
         "values (900001, 900000, 900, 900001, 1e9, 1), (900002, 900000, 900, 900002, 1e9, 2)",
         "insert into stk_stocks.stock (id_stock, id_ii, count, reserve, price) values (900, 900002, 1e9, 1e9, 1)",
         "insert into stk_stocks.spec_out (id_gds, id_stock_out, cnt_gds, accept, id_app_doc, id_app_spec, price) "
         "values (900002, 900, 1e9, true, 900000, 900000, 1)",
       })
    Db.Execute(QString::fromUtf8(Sql));
}

void DropLineInProduction(TADOConnection& Db)
{
  for (const char* Sql : {
         "delete from mnf_app.app_doc where id = 900000", "delete from stk_stocks.stock where id_stock = 900",
         "delete from mnf_proc_tech.proc_tech where id = 900", "delete from mnf_operation.operation_type where id = 900",
         "delete from cmn_inventory_items.inventory_items where id in (900001, 900002)",
         "delete from cmn_department.department where id = 900",
       })
    Db.Execute(QString::fromUtf8(Sql));
}

// Records ids 200000 and up: a thousand workers, one record a day each, of
// eight hours, the days one after the other. Filled with the triggers
// switched off (the rows are valid; the fill is not what is timed).
void FillShiftLog(TADOConnection& Db, int Records)
{
  Db.Execute(QStringLiteral("alter table accounts_dep.smena disable trigger user"));
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 200000 and 200999"));
  Db.Execute(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, kol_vo, time) "
                            "select date '2000-01-01' + g / %1, 1, 200000 + g % %1, 1, 8 "
                            "from generate_series(0, %2) g")
               .arg(Workers)
               .arg(Records - 1));
  Db.Execute(QStringLiteral("alter table accounts_dep.smena enable trigger user"));
  Db.Execute(QStringLiteral("analyze accounts_dep.smena"));
}

// The median time of one save: a second record on a worker's first day,
// the statements the form sends, the commit's checks made at once, then
// rolled back so that the log and the line stay as they are.
double SaveMs(TADOConnection& Db)
{
  int Turn = 0;
  return MedianOf(Saves, [&] {
    const int Worker = 200000 + Turn++ % Workers;
    Db.BeginTrans();
    Db.Execute(QStringLiteral(
                 "SELECT accounts_dep.save_shift_record(CAST(900000 AS integer), CAST(900001 AS integer), "
                 "CAST(%1 AS integer), CAST(900001 AS integer), CAST(1 AS numeric), CAST(1 AS numeric), "
                 "CAST(0 AS integer), CAST('2000-01-01' AS date), CAST(2 AS integer), CAST(8 AS integer), "
                 "CAST(900000 AS integer))")
                 .arg(Worker));
    Db.Execute(QStringLiteral("SELECT coalesce(sum(time), 0) FROM accounts_dep.smena "
                              "WHERE w_id = %1 AND data = CAST('2000-01-01' AS date)")
                 .arg(Worker));
    Db.Execute(QStringLiteral("INSERT INTO accounts_dep.h_tabel(w_id, smena, month, year, d1) "
                              "SELECT CAST(%1 AS integer), CAST(2 AS integer), CAST(1 AS integer), "
                              "CAST(2000 AS integer), coalesce(sum(s.time), 0) FROM accounts_dep.smena s "
                              "WHERE s.w_id = CAST(%1 AS integer) AND s.smena = CAST(2 AS integer) "
                              "AND s.data = CAST('2000-01-01' AS date) "
                              "ON CONFLICT (w_id, smena, month, year) DO UPDATE SET d1 = EXCLUDED.d1")
                 .arg(Worker));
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
  SeedBenchWorkplace(Db);
  Db.Execute(QStringLiteral("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
                            "select 200000 + g, 'Рабочий ' || g, 100000, 100000, 100000 from generate_series(0, %1) g")
               .arg(Workers - 1));
  MakeLineInProduction(Db);
  FillShiftLog(Db, 10000);
  const double Small = SaveMs(Db);
  FillShiftLog(Db, 1000000);
  const double Large = SaveMs(Db);
  std::printf("one shift record saved: median %.3f ms over 10,000 records, %.3f ms over 1,000,000; ratio %.2f\n",
              Small, Large, Large / Small);
  ReportMeasure("shift record save: 1,000,000-record log / 10,000", Large, Small, "ms", Large / Small, 2.0);
  Db.Execute(QStringLiteral("alter table accounts_dep.smena disable trigger user"));
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 200000 and 200999"));
  Db.Execute(QStringLiteral("alter table accounts_dep.smena enable trigger user"));
  DropLineInProduction(Db);
  Db.Execute(QStringLiteral("delete from cmn_contractor.person where id between 200000 and 200999"));
  return 0;
}
