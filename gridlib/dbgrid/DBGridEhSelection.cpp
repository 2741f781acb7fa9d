// DBGridEhSelection.cpp: the grid's one multi-selection, of records by
// bookmark, a rectangle of cells, columns or everything, the rules that
// start, extend and clear it, and what painting and readers ask of it.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>

namespace {

// The answer for "no cells". Callers tell it from a real rectangle by testing Left >= 0 alone, so
// a real result must never have a negative Left.
const TGridRect NoGridRectEh{-1, -1, -1, -1};

// Whether the grid's data set can be asked about bookmarks.
bool SelectionDataSetActiveEh(TCustomDBGridEh* Grid)
{
  return Grid && Grid->DataSetActive();
}

} // namespace

// ---------------------------------------------------------------------------
// TColumnsEhList.

Integer TColumnsEhList::IndexOf(const TColumnEh* Column) const
{
  // Compares pointers and never reads the column, so a column that has left the grid can still be
  // looked up.
  const auto It = std::find(FList.begin(), FList.end(), Column);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

// Returns false and leaves the list as it was when the column isn't listed.
bool TColumnsEhList::Remove(const TColumnEh* Column)
{
  const Integer I = IndexOf(Column);
  if (I < 0)
    return false;
  Delete(I);
  return true;
}

// ---------------------------------------------------------------------------
// TBookmarkListEh.

TBookmarkListEh::TBookmarkListEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}

TBookmarkListEh::~TBookmarkListEh()
{
  // The base empties the list: no grid hears of it any more.
  FGrid = nullptr;
}

// Null without a grid or data source, and callers must also expect null from a data source that
// has no data set.
TDataSet* TBookmarkListEh::GetDataSet() const
{
  if (!FGrid || !FGrid->DataSource())
    return nullptr;
  return FGrid->DataSource()->DataSet();
}

void TBookmarkListEh::SetCurrentRowSelected(bool Value)
{
  TDataSet* DS = GetDataSet();
  // An empty data set has no current record whose bookmark could be listed.
  if (!DS || DS->IsEmpty())
    return;
  inherited::SetCurrentRowSelected(Value);
  if (FGrid && FGrid->HandleAllocated())
    FGrid->InvalidateRow(FGrid->Row());
}

void TBookmarkListEh::AddItem(const TBookmark& Item)
{
  // Appending goes through InsertItem, so the grid hears of an added bookmark from one place only.
  InsertItem(Count(), Item);
}

void TBookmarkListEh::InsertItem(Integer Index, const TBookmark& Item)
{
  inherited::InsertItem(Index, Item);
  if (FGrid)
    FGrid->SelectedRowsItemChanged(Item, lnAdded);
}

void TBookmarkListEh::DeleteItem(Integer Index)
{
  // Copied before the deletion, because the grid is told afterwards, when the list no longer holds
  // the bookmark.
  const TBookmark Item = Items(Index);
  inherited::DeleteItem(Index);
  if (FGrid)
    FGrid->SelectedRowsItemChanged(Item, lnDeleted);
}

void TBookmarkListEh::Clear()
{
  if (Count() > 0)
    inherited::Clear();
}

void TBookmarkListEh::Invalidate()
{
  if (FGrid && FGrid->HandleAllocated())
    FGrid->Invalidate();
}

// Keeps the selection's kind in step with the list. The kind is settled before Changed runs, so a
// handler that asks for it gets the new one: gstRecordBookmarks after the first bookmark, gstNon
// after the last has gone.
void TBookmarkListEh::ListChanged()
{
  inherited::ListChanged();
  if (!FGrid || FGrid->IsDestroying())
    return;
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (!Sel)
    return;
  // The first record selected replaces another kind of selection.
  if (Count() > 0 && Sel->SelectionType() != gstRecordBookmarks) {
    // Clear empties only the kind that was current, so the bookmark just added stays. The field is
    // then written directly, since the Changed below reports the switch.
    Sel->Clear();
    Sel->FSelectionType = gstRecordBookmarks;
  }
  Sel->UpdateState();
  Sel->Changed();
}

void TBookmarkListEh::UpdateState()
{
  if (FGrid && !FGrid->IsDestroying() && FGrid->Selection())
    FGrid->Selection()->UpdateState();
}

void TBookmarkListEh::Assign(TBookmarkListEh* Source)
{
  Clear();
  // Groups the additions into one update, which the ScopeExit closes even if an AddItem throws.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  for (Integer I = 0; I < Source->Count(); ++I)
    AddItem(Source->Items(I));
}

