// DataDriverEh.cpp: the data driver over a provider dataset: reading records
// into a storage, refreshing one record, master parameters and writing the
// change log back into the provider.
#include "gridlib/memtable/DataDriverEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/data/ADODB.h"
#include "platform/data/Odbc.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <bit>
#include <limits>
#include <typeinfo>

bool IsKeyCapableFieldTypeEh(TFieldType AType)
{
  switch (AType) {
  case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
  case ftCursor: case ftDataSet: case ftOraBlob: case ftOraClob: case ftConnection: case ftParams: case ftStream:
  case ftTimeStampOffset: case ftObject:
    return false;
  default:
    return true;
  }
}

void TDataDriverEh::SetProviderDataSet(TDataSet* Value)
{
  if (Value == FProviderDataSet)
    return;
  if (FProviderDataSet)
    FProviderDataSet->RemoveFreeNotification(this);
  if (FReaderDataSet == FProviderDataSet && !FReaderDataSetFreeOnEof)
    FReaderDataSet = nullptr;
  FProviderDataSet = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TDataDriverEh::SetProviderEOF(bool Value)
{
  if (Value)
    FStaged.reset();
  if (Value == FProviderEOF)
    return;
  FProviderEOF = Value;
  if (Value && FReaderDataSetFreeOnEof) {
    delete FReaderDataSet;
    FReaderDataSet = nullptr;
    FReaderDataSetFreeOnEof = false;
  }
}

void TDataDriverEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FProviderDataSet) {
    if (FReaderDataSet == FProviderDataSet)
      FReaderDataSet = nullptr;
    FProviderDataSet = nullptr;
  }
  if (AComponent == FDataDriverConsumer)
    FDataDriverConsumer = nullptr;
}

bool TDataDriverEh::ConnectionIsPostponed() { return false; }

void TDataDriverEh::AddPostponedActivationDataSet(TDataSet* ADataSet) { (void)ADataSet; }

TDataSet* TDataDriverEh::GetDataReader()
{
  ClearFieldMap();
  if (FReaderDataSet && !FProviderEOF)
    return FReaderDataSet;
  FReaderDataSetFreeOnEof = false;
  SetProviderEOF(false);
  TDataSet* Reader = nullptr;
  bool FreeOnEof = false;
  if (OnProduceDataReader)
    RaiseEvent(this, OnProduceDataReader, this, Reader, FreeOnEof);
  else
    DefaultProduceDataReader(Reader, FreeOnEof);
  FReaderDataSet = Reader;
  FReaderDataSetFreeOnEof = Reader && FreeOnEof;
  return Reader;
}

void TDataDriverEh::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof)
{
  if (!FProviderDataSet)
    return;
  // The records' values are made of the rows while the next ones are fetched,
  // instead of after the last one.
  FStaged.reset();
  FRowsMadeWhileFetching = 0;
  auto* Cursor = dynamic_cast<TCustomADODataSet*>(FProviderDataSet);
  if (FReadAllOnOpen && Cursor && !Cursor->Active() && ReadsByCopy(*Cursor)) {
    FStaged = std::make_unique<TStagedRows>();
    Cursor->SetOnRowsStored(
      [this](const odbc::TRowStore& Store, int First, int Count) { StageRows(Store, First, Count); });
  } else {
    Cursor = nullptr;
  }
  ScopeExit Unhook([Cursor] {
    if (Cursor)
      Cursor->SetOnRowsStored({});
  });
  FProviderDataSet->Open();
  FProviderDataSet->First();
  FreeOnEof = false;
  DataSet = FProviderDataSet;
}

