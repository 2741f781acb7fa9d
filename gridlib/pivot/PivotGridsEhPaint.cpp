// PivotGridsEhPaint.cpp: the pivot grid's painting: colours and fonts per
// cell kind, field names with level glyph, filter button and sort marker,
// axis cells merged over their block, data cells, the group captions kept at
// the top while rows scroll, the no-data note and the loading overlay.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// Shared by the painting code and GetCellContentRect, so the area measured for a tooltip starts
// where the text is really drawn.
constexpr Integer PivotGlyphBoxWidth = 18;

// The style may replace a system colour, so it is asked first; the result is then turned into
// plain RGB, which the colour mixing in this code works on.
TColor PivotStyleColor(TColor Color)
{
  return ColorToRGB(StyleServices()->GetSystemColor(Color));
}

} // namespace

// ---------------------------------------------------------------------------
// Colours and fonts per cell kind.

TPivotGridCellParamsEh::TPivotGridCellParamsEh(TCustomPivotGridEh* AGrid) : FGrid(AGrid)
{
  // One handler serves all five fonts; FontChanged tells them apart by the sender's address, so
  // the font objects must not be replaced later without setting OnChange again.
  for (auto* F : {&FAxisAggregateFont, &FAxisFont, &FDataAggregateFont, &FDataFont, &FFieldNameFont}) {
    *F = std::make_unique<TFont>();
    (*F)->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  }
  // The grid must already have its font here, because DefaultFont reads it through FGrid.
  RefreshDefaultFonts();
}

TPivotGridCellParamsEh::~TPivotGridCellParamsEh() = default;

// Copies the fields directly instead of going through the setters, so the grid is laid out once at
// the end and not after each colour.
void TPivotGridCellParamsEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TPivotGridCellParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FAxisColor = S->FAxisColor;
  FDataAggregateColor = S->FDataAggregateColor;
  FDataColor = S->FDataColor;
  FFieldNameColor = S->FFieldNameColor;
  // The flags are copied before the fonts: a font whose flag is set gets this grid's font in
  // RefreshDefaultFonts below, not the one of the source's grid.
  FParentAxisAggregateFont = S->FParentAxisAggregateFont;
  FParentAxisFont = S->FParentAxisFont;
  FParentDataAggregateFont = S->FParentDataAggregateFont;
  FParentDataFont = S->FParentDataFont;
  FParentFieldNameFont = S->FParentFieldNameFont;
  {
    // Without this guard each font Assign would reach FontChanged, which would clear the parent
    // flag just copied and lay out the grid again.
    FInternalFontSetting = true;
    // The guard is a plain flag, not a counter, so this block ends before RefreshDefaultFonts sets
    // and clears the same flag for itself.
    ScopeExit Done([&] { FInternalFontSetting = false; });
    FAxisAggregateFont->Assign(S->FAxisAggregateFont.get());
    FAxisFont->Assign(S->FAxisFont.get());
    FDataAggregateFont->Assign(S->FDataAggregateFont.get());
    FDataFont->Assign(S->FDataFont.get());
    FFieldNameFont->Assign(S->FFieldNameFont.get());
  }
  RefreshDefaultFonts();
  FGrid->GridSizesChanged();
}

TFont* TPivotGridCellParamsEh::DefaultFont() const
{
  return FGrid->Font();
}

// clDefault stands for "follow the grid", so a later change of the grid's colour shows up without
// anything being stored here.
TColor TPivotGridCellParamsEh::ActualDataColor() const
{
  return FDataColor == clDefault ? FGrid->Color() : FDataColor;
}

TColor TPivotGridCellParamsEh::ActualDataAggregateColor() const
{
  if (FDataAggregateColor != clDefault)
    return FDataAggregateColor;
  // Totals stand out in cream only on white data cells. The comparison is made after ColorToRGB,
  // so a system colour that resolves to white counts as white too; on any other data colour the
  // totals share that colour.
  return ColorToRGB(ActualDataColor()) == TColor(0xFFFFFF) ? clCream : ActualDataColor();
}

TColor TPivotGridCellParamsEh::ActualAxisColor() const
{
  return FAxisColor == clDefault ? FGrid->FixedColor() : FAxisColor;
}

TColor TPivotGridCellParamsEh::ActualFieldNameColor() const
{
  // The default goes through the style and is already RGB, while a colour set by the user is
  // returned as it was stored.
  return FFieldNameColor == clDefault ? PivotStyleColor(clSkyBlue) : FFieldNameColor;
}

// Field is a reference to one of this object's own colour members, so the four setters share one
// test for "no change" and one layout call.
void TPivotGridCellParamsEh::ColorChanged(TColor& Field, TColor Value)
{
  if (Field == Value)
    return;
  Field = Value;
  FGrid->GridSizesChanged();
}

void TPivotGridCellParamsEh::SetAxisColor(TColor Value) { ColorChanged(FAxisColor, Value); }
void TPivotGridCellParamsEh::SetDataAggregateColor(TColor Value) { ColorChanged(FDataAggregateColor, Value); }
void TPivotGridCellParamsEh::SetDataColor(TColor Value) { ColorChanged(FDataColor, Value); }
void TPivotGridCellParamsEh::SetFieldNameColor(TColor Value) { ColorChanged(FFieldNameColor, Value); }

// Turning a flag on overwrites that font with the grid's at once. Turning it off leaves the font
// as it stands, which makes the inherited look the starting point for its own settings.
void TPivotGridCellParamsEh::SetParentFlag(bool& Flag, bool Value)
{
  if (Flag == Value)
    return;
  Flag = Value;
  if (Value)
    RefreshDefaultFonts();
  FGrid->GridSizesChanged();
}

// Copies the grid's font into those fonts whose parent flag is still set and leaves the others
// alone. The constructor, Assign and SetParentFlag all rely on it.
void TPivotGridCellParamsEh::RefreshDefaultFonts()
{
  // The assignments below must not look like changes from outside, or FontChanged would clear the
  // very flags that are being followed.
  FInternalFontSetting = true;
  ScopeExit Done([&] { FInternalFontSetting = false; });
  TFont* Grid = DefaultFont();
  if (FParentAxisAggregateFont) {
    FAxisAggregateFont->Assign(Grid);
    // Bold is added to the style just copied, so an italic grid font gives bold italic totals on
    // the axis.
    FAxisAggregateFont->SetStyle(FAxisAggregateFont->Style() + TFontStyles{fsBold});
  }
  if (FParentAxisFont)
    FAxisFont->Assign(Grid);
  if (FParentDataAggregateFont)
    FDataAggregateFont->Assign(Grid);
  if (FParentDataFont)
    FDataFont->Assign(Grid);
  if (FParentFieldNameFont)
    FFieldNameFont->Assign(Grid);
}

// A font changed from outside no longer follows the grid font.
void TPivotGridCellParamsEh::FontChanged(TObject* Sender)
{
  if (FInternalFontSetting)
    return;
  // The flag is cleared directly and the grid is laid out once below, whichever font has changed.
  if (Sender == FAxisAggregateFont.get())
    FParentAxisAggregateFont = false;
  else if (Sender == FAxisFont.get())
    FParentAxisFont = false;
  else if (Sender == FDataAggregateFont.get())
    FParentDataAggregateFont = false;
  else if (Sender == FDataFont.get())
    FParentDataFont = false;
  else if (Sender == FFieldNameFont.get())
    FParentFieldNameFont = false;
  FGrid->GridSizesChanged();
}

