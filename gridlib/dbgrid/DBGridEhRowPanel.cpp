// DBGridEhRowPanel.cpp: row-panel mode: each record one panel in which the
// columns lie on in-row lines; the packing of the cells, their scaling and
// fitting, the cell at a point, sizing of the cells and the panel painting.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridToolCtrlsEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Pixels on either side of an edge at which it can be grabbed, and also the distance at which a
// new width snaps to another cell's edge.
constexpr Integer RowPanelSizingBand = 3;

// Width taken up by the line after a cell: zero when column lines are off, so the same sums serve
// both cases.
Integer VertLineOf(TCustomDBGridEh* Grid)
{
  return Grid->Options().Contains(dgColLines) ? Grid->GridLineWidth() : 0;
}

Integer HorzLineOf(TCustomDBGridEh* Grid)
{
  return Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
}

// Whether line Line lies among the lines the column spans.
bool ColumnSpansLine(const TColumnEh* C, Integer Line)
{
  return Line >= C->InRowLinePos() && Line < C->InRowLinePos() + C->InRowLineHeight();
}

} // namespace

Integer RoundHalfEvenEh(double Value)
{
  return Integer(std::nearbyint(Value));   // the default rounding mode: halves to even
}

// ---------------------------------------------------------------------------
// Columns.

void TColumnEh::SetInRowLinePos(Integer Value)
{
  if (Value == FInRowLinePos)
    return;
  FInRowLinePos = Value;
  Changed(true);
}

void TColumnEh::SetInRowLineHeight(Integer Value)
{
  if (Value == FInRowLineHeight)
    return;
  FInRowLineHeight = Value;
  Changed(true);
}

// The line position and height are stored only when they differ from 0 and 1, the values that keep
// a column on the panel's first line alone. Reading goes through the setters, so a loaded value
// announces its change.
void TColumnEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("InRowLinePos"), [this](TReader& Reader) { SetInRowLinePos(Reader.ReadInteger()); },
    [this](TWriter& Writer) { Writer.WriteInteger(FInRowLinePos); }, FInRowLinePos != 0);
  Filer.DefineProperty(
    QStringLiteral("InRowLineHeight"), [this](TReader& Reader) { SetInRowLineHeight(Reader.ReadInteger()); },
    [this](TWriter& Writer) { Writer.WriteInteger(FInRowLineHeight); }, FInRowLineHeight != 1);
}

// A skyline packing: each cell starts right of the widest of the lines it
// spans.
void TDBGridColumnsEh::RelayoutCellsInRowPanel()
{
  TCustomDBGridEh* G = Grid();
  if (!G)
    return;
  const Integer L = G->InRowPanelLineHeight();
  const Integer HLine = HorzLineOf(G);
  const Integer VLine = VertLineOf(G);
  const Integer S = L + HLine;
  std::vector<Integer> Reached;
  Integer MasterWidth = 0;
  Integer MasterHeight = L;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Columns(I);
    const Integer P = C->InRowLinePos();
    const Integer H = C->InRowLineHeight();
    if (Integer(Reached.size()) < P + H)
      Reached.resize(std::size_t(P + H), 0);
    Integer Left = 0;
    for (Integer Line = P; Line < P + H; ++Line)
      Left = std::max(Left, Reached[std::size_t(Line)]);
    TColumnEhInRowPanelPlacement& R = C->FRowPlacement;
    R.Left = Left;
    R.Top = P * S;
    R.Width = C->Visible() ? C->Width() : 0;
    R.Height = H * S - HLine;
    R.DataCellLeft = Left;
    R.DataCellWidth = R.Width;
    // A cell at the panel's left edge also carries the extra first-column width: the whole cell
    // grows by it, while the data part keeps its width and moves right.
    if (Left == 0 && C->Visible()) {
      R.Width += G->FExtraFirstColumnWidth;
      R.DataCellLeft += G->FExtraFirstColumnWidth;
    }
    for (Integer Line = P; Line < P + H; ++Line)
      Reached[std::size_t(Line)] = C->Visible() ? Left + R.Width + VLine : Left;
    if (C->Visible()) {
      // The panel ends at the last cell's edge without a line after it; ApplyRowPanelLayout adds
      // that line to the grid column.
      MasterWidth = std::max(MasterWidth, R.Left + R.Width);
      MasterHeight = std::max(MasterHeight, R.Top + R.Height);
    }
  }
  G->FGridMasterCellWidth = MasterWidth;
  G->FGridMasterCellHeight = MasterHeight;
  // Tab order of the plan: line by line, left to right.
  std::vector<TColumnEh*> Shown;
  for (Integer I = 0; I < Count(); ++I) {
    // Hidden columns keep -1 and so have no place in the tab order.
    Columns(I)->FInRowTabIndex = -1;
    if (Columns(I)->Visible())
      Shown.push_back(Columns(I));
  }
  // The sort is stable, so cells with the same top and left keep the order of the columns.
  std::stable_sort(Shown.begin(), Shown.end(), [](TColumnEh* A, TColumnEh* B) {
    return std::tie(A->FRowPlacement.Top, A->FRowPlacement.DataCellLeft) <
           std::tie(B->FRowPlacement.Top, B->FRowPlacement.DataCellLeft);
  });
  for (std::size_t I = 0; I < Shown.size(); ++I)
    Shown[I]->FInRowTabIndex = Integer(I);
}

