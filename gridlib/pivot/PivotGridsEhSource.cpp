// PivotGridsEhSource.cpp: the pivot data source: the dataset copied into the
// source table, the build of the axis and aggregate tables, the filter,
// progress with cancel, consumer notices and time metrics.
//
// The base data of a build is kept in flat arrays: every axis key as the
// index of its key value state per source row, every value field's values
// in one vector. Rows are ordered by counting sorts over those indexes and
// each aggregate table is made in one pass, so a build stays linear in the
// rows; only the result tables (as many rows as there are distinct keys) are
// memory tables.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <numeric>

namespace {

const char* const ValueKindSuffixes[] = {"Sum", "Count", "Avarge", "Max", "Min", "Count Distinct", "Product",
                                         "StDev", "StDevp", "Var", "Varp", "Custom"};

// Rows between two progress checks in the passes over all rows.
constexpr Integer ProgressRowStep = 0x10000;

bool IsIntegerFieldType(TFieldType T)
{
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: case ftLongWord: case ftShortint:
  case ftByte: case ftBoolean:
    return true;
  default:
    return false;
  }
}

// Integers and fixed-point amounts: their sums and means are exact.
bool IsExactFieldType(TFieldType T) { return IsIntegerFieldType(T) || T == ftBCD || T == ftFMTBcd; }

// The column type of an aggregate: counts are integers, spreads fractions;
// sums and means of exact values exact decimals of any width (a sum of
// integers past Int64, of amounts past the Currency range), of floats
// floats; the rest keeps the source column's type.
TFieldType ValueColumnType(TPivotValueTypeEh Kind, TFieldType SourceType)
{
  switch (Kind) {
  case svtCountEh:
  case svtCountDistinctEh: return ftInteger;
  case svtAvgEh: return IsExactFieldType(SourceType) ? ftFMTBcd : ftFloat;
  case svtStDevEh:
  case svtStDevpEh:
  case svtVarEh:
  case svtVarpEh: return ftFloat;
  case svtSumEh:
  case svtProductEh: return IsExactFieldType(SourceType) ? ftFMTBcd : SourceType;
  default: return SourceType;
  }
}

TFieldType KeyColumnType(TFieldType SourceType)
{
  return SourceType == ftAutoInc ? ftLargeint : SourceType;
}

} // namespace

// ---------------------------------------------------------------------------
// Life and definitions.

TPivotDataSourceEh::TPivotDataSourceEh(TComponent* AOwner)
  : TComponent(AOwner), FDefaultDateTimeSliceLevels({dtslYearEh, dtslMonthEh, dtslDayEh}),
    FPivotFields(std::make_unique<TPivotFieldsEh>(this)), FActualColFlds(std::make_unique<TStringList>()),
    FActualRowFlds(std::make_unique<TStringList>()),
    FActualValueFields(std::make_unique<TValueFieldsCollectionEh>(this)),
    FColumnFields(std::make_unique<TStringList>()), FRowFields(std::make_unique<TStringList>()),
    FValueFieldsInfo(std::make_unique<TValueFieldsCollectionEh>(this))
{
  FColumnFields->OnChange = [this](TObject*) { PivotDefinitionChanged(); };
  FRowFields->OnChange = [this](TObject*) { PivotDefinitionChanged(); };
  FValueFieldsInfo->OnChangeNotification = [this](TCollection*, TCollectionItem*, TCollectionNotification) {
    PivotDefinitionChanged();
  };
  FSourceTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FColsTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FRowsTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FResultAggrTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FTransResultAggrTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FBaseColsTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FOldBaseColsTable = std::make_unique<TPivotMemTableEh>(nullptr);
  FSourceWatch = std::make_unique<TRecordsListNotificatorEh>(nullptr);
  FSourceWatch->OnDataEvent = [this](TMemoryRecordEh*, Integer, TRecordsListNotification) { FSourceChanged = true; };
}

TPivotDataSourceEh::~TPivotDataSourceEh()
{
  FColumnFields->OnChange = nullptr;
  FRowFields->OnChange = nullptr;
  FValueFieldsInfo->OnChangeNotification = nullptr;
  FResolving = true;   // the collections' last notices find nothing to do
  FActualValueFields.reset();
  FValueFieldsInfo.reset();
  FPivotFields.reset();
}

void TPivotDataSourceEh::SetDataSet(TDataSet* Value)
{
  if (Value == FDataSet)
    return;
  if (FDataSet)
    FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->FreeNotification(this);
}

void TPivotDataSourceEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet)
    FDataSet = nullptr;
}

void TPivotDataSourceEh::RegisterChanges(IPivotDataSourceNotificationEh* Value)
{
  if (std::find(FNotificationConsumers.begin(), FNotificationConsumers.end(), Value) == FNotificationConsumers.end())
    FNotificationConsumers.push_back(Value);
}

void TPivotDataSourceEh::UnRegisterChanges(IPivotDataSourceNotificationEh* Value)
{
  std::erase(FNotificationConsumers, Value);
}

template <class F>
void TPivotDataSourceEh::ForEachConsumer(F&& Call)
{
  const auto Consumers = FNotificationConsumers;   // a consumer may unregister meanwhile
  for (IPivotDataSourceNotificationEh* C : Consumers)
    Call(C);
}

void TPivotDataSourceEh::PivotDataStructBeginUpdate()
{
  ++FUpdateCount;
}

void TPivotDataSourceEh::PivotDataStructEndUpdate()
{
  if (FUpdateCount > 0 && --FUpdateCount == 0)
    PivotDefinitionChanged();
}

void TPivotDataSourceEh::PivotDefinitionChanged()
{
  if (FInternalDefinitionUpdating || FUpdateCount > 0 || FResolving)
    return;
  ResolvePivotFieldRefs();
  ClearUnusedFieldFilters();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDefinitionChanged(this); });
}

void TPivotDataSourceEh::PivotFieldsChanged()
{
  if (FResolving)
    return;
  ResolvePivotFieldRefs();
  ResetPivotTables();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotFieldsChanged(this); });
}

void TPivotDataSourceEh::PivotFieldPropsChanged()
{
  if (FResolving)
    return;
  ResolvePivotFieldRefs();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotFieldsChanged(this); });
}