namespace {

// How a column of a static cursor's store goes into a record, as its field's
// Value followed by the column's conversion would have put it.
struct TStoreCopy {
  enum TWay : std::uint8_t { cNone, cInt, cBoolean, cDouble, cText };
  int Col = -1;
  TWay Way = cNone;
  TRecValuesEh::TTag Tag = TRecValuesEh::tNull;
  TVarType Gives = varEmpty;     // the kind of Variant the field's Value gives
  TVarType Column = varEmpty;    // the kind the column keeps
  bool Converts = false;         // another kind than Gives: converted as a Variant
};

// The field's Value of a row, as a Variant.
Variant StoreValue(const odbc::TRowStore& Store, int Row, const TStoreCopy& C)
{
  switch (C.Gives) {
  case varInteger: return Variant(Integer(Store.IntAt(Row, C.Col)));
  case varInt64: return Variant(Int64(Store.IntAt(Row, C.Col)));
  case varCurrency: {
    const std::int64_t Raw = Store.IntAt(Row, C.Col);
    return Raw == odbc::CurrencyNaN ? Variant(std::numeric_limits<double>::quiet_NaN())
                                    : Variant(Currency::FromRaw(Raw));
  }
  case varDouble: return Variant(Store.DoubleAt(Row, C.Col));
  case varDate: return Variant(TDateTime(Store.DoubleAt(Row, C.Col)));
  case varBoolean: return Variant(Store.IntAt(Row, C.Col) != 0);
  default: return Variant(Store.TextAt(Row, C.Col).toString());
  }
}

// How a column of Kind is copied: its values as a field's Value gives them.
// False for a kind with no typed copy.
bool KindCopy(odbc::TValueKind Kind, int Col, TStoreCopy& Copy)
{
  using K = odbc::TValueKind;
  TStoreCopy C;
  C.Col = Col;
  switch (Kind) {
  case K::Int32: C.Way = TStoreCopy::cInt; C.Tag = TRecValuesEh::tInteger; C.Gives = varInteger; break;
  case K::Int64: C.Way = TStoreCopy::cInt; C.Tag = TRecValuesEh::tInt64; C.Gives = varInt64; break;
  case K::Currency: C.Way = TStoreCopy::cInt; C.Tag = TRecValuesEh::tCurrency; C.Gives = varCurrency; break;
  case K::Double: C.Way = TStoreCopy::cDouble; C.Tag = TRecValuesEh::tDouble; C.Gives = varDouble; break;
  case K::Date: case K::Time: case K::DateTime:
    C.Way = TStoreCopy::cDouble;
    C.Tag = TRecValuesEh::tDate;
    C.Gives = varDate;
    break;
  case K::Boolean: C.Way = TStoreCopy::cBoolean; C.Tag = TRecValuesEh::tBoolean; C.Gives = varBoolean; break;
  case K::WideText: case K::AnsiText:
    C.Way = TStoreCopy::cText;
    C.Tag = TRecValuesEh::tLatin1;
    C.Gives = varUString;
    break;
  default:
    return false;
  }
  Copy = C;
  return true;
}

// Whether Field is of the class a cursor makes for a column of Kind, whose
// Value is a plain copy of the column (not a fixed-width text).
bool FieldCopiesKind(TField* Field, odbc::TValueKind Kind)
{
  using K = odbc::TValueKind;
  const std::type_info& Class = typeid(*Field);
  switch (Kind) {
  case K::Int32:
    return (Class == typeid(TIntegerField) || Class == typeid(TSmallintField) || Class == typeid(TAutoIncField)) &&
           Field->DataType() != ftLargeint;
  case K::Int64:
    return (Class == typeid(TLargeintField) || Class == typeid(TIntegerField)) && Field->DataType() == ftLargeint;
  case K::Currency: return Class == typeid(TBCDField);
  case K::Double: return Class == typeid(TFloatField);
  case K::Date: case K::Time: case K::DateTime:
    return Class == typeid(TDateTimeField) || Class == typeid(TDateField) || Class == typeid(TTimeField);
  case K::Boolean: return Class == typeid(TBooleanField);
  case K::WideText: case K::AnsiText:
    return (Class == typeid(TStringField) || Class == typeid(TWideStringField)) &&
           !static_cast<TStringField*>(Field)->FixedChar();
  default: return false;
  }
}

// False when the field's Value is not a plain copy of its store column
// (a field class of its own, a fixed-width text) or the column's kind has no
// typed copy.
bool StoreCopyOf(const TCustomADODataSet& Reader, TField* Field, TVarType ColumnType, TStoreCopy& Copy)
{
  if (Field->FieldKind() != fkData)
    return false;
  const int Col = Reader.StoreColumnOfField(Field);
  if (Col < 0)
    return false;
  const odbc::TValueKind Kind = Reader.RowStore()->Column(Col).Kind;
  TStoreCopy C;
  if (!KindCopy(Kind, Col, C) || !FieldCopiesKind(Field, Kind))
    return false;
  C.Column = ColumnType;
  // Unless the column keeps the value as it comes, it is converted as
  // SetDataValue converts it (ConvertToColumnKindEh).
  C.Converts = ColumnType != C.Gives && ColumnType != varVariant && ColumnType != varEmpty && ColumnType != varError;
  Copy = C;
  return true;
}

// The copy a column of the store gets when its field is the one a cursor
// makes by default for its kind and the table's column keeps what the field
// gives; false where that field or column reads otherwise: fixed-width and
// long texts, and one-byte texts, which their columns convert.
bool DefaultStoreCopyOf(const odbc::TColumn& Column, int Col, TStoreCopy& Copy)
{
  namespace st = odbc::sqltype;
  if (Column.Kind == odbc::TValueKind::AnsiText || Column.SqlType == st::Char || Column.SqlType == st::WChar ||
      Column.SqlType == st::LongVarChar || Column.SqlType == st::WLongVarChar)
    return false;
  return KindCopy(Column.Kind, Col, Copy);
}

void AddStoreValue(TRecValuesEh::TBuilder& Values, const odbc::TRowStore& Store, int Row, const TStoreCopy& C)
{
  if (C.Way == TStoreCopy::cNone || Store.IsNull(Row, C.Col)) {
    Values.AddNull();
    return;
  }
  // The server's NaN is no Currency: it goes as the field gives it.
  if (C.Converts || (C.Gives == varCurrency && Store.IntAt(Row, C.Col) == odbc::CurrencyNaN)) {
    Values.AddVariant(ConvertToColumnKindEh(StoreValue(Store, Row, C), C.Column));
    return;
  }
  switch (C.Way) {
  case TStoreCopy::cInt: Values.AddNumber(C.Tag, std::uint64_t(Store.IntAt(Row, C.Col))); break;
  case TStoreCopy::cBoolean: Values.AddNumber(C.Tag, Store.IntAt(Row, C.Col) != 0 ? 1 : 0); break;
  case TStoreCopy::cDouble: Values.AddNumber(C.Tag, std::bit_cast<std::uint64_t>(Store.DoubleAt(Row, C.Col))); break;
  default: Values.AddText(Store.TextAt(Row, C.Col)); break;
  }
}

TRecValuesEh RowValues(TRecValuesEh::TBuilder& Values, const odbc::TRowStore& Store, int Row,
                       const std::vector<TStoreCopy>& Copies)
{
  Values.Start(Integer(Copies.size()));
  for (const TStoreCopy& C : Copies)
    AddStoreValue(Values, Store, Row, C);
  return Values.Make();
}

}  // namespace