// ---------------------------------------------------------------------------
// The paint pass.

void TCustomPivotGridEh::Paint()
{
  // Both conditions matter: while a snapshot is taken the flag is off, and before the first fade
  // frame there is no bitmap. In either case the real cells have to be painted.
  if (FShowingLoadingMode && FLoadingModeBitmap) {
    const TRect All(0, 0, FLoadingModeSize.cx, FLoadingModeSize.cy);
    Canvas()->CopyRect(All, FLoadingModeBitmap.get(), All);
    return;
  }
  // The list holds the cells covered by a merged neighbour in this pass only; entries left from
  // the last pass would keep those cells from being painted after a scroll.
  FDrawenCellArr.clear();
  inherited::Paint();
  // Drawn after the cells, because the captions are painted over the first visible row.
  DrawRowGroupCaptionsAtTop();
  if (!FPivotDataSource || FPivotDataSource->PivotFields()->Count() == 0)
    DrawDataNotLoadedInfo();
}

// A linear search is enough in kind, as the list is emptied for each pass and takes in only cells
// swallowed by a merge.
bool TCustomPivotGridEh::CellIsDrawn(Integer ACol, Integer ARow) const
{
  return std::find(FDrawenCellArr.begin(), FDrawenCellArr.end(), TGridCoord(ACol, ARow)) != FDrawenCellArr.end();
}

void TCustomPivotGridEh::AddDrawnCell(Integer ACol, Integer ARow)
{
  FDrawenCellArr.push_back(TGridCoord(ACol, ARow));
}

void TCustomPivotGridEh::GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType,
                                             bool& IsExtent, TColor& Color, bool& Visible)
{
  // The base grid decides first; the pivot flags below can hide a line but cannot bring back one
  // the base has switched off.
  inherited::GetCellBorderParams(ACol, ARow, BorderType, IsExtent, Color, Visible);
  // Positions outside the visible pivot array keep the base result, and the test also guards the
  // array lookups that follow.
  if (ACol < 0 || ARow < 0 || ACol >= FFullVisPivotColCount || ARow >= FVisPivotRowCount)
    return;
  if (BorderType == cbtRightEh)
    Visible = Visible && GetVisPivotGridArray(ACol, ARow)->DrawRightLine;
  else if (BorderType == cbtBottomEh)
    Visible = Visible && GetVisPivotGridArray(ACol, ARow)->DrawDownLine;
}

// Sets up a default font and brush, then hands the cell to the painter for its type. The painters
// replace these settings as they need, so nothing a previous cell left on the canvas carries over
// into the plain fills.
void TCustomPivotGridEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  C->Font()->SetColor(FInternalFontColor);
  C->Brush()->SetStyle(bsSolid);
  // Cells past the normal columns or rows take the fixed colour, like headings.
  const bool Contra = ACol >= ColCount() || ARow >= RowCount();
  C->Brush()->SetColor(State.Contains(gdFixed) || Contra ? FInternalFixedColor : FInternalColor);
  // DrawDataCell reports through this whether the theme painted the selection, in which case no
  // focus rectangle is added on top.
  bool SelectionThemed = false;
  if (ACol < FFullVisPivotColCount && ARow < FVisPivotRowCount) {
    TPivotCellEh* Cell = GetVisPivotGridArray(ACol, ARow);
    switch (Cell->CelType()) {
      case sctFieldNameForRowEh:
      case sctFieldNameForColEh:
        DrawFieldNameCell(ACol, ARow, ARect, State, Cell);
        break;
      case sctAxisValueEh:
      case sctValuesColCaptionEh:
        DrawAxisValueCell(ACol, ARow, ARect, State, Cell);
        break;
      case sctDataEh:
      case sctHorzAggregateData:
      case sctVertAggregateData:
        DrawDataCell(ACol, ARow, ARect, State, Cell, SelectionThemed);
        break;
      default:
        C->FillRect(ARect);
    }
  } else {
    C->FillRect(ARect);
  }
  // These are the base grid's own options; the pgo options tested in FOptions are a separate set.
  const TGridOptionsEh GridOptions = inherited::Options();
  // The focus rectangle is left out at design time, with whole-row selection, over a themed
  // selection, and when editing and the permanently shown editor are both switched on.
  if (!ComponentState().Contains(csDesigning) && State.Contains(gdFocused) &&
      !(GridOptions.Contains(goEditingEh) && GridOptions.Contains(goAlwaysShowEditorEh)) &&
      !GridOptions.Contains(goRowSelectEh) && !SelectionThemed)
    C->DrawFocusRect(ARect);
}

void TCustomPivotGridEh::DrawCellText(TRect ARect, const String& Text, TAlignment Alignment)
{
  WriteCellText(Canvas(), ARect, false, 2, 2, Text, Alignment, tlTop, false, false, 0, 0, false, true);
}

void TCustomPivotGridEh::DrawLevelGlyph(TRect ABox, bool Expanded)
{
  Canvas()->Pen()->SetColor(GridLineColors()->GetDarkColor());
  DrawTreeNodeGlyphEh(Canvas(), ABox, Expanded ? 4 : 9, 0, 1, 1, false, false, tvgsDefaultEh);
}

// ---------------------------------------------------------------------------
// Field-name cells.

namespace {

constexpr Integer PivotSortMarkerW = 8;
constexpr Integer PivotSortMarkerH = 5;

} // namespace

// 8 for the marker plus 4 makes 12, which leaves 2 pixels on each side once DrawSortMarker has
// centred it. Painting and GetCellContentRect both reserve this width.
Integer TCustomPivotGridEh::SortMarkerWidth()
{
  return PivotSortMarkerW + 4;
}

// Places the button against the right edge and centres it vertically. GetCellContentRect calls it
// too, so the text area used for tooltips ends exactly at the painted button.
TRect TCustomPivotGridEh::CalcFilterButtonRect(const TRect& Cell)
{
  const bool Flat = this->Flat();
  const Integer DefaultRowHeight = this->GetDefaultRowHeight();
  Integer W = DefaultEditButtonWidthEh() + (StyleThemesEnabledEh() ? 0 : 1);
  // The button never takes more than half the cell: in a cell 30 wide, a button of 17 is cut to 15
  // and the name keeps the rest.
  W = std::min(W, Cell.Width() / 2);
  // Adding 0.5 before the cut to an integer rounds the value: a scroll bar 17 wide gives 25.5 +
  // 0.5 = 26.
  const Integer Limit = Flat ? DefaultEditButtonWidthEh() : Integer(GetSystemMetrics(SM_CXVSCROLL) * 1.5 + 0.5);
  // Where the default row is taller than the limit, the height follows from the button's width;
  // otherwise the button fills a default row. Either way it stays inside the cell.
  const Integer H = std::min(Limit < DefaultRowHeight ? EditButtonHeightForWidthEh(W, Flat) : DefaultRowHeight,
                             Cell.Height());
  const Integer Top = Cell.Top + (Cell.Height() - H) / 2;
  return TRect(Cell.Right - W, Top, Cell.Right, Top + H);
}

