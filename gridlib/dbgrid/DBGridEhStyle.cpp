// DBGridEhStyle.cpp: what every data grid shares: the style object (selection
// colours, sort markers, fixed-cell backgrounds), the behaviour object (first
// sort direction, sorting and filtering hooks, layout-keeper options) and the
// unit's shared values with their start and end.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>

namespace {

// Colours of the display: -1 when it has more than 8 bits per pixel, the
// only kind the platform draws on.
Integer DisplayColorDepthEh = -1;

// Tells the highlight routines whether blended colours may be used; where it answers false they
// fall back to plain colours such as clHighlight and clBtnFace.
bool RichColorDisplay()
{
  return DisplayColorDepthEh == -1;
}

// The unit owns these three objects. DBGridEhUnitStart makes them and DBGridEhUnitEnd deletes
// them, so outside that span the pointers are null. The style and center destructors clear their
// own pointer, while the font's is cleared by hand.
TDBGridEhStyle* SharedStyle = nullptr;
TDBGridEhCenter* SharedCenter = nullptr;
TFont* SharedSortIndexFont = nullptr;
bool UnitStarted = false;
// Depth of nested StartWaitCursorEh calls. SavedCursor means something only while this is above
// zero and a Screen was there at the outermost start.
Integer WaitCursorCount = 0;
TCursor SavedCursor = crDefault;

// The classic sort-marker bitmap is 7 pixels high; the index digits take
// the height of its character cell.
constexpr Integer SortMarkerBitmapHeight = 7;

// Asks the active style for one colour of an element. Both a refused lookup and an answer of
// clNone give Fallback, so a caller that passes clNone can test the result for "the style has no
// say".
TColor StyleElementColorEh(TThemedGrid Element, TElementColor Kind, TColor Fallback)
{
  TColor Color = clNone;
  if (!StyleServices()->GetElementColor(StyleServices()->GetElementDetails(Element), Kind, Color) ||
      Color == clNone)
    return Fallback;
  return Color;
}

// Ignores null and a grid already listed. Registration is therefore not counted: adding a grid
// twice and removing it once leaves it unregistered.
void AddGridOnce(std::vector<TCustomDBGridEh*>& Grids, TCustomDBGridEh* Grid)
{
  if (Grid && std::find(Grids.begin(), Grids.end(), Grid) == Grids.end())
    Grids.push_back(Grid);
}

} // namespace

// These shortcuts, the timeout and the found-text colours hold empty values until
// DBGridEhUnitStart fills them. DBGridEhUnitEnd leaves them as they are, and a later start sets
// them again, overwriting any changes made meanwhile.
TShortCut IncSearchShortCut = scNone;
TShortCut IncSearchNextShortCut = scNone;
TShortCut IncSearchPriorShortCut = scNone;
TShortCut PrevRecordValueShortCut = scNone;
TShortCut FindDialogShortCut = scNone;
TShortCut ColumnFilterShortCut = scNone;
Integer IncSearchDefaultTimeOut = 0;
TColor FoundTextBackColor = clNone;
TColor FoundTextFontColor = clNone;

// ---------------------------------------------------------------------------
// The style object.

TDBGridEhStyle::TDBGridEhStyle(TComponent* AOwner) : TComponent(AOwner)
{
  UpdateDisplayColorDepth();
}

// Grids still using the style drop it, the last registered first.
TDBGridEhStyle::~TDBGridEhStyle()
{
  // Cleared before the grids are released, so a grid that asks for the shared style while it is
  // letting go gets null and not the object being destroyed. A style that is not the shared one
  // leaves the pointer alone.
  if (SharedStyle == this)
    SharedStyle = nullptr;
  // Each grid is taken off the list before it is called, so the loop ends even when a call fails
  // or the grid tries to unregister itself. FStyle is cleared first so that SetStyle does not find
  // the dying style as the old value. The call is wrapped because an exception leaving a
  // destructor would end the program.
  while (!FGrids.empty()) {
    TCustomDBGridEh* Grid = FGrids.back();
    FGrids.pop_back();
    Grid->FStyle = nullptr;
    RunReportingErrors(this, [&] { Grid->SetStyle(nullptr); });
  }
}

void TDBGridEhStyle::Changed()
{
  // A grid may leave the list while it hears of the change.
  const std::vector<TCustomDBGridEh*> Grids = FGrids;
  // The walk runs over a copy, because a grid that registers or leaves would invalidate iterators
  // into FGrids. Each grid is looked up again by pointer before it is used, so one that left
  // during the pass is never called. Grids added during the pass are not told of this change.
  for (TCustomDBGridEh* Grid : Grids)
    if (GridInChangeNotification(Grid))
      Grid->DrawStyleChanged();
}

void TDBGridEhStyle::AddChangeNotification(TCustomDBGridEh* Grid)
{
  AddGridOnce(FGrids, Grid);
}

void TDBGridEhStyle::RemoveChangeNotification(TCustomDBGridEh* Grid)
{
  std::erase(FGrids, Grid);
}

