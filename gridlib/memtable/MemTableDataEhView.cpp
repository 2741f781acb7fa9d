// MemTableDataEhView.cpp: the records view of a memory table (flat rows or a
// tree) kept current one record event at a time, and the record tree.
#include "gridlib/memtable/MemTableDataEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/LargeBlocks.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Records view.

// The walks over every node of a large view wait mostly on memory: the node,
// its record and the record's values lie apart. Asking for them a few steps
// ahead lets those loads overlap.
namespace {

// Counted in steps of a walk: PrefetchRecWalk asks for the record 16 steps ahead and for its value
// block 8 steps ahead.
constexpr size_t PrefetchAhead = 16;

inline void Prefetch(const void* P)
{
  // A hint to the processor: an address that cannot be read is ignored rather than faulting, so a
  // null block needs no test.
  __builtin_prefetch(P);
}

// Places in the sorted list taken by the rows of the view: one bit a place,
// walked in order, instead of a list as long as the sorted one.
class TPlaceMarks {
public:
  // Whole 64-bit words, rounded up: 130 places take 3 words. Mark and Marked do not check their
  // argument, which has to stay below Count. Place 70 is bit 6 of word 1.
  explicit TPlaceMarks(size_t Count) : FBits((Count + 63) / 64, 0) {}
  void Mark(size_t At) { FBits[At / 64] |= std::uint64_t(1) << (At % 64); }
  bool Marked(size_t At) const { return FBits[At / 64] >> (At % 64) & 1; }
  template <class TVisit>
  void ForEach(TVisit Visit) const
  {
    // Visits the marked places in rising order, whatever order they were marked in. Bits & (Bits -
    // 1) drops the lowest set bit, so a word with bits 2 and 4 set takes two rounds and an empty
    // word none.
    for (size_t W = 0; W < FBits.size(); ++W)
      for (std::uint64_t Bits = FBits[W]; Bits; Bits &= Bits - 1)
        Visit(W * 64 + size_t(std::countr_zero(Bits)));
  }

private:
  std::vector<std::uint64_t> FBits;
};

// Asks for what step I of a walk over Recs will read: the record far ahead,
// its values nearer.
void PrefetchRecWalk(const std::vector<TMemoryRecordEh*>& Recs, size_t I, bool Values)
{
  // The address of the value block is kept in the record, so asking for it reads the record
  // itself. That is done at half the distance, when the record was already asked for eight steps
  // earlier.
  const size_t N = Recs.size();
  if (I + PrefetchAhead < N)
    Prefetch(Recs[I + PrefetchAhead]);
  if (Values && I + PrefetchAhead / 2 < N)
    Prefetch(Recs[I + PrefetchAhead / 2]->Values().Block());
}

}  // namespace

TRecordsViewEh::TRecordsViewEh(TDataSet* ADataSet)
  : TRecordsListNotificatorEh(nullptr), FMemoryTreeList(std::make_unique<TMemoryTreeListEh>(this)), FDataSet(ADataSet)
{
}

TRecordsViewEh::~TRecordsViewEh()
{
  // Leaves the data first, so that no record event arrives while the lists are taken down. The
  // loop counts on ReleaseDataObject taking the subscriber off FNotificators; without that it
  // would not end. The tree goes while the view it points to is still whole.
  ReleaseDataObject();
  while (!FNotificators.empty())
    FNotificators.back()->ReleaseDataObject();
  FMemoryTreeList.reset();
  FMemoryViewList.clear();
  FreeSortedList();
}

void TRecordsViewEh::FreeSortedList()
{
  FSorderViewList.clear();
  FSortedPlace.clear();
  FSortedShared = false;
  FFlatNodes.clear();
}

namespace {

// The records of the data's list, which a view without its own lists shows.
const std::vector<TMemoryRecordEh*>& RecordsOfList(const TMemTableDataEh* Data)
{
  // Static because the result is a reference and has to outlive the call. A view without data thus
  // reads as a view without records.
  static const std::vector<TMemoryRecordEh*> Empty;
  return Data && Data->RecordsList() ? Data->RecordsList()->Recs() : Empty;
}

template <class T>
void Release(std::vector<T>& V)
{
  // clear() would keep the capacity; swapping with a new vector gives the memory back.
  std::vector<T>().swap(V);
}

}  // namespace

const std::vector<TMemoryRecordEh*>& TRecordsViewEh::SortedRecs() const
{
  // The sorted list has two forms. Shared, it is the data's own records list in storage order and
  // FSorderViewList is empty; otherwise FSorderViewList holds it. Readers come through here so
  // that they need not know which.
  if (!FSortedShared)
    return FSorderViewList;
  return RecordsOfList(MemTableData());
}

const std::vector<TMemoryRecordEh*>& TRecordsViewEh::RowRecs() const
{
  // The rows have three forms: the sorted list itself, the records list itself, or a list of their
  // own in FMemoryViewList. The two flags are not set together. Code that edits FMemoryViewList
  // has to call OwnRows first or know that both flags are down.
  if (FRowsAreSorted)
    return FSorderViewList;
  if (!FRowsShared)
    return FMemoryViewList;
  return RecordsOfList(MemTableData());
}

void TRecordsViewEh::OwnSortedList()
{
  if (!FSortedShared)
    return;
  FSorderViewList = SortedRecs();
  FSortedShared = false;
  FSortedPlace.resize(FSorderViewList.size());
  for (size_t I = 0; I < FSortedPlace.size(); ++I)
    FSortedPlace[I] = Integer(I);
  FSortedListIndexesObsolete = false;
}

void TRecordsViewEh::OwnRows()
{
  // Gives the rows a list of their own before they are edited. As in OwnSortedList, the source is
  // read before the flag that points to it is dropped.
  if (FRowsAreSorted) {
    FMemoryViewList = FSorderViewList;
    FRowsAreSorted = false;
    return;
  }
  if (!FRowsShared)
    return;
  FMemoryViewList = RowRecs();
  FRowsShared = false;
}

void TRecordsViewEh::OwnLists()
{
  OwnRows();
  OwnSortedList();
}

void TRecordsViewEh::ShareSortedList()
{
  // Every record a row: in storage order they are the records list.
  if (FRowsAreSorted) {
    FRowsAreSorted = false;
    FRowsShared = true;
  }
  // Both arrays can go: in a shared list a record's place is its own Index. A sort that follows
  // takes a copy again through OwnSortedList.
  Release(FSorderViewList);
  Release(FSortedPlace);
  FSortedShared = true;
  FSortedListIndexesObsolete = false;
}

void TRecordsViewEh::TryShareRows()
{
  // Rows can be shared when the view is flat and unsorted and its filter is on. The comparison of
  // the whole lists then decides: a filter that lets every record pass costs no second list, while
  // a single missing row keeps the lists apart.
  if (FRowsShared || !FSortedShared || FViewAsTreeList || !FSortOrder.isEmpty() || FDisableFilterCount > 0)
    return;
  TRecordsListEh* List = MemTableData() ? MemTableData()->RecordsList() : nullptr;
  if (!List || FMemoryViewList != List->Recs())
    return;
  Release(FMemoryViewList);
  FRowsShared = true;
}

void TRecordsViewEh::InstantDisableFilter()
{
  // While the count is above zero, DataEvent and RecordMoved leave the lists alone. Shared lists
  // would still change together with the records list, so the view takes its own copies before the
  // count goes up.
  OwnLists();
  ++FDisableFilterCount;
}

TMemRecViewEh* TRecordsViewEh::FlatNode(TMemoryRecordEh* Rec) const
{
  // A flat view makes a node at the first request and keeps it in the map, so repeated calls for a
  // record give the same node. If the allocation throws, the empty slot stays and the next call
  // fills it.
  std::unique_ptr<TMemRecViewEh>& Slot = FFlatNodes[Rec];
  if (!Slot) {
    Slot = std::make_unique_for_overwrite<TMemRecViewEh>();   // its fields initialise themselves
    Slot->FRec = Rec;
    Slot->FRecordsView = const_cast<TRecordsViewEh*>(this);
  }
  return Slot.get();
}

TMemRecViewEh* TRecordsViewEh::ExistingFlatNode(TMemoryRecordEh* Rec) const
{
  // For callers that refresh the values of a node: a record without a node has nothing to refresh,
  // and asking through FlatNode would create one.
  if (FFlatNodes.empty())
    return nullptr;
  const auto It = FFlatNodes.find(Rec);
  return It == FFlatNodes.end() ? nullptr : It->second.get();
}

Integer TRecordsViewEh::ViewItemsCount() const
{
  if (FViewAsTreeList)
    return FMemoryTreeList->VisibleExpandedCount();
  return Integer(RowRecs().size());
}

Integer TRecordsViewEh::AccountableItemsCount() const
{
  // Counts visible nodes below collapsed parents too, which ViewItemsCount leaves out; in a flat
  // view both are the number of rows.
  if (FViewAsTreeList)
    return FMemoryTreeList->AccountableCount();
  return Integer(RowRecs().size());
}