// The values of every row of one store, each column copied as
// DefaultStoreCopyOf says, made while the store was being fetched.
struct TDataDriverEh::TStagedRows {
  std::uint64_t Serial = 0;    // of the store
  std::uint64_t Changes = 0;   // the store's count of changes when the last rows were made
  std::vector<TStoreCopy> Copies;
  std::vector<TRecValuesEh> Values;   // by store row
  TRecValuesEh::TBuilder Builder;
  bool Refused = false;

  void Refuse()
  {
    Refused = true;
    Values = {};
  }
  // Whether a reading of Store with Copies, one a field of the records, may
  // take these values.
  bool Fit(const odbc::TRowStore& Store, const std::vector<TStoreCopy>& Read) const
  {
    if (Refused || Serial != Store.Serial() || Changes != Store.Changes() ||
        Values.size() != size_t(Store.RowCount()) || Read.size() != Copies.size())
      return false;
    for (size_t I = 0; I < Read.size(); ++I)
      if (Read[I].Col != Copies[I].Col || Read[I].Way != Copies[I].Way || Read[I].Tag != Copies[I].Tag ||
          Read[I].Converts)
        return false;
    return true;
  }
};

TDataDriverEh::TDataDriverEh(TComponent* AOwner) : TComponent(AOwner) {}

