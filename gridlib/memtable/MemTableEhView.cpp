// MemTableEhView.cpp: what the memory table shows and how it finds it:
// search, filters and extra filters, master/detail, sorting, the tree
// settings, the distinct values of a column, and the view events for grids.
#include "gridlib/memtable/MemTableEh.h"

#include "gridlib/memtable/DataDriverEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsNullOrEmpty(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

bool IsTextType(TFieldType T)
{
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftWideString || T == ftWideMemo;
}

// Picks the value for key field I. A bare value serves as the key of a single field; with several
// fields it goes to the first and the others get an unassigned Variant. An array is read from its
// own low bound, so with a low bound of 1 field 0 takes element 1. An array must hold an element
// for each key field, as its length is not checked here.
Variant KeyElement(const Variant& KeyValues, size_t I, size_t Count)
{
  if (Count == 1 && !VarIsArray(KeyValues))
    return KeyValues;
  if (!VarIsArray(KeyValues))
    return I == 0 ? KeyValues : Variant();
  return KeyValues.GetElement(VarArrayLowBound(KeyValues, 1) + int(I));
}

}  // namespace

// ---------------------------------------------------------------------------
// Search.

bool TCustomMemTableEh::VariantsEqual(const Variant& A, const Variant& B)
{
  // VarCompareValue can raise on values it cannot convert to one another. Such a pair counts as
  // unequal, so a search with a key of the wrong type finds nothing instead of failing.
  try {
    if (A.VType() == varInteger && B.VType() == varInteger)
      return A.AsInteger() == B.AsInteger();
    if (VarIsArray(A) != VarIsArray(B))
      return false;
    if (VarIsArray(A)) {
      // Arrays are equal when their bounds agree and their elements are equal pairwise, by
      // recursion. Multi-field keys, such as the master values of a detail table, are compared
      // this way.
      if (VarArrayDimCount(A) != VarArrayDimCount(B) || VarArrayLowBound(A, 1) != VarArrayLowBound(B, 1) ||
          VarArrayHighBound(A, 1) != VarArrayHighBound(B, 1))
        return false;
      for (int I = VarArrayLowBound(A, 1); I <= VarArrayHighBound(A, 1); ++I)
        if (!VariantsEqual(A.GetElement(I), B.GetElement(I)))
          return false;
      return true;
    }
    // Null and Empty equal each other and nothing else: a Null does not match 0 or an empty text.
    if (IsNullOrEmpty(A) || IsNullOrEmpty(B))
      return IsNullOrEmpty(A) && IsNullOrEmpty(B);
    return VarCompareValue(A, B) == vrEqual;
  } catch (...) {
    return false;
  }
}

