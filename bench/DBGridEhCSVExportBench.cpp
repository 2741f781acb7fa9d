// DBGridEhCSVExportBench.cpp: exporting 1,000,000 rows of six columns
// (number, code, name, quantity, price, date) of a memory table through a
// grid to a CSV file, against PostgreSQL's COPY of a table of the same rows
// TO a CSV file (psql's \copy: the account needs no right to write server
// files). Runs in pairs, alternating which goes first; prints each side's
// median and the ratio. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_csv_export /tmp/benchdb
#include "BenchServerApp.h"
#include "BenchReport.h"
#include "BenchServerTable.h"

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhImpExp.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/DateUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds the same million rows twice, in a server table by Select and in memory by MakeRows, then
// times a grid export of the one against a psql process copying the other. Five turns follow an
// untallied run of each side, and every run writes to the same two file names, so the sizes and
// line counts describe the last run. The program returns 2 without a server and 1 when the outputs
// differ in line count or a copy failed; a missed target ratio only shows in the measure line.
constexpr int Pairs = 5;
// The same number is written out in Select and in the measure's label; all three have to change
// together.
constexpr int RowCount = 1000000;

// These formulas are repeated in MakeRows and must stay equal to them. For g = 1 both give id 1,
// code A-100001, name Болт М5 x 11, quantity 2, price 0.37 and the date 2026-01-02.
const char* const Select =
  "select g as id, 'A-' || (100000 + g) as code, 'Болт М' || (4 + g % 12) || ' x ' || (10 + g % 90) as name, "
  "1 + g % 50 as qty, ((g * 37) % 10000) / 100.0 as price, date '2026-01-01' + g % 365 as made "
  "from generate_series(1, 1000000) g";

std::unique_ptr<TMemTableEh> MakeRows()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("code"), ftWideString, 20);
  T->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 40);
  T->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("price"), ftFloat);
  T->FieldDefs()->Add(QStringLiteral("made"), ftDate);
  T->CreateDataSet();
  T->DisableControls();
  const TDateTime Start = EncodeDate(2026, 1, 1);
  // The fields are looked up once here rather than for each of the million rows.
  TField* F[6];
  for (int I = 0; I < 6; ++I)
    F[I] = T->Fields()->Fields(I);
  for (int G = 1; G <= RowCount; ++G) {
    T->Append();
    F[0]->SetAsInteger(G);
    F[1]->SetAsString(QStringLiteral("A-%1").arg(100000 + G));
    F[2]->SetAsString(QStringLiteral("Болт М%1 x %2").arg(4 + G % 12).arg(10 + G % 90));
    F[3]->SetAsInteger(1 + G % 50);
    // The remainder keeps prices between 0 and 99.99: row 271 gives 10027 % 10000 = 27, so 0.27.
    F[4]->SetAsFloat(double((qint64(G) * 37) % 10000) / 100.0);
    F[5]->SetAsDateTime(Start + G % 365);
    T->Post();
  }
  T->EnableControls();
  T->First();
  return T;
}

} // namespace

