// GridsEhPaint.cpp: the base grid's painting and the drawing routines of its descendants.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// Painting.

void TCustomGridEh::WMPaint(TMessage& Message)
{
  // While the lock count is above zero the message ends here and the inherited handler is not
  // called, so nothing is drawn and no fault can be noted.
  if (FLockPaint > 0)
    return;
  // Cleared once per message, so one paint queues at most one fault however many cells fail in it.
  FPaintFaultNoted = false;
  if (NeedBufferedPaint() || DoubleBuffered())
    FBufferedPaint = true;
  // The widget paints through a back buffer of the window system already.
  try {
    // No exception derived from these three types leaves the handler. EAbort is dropped without a
    // report; the other two must call NotePaintFault from inside their catch block, because it
    // captures the exception being handled at that moment.
    inherited::WMPaint(Message);
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    NotePaintFault(E.Message());
  } catch (const std::exception& E) {
    NotePaintFault(QString::fromUtf8(E.what()));
  }
}

// Called inside the handler of the fault: the fault itself is kept, so that
// the report names it as it was raised. A handler that fails for every
// record fails with as many texts: a paint reports its first new fault, and
// none while a report waits.
void TCustomGridEh::NotePaintFault(const String& Text)
{
  if (FPaintFaultNoted || !FPaintFaultsPending.empty())
    return;
  // The set remembers each text already queued, so a cell that fails with the same message on
  // every repaint is reported the first time only. The insert both tests and records.
  if (!FPaintFaultsSeen.insert(Text).second)
    return;
  FPaintFaultNoted = true;
  // current_exception() is null outside a handler, and rethrowing a null pointer is undefined, so
  // callers may reach this line only from a catch block.
  FPaintFaultsPending.push_back(std::current_exception());
  // Posted rather than handled here, so that the report comes after the current paint instead of
  // in the middle of it. Without a window handle nothing is posted and the fault stays in the
  // list.
  if (HandleAllocated() && FPaintFaultsPending.size() == 1)
    PostMessage(Handle(), WM_PAINTFAULTEH, 0, 0);
}

// Hands each queued fault to the application's exception handling. The list is emptied before the
// first report, so a repaint that happens while a report is being shown can queue a fault of its
// own without disturbing this loop.
void TCustomGridEh::ReportPaintFaults()
{
  const std::vector<std::exception_ptr> Pending = std::move(FPaintFaultsPending);
  // A moved-from vector is valid but its contents are unspecified; NotePaintFault relies on
  // empty(), so it is cleared explicitly.
  FPaintFaultsPending.clear();
  for (const std::exception_ptr& Fault : Pending) {
    try {
      // Rethrowing makes the stored fault the current exception again, with its original type,
      // while HandleException runs.
      std::rethrow_exception(Fault);
    } catch (...) {
      Application->HandleException(this);
    }
  }
}

void TCustomGridEh::WMEraseBkgnd(TMessage& Message)
{
  // A nonzero result tells the window system that the background is already erased. That avoids
  // the flicker of a separate erase, and leaves it to the paint to cover the client area, empty
  // parts included.
  Message.Result = 1;
}

void TCustomGridEh::CMStyleChanged(TMessage& Message)
{
  inherited::CMStyleChanged(Message);
  // The colours are refreshed after the inherited handling and before the repaint is requested.
  UpdateInternalColors();
  Invalidate();
}

// Starts from the control's own colours and replaces them only when a custom style is active. A
// style colour of clNone keeps the control's value: if clBtnFace resolves to clNone,
// FInternalFixedColor stays FFixedColor.
void TCustomGridEh::UpdateInternalColors()
{
  FInternalColor = Color();
  FInternalFontColor = Font()->Color();
  FInternalFixedColor = FFixedColor;
  FInternalFixedFontColor = Font()->Color();
  if (!CustomStyleActiveEh())
    return;
  // The style's normal-cell and fixed-cell fill and text colours.
  auto Or = [](TColor StyleColor, TColor Fallback) { return StyleColor == clNone ? Fallback : StyleColor; };
  FInternalColor = Or(ColorToRGB(clWindow), FInternalColor);
  FInternalFontColor = Or(ColorToRGB(clWindowText), FInternalFontColor);
  FInternalFixedColor = Or(ColorToRGB(clBtnFace), FInternalFixedColor);
  FInternalFixedFontColor = Or(ColorToRGB(clBtnText), FInternalFixedFontColor);
}

