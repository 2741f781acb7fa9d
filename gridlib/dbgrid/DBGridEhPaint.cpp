// DBGridEhPaint.cpp: the data-aware grid's cells by area (data, title,
// indicator, footer) and what the keys do to rows.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/ScopeExit.h"


#include <algorithm>

// Turns grid coordinates into an area and a position counted from that area's start. With one
// indicator column, one title row, data from row 2 and RowCount 10, cell (3, 5) is data cell (2,
// 3) and row 11 is footer row 1. RowCount leaves the footer rows out, and columns past the last
// one still count as data columns.
TCellAreaTypeEh TCustomDBGridEh::GetCellAreaType(Integer ACol, Integer ARow, Integer& AreaCol, Integer& AreaRow)
{
  TCellAreaTypeEh Result;
  if (ACol < FIndicatorOffset) {
    Result.HorzType = hctIndicatorEh;
    AreaCol = ACol;
  } else {
    Result.HorzType = hctDataEh;
    AreaCol = ACol - FIndicatorOffset;
  }
  if (ARow < TitleRowCount()) {
    Result.VertType = vctTitleEh;
    AreaRow = ARow;
  } else if (ARow < TopDataOffset()) {
    Result.VertType = vctSubTitleEh;
    AreaRow = ARow - TitleRowCount();
  } else if (ARow < RowCount()) {
    Result.VertType = vctDataEh;
    AreaRow = ARow - TopDataOffset();
  } else {
    Result.VertType = vctFooterEh;
    AreaRow = ARow - RowCount();
  }
  return Result;
}

bool TCustomDBGridEh::CanSelectCell(Integer ACol, Integer ARow)
{
  // Titles, indicator cells and footer rows are refused. The column has no upper limit here.
  return ACol >= FIndicatorOffset && ARow >= TopDataOffset() && ARow < RowCount();
}

bool TCustomDBGridEh::IsCurrentRowHighlighted()
{
  return FOptions.Contains(dgRowSelect) && DefaultDrawing() && Focused();
}

// ---------------------------------------------------------------------------
// Cells.

void TCustomDBGridEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // These two claim their cells first and answer true when they have drawn them. The order
  // matters: a row panel or an indicator title would otherwise be drawn as an ordinary indicator
  // or data cell.
  if (DrawIndicatorTitleCell(ACol, ARow, ARect, State) || DrawRowPanelCell(ACol, ARow, ARect, State))
    return;
  if (Area.HorzType == hctIndicatorEh) {
    DrawIndicatorCell(ACol, ARow, ARect, State);
    return;
  }
  // With grouping, a data row may be a group row or a group footer, so the grouped drawing is
  // asked before the row is treated as a record.
  if (Area.VertType == vctDataEh && DrawGroupedDataCell(ACol, ARow, AreaRow, ARect, State))
    return;
  TColumnEh* Column = GridColumn(ACol);
  switch (Area.VertType) {
    case vctFooterEh:
      DrawFooterCell(AreaCol, AreaRow, Column, ARect, State);
      break;
    case vctDataEh:
      if (Column)
        DrawColumnDataCell({ACol, ARow}, {AreaCol, AreaRow}, Column, ARect, State);
      else {
        // A data cell without a column is filled with the grid's colour, so that nothing of an
        // earlier paint stays there.
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ARect);
      }
      break;
    case vctSubTitleEh:
      DrawSubTitleCell(ACol, ARow, Column, ARect, State);
      break;
    default:
      DrawTitleCell(ACol, ARow, Column, ARect, State);
      break;
  }
}

// The row's colour when odd and even rows differ and the dataset numbers its
// records; the column's colour otherwise.
static TColor RowBackground(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  TDataSet* DS = Grid->DataLink()->DataSet();
  // A colour given to the column itself wins over the striping. Otherwise record 3 gets
  // OddRowColor and record 4 EvenRowColor. The record number is the one being read, so this has to
  // be called inside WithRowRecord, as DrawColumnDataCell does.
  if (Column->Color() != Grid->Color() || Grid->OddRowColor() == Grid->EvenRowColor() || !DS || !DS->IsSequenced())
    return Column->Color();
  return DS->RecNo() % 2 != 0 ? Grid->OddRowColor() : Grid->EvenRowColor();
}

void TCustomDBGridEh::DrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column, TRect ARect,
                                         TGridDrawState State)
{
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Column->Color());
  // A row past the records, or a grid whose data is closed, gets the plain column colour and
  // raises no events.
  const bool HasRecord = DataLink()->Active() && AreaCell.Y >= 0 && AreaCell.Y < InstantReadRecordCount();
  if (!HasRecord) {
    C->FillRect(ARect);
    return;
  }
  // The lambda runs with the row's record as the one being read, so field values, RecNo and the
  // handlers see this row and not the current one. A return inside leaves the lambda, not the
  // method.
  WithRowRecord(AreaCell.Y, [&] {
    // A tree's slots take the left of the first column.
    if (Column == FirstVisibleColumn())
      if (const Integer TreeWidth = GetCellTreeElmentsAreaWidth(); TreeWidth > 0) {
        DrawCellTreeElements(Cell.X, Cell.Y, ARect, State);
        // The tree's width is held to the cell: with 30 pixels of tree in a cell 20 wide, Left
        // stops at Right and the rectangle does not turn inside out.
        ARect.Left = std::min(ARect.Left + TreeWidth, ARect.Right);
      }
    AdjustRowDetailCellRect(Column, Cell, ARect, State);
    TAxisColCellParamsEh* P = GetCurColCellParams();
    Column->FillColCellParams(P);
    // Handlers get a copy of the column's font, so what they change holds for this cell and does
    // not touch the column.
    FCellFont->Assign(Column->Font());
    P->SetFont(FCellFont.get());
    P->SetBackground(RowBackground(this, Column));
    P->SetState(State);
    P->SetCol(Cell.X);
    P->SetRow(Cell.Y);
    P->SetCellRect(ARect);
    P->SetSuppressActiveCellColor(false);
    const bool Is3D = IsCell3D(Cell.X, Cell.Y, State);
    P->SetThe3DRect(Is3D);
    P->SetDrawCellByThemes(IsDrawCellByThemes(Cell.X, Cell.Y, Is3D, {hctDataEh, vctDataEh}, State, AreaCell.Y,
                                              Column->Index()));
    // Handlers change the background through this local variable, so it is written back to the
    // parameters after each of them. The next step then sees the latest colour.
    TColor Background = P->Background();
    // Each handler may free the column or the data, or lay the grid out
    // anew: the cell is drawn no further then.
    const THeld<TColumnEh> Held(Column);
    const auto Lost = [&] { return Held.Gone() || PaintOvertaken(); };
    GetCellParams(Column, P->Font(), Background, State);
    if (Lost())
      return;
    P->SetBackground(Background);
    if (!RaiseEvent(EventHolds(Column), Column->OnGetCellParams, this, Column, P->Font(), Background, State) || Lost())
      return;
    P->SetBackground(Background);
    // The canvas takes the font after both parameter handlers have run, so that the drawing
    // handlers below start from the final one.
    C->Font()->Assign(P->Font());
    // The form's drawing first, then the column's, else the default.
    bool Processed = false;
    if (!RaiseEvent(EventHolds(Column), OnAdvDrawDataCell, this, Cell, AreaCell, Column, ARect, P, Processed) || Lost())
      return;
    if (!Processed &&
        (!RaiseEvent(EventHolds(Column), Column->OnAdvDrawDataCell, this, Cell, AreaCell, Column, ARect, P, Processed) || Lost()))
      return;
    // One flag runs through the whole chain: a form handler that sets it keeps both the column's
    // handler and the default drawing from running.
    if (!Processed)
      DefaultDrawColumnDataCell(Cell, AreaCell, P, ARect, Column);
    if (Lost())
      return;
    DrawDataCellFocusFrame(Cell, ARect, P->State());
  });
}

// The focus frame goes over whatever drew the cell; with whole rows
// selected the frames of a row's cells join into one.
void TCustomDBGridEh::DrawDataCellFocusFrame(TGridCoord Cell, TRect ARect, TGridDrawState State)
{
  const bool RowSelect = FOptions.Contains(dgRowSelect);
  // With row selection each cell of the current row draws its part of the frame, whichever column
  // is current. Otherwise just the focused cell does.
  const bool FocusedCell = RowSelect ? Cell.Y == Row() : State.Contains(gdFocused);
  if (!FocusedCell || !DefaultDrawing() || !Focused() || ComponentState().Contains(csDesigning) ||
      UpdateLock() > 0 || !SelectionDrawParams()->DrawFocusFrame())
    return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  if (!RowSelect) {
    // A themed selection has its own edge, and the frame goes one pixel inside it.
    if (IsDataCellSelectionThemed(Cell.X - FIndicatorOffset, Cell.Y - TopDataOffset(), State))
      ARect.Inflate(-1, -1);
    DrawCellFocusRect(C, ARect, TRect());
    return;
  }
  // The frame is made wider than the cell and then clipped to it, so that its inner sides fall
  // outside. An inner cell from 100 to 150 with column lines gets a frame from 98 to 153, and just
  // the top and bottom edges show. The first cell keeps its left side and the last one its right
  // side.
  TRect Frame = ARect;
  const bool First = Cell.X == FIndicatorOffset;
  const bool Last = Cell.X == LastVisibleGridCol();
  if (FOptions.Contains(dgColLines) && !Last)
    ++Frame.Right;
  if (!First)
    Frame.Left -= 2;
  if (!Last)
    Frame.Right += 2;
  DrawCellFocusRect(C, Frame, ARect);
}

void TCustomDBGridEh::DrawCellFocusRect(TCanvas* ACanvas, TRect ARect, TRect ClipRect)
{
  // An empty clip rectangle means no clipping, which is how the single-cell frame calls this.
  if (ClipRect.IsEmpty()) {
    ACanvas->DrawFocusRect(ARect);
    return;
  }
  // The saved region has to go back to the canvas, or all later cells would be clipped to this
  // one.
  const HRGN Saved = IntersectClipRectEh(ACanvas, ClipRect);
  ACanvas->DrawFocusRect(ARect);
  RestoreClipRegionEh(ACanvas, Saved);
}

void TCustomDBGridEh::DefaultDrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisColCellParamsEh* Params,
                                                TRect AreaRect, TColumnEh* Column)
{
  // This comes before the drawing because it blanks the text and image in Params when the row
  // above holds the same value. Its answer is kept for the line below the cell.
  const bool MergedBelow = HideDuplicateValue(Column, AreaCell.Y, Params);
  // The call names the base class. The virtual DefaultDrawDataCell sends columns back to this
  // method and would recurse without end.
  TCustomDBAxisGridEh::DefaultDrawDataCell(Cell, AreaCell, Column, AreaRect, Params);
  if (OnDrawDataCell && Columns()->State() == csDefault &&
      (!RaiseEvent(EventHolds(Column), OnDrawDataCell, this, AreaRect, Column->Field(), Params->State()) || PaintOvertaken()))
    return;
  if (!RaiseEvent(EventHolds(Column), OnDrawColumnCell, this, AreaRect, AreaCell.X, Column, Params->State()) ||
      PaintOvertaken())
    return;
  // The line is painted over last, after the handlers, so that a handler's own drawing does not
  // bring it back.
  if (MergedBelow && FOptions.Contains(dgRowLines))
    EraseRowLineBelow(AreaRect, Params->Background());
}

void TCustomDBGridEh::DrawColumnDataCellBackground(TGridCoord Cell, TGridCoord AreaCell,
                                                   TAxisColCellParamsEh* Params, TRect AreaRect, TColumnEh* Column)
{
  // Named directly for the same reason as in DefaultDrawColumnDataCell: the virtual method would
  // lead a column straight back here.
  TCustomDBAxisGridEh::DrawDataCellBackground(Cell, AreaCell, Column, AreaRect, Params);
}

void TCustomDBGridEh::DrawColumnDataCellMainContent(TGridCoord Cell, TGridCoord AreaCell, TRect ContentRect,
                                                    TAxisColCellParamsEh* Params, TRect AreaRect,
                                                    TColumnEh* Column)
{
  TCustomDBAxisGridEh::DrawDataCellMainContent(Cell, AreaCell, Column, AreaRect, Params, ContentRect);
}

void TCustomDBGridEh::DefaultDrawDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                          TRect AreaRect, TAxisColCellParamsEh* Params)
{
  // The base grid works with axis bars. This override and the two after it send real columns to
  // the column methods, and any other bar to the inherited drawing.
  if (auto* Column = dynamic_cast<TColumnEh*>(AxisBar))
    DefaultDrawColumnDataCell(Cell, AreaCell, Params, AreaRect, Column);
  else
    inherited::DefaultDrawDataCell(Cell, AreaCell, AxisBar, AreaRect, Params);
}