// Works inwards from both edges, shrinking TextRect as it goes: the glyph takes the left, the
// filter button the right, the sort marker the space next to the button, and the name what
// remains. GetCellContentRect repeats these steps without painting, so a change here belongs there
// as well.
void TCustomPivotGridEh::DrawFieldNameCell(Integer, Integer, TRect ARect, TGridDrawState State,
                                           TPivotCellEh* Cell)
{
  TCanvas* C = Canvas();
  // DrawFieldFilterButton reads this brush colour back as the background of its bitmap.
  C->Brush()->SetColor(ColorToRGB(FGridCellParams->ActualFieldNameColor()));
  C->FillRect(ARect);
  C->Font()->Assign(FGridCellParams->FieldNameFont());
  C->Font()->SetColor(PivotStyleColor(FGridCellParams->FieldNameFont()->Color()));
  TRect TextRect = ARect;
  if (Cell->VertAggrLevelRow > 0 || Cell->HorzAggrLevelCol > 0) {
    DrawLevelGlyph(TRect(ARect.Left, ARect.Top, ARect.Left + PivotGlyphBoxWidth, ARect.Bottom), Cell->Expanded);
    TextRect.Left += PivotGlyphBoxWidth;
  }
  if (Cell->DrawFilterButton && FOptions.Contains(pgoDataFiltersEh) && Cell->PivotField) {
    const TRect Button = CalcFilterButtonRect(ARect);
    DrawFieldFilterButton(Button, State, Cell->PivotField->KeyValueStates()->HaveHiddenKeys());
    TextRect.Right = Button.Left;
  }
  // The fields show their own order only while no data column is the sort key; once one is, the
  // marker moves to that column's caption in DrawAxisCellContent.
  if (Cell->CelType() == sctFieldNameForRowEh && FDataSortColNum == -1 && Cell->PivotField &&
      FOptions.Contains(pgoDataSortingEh)) {
    const Integer W = SortMarkerWidth();
    DrawSortMarker(TRect(TextRect.Right - W, ARect.Top, TextRect.Right, ARect.Bottom),
                   Cell->PivotField->SortOrder());
    TextRect.Right -= W;
  }
  if (Cell->ShowValue)
    DrawCellText(TextRect, VarToStr(Cell->Value), taLeftJustify);
}

// The button is faint until the mouse is over its cell: it is painted into
// a bitmap over the cell's background and blended in.
void TCustomPivotGridEh::DrawFieldFilterButton(TRect ARect, TGridDrawState State, bool HasHiddenKeys)
{
  // A very narrow cell gives an empty button: at a width of 1, half the cell is 0.
  if (ARect.Width() <= 0 || ARect.Height() <= 0)
    return;
  // In percent: 80 at rest, 30 at design time, and under the mouse 0 in the normal grid state or
  // 30 while the grid is in some other state.
  Integer Transparency = 80;
  if (ComponentState().Contains(csDesigning))
    Transparency = 30;
  else if (State.Contains(gdHotTrack))
    Transparency = FSpicGridState == TSpicGridStateEh::dgsNormal ? 0 : 30;
  // Filling the bitmap with the cell's own colour lets the corners and gaps of the button vanish
  // into the cell after blending.
  TImageCanvas Button(ARect.Width(), ARect.Height(), ColorToRGB(Canvas()->Brush()->Color()));
  const TRect Local(0, 0, ARect.Width(), ARect.Height());
  if (HasHiddenKeys) {
    const TRect Inside = DrawButtonFaceEh(&Button, Local, clBtnFace, false, Flat(), Transparency == 0, true);
    // The funnel of the filter: a filled triangle over a short stem.
    const Integer CX = (Inside.Left + Inside.Right) / 2;
    const Integer CY = (Inside.Top + Inside.Bottom) / 2;
    Button.Brush()->SetColor(clBlack);
    Button.Pen()->SetColor(clBlack);
    Button.Polygon({TPoint(CX - 4, CY - 3), TPoint(CX + 4, CY - 3), TPoint(CX, CY + 1)});
    Button.FillRect(TRect(CX - 1, CY + 1, CX + 1, CY + 4));
  } else {
    PaintButtonControlEh(&Button, Local, clNone, bcsAltDropDownEh, 0, Flat(), Transparency == 0, true, 0);
  }
  BLENDFUNCTION Blend;
  // Turns the percentage into an alpha value: a transparency of 30 gives 70 * 2.55 = 178.5, cut to
  // 178.
  Blend.SourceConstantAlpha = Byte(Integer((100 - Transparency) * 2.55));
  AlphaBlend(Canvas()->Handle(), ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), Button.Handle(), 0, 0,
             ARect.Width(), ARect.Height(), Blend);
}

void TCustomPivotGridEh::DrawSortMarker(TRect ARect, TSortOrderEh Order)
{
  // The colour is mixed from the heading's text and background and then with the field-name blue,
  // so the marker follows the grid's colours and stays softer than the text.
  TColor Color = MixColorsByFactorEh(ColorToRGB(FInternalFixedFontColor), ColorToRGB(FInternalFixedColor), 128);
  Color = MixColorsByFactorEh(Color, PivotStyleColor(clSkyBlue), 128);
  const Integer L = ARect.Left + (ARect.Width() - PivotSortMarkerW) / 2;
  const Integer T = ARect.Top + (ARect.Height() - PivotSortMarkerH) / 2;
  const Integer R = L + PivotSortMarkerW;
  const Integer B = T + PivotSortMarkerH;
  const Integer M = (L + R) / 2;
  TCanvas* C = Canvas();
  C->Pen()->SetColor(Color);
  C->Brush()->SetColor(Color);
  // Descending points down and any other order points up. With L and T at 0, the descending
  // corners are (0,0), (8,0) and (4,5).
  if (Order == soDescEh)
    C->Polygon({TPoint(L, T), TPoint(R, T), TPoint(M, B)});
  else
    C->Polygon({TPoint(M, T), TPoint(R, B), TPoint(L, B)});
}

// ---------------------------------------------------------------------------
// Axis and caption cells.

// A row-axis cell takes in the cells to its right that its row leaves
// empty (the levels a subtotal does not fill).
TRect TCustomPivotGridEh::ExtendAxisValueCellRect(Integer ACol, Integer ARow, TRect ARect, bool MarkDrawn)
{
  // The limit is the number of row fields, so a merge stops at the end of the row axis and does
  // not run into the data columns.
  const Integer R = ActualRowFldsCount();
  for (Integer Col = ACol + 1; Col < R && Col < FFullVisPivotColCount; ++Col) {
    TPivotCellEh* Next = GetVisPivotGridArray(Col, ARow);
    // Only an unbroken run of empty axis cells is taken in; the first cell with a value or of
    // another type ends the merge.
    if (Next->CelType() != sctAxisValueEh || !Next->Value.IsEmpty())
      break;
    ARect.Right += ColWidths(Col);
    // While painting, the covered cells are noted so that DrawAxisValueCell skips them. This
    // counts on the left cell being painted before them; when only measuring, the list stays
    // untouched.
    if (MarkDrawn)
      AddDrawnCell(Col, ARow);
  }
  return ARect;
}