// The bookmarks themselves serve as references: the data set keeps them
// valid for as long as the records live.
void TBookmarkListEh::AssignAsBaseRef(TBookmarkListEh* Source)
{
  Assign(Source);
}

// Gives the rows from the first to the last selected record among those the data link holds,
// across all columns. Unselected rows between them are included: with records 1 and 4 selected and
// a top offset of 2, the result is rows 3 to 6.
TGridRect TBookmarkListEh::SelectionToGridRect()
{
  if (!FGrid || !FGrid->DataLink()->Active() || Count() == 0)
    return NoGridRectEh;
  TAxisGridDataLinkEh* Link = FGrid->DataLink();
  TDataSet* DS = Link->DataSet();
  Integer First = -1, Last = -1;
  const Integer Old = Link->ActiveRecord();
  {
    // Reading a row's bookmark means moving the link's active record, so the old one is put back
    // on every way out, before the offsets are worked out.
    ScopeExit Back([&] { Link->SetActiveRecord(Old); });
    for (Integer I = 0; I < Link->RecordCount(); ++I) {
      Link->SetActiveRecord(I);
      if (IndexOf(DS->Bookmark()) >= 0) {
        if (First < 0)
          First = I;
        Last = I;
      }
    }
  }
  if (First < 0)
    return NoGridRectEh;
  const Integer Top = FGrid->TopDataOffset();
  return TGridRect{0, First + Top, FGrid->ColCount() - 1, std::min(Last + Top, FGrid->RowCount() - 1)};
}

// ---------------------------------------------------------------------------
// TDBGridEhSelectionCols.

TDBGridEhSelectionCols::TDBGridEhSelectionCols(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}

TDBGridEhSelection* TDBGridEhSelectionCols::Owner() const
{
  return FGrid ? FGrid->Selection() : nullptr;
}

void TDBGridEhSelectionCols::InvalidateColumn(TColumnEh* ACol)
{
  // The list holds data columns; the grid repaints by grid column, hence the conversion.
  if (FGrid && FGrid->HandleAllocated() && ACol)
    FGrid->InvalidateCol(FGrid->DataColToGridCol(ACol->Index()));
}

// Keeps the list sorted by column index by inserting before the first column with a higher one:
// column 3 added to columns 1 and 4 goes to position 1.
void TDBGridEhSelectionCols::AddInOrder(TColumnEh* ACol)
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Index() > ACol->Index()) {
      Insert(I, ACol);
      return;
    }
  Add(ACol);
  if (Owner())
    Owner()->Changed();
}

// Makes ACol the anchor of later SelectShift calls. Without AddSel it replaces the columns
// selected so far; with it, they stay.
void TDBGridEhSelectionCols::Select(TColumnEh* ACol, bool AddSel)
{
  TDBGridEhSelection* Sel = Owner();
  if (Sel && Sel->SelectionType() != gstColumns)
    Sel->Clear();
  if (!AddSel)
    Clear();
  if (IndexOf(ACol) < 0) {
    AddInOrder(ACol);
    InvalidateColumn(ACol);
  }
  // Set after the clearing above, because Clear drops the anchor. Anchor and shift column start
  // out equal, so the next SelectShift runs straight from the anchor.
  FAnchor = ACol;
  FShiftCol = ACol;
  if (Sel)
    Sel->SetSelectionType(gstColumns);
  FShiftSelectedCols.Clear();
}

// Adds the column or takes it out if listed. Either way it becomes the anchor, so the anchor may
// be an unselected column; SelectShift then takes columns out instead of adding them.
void TDBGridEhSelectionCols::InvertSelect(TColumnEh* ACol)
{
  TDBGridEhSelection* Sel = Owner();
  if (Sel && Sel->SelectionType() != gstColumns)
    Sel->Clear();
  if (IndexOf(ACol) >= 0)
    Remove(ACol);
  else
    AddInOrder(ACol);
  InvalidateColumn(ACol);
  FAnchor = ACol;
  FShiftCol = ACol;
  // Taking out the last column ends the selection, as gstColumns must not stand with an empty
  // list.
  if (Sel)
    Sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
  FShiftSelectedCols.Clear();
}

