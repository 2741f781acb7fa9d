// DBGridEhSumList.cpp: the footer sum list of TDBGridEh: one full scan when
// the data opens, is filtered or follows another master record, then each
// posted change applied as the difference between its new and old values;
// the totals footers show and how a footer keeps its entry.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Entries.

TDBSum::TDBSum(TCollection* Collection) : TCollectionItem(Collection) {}

void TDBSum::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  FFieldMissing = false;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value)
{
  if (Value == FGroupOperation)
    return;
  FGroupOperation = Value;
  FFieldMissing = false;
  Changed(false);
}

void TDBSum::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBSum*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  SetGroupOperation(S->FGroupOperation);
  SetFieldName(S->FFieldName);
  Value = S->Value;
  FSumValueAsSum = S->FSumValueAsSum;
  SumValue = S->SumValue;
}

TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner)
  : TCollection(TDBSum::StaticClass()), FOwner(AOwner) {}

TPersistent* TDBSumCollection::GetOwner() const { return FOwner; }

TCollectionItem* TDBSumCollection::CreateItem() { return new TDBSum(this); }

void TDBSumCollection::Update(TCollectionItem* Item)
{
  (void)Item;
  if (FOwner)
    FOwner->RecalcAllUnlessLoading();
}

TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const
{
  for (Integer I = 0; I < Count(); ++I) {
    TDBSum* S = Items(I);
    if (S->GroupOperation() == AGroupOperation &&
        QString::localeAwareCompare(S->FieldName().toLower(), AFieldName.toLower()) == 0)
      return S;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The producer.

namespace {

// One step of an entry's arithmetic. A total with more digits than a
// decimal holds is marked and stays so until the next full scan: the rest
// of the list and the dataset's operation go on.
template <typename Step>
void SumListStep(TDBSum* S, bool& Overflow, Step&& Op)
{
  if (Overflow)
    return;
  try {
    Op();
  } catch (const EVariantError&) {
    Overflow = true;
  } catch (const EOverflow&) {
    Overflow = true;
  }
  if (Overflow)
    S->SumValue = Null;
}

// A field's value as the totals take it: Null when it has none.
Variant SumListFieldValue(TField* F) { return F->IsNull() ? Variant(Null) : F->AsVariant(); }

// The field an entry totals; nullptr for a count of all records.
TField* SumListEntryField(TDataSet* DS, const TDBSum* S)
{
  return S->FieldName().isEmpty() ? nullptr : DS->FindField(S->FieldName());
}

// What footers read from an entry's sum: the sum, the count or the
// average; 0 over no values.
void SumListShow(TDBSum* S)
{
  S->FNotNullRecordCount = Integer(S->FSumValueAsSum.Count());
  const Variant V = S->GroupOperation() == goAvg ? S->FSumValueAsSum.Average() : S->FSumValueAsSum.Sum();
  S->SumValue = V.IsNull() ? Variant(Integer(0)) : V;
}

} // namespace

TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
  : FOwner(AOwner), FSumCollection(std::make_unique<TDBSumCollection>(this)) {}

TDBSumListProducer::~TDBSumListProducer()
{
  FDestroying = true;
  Deactivate(false);
  // Whatever the owner's state kept the watch on, it ends with this list.
  TDBSumListProducer::RestoreDataSetEvents();
  FSumCollection.reset();
}

bool TDBSumListProducer::OwnerLoading() const
{
  return FOwner && FOwner->ComponentState().Contains(csLoading);
}

void TDBSumListProducer::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TDBSumListProducer*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(S->Active());
  SetDataSet(S->DataSet());
  SetExternalRecalc(S->ExternalRecalc());
  FSumCollection->Assign(S->SumCollection());
  SumListChanged = S->SumListChanged;
  SetVirtualRecords(S->VirtualRecords());
  OnAfterRecalcAll = S->OnAfterRecalcAll;
  OnRecalcAll = S->OnRecalcAll;
}

void TDBSumListProducer::Activate(bool ARecalcAll)
{
  FActive = true;
  if (OwnerLoading() || (FOwner && FOwner->ComponentState().Contains(csDesigning) && !FDesignTimeWork))
    return;
  SetDataSetEvents();
  if (ARecalcAll)
    RecalcAll();
}

void TDBSumListProducer::Deactivate(bool AClearSumValues)
{
  FActive = false;
  if (OwnerLoading() || (FOwner && FOwner->ComponentState().Contains(csDesigning) && !FDesignTimeWork))
    return;
  RestoreDataSetEvents();
  if (AClearSumValues && !FDataSetChanging)
    ClearSumValues();
}

void TDBSumListProducer::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  if (Value)
    Activate(true);
  else
    Deactivate(true);
}

