// GridsEh.cpp: the base grid: axis model, parameter objects, structure and layout.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/DynVarsEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// Cell addresses and integer arrays.

TGridCoord GridCoordEh(Integer ACol, Integer ARow)
{
  return TGridCoord(ACol, ARow);
}

// The two corners may come in either order. (4,1) and (2,3) give Left 2, Top 1, Right 4, Bottom 3.
// GetSelection relies on this, because the anchor cell may lie on either side of the current cell.
TGridRect GridRectFromCoordsEh(TGridCoord C1, TGridCoord C2)
{
  return TGridRect(std::min(C1.X, C2.X), std::min(C1.Y, C2.Y), std::max(C1.X, C2.X),
                   std::max(C1.Y, C2.Y));
}

// Right and Bottom belong to the rectangle, unlike in a pixel rectangle, so a single cell is a
// rectangle whose Left equals its Right.
bool PointInGridRectEh(Integer ACol, Integer ARow, const TGridRect& Rect)
{
  return ACol >= Rect.Left && ACol <= Rect.Right && ARow >= Rect.Top && ARow <= Rect.Bottom;
}

// Compares the fixed, rolling and contra lengths together through the full-axis index. The counts
// must match first, since the loop reads both axes up to the count of the first one, and
// GetCelLens throws past the end.
bool AxisCelLensEqualEh(TGridAxisDataEh* Axis1, TGridAxisDataEh* Axis2)
{
  if (Axis1->FullCelCount() != Axis2->FullCelCount())
    return false;
  for (Integer I = 0; I < Axis1->FullCelCount(); ++I)
    if (Axis1->GetCelLens(I) != Axis2->GetCelLens(I))
      return false;
  return true;
}

void ArrayFillRangeEh(TIntegerDynArray& Extents, Integer StartIndex, Integer Count, Integer Value)
{
  for (Integer I = StartIndex; I < StartIndex + Count; ++I)
    Extents[std::size_t(I)] = Value;
}

// ToIndex is the place the item has after the move. With {10,20,30,40}, moving 0 to 2 gives
// {20,30,10,40}, and moving 3 to 1 gives {10,40,20,30}. The array keeps its length.
void ArrayMoveItemEh(TIntegerDynArray& Extents, Integer FromIndex, Integer ToIndex)
{
  if (Extents.empty() || FromIndex == ToIndex)
    return;
  // The item is saved first because the shift below overwrites its slot.
  const Integer Item = Extents[std::size_t(FromIndex)];
  // Source and target ranges overlap, so the direction of copying matters: a shift towards the
  // front copies forwards, a shift towards the back copies backwards. The other way round would
  // overwrite values that had not been copied yet.
  if (FromIndex < ToIndex)
    std::move(Extents.begin() + FromIndex + 1, Extents.begin() + ToIndex + 1, Extents.begin() + FromIndex);
  else
    std::move_backward(Extents.begin() + ToIndex, Extents.begin() + FromIndex, Extents.begin() + FromIndex + 1);
  Extents[std::size_t(ToIndex)] = Item;
}

// With {1,2,3}, opening one slot at index 1 gives {1,2,2,3}. When the range is opened at the very
// end nothing is shifted and the new slots hold the zeros from resize, which is why SetRolCelCount
// fills them with the default length straight afterwards.
void ArrayInsertRange(TIntegerDynArray& Extents, Integer StartIndex, Integer Amount)
{
  CheckArrayInsertRangeEh(Integer(Extents.size()), StartIndex, Amount);
  // The old length is kept because after the resize it is the one thing that still tells where the
  // original values end.
  const std::size_t OldLen = Extents.size();
  Extents.resize(OldLen + std::size_t(Amount));
  // The opened range keeps the values that stood there; the caller fills it.
  std::move_backward(Extents.begin() + StartIndex, Extents.begin() + Integer(OldLen), Extents.end());
}

void ArrayDeleteRange(TIntegerDynArray& Extents, Integer StartIndex, Integer Amount)
{
  CheckArrayDeleteRangeEh(Integer(Extents.size()), StartIndex, Amount);
  Extents.erase(Extents.begin() + StartIndex, Extents.begin() + StartIndex + Amount);
}

// Offsets beyond the 32-bit range are held at its ends instead of wrapping.
static Integer ClampOffset(Int64 Offset)
{
  return Integer(std::clamp<Int64>(Offset, std::numeric_limits<Integer>::min(),
                                   std::numeric_limits<Integer>::max()));
}

// Binary search over ascending start positions. It yields the cell whose start is the nearest at
// or before Pos, and the distance into it. With starts {0,50,100,150}, Pos 120 gives cell 2 and
// offset 20. An empty array gives cell 0 and offset 0.
void FindCelAtPosEh(const Int64* A, Integer Count, Int64 Pos, Integer& ACel, Integer& AOffset)
{
  ACel = 0;
  AOffset = 0;
  if (Count <= 0)
    return;
  // A position before the first start still names cell 0, with an offset that is then negative.
  if (Pos <= A[0]) {
    AOffset = ClampOffset(Pos - A[0]);
    return;
  }
  // A position past the last start names the last cell. The length of that cell is not known here,
  // so the offset may be larger than the cell.
  if (Pos >= A[Count - 1]) {
    ACel = Count - 1;
    AOffset = ClampOffset(Pos - A[Count - 1]);
    return;
  }
  // From here on A[Lo] is below Pos and A[Hi] above it, which the two early returns have secured.
  // Both facts hold through each turn of the loop.
  Integer Lo = 0;
  Integer Hi = Count - 1;
  Integer Mid = Hi / 2;
  for (;;) {
    if (A[Mid] > Pos)
      Hi = Mid;
    else if (A[Mid] == Pos) {
      // An exact hit ends the search at once. When zero-length cells share this start, the one
      // found depends on the path of the search, and need not be the first or the last of them;
      // UpdateLastVisCells allows for that.
      ACel = Mid;
      AOffset = 0;
      return;
    } else
      Lo = Mid;
    const Integer NewMid = (Lo + Hi) / 2;
    // The midpoint repeats once Lo and Hi are neighbours and Mid equals Lo. Pos then lies between
    // two starts and belongs to the lower one. For Pos 120 in {0,50,100,150} Mid goes 1, 2 and
    // then stays at 2.
    if (NewMid == Mid) {
      ACel = Mid;
      AOffset = ClampOffset(Pos - A[Mid]);
      return;
    }
    Mid = NewMid;
  }
}

// ---------------------------------------------------------------------------
// TGridAxisDataEh

TGridAxisDataEh::TGridAxisDataEh(TCustomGridEh* AGrid) : FGrid(AGrid) {}

// The client start and stop come out of the grid's layout, so the axes are brought up to date
// before the stored value is returned.
Integer TGridAxisDataEh::GetGridClientStart()
{
  CheckUpdateAxises();
  return FGridClientStart;
}

Integer TGridAxisDataEh::GetGridClientStop()
{
  CheckUpdateAxises();
  return FGridClientStop;
}

Integer TGridAxisDataEh::GetGridClientLen()
{
  return GetGridClientStop() - GetGridClientStart();
}

// The total is the start of the last rolling cell plus its length, so no summing is needed once
// the positions are built. Reading the position rebuilds an obsolete array first. The result is 64
// bits wide because many rows can pass the 32-bit range.
Int64 TGridAxisDataEh::GetRolLen()
{
  if (FRolCelCount <= 0)
    return 0;
  return RolLocCelPosArr(FRolCelCount - 1) + FRolCelLens[std::size_t(FRolCelCount - 1)];
}

// Finds where the rolling cells end on screen. With a fixed boundary of 50, 200 pixels of rolling
// cells, no scrolling and a contra start of 400, this is 250. When the cells run past the contra
// area, the contra start is the end.
Integer TGridAxisDataEh::GetRolInClientBoundary()
{
  const Int64 End = Int64(FFixedBoundary) + GetRolLen() - FRolStartVisPos;
  return Integer(std::min<Int64>(FContraStart, End));
}

// True when the end of the last rolling cell is at or before the contra area, which includes the
// case where the rolling cells are too short to fill their space.
bool TGridAxisDataEh::InEndOfRol()
{
  return Int64(FContraStart) >= Int64(FFixedBoundary) + GetRolLen() - FRolStartVisPos;
}

Integer TGridAxisDataEh::RolLastVisCel()
{
  CheckUpdateRolCelPosArr();
  return FRolLastVisCel;
}

Integer TGridAxisDataEh::GetRolLastFullVisCel()
{
  CheckUpdateRolCelPosArr();
  return FRolLastFullVisCel;
}

// Callers reach these with indices from outside (a form description, a
// column index): one past the axis would read or write beyond the arrays.
void TGridAxisDataEh::CheckCelIndex(Integer Index) const
{
  // The valid range covers the fixed, rolling and contra cells as one run of indices.
  if (Index < 0 || Index >= FullCelCount())
    throw Exception(QStringLiteral("Cell index %1 out of range [0, %2)").arg(ArgText(Index), ArgText(FullCelCount())));
}

void TGridAxisDataEh::RaisePartIndexError(const char* Part, Integer Index, std::size_t Size)
{
  throw Exception(QStringLiteral("%1 index %2 out of range [0, %3)")
                      .arg(ArgText(QLatin1String(Part)), ArgText(Index), ArgText(Size)));
}

// The full-axis index counts fixed cells first, then rolling, then contra. With 1 fixed, 5 rolling
// and 1 contra cell, index 0 is fixed, 1 to 5 are rolling cells 0 to 4, and 6 is contra cell 0.
Integer TGridAxisDataEh::GetCelLens(Integer Index) const
{
  CheckCelIndex(Index);
  if (Index < FFixedCelCount)
    return FixedCelLens(Index);
  if (Index < CelCount())
    return RolCelLens(Index - FFixedCelCount);
  return ContraCelLens(Index - CelCount());
}

// Splits the index as GetCelLens does. The setter of the part then does the comparing with the old
// length and the notifying of the grid.
void TGridAxisDataEh::SetCelLens(Integer Index, Integer Value)
{
  CheckCelIndex(Index);
  if (Index < FFixedCelCount)
    SetFixedCelLens(Index, Value);
  else if (Index < CelCount())
    SetRolCelLens(Index - FFixedCelCount, Value);
  else
    SetContraCelLens(Index - CelCount(), Value);
}

Int64 TGridAxisDataEh::RolLocCelPosArr(Integer Index)
{
  CheckUpdateRolCelPosArr();
  return FRolLocCelPosArr[PartIndex("RolLocCelPosArr", Index, FRolLocCelPosArr.size())];
}

// An axis that belongs to a grid asks the grid, which refreshes both axes. An axis without one
// refreshes itself.
void TGridAxisDataEh::CheckUpdateAxises()
{
  if (FGrid)
    FGrid->CheckUpdateAxises();
  else
    CheckUpdateRolCelPosArr();
}

// Positions are rebuilt lazily: a change of length or count just raises the obsolete flag, so a
// run of changes costs one rebuild at the next read. The grid is told after the rebuild, when
// positions and visible cells are already good to read.
void TGridAxisDataEh::CheckUpdateRolCelPosArr()
{
  if (!FRolLocCelPosArrObsolete)
    return;
  RebuildRolCelPosArr();
  if (FGrid)
    FGrid->RolCelPosArrUpdated();
}

void TGridAxisDataEh::RebuildRolCelPosArr()
{
  // One pass turns lengths into starts, so {50,30,20} becomes {0,50,80}. The sum is kept in 64
  // bits.
  FRolLocCelPosArr.resize(FRolCelLens.size());
  Int64 Pos = 0;
  for (std::size_t I = 0; I < FRolLocCelPosArr.size(); ++I) {
    FRolLocCelPosArr[I] = Pos;
    Pos += FRolCelLens[I];
  }
  // Cleared before the visible cells are found: they read positions.
  FRolLocCelPosArrObsolete = false;
  UpdateVisCells();
}

// Sums the lengths before Index on each call, since no position array is kept for fixed cells.
// With lengths {30,20}, index 1 gives 30 and index 2, the end of the last cell, gives 50. The
// position is relative to the first fixed cell.
Integer TGridAxisDataEh::GetFixedCelPos(Integer Index) const
{
  // The end of the last fixed cell is a position too.
  if (Index != Integer(FFixedCelLens.size()))
    PartIndex("GetFixedCelPos", Index, FFixedCelLens.size());
  Integer Pos = 0;
  for (Integer I = 0; I < Index; ++I)
    Pos += FFixedCelLens[std::size_t(I)];
  return Pos;
}

// A step is a twentieth of the space between the fixed and contra cells: 400 pixels give 20. Under
// 20 pixels the division yields 0, which would not scroll at all, so 1 is used.
Integer TGridAxisDataEh::GetScrollStep() const
{
  const Integer Step = (FContraStart - FFixedBoundary) / 20;
  return Step == 0 ? 1 : Step;
}