// Returns the view row of the first match at or after StartRecIndex, or -1; a negative start
// counts as 0. The rows already in the view are searched in one of three ways: through the fields,
// through an index, or by the stored values. After that, rows are fetched from the driver one at a
// time and tested through the fields.
Integer TCustomMemTableEh::FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                   Integer StartRecIndex, bool TryUseIndex)
{
  const std::vector<TField*> Keys = GetFieldList(KeyFields);
  // Search options and calculated or lookup fields need the field objects: the scan of stored
  // values and the index know neither partial keys nor values that are not stored in the record.
  bool ByField = !Options.Empty();
  for (TField* F : Keys)
    ByField = ByField || F->FieldKind() != fkData;
  // Instant read makes the fields answer for Row without moving the cursor. It has to be left on
  // each return path, hence the ScopeExit.
  auto FieldMatches = [&](Integer Row) {
    InstantReadEnter(Row);
    ScopeExit Leave([&] { InstantReadLeave(); });
    for (size_t I = 0; I < Keys.size(); ++I) {
      TField* F = Keys[I];
      const Variant Key = KeyElement(KeyValues, I, Keys.size());
      // Without loPartialKey a field that is not text is compared as a value. Texts, and all
      // fields under loPartialKey, go on to the text comparison below, so a partial key of 12 also
      // finds the number 123.
      if (!Options.Contains(loPartialKey) && !IsTextType(F->DataType())) {
        if (!VariantsEqual(F->Value(), Key))
          return false;
        continue;
      }
      // A Null field matches only a Null or unassigned key. Without this test its empty text would
      // match an empty key text.
      if (F->IsNull() != IsNullOrEmpty(Key))
        return false;
      String Text = F->AsString();
      const String KeyText = VarToStr(Key);
      // The field's text is cut to the length of the key: for the key "Smi" the field "Smith"
      // gives "Smi" and matches. An empty key text therefore matches each field that is not Null.
      if (Options.Contains(loPartialKey))
        Text = Text.left(KeyText.size());
      if (Text.compare(KeyText, Options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
        return false;
    }
    return true;
  };
  Integer Found = -1;
  if (ByField) {
    for (Integer Row = std::max(StartRecIndex, 0); Row < FRecordsView->ViewItemsCount() && Found < 0; ++Row)
      if (FieldMatches(Row))
        Found = Row;
  } else {
    std::vector<Integer> Slots;
    // FieldNo counts from 1, the slots of a record from 0.
    for (TField* F : Keys)
      Slots.push_back(F->FieldNo() - 1);
    TMTIndexEh* Index = nullptr;
    if (TryUseIndex) {
      TMTIndexesEh* Indexes = MemTableData()->RecordsList()->Indexes();
      for (Integer I = 0; I < Indexes->Count() && !Index; ++I) {
        TMTIndexEh* X = Indexes->GetItem(I);
        // An index serves only when it is active and covers exactly the key fields in the same
        // order; an index on A, B is not used for a search on B, A.
        if (X->Active() && MemTableData()->DataStruct()->FieldsIndex(X->Fields()) == Slots)
          Index = X;
      }
    }
    if (Index) {
      Found = FRecordsView->FindRowByIndexKey(Index, KeyValues, std::max(StartRecIndex, 0));
    } else {
      // A single reference field is compared by the object it refers to, not as an ordinary value.
      const bool RefObject = Keys.size() == 1 && dynamic_cast<TRefObjectField*>(Keys[0]);
      for (Integer Row = std::max(StartRecIndex, 0); Row < FRecordsView->ViewItemsCount() && Found < 0; ++Row) {
        TMemoryRecordEh* R = FRecordsView->GetViewRecord(Row);
        bool Match = true;
        for (size_t I = 0; I < Slots.size() && Match; ++I) {
          const Variant Key = KeyElement(KeyValues, I, Slots.size());
          if (RefObject)
            Match = VarToRefObjectEh(R->Value(Slots[I])) == VarToRefObjectEh(Key);
          else
            Match = VariantsEqual(R->Value(Slots[I]), Key);
        }
        if (Match)
          Found = Row;
      }
    }
  }
  // A driver that still has rows is read on until the key turns up.
  while (Found < 0 && FDataDriver) {
    // A fetch that adds no row to the view ends the search; without this test the loop would not
    // stop once the driver has run out of rows.
    const Integer Before = FRecordsView->ViewItemsCount();
    FetchMoreRows(1);
    if (FRecordsView->ViewItemsCount() == Before)
      break;
    if (FieldMatches(FRecordsView->ViewItemsCount() - 1))
      Found = FRecordsView->ViewItemsCount() - 1;
  }
  return Found;
}

bool TCustomMemTableEh::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
  const THoldingCall Holding(this);
  CheckBrowseMode();
  // Bof and Eof together mean that no record is current, so the search is not started.
  if (Bof() && Eof())
    return false;
  const Integer Row = FindRec(KeyFields, KeyValues, Options, 0, true);
  if (Row < 0)
    return false;
  BeginViewUpdate();
  {
    // The view update is closed even when DoBeforeScroll raises. That call comes before FRecordPos
    // is set, so an error in it leaves the cursor where it was.
    ScopeExit End([&] { EndViewUpdate(true); });
    DoBeforeScroll();
    FRecordPos = Row;
    FRecordsViewUpdated = false;
  }
  // rmExact demands that the located record itself be found, and rmCenter asks for it in the
  // middle of the buffers, with neighbours on both sides.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

// Reads the result fields of the first match through instant read, so the cursor stays where it
// is. The result is unassigned when nothing matches.
Variant TCustomMemTableEh::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields)
{
  Variant Result;
  // The flag is cleared before the search and read after it. When it is set by then, the search,
  // which may fetch rows, has changed the view, and the buffers are brought into line with it.
  FRecordsView->SetCatchChanged(false);
  const Integer Row = FindRec(KeyFields, KeyValues, {}, 0, true);
  if (Row >= 0) {
    InstantReadEnter(Row);
    ScopeExit Leave([&] { InstantReadLeave(); });
    Result = FieldValues(ResultFields);
  }
  if (FRecordsView->CatchChanged() && Active())
    Resync({});
  return Result;
}

Variant TCustomMemTableEh::LookupAll(const String& KeyFields, const Variant& KeyValues, const String& ResultFields,
                                     TLocateOptions Options)
{
  (void)Options;
  std::vector<Variant> Found;
  FRecordsView->SetCatchChanged(false);
  Integer Row = FindRec(KeyFields, KeyValues, {}, 0, false);
  while (Row >= 0) {
    {
      InstantReadEnter(Row);
      ScopeExit Leave([&] { InstantReadLeave(); });
      Found.push_back(FieldValues(ResultFields));
    }
    // The next search starts one row below the last match, or it would find the same row for ever.
    // With matches in rows 2 and 5 the searches start at 0, 3 and 6.
    Row = FindRec(KeyFields, KeyValues, {}, Row + 1, false);
  }
  if (FRecordsView->CatchChanged() && Active())
    Resync({});
  // The shape of the result depends on the number of matches: unassigned for none, the bare value
  // for one, an array for more. Callers have to tell these apart.
  if (Found.empty())
    return Variant();
  if (Found.size() == 1)
    return Found[0];
  return VarArrayOf(Found);
}

// ---------------------------------------------------------------------------
// Filters.

bool TCustomMemTableEh::HasAnyFilter() const
{
  // The filter text and the event count only while Filtered is on. Detail mode and the active
  // extra filters restrict the view regardless of it.
  return (Filtered() && (bool(OnFilterRecord) || FFilterExpr->HasData())) || FDetailMode ||
         FExtraFilters->ActiveFilterCount() > 0;
}

void TCustomMemTableEh::ReparseFilter()
{
  // While Filtered is off, an empty text is parsed in place of Filter. RecordsViewFilterRecord
  // relies on this: it asks the expression only whether it has data, not whether Filtered is on.
  FFilterExpr->ParseExpression(Filtered() ? Filter() : String());
}

// One record under the table's filters. A failing test raises its error
// once and stops the pass, so that a broken filter is not shown for every
// record and the view does not show records the filter never judged.
bool TCustomMemTableEh::RecordsViewFilterRecord(TMemoryRecordEh* ARec, TMemRecViewEh* ARecView)
{
  if (!FActive || !HasAnyFilter())
    return true;
  // An event handler reads the record through the table's fields, which need a filter buffer and
  // the dsFilter state. Expressions read the record directly, so a pass with texts alone is spared
  // the buffer.
  const bool NeedBuffer = (Filtered() && OnFilterRecord) || FExtraFilters->HasEventActiveFilter();
  TDataSetState Save = State();
  TRecordBuffer Handle = 0;
  if (NeedBuffer) {
    Handle = AllocRecordBuffer();
    Save = SetTempState(dsFilter);
    FFilterRecBuf = Handle;
    FillRecBuf(ARec, -1, Handle);
    RecBuf(Handle)->RecView = ARecView;
  }
  ScopeExit Restore([&] {
    if (Handle) {
      RestoreState(Save);
      FFilterRecBuf = 0;
      FreeRecordBuffer(Handle);
    }
  });
  bool Accept = true;
  try {
    if (FFilterExpr->HasData())
      Accept = FFilterExpr->IsCurRecordInFilter(*ARec);
    // The event runs even when the expression has refused the record, and is handed that answer in
    // Accept. The detail test and the extra filters come later and are skipped for a record
    // already refused.
    if (Filtered())
      RaiseEvent(this, OnFilterRecord, this, Accept);
    if (Accept && FDetailMode && FMasterDetailSide != mdsOnProviderEh) {
      // Over an index only the index's matches come here; the test stays
      // the same, and costs one comparison.
      std::vector<Variant> Vals;
      for (TField* F : FDetailFieldList)
        Vals.push_back(ARec->Value(F->FieldNo() - 1));
      // One field gives a bare value and several give an array, the same shapes that
      // MasterValuesNow makes. VariantsEqual never finds a bare value equal to an array, so the
      // two places must change together.
      const Variant Mine = Vals.size() == 1 ? Vals[0] : VarArrayOf(Vals);
      Accept = VariantsEqual(Mine, FMasterValues);
    }
    if (Accept && FExtraFilters->ActiveFilterCount() > 0)
      Accept = FExtraFilters->IsCurRecordInFilter(ARec);
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    // The state and the buffer are put back before any error leaves. Handle is then zeroed, so
    // that Restore does not free the same buffer a second time.
    FRecordsView->AbortFilter();
    if (Handle) {
      RestoreState(Save);
      FFilterRecBuf = 0;
      FreeRecordBuffer(Handle);
      Handle = 0;
    }
    // A pass over the table keeps the error for its caller: no box stands
    // between a filter and the code that set it. One record judged alone
    // (posted, added, changed) raises it to the change, which keeps nothing;
    // a post says so.
    if (FRefreshingFilter) {
      // The first error of the pass is kept, and RefreshFilter raises it again after the view has
      // been rebuilt.
      if (!FFilterError)
        FFilterError = std::current_exception();
      return false;
    }
    if (FPostingToView) {
      try {
        throw;
      } catch (const EExprEvalErrorEh& E) {
        String Msg = E.Message();
        // The message now follows a prefix and a colon, so its first letter is made small. The
        // empty check keeps Msg[0] from reading past an empty text.
        if (!Msg.isEmpty())
          Msg[0] = Msg[0].toLower();
        throw EExprEvalErrorEh(QStringLiteral("Запись не сохранена: ") + Msg, E.Cause());
      }
    }
    throw;
  }
  return Accept;
}

void TCustomMemTableEh::SetFilterText(const String& Value)
{
  // On a closed or unfiltered table the text is only stored; SetFiltered parses it when the filter
  // is switched on.
  if (!Active() || !Filtered()) {
    inherited::SetFilterText(Value);
    return;
  }
  if (Value == Filter())
    return;
  // An edit under way is finished while the old filter still holds. RefreshFilter raises any error
  // from the new filter, in which case First is not reached.
  CheckBrowseMode();
  inherited::SetFilterText(Value);
  ReparseFilter();
  RefreshFilter();
  First();
}

void TCustomMemTableEh::SetFiltered(bool Value)
{
  if (!Active()) {
    inherited::SetFiltered(Value);
    return;
  }
  CheckBrowseMode();
  if (Value == Filtered())
    return;
  inherited::SetFiltered(Value);
  // ReparseFilter reads Filtered, so it has to follow the inherited setter: switching on parses
  // the text, switching off empties the expression.
  ReparseFilter();
  RefreshFilter();
  First();
}

void TCustomMemTableEh::SetOnFilterRecord(const TFilterRecordEvent& Value)
{
  if (!Active()) {
    inherited::SetOnFilterRecord(Value);
    return;
  }
  CheckBrowseMode();
  inherited::SetOnFilterRecord(Value);
  // The table's own event is consulted only while Filtered is on, so otherwise a new handler
  // changes nothing in the view.
  if (Filtered())
    RefreshFilter();
}

void TCustomMemTableEh::RefreshFilter()
{
  // The view is made anew: a record being typed into is posted first (or,
  // unchanged, let go), or the edit would stand on whatever record the new
  // view puts first, and a delete or post would reach that one. One that
  // cannot be posted puts the view off until it is posted or cancelled.
  if (State() == dsEdit || State() == dsInsert)
    BrowseModeBeforeRefilter();
  // FDetailRecList holds the candidates found through an index. The flag is raised only after the
  // list is complete and dropped once the view is built, so records judged later do not depend on
  // this snapshot.
  FDetailRecListActive = false;
  FDetailRecList.clear();
  if (FDetailMode && FMasterDetailSide != mdsOnProviderEh && !FDetailFieldList.empty()) {
    std::vector<Integer> Slots;
    for (TField* F : FDetailFieldList)
      Slots.push_back(F->FieldNo() - 1);
    TMTIndexesEh* Indexes = MemTableData()->RecordsList()->Indexes();
    for (Integer I = 0; I < Indexes->Count(); ++I) {
      TMTIndexEh* X = Indexes->GetItem(I);
      // The index must cover the detail fields in their order, because FMasterValues is matched
      // against it as a whole key. When no index fits, the pass tests each record against the
      // master values instead.
      if (!X->Active() || MemTableData()->DataStruct()->FieldsIndex(X->Fields()) != Slots)
        continue;
      // The matches by a binary search of the index, in list order: the
      // order the view shows unsorted records in.
      std::vector<TIndexItemEh> Matched;
      X->FillMatchedKeyList(FMasterValues, Matched);
      std::sort(Matched.begin(), Matched.end(),
                [](const TIndexItemEh& A, const TIndexItemEh& B) { return A.RecIndex < B.RecIndex; });
      FDetailRecList.reserve(Matched.size());
      for (const TIndexItemEh& Item : Matched)
        FDetailRecList.push_back(MemTableData()->RecordsList()->Rec(Item.RecIndex));
      FDetailRecListActive = true;
      break;
    }
  }
  BeginViewUpdate();
  FFilterError = nullptr;
  {
    // The flag has two effects during the pass: RecordsViewFilterRecord stores its error instead
    // of raising it, and RecordsViewDataEvent ignores the notices. It is dropped before the view
    // update is closed, also when the pass raises.
    FRefreshingFilter = true;
    ScopeExit End([&] {
      FRefreshingFilter = false;
      EndViewUpdate(false);
    });
    FRecordsView->RefreshFilteredRecsList(true);
    FRecordsView->RefreshFilteredRecsTreeList();
  }
  FRecordsViewUpdated = false;
  FDetailRecListActive = false;
  // The error is taken out here but raised last, so the buffers and the grids already agree with
  // the new view when the caller receives it.
  const std::exception_ptr Error = std::exchange(FFilterError, nullptr);
  if ((Active() || State() == dsOpening) && FActive) {
    ClearBuffers();
    InternalFirst();
    // InternalFirst stands before the first record; GetNextRecord then loads that record and
    // GetNextRecords fills the remaining buffers.
    if (BufferCount() > 0) {
      GetNextRecord();
      GetNextRecords();
    }
    // Row -1 names no row: receivers are told that the view as a whole has changed.
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
    DataEvent(deDataSetChange, 0);
  }
  if (Error)
    std::rethrow_exception(Error);
}

// --- extra filters

TMemTableFilterItemEh::TMemTableFilterItemEh(TCollection* Collection) : TCollectionItem(Collection)
{
  FFilterExpr = std::make_unique<TDataSetExprParserEh>(MemTable(), dsptFilterEh);
}

// A removed filter leaves the active set at once: the collection's notice
// that follows comes when this item is already half gone.
TMemTableFilterItemEh::~TMemTableFilterItemEh()
{
  // Taken before FActive is cleared, so that the change made here does not hide that the filter
  // was in use.
  const bool WasFiltering = Filtered();
  FActive = false;
  auto* Owner = static_cast<TMemTableFiltersEh*>(Collection());
  // The table refilters, which runs its events.
  if (Owner && WasFiltering)
    RunReportingErrors(nullptr, [&] { Owner->Forget(this); });
}

TCustomMemTableEh* TMemTableFilterItemEh::MemTable() const
{
  return static_cast<TMemTableFiltersEh*>(Collection())->MemTable();
}

// A change goes from Changed to the collection's Update and on to RebuildActive, which parses the
// expressions again and refilters the table. The other setters take the same path, but only while
// the item is active, as an inactive filter does not touch the view.
void TMemTableFilterItemEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  Changed(false);
}

