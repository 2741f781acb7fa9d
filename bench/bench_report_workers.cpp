// bench_report_workers.cpp: the detailed report by workers (its stored
// layout) over 100,000 shift records: the server's grouped query opened and
// the report generated into pages, against the server computing the same
// sums (the same GROUP BY, fetched) and against Qt's QTextDocument laying
// out the same rows as a table on pages of the same size, painted page by
// page, in one run. Runs in pairs, alternating which goes first; prints the
// medians and the ratios. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_report_workers /tmp/benchdb [records]
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"
#include "TextDocumentTable.h"

#include "app/reports/Unit20.h"
#include "platform/data/ADODB.h"
#include "platform/data/DB.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Pairs = 5;

// 100 workers, 20 items each made by its own operation, three colours; the
// records spread over January 2025, many a worker's day, so they carry no
// hours (the server refuses a day over 24; the report does not show them).
void FillShiftLog(TADOConnection& Db, int Records)
{
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 100000 and 100099"));
  Db.Execute(QStringLiteral("delete from mnf_operation.operation where id between 100000 and 100019"));
  Db.Execute(QStringLiteral("delete from mnf_proc_tech.proc_tech where id = 100000"));
  Db.Execute(QStringLiteral("delete from cmn_inventory_items.inventory_items where id between 100000 and 100019"));
  Db.Execute(QStringLiteral("delete from mnf_operation.operation_type where id between 100000 and 100001"));
  Db.Execute(QStringLiteral("delete from cmn_contractor.person where id between 100000 and 100099"));
  SeedBenchWorkplace(Db);
  Db.Execute(QStringLiteral("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
                            "select 100000 + g, 'Рабочий ' || lpad(g::text, 3, '0') || ' Иван Петрович', 100000, "
                            "100000, 100000 from generate_series(0, 99) g"));
  Db.Execute(QStringLiteral("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, massa) "
                            "select 100000 + g, 'ИЗД-' || g, 0, 1 + g % 5 from generate_series(0, 19) g"));
  Db.Execute(QStringLiteral("insert into mnf_operation.operation_type(id, s_caption) values "
                            "(100000, 'Резка'), (100001, 'Сварка')"));
  Db.Execute(QStringLiteral("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) "
                            "values (100000, 'Маршрут', 100000, 0)"));
  Db.Execute(QStringLiteral("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, "
                            "id_proc_tech) select 100000 + g, 100000 + g % 2, g % 2, 5 + g, 100000 + g, 100000 "
                            "from generate_series(0, 19) g"));
  Db.Execute(QStringLiteral("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, "
                            "prize, time, color) select date '2025-01-01' + g % 31, 1, 100000 + g % 20, "
                            "100000 + g % 20, 100000 + (g * 7 + g / 20) % 100, 5 + g % 20, 1 + g % 9, g % 3 / 2, 10, 0, "
                            "g / 20 % 3 from generate_series(0, %1) g").arg(Records - 1));
  Db.Execute(QStringLiteral("analyze accounts_dep.smena"));
}

void SetPeriod(TADOQuery* Q)
{
  Q->Parameters()->ParamByName(QStringLiteral("data1"))->SetValue(Variant(EncodeDate(2025, 1, 1)));
  Q->Parameters()->ParamByName(QStringLiteral("data2"))->SetValue(Variant(EncodeDate(2025, 2, 1)));
}

