// DBGridEhMouse.cpp: what a press, a drag and a release do in the data-aware
// grid: title buttons and title-click sorting, column moving and sizing,
// record and column moves, value toggles in cells, and the click events.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A title press turns into column moving once the mouse has gone further
// than this from the press, in either direction.
constexpr Integer MouseDragThresholdEh = 3;

// Cells of these columns step through values. DataPressed opens no editor for them; MouseDown
// steps them on a double click and MouseUp on a single one, depending on DblClickNextVal.
bool IsValueStepColumn(TColumnEh* Column)
{
  const TAxisBarEhType Type = Column->GetBarType();
  return Type == ctKeyImageList || Type == ctCheckboxes;
}

} // namespace

// ---------------------------------------------------------------------------
// Events and small rules.

void TCustomDBGridEh::RaiseMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (OnMouseDown)
    RaiseEvent(EventHolds(), OnMouseDown, this, Button, Shift, X, Y);
}

void TCustomDBGridEh::TitleBtnClick(Integer ACol, TColumnEh* Column)
{
  if (OnTitleBtnClick)
    RaiseEvent(EventHolds(), OnTitleBtnClick, this, ACol, Column);
}

void TCustomDBGridEh::TitleClick(TColumnEh* Column)
{
  if (OnTitleClick)
    RaiseEvent(EventHolds(), OnTitleClick, Column);
}

// Enabled comes in with the caller's default, and an OnCheckButton handler may change it. An index
// outside the columns forces it to false without raising the event, because Columns(ACol) would
// have nothing to hand over.
void TCustomDBGridEh::CheckTitleButton(Integer ACol, bool& Enabled)
{
  if (ACol < 0 || ACol >= Columns()->Count()) {
    Enabled = false;
    return;
  }
  if (OnCheckButton)
    RaiseEvent(EventHolds(), OnCheckButton, this, ACol, Columns()->Columns(ACol), Enabled);
}

// With multi-level titles only the leaf part of a title cell is the
// column's own; higher up lies a caption shared with its neighbours.
bool TCustomDBGridEh::OnOwnTitlePart(TGridCoord Cell, Integer X, Integer Y)
{
  TColumnEh* Column = GridColumn(Cell.X);
  if (!Column)
    return false;
  // With single-level titles, titles switched off, or a column that is not a leaf, the whole cell
  // counts as the column's own and no leaf rectangle is needed.
  if (!IsUseMultiTitle() || !FOptions.Contains(dgTitles) || !ColumnLeaf(Column->Index()))
    return true;
  const TRect Leaf = TitleLeafRect(Column, CalcCellRect(Cell.X, Cell.Y));
  return Y >= Leaf.Top && X >= CalcCellRect(Cell.X, Cell.Y).Left;
}

// MouseDown enters this state itself instead of going through the base press, so MouseMove and
// MouseUp both ask here whether they must do the sizing themselves.
bool TCustomDBGridEh::TracedColSizing()
{
  return FOptionsEh.Contains(dghTraceColSizing) && GridState() == gsColSizingEh &&
         !ComponentState().Contains(csDesigning);
}

void TCustomDBGridEh::TrackButton(Integer X, Integer Y)
{
  bool Pressed = false;
  // FPressedCol is a grid column, indicator included, so it compares directly with Cell.X. The
  // button looks pressed while the mouse is over its own title part and pops up when the mouse
  // leaves, though tracking goes on.
  if (FPressedCol >= 0 && PtInRect(ClientRect(), TPoint(X, Y))) {
    const TGridCoord Cell = MouseCoord(X, Y);
    Pressed = Cell.Y == 0 && Cell.X == FPressedCol && OnOwnTitlePart(Cell, X, Y);
  }
  // Row 0 is repainted only when the look changes, not on each mouse move over the same button.
  if (Pressed == FPressed)
    return;
  FPressed = Pressed;
  InvalidateRow(0);
}

void TCustomDBGridEh::StopTracking()
{
  // Without a title, data or indicator press under way, the capture and FDBGridEhState are left
  // alone, so a column selection in progress is not cut short.
  if (!FTracking && !FDataTracking && !FIndicatorPressed)
    return;
  StopTimer();
  FIndicatorPressed = false;
  // The point (-1, -1) lies outside the client area, so a button still drawn pressed pops up and
  // the title row is repainted.
  TrackButton(-1, -1);
  FTracking = false;
  SetMouseCapture(false);
  FPressedCol = -1;
  FPressedDataCol = -1;
  FDataTracking = false;
  FDBGridEhState = dgsNormal;
}

void TCustomDBGridEh::ApplyDeferredSortMarking()
{
  // TitleButtonReleased sets FSortMarking when Ctrl is held with multi-column marking. The sort
  // then waits for KeyUp to see Ctrl let go, so several titles can be clicked and applied
  // together.
  if (!FSortMarking)
    return;
  // Cleared before the call, so another Ctrl release arriving while the sort runs finds nothing
  // left to apply.
  FSortMarking = false;
  SortMarkingChanged();
}

void TCustomDBGridEh::KeyUp(Word& Key, TShiftState Shift)
{
  if (Key == VK_CONTROL)
    ApplyDeferredSortMarking();
  inherited::KeyUp(Key, Shift);
}

