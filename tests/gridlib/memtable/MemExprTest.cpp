// MemExprTest.cpp: filter and aggregate expressions of the in-memory dataset,
// evaluated against records read from the test server, and aggregates over
// a flat walk of records and over the children of tree nodes.
#include "gridlib/memtable/MemTableDataEh.h"

#include "platform/data/ADODB.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A record as the evaluator reads it: the current values in field order,
// also packed as the storage keeps them; with UsePacked the evaluator may
// read the packed ones directly.
struct TTestRecord : TExprRecordEh {
  // Read through at(), so an index outside the record throws instead of reading past the end.
  std::vector<Variant> Values;
  // A second copy made from Values by FromVariants. Changing Values later does not touch it, so a
  // case that alters a record must pack again before it turns UsePacked on.
  TRecValuesEh PackedValues;
  // While false, ExprValues() returns null and the evaluator is left with ExprFieldValue().
  bool UsePacked = false;
  Variant ExprFieldValue(Integer Index) const override { return Values.at(std::size_t(Index)); }
  const TRecValuesEh* ExprValues() const override { return UsePacked ? &PackedValues : nullptr; }
};

// The fields of a dataset, in its order.
struct TTestStructure : TExprStructureEh {
  // Borrowed, and used by every method with no null check: it must be set, as SetUpTestSuite does
  // once the query is open, before a parser gets this structure.
  TDataSet* DataSet = nullptr;
  Integer ExprFieldCount() const override { return DataSet->FieldCount(); }
  // Resolves a name by a linear scan that ignores case, so "QTY" finds qty. The index returned
  // also addresses TTestRecord::Values, because both follow the dataset's field order. An unknown
  // name gives -1.
  Integer ExprFieldIndex(const String& Name) const override
  {
    for (Integer I = 0; I < DataSet->FieldCount(); ++I)
      if (DataSet->Fields()->Fields(I)->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
        return I;
    return -1;
  }
  TFieldType ExprFieldType(Integer Index) const override { return DataSet->Fields()->Fields(Index)->DataType(); }
};

// A flat list of records for aggregates to fold over. An empty one stands for a table without rows
// or a tree node without children.
struct TTestWalk : TExprRecordWalkEh {
  // Borrowed pointers: the records must outlive the walk. An entry may be replaced in place, which
  // is how AggregateCollection swaps in a changed record.
  std::vector<const TTestRecord*> Records;
  Integer AccountableItemsCount() const override { return Integer(Records.size()); }
  const TExprRecordEh& GetAccountableRecord(Integer Index) const override { return *Records.at(std::size_t(Index)); }
};

// A value as the cases write it.
QString Show(const Variant& V)
{
  // The kind shows in the text, so a case that expects Null cannot be met by an empty string: Null
  // prints as Null, an empty string as two quotes.
  switch (V.VType()) {
  case varNull: return QStringLiteral("Null");
  case varEmpty: return QStringLiteral("Unassigned");
  case varBoolean: return V.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
  // The time is printed to the millisecond even for a plain date: 2024-03-15 becomes "2024-03-15
  // 00:00:00.000". A lost or rounded fraction thus fails the comparison.
  case varDate: {
    Word Y, Mo, D, H, Mi, S, Ms;
    DecodeDate(V.AsDateTime(), Y, Mo, D);
    DecodeTime(V.AsDateTime(), H, Mi, S, Ms);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", Y, Mo, D, H, Mi, S, Ms);
  }
  // All fractional kinds share one format of 15 significant digits. Trailing zeros go and binary
  // noise is hidden: 32.6875 stays as it is, 120.25 / 3 becomes 40.0833333333333. A Double and a
  // Currency of equal value print alike, so a case that cares for the kind must compare VType()
  // too.
  case varSingle: case varDouble: case varCurrency: case varFMTBcd: return QString::number(V.AsDouble(), 'g', 15);
  case varString: case varUString: case varOleStr: return u'\'' + V.AsString() + u'\'';
  default: return V.AsString();
  }
}

// Rows that exercise the value kinds: Cyrillic texts in both cases, exact
// decimals, dates and time stamps with milliseconds, Nulls in every column.
// parent makes a tree: 1 holds 2, 3 and 5; 2 holds 4.
const char* const RowsSql =
    "select * from (values "
    "(1, 'Цех сборки'::varchar(40), 10.5::numeric(15,4), 3, '2024-01-10'::date, "
    "  '2024-01-10 12:00:00.250'::timestamp(3), 'первый'::varchar(40), null::int), "
    "(2, 'цех покраски', 20.25, null, '2024-02-01', '2024-01-10 12:00:00.750', null, 1), "
    "(3, 'ABC', null, 7, null, '2024-03-01 08:30:00', 'xx--', 1), "
    "(4, 'abx', 0, 2, '2023-12-31', null, '   ', 2), "
    "(5, 'a', 100, 4, '2024-03-15', '2024-01-10 12:00:01', '100%', 1)"
    ") as t(id, name, price, qty, d, ts, note, parent) order by id";

// The connection, the query and the records are made once and shared by all tests of the suite. A
// test that needs a changed record works on a copy; the two settings tests do switch on the shared
// objects, the filter options and UsePacked, are put back in TearDown.
class MemExpr : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    Db = new TADOConnection(nullptr);
    // No login dialog may open: a test run has nobody to answer it.
    Db->SetLoginPrompt(false);
    Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db->Open();
    Query = new TADOQuery(nullptr);
    Query->SetConnection(Db);
    Query->SQL()->SetText(QString::fromUtf8(RowsSql));
    Query->Open();
    // Set only after Open, when the query has its fields to count and look up.
    Structure.DataSet = Query;
    // Takes a snapshot of the whole result, after which expressions are evaluated on Records and
    // not at the query's cursor. The SQL orders by id, so Records[0] is id 1 and Records[4] is id
    // 5; cases that pick a record by index depend on this.
    for (Query->First(); !Query->Eof(); Query->Next()) {
      auto R = std::make_unique<TTestRecord>();
      for (Integer I = 0; I < Query->FieldCount(); ++I)
        R->Values.push_back(Query->Fields()->Fields(I)->Value());
      // Packed only when all the fields are in, since the packed copy is made from the complete
      // row.
      R->PackedValues = TRecValuesEh::FromVariants(R->Values);
      Records.push_back(std::move(R));
    }
  }

  static void TearDownTestSuite()
  {
    // Taken down in reverse order of use: the records, then the query, then the connection the
    // query was opened on.
    Records.clear();
    delete Query;
    delete Db;
  }

  void TearDown() override
  {
    // The last filter case run leaves its options on the shared query. Without this reset a
    // following test could compare texts without regard to case by accident.
    Query->SetFilterOptionsValue({});
    ReadPacked(false);
  }

  // Every case runs twice: the evaluator reading Variants, then reading the
  // packed values where it can; both must give the same.
  static void ReadPacked(bool Value)
  {
    // Switches the shared records themselves. Walks keep pointers to them, so a walk built earlier
    // follows the switch as well.
    for (const auto& R : Records)
      R->UsePacked = Value;
  }

  // Every record in id order, as pointers into Records.
  static TTestWalk All()
  {
    TTestWalk W;
    for (const auto& R : Records)
      W.Records.push_back(R.get());
    return W;
  }

  // Collects direct children only: for node 1 that is 2, 3 and 5, while 4 belongs to 2 and is left
  // out. Null is tested before AsInteger(), so the root, whose parent is Null, is never taken for
  // a child of some number.
  static TTestWalk ChildrenOf(int Id)
  {
    TTestWalk W;
    const Integer Parent = Structure.ExprFieldIndex(QStringLiteral("parent"));
    for (const auto& R : Records)
      if (!R->Values[std::size_t(Parent)].IsNull() && R->Values[std::size_t(Parent)].AsInteger() == Id)
        W.Records.push_back(R.get());
    return W;
  }

  // The ids of the records the filter takes, "1,3", or the error.
  static QString Filtered(const QString& Text)
  {
    // Parsing and evaluation share the try block, so an error of either stage comes back as text
    // and can be compared like any other result.
    try {
      TDataSetExprParserEh E(Query, dsptFilterEh, &Structure);
      // Each call has a parser of its own, so a text that fails to parse cannot fall back on the
      // code of the case before it.
      E.ParseExpression(Text);
      QStringList Ids;
      for (const auto& R : Records)
        if (E.IsCurRecordInFilter(*R))
          Ids << R->Values[0].AsString();
      return Ids.join(u',');
    } catch (const Exception& X) {
      return QStringLiteral("error: ") + X.Message();
    }
  }

  // Parses in aggregate mode and folds over the given walk. The result passes through Show(), so
  // expected texts carry quotes around strings and spell out Null.
  static QString Aggregated(const QString& Text, const TTestWalk& Walk)
  {
    try {
      TDataSetExprParserEh E(Query, dsptAggregateEh, &Structure);
      E.ParseExpression(Text);
      return Show(E.CalcAggregateValue(Walk));
    } catch (const Exception& X) {
      return QStringLiteral("error: ") + X.Message();
    }
  }

  static TADOConnection* Db;
  static TADOQuery* Query;
  static TTestStructure Structure;
  // Held by unique_ptr so that a record keeps its address while the vector grows; the walks store
  // these addresses.
  static std::vector<std::unique_ptr<TTestRecord>> Records;
};