// Adds flags to the area's base state and never removes one. With the current cell at (2,3) and
// row selection on, cell (5,3) gets gdRowSelected, but gdSelected only if Selection covers it;
// (2,3) itself gets gdSelected and gdCurrent whatever Selection holds.
TGridDrawState TCustomGridEh::CellDrawState(Integer ACol, Integer ARow, TGridDrawState BaseState,
                                            const TGridRect& Selection)
{
  TGridDrawState State = BaseState;
  if (ACol == FCurCell.X && ARow == FCurCell.Y) {
    State << gdSelected << gdCurrent;
    // Focus inside a child of the grid, such as an editor, counts as well, but gdFocused goes to
    // the current cell alone.
    if (FFocused || IsFocusWithin())
      State << gdFocused;
  }
  if (ACol == FHotTrackCell.X && ARow == FHotTrackCell.Y)
    State << gdHotTrack;
  if (FOptions.Contains(goRowSelectEh) && ARow == FCurCell.Y)
    State << gdRowSelected;
  if (PointInGridRectEh(ACol, ARow, Selection))
    State << gdSelected;
  return State;
}

// Walks cells from a start index and pixel until either the stop pixel or the exclusive index
// limit is reached. With StartX 100, StopX 190 and widths 40, 0, 60, the cells lie at 100 to 140
// and 140 to 200; the zero-width column is skipped, and the last one overruns StopX, which is why
// scrolled areas are called under a clip.
void TCustomGridEh::PaintCells(Integer FirstCol, Integer FirstRow, Integer StartX, Integer StartY,
                               Integer StopX, Integer StopY, Integer ColLimit, Integer RowLimit,
                               TGridDrawState BaseState, const TGridRect& Selection)
{
  HDC DC = Canvas()->Handle();
  Integer Y = StartY;
  for (Integer R = FirstRow; Y < StopY && R < RowLimit && !PaintOvertaken(); ++R) {
    const Integer H = RowHeights(R);
    Integer X = StartX;
    for (Integer C = FirstCol; X < StopX && C < ColLimit; ++C) {
      // Checked before every cell as well as every row, since drawing the previous cell may have
      // changed the column or row count and made these indexes stale.
      if (PaintOvertaken())
        return;
      const Integer W = ColWidths(C);
      const TRect CellRect(X, Y, X + W, Y + H);
      // X moves on before the visibility test, so a cell that is skipped still takes up its width.
      X += W;
      if (W <= 0 || !RectVisible(DC, CellRect))
        continue;
      PaintCell(C, R, CellDrawState(C, R, BaseState, Selection), CellRect);
    }
    Y += H;
  }
}

// Runs Draw with the canvas clipped to the given grid rectangle. The horizontal ends are swapped
// only when the grid is right-to-left but the canvas is not mirrored at the moment; a mirrored
// canvas takes the rectangle as it is.
void TCustomGridEh::PaintAreaClipped(const TRect& Clip, const std::function<void()>& Draw)
{
  TRect R = Clip;
  if (UseRightToLeftAlignment() && !FCanvasRightToLeftReflected)
    FHorzAxis->SwapRightToLeftPoses(R.Left, R.Right);
  HRGN Saved = IntersectClipRectEh(Canvas(), R);
  // The old clip region comes back even if Draw throws; otherwise the later areas would be cut to
  // this one.
  ScopeExit Restore([&] { RestoreClipRegionEh(Canvas(), Saved); });
  Draw();
}

// Draws the line before the contra columns row by row, because colour and visibility come from the
// left border of cell (ColCount(), R) and may differ between rows. A row without a visible line
// still advances Y.
void TCustomGridEh::DrawVertBoundaryLine(Integer X, Integer FirstRow, Integer StartY, Integer StopY,
                                         Integer RowLimit)
{
  Integer Y = StartY;
  for (Integer R = FirstRow; Y < StopY && R < RowLimit; ++R) {
    const Integer H = RowHeights(R);
    bool IsExtent = false, Visible = false;
    TColor Color = clNone;
    GetCellBorderParams(ColCount(), R, cbtLeftEh, IsExtent, Color, Visible);
    if (Visible && H > 0) {
      Canvas()->Pen()->SetColor(ColorToRGB(Color));
      DrawPolyline(Canvas(), {TPoint(X, Y), TPoint(X, Y + H)}, 1);
    }
    Y += H;
  }
}

