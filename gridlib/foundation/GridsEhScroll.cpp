// GridsEhScroll.cpp: the base grid's scroll bars, scrolling, sizing and moving.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// ---------------------------------------------------------------------------
// TGridScrollBarEh

void TGridScrollBarEh::Assign(TPersistent* Source)
{
  // Copies just the tracking flag from another grid scroll bar; size, visible mode and smooth step
  // keep their values. Any other source goes to the inherited Assign.
  if (auto* Other = dynamic_cast<TGridScrollBarEh*>(Source)) {
    SetTracking(Other->Tracking());
    return;
  }
  inherited::Assign(Source);
}

void TGridScrollBarEh::SetSize(Integer Value)
{
  if (Value == FSize)
    return;
  FSize = Value;
  if (FGrid)
    FGrid->ScrollBarSizeChanged();
}

void TGridScrollBarEh::SetSmoothStep(bool Value)
{
  if (Value == FSmoothStep)
    return;
  FSmoothStep = Value;
  SmoothStepChanged();
}

void TGridScrollBarEh::SetVisibleMode(TScrollBarVisibleModeEh Value)
{
  if (Value == FVisibleMode)
    return;
  FVisibleMode = Value;
  if (FGrid)
    FGrid->UpdateBoundaries();
}

// In automatic mode the bar shows while the content is longer than the view. Max is the last
// pixel, not the length: 100 pixels of cells give Max 99, so a page of 99 shows the bar (99 >= 99)
// and a page of 100 hides it. Without a grid there is nothing to measure and the answer is false.
bool TGridScrollBarEh::ScrollBarShowingByMode()
{
  switch (FVisibleMode) {
  case sbAlwaysShowEh: return true;
  case sbNeverShowEh: return false;
  case sbAutoShowEh: break;
  }
  if (!FGrid)
    return false;
  Integer Pos = 0, Min = 0, PageSize = 0, Max = 0;
  if (FKind == sbHorizontal)
    FGrid->GetDataForHorzScrollBar(Pos, Min, PageSize, Max);
  else
    FGrid->GetDataForVertScrollBar(Pos, Min, PageSize, Max);
  return Min < Max && Max - Min >= PageSize;
}

void TGridScrollBarEh::UpdateScrollBar()
{
  if (FGrid)
    FGrid->UpdateScrollBars();
}

// A size of zero or less means "use the default": the grid's own bar size, or the system metric
// while no grid is attached.
Integer TGridScrollBarEh::ActualSize()
{
  if (FSize > 0)
    return FSize;
  return FGrid ? FGrid->FScrollBarSize : GetSystemMetrics(SM_CYHSCROLL);
}

// Limits the bar's box to the system bar size when the bar is set to keep its maximum at the
// default; the bar itself may still be thicker.
Integer TGridScrollBarEh::ActualScrollBarBoxSize()
{
  const Integer Size = ActualSize();
  if (IsKeepMaxSizeInDefault())
    return std::min(Size, GetSystemMetrics(SM_CYHSCROLL));
  return Size;
}

// Picks the grid's panel for a bar. The result may be null, without a grid or before the panels
// exist, so both callers test it.
static TGridScrollBarPanelControlEh* PanelOf(TCustomGridEh* Grid, TScrollBarKind Kind)
{
  if (!Grid)
    return nullptr;
  return Kind == sbHorizontal ? Grid->HorzScrollBarPanelControl() : Grid->VertScrollBarPanelControl();
}

// Without a panel the four arguments are left untouched, so a caller must set them to something
// first, as UpdateScrollBars does with zeros.
void TGridScrollBarEh::GetScrollBarParams(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax)
{
  TGridScrollBarPanelControlEh* Panel = PanelOf(FGrid, FKind);
  if (!Panel)
    return;
  APosition = Panel->ScrollBar()->Position();
  AMin = Panel->ScrollBar()->Min();
  AMax = Panel->ScrollBar()->Max();
  APageSize = Panel->ScrollBar()->PageSize();
}

void TGridScrollBarEh::SetScrollBarParams(Integer APosition, Integer AMin, Integer APageSize, Integer AMax)
{
  if (TGridScrollBarPanelControlEh* Panel = PanelOf(FGrid, FKind))
    Panel->SetParams(APosition, AMin, APageSize, AMax);
}

// ---------------------------------------------------------------------------
// TCustomGridEh: scrolling and scroll bars.

TGridScrollBarPanelControlEh* TCustomGridEh::CreateHorzScrollBarPanelControl()
{
  return new TGridScrollBarPanelControlEh(this, sbHorizontal);
}

TGridScrollBarPanelControlEh* TCustomGridEh::CreateVertScrollBarPanelControl()
{
  return new TGridScrollBarPanelControlEh(this, sbVertical);
}

TSizeGripPanelEh* TCustomGridEh::CreateCornerScrollBarPanelControl()
{
  return new TSizeGripPanelEh(this);
}

// The horizontal panel's pointer stands as the sign that the whole set of four exists, so a
// repeated call does nothing. Calls during construction are refused and must be made again later.
void TCustomGridEh::CreateScrollBarPanels()
{
  if (FHorzScrollBarPanelControl || FConstructing)
    return;
  // Panels start hidden and without area; UpdateScrollBarPanels gives them their real bounds once
  // the window handle exists.
  auto Hidden = [this](TCustomPanel* C, const char* Name) {
    C->SetName(QString::fromLatin1(Name));
    C->SetVisible(false);
    C->SetParent(this);
    C->SetBounds(0, 0, 0, 0);
    C->SetParentBackground(false);
  };
  FHorzScrollBarPanelControl = CreateHorzScrollBarPanelControl();
  Hidden(FHorzScrollBarPanelControl, "HorzScrollBarPanelControl");
  FVertScrollBarPanelControl = CreateVertScrollBarPanelControl();
  Hidden(FVertScrollBarPanelControl, "VertScrollBarPanelControl");
  FCornerScrollBarPanelControl = CreateCornerScrollBarPanelControl();
  Hidden(FCornerScrollBarPanelControl, "CornerScrollBarPanelControl");
  FExtraSizeGripControl = new TSizeGripPanelEh(this);
  FExtraSizeGripControl->SetGripActiveStatus(gasNeverEh);
  Hidden(FExtraSizeGripControl, "");
}

// Positions are 64-bit but a scroll bar takes a plain Integer. Negative values become 0, and
// 3000000000 becomes 2147483647 instead of wrapping round to a negative number.
static Integer ToBarInt(Int64 V)
{
  return Integer(std::clamp<Int64>(V, 0, std::numeric_limits<Integer>::max()));
}

void TCustomGridEh::GetDataForHorzScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax)
{
  TGridAxisDataEh& A = *FHorzAxis;
  APosition = ToBarInt(A.RolStartVisPos());
  AMin = 0;
  // The bar's range is inclusive, so 500 pixels of rolling cells give 0 to 499. An empty axis
  // gives 0 to 0, not a maximum of -1.
  const Int64 Len = A.GetRolLen();
  AMax = Len == 0 ? 0 : ToBarInt(Len - 1);
  APageSize = A.GetRolClientLen();
  if (UseRightToLeftAlignment())
    APosition += APageSize;
}