TADOConnection* MemExpr::Db = nullptr;
TADOQuery* MemExpr::Query = nullptr;
TTestStructure MemExpr::Structure;
std::vector<std::unique_ptr<TTestRecord>> MemExpr::Records;

struct TFilterCase {
  const char* Text;
  bool IgnoreCase;
  const char* Expected;   // ids taken, or the start of the error text
};

// Runs the table against one evaluator function. The options are set on the dataset before each
// case, so DataSet must be the one the evaluator was built on.
void RunFilterCases(const std::vector<TFilterCase>& Cases, const std::function<QString(const QString&)>& Run,
                    TDataSet* DataSet)
{
  for (const TFilterCase& C : Cases) {
    // Names the expression in a failure message, since every case fails at the same two checks.
    SCOPED_TRACE(C.Text);
    DataSet->SetFilterOptionsValue(C.IgnoreCase ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    const QString Got = Run(QString::fromUtf8(C.Text));
    const QString Want = QString::fromUtf8(C.Expected);
    // mid(7) drops the seven characters of "error: ". The rest may stand anywhere in the message,
    // so text before the expected words does not matter. All other cases must match exactly, and
    // an empty expectation means the filter ran and took nothing.
    if (Want.startsWith(QLatin1String("error: ")))
      EXPECT_TRUE(Got.startsWith(QLatin1String("error: ")) && Got.contains(Want.mid(7))) << Got.toStdString();
    else
      EXPECT_EQ(Got, Want);
  }
}

}  // namespace