void TPivotDataSourceEh::ResolvePivotFieldRefs()
{
  if (FResolving || ComponentState().Contains(csDestroying))
    return;
  FResolving = true;
  FInternalDefinitionUpdating = true;
  ScopeExit Done([&] {
    FInternalDefinitionUpdating = false;
    FResolving = false;
  });
  for (TStringList* L : {FRowFields.get(), FColumnFields.get()})
    for (Integer I = 0; I < L->Count(); ++I)
      L->SetObjects(I, FPivotFields->FindFieldByName(L->Strings(I)));
  FValueFieldsInfo->UpdatePivotFieldsFromPivotFieldNames();
}

// A field on no axis shows no filter button, so its hidden keys stop
// filtering there too (the build filters by axis fields only); its parsed
// text goes.
void TPivotDataSourceEh::ClearUnusedFieldFilters()
{
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* F = FPivotFields->Items(I);
    if (FRowFields->IndexOfObject(F) < 0 && FColumnFields->IndexOfObject(F) < 0)
      F->ClearExpression();
  }
}

void TPivotDataSourceEh::ResetPivotTables()
{
  for (TPivotMemTableEh* T : {FSourceTable.get(), FColsTable.get(), FRowsTable.get()}) {
    T->Close();
    T->FieldDefs()->Clear();
  }
  // The last build's fields may be gone: nothing may point at them.
  FActualRowFlds->Clear();
  FActualColFlds->Clear();
  FActualValueFields->Clear();
  FBaseKeys.clear();
  FBaseValues.clear();
  FAllRows.clear();
  FFilteredRows.clear();
}

void TPivotDataSourceEh::PivotDataChanged()
{
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataChanged(this); });
}

void TPivotDataSourceEh::PivotDataStartChanging()
{
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataStartChanging(this); });
}

void TPivotDataSourceEh::PivotDataChangeCanceled()
{
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataChangeCanceled(this); });
}

void TPivotDataSourceEh::PivotDataFinishChanging()
{
  const Int64 Start = GetTickCountEh();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataFinishChanging(this); });
  LogTimeMetric(QStringLiteral("  PivotDataFinishChanging"), LongWord(GetTickCountEh() - Start));
}

void TPivotDataSourceEh::LogTimeMetric(const String& Name, LongWord Ticks)
{
  if (OnLogTimeMetric)
    RaiseEvent(this, OnLogTimeMetric, this, Name, Ticks);
}

String TPivotDataSourceEh::ValueColumnName(const String& FieldName, TPivotValueTypeEh Kind)
{
  return FieldName + QLatin1Char('-') + QString::fromLatin1(ValueKindSuffixes[Kind]);
}

bool TPivotDataSourceEh::DataIsEmpty() const
{
  if (FActualRowFlds->Count() == 0 && FActualColFlds->Count() == 0 && FActualValueFields->Count() == 0)
    return true;
  return !(FPivotFields->Count() > 0 && FColsTable->Active() && FRowsTable->Active());
}

// ---------------------------------------------------------------------------
// Progress and cancel.

void TPivotDataSourceEh::NotifyProgress(Integer Percent)
{
  FPercent = Percent;
  if (FNotificationConsumers.empty())
    return;
  const Int64 Now = GetTickCountEh();
  if (Percent != 100 && Now - FCheckCancelRequestTime < 300)
    return;
  bool Cancel = false;
  for (IPivotDataSourceNotificationEh* C : std::vector(FNotificationConsumers)) {
    if (C->BuildDataProgress(this, LongWord(Now - FBuildDataProgressTicks), Percent)) {
      Cancel = true;
      break;
    }
  }
  FCheckCancelRequestTime = GetTickCountEh();
  if (Cancel)
    Abort();
}

// ---------------------------------------------------------------------------
// Stage 1: the source table.

void TPivotDataSourceEh::CreateAndFillSourceTable()
{
  if (!FDataSet)
    throw Exception(Name() + QStringLiteral(".DataSet is not assigned"));
  const Int64 Start = GetTickCountEh();
  Int64 T = Start;
  CreateSourceTableStruct();
  LogTimeMetric(QStringLiteral("  CreateSourceTableStruct"), LongWord(GetTickCountEh() - T));
  T = GetTickCountEh();
  FillSourceTable();
  LogTimeMetric(QStringLiteral("  FillSourceTable"), LongWord(GetTickCountEh() - T));
  T = GetTickCountEh();
  UpdateKeyValueStates();
  LogTimeMetric(QStringLiteral("  UpdateKeyValueStates"), LongWord(GetTickCountEh() - T));
  LogTimeMetric(QStringLiteral("CreateAndFillSourceTable"), LongWord(GetTickCountEh() - Start));
}

void TPivotDataSourceEh::CreateSourceTableStruct()
{
  std::vector<TPivotMemTableEh::TColumnDefEh> Columns;
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* P = FPivotFields->Items(I);
    TPivotMemTableEh::TColumnDefEh C;
    C.Name = P->FieldName();
    C.DisplayLabel = P->DisplayName();
    if (!P->SourceFieldName().isEmpty()) {
      TField* F = FDataSet->FieldByName(P->SourceFieldName());
      C.DataType = KeyColumnType(F->DataType());
      C.Size = F->Size();
    } else {
      C.DataType = P->TypeDef()->DataType();
      C.Size = P->TypeDef()->Size();
    }
    Columns.push_back(C);
  }
  FSourceTable->CreateStruct(Columns);
  FSourceWatch->SetDataObject(FSourceTable->MemTableData());
  FSourceChanged = true;
}

