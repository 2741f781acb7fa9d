// MemTableEh.cpp: the memory table's record buffers, field data, cursor and
// bookmarks, opening and structure, instant reading and its interface for
// grids.
#include "gridlib/memtable/MemTableEh.h"

#include "gridlib/foundation/ExactSumEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// Internally calculated fields are not counted here: they have a storage column, so they follow
// the paths of data fields.
bool IsCalcOrLookup(const TField* Field)
{
  return Field->FieldKind() == fkCalculated || Field->FieldKind() == fkLookup;
}

// The storage column of a dataset field, -1 for fields not stored.
Integer StorageIndex(const TField* Field)
{
  // Field numbers start at 1 and InternalInitFieldDefs gives them in column order, so field number
  // 3 reads column 2 of a record.
  return Field->FieldNo() > 0 ? Field->FieldNo() - 1 : -1;
}

bool NullOrEmpty(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

}  // namespace

// ---------------------------------------------------------------------------
// Sorted variant list.

bool TSortedVarlistEh::FindKeyValueIndex(const Variant& Value, Integer& Index) const
{
  // Binary search; the list must be in ascending order. On a miss Index is the place where the
  // value would go in. With 10, 20, 30 and a search for 25, the middle item 20 is less so L
  // becomes 2, then 30 is greater so H becomes 1, and Index is 2.
  Integer L = 0;
  Integer H = Count() - 1;
  while (L <= H) {
    const Integer I = (L + H) / 2;
    const TVariantRelationship C = CompareVarValuesEh(FItems[size_t(I)]->Value, Value);
    // Two values that have no order between them, neither less, equal nor greater, give the search
    // no half to go on with, so it stops with an error instead of returning a wrong place.
    if (C == vrNotEqual)
      throw Exception(QStringLiteral("TSortedVarlistEh.FindKeyValueIndex: values is not comparable."));
    if (C == vrLessThan) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == vrEqual) {
        Index = I;
        return true;
      }
    }
  }
  Index = L;
  return false;
}

bool TSortedVarlistEh::HasValue(const Variant& Value) const
{
  Integer I = 0;
  return FindKeyValueIndex(Value, I);
}

Integer TSortedVarlistEh::Add(std::unique_ptr<TSortedVarItemEh> Item)
{
  // The search is run for its insert position alone, and its result is ignored: an equal value is
  // accepted and goes in right before the equal item found. If the values cannot be compared the
  // search throws before the insert, and the list is unchanged.
  Integer I = 0;
  FindKeyValueIndex(Item->Value, I);
  FItems.insert(FItems.begin() + I, std::move(Item));
  return I;
}

// ---------------------------------------------------------------------------
// Blob stream and object-reference field.

TMemBlobStreamEh::TMemBlobStreamEh(TBlobField* Field, TBlobStreamMode Mode)
  : FField(Field), FDataSet(dynamic_cast<TCustomMemTableEh*>(Field->DataSet())), FFieldNo(Field->FieldNo() - 1)
{
  if (!FDataSet)
    DatabaseError(FmtText("Field '%s' has no dataset", {Field->DisplayName()}));
  // Without an active record the stream simply stays empty. This comes before the read-only and
  // state checks, so those errors are raised only where there is a record to write to.
  TMTRecBuf* Buf = nullptr;
  if (!FDataSet->GetActiveRecBuf(Buf))
    return;
  if (Mode != bmRead) {
    if (Field->ReadOnly())
      DatabaseError(FmtText(dbconsts::SFieldReadOnly, {Field->DisplayName()}), FDataSet);
    if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)
      DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), FDataSet);
  }
  // A stream opened for writing starts empty and counts as changed at once. Closing it with
  // nothing written therefore stores Null, which is how the field's old content is cleared.
  if (Mode == bmWrite) {
    FModified = true;
    return;
  }
  Variant V;
  if (!FDataSet->GetFieldValue(Field, V))
    return;
  // The bytes depend on the field: a byte array goes over as it is, a wide memo as UTF-16 (three
  // characters make six bytes), another memo through its own conversion, and the rest as UTF-8.
  // The destructor turns the bytes back with the matching rules, so the two chains must be changed
  // together.
  QByteArray Bytes;
  if (VarIsArray(V))
    Bytes = V.AsBytes();
  else if (Field->DataType() == ftWideMemo)
    Bytes = QByteArray(reinterpret_cast<const char*>(V.AsString().utf16()), V.AsString().size() * 2);
  else if (auto* Memo = dynamic_cast<TMemoField*>(Field))
    Bytes = Memo->TextToBytes(V.AsString());
  else
    Bytes = V.AsString().toUtf8();
  // The inherited Write is called so that loading the stored value does not set FModified, as this
  // class's own Write does; a stream that was only read must not write back. Writing moves the
  // position to the end, hence the seek to the start.
  inherited::Write(Bytes.constData(), Integer(Bytes.size()));
  Seek(0, soBeginning);
}

TMemBlobStreamEh::~TMemBlobStreamEh()
{
  // The content reaches the field here, when the stream is destroyed, and not at each Write. Until
  // then a reader of the field sees the old value.
  if (!FModified)
    return;
  // SetFieldData throws when the table has left its editing state, or when a check refuses the
  // value. An exception leaving a destructor would end the program, so the work runs inside
  // RunReportingErrors.
  RunReportingErrors(nullptr, [this] {
    const QByteArray Bytes = this->Bytes();
    // Empty content is stored as Null, not as an empty text or array. For a wide memo an odd last
    // byte is dropped by the division: seven bytes give three characters.
    Variant V = Null;
    if (!Bytes.isEmpty()) {
      if (FField->DataType() == ftWideMemo)
        V = Variant(QString::fromUtf16(reinterpret_cast<const char16_t*>(Bytes.constData()), Bytes.size() / 2));
      else if (auto* Memo = dynamic_cast<TMemoField*>(FField))
        V = Variant(Memo->BytesToText(Bytes));
      else
        V = Variant::FromBytes(Bytes);
    }
    // The value goes through SetFieldData, so the state check, the OnSetFieldValue handler and the
    // field change event apply to a blob as to other fields.
    FDataSet->SetFieldData(FField, V);
  });
}

Integer TMemBlobStreamEh::Write(const void* Buffer, Integer Count)
{
  const Integer N = inherited::Write(Buffer, Count);
  FModified = true;
  return N;
}

void TMemBlobStreamEh::SetSize(Int64 NewSize)
{
  inherited::SetSize(NewSize);
  FModified = true;
}

// The unknown data type is the mark of this field class: GetFieldClass answers ftUnknown with a
// TRefObjectField, so the two must stay in step.
TRefObjectField::TRefObjectField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftUnknown); }

TObject* TRefObjectField::Value() const
{
  auto* T = dynamic_cast<TCustomMemTableEh*>(DataSet());
  if (!T)
    DatabaseError(FmtText("Field '%s' has no dataset", {DisplayName()}), this);
  // A Null value reads as a null pointer, the same answer as when there is no active record; the
  // caller cannot tell the two apart.
  TObject* Obj = nullptr;
  T->GetFieldDataAsObject(const_cast<TRefObjectField*>(this), Obj);
  return Obj;
}

void TRefObjectField::SetValue(TObject* Value)
{
  auto* T = dynamic_cast<TCustomMemTableEh*>(DataSet());
  if (!T)
    DatabaseError(FmtText("Field '%s' has no dataset", {DisplayName()}), this);
  T->SetFieldDataAsObject(this, Value);
}

Variant TRefObjectField::GetAsVariant() const
{
  Variant V;
  RefObjectToVarEh(Value(), V);
  return V;
}

// Null and empty both clear the reference. The null pointer is turned into a stored Null again by
// SetFieldDataAsObject.
void TRefObjectField::SetVarValue(const Variant& V) { SetValue(NullOrEmpty(V) ? nullptr : VarToRefObjectEh(V)); }

// ---------------------------------------------------------------------------
// Record buffers.

TBookmark BookmarkDataToBytes(const TBookmarkDataEh& Data)
{
  // The bookmark is a plain image of the structure. Two bookmarks of one record can differ in
  // their bytes, because the row numbers in them are those of the moment they were taken; compare
  // them with CompareBookmarks, which brings the rows up to date first.
  return TBookmark(reinterpret_cast<const char*>(&Data), sizeof Data);
}

TBookmarkDataEh BytesToBookmarkData(const TBookmark& Bytes)
{
  TBookmarkDataEh D;
  // The length is checked before the copy, so bytes of another length give default data instead of
  // a read past their end.
  if (Bytes.size() == sizeof D)
    std::memcpy(&D, Bytes.constData(), sizeof D);
  return D;
}

void TMTRecBuf::GetValue(TField* Field, Variant& Value) const
{
  // Three sources are tried in turn: the stored record while the buffer still reads through to it,
  // the view entry's cache for calculated and lookup fields, and last the buffer's own values. The
  // record is addressed by storage column, the other two by the field's place in the field list,
  // and these numbers need not agree.
  const Integer Slot = StorageIndex(Field);
  if (UseMemRec && MemRec && Slot >= 0 && Slot < MemRec->ValueCount()) {
    Value = MemRec->Value(Slot);
    return;
  }
  const Integer I = Field->Index();
  if (UseMemRec && RecView && IsCalcOrLookup(Field)) {
    const auto& Lookup = RecView->LookupBuffer();
    if (I >= 0 && I < Integer(Lookup.size())) {
      Value = Lookup[size_t(I)];
      return;
    }
  }
  Value = I >= 0 && I < Integer(Values.size()) ? Values[size_t(I)] : Variant(Null);
}

void TMTRecBuf::SetValue(TField* Field, const Variant& Value)
{
  // A calculated or lookup value written while the buffer reads through goes into the view entry's
  // cache and also into the buffer's own slot below, and the buffer stays attached to its record.
  // A write to another field detaches the buffer first.
  const Integer I = Field->Index();
  if (IsCalcOrLookup(Field) && UseMemRec) {
    if (RecView) {
      auto& Lookup = RecView->LookupBuffer();
      if (I >= 0 && I < Integer(Lookup.size()))
        Lookup[size_t(I)] = Value;
    }
  } else if (UseMemRec) {
    // Copy on the first write: the buffer stops reading the record.
    if (MemRec && Field->DataSet()) {
      // The stored values are taken over before UseMemRec is cleared. Without this the fields not
      // being written would read as whatever the buffer last held, mostly Null, once the record is
      // no longer consulted.
      for (TField* F : *Field->DataSet()->Fields()) {
        const Integer Slot = StorageIndex(F);
        if (Slot >= 0 && Slot < MemRec->ValueCount() && F->Index() < Integer(Values.size()))
          Values[size_t(F->Index())] = MemRec->Value(Slot);
      }
    }
    // From here the edit lives in the buffer alone and the stored record stays as it was until the
    // values are copied to it. MemRec is kept, as GetOldValue still needs it.
    UseMemRec = false;
  }
  if (I >= 0 && I < Integer(Values.size()))
    Values[size_t(I)] = Value;
}

void TMTRecBuf::GetOldValue(TField* Field, Variant& Value) const
{
  // The old value of a stored field comes from the record even after the buffer was detached by an
  // edit: its saved old data if it has some, otherwise its present value, which the edit has not
  // touched. A field without a column has no such history and gives the buffer's value.
  const Integer Slot = StorageIndex(Field);
  if (MemRec && Slot >= 0) {
    if (MemRec->HasOldData())
      Value = MemRec->GetDataValue(Slot, dvvOldValueEh);
    else
      Value = MemRec->Value(Slot);
    return;
  }
  const Integer I = Field->Index();
  Value = I >= 0 && I < Integer(Values.size()) ? Values[size_t(I)] : Variant(Null);
}

void TMTRecBuf::SetLength(Integer Len)
{
  // The buffer is cleared even when the length is already right, so callers can rely on Null in
  // each slot afterwards. A negative length counts as zero.
  if (Len != Integer(Values.size()))
    Values.resize(size_t(std::max(Len, 0)));
  Clear();
}

