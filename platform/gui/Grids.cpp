// Grids.cpp: the owner-drawn grid.
#include "platform/gui/Grids.h"

using namespace plaingrid;

// The width and height vectors hold one entry per column and row from here on. Every later count
// change resizes them in step, which the indexed reads in ColWidths and RowHeights rely on.
TDrawGrid::TDrawGrid(TComponent* AOwner) : TCustomControl(AOwner)
{
  FWidth = 320;
  FHeight = 120;
  FTabStop = true;
  FColWidths.assign(std::size_t(FColCount), FDefaultColWidth);
  FRowHeights.assign(std::size_t(FRowCount), FDefaultRowHeight);
}

// Widths of surviving columns are kept and new ones get the default. At least one column stays
// unfixed, so the clamp of FCol has a valid range: cut to a single column, FFixedCols and FCol
// both become 0. FCol moves here without asking OnSelectCell.
void TDrawGrid::SetColCount(Integer Value)
{
  FColCount = std::max(1, Value);
  FColWidths.resize(std::size_t(FColCount), FDefaultColWidth);
  FFixedCols = std::min(FFixedCols, FColCount - 1);
  FCol = std::clamp(FCol, FFixedCols, FColCount - 1);
  Invalidate();
}

void TDrawGrid::SetRowCount(Integer Value)
{
  FRowCount = std::max(1, Value);
  FRowHeights.resize(std::size_t(FRowCount), FDefaultRowHeight);
  FFixedRows = std::min(FFixedRows, FRowCount - 1);
  // FFixedRows must be reduced first, as it is the lower bound of both clamps.
  FRow = std::clamp(FRow, FFixedRows, FRowCount - 1);
  FTopRow = std::clamp(FTopRow, FFixedRows, FRowCount - 1);
  Invalidate();
}

void TDrawGrid::SetFixedCols(Integer Value)
{
  FFixedCols = std::clamp(Value, 0, FColCount - 1);
  FCol = std::max(FCol, FFixedCols);
  Invalidate();
}

void TDrawGrid::SetFixedRows(Integer Value)
{
  FFixedRows = std::clamp(Value, 0, FRowCount - 1);
  FRow = std::max(FRow, FFixedRows);
  // FTopRow never lies below FFixedRows; CellRect depends on this to place fixed rows.
  FTopRow = std::max(FTopRow, FFixedRows);
  Invalidate();
}

void TDrawGrid::SetDefaultColWidth(Integer Value)
{
  FDefaultColWidth = Value;
  // Replaces widths set for single columns too.
  FColWidths.assign(std::size_t(FColCount), Value);
  Invalidate();
}

void TDrawGrid::SetDefaultRowHeight(Integer Value)
{
  FDefaultRowHeight = Value;
  FRowHeights.assign(std::size_t(FRowCount), Value);
  Invalidate();
}

Integer TDrawGrid::ColWidths(Integer Index) const
{
  return Index >= 0 && Index < FColCount ? FColWidths[std::size_t(Index)] : FDefaultColWidth;
}

void TDrawGrid::SetColWidths(Integer Index, Integer Value)
{
  if (Index >= 0 && Index < FColCount)
    FColWidths[std::size_t(Index)] = Value;
  Invalidate();
}

Integer TDrawGrid::RowHeights(Integer Index) const
{
  return Index >= 0 && Index < FRowCount ? FRowHeights[std::size_t(Index)] : FDefaultRowHeight;
}

void TDrawGrid::SetRowHeights(Integer Index, Integer Value)
{
  if (Index >= 0 && Index < FRowCount)
    FRowHeights[std::size_t(Index)] = Value;
  Invalidate();
}

void TDrawGrid::SetTopRow(Integer Value)
{
  Value = std::clamp(Value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  if (Value != FTopRow) {
    FTopRow = Value;
    Invalidate();
  }
}

// Counts the scrolling rows that fit whole below the fixed ones, each taking its height plus a
// line. With one fixed row, heights of 24 and a client height of 120, the sums run 25, 50, 75,
// 100, 125, so three fit. The minimum of 1 keeps paging moving in a tiny grid.
Integer TDrawGrid::VisibleRowCount() const
{
  Integer H = 0;
  for (Integer R = 0; R < FFixedRows; ++R)
    H += RowHeights(R) + 1;
  Integer N = 0;
  for (Integer R = FTopRow; R < FRowCount; ++R) {
    H += RowHeights(R) + 1;
    if (H > ClientHeight())
      break;
    ++N;
  }
  return std::max(1, N);
}

// Fixed rows stay at the top; the others scroll from TopRow. Lines are one
// pixel between cells.
TRect TDrawGrid::CellRect(Integer ACol, Integer ARow) const
{
  // Rows scrolled off above FTopRow get an empty rectangle, which Paint and MouseToCell recognise
  // by its height. Rows below the client area still get a real one.
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount || (ARow >= FFixedRows && ARow < FTopRow))
    return TRect();
  Integer X = 0;
  for (Integer C = 0; C < ACol; ++C)
    X += ColWidths(C) + 1;
  Integer Y = 0;
  for (Integer R = 0; R < std::min(ARow, FFixedRows); ++R)
    Y += RowHeights(R) + 1;
  // Does nothing for a fixed row, since FTopRow is never less than FFixedRows.
  for (Integer R = FTopRow; R < ARow; ++R)
    Y += RowHeights(R) + 1;
  return Bounds(X, Y, ColWidths(ACol), RowHeights(ARow));
}

void TDrawGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const
{
  ACol = ARow = -1;
  for (Integer C = 0; C < FColCount; ++C) {
    // Columns are measured on a row that is not scrolled off, because such a row would give empty
    // rectangles. The extra pixel assigns the line after a cell to that cell.
    const TRect R = CellRect(C, FFixedRows < FRowCount ? std::max(FTopRow, FFixedRows) : 0);
    if (X >= R.Left && X < R.Right + 1)
      ACol = C;
  }
  for (Integer Row = 0; Row < FRowCount; ++Row) {
    const TRect R = CellRect(0, Row);
    if (R.Height() > 0 && Y >= R.Top && Y < R.Bottom + 1) {
      ARow = Row;
      break;
    }
  }
}

bool TDrawGrid::SelectCell(Integer ACol, Integer ARow)
{
  bool Can = true;
  RaiseEvent(EventHoldsOf(this), OnSelectCell, this, ACol, ARow, Can);
  return Can;
}

// Clamping lets callers pass any target, such as a page past the end. A refusal in SelectCell
// leaves everything unchanged. Row heights may differ, so the top row advances one at a time and
// the visible count is taken afresh at each step.
void TDrawGrid::FocusCell(Integer ACol, Integer ARow)
{
  ACol = std::clamp(ACol, FFixedCols, FColCount - 1);
  ARow = std::clamp(ARow, FFixedRows, FRowCount - 1);
  if (!SelectCell(ACol, ARow))
    return;
  FCol = ACol;
  FRow = ARow;
  // The current row comes into view.
  if (FRow < FTopRow)
    FTopRow = FRow;
  else
    while (FRow >= FTopRow + VisibleRowCount() && FTopRow < FRow)
      ++FTopRow;
  Invalidate();
}

void TDrawGrid::Paint()
{
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  // The gaps between cells keep this colour, as the cells are filled separately.
  C->FillRect(ClientRect());
  for (Integer Row = 0; Row < FRowCount; ++Row)
    for (Integer Col = 0; Col < FColCount; ++Col) {
      const TRect R = CellRect(Col, Row);
      if (R.Height() <= 0 || R.Top > ClientHeight())
        continue;
      TGridDrawState State;
      const bool Fixed = Row < FFixedRows || Col < FFixedCols;
      // With goRowSelect the whole current row is selected outside the fixed columns, yet only the
      // current cell can be focused.
      if (Fixed)
        State.Include(gdFixed);
      else if (Row == FRow && (Col == FCol || FOptions.Contains(goRowSelect)))
        State.Include(gdSelected);
      if (!Fixed && Row == FRow && Col == FCol && Focused())
        State.Include(gdFocused);
      C->Brush()->SetColor(Fixed ? clBtnFace : (State.Contains(gdSelected) ? clHighlight : Color()));
      C->FillRect(R);
      // A handler that freed the grid or its form ends the paint.
      if (!RaiseEvent(EventHoldsOf(this), OnDrawCell, this, Col, Row, R, State))
        return;
    }
}

void TDrawGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (CanFocus())
    SetFocus();
  Integer Col = -1, Row = -1;
  MouseToCell(X, Y, Col, Row);
  // A click outside the cells leaves -1, which fails these tests just as a fixed cell does.
  if (Button == mbLeft && Col >= FFixedCols && Row >= FFixedRows)
    FocusCell(Col, Row);
  inherited::MouseDown(Button, Shift, X, Y);
}

void TDrawGrid::KeyDown(Word& Key, TShiftState Shift)
{
  // Runs first, so a key it changes or zeroes is seen that way by the switch.
  inherited::KeyDown(Key, Shift);
  switch (Key) {
  case VK_UP: FocusCell(FCol, FRow - 1); break;
  case VK_DOWN: FocusCell(FCol, FRow + 1); break;
  case VK_PRIOR: FocusCell(FCol, FRow - VisibleRowCount()); break;
  case VK_NEXT: FocusCell(FCol, FRow + VisibleRowCount()); break;
  case VK_HOME: FocusCell(FCol, FFixedRows); break;
  case VK_END: FocusCell(FCol, FRowCount - 1); break;
  default: return;
  }
  Key = 0;
}

bool TDrawGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos))
    return true;
  // One row per call whatever the size of the delta; the current cell stays where it is, even out
  // of view.
  SetTopRow(FTopRow + (WheelDelta < 0 ? 1 : -1));
  return true;
}

// Asks for the arrow keys, which would otherwise serve dialog navigation instead of reaching
// KeyDown.
void TDrawGrid::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }
