// DBGridEhRowMoving.cpp: records dragged by their indicator to another place
// (in a memory table's tree also to another level), the grid's timer that
// scrolls while the mouse is held outside the data, and the mouse of the
// detail panel's sign, the row panel and the indicator title.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pixels of indent for each tree level, used both to place the mark and to turn the pointer's
// position back into a level.
constexpr Integer TreeLevelStep = 18;
constexpr Integer RowMovingInterval = 60;
// A press becomes a drag past this many pixels.
constexpr Integer RowMoveDragThreshold = 3;
// A pointer just outside the data still scrolls, and never on a timer that
// spins without pause.
constexpr Integer MinAutoScrollInterval = 10;

// Records to scroll per timer tick for a pointer that many pixels outside: 5 gives 1 (the division
// yields 0), 20 gives 3, and 48 or more gives 8.
Integer AutoScrollStep(Integer Distance)
{
  return std::clamp(Distance / 6, 1, 8);
}

bool GridShowsTreeOf(IMemTableEh* Table)
{
  return Table && Table->GetViewAsTreeList();
}

} // namespace

// ---------------------------------------------------------------------------
// Starting a move.

bool TCustomDBGridEh::TryStartDataRowMoving(Integer X, Integer Y, bool TestOnly)
{
  // Called twice for one drag: PanelsMouseDown only tests the press, and PanelsMouseMove starts
  // the move with the same point once the mouse has gone far enough. Only a press in the indicator
  // columns on a data row that holds a record qualifies.
  if (!DataLink()->Active() || !FOptionsEh.Contains(dghRecordMoving))
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0 || Cell.X >= FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount())
    return false;
  TDataSet* DS = DataLink()->DataSet();
  const Integer DataRow = Cell.Y - TopDataOffset();
  if (DS->IsEmpty() || DataRow >= InstantReadRecordCount())
    return false;
  TBookmark Bookmark;
  // Level stays -1 unless the view scrolls over a memory table shown as a tree; -1 means that no
  // tree level is involved.
  Integer Level = -1;
  WithRowRecord(DataRow, [&] {
    Bookmark = DS->Bookmark();
    if (UseViewScroll() && GridShowsTreeOf(IntMemTable()))
      Level = IntMemTable()->GetTreeNodeLevel();
  });
  // Where rows can be selected, only a selected row is dragged, and only
  // by a plain press.
  if (FOptions.Contains(dgMultiSelect) && CanSelectType(gstRecordBookmarks)) {
    // The dragged row's bookmark must be in the selection, because MoveSelectedDataRows moves the
    // whole selection and not the pressed row alone.
    if (FBookmarks->IndexOf(Bookmark) < 0)
      return false;
    if (FStartShiftState.Contains(ssShift) || FStartShiftState.Contains(ssAlt) || FStartShiftState.Contains(ssCtrl))
      return false;
  }
  // Up to here no field has been changed, so a test leaves no trace of a move.
  if (TestOnly)
    return true;
  Integer Source = Cell.Y;
  Integer Destination = Cell.Y;
  // The source fields are filled before CanBeginDataRowMoving is asked, so an override can already
  // read them.
  FMoveRowSour = Cell.Y;
  FMoveRowDest = Cell.Y;
  FMoveRowSourLevel = Level;
  FMoveBookmarkSour = Bookmark;
  if (!CanBeginDataRowMoving(Source, Destination, TPoint(X, Y)))
    return false;
  // The state has to be set before the mark is shown, since ShowDataRowMoveMark does nothing in
  // any other state. The destination level is worked out before it as well, as the mark's side
  // depends on it.
  FDBGridEhState = dgsRowMoving;
  Invalidate();
  FMoveRowLeftBounds = GetTreeRowMoveLevelPos(Cell.Y, TPoint(X, Y), FMoveRowDestLevel);
  ShowDataRowMoveMark(Cell.Y, FMoveRowLeftBounds);
  // The timer repeats the tracking while the mouse rests outside the data, where no move messages
  // arrive to scroll further.
  ResetTimer(RowMovingInterval);
  FTracking = true;
  SetMouseCapture(true);
  return true;
}

bool TCustomDBGridEh::CanBeginDataRowMoving(Integer& Source, Integer& Destination, TPoint MousePt)
{
  (void)Source;
  (void)Destination;
  (void)MousePt;
  return true;
}