TDataDriverEh::~TDataDriverEh()
{
  SetProviderEOF(true);
  if (FReaderDataSetFreeOnEof)
    delete FReaderDataSet;
  FReaderDataSet = nullptr;
  if (FProviderDataSet)
    FProviderDataSet->RemoveFreeNotification(this);
}

void TDataDriverEh::StageRows(const odbc::TRowStore& Store, int First, int Count)
{
  TStagedRows& S = *FStaged;
  if (S.Refused)
    return;
  if (S.Values.empty() && S.Copies.empty()) {
    S.Serial = Store.Serial();
    S.Copies.resize(size_t(Store.ColumnCount()));
    for (int C = 0; C < Store.ColumnCount(); ++C)
      if (!DefaultStoreCopyOf(Store.Column(C), C, S.Copies[size_t(C)])) {
        S.Refuse();
        return;
      }
  }
  if (S.Serial != Store.Serial() || size_t(First) != S.Values.size()) {
    S.Refuse();
    return;
  }
  try {
    for (int Row = First; Row < First + Count; ++Row)
      S.Values.push_back(RowValues(S.Builder, Store, Row, S.Copies));
  } catch (const std::bad_alloc&) {
    S.Refuse();   // read the usual way then, which reports a shortage itself
    return;
  }
  S.Changes = Store.Changes();
}

const std::vector<Integer>& TDataDriverEh::FieldMap(TMTDataStructEh* Struct, TDataSet* ReaderDataSet)
{
  // The map belongs to one reader: another dataset (a re-read record's
  // cursor) gets its own.
  if (FDataToRecFields.empty() || FFieldMapSource != ReaderDataSet ||
      Integer(FDataToRecFields.size()) != Struct->Count()) {
    FDataToRecFields.assign(size_t(Struct->Count()), -1);
    FFieldMapSource = ReaderDataSet;
    TFields* Fields = ReaderDataSet->Fields();
    for (Integer I = 0; I < Struct->Count(); ++I) {
      const String Name = Struct->GetDataField(I)->GetFieldName();
      for (Integer J = 0; J < Fields->Count(); ++J)
        if (Fields->Fields(J)->FieldName().compare(Name, Qt::CaseInsensitive) == 0) {
          FDataToRecFields[size_t(I)] = J;
          break;
        }
    }
  }
  return FDataToRecFields;
}

bool TDataDriverEh::ReadsByCopy(const TCustomADODataSet& Reader) const
{
  // Stepping runs these for every row; copying would skip them.
  return !OnReadRecord && !OnAssignFieldValue && !Reader.OnCalcFields && !Reader.BeforeScroll &&
         !Reader.AfterScroll;
}

