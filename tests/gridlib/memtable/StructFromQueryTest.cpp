// StructFromQueryTest.cpp: a storage structure built from the fields of a
// real query on the test server, turned back into field definitions, and the
// query's rows carried into the storage.
#include "MemTableTestSupport.h"

#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace {

TEST(MTDataStructFromQuery, FieldsToStructAndBackToDefinitions)
{
  RegisterADOClasses();
  TADOConnection Db(nullptr);
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db.Open();
  TADOQuery Query(nullptr);
  Query.SetConnection(&Db);
  Query.SQL()->SetText(QStringLiteral(
    "select 7::int4 as id, 'Склад готовой продукции'::varchar(40) as name, 12.34::numeric(10,2) as amount,"
    " 12345678901::int8 as big, 2.5::float8 as ratio, true as active, date '2024-03-05' as day,"
    " timestamp '2024-03-05 07:08:09' as moment, 'Примечание'::text as note"
    " union all select 8, null, null, null, null, false, null, null, null"));
  Query.Open();

  auto Data = mttest::NewStorage();
  TMTDataStructEh* Struct = Data->DataStruct();
  Struct->BuildStructFromFields(Query.Fields());
  ASSERT_EQ(Struct->Count(), Query.FieldCount());
  for (Integer I = 0; I < Query.FieldCount(); ++I) {
    TField* Field = Query.Fields()->Fields(I);
    SCOPED_TRACE(Field->FieldName().toStdString());
    TMTDataFieldEh* Desc = Struct->GetDataField(I);
    EXPECT_EQ(Desc->GetFieldName(), Field->FieldName());
    EXPECT_EQ(Desc->GetDataType(), Field->DataType());
    EXPECT_EQ(Desc->ClassType(), DataFieldClassForFieldTypeEh(Field->DataType()));
    if (Desc->CanDinaSize()) {
      EXPECT_EQ(Desc->GetSize(), Field->Size());
    }
  }

  // The rows themselves fit the structure's value kinds.
  TRecordsListEh* List = Data->RecordsList();
  for (Query.First(); !Query.Eof(); Query.Next()) {
    TMemoryRecordEh* Rec = List->NewRecord();
    for (Integer I = 0; I < Query.FieldCount(); ++I)
      Rec->SetDataValue(I, dvvValueEh, Query.Fields()->Fields(I)->Value());
    List->FetchRecord(Rec);
  }
  ASSERT_EQ(List->Count(), 2);
  EXPECT_EQ(List->Rec(0)->GetDataValues(QStringLiteral("name"), dvvValueEh).AsString(),
            QStringLiteral("Склад готовой продукции"));
  EXPECT_EQ(List->Rec(0)->GetDataValues(QStringLiteral("big"), dvvValueEh).AsInt64(), 12345678901LL);
  EXPECT_TRUE(List->Rec(1)->GetDataValues(QStringLiteral("moment"), dvvValueEh).IsNull());

  TFieldDefs Defs;
  Struct->BuildFieldDefsFromStruct(&Defs);
  ASSERT_EQ(Defs.Count(), Query.FieldDefs()->Count());
  for (Integer I = 0; I < Defs.Count(); ++I) {
    TFieldDef* Def = Defs.Items(I);
    TFieldDef* Original = Query.FieldDefs()->Items(I);
    SCOPED_TRACE(Original->Name().toStdString());
    EXPECT_EQ(Def->Name(), Original->Name());
    EXPECT_EQ(Def->DataType(), Original->DataType());
    if (Struct->GetDataField(I)->CanDinaSize()) {
      EXPECT_EQ(Def->Size(), Original->Size());
    }
  }

  // And a structure built from those definitions is the same again.
  auto Again = mttest::NewStorage();
  Again->DataStruct()->BuildStructFromFieldDefs(&Defs);
  ASSERT_EQ(Again->DataStruct()->Count(), Struct->Count());
  for (Integer I = 0; I < Struct->Count(); ++I) {
    EXPECT_EQ(Again->DataStruct()->GetDataField(I)->GetDataType(), Struct->GetDataField(I)->GetDataType());
    EXPECT_EQ(Again->DataStruct()->GetDataField(I)->GetSize(), Struct->GetDataField(I)->GetSize());
  }
}