void TMemTableFilterItemEh::SetFilter(const String& Value)
{
  if (Value == FFilter)
    return;
  FFilter = Value;
  if (FActive)
    Changed(false);
}

void TMemTableFilterItemEh::SetOnFilterRecord(const TFilterRecordEvent& Value)
{
  FOnFilterRecord = Value;
  if (FActive)
    Changed(false);
}

void TMemTableFilterItemEh::FilterProcChanged()
{
  if (FActive)
    Changed(false);
}

// The code names columns by number, so it is made again for each opening;
// the old code goes first, as a failed parse would keep it.
void TMemTableFilterItemEh::RecreateFilterExpr()
{
  FFilterExpr->ParseExpression(String());
  if (FActive && MemTable()->FActive)
    FFilterExpr->ParseExpression(FFilter);
}

bool TMemTableFilterItemEh::IsCurRecordInFilter(TMemoryRecordEh* ARec)
{
  // The expression decides first and the event then receives its answer, as with the table's own
  // filter. Without an expression the event starts from true.
  bool Accept = FFilterExpr->HasData() ? FFilterExpr->IsCurRecordInFilter(*ARec) : true;
  if (FActive)
    RaiseEvent(MemTable(), FOnFilterRecord, MemTable(), Accept);
  return Accept;
}

void TMemTableFilterItemEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TMemTableFilterItemEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  // The members are copied directly instead of through the setters, so the table refilters once,
  // after all three are in place, and not with a mixture of old and new settings.
  FFilter = S->FFilter;
  FOnFilterRecord = S->FOnFilterRecord;
  FActive = S->FActive;
  Changed(false);
}

TMemTableFiltersEh::TMemTableFiltersEh(TCustomMemTableEh* AMemTable)
  : TCollection(TMemTableFilterItemEh::StaticClass()), FMemTable(AMemTable)
{
}

// The items go here, not in the base: each forgets itself in the active list,
// which the base would outlive.
TMemTableFiltersEh::~TMemTableFiltersEh()
{
  // BeginUpdate holds back the notices, so removing the items does not refilter the table for each
  // of them. The loop ends because a deleted item takes itself out of the collection.
  BeginUpdate();
  while (Count() > 0)
    delete Items(Count() - 1);
}

TCollectionItem* TMemTableFiltersEh::CreateItem()
{
  // The base item announces itself before this class's part exists.
  ++FCreating;
  ScopeExit Done([&] { --FCreating; });
  return new TMemTableFilterItemEh(this);
}

void TMemTableFiltersEh::Forget(TMemTableFilterItemEh* Item)
{
  // The pointer leaves the active list before the item is gone, so no filter pass can call it.
  // FForgotten tells the next Update that the set has changed although the list no longer shows
  // it.
  FActiveFilterItems.erase(std::remove(FActiveFilterItems.begin(), FActiveFilterItems.end(), Item),
                           FActiveFilterItems.end());
  FForgotten = true;
}

TPersistent* TMemTableFiltersEh::GetOwner() const { return FMemTable; }

Integer TMemTableFiltersEh::IndexOfFilter(TMemTableFilterItemEh* Item) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (GetFilterItem(I) == Item)
      return I;
  return -1;
}

bool TMemTableFiltersEh::HasTextActiveFilter() const
{
  for (TMemTableFilterItemEh* I : FActiveFilterItems)
    if (!I->Filter().isEmpty())
      return true;
  return false;
}

bool TMemTableFiltersEh::HasEventActiveFilter() const
{
  for (TMemTableFilterItemEh* I : FActiveFilterItems)
    if (I->OnFilterRecord())
      return true;
  return false;
}

void TMemTableFiltersEh::RecreateFilterExpr()
{
  for (Integer I = 0; I < Count(); ++I)
    GetFilterItem(I)->RecreateFilterExpr();
}

bool TMemTableFiltersEh::IsCurRecordInFilter(TMemoryRecordEh* ARec)
{
  // The active filters are joined by AND: the first refusal decides, and the events of the filters
  // after it are not run for this record.
  for (TMemTableFilterItemEh* I : FActiveFilterItems)
    if (!I->IsCurRecordInFilter(ARec))
      return false;
  return true;
}

