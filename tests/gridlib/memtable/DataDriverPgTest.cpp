// DataDriverPgTest.cpp: data drivers against the test server: rows read into
// a storage, edited, inserted and deleted with cached updates, and applied
// through a PostgreSQL driver with bound parameters; rows changed by another
// connection in between come back as conflicts, never as applied changes.
#include "MemTableTestSupport.h"
#include "PgSQLDataDriver.h"

#include "gridlib/memtable/MemTableEh.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using testsupport::OdbcSession;

class DataDriverPg : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterADOClasses();
    Other.Exec("drop table if exists mt_drv_items");
    Other.Exec("create table mt_drv_items (id int4 primary key, name varchar(40) not null, price numeric(10,2) not null,"
               " note text)");
    Other.Exec("insert into mt_drv_items values (1, 'Болт', 1.50, 'a'), (2, 'Гайка', 0.75, 'b'),"
               " (3, 'Шайба', 0.10, null), (4, 'Винт', 2.00, 'd')");
    Db.SetLoginPrompt(false);
    Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
    Db.Open();
  }
  void TearDown() override
  {
    Db.Close();
    Other.Exec("drop table if exists mt_drv_items");
  }
  std::vector<testsupport::Row> ServerRows()
  {
    return Other.Rows("select id::text, name, price::text from mt_drv_items order by id");
  }
  // Updates check the values read, so a row someone else changed is not
  // overwritten; inserts and deletes are generated.
  static void WriteItems(TCustomSQLDataDriverEh& Driver)
  {
    Driver.SetUpdateSQL(QStringLiteral(
      "update mt_drv_items set name = :name, price = :price"
      " where id = :OLD_id and name = :OLD_name and price = :OLD_price"));
    Driver.SetGetrecSQL(QStringLiteral("select id, name, price from mt_drv_items where id = :OLD_id"));
    TDynaSQLParamsEh* Dyna = Driver.DynaSQLParams();
    Dyna->SetUpdateTable(QStringLiteral("mt_drv_items"));
    Dyna->SetKeyFields(QStringLiteral("id"));
    Dyna->SetUpdateFields(QStringLiteral("name, price"));
    Dyna->SetOptions({dsoDynamicSQLInsertEh, dsoDynamicSQLDeleteEh});
  }
  // Every row of the driver's select, in a storage with cached updates.
  static std::unique_ptr<TMemTableDataEh> ReadAllCached(TCustomSQLDataDriverEh& Driver)
  {
    auto Data = mttest::NewStorage();
    Driver.BuildDataStruct(Data->DataStruct());
    Driver.GetDataReader();
    Driver.ReadData(Data.get(), -1);
    Data->RecordsList()->SetCachedUpdates(true);
    return Data;
  }
  static TMemoryRecordEh* RecById(TMemTableDataEh* Data, int Id)
  {
    TRecordsListEh* L = Data->RecordsList();
    for (Integer I = 0; I < L->Count(); ++I)
      if (L->Rec(I)->GetDataValues(QStringLiteral("id"), dvvValueEh).AsInteger() == Id)
        return L->Rec(I);
    return nullptr;
  }
  static void Edit(TMemoryRecordEh* R, const char* Field, const Variant& V)
  {
    R->Edit();
    R->SetDataValues(QString::fromUtf8(Field), dvvValueEh, V);
    R->Post();
  }

  OdbcSession Other;   // the second user
  TADOConnection Db{nullptr};
};

using testsupport::Row;
Row R3(const char* A, const char* B, const char* C) { return {std::string(A), std::string(B), std::string(C)}; }