void TDBSumListProducer::ActivateIfReady()
{
  if (FDataSet && FActive)
    Activate(true);
}

void TDBSumListProducer::SetDataSet(TDataSet* Value)
{
  if (Value == FDataSet && Value && Value->ComponentState().Contains(csDestroying)) {
    RestoreDataSetEvents();
    FDataSet = nullptr;
    return;
  }
  if (Value == FDataSet)
    return;
  if (OwnerLoading() || (FOwner && FOwner->ComponentState().Contains(csDesigning) && !FDesignTimeWork)) {
    FDataSet = Value;
    return;
  }
  const bool WasActive = FActive;
  FDataSetChanging = true;
  {
    ScopeExit Done([&] { FDataSetChanging = false; });
    Deactivate(true);
    FDataSet = Value;
    for (Integer I = 0; I < FSumCollection->Count(); ++I)
      FSumCollection->Items(I)->FFieldMissing = false;
  }
  if (WasActive)
    Activate(true);
  // The totals of the dataset let go are not those of none or of a closed one.
  if (!WasActive || !FDataSet || !FDataSet->Active())
    ClearSumValues();
}

void TDBSumListProducer::SetExternalRecalc(bool Value)
{
  if (Value == FExternalRecalc)
    return;
  FExternalRecalc = Value;
  RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value)
{
  if (Value == FVirtualRecords)
    return;
  FVirtualRecords = Value;
  if (Value)
    RecalcAll();
}

// The watched dataset's events, each to its handler.
void TDBSumListProducer::DataSetEvent(TDataSet* DataSet, TDataSet::TWatchedEvent Event)
{
  switch (Event) {
  case TDataSet::wdAfterOpen: DataSetAfterOpen(DataSet); break;
  case TDataSet::wdAfterClose: DataSetAfterClose(DataSet); break;
  case TDataSet::wdAfterEdit: DataSetAfterEdit(DataSet); break;
  case TDataSet::wdAfterInsert: DataSetAfterInsert(DataSet); break;
  case TDataSet::wdAfterPost: DataSetAfterPost(DataSet); break;
  case TDataSet::wdBeforeDelete: DataSetBeforeDelete(DataSet); break;
  case TDataSet::wdAfterDelete: DataSetAfterDelete(DataSet); break;
  case TDataSet::wdAfterCancel: DataSetAfterCancel(DataSet); break;
  // Both datasets that filter tell a filter change themselves (below, or as
  // a new view): a scroll changes no total.
  case TDataSet::wdAfterScroll: break;
  case TDataSet::wdAfterRefresh:
  case TDataSet::wdAfterFilter: DataSetRowsChosenAnew(DataSet); break;
  }
}

void TDBSumListProducer::SetDataSetEvents()
{
  if (!FDataSet || FEventsOverloaded)
    return;
  FMasterDataSet = nullptr;
  if (const TPropInfo* Info = GetPropInfo(FDataSet, QStringLiteral("MasterSource")))
    if (auto* Source = dynamic_cast<TDataSource*>(GetObjectProp(FDataSet, Info)))
      FMasterDataSet = Source->DataSet();
  FDataSet->Watch(this, [this](TDataSet* DataSet, TDataSet::TWatchedEvent Event) { DataSetEvent(DataSet, Event); });
  if (FMasterDataSet) {
    // The owner hears of the master's end and tells this list.
    if (FOwner)
      FMasterDataSet->FreeNotification(FOwner);
    FMasterDataSet->Watch(&FMasterDataSet, [this](TDataSet* DataSet, TDataSet::TWatchedEvent Event) {
      if (Event == TDataSet::wdAfterScroll)
        MasterDataSetAfterScroll(DataSet);
    });
  }
  if (auto* View = dynamic_cast<IMemTableEh*>(FDataSet)) {
    // A view made anew (emptied, loaded, its records replaced) is told by no
    // dataset handler.
    if (!FViewReceiver)
      FViewReceiver = std::make_unique<TMTEventReceiverFuncEh>([this](Integer, TMTViewEventTypeEh Event, Integer) {
        if (Event == mtViewDataChangedEh)
          ViewDataChanged();
      });
    View->RegisterEventReceiver(FViewReceiver.get());
    FWatchedView = View;
  }
  FEventsOverloaded = true;
}