// ---------------------------------------------------------------------------
// Following the mouse.

Integer TCustomDBGridEh::GetTreeRowMoveLevelPos(Integer Row, TPoint MousePt, Integer& Level)
{
  // Returns the x position of the mark and, in Level, the tree level a drop at this row would
  // give. Without a tree the level is -1 and the mark begins at x 0.
  IMemTableEh* Table = IntMemTable();
  if (!UseViewScroll() || !GridShowsTreeOf(Table) || !FirstVisibleColumn()) {
    Level = -1;
    return 0;
  }
  const TRect First = CalcCellRect(DataColToGridCol(FirstVisibleColumn()->Index()), TopDataOffset(), false);
  // The first column's cell may be scrolled out of sight; its rectangle is then empty and the
  // boundary of the fixed columns serves as the base.
  const Integer Left = First.IsEmpty() ? HorzAxis()->FixedBoundary() : First.Left;
  // The inner max keeps the upper bound from falling below the lower one when there are no data
  // rows; std::clamp requires that order.
  Row = std::clamp(Row, TopDataOffset(), std::max(RowCount() - 1, TopDataOffset()));
  Integer RowLevel = 0;
  Integer Prev = 0;
  Integer Next = 1;
  const Integer DataRow = Row - TopDataOffset();
  if (DataRow < InstantReadRecordCount())
    WithRowRecord(DataRow, [&] {
      RowLevel = Table->GetTreeNodeLevel();
      Prev = Table->GetPrevVisibleTreeNodeLevel();
      Next = std::max(Table->GetNextVisibleTreeNodeLevel(), 1);
    });
  Level = RowLevel;
  Integer X = Left + Level * TreeLevelStep;
  // Below the source the record lands after this row, so it takes the next visible node's level by
  // default, and the row itself becomes the node above it. Above the source it lands before the
  // row and takes the row's own level.
  if (Row > FMoveRowSour) {
    Level = Next;
    X = Left + Next * TreeLevelStep;
    Prev = RowLevel;
  }
  // On the source row the limit is the next node's indent, so a record can be dragged sideways to
  // another level without leaving its row.
  const Integer Threshold = Row >= FMoveRowSour ? Left + Next * TreeLevelStep : X;
  if (MousePt.X > Threshold) {
    // A pointer further right asks for a deeper level, but at most for a child of the node above.
    // With Left 20, a row of level 2 below the source and Next 1, the limit is 20 + 18 = 38; a
    // pointer at 80 gives min(60 / 18, 2 + 1) = 3, and the mark starts at 74.
    Level = std::min((MousePt.X - Left) / TreeLevelStep, Prev + 1);
    X = Left + Level * TreeLevelStep;
  }
  return X;
}