bool TDBGridEhStyle::GridInChangeNotification(TCustomDBGridEh* Grid) const
{
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

bool TDBGridEhStyle::IsCustomStyleActive() const
{
  return CustomStyleActiveEh();
}

// Any negative value stands for the built-in offset, which GetDataCellHorzOffset turns into 3;
// zero is a real offset. As in the other setters here, setting the same value again does not
// notify the grids.
void TDBGridEhStyle::SetDataCellHorzOffset(Integer Value)
{
  if (Value == FDataCellHorzOffset)
    return;
  FDataCellHorzOffset = Value;
  Changed();
}

void TDBGridEhStyle::SetGradientEnabledInClassicTheme(bool Value)
{
  if (Value == FGradientEnabledInClassicTheme)
    return;
  FGradientEnabledInClassicTheme = Value;
  Changed();
}

// The default follows the grids' default draw style, and is true when there is none.
bool TDBGridEhStyle::DefaultIsDrawFocusRect()
{
  TGridDrawStyleEh* Base = GridDefaultDrawStyleEh();
  return Base ? Base->DrawFocusFrame() : true;
}

// Until a value has been assigned through SetIsDrawFocusRect the answer is worked out on each
// call, so it follows a change of the default draw style.
bool TDBGridEhStyle::IsDrawFocusRect()
{
  return FIsDrawFocusRectStored ? FIsDrawFocusRect : DefaultIsDrawFocusRect();
}

void TDBGridEhStyle::SetIsDrawFocusRect(bool Value)
{
  // Set before the comparison, so that assigning a value equal to the field still counts as an
  // explicit choice and stops the property from following the default.
  FIsDrawFocusRectStored = true;
  if (Value == FIsDrawFocusRect)
    return;
  FIsDrawFocusRect = Value;
  Changed();
}

void TDBGridEhStyle::SetLuminateSelection(bool Value)
{
  if (Value == FLuminateSelection)
    return;
  FLuminateSelection = Value;
  Changed();
}

void TDBGridEhStyle::SetSelectionColor(TColor Value)
{
  if (Value == FSelectionColor)
    return;
  FSelectionColor = Value;
  Changed();
}

void TDBGridEhStyle::SetSelectionFontColor(TColor Value)
{
  if (Value == FSelectionFontColor)
    return;
  FSelectionFontColor = Value;
  Changed();
}

void TDBGridEhStyle::SetSortMarkerStyle(TSortMarkerStyleEh Value)
{
  if (Value == FSortMarkerStyle)
    return;
  FSortMarkerStyle = Value;
  Changed();
}

void TDBGridEhStyle::StyleWndProc(TMessage& Message)
{
  if (Message.Msg != WM_SETTINGCHANGE)
    return;
  // An exception must not leave through the window procedure that delivered the message. It goes
  // to the application's handler, or is dropped when there is no Application object.
  try {
    UpdateDisplayColorDepth();
  } catch (...) {
    if (Application)
      Application->HandleException(this);
  }
}

void TDBGridEhStyle::UpdateDisplayColorDepth()
{
  DisplayColorDepthEh = -1;
  // Cached button bitmaps are dropped with every update, both on construction and on each settings
  // change, so they are not reused under the new settings.
  ClearButtonsBitmapCacheEh();
}

// The axis grid's mix: half way to the glass colour, then 60% toward a light
// grey; Ungray pushes each channel a quarter further from the middle.
TColor TDBGridEhStyle::LightenColor(TColor AColor, TColor GlassColor, bool Ungray)
{
  return LightenMixColorEh(AColor, GlassColor, Ungray);
}

// Without a custom style the column's own colour stands. With one, a column coloured like its grid
// counts as not customised and takes the style's window colour, while a colour of its own is kept
// as a tint by mixing it into the style's with factor 85.
TColor TDBGridEhStyle::GetColumnColor(TColumnEh* Column)
{
  if (!IsCustomStyleActive())
    return Column->Color();
  TCustomDBGridEh* Grid = Column->GetGrid();
  const TColor StyleColor = StyleServices()->GetSystemColor(clWindow);
  if (!Grid || Column->Color() == Grid->Color())
    return StyleColor;
  return MixColorsByFactorEh(StyleColor, Column->Color(), 85);
}

TColor TDBGridEhStyle::GetColumnFontColor(TColumnEh* Column, TGridDrawState AState)
{
  if (!IsCustomStyleActive())
    return Column->Font()->Color();
  // The style has separate text colours for selected and normal cells, so the state must be known
  // before the column's font is compared with the grid's. A column font colour that differs from
  // the grid's is mixed in, by the same rule as in GetColumnColor.
  const TColor StyleColor = AState.Contains(gdSelected)
                                ? StyleElementColorEh(tgClassicCellSelected, ecTextColor, clHighlightText)
                                : StyleElementColorEh(tgClassicCellNormal, ecTextColor, clWindowText);
  TCustomDBGridEh* Grid = Column->GetGrid();
  if (!Grid || Column->Font()->Color() == Grid->Font()->Color())
    return StyleColor;
  return MixColorsByFactorEh(StyleColor, Column->Font()->Color(), 85);
}

TColor TDBGridEhStyle::DefaultGetSubtitleRowColor(TCustomDBGridEh* Grid)
{
  return MixColorsByFactorEh(Grid->Color(), Grid->FixedColor(), 8);
}

TColor TDBGridEhStyle::GetSubtitleRowColor(TCustomDBGridEh* Grid)
{
  // The default is worked out before the event is raised, so a handler that leaves Color alone
  // keeps it.
  TColor Color = DefaultGetSubtitleRowColor(Grid);
  if (OnGetSubtitleRowColor)
    RaiseEvent(this, OnGetSubtitleRowColor, Grid, Color);
  return Color;
}

TColor TDBGridEhStyle::GetGroupPanelColor(TCustomDBGridEh* Grid)
{
  return MixColorsByFactorEh(Grid->FixedColor(), Grid->GridLineParams()->GetBrightColor(), 128);
}

TColor TDBGridEhStyle::GetSelectionColor()
{
  return FSelectionColor == clDefault ? clHighlight : FSelectionColor;
}

TColor TDBGridEhStyle::GetSelectionFontColor()
{
  return FSelectionFontColor == clDefault ? clHighlightText : FSelectionFontColor;
}

// The grey of the selection colour's luminance.
TColor TDBGridEhStyle::GetSelectionInactiveColor()
{
  // A colour set explicitly wins. Otherwise the grey is derived through GetSelectionColor, where
  // clDefault has already become clHighlight. A luminance of 120, for example, gives RGB(120, 120,
  // 120).
  if (FSelectionInactiveColor != clDefault)
    return FSelectionInactiveColor;
  const Byte L = Byte(LuminanceOfColorEh(GetSelectionColor()));
  return TColor(RGB(L, L, L));
}

Integer TDBGridEhStyle::GetDataCellHorzOffset(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  (void)Grid;
  (void)Column;
  return FDataCellHorzOffset < 0 ? 3 : FDataCellHorzOffset;
}

TTreeViewGlyphStyleEh TDBGridEhStyle::GetActualTreeGlyphStyle()
{
  return StyleThemesEnabledEh() ? tvgsThemedEh : tvgsClassicEh;
}

// Grows the rectangle handed to the theme so that the edges the theme paints fall outside the
// cell, where the caller's clipping cuts them off. With both flags a 100 by 20 cell at the origin
// becomes 102 by 22. The split-button element instead grows by one pixel on all four sides,
// whatever the flags.
void TDBGridEhStyle::GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary)
{
  if (FThemeTitleFillElement == gtfeSplitButtonEh) {
    AFillRect.Inflate(1, 1);
    return;
  }
  if (IncHorzBoundary)
    AFillRect.Bottom += 2;
  if (IncVerBoundary)
    AFillRect.Right += 2;
}

// ---------------------------------------------------------------------------
// Highlight colours.