void TDBSumListProducer::UnwatchView()
{
  if (FWatchedView)
    FWatchedView->UnregisterEventReceiver(FViewReceiver.get());
  FWatchedView = nullptr;
}

// Records replaced wholesale: the totals are made again from the view. An
// edit keeps its bookkeeping; its post brings the totals up to date.
void TDBSumListProducer::ViewDataChanged()
{
  if (!FActive || FChanging || FDestroying || !FDataSet || FDataSet->State() != dsBrowse)
    return;
  RunReportingErrors(FDataSet, [&] { RecalcAll(); });
}

void TDBSumListProducer::RestoreDataSetEvents()
{
  UnwatchView();
  if (!FEventsOverloaded || !FDataSet)
    return;
  // A dataset on its way out lets go of its watches itself.
  if (!FDataSet->ComponentState().Contains(csDestroying))
    FDataSet->Unwatch(this);
  if (FMasterDataSet && !FMasterDataSet->ComponentState().Contains(csDestroying))
    FMasterDataSet->Unwatch(&FMasterDataSet);
  FMasterDataSet = nullptr;
  FEventsOverloaded = false;
  FDeletePending = false;
  FVirtualRecList.clear();
}

void TDBSumListProducer::DataSetGone(TComponent* AComponent)
{
  if (AComponent == FMasterDataSet && AComponent)
    FMasterDataSet = nullptr;
}

void TDBSumListProducer::ClearSumValues()
{
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    S->SumValue = Integer(0);
    S->Value = Null;
    S->FSumValueAsSum = TExactSumEh();
    S->FNotNullRecordCount = 0;
    S->FOverflow = false;
  }
  DoSumListChanged();
}

namespace {

void RunBoth(TNotifyEvent& Own, TNotifyEvent& Published, TObject* Sender)
{
  if (Own)
    Own(Sender);
  if (Published)
    Published(Sender);
}

} // namespace

bool TDBSumListProducer::PostedRecordMayBeHidden(TDataSet* DataSet) const
{
  if (DataSet->Filtered() || DataSet->OnFilterRecord || DataSet->HasExtraRecordFilter())
    return true;
  auto* MemTable = dynamic_cast<IMemTableEh*>(DataSet);
  if (!MemTable)
    return false;
  const TBookmark B = DataSet->GetBookmark();
  return B.isEmpty() || !MemTable->BookmarkInVisibleView(B);
}

// A recount in the middle of an edit's bookkeeping: the values the record
// held stay remembered for its next post.
void TDBSumListProducer::RecountKeepingValues()
{
  std::vector<Variant> Values;
  for (Integer I = 0; I < FSumCollection->Count(); ++I)
    Values.push_back(FSumCollection->Items(I)->Value);
  RecalcAll();
  for (Integer I = 0; I < FSumCollection->Count() && I < Integer(Values.size()); ++I)
    FSumCollection->Items(I)->Value = Values[std::size_t(I)];
}

void TDBSumListProducer::DoSumListChanged()
{
  if (!FRecalcAllSilently)
    RunBoth(OwnerSumListChanged, SumListChanged, this);
}

void TDBSumListProducer::DoRecalcAll() { RunBoth(OwnerRecalcAll, OnRecalcAll, this); }

void TDBSumListProducer::DoAfterRecalcAll() { RunBoth(OwnerAfterRecalcAll, OnAfterRecalcAll, this); }

void TDBSumListProducer::RecalcAllUnlessLoading()
{
  if (FDestroying || OwnerLoading() || (FOwner && FOwner->ComponentState().Contains(csDestroying)))
    return;
  RecalcAll();
}

void TDBSumListProducer::RecalcAllSilently()
{
  FRecalcAllSilently = true;
  ScopeExit Done([&] { FRecalcAllSilently = false; });
  RecalcAll();
}