void TCustomDBGridEh::DrawDataCellBackground(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                             TRect ARect, TAxisColCellParamsEh* Params)
{
  if (auto* Column = dynamic_cast<TColumnEh*>(AxisBar))
    DrawColumnDataCellBackground(Cell, AreaCell, Params, ARect, Column);
  else
    inherited::DrawDataCellBackground(Cell, AreaCell, AxisBar, ARect, Params);
}

void TCustomDBGridEh::DrawDataCellMainContent(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                              TRect CellRect, TAxisColCellParamsEh* Params, TRect ContentRect)
{
  if (auto* Column = dynamic_cast<TColumnEh*>(AxisBar))
    DrawColumnDataCellMainContent(Cell, AreaCell, ContentRect, Params, CellRect, Column);
  else
    inherited::DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params, ContentRect);
}

bool TCustomDBGridEh::IsDrawCellByThemes(Integer ACol, Integer ARow, bool Is3D, TCellAreaTypeEh AreaType,
                                         TGridDrawState State, Integer DataRow, Integer Index)
{
  (void)ACol;
  (void)ARow;
  (void)Is3D;
  (void)State;
  (void)DataRow;
  (void)Index;
  TGridCellFillStyleEh FillStyle;
  // The title test comes first, so the indicator's title cell follows the title's fill style,
  // while its sub-title, data and footer cells follow the indicator's. Data and sub-title cells of
  // ordinary columns are not drawn by themes here.
  if (AreaType.VertType == vctTitleEh)
    FillStyle = FTitleParams->GetActualFillStyle();
  else if (AreaType.HorzType == hctIndicatorEh)
    FillStyle = FIndicatorParams->GetActualFillStyle();
  else if (AreaType.VertType == vctFooterEh)
    FillStyle = FFooterParams->GetActualFillStyle();
  else
    return false;
  return FillStyle == cfstThemedEh && ((FStyle && FStyle->IsCustomStyleActive()) || ThemesEnabledVistaOrLaterEh());
}

bool TCustomDBGridEh::IsTitleThemedFill()
{
  return FTitleParams->GetActualFillStyle() == cfstThemedEh && StyleThemesEnabledEh();
}

bool TCustomDBGridEh::GetSelectedCellColors(Integer ACol, Integer ARow, Integer Index, Integer DataRow,
                                            TCellAreaTypeEh AreaType, TGridDrawState State, bool Selected,
                                            TColor& AColor, TFont* AFont)
{
  // With a style the answer is the style's alone, also for cells that are not selected. The
  // colours below serve a grid without one.
  if (FStyle)
    return FStyle->HighlightNonDataCellColor(this, ACol, ARow, Index, DataRow, AreaType, State, Selected, AColor,
                                             AFont);
  if (!Selected)
    return false;
  const bool Fixed = (AreaType.HorzType == hctIndicatorEh && AreaType.VertType != vctAboveFooterEh) ||
                     (AreaType.HorzType == hctDataEh &&
                      (AreaType.VertType == vctTitleEh || AreaType.VertType == vctSubTitleEh));
  // A selected title or indicator cell looks the same with and without the focus. Other cells turn
  // to the button face when the focus is elsewhere, and their font colour then stays as it was.
  if (Fixed) {
    AColor = MixColorsByFactorEh(TColor(RGB(64, 64, 64)), clHighlight, 63);
    AFont->SetColor(clWhite);
  } else if (ContainsFocus()) {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Hidden duplicates.

void TColumnEh::SetHideDuplicates(bool Value)
{
  if (Value == FHideDuplicates)
    return;
  FHideDuplicates = Value;
  Changed(false);
}

// Compares a row's value with that of the row above or below. Each test that cannot be made, such
// as a neighbour outside the records, answers false, so the value stays visible.
bool TCustomDBGridEh::CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow, bool CheckPrevRow,
                                                 const String& Text)
{
  const Integer Other = DataRow + (CheckPrevRow ? -1 : 1);
  if (Other < 0 || Other >= InstantReadRecordCount())
    return false;
  // A row scrolled out above is not compared: the top row shows its value.
  if (CheckPrevRow && Other < TopRow() - TopDataOffset())
    return false;
  // Group rows and footers part the records around them.
  if (IsGroupingWorks()) {
    TGridGroupDataTreeEh* Tree = FDataGrouping->GroupDataTree();
    // With grouping, DataRow counts the visible items of the group tree, so either item may be a
    // group row. Equal values on both sides of one are not duplicates.
    if (Tree->FlatVisibleItem(DataRow)->NodeType() != dntDataSetRecordEh ||
        Tree->FlatVisibleItem(Other)->NodeType() != dntDataSetRecordEh)
      return false;
  }
  // The handler may free the column, the grid or the data: nothing is
  // compared then.
  bool Lost = false;
  const auto ValueOf = [&](const String& CellText) {
    Variant V = CellText;
    // The handler may replace the text by another value to compare. Once Lost is set, the short
    // circuit keeps the handler from being raised again.
    Lost = Lost || !RaiseEvent(EventHolds(Column), Column->OnGetHideDuplicatesValue, this, Column, V);
    return V;
  };
  const Variant Mine = ValueOf(Text);
  if (Lost)
    return false;
  Variant Theirs;
  // The neighbour's text has to be taken while its record is the one being read. Outside this call
  // the column would give another row's text.
  WithRowRecord(Other, [&] { Theirs = ValueOf(Column->DisplayText()); });
  if (Lost)
    return false;
  // Without a handler the displayed texts are compared, so two values that a format shows alike
  // count as equal. With a handler its values are compared as variants.
  if (!Column->OnGetHideDuplicatesValue)
    return Mine.AsString() == Theirs.AsString();
  // Nulls are settled before the variants are compared: two nulls are duplicates, and a null and a
  // value are not.
  if (VarIsNull(Mine) || VarIsNull(Theirs))
    return VarIsNull(Mine) && VarIsNull(Theirs);
  return Mine == Theirs;
}

// The cell's value is blanked when the row above holds the same; answers
// whether the row below does, so that the line between them goes.
bool TCustomDBGridEh::HideDuplicateValue(TColumnEh* Column, Integer DataRow, TAxisColCellParamsEh* P)
{
  if (!Column->HideDuplicates() || P->BlankCell())
    return false;
  // The text is copied before it can be blanked, and both neighbours are compared with the copy.
  // In three equal rows the middle one is therefore blanked and still answers true for the row
  // below.
  const String Text = P->Text();
  const bool Below = CheckColumnDuplicateValues(Column, DataRow, false, Text);
  if (CheckColumnDuplicateValues(Column, DataRow, true, Text)) {
    P->SetText(String());
    P->SetImageIndex(-1);
  }
  return Below;
}

void TCustomDBGridEh::EraseRowLineBelow(const TRect& ARect, TColor Background)
{
  TBrush* Brush = Canvas()->Brush();
  const TColor Saved = Brush->Color();
  Brush->SetColor(Background);
  // The strip starts at the cell's Bottom, so it lies outside the cell, on the row line. With
  // Bottom at 40 and a line one pixel wide, pixel row 40 is filled.
  Canvas()->FillRect(TRect(ARect.Left, ARect.Bottom, ARect.Right, ARect.Bottom + GridLineWidth()));
  Brush->SetColor(Saved);
}

// For handlers that draw the cell themselves and want the standard content
// in it: the background, then the column's text, check box, image or picture.
void TCustomDBGridEh::DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                            TGridDrawState State)
{
  (void)DataCol;
  (void)State;
  if (!Column)
    return;
  TCanvas* C = Canvas();
  TRect R = Rect;
  // A raised data cell keeps its frame.
  const bool Raised = FOptionsEh.Contains(dghData3D);
  if (Raised)
    R.Inflate(-1, -1);
  // The raised frame has already taken one pixel, so the margin drops from 2 to 1 and the text
  // stays in the same place across. A flat grid takes one more off the vertical margin: 1 for a
  // plain cell, 0 for a raised one.
  const Integer DX = Raised ? 1 : 2;
  const Integer DY = Flat() ? DX - 1 : DX;
  // The fill uses whatever brush colour the canvas holds, so the caller's background is kept.
  C->FillRect(R);
  switch (Column->GetBarType()) {
    case ctCheckboxes: {
      TRect Box = R;
      CenterCheckBoxRect(Box);
      DrawCheckBox(C, Box, Column->CheckboxState(), Flat());
      break;
    }
    case ctKeyImageList:
      if (Column->ImageList())
        DrawCellImage(Column->ImageList(), nullptr, R, taCenter, 0, Column->GetImageIndex(), R, C);
      break;
    case ctGraphicData:
      DrawCellPicture(C, Column, 1.0, false, R);
      break;
    default: {
      String Text = Column->DisplayText();
      const Integer DataRow = InstantReadDataRow();
      // The row comes from the record being read, so the duplicate is hidden here too, as in the
      // default drawing. Just the row above matters, since no line is erased.
      if (Column->HideDuplicates() && CheckColumnDuplicateValues(Column, DataRow, true, Text))
        Text.clear();
      WriteCellText(Column, C, R, false, DX, DY, Text, Column->Alignment(), Column->Layout(), Column->WordWrap(),
                    Column->EndEllipsis(), 0, 0, false);
      break;
    }
  }
}

// The field's display text in its alignment, two pixels in from the left
// (three from the right) and from the top, clipped to the rectangle.
void TCustomDBGridEh::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State)
{
  (void)State;
  TCanvas* C = Canvas();
  // Without a field the cell is still cleared by TextRect, with an empty text aligned to the left.
  const String Text = Field ? Field->DisplayText() : String();
  Integer Left = Rect.Left + 2;
  switch (Field ? Field->Alignment() : taLeftJustify) {
    case taRightJustify:
      // Right-aligned text starts at the right edge less its width and three pixels: a cell ending
      // at 100 with a text of 30 starts at 67. A text wider than the cell begins left of it and is
      // clipped.
      Left = Rect.Right - C->TextWidth(Text) - 3;
      break;
    case taCenter:
      Left = Rect.Left + (Rect.Width() - C->TextWidth(Text)) / 2;
      break;
    default:
      break;
  }
  C->TextRect(Rect, Left, Rect.Top + 2, Text);
}

// The shared style decides a data cell's selection colours.
bool TCustomDBGridEh::HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value,
                                             TGridDrawState State, TColor& AColor, TFont* AFont)
{
  if (!FStyle)
    return inherited::HighlightDataCellColor(AreaCol, AreaRow, Value, State, AColor, AFont);
  // The style works with grid coordinates as well as data coordinates, so both pairs are passed.
  // The selection test needs the grid pair.
  const Integer ACol = DataColToGridCol(AreaCol);
  const Integer ARow = AreaRow + TopDataOffset();
  return FStyle->HighlightDataCellColor(this, ACol, ARow, AreaCol, AreaRow, Value, State, IsCellSelected(ACol, ARow),
                                        AColor, AFont);
}

void TCustomDBGridEh::DrawTitleSortMarker(TCanvas* ACanvas, TColumnEh* Column, TSortMarkerEh Marker, TPoint Centre)
{
  const TSortMarkerStyleEh MarkerStyle = FTitleParams->SortMarkerStyle();
  // Without a style (after the unit's end) no marker shows.
  if (!FStyle)
    return;
  const TSize S = FStyle->GetSortMarkerSize(ACanvas, MarkerStyle);
  // The right and bottom edges come from the left and top plus the full size, so an odd size loses
  // nothing to the halving: a width of 9 centred at 50 gives 46 to 55.
  const TRect R(Centre.X - S.cx / 2, Centre.Y - S.cy / 2, Centre.X - S.cx / 2 + S.cx, Centre.Y - S.cy / 2 + S.cy);
  FStyle->DrawSortMarker(ACanvas, MarkerStyle, Column, Marker, false, R);
}