int main(int argc, char** argv)
{
  TServerBenchApp Run(argc, argv);
  if (!Run.Ready())
    return 2;
  TADOConnection& Db = Run.Db();
  Application->Initialize();
  // Read a second time because the application object keeps only the open connection, while psql
  // needs the port and account.
  auto Env = ServerEnvOfArgs(argc, argv);
  FillBenchTable(Db, QStringLiteral("bench_csv_rows"), QString::fromUtf8(Select));
  QTemporaryDir Dir;
  const QString OurFile = Dir.filePath(QStringLiteral("ours.csv"));
  const QString ServerFile = Dir.filePath(QStringLiteral("copy.csv"));

  // Rows, Source and Grid are declared in this order so that they are destroyed in reverse: the
  // grid goes before its source, and the source before its table.
  std::unique_ptr<TMemTableEh> Rows = MakeRows();
  TDataSource Source(nullptr);
  Source.SetDataSet(Rows.get());
  TDBGridEh Grid(nullptr);
  for (const char* F : {"id", "code", "name", "qty", "price", "made"})
    Grid.Columns()->Add()->SetFieldName(QString::fromLatin1(F));
  Grid.SetDataSource(&Source);

  QProcessEnvironment PsqlEnv = QProcessEnvironment::systemEnvironment();
  // psql takes the password from this variable, so no prompt holds up a run that waits without a
  // time limit.
  PsqlEnv.insert(QStringLiteral("PGPASSWORD"), Env[QStringLiteral("VELMORA_PG_PASSWORD")]);
  const QStringList PsqlArgs = {
    QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
    QStringLiteral("-p"), Env[QStringLiteral("VELMORA_PG_PORT")], QStringLiteral("-U"),
    Env[QStringLiteral("VELMORA_PG_USER")], QStringLiteral("-d"), QStringLiteral("velmora"), QStringLiteral("-c"),
    QStringLiteral("\\copy bench_csv_rows to '") + ServerFile +
      QStringLiteral("' with (format csv, header, delimiter ';', force_quote *, encoding 'WIN1251')")};
  bool CopyFailed = false;
  // The measured time includes starting psql and connecting. A non-zero exit does not stop the
  // turns; it is remembered and turns the final exit code into 1.
  const auto RunCopy = [&] {
    QProcess P;
    P.setProcessEnvironment(PsqlEnv);
    P.start(QStringLiteral("psql"), PsqlArgs);
    P.waitForFinished(-1);
    if (P.exitCode() != 0) {
      std::fprintf(stderr, "psql failed: %s\n", P.readAllStandardError().constData());
      CopyFailed = true;
    }
  };

  const QString LoadBefore = BenchLoadAverage();
  auto RunOurs = [&] {
    return BenchTimeMs([&] {
      // A new exporter is made for each run, so its construction is part of our time.
      TDBGridEhExportAsCSV Export;
      Export.SetDBGridEh(&Grid);
      Export.ExportToFile(OurFile, true);
    });
  };
  auto RunServer = [&] { return BenchTimeMs(RunCopy); };
  const TBenchPairTimes Times = RunBenchPairs(Pairs, "CSV export / COPY TO", RunOurs, RunServer);
  const QString LoadAfter = BenchLoadAverage();
  const qint64 OurSize = QFileInfo(OurFile).size();
  const qint64 ServerSize = QFileInfo(ServerFile).size();
  // Dropped before the checks below, so that an early return does not leave the table on the
  // server.
  Db.Execute(QStringLiteral("drop table bench_csv_rows"));
  // The same work: both files hold the header and every row, line for line
  // (the export ends its last line without a line break).
  const auto LinesOf = [](const QString& Path) {
    QFile F(Path);
    qint64 Lines = 0;
    if (F.open(QIODevice::ReadOnly))
      while (!F.atEnd())
        Lines += !F.readLine().isEmpty();
    return Lines;
  };
  const qint64 OurLines = LinesOf(OurFile), ServerLines = LinesOf(ServerFile);

  std::printf("files: ours %lld bytes, server %lld bytes\n", static_cast<long long>(OurSize),
              static_cast<long long>(ServerSize));
  std::printf("median of %d: CSV export %.1f ms, COPY TO %.1f ms\n", Pairs, Median(Times.Ours), Median(Times.Peer));
  std::printf("load average before: %s, after: %s\n", qPrintable(LoadBefore), qPrintable(LoadAfter));
  std::printf("lines: ours %lld, server %lld\n", static_cast<long long>(OurLines), static_cast<long long>(ServerLines));
  // A full run gives 1,000,001 lines on each side. The lower bound of 2 also rejects two files
  // that agree only because both are empty or hold just a header.
  if (OurLines != ServerLines || OurLines < 2) {
    std::fprintf(stderr, "the export and COPY did not write the same rows\n");
    return 1;
  }
  // The ratio passed is the median of the per-turn ratios, not the quotient of the two medians;
  // 1.2 allows our side 20 percent more time than the copy.
  ReportMeasure("CSV export of 1,000,000 memory rows / psql \\copy to csv", Median(Times.Ours), Median(Times.Peer), "ms",
                Median(Times.Ratios), 1.2);
  return OurSize > 0 && !CopyFailed ? 0 : 1;
}