void TCustomGridEh::GetDataForVertScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax)
{
  TGridAxisDataEh& A = *FVertAxis;
  APosition = ToBarInt(A.RolStartVisPos());
  AMin = 0;
  const Int64 Len = A.GetRolLen();
  AMax = Len == 0 ? 0 : ToBarInt(Len - 1);
  APageSize = A.GetRolClientLen();
}

// Sends the current axis data to both bars and then lays out the panels. It does nothing until the
// panels are created, so position changes made earlier are harmless here.
void TCustomGridEh::UpdateScrollBars()
{
  if (!FHorzScrollBarPanelControl || FConstructing)
    return;
  for (TGridScrollBarEh* Bar : {HorzScrollBar(), VertScrollBar()}) {
    Integer Pos = 0, Min = 0, PageSize = 0, Max = 0;
    Bar->GetScrollBarParams(Pos, Min, PageSize, Max);
    if (Bar->Kind() == sbHorizontal)
      GetDataForHorzScrollBar(Pos, Min, PageSize, Max);
    else
      GetDataForVertScrollBar(Pos, Min, PageSize, Max);
    Bar->SetScrollBarParams(Pos, Min, PageSize, Max);
  }
  UpdateScrollBarPanels();
}

// Places both bar panels, the corner between them and the separate size grip. It works from the
// layout flags, and ends by reporting a change in which bars are showing.
void TCustomGridEh::UpdateScrollBarPanels()
{
  if (!HandleAllocated() || !FHorzScrollBarPanelControl)
    return;
  const bool RightToLeft = UseRightToLeftAlignment();
  const bool VertShows = FLayoutVertBarShowing;
  const bool HorzShows = FLayoutHorzBarShowing;
  // A bar that does not show gets thickness 0. Its panel is still made visible below, but then
  // covers no pixels.
  const Integer V = VertShows ? VertScrollBar()->ActualSize() : 0;
  const Integer H = HorzShows ? HorzScrollBar()->ActualSize() : 0;
  const Integer CW = ClientWidth(), CH = ClientHeight();
  // The corner needs space when the two bars meet there, or when the size grip has been asked for
  // without them.
  const bool BothOrAlways = (VertShows && HorzShows) || FSizeGripAlwaysShow;
  Integer CornerW = 0, CornerH = 0, TopOffset = 0, LeftOffset = 0;
  TSizeGripPanelEh* Corner = FCornerScrollBarPanelControl;
  TSizeGripPanelEh* Extra = FExtraSizeGripControl;
  auto SizeCorner = [&] {
    CornerW = VertScrollBar()->ActualSize();
    CornerH = HorzScrollBar()->ActualScrollBarBoxSize();
  };

  // At the bottom right the corner panel itself acts as the grip and the extra one is hidden. For
  // the other three places the corner is mere filler and the extra control becomes the grip.
  if (FSizeGripPostion == sgpBottomRight) {
    Extra->SetVisible(false);
    Corner->SetGripActiveStatus(FSizeGripAlwaysShow ? gasAlwaysEh : gasAutoEh);
    if (BothOrAlways)
      SizeCorner();
    Corner->SetPosition(RightToLeft ? MirrorSizeGripPositionEh(sgpBottomRight) : sgpBottomRight);
  } else {
    Corner->SetGripActiveStatus(gasNeverEh);
    const Integer GW = HorzScrollBar()->ActualSize();
    const Integer GH = VertScrollBar()->ActualSize();
    bool Triangle = false;
    TPoint At;
    switch (FSizeGripPostion) {
    case sgpTopLeft:
      At = TPoint(0, 0);
      Triangle = true;
      break;
    case sgpTopRight:
      At = TPoint(CW - GW, 0);
      Triangle = !VertShows;
      // The vertical bar has to start below a grip placed in the top right corner, or the two
      // would overlap.
      TopOffset = GH;
      break;
    case sgpBottomLeft:
      At = TPoint(0, CH - GH);
      Triangle = !HorzShows;
      LeftOffset = GH;
      if (RightToLeft && BothOrAlways) {
        SizeCorner();
        Triangle = !VertShows;
      }
      break;
    // Already handled by the branch above; the case is here so that the switch names each
    // position.
    case sgpBottomRight:
      break;
    }
    Extra->SetGripActiveStatus(gasAlwaysEh);
    Extra->SetPosition(RightToLeft ? MirrorSizeGripPositionEh(FSizeGripPostion) : FSizeGripPostion);
    Extra->SetTriangleWindow(Triangle);
    Extra->SetBounds(At.X, At.Y, GW, GH);
    Extra->SetVisible(true);
    // The grip lies over the grid's area or beside the bars, so it has to be in front to be seen
    // and clicked.
    Extra->BringToFront();
  }

  TGridScrollBarPanelControlEh* VP = FVertScrollBarPanelControl;
  TGridScrollBarPanelControlEh* HP = FHorzScrollBarPanelControl;
  if (!RightToLeft) {
    // The bar fills the height left between the top grip and the corner: with a client height of
    // 300, an offset of 17 and a corner of 17 it runs from 17 to 283.
    VP->SetBounds(CW - V, TopOffset, V, CH - CornerH - TopOffset);
    HP->SetBounds(LeftOffset, CH - H, CW - CornerW - TopOffset, H);
    Corner->SetBounds(CW - CornerW, CH - CornerH, CornerW, CornerH);
  } else {
    VP->SetBounds(0, 0, V, CH - CornerH - TopOffset);
    HP->SetBounds(V, CH - H, CW - V, H);
    Corner->SetBounds(0, CH - CornerH, CornerW, CornerH);
  }
  for (TWinControl* P : {static_cast<TWinControl*>(VP), static_cast<TWinControl*>(HP),
                         static_cast<TWinControl*>(Corner)})
    P->SetVisible(true);
  VP->SetKeepMaxSizeInDefault(VertScrollBar()->IsKeepMaxSizeInDefault());
  HP->SetKeepMaxSizeInDefault(HorzScrollBar()->IsKeepMaxSizeInDefault());
  // With neither bar showing, the corner would cover grid cells, so a forced grip takes up just a
  // triangle.
  Corner->SetTriangleWindow(!VertShows && !HorzShows && FSizeGripAlwaysShow);

  // The showing state is compared with the one last reported. The fields are stored before the
  // notification, so a nested call to this method from there finds no difference and does not
  // notify again.
  const bool NowVert = VertScrollBar()->IsScrollBarShowing();
  const bool NowHorz = HorzScrollBar()->IsScrollBarShowing();
  if (NowVert != FVertScrollBarIsShowing || NowHorz != FHorzScrollBarIsShowing) {
    FVertScrollBarIsShowing = NowVert;
    FHorzScrollBarIsShowing = NowHorz;
    ScrollBarShowingChanged();
  }
}