TEST_F(MemExpr, RecordsArriveWithTheirKinds)
{
  // An ASSERT, because the lines below index into Records and must not run on a short list.
  ASSERT_EQ(Records.size(), 5u);
  const TTestRecord& R = *Records[0];
  EXPECT_EQ(R.Values[1].AsString(), QStringLiteral("Цех сборки"));
  EXPECT_EQ(R.Values[4].VType(), varDate);
  // The fraction .250 has to survive the way from the server, or the time stamp cases of the
  // filter table would mean nothing.
  EXPECT_EQ(Show(R.Values[5]), QStringLiteral("2024-01-10 12:00:00.250"));
  EXPECT_TRUE(Records[2]->Values[2].IsNull());
}

TEST_F(MemExpr, FilterTable)
{
  // Most rows can be checked by hand against RowsSql. For qty * price > 30, record 1 gives 3 *
  // 10.5 = 31.5 and record 5 gives 4 * 100 = 400; records 2 and 3 lack a factor, so their product
  // is Null and orders below 30. For SUBSTRING(name, MONTH(d), 2), record 2 has month 2 and reads
  // two characters from the second one, 'ех'. Null ordering also explains why "<" takes records
  // without a value while ">" leaves them out.
  const std::vector<TFilterCase> Cases = {
      // texts under the program's text order, the case from the filter options
      {"name = 'abc'", false, ""},
      {"name = 'abc'", true, "3"},
      {"name = 'ab*'", false, "4"},                 // compares the first two characters
      {"name = 'ab*'", true, "3,4"},
      {"name like 'Цех%'", false, "1"},
      {"name like 'цех%'", true, "1,2"},
      {"name like '%ки'", false, "1,2"},
      {"name like 'a_%'", false, "4"},              // "_" still wants one character: 'a' is out
      {"name like 'a%'", false, "4,5"},
      {"note like '100%'", false, "5"},
      {"note like '%'", false, "1,3,4,5"},        // a missing note matches no pattern
      {"not (name like '%х%')", false, "3,4,5"},
      {"name in ('ABC', 'a', 'Нет')", false, "3,5"},
      {"name not in ('ABC', 'a')", false, "1,2,4"},
      {"name > 'Б'", false, "1,2,3,4,5"},           // Latin after Cyrillic
      {"UPPER(name) = 'ЦЕХ ПОКРАСКИ'", false, "2"},
      {"name + '!' = 'a!'", false, "5"},
      // Nulls: equal only to Null, before every value
      {"note is null", false, "2"},
      {"note is not null", false, "1,3,4,5"},
      {"note = ''", false, ""},
      {"note = null", false, "2"},
      {"qty < 3", false, "2,4"},
      {"qty * price > 30", false, "1,5"},
      {"-qty < -5", false, "2,3"},               // 0 - Null is Null, before -5
      // exact decimals and numbers
      {"price = 20.25", false, "2"},
      {"price >= 10.5 and price < 100", false, "1,2"},
      {"price / 2 = 5.25", false, "1"},
      {"qty + 1 = 4 or id = 5", false, "1,5"},
      // dates and time stamps, to the fraction of a second as the server
      // keeps them; <> is not =
      {"d >= '01.01.2024'", false, "1,2,5"},
      {"d = #2023-12-31#", false, "4"},
      {"YEAR(d) = 2024 and MONTH(d) > 1", false, "2,5"},
      {"ts = #2024-01-10 12:00:00#", false, ""},
      {"ts = #2024-01-10 12:00:00.250#", false, "1"},
      {"ts <> #2024-01-10 12:00:00#", false, "1,2,3,4,5"},
      {"ts <> #2024-01-10 12:00:00.750#", false, "1,3,4,5"},
      {"ts in (#2024-01-10 12:00:00#, #2024-03-01 08:30:00#)", false, "3"},
      {"ts in (#2024-01-10 12:00:00.75#, #2024-03-01 08:30:00#)", false, "2,3"},
      {"HOUR(ts) = 8 and MINUTE(ts) = 30", false, "3"},
      {"DATE(ts) = #2024-01-10#", false, "1,2,5"},
      // functions, nested in any argument
      {"SUBSTRING(name, 1, 3) = 'Цех'", false, "1"},
      {"SUBSTRING('abcdef', 2, MONTH(d)) = 'bc'", false, "2"},
      {"SUBSTRING(name, MONTH(d), 2) = 'ех'", false, "2"},
      {"TRIMRIGHT(note, '-') = 'xx'", false, "3"},
      {"TRIM(note) = ''", false, "4"},
      {"LOWER(TRIM(UPPER(name))) = 'abc'", false, "3"},
      // refused when parsed
      {"SUM(qty) > 1", false, "error: Ошибка в выражении"},
      {"SUBSTRING(name) = 'a'", false, "error: Ошибка в выражении"},
      {"nosuch = 1", false, "error: Ошибка в выражении"},
      {"", false, ""},                              // no code: no record is in
      // a constant before the field; whole numbers beside fractions
      {"3 < qty", false, "3,5"},
      {"5 > qty", false, "1,2,4,5"},              // Null orders before 5
      {"id >= 2.5", false, "3,4,5"},
      {"id <> 2", false, "1,3,4,5"},
      {"d < #2024-01-15#", false, "1,3,4"},
      {"#2024-01-15# <= d", false, "2,5"},
      {"name >= 'abx'", true, "4"},
      {"'Цех покраски' = name", true, "2"},
      {"name like '%b%'", false, "4"},
      {"name like '%B%'", true, "3,4"},
      // decimals beside whole numbers and fractions, either side
      {"price > 20", false, "2,5"},
      {"price <= 10.5", false, "1,3,4"},           // Null orders before 10.5
      {"price <> 0", false, "1,2,3,5"},
      {"100 = price", false, "5"},
      {"price < 20.2501", false, "1,2,3,4"},
      {"price >= 0 and name like 'a%'", false, "4,5"},
  };
  // The same table and the same expectations serve both ways of reading, so a difference between
  // the packed and the Variant path shows up as a failure of one pass.
  for (bool Packed : {false, true}) {
    SCOPED_TRACE(Packed ? "packed" : "variants");
    ReadPacked(Packed);
    RunFilterCases(Cases, Filtered, Query);
  }
}