void TMTRecBuf::Clear()
{
  // Most slots are Null already: an instant read clears a buffer per record.
  for (Variant& V : Values)
    if (!V.IsNull())
      V = Variant(Null);
}

TMTRecBuf* TCustomMemTableEh::RecBuf(TRecordBuffer Buffer) const
{
  // A handle is the buffer's position in the cache plus one, which leaves 0 free to mean no
  // buffer: handle 1 is element 0. The cache holds pointers, so a TMTRecBuf keeps its address when
  // the cache grows.
  if (Buffer <= 0 || Buffer > NativeInt(FRecordCache.size()))
    return nullptr;
  return FRecordCache[size_t(Buffer - 1)].get();
}

TRecordBuffer TCustomMemTableEh::AllocRecordBuffer()
{
  // FFirstFreeRecBuf is a hint: no free slot lies before it, so the search may start there. It is
  // limited to the cache's size because freeing can shorten the cache. If slots 0 to 2 are taken
  // and slot 1 is freed, the hint is 1 and the next call returns handle 2.
  size_t I = std::min(FFirstFreeRecBuf, FRecordCache.size());
  while (I < FRecordCache.size() && FRecordCache[I]->InUse)
    ++I;
  if (I == FRecordCache.size())
    FRecordCache.push_back(std::make_unique<TMTRecBuf>());
  TMTRecBuf* B = FRecordCache[I].get();
  B->InUse = true;
  FFirstFreeRecBuf = I + 1;
  // The number -2 keeps a buffer that was not filled yet apart from -1, the number of a new
  // record, which InstantReadViewRow tests for.
  B->RecordNumber = -2;
  B->SetLength(FieldCount());
  return TRecordBuffer(I + 1);
}

void TCustomMemTableEh::FreeRecordBuffer(TRecordBuffer& Buffer)
{
  TMTRecBuf* B = RecBuf(Buffer);
  if (!B) {
    Buffer = 0;
    return;
  }
  FFirstFreeRecBuf = std::min(FFirstFreeRecBuf, size_t(Buffer - 1));
  // Handles are positions, so only the last slot may be dropped; removing one in the middle would
  // shift the handles after it. Two slots beyond BufferCount are kept for reuse: with 10 buffers a
  // cache of 13 loses its last slot, a cache of 12 does not. A slot that stays is emptied, so that
  // it holds no pointer to a record or view entry.
  if (size_t(Buffer) == FRecordCache.size() && BufferCount() < Integer(FRecordCache.size()) - 2) {
    FRecordCache.pop_back();
  } else {
    B->InUse = false;
    B->RecordNumber = -1;
    B->Clear();
    B->RecView = nullptr;
    B->MemRec = nullptr;
    B->UseMemRec = false;
  }
  Buffer = 0;
}

void TCustomMemTableEh::InternalInitRecord(TRecordBuffer Buffer)
{
  TMTRecBuf* B = RecBuf(Buffer);
  // The buffer is left blank and tied to no record. It is resized here because the number of
  // fields may have changed since the buffer was allocated.
  if (Integer(B->Values.size()) != FieldCount())
    B->Values.resize(size_t(FieldCount()));
  B->Clear();
  B->RecView = nullptr;
  B->MemRec = nullptr;
  B->UseMemRec = false;
}

void TCustomMemTableEh::InitRecord(TRecordBuffer Buffer)
{
  inherited::InitRecord(Buffer);
  TMTRecBuf* B = RecBuf(Buffer);
  B->BookmarkData = TBookmarkDataEh();
  B->BookmarkFlag = bfInserted;
  // A new record has no row in the view yet. The -1 makes GetRecNo answer 0 for it and lets
  // InstantReadViewRow recognise it.
  B->RecordNumber = -1;
  // What the node of the new record gets unless asked otherwise before it
  // is posted.
  const TMemoryTreeListEh* Tree = FRecordsView->MemoryTreeList();
  B->NewTreeNodeExpanded = Tree && Tree->DefaultNodeExpanded();
  B->NewTreeNodeHasChildren = Tree && Tree->DefaultNodeHasChildren();
}

void TCustomMemTableEh::FillRecBuf(TMemoryRecordEh* Rec, Integer Row, TRecordBuffer Buffer)
{
  TMTRecBuf* B = RecBuf(Buffer);
  // SetLength is needed only after the field count changed. Otherwise the old own values may stay,
  // since the buffer is about to read through to the record.
  if (Integer(B->Values.size()) != FieldCount())
    B->SetLength(FieldCount());
  B->RecordNumber = Row;
  B->BookmarkFlag = bfCurrent;
  B->MemRec = Rec;
  // The record's id is what finds the record again; the row kept with it is a shortcut that
  // UpdateBookmarkIndexes verifies before using it.
  B->BookmarkData.RecId = Rec ? Rec->RecordId() : 0;
  B->BookmarkData.RecViewIndex = Row;
  // The view entry keeps the calculated and lookup values of its record, so
  // a row read again does not compute them again. Without an entry, the
  // row's place in the sorted list is read from the view (Rec is the row's).
  const bool KeepsEntry = ViewKeepsEntries();
  TMemRecViewEh* Entry = KeepsEntry ? ViewEntryAtRow(Row) : nullptr;
  const bool InView = Row >= 0 && Row < FRecordsView->ViewItemsCount();
  B->BookmarkData.InSortedListIndex = Entry                    ? Entry->InSortedListIndex()
                                      : !KeepsEntry && InView ? FRecordsView->IndexOfSortedListRec(Rec)
                                                              : -1;
  B->RecView = Entry;
  B->UseMemRec = true;
  // Values are computed when there is no entry to keep them or its cache is still empty. The call
  // that follows must come last: calculation reads the record through this buffer, so MemRec,
  // RecView and UseMemRec have to be set by then.
  B->NeedUpdateCalcFields = !B->RecView || B->RecView->LookupBuffer().empty();
  GetCalcFields(Buffer);
}

void TCustomMemTableEh::CopyRecBuf(const TMTRecBuf& Source, TMTRecBuf& Dest) const
{
  // InUse belongs to the destination's slot in the cache and not to the record shown. Copying it
  // could mark a slot as free while its handle is still held.
  const bool InUse = Dest.InUse;
  Dest.BookmarkData = Source.BookmarkData;
  Dest.BookmarkFlag = Source.BookmarkFlag;
  Dest.RecordStatus = Source.RecordStatus;
  Dest.RecordNumber = Source.RecordNumber;
  Dest.NewTreeNodeExpanded = Source.NewTreeNodeExpanded;
  Dest.NewTreeNodeHasChildren = Source.NewTreeNodeHasChildren;
  Dest.RecView = Source.RecView;
  Dest.MemRec = Source.MemRec;
  Dest.Values = Source.Values;
  Dest.UseMemRec = Source.UseMemRec;
  Dest.NeedUpdateCalcFields = Source.NeedUpdateCalcFields;
  Dest.InUse = InUse;
}

void TCustomMemTableEh::CopyRecBufToRecord(TMTRecBuf* Buffer, TMemoryRecordEh* Rec)
{
  if (State() == dsFilter)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  // Values are read through GetValue, so an edited buffer gives its edits and an untouched one the
  // record's own values. Calculated and lookup fields are passed over, as they have no column to
  // go to.
  for (TField* F : *Fields()) {
    const Integer Slot = StorageIndex(F);
    if (Slot < 0 || (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc))
      continue;
    Variant V;
    Buffer->GetValue(F, V);
    Rec->SetDataValue(Slot, dvvValueEh, V);
  }
}

bool TCustomMemTableEh::GetActiveRecBuf(TMTRecBuf*& RecBufOut, bool IgnoreInstantRead) const
{
  RecBufOut = nullptr;
  // A row being read takes precedence over the dataset's state, so field reads inside
  // InstantReadEnter and InstantReadLeave see that row. Writers pass IgnoreInstantRead, so that an
  // assignment made meanwhile goes to the record being edited and not to the temporary copy of the
  // row.
  if (FInstantReadMode && !IgnoreInstantRead) {
    RecBufOut = RecBuf(FInstantBuffers.back());
    return RecBufOut != nullptr;
  }
  TRecordBuffer B = 0;
  // The state decides whose values a field shows. An empty table still has an active buffer but no
  // record in it, hence the IsEmpty tests. During internal calculation the top instant buffer is
  // used even when IgnoreInstantRead is set, because the results must be written there. States not
  // listed leave handle 0, and the call returns false.
  switch (State()) {
  case dsBrowse:
  case dsBlockRead: B = IsEmpty() ? 0 : ActiveBuffer(); break;
  case dsEdit:
  case dsInsert:
  case dsNewValue: B = ActiveBuffer(); break;
  case dsCalcFields: B = FCalcBuffer; break;
  case dsFilter: B = FFilterRecBuf ? FFilterRecBuf : FilterBuffer(); break;
  case dsOldValue:
  case dsCurValue: B = IsEmpty() ? 0 : ActiveBuffer(); break;
  case dsInternalCalc: B = FInstantBuffers.empty() ? 0 : FInstantBuffers.back(); break;
  default: break;
  }
  RecBufOut = RecBuf(B);
  return RecBufOut != nullptr;
}

// ---------------------------------------------------------------------------
// Field data.

bool TCustomMemTableEh::GetFieldData(TField* Field, Variant& Value) const
{
  TMTRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B))
    return false;
  // An aggregate's value comes from the aggregates and is not passed to OnGetFieldValue. For the
  // other kinds the handler runs last and may replace the value, so the test for Null is made
  // after it.
  if (Field->FieldKind() == fkAggregate) {
    Value = GetAggregateValue(Field);
  } else {
    if (State() == dsOldValue)
      B->GetOldValue(Field, Value);
    else
      B->GetValue(Field, Value);
    if (OnGetFieldValue)
      RaiseEvent(this, OnGetFieldValue, const_cast<TCustomMemTableEh*>(this), Field, Value);
  }
  return !NullOrEmpty(Value);
}

Variant TCustomMemTableEh::GetOldFieldValue(TField* Field) const
{
  TMTRecBuf* B = nullptr;
  // Only a buffer read from an existing record has an old value; a record being inserted answers
  // Null. The handler for reading values is not asked here.
  if (!GetActiveRecBuf(B) || B->BookmarkFlag != bfCurrent)
    return Null;
  Variant V;
  B->GetOldValue(Field, V);
  return NullOrEmpty(V) ? Variant(Null) : V;
}

bool TCustomMemTableEh::GetFieldValue(TField* Field, Variant& Value) const
{
  // Value is set before the buffer is looked for, so a caller that ignores the result still gets
  // Null instead of what the variable held before.
  Value = Null;
  TMTRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B))
    return false;
  B->GetValue(Field, Value);
  if (OnGetFieldValue)
    RaiseEvent(this, OnGetFieldValue, const_cast<TCustomMemTableEh*>(this), Field, Value);
  return !NullOrEmpty(Value);
}

String TCustomMemTableEh::GetFieldDisplayText(TField* Field) const
{
  switch (Field->DataType()) {
  case ftString:
  case ftMemo:
  case ftFmtMemo:
  case ftFixedChar:
  case ftWideString:
  case ftFixedWideChar:
  case ftWideMemo:
    // Text without an OnGetText handler is shown as stored, so the field's own formatting can be
    // skipped and the value read once. With a handler, and for the other types, the field must
    // build the text itself.
    if (!Field->OnGetText) {
      Variant V;
      return GetFieldValue(Field, V) ? VarToStr(V) : String();
    }
    break;
  default: break;
  }
  return Field->DisplayText();
}

bool TCustomMemTableEh::GetFieldDataAsObject(TField* Field, TObject*& Value) const
{
  Value = nullptr;
  Variant V;
  if (!GetFieldValue(Field, V))
    return false;
  Value = VarToRefObjectEh(V);
  return true;
}

