// DataSetBench.cpp: opening a query of 1,000,000 rows x 6 columns into the
// static client cursor against the bare ODBC loop under it (the same driver
// and connection options, columns bound in blocks of 1,024 rows, fetched to
// the end and nothing kept), and for reference psql copying the same query
// to /dev/null and QSqlQuery (Qt's PostgreSQL driver, forward-only, every row
// kept as a vector of QVariant), then the same with a text column added; sorting and
// filtering against std::stable_sort over plain vectors. Medians of several
// runs, in one run; the peers take turns within each run. Needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build-bench/bench/bench_dataset /tmp/benchdb [open|sort]
// With "open" only the open and the bare loop run, taking turns; with "sort"
// the rows are sorted by their names ten times (for a profiler).
#include "BenchBareOdbc.h"
#include "BenchMemory.h"
#include "BenchServerEnv.h"
#include "BenchTiming.h"

#include "platform/data/ADODB.h"
#include "platform/data/ADOFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const char* const BenchSql =
    "select g as id, ('Изделие ' || g)::varchar(40) as name, (g % 1000 + 0.25)::numeric(15,2) as price, "
    "date '2020-01-01' + (g % 365) as d_date, (g % 7)::int4 as grp, md5(g::text)::varchar(32) as code "
    "from generate_series(1, 1000000) g";
// The same rows with a text column (a note of 20 to 70 characters).
const char* const BenchTextSql =
    "select g as id, ('Изделие ' || g)::varchar(40) as name, (g % 1000 + 0.25)::numeric(15,2) as price, "
    "date '2020-01-01' + (g % 365) as d_date, (g % 7)::int4 as grp, md5(g::text)::varchar(32) as code, "
    "repeat('примечание ', 2 + g % 5) || g as note "
    "from generate_series(1, 1000000) g";

constexpr int Runs = 5;

// What a Qt programmer would write: a forward-only query whose rows are all
// kept as vectors of QVariant.
double ProcessCpuMs()
{
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) * 1e3 + double(T.tv_nsec) / 1e6;
}

std::size_t QtReadAll(QSqlDatabase& Db, const char* Sql, std::vector<QVector<QVariant>>& Rows)
{
  Rows.clear();
  QSqlQuery Q(Db);
  Q.setForwardOnly(true);
  if (!Q.exec(QString::fromUtf8(Sql))) {
    std::fprintf(stderr, "QSqlQuery failed: %s\n", qPrintable(Q.lastError().text()));
    return 0;
  }
  const int N = Q.record().count();
  while (Q.next()) {
    QVector<QVariant> Row(N);
    for (int C = 0; C < N; ++C)
      Row[C] = Q.value(C);
    Rows.push_back(std::move(Row));
  }
  return Rows.size();
}

// The driver's floor: what any program reading these rows through the
// driver pays. Each column is bound by its described type in the C type the
// driver delivers cheapest without losing anything: integers and doubles as
// such, numerics, dates and times as the driver's text (its date structures
// cost it more than the text), texts as wide characters.
class TBareOdbc : public TBareOdbcLink {
public:
  using TBareOdbcLink::TBareOdbcLink;

  // Rows read to the end, or -1.
  long ReadAll(const char* Sql)
  {
    SQLHSTMT H = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, FDbc, &H);
    const std::u16string Text = QString::fromUtf8(Sql).toStdU16String();
    long Rows = -1;
    if (!SQL_SUCCEEDED(SQLExecDirectW(H, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(Text.c_str())), SQL_NTS))) {
      Fail(SQL_HANDLE_STMT, H);
    } else {
      Rows = FetchAll(H);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, H);
    return Rows;
  }

private:
  static constexpr SQLULEN Block = 1024;
  struct TBound {
    std::vector<char> Data;
    std::vector<SQLLEN> Ind;
  };

  long FetchAll(SQLHSTMT H)
  {
    SQLSMALLINT Cols = 0;
    SQLNumResultCols(H, &Cols);
    SQLULEN Fetched = 0;
    SQLSetStmtAttr(H, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
    SQLSetStmtAttr(H, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(Block), 0);
    SQLSetStmtAttr(H, SQL_ATTR_ROWS_FETCHED_PTR, &Fetched, 0);
    std::vector<TBound> Bound(static_cast<std::size_t>(Cols));
    for (SQLSMALLINT C = 0; C < Cols; ++C) {
      SQLSMALLINT Type = 0, Scale = 0, Nullable = 0;
      SQLULEN Size = 0;
      SQLDescribeColW(H, SQLUSMALLINT(C + 1), nullptr, 0, nullptr, &Type, &Size, &Scale, &Nullable);
      SQLSMALLINT CType = SQL_C_WCHAR;
      SQLLEN Width = SQLLEN(Size + 1) * 2;
      switch (Type) {
      case SQL_INTEGER: case SQL_SMALLINT: CType = SQL_C_SLONG; Width = 4; break;
      case SQL_BIGINT: CType = SQL_C_SBIGINT; Width = 8; break;
      case SQL_DOUBLE: case SQL_FLOAT: case SQL_REAL: CType = SQL_C_DOUBLE; Width = 8; break;
      case SQL_NUMERIC: case SQL_DECIMAL: CType = SQL_C_CHAR; Width = 64; break;
      case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: CType = SQL_C_CHAR; Width = 64; break;
      default: break;
      }
      Bound[std::size_t(C)].Data.resize(std::size_t(Width) * Block);
      Bound[std::size_t(C)].Ind.resize(Block);
      SQLBindCol(H, SQLUSMALLINT(C + 1), CType, Bound[std::size_t(C)].Data.data(), Width,
                 Bound[std::size_t(C)].Ind.data());
    }
    long Rows = 0;
    for (;;) {
      const SQLRETURN Rc = SQLFetch(H);
      if (Rc == SQL_NO_DATA)
        break;
      if (!SQL_SUCCEEDED(Rc)) {
        Fail(SQL_HANDLE_STMT, H);
        return -1;
      }
      Rows += long(Fetched);
    }
    return Rows;
  }
};

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication App(argc, argv);
  auto Env = ServerEnvOfArgs(argc, argv);
  if (Env.empty())
    return 2;
  const QString Port = Env[QStringLiteral("VELMORA_PG_PORT")];
  const QString User = Env[QStringLiteral("VELMORA_PG_USER")];
  const QString Password = Env[QStringLiteral("VELMORA_PG_PASSWORD")];

  // psql streaming the same rows to /dev/null.
  QProcessEnvironment PsqlEnv = QProcessEnvironment::systemEnvironment();
  PsqlEnv.insert(QStringLiteral("PGPASSWORD"), Password);
  const auto RunPsql = [&] {
    QProcess P;
    P.setProcessEnvironment(PsqlEnv);
    P.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"),
                                     QStringLiteral("127.0.0.1"), QStringLiteral("-p"), Port, QStringLiteral("-U"),
                                     User, QStringLiteral("-d"), QStringLiteral("velmora"), QStringLiteral("-c"),
                                     QStringLiteral("\\copy (") + QString::fromUtf8(BenchSql) +
                                         QStringLiteral(") to '/dev/null'")});
    P.waitForFinished(-1);
    if (P.exitCode() != 0)
      std::fprintf(stderr, "psql failed: %s\n", P.readAllStandardError().constData());
  };

  // The Qt peer, with and without the text column.
  QSqlDatabase QtDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench"));
  QtDb.setHostName(QStringLiteral("127.0.0.1"));
  QtDb.setPort(Port.toInt());
  QtDb.setUserName(User);
  QtDb.setPassword(Password);
  QtDb.setDatabaseName(QStringLiteral("velmora"));
  if (!QtDb.open()) {
    std::fprintf(stderr, "Qt's PostgreSQL driver: %s\n", qPrintable(QtDb.lastError().text()));
    return 2;
  }
  std::vector<QVector<QVariant>> QtRows;
  long QtRssBefore = 0, QtRssAfter = 0;
  std::size_t QtCount = 0;

  RegisterADOClasses();
  TADOConnection Db(nullptr);
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=") + QuoteConnectionValue(Password) +
                         QStringLiteral(";User ID=") + QuoteConnectionValue(User) +
                         QStringLiteral(";Data Source=velmora_dev"));
  Db.Open();
  TBareOdbc Bare(OdbcConnectionString(Db.ConnectionString()));
  if (!Bare.Connected())
    return 2;
  long BareRows = 0;
  TADOQuery Q(nullptr);
  Q.SetConnection(&Db);
  Q.SQL()->SetText(QString::fromUtf8(BenchSql));

  if (argc > 2 && std::strcmp(argv[2], "sort") == 0) {
    Q.Open();
    for (int Run = 0; Run < 10; ++Run) {
      Q.SetSort(QString());
      std::fprintf(stderr, "sort by name %.1f ms\n", TimeOf([&] { Q.SetSort(QStringLiteral("name")); }));
    }
    return 0;
  }
  if (argc > 2 && std::strcmp(argv[2], "open") == 0) {
    // the processor time of this process too: on a loaded machine it says
    // what the work itself cost
    std::vector<double> BareT, OpenT, VsBare, BareCpu, OpenCpu;
    for (int Run = 0; Run < Runs; ++Run) {
      const auto TimeBare = [&] {
        const double Cpu = ProcessCpuMs();
        BareT.push_back(TimeOf([&] { BareRows = Bare.ReadAll(BenchSql); }));
        BareCpu.push_back(ProcessCpuMs() - Cpu);
      };
      const auto TimeOpen = [&] {
        const double Cpu = ProcessCpuMs();
        OpenT.push_back(TimeOf([&] { Q.Open(); }));
        OpenCpu.push_back(ProcessCpuMs() - Cpu);
        Q.Close();
      };
      if (Run % 2) {
        TimeOpen();
        TimeBare();
      } else {
        TimeBare();
        TimeOpen();
      }
      VsBare.push_back(OpenT.back() / BareT.back());
      std::fprintf(stderr, "run %d: bare ODBC %.1f, cursor %.1f ms; processor %.1f, %.1f ms\n", Run + 1,
                   BareT.back(), OpenT.back(), BareCpu.back(), OpenCpu.back());
    }
    ReportMeasure("open 1M rows / bare ODBC loop", Median(OpenT), Median(BareT), "ms", Median(VsBare), 1.1);
    ReportMeasure("open 1M rows / bare ODBC loop, processor", Median(OpenCpu), Median(BareCpu), "ms");
    return 0;
  }

  // Each run times every peer once, one after another, so that a change in
  // the machine's speed (it is shared) reaches them alike; the ratios are
  // taken run by run, and the medians of times and ratios are printed.
  std::vector<double> PsqlT, QtT, BareT, OpenT, QtTextT, OpenTextT, VsPsql, VsQt, VsBare, VsQtText;
  long RssBefore = 0, RssAfter = 0;
  int TextRows = 0;
  for (int Run = 0; Run < Runs; ++Run) {
    PsqlT.push_back(TimeOf(RunPsql));
    std::vector<QVector<QVariant>>().swap(QtRows);
    QtT.push_back(TimeOf([&] {
      QtRssBefore = ResidentBytes();
      QtReadAll(QtDb, BenchSql, QtRows);
      QtRssAfter = ResidentBytes();
    }));
    QtCount = QtRows.size();
    std::vector<QVector<QVariant>>().swap(QtRows);
    Q.Close();
    BareT.push_back(TimeOf([&] { BareRows = Bare.ReadAll(BenchSql); }));
    Q.SQL()->SetText(QString::fromUtf8(BenchSql));
    OpenT.push_back(TimeOf([&] {
      RssBefore = ResidentBytes();
      Q.Open();
      RssAfter = ResidentBytes();
    }));
    Q.Close();
    QtTextT.push_back(TimeOf([&] { QtReadAll(QtDb, BenchTextSql, QtRows); }));
    std::vector<QVector<QVariant>>().swap(QtRows);
    Q.SQL()->SetText(QString::fromUtf8(BenchTextSql));
    OpenTextT.push_back(TimeOf([&] { Q.Open(); }));
    TextRows = Q.RecordCount();
    Q.Close();
    VsPsql.push_back(OpenT.back() / PsqlT.back());
    VsQt.push_back(OpenT.back() / QtT.back());
    VsBare.push_back(OpenT.back() / BareT.back());
    VsQtText.push_back(OpenTextT.back() / QtTextT.back());
    std::fprintf(stderr, "run %d: psql %.1f, Qt %.1f, bare ODBC %.1f, cursor %.1f; text: Qt %.1f, cursor %.1f ms\n",
                 Run + 1, PsqlT.back(), QtT.back(), BareT.back(), OpenT.back(), QtTextT.back(), OpenTextT.back());
  }
  const double Psql = Median(PsqlT), Qt = Median(QtT), BareOdbc = Median(BareT), Open = Median(OpenT),
               QtText = Median(QtTextT), OpenText = Median(OpenTextT);
  Q.SQL()->SetText(QString::fromUtf8(BenchSql));
  Q.Open();
  const odbc::TRowStore& Store = *Q.RowStore();
  const int Rows = Store.RowCount();
  // the storage, plus the cursor's order, position and deletion marks per row
  const double StoreBytesPerRow = (double(Store.MemoryUsed()) + double(Rows) * (4 + 4 + 0.125)) / Rows;
  const double RssBytesPerRow = double(RssAfter - RssBefore) / Rows;
  const double QtRssBytesPerRow = double(QtRssAfter - QtRssBefore) / double(std::max<std::size_t>(QtCount, 1));

  // Sorting by two fields, and the same keys in plain vectors.
  const double Sort = MedianOf(Runs, [&] { Q.SetSort(QStringLiteral("grp, price DESC")); },
                               [&] { Q.SetSort(QString()); });
  std::vector<std::int64_t> Grp(static_cast<std::size_t>(Rows)), Price(static_cast<std::size_t>(Rows));
  for (int R = 0; R < Rows; ++R) {
    Grp[std::size_t(R)] = Store.IntAt(R, 4);
    Price[std::size_t(R)] = Store.IntAt(R, 2);
  }
  std::vector<int> Order(static_cast<std::size_t>(Rows));
  const double PlainSort = MedianOf(Runs, [&] {
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
      if (Grp[std::size_t(A)] != Grp[std::size_t(B)])
        return Grp[std::size_t(A)] < Grp[std::size_t(B)];
      return Price[std::size_t(A)] > Price[std::size_t(B)];
    });
  });
  Q.SetRecNo(1);
  const int FirstId = Q.FieldByName(QStringLiteral("id"))->AsInteger();

  Q.SetFilter(QStringLiteral("price > 500 and name like '%77%'"));
  const double Filter = MedianOf(Runs, [&] { Q.SetFilteredValue(true); }, [&] { Q.SetFilteredValue(false); });
  const int Filtered = Q.RecordCount();

  // Sorting by a text field in the program's text order, against the same
  // texts sorted by code unit, and by the collator on every comparison.
  Q.SetFilteredValue(false);
  std::vector<QString> Names(static_cast<std::size_t>(Rows));
  for (int R = 0; R < Rows; ++R)
    Names[std::size_t(R)] = Store.TextAt(R, 1).toString();
  const auto SortNames = [&](const std::function<bool(QStringView, QStringView)>& Less) {
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](int A, int B) { return Less(Names[std::size_t(A)], Names[std::size_t(B)]); });
  };
  const double PlainTextSort = MedianOf(Runs, [&] { SortNames([](QStringView A, QStringView B) { return A < B; }); });
  // The client's sort and the collator's take turns; then both orders must
  // be the same row for row (ties stay in storage order on both sides).
  // On a loaded machine the wall times wait for a processor; the processor
  // times say what the work itself cost.
  std::vector<double> TextSortT, CollatorSortT, VsCollator, TextSortCpu, CollatorSortCpu, VsCollatorCpu;
  const auto Timed = [&](std::vector<double>& Wall, std::vector<double>& Cpu, const std::function<void()>& Work) {
    const double C = ProcessCpuMs();
    Wall.push_back(TimeOf(Work));
    Cpu.push_back(ProcessCpuMs() - C);
  };
  for (int Run = 0; Run < 2 * Runs - 1; ++Run) {
    Q.SetSort(QString());
    Timed(TextSortT, TextSortCpu, [&] { Q.SetSort(QStringLiteral("name")); });
    Timed(CollatorSortT, CollatorSortCpu, [&] {
      SortNames([](QStringView A, QStringView B) { return CollateText(A, B, false) < 0; });
    });
    VsCollator.push_back(TextSortT.back() / CollatorSortT.back());
    VsCollatorCpu.push_back(TextSortCpu.back() / CollatorSortCpu.back());
  }
  const double TextSort = Median(TextSortT), CollatorSort = Median(CollatorSortT);
  int Differs = -1;
  {
    TField* Id = Q.FieldByName(QStringLiteral("id"));
    int I = 0;
    Q.DisableControls();
    for (Q.First(); !Q.Eof() && Differs < 0; Q.Next(), ++I)
      if (Id->AsInteger() != Store.IntAt(Order[std::size_t(I)], 0))
        Differs = I;
    Q.EnableControls();
    if (I != Rows && Differs < 0)
      Differs = I;
  }

  std::printf("medians of %d runs\n", Runs);
  std::printf("rows                         %d, %d with text, %zu by Qt, %ld by the bare loop (first after sort: id %d; "
              "%d pass the filter)\n", Rows, TextRows, QtCount, BareRows, FirstId, Filtered);
  std::printf("psql \\copy to /dev/null      %8.1f ms\n", Psql);
  std::printf("QSqlQuery into QVariant rows %8.1f ms\n", Qt);
  std::printf("bare ODBC loop, nothing kept %8.1f ms\n", BareOdbc);
  std::printf("open into static cursor      %8.1f ms   vs bare ODBC %.2f (target 1.1), vs psql %.2f (target 1.3), "
              "vs Qt %.2f (target 0.8)\n", Open, Median(VsBare), Median(VsPsql), Median(VsQt));
  std::printf("with a text column: Qt       %8.1f ms\n", QtText);
  std::printf("with a text column: cursor   %8.1f ms   vs Qt %.2f (target 0.8)\n", OpenText, Median(VsQtText));
  std::printf("client sort by two fields    %8.1f ms\n", Sort);
  std::printf("std::stable_sort, plain keys %8.1f ms   ratio %.2f (target < 3)\n", PlainSort, Sort / PlainSort);
  std::printf("client filter                %8.1f ms\n", Filter);
  std::printf("client sort by a text field  %8.1f ms\n", TextSort);
  std::printf("std::stable_sort by code unit%8.1f ms   ratio %.2f\n", PlainTextSort, TextSort / PlainTextSort);
  std::printf("std::stable_sort, collator   %8.1f ms   ratio %.2f (target 0.6)\n", CollatorSort, Median(VsCollator));
  std::printf("storage                      %8.1f bytes a row (target 120); resident growth %.1f bytes a row, "
              "Qt's rows %.1f\n", StoreBytesPerRow, RssBytesPerRow, QtRssBytesPerRow);
  ReportMeasure("open 1M rows / bare ODBC loop", Open, BareOdbc, "ms", Median(VsBare), 1.1);
  ReportMeasure("open 1M rows / psql \\copy", Open, Psql, "ms", Median(VsPsql), 1.3);
  ReportMeasure("open 1M rows / QSqlQuery", Open, Qt, "ms", Median(VsQt), 0.8);
  ReportMeasure("open 1M rows with text / QSqlQuery", OpenText, QtText, "ms", Median(VsQtText), 0.8);
  ReportMeasure("sort by two fields / std::stable_sort", Sort, PlainSort, "ms", NAN, 3);
  ReportMeasure("sort by a text field / stable_sort by code unit", TextSort, PlainTextSort, "ms");
  if (Differs >= 0)
    std::fprintf(stderr, "sort by a text field: the order differs from the collator's at row %d\n", Differs);
  else
  {
    ReportMeasure("sort by a text field / std::stable_sort, collator", TextSort, CollatorSort, "ms",
                  Median(VsCollator), 0.6);
    ReportMeasure("sort by a text field / std::stable_sort, collator (cpu)", Median(TextSortCpu),
                  Median(CollatorSortCpu), "ms cpu", Median(VsCollatorCpu), 0.6);
  }
  ReportMeasure("storage a row", StoreBytesPerRow, NAN, "bytes", NAN, 120);
  const bool Ok = Median(VsBare) <= 1.1 && Median(VsPsql) <= 1.3 && Median(VsQt) <= 0.8 && Median(VsQtText) <= 0.8 &&
                  Sort / PlainSort < 3 && StoreBytesPerRow <= 120 && Median(VsCollator) <= 0.6;
  std::printf("%s\n", Ok ? "all targets met" : "a target was missed");
  return Differs >= 0 ? 1 : 0;
}
