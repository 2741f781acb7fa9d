// ToolCtrlsEhLists.cpp: the bookmark list of selected rows and the distinct
// value list of a dataset field, with its data link.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/data/ADODB.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/SysUtils.h"

#include <QSet>

#include <algorithm>

// ---------------------------------------------------------------------------
// Bookmark list.

TBMListEh::TBMListEh() = default;

// Clearing may raise, and an exception must not leave a destructor. The calls are qualified
// because the parts of a derived class are gone by now.
TBMListEh::~TBMListEh()
{
  // What the clearing raises is reported; the items go with the vector anyway.
  RunReportingErrors(this, [this] {
    TBMListEh::Clear();
    TBMListEh::UpdateState();
  });
}

// Last is the highest index allowed: Count() - 1 to reach an item, Count() to insert at the end.
// For an empty list Count() - 1 is -1, so every index is refused.
void TBMListEh::CheckIndex(Integer Index, Integer Last) const
{
  if (Index < 0 || Index > Last)
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {Index}));
}

const TBookmark& TBMListEh::GetItem(Integer Index) const
{
  CheckIndex(Index, Count() - 1);
  return FList[std::size_t(Index)];
}

void TBMListEh::SetItem(Integer Index, const TBookmark& Item)
{
  CheckIndex(Index, Count() - 1);
  // The item is replaced where it stands. Find needs a sorted list, so the caller has to keep the
  // order or call Sort.
  FList[std::size_t(Index)] = Item;
  ForgetCache();
}

// The cached search describes the list as it was: any change of the items
// makes it wrong, inside BeginUpdate and EndUpdate too.
void TBMListEh::ForgetCache()
{
  FCache.clear();
  FCacheFind = false;
  FCacheIndex = -1;
}

// The result is below zero when Item comes before Bookmark in the data set's order, zero when they
// are the same and above zero when it comes after.
Integer TBMListEh::CompareWith(const TBookmark& Item, const TBookmark& Bookmark)
{
  TDataSet* DS = DataSet();
  if (!DS)
    RaiseListError(QStringLiteral("The bookmark list has no data set to compare bookmarks with"));
  return DataSetCompareBookmarksEh(DS, Item, Bookmark);
}

// Tells whether the bookmark is in the list and sets Index to its place, or to the place where it
// has to be inserted. The list must be sorted in the data set's order, or the search misses items.
bool TBMListEh::Find(const TBookmark& Bookmark, Integer& Index)
{
  // Asking again for the same bookmark costs one comparison. Misses are remembered too, with their
  // place of insertion.
  if (FCacheIndex >= 0 && CompareWith(FCache, Bookmark) == 0) {
    Index = FCacheIndex;
    return FCacheFind;
  }
  bool Found = false;
  const Integer N = Count();
  // The two ends are tried first, so adding rows in their order does not need the binary search.
  // The test for an empty list must come before front().
  if (N == 0 || CompareWith(FList.front(), Bookmark) > 0)
    Index = 0;
  else if (CompareWith(FList.back(), Bookmark) < 0)
    Index = N;
  else {
    // For rows 10, 20, 30 and 40, a search for 30 looks at 20, then finds 30 at index 2. A search
    // for 25 looks at 20, then at 30, and ends with Low at 2, the place to insert.
    Integer Low = 0, High = N - 1;
    while (Low <= High) {
      const Integer Mid = (Low + High) / 2;
      const Integer C = CompareWith(FList[std::size_t(Mid)], Bookmark);
      if (C < 0) {
        Low = Mid + 1;
        continue;
      }
      High = Mid - 1;
      if (C == 0) {
        Low = Mid;
        Found = true;
        break;
      }
    }
    Index = Low;
  }
  FCache = Bookmark;
  FCacheIndex = Index;
  FCacheFind = Found;
  return Found;
}

Integer TBMListEh::IndexOf(const TBookmark& Bookmark)
{
  Integer Index = -1;
  return Find(Bookmark, Index) ? Index : -1;
}

TBookmark TBMListEh::GetCurrentBookmark()
{
  if (!FLinkActive || !DataSet())
    RaiseListError(QString::fromLatin1(dbconsts::SDataSetClosed));
  return DataSet()->Bookmark();
}