void TPivotDataSourceEh::FillSourceTable()
{
  const Integer N = FPivotFields->Count();
  std::vector<TField*> Mapped(size_t(N), nullptr);
  for (Integer I = 0; I < N; ++I) {
    const String& Src = FPivotFields->Items(I)->SourceFieldName();
    if (!Src.isEmpty())
      Mapped[size_t(I)] = FDataSet->FieldByName(Src);
  }
  // A memory table's values are read from its records, not through fields.
  auto* MemSource = dynamic_cast<TCustomMemTableEh*>(FDataSet);
  std::vector<Integer> Slots(size_t(N), -1);
  if (MemSource)
    for (Integer I = 0; I < N; ++I)
      if (Mapped[size_t(I)])
        Slots[size_t(I)] = MemSource->MemTableData()->DataStruct()->FieldIndex(Mapped[size_t(I)]->FieldName());

  // A flat memory table is read from its view's records without moving its
  // cursor, unless a fetch handler may read the dataset's current row; so
  // an edit under way is left alone.
  bool Handlers = false;
  for (Integer I = 0; I < N; ++I)
    Handlers = Handlers || bool(FPivotFields->Items(I)->OnFetchValue);
  const bool InPlace = MemSource && !Handlers && !MemSource->TreeList()->Active();
  // A cursor walked with the controls off would post or drop an edit
  // without its editors' text: it is posted first, where they hear it.
  if (!InPlace) {
    FDataSet->CheckBrowseMode();
    FDataSet->DisableControls();
  }
  FSourceTable->DisableControls();
  TRecordsListEh* List = FSourceTable->MemTableData()->RecordsList();
  List->BeginUpdate();
  ScopeExit Restore([&] {
    List->EndUpdate();
    FSourceTable->EnableControls();
    if (!InPlace) {
      FDataSet->First();
      FDataSet->EnableControls();
    }
  });
  std::vector<Variant> Values(static_cast<size_t>(N));
  auto FillRow = [&](TMemoryRecordEh* SourceRec) {
    for (Integer I = 0; I < N; ++I) {
      TPivotFieldEh* P = FPivotFields->Items(I);
      Variant Value = Null;
      bool Processed = false;
      if (P->OnFetchValue)
        RaiseEvent(this, P->OnFetchValue, this, P, Value, Processed);
      if (!Processed) {
        const Integer Slot = Slots[size_t(I)];
        Value = SourceRec && Slot >= 0 ? P->SliceValue(SourceRec->Value(Slot))
                                       : P->GetValueForSource(FDataSet, Mapped[size_t(I)]);
      }
      Values[size_t(I)] = std::move(Value);
    }
    FSourceTable->AppendValues(Values);
  };
  if (InPlace) {
    // Rows its driver has not given yet are the table's rows too, as a walk
    // through it would read them.
    MemSource->FetchRecords(-1);
    TRecordsViewEh* View = MemSource->RecordsView();
    for (Integer R = 0; R < View->ViewItemsCount(); ++R)
      FillRow(View->GetViewRecord(R));
    return;
  }
  FDataSet->First();
  while (!FDataSet->Eof()) {
    FillRow(MemSource ? MemSource->Rec() : nullptr);
    FDataSet->Next();
  }
}

void TPivotDataSourceEh::UpdateKeyValueStates()
{
  for (Integer I = 0; I < FPivotFields->Count(); ++I)
    FPivotFields->Items(I)->UpdateKeyValueStates();
  FSourceChanged = false;
}

void TPivotDataSourceEh::LoadAndBuildPivotData()
{
  CreateAndFillSourceTable();
  BuildPivotData();
}

// ---------------------------------------------------------------------------
// Stage 2 and 3: building and filtering.

void TPivotDataSourceEh::BuildPivotData()
{
  const Int64 Start = GetTickCountEh();
  RunBuildStages(false);
  LogTimeMetric(QStringLiteral("BuildPivotData"), LongWord(GetTickCountEh() - Start));
}

void TPivotDataSourceEh::BuildGridData()
{
  const Int64 Start = GetTickCountEh();
  if (FRowFields->Count() == 0 && FColumnFields->Count() == 0 && FValueFieldsInfo->Count() == 0) {
    PivotDataStartChanging();
    PivotDataChanged();
    PivotDataFinishChanging();
  } else {
    RunBuildStages(false);
  }
  LogTimeMetric(QStringLiteral("BuildGridData"), LongWord(GetTickCountEh() - Start));
}

void TPivotDataSourceEh::SetDataFilter()
{
  const Int64 Start = GetTickCountEh();
  RunBuildStages(true);
  LogTimeMetric(QStringLiteral("SetDataFilter"), LongWord(GetTickCountEh() - Start));
}

// A build either completes or leaves every result table empty: a cancel
// tells the consumers, an error passes on after the tables were emptied.
void TPivotDataSourceEh::RunBuildStages(bool OnlyFilter)
{
  FBuildDataProgressTicks = FCheckCancelRequestTime = GetTickCountEh();
  PivotDataStartChanging();
  try {
    if (!OnlyFilter || FBaseKeys.empty() || FSourceChanged) {
      const Int64 T = GetTickCountEh();
      CreateAndFillBaseTable();
      LogTimeMetric(QStringLiteral("  CreateAndFillBaseTable"), LongWord(GetTickCountEh() - T));
    }
    ApplyDataFilter();
    NotifyProgress(1);
    MakeAggregateTables();
  } catch (const EAbort&) {
    EmptyResultTables();
    PivotDataChangeCanceled();
  } catch (...) {
    EmptyResultTables();
    PivotDataFinishChanging();
    throw;
  }
  PivotDataFinishChanging();
}

// The base data goes too: a stage left midway may have made only part of it,
// and the next re-filter must not take that for a whole.
void TPivotDataSourceEh::EmptyResultTables()
{
  for (TPivotMemTableEh* T : {FColsTable.get(), FRowsTable.get(), FResultAggrTable.get(),
                              FTransResultAggrTable.get(), FBaseColsTable.get()})
    if (T->Active())
      T->EmptyTable();
  FBaseKeys.clear();
  FBaseValues.clear();
  FAllRows.clear();
  FFilteredRows.clear();
}

void TPivotDataSourceEh::CreateAndFillBaseTable()
{
  if (!FSourceTable->Active())
    throw Exception(Name() + QStringLiteral(": source table is not loaded"));
  if (FSourceChanged)
    UpdateKeyValueStates();
  CreateBaseTableStruct();
  FillBaseTable();
}