// Collects what a title needs for drawing into TitleState, in layers: the column's title or the
// grid's defaults, then the handlers, then the selection colours. The column is read from
// TitleState, so InitParams has to run before this.
void TCustomDBGridEh::FillTitleCellDrawParams(Integer ACol, Integer ARow, Integer Index, Integer DataRow,
                                              TRect ARect, TGridDrawState State, TCellAreaTypeEh AreaType,
                                              TDBGridDrawTitleCellParamsEh* TitleState)
{
  TDBGridDrawTitleCellParamsEh& T = *TitleState;
  // A negative index means a title without a column. Any column and node left in the state are
  // cleared, so that the later steps do not draw them.
  TColumnEh* Column = Index >= 0 ? T.FColumn : nullptr;
  if (!Column) {
    T.FColumn = nullptr;
    T.FMultiTitleNode = nullptr;
  }
  T.FDraw3DBorder = IsCell3D(ACol, ARow, State);
  T.FDrawByThemes = IsDrawCellByThemes(ACol, ARow, T.FDraw3DBorder, AreaType, State, DataRow, Index);
  T.FDrawByThemesOverLines = T.FDrawByThemes && FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonEh;
  if (Column) {
    T.FColor = Column->Title()->Color();
    T.FFont->Assign(Column->Title()->Font());
    T.FAlignment = Column->Title()->Alignment();
    T.FSortMarker = Column->Title()->SortMarker();
    T.FOrientation = Column->Title()->Orientation();
    T.FEndEllipsis = Column->Title()->EndEllipsis();
  } else {
    T.FColor = FTitleParams->Color();
    T.FFont->Assign(FTitleParams->Font());
    T.FAlignment = taCenter;
    T.FSortMarker = smNoneEh;
    T.FOrientation = tohHorizontal;
    T.FEndEllipsis = false;
  }
  T.FSecondColor = FTitleParams->SecondColor();
  // A custom style brings its own fill, so no second colour is passed on for a gradient.
  if (FStyle && FStyle->IsCustomStyleActive())
    T.FSecondColor = clNone;
  // Just the column under a pressed button looks pressed, and not while the grid is in another
  // state such as a drag.
  T.FDown = Column && FPressed && FDBGridEhState == dgsNormal && FPressedDataCol == Column->Index();
  // With multi-level titles the node holds the part of the caption that belongs to the lowest
  // level, so its text is taken instead of the whole caption.
  T.FText = !Column ? String() : T.FMultiTitleNode ? T.FMultiTitleNode->Text() : Column->Title()->Caption();
  T.FDrawSortIndex = true;
  T.FDrawFilterButton = InTitleFilterButtonShown(Column, State);
  if (Column && Column->Field() && (OnGetBtnParams || FCenter)) {
    // The form's handler sees the title before the behaviour object and
    // has the last word after it.
    // A handler that frees the column leaves the title to the paint's
    // caller, which draws no further.
    if (!RaiseEvent(EventHolds(Column), OnGetBtnParams, this, Column, T.FDown, T.FSortMarker, T.FColor, T.FFont.get()))
      return;
    if (FCenter)
      FCenter->GetTitleParams(this, Column, T.FFont.get(), T.FColor, T.FSortMarker, T.FDown);
    if (!RaiseEvent(EventHolds(Column), OnGetBtnParams, this, Column, T.FDown, T.FSortMarker, T.FColor, T.FFont.get()))
      return;
  }
  T.FCellMultiSelected = Column && IsCellSelected(ACol, ARow);
  // This runs after the handlers, so the colours of a selected title replace those that a handler
  // chose.
  T.FHighlight = Column && GetSelectedCellColors(ACol, ARow, Index, DataRow, AreaType, State, T.FCellMultiSelected,
                                                 T.FColor, T.FFont.get());
  // A title given its own height or lines, or one of multi-level titles, may
  // hold several lines: it wraps and centres them.
  T.FWordWrap = IsUseMultiTitle() || TitleHeight() != 0 || TitleLines() != 0;
  T.FLayout = T.FWordWrap ? tlCenter : tlTop;
  T.FVertBorderInFillStyle = FTitleParams->BorderInFillStyle();
  T.FHorzBorderInFillStyle = false;
  T.FMultiTitle = FTitleParams->MultiTitle();
  T.FCellState = State;
  // The frame of a raised title takes one pixel, so the text margin is one less there.
  T.FForeXDataOffset = T.FDraw3DBorder ? 1 : 2;
  T.FForeYDataOffset = T.FForeXDataOffset;
  T.FForeInsideRect = ARect;
}

void TCustomDBGridEh::FillSuperTitleDrawParams(TRect ARect, TDBGridMultiTitleNodeEh* Node, bool Reset,
                                               TDBGridDrawTitleCellParamsEh* TitleState)
{
  TDBGridDrawTitleCellParamsEh& T = *TitleState;
  if (Reset) {
    // The state object is shared with the column titles. Filling it for index -1 first clears what
    // the last column left in it, such as its sort marker, highlight and filter button, before the
    // caption's own values go in.
    FillTitleCellDrawParams(-1, 0, -1, -1, TRect(), TGridDrawState{gdFixed}, TCellAreaTypeEh{hctDataEh, vctTitleEh},
                            TitleState);
    T.FDown = false;
  }
  T.FColumn = nullptr;
  T.FMultiTitleNode = Node;
  T.FColor = FTitleParams->Color();
  T.FFont->Assign(FTitleParams->Font());
  T.FAlignment = taCenter;
  T.FSecondColor = FTitleParams->SecondColor();
  T.FText = Node->Text();
  T.FForeInsideRect = ARect;
  // A caption over several columns is centred and wrapped, never cut short.
  T.FForeXDataOffset = 2;
  T.FForeYDataOffset = 2;
  T.FWordWrap = true;
  T.FLayout = tlCenter;
  T.FEndEllipsis = false;
  T.FHorzBorderInFillStyle = false;
}

void TCustomDBGridEh::GetTitleParams(TDBGridDrawTitleCellParamsEh* TitleState)
{
  RaiseEvent(EventHolds(), OnGetTitleParams, this, TitleState);
}

void TCustomDBGridEh::DefaultDrawTitleCell(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState)
{
  DrawTitleCellBackground(Canvas, ARect, TitleState);
  DrawTitleCellForeground(Canvas, ARect, TitleState);
}

// The shared style fills a title by the title parameters' fill style, with
// its frame and its border lines; a caption over several columns is flat.
void TCustomDBGridEh::DrawTitleCellBackground(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState)
{
  TDBGridDrawTitleCellParamsEh& T = *TitleState;
  Canvas->Brush()->SetColor(T.FColor);
  // A caption spanning several columns has a node but no column. It is filled flat even when there
  // is a style.
  if (!FStyle || (!T.FColumn && T.FMultiTitleNode)) {
    Canvas->FillRect(ARect);
    return;
  }
  TDBGridDrawFixedStateEh S;
  S.FillStyle = FTitleParams->GetActualFillStyle();
  S.FillColor = T.FColor;
  // The second colour is passed when it was stored; otherwise clDefault goes to the style.
  S.StartGradientColor = FTitleParams->SecondColorStored() ? FTitleParams->SecondColor() : clDefault;
  S.Pressed = T.FDown;
  S.HotTrack = T.FCellState.Contains(gdHotTrack);
  S.The3DRect = FOptionsEh.Contains(dghFixed3D);
  S.HorzBorderInFillStyle = FTitleParams->BorderInFillStyle() && FTitleParams->HorzLines();
  S.VertBorderInFillStyle = FTitleParams->BorderInFillStyle() && FTitleParams->VertLines();
  S.HorzLineColor = FTitleParams->GetHorzLineColor();
  S.VertLineColor = FTitleParams->GetVertLineColor();
  // The font colour goes in as the title's own and is read back after the drawing, as the style
  // may have put its own text colour there.
  S.FontColor = FTitleParams->Font()->Color();
  TRect Inside;
  FStyle->DrawFixedCellBackground(this, Canvas, ARect, true, Inside, T.FCellState, S);
  // A custom style gives the titles its own text colour.
  if (FStyle->IsCustomStyleActive())
    T.FFont->SetColor(S.FontColor);
}

void TCustomDBGridEh::DrawTitleCellForeground(TCanvas* Canvas, TRect ARect, TDBGridDrawTitleCellParamsEh* TitleState)
{
  TDBGridDrawTitleCellParamsEh& T = *TitleState;
  // A title with neither column nor node also takes this way, and DrawColumnTitleForeground
  // returns at once for it. The cells past the last column thus show a background and nothing
  // else.
  if (T.FColumn || !T.FMultiTitleNode) {
    DrawColumnTitleForeground(Canvas, T.FColumn, TitleState, ARect);
    return;
  }
  Canvas->Font()->Assign(T.FFont.get());
  WriteCellText(Canvas, T.FForeInsideRect, false, T.FForeXDataOffset, T.FForeYDataOffset, T.FText, T.FAlignment,
                T.FLayout, T.FWordWrap, T.FEndEllipsis, 0, 0, UseRightToLeftAlignment(), !T.FWordWrap);
}

void TCustomDBGridEh::DrawColumnTitleForeground(TCanvas* Canvas, TColumnEh* Column,
                                                TDBGridDrawTitleCellParamsEh* TitleState, TRect ARect)
{
  if (!Column)
    return;
  TDBGridDrawTitleCellParamsEh& T = *TitleState;
  TRect TextRect = T.FForeInsideRect;
  TCustomImageList* Images = FTitleParams->Images();
  const bool HasImage = Images && Column->Title()->ImageIndex() >= 0;
  const bool ImageOnly = HasImage && !Column->Title()->ShowImageAndText();
  // Just a title that shows an image alone claims room against the marker. Text may shrink to
  // nothing, so its reserve is zero.
  const Integer ReservedWidth = ImageOnly ? Images->Width() : 0;

  // A title that may hold several lines is pressed deeper than a one-line one.
  const Integer Pressed = !T.FDown ? 0 : IsUseMultiTitle() || TitleHeight() != 0 || TitleLines() != 0 ? 2 : 1;

  // The filter button takes the right end, the marker stands before it.
  TRect FilterButtonRect;
  if (T.FDrawFilterButton) {
    FilterButtonRect = CalcTitleFilterButtonRect(Column, ARect);
    TextRect.Right = std::min(TextRect.Right, FilterButtonRect.Left);
  }
  // The marker's room at the right end; too narrow a title gives it back,
  // first the marker's part, then the index's.
  const Integer MarkerRight = TextRect.Right;
  bool DrawMarker = T.FSortMarker != smNoneEh;
  bool DrawIndex = false;
  String IndexText;
  Integer IndexWidth = 0;
  if (DrawMarker) {
    TextRect.Right -= 16;
    // A sort number says something when more than one column is marked, so a single sorted column
    // shows just its marker.
    if (T.FDrawSortIndex && FSortMarkedColumns.size() > 1 && Column->Title()->SortIndex() > 0) {
      IndexText = String::number(Column->Title()->SortIndex());
      // The index font has to be on the canvas before the number is measured. The title's font
      // comes back further down.
      AssignSortIndexFont(Canvas->Font());
      IndexWidth = Canvas->TextWidth(IndexText);
      DrawIndex = true;
    }
    // The 16 pixels come back in two parts. With a title 20 wide, an image of 16 and an index of
    // 6, 4 pixels are left; returning 14 - 6 gives 12, still too few, and returning 6 + 2 gives
    // 20, the full width. The marker is given up at the first part and the index at the second.
    if (TextRect.Width() < ReservedWidth) {
      TextRect.Right += 14 - IndexWidth;
      DrawMarker = false;
      if (TextRect.Width() < ReservedWidth) {
        TextRect.Right += IndexWidth + 2;
        DrawIndex = false;
      }
    }
  }

  Canvas->Font()->Assign(T.FFont.get());
  Canvas->Brush()->SetColor(T.FColor);
  if (HasImage) {
    TRect ImageRect = TextRect;
    if (!ImageOnly) {
      ImageRect.Right = std::min(TextRect.Right, TextRect.Left + Images->Width() + 1);
      // The text starts where the image ends, so the two do not overlap. The image's part is cut
      // at the text's right edge in a narrow title.
      TextRect.Left = ImageRect.Right;
    }
    // An image that touches the cell's left edge moves two pixels when pressed, even where the
    // text moves by one.
    const Integer Shift = Pressed > 0 && ImageRect.Left == ARect.Left ? 2 : Pressed;
    ImageRect.Offset(Shift, Shift);
    const TAlignment ImageAlignment = T.FMultiTitleNode || !ImageOnly ? taCenter : T.FAlignment;
    DrawImageInRectEh(Images, nullptr, Canvas, ImageRect, Column->Title()->ImageIndex(), 0, 0, ImageAlignment,
                      ImageRect, 1.0, true);
  }
  if (!ImageOnly) {
    TextRect.Offset(Pressed, Pressed);
    WriteCellText(Canvas, TextRect, false, 2, 2, T.FText, T.FAlignment, T.FLayout, T.FWordWrap, T.FEndEllipsis, 0,
                  0, UseRightToLeftAlignment(), !T.FWordWrap);
  }
  if (T.FDrawFilterButton) {
    DrawInTitleFilterButton(Canvas, Column, FilterButtonRect, T.FCellState);
    // The filter button's drawing may leave its own font and colour on the canvas, so the title's
    // are set again for what follows.
    Canvas->Font()->Assign(T.FFont.get());
    Canvas->Brush()->SetColor(T.FColor);
  }
  if (!DrawMarker && !DrawIndex)
    return;

  // The marker stands right-aligned before the index, centred in the height.
  const TSize MarkerSize = FStyle ? FStyle->GetSortMarkerSize(Canvas, FTitleParams->SortMarkerStyle()) : TSize();
  // Counted from the right: with MarkerRight at 100, a marker of 8 and an index of 6, X is 84. The
  // marker takes 84 to 92 and the index starts at 92, with the two spare pixels at its end.
  const Integer X = MarkerRight + Pressed - MarkerSize.cx - IndexWidth - 2;
  const Integer CY = (ARect.Top + ARect.Bottom) / 2;
  if (DrawMarker)
    DrawTitleSortMarker(Canvas, Column, T.FSortMarker, TPoint(X + MarkerSize.cx / 2, CY));
  if (DrawIndex) {
    AssignSortIndexFont(Canvas->Font());
    Canvas->Font()->SetColor(T.FHighlight ? clWhite
                                          : MixColorsByFactorEh(GridLineColors()->GetDarkColor(), cl3DDkShadow, 128));
    WriteCellText(Canvas, TRect(X + MarkerSize.cx, ARect.Top, MarkerRight + Pressed, ARect.Bottom), false, 0, 0,
                  IndexText, taLeftJustify, tlCenter, false, false, 0, 0, false, true);
    Canvas->Font()->Assign(T.FFont.get());
  }
}