// Builds the caption in order of rank: grand total row, grand total column, then the field's own
// text with the total suffix for a subtotal. An empty result means there is no ready caption, and
// DrawAxisCellContent may then fall back on the raw value.
String TCustomPivotGridEh::AxisCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* Cell)
{
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const bool Data = HasData();
  // With three row fields, the grand total is the cell whose row level is 3 and whose column level
  // is 2. It is captioned whether or not the cell's ShowValue is set.
  if (Data && FShowGrandTotalRows && Cell->VertAggrLevelRow == R && Cell->VertAggrLevelCol + 1 == R &&
      Cell->CelType() == sctAxisValueEh && ACol < R)
    return GridLibLanguageConsts()->GrandTotalEh();
  // The caption goes on the first of the trailing value columns: with 20 columns, no affix and 2
  // value fields, that is column 18.
  if (Data && FShowGrandTotalCols && ACol == GetFullColCount() - FVisPivotColCountAffix - ActualValueFldsCount() &&
      ARow == C && Cell->CelType() == sctAxisValueEh)
    return GridLibLanguageConsts()->GrandTotalEh();
  String Text;
  // Cells at the grand total level are kept out here, as they belong to no single field value. A
  // null value shows the caption for empties rather than a blank.
  if (Cell->ShowValue && Cell->PivotField && Cell->VertAggrLevelRow < R && Cell->HorzAggrLevelCol < C)
    Text = Cell->Value.IsNull() ? GridLibLanguageConsts()->STFilterListItem_Empties()
                                : Cell->PivotField->ValueAsDispayText(Cell->Value);
  // A group "North" reads "North" plus the total word on its subtotal line; a blank caption gets
  // no suffix, so the word does not stand there alone.
  if ((Cell->VertAggrLevelRow > 0 || Cell->HorzAggrLevelCol > 0) && !Text.isEmpty())
    Text += QLatin1Char(' ') + GridLibLanguageConsts()->TotalEh();
  return Text;
}

// Loads the one shared parameter object for an axis cell. The same object serves data cells and
// tooltips too, so the values of the previous cell have to be overwritten before anyone reads it.
void TCustomPivotGridEh::FillAxisValueCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell,
                                                     TGridDrawState State)
{
  TPivotCellDrawParamsEh* P = FDrawCellParams.get();
  P->FAreaCol = P->FCol = ACol;
  P->FAreaRow = P->FRow = ARow;
  P->FColsAxisPos.clear();
  P->FRowsAxisPos.clear();
  P->FRowsGroupLevel = P->FColsGroupLevel = 0;
  P->FDrawState = State;
  P->FValue = Cell->Value;
  P->FFillColor = FGridCellParams->ActualAxisColor();
  // A line is a total for this cell only when its own level is above 0 and at least the cell's
  // level on the same axis: row level 2 is bold at column level 1 but plain at column level 3.
  const bool Aggregate = (Cell->VertAggrLevelRow > 0 && Cell->VertAggrLevelRow >= Cell->VertAggrLevelCol) ||
                         (Cell->HorzAggrLevelCol > 0 && Cell->HorzAggrLevelCol >= Cell->HorzAggrLevelRow);
  P->SetFont(Aggregate ? FGridCellParams->AxisAggregateFont() : FGridCellParams->AxisFont());
  P->FSignType = pcstNonEh;
  P->FSignFillColor = P->FSignFrameColor = clNone;
  P->FDisplayValue = AxisCellDisplayText(ACol, ARow, Cell);
}

void TCustomPivotGridEh::DrawAxisValueCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                           TPivotCellEh* Cell)
{
  // A cell to the left has already spread over this one; painting it now would cut the merged
  // caption.
  if (CellIsDrawn(ACol, ARow))
    return;
  if (ACol < ActualRowFldsCount())
    ARect = ExtendAxisValueCellRect(ACol, ARow, ARect, true);
  // Has to come before the drawing below: the fill colour, and in DrawAxisCellContent the font and
  // text, are read from the shared parameters.
  FillAxisValueCellDrawParams(ACol, ARow, Cell, State);
  TCanvas* C = Canvas();
  TColor Fill = FDrawCellParams->FillColor();
  // The headings of the current cell's row and column are shaded to show where it is.
  // DrawRowGroupCaptionsAtTop uses the same mix, so a kept caption matches the cell beneath it.
  if (ARow == Row() || ACol == Col())
    Fill = MixColorsByFactorEh(ColorToRGB(FGridCellParams->ActualAxisColor()), PivotStyleColor(clBtnShadow), 85);
  C->Brush()->SetColor(ColorToRGB(Fill));
  C->FillRect(ARect);
  bool ShowValue = Cell->ShowValue;
  bool ShowSign = Cell->ShowGroupingSign;
  // The top cell of a block scrolled partly away: its caption is painted
  // over it afterwards, unless the block closes on the next row.
  if (Cell->MasterRow >= 0 && !Cell->DrawDownLine && ARow == TopRow() && ARow >= FStartDataRow) {
    // The top row may be the last of the visible array, in which case there is no cell below to
    // look at.
    TPivotCellEh* Next = ARow + 1 < FVisPivotRowCount ? GetVisPivotGridArray(ACol, ARow + 1) : nullptr;
    if (!Next || Next->VertAggrLevelCol != Next->VertAggrLevelRow)
      return;
  }
  DrawAxisCellContent(ACol, ARow, ARect, Cell, ShowValue, ShowSign);
}

// Draws only what lies on the background: the caller has filled the rectangle and loaded the
// shared parameters. Ordinary axis cells and the captions kept at the top both come through here.
void TCustomPivotGridEh::DrawAxisCellContent(Integer ACol, Integer ARow, TRect ARect, TPivotCellEh* Cell,
                                             bool ShowValue, bool ShowSign)
{
  TCanvas* C = Canvas();
  C->Font()->Assign(FDrawCellParams->Font());
  C->Font()->SetColor(PivotStyleColor(FDrawCellParams->Font()->Color()));
  String Text = FDrawCellParams->DisplayValue();
  // With no ready caption the value itself is shown; that is how a caption cell without a field
  // gets its text.
  if (Text.isEmpty() && ShowValue)
    Text = Cell->PivotField ? Cell->PivotField->ValueAsDispayText(Cell->Value) : VarToStr(Cell->Value);
  TRect TextRect = ARect;
  if (ShowSign) {
    // A node from the row tree goes before one from the column tree, and a cell with neither shows
    // the expanded glyph.
    TPivotAxisTreeNodeEh* Node = Cell->RowsTreeNode ? Cell->RowsTreeNode : Cell->ColsTreeNode;
    C->Brush()->SetColor(ColorToRGB(FGridCellParams->ActualAxisColor()));
    // The box is at most one default row high, so in a tall cell the glyph stays beside the first
    // line of text.
    DrawLevelGlyph(TRect(ARect.Left, ARect.Top, ARect.Left + PivotGlyphBoxWidth,
                         std::min(ARect.Bottom, ARect.Top + GetDefaultRowHeight())),
                   !Node || Node->Expanded());
    TextRect.Left += PivotGlyphBoxWidth;
  }
  // Only the heading row directly above the data can carry the marker, and only while a data
  // column is the sort key.
  if (ARow == FStartDataRow - 1 && ACol >= FStartDataCol && FDataSortColNum >= 0) {
    Integer SrcCol = 0, SrcRow = 0;
    // FDataSortColNum is a column of the source array, which can differ from the visible column,
    // so the position is translated before the two are compared.
    VisPivotPosToSrcArrayPos(ACol, ARow, SrcCol, SrcRow);
    if (SrcCol == FDataSortColNum) {
      const Integer W = SortMarkerWidth();
      DrawSortMarker(TRect(TextRect.Right - W, ARect.Top, TextRect.Right, ARect.Bottom), FDataSortSortOrder);
      TextRect.Right -= W;
    }
  }
  // A ready caption such as the grand total is drawn even when ShowValue is off.
  if (ShowValue || !FDrawCellParams->DisplayValue().isEmpty())
    DrawCellText(TextRect, Text, UseRightToLeftAlignment() ? taRightJustify : taLeftJustify);
}

