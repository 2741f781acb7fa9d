// GridsEhInput.cpp: the base grid's current cell, selection, keyboard, mouse and hot tracking.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// TCustomGridEh: current cell and selection.

void TCustomGridEh::MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert)
{
  // An index outside ColCount() or RowCount() throws before anything has changed. A cell that
  // CanSelectCell refuses is dropped silently, so a caller can't take it for granted that the move
  // happened.
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw EInvalidGridOperationEh(QStringLiteral("Grid index out of range"));
  if (!CanSelectCell(ACol, ARow))
    return;
  // The old selection, cell and multi-cell state are read before FCurCell and FAnchorCell are
  // overwritten: the choice of repaint and both notifications at the end compare with them.
  const TGridRect OldSelection = GetSelection();
  const TGridCoord OldCurrent = FCurCell;
  const bool OldMulti = HasMultiCellSelection();
  // Hidden while FCurCell still names the cell being left. With goAlwaysShowEditorEh the editor
  // stays up, and FocusCell and the mouse code let it follow by calling UpdateEdit after the move.
  if (!FOptions.Contains(goAlwaysShowEditorEh))
    HideEditor();
  FCurCell = TGridCoord(ACol, ARow);
  // Bringing the anchor along collapses a range onto the new cell. SetAnchorCell is the
  // counterpart: it moves the anchor alone and so stretches the range from FCurCell.
  FAnchorCell = FCurCell;
  if (ShowHorz || ShowVert)
    MakeCellVisible(FCurCell, ShowHorz, ShowVert);
  // When the move ends or starts a multi-cell selection, more than two cells change their look.
  // Collapsing the range (1,1)-(3,4) leaves twelve cells to repaint, while a step from (2,2) to
  // (2,3) needs just those two.
  if (OldMulti != HasMultiCellSelection()) {
    InvalidateGrid();
  } else if (FOptions.Contains(goRowSelectEh)) {
    InvalidateRow(OldCurrent.Y);
    InvalidateRow(ARow);
  } else {
    InvalidateCell(OldCurrent.X, OldCurrent.Y);
    InvalidateCell(ACol, ARow);
  }
  // Both notifications come last, when the cell, the anchor and the scroll position are the new
  // ones; the old values travel as arguments.
  SelectionChanged(OldSelection);
  CurrentCellMoved(OldCurrent);
}

// Moves with scrolling on both axes and then lets the editor follow. The unnamed flag has no
// effect here: the anchor goes along through MoveCurrentCell, so a range can't be extended by this
// method.
void TCustomGridEh::FocusCell(Integer ACol, Integer ARow, bool)
{
  MoveCurrentCell(ACol, ARow, true, true);
  UpdateEdit();
}

// Moves one corner of the range and leaves FCurCell as the other. The unnamed flag is not used.
void TCustomGridEh::SetAnchorCell(Integer ACol, Integer ARow, bool)
{
  // An unchanged anchor ends here, so a mouse dragged about within one cell causes no scrolling
  // and no notification.
  if (FAnchorCell == TGridCoord(ACol, ARow))
    return;
  // The limits are the full counts, not the ColCount() and RowCount() that bind the current cell
  // in MoveCurrentCell. KeyDown clamps to the same full counts before it calls.
  if (ACol < 0 || ARow < 0 || ACol >= GetFullColCount() || ARow >= GetFullRowCount())
    throw EInvalidGridOperationEh(QStringLiteral("TCustomGridEh.SetAnchorCell: Grid index out of range"));
  const TGridRect OldSelection = GetSelection();
  FAnchorCell = TGridCoord(ACol, ARow);
  MakeCellVisible(FAnchorCell, true, true);
  SelectionChanged(OldSelection);
}

// The caller puts the wished cell into ANewCol and ANewRow, and each axis that differs from the
// start is searched onward in the direction of travel. From column 2 with ANewCol 3, where 3 is
// refused and 4 accepted, ANewCol ends as 4. If no cell accepts, the wish is handed back unchanged
// and MoveCurrentCell refuses it later.
void TCustomGridEh::GetNextSelectableCell(Integer ACol, Integer ARow, Integer& ANewCol, Integer& ANewRow)
{
  if (ANewCol > ACol) {
    // A wish past the edge, such as ColCount() when leaving the last column, never enters the loop
    // and comes back as it was; KeyDown clamps it.
    for (Integer C = ANewCol; C <= ColCount() - 1; ++C)
      if (CanSelectCell(C, ANewRow)) {
        ANewCol = C;
        break;
      }
  } else if (ANewCol < ACol) {
    for (Integer C = ANewCol; C >= 0; --C)
      if (CanSelectCell(C, ANewRow)) {
        ANewCol = C;
        break;
      }
  }
  // The row search tests the column that the first half has settled on, so the two halves can't
  // change places when both axes move.
  if (ANewRow > ARow) {
    for (Integer R = ANewRow; R <= RowCount() - 1; ++R)
      if (CanSelectCell(ANewCol, R)) {
        ANewRow = R;
        break;
      }
  } else if (ANewRow < ARow) {
    for (Integer R = ANewRow; R >= 0; --R)
      if (CanSelectCell(ANewCol, R)) {
        ANewRow = R;
        break;
      }
  }
}

