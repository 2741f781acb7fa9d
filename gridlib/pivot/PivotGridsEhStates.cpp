// PivotGridsEhStates.cpp: the pivot engine's working memory tables (a sort
// that reports progress) and the key value states of a pivot field.
#include "gridlib/pivot/PivotGridsEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

// ---------------------------------------------------------------------------
// Working memory tables.

// The comparison is wrapped so that the call-back sees every step of the
// sort; the call-back throttles itself by the clock.
void TPivotRecordsListEh::QuickSort(Integer L, Integer R, TObject* ParamSort, const TCompareRecords& Compare,
                                    TObject* MemTable)
{
  // Only every 1024th comparison reports, because the mask 0x3FF is zero at 1024, 2048 and so on;
  // this keeps the cost of a call-back out of most comparisons.
  Integer Steps = 0;
  const TCompareRecords Counted = [&](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
    if ((++Steps & 0x3FF) == 0)
      CallBackProgress();
    return Compare(A, B, P);
  };
  inherited::QuickSort(L, R, ParamSort, Counted, MemTable);
  // A sort with fewer than 1024 comparisons still reports once, here at its end.
  CallBackProgress();
}

// Passes the step up from list to table data to table, where MTCallBackProgress raises the event.
// If the data is of another class the cast gives null and nothing is reported.
void TPivotRecordsListEh::CallBackProgress()
{
  auto* Data = dynamic_cast<TPivotMemTableDataEh*>(MemTableData());
  if (Data && Data->FCallBackProgress)
    Data->FCallBackProgress(Data);
}

// This override is what makes a pivot table sort with progress: the records list made here carries
// the QuickSort above.
TRecordsListEh* TPivotMemTableDataEh::CreateRecordsList()
{
  return new TPivotRecordsListEh(this);
}

std::unique_ptr<TMemTableDataEh> TPivotMemTableEh::CreateMemTableData()
{
  auto Data = std::make_unique<TPivotMemTableDataEh>(nullptr);
  // The lambda keeps a bare pointer to this table, so the data must not report progress after the
  // table is gone.
  Data->FCallBackProgress = [this](TObject* Sender) { MTCallBackProgress(Sender); };
  return Data;
}

void TPivotMemTableEh::MTCallBackProgress(TObject* Sender)
{
  (void)Sender;
  if (FOnCallBackProgress)
    RaiseEvent(this, FOnCallBackProgress, this);
}

// Rebuilds the table from nothing: it is closed and its old field definitions are dropped before
// the new ones go in.
void TPivotMemTableEh::CreateStruct(const std::vector<TColumnDefEh>& Columns)
{
  Close();
  FieldDefs()->Clear();
  for (const TColumnDefEh& C : Columns)
    FieldDefs()->Add(C.Name, C.DataType, C.Size);
  CreateDataSet();
  // Labels need a second pass because they are set on the fields, which are looked up by name
  // after CreateDataSet.
  for (const TColumnDefEh& C : Columns)
    if (!C.DisplayLabel.isEmpty())
      FieldByName(C.Name)->SetDisplayLabel(C.DisplayLabel);
}