void TCustomDBGridEh::DrawTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect, TGridDrawState State)
{
  TCanvas* C = Canvas();
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // Sub-title and above-footer rows are drawn like titles but are no titles
  // to the form's handlers.
  const bool TitleRow = Area.VertType == vctTitleEh;
  TDBGridDrawTitleCellParamsEh* T = FTitleCellDrawState.get();
  TDBGridMultiTitleNodeEh* Leaf = Column && IsUseMultiTitle() ? ColumnLeaf(Column->Index()) : nullptr;
  // One state object serves all titles, so it is set up anew for each cell before it is filled.
  T->InitParams(Column, Leaf);
  TRect R = ARect;
  if (Leaf) {
    // The leaf keeps the part below its parents, with its own right line
    // drawn by the grid whatever the handlers do.
    R = TitleLeafRect(Column, ARect);
    // The line is drawn at R.Right, the pixel that TitleLeafRect has kept free of the leaf when
    // column lines are on.
    if (FOptions.Contains(dgColLines)) {
      C->Pen()->SetColor(GridLineColors()->GetDarkColor());
      C->MoveTo(R.Right, R.Top);
      C->LineTo(R.Right, R.Bottom + 1);
    }
  }
  // The handlers may free the column or change the grid: the title is
  // drawn no further then.
  const THeld<TColumnEh> Held(Column);
  const auto Lost = [&] { return (Column && Held.Gone()) || PaintOvertaken(); };
  FillTitleCellDrawParams(ACol, ARow, Column ? Column->Index() : -1, AreaRow, R, State, Area, T);
  if (Lost())
    return;
  bool Processed = false;
  if (TitleRow) {
    GetTitleParams(T);
    if (Lost())
      return;
    // The title's font and colour go on the canvas before OnDrawTitleCell, so that a handler
    // drawing the title itself starts with them.
    C->Font()->Assign(T->FFont.get());
    C->Brush()->SetColor(T->FColor);
    if (!RaiseEvent(EventHolds(this), OnDrawTitleCell, this, C, Processed, T, R) || Lost())
      return;
  }
  if (!Processed)
    DefaultDrawTitleCell(C, R, T);
  // The parents follow the leaf and are drawn whether or not a handler took over the leaf's own
  // drawing.
  if (Leaf)
    DrawSuperTitles(Column, ARect);
}

// The part of a column's title cell its leaf keeps below the parent captions;
// with column lines it ends one pixel short for the leaf's right line.
TRect TCustomDBGridEh::TitleLeafRect(TColumnEh* Column, TRect ARect)
{
  const TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(Column->Index());
  Integer Top = ARect.Top;
  // The walk stops at the first node that is no super-title, which keeps the root of the tree out
  // of the sum.
  for (const TDBGridMultiTitleNodeEh* N = Leaf->GetParent(); N && N->FNodeType == gmtnSuperTitleEh; N = N->GetParent())
    Top += N->FHeight;
  // The lower of two tops is used: the one below the parents and the one that the leaf's own
  // height gives. In a cell from 0 to 60 with a parent of 20 and a leaf of 41 both are 20; a leaf
  // of 30 would start at 31.
  ARect.Top = std::max(Top, ARect.Bottom - Leaf->FHeight + 1);
  if (FOptions.Contains(dgColLines))
    --ARect.Right;
  return ARect;
}

namespace {

// Goes down the tree depth first, so the leaves come out in the order of the nodes' items.
// DrawSuperTitles needs that order to tell the columns left of its own from those right of it.
void CollectLeaves(const TDBGridMultiTitleNodeEh* Node, std::vector<const TDBGridMultiTitleNodeEh*>& Leaves)
{
  if (Node->FNodeType == gmtnColumnTitleEh)
    Leaves.push_back(Node);
  for (Integer I = 0; I < Node->Count(); ++I)
    CollectLeaves(Node->GetItem(I), Leaves);
}

} // namespace

// The parent captions above a column's leaf, each drawn once a paint across
// the columns it spans; their lines are the grid's, drawn even when a
// handler drew the caption itself.
void TCustomDBGridEh::DrawSuperTitles(TColumnEh* Column, TRect CellRect)
{
  TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(Column->Index());
  std::vector<TDBGridMultiTitleNodeEh*> Chain;
  // Parents are put in at the front while walking up, so the outermost caption comes first and is
  // drawn at the top.
  for (TDBGridMultiTitleNodeEh* N = Leaf->GetParent(); N && N->FNodeType == gmtnSuperTitleEh; N = N->GetParent())
    Chain.insert(Chain.begin(), N);
  TCanvas* C = Canvas();
  const bool Lines = FOptions.Contains(dgColLines);
  const bool HorzLines = FOptions.Contains(dgRowLines);
  const TColor LineColor = GridLineColors()->GetDarkColor();
  TDBGridDrawTitleCellParamsEh* T = FTitleCellDrawState.get();
  Integer Top = CellRect.Top;
  for (TDBGridMultiTitleNodeEh* Super : Chain) {
    const Integer Bottom = Top + Super->FHeight - 1;
    // The first column painted under a caption draws all of it, and the others skip it. Paint
    // clears the marks before each pass, or the caption would be missing from the next one.
    if (!Super->FDrawn) {
      Super->FDrawn = true;
      std::vector<const TDBGridMultiTitleNodeEh*> Leaves;
      CollectLeaves(Super, Leaves);
      // The rectangle starts as this column's cell and grows by the widths of the other leaves.
      // With widths 50, 60 and 70 and the second cell at 100 to 160, the caption runs from 50 to
      // 230, even where parts of it lie out of view.
      TRect R(CellRect.Left, Top, CellRect.Right, Bottom);
      bool Before = true;
      for (const TDBGridMultiTitleNodeEh* L : Leaves) {
        if (L == Leaf) {
          Before = false;
          continue;
        }
        const Integer W = ColWidths(DataColToGridCol(L->FColumn->Index()));
        if (Before)
          R.Left -= W;
        else
          R.Right += W;
      }
      TRect TextRect = R;
      // The text keeps clear of the pixel that the right line takes.
      TextRect.Right -= Lines ? 1 : 0;
      FillSuperTitleDrawParams(TextRect, Super, true, T);
      // The handlers may change the grid under the paint: it draws no more then.
      GetTitleParams(T);
      if (PaintOvertaken())
        return;
      C->Font()->Assign(T->FFont.get());
      C->Brush()->SetColor(T->FColor);
      bool Processed = false;
      if (!RaiseEvent(EventHolds(), OnDrawTitleCell, this, C, Processed, T, R) || PaintOvertaken())
        return;
      if (!Processed)
        DefaultDrawTitleCell(C, R, T);
      // The lines come after the handler and the default drawing, since either may fill the whole
      // rectangle and cover them.
      C->Pen()->SetColor(LineColor);
      if (HorzLines) {
        C->MoveTo(R.Left, Bottom);
        C->LineTo(R.Right, Bottom);
      }
      if (Lines) {
        C->MoveTo(R.Right - 1, R.Top);
        C->LineTo(R.Right - 1, Bottom + 1);
      }
    }
    // The top moves down for a skipped caption as well, so the next level has its right place
    // whichever column draws it.
    Top = Bottom + 1;
  }
}

void TCustomDBGridEh::Paint()
{
  // While loading, the ready picture stands in for the cells, so no records are read and no
  // drawing events are raised.
  if (FShowingLoadingMode && FLoadingModeBitmap) {
    Canvas()->Draw(0, 0, FLoadingModeBitmap.get());
    return;
  }
  // Both marks belong to a single pass and are cleared before the cells are drawn: without this,
  // multi-column captions and group rows would count as drawn already.
  FHeadTree->ClearDrawn();
  FDrawnGroupList.clear();
  inherited::Paint();
  if (FEmptyDataInfo && FEmptyDataInfo->Showing())
    FEmptyDataInfo->PaintEmptyDataInfo();
}

// ---------------------------------------------------------------------------
// Loading overlay.

void TCustomDBGridEh::StartLoadingStatus(const String& LoadingCaption, Integer RenderDuration, bool ShowCaption)
{
  FLoadingModeText = LoadingCaption.isEmpty() ? GridLibLanguageConsts()->GridLoadingModeTextEh() : LoadingCaption;
  FLoadingShowText = ShowCaption;
  // Starts are counted, and FinishLoadingStatus takes the overlay away at the last matching call.
  ++FLoadingModeCallCount;
  if (RenderDuration < 0)
    RenderDuration = FStyle ? FStyle->StartLoadingStatusRenderDuration() : 300;
  // A nested start dims what is shown, the overlay included, once more.
  std::unique_ptr<TBitmap> Shown = LoadingModeGridImage();
  std::unique_ptr<TBitmap> Overlay = LoadingModeOverlay(Shown.get());
  // The bitmap has to exist before the cross-fade, which paints its frames into it and does
  // nothing without it.
  if (!FLoadingModeBitmap)
    FLoadingModeBitmap = std::make_unique<TBitmap>();
  LoadingModeCrossFade(Shown.get(), Overlay.get(), RenderDuration);
  // The fade ends just short of the full overlay, or is skipped altogether, so the finished
  // picture is put in place here.
  FLoadingModeBitmap->Assign(Overlay.get());
  FShowingLoadingMode = true;
  Repaint();
}

void TCustomDBGridEh::FinishLoadingStatus(Integer RenderDuration)
{
  // A finish without a start is refused before the count changes, so the count does not go below
  // zero.
  if (FLoadingModeCallCount == 0)
    throw Exception(QStringLiteral("FinishLoadingStatus occurred before StartLoadingStatus"));
  // An inner finish just lowers the count: the overlay and its caption stay until the outer one.
  if (--FLoadingModeCallCount > 0)
    return;
  if (RenderDuration < 0)
    RenderDuration = FStyle ? FStyle->FinishLoadingStatusRenderDuration() : 500;
  if (RenderDuration > 1 && HandleAllocated()) {
    TBitmap Overlay;
    // The cross-fade overwrites FLoadingModeBitmap with every frame, so it needs its own copy of
    // the overlay to fade from.
    Overlay.Assign(FLoadingModeBitmap.get());
    // With the flag off, Paint draws the real cells into the picture; it goes on again at once so
    // that the screen keeps the overlay until the fade begins.
    FShowingLoadingMode = false;
    std::unique_ptr<TBitmap> Fresh = LoadingModeGridImage();
    FShowingLoadingMode = true;
    LoadingModeCrossFade(&Overlay, Fresh.get(), RenderDuration);
  }
  // The flag and the bitmap go before Repaint, which then draws the cells themselves.
  FShowingLoadingMode = false;
  FLoadingModeBitmap.reset();
  Repaint();
  UpdateScrollBars();
}

// The client area as the grid paints it now; none without a window.
std::unique_ptr<TBitmap> TCustomDBGridEh::LoadingModeGridImage()
{
  if (!HandleAllocated() || ClientWidth() <= 0 || ClientHeight() <= 0)
    return nullptr;
  auto Shot = std::make_unique<TBitmap>();
  Shot->SetSize(ClientWidth(), ClientHeight());
  // The control is painted whole; its border is left outside the picture.
  const TPoint Client = ClientOrigin();
  // The offset is the outer corner less the client corner in screen coordinates, so it is zero or
  // negative. With the control at 100 and its client area at 102, painting starts at -2 and the
  // border falls outside the bitmap.
  const TPoint Outer = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : Client;
  PaintTo(Shot->Canvas()->Handle(), Outer.X - Client.X, Outer.Y - Client.Y);
  return Shot;
}