// Moves the end of the shift range from FShiftCol to ACol and visits only the columns between the
// two ends. Whether the range adds or removes columns depends on whether the anchor is selected.
// FShiftSelectedCols records what the range changed, so shrinking it undoes just that and leaves
// columns chosen earlier alone.
void TDBGridEhSelectionCols::SelectShift(TColumnEh* ACol)
{
  TDBGridEhSelection* Sel = Owner();
  if (Sel && Sel->SelectionType() != gstColumns)
    Sel->Clear();
  // With no anchor there is no range to extend, so the column is selected on its own and becomes
  // the anchor.
  if (!FAnchor) {
    Select(ACol, true);
    FAnchor = ACol;
    return;
  }
  TDBGridColumnsEh* Cols = FGrid->Columns();
  const Integer A = FAnchor->Index();
  const Integer S = FShiftCol ? FShiftCol->Index() : A;
  const Integer C = ACol->Index();
  // The default run, from the anchor to ACol, serves when the range has no extent yet. Toggle is
  // the index at which undoing turns into extending; -1 matches no column.
  Integer From = A, To = C, Toggle = -1;
  bool Undo = false;
  // The range lies right of the anchor. With the anchor at 2 and the end at 5, moving to 7 extends
  // over 5 to 7, and moving to 3 undoes 5 and 4. Moving to 0 undoes 5, 4 and 3, switches at 2,
  // then extends over 1 and 0.
  if (A < S) {
    if (C > S) {
      From = S;
      To = C;
    } else if (C < S) {
      From = S;
      Undo = true;
      if (C < A) {
        Toggle = A;
        To = C;
      } else
        To = C + 1;
    } else
      From = To = C;
  } else if (S < A) {
    if (C < S) {
      From = S;
      To = C;
    } else if (C > S) {
      From = S;
      Undo = true;
      if (C > A) {
        Toggle = A;
        To = C;
      } else
        To = C - 1;
    } else
      From = To = C;
  }
  // The run may go either way and includes both From and To, so the loop ends by testing for To
  // after the column is handled.
  const Integer Dir = To >= From ? 1 : -1;
  // Read once before the loop, so the whole run works in one direction, adding or removing.
  const bool AnchorSelected = IndexOf(FAnchor) >= 0;
  for (Integer I = From;; I += Dir) {
    if (I == Toggle)
      Undo = !Undo;
    TColumnEh* Col = I >= 0 && I < Cols->Count() ? Cols->Columns(I) : nullptr;
    if (Col) {
      const bool Listed = IndexOf(Col) >= 0;
      const bool Recorded = FShiftSelectedCols.IndexOf(Col) >= 0;
      if (!Undo) {
        // Only columns that really change are recorded. One that was already selected isn't, so a
        // later undo won't deselect it. Hidden columns inside the range are passed over.
        if (AnchorSelected && !Listed && Col->Visible()) {
          AddInOrder(Col);
          FShiftSelectedCols.Add(Col);
        } else if (!AnchorSelected && Listed && Col != FAnchor) {
          Remove(Col);
          FShiftSelectedCols.Add(Col);
        }
      } else if (Recorded) {
        if (AnchorSelected && Listed && Col != FAnchor)
          Remove(Col);
        else if (!AnchorSelected && !Listed && Col->Visible())
          AddInOrder(Col);
        FShiftSelectedCols.Remove(Col);
      }
      InvalidateColumn(Col);
      if (Sel)
        Sel->Changed();
    }
    if (I == To)
      break;
  }
  FShiftCol = ACol;
  if (Sel)
    Sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
}

void TDBGridEhSelectionCols::Clear()
{
  // While the grid is being destroyed the list is just emptied, with no repainting and no
  // notification.
  if (!FGrid || FGrid->IsDestroying()) {
    TColumnsEhList::Clear();
    return;
  }
  const bool HadItems = Count() > 0;
  // Must come before the list is emptied, as it is the list that tells which columns to repaint.
  for (Integer I = 0; I < Count(); ++I)
    InvalidateColumn(Items(I));
  TColumnsEhList::Clear();
  // FShiftCol and FShiftSelectedCols may keep old values: with no anchor, SelectShift goes to
  // Select, which sets both anew before they are used.
  FAnchor = nullptr;
  TDBGridEhSelection* Sel = Owner();
  if (!Sel)
    return;
  // One of the two paths notifies, not both: SetSelectionType reports the end of a column
  // selection, and Changed covers the case where the owner has already set the kind to gstNon.
  if (Sel->SelectionType() != gstNon)
    Sel->SetSelectionType(gstNon);
  else if (HadItems)
    Sel->Changed();
}