void TCustomGridEh::SetSizeGripAlwaysShow(bool Value)
{
  if (Value == FSizeGripAlwaysShow)
    return;
  FSizeGripAlwaysShow = Value;
  UpdateScrollBarPanels();
}

void TCustomGridEh::SetSizeGripPostion(TSizeGripPosition Value)
{
  if (Value == FSizeGripPostion)
    return;
  FSizeGripPostion = Value;
  UpdateScrollBarPanels();
}

// A click on a bar moves the focus to the grid, except at design time or when the grid can't take
// it. The answer is true in either case.
bool TCustomGridEh::ScrollBarMouseDown()
{
  if (!ComponentState().Contains(csDesigning) && CanFocus())
    SetFocus();
  return true;
}

// Swaps the codes that have a direction, for right-to-left grids. Position and track codes pass
// through unchanged, because there it is the position that must be mirrored, which ScrollByCode
// does.
static TScrollCode MirrorScrollCode(TScrollCode Code)
{
  switch (Code) {
  case scLineUp: return scLineDown;
  case scLineDown: return scLineUp;
  case scPageUp: return scPageDown;
  case scPageDown: return scPageUp;
  case scTop: return scBottom;
  case scBottom: return scTop;
  default: return Code;
  }
}

// A pan: each move scrolls by the whole cells the finger travelled since
// the last point kept, toward the end when it moves up or left; the
// remainder is kept for the next move. Vertical travel goes first.
void TCustomGridEh::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
  // Other gestures leave Handled as the caller set it.
  if (EventInfo.GestureID != igiPan)
    return;
  Handled = true;
  // The start of a pan just sets the point from which travel is measured; nothing scrolls yet.
  if (EventInfo.Flags.Contains(gfBegin)) {
    FPanPoint = EventInfo.Location;
    return;
  }
  if (EventInfo.Flags.Contains(gfEnd))
    return;
  // Scrolls by the whole cells Delta spans; answers the part of a cell left,
  // which counts toward the next move.
  const auto Travel = [this](TScrollBarKind Kind, Integer Delta, Integer CellLen, bool& Moved) {
    // A travel of -50 over cells of 20 gives 2 steps and a rest of -10. A cell length of 0 gives
    // no steps, which also avoids a division by zero.
    const Integer Steps = CellLen > 0 ? std::abs(Delta) / CellLen : 0;
    for (Integer I = 0; I < Steps; ++I)
      ScrollByCode(Kind, Delta <= 0 ? scLineDown : scLineUp, true, 0);
    Moved = Steps > 0;
    return Moved ? Delta % CellLen : 0;
  };
  const TPoint At = EventInfo.Location;
  bool Moved = false;
  // A shift of one pixel counts as jitter. A larger vertical shift ends the handling of this move
  // even when it fills no whole row; the kept point then stays, so that slow travel adds up.
  if (const Integer DY = At.Y - FPanPoint.Y; std::abs(DY) > 1) {
    const Integer Rest = Travel(sbVertical, DY, RowHeights(TopRow()), Moved);
    // Subtracting the rest leaves the unused part to be counted again: from 100 to 50 with a rest
    // of -10, the point becomes 60, which is 40 pixels or two rows of 20 from the start. The X is
    // renewed too, so sideways travel so far is dropped.
    if (Moved)
      FPanPoint = TPoint(At.X, At.Y - Rest);
    return;
  }
  if (const Integer DX = At.X - FPanPoint.X; std::abs(DX) > 1) {
    const Integer Rest = Travel(sbHorizontal, DX, ColWidths(LeftCol()), Moved);
    if (Moved)
      FPanPoint = TPoint(At.X - Rest, At.Y);
  }
}

// Entry point for scrolling by a bar code on either axis. The right-to-left conversion applies to
// the horizontal axis alone, and just when the caller asks for it.
void TCustomGridEh::ScrollByCode(TScrollBarKind Kind, TScrollCode ScrollCode, bool UseRightToLeft, Integer Pos)
{
  if (Kind == sbVertical) {
    ScrollVertByCode(ScrollCode, Pos);
    return;
  }
  if (UseRightToLeft && UseRightToLeftAlignment()) {
    ScrollCode = MirrorScrollCode(ScrollCode);
    if (ScrollCode == scPosition || ScrollCode == scTrack) {
      Integer P = 0, Min = 0, PageSize = 0, Max = 0;
      GetDataForHorzScrollBar(P, Min, PageSize, Max);
      // Turns a position counted from the right into one counted from the left. With Max 499 and a
      // page of 100, position 0 becomes 400 and 400 becomes 0.
      Pos = Max - Pos - PageSize + 1;
    }
  }
  ScrollHorzByCode(ScrollCode, Pos);
}

void TCustomGridEh::ScrollHorzByCode(TScrollCode ScrollCode, Integer Pos)
{
  if (IsHorzSmoothScroll())
    ScrollAxisByPixels(FHorzAxis.get(), HorzScrollBar(), ScrollCode, Pos);
  else
    ScrollAxisByCells(FHorzAxis.get(), HorzScrollBar(), ScrollCode, Pos);
}

void TCustomGridEh::ScrollVertByCode(TScrollCode ScrollCode, Integer Pos)
{
  if (IsVertSmoothScroll())
    ScrollAxisByPixels(FVertAxis.get(), VertScrollBar(), ScrollCode, Pos);
  else
    ScrollAxisByCells(FVertAxis.get(), VertScrollBar(), ScrollCode, Pos);
}

// Smooth scrolling: each code becomes a distance in pixels from the current start, and the sum
// goes through CheckRolStartVisPos before it is set. Codes that should not scroll leave the
// distance at 0.
void TCustomGridEh::ScrollAxisByPixels(TGridAxisDataEh* A, TGridScrollBarEh* Bar, TScrollCode ScrollCode, Integer Pos)
{
  const Int64 Start = A->RolStartVisPos();
  Int64 Distance = 0;
  switch (ScrollCode) {
  case scLineUp: Distance = -A->GetScrollStep(); break;
  case scLineDown: Distance = A->GetScrollStep(); break;
  case scPageUp: Distance = -A->GetRolClientLen(); break;
  case scPageDown: Distance = A->GetRolClientLen(); break;
  case scTop: Distance = -Start; break;
  case scBottom: Distance = A->GetRolStopVisPos() - Start; break;
  case scPosition: Distance = Pos - Start; break;
  case scTrack: Distance = Bar->Tracking() ? Pos - Start : 0; break;
  case scEndScroll: break;
  }
  A->SetRolStartVisPos(A->CheckRolStartVisPos(Start + Distance));
}