TEST_F(DataDriverPg, CachedUpdatesReachTheServerAndConflictsAreReported)
{
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetSelectSQL(QStringLiteral("select id, name, price from mt_drv_items %Filter% %SortOrder%"));
  Driver.MacroVars()->SetSpecMacrosUsages({smuUseFilterMacroEh, smuFilterAsWhereClauseEh, smuUseSortOrderMacroEh,
                                           smuSortOrderAsOrderByClauseEh});
  Driver.ApplyFilterText(QStringLiteral("name <> 'Винт'"));
  Driver.ApplyOrderByText(QStringLiteral("id"));
  WriteItems(Driver);

  auto Data = mttest::NewStorage();
  Driver.BuildDataStruct(Data->DataStruct());
  ASSERT_EQ(Data->DataStruct()->Count(), 3);
  ASSERT_NE(Driver.GetDataReader(), nullptr);
  EXPECT_EQ(Driver.ReadData(Data.get(), 1), 1);
  EXPECT_FALSE(Driver.ProviderEOF());
  EXPECT_EQ(Driver.ReadData(Data.get(), -1), 2);
  EXPECT_TRUE(Driver.ProviderEOF());
  EXPECT_EQ(Driver.ReadData(Data.get(), -1), 0);
  ASSERT_EQ(Data->RecordsList()->Count(), 3);   // the filter left "Винт" out

  TRecordsListEh* List = Data->RecordsList();
  List->SetCachedUpdates(true);
  Edit(RecById(Data.get(), 1), "name", QStringLiteral("Болт М8; it's fine"));
  Edit(RecById(Data.get(), 2), "price", 0.80);
  List->DeleteRecord(RecById(Data.get(), 3)->Index());
  TMemoryRecordEh* New = List->NewRecord();
  New->SetDataValues(QStringLiteral("id"), dvvValueEh, 5);
  New->SetDataValues(QStringLiteral("name"), dvvValueEh, QStringLiteral("Заклёпка'); delete from mt_drv_items; --"));
  New->SetDataValues(QStringLiteral("price"), dvvValueEh, 0.05);
  List->AddRecord(New);

  // Meanwhile the second user changes row 2.
  Other.Exec("update mt_drv_items set price = 9.99 where id = 2");

  std::vector<TMemoryRecordEh*> Conflicts;
  Driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* Rec, TUpdateErrorActionEh& Action) {
    Conflicts.push_back(Rec);
    Action = ueaCountinueSkip;
  };
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 3);
  TMemoryRecordEh* Two = RecById(Data.get(), 2);
  EXPECT_EQ(Conflicts, std::vector<TMemoryRecordEh*>{Two});
  ASSERT_EQ(List->DeltaList().size(), 1u);
  EXPECT_EQ(Two->UpdateStatus(), usModified);
  ASSERT_NE(Two->UpdateError(), nullptr);
  EXPECT_EQ(ServerRows(), (std::vector<Row>{R3("1", "Болт М8; it's fine", "1.50"), R3("2", "Гайка", "9.99"),
                                            R3("4", "Винт", "2.00"),
                                            R3("5", "Заклёпка'); delete from mt_drv_items; --", "0.05")}));

  // The user takes the server's row and writes the change again.
  Driver.RefreshRecord(Two);
  EXPECT_DOUBLE_EQ(Two->GetDataValues(QStringLiteral("price"), dvvOldValueEh).AsDouble(), 9.99);
  EXPECT_DOUBLE_EQ(Two->GetDataValues(QStringLiteral("price"), dvvValueEh).AsDouble(), 0.80);
  Conflicts.clear();
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 1);
  EXPECT_TRUE(Conflicts.empty());
  EXPECT_FALSE(List->HasCachedChanges());
  EXPECT_EQ(ServerRows()[1], R3("2", "Гайка", "0.80"));

  // A row deleted by the other user: the default answer raises and keeps the
  // change in the log.
  Driver.OnUpdateError = nullptr;
  Edit(RecById(Data.get(), 1), "price", 3.25);
  Other.Exec("delete from mt_drv_items where id = 1");
  EXPECT_THROW(Driver.ApplyUpdates(Data.get()), EUpdateConflictEh);
  EXPECT_EQ(List->DeltaList().size(), 1u);
  EXPECT_EQ(RecById(Data.get(), 1)->UpdateStatus(), usModified);
}

TEST_F(DataDriverPg, GeneratedUpdatesQuoteNamesAndSkipUnchangedFields)
{
  Other.Exec("drop table if exists \"mt drv Order\"");
  Other.Exec("create table \"mt drv Order\" (\"Id\" int4 primary key, \"order\" varchar(20), qty int4)");
  Other.Exec("insert into \"mt drv Order\" values (1, 'x', 5)");
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetSelectSQL(QStringLiteral("select \"Id\", \"order\", qty from \"mt drv Order\""));
  TDynaSQLParamsEh* Dyna = Driver.DynaSQLParams();
  Dyna->SetUpdateTable(QStringLiteral("mt drv Order"));
  Dyna->SetKeyFields(QStringLiteral("Id"));
  Dyna->SetUpdateFieldListSource(tflsDataBaseSchemaEh);
  Dyna->SetSkipUnchangedFields(true);
  Dyna->SetOptions({dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh});

  auto Data = ReadAllCached(Driver);
  TRecordsListEh* List = Data->RecordsList();
  ASSERT_EQ(List->Count(), 1);
  TMemoryRecordEh* Rec = List->Rec(0);
  Edit(Rec, "qty", 7);
  const Integer Before = Driver.Executed();
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 1);
  EXPECT_EQ(Driver.Executed() - Before, 1);
  EXPECT_EQ(Driver.ServiceCommand()->CommandText()->ToStringList(),
            QStringList({"update \"mt drv Order\"", "set", " \"qty\" = :qty", "where", " \"Id\" = :OLD_Id and",
                         " \"qty\" = :OLD_qty"}));
  EXPECT_EQ(Other.Rows("select \"order\", qty::text from \"mt drv Order\""), (std::vector<Row>{{"x", "7"}}));

  // Edited back and forth: nothing to write, nothing executed.
  Edit(Rec, "qty", 8);
  Edit(Rec, "qty", 7);
  const Integer Again = Driver.Executed();
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 1);
  EXPECT_EQ(Driver.Executed(), Again);
  Other.Exec("drop table \"mt drv Order\"");
}