// Brings the list back in line with the grid's columns after some were removed or moved. Columns
// that are gone are found by pointer comparison and never read, since they may no longer exist.
void TDBGridEhSelectionCols::Refresh()
{
  TDBGridColumnsEh* Cols = FGrid ? FGrid->Columns() : nullptr;
  // Runs backwards so that a deletion doesn't shift entries still to be checked.
  for (Integer I = Count() - 1; I >= 0; --I) {
    bool Present = false;
    if (Cols)
      for (Integer J = 0; J < Cols->Count() && !Present; ++J)
        Present = Cols->Columns(J) == Items(I);
    if (!Present)
      Delete(I);
  }
  // Sorting reads each column's index, so it has to wait until the missing columns are out of the
  // list.
  std::stable_sort(FList.begin(), FList.end(),
                   [](const TColumnEh* L, const TColumnEh* R) { return CompareColumnIndexEh(L, R) < 0; });
  auto InGrid = [&](const TColumnEh* C) {
    if (Cols)
      for (Integer J = 0; J < Cols->Count(); ++J)
        if (Cols->Columns(J) == C)
          return true;
    return false;
  };
  if (FAnchor && !InGrid(FAnchor))
    FAnchor = nullptr;
  // Falls back to the anchor, which was checked just before and may itself be null now.
  if (FShiftCol && !InGrid(FShiftCol))
    FShiftCol = FAnchor;
  for (Integer I = FShiftSelectedCols.Count() - 1; I >= 0; --I)
    if (!InGrid(FShiftSelectedCols.Items(I)))
      FShiftSelectedCols.Delete(I);
}

// Spans the lowest to the highest selected column over the full height, so columns 2 and 5 also
// cover the unselected 3 and 4.
TGridRect TDBGridEhSelectionCols::SelectionToGridRect()
{
  if (!FGrid || Count() == 0)
    return NoGridRectEh;
  Integer Lo = Items(0)->Index(), Hi = Lo;
  for (Integer I = 1; I < Count(); ++I) {
    Lo = std::min(Lo, Items(I)->Index());
    Hi = std::max(Hi, Items(I)->Index());
  }
  return TGridRect{FGrid->DataColToGridCol(Lo), 0, FGrid->DataColToGridCol(Hi), FGrid->GetFullRowCount() - 1};
}

// ---------------------------------------------------------------------------
// TDBGridEhSelectionRect.

namespace {

// What decides the order and the set of the records a grid's dataset shows,
// as far as its published settings and the grid's own filter row tell.
String DataSetOrderKeyEh(TCustomDBGridEh* Grid)
{
  TDataSet* DS = Grid->DataLink()->DataSet();
  if (!DS)
    return String();
  QStringList Key;
  // Data set classes differ in which of these properties they publish; a name without property
  // info is skipped.
  for (const char* Name : {"Sort", "SortOrder", "IndexFieldNames", "IndexName"})
    if (const TPropInfo* Info = GetPropInfo(DS, QString::fromLatin1(Name)))
      Key << GetStrProp(DS, Info);
  // The filter text counts only while filtering is on, so editing a filter that is switched off
  // doesn't change the key.
  Key << (DS->Filtered() ? DS->Filter() : String());
  Key << QString::number(Grid->FSTFilterApplyCount);
  // The separator keeps neighbouring values apart; without it "A" and "BC" would give the same key
  // as "AB" and "C".
  return Key.join(QChar(0x1F));
}

} // namespace

// Compares the current key with the one stored by the last Select. Without an active data link it
// reports no change.
bool TDBGridEhSelectionRect::DataOrderChanged()
{
  return FGrid && FGrid->DataLink()->Active() && DataSetOrderKeyEh(FGrid) != FDataOrderKey;
}

// The corners are bookmarks, and what lies between them depends on the record order. After a new
// sort or filter the same corners would enclose other records, so the rectangle is dropped.
void TCustomDBGridEh::DropSelectionRectOnReorder()
{
  if (FSelection && FSelection->SelectionType() == gstRectangle && FSelection->Rect()->DataOrderChanged())
    FSelection->Clear();
}

// Throws without a grid or an active data set, so the code after it can compare bookmarks.
void TDBGridEhSelectionRect::CheckActive(const char* Where)
{
  if (!SelectionDataSetActiveEh(FGrid))
    throw EInvalidGridOperationEh(QString::fromLatin1(Where));
}

Integer TDBGridEhSelectionRect::Compare(const TBookmark& A, const TBookmark& B)
{
  return DataSetCompareBookmarksEh(FGrid->DataLink()->DataSet(), A, B);
}

// The corner that comes first in the data set's order, whichever way the rectangle was drawn. On a
// tie, both TopRow and BottomRow give the anchor.
TBookmark TDBGridEhSelectionRect::TopRow()
{
  CheckActive("Error in TDBGridEhSelectionRect.GetBottomRow");
  return Compare(FAnchor.Row, FShiftCell.Row) <= 0 ? FAnchor.Row : FShiftCell.Row;
}