// The horizontal counterpart of DrawVertBoundaryLine: the top border of cell (C, RowCount())
// decides each column's piece of the line.
void TCustomGridEh::DrawHorzBoundaryLine(Integer Y, Integer FirstCol, Integer StartX, Integer StopX,
                                         Integer ColLimit)
{
  Integer X = StartX;
  for (Integer C = FirstCol; X < StopX && C < ColLimit; ++C) {
    const Integer W = ColWidths(C);
    bool IsExtent = false, Visible = false;
    TColor Color = clNone;
    GetCellBorderParams(C, RowCount(), cbtTopEh, IsExtent, Color, Visible);
    if (Visible && W > 0) {
      Canvas()->Pen()->SetColor(ColorToRGB(Color));
      DrawPolyline(Canvas(), {TPoint(X, Y), TPoint(X + W, Y)}, 1);
    }
    X += W;
  }
}

// Tells whether the grid's full size has changed since Paint recorded it. The answer sticks: once
// FPaintOvertaken is set it remains true for the rest of this paint, even if the counts return to
// their old values. Outside a paint it is false.
bool TCustomGridEh::PaintOvertaken()
{
  if (!FPainting)
    return false;
  if (GetFullColCount() != FPaintedCols || GetFullRowCount() != FPaintedRows)
    FPaintOvertaken = true;
  return FPaintOvertaken;
}

void TCustomGridEh::Paint()
{
  if (FLockPaint > 0)
    return;
  // What the handlers it calls free, the grid too, waits for the paint to end.
  const THoldingCall Call(this);
  // A nested call draws at once but keeps the outer paint's recorded counts and flags, so the
  // outer paint can still notice that it was overtaken.
  if (FPainting) {
    PaintGrid();
    return;
  }
  // A layout the paint needs runs before it, not under it.
  if (!AxisPositionsCurrent())
    CheckUpdateAxises();
  FPainting = true;
  FPaintOvertaken = false;
  // The counts are recorded after the layout update above, so a change made by that update is not
  // taken for one made during the drawing.
  FPaintedCols = GetFullColCount();
  FPaintedRows = GetFullRowCount();
  ScopeExit Done([&] { FPainting = false; });
  PaintGrid();
  // An overtaken paint stopped part way and may have drawn cells of the old layout, so the whole
  // grid is asked to paint again.
  if (FPaintOvertaken)
    Invalidate();
}