bool TDBSumListProducer::HasCalculatedSumFields() const
{
  for (Integer I = 0; I < FSumCollection->Count(); ++I)
    if (TField* F = SumListEntryField(FDataSet, FSumCollection->Items(I)))
      if (F->FieldKind() == fkCalculated || F->FieldKind() == fkLookup)
        return true;
  return false;
}

QStringList TDBSumListProducer::CheckSumFields()
{
  QStringList Missing;
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (S->FFieldMissing || S->FieldName().isEmpty() || FDataSet->FindField(S->FieldName()))
      continue;
    S->FFieldMissing = true;
    S->SumValue = Integer(0);
    if (!Missing.contains(S->FieldName(), Qt::CaseInsensitive))
      Missing.append(S->FieldName());
  }
  return Missing;
}

void TDBSumListProducer::RaiseMissingFields(const QStringList& Names)
{
  if (Names.isEmpty())
    return;
  const String Quoted = Names.join(QStringLiteral("', '"));
  String Text = GridLibLanguageConsts()->FieldNameNotFound();
  DatabaseError(Text.replace(QStringLiteral("%s"), Quoted), FDataSet);
}

// A missing field is reported once, after the other totals are right: the
// save or the paint that follows never raises for it.
void TDBSumListProducer::RecalcAll()
{
  if (OwnerLoading() || !FActive || !FDataSet || !FDataSet->Active())
    return;
  const QStringList Missing = CheckSumFields();
  // Totals the application computes itself are never asked of the table,
  // and the record list needs the walk.
  if (!FExternalRecalc && !FVirtualRecords && !HasCalculatedSumFields() && dynamic_cast<IMemTableEh*>(FDataSet)) {
    RecalcAllForIntMemTable();
    RaiseMissingFields(Missing);
    return;
  }
  if (!FEventsOverloaded)
    return;
  // Walking the rows would post the record under edit, a write no one
  // asked for, and count it again as posted: the count waits for the end.
  if (FDataSet->State() == dsEdit || FDataSet->State() == dsInsert) {
    FRecountAfterEdit = true;
    RaiseMissingFields(Missing);
    return;
  }
  FRecountAfterEdit = false;
  ClearSumValues();
  FOldRecNo = -1;
  DoRecalcAll();
  if (FExternalRecalc) {
    FChanging = false;
    DoSumListChanged();
    RaiseMissingFields(Missing);
    return;
  }
  std::vector<std::pair<TDBSum*, TField*>> Entries;
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (S->Participates())
      Entries.emplace_back(S, SumListEntryField(FDataSet, S));
  }
  if (!Entries.empty() || FVirtualRecords) {
    const TBookmark Saved = CanKeepBookmark() ? FDataSet->GetBookmark() : TBookmark();
    bool Disabled = false;
    ScopeExit Finish([&] {
      if (Disabled)
        FDataSet->EnableControls();
      FChanging = false;
    });
    FDataSet->DisableControls();
    Disabled = true;
    FVirtualRecList.clear();
    FChanging = true;
    FDataSet->First();
    while (!FDataSet->Eof()) {
      for (auto& [S, F] : Entries) {
        TDBSum* Sum = S;
        TField* Field = F;
        SumListStep(Sum, Sum->FOverflow, [&] {
          if (Sum->GroupOperation() != goCount)
            Sum->FSumValueAsSum.Add(SumListFieldValue(Field));
          else if (!Field || !Field->IsNull())
            Sum->FSumValueAsSum.AddInt64(1);
        });
      }
      if (FVirtualRecords)
        FVirtualRecList.push_back(FDataSet->GetBookmark());
      FDataSet->Next();
    }
    if (!Saved.isEmpty() && BookmarkInVisibleView(Saved))
      FDataSet->GotoBookmark(Saved);
    else
      FDataSet->First();
    for (auto& [S, F] : Entries)
      if (!S->FOverflow)
        SumListShow(S);
  }
  DoAfterRecalcAll();
  FChanging = false;
  DoSumListChanged();
  RaiseMissingFields(Missing);
}