// The rolling cell at a position, or the next one when the position lies
// inside it (more than MinOffset pixels in).
Integer TCustomGridEh::CellAtOrAfter(TGridAxisDataEh* A, Int64 Pos, Integer MinOffset)
{
  // With cells of 20 and MinOffset 0, position 30 lies 10 pixels inside cell 1 and gives 2, while
  // 40 gives 2 exactly. Inside the last cell the result is one past the end, so callers must allow
  // for that.
  Integer Cel = 0, Ofs = 0;
  A->RolCellAtPos(std::max<Int64>(Pos, 0), Cel, Ofs);
  return Ofs > MinOffset ? Cel + 1 : Cel;
}

static bool LastVisibleCellComplete(TGridAxisDataEh* A)
{
  // True when the last cell in view is not cut off. A page down then starts at the cell after it;
  // otherwise it starts at the cut cell, so that no part of it is skipped.
  return A->GetRolLastFullVisCel() == A->RolLastVisCel();
}

// Scrolling by whole cells: each code chooses the rolling cell that is to come first. Targets may
// lie outside the cells, such as -1 for a line up at the very start or RolCelCount() for scBottom,
// and are passed on to SafeSetRolStartVisCel like that.
void TCustomGridEh::ScrollAxisByCells(TGridAxisDataEh* A, TGridScrollBarEh* Bar, TScrollCode ScrollCode, Integer Pos)
{
  if (A->RolCelCount() <= 0)
    return;
  Integer Target = A->RolStartVisCel();
  switch (ScrollCode) {
  case scLineUp:
    // When the first cell is partly scrolled out, a line up first brings back its hidden part and
    // doesn't yet go to the cell before.
    Target = A->RolStartVisCelOfst() < 1 ? A->RolStartVisCel() - 1 : A->RolStartVisCel();
    break;
  case scLineDown: Target = A->RolStartVisCel() + 1; break;
  case scPageUp: Target = CellAtOrAfter(A, A->RolStartVisPos() - A->GetRolClientLen(), 0); break;
  case scPageDown: Target = LastVisibleCellComplete(A) ? A->RolLastVisCel() + 1 : A->RolLastVisCel(); break;
  case scTop: Target = 0; break;
  case scBottom: Target = A->RolCelCount(); break;
  // With tracking off, dragging the thumb scrolls nothing; the grid moves when scPosition arrives.
  case scTrack:
    if (!Bar->Tracking())
      return;
    [[fallthrough]];
  case scPosition:
    // The far end is treated apart, since rounding could stop short of it. With 500 pixels of
    // 20-pixel cells and a view of 110, position 390 would round to cell 19 at 380, and the view
    // would end at 490.
    if (Pos == A->GetRolLen() - A->GetRolClientLen()) {
      Target = A->RolCelCount() - 1;
    } else {
      Integer Cel = 0, Ofs = 0;
      A->RolCellAtPos(std::max(Pos, 0), Cel, Ofs);
      // Rounds to the nearer cell start. With cells of 20, position 50 is 10 into cell 2 and stays
      // at 2, while 51 goes to 3.
      Target = Ofs > A->RolCelLens(Cel) / 2 ? Cel + 1 : Cel;
    }
    break;
  case scEndScroll: return;
  }
  A->SafeSetRolStartVisCel(Target, sstByPixelEh);
}

// Scrolls as little as needed to bring a cell into view on the chosen axes. In the modes that
// scroll by cells, the result is then moved to a cell start.
void TCustomGridEh::MakeCellVisible(TGridCoord Cell, bool Horz, bool Vert)
{
  if (!HandleAllocated())
    return;
  // The positions read below come from the axes, so pending changes to them must be worked out
  // first.
  CheckUpdateAxises();
  auto NewPos = [](TGridAxisDataEh& A, Integer Index) {
    Int64 Pos = A.RolStartVisPos();
    // Fixed cells do not scroll, and an index at or past CelCount() is no rolling cell; both leave
    // the axis where it is.
    if (Index < A.FixedCelCount() || Index >= A.CelCount())
      return Pos;
    // Cell indexes count the fixed cells, rolling ones don't: with 2 fixed columns, column 5 is
    // rolling column 3.
    const Integer R = Index - A.FixedCelCount();
    const Int64 Start = A.RolLocCelPosArr(R);
    const Int64 End = Start + A.RolCelLens(R);
    if (Start < Pos)
      Pos = Start;
    else if (End > Pos + A.GetRolClientLen())
      Pos = std::min(Start, End - A.GetRolClientLen());
    return Pos;
  };
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  Int64 NewLeft = Horz ? NewPos(H, Cell.X) : H.RolStartVisPos();
  Int64 NewTop = Vert ? NewPos(V, Cell.Y) : V.RolStartVisPos();
  if (!IsHorzSmoothScroll() && H.RolCelCount() > 0) {
    Integer Cel = 0, Ofs = 0;
    H.RolCellAtPos(NewLeft, Cel, Ofs);
    // Columns snap back to the start of the one that the new position falls in.
    NewLeft -= Ofs;
    // Snapping back must not cut off the column it was to show: then the
    // next column start is taken.
    if (Horz && Ofs > 0 && Cell.X >= H.FixedCelCount() && Cell.X < H.CelCount() && Cel + 1 < H.RolCelCount()) {
      const Integer R = Cell.X - H.FixedCelCount();
      // With columns of 30 and a view of 100, showing 90 to 120 asks for 20 and snaps back to 0,
      // where the end at 120 is out of view. The next start, 30, is used instead. The target's own
      // start is the upper limit, so that it can't be pushed out on the left.
      if (H.RolLocCelPosArr(R) + H.RolCelLens(R) > NewLeft + H.GetRolClientLen())
        NewLeft = std::min(H.RolLocCelPosArr(Cel + 1), H.RolLocCelPosArr(R));
    }
  }
  // Rows snap forward, which keeps the bottom of the wanted row in view: with rows of 20 and a
  // view of 110, showing 120 to 140 asks for 30 and gets 40. On the last row there is no next
  // start and the position stays.
  if (!IsVertSmoothScroll() && V.RolCelCount() > 0) {
    Integer Cel = 0, Ofs = 0;
    V.RolCellAtPos(NewTop, Cel, Ofs);
    if (Ofs > 0 && Cel + 1 < V.RolCelCount())
      NewTop = V.RolLocCelPosArr(Cel + 1);
  }
  SetHorzRolStartVisPos(std::clamp<Int64>(NewLeft, 0, H.GetRolLen()));
  SetVertRolStartVisPos(std::clamp<Int64>(NewTop, 0, V.GetRolLen()));
}

// A shift longer than the scrolled area leaves nothing of the old picture to reuse, so the area's
// size is enough. The limit also makes a 64-bit distance fit: 5000000000 with a limit of 300
// becomes 300. Limit must not be negative, or the clamp's bounds would be reversed.
static Integer ClampScrollDistance(Int64 D, Integer Limit)
{
  return Integer(std::clamp<Int64>(D, -Int64(Limit), Int64(Limit)));
}