TMemRecViewEh* TRecordsViewEh::GetRecordView(Integer Index) const
{
  // The tree answers null for an index outside its list, while the flat list is checked here; both
  // end in the same EListError.
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetVisibleExpandedItem(Index);
    if (!Node)
      throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Node;
  }
  const std::vector<TMemoryRecordEh*>& Rows = RowRecs();
  if (Index < 0 || Index >= Integer(Rows.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FlatNode(Rows[size_t(Index)]);
}

TMemoryRecordEh* TRecordsViewEh::GetViewRecord(Integer Index) const
{
  // A flat view goes to the row list directly, so that asking for a record does not create a node
  // for it.
  if (FViewAsTreeList)
    return GetRecordView(Index)->Rec();
  const std::vector<TMemoryRecordEh*>& Rows = RowRecs();
  if (Index < 0 || Index >= Integer(Rows.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return Rows[size_t(Index)];
}

TMemoryRecordEh* TRecordsViewEh::GetAccountableRecord(Integer Index) const
{
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetAccountableItem(Index);
    if (!Node)
      throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return Node->Rec();
  }
  return GetViewRecord(Index);
}

Integer TRecordsViewEh::IndexOfRec(TMemoryRecordEh* Rec) const
{
  // A linear search with the last row tried first, so a record just appended at the end is found
  // in one step. The result is a row of the view, not the storage position that Rec->Index()
  // gives.
  const Integer N = ViewItemsCount();
  if (N == 0)
    return -1;
  if (GetViewRecord(N - 1) == Rec)
    return N - 1;
  for (Integer I = 0; I < N - 1; ++I)
    if (GetViewRecord(I) == Rec)
      return I;
  return -1;
}

Integer TRecordsViewEh::IndexOfSortedListRec(TMemoryRecordEh* Rec) const
{
  if (!FViewAsTreeList) {
    // FSortedPlace maps a storage position to a place, which turns the usual case into one lookup.
    // The hit is compared with the list before it is returned, and a miss falls back to a scan.
    if (FSortedListIndexesObsolete)
      const_cast<TRecordsViewEh*>(this)->UpdateSortedListIndexes();
    const std::vector<TMemoryRecordEh*>& Sorted = SortedRecs();
    const Integer Pos = Rec ? Rec->Index() : -1;
    const Integer At = FSortedShared                                          ? Pos
                       : Pos >= 0 && Pos < Integer(FSortedPlace.size()) ? FSortedPlace[size_t(Pos)]
                                                                          : -1;
    if (At >= 0 && At < Integer(Sorted.size()) && Sorted[size_t(At)] == Rec)
      return At;
    const auto It = std::find(Sorted.begin(), Sorted.end(), Rec);
    return It == Sorted.end() ? -1 : Integer(It - Sorted.begin());
  }
  const Integer N = SortedListItemCount();
  if (N == 0)
    return -1;
  if (GetSortedListItem(N - 1)->Rec() == Rec)
    return N - 1;
  for (Integer I = 0; I < N - 1; ++I)
    if (GetSortedListItem(I)->Rec() == Rec)
      return I;
  return -1;
}

TMemRecViewEh* TRecordsViewEh::GetSortedListItem(Integer Index) const
{
  if (FViewAsTreeList)
    return FMemoryTreeList->GetFlatListItem(Index);
  const std::vector<TMemoryRecordEh*>& Sorted = SortedRecs();
  if (Index < 0 || Index >= Integer(Sorted.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FlatNode(Sorted[size_t(Index)]);
}

Integer TRecordsViewEh::SortedListItemCount() const
{
  return FViewAsTreeList ? FMemoryTreeList->FlatListCount() : Integer(SortedRecs().size());
}

void TRecordsViewEh::UpdateSortedListIndexes()
{
  if (!FViewAsTreeList && !FSortedShared) {
    // Turns the list around, from place to record into storage position to place. For a sorted
    // list whose records have the positions 2, 0, 1 the result is 1, 2, 0. A position that no
    // entry has stays at -1, and a record with a negative index is passed over.
    FSortedPlace.assign(FSorderViewList.size(), -1);
    for (size_t I = 0; I < FSorderViewList.size(); ++I) {
      PrefetchRecWalk(FSorderViewList, I, false);
      const Integer At = FSorderViewList[I]->Index();
      if (At >= 0) {
        if (size_t(At) >= FSortedPlace.size())
          FSortedPlace.resize(size_t(At) + 1, -1);
        FSortedPlace[size_t(At)] = Integer(I);
      }
    }
  }
  FSortedListIndexesObsolete = false;
}

Integer TRecordsViewEh::FindRowByIndexKey(TMTIndexEh* Index, const Variant& Key, Integer StartRow) const
{
  std::vector<TMemoryRecordEh*> Matches;
  // Answers the lowest matching row at or after StartRow, or -1. The index may also match records
  // the filter hides; IndexOfRec gives -1 for those and they drop out, since the start counts as
  // at least 0. Each match costs a search through the rows.
  Index->FillMatchedRecsList(Key, Matches);
  Integer Best = -1;
  for (TMemoryRecordEh* Rec : Matches) {
    const Integer Row = IndexOfRec(Rec);
    if (Row >= std::max(StartRow, 0) && (Best < 0 || Row < Best))
      Best = Row;
  }
  return Best;
}

// --- record operations through the view

TMemoryRecordEh* TRecordsViewEh::NewRecord()
{
  return MemTableData()->RecordsList()->NewRecord();
}

void TRecordsViewEh::AddRecord(TMemoryRecordEh* Rec)
{
  MemTableData()->RecordsList()->AddRecord(Rec);
}

void TRecordsViewEh::InsertRecord(Integer Index, TMemoryRecordEh* Rec)
{
  // Turns a row into a storage position. In a flat view the record goes before the one shown at
  // Index: with rows for the storage records 5 and 8, Index 1 inserts at 8. Past the last row it
  // is appended to the records list. In a tree it goes right behind the record of the row above. A
  // flat view without rows, or a negative Index, puts it first.
  TRecordsListEh* List = MemTableData()->RecordsList();
  const std::vector<TMemoryRecordEh*>& Rows = RowRecs();
  if (!FViewAsTreeList && !Rows.empty() && Index >= 0 && Index < Integer(Rows.size()))
    List->InsertRecord(GetViewRecord(Index)->Index(), Rec);
  else if (!FViewAsTreeList && Index >= Integer(Rows.size()) && !Rows.empty())
    List->AddRecord(Rec);
  else if (FViewAsTreeList && Index > 0)
    List->InsertRecord(GetViewRecord(Index - 1)->Index() + 1, Rec);
  else
    List->InsertRecord(0, Rec);
}

void TRecordsViewEh::DeleteRecord(Integer Index)
{
  TRecordsListEh* List = MemTableData()->RecordsList();
  List->DeleteRecord(GetViewRecord(Index)->Index());
}

void TRecordsViewEh::SetValue(Integer RecNo, Integer ValNo, const Variant& Value)
{
  MemTableData()->RecordsList()->SetValue(GetViewRecord(RecNo)->Index(), ValNo, Value);
}

Variant TRecordsViewEh::GetValue(Integer RecNo, Integer ValNo) const
{
  return GetViewRecord(RecNo)->GetDataValue(ValNo, dvvValueEh);
}

void TRecordsViewEh::RevertRecord(Integer Index)
{
  MemTableData()->RecordsList()->RevertRecord(GetViewRecord(Index)->Index());
}

void TRecordsViewEh::RefreshRecord(Integer Index, TMemoryRecordEh* Rec)
{
  MemTableData()->RecordsList()->RefreshRecord(GetViewRecord(Index)->Index(), Rec);
}

void TRecordsViewEh::MergeChangeLog()
{
  MemTableData()->RecordsList()->MergeChangeLog();
}

void TRecordsViewEh::CancelUpdates()
{
  MemTableData()->RecordsList()->CancelUpdates();
}

const TRecValuesEh* TRecordsViewEh::GetOldRecVals(Integer Index) const
{
  return GetViewRecord(Index)->OldData();
}

void TRecordsViewEh::LockCachedUpdates()
{
  // Locks nest. Each one switches cached updates off at the records list; the view's own setting
  // in FCachedUpdates comes back when the last lock is undone.
  ++FCachedUpdatesLockCount;
  if (MemTableData())
    MemTableData()->RecordsList()->SetCachedUpdates(false);
}

void TRecordsViewEh::UnlockCachedUpdates()
{
  // Keeps an unlock without a lock from taking the count below zero, where a later pair of lock
  // and unlock would not end at zero.
  if (FCachedUpdatesLockCount > 0)
    --FCachedUpdatesLockCount;
  if (FCachedUpdatesLockCount == 0 && MemTableData())
    MemTableData()->RecordsList()->SetCachedUpdates(FCachedUpdates);
}

// --- settings

void TRecordsViewEh::SetStatusFilter(TUpdateStatusSet Value)
{
  if (Value == FStatusFilter)
    return;
  FStatusFilter = Value;
  // Both calls are made whatever the mode. The second returns at once in a flat view; in a tree
  // the first rebuilds the sorted list but makes no rows.
  RefreshFilteredRecsList(true);
  RefreshFilteredRecsTreeList();
}

void TRecordsViewEh::SetSortOrder(const String& Value)
{
  if (Value == FSortOrder)
    return;
  // An empty order skips the parser and leaves a null list; CompareRecords then goes by storage
  // position.
  std::unique_ptr<TObject> List;
  if (!Value.isEmpty() && OnParseOrderByStr)
    RaiseEventAnswer(this, List, OnParseOrderByStr, Value);   // a parse error leaves everything as it was
  FOrderByList = std::move(List);
  FSortOrder = Value;
  SortOrderChanged();
}

void TRecordsViewEh::SetSortOrderCaseInsensitive(bool Value)
{
  if (Value == FSortOrderCaseInsensitive)
    return;
  // The order list takes the flag when it is parsed again; a parse that
  // fails leaves the old flag.
  const bool Old = FSortOrderCaseInsensitive;
  FSortOrderCaseInsensitive = Value;
  if (!FSortOrder.isEmpty() && OnParseOrderByStr) {
    try {
      RaiseEventAnswer(this, FOrderByList, OnParseOrderByStr, FSortOrder);
    } catch (...) {
      FSortOrderCaseInsensitive = Old;
      throw;
    }
  }
  SortOrderChanged();
}

void TRecordsViewEh::SetViewAsTreeList(bool Value)
{
  if (Value == FViewAsTreeList)
    return;
  // The flag is set ahead of the rebuild because RebuildMemoryTreeList adds no nodes while the
  // view is flat.
  FViewAsTreeList = Value;
  if (Value)
    RebuildMemoryTreeList();
  else
    FMemoryTreeList->Clear();
  RefreshFilteredRecsList(true);
  RefreshFilteredRecsTreeList();
}

void TRecordsViewEh::SetTreeViewKeyFieldName(const String& Value)
{
  if (Value == FTreeViewKeyFieldName)
    return;
  FTreeViewKeyFieldName = Value;
  UpdateFields();
}

void TRecordsViewEh::SetTreeViewRefParentFieldName(const String& Value)
{
  if (Value == FTreeViewRefParentFieldName)
    return;
  FTreeViewRefParentFieldName = Value;
  UpdateFields();
}

void TRecordsViewEh::UpdateFields()
{
  // Field names become column indexes here, once, rather than at each key read. StructChanged
  // calls this again, since a change of structure can shift the indexes. An empty result makes
  // CheckReferenceLoop answer false.
  FTreeViewKeyFields.clear();
  FTreeViewRefParentFields.clear();
  if (!MemTableData())
    return;
  TMTDataStructEh* Struct = MemTableData()->DataStruct();
  if (!FTreeViewKeyFieldName.isEmpty())
    FTreeViewKeyFields = Struct->FieldsIndex(FTreeViewKeyFieldName);
  if (!FTreeViewRefParentFieldName.isEmpty())
    FTreeViewRefParentFields = Struct->FieldsIndex(FTreeViewRefParentFieldName);
}

void TRecordsViewEh::UpdateAllLookupBuffer()
{
  if (!OnCalcLookupBuffer)
    return;
  // A flat view keeps values only in the nodes made so far; the others are
  // computed when their node is asked for.
  if (!FViewAsTreeList) {
    for (auto& [Rec, Node] : FFlatNodes) {
      Node->FLookupBuffer.clear();
      // A false answer ends the walk without touching the node or the map again.
      if (!RaiseEvent(this, OnCalcLookupBuffer, Rec, Node.get()))
        return;
    }
    return;
  }
  for (Integer I = 0; I < ViewItemsCount(); ++I) {
    TMemRecViewEh* Node = GetRecordView(I);
    Node->FLookupBuffer.clear();
    if (!RaiseEvent(this, OnCalcLookupBuffer, Node->Rec(), Node))
      return;
  }
}

// --- filter and order

bool TRecordsViewEh::IsRecordInFilter(TMemoryRecordEh* Rec, Integer Index)
{
  // The status test goes first, so the handler is not asked about records that would be hidden
  // anyway. Without a handler Accept stays true.
  if (!FStatusFilter.Contains(Rec->UpdateStatus()))
    return false;
  bool Accept = true;
  RaiseEventAnswer(this, Accept, OnFilterRecord, Rec, Index);
  return Accept;
}

// Ties of the sort order fall back to the storage order, so the unstable
// quicksort still gives one defined order.
Integer TRecordsViewEh::CompareRecords(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2) const
{
  if (!FSortOrder.isEmpty() && OnCompareRecords) {
    const Integer C = OnCompareRecords(Rec1, Rec2, FOrderByList.get());
    if (C != 0)
      return C;
  }
  // Two records of the list have different positions, so a zero from here means the same record.
  return Rec1->Index() - Rec2->Index();
}

Integer TRecordsViewEh::InsertPosition(TMemoryRecordEh* Rec, Integer Hint) const
{
  const std::vector<TMemoryRecordEh*>& Rows = RowRecs();
  const Integer N = Integer(Rows.size());
  // The rows have to be in order and must not contain Rec itself. The ends are tried first, which
  // settles an empty view and an append without a search. The hint, the former row of a changed
  // record, is kept when both neighbours allow it, so a change that does not affect the order
  // moves nothing.
  if (N == 0 || CompareRecords(Rows[0], Rec) > 0)
    return 0;
  if (CompareRecords(Rows[size_t(N - 1)], Rec) < 0)
    return N;
  if (Hint >= 0 && Hint <= N) {
    const bool BeforeOk = Hint == 0 || CompareRecords(Rows[size_t(Hint - 1)], Rec) <= 0;
    const bool AtOk = Hint == N || CompareRecords(Rows[size_t(Hint)], Rec) >= 0;
    if (BeforeOk && AtOk)
      return Hint;
  }
  // Binary search. With keys 10, 20, 30 and a new 25, Mid 1 holds 20 and Lo becomes 2; Mid 2 holds
  // 30 and Hi becomes 1. The answer is 2, the place before 30.
  Integer Lo = 0;
  Integer Hi = N - 1;
  while (Lo <= Hi) {
    const Integer Mid = (Lo + Hi) / 2;
    const Integer C = CompareRecords(Rows[size_t(Mid)], Rec);
    if (C == 0)
      return Mid;
    if (C < 0)
      Lo = Mid + 1;
    else
      Hi = Mid - 1;
  }
  return Lo;
}

// The sorted list in storage order. The nodes of records still in the list
// stay, so that the entries handed out for them stay valid.
void TRecordsViewEh::RebuildSortedList(TRecordsListEh* List)
{
  const Integer N = List ? List->Count() : 0;
  // A flat view with its filter on borrows the records list. A tree, or a view with the filter
  // switched off, gets a copy, and its places are filled in straight away because storage order
  // makes them 0, 1, 2 and so on.
  if (List && !FViewAsTreeList && FDisableFilterCount == 0) {
    ShareSortedList();
  } else {
    FSortedShared = false;
    if (List)
      FSorderViewList = List->Recs();
    else
      FSorderViewList.clear();
    FSortedPlace.resize(size_t(N));
    for (Integer I = 0; I < N; ++I)
      FSortedPlace[size_t(I)] = I;
  }
  if (FFlatNodes.empty())
    return;
  // Records that left the list without an event are never read: a node
  // stays only when its record is found among the list's.
  std::unordered_map<TMemoryRecordEh*, std::unique_ptr<TMemRecViewEh>> Kept;
  for (TMemoryRecordEh* Rec : SortedRecs())
    if (const auto It = FFlatNodes.find(Rec); It != FFlatNodes.end())
      Kept.emplace(Rec, std::move(It->second));
  FFlatNodes = std::move(Kept);
}

void TRecordsViewEh::RefreshFilteredRecsList(bool NotifyListChanged)
{
  // Rows and sharing flags are dropped before the records are judged, so a handler that reads the
  // view meanwhile finds no flat rows. The new rows are collected in a local list and moved in at
  // the end.
  FMemoryViewList.clear();
  FRowsShared = false;
  FRowsAreSorted = false;
  TRecordsListEh* List = MemTableData() ? MemTableData()->RecordsList() : nullptr;
  // A sorted list still in order is kept: only the filter is run again, and
  // the rows come out of it already in order.
  bool InOrder = FSortedListInOrder && !FViewAsTreeList && List &&
                 Integer(SortedRecs().size()) == List->Count();
  if (InOrder && !FSortedShared) {
    if (FSortedListIndexesObsolete)
      UpdateSortedListIndexes();
    // N entries that fill all N storage positions mean that each record is in the list once. A
    // place still at -1 shows that a record is missing, and the sorted list is then built anew.
    const Integer N = Integer(FSorderViewList.size());
    InOrder = FSortedPlace.size() == size_t(N) &&
              std::all_of(FSortedPlace.begin(), FSortedPlace.end(), [N](Integer At) { return At >= 0 && At < N; });
  }
  if (!InOrder) {
    FSortedListInOrder = false;
    RebuildSortedList(List);
    FSortedListIndexesObsolete = false;
  }
  const std::vector<TMemoryRecordEh*>* Candidates = nullptr;
  if (List && !FViewAsTreeList) {
    // A handler may supply a list of its own to judge; a null answer means the whole sorted list.
    Candidates = OnGetPrefilteredList ? OnGetPrefilteredList() : nullptr;
    if (!Candidates)
      Candidates = &SortedRecs();
    FFilterAborted = false;
    std::vector<TMemoryRecordEh*> Rows;
    if (InOrder && Candidates == &FSorderViewList && !FSortedShared && !FSortOrder.isEmpty()) {
      // The records are judged in list order, where they lie in memory one
      // after another, and each marked at its place in the sorted list.
      const std::vector<TMemoryRecordEh*>& Recs = List->Recs();
      // Example: storage order A, B, C with sorted order C, A, B gives the places 1, 2, 0. If A
      // and C pass, places 1 and 0 are marked, and the walk yields C, A: in order, without one
      // call of the compare routine.
      TPlaceMarks Placed(Recs.size());
      for (size_t I = 0; I < Recs.size() && !FFilterAborted; ++I) {
        PrefetchRecWalk(Recs, I, OnFilterRecord != nullptr);
        const Integer At = FSortedPlace[I];
        if (IsRecordInFilter(Recs[I], At))
          Placed.Mark(size_t(At));
      }
      Placed.ForEach([&](size_t At) { Rows.push_back(FSorderViewList[At]); });
    } else {
      for (size_t I = 0; I < Candidates->size() && !FFilterAborted; ++I) {
        PrefetchRecWalk(*Candidates, I, OnFilterRecord != nullptr);
        TMemoryRecordEh* Rec = (*Candidates)[I];
        if (IsRecordInFilter(Rec, Integer(I)))
          Rows.push_back(Rec);
      }
    }
    if (OnCalcLookupBuffer && !FFlatNodes.empty())
      for (TMemoryRecordEh* Rec : Rows)
        if (TMemRecViewEh* Node = ExistingFlatNode(Rec))
          RaiseEvent(this, OnCalcLookupBuffer, Rec, Node);
    // After an abort the rows accepted so far are dropped and the view stays empty.
    if (!FFilterAborted) {
      FMemoryViewList = std::move(Rows);
      TryShareRows();
    }
  }
  if (InOrder) {
    // Rows from a handler's list come in that list's order and still have to be put into sorted
    // order. OrderRowsAsSortedList raises the list-changed event itself, also when it is reached
    // through SortRecordsList, so none of these branches raises it twice.
    if (Candidates && Candidates != &SortedRecs() && !FSortOrder.isEmpty())
      OrderRowsAsSortedList(FOrderByList.get(), [this](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
        return CompareRecords(A, B);
      });
    else if (NotifyListChanged || !FSortOrder.isEmpty())
      ViewDataEvent(nullptr, -1, rlnListChangedEh);
  } else if (!FSortOrder.isEmpty()) {
    SortRecordsList();
  } else {
    FSortedListInOrder = !FViewAsTreeList;
    if (NotifyListChanged)
      ViewDataEvent(nullptr, -1, rlnListChangedEh);
  }
}

void TRecordsViewEh::QuickSortRecs(std::vector<TMemoryRecordEh*>& List, Integer L, Integer R, TObject* ParamSort,
                                   const TCompareRecords& Compare)
{
  while (L < R) {
    Integer I = L;
    Integer J = R;
    // The pivot is held by pointer, so swaps do not disturb it. The scans have no bounds test: the
    // pivot stops them in the first round and items already swapped stop them later. That needs a
    // Compare that answers 0 for an item against itself and does not contradict itself; otherwise
    // a scan can run off the list.
    TMemoryRecordEh* Pivot = List[size_t((L + R) / 2)];
    do {
      while (Compare(List[size_t(I)], Pivot, ParamSort) < 0)
        ++I;
      while (Compare(List[size_t(J)], Pivot, ParamSort) > 0)
        --J;
      if (I <= J) {
        std::swap(List[size_t(I)], List[size_t(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    // Recursion into the smaller part keeps the stack shallow.
    if (J - L < R - I) {
      QuickSortRecs(List, L, J, ParamSort, Compare);
      L = I;
    } else {
      QuickSortRecs(List, I, R, ParamSort, Compare);
      R = J;
    }
  }
}

// The sorted list is sorted once; the rows of the view, a subset of it, then
// take its order from the records' places in it.
namespace {

// One record with its key read out, sized for the key length so that the
// sort moves as little memory as it can.
template <int Length>
struct TKeyedRec {
  // C++ has no arrays of length zero, so the form without keys keeps one spare slot.
  double Key[Length > 0 ? Length : 1];
  TMemoryRecordEh* Rec;
  Integer Pos;
};

// A key item as whole numbers: the doubles times a power of ten where that
// is exact for every value, so amounts, quarters and times order as plain
// integers. Null (an infinite key) takes the lowest or the highest code.
struct TKeyScale {
  int Tried = 0;            // index of the scale that held so far
  size_t SettledAt = 0;     // the first key seen under the scale that held last
  double Scale = 1;
  // Starting the wrong way round marks an item without finite keys: MinKey stays above MaxKey, and
  // FinishScale takes that as an empty range.
  double MinKey = std::numeric_limits<double>::infinity();
  double MaxKey = -std::numeric_limits<double>::infinity();
  Int64 Min = 0;            // of the finite keys, scaled
  std::uint64_t Codes = 0;  // codes in use: finite range, plus one for each infinity
  bool Low = false;         // some key is -infinity
  bool High = false;        // some key is +infinity
};

constexpr double KeyScales[] = {1, 10, 100, 1000, 10000};

// Whether V times S is a whole number that gives V back: then distinct keys
// keep distinct codes in the same order.
inline bool ScalesExactly(double V, double S)
{
  // Below 2^53 a double holds whole numbers exactly. 0.25 under scale 10 gives 2.5 and fails;
  // under 100 it gives 25, and 25 / 100 gives 0.25 back.
  constexpr double Exact = 9007199254740992.0;   // 2^53
  const double W = V * S;
  // Times one gives V back as it is: the division (the walk's dearest step)
  // only for a scale that may round.
  return std::fabs(W) < Exact && W == std::trunc(W) && (S == 1 || W / S == V);
}

// Takes key At into the item's range; false when no scale holds for it.
inline bool SeeKey(double V, size_t At, TKeyScale& Scale)
{
  // Infinities stay out of the range. They are just noted here and get codes of their own at its
  // ends.
  if (std::isinf(V)) {
    (V < 0 ? Scale.Low : Scale.High) = true;
    return true;
  }
  // The scale only grows. For the keys 3, 2.5, 0.25 the first fits scale 1, the second moves it to
  // 10 and the third to 100, leaving SettledAt at 2. The end of the table is tested right after
  // the step, before the next scale is read from it.
  while (!ScalesExactly(V, KeyScales[Scale.Tried])) {
    if (++Scale.Tried == int(std::size(KeyScales)))
      return false;
    Scale.SettledAt = At;
  }
  Scale.MinKey = std::min(Scale.MinKey, V);
  Scale.MaxKey = std::max(Scale.MaxKey, V);
  return true;
}

// The codes of an item once every key was seen; false when its ends do not
// scale exactly.
bool FinishScale(TKeyScale& Scale)
{
  Scale.Scale = KeyScales[Scale.Tried];
  Int64 Range = -1;
  // Keys 3, 2.5 and 0.25 under scale 100 run from 25 to 300, so Range is 275 and Codes 276. The
  // ends are tested again because a large key that was whole under scale 1 can pass 2^53 once
  // multiplied. Both scaled ends lie below 2^53, so their difference fits Int64.
  if (Scale.MinKey <= Scale.MaxKey) {
    if (!ScalesExactly(Scale.MinKey, Scale.Scale) || !ScalesExactly(Scale.MaxKey, Scale.Scale))
      return false;
    Scale.Min = Int64(Scale.MinKey * Scale.Scale);
    Range = Int64(Scale.MaxKey * Scale.Scale) - Scale.Min;
  }
  Scale.Codes = std::uint64_t(Range + 1) + Scale.Low + Scale.High;
  return true;
}

// The code of key At; false when a scale found after it no longer holds.
// Keys seen since the last scale was taken were checked against it then.
inline bool KeyCode(double V, size_t At, const TKeyScale& Scale, std::uint64_t& Code)
{
  if (std::isinf(V)) {
    Code = V < 0 ? 0 : Scale.Codes - 1;
    return true;
  }
  // Keys from SettledAt on met this scale in SeeKey; earlier ones were tested under a smaller
  // scale and may not be exact under this one.
  if (At < Scale.SettledAt && !ScalesExactly(V, Scale.Scale))
    return false;
  // With the lowest key at 25, the key 2.5 under scale 100 gets 250 - 25 = 225, or 226 when code 0
  // belongs to -infinity.
  Code = std::uint64_t(Int64(V * Scale.Scale) - Scale.Min) + Scale.Low;
  return true;
}

// Words kept in memory read and written byte-wise, so that the record list
// being sorted can lend its own room as the second buffer.
inline std::uint64_t LoadWord(const unsigned char* Base, size_t I)
{
  std::uint64_t W;
  std::memcpy(&W, Base + 8 * I, 8);
  return W;
}

inline void StoreWord(unsigned char* Base, size_t I, std::uint64_t W)
{
  std::memcpy(Base + 8 * I, &W, 8);
}

// Least significant digit first, between the two buffers; digits that every
// word shares are skipped. Answers the buffer that holds the sorted words.
unsigned char* RadixSortWords(unsigned char* Words, unsigned char* Spare, size_t N, int Bits)
{
  // Bits is the used width of a word: 30 bits make 3 digits of 11 bits, with 2048 buckets each.
  // All digits are counted in one walk, which works because moving words about does not change how
  // many have a given digit. The 32-bit counters suffice, as RadixSortRecs turns longer lists
  // away.
  constexpr int DigitBits = 11;
  constexpr size_t Buckets = size_t(1) << DigitBits;
  const int Digits = (Bits + DigitBits - 1) / DigitBits;
  std::vector<std::array<std::uint32_t, Buckets>> Counts(static_cast<size_t>(Digits));
  for (auto& C : Counts)
    C.fill(0);
  for (size_t I = 0; I < N; ++I) {
    const std::uint64_t W = LoadWord(Words, I);
    for (int D = 0; D < Digits; ++D)
      ++Counts[size_t(D)][(W >> (D * DigitBits)) & (Buckets - 1)];
  }
  for (int D = 0; D < Digits; ++D) {
    auto& Count = Counts[size_t(D)];
    // One bucket holding all N words means that this digit cannot change the order, so the pass
    // and its copying are saved.
    if (std::find(Count.begin(), Count.end(), std::uint32_t(N)) != Count.end())
      continue;
    std::uint32_t Sum = 0;
    // Turns counts into start places: 3, 0, 2 becomes 0, 3, 3. The words are then placed in
    // reading order, which keeps the order made by the lower digits; the whole sort rests on that.
    for (std::uint32_t& C : Count)
      Sum += std::exchange(C, Sum);
    for (size_t I = 0; I < N; ++I) {
      const std::uint64_t W = LoadWord(Words, I);
      StoreWord(Spare, Count[(W >> (D * DigitBits)) & (Buckets - 1)]++, W);
    }
    std::swap(Words, Spare);
  }
  return Words;
}

// NoKey sends the caller to the compare routine. Unpacked lets SortRecsByKeys try the same keys
// with std::sort, the records still being as they were.
enum class TRadixSort { Sorted, NoKey, Unpacked };

// Keys and list position packed into one word a record and sorted as
// integers. One walk over the records reads each key and position; the words
// are packed once the keys' ranges are known. Unpacked (nothing changed) when
// they do not fit one word or a record is not at its position in the list.
template <int Length>
TRadixSort RadixSortRecs(std::vector<TMemoryRecordEh*>& Recs, const std::vector<TMemoryRecordEh*>& ListRecs,
                         const TRecordsSortKeyEh* Keys, std::vector<Integer>& Places)
{
  // Recs lends its memory as the second word buffer, so a pointer has to be exactly as large as a
  // word.
  static_assert(sizeof(TMemoryRecordEh*) == sizeof(std::uint64_t));
  const size_t N = Recs.size();
  // The sorted records are fetched from ListRecs by position, so both lists must have the same
  // length. The upper limit belongs to the 32-bit counters of RadixSortWords.
  if (ListRecs.size() != N || N > std::numeric_limits<std::uint32_t>::max())
    return TRadixSort::Unpacked;
  TKeyScale Scales[Length > 0 ? Length : 1];
  // The keys of every record, read once: a second walk over the records
  // costs more than the room. The words hold the positions till then.
  TLargeBlock<double> KeyStore = MakeLargeBlock<double>(Length > 0 ? N * size_t(Length) : 0);
  TLargeBlock<unsigned char> Words = MakeLargeBlock<unsigned char>(Length > 0 ? 8 * N : 0);
  // Every record of the list once, each at its position: the list then gives
  // back each record by its position.
  std::vector<bool> Seen(N);
  for (size_t I = 0; I < N; ++I) {
    PrefetchRecWalk(Recs, I, Length > 0);
    TMemoryRecordEh* Rec = Recs[I];
    const Integer Pos = Rec->Index();
    // A position that is out of range, taken twice or held by another record would bring back the
    // wrong record at the end. Recs has not been written to yet, so nothing has to be undone.
    if (Pos < 0 || size_t(Pos) >= N || ListRecs[size_t(Pos)] != Rec || Seen[size_t(Pos)])
      return TRadixSort::Unpacked;
    Seen[size_t(Pos)] = true;
    if constexpr (Length > 0) {
      StoreWord(Words.get(), I, std::uint64_t(Pos));
      double* Key = &KeyStore[I * size_t(Length)];
      if (!Keys->KeyOf(Rec, Key))
        return TRadixSort::NoKey;
      for (int K = 0; K < Length; ++K) {
        // A NaN orders against nothing: only the compare routine can place it.
        if (std::isnan(Key[K]))
          return TRadixSort::NoKey;
        if (!SeeKey(Key[K], I, Scales[K]))
          return TRadixSort::Unpacked;
      }
    }
  }
  // Without keys the answer is the records list itself; the walk above has shown that Recs holds
  // the same records.
  if constexpr (Length == 0) {
    Recs = ListRecs;
    Places.resize(N);
    for (size_t I = 0; I < N; ++I)
      Places[I] = Integer(I);
    return TRadixSort::Sorted;
  }
  // The position takes the lowest bits, the last key the next ones and the first key the highest.
  // With 1000 records, 276 codes for the first key and 5 for the second, the position takes 10
  // bits, Shift[1] is 10, Shift[0] is 13 and the word uses 22 bits. Records with equal keys thus
  // end up in storage order.
  const int PosBits = std::bit_width(N);
  int Bits = PosBits;
  int Shift[Length > 0 ? Length : 1];
  for (int K = Length - 1; K >= 0; --K) {
    if (!FinishScale(Scales[K]))
      return TRadixSort::Unpacked;
    Shift[K] = Bits;
    Bits += std::bit_width(Scales[K].Codes > 0 ? Scales[K].Codes - 1 : 0);
    if (Bits > 64)
      return TRadixSort::Unpacked;
  }
  for (size_t I = 0; I < N; ++I) {
    std::uint64_t W = LoadWord(Words.get(), I);
    if constexpr (Length > 0) {
      const double* Key = &KeyStore[I * size_t(Length)];
      for (int K = 0; K < Length; ++K) {
        std::uint64_t Code;
        if (!KeyCode(Key[K], I, Scales[K], Code))
          return TRadixSort::Unpacked;
        W |= Code << Shift[K];
      }
    }
    StoreWord(Words.get(), I, W);
  }
  // From here Recs holds words instead of pointers until the last loop fills it again from
  // ListRecs. Going back to Unpacked is no longer possible, so all such tests stand above this
  // line.
  auto* Lent = reinterpret_cast<unsigned char*>(Recs.data());
  const unsigned char* Sorted = RadixSortWords(Words.get(), Lent, N, Bits);
  Places.resize(N);
  const std::uint64_t PosMask = (std::uint64_t(1) << PosBits) - 1;
  for (size_t I = 0; I < N; ++I) {
    const size_t Pos = size_t(LoadWord(Sorted, I) & PosMask);
    Recs[I] = ListRecs[Pos];
    Places[Pos] = Integer(I);
  }
  return TRadixSort::Sorted;
}

// Places gets the new place of each record by its list position; false in
// Obsolete when a position lay outside the list.
template <int Length>
bool SortRecsByKeys(std::vector<TMemoryRecordEh*>& Recs, const std::vector<TMemoryRecordEh*>* ListRecs,
                    const TRecordsSortKeyEh* Keys, std::vector<Integer>& Places, bool& Obsolete)
{
  const TRadixSort Radix =
    ListRecs ? RadixSortRecs<Length>(Recs, *ListRecs, Keys, Places) : TRadixSort::Unpacked;
  if (Radix != TRadixSort::Unpacked) {
    Obsolete = false;
    return Radix == TRadixSort::Sorted;
  }
  const size_t N = Recs.size();
  // Left uninitialised: every item is written below.
  std::unique_ptr<TKeyedRec<Length>[]> Items(new TKeyedRec<Length>[N]);
  double Key[TRecordsSortKeyEh::MaxKeyLength];
  for (size_t I = 0; I < N; ++I) {
    PrefetchRecWalk(Recs, I, Length > 0);
    TKeyedRec<Length>& Item = Items[I];
    Item.Rec = Recs[I];
    Item.Pos = Item.Rec->Index();
    if constexpr (Length > 0) {
      // Recs is written after all keys have been read, so a false answer leaves the list as it was
      // for the compare routine.
      if (!Keys->KeyOf(Item.Rec, Key))
        return false;
      for (int K = 0; K < Length; ++K) {
        // A NaN orders against nothing: only the compare routine can place it.
        if (std::isnan(Key[K]))
          return false;
        Item.Key[K] = Key[K];
      }
    }
  }
  // The first key that differs decides, and equal keys fall back to the storage position.
  // std::sort does not keep ties in their old order, so without the position their result would be
  // undefined.
  std::sort(Items.get(), Items.get() + N, [](const TKeyedRec<Length>& A, const TKeyedRec<Length>& B) {
    for (int K = 0; K < Length; ++K)
      if (A.Key[K] != B.Key[K])
        return A.Key[K] < B.Key[K];
    return A.Pos < B.Pos;
  });
  Places.assign(N, -1);
  Obsolete = false;
  for (size_t I = 0; I < N; ++I) {
    Recs[I] = Items[I].Rec;
    // The positions are known here: no walk over the records to find them.
    if (Items[I].Pos >= 0 && size_t(Items[I].Pos) < N)
      Places[size_t(Items[I].Pos)] = Integer(I);
    else
      Obsolete = true;
  }
  return true;
}

}  // namespace

// The sorted list ordered by keys read once from each record; false (and
// nothing changed) when a record's key cannot be read so.
// Without Keys, storage order.
bool TRecordsViewEh::SortByKeys(const TRecordsSortKeyEh* Keys)
{
  // The switch below has a case for each length up to four. A higher maximum needs a case of its
  // own, or such keys would reach the default and be refused.
  static_assert(TRecordsSortKeyEh::MaxKeyLength == 4);
  // The sort works inside FSorderViewList, which is empty while the list is shared, so the records
  // are copied into it first.
  OwnSortedList();
  const std::vector<TMemoryRecordEh*>* ListRecs =
    MemTableData() && MemTableData()->RecordsList() ? &MemTableData()->RecordsList()->Recs() : nullptr;
  auto& Recs = FSorderViewList;
  switch (Keys ? Keys->KeyLength() : 0) {
  // A key object of length zero is refused, which sends SortData to the compare routine; storage
  // order is asked for by a null Keys.
  case 0: return !Keys && SortRecsByKeys<0>(Recs, ListRecs, nullptr, FSortedPlace, FSortedListIndexesObsolete);
  case 1: return SortRecsByKeys<1>(Recs, ListRecs, Keys, FSortedPlace, FSortedListIndexesObsolete);
  case 2: return SortRecsByKeys<2>(Recs, ListRecs, Keys, FSortedPlace, FSortedListIndexesObsolete);
  case 3: return SortRecsByKeys<3>(Recs, ListRecs, Keys, FSortedPlace, FSortedListIndexesObsolete);
  case 4: return SortRecsByKeys<4>(Recs, ListRecs, Keys, FSortedPlace, FSortedListIndexesObsolete);
  default: return false;
  }
}

void TRecordsViewEh::SortData(TObject* ParamSort, const TCompareRecords& Compare)
{
  // A sort parameter that also offers numeric keys is sorted by them; another kind, or a null one,
  // goes through Compare. The quicksort does not keep FSortedPlace up to date, so the places are
  // marked obsolete after it.
  const auto* Keys = dynamic_cast<const TRecordsSortKeyEh*>(ParamSort);
  OwnSortedList();
  if (!(Keys && SortByKeys(Keys))) {
    QuickSortRecs(FSorderViewList, 0, Integer(FSorderViewList.size()) - 1, ParamSort, Compare);
    FSortedListIndexesObsolete = true;
  }
  OrderRowsAsSortedList(ParamSort, Compare);
}

void TRecordsViewEh::OrderRowsAsSortedList(TObject* ParamSort, const TCompareRecords& Compare)
{
  if (FSortedListIndexesObsolete)
    UpdateSortedListIndexes();
  // Rows that are every record are the sorted list in its new order.
  if ((FRowsShared || FRowsAreSorted) && !FSortedShared) {
    Release(FMemoryViewList);
    FRowsShared = false;
    FRowsAreSorted = true;
  }
  // The rows are marked at their places in the sorted list and written back in that order. Sorted
  // D, B, A, C with rows A, B, C marks 2, 1, 3 and gives B, A, C. A place marked twice ends the
  // attempt, because the bits would then hold fewer rows than the list.
  if (!FRowsShared && !FRowsAreSorted && FMemoryViewList.size() > 1) {
    const std::vector<TMemoryRecordEh*>& Sorted = SortedRecs();
    TPlaceMarks Placed(Sorted.size());
    bool AllPlaced = true;
    for (size_t I = 0; I < FMemoryViewList.size(); ++I) {
      PrefetchRecWalk(FMemoryViewList, I, false);
      TMemoryRecordEh* Rec = FMemoryViewList[I];
      const Integer Pos = Rec->Index();
      const Integer At = FSortedShared                                          ? Pos
                         : Pos >= 0 && Pos < Integer(FSortedPlace.size()) ? FSortedPlace[size_t(Pos)]
                                                                            : -1;
      if (At < 0 || At >= Integer(Sorted.size()) || Sorted[size_t(At)] != Rec || Placed.Marked(size_t(At))) {
        AllPlaced = false;
        break;
      }
      Placed.Mark(size_t(At));
    }
    if (AllPlaced) {
      size_t Row = 0;
      Placed.ForEach([&](size_t At) { FMemoryViewList[Row++] = Sorted[At]; });
      TryShareRows();
    } else {
      // Rows that are not in the sorted list: sorted on their own.
      QuickSortRecs(FMemoryViewList, 0, Integer(FMemoryViewList.size()) - 1, ParamSort, Compare);
    }
  }
  ViewDataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsViewEh::SortOrderChanged()
{
  SortRecordsList();
  SortTreeList();
}

void TRecordsViewEh::SortRecordsList()
{
  const auto ByCompare = [this](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) { return CompareRecords(A, B); };
  // Without an order the records go back to storage order, with no compare.
  if (FSortOrder.isEmpty() || !OnCompareRecords) {
    // A flat view with its filter on borrows the records list, with nothing to sort. Otherwise the
    // view's own copy is ordered by position.
    TRecordsListEh* List = MemTableData() ? MemTableData()->RecordsList() : nullptr;
    if (List && !FViewAsTreeList && FDisableFilterCount == 0)
      ShareSortedList();
    else
      SortByKeys(nullptr);
    // This mark lets RefreshFilteredRecsList run the filter alone next time and keep the sorted
    // list. It stays down for a tree.
    FSortedListInOrder = !FViewAsTreeList;
    OrderRowsAsSortedList(nullptr, ByCompare);
    return;
  }
  SortData(FOrderByList.get(), ByCompare);
  FSortedListInOrder = !FViewAsTreeList;
}

void TRecordsViewEh::SortTreeList()
{
  // The tree parses and keeps the order for itself; SetSortOrder there returns at once when the
  // text is unchanged.
  if (FViewAsTreeList)
    FMemoryTreeList->SetSortOrder(FSortOrder);
}

// --- notifications

void TRecordsViewEh::AddNotificator(TRecordsListNotificatorEh* Subscriber)
{
  FNotificators.push_back(Subscriber);
}

void TRecordsViewEh::RemoveNotificator(TRecordsListNotificatorEh* Subscriber)
{
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), Subscriber), FNotificators.end());
}

void TRecordsViewEh::RecalcAggregates()
{
  if (OnRecalcAggregates)
    RaiseEvent(this, OnRecalcAggregates, this);
}

void TRecordsViewEh::ViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  // Aggregates are brought up to date before anyone is told, so a listener reads totals that fit
  // the rows. When RaiseEvent answers false the method ends without touching a member again, and
  // the subscribers are not told.
  FCatchChanged = true;
  RecalcAggregates();
  if (OnViewDataEvent && !RaiseEvent(this, OnViewDataEvent, MemRec, Index, Action))
    return;
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    N->DataEvent(MemRec, Index, Action);
  });
}

void TRecordsViewEh::ViewRecordMoved(TMemoryRecordEh* MemRec, Integer OldIndex, Integer NewIndex)
{
  if (OnViewRecordMovedEvent && !RaiseEvent(this, OnViewRecordMovedEvent, MemRec, OldIndex, NewIndex))
    return;
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    N->RecordMoved(MemRec, OldIndex, NewIndex);
  });
}

void TRecordsViewEh::Note(TPendingNote& Pending, TMemoryRecordEh* Rec, Integer Row, TRecordsListNotification Action)
{
  // The result of a data event is noted here and raised by DataEvent once the lists are done. A
  // second note with another action would mean two outcomes for one event and raises an exception,
  // except that a list change may replace what was noted.
  if (Pending.Set && Pending.Action != Action && Action != rlnListChangedEh)
    throw Exception(QStringLiteral("PostNotifyInfo already defined"));
  Pending = {Rec, Row, Action, true};
}

// The place of Rec in the sorted list: at Hint when it is there, else found
// by a scan.
Integer TRecordsViewEh::SortedIndexOfRec(TMemoryRecordEh* Rec, Integer Hint) const
{
  const std::vector<TMemoryRecordEh*>& Sorted = SortedRecs();
  // In a shared list the place is the record's Index, whatever the caller guessed. A detached
  // record keeps the caller's hint.
  if (FSortedShared && Rec->Attached())
    Hint = Rec->Index();
  if (Hint >= 0 && Hint < Integer(Sorted.size()) && Sorted[size_t(Hint)] == Rec)
    return Hint;
  const auto It = std::find(Sorted.begin(), Sorted.end(), Rec);
  return It == Sorted.end() ? -1 : Integer(It - Sorted.begin());
}

void TRecordsViewEh::FlatDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action,
                                   TPendingNote& Pending)
{
  // The rows part from the sorted list before either changes.
  if (FRowsAreSorted && Action != rlnListChangedEh)
    OwnRows();
  // Without a sort order the sorted list keeps storage order through these;
  // with one, a new or changed record may belong elsewhere.
  switch (Action) {
  case rlnRecAddedEh: case rlnRecChangedEh: case rlnRecMarkedForDelEh:
    if (!FSortOrder.isEmpty())
      FSortedListInOrder = false;
    break;
  case rlnListChangedEh:
    FSortedListInOrder = false;
    break;
  default:
    break;
  }
  switch (Action) {
  case rlnRecAddedEh: {
    if (FSortedShared) {
      // The records list holds it already.
    } else if (Index >= Integer(FSorderViewList.size())) {
      // Appended at the end of both lists: its place is known.
      if (!FSortedListIndexesObsolete && Index == Integer(FSortedPlace.size()))
        FSortedPlace.push_back(Integer(FSorderViewList.size()));
      else
        FSortedListIndexesObsolete = true;
      FSorderViewList.push_back(MemRec);
    } else {
      // An insert in the middle shifts the storage positions of the records behind it, so the
      // places have to be worked out again.
      FSorderViewList.insert(FSorderViewList.begin() + std::max(Index, 0), MemRec);
      FSortedListIndexesObsolete = true;
    }
    if (FRowsShared) {
      if (IsRecordInFilter(MemRec, Index)) {
        Note(Pending, MemRec, MemRec->Index(), rlnRecAddedEh);
      } else {
        // The copy comes from the records list, which holds the new record already, so the refused
        // record is taken out again.
        OwnRows();
        FMemoryViewList.erase(std::find(FMemoryViewList.begin(), FMemoryViewList.end(), MemRec));
      }
      break;
    }
    if (IsRecordInFilter(MemRec, Index)) {
      // The row goes where the sort order wants it, while the sorted list above took the record at
      // its storage position. With a sort order the two differ until the next refresh, which
      // rebuilds the sorted list because FSortedListInOrder was dropped.
      const Integer Row = InsertPosition(MemRec, -1);
      FMemoryViewList.insert(FMemoryViewList.begin() + Row, MemRec);
      Note(Pending, MemRec, Row, rlnRecAddedEh);
    }
    break;
  }
  case rlnRecChangedEh:
  case rlnRecMarkedForDelEh: {
    if (FRowsShared && MemRec->Attached()) {
      // Every record is a row, at its list position.
      const Integer Row = MemRec->Index();
      if (IsRecordInFilter(MemRec, Index)) {
        if (OnCalcLookupBuffer)
          if (TMemRecViewEh* Node = ExistingFlatNode(MemRec))
            RaiseEvent(this, OnCalcLookupBuffer, MemRec, Node);
        Note(Pending, MemRec, Row, Action);
      } else {
        OwnRows();
        // Right after OwnRows the copy has the order of the records list, so the list position is
        // also the row.
        FMemoryViewList.erase(FMemoryViewList.begin() + Row);
        Note(Pending, MemRec, Row, rlnRecDeletedEh);
      }
      break;
    }
    OwnRows();
    const auto It = std::find(FMemoryViewList.begin(), FMemoryViewList.end(), MemRec);
    const Integer OldRow = It == FMemoryViewList.end() ? -1 : Integer(It - FMemoryViewList.begin());
    // The record leaves the rows before its new place is sought: InsertPosition needs rows in
    // order, and the changed record may break that. A record that is neither a row nor in the
    // sorted list does not concern this view.
    if (OldRow >= 0)
      FMemoryViewList.erase(It);
    else if (SortedIndexOfRec(MemRec, Index) < 0)
      break;
    Integer NewRow = -1;
    if (IsRecordInFilter(MemRec, Index)) {
      NewRow = InsertPosition(MemRec, OldRow);
      FMemoryViewList.insert(FMemoryViewList.begin() + NewRow, MemRec);
      if (OnCalcLookupBuffer)
        if (TMemRecViewEh* Node = ExistingFlatNode(MemRec))
          RaiseEvent(this, OnCalcLookupBuffer, MemRec, Node);
    }
    // A row that stays a row is told as the original action, after a move event when its place
    // changed. A record that now passes the filter is told as added, one that no longer passes as
    // deleted, and one that was hidden and stays hidden is not told at all.
    if (OldRow >= 0 && NewRow >= 0) {
      if (OldRow != NewRow)
        ViewRecordMoved(MemRec, OldRow, NewRow);
      Note(Pending, MemRec, NewRow, Action);
    } else if (NewRow >= 0) {
      Note(Pending, MemRec, NewRow, rlnRecAddedEh);
    } else if (OldRow >= 0) {
      Note(Pending, MemRec, OldRow, rlnRecDeletedEh);
    }
    break;
  }
  case rlnRecDeletedEh: {
    // Shared rows lost it with the records list, from its old position.
    if (FRowsShared) {
      Note(Pending, MemRec, Index, rlnRecDeletedEh);
    } else if (const auto It = std::find(FMemoryViewList.begin(), FMemoryViewList.end(), MemRec);
               It != FMemoryViewList.end()) {
      const Integer Row = Integer(It - FMemoryViewList.begin());
      FMemoryViewList.erase(It);
      Note(Pending, MemRec, Row, rlnRecDeletedEh);
    }
    const Integer S = FSortedShared ? -1 : SortedIndexOfRec(MemRec, Index);
    if (S >= 0) {
      // The last of both lists leaves the others' places as they are.
      if (S == Integer(FSorderViewList.size()) - 1 && !FSortedListIndexesObsolete &&
          Index == Integer(FSortedPlace.size()) - 1)
        FSortedPlace.pop_back();
      else
        FSortedListIndexesObsolete = true;
      FSorderViewList.erase(FSorderViewList.begin() + S);
    }
    // The node goes with its record: a pointer to it that was handed out by FlatNode is dead from
    // here on.
    FFlatNodes.erase(MemRec);
    break;
  }
  case rlnListChangedEh:
    RefreshFilteredRecsList(false);
    Note(Pending, MemRec, Index, rlnListChangedEh);
    break;
  default:
    break;
  }
}

void TRecordsViewEh::TreeDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action,
                                   TPendingNote& Pending)
{
  TMemoryTreeListEh* Tree = FMemoryTreeList.get();
  switch (Action) {
  // Refuses a parent value that would close a ring before a node is touched. The empty Variant
  // makes CheckReferenceLoop read that value from the record itself.
  case rlnRecAddingEh:
  case rlnRecChangingEh:
    if (MemRec && Tree->CheckReferenceLoop(MemRec, Variant()))
      throw Exception(QStringLiteral("Reference-loop found"));
    break;
  case rlnRecAddedEh: {
    TMemRecViewEh* Node = Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, MemRec, FTreeViewRefParentFieldName);
    Tree->UpdateNodeState(Node, true);
    Note(Pending, MemRec, Index, rlnRecAddedEh);
    break;
  }
  case rlnRecChangedEh: {
    TMemRecViewEh* Node = Tree->GetNode(nullptr, MemRec);
    if (!Node) {
      // A record whose deletion was reverted comes back into the tree.
      if (MemRec->UpdateStatus() != usDeleted) {
        Node = Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, MemRec, FTreeViewRefParentFieldName);
        Tree->UpdateNodeState(Node, true);
        Note(Pending, MemRec, Index, rlnRecChangedEh);
      }
      break;
    }
    // Remembered because UpdateParent may change it. A parent that loses a child may lose its last
    // visible one, so its own state is worked out again too. The root has no record to judge and
    // is left out.
    TMemRecViewEh* OldParent = Node->NodeParent();
    Tree->UpdateParent(Node, FTreeViewKeyFieldName, true, MemRec, FTreeViewRefParentFieldName);
    Tree->UpdateNodeState(Node, true);
    if (OldParent && OldParent != Node->NodeParent() && OldParent != Tree->MemRoot())
      Tree->UpdateNodeState(OldParent, true);
    Note(Pending, MemRec, Index, rlnRecChangedEh);
    break;
  }
  case rlnRecDeletedEh:
  case rlnRecMarkedForDelEh: {
    TMemRecViewEh* Node = Tree->GetNode(nullptr, MemRec);
    if (!Node)
      return;
    // Deleting the node takes its whole subtree along, so the records below it are collected first
    // and added again afterwards. They come parent before child: with A over B over C and A
    // deleted, B finds no parent and goes to the top, and then C finds B.
    std::vector<TMemoryRecordEh*> Orphans;
    Tree->GetRecordsList(Orphans, Node, true);
    TMemRecViewEh* OldParent = Node->NodeParent();
    Tree->DeleteNode(Node, true);
    for (TMemoryRecordEh* Rec : Orphans) {
      TMemRecViewEh* Again = Tree->AddChildAtKey(String(), FTreeViewKeyFieldName, Rec, FTreeViewRefParentFieldName);
      Tree->UpdateNodeState(Again, true);
    }
    if (OldParent && OldParent != Tree->MemRoot())
      Tree->UpdateNodeState(OldParent, true);
    Tree->VisibleItemsBecomeObsolete();
    Note(Pending, MemRec, Index, Action == rlnRecDeletedEh ? rlnRecDeletedEh : rlnRecMarkedForDelEh);
    break;
  }
  case rlnListChangedEh:
    // RebuildMemoryTreeList gives each record a node without asking the filter; the second call
    // then works out which of them are visible.
    RebuildMemoryTreeList();
    RefreshFilteredRecsTreeList();
    Note(Pending, MemRec, Index, rlnListChangedEh);
    break;
  default:
    break;
  }
}

void TRecordsViewEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  inherited::DataEvent(MemRec, Index, Action);
  // With the filter switched off the lists stay frozen. The dropped mark makes the next refresh
  // build the sorted list anew, since it has missed this event.
  if (FDisableFilterCount > 0) {
    FSortedListInOrder = false;
    return;
  }
  TPendingNote Pending;
  if (FViewAsTreeList)
    TreeDataEvent(MemRec, Index, Action, Pending);
  else
    FlatDataEvent(MemRec, Index, Action, Pending);
  switch (Action) {
  case rlnRecAddedEh: case rlnRecChangedEh: case rlnRecDeletedEh: case rlnListChangedEh: case rlnRecMarkedForDelEh:
    RecalcAggregates();
    break;
  default:
    break;
  }
  // The row numbers of a tree are known after BuildVisibleItems. While they are obsolete,
  // listeners are told that the whole list changed instead of getting the single noted row.
  if (FViewAsTreeList && FMemoryTreeList->VisibleItemsObsolete() &&
      (Pending.Set || Action == rlnRecAddedEh || Action == rlnRecChangedEh)) {
    ViewDataEvent(nullptr, -1, rlnListChangedEh);
    return;
  }
  if (Pending.Set)
    ViewDataEvent(Pending.Rec, Pending.Row, Pending.Action);
}

void TRecordsViewEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  inherited::RecordMoved(Item, OldIndex, NewIndex);
  // A move can change the order even in a sorted view, because ties are broken by storage
  // position. A view with its filter off has not followed the move at all.
  if (FDisableFilterCount > 0 || !FSortOrder.isEmpty())
    FSortedListInOrder = false;
  if (FDisableFilterCount > 0)
    return;
  if (FViewAsTreeList) {
    TMemRecViewEh* Node = FMemoryTreeList->GetNode(nullptr, Item);
    if (!Node || !Node->NodeParent())
      return;
    TMemRecViewEh* Parent = Node->NodeParent();
    TMemRecViewEh* Before = nullptr;
    // Siblings are placed by storage position here: the node goes before the first one whose
    // record lies after NewIndex, or to the end when there is none.
    for (Integer I = 0; I < Parent->NodesCount(); ++I) {
      TMemRecViewEh* Sibling = Parent->GetNodeItem(I);
      if (Sibling != Node && Sibling->Rec()->Index() > NewIndex) {
        Before = Sibling;
        break;
      }
    }
    if (Before)
      FMemoryTreeList->MoveTo(Node, Before, naInsertEh, true);
    else
      FMemoryTreeList->MoveTo(Node, Parent, naAddChildEh, true);
    RecalcAggregates();
    ViewDataEvent(nullptr, -1, rlnListChangedEh);
    return;
  }
  // The places are kept by list position, which the move changed.
  FSortedListIndexesObsolete = !FSortedShared;
  if (FRowsAreSorted)
    OwnRows();
  if (FRowsShared) {
    // The rows are the records list: the row moved with the record.
    if (FSortOrder.isEmpty() && OldIndex != NewIndex) {
      ViewRecordMoved(Item, OldIndex, NewIndex);
      ViewDataEvent(nullptr, -1, rlnListChangingEh);
    }
    return;
  }
  // The sorted list follows the storage order of the records.
  const Integer S = FSortedShared ? -1 : SortedIndexOfRec(Item, OldIndex);
  if (S >= 0 && FSortOrder.isEmpty()) {
    // NewIndex is applied to the list without the moved record. A, B, C, D with A moved to 2 is B,
    // C, D after the erase and B, C, A, D after the insert.
    FSorderViewList.erase(FSorderViewList.begin() + S);
    FSorderViewList.insert(FSorderViewList.begin() + std::min<Integer>(NewIndex, Integer(FSorderViewList.size())),
                           Item);
  }
  const auto It = std::find(FMemoryViewList.begin(), FMemoryViewList.end(), Item);
  if (It == FMemoryViewList.end() || !FSortOrder.isEmpty())
    return;
  // Without a sort order the rows follow the storage order: the moved row
  // goes before the first other row whose record now lies after it. When
  // every earlier row precedes it already, it stays where it is.
  const Integer OldRow = Integer(It - FMemoryViewList.begin());
  FMemoryViewList.erase(It);
  Integer Target = Integer(FMemoryViewList.size());
  for (size_t I = 0; I < FMemoryViewList.size(); ++I)
    if (FMemoryViewList[I]->Index() > NewIndex) {
      Target = Integer(I);
      break;
    }
  FMemoryViewList.insert(FMemoryViewList.begin() + Target, Item);
  // Both numbers count the other rows ahead of this one, so equal numbers mean that the row kept
  // its place even though its record moved.
  if (Target != OldRow) {
    ViewRecordMoved(Item, OldRow, Target);
    ViewDataEvent(nullptr, -1, rlnListChangingEh);
  }
}