void TCustomDBGridEh::CalcDataRowMovingLinePos(Integer Y, Integer Row, TPoint MousePt, bool NoMirror)
{
  // Levels are measured from the left, so the x of a mirrored grid is turned round first; NoMirror
  // is for a caller whose point needs no turning.
  if (UseRightToLeftAlignment() && !NoMirror)
    MousePt.X = ClientWidth() - MousePt.X;
  TGridAxisDataEh* V = VertAxis();
  const Integer Top = TopDataOffset();
  Integer Dest = Row;
  if (UseViewScroll()) {
    const Integer Last = LastFullVisibleRow();
    const TRect LastRect = CalcCellRect(0, Last, false);
    // Above the data the view scrolls back one row per call, and the timer's calls keep it going.
    // At the very top, with the mark already there, nothing is left to do.
    if (Y < V->FixedBoundary()) {
      if (TopRow() <= FixedRowCount() && FMoveRowDest == TopRow())
        return;
      if (TopRow() > FixedRowCount())
        SetTopRow(TopRow() - 1);
      Dest = TopRow();
    } else if (Y >= LastRect.Bottom || Y >= ClientHeight()) {
      // Below the data the view goes on one row per call until the last row is fully visible.
      if (Last >= RowCount() - 1 && FMoveRowDest == RowCount() - 1 && Y >= ClientHeight())
        return;
      if (Last < RowCount() - 1)
        SetTopRow(TopRow() + 1);
      Dest = LastFullVisibleRow();
    }
  } else {
    TAxisGridDataLinkEh* Link = DataLink();
    const TRect Data = DataRect();
    if (Y >= Data.Bottom || Y >= ClientHeight()) {
      // The buffer's last record and one more: the data scrolls a record.
      HideDataRowMoveMark();
      Link->MoveBy(Link->RecordCount() - 1 - Link->ActiveRecord());
      Link->MoveBy(1);
      Dest = RowCount() - 1;
    } else if (Y < V->FixedBoundary()) {
      HideDataRowMoveMark();
      // The first move brings the active record to the buffer's top, and only the second one
      // scrolls. With record 3 active that is MoveBy(-3) and then MoveBy(-1).
      Link->MoveBy(-Link->ActiveRecord());
      Link->MoveBy(-1);
      // After scrolling back, the drop place is the first data row.
      Dest = Top;
    } else if (Row == FMoveRowDest) {
      return;
    }
  }
  // A pointer outside the cells can give a row that holds no data; the last accepted row is used
  // then.
  if (Dest < Top || Dest >= RowCount())
    Dest = FMoveRowDest;
  Integer Level = -1;
  const Integer X = GetTreeRowMoveLevelPos(Dest, MousePt, Level);
  if (Dest == FMoveRowDest && X == FMoveRowLeftBounds && Level == FMoveRowDestLevel && FDataRowMoveVisible)
    return;
  // A place the records cannot go to leaves the mark where it was.
  if (!MoveSelectedDataRows(Dest - Top, Level, true)) {
    if (!FDataRowMoveVisible)
      ShowDataRowMoveMark(FMoveRowDest, FMoveRowLeftBounds);
    return;
  }
  // The destination level is stored before the mark is drawn, because ShowDataRowMoveMark compares
  // it with the source's level.
  FMoveRowDest = Dest;
  FMoveRowDestLevel = Level;
  ShowDataRowMoveMark(Dest, X);
  FMoveRowLeftBounds = X;
}

void TCustomDBGridEh::ShowDataRowMoveMark(Integer Row, Integer X)
{
  if (FDBGridEhState != dgsRowMoving || !HandleAllocated())
    return;
  const TRect R = CalcCellRect(0, Row, false);
  // The mark lies under the row when the record will land after it: for rows below the source, and
  // for the source row itself when it moves to a shallower level.
  const bool Below = Row > FMoveRowSour || (Row == FMoveRowSour && FMoveRowDestLevel < FMoveRowSourLevel);
  const Integer Y = Below ? R.Bottom : R.Top;
  const Integer Width = std::max(ClientWidth() - X, 1);
  const TPoint At = ClientToScreen(TPoint(X, Y));
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  // A line still on show is hidden before it is started at the new place.
  if (Line->Visible())
    Line->SetVisible(false);
  Line->StartShow(At, false, Width, this);
  FDataRowMoveLeftBoundary = X;
  FDataRowMoveRightBoundary = X + Width;
  FDataRowMoveVisible = true;
}

void TCustomDBGridEh::HideDataRowMoveMark()
{
  if (!FDataRowMoveVisible)
    return;
  GetGridMoveLineEh()->SetVisible(false);
  FDataRowMoveVisible = false;
}

// ---------------------------------------------------------------------------
// The drop.

void TCustomDBGridEh::FinishDataRowMoving(Integer X, Integer Y, bool Accept)
{
  // The timer, mark, state and capture are all cleared first, on a cancelled drag too, so
  // EndRowMoving and the move itself run with the grid back in its normal state.
  StopTimer();
  HideDataRowMoveMark();
  FDBGridEhState = dgsNormal;
  FTracking = false;
  SetMouseCapture(false);
  Invalidate();
  if (!Accept)
    return;
  Integer Origin = FMoveRowSour;
  Integer Destination = FMoveRowDest;
  // Destination is passed by reference, and the value EndRowMoving leaves in it is the row the
  // records go to; a false answer drops the move.
  if (!EndRowMoving(Origin, Destination, TPoint(X, Y)))
    return;
  // The same row can still be a real move in a tree, so the level is compared as well.
  if (Destination == FMoveRowSour && FMoveRowDestLevel == FMoveRowSourLevel)
    return;
  MoveSelectedDataRows(Destination - TopDataOffset(), FMoveRowDestLevel, false);
}