void TMemTableFiltersEh::Update(TCollectionItem* Item)
{
  inherited::Update(Item);
  if (FCreating > 0)
    return;
  if (FForgotten) {
    // With A and B active and B removed, Forget has already left the list as A, which equals the
    // new set; the comparison below would skip the refilter and the rows B had hidden would stay
    // hidden. The null entry makes the lists differ. RebuildActive clears it before anything reads
    // the list.
    FForgotten = false;
    Item = nullptr;
    FActiveFilterItems.push_back(nullptr);   // differs from any list: rebuild
  }
  // A notice without an item concerns the whole collection, and it leads to a refilter only if the
  // active filters or their order differ. A notice with an item skips this test, because its text
  // or event may have changed while the set stays the same.
  if (!Item) {
    std::vector<TMemTableFilterItemEh*> Now;
    for (Integer I = 0; I < Count(); ++I)
      if (GetFilterItem(I)->Filtered())
        Now.push_back(GetFilterItem(I));
    if (Now == FActiveFilterItems)
      return;
  }
  RebuildActive();
}

void TMemTableFiltersEh::RebuildActive()
{
  // The list is emptied before the expressions are parsed, so an error there leaves no extra
  // filter in force. OnChanged comes last and is not reached when the refilter raises.
  FActiveFilterItems.clear();
  RecreateFilterExpr();
  for (Integer I = 0; I < Count(); ++I)
    if (GetFilterItem(I)->Filtered())
      FActiveFilterItems.push_back(GetFilterItem(I));
  if (FMemTable->Active() && !FMemTable->FDestroying) {
    FMemTable->RefreshFilter();
    FMemTable->Resync({});
  }
  RaiseEvent(this, OnChanged, this);
}

// ---------------------------------------------------------------------------
// Master/detail.

TMasterDataLinkEh::TMasterDataLinkEh(TDataSet* ADataSet) : FDataSet(ADataSet) {}

void TMasterDataLinkEh::SetFieldNames(const String& Value)
{
  if (Value == FFieldNames)
    return;
  FFieldNames = Value;
  ActiveChanged();
}

void TMasterDataLinkEh::ActiveChanged()
{
  // The fields belong to the master data set and may be gone after it closes, so the old pointers
  // are dropped first and looked up again only while the link is active.
  FFields.clear();
  if (Active() && !FFieldNames.isEmpty())
    FFields = DataSet()->GetFieldList(FFieldNames);
  if (FDataSet->Active() && !FDataSet->ComponentState().Contains(csDestroying)) {
    if (Active())
      RaiseEvent(this, OnMasterChange, this);
    else
      RaiseEvent(this, OnMasterDisable, this);
  }
}

void TMasterDataLinkEh::RecordChanged(TField* Field)
{
  // In dsSetKey the master's fields hold a search key being typed, not a record to follow.
  if (DataSource() && DataSource()->State() == dsSetKey)
    return;
  // No field means that the whole record may have changed, as after a scroll. A change of one
  // field matters only if the link uses it.
  if (FDataSet->Active() && (!Field || std::find(FFields.begin(), FFields.end(), Field) != FFields.end()))
    RaiseEvent(this, OnMasterChange, this);
}

void TMasterDataLinkEh::CheckBrowseMode()
{
  // Finishes the detail's edit before the master moves on, while the detail still shows the rows
  // of the old master record.
  if (FDataSet->Active())
    FDataSet->CheckBrowseMode();
}

TDataSource* TCustomMemTableEh::MasterSource() const { return FMasterDataLink->DataSource(); }

void TCustomMemTableEh::SetMasterSource(TDataSource* Value)
{
  if (Value && Value->DataSet() == this)
    DatabaseError(QString::fromUtf8(dbconsts::SCircularDataLink), this);
  FMasterDataLink->SetDataSource(Value);
  UpdateDetailMode(true);
}

const String& TCustomMemTableEh::MasterFields() const { return FMasterDataLink->FieldNames(); }

void TCustomMemTableEh::SetMasterFields(const String& Value)
{
  FMasterDataLink->SetFieldNames(Value);
  UpdateDetailMode(true);
}

void TCustomMemTableEh::SetDetailFields(const String& Value)
{
  FDetailFields = Value;
  UpdateDetailMode(true);
}

void TCustomMemTableEh::SetMasterDetailSide(TMasterDetailSideEh Value)
{
  if (Value == FMasterDetailSide)
    return;
  FMasterDetailSide = Value;
  // No refresh is asked for here, because the lines below choose it: on the provider side the rows
  // themselves depend on the master and are read again, on the other sides filtering the stored
  // rows is enough.
  UpdateDetailMode(false);
  if (FDetailMode && Active()) {
    if (Value == mdsOnProviderEh) {
      Close();
      Open();
    } else {
      RefreshFilter();
    }
  }
}

Variant TCustomMemTableEh::MasterValuesNow() const
{
  const auto& Fields = FMasterDataLink->Fields();
  if (Fields.empty())
    return Variant();
  if (Fields.size() == 1)
    return Fields[0]->Value();
  std::vector<Variant> Vals;
  for (TField* F : Fields)
    Vals.push_back(F->Value());
  return VarArrayOf(Vals);
}

// The restriction is on in the provider side while the link is active; in
// the other sides when the detail fields match the master's.
void TCustomMemTableEh::UpdateDetailMode(bool AutoRefresh)
{
  // The earlier mode decides about the refresh too: when the restriction goes off, the rows it had
  // hidden must come back.
  const bool Was = FDetailMode;
  FDetailFieldList.clear();
  bool Mode = false;
  if (FActive) {
    if (!FDetailFields.isEmpty())
      FDetailFieldList = GetFieldList(FDetailFields);
    if (FMasterDetailSide == mdsOnProviderEh)
      Mode = FMasterDataLink->Active();
    else
      Mode = FMasterDataLink->Active() && !FDetailFieldList.empty() &&
             FDetailFieldList.size() == FMasterDataLink->Fields().size();
  }
  FDetailMode = Mode;
  // On the provider side the values stay unassigned, since the driver restricts the rows and the
  // filter pass makes no detail test there.
  FMasterValues = Mode && FMasterDetailSide != mdsOnProviderEh ? MasterValuesNow() : Variant();
  if (!AutoRefresh || !(Mode || Was) || !Active() || State() == dsOpening)
    return;
  if (FMasterDetailSide == mdsOnSelfEh)
    RefreshFilter();
  else
    RefreshFromMaster();
}

void TCustomMemTableEh::MasterChanged(TObject* Sender)
{
  (void)Sender;
  if (!Active())
    return;
  CheckBrowseMode();
  const bool Was = FDetailMode;
  // Copied before UpdateDetailMode overwrites FMasterValues with the key of the new master record;
  // the comparison below needs both.
  const Variant OldValues = FMasterValues;
  UpdateDetailMode(false);
  if (FMasterDetailSide == mdsOnProviderEh) {
    RefreshFromMaster();
    return;
  }
  // Staying on the same master key reads and filters nothing.
  if (FDetailMode == Was && (!FDetailMode || VariantsEqual(FMasterValues, OldValues)))
    return;
  if (FMasterDetailSide == mdsOnSelfEh)
    RefreshFilter();
  else
    RefreshFromMaster();
}

TDataSet* TCustomMemTableEh::ReadyMasterDataSet() const
{
  TDataSource* Source = MasterSource();
  TDataSet* Master = Source ? Source->DataSet() : nullptr;
  // The master can be followed only while it is open, is not taking a search key, and a driver is
  // there to read with. Otherwise the callers get null, and RefreshFromMaster falls back to
  // filtering the stored rows.
  if (!Master || !Master->Active() || Master->State() == dsSetKey || !FDataDriver)
    return nullptr;
  return Master;
}

void TCustomMemTableEh::SetProviderParamsFromMaster()
{
  TDataSet* Master = ReadyMasterDataSet();
  if (!Master)
    return;
  FDataDriver->SetReaderParamsFromCursor(Master);
  if (FMasterDetailSide == mdsOnSelfAfterProviderEh) {
    // A key in this list counts as read, and RefreshFromMaster will not ask the driver for it
    // again. Keys are therefore noted only here, where the reader's parameters are set for them.
    const Variant Values = MasterValuesNow();
    if (!FMasterValList.HasValue(Values))
      FMasterValList.Add(Values);
  }
}