void TGridAxisDataEh::RolCellAtPos(Int64 Pos, Integer& ACel, Integer& ACelOffset)
{
  CheckUpdateRolCelPosArr();
  FindCelAtPosEh(FRolLocCelPosArr.data(), Integer(FRolLocCelPosArr.size()), Pos, ACel, ACelOffset);
}

// Finds the first visible cell and how far it is scrolled out, then the last visible ones, which
// depend on the first. It reads the position array directly, so that must be current by now.
void TGridAxisDataEh::UpdateVisCells()
{
  FindCelAtPosEh(FRolLocCelPosArr.data(), Integer(FRolLocCelPosArr.size()), FRolStartVisPos,
                 FRolStartVisCel, FRolStartVisCelOfst);
  UpdateLastVisCells();
}

// Works out the last cell seen at least in part and the last one seen whole. It uses the stored
// first visible cell, the boundaries of the layout and the positions, so it has to run again when
// one of those changes.
void TGridAxisDataEh::UpdateLastVisCells()
{
  FRolLastVisCel = -1;
  FRolLastFullVisCel = -1;
  // With no room between the fixed and contra cells, or no positions, both results fall back to
  // the first visible cell, so the -1 set above does not get out.
  if (FFixedBoundary >= FContraStart || FRolLocCelPosArr.empty()) {
    FRolLastVisCel = FRolStartVisCel;
    FRolLastFullVisCel = FRolStartVisCel;
    return;
  }
  // E is the last visible pixel, counted from the start of the rolling cells. With 200 pixels of
  // room and a scroll position of 30 it is 229.
  const Int64 E = Int64(GetRolClientLen()) + FRolStartVisPos - 1;
  Integer L = 0;
  Integer Ofs = 0;
  FindCelAtPosEh(FRolLocCelPosArr.data(), FRolCelCount, E, L, Ofs);
  // Zero-length cells share their start with the next cell, and the search may stop at an earlier
  // one of them. Stepping forward reaches the last cell that starts at or before E.
  while (L + 1 < FRolCelCount && FRolLocCelPosArr[std::size_t(L + 1)] <= E)
    ++L;
  FRolLastVisCel = L;
  // Ofs is measured from the cell found by the search; after stepping over
  // zero-length cells it is measured from L's start again.
  const Int64 OfsInL = E - FRolLocCelPosArr[std::size_t(L)];
  // The last pixel of a cell has offset length minus 1. With 50-pixel cells and E at 229, cell 4
  // starts at 200 and is seen up to offset 29, which is short of 49, so cell 3 is the last whole
  // one. The first visible cell counts as whole even when cut, which keeps the result from falling
  // before it.
  if (OfsInL < Int64(FRolCelLens[std::size_t(L)]) - 1 && L > FRolStartVisCel)
    FRolLastFullVisCel = L - 1;
  else
    FRolLastFullVisCel = L;
}

// Mirrors a position within the client width: with 300 pixels, 20 becomes 280.
Integer TGridAxisDataEh::RightToLeftReflect(Integer APos) const
{
  return (FWinClientBoundSto - FWinClientBoundSta) - APos;
}

// Mirroring turns the left edge into the right one, so the ends also change places and Pos1 stays
// the lower. In 300 pixels the span 20 to 70 becomes 230 to 280. The old Pos1 is kept because it
// is overwritten before Pos2 is worked out.
void TGridAxisDataEh::SwapRightToLeftPoses(Integer& Pos1, Integer& Pos2) const
{
  const Integer W = FWinClientBoundSto - FWinClientBoundSta;
  const Integer Old1 = Pos1;
  Pos1 = W - Pos2;
  Pos2 = W - Old1;
}

// Limits a scroll position so that the rolling cells fill their space as far as they can.
Int64 TGridAxisDataEh::CheckRolStartVisPos(Int64 ARolStartVisPos)
{
  // The upper limit is negative when the cells are shorter than their space: 100 pixels of cells
  // in 300 give -200. That is why the limit is applied before the test against 0; in the other
  // order the negative value would remain.
  const Int64 Max = GetRolLen() - GetRolClientLen();
  if (ARolStartVisPos > Max)
    ARolStartVisPos = Max;
  if (ARolStartVisPos < 0)
    ARolStartVisPos = 0;
  return ARolStartVisPos;
}

// Moves the axis without limiting the value to the last page; callers that want that pass it
// through CheckRolStartVisPos first. A value past the total length is refused. The position is
// stored before the visible cells are found, and the grid is told last, with the old position, so
// that it can compare.
void TGridAxisDataEh::SetRolStartVisPos(Int64 Value)
{
  if (Value == FRolStartVisPos)
    return;
  if (Value > GetRolLen())
    throw Exception(QStringLiteral("RolStartVisPos can't be > RolLen"));
  const Int64 OldPos = FRolStartVisPos;
  FRolStartVisPos = Value;
  CheckUpdateRolCelPosArr();
  UpdateVisCells();
  if (FGrid)
    FGrid->AxisScrolled(this, OldPos);
}

// Walks back from the given cell while everything from the candidate to the end of that cell still
// fits. With 50-pixel cells and 120 pixels of room, finish cell 4 ends at 250; cells 4 and 3 need
// 50 and 100 pixels, cell 2 would need 150, so the result is 3. A cell too long to fit yields
// itself.
Integer TGridAxisDataEh::CalcMaxStartCellFor(Integer RolFinishCell)
{
  CheckUpdateRolCelPosArr();
  Integer Result = RolFinishCell;
  const Int64 FinishEnd = FRolLocCelPosArr[PartIndex("CalcMaxStartCellFor", RolFinishCell, FRolLocCelPosArr.size())] +
                         FRolCelLens[std::size_t(RolFinishCell)];
  for (Integer I = RolFinishCell; I >= 0; --I) {
    if (FinishEnd - FRolLocCelPosArr[std::size_t(I)] > GetRolClientLen())
      break;
    Result = I;
  }
  return Result;
}

// Scrolls to a cell but stops at the end of the axis. With five 50-pixel cells and 120 pixels of
// room, asking for cell 4 by cell starts at 150, the start of cell 3, and leaves some room empty;
// by pixel it starts at 130, which cuts the first cell but leaves no gap.
void TGridAxisDataEh::SafeSetRolStartVisCel(Integer NewStartCell, TScrollStepTypeEh ScrollStepType)
{
  NewStartCell = std::clamp(NewStartCell, 0, FRolCelCount - 1);
  Int64 P = RolLocCelPosArr(NewStartCell);
  if (P > GetRolLen() - GetRolClientLen()) {
    if (ScrollStepType == sstByCellEh) {
      SetRolStartVisPos(RolLocCelPosArr(CalcMaxStartCellFor(FRolCelCount - 1)));
      return;
    }
    P = GetRolLen() - GetRolClientLen();
  }
  SetRolStartVisPos(CheckRolStartVisPos(P));
}

// New fixed cells are added at the end with the default length, and a lower count drops cells from
// the end.
void TGridAxisDataEh::SetFixedCelCount(Integer Value)
{
  if (Value == FFixedCelCount)
    return;
  if (Value < 0)
    throw Exception(QStringLiteral("FixedCelCount can't be less then 0"));
  FFixedCelLens.resize(std::size_t(Value), FDefaultCelLen);
  FFixedCelCount = Value;
  // The cell count notice goes first: it moves the current cell back into the grid before the
  // layout pass, which also updates the editor, looks at it.
  if (FGrid) {
    FGrid->CelCountChanged();
    FGrid->UpdateBoundaries();
  }
}

void TGridAxisDataEh::SetContraCelCount(Integer Value)
{
  if (Value == FContraCelCount)
    return;
  if (Value < 0)
    throw Exception(QStringLiteral("ContraCelCount can't be less then 0"));
  FContraCelLens.resize(std::size_t(Value), FDefaultCelLen);
  FContraCelCount = Value;
  if (FGrid) {
    FGrid->CelCountChanged();
    FGrid->UpdateBoundaries();
  }
}

// Frozen cells are the last ones among the fixed cells, so changing their number adds or removes
// no cell and a new layout is enough.
void TGridAxisDataEh::SetFrozenCelCount(Integer Value)
{
  if (Value == FFrozenCelCount)
    return;
  FFrozenCelCount = Value;
  if (FGrid)
    FGrid->UpdateBoundaries();
}

// The rolling area keeps at least one cell. Cells are added or cut at its end, so the lengths of
// the remaining ones stay as they were.
void TGridAxisDataEh::SetRolCelCount(Integer Value)
{
  if (Value == FRolCelCount)
    return;
  if (Value <= 0)
    throw Exception(QStringLiteral("RolCelCount can't be less then 1"));
  const Integer Old = Integer(FRolCelLens.size());
  if (Value > Old) {
    ArrayInsertRange(FRolCelLens, Old, Value - Old);
    ArrayFillRangeEh(FRolCelLens, Old, Value - Old, FDefaultCelLen);
  } else
    ArrayDeleteRange(FRolCelLens, Value, Old - Value);
  RolCelCountChanged();
}

void TGridAxisDataEh::DeleteRolCels(Integer StartIndex, Integer Count)
{
  // The axis always keeps a rolling cell, as SetRolCelCount does.
  if (Count > 0 && Count >= FRolCelCount)
    throw Exception(QStringLiteral("RolCelCount can't be less then 1"));
  // StartIndex counts from the first rolling cell and not from the start of the axis; DeleteRow
  // subtracts the fixed rows before it calls this.
  ArrayDeleteRange(FRolCelLens, StartIndex, Count);
  RolCelCountChanged();
}

// The position array takes its new size at once, so that its size and the count agree, but its
// values stay out of date until the flag brings about a rebuild. The flag is raised before the
// grid is told, because the grid may ask for positions while it handles the notice.
void TGridAxisDataEh::RolCelCountChanged()
{
  FRolLocCelPosArr.resize(FRolCelLens.size());
  FRolCelCount = Integer(FRolLocCelPosArr.size());
  FRolLocCelPosArrObsolete = true;
  if (FGrid)
    FGrid->CelCountChanged();
}

void TGridAxisDataEh::SetFixedCelLens(Integer Index, Integer Value)
{
  if (Index < 0 || Index >= FFixedCelCount)
    throw Exception(QStringLiteral("FixedCelLens index %1 out of range [0, %2)")
                        .arg(ArgText(Index), ArgText(FFixedCelCount)));
  const Integer Old = FFixedCelLens[std::size_t(Index)];
  if (Old == Value)
    return;
  // Fixed positions are summed on demand, so there is no obsolete flag to raise here.
  FFixedCelLens[std::size_t(Index)] = Value;
  if (FGrid)
    FGrid->CelLenChanged(this, Index, Old);
}

// Index counts from the first rolling cell, whereas the grid is told the full-axis index. With 1
// fixed cell, rolling cell 2 is reported as 3.
void TGridAxisDataEh::SetRolCelLens(Integer Index, Integer Value)
{
  if (Index < 0 || Index >= FRolCelCount)
    throw Exception(QStringLiteral("RolCelLens index %1 out of range [0, %2)")
                        .arg(ArgText(Index), ArgText(FRolCelCount)));
  const Integer Old = FRolCelLens[std::size_t(Index)];
  if (Old == Value)
    return;
  FRolCelLens[std::size_t(Index)] = Value;
  // This must come before the notices: ColWidthsChanged and RowHeightsChanged test the flag and
  // leave the editor alone while the positions are out of date.
  FRolLocCelPosArrObsolete = true;
  if (FGrid) {
    FGrid->CelLenChanged(this, FFixedCelCount + Index, Old);
    FGrid->CelCountChanged();
  }
}

void TGridAxisDataEh::SetContraCelLens(Integer Index, Integer Value)
{
  if (Index < 0 || Index >= Integer(FContraCelLens.size()))
    throw Exception(
        QStringLiteral("ContraCelLens index %1 out of range [0, %2)")
            .arg(ArgText(Index), ArgText(Integer(FContraCelLens.size()))));
  const Integer Old = FContraCelLens[std::size_t(Index)];
  if (Old == Value)
    return;
  FContraCelLens[std::size_t(Index)] = Value;
  // Contra cells come after the fixed and rolling ones, so their full-axis index starts at
  // CelCount.
  if (FGrid)
    FGrid->CelLenChanged(this, CelCount() + Index, Old);
}