// ---------------------------------------------------------------------------
// Columns.

// With columns selected, only one of them can be dragged.
bool TCustomDBGridEh::CanStartColMoving(Integer& Origin, Integer& Destination, TPoint MousePt)
{
  if (FSelection->SelectionType() == gstColumns && FSelection->Columns()->Count() > 0) {
    TColumnEh* Column = GridColumn(Origin);
    if (!Column || FSelection->Columns()->IndexOf(Column) < 0)
      return false;
  }
  return inherited::CanStartColMoving(Origin, Destination, MousePt);
}

void TCustomDBGridEh::ColumnMoved(Integer FromIndex, Integer ToIndex)
{
  inherited::ColumnMoved(FromIndex, ToIndex);
  // The base grid counts the indicator as a column. With an FIndicatorOffset of 1, grid column 3
  // is Columns(2); a move that touches the indicator gives a negative index and is dropped below.
  const Integer From = FromIndex - FIndicatorOffset;
  const Integer To = ToIndex - FIndicatorOffset;
  if (From < 0 || To < 0 || From >= Columns()->Count() || To >= Columns()->Count() || From == To)
    return;
  {
    // The filter is held in update mode while indexes shift. The enclosing block makes EndUpdate
    // run before the filter column and its edit are refreshed at the end of the method, and also
    // when a handler throws.
    TSTDBGridEhFilter* Filter = FSTFilter.get();
    if (Filter)
      Filter->BeginUpdate();
    ScopeExit EndFilterUpdate([Filter] {
      if (Filter)
        Filter->EndUpdate();
    });
    if (FSelection->SelectionType() == gstColumns && FSelection->Columns()->Count() > 0) {
      MoveSelectedColumns(From, To);
    } else {
      Columns()->Columns(From)->SetIndex(To);
      // MouseUp clears this flag before calling the base release and reads it afterwards, so a
      // drag that moved a column does not also raise a title click.
      FColumnMovedByRelease = true;
      if (OnColumnMoved)
        RaiseEvent(this, OnColumnMoved, this, From, To);
    }
  }
  FFilterCol = SelectedIndex();
  UpdateFilterEdit(false);
}

// The selected columns go together, in their selection order, right after
// the nearest unselected column at or before the drop place.
void TCustomDBGridEh::MoveSelectedColumns(Integer From, Integer To)
{
  TDBGridEhSelectionCols* Selected = FSelection->Columns();
  TColumnEh* After = nullptr;
  // With columns A B C D E and B, D selected, a drag from 1 to 4 starts the search at E, giving A
  // C E B D. A drag from 3 back to 1 starts at index 0, finds A and gives A B D C E. A drop at
  // index 0 going left finds nothing.
  for (Integer I = From >= To ? To - 1 : To; I >= 0 && !After; --I)
    if (Selected->IndexOf(Columns()->Columns(I)) < 0)
      After = Columns()->Columns(I);
  std::vector<TColumnEh*> Order;
  const auto AddSelected = [&] {
    for (Integer I = 0; I < Selected->Count(); ++I)
      Order.push_back(Selected->Items(I));
  };
  // No unselected column stands before the drop place, so the selected ones lead the new order.
  if (!After)
    AddSelected();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (Selected->IndexOf(C) >= 0)
      continue;
    Order.push_back(C);
    if (C == After)
      AddSelected();
  }
  // Read before the columns are moved, so the answer describes the state the drag started from.
  const bool Generated = Columns()->State() == csDefault;
  {
    Columns()->BeginUpdate();
    ScopeExit EndColumnsUpdate([this] { Columns()->EndUpdate(); });
    // Going upwards, each column is moved to its final index from that place or further right, so
    // the ones already placed are not disturbed.
    for (Integer I = 0; I < Integer(Order.size()); ++I)
      Order[std::size_t(I)]->SetIndex(I);
  }
  FColumnMovedByRelease = true;
  // Generated columns follow the data set's fields: the fields take the order.
  TDataSet* DS = DataLink()->DataSet();
  if (!Generated || !DS)
    return;
  // A column whose field name is not found in the data set is passed over; the others take their
  // column's index.
  for (Integer I = 0; I < Integer(Order.size()); ++I)
    if (TField* F = DS->FindField(Order[std::size_t(I)]->FieldName()))
      F->SetIndex(I);
}

// Sizing one of the selected columns sizes them all.
void TCustomDBGridEh::ApplyColSizing(Integer ACol, Integer Width)
{
  TColumnEh* Column = GridColumn(ACol);
  TDBGridEhSelectionCols* Selected = FSelection->Columns();
  if (!Column || FSelection->SelectionType() != gstColumns || Selected->IndexOf(Column) < 0) {
    inherited::ApplyColSizing(ACol, Width);
    return;
  }
  // The dragged width includes the grid line, while the column's own width does not: 101 with a
  // line of 1 becomes 100. A width of 0 is left as it is, so it cannot turn negative.
  const Integer W = FOptions.Contains(dgColLines) && Width > 0 ? Width - GridLineWidth() : Width;
  // The update bracket lets the columns change as one step, and the scope guard closes it even if
  // setting a width throws.
  Columns()->BeginUpdate();
  ScopeExit EndColumnsUpdate([this] { Columns()->EndUpdate(); });
  for (Integer I = 0; I < Selected->Count(); ++I)
    Selected->Items(I)->SetWidth(W);
}

