// DBGridEhImportBench.cpp: 100,000 rows of tab text imported into a grid over
// a server table (an open query, nothing selected, appended), against a bare
// ODBC loop inserting the same rows through the same driver: one prepared
// INSERT executed row by row in one transaction. After each side the server
// is read back and every row checked; the table is emptied (untimed) before
// each. Pairs whose first side alternates; medians and the median ratio.
// Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_grid_import /tmp/benchdb
#include "BenchServerApp.h"
#include "GridImportBareLoop.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "platform/data/ADODB.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"

#include <QCryptographicHash>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 100000;
constexpr int Pairs = 3;


std::vector<TBenchRow> MakeRows()
{
  std::vector<TBenchRow> R;
  R.reserve(Rows);
  for (int I = 1; I <= Rows; ++I)
    R.push_back({I, QStringLiteral("Изделие «%1» ё").arg(I).toStdU16String(),
                 std::to_string(I % 1000) + "." + std::to_string(10 + I % 90),
                 TBenchDate{2000 + I % 30, 1 + I % 12, 1 + I % 28}});
  return R;
}

QByteArray TextOf(const std::vector<TBenchRow>& R)
{
  QString T;
  for (const TBenchRow& Row : R)
    T += QStringLiteral("%1\t%2\t%3\t%4.%5.%6\r\n")
             .arg(Row.Id)
             .arg(QString::fromStdU16String(Row.Name), QString::fromStdString(Row.Price))
             .arg(Row.Date.day, 2, 10, QLatin1Char('0'))
             .arg(Row.Date.month, 2, 10, QLatin1Char('0'))
             .arg(Row.Date.year);
  return T.toUtf8();
}

// Every row stored as written: the server compares what it holds with the
// rows it is given back (as one text), so nothing is sampled.
bool AllStored(TADOConnection& Db, const std::vector<TBenchRow>& R)
{
  TADOQuery Q(nullptr);
  Q.SetConnection(&Db);
  Q.SQL()->SetText(QStringLiteral(
      "select count(*), md5(string_agg(concat_ws('|', id, name, price, to_char(d_made, 'YYYY-MM-DD')), ';' "
      "order by id)) from bench_import"));
  Q.Open();
  QString Expected;
  for (const TBenchRow& Row : R) {
    if (!Expected.isEmpty())
      Expected += QLatin1Char(';');
    Expected += QStringLiteral("%1|%2|%3|%4-%5-%6")
                    .arg(Row.Id)
                    .arg(QString::fromStdU16String(Row.Name), QString::fromStdString(Row.Price))
                    .arg(Row.Date.year)
                    .arg(Row.Date.month, 2, 10, QLatin1Char('0'))
                    .arg(Row.Date.day, 2, 10, QLatin1Char('0'));
  }
  const QByteArray Md5 = QCryptographicHash::hash(Expected.toUtf8(), QCryptographicHash::Md5).toHex();
  const bool Ok = Q.Fields()->Fields(0)->AsInteger() == Integer(R.size()) &&
                  Q.Fields()->Fields(1)->AsString() == QString::fromLatin1(Md5);
  if (!Ok)
    std::fprintf(stderr, "stored rows differ: %d rows\n", Q.Fields()->Fields(0)->AsInteger());
  return Ok;
}

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  Db.Execute(QStringLiteral("drop table if exists bench_import"));
  Db.Execute(QStringLiteral("create table bench_import (id int4 primary key, name varchar(40), "
                            "price numeric(12,2), d_made date)"));
  const std::vector<TBenchRow> R = MakeRows();
  const QByteArray Text = TextOf(R);
  TBareInsert Bare(OdbcConnectionString(Db.ConnectionString()));
  if (!Bare.Connected())
    return 2;

  auto* Form = new TForm(Application, 0);
  Form->SetBounds(0, 0, 900, 400);
  bool Same = true;
  const auto Empty = [&] { Db.Execute(QStringLiteral("truncate bench_import")); };
  const auto RunOurs = [&] {
    Empty();
    TADOQuery Q(nullptr);
    Q.SetConnection(&Db);
    Q.SQL()->SetText(QStringLiteral("select id, name, price, d_made from bench_import"));
    Q.Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(&Q);
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(0, 0, 880, 380);
    for (const char* F : {"id", "name", "price", "d_made"})
      G->Columns()->Add()->SetFieldName(QString::fromLatin1(F));
    G->SetDataSource(&Source);
    G->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
    Form->Show();
    Application->ProcessMessages();
    TBytesStream S(Text);
    const double Ms =
        BenchTimeMs([&] { ImportDBGridEhFromStream(ImportClassEh<TDBGridEhImportAsText>(), G, &S, false); });
    Same = AllStored(Db, R) && Q.RecordCount() == Rows && Same;
    delete G;
    return Ms;
  };
  const auto RunBare = [&] {
    Empty();
    const double Ms = BenchTimeMs([&] { Same = Bare.Insert(R) && Same; });
    Same = AllStored(Db, R) && Same;
    return Ms;
  };

  const QString LoadBefore = BenchLoadAverage();
  std::vector<double> Ours, Peer, Ratios;
  for (int I = 0; I < Pairs; ++I) {
    double X, Y;
    if (I % 2 == 0) {
      X = RunOurs();
      Y = RunBare();
    } else {
      Y = RunBare();
      X = RunOurs();
    }
    Ours.push_back(X);
    Peer.push_back(Y);
    Ratios.push_back(X / Y);
    std::printf("pair %d: grid import %.1f ms, bare ODBC loop %.1f ms, ratio %.3f (load %s)\n", I + 1, X, Y, X / Y,
                qPrintable(BenchLoadAverage()));
    std::fflush(stdout);
  }
  const QString LoadAfter = BenchLoadAverage();
  Db.Execute(QStringLiteral("drop table bench_import"));
  std::printf("rows %d each side, every row checked on the server: %s\n", Rows, Same ? "yes" : "NO");
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(LoadAfter));
  ReportMeasure("import 100,000 rows into a grid / bare ODBC loop", Median(Ours), Median(Peer), "ms",
                Median(Ratios), 1.5);
  return Same ? 0 : 1;
}