// Both indices count along the full axis and must lie in the same area, since the three areas keep
// their lengths in separate arrays. A move across areas, or from or to an index outside the axis,
// throws before anything has changed.
void TGridAxisDataEh::MoveCel(Integer FromIndex, Integer ToIndex)
{
  const Integer Fixed = FFixedCelCount;
  const Integer Cel = CelCount();
  const Integer Full = FullCelCount();
  if (FromIndex < Fixed && ToIndex < Fixed && FromIndex >= 0 && ToIndex >= 0)
    ArrayMoveItemEh(FFixedCelLens, FromIndex, ToIndex);
  else if (FromIndex >= Fixed && FromIndex < Cel && ToIndex >= Fixed && ToIndex < Cel) {
    ArrayMoveItemEh(FRolCelLens, FromIndex - Fixed, ToIndex - Fixed);
    // The total length is the same after a move, but the cells between the two places start
    // elsewhere. The fixed and contra branches need no flag because their positions are summed
    // when asked for.
    FRolLocCelPosArrObsolete = true;
  } else if (FromIndex >= Cel && FromIndex < Full && ToIndex >= Cel && ToIndex < Full)
    ArrayMoveItemEh(FContraCelLens, FromIndex - Cel, ToIndex - Cel);
  else
    throw Exception(QStringLiteral("MoveCel in different areas[FromIndex:%1, ToIndex:%2")
                        .arg(ArgText(FromIndex), ArgText(ToIndex)));
  if (FGrid)
    FGrid->CelMoved(this, FromIndex, ToIndex);
}

// ---------------------------------------------------------------------------
// TGridLineColorsEh

void TGridLineColorsEh::Assign(TPersistent* Source)
{
  // The raw fields are copied and not the results of the getters. A colour left at clDefault
  // therefore stays unset here and is derived from this grid's own colours and not from those of
  // the source.
  auto* Src = dynamic_cast<TGridLineColorsEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  FBrightColor = Src->FBrightColor;
  FDarkColor = Src->FDarkColor;
  FDataHorzColor = Src->FDataHorzColor;
  FDataVertColor = Src->FDataVertColor;
  FFixedHorzColor = Src->FFixedHorzColor;
  FFixedVertColor = Src->FFixedVertColor;
  FHorzAreaContraBorderColor = Src->FHorzAreaContraBorderColor;
  FHorzAreaContraHorzColor = Src->FHorzAreaContraHorzColor;
  FHorzAreaContraVertColor = Src->FHorzAreaContraVertColor;
  FHorzAreaFrozenBorderColor = Src->FHorzAreaFrozenBorderColor;
  FHorzAreaFrozenHorzColor = Src->FHorzAreaFrozenHorzColor;
  FHorzAreaFrozenVertColor = Src->FHorzAreaFrozenVertColor;
  FVertAreaContraBorderColor = Src->FVertAreaContraBorderColor;
  FVertAreaContraHorzColor = Src->FVertAreaContraHorzColor;
  FVertAreaContraVertColor = Src->FVertAreaContraVertColor;
  FVertAreaFrozenBorderColor = Src->FVertAreaFrozenBorderColor;
  FVertAreaFrozenHorzColor = Src->FVertAreaFrozenHorzColor;
  FVertAreaFrozenVertColor = Src->FVertAreaFrozenVertColor;
  if (FGrid)
    FGrid->Invalidate();
}

void TGridLineColorsEh::SetColorField(TColor& Field, TColor Value)
{
  if (Field == Value)
    return;
  Field = Value;
  if (FGrid)
    FGrid->Invalidate();
}

// clDefault marks a colour that has not been set; the derived colour then takes its place.
static TColor SetOr(TColor Value, TColor Derived)
{
  return Value != clDefault ? Value : Derived;
}

// The contra rows are tested before the contra columns, so a cell in both takes the colour of the
// rows.
TColor TGridLineColorsEh::GetCellLineColor(Integer ACol, Integer ARow)
{
  if (ARow >= FGrid->RowCount())
    return GetVertAreaContraVertColor();
  if (ACol >= FGrid->ColCount())
    return GetHorzAreaContraHorzColor();
  // Frozen columns are the last of the fixed ones. With 3 fixed columns, 1 of them frozen, columns
  // 0 and 1 get the dark colour and the frozen column 2 is coloured like a data cell, unless its
  // row is fixed and not frozen.
  const bool FixedNotFrozen = ACol < FGrid->FixedColCount() - FGrid->FrozenColCount() ||
                              ARow < FGrid->FixedRowCount() - FGrid->FrozenRowCount();
  return FixedNotFrozen ? GetDarkColor() : GetBrightColor();
}