// Brings the display in line after the rolling start has changed; the axes already hold the new
// positions and the arguments are the old ones. The bars are updated even without a window handle,
// the rest needs one.
void TCustomGridEh::TopLeftChanged(Int64 OldLeftPos, Int64 OldTopPos)
{
  UpdateScrollBars();
  if (!HandleAllocated())
    return;
  if (FEditorMode && FInplaceEdit && CanEditShow())
    UpdateEdit();
  // The cells have moved under a mouse that may be standing still, so the hot cell is worked out
  // again from the cursor. This waits while painting is locked, boundaries are being updated or
  // the mouse is captured.
  if (!IsPaintLocked() && FBoundariesUpdateCount == 0 && !MouseCapture()) {
    const TPoint P = ScreenToClient(Mouse()->CursorPos());
    UpdateHotTrack(P.X, P.Y);
  }
  if (NeedFullRepaintOnScroll()) {
    InvalidateGrid();
    return;
  }
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  const bool HorzMoved = H.RolStartVisPos() != OldLeftPos;
  const bool VertMoved = V.RolStartVisPos() != OldTopPos;
  const bool Mirror = UseRightToLeftAlignment();
  const Integer CW = ClientWidth();
  // When one axis moved, the pixels still valid are shifted and SW_INVALIDATE marks the uncovered
  // strip for painting. Sideways, the area takes the full grid height, as fixed rows and contra
  // rows move along with the columns.
  if (HorzMoved && !VertMoved) {
    TRect R(H.FixedBoundary(), V.GetGridClientStart(), H.GetRolInClientBoundary(), V.GetGridClientStop());
    // Old minus new: going from 0 to 30 gives -30, which moves the picture left. The lower bound
    // of 1 keeps the limit valid when no room is left for rolling columns.
    Integer D = ClampScrollDistance(OldLeftPos - H.RolStartVisPos(), std::max(R.Width(), 1));
    if (Mirror) {
      // In a mirrored grid the area is reflected within the client width, and the picture moves
      // the opposite way.
      R = TRect(CW - H.GetRolInClientBoundary(), V.GetGridClientStart(), CW - H.FixedBoundary(), V.GetGridClientStop());
      D = -D;
    }
    ScrollWindowEx(Handle(), D, 0, &R, &R, nullptr, nullptr, SW_INVALIDATE);
  } else if (VertMoved && !HorzMoved) {
    // A vertical scroll takes the full grid width, fixed columns included, but leaves out the
    // fixed and contra rows. Mirroring changes the area here, not the direction.
    TRect R(H.GetGridClientStart(), V.FixedBoundary(), H.GetGridClientStop(), V.ContraStart());
    if (Mirror)
      R = TRect(CW - H.GetGridClientStop(), V.FixedBoundary(), CW - H.GetGridClientStart(), V.ContraStart());
    const Integer D = ClampScrollDistance(OldTopPos - V.RolStartVisPos(), std::max(R.Height(), 1));
    ScrollWindowEx(Handle(), 0, D, &R, &R, nullptr, nullptr, SW_INVALIDATE);
  } else if (HorzMoved && VertMoved) {
    // After a move on both axes the fixed rows and fixed columns would each need a different
    // shift, so everything is repainted.
    InvalidateGrid();
  }
  AfterTopLeftChanged();
}

bool TCustomGridEh::RaiseMouseWheelDownEvent(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelDown(Shift, MousePos);
}

bool TCustomGridEh::RaiseMouseWheelUpEvent(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelUp(Shift, MousePos);
}

bool TCustomGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  // The inherited handling comes first; if it reports the wheel as used, the grid does not scroll.
  if (RaiseMouseWheelDownEvent(Shift, MousePos))
    return true;
  TGridAxisDataEh& V = *FVertAxis;
  // Ctrl turns a wheel step into a whole page, in smooth and in cell mode alike.
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (IsVertSmoothScroll()) {
    SetTopPos(V.RolStartVisPos() + (Ctrl ? V.GetRolClientLen() : GetVertScrollStep()));
  } else if (V.RolCelCount() > 0) {
    Integer Target = V.RolStartVisCel() + 1;
    if (Ctrl)
      Target = LastVisibleCellComplete(&V) ? V.RolLastVisCel() + 1 : V.RolLastVisCel();
    V.SafeSetRolStartVisCel(Target, sstByCellEh);
  }
  // The wheel counts as handled even if there was nothing to scroll.
  return true;
}

bool TCustomGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (RaiseMouseWheelUpEvent(Shift, MousePos))
    return true;
  TGridAxisDataEh& V = *FVertAxis;
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (IsVertSmoothScroll()) {
    SetTopPos(V.RolStartVisPos() - (Ctrl ? V.GetRolClientLen() : GetVertScrollStep()));
  } else if (V.RolCelCount() > 0) {
    // As with a line up on the bar, a row that is partly scrolled out is first shown whole.
    Integer Target = V.RolStartVisCelOfst() <= 0 ? V.RolStartVisCel() - 1 : V.RolStartVisCel();
    if (Ctrl)
      Target = CellAtOrAfter(&V, V.RolStartVisPos() - V.GetRolClientLen(), 0);
    V.SafeSetRolStartVisCel(Target, sstByPixelEh);
  }
  return true;
}

// ---------------------------------------------------------------------------
// TCustomGridEh: sizing and moving.

// An edge E is hit from half a band before it to the rest of the band after.
static bool EdgeHit(Integer E, Integer P, Integer Band)
{
  // For an edge at 100, a band of 7 covers 97 to 104 and a band of 5 covers 98 to 103, both ends
  // included.
  const Integer Half = Band / 2;
  return E - Half <= P && P <= E + Band - Half;
}