void TCustomMemTableEh::RefreshFromMaster()
{
  TDataSet* Master = ReadyMasterDataSet();
  if (!Master || FMasterDetailSide == mdsOnSelfEh) {
    RefreshFilter();
    return;
  }
  DisableControls();
  // The controls stay disabled across closing and opening, so that grids do not show the table
  // closed in between. They are enabled again even if opening fails.
  ScopeExit Enable([&] { EnableControls(); });
  if (FMasterDetailSide == mdsOnProviderEh) {
    if (FDataDriver->RefreshReaderParamsFromCursor(Master)) {
      Close();
      Open();
    }
    return;
  }
  // Every key read so far stays in the storage: a new key reads its rows
  // once, after the rest of the current reading.
  if (!FMasterValList.HasValue(MasterValuesNow())) {
    {
      BeginViewUpdate();
      ScopeExit End([&] { EndViewUpdate(false); });
      // The order matters. The old reader is read to its end first: its key is already in
      // FMasterValList, so rows left behind would not be asked for again. Only then is it given
      // up, the parameters set for the new key, and a new reader taken. With master keys 5, 7 and
      // 5 again, the third change reads nothing and only filters.
      ReadDriverRecords(-1);
      FDataDriver->ConsumerClosed(this);
      SetProviderParamsFromMaster();
      FDataSetReader = FDataDriver->GetDataReader();
      // Asks for a notice when the reader is destroyed by someone else, as the table keeps a
      // pointer to it.
      if (FDataSetReader)
        FDataSetReader->FreeNotification(this);
      if (FFetchAllOnOpen)
        ReadDriverRecords(-1);
    }
    FRecordsViewUpdated = false;
  }
  RefreshFilter();
}

// ---------------------------------------------------------------------------
// Sorting.

TMTOrderByList::TMTOrderByList(const TCustomMemTableEh* AMemTable) : TOrderByList(true), FMemTable(AMemTable) {}

TOrderByItemEh* TMTOrderByList::AddItem()
{
  auto* Item = new TOrderByItemEh();
  Add(Item);
  return Item;
}

// A dataset field answers its index; a storage column without a field
// answers its position after all the fields.
Integer TMTOrderByList::FindFieldIndex(const String& FieldName)
{
  // With 4 fields, a column at position 2 that has no field answers 6, and SetItemFieldIndex turns
  // 6 back into column 2. The field count must not change between the two calls.
  if (TField* F = FMemTable->FindField(FieldName))
    return F->Index();
  const Integer Col = FMemTable->MemTableData()->DataStruct()->FieldIndex(FieldName);
  return Col < 0 ? -1 : FMemTable->FieldCount() + Col;
}

void TMTOrderByList::SetItemFieldIndex(TOrderByItemEh* Item, Integer FieldIndex)
{
  TMTDataStructEh* Struct = FMemTable->MemTableData()->DataStruct();
  if (FieldIndex < FMemTable->FieldCount()) {
    TField* F = FMemTable->Fields()->Fields(FieldIndex);
    Item->FieldIndex = FieldIndex;
    Item->DataType = F->DataType();
    Item->MTFieldIndex = Struct->FieldIndex(F->FieldName());
  } else {
    // FieldIndex -1 marks a column without a field; ItemSlot and CompareRecords then read it by
    // MTFieldIndex.
    Item->FieldIndex = -1;
    Item->MTFieldIndex = FieldIndex - FMemTable->FieldCount();
    Item->DataType = Struct->GetDataField(Item->MTFieldIndex)->GetDataType();
  }
  Item->CaseIns = FMemTable->FilterOptions().Contains(foCaseInsensitive) ||
                  FMemTable->Options().Contains(mtoTextFieldsCaseInsensitive);
}

Integer TMTOrderByList::ItemSlot(const TOrderByItemEh* Item) const
{
  // While the table is open, the field's own number gives the slot; otherwise the column position
  // noted at parsing is used.
  if (Item->FieldIndex >= 0 && FMemTable->FActive)
    return FMemTable->Fields()->Fields(Item->FieldIndex)->FieldNo() - 1;
  return Item->MTFieldIndex;
}

// Keys exist only for stored values: not for calculated or lookup fields,
// nor while an external procedure gives the keys.
Integer TMTOrderByList::KeyLength() const
{
  // Cleared first, so that after any early return KeyOf refuses to make keys. The slots and
  // directions stored below are what KeyOf works from: this method must run once the list is
  // complete, and again after it changes. MaxKeyLength bounds the arrays.
  FKeyCount = 0;
  if (Count() == 0 || Count() > MaxKeyLength || FMemTable->FGetOrderVarValueProc)
    return 0;
  for (Integer I = 0; I < Count(); ++I) {
    const TOrderByItemEh* It = GetItem(I);
    const Integer Slot = ItemSlot(It);
    if (It->ExtObjIndex >= 0 || Slot < 0)
      return 0;
    if (It->FieldIndex >= 0 && FMemTable->Fields()->Fields(It->FieldIndex)->FieldKind() != fkData)
      return 0;
    FKeySlots[I] = Slot;
    FKeyDesc[I] = It->Desc;
  }
  FKeyCount = Count();
  return FKeyCount;
}

namespace {

// A stored value as a number that orders exactly as the variant comparison
// orders values of the column; false for anything else (texts, Booleans,
// integers or amounts too large for a double to tell apart).
bool NumericSortKey(const Variant& V, double& Key)
{
  constexpr double Exact = 9007199254740992.0;   // 2^53
  switch (V.VType()) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64: {
    const Int64 I = V.AsInt64();
    // Beyond this bound neighbouring integers share one double: 2^53 + 1 would become 2^53, and
    // two different values would sort as equal.
    if (I > Int64(Exact) || I < -Int64(Exact))
      return false;
    Key = double(I);
    return true;
  }
  case varCurrency: {
    // Distinct amounts stay distinct after the division well below 2^53.
    const Int64 Raw = V.AsCurrency().Raw();
    if (Raw > Int64(4e15) || Raw < -Int64(4e15))
      return false;
    Key = V.AsDouble();
    return true;
  }
  case varSingle:
  case varDouble:
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset:
    Key = V.AsDouble();
    // Infinity and NaN get no key: minus infinity stands for Null in KeyOf, and NaN has no place
    // in an order.
    return std::isfinite(Key);
  default:
    return false;
  }
}

enum TypedKey { tkKey, tkNone, tkUnknown };

// The same key read from the packed values without a variant: tkNone where
// NumericSortKey gives none, tkUnknown for what only the variant can tell.
TypedKey TypedSortKey(const TRecValuesEh& Values, Integer Slot, double& Key)
{
  constexpr Int64 Exact = Int64(9007199254740992);   // 2^53
  switch (Values.Tag(Slot)) {
  case TRecValuesEh::tEmpty:
  case TRecValuesEh::tNull:
    Key = -std::numeric_limits<double>::infinity();
    return tkKey;
  case TRecValuesEh::tShortInt: case TRecValuesEh::tByte: case TRecValuesEh::tSmallint:
  case TRecValuesEh::tWord: case TRecValuesEh::tInteger: case TRecValuesEh::tLongWord:
  case TRecValuesEh::tInt64: {
    const Int64 I = Values.Int64Value(Slot);
    if (I > Exact || I < -Exact)
      return tkNone;
    Key = double(I);
    return tkKey;
  }
  case TRecValuesEh::tCurrency: {
    // Distinct amounts stay distinct after the division well below 2^53.
    const Int64 Raw = Values.Int64Value(Slot);
    if (Raw > Int64(4e15) || Raw < -Int64(4e15))
      return tkNone;
    Key = double(Raw) / Currency::Scale;   // as Number gives it, without a second read
    return tkKey;
  }
  case TRecValuesEh::tSingle:
  case TRecValuesEh::tDouble:
  case TRecValuesEh::tDate:
    Key = Values.Number(Slot);
    return std::isfinite(Key) ? tkKey : tkNone;
  default:
    // This is not a refusal: KeyOf then reads the value as a variant and lets NumericSortKey
    // decide.
    return tkUnknown;
  }
}

}  // namespace