// The table answers from its records. An average also keeps its sum and
// count, so that the edits that follow move it from the right base.
void TDBSumListProducer::RecalcAllForIntMemTable()
{
  auto* MemTable = dynamic_cast<IMemTableEh*>(FDataSet);
  if (OwnerLoading() || !FActive || !FDataSet->Active() || !MemTable)
    return;
  MemTable->FetchRecords(-1);
  DoRecalcAll();
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->Participates())
      continue;
    S->FOverflow = false;
    S->FSumValueAsSum = TExactSumEh();
    SumListStep(S, S->FOverflow, [&] {
      if (S->GroupOperation() == goCount) {
        TAggrResultArr Result;
        MemTable->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S->FieldName(), Result, {agfCountEh});
        S->FSumValueAsSum.Add(Result[agfCountEh]);
      } else {
        TAggrResultArr Result;
        TExactSumEh Exact;
        MemTable->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S->FieldName(), Result,
                                              {agfSumEh, agfCountEh}, &Exact);
        // The sum itself, so that a float taken back later leaves the exact rest.
        S->FSumValueAsSum = std::move(Exact);
      }
      SumListShow(S);
    });
  }
  RememberCountedValues();
  DoAfterRecalcAll();
  DoSumListChanged();
}

// A recount under an edit counted the record as it is stored; under an
// insert, not at all: the post that follows takes back exactly that.
void TDBSumListProducer::RememberCountedValues()
{
  const TDataSetState State = FDataSet->State();
  if (State != dsEdit && State != dsInsert)
    return;
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->Participates())
      continue;
    TField* F = SumListEntryField(FDataSet, S);
    const Variant Stored = State == dsInsert || !F ? Variant(Null) : F->OldValue();
    if (S->GroupOperation() == goCount)
      S->Value = Integer(State == dsInsert ? 0 : !F || !(Stored.IsNull() || Stored.IsEmpty()) ? 1 : 0);
    else
      S->Value = Stored.IsEmpty() ? Variant(Null) : Stored;
  }
}

// ---------------------------------------------------------------------------
// The chained handlers.

void TDBSumListProducer::DataSetAfterOpen(TDataSet*)
{
  // The fields may be others now: each missing one is told once again.
  for (Integer I = 0; I < FSumCollection->Count(); ++I)
    FSumCollection->Items(I)->FFieldMissing = false;
  if (FActive)
    RecalcAll();
}

void TDBSumListProducer::DataSetAfterClose(TDataSet*)
{
  if (FActive) {
    ClearSumValues();
    FChanging = false;
  }
  FVirtualRecList.clear();
  FDeletePending = false;
  FRecountAfterEdit = false;
}

void TDBSumListProducer::RememberOldValues(bool Inserting)
{
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->Participates())
      continue;
    TField* F = SumListEntryField(FDataSet, S);
    switch (S->GroupOperation()) {
    case goSum:
    case goAvg:
      S->Value = Inserting ? Variant(Null) : SumListFieldValue(F);
      S->VarValue = S->Value;
      break;
    case goCount:
      S->Value = Integer(F ? (F->IsNull() ? 0 : 1) : (Inserting ? 0 : 1));
      break;
    }
  }
}

void TDBSumListProducer::DataSetAfterEdit(TDataSet*)
{
  if (FActive)
    RememberOldValues(false);
}

void TDBSumListProducer::DataSetAfterInsert(TDataSet* DataSet)
{
  if (FActive) {
    RememberOldValues(true);
    if (FVirtualRecords && !DataSet->IsSequenced()) {
      const TBookmark B = DataSet->GetBookmark();
      if (!B.isEmpty() && DataSet->BookmarkValid(B))
        FVirtualRecList.push_back(B);
      else
        FTryedInsert = true;
    }
  }
}