// A memory table reads a static cursor's rows straight from its store; the
// records must hold what reading each field's Value gives, in the same form,
// and the cursor must be left where stepping through it would leave it.
struct TCursorCopyCase {
  const char* Name;
  const char* Sql;
  const char* Sort;
  // Whether a read of every row on open takes the values made while the
  // cursor fetched; a column the copy refuses makes the whole read step.
  bool MadeWhileFetching = true;
};

// Told by its name: printed as raw bytes it would read the padding after
// the flag, which nothing ever sets.
void PrintTo(const TCursorCopyCase& C, std::ostream* Os) { *Os << C.Name; }

class TableReadsCursor : public ::testing::TestWithParam<TCursorCopyCase> {};

TEST_P(TableReadsCursor, AsFieldValuesWould)
{
  const TCursorCopyCase& Case = GetParam();
  RegisterADOClasses();
  TADOConnection Db(nullptr);
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db.Open();

  struct TSide {
    TADOQuery Reader{nullptr};
    TDataDriverEh Driver{nullptr};
    TMemTableEh Table{nullptr};
  };
  TSide Copying, Stepping;
  for (TSide* Side : {&Copying, &Stepping}) {
    Side->Reader.SetConnection(&Db);
    Side->Reader.SQL()->SetText(QString::fromUtf8(Case.Sql));
    Side->Reader.SetSort(QString::fromUtf8(Case.Sort));
    Side->Driver.SetProviderDataSet(&Side->Reader);
    Side->Table.SetDataDriver(&Side->Driver);
  }
  // A record event takes the driver off the copy: one value a field.
  Stepping.Driver.OnReadRecord = [](TDataDriverEh* D, TMemTableDataEh* Data, TMemoryRecordEh* Rec, bool& Eof) {
    D->DefaultReadRecord(Data, Rec, Eof);
  };

  auto Same = [&](const char* When) {
    SCOPED_TRACE(When);
    ASSERT_EQ(Copying.Table.RecordCount(), Stepping.Table.RecordCount());
    EXPECT_EQ(Copying.Reader.Eof(), Stepping.Reader.Eof());
    EXPECT_EQ(Copying.Reader.RecNo(), Stepping.Reader.RecNo());
    EXPECT_EQ(Copying.Driver.ProviderEOF(), Stepping.Driver.ProviderEOF());
    TRecordsListEh* A = Copying.Table.MemTableData()->RecordsList();
    TRecordsListEh* B = Stepping.Table.MemTableData()->RecordsList();
    ASSERT_EQ(A->Count(), B->Count());
    for (Integer I = 0; I < A->Count(); ++I) {
      const TRecValuesEh& X = A->Rec(I)->Values();
      const TRecValuesEh& Y = B->Rec(I)->Values();
      // The same values kept in the same form and room (the byte that aligns
      // the values is left as it happens to be by a record grown value by value).
      for (Integer F = 0; F < X.Count(); ++F) {
        ASSERT_EQ(X.Tag(F), Y.Tag(F)) << "record " << I << " field " << F;
        QByteArrayView XBytes, YBytes;
        unsigned XPage = 0, YPage = 0;
        ASSERT_EQ(X.ByteText(F, XBytes, XPage), Y.ByteText(F, YBytes, YPage)) << "record " << I << " field " << F;
        EXPECT_EQ(XPage, YPage) << "record " << I << " field " << F;
        ASSERT_TRUE(VarSameValue(X.Get(F), Y.Get(F)))
            << "record " << I << " field " << F << ": " << VarToStr(X.Get(F)).toStdString() << " / "
            << VarToStr(Y.Get(F)).toStdString();
      }
      ASSERT_EQ(X.Size(), Y.Size()) << "record " << I;
      EXPECT_EQ(X.OnHeap(), Y.OnHeap()) << "record " << I;
    }
  };
  // On demand: the first rows only, the cursor left within its rows.
  Copying.Table.Open();
  Stepping.Table.Open();
  ASSERT_GT(Copying.Table.RecordCount(), 0);
  Same("opened");
  // Then the rest.
  Copying.Table.Last();
  Stepping.Table.Last();
  Same("read to the end");
  EXPECT_TRUE(Copying.Driver.ProviderEOF());

  // Fetched whole on open.
  for (TSide* Side : {&Copying, &Stepping}) {
    Side->Table.Close();
    Side->Reader.Close();
    Side->Table.SetFetchAllOnOpen(true);
    Side->Table.Open();
  }
  Same("fetched all on open");
  EXPECT_EQ(Copying.Driver.RowsMadeWhileFetching(), Case.MadeWhileFetching ? Copying.Table.RecordCount() : 0);
  EXPECT_EQ(Stepping.Driver.RowsMadeWhileFetching(), 0);
}