// Gray under the grid's picture at alpha 102, and the caption in a framed
// box in the middle.
std::unique_ptr<TBitmap> TCustomDBGridEh::LoadingModeOverlay(TBitmap* Shown)
{
  auto Result = std::make_unique<TBitmap>();
  // At least one pixel each way, so that a grid without any client area still gets a valid bitmap.
  Result->SetSize(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
  TCanvas* C = Result->Canvas();
  C->Brush()->SetColor(TColor(0x808080));
  C->FillRect(TRect(0, 0, Result->Width(), Result->Height()));
  if (Shown) {
    BLENDFUNCTION Blend;
    // An alpha of 102 out of 255 keeps 40 percent of the grid's picture over 60 percent gray.
    Blend.SourceConstantAlpha = 102;
    AlphaBlend(C->Handle(), 0, 0, Shown->Width(), Shown->Height(), Shown->Canvas()->Handle(), 0, 0, Shown->Width(),
               Shown->Height(), Blend);
  }
  if (FLoadingShowText && !FLoadingModeText.isEmpty()) {
    C->Font()->Assign(Font());
    const TSize Extent = C->TextExtent(FLoadingModeText);
    TRect Box(0, 0, Extent.cx, Extent.cy + 2);
    // The box is centred and then grown by 5 on each side. In a picture of 300 by 200, a text of
    // 80 by 16 gives a box of 80 by 18 at (110, 91), and after growing it runs from (105, 86) to
    // (195, 114).
    OffsetRect(Box, (Result->Width() - Extent.cx) / 2, (Result->Height() - Extent.cy - 2) / 2);
    InflateRect(Box, 5, 5);
    const TColor Back = ColorToRGB(Color());
    const TColor Fore = ColorToRGB(Font()->Color());
    C->Brush()->SetColor(Back);
    C->Pen()->SetColor(MixColorsByFactorEh(Fore, Back, 128));
    C->Rectangle(TRect(Box.Left - 1, Box.Top - 1, Box.Right, Box.Bottom));
    // The box is filled already, so the caption is written without a background of its own.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(Fore);
    TRect TextBox = Box;
    String Text = FLoadingModeText;
    C->TextRect(TextBox, Text, {tfCenter, tfVerticalCenter, tfSingleLine});
  }
  return Result;
}

// Frames from one picture to the other over RenderDuration milliseconds,
// each frame painted before the next is made.
void TCustomDBGridEh::LoadingModeCrossFade(TBitmap* From, TBitmap* To, Integer RenderDuration)
{
  // A missing picture or a duration of one or less means no fade. Callers put the final state in
  // place themselves and do not depend on any frame having been shown.
  if (RenderDuration <= 1 || !HandleAllocated() || !From || !To || !FLoadingModeBitmap)
    return;
  const Cardinal Start = GetTickCount();
  const TColor Window = ColorToRGB(clWindow);
  Integer T = 1;
  Integer Frames = 0;
  const bool WasShowing = FShowingLoadingMode;
  // The flag goes back to its old value even when a repaint throws. It has to be on during the
  // loop, because Paint shows the frames just in that mode.
  ScopeExit Restore([&] { FShowingLoadingMode = WasShowing; });
  FShowingLoadingMode = true;
  TBitmap Frame;
  Frame.SetSize(To->Width(), To->Height());
  while (T < RenderDuration) {
    // A is the weight of the new picture, from 0 to 255. Halfway, at 150 of 300 milliseconds, it
    // is 128, and the old picture gets the remaining 127.
    const Integer A = Integer(std::lround(255.0 * T / RenderDuration));
    TCanvas* C = Frame.Canvas();
    C->Brush()->SetColor(Window);
    // Both pictures are blended onto the window colour, so the frame is cleared first; otherwise
    // the frame before would show through.
    C->FillRect(TRect(0, 0, Frame.Width(), Frame.Height()));
    BLENDFUNCTION Blend;
    Blend.SourceConstantAlpha = Byte(255 - A);
    AlphaBlend(C->Handle(), 0, 0, From->Width(), From->Height(), From->Canvas()->Handle(), 0, 0, From->Width(),
               From->Height(), Blend);
    Blend.SourceConstantAlpha = Byte(A);
    AlphaBlend(C->Handle(), 0, 0, To->Width(), To->Height(), To->Canvas()->Handle(), 0, 0, To->Width(), To->Height(),
               Blend);
    FLoadingModeBitmap->Assign(&Frame);
    Repaint();
    ++Frames;
    // The step is the average time a frame has taken so far, so a slow machine shows fewer frames
    // in about the same time: 3 frames in 60 milliseconds give a step of 20. The minimum of 1
    // makes sure that the loop ends.
    T += std::max<Integer>(1, Integer(std::lround(double(GetTickCount() - Start) / Frames)));
  }
}

void TCustomDBGridEh::DrawIndicatorCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  (void)ACol;
  (void)State;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FIndicatorParams->Color());
  DrawFixedCellBackground(C, GetFixedCellDrawStyle(), ARect, false, false, TRect(), clDefault);
  if (FOptionsEh.Contains(dghFixed3D))
    DrawCell3DFrame(C, ARect, false, true, true, Flat());
  // Without open data there are no records to number or mark, so the cell keeps just its
  // background and frame.
  if (!DataLink()->Active())
    return;
  TDataSet* DS = DataLink()->DataSet();
  const bool ShowRecNo = FOptionsEh.Contains(dghShowRecNo);
  const auto WriteNumberText = [&](TRect R, const String& Text, TColor Ink) {
    if (Text.isEmpty())
      return;
    C->Font()->Assign(Font());
    C->Font()->SetColor(Ink);
    // One point smaller than the grid's font, but not below 1.
    C->Font()->SetSize(std::max(C->Font()->Size() - 1, 1));
    C->Brush()->SetStyle(bsClear);
    WriteCellText(C, R, false, 0, 2, Text, taCenter, tlTop, false, false, 0, 0, false, true);
    C->Brush()->SetStyle(bsSolid);
  };
  // The record count under the numbers, in the first footer row.
  if (ARow == RowCount() && ShowRecNo) {
    // The navigator shows the count already.
    const TDBGridEhScrollBarPanel* Extra = HorzScrollBar()->ExtraPanel();
    if (Extra->Visible() && Extra->VisibleItems().Contains(gsbiRecordsInfoEh))
      return;
    const Integer Count = DS->RecordCount();
    // The count is left out while a record is being inserted and for an empty dataset. Either way
    // the cell is finished, as a footer has no row marks.
    if (Count >= 1 && DS->State() != dsInsert)
      WriteNumberText(ARect, String::number(Count), Font()->Color());
    return;
  }
  if (ARow < TopDataOffset() || ARow >= RowCount())
    return;
  const Integer DataRow = ARow - TopDataOffset();
  // Rows below the last record get the background alone.
  if (DataRow >= InstantReadRecordCount())
    return;
  const bool Current = IsInstantReadCurrentRow(DataRow);
  // The glyph's room is 11 pixels, 9 beside record numbers, and none when dgIndicator is off. Zero
  // also keeps the glyph from being drawn at the end.
  const Integer GlyphWidth = FOptions.Contains(dgIndicator) ? (ShowRecNo ? 9 : 11) : 0;
  Integer RecNo = 0;
  bool Selected = false;
  // A group row or footer stands for no record: only "all" selects it.
  TGroupDataTreeNodeEh* Node = nullptr;
  bool RecordRow = true;
  // The row's values are copied into locals while its record is being read, because the drawing
  // that follows runs outside that call.
  WithRowRecord(DataRow, [&] {
    Node = InstantReadCurDataNode();
    // No node means that the rows are not grouped, and then each row is a record. So when
    // RecordRow is false Node is set, and the check box code below may use it without a test.
    RecordRow = !Node || Node->NodeType() == dntDataSetRecordEh;
    if (RecordRow) {
      RecNo = DS->RecNo();
      Selected = IndicatorRowSelected();
    } else
      Selected = FSelection->SelectionType() == gstAll;
  });
  DrawIndicatorRowBackground(ARect, Current, Selected);
  // The check boxes sit left of the state glyph's area, the numbers left of them.
  const Integer CheckRight = ARect.Right - (FOptions.Contains(dgIndicator) ? 11 : 0);
  if (FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) && FRowselCheckboxesWidth > 0 &&
      (RecordRow || Node->NodeType() == dntDataGroupEh)) {
    TRect Box(CheckRight - FRowselCheckboxesWidth, ARect.Top, CheckRight, ARect.Bottom);
    CenterCheckBoxRect(Box);
    const TCheckBoxStateEh Children = RecordRow ? cbUncheckedEh : Node->ChildSelectionState();
    if (RecordRow || Children == cbUncheckedEh) {
      DrawCheckBox(C, Box, Selected ? cbChecked : cbUnchecked, Flat());
    } else {
      // A group with selected records: a box behind the box of its state.
      DrawCheckBox(C, TRect(Box.Left + 1, Box.Top + 1, Box.Right + 1, Box.Bottom + 1), cbUnchecked, Flat());
      DrawCheckBox(C, TRect(Box.Left - 1, Box.Top - 1, Box.Right - 1, Box.Bottom - 1),
                   Children == cbCheckedEh ? cbChecked : cbGrayed, Flat());
    }
  }
  if (ShowRecNo && RecordRow) {
    const bool Inserting = Current && DS->State() == dsInsert;
    // A record being inserted has no number yet, so its row shows none.
    const String Text =
      Inserting ? String() : DBGridEhRecNoText(RecNo, FIndicatorParams->RecNoShowStep(), DS->RecordCount(), Current);
    TColor Back = clNone, Ink = Font()->Color();
    if (Selected)
      IndicatorSelectedColors(Back, Ink);
    // Areas are laid out from the right: glyph, check box, number. With the cell ending at 60, a
    // check box column of 16 and the indicator on, the box starts at 33 and the number ends there.
    // Without check boxes the number ends at 51, before the glyph.
    const Integer NumbersRight = FRowselCheckboxesWidth > 0 ? CheckRight - FRowselCheckboxesWidth : ARect.Right - GlyphWidth;
    WriteNumberText(TRect(ARect.Left, ARect.Top, NumbersRight, ARect.Bottom), Text, Ink);
  }
  if (GlyphWidth == 0 || !Current)
    return;
  // A selected row's arrow is the light one; an incremental search shows its own.
  Integer Index = Selected ? 1 : (FInplaceSearching ? 4 : 0);
  // Editing and inserting come after the selection and the search and replace their index, so an
  // edited row shows the pen even when it is selected.
  switch (DS->State()) {
    case dsEdit:
      Index = 2;
      break;
    case dsInsert:
      Index = 3;
      break;
    default:
      break;
  }
  // Without numbers the glyph has the whole cell to be centred in.
  const TRect GlyphRect(ShowRecNo ? ARect.Right - GlyphWidth : ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  DrawIndicatorStateGlyph(Index, 0, 0, GlyphRect);
  // Notes the grid row that the current row's glyph was last drawn in.
  FSelRow = ARow;
}

// Whether the record being read is among the selected ones.
bool TCustomDBGridEh::IndicatorRowSelected()
{
  const TDBGridEhSelectionType Kind = FSelection->SelectionType();
  // With bookmarks the row's own record is looked up, so this has to be called while that record
  // is being read.
  return Kind == gstAll || (Kind == gstRecordBookmarks && RowRecordSelected());
}

// The colours of a selected indicator cell: the style's, else dark grey
// toward the highlight with white numbers.
void TCustomDBGridEh::IndicatorSelectedColors(TColor& Back, TColor& Ink)
{
  // A spare font catches the colour that GetSelectedCellColors sets, so the grid's own font is not
  // changed. Back starts as the indicator's colour in case the style leaves it alone.
  TFont* Probe = DummiFont();
  Probe->Assign(Font());
  Back = FIndicatorParams->Color();
  GetSelectedCellColors(0, 0, -1, 0, {hctIndicatorEh, vctDataEh}, {}, true, Back, Probe);
  Ink = Probe->Color();
}

