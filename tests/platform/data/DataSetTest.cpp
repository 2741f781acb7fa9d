// DataSetTest.cpp: the dataset conformance suite, run against the test server
// through both connection kinds (ODBC data source and driver string).
#include "platform/data/ADODB.h"

#include "tests/app/CommitCutRelay.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QThread>

#include <malloc.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


// Drives the dataset, connection, command and data link classes against a live PostgreSQL server
// and checks what they did from a second, independent session. The main fixture rebuilds its rows
// and opens a new connection before each test, so the tests share table names but can rely on ids
// 1 to 5 being there. Parameterized tests run once per connection kind; the plain ones cover
// quoting, string conversion and loading from a form description. Two small link classes stand in
// for visual controls, one recording what it is told and one refusing it. Reporters installed by a
// test are global and capture its locals, so they are removed before the test ends.
static QString FromStd(const std::string& S) { return QString::fromStdString(S); }

// Opens a session of its own for the call and drops it afterwards, so what it runs is no part of a
// transaction on the fixture's connection. One string may hold several statements separated by
// semicolons.
static void Exec(const std::string& Sql)
{
  testsupport::OdbcSession S;
  S.Exec(Sql);
}

// The two connection strings the login builds, with the test account.
enum class TKind { DataSource, Driver };

// Some of these options are what later expectations rest on: BoolsAsChar=1 makes a bool arrive as
// text, and MaxLongVarcharSize=8190 is the size reported for a text column. LFConversion=1 is
// given here although the conversion to the final ODBC string turns it to 0, which the last
// connection string test checks.
static QString DriverOptions()
{
  return QStringLiteral(
      "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;"
      "UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
      "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;"
      "ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
      "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;"
      "OptionalErrors=0;XaOpt=1");
}

// The two forms quote values by different rules, so each has its own quoting function; mixing them
// would let a ';' or a brace in a password end the value early. Database is used by the driver
// form alone, since the data source names its database itself.
static QString ConnectionStringFor(TKind Kind, const QString& Login, const QString& Password,
                                   const QString& Database = QStringLiteral("velmora"))
{
  if (Kind == TKind::DataSource)
    return QStringLiteral("Provider=MSDASQL.1;Password=") + QuoteConnectionValue(Password) +
           QStringLiteral(";Persist Security Info=True;User ID=") + QuoteConnectionValue(Login) +
           QStringLiteral(";Data Source=velmora_dev");
  return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + Database + QStringLiteral(";SERVER=") +
         FromStd(testsupport::ServerHost()) + QStringLiteral(";PORT=") + QString::number(testsupport::ServerPort()) +
         QStringLiteral(";UID=") + QuoteOdbcConnectionValue(Login) + QStringLiteral(";PWD=") +
         QuoteOdbcConnectionValue(Password) + QStringLiteral(";SSLmode=allow;") + DriverOptions();
}

// The caller owns the connection. Datasets are given its raw pointer, so it normally has to
// outlive them; one test frees it first on purpose to see what they do.
static std::unique_ptr<TADOConnection> Connect(TKind Kind)
{
  auto C = std::make_unique<TADOConnection>(nullptr);
  // The account is already in the string, and a login dialog would hang an unattended run.
  C->SetLoginPrompt(false);
  C->SetConnectionString(ConnectionStringFor(Kind, FromStd(testsupport::UserName()), FromStd(testsupport::Password())));
  C->Open();
  return C;
}

// Supplies the suffix of the generated test names, as in
// Kinds/DataSetTest.ParametersOfEachType/Driver. GoogleTest wants such names unique and made of
// letters and digits.
static const char* KindName(const ::testing::TestParamInfo<TKind>& Info)
{
  return Info.param == TKind::DataSource ? "DataSource" : "Driver";
}

// Ids of the records a link sees in its window, read by switching its active record.
class TRecordingLink : public TDataLink {
public:
  // Notifications in the order heard. Tests clear it before a step and then compare either the
  // whole list or just the last entry.
  std::vector<std::string> Events;
  // While the link's active record is set to row I, field reads come from that row's buffer, so
  // the window is read without moving the dataset. A window of five with id 7 at the top gives 7
  // to 11. The link must be active, as DataSet() is used without a check.
  std::vector<int> WindowIds()
  {
    std::vector<int> Ids;
    const int Save = ActiveRecord();
    for (int I = 0; I < RecordCount(); ++I) {
      SetActiveRecord(I);
      Ids.push_back(DataSet()->FieldByName(QStringLiteral("id"))->AsInteger());
    }
    // Without this the fields would go on showing the last row of the window instead of the
    // current record.
    SetActiveRecord(Save);
    return Ids;
  }
protected:
  void ActiveChanged() override { Events.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Events.push_back("changed"); }
  // Distance is how far the window shifted over the rows, not how far the record moved: going from
  // record 2 to record 5 inside a window on rows 1 to 5 is "scrolled 0".
  void DataSetScrolled(Integer Distance) override { Events.push_back("scrolled " + std::to_string(Distance)); }
  void EditingChanged() override { Events.push_back(Editing() ? "editing" : "browsing"); }
  // A null Field stands for a change of the record as a whole, so it is told apart before the name
  // is read.
  void RecordChanged(TField* Field) override
  {
    Events.push_back(Field ? "field " + Field->FieldName().toStdString() : "record");
  }
};

// Both ends are included, so Range(16, 20) has five numbers; From greater than To gives an empty
// list.
static std::vector<int> Range(int From, int To)
{
  std::vector<int> R;
  for (int I = From; I <= To; ++I)
    R.push_back(I);
  return R;
}

// The tables are made once for the suite, while the rows and the connection are renewed for each
// test. Db is a member, so it outlives the queries a test body keeps in locals, which matters
// because they hold its raw pointer.
class DataSetTest : public ::testing::TestWithParam<TKind> {
protected:
  static void SetUpTestSuite()
  {
    RegisterADOClasses();
    // Tables left by an earlier run would make the creates below fail, so they are dropped at the
    // start rather than relied on to be gone.
    Exec("drop table if exists dt_items; drop table if exists dt_kinds; drop table if exists dt_log");
    // The not null on s_caption is what lets a test provoke a refusal by the server, and the four
    // decimals of price are why 1.25 reads back as 1.2500.
    Exec("create table dt_items (id serial primary key, s_caption varchar(254) not null, "
         "price numeric(15,4), qty int4, d_date date, note text)");
    // The unique name gives the transaction test a statement that is bound to fail: the second
    // insert of the same value.
    Exec("create table dt_log (id serial primary key, s_name varchar(30) unique)");
    // One column for each type whose field class is checked. The table stays empty, so the classes
    // can come from the column descriptions alone and not from values.
    Exec("create table dt_kinds (w varchar(254), b numeric(15,0), m numeric(15,4), f numeric, l bigint, "
         "a serial primary key, t text, flag bool, h int2, d date, dt timestamp, fx char(2), fl float8)");
  }

  void SetUp() override
  {
    // Restarting the serials makes the five rows below ids 1 to 5 and the next insert id 6,
    // numbers that many tests spell out.
    Exec("truncate dt_items restart identity; truncate dt_log restart identity");
    // The rows are chosen to differ in what tests look for: captions that differ in the case of
    // their first letter, a null note (2), a null date (4), a null quantity (5), and notes holding
    // an apostrophe and a percent sign.
    Exec("insert into dt_items (s_caption, price, qty, d_date, note) values "
         "('Цех сборки', 10.5, 3, '2024-01-10', 'первый'), "
         "('цех покраски', 20.25, 1, '2024-02-01', null), "
         "('Склад ГП', 5, 7, '2023-12-31', 'склад'), "
         "('Ёлочный участок', 0, 2, null, 'O''Neil'), "
         "('Администрация', 100, null, '2024-03-15', '100%')");
    // A new connection per test keeps a link that one test killed, closed or freed from reaching
    // the next.
    Db = Connect(GetParam());
  }

  // Returns the query closed and without an owner, so the unique_ptr alone frees it. Its
  // parameters can be filled in before Open, since they are found when the text is set.
  std::unique_ptr<TADOQuery> Query(const QString& Sql)
  {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Db.get());
    Q->SQL()->SetText(Sql);
    return Q;
  }

  // Walks from the first record to Eof and leaves the dataset on the last one, so a test that
  // cares about the position sets it again afterwards. The order returned is the visible one,
  // after sort and filter. Controls are disabled for the walk, so attached links hear one change
  // at its end instead of a scroll per row.
  std::vector<int> Ids(TDataSet* D)
  {
    std::vector<int> R;
    D->DisableControls();
    D->First();
    while (!D->Eof()) {
      R.push_back(D->FieldByName(QStringLiteral("id"))->AsInteger());
      D->Next();
    }
    D->EnableControls();
    return R;
  }

  std::unique_ptr<TADOConnection> Db;
};

TEST_P(DataSetTest, FieldClassesFollowColumnTypes)
{
  auto Kinds = Query(QStringLiteral("select * from dt_kinds"));
  Kinds->Open();
  // A Size of 0 means the size is not compared, not that it must be zero; Precision is looked at
  // for BCD fields alone.
  struct Case { const char* Name; const char* Class; int Size; int Precision; };
  const Case Cases[] = {
    {"w", "TWideStringField", 254, 0}, {"b", "TBCDField", 0, 15}, {"m", "TBCDField", 4, 15},
    {"l", "TLargeintField", 0, 0}, {"a", "TAutoIncField", 0, 0}, {"t", "TWideStringField", 8190, 0},
    {"flag", "TStringField", 5, 0}, {"h", "TSmallintField", 0, 0}, {"d", "TDateField", 0, 0},
    {"dt", "TDateTimeField", 0, 0}, {"fx", "TWideStringField", 2, 0}, {"fl", "TFloatField", 0, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TField* F = Kinds->FieldByName(QString::fromLatin1(C.Name));
    EXPECT_EQ(F->ClassName(), QString::fromLatin1(C.Class));
    if (C.Size) {
      EXPECT_EQ(F->Size(), C.Size);
    }
    // The cast picks out the fields that have a precision: "b" is numeric(15,0) and "m"
    // numeric(15,4), both expected to tell 15.
    if (auto* B = dynamic_cast<TBCDField*>(F)) {
      EXPECT_EQ(B->Precision(), C.Precision);
    }
  }
  // The cast to the narrow string class holds for a wide field too, as the wide class derives from
  // it. char(2) must be marked fixed, and a numeric with no declared precision falls to the FMTBCD
  // class instead of the BCD one.
  EXPECT_TRUE(dynamic_cast<TStringField*>(Kinds->FieldByName(QStringLiteral("fx")))->FixedChar());
  EXPECT_TRUE(Kinds->FieldByName(QStringLiteral("f"))->ClassName() == QStringLiteral("TFMTBCDField"));
}

TEST_P(DataSetTest, BooleansArriveAsDriverText)
{
  // With BoolsAsChar the driver sends "1" and "0" as text, so the same field has to read as a
  // string and as a number, while a null bool stays null instead of turning into 0.
  auto Q = Query(QStringLiteral("select true as yes, false as no, null::bool as unknown"));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("yes"))->AsString(), QStringLiteral("1"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("yes"))->AsInteger(), 1);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("no"))->AsInteger(), 0);
  EXPECT_TRUE(Q->FieldByName(QStringLiteral("unknown"))->IsNull());
}