// Multiplies widths by Denominator / Divisor. Both edges of a cell are rounded and the width is
// taken between them, so rounding errors do not add up along a line.
void TDBGridColumnsEh::ScaleWidths(Integer Divisor, Integer Denominator)
{
  TCustomDBGridEh* G = Grid();
  if (!G || Divisor == 0)
    return;
  const Integer VLine = VertLineOf(G);
  BeginUpdate();
  {
    ScopeExit End([&] { EndUpdate(); });
    for (Integer I = 0; I < Count(); ++I) {
      TColumnEh* C = Columns(I);
      const double Left = C->RowPlacement().Left;
      // Left is a double, which keeps the division from cutting off. For 100 to 150, a cell at 34
      // with width 33 and a line of 1 gets the right edge 68 * 1.5 = 102 and the left edge 51,
      // hence the width 102 - 51 - 1 = 50.
      const Integer NewRight = RoundHalfEvenEh((C->Width() + Left + VLine) / Divisor * Denominator);
      const Integer NewLeft = RoundHalfEvenEh(Denominator * (Left / Divisor));
      C->SetWidth(NewRight - NewLeft - VLine);
    }
  }
  // Placements are worked out again only after the update has ended, from the new widths.
  RelayoutCellsInRowPanel();
}

// Shares the grid's width among the auto-fit columns line by line, in proportion to their present
// widths. A cell over several lines counts only on the line where it starts.
void TDBGridColumnsEh::FixupAutoFitColWidths(Integer GridWidth)
{
  TCustomDBGridEh* G = Grid();
  if (!G)
    return;
  const Integer VLine = VertLineOf(G);
  Integer LastLine = 0;
  for (Integer I = 0; I < Count(); ++I)
    LastLine = std::max(LastLine, Columns(I)->InRowLinePos());
  BeginUpdate();
  {
    ScopeExit End([&] { EndUpdate(); });
    for (Integer Line = 0; Line <= LastLine; ++Line) {
      std::vector<TColumnEh*> Fitting;
      Integer Sum = 0;
      Integer Free = GridWidth;
      for (Integer I = 0; I < Count(); ++I) {
        TColumnEh* C = Columns(I);
        if (C->InRowLinePos() != Line || !C->Visible())
          continue;
        if (C->AutoFitColWidth()) {
          Sum += C->Width() + VLine;
          Fitting.push_back(C);
        } else {
          // Columns that do not fit themselves take their width and line off the room first.
          Free -= C->Width() + VLine;
        }
      }
      // A line without auto-fit columns stays as it is; this also keeps the division below from
      // meeting a zero sum.
      if (Sum <= 0)
        continue;
      double Share = 0;
      // Each width is the difference of two rounded running edges, so the pieces add up to the
      // room. Three columns of 30 in a room of 100 without lines get the edges 33, 67 and 100, so
      // the widths are 33, 34 and 33.
      for (TColumnEh* C : Fitting) {
        const Integer W = C->Width();
        Integer NewWidth =
          RoundHalfEvenEh(double(Free) * (Share + W) / Sum) - RoundHalfEvenEh(double(Free) * Share / Sum);
        // A cell never vanishes from its line.
        if (NewWidth <= 0)
          NewWidth = 1;
        C->SetWidth(NewWidth);
        Share += W;
      }
    }
  }
  RelayoutCellsInRowPanel();
}

// ---------------------------------------------------------------------------
// The settings object.

TPersistent* TGridRowPanelEh::GetOwner() const
{
  return FGrid;
}

void TGridRowPanelEh::Assign(TPersistent* Source)
{
  if (auto* Other = dynamic_cast<TGridRowPanelEh*>(Source)) {
    SetActive(Other->Active());
    return;
  }
  TPersistent::Assign(Source);
}

void TGridRowPanelEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  // The whole panel lies in the first data column, so the grid's current column is set there when
  // the mode goes on, provided such a column exists.
  if (Value && FGrid->ColCount() > FGrid->IndicatorOffset())
    FGrid->SetCol(FGrid->IndicatorOffset());
  FGrid->LayoutChanged();
}

void TGridRowPanelEh::SetNavKeysNavigationType(TGridRowPanelNavKeysNavigationTypeEh Value)
{
  FNavKeysNavigationType = Value;
  FGrid->LayoutChanged();
}

void TGridRowPanelEh::SetTabNavigationType(TGridRowPanelTabNavigationTypeEh Value)
{
  FTabNavigationType = Value;
  FGrid->LayoutChanged();
}

// ---------------------------------------------------------------------------
// The grid: layout and geometry.

void TCustomDBGridEh::SetRowPanel(TGridRowPanelEh* Value)
{
  // Nothing assigned while loading switches the mode on.
  if (!Value) {
    if (IsLoading())
      FRowPanel->SetActive(true);
    return;
  }
  FRowPanel->Assign(Value);
}

// Height of one in-row line, measured with the title font: the text height plus 4, and 1 more when
// the grid is not flat. It leaves the title font set on the canvas, so a caller that draws
// afterwards must set its own font again.
Integer TCustomDBGridEh::InRowPanelLineHeight()
{
  TCanvas* C = Canvas();
  C->Font()->Assign(TitleFont());
  return C->TextHeight(QStringLiteral("Wg")) + 4 + (Flat() ? 0 : 1);
}

// After the columns' widths: one grid column carries the whole panel, the
// title and the data rows take the panel's height.
void TCustomDBGridEh::ApplyRowPanelLayout()
{
  if (!RowPanelActive() || Columns()->Count() == 0)
    return;
  // The packing comes first, because it sets the master width and height that the rest of this
  // method hands out.
  Columns()->RelayoutCellsInRowPanel();
  const Integer Line = VertLineOf(this);
  for (Integer I = 0; I < Columns()->Count() && DataColToGridCol(I) < GetFullColCount(); ++I) {
    // The first data column takes the panel's width and the line after it, and the other columns
    // shrink to 0. A width is set only when it differs, so repeated layouts do not trigger
    // needless changes.
    const Integer Want = I == 0 ? FGridMasterCellWidth + Line : 0;
    if (ColWidths(DataColToGridCol(I)) != Want)
      SetColWidths(DataColToGridCol(I), Want);
  }
  FTitleRowHeight = FGridMasterCellHeight;
  FStdDefaultRowHeight = FGridMasterCellHeight;
  // The panel's column is the only data column with any width, so it is also the last visible one.
  FLastVisibleCol = FIndicatorOffset;
}