void TCustomMemTableEh::SetFieldDataAsObject(TField* Field, TObject* Value)
{
  // The range test leans on the order of the dataset states, in which the ones from dsEdit to
  // dsNewValue allow writing. Internal calculation lies outside the range and is named separately.
  if ((State() < dsEdit || State() > dsNewValue) && State() != dsInternalCalc)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  TMTRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B, true))
    return;
  Variant V = Null;
  if (Value)
    RefObjectToVarEh(Value, V);
  // The handler gets the value before it is stored and can change it. When the call returns false
  // the assignment ends quietly, with no store and no change event.
  if (OnSetFieldValue && !RaiseEvent(this, OnSetFieldValue, this, Field, V))
    return;
  B->SetValue(Field, V);
  const TDataSetState S = State();
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

void TCustomMemTableEh::SetFieldData(TField* Field, const Variant& Value)
{
  // Calculated and lookup fields too: written in browse state they would
  // overwrite the cached values of the record shown.
  const TDataSetState S = State();
  if ((S < dsEdit || S > dsNewValue) && S != dsInternalCalc)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), this);
  // Read-only is held against stored fields when a user edits. Search keys, filters and
  // calculations must be able to fill such fields, so those states are exempt.
  if ((Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) && Field->ReadOnly() &&
      S != dsSetKey && S != dsFilter && S != dsInternalCalc && S != dsCalcFields)
    DatabaseError(FmtText(dbconsts::SFieldReadOnly, {Field->DisplayName()}), this);
  TMTRecBuf* B = nullptr;
  if (!GetActiveRecBuf(B, true))
    return;
  // The value is converted and checked on a copy before the handler sees it, so OnSetFieldValue
  // gets the value in its final form. What the handler itself puts in is stored without another
  // check.
  Variant V = Value;
  CheckFieldDataVarValue(Field, V);
  if (OnSetFieldValue && !RaiseEvent(this, OnSetFieldValue, this, Field, V))
    return;
  B->SetValue(Field, V);
  // Writes made while calculating, filtering or setting new values are internal. Reporting them as
  // field changes could start a further calculation in the middle of the present one.
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

void TCustomMemTableEh::CheckFieldDataVarValue(TField* Field, Variant& VarValue) const
{
  if (NullOrEmpty(VarValue))
    return;
  auto* Bcd = dynamic_cast<TBCDField*>(Field);
  if (Field->DataType() == ftFMTBcd) {
    // The field hands over invariant decimal text, which the program's
    // number settings may not read; the column holds an exact decimal.
    if (VarIsStr(VarValue))
      VarValue = VarFMTBcdCreate(VarValue.AsString());
    else if (!VarIsFMTBcd(VarValue))
      VarValue = VarAsType(VarValue, varFMTBcd);
    // A precision of zero means no limit, and a zero value fits in any column, so both leave
    // early. The places before the point are precision less scale: with precision 8 and scale 4
    // there are four, and 9999.99995 becomes 10000.0000 with five, which is refused.
    const Integer Precision = Bcd ? Bcd->Precision() : 0;
    const Integer Scale = std::max(Field->Size(), 0);
    if (Precision <= 0 || !VarValue.AsBoolean())
      return;
    // Rounded first: 9999.99995 in four places has five whole digits.
    const Variant Rounded = VarFMTBcdRound(VarValue, Scale);
    if (Precision - Scale < VarFMTBcdIntegerDigits(Rounded))
      throw Exception(QStringLiteral("BCD overflow"));
    VarValue = Rounded;
    return;
  }
  if (!Bcd || Bcd->Precision() <= 0 || Field->DataType() != ftBCD)
    return;
  const double X = VarValue.AsDouble();
  if (!BcdValueFitsEh(VarValue, Bcd->Precision(), Field->Size()))
    throw Exception(QStringLiteral("BCD overflow"));
  if (Field->Size() < 4) {
    // Cut, not rounded, in the four-decimal fixed point of a currency.
    const double Scale = std::pow(10.0, Field->Size());
    // The value is taken to ten-thousandths and cut to a multiple of Step. With two places 12.3456
    // becomes 123456, Step is 100, and 1234 times 100 gives 12.34. Integer division cuts toward
    // zero, so -12.3456 becomes -12.34. A field with four places needs no cutting.
    const Int64 Fixed = Int64(std::llround(X * 10000.0));
    const Int64 Step = Int64(10000.0 / Scale);
    VarValue = Variant(Currency::FromRaw((Fixed / Step) * Step));
  }
}

TFieldClass TCustomMemTableEh::GetFieldClass(TFieldType FieldType) const
{
  if (FieldType == ftUnknown)
    return [](TComponent* Owner) -> TField* { return new TRefObjectField(Owner); };
  return inherited::GetFieldClass(FieldType);
}

std::unique_ptr<TStream> TCustomMemTableEh::CreateBlobStream(TField* Field, TBlobStreamMode Mode)
{
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    DatabaseError(FmtText(dbconsts::SFieldAccessError, {Field->DisplayName(), QStringLiteral("Blob")}), this);
  return std::make_unique<TMemBlobStreamEh>(Blob, Mode);
}

void TCustomMemTableEh::ClearCalcFields(TRecordBuffer Buffer)
{
  TMTRecBuf* B = RecBuf(Buffer);
  if (!B)
    return;
  // Clearing goes through SetValue, which also clears the view entry's cached copies; otherwise a
  // value not set again by the handler would survive from the last calculation.
  for (TField* F : *Fields())
    if (IsCalcOrLookup(F))
      B->SetValue(F, Null);
}

void TCustomMemTableEh::CalculateFields(TRecordBuffer Buffer)
{
  // In the calculating state GetActiveRecBuf returns FCalcBuffer, so this assignment is what
  // directs the field reads and writes below to the right record.
  FCalcBuffer = Buffer;
  TMTRecBuf* B = RecBuf(Buffer);
  if (!B)
    return;
  if (B->UseMemRec && !B->NeedUpdateCalcFields && B->RecView && !B->RecView->LookupBuffer().empty())
    return;   // the view entry's cached values serve
  // The values computed below go into the view entry as well.
  if (B->UseMemRec && B->RecView)
    B->RecView->SetLookupBufferLength(FieldCount());
  const TDataSetState Save = State();
  // A calculation already running keeps its state. That matters for internal calculation, where
  // the active buffer is chosen by dsInternalCalc. The earlier state comes back through the scope
  // exit also when a handler throws.
  const bool Temp = Save != dsCalcFields && Save != dsInternalCalc;
  if (Temp)
    SetTempState(dsCalcFields);
  ScopeExit Restore([&] {
    if (Temp)
      RestoreState(Save);
  });
  // The order is fixed: old results go first, then lookups are filled, and OnCalcFields runs last
  // so that it can use them. The flag is cleared only after success, so a calculation that threw
  // is tried again.
  ClearCalcFields(Buffer);
  for (TField* F : *Fields())
    if (F->FieldKind() == fkLookup)
      CalcLookupValue(F);
  DoOnCalcFields();
  B->NeedUpdateCalcFields = false;
}

// A view entry keeps its record's calculated and lookup values, so that
// scrolling does not compute them again.
void TCustomMemTableEh::RecordsViewCalcLookupBuffer(TMemoryRecordEh* Rec, TMemRecViewEh* RecView)
{
  if (!FActive || !HasCalcFields() || !RecView)
    return;
  // A buffer of its own: the one under a filter test is still in use.
  TRecordBuffer Handle = AllocRecordBuffer();
  // CalculateFields overwrites FCalcBuffer, and this method can be called while another
  // calculation is using it. The scope exits run in reverse order, so the state is restored first,
  // then the former calculation buffer, and the own buffer is freed.
  const TRecordBuffer SaveCalc = FCalcBuffer;
  ScopeExit Free([&] {
    FCalcBuffer = SaveCalc;
    FreeRecordBuffer(Handle);
  });
  TMTRecBuf* B = RecBuf(Handle);
  const TDataSetState Save = SetTempState(dsCalcFields);
  ScopeExit Restore([&] { RestoreState(Save); });
  RecView->SetLookupBufferLength(FieldCount());
  B->SetLength(FieldCount());
  B->MemRec = Rec;
  B->UseMemRec = true;
  B->RecView = RecView;
  // Sizing the cache above makes it look filled. Without this flag CalculateFields would take the
  // blank slots for finished values and return at once.
  B->NeedUpdateCalcFields = true;
  B->RecordNumber = FRecordsView->IndexOfRec(Rec);
  CalculateFields(Handle);
}

void TCustomMemTableEh::CalcInternalCalcFields(TMemoryRecordEh* MemRec, TRecDataValues& Values)
{
  // The storage asks for the internally calculated columns of a value set that need not be in the
  // record yet. In this state the active buffer is the one InstantReadEnter pushes next, so fields
  // read and written by the handler use that buffer. On leaving, the buffer goes first and then
  // the state is restored.
  const TDataSetState Save = SetTempState(dsInternalCalc);
  ScopeExit Restore([&] { RestoreState(Save); });
  InstantReadEnter(MemRec, -1);
  ScopeExit Leave([&] { InstantReadLeave(); });
  TMTRecBuf* B = RecBuf(FInstantBuffers.back());
  B->NeedUpdateCalcFields = true;
  // The buffer must read the values handed in and not those of MemRec, which may still be the
  // earlier ones. So it is detached, and the values are copied from storage columns to field
  // places.
  B->UseMemRec = false;
  for (TField* F : *Fields()) {
    const Integer Slot = StorageIndex(F);
    if (Slot >= 0 && Slot < Integer(Values.size()))
      B->Values[size_t(F->Index())] = Values[size_t(Slot)];
  }
  CalculateFields(FInstantBuffers.back());
  // Only the internally calculated columns are written back; a change the handler made to a data
  // field in the buffer is dropped.
  for (TField* F : *Fields())
    if (F->FieldKind() == fkInternalCalc) {
      const Integer Slot = StorageIndex(F);
      if (Slot >= 0 && Slot < Integer(Values.size()))
        Values[size_t(Slot)] = B->Values[size_t(F->Index())];
    }
}

void TCustomMemTableEh::UpdateInternalCalcCallback()
{
  bool Has = false;
  for (TField* F : *Fields())
    Has = Has || F->FieldKind() == fkInternalCalc;
  // The calculation is attached only when the table uses its own storage. A borrowed one belongs
  // to the other table, whose fields decide its calculations. The indexes are updated once the
  // callback is in place.
  if (FActive && Has && !FExternalMemData) {
    InternMemTableData()->SetOnFieldCalculation(
      [this](TMemoryRecordEh* Rec, TRecDataValues& Values) { CalcInternalCalcFields(Rec, Values); });
    MemTableData()->RecordsList()->Indexes()->UpdateIndexes();
  } else if (FInternMemTableData) {
    FInternMemTableData->SetOnFieldCalculation(nullptr);
  }
}

// ---------------------------------------------------------------------------
// Cursor.

TMemRecViewEh* TCustomMemTableEh::ViewEntryAtRow(Integer Row) const
{
  if (Row < 0 || Row >= FRecordsView->ViewItemsCount())
    return nullptr;
  return FRecordsView->GetRecordView(Row);
}

bool TCustomMemTableEh::ViewKeepsEntries() const
{
  // An entry is needed for the node of a tree or as the cache of calculated values. Callers test
  // this first, so that reading rows of a flat table does not ask the view for entries.
  return FRecordsView->ViewAsTreeList() || HasCalcFields();
}

void TCustomMemTableEh::FetchMoreRows(Integer Count)
{
  if (!FDataDriver)
    return;
  // This runs while the dataset is filling its buffers, so new rows must not start another Resync.
  // The bracket holds one back, and false keeps the end from making it up here. A count of -1 asks
  // for all rows.
  BeginViewUpdate();
  ScopeExit End([&] { EndViewUpdate(false); });
  FRecordsView->FetchRecords(FFetchAllOnOpen ? -1 : Count);
}