TEST_P(DataSetTest, NavigationAtBothEndsAndInEmptyResults)
{
  // An empty result is at both ends at once and has no record number, which is told as -1. Moving
  // in it moves by 0, and reading a field gives null and an empty string rather than an error.
  auto Empty = Query(QStringLiteral("select * from dt_items where id < 0"));
  Empty->Open();
  EXPECT_TRUE(Empty->Bof());
  EXPECT_TRUE(Empty->Eof());
  EXPECT_TRUE(Empty->IsEmpty());
  EXPECT_EQ(Empty->RecordCount(), 0);
  EXPECT_EQ(Empty->RecNo(), -1);
  EXPECT_EQ(Empty->MoveBy(3), 0);
  Empty->Last();
  EXPECT_TRUE(Empty->Eof() && Empty->Bof());
  EXPECT_TRUE(Empty->FieldByName(QStringLiteral("s_caption"))->IsNull());
  EXPECT_EQ(Empty->FieldByName(QStringLiteral("s_caption"))->AsString(), QString());

  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  EXPECT_TRUE(Items->Bof());
  EXPECT_FALSE(Items->Eof());
  EXPECT_EQ(Items->RecNo(), 1);
  Items->Prior();
  EXPECT_TRUE(Items->Bof());
  EXPECT_EQ(Items->RecNo(), 1);
  // MoveBy returns the rows really passed: from record 1 of 5 a request for 10 goes 4, stops on
  // record 5 and sets Eof. The way back gives -4 in the same manner and sets Bof.
  EXPECT_EQ(Items->MoveBy(10), 4);
  EXPECT_TRUE(Items->Eof());
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 5);
  Items->Next();
  EXPECT_TRUE(Items->Eof());
  EXPECT_EQ(Items->MoveBy(-10), -4);
  EXPECT_TRUE(Items->Bof());
  Items->Last();
  EXPECT_TRUE(Items->Eof());
  EXPECT_EQ(Items->RecNo(), 5);
  Items->SetRecNo(3);
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  Items->SetRecNo(99);   // beyond the end: stays
  EXPECT_EQ(Items->RecNo(), 3);
  EXPECT_EQ(Ids(Items.get()), Range(1, 5));
}

TEST_P(DataSetTest, RecordNumbersUnderFilterAndSort)
{
  auto Items = Query(QStringLiteral("select * from dt_items"));
  Items->Open();
  // The prices are 100, 20.25, 10.5, 5 and 0 for ids 5, 2, 1, 3 and 4, which is the order expected
  // next.
  Items->SetSort(QStringLiteral("price DESC"));
  EXPECT_EQ(Ids(Items.get()), (std::vector<int>{5, 2, 1, 3, 4}));
  Items->SetFilter(QStringLiteral("price > 1"));
  Items->SetFilteredValue(true);
  EXPECT_EQ(Items->RecordCount(), 4);
  EXPECT_EQ(Ids(Items.get()), (std::vector<int>{5, 2, 1, 3}));
  // Record numbers count the visible rows in their sorted order: with id 4 filtered out the list
  // is 5, 2, 1, 3, so id 1 is number 3 and number 4 is id 3.
  ASSERT_TRUE(Items->Locate(QStringLiteral("id"), 1, {}));
  EXPECT_EQ(Items->RecNo(), 3);
  Items->SetRecNo(4);
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  Items->SetSort(QStringLiteral("s_caption"));   // keeps the current record
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  EXPECT_EQ(Items->RecNo(), 2);
  // The sort ignores case: "цех покраски" (2) comes before "Цех сборки" (1) because п precedes с,
  // although its first letter is lower case. By that order id 3 is second, which is the record
  // number checked above.
  EXPECT_EQ(Ids(Items.get()), (std::vector<int>{5, 3, 2, 1}));
  Items->SetFilteredValue(false);
  EXPECT_EQ(Items->RecordCount(), 5);
  // The filter is off again by now; sorting by a name the dataset has no field for must raise
  // instead of being ignored.
  EXPECT_THROW(Items->SetSort(QStringLiteral("no_such_field")), EDatabaseError);
}

TEST_P(DataSetTest, BookmarksSurviveFilterChange)
{
  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  Items->SetRecNo(3);
  // A bookmark names the row and not its number, which is what the filter changes below show: row
  // 3 is record 3 now and record 2 later.
  const TBookmark Mark = Items->GetBookmark();
  Items->SetRecNo(1);
  const TBookmark First = Items->GetBookmark();
  EXPECT_LT(Items->CompareBookmarks(First, Mark), 0);
  EXPECT_EQ(Items->CompareBookmarks(Mark, Mark), 0);
  Items->SetFilter(QStringLiteral("id <> 3"));
  Items->SetFilteredValue(true);
  // Row 3 still exists but is filtered out, so its bookmark counts as invalid and going to it
  // raises.
  EXPECT_FALSE(Items->BookmarkValid(Mark));
  EXPECT_THROW(Items->GotoBookmark(Mark), EDatabaseError);
  // Changing the text while the filter is on applies at once. Rows 2 to 5 are visible, so the same
  // bookmark is good again and leads to record 2. An empty bookmark is valid under no filter.
  Items->SetFilter(QStringLiteral("id >= 2"));
  ASSERT_TRUE(Items->BookmarkValid(Mark));
  Items->GotoBookmark(Mark);
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  EXPECT_EQ(Items->RecNo(), 2);
  EXPECT_FALSE(Items->BookmarkValid(TBookmark()));
}

TEST_P(DataSetTest, LocateIgnoresCaseOfCyrillicText)
{
  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  // An Id of 0 marks a search that must fail. The partial option matches the start of the text but
  // keeps to the case, so "Склад" finds "Склад ГП" and "склад" finds nothing.
  struct Case { const char* Key; TLocateOptions Options; int Id; };
  const Case Cases[] = {
    {"ЦЕХ ПОКРАСКИ", {loCaseInsensitive}, 2},
    {"цех сборки", {loCaseInsensitive}, 1},
    {"ёлочный", {loCaseInsensitive, loPartialKey}, 4},
    {"Склад", {loPartialKey}, 3},
    {"склад", {loPartialKey}, 0},
    {"ЦЕХ ПОКРАСКИ", {}, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key);
    // Each search starts from the first record, which makes a failed one recognizable: the record
    // must still be id 1 afterwards.
    Items->First();
    const bool Found = Items->Locate(QStringLiteral("s_caption"), QString::fromUtf8(C.Key), C.Options);
    EXPECT_EQ(Found, C.Id != 0);
    EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), C.Id ? C.Id : 1);
  }
  // Several key fields are parted by ';' and take an array of values in the same order; quantity 7
  // with price 5 is row 3. A Null key is a value to look for as well and finds row 5, whose
  // quantity is null.
  EXPECT_TRUE(Items->Locate(QStringLiteral("qty;price"), VarArrayOf({Variant(7), Variant(5)}), {}));
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  EXPECT_TRUE(Items->Locate(QStringLiteral("qty"), Null, {}));
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 5);
  Items->First();
  // Lookup answers the value without moving the record, which is why the record number is still 1
  // below. A key that meets no row gives Null, not an error.
  EXPECT_EQ(VarToStr(Items->Lookup(QStringLiteral("id"), 4, QStringLiteral("note"))), QStringLiteral("O'Neil"));
  EXPECT_TRUE(VarIsNull(Items->Lookup(QStringLiteral("id"), 42, QStringLiteral("note"))));
  EXPECT_EQ(Items->RecNo(), 1);
}

TEST_P(DataSetTest, EditPostCancelDeleteOnTable)
{
  // Reads through its own session, so it sees what was committed and not what the table object
  // merely holds.
  testsupport::OdbcSession Check;
  auto T = std::make_unique<TADOTable>(nullptr);
  T->SetConnection(Db.get());
  T->SetTableName(QStringLiteral("public.dt_items"));
  // Ordering by id makes the record numbers used below equal to the ids until a row is deleted.
  T->SetIndexFieldNames(QStringLiteral("id"));
  std::vector<std::string> Events;
  T->BeforeEdit = [&](TDataSet*) { Events.push_back("BeforeEdit"); };
  T->AfterEdit = [&](TDataSet*) { Events.push_back("AfterEdit"); };
  T->BeforePost = [&](TDataSet*) { Events.push_back("BeforePost"); };
  T->AfterPost = [&](TDataSet*) { Events.push_back("AfterPost"); };
  T->BeforeCancel = [&](TDataSet*) { Events.push_back("BeforeCancel"); };
  T->AfterCancel = [&](TDataSet*) { Events.push_back("AfterCancel"); };
  T->BeforeDelete = [&](TDataSet*) { Events.push_back("BeforeDelete"); };
  T->AfterDelete = [&](TDataSet*) { Events.push_back("AfterDelete"); };
  T->Open();

  T->SetRecNo(2);
  T->Edit();
  EXPECT_EQ(T->State(), dsEdit);
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Цех №2"));
  EXPECT_TRUE(T->Modified());
  // Cancel has to bring back the old text in the record, and the server must not have heard of the
  // edit at all.
  T->Cancel();
  EXPECT_EQ(T->FieldByName(QStringLiteral("s_caption"))->AsString(), QStringLiteral("цех покраски"));
  EXPECT_EQ(Check.Scalar("select s_caption from dt_items where id=2"), std::optional<std::string>("цех покраски"));

  T->Edit();
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Цех №2"));
  T->FieldByName(QStringLiteral("price"))->SetAsFloat(1.25);
  T->Post();
  EXPECT_EQ(T->State(), dsBrowse);
  EXPECT_EQ(T->FieldByName(QStringLiteral("s_caption"))->AsString(), QStringLiteral("Цех №2"));
  // The price was set as 1.25; the server pads it to the four decimals of numeric(15,4).
  EXPECT_EQ(Check.Scalar("select s_caption || ' ' || price from dt_items where id=2"),
            std::optional<std::string>("Цех №2 1.2500"));

  T->Append();
  EXPECT_EQ(T->State(), dsInsert);
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Новый"));
  T->Post();
  EXPECT_EQ(T->FieldByName(QStringLiteral("id"))->AsInteger(), 6);   // the server's serial
  EXPECT_EQ(T->RecordCount(), 6);
  EXPECT_EQ(T->RecNo(), 6);
  EXPECT_EQ(Check.Scalar("select count(*) from dt_items"), std::optional<std::string>("6"));

  // Record 3 goes and the next row moves into its place, so the current id becomes 4. Six rows
  // less one leaves five.
  T->SetRecNo(3);
  T->Delete();
  EXPECT_EQ(T->RecordCount(), 5);
  EXPECT_EQ(T->FieldByName(QStringLiteral("id"))->AsInteger(), 4);
  EXPECT_EQ(Check.Scalar("select count(*) from dt_items where id=3"), std::optional<std::string>("0"));
  // The pairs are the cancelled edit, the posted edit, the posted append and the delete. The
  // append shows its post events alone, because no insert handler is set here.
  const std::vector<std::string> Expected = {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                             "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost",
                                             "BeforePost", "AfterPost", "BeforeDelete", "AfterDelete"};
  EXPECT_EQ(Events, Expected);

  // A refused write keeps the edit and what was typed.
  T->Edit();
  // The column is not null, so it is the server that refuses, with EOleException. The state stays
  // dsEdit, so the typed values can be corrected or cancelled.
  T->FieldByName(QStringLiteral("s_caption"))->SetValue(Null);
  EXPECT_THROW(T->Post(), EOleException);
  EXPECT_EQ(T->State(), dsEdit);
  T->Cancel();
  // The required-field check of persistent settings runs before the server.
  T->FieldByName(QStringLiteral("s_caption"))->SetRequired(true);
  T->Insert();
  try {
    T->Post();
    FAIL() << "Post without a required value";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Field 's_caption' must have a value"));
  }
  T->Cancel();
  EXPECT_EQ(Check.Scalar("select count(*) from dt_items"), std::optional<std::string>("5"));
}