// The point X, Y of the client in the coordinates of the panel of cell
// ACol, ARow (mirrored in right-to-left layout).
TPoint TCustomDBGridEh::RowPanelPoint(Integer ACol, Integer ARow, Integer X, Integer Y)
{
  const TRect R = CalcCellRect(ACol, ARow, false);
  if (UseRightToLeftAlignment())
    return TPoint(FGridMasterCellWidth - (ClientWidth() - X - R.Left), Y - R.Top);
  return TPoint(X - R.Left, Y - R.Top);
}

// A cell also owns the grid lines at its right and bottom, so a click on a line still finds a
// column. For data cells the extra strip left of the data part belongs to none and gives nullptr.
TColumnEh* TCustomDBGridEh::GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell)
{
  const Integer VLine = VertLineOf(this);
  const Integer HLine = HorzLineOf(this);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (!C->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    const Integer Left = IsTitleTypeCell ? P.Left : P.DataCellLeft;
    const Integer Width = IsTitleTypeCell ? P.Width : P.DataCellWidth;
    if (InCellPos.X >= Left && InCellPos.X < Left + Width + VLine && InCellPos.Y >= P.Top &&
        InCellPos.Y < P.Top + P.Height + HLine)
      return C;
  }
  return nullptr;
}

TColumnEh* TCustomDBGridEh::GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect, bool IncludeLines)
{
  const Integer VLine = IncludeLines ? VertLineOf(this) : 0;
  const Integer HLine = IncludeLines ? HorzLineOf(this) : 0;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (!C->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    // Always the whole cell, not its data part; IncludeLines decides whether its right and bottom
    // lines count too.
    const TRect R(P.Left, P.Top, P.Left + P.Width + VLine, P.Top + P.Height + HLine);
    if (PtInRect(R, InCellPos)) {
      ACellRect = R;
      return C;
    }
  }
  ACellRect = TRect();
  return nullptr;
}

// Tells which edge of which cell lies under the point. Cells are tried in column order and the
// right edge before the bottom one, so at a corner it is the width that is sized.
TGridStateEh TCustomDBGridEh::RowPanelSizingStateAt(TPoint InCellPos, TColumnEh*& Column)
{
  Column = nullptr;
  const TGridOptionsEh Base = TCustomGridEh::Options();
  const bool Designing = ComponentState().Contains(csDesigning);
  const bool ColSizing = Base.Contains(goColSizingEh) || Designing;
  // At design time lines can be sized only for customized columns, while column widths can always
  // be sized there.
  const bool RowSizing = Base.Contains(goRowSizingEh) || (Designing && Columns()->State() == csCustomized);
  if (!ColSizing && !RowSizing)
    return gsNormalEh;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (!C->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    const Integer Right = P.Left + P.Width;
    const Integer Bottom = P.Top + P.Height;
    if (ColSizing && std::abs(InCellPos.X - Right) <= RowPanelSizingBand && InCellPos.Y >= P.Top &&
        InCellPos.Y <= Bottom) {
      Column = C;
      return gsColSizingEh;
    }
    if (RowSizing && std::abs(InCellPos.Y - Bottom) <= RowPanelSizingBand && InCellPos.X >= P.Left &&
        InCellPos.X <= Right) {
      Column = C;
      return gsRowSizingEh;
    }
  }
  return gsNormalEh;
}

// The split cursors over the title panel's sizing spots.
TCursor TCustomDBGridEh::RowPanelCursorAt(TPoint Pos)
{
  if (!RowPanelActive())
    return crDefault;
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  // Only the panel's own column within the title rows shows sizing cursors.
  if (Cell.X != FIndicatorOffset || Cell.Y < 0 || Cell.Y >= TitleRowCount())
    return crDefault;
  TColumnEh* Column = nullptr;
  switch (RowPanelSizingStateAt(RowPanelPoint(Cell.X, Cell.Y, Pos.X, Pos.Y), Column)) {
  case gsColSizingEh: return crHSplit;
  case gsRowSizingEh: return crVSplit;
  default: return crDefault;
  }
}

Integer TCustomDBGridEh::RowPanelSnappedWidth(TColumnEh* Column, Integer NewWidth)
{
  const Integer Left = Column->RowPlacement().Left;
  const Integer Right = Left + NewWidth;
  Integer Best = -1;
  // Starting one past the band, only edges at most 3 pixels away can win. A cell at 100 with a new
  // width of 52 ends at 152; another cell's edge at 150 brings the width to 50.
  Integer BestDistance = RowPanelSizingBand + 1;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C == Column || !C->Visible())
      continue;
    const Integer Edge = C->RowPlacement().Left + C->RowPlacement().Width;
    const Integer Distance = std::abs(Edge - Right);
    if (Distance < BestDistance) {
      BestDistance = Distance;
      Best = Edge;
    }
  }
  return Best >= 0 ? Best - Left : NewWidth;
}