// Draws back to front: background and outer areas, then the fixed, data and contra cells, then the
// empty space left over. All positions are computed left to right; for a right-to-left grid the
// mirrored canvas turns them round.
void TCustomGridEh::PaintGrid()
{
  if (UseRightToLeftAlignment())
    ReflectCanvasRightToLeft(Canvas(), true);
  const TGridRect Selection = GetSelection();
  // Paint has checked this for an outer call, but its nested branch comes straight here, and
  // reading the selection precedes this test too.
  if (!AxisPositionsCurrent())
    CheckUpdateAxises();
  UpdateInternalColors();
  Canvas()->Font()->Assign(Font());

  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  if (BackgroundData()->Showing())
    BackgroundData()->PaintBackgroundData();
  DrawOutBoundaryData();

  const TGridDrawState Fixed = {gdFixed};
  const Integer HStart = H.GetGridClientStart(), VStart = V.GetGridClientStart();
  const Integer HStop = H.GetGridClientStop(), VStop = V.GetGridClientStop();
  // The first visible column may be partly scrolled out, so it starts left of the fixed boundary.
  // With the boundary at 50 and an offset of 12 it starts at 38, and the clip below hides pixels
  // 38 to 49 so that they do not cover the fixed columns. VRol does the same for rows.
  const Integer HRol = H.FixedBoundary() - H.RolStartVisCelOfst();
  const Integer VRol = V.FixedBoundary() - V.RolStartVisCelOfst();

  // Fixed corner, fixed rows and columns, then the data area.
  PaintCells(0, 0, HStart, VStart, H.FixedBoundary(), V.FixedBoundary(), FixedColCount(),
             FixedRowCount(), Fixed, Selection);
  // Fixed rows scroll sideways with the data columns, so only the column index and X start from
  // the scrolled position; the row side stays at the grid's start.
  PaintAreaClipped(TRect(H.FixedBoundary(), 0, H.ContraStart(), V.ContraStart()), [&] {
    PaintCells(H.GetStartVisCel(), 0, HRol, VStart, H.ContraStart(), V.FixedBoundary(), ColCount(),
               FixedRowCount(), Fixed, Selection);
  });
  PaintAreaClipped(TRect(0, V.FixedBoundary(), H.ContraStart(), V.ContraStart()), [&] {
    PaintCells(0, V.GetStartVisCel(), HStart, VRol, H.FixedBoundary(), V.ContraStart(), FixedColCount(),
               RowCount(), Fixed, Selection);
  });
  // The data area scrolls both ways and is the one area painted with an empty base state instead
  // of gdFixed.
  PaintAreaClipped(TRect(H.FixedBoundary(), V.FixedBoundary(), H.ContraStart(), V.ContraStart()), [&] {
    PaintCells(H.GetStartVisCel(), V.GetStartVisCel(), HRol, VRol, H.ContraStart(), V.ContraStart(),
               ColCount(), RowCount(), {}, Selection);
  });

  const bool VLine = FOptions.Contains(goContraVertBoundaryLineEh);
  const bool HLine = FOptions.Contains(goContraHorzBoundaryLineEh);
  // A boundary line takes one pixel, so the contra cells start after it: with ContraStart() at 300
  // they begin at 301 with the line and at 300 without.
  const Integer CX = H.ContraStart() + (VLine ? 1 : 0);
  const Integer CY = V.ContraStart() + (HLine ? 1 : 0);

  if (ContraColCount() > 0) {
    if (VLine)
      DrawVertBoundaryLine(H.ContraStart(), 0, VStart, V.FixedBoundary(), FixedRowCount());
    // These cells do not scroll in either direction, so no clip is set. The part beside the data
    // rows below scrolls vertically and needs one.
    PaintCells(ColCount(), 0, CX, VStart, HStop, V.FixedBoundary(), GetFullColCount(), FixedRowCount(),
               Fixed, Selection);
    PaintAreaClipped(TRect(H.ContraStart(), V.FixedBoundary(), HStop, V.ContraStart()), [&] {
      if (VLine)
        DrawVertBoundaryLine(H.ContraStart(), V.GetStartVisCel(), VRol, V.ContraStart(), RowCount());
      PaintCells(ColCount(), V.GetStartVisCel(), CX, VRol, HStop, V.ContraStart(), GetFullColCount(),
                 RowCount(), Fixed, Selection);
    });
  }

  if (ContraRowCount() > 0) {
    if (HLine)
      DrawHorzBoundaryLine(V.ContraStart(), 0, HStart, H.FixedBoundary(), FixedColCount());
    // Corner of fixed columns and contra rows: it does not scroll, so it is painted unclipped,
    // unlike the contra cells under the data columns.
    PaintCells(0, RowCount(), HStart, CY, H.FixedBoundary(), VStop, FixedColCount(), GetFullRowCount(),
               Fixed, Selection);
    PaintAreaClipped(TRect(H.FixedBoundary(), V.ContraStart(), H.ContraStart(), VStop), [&] {
      if (HLine)
        DrawHorzBoundaryLine(V.ContraStart(), H.GetStartVisCel(), HRol, H.ContraStart(), ColCount());
      PaintCells(H.GetStartVisCel(), RowCount(), HRol, CY, H.ContraStart(), VStop, ColCount(),
                 GetFullRowCount(), Fixed, Selection);
    });
  }

  if (ContraColCount() > 0 && ContraRowCount() > 0) {
    if (VLine)
      DrawVertBoundaryLine(H.ContraStart(), RowCount(), CY, VStop, GetFullRowCount());
    if (HLine)
      DrawHorzBoundaryLine(V.ContraStart(), ColCount(), CX, HStop, GetFullColCount());
    // The two lines start at CY and CX, past their crossing, so the pixel where they meet is set
    // separately, in the colour of the first contra cell's top border.
    if (VLine && HLine) {
      bool IsExtent = false, Visible = false;
      TColor Color = clNone;
      GetCellBorderParams(ColCount(), RowCount(), cbtTopEh, IsExtent, Color, Visible);
      if (Visible)
        Canvas()->SetPixels(H.ContraStart(), V.ContraStart(), ColorToRGB(Color));
    }
    PaintCells(ColCount(), RowCount(), CX, CY, HStop, VStop, GetFullColCount(), GetFullRowCount(), Fixed,
               Selection);
  }

  PaintEmptyAreas();

  // The mirroring is undone before the sizing line, which is therefore drawn in plain client
  // coordinates.
  if (FCanvasRightToLeftReflected)
    ReflectCanvasRightToLeft(Canvas(), false);
  if (FGridState == gsRowSizingEh || FGridState == gsColSizingEh)
    DrawSizingLine();
}