// ---------------------------------------------------------------------------
// Data cells.

void TCustomPivotGridEh::FillCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell, TGridDrawState State)
{
  // Painting and tooltips both load the parameters through here, so the text measured for a
  // tooltip is the text that was painted. Other cell types leave the parameters as they are.
  switch (Cell->CelType()) {
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh:
      FillFieldNameCellDrawParams(ACol, ARow, Cell);
      break;
    case sctAxisValueEh:
    case sctValuesColCaptionEh:
      FillAxisValueCellDrawParams(ACol, ARow, Cell, State);
      break;
    case sctDataEh:
    case sctHorzAggregateData:
    case sctVertAggregateData:
      FillDataCellDrawParams(ACol, ARow, Cell, State);
      break;
    default:
      break;
  }
}

void TCustomPivotGridEh::FillDataCellDrawParams(Integer ACol, Integer ARow, TPivotCellEh* Cell,
                                                TGridDrawState State)
{
  TPivotCellDrawParamsEh* P = FDrawCellParams.get();
  P->FCol = ACol;
  P->FRow = ARow;
  // Counted from the first data cell, unlike an axis cell, whose area position is its grid
  // position.
  P->FAreaCol = ACol - FStartDataCol;
  P->FAreaRow = ARow - FStartDataRow;
  // A plain cell gets no fill colour here; DrawDataCell sets it beforehand. A caller that needs
  // the colour has to do the same.
  if (Cell->IsAggregate()) {
    P->FFillColor = FGridCellParams->ActualDataAggregateColor();
    P->SetFont(FGridCellParams->DataAggregateFont());
  } else {
    P->SetFont(FGridCellParams->DataFont());
  }
  P->FDrawState = State;
  P->FValue = Cell->Value;
  P->FDisplayValue = GetDataCellDisplayText(ACol, ARow, Cell);
  // The group levels are read from the headings: the row's level from column 0 and the column's
  // from row 1, or from row 0 when there is only one row.
  P->FRowsGroupLevel = GetVisPivotGridArray(0, ARow)->VertAggrLevelRow;
  P->FColsGroupLevel = GetVisPivotGridArray(ACol, std::min(1, FVisPivotRowCount - 1))->HorzAggrLevelCol;
  P->FSignType = pcstNonEh;
  P->FSignFillColor = P->FSignFrameColor = clDefault;
}

// Each value column is formatted by its own value field.
String TCustomPivotGridEh::GetDataCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* Cell) const
{
  if (!Cell->ShowValue || Cell->Value.IsNull() || Cell->Value.IsEmpty())
    return String();
  Integer SrcCol = 0, SrcRow = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, SrcCol, SrcRow);
  const Integer V = ActualValueFldsCount();
  // Value fields repeat across the source columns: with 3 of them, the eighth data column has
  // offset 7, and 7 % 3 = 1 picks the second field. The maximum stops a column left of the data
  // from giving a negative index, and V must be at least 1.
  return FormatValueFieldValue(std::max(SrcCol - FStartDataCol, 0) % V, Cell->Value);
}

String TCustomPivotGridEh::FormatValueFieldValue(Integer AValueFieldIndex, const Variant& Value) const
{
  TValueFieldsCollectionEh* Fields = ActualValueFields();
  // Text, or a value whose field cannot be found, is shown as it is.
  if (!VarIsNumericEh(Value) || !Fields || AValueFieldIndex >= Fields->Count())
    return VarToStr(Value);
  // A date (the latest, the earliest) stays a date.
  if (Value.VType() == varDate)
    return VarToDisplayStrEh(Value);
  // From the value's own digits: an exact total keeps every one.
  TPivotFieldValueInfoEh* Info = Fields->Items(AValueFieldIndex);
  // A format set on the field goes before the defaults chosen by the summary function.
  if (!Info->DisplayFormat().isEmpty())
    return FieldValueToDisplayTextEh(Value, nullptr, Info->DisplayFormat());
  // Counts are whole numbers.
  if (Info->SumFunction() == svtCountEh || Info->SumFunction() == svtCountDistinctEh)
    return FieldValueToDisplayTextEh(Value, nullptr, QStringLiteral("0"));
  // Two decimals with grouped thousands: 1234.5 shows as 1,234.50 where the locale uses these
  // separators.
  return FieldValueToDisplayTextEh(Value, nullptr, QStringLiteral("#,##0.00"));
}

// Loads the parameters, lets the event handler change them or take over, and only then paints:
// background, selection, sign and text. Later steps cover earlier ones, so the order matters.
void TCustomPivotGridEh::DrawDataCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State,
                                      TPivotCellEh* Cell, bool& SelectionThemed)
{
  TCanvas* C = Canvas();
  TPivotCellDrawParamsEh* P = FDrawCellParams.get();
  // Set ahead of the call because FillDataCellDrawParams changes the colour only for totals;
  // otherwise a plain cell painted after a total would keep the total's colour.
  P->FFillColor = FGridCellParams->ActualDataColor();
  FillCellDrawParams(ACol, ARow, Cell, State);
  bool Processed = false;
  // The handler runs before anything is painted, so its changes to font, colours, sign and text
  // take effect below. Setting Processed, or RaiseEvent returning false, ends the painting of this
  // cell here.
  if (OnDrawDataCell && !RaiseEvent(this, OnDrawDataCell, this, ACol, ARow, P, Processed))
    return;
  if (Processed)
    return;
  C->Font()->Assign(P->Font());
  C->Font()->SetColor(PivotStyleColor(P->Font()->Color()));
  TColor Fill = PivotStyleColor(P->FillColor());
  const TGridOptionsEh GridOptions = inherited::Options();
  SelectionThemed = IsCellSelectionThemed(ACol, ARow, State);
  // The focused cell is not filled as selected unless focus drawing or row selection asks for it;
  // the focus rectangle then marks it instead.
  if (State.Contains(gdSelected) && !SelectionThemed &&
      (!State.Contains(gdFocused) || GridOptions.Contains(goDrawFocusSelectedEh) ||
       GridOptions.Contains(goRowSelectEh))) {
    // The current cell gets the full highlight. The other selected cells only mix it into their
    // own colour, so totals can still be told apart, and the highlight turns grey when the focus
    // is outside the grid.
    if (State.Contains(gdCurrent)) {
      Fill = PivotStyleColor(clHighlight);
      C->Font()->SetColor(PivotStyleColor(clHighlightText));
    } else {
      const TColor Highlight = PivotStyleColor(clHighlight);
      Fill = MixColorsByFactorEh(Fill, IsFocusWithin() ? Highlight : GrayColorOfEh(Highlight), 256.0 / 3);
    }
  }
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Fill);
  C->FillRect(ARect);
  // The themed selection goes over the background but under the sign and the text.
  if (SelectionThemed)
    DrawCellThemedSelection(ACol, ARow, State, ARect);
  TRect TextRect = ARect;
  if (P->SignType() != pcstNonEh) {
    // In a cell 20 high the square is 21 wide, the sign inside it is 17 by 16, and the text starts
    // 21 pixels in.
    const TRect Square(ARect.Left, ARect.Top, ARect.Left + ARect.Height() + 1, ARect.Bottom);
    TRect Sign = Square;
    Sign.Inflate(-2, -2);
    C->Brush()->SetColor(ColorToRGB(P->SignFillColor()));
    if (P->SignType() == pcstRectangleEh) {
      C->FillRect(Sign);
    } else {
      C->Pen()->SetColor(ColorToRGB(P->SignFrameColor()));
      C->Ellipse(Sign);
    }
    TextRect.Left = Square.Right;
  }
  DrawCellText(TextRect, P->DisplayValue(), taRightJustify);
}