TBookmark TDBGridEhSelectionRect::BottomRow()
{
  CheckActive("Error in TDBGridEhSelectionRect.GetBottomRow");
  return Compare(FAnchor.Row, FShiftCell.Row) < 0 ? FShiftCell.Row : FAnchor.Row;
}

Integer TDBGridEhSelectionRect::LeftCol()
{
  CheckActive("Error in TDBGridEhSelectionRect.GetBottomRow");
  return std::min(FAnchor.Col, FShiftCell.Col);
}

Integer TDBGridEhSelectionRect::RightCol()
{
  CheckActive("Error in TDBGridEhSelectionRect.GetBottomRow");
  return std::max(FAnchor.Col, FShiftCell.Col);
}

// Both edges belong to the rectangle: corners in columns 5 and 2 select 2 to 5. An empty bookmark
// on any side means not selected, but an inactive data set throws.
bool TDBGridEhSelectionRect::DataCellSelected(Integer DataCol, const TBookmark& DataRow)
{
  CheckActive("Error in function TDBGridEhSelectionRect.CellSelected");
  if (FAnchor.Row.isEmpty() || FShiftCell.Row.isEmpty() || DataRow.isEmpty())
    return false;
  // The column test comes first, as it needs no bookmark comparison.
  if (DataCol < LeftCol() || DataCol > RightCol())
    return false;
  return Compare(TopRow(), DataRow) <= 0 && Compare(DataRow, BottomRow()) <= 0;
}

// Sets both corners to the cell, or with AddSel moves only the shift corner. A single cell isn't a
// selection but is kept as the anchor: selecting column 2 alone leaves gstNon, and a following
// call with AddSel for column 4 gives a rectangle over columns 2 to 4.
void TDBGridEhSelectionRect::Select(Integer ACol, const TBookmark& ARow, bool AddSel)
{
  TDBGridEhSelection* Sel = FGrid ? FGrid->Selection() : nullptr;
  // When the kind is gstNon this leaves the corners alone, which is how an anchor set by a single
  // cell survives until the range is extended.
  if (Sel && Sel->SelectionType() != gstRectangle)
    Sel->Clear();
  const TDBCell OldAnchor = FAnchor;
  const TDBCell OldShift = FShiftCell;
  const bool Windowed = FGrid && FGrid->HandleAllocated();
  // Worked out before the corners move, since the cells that drop out of the rectangle need
  // repainting too.
  const TGridRect OldRect = Windowed && Sel && Sel->SelectionType() == gstRectangle ? SelectionToGridRect()
                                                                                     : NoGridRectEh;
  if (AddSel && FAnchor.Col >= 0 && !FAnchor.Row.isEmpty())
    FShiftCell.Col = ACol;
  else {
    FAnchor.Col = ACol;
    FAnchor.Row = ARow;
    FShiftCell.Col = ACol;
  }
  FShiftCell.Row = ARow;
  // Stores the order in which these corners are valid; DataOrderChanged checks against it.
  if (FGrid && FGrid->DataLink()->Active())
    FDataOrderKey = DataSetOrderKeyEh(FGrid);
  const bool OneCell = FAnchor.Col == FShiftCell.Col && FGrid && FGrid->DataSetActive() &&
                       Compare(FAnchor.Row, FShiftCell.Row) == 0;
  if (Sel) {
    if (OneCell) {
      // Shrinking back to one cell changes the kind only. The corners stay, so the range can grow
      // again from the same anchor.
      if (Sel->SelectionType() == gstRectangle)
        Sel->SetSelectionType(gstNon);
    } else
      Sel->SetSelectionType(gstRectangle);
  }
  if (!Windowed)
    return;
  // The old and the new cells are repainted; the difference is among them.
  if (OldRect.Left >= 0)
    FGrid->InvalidateRect(OldRect);
  if (Sel && Sel->SelectionType() == gstRectangle) {
    const TGridRect NewRect = SelectionToGridRect();
    if (NewRect.Left >= 0)
      FGrid->InvalidateRect(NewRect);
  }
  // Bookmarks are compared by data pointer here, not by content, so an equal bookmark in another
  // buffer also counts as a change.
  const bool CornerChanged = OldAnchor.Col != FAnchor.Col || OldShift.Col != FShiftCell.Col ||
                             OldAnchor.Row.constData() != FAnchor.Row.constData() ||
                             OldShift.Row.constData() != FShiftCell.Row.constData();
  if (CornerChanged && Sel)
    Sel->Changed();
}