bool TDBGridEhStyle::HighlightDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer DataCol,
                                            Integer DataRow, const String& Value, TGridDrawState& AState,
                                            bool CellSelected, TColor& AColor, TFont* AFont)
{
  (void)DataCol;
  (void)DataRow;
  (void)Value;
  // Works in two stages: first decide whether the cell is highlighted at all, then choose its
  // colours by focus, theme and hot tracking. AState belongs to the caller and may gain gdSelected
  // here, which the theme test below and the caller's later drawing both see. A false result
  // leaves AColor and AFont untouched.
  const TDBGridOptions Options = Grid->Options();
  const TDBGridEhOptions OptionsEh = Grid->OptionsEh();
  const bool RowSelect = Options.Contains(dgRowSelect);
  const bool AlwaysShow = Options.Contains(dgAlwaysShowSelection);
  const bool CurrentRow = ARow == Grid->Row();
  bool Focused = Grid->Focused() && OptionsEh.Contains(dghHighlightFocus);
  bool Highlighted = false;
  // An explicitly selected cell of an active dataset is highlighted whatever the focus, the
  // options or the update lock say. Only the other cells go through the tests below.
  if (Grid->DataLink()->Active() && CellSelected) {
    Highlighted = true;
    AState.Include(gdSelected);
  } else {
    const bool EditorFocused = Grid->InplaceEditor() && Grid->InplaceEditor()->Focused();
    // Row highlighting marks the rest of the current row. The current cell is left out because its
    // selected state must already be in AState on entry. Focused is then forced on so that the row
    // also shows while the in-place editor, and not the grid, holds the focus.
    if (OptionsEh.Contains(dghRowHighlight) && CurrentRow && ACol != Grid->Col() &&
        (Focused || EditorFocused || AlwaysShow)) {
      AState.Include(gdSelected);
      Focused = true;
    }
    // While updates are locked only row-select grids keep this highlight. In the others a cell of
    // the current row can have gdSelected in its state and still be reported as not highlighted.
    const bool Shown = (AlwaysShow || Focused) && (Grid->UpdateLock() == 0 || RowSelect);
    if (AState.Contains(gdSelected))
      Highlighted = Shown;
    else if (CurrentRow && RowSelect && AState.Contains(gdRowSelected))
      Highlighted = Shown;
  }
  if (!Highlighted)
    return false;

  TColor SelColor = GetSelectionColor();
  TColor SelFontColor = GetSelectionFontColor();
  // The style's own selection colours replace the configured ones, which remain the fallback when
  // the style defines none.
  if (IsCustomStyleActive()) {
    SelColor = StyleElementColorEh(tgClassicCellSelected, ecFillColor, SelColor);
    SelFontColor = StyleElementColorEh(tgClassicCellSelected, ecTextColor, SelFontColor);
  }
  // A themed selection is drawn by the theme over the cell's own colour.
  const bool Themed = Grid->IsDataCellSelectionThemed(DataCol, DataRow, AState);
  // Since the theme paints over the cell, the background stays the cell's own colour, or is tinted
  // toward the selection with factor 255 / 3 = 85 when the cell was explicitly selected. A custom
  // style skips this and keeps the solid colours chosen above.
  if (Themed && !IsCustomStyleActive()) {
    SelFontColor = StyleElementColorEh(tgCellSelected, ecTextColor, GetSelectionFontColor());
    SelColor = CellSelected ? MixColorsByFactorEh(AColor, GetSelectionColor(), 255 / 3) : AColor;
  }
  // In row-select mode the whole current row counts as the current cell, and in the same way the
  // whole row under the mouse counts as hot.
  const bool CurrentCell = CurrentRow && (ACol == Grid->Col() || RowSelect);
  const TGridCoord Hot = Grid->HotTrackCell();
  const bool HotTrack = OptionsEh.Contains(dghHotTrack) && Hot.Y == ARow && (Hot.X == ACol || RowSelect);
  if (Grid->ContainsFocus()) {
    // With the focus in the grid, the current cell takes the full selection colours. So does every
    // other highlighted cell when luminated selection is off or the display cannot show blends.
    if (CurrentCell || !FLuminateSelection || !RichColorDisplay()) {
      AColor = SelColor;
      // The themed selection of the focused grid is the full highlight too:
      // the text is the highlight's.
      AFont->SetColor(SelFontColor);
      return true;
    }
    // The remaining highlighted cells get a lightened selection over their own colour. Their font
    // is left alone, because the background stays light enough for the normal text colour.
    AColor = LightenColor(AColor, SelColor, true);
    if (HotTrack && OptionsEh.Contains(dghRowHighlight))
      AColor = MixColorsByFactorEh(AColor, SelColor, 255 / 3);
    return true;
  }
  // From here on the grid has no focus. With dgAlwaysShowSelection and no theme, the current cell
  // gets the selection text over the inactive grey. A themed selection without a custom style
  // changes neither colour nor font here.
  if (CurrentCell && (Focused || AlwaysShow)) {
    if (!Themed || IsCustomStyleActive())
      AFont->SetColor(SelFontColor);
    // A style's themed selection is drawn only while the grid has the focus:
    // without it the row takes the inactive colour under its selection text.
    if (!Themed || IsCustomStyleActive())
      AColor = GetSelectionInactiveColor();
  } else {
    // Other highlighted cells fade toward the button shadow, not the selection colour, which tells
    // an unfocused selection from a focused one.
    AColor = RichColorDisplay() ? LightenColor(AColor, clBtnShadow, false) : clBtnFace;
  }
  // Hot tracking is laid over whichever colour was chosen above, with factor 2 * 255 / 3 = 170.
  // This is stronger than the 85 used in the focused case.
  if (HotTrack && RichColorDisplay())
    AColor = MixColorsByFactorEh(AColor, LightenColor(AColor, SelColor, true), 2 * 255 / 3);
  return true;
}