// The actual axis and value fields of the build, and the keys of its rows.
void TPivotDataSourceEh::CreateBaseTableStruct()
{
  FBaseKeys.clear();
  FBaseValues.clear();
  auto CopyAxis = [this](TStringList* Defined, TStringList* Actual, const char* Placeholder, String& Names) {
    Actual->Clear();
    Names.clear();
    if (Defined->Count() == 0) {
      Actual->Add(QString::fromLatin1(Placeholder));
      Names = QString::fromLatin1(Placeholder);
      FBaseKeys.push_back(TBaseKeyEh());
      return;
    }
    for (Integer I = 0; I < Defined->Count(); ++I) {
      TPivotFieldEh* F = FPivotFields->FindFieldByName(Defined->Strings(I));
      if (!F) {
        FSourceTable->FieldByName(Defined->Strings(I));   // raises the field-not-found error
        throw Exception(QStringLiteral("Field '%1' not found").arg(Defined->Strings(I)));
      }
      Actual->AddObject(F->FieldName(), F);
      if (!Names.isEmpty())
        Names += QLatin1Char(';');
      Names += F->FieldName();
      FSourceTable->FieldByName(F->FieldName());
      FBaseKeys.push_back({F, &F->KeyValueStates()->RecordKeyIndexes(), std::max(F->KeyValueStates()->Count(), 1)});
    }
  };
  CopyAxis(FRowFields.get(), FActualRowFlds.get(), "%Value-R", FRowsFieldNames);
  NotifyProgress(1);
  CopyAxis(FColumnFields.get(), FActualColFlds.get(), "%Value-C", FColsFieldNames);
  // Every key and value is a column of the result tables: a field twice on
  // the axes, or a value twice, would be two columns of one name.
  for (size_t I = 0; I < FBaseKeys.size(); ++I)
    for (size_t J = 0; J < I; ++J)
      if (FBaseKeys[I].Field && FBaseKeys[I].Field == FBaseKeys[J].Field)
        throw EPivotDefinitionErrorEh(QStringLiteral("Поле «%1» стоит в строках или столбцах дважды")
                                        .arg(FBaseKeys[I].Field->DisplayName()));

  FActualValueFields->Clear();
  for (Integer I = 0; I < FValueFieldsInfo->Count(); ++I) {
    TPivotFieldValueInfoEh* Def = FValueFieldsInfo->Items(I);
    Def->ResolvePivotField();
    if (!Def->PivotField()) {
      FSourceTable->FieldByName(Def->PivotFieldName());
      throw Exception(QStringLiteral("Field '%1' not found").arg(Def->PivotFieldName()));
    }
    CreatePivotCalculatorEh(Def->SumFunction(), Def->PivotFieldName());   // refuses a custom kind now
    for (Integer J = 0; J < I; ++J)
      if (FValueFieldsInfo->Items(J)->PivotField() == Def->PivotField() &&
          FValueFieldsInfo->Items(J)->SumFunction() == Def->SumFunction())
        throw EPivotDefinitionErrorEh(QStringLiteral("Значение «%1» стоит в значениях дважды")
                                        .arg(Def->DisplayDescription()));
    FActualValueFields->Add()->Assign(Def);
  }
  if (FActualValueFields->Count() == 0) {
    TPivotFieldValueInfoEh* CountAll = FActualValueFields->Add();
    CountAll->SetPivotFieldName(QStringLiteral("Count(*)"));
    CountAll->SetSumFunction(svtCountEh);
  }
}

// The values of the value fields for every source row.
void TPivotDataSourceEh::FillBaseTable()
{
  const std::vector<TMemoryRecordEh*>& Recs = FSourceTable->MemTableData()->RecordsList()->Recs();
  FBaseRowCount = Integer(Recs.size());
  for (Integer V = 0; V < FActualValueFields->Count(); ++V) {
    NotifyProgress(2);
    TPivotFieldEh* P = FActualValueFields->Items(V)->PivotField();
    std::vector<Variant> Values(Recs.size(), Variant(Integer(0)));
    if (P) {
      const Integer Slot = FSourceTable->MemTableData()->DataStruct()->FieldIndex(P->FieldName());
      for (size_t R = 0; R < Recs.size(); ++R)
        Values[R] = Recs[R]->Value(Slot);
    }
    FBaseValues.push_back(std::move(Values));
  }
  FAllRows.resize(Recs.size());
  std::iota(FAllRows.begin(), FAllRows.end(), 0);
  NotifyProgress(5);
}

// The filter is a test of each row's key states: a row shows when every
// axis field shows its key. Fields on no axis do not filter.
void TPivotDataSourceEh::ApplyDataFilter()
{
  std::vector<std::vector<char>> Visible;
  std::vector<const std::vector<Integer>*> Codes;
  for (const TBaseKeyEh& K : FBaseKeys) {
    if (!K.Field || !K.Field->KeyValueStates()->HaveHiddenKeys())
      continue;
    const TPivotKeyValueStatesEh* States = K.Field->KeyValueStates();
    std::vector<char> Shown(static_cast<size_t>(States->Count()));
    for (Integer I = 0; I < States->Count(); ++I)
      Shown[size_t(I)] = States->GetItem(I)->Visible();
    Visible.push_back(std::move(Shown));
    Codes.push_back(K.Codes);
  }
  FFilteredRows.clear();
  FFilteredRows.reserve(FAllRows.size());
  for (Integer Row : FAllRows) {
    bool Shown = true;
    for (size_t F = 0; F < Codes.size() && Shown; ++F)
      Shown = Visible[F][size_t((*Codes[F])[size_t(Row)])] != 0;
    if (Shown)
      FFilteredRows.push_back(Row);
  }
}

void TPivotDataSourceEh::MakeAggregateTables()
{
  Int64 T = GetTickCountEh();
  MakeColsRowsTables();
  LogTimeMetric(QStringLiteral("  MakeColsRowsTables"), LongWord(GetTickCountEh() - T));
  T = GetTickCountEh();
  MakeResultAggrTable();
  LogTimeMetric(QStringLiteral("  MakeResultAggrTable"), LongWord(GetTickCountEh() - T));
  T = GetTickCountEh();
  MakeTransResultAggrTable();
  LogTimeMetric(QStringLiteral("  MakeTransResultAggrTable"), LongWord(GetTickCountEh() - T));
  NotifyProgress(100);
  PivotDataChanged();
}

