// DBGridEhSearchCountBench.cpp: the grid search panel's hit count over a
// 1,000,000-row memory table of texts, from the typed text until the final
// count shows, against the server's count(*) ... WHERE col ILIKE '%text%'
// over the same rows, in the same run. Runs in pairs, alternating which goes
// first; prints each side's median and the ratio. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_dbgrid_search_count /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhSearchPanelControl.h"
#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/gui/Forms.h"


#include <cstdio>
#include <vector>

namespace {

// BENCH_PAIRS sets how many pairs are measured; the warm-up pair runs on top of that number.
const int Pairs = qEnvironmentVariableIsSet("BENCH_PAIRS") ? qEnvironmentVariableIntValue("BENCH_PAIRS") : 7;
constexpr Integer Rows = 1000000;

// The same texts on both sides: a kind, a number and a grade.
const char* const TextSql = "select g as id, ((array['Болт','Гайка','Шайба','Винт','Шпилька'])[g % 5 + 1] "
                            "|| ' М' || (g % 24 + 3) || ' класс ' || (g % 11))::varchar(60) as s_name "
                            "from generate_series(1, %1) g";

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  Application->Initialize();
  RegisterGridToolsEhClasses();
  // arg() fills in only the %1 marker. The modulo signs in the text are followed by a space, so
  // they stay as SQL operators. Row 1, for example, becomes 'Гайка М4 класс 1': 1 % 5 + 1 = 2
  // picks the second word, 1 % 24 + 3 = 4 and 1 % 11 = 1.
  FillBenchTable(Db, QStringLiteral("bench_search_count"), QString::fromUtf8(TextSql).arg(Rows));

  // The memory table holds the very rows of the server's table.
  TADOQuery All(nullptr);
  All.SetConnection(&Db);
  All.SQL()->SetText(QStringLiteral("select id, s_name from bench_search_count order by id"));
  All.Open();
  TMemTableEh Table(nullptr);
  Table.FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  Table.FieldDefs()->Add(QStringLiteral("s_name"), ftWideString, 60);
  Table.CreateDataSet();
  Table.DisableControls();
  // The fields are looked up by name once, before the loop, so that the million appends don't each
  // repeat four lookups.
  TField* Id = Table.FieldByName(QStringLiteral("id"));
  TField* Name = Table.FieldByName(QStringLiteral("s_name"));
  TField* FromId = All.FieldByName(QStringLiteral("id"));
  TField* FromName = All.FieldByName(QStringLiteral("s_name"));
  for (All.First(); !All.Eof(); All.Next()) {
    Table.Append();
    Id->SetAsInteger(FromId->AsInteger());
    Name->SetAsString(FromName->AsString());
    Table.Post();
  }
  All.Close();
  Table.EnableControls();
  Table.First();

