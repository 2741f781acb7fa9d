// StructFromQueryTest.cpp: a storage structure built from the fields of a
// real query on the test server, turned back into field definitions, and the
// query's rows carried into the storage.
#include "MemTableTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/rtl/SysUtils.h"

#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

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