TColor TGridLineColorsEh::GetDataHorzColor() { return SetOr(FDataHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetDataVertColor() { return SetOr(FDataVertColor, GetBrightColor()); }

TColor TGridLineColorsEh::GetRowFrozenLineColor(Integer ARow)
{
  if (FGrid->FrozenRowCount() > 0 && ARow == FGrid->FixedRowCount() - 1)
    return GetDarkColor();
  return GetBrightColor();
}

TColor TGridLineColorsEh::GetHorzAreaFrozenBorderColor() { return SetOr(FHorzAreaFrozenBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetHorzAreaFrozenHorzColor() { return SetOr(FHorzAreaFrozenHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaFrozenVertColor() { return SetOr(FHorzAreaFrozenVertColor, GetBrightColor()); }

// ColCount is the index of the first contra column, so the border colour goes to the line that
// belongs to that index. Rows work the same way in GetRowLineColor.
TColor TGridLineColorsEh::GetColLineColor(Integer ACol)
{
  return ACol == FGrid->ColCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}

// The border between the frozen and the rolling columns belongs to the last fixed column, and
// exists just when there are frozen ones.
TColor TGridLineColorsEh::GetColFrozenLineColor(Integer ACol)
{
  if (FGrid->FrozenColCount() > 0 && ACol == FGrid->FixedColCount() - 1)
    return GetVertAreaFrozenBorderColor();
  return GetBrightColor();
}

TColor TGridLineColorsEh::GetRowLineColor(Integer ARow)
{
  return ARow == FGrid->RowCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}

TColor TGridLineColorsEh::GetVertAreaFrozenBorderColor() { return SetOr(FVertAreaFrozenBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetVertAreaFrozenHorzColor() { return SetOr(FVertAreaFrozenHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaFrozenVertColor() { return SetOr(FVertAreaFrozenVertColor, GetBrightColor()); }

// The style's border colour of the grid's fixed cells, darkened a little for
// the gradient look of a grid that is not flat.
static TColor StyleFixedCellBorderColor(bool Flat)
{
  const TColor Shadow = ColorToRGB(clBtnShadow);
  return Flat ? Shadow : MixColorsByPercentEh(Shadow, ColorToRGB(cl3DDkShadow), 20);
}

// A colour that was set wins over an active style, and the style wins over plain grey. Many of the
// other getters fall back to this one or to GetBrightColor, so a change here shows wherever their
// own colour is unset.
TColor TGridLineColorsEh::GetDarkColor()
{
  if (FDarkColor != clDefault)
    return FDarkColor;
  if (CustomStyleActiveEh())
    return StyleFixedCellBorderColor(FGrid->Flat());
  return ColorToRGB(clGray);
}

TColor TGridLineColorsEh::GetBrightColor()
{
  if (FBrightColor != clDefault)
    return FBrightColor;
  if (CustomStyleActiveEh())
    return StyleFixedCellBorderColor(FGrid->Flat());
  // On a silver grid, silver lines could not be seen, so grey is used. Both colours are turned
  // into RGB first because a system colour may stand for the same silver.
  if (ColorToRGB(FGrid->Color()) == ColorToRGB(clSilver))
    return ColorToRGB(clGray);
  return ColorToRGB(clSilver);
}

TColor TGridLineColorsEh::GetFixedVertColor() { return SetOr(FFixedVertColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetFixedHorzColor() { return SetOr(FFixedHorzColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetVertAreaContraVertColor() { return SetOr(FVertAreaContraVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaContraHorzColor() { return SetOr(FVertAreaContraHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraVertColor() { return SetOr(FHorzAreaContraVertColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraHorzColor() { return SetOr(FHorzAreaContraHorzColor, GetBrightColor()); }
TColor TGridLineColorsEh::GetVertAreaContraBorderColor() { return SetOr(FVertAreaContraBorderColor, GetDarkColor()); }
TColor TGridLineColorsEh::GetHorzAreaContraBorderColor() { return SetOr(FHorzAreaContraBorderColor, GetDarkColor()); }

// ---------------------------------------------------------------------------
// TGridOutBoundaryDataEh

void TGridOutBoundaryDataEh::SetIndent(Integer& Field, Integer Value)
{
  if (Field == Value)
    return;
  Field = Value;
  if (FGrid)
    FGrid->OutBoundaryDataChanged();
}

void TGridOutBoundaryDataEh::SetPriority(TCornerDrawPriorityEh& Field, TCornerDrawPriorityEh Value)
{
  if (Field == Value)
    return;
  Field = Value;
  if (FGrid)
    FGrid->OutBoundaryDataChanged();
}

void TGridOutBoundaryDataEh::SetLeftTopDrawPriority(TCornerDrawPriorityEh Value) { SetPriority(FLeftTopDrawPriority, Value); }
void TGridOutBoundaryDataEh::SetRightTopDrawPriority(TCornerDrawPriorityEh Value) { SetPriority(FRightTopDrawPriority, Value); }
void TGridOutBoundaryDataEh::SetRightBottomDrawPriority(TCornerDrawPriorityEh Value) { SetPriority(FRightBottomDrawPriority, Value); }

// Yields one of the four strips outside the cells, or false when its indent is zero or negative,
// with ARect left as it was. The priority of a corner gives it to exactly one strip. With a left
// indent of 20 and a top indent of 10, vertical priority at the left top corner starts the top
// strip at x 20 and the left strip at y 0; otherwise they start at x 0 and y 10.
bool TGridOutBoundaryDataEh::GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh OutBoundaryType)
{
  // Before the window exists, the control's own size stands in for the client size, as it does in
  // UpdateBoundaries.
  const Integer W = FGrid->HandleAllocated() ? FGrid->ClientWidth() : FGrid->Width();
  const Integer H = FGrid->HandleAllocated() ? FGrid->ClientHeight() : FGrid->Height();
  auto Vert = [](TCornerDrawPriorityEh P) { return P == crpVerticalDataPriorityEh; };
  switch (OutBoundaryType) {
  case cbtTopEh:
    if (FTopIndent <= 0)
      return false;
    ARect = TRect(Vert(FLeftTopDrawPriority) ? FLeftIndent : 0, 0,
                  Vert(FRightTopDrawPriority) ? W - FRightIndent : W, FTopIndent);
    return true;
  case cbtBottomEh:
    if (FBottomIndent <= 0)
      return false;
    ARect = TRect(Vert(FLeftBottomDrawPriority) ? FLeftIndent : 0, H - FBottomIndent,
                  Vert(FRightBottomDrawPriority) ? W - FRightIndent : W, H);
    return true;
  case cbtLeftEh:
    if (FLeftIndent <= 0)
      return false;
    ARect = TRect(0, Vert(FLeftTopDrawPriority) ? 0 : FTopIndent, FLeftIndent,
                  Vert(FLeftBottomDrawPriority) ? H : H - FBottomIndent);
    return true;
  case cbtRightEh:
    if (FRightIndent <= 0)
      return false;
    ARect = TRect(W - FRightIndent, Vert(FRightTopDrawPriority) ? 0 : FTopIndent, W,
                  Vert(FRightBottomDrawPriority) ? H : H - FBottomIndent);
    return true;
  }
  return false;
}

void TGridOutBoundaryDataEh::InvalidateOutBoundary(TGridCellBorderTypeEh OutBoundaryType)
{
  TRect R;
  // GetOutBoundaryRect returns false for a strip without width, so R is used just when it has been
  // filled in.
  if (GetOutBoundaryRect(R, OutBoundaryType) && FGrid->HandleAllocated())
    ::InvalidateRect(FGrid->Handle(), &R, false);
}

// ---------------------------------------------------------------------------
// TGridHotTrackSpotEh

void TGridHotTrackSpotEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TGridHotTrackSpotEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  FCol = Src->FCol;
  FRow = Src->FRow;
  FInCellX = Src->FInCellX;
  FInCellY = Src->FInCellY;
}

// ---------------------------------------------------------------------------
// TGridBackgroundDataEh

TGridBackgroundDataEh::TGridBackgroundDataEh(TCustomGridEh* AGrid)
    : FGrid(AGrid), FPicture(std::make_unique<TPicture>())
{
  // Changes made inside the picture, such as loading another image into it, reach the grid through
  // this handler and cause a repaint. The picture is owned by this object, so the captured pointer
  // lives as long as the handler needs it.
  FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
}

TGridBackgroundDataEh::~TGridBackgroundDataEh() = default;

void TGridBackgroundDataEh::PictureChanged(TObject*)
{
  if (FGrid)
    FGrid->Invalidate();
}

void TGridBackgroundDataEh::SetHorzMargin(Integer Value)
{
  if (Value == FImageHorzMargin)
    return;
  FImageHorzMargin = Value;
  FGrid->Invalidate();
}

void TGridBackgroundDataEh::SetPlacement(TImagePlacementEh Value)
{
  if (Value == FImagePlacement)
    return;
  FImagePlacement = Value;
  FGrid->Invalidate();
}

void TGridBackgroundDataEh::SetVertMargin(Integer Value)
{
  if (Value == FImageVertMargin)
    return;
  FImageVertMargin = Value;
  FGrid->Invalidate();
}

void TGridBackgroundDataEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  FGrid->Invalidate();
}

// The image is placed within the grid's client bounds, which leave out the outer indents and the
// space of the scroll bars. Asking for them brings the layout up to date first.
TRect TGridBackgroundDataEh::BoundRect()
{
  return TRect(FGrid->HorzAxis()->GetGridClientStart(), FGrid->VertAxis()->GetGridClientStart(),
               FGrid->HorzAxis()->GetGridClientStop(), FGrid->VertAxis()->GetGridClientStop());
}

// First the size of the image is found, then its offset within the bounds; the margins shift the
// result at the end and do not change its size.
void TGridBackgroundDataEh::CalcImageRect(TRect& ARect)
{
  const Integer W = FPicture->Width();
  const Integer H = FPicture->Height();
  const TRect R = BoundRect();
  const Integer Wb = R.Width();
  const Integer Hb = R.Height();
  Integer IW = W;
  Integer IH = H;
  if (FImagePlacement == ipFillEh) {
    IW = Wb;
    IH = Hb;
    // Filling scales by height first and goes over to the width if that leaves a gap. A 100 by 50
    // picture in 200 by 200 becomes 400 by 200; a 50 by 100 one would be just 100 wide, so it
    // becomes 200 by 400. The products are taken in 64 bits, and a picture without size is skipped
    // because it would divide by zero.
    if (W > 0 && H > 0) {
      IW = Integer(Int64(Hb) * W / H);
      IH = Hb;
      if (IW < Wb) {
        IW = Wb;
        IH = Integer(Int64(Wb) * H / W);
      }
    }
  } else if (FImagePlacement == ipFitEh) {
    IW = Wb;
    IH = Hb;
    // Fitting scales by width first and goes over to the height if the image becomes too tall. A
    // 100 by 50 picture in 200 by 200 becomes 200 by 100; a 50 by 100 one would be 400 high, so it
    // becomes 100 by 200.
    if (W > 0 && H > 0) {
      IW = Wb;
      IH = Integer(Int64(Wb) * H / W);
      if (IH > Hb) {
        IW = Integer(Int64(Hb) * W / H);
        IH = Hb;
      }
    }
  } else if (FImagePlacement == ipStretchEh) {
    IW = Wb;
    IH = Hb;
  }

  // These are the offsets for centring. They are negative when the image is larger than the
  // bounds, so that it overhangs equally on both sides.
  const Integer Dx = (Wb - IW) / 2;
  const Integer Dy = (Hb - IH) / 2;
  Integer X = 0;
  Integer Y = 0;
  switch (FImagePlacement) {
  case ipTopLeftEh: break;
  case ipTopCenterEh: X = Dx; break;
  case ipTopRightEh: X = Wb - IW; break;
  case ipCenterLeftEh: Y = Dy; break;
  case ipCenterCenterEh: X = Dx; Y = Dy; break;
  case ipCenterRightEh: X = Wb - IW; Y = Dy; break;
  case ipBottomLeftEh: Y = Hb - IH; break;
  case ipBottomCenterEh: X = Dx; Y = Hb - IH; break;
  case ipBottomRightEh: X = Wb - IW; Y = Hb - IH; break;
  case ipFillEh:
    // One side already matches the bounds, and centring is needed along the other. The 400 by 200
    // image in 200 by 200 gets X -100, which cuts 100 pixels off each side.
    if (IH != Hb)
      Y = Dy;
    else
      X = Dx;
    break;
  case ipFitEh:
    // A fitted image that takes the full width is centred vertically, otherwise horizontally. The
    // 200 by 100 image in 200 by 200 gets Y 50.
    if (IW == Wb)
      Y = Dy;
    else
      X = Dx;
    break;
  case ipReduceFitEh: case ipStretchEh: case ipTileEh:
    break;
  }
  const Integer Left = R.Left + FImageHorzMargin + X;
  const Integer Top = R.Top + FImageVertMargin + Y;
  ARect = TRect(Left, Top, Left + IW, Top + IH);
}

// The whole client area is filled with the grid's colour first, so whatever the image leaves
// uncovered, or a missing image, still shows a plain background.
void TGridBackgroundDataEh::PaintBackgroundData()
{
  TCanvas* C = FGrid->Canvas();
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(FGrid->Color());
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FGrid->Color());
  const Integer CW = FGrid->HandleAllocated() ? FGrid->ClientWidth() : FGrid->Width();
  const Integer CH = FGrid->HandleAllocated() ? FGrid->ClientHeight() : FGrid->Height();
  C->FillRect(TRect(0, 0, CW, CH));
  TGraphic* G = FPicture->Graphic();
  if (!G || G->Empty())
    return;
  TRect R;
  CalcImageRect(R);
  if (FImagePlacement != ipTileEh) {
    C->StretchDraw(R, G);
    return;
  }
  const Integer W = G->Width();
  const Integer H = G->Height();
  // A graphic without width or height would keep the loops below from advancing, and they would
  // not end.
  if (W <= 0 || H <= 0)
    return;
  // Tiles start at the placed corner and run to the edges of the client area, beyond the bounds
  // used for the other placements.
  for (Integer Y = R.Top; Y < CH; Y += H)
    for (Integer X = R.Left; X < CW; X += W)
      C->Draw(X, Y, G);
}

// ---------------------------------------------------------------------------
// TGridDrawStyleEh and TGridSelectionDrawParamsEh

static TGridDrawStyleEh* DefaultDrawStyle = nullptr;

TGridDrawStyleEh* GridDefaultDrawStyleEh()
{
  // The style is made on first use and lives until the program ends. The separate raw pointer is
  // what callers get: the destructor clears it, so a call made after the style has gone returns
  // nullptr and not a dead object.
  static std::unique_ptr<TGridDrawStyleEh> Holder = [] {
    auto S = std::make_unique<TGridDrawStyleEh>(nullptr);
    DefaultDrawStyle = S.get();
    return S;
  }();
  return DefaultDrawStyle;
}

TGridDrawStyleEh::TGridDrawStyleEh(TComponent* AOwner) : TComponent(AOwner), FGrids(false) {}

TGridDrawStyleEh::~TGridDrawStyleEh()
{
  // Cleared before the loop below, so that the grids of a dying default style are attached to none
  // and not back to this object.
  if (DefaultDrawStyle == this)
    DefaultDrawStyle = nullptr;
  // Attached grids move to the library default (or to none when it is gone).
  while (FGrids.Count() > 0) {
    auto* Grid = static_cast<TCustomGridEh*>(FGrids.Items(FGrids.Count() - 1));
    // The entry is taken out before the grid is called, so the list gets shorter even if attaching
    // fails, and the loop comes to an end. Going from the back avoids shifting the remaining
    // entries.
    FGrids.Delete(FGrids.Count() - 1);
    RunReportingErrors(this, [&] { Grid->AttachDrawStyle(DefaultDrawStyle); });
  }
}

void TGridDrawStyleEh::SetSelectionStyle(TGridSelectionDrawStyleEh Value)
{
  if (Value == FSelectionStyle)
    return;
  FSelectionStyle = Value;
  Changed();
}

// While no value is stored, the answer is worked out afresh on each call and so follows changes of
// the selection style and the theme.
bool TGridDrawStyleEh::DrawFocusFrame()
{
  return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame();
}

// Setting a value also marks it as stored, even when it equals the present default; from then on
// it no longer follows the default.
void TGridDrawStyleEh::SetDrawFocusFrame(bool Value)
{
  if (FDrawFocusFrameStored && Value == FDrawFocusFrame)
    return;
  FDrawFocusFrameStored = true;
  FDrawFocusFrame = Value;
  Changed();
}

void TGridDrawStyleEh::SetDrawFocusFrameStored(bool Value)
{
  if (Value == FDrawFocusFrameStored)
    return;
  FDrawFocusFrameStored = Value;
  // Whichever way the flag turns, the field starts from the present default. Turning it on thus
  // pins what is being shown now, and turning it off forgets an earlier choice.
  FDrawFocusFrame = DefaultDrawFocusFrame();
  Changed();
}

void TGridDrawStyleEh::Changed()
{
  for (Integer I = 0; I < FGrids.Count(); ++I)
    static_cast<TCustomGridEh*>(FGrids.Items(I))->DrawStyleChanged();
}

void TGridDrawStyleEh::AddChangeNotification(TCustomGridEh* Grid)
{
  // A grid is listed once even if it is added twice, so it gets one notice for a change and a
  // single removal is enough.
  if (FGrids.IndexOf(Grid) < 0)
    FGrids.Add(Grid);
}

void TGridDrawStyleEh::RemoveChangeNotification(TCustomGridEh* Grid)
{
  FGrids.Remove(Grid);
}

bool TGridDrawStyleEh::GridInChangeNotification(TCustomGridEh* Grid) const
{
  return FGrids.IndexOf(Grid) >= 0;
}

// An active custom style comes first, then the system's list view look where it can be had, and
// the classic look remains for the rest.
TGridSelectionDrawStyleEh TGridDrawStyleEh::GetDefaultActualSelectionStyle()
{
  if (StyleThemesEnabledEh() && CustomStyleActiveEh())
    return gsdsGridThemedEh;
  if (ThemesEnabledVistaOrLaterEh())
    return gsdsListViewThemedEh;
  return gsdsClassicEh;
}

// Resolves the setting to a style that can be drawn: the result is not gsdsDefaultEh, and the list
// view look is replaced by the default choice where the system themes for it are missing.
TGridSelectionDrawStyleEh TGridDrawStyleEh::GetActualSelectionStyle()
{
  if (FSelectionStyle == gsdsDefaultEh ||
      (FSelectionStyle == gsdsListViewThemedEh && !ThemesEnabledVistaOrLaterEh()))
    return GetDefaultActualSelectionStyle();
  return FSelectionStyle;
}

bool TGridDrawStyleEh::DefaultDrawFocusFrame()
{
  return GetActualSelectionStyle() == gsdsClassicEh && !CustomStyleActiveEh();
}

void TGridSelectionDrawParamsEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TGridSelectionDrawParamsEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // The three fields are copied directly and Changed is called once, so the grid is told to
  // repaint one time and the stored flag comes over as it is in the source.
  FSelectionStyle = Src->FSelectionStyle;
  FDrawFocusFrame = Src->FDrawFocusFrame;
  FDrawFocusFrameStored = Src->FDrawFocusFrameStored;
  Changed();
}

void TGridSelectionDrawParamsEh::Changed()
{
  if (FGrid)
    FGrid->Invalidate();
}

void TGridSelectionDrawParamsEh::SetSelectionStyle(TGridSelectionDrawStyleEh Value)
{
  if (Value == FSelectionStyle)
    return;
  FSelectionStyle = Value;
  Changed();
}

bool TGridSelectionDrawParamsEh::DrawFocusFrame()
{
  return FDrawFocusFrameStored ? FDrawFocusFrame : DefaultDrawFocusFrame();
}

void TGridSelectionDrawParamsEh::SetDrawFocusFrame(bool Value)
{
  if (FDrawFocusFrameStored && Value == FDrawFocusFrame)
    return;
  FDrawFocusFrameStored = true;
  FDrawFocusFrame = Value;
  Changed();
}

void TGridSelectionDrawParamsEh::SetDrawFocusFrameStored(bool Value)
{
  if (Value == FDrawFocusFrameStored)
    return;
  FDrawFocusFrameStored = Value;
  FDrawFocusFrame = DefaultDrawFocusFrame();
  Changed();
}

// Resolves as the shared draw style does, but the default comes from the grid, which asks the draw
// style it is attached to.
TGridSelectionDrawStyleEh TGridSelectionDrawParamsEh::GetActualSelectionStyle()
{
  if (FSelectionStyle == gsdsDefaultEh ||
      (FSelectionStyle == gsdsListViewThemedEh && !ThemesEnabledVistaOrLaterEh()))
    return FGrid->GetDefaultSelectionStyle();
  return FSelectionStyle;
}

// With the default selection style the grid's draw style decides, including a frame setting stored
// there. With a style chosen here, the frame belongs to the classic look alone.
bool TGridSelectionDrawParamsEh::DefaultDrawFocusFrame()
{
  if (FSelectionStyle == gsdsDefaultEh)
    return FGrid->GetDefaultDrawFocusFrame();
  return GetActualSelectionStyle() == gsdsClassicEh;
}

// ---------------------------------------------------------------------------
// TGridScrollBarEh

// ---------------------------------------------------------------------------
// TCustomGridEh: construction and parts.

static const TGridOptionsEh DefaultGridOptions = {
  goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh, goHorzLineEh, goDrawFocusSelectedEh,
  goRowSizingEh, goColSizingEh, goRowMovingEh, goColMovingEh, goEditingEh,
  goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh};

TCustomGridEh::TCustomGridEh(TComponent* AOwner) : TCustomControlEh(AOwner)
{
  // The layout waits until construction ends: the parts a descendant makes
  // through its factories exist only then.
  ++FBoundariesUpdateCount;
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks, csGestures, csNeedsBorderPaint});
  FDrawStyle = GridDefaultDrawStyleEh();
  if (FDrawStyle)
    FDrawStyle->AddChangeNotification(this);
  // The axes must exist before the sizes and counts are set below, since those are kept in them.
  FHorzAxis = std::make_unique<TGridAxisDataEh>(this);
  FVertAxis = std::make_unique<TGridAxisDataEh>(this);
  FScrollBarSize = GetSystemMetrics(SM_CYHSCROLL);
  SetDefaultColWidth(50);
  SetDefaultRowHeight(20);
  FOptions = DefaultGridOptions;
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  FOutBoundaryData = std::make_unique<TGridOutBoundaryDataEh>(this);
  FGridTimer = new TTimer(this);
  FGridTimer->SetEnabled(false);
  FGridTimer->OnTimer = [this](TObject* Sender) { GridTimerTimer(Sender); };
  // Five rolling and one fixed cell on each axis make a grid of 6 by 6. With the default sizes of
  // 50 and 20, the bounds set below come to 300 by 120.
  FHorzAxis->SetRolCelCount(5);
  FVertAxis->SetRolCelCount(5);
  SetFixedColCount(1);
  SetFixedRowCount(1);
  SetBounds(Left(), Top(), ColCount() * DefaultColWidth(), RowCount() * GetDefaultRowHeight());
  FSelectionDrawParams = std::make_unique<TGridSelectionDrawParamsEh>(this);
  FConstructing = false;
  // The count is lowered directly and not through EndUpdateBoundaries, which would run the layout
  // right here. The layout asks for the scroll bars, and a virtual factory called from this
  // constructor would make the base class's bar, which would then be kept in place of the
  // descendant's.
  --FBoundariesUpdateCount;
}

TCustomGridEh::~TCustomGridEh()
{
  // The editor and the shared marker outlive this body; they must not call
  // back into a grid being destroyed.
  if (FInplaceEdit)
    FInplaceEdit->SetGrid(nullptr);
  FInplaceEdit = nullptr;
  if (FGridState == gsColMovingEh || FGridState == gsRowMovingEh)
    RunReportingErrors(this, [this] { HideMoveLine(); });
  // Stopped here so that no tick arrives while the members of the grid are being destroyed.
  FGridTimer->SetEnabled(false);
  if (FDrawStyle)
    FDrawStyle->RemoveChangeNotification(this);
  FDrawStyle = nullptr;
}

// The bar is made on the first request and kept. The factory is virtual, so the first request has
// to come after construction for a descendant's own bar to be made. The other parts made on demand
// below follow the same rule.
TGridScrollBarEh* TCustomGridEh::HorzScrollBar()
{
  if (!FHorzScrollBar)
    FHorzScrollBar.reset(CreateScrollBar(sbHorizontal));
  return FHorzScrollBar.get();
}

TGridScrollBarEh* TCustomGridEh::VertScrollBar()
{
  if (!FVertScrollBar)
    FVertScrollBar.reset(CreateScrollBar(sbVertical));
  return FVertScrollBar.get();
}

TGridLineColorsEh* TCustomGridEh::GridLineColors()
{
  if (!FGridLineColors)
    FGridLineColors.reset(CreateGridLineColors());
  return FGridLineColors.get();
}

TGridBackgroundDataEh* TCustomGridEh::BackgroundData()
{
  if (!FBackgroundData)
    FBackgroundData.reset(CreateBackgroundData());
  return FBackgroundData.get();
}

TGridHotTrackSpotEh* TCustomGridEh::NewHotTrackSpot()
{
  if (!FNewHotTrackSpot)
    FNewHotTrackSpot.reset(CreateHotTrackSpot());
  return FNewHotTrackSpot.get();
}

TGridHotTrackSpotEh* TCustomGridEh::OldHotTrackSpot()
{
  if (!FOldHotTrackSpot)
    FOldHotTrackSpot.reset(CreateHotTrackSpot());
  return FOldHotTrackSpot.get();
}

TGridBackgroundDataEh* TCustomGridEh::CreateBackgroundData()
{
  return new TGridBackgroundDataEh(this);
}

TGridLineColorsEh* TCustomGridEh::CreateGridLineColors()
{
  return new TGridLineColorsEh(this);
}

TGridHotTrackSpotEh* TCustomGridEh::CreateHotTrackSpot()
{
  return new TGridHotTrackSpotEh();
}

TGridScrollBarEh* TCustomGridEh::CreateScrollBar(TScrollBarKind AKind)
{
  return new TGridScrollBarEh(this, AKind);
}

// Passing nullptr means going back to the library's default style.
void TCustomGridEh::SetDrawStyle(TGridDrawStyleEh* Value)
{
  AttachDrawStyle(Value ? Value : GridDefaultDrawStyleEh());
}

void TCustomGridEh::AttachDrawStyle(TGridDrawStyleEh* Value)
{
  // The grid leaves the old style's list before it takes the new one; otherwise the old style
  // would go on notifying a grid that no longer uses it.
  if (FDrawStyle)
    FDrawStyle->RemoveChangeNotification(this);
  FDrawStyle = Value;
  // None is left only when the library's default goes at the program's end,
  // after the toolkit: there is nothing to lay out by then.
  if (!FDrawStyle)
    return;
  FDrawStyle->AddChangeNotification(this);
  DrawStyleChanged();
}

// ---------------------------------------------------------------------------
// Properties.

void TCustomGridEh::SetCol(Integer Value)
{
  if (Value != FCurCell.X)
    FocusCell(Value, FCurCell.Y, true);
}

void TCustomGridEh::SetRow(Integer Value)
{
  if (Value != FCurCell.Y)
    FocusCell(FCurCell.X, Value, true);
}

// An index outside the rolling cells scrolls to the first or the last one.
static void ScrollToRolCel(TGridAxisDataEh* Axis, Integer Index)
{
  // The index counts along the full axis, so the fixed cells are subtracted. With 1 fixed and 5
  // rolling cells, index 3 scrolls to rolling cell 2, index 0 to the first and index 9 to the
  // last. The range is valid because there is at least one rolling cell.
  Index = std::clamp(Index - Axis->FixedCelCount(), 0, Axis->RolCelCount() - 1);
  Axis->SetRolStartVisPos(Axis->RolLocCelPosArr(Index));
}

void TCustomGridEh::SetLeftCol(Integer Value)
{
  ScrollToRolCel(FHorzAxis.get(), Value);
}

void TCustomGridEh::SetTopRow(Integer Value)
{
  ScrollToRolCel(FVertAxis.get(), Value);
}

// The position is in pixels from the start of the rolling columns. It is limited before it is set,
// so a value that is too large ends at the last page and does not throw.
void TCustomGridEh::SetLeftPos(Int64 ALeftPos)
{
  FHorzAxis->SetRolStartVisPos(FHorzAxis->CheckRolStartVisPos(ALeftPos));
}

void TCustomGridEh::SetTopPos(Int64 ATopPos)
{
  FVertAxis->SetRolStartVisPos(FVertAxis->CheckRolStartVisPos(ATopPos));
}

void TCustomGridEh::SetLeftTopPos(Int64 ALeftPos, Int64 ATopPos)
{
  SetLeftPos(ALeftPos);
  SetTopPos(ATopPos);
}

// Unlike SetTopRow this does not scroll past the last page. Near the end the top row may then be
// cut, because the position is limited by the pixel.
void TCustomGridEh::SafeSetTopRow(Integer ARow)
{
  FVertAxis->SafeSetRolStartVisCel(ARow - FixedRowCount(), sstByPixelEh);
}

// The axis counts from its first rolling cell; adding the fixed columns gives an index into the
// whole grid.
Integer TCustomGridEh::LastFullVisibleCol()
{
  return FHorzAxis->GetRolLastFullVisCel() + FixedColCount();
}

Integer TCustomGridEh::LastFullVisibleRow()
{
  return FVertAxis->GetRolLastFullVisCel() + FixedRowCount();
}

// Counts from the first visible rolling column to the last whole one, both included: 2 to 5 gives
// 4. The first one is counted even when part of it is scrolled out, and the fixed columns are not
// counted.
Integer TCustomGridEh::VisibleColCount()
{
  return FHorzAxis->GetRolLastFullVisCel() - FHorzAxis->RolStartVisCel() + 1;
}

Integer TCustomGridEh::VisibleRowCount()
{
  return FVertAxis->GetRolLastFullVisCel() - FVertAxis->RolStartVisCel() + 1;
}

void TCustomGridEh::SetOptions(TGridOptionsEh Value)
{
  // Selecting whole rows rules out an editor that is always shown. The option is dropped before
  // the comparison, so asking for both again is seen as no change.
  if (Value.Contains(goRowSelectEh))
    Value.Exclude(goAlwaysShowEditorEh);
  if (Value == FOptions)
    return;
  FOptions = Value;
  // The current cell is set again in place so that the selection takes the shape of whole rows.
  // The test skips a cell that lies outside the present counts.
  if (FOptions.Contains(goRowSelectEh) && FCurCell.X < ColCount() && FCurCell.Y < RowCount())
    MoveCurrentCell(FCurCell.X, FCurCell.Y, true, false);
  if (HandleAllocated())
    UpdateBoundaries();
  // An editor that is already in use is left open; otherwise the editor is shown or hidden to suit
  // the new options.
  if (!FEditorMode) {
    if (FOptions.Contains(goAlwaysShowEditorEh))
      ShowEditor();
    else
      HideEditor();
  }
  Invalidate();
}

void TCustomGridEh::SetFixedColor(TColor Value)
{
  if (Value == FFixedColor)
    return;
  FFixedColor = Value;
  InvalidateGrid();
}

// A single border is the sunken client edge in the 3-D look, a line
// otherwise; the bar panels and grips stand inside it.
void TCustomGridEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // WS_CLIPCHILDREN keeps the grid's painting off its child windows, such as the bar panels and
  // the editor.
  Params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
  // Windows sends double-click messages just to window classes that carry CS_DBLCLKS.
  Params.WindowClass.style |= CS_DBLCLKS;
  if (FBorderStyle == TBorderStyle::bsSingle) {
    if (Ctl3D()) {
      Params.Style &= ~DWORD(WS_BORDER);
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else
      Params.Style |= WS_BORDER;
  }
}

// Hot tracking, the sizing cursors and the cells' tooltips follow the mouse
// with no button held.
void TCustomGridEh::InitializeWidget()
{
  inherited::InitializeWidget();
  SetWidgetMouseTracking(true);
}

void TCustomGridEh::CreateHandle()
{
  // The panels are made first, so that they exist by the time the inherited call creates the
  // window.
  CreateScrollBarPanels();
  inherited::CreateHandle();
}

void TCustomGridEh::SetBorderStyle(TBorderStyle Value)
{
  if (Value == FBorderStyle)
    return;
  FBorderStyle = Value;
  // The border is a matter of the window styles chosen in CreateParams, so an existing window has
  // to be made anew to show the change.
  if (HandleAllocated())
    RecreateWnd();
}

void TCustomGridEh::SetFlat(bool Value)
{
  if (Value == FFlat)
    return;
  FFlat = Value;
  UpdateFixedLineColor();
  FlatChanged();
  Invalidate();
}

void TCustomGridEh::UpdateFixedLineColor()
{
  FFixedLineColor = FFlat ? ColorToRGB(clGray) : ColorToRGB(clBlack);
}

void TCustomGridEh::SetGridLineWidth(Integer Value)
{
  if (Value == FGridLineWidth)
    return;
  FGridLineWidth = Value;
  // The line width is part of the length of the contra area, so the boundaries move with it.
  UpdateBoundaries();
  Invalidate();
}

// Locks may be nested, and the repaint comes when the last one is released. A call without a lock
// does not take the count below zero, and just repaints.
void TCustomGridEh::UnlockPaint()
{
  if (FLockPaint > 0)
    --FLockPaint;
  if (FLockPaint == 0)
    Invalidate();
}

void TCustomGridEh::EndUpdateBoundaries()
{
  // Works like UnlockPaint: the layout runs when the outermost update ends, however many changes
  // were made in between.
  if (FBoundariesUpdateCount > 0)
    --FBoundariesUpdateCount;
  if (FBoundariesUpdateCount == 0)
    UpdateBoundaries();
}

// True when the start positions of both axes can be read without a rebuild.
bool TCustomGridEh::AxisPositionsCurrent() const
{
  return !FHorzAxis->RolLocCelPosArrObsolete() && !FVertAxis->RolLocCelPosArrObsolete();
}

// Counts the grid's child windows too, so the grid is still taken as focused while its editor has
// the keyboard. Without a window there is nothing to compare, and the handle is not asked for.
bool TCustomGridEh::IsFocusWithin()
{
  if (!HandleAllocated())
    return false;
  if (Focused())
    return true;
  HWND Focus = GetFocus();
  return Focus == Handle() || (Focus && IsChild(Handle(), Focus));
}

// The form records the grid's own editor as its active control when the
// editor takes the focus; the grid counts as active then too.
bool TCustomGridEh::IsActiveControl()
{
  if (TCustomForm* Form = GetParentForm(this)) {
    // Climbs from the active control through its parents until it meets this grid. Without a form
    // the keyboard focus decides.
    for (TControl* C = Form->ActiveControl(); C; C = C->Parent())
      if (C == this)
        return true;
    return false;
  }
  return IsFocusWithin();
}

void NotifyDesignerModifiedEh(TControl*)
{
  // The program has no form designer: nothing is told.
}

void TCustomGridEh::SetGridTimer(bool Enable, Integer Interval)
{
  // An interval of 0 is raised to 1. When the timer is switched off, its last interval stays as it
  // was.
  if (Enable)
    FGridTimer->SetInterval(Cardinal(Interval == 0 ? 1 : Interval));
  FGridTimer->SetEnabled(Enable);
}

// The grid's parameter objects, as the grids that publish them store them.
static void RegisterGridParameterClasses()
{
  // The names are given without values, so their order has to be that of the enumeration's values.
  RegisterEnum<TGridSelectionDrawStyleEh>("TGridSelectionDrawStyleEh",
      {"gsdsDefaultEh", "gsdsClassicEh", "gsdsGridThemedEh", "gsdsListViewThemedEh"});
  RegisterEnum<TImagePlacementEh>("TImagePlacementEh",
      {"ipTopLeftEh", "ipTopCenterEh", "ipTopRightEh", "ipCenterLeftEh", "ipCenterCenterEh", "ipCenterRightEh",
       "ipBottomLeftEh", "ipBottomCenterEh", "ipBottomRightEh", "ipFillEh", "ipReduceFitEh", "ipFitEh",
       "ipStretchEh", "ipTileEh"});
  RegisterEnum<TScrollBarVisibleModeEh>("TScrollBarVisibleModeEh",
                                        {"sbAlwaysShowEh", "sbNeverShowEh", "sbAutoShowEh"});
  using SD = TGridSelectionDrawParamsEh;
  // The frame setting is written just when it has been stored, so a default that follows the style
  // is not turned into a fixed value by saving. The lambda casts const away because the getter is
  // not a const method.
  RegisterClassInfo<SD, TPersistent>("TGridSelectionDrawParamsEh")
    .Property("SelectionStyle", &SD::SelectionStyle, &SD::SetSelectionStyle, gsdsDefaultEh)
    .Property("DrawFocusFrame", [](const SD* P) { return const_cast<SD*>(P)->DrawFocusFrame(); },
              &SD::SetDrawFocusFrame)
    .Stored(&SD::DrawFocusFrameStored)
    .Property("DrawFocusFrameStored", &SD::DrawFocusFrameStored, &SD::SetDrawFocusFrameStored, false);
  using DS = TGridDrawStyleEh;
  RegisterClassInfo<DS, TComponent>("TGridDrawStyleEh")
    .Property("SelectionStyle", &DS::SelectionStyle, &DS::SetSelectionStyle, gsdsDefaultEh)
    .Property("DrawFocusFrame", [](const DS* P) { return const_cast<DS*>(P)->DrawFocusFrame(); },
              &DS::SetDrawFocusFrame)
    .Stored(&DS::DrawFocusFrameStored)
    .Property("DrawFocusFrameStored", &DS::DrawFocusFrameStored, &DS::SetDrawFocusFrameStored, false);
  using BD = TGridBackgroundDataEh;
  RegisterClassInfo<BD, TPersistent>("TGridBackgroundDataEh")
    .Property("HorzMargin", &BD::HorzMargin, &BD::SetHorzMargin, 0)
    .Property("Picture", &BD::Picture, &BD::SetPicture)
    .Property("Placement", &BD::Placement, &BD::SetPlacement, ipCenterCenterEh)
    .Property("VertMargin", &BD::VertMargin, &BD::SetVertMargin, 0)
    .Property("Visible", &BD::Visible, &BD::SetVisible, false);
  RegisterClassInfo<TGridLineColorsEh, TPersistent>("TGridLineColorsEh");
  // Every grid that publishes these bars turns smooth steps on when made.
  using SB = TGridScrollBarEh;
  RegisterClassInfo<SB, TPersistent>("TGridScrollBarEh")
    .Property("Size", &SB::Size, &SB::SetSize, 0)
    .Property("SmoothStep", &SB::SmoothStep, &SB::SetSmoothStep, true)
    .Property("Tracking", &SB::Tracking, &SB::SetTracking, true)
    .Property("Visible", &SB::Visible, &SB::SetVisible).Stored(false)
    .Property("VisibleMode", &SB::VisibleMode, &SB::SetVisibleMode, sbAutoShowEh);
}

void TCustomGridEh::RegisterClass()
{
  RegisterEnum<TGridOptionEh>("TGridOptionEh",
      {"goFixedVertLineEh", "goFixedHorzLineEh", "goVertLineEh", "goHorzLineEh", "goDrawFocusSelectedEh",
       "goRowSizingEh", "goColSizingEh", "goRowMovingEh", "goColMovingEh", "goEditingEh", "goTabsEh",
       "goRowSelectEh", "goAlwaysShowEditorEh", "goThumbTrackingEh", "goExtendVertLinesEh",
       "goContraVertBoundaryLineEh", "goContraHorzBoundaryLineEh", "goRangeSelectEh"});
  RegisterClassInfo<TCustomControlEh, TCustomControl>("TCustomControlEh");
  // The defaults given here have to agree with what the constructor sets. The counts of 6 are its
  // 5 rolling cells plus 1 fixed one, so a change there needs a change here.
  RegisterClassInfo<TCustomGridEh, TCustomControlEh>("TCustomGridEh")
      .Property("ColCount", &TCustomGridEh::ColCount, &TCustomGridEh::SetColCount, 6)
      .Property("RowCount", &TCustomGridEh::RowCount, &TCustomGridEh::SetRowCount, 6)
      .Property("FixedColCount", &TCustomGridEh::FixedColCount, &TCustomGridEh::SetFixedColCount, 1)
      .Property("FixedRowCount", &TCustomGridEh::FixedRowCount, &TCustomGridEh::SetFixedRowCount, 1)
      .Property("DefaultColWidth", &TCustomGridEh::DefaultColWidth, &TCustomGridEh::SetDefaultColWidth, 50)
      .Property("DefaultRowHeight", &TCustomGridEh::GetDefaultRowHeight, &TCustomGridEh::SetDefaultRowHeight, 20)
      .Property("FixedColor", &TCustomGridEh::FixedColor, &TCustomGridEh::SetFixedColor, clBtnFace)
      .Property("GridLineWidth", &TCustomGridEh::GridLineWidth, &TCustomGridEh::SetGridLineWidth, 1)
      .Property("Flat", &TCustomGridEh::Flat, &TCustomGridEh::SetFlat, false)
      .Property("BorderStyle", &TCustomGridEh::BorderStyle, &TCustomGridEh::SetBorderStyle, TBorderStyle::bsSingle)
      .Property("Options", &TCustomGridEh::Options, &TCustomGridEh::SetOptions, DefaultGridOptions);
  RegisterGridParameterClasses();
}


void RegisterGridsEhListBoxClasses();   // GridsEhListBoxes.cpp

void RegisterGridLibFoundationClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Marked as done before the registering starts, so a later or nested call returns at once and
  // registers nothing twice.
  Done = true;
  RegisterGuiClasses();
  RegisterGridLibLangConstsClasses();
  RegisterDynVarsEhClasses();
  RegisterToolCtrlsEhButtonClasses();
  RegisterToolCtrlsEhMRUClasses();
  TCustomGridEh::RegisterClass();
  RegisterGridsEhListBoxClasses();
}

void SetGridOptionsEh(TCustomGridEh* Grid, TGridOptionsEh Options)
{
  Grid->SetOptions(Options);
}

// ---------------------------------------------------------------------------
// Simple virtual operations.

bool TCustomGridEh::GridLinesVisible(bool Horz)
{
  if (Horz)
    return FOptions.Contains(goFixedHorzLineEh) || FOptions.Contains(goHorzLineEh);
  return FOptions.Contains(goFixedVertLineEh) || FOptions.Contains(goVertLineEh);
}

// One of the two horizontal options is enough for the lines to take up room; with neither the
// width is 0.
Integer TCustomGridEh::GetHorzLineWidth()
{
  return FOptions.Contains(goFixedHorzLineEh) || FOptions.Contains(goHorzLineEh) ? FGridLineWidth : 0;
}

Integer TCustomGridEh::GetVertLineWidth()
{
  return FOptions.Contains(goFixedVertLineEh) || FOptions.Contains(goVertLineEh) ? FGridLineWidth : 0;
}

// While an action such as sizing is under way, its state is returned whatever lies under the
// mouse, so the cursor holds when the mouse strays from the line. Otherwise the position is
// tested, and the index and offsets found with it are dropped.
TGridStateEh TCustomGridEh::GetSizingStateAt(Integer X, Integer Y)
{
  if (FGridState != gsNormalEh)
    return FGridState;
  TGridStateEh State = gsNormalEh;
  Integer Index = -1, SizingPos = 0, SizingOfs = 0;
  CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs);
  return State;
}

TCursor TCustomGridEh::GetCursorAtPos(TPoint Pos)
{
  switch (GetSizingStateAt(Pos.X, Pos.Y)) {
  case gsRowSizingEh: return crVSplit;
  case gsColSizingEh: return crHSplit;
  default: return crDefault;
  }
}

// The fallback applies when the grid has no draw style left, which happens once the library's
// default style has been destroyed.
bool TCustomGridEh::GetDefaultDrawFocusFrame()
{
  return FDrawStyle ? FDrawStyle->DrawFocusFrame() : true;
}

TGridSelectionDrawStyleEh TCustomGridEh::GetDefaultSelectionStyle()
{
  return FDrawStyle ? FDrawStyle->GetActualSelectionStyle() : gsdsClassicEh;
}

// Both step formulas read the vertical axis, as the grid always has.
Integer TCustomGridEh::GetHorzScrollStep()
{
  return FVertAxis->GetScrollStep();
}

Integer TCustomGridEh::GetVertScrollStep()
{
  return FVertAxis->GetScrollStep();
}

bool TCustomGridEh::IsBackgroundDataShowing()
{
  return BackgroundData()->Showing();
}

// The position within the cell is ignored, so moving the mouse inside one cell does not count as a
// new spot.
bool TCustomGridEh::HotTrackSpotsEqual(TGridHotTrackSpotEh* Spot1, TGridHotTrackSpotEh* Spot2)
{
  return Spot1->Col() == Spot2->Col() && Spot1->Row() == Spot2->Row();
}

// Moves a coordinate to the nearest existing cell, contra cells included. ValidateCellCoord
// instead turns a coordinate that is out of range in either direction into (-1, -1).
void TCustomGridEh::ClampCellCoord(Integer& ACol, Integer& ARow)
{
  ACol = std::clamp(ACol, 0, GetFullColCount() - 1);
  ARow = std::clamp(ARow, 0, GetFullRowCount() - 1);
}

void TCustomGridEh::ValidateCellCoord(TGridCoord& Cell)
{
  if (Cell.X < 0 || Cell.X >= GetFullColCount() || Cell.Y < 0 || Cell.Y >= GetFullRowCount())
    Cell = TGridCoord(-1, -1);
}

void TCustomGridEh::CheckUpdateAxises()
{
  FHorzAxis->CheckUpdateRolCelPosArr();
  FVertAxis->CheckUpdateRolCelPosArr();
}

// Runs after cells were added or removed, and also when a rolling length changes. It puts the
// current cell back into the grid and drops a wider selection by moving the anchor onto it. The
// cell is set directly and not through FocusCell.
void TCustomGridEh::CelCountChanged()
{
  Invalidate();
  Integer C = FCurCell.X;
  Integer R = FCurCell.Y;
  // The upper limit is applied first, so the lower one wins. With 6 columns, 1 of them fixed and
  // not frozen, column 8 becomes 5 and column 0 becomes 1. Frozen columns are subtracted because
  // the current cell may stand in them.
  C = std::min(C, ColCount() - 1);
  C = std::max(C, FixedColCount() - FrozenColCount());
  R = std::min(R, RowCount() - 1);
  R = std::max(R, FixedRowCount() - FrozenRowCount());
  FCurCell = TGridCoord(C, R);
  FAnchorCell = FCurCell;
  // An editor whose cell has gone is closed; its text has no cell to go to.
  if (FInplaceEdit && FInplaceCol != -1 &&
      (FInplaceCol >= GetFullColCount() || FInplaceRow >= GetFullRowCount())) {
    FInplaceCol = -1;
    FInplaceRow = -1;
    FEditorMode = FOptions.Contains(goAlwaysShowEditorEh);
    HideEdit();
  }
}

void TCustomGridEh::CelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer)
{
  // The lengths of fixed and contra cells enter the boundaries, so those need a new layout; the
  // length of a rolling cell does not move them.
  if (Index < Axis->FixedCelCount() || Index >= Axis->CelCount())
    UpdateBoundaries();
  if (Axis == FHorzAxis.get())
    ColWidthsChanged();
  else
    RowHeightsChanged();
}

void TCustomGridEh::ColWidthsChanged()
{
  // After a change to a rolling width the positions are out of date, and the editor is left where
  // it is. After a fixed or contra width was changed, the positions are normally still good and
  // the editor moves at once.
  if (AxisPositionsCurrent())
    UpdateEdit();
}

void TCustomGridEh::RowHeightsChanged()
{
  if (AxisPositionsCurrent())
    UpdateEdit();
}

void TCustomGridEh::CelMoved(TGridAxisDataEh* Axis, Integer FromIndex, Integer ToIndex)
{
  Invalidate();
  if (Axis == FHorzAxis.get())
    ColumnMoved(FromIndex, ToIndex);
  else
    RowMoved(FromIndex, ToIndex);
}

void TCustomGridEh::DeleteColumn(Integer ACol)
{
  // Said here: the move below would only name areas the caller never asked for.
  if (ACol >= 0 && ACol < FixedColCount())
    throw Exception(QStringLiteral("Can't delete fixed column %1").arg(ACol));
  if (ACol < 0 || ACol >= ColCount())
    throw Exception(QStringLiteral("Can't delete column %1: the grid has columns 0..%2")
                        .arg(ArgText(ACol), ArgText(ColCount() - 1)));
  // The last rolling column: with contra columns the last full-axis index
  // lies in another area and the move could not be made.
  MoveColumn(ACol, ColCount() - 1);
  SetColCount(ColCount() - 1);
}

void TCustomGridEh::DeleteRow(Integer ARow)
{
  LockPaint();
  // The lock is released even when the deletion throws, for example when the last rolling row is
  // to be removed.
  ScopeExit Unlock([this] { UnlockPaint(); });
  FVertAxis->DeleteRolCels(ARow - FixedRowCount(), 1);
}

// TopLeftChanged gets the old position of both axes. One axis scrolls at a time, so the present
// position of the other one is also its old one.
void TCustomGridEh::AxisScrolled(TGridAxisDataEh* Axis, Int64 OldPos)
{
  if (Axis == FHorzAxis.get())
    TopLeftChanged(OldPos, FVertAxis->RolStartVisPos());
  else
    TopLeftChanged(FHorzAxis->RolStartVisPos(), OldPos);
}

// ---------------------------------------------------------------------------
// Current cell and selection (the keyboard and mouse handling builds on these).

TGridRect TCustomGridEh::GetSelection()
{
  return GridRectFromCoordsEh(FCurCell, FAnchorCell);
}

// Repaints the cells that were selected as well as those that are now, so that the old highlight
// goes and the new one appears.
void TCustomGridEh::SelectionChanged(TGridRect OldSelection)
{
  InvalidateRect(OldSelection);
  InvalidateRect(GetSelection());
}

// ---------------------------------------------------------------------------
// Layout pass.

static Integer SumLens(const TIntegerDynArray& Lens, std::size_t From = 0)
{
  Integer Sum = 0;
  for (std::size_t I = From; I < Lens.size(); ++I)
    Sum += Lens[I];
  return Sum;
}

// Computes the boundaries in order: client area, outer indents, contra and fixed cells, scroll
// bars, then the scroll positions and visible cells that depend on them. During loading or inside
// a batched update it does nothing; Loaded or EndUpdateBoundaries brings the layout about later.
void TCustomGridEh::UpdateBoundaries()
{
  if (FBoundariesUpdateCount > 0 || ComponentState().Contains(csLoading))
    return;
  // Raising the count keeps the steps below, which may scroll an axis or move controls, from
  // starting a second layout inside this one. The ScopeExit lowers it again even when a step
  // throws.
  ++FBoundariesUpdateCount;
  {
    ScopeExit Unlock([this] { --FBoundariesUpdateCount; });
    TGridAxisDataEh& H = *FHorzAxis;
    TGridAxisDataEh& V = *FVertAxis;

    FWinClientBoundary = HandleAllocated() ? TRect(0, 0, ClientWidth(), ClientHeight())
                                           : TRect(0, 0, Width(), Height());
    H.FWinClientBoundSta = FWinClientBoundary.Left;
    H.FWinClientBoundSto = FWinClientBoundary.Right;
    V.FWinClientBoundSta = FWinClientBoundary.Top;
    V.FWinClientBoundSto = FWinClientBoundary.Bottom;

    H.FGridClientStart = H.FWinClientBoundSta + FOutBoundaryData->LeftIndent();
    H.FGridClientStop = H.FWinClientBoundSto - FOutBoundaryData->RightIndent();
    V.FGridClientStart = V.FWinClientBoundSta + FOutBoundaryData->TopIndent();
    V.FGridClientStop = V.FWinClientBoundSto - FOutBoundaryData->BottomIndent();

    H.FContraLen = SumLens(H.FContraCelLens);
    // The boundary line takes room just when there are contra cells for it to set apart.
    if (H.FContraCelCount > 0 && FOptions.Contains(goContraVertBoundaryLineEh))
      H.FContraLen += FGridLineWidth;
    V.FContraLen = SumLens(V.FContraCelLens);
    if (V.FContraCelCount > 0 && FOptions.Contains(goContraHorzBoundaryLineEh))
      V.FContraLen += FGridLineWidth;
    H.FContraStart = H.FGridClientStop - H.FContraLen;
    V.FContraStart = V.FGridClientStop - V.FContraLen;

    for (TGridAxisDataEh* A : {&H, &V}) {
      A->FFixedBoundary = A->FGridClientStart + SumLens(A->FFixedCelLens);
      // The frozen cells are the last fixed ones: with 3 fixed cells and 1 frozen, the sum starts
      // at index 2. The lower limit of 0 covers a frozen count larger than the fixed one, where
      // starting from a negative index would be wrong.
      const Integer FirstFrozen = std::max(A->FFixedCelCount - A->FFrozenCelCount, 0);
      A->FFrozenLen = SumLens(A->FFixedCelLens, std::size_t(FirstFrozen));
    }

    auto ShrinkForVertBar = [&] {
      const Integer Size = VertScrollBar()->ActualSize();
      // The client end and the contra start move by the same amount, so the contra cells keep
      // their length and the rolling area gives up the room.
      H.FGridClientStop -= Size;
      H.FContraStart -= Size;
    };
    auto ShrinkForHorzBar = [&] {
      const Integer Size = HorzScrollBar()->ActualSize();
      V.FGridClientStop -= Size;
      V.FContraStart -= Size;
    };
    // Each bar that shows takes room, which may make the other one needed.
    FLayoutHorzBarShowing = HorzScrollBar()->IsScrollBarShowing();
    if (FLayoutHorzBarShowing) {
      ShrinkForHorzBar();
      FLayoutVertBarShowing = VertScrollBar()->IsScrollBarShowing();
      if (FLayoutVertBarShowing)
        ShrinkForVertBar();
    } else {
      FLayoutVertBarShowing = VertScrollBar()->IsScrollBarShowing();
      if (FLayoutVertBarShowing) {
        ShrinkForVertBar();
        // The horizontal bar is asked a second time just when the vertical one has taken width
        // since the first question. If the horizontal bar shows at once, one question to the
        // vertical bar is enough, because losing height cannot make the horizontal one unneeded.
        FLayoutHorzBarShowing = HorzScrollBar()->IsScrollBarShowing();
        if (FLayoutHorzBarShowing)
          ShrinkForHorzBar();
      }
    }

    // A larger window can leave the scroll position beyond the new maximum. It is pulled back
    // before the visible cells are found, since those are counted from it.
    LimitRolStartVisPos(true, true, !IsHorzSmoothScroll(), !IsVertSmoothScroll());
    H.CheckUpdateRolCelPosArr();
    V.CheckUpdateRolCelPosArr();
    // Called even when the positions were current: the room for the rolling cells may have changed
    // although no length did.
    H.UpdateLastVisCells();
    V.UpdateLastVisCells();
    UpdateScrollBars();
    UpdateEdit();
  }
  Invalidate();
}

// The largest position is the total length less the visible room, and at least 0. Five 50-pixel
// cells in 120 pixels give 130. With snapping this goes up to the next cell start: 130 lies 30
// pixels into cell 2, so the result is 150, the start of cell 3. The last cell has no next one and
// keeps its own start.
void TCustomGridEh::CalcMaxRolStartVisPos(Int64& HorzMax, Int64& VertMax, bool HorzSnap, bool VertSnap)
{
  auto MaxFor = [](TGridAxisDataEh& A, bool Snap) {
    Int64 Max = std::max<Int64>(A.GetRolLen() - A.GetRolClientLen(), 0);
    if (!Snap || A.RolCelCount() <= 0)
      return Max;
    Integer Cel = 0, Ofs = 0;
    A.RolCellAtPos(Max, Cel, Ofs);
    if (Ofs > 0 && Cel < A.RolCelCount() - 1)
      ++Cel;
    return A.RolLocCelPosArr(Cel);
  };
  HorzMax = MaxFor(*FHorzAxis, HorzSnap);
  VertMax = MaxFor(*FVertAxis, VertSnap);
}

void TCustomGridEh::LimitRolStartVisPos(bool, bool, bool HorzSnap, bool VertSnap)
{
  Int64 HorzMax = 0, VertMax = 0;
  CalcMaxRolStartVisPos(HorzMax, VertMax, HorzSnap, VertSnap);
  // Positions are pulled back to the maximum but not pushed forward, so a grid that is within its
  // range does not scroll.
  if (FHorzAxis->RolStartVisPos() > HorzMax)
    FHorzAxis->SetRolStartVisPos(HorzMax);
  if (FVertAxis->RolStartVisPos() > VertMax)
    FVertAxis->SetRolStartVisPos(VertMax);
}

// The boundaries are measured from the control's size, so they are computed again after the
// inherited handling.
void TCustomGridEh::Resize()
{
  inherited::Resize();
  UpdateBoundaries();
}

void TCustomGridEh::Loaded()
{
  // UpdateBoundaries returns early while the grid is loading, so the layout held back until now is
  // made here.
  inherited::Loaded();
  UpdateBoundaries();
}

// ---------------------------------------------------------------------------
// Hit testing.

Integer TCustomGridEh::CalcColFromPoint(Integer X)
{
  TGridAxisDataEh& A = *FHorzAxis;
  const Integer Start = A.GetGridClientStart();
  if (X < Start)
    return -1;
  if (X < A.FixedBoundary()) {
    Integer Pos = Start;
    for (Integer I = 0; I < A.FixedCelCount(); ++I) {
      Pos += A.FixedCelLens(I);
      if (X < Pos)
        return I;
    }
    return -1;
  }
  if (X > A.ContraStart()) {
    if (X >= A.GetGridClientStop())
      return A.FullCelCount();
    Integer Pos = A.ContraStart();
    for (Integer I = 0; I < A.ContraCelCount(); ++I) {
      Pos += A.ContraCelLens(I);
      if (X < Pos)
        return A.CelCount() + I;
    }
    return -1;
  }
  // The first visible column begins left of the fixed boundary by the part that is scrolled out.
  // With a boundary at 50, an offset of 30 and a width of 50 it ends at 70, so X 69 is still in it
  // and X 70 is in the next one. Starting here spares a walk through the columns scrolled away.
  Int64 Pos = Int64(A.FixedBoundary()) - A.RolStartVisCelOfst();
  for (Integer I = A.GetStartVisCel(); I < A.CelCount(); ++I) {
    Pos += A.GetCelLens(I);
    if (X < Pos)
      return I;
  }
  return A.FullCelCount();
}

Integer TCustomGridEh::CalcRowFromPoint(Integer Y)
{
  TGridAxisDataEh& A = *FVertAxis;
  const Integer Start = A.GetGridClientStart();
  if (Y < Start)
    return -1;
  if (Y < A.FixedBoundary()) {
    Integer Pos = Start;
    for (Integer I = 0; I < A.FixedCelCount(); ++I) {
      Pos += A.FixedCelLens(I);
      if (Y < Pos)
        return I;
    }
    return -1;
  }
  if (Y >= A.ContraStart()) {
    if (Y >= A.GetGridClientStop())
      return A.FullCelCount();
    Integer Pos = A.ContraStart();
    for (Integer I = 0; I < A.ContraCelCount(); ++I) {
      Pos += A.ContraCelLens(I);
      if (Y < Pos)
        return A.CelCount() + I;
    }
    return -1;
  }
  // The same walk as for columns: it begins at the first visible row, moved up by its scrolled-out
  // part, and returns FullCelCount below the last row.
  Int64 Pos = Int64(A.FixedBoundary()) - A.RolStartVisCelOfst();
  for (Integer I = A.GetStartVisCel(); I < A.CelCount(); ++I) {
    Pos += A.GetCelLens(I);
    if (Y < Pos)
      return I;
  }
  return A.FullCelCount();
}

TGridCoord TCustomGridEh::CalcCoordFromPoint(Integer X, Integer Y)
{
  // In a right-to-left grid X is mirrored once here, so the column search can work from left to
  // right in either case.
  if (UseRightToLeftAlignment())
    X = FHorzAxis->RightToLeftReflect(X);
  return TGridCoord(CalcColFromPoint(X), CalcRowFromPoint(Y));
}

// Each direction is judged by itself: a point below the last row but within column 3 gives (3,
// -1).
TGridCoord TCustomGridEh::MouseCoord(Integer X, Integer Y)
{
  TGridCoord C = CalcCoordFromPoint(X, Y);
  if (C.X < 0 || C.X >= GetFullColCount())
    C.X = -1;
  if (C.Y < 0 || C.Y >= GetFullRowCount())
    C.Y = -1;
  return C;
}

// ---------------------------------------------------------------------------
// Cell rectangles and invalidation.

Integer TCustomGridEh::ClampToInt(Int64 V)
{
  // Half the 32-bit range is used so that the distance between two clamped edges still fits an
  // Integer; at the extremes it is exactly the largest one.
  return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min() / 2,
                                   std::numeric_limits<Integer>::max() / 2));
}

// Returns one edge of a cell in client pixels along an axis: the near one when Start is true, else
// the far one. Clip keeps the edges of rolling cells within the space between the fixed and contra
// cells; without it they may lie far outside the window.
Integer TCustomGridEh::BoxEdge(TGridAxisDataEh* A, Integer Index, bool Start, bool Clip)
{
  if (Index < A->FixedCelCount()) {
    const Integer Pos = A->GetGridClientStart() + A->GetFixedCelPos(Index);
    if (Start)
      return Pos;
    return std::min(Pos + A->FixedCelLens(Index), A->ContraStart());
  }
  if (Index < A->CelCount()) {
    const Integer R = Index - A->FixedCelCount();
    if (Start) {
      const Int64 P = A->RolLocCelPosArr(R) - A->RolStartVisPos();
      // The scrolled-out part of a cell is hidden behind the fixed cells, so its near edge is
      // moved to their boundary.
      if (Clip && P < 0)
        return A->FixedBoundary();
      return ClampToInt(A->FixedBoundary() + P);
    }
    const Int64 D = A->RolLocCelPosArr(R) + A->RolCelLens(R) - A->RolStartVisPos();
    if (Clip) {
      // A cell scrolled out entirely gets a far edge one pixel before its near edge, which
      // CalcBoxRect takes as empty. With the boundary at 50 and a scroll position of 120, the cell
      // from 50 to 100 gets the edges 50 and 49.
      if (D < 0)
        return A->FixedBoundary() - 1;
      return ClampToInt(std::min<Int64>(A->FixedBoundary() + D, A->ContraStart()));
    }
    return ClampToInt(A->FixedBoundary() + D);
  }
  const Integer C = Index - A->CelCount();
  // The contra cells begin past the boundary line that separates them.
  const bool Line = FOptions.Contains(A == FHorzAxis.get() ? goContraVertBoundaryLineEh : goContraHorzBoundaryLineEh);
  Integer Pos = A->ContraStart() + (Line ? FGridLineWidth : 0);
  for (Integer I = 0; I < C; ++I)
    Pos += A->ContraCelLens(I);
  return Start ? Pos : Pos + A->ContraCelLens(C);
}

TRect TCustomGridEh::CalcBoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, bool Mirror)
{
  if (ARight < ALeft || ABottom < ATop)
    return EmptyRectEh();
  CheckUpdateAxises();
  // A box remembered before the grid shrank may reach past its last cell:
  // only the part that still exists has edges.
  if (ALeft >= GetFullColCount() || ATop >= GetFullRowCount() || ARight < 0 || ABottom < 0)
    return EmptyRectEh();
  // Nor does a box reaching before the first cell (-1 names no cell).
  ALeft = std::max(ALeft, 0);
  ATop = std::max(ATop, 0);
  ARight = std::min(ARight, GetFullColCount() - 1);
  ABottom = std::min(ABottom, GetFullRowCount() - 1);
  TRect R(BoxEdge(FHorzAxis.get(), ALeft, true, true), BoxEdge(FVertAxis.get(), ATop, true, true),
          BoxEdge(FHorzAxis.get(), ARight, false, true), BoxEdge(FVertAxis.get(), ABottom, false, true));
  // Edges in reverse order mean that the box is hidden, either scrolled out behind the fixed cells
  // or beyond the contra start.
  if (R.Right < R.Left || R.Bottom < R.Top)
    return EmptyRectEh();
  // While the canvas itself is reflected, the drawing is mirrored by it, and swapping here as well
  // would undo that.
  if (Mirror && UseRightToLeftAlignment() && !FCanvasRightToLeftReflected)
    FHorzAxis->SwapRightToLeftPoses(R.Left, R.Right);
  return R;
}

TRect TCustomGridEh::CalcCellRect(Integer ACol, Integer ARow, bool Mirror)
{
  return CalcBoxRect(ACol, ARow, ACol, ARow, Mirror);
}

// Gives the cell's place with the rolling edges not cut, so the result may be partly or wholly
// outside the window, with negative values when it is scrolled out to the left or above.
TRect TCustomGridEh::CalcCellRectAbs(Integer ACol, Integer ARow)
{
  CheckUpdateAxises();
  if (ACol < 0 || ARow < 0 || ACol >= GetFullColCount() || ARow >= GetFullRowCount())
    return EmptyRectEh();
  TRect R(BoxEdge(FHorzAxis.get(), ACol, true, false), BoxEdge(FVertAxis.get(), ARow, true, false),
          BoxEdge(FHorzAxis.get(), ACol, false, false), BoxEdge(FVertAxis.get(), ARow, false, false));
  if (UseRightToLeftAlignment())
    FHorzAxis->SwapRightToLeftPoses(R.Left, R.Right);
  return R;
}

TRect TCustomGridEh::CellEditRect(Integer ACol, Integer ARow)
{
  TRect R = CalcCellRect(ACol, ARow, true);
  // A column that is cut off does not show its right-hand line, so that line is taken off just
  // when the full width is visible. In a right-to-left grid the line stands on the left side.
  const bool FullWidth = R.Width() == ColWidths(ACol);
  if (CellBorderVisible(ACol, ARow, cbtRightEh) && FullWidth) {
    if (UseRightToLeftAlignment())
      R.Left += FGridLineWidth;
    else
      R.Right -= FGridLineWidth;
  }
  if (CellBorderVisible(ACol, ARow, cbtBottomEh))
    R.Bottom -= FGridLineWidth;
  return R;
}

bool TCustomGridEh::CellBorderVisible(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType)
{
  bool IsExtent = false, Visible = false;
  TColor Color = clNone;
  GetCellBorderParams(ACol, ARow, BorderType, IsExtent, Color, Visible);
  return Visible;
}

// Takes cells, not pixels. Parts outside the grid or scrolled out come back as an empty rectangle
// and cause no repaint; the last argument of the system call leaves the background unerased.
void TCustomGridEh::InvalidateRect(TGridRect ARect)
{
  if (!HandleAllocated())
    return;
  const TRect R = CalcBoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom, true);
  if (!IsRectEmptyEh(R))
    ::InvalidateRect(Handle(), &R, false);
}

void TCustomGridEh::InvalidateCell(Integer ACol, Integer ARow)
{
  // A coordinate of -1 names no cell: nothing to repaint.
  if (ACol < 0 || ARow < 0)
    return;
  InvalidateRect(TGridRect(ACol, ARow, ACol, ARow));
}

void TCustomGridEh::InvalidateCol(Integer ACol)
{
  if (!HandleAllocated())
    return;
  // Row 0 to the last visible row is one box, the contra rows a second one, so the rows hidden
  // between them need not be looked at.
  InvalidateRect(TGridRect(ACol, 0, ACol, FVertAxis->RolLastVisCel() + FixedRowCount()));
  if (ContraRowCount() > 0)
    InvalidateRect(TGridRect(ACol, RowCount(), ACol, GetFullRowCount() - 1));
}

void TCustomGridEh::InvalidateRow(Integer ARow)
{
  if (!HandleAllocated())
    return;
  // The row after the last whole one is the furthest that can be partly seen, so the smaller of
  // the two indices is enough.
  const Integer Last = std::min(FHorzAxis->RolLastVisCel(), FHorzAxis->GetRolLastFullVisCel() + 1);
  InvalidateRect(TGridRect(0, ARow, Last + FixedColCount(), ARow));
  if (ContraColCount() > 0)
    InvalidateRect(TGridRect(ColCount(), ARow, GetFullColCount() - 1, ARow));
}

void TCustomGridEh::InvalidateGrid()
{
  Invalidate();
}

// ---------------------------------------------------------------------------
// Streaming of the cell extents.

void TCustomGridEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  if (!FSaveCellExtents)
    return;
  // When there is an ancestor grid, as with an inherited form, the lengths are written just when
  // they differ from its own. Without one they are written whenever there are cells.
  auto* Ancestor = dynamic_cast<TCustomGridEh*>(Filer.Ancestor());
  auto Differs = [](TGridAxisDataEh* Mine, TGridAxisDataEh* Theirs) {
    return Theirs ? !AxisCelLensEqualEh(Mine, Theirs) : Mine->FullCelCount() > 0;
  };
  auto Reader = [](TGridAxisDataEh* A) {
    return [A](TReader& R) {
      R.ReadListBegin();
      for (Integer I = 0; !R.EndOfList(); ++I) {
        // Each value is read even when the axis has no cell for it, because the list must be read
        // to its end before ReadListEnd. Surplus values are dropped. The counts therefore have to
        // be set before the lengths are read.
        const Integer V = R.ReadInteger();
        if (I < A->CelCount())
          A->SetCelLens(I, V);
      }
      R.ReadListEnd();
    };
  };
  auto Writer = [](TGridAxisDataEh* A) {
    return [A](TWriter& W) {
      W.WriteListBegin();
      // Just the fixed and rolling lengths are written, up to CelCount, which is also where the
      // reader stops storing.
      for (Integer I = 0; I < A->CelCount(); ++I)
        W.WriteInteger(A->GetCelLens(I));
      W.WriteListEnd();
    };
  };
  Filer.DefineProperty(QStringLiteral("ColWidths"), Reader(FHorzAxis.get()), Writer(FHorzAxis.get()),
                       Differs(FHorzAxis.get(), Ancestor ? Ancestor->FHorzAxis.get() : nullptr));
  Filer.DefineProperty(QStringLiteral("RowHeights"), Reader(FVertAxis.get()), Writer(FVertAxis.get()),
                       Differs(FVertAxis.get(), Ancestor ? Ancestor->FVertAxis.get() : nullptr));
}

// The bar panels, grips and editor are the grid's own parts, never streamed.
void TCustomGridEh::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  inherited::GetChildren([&](TComponent* Child) {
    if (Child == FHorzScrollBarPanelControl || Child == FVertScrollBarPanelControl ||
        Child == FCornerScrollBarPanelControl || Child == FExtraSizeGripControl || Child == FInplaceEdit)
      return;
    Proc(Child);
  }, Root);
}