TGetResult TCustomMemTableEh::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
  TGetResult Result = grOK;
  switch (GetMode) {
  case gmCurrent:
    if (FRecordPos < 0 || FRecordPos >= FRecordsView->ViewItemsCount())
      Result = grError;
    break;
  case gmNext:
    // One more row is requested only when the cursor stands on the last known row or past it. With
    // three rows and the cursor at 2, a fetched row makes the position 3 valid; without one the
    // position becomes 3, the place after the end, and the result is grEOF.
    if (FRecordPos >= FRecordsView->ViewItemsCount() - 1)
      FetchMoreRows(1);
    if (FRecordPos < FRecordsView->ViewItemsCount() - 1) {
      ++FRecordPos;
    } else {
      FRecordPos = FRecordsView->ViewItemsCount();
      Result = grEOF;
    }
    break;
  case gmPrior:
    if (FRecordPos > 0) {
      // The position can lie past the end, also by more than one if rows have gone. Limiting it
      // first makes the step back land on the last row: with position 5 and three rows the result
      // is row 2. If no rows are left the result is -1 and reported as the beginning.
      FRecordPos = std::min(FRecordPos, FRecordsView->ViewItemsCount()) - 1;
      if (FRecordPos < 0) {
        FRecordPos = -1;
        FInstantReadCurRowNum = 0;
        Result = grBOF;
      }
    } else {
      FRecordPos = -1;
      FInstantReadCurRowNum = 0;
      Result = grBOF;
    }
    break;
  }
  // The row for instant reading follows the cursor but is not given the -1 of the place before the
  // first row; there it was set to 0 above.
  if (FRecordPos >= 0)
    FInstantReadCurRowNum = FRecordPos;
  // FillRecBuf gives the buffer the row's view entry where the view keeps
  // one; a flat table without calculated fields makes none for a row read.
  if (Result == grOK)
    FillRecBuf(FRecordsView->GetViewRecord(FRecordPos), FRecordPos, Buffer);
  else if (Result == grError && DoCheck)
    DatabaseError(QString::fromUtf8(dbconsts::SNoDataFound), this);
  return Result;
}

void TCustomMemTableEh::InternalFirst()
{
  FRecordPos = -1;
  FInstantReadCurRowNum = 0;
}

void TCustomMemTableEh::InternalLast()
{
  // With a driver the last row is known only when everything was fetched, so going to the end
  // reads all remaining records.
  if (FDataDriver) {
    BeginViewUpdate();
    ScopeExit End([&] { EndViewUpdate(false); });
    FRecordsView->FetchRecords(-1);
  }
  FRecordPos = FRecordsView->ViewItemsCount();
  const TDataSetState S = State();
  // In browse state the current row is the last one, but a record being entered stands after it.
  // With five rows that is row 4 or row 5.
  FInstantReadCurRowNum = S == dsEdit || S == dsInsert || S == dsSetKey ? FRecordPos : FRecordPos - 1;
}

Integer TCustomMemTableEh::GetRecordCount() const
{
  CheckActive();
  return FRecordsView->ViewItemsCount();
}

Integer TCustomMemTableEh::GetRecNo() const
{
  CheckActive();
  TMTRecBuf* B = nullptr;
  // No record gives -1, while a record being inserted gives 0, since its buffer carries the number
  // -1.
  if (!GetActiveRecBuf(B))
    return -1;
  return B->RecordNumber + 1;
}

void TCustomMemTableEh::SetRecNoValue(Integer Value)
{
  const THoldingCall Holding(this);
  // A number out of range is ignored before anything happens, so it neither ends a pending edit
  // nor raises the scroll events.
  if (Value < 1 || Value > FRecordsView->ViewItemsCount())
    return;
  CheckBrowseMode();
  DoBeforeScroll();
  FRecordPos = Value - 1;
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}

bool TCustomMemTableEh::FindRecord(bool Restart, bool GoForward)
{
  (void)Restart;
  (void)GoForward;
  DatabaseError(QStringLiteral("FindRecord is not supported"), this);
}

bool TCustomMemTableEh::GotoRec(TMemoryRecordEh* ARec)
{
  CheckActive();
  const Integer Row = FRecordsView->IndexOfRec(ARec);
  if (Row < 0)
    return false;
  // When the record is already current nothing is called, so no scroll events are raised and a
  // pending edit goes on. A record without a row in the view gives false and leaves the cursor
  // alone.
  if (Row + 1 == RecNo())
    return true;
  SetRecNoValue(Row + 1);
  return true;
}

void TCustomMemTableEh::Resync(TResyncMode Mode)
{
  // While the view is changing its rows do not match the buffers. The request is noted and carried
  // out once by EndViewUpdate, if its caller asks for it.
  if (FRecordsViewUpdating > 0) {
    FRecordsViewUpdated = true;
    return;
  }
  inherited::Resync(Mode);
}

void TCustomMemTableEh::BeginViewUpdate() { ++FRecordsViewUpdating; }

void TCustomMemTableEh::EndViewUpdate(bool ResyncIfChanged)
{
  if (FRecordsViewUpdating > 0)
    --FRecordsViewUpdating;
  // Calls nest, and only the outermost end may resync. During an edit or insert it does not, since
  // reading the buffers again would disturb the values being entered. The flag is cleared first,
  // so the Resync below does not leave it set.
  if (ResyncIfChanged && FRecordsViewUpdating == 0 && FRecordsViewUpdated) {
    FRecordsViewUpdated = false;
    if (State() != dsEdit && State() != dsInsert && Active())
      Resync({});
  }
}

// ---------------------------------------------------------------------------
// Bookmarks.

TBookmark TCustomMemTableEh::GetBookmarkData(TRecordBuffer Buffer) const
{
  return BookmarkDataToBytes(RecBuf(Buffer)->BookmarkData);
}

void TCustomMemTableEh::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data)
{
  RecBuf(Buffer)->BookmarkData = BytesToBookmarkData(Data);
}

TBookmarkFlag TCustomMemTableEh::GetBookmarkFlag(TRecordBuffer Buffer) const { return RecBuf(Buffer)->BookmarkFlag; }

void TCustomMemTableEh::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value)
{
  RecBuf(Buffer)->BookmarkFlag = Value;
}

TBookmark TCustomMemTableEh::GetBookmarkOrInstant() const
{
  // Inside an instant read the bookmark is that of the row being read. The row of a new record has
  // no stored record behind it and gives an empty bookmark.
  if (FInstantReadMode) {
    TMTRecBuf* B = RecBuf(FInstantBuffers.back());
    return B && B->MemRec ? BookmarkDataToBytes(B->BookmarkData) : TBookmark();
  }
  return GetBookmark();
}

TMemoryRecordEh* TCustomMemTableEh::BookmarkToRec(const TBookmark& Bookmark) const
{
  if (Bookmark.isEmpty() || !MemTableData())
    return nullptr;
  // The search goes by id in the storage and not in the view, so a record hidden by a filter is
  // still found. Callers that need a row must look for it themselves, as InternalGotoBookmark
  // does.
  const TBookmarkDataEh D = BytesToBookmarkData(Bookmark);
  return D.RecId ? MemTableData()->RecordsList()->RecordById(D.RecId) : nullptr;
}

TBookmark TCustomMemTableEh::RecToBookmark(TMemoryRecordEh* ARec) const
{
  TBookmarkDataEh D;
  // Only the id is filled in from the record. The rows are looked up when the bookmark is used.
  D.RecId = ARec ? ARec->RecordId() : 0;
  return BookmarkDataToBytes(D);
}

bool TCustomMemTableEh::UpdateBookmarkIndexes(TBookmarkDataEh& Data) const
{
  TMemoryRecordEh* R = Data.RecId && MemTableData() ? MemTableData()->RecordsList()->RecordById(Data.RecId) : nullptr;
  if (!R) {
    Data.RecViewIndex = -1;
    Data.InSortedListIndex = -1;
    return false;
  }
  // The row kept in the bookmark is trusted only if the same record still stands there, which
  // spares two searches. If a row above was deleted, a bookmark of row 7 finds another record
  // there, and the search gives row 6.
  if (Data.RecViewIndex >= 0 && Data.RecViewIndex < FRecordsView->ViewItemsCount() &&
      FRecordsView->GetViewRecord(Data.RecViewIndex) == R && Data.InSortedListIndex >= 0)
    return true;
  Data.RecViewIndex = FRecordsView->IndexOfRec(R);
  Data.InSortedListIndex = FRecordsView->IndexOfSortedListRec(R);
  // The result tells whether the record is in the sorted list. It can be true while RecViewIndex
  // is -1, and BookmarkInVisibleView therefore tests the row as well.
  return Data.InSortedListIndex >= 0;
}

bool TCustomMemTableEh::BookmarkValid(const TBookmark& Bookmark) const
{
  if (Bookmark.isEmpty() || !FActive)
    return false;
  TBookmarkDataEh D = BytesToBookmarkData(Bookmark);
  return UpdateBookmarkIndexes(D);
}

bool TCustomMemTableEh::BookmarkInVisibleView(const TBookmark& Bookmark)
{
  if (Bookmark.isEmpty() || !FActive)
    return false;
  TBookmarkDataEh D = BytesToBookmarkData(Bookmark);
  return UpdateBookmarkIndexes(D) && D.RecViewIndex >= 0;
}

Integer TCustomMemTableEh::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const
{
  if (Bookmark1.isEmpty() || Bookmark2.isEmpty())
    return inherited::CompareBookmarks(Bookmark1, Bookmark2);
  TBookmarkDataEh D1 = BytesToBookmarkData(Bookmark1);
  TBookmarkDataEh D2 = BytesToBookmarkData(Bookmark2);
  // Both are brought up to date, so the order is that of the present sorting and not the one when
  // the bookmarks were taken. A record that is gone has place -1: it comes before those present,
  // and two such records compare as equal.
  UpdateBookmarkIndexes(D1);
  UpdateBookmarkIndexes(D2);
  if (D1.InSortedListIndex == D2.InSortedListIndex)
    return 0;
  return D1.InSortedListIndex < D2.InSortedListIndex ? -1 : 1;
}

Integer TCustomMemTableEh::BookmarkToRecNo(const TBookmark& Bookmark) const
{
  TBookmarkDataEh D = BytesToBookmarkData(Bookmark);
  UpdateBookmarkIndexes(D);
  // A record without a row has index -1 and so gives 0, which callers treat as no record number.
  return D.RecViewIndex + 1;
}

void TCustomMemTableEh::InternalGotoBookmark(const TBookmark& Bookmark)
{
  TMemoryRecordEh* R = BookmarkToRec(Bookmark);
  const Integer Row = R ? FRecordsView->IndexOfRec(R) : -1;
  // The check comes before the cursor is moved, so a failed jump leaves the position as it was.
  if (Row < 0 || Row >= FRecordsView->ViewItemsCount())
    DatabaseError(QString::fromUtf8(dbconsts::SRecordNotFound), this);
  FRecordPos = Row;
  FInstantReadCurRowNum = Row;
}

void TCustomMemTableEh::InternalSetToRecord(TRecordBuffer Buffer)
{
  InternalGotoBookmark(GetBookmarkData(Buffer));
}

// ---------------------------------------------------------------------------
// Component.