// ---------------------------------------------------------------------------
// Overlays.

// A group whose first rows have scrolled away keeps its caption in the
// first visible row of its column.
bool TCustomPivotGridEh::RowGroupCaptionRect(Integer ACol, TRect& ARect)
{
  const Integer Top = TopRow();
  // The innermost row field is left out, so with three row fields only columns 0 and 1 keep a
  // caption. The row limits also make the lookups of Top and Top + 1 below valid.
  if (!HasData() || ACol < 0 || ACol >= ActualRowFldsCount() - 1 || Top < FStartDataRow ||
      Top + 1 >= FVisPivotRowCount || Top >= RowCount())
    return false;
  TPivotCellEh* Cell = GetVisPivotGridArray(ACol, Top);
  TPivotCellEh* Below = GetVisPivotGridArray(ACol, Top + 1);
  // MasterRow leads to the cell the caption comes from, so it must not be negative in either row;
  // a row that is itself this group's total has its own caption.
  if (Cell->MasterRow < 0 || Below->MasterRow < 0 || Cell->VertAggrLevelRow >= Cell->VertAggrLevelCol)
    return false;
  // A whole line at the top of the data area; the row below belongs to
  // the same block, so the caption may reach into it.
  ARect = CalcCellRect(ACol, Top);
  // One pixel is left free for the dividing line where the cell draws one; the right edge below is
  // treated likewise.
  const Integer Height = RowHeights(Top) - (Cell->DrawDownLine ? 1 : 0);
  // With a fixed boundary at 60, a cell from 50 to 70 and a height of 20, the caption runs from 60
  // to 80: clear of the headings, still a full line high, and 10 pixels into the next row.
  ARect.Top = std::max(ARect.Top, VertAxis()->FixedBoundary());
  ARect.Bottom = std::max(ARect.Bottom, ARect.Top + Height);
  if (Cell->DrawRightLine)
    ARect.Right -= 1;
  return true;
}

// Repaints the first visible row of each group column with the caption of the group's master cell.
// DrawAxisValueCell has left these cells without text, so this must run after the cells are
// painted.
void TCustomPivotGridEh::DrawRowGroupCaptionsAtTop()
{
  if (!HasData())
    return;
  const Integer R = ActualRowFldsCount();
  const Integer C = ActualColFldsCount();
  const Integer Top = TopRow();
  if (Top < FStartDataRow || Top + 1 >= FVisPivotRowCount || Top >= RowCount())
    return;
  for (Integer I = 0; I < R - 1; ++I) {
    TRect Rect;
    if (!RowGroupCaptionRect(I, Rect))
      continue;
    TPivotCellEh* Cell = GetVisPivotGridArray(I, Top);
    // MasterRow is looked up through PivotCell, not as a row of the visible array.
    TPivotCellEh* Master = PivotCell(I, Cell->MasterRow);
    const bool SavedShow = Master->ShowValue;
    const bool SavedSign = Master->ShowGroupingSign;
    // Master is the grid's own cell and not a copy, so the flags forced on below are put back at
    // the end of each round, even if the drawing throws.
    ScopeExit Restore([&] {
      Master->ShowValue = SavedShow;
      Master->ShowGroupingSign = SavedSign;
    });
    Master->ShowValue = Master->ShowGroupingSign = true;
    FillAxisValueCellDrawParams(I, Top, Master, {});
    const bool Labelled = Master->PivotField && Master->VertAggrLevelRow < R && Master->HorzAggrLevelCol < C;
    // Replaces the caption that was just filled in with the plain value of the top row's cell,
    // formatted by the master's field and without a total suffix.
    FDrawCellParams->SetDisplayValue(Labelled ? Master->PivotField->ValueAsDispayText(Cell->Value) : String());
    TColor Fill = FGridCellParams->ActualAxisColor();
    if (Top == Row() || I == Col())
      Fill = MixColorsByFactorEh(ColorToRGB(Fill), PivotStyleColor(clBtnShadow), 85);
    Canvas()->Brush()->SetColor(ColorToRGB(Fill));
    Canvas()->FillRect(Rect);
    DrawAxisCellContent(I, Top, Rect, Master, true, true);
  }
}

void TCustomPivotGridEh::DrawDataNotLoadedInfo()
{
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  const String Text = GridLibLanguageConsts()->PivotDataIsNotLoadedEh();
  const Integer W = C->TextWidth(Text);
  // The 2 extra pixels leave one above and one below the text, which is why it is drawn at T + 1.
  const Integer H = C->TextHeight(Text) + 2;
  const Integer L = (ClientWidth() - W) / 2;
  const Integer T = (ClientHeight() - H) / 2;
  TRect Box(L, T, L + W, T + H);
  Box.Inflate(5, 5);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(ColorToRGB(Color()));
  C->FillRect(Box);
  C->TextOut(L, T + 1, Text);
}