TEST_F(MemExpr, AggregateTable)
{
  // Built once, outside the loop: it points at the shared records and so sees each ReadPacked()
  // switch.
  const TTestWalk Walk = All();
  const TTestWalk Empty;
  struct TAggr {
    const char* Text;
    // A reference, so Walk and Empty must be declared before the table and live as long as it
    // does.
    const TTestWalk& Over;
    const char* Expected;
  } Cases[] = {
      {"SUM(qty)", Walk, "16"},
      {"AVG(qty)", Walk, "4"},                // over the four values, not the five records
      {"AVG(price)", Walk, "32.6875"},
      {"MIN(price)", Walk, "0"},              // the Null of record 3 is skipped
      {"MAX(price)", Walk, "100"},
      {"MIN(name)", Walk, "'цех покраски'"},
      {"MAX(name)", Walk, "'abx'"},
      {"MIN(note)", Walk, "'   '"},
      {"MAX(d)", Walk, "2024-03-15 00:00:00.000"},
      {"COUNT(price)", Walk, "4"},
      {"COUNT(*)", Walk, "5"},
      {"SUM(price) / COUNT(*)", Walk, "26.15"},
      {"SUM(qty * price)", Walk, "431.5"},
      {"MAX(qty) - MIN(qty)", Walk, "5"},
      {"SUM(qty)", Empty, "Null"},
      {"COUNT(qty)", Empty, "Null"},
      {"COUNT(*)", Empty, "0"},
      {"AVG(qty)", Empty, "Null"},
      {"SUBSTRING('abcdef', 3)", Walk, "'cdef'"},
      {"SUBSTRING('abcdef', 2, 3)", Walk, "'bcd'"},
      {"TRIMRIGHT('xx--', '-')", Walk, "'xx'"},
      {"TRIM('   ')", Walk, "''"},
      {"TRIM('ab', 'ab')", Walk, "'ab'"},
      {"qty + SUM(qty)", Walk, "error: Ошибка в выражении"},
      {"SUM(SUM(qty))", Walk, "error: Ошибка в выражении"},
      {"SUBSTRING('abcdef')", Walk, "error: Ошибка в выражении"},
  };
  // The sums behind the table: qty gives 3 + 7 + 2 + 4 = 16 over four values, price gives 10.5 +
  // 20.25 + 0 + 100 = 130.75. Hence AVG(price) is 130.75 / 4 = 32.6875, while SUM(price) /
  // COUNT(*) divides by all five records and gives 26.15. SUM(qty * price) adds 31.5, 0 and 400,
  // passing over the products that are Null.
  for (bool Packed : {false, true})
  for (const TAggr& C : Cases) {
    SCOPED_TRACE(C.Text);
    SCOPED_TRACE(Packed ? "packed" : "variants");
    ReadPacked(Packed);
    const QString Got = Aggregated(QString::fromUtf8(C.Text), C.Over);
    const QString Want = QString::fromUtf8(C.Expected);
    // Stricter than the filter table: here the message must begin with the expected text.
    if (Want.startsWith(QLatin1String("error: ")))
      EXPECT_TRUE(Got.startsWith(Want)) << Got.toStdString();
    else
      EXPECT_EQ(Got, Want);
  }
}