// Null and unassigned values below every number; a descending item negated.
bool TMTOrderByList::KeyOf(const TMemoryRecordEh* Rec, double* Key) const
{
  if (FKeyCount == 0)   // KeyLength not asked, or no keys
    return false;
  const TRecValuesEh& Values = Rec->Values();
  for (Integer I = 0; I < FKeyCount; ++I) {
    const Integer Slot = FKeySlots[I];
    double K;
    // A slot outside the packed values is not read from them, but goes through Rec->Value like the
    // unknown types.
    const TypedKey Typed = Slot >= 0 && Slot < Values.Count() ? TypedSortKey(Values, Slot, K) : tkUnknown;
    if (Typed == tkNone)
      return false;
    if (Typed == tkUnknown) {
      const Variant V = Rec->Value(Slot);
      if (VarIsNull(V) || VarIsEmpty(V))
        K = -std::numeric_limits<double>::infinity();
      else if (!NumericSortKey(V, K))
        return false;
    }
    // Negation turns an ascending comparison of keys into a descending one: 5 and 3 become -5 and
    // -3, so 5 comes first. Null becomes plus infinity and goes last, as CompareItemValues places
    // it for a descending item.
    Key[I] = FKeyDesc[I] ? -K : K;
  }
  return true;
}

// Field names, each followed by ASC or DESC any number of times, separated
// by "," or ";"; a name in square brackets may hold blanks.
std::unique_ptr<TMTOrderByList> TCustomMemTableEh::ParseOrderByStr(const String& OrderByStr) const
{
  auto List = std::make_unique<TMTOrderByList>(this);
  List->ParseOrderByStr(OrderByStr);
  return List;
}

namespace {

bool IsCaseInsType(TFieldType T)
{
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftFixedChar || T == ftWideString || T == ftOraClob;
}

// Empty and Null sort first; texts compare in the program's text order,
// the same as MIN, MAX and the grids, whatever the process locale.
Integer CompareItemValues(const Variant& A, const Variant& B, bool IgnoreCase, bool Desc)
{
  Integer R = 0;
  if (IsNullOrEmpty(A))
    R = IsNullOrEmpty(B) ? 0 : -1;
  else if (IsNullOrEmpty(B))
    R = 1;
  else if (VarIsStr(A) && VarIsStr(B))
    R = CollateText(A.AsString(), B.AsString(), !IgnoreCase);
  else
    switch (VarCompareValue(A, B)) {
    // Every relation other than less or greater counts as a tie, which the next sort item or the
    // record's position settles.
    case vrLessThan: R = -1; break;
    case vrGreaterThan: R = 1; break;
    default: R = 0; break;
    }
  // Reduced to -1, 0 or 1 first, so that the negation for a descending item cannot overflow.
  R = R < 0 ? -1 : (R > 0 ? 1 : 0);
  return Desc ? -R : R;
}

}  // namespace

Integer TCustomMemTableEh::CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TObject* ParamSort)
{
  auto* List = dynamic_cast<TMTOrderByList*>(ParamSort);
  // Ties go by the position in storage, so records with equal keys keep a definite order however
  // the sort works. This also decides when no sort list is given or it is empty.
  auto ByPosition = [&] {
    const Integer D = Rec1->Index() - Rec2->Index();
    return D < 0 ? -1 : (D > 0 ? 1 : 0);
  };
  if (!List || List->Count() == 0)
    return ByPosition();
  // A calculated or lookup field, or an external procedure, means that stored values are not
  // enough. The whole list then goes through KeyOf below, which is slower because it may enter
  // instant read for each value.
  bool ByKeys = bool(FGetOrderVarValueProc);
  for (Integer I = 0; I < List->Count(); ++I)
    if (List->GetItem(I)->FieldIndex >= 0 && Fields()->Fields(List->GetItem(I)->FieldIndex)->FieldKind() != fkData)
      ByKeys = true;
  if (ByKeys) {
    auto KeyOf = [&](TMemoryRecordEh* R, Integer I) -> Variant {
      if (FGetOrderVarValueProc) {
        // The values were collected by SortWithExternalProc under the record's index. A single key
        // is stored bare and several as an array, so this test must agree with the one made there.
        const Variant& K = FSortingValues.at(size_t(R->Index()));
        return List->Count() < 2 ? K : K.GetElement(int(I));
      }
      const TOrderByItemEh* It = List->GetItem(I);
      // A record in the view is read by its row. One outside it, for example hidden by a filter,
      // is read directly, and its calculated fields are worked out here in the buffer just
      // entered.
      const Integer Row = FRecordsView->IndexOfRec(R);
      if (Row >= 0)
        InstantReadEnter(Row);
      else
        InstantReadEnter(R, -1);
      ScopeExit Leave([&] { InstantReadLeave(); });
      if (Row < 0)
        GetCalcFields(FInstantBuffers.back());
      return It->FieldIndex >= 0 ? Fields()->Fields(It->FieldIndex)->Value() : R->Value(It->MTFieldIndex);
    };
    for (Integer I = 0; I < List->Count(); ++I) {
      const TOrderByItemEh* It = List->GetItem(I);
      const Integer C =
        CompareItemValues(KeyOf(Rec1, I), KeyOf(Rec2, I), It->CaseIns && IsCaseInsType(It->DataType), It->Desc);
      if (C != 0)
        return C;
    }
    return ByPosition();
  }
  for (Integer I = 0; I < List->Count(); ++I) {
    const TOrderByItemEh* It = List->GetItem(I);
    const Integer Slot = List->ItemSlot(It);
    const Integer C =
      CompareItemValues(Rec1->Value(Slot), Rec2->Value(Slot), It->CaseIns && IsCaseInsType(It->DataType), It->Desc);
    if (C != 0)
      return C;
  }
  return ByPosition();
}

Integer TCustomMemTableEh::CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort)
{
  // Valid because the nodes handed in are those of the view's tree, which are TMemRecViewEh.
  return CompareRecords(static_cast<TMemRecViewEh*>(Node1)->Rec(), static_cast<TMemRecViewEh*>(Node2)->Rec(),
                        ParamSort);
}

// An order the open table cannot parse is refused and the old one stays:
// kept, it would fail every later opening.
void TCustomMemTableEh::SetSortOrder(const String& Value)
{
  if (Value == FSortOrder)
    return;
  // The buffers are made anew in the new order: an edit under way is posted
  // (or dropped when nothing changed) first, or it would land on the record
  // that comes to its place.
  if (Active())
    CheckBrowseMode();
  // ApplySortOrder reads FSortOrder, so the new text is stored before it is known to parse. On an
  // error the old text is applied again, because the view may already have been changed, and the
  // first error goes on to the caller.
  const String Old = FSortOrder;
  FSortOrder = Value;
  try {
    ApplySortOrder();
  } catch (...) {
    FSortOrder = Old;
    ApplySortOrder();
    throw;
  }
}

void TCustomMemTableEh::ApplySortOrder()
{
  FRecordsView->SetSortOrder(FActive ? FSortOrder : String());
  if (Active()) {
    // Rows still with the driver would be missing from the sorted view, so all of them are read
    // first. Without an order they may stay unread.
    if (!FSortOrder.isEmpty())
      ReadAllDriverRecords();
    ClearBuffers();
    Resync({});
  }
}

void TCustomMemTableEh::SortByFields(const String& SortByStr) { InternalSortByFields(SortByStr); }

void TCustomMemTableEh::InternalSortByFields(const String& SortByStr)
{
  // A blank order is ignored and leaves the records as they are. Sorting this way is a single act:
  // FSortOrder is not touched.
  if (SortByStr.trimmed().isEmpty())
    return;
  std::unique_ptr<TMTOrderByList> List = ParseOrderByStr(SortByStr);
  SortDataByOrderList(List.get());
}

void TCustomMemTableEh::SortDataByOrderList(TMTOrderByList* ParamSort)
{
  ReadAllDriverRecords();
  if (!Active() || FRecordsView->ViewItemsCount() == 0)
    return;
  CheckBrowseMode();
  if (FInstantReadMode)
    throw Exception(QStringLiteral("Sort data in InstantReadMode is not allowed."));
  UpdateCursorPos();
  // The current record is remembered by pointer, since its row number may belong to another record
  // after the sort. FRecordPos is then set from its new row.
  TMemoryRecordEh* Current = Rec();
  auto Compare = [this](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) { return CompareRecords(A, B, P); };
  // A tree is sorted node by node through its own list; without one, the storage list itself is
  // put in order.
  if (FRecordsView->ViewAsTreeList())
    FRecordsView->MemoryTreeList()->SortData(
      [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) { return CompareTreeNodes(A, B, P); }, ParamSort,
      true);
  else
    MemTableData()->RecordsList()->SortData(ParamSort, Compare, this);
  ClearBuffers();
  if (Current) {
    const Integer Row = FRecordsView->IndexOfRec(Current);
    if (Row >= 0)
      FRecordPos = Row;
  }
  Resync({});
}