void TCustomGridEh::EdgeSearch(TGridAxisDataEh* A, Integer P, Integer Band, bool FixedSizable, bool& Hit,
                               Integer& Index, Integer& Edge)
{
  // Walks the axis from its start: fixed cells, rolling cells, the boundary with the contra area,
  // then contra cells. The first edge hit wins. Index and Edge are written on a hit only.
  Hit = false;
  auto Found = [&](Integer AIndex, Integer E) {
    Hit = true;
    Index = AIndex;
    Edge = E;
  };
  const Integer Half = Band / 2;
  // Fixed (or only frozen) cells.
  Integer First = FixedSizable ? 0 : A->FixedCelCount() - A->FrozenCelCount();
  // Without sizing of fixed cells the walk begins at the frozen ones, which are the last of the
  // fixed cells and end at the fixed boundary.
  Integer Pos = FixedSizable ? A->GetGridClientStart() : A->FixedBoundary() - A->FrozenLen();
  for (Integer I = First; I < A->FixedCelCount(); ++I) {
    // E is the far edge of cell I, so a hit here sizes the cell before the edge.
    const Integer E = Pos + A->FixedCelLens(I);
    if (E >= A->GetGridClientStop())
      break;
    if (EdgeHit(E, P, Band))
      return Found(I, E);
    Pos = E;
  }
  // Visible rolling cells.
  Int64 RolPos = Int64(A->FixedBoundary()) - A->RolStartVisCelOfst();
  // The walk starts left of the fixed boundary by the hidden part of the first cell, so the edges
  // found match what is on screen.
  for (Integer I = A->GetStartVisCel(); I < A->CelCount(); ++I) {
    const Int64 E = RolPos + A->GetCelLens(I);
    if (E >= A->ContraStart())
      break;
    if (EdgeHit(Integer(E), P, Band))
      return Found(I, Integer(E));
    RolPos = E;
  }
  const Integer Boundary = A->GetRolInClientBoundary();
  // When the rolling cells reach the contra area, the loop above stops before the edge of the last
  // one. The half band before the boundary then stands for that cell's edge.
  if (Boundary == A->ContraStart() && Boundary - Half <= P && P <= Boundary && A->RolCelCount() > 0)
    return Found(A->RolLastVisCel() + A->FixedCelCount(), Boundary);
  // The other half of the band, from the boundary on, belongs to the first contra cell.
  if (A->ContraCelCount() > 0 && A->ContraStart() <= P && P <= A->ContraStart() + Half)
    return Found(A->CelCount(), A->ContraStart());
  // Edges between contra cells; the hit sizes the cell after the edge.
  Pos = A->ContraStart();
  for (Integer C = 0; C + 1 < A->ContraCelCount(); ++C) {
    const Integer E = Pos + A->ContraCelLens(C);
    if (E >= A->GetGridClientStop())
      break;
    if (EdgeHit(E, P, Band))
      return Found(A->CelCount() + C + 1, E);
    Pos = E;
  }
}

void TCustomGridEh::CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& Index,
                                    Integer& SizingPos, Integer& SizingOfs)
{
  // State and Index are reset at once, so an early return means "no sizing". SizingPos and
  // SizingOfs get values only on a hit and must not be read otherwise.
  State = gsNormalEh;
  Index = -1;
  TGridOptionsEh Opts = FOptions;
  if (ComponentState().Contains(csDesigning))
    Opts = Opts + FDesignOptionsBoost;
  if (!Opts.Contains(goRowSizingEh) && !Opts.Contains(goColSizingEh))
    return;
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  // The mouse is mirrored for right-to-left grids so that the search can run from the axis start
  // in both layouts.
  const Integer XX = UseRightToLeftAlignment() ? ClientWidth() - X : X;
  const Integer ColRangeStart = CanSizeFixedCols() ? H.GetGridClientStart() : H.FixedBoundary() - H.FrozenLen();
  bool Hit = false;
  Integer Edge = 0;
  Integer P = 0;
  if (XX >= ColRangeStart && Opts.Contains(goColSizingEh)) {
    // Columns are sized from the fixed rows above the frozen ones; over the rest of the column
    // range there is no sizing at all.
    if (!(V.GetGridClientStart() <= Y && Y < V.FixedBoundary() - V.FrozenLen()))
      return;
    P = XX;
    EdgeSearch(&H, P, 7, CanSizeFixedCols(), Hit, Index, Edge);
    if (Hit)
      State = gsColSizingEh;
  } else if (Opts.Contains(goRowSizingEh) && Y >= V.FixedBoundary() - V.FrozenLen() &&
             XX < H.FixedBoundary() - H.FrozenLen()) {
    P = Y;
    EdgeSearch(&V, P, 5, CanSizeFixedRows(), Hit, Index, Edge);
    if (Hit)
      State = gsRowSizingEh;
  }
  if (!Hit) {
    Index = -1;
    return;
  }
  SizingPos = Edge;
  // The gap between mouse and edge: an edge at 100 grabbed at 97 gives 3.
  SizingOfs = Edge - P;
}

// Sets up the two lines shown while sizing: the moving one, and one at the edge that stays put.
// That is the near edge for a rolling cell and the far edge for a contra cell; -1 means no second
// line, as for fixed cells.
void TCustomGridEh::BeginSizing()
{
  FDrawenSizingPos2 = FSizingPos;
  TGridAxisDataEh& A = FGridState == gsColSizingEh ? *FHorzAxis : *FVertAxis;
  Integer Other = -1;
  const Integer I = FSizingIndex;
  if (I >= A.FixedCelCount() && I < A.CelCount()) {
    // With a fixed boundary of 50, a cell starting at 120 and a scroll of 40, the line stands at
    // 130.
    Other = ClampToInt(A.FixedBoundary() + A.RolLocCelPosArr(I - A.FixedCelCount()) - A.RolStartVisPos());
  } else if (I >= A.CelCount()) {
    Other = A.ContraStart();
    for (Integer C = 0; C <= I - A.CelCount(); ++C)
      Other += A.ContraCelLens(C);
  }
  // An edge scrolled behind the fixed cells must not be drawn over them.
  if (Other < A.FixedBoundary())
    Other = -1;
  FDrawenSizingPos1 = Other;
  InvalidateGrid();
}

void TCustomGridEh::CalcSizingLineBounds(Integer& Start, Integer& Stop)
{
  TGridAxisDataEh& Across = FGridState == gsColSizingEh ? *FVertAxis : *FHorzAxis;
  Start = Across.GetGridClientStart();
  Stop = Across.GetGridClientStop();
}

// Marks the one-pixel strips at the old and the new position and has them painted at once. The
// drawn position is stored last, since the old one is needed for erasing.
void TCustomGridEh::InvalidateSizingLine()
{
  if (!HandleAllocated())
    return;
  const bool Cols = FGridState == gsColSizingEh;
  auto Strip = [&](Integer Pos) {
    if (Pos < 1)
      return;
    const TRect R = Cols ? TRect(Pos - 1, 0, Pos, ClientHeight()) : TRect(0, Pos - 1, ClientWidth(), Pos);
    ::InvalidateRect(Handle(), &R, false);
  };
  Strip(FDrawenSizingPos2);
  Strip(FSizingPos);
  Update();
  FDrawenSizingPos2 = FSizingPos;
}

void TCustomGridEh::UpdateSizingLine()
{
  InvalidateSizingLine();
}

void TCustomGridEh::DrawSizingLine()
{
  Integer Start = 0, Stop = 0;
  CalcSizingLineBounds(Start, Stop);
  TCanvas* C = Canvas();
  C->Pen()->SetColor(ColorToRGB(cl3DDkShadow));
  C->Pen()->SetWidth(1);
  const bool Cols = FGridState == gsColSizingEh;
  auto Line = [&](Integer Pos) {
    if (Cols) {
      // The line takes the pixel before the position, the same one that InvalidateSizingLine
      // marks. The two must agree, or old lines would stay on screen.
      C->MoveTo(Pos - 1, Start);
      C->LineTo(Pos - 1, Stop);
    } else {
      C->MoveTo(Start, Pos - 1);
      C->LineTo(Stop, Pos - 1);
    }
  };
  Line(FSizingPos);
  if (FDrawenSizingPos1 >= 0)
    Line(FDrawenSizingPos1);
}

