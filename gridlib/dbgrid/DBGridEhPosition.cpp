// DBGridEhPosition.cpp: keeping the same record at the same screen row
// across work that walks or reopens the data set, data rows as record
// numbers, the mouse wheel, and the insert and append entry points.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The view scrolls by pixels over a memory table's records; the current
// record moves only when asked.
bool PositionExtendedScrollingEh(TCustomDBGridEh* Grid)
{
  return Grid->UseViewScroll() && (!Grid->Center() || Grid->Center()->UseExtendedScrollingForMemTable());
}

// The distance from the buffer's middle record, whose index is
// (RecordCount - 1) div 2, to the active one.
Integer PositionMiddleOffsetEh(TAxisGridDataLinkEh* Link)
{
  // With 4 records and the third one active this gives 2 - 2 + 1 = 1, as the middle index is 1;
  // with 5 records and the same active one it gives 2 - 2 + 0 = 0. A negative result means the
  // active record lies above the middle.
  const Integer N = Link->RecordCount();
  return Link->ActiveRecord() - N / 2 + (N + 1) % 2;
}

} // namespace

// Keeps a bookmark and a row distance for RestoreBookmark. When the view scrolls, the distance
// runs from the top row to the current one; otherwise the middle record is marked, with the active
// record's distance from it. An inactive link leaves the earlier values in place.
void TCustomDBGridEh::SaveBookmark()
{
  TAxisGridDataLinkEh* Link = DataLink();
  if (!Link->Active())
    return;
  TDataSet* DS = Link->DataSet();
  if (UseViewScroll()) {
    FLockedBookmark = DS->Bookmark();
    FLookedOffset = Row() - TopRow();
    return;
  }
  FLookedOffset = PositionMiddleOffsetEh(Link);
  const Integer Middle = Link->ActiveRecord() - FLookedOffset;
  // With one or two records the middle index is 0, so the current record itself is marked with
  // offset 0.
  if (Middle >= 1 && Middle < Link->RecordCount()) {
    const Integer Old = Link->ActiveRecord();
    // Only the link's active record is switched to read the middle bookmark; the guard puts it
    // back even if reading throws.
    ScopeExit Back([&] { Link->SetActiveRecord(Old); });
    Link->SetActiveRecord(Middle);
    FLockedBookmark = DS->Bookmark();
  } else {
    FLookedOffset = 0;
    FLockedBookmark = DS->Bookmark();
  }
}

// Goes to the marked record, then undoes the saved distance. If Row was 7 with TopRow 3, the
// offset is 4; when the record turns up at row 12, the top row becomes 8.
void TCustomDBGridEh::RestoreBookmark()
{
  TAxisGridDataLinkEh* Link = DataLink();
  if (!Link->Active())
    return;
  TDataSet* DS = Link->DataSet();
  if (DS->IsEmpty() || (!FLockedBookmark.isEmpty() && !BookmarkInVisibleView(FLockedBookmark)))
    return;
  if (UseViewScroll()) {
    LockPaint();
    // The jump and the new top row are two steps, so painting stays locked until both are done;
    // the guard unlocks on an exception too.
    ScopeExit Unlock([&] {
      UnlockPaint();
      Invalidate();
    });
    DS->GotoBookmark(FLockedBookmark);
    SafeSetTopRow(Row() - FLookedOffset);
    return;
  }
  DS->GotoBookmark(FLockedBookmark);
  MoveBy(FLookedOffset);
}

bool TCustomDBGridEh::BookmarkInVisibleView(const TBookmark& Bookmark)
{
  if (!DataLink()->Active())
    return false;
  if (auto* MemTable = dynamic_cast<IMemTableEh*>(DataLink()->DataSet()))
    return MemTable->BookmarkInVisibleView(Bookmark);
  return DataSetBookmarkValidEh(DataLink()->DataSet(), Bookmark);
}

namespace {

Variant PositionKeyValuesEh(TDataSet* DS, const String& KeyFieldNames)
{
  return DS->FieldValues(KeyFieldNames);
}

} // namespace