void TCustomMemTableEh::SortWithExternalProc(const TGetOrderVarValueProcEh& OrderValueProc,
                                             const TExternalSortDataArrEh& DescDirections)
{
  TMTOrderByList List(this);
  const bool CaseIns = FilterOptions().Contains(foCaseInsensitive);
  for (size_t I = 0; I < DescDirections.size(); ++I) {
    TOrderByItemEh* Item = List.AddItem();
    Item->Desc = DescDirections[I].Desc;
    Item->DataType = DescDirections[I].DataType;
    Item->CaseIns = CaseIns;
    // An item with this index names no field, and KeyLength answers 0 for it, so numeric keys are
    // not used for such a sort.
    Item->ExtObjIndex = Integer(I);
  }
  ReadAllDriverRecords();   // a value for each row the sort will meet
  TRecordsListEh* Records = MemTableData()->RecordsList();
  // Runs also when the procedure or the sort raises. A procedure left set would make later
  // comparisons look for values in a list that is empty.
  ScopeExit Release([&] {
    FGetOrderVarValueProc = nullptr;
    FSortingValues.clear();
  });
  // Each value is asked for once, before the sort, and not in each comparison: 100 records with 2
  // keys cost 200 calls.
  FSortingValues.assign(size_t(Records->Count()), Variant());
  for (Integer I = 0; I < Records->Count(); ++I) {
    // Within the call the table's fields answer for this record, so the procedure can read them as
    // if it were current.
    InstantReadEnter(Records->Rec(I), -1);
    ScopeExit Leave([&] { InstantReadLeave(); });
    if (DescDirections.size() < 2) {
      Variant V = Null;
      OrderValueProc(V, 0);
      FSortingValues[size_t(I)] = V;
    } else {
      std::vector<Variant> Key(DescDirections.size());
      for (size_t J = 0; J < Key.size(); ++J) {
        Variant V = Null;
        OrderValueProc(V, Integer(J));
        Key[J] = V;
      }
      FSortingValues[size_t(I)] = VarArrayOf(Key);
    }
  }
  // Set only now, because CompareRecords takes a set procedure to mean that FSortingValues is
  // filled.
  FGetOrderVarValueProc = OrderValueProc;
  SortDataByOrderList(&List);
}

// ---------------------------------------------------------------------------
// Tree settings.

TMemTableTreeListEh::TMemTableTreeListEh(TCustomMemTableEh* AMemTable) : FMemTable(AMemTable)
{
  // The view itself: its storage is not made while the table is built.
  FMemTable->FRecordsView->MemoryTreeList()->SetFullBuildCheck(true);
  FMemTable->FRecordsView->MemoryTreeList()->SetFilterNodeIfParentVisible(true);
}

bool TMemTableTreeListEh::Active() const
{
  // While the component is loading, the setting is only held in FLoadingActive, for reading and
  // writing alike, and the view is left alone.
  if (FMemTable->ComponentState().Contains(csLoading))
    return FLoadingActive;
  return FMemTable->RecordsView()->ViewAsTreeList();
}

void TMemTableTreeListEh::SetActive(bool Value)
{
  if (FMemTable->ComponentState().Contains(csLoading)) {
    FLoadingActive = Value;
    return;
  }
  if (FMemTable->Active())
    FMemTable->CheckBrowseMode();   // the buffers are made anew, as for a sort
  FMemTable->DisableControls();
  ScopeExit Enable([&] { FMemTable->EnableControls(); });
  FMemTable->RecordsView()->SetViewAsTreeList(Value);
  if (FMemTable->Active()) {
    // A node's children are among the rows not read yet too.
    if (Value)
      FMemTable->FetchRecords(-1);
    // Rows are numbered differently in a tree and in a flat list, so the old buffers and position
    // mean nothing and the cursor goes to the start.
    FMemTable->ClearBuffers();
    FMemTable->InternalFirst();
    FMemTable->Resync({});
  }
}

// This setting and those below are kept in the view or its tree list, not copied here, so a change
// made there directly shows here too.
String TMemTableTreeListEh::KeyFieldName() const { return FMemTable->RecordsView()->TreeViewKeyFieldName(); }
void TMemTableTreeListEh::SetKeyFieldName(const String& Value)
{
  FMemTable->RecordsView()->SetTreeViewKeyFieldName(Value);
}
String TMemTableTreeListEh::RefParentFieldName() const
{
  return FMemTable->RecordsView()->TreeViewRefParentFieldName();
}
void TMemTableTreeListEh::SetRefParentFieldName(const String& Value)
{
  FMemTable->RecordsView()->SetTreeViewRefParentFieldName(Value);
}
bool TMemTableTreeListEh::DefaultNodeExpanded() const
{
  return FMemTable->RecordsView()->MemoryTreeList()->DefaultNodeExpanded();
}
void TMemTableTreeListEh::SetDefaultNodeExpanded(bool Value)
{
  FMemTable->RecordsView()->MemoryTreeList()->SetDefaultNodeExpanded(Value);
}
bool TMemTableTreeListEh::DefaultNodeHasChildren() const
{
  return FMemTable->RecordsView()->MemoryTreeList()->DefaultNodeHasChildren();
}
void TMemTableTreeListEh::SetDefaultNodeHasChildren(bool Value)
{
  FMemTable->RecordsView()->MemoryTreeList()->SetDefaultNodeHasChildren(Value);
}
bool TMemTableTreeListEh::FullBuildCheck() const { return FMemTable->RecordsView()->MemoryTreeList()->FullBuildCheck(); }
void TMemTableTreeListEh::SetFullBuildCheck(bool Value)
{
  FMemTable->RecordsView()->MemoryTreeList()->SetFullBuildCheck(Value);
}
bool TMemTableTreeListEh::FilterNodeIfParentVisible() const
{
  return FMemTable->RecordsView()->MemoryTreeList()->FilterNodeIfParentVisible();
}
void TMemTableTreeListEh::SetFilterNodeIfParentVisible(bool Value)
{
  FMemTable->RecordsView()->MemoryTreeList()->SetFilterNodeIfParentVisible(Value);
}

// ---------------------------------------------------------------------------
// Distinct values of a column.

TMemTableDataFieldValueListEh::TMemTableDataFieldValueListEh(TDataSet* ADataSet)
  : FDataSet(ADataSet), FFilterExpr(std::make_unique<TDataSetExprParserEh>(ADataSet, dsptFilterEh)),
    FNotificator(std::make_unique<TRecordsListNotificatorEh>(nullptr)), FValues(std::make_unique<TStringList>())
{
  // A change in the data only marks the list as obsolete. The next GetValues rebuilds it, so a run
  // of many changes costs one pass.
  FNotificator->OnDataEvent = [this](TMemoryRecordEh*, Integer, TRecordsListNotification) { MarkObsolete(); };
}

// The notifier lets go of the data first, so that no notice reaches this object while it is being
// taken apart.
TMemTableDataFieldValueListEh::~TMemTableDataFieldValueListEh() { FNotificator->ReleaseDataObject(); }

TComponent* TMemTableDataFieldValueListEh::DataObject() const { return FNotificator->DataObject(); }

void TMemTableDataFieldValueListEh::SetDataObject(TComponent* Value) { FNotificator->SetDataObject(Value); }

void TMemTableDataFieldValueListEh::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  FDataObsoleted = true;
  FFieldName = Value;
  // A new field name fills the list at once, whereas a new filter waits for the next GetValues.
  RefreshValues();
}

void TMemTableDataFieldValueListEh::SetFilter(const String& Filter)
{
  if (Filter == FFilter)
    return;
  // Parsed before anything is stored: a text that raises here leaves FFilter and the obsolete mark
  // as they were.
  FFilterExpr->ParseExpression(Filter);
  FDataObsoleted = true;
  FFilter = Filter;
}

