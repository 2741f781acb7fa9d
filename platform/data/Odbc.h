// Odbc.h: the one seam to unixODBC: connections, statements with bound
// parameters, column descriptions and the static row storage of a result.
// Only Odbc.cpp includes the ODBC headers; everything here is plain C++ and Qt.
#pragma once

#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

// A database error as the data-access layer reports it: the server's message
// and, for ODBC errors, the SQLSTATE of the first diagnostic record.
class EOleException : public Exception {
public:
  EOleException(const String& Msg, const String& Source = String(), const String& SqlState = String(),
                int NativeError = 0)
    : Exception(Msg), FSource(Source), FSqlState(SqlState), FNativeError(NativeError) {}
  const String& Source() const { return FSource; }
  const String& SqlState() const { return FSqlState; }
  int NativeError() const { return FNativeError; }
  int ErrorCode() const { return FNativeError; }
  // The connection to the server is gone (SQLSTATE class 08).
  bool ConnectionLost() const { return FSqlState.startsWith(QLatin1String("08")); }

private:
  String FSource;
  String FSqlState;
  int FNativeError = 0;
};

// A statement that writes (INSERT, UPDATE, DELETE, DDL, nextval, SELECT ...
// FOR UPDATE, a server function that writes) run outside a transaction. The
// session is read-only there, so the server refused it and did nothing of
// it: a write runs in a transaction, where a lost link before COMMIT leaves
// nothing written and one after it is known to leave the outcome unknown.
class EWriteOutsideTransaction : public EOleException {
public:
  EWriteOutsideTransaction(const EOleException& Refusal, const QString& Sql)
    : EOleException(Refusal.Message(), Refusal.Source(), Refusal.SqlState(), Refusal.NativeError()), FSql(Sql) {}
  const QString& Sql() const { return FSql; }

private:
  QString FSql;
};

namespace odbc {

// Held by every driver connect of the process (SQLDriverConnect and its
// like, the tests' and benchmarks' own too): the driver sets the process's
// character locale while it connects, and two threads doing so at once free
// the locale's name under one another.
std::mutex& DriverConnectLock();

// The write guard of the test build: on while the environment has
// VELMORA_WRITE_GUARD=1 (the test harness sets it for every test). A write
// that reaches the driver outside a transaction is then told, with its text,
// as a critical message of the logging category "velmora.writeguard": the
// tests' main fails the running test with it. A program that is no test
// (one a test starts) aborts after the message, so that it fails that test
// too. Without the guard nothing is told; the caller may still run the
// write in a transaction of its own (TADOConnection does).
bool WriteGuardOn();
// Tells a write refused outside a transaction as the guard does.
void ReportWriteOutsideTransaction(const QString& Sql);
// The dynamic property of the application object by which a test program
// says that it fails the running test on the guard's message.
constexpr const char* WriteGuardHarnessProperty = "velmoraWriteGuardHarness";

// Exact decimal carried as text ("-123.4500") with its declared precision and scale.
struct TDecimalText {
  QString Text;
  int Precision = 0;
  int Scale = 0;
};

enum class TValueKind : std::uint8_t {
  Null, Boolean, Int32, Int64, Double, Currency, Decimal, Date, Time, DateTime, AnsiText,
  WideText, Binary,
  DateTimeOffset   // a server time stamp with its zone: Dbl the wall clock, Int the zone in minutes
};

// A value crossing the seam. Currency is an integer scaled by 10,000; dates,
// times and date-times are TDateTime day counts.
struct TValue {
  TValueKind Kind = TValueKind::Null;
  bool Bool = false;
  std::int64_t Int = 0;
  double Dbl = 0.0;
  QString Text;       // texts and decimals
  QByteArray Bytes;   // binary
  int Precision = 0;  // decimals: declared precision and scale
  int Scale = 0;