void TCustomDBGridEh::ApplyRowPanelColSizing(TColumnEh* Column, Integer NewWidth, bool Single)
{
  // A width of 1 or less is ignored, and the column keeps its old one.
  if (NewWidth <= 1)
    return;
  // The change and the old edge are taken before any width is set, since they decide which cells
  // follow and by how much.
  const Integer Delta = NewWidth - Column->Width();
  const Integer Edge = Column->RowPlacement().Left + Column->RowPlacement().Width;
  Columns()->BeginUpdate();
  {
    ScopeExit End([&] { Columns()->EndUpdate(); });
    if (!Single)
      for (Integer I = 0; I < Columns()->Count(); ++I) {
        TColumnEh* C = Columns()->Columns(I);
        // Unless only one cell is sized, every visible cell ending at the same x changes by the
        // same amount, so edges that were in line stay in line.
        if (C == Column || !C->Visible() || C->RowPlacement().Left + C->RowPlacement().Width != Edge)
          continue;
        // A neighbour that the change would bring to 1 or less keeps its width.
        if (C->Width() + Delta > 1)
          C->SetWidth(C->Width() + Delta);
      }
    Column->SetWidth(NewWidth);
  }
  NotifyDesignerModifiedEh(this);
}

void TCustomDBGridEh::ApplyRowPanelRowSizing(TColumnEh* Column, Integer NewLineHeight, bool Single)
{
  if (NewLineHeight <= 0)
    return;
  const Integer Delta = NewLineHeight - Column->InRowLineHeight();
  const Integer Bottom = Column->InRowLinePos() + Column->InRowLineHeight();
  Columns()->BeginUpdate();
  {
    ScopeExit End([&] { Columns()->EndUpdate(); });
    if (!Single)
      for (Integer I = 0; I < Columns()->Count(); ++I) {
        TColumnEh* C = Columns()->Columns(I);
        if (C == Column || C->InRowLinePos() + C->InRowLineHeight() != Bottom)
          continue;
        if (C->InRowLineHeight() + Delta > 0)
          C->SetInRowLineHeight(C->InRowLineHeight() + Delta);
      }
    Column->SetInRowLineHeight(NewLineHeight);
  }
  NotifyDesignerModifiedEh(this);
}

// The cell grows up to the nearest cell right of it on any of its lines, or
// to the panel's right edge; it then meets that cell's left edge (its own
// line just before it) or ends exactly at the panel's edge.
bool TCustomDBGridEh::WidenRowPanelCellToNeighbour(TColumnEh* Column)
{
  const Integer VLine = VertLineOf(this);
  const TColumnEhInRowPanelPlacement& P = Column->RowPlacement();
  // The first x after the cell's own line; only cells starting here or further right can limit the
  // growth.
  const Integer R = P.Left + P.Width + VLine;
  Integer L = FGridMasterCellWidth;
  bool PanelEdge = true;
  for (Integer Line = Column->InRowLinePos(); Line < Column->InRowLinePos() + Column->InRowLineHeight(); ++Line)
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* C = Columns()->Columns(I);
      if (C == Column || !C->Visible() || !ColumnSpansLine(C, Line))
        continue;
      const Integer Left = C->RowPlacement().Left;
      if (Left >= R && Left < L) {
        L = Left;
        PanelEdge = false;
      }
    }
  // The panel's edge has no line after it, so the cell's own line width is added to the room. A
  // neighbour starting right at R leaves no room, and the answer is false.
  if (L + (PanelEdge ? VLine : 0) <= R)
    return false;
  // A cell at 0 with width 50 and a line of 1 has R = 51. With a neighbour at 80 its width becomes
  // 79 and its line fills the pixel before 80; with no neighbour in a panel 131 wide it becomes 50
  // + 80 + 1 = 131.
  Column->SetWidth(Column->Width() + (L - R) + (PanelEdge ? VLine : 0));
  NotifyDesignerModifiedEh(this);
  return true;
}

bool TCustomDBGridEh::IsHorzSmoothScroll()
{
  return RowPanelActive() || inherited::IsHorzSmoothScroll();
}

void TCustomDBGridEh::SetInRowPanelCol(Integer Value)
{
  if (Value < 0 || Value >= Columns()->Count() || Value == FInRowPanelCol)
    return;
  FInRowPanelCol = Value;
  // Any change of column forgets the anchor of an up and down run, except when RowPanelNavKey
  // makes the change itself and holds the flag.
  if (!FRowPanelKeepAnchor)
    FRowPanelAnchorCol = -1;
  // The cell's data part is scrolled into view.
  const TColumnEhInRowPanelPlacement& P = Columns()->Columns(Value)->RowPlacement();
  const Int64 Pos = GetHorzRolStartVisPos();
  const Integer Room = HorzAxis()->GetRolClientLen();
  const Integer Right = P.DataCellLeft + P.DataCellWidth + VertLineOf(this);
  // A cell that reaches past the right side is brought in by its right edge: ending at 341 with
  // room for 300, the view scrolls to 41. One wider than the room shows its start instead.
  if (Right > Pos + Room)
    SetHorzRolStartVisPos(P.DataCellWidth > Room ? P.DataCellLeft : Right - Room);
  else if (P.DataCellLeft < Pos)
    SetHorzRolStartVisPos(P.DataCellLeft);
  InvalidateRow(Row());
}

// ---------------------------------------------------------------------------
// Arrow keys inside the panel.

Integer TCustomDBGridEh::RowPanelColumnBeside(Integer From, Integer Dir)
{
  // Looks along one in-row line for the nearest visible cell that starts further right (Dir above
  // 0) or further left, and gives -1 when there is none.
  if (From < 0 || From >= Columns()->Count())
    return -1;
  const TColumnEhInRowPanelPlacement& F = Columns()->Columns(From)->RowPlacement();
  // The middle of the cell's first line: a cell over several lines steps
  // along its top one.
  const Integer MidY = F.Top + std::min(F.Height, InRowPanelLineHeight()) / 2;
  Integer Best = -1;
  Integer BestLeft = 0;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (I == From || !C->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    if (MidY < P.Top || MidY >= P.Top + P.Height || (Dir > 0 ? P.Left <= F.Left : P.Left >= F.Left))
      continue;
    // Going right the smallest left edge wins, going left the largest; either way that is the
    // closest cell.
    if (Best < 0 || (Dir > 0 ? P.Left < BestLeft : P.Left > BestLeft)) {
      Best = I;
      BestLeft = P.Left;
    }
  }
  return Best;
}