// Fills the strip between the last scrolling column and the contra columns, then the strip between
// the last scrolling row and the contra rows. DrawEmptyAreaCell gets the real index for the
// direction that still has cells, and -1 for a direction that has none.
void TCustomGridEh::PaintEmptyAreas()
{
  TGridAxisDataEh& H = *FHorzAxis;
  TGridAxisDataEh& V = *FVertAxis;
  const Integer HRight = H.GetRolInClientBoundary();
  const Integer VBottom = V.GetRolInClientBoundary();

  if (HRight < H.ContraStart()) {
    Integer Y = V.GetGridClientStart();
    for (Integer R = 0; R < FixedRowCount(); ++R) {
      DrawEmptyAreaCell(-1, R, TRect(HRight, Y, H.ContraStart(), Y + RowHeights(R)));
      Y += RowHeights(R);
    }
    Y = V.FixedBoundary() - V.RolStartVisCelOfst();
    for (Integer R = V.GetStartVisCel(); R < RowCount() && Y < V.ContraStart(); ++R) {
      const Integer Bottom = std::min(Y + RowHeights(R), V.ContraStart());
      // The first row is cut at the fixed boundary and the last at the contra start. With the
      // boundary at 40, an offset of 5 and a height of 20, Y is 35 and the filled part runs from
      // 40 to 55.
      DrawEmptyAreaCell(-1, R, TRect(HRight, std::max(Y, V.FixedBoundary()), H.ContraStart(), Bottom));
      Y += RowHeights(R);
    }
    // The corner where both strips meet is filled here only; the second half stops at the last
    // column's edge.
    if (VBottom < V.ContraStart())
      DrawEmptyAreaCell(-1, -1, TRect(HRight, VBottom, H.ContraStart(), V.ContraStart()));
    // The contra rows' boundary line runs only under the cells.
    const bool HLine = ContraRowCount() > 0 && FOptions.Contains(goContraHorzBoundaryLineEh);
    if (HLine)
      DrawEmptyAreaCell(-1, -1, TRect(HRight, V.ContraStart(), H.ContraStart(), V.ContraStart() + 1));
    Y = V.ContraStart() + (HLine ? 1 : 0);
    for (Integer R = RowCount(); R < GetFullRowCount(); ++R) {
      DrawEmptyAreaCell(-1, R, TRect(HRight, Y, H.ContraStart(), Y + RowHeights(R)));
      Y += RowHeights(R);
    }
  }

  // Same scheme turned round: fixed columns, scrolled columns cut to their area, then the pixel
  // column of the boundary line and the contra columns.
  if (VBottom < V.ContraStart()) {
    Integer X = H.GetGridClientStart();
    for (Integer C = 0; C < FixedColCount(); ++C) {
      DrawEmptyAreaCell(C, -1, TRect(X, VBottom, X + ColWidths(C), V.ContraStart()));
      X += ColWidths(C);
    }
    X = H.FixedBoundary() - H.RolStartVisCelOfst();
    for (Integer C = H.GetStartVisCel(); C < ColCount() && X < H.ContraStart(); ++C) {
      const Integer Right = std::min(X + ColWidths(C), H.ContraStart());
      DrawEmptyAreaCell(C, -1, TRect(std::max(X, H.FixedBoundary()), VBottom, Right, V.ContraStart()));
      X += ColWidths(C);
    }
    const bool VLine = ContraColCount() > 0 && FOptions.Contains(goContraVertBoundaryLineEh);
    // PaintGrid draws this line beside the rows only, so its one-pixel column below the last row
    // has to be filled here.
    if (VLine)
      DrawEmptyAreaCell(-1, -1, TRect(H.ContraStart(), VBottom, H.ContraStart() + 1, V.ContraStart()));
    X = H.ContraStart() + (VLine ? 1 : 0);
    for (Integer C = ColCount(); C < GetFullColCount(); ++C) {
      DrawEmptyAreaCell(C, -1, TRect(X, VBottom, X + ColWidths(C), V.ContraStart()));
      X += ColWidths(C);
    }
  }
}

// This implementation ignores both indexes and uses the normal-cell colour, which
// UpdateInternalColors must have set; PaintGrid does that before any area is drawn.
void TCustomGridEh::DrawEmptyAreaCell(Integer, Integer, TRect ARect)
{
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FInternalColor);
  Canvas()->FillRect(ARect);
}

// Uses FFixedColor itself, not FInternalFixedColor, so the active style's colour does not enter
// here.
void TCustomGridEh::FillWithFixedColor(const TRect& ARect)
{
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FFixedColor);
  Canvas()->FillRect(ARect);
}

// The same R is refilled for each side, and a side is drawn only when GetOutBoundaryRect returns
// true for it.
void TCustomGridEh::DrawOutBoundaryData()
{
  TRect R;
  if (FOutBoundaryData->GetOutBoundaryRect(R, cbtTopEh))
    DrawTopOutBoundaryData(R);
  if (FOutBoundaryData->GetOutBoundaryRect(R, cbtLeftEh))
    DrawLeftOutBoundaryData(R);
  if (FOutBoundaryData->GetOutBoundaryRect(R, cbtBottomEh))
    DrawBottomOutBoundaryData(R);
  if (FOutBoundaryData->GetOutBoundaryRect(R, cbtRightEh))
    DrawRightOutBoundaryData(R);
}