TEST_F(MemExpr, AggregatesOverTheChildrenOfTreeNodes)
{
  // Under node 1 qty is Null, 7 and 4, so the sum is 11; price is 20.25, Null and 100, so the
  // average is 120.25 / 2 = 60.125.
  struct TNodeCase {
    int Node;
    const char* Text;
    const char* Expected;
  } Cases[] = {
      {1, "COUNT(*)", "3"},           // records 2, 3 and 5
      {1, "SUM(qty)", "11"},
      {1, "AVG(price)", "60.125"},
      {1, "MIN(ts)", "2024-01-10 12:00:00.750"},
      {2, "SUM(qty)", "2"},
      {4, "SUM(qty)", "Null"},        // a leaf
      {4, "COUNT(*)", "0"},
  };
  // Each case builds the walk for its node anew. A leaf gives an empty walk, with the same results
  // as an empty table: Null for SUM, 0 for COUNT(*).
  for (const TNodeCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(Aggregated(QString::fromUtf8(C.Text), ChildrenOf(C.Node)), QString::fromUtf8(C.Expected));
  }
}

TEST_F(MemExpr, NoCodeAndRecordBuffers)
{
  // No expression is parsed yet, and the next checks pin what a parser without code answers: a
  // record is not in the filter, an aggregate is false, yet a record buffer is let through.
  TDataSetExprParserEh E(Query, dsptFilterEh, &Structure);
  EXPECT_FALSE(E.HasData());
  EXPECT_FALSE(E.IsCurRecordInFilter(*Records[0]));
  EXPECT_EQ(Show(E.CalcAggregateValue(All())), QStringLiteral("false"));
  EXPECT_TRUE(E.IsCurRecordBufInFilter(0));
  E.ParseExpression(QStringLiteral("id = 1"));
  ASSERT_TRUE(E.HasData());
  // a failed parse keeps the code that was there
  EXPECT_THROW(E.ParseExpression(QStringLiteral("id = ")), EFilterExprError);
  // Both checks are needed: record 1 in and record 2 out show that "id = 1" is still in force
  // after the failed parse, and not merely that some code is present.
  EXPECT_TRUE(E.IsCurRecordInFilter(*Records[0]));
  EXPECT_FALSE(E.IsCurRecordInFilter(*Records[1]));
}

TEST_F(MemExpr, NamesResolveAgainstTheDataSetsFieldDefinitions)
{
  // Built without a structure, so the names have to be found through the query itself, including a
  // bracketed one in another case.
  TDataSetExprParserEh E(Query, dsptFilterEh);
  E.ParseExpression(QStringLiteral("[NAME] like '%цех%' or qty = 7"));
  // Set after the parse on purpose: 'Цех сборки' matches '%цех%' only without regard to case, so
  // the result holds only if the options are not fixed at parse time. Record 3 comes in through
  // qty = 7.
  Query->SetFilterOptionsValue({foCaseInsensitive});
  QStringList Ids;
  for (const auto& R : Records)
    if (E.IsCurRecordInFilter(*R))
      Ids << R->Values[0].AsString();
  EXPECT_EQ(Ids.join(u','), QStringLiteral("1,2,3"));
}