Integer TDataDriverEh::ReadCursorRows(TMemTableDataEh* MemTableData, Integer Count)
{
  auto* Reader = dynamic_cast<TCustomADODataSet*>(FReaderDataSet);
  if (!Reader || !Reader->RowStore() || !ReadsByCopy(*Reader))
    return -1;
  const std::span<const int> Rows = Reader->RowsFromCurrent();
  if (Rows.empty())
    return -1;
  TMTDataStructEh* Struct = MemTableData->DataStruct();
  const std::vector<Integer>& Map = FieldMap(Struct, Reader);
  const Integer N = Struct->Count();
  std::vector<TStoreCopy> Copies(static_cast<size_t>(N));
  for (Integer I = 0; I < N; ++I)
    if (const Integer J = Map[size_t(I)];
        J >= 0 && !StoreCopyOf(*Reader, Reader->Fields()->Fields(J), Struct->GetDataField(I)->GetVarDataType(),
                               Copies[size_t(I)]))
      return -1;

  const odbc::TRowStore& Store = *Reader->RowStore();
  TRecordsListEh* List = MemTableData->RecordsList();
  const size_t Take = Count < 0 ? Rows.size() : std::min(size_t(Count), Rows.size());
  size_t Done = 0;
  // The reader ends where stepping through the rows read (a failed one
  // included) would have left it.
  auto Step = [&](size_t Read) {
    if (Read == 0)
      return;
    if (Read >= Rows.size()) {
      Reader->Last();
      Reader->Next();
    } else {
      Reader->MoveBy(Integer(Read));
    }
  };
  // Values made while the cursor fetched hold what the copy would give.
  TStagedRows* Staged = FStaged && FStaged->Fit(Store, Copies) ? FStaged.get() : nullptr;
  if (!Staged)
    FStaged.reset();
  TRecValuesEh::TBuilder Values;
  bool Stepped = false;   // past the row being read, as Next is before the record is added
  try {
    for (; Done < Take; ++Done) {
      Stepped = false;
      const int Row = Rows[Done];
      TRecValuesEh Made;
      if (Staged)
        Made = std::move(Staged->Values[size_t(Row)]);
      if (Staged && Made.Count() == N)
        ++FRowsMadeWhileFetching;
      else   // none made, or taken already
        Made = RowValues(Values, Store, Row, Copies);
      std::unique_ptr<TMemoryRecordEh> Rec(List->NewRecord(std::move(Made)));
      Stepped = true;
      List->FetchRecord(Rec.get());
      Rec.release();
    }
  } catch (...) {
    Step(Done + (Stepped ? 1 : 0));
    throw;
  }
  Step(Take);
  // Out of rows before Count: the provider is done, as a read past the last
  // row would find.
  if (Count < 0 || Take < size_t(Count))
    SetProviderEOF(true);
  return Integer(Take);
}

Integer TDataDriverEh::ReadData(TMemTableDataEh* MemTableData, Integer Count)
{
  if (FProviderEOF || Count == 0)
    return 0;
  if (const Integer Copied = ReadCursorRows(MemTableData, Count); Copied >= 0)
    return Copied;
  FStaged.reset();   // values made for a copy that does not happen
  TRecordsListEh* List = MemTableData->RecordsList();
  Integer Result = 0;
  for (;;) {
    std::unique_ptr<TMemoryRecordEh> Rec(List->NewRecord());
    bool Eof = false;
    if (OnReadRecord)
      RaiseEvent(this, OnReadRecord, this, MemTableData, Rec.get(), Eof);
    else
      DefaultReadRecord(MemTableData, Rec.get(), Eof);
    SetProviderEOF(Eof);
    if (Eof)
      break;
    List->FetchRecord(Rec.get());
    Rec.release();
    ++Result;
    if (Count > 0 && Result >= Count)
      break;
  }
  return Result;
}

void TDataDriverEh::DefaultReadRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, bool& ProviderEOF)
{
  TDataSet* Reader = FReaderDataSet;
  if (!Reader || !Reader->Active() || Reader->Eof()) {
    ProviderEOF = true;
    return;
  }
  ProviderEOF = false;
  const Integer N = MemRec->DataStruct()->Count();
  for (Integer I = 0; I < N; ++I)
    AssignFieldValue(MemTableData, MemRec, I, dvvValueEh, Reader);
  Reader->Next();
}

void TDataDriverEh::AssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, Integer DataFieldIndex,
                                     TDataValueVersionEh DataValueVersion, TDataSet* ReaderDataSet)
{
  if (OnAssignFieldValue)
    RaiseEvent(this, OnAssignFieldValue, this, MemTableData, MemRec, DataFieldIndex, DataValueVersion, ReaderDataSet);
  else
    DefaultAssignFieldValue(MemTableData, MemRec, DataFieldIndex, DataValueVersion, ReaderDataSet);
}