// Generated statements find the row by its key and by the values read: a
// change another user committed in between is a conflict, and the record
// keeps what this user typed; a change to a column this user does not write
// stays on the server.
TEST_F(DataDriverPg, GeneratedStatementsDoNotOverwriteAnotherUsersChange)
{
  Other.Exec("drop table if exists mt_drv_lost");
  struct TCase {
    const char* Name;
    bool SkipUnchanged;
    const char* Version;        // SpecParams VERSION_FIELD
    const char* MyField;        // this user's edit (nullptr: a delete)
    const char* OtherChange;    // the second user's committed statement
    bool Conflict;
    const char* ServerAfter;    // name|qty|note|ver of row 1 afterwards
  };
  const TCase Cases[] = {
    {"another column changed, all columns written", false, "", "name", "update mt_drv_lost set qty = 99", true,
     "x|99||1"},
    {"the same column changed, changed columns written", true, "", "qty", "update mt_drv_lost set qty = 99", true,
     "x|99||1"},
    {"another column changed, changed columns written", true, "", "name", "update mt_drv_lost set qty = 99",
     false, "mine|99||1"},
    {"a Null read and then filled", false, "", "name", "update mt_drv_lost set note = 'n'", true, "x|5|n|1"},
    {"nothing changed in between", false, "", "name", "select 1", false, "mine|5||1"},
    {"deleted after the other's change", false, "", nullptr, "update mt_drv_lost set qty = 99", true, "x|99||1"},
    {"deleted, nothing changed in between", false, "", nullptr, "select 1", false, ""},
    {"a version column stands for the values", true, "ver", "name",
     "update mt_drv_lost set note = 'n', ver = ver + 1", true, "x|5|n|2"},
    {"a version column unchanged", true, "ver", "name", "select 1", false, "mine|5||1"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Other.Exec("create table mt_drv_lost (id int4 primary key, name varchar(20), qty int4, note varchar(20),"
               " ver int4 not null default 1)");
    Other.Exec("insert into mt_drv_lost (id, name, qty) values (1, 'x', 5)");
    mttest::TPgSQLDataDriver Driver(nullptr, &Db);
    Driver.SetSelectSQL(QStringLiteral("select id, name, qty, note, ver from mt_drv_lost"));
    TDynaSQLParamsEh* Dyna = Driver.DynaSQLParams();
    Dyna->SetUpdateTable(QStringLiteral("mt_drv_lost"));
    Dyna->SetKeyFields(QStringLiteral("id"));
    Dyna->SetUpdateFields(QStringLiteral("name, qty, note"));
    Dyna->SetSkipUnchangedFields(C.SkipUnchanged);
    Dyna->SetOptions({dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh});
    Driver.SpecParams()->SetValues(QStringLiteral("VERSION_FIELD"), QString::fromUtf8(C.Version));
    auto Data = ReadAllCached(Driver);
    TRecordsListEh* List = Data->RecordsList();
    ASSERT_EQ(List->Count(), 1);
    TMemoryRecordEh* Rec = List->Rec(0);
    const bool Deleting = C.MyField == nullptr;
    if (Deleting)
      List->DeleteRecord(0);
    else if (QByteArray(C.MyField) == "qty")
      Edit(Rec, "qty", 7);
    else
      Edit(Rec, C.MyField, QStringLiteral("mine"));

    Other.Exec(C.OtherChange);   // the second user, committed

    std::vector<TMemoryRecordEh*> Conflicts;
    Driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R, TUpdateErrorActionEh& Action) {
      Conflicts.push_back(R);
      Action = ueaCountinueSkip;
    };
    Driver.ApplyUpdates(Data.get());
    EXPECT_EQ(Conflicts.size(), C.Conflict ? 1u : 0u);
    const auto Rows = Other.Rows("select name || '|' || qty || '|' || coalesce(note, '') || '|' || ver"
                                 " from mt_drv_lost");
    EXPECT_EQ(Rows.empty() ? std::string() : Rows[0][0].value_or("NULL"), std::string(C.ServerAfter));
    if (C.Conflict) {
      // The change stays in the log as typed, with its error.
      ASSERT_EQ(List->DeltaList().size(), 1u);
      EXPECT_EQ(Rec->UpdateStatus(), Deleting ? usDeleted : usModified);
      EXPECT_NE(Rec->UpdateError(), nullptr);
      if (!Deleting && QByteArray(C.MyField) == "qty") {
        EXPECT_EQ(Rec->GetDataValues(QStringLiteral("qty"), dvvValueEh).AsInteger(), 7);
      } else if (!Deleting) {
        EXPECT_EQ(Rec->GetDataValues(QString::fromUtf8(C.MyField), dvvValueEh).AsString(), QStringLiteral("mine"));
      }
    } else {
      EXPECT_FALSE(List->HasCachedChanges());
    }
    Driver.OnUpdateError = nullptr;
    Other.Exec("drop table mt_drv_lost");
  }
}