// Indicator cells, titles and fixed-coloured footers take a dark selection;
// other cells a light one.
bool TDBGridEhStyle::HighlightNonDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer Index,
                                               Integer DataRow, TCellAreaTypeEh AreaType, TGridDrawState State,
                                               bool Highlighted, TColor& AColor, TFont* AFont)
{
  (void)ACol;
  (void)ARow;
  (void)Index;
  (void)DataRow;
  (void)State;
  if (!Highlighted)
    return false;
  // The indicator cell beside the area above the footer is left out, so it takes the light
  // selection further down.
  const bool Indicator = AreaType.HorzType == hctIndicatorEh && AreaType.VertType != vctAboveFooterEh;
  const bool DataTitle = AreaType.HorzType == hctDataEh &&
                         (AreaType.VertType == vctTitleEh || AreaType.VertType == vctSubTitleEh);
  // A footer counts as fixed only while its colour equals the grid's fixed colour. A footer with a
  // colour of its own is highlighted like a data cell.
  const bool FixedFooter = AreaType.HorzType == hctDataEh && AreaType.VertType == vctFooterEh &&
                           Grid->FooterParams()->GetColor() == Grid->FixedColor();
  if (Indicator || DataTitle || FixedFooter) {
    // Both branches start from the dark grey 64, 64, 64 and mix in 63 of a second colour: the
    // fixed colour under a custom style, otherwise the highlight. The text must change as well to
    // stay readable: it takes the title font's colour or white.
    if (IsCustomStyleActive()) {
      AColor = MixColorsByFactorEh(TColor(RGB(64, 64, 64)), Grid->FixedColor(), 63);
      AFont->SetColor(Grid->TitleFont()->Color());
    } else {
      AColor = MixColorsByFactorEh(TColor(RGB(64, 64, 64)), clHighlight, 63);
      AFont->SetColor(clWhite);
    }
    return true;
  }
  // Follows the same scheme as the data cells: a lightened highlight when focused and allowed, the
  // full highlight with its text colour otherwise, and a shadow tint without focus.
  if (Grid->ContainsFocus()) {
    if (FLuminateSelection && RichColorDisplay()) {
      AColor = LightenColor(AColor, clHighlight, true);
    } else {
      AColor = clHighlight;
      AFont->SetColor(clHighlightText);
    }
  } else {
    AColor = RichColorDisplay() ? LightenColor(AColor, clBtnShadow, false) : clBtnFace;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Sort markers.

// The theme gives no sort arrow here: the theme-defined marker is the frame.
TSortMarkerStyleEh TDBGridEhStyle::ResolveSortMarkerStyle(TSortMarkerStyleEh SMStyle) const
{
  // The order matters, because the configured default may itself be smstDefaultEh or
  // smstThemeDefinedEh and the second test catches that. The result is always a style that can be
  // drawn, and resolving it again gives the same one, so both drawing methods may do so.
  if (SMStyle == smstDefaultEh)
    SMStyle = FDefaultSortMarkerStyle;
  if (SMStyle == smstThemeDefinedEh || SMStyle == smstDefaultEh)
    SMStyle = smstFrameEh;
  return SMStyle;
}

TSize TDBGridEhStyle::GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleEh SMStyle)
{
  (void)Canvas;
  // The sizes must agree with the shapes in DrawSortMarkerNew. The solid marker, for example, is
  // drawn there as five rows starting 9 pixels wide, which needs exactly 9 by 5.
  switch (ResolveSortMarkerStyle(SMStyle)) {
    case smstFrameEh:
      return TSize{7, 8};
    case smstSolidEh:
      return TSize{9, 5};
    default:
      return TSize{8, 7};
  }
}

void TDBGridEhStyle::GetSortMarkerColors(TSortMarkerStyleEh SMStyle, TColumnEh* Column, TSortMarkerEh Direction,
                                         bool Selected, TColor& FrameBrightColor, TColor& FrameDarkColor,
                                         TColor& FillColor)
{
  (void)Direction;
  // clDefault in an output means that the style does not use that colour. The frame style sets
  // only the dark colour, the solid style only the fill, and the 3D frame both frame colours.
  // DrawSortMarkerNew replaces a clDefault it needs with clBtnShadow.
  FrameBrightColor = FrameDarkColor = FillColor = clDefault;
  // A null column, or a column without a grid, is allowed: the system colours below then stand in
  // for the grid's.
  TCustomDBGridEh* Grid = Column ? Column->GetGrid() : nullptr;
  TDBGridLineParamsEh* Lines = Grid ? Grid->GridLineParams() : nullptr;
  const TColor Dark = Lines ? Lines->GetDarkColor() : clBtnShadow;
  const TColor Bright = Lines ? Lines->GetBrightColor() : clBtnFace;
  const TColor FixedFont = Grid ? Grid->TitleFont()->Color() : clWindowText;
  const TColor Fixed = Grid ? Grid->FixedColor() : clBtnFace;
  switch (SMStyle == smstDefaultEh ? smstDefaultEh : SMStyle) {
    case smst3DFrameEh:
      FrameDarkColor = MixColorsByFactorEh(Dark, cl3DDkShadow, 85);
      FrameBrightColor = clWindow;
      break;
    case smstFrameEh:
      if (Selected)
        FrameDarkColor = GetSelectionFontColor();
      else if (IsCustomStyleActive())
        FrameDarkColor = MixColorsByFactorEh(FixedFont, Fixed, 65);
      else
        FrameDarkColor = MixColorsByFactorEh(Dark, cl3DDkShadow, 50);
      break;
    case smstSolidEh:
      if (Selected)
        FillColor = GetSelectionFontColor();
      else if (IsCustomStyleActive())
        FillColor = MixColorsByFactorEh(FixedFont, Fixed, 128);
      else if (Grid && Grid->TitleParams()->GetActualFillStyle() == cfstThemedEh && Lines->DarkColor() == clDefault)
        FillColor = Dark;
      else
        FillColor = MixColorsByFactorEh(Dark, Bright, 128);
      break;
    default:
      break;
  }
}

void TDBGridEhStyle::DrawSortMarker(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TColumnEh* Column,
                                    TSortMarkerEh Direction, bool Selected, const TRect& ARect)
{
  if (Direction == smNoneEh)
    return;
  // Resolved before the colours are asked for, because GetSortMarkerColors has no case for the
  // default or theme-defined style and would leave every colour at clDefault.
  const TSortMarkerStyleEh Actual = ResolveSortMarkerStyle(SMStyle);
  TColor Bright = clDefault;
  TColor Dark = clDefault;
  TColor Fill = clDefault;
  GetSortMarkerColors(Actual, Column, Direction, Selected, Bright, Dark, Fill);
  DrawSortMarkerNew(Canvas, Actual, Direction, Selected, ARect, Bright, Dark, Fill);
}

void TDBGridEhStyle::DrawSortMarkerNew(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TSortMarkerEh Direction,
                                       bool Selected, const TRect& ARect, TColor FrameBrightColor,
                                       TColor FrameDarkColor, TColor FillColor)
{
  (void)Selected;
  (void)FrameBrightColor;
  if (Direction == smNoneEh)
    return;
  const TColor OldPen = Canvas->Pen()->Color();
  // Restores the pen colour on every way out, including an exception, since the canvas belongs to
  // the caller.
  ScopeExit RestorePen([&] { Canvas->Pen()->SetColor(OldPen); });
  const Integer L = ARect.Left;
  const Integer T = ARect.Top;
  const Integer R = ARect.Right;
  const Integer B = ARect.Bottom;
  const Integer M = (L + R) / 2;
  const bool Up = Direction == smUpEh;
  // Draws a connected line through the points, of which there must be at least one. LineTo does
  // not paint its end point, so closed shapes repeat the first point and the open 3D edges run one
  // pixel past their corners.
  const auto Line = [Canvas](TColor Color, std::initializer_list<TPoint> Points) {
    Canvas->Pen()->SetColor(Color);
    const TPoint* P = Points.begin();
    Canvas->MoveTo(P->X, P->Y);
    for (++P; P != Points.end(); ++P)
      Canvas->LineTo(P->X, P->Y);
  };
  switch (ResolveSortMarkerStyle(SMStyle)) {
    case smstFrameEh: {
      const TColor C = FrameDarkColor == clDefault ? clBtnShadow : FrameDarkColor;
      if (Up)
        Line(C, {TPoint(M, T), TPoint(L, B), TPoint(R, B), TPoint(M, T)});
      else
        Line(C, {TPoint(M, B), TPoint(L, T), TPoint(R, T), TPoint(M, B)});
      break;
    }
    case smstSolidEh: {
      const TColor C = FillColor == clDefault ? clBtnShadow : FillColor;
      Canvas->Pen()->SetColor(C);
      // Each row starts one pixel further in and ends one pixel earlier, giving widths 9, 7, 5, 3
      // and 1. An up marker is built from its base: with a rectangle from 20 to 25 the widest row
      // is at 24 and the tip at 20. The base is B - 1 because the bottom edge is exclusive.
      for (Integer I = 0; I < 5; ++I) {
        const Integer Y = Up ? B - 1 - I : T + I;
        Canvas->MoveTo(L + I, Y);
        Canvas->LineTo(L + 9 - I, Y);
      }
      break;
    }
    default: {
      // The 3D frame; the classic bitmap is drawn the same way here.
      const TColor C = FrameDarkColor == clDefault ? clBtnShadow : FrameDarkColor;
      // The light lines go in clWindow, whatever FrameBrightColor holds, and the dark ones in C.
      // The dark edge lies on the left in both directions, while the horizontal side is light for
      // up and dark for down, so the two markers are not mirror images.
      if (Up) {
        Line(clWindow, {TPoint(L + 1, B), TPoint(R, B), TPoint(M + 1, T - 1)});
        Line(C, {TPoint(L, B), TPoint(M, T - 1)});
      } else {
        Line(C, {TPoint(M, B), TPoint(L, T), TPoint(R, T)});
        Line(clWindow, {TPoint(M + 1, B), TPoint(R + 1, T - 1)});
      }
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Fixed-cell backgrounds.

void TDBGridEhStyle::GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                               TColor& AEndColor, TGridCellFillStyleEh FillStyle, bool IsTrack,
                                               bool IsPressed)
{
  // clNone means that the style supplies no colour, and all four outputs stay so without a custom
  // style or for the default fill. Callers must test for clNone before painting with them.
  AFillColor = ATextColor = AStartColor = AEndColor = clNone;
  if (!IsCustomStyleActive() || FillStyle == cfstDefaultEh)
    return;
  // Themed, solid and gradient cells each have their own set of looks.
  static constexpr TThemedGrid Elements[3][3] = {
    {tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed},
    {tgClassicFixedCellNormal, tgClassicFixedCellHot, tgClassicFixedCellPressed},
    {tgGradientFixedCellNormal, tgGradientFixedCellHot, tgGradientFixedCellPressed},
  };
  const Integer Set = FillStyle == cfstThemedEh ? 0 : FillStyle == cfstSolidEh ? 1 : 2;
  // Pressed outranks hot when both are set. A gradient cell under the mouse, for example, gives
  // set 2 and look 1, which is tgGradientFixedCellHot.
  const Integer Look = IsPressed ? 2 : IsTrack ? 1 : 0;
  const TThemedGrid Element = Elements[Set][Look];
  AFillColor = StyleElementColorEh(Element, ecFillColor, clNone);
  ATextColor = StyleElementColorEh(Element, ecTextColor, clNone);
  if (FillStyle != cfstGradientEh)
    return;
  // The gradient runs from the element's border colour to its fill. If the style has no border
  // colour both ends are the fill, and the gradient comes out flat.
  AStartColor = StyleElementColorEh(Element, ecBorderColor, AFillColor);
  AEndColor = AFillColor;
}

void TDBGridEhStyle::GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack,
                                                  bool IsPressed)
{
  // The fill and text colours are asked for only because the shared routine returns them, and are
  // then discarded. Without a custom style both gradient colours come back as clNone.
  TColor Fill = clNone;
  TColor Text = clNone;
  GetCustomStyleFixedColors(Fill, Text, AStartColor, AEndColor, cfstGradientEh, IsTrack, IsPressed);
}

void TDBGridEhStyle::DrawCustomStyleCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                                   TGridCellFillStyleEh FillStyle, TColor AColor,
                                                   TGridDrawState AState, Integer ACol, Integer ARow,
                                                   bool CellPressed, const TRect& ClipRect)
{
  (void)Grid;
  (void)FillStyle;
  (void)ACol;
  (void)ARow;
  if (!IsCustomStyleActive()) {
    Canvas->Brush()->SetColor(AColor);
    Canvas->FillRect(ARect);
    return;
  }
  const TThemedGrid Element = CellPressed                    ? tgFixedCellPressed
                              : AState.Contains(gdHotTrack) ? tgFixedCellHot
                                                             : tgFixedCellNormal;
  // An empty clip rectangle means the cell itself, so the element cannot paint over its neighbours
  // when the caller gives no clip.
  const TRect Clip = ClipRect.IsEmpty() ? ARect : ClipRect;
  StyleServices()->DrawElement(Canvas->Handle(), StyleServices()->GetElementDetails(Element), ARect, &Clip);
  const TColor Text = StyleElementColorEh(Element, ecTextColor, clNone);
  // The font colour is left on the canvas on purpose of the text that follows; a style without a
  // text colour leaves the current one in place.
  if (Text != clNone)
    Canvas->Font()->SetColor(Text);
}

void TDBGridEhStyle::DrawFixedCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                             bool FillInside, TRect& InsideRect, TGridDrawState AState,
                                             TDBGridDrawFixedStateEh& AFixedState)
{
  // InsideRect starts as the whole cell and shrinks as edges are painted. What remains at the end
  // is the caller's area for the cell's content, so every painted border must also be taken off
  // here.
  InsideRect = ARect;
  HRGN OldClip = nullptr;
  const bool Clipped = !AFixedState.ClipRect.IsEmpty();
  if (Clipped)
    OldClip = IntersectClipRectEh(Canvas, AFixedState.ClipRect);
  // The caller's clip region is put back on every way out. The themed branch nests a second clip
  // inside this one and must restore it first.
  ScopeExit RestoreClip([&] {
    if (Clipped)
      RestoreClipRegionEh(Canvas, OldClip);
  });
  const bool Custom = IsCustomStyleActive();
  // A custom style draws its own edges, so the 3D frame is suppressed while one is active.
  const bool The3D = AFixedState.The3DRect && !Custom;
  const bool AnyBorder = AFixedState.HorzBorderInFillStyle || AFixedState.VertBorderInFillStyle;
  TRect& R = InsideRect;

  if (AFixedState.FillStyle == cfstThemedEh) {
    Canvas->Brush()->SetColor(AFixedState.FillColor);
    // When the fill includes both borders, or the theme draws over the grid lines, the theme gets
    // the exact cell. Otherwise the rectangle is widened on the sides whose border is a separate
    // grid line, and clipped to the cell so that the theme's own edge there is cut off.
    const bool Exact = (AFixedState.HorzBorderInFillStyle && AFixedState.VertBorderInFillStyle) ||
                       AFixedState.DrawByThemesOverLines;
    TRect Fill = ARect;
    if (!Exact)
      GetThemeTitleFillRect(Fill, !AFixedState.VertBorderInFillStyle, !AFixedState.HorzBorderInFillStyle);
    HRGN CellClip = Exact ? nullptr : IntersectClipRectEh(Canvas, ARect);
    if (Custom)
      DrawCustomStyleCellBackground(Grid, Canvas, Fill, cfstThemedEh, Grid->FixedColor(), AState, 0, 0,
                                    AFixedState.Pressed, Exact ? TRect() : ARect);
    else
      Grid->DrawFixedCellBackground(Canvas, 1, Fill, AFixedState.Pressed, AFixedState.HotTrack,
                                    Exact ? TRect() : ARect, AFixedState.StartGradientColor);
    if (!Exact)
      RestoreClipRegionEh(Canvas, CellClip);
    // Leaves a margin inside the theme's frame: a cell from 0, 0 to 100, 20 becomes 2, 1 to 98,
    // 19, and the bottom drops to 18 when the horizontal border is part of the fill.
    R.Inflate(-1, -1);
    R.Left += 1;
    R.Right -= 1;
    if (AFixedState.HorzBorderInFillStyle)
      R.Bottom -= 1;
  } else {
    const bool Bevelled = !Grid->Flat() && AFixedState.FillStyle != cfstGradientEh;
    // The bottom line is painted first and taken off the rectangle, so the frame, the fill and the
    // vertical line all stop above it. A colour of clNone leaves the row to the fill.
    if (AFixedState.HorzBorderInFillStyle && AFixedState.HorzLineColor != clNone) {
      Canvas->Brush()->SetColor(AFixedState.HorzLineColor);
      Canvas->FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
      R.Bottom -= 1;
    }
    Canvas->Brush()->SetColor(AFixedState.FillColor);
    if (The3D) {
      // With a border in the fill only the top and bottom rows are given to the frame, because the
      // side columns are painted separately below. Without one the left column goes too, and the
      // right column depends on the bevel and on the fill style.
      if (AnyBorder) {
        Grid->DrawCell3DFrame(Canvas, R, AFixedState.Pressed, false, false, !Bevelled);
        R.Top += 1;
        R.Bottom -= 1;
      } else {
        Grid->DrawCell3DFrame(Canvas, R, AFixedState.Pressed, true, true, !Bevelled);
        R.Top += 1;
        R.Bottom -= 1;
        R.Left += 1;
        if (Bevelled)
          R.Right -= 1;
        else if (AFixedState.FillStyle == cfstSolidEh) {
          Canvas->FillRect(TRect(R.Right - 1, R.Top, R.Right, R.Bottom));
          R.Right -= 1;
        }
      }
    }
    const Integer DrawStyle = AFixedState.FillStyle == cfstGradientEh ? 3 : 2;
    if (FillInside) {
      Canvas->Brush()->SetColor(AFixedState.FillColor);
      Grid->DrawFixedCellBackground(Canvas, DrawStyle, R, AFixedState.Pressed, AFixedState.HotTrack, TRect(),
                                    AFixedState.StartGradientColor);
      // Drawn after the fill, which would otherwise cover it. The line stops two pixels short at
      // each end: in a rectangle from 0 to 20 it runs from 2 to 18, and the fill shows above and
      // below.
      if (AFixedState.VertBorderInFillStyle) {
        Canvas->Brush()->SetColor(AFixedState.VertLineColor);
        Canvas->FillRect(TRect(R.Right - 1, R.Top + 2, R.Right, R.Bottom - 2));
        R.Right -= 1;
      }
      if (AnyBorder && The3D && Bevelled) {
        Canvas->Brush()->SetColor(clBtnHighlight);
        Canvas->FillRect(TRect(R.Left, R.Top + 2, R.Left + 1, R.Bottom - 2));
      }
      // Sets the content margin. A flat cell without 3D or borders loses two pixels on each side,
      // so 0 to 100 becomes 2 to 98, the same as in the themed branch.
      R.Left += 1;
      R.Right -= 1;
      if (!Bevelled) {
        R.Right -= 1;
        if (!The3D)
          R.Left += 1;
      }
    } else {
      // Nothing fills the inside here, so the two-pixel ends above and below the vertical line
      // must be painted in the fill colour explicitly.
      if (AFixedState.VertBorderInFillStyle) {
        Canvas->Brush()->SetColor(AFixedState.FillColor);
        Canvas->FillRect(TRect(R.Right - 1, R.Top, R.Right, R.Top + 2));
        Canvas->FillRect(TRect(R.Right - 1, R.Bottom - 2, R.Right, R.Bottom));
        Canvas->Brush()->SetColor(AFixedState.VertLineColor);
        Canvas->FillRect(TRect(R.Right - 1, R.Top + 2, R.Right, R.Bottom - 2));
        R.Right -= 1;
      }
      // The left column is painted for the same reason: ends in the fill colour around a highlight
      // line when bevelled, plain fill colour otherwise. It is then taken off the content area.
      if (AnyBorder) {
        Canvas->Brush()->SetColor(AFixedState.FillColor);
        if (The3D && Bevelled) {
          Canvas->FillRect(TRect(R.Left, R.Top, R.Left + 1, R.Top + 2));
          Canvas->FillRect(TRect(R.Left, R.Bottom - 2, R.Left + 1, R.Bottom));
          Canvas->Brush()->SetColor(clBtnHighlight);
          Canvas->FillRect(TRect(R.Left, R.Top + 2, R.Left + 1, R.Bottom - 2));
        } else {
          Canvas->FillRect(TRect(R.Left, R.Top, R.Left + 1, R.Bottom));
        }
        R.Left += 1;
      }
    }
  }
  if (!Custom)
    return;
  TColor Fill = clNone;
  TColor Text = clNone;
  TColor Start = clNone;
  TColor End = clNone;
  // The style's text colour goes back to the caller through AFixedState. A style without one
  // leaves the font colour that was passed in.
  GetCustomStyleFixedColors(Fill, Text, Start, End, AFixedState.FillStyle, AFixedState.HotTrack, AFixedState.Pressed);
  if (Text != clNone)
    AFixedState.FontColor = Text;
}