// Works out the new length as the distance from the cell's unmoved edge to the dragged line. With
// a near edge at 130 and the line at 170 it is 40. A line dragged beyond that edge gives zero or
// less, which FinishSizing has to reject.
Integer TCustomGridEh::CalcSizedCelLen(TGridAxisDataEh* A)
{
  const Integer I = FSizingIndex;
  if (I < A->FixedCelCount())
    return FSizingPos - (A->GetGridClientStart() + A->GetFixedCelPos(I));
  if (I < A->CelCount()) {
    const Int64 Near = Int64(A->FixedBoundary()) + A->RolLocCelPosArr(I - A->FixedCelCount()) - A->RolStartVisPos();
    return ClampToInt(FSizingPos - Near);
  }
  // Contra cells are measured back from their far edge, so they grow when the line moves toward
  // the start.
  Integer Far = A->ContraStart();
  for (Integer C = 0; C <= I - A->CelCount(); ++C)
    Far += A->ContraCelLens(C);
  return Far - FSizingPos;
}

void TCustomGridEh::FinishSizing()
{
  // The line is refreshed at its on-screen position, so this must come before the position is
  // mirrored below.
  UpdateSizingLine();
  const bool Cols = FGridState == gsColSizingEh;
  if (Cols && UseRightToLeftAlignment())
    FSizingPos = ClientWidth() - FSizingPos;
  const Integer Len = CalcSizedCelLen(Cols ? FHorzAxis.get() : FVertAxis.get());
  // A drag to one pixel or less keeps the old size.
  if (Len > 1) {
    if (Cols)
      ApplyColSizing(FSizingIndex, Len);
    else
      ApplyRowSizing(FSizingIndex, Len);
    NotifyDesignerModifiedEh(this);
  }
  // The state is reset only now, because the choice of axis and the line's direction depend on it.
  FGridState = gsNormalEh;
  InvalidateGrid();
}

// These four accept any start and target and leave the indexes as passed.
bool TCustomGridEh::CanStartColMoving(Integer&, Integer&, TPoint) { return true; }
bool TCustomGridEh::CanStartRowMoving(Integer&, Integer&, TPoint) { return true; }
bool TCustomGridEh::CheckColMovingTarget(Integer&, Integer&, TPoint) { return true; }
bool TCustomGridEh::CheckRowMovingTarget(Integer&, Integer&, TPoint) { return true; }

// The destination is a gap between columns, and removing the moved one shifts later gaps down.
// Column 2 dropped at gap 5 lands at 4; dropped at gap 3, right behind itself, it gets 2 and does
// not move.
bool TCustomGridEh::EndColMoving(Integer& Origin, Integer& Destination, TPoint)
{
  // The marker stood left of the target: the column lands before it.
  if (Origin < Destination && !FMovePosRightSite)
    --Destination;
  return true;
}

// Rows need no such correction, since their target is a row index and not a gap.
bool TCustomGridEh::EndRowMoving(Integer&, Integer&, TPoint) { return true; }

void TCustomGridEh::StartColMoving(Integer ACol, Integer X, Integer Y)
{
  FMoveFromIndex = ACol;
  const TGridCoord Cell = MouseCoord(X, Y);
  TGridAxisDataEh& H = *FHorzAxis;
  FMoveToIndex = ACol;
  if (Cell.X >= 0) {
    const TRect R = CalcCellRect(Cell.X, std::max(Cell.Y, 0), true);
    const Integer Middle = (R.Left + R.Right) / 2;
    // The target is the gap nearer to the mouse: on column 4, from 100 to 160, X 140 is past the
    // middle at 130 and gives gap 5. In a mirrored grid the later gap is on the left.
    const bool PastMiddle = UseRightToLeftAlignment() ? X <= Middle : X >= Middle;
    FMoveToIndex = Cell.X + (PastMiddle ? 1 : 0);
    FMoveFromCellOriginDistance = X - R.Left;
  } else if (X > H.GetRolInClientBoundary()) {
    FMoveToIndex = ColCount() - 1;
  }
  if (X < H.FixedBoundary())
    FMoveToIndex = H.GetStartVisCel();
  FMovePosRightSite = false;
  FGridState = gsColMovingEh;
  // Pending painting is finished before the line appears on top.
  Update();
  UpdateMoveLine();
  // The timer lets the move go on while the mouse stands still; MovingTimerTick sets new intervals
  // and FinishMoving stops it.
  SetGridTimer(true, 60);
}

void TCustomGridEh::StartRowMoving(Integer ARow)
{
  FMoveFromIndex = ARow;
  // The target starts as the row itself, so a drop without any movement moves nothing.
  FMoveToIndex = ARow;
  FGridState = gsRowMovingEh;
  Update();
  UpdateMoveLine();
  SetGridTimer(true, 60);
}

void TCustomGridEh::UpdateMovingTarget(Integer Pos, Integer CellIndex, TPoint MousePt, bool Vertical,
                                       TGridAxisDataEh* A)
{
  if (!Vertical && UseRightToLeftAlignment())
    Pos = ClientWidth() - Pos;
  const bool RightSite = FMoveFromIndex < FMoveToIndex;
  const TScrollBarKind Kind = Vertical ? sbVertical : sbHorizontal;
  // With the grid at its very start and the target already on the first cell, there is nothing
  // left to scroll or change.
  if (A->RolStartVisCelOfst() == 0 && FMoveToIndex == A->GetStartVisCel() && A->RolStartVisCel() == 0 &&
      Pos < A->FixedBoundary())
    return;
  bool Skip = false;
  if (Pos < A->FixedBoundary()) {
    if (FMoveToIndex > A->GetStartVisCel() || A->RolStartVisCelOfst() > 0 || A->RolStartVisCel() > 0) {
      ScrollByCode(Kind, scLineUp, true, 0);
      Update();
    }
    // Read after the scroll, so the target is the cell that has just come into view.
    CellIndex = A->GetStartVisCel();
  } else if (Pos >= A->GetGridClientStop()) {
    if (!A->InEndOfRol()) {
      ScrollByCode(Kind, scLineDown, true, 0);
      Update();
    }
    CellIndex = A->GetRolLastFullVisCel() + A->FixedCelCount();
  } else if (CellIndex < 0 && Pos >= A->GetRolInClientBoundary()) {
    // Empty space behind the last cell counts as the last cell. Any other place without a cell
    // keeps the previous target.
    CellIndex = A->CelCount() - 1;
  } else if (CellIndex < 0) {
    Skip = true;
  }
  // A target in the fixed or contra area would move the cell out of the
  // rolling cells.
  if (!Skip && A->RolCelCount() > 0) {
    CellIndex = std::clamp(CellIndex, A->FixedCelCount(), A->CelCount() - 1);
    // The check gets copies: it can refuse the target, but changes it makes to the indexes have no
    // effect here.
    Integer From = FMoveFromIndex;
    Integer To = CellIndex;
    if (!Vertical) {
      if (CheckColMovingTarget(From, To, MousePt)) {
        const Integer Start = BoxEdge(A, CellIndex, true, false);
        const Integer Stop = BoxEdge(A, CellIndex, false, false);
        const bool LeftHalf = Pos < (Start + Stop) / 2;
        // For columns the half under the mouse decides the gap: over a column from 100 to 160,
        // position 120 puts the marker before it and 140 after it.
        FMoveToIndex = LeftHalf ? CellIndex : CellIndex + 1;
        FMovePosRightSite = false;
      }
    } else if (CheckRowMovingTarget(From, To, MousePt)) {
      FMoveToIndex = CellIndex;
      FMovePosRightSite = RightSite;
    }
  }
  UpdateMoveLine();
}