// The count asked while the record was edited, made now that it ended.
bool TDBSumListProducer::RecountIfAskedDuringEdit()
{
  if (!FRecountAfterEdit)
    return false;
  FRecountAfterEdit = false;
  FTryedInsert = false;
  FDeletePending = false;
  if (FActive)
    RecalcAll();
  return true;
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet)
{
  if (RecountIfAskedDuringEdit())
    return;
  if (FActive) {
    // A record a filter no longer lets through leaves the totals: with a
    // filter in force they are made again.
    bool Recount = PostedRecordMayBeHidden(DataSet);
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      if (!S->Participates())
        continue;
      TField* F = SumListEntryField(DataSet, S);
      const bool IsNull = F ? F->IsNull() : false;
      // A second post of the same record starts from what it now holds.
      const Variant Now = S->GroupOperation() == goCount ? Variant(Integer(IsNull ? 0 : 1))
                          : IsNull                        ? Variant(Null)
                                                          : F->AsVariant();
      SumListStep(S, S->FOverflow, [&] {
        if (Recount || !S->FSumValueAsSum.Subtract(S->Value)) {
          Recount = true;
          return;
        }
        S->FSumValueAsSum.Add(Now);
        SumListShow(S);
      });
      S->Value = Now;
      S->VarValue = !F || IsNull ? Variant(Null) : Now;
    }
    if (FTryedInsert && FVirtualRecords) {
      const TBookmark B = DataSet->GetBookmark();
      Integer At = FOldRecNo < 0 || FOldRecNo >= Integer(FVirtualRecList.size()) ? 0 : FOldRecNo;
      if (FVirtualRecList.empty()) {
        FVirtualRecList.push_back(B);
      } else if (DataSetCompareBookmarksEh(DataSet, FVirtualRecList[std::size_t(At)], B) > 0) {
        while (At > 0 && DataSetCompareBookmarksEh(DataSet, FVirtualRecList[std::size_t(At - 1)], B) > 0)
          --At;
        FVirtualRecList.insert(FVirtualRecList.begin() + At, B);
      } else {
        while (At < Integer(FVirtualRecList.size()) &&
               DataSetCompareBookmarksEh(DataSet, FVirtualRecList[std::size_t(At)], B) < 0)
          ++At;
        FVirtualRecList.insert(FVirtualRecList.begin() + At, B);
      }
    }
    FTryedInsert = false;
    // Floats and NaN cannot be taken back: their totals are made again.
    if (Recount)
      RecountKeepingValues();
    else
      DoSumListChanged();
  }
}

// What the record holds is taken now but subtracted only once the dataset
// has deleted it: a delete the server refuses leaves the totals as they were.
void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet)
{
  FDeletePending = false;
  if (!FActive)
    return;
  // Under an edit the totals still hold the values the edit started from.
  const bool Editing = DataSet->State() == dsEdit;
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->Participates())
      continue;
    TField* F = SumListEntryField(DataSet, S);
    if (Editing)
      S->FDeleteSum = S->Value;
    else if (S->GroupOperation() == goCount)
      S->FDeleteSum = Integer(!F || !F->IsNull() ? 1 : 0);
    else
      S->FDeleteSum = SumListFieldValue(F);
  }
  FDeleteBookmark = FVirtualRecords ? DataSet->GetBookmark() : TBookmark();
  FDeletePending = true;
}

void TDBSumListProducer::DataSetAfterDelete(TDataSet*)
{
  if (RecountIfAskedDuringEdit())
    return;
  if (FActive && FDeletePending) {
    FDeletePending = false;
    bool Recount = false;
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      if (!S->Participates())
        continue;
      SumListStep(S, S->FOverflow, [&] {
        if (!S->FSumValueAsSum.Subtract(S->FDeleteSum))
          Recount = true;
        else
          SumListShow(S);
      });
    }
    if (!FDeleteBookmark.isEmpty()) {
      const auto It = std::find(FVirtualRecList.begin(), FVirtualRecList.end(), FDeleteBookmark);
      if (It != FVirtualRecList.end())
        FVirtualRecList.erase(It);
    }
    if (Recount)
      RecountKeepingValues();
    else
      DoSumListChanged();
  }
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet*)
{
  RecountIfAskedDuringEdit();
  FTryedInsert = false;
}

// The rows read again (they may hold what other users changed), or hidden or
// shown again by a filter, whoever's (another grid's filter row or search
// included). A memory table has told either already, as a new view.
void TDBSumListProducer::DataSetRowsChosenAnew(TDataSet*)
{
  if (FActive && !FChanging && !FWatchedView)
    RecalcAll();
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet*)
{
  if (FActive && !FChanging)
    RecalcAll();
}

// ---------------------------------------------------------------------------
// Record numbers from the record list.

bool TDBSumListProducer::BookmarkInVisibleView(const TBookmark& Bookmark)
{
  if (auto* MemTable = dynamic_cast<IMemTableEh*>(FDataSet))
    return MemTable->BookmarkInVisibleView(Bookmark);
  return DataSetBookmarkValidEh(FDataSet, Bookmark);
}

// A memory dataset without records has no position to come back to.
bool TDBSumListProducer::CanKeepBookmark()
{
  return !dynamic_cast<IMemTableEh*>(FDataSet) || !FDataSet->IsEmpty();
}