void TRecordsViewEh::StructChanged(TMemTableDataEh* AMemTableData)
{
  FSortedListInOrder = false;
  inherited::StructChanged(AMemTableData);
  UpdateFields();
}

// --- tree mode

void TRecordsViewEh::RebuildMemoryTreeList()
{
  FMemoryTreeList->Clear();
  if (!FViewAsTreeList || !MemTableData())
    return;
  TRecordsListEh* List = MemTableData()->RecordsList();
  for (Integer I = 0; I < List->Count(); ++I)
    FMemoryTreeList->AddChildAtKey(String(), FTreeViewKeyFieldName, List->Rec(I), FTreeViewRefParentFieldName);
}

void TRecordsViewEh::RefreshFilteredRecsTreeList()
{
  if (!FViewAsTreeList)
    return;
  // The order matters: UpdateNodesState judges the nodes by the filter, and SpreadVisibility reads
  // those results to show what lies below the matches. The row lists are marked obsolete last and
  // built when they are next asked for.
  FMemoryTreeList->UpdateNodesState(nullptr);
  if (!FMemoryTreeList->FilterNodeIfParentVisible())
    FMemoryTreeList->SpreadVisibility(nullptr);
  if (!FSortOrder.isEmpty())
    SortTreeList();
  FMemoryTreeList->VisibleItemsBecomeObsolete();
}