// ---------------------------------------------------------------------------
// Column moving feedback.

std::function<IDBGridTitleDragWinEh*()> DBGridTitleDragWinProc;

// Under multi-level titles a leaf column gives just its own lower part, so the drag picture leaves
// out captions shared with its neighbours.
TRect TCustomDBGridEh::TitleDragCellRect(Integer GridCol)
{
  TRect R = CalcCellRect(GridCol, 0);
  TColumnEh* Column = GridColumn(GridCol);
  if (Column && IsUseMultiTitle() && ColumnLeaf(Column->Index()))
    R = TitleLeafRect(Column, R);
  return R;
}

namespace {

TRect ScreenRectEh(TControl* Control, const TRect& R)
{
  // Only the corner is converted and the size is carried over, since going from client to screen
  // coordinates shifts the rectangle without scaling it.
  const TPoint P = Control->ClientToScreen(R.TopLeft());
  return TRect(P.X, P.Y, P.X + R.Width(), P.Y + R.Height());
}

} // namespace

void TCustomDBGridEh::UpdateMoveLine()
{
  // The floating window is used for column moves, and only if the hook is set and returns a
  // window. In other cases the base grid draws its line.
  IDBGridTitleDragWinEh* Win =
      GridState() == gsColMovingEh && DBGridTitleDragWinProc ? DBGridTitleDragWinProc() : nullptr;
  TColumnEh* Column = Win ? GridColumn(MoveFromIndex()) : nullptr;
  if (!Column) {
    inherited::UpdateMoveLine();
    return;
  }
  Integer LineLen = 0;
  const Integer L = MoveLineStart(LineLen).X;
  const TRect Source = TitleDragCellRect(MoveFromIndex());
  // The picture floats over the title row, one pixel larger all round.
  const Integer Left = FMoveMousePos.X - MoveFromCellOriginDistance();
  // For a title 80 wide and 20 high at top 0, with Left at 100, the picture spans 100 to 182
  // across and -27 to -5 down. It thus sits 5 pixels above the title, and may lie outside the
  // client area.
  TRect Image(Left, Source.Top - 5 - (Source.Height() + 2), Left + Source.Width() + 2, Source.Top - 5);
  // The window carries the mark below it, so it reaches over the line.
  if (Image.Left < L && Image.Right < L + 4)
    Image.Right = L + 4;
  else if (Image.Right > L && Image.Left > L - 4)
    Image.Left = L - 4;
  const TRect Screen = ScreenRectEh(this, Image);
  const Integer ScreenL = ClientToScreen(TPoint(L, 0)).X;
  // The first call of a drag lets the window grow out of the source title; later calls just move
  // it.
  if (Win->DragWinVisible())
    Win->SetDragBounds(Screen.Left, Screen.Top, Screen.Width(), Screen.Height(), ScreenL, LineLen);
  else
    Win->StartShowAnimated(Column->Title(), ScreenRectEh(this, Source), Screen.TopLeft(), Screen.Width(),
                           Screen.Height(), ScreenL, LineLen);
}

void TCustomDBGridEh::HideMoveLine()
{
  inherited::HideMoveLine();
  IDBGridTitleDragWinEh* Win = DBGridTitleDragWinProc ? DBGridTitleDragWinProc() : nullptr;
  if (!Win || !Win->DragWinVisible())
    return;
  TColumnEh* Column = GridColumn(MoveFromIndex());
  // Without a column move, a source column or a window handle there is no landing place to work
  // out, so the window is given an empty rectangle.
  if (GridState() != gsColMovingEh || !Column || !HandleAllocated()) {
    Win->HideAnimated(TRect());
    return;
  }
  // The picture shrinks into the cell where the column lands.
  const Integer MovingWidth = TitleDragCellRect(MoveFromIndex()).Width();
  TRect Target;
  // An index of ColCount means a drop after the last column. No cell exists there, so the place is
  // taken one cell width beyond the last one.
  if (MoveToIndex() >= ColCount()) {
    Target = TitleDragCellRect(ColCount() - 1);
    Target.Offset(Target.Width(), 0);
  } else {
    Target = TitleDragCellRect(MoveToIndex());
  }
  Target.Right = Target.Left + MovingWidth;
  // Moving right closes the gap the column leaves, so the landing place shifts left by its width.
  // With widths 50, 80 and 60, moving the first before the third starts at 130 and lands at 130 -
  // 50 = 80, right behind the second.
  if (MoveToIndex() > MoveFromIndex())
    Target.Offset(-MovingWidth, 0);
  Win->HideAnimated(ScreenRectEh(this, Target));
}

// ---------------------------------------------------------------------------
// Press.

void TCustomDBGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (Button == mbRight)
    SetMouseCapture(true);
  FStartShiftState = Shift;
  // These resets come before the early returns. A press that a panel, group row or filter row
  // consumes leaves FPressedCell at (-1, -1), so its release cannot step a cell value.
  FPressedCell = TGridCoord(-1, -1);
  FPressedDataCol = -1;
  FDownMousePos = TPoint(X, Y);
  FSelectedCellPressed = false;
  if (!AcquireFocus())
    return;
  // The handlers are asked in turn and the first one that takes the press ends it; the later ones
  // are then not called.
  if (PanelsMouseDown(Button, Shift, X, Y) || GroupPanelMouseDown(Button, Shift, X, Y) ||
      GroupRowMouseDown(Button, Shift, X, Y) || IndicatorGroupRowMouseDown(Button, Shift, X, Y) ||
      FilterRowMouseDown(Button, X, Y))
    return;
  TGridCoord Cell = MouseCoord(X, Y);
  // The full counts are used here, while data presses are checked against RowCount and ColCount
  // further down. A valid cell outside those still raises OnMouseDown at the end.
  const bool CellValid = Cell.X >= 0 && Cell.Y >= 0 && Cell.X < GetFullColCount() && Cell.Y < GetFullRowCount();
  if (!CellValid)
    Cell = TGridCoord(-1, -1);
  FPressedCell = Cell;
  const Integer DataCol = Cell.X - FIndicatorOffset;
  TColumnEh* Column = CellValid ? GridColumn(Cell.X) : nullptr;

  // A double click fits a column's width to its contents on its border, or
  // steps a check box or image value that steps only this way.
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    TGridStateEh State = gsNormalEh;
    Integer Index = -1, Pos = 0, Ofs = 0;
    CalcSizingState(X, Y, State, Index, Pos, Ofs);
    bool Optimized = false;
    if (State == gsColSizingEh && FOptionsEh.Contains(dghDblClickOptimizeColWidth)) {
      if (TColumnEh* Sized = GridColumn(Index)) {
        OptimizeColsWidth({Sized}, -1, FCenter ? FCenter->ColWidthsOptimizationMaxWaitingTime() : 0);
        Optimized = true;
      }
    } else if (Column && DataLink()->Active() && Cell.Y >= TopDataOffset() && Cell.Y < RowCount() &&
               IsValueStepColumn(Column) && Column->DblClickNextVal() && Column->CanModify(true)) {
      // Shift steps backwards, as it does for single clicks in ToggleCellValue.
      Column->SetNextValue(Shift.Contains(ssShift) ? -1 : 1);
    }
    // A double click that fitted a column width is spent on that and raises no DblClick, though
    // OnMouseDown still follows.
    if (!Optimized)
      DblClick();
    RaiseMouseDown(Button, Shift, X, Y);
    return;
  }

  // Sizing by a border: the base grid's line, or the column itself.
  if (IsSizingStateAt(X, Y)) {
    // Text still being edited goes into the record before the sizing starts.
    DataLink()->UpdateRecord();
    // Live sizing is for left presses at run time. Other presses on a border, and those in the
    // designer, go to the base grid.
    if (!FOptionsEh.Contains(dghTraceColSizing) || Button != mbLeft || ComponentState().Contains(csDesigning)) {
      inherited::MouseDown(Button, Shift, X, Y);
      return;
    }
    TGridStateEh State = gsNormalEh;
    Integer Index = -1, Pos = 0, Ofs = 0;
    CalcSizingState(X, Y, State, Index, Pos, Ofs);
    if (State == gsColSizingEh) {
      // Right-to-left layouts count from the other side: in a client width of 400, a position of
      // 100 becomes 300. MouseMove mirrors its position the same way.
      if (UseRightToLeftAlignment())
        Pos = ClientWidth() - Pos;
      SetSizing(Index, Pos, Ofs);
      // Set without calling the base press. From here TracedColSizing is true, so MouseMove
      // changes the width directly and MouseUp ends the state.
      FGridState = gsColSizingEh;
      return;
    }
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }

  if (!CellValid) {
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }

  // The column-selection cursor over a title's lower edge selects columns.
  if (Button == mbLeft && Column && GetCursorAtPos(TPoint(X, Y)) == DBGridEhColumnSelectCursor()) {
    InvalidateCol(Cell.X);
    // While this state lasts, MouseMove extends the selection to the column under the mouse;
    // MouseUp ends it.
    FDBGridEhState = dgsColSelecting;
    if (Shift.Contains(ssShift)) {
      FSelection->Columns()->SelectShift(Column);
    } else if (Shift.Contains(ssCtrl)) {
      FSelection->Columns()->InvertSelect(Column);
    } else {
      // A plain press replaces the selection, so highlights may vanish anywhere in the grid and
      // repainting the pressed column alone would not do.
      Invalidate();
      FSelection->Columns()->Select(Column, false);
    }
    return;
  }

  // Title rows.
  if (Cell.Y < TopDataOffset()) {
    // The filter button in the title drops the column's value list; a press
    // while the list is open only closes it (the list sees to that).
    TRect FilterButton;
    TColumnEh* FilterColumn = nullptr;
    if (Button == mbLeft && !ComponentState().Contains(csDesigning) &&
        TitleFilterButtonHitTest(Cell, TPoint(X, Y), FilterButton, FilterColumn) == 8) {
      if (!FInTitleFilterListboxVisible)
        OpenInTitleFilterListbox(FilterColumn);
      InvalidateTitle();
      return;
    }
    if (Column && Cell.Y < TitleRowCount() && !ComponentState().Contains(csDesigning) &&
        OnOwnTitlePart(Cell, X, Y) && Button == mbLeft) {
      // The column's own setting is the starting value; CheckTitleButton may overrule it for this
      // press.
      bool Enabled = Column->Title()->TitleButton();
      CheckTitleButton(DataCol, Enabled);
      if (Enabled) {
        // An OnCheckButton handler may have lost the capture, for instance by showing a dialog.
        // Tracking does not start then, as the release might not arrive, but the press still
        // counts as used.
        if (MouseCapture()) {
          FTracking = true;
          FPressedCol = Cell.X;
          FPressedDataCol = DataCol;
          TrackButton(X, Y);
        }
        // The base press is skipped, so column moving does not start yet. MouseMove replays the
        // press to the base grid once the mouse has gone far enough.
        return;
      }
    }
    if (Cell.X < FIndicatorOffset && Cell.Y == 0 && FCenter && FCenter->OnIndicatorTitleMouseDown) {
      const TRect R = CalcCellRect(Cell.X, Cell.Y);
      bool Processed = false;
      if (!RaiseEvent(this, FCenter->OnIndicatorTitleMouseDown, this, Cell, Button, Shift, X - R.Left, Y - R.Top, Processed))
        return;
      InvalidateEditor();
    }
    DataLink()->UpdateRecord();
    Canvas()->Pen()->SetColor(clSilver);
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }

  // Data rows.
  if (Cell.Y < RowCount() && Cell.X < ColCount() && DataLink()->Active()) {
    DataPressed(Cell, Button, Shift, X, Y);
    return;
  }
  RaiseMouseDown(Button, Shift, X, Y);
}