// The storage is made on first use, not here: a descendant's
// CreateMemTableData is not reached from this constructor.
TCustomMemTableEh::TCustomMemTableEh(TComponent* AOwner) : TDataSet(AOwner)
{
  // The view is made first because the callbacks, the walk and the aggregates all work on it; the
  // aggregates in turn need the walk. The callbacks hold a bare pointer to this table, so those
  // that could fire during destruction are taken off in the destructor.
  FRecordsView = std::make_unique<TRecordsViewEh>(this);
  FRecordsView->OnFilterRecord = [this](TMemoryRecordEh* R, Integer) { return RecordsViewFilterRecord(R, nullptr); };
  FRecordsView->OnParseOrderByStr = [this](const String& S) -> std::unique_ptr<TObject> { return ParseOrderByStr(S); };
  FRecordsView->OnCompareRecords = [this](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
    return CompareRecords(A, B, P);
  };
  FRecordsView->OnCompareTreeNode = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
    return CompareTreeNodes(A, B, P);
  };
  // A detail over an index: only the index's matches are judged.
  FRecordsView->OnGetPrefilteredList = [this]() -> const std::vector<TMemoryRecordEh*>* {
    return FDetailRecListActive ? &FDetailRecList : nullptr;
  };
  FRecordsView->OnViewDataEvent = [this](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) {
    RecordsViewDataEvent(R, I, A);
  };
  FRecordsView->OnViewRecordMovedEvent = [this](TMemoryRecordEh* R, Integer O, Integer N) {
    RecordsViewRecordMoved(R, O, N);
  };
  FRecordsView->OnStructChanged = [this](TMemTableDataEh*) { RecordsViewStructChanged(); };
  FRecordsView->OnCalcLookupBuffer = [this](TMemoryRecordEh* R, TMemRecViewEh* N) { RecordsViewCalcLookupBuffer(R, N); };
  FRecordsView->MemoryTreeList()->OnExpandedChanging = [this](TBaseTreeNodeEh* N) {
    return TreeListExpandedChanging(static_cast<TMemRecViewEh*>(N));
  };
  FRecordsView->MemoryTreeList()->OnExpandedChanged = [this](TBaseTreeNodeEh* N) {
    TreeListExpandedChanged(static_cast<TMemRecViewEh*>(N));
  };
  FMasterDataLink = std::make_unique<TMasterDataLinkEh>(this);
  FMasterDataLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
  FParams = std::make_unique<TParams>(this);
  FFilterExpr = std::make_unique<TDataSetExprParserEh>(this, dsptFilterEh);
  FTreeList = std::make_unique<TMemTableTreeListEh>(this);
  FExtraFilters = std::make_unique<TMemTableFiltersEh>(this);
  FAggrWalk = std::make_unique<TRecordsViewWalkEh>(FRecordsView.get());
  FAggregates = std::make_unique<TMTAggregatesEh>(this, this, FAggrWalk.get(), FAggrWalk.get());
  FAggregates->SetCursorOpen([this] { return IsCursorOpen(); });
  FRecordsView->SetAggregates(FAggregates.get());
  FRecordsView->OnRecalcAggregates = [this](TRecordsViewEh*) {
    if (FActive && FAggregates->Active())
      FAggregates->Recalc();
  };
}

TCustomMemTableEh::~TCustomMemTableEh()
{
  // The flag keeps MemTableData from making a storage now, RecordsViewStructChanged from reopening
  // the table, and Notification from attaching a new storage to the view.
  FDestroying = true;
  CloseWhileDestroying();
  // These callbacks would run methods of a table that is being taken apart. They are removed
  // before the records are cleared below, since clearing reports its changes to the view.
  FRecordsView->OnViewDataEvent = nullptr;
  FRecordsView->OnStructChanged = nullptr;
  FRecordsView->OnCalcLookupBuffer = nullptr;
  FRecordsView->OnRecalcAggregates = nullptr;
  FRecordsView->SetAggregates(nullptr);
  // The records leave the storage, whose other subscribers hear of it.
  if (!FExternalMemData && FInternMemTableData) {
    RunReportingErrors(this, [this] { FInternMemTableData->RecordsList()->Clear(); });
    FInternMemTableData->AutoIncrement()->Reset();
  }
  // The view points at the storage, so it is released while the storage, a member destroyed after
  // this body, still exists.
  FRecordsView.reset();
  FMasterDataLink.reset();
}

std::unique_ptr<TMemTableDataEh> TCustomMemTableEh::CreateMemTableData()
{
  return std::make_unique<TMemTableDataEh>(nullptr);
}

TMemTableDataEh* TCustomMemTableEh::InternMemTableData()
{
  // The call to CreateMemTableData is virtual and happens on the first use, when the descendant is
  // complete. The view is attached to the new storage only when it is not showing another table's.
  if (!FInternMemTableData) {
    FInternMemTableData = CreateMemTableData();
    FInternMemTableData->SetName(QStringLiteral("MemTableData"));
    if (!FExternalMemData)
      FRecordsView->SetMemTableData(FInternMemTableData.get());
  }
  return FInternMemTableData.get();
}

TMemTableDataEh* TCustomMemTableEh::MemTableData() const
{
  // A storage is made on demand although the method is const. While the table is being destroyed
  // none is made and the result can be null, which is why the bookmark methods test it.
  if (!FRecordsView->MemTableData() && !FDestroying)
    const_cast<TCustomMemTableEh*>(this)->InternMemTableData();
  return FRecordsView->MemTableData();
}

TAutoIncrementEh* TCustomMemTableEh::AutoIncrement() const { return MemTableData()->AutoIncrement(); }

void TCustomMemTableEh::SetReadOnly(bool Value)
{
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  DataEvent(deDataSetChange, 0);
}

void TCustomMemTableEh::SetOptions(TMemTableOptionsEh Value)
{
  // The case option and the filter option foCaseInsensitive are one setting with two names. Each
  // setter updates the other side, so whichever is used, the options agree and the view's sorting
  // follows.
  FOptions = Value;
  TFilterOptions FO = FilterOptions();
  if (Value.Contains(mtoTextFieldsCaseInsensitive))
    FO << foCaseInsensitive;
  else
    FO >> foCaseInsensitive;
  SetFilterOptions(FO);
}

void TCustomMemTableEh::SetFilterOptions(TFilterOptions Value)
{
  inherited::SetFilterOptions(Value);
  if (Value.Contains(foCaseInsensitive))
    FOptions << mtoTextFieldsCaseInsensitive;
  else
    FOptions >> mtoTextFieldsCaseInsensitive;
  if (FRecordsView)
    FRecordsView->SetSortOrderCaseInsensitive(Value.Contains(foCaseInsensitive));
}

bool TCustomMemTableEh::CachedUpdates() const { return MemTableData()->RecordsList()->CachedUpdates(); }

void TCustomMemTableEh::SetCachedUpdates(bool Value) { MemTableData()->RecordsList()->SetCachedUpdates(Value); }

TUpdateStatusSet TCustomMemTableEh::StatusFilter() const { return FRecordsView->StatusFilter(); }

void TCustomMemTableEh::SetStatusFilter(TUpdateStatusSet Value)
{
  if (Active())
    CheckBrowseMode();   // the buffers are made anew, as for a sort
  FRecordsView->SetStatusFilter(Value);
  // The set of rows is new, so old row positions mean nothing. The buffers are emptied, the cursor
  // goes before the first row, and the buffers are then read again.
  if (FActive) {
    ClearBuffers();
    InternalFirst();
    Resync({});
  }
}

bool TCustomMemTableEh::AggregatesActive() const { return FAggregates->Active(); }

void TCustomMemTableEh::SetAggregatesActive(bool Value)
{
  if (Value == FAggregates->Active())
    return;
  FAggregates->SetActive(Value);
  if (FActive)
    DataEvent(deDataSetChange, 0);
}

Variant TCustomMemTableEh::GetAggregateValue(TField* Field) const
{
  auto* A = dynamic_cast<TAggregateField*>(Field);
  TMTRecBuf* B = nullptr;
  // The value is Null when the field has no aggregate behind it, the aggregates are switched off,
  // or no record buffer is active.
  if (!A || !A->Handle() || !FAggregates->Active() || !GetActiveRecBuf(B))
    return Null;
  return static_cast<TMTAggregateEh*>(A->Handle())->Value();
}

void TCustomMemTableEh::ResetAggField(TField* Field)
{
  auto* A = dynamic_cast<TAggregateField*>(Field);
  auto* Item = A ? static_cast<TMTAggregateEh*>(A->Handle()) : nullptr;
  if (!Item || A->DataSet() != this)
    return;
  {
    // The inner block matters: the definition is taken over inside an update bracket, and the
    // bracket must be closed before the single aggregate is reset and computed again.
    FAggregates->BeginUpdate();
    ScopeExit End([this] { FAggregates->EndUpdate(); });
    Item->Assign(A);
  }
  Item->Reset();
  Item->Recalc();
  if (Active())
    DataEvent(deDataSetChange, 0);
}

void TCustomMemTableEh::SetExternalMemData(TCustomMemTableEh* Value)
{
  if (Value == FExternalMemData)
    return;
  if (Value == this)
    throw Exception(QString::fromUtf8(dbconsts::SCircularDataLink));
  // A table either borrows its records or fetches them with a driver; the two sources would both
  // fill one storage.
  if (Value && FDataDriver)
    throw Exception(QStringLiteral("Assigning to ExternalMemData is not allowed if DataDriver is assigned"));
  const bool WasActive = Active();
  if (!ComponentState().Contains(csLoading))
    Close();
  if (FExternalMemData)
    FExternalMemData->RemoveFreeNotification(this);
  // The storage used is the other table's own, even if that table itself shows a third one. The
  // table was closed before, as the new storage may have other columns, and is reopened at the end
  // if it was open.
  FRecordsView->SetMemTableData(Value ? Value->InternMemTableData() : InternMemTableData());
  if (Value)
    Value->FreeNotification(this);
  FExternalMemData = Value;
  if (WasActive && !ComponentState().Contains(csDestroying))
    Open();
}

void TCustomMemTableEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FExternalMemData && FExternalMemData) {
    // The pointer is cleared first, so that InternMemTableData, should it have to make the storage
    // now, attaches the view to it. The table then goes on with its own storage.
    FExternalMemData = nullptr;
    if (!FDestroying)
      FRecordsView->SetMemTableData(InternMemTableData());
  }
  if (AComponent == FDataSetReader)
    FDataSetReader = nullptr;
  if (reinterpret_cast<void*>(AComponent) == reinterpret_cast<void*>(FDataDriver))
    FDataDriver = nullptr;
  auto It = std::find(FEventReceivers.begin(), FEventReceivers.end(), AComponent);
  if (It != FEventReceivers.end())
    FEventReceivers.erase(It);
}

void TCustomMemTableEh::Loaded()
{
  FInLoaded = true;
  ScopeExit Done([&] { FInLoaded = false; });
  // Definitions a description gives are the table's own and are written
  // again, whether or not it named StoreDefs.
  if (FieldDefs()->Count() > 0 || IndexDefs()->Count() > 0)
    FStoreDefs = true;
  inherited::Loaded();
  // Whether the tree is to be active was only noted while the properties were being read. It is
  // switched on after the inherited work, when key and parent field names are known.
  if (FTreeList->FLoadingActive)
    FTreeList->SetActive(true);
}

void TCustomMemTableEh::InternalHandleException()
{
  if (Application)
    Application->HandleException(this);
}

TDataSource* TCustomMemTableEh::GetDataSource() const { return FMasterDataLink->DataSource(); }

void TCustomMemTableEh::DefChanged(TObject* Sender)
{
  (void)Sender;
  // InternalInitFieldDefs sets the flag while it derives definitions from the structure. Those
  // must not count as given by the user, or they would be written out with the table.
  if (!FReadingDefs)
    FStoreDefs = true;
}

std::unique_ptr<TIndexDefs> TCustomMemTableEh::PSGetIndexDefs(TIndexOptions IndexTypes) const
{
  auto Result = std::make_unique<TIndexDefs>();
  for (Integer I = 0; I < IndexDefs()->Count(); ++I) {
    TIndexDef* D = IndexDefs()->Items(I);
    // An empty set of options selects all definitions; otherwise one shared option is enough.
    if (IndexTypes.Empty() || !(IndexTypes * D->Options()).Empty())
      Result->AddIndexDef()->Assign(D);
  }
  return Result;
}

void TCustomMemTableEh::UpdateIndexDefs()
{
  if (!FActive || IndexDefs()->Updated())
    return;
  IndexDefs()->Clear();
  IndexDefs()->SetUpdated(true);
}