TEST_P(DataSetTest, QueryOverOneTableWritesBackToIt)
{
  // The table lies in a schema outside the search path, so a write back has to name the schema as
  // well. Id 1 gets type 2 and id 2 gets type -1; Last therefore edits the second row.
  Exec("create schema if not exists dt_schema; drop table if exists dt_schema.dep; "
       "create table dt_schema.dep (id serial primary key, s_caption varchar(254), type int4); "
       "insert into dt_schema.dep (s_caption, type) values ('Склад', 2), ('Цех', -1)");
  testsupport::OdbcSession Check;
  auto Q = Query(QStringLiteral("select d.*, d.s_caption || '!' as loud from dt_schema.dep d order by id"));
  Q->Open();
  Q->Last();
  Q->Edit();
  Q->FieldByName(QStringLiteral("type"))->SetAsInteger(0);
  Q->Post();
  EXPECT_EQ(Check.Scalar("select type from dt_schema.dep where s_caption = 'Цех'"), std::optional<std::string>("0"));
  Q->Edit();
  Q->FieldByName(QStringLiteral("loud"))->SetAsString(QStringLiteral("no"));
  EXPECT_THROW(Q->Post(), EDatabaseError);   // a computed column has no table
  Q->Cancel();
  Q->Append();
  Q->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Новый"));
  Q->Post();
  // The server gave out 1 and 2 before, so the new row is 3, and the record must learn that from
  // the server. The delete right after needs the id to find the row, and it leaves two.
  EXPECT_EQ(Q->FieldByName(QStringLiteral("id"))->AsInteger(), 3);
  Q->Delete();
  EXPECT_EQ(Check.Scalar("select count(*) from dt_schema.dep"), std::optional<std::string>("2"));
  // Built without a join condition on purpose of width alone: what counts is that two tables stand
  // in the from clause, so a post has no single table to go to.
  auto Join = Query(QStringLiteral("select i.id, d.s_caption from dt_items i, dt_schema.dep d"));
  Join->Open();
  Join->Edit();
  Join->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("x"));
  EXPECT_THROW(Join->Post(), EDatabaseError);   // two tables: nothing to write to
  Join->Cancel();
}

// A grid's post or delete of a row writes only over the row as the list
// showed it: another user's change of any column the statement shows (one
// the post does not write, one a computed column reads, another table's
// that a subquery reads) is refused, nothing written; a row the dataset
// wrote itself is written again without a word, though what the server
// computes of it is not what the record holds.
TEST_P(DataSetTest, PostAndDeleteCompareEverythingTheStatementShowed)
{
  // item is dropped before kind, since its foreign key would block dropping kind first. The
  // default of note is told apart from the value given here, which the appended row needs further
  // down.
  Exec("create schema if not exists dt_schema; drop table if exists dt_schema.item; drop table if exists dt_schema.kind; "
       "create table dt_schema.kind (id serial primary key, s_caption varchar(254)); "
       "create table dt_schema.item (id serial primary key, id_kind int4 references dt_schema.kind, "
       "s_caption varchar(254), qty int4, note text default 'д'); "
       "insert into dt_schema.kind (s_caption) values ('Лист'), ('Труба'); "
       "insert into dt_schema.item (id_kind, s_caption, qty, note) values (1, 'Лист 2 мм', 5, 'н')");
  testsupport::OdbcSession Other;
  // Reads the item table alone. A change made in the kind table therefore leaves this text as it
  // was, and there the check is that quantity 9 did not get in.
  const std::string Row = "select s_caption || '|' || qty || '|' || note from dt_schema.item where id = 1";
  auto Q = Query(QStringLiteral("select i.id, i.s_caption, i.qty, upper(i.s_caption || i.note) as loud, "
                                "(select k.s_caption from dt_schema.kind k where k.id = i.id_kind) as kind "
                                "from dt_schema.item i order by i.id"));
  // Change is run by the other session after the list was read; Undo brings back the starting row,
  // so the cases do not depend on each other.
  struct Case {
    const char* What;
    const char* Change;
    const char* Undo;
  };
  const Case Cases[] = {
    {"the column the post writes", "update dt_schema.item set qty = 6 where id = 1",
     "update dt_schema.item set qty = 5 where id = 1"},
    {"a column the post does not write", "update dt_schema.item set s_caption = 'Чужой' where id = 1",
     "update dt_schema.item set s_caption = 'Лист 2 мм' where id = 1"},
    {"a column a computed one reads", "update dt_schema.item set note = 'ч' where id = 1",
     "update dt_schema.item set note = 'н' where id = 1"},
    {"another table's column", "update dt_schema.kind set s_caption = 'Круг' where id = 1",
     "update dt_schema.kind set s_caption = 'Лист' where id = 1"},
    {"the reference to the other table's row", "update dt_schema.item set id_kind = 2 where id = 1",
     "update dt_schema.item set id_kind = 1 where id = 1"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // Reading anew makes the record hold the restored row; otherwise the previous case's change
    // would still count as the difference.
    Q->Close();
    Q->Open();
    Other.Exec(C.Change);
    // Taken after the other user's change and before the post, so any difference later can come
    // from the dataset alone.
    const std::optional<std::string> Changed = Other.Scalar(Row);
    Q->Edit();
    Q->FieldByName(QStringLiteral("qty"))->SetAsInteger(9);
    // The post sends just the quantity, yet it must be refused even where another column, or
    // another table, was changed.
    EXPECT_THROW(Q->Post(), ERowChanged);
    EXPECT_EQ(Q->State(), dsEdit) << "the typed value is kept";
    Q->Cancel();
    EXPECT_EQ(Other.Scalar(Row), Changed) << "written over another user's change";
    // The delete is held to the same comparison as the post, so the one row must still be there.
    EXPECT_THROW(Q->Delete(), ERowChanged);
    EXPECT_EQ(Other.Scalar("select count(*) from dt_schema.item"), std::optional<std::string>("1"));
    Other.Exec(C.Undo);
  }
  // Written by the dataset itself: what the server computes of it is not
  // what the record holds, which is no other user's change.
  Q->Close();
  Q->Open();
  Q->Edit();
  Q->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Лист 3 мм"));
  // After this post the record's "loud" and the server's differ, as the server builds it from the
  // new caption. The next post of the same row must not take that for someone else's change.
  Q->Post();
  Q->Edit();
  Q->FieldByName(QStringLiteral("qty"))->SetAsInteger(9);
  Q->Post();
  EXPECT_EQ(Other.Scalar(Row), std::optional<std::string>("Лист 3 мм|9|н"));
  Q->Append();   // its "loud" is the server's default, unread
  Q->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Новый"));
  Q->Post();
  Q->Edit();
  Q->FieldByName(QStringLiteral("qty"))->SetAsInteger(1);
  Q->Post();
  // The note was not typed, so the server's default stands behind the quantity and the result is 1
  // followed by that default.
  EXPECT_EQ(Other.Scalar("select qty || note from dt_schema.item where s_caption = 'Новый'"),
            std::optional<std::string>("1д"));
  // The appended row is current and goes first; then First leads to the row written earlier. Both
  // were written by this dataset, so neither delete may be refused.
  Q->Delete();
  Q->First();
  Q->Delete();
  EXPECT_EQ(Other.Scalar("select count(*) from dt_schema.item"), std::optional<std::string>("0"));
}

// An unconstrained varchar or a text longer than the driver's announced
// width (a text column is a string field of 8190) arrives whole, so a post
// neither writes it back cut nor misses the row it keys.
TEST_P(DataSetTest, LongUnconstrainedTextSurvivesPost)
{
  // The body of 10000 characters is longer than the 8190 announced for text, and the note of 2000
  // is longer than the 255 set for a varchar. The table has no key, so a value cut in reading
  // would also fail to match in the search for the row.
  Exec("drop table if exists dt_wide; create table dt_wide (code int4, note varchar, body text); "
       "insert into dt_wide values (1, repeat('Ж', 2000), repeat('ю', 10000))");
  testsupport::OdbcSession Check;
  auto Q = Query(QStringLiteral("select code, note, body from dt_wide"));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("note"))->AsString().size(), 2000);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("body"))->AsString().size(), 10000);
  Q->Edit();
  Q->FieldByName(QStringLiteral("code"))->SetAsInteger(2);
  Q->Post();   // no key: the row is found by every old value
  Q->Edit();
  Q->FieldByName(QStringLiteral("note"))->SetAsString(Q->FieldByName(QStringLiteral("note"))->AsString() + "!");
  Q->Post();
  Q->Edit();
  Q->FieldByName(QStringLiteral("body"))->SetAsString(Q->FieldByName(QStringLiteral("body"))->AsString() + "!");
  Q->Post();
  // Each text grew by one character, from 2000 to 2001 and from 10000 to 10001, so neither was cut
  // when read, compared or written.
  EXPECT_EQ(Check.Scalar("select code || ' ' || length(note) || ' ' || length(body) from dt_wide"),
            std::optional<std::string>("2 2001 10001"));
}