void TDataDriverEh::DefaultAssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                                            Integer DataFieldIndex, TDataValueVersionEh DataValueVersion,
                                            TDataSet* ReaderDataSet)
{
  (void)MemTableData;
  FieldMap(MemRec->DataStruct(), ReaderDataSet);
  const Integer J = FDataToRecFields[size_t(DataFieldIndex)];
  if (J >= 0)
    MemRec->SetDataValue(DataFieldIndex, DataValueVersion, ReaderDataSet->Fields()->Fields(J)->Value());
}

void TDataDriverEh::BuildDataStruct(TMTDataStructEh* DataStruct)
{
  if (OnBuildDataStruct) {
    if (!RaiseEvent(this, OnBuildDataStruct, this, DataStruct))
      return;
  } else if (OnProduceDataReader) {
    if (TDataSet* Reader = GetDataReader())
      DataStruct->BuildStructFromFields(Reader->Fields());
  } else {
    DefaultBuildDataStruct(DataStruct);
  }
}

void TDataDriverEh::DefaultBuildDataStruct(TMTDataStructEh* DataStruct)
{
  // A finished reading's dataset may be closed, its fields gone.
  if (FReaderDataSet && FReaderDataSet->Active()) {
    DataStruct->BuildStructFromFields(FReaderDataSet->Fields());
    AdjustBuiltDataStruct(FReaderDataSet->Fields(), DataStruct);
  } else if (FProviderDataSet) {
    const bool Activate = FProviderDataSet->FieldCount() == 0;
    if (Activate)
      FProviderDataSet->Open();
    ScopeExit Done([&] {
      if (Activate)
        FProviderDataSet->Close();
    });
    DataStruct->BuildStructFromFields(FProviderDataSet->Fields());
    AdjustBuiltDataStruct(FProviderDataSet->Fields(), DataStruct);
  }
}

void TDataDriverEh::AdjustBuiltDataStruct(TFields* Fields, TMTDataStructEh* DataStruct)
{
  (void)Fields;
  (void)DataStruct;
}

void TDataDriverEh::ConsumerClosed(TDataSet* ConsumerDataSet)
{
  (void)ConsumerDataSet;
  if (FProviderDataSet)
    FProviderDataSet->Close();
  SetProviderEOF(true);
}

void TDataDriverEh::RefreshReader()
{
  if (!FProviderDataSet)
    return;
  FProviderDataSet->Refresh();
  FProviderDataSet->First();
}

void TDataDriverEh::RefreshRecord(TMemoryRecordEh* MemRecord)
{
  if (OnRefreshRecord)
    RaiseEvent(this, OnRefreshRecord, this, MemRecord->RecordsList()->MemTableData(), MemRecord);
  else
    DefaultRefreshRecord(MemRecord);
}

// Brings the provider back to the row it was on (Bookmark, which the caller
// may clear on the way), when that row still exists. The move runs the
// provider's events, which may raise: the guard passes that on.
namespace {
auto KeepProviderRow(TDataSet* Provider, TBookmark& Bookmark)
{
  Bookmark = Provider->GetBookmark();
  return ScopeExit([Provider, &Bookmark] {
    if (!Bookmark.isEmpty() && Provider->Active() && Provider->BookmarkValid(Bookmark))
      Provider->GotoBookmark(Bookmark);
  });
}
}

void TDataDriverEh::DefaultRefreshRecord(TMemoryRecordEh* MemRecord)
{
  if (!FProviderDataSet)
    return;
  if (FKeyFields.isEmpty())
    throw Exception(QStringLiteral("It is required to set DataDriver.KeyFields to refresh record values"));
  TDataSet* Provider = FProviderDataSet;
  TBookmark Bookmark;
  const auto Back = KeepProviderRow(Provider, Bookmark);
  const Variant Key =
    MemRecord->GetDataValues(FKeyFields, MemRecord->UpdateStatus() == usModified ? dvvOldValueEh : dvvValueEh);
  if (!Provider->Locate(FKeyFields, Key, TLocateOptions()))
    throw Exception(QStringLiteral("Key is not found in ProviderDataSet"));
  TMemTableDataEh* Data = MemRecord->RecordsList()->MemTableData();
  for (Integer I = 0; I < MemRecord->DataStruct()->Count(); ++I)
    AssignFieldValue(Data, MemRecord, I, dvvRefreshValue, Provider);
}