// Answers whether the key was used. Left and right walk along one line of the panel, while up and
// down go through the cells of a column and on to the next record. It works only in cell to cell
// navigation without row selection.
bool TCustomDBGridEh::RowPanelNavKey(Word Key)
{
  if (!FRowPanel->Active() || FRowPanel->NavKeysNavigationType() != rpntCellToCellEh ||
      FOptions.Contains(dgRowSelect) || !DataLink()->Active())
    return false;
  const Integer From = FInRowPanelCol;
  if (Key == VK_LEFT || Key == VK_RIGHT) {
    ClearSelectionOnMove();
    const Integer To = RowPanelColumnBeside(From, Key == VK_RIGHT ? 1 : -1);
    // At the end of a line the key is still used up, but the column stays.
    if (To >= 0)
      MoveToDataColumn(To, 0, false);
    return true;
  }
  if (Key != VK_UP && Key != VK_DOWN)
    return false;
  const Integer Dir = Key == VK_DOWN ? 1 : -1;
  if (From < 0 || From >= Columns()->Count())
    return true;
  // An up and down run remembers the column it began in, so a detour over wider or narrower cells
  // does not lose it.
  if (FRowPanelAnchorCol < 0 || FRowPanelAnchorCol >= Columns()->Count())
    FRowPanelAnchorCol = From;
  // Set for the rest of the method, so that SetInRowPanelCol keeps the anchor; the guard clears it
  // on every return.
  FRowPanelKeepAnchor = true;
  ScopeExit Keep([this] { FRowPanelKeepAnchor = false; });
  TDBGridColumnsEh* Cols = Columns();
  TColumnEh* FromColumn = Cols->Columns(From);
  TColumnEh* To = Cols->GetNextVertColumn(FromColumn, Dir > 0);
  // Getting the same column back means there is no further cell in that direction within the
  // panel.
  if (To == FromColumn) {
    // Past the panel's edge: the next record, at the far edge under the base.
    TDataSet* DS = DataLink()->DataSet();
    if (Dir > 0 && DS->Eof())
      return true;
    const Integer Moved = MoveBy(Dir);
    // No record that way: the column stays, and the key still counts as used.
    if (Moved == 0)
      return true;
    // Going down enters the next record at its top cell, and going up enters the one before at its
    // bottom cell.
    To = Dir > 0 ? Cols->GetTopColumn(FromColumn) : Cols->GetBottomColumn(FromColumn);
  }
  if (To)
    MoveToDataColumn(To->Index(), 0, false);
  return true;
}

// ---------------------------------------------------------------------------
// Painting.

bool TCustomDBGridEh::DrawRowPanelCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  // A false result leaves the cell to the normal drawing: the mode is off, or the cell belongs to
  // the indicator.
  if (!RowPanelActive() || ACol < FIndicatorOffset)
    return false;
  // The other data columns have no content of their own in this mode, so they are only filled with
  // the background.
  if (ACol != FIndicatorOffset) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ARect);
    return true;
  }
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  switch (GetCellAreaType(ACol, ARow, AreaCol, AreaRow).VertType) {
  case vctDataEh:
    DrawRowPanelDataCell(ACol, ARow, ARect, State);
    break;
  case vctFooterEh:
    DrawRowPanelFooterCell(ACol, ARow, ARect, State);
    break;
  default:
    DrawRowPanelTitleCell(ACol, ARow, ARect, State);
    break;
  }
  return true;
}

namespace {

// Fills the panel, then gives each visible column its cell (the whole cell,
// or the data part of a data panel) after drawing the cell's right and
// bottom lines where it does not end at the panel's edge.
template <class F>
void ForEachRowPanelCell(TCustomDBGridEh* Grid, const TRect& ARect, Integer PanelHeight, TColor Fill, bool DataPart,
                         TColor LineColor, F&& Fn)
{
  TCanvas* C = Grid->Canvas();
  C->Brush()->SetColor(Fill);
  C->FillRect(ARect);
  // The panel may be lower than the grid row. Cells lie only within PanelHeight, and the rest of
  // the row keeps the fill colour.
  const TRect Panel(ARect.Left, ARect.Top, ARect.Right, ARect.Top + PanelHeight);
  const Integer Line = Grid->GridLineWidth();
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* Column = Grid->Columns()->Columns(I);
    if (!Column->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = Column->RowPlacement();
    const Integer Left = DataPart ? P.DataCellLeft : P.Left;
    const Integer Width = DataPart ? P.DataCellWidth : P.Width;
    const TRect R(Panel.Left + Left, Panel.Top + P.Top, Panel.Left + Left + Width, Panel.Top + P.Top + P.Height);
    C->Brush()->SetColor(LineColor);
    // The horizontal line runs one pixel past the cell's right edge, and the vertical one a pixel
    // past its bottom, so the corner between them is filled.
    if (Grid->Options().Contains(dgRowLines) && R.Bottom < Panel.Bottom)
      C->FillRect(TRect(R.Left, R.Bottom, R.Right + 1, R.Bottom + Line));
    if (Grid->Options().Contains(dgColLines) && R.Right < Panel.Right)
      C->FillRect(TRect(R.Right, R.Top, R.Right + Line, R.Bottom + 1));
    // Fn gets the cell without its lines, after they have been drawn.
    Fn(I, Column, R);
  }
}

} // namespace

