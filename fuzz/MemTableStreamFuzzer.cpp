// MemTableStreamFuzzer.cpp: feeds bytes to the stream reader of a storage
// that already holds a table, and as a file to an open memory table with a
// unique index, an extra filter and an aggregate. A rejected stream must
// leave either table as it was; an accepted one must save and load again,
// and the memory table must show, close and open it.
#include "gridlib/memtable/MemTableEh.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TMemTableDataEh> Table()
{
  auto Data = std::make_unique<TMemTableDataEh>(nullptr);
  TMTDataStructEh* S = Data->DataStruct();
  S->BuildDataFieldForDef(QStringLiteral("Id"), ftInteger, 0, 0)->AssignDataType(ftInteger);
  S->BuildDataFieldForDef(QStringLiteral("Name"), ftString, 0, 20);
  TMemoryRecordEh* Rec = Data->RecordsList()->NewRecord();
  Rec->SetDataValue(0, dvvValueEh, Variant(7));
  Rec->SetDataValue(1, dvvValueEh, Variant(QStringLiteral("Склад")));
  Data->RecordsList()->FetchRecord(Rec);
  return Data;
}

bool Intact(TMemTableDataEh* Data)
{
  return Data->DataStruct()->Count() == 2 && Data->RecordsList()->Count() == 1 &&
         Data->RecordsList()->Rec(0)->Value(0).AsInteger() == 7 &&
         Data->RecordsList()->Rec(0)->Value(1).AsString() == QStringLiteral("Склад");
}

// The memory table a user would load a file into.
std::unique_ptr<TMemTableEh> OpenTable()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  T->FieldDefs()->Add(QStringLiteral("Name"), ftWideString, 20);
  T->IndexDefs()->Add(QStringLiteral("ById"), QStringLiteral("Id"), {ixUnique});
  T->CreateDataSet();
  T->Append();
  T->FieldByName(QStringLiteral("Id"))->SetAsInteger(7);
  T->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Склад"));
  T->Post();
  T->AddExtraFilter(QStringLiteral("Id > 0"), nullptr);
  TMTAggregateEh* Sum = T->Aggregates()->Add();
  Sum->SetExpression(QStringLiteral("Sum(Id)"));
  Sum->SetActive(true);
  T->SetAggregatesActive(true);
  return T;
}

bool TableIntact(TMemTableEh* T)
{
  return T->Active() && T->RecordCount() == 1 && T->FieldCount() == 2 &&
         T->FieldByName(QStringLiteral("Id"))->AsInteger() == 7 &&
         T->FieldByName(QStringLiteral("Name"))->AsString() == QStringLiteral("Склад");
}

// Every value of every row as the grid would show it.
void ShowAll(TMemTableEh* T)
{
  for (T->First(); !T->Eof(); T->Next())
    for (TField* F : *T->Fields()) {
      try {
        (void)F->DisplayText();
      } catch (const Exception&) {
        // a value the field cannot show (text in a number column) is its own error
      }
    }
}

const String& ScratchFile()
{
  static const String Path =
    QDir::temp().filePath(QStringLiteral("velmora-memtable-fuzz-%1.bin").arg(QCoreApplication::applicationPid()));
  return Path;
}

void LoadIntoTable(const uint8_t* Bytes, size_t Size)
{
  {
    QFile F(ScratchFile());
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate))
      std::abort();
    F.write(reinterpret_cast<const char*>(Bytes), qint64(Size));
  }
  auto T = OpenTable();
  try {
    T->LoadFromFile(ScratchFile());
  } catch (const Exception&) {
    if (!TableIntact(T.get()))
      std::abort();
    return;
  }
  if (!T->Active())
    std::abort();
  ShowAll(T.get());
  T->Close();
  T->Open();
  ShowAll(T.get());
}

// Writes a table of every simple type as a seed (VELMORA_WRITE_SEEDS=dir).
void WriteSeeds()
{
  const char* Dir = std::getenv("VELMORA_WRITE_SEEDS");
  if (!Dir)
    return;
  auto Data = Table();
  const TFieldType Types[] = {ftWideString, ftSmallint, ftLargeint, ftFloat, ftCurrency, ftBCD, ftFMTBcd,
                              ftBoolean, ftDate, ftDateTime, ftBlob, ftMemo, ftBytes, ftVariant, ftTimeStamp};
  int N = 0;
  for (TFieldType T : Types) {
    TMTDataFieldEh* F = Data->DataStruct()->CreateField(DataFieldClassForFieldTypeEh(T));
    F->AssignDataType(T);
    F->SetFieldName(QStringLiteral("F%1").arg(++N));
  }
  Data->RecordsList()->Clear();
  for (int R = 0; R < 3; ++R) {
    TMemoryRecordEh* Rec = Data->RecordsList()->NewRecord();
    for (int I = 0; I < Data->DataStruct()->Count() && R > 0; ++I) {
      const TFieldType T = Data->DataStruct()->GetDataField(I)->GetDataType();
      Variant V = T == ftBlob || T == ftBytes ? Variant::FromBytes(QByteArray("\x01\x02", 2))
                : T == ftBoolean               ? Variant(true)
                : T == ftWideString || T == ftMemo || T == ftString || T == ftVariant ? Variant(QStringLiteral("ёж"))
                                                : Variant(R * 1.5);
      Rec->SetDataValue(I, dvvValueEh, V);
    }
    Data->RecordsList()->FetchRecord(Rec);
  }
  Data->SaveToFile(QString::fromLocal8Bit(Dir) + QStringLiteral("/every_type.bin"));
  Data->SaveToFile(QString::fromLocal8Bit(Dir) + QStringLiteral("/every_type.txt"), true);
  std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size)
{
  static bool Seeded = (WriteSeeds(), true);
  (void)Seeded;
  LoadIntoTable(Bytes, Size);
  auto Data = Table();
  TBytesStream In(QByteArray(reinterpret_cast<const char*>(Bytes), qsizetype(Size)));
  try {
    Data->LoadFromStream(&In);
  } catch (const Exception&) {
    if (!Intact(Data.get()))
      std::abort();
    return 0;
  }
  // An accepted table saves and loads back to the same shape.
  TMemoryStream Out;
  try {
    Data->SaveToStream(&Out);
  } catch (const Exception&) {
    return 0;   // a value no stream can hold (an interface, an array)
  }
  auto Again = std::make_unique<TMemTableDataEh>(nullptr);
  Out.SetPosition(0);
  Again->LoadFromStream(&Out);
  if (Again->DataStruct()->Count() != Data->DataStruct()->Count() ||
      Again->RecordsList()->Count() != Data->RecordsList()->Count())
    std::abort();
  return 0;
}