TEST(AdoQuoting, TableNamesAreQuotedOrRefused)
{
  // The name is split at dots outside quotes and spaces around a part are dropped. A part that
  // does not begin with a quote is taken literally, with quotes inside it doubled, so text that
  // looks like a second statement ends up inside one identifier. A part already quoted comes back
  // the same.
  struct Case { const char* Name; const char* Quoted; };
  const Case Cases[] = {
    {"dt_items", "\"dt_items\""},
    {" public . dt_items ", "\"public\".\"dt_items\""},
    {"dt_q\"uote", "\"dt_q\"\"uote\""},
    {"\"My \"\"Table\"\"\"", "\"My \"\"Table\"\"\""},
    {"public.\"a.b\"", "\"public\".\"a.b\""},
    {"x\"; drop table dt_items; --", "\"x\"\"; drop table dt_items; --\""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(QuoteTable(QString::fromUtf8(C.Name)), QString::fromUtf8(C.Quoted));
  }
  // Refused are an empty name, a quote left open, an empty identifier, text after a closing quote,
  // an empty part beside a dot, and more than two parts.
  const char* const Refused[] = {"", "\"open", "\"\"", "\"t\" ; drop table dt_items", "a..b", "a.", "a.b.c",
                                 "\"a\"\"b"};
  for (const char* Name : Refused) {
    SCOPED_TRACE(Name);
    EXPECT_THROW(QuoteTable(QString::fromUtf8(Name)), EDatabaseError);
  }
  // QuoteIdent knows no quoted form: it takes the quotes as part of the name, doubles both and
  // puts a pair around them.
  EXPECT_EQ(QuoteIdent(QStringLiteral("\"id\"")), QStringLiteral("\"\"\"id\"\"\""));
}

// A table name without quotes is taken as the server takes it unquoted: an
// identifier or schema.identifier of ASCII letters, digits, '_' and '$'.
TEST(AdoQuoting, UnquotedTableNamesAreIdentifiers)
{
  // The using line makes the protected CommandSQL callable here. The table has no connection and
  // is not opened; just the statement text is built.
  struct TTable : TADOTable {
    using TADOTable::TADOTable;
    using TADOTable::CommandSQL;
  };
  TTable T(nullptr);
  for (const char* Name : {"ver", " public.dt_items ", "_t$1", "S.t9", "a_b.c$d"}) {
    SCOPED_TRACE(Name);
    T.SetTableName(QString::fromUtf8(Name));
    EXPECT_EQ(T.CommandSQL(), QStringLiteral("select * from ") + QuoteTable(QString::fromUtf8(Name).trimmed()));
  }
  // Setting the name raises nothing; the check comes when the statement is built. It is stricter
  // than QuoteTable, which takes "public . dt_items" with its spaces, while here a space, a
  // leading digit or dollar, a third part, a non-ASCII letter or a line break is refused.
  for (const char* Name : {"1ver", "$a", "a b", "public . t", "a.b.c", "a.", ".a", "a-b", "a.1b", "вер", "a\nb"}) {
    SCOPED_TRACE(Name);
    T.SetTableName(QString::fromUtf8(Name));
    EXPECT_THROW(T.CommandSQL(), EDatabaseError);
  }
}

// A table and a column whose names hold '"' are read and written.
TEST_P(DataSetTest, TableNameWithQuoteIsQuoted)
{
  Exec("drop table if exists \"dt_q\"\"uote\"; create table \"dt_q\"\"uote\" "
       "(id serial primary key, \"n\"\"ame\" varchar(20)); insert into \"dt_q\"\"uote\" (\"n\"\"ame\") values ('а')");
  testsupport::OdbcSession Check;
  // Two spellings of one table: the bare name with a quote in it, and the quoted form with its
  // schema.
  for (const char* Name : {"dt_q\"uote", "public.\"dt_q\"\"uote\""}) {
    SCOPED_TRACE(Name);
    auto T = std::make_unique<TADOTable>(nullptr);
    T->SetConnection(Db.get());
    T->SetTableName(QString::fromUtf8(Name));
    T->Open();
    ASSERT_EQ(T->RecordCount(), 1);
    T->Edit();
    T->FieldByName(QStringLiteral("n\"ame"))->SetAsString(T->FieldByName(QStringLiteral("n\"ame"))->AsString() + "б");
    T->Post();
  }
  // Each of the two passes added one letter to the same row, so the value shows that both
  // spellings reached it.
  EXPECT_EQ(Check.Scalar("select \"n\"\"ame\" from \"dt_q\"\"uote\""), std::optional<std::string>("абб"));
}

// A link that refuses the first deactivation it hears of.
class TRefusingLink : public TDataLink {
public:
  // Tells the tests that the refusal took place, and lets later deactivations through so that the
  // dataset can still be closed.
  bool Refused = false;
protected:
  void ActiveChanged() override
  {
    if (Active() || Refused)
      return;
    // Set before the throw, as nothing after it runs; otherwise the link would refuse again the
    // next time.
    Refused = true;
    throw EDatabaseError(QStringLiteral("refused"));
  }
};

// Freed while open, a dataset closes itself fully even when a listener
// throws during the close: its record buffers and rows do not stay behind.
TEST_P(DataSetTest, DestroyedOpenDataSetFreesItsBuffersThoughALinkThrows)
{
  // Bytes in use as the glibc allocator counts them, so what is left allocated shows up without a
  // hook in the dataset.
  auto Heap = [] { return static_cast<long long>(mallinfo2().uordblks); };
  TDataSource Source(nullptr);
  TRefusingLink Link;
  Link.SetDataSource(&Source);
  // One buffer per row is asked for, so that buffers left behind would weigh far more than the
  // noise of the measurement.
  Link.SetBufferCount(20000);
  auto Q = Query(QStringLiteral("select g as id from generate_series(1, 20000) g"));
  Q->Open();
  Q->Close();   // the first open fills caches that stay
  const long long Before = Heap();
  // Attached after the measurement, so the buffers made for the link belong to what must be gone
  // at the end.
  Source.SetDataSet(Q.get());
  Q->Open();
  // Were the window smaller than the result, few buffers would be made and the limit below would
  // prove little.
  ASSERT_EQ(Link.RecordCount(), 20000);
  Q.reset();
  EXPECT_TRUE(Link.Refused);
  // 256 * 1024 is 262144 bytes, about 13 for each of the 20000 rows, too little to hold a record
  // each, while small leftovers of the run still fit.
  EXPECT_LT(Heap() - Before, 256 * 1024);
}

// A data source freed while a link refuses to let go of the open dataset:
// the destructor raises nothing, the link and the dataset are left with no
// pointer to the freed source.
TEST_P(DataSetTest, SourceFreedThoughALinkRefusesToLetGo)
{
  testsupport::TReportedErrors Reported;
  auto Source = std::make_unique<TDataSource>(nullptr);
  TRefusingLink Link;
  Link.SetDataSource(Source.get());
  auto Q = Query(QStringLiteral("select g as id from generate_series(1, 3) g"));
  Source->SetDataSet(Q.get());
  Q->Open();
  ASSERT_TRUE(Link.Active());
  // The exception of the link must not get out of the destructor, where it would end the program;
  // it has to turn up in the reported texts instead.
  Source.reset();
  EXPECT_TRUE(Link.Refused);
  EXPECT_EQ(Reported.Texts(), std::vector<String>{QStringLiteral("refused")}) << "the refusal is reported";
  EXPECT_EQ(Link.DataSource(), nullptr);
  Q->Close();   // tells no freed source
  Q->Open();
  EXPECT_FALSE(Link.Active());
}

// A connection, or a blob stream being written, freed while a handler
// raises on what the freeing does: the program goes on, the error is
// reported, and nothing is left pointing at what was freed.
TEST_P(DataSetTest, FreedWhileAHandlerRaisesTheErrorIsReported)
{
  const QString Refusal = QStringLiteral("закрыть нельзя");
  {
    SCOPED_TRACE("the connection, a dataset refusing to close");
    testsupport::TReportedErrors Reported;
    auto Q = Query(QStringLiteral("select id from dt_items order by id"));
    Q->Open();
    // From here the dataset cannot be closed, neither by the test nor by the connection that is
    // going away.
    Q->BeforeClose = [Refusal](TDataSet*) { throw Exception(Refusal); };
    // The connection is freed under an open dataset that will not close. The dataset must drop its
    // pointer and can still be walked, as its rows are held on the client.
    Db.reset();
    EXPECT_EQ(Q->Connection(), nullptr);
    EXPECT_EQ(Ids(Q.get()), Range(1, 5)) << "the dataset keeps its rows";
    ASSERT_FALSE(Reported.Texts().empty());
    for (const String& T : Reported.Texts())
      EXPECT_EQ(T, Refusal);
    // Taken off so that this close, and the freeing of the query after it, can go through.
    Q->BeforeClose = nullptr;
    Q->Close();
  }
  {
    SCOPED_TRACE("a blob stream, the field refusing its bytes");
    Exec("drop table if exists dt_blobs; create table dt_blobs (id serial primary key, pic bytea); "
         "insert into dt_blobs (pic) values ('old')");
    // The block above freed the fixture's connection, so this one needs its own.
    Db = Connect(GetParam());
    testsupport::TReportedErrors Reported;
    auto Q = Query(QStringLiteral("select id, pic from dt_blobs"));
    Q->Open();
    Q->Edit();
    TField* Pic = Q->FieldByName(QStringLiteral("pic"));
    auto Stream = Q->CreateBlobStream(Pic, bmWrite);
    Stream->WriteBuffer("new", 3);
    Pic->OnChange = [](TField*) { throw Exception(QStringLiteral("поле не принято")); };
    // Freeing the stream hands the written bytes to the field, whose handler then throws. As that
    // happens while a destructor runs, the error is reported and not raised.
    Stream.reset();
    EXPECT_EQ(Reported.Texts(), std::vector<String>{QStringLiteral("поле не принято")});
    Pic->OnChange = nullptr;
    // The handler is off by now, so Cancel can restore the record; the field must show its old
    // bytes and none of the refused ones.
    Q->Cancel();
    EXPECT_EQ(Pic->AsString(), QStringLiteral("old"));
    Q->Close();
    Exec("drop table dt_blobs");
  }
}

TEST_P(DataSetTest, DataLinkWindowAndScrollDistances)
{
  Exec("insert into dt_items (s_caption) select 'x' || g from generate_series(6, 20) g");
  auto Items = Query(QStringLiteral("select id, s_caption from dt_items order by id"));
  auto Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(Items.get());
  TRecordingLink Link;
  Link.SetDataSource(Source.get());
  Link.SetBufferCount(5);
  Items->Open();
  EXPECT_TRUE(Link.Active());
  // The dataset keeps as many record buffers as its link asks for, and the window starts on the
  // first rows.
  EXPECT_EQ(Items->BufferCount(), 5);
  EXPECT_EQ(Link.WindowIds(), Range(1, 5));
  Link.Events.clear();

  // Event is the last notification the step must cause, ActiveRecord the row of the window the
  // record is on, and First the id in the window's top row.
  struct Step { std::function<void()> Act; const char* Event; int ActiveRecord; int First; };
  // The steps build on each other. With rows 2 to 6 shown, MoveBy(-4) goes from 6 to 2, still
  // inside; Prior shifts by -1. From record 1, MoveBy(10) ends on 11, so the window becomes 7 to
  // 11 and has shifted by 6. Jumps such as Last or Locate rebuild the window and say "changed";
  // Locate puts id 13 in the middle, on rows 11 to 15.
  const Step Steps[] = {
    {[&] { Items->Next(); }, "scrolled 0", 1, 1},
    {[&] { Items->MoveBy(3); }, "scrolled 0", 4, 1},
    {[&] { Items->Next(); }, "scrolled 1", 4, 2},
    {[&] { Items->MoveBy(-4); }, "scrolled 0", 0, 2},
    {[&] { Items->Prior(); }, "scrolled -1", 0, 1},
    {[&] { Items->MoveBy(10); }, "scrolled 6", 4, 7},
    {[&] { Items->MoveBy(-7); }, "scrolled -3", 0, 4},
    {[&] { Items->Last(); }, "changed", 4, 16},
    {[&] { Items->First(); }, "changed", 0, 1},
    {[&] { Items->Locate(QStringLiteral("id"), 13, {}); }, "changed", 2, 11},
    {[&] { Items->SetRecNo(20); }, "changed", 4, 16},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Event);
    Link.Events.clear();
    S.Act();
    ASSERT_FALSE(Link.Events.empty());
    // Other notifications may come before it, so the last one is compared.
    EXPECT_EQ(Link.Events.back(), S.Event);
    EXPECT_EQ(Link.ActiveRecord(), S.ActiveRecord);
    EXPECT_EQ(Link.WindowIds().front(), S.First);
    EXPECT_EQ(Link.RecordCount(), 5);
  }
  // Reading another row of the window leaves the record where it was.
  Items->SetRecNo(10);
  const int Before = Items->FieldByName(QStringLiteral("id"))->AsInteger();
  Link.WindowIds();
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), Before);

  // A grid-sized window: scrolling down one record at a time moves by 1
  // once the window is full, and never by more.
  Link.SetBufferCount(8);
  Items->First();
  int Scrolled = 0;
  // The window holds 8 rows: the first 7 moves reach records 2 to 8 without a shift, and the other
  // 12 of the 19 shift it by one each, ending on rows 13 to 20.
  for (int I = 0; I < 19; ++I) {
    Link.Events.clear();
    Items->Next();
    if (Link.Events.back() == "scrolled 1")
      ++Scrolled;
    else
      EXPECT_EQ(Link.Events.back(), "scrolled 0");
  }
  EXPECT_EQ(Scrolled, 12);
  EXPECT_EQ(Link.WindowIds(), Range(13, 20));
  // A filter that leaves fewer rows than the window holds.
  Items->SetFilter(QStringLiteral("id > 18"));
  // Rows 19 and 20 remain, so the link must count 2 and not the 8 it has room for.
  Items->SetFilteredValue(true);
  EXPECT_EQ(Link.RecordCount(), 2);
  EXPECT_EQ(Link.WindowIds(), (std::vector<int>{19, 20}));
  Items->Close();
  EXPECT_FALSE(Link.Active());
}

// A window beside a larger one on the same data (a grid beside a list that
// holds every record) shows records only: a row deleted near the end, or a
// filter that leaves fewer rows, moves it up; no row of it is past the
// records (a random run painted an empty row as a record).
TEST_P(DataSetTest, AWindowBesideALargerOneShowsRecordsOnly)
{
  Exec("insert into dt_items (s_caption) select 'x' || g from generate_series(6, 20) g");
  auto Items = Query(QStringLiteral("select id, s_caption from dt_items order by id"));
  auto Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(Items.get());
  TRecordingLink Window;
  Window.SetDataSource(Source.get());
  Window.SetBufferCount(5);
  TRecordingLink Every;
  Every.SetDataSource(Source.get());
  Every.SetBufferCount(20);
  Items->Open();
  Items->Last();
  // From record 20 back to 18, which is the third row of the window on 16 to 20.
  Items->MoveBy(-2);
  ASSERT_EQ(Window.WindowIds(), Range(16, 20));
  // Row 18 goes and 19 becomes current. With nothing after 20 to fill the gap, the window takes in
  // 15 at the top, so the record now stands on its fourth row, index 3. The larger link has 19
  // rows left for its 20 places.
  Items->Delete();
  EXPECT_EQ(Window.WindowIds(), (std::vector<int>{15, 16, 17, 19, 20}));
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 19);
  EXPECT_EQ(Window.ActiveRecord(), 3);
  EXPECT_EQ(Every.WindowIds().size(), 19u);
  // Fewer rows than the window: it holds them all, from the first.
  Items->SetFilter(QStringLiteral("id > 16"));
  Items->SetFilteredValue(true);
  // Row 18 is already deleted, so three rows pass the filter, fewer than the five the window could
  // hold.
  EXPECT_EQ(Window.WindowIds(), (std::vector<int>{17, 19, 20}));
  Items->Close();
}