void TCustomDBGridEh::DrawRowPanelTitleCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  const bool ShowsFocus = Focused() || FOptions.Contains(dgAlwaysShowSelection);
  ForEachRowPanelCell(this, ARect, ARect.Height(), FTitleParams->Color(), false, GridLineParams()->GetDarkColor(),
                      [&](Integer I, TColumnEh* Column, const TRect& R) {
                        // State describes the panel as a whole, so selection and focus are taken
                        // out and given back only to the column they belong to; otherwise every
                        // cell would look selected.
                        TGridDrawState S = State - TGridDrawState{gdSelected, gdFocused, gdHotTrack};
                        const bool Current = I == FInRowPanelCol && ARow == Row();
                        if (ShowsFocus && ARow == Row() && (Current || FOptions.Contains(dgRowSelect)))
                          S += TGridDrawState{gdFocused};
                        if (Current)
                          S += TGridDrawState{gdSelected};
                        DrawTitleCell(ACol, ARow, Column, R, S);
                      });
}

void TCustomDBGridEh::DrawRowPanelDataCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  const bool CurrentRow = ARow == Row();
  // At least 1, as it divides the panel's height below to tell whether there is more than one
  // line.
  const Integer LineH = std::max(InRowPanelLineHeight(), 1);
  TColor LineColor = GridLineParams()->GetBrightColor();
  // Lighter inner lines except on the current row or a one-line panel.
  if (!CurrentRow && FGridMasterCellHeight / LineH > 1)
    LineColor = MixColorsByFactorEh(LineColor, clWindow, 66.0 / 255.0);
  const bool ShowsFocus = Focused() || FOptions.Contains(dgAlwaysShowSelection);
  ForEachRowPanelCell(this, ARect, FGridMasterCellHeight, Color(), true, LineColor,
                      [&](Integer I, TColumnEh* Column, const TRect& R) {
                        // As in the titles, the panel's own state must not spread to each cell.
                        // Current and selected go to the in-row current column, and focus to all
                        // columns under row selection.
                        TGridDrawState S = State - TGridDrawState{gdSelected, gdFocused, gdCurrent, gdHotTrack};
                        const bool Current = CurrentRow && I == FInRowPanelCol;
                        if (Current)
                          S += TGridDrawState{gdCurrent, gdSelected};
                        if (ShowsFocus && CurrentRow && (Current || FOptions.Contains(dgRowSelect)))
                          S += TGridDrawState{gdFocused};
                        // The column index and the data row are passed apart from the grid cell,
                        // which is the same one for all columns of this panel.
                        DrawColumnDataCell({ACol, ARow}, {I, ARow - TopDataOffset()}, Column, R, S);
                      });
}

void TCustomDBGridEh::DrawRowPanelFooterCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  (void)ACol;
  ForEachRowPanelCell(this, ARect, ARect.Height(), Color(), false, GridLineParams()->GetBrightColor(),
                      [&](Integer I, TColumnEh* Column, const TRect& R) {
                        // Footer rows follow the grid's normal rows, so taking off RowCount gives
                        // a footer index from 0.
                        DrawFooterCell(I, ARow - RowCount(), Column, R, State);
                      });
}

// ---------------------------------------------------------------------------
// The mouse in the panels.

bool TCustomDBGridEh::RowPanelMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Answers whether the press was used up. In the titles it starts a sizing or remembers the
  // pressed column; in the data it makes the pressed record and cell current.
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X != FIndicatorOffset || Cell.Y < 0 || Cell.Y >= GetFullRowCount())
    return false;
  const TPoint P = RowPanelPoint(Cell.X, Cell.Y, X, Y);
  if (Cell.Y < TitleRowCount()) {
    TColumnEh* Sized = nullptr;
    const TGridStateEh State = RowPanelSizingStateAt(P, Sized);
    if (State != gsNormalEh && Button == mbLeft) {
      // A double click on a right edge widens the cell to its neighbour; on a bottom edge it is
      // used up without effect.
      if (Shift.Contains(ssDouble)) {
        if (State == gsColSizingEh)
          WidenRowPanelCellToNeighbour(Sized);
        return true;
      }
      // Only the start of the sizing is kept here. Shift at the press limits it to this one cell,
      // and RowPanelMouseUp works out the new size.
      FRowPanelSizingColumn = Sized;
      FRowPanelSizingSingle = Shift.Contains(ssShift);
      FGridState = State;
      FDownMousePos = TPoint(X, Y);
      SetMouseCapture(true);
      return true;
    }
    if (Button != mbLeft)
      return false;
    // The pressed column is remembered for any title, as it may become a click or a move.
    // FTracking and the pressed look are set only where the title acts as a button, and never at
    // design time.
    if (TColumnEh* Column = GetColumnInRowPanelAtPos(P, true)) {
      FPressedDataCol = Column->Index();
      FPressedCol = Cell.X;
      SetMouseCapture(true);
      bool Enabled = Column->Title()->TitleButton();
      CheckTitleButton(Column->Index(), Enabled);
      if (Enabled && !ComponentState().Contains(csDesigning)) {
        FTracking = true;
        FPressed = true;
        InvalidateRow(0);
      }
    }
    return true;
  }
  if (Cell.Y < TopDataOffset() || Cell.Y >= RowCount() || !DataLink()->Active() || Shift.Contains(ssDouble))
    return false;
  TColumnEh* Column = GetColumnInRowPanelAtPos(P, false);
  // Between cells, or on the strip before the data part, the press is used up but moves nothing.
  if (!Column)
    return true;
  // The edit is written and the editor closed before the record or the cell changes under them.
  DataLink()->UpdateRecord();
  HideEditor();
  FPressedDataCol = Column->Index();
  const Integer CurRow = TopDataOffset() + CurrentDataRow();
  if (Cell.Y != CurRow) {
    FLockAutoShowCurCell = true;
    // The automatic scroll to the current cell is held off during the record move, since the
    // column is still the old one; SetInRowPanelCol below brings the right cell into view.
    ScopeExit Unlock([&] { FLockAutoShowCurCell = false; });
    MoveBy(Cell.Y - CurRow);
  }
  SetInRowPanelCol(Column->Index());
  if (Button == mbLeft && FOptions.Contains(dgMultiSelect) && FOptions.Contains(dgRowSelect)) {
    FSelecting = false;
    // With multiple row selection, Ctrl adds or removes the current row, and a plain press leaves
    // it as the only one selected.
    if (Shift.Contains(ssCtrl)) {
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    } else {
      ClearSelection();
      FBookmarks->SetCurrentRowSelected(true);
    }
  }
  if (Button == mbLeft && CheckMouseHitRowDetailPanelSign(Button, Shift, X, Y))
    FRowDetailPanel->SetVisible(!FRowDetailPanel->Visible());
  return true;
}

