// DBLookupEhTypingBench.cpp: the lookup combo box's typing search over a
// 100,000-row list: the keystroke that completes a typed prefix, until the
// box shows the first record that begins with it (ignoring case), against
// the server's ILIKE 'text%' for the first such record of the same table,
// with an index on the list field, read through the same connection. The
// prefixes are typed in lower case, so that the box's exact-case search
// fails first and the case-insensitive one finds. Runs in pairs, alternating
// which goes first; prints each side's median and the median of the pair
// ratios. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_lookup_typing /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "gridlib/tools/DBLookupEh.h"
#include "platform/gui/Forms.h"


#include <cstdio>
#include <vector>

namespace {

constexpr int Rounds = 7;

// The prefix of the record with key Id, as a user types it.
QString TypedPrefix(TADOQuery& List, int Id)
{
  List.Locate(QStringLiteral("id"), Variant(Id), {});
  const QString Caption = List.FieldByName(QStringLiteral("s_caption"))->AsString();
  return Caption.left(Caption.indexOf(QLatin1Char(' ')) + 4).toLower();
}

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  Application->Initialize();
  RegisterGridToolsEhClasses();
  FillBenchTable(Db, QStringLiteral("bench_lookup"),
                 QStringLiteral("select g as id, ((array['Склад','Цех','Участок','Отдел','Бригада'])[g % 5 + 1]"
                                " || ' ' || (g::bigint * 7919 % 100000))::varchar(60) as s_caption"
                                " from generate_series(1, 100000) g"));
  Db.Execute(QStringLiteral("alter table bench_lookup add primary key (id)"));
  Db.Execute(QStringLiteral("create index bench_lookup_caption on bench_lookup (s_caption)"));
  Db.Execute(QStringLiteral("analyze bench_lookup"));

  // The form's list is open already when the user types.
  TADOQuery List(nullptr);
  List.SetConnection(&Db);
  List.SQL()->SetText(QStringLiteral("select id, s_caption from bench_lookup order by id"));
  List.Open();
  TDataSource ListSource(nullptr);
  ListSource.SetDataSet(&List);
  auto* Form = new TForm(Application, 0);
  auto* Combo = new TDBLookupComboboxEh(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(8, 8, 240, 24);
  Combo->SetListSource(&ListSource);
  Combo->SetKeyField(QStringLiteral("id"));
  Combo->SetListField(QStringLiteral("s_caption"));
  Form->Show();
  Combo->SetFocus();
  Application->ProcessMessages();

  TADOQuery Server(nullptr);
  Server.SetConnection(&Db);
  Server.SQL()->SetText(QStringLiteral(
    "select id, s_caption from bench_lookup where s_caption ilike :p order by id limit 1"));

  // Keys spread over the list: early, middle and late first matches.
  std::vector<int> Keys;
  for (int Id = 2500; Id <= 100000; Id += 4875)
    Keys.push_back(Id);
  std::vector<QString> Prefixes;
  for (int Id : Keys)
    Prefixes.push_back(TypedPrefix(List, Id));

  int Mismatches = 0;
  auto RunOurs = [&](const QString& Prefix, Variant& Found) {
    Combo->Clear();
    // All but the last character typed beforehand; the last one is timed.
    for (QChar C : Prefix.left(Prefix.size() - 1))
      Combo->Perform(WM_CHAR, WPARAM(C.unicode()), 0);
    const QChar Last = Prefix.back();
    const double T = BenchTimeMs([&] { Combo->Perform(WM_CHAR, WPARAM(Last.unicode()), 0); });
    Found = Combo->KeyValue();
    return T;
  };
  auto RunServer = [&](const QString& Prefix, Variant& Found) {
    const double T = BenchTimeMs([&] {
      Server.Parameters()->ParamByName(QStringLiteral("p"))->SetValue(Variant(Prefix + QLatin1Char('%')));
      Server.Open();
      Found = Server.Eof() ? Variant(Null) : Server.FieldByName(QStringLiteral("id"))->Value();
      Server.Close();
    });
    return T;
  };

  const QString LoadBefore = BenchLoadAverage();
  std::vector<double> Ours, Peer, Ratios;
  for (int Round = -1; Round < Rounds; ++Round) {   // round -1 warms both up
    double SumOurs = 0, SumPeer = 0;
    for (const QString& Prefix : Prefixes) {
      Variant A, B;
      double TA, TB;
      if (Round % 2 == 0) {
        TA = RunOurs(Prefix, A);
        TB = RunServer(Prefix, B);
      } else {
        TB = RunServer(Prefix, B);
        TA = RunOurs(Prefix, A);
      }
      if (VarToStr(A) != VarToStr(B))
        ++Mismatches;
      SumOurs += TA;
      SumPeer += TB;
    }
    if (Round < 0)
      continue;
    const double A = SumOurs / double(Prefixes.size()), B = SumPeer / double(Prefixes.size());
    Ours.push_back(A);
    Peer.push_back(B);
    Ratios.push_back(A / B);
    std::printf("round %d: typing %.3f ms, server ILIKE %.3f ms a prefix, ratio %.2f\n", Round + 1, A, B, A / B);
  }
  const QString LoadAfter = BenchLoadAverage();
  delete Form;
  Db.Execute(QStringLiteral("drop table bench_lookup"));

  std::printf("prefixes: %d, e.g. '%s'; first matches that differ: %d\n", int(Prefixes.size()),
              qPrintable(Prefixes.front()), Mismatches);
  std::printf("median of %d: typing search %.3f ms, server ILIKE 'text%%' %.3f ms\n", Rounds, Median(Ours),
              Median(Peer));
  std::printf("ratio typing / server: %.2f (median of round ratios %.2f)\n", Median(Ours) / Median(Peer),
              Median(Ratios));
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(LoadAfter));
  ReportMeasure("lookup typing, first match / server ILIKE", Median(Ours), Median(Peer), "ms", Median(Ratios), 1.0);
  return Mismatches == 0 ? 0 : 1;
}