// ---------------------------------------------------------------------------
// TCustomGridEh: keyboard.

void TCustomGridEh::PageDownTarget(Integer& ARow)
{
  // Positions here count within the scrolling part, where the first row below the fixed ones
  // starts at 0. FixedRowCount() is added only when the result becomes a grid row.
  TGridAxisDataEh& V = *FVertAxis;
  if (V.RolCelCount() <= 0)
    return;
  const Int64 E = V.RolStartVisPos() + V.GetRolClientLen();
  Integer Candidate = V.RolCelCount() - 1;
  // If the window already reaches the end of the rows, the last row is the target. Otherwise the
  // target is the last row that fits whole into the next page: with rows 20 high, a client of 100
  // and a start of 0, the search begins at row 5 with a limit of 200 and ends at row 9.
  if (E < V.GetRolLen()) {
    Integer Cel = 0, Ofs = 0;
    V.RolCellAtPos(E, Cel, Ofs);
    // Taken before the loop, so that a row taller than a whole page still gives a target although
    // the loop breaks at once.
    Candidate = Cel;
    const Int64 Limit = E + V.GetRolClientLen();
    for (Integer R = Cel; R < V.RolCelCount(); ++R) {
      if (V.RolLocCelPosArr(R) + V.RolCelLens(R) > Limit)
        break;
      Candidate = R;
    }
  }
  Integer Target = FixedRowCount() + Candidate;
  // When the current cell is scrolled out of view or the rows are tall, the target may lie at or
  // above the current row. The forced step of one row keeps the key moving down.
  if (Target <= FCurCell.Y && FCurCell.Y + 1 < RowCount())
    Target = FCurCell.Y + 1;
  ARow = Target;
}

void TCustomGridEh::PageUpTarget(Integer& ARow)
{
  TGridAxisDataEh& V = *FVertAxis;
  if (V.RolCelCount() <= 0)
    return;
  Integer Target = FixedRowCount() + CellAtOrAfter(&V, V.RolStartVisPos() - V.GetRolClientLen(), 0);
  // The mirror of the rule in PageDownTarget: the key moves up at least one row. The step may end
  // on a fixed row, which KeyDown clamps to SelStartRow.
  if (Target >= FCurCell.Y && FCurCell.Y > 0)
    Target = FCurCell.Y - 1;
  ARow = Target;
}

// Walks in reading order and wraps around the cells that are not fixed. With 5 columns, 10 rows
// and one fixed of each, a step forward from (4,9) gives (1,1), and a step back from (1,1) gives
// (4,9).
void TCustomGridEh::TabTarget(bool Backward, Integer& ACol, Integer& ARow)
{
  Integer C = FCurCell.X;
  Integer R = FCurCell.Y;
  auto StepForward = [&] {
    if (++C >= ColCount()) {
      C = FixedColCount();
      if (++R >= RowCount())
        R = FixedRowCount();
    }
  };
  if (Backward) {
    if (--C < FixedColCount()) {
      C = ColCount() - 1;
      if (--R < FixedRowCount())
        R = RowCount() - 1;
    }
    if (IsColTabStop(C)) {
      ACol = C;
      ARow = R;
      return;
    }
  }
  // One pass over the columns at most: a grid without any tab stop ends.
  for (Integer Pass = 0; Pass <= ColCount(); ++Pass) {
    StepForward();
    // Coming round to the starting column ends a forward walk too. If that column is the sole tab
    // stop, Tab therefore goes to the same column one row down.
    if (IsColTabStop(C) || C == FCurCell.X)
      break;
  }
  ACol = C;
  ARow = R;
}

void TCustomGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  // The inherited call comes first, so that a handler can swallow the key by setting it to 0
  // before the grid moves anything.
  inherited::KeyDown(Key, Shift);
  if (Key == 0 || !CanGridAcceptKey(Key, Shift))
    return;
  // D swaps Left and Right in a right-to-left grid: with D at -1, Left adds 1 to the column.
  const Integer D = UseRightToLeftAlignment() ? -1 : 1;
  // Frozen cells are counted among the fixed ones but can be selected. With 3 fixed columns of
  // which 2 are frozen, the lowest selectable column is 1.
  const Integer SelStartCol = FixedColCount() - FrozenColCount();
  const Integer SelStartRow = FixedRowCount() - FrozenRowCount();
  // With goRangeSelectEh, Shift makes the arrow keys move the anchor instead of the current cell.
  // Any other key leaves the method at the default label and doesn't reach the navigation below.
  if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelectEh)) {
    TGridCoord A = FAnchorCell;
    switch (Key) {
    case VK_LEFT: --A.X; break;
    case VK_RIGHT: ++A.X; break;
    case VK_UP: --A.Y; break;
    case VK_DOWN: ++A.Y; break;
    default: return;
    }
    // SetAnchorCell throws on an index outside the grid. At an edge the clamped anchor equals the
    // old one, and the call then does nothing.
    A.X = std::clamp(A.X, SelStartCol, GetFullColCount() - 1);
    A.Y = std::clamp(A.Y, SelStartRow, GetFullRowCount() - 1);
    SetAnchorCell(A.X, A.Y, true);
    return;
  }
  TGridCoord T = FCurCell;
  // The Ctrl branch knows three keys. The others leave T equal to FCurCell, so the comparison at
  // the end lets them pass without a move.
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
    case VK_PRIOR: T.Y = TopRow(); break;
    case VK_HOME:
      T = TGridCoord(FixedColCount(), FixedRowCount());
      if (UseRightToLeftAlignment())
        InvalidateGrid();
      break;
    case VK_END:
      T = TGridCoord(ColCount() - 1, RowCount() - 1);
      if (UseRightToLeftAlignment())
        InvalidateGrid();
      break;
    default: break;
    }
  } else {
    switch (Key) {
    case VK_TAB:
      if (!Shift.Contains(ssAlt))
        TabTarget(Shift.Contains(ssShift), T.X, T.Y);
      break;
    case VK_PRIOR: PageUpTarget(T.Y); break;
    case VK_NEXT: PageDownTarget(T.Y); break;
    case VK_END: T.X = ColCount() - 1; break;
    case VK_HOME: T.X = FixedColCount(); break;
    case VK_LEFT:
      // With whole rows selected there is no single cell to move sideways, so Left and Right
      // scroll the columns and return before the cell logic.
      if (FOptions.Contains(goRowSelectEh)) {
        ScrollHorzByCode(scLineUp, 0);
        return;
      }
      // The assignment inside the argument list yields T.X itself, which is passed by reference:
      // it sets the wished column, and the search writes its result back to the same place.
      GetNextSelectableCell(FCurCell.X, FCurCell.Y, T.X = FCurCell.X - D, T.Y);
      break;
    case VK_RIGHT:
      if (FOptions.Contains(goRowSelectEh)) {
        ScrollHorzByCode(scLineDown, 0);
        return;
      }
      GetNextSelectableCell(FCurCell.X, FCurCell.Y, T.X = FCurCell.X + D, T.Y);
      break;
    case VK_UP: GetNextSelectableCell(FCurCell.X, FCurCell.Y, T.X, T.Y = FCurCell.Y - 1); break;
    case VK_DOWN: GetNextSelectableCell(FCurCell.X, FCurCell.Y, T.X, T.Y = FCurCell.Y + 1); break;
    case VK_F2: SetEditorMode(true); break;
    default: break;
    }
  }
  // The searches above may leave T outside the grid or in the fixed part, where MoveCurrentCell
  // would throw or refuse. Down on the last of 10 rows gives 10, is clamped to 9, equals the
  // current row and so causes no move.
  T.X = std::clamp(T.X, SelStartCol, ColCount() - 1);
  T.Y = std::clamp(T.Y, SelStartRow, RowCount() - 1);
  if (!(T == FCurCell))
    FocusCell(T.X, T.Y, !Shift.Contains(ssShift));
}

void TCustomGridEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  // Return opens and closes the editor, but only in a grid that edits and doesn't show the editor
  // permanently. The key gets here because CMWantSpecialKey claims it.
  if (Key != QChar('\r') || !FOptions.Contains(goEditingEh) || FOptions.Contains(goAlwaysShowEditorEh))
    return;
  if (FEditorMode)
    HideEditor();
  else
    ShowEditor();
  // Cleared so that the Return just used isn't handled a second time.
  Key = QChar();
}

void TCustomGridEh::WMChar(TMessage& Message)
{
  const QChar Ch(char16_t(Message.WParam));
  // Typing starts an edit: backspace and characters from the space up go to the editor together
  // with the request to open it, so the first one isn't lost. Control characters such as Return
  // (13) and Escape (27) take the inherited way to KeyPress. CanEditModify is asked last, for a
  // character that would really begin an edit.
  if (FOptions.Contains(goEditingEh) && (Ch == QChar('\b') || Ch >= QChar(' ')) && CanEditModify()) {
    ShowEditorChar(Ch);
    return;
  }
  inherited::WMChar(Message);
}

void TCustomGridEh::WMGetDlgCode(TMessage& Message)
{
  // Arrows are claimed in each case. A row-selecting grid claims nothing more, so Tab there keeps
  // moving the focus between controls even when goTabsEh is set.
  Message.Result = DLGC_WANTARROWS;
  if (FOptions.Contains(goRowSelectEh))
    return;
  if (FOptions.Contains(goTabsEh))
    Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditingEh))
    Message.Result |= DLGC_WANTCHARS;
}