// Works like SaveBookmark but remembers key field values, which can still be looked up after the
// data set is reopened. FLookedOffset is shared by both pairs, so one kind of save overwrites the
// offset of the other.
void TCustomDBGridEh::SaveVertPos(const String& KeyFieldNames)
{
  TAxisGridDataLinkEh* Link = DataLink();
  if (!Link->Active())
    return;
  TDataSet* DS = Link->DataSet();
  if (UseViewScroll()) {
    FLookedKeyValue = PositionKeyValuesEh(DS, KeyFieldNames);
    FLookedOffset = Row() - TopRow();
    return;
  }
  FLookedOffset = PositionMiddleOffsetEh(Link);
  // Unlike SaveBookmark, this really moves to the middle record and back, so anything that follows
  // the current record sees both moves.
  MoveBy(-FLookedOffset);
  FLookedKeyValue = PositionKeyValuesEh(DS, KeyFieldNames);
  MoveBy(FLookedOffset);
}

void TCustomDBGridEh::RestoreVertPos(const String& KeyFieldNames)
{
  TAxisGridDataLinkEh* Link = DataLink();
  if (!Link->Active())
    return;
  TDataSet* DS = Link->DataSet();
  if (UseViewScroll()) {
    LockPaint();
    ScopeExit Unlock([&] {
      UnlockPaint();
      Invalidate();
    });
    if (DS->Locate(KeyFieldNames, FLookedKeyValue, {}))
      SafeSetTopRow(Row() - FLookedOffset);
    return;
  }
  // The offset is applied only after a successful Locate; if the keyed record is gone, no further
  // move is made.
  if (DS->Locate(KeyFieldNames, FLookedKeyValue, {}))
    MoveBy(FLookedOffset);
}

Integer TCustomDBGridEh::DataRowToRecNo(Integer DataRow)
{
  TAxisGridDataLinkEh* Link = DataLink();
  if (!Link->Active())
    return 0;
  // In view scrolling a data row is the record's zero-based place, so row 0 is record 1. Otherwise
  // the row's own record is asked for its number.
  if (UseViewScroll())
    return DataRow + 1;
  Integer Result = 0;
  WithRowRecord(DataRow, [&] { Result = Link->DataSet()->RecNo(); });
  return Result;
}

// ---------------------------------------------------------------------------
// Wheel.

bool TCustomDBGridEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  // An open list of the cell editor gets the wheel first; the grid sees it only if the list does
  // not use it.
  if (InplaceEditorVisible())
    if (auto* Edit = dynamic_cast<TDBAxisGridInplaceEdit*>(InplaceEditor()))
      if (Edit->ListVisible() && Edit->ActiveListMouseWheel(Shift, WheelDelta, MousePos))
        return true;
  return inherited::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomDBGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  // In extended scrolling the plain wheel is left to the inherited handling, and Shift moves the
  // current record instead: one record, or a page of visible rows with Ctrl.
  if (DataLink()->Active() && PositionExtendedScrollingEh(this)) {
    if (!Shift.Contains(ssShift))
      return inherited::DoMouseWheelDown(Shift, MousePos);
    const bool Handled = RaiseMouseWheelDownEvent(Shift, MousePos);
    if (!Handled)
      MoveBy(Shift.Contains(ssCtrl) ? VisibleDataRowCount() : 1);
    return Handled;
  }
  // Without extended scrolling each notch moves one record unless the event handled it, and the
  // wheel counts as used even when the data set is closed.
  if (!RaiseMouseWheelDownEvent(Shift, MousePos) && DataLink()->Active())
    MoveBy(1);
  return true;
}

bool TCustomDBGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (DataLink()->Active() && PositionExtendedScrollingEh(this)) {
    if (!Shift.Contains(ssShift))
      return inherited::DoMouseWheelUp(Shift, MousePos);
    const bool Handled = RaiseMouseWheelUpEvent(Shift, MousePos);
    if (!Handled)
      MoveBy(Shift.Contains(ssCtrl) ? -VisibleDataRowCount() : -1);
    return Handled;
  }
  if (!RaiseMouseWheelUpEvent(Shift, MousePos) && DataLink()->Active())
    MoveBy(-1);
  return true;
}

// ---------------------------------------------------------------------------
// Insert and append.

void TCustomDBGridEh::DataInsert()
{
  if (!DataLink()->Active())
    return;
  // The flag marks the insertion as the grid's own while Insert runs; the guard clears it even
  // when Insert throws.
  FDataAdding = true;
  ScopeExit Done([&] { FDataAdding = false; });
  DataLink()->DataSet()->Insert();
}

void TCustomDBGridEh::DataAppend()
{
  if (!DataLink()->Active())
    return;
  FDataAdding = true;
  ScopeExit Done([&] { FDataAdding = false; });
  DataLink()->DataSet()->Append();
}