  auto* Form = new TForm(Application, 0);
  Form->SetBounds(0, 0, 420, 320);
  auto* Grid = new TDBGridEh(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(8, 8, 400, 300);
  // The grid gets this one column only, so a count of found cells can be compared with the
  // server's count of matching rows.
  TColumnEh* Column = Grid->Columns()->Add();
  Column->SetFieldName(QStringLiteral("s_name"));
  TDataSource Source(nullptr);
  Source.SetDataSet(&Table);
  Grid->SetDataSource(&Source);
  Grid->SearchPanel()->SetEnabled(true);
  Form->Show();
  Application->ProcessMessages();
  auto* Panel = dynamic_cast<TDBGridSearchPanelControlEh*>(Grid->SearchPanelControl());
  if (!Panel) {
    std::fprintf(stderr, "no search panel\n");
    return 1;
  }

  TADOQuery Server(nullptr);
  Server.SetConnection(&Db);
  // The pattern is a parameter, so the same query object serves each text; RunServer puts the
  // percent signs around it.
  Server.SQL()->SetText(QStringLiteral("select count(*) from bench_search_count where s_name ilike :p"));

  // Texts a user types: rare, middling and common.
  const std::vector<QString> Texts = {QStringLiteral("класс 10"), QStringLiteral("шпилька м2"),
                                      QStringLiteral("гайка"), QStringLiteral("м1")};
  int Mismatches = 0;
  // Times one search in the panel, from setting the text to reading the final count. The count may
  // still be running when UpdateFoundInfo returns, so messages are handled until the panel reports
  // the end; FoundCells read sooner could be a partial number.
  auto RunOurs = [&](const QString& Text, Integer& Found) {
    return BenchTimeMs([&] {
      Grid->SearchPanel()->SetSearchingTextDirect(Text);
      Panel->UpdateFoundInfo();
      while (!Panel->SearchResultFinished())
        Application->ProcessMessages();
      Found = Panel->FoundCells();
    });
  };
  auto RunServer = [&](const QString& Text, Integer& Found) {
    return BenchTimeMs([&] {
      // None of the texts holds a percent sign or an underscore, so ILIKE takes them literally
      // between the two wildcards: 'гайка' is sent as '%гайка%'.
      Server.Parameters()->ParamByName(QStringLiteral("p"))->SetValue(
        Variant(QLatin1Char('%') + Text + QLatin1Char('%')));
      Server.Open();
      Found = Server.Fields()->Fields(0)->AsInteger();
      // Closed within the timed part, so that the next call opens the query afresh with its own
      // pattern.
      Server.Close();
    });
  };

  const QString LoadBefore = BenchLoadAverage();
  std::vector<double> Ours, Peer, Ratios;
  for (int Pair = -1; Pair < Pairs; ++Pair) {   // pair -1 warms both up
    double SumOurs = 0, SumPeer = 0;
    for (const QString& Text : Texts) {
      // The starting values differ, so a count that neither side filled in would show as a
      // mismatch and not as agreement.
      Integer A = -1, B = -2;
      double TA, TB;
      // In C++ -1 % 2 is -1, so the warm-up pair takes the server first, pair 0 the grid, pair 1
      // the server, and so on.
      if (Pair % 2 == 0) {
        TA = RunOurs(Text, A);
        TB = RunServer(Text, B);
      } else {
        TB = RunServer(Text, B);
        TA = RunOurs(Text, A);
      }
      // Counts are compared in the warm-up pair too, although its times are dropped below.
      if (A != B) {
        ++Mismatches;
        std::printf("'%s': count %d, server %d\n", qPrintable(Text), A, B);
      }
      SumOurs += TA;
      SumPeer += TB;
    }
    if (Pair < 0)
      continue;
    const double A = SumOurs / double(Texts.size()), B = SumPeer / double(Texts.size());
    Ours.push_back(A);
    Peer.push_back(B);
    // The ratio is taken within a pair, whose two sides ran close together, so a slow spell of the
    // machine weighs less on it than on the separate medians.
    Ratios.push_back(A / B);
    std::printf("pair %d: hit count %.1f ms, server count(*) ILIKE %.1f ms a text, ratio %.2f\n", Pair + 1, A, B,
                A / B);
  }
  const QString LoadAfter = BenchLoadAverage();
  // The grid still points at Source, and through it at Table; both are locals, so the form has to
  // go before main returns and destroys them.
  delete Form;
  Db.Execute(QStringLiteral("drop table bench_search_count"));

  std::printf("rows: %d, texts: %d; counts that differ: %d\n", Rows, int(Texts.size()), Mismatches);
  std::printf("median of %d: hit count %.1f ms, server count(*) ILIKE '%%text%%' %.1f ms\n", Pairs, Median(Ours),
              Median(Peer));
  std::printf("ratio count / server: %.2f (median of pair ratios %.2f)\n", Median(Ours) / Median(Peer),
              Median(Ratios));
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(LoadAfter));
  ReportMeasure("search hit count, 1M rows / server count ILIKE", Median(Ours), Median(Peer), "ms", Median(Ratios),
                1.0);
  // Only differing counts fail the run here; a ratio above 1.0 is reported but leaves the exit
  // code at 0.
  return Mismatches == 0 ? 0 : 1;
}