TEST_P(DataSetTest, DisabledControlsHearOneChangeAtTheEnd)
{
  auto Items = Query(QStringLiteral("select id from dt_items order by id"));
  auto Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(Items.get());
  TRecordingLink Link;
  Link.SetDataSource(Source.get());
  Items->Open();
  Link.Events.clear();
  Items->DisableControls();
  Items->Next();
  Items->Last();
  // Disabling counts: two calls need two enables, so the first enable must stay silent.
  Items->DisableControls();
  Items->EnableControls();
  EXPECT_TRUE(Link.Events.empty());
  Items->EnableControls();
  // The two moves made meanwhile are not replayed; one "changed" stands for them.
  EXPECT_EQ(Link.Events, (std::vector<std::string>{"changed"}));
  Link.Events.clear();
  Items->DisableControls();
  Items->Close();
  Items->EnableControls();
  // The close happened while the controls were disabled, so it is told at the enable, as the loss
  // of the dataset and without a "changed" beside it.
  EXPECT_EQ(Link.Events, (std::vector<std::string>{"inactive"}));
}

TEST_P(DataSetTest, ParametersOfEachType)
{
  // The name after a single colon is a parameter, while the double colon of a cast is not. Names
  // are matched without regard to case, so the values below are set under other spellings than the
  // text has.
  auto Q = Query(QStringLiteral(
      "select :I::int4 + 1 as i, :L::int8 as l, :F::float8 as f, :B::numeric(28,6) as b, :S::text as s, "
      ":D::date as d, :DT::timestamp as dt, :Flag::bool as flag, :n::int4 as n, :s || '!' as again"));
  ASSERT_EQ(Q->Parameters()->Count(), 9);   // "s" and "S" are one parameter
  Q->Parameters()->ParamByName(QStringLiteral("i"))->SetValue(41);
  Q->Parameters()->ParamByName(QStringLiteral("l"))->SetValue(Int64(9000000000LL));
  Q->Parameters()->ParamByName(QStringLiteral("f"))->SetValue(2.5);
  TParameter* B = Q->Parameters()->ParamByName(QStringLiteral("b"));
  B->SetDataType(ftBCD);
  B->SetPrecision(28);
  B->SetNumericScale(6);
  // The raw value counts ten-thousandths, so 123456789 is 12345.6789, which is what must come
  // back.
  B->SetValue(Currency::FromRaw(123456789));
  // The semicolon and quotes belong to the value. They must neither end the statement nor be taken
  // for the end of a literal.
  Q->Parameters()->ParamByName(QStringLiteral("s"))->SetValue(QStringLiteral("Привет; 'мир'"));
  TParameter* D = Q->Parameters()->ParamByName(QStringLiteral("d"));
  D->SetDataType(ftDate);
  D->SetValue(Variant(TDateTime(45351.0)));   // 2024-02-29
  // The fraction is the time of day: 0.75 is 18:00 on the same date.
  Q->Parameters()->ParamByName(QStringLiteral("DT"))->SetValue(Variant(TDateTime(45351.75)));
  Q->Parameters()->ParamByName(QStringLiteral("flag"))->SetValue(true);
  TParameter* N = Q->Parameters()->ParamByName(QStringLiteral("N"));
  // A Null carries no type of its own, so the parameter is told one before the value is set.
  N->SetDataType(ftInteger);
  N->SetValue(Null);
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("i"))->AsInteger(), 42);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("l"))->AsLargeInt(), 9000000000LL);
  EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("f"))->AsFloat(), 2.5);
  EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("b"))->AsFloat(), 12345.6789);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("s"))->AsString(), QStringLiteral("Привет; 'мир'"));
  EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("d"))->AsDateTime().Val, 45351.0);
  EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("dt"))->AsDateTime().Val, 45351.75);
  EXPECT_EQ(Q->FieldByName(QStringLiteral("flag"))->AsInteger(), 1);
  EXPECT_TRUE(Q->FieldByName(QStringLiteral("n"))->IsNull());
  EXPECT_EQ(Q->FieldByName(QStringLiteral("again"))->AsString(), QStringLiteral("Привет; 'мир'!"));
  EXPECT_THROW(Q->Parameters()->ParamByName(QStringLiteral("nope")), EDatabaseError);

  // A typed text compared with numbers and texts of the table, as the forms do.
  auto P = Query(QStringLiteral("select id from dt_items where s_caption = :s_name or id = :id"));
  P->Parameters()->ParamByName(QStringLiteral("S_NAME"))->SetValue(QStringLiteral("Склад ГП"));
  P->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(1);
  P->Open();
  // The caption finds row 3 and the id finds row 1, so there are two.
  EXPECT_EQ(P->RecordCount(), 2);
}

// A guarded change that meets no row answers no row, not an error.
TEST_P(DataSetTest, ReturningThatMeetsNoRowAnswersAnEmptySet)
{
  for (const char* Text : {"delete from dt_items where id = :id returning id",
                           "update dt_items set qty = 1 where id = :id returning id"}) {
    SCOPED_TRACE(Text);
    auto Cmd = std::make_unique<TADOCommand>(nullptr);
    Cmd->SetConnection(Db.get());
    Cmd->SetCommandText(QString::fromLatin1(Text));
    // The fixture's ids end at 5, so neither statement meets a row.
    Cmd->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(999);
    auto Result = Cmd->Execute();
    // RETURNING describes a column even when no row comes back, so there must be a result object
    // with one field and no records.
    ASSERT_TRUE(Result);
    EXPECT_TRUE(Result->IsEmpty());
    EXPECT_EQ(Result->FieldCount(), 1);
  }
}

TEST_P(DataSetTest, CommandReturnsInsertedId)
{
  auto Cmd = std::make_unique<TADOCommand>(nullptr);
  Cmd->SetConnection(Db.get());
  Cmd->SetCommandText(QStringLiteral("insert into dt_items (s_caption, qty) values (:cap, :qty) returning id"));
  Cmd->Parameters()->ParamByName(QStringLiteral("cap"))->SetValue(QStringLiteral("Цех 'Б'"));
  Cmd->Parameters()->ParamByName(QStringLiteral("qty"))->SetValue(4);
  auto Result = Cmd->Execute();
  ASSERT_TRUE(Result);
  // Five rows with restarted serials make the new id 6. It is read from the rows that RETURNING
  // answered.
  EXPECT_EQ(Result->Fields()->Fields(0)->AsInteger(), 6);
  auto Plain = std::make_unique<TADOCommand>(nullptr);
  Plain->SetConnection(Db.get());
  Plain->SetCommandText(QStringLiteral("update dt_items set qty = 0 where id > 3"));
  Integer Affected = 0;
  // A plain update answers no rows, so the result pointer is null and the count comes through the
  // argument: ids 4, 5 and the new 6.
  EXPECT_FALSE(Plain->Execute(Affected));
  EXPECT_EQ(Affected, 3);
  auto Q = Query(QStringLiteral("delete from dt_items where id = :id"));
  Q->Parameters()->ParamByName(QStringLiteral("id"))->SetValue(6);
  EXPECT_EQ(Q->ExecSQL(), 1);
}

// A command's write whose count of rows no one read is told when the
// command runs again, is freed, or is asked for; a count read, a statement
// answering rows (RETURNING) and one that writes nothing are not.
TEST_P(DataSetTest, WriteWhoseRowCountIsUnreadIsTold)
{
  std::vector<std::string> Told;
  SetUnreadRowCountReporter([&](const TWriteReport& W) { Told.push_back(W.Sql.toStdString()); });
  // Runs a statement without looking at its count, which leaves that count unread for the next
  // step to tell.
  auto Run = [&](TADOCommand* Cmd, const char* Sql) {
    Cmd->SetCommandText(QString::fromLatin1(Sql));
    return Cmd->Execute();
  };
  auto Cmd = std::make_unique<TADOCommand>(nullptr);
  Cmd->SetConnection(Db.get());
  Run(Cmd.get(), "update dt_items set qty = 1 where id = 999");
  // A write is not told when it runs, since its caller may still ask for the count; it becomes due
  // with the next run.
  EXPECT_TRUE(Told.empty()) << "told before anyone could read it";
  Run(Cmd.get(), "delete from dt_items where id = 998");
  Run(Cmd.get(), "insert into dt_items (s_caption, qty) values ('x', 1)");
  // Reading the count settles this insert, so it is missing from the expected list.
  EXPECT_EQ(Cmd->RowsAffected(), 1);
  // The leading line break and the capital letter check that the text is still known as a write.
  // It is reported exactly as it was given.
  Run(Cmd.get(), "\n  Update dt_items set qty = 2 where id = 997");
  Integer Affected = -1;
  Cmd->SetCommandText(QStringLiteral("update dt_items set qty = 2 where id = 996"));
  // The overload with an argument hands the count over at once, so this update is not told either,
  // even though the count is 0.
  Cmd->Execute(Affected);
  EXPECT_EQ(Affected, 0);
  Run(Cmd.get(), "update dt_items set qty = 3 where id = 995 returning id");
  Run(Cmd.get(), "select count(*) from dt_items");
  Run(Cmd.get(), "merge into dt_items t using (select 994 as id) s on t.id = s.id when matched then delete");
  // Asks for what is due without running or freeing the command; the merge is told here.
  TellUnreadRowCounts();
  Run(Cmd.get(), "delete from dt_items where id = 993");
  // Freeing the command is the third occasion: the delete of id 993 is told now.
  Cmd.reset();
  // The reporter writes into a local of this test. With none installed, the unread write below
  // must pass quietly.
  SetUnreadRowCountReporter(nullptr);
  auto Untold = std::make_unique<TADOCommand>(nullptr);
  Untold->SetConnection(Db.get());
  Run(Untold.get(), "delete from dt_items where id = 992");
  Untold.reset();
  const std::vector<std::string> Expected = {
    "update dt_items set qty = 1 where id = 999", "delete from dt_items where id = 998",
    "\n  Update dt_items set qty = 2 where id = 997",
    "merge into dt_items t using (select 994 as id) s on t.id = s.id when matched then delete",
    "delete from dt_items where id = 993"};
  EXPECT_EQ(Told, Expected);
}

TEST_P(DataSetTest, BatchOpenedAsQueryRunsEveryStatement)
{
  auto Batch = Query(QStringLiteral("insert into dt_log (s_name) values ('x');\n"
                                    "insert into dt_log (s_name) values ('y');\n"
                                    "select count(*) as n from dt_log;"));
  // The batch writes, so it is opened inside a transaction. The inserts answer nothing, and the
  // rows shown are those of the select at the end, which already counts both inserts.
  Db->WriteInTransaction([&] { Batch->Open(); });
  EXPECT_EQ(Batch->FieldByName(QStringLiteral("n"))->AsInteger(), 2);
  // The count is that of the last statement: the first delete takes 'x', the second the one row
  // left. A sum would give 2.
  EXPECT_EQ(Db->Execute(QStringLiteral("delete from dt_log where s_name = 'x'; delete from dt_log")), 1);
}

// The guard's case: EXPECT_NONFATAL_FAILURE takes no local names.
static TADOQuery* WritingQuery = nullptr;
// Gives the macro a plain function to call; WritingQuery has to point to the query before it runs.
static void OpenWritingQuery() { WritingQuery->Open(); }