// The storage's indexes for the index definitions; a definition whose
// fields already have an index sets that one, so that the table can be
// created again.
void TCustomMemTableEh::CreateIndexes()
{
  TMTIndexesEh* Indexes = MemTableData()->RecordsList()->Indexes();
  // The indexes are first described, and activated in a second pass after the loop, so none
  // becomes active while a later definition is still being set up.
  std::vector<TMTIndexEh*> Made;
  for (Integer I = 0; I < IndexDefs()->Count(); ++I) {
    TIndexDef* D = IndexDefs()->Items(I);
    // A definition over a column the structure lacks (a file read without
    // it) makes no index: the one there stays set aside.
    bool Present = true;
    for (const String& Name : D->Fields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
      Present = Present && MemTableData()->DataStruct()->FindField(Name.trimmed()) != nullptr;
    if (!Present)
      continue;
    TMTIndexEh* X = Indexes->GetIndexForFields(D->Fields());
    if (!X)
      X = Indexes->Add();
    X->SetFields(D->Fields());
    X->SetUnical(D->Options().Contains(ixUnique));
    X->SetPrimary(D->Options().Contains(ixPrimary));
    Made.push_back(X);
  }
  for (TMTIndexEh* X : Made)
    X->SetActive(true);
}

// ---------------------------------------------------------------------------
// Opening and structure.

void TCustomMemTableEh::OpenCursor(bool InfoQuery)
{
  // Asking only for field information is allowed on a table without columns. A real opening needs
  // columns, either already in the storage or to be brought by a driver.
  if (!InfoQuery && !FDataDriver && MemTableData()->DataStruct()->Count() == 0)
    DatabaseError(QStringLiteral("MemTable doesn't have data."), this);
  if (!InfoQuery)
    OpenDriverReader();
  // The flag is set before the inherited opening, because steps run during it test it:
  // UpdateInternalCalcCallback attaches the calculation only when the table is active.
  if (!InfoQuery)
    FActive = true;
  try {
    inherited::OpenCursor(InfoQuery);
    // However the structure came (made here, read back, or the driver's),
    // the definitions' indexes hold before the first record is fetched.
    if (!InfoQuery)
      CreateIndexes();
  } catch (...) {
    // What the opening made goes again: default fields left behind would be
    // taken for persistent ones at the next opening.
    if (FActive) {
      // A second error while cleaning up is swallowed, so that the caller gets the first one,
      // which tells why the opening failed. The flag is cleared again below in case InternalClose
      // stopped before doing so.
      try {
        InternalClose();
      } catch (...) {
      }
    }
    FActive = false;
    throw;
  }
  if (!InfoQuery) {
    // The filter must be in force before rows are fetched, so that the first rows read are already
    // judged by it.
    RefreshFilter();
    FetchOnOpen();
  }
}

void TCustomMemTableEh::InternalOpen()
{
  // The fields come first: the filter expressions, the view, the aggregates and the sort order set
  // up below all refer to them.
  OpenFields();
  if (FieldCount() == 0)
    DatabaseError(QString::fromUtf8(dbconsts::SNoFieldsDefined), this);
  FRecBufSize = -1;
  InternalFirst();
  UpdateDetailMode(false);
  ReparseFilter();
  FExtraFilters->RecreateFilterExpr();
  FRecordsView->UpdateFields();
  FAggregates->Reset();
  ApplySortOrder();
  UpdateInternalCalcCallback();
}

void TCustomMemTableEh::InternalClose()
{
  FMasterValList.Clear();
  // Clearing the flag early makes the view's requests for aggregates and calculated values return
  // without work while the table is being taken apart.
  FActive = false;
  FAggregates->Reset();
  FFilterExpr->ParseExpression(String());
  FExtraFilters->RecreateFilterExpr();
  FAutoInc = 1;
  BindFields(false);
  // Only fields made by the opening are destroyed. Persistent ones stay and decide the structure
  // again next time.
  if (DefaultFields())
    DestroyFields();
  CloseDriverReader();
  FDataSetReader = nullptr;
  FRecordsView->SetSortOrder(String());
  if (FInternMemTableData)
    FInternMemTableData->SetOnFieldCalculation(nullptr);
}

void TCustomMemTableEh::InternalInitFieldDefs()
{
  // The flag tells DefChanged that these changes come from the structure. The scope exit clears it
  // even if a definition cannot be made.
  FReadingDefs = true;
  ScopeExit Read([&] { FReadingDefs = false; });
  FieldDefs()->Clear();
  TMTDataStructEh* Struct = MemTableData()->DataStruct();
  for (Integer I = 0; I < Struct->Count(); ++I) {
    TMTDataFieldEh* F = Struct->GetDataField(I);
    TFieldDef* D = FieldDefs()->AddFieldDef();
    D->SetName(F->GetFieldName());
    D->SetDataType(F->GetDataType());
    if (F->CanDinaSize())
      D->SetSize(F->GetSize());
    if (auto* N = dynamic_cast<TMTNumericDataFieldEh*>(F))
      D->SetPrecision(N->Precision());
    D->SetRequired(F->GetRequired());
    // This numbering is what StorageIndex relies on: the first column has field number 1. Changing
    // it would make each field read a neighbour's column.
    D->SetFieldNo(I + 1);
  }
}

void TCustomMemTableEh::CreateFields()
{
  inherited::CreateFields();
  TMTDataStructEh* Struct = MemTableData()->DataStruct();
  for (TField* F : *Fields()) {
    if (TMTDataFieldEh* D = Struct->FindField(F->FieldName()))
      D->AssignPropsTo(F);
  }
}

// The persistent fields decide the structure; fields of kinds the storage
// cannot hold are refused by name.
void TCustomMemTableEh::CreateDataSet()
{
  CheckInactive();
  // With persistent fields the definitions are written anew from them. Without such fields the
  // definitions stay as they are and decide the structure.
  if (Fields()->Count() > 0) {
    FieldDefs()->Clear();
    for (TField* F : *Fields()) {
      if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc)
        continue;
      const TFieldType T = F->DataType();
      if (T == ftADT || T == ftArray || T == ftReference || T == ftDataSet || T == ftConnection || T == ftParams ||
          T == ftStream || T == ftObject || T > ftSingle)
        DatabaseError(FmtText("Field '%s' is of an unknown type", {F->DisplayName()}), this);
      TFieldDef* D = FieldDefs()->AddFieldDef();
      D->SetName(F->FieldName());
      D->SetDataType(T);
      D->SetSize(F->Size());
      if (auto* B = dynamic_cast<TBCDField*>(F))
        D->SetPrecision(B->Precision());
      D->SetRequired(F->Required());
      D->SetInternalCalcField(F->FieldKind() == fkInternalCalc);
    }
  }
  // This second check covers definitions that did not come from fields. It is made before the old
  // table is destroyed, so a refused type leaves the existing structure and records in place.
  for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
    const TFieldType T = FieldDefs()->Items(I)->DataType();
    if (T == ftADT || T == ftArray || T == ftReference || T == ftDataSet || T == ftConnection || T == ftParams ||
        T == ftStream || T == ftObject || T > ftSingle)
      DatabaseError(FmtText("Field '%s' is of an unknown type", {FieldDefs()->Items(I)->Name()}), this);
  }
  MemTableData()->DestroyTable();
  MemTableData()->DataStruct()->BuildStructFromFieldDefs(FieldDefs());
  if (!FAutoIncrementFieldName.isEmpty())
    if (TMTDataFieldEh* D = MemTableData()->DataStruct()->FindField(FAutoIncrementFieldName))
      D->SetAutoIncrement(true);
  for (TField* F : *Fields())
    if (F->DataType() == ftAutoInc)
      if (TMTDataFieldEh* D = MemTableData()->DataStruct()->FindField(F->FieldName()))
        D->SetAutoIncrement(true);
  // The opening runs CreateIndexes again. That adds nothing double, because an index over the same
  // fields is found and reused.
  CreateIndexes();
  Open();
}

void TCustomMemTableEh::CopyStructure(TDataSet* Source)
{
  CheckInactive();
  // The loop runs over a copy of the list, since a deleted field removes itself from the dataset's
  // own list.
  for (TField* F : std::vector<TField*>(Fields()->begin(), Fields()->end()))
    delete F;
  FieldDefs()->Clear();
  if (!Source)
    return;
  Source->FieldDefs()->Update();
  for (Integer I = 0; I < Source->FieldDefs()->Count(); ++I) {
    TFieldDef* S = Source->FieldDefs()->Items(I);
    const TFieldType T = S->DataType();
    // Kinds the storage cannot hold are left out without an error, whereas CreateDataSet refuses
    // them.
    if (T == ftADT || T == ftArray || T == ftReference || T == ftDataSet || T == ftConnection || T == ftParams ||
        T == ftStream || T == ftObject || T > ftSingle)
      continue;
    FieldDefs()->AddFieldDef()->Assign(S);
  }
}

void TCustomMemTableEh::EmptyTable()
{
  if (!Active())
    return;
  CheckBrowseMode();
  // Clearing would otherwise ask for a Resync at a moment when buffers and rows do not match. The
  // flag set at the end makes sure one Resync follows when the bracket closes.
  BeginViewUpdate();
  ScopeExit End([&] { EndViewUpdate(true); });
  ClearBuffers();
  MemTableData()->RecordsList()->Clear();
  MemTableData()->AutoIncrement()->Reset();
  InternalFirst();
  FRecordsViewUpdated = true;
}

void TCustomMemTableEh::DestroyTable()
{
  Close();
  MemTableData()->DestroyTable();
}

void TCustomMemTableEh::RecordsViewStructChanged()
{
  if (!Active() || FDestroying)
    return;
  // Fields and buffers were built for the old columns, so the table is closed and opened again.
  // With neither columns nor a driver it stays closed, as OpenCursor would raise an error.
  Close();
  if (FDataDriver || MemTableData()->DataStruct()->Count() > 0)
    Open();
}

// The buffers keep a value a field, at the field's place in the list: when
// the same fields come in another order (a grid's column moved moves its
// field), every buffer's values are put in the new order.
void TCustomMemTableEh::FollowFieldOrder()
{
  std::vector<TField*> Now;
  for (Integer I = 0; I < Fields()->Count(); ++I)
    Now.push_back(Fields()->Fields(I));
  const std::vector<TField*> Was = std::exchange(FBufferFieldOrder, Now);
  // Only a pure change of order is handled: the same fields in another sequence. If fields were
  // added or removed the values are left alone, and the new order is still remembered for next
  // time.
  if (Was == Now || !std::is_permutation(Was.begin(), Was.end(), Now.begin(), Now.end()))
    return;
  const auto Reorder = [&](TRecordBuffer Buffer) {
    TMTRecBuf* B = Buffer ? RecBuf(Buffer) : nullptr;
    if (!B || B->Values.size() != Was.size())
      return;
    TFBRecBufValues Values(B->Values.size());
    // Each value moves from the field's old place to its present one. When A, B, C becomes C, A,
    // B, the value at 0 goes to 1, the one at 1 to 2 and the one at 2 to 0.
    for (std::size_t I = 0; I < Was.size(); ++I)
      Values[std::size_t(Was[I]->Index())] = std::move(B->Values[I]);
    B->Values = std::move(Values);
  };
  if (BufferCount() > 0)
    for (Integer I = 0; I <= BufferCount(); ++I)
      Reorder(Buffers(I));
  for (TRecordBuffer Buffer : FInstantBuffers)
    Reorder(Buffer);
  Reorder(FCalcBuffer);
  Reorder(FFilterRecBuf);
}