// Code written by hand: what the compiler never writes still fails cleanly.
TEST_F(MemExpr, HandWrittenCode)
{
  // Builds code with the writer, loads it past the compiler and evaluates it over all records.
  // Only the evaluation is inside the try block, so an error while building or loading is not
  // turned into a result. The message comes back bare, without the "error: " of Aggregated().
  auto Run = [](const std::function<void(TExprCodeWriter&)>& Build) -> QString {
    TExprCodeWriter W;
    Build(W);
    TDataSetExprParserEh E(Query, dsptAggregateEh, &Structure);
    E.SetExprData(W.Finish());
    try {
      return Show(E.CalcAggregateValue(All()));
    } catch (const Exception& X) {
      return X.Message();
    }
  };
  auto Const = [](std::uint16_t Code, const QByteArray& Bytes) {
    // Captures by copy, because the returned function runs after Const() has returned and its
    // parameters are gone.
    return [=](TExprCodeWriter& W) { W.AddConst(Code, Bytes); };
  };
  EXPECT_EQ(Run(Const(scBytes, QByteArray(4, 'x'))), QStringLiteral("Выражение не вычисляется: тип данных [12] не поддерживается."));
  EXPECT_EQ(Run(Const(14, QByteArray(4, 'x'))), QStringLiteral("Выражение не вычисляется: тип данных [0] не поддерживается."));
  EXPECT_EQ(Run(Const(4200, QByteArray())), QStringLiteral("Null"));
  EXPECT_EQ(Run(Const(scString, QByteArray("Цех"))), QStringLiteral("'Цех'"));
  EXPECT_EQ(Run(Const(scWideText, EncodeWideText(QStringLiteral("ёлка")))), QStringLiteral("'ёлка'"));
  EXPECT_EQ(Run(Const(scBCD, EncodeBcd(QStringLiteral("-12.5")))), QStringLiteral("-12.5"));
  // One ten-thousandth more than the largest Currency, 922337203685477.5807. The expected result
  // is Null, not a wrapped number or an error.
  EXPECT_EQ(Run(Const(scBCD, EncodeBcd(QStringLiteral("922337203685477.5808")))), QStringLiteral("Null"));
  QByteArray Time(4, '\0');
  // 12 * 3600000 + 345 = 43200345 milliseconds, that is 12:00:00.345. A time without a date falls
  // on day zero of TDateTime, hence 1899-12-30 in the result.
  qToLittleEndian<qint32>(12 * 3600000 + 345, Time.data());   // milliseconds are kept
  EXPECT_EQ(Run(Const(scTime, Time)), QStringLiteral("1899-12-30 12:00:00.345"));
  QByteArray Stamp(16, '\0');
  // Six little-endian 16-bit words at offsets 0 to 10: year, month, day, hour, minute, second. The
  // last four bytes of the buffer stay zero, and the result shows .000.
  const quint16 Parts[] = {2024, 2, 29, 23, 59, 58};
  for (int I = 0; I < 6; ++I)
    qToLittleEndian<quint16>(Parts[I], Stamp.data() + 2 * I);
  EXPECT_EQ(Run(Const(24, Stamp)), QStringLiteral("2024-02-29 23:59:58.000"));
  // unary minus is no operator of the code
  EXPECT_EQ(Run([](TExprCodeWriter& W) {
              const int N = W.AddNode(enUnary, coMINUS, 1);
              // Four equal bytes make 0x01010101 = 16843009 in either byte order, the number seen
              // in the message.
              W.SetOperand(N, 0, W.AddConst(scInteger, QByteArray(4, '\1')));
            }),
            QStringLiteral("Выражение \"-16843009\" не вычисляется: операция <1:15> не поддерживается."));
  // a function the evaluator does not know, and a wrong count
  EXPECT_EQ(Run([](TExprCodeWriter& W) {
              // A function node has two operands, the name and the head of the argument list. The
              // second is left unset here, so the message shows "Median()" with no arguments.
              const int N = W.AddNode(enFunc, coFUNC, 2);
              W.SetOperand(N, 0, W.AddName(QStringLiteral("Median")));
            }),
            QStringLiteral("Выражение \"Median()\" не вычисляется: нет функции Median."));
  EXPECT_EQ(Run([](TExprCodeWriter& W) {
              const int N = W.AddNode(enFunc, coFUNC, 2);
              W.SetOperand(N, 0, W.AddName(QStringLiteral("substring")));
              // A list element holds its value in operand 0 and the next element in operand 1.
              // Leaving operand 1 unset ends the list after one argument, too few for substring.
              const int L = W.AddNode(enListElem, coLISTELEM, 2);
              W.SetOperand(N, 1, L);
              W.SetOperand(L, 0, W.AddConst(scWideText, EncodeWideText(QStringLiteral("abc"))));
            }),
            QStringLiteral("Выражение \"substring('abc')\" не вычисляется: неверное число аргументов функции substring."));
  // a list that points back at itself ends instead of running forever
  EXPECT_EQ(Run([](TExprCodeWriter& W) {
              const int N = W.AddNode(enFunc, coFUNC, 2);
              W.SetOperand(N, 0, W.AddName(QStringLiteral("UPPER")));
              const int L = W.AddNode(enListElem, coLISTELEM, 2);
              W.SetOperand(N, 1, L);
              W.SetOperand(L, 0, W.AddConst(scInteger, QByteArray(4, '\0')));
              // Makes the element its own successor. Both the evaluation and the printing of the
              // expression for the message have to stop by themselves; the printed list is cut off
              // with an ellipsis.
              W.SetOperand(L, 1, L);
            }),
            QStringLiteral("Выражение \"UPPER(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, …)\" не вычисляется: "
                           "код выражения повреждён."));
  // a field outside any aggregate has no record to read
  EXPECT_EQ(Run([](TExprCodeWriter& W) {
              const int N = W.AddNode(enField, coFIELD, 2);
              W.SetOperand(N, 0, 1);
              W.SetOperand(N, 1, W.AddName(QStringLiteral("id")));
            }),
            QStringLiteral("Выражение \"id\" не вычисляется: поле \"id\" вне агрегатной функции."));
}