bool TCustomDBGridEh::RowPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The three uses of a press are told apart in order: a title being moved, an edge being sized,
  // and last a plain click on a title.
  if (FRowPanelMovingColumn) {
    EndRowPanelColMoving(Button == mbLeft);
    StopTracking();
    FPressedCol = -1;
    FPressedDataCol = -1;
    return true;
  }
  if (TColumnEh* Sized = FRowPanelSizingColumn) {
    // The sizing fields are cleared before the new size is applied, so the layout change that
    // follows no longer sees a sizing in progress.
    FRowPanelSizingColumn = nullptr;
    const TGridStateEh State = FGridState;
    FGridState = gsNormalEh;
    SetMouseCapture(false);
    if (State == gsColSizingEh) {
      // In a mirrored grid a cell grows when the mouse goes left, so the sign is turned.
      const Integer Moved = UseRightToLeftAlignment() ? FDownMousePos.X - X : X - FDownMousePos.X;
      Integer NewWidth = Sized->Width() + Moved;
      // Ctrl at the release keeps the exact width; without it the edge snaps to a nearby one.
      if (!Shift.Contains(ssCtrl))
        NewWidth = RowPanelSnappedWidth(Sized, NewWidth);
      ApplyRowPanelColSizing(Sized, NewWidth, FRowPanelSizingSingle);
    } else {
      const Integer L = std::max(InRowPanelLineHeight(), 1);
      // The height is rounded to whole lines. With lines of 20 and a cell of 2, dragging 25 pixels
      // down gives 65 / 20 = 3.25, so 3 lines; 10 pixels give 2.5, and the half goes to the even
      // 2.
      const Integer Lines = RoundHalfEvenEh(double(L * Sized->InRowLineHeight() + Y - FDownMousePos.Y) / L);
      ApplyRowPanelRowSizing(Sized, Lines, FRowPanelSizingSingle);
    }
    return true;
  }
  if (FPressedCol < 0 || FPressedDataCol < 0)
    return false;
  // The pressed column and the button state are copied before StopTracking and the resets below
  // wipe them.
  const Integer Pressed = FPressedDataCol;
  const bool Button_ = FTracking;
  const TGridCoord Cell = MouseCoord(X, Y);
  TColumnEh* Column = Cell.X == FIndicatorOffset && Cell.Y == 0
                        ? GetColumnInRowPanelAtPos(RowPanelPoint(Cell.X, Cell.Y, X, Y), true)
                        : nullptr;
  StopTracking();
  FPressedCol = -1;
  FPressedDataCol = -1;
  FPressed = false;
  SetMouseCapture(false);
  InvalidateRow(0);
  // It counts as a click only when the left button comes up over the title that was pressed; the
  // press is used up either way.
  if (!Column || Column->Index() != Pressed || Button != mbLeft)
    return true;
  if (Button_) {
    // No comparability test here: every title acts alike in the panel.
    TitleBtnClick(Pressed, Column);
    // With Ctrl held the markers are only being collected, so SortMarkingChanged is not called
    // until a click without it.
    FSortMarking = Shift.Contains(ssCtrl);
    if (FOptionsEh.Contains(dghAutoSortMarking)) {
      Column->Title()->SetNextSortMarkerValue(FSortMarking);
      if (!FSortMarking)
        SortMarkingChanged();
    }
  }
  // The plain title click is sent for titles that are not buttons as well.
  TitleClick(Column);
  return true;
}

// ---------------------------------------------------------------------------
// A title cell moved inside the panel.

void TCustomDBGridEh::StartRowPanelColMoving(TColumnEh* Column, Integer X, Integer Y)
{
  // The cell's rectangle is built in client coordinates from the panel's place and the column's
  // placement.
  const TRect Panel = CalcCellRect(FIndicatorOffset, 0, false);
  const TColumnEhInRowPanelPlacement& P = Column->RowPlacement();
  const TRect Cell(Panel.Left + P.Left, Panel.Top + P.Top, Panel.Left + P.Left + P.Width,
                   Panel.Top + P.Top + P.Height);
  BeginRowPanelColMoving(Column, Cell, X, Y);
}