void TCustomMemTableEh::DataEvent(TDataEvent Event, NativeInt Info)
{
  switch (Event) {
  case deLayoutChange:
    if (FActive)
      FRecordsView->UpdateAllLookupBuffer();
    break;
  case deUpdateState:
    // FStateInsert remembers that the row was announced, so several state events during one insert
    // report it once.
    if (State() == dsInsert && !FStateInsert) {
      FStateInsert = true;
      // The row the reads give the new record (an append's at the end,
      // wherever reading the records before it left the cursor); remembered
      // after the report, which would otherwise count it as one inserted
      // above it.
      const Integer Row = GetInstantReadCurRow();
      MTViewDataEvent(Row, mtRowInsertedEh, -1);
      FStateInsertRowNum = Row;
    } else if (State() == dsBrowse && FStateInsert) {
      // The extra row that stood for the new record goes when the insert ends. The members are
      // reset before the report, so whoever reads rows in answer to it no longer counts that row.
      // A tree reports a change of the whole view instead of one row.
      const Integer Row = FStateInsertRowNum;
      FStateInsert = false;
      FStateInsertRowNum = -1;
      if (FRecordsView->ViewAsTreeList())
        MTViewDataEvent(-1, mtViewDataChangedEh, -1);
      else
        MTViewDataEvent(Row, mtRowDeletedEh, -1);
    } else if (State() == dsBrowse && FCancelledEditRowNum >= 0) {
      // The exchange clears the row number before the report is sent, so the cancelled edit is
      // reported once even if the report leads to another event.
      MTViewDataEvent(std::exchange(FCancelledEditRowNum, -1), mtRowChangedEh, -1);
    }
    break;
  case deFieldListChange:
    FollowFieldOrder();
    // While the table opens its fields come one at a time; the opening
    // resets the aggregates once the list is whole.
    if (FActive && TDataSet::Active() && !ComponentState().Contains(csLoading)) {
      FAggregates->Reset();
      if (State() == dsBrowse)
        Resync({});
    }
    break;
  default: break;
  }
  // A view report noted while the controls were disabled is sent at the first event after they are
  // enabled. The count is cleared first, so the report cannot set off itself again.
  if (FActive && !ControlsDisabled() && FMTViewDataEventInactiveCount > 0) {
    FMTViewDataEventInactiveCount = 0;
    MTViewDataEvent(FInactiveEventRowNum, FInactiveEvent, FInactiveEventOldRowNum);
  }
  inherited::DataEvent(Event, Info);
  // The change to active is seen by comparing with the value kept from the last event. It is
  // reported after the inherited handling, and as a change of everything.
  if (Active() && !FOldActive)
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
  FOldControlsDisabled = ControlsDisabled();
  FOldActive = Active();
}

// ---------------------------------------------------------------------------
// Record, instant reading and the grids' interface.

TMemoryRecordEh* TCustomMemTableEh::Rec() const
{
  TMTRecBuf* B = nullptr;
  return GetActiveRecBuf(B) ? B->MemRec : nullptr;
}

TMemRecViewEh* TCustomMemTableEh::RecView() const
{
  TMTRecBuf* B = nullptr;
  return GetActiveRecBuf(B) ? B->RecView : nullptr;
}

TUpdateStatus TCustomMemTableEh::UpdateStatus() const
{
  // The state is asked first, because a record being inserted has no stored record whose status
  // could be read.
  if (State() == dsInsert)
    return usInserted;
  TMemoryRecordEh* R = Rec();
  return R ? R->UpdateStatus() : usUnmodified;
}

void TCustomMemTableEh::InstantReadEnter(Integer RowNum)
{
  // Each entry pushes a buffer of its own, so reads can nest; every call needs its
  // InstantReadLeave, also on the early returns below.
  const TRecordBuffer Handle = AllocRecordBuffer();
  FInstantBuffers.push_back(Handle);
  FInstantReadMode = true;
  TMTRecBuf* B = RecBuf(Handle);
  TDataSetState S = State();
  if (FPostingToView) {
    // The posted record stands in the view; a new record's row of the
    // insert is still counted until the insert ends.
    const Integer NewRow = FStateInsertRowNum >= 0 ? FStateInsertRowNum : FInstantReadCurRowNum;
    // The rows still include the one of the insert, while the view already has the posted record.
    // With the new row at 2, asking for row 2 gives a blank record and asking for row 5 reads view
    // row 4. The state is then taken as browse, so that no row is read from the edit buffer.
    if (S == dsInsert && NewRow >= 0) {
      if (RowNum == NewRow) {
        InternalInitRecord(Handle);
        return;
      }
      if (RowNum > NewRow)
        --RowNum;
    }
    S = dsBrowse;
  }
  // The row being edited is copied from the active buffer, so a grid shows the values typed so
  // far. For a new record the links to a stored record are cut, and the number -1 marks it as one.
  if ((S == dsEdit || S == dsInsert) && RowNum == FInstantReadCurRowNum && ActiveBuffer()) {
    CopyRecBuf(*RecBuf(ActiveBuffer()), *B);
    if (S == dsInsert) {
      B->RecordNumber = -1;
      B->RecView = nullptr;
      B->MemRec = nullptr;
      B->BookmarkData = TBookmarkDataEh();
    }
    return;
  }
  // Asked once a row: a pass over the view enters every row.
  const Integer Rows = FRecordsView->ViewItemsCount();
  if (Rows > 0) {
    // A record being inserted takes up a row the view does not have, so the rows after it are
    // shifted by one: with the new record at row 2, shown row 3 is view row 2.
    if (S == dsInsert && RowNum > FInstantReadCurRowNum)
      --RowNum;
    if (RowNum < 0 || RowNum >= Rows) {
      InternalInitRecord(Handle);
      return;
    }
    TMemoryRecordEh* R = FRecordsView->GetViewRecord(RowNum);
    B->SetLength(FieldCount());
    B->RecordNumber = RowNum;
    B->BookmarkFlag = bfCurrent;
    B->MemRec = R;
    const bool Calc = HasCalcFields();
    B->RecView = Calc || FRecordsView->ViewAsTreeList() ? ViewEntryAtRow(RowNum) : nullptr;
    B->UseMemRec = true;
    B->NeedUpdateCalcFields = false;
    B->BookmarkData.RecId = R->RecordId();
    B->BookmarkData.RecViewIndex = RowNum;
    // The place in the sorted list is not searched here, as that would cost time for each row
    // painted. The -1 makes UpdateBookmarkIndexes look it up when a bookmark of this row is used.
    B->BookmarkData.InSortedListIndex = -1;
    // Calculated values are computed only when the entry has none cached; otherwise the buffer
    // reads them from the entry.
    if (!B->RecView || B->RecView->LookupBuffer().empty()) {
      B->NeedUpdateCalcFields = true;
      if (Calc)
        GetCalcFields(Handle);
    }
    return;
  }
  InternalInitRecord(Handle);
}

void TCustomMemTableEh::InstantReadEnter(TMemRecViewEh* ARecView, Integer RowNum)
{
  InstantReadEnter(ARecView->Rec(), RowNum);
  // The entry is attached after the record version has made the buffer, since that one leaves it
  // empty. Calculated fields then read from the entry's cache.
  RecBuf(FInstantBuffers.back())->RecView = ARecView;
}

void TCustomMemTableEh::InstantReadEnter(TMemoryRecordEh* MemRec, Integer RowNum)
{
  const TRecordBuffer Handle = AllocRecordBuffer();
  FInstantBuffers.push_back(Handle);
  FInstantReadMode = true;
  TMTRecBuf* B = RecBuf(Handle);
  // This version reads a given record, which need not be in the view, and so does not adjust the
  // row number for an insert or take the edit buffer. It starts no calculation itself.
  B->SetLength(FieldCount());
  B->RecordNumber = RowNum;
  B->BookmarkFlag = bfCurrent;
  B->MemRec = MemRec;
  B->RecView = nullptr;
  B->UseMemRec = true;
  B->BookmarkData.RecId = MemRec ? MemRec->RecordId() : 0;
  B->BookmarkData.RecViewIndex = RowNum;
}

void TCustomMemTableEh::InstantReadLeave()
{
  // A call without a matching entry is an error of the caller and is reported, since there is no
  // buffer to give back.
  if (FInstantBuffers.empty())
    throw Exception(QStringLiteral("TCustomMemTableEh not in instant read mode."));
  TRecordBuffer Handle = FInstantBuffers.back();
  FInstantBuffers.pop_back();
  FreeRecordBuffer(Handle);
  // The paused count cannot exceed the buffers left. The mode stays on only while there are
  // buffers above the paused ones.
  FInstantBuffersPaused = std::min(FInstantBuffersPaused, FInstantBuffers.size());
  FInstantReadMode = FInstantBuffers.size() > FInstantBuffersPaused;
}

Integer TCustomMemTableEh::PauseRowReading()
{
  // Pausing makes field reads go to the active record again while the entered buffers stay. With
  // two buffers the paused count becomes 2; a further entry and its leave work as usual and return
  // to two buffers with the mode off. The earlier count is handed back, so that pauses can nest
  // and ResumeRowReading can restore it.
  const std::size_t Was = FInstantBuffersPaused;
  FInstantBuffersPaused = FInstantBuffers.size();
  FInstantReadMode = false;
  return Integer(Was);
}

void TCustomMemTableEh::ResumeRowReading(Integer Paused) noexcept
{
  FInstantBuffersPaused = std::min(std::size_t(Paused), FInstantBuffers.size());
  FInstantReadMode = FInstantBuffers.size() > FInstantBuffersPaused;
}

const TRecValuesEh* TCustomMemTableEh::GetStoredValues(const TField* Field, Integer& Slot)
{
  Slot = -1;
  TMTRecBuf* B = nullptr;
  // The direct view of a record's values is given only when it equals what reading the field would
  // give. A handler may change the value, and the old value state reads other data, so both are
  // refused.
  if (!Field || Field->DataSet() != this || OnGetFieldValue || State() == dsOldValue || !GetActiveRecBuf(B))
    return nullptr;
  if (Field->FieldKind() != fkData && Field->FieldKind() != fkInternalCalc)
    return nullptr;
  const Integer I = StorageIndex(Field);
  // A buffer detached by an edit holds values the record does not have, so it is refused too. The
  // pointer returned belongs to the record and is not a copy.
  if (!B->UseMemRec || !B->MemRec || I < 0 || I >= B->MemRec->ValueCount())
    return nullptr;
  Slot = I;
  return &B->MemRec->Values();
}

Integer TCustomMemTableEh::FetchRecords(Integer Count)
{
  if (!FActive)
    return 0;
  BeginViewUpdate();
  const Integer Before = FRecordsView->ViewItemsCount();
  ScopeExit End([&] { EndViewUpdate(true); });
  const Integer N = MemTableData()->FetchRecords(Count);
  // The flag is set only when the number of rows changed, so a fetch that adds nothing to the view
  // does not read the buffers again. The scope exit does the Resync after the count is known.
  if (FRecordsView->ViewItemsCount() != Before)
    FRecordsViewUpdated = true;
  return N;
}

Integer TCustomMemTableEh::GetInstantReadCurRow()
{
  // After buffers were filled the cursor may stand at the last row read. It is first moved back to
  // the active record, so the number returned is that record's row.
  UpdateCursorPos();
  return FInstantReadCurRowNum;
}

Integer TCustomMemTableEh::InstantReadIndexOfBookmark(const TBookmark& Bookmark)
{
  if (Bookmark.isEmpty())
    return -1;
  return BookmarkToRecNo(Bookmark) - 1;
}

Integer TCustomMemTableEh::InstantReadRowCount()
{
  if (FRecordsViewUpdating == 0)
    UpdateCursorPos();
  // The record being inserted counts as a row although it is not in the view: five rows give six.
  // The methods that turn row numbers around allow for the same extra row.
  return RecordCount() + (State() == dsInsert ? 1 : 0);
}

Integer TCustomMemTableEh::InstantReadViewRow()
{
  if (!FInstantReadMode)
    return GetInstantReadCurRow();
  const Integer R = RecBuf(FInstantBuffers.back())->RecordNumber;
  if (State() != dsInsert)
    return R;
  if (R == -1)
    return FInstantReadCurRowNum;
  // This undoes the shift made in InstantReadEnter: view row 2 with the new record at row 2 is
  // shown as row 3, while rows above the new one keep their number. The new record itself was
  // recognised by its -1 before.
  return R >= FInstantReadCurRowNum ? R + 1 : R;
}

bool TCustomMemTableEh::GetViewAsTreeList() { return FRecordsView->ViewAsTreeList(); }