void TCustomGridEh::PaintCell(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect)
{
  // One cell that cannot be drawn leaves the rest of the grid drawn.
  try {
    // Borders come first because DrawCellBorders shrinks ARect by the lines it draws. A 50 by 20
    // cell with both lines leaves 49 by 19 for DrawCell, which therefore cannot paint over them.
    DrawCellBorders(ACol, ARow, {cbtBottomEh, cbtRightEh}, State, ARect);
    DrawCell(ACol, ARow, ARect, State);
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    NotePaintFault(E.Message());
  } catch (const std::exception& E) {
    NotePaintFault(QString::fromUtf8(E.what()));
  }
}

void TCustomGridEh::GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType,
                                        bool& IsExtent, TColor& Color, bool& Visible)
{
  // A cell counts as fixed for visibility if either its column or its row is fixed, frozen ones
  // included. The colour below is stricter and leaves the frozen ones out.
  const bool InFixed = ACol < FixedColCount() || ARow < FixedRowCount();
  const bool Vert = BorderType == cbtLeftEh || BorderType == cbtRightEh;
  if (Vert)
    Visible = FOptions.Contains(InFixed ? goFixedVertLineEh : goVertLineEh);
  else
    Visible = FOptions.Contains(InFixed ? goFixedHorzLineEh : goHorzLineEh);
  IsExtent = true;

  const bool LeftOrTop = BorderType == cbtLeftEh || BorderType == cbtTopEh;
  const bool FirstContra = ACol == ColCount() || ARow == RowCount();
  const bool FixedNotFrozen = ACol < FixedColCount() - FrozenColCount() ||
                              ARow < FixedRowCount() - FrozenRowCount();
  TGridLineColorsEh* Colors = GridLineColors();
  // Dark lines mark the edges of areas. With two fixed columns of which one is frozen, column 0 is
  // dark throughout as fixed but not frozen; column 1 is bright except for its right border, which
  // closes the fixed part. This assumes a row that is itself neither fixed nor at the contra edge.
  if ((LeftOrTop && FirstContra) || FixedNotFrozen)
    Color = Colors->GetDarkColor();
  else if ((BorderType == cbtRightEh && ACol == FixedColCount() - 1) ||
           (BorderType == cbtBottomEh && ARow == FixedRowCount() - 1))
    Color = Colors->GetDarkColor();
  else
    Color = Colors->GetBrightColor();
}

// Draws the right and bottom lines inside the cell and takes them off ARect, which the caller goes
// on using as the cell's interior.
void TCustomGridEh::DrawCellBorders(Integer ACol, Integer ARow, TGridCellBorderTypesEh Borders,
                                    TGridDrawState, TRect& ARect)
{
  bool RExt = false, RVis = false, BExt = false, BVis = false;
  TColor RColor = clNone, BColor = clNone;
  if (Borders.Contains(cbtRightEh))
    GetCellBorderParams(ACol, ARow, cbtRightEh, RExt, RColor, RVis);
  if (Borders.Contains(cbtBottomEh))
    GetCellBorderParams(ACol, ARow, cbtBottomEh, BExt, BColor, BVis);

  // The darker line takes the corner pixel.
  if (RVis && BVis && RExt && BExt && ColorToRGB(RColor) != ColorToRGB(BColor)) {
    // The line with the higher luminance is the lighter one and stops a pixel short. At equal
    // luminance the right line keeps the corner. With equal colours neither is shortened, as the
    // overlap does not show.
    const Integer RL = LuminanceOfColorEh(RColor);
    const Integer BL = LuminanceOfColorEh(BColor);
    if (RL > BL)
      RExt = false;
    else
      BExt = false;
  }
  // One-pixel lines filled as rectangles: the same pixels as a polyline that
  // leaves out its end point, drawn faster.
  TBrush* Brush = Canvas()->Brush();
  const TColor SavedColor = Brush->Color();
  const TBrushStyle SavedStyle = Brush->Style();
  Brush->SetStyle(bsSolid);
  if (RVis) {
    Brush->SetColor(ColorToRGB(RColor));
    // For a cell from (0,0) to (50,20) this fills pixel column 49, down to row 19 when the line
    // extends into the corner and to row 18 when it gives way.
    Canvas()->FillRect(TRect(ARect.Right - 1, ARect.Top, ARect.Right, RExt ? ARect.Bottom : ARect.Bottom - 1));
  }
  if (BVis) {
    Brush->SetColor(ColorToRGB(BColor));
    Canvas()->FillRect(TRect(ARect.Left, ARect.Bottom - 1, BExt ? ARect.Right : ARect.Right - 1, ARect.Bottom));
  }
  Brush->SetColor(SavedColor);
  Brush->SetStyle(SavedStyle);
  // Done after both fills, since each of them needs the full rectangle.
  if (RVis)
    ARect.Right -= 1;
  if (BVis)
    ARect.Bottom -= 1;
}