// The values read are compared at the precision the client holds them: a
// time with microseconds comes back to the millisecond, a json text has no
// "=" at all. Rows nobody touched are written, and the columns this user did
// not change keep the server's value to the last digit; a real change by
// another user is still a conflict.
TEST_F(DataDriverPg, ReadValuesCheckedAtThePrecisionTheClientHolds)
{
  struct TCase {
    const char* Type;
    const char* Value;          // SQL literal of v in row 1
    const char* OtherChange;    // the second user's change of v, or nullptr
    bool Delete;                // this user deletes row 1 instead of renaming it
  };
  const TCase Cases[] = {
    {"timestamp(6)", "'2024-03-05 07:08:09.123456'", nullptr, false},
    {"timestamp(6)", "'2024-03-05 07:08:09.1235'", nullptr, false},
    {"timestamp", "now()", nullptr, false},
    {"timestamptz(6)", "'2024-03-05 07:08:09.123456+03'", nullptr, false},
    {"time(6)", "'10:11:12.345678'", nullptr, false},
    {"time(3)", "'10:11:12.345'", nullptr, false},
    {"json", "'{\"a\": 1,  \"b\": [1, 2]}'", nullptr, false},
    {"xml", "'<a x=\"1\">ё</a>'", nullptr, false},
    {"real", "0.1", nullptr, false},
    {"numeric(30,10)", "12345678901234567890.0123456789", nullptr, false},
    {"timestamp(3)", "'2024-03-05 07:08:09.123'", nullptr, false},
    {"date", "'0001-01-01'", nullptr, false},
    {"bytea", "'\\x00ff10'::bytea", nullptr, false},
    {"jsonb", "'{\"a\": 1}'", nullptr, false},
    {"uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", nullptr, false},
    {"interval", "'1 day 02:03:04.5'", nullptr, false},
    {"inet", "'192.168.0.1'", nullptr, false},
    {"char(6)", "'ab'", nullptr, false},
    {"varchar(20)", "'ёлка  '", nullptr, false},
    {"timestamp(6)", "'2024-03-05 07:08:09.123456'", nullptr, true},
    {"json", "'{\"a\": 1}'", nullptr, true},
    {"time(6)", "'10:11:12.345678'", nullptr, true},
    // another user's change is seen
    {"timestamp(6)", "'2024-03-05 07:08:09.123456'", "v + interval '1 second'", false},
    {"timestamptz(6)", "'2024-03-05 07:08:09.123456+03'", "v + interval '2 ms'", false},
    {"time(6)", "'10:11:12.345678'", "v + interval '1 second'", false},
    {"json", "'{\"a\": 1}'", "'{\"a\":1}'", false},
    {"inet", "'192.168.0.1'", "'192.168.0.2'", false},
    {"timestamp(6)", "'2024-03-05 07:08:09.123456'", "v + interval '1 second'", true},
    {"json", "'{\"a\": 1}'", "'{\"a\": 2}'", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Type) + " " + C.Value + (C.Delete ? " deleted" : " renamed") +
                 (C.OtherChange ? std::string(", then set to ") + C.OtherChange : std::string()));
    Other.Exec("drop table if exists mt_drv_kinds");
    Other.Exec(std::string("create table mt_drv_kinds (id int4 primary key, name varchar(20), v ") + C.Type + ")");
    Other.Exec(std::string("insert into mt_drv_kinds values (1, 'x', ") + C.Value + ")");
    mttest::TPgSQLDataDriver Driver(nullptr, &Db);
    Driver.SetSelectSQL(QStringLiteral("select id, name, v from mt_drv_kinds"));
    TDynaSQLParamsEh* Dyna = Driver.DynaSQLParams();
    Dyna->SetUpdateTable(QStringLiteral("mt_drv_kinds"));
    Dyna->SetKeyFields(QStringLiteral("id"));
    Dyna->SetUpdateFields(QStringLiteral("name, v"));
    Dyna->SetOptions({dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh});
    auto Data = ReadAllCached(Driver);
    TRecordsListEh* List = Data->RecordsList();
    ASSERT_EQ(List->Count(), 1);
    if (C.Delete)
      List->DeleteRecord(0);
    else
      Edit(List->Rec(0), "name", QStringLiteral("mine"));
    const auto Before = Other.Rows("select v::text from mt_drv_kinds");
    if (C.OtherChange)
      Other.Exec(std::string("update mt_drv_kinds set v = ") + C.OtherChange);
    const auto Seen = Other.Rows("select name, v::text from mt_drv_kinds");

    int Conflicts = 0;
    String Error;
    Driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* R, TUpdateErrorActionEh& Action) {
      ++Conflicts;
      if (R->UpdateError())
        Error = R->UpdateError()->GetException()->Message();
      Action = ueaCountinueSkip;
    };
    Driver.ApplyUpdates(Data.get());
    Driver.OnUpdateError = nullptr;
    const auto After = Other.Rows("select name, v::text from mt_drv_kinds");
    if (C.OtherChange) {
      EXPECT_EQ(Conflicts, 1);
      EXPECT_EQ(After, Seen);
      EXPECT_TRUE(List->HasCachedChanges());
    } else {
      EXPECT_EQ(Conflicts, 0) << Error.toStdString();
      EXPECT_FALSE(List->HasCachedChanges());
      if (C.Delete) {
        EXPECT_TRUE(After.empty());
      } else {
        ASSERT_EQ(After.size(), 1u);
        EXPECT_EQ(After[0][0], std::optional<std::string>("mine"));
        EXPECT_EQ(After[0][1], Before[0][0]);   // not rounded by the write
      }
    }
  }
  Other.Exec("drop table if exists mt_drv_kinds");
}