// ---------------------------------------------------------------------------
// Ordering rows and the axis tables.

namespace {

// Keys[I] = Codes[Rows[I]]. Past the first sort the rows' codes lie far
// apart in memory; a loop that only loads lets the processor fetch many at
// once, where a loop that also compares or counts waits for each.
void ReadKeysInOrder(const std::vector<Integer>& Codes, const std::vector<Integer>& Rows, std::vector<Integer>& Keys)
{
  Keys.resize(Rows.size());
  for (size_t I = 0; I < Rows.size(); ++I)
    Keys[I] = Codes[size_t(Rows[I])];
}

} // namespace

// Stable counting sorts from the last key to the first: the rows end up in
// the order of the keys' states, which is the key order.
void TPivotDataSourceEh::SortRows(std::vector<Integer>& Rows, const std::vector<Integer>& KeyPositions) const
{
  std::vector<Integer> Out(Rows.size());
  std::vector<Integer> Keys;
  std::vector<Integer> Counts;
  for (auto It = KeyPositions.rbegin(); It != KeyPositions.rend(); ++It) {
    const TBaseKeyEh& K = FBaseKeys[size_t(*It)];
    if (!K.Codes || K.StateCount <= 1)
      continue;
    ReadKeysInOrder(*K.Codes, Rows, Keys);
    Counts.assign(size_t(K.StateCount) + 1, 0);
    for (Integer Key : Keys)
      ++Counts[size_t(Key) + 1];
    for (size_t I = 1; I < Counts.size(); ++I)
      Counts[I] += Counts[I - 1];
    for (size_t I = 0; I < Rows.size(); ++I)
      Out[size_t(Counts[size_t(Keys[I])]++)] = Rows[I];
    Rows.swap(Out);
  }
}

Variant TPivotDataSourceEh::KeyValueAt(Integer KeyPos, Integer Row) const
{
  const TBaseKeyEh& K = FBaseKeys[size_t(KeyPos)];
  if (!K.Field)
    return Integer(0);
  return K.Field->KeyValueStates()->GetItem((*K.Codes)[size_t(Row)])->KeyValue();
}

// For every row of Rows how many of the key positions (-1: a key aggregated
// away, always equal) it shares from the first with the row before it (the
// first row: none). Each key is read for all rows before any is compared.
std::vector<Integer> TPivotDataSourceEh::EqualLeadingKeys(const std::vector<Integer>& Rows,
                                                          const std::vector<Integer>& KeyPositions) const
{
  const Integer N = Integer(KeyPositions.size());
  std::vector<Integer> Equal(Rows.size(), N);
  if (Rows.empty())
    return Equal;
  Equal[0] = 0;
  std::vector<Integer> Keys;
  for (Integer K = 0; K < N; ++K) {
    const Integer Pos = KeyPositions[size_t(K)];
    const std::vector<Integer>* Codes = Pos < 0 ? nullptr : FBaseKeys[size_t(Pos)].Codes;
    if (!Codes)
      continue;
    ReadKeysInOrder(*Codes, Rows, Keys);
    for (size_t I = 1; I < Rows.size(); ++I)
      if (Keys[I] != Keys[I - 1])
        Equal[I] = std::min(Equal[I], K);
  }
  return Equal;
}

std::vector<TPivotMemTableEh::TColumnDefEh> TPivotDataSourceEh::AxisColumnDefs(Integer First, Integer Count) const
{
  std::vector<TPivotMemTableEh::TColumnDefEh> Defs;
  for (Integer P = First; P < First + Count; ++P) {
    const TBaseKeyEh& K = FBaseKeys[size_t(P)];
    TPivotMemTableEh::TColumnDefEh D;
    if (!K.Field) {
      D.Name = P < FActualRowFlds->Count() ? QStringLiteral("%Value-R") : QStringLiteral("%Value-C");
      if (P < FActualRowFlds->Count())
        D.DisplayLabel = GridLibLanguageConsts()->PivotValueFieldDisplayNameEh();
    } else {
      TField* F = FSourceTable->FieldByName(K.Field->FieldName());
      D.Name = K.Field->FieldName();
      D.DataType = KeyColumnType(F->DataType());
      D.Size = F->Size();
      D.DisplayLabel = K.Field->DisplayName();
    }
    Defs.push_back(D);
  }
  return Defs;
}

// Keys in the order rows, columns (or columns, rows), then the value columns.
std::vector<TPivotMemTableEh::TColumnDefEh> TPivotDataSourceEh::BaseColumnDefs(bool ColsFirst) const
{
  const Integer R = FActualRowFlds->Count();
  const Integer C = FActualColFlds->Count();
  auto Defs = ColsFirst ? AxisColumnDefs(R, C) : AxisColumnDefs(0, R);
  auto More = ColsFirst ? AxisColumnDefs(0, R) : AxisColumnDefs(R, C);
  Defs.insert(Defs.end(), More.begin(), More.end());
  for (Integer V = 0; V < FActualValueFields->Count(); ++V) {
    TPivotFieldValueInfoEh* Info = FActualValueFields->Items(V);
    TPivotMemTableEh::TColumnDefEh D;
    if (!Info->PivotField()) {
      D.Name = QStringLiteral("Count(*)");
    } else {
      TField* F = FSourceTable->FieldByName(Info->PivotField()->FieldName());
      D.Name = ValueColumnName(Info->PivotFieldName(), Info->SumFunction());
      D.DataType = ValueColumnType(Info->SumFunction(), F->DataType());
      // Decimal places: a mean keeps twenty, as every average does.
      D.Size = D.DataType != ftFMTBcd            ? F->Size()
               : Info->SumFunction() == svtAvgEh ? std::max<Integer>(F->Size(), 20)
               : IsIntegerFieldType(F->DataType()) ? 0
                                                  : F->Size();
      D.DisplayLabel = Info->PivotFieldName() + QLatin1Char('-') + PivotValueTypeDisplayNameEh(Info->SumFunction());
    }
    Defs.push_back(D);
  }
  return Defs;
}