// Basic cell content: a filled background with the column and row numbers as text. Selection is
// applied last and overrides both colours chosen before it.
void TCustomGridEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  constexpr TColor LightGreen = 12639424;
  TCanvas* C = Canvas();
  C->Font()->SetColor(ColorToRGB(clWindowText));
  const bool FixedNotFrozen = ACol < FixedColCount() - FrozenColCount() ||
                              ARow < FixedRowCount() - FrozenRowCount();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(ColorToRGB(FixedNotFrozen ? LightGreen : clWindow));
  if (State.Contains(gdSelected)) {
    C->Font()->SetColor(ColorToRGB(clHighlightText));
    // The selected cell keeps a visible but different fill when the grid is not the active
    // control.
    C->Brush()->SetColor(ColorToRGB(IsActiveControl() ? clHighlight : clBtnShadow));
  }
  C->FillRect(ARect);
  // The two-argument arg() replaces both markers in one pass, so nothing in the first text can be
  // taken for the second marker.
  C->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, QStringLiteral("%1:%2").arg(ArgText(ACol), ArgText(ARow)));
}

// Whether the cell's selection is to be drawn by the theme. The grid style accepts just the
// focused cell, the list-view style the current one too; with row selection either style also
// accepts cells flagged gdSelected or gdRowSelected.
bool TCustomGridEh::IsCellSelectionThemed(Integer, Integer, TGridDrawState State)
{
  if (!StyleThemesEnabledEh())
    return false;
  const TGridSelectionDrawStyleEh Style = FSelectionDrawParams->GetActualSelectionStyle();
  if (Style == gsdsGridThemedEh && State.Contains(gdFocused))
    return true;
  if (Style == gsdsListViewThemedEh && (State.Contains(gdFocused) || State.Contains(gdCurrent)))
    return true;
  return (Style == gsdsGridThemedEh || Style == gsdsListViewThemedEh) &&
         FOptions.Contains(goRowSelectEh) &&
         (State.Contains(gdSelected) || State.Contains(gdRowSelected));
}

// The themed selection is drawn with the style's highlight: full for the
// focused grid, a lighter mix when the focus is elsewhere.
void TCustomGridEh::DrawCellThemedSelection(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect)
{
  const TGridSelectionDrawStyleEh Style = FSelectionDrawParams->GetActualSelectionStyle();
  const bool Focused = IsFocusWithin();
  TColor Fill = clNone;
  if (Style == gsdsListViewThemedEh) {
    if ((State.Contains(gdSelected) || State.Contains(gdFocused)) && Focused)
      Fill = ColorToRGB(clHighlight);
    else if (State.Contains(gdSelected) || State.Contains(gdCurrent))
      Fill = MixColorsByPercentEh(ColorToRGB(clHighlight), ColorToRGB(clWindow), 60);
  } else if (Style == gsdsGridThemedEh) {
    if ((State.Contains(gdSelected) || State.Contains(gdFocused)) && Focused)
      Fill = ColorToRGB(clHighlight);
  }
  // Fill stays clNone where no bar applies, for example in the grid style when the focus is
  // elsewhere, or with a style other than these two.
  if (Fill == clNone)
    return;
  TRect Clip = ARect;
  TRect Bar = ARect;
  // With row selection the bar is made wider than the cell and the clip cuts it back, so
  // neighbouring cells join into one bar. An interior from 100 to 149 with a right line gives a
  // clip of 100 to 150: the bar, 90 to 159, fills the cell and covers the line's pixel.
  if (FOptions.Contains(goRowSelectEh)) {
    if (ACol > FixedColCount())
      Bar.Left -= 10;
    if (ACol < ColCount() - 1) {
      Bar.Right += 10;
      if (CellBorderVisible(ACol, ARow, cbtRightEh))
        Clip.Right += 1;
    }
  }
  HRGN Saved = IntersectClipRectEh(Canvas(), Clip);
  ScopeExit Restore([&] { RestoreClipRegionEh(Canvas(), Saved); });
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Fill);
  Canvas()->FillRect(Bar);
}

// ---------------------------------------------------------------------------
// Drawing routines for descendants.