void TCustomGridEh::CMWantSpecialKey(TMessage& Message)
{
  inherited::CMWantSpecialKey(Message);
  // A result of 1 claims Return for the grid. Without it the form's default button would take the
  // key and KeyPress couldn't toggle the editor.
  if (Word(Message.WParam) == VK_RETURN && FOptions.Contains(goEditingEh))
    Message.Result = 1;
}

// ---------------------------------------------------------------------------
// TCustomGridEh: mouse.

static bool InRange(Integer V, Integer Lo, Integer Hi)
{
  // Both ends belong to the range, so callers pass a last index and not a count. In a grid without
  // fixed rows the range 0 to -1 matches nothing, which switches off column moving in MouseDown.
  return V >= Lo && V <= Hi;
}

void TCustomGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  HideEdit();
  if (!ComponentState().Contains(csDesigning) && CanFocus()) {
    SetFocus();
    // Other code may run during SetFocus and keep the focus elsewhere. The press is then dropped
    // and the capture given back, so that no drag starts in a grid that isn't active.
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  // A double click ends here: it neither moves the current cell nor starts a drag. WMLButtonDblClk
  // still reports it through CellMouseDown afterwards.
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
    return;
  }
  if (Button == mbLeft) {
    TGridStateEh State = gsNormalEh;
    Integer Index = -1, Pos = 0, Ofs = 0;
    // Sizing is tested before the cells, because a border also lies over some cell and the press
    // would otherwise select it.
    CalcSizingState(X, Y, State, Index, Pos, Ofs);
    if (State != gsNormalEh) {
      // MouseMove later writes client coordinates into FSizingPos, so the starting value is
      // mirrored to match: in a client 400 wide, 120 becomes 280.
      if (State == gsColSizingEh && UseRightToLeftAlignment())
        Pos = ClientWidth() - Pos;
      FGridState = State;
      FSizingIndex = Index;
      FSizingPos = Pos;
      FSizingOfs = Ofs;
      BeginSizing();
      UpdateSizingLine();
      return;
    }
    const TGridCoord Cell = MouseCoord(X, Y);
    // Frozen cells pass this test and the fixed ones before them don't, so pressing a frozen cell
    // selects it and never starts a column or row drag.
    const bool Selectable = InRange(Cell.X, FixedColCount() - FrozenColCount(), ColCount() - 1) &&
                            InRange(Cell.Y, FixedRowCount() - FrozenRowCount(), RowCount() - 1);
    const bool RangeSelect = FOptions.Contains(goRangeSelectEh);
    if (Selectable) {
      // The timer keeps the range growing while the pointer rests beyond an edge, where no mouse
      // moves arrive. MouseUp and CancelMode stop it.
      auto StartSelecting = [&] {
        FGridState = gsSelectingEh;
        SetGridTimer(true, 60);
      };
      if (FOptions.Contains(goEditingEh)) {
        // The first press on a cell only makes it current; it takes another press on the same cell
        // to open the editor.
        if (Cell == FCurCell) {
          ShowEditor();
        } else if (RangeSelect) {
          StartSelecting();
          if (Shift.Contains(ssShift))
            SetAnchorCell(Cell.X, Cell.Y, true);
          else
            MoveCurrentCell(Cell.X, Cell.Y, true, true);
        } else {
          MoveCurrentCell(Cell.X, Cell.Y, true, true);
        }
        UpdateEdit();
        Click();
      } else {
        if (RangeSelect)
          StartSelecting();
        if (RangeSelect && Shift.Contains(ssShift))
          SetAnchorCell(Cell.X, Cell.Y, true);
        else
          MoveCurrentCell(Cell.X, Cell.Y, true, true);
      }
    } else if (FOptions.Contains(goColMovingEh) && InRange(Cell.Y, 0, FixedRowCount() - 1) &&
               InRange(Cell.X, FixedColCount(), ColCount() - 1)) {
      // Reached for a fixed row above a column that isn't fixed: with one fixed row and one fixed
      // column, pressing cell (3,0) offers column 3 for moving.
      Integer From = Cell.X, To = Cell.X;
      if (CanStartColMoving(From, To, TPoint(X, Y)))
        StartColMoving(Cell.X, X, Y);
    } else if (FOptions.Contains(goRowMovingEh) && InRange(Cell.X, 0, FixedColCount() - 1) &&
               InRange(Cell.Y, FixedRowCount(), RowCount() - 1)) {
      FMoveFromIndex = Cell.Y;
      FMoveToIndex = Cell.Y;
      FMoveFromCellOriginDistance = X - CalcCellRect(Cell.X, Cell.Y, true).Left;
      Integer From = FMoveFromIndex, To = FMoveToIndex;
      if (CanStartRowMoving(From, To, TPoint(X, Y)))
        StartRowMoving(Cell.Y);
    }
  }
  // If the inherited handling throws, a column or row drag that has just begun is undone.
  // Otherwise the line, the timer and the moving state would outlive a press that failed.
  try {
    inherited::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    if (FGridState == gsRowMovingEh || FGridState == gsColMovingEh) {
      HideMoveLine();
      SetGridTimer(false, 0);
      FGridState = gsNormalEh;
    }
    throw;
  }
}