// A selected row in the selected colours; the current row a tenth darker
// where themes draw the indicator.
void TCustomDBGridEh::DrawIndicatorRowBackground(TRect ARect, bool Current, bool Selected)
{
  TColor Back = FIndicatorParams->Color();
  TColor Ink = clNone;
  if (Selected)
    IndicatorSelectedColors(Back, Ink);
  else if (Current && StyleThemesEnabledEh())
    Back = MixColorsByFactorEh(Back, clBlack, 25);
  else
    return;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Back);
  // In 3D the fill stays one pixel inside, so that the frame drawn before it is not covered.
  C->FillRect(FOptionsEh.Contains(dghFixed3D) ? TRect(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1)
                                               : ARect);
}

String DBGridEhRecNoText(Integer RecNo, Integer Step, Integer RecordCount, bool Current)
{
  if (RecNo < 1)
    return String();
  // A step below one would divide by zero: every number shows then.
  const Integer S = std::max(Step, 1);
  // With a step of 10, record 20 shows its number, 15 a dash and 13 a dot. The first, the last and
  // the current record show their numbers whatever the step.
  if (RecNo % S == 0 || RecNo == 1 || RecNo == RecordCount || Current)
    return String::number(RecNo);
  // Just an even step has a middle record: with a step of 5 there is no dash.
  if (S % 2 == 0 && RecNo % S == S / 2)
    return QStringLiteral("-");
  return QString(QChar(0x00B7));
}

// The glyphs are drawn, not taken from images: an arrow for browsing (light
// for all selected, coloured for a search), a pen for editing, a star for a
// new record.
void TCustomDBGridEh::DrawIndicatorStateGlyph(Integer Index, Integer OffsetX, Integer OffsetY, TRect ARect)
{
  TCanvas* C = Canvas();
  const Integer CX = (ARect.Left + ARect.Right) / 2 + OffsetX;
  // The centre sits one pixel lower than the middle of the cell, for all the glyphs alike.
  const Integer CY = (ARect.Top + ARect.Bottom) / 2 + OffsetY + 1;
  const bool Themed = StyleThemesEnabledEh();
  if (Index == 2 || Index == 3) {
    const TColor Ink = Themed ? cl3DDkShadow : clBtnText;
    C->Brush()->SetColor(Ink);
    if (Index == 2) {
      // An upright pen with its nib.
      C->FillRect(TRect(CX - 1, CY - 5, CX + 1, CY + 3));
      C->FillRect(TRect(CX - 2, CY - 5, CX + 2, CY - 4));
      C->FillRect(TRect(CX, CY + 3, CX + 1, CY + 5));
    } else {
      C->FillRect(TRect(CX - 3, CY - 1, CX + 4, CY + 1));
      C->FillRect(TRect(CX - 1, CY - 4, CX + 1, CY + 4));
      // The star is an upright cross with two single pixels added along each diagonal, at
      // distances 1 and 2.
      for (Integer D = 1; D <= 2; ++D) {
        C->FillRect(TRect(CX - 1 - D, CY - 1 - D, CX - D, CY - D));
        C->FillRect(TRect(CX + D, CY - 1 - D, CX + D + 1, CY - D));
        C->FillRect(TRect(CX - 1 - D, CY + D, CX - D, CY + D + 1));
        C->FillRect(TRect(CX + D, CY + D, CX + D + 1, CY + D + 1));
      }
    }
    return;
  }
  // A right-pointing arrow, ten rows high and at most five pixels wide.
  std::vector<TPoint> Lines;
  for (Integer K = 0; K < 10; ++K) {
    // The widths run 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, which gives the arrow its point at the middle
    // rows. Each row is stored as a start and an end point, the form that DrawGradientLinesEh
    // takes.
    const Integer W = std::min({K + 1, 10 - K, 5});
    Lines.emplace_back(0, K);
    Lines.emplace_back(W, K);
  }
  TColor From = cl3DDkShadow;
  TColor To = MixColorsByPercentEh(cl3DDkShadow, clBlack, 30);
  // White serves a selected row and the hot colour a search. Without themes the arrow is plain
  // button text, and in all other cases it runs from dark to darker.
  if (Index == 1) {
    From = clWhite;
    To = MixColorsByPercentEh(clWhite, clBlack, 7);
  } else if (Index == 4) {
    From = To = clHotLight;
  } else if (!Themed) {
    From = To = clBtnText;
  }
  DrawGradientLinesEh(C, TPoint(CX - 2, CY - 5), Lines, From, To);
}

// Rows of a downward triangle, the widest first, as line pairs.
static std::vector<TPoint> DownTriangleLines(std::initializer_list<Integer> Widths)
{
  std::vector<TPoint> Lines;
  // The list must not be empty, and its first width has to be the largest, as each row is centred
  // below it. Widths 8, 6, 4 and 2 start at 0, 1, 2 and 3.
  const Integer Widest = *Widths.begin();
  Integer Row = 0;
  for (Integer W : Widths) {
    const Integer Left = (Widest - W) / 2;
    Lines.emplace_back(Left, Row);
    Lines.emplace_back(Left + W, Row);
    ++Row;
  }
  return Lines;
}

void TCustomDBGridEh::DrawIndicatorTitleDropDownSign(bool Pressed, TRect ARect)
{
  // In a lower rectangle the sign would have no room around its four rows, so it is left out.
  if (ARect.Height() < 7)
    return;
  const std::vector<TPoint> Lines = DownTriangleLines({8, 6, 4, 2});
  // The origin is the centre less half the triangle's size: 4 of its 8 pixels across and 2 of its
  // 4 rows.
  const TPoint Origin((ARect.Left + ARect.Right) / 2 - 4, (ARect.Top + ARect.Bottom) / 2 - 2);
  if (Pressed)
    DrawGradientLinesEh(Canvas(), Origin, Lines, clWhite, MixColorsByPercentEh(clWhite, clBlack, 7));
  else
    DrawGradientLinesEh(Canvas(), Origin, Lines, cl3DDkShadow, MixColorsByPercentEh(cl3DDkShadow, clBlack, 30));
}

void TCustomDBGridEh::DrawDownArrowGlyph(TRect ARect, bool Light)
{
  const TColor Dark = GridLineParams()->GetDarkColor();
  // Each width stands twice, so this triangle is as high as it is wide, 6 by 6, and its origin
  // lies 3 pixels from the centre both ways.
  const std::vector<TPoint> Lines = DownTriangleLines({6, 6, 4, 4, 2, 2});
  const TPoint Origin((ARect.Left + ARect.Right) / 2 - 3, (ARect.Top + ARect.Bottom) / 2 - 3);
  if (Light)
    DrawGradientLinesEh(Canvas(), Origin, Lines, clWhite, MixColorsByPercentEh(clWhite, Dark, 7));
  else
    DrawGradientLinesEh(Canvas(), Origin, Lines, Dark, MixColorsByPercentEh(Dark, clBlack, 30));
}

void TCustomDBGridEh::DrawCellSearchHitCount(const String& Text, TRect ARect, TColor Color, Integer FontSize,
                                             TFont* AFont)
{
  TCanvas* C = Canvas();
  C->Font()->Assign(AFont);
  C->Font()->SetSize(FontSize);
  C->Brush()->SetColor(Color);
  // The 4 extra pixels are a margin of 2 on each side of the text. The box hangs from the top
  // right corner, so a wide text grows to the left.
  const Integer W = C->TextWidth(Text) + 4;
  const Integer H = C->TextHeight(Text) + 4;
  const TRect Box(ARect.Right - W, ARect.Top, ARect.Right, ARect.Top + H);
  C->FillRect(Box);
  C->TextOut(Box.Left + 2, Box.Top + 2, Text);
}

void TCustomDBGridEh::CenterCheckBoxRect(TRect& ARect)
{
  const TSize Size = CheckBoxGlyphSizeEh();
  // The box is no larger than the room it is centred in. A glyph of 13 in a cell of 40 by 20 lands
  // at (13, 3), and one in a cell 10 wide shrinks to 10. The caller's rectangle is replaced by the
  // result.
  const Integer W = std::min(Integer(Size.cx), ARect.Width());
  const Integer H = std::min(Integer(Size.cy), ARect.Height());
  const Integer L = ARect.Left + (ARect.Width() - W) / 2;
  const Integer T = ARect.Top + (ARect.Height() - H) / 2;
  ARect = TRect(L, T, L + W, T + H);
}

void TCustomDBGridEh::DrawThemedCellHighlight(TRect ARect, TColumnEh* Column)
{
  (void)Column;
  if (!StyleThemesEnabledEh() || ARect.IsEmpty())
    return;
  TCustomStyleServices* Services = StyleServices();
  const TThemedElementDetails Details = Services->GetElementDetails(ContainsFocus() ? tmPopupItemHot : tmPopupItemNormal);
  Services->DrawElement(Canvas()->Handle(), Details, ARect, &ARect);
}

// ---------------------------------------------------------------------------
// Themed selection of data cells.

static bool IsDataCell(TCustomDBGridEh* Grid, Integer ACol, Integer ARow)
{
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = Grid->GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  return Area.HorzType == hctDataEh && Area.VertType == vctDataEh;
}

bool TCustomDBGridEh::IsDataCellSelectionThemed(Integer AreaCol, Integer AreaRow, TGridDrawState State)
{
  // The base class is named directly, because the override of IsCellSelectionThemed sends data
  // cells here and would call back without end. Data coordinates go back to grid coordinates for
  // it.
  return TCustomGridEh::IsCellSelectionThemed(DataColToGridCol(AreaCol), AreaRow + TopDataOffset(), State);
}

// Picks the theme element for a selection style and answers false when there is nothing to draw,
// which the caller takes as its sign to stop.
bool TCustomDBGridEh::GetThemedSelectionElementDetails(TGridSelectionDrawStyleEh Style, TGridDrawState State,
                                                       TThemedElementDetails& Details)
{
  TCustomStyleServices* Services = StyleServices();
  const bool Selected = State.Contains(gdSelected);
  const bool Focused = State.Contains(gdFocused);
  if (Style == gsdsListViewThemedEh) {
    // The list style has two looks: the full one for a selected or focused cell while the grid has
    // the focus, and the pale one otherwise. A cell that is merely current gets the pale one.
    if ((Selected || Focused) && IsFocusWithin()) {
      Details = Services->GetElementDetails(tlListItemSelected);
      return true;
    }
    if (Selected || Focused || State.Contains(gdCurrent)) {
      Details = Services->GetElementDetails(tlListItemSelectedNotFocus);
      return true;
    }
    return false;
  }
  if (Style == gsdsGridThemedEh) {
    Details = Services->GetElementDetails(tgCellSelected);
    return true;
  }
  return false;
}

void TCustomDBGridEh::DrawDataCellThemedSelection(TGridCoord Cell, TGridCoord AreaCell, TGridDrawState State,
                                                  TRect ARect)
{
  (void)AreaCell;
  TThemedElementDetails Details;
  if (!GetThemedSelectionElementDetails(SelectionDrawParams()->GetActualSelectionStyle(), State, Details))
    return;
  // In row-select mode the cells of a row overlap so that they read as one
  // band; the clip keeps each to its own cell.
  TRect Band = ARect;
  TRect Clip = ARect;
  if (FOptions.Contains(dgRowSelect)) {
    // The band runs 10 pixels past each inner edge, so that the element's rounded or bordered ends
    // are cut off by the clip. A middle cell from 100 to 150 draws from 90 to 160. The row's first
    // cell keeps its left end, and the last its right end unless the row extends into the empty
    // space.
    if (Cell.X > FIndicatorOffset)
      Band.Left -= 10;
    if (Cell.X < ColCount() - 1 || GridLineParams()->HorzEmptySpaceStyle() == deshExtendGridWideSpaceEh)
      Band.Right += 10;
    // Where no line is drawn at the right, the clip takes in that one pixel, so no gap shows
    // between neighbouring cells.
    if (!CellBorderVisible(Cell.X, Cell.Y, cbtRightEh))
      Clip.Right += 1;
  }
  HRGN Saved = IntersectClipRectEh(Canvas(), Clip);
  // The clip region is restored on each way out, so the cells that follow are not held to this
  // one.
  ScopeExit Restore([&] { RestoreClipRegionEh(Canvas(), Saved); });
  StyleServices()->DrawElement(Canvas()->Handle(), Details, Band, &Clip);
  // The handle's objects were the style's while it drew.
  if (CustomStyleActiveEh())
    Canvas()->Refresh();
}

bool TCustomDBGridEh::IsCellSelectionThemed(Integer ACol, Integer ARow, TGridDrawState State)
{
  // Just cells where both area kinds are data go the data way; titles, indicator and footer cells
  // keep the inherited answer.
  if (!IsDataCell(this, ACol, ARow))
    return inherited::IsCellSelectionThemed(ACol, ARow, State);
  return IsDataCellSelectionThemed(GridColToDataCol(ACol), ARow - TopDataOffset(), State);
}