void TCustomGridEh::ReflectCanvasRightToLeft(TCanvas* ACanvas, bool Mirror)
{
  HDC DC = ACanvas->Handle();
  const Integer W = HandleAllocated() ? ClientWidth() : Width();
  const Integer H = HandleAllocated() ? ClientHeight() : Height();
  // The extents set below take effect only in a scalable mapping mode, so the mode must be set
  // first.
  SetMapMode(DC, MM_ANISOTROPIC);
  if (Mirror) {
    // Origin W with extent -W maps a logical x to W - x: in a client 400 wide, 0 lands on 400 and
    // 100 on 300. Vertical positions are unchanged.
    SetWindowOrgEx(DC, W, 0);
    SetViewportExtEx(DC, W, H);
    SetWindowExtEx(DC, -W, H);
  } else {
    SetWindowOrgEx(DC, 0, 0);
    SetViewportExtEx(DC, W, H);
    SetWindowExtEx(DC, W, H);
  }
  // The other drawing routines consult this flag, so mirroring has to be switched through this
  // method for them to stay in step with the canvas.
  FCanvasRightToLeftReflected = Mirror;
}

// Turns a mirrored canvas back to normal and converts ARect to the same place in plain
// coordinates. On true the caller must mirror the canvas again when it has drawn; on false nothing
// was changed.
bool TCustomGridEh::CancelCanvasReflection(TRect& ARect)
{
  if (!FCanvasRightToLeftReflected)
    return false;
  FHorzAxis->SwapRightToLeftPoses(ARect.Left, ARect.Right);
  ReflectCanvasRightToLeft(Canvas(), false);
  return true;
}

void TCustomGridEh::WriteCellText(TCanvas* ACanvas, TRect ARect, bool FillRect, Integer DX, Integer DY,
                                  const String& Text, TAlignment Alignment, TTextLayout Layout,
                                  bool WordWrap, bool EndEllipsis, Integer LeftMarg, Integer RightMarg,
                                  bool RightToLeft, bool SingleLine)
{
  // Text is drawn on the unmirrored canvas, as mirrored coordinates would upset its placement.
  // Only the grid's own canvas is tested, because the flag describes that one.
  const bool Cancelled = ACanvas == Canvas() && CancelCanvasReflection(ARect);
  DrawCellTextEh(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis,
                 LeftMarg, RightMarg, RightToLeft, SingleLine);
  if (Cancelled)
    ReflectCanvasRightToLeft(ACanvas, true);
}

void TCustomGridEh::FillGradient(TCanvas* ACanvas, TRect ARect, TColor FromColor, TColor ToColor)
{
  // Only an area one pixel wide is shifted on a mirrored canvas; wider ones keep their position.
  if (FCanvasRightToLeftReflected && ARect.Width() == 1)
    ARect.Offset(1, 0);
  FillVerticalGradientEh(ACanvas, ARect, FromColor, ToColor);
}

void TCustomGridEh::DrawPolyline(TCanvas* ACanvas, std::vector<TPoint> Points, Integer Count)
{
  // Count is the number of segments, so Count + 1 points are used: 1 means two points, and points
  // beyond that are dropped.
  Points.resize(std::size_t(Count + 1));
  // A mirrored point x lands on pixel W - x, whereas a filled rectangle from x to x + 1 covers
  // pixel W - x - 1. Moving the points by one puts the line on the same pixel as the fills.
  if (FCanvasRightToLeftReflected)
    for (TPoint& P : Points)
      P.X += 1;
  ACanvas->Polyline(Points);
}

void FillGridLineEh(TCustomGridEh* Grid, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer Width)
{
  // Draws a straight line as a filled rectangle in the pen's colour and leaves the brush as it
  // was.
  TCanvas* C = Grid->Canvas();
  const TColor SavedBrush = C->Brush()->Color();
  const TBrushStyle SavedStyle = C->Brush()->Style();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(C->Pen()->Color());
  // Differing X values make the line horizontal, and Y2 is then ignored. Ends may come in either
  // order, and the far end is left out: from (10,5) to (4,5) with width 2 it fills 4 to 10 across
  // and 5 to 7 down. Two equal points draw nothing.
  if (X1 != X2)
    C->FillRect(TRect(std::min(X1, X2), Y1, std::max(X1, X2), Y1 + Width));
  else if (Y1 != Y2)
    C->FillRect(TRect(X1, std::min(Y1, Y2), X1 + Width, std::max(Y1, Y2)));
  C->Brush()->SetColor(SavedBrush);
  C->Brush()->SetStyle(SavedStyle);
}