// A write no transaction was opened for (a query that inserts, opened as a
// list) is refused by the server and told by the test build's guard; the
// connection then runs it in a transaction of its own, once.
TEST_P(DataSetTest, WriteOutsideATransactionIsToldAndRunsInOneOfItsOwn)
{
  // Switches the guard on before the query is opened, as the failure expected below comes from it.
  qputenv("VELMORA_WRITE_GUARD", "1");
  testsupport::OdbcSession Check;
  auto Batch = Query(QStringLiteral("insert into dt_log (s_name) values ('x') returning id, s_name"));
  std::vector<bool> InTransaction;
  // Would collect whether a transaction was open at each reported write; it is expected to collect
  // nothing, because opening a query is not told to this reporter.
  SetWriteReporter([&](const TWriteReport&) { InTransaction.push_back(Db->InTransaction()); });
  WritingQuery = Batch.get();
  // Passes when the call raises exactly one non-fatal failure holding this text; that failure then
  // does not count against the test.
  EXPECT_NONFATAL_FAILURE(OpenWritingQuery(), "A write reached the driver outside a transaction: insert into dt_log");
  SetWriteReporter(nullptr);
  EXPECT_TRUE(InTransaction.empty()) << "a query's opening is no write path of the data layer";
  ASSERT_TRUE(Batch->Active());
  EXPECT_EQ(Batch->FieldByName(QStringLiteral("s_name"))->AsString(), QStringLiteral("x"));
  // The first attempt was refused and the second ran in a transaction, so there is one row and not
  // two.
  EXPECT_EQ(Check.Scalar("select count(*) from dt_log"), std::optional<std::string>("1"));
  EXPECT_FALSE(Db->InTransaction());
}

// A dataset's own insert, update and delete each run in a transaction of
// their own, told to the write reporter with the table; an update or a
// delete that meets more than one row (a table without a key, found by
// every value) writes nothing.
TEST_P(DataSetTest, OwnInsertUpdateDeleteRunInATransactionOfTheirOwn)
{
  testsupport::OdbcSession Check;
  std::vector<std::string> Told;
  SetWriteReporter([&](const TWriteReport& W) {
    // Indexed by the report's kind, so the order of the names must follow the order of that
    // enumeration. A write made with no transaction open gets " outside" added and would no longer
    // match the expected list.
    static const char* const Kinds[] = {"insert", "update", "delete", "command", "open"};
    Told.push_back(std::string(Kinds[W.Kind]) + " " + W.Table.toStdString() + (Db->InTransaction() ? "" : " outside"));
  });
  auto T = std::make_unique<TADOTable>(nullptr);
  T->SetConnection(Db.get());
  T->SetTableName(QStringLiteral("public.dt_items"));
  T->SetIndexFieldNames(QStringLiteral("id"));
  T->Open();
  T->Append();
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Новый"));
  T->Post();
  T->Edit();
  T->FieldByName(QStringLiteral("qty"))->SetAsInteger(8);
  T->Post();
  T->Delete();
  EXPECT_FALSE(Db->InTransaction());
  // The appended row was changed and then deleted, so the fixture's five are left.
  EXPECT_EQ(Check.Scalar("select count(*) from dt_items"), std::optional<std::string>("5"));

  // Two equal rows and no key: a search by every old value finds both, and there is no telling
  // which one was meant.
  Exec("drop table if exists dt_twins; create table dt_twins (s_name varchar(10)); "
       "insert into dt_twins values ('a'), ('a')");
  auto Twins = std::make_unique<TADOTable>(nullptr);
  Twins->SetConnection(Db.get());
  Twins->SetTableName(QStringLiteral("dt_twins"));
  Twins->Open();
  Twins->Edit();
  Twins->FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("b"));
  EXPECT_THROW(Twins->Post(), EDatabaseError);
  Twins->Cancel();
  EXPECT_THROW(Twins->Delete(), EDatabaseError);
  SetWriteReporter(nullptr);
  // Neither the post nor the delete may touch even one of the two.
  EXPECT_EQ(Check.Scalar("select string_agg(s_name, ',') from dt_twins"), std::optional<std::string>("a,a"));
  Exec("drop table dt_twins");
  // The twins are refused when their row is locked, before any write is sent.
  const std::vector<std::string> Expected = {"insert public.dt_items", "update public.dt_items",
                                             "delete public.dt_items"};
  EXPECT_EQ(Told, Expected);
}

// What a write with the link cut was told: "unknown" (the COMMIT went
// out), "lost" (nothing written) or "written".
static std::string WriteOutcome(const std::function<void()>& Write)
{
  // Errors of other kinds are not caught here and fail the test that called.
  try {
    Write();
  } catch (const ECommitOutcomeUnknown&) {
    return "unknown";
  } catch (const EConnectionLost&) {
    return "lost";
  }
  return "written";
}

// A dataset's own insert, update and delete with the link cut: after the
// statement ran and before COMMIT, nothing is written and the record stays
// to be posted again (then once); after COMMIT went out, the outcome is
// told as unknown (not as a lost link alone), the server has it once, and
// the record is not left to be posted a second time.
TEST_P(DataSetTest, OwnWritesWithTheLinkCutAreToldTruly)
{
  // Connects past the relay, so it can tell what the server really holds while the dataset's link
  // is cut.
  testsupport::OdbcSession Check;
  CommitCutRelay Relay;
  // Leads the fixture's connection through the relay, which can then break the link at a chosen
  // point. It has to be done before the table is opened over it.
  ConnectThrough(Db.get(), Relay);
  auto T = std::make_unique<TADOTable>(nullptr);
  T->SetConnection(Db.get());
  T->SetTableName(QStringLiteral("public.dt_items"));
  T->SetIndexFieldNames(QStringLiteral("id"));
  T->Open();
  // Where is put into the statement as it stands; an answer without a value gives "?", which
  // matches none of the expected counts.
  auto Count = [&](const char* Where) {
    return Check.Scalar(std::string("select count(*) from dt_items where ") + Where).value_or("?");
  };

  // Insert.
  T->Append();
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Резка"));
  // Armed for one write. The second Post below is not cut, connects again and goes through.
  Relay.CutAfterNextWrite();
  EXPECT_EQ(WriteOutcome([&] { T->Post(); }), "lost");
  EXPECT_TRUE(Relay.Cut());
  EXPECT_EQ(Count("s_caption = 'Резка'"), "0") << "written while told it was not";
  EXPECT_EQ(T->State(), dsInsert) << "what was typed is kept";
  T->Post();
  EXPECT_EQ(Count("s_caption = 'Резка'"), "1");
  T->Append();
  T->FieldByName(QStringLiteral("s_caption"))->SetAsString(QStringLiteral("Гибка"));
  Relay.CutAtNextCommit();
  EXPECT_EQ(WriteOutcome([&] { T->Post(); }), "unknown");
  EXPECT_TRUE(Relay.Cut());
  // The server has the row although the caller was not told so. Staying in dsInsert would invite a
  // second Post and a double row.
  EXPECT_EQ(T->State(), dsBrowse) << "left to be posted again";
  EXPECT_EQ(Count("s_caption = 'Гибка'"), "1");

  // Update.
  T->Close();
  T->Open();
  ASSERT_TRUE(T->Locate(QStringLiteral("id"), 1, {}));
  T->Edit();
  T->FieldByName(QStringLiteral("qty"))->SetAsInteger(40);
  Relay.CutAfterNextWrite();
  EXPECT_EQ(WriteOutcome([&] { T->Post(); }), "lost");
  EXPECT_EQ(Count("id = 1 and qty = 40"), "0");
  EXPECT_EQ(T->State(), dsEdit);
  // Another value than in the failed try, so the count below can come from this post alone.
  T->FieldByName(QStringLiteral("qty"))->SetAsInteger(41);
  Relay.CutAtNextCommit();
  EXPECT_EQ(WriteOutcome([&] { T->Post(); }), "unknown");
  EXPECT_EQ(T->State(), dsBrowse);
  EXPECT_EQ(Count("id = 1 and qty = 41"), "1");

  // Delete.
  T->Close();
  T->Open();
  ASSERT_TRUE(T->Locate(QStringLiteral("id"), 2, {}));
  Relay.CutAfterNextWrite();
  EXPECT_EQ(WriteOutcome([&] { T->Delete(); }), "lost");
  EXPECT_EQ(Count("id = 2"), "1");
  // The lost delete left the record in place, so the same row can be deleted again without looking
  // for it.
  Relay.CutAtNextCommit();
  EXPECT_EQ(WriteOutcome([&] { T->Delete(); }), "unknown");
  EXPECT_EQ(Count("id = 2"), "0");
  T->Close();
  // The relay is a local and goes before the fixture's connection, so the link is closed while the
  // relay is still there.
  Db->Close();
}

// A list's post and delete of a row it did not write itself, with the
// link cut after each statement they send (the row's lock, its reading
// again as the list shows it, the write) and with the COMMIT on its way:
// before the COMMIT nothing is written and the record stays as it was (the
// typed value kept, the row shown) to be written again, then once; after
// it the outcome is told as unknown and the server has it once.
TEST_P(DataSetTest, ListWritesWithTheLinkCutAfterEachStatementAreToldTruly)
{
  Exec("create schema if not exists dt_schema; drop table if exists dt_schema.item; drop table if exists dt_schema.kind; "
       "create table dt_schema.kind (id serial primary key, s_caption varchar(254)); "
       "create table dt_schema.item (id serial primary key, id_kind int4 references dt_schema.kind, "
       "s_caption varchar(254), qty int4); "
       "insert into dt_schema.kind (s_caption) values ('Лист')");
  testsupport::OdbcSession Check;
  CommitCutRelay Relay;
  ConnectThrough(Db.get(), Relay);
  auto Q = Query(QStringLiteral("select i.id, i.s_caption, i.qty, "
                                "(select k.s_caption from dt_schema.kind k where k.id = i.id_kind) as kind "
                                "from dt_schema.item i order by i.id"));
  // Gives the quantity as text, or 'gone' when the row is missing, so one query serves for both
  // posts and deletes.
  const std::string Row = "select coalesce((select qty::text from dt_schema.item where id = 1), 'gone')";
  // After names the point in the trace, Arm sets the relay for the next write, and Committed tells
  // whether the server will have carried the write out.
  struct TCut {
    const char* After;
    std::function<void()> Arm;
    bool Committed;
  };
  // The first two are found by a piece of the statement's text. If the dataset words its
  // statements otherwise, no cut takes place, and the check on Relay.Cut() fails.
  const TCut Cuts[] = {
    {"the row's lock", [&] { Relay.CutAfterStatement(" for update"); }, false},
    {"the row read again as the list shows it", [&] { Relay.CutAfterStatement(") as shown("); }, false},
    {"the write", [&] { Relay.CutAfterNextWrite(); }, false},
    {"the COMMIT sent", [&] { Relay.CutAtNextCommit(); }, true},
  };
  for (const bool Deleting : {false, true})
    for (const TCut& Cut : Cuts) {
      SCOPED_TRACE(std::string(Deleting ? "delete" : "post") + ", the link cut after " + Cut.After);
      // Put back with an explicit id, so each of the eight runs meets row 1 with quantity 5,
      // whatever the run before did to it.
      Check.Exec("delete from dt_schema.item; "
                 "insert into dt_schema.item (id, id_kind, s_caption, qty) values (1, 1, 'Лист 2 мм', 5)");
      // Opened anew so the row counts as read and not as written by this dataset, which is what
      // makes it compare the row before writing.
      Q->Close();
      Q->Open();
      const auto Write = [&] {
        if (Deleting) {
          Q->Delete();
          return;
        }
        // On the second try the record is still being edited from the first, and Edit is skipped.
        if (Q->State() != dsEdit)
          Q->Edit();
        Q->FieldByName(QStringLiteral("qty"))->SetAsInteger(9);
        Q->Post();
      };
      const std::optional<std::string> Written(Deleting ? "gone" : "9");
      Cut.Arm();
      EXPECT_EQ(WriteOutcome(Write), Cut.Committed ? "unknown" : "lost");
      EXPECT_TRUE(Relay.Cut()) << "no such statement was sent";
      // With the COMMIT under way the write is done, so trying again would be wrong; the run ends
      // after checking that the dataset does not offer it.
      if (Cut.Committed) {
        EXPECT_EQ(Check.Scalar(Row), Written);
        EXPECT_EQ(Q->State(), dsBrowse) << "left to be written again";
        continue;
      }
      EXPECT_EQ(Check.Scalar(Row), std::optional<std::string>("5")) << "written while told it was not";
      if (Deleting) {
        EXPECT_EQ(Q->RecordCount(), 1) << "the row is no longer shown";
      } else {
        EXPECT_EQ(Q->State(), dsEdit) << "what was typed is kept";
      }
      // The relay is not armed again, so the same call now goes through and must write once.
      EXPECT_EQ(WriteOutcome(Write), "written");
      EXPECT_EQ(Check.Scalar(Row), Written);
      EXPECT_EQ(Q->State(), dsBrowse);
    }
  Q->Close();
  Db->Close();
}