  bool IsNull() const { return Kind == TValueKind::Null; }
  static TValue Null() { return TValue(); }
  static TValue FromBool(bool V) { TValue R; R.Kind = TValueKind::Boolean; R.Bool = V; return R; }
  static TValue FromInt32(std::int32_t V) { TValue R; R.Kind = TValueKind::Int32; R.Int = V; return R; }
  static TValue FromInt64(std::int64_t V) { TValue R; R.Kind = TValueKind::Int64; R.Int = V; return R; }
  static TValue FromDouble(double V) { TValue R; R.Kind = TValueKind::Double; R.Dbl = V; return R; }
  static TValue FromCurrency(std::int64_t Scaled) { TValue R; R.Kind = TValueKind::Currency; R.Int = Scaled; return R; }
  static TValue FromDecimal(const QString& Text, int Precision = 0, int Scale = 0)
  {
    TValue R; R.Kind = TValueKind::Decimal; R.Text = Text; R.Precision = Precision; R.Scale = Scale; return R;
  }
  static TValue FromDate(double V) { TValue R; R.Kind = TValueKind::Date; R.Dbl = V; return R; }
  static TValue FromTime(double V) { TValue R; R.Kind = TValueKind::Time; R.Dbl = V; return R; }
  static TValue FromDateTime(double V) { TValue R; R.Kind = TValueKind::DateTime; R.Dbl = V; return R; }
  static TValue FromDateTimeOffset(double WallClock, int ZoneMinutes)
  {
    TValue R; R.Kind = TValueKind::DateTimeOffset; R.Dbl = WallClock; R.Int = ZoneMinutes; return R;
  }
  static TValue FromText(const QString& V) { TValue R; R.Kind = TValueKind::WideText; R.Text = V; return R; }
  static TValue FromAnsiText(const QString& V) { TValue R; R.Kind = TValueKind::AnsiText; R.Text = V; return R; }
  static TValue FromBytes(const QByteArray& V) { TValue R; R.Kind = TValueKind::Binary; R.Bytes = V; return R; }
};

// A parameter of a statement: the value and the kind it is declared with
// (a Null parameter keeps its declared kind so the server sees its type).
struct TParam {
  TValueKind DeclaredKind = TValueKind::WideText;
  TValue Value;
  int Size = 0;   // texts: declared length; decimals: precision
};

// The driver's SQL type codes (TColumn::SqlType), for code beyond this seam;
// Odbc.cpp checks them against the ODBC headers.
namespace sqltype {
constexpr int Char = 1, VarChar = 12, LongVarChar = -1, WChar = -8, WVarChar = -9, WLongVarChar = -10;
constexpr int TinyInt = -6, SmallInt = 5, Integer = 4, BigInt = -5;
}  // namespace sqltype

// One column of a result as the driver describes it.
struct TColumn {
  QString Name;
  int SqlType = 0;            // sqltype:: code of the driver
  std::int64_t Size = 0;      // column size (characters, digits)
  int Scale = 0;              // decimal digits
  bool Nullable = true;
  bool AutoIncrement = false;
  bool Long = false;          // fetched piecewise (long texts and binaries)
  QString BaseSchema;         // schema and table the column comes from, when the driver knows
  QString BaseTable;
  QString BaseColumn;
  TValueKind Kind = TValueKind::WideText;
};

// Rows a fetch binds and asks the driver for at once.
constexpr int FetchBlockRows = 1024;

// Decimal helpers shared with the dataset layer.
// A Currency cell that holds the server's NaN ("not a number", which a
// numeric column can keep). No number is read as it, and it orders after
// every number, as the server orders NaN.
constexpr std::int64_t CurrencyNaN = INT64_MAX;
// Parses "-12.3456" into an integer scaled by 10,000 (rounding half away from
// zero beyond four places); false for text that is not a plain decimal or
// whose magnitude reaches CurrencyNaN.
bool ParseCurrency(const QString& Text, std::int64_t& Scaled);
// "NaN" for CurrencyNaN.
QString CurrencyToText(std::int64_t Scaled);
// A stamp with its zone as ISO 8601 text to the millisecond, the form the
// server reads: "2024-03-05 07:08:09.045-05:30".
QString StampOffsetText(double WallClock, int ZoneMinutes);

// Static storage of a result: every fetched row, column by column. Rows are
// appended and updated in place; a row number is stable for the storage's life.
class TRowStore {
public:
  explicit TRowStore(std::vector<TColumn> Columns);
  ~TRowStore();
  TRowStore(const TRowStore&) = delete;
  TRowStore& operator=(const TRowStore&) = delete;