void TCustomDBGridEh::DataPressed(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  const bool OnIndicator = Cell.X < FIndicatorOffset;
  const Integer DataCol = Cell.X - FIndicatorOffset;
  TColumnEh* Column = GridColumn(Cell.X);
  {
    // The lock covers the record move, the selection and the editor, and ends with this block, so
    // OnMouseDown handlers run after the grid is unlocked.
    BeginUpdateLock();
    ScopeExit Unlock([this] { EndUpdateLock(); });
    DataLink()->UpdateRecord();
    HideEditor();
    // Taken before the record and column move. SelectOnPress starts a Shift rectangle from this
    // position, and the editor opens when the pressed cell was already the current one.
    const TGridCoord OldCell(Col(), Row());
    const TBookmark OldBookmark = DataLink()->DataSet()->Bookmark();
    FLockAutoShowCurCell = true;
    // A Shift press that selects a range of rows leaves the record where it is.
    const bool RangePress = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect) &&
                            (FOptions.Contains(dgRowSelect) || OnIndicator);
    // With one title row and the current record in data row 4, CurRow is 5; a press in row 8 moves
    // by 3 records. For a range press SelectOnPress does the moving instead.
    const Integer CurRow = TopDataOffset() + CurrentDataRow();
    if (Cell.Y != CurRow && !RangePress)
      MoveBy(Cell.Y - CurRow);
    FLockAutoShowCurCell = false;
    if (Column) {
      MoveToDataColumn(DataCol, 0, false);
      // Changing the record or column can run handlers that take the mouse away. A left press
      // without the capture ends here, with no selection, editor or OnMouseDown.
      if (!MouseCapture() && Button == mbLeft)
        return;
      // With automatic dragging, a press on a selected cell decides nothing yet. A following
      // MouseMove starts the drag, while a release without a move lets MouseUp change the
      // selection.
      if (FAutoDrag && !Shift.Contains(ssShift) && Button == mbLeft &&
          FSelection->DataCellSelected(DataCol, DataLink()->DataSet()->Bookmark())) {
        FSelectedCellPressed = true;
        return;
      }
    }
    if (!SelectOnPress(Cell, OldCell, OldBookmark, Button, Shift, X, Y))
      return;
    // The cell editor: a control in the cell takes the press, or the editor
    // opens on a second press in the current cell.
    if (Button == mbRight || OnIndicator) {
      InvalidateEditor();
    } else if (Button == mbLeft && Column) {
      // The control in the cell is asked first, and if it takes the press no editor opens.
      // Otherwise dgEditing must be on, and the cell must have been current before this press
      // unless dgAlwaysShowEditor is set.
      if (!InCellControlMouseDown(Cell, Button, Shift, X, Y) && FOptions.Contains(dgEditing) &&
          (Cell == OldCell || FOptions.Contains(dgAlwaysShowEditor)) && !IsValueStepColumn(Column))
        ShowEditor();
      if (IsValueStepColumn(Column))
        FPressedCell = Cell;
    }
  }
  RaiseMouseDown(Button, Shift, X, Y);
}