TEST_F(MemExpr, SingleFieldAggregatesOfAView)
{
  // These calls go through a field name and a function name instead of a parsed expression, and
  // empty input differs: SUM over no records is 0 here, where the expression SUM(qty) gives Null.
  // AVG and MAX are Null in both.
  const TTestWalk Walk = All();
  const TTestWalk Empty;
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("*"), QStringLiteral("COUNT"))), QStringLiteral("5"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Empty, Structure, QStringLiteral("*"), QStringLiteral("COUNT"))), QStringLiteral("0"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("QTY"), QStringLiteral("SUM"))), QStringLiteral("16"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("qty"), QStringLiteral("AVG"))), QStringLiteral("4"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("price"), QStringLiteral("MIN"))), QStringLiteral("0"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("note"), QStringLiteral("COUNT"))), QStringLiteral("4"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Empty, Structure, QStringLiteral("qty"), QStringLiteral("SUM"))), QStringLiteral("0"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Empty, Structure, QStringLiteral("qty"), QStringLiteral("AVG"))), QStringLiteral("Null"));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Empty, Structure, QStringLiteral("qty"), QStringLiteral("MAX"))), QStringLiteral("Null"));
  // 3, Null, 3 averages to 3
  TTestRecord A, B, C;
  // Only Values is filled. UsePacked stays false in these records, so their empty packed part is
  // never read.
  for (TTestRecord* R : {&A, &B, &C})
    R->Values = Records[0]->Values;
  // Index 3 is qty. The sum is 3 + 3 = 6 over two values, which gives 3; dividing by the three
  // records would give 2.
  B.Values[3] = Null;
  TTestWalk Three;
  Three.Records = {&A, &B, &C};
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Three, Structure, QStringLiteral("qty"), QStringLiteral("AVG"))), QStringLiteral("3"));
  // Returns an empty string when nothing is thrown, so a missing error fails the comparison. The
  // cases below show that "*" is not accepted for SUM and that function names, unlike field names,
  // are matched with case.
  auto Error = [&](const char* Field, const char* Func) {
    try {
      CalcAggrFieldFuncEh(Walk, Structure, QString::fromUtf8(Field), QString::fromUtf8(Func));
      return QString();
    } catch (const Exception& X) {
      return X.Message();
    }
  };
  EXPECT_EQ(Error("*", "SUM"), QStringLiteral("Invalid field name: *"));
  EXPECT_EQ(Error("nosuch", "SUM"), QStringLiteral("Invalid field name: nosuch"));
  EXPECT_EQ(Error("qty", "sum"), QStringLiteral("Unsupported aggrigate function: sum"));
}

// SUM, AVG and COUNT of a field read from packed values agree with the
// Variant fold, also where doubles give way to another kind part-way.
TEST_F(MemExpr, SingleFieldAggregatesOverPackedValues)
{
  const Integer Price = Structure.ExprFieldIndex(QStringLiteral("price"));
  // Starts with doubles, then mixes in Null, Unassigned, a Currency, another double and an
  // Integer, so a fold begun on doubles must change over part-way without losing what it has
  // summed.
  const std::vector<Variant> Column = {0.1, 0.2, Null, Unassigned, Currency(1.25), 0.3, Integer(2)};
  // Sized at once and never grown, because the walk keeps the addresses of its elements.
  std::vector<TTestRecord> Rows(Column.size());
  TTestWalk Walk;
  for (std::size_t I = 0; I < Column.size(); ++I) {
    Rows[I].Values = Records[0]->Values;
    Rows[I].Values[std::size_t(Price)] = Column[I];
    // Packed after the price is replaced; done earlier, the packed row would still hold the price
    // of record 1.
    Rows[I].PackedValues = TRecValuesEh::FromVariants(Rows[I].Values);
    Walk.Records.push_back(&Rows[I]);
  }
  for (const char* Func : {"SUM", "AVG", "COUNT", "MIN", "MAX"}) {
    SCOPED_TRACE(Func);
    const Variant Plain = CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("price"), QString::fromUtf8(Func));
    for (TTestRecord& R : Rows)
      R.UsePacked = true;
    const Variant Packed = CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("price"), QString::fromUtf8(Func));
    // Switched back so that the next function's Plain result is again computed from Variants.
    // Otherwise the packed path would be compared with itself.
    for (TTestRecord& R : Rows)
      R.UsePacked = false;
    // The kind is compared apart from the text, since Show() prints equal numbers of different
    // kinds alike.
    EXPECT_EQ(Packed.VType(), Plain.VType());
    EXPECT_EQ(Show(Packed), Show(Plain));
  }
  // Doubles only: the typed sum alone.
  Walk.Records = {&Rows[0], &Rows[1], &Rows[2], &Rows[5]};
  for (TTestRecord& R : Rows)
    R.UsePacked = true;
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("price"), QStringLiteral("SUM"))),
            Show(Variant(0.1 + 0.2 + 0.3)));
  EXPECT_EQ(Show(CalcAggrFieldFuncEh(Walk, Structure, QStringLiteral("price"), QStringLiteral("COUNT"))),
            QStringLiteral("3"));
}