  int ColumnCount() const { return int(FColumns.size()); }
  const TColumn& Column(int Col) const { return FColumns[Col]; }
  const std::vector<TColumn>& Columns() const { return FColumns; }
  int RowCount() const { return FRowCount; }

  bool IsNull(int Row, int Col) const;
  TValue Value(int Row, int Col) const;
  void SetValue(int Row, int Col, const TValue& V);
  // Adds a row of Nulls and answers its number.
  int AppendRow();
  // Adds Count rows of Nulls and answers the number of the first.
  int AppendRows(int Count);

  // Fast typed access for sorting and filtering.
  std::int64_t IntAt(int Row, int Col) const;     // Int32, Int64, Currency
  // Double, dates; a stamp with its zone as its instant in UTC, so that
  // such stamps order as the server orders them.
  double DoubleAt(int Row, int Col) const;
  // A date's wall clock: for a stamp with its zone, the time it shows.
  double WallClockAt(int Row, int Col) const;
  int ZoneAt(int Row, int Col) const;   // minutes east of UTC
  // Texts and decimals. The view points into the storage or, for a column
  // kept as Latin-1, into one of four scratch texts: it stays valid until the
  // fourth next call.
  QStringView TextAt(int Row, int Col) const;

  // Bytes held by the storage (capacity, not just use).
  std::size_t MemoryUsed() const;

  // Tells storages apart, also one made where another was freed.
  std::uint64_t Serial() const { return FSerial; }
  // Counts the rows added and the values set since the storage was made, so
  // that a copy taken of its rows can tell whether they changed since.
  std::uint64_t Changes() const { return FChanges; }

  // Used by the fetch loop.
  void ReserveRows(int Count);
  // Gives back the room reserved beyond the rows held.
  void ShrinkToFit();
  void SetNullFast(int Row, int Col);
  void SetIntFast(int Row, int Col, std::int64_t V);
  void SetDoubleFast(int Row, int Col, double V);
  void SetStampOffsetFast(int Row, int Col, double WallClock, int ZoneMinutes);
  void SetTextFast(int Row, int Col, const char16_t* S, std::size_t Len);
  void SetAsciiFast(int Row, int Col, const char* S, std::size_t Len);

private:
  struct ColumnData;
  template <class Char> struct TArena;
  std::vector<TColumn> FColumns;
  std::vector<std::unique_ptr<ColumnData>> FData;
  int FRowCount = 0;
  int FCapacity = 0;
  std::uint64_t FSerial;
  std::uint64_t FChanges = 0;
  // Texts live in arenas: 16-bit units, and Latin-1 bytes for the columns
  // that have held nothing else (codes, numbers, dates as text).
  std::unique_ptr<TArena<char16_t>> FWide;
  std::unique_ptr<TArena<char>> FNarrow;
  void Widen(ColumnData& D);
};

// Splits a statement with ":name" parameters into the ODBC text with "?" marks
// and the names in order of appearance (a name may repeat). Texts in quotes,
// quoted identifiers, comments, dollar-quoted bodies and "::type" casts are left alone.
void SplitParameters(const QString& Sql, QString& OdbcSql, QStringList& Names);

// One attribute of a connection string.
struct TConnAttr {
  QString Key;
  QString Value;
};
// Parses an ODBC connection string ("KEY=value;KEY={va;lue}" with "}}" for a
// brace inside braces).
std::vector<TConnAttr> ParseOdbcConnectionString(const QString& Text);
// Writes attributes for the PostgreSQL driver so that no value can add or change
// another attribute: passwords always in braces (the driver removes them), other
// values as they are when the driver can read them so, else in braces (then the
// driver keeps the braces and the value stays one literal attribute).
QString BuildOdbcConnectionString(const std::vector<TConnAttr>& Attrs);
// A value quoted for an ODBC connection string: "{...}" with "}" doubled.
QString QuoteOdbcValue(const QString& Value);

class TStatement;

// Told on the thread that runs a statement, after each block of its rows is
// stored and while the next block is being fetched: a reader that copies the
// rows can take them meanwhile.
using TRowsStored = std::function<void(const TRowStore& Store, int First, int Count)>;

// A connection through the driver manager.
// Starts connecting with ConnectionString on a thread of its own, so that a
// program can build its windows meanwhile; the next TConnection::Open of the
// same string takes that connection (or its failure, raised as Open would
// raise it) instead of connecting again. A connection made ahead replaces an
// earlier one nobody took.
void ConnectAhead(const QString& ConnectionString);
// The same in two steps: planned (an Open of the string, or a wait for it,
// takes it as under way), then begun on its thread. A program plans it as
// it starts and begins it once its first window is up: loading the driver
// beside the window's own start slowed the window by a third.
void PlanConnectionAhead(const QString& ConnectionString);
void BeginConnectionAhead();
// Calls Ready once the connect begun ahead with ConnectionString has ended,
// made or failed, on the thread that made it (at once on the caller's when
// it already has); false, with no call, when no such connect waits to be
// taken.
bool WhenConnectedAhead(const QString& ConnectionString, std::function<void()> Ready);
// Closes a connection made ahead that nobody took.
void DropConnectionAhead();

class TConnection {
public:
  TConnection();
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  void Open(const QString& ConnectionString);
  void Close();
  bool Connected() const { return FConnected; }