Integer TDBSumListProducer::FindBookmarkIndex(const TBookmark& Bookmark)
{
  if (FVirtualRecList.empty())
    return -1;
  const Integer N = Integer(FVirtualRecList.size());
  Integer I = FOldRecNo < 0 || FOldRecNo >= N ? 0 : FOldRecNo;
  const Integer First = DataSetCompareBookmarksEh(FDataSet, FVirtualRecList[std::size_t(I)], Bookmark);
  if (First > 0) {
    while (I >= 0 && DataSetCompareBookmarksEh(FDataSet, FVirtualRecList[std::size_t(I)], Bookmark) != 0)
      --I;
  } else if (First < 0) {
    while (I < N && DataSetCompareBookmarksEh(FDataSet, FVirtualRecList[std::size_t(I)], Bookmark) != 0)
      ++I;
    if (I >= N)
      I = -1;
  }
  if (I >= 0)
    FOldRecNo = I;
  return I;
}

Integer TDBSumListProducer::CurrentRecNo()
{
  if (!FDataSet)
    return 0;
  if (FVirtualRecords && FActive)
    return FindBookmarkIndex(FDataSet->GetBookmark()) + 1;
  return FDataSet->RecNo();
}

void TDBSumListProducer::GotoRecNo(Integer Value)
{
  if (!FDataSet)
    return;
  if (!FDataSet->IsSequenced() && FVirtualRecords && FActive) {
    if (Value >= 1 && Value <= Integer(FVirtualRecList.size()))
      FDataSet->GotoBookmark(FVirtualRecList[std::size_t(Value - 1)]);
    return;
  }
  FDataSet->SetRecNo(Value);
}

Integer TDBSumListProducer::RecordCount()
{
  if (!FDataSet)
    return 0;
  if (FVirtualRecords && FActive)
    return Integer(FVirtualRecList.size());
  return FDataSet->RecordCount();
}

bool TDBSumListProducer::IsSequenced()
{
  if (!FDataSet)
    return false;
  if (FDataSet->IsSequenced())
    return true;
  if (FVirtualRecords && FActive)
    return !FVirtualRecList.empty() || (FDataSet->Bof() && FDataSet->Eof());
  return false;
}

// ---------------------------------------------------------------------------
// The grid's producer.

TDBGridEhSumList::TDBGridEhSumList(TComponent* AOwner) : TDBSumListProducer(AOwner)
{
  SetDesignTimeWork(true);
  SetActive(false);
}

bool TDBGridEhSumList::OwnerDesigning() const
{
  return OwnerComponent() && OwnerComponent()->ComponentState().Contains(csDesigning);
}

void TDBGridEhSumList::SetDataSetEvents()
{
  if (!OwnerDesigning())
    TDBSumListProducer::SetDataSetEvents();
}

void TDBGridEhSumList::RestoreDataSetEvents()
{
  if (!OwnerDesigning())
    TDBSumListProducer::RestoreDataSetEvents();
}

void TDBGridEhSumList::RecalcAll()
{
  if (!OwnerLoading() && dynamic_cast<TCustomDBGridEh*>(OwnerComponent()))
    TDBSumListProducer::RecalcAll();
}

// ---------------------------------------------------------------------------
// A footer's entry.

Variant TColumnFooterEh::SumValue() const
{
  return FDBSum && !FDBSum->Overflow() ? FDBSum->SumValue : Variant(Null);
}

void TColumnFooterEh::ReleaseSumValue()
{
  delete FDBSum;
  FDBSum = nullptr;
}

void TColumnFooterEh::EnsureSumValue()
{
  TCustomDBGridEh* Grid = FColumn ? FColumn->GetGrid() : nullptr;
  if (!Grid || !Grid->SumList())
    return;
  const bool Needed = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (!Needed) {
    ReleaseSumValue();
    return;
  }
  TDBSumCollection* Sums = Grid->SumList()->SumCollection();
  Sums->BeginUpdate();
  ScopeExit End([&] { Sums->EndUpdate(); });
  if (!FDBSum)
    FDBSum = Sums->Add();
  if (FValueType == fvtCount) {
    FDBSum->SetGroupOperation(goCount);
    FDBSum->SetFieldName(String());
  } else {
    FDBSum->SetGroupOperation(FValueType == fvtSum ? goSum : goAvg);
    FDBSum->SetFieldName(FFieldName.isEmpty() ? FColumn->FieldName() : FFieldName);
  }
}