// What a data press does to the selection; False when the press is spent
// (the mouse was let go on the way).
bool TCustomDBGridEh::SelectOnPress(TGridCoord Cell, TGridCoord OldCell, const TBookmark& OldBookmark,
                                    TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  TDataSet* DS = DataLink()->DataSet();
  const bool OnIndicator = Cell.X < FIndicatorOffset;
  const Integer DataCol = Cell.X - FIndicatorOffset;
  TColumnEh* Column = GridColumn(Cell.X);
  const bool Multi = FOptions.Contains(dgMultiSelect);
  const bool RowSelect = FOptions.Contains(dgRowSelect);
  const bool RectPossible = CanSelectType(gstRectangle);
  const bool RowsPossible = Multi && FAllowedSelections.Contains(gstRecordBookmarks);
  const bool Checkboxes = FIndicatorOptions.Contains(gioShowRowselCheckboxesEh);
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl);
  const bool ClearSel = FOptionsEh.Contains(dghClearSelection);
  // This part deals with cell rectangles. It is skipped when multi-selection works on whole rows,
  // which the second half handles.
  if (PtInRect(DataRect(), TPoint(X, Y)) && !(Multi && RowSelect)) {
    // The moves in DataPressed may have let the mouse go; starting to track without the capture
    // would leave a drag with no release to end it.
    if (!MouseCapture())
      return false;
    FTracking = true;
    FDataTracking = true;
    // A right press on a selected cell keeps the selection for its menu.
    if (Plain && ClearSel && !(Button == mbRight && FSelection->DataCellSelected(DataCol, DS->Bookmark())))
      ClearSelection();
    // Bof and Eof together mean an empty data set, which has no record to anchor a rectangle on.
    if (Column && RectPossible && Button == mbLeft && !(DS->Bof() && DS->Eof())) {
      if (Shift.Contains(ssShift)) {
        // The first Shift press anchors the rectangle at the previous cell, then stretches it to
        // the new one: from column 1 to column 3 it covers columns 1 to 3. An existing rectangle
        // keeps its anchor.
        if (FSelection->SelectionType() != gstRectangle)
          FSelection->Rect()->Select(OldCell.X - FIndicatorOffset, OldBookmark, false);
        // The data set already stands on the pressed record here, so its bookmark marks the far
        // corner.
        FSelection->Rect()->Select(DataCol, DS->Bookmark(), true);
      } else if (ClearSel) {
        ClearSelection();
      }
      FDBGridEhState = dgsRectSelecting;
    }
  }
  // Row selection applies to row-select grids without check boxes, to presses on the indicator,
  // and to grids that offer neither rectangles nor check boxes. Other presses go on to the editor.
  if (!RowsPossible || !((RowSelect && !Checkboxes) || OnIndicator || (!RectPossible && !Checkboxes)))
    return true;
  const Integer CurRow = TopDataOffset() + CurrentDataRow();
  FSelecting = false;
  // After a normal press the record has already moved to the pressed row, so this branch serves
  // range presses, whose move was held back in DataPressed.
  if (Shift.Contains(ssShift) && Cell.Y != CurRow) {
    // The range runs from the record of the last press; without one, from here.
    FSelecting = !FSelectionAnchor.isEmpty() && DS->BookmarkValid(FSelectionAnchor);
    FAntiSelection = true;
    MoveByWithSelection(true, Cell.Y - CurRow, true, false);
  } else if (Button == mbLeft && (Shift.Contains(ssCtrl) || !ClearSel || Checkboxes)) {
    // Ctrl, check boxes, or the lack of dghClearSelection make a left press flip this row and
    // leave the other selected rows alone.
    FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
  } else if (Button == mbLeft) {
    // Clearing and selecting are bracketed together, so the selection reports one change instead
    // of an empty state in between.
    FSelection->BeginUpdate();
    ScopeExit End([this] { FSelection->EndUpdate(); });
    if (ClearSel)
      ClearSelection();
    FBookmarks->SetCurrentRowSelected(true);
  }
  if (RowSelect || !RectPossible || OnIndicator) {
    if (!MouseCapture())
      return false;
    FIndicatorPressed = true;
    FTracking = true;
    FSelecting = true;
    FSelectionAnchorSelected = !FBookmarks->CurrentRowSelected();
    // The next Shift press takes its range from this record, provided the bookmark is still valid
    // by then.
    FSelectionAnchor = DS->Bookmark();
    FAntiSelection = Shift.Contains(ssCtrl) || !ClearSel || Checkboxes;
    FDBGridEhState = dgsRowSelecting;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Move.

// A drag from a data press: the record and the column follow the mouse,
// held inside the rolling cells, and the selection grows with them.
void TCustomDBGridEh::DragSelect(TShiftState Shift, Integer X, Integer Y, bool Moved)
{
  TGridAxisDataEh* H = HorzAxis();
  TGridAxisDataEh* V = VertAxis();
  // The mouse may be far outside during a drag, so it is pulled back to the nearest scrolling cell
  // before MouseCoord is asked. std::clamp needs its lower bound not to exceed the upper; std::max
  // keeps that true in the left-to-right case when no scrolling area is left.
  const Integer CX = UseRightToLeftAlignment()
                       ? std::clamp(X, ClientWidth() - H->GetRolInClientBoundary() + 1, std::max(ClientWidth() - 1, 0))
                       : std::clamp(X, H->GetGridClientStart(), std::max(H->GetRolInClientBoundary() - 1, H->GetGridClientStart()));
  const Integer CY = std::clamp(Y, V->GetGridClientStart(), std::max(V->GetRolInClientBoundary() - 1, V->GetGridClientStart()));
  const TGridCoord Cell = MouseCoord(CX, CY);
  const TRect D = DataRect();
  const Integer CurRow = TopDataOffset() + CurrentDataRow();
  const bool Held = Shift.Contains(ssLeft);
  // The record follows only while the mouse is strictly between the top and bottom of the data
  // area; beyond them this method moves no record.
  if (Y > D.Top && Y < D.Bottom && Cell.Y >= TopDataOffset() && Cell.Y != CurRow)
    MoveByWithSelection(Held && Moved, Cell.Y - CurRow, FDBGridEhState != dgsRectSelecting, false);
  // FDataTracking is off for drags that began on the indicator, so these change the record but not
  // the current column.
  if (FDataTracking && X > D.Left && X < D.Right && Cell.X >= FIndicatorOffset && Cell.X != Col())
    MoveToDataColumn(Cell.X - FIndicatorOffset, Cell.X > Col() ? 1 : -1, Held && CanSelectType(gstRectangle));
  TDataSet* DS = DataLink()->DataSet();
  if (FDBGridEhState == dgsRectSelecting && DataLink()->Active() && !(DS->Bof() && DS->Eof()))
    FSelection->Rect()->Select(SelectedIndex(), DS->Bookmark(), Moved);
  FDownMousePos = TPoint(X, Y);
  FMouseShift = Shift;
}

void TCustomDBGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  // A move message can arrive with the mouse at rest. Comparing with the last position keeps such
  // a message from growing the selection.
  const bool Moved = !(FMoveMousePos == TPoint(X, Y));
  if (PanelsMouseMove(Shift, X, Y))
    return;
  if (FSelectedCellPressed) {
    // The flag and the capture are given up before BeginDrag, so the drag starts with the press
    // fully finished here.
    FSelectedCellPressed = false;
    SetMouseCapture(false);
    BeginDrag(true);
    return;
  }
  FMoveMousePos = TPoint(X, Y);
  if (GroupPanelMouseMove(Shift, X, Y))
    return;
  if (FTracking && FPressedCol != -1) {
    TrackButton(X, Y);
    // After a press at X 100, the mouse at 103 is still a click on the button and at 104 it starts
    // a column move.
    const bool Far = std::abs(X - FDownMousePos.X) > MouseDragThresholdEh ||
                     std::abs(Y - FDownMousePos.Y) > MouseDragThresholdEh;
    if (FDBGridEhState != dgsTitleDown && FDBGridEhState != dgsTitleFilterButtonDown &&
        FOptionsEh.Contains(dghColumnMove) && Far) {
      // The press becomes the base grid's column moving, from where it began.
      const TPoint Down = FDownMousePos;
      // This also resets FPressedCol, so the later release does not count as a click on the title
      // button.
      StopTracking();
      // StopTracking has just released the capture, and the base grid's column moving needs it to
      // follow the mouse outside the grid.
      if (ControlStyle().Contains(csCaptureMouse))
        SetMouseCapture(true);
      Canvas()->Pen()->SetColor(clSilver);
      // The base grid gets the press at its original point, so it picks up the column first
      // pressed. The base MouseMove below then brings it to the present position.
      inherited::MouseDown(mbLeft, Shift + TShiftState{ssLeft}, Down.X, Down.Y);
    }
  } else if (FIndicatorPressed || FDataTracking || FDBGridEhState == dgsRectSelecting) {
    if (DataLink()->Active())
      DragSelect(Shift, X, Y, Moved);
  } else if (FDBGridEhState == dgsColSelecting) {
    const TGridCoord Cell = MouseCoord(X, Y);
    const TRect D = DataRect();
    if (X > D.Left && X < D.Right)
      if (TColumnEh* Column = GridColumn(Cell.X))
        FSelection->Columns()->SelectShift(Column);
  } else if (TracedColSizing()) {
    Integer Pos = SizingOfs() + X;
    if (UseRightToLeftAlignment())
      Pos = ClientWidth() - Pos;
    // The position is stored first because CalcSizedCelLen takes no position and works from the
    // stored sizing state.
    SetSizing(SizingIndex(), Pos, SizingOfs());
    const Integer Width = CalcSizedCelLen(HorzAxis());
    // Auto-fit keeps every column right of the sized one at least a pixel wide.
    const bool Squeezes = IsAutoFitColWidthsActive() &&
                          Pos >= HorzAxis()->GetRolInClientBoundary() + SizingIndex() - Columns()->Count();
    // With a right boundary of 500, five columns and grid column 2 being sized, the limit is 500 +
    // 2 - 5 = 497. From there on the width stays as last set, which leaves 3 pixels for the 3
    // columns to the right when the indicator takes one grid column.
    if (!Squeezes)
      SetColWidths(SizingIndex(), std::max(Width, 1));
    return;
  }
  inherited::MouseMove(Shift, X, Y);
}