void TCustomDBGridEh::DrawCellThemedSelection(Integer ACol, Integer ARow, TGridDrawState State, TRect ARect)
{
  if (!IsDataCell(this, ACol, ARow)) {
    inherited::DrawCellThemedSelection(ACol, ARow, State, ARect);
    return;
  }
  DrawDataCellThemedSelection({ACol, ARow}, {GridColToDataCol(ACol), ARow - TopDataOffset()}, State, ARect);
}

// ---------------------------------------------------------------------------
// Footers.

void TCustomDBGridEh::InvalidateFooter()
{
  if (!HandleAllocated())
    return;
  const Integer Footers = GetFullFooterRowCount();
  // The footers are the last rows of the full count: with 12 rows in all and 2 footers, rows 10
  // and 11 are repainted. The test below covers a start that would fall under zero.
  for (Integer R = GetFullRowCount() - Footers; R < GetFullRowCount(); ++R)
    if (R >= 0)
      InvalidateRow(R);
}

// Gives the text of one footer cell by the footer's kind. Whatever cannot be shown, such as closed
// data or a null field, comes out as an empty string and not as an error, since this is called
// while painting.
String TCustomDBGridEh::GetFooterValue(Integer Row, TColumnEh* Column)
{
  TColumnFooterEh* Footer = Column->UsedFooter(Row);
  TDataSet* DS = DataLink()->DataSet();
  switch (Footer->ValueType()) {
    case fvtSum:
    case fvtAvg:
    case fvtCount:
      return GetFooterTotalText(Footer, Column);
    case fvtFieldValue: {
      if (!DS || !DS->Active() || Footer->FieldName().isEmpty())
        return String();
      // A field the query no longer has shows nothing: painting that raised
      // would raise again on every repaint.
      TField* F = DS->FindField(Footer->FieldName());
      if (!F || F->IsNull())
        return String();
      // A format is for numbers and moments; any other value shows its text.
      const bool Formatted = IsNumericFieldEh(F) || dynamic_cast<TNumericField*>(F) || dynamic_cast<TDateTimeField*>(F);
      // A display format is applied when one is set and the field is numeric or a date or time.
      // Otherwise the field's own text stands.
      if (Footer->DisplayFormat().isEmpty() || !Formatted)
        return F->DisplayText();
      return FormatFieldTextEh(F, Footer->DisplayFormat());
    }
    case fvtStaticText:
      return Footer->Value();
    case fvtNon:
      break;
  }
  return String();
}

void TCustomDBGridEh::GetFooterParams(Integer DataCol, Integer Row, TColumnEh* Column, TFont* AFont,
                                      TColor& Background, TAlignment& Alignment, TGridDrawState State, String& Text)
{
  RaiseEvent(EventHolds(Column), OnGetFooterParams, this, DataCol, Row, Column, AFont, Background, Alignment, State,
             Text);
}

// A raised footer is inset by a pixel and writes with a margin of one.
void TCustomDBGridEh::WriteFooterCellText(TRect ARect, TColumnEh* Column, TColumnFooterEh* Look, const String& Text,
                                          TAlignment Alignment)
{
  Integer Margin = 2;
  if (FOptionsEh.Contains(dghFooter3D)) {
    Margin = 1;
    if (Flat()) {
      // A flat frame moves just the left and top edges in by a pixel, a raised one all four. The
      // flat footer then also has a vertical margin of 0 where the raised one has 1.
      ++ARect.Left;
      ++ARect.Top;
    } else {
      ARect.Inflate(-1, -1);
    }
  }
  // Wrapping needs both the footer's wish and the grid's permission. Text that does not wrap is
  // written as a single line.
  const bool Wrap = Look->WordWrap() && FAllowWordWrap;
  WriteCellText(Column, Canvas(), ARect, true, Margin, Flat() ? Margin - 1 : Margin, Text, Alignment,
                Column->Layout(), Wrap, Look->EndEllipsis(), 0, 0, !Wrap);
}

void TCustomDBGridEh::DefaultDrawFooterCell(const TRect& Rect, Integer DataCol, Integer Row, TColumnEh* Column,
                                            TGridDrawState State)
{
  String Text = GetFooterValue(Row, Column);
  // The background starts as the brush colour that the canvas holds, which DrawFooterCell has set
  // just before its handlers draw.
  TColor Background = Canvas()->Brush()->Color();
  TAlignment Alignment = Column->Footer()->Alignment();
  GetFooterParams(DataCol, Row, Column, Font(), Background, Alignment, State, Text);
  Canvas()->Brush()->SetColor(Background);
  WriteFooterCellText(Rect, Column, Column->Footer(), Text, Alignment);
}

void TCustomDBGridEh::DrawFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TRect ARect,
                                     TGridDrawState State)
{
  TCanvas* C = Canvas();
  const bool Is3D = FOptionsEh.Contains(dghFooter3D);
  // Added before the handlers are raised, so they see a raised footer as a fixed cell.
  if (Is3D)
    State.Include(gdFixed);
  if (!Column) {
    C->Brush()->SetColor(FFooterParams->GetColor());
    C->FillRect(ARect);
  } else {
    TColumnFooterEh* Footer = Column->UsedFooter(Row);
    C->Font()->Assign(Footer->Font());
    TColor Background = Footer->Color();
    TAlignment Alignment = Footer->Alignment();
    String Text = GetFooterValue(Row, Column);
    // The handler's font changes show in this cell; it may free the column
    // or change the grid, and the cell is drawn no further then.
    const THeld<TColumnEh> Held(Column);
    GetFooterParams(DataCol, Row, Column, C->Font(), Background, Alignment, State, Text);
    if (Held.Gone() || PaintOvertaken())
      return;
    C->Brush()->SetColor(Background);
    // With default drawing off neither background nor text is drawn; OnGetFooterParams has still
    // run, and OnDrawFooterCell at the end can draw the cell.
    if (DefaultDrawing()) {
      C->FillRect(ARect);
      WriteFooterCellText(ARect, Column, Footer, Text, Alignment);
    }
  }
  if (Is3D)
    DrawCell3DFrame(C, ARect, false, true, true, Flat());
  // Raised last, so that whatever the handler draws lies over the text and the frame.
  if (Column)
    RaiseEvent(EventHolds(Column), OnDrawFooterCell, this, DataCol, Row, Column, ARect, State);
}

// ---------------------------------------------------------------------------
// Grid lines: each area draws its lines by its own settings; the outer
// boundary of the cells and the border of the frozen columns are dark.

namespace {

// The darker of two colours, the first when equal; clNone reads as Dark.
TColor DarkerLineColor(TColor A, TColor B, TColor Dark)
{
  if (A == clNone)
    A = Dark;
  if (B == clNone)
    B = Dark;
  // With the unset colours replaced first, the result is clNone only if Dark itself is.
  return DarkerColorEh(A, B);
}

bool IsDarker(TColor A, TColor B)
{
  return LuminanceOfColorEh(A) < LuminanceOfColorEh(B);
}

} // namespace

Integer TCustomDBGridEh::LastVisibleGridCol()
{
  // Hidden columns have no width, so the search from the right passes over them. The result is -1
  // when no column shows, which matches no cell.
  for (Integer C = ColCount() - 1; C >= 0; --C)
    if (ColWidths(C) > 0)
      return C;
  return -1;
}

// Decides colour and visibility of one border in steps: hidden columns first, then the area's own
// rule, then the outer boundary, and last the multi-level titles. A later step overrides an
// earlier one, so their order is part of the rule.
void TCustomDBGridEh::GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType,
                                          bool& IsExtent, TColor& Color, bool& Visible)
{
  const bool Vert = BorderType == cbtLeftEh || BorderType == cbtRightEh;
  // A hidden column draws no vertical line, nor does a group row inside.
  if (Vert && ACol >= 0 && ACol < ColCount() && (ColWidths(ACol) == 0 || GroupRowHidesColumnLine(ACol, ARow))) {
    Visible = false;
    IsExtent = false;
    Color = clNone;
    return;
  }
  // The area rules below set the colour; only titles drawn in fill style
  // keep the plain grid's, which is worked out there alone: every border of
  // every cell comes here.
  Visible = FOptions.Contains(Vert ? dgColLines : dgRowLines);
  IsExtent = true;

  TDBGridLineParamsEh* LP = GridLineParams();
  // Asked for only where a rule needs it: it consults the style and the theme.
  const auto Dark = [LP] { return LP->GetDarkColor(); };
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  const bool InIndicator = Area.HorzType == hctIndicatorEh;
  TDBGridAreaParamsEh& TL = *FTitleParams;
  TDBGridAreaParamsEh& IL = *FIndicatorParams;
  TDBGridAreaParamsEh& FL = *FFooterParams;
  const bool Boundaries = LP->GridBoundaries();
  const bool FirstFooterTop = ARow == RowCount() && BorderType == cbtTopEh;
  const bool LastFooterBottom = ARow == GetFullRowCount() - 1 && BorderType == cbtBottomEh;

  // The area's own rule.
  switch (Area.VertType) {
    case vctTitleEh:
    case vctSubTitleEh:
      // The fill style draws these borders itself, so the grid draws none for the titles except
      // the vertical ones at the indicator. The inherited call is there for its colour alone.
      if (FTitleParams->BorderInFillStyle()) {
        bool PlainExtent = false, PlainVisible = false;
        inherited::GetCellBorderParams(ACol, ARow, BorderType, PlainExtent, Color, PlainVisible);
        Visible = Vert && InIndicator;
        break;
      }
      if (Vert) {
        Color = TL.GetVertLineColor();
        Visible = TL.VertLines();
        if (InIndicator && IL.GetVertLineColor() != clNone && IsDarker(IL.GetHorzLineColor(), Color)) {
          Color = IL.GetVertLineColor();
          Visible = true;
        }
      } else {
        Color = TL.GetHorzLineColor();
        Visible = TL.HorzLines();
      }
      break;
    case vctFooterEh:
    case vctAboveFooterEh:
      if (InIndicator && !Vert && IL.HorzLines()) {
        Color = IL.GetHorzLineColor();
        // The line above the first footer parts it from the data, so it follows the row lines or
        // the boundaries, not the footer's own lines.
        if (FirstFooterTop)
          Visible = FOptions.Contains(dgRowLines) || Boundaries;
        else if (LastFooterBottom)
          Visible = FL.HorzLines();
        else
          Visible = true;
        if (IL.GetVertLineColor() != clNone && IsDarker(IL.GetVertLineColor(), Color))
          Color = IL.GetVertLineColor();
        break;
      }
      if (Vert) {
        Color = FL.GetVertLineColor();
        Visible = FL.VertLines() && Color != clNone;
        if (InIndicator && IL.GetVertLineColor() != clNone && IsDarker(IL.GetHorzLineColor(), Color)) {
          Color = IL.GetVertLineColor();
          Visible = true;
        }
        break;
      }
      Color = FL.GetHorzLineColor();
      Visible = FirstFooterTop ? FOptions.Contains(dgRowLines) || Boundaries : FL.HorzLines() && Color != clNone;
      if ((FirstFooterTop || LastFooterBottom) && FL.GetVertLineColor() != clNone &&
          IsDarker(FL.GetVertLineColor(), Color))
        Color = FL.GetVertLineColor();
      break;
    case vctDataEh:
      if (InIndicator) {
        Color = Vert ? IL.GetVertLineColor() : IL.GetHorzLineColor();
        Visible = (Vert ? IL.VertLines() : IL.HorzLines()) && Color != clNone;
      } else if (Vert && BorderType == cbtRightEh && FixedColCount() > FIndicatorOffset &&
                 ACol == FixedColCount() - 1) {
        // The frozen columns end with a dark line.
        Color = Dark();
        Visible = true;
      } else {
        if (Vert)
          Color = LP->DataVertLines() ? LP->GetDataVertColor() : clNone;
        else
          Color = LP->DataHorzLines() ? LP->GetDataHorzColor() : clNone;
        // In the data area the colour alone decides: lines that are switched off give clNone, and
        // clNone is not drawn.
        Visible = Color != clNone;
      }
      break;
  }

  // The outer boundary: the right end of the last column and the line past it.
  const bool PastEnd = Vert && ACol == ColCount() && BorderType == cbtLeftEh && FOptions.Contains(dgColLines);
  const bool AtLast = Vert && BorderType == cbtRightEh && ACol == LastVisibleGridCol();
  bool Boundary = false;
  if (PastEnd || AtLast) {
    const bool AutoFit = IsAutoFitColWidthsActive();
    switch (Area.VertType) {
      case vctTitleEh:
      case vctSubTitleEh:
        // When column widths fit the client area, the last column already ends at the grid's edge,
        // so without boundaries no closing line is added there.
        if (Boundaries || (!AutoFit && TL.VertLines()) || PastEnd) {
          Color = DarkerLineColor(TL.GetVertLineColor(), TL.GetHorzLineColor(), Dark());
          Boundary = true;
        }
        break;
      case vctDataEh:
        if (Boundaries || PastEnd) {
          const TColor Set = LP->DataBoundaryColor();
          // A boundary colour that was set is used as it is, and clNone hides the line. By default
          // the line is dark when neither data colour was set, takes their shared colour when both
          // are equal, and otherwise the darker of the two.
          if (Set == clDefault) {
            const TColor V = LP->GetDataVertColor();
            const TColor H = LP->GetDataHorzColor();
            if (LP->RawDataVertColor() == clDefault && LP->RawDataHorzColor() == clDefault)
              Color = Dark();
            else if (V == H && V != clNone)
              Color = V;
            else
              Color = DarkerLineColor(V, H, Dark());
            Boundary = true;
          } else if (Set == clNone) {
            Visible = false;
          } else {
            Color = Set;
            Boundary = true;
          }
        }
        break;
      case vctFooterEh:
      case vctAboveFooterEh:
        if (Boundaries || (!AutoFit && FL.HorzLines()) || PastEnd) {
          Color = DarkerLineColor(FL.GetVertLineColor(), FL.GetHorzLineColor(), Dark());
          Boundary = true;
        }
        break;
    }
  }
  // The bottom of the last data row closes the data when nothing fills below.
  if (!Vert && Boundaries && Area.VertType == vctDataEh && BorderType == cbtBottomEh && ARow == RowCount() - 1 &&
      LP->VertEmptySpaceStyle() == dessNonEh) {
    if (InIndicator) {
      Color = Dark();
      Boundary = true;
    } else {
      const TColor Set = LP->DataBoundaryColor();
      const TColor V = LP->GetDataVertColor();
      const TColor H = LP->GetDataHorzColor();
      if (Set == clNone) {
        // Boundary stays false here, so the method goes on to its end with the line hidden.
        Visible = false;
      } else {
        Color = Set != clDefault ? Set : (V != H || V == clNone) ? DarkerLineColor(V, H, Dark()) : Dark();
        Boundary = true;
      }
    }
  }
  // Returning here keeps the outer line of multi-level titles: the rule below would hide it with
  // the other vertical title lines.
  if (Boundary) {
    Visible = Color != clNone;
    IsExtent = true;
    return;
  }
  // Multi-level titles draw their own vertical lines, broken where a
  // super-title spans the columns.
  if (Vert && Area.VertType == vctTitleEh && !InIndicator && IsUseMultiTitle())
    Visible = false;
}