// ---------------------------------------------------------------------------
// The grid's side.

bool IsNumericFieldEh(const TField* F)
{
  switch (F->DataType()) {
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
  case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
    return true;
  default:
    return false;
  }
}

void TCustomDBGridEh::SetSumList(TDBGridEhSumList* Value)
{
  FSumList->Assign(Value);
  ConnectSumList();
}

void TCustomDBGridEh::ConnectSumList()
{
  FSumList->OwnerSumListChanged = [this](TObject*) { SumListChanged(); };
  FSumList->OwnerRecalcAll = [this](TObject*) {
    if (OnSumListRecalcAll)
      RaiseEvent(EventHolds(), OnSumListRecalcAll, FSumList.get());
  };
  FSumList->OwnerAfterRecalcAll = [this](TObject*) {
    if (OnSumListAfterRecalcAll)
      RaiseEvent(EventHolds(), OnSumListAfterRecalcAll, FSumList.get());
  };
}

void TCustomDBGridEh::SumListChanged()
{
  if (ComponentState().Contains(csDestroying))
    return;
  if (DataLink()->Active() && !DataLink()->DataSet()->ControlsDisabled())
    UpdateScrollBars();
  InvalidateFooter();
}

// The entries follow the columns' footers and the watched dataset follows
// the data source.
void TCustomDBGridEh::UpdateSumListDataSet()
{
  if (!FSumList || ComponentState().Contains(csDestroying))
    return;
  // Only an open dataset is watched: a closed one may be freed with no word
  // to the grid, and its opening makes the link active, which comes here.
  FSumList->SetDataSet(DataLink()->Active() ? DataLink()->DataSet() : nullptr);
}

void TCustomDBGridEh::EnsureFooterSumValues()
{
  if (!FSumList)
    return;
  TDBSumCollection* Sums = FSumList->SumCollection();
  Sums->BeginUpdate();
  ScopeExit End([&] { Sums->EndUpdate(); });
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    C->Footer()->EnsureSumValue();
    for (Integer J = 0; J < C->Footers()->Count(); ++J)
      C->Footers()->Items(J)->EnsureSumValue();
  }
}

void TCustomDBGridEh::ReleaseFooterSumValues()
{
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    C->Footer()->ReleaseSumValue();
    for (Integer J = 0; J < C->Footers()->Count(); ++J)
      C->Footers()->Items(J)->ReleaseSumValue();
  }
}

void TFooterTotalEh::Add(TField* F)
{
  if (Overflow || F->IsNull())
    return;
  try {
    Sum.Add(F->AsVariant());
  } catch (const EVariantError&) {
    Overflow = true;
  }
}

String FooterTotalTextEh(TColumnFooterEh* Footer, TColumnEh* Column, TField* F, const Variant& Total, bool Overflow,
                         bool Average)
{
  if (Overflow)
    return ValueOverflowTextEh();
  return TotalDisplayTextEh(Total, F, Footer->DisplayFormat(), Column ? Column->DisplayFormat() : String(), Average);
}

String TCustomDBGridEh::GetFooterTotalText(TColumnFooterEh* Footer, TColumnEh* Column)
{
  TDataSet* DS = DataLink()->DataSet();
  if (Footer->ValueType() == fvtCount) {
    TDBSum* S = FSumList->SumCollection()->GetSumByOpAndFName(goCount, String());
    const Variant V = S ? S->SumValue : Variant(Integer(0));
    return Footer->DisplayFormat().isEmpty() ? VarToStr(V) : FormatFloat(Footer->DisplayFormat(), V.AsDouble());
  }
  const String FieldName = Footer->FieldName().isEmpty() ? Column->FieldName() : Footer->FieldName();
  TField* F = DS && !FieldName.isEmpty() ? DS->FindField(FieldName) : nullptr;
  if (!F)
    return QStringLiteral("0");
  const bool Average = Footer->ValueType() != fvtSum;
  TDBSum* S = FSumList->SumCollection()->GetSumByOpAndFName(Average ? goAvg : goSum, F->FieldName());
  return FooterTotalTextEh(Footer, Column, F, S ? S->SumValue : Variant(Integer(0)), S && S->Overflow(), Average);
}