void TCustomDBGridEh::BeginRowPanelColMoving(TColumnEh* Column, TRect CellRect, Integer X, Integer Y)
{
  // The title button lets go; the drag keeps the mouse.
  FTracking = false;
  FPressed = false;
  InvalidateRow(0);
  FGridState = gsColMovingEh;
  FRowPanelMovingColumn = Column;
  // The target starts as the column itself, so letting go before it changes moves nothing.
  FToMoveColumnIndex = Column->Index();
  FToMoveInRowLinePos = Column->InRowLinePos();
  // The distance from the press to the cell's corner is kept, so the box stays held at the same
  // spot. A cell at 100 pressed at 110 gives -10, and with the mouse at 114 the box stands at 104.
  FTopLeftCellOffset = TPoint(CellRect.Left - FDownMousePos.X, CellRect.Top - FDownMousePos.Y);
  FDragCellRect = TRect(X + FTopLeftCellOffset.X, Y + FTopLeftCellOffset.Y,
                        X + FTopLeftCellOffset.X + CellRect.Width(), Y + FTopLeftCellOffset.Y + CellRect.Height());
  const TPoint At = ClientToScreen(FDragCellRect.TopLeft());
  GetGridDragBoxEh()->StartShow(At, CellRect.Width(), CellRect.Height());
}

void TCustomDBGridEh::RowPanelColMoving(TShiftState Shift, Integer X, Integer Y)
{
  (void)Shift;
  TColumnEh* Moved = FRowPanelMovingColumn;
  if (!Moved)
    return;
  const TRect Panel = CalcCellRect(FIndicatorOffset, 0, false);
  const Integer Step = InRowPanelLineHeight() + HorzLineOf(this);
  // Highest line index the drop may use; at least 1, so even a panel of one line lets a cell go to
  // a second line below it.
  const Integer Lines = std::max(FGridMasterCellHeight / std::max(Step, 1), 1);
  // The line is chosen by the top of the dragged box and not by the pointer.
  const Integer T = std::max(Y + FTopLeftCellOffset.Y, 0);
  const Integer Line = std::clamp((T - Panel.Top) / std::max(Step, 1), 0, Lines);
  // The cell left of the mouse on that line whose right edge lies furthest right.
  const Integer PX = UseRightToLeftAlignment() ? Panel.Right - X : X - Panel.Left;
  const Integer LineTop = Line * Step;
  Integer Target = -1;
  Integer TargetRight = -1;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (!C->Visible())
      continue;
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    const Integer Right = P.Left + P.Width;
    // Only cells that cover the line's top and end left of the pointer qualify. If none does, the
    // target stays -1, and the cell goes first.
    if (LineTop >= P.Top && LineTop < P.Top + P.Height + HorzLineOf(this) && Right < PX && Right > TargetRight) {
      Target = I;
      TargetRight = Right;
    }
  }
  FDragCellRect = TRect(X + FTopLeftCellOffset.X, Y + FTopLeftCellOffset.Y,
                        X + FTopLeftCellOffset.X + FDragCellRect.Width(),
                        Y + FTopLeftCellOffset.Y + FDragCellRect.Height());
  // The box follows every mouse move, so it is placed before the return for an unchanged target.
  GetGridDragBoxEh()->MoveToFor(ClientToScreen(FDragCellRect.TopLeft()));
  if (Target == FToMoveColumnIndex && Line == FToMoveInRowLinePos)
    return;
  FToMoveColumnIndex = Target;
  FToMoveInRowLinePos = Line;
  // Landing after itself is no move, and EndRowPanelColMoving ignores such a drop too.
  if (Target == Moved->Index())
    return;
  // The marker: a vertical line at the right edge of the cell it lands after.
  const Integer MarkX = Target < 0 ? Panel.Left - 1
                                   : Panel.Left + TargetRight - Integer(GetHorzRolStartVisPos()) + VertLineOf(this) - 1;
  const TPoint At = ClientToScreen(TPoint(MarkX, Panel.Top + LineTop));
  TGridMoveLineEh* Marker = GetGridMoveLineEh();
  if (Marker->Visible())
    Marker->SetVisible(false);
  Marker->StartShow(At, true, std::max(Moved->RowPlacement().Height, 1), this);
}

void TCustomDBGridEh::EndRowPanelColMoving(bool Accept)
{
  TColumnEh* Moved = FRowPanelMovingColumn;
  // All drag state is taken down first, whether or not the drop is accepted; what follows works on
  // the local copy of the column.
  FRowPanelMovingColumn = nullptr;
  GetGridMoveLineEh()->SetVisible(false);
  GetGridDragBoxEh()->SetVisible(false);
  FGridState = gsNormalEh;
  SetMouseCapture(false);
  if (!Moved || !Accept || FToMoveColumnIndex == Moved->Index())
    return;
  // The new line and the new index are set within one update, so the columns announce them
  // together.
  Columns()->BeginUpdate();
  ScopeExit End([&] { Columns()->EndUpdate(); });
  Moved->SetInRowLinePos(FToMoveInRowLinePos);
  // No cell to the left on that line: the column becomes the first of all, which the packing
  // places before the others.
  if (FToMoveColumnIndex < 0) {
    Moved->SetIndex(0);
    return;
  }
  // After every cell that ends no further right than the target.
  const Integer TargetRight = Columns()->Columns(FToMoveColumnIndex)->RowPlacement().Left +
                              Columns()->Columns(FToMoveColumnIndex)->RowPlacement().Width;
  // The packing goes by column order, so the index must come after all cells that should lie left
  // of the moved one, including those on other lines.
  Integer Index = FToMoveColumnIndex;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C != Moved && C->Visible() && C->RowPlacement().Left + C->RowPlacement().Width <= TargetRight)
      Index = std::max(Index, I);
  }
  // Moving towards the front, the place after the target is one further on: among A B C D, D
  // dropped after A gets index 1. Moving towards the back, the column's own removal shifts the
  // others, so A dropped after C takes C's index 2.
  if (Index < Moved->Index())
    Index = std::min(Index + 1, Columns()->Count() - 1);
  Moved->SetIndex(Index);
}
