// DBGridEhNavigation.cpp: how the current cell moves between columns: the
// tab order over the columns that take input, and the steps across the row
// panel's plan, along a line and from line to line.
#include "gridlib/dbgrid/DBGridEh.h"

#include <tuple>

namespace {

// Tab stops take input; contra columns are never one.
bool IsTabStopEh(const TDBGridColumnsEh* Cols, TColumnEh* Column)
{
  TCustomDBGridEh* G = Cols->Grid();
  return Column->Visible() && Column->IsEditable() && Column->Index() < Cols->Count() - G->ContraColCount();
}

bool LeftToRightTabsEh(TCustomDBGridEh* G)
{
  return G && G->RowPanel()->Active() && G->RowPanel()->TabNavigationType() == rpntLeftToRightPriorityEh;
}

} // namespace

TColumnEh* TDBGridColumnsEh::GetNextTabColumn(TColumnEh* ForColumn, bool GoForward) const
{
  TCustomDBGridEh* G = Grid();
  if (!ForColumn || !G)
    return ForColumn;
  if (LeftToRightTabsEh(G))
    return GetNextHorzColumn(ForColumn, GoForward, true, true);
  const Integer Last = Count() - G->ContraColCount() - 1;
  const Integer Dir = GoForward ? 1 : -1;
  for (Integer I = ForColumn->Index() + Dir; I >= 0 && I <= Last; I += Dir)
    if (IsTabStopEh(this, Columns(I)))
      return Columns(I);
  return ForColumn;
}

TColumnEh* TDBGridColumnsEh::GetFirstTabColumn() const
{
  if (!Grid())
    return nullptr;
  for (Integer I = 0; I < Count(); ++I)
    if (IsTabStopEh(this, Columns(I)))
      return Columns(I);
  return nullptr;
}

TColumnEh* TDBGridColumnsEh::GetLastTabColumn() const
{
  TCustomDBGridEh* G = Grid();
  if (!G)
    return nullptr;
  if (LeftToRightTabsEh(G)) {
    // The lowest line's rightmost tab stop.
    TColumnEh* Best = nullptr;
    for (Integer I = 0; I < Count(); ++I) {
      TColumnEh* C = Columns(I);
      if (!IsTabStopEh(this, C))
        continue;
      const auto& P = C->RowPlacement();
      if (!Best || std::tie(P.Top, P.DataCellLeft) >
                     std::tie(Best->RowPlacement().Top, Best->RowPlacement().DataCellLeft))
        Best = C;
    }
    return Best;
  }
  for (Integer I = Count() - G->ContraColCount() - 1; I >= 0; --I)
    if (IsTabStopEh(this, Columns(I)))
      return Columns(I);
  return nullptr;
}

TColumnEh* TDBGridColumnsEh::GetNextHorzColumn(TColumnEh* ForColumn, bool GoForward, bool TabStopsOnly,
                                               bool NextLine) const
{
  if (!ForColumn || !Grid())
    return ForColumn;
  const TColumnEhInRowPanelPlacement& F = ForColumn->RowPlacement();
  const auto Takes = [&](TColumnEh* C) {
    return C != ForColumn && (TabStopsOnly ? IsTabStopEh(this, C) : C->Visible());
  };
  // Along the line: the nearest cell in the direction.
  TColumnEh* Best = nullptr;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Columns(I);
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    if (!Takes(C) || P.Top != F.Top)
      continue;
    if (GoForward ? P.DataCellLeft <= F.DataCellLeft : P.DataCellLeft >= F.DataCellLeft)
      continue;
    const Integer BestLeft = Best ? Best->RowPlacement().DataCellLeft : 0;
    if (!Best || (GoForward ? P.DataCellLeft < BestLeft : P.DataCellLeft > BestLeft))
      Best = C;
  }
  if (Best || !NextLine)
    return Best ? Best : ForColumn;
  // Past the line's end: forward the first cell of the nearest line below,
  // backward the last cell of the nearest line above.
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Columns(I);
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    if (!Takes(C) || (GoForward ? P.Top <= F.Top : P.Top >= F.Top))
      continue;
    if (!Best) {
      Best = C;
      continue;
    }
    const TColumnEhInRowPanelPlacement& B = Best->RowPlacement();
    if (GoForward ? std::tie(P.Top, P.DataCellLeft) < std::tie(B.Top, B.DataCellLeft)
                  : std::tie(P.Top, P.DataCellLeft) > std::tie(B.Top, B.DataCellLeft))
      Best = C;
  }
  return Best ? Best : ForColumn;
}

TColumnEh* TDBGridColumnsEh::UpDownBaseColumn() const
{
  TCustomDBGridEh* G = Grid();
  if (!G || G->FRowPanelAnchorCol < 0 || G->FRowPanelAnchorCol >= Count())
    return nullptr;
  return Columns(G->FRowPanelAnchorCol);
}

TColumnEh* TDBGridColumnsEh::GetNextVertColumn(TColumnEh* ForColumn, bool GoForward) const
{
  if (!ForColumn || !Grid())
    return ForColumn;
  TColumnEh* Base = UpDownBaseColumn();
  if (!Base)
    Base = ForColumn;
  const TColumnEhInRowPanelPlacement& A = Base->RowPlacement();
  const TColumnEhInRowPanelPlacement& F = ForColumn->RowPlacement();
  TColumnEh* Best = nullptr;
  for (Integer I = 0; I < Count(); ++I) {
    TColumnEh* C = Columns(I);
    const TColumnEhInRowPanelPlacement& P = C->RowPlacement();
    if (C == ForColumn || !C->Visible())
      continue;
    // Under the base column's span, ends included.
    if (P.Left > A.Left + A.Width || P.Left + P.Width < A.Left)
      continue;
    if (GoForward ? P.Top < F.Top + F.Height : P.Top >= F.Top)
      continue;
    if (!Best) {
      Best = C;
      continue;
    }
    const TColumnEhInRowPanelPlacement& B = Best->RowPlacement();
    // The nearest line first, then the leftmost cell.
    const Integer Line = GoForward ? P.Top : -P.Top;
    const Integer BestLine = GoForward ? B.Top : -B.Top;
    if (std::tie(Line, P.Left) < std::tie(BestLine, B.Left))
      Best = C;
  }
  return Best ? Best : ForColumn;
}

// The last cell vertical steps reach from ForColumn in the direction.
TColumnEh* TDBGridColumnsEh::GetEdgeVertColumn(TColumnEh* ForColumn, bool GoForward) const
{
  TColumnEh* C = ForColumn;
  for (Integer Guard = Count(); C && Guard >= 0; --Guard) {
    TColumnEh* Next = GetNextVertColumn(C, GoForward);
    if (Next == C)
      break;
    C = Next;
  }
  return C;
}