  // A transaction may write; outside one the session is read-only (see
  // EWriteOutsideTransaction).
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FInTransaction; }

  // Runs a statement with "?" parameters. When it produces rows, they are all
  // fetched into the answer; otherwise the answer is null and RowsAffected tells
  // how many rows it changed (-1 when unknown). OnStored is told of the rows
  // as they are stored. Outside a transaction a statement that writes is
  // refused by the server, nothing of it done: EWriteOutsideTransaction.
  std::unique_ptr<TRowStore> Execute(const QString& OdbcSql, const std::vector<TParam>& Params,
                                     std::int64_t* RowsAffected = nullptr, const TRowsStored& OnStored = {});

  // Runs a statement of the open transaction that the server may refuse
  // without failing it: a refusal is raised and the transaction goes on as
  // it was before the statement (a savepoint), for the caller to try
  // another way; so too, answering null, when Keep does not take its
  // answer. A lost link is raised as ever.
  std::unique_ptr<TRowStore> ExecuteOrUndo(const QString& OdbcSql, const std::vector<TParam>& Params,
                                           const std::function<bool(const TRowStore*)>& Keep);

  void* Handle() const { return FDbc; }
  // Raises the diagnostics of a handle; marks the transaction as failed.
  [[noreturn]] void RaiseError(short HandleType, void* Handle, const QString& Context);

private:
  void GiveSessionZone(TRowStore& Store);
  void ExecDirect(const QString& Sql, const QString& Context);
  std::unique_ptr<TRowStore> ExecuteStatement(const QString& OdbcSql, const std::vector<TParam>& Params,
                                              std::int64_t* RowsAffected, const TRowsStored& OnStored);
  // Statements with parameters prepared in the current transaction, kept
  // for the next run of the same text (the rows of an import, each one
  // INSERT): the driver then neither parses nor describes it again. A
  // handle is taken out while it runs and put back only after it ran
  // well; all go when the transaction ends.
  struct TPrepared {
    QString Sql;
    void* Handle;
  };
  void* TakePrepared(const QString& Sql);
  void KeepPrepared(const QString& Sql, void* Handle);
  void DropPrepared();
  std::vector<TPrepared> FPrepared;
  void* FEnv = nullptr;
  void* FDbc = nullptr;
  bool FConnected = false;
  // Whether the session's transactions are read-only (false until the first
  // statement outside a transaction makes them so).
  bool FSessionReadOnly = false;
  bool FInTransaction = false;
  bool FTransactionFailed = false;
  QString FFailure;
};

}  // namespace odbc