// An empty list answers before the current bookmark is asked for, so a closed data set raises no
// error in that case.
bool TBMListEh::CurrentRowSelected()
{
  if (Count() == 0)
    return false;
  Integer Index = 0;
  return Find(GetCurrentBookmark(), Index);
}

void TBMListEh::SetCurrentRowSelected(bool Value)
{
  const TBookmark Current = GetCurrentBookmark();
  Integer Index = 0;
  // A row already in the wanted state changes nothing. Otherwise Index is the place to insert at
  // or the item to delete, so the order is kept.
  if (Find(Current, Index) == Value)
    return;
  if (Value)
    InsertItem(Index, Current);
  else
    DeleteItem(Index);
}

void TBMListEh::AppendBookmark(const TBookmark& Bookmark)
{
  Integer Index = 0;
  if (!Find(Bookmark, Index))
    InsertItem(Index, Bookmark);
}

bool TBMListEh::DeleteBookmark(const TBookmark& Bookmark)
{
  Integer Index = 0;
  if (!Find(Bookmark, Index))
    return false;
  DeleteItem(Index);
  return true;
}

// Appends without a search, so neither the order nor duplicates are looked after here, unlike in
// AppendBookmark.
void TBMListEh::AddItem(const TBookmark& Item)
{
  InsertItem(Count(), Item);
}

void TBMListEh::InsertItem(Integer Index, const TBookmark& Item)
{
  CheckIndex(Index, Count());
  FList.insert(FList.begin() + Index, Item);
  // The cache goes at once, even within an update, because Find may be called before the update
  // ends. Just the report of the change waits for EndUpdate.
  ForgetCache();
  if (!Updating())
    ListChanged();
}

void TBMListEh::DeleteItem(Integer Index)
{
  CheckIndex(Index, Count() - 1);
  FList.erase(FList.begin() + Index);
  ForgetCache();
  if (!Updating())
    ListChanged();
}