// Distinct key combinations in order, each group closed by its subtotal
// right after its last member (deeper subtotals first), the grand total
// last.
void TPivotDataSourceEh::FillAxisTable(TPivotMemTableEh* Table, const std::vector<Integer>& Rows,
                                       const std::vector<Integer>& KeyPositions, bool WithWidth)
{
  const Integer N = Integer(KeyPositions.size());
  auto Defs = AxisColumnDefs(KeyPositions.front(), N);
  Defs.push_back({QStringLiteral("%RecType"), ftInteger, 0, String()});
  if (WithWidth)
    Defs.push_back({QStringLiteral("%Width"), ftInteger, 0, String()});
  Table->CreateStruct(Defs);
  if (Rows.empty())
    return;
  TRecordsListEh* List = Table->MemTableData()->RecordsList();
  List->BeginUpdate();
  ScopeExit Done([&] { List->EndUpdate(); });
  std::vector<Variant> Values(Defs.size());
  auto Emit = [&](Integer Row, Integer Fixed, Integer RecType) {
    for (Integer K = 0; K < N; ++K)
      Values[size_t(K)] = K < Fixed ? KeyValueAt(KeyPositions[size_t(K)], Row) : Unassigned;
    Values[size_t(N)] = RecType;
    if (WithWidth)
      Values[size_t(N) + 1] = Integer(-1);
    Table->AppendValues(Values);
  };
  auto Close = [&](Integer Row, Integer Equal) {
    Emit(Row, N, 0);
    for (Integer K = N - 2; K >= Equal; --K)
      Emit(Row, K + 1, N - K - 1);
  };
  const std::vector<Integer> Equal = EqualLeadingKeys(Rows, KeyPositions);
  for (size_t I = 1; I < Rows.size(); ++I)
    if (Equal[I] < N)
      Close(Rows[I - 1], Equal[I]);
  Close(Rows.back(), 0);
  Emit(Rows.back(), 0, N);
}

void TPivotDataSourceEh::MakeColsRowsTables()
{
  const Integer R = FActualRowFlds->Count();
  const Integer C = FActualColFlds->Count();
  std::vector<Integer> ColPos(static_cast<size_t>(C)), RowColPos(static_cast<size_t>(R + C));
  std::iota(ColPos.begin(), ColPos.end(), R);
  std::iota(RowColPos.begin(), RowColPos.end(), 0);
  std::vector<Integer> RowPos(RowColPos.begin(), RowColPos.begin() + R);

  std::vector<Integer> All = FAllRows;
  SortRows(All, ColPos);
  NotifyProgress(16);
  MakeBaseColsTable();
  FillAxisTable(FBaseColsTable.get(), All, ColPos, true);
  FillBaseColsTableDataState();

  MakeColsTable(ColPos);
  NotifyProgress(17);
  SortRows(FFilteredRows, RowColPos);
  NotifyProgress(36);
  MakeRowsTable(RowPos);
  NotifyProgress(37);
}

// The column axis of the rows the filters keep.
void TPivotDataSourceEh::MakeColsTable(const std::vector<Integer>& ColPos)
{
  SortRows(FFilteredRows, ColPos);
  FillAxisTable(FColsTable.get(), FFilteredRows, ColPos, false);
}

// The row axis; the kept rows are sorted by the row keys, then the columns.
void TPivotDataSourceEh::MakeRowsTable(const std::vector<Integer>& RowPos)
{
  FillAxisTable(FRowsTable.get(), FFilteredRows, RowPos, false);
}

// The previous column axis, kept to hand its widths on.
void TPivotDataSourceEh::MakeBaseColsTable()
{
  TPivotMemTableEh* Old = FOldBaseColsTable.get();
  Old->Close();
  Old->FieldDefs()->Clear();
  if (!FBaseColsTable->Active())
    return;
  std::vector<TPivotMemTableEh::TColumnDefEh> Defs;
  for (Integer I = 0; I < FBaseColsTable->Fields()->Count(); ++I) {
    TField* F = FBaseColsTable->Fields()->Fields(I);
    Defs.push_back({F->FieldName(), F->DataType(), F->Size(), String()});
  }
  Old->CreateStruct(Defs);
  TRecordsListEh* List = Old->MemTableData()->RecordsList();
  List->BeginUpdate();
  ScopeExit Done([&] { List->EndUpdate(); });
  std::vector<Variant> Values(Defs.size());
  for (TMemoryRecordEh* Rec : FBaseColsTable->MemTableData()->RecordsList()->Recs()) {
    for (size_t I = 0; I < Values.size(); ++I)
      Values[I] = Rec->Value(Integer(I));
    Old->AppendValues(Values);
  }
}

// Widths follow their column keys into the new axis. An old axis of other
// column fields has no widths to give.
void TPivotDataSourceEh::FillBaseColsTableDataState()
{
  TPivotMemTableEh* New = FBaseColsTable.get();
  TPivotMemTableEh* Old = FOldBaseColsTable.get();
  if (!Old->Active() || Old->Fields()->Count() != New->Fields()->Count())
    return;
  const Integer C = New->Fields()->Count() - 2;
  for (Integer I = 0; I < C; ++I)
    if (Old->Fields()->Fields(I)->FieldName() != New->Fields()->Fields(I)->FieldName())
      return;
  const auto& NewRecs = New->MemTableData()->RecordsList()->Recs();
  const auto& OldRecs = Old->MemTableData()->RecordsList()->Recs();
  size_t O = 0;
  for (TMemoryRecordEh* N : NewRecs) {
    int R = 1;
    while (O < OldRecs.size()) {
      R = 0;
      for (Integer I = 0; I < C && R == 0; ++I)
        R = ComparePivotKeyValuesEh(N->Value(I), OldRecs[O]->Value(I));
      if (R <= 0)
        break;
      ++O;
    }
    if (O < OldRecs.size() && R == 0) {
      N->SetDataValue(C + 1, dvvValueEh, OldRecs[O]->Value(C + 1));
      ++O;
    }
  }
}

// ---------------------------------------------------------------------------
// The aggregate tables.