// Values go in by position, so their order must match the columns given to CreateStruct. Columns
// past the end of Values are left as NewRecord made them.
void TPivotMemTableEh::AppendValues(const std::vector<Variant>& Values)
{
  TRecordsListEh* List = MemTableData()->RecordsList();
  TMemoryRecordEh* Rec = List->NewRecord();
  try {
    for (size_t I = 0; I < Values.size(); ++I)
      Rec->SetDataValue(Integer(I), dvvValueEh, Values[I]);
    List->AddRecord(Rec);
  } catch (...) {
    // A failure before the record joined the list leaves it to this method to discard; once
    // attached it belongs to the list and must not be cancelled here.
    if (!Rec->Attached())
      Rec->Cancel();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Key value states.

TPivotKeyValueStateEh::TPivotKeyValueStateEh(TCollection* Collection) : TCollectionItem(nullptr)
{
  // The base is built without a collection and the state joins only here, when its own fields
  // exist, so whatever joining sets off meets a complete object.
  SetCollection(Collection);
}

TPivotKeyValueStateEh::~TPivotKeyValueStateEh()
{
  LeaveCollection();
}

// Makes a state that belongs to no list, so List() is null and SetVisible changes the flag without
// any recount. The caller owns it.
std::unique_ptr<TPivotKeyValueStateEh> TPivotKeyValueStateEh::CreateApart(const Variant& KeyValue)
{
  auto State = std::make_unique<TPivotKeyValueStateEh>(nullptr);
  State->FKeyValue = KeyValue;
  return State;
}

TPivotKeyValueStatesEh* TPivotKeyValueStateEh::List() const
{
  return static_cast<TPivotKeyValueStatesEh*>(Collection());
}

void TPivotKeyValueStateEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  // Showing one key doesn't prove that no other is hidden, so the whole list is scanned again.
  FVisible = Value;
  if (List())
    List()->CheckHaveHiddenKeys();
}

TPivotKeyValueStatesEh::TPivotKeyValueStatesEh(TPivotFieldEh* APivotField)
  : TCollection(TPivotKeyValueStateEh::StaticClass()), FPivotField(APivotField)
{
}

TPivotKeyValueStatesEh::~TPivotKeyValueStatesEh()
{
  // The collection's change reaches its owner.
  RunReportingErrors(this, [this] { Clear(); });
}

// The new state goes to the end, not to its sorted place. BinarySearch needs ascending keys, so
// callers must add them in that order.
TPivotKeyValueStateEh* TPivotKeyValueStatesEh::Add(const Variant& KeyValue)
{
  TPivotKeyValueStateEh* State = Add();
  State->SetKeyValue(KeyValue);
  return State;
}

void TPivotKeyValueStatesEh::EndUpdate()
{
  // The inherited call comes first so that the update count has already dropped; in a nested
  // update it is still above zero and the scan waits for the outermost EndUpdate.
  inherited::EndUpdate();
  CheckHaveHiddenKeys();
}

// The list's own order, so Null and Unassigned keys are found like the rest.
Integer TPivotKeyValueStatesEh::BinarySearch(const Variant& KeyValue) const
{
  // Needs the states in ascending key order. With keys 2, 4, 6, 8 and 6 sought, M is 1 (4 is too
  // small), L becomes 2, M is 2 and 2 is returned. An empty list gives H = -1 and so -1 at once.
  Integer L = 0;
  Integer H = Count() - 1;
  while (L <= H) {
    const Integer M = L + (H - L) / 2;
    const int R = ComparePivotKeyValuesEh(GetItem(M)->KeyValue(), KeyValue);
    if (R == 0)
      return M;
    if (R < 0)
      L = M + 1;
    else
      H = M - 1;
  }
  return -1;
}

TPivotKeyValueStateEh* TPivotKeyValueStatesEh::GetItemByKeyValue(const Variant& KeyValue) const
{
  const Integer I = BinarySearch(KeyValue);
  return I < 0 ? nullptr : GetItem(I);
}

void TPivotKeyValueStatesEh::CheckHaveHiddenKeys()
{
  if (UpdateCount() > 0)
    return;
  FHaveHiddenKeys = false;
  for (Integer I = 0; I < Count(); ++I)
    if (!GetItem(I)->Visible()) {
      FHaveHiddenKeys = true;
      return;
    }
}

namespace {

enum class TKeyKindEh { None, Int, Float, Text, Mixed };

// Groups the types that can share one hash key: integers by Int64, floats and dates by their
// double. A type not listed counts as Mixed, which sends the whole column to DistinctBySort.
TKeyKindEh KeyKindOf(const Variant& V)
{
  switch (V.VType()) {
  case varEmpty:
  case varNull: return TKeyKindEh::None;
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64: return TKeyKindEh::Int;
  case varSingle:
  case varDouble:
  case varDate: return TKeyKindEh::Float;
  case varUString: return TKeyKindEh::Text;
  default: return TKeyKindEh::Mixed;
  }
}

// Null and empty values don't affect the kind: 1, Null, 2 is Int, while 1, 2.5 is Mixed. A column
// with nothing else stays None.
TKeyKindEh ColumnKeyKind(const std::vector<Variant>& Values)
{
  TKeyKindEh Kind = TKeyKindEh::None;
  for (const Variant& V : Values) {
    const TKeyKindEh K = KeyKindOf(V);
    if (K == TKeyKindEh::None || K == Kind)
      continue;
    if (Kind != TKeyKindEh::None || K == TKeyKindEh::Mixed)
      return TKeyKindEh::Mixed;
    Kind = K;
  }
  return Kind;
}

// The distinct values of a column in key order, and the distinct index of
// each value. Columns of one kind are deduplicated by hashing first, so the
// (possibly costly) key order sorts only the distinct values.
template <class TKey, class FKeyOf>
void DistinctByHash(const std::vector<Variant>& Values, FKeyOf KeyOf, std::vector<Variant>& Distinct,
                    std::vector<Integer>& Codes)
{
  std::unordered_map<TKey, Integer> Seen;
  Integer NullCode = -1;
  Integer EmptyCode = -1;
  Codes.resize(Values.size());
  for (size_t I = 0; I < Values.size(); ++I) {
    const Variant& V = Values[I];
    // Null and empty each get a code of their own outside the hash, so they are never converted by
    // KeyOf and merged with a real key.
    Integer* Special = V.IsNull() ? &NullCode : V.IsEmpty() ? &EmptyCode : nullptr;
    if (Special) {
      if (*Special < 0) {
        *Special = Integer(Distinct.size());
        Distinct.push_back(V);
      }
      Codes[I] = *Special;
      continue;
    }
    auto [It, Added] = Seen.try_emplace(KeyOf(V), Integer(Distinct.size()));
    if (Added)
      Distinct.push_back(V);
    Codes[I] = It->second;
  }
  std::vector<Integer> Order(Distinct.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(),
            [&](Integer A, Integer B) { return ComparePivotKeyValuesEh(Distinct[size_t(A)], Distinct[size_t(B)]) < 0; });
  // Rank inverts Order, turning first-seen codes into sorted ones. Values 30, 10, 30, 20 give
  // Distinct 30, 10, 20 and Codes 0, 1, 0, 2; Order is 1, 2, 0, Rank is 2, 0, 1, and Codes end as
  // 2, 0, 2, 1.
  std::vector<Integer> Rank(Distinct.size());
  std::vector<Variant> Sorted(Distinct.size());
  for (size_t R = 0; R < Order.size(); ++R) {
    Rank[size_t(Order[R])] = Integer(R);
    Sorted[R] = Distinct[size_t(Order[R])];
  }
  Distinct = std::move(Sorted);
  for (Integer& C : Codes)
    C = Rank[size_t(C)];
}

// Sorts row indexes rather than values, so equal keys become neighbours and each row's code can be
// written back to its place. Values 20, 10, 20 give Order 1, 0, 2, Distinct 10, 20 and Codes 1, 0,
// 1. Distinct must come in empty.
void DistinctBySort(const std::vector<Variant>& Values, std::vector<Variant>& Distinct, std::vector<Integer>& Codes)
{
  std::vector<Integer> Order(Values.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](Integer A, Integer B) { return ComparePivotKeyValuesEh(Values[size_t(A)], Values[size_t(B)]) < 0; });
  Codes.resize(Values.size());
  for (Integer I : Order) {
    const Variant& V = Values[size_t(I)];
    if (Distinct.empty() || ComparePivotKeyValuesEh(Distinct.back(), V) != 0)
      Distinct.push_back(V);
    Codes[size_t(I)] = Integer(Distinct.size()) - 1;
  }
}

Int64 DoubleBits(double D)
{
  if (D == 0)
    D = 0;   // -0 and 0 are one key
  Int64 Bits;
  // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
  // cast would.
  std::memcpy(&Bits, &D, sizeof Bits);
  return Bits;
}

} // namespace