void TCustomGridEh::SelectingMouseMove(Integer X, Integer Y)
{
  TGridCoord Cell = MouseCoord(X, Y);
  // Each axis follows the mouse only over a selectable cell that is fully visible; the other keeps
  // the anchor's index. With one fixed row, an anchor at (2,5) and the mouse over cell (4,0), the
  // anchor goes to (4,5).
  const bool ColIn = InRange(Cell.X, FixedColCount() - FrozenColCount(), LastFullVisibleCol());
  const bool RowIn = InRange(Cell.Y, FixedRowCount() - FrozenRowCount(), LastFullVisibleRow());
  if (!ColIn && !RowIn)
    return;   // the timer scrolls
  if (!ColIn)
    Cell.X = FAnchorCell.X;
  if (!RowIn)
    Cell.Y = FAnchorCell.Y;
  if (!(Cell == FAnchorCell))
    SetAnchorCell(Cell.X, Cell.Y, true);
}

void TCustomGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  FMoveMousePos = TPoint(X, Y);
  switch (FGridState) {
  case gsColSizingEh:
  case gsRowSizingEh:
    // Called before and after the change, so that the line is dealt with at its old place and at
    // its new one. FSizingOfs keeps the distance between pointer and border that the press had.
    UpdateSizingLine();
    FSizingPos = (FGridState == gsColSizingEh ? X : Y) + FSizingOfs;
    UpdateSizingLine();
    break;
  case gsSelectingEh: SelectingMouseMove(X, Y); break;
  case gsColMovingEh:
  case gsRowMovingEh: {
    // The timer scrolls at the edges; inside the grid the target follows
    // every move, so a quick drag lands where it is released.
    const bool Cols = FGridState == gsColMovingEh;
    TGridAxisDataEh& A = Cols ? *FHorzAxis : *FVertAxis;
    Integer Pos = Cols ? X : Y;
    // The axis limits count from the side where the columns begin, so X is mirrored for this
    // comparison alone; UpdateMovingTarget still gets the real X.
    if (Cols && UseRightToLeftAlignment())
      Pos = ClientWidth() - Pos;
    if (ComponentState().Contains(csDesigning) || (Pos >= A.FixedBoundary() && Pos < A.GetGridClientStop())) {
      const TGridCoord Cell = MouseCoord(X, Y);
      if (Cols)
        UpdateMovingTarget(X, Cell.X, TPoint(X, Y), false, FHorzAxis.get());
      else
        UpdateMovingTarget(Y, Cell.Y, TPoint(X, Y), true, FVertAxis.get());
    }
    break;
  }
  // Hot tracking runs in the normal state only and rests during a drag.
  default: UpdateHotTrack(X, Y); break;
  }
  inherited::MouseMove(Shift, X, Y);
}

void TCustomGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Runs on each way out, also when a step below throws, so no drag state survives the release. It
  // runs last, and the inherited MouseUp therefore still finds the state of the drag.
  ScopeExit Reset([this] {
    if (FGridState != gsNormalEh) {
      FGridState = gsNormalEh;
      InvalidateGrid();
    }
  });
  switch (FGridState) {
  case gsSelectingEh:
    // The release point is taken in first, since the pointer may have reached another cell after
    // the last move.
    SelectingMouseMove(X, Y);
    SetGridTimer(false, 0);
    UpdateEdit();
    Click();
    break;
  case gsColSizingEh:
  case gsRowSizingEh: FinishSizing(); break;
  case gsColMovingEh:
  case gsRowMovingEh: FinishMoving(TPoint(X, Y)); break;
  case gsNormalEh: UpdateEdit(); break;
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

static TRect CellRectOrEmpty(TCustomGridEh* Grid, TGridCoord Cell)
{
  // The callers turn away a position only when both indexes are negative. With one negative index
  // there is no cell to measure.
  if (Cell.X < 0 || Cell.Y < 0)
    return EmptyRectEh();
  return Grid->CalcCellRect(Cell.X, Cell.Y, true);
}

void TCustomGridEh::ButtonDownMessage(TMessage& Message, TMouseButton Button)
{
  // The press went to the grid and not to the editor, so the editor is told its time in the
  // milliseconds of GetMessageTime.
  if (FInplaceEdit)
    FInplaceEdit->SetClickTime(Integer(GetMessageTime()));
  const TWMMouse M(Message);
  // Kept for ButtonUpMessage, which reports a click only when the release falls on the same cell.
  // A drag from one cell to another is no click.
  FMouseDownCell = MouseCoord(M.XPos(), M.YPos());
  if (FMouseDownCell.X < 0 && FMouseDownCell.Y < 0) {
    FMouseDownCell = TGridCoord(-1, -1);
    return;
  }
  const TRect R = CellRectOrEmpty(this, FMouseDownCell);
  TShiftState Shift = KeysToShiftState(M.Keys());
  // A double click that WMLButtonDblClk has turned into a plain press arrives here as
  // WM_LBUTTONDOWN and so goes without ssDouble.
  if (Message.Msg == WM_LBUTTONDBLCLK)
    Shift << ssDouble;
  CellMouseDown(FMouseDownCell, Button, TPoint(M.XPos() - R.Left, M.YPos() - R.Top), M.Pos(), R, Shift);
}

void TCustomGridEh::ButtonUpMessage(TMessage& Message, TMouseButton Button, bool Double)
{
  const bool Allowed = CanCellMouseClick(Message);
  const TWMMouse M(Message);
  const TGridCoord Cell = MouseCoord(M.XPos(), M.YPos());
  if (!Allowed || !(Cell == FMouseDownCell) || (Cell.X < 0 && Cell.Y < 0))
    return;
  const TRect R = CellRectOrEmpty(this, Cell);
  TShiftState Shift = KeysToShiftState(M.Keys());
  if (Double)
    Shift << ssDouble;
  CellMouseClick(Cell, Button, TPoint(M.XPos() - R.Left, M.YPos() - R.Top), M.Pos(), R, Shift);
}

void TCustomGridEh::WMLButtonDown(TMessage& Message)
{
  // The inherited call leads to MouseDown, which may move the current cell and scroll. The cell
  // reported afterwards is therefore looked up in the new layout.
  inherited::WMLButtonDown(Message);
  ButtonDownMessage(Message, mbLeft);
}

void TCustomGridEh::WMRButtonDown(TMessage& Message)
{
  inherited::WMRButtonDown(Message);
  ButtonDownMessage(Message, mbRight);
}

void TCustomGridEh::WMMButtonDown(TMessage& Message)
{
  inherited::WMMButtonDown(Message);
  ButtonDownMessage(Message, mbMiddle);
}

// The click test is made before the release changes the state.
void TCustomGridEh::WMLButtonUp(TMessage& Message)
{
  // MouseUp puts FGridState back to gsNormalEh, so the test inside ButtonUpMessage alone would
  // take the end of a column drag for a click.
  const bool Allowed = CanCellMouseClick(Message);
  inherited::WMLButtonUp(Message);
  if (Allowed)
    ButtonUpMessage(Message, mbLeft, false);
}

void TCustomGridEh::WMRButtonUp(TMessage& Message)
{
  const bool Allowed = CanCellMouseClick(Message);
  inherited::WMRButtonUp(Message);
  if (Allowed)
    ButtonUpMessage(Message, mbRight, false);
}

void TCustomGridEh::WMMButtonUp(TMessage& Message)
{
  const bool Allowed = CanCellMouseClick(Message);
  inherited::WMMButtonUp(Message);
  if (Allowed)
    ButtonUpMessage(Message, mbMiddle, false);
}

void TCustomGridEh::WMLButtonDblClk(TMessage& Message)
{
  if (!CanProcessDblClick(Message)) {
    // Counts as a plain press.
    Message.Msg = WM_LBUTTONDOWN;
    WMLButtonDown(Message);
    // Put back, so that the sender finds its message as it was.
    Message.Msg = WM_LBUTTONDBLCLK;
    return;
  }
  inherited::WMLButtonDblClk(Message);
  ButtonDownMessage(Message, mbLeft);
}

bool TCustomGridEh::CanCellMouseClick(TMessage& Message)
{
  const TWMMouse M(Message);
  // This relies on the order of the TGridStateEh values: states up to gsSelectingEh allow a click,
  // so the place of a new state in that enumeration matters.
  return FGridState <= gsSelectingEh && M.XPos() >= 0 && M.YPos() >= 0;
}

bool TCustomGridEh::CanCellDblClick(TGridCoord, TMouseButton, TPoint, TPoint, TShiftState)
{
  return true;
}

bool TCustomGridEh::CanProcessDblClick(TMessage& Message)
{
  const TWMMouse M(Message);
  TPoint P = M.Pos();
  // A mouse message packs each coordinate into 16 signed bits, at most 32767. A larger control
  // asks for the cursor position instead.
  if (Width() > 32768 || Height() > 32768)
    P = ScreenToClient(Mouse()->CursorPos());
  const TGridCoord Cell = MouseCoord(P.X, P.Y);
  if (Cell.X < 0 || Cell.Y < 0)
    return true;
  TMouseButton Button = mbLeft;
  if (Message.Msg == WM_RBUTTONDBLCLK)
    Button = mbRight;
  else if (Message.Msg == WM_MBUTTONDBLCLK)
    Button = mbMiddle;
  const TRect R = CalcCellRect(Cell.X, Cell.Y, true);
  return CanCellDblClick(Cell, Button, TPoint(P.X - R.Left, P.Y - R.Top), P,
                         KeysToShiftState(M.Keys()) << ssDouble);
}

void TCustomGridEh::CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                  TRect CellRect, TShiftState Shift)
{
  bool Processed = false;
  // A handler that sets Processed suppresses the default action, and so does a RaiseEvent that
  // returns false.
  if (OnCellMouseDown && !RaiseEvent(this, OnCellMouseDown, this, Cell, Button, Shift, InCellPos.X, InCellPos.Y, Processed))
    return;
  if (!Processed)
    DefaultCellMouseDown(Cell, Button, InCellPos, MousePos, CellRect, Shift);
}

void TCustomGridEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                   TRect CellRect, TShiftState Shift)
{
  bool Processed = false;
  if (OnCellMouseClick && !RaiseEvent(this, OnCellMouseClick, this, Cell, Button, Shift, InCellPos.X, InCellPos.Y, Processed))
    return;
  if (!Processed)
    DefaultCellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
}

void TCustomGridEh::SelectingTimerTick()
{
  const TPoint P = ScreenToClient(Mouse()->CursorPos());
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  // The bits stand for directions: 1 toward the first column, 2 toward the last, 4 up and 8 down.
  // Beyond the lower end corner both 2 and 8 are set, and the anchor moves diagonally. In a
  // right-to-left grid the horizontal tests swap sides.
  Integer Flags = 0;
  if (UseRightToLeftAlignment()) {
    if (P.X < ClientWidth() - H.ContraStart())
      Flags |= 2;
    if (P.X > ClientWidth() - H.FixedBoundary())
      Flags |= 1;
  } else {
    if (P.X < H.FixedBoundary())
      Flags |= 1;
    if (P.X > H.ContraStart())
      Flags |= 2;
  }
  if (P.Y < V.FixedBoundary())
    Flags |= 4;
  if (P.Y > V.ContraStart())
    Flags |= 8;
  if (Flags != 0)
    MoveAnchorForAutoScroll(Flags);
}

void TCustomGridEh::MoveAnchorForAutoScroll(Integer Flags)
{
  // One cell for each tick; SetAnchorCell does the scrolling by making the new anchor visible. The
  // lower limits are the fixed counts, so automatic scrolling doesn't carry the anchor into frozen
  // cells.
  TGridCoord A = FAnchorCell;
  if ((Flags & 1) && A.X > FixedColCount())
    --A.X;
  if ((Flags & 2) && A.X < ColCount() - 1)
    ++A.X;
  if ((Flags & 4) && A.Y > FixedRowCount())
    --A.Y;
  if ((Flags & 8) && A.Y < RowCount() - 1)
    ++A.Y;
  if (!(A == FAnchorCell))
    SetAnchorCell(A.X, A.Y, true);
}

void TCustomGridEh::GridTimerTimer(TObject*)
{
  switch (FGridState) {
  case gsSelectingEh: SelectingTimerTick(); break;
  case gsColMovingEh:
  case gsRowMovingEh: MovingTimerTick(); break;
  // A tick in a state that needs no timer switches it off.
  default: SetGridTimer(false, 0); break;
  }
}

void TCustomGridEh::CancelMode()
{
  // The reset waits until the switch has read the state. Unlike MouseUp, this way calls neither
  // FinishSizing nor FinishMoving, so a cancelled drag changes no size and no order.
  ScopeExit Reset([this] {
    FGridState = gsNormalEh;
    InvalidateGrid();
  });
  switch (FGridState) {
  case gsSelectingEh: SetGridTimer(false, 0); break;
  case gsColSizingEh:
  case gsRowSizingEh: UpdateSizingLine(); break;
  case gsColMovingEh:
  case gsRowMovingEh:
    HideMoveLine();
    SetGridTimer(false, 0);
    break;
  case gsNormalEh: break;
  }
}

void TCustomGridEh::WMCancelMode(TMessage& Message)
{
  inherited::WMCancelMode(Message);
  CancelMode();
}

// ---------------------------------------------------------------------------
// TCustomGridEh: hot tracking.