// ---------------------------------------------------------------------------
// In-cell buttons of the data cells.

void TCustomDBGridEh::UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox)
{
  // Rows outside the data have no column here, and that ends in an empty place box, so no buttons
  // are found there.
  TColumnEh* Column = ARow >= TopDataOffset() && ARow < RowCount() ? GridColumn(ACol) : nullptr;
  if (Column && FillRowDetailPlaceBox(ACol, ARow, PlaceBox, Column))
    return;
  // Grouped rows: the first column's content starts after the level boxes.
  if (Column && FExtraFirstColumnWidth > 0 && IsGroupingWorks() && Column == FirstVisibleColumn())
    FillPlaceBox(ACol, ARow, PlaceBox, Column,
                 RemoveCellLinesFromRect(ACol, ARow, TRect(0, 0, std::max(ColWidths(ACol) - FExtraFirstColumnWidth, 0),
                                                           RowHeights(ARow))));
  else if (Column)
    FillPlaceBoxForCell(ACol, ARow, PlaceBox, Column);
  else
    PlaceBox->Clear();
}

void TCustomDBGridEh::DrawPlaceBoxControls(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect CellRect,
                                           TAxisColCellParamsEh* Params)
{
  TInCellPlaceBoxEh* Box = GetCellPlaceBox(Cell.X, Cell.Y);
  if (!Box) {
    // A cell without a place box is all content. The rectangle starts at (0, 0), as the content is
    // placed relative to the cell.
    DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params,
                            TRect(0, 0, CellRect.Width(), CellRect.Height()));
    return;
  }
  for (Integer I = 0; I < Box->ChildCount(); ++I) {
    TInCellPlaceBoxEh* Child = Box->ChildItem(I);
    // A child whose control can draw itself does so. Any other child stands for the cell's
    // content, which then gets just the part the buttons have left over.
    if (auto* Control = dynamic_cast<IInCellControlEh*>(Child->Control()))
      Control->DrawInCell(Canvas(), Cell, AreaCell, AxisBar, CellRect, Params, Child);
    else
      DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params, Child->CtrlClientRect());
  }
}

void TCustomDBGridEh::UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow)
{
  // No column means that the mouse is off the data, and the text bounds of the last cell are
  // cleared so that they do not match there.
  FHotTrackAxisBar = ARow >= TopDataOffset() && ARow < RowCount() ? GridColumn(ACol) : nullptr;
  if (FHotTrackAxisBar)
    UpdateCellTextBoundsForCell(ACol, ARow, FHotTrackAxisBar);
  else
    FMouseCellTextBounds.clear();
}

// ---------------------------------------------------------------------------
// Hot tracking: only the cells whose look changes repaint.

bool TCustomDBGridEh::IsCellHotTrackable(Integer ACol, Integer ARow)
{
  return !FOptionsEh.Contains(dghHotTrack) || (ACol >= 0 && ARow >= 0);
}

void TCustomDBGridEh::UpdateHotTrack(Integer X, Integer Y)
{
  // The old cell is read before the inherited call, which moves the hot cell on. The comparisons
  // below depend on it.
  const TGridCoord Old = HotTrackCell();
  inherited::UpdateHotTrack(X, Y);
  if (LayoutLock() > 0 || UpdateLock() > 0)
    return;
  const TGridCoord New = HotTrackCell();
  const bool InRows = New.Y >= 0 && New.Y < GetFullRowCount();
  if (New == Old && New.X >= FIndicatorOffset && InRows)
    FHotTrackAxisBar = GridColumn(New.X);
  if (IsUseMultiTitle() && New.Y == TitleRowCount() - 1 && New.Y >= 0 && New.X >= FIndicatorOffset) {
    const TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(GridColToDataCol(New.X));
    const TRect R = CalcCellRect(New.X, New.Y);
    // The captions above the leaf fill the upper part of the title. In a cell 60 high with a leaf
    // of 41, the mouse is over them in the first 20 pixels. The cell repaints just when that
    // answer changes.
    const bool Over = Leaf && Y - R.Top < R.Height() - Leaf->FHeight + 1;
    if (Over != FHotTrackMultiTitleOver) {
      FHotTrackMultiTitleOver = Over;
      InvalidateCell(New.X, New.Y);
    }
  } else {
    FHotTrackMultiTitleOver = false;
  }
  // The button under the mouse: its cell repaints when it becomes hot and
  // when it stops being so; a drag cursor keeps it as it is.
  Integer HotButton = -1;
  if (InRows && New.X >= FIndicatorOffset) {
    const TRect R = CellRect(New.X, New.Y, false);
    HotButton = EditButtonIndexAtPos(New.X, New.Y, Y - R.Top, X - R.Left, GridColumn(New.X));
  }
  if (HotButton != FHotTrackEditButton && Screen->Cursor() == crDefault) {
    // The old cell is repainted here if the mouse has left it; if not, the repaint of the new cell
    // below covers it.
    if (FHotTrackEditButton >= 0 && Old.Y >= 0 && Old.Y < GetFullRowCount() && !(Old == New))
      InvalidateCell(Old.X, Old.Y);
    FHotTrackEditButton = HotButton;
    if (InRows)
      InvalidateCell(New.X, New.Y);
  }
  // The title row tells whether the mouse is over it.
  const bool InTitleRow = New.Y == 0 && TitleRowCount() > 0 && New.X >= FIndicatorOffset;
  if (InTitleRow != FMouseInTrackRowRect) {
    FMouseInTrackRowRect = InTitleRow;
    // Filter buttons shown while the mouse is over the titles.
    if (FSTFilter && FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterEh)
      InvalidateTitle();
  }
  // The row follows the mouse: its old and new rows repaint, nothing else.
  if (!FOptionsEh.Contains(dghHotTrack) ||
      !(FOptionsEh.Contains(dghRowHighlight) || FOptions.Contains(dgRowSelect)))
    return;
  // A step between the indicator and the data within one row counts as a change too, though the
  // row is the same. Moves among the data cells of a row repaint nothing.
  const bool Crossed = (Old.X < FIndicatorOffset) != (New.X < FIndicatorOffset);
  if (Old.Y == New.Y && !Crossed)
    return;
  if (Old.Y >= 0 && Old.Y < GetFullRowCount())
    InvalidateRow(Old.Y);
  if (InRows)
    InvalidateRow(New.Y);
}

// ---------------------------------------------------------------------------
// Cursors.

TCursor DBGridEhColumnSelectCursor()
{
  // The static is set at the first call, so the cursor is loaded once and then shared by all
  // grids.
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("DOWNCUREH"));
  return Cursor;
}

TCursor DBGridEhRowSelectCursor(bool RightToLeft)
{
  static const TCursor Right = LoadRegisterCursorEh(QStringLiteral("RIGHTCUREH"));
  static const TCursor Left = LoadRegisterCursorEh(QStringLiteral("LEFTCUREH"));
  return RightToLeft ? Left : Right;
}

// Rows are selected from the indicator, columns from a title's lowest seven
// pixels, links followed with the hand; sizing keeps its split cursor.
TCursor TCustomDBGridEh::GetCursorAtPos(TPoint Pos)
{
  // While something is being dragged or sized, the cursor set for it stays, whatever the mouse
  // passes over.
  if ((GridState() != gsNormalEh || FDBGridEhState != dgsNormal) && Cursor() != crDefault)
    return Cursor();
  if (const TCursor PanelCursor = RowPanelCursorAt(Pos); PanelCursor != crDefault)
    return PanelCursor;
  // Sizing is asked before the selection cursors, since a title's edge and its lowest pixels
  // overlap.
  if (GetSizingStateAt(Pos.X, Pos.Y) == gsColSizingEh)
    return crHSplit;
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  // Without open data or multiple selection, or outside the cells, nothing can be selected from
  // here, so just a link changes the cursor.
  if (!DataLink()->Active() || !FOptions.Contains(dgMultiSelect) || Cell.X < 0 || Cell.Y < 0 ||
      IsSizingStateAt(Pos.X, Pos.Y))
    return IsMouseOverCellLink() ? crHandPoint : inherited::GetCursorAtPos(Pos);
  TDataSet* DS = DataLink()->DataSet();
  const bool DataRow = Cell.Y >= TopDataOffset() && Cell.Y < RowCount();
  // With row check boxes shown, the boxes do the selecting, and the indicator keeps its ordinary
  // cursor.
  if (Cell.X < FIndicatorOffset && DataRow && !DS->IsEmpty() && FAllowedSelections.Contains(gstRecordBookmarks) &&
      !FIndicatorOptions.Contains(gioShowRowselCheckboxesEh))
    return DBGridEhRowSelectCursor(UseRightToLeftAlignment());
  if (Cell.X >= FIndicatorOffset && Cell.Y == 0 && FOptions.Contains(dgTitles) && !FOptions.Contains(dgRowSelect) &&
      FAllowedSelections.Contains(gstColumns)) {
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    // In a title ending at 30, the column cursor shows from 23 downward; above that a click is one
    // on the title.
    if (Pos.Y >= R.Bottom - 7)
      return DBGridEhColumnSelectCursor();
  }
  if (IsMouseOverCellLink())
    return crHandPoint;
  return inherited::GetCursorAtPos(Pos);
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void TCustomDBGridEh::CurrentCellMoved(TGridCoord OldCurrent)
{
  inherited::CurrentCellMoved(OldCurrent);
  if (Row() != OldCurrent.Y)
    PlaceRowDetailPanel();
  if (Col() != OldCurrent.X)
    ColEnter();
  // A layout of the view's rows runs while the dataset changes (a delete
  // under way): the dataset tells the grid where it stands once it is done.
  if (!DataLink()->Active() || FViewLayoutRunning || Row() == OldCurrent.Y || Row() < TopDataOffset())
    return;
  // Compares the grid's row with the dataset's. With Row at 7, data from row 2 and the dataset on
  // data row 3, it moves 2 records forward. When the grid has just followed the dataset the
  // distance is 0 and nothing moves, which keeps the two from chasing each other.
  const Integer Distance = Row() - TopDataOffset() - CurrentDataRow();
  if (Distance != 0)
    MoveBy(Distance);
}