TEST_P(DataSetTest, FailedStatementInTransactionWritesNothing)
{
  testsupport::OdbcSession Check;
  Db->BeginTrans();
  EXPECT_TRUE(Db->InTransaction());
  Db->Execute(QStringLiteral("insert into dt_log (s_name) values ('a')"));
  // The name is unique, so the second 'a' fails and PostgreSQL puts the whole transaction into its
  // failed state.
  EXPECT_THROW(Db->Execute(QStringLiteral("insert into dt_log (s_name) values ('a')")), EOleException);
  // Committing after a failure must not look like success.
  EXPECT_THROW(Db->CommitTrans(), EOleException);
  EXPECT_FALSE(Db->InTransaction());
  EXPECT_EQ(Check.Scalar("select count(*) from dt_log"), std::optional<std::string>("0"));

  Db->BeginTrans();
  Db->Execute(QStringLiteral("insert into dt_log (s_name) values ('b')"));
  Db->RollbackTrans();
  Db->BeginTrans();
  Db->Execute(QStringLiteral("insert into dt_log (s_name) values ('c')"));
  Db->CommitTrans();
  // 'b' was rolled back and 'c' committed. That the second transaction works also shows that the
  // failed one left nothing open.
  EXPECT_EQ(Check.Scalar("select string_agg(s_name, ',') from dt_log"), std::optional<std::string>("c"));
}

TEST_P(DataSetTest, ServerErrorsCarryTheServerMessage)
{
  try {
    Db->Execute(QStringLiteral("select * from no_such_table"));
    FAIL() << "no error";
  } catch (const EOleException& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("no_such_table"))) << E.what();
    // 42P01 is PostgreSQL's code for an undefined table.
    EXPECT_EQ(E.SqlState(), QStringLiteral("42P01"));
  }
  auto Q = Query(QStringLiteral("select 1/0"));
  EXPECT_THROW(Q->Open(), EOleException);
  // The error comes while the rows are being asked for, and the query must not be left half open.
  EXPECT_FALSE(Q->Active());
}

// A lost link is told as such once; the next use connects again with the
// same account, and what was fetched stays readable meanwhile.
TEST_P(DataSetTest, LostConnectionIsToldThenReconnects)
{
  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  // Asked over the fixture's connection, so the number is that of the server process behind it.
  auto Pid = Query(QStringLiteral("select pg_backend_pid() as pid"));
  Pid->Open();
  const int Backend = Pid->FieldByName(QStringLiteral("pid"))->AsInteger();
  {
    testsupport::OdbcSession Admin;
    Admin.Exec("select pg_terminate_backend(" + std::to_string(Backend) + ")");
    // the server ends the session on its own time
    for (int I = 0; I < 100; ++I) {
      // Waits until the process has left the activity view, for at most 100 times 50 ms, about 5
      // seconds. Going on earlier could let the next statement still reach the old session.
      if (Admin.Scalar("select count(*) from pg_stat_activity where pid = " + std::to_string(Backend)) ==
          std::optional<std::string>("0"))
        break;
      QThread::msleep(50);
    }
  }
  // What was fetched stays readable.
  Items->Last();
  EXPECT_EQ(Items->FieldByName(QStringLiteral("id"))->AsInteger(), 5);
  // The first use after the loss must raise and not reconnect quietly, since the caller has to
  // learn that the session is gone.
  try {
    Db->Execute(QStringLiteral("select 1"));
    FAIL() << "a dead connection answered";
  } catch (const EConnectionLost& E) {
    EXPECT_FALSE(E.Message().isEmpty());
  }
  EXPECT_FALSE(Db->Connected());
  EXPECT_TRUE(Items->Active()) << "the datasets stay open on their rows";
  auto Again = Query(QStringLiteral("select 1 as one"));
  // Nothing connects by hand here: opening the query does it.
  Again->Open();
  EXPECT_TRUE(Db->Connected());
  EXPECT_EQ(Again->FieldByName(QStringLiteral("one"))->AsInteger(), 1);
}

TEST_P(DataSetTest, CalculatedAndLookupFields)
{
  auto Kinds = Query(QStringLiteral("select 1 as kid, 'Склад' as kname union all select 3, 'Цех'"));
  Kinds->Open();
  auto Items = std::make_unique<TADOQuery>(nullptr);
  Items->SetConnection(Db.get());
  Items->SQL()->SetText(QStringLiteral("select id, qty, price from dt_items order by id"));
  // Fields made before opening replace the automatic ones. They are owned by the dataset, so
  // nothing here deletes them.
  for (const char* Name : {"id", "qty"}) {
    auto* F = new TIntegerField(Items.get());
    F->SetFieldName(QString::fromLatin1(Name));
    F->SetDataSet(Items.get());
  }
  auto* Price = new TBCDField(Items.get());
  Price->SetFieldName(QStringLiteral("price"));
  Price->SetPrecision(15);
  Price->SetDataSet(Items.get());
  auto* Total = new TFloatField(Items.get());
  Total->SetFieldName(QStringLiteral("total"));
  Total->SetFieldKind(fkCalculated);
  Total->SetDataSet(Items.get());
  auto* KindName = new TWideStringField(Items.get());
  KindName->SetFieldName(QStringLiteral("kind"));
  // The row's qty is looked for in kid of the other dataset, and kname of the row found is shown.
  KindName->SetFieldKind(fkLookup);
  KindName->SetLookupDataSet(Kinds.get());
  KindName->SetKeyFields(QStringLiteral("qty"));
  KindName->SetLookupKeyFields(QStringLiteral("kid"));
  KindName->SetLookupResultField(QStringLiteral("kname"));
  KindName->SetDataSet(Items.get());
  int Calls = 0;
  // Runs for the record being fetched. It may set the calculated field although the dataset is not
  // in edit mode, which the assignment further down may not.
  Items->OnCalcFields = [&](TDataSet* D) {
    ++Calls;
    D->FieldByName(QStringLiteral("total"))->SetAsFloat(D->FieldByName(QStringLiteral("qty"))->AsFloat() *
                                                        D->FieldByName(QStringLiteral("price"))->AsFloat());
  };
  Items->Open();
  EXPECT_FALSE(Items->DefaultFields());
  // Three data fields, one calculated and one lookup field.
  EXPECT_EQ(Items->FieldCount(), 5);
  // Row 1 has quantity 3 and price 10.5, which makes 31.5, and kid 3 is "Цех". Row 2 has quantity
  // 1, "Склад"; row 3 has 7, which no kid matches, so its lookup is null.
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 31.5);
  EXPECT_EQ(KindName->AsString(), QStringLiteral("Цех"));
  Items->Next();
  EXPECT_EQ(KindName->AsString(), QStringLiteral("Склад"));
  Items->Next();
  EXPECT_TRUE(KindName->IsNull());
  EXPECT_GT(Calls, 0);
  EXPECT_THROW(Total->SetAsFloat(1), EDatabaseError);   // not in edit mode
  Items->Close();
  // The handler refers to Calls, which is declared later than Items and would go first; freeing
  // the dataset here keeps the two in order.
  Items.reset();
}

// With LookupCache the lookup dataset is read once, on first use: fetching
// records moves it no more, and an edit there shows only after
// RefreshLookupList. Without the cache each record looks its key up afresh.
TEST_P(DataSetTest, LookupCacheReadsTheLookupDataSetOnce)
{
  // The restarted serial gives these names ids 1, 2 and 3, the values that qty is matched with.
  Exec("insert into dt_log (s_name) values ('штука'), ('килограмм'), ('метр')");
  auto Units = Query(QStringLiteral("select id, s_name from dt_log order by id"));
  Units->Open();
  int UnitScrolls = 0;
  // Counts the moves of the lookup dataset, which shows from outside whether it was read or the
  // cache answered.
  Units->AfterScroll = [&](TDataSet*) { ++UnitScrolls; };
  auto Items = Query(QStringLiteral("select id, qty from dt_items order by id"));
  for (const char* Name : {"id", "qty"}) {
    auto* F = new TIntegerField(Items.get());
    F->SetFieldName(QString::fromLatin1(Name));
    F->SetDataSet(Items.get());
  }
  auto* Unit = new TWideStringField(Items.get());
  Unit->SetFieldName(QStringLiteral("unit"));
  Unit->SetFieldKind(fkLookup);
  Unit->SetLookupDataSet(Units.get());
  Unit->SetKeyFields(QStringLiteral("qty"));
  Unit->SetLookupKeyFields(QStringLiteral("id"));
  Unit->SetLookupResultField(QStringLiteral("s_name"));
  Unit->SetLookupCache(true);
  Unit->SetDataSet(Items.get());
  // Walks the items and collects what the lookup field shows, an empty string where the key is
  // missing or null.
  auto UnitsShown = [&] {
    std::vector<String> Names;
    for (Items->First(); !Items->Eof(); Items->Next())
      Names.push_back(Unit->AsString());
    return Names;
  };
  const std::vector<String> Before = {QStringLiteral("метр"), QStringLiteral("штука"), String(),
                                      QStringLiteral("килограмм"), String()};   // qty 3, 1, 7, 2, null

  Items->Open();
  EXPECT_EQ(UnitsShown(), Before);
  const int Read = UnitScrolls;
  // Reading the list passes three units, so at least three scrolls are heard; the exact number is
  // left open.
  EXPECT_GE(Read, 3) << "the list is read from the lookup dataset";
  EXPECT_EQ(UnitsShown(), Before);
  EXPECT_EQ(UnitScrolls, Read) << "records fetched again leave the lookup dataset alone";
  // Filling the cache moved the lookup dataset through its rows, and it must be back on the record
  // it had.
  EXPECT_EQ(Units->RecNo(), 1);

  ASSERT_TRUE(Units->Locate(QStringLiteral("id"), 2, {}));
  Units->Edit();
  Units->FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("кг"));
  Units->Post();
  EXPECT_EQ(UnitsShown(), Before) << "the cached list stands until it is refreshed";
  // Reads the lookup dataset again. Just the fourth item, with quantity 2, points to the renamed
  // unit.
  Unit->RefreshLookupList();
  std::vector<String> After = Before;
  After[3] = QStringLiteral("кг");
  EXPECT_EQ(UnitsShown(), After);

  Items->Close();
  // Switched while the items are closed, so the rows fetched after reopening go without the cache
  // from the start.
  Unit->SetLookupCache(false);
  Items->Open();
  Units->Locate(QStringLiteral("id"), 3, {});
  Units->Edit();
  Units->FieldByName(QStringLiteral("s_name"))->SetAsString(QStringLiteral("м"));
  Units->Post();
  // Item 1 has quantity 3 and shows the unit renamed last; no refresh was asked for this time.
  After[0] = QStringLiteral("м");
  EXPECT_EQ(UnitsShown(), After) << "without the cache each record sees the lookup dataset as it is";
}

TEST_P(DataSetTest, OnFilterRecordNarrowsTheRows)
{
  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  // The handler sets Accept for the row that D stands on for the moment. Row 5 passes by the
  // percent sign in its note and row 1 by its id.
  Items->SetOnFilterRecord([](TDataSet* D, bool& Accept) {
    Accept = D->FieldByName(QStringLiteral("note"))->AsString().contains(u'%') ||
             D->FieldByName(QStringLiteral("id"))->AsInteger() == 1;
  });
  EXPECT_EQ(Items->RecordCount(), 5);   // not filtered yet
  Items->SetFilteredValue(true);
  EXPECT_EQ(Ids(Items.get()), (std::vector<int>{1, 5}));
  // Text filter and handler both have to agree: the text now drops row 1, and row 5 is left.
  Items->SetFilter(QStringLiteral("id > 1"));
  EXPECT_EQ(Ids(Items.get()), (std::vector<int>{5}));
}