TPoint TCustomGridEh::MoveLineStart(Integer& Len)
{
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  if (FGridState == gsRowMovingEh) {
    const Integer To = std::min(FMoveToIndex, RowCount() - 1);
    // A row moving down lands after the target, so the line stands at its far edge; moving up, or
    // not at all, it stands at the near edge.
    const Integer Y = FMoveFromIndex < FMoveToIndex ? BoxEdge(&V, To, false, false) : BoxEdge(&V, To, true, false);
    Len = H.GetGridClientLen();
    return TPoint(H.GetGridClientStart(), Y);
  }
  Integer X = 0;
  // A target equal to the column count is the gap after the last column, which has no cell of its
  // own to measure.
  if (FMoveToIndex >= ColCount())
    X = BoxEdge(&H, ColCount() - 1, false, false);
  else if (FMovePosRightSite)
    X = BoxEdge(&H, FMoveToIndex, false, false);
  else
    X = BoxEdge(&H, FMoveToIndex, true, false) - 1;
  if (UseRightToLeftAlignment())
    X = ClientWidth() - X;
  Len = FOptions.Contains(goExtendVertLinesEh) ? V.GetRolInClientBoundary() - V.GetGridClientStart() : V.GetGridClientLen();
  return TPoint(X, V.GetGridClientStart());
}

void TCustomGridEh::UpdateMoveLine()
{
  if (FGridState != gsRowMovingEh && FGridState != gsColMovingEh)
    return;
  Integer Len = 0;
  // The line is placed in screen coordinates. Its length and direction are passed when it is first
  // shown; later calls just move it.
  const TPoint Screen = ClientToScreen(MoveLineStart(Len));
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  if (Line->Visible())
    Line->MoveToFor(Screen);
  else
    Line->StartShow(Screen, FGridState == gsColMovingEh, Len, this);
}

void TCustomGridEh::HideMoveLine()
{
  GetGridMoveLineEh()->SetVisible(false);
}

void TCustomGridEh::MovingTimerTick()
{
  const TPoint Cursor = Mouse()->CursorPos();
  const TPoint P = ScreenToClient(Cursor);
  const TGridCoord Cell = MouseCoord(P.X, P.Y);
  if (FGridState == gsRowMovingEh) {
    // Rows keep the interval set at the start; the changing speed below is for columns.
    UpdateMovingTarget(P.Y, Cell.Y, P, true, FVertAxis.get());
    return;
  }
  TGridAxisDataEh& H = *FHorzAxis;
  // Taken before the target is updated, because that call may scroll the grid.
  const Integer OldLeftCol = LeftCol();
  const Int64 OldLeftPos = H.RolStartVisPos();
  UpdateMovingTarget(P.X, Cell.X, P, false, &H);
  if (FMoveToIndex < FixedColCount() || FMoveToIndex > ColCount())
    return;
  // The farther the mouse from the rolling area, the faster the steps.
  Integer R = 0, D = 0;
  if (P.X < H.FixedBoundary()) {
    const Integer ScreenBoundary = ClientToScreen(TPoint(H.FixedBoundary(), 0)).X;
    R = std::min(ScreenBoundary, 200);
    D = ScreenBoundary - Cursor.X;
  } else if (P.X > H.ContraStart()) {
    const Integer ScreenContra = ClientToScreen(TPoint(H.ContraStart(), 0)).X;
    R = std::min(GetSystemMetrics(SM_CXSCREEN) - ScreenContra, 200);
    D = Cursor.X - ScreenContra;
  } else {
    // Between the two boundaries there is no distance to set the speed, so the next tick comes
    // after 60, or 360 if this one scrolled toward the end.
    const bool ScrolledToEnd = LeftCol() > OldLeftCol || H.RolStartVisPos() > OldLeftPos;
    SetGridTimer(true, ScrolledToEnd ? 360 : 60);
    return;
  }
  D = std::min(D, R);
  // Ten pixels or less count as 1, which rules out zero and negative divisors. With R 200, a
  // distance of 10 gives 200 * 1.5 + 60 = 360, and 110 gives 200 / 100 * 1.5 + 60 = 63.
  const double Den = D <= 10 ? 1.0 : double(D - 10);
  SetGridTimer(true, Integer(double(R) / Den * 1.5) + 60);
}

void TCustomGridEh::FinishMoving(TPoint MousePt)
{
  HideMoveLine();
  SetGridTimer(false, 0);
  // The end checks get copies that they may change, as EndColMoving does; the move uses the
  // changed values.
  Integer From = FMoveFromIndex;
  Integer To = FMoveToIndex;
  if (FGridState == gsRowMovingEh) {
    if (EndRowMoving(From, To, MousePt) && From != To) {
      MoveRow(From, std::clamp(To, FixedRowCount(), RowCount() - 1));
      NotifyDesignerModifiedEh(this);
    }
  } else if (EndColMoving(From, To, MousePt) && From != To) {
    To = std::clamp(To, FixedColCount(), ColCount() - 1);
    // Clamping can bring the target back to the origin, so this is tested again to avoid an empty
    // move and a false change notice.
    if (From != To) {
      MoveColumn(From, To);
      NotifyDesignerModifiedEh(this);
    }
  }
  UpdateEdit();
  FGridState = gsNormalEh;
  InvalidateGrid();
}

// Keeps the current cell on the same column after a move. With column 3 current, moving 1 to 5
// makes it 2, moving 5 to 1 makes it 4, and moving 3 to 5 makes it 5.
void TCustomGridEh::ColumnMoved(Integer FromIndex, Integer ToIndex)
{
  const TGridCoord OldCur = FCurCell;
  Integer C = FCurCell.X;
  if (C == FromIndex)
    C = ToIndex;
  else if (FromIndex < C && ToIndex >= C)
    --C;
  else if (FromIndex > C && ToIndex <= C)
    ++C;
  // The anchor follows only if it was on the current cell, which is why the old cell is saved at
  // the start.
  if (FAnchorCell == OldCur)
    FAnchorCell.X = C;
  FCurCell.X = C;
}