namespace {

// One calculator per level (0..K) and value field. A row feeds the deepest
// level only; a closing group hands what it gathered to the level above, so
// every level sees all of its rows.
class TPivotLevelsEh {
public:
  TPivotLevelsEh(Integer K, TValueFieldsCollectionEh* ValueFields)
  {
    for (Integer L = 0; L <= K; ++L) {
      std::vector<std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh>> Row;
      for (Integer V = 0; V < ValueFields->Count(); ++V)
        Row.push_back(CreatePivotCalculatorEh(ValueFields->Items(V)->SumFunction(),
                                              ValueFields->Items(V)->PivotFieldName()));
      FLevels.push_back(std::move(Row));
    }
  }
  void Feed(const std::vector<std::vector<Variant>>& Values, Integer Row)
  {
    auto& Deepest = FLevels.back();
    for (size_t V = 0; V < Deepest.size(); ++V)
      Deepest[V]->AggrValue(Values[V][size_t(Row)]);
  }
  // Level J closes: its results, handed up first.
  std::vector<Variant> Close(Integer J, bool WantResults)
  {
    std::vector<Variant> Results;
    auto& Level = FLevels[size_t(J)];
    for (size_t V = 0; V < Level.size(); ++V) {
      if (J > 0)
        FLevels[size_t(J) - 1][V]->MergeAggregation(*Level[V]);
      if (WantResults)
        Results.push_back(Level[V]->FinalizeAggregation());
      Level[V]->ResetAggrHolder();
    }
    return Results;
  }

private:
  std::vector<std::vector<std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh>>> FLevels;
};

} // namespace

// Keys, value columns and "%RecType"; the transposed table (columns first)
// also the column level of its rows.
void TPivotDataSourceEh::CreateAggregateStruct(TPivotMemTableEh* Table, bool ColsFirst)
{
  auto Defs = BaseColumnDefs(ColsFirst);
  Defs.push_back({QStringLiteral("%RecType"), ftInteger, 0, String()});
  if (ColsFirst)
    Defs.push_back({QStringLiteral("ForGridAggrLevel"), ftInteger, 0, String()});
  Table->CreateStruct(Defs);
}

void TPivotDataSourceEh::MakeResultAggrTable()
{
  const Integer R = FActualRowFlds->Count();
  const Integer C = FActualColFlds->Count();
  const Integer K = R + C;
  const Integer V = FActualValueFields->Count();
  CreateAggregateStruct(FResultAggrTable.get(), false);
  NotifyProgress(37);
  TRecordsListEh* List = FResultAggrTable->MemTableData()->RecordsList();
  List->BeginUpdate();
  ScopeExit Done([&] { List->EndUpdate(); });

  TPivotLevelsEh Levels(K, FActualValueFields.get());
  std::vector<Integer> KeyPositions(static_cast<size_t>(K));
  std::iota(KeyPositions.begin(), KeyPositions.end(), 0);
  std::vector<Variant> Out(size_t(K + V + 1));
  auto Write = [&](Integer Row, Integer Fixed, const std::vector<Variant>& Results) {
    for (Integer P = 0; P < K; ++P)
      Out[size_t(P)] = P < Fixed ? KeyValueAt(P, Row) : Unassigned;
    for (Integer I = 0; I < V; ++I)
      Out[size_t(K + I)] = Results[size_t(I)];
    Out[size_t(K + V)] = Integer(1);
    FResultAggrTable->AppendValues(Out);
  };
  const std::vector<Integer>& Rows = FFilteredRows;
  const std::vector<Integer> Equal = EqualLeadingKeys(Rows, KeyPositions);
  for (size_t I = 0; I < Rows.size(); ++I) {
    for (Integer J = K; I > 0 && J > Equal[I]; --J)
      Write(Rows[I - 1], J, Levels.Close(J, true));
    Levels.Feed(FBaseValues, Rows[I]);
    if ((I & (ProgressRowStep - 1)) == 0)
      NotifyProgress(38);
  }
  if (Rows.empty())
    return;
  for (Integer J = K; J > 0; --J)
    Write(Rows.back(), J, Levels.Close(J, true));
  NotifyProgress(39);
  // The grand-total row's cells, one per column-axis entry; the last (the
  // grand total of the column axis) gets the grand totals.
  const auto& ColRecs = FColsTable->MemTableData()->RecordsList()->Recs();
  const std::vector<Variant> GrandTotals = Levels.Close(0, true);
  for (size_t E = 0; E < ColRecs.size(); ++E) {
    std::fill(Out.begin(), Out.end(), Unassigned);
    for (Integer P = 0; P < C; ++P)
      Out[size_t(R + P)] = ColRecs[E]->Value(P);
    if (E + 1 == ColRecs.size())
      for (Integer I = 0; I < V; ++I)
        Out[size_t(K + I)] = GrandTotals[size_t(I)];
    Out[size_t(K + V)] = Integer(1);
    FResultAggrTable->AppendValues(Out);
  }
  NotifyProgress(40);
}