// ---------------------------------------------------------------------------
// Memory tree list.

TMemRecViewEh::~TMemRecViewEh()
{
  // During the tree's own destruction the owner is no record tree any more.
  if (auto* Tree = dynamic_cast<TMemoryTreeListEh*>(Owner()))
    Tree->NodeFreed(this);
}

// Null for a node of the flat view, which belongs to no tree.
TMemoryTreeListEh* TMemRecViewEh::NodeOwner() const
{
  return dynamic_cast<TMemoryTreeListEh*>(Owner());
}

Integer TMemRecViewEh::InSortedListIndex()
{
  TMemoryTreeListEh* Tree = NodeOwner();
  // A node of the flat view has its place kept by the view.
  if (!Tree)
    return FRecordsView && !FRecordsView->ViewAsTreeList() ? FRecordsView->IndexOfSortedListRec(FRec) : -1;
  // FInSortedListIndex is written by BuildVisibleItems, so it has to run before the number is read
  // when the lists are obsolete.
  if (Tree->VisibleItemsObsolete())
    Tree->BuildVisibleItems();
  return FInSortedListIndex;
}

bool TMemRecViewEh::ExpandedChanging()
{
  // SetNewNodeState raises this lock while it sets the first state of a node; the change is then
  // allowed without asking the inherited check.
  return FLockUpdate ? true : inherited::ExpandedChanging();
}

void TMemRecViewEh::ExpandedChanged()
{
  // The rows depend on which nodes are expanded, so they become obsolete even under the lock; just
  // the inherited notification is held back.
  if (TMemoryTreeListEh* Tree = NodeOwner())
    Tree->VisibleItemsBecomeObsolete();
  if (!FLockUpdate)
    inherited::ExpandedChanged();
}

void TMemRecViewEh::SortByFields(const String& SortByStr)
{
  if (!FRecordsView || !FRecordsView->OnParseOrderByStr || GetCount() == 0)
    return;
  std::unique_ptr<TObject> List;
  if (!RaiseEventAnswer(FRecordsView, List, FRecordsView->OnParseOrderByStr, SortByStr) || !FRecordsView)
    return;
  // A copy, so the routine in use stays the same if the event is assigned anew while the sort
  // runs. Without a routine nothing is sorted: there is no fallback to storage order here.
  const TCompareNodesEh Compare = FRecordsView->OnCompareTreeNode;
  if (!Compare)
    return;
  QuickSort(0, GetCount() - 1, List.get(), Compare);
  if (TMemoryTreeListEh* Tree = NodeOwner())
    Tree->VisibleItemsBecomeObsolete();
}

TMemoryTreeListEh::TMemoryTreeListEh(TRecordsViewEh* ARecordsViewEh)
  : TTreeListEh(&CreateTreeNodeEh<TMemRecViewEh>), FRecordsViewEh(ARecordsViewEh)
{
  // The base creates nodes through the function passed above, so the nodes are TMemRecViewEh
  // objects and the static casts in this class hold. The root is given its view here because it
  // does not pass through AddChild.
  MemRoot()->FRecordsView = ARecordsViewEh;
}