// The plain driver over a provider query: reading, and writing back by
// locating the provider's rows.
TEST_F(DataDriverPg, ProviderDataSetDriverReadsAndWritesBack)
{
  TADOQuery Provider(nullptr);
  Provider.SetConnection(&Db);
  Provider.SQL()->SetText(QStringLiteral("select id, name, note from mt_drv_items order by id"));
  TDataDriverEh Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);

  auto Data = mttest::NewStorage();
  // A storage column without a counterpart keeps its value; names match
  // ignoring case.
  mttest::AddField(Data->DataStruct(), "ID", ftInteger);
  mttest::AddField(Data->DataStruct(), "Name", ftWideString, 40);
  mttest::AddField(Data->DataStruct(), "extra", ftInteger);
  ASSERT_EQ(Driver.GetDataReader(), &Provider);
  EXPECT_EQ(Driver.ReadData(Data.get(), 0), 0);
  EXPECT_EQ(Driver.ReadData(Data.get(), 1), 1);
  EXPECT_EQ(Driver.ReadData(Data.get(), -1), 3);
  EXPECT_TRUE(Driver.ProviderEOF());
  TRecordsListEh* List = Data->RecordsList();
  ASSERT_EQ(List->Count(), 4);
  EXPECT_EQ(List->Rec(1)->GetDataValue(1, dvvValueEh).AsString(), QStringLiteral("Гайка"));
  EXPECT_TRUE(List->Rec(1)->GetDataValue(2, dvvValueEh).IsNull());

  // With no key fields the key is every key-capable field the records have:
  // neither the text column "note" nor a column the storage lacks takes part.
  List->SetCachedUpdates(true);
  Edit(List->Rec(0), "Name", QStringLiteral("Болт-2"));
  List->DeleteRecord(3);
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 2);
  EXPECT_EQ(ServerRows(), (std::vector<Row>{R3("1", "Болт-2", "1.50"), R3("2", "Гайка", "0.75"),
                                            R3("3", "Шайба", "0.10")}));

  // A row the other user deleted since is no longer in the provider: a
  // conflict, not a silent success.
  Other.Exec("delete from mt_drv_items where id = 2");
  Provider.Close();
  Provider.Open();
  Edit(List->Rec(1), "Name", QStringLiteral("Гайка-2"));
  Edit(List->Rec(2), "Name", QStringLiteral("Шайба-2"));
  std::vector<TMemoryRecordEh*> Conflicts;
  Driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh* Rec, TUpdateErrorActionEh& Action) {
    Conflicts.push_back(Rec);
    Action = ueaCountinueSkip;
  };
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 1);
  EXPECT_EQ(Conflicts, std::vector<TMemoryRecordEh*>{List->Rec(1)});
  EXPECT_EQ(List->DeltaList().size(), 1u);
  EXPECT_EQ(ServerRows(), (std::vector<Row>{R3("1", "Болт-2", "1.50"), R3("3", "Шайба-2", "0.10")}));
}