// ---------------------------------------------------------------------------
// Release.

void TCustomDBGridEh::TitleButtonReleased(Integer DataCol, TShiftState Shift)
{
  TColumnEh* Column = Columns()->Columns(DataCol);
  // The button event comes first and is raised even if automatic marking is off or the column
  // cannot be sorted.
  TitleBtnClick(DataCol, Column);
  const bool Keep = Shift.Contains(ssCtrl) && FOptionsEh.Contains(dghMultiSortMarking);
  if (!FOptionsEh.Contains(dghAutoSortMarking))
    return;
  // A column the behaviour object cannot compare keeps its marker; the
  // release goes on and the form still gets its title click.
  if (FCenter && !FCenter->ColumnValueTypeIsComparable(this, Column))
    return;
  // A marker promises sorted data: without anyone to sort, none is set.
  if (!CanSortData())
    return;
  // With Ctrl held the marker changes at once but the sort is left to ApplyDeferredSortMarking;
  // without it, sorting follows straight away.
  FSortMarking = Keep;
  Column->Title()->SetNextSortMarkerValue(Keep);
  if (!Keep)
    SortMarkingChanged();
}

void TCustomDBGridEh::ToggleCellValue(TColumnEh* Column, TShiftState Shift)
{
  // Columns that step on a double click were dealt with in MouseDown and are left out here, as is
  // a release that is part of a double click.
  if (Column->DblClickNextVal() || Shift.Contains(ssDouble) || !Column->CanModify(true))
    return;
  Column->SetNextValue(Shift.Contains(ssShift) ? -1 : 1);
}

void TCustomDBGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (PanelsMouseUp(Button, Shift, X, Y) || GroupPanelMouseUp(Button, Shift, X, Y))
    return;
  const TGridCoord Cell = MouseCoord(X, Y);
  // A selected cell pressed and let go unmoved: the press selects after all.
  if (FSelectedCellPressed) {
    FSelectedCellPressed = false;
    SetMouseCapture(false);
    // DataPressed put off the selection change in case a drag followed. It is made up for here:
    // Ctrl flips the row in row-select grids, otherwise the selection is cleared if the option
    // asks for it.
    if (Shift.Contains(ssCtrl) && FOptions.Contains(dgRowSelect))
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    else if (FOptionsEh.Contains(dghClearSelection))
      ClearSelection();
    return;
  }
  if (TracedColSizing()) {
    UpdateScrollBars();
    FGridState = gsNormalEh;
    SetMouseCapture(false);
    return;
  }
  // Both states are kept for the checks below, since this method resets the first and the base
  // release may reset the second.
  const TDBGridEhState OldState = FDBGridEhState;
  const TGridStateEh OldGridState = GridState();
  FDBGridEhState = dgsNormal;
  FSelecting = false;
  if (OldGridState == gsRowSizingEh)
    FDefaultRowChanged = true;

  if (FTracking && FPressedCol >= 0) {
    // Saved because StopTracking sets FPressedCol to -1. The hit test also comes before it, so the
    // click is judged on the state during the press.
    const Integer PressedCol = FPressedCol;
    const bool Hit = PtInRect(ClientRect(), TPoint(X, Y)) && Cell.Y == 0 && Cell.X == PressedCol &&
                     OnOwnTitlePart(Cell, X, Y);
    // Tracking ends and the capture is released before the title events, so their handlers do not
    // run in the middle of a press.
    StopTracking();
    const Integer DataCol = PressedCol - FIndicatorOffset;
    if (Hit && DataCol >= 0 && DataCol < Columns()->Count())
      TitleButtonReleased(DataCol, Shift);
  }
  if (FIndicatorPressed || FDataTracking)
    StopTracking();
  if (OldState != dgsNormal)
    StopTimer();
  // The base release may finish a column move and call ColumnMoved, which sets this flag again;
  // the title click below depends on the result.
  FColumnMovedByRelease = false;
  inherited::MouseUp(Button, Shift, X, Y);
  // Letting go of a row or column border is the end of sizing, not a click on the cell beneath it.
  if (OldGridState == gsRowSizingEh || OldGridState == gsColSizingEh)
    return;

  TColumnEh* Column = Cell.X >= 0 && Cell.Y >= 0 ? GridColumn(Cell.X) : nullptr;
  if (MouseDownInCellPlaceBox() && Column && Cell.Y >= TopDataOffset() && Cell.Y < RowCount()) {
    InCellControlMouseUp(Cell, Button, Shift, X, Y);
  } else if (Button == mbLeft && Column) {
    // A drag that moved a column is no click on the title it ended over.
    if (Cell.Y < TitleRowCount()) {
      if (!FColumnMovedByRelease)
        TitleClick(Column);
    } else if (Cell.Y >= TopDataOffset() && Cell.Y < RowCount()) {
      CellClick(Column);
      if (IsMouseOverCellLink())
        Column->CellDataLinkClick();
    }
  }
  FDefaultRowChanged = false;
  // The value steps only if the release falls in the cell that was pressed, so dragging from one
  // check box to another changes neither. This comes after CellClick, whose handlers therefore
  // still see the old value.
  if (Column && Cell == FPressedCell && Cell.Y >= TopDataOffset() && Cell.Y < RowCount() && Button == mbLeft &&
      IsValueStepColumn(Column) && DataLink()->Active())
    ToggleCellValue(Column, Shift);
  FPressedCell = TGridCoord(-1, -1);
  SetMouseCapture(false);
}