TMemoryTreeListEh::~TMemoryTreeListEh()
{
  // The nodes go while this object is still a TMemoryTreeListEh: their destructors call NodeFreed,
  // which needs the map and the lists. Left to the base destructor, the cast in ~TMemRecViewEh
  // would give null and NodeFreed would be skipped.
  Clear();
}

void TMemoryTreeListEh::NodeFreed(TMemRecViewEh* Node)
{
  if (Node->FRec) {
    // The entry is removed when it still points to this node; the record may have been given a
    // newer node since.
    const auto It = FNodeOfRec.find(Node->FRec);
    if (It != FNodeOfRec.end() && It->second == Node)
      FNodeOfRec.erase(It);
  }
  // The stack is a short cut for AddChildAtKey and can be dropped whole; the next insert then
  // searches for its parent. The row lists hold plain pointers, so they are emptied at once rather
  // than just marked obsolete.
  if (std::find(FInsertedNodeStack.begin(), FInsertedNodeStack.end(), Node) != FInsertedNodeStack.end())
    FInsertedNodeStack.clear();
  FVisibleItemsObsolete = true;
  FVisibleExpandedItems.clear();
  FVisibleItems.clear();
  FFlatListItems.clear();
}

Variant TMemoryTreeListEh::KeyOf(TMemoryRecordEh* Rec) const
{
  return Rec->GetDataIndexValues(FRecordsViewEh->TreeViewKeyFields(), dvvValueEh);
}

Variant TMemoryTreeListEh::ParentOf(TMemoryRecordEh* Rec) const
{
  return Rec->GetDataIndexValues(FRecordsViewEh->TreeViewRefParentFields(), dvvValueEh);
}

static TMTIndexEh* ActiveIndexFor(TRecordsViewEh* View, const String& Fields)
{
  if (!View->MemTableData() || Fields.isEmpty())
    return nullptr;
  // Null tells the caller to walk the tree instead; an index that exists but is not active counts
  // as none.
  TMTIndexEh* Index = View->MemTableData()->RecordsList()->Indexes()->GetIndexForFields(Fields);
  return Index && Index->Active() ? Index : nullptr;
}

TMTIndexEh* TMemoryTreeListEh::KeyIndex() const
{
  return ActiveIndexFor(FRecordsViewEh, FRecordsViewEh->TreeViewKeyFieldName());
}

TMTIndexEh* TMemoryTreeListEh::ParentIndex() const
{
  return ActiveIndexFor(FRecordsViewEh, FRecordsViewEh->TreeViewRefParentFieldName());
}

TMemRecViewEh* TMemoryTreeListEh::NodeOfRec(TMemoryRecordEh* Rec)
{
  const auto It = FNodeOfRec.find(Rec);
  return It == FNodeOfRec.end() ? nullptr : It->second;
}

static bool KeysEqual(const Variant& A, const Variant& B)
{
  return VarValuesEqualEh(A, B);
}