// After a refresh the provider goes back to the row it was on; an event
// that raises on the way back reaches the caller with the record refreshed,
// and the driver goes on.
TEST_F(DataDriverPg, ProviderRaisingOnTheWayBackPassesItsErrorOn)
{
  TADOQuery Provider(nullptr);
  Provider.SetConnection(&Db);
  Provider.SQL()->SetText(QStringLiteral("select id, name from mt_drv_items order by id"));
  TDataDriverEh Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  Driver.SetKeyFields(QStringLiteral("id"));
  auto Data = mttest::NewStorage();
  mttest::AddField(Data->DataStruct(), "id", ftInteger);
  mttest::AddField(Data->DataStruct(), "name", ftWideString, 40);
  ASSERT_EQ(Driver.GetDataReader(), &Provider);   // opens it
  ASSERT_EQ(Driver.ReadData(Data.get(), -1), 4);
  TMemoryRecordEh* Three = Data->RecordsList()->Rec(2);
  Other.Exec("update mt_drv_items set name = 'Шайба-2' where id = 3");
  Provider.Close();
  Provider.Open();
  bool Armed = true;
  Provider.AfterScroll = [&](TDataSet* D) {
    if (Armed && D->FieldByName(QStringLiteral("id"))->AsInteger() == 1)
      throw Exception(QStringLiteral("строка занята"));
  };
  try {
    Driver.RefreshRecord(Three);
    ADD_FAILURE() << "the provider's error was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("строка занята"));
  }
  EXPECT_EQ(Provider.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
  EXPECT_EQ(Three->GetDataValues(QStringLiteral("name"), dvvValueEh).AsString(), QStringLiteral("Шайба-2"));
  Armed = false;
  Driver.RefreshRecord(Three);
  EXPECT_EQ(Provider.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
}

// A unique index declared for a table fed by the driver is made when it
// opens: a duplicate name is refused and never reaches the server.
TEST_F(DataDriverPg, UniqueIndexOfTheDefinitionsHoldsOverTheDriver)
{
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetSelectSQL(QStringLiteral("select id, name, price from mt_drv_items order by id"));
  WriteItems(Driver);
  TMemTableEh Table(nullptr);
  Table.IndexDefs()->Add(QStringLiteral("ByName"), QStringLiteral("name"), {ixUnique});
  Table.SetDataDriver(&Driver);
  Table.SetFetchAllOnOpen(true);
  Table.Open();
  ASSERT_EQ(Table.RecordCount(), 4);
  auto Add = [&](int Id, const QString& Name) {
    Table.Append();
    Table.FieldByName(QStringLiteral("id"))->SetAsInteger(Id);
    Table.FieldByName(QStringLiteral("name"))->SetAsString(Name);
    Table.FieldByName(QStringLiteral("price"))->SetAsFloat(1);
    Table.Post();
  };
  EXPECT_THROW(Add(7, QStringLiteral("Гайка")), EDatabaseError);
  Table.Cancel();
  ASSERT_TRUE(Table.Locate(QStringLiteral("id"), 1, TLocateOptions()));
  Table.Edit();
  Table.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Винт"));
  EXPECT_THROW(Table.Post(), EDatabaseError);
  Table.Cancel();
  Add(8, QStringLiteral("Дюбель"));
  EXPECT_EQ(Other.Rows("select name from mt_drv_items where name in ('Гайка', 'Винт')").size(), 2u);
  EXPECT_EQ(Other.Rows("select id from mt_drv_items where id = 7").size(), 0u);
  EXPECT_EQ(Other.Rows("select id from mt_drv_items where id = 8").size(), 1u);
  Table.Close();
}

// A memory table fed by the PostgreSQL driver: edits through the dataset,
// cached and applied together, or each one at once.
TEST_F(DataDriverPg, MemTableEditsReachTheServerThroughItsDriver)
{
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetSelectSQL(QStringLiteral("select id, name, price from mt_drv_items order by id"));
  WriteItems(Driver);

  TMemTableEh Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  ASSERT_EQ(Table.FieldCount(), 3);
  // Appending waits until every row was read.
  EXPECT_THROW(Table.Append(), Exception);
  EXPECT_EQ(Table.State(), dsBrowse);
  Table.Last();
  EXPECT_EQ(Table.RecordCount(), 4);
  EXPECT_TRUE(Driver.ProviderEOF());

  auto Field = [&](const char* Name) { return Table.FieldByName(QString::fromUtf8(Name)); };
  auto Goto = [&](int Id) { return Table.Locate(QStringLiteral("id"), Id, TLocateOptions()); };
  Table.SetCachedUpdates(true);
  ASSERT_TRUE(Goto(1));
  Table.Edit();
  Field("name")->SetAsString(QStringLiteral("Болт-3"));
  Table.Post();
  EXPECT_EQ(Table.UpdateStatus(), usModified);
  Table.Append();
  Field("id")->SetAsInteger(6);
  Field("name")->SetAsString(QStringLiteral("Дюбель"));
  Field("price")->SetAsFloat(0.3);
  Table.Post();
  EXPECT_EQ(Table.UpdateStatus(), usInserted);
  ASSERT_TRUE(Goto(4));
  Table.Delete();
  EXPECT_EQ(Table.RecordCount(), 4);
  EXPECT_EQ(ServerRows().size(), 4u);   // nothing reached the server yet

  Other.Exec("update mt_drv_items set price = 5 where id = 1");
  int Conflicts = 0;
  Driver.OnUpdateError = [&](TDataDriverEh*, TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& Action) {
    ++Conflicts;
    Action = ueaCountinueSkip;
  };
  EXPECT_EQ(Table.ApplyUpdates(-1), 2);
  EXPECT_EQ(Conflicts, 1);
  EXPECT_TRUE(Table.HasCachedChanges());
  ASSERT_TRUE(Goto(1));
  EXPECT_EQ(Table.UpdateStatus(), usModified);
  ASSERT_NE(Table.UpdateError(), nullptr);
  EXPECT_EQ(ServerRows(), (std::vector<Row>{R3("1", "Болт", "5.00"), R3("2", "Гайка", "0.75"),
                                            R3("3", "Шайба", "0.10"), R3("6", "Дюбель", "0.30")}));
  // Re-read from the server, the change goes through.
  Table.RefreshRecord();
  EXPECT_EQ(Table.ApplyUpdates(-1), 1);
  EXPECT_FALSE(Table.HasCachedChanges());
  EXPECT_EQ(ServerRows()[0][1], std::optional<std::string>("Болт-3"));

  // Without cached updates every post goes to the server at once.
  Table.SetCachedUpdates(false);
  ASSERT_TRUE(Goto(2));
  Table.Edit();
  Field("price")->SetAsFloat(0.9);
  Table.Post();
  EXPECT_EQ(Table.UpdateStatus(), usUnmodified);
  EXPECT_EQ(ServerRows()[1], R3("2", "Гайка", "0.90"));
  // A row gone from the server: the post fails and the edit stays open.
  Other.Exec("delete from mt_drv_items where id = 3");
  Driver.OnUpdateError = nullptr;
  ASSERT_TRUE(Goto(3));
  Table.Edit();
  Field("name")->SetAsString(QStringLiteral("Шайба-2"));
  EXPECT_THROW(Table.Post(), EUpdateConflictEh);
  EXPECT_EQ(Table.State(), dsEdit);
  Table.Cancel();
  EXPECT_EQ(Field("name")->AsString(), QStringLiteral("Шайба"));
  EXPECT_FALSE(Table.HasCachedChanges());
  Table.Close();
}

// Numbers wider than a Double come from the server into the memory table and
// go back to it digit for digit.
TEST_F(DataDriverPg, WideDecimalsTravelExactly)
{
  {
    mttest::TPgSQLDataDriver Driver(nullptr, &Db);
    Driver.SetSelectSQL(QStringLiteral("select 12345678901234567.1234::numeric(30,4) as amount"));
    TMemTableEh Table(nullptr);
    Table.SetDataDriver(&Driver);
    Table.Open();
    TField* Amount = Table.FieldByName(QStringLiteral("amount"));
    ASSERT_EQ(Amount->DataType(), ftFMTBcd);
    EXPECT_EQ(VarType(Amount->Value()), varFMTBcd);
    EXPECT_EQ(VarFMTBcdToInvariantStr(Amount->Value()), QStringLiteral("12345678901234567.1234"));
    EXPECT_EQ(Amount->AsString(), QStringLiteral("12345678901234567,1234"));
  }

  Other.Exec("drop table if exists mt_drv_amounts");
  Other.Exec("create table mt_drv_amounts (id int4 primary key, amount numeric(24,4))");
  Other.Exec("insert into mt_drv_amounts values (1, 12345678901234567.1234), (2, -0.0001), (3, null)");
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetSelectSQL(QStringLiteral("select id, amount from mt_drv_amounts order by id"));
  Driver.SetUpdateSQL(QStringLiteral("update mt_drv_amounts set amount = :amount where id = :OLD_id"));
  TMemTableEh Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  Table.Last();
  ASSERT_EQ(Table.RecordCount(), 3);
  TField* Amount = Table.FieldByName(QStringLiteral("amount"));
  std::vector<String> Read;
  for (Table.First(); !Table.Eof(); Table.Next())
    Read.push_back(VarToStr(Amount->Value()));
  EXPECT_EQ(Read, (std::vector<String>{QStringLiteral("12345678901234567,1234"), QStringLiteral("-0,0001"), String()}));

  ASSERT_TRUE(Table.Locate(QStringLiteral("id"), 2, TLocateOptions()));
  Table.Edit();
  Amount->SetAsString(QStringLiteral("99999999999999999999,9999"));
  Table.Post();
  ASSERT_TRUE(Table.Locate(QStringLiteral("id"), 3, TLocateOptions()));
  Table.Edit();
  Amount->SetValue(Table.Lookup(QStringLiteral("id"), 1, QStringLiteral("amount")) + 1);
  Table.Post();
  EXPECT_EQ(Other.Rows("select amount::text from mt_drv_amounts order by id"),
            (std::vector<Row>{{std::string("12345678901234567.1234")}, {std::string("99999999999999999999.9999")},
                              {std::string("12345678901234568.1234")}}));
  Table.Close();
  Other.Exec("drop table mt_drv_amounts");
}

// Time stamps of a storage reach the server as what they name: a stamp
// without zone as its wall clock, a stamp with a zone as its instant, to the
// millisecond, whatever zone the session runs in.
TEST_F(DataDriverPg, TimeStampsReachTheServerWithTheirZone)
{
  Other.Exec("drop table if exists mt_drv_stamps");
  Other.Exec("create table mt_drv_stamps (id int4 primary key, plain timestamp, zoned timestamptz)");
  mttest::TPgSQLDataDriver Driver(nullptr, &Db);
  Driver.SetInsertSQL(QStringLiteral("insert into mt_drv_stamps (id, plain, zoned) values (:id, :plain, :zoned)"));
  auto Data = mttest::NewStorage();
  mttest::AddField(Data->DataStruct(), "id", ftInteger);
  mttest::AddField(Data->DataStruct(), "plain", ftTimeStamp);
  mttest::AddField(Data->DataStruct(), "zoned", ftTimeStampOffset);
  Data->RecordsList()->SetCachedUpdates(true);
  const TDateTime At = EncodeDateTime(2024, 3, 5, 7, 8, 9, 45);
  struct Case {
    int ZoneHour, ZoneMinute;
    const char* Utc;   // the instant the server keeps
  };
  const Case Cases[] = {{-5, -30, "2024-03-05 12:38:09.045"}, {5, 45, "2024-03-05 01:23:09.045"},
                        {0, 0, "2024-03-05 07:08:09.045"}};
  int Id = 0;
  for (const Case& C : Cases) {
    TMemoryRecordEh* R = Data->RecordsList()->NewRecord();
    R->SetDataValues(QStringLiteral("id"), dvvValueEh, ++Id);
    R->SetDataValues(QStringLiteral("plain"), dvvValueEh, Variant(At));
    R->SetDataValues(QStringLiteral("zoned"), dvvValueEh, VarSQLTimeStampOffsetCreate(At, C.ZoneHour, C.ZoneMinute));
    Data->RecordsList()->AddRecord(R);
  }
  EXPECT_EQ(Driver.ApplyUpdates(Data.get()), 3);
  std::vector<Row> Expected;
  for (const Case& C : Cases)
    Expected.push_back(Row{std::string("2024-03-05 07:08:09.045"), std::string(C.Utc)});
  EXPECT_EQ(Other.Rows("select plain::text, (zoned at time zone 'UTC')::text from mt_drv_stamps order by id"),
            Expected);
  Other.Exec("drop table mt_drv_stamps");
}

}  // namespace

// A table in an order of its own (sorted, or a tree) that reads its rows as
// they are needed: each row arriving would take its place by that order,
// before rows already passed, so that going through the table showed one
// twice and skipped another (a random run saw a row twice); rows read after
// a one-time sort stood outside it. It reads every row once it is ordered,
// and every row when it reads any while ordered.
TEST_F(DataDriverPg, AnOrderedTableReadByNeedShowsEachRowOnceInItsOrder)
{
  enum TOrder { Sorted, Tree, SortedOnce };
  struct TCase {
    const char* Name;
    TOrder Order;
    bool OrderFirst;
    std::vector<int> Ids;
  };
  // By price, highest first; as a tree, the last row a child of the first.
  const TCase Cases[] = {{"sorted before opening", Sorted, true, {4, 1, 2, 3}},
                         {"sorted once open", Sorted, false, {4, 1, 2, 3}},
                         {"a tree before opening", Tree, true, {1, 4, 2, 3}},
                         {"a tree once open", Tree, false, {1, 4, 2, 3}},
                         {"the rows sorted once", SortedOnce, false, {4, 1, 2, 3}}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TADOQuery Provider(nullptr);
    Provider.SetConnection(&Db);
    Provider.SQL()->SetText(QStringLiteral(
      "select id, name, price, case when id = 4 then 1 end as parent_id from mt_drv_items order by id"));
    TDataDriverEh Driver(nullptr);
    Driver.SetProviderDataSet(&Provider);
    TMemTableEh Table(nullptr);
    Table.SetFetchAllOnOpen(false);
    Table.SetDataDriver(&Driver);
    const auto Order = [&] {
      if (C.Order != Tree) {
        if (C.Order == Sorted)
          Table.SetSortOrder(QStringLiteral("price DESC"));
        else
          Table.SortByFields(QStringLiteral("price DESC"));
        return;
      }
      Table.TreeList()->SetKeyFieldName(QStringLiteral("id"));
      Table.TreeList()->SetRefParentFieldName(QStringLiteral("parent_id"));
      Table.TreeList()->SetDefaultNodeExpanded(true);
      Table.TreeList()->SetActive(true);
    };
    if (C.OrderFirst)
      Order();
    Table.Open();
    if (!C.OrderFirst)
      Order();
    std::vector<int> Ids;
    for (Table.First(); !Table.Eof(); Table.Next())
      Ids.push_back(Table.FieldByName(QStringLiteral("id"))->AsInteger());
    EXPECT_EQ(Ids, C.Ids);
    Table.Close();
  }
}