TStrings* TMemTableDataFieldValueListEh::GetValues()
{
  if (FDataObsoleted)
    RefreshValues();
  return FValues.get();
}

void TMemTableDataFieldValueListEh::RefreshValues()
{
  FValues->Clear();
  // Cleared before the work, so each early return below leaves an empty list that counts as up to
  // date: for an unknown column, a type without a usable text, or no data object.
  FDataObsoleted = false;
  if (auto* View = dynamic_cast<TRecordsViewEh*>(DataObject())) {
    RefreshValuesOfView(View);
    return;
  }
  auto* Data = dynamic_cast<TMemTableDataEh*>(DataObject());
  if (!Data)
    return;
  const Integer Col = Data->DataStruct()->FieldIndex(FFieldName);
  if (Col < 0)
    return;
  const TFieldType T = Data->DataStruct()->GetDataField(Col)->GetDataType();
  if (T == ftBlob || T == ftGraphic || T == ftParadoxOle || T == ftDBaseOle || T == ftTypedBinary || T == ftCursor ||
      T == ftArray || T == ftReference || T == ftDataSet || T == ftOraBlob || T == ftVariant)
    return;
  TRecordsListEh* List = Data->RecordsList();
  const bool Filter = FFilterExpr->HasData();
  if (T == ftString || T == ftWideString) {
    // A sorted list with dupIgnore drops repeats as they are added; TStringList checks for
    // duplicates only while sorted. When case is ignored, "Abc" and "ABC" give one entry.
    FValues->SetSorted(true);
    FValues->SetDuplicates(dupIgnore);
    FValues->SetCaseSensitive(!FDataSet->FilterOptions().Contains(foCaseInsensitive));
    for (Integer I = 0; I < List->Count(); ++I) {
      TMemoryRecordEh* R = List->Rec(I);
      if (Filter && !FFilterExpr->IsCurRecordInFilter(*R))
        continue;
      FValues->Add(VarToStr(R->Value(Col)));
    }
    return;
  }
  std::vector<TMemoryRecordEh*> Recs;
  for (Integer I = 0; I < List->Count(); ++I)
    if (!Filter || FFilterExpr->IsCurRecordInFilter(*List->Rec(I)))
      Recs.push_back(List->Rec(I));
  // Other types are ordered by value and not by text, so 9 comes before 10, and Nulls come first.
  // Equal values then stand side by side, and comparing each text with the previous one is enough
  // to drop repeats.
  std::stable_sort(Recs.begin(), Recs.end(), [Col](TMemoryRecordEh* A, TMemoryRecordEh* B) {
    return CompareItemValues(A->Value(Col), B->Value(Col), false, false) < 0;
  });
  String Prev;
  bool Any = false;
  for (TMemoryRecordEh* R : Recs) {
    const Variant& V = R->Value(Col);
    const String Text = V.VType() == varDate ? DateTimeToStr(VarToDateTime(V)) : VarToStr(V);
    // Any tells the first record from the rest. Without it an empty text in first place, as a Null
    // may give, would equal the initial Prev and be lost.
    if (Any && Text == Prev)
      continue;
    FValues->Add(Text);
    Prev = Text;
    Any = true;
  }
}

// The rows of a view are already filtered: its values as texts, sorted and
// without repeats.
void TMemTableDataFieldValueListEh::RefreshValuesOfView(TRecordsViewEh* View)
{
  TMemTableDataEh* Data = View->MemTableData();
  const Integer Col = Data ? Data->DataStruct()->FieldIndex(FFieldName) : -1;
  if (Col < 0)
    return;
  TStringList Texts;
  for (Integer I = 0; I < View->ViewItemsCount(); ++I) {
    const Variant& V = View->GetViewRecord(I)->Value(Col);
    Texts.Add(V.VType() == varDate ? DateTimeToStr(VarToDateTime(V)) : VarToStr(V));
  }
  // Here the order is that of the texts, so "10" comes before "9". Sorting brings repeats together
  // for the loop below.
  Texts.Sort();
  for (Integer I = 0; I < Texts.Count(); ++I)
    if (I == 0 || Texts.Strings(I) != Texts.Strings(I - 1))
      FValues->Add(Texts.Strings(I));
}

// ---------------------------------------------------------------------------
// View events for grids.

Integer TCustomMemTableEh::ViewRowToDataSetRow(Integer Row) const
{
  // Rows from the new record's row on stand one lower; its row is the one
  // the insert reported, wherever the cursor has gone since.
  if (FStateInsert && Row >= (FStateInsertRowNum >= 0 ? FStateInsertRowNum : FInstantReadCurRowNum))
    return Row + 1;
  // With a new record in row 3, view rows 0 to 2 keep their numbers and view row 3 is answered as
  // 4.
  return Row;
}

void TCustomMemTableEh::MTViewDataEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum)
{
  if (!Active())
    return;
  if (ControlsDisabled()) {
    // While the controls are disabled, one event is kept as it came. A second replaces it by a
    // change of the whole view, since there is room for one event only.
    if (FMTViewDataEventInactiveCount == 0) {
      FInactiveEventRowNum = RowNum;
      FInactiveEvent = Event;
      FInactiveEventOldRowNum = OldRowNum;
    } else {
      FInactiveEventRowNum = -1;
      FInactiveEvent = mtViewDataChangedEh;
      FInactiveEventOldRowNum = -1;
    }
    // The count stops at 2, as only three cases matter: nothing pending, one event kept exactly,
    // or several merged into one.
    FMTViewDataEventInactiveCount = std::min(FMTViewDataEventInactiveCount + 1, 2);
    return;
  }
  FMTViewDataEventInactiveCount = 0;
  // A receiver's handlers may free another receiver, its form, or close or
  // free this table: one freed or given to be freed meanwhile hears
  // nothing, and the rest hear nothing once the table is closed or gone.
  const THeld<TCustomMemTableEh> Table(this);
  // The loop runs over a copy, because a handler may add or remove receivers. The search below
  // then passes over those that have left the real list.
  const auto Receivers = FEventReceivers;
  for (TComponent* C : Receivers) {
    if (Table.Gone() || !Active())
      return;
    if (std::find(FEventReceivers.begin(), FEventReceivers.end(), C) == FEventReceivers.end())
      continue;
    const TLibraryCall Call;
    const THeldObject Receiver(C);
    if (Receiver.Gone())
      continue;
    if (auto* R = dynamic_cast<IMTEventReceiverEh*>(C))
      R->MTViewEvent(RowNum, Event, OldRowNum);
  }
  if (Table.Gone())
    return;
  // A row inserted at or above the new record pushes it down: with the new record in row 3, an
  // insertion at row 1 makes it row 4. ViewRowToDataSetRow needs this number to stay right.
  if (Event == mtRowInsertedEh && FStateInsertRowNum >= 0 && RowNum <= FStateInsertRowNum)
    ++FStateInsertRowNum;
}

void TCustomMemTableEh::RecordsViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  (void)MemRec;
  // During a refilter the single notices are dropped, because RefreshFilter reports the whole view
  // as changed when it is done.
  if (!FActive || FRefreshingFilter)
    return;
  switch (Action) {
  case rlnRecAddedEh: MTViewDataEvent(ViewRowToDataSetRow(Index), mtRowInsertedEh, -1); break;
  case rlnRecChangedEh: MTViewDataEvent(ViewRowToDataSetRow(Index), mtRowChangedEh, -1); break;
  case rlnRecDeletedEh: MTViewDataEvent(ViewRowToDataSetRow(Index), mtRowDeletedEh, -1); break;
  case rlnListChangedEh: MTViewDataEvent(-1, mtViewDataChangedEh, -1); break;
  default: return;
  }
  // The buffers are read again only in browse state; during an edit they hold the values being
  // typed, which a resync would lose.
  if (State() == dsBrowse && BufferCount() > 0)
    Resync({});
}

void TCustomMemTableEh::RecordsViewRecordMoved(TMemoryRecordEh* MemRec, Integer OldIndex, Integer NewIndex)
{
  (void)MemRec;
  if (Active() && !ControlsDisabled())
    MTViewDataEvent(ViewRowToDataSetRow(NewIndex), mtRowMovedEh, ViewRowToDataSetRow(OldIndex));
}