void TCustomGridEh::UpdateHotTrack(Integer X, Integer Y)
{
  if (ComponentState().Contains(csDesigning))
    return;
  const TGridCoord Cell = MouseCoord(X, Y);
  // The remembered cell may have vanished since the last move, when rows or columns were removed.
  // It is repainted only if it still exists.
  const bool InFull = [this](TGridCoord C) {
    return C.X >= 0 && C.Y >= 0 && C.X < GetFullColCount() && C.Y < GetFullRowCount();
  }(FHotTrackCell);
  if (Cell.X >= 0 && Cell.Y >= 0 && IsCellHotTrackable(Cell.X, Cell.Y)) {
    if (!(Cell == FHotTrackCell)) {
      if (InFull)
        InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
      InvalidateCell(Cell.X, Cell.Y);
      FHotTrackCell = Cell;
    }
  } else if (FHotTrackCell.X >= 0 || FHotTrackCell.Y >= 0) {
    if (InFull)
      InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = TGridCoord(-1, -1);
  }
  if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) {
    const TRect R = CalcCellRect(FHotTrackCell.X, FHotTrackCell.Y, true);
    FHotTrackInCellPos = TPoint(X - R.Left, Y - R.Top);
  }
  // The spot also holds the position inside the cell, so a move within one cell can call for a
  // repaint although FHotTrackCell stays the same.
  CalcHotTrackSpot(NewHotTrackSpot(), X, Y);
  if (!HotTrackSpotsEqual(OldHotTrackSpot(), NewHotTrackSpot())) {
    InvalidateHotTrackSpot(NewHotTrackSpot());
    InvalidateHotTrackSpot(OldHotTrackSpot());
    // Stored after both repaints; done earlier, the cell of the old spot would be lost before it
    // was invalidated.
    OldHotTrackSpot()->Assign(NewHotTrackSpot());
  }
}

void TCustomGridEh::CalcHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y)
{
  if (ComponentState().Contains(csDesigning))
    return;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < 0 || Cell.Y < 0 || !IsCellHotTrackable(Cell.X, Cell.Y)) {
    Spot->SetCol(-1);
    Spot->SetRow(-1);
    return;
  }
  Spot->SetCol(Cell.X);
  Spot->SetRow(Cell.Y);
  TRect R = CalcCellRect(Cell.X, Cell.Y, true);
  // Measured from the cell's true start, also when it is partly scrolled out.
  if (Cell.X == FHorzAxis->GetStartVisCel())
    R.Left -= FHorzAxis->RolStartVisCelOfst();
  if (Cell.Y == FVertAxis->GetStartVisCel())
    R.Top -= FVertAxis->RolStartVisCelOfst();
  // With 15 pixels of the column scrolled away and the pointer 5 pixels into its visible part,
  // InCellX is 20.
  Spot->SetInCellX(X - R.Left);
  Spot->SetInCellY(Y - R.Top);
}

void TCustomGridEh::InvalidateHotTrackSpot(TGridHotTrackSpotEh* Spot)
{
  if (Spot->Col() < 0 || Spot->Row() < 0)
    return;
  if (Spot->Col() < GetFullColCount() && Spot->Row() < GetFullRowCount())
    InvalidateCell(Spot->Col(), Spot->Row());
}

void TCustomGridEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  // LParam names the control that the pointer entered. Zero and the grid itself count as the grid,
  // another control doesn't.
  FMouseInControl = Message.LParam == 0 || Message.LParam == LPARAM(this);
}

void TCustomGridEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  if (Message.LParam != 0 && Message.LParam != LPARAM(this))
    return;
  FMouseInControl = false;
  // A point outside the grid finds no cell, so the last hot cell is repainted and forgotten.
  UpdateHotTrack(-1, -1);
}

void TCustomGridEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_PAINTFAULTEH:
    ReportPaintFaults();
    return;
  case WM_SETCURSOR: {
    // WM_SETCURSOR brings no coordinates, so the cursor position is asked for. The result 1 keeps
    // the default cursor from being set over this one.
    const TCursor Cursor = GetCursorAtPos(ScreenToClient(Mouse()->CursorPos()));
    if (Cursor != crDefault) {
      SetCursor(Cursor);
      Message.Result = 1;
      return;
    }
    break;
  }
  case CM_CANCELMODE:
    // The editor hears of it before the grid. LParam names the control that caused the message,
    // and a message caused by the grid itself must not end its own drag.
    if (FInplaceEdit)
      FInplaceEdit->WndProc(Message);
    inherited::WndProc(Message);
    if (Message.LParam != LPARAM(this))
      CancelMode();
    return;
  case CM_DESIGNHITTEST: {
    const TWMMouse M(Message);
    Message.Result = IsSizingStateAt(M.XPos(), M.YPos()) ? 1 : 0;
    return;
  }
  case WM_NCHITTEST:
    inherited::WndProc(Message);
    // The message packs screen coordinates into two 16-bit halves. The cast to SmallInt keeps the
    // sign on a monitor left of the main one: 0xFFF6 is -10 and not 65526.
    FHitTest = ScreenToClient(TPoint(SmallInt(LoWord(NativeUInt(Message.LParam))),
                                     SmallInt(HiWord(NativeUInt(Message.LParam)))));
    return;
  case CM_CTL3DCHANGED:
    inherited::WndProc(Message);
    RecreateWnd();
    return;
  case WM_NCMOUSEMOVE:
    if (!ControlStyle().Contains(csNoStdEvents)) {
      // Over the frame no ordinary mouse move arrives, so hot tracking is fed from here.
      const TPoint P = ScreenToClient(Mouse()->CursorPos());
      UpdateHotTrack(P.X, P.Y);
    }
    break;
  default: break;
  }
  inherited::WndProc(Message);
}