void TDBGridEhSelectionRect::Clear()
{
  // The corners are gone after this, so the whole grid is repainted instead of a rectangle.
  FAnchor = TDBCell();
  FShiftCell = TDBCell();
  if (!FGrid)
    return;
  if (FGrid->HandleAllocated())
    FGrid->Invalidate();
  if (FGrid->Selection())
    FGrid->Selection()->Changed();
}

void TDBGridEhSelectionRect::Assign(TDBGridEhSelectionRect* Source)
{
  Clear();
  FAnchor = Source->FAnchor;
  FShiftCell = Source->FShiftCell;
  // The key travels with the corners, so a reordering since the source made its selection is still
  // noticed. The selection's kind is left to the caller.
  FDataOrderKey = Source->FDataOrderKey;
}

// Finds the part of the rectangle among the records the data link holds. If it holds records 10 to
// 19 and the selection runs from 5 to 12, First is 0 and Last is 2.
TGridRect TDBGridEhSelectionRect::SelectionToGridRect()
{
  if (!SelectionDataSetActiveEh(FGrid) || FAnchor.Row.isEmpty() || FShiftCell.Row.isEmpty())
    return NoGridRectEh;
  TAxisGridDataLinkEh* Link = FGrid->DataLink();
  TDataSet* DS = Link->DataSet();
  const TBookmark Top = TopRow();
  const TBookmark Bottom = BottomRow();
  Integer First = -1, Last = -1;
  const Integer Old = Link->ActiveRecord();
  {
    ScopeExit Back([&] { Link->SetActiveRecord(Old); });
    for (Integer I = 0; I < Link->RecordCount(); ++I) {
      Link->SetActiveRecord(I);
      const TBookmark B = DS->Bookmark();
      // A record without a bookmark has no place in the order and can't be compared.
      if (B.isEmpty())
        continue;
      if (First < 0 && Compare(B, Top) >= 0)
        First = I;
      if (Compare(B, Bottom) <= 0)
        Last = I;
    }
  }
  // No held record lies inside: First stays -1 if the selection ends up after them all, Last stays
  // -1 if it lies before them all, and Last falls below First if it lies between two neighbours.
  if (First < 0 || Last < 0 || Last < First)
    return NoGridRectEh;
  const Integer Offset = FGrid->TopDataOffset();
  return TGridRect{FGrid->DataColToGridCol(LeftCol()), First + Offset, FGrid->DataColToGridCol(RightCol()),
                   Last + Offset};
}

// ---------------------------------------------------------------------------
// TDBGridEhSelection.

TDBGridEhSelection::TDBGridEhSelection(TCustomDBGridEh* AGrid)
  : FColumns(std::make_unique<TDBGridEhSelectionCols>(AGrid)),
    FGrid(AGrid),
    FRect(std::make_unique<TDBGridEhSelectionRect>(AGrid)),
    FBMList(std::make_unique<TBookmarkListEh>(AGrid))
{
}

TDBGridEhSelection::~TDBGridEhSelection() = default;

// Prefers the grid's own list, so the bookmarks are shared with it; the selection's own list
// serves when the grid has none.
TBookmarkListEh* TDBGridEhSelection::Rows() const
{
  return FGrid && FGrid->SelectedRows() ? FGrid->SelectedRows() : FBMList.get();
}

// Asks only the store of the current kind. Record bookmarks ignore the column, columns ignore the
// row, and gstAll accepts whatever is asked.
bool TDBGridEhSelection::DataCellSelected(Integer DataCol, const TBookmark& DataRow)
{
  switch (FSelectionType) {
  case gstRecordBookmarks:
    return Rows()->IndexOf(DataRow) >= 0;
  case gstRectangle:
    return DataCol >= 0 && FRect->DataCellSelected(DataCol, DataRow);
  case gstColumns:
    if (DataCol < 0 || !FGrid || DataCol >= FGrid->Columns()->Count())
      return false;
    return FColumns->IndexOf(FGrid->Columns()->Columns(DataCol)) >= 0;
  case gstAll:
    return true;
  case gstNon:
    break;
  }
  return false;
}

// Changes the kind and notifies, but empties no store; callers clear the former kind first where
// needed. Setting the same kind again does nothing.
void TDBGridEhSelection::SetSelectionType(TDBGridEhSelectionType Value)
{
  if (FSelectionType == Value)
    return;
  FSelectionType = Value;
  if (FGrid) {
    FGrid->DoSelectionChanged();
    FGrid->InvalidateEditor();
  }
}