void SetParamsFromCursorEh(TParams* Params, TDataSet* DataSet)
{
  if (!Params || !DataSet)
    return;
  DataSet->FieldDefs()->Update();
  for (Integer I = 0; I < Params->Count(); ++I) {
    TParam* Param = Params->Items(I);
    if (Param->Bound())
      continue;
    TField* Field = DataSet->FieldByName(Param->Name());
    Param->AssignField(Field);
    Param->SetBound(false);
  }
}

bool ParamsDifferFromCursorEh(const TParams* Params, TDataSet* DataSet)
{
  if (!Params || !DataSet)
    return false;
  for (Integer I = 0; I < Params->Count(); ++I) {
    TParam* Param = Params->Items(I);
    if (TField* Field = DataSet->FindField(Param->Name()))
      if (!VarValuesEqualEh(Field->Value(), Param->Value()))
        return true;
  }
  return false;
}

// The provider's parameters are the platform query's: they take the master's
// values by name.
void TDataDriverEh::SetReaderParamsFromCursor(TDataSet* DataSet)
{
  auto* Query = dynamic_cast<TCustomADODataSet*>(FProviderDataSet);
  if (!Query || !DataSet || Query->Parameters()->Count() == 0)
    return;
  DataSet->FieldDefs()->Update();
  TParameters* Params = Query->Parameters();
  for (Integer I = 0; I < Params->Count(); ++I) {
    TParameter* Param = Params->Items(I);
    TField* Field = DataSet->FieldByName(Param->Name());
    Param->SetDataType(Field->DataType());
    Param->SetValue(Field->Value());
  }
}

bool TDataDriverEh::RefreshReaderParamsFromCursor(TDataSet* DataSet)
{
  auto* Query = dynamic_cast<TCustomADODataSet*>(FProviderDataSet);
  if (!Query || !DataSet)
    return false;
  TParameters* Params = Query->Parameters();
  for (Integer I = 0; I < Params->Count(); ++I) {
    TParameter* Param = Params->Items(I);
    if (TField* Field = DataSet->FindField(Param->Name()))
      if (!VarValuesEqualEh(Field->Value(), Param->Value()))
        return true;
  }
  return false;
}

// Server errors come as the ODBC layer's exceptions: they are database
// errors as much as the data library's own.
static bool IsDatabaseErrorEh(const std::exception_ptr& E, std::unique_ptr<Exception>& Copy)
{
  try {
    std::rethrow_exception(E);
  } catch (const EDatabaseError& Err) {
    Copy = std::make_unique<Exception>(Err);
    return true;
  } catch (const EOleException& Err) {
    Copy = std::make_unique<Exception>(Err);
    return true;
  } catch (...) {
    return false;
  }
}

Integer TDataDriverEh::ApplyUpdates(TMemTableDataEh* MemTableData)
{
  TRecordsListEh* List = MemTableData->RecordsList();
  const size_t Count = List->DeltaList().size();
  Integer Applied = 0;
  // Records merged before an error that stops the pass leave the log too.
  ScopeExit Cleanup([List] { List->CleanupChangedRecs(); });
  for (size_t I = 0; I < Count && I < List->DeltaList().size(); ++I) {
    TMemoryRecordEh* Rec = List->DeltaList()[I];
    if (!Rec)
      continue;
    TUpdateErrorActionEh Action;
    for (;;) {
      Action = ueaBreakRaiseEh;
      std::exception_ptr Failure;
      try {
        UpdateRecord(MemTableData, Rec);
      } catch (...) {
        Failure = std::current_exception();
      }
      if (!Failure) {
        ++Applied;
        Rec->SetUpdateError(nullptr);
        break;
      }
      std::unique_ptr<Exception> Error;
      if (!IsDatabaseErrorEh(Failure, Error))
        std::rethrow_exception(Failure);
      if (OnUpdateError)
        RaiseEvent(this, OnUpdateError, this, MemTableData, Rec, Action);
      else
        DefaultUpdateError(MemTableData, Rec, Action);
      if (Action == ueaBreakRaiseEh)
        std::rethrow_exception(Failure);
      Rec->SetUpdateError(std::make_unique<TUpdateErrorEh>(*Error));
      if (Action != ueaRetryEh)
        break;
    }
    if (Action == ueaBreakAbortEh)
      break;
    if (Action != ueaCountinueSkip)
      Rec->MergeChanges();
  }
  return Applied;
}