TEST_F(MemExpr, AggregateCollection)
{
  TTestWalk Walk = All();
  // Takes the address of the walk, so records replaced in it later are seen by the aggregates. The
  // walk is declared first and therefore outlives the collection.
  TMTAggregatesEh Aggrs(nullptr, Query, &Walk, &Structure);
  TMTAggregateEh* Sum = Aggrs.Add();
  TMTAggregateEh* Avg = Aggrs.Add();
  TMTAggregateEh* Blank = Aggrs.Add();
  Sum->SetExpression(QStringLiteral("SUM(qty)"));
  Avg->SetExpression(QStringLiteral("AVG(price)"));
  Sum->SetActive(true);
  Avg->SetActive(true);
  // Active but without an expression: it stays out of use and Null even when the collection is
  // switched on.
  Blank->SetActive(true);
  // the collection is off: nothing is in use
  EXPECT_FALSE(Sum->InUse());
  EXPECT_TRUE(Sum->Value().IsNull());
  // An item is in use only when both it and the collection are active. Switching the collection on
  // also computes the values; no Recalc() is needed first.
  Aggrs.SetActive(true);
  EXPECT_TRUE(Sum->InUse());
  EXPECT_EQ(Show(Sum->Value()), QStringLiteral("16"));
  EXPECT_EQ(Show(Avg->Value()), QStringLiteral("32.6875"));
  EXPECT_EQ(Sum->DataType(), ftFloat);
  EXPECT_FALSE(Blank->InUse());
  EXPECT_TRUE(Blank->Value().IsNull());
  EXPECT_EQ(Sum->DisplayName(), QStringLiteral("SUM(qty)"));

  // a changed record: every aggregate follows on the next recalculation
  TTestRecord Changed = *Records[0];
  Changed.Values[3] = 13;
  Changed.Values[2] = Null;
  Walk.Records[0] = &Changed;
  // With qty 13 the sum is 13 + 7 + 2 + 4 = 26. With price Null the average covers three values,
  // 120.25 / 3 = 40.0833333333333.
  Aggrs.Recalc();
  EXPECT_EQ(Show(Sum->Value()), QStringLiteral("26"));
  EXPECT_EQ(Show(Avg->Value()), QStringLiteral("40.0833333333333"));

  // a copy takes active and expression
  TMTAggregateEh* Copy = Aggrs.Add();
  // The copy has its value at once, without a Recalc(), because the collection is already active.
  Copy->Assign(Sum);
  EXPECT_EQ(Copy->Expression(), QStringLiteral("SUM(qty)"));
  EXPECT_EQ(Show(Copy->Value()), QStringLiteral("26"));

  // a bad expression leaves the item inactive, the error passes on
  TMTAggregateEh* Bad = Aggrs.Add();
  // The missing parenthesis passes unnoticed while the item is inactive; the text is refused by
  // SetActive(true).
  Bad->SetExpression(QStringLiteral("SUM(qty"));
  EXPECT_THROW(Bad->SetActive(true), EFilterExprError);
  EXPECT_FALSE(Bad->Active());
  EXPECT_TRUE(Bad->Value().IsNull());

  Aggrs.SetActive(false);
  EXPECT_FALSE(Sum->InUse());
  EXPECT_TRUE(Sum->Value().IsNull());
}

TEST_F(MemExpr, AggregatesOfAClosedTableAreNull)
{
  TTestWalk Walk = All();
  // Has its SQL but is never opened. The walk and the structure are the good ones of the suite, so
  // the closed dataset alone accounts for the Null.
  TADOQuery Closed(nullptr);
  Closed.SetConnection(Db);
  Closed.SQL()->SetText(QString::fromUtf8(RowsSql));
  TMTAggregatesEh Aggrs(nullptr, &Closed, &Walk, &Structure);
  TMTAggregateEh* Sum = Aggrs.Add();
  Sum->SetExpression(QStringLiteral("SUM(qty)"));
  Sum->SetActive(true);
  Aggrs.SetActive(true);
  EXPECT_FALSE(Sum->InUse());
  EXPECT_TRUE(Sum->Value().IsNull());
}