// Inside an update the change is only remembered, and EndUpdate reports it.
void TDBGridEhSelection::Changed()
{
  if (FGrid && !Updating()) {
    FGrid->DoSelectionChanged();
    FSelectionChanged = false;
  } else
    FSelectionChanged = true;
}

void TDBGridEhSelection::EndUpdate()
{
  // A surplus call is ignored, so the count can't go below zero. With nested updates only the
  // outermost one reports, once for all changes.
  if (FUpdateCount == 0)
    return;
  --FUpdateCount;
  if (FUpdateCount == 0 && FSelectionChanged)
    Changed();
}

void TDBGridEhSelection::Clear()
{
  const TDBGridEhSelectionType Old = FSelectionType;
  // Set before the stores are emptied, because their Clear methods call back into this object and
  // must already find gstNon. Otherwise the column list would switch the kind itself.
  FSelectionType = gstNon;
  // Runs after the switch, so the editor comes back once the selection is gone, also when there
  // was nothing to clear.
  ScopeExit ShowEditorAgain([&] {
    if (FGrid && !FGrid->IsDestroying() && FGrid->Options().Contains(dgAlwaysShowEditor) &&
        FGrid->IsDataEditorMode() && FGrid->HandleAllocated())
      FGrid->ShowEditor();
  });
  switch (Old) {
  case gstRecordBookmarks:
    Rows()->Clear();
    break;
  case gstRectangle:
    FRect->Clear();
    break;
  case gstColumns:
    FColumns->Clear();
    break;
  // This kind has no store whose Clear would notify and repaint, so both are done here.
  case gstAll:
    if (FGrid) {
      FGrid->DoSelectionChanged();
      if (FGrid->HandleAllocated())
        FGrid->Invalidate();
    }
    break;
  case gstNon:
    break;
  }
}

// Stores no records or columns, only the kind, so records that appear later count as selected too.
void TDBGridEhSelection::SelectAll()
{
  if (FSelectionType == gstAll)
    return;
  if (FSelectionType != gstNon)
    Clear();
  FSelectionType = gstAll;
  if (FGrid) {
    if (FGrid->HandleAllocated())
      FGrid->Invalidate();
    FGrid->DoSelectionChanged();
  }
}

void TDBGridEhSelection::Refresh()
{
  switch (FSelectionType) {
  case gstRecordBookmarks:
    Rows()->Refresh(true);
    break;
  case gstColumns:
    FColumns->Refresh();
    // The last selected column may have left the grid, and an empty column selection must not stay
    // current.
    if (FColumns->Count() == 0) {
      FSelectionType = gstNon;
      if (FGrid && FGrid->HandleAllocated())
        FGrid->Invalidate();
    }
    break;
  default:
    break;
  }
}

// Ends a record or column selection whose list has run empty. It sends no notification itself;
// ListChanged calls Changed right after it.
void TDBGridEhSelection::UpdateState()
{
  if ((FSelectionType == gstRecordBookmarks && Rows()->Count() == 0) ||
      (FSelectionType == gstColumns && FColumns->Count() == 0)) {
    FSelectionType = gstNon;
    if (FGrid && FGrid->HandleAllocated())
      FGrid->Invalidate();
  }
}

TGridRect TDBGridEhSelection::SelectionToGridRect()
{
  switch (FSelectionType) {
  case gstRecordBookmarks:
    return Rows()->SelectionToGridRect();
  case gstRectangle:
    return FRect->SelectionToGridRect();
  case gstColumns:
    return FColumns->SelectionToGridRect();
  case gstAll:
    if (FGrid)
      return TGridRect{0, 0, FGrid->ColCount() - 1, FGrid->RowCount() - 1};
    break;
  case gstNon:
    break;
  }
  return NoGridRectEh;
}

void TDBGridEhSelection::Invalidate()
{
  if (!FGrid || !FGrid->HandleAllocated() || FSelectionType == gstNon)
    return;
  if (FSelectionType == gstAll) {
    FGrid->Invalidate();
    return;
  }
  const TGridRect R = SelectionToGridRect();
  // Nothing is repainted when the selection has no cells among the rows held.
  if (R.Left >= 0)
    FGrid->InvalidateRect(R);
}