// ---------------------------------------------------------------------------
// The behaviour object.

TDBGridEhCenter::TDBGridEhCenter() = default;

// Grids that were given this center drop it, the last registered first.
TDBGridEhCenter::~TDBGridEhCenter()
{
  if (SharedCenter == this)
    SharedCenter = nullptr;
  // Only the pointer in each grid is cleared. Unlike the style's destructor, this one does not
  // call the grid, so the grid is not told that its center has gone.
  while (!FGrids.empty()) {
    TCustomDBGridEh* Grid = FGrids.back();
    FGrids.pop_back();
    Grid->FCenter = nullptr;
  }
}

void TDBGridEhCenter::AddChangeNotification(TCustomDBGridEh* Grid)
{
  AddGridOnce(FGrids, Grid);
}

void TDBGridEhCenter::RemoveChangeNotification(TCustomDBGridEh* Grid)
{
  std::erase(FGrids, Grid);
}

bool TDBGridEhCenter::GridInChangeNotification(TCustomDBGridEh* Grid) const
{
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

void TDBGridEhCenter::CellMouseClick(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     Integer X, Integer Y)
{
  // A handler sets Processed to suppress the default action. The default is also skipped when
  // RaiseEvent returns false, whatever Processed holds by then.
  bool Processed = false;
  if (OnCellMouseClick && !RaiseEvent(this, OnCellMouseClick, Grid, Cell, Button, Shift, X, Y, Processed))
    return;
  if (!Processed)
    DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridEhCenter::DefaultCellMouseClick(TCustomGridEh* Grid, TGridCoord Cell, TMouseButton Button,
                                            TShiftState Shift, Integer X, Integer Y)
{
  (void)Grid;
  (void)Cell;
  (void)Button;
  (void)Shift;
  (void)X;
  (void)Y;
}

void TDBGridEhCenter::GetColumnGroupingCaption(TCustomDBGridEh* Grid, TColumnEh* Column, String& Caption)
{
  (void)Grid;
  Caption = Column->Title()->Caption();
}

void TDBGridEhCenter::ApplyFilter(TCustomDBGridEh* Grid)
{
  // A handler replaces the built-in filtering and does not add to it: the default does not run
  // afterwards, even if the handler did nothing. ApplySorting follows the same rule.
  if (OnApplyFilter)
    RaiseEvent(this, OnApplyFilter, Grid);
  else
    DefaultApplyFilter(Grid);
}

void TDBGridEhCenter::ApplySorting(TCustomDBGridEh* Grid)
{
  if (OnApplySorting)
    RaiseEvent(this, OnApplySorting, Grid);
  else
    DefaultApplySorting(Grid);
}

// The dataset's registered features filter it; without any nothing happens.
void TDBGridEhCenter::DefaultApplyFilter(TCustomDBGridEh* Grid)
{
  Grid->ApplyFilterByFeatures();
}

// The dataset's registered features sort it; without any nothing happens.
void TDBGridEhCenter::DefaultApplySorting(TCustomDBGridEh* Grid)
{
  Grid->ApplySortingByFeatures();
}

bool TDBGridEhCenter::MoveDataRows(TCustomDBGridEh* Grid, std::vector<TBookmark>& BookmarkList, Integer ToRecNo,
                                   Integer TreeLevel, bool CheckOnly)
{
  return DefaultMoveDataRows(Grid, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

bool TDBGridEhCenter::DefaultMoveDataRows(TCustomDBGridEh* Grid, std::vector<TBookmark>& BookmarkList, Integer ToRecNo,
                                          Integer TreeLevel, bool CheckOnly)
{
  TDataSet* DS = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  TDatasetFeaturesEh* Features = FindDataSetFeaturesEh(DS);
  // Without registered features for the dataset the answer is false and no row moves. CheckOnly is
  // passed through, so it is up to the features to honour it.
  return Features && Features->MoveRecords(Grid, DS, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

TSortOrderEh TDBGridEhCenter::GetSortOrderForSortMarker(TCustomDBGridEh* Grid, TColumnEh* Column,
                                                        TSortMarkerEh SortMarker)
{
  (void)Grid;
  (void)Column;
  // A column without a marker has no sort order, so callers must leave such columns out before
  // asking.
  if (SortMarker == smNoneEh)
    throw Exception(QStringLiteral("SortOrder for SortMarker None is not defined."));
  return SortMarker == smUpEh ? soAscEh : soDescEh;
}

// Texts sort ascending first, numbers and dates descending.
TSortMarkerEh TDBGridEhCenter::GetFirstSortMarkerState(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  (void)Grid;
  TField* F = Column ? Column->Field() : nullptr;
  if (!F)
    return smDownEh;
  // The cast also accepts classes derived from TStringField. Memo fields are recognised by their
  // data type below, and a column without a field starts descending like the numbers.
  if (dynamic_cast<TStringField*>(F))
    return smUpEh;
  switch (F->DataType()) {
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
      return smUpEh;
    default:
      return smDownEh;
  }
}

Integer TDBGridEhCenter::CalcIndicatorRowNumAreaWidth(TCustomDBGridEh* Grid)
{
  return Grid->DefaultCalcIndicatorRowNumAreaWidth();
}

bool TDBGridEhCenter::CanColumnValueReadAsText(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  return ColumnValueTypeIsComparable(Grid, Column);
}

bool TDBGridEhCenter::ColumnValueTypeIsComparable(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  (void)Grid;
  // A column without a field counts as comparable. For the others only the listed types do, so a
  // type missing from the list is refused, here and in CanColumnValueReadAsText.
  TField* F = Column ? Column->Field() : nullptr;
  if (!F)
    return true;
  static const TFieldType Comparable[] = {
    ftString,     ftSmallint,      ftInteger,  ftWord,          ftBoolean,      ftFloat,      ftCurrency,
    ftBCD,        ftDate,          ftTime,     ftDateTime,      ftAutoInc,      ftMemo,       ftFmtMemo,
    ftFixedChar,  ftWideString,    ftLargeint, ftADT,           ftVariant,      ftGuid,       ftTimeStamp,
    ftFMTBcd,     ftFixedWideChar, ftWideMemo, ftOraTimeStamp,  ftOraInterval,  ftLongWord,   ftShortint,
    ftByte,       ftExtended,      ftSingle};
  return std::find(std::begin(Comparable), std::end(Comparable), F->DataType()) != std::end(Comparable);
}

// The search panel is not built yet: only the row height is kept for a grid.
TDBGridEhSettingsKeeperOptions TDBGridEhCenter::GetGridSettingsKeeperOptions(TCustomDBGridEh* Grid)
{
  TDBGridEhSettingsKeeperOptions Result;
  if (Grid->RowSizingAllowed())
    Result.Include(gskoRowHeightEh);
  if (Grid->SearchPanel()->Enabled())
    Result += TDBGridEhSettingsKeeperOptions{gskoSearchPanelScopesEh, gskoSearchPanelCaseSensitiveEh,
                                             gskoSearchPanelWholeWordsEh, gskoSearchPanelBeginsWithEh};
  return Result;
}

TColumnEhSettingsKeeperOptions TDBGridEhCenter::GetColumnSettingsKeeperOptions(TCustomDBGridEh* Grid)
{
  // Visibility is always kept; each other item is added only if the grid's options let the user
  // change it. A grid with only dghColumnResize set, for example, keeps visibility and widths.
  TColumnEhSettingsKeeperOptions Result{cskoColVisibleEh};
  const TDBGridEhOptions OptionsEh = Grid->OptionsEh();
  if (OptionsEh.Contains(dghColumnMove))
    Result.Include(cskoColIndexEh);
  if (OptionsEh.Contains(dghColumnResize))
    Result.Include(cskoColWidthsEh);
  if (OptionsEh.Contains(dghAutoSortMarking))
    Result.Include(cskoSortMarkerEh);
  if (Grid->Options().Contains(dgEditing)) {
    Result.Include(cskoDropDownRowsEh);
    Result.Include(cskoDropDownWidthEh);
  }
  return Result;
}

void TDBGridEhCenter::GetColCellParams(TCustomDBGridEh* Grid, TColumnEh* Column, bool EditMode, TObject* Params)
{
  (void)Grid;
  (void)Column;
  (void)EditMode;
  (void)Params;
}

void TDBGridEhCenter::GetTitleParams(TCustomDBGridEh* Grid, TColumnEh* Column, TFont* AFont, TColor& Background,
                                     TSortMarkerEh& SortMarker, bool IsDown)
{
  (void)Grid;
  (void)Column;
  (void)AFont;
  (void)Background;
  (void)SortMarker;
  (void)IsDown;
}

// ---------------------------------------------------------------------------
// The unit's shared state.

TDBGridEhStyle* GetSharedDBGridEhStyle()
{
  return SharedStyle;
}

TDBGridEhCenter* GetSharedDBGridEhCenter()
{
  return SharedCenter;
}

TFont* SortIndexFont()
{
  return SharedSortIndexFont;
}

bool DBGridEhUnitStarted()
{
  return UnitStarted;
}

void DBGridEhUnitStart()
{
  // A second call does nothing, so the shared objects are made once and values changed since the
  // first start are not reset.
  if (UnitStarted)
    return;
  UnitStarted = true;
  SharedStyle = new TDBGridEhStyle(nullptr);
  SharedCenter = new TDBGridEhCenter();
  SharedSortIndexFont = new TFont();
  // Gives 1 - 7 = -6. A negative font height measures the characters themselves, without the
  // leading above them, which keeps the index digits within the height of the marker.
  SharedSortIndexFont->SetHeight(1 - SortMarkerBitmapHeight);
  SharedSortIndexFont->SetName(QStringLiteral("Arial"));
  IncSearchShortCut = ShortCut(Word('F'), TShiftState{ssCtrl});
  IncSearchNextShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl});
  IncSearchPriorShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
  PrevRecordValueShortCut = ShortCut(222, TShiftState{ssCtrl});
  FindDialogShortCut = ShortCut(Word('F'), TShiftState{ssCtrl});
  ColumnFilterShortCut = ShortCut(Word('T'), TShiftState{ssCtrl});
  IncSearchDefaultTimeOut = 1500;
  FoundTextBackColor = clYellow;
  FoundTextFontColor = clBlack;
}

// The style goes first so that every grid still using it lets it go.
void DBGridEhUnitEnd()
{
  if (!UnitStarted)
    return;
  UnitStarted = false;
  delete SharedSortIndexFont;
  SharedSortIndexFont = nullptr;
  // Neither pointer needs clearing here, because each destructor does it for its own object.
  // UnitStarted is already false by now, so grids released by the style see the unit as ended.
  delete SharedStyle;
  delete SharedCenter;
}

// ---------------------------------------------------------------------------
// Unit-level routines.

String GridSectionNameEh(TComponent* Component)
{
  if (!Component)
    return String();
  if (dynamic_cast<TCustomForm*>(Component))
    return Component->ClassName();
  String Name = Component->Name();
  TComponent* Owner = Component->Owner();
  // Climbs the owners up to the nearest form, putting each name in front. Grid1 in Frame1 on a
  // form of class TMainForm gives TMainFormFrame1.Grid1, with no dot after the class name. Without
  // a form among the owners the dotted path is returned alone.
  for (; Owner && !dynamic_cast<TCustomForm*>(Owner); Owner = Owner->Owner())
    Name = Owner->Name() + QLatin1Char('.') + Name;
  return Owner ? Owner->ClassName() + Name : Name;
}

void TransposeRectEh(TRect& Rect)
{
  // Both sizes are read before the rectangle changes, since setting Right alters its width. The
  // top left corner stays: 10, 20, 110, 50 becomes 10, 20, 40, 120.
  const Integer W = Rect.Width();
  const Integer H = Rect.Height();
  Rect.Right = Rect.Left + H;
  Rect.Bottom = Rect.Top + W;
}

void StartWaitCursorEh()
{
  // The count rises even when the test leaves early or there is no Screen, so each start still
  // pairs with one stop. Only the outermost call saves the cursor; a nested one would save the
  // hourglass itself.
  if (WaitCursorCount++ > 0 || !Screen)
    return;
  SavedCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
}

void StopWaitCursorEh()
{
  // A stop without a start is ignored, which keeps the count from going negative. After two starts
  // the first stop only lowers the count to 1, and the second brings the saved cursor back.
  if (WaitCursorCount == 0)
    return;
  if (--WaitCursorCount == 0 && Screen)
    Screen->SetCursor(SavedCursor);
}