void TBMListEh::Clear()
{
  if (FList.empty())
    return;
  BeginUpdate();
  try {
    // Going from the last item to the first keeps the remaining indexes valid and moves no items.
    for (Integer I = Count() - 1; I >= 0; --I)
      DeleteItem(I);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  // EndUpdate is silent while an outer update is open, so the change is reported here as well.
  ListChanged();
  Invalidate();
}

void TBMListEh::EndUpdate()
{
  // A call without a matching BeginUpdate is ignored, which keeps the counter from falling below
  // zero.
  if (FUpdateCount == 0)
    return;
  if (--FUpdateCount == 0)
    ListChanged();
}

void TBMListEh::ListChanged()
{
  ForgetCache();
}

void TBMListEh::RaiseListError(const String& Message)
{
  throw Exception(Message);
}

void TBMListEh::Sort()
{
  // Only the data set can order bookmarks; without one the order stays as
  // the items were added.
  if (!DataSet())
    return;
  CustomSort(DataSet(), [](TBMListEh* List, TDataSet* DS, Integer Index1, Integer Index2) {
    return DataSetCompareBookmarksEh(DS, List->FList[std::size_t(Index1)], List->FList[std::size_t(Index2)]);
  });
}

// Compare gets indexes and not bookmarks. The sort swaps items while it runs, so an index stands
// for whatever is at that place at the moment of the call.
void TBMListEh::CustomSort(TDataSet* ADataSet, const TCompareBookmarksProcEh& Compare)
{
  if (Count() <= 1)
    return;
  ForgetCache();
  QuickSortEh(
      this, 0, Count() - 1,
      [this](void*, Integer I1, Integer I2) { std::swap(FList[std::size_t(I1)], FList[std::size_t(I2)]); },
      [this, ADataSet, &Compare](void*, Integer I1, Integer I2) { return Compare(this, ADataSet, I1, I2); });
}

void TBMListEh::SetLinkActive(bool Value)
{
  // The list is cleared on every call, even when Value is no change, and before the flag is set.
  Clear();
  UpdateState();
  FLinkActive = Value;
}

// Sorts the list again and, if asked, drops the bookmarks whose records are gone. Returns whether
// any were dropped.
bool TBMListEh::Refresh(bool DeleteInvalid)
{
  TDataSet* DS = DataSet();
  const bool HadItems = Count() > 0;
  bool Removed = false;
  // Runs also when leaving the edit state or the validity test fails.
  auto Finish = [&] {
    Sort();
    UpdateState();
    if (DS)
      DS->UpdateCursorPos();
    if (HadItems && Removed)
      ListChanged();
    if (Removed)
      Invalidate();
  };
  try {
    if (DS)
      DS->CheckBrowseMode();
    if (DeleteInvalid)
      for (Integer I = Count() - 1; I >= 0; --I) {
        // Without a data set no bookmark can be valid, so all of them are removed.
        if (DS && DataSetBookmarkValidEh(DS, FList[std::size_t(I)]))
          continue;
        // Erased directly and not through DeleteItem, so that the change is reported once, in
        // Finish.
        FList.erase(FList.begin() + I);
        ForgetCache();
        Removed = true;
      }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
  return Removed;
}

void TBMListEh::SelectAll()
{
  TDataSet* DS = DataSet();
  if (!FLinkActive || !DS)
    return;
  // Attached controls do not follow the walk through the records, and the update keeps ListChanged
  // from being called for every row.
  DS->DisableControls();
  BeginUpdate();
  const TBookmark Saved = DS->Bookmark();
  auto Restore = [&] {
    // The record may have gone during the walk, so its bookmark is tested before going back to it.
    if (!Saved.isEmpty() && DS->BookmarkValid(Saved))
      DS->GotoBookmark(Saved);
    DS->EnableControls();
    EndUpdate();
  };
  try {
    for (DS->First(); !DS->Eof(); DS->Next())
      SetCurrentRowSelected(true);
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
}

void TBMListEh::Delete()
{
  TDataSet* DS = DataSet();
  if (!DS)
    return;
  // A copy is walked, because deleting records may change the list itself along the way.
  const std::vector<TBookmark> Marked = FList;
  const auto DeleteMarked = [&] {
    for (auto It = Marked.rbegin(); It != Marked.rend(); ++It) {
      DS->GotoBookmark(*It);
      DS->Delete();
    }
  };
  DS->DisableControls();
  try {
    // Where the dataset can undo, a refusal keeps every marked record.
    if (auto* Ado = dynamic_cast<TCustomADODataSet*>(DS))
      Ado->ChangeAllOrNone(DeleteMarked);
    else
      DeleteMarked();
  } catch (...) {
    DS->EnableControls();
    // Records deleted before the refusal leave the list; the rest stay marked.
    Refresh(true);
    UpdateState();
    throw;
  }
  DS->EnableControls();
  // All marked records are gone at this point, so what the list still holds can be removed without
  // testing it.
  for (Integer I = Count() - 1; I >= 0; --I)
    DeleteItem(I);
  UpdateState();
}

// ---------------------------------------------------------------------------
// Dataset field value list and data link.

void TDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info)
{
  // The link handles the event first, so the handler finds the link already up to date.
  inherited::DataEvent(Event, Info);
  if (OnDataEvent)
    RaiseEvent(this, OnDataEvent, Event, Info);
}

// The values' own string list, whose text order the gathering borrows.
class TDatasetFieldValueListEh::TValueList : public TStringList {
public:
  using TStringList::CompareStrings;
};

TDatasetFieldValueListEh::TDatasetFieldValueListEh()
    : FDataLink(std::make_unique<TDataLinkEh>()),
      FDataSource(std::make_unique<TDataSource>(nullptr)),
      FValues(std::make_unique<TValueList>())
{
  // The list has to be sorted for dupIgnore to work: Add then drops a text that the list counts as
  // equal to one it has.
  FValues->SetSorted(true);
  FValues->SetDuplicates(dupIgnore);
  FDataLink->OnDataEvent = [this](TDataEvent Event, NativeInt Info) { DataEvent(Event, Info); };
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh()
{
  FValues.reset();
  // Detaching below raises data events, and the handler would bring them to an object whose value
  // list is already gone.
  FDataLink->OnDataEvent = nullptr;
  // Link and source are detached one by one, and an error in one is reported without stopping the
  // other. The source is freed before the link, which no longer refers to it.
  RunReportingErrors(this, [&] { FDataLink->SetDataSource(nullptr); });
  RunReportingErrors(this, [&] { FDataSource->SetDataSet(nullptr); });
  FDataSource.reset();
  FDataLink.reset();
}

void TDatasetFieldValueListEh::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  // Nothing is read yet: the values are gathered when Values is called next.
  FDataObsoleted = true;
}

TDataSet* TDatasetFieldValueListEh::DataSet() const
{
  return FDataSource->DataSet();
}

void TDatasetFieldValueListEh::SetDataSet(TDataSet* Value)
{
  // Read before the link moves to the object's own data source, since afterwards the link may show
  // another data set.
  const TDataSet* Current = FDataLink->DataSet();
  FDataLink->SetDataSource(FDataSource.get());
  if (Value != Current)
    FDataObsoleted = true;
  FDataSource->SetDataSet(Value);
}

void TDatasetFieldValueListEh::SetDataSource(TDataSource* Value)
{
  if (Value == FDataLink->DataSource())
    return;
  FDataObsoleted = true;
  FDataLink->SetDataSource(Value);
}

bool TDatasetFieldValueListEh::CaseSensitive() const
{
  return FValues->CaseSensitive();
}

void TDatasetFieldValueListEh::SetCaseSensitive(bool Value)
{
  if (Value == CaseSensitive())
    return;
  FValues->SetCaseSensitive(Value);
  // Texts that were one value may now be two: gather them again.
  FDataObsoleted = true;
}

// Gathers the values when something has changed since the last time. The returned list belongs to
// this object, and a later call may refill it.
TStrings* TDatasetFieldValueListEh::Values()
{
  if (FDataObsoleted)
    RefreshValues();
  return FValues.get();
}

void TDatasetFieldValueListEh::DataEvent(TDataEvent Event, NativeInt)
{
  // The event just marks the values as out of date; reading the data set from within its own event
  // would move its cursor.
  if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange)
    FDataObsoleted = true;
}

// Each text is compared with the list's order once: repeats of an exact text
// are dropped by hashing, and the distinct texts go in already sorted, so the
// list keeps, of texts it counts as one, the one met first.
void TDatasetFieldValueListEh::RefreshValues()
{
  // Cleared first, so an inactive link or an unknown field gives an empty list and not the old
  // values. These early exits leave the mark set, and the next call tries again.
  FValues->Clear();
  TDataSet* DS = FDataLink->DataSet();
  if (!FDataLink->Active() || !DS)
    return;
  TField* Field = DS->FindField(FFieldName);
  if (!Field)
    return;

  QSet<String> Seen;
  std::vector<String> Distinct;
  DS->DisableControls();
  const TBookmark Saved = DS->Bookmark();
  auto Restore = [&] {
    if (!Saved.isEmpty() && DS->BookmarkValid(Saved))
      DS->GotoBookmark(Saved);
    DS->EnableControls();
  };
  try {
    for (DS->First(); !DS->Eof(); DS->Next()) {
      String Text = Field->AsString();
      if (Seen.contains(Text))
        continue;
      Seen.insert(Text);
      Distinct.push_back(std::move(Text));
    }
  } catch (...) {
    Restore();
    throw;
  }
  Restore();

  // The sort has to be stable: when case is ignored and "Abc" was met before "ABC", "Abc" stays in
  // front, is added first, and the other is dropped as a duplicate.
  std::stable_sort(Distinct.begin(), Distinct.end(),
                   [this](const String& A, const String& B) { return FValues->CompareStrings(A, B) < 0; });
  FValues->BeginUpdate();
  try {
    for (const String& Text : Distinct)
      FValues->Add(Text);
  } catch (...) {
    FValues->EndUpdate();
    throw;
  }
  FValues->EndUpdate();
  // Cleared last, because the walk above may itself raise events that set the mark. After a
  // failure the mark stays, and the next call gathers again.
  FDataObsoleted = false;
}