TEST_P(DataSetTest, RequeryShowsNewRowsFromTheFirst)
{
  auto Items = Query(QStringLiteral("select * from dt_items order by id"));
  Items->Open();
  Items->Last();
  // Inserted from another session, so the open dataset cannot know of the row until it asks the
  // server again.
  Exec("insert into dt_items (s_caption) values ('Ещё')");
  Items->Requery();
  EXPECT_EQ(Items->RecordCount(), 6);
  // The dataset was on the last record before; a requery does not keep the place.
  EXPECT_EQ(Items->RecNo(), 1);
  Items->Close();
  Items->Open();
  EXPECT_EQ(Items->RecordCount(), 6);
}

// Runs the suite's parameterized tests once for each kind, with KindName supplying the ending of
// the name.
INSTANTIATE_TEST_SUITE_P(Kinds, DataSetTest, ::testing::Values(TKind::DataSource, TKind::Driver), KindName);

// ---------------------------------------------------------------------------
// Connection strings against the real driver

class ConnectionStringTest : public ::testing::TestWithParam<TKind> {
protected:
  // The account's password holds the characters that part or enclose values in a connection
  // string, and one sequence that URL decoding would change. Made once, as both tests log in with
  // it.
  static void SetUpTestSuite()
  {
    OddUser = std::make_unique<testsupport::TestLogin>("dt_odd_user", "p;a}}s{s+%41 x");
    Exec("grant connect on database velmora to dt_odd_user");
  }
  // The member is static and would otherwise live until the program ends.
  static void TearDownTestSuite() { OddUser.reset(); }
  static inline std::unique_ptr<testsupport::TestLogin> OddUser;
};

TEST_P(ConnectionStringTest, PasswordWithSeparatorsAndBracesWorks)
{
  TADOConnection C(nullptr);
  C.SetConnectionString(ConnectionStringFor(GetParam(), QStringLiteral("dt_odd_user"),
                                            QStringLiteral("p;a}}s{s+%41 x")));
  C.Open();
  auto Q = std::make_unique<TADOQuery>(nullptr);
  Q->SetConnection(&C);
  // The server itself is asked which account and database the session has, so a string read
  // wrongly cannot pass by merely connecting somewhere.
  Q->SQL()->SetText(QStringLiteral("select current_user::text as u, current_database()::text as db"));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(QStringLiteral("u"))->AsString(), QStringLiteral("dt_odd_user"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("db"))->AsString(), QStringLiteral("velmora"));
  // The account can also be given apart from the string.
  TADOConnection D(nullptr);
  // The string names an account that must not be used: the one given to Open has to take its
  // place.
  D.SetConnectionString(ConnectionStringFor(GetParam(), QStringLiteral("nobody"), QStringLiteral("wrong")));
  D.Open(QStringLiteral("dt_odd_user"), QStringLiteral("p;a}}s{s+%41 x"));
  EXPECT_TRUE(D.Connected());
}

TEST_P(ConnectionStringTest, TypedTextAddsNoAttribute)
{
  struct Case { const char* Login; const char* Password; };
  // The login or the password tries to close its value and add a Database of its own. The last
  // pair sets braces around a real login, which must then be taken as part of the name.
  const Case Cases[] = {
    {"x;Database=postgres", "whatever"},
    {"x};Database=postgres;UID={", "p"},
    {"dt_odd_user", "wrong;Database=postgres"},
    {"{dt_odd_user}", "p;a}}s{s+%41 x"},
  };
  for (const Case& Cs : Cases) {
    SCOPED_TRACE(Cs.Login);
    TADOConnection C(nullptr);
    C.SetConnectionString(ConnectionStringFor(GetParam(), QString::fromUtf8(Cs.Login),
                                              QString::fromUtf8(Cs.Password)));
    // Either the server refuses the account, or the session is in the
    // database the string names, as the account given.
    try {
      C.Open();
    } catch (const EOleException&) {
      // A refusal is a good outcome too, since the odd text was then taken as a name or password
      // that does not exist.
      continue;
    }
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(&C);
    Q->SQL()->SetText(QStringLiteral("select current_user::text as u, current_database()::text as db"));
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("db"))->AsString(), QStringLiteral("velmora"));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("u"))->AsString(), QString::fromUtf8(Cs.Login));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConnectionStringTest, ::testing::Values(TKind::DataSource, TKind::Driver),
                         KindName);

TEST(AdoConnectionString, BothFormsBecomeQuotedOdbcStrings)
{
  // The password holds the separator and both kinds of quote, so it comes through whole only if
  // quoting and parsing agree.
  const QString Ole = QStringLiteral("Provider=MSDASQL.1;Password=") + QuoteConnectionValue(QStringLiteral("a;\"b'")) +
                      QStringLiteral(";Persist Security Info=True;User ID=sys;Data Source=velmora_dev");
  auto Attrs = odbc::ParseOdbcConnectionString(OdbcConnectionString(Ole));
  auto Value = [&](const char* Key) {
    for (const auto& A : Attrs)
      if (A.Key.compare(QLatin1String(Key), Qt::CaseInsensitive) == 0)
        return A.Value;
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(Value("DSN"), QStringLiteral("velmora_dev"));
  EXPECT_EQ(Value("UID"), QStringLiteral("sys"));
  EXPECT_EQ(Value("PWD"), QStringLiteral("a;\"b'"));
  // Added by the conversion, as the string given does not have it; Provider means nothing to ODBC
  // and is left out.
  EXPECT_EQ(Value("BoolsAsChar"), QStringLiteral("1"));
  EXPECT_EQ(Value("Provider"), QStringLiteral("<none>"));
  const QString Drv = QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=db;SERVER=srv;PORT=5432;UID=") +
                      QuoteOdbcConnectionValue(QStringLiteral("u;x=1")) + QStringLiteral(";PWD=p;LFConversion=1");
  Attrs = odbc::ParseOdbcConnectionString(OdbcConnectionString(Drv));
  EXPECT_EQ(Value("DRIVER"), QStringLiteral("PostgreSQL UNICODE"));
  EXPECT_EQ(Value("UID"), QStringLiteral("u;x=1"));   // one attribute; the driver keeps the braces
  EXPECT_EQ(Value("x"), QStringLiteral("<none>"));
  // The string says 1. The conversion sets it to 0, so that line ends are not rewritten on their
  // way.
  EXPECT_EQ(Value("LFConversion"), QStringLiteral("0"));
  // A quote that is not closed leaves no way to tell where the password ends, so the string is
  // refused.
  EXPECT_THROW(OdbcConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=\"open")), EOleException);
}

// ---------------------------------------------------------------------------
// Components and persistent fields from a form description

class TDataModuleT : public TComponent {
  VELMORA_CLASS(TDataModuleT)
public:
  explicit TDataModuleT(TComponent* AOwner) : TComponent(AOwner) {}
  // The form text refers to this method by name, so the name must match the one registered in the
  // test. It sets a field of the record being calculated, for instance 40.5 for a price of 20.25.
  void departmentCalcFields(TDataSet* DataSet)
  {
    DataSet->FieldByName(QStringLiteral("twice"))
        ->SetAsFloat(DataSet->FieldByName(QStringLiteral("price"))->AsFloat() * 2);
  }
};

// The place marked %1 takes the connection string, quotes included. The references between the
// objects go by name, the parameter brings its value with it, and the label is written as
// character codes, which read as "Наименование".
static const char* const DataModuleText = R"(object DataModuleT: TDataModuleT
  object ADO_DB: TADOConnection
    ConnectionString = %1
    LoginPrompt = False
    Connected = True
  end
  object department: TADOQuery
    Connection = ADO_DB
    CursorType = ctStatic
    OnCalcFields = departmentCalcFields
    Parameters = <
      item
        Name = 'min_id'
        DataType = ftInteger
        Size = -1
        Value = 2
      end>
    SQL.Strings = (
      'select id, s_caption, price'
      'from dt_form where id >= :min_id order by id')
    object departmentid: TAutoIncField
      FieldName = 'id'
      ReadOnly = True
    end
    object departments_caption: TWideStringField
      DisplayLabel = #1053#1072#1080#1084#1077#1085#1086#1074#1072#1085#1080#1077
      FieldName = 's_caption'
      Size = 254
    end
    object departmentprice: TBCDField
      FieldName = 'price'
      DisplayFormat = '#0.00'
      Precision = 15
    end
    object departmenttwice: TFloatField
      FieldKind = fkCalculated
      FieldName = 'twice'
      Calculated = True
    end
  end
  object DataSource1: TDataSource
    DataSet = department
  end
end
)";

TEST(DataSetForm, ComponentsAndPersistentFieldsFromDescription)
{
  RegisterADOClasses();
  // The class and its handler must be known before the text is read, or the OnCalcFields line
  // could not be tied to the method.
  RegisterClassInfo<TDataModuleT, TComponent>("TDataModuleT")
    .Handler("departmentCalcFields", &TDataModuleT::departmentCalcFields);
  RegisterClass(TDataModuleT::StaticClass());
  Exec("drop table if exists dt_form; create table dt_form (id serial primary key, s_caption varchar(254), "
       "price numeric(15,4)); insert into dt_form (s_caption, price) values ('a', 1), ('b', 20.25), ('c', 3.5)");
  QString Cs = ConnectionStringFor(TKind::DataSource, FromStd(testsupport::UserName()), FromStd(testsupport::Password()));
  // The string is put between single quotes in the form text, where a quote inside has to be
  // doubled.
  Cs.replace(u'\'', QLatin1String("''"));
  TDataModuleT Module(nullptr);
  ReadComponentFromText(QString::fromUtf8(DataModuleText).arg(u'\'' + Cs + u'\''), &Module);

  auto* Db = dynamic_cast<TADOConnection*>(Module.FindComponent(QStringLiteral("ADO_DB")));
  auto* Department = dynamic_cast<TADOQuery*>(Module.FindComponent(QStringLiteral("department")));
  auto* Source = dynamic_cast<TDataSource*>(Module.FindComponent(QStringLiteral("DataSource1")));
  ASSERT_TRUE(Db && Department && Source);
  EXPECT_TRUE(Db->Connected());   // stored as connected: opened when loading ended
  EXPECT_EQ(Source->DataSet(), Department);
  EXPECT_EQ(Department->Connection(), Db);
  // The four fields come from the description and are there before the query has been opened.
  ASSERT_EQ(Department->FieldCount(), 4);
  EXPECT_EQ(Department->Fields()->Fields(1)->DisplayLabel(), QStringLiteral("Наименование"));
  EXPECT_EQ(Department->Parameters()->ParamByName(QStringLiteral("MIN_ID"))->Value().AsInteger(), 2);

  Department->Open();
  EXPECT_FALSE(Department->DefaultFields());
  // The stored parameter value 2 leaves ids 2 and 3 of the three rows.
  EXPECT_EQ(Department->RecordCount(), 2);
  // The dot in the display format stands for the decimal separator in use, which is a comma here.
  EXPECT_EQ(Department->FieldByName(QStringLiteral("price"))->DisplayText(), QStringLiteral("20,25"));
  // The second price doubled; after Next the third, 3.5, gives 7.
  EXPECT_DOUBLE_EQ(Department->FieldByName(QStringLiteral("twice"))->AsFloat(), 40.5);
  EXPECT_TRUE(Department->FieldByName(QStringLiteral("id"))->ReadOnly());
  Department->Next();
  EXPECT_DOUBLE_EQ(Department->FieldByName(QStringLiteral("twice"))->AsFloat(), 7.0);
  Department->Close();
  // A persistent field that the statement lacks is reported by name.
  Department->SQL()->SetText(QStringLiteral("select id, price from dt_form"));
  try {
    Department->Open();
    FAIL() << "opened without s_caption";
  } catch (const EDatabaseError& E) {
    // The message begins with the component's name and gives the field by its display label, not
    // by the column name s_caption.
    EXPECT_EQ(E.Message(), QStringLiteral("department: Field 'Наименование' not found"));
  }
  EXPECT_FALSE(Department->Active());
}