QString Money(double V) { return QString::number(V, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// The report's rows and totals laid out by the QTextDocument peer.
int TextDocumentPages(TDataSet* Data)
{
  std::vector<QStringList> Table;
  Table.push_back({QStringLiteral("Марка"), QStringLiteral("Операция"), QString(), QString(),
                   QStringLiteral("Количество"), QStringLiteral("Брак"), QStringLiteral("Сумма"),
                   QStringLiteral("Премия")});
  double Kolvo = 0, Brk = 0, Summa = 0, AllKolvo = 0, AllBrk = 0, AllSumma = 0, AllPrize = 0;
  QString Worker;
  const auto Footer = [&] {
    Table.push_back({QString(), QStringLiteral("Итого:"), QString(), QString(), QString::number(Kolvo, 'f', 3),
                     QString::number(Brk), Money(Summa), QString()});
    Kolvo = Brk = Summa = 0;
  };
  TField* Fio = Data->FieldByName(QStringLiteral("fio"));
  TField* Marka = Data->FieldByName(QStringLiteral("marka"));
  TField* Vid = Data->FieldByName(QStringLiteral("vid"));
  TField* Color = Data->FieldByName(QStringLiteral("color"));
  TField* Naimen = Data->FieldByName(QStringLiteral("naimen"));
  TField* K = Data->FieldByName(QStringLiteral("kolvo"));
  TField* B = Data->FieldByName(QStringLiteral("brk"));
  TField* S = Data->FieldByName(QStringLiteral("summa"));
  TField* P = Data->FieldByName(QStringLiteral("s_prize"));
  for (Data->First(); !Data->Eof(); Data->Next()) {
    const QString W = Fio->AsString();
    if (W != Worker) {
      if (!Worker.isEmpty())
        Footer();
      Table.push_back({W});
      Worker = W;
    }
    const int C = Color->AsInteger();
    const double Kv = K->AsFloat(), Bv = B->AsFloat(), Sv = S->AsFloat(), Pv = P->AsFloat();
    Kolvo += Kv, Brk += Bv, Summa += Sv;
    AllKolvo += Kv, AllBrk += Bv, AllSumma += Sv, AllPrize += Pv;
    Table.push_back({Marka->AsString(), Vid->AsString(),
                     C > 0 ? (C == 1 ? QStringLiteral(" (грунт)") : QStringLiteral(" (RAL: %1)").arg(C)) : QString(),
                     Naimen->AsInteger() == 0 ? QStringLiteral("ГП") : QStringLiteral("Заг."),
                     QString::number(Kv, 'f', 3), QString::number(Bv), Money(Sv), Money(Pv)});
  }
  Footer();
  Table.push_back({QString(), QStringLiteral("Итог:"), QString(), QString(), QString::number(AllKolvo, 'f', 3),
                   QString::number(AllBrk), Money(AllSumma), Money(AllPrize)});
  Table.push_back({QString(), QString(), QString(), QStringLiteral("С премией:"), QString(), QString(),
                   Money(AllSumma + AllPrize)});

  return TextDocumentTablePages(QStringLiteral("Детальный отчет по рабочим"), Table, 8);
}

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  const int Records = argc > 2 ? std::atoi(argv[2]) : 100000;
  RegisterGuiClasses();
  RegisterUnit20Classes();
  FillShiftLog(Db, Records);

  // The layout as the client reads it from its form description; its query
  // on this connection.
  std::unique_ptr<TForm20> Layout(CreateFormInstance<TForm20>(nullptr));
  TADOQuery* Query = Layout->w_Report;
  Query->SetConnection(&Db);
  Layout->Report1->SetShowProgress(false);
  SetPeriod(Query);

  // The server's side: the same statement, the same groups, every row fetched.
  TADOQuery Server(nullptr);
  Server.SetConnection(&Db);
  Server.SQL()->Assign(Query->SQL());
  SetPeriod(&Server);

  Integer Pages = 0, Groups = 0;
  int DocPages = 0;
  const TBenchPairTimes Whole = RunBenchPairs(
    Pairs, "query + report against the query",
    [&] {
      return BenchTimeMs([&] {
        Query->Close();
        Query->Open();
        Layout->Report1->Prepare();
        Pages = Layout->Report1->QRPrinter()->PageCount();
      });
    },
    [&] {
      return BenchTimeMs([&] {
        Server.Close();
        Server.Open();
        Groups = Server.RecordCount();
      });
    });
  // The pages alone, over the open query, against the same rows laid out.
  Query->Close();
  Query->Open();
  const TBenchPairTimes Layouts = RunBenchPairs(
    Pairs, "report pages against QTextDocument",
    [&] { return BenchTimeMs([&] { Layout->Report1->Prepare(); }); },
    [&] { return BenchTimeMs([&] { DocPages = TextDocumentPages(&Server); }); });
  Query->Close();
  Server.Close();

  std::printf("%d shift records, %d groups; report %d pages, QTextDocument %d pages\n", Records, int(Groups),
              int(Pages), DocPages);
  std::printf("server query + report into pages: median %.1f ms; server query alone: median %.1f ms; ratio %.2f\n",
              Median(Whole.Ours), Median(Whole.Peer), Median(Whole.Ours) / Median(Whole.Peer));
  std::printf("report into pages: median %.1f ms; QTextDocument laid out + painted: median %.1f ms; ratio %.2f\n",
              Median(Layouts.Ours), Median(Layouts.Peer), Median(Layouts.Ours) / Median(Layouts.Peer));
  ReportMeasure("workers report: pages / QTextDocument layout", Median(Layouts.Ours), Median(Layouts.Peer), "ms",
                Median(Layouts.Ratios), 1.0);
  ReportMeasure("workers report: query + pages / server GROUP BY", Median(Whole.Ours), Median(Whole.Peer), "ms",
                Median(Whole.Ratios));
  Db.Execute(QStringLiteral("delete from accounts_dep.smena where w_id between 100000 and 100099"));
  return 0;
}