void TDBGridEhSelection::Assign(TDBGridEhSelection* Source)
{
  // A different kind is cleared first so that its store doesn't keep old entries. For the same
  // kind, the branches below replace the contents.
  if (Source->FSelectionType != FSelectionType)
    Clear();
  switch (Source->FSelectionType) {
  case gstRecordBookmarks:
    Rows()->Assign(Source->Rows());
    break;
  case gstRectangle:
    FRect->Assign(Source->FRect.get());
    break;
  case gstColumns:
    // Calls the base Clear on purpose: the overriding one would reset the kind and drop the
    // anchor. The source list is kept in column order, so plain Add is enough.
    FColumns->TColumnsEhList::Clear();
    for (Integer I = 0; I < Source->FColumns->Count(); ++I)
      FColumns->Add(Source->FColumns->Items(I));
    break;
  case gstAll:
    SelectAll();
    break;
  case gstNon:
    break;
  }
  // Needed for rectangles and columns, whose copying above doesn't set the kind.
  FSelectionType = Source->FSelectionType;
}

// Bookmarks and columns are references already, and a rectangle's corners
// are bookmarks of the same data set: the reference copy is the copy.
void TDBGridEhSelection::AssignAsBaseRef(TDBGridEhSelection* Source)
{
  Assign(Source);
}

// Clears the selection both when the link opens and when it closes, after the grid's bookmark list
// has been told.
void TDBGridEhSelection::SetLinkActive(bool Value)
{
  if (FGrid && FGrid->SelectedRows())
    FGrid->SelectedRows()->SetLinkActive(Value);
  Clear();
}

// ---------------------------------------------------------------------------
// The grid's side.

bool TCustomDBGridEh::CanSelectType(TDBGridEhSelectionType Value)
{
  if (Value == gstNon)
    return true;
  if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(Value))
    return false;
  // With whole-row selection single cells and columns can't be chosen, so these two kinds are
  // refused even if allowed.
  if (Value == gstRectangle || Value == gstColumns)
    return !FOptions.Contains(dgRowSelect);
  return true;
}

void TCustomDBGridEh::SetAllowedSelections(TDBGridEhAllowedSelections Value)
{
  if (Value == FAllowedSelections)
    return;
  FAllowedSelections = Value;
  // A current selection of a kind that is no longer allowed is dropped at once; gstNon needs no
  // permission.
  if (FSelection && FSelection->SelectionType() != gstNon && !Value.Contains(FSelection->SelectionType()))
    FSelection->Clear();
}

void TCustomDBGridEh::DoSelectionChanged()
{
  if (IsDestroying())
    return;
  NavigatorSelectionChanged();
  if (OnSelectionChanged)
    RaiseEvent(EventHolds(), OnSelectionChanged, this);
}

// Takes grid coordinates and turns them into a data column and a record: with a top offset of 1,
// grid row 3 is data row 2. With gstAll the answer is true before any row test, so titles and
// blank rows count as well.
bool TCustomDBGridEh::IsCellSelected(Integer ACol, Integer ARow)
{
  if (!FSelection || !DataLink()->Active())
    return false;
  const TDBGridEhSelectionType Kind = FSelection->SelectionType();
  if (Kind == gstNon)
    return false;
  if (Kind == gstAll)
    return true;
  const Integer Top = TopDataOffset();
  const Integer DataCol = GridColToDataCol(ACol);
  if (ARow < Top || ARow >= RowCount()) {
    // Titles and footers of selected columns.
    return Kind == gstColumns && DataCol >= 0 && DataCol < Columns()->Count() &&
           FSelection->Columns()->IndexOf(Columns()->Columns(DataCol)) >= 0;
  }
  const Integer DataRow = ARow - Top;
  // Rows below the last record are blank and have no bookmark to test.
  if (DataRow >= DataLink()->RecordCount())
    return false;
  bool Result = false;
  WithRowRecord(DataRow, [&] {
    const TBookmark B = DataLink()->DataSet()->Bookmark();
    // Left of the data columns only a record selection shows; the other kinds are tied to data
    // columns.
    if (DataCol < 0)
      Result = Kind == gstRecordBookmarks && FBookmarks->IndexOf(B) >= 0;
    else
      Result = FSelection->DataCellSelected(DataCol, B);
  });
  return Result;
}

// Negative, zero or positive by column index, as Refresh needs for sorting: indexes 2 and 5 give
// -1.
Integer CompareColumnIndexEh(const TColumnEh* Item1, const TColumnEh* Item2)
{
  return Item1->Index() < Item2->Index() ? -1 : Item1->Index() > Item2->Index() ? 1 : 0;
}

// Runs once for each bookmark added or deleted, after the list has changed, and doesn't wait for
// the end of an update.
void TCustomDBGridEh::SelectedRowsItemChanged(const TBookmark& Bookmark, TListNotification Action)
{
  if (!IsDestroying() && OnSelectedRowsItemChanged)
    OnSelectedRowsItemChanged(this, Bookmark, Action);
}