INSTANTIATE_TEST_SUITE_P(
  MTDataStructFromQuery, TableReadsCursor,
  ::testing::Values(
    // Every kind a field copies as it is: Nulls, texts over one page, in
    // Latin-1, in two bytes a character, empty; large numbers, dates and times.
    TCursorCopyCase{"kinds",
      "select g::int4 as id, g::int8 * 1000003 as big,"
      " (g % 500 * 0.37)::numeric(12,2) as amount, (g * 0.125)::float8 as ratio,"
      " date '2020-01-01' + g as day, timestamp '2024-03-05 07:08:09' + g * interval '61 minutes' as moment,"
      " time '10:00' + g * interval '1 second' as at,"
      " case g % 6 when 0 then null when 1 then '' when 2 then 'Изделие ' || g when 3 then 'café ' || g"
      "   when 4 then 'Ωмега ' || g else repeat('ё', 120) || repeat('x', 120) || g end::varchar(255) as name,"
      " case when g % 4 = 0 then null else 'Примечание ' || g end::varchar(60) as note"
      " from generate_series(1, 2500) g", ""},
    // Columns of the kinds whose records are made while the cursor fetches,
    // over several fetch blocks; a column turns wide after two blocks.
    TCursorCopyCase{"made while fetched",
      "select g::int4 as id, g::int8 * 1000003 as big, (g % 500 * 0.37)::numeric(12,2) as amount,"
      " (g * 0.125)::float8 as ratio, date '2020-01-01' + g % 900 as day,"
      " timestamp '2024-03-05 07:08:09' + g * interval '61 minutes' as moment,"
      " case g % 5 when 0 then null when 1 then '' else 'Изделие ' || g end::varchar(40) as name,"
      " case when g < 2500 then 'code-' || g else 'код-' || g end::varchar(20) as code"
      " from generate_series(1, 4100) g", ""},
    TCursorCopyCase{"made while fetched, read sorted",
      "select g::int4 as id, md5(g::text)::varchar(32) as code, (g % 7)::int4 as grp"
      " from generate_series(1, 3100) g", "grp, code DESC"},
    // The cursor's own order is the order stepping reads.
    TCursorCopyCase{"sorted", "select g as id, md5(g::text)::varchar(32) as code from generate_series(1, 1500) g",
                    "code DESC"},
    // Columns a field reads otherwise (fixed width, exact decimals, long
    // texts, a flag the driver gives as text, a small number the field turns
    // into its own kind) keep the reading a field at a time: no values are
    // made for them while the cursor fetches.
    TCursorCopyCase{"fixed, exact and long",
      "select g as id, ('k' || g)::char(8) as code, (g * 1.5)::numeric(30,10) as exact, 'Текст ' || g as memo,"
      " (g % 3 = 0) as flag, md5(g::text) as hash, (repeat('x', 300) || g)::varchar(400) as wide,"
      " g::int2 as small"
      " from generate_series(1, 700) g", "", false}),
  [](const ::testing::TestParamInfo<TCursorCopyCase>& Info) {
    std::string Name = Info.param.Name;
    for (char& C : Name)
      if (!std::isalnum(static_cast<unsigned char>(C)))
        C = '_';
    return Name;
  });