// Brings the states in line with the column's present values and records, for each source record,
// the index of its key's state. A field name that isn't found makes every record count as Null.
void TPivotKeyValueStatesEh::UpdateData(TCustomMemTableEh* SourceTable, const String& FieldName)
{
  TRecordsListEh* List = SourceTable->MemTableData()->RecordsList();
  const Integer Col = SourceTable->MemTableData()->DataStruct()->FieldIndex(FieldName);
  std::vector<Variant> Values;
  Values.reserve(size_t(List->Count()));
  for (TMemoryRecordEh* Rec : List->Recs())
    Values.push_back(Col >= 0 ? Rec->Value(Col) : Variant(Null));

  std::vector<Variant> Distinct;
  std::vector<Integer> Codes;
  switch (ColumnKeyKind(Values)) {
  case TKeyKindEh::Int:
    DistinctByHash<Int64>(Values, [](const Variant& V) { return V.AsInt64(); }, Distinct, Codes);
    break;
  case TKeyKindEh::Float:
    DistinctByHash<Int64>(Values, [](const Variant& V) { return DoubleBits(V.AsDouble()); }, Distinct, Codes);
    break;
  case TKeyKindEh::Text:
    DistinctByHash<String>(Values, [](const Variant& V) { return V.AsString(); }, Distinct, Codes);
    break;
  default:
    DistinctBySort(Values, Distinct, Codes);
    break;
  }

  // Merge: states whose key remains keep their flags; the others go.
  std::vector<std::unique_ptr<TPivotKeyValueStateEh>> Detached(static_cast<size_t>(Count()));
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  // Going from last to first keeps the remaining indexes valid while items leave, and Detached
  // still receives them in their old order.
  for (Integer I = Count() - 1; I >= 0; --I) {
    TPivotKeyValueStateEh* State = GetItem(I);
    State->SetCollection(nullptr);
    Detached[size_t(I)].reset(State);
  }
  // Both sides ascend, so one pass is enough. With old keys 10, 20, 40 and new keys 20, 30, state
  // 10 is passed over, 20 is reattached with its flags, 30 is added, and 10 and 40 are freed with
  // Detached.
  std::vector<Integer> NewIndexOf(Distinct.size());
  size_t D = 0;
  for (size_t V = 0; V < Distinct.size(); ++V) {
    while (D < Detached.size() && ComparePivotKeyValuesEh(Detached[D]->KeyValue(), Distinct[V]) < 0)
      ++D;
    if (D < Detached.size() && ComparePivotKeyValuesEh(Detached[D]->KeyValue(), Distinct[V]) == 0) {
      Detached[D]->SetCollection(this);
      Detached[D].release();
      ++D;
    } else {
      Add(Distinct[V]);
    }
    // Holds because the list was emptied first and both branches append.
    NewIndexOf[V] = Count() - 1;
  }
  for (Integer& C : Codes)
    C = NewIndexOf[size_t(C)];
  FRecordKeyIndexes = std::move(Codes);
}

// Copies the flags for keys found on both sides; keys only in AList are ignored and states only in
// this list keep their flags. Both lists must be in key order.
void TPivotKeyValueStatesEh::UpdateStateFromSortedList(const std::vector<std::unique_ptr<TPivotKeyValueStateEh>>& AList)
{
  // Without the update bracket each SetVisible that changes a flag would scan the whole list for
  // hidden keys.
  BeginUpdate();
  {
    ScopeExit Done([&] { EndUpdate(); });
    size_t L = 0;
    Integer S = 0;
    while (L < AList.size() && S < Count()) {
      const int R = ComparePivotKeyValuesEh(AList[L]->KeyValue(), GetItem(S)->KeyValue());
      if (R < 0) {
        ++L;
      } else if (R > 0) {
        ++S;
      } else {
        GetItem(S)->SetExpanded(AList[L]->Expanded());
        GetItem(S)->SetVisible(AList[L]->Visible());
        ++L;
        ++S;
      }
    }
  }
}