void TCustomMemTableEh::GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM,
                                                    const String& FieldName, TAggrResultArr& ResultArr,
                                                    TAggrFunctionsEh AggrFuncs, TExactSumEh* ExactSum)
{
  ResultArr = {Variant(Null), Variant(0), Variant(Null), Variant(Null), Variant(Null)};
  if (!FActive)
    return;
  if ((!FromBM.isEmpty() && !UniBookmarkValid(FromBM)) || (!ToBM.isEmpty() && !UniBookmarkValid(ToBM)))
    return;
  // An empty bookmark leaves that side open: the range then starts at the first row or runs to the
  // last. The numbers start at 1, and 0 means that the record has no row, which ends the work with
  // the results as set at the start.
  const Integer From = FromBM.isEmpty() ? 1 : UniBookmarkToRecNo(FromBM);
  const Integer To = ToBM.isEmpty() ? RecordCount() : UniBookmarkToRecNo(ToBM);
  if (From <= 0 || To <= 0)
    return;
  if (FieldName.isEmpty() && AggrFuncs == TAggrFunctionsEh{agfCountEh}) {
    // Without a field the rows themselves are counted, so none is read. Rows 3 to 7 give 5, and a
    // range given in reverse gives 0.
    ResultArr[agfCountEh] = Variant(std::max(To - From + 1, 0));
    return;
  }
  TMTDataStructEh* Struct = MemTableData()->DataStruct();
  const Integer Col = Struct->FieldIndex(FieldName);
  if (Col < 0)
    return;
  const TVarType VT = Struct->GetDataField(Col)->GetVarDataType();
  const bool IsDate = VT == varDate || VT == varSQLTimeStamp || VT == varSQLTimeStampOffset;
  const bool Numeric = IsDate || VT == varSmallint || VT == varInteger || VT == varSingle || VT == varDouble ||
                       VT == varCurrency || VT == varByte || VT == varWord || VT == varLongWord ||
                       VT == varShortInt || VT == varInt64 || VT == varUInt64 || VT == varFMTBcd;
  // A sum of dates has no meaning, so dates are left out of summing, but they take part in the
  // minimum and maximum.
  const bool Summing = !IsDate && (AggrFuncs.Contains(agfSumEh) || AggrFuncs.Contains(agfAvg));
  const bool Ranging = AggrFuncs.Contains(agfMin) || AggrFuncs.Contains(agfMax);
  Integer Count = 0;
  TExactSumEh Sum;
  Variant Min = Null, Max = Null;
  for (Integer Row = From; Row <= To && Row <= RecordCount(); ++Row) {
    const TRecValuesEh& Values = FRecordsView->GetViewRecord(Row - 1)->Values();
    // The kind of the stored value is looked at before the value, so Null and empty ones are
    // passed over cheaply. They count neither as zero nor as a row.
    const TRecValuesEh::TTag Tag = Col < Values.Count() ? Values.Tag(Col) : TRecValuesEh::tNull;
    if (Tag == TRecValuesEh::tNull || Tag == TRecValuesEh::tEmpty)
      continue;
    // The count is raised before the test for numbers, so a text column gives the number of its
    // filled rows and nothing else.
    ++Count;
    if (!Numeric)
      continue;
    // Summed in the narrowest exact kind, read without a Variant where the
    // kind allows.
    if (Summing) {
      switch (Tag) {
      case TRecValuesEh::tShortInt: case TRecValuesEh::tByte: case TRecValuesEh::tSmallint:
      case TRecValuesEh::tWord: case TRecValuesEh::tInteger: case TRecValuesEh::tLongWord:
      case TRecValuesEh::tInt64:
        Sum.AddInt64(Values.Int64Value(Col));
        break;
      case TRecValuesEh::tSingle: case TRecValuesEh::tDouble:
        Sum.AddDouble(Values.Number(Col));
        break;
      case TRecValuesEh::tCurrency:
        // The stored integer is the currency's raw value in ten-thousandths. It is added as such,
        // so no rounding through floating point takes place.
        Sum.AddCurrency(Currency::FromRaw(Values.Int64Value(Col)));
        break;
      case TRecValuesEh::tDecimal:
        Sum.AddDecimalText(Values.DecimalText(Col));
        break;
      default:
        Sum.Add(Values.Get(Col));
        break;
      }
    }
    if (Ranging) {
      const Variant V = Values.Get(Col);
      // The first value is taken unconditionally, as Null stands for no value yet and would not
      // compare usefully.
      if (AggrFuncs.Contains(agfMin) && (VarIsNull(Min) || VarCompareValue(V, Min) == vrLessThan))
        Min = V;
      if (AggrFuncs.Contains(agfMax) && (VarIsNull(Max) || VarCompareValue(V, Max) == vrGreaterThan))
        Max = V;
    }
  }
  ResultArr[agfSumEh] = Sum.Sum();
  ResultArr[agfCountEh] = Variant(Count);
  ResultArr[agfMin] = Min;
  ResultArr[agfMax] = Max;
  if (AggrFuncs.Contains(agfAvg))
    ResultArr[agfAvg] = Sum.Average();
  if (ExactSum)
    *ExactSum = std::move(Sum);
}

void TCustomMemTableEh::MTEnableControls(bool ForceUpdateState)
{
  if (ControlsDisabled()) {
    MTViewDataEvent(-1, mtViewDataChangedEh, -1);
    if (ForceUpdateState)
      DataEvent(deDisabledStateChange, -1);
  }
  EnableControls();
}

void TCustomMemTableEh::RegisterEventReceiver(TComponent* Component)
{
  // A second registration is ignored, so a receiver is not listed twice. The free notification
  // lets Notification take the receiver out when it is destroyed first.
  if (std::find(FEventReceivers.begin(), FEventReceivers.end(), Component) != FEventReceivers.end())
    return;
  FEventReceivers.push_back(Component);
  Component->FreeNotification(this);
}

void TCustomMemTableEh::UnregisterEventReceiver(TComponent* Component)
{
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), Component),
                        FEventReceivers.end());
}

void TCustomMemTableEh::SetFilterAborted() { FRecordsView->AbortFilter(); }

TMemTableFilterItemEh* TCustomMemTableEh::AddExtraFilter(const String& FilterText, const TFilterRecordEvent& FilterProc)
{
  // The item is switched on last, when its text and handler are both set, so it does not filter
  // half described. The pointer returned is what UpdateExtraFilter and RemoveExtraFilter expect.
  TMemTableFilterItemEh* Item = FExtraFilters->Add();
  Item->SetFilter(FilterText);
  Item->SetOnFilterRecord(FilterProc);
  Item->SetActive(true);
  return Item;
}

bool TCustomMemTableEh::UpdateExtraFilter(TMemTableFilterItemEh* Item, const String& FilterText,
                                          const TFilterRecordEvent& FilterProc, bool SameProc)
{
  // The item is looked up in the list before it is used, so one that was removed already gives
  // false instead of being written to.
  if (FExtraFilters->IndexOfFilter(Item) < 0)
    return false;
  // With a new text the handler is put in first, so the text takes effect together with the
  // handler that belongs to it. With the same text and handler only the handler's answers may
  // differ, and the item is told so.
  if (Item->Filter() != FilterText) {
    Item->SetOnFilterRecord(FilterProc);
    Item->SetFilter(FilterText);
  } else if (SameProc) {
    Item->FilterProcChanged();
  } else {
    Item->SetOnFilterRecord(FilterProc);
  }
  return true;
}

bool TCustomMemTableEh::RemoveExtraFilter(TMemTableFilterItemEh* Item)
{
  if (FExtraFilters->IndexOfFilter(Item) < 0)
    return false;
  delete Item;
  return true;
}

std::shared_ptr<IMemTableDataFieldValueListEh> TCustomMemTableEh::GetFieldValueList(const String& FieldName)
{
  TField* F = FindField(FieldName);
  if (!F)
    return nullptr;
  // A lookup field has no column in the storage. Its possible values are those of the result field
  // in the lookup dataset, so the list is built over that one.
  if (F->FieldKind() == fkLookup) {
    auto L = std::make_shared<TDatasetFieldValueListEh>();
    L->SetDataSet(F->LookupDataSet());
    L->SetFieldName(F->LookupResultField());
    return L;
  }
  auto L = std::make_shared<TMemTableDataFieldValueListEh>(this);
  L->SetDataObject(MemTableData());
  L->SetFieldName(FieldName);
  return L;
}

TMemTableEh::TMemTableEh(TComponent* AOwner) : TCustomMemTableEh(AOwner) {}

// ---------------------------------------------------------------------------
// Registration.

void RegisterMemTableClasses()
{
  static std::once_flag Once;
  // The registration may be asked for from several places and threads; it runs once, and the
  // others wait until it is done.
  std::call_once(Once, [] {
    RegisterMemTableDataClasses();
    RegisterSQLDataDriverEhClasses();
    RegisterEnum<TMemTableOptionEh>("TMemTableOptionEh", {"mtoPersistentStructEh", "mtoTextFieldsCaseInsensitive"});
    RegisterEnum<TMasterDetailSideEh>("TMasterDetailSideEh",
                                      {"mdsOnSelfEh", "mdsOnProviderEh", "mdsOnSelfAfterProviderEh"});
    using L = TMemTableTreeListEh;
    RegisterClassInfo<L, TPersistent>("TMemTableTreeListEh")
      .Property("Active", &L::Active, &L::SetActive, false)
      .Property("KeyFieldName", &L::KeyFieldName, &L::SetKeyFieldName)
      .Property("RefParentFieldName", &L::RefParentFieldName, &L::SetRefParentFieldName)
      .Property("DefaultNodeExpanded", &L::DefaultNodeExpanded, &L::SetDefaultNodeExpanded, false)
      .Property("DefaultNodeHasChildren", &L::DefaultNodeHasChildren, &L::SetDefaultNodeHasChildren, false)
      .Property("FullBuildCheck", &L::FullBuildCheck, &L::SetFullBuildCheck, true)
      .Property("FilterNodeIfParentVisible", &L::FilterNodeIfParentVisible, &L::SetFilterNodeIfParentVisible, true);
    using C = TCustomMemTableEh;
    RegisterClassInfo<C, TDataSet>("TCustomMemTableEh");
    // The accessors belong to TCustomMemTableEh but the properties are registered for TMemTableEh
    // alone, so another descendant can choose its own. The base class is registered just before,
    // as this one names it as its parent.
    RegisterClassInfo<TMemTableEh, C>("TMemTableEh")
      .Property("AggregatesActive", &C::AggregatesActive, &C::SetAggregatesActive, false)
      .Property("AutoIncrement", &C::AutoIncrement)
      .Property("CachedUpdates", &C::CachedUpdates, &C::SetCachedUpdates, false)
      .Property("DetailFields", &C::DetailFields, &C::SetDetailFields)
      .Property("ExternalMemData", &C::ExternalMemData, &C::SetExternalMemData)
      .Property("FieldDefs", &C::FieldDefs).Stored(&C::FieldDefsStored)
      .Property("FetchAllOnOpen", &C::FetchAllOnOpen, &C::SetFetchAllOnOpen, false)
      .Property("IndexDefs", &C::IndexDefs).Stored(&C::IndexDefsStored)
      .Property("MasterDetailSide", &C::MasterDetailSide, &C::SetMasterDetailSide, mdsOnSelfEh)
      .Property("MasterFields", &C::MasterFields, &C::SetMasterFields)
      .Property("MasterSource", &C::MasterSource, &C::SetMasterSource)
      .Property("Params", &C::Params)
      .Property("DataDriver", &C::DataDriver, &C::SetDataDriver)
      .Property("Options", &C::Options, &C::SetOptions)
      .Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
      .Property("SortOrder", &C::SortOrder, &C::SetSortOrder)
      .Property("StoreDefs", &C::StoreDefs, &C::SetStoreDefs, false)
      .Property("TreeList", &C::TreeList)
      .Event("OnGetFieldValue", &C::OnGetFieldValue)
      .Event("OnSetFieldValue", &C::OnSetFieldValue)
      .Event("OnRecordsViewTreeNodeExpanding", &C::OnRecordsViewTreeNodeExpanding)
      .Event("OnRecordsViewTreeNodeExpanded", &C::OnRecordsViewTreeNodeExpanded);
    RegisterClasses({TMemTableEh::StaticClass()});
  });
}