bool TCustomDBGridEh::MoveSelectedDataRows(Integer DataRow, Integer TreeLevel, bool CheckOnly)
{
  // The selection's bookmarks are copied into a list of its own; with nothing selected, the
  // dragged record's bookmark is the only entry.
  std::vector<TBookmark> List;
  for (Integer I = 0; I < FBookmarks->Count(); ++I)
    List.push_back(FBookmarks->Items(I));
  if (List.empty())
    List.push_back(FMoveBookmarkSour);
  return MoveDataRows(List, DataRow, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::MoveDataRows(std::vector<TBookmark>& BookmarkList, Integer DataRow, Integer TreeLevel,
                                   bool CheckOnly)
{
  // Handlers and data sets work with record numbers, so the row is converted here. In view
  // scrolling, data row 4 becomes record 5.
  const Integer ToRecNo = DataRowToRecNo(DataRow);
  if (OnMoveRecords) {
    bool Moved = false;
    // A handler takes the place of the default move entirely. The answer is true only if the call
    // itself succeeded and the handler also set Moved.
    return RaiseEventAnswer(EventHolds(), Moved, OnMoveRecords, this, BookmarkList, ToRecNo, TreeLevel, CheckOnly) &&
           Moved;
  }
  return DefaultMoveDataRows(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

// A memory table moves its records itself; any other dataset through the
// handler registered for its class, and the rows about the current one stay
// where the user sees them.
bool TCustomDBGridEh::DefaultMoveDataRows(std::vector<TBookmark>& BookmarkList, Integer ToRecNo, Integer TreeLevel,
                                          bool CheckOnly)
{
  if (IMemTableEh* Table = IntMemTable()) {
    // Pending edits are written only before a real move; the checks made during a drag leave the
    // edited record alone.
    if (!CheckOnly)
      DataLink()->UpdateRecord();
    return Table->MoveRecords(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
  }
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!DS || !FCenter)
    return false;
  // The check goes to the same registered handler as the move, but returns before any edit is
  // written or any record number is read.
  if (CheckOnly)
    return FCenter->MoveDataRows(this, BookmarkList, ToRecNo, TreeLevel, true);
  DataLink()->UpdateRecord();
  // The buffer's first record and the current row's place in it.
  const Integer Active = DataLink()->ActiveRecord();
  // With the current record number 12 at buffer index 4, the buffer starts at record 8. After the
  // move the data set goes to record 8 and then 4 further, back to the same place.
  const Integer TopRecNo = DS->RecNo() - Active;
  const bool Moved = FCenter->MoveDataRows(this, BookmarkList, ToRecNo, TreeLevel, false);
  // The move may have closed the data set or changed its record count, so the remembered number is
  // used only while it still lies in range.
  if (Moved && DS->Active() && TopRecNo >= 1 && TopRecNo <= DS->RecordCount()) {
    DS->SetRecNo(TopRecNo);
    DS->MoveBy(Active);
  }
  return Moved;
}

// ---------------------------------------------------------------------------
// The timer.

void TCustomDBGridEh::GridTimerTimer(TObject* Sender)
{
  // One timer serves several drags, and the first that applies takes the tick. Row and title moves
  // read the cursor afresh, because a mouse held still sends no messages.
  if (FDBGridEhState == dgsRowMoving) {
    const TPoint P = ScreenToClient(Mouse()->CursorPos());
    CalcDataRowMovingLinePos(P.Y, MouseCoord(P.X, P.Y).Y, P, false);
    return;
  }
  if (FRowPanelMovingColumn) {
    const TPoint P = ScreenToClient(Mouse()->CursorPos());
    RowPanelColMoving(FMouseShift, P.X, P.Y);
    return;
  }
  if (FIndicatorPressed || FDataTracking || FDBGridEhState == dgsColSelecting) {
    TimerAutoScroll();
    return;
  }
  inherited::GridTimerTimer(Sender);
}

void TCustomDBGridEh::TimerAutoScroll()
{
  const TRect D = DataRect();
  const TPoint P = FDownMousePos;
  const bool Mirror = UseRightToLeftAlignment();
  Integer HDir = P.X < D.Left ? -1 : P.X >= D.Right ? 1 : 0;
  // The right edge is exclusive, so a pointer exactly at D.Right already counts as 1 pixel
  // outside.
  const Integer HDist = HDir < 0 ? D.Left - P.X : HDir > 0 ? P.X - D.Right + 1 : 0;
  // Distances are plain pixels, but the direction is in columns, which run the other way in a
  // mirrored grid.
  if (Mirror)
    HDir = -HDir;
  // Column selection scrolls only sideways: one column per tick, with the selection stretched to
  // the outermost column now fully in view.
  if (FDBGridEhState == dgsColSelecting) {
    if (HDir == 0) {
      StopTimer();
      return;
    }
    if (HDir > 0) {
      if (LastFullVisibleCol() < ColCount() - 1)
        SetLeftCol(LeftCol() + 1);
      if (TColumnEh* Last = GridColumn(std::min(LastFullVisibleCol(), ColCount() - 1)))
        FSelection->Columns()->SelectShift(Last);
    } else {
      if (LeftCol() > FixedColCount())
        SetLeftCol(LeftCol() - 1);
      if (TColumnEh* First = GridColumn(LeftCol()))
        FSelection->Columns()->SelectShift(First);
    }
    // The further out the pointer, the shorter the wait: 5 pixels give 150, and from 19 pixels on
    // the lower limit of 10 holds.
    ResetTimer(std::max(200 - 10 * HDist, MinAutoScrollInterval));
    return;
  }
  const Integer VDir = P.Y < D.Top ? -1 : P.Y >= D.Bottom ? 1 : 0;
  const Integer VDist = VDir < 0 ? D.Top - P.Y : VDir > 0 ? P.Y - D.Bottom + 1 : 0;
  // With the pointer back inside the data the timer ends itself; EnsureAutoScrollTimer starts it
  // again on the next mouse move outside.
  if (VDir == 0 && HDir == 0) {
    StopTimer();
    return;
  }
  const Integer Distance = std::max(VDist, HDist);
  const bool Held = FMouseShift.Contains(ssLeft);
  TDataSet* DS = DataLink()->DataSet();
  {
    // The vertical and sideways steps are made under one update lock, which is released before the
    // repaint and the next timer start.
    BeginUpdateLock();
    ScopeExit Unlock([this] { EndUpdateLock(); });
    if (VDir != 0 && DataLink()->Active())
      MoveByWithSelection(Held, VDir * AutoScrollStep(Distance), FDBGridEhState != dgsRectSelecting, false);
    if (HDir != 0) {
      // The left column moves only while there is something left to show on that side.
      if (FDataTracking && ((HDir > 0 && LastFullVisibleCol() < ColCount() - 1) ||
                            (HDir < 0 && LeftCol() > FixedColCount())))
        SetLeftCol(LeftCol() + HDir);
      if (FDBGridEhState != dgsRowSelecting)
        MoveToDataColumn(SelectedIndex() + HDir, HDir, false);
    }
    // Both ends at once mean an empty data set, which has no record to stretch the rectangle to.
    if (FDBGridEhState == dgsRectSelecting && DataLink()->Active() && !(DS->Bof() && DS->Eof()))
      FSelection->Rect()->Select(SelectedIndex(), DS->Bookmark(), true);
  }
  Invalidate();
  // A pointer 10 pixels out waits 50 until the next step; from 13 pixels on the limit of 10 holds.
  ResetTimer(std::max(200 - 15 * Distance, MinAutoScrollInterval));
}

void TCustomDBGridEh::EnsureAutoScrollTimer()
{
  // A running timer is left alone, since starting it again on every mouse move would keep putting
  // off its tick.
  if (!(FIndicatorPressed || FDataTracking || FDBGridEhState == dgsColSelecting) || TimerActive())
    return;
  const TRect D = DataRect();
  const TPoint P = FMoveMousePos;
  if (PtInRect(D, P))
    return;
  ResetTimer(RowMovingInterval);
}

// ---------------------------------------------------------------------------
// The mouse of these parts, asked before the grid's own handling.

bool TCustomDBGridEh::PanelsMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // A true result means the press was used up here. Any press first drops a pending row move, so a
  // drag cannot start from an older one.
  FRowMovePending = false;
  if (RowPanelActive() && RowPanelMouseDown(Button, Shift, X, Y))
    return true;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0 || Cell.Y < 0 || Shift.Contains(ssDouble))
    return false;
  if (Cell.X < FIndicatorOffset && Cell.Y == 0 && FOptions.Contains(dgTitles)) {
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    // The indicator title receives the point relative to its own cell.
    IndicatorTitleMouseDown(Cell, Button, Shift, X - R.Left, Y - R.Top);
    InvalidateEditor();
    return true;
  }
  if (Button != mbLeft || Cell.Y < TopDataOffset() || Cell.Y >= RowCount() || !DataLink()->Active())
    return false;
  // With the row panel active, RowPanelMouseDown tests for this sign itself.
  if (!RowPanelActive() && CheckMouseHitRowDetailPanelSign(Button, Shift, X, Y)) {
    const Integer CurRow = TopDataOffset() + CurrentDataRow();
    if (Cell.Y != CurRow) {
      // The detail panel belongs to the current record, so the pressed row is made current before
      // the panel is switched, and the edit of the old record is written before leaving it.
      DataLink()->UpdateRecord();
      MoveBy(Cell.Y - CurRow);
    }
    FRowDetailPanel->SetVisible(!FRowDetailPanel->Visible());
    return true;
  }
  if (!TryStartDataRowMoving(X, Y, true))
    return false;
  // The move begins once the mouse goes further than a click; a selected
  // row keeps the selection that is about to be dragged.
  FRowMovePending = true;
  FRowMovePendingPos = TPoint(X, Y);
  // Without multiple selection the pressed row becomes the current one at once.
  if (!FOptions.Contains(dgMultiSelect)) {
    const Integer CurRow = TopDataOffset() + CurrentDataRow();
    if (Cell.Y != CurRow)
      MoveBy(Cell.Y - CurRow);
  }
  SetMouseCapture(true);
  return true;
}

bool TCustomDBGridEh::PanelsMouseMove(TShiftState Shift, Integer X, Integer Y)
{
  (void)Shift;
  if (FRowMovePending) {
    // Three pixels either way are still a click; the fourth begins the drag.
    const bool Far = std::abs(X - FRowMovePendingPos.X) > RowMoveDragThreshold ||
                     std::abs(Y - FRowMovePendingPos.Y) > RowMoveDragThreshold;
    if (!Far)
      return true;
    FRowMovePending = false;
    // The move starts from the point of the press and not from where the mouse is now, so the
    // dragged row is the one that was pressed. On success the code falls through and places the
    // mark for the current position.
    if (!TryStartDataRowMoving(FRowMovePendingPos.X, FRowMovePendingPos.Y, false))
      return true;
  }
  if (FDBGridEhState == dgsRowMoving) {
    FMoveMousePos = TPoint(X, Y);
    CalcDataRowMovingLinePos(Y, MouseCoord(X, Y).Y, TPoint(X, Y), false);
    return true;
  }
  // A press in the title panel is a click, a sizing or a move of its cell.
  if (FRowPanelMovingColumn) {
    RowPanelColMoving(Shift, X, Y);
    return true;
  }
  // Sizing changes nothing while the mouse moves; RowPanelMouseUp applies the whole distance at
  // once.
  if (FRowPanelSizingColumn)
    return true;
  if (RowPanelActive() && FPressedCol >= 0) {
    const bool Far = std::abs(X - FDownMousePos.X) > RowMoveDragThreshold ||
                     std::abs(Y - FDownMousePos.Y) > RowMoveDragThreshold;
    const bool Designing = ComponentState().Contains(csDesigning);
    // A title cell is picked up only for a valid pressed column while no other grid action runs,
    // and where the option allows it or the form is being designed.
    if (Far && FPressedDataCol >= 0 && FPressedDataCol < Columns()->Count() && TitleRowCount() > 0 &&
        (FOptionsEh.Contains(dghColumnMove) || Designing) && FGridState == gsNormalEh &&
        FDBGridEhState == dgsNormal) {
      StartRowPanelColMoving(Columns()->Columns(FPressedDataCol), X, Y);
      RowPanelColMoving(Shift, X, Y);
    }
    // Other moves with a cell pressed are used up here, so the grid's own handling does not begin
    // a selection.
    return true;
  }
  FMoveMousePos = TPoint(X, Y);
  EnsureAutoScrollTimer();
  return false;
}

bool TCustomDBGridEh::PanelsMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The button came up before the drag began, so only the mouse capture has to be given back.
  if (FRowMovePending) {
    FRowMovePending = false;
    SetMouseCapture(false);
    return true;
  }
  if (FDBGridEhState == dgsRowMoving) {
    // Releasing any button but the left one ends the drag without moving the records.
    FinishDataRowMoving(X, Y, Button == mbLeft);
    return true;
  }
  return RowPanelActive() && RowPanelMouseUp(Button, Shift, X, Y);
}