// Per column level A (C down to 1) the rows grouped by the first A column
// keys, then the row keys: row subtotals at that column level, and for
// A = C the column subtotals over all rows as well.
void TPivotDataSourceEh::MakeTransResultAggrTable()
{
  const Integer R = FActualRowFlds->Count();
  const Integer C = FActualColFlds->Count();
  const Integer K = R + C;
  const Integer V = FActualValueFields->Count();
  CreateAggregateStruct(FTransResultAggrTable.get(), true);
  NotifyProgress(40);
  TRecordsListEh* List = FTransResultAggrTable->MemTableData()->RecordsList();
  List->BeginUpdate();
  ScopeExit Done([&] { List->EndUpdate(); });

  // Position j of the transposed key: column j for j < C, else row j - C.
  auto BasePos = [&](Integer J) { return J < C ? R + J : J - C; };
  std::vector<Variant> Out(size_t(K + V + 2));
  std::vector<Integer> Rows;
  for (Integer A = C; A >= 1; --A) {
    std::vector<Integer> Order;
    for (Integer J = 0; J < A; ++J)
      Order.push_back(R + J);
    for (Integer J = 0; J < R; ++J)
      Order.push_back(J);
    Rows = FFilteredRows;
    SortRows(Rows, Order);
    NotifyProgress(80);
    auto Masked = [&](Integer J) { return J >= A && J < C; };
    std::vector<Integer> KeyPositions;
    for (Integer J = 0; J < K; ++J)
      KeyPositions.push_back(Masked(J) ? -1 : BasePos(J));
    auto Wanted = [&](Integer J) { return J < K && !Masked(J) && (A == C || J > C); };
    auto Write = [&](Integer Row, Integer Fixed, const std::vector<Variant>& Results) {
      for (Integer J = 0; J < K; ++J)
        Out[size_t(J)] = J < Fixed && !Masked(J) ? KeyValueAt(BasePos(J), Row) : Unassigned;
      for (Integer I = 0; I < V; ++I)
        Out[size_t(K + I)] = Results[size_t(I)];
      Out[size_t(K + V)] = Integer(1);
      Out[size_t(K + V + 1)] = A;
      FTransResultAggrTable->AppendValues(Out);
    };
    TPivotLevelsEh Levels(K, FActualValueFields.get());
    auto CloseDownTo = [&](Integer Row, Integer B) {
      for (Integer J = K; J > B; --J) {
        const bool Want = Wanted(J);
        auto Results = Levels.Close(J, Want);
        if (Want)
          Write(Row, J, Results);
      }
    };
    const std::vector<Integer> Equal = EqualLeadingKeys(Rows, KeyPositions);
    for (size_t I = 0; I < Rows.size(); ++I) {
      if (I > 0 && Equal[I] < K)
        CloseDownTo(Rows[I - 1], Equal[I]);
      Levels.Feed(FBaseValues, Rows[I]);
      if ((I & (ProgressRowStep - 1)) == 0)
        NotifyProgress(80);
    }
    if (!Rows.empty())
      CloseDownTo(Rows.back(), 0);
  }
  NotifyProgress(99);
}

// ---------------------------------------------------------------------------
// Published properties.

void RegisterPivotDataSourceEhClasses()
{
  RegisterEnum<TFieldDateTimeSliceLevelEh>("TFieldDateTimeSliceLevelEh",
      {"dtslNonEh", "dtslYearEh", "dtslQuarterEh", "dtslMonthEh", "dtslWeekEh", "dtslDayEh", "dtslHourEh",
       "dtslMinEh", "dtslSecEh", "dtslMSecEh"});
  RegisterEnum<TPivotValueTypeEh>("TPivotValueTypeEh",
      {"svtSumEh", "svtCountEh", "svtAvgEh", "svtMaxEh", "svtMinEh", "svtCountDistinctEh", "svtProductEh",
       "svtStDevEh", "svtStDevpEh", "svtVarEh", "svtVarpEh", "svtCustomEh"});
  using TD = TPivotFieldDataTypeDefEh;
  RegisterClassInfo<TD, TPersistent>("TPivotFieldDataTypeDefEh")
    .Property("DataType", &TD::DataType, &TD::SetDataType, ftUnknown)
    .Property("Precision", &TD::Precision, &TD::SetPrecision, 0)
    .Property("Size", &TD::Size, &TD::SetSize, 0);
  using F = TPivotFieldEh;
  // The kind follows the type until it is set: only a set kind is stored.
  RegisterClassInfo<F, TCollectionItem>("TPivotFieldEh")
    .Property("DisplayFormat", [](const F* P) { return P->DisplayFormat(); }, &F::SetDisplayFormat, "")
    .Property("DisplayName", &F::DisplayName, &F::SetDisplayName)
    .Stored(&F::DisplayNameStored)
    .Property("DisplayWidth", &F::DisplayWidth, &F::SetDisplayWidth, 0)
    .Property("FieldName", [](const F* P) { return P->FieldName(); }, &F::SetFieldName, "")
    .Property("SliceLevel", &F::SliceLevel, &F::SetSliceLevel, dtslNonEh)
    .Property("SourceFieldName", [](const F* P) { return P->SourceFieldName(); }, &F::SetSourceFieldName, "")
    .Property("SumFunction", &F::SumFunction, &F::SetSumFunction)
    .Stored(&F::SumFunctionStored)
    .Property("SumFunctionStored", &F::SumFunctionStored, &F::SetSumFunctionStored)
    .Stored(false)
    .Property("TypeDef", &F::TypeDef, &F::SetTypeDef)
    .Event("OnFetchValue", &F::OnFetchValue);
  RegisterClassInfo<TPivotFieldsEh, TCollection>("TPivotFieldsEh");
  using V = TPivotFieldValueInfoEh;
  RegisterClassInfo<V, TCollectionItem>("TPivotFieldValueInfoEh")
    .Property("DisplayFormat", [](const V* P) { return P->DisplayFormat(); }, &V::SetDisplayFormat, "")
    .Property("PivotFieldName", [](const V* P) { return P->PivotFieldName(); }, &V::SetPivotFieldName, "")
    .Property("SumFunction", &V::SumFunction, &V::SetSumFunction, svtSumEh);
  RegisterClassInfo<TValueFieldsCollectionEh, TCollection>("TValueFieldsCollectionEh");
  using D = TPivotDataSourceEh;
  RegisterClassInfo<D, TComponent>("TPivotDataSourceEh")
    .Property("DataSet", &D::DataSet, &D::SetDataSet)
    .Property("PivotFields", &D::PivotFields, [](D* S, TPivotFieldsEh* V) { S->PivotFields()->Assign(V); })
    .Property("DefaultDateTimeSliceLevels", &D::DefaultDateTimeSliceLevels, &D::SetDefaultDateTimeSliceLevels,
              TDateTimeSliceLevelsEh{dtslYearEh, dtslMonthEh, dtslDayEh})
    .Property("ColumnFields", &D::ColumnFields, [](D* S, TStringList* V) { S->ColumnFields()->Assign(V); })
    .Property("RowFields", &D::RowFields, [](D* S, TStringList* V) { S->RowFields()->Assign(V); })
    .Property("ValueFieldDefs", &D::ValueFieldDefs,
              [](D* S, TValueFieldsCollectionEh* V) { S->ValueFieldDefs()->Assign(V); })
    .Event("OnLogTimeMetric", &D::OnLogTimeMetric);
}