// Depth first below Start: the first node whose record's key equals Key.
TMemRecViewEh* TMemoryTreeListEh::SearchKey(TMemRecViewEh* Start, const Variant& Key)
{
  for (Integer I = 0; I < Start->NodesCount(); ++I) {
    TMemRecViewEh* Child = Start->GetNodeItem(I);
    if (KeysEqual(KeyOf(Child->Rec()), Key))
      return Child;
    if (TMemRecViewEh* Found = SearchKey(Child, Key))
      return Found;
  }
  return nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetNode(TMemRecViewEh* StartNode, TMemoryRecordEh* MemRecord) const
{
  const auto It = FNodeOfRec.find(MemRecord);
  if (It == FNodeOfRec.end())
    return nullptr;
  // The map finds the node in one lookup; StartNode merely narrows the answer to its own subtree.
  if (!StartNode || StartNode == MemRoot() || It->second->InSubtreeOf(StartNode))
    return It->second;
  return nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetNodeAtValue(TMemRecViewEh* StartNode, const String& FieldNames,
                                                 const Variant& Value) const
{
  TMemRecViewEh* Start = StartNode ? StartNode : MemRoot();
  for (Integer I = 0; I < Start->NodesCount(); ++I) {
    TMemRecViewEh* Child = Start->GetNodeItem(I);
    if (KeysEqual(Child->Rec()->GetDataValues(FieldNames, dvvValueEh), Value))
      return Child;
    if (TMemRecViewEh* Found = GetNodeAtValue(Child, FieldNames, Value))
      return Found;
  }
  return nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRefValue(const Variant& RefValue)
{
  // A record without a parent to be found stands at the root. That covers a null reference, a key
  // that no record has, and a record that the index finds but that has no node yet. In the last
  // case AdoptWaitingChildren can move the child when the parent arrives.
  if (RefValue.IsNull())
    return MemRoot();
  ++FSearchCount;
  if (TMTIndexEh* Index = KeyIndex()) {
    Integer RecIndex = -1;
    if (Index->FindRecordIndexByKey(RefValue, RecIndex))
      if (TMemRecViewEh* Node = NodeOfRec(Index->RecordsList()->Rec(RecIndex)))
        return Node;
    return MemRoot();
  }
  TMemRecViewEh* Found = SearchKey(MemRoot(), RefValue);
  return Found ? Found : MemRoot();
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKey(TMemRecViewEh* StartNode, TMemoryRecordEh* MemRecord)
{
  return GetParentNodeAtKeyValue(StartNode, ParentOf(MemRecord));
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeAtKeyValue(TMemRecViewEh* StartNode, const Variant& RefKeyValue)
{
  // The key index covers the whole records list, so it serves a search from the root; below
  // another node the subtree is walked.
  if (!StartNode || StartNode == MemRoot())
    return GetParentNodeForRefValue(RefKeyValue);
  if (RefKeyValue.IsNull())
    return MemRoot();
  ++FSearchCount;
  TMemRecViewEh* Found = SearchKey(StartNode, RefKeyValue);
  return Found ? Found : MemRoot();
}

void TMemoryTreeListEh::GetChildNodesForKey(TMemRecViewEh* StartNode, std::vector<TMemRecViewEh*>& ChildList,
                                            TMemoryRecordEh* MemRecord)
{
  // A null key can have no children, since a null reference means the top level.
  const Variant Key = KeyOf(MemRecord);
  if (Key.IsNull())
    return;
  TMTIndexEh* Index = ParentIndex();
  if (Index && (!StartNode || StartNode == MemRoot())) {
    std::vector<TMemoryRecordEh*> Recs;
    Index->FillMatchedRecsList(Key, Recs);
    for (TMemoryRecordEh* Rec : Recs)
      if (TMemRecViewEh* Child = NodeOfRec(Rec); Child && Rec != MemRecord)
        ChildList.push_back(Child);
    return;
  }
  const std::function<void(TMemRecViewEh*)> Walk = [&](TMemRecViewEh* Start) {
    // A match is not entered, because it moves together with all that hangs below it. The record
    // itself is passed over: one that names itself as parent is not its own child.
    for (Integer I = 0; I < Start->NodesCount(); ++I) {
      TMemRecViewEh* Child = Start->GetNodeItem(I);
      if (Child->Rec() != MemRecord && KeysEqual(ParentOf(Child->Rec()), Key))
        ChildList.push_back(Child);
      else
        Walk(Child);
    }
  };
  Walk(StartNode ? StartNode : MemRoot());
}

TMemRecViewEh* TMemoryTreeListEh::GetParentNodeForRec(TMemoryRecordEh* MemRecord)
{
  if (FInsertedNodeStack.empty())
    return nullptr;
  return GetParentNodeAtKey(nullptr, MemRecord);
}

void TMemoryTreeListEh::GetRecordsList(std::vector<TMemoryRecordEh*>& List, TMemRecViewEh* Node, bool ARecurse) const
{
  TMemRecViewEh* Start = Node ? Node : MemRoot();
  // Lists a parent before its children, the order TreeDataEvent needs when it adds the records
  // back.
  for (Integer I = 0; I < Start->NodesCount(); ++I) {
    List.push_back(Start->GetNodeItem(I)->Rec());
    if (ARecurse)
      GetRecordsList(List, Start->GetNodeItem(I), true);
  }
}

bool TMemoryTreeListEh::CheckReferenceLoop(TMemoryRecordEh* MemRecord, const Variant& NewRefValue)
{
  if (FRecordsViewEh->TreeViewRefParentFields().empty() || FRecordsViewEh->TreeViewKeyFields().empty())
    return false;
  const Variant Ref = NewRefValue.IsEmpty() ? ParentOf(MemRecord) : NewRefValue;
  if (Ref.IsNull())
    return false;
  // A record that names itself as parent is let through; UpdateParent puts it at the top.
  if (CompareVarValuesEh(Ref, KeyOf(MemRecord)) == vrEqual)
    return false;
  TMemRecViewEh* Own = NodeOfRec(MemRecord);
  if (!Own)
    return false;
  // Climbs from the parent to be. With A over B over C, giving A the parent C passes C, then B,
  // then A itself, which is a loop. A reference that is not found starts at the root and ends at
  // once.
  for (TMemRecViewEh* N = GetParentNodeForRefValue(Ref); N && N != MemRoot(); N = N->NodeParent())
    if (N == Own)
      return true;
  return false;
}

// The position among Parent's children where Node belongs: by the sort order
// when there is one, else by the storage order of the records.
Integer TMemoryTreeListEh::OrderedPlace(TMemRecViewEh* Parent, TMemRecViewEh* Node, bool Exclude) const
{
  // Counts the children that stay ahead of Node and stops at the first that does not, so the
  // children have to be in order already. With Exclude the count leaves Node out and fits the list
  // as it is once Node has been taken from it.
  const bool Sorted = !FRecordsViewEh->SortOrder().isEmpty();
  Integer Place = 0;
  for (Integer I = 0; I < Parent->NodesCount(); ++I) {
    TMemRecViewEh* Child = Parent->GetNodeItem(I);
    if (Exclude && Child == Node)
      continue;
    const bool Before = Sorted ? FRecordsViewEh->CompareRecords(Child->Rec(), Node->Rec()) <= 0
                               : Child->Rec()->Index() < Node->Rec()->Index();
    if (!Before)
      break;
    ++Place;
  }
  return Place;
}

TMemRecViewEh* TMemoryTreeListEh::AddChild(const String& Name, TMemRecViewEh* Parent, TMemoryRecordEh* MemRecord)
{
  if (!Parent)
    Parent = MemRoot();
  auto* Node = static_cast<TMemRecViewEh*>(CreateNode(Name, nullptr));
  // Hold owns the node until AddNode has put it into the tree. The record enters the map before
  // that, so a failure in between has to undo both.
  TNewTreeNodeEh Hold(Node);
  Node->FRec = MemRecord;
  Node->FRecordsView = FRecordsViewEh;
  FNodeOfRec[MemRecord] = Node;
  // A node that never reached the tree is no record's.
  ScopeExit Forget([&] {
    // Forget is declared after Hold and therefore runs before it, so the node can still be read
    // here.
    if (!Node->Parent())
      FNodeOfRec.erase(MemRecord);
  });
  const Integer N = Parent->NodesCount();
  TRecordsListEh* List = MemRecord->RecordsList();
  // Records that arrive in storage order go to the end without a walk over the children. With a
  // sort order the place has to come from OrderedPlace.
  const bool Last = FRecordsViewEh->SortOrder().isEmpty() &&
                    (MemRecord->Index() == List->Count() - 1 || N == 0 ||
                     Parent->GetNodeItem(N - 1)->Rec()->Index() < MemRecord->Index());
  const Integer Place = Last ? N : OrderedPlace(Parent, Node, false);
  if (Place >= N)
    AddNode(Node, Parent, naAddChildEh, true);
  else
    AddNode(Node, Parent->GetNodeItem(Place), naInsertEh, true);
  Hold.Release();
  SetNewNodeState(Node, FDefaultNodeExpanded, FDefaultNodeHasChildren);
  return Node;
}

// A new node's state is no expansion the user made: no expanding events.
void TMemoryTreeListEh::SetNewNodeState(TMemRecViewEh* Node, bool Expanded, bool HasChildren)
{
  Node->FLockUpdate = true;
  Node->SetExpanded(Expanded);
  Node->FLockUpdate = false;
  Node->SetNodeHasVisibleChildren(HasChildren);
  FVisibleItemsObsolete = true;
}

TMemRecViewEh* TMemoryTreeListEh::AddChildAtKey(const String& Name, const String& KeyFieldNames,
                                                TMemoryRecordEh* MemRecord, const String& ParentFieldNames)
{
  (void)KeyFieldNames;
  (void)ParentFieldNames;
  // The field name parameters are ignored: the view's column indexes, kept by UpdateFields, say
  // where the key and the parent value are.
  const Variant Ref = ParentOf(MemRecord);
  TMemRecViewEh* Parent = nullptr;
  bool ReplaceTop = false;
  // Records delivered parent before child rarely need a search: the chain
  // of the last inserted nodes usually holds the parent.
  if (!Ref.IsNull() && FInsertedNodeStack.size() >= 2) {
    TMemRecViewEh* Top = FInsertedNodeStack.back();
    TMemRecViewEh* Below = FInsertedNodeStack[FInsertedNodeStack.size() - 2];
    // The stack runs from older nodes to the last one added. With A, B on it, a child of A takes
    // the place of B and leaves A, C; a child of B is pushed and gives A, B, C. For anything else
    // both are dropped and older nodes are tried until one has the key. Keys are compared each
    // time, so the stack need not be a single branch.
    if (KeysEqual(KeyOf(Below->Rec()), Ref)) {
      Parent = Below;
      ReplaceTop = true;
    } else if (KeysEqual(KeyOf(Top->Rec()), Ref)) {
      Parent = Top;
    } else {
      FInsertedNodeStack.resize(FInsertedNodeStack.size() - 2);
      while (!FInsertedNodeStack.empty()) {
        TMemRecViewEh* Candidate = FInsertedNodeStack.back();
        if (KeysEqual(KeyOf(Candidate->Rec()), Ref)) {
          Parent = Candidate;
          break;
        }
        FInsertedNodeStack.pop_back();
      }
    }
  }
  // Also the way taken for a null reference and while the stack holds fewer than two nodes.
  if (!Parent)
    Parent = GetParentNodeForRefValue(Ref);
  TMemRecViewEh* Node = AddChild(Name, Parent, MemRecord);
  if (FFullBuildCheck)
    AdoptWaitingChildren(Node);
  if (ReplaceTop)
    FInsertedNodeStack.back() = Node;
  else
    FInsertedNodeStack.push_back(Node);
  return Node;
}

// Nodes added before their parent hang at the root (or elsewhere); when the
// parent arrives they move under it, in storage order.
void TMemoryTreeListEh::AdoptWaitingChildren(TMemRecViewEh* Node)
{
  std::vector<TMemRecViewEh*> Waiting;
  GetChildNodesForKey(MemRoot(), Waiting, Node->Rec());
  // Taken off the list are nodes that already hang under Node, and those that Node itself hangs
  // under: moving one of these would cut a ring out of the tree.
  std::erase_if(Waiting, [&](TMemRecViewEh* Child) {
    return Child->NodeParent() == Node || Node->InSubtreeOf(Child);
  });
  std::sort(Waiting.begin(), Waiting.end(),
            [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec()->Index() < B->Rec()->Index(); });
  for (TMemRecViewEh* Child : Waiting)
    MoveTo(Child, Node, naAddChildEh, true);
}

TMemRecViewEh* TMemoryTreeListEh::UpdateParent(TMemRecViewEh* Node, const String& KeyFieldNames, bool ReIndex,
                                               TMemoryRecordEh* MemRecord, const String& ParentFieldNames)
{
  (void)KeyFieldNames;
  (void)ParentFieldNames;
  TMemRecViewEh* NewParent = GetParentNodeAtKey(nullptr, MemRecord);
  // A record naming itself as its parent stands at the top, as it does when
  // it is added so.
  if (NewParent == Node)
    NewParent = MemRoot();
  TMemRecViewEh* OldParent = Node->NodeParent();
  if (NewParent != OldParent) {
    // Place can equal the number of children. There is then no node to insert before, hence the
    // two ways of attaching.
    const Integer Place = OrderedPlace(NewParent, Node, true);
    if (Place >= NewParent->NodesCount())
      MoveTo(Node, NewParent, naAddChildEh, ReIndex);
    else
      MoveTo(Node, NewParent->GetNodeItem(Place), naInsertEh, ReIndex);
    return NewParent;
  }
  // In storage order a changed record keeps its place among its siblings, because its position in
  // the list is the same as before.
  if (FRecordsViewEh->SortOrder().isEmpty())
    return NewParent;
  const Integer Place = OrderedPlace(NewParent, Node, true);
  if (Place == Node->NodeIndex())
    return NewParent;
  // Taken out before it is put back: Place counts the siblings without Node, so it fits the list
  // as it is after the extraction.
  ExtractNode(Node, true);
  if (Place >= NewParent->NodesCount())
    AddNode(Node, NewParent, naAddChildEh, ReIndex);
  else
    AddNode(Node, NewParent->GetNodeItem(Place), naInsertEh, ReIndex);
  FVisibleItemsObsolete = true;
  return NewParent;
}

void TMemoryTreeListEh::UpdateNodeState(TMemRecViewEh* Node, bool IsUpdateParent)
{
  FVisibleItemsObsolete = true;
  if (!Node || Node == MemRoot())
    return;
  // A node with visible children is shown even if the filter refuses its record, so the path to a
  // match stays open. A node without them is judged by the filter.
  if (!Node->GetHasVisibleChildren())
    Node->SetVisible(FRecordsViewEh->IsRecordInFilter(Node->Rec(), Node->Rec()->Index()));
  else
    Node->SetVisible(true);
  if (FRecordsViewEh->OnCalcLookupBuffer && !RaiseEvent(this, FRecordsViewEh->OnCalcLookupBuffer, Node->Rec(), Node))
    return;
  TMemRecViewEh* Parent = Node->NodeParent();
  // Climbs while child and parent differ in visibility and stops where they agree, which spares
  // the walk to the root after most changes.
  if (IsUpdateParent && Parent && Parent != MemRoot() && Parent->NodeVisible() != Node->NodeVisible())
    UpdateNodeState(Parent, true);
}

void TMemoryTreeListEh::UpdateNodesState(TMemRecViewEh* Parent)
{
  TMemRecViewEh* Start = Parent ? Parent : MemRoot();
  for (Integer I = 0; I < Start->NodesCount(); ++I) {
    // Children go before the node, because UpdateNodeState asks whether the node has visible ones.
    // It is told not to climb, since this walk reaches the parents by itself.
    UpdateNodesState(Start->GetNodeItem(I));
    UpdateNodeState(Start->GetNodeItem(I), false);
  }
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::SpreadVisibility(TMemRecViewEh* Node)
{
  TMemRecViewEh* Start = Node ? Node : MemRoot();
  for (Integer I = 0; I < Start->NodesCount(); ++I) {
    TMemRecViewEh* Child = Start->GetNodeItem(I);
    if (!Child->NodeVisible())
      continue;
    // A visible node without visible children passed the filter itself, so everything below it is
    // shown. One with visible children may be there just for their sake, so the walk goes on among
    // them. This reads the state left by UpdateNodesState, which has to run first.
    if (Child->GetHasVisibleChildren()) {
      SpreadVisibility(Child);
      continue;
    }
    const std::function<void(TMemRecViewEh*)> ShowAll = [&](TMemRecViewEh* N) {
      for (Integer J = 0; J < N->NodesCount(); ++J) {
        N->GetNodeItem(J)->SetVisible(true);
        ShowAll(N->GetNodeItem(J));
      }
    };
    ShowAll(Child);
  }
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::CollectVisible(TMemRecViewEh* Node, bool ThroughCollapsed, std::vector<TMemRecViewEh*>& Out)
{
  for (Integer I = 0; I < Node->NodesCount(); ++I) {
    TMemRecViewEh* Child = Node->GetNodeItem(I);
    // A hidden node hides all that lies below it, whatever those nodes say of themselves. A
    // collapsed node is listed, but its children follow only when ThroughCollapsed is set.
    if (!Child->NodeVisible())
      continue;
    Out.push_back(Child);
    if (ThroughCollapsed || Child->NodeExpanded())
      CollectVisible(Child, ThroughCollapsed, Out);
  }
}

void TMemoryTreeListEh::BuildVisibleItems()
{
  // Three lists of one tree. With A collapsed over a visible B and a hidden C beside A, the rows
  // are A, the list through collapsed nodes is A, B, and the flat list is A, B, C with the indexes
  // 0, 1, 2. The mark is cleared last, when all three are complete.
  FVisibleExpandedItems.clear();
  FVisibleItems.clear();
  FFlatListItems.clear();
  CollectVisible(MemRoot(), false, FVisibleExpandedItems);
  CollectVisible(MemRoot(), true, FVisibleItems);
  const std::function<void(TMemRecViewEh*)> All = [&](TMemRecViewEh* N) {
    for (Integer I = 0; I < N->NodesCount(); ++I) {
      TMemRecViewEh* Child = N->GetNodeItem(I);
      Child->FInSortedListIndex = Integer(FFlatListItems.size());
      FFlatListItems.push_back(Child);
      All(Child);
    }
  };
  All(MemRoot());
  FVisibleItemsObsolete = false;
}

TMemRecViewEh* TMemoryTreeListEh::GetVisibleExpandedItem(Integer Index)
{
  // Built on demand, so a run of changes costs one rebuild at the next question. An index out of
  // range answers null, which GetRecordView turns into an exception.
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Index >= 0 && Index < Integer(FVisibleExpandedItems.size()) ? FVisibleExpandedItems[size_t(Index)] : nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetAccountableItem(Integer Index)
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Index >= 0 && Index < Integer(FVisibleItems.size()) ? FVisibleItems[size_t(Index)] : nullptr;
}

TMemRecViewEh* TMemoryTreeListEh::GetFlatListItem(Integer Index)
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Index >= 0 && Index < Integer(FFlatListItems.size()) ? FFlatListItems[size_t(Index)] : nullptr;
}

Integer TMemoryTreeListEh::VisibleExpandedCount()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Integer(FVisibleExpandedItems.size());
}

Integer TMemoryTreeListEh::AccountableCount()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Integer(FVisibleItems.size());
}

Integer TMemoryTreeListEh::FlatListCount()
{
  if (FVisibleItemsObsolete)
    BuildVisibleItems();
  return Integer(FFlatListItems.size());
}

void TMemoryTreeListEh::SetSortOrder(const String& Value)
{
  if (Value == FSortOrder)
    return;
  std::unique_ptr<TObject> List;
  if (!Value.isEmpty() && FRecordsViewEh->OnParseOrderByStr)
    RaiseEventAnswer(this, List, FRecordsViewEh->OnParseOrderByStr, Value);
  // Moved in after the parser has returned, so an order whose parsing raises leaves the old one in
  // force.
  FOrderByList = std::move(List);
  FSortOrder = Value;
  Resort();
}

void TMemoryTreeListEh::Resort()
{
  // The inherited sort is called on purpose: the SortData of this class would also raise the
  // view's list-changed event.
  inherited::SortData([this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) { return CompareTreeNodes(A, B, P); },
                      FOrderByList.get(), true);
  BuildVisibleItems();
}

Integer TMemoryTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* Rec1, TBaseTreeNodeEh* Rec2, TObject* ParamSort)
{
  (void)ParamSort;
  auto* A = static_cast<TMemRecViewEh*>(Rec1);
  auto* B = static_cast<TMemRecViewEh*>(Rec2);
  // Without an order all nodes compare equal. Otherwise the view's CompareRecords decides, so
  // siblings in the tree and rows of a flat view follow one rule, ties by storage position
  // included.
  if (FSortOrder.isEmpty() && FRecordsViewEh->SortOrder().isEmpty())
    return 0;
  return FRecordsViewEh->CompareRecords(A->Rec(), B->Rec());
}

void TMemoryTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode,
                               bool ReIndex)
{
  inherited::MoveTo(Node, Destination, Mode, ReIndex);
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse)
{
  inherited::SortData(CompareProg, ParamSort, ARecurse);
  // Built before the event is raised, so a listener that reads the rows at once gets the new
  // order.
  BuildVisibleItems();
  FRecordsViewEh->ViewDataEvent(nullptr, -1, rlnListChangedEh);
}