// The grid is shown dimmed while the data source builds, so that its
// changing cells are not painted half made.
void TCustomPivotGridEh::StartLoadingStatus(Integer RenderDuration)
{
  // Calls may nest, and only the first takes the snapshot. Each call needs its own
  // FinishLoadingStatus, or the overlay stays.
  ++FLoadingModeCallCount;
  if (FLoadingModeCallCount == 1) {
    // Snapshots and fade frames all use this size until loading ends, so their pixels line up. At
    // least 1 by 1 is kept so that a bitmap can be made for an empty client area.
    FLoadingModeSize = TSize(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
    // A negative duration picks the grid's own setting; 0 skips the fade.
    AnimateLoadingStart(RenderDuration < 0 ? FStartLoadingStatusRenderDuration : RenderDuration);
  }
  FShowingLoadingMode = true;
  Invalidate();
}

void TCustomPivotGridEh::AnimateLoadingStart(Integer Duration)
{
  const Integer W = FLoadingModeSize.cx, H = FLoadingModeSize.cy;
  auto Current = SnapshotForLoadingStatus();
  auto Dimmed = std::make_unique<TImageCanvas>(W, H, PivotStyleColor(clGray));
  BLENDFUNCTION Blend;
  // 102 of 255 is 40%, so the dimmed picture is two fifths grid and three fifths grey.
  Blend.SourceConstantAlpha = 102;
  AlphaBlend(Dimmed->Handle(), 0, 0, W, H, Current->Handle(), 0, 0, W, H, Blend);
  // Set after the snapshot, which needs the real cells, and before the fade, whose frames Paint
  // shows only while this flag is on.
  FShowingLoadingMode = true;
  AnimateLoadingFade(*Current, *Dimmed, Duration);
  // Stored last because AnimateLoadingFade uses this same member for its frames and empties it
  // when it ends.
  FLoadingModeBitmap = std::move(Dimmed);
}

void TCustomPivotGridEh::AnimateLoadingFinish(Integer Duration)
{
  if (!FLoadingModeBitmap)
    return;
  auto Fresh = SnapshotForLoadingStatus();
  // Moved into a local first: the fade puts its own bitmap into the member, which would otherwise
  // destroy the image being faded from.
  auto Dimmed = std::move(FLoadingModeBitmap);
  AnimateLoadingFade(*Dimmed, *Fresh, Duration);
}

// Undoes one StartLoadingStatus. A call without a matching start does nothing, and only the
// outermost one removes the overlay.
void TCustomPivotGridEh::FinishLoadingStatus(Integer RenderDuration)
{
  if (FLoadingModeCallCount == 0)
    return;
  if (--FLoadingModeCallCount > 0)
    return;
  // The fade runs while FShowingLoadingMode is still on, since Paint would otherwise draw the
  // cells instead of the frames.
  AnimateLoadingFinish(RenderDuration < 0 ? FFinishLoadingStatusRenderDuration : RenderDuration);
  FShowingLoadingMode = false;
  FLoadingModeBitmap.reset();
  Invalidate();
  UpdateScrollBars();
}

// The grid as it paints with the overlay off.
std::unique_ptr<TImageCanvas> TCustomPivotGridEh::SnapshotForLoadingStatus()
{
  auto Image = std::make_unique<TImageCanvas>(FLoadingModeSize.cx, FLoadingModeSize.cy, ColorToRGB(Color()));
  // The old state is put back afterwards, because this is called both before the overlay starts
  // and while it is still up.
  const bool Showing = FShowingLoadingMode;
  FShowingLoadingMode = false;
  FDrawenCellArr.clear();
  PaintWindow(Image->Handle());
  FShowingLoadingMode = Showing;
  return Image;
}

// Cross-fades the overlay from one image to the other: a frame per repaint,
// the frames stepping by the time they really take, so the fade lasts about
// the duration however fast the machine paints. Only a grid on the screen
// is worth the wait.
void TCustomPivotGridEh::AnimateLoadingFade(TImageCanvas& From, TImageCanvas& To, Integer Duration)
{
  // The caller goes on to its final state in any case, so leaving here only skips the frames.
  if (Duration <= 0 || !HandleAllocated() || !Showing())
    return;
  const Integer W = FLoadingModeSize.cx;
  const Integer H = FLoadingModeSize.cy;
  // The frames are built in the very bitmap that Paint copies to the screen, so each Repaint below
  // shows the latest one.
  FLoadingModeBitmap = std::make_unique<TImageCanvas>(W, H, PivotStyleColor(clWindow));
  TImageCanvas* Work = FLoadingModeBitmap.get();
  const Int64 Start = GetTickCountEh();
  Integer Frames = 0;
  for (Integer D = 1; D <= Duration;) {
    // The weights always add up to 255: halfway through a duration of 100, D = 50 gives A = 128
    // for the new image and 127 for the old.
    const Integer A = Integer(255.0 * D / Duration + 0.5);
    // Each frame starts from a clean background, or the blends would build up on the frame before.
    Work->Brush()->SetColor(PivotStyleColor(clWindow));
    Work->FillRect(TRect(0, 0, W, H));
    BLENDFUNCTION Blend;
    Blend.SourceConstantAlpha = Byte(255 - A);
    AlphaBlend(Work->Handle(), 0, 0, W, H, From.Handle(), 0, 0, W, H, Blend);
    Blend.SourceConstantAlpha = Byte(A);
    AlphaBlend(Work->Handle(), 0, 0, W, H, To.Handle(), 0, 0, W, H, Blend);
    Repaint();
    ++Frames;
    // The step is the average time per frame so far: 5 frames in 80 ms move D on by 16. At least 1
    // is added, so the loop ends even if the tick count has not moved.
    D += std::max<Integer>(1, Integer((GetTickCountEh() - Start) / Frames));
  }
  // Leaves the member empty for the caller, which sets or drops the final picture itself.
  FLoadingModeBitmap.reset();
}

// Where a cell's text goes: after the glyph or sign, before the filter
// button and the sort marker.
TRect TCustomPivotGridEh::GetCellContentRect(Integer ACol, Integer ARow, TPivotCellEh* PivotCel, TRect ACellRect)
{
  TRect R = ACellRect;
  switch (PivotCel->CelType()) {
    case sctEmptyEh:
      return ACellRect;
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh:
      // These three tests must stay the same as in DrawFieldNameCell, or the measured text area
      // would no longer match the painted one.
      if (PivotCel->VertAggrLevelRow > 0 || PivotCel->HorzAggrLevelCol > 0)
        R.Left += PivotGlyphBoxWidth;
      if (PivotCel->DrawFilterButton && FOptions.Contains(pgoDataFiltersEh) && PivotCel->PivotField)
        R.Right = CalcFilterButtonRect(ACellRect).Left;
      if (PivotCel->CelType() == sctFieldNameForRowEh && FDataSortColNum == -1 && PivotCel->PivotField &&
          FOptions.Contains(pgoDataSortingEh))
        R.Right -= SortMarkerWidth();
      break;
    case sctAxisValueEh:
    case sctValuesColCaptionEh:
      // Includes the empty cells the caption spreads over, so a long subtotal caption does not
      // count as cut when it fits the merged width. Nothing is marked as drawn.
      if (ACol < ActualRowFldsCount())
        R = ExtendAxisValueCellRect(ACol, ARow, R, false);
      if (PivotCel->ShowGroupingSign)
        R.Left += PivotGlyphBoxWidth;
      break;
    default:
      break;
  }
  // Matches the two offsets of 2 that DrawCellText passes on with the text.
  R.Left += 2;
  R.Top += 2;
  return R;
}

// ---------------------------------------------------------------------------
// The build-progress panel.

TPivotProgressIndicatorPanelEh::TPivotProgressIndicatorPanelEh(TComponent* AOwner) : TCustomPanel(AOwner)
{
  // The panel starts hidden and laid out for left-to-right reading. The positions 9, 8 and 155
  // appear again in FlipChildren, which returns to them, so both places have to change together.
  SetBounds(9, 10, 265, 81);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  SetVisible(false);
  // The child controls are created with this panel as owner, so it frees them and no destructor
  // code is needed for them.
  FProgressBar = new TPivotProgressBarEh(this);
  FProgressBar->SetParent(this);
  FProgressBar->SetBounds(8, 16, Width() - 16, 17);
  FProgressBar->SetAnchors({akLeft, akTop, akRight});
  FLabelNote = new TLabel(this);
  FLabelNote->SetParent(this);
  FLabelNote->SetAutoSize(false);
  FLabelNote->SetBounds(8, 40, Width() - 16, 15);
  FLabelNote->SetCaption(GridLibLanguageConsts()->PivotDataBuildingInProgressEh());
  FLabelEsc = new TLabel(this);
  FLabelEsc->SetParent(this);
  FLabelEsc->SetLeft(155);
  FLabelEsc->SetTop(60);
  FLabelEsc->SetCaption(GridLibLanguageConsts()->PressESCToCancelEh());
  FLabelTimePassed = new TLabel(this);
  FLabelTimePassed->SetParent(this);
  FLabelTimePassed->SetLeft(8);
  FLabelTimePassed->SetTop(60);
  FLabelTimePassed->SetCaption(GridLibLanguageConsts()->ElapsedTimeEh());
}

void TPivotProgressIndicatorPanelEh::FlipChildren(bool RightToLeft)
{
  // The layout moves only when the direction changes, so calling this at each showing costs
  // nothing.
  if (FControlFlipChildren == RightToLeft)
    return;
  FControlFlipChildren = RightToLeft;
  if (RightToLeft) {
    if (Parent())
      SetLeft(Parent()->Width() - Width() - 9);
    FLabelEsc->SetLeft(8);
    FLabelTimePassed->SetLeft(Width() - FLabelTimePassed->Width() - 8);
  } else {
    SetLeft(9);
    FLabelEsc->SetLeft(155);
    FLabelTimePassed->SetLeft(8);
  }
}

// The first call dims the grid and brings up the panel; while the panel stays visible, later calls
// only update the bar and the time.
void TCustomPivotGridEh::ShowBuildProgress(LongWord ElapsedTicks, Integer Percent)
{
  if (!FProgressPanel->Visible()) {
    StartLoadingStatus(-1);
    // Puts the dimmed grid on the screen before the panel appears over it.
    Repaint();
    FProgressPanel->FlipChildren(UseRightToLeftAlignment());
    FProgressPanel->SetVisible(true);
  }
  FProgressPanel->ProgressBar()->SetPosition(Percent);
  // The ticks are milliseconds: 125000 gives 125 seconds, shown as 02:05. There is no hour part,
  // so an hour reads 60:00.
  const LongWord Seconds = ElapsedTicks / 1000;
  FProgressPanel->LabelTimePassed()->SetCaption(
    GridLibLanguageConsts()->ElapsedTimeEh() + QStringLiteral(" - ") +
    QStringLiteral("%1:%2")
        .arg(ArgText(Seconds / 60, 2, 10, QLatin1Char('0')), ArgText(Seconds % 60, 2, 10, QLatin1Char('0'))));
  // Paints at once instead of waiting for the message loop to get round to it.
  FProgressPanel->Repaint();
}

// Takes away only the panel; the overlay begun by ShowBuildProgress lasts until
// FinishLoadingStatus is called.
void TCustomPivotGridEh::HideBuildProgress()
{
  if (!FProgressPanel->Visible())
    return;
  FProgressPanel->SetVisible(false);
  Repaint();
}

// ---------------------------------------------------------------------------
// Tooltips: a cut text shows whole at once.

void TCustomPivotGridEh::WndProc(TMessage& Message)
{
  // The two hint messages go to their own handlers, which pass on to the inherited WndProc
  // whatever they do not deal with.
  switch (Message.Msg) {
    case CM_HINTSHOW:
      CMHintShow(Message);
      return;
    case CM_HINTSHOWPAUSE:
      CMHintShowPause(Message);
      return;
    default:
      inherited::WndProc(Message);
  }
}

// The cell's whole text and the font it is painted in; empty when the cell
// shows none.
String TCustomPivotGridEh::CellFullText(Integer ACol, Integer ARow, TFont*& AFont)
{
  TPivotCellEh* Cell = GetVisPivotGridArray(ACol, ARow);
  switch (Cell->CelType()) {
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh:
      AFont = FGridCellParams->FieldNameFont();
      return Cell->ShowValue ? VarToStr(Cell->Value) : String();
    case sctAxisValueEh:
    case sctValuesColCaptionEh:
    case sctDataEh:
    case sctHorzAggregateData:
    case sctVertAggregateData:
      // This overwrites the shared drawing parameters, and the font handed back belongs to them or
      // to the cell settings, so the caller must not free it.
      FillCellDrawParams(ACol, ARow, Cell, {});
      AFont = FDrawCellParams->Font();
      return FDrawCellParams->DisplayValue();
    default:
      return String();
  }
}

void TCustomPivotGridEh::CMHintShow(TMessage& Message)
{
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  // A missing info record becomes the cell (-1, -1), which the test below sends to the base class;
  // after that test Info can be used freely.
  const TGridCoord Cell = Info ? MouseCoord(Info->CursorPos.X, Info->CursorPos.Y) : TGridCoord(-1, -1);
  if (!FShowToolTips || Cell.X < 0 || Cell.Y < 0 || Cell.X >= FFullVisPivotColCount ||
      Cell.Y >= FVisPivotRowCount) {
    // The inherited method is called directly, since the grid's own WndProc would lead straight
    // back here.
    inherited::WndProc(Message);
    return;
  }
  if (!ShowHint())
    Info->HintStr.clear();
  Message.Result = 1;   // no hint unless the text is cut
  TFont* Font = nullptr;
  const String Text = CellFullText(Cell.X, Cell.Y, Font);
  if (Text.isEmpty())
    return;
  const TRect CellR = CalcCellRect(Cell.X, Cell.Y);
  const TRect Content = GetCellContentRect(Cell.X, Cell.Y, GetVisPivotGridArray(Cell.X, Cell.Y), CellR);
  // The canvas may still hold the font of another cell, so the cell's own font is set before the
  // text is measured.
  Canvas()->Font()->Assign(Font);
  // The pointer has to be over the text area, not over a glyph or button, and the text must be
  // wider than it: 75 in a space of 60 shows the tooltip, 60 in 60 does not.
  if (!Content.Contains(Info->CursorPos) || Content.Width() >= Canvas()->TextWidth(Text))
    return;
  Info->HintStr = Text;
  Info->CursorRect = Content;
  // The tooltip opens at the lower left corner of the cell, in screen coordinates.
  Info->HintPos = ClientToScreen(TPoint(CellR.Left, CellR.Bottom));
  Message.Result = 0;
}

void TCustomPivotGridEh::CMHintShowPause(TMessage& Message)
{
  // The message carries a pointer to the delay, so writing through it changes how long the wait
  // is.
  auto* Pause = reinterpret_cast<Integer*>(Message.LParam);
  if (!FShowToolTips || !Pause) {
    inherited::WndProc(Message);
    return;
  }
  // This message brings no mouse position, so the one the grid has stored is used. Over a cell the
  // delay becomes 0; elsewhere the usual one stays.
  const TGridCoord Cell = MouseCoord(FMoveMousePos.X, FMoveMousePos.Y);
  if (Cell.X >= 0 && Cell.Y >= 0)
    *Pause = 0;
  else
    inherited::WndProc(Message);
}