void TDataDriverEh::UpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec)
{
  if (OnUpdateRecord)
    RaiseEvent(this, OnUpdateRecord, this, MemTableData, MemRec);
  else
    DefaultUpdateRecord(MemTableData, MemRec);
}

void TDataDriverEh::DefaultUpdateError(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                                       TUpdateErrorActionEh& Action)
{
  (void)MemTableData;
  (void)MemRec;
  Action = ueaBreakRaiseEh;
}

Integer TDataDriverEh::DefaultUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec)
{
  (void)MemTableData;
  TDataSet* Provider = FProviderDataSet;
  if (!FResolveToDataSet || !Provider)
    return 0;
  const TUpdateStatus Status = MemRec->UpdateStatus();
  if (Status == usUnmodified)
    return 0;
  TBookmark Bookmark;
  const auto Back = KeepProviderRow(Provider, Bookmark);
  String Keys = FKeyFields;
  if (Keys.isEmpty()) {
    // Only a field the record has can match: the others would make every
    // locate fail.
    QStringList Names;
    for (Integer I = 0; I < Provider->FieldCount(); ++I) {
      TField* Field = Provider->Fields()->Fields(I);
      if (IsKeyCapableFieldTypeEh(Field->DataType()) && MemRec->DataStruct()->FindField(Field->FieldName()))
        Names << Field->FieldName();
    }
    Keys = Names.join(QLatin1Char(';'));
  }
  if (Status == usModified || Status == usDeleted) {
    if (Keys.isEmpty())
      DatabaseError(QStringLiteral("There are no key fields to locate the row of the record in ProviderDataSet"));
    // A row that is gone (or whose key changed) must not count as written.
    if (!Provider->Locate(Keys, MemRec->GetDataValues(Keys, dvvOldestValue), TLocateOptions()))
      throw EUpdateConflictEh(QStringLiteral(
        "The row of the record is not found in ProviderDataSet: it was changed or deleted by another user"));
    if (Status == usDeleted && !Bookmark.isEmpty() && Provider->CompareBookmarks(Provider->GetBookmark(), Bookmark) == 0)
      Bookmark.clear();
  }
  switch (Status) {
  case usModified: Provider->Edit(); break;
  case usInserted: Provider->Insert(); break;
  case usDeleted: Provider->Delete(); return 1;
  default: break;
  }
  TMTDataStructEh* Struct = MemRec->DataStruct();
  try {
    for (Integer I = 0; I < Struct->Count(); ++I) {
      TField* Field = Provider->FindField(Struct->GetDataField(I)->GetFieldName());
      if (Field && !Field->ReadOnly())
        Field->SetValue(MemRec->GetDataValue(I, dvvValueEh));
    }
    Provider->Post();
  } catch (...) {
    if (Provider->State() == dsEdit || Provider->State() == dsInsert || Provider->State() == dsSetKey)
      Provider->Cancel();
    throw;
  }
  // The values the server made (keys, defaults) come back into the record.
  MemRec->Edit();
  for (Integer I = 0; I < Struct->Count(); ++I)
    if (TField* Field = Provider->FindField(Struct->GetDataField(I)->GetFieldName()))
      MemRec->SetDataValue(I, dvvValueEh, Field->Value());
  MemRec->Post();
  return 1;
}