// Rows of the cursor changed between its fetching and their reading reach
// the records as they are when read.
TEST(MTDataStructFromQuery, RowsChangedAfterFetchingAreReadAsChanged)
{
  RegisterADOClasses();
  testsupport::OdbcSession Other;
  Other.Exec("drop table if exists mt_fetched_items");
  Other.Exec("create table mt_fetched_items (id int4 primary key, name varchar(40))");
  Other.Exec("insert into mt_fetched_items select g, 'Изделие ' || g from generate_series(1, 3000) g");
  ScopeExit Drop([&] { Other.Exec("drop table if exists mt_fetched_items"); });
  TADOConnection Db(nullptr);
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db.Open();
  TADOQuery Reader(nullptr);
  Reader.SetConnection(&Db);
  Reader.SQL()->SetText(QStringLiteral("select id, name from mt_fetched_items order by id"));
  TDataDriverEh Driver(nullptr);
  Driver.SetProviderDataSet(&Reader);

  Driver.SetReadAllOnOpen(true);
  ASSERT_EQ(Driver.GetDataReader(), &Reader);
  Driver.SetReadAllOnOpen(false);
  Reader.SetRecNo(2500);
  Reader.Edit();
  Reader.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("Болт М8"));
  Reader.Post();
  Reader.First();

  auto Data = mttest::NewStorage();
  Driver.BuildDataStruct(Data->DataStruct());
  EXPECT_EQ(Driver.ReadData(Data.get(), -1), 3000);
  TRecordsListEh* List = Data->RecordsList();
  ASSERT_EQ(List->Count(), 3000);
  EXPECT_EQ(List->Rec(2499)->GetDataValues(QStringLiteral("name"), dvvValueEh).AsString(), QStringLiteral("Болт М8"));
  EXPECT_EQ(List->Rec(2498)->GetDataValues(QStringLiteral("name"), dvvValueEh).AsString(),
            QStringLiteral("Изделие 2499"));
  EXPECT_EQ(List->Rec(2999)->GetDataValues(QStringLiteral("id"), dvvValueEh).AsInteger(), 3000);
}

// A query over a column of stamps with a zone fills a memory table whose
// field is of the same class: the zone the server showed is kept, shown and
// taken from typed text.
TEST(MTDataStructFromQuery, StampsWithAZoneGiveAFieldWithTheirZone)
{
  RegisterADOClasses();
  TADOConnection Db(nullptr);
  Db.SetLoginPrompt(false);
  Db.SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db.Open();
  Db.Execute(QStringLiteral("set time zone 'America/New_York'"));
  TADOQuery Query(nullptr);
  Query.SetConnection(&Db);
  Query.SQL()->SetText(QStringLiteral(
    "select 1 as id, timestamptz '2024-01-15 12:00:00+00' as at"
    " union all select 2, timestamptz '2024-07-15 12:00:00+00'"
    " union all select 3, null order by 1"));
  Query.Open();
  ASSERT_EQ(Query.FieldByName(QStringLiteral("at"))->DataType(), ftTimeStampOffset);

  TMemTableEh Table(nullptr);
  ASSERT_EQ(Table.LoadFromDataSet(&Query, -1, lmCopy, false), 3);
  Table.First();
  auto* At = dynamic_cast<TSQLTimeStampOffsetField*>(Table.FieldByName(QStringLiteral("at")));
  ASSERT_TRUE(At);
  // winter and summer of the same zone
  EXPECT_EQ(At->ZoneMinutes(), -300);
  EXPECT_EQ(At->DisplayText(), QStringLiteral("15.01.2024 7:00:00 -05:00"));
  Table.Next();
  EXPECT_EQ(At->ZoneMinutes(), -240);
  EXPECT_EQ(At->DisplayText(), QStringLiteral("15.07.2024 8:00:00 -04:00"));
  EXPECT_EQ(At->Value().VType(), varSQLTimeStampOffset);
  Table.Next();
  EXPECT_TRUE(At->IsNull());
  EXPECT_EQ(At->DisplayText(), String());

  Table.Edit();
  At->SetAsString(QStringLiteral("01.03.2024 9:30:00 +05:45"));
  Table.Post();
  EXPECT_EQ(At->ZoneMinutes(), 345);
  EXPECT_EQ(At->Text(), QStringLiteral("01.03.2024 9:30:00 +05:45"));
  Table.Edit();
  EXPECT_THROW(At->SetAsString(QStringLiteral("01.03.2024 9:30:00 +25:00")), EConvertError);
  Table.Cancel();
  EXPECT_EQ(At->Text(), QStringLiteral("01.03.2024 9:30:00 +05:45")) << "a refused text changes nothing";
}

} // namespace
