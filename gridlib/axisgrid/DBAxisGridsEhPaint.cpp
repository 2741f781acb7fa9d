// DBAxisGridsEhPaint.cpp: the painting of data cells: fills, text, images,
// check boxes, pictures, selection colours and raised frames.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "platform/gui/Themes.h"

#include <algorithm>
#include <cmath>

namespace {

// Moves each channel of Color1 towards Color2 by Weight of 255.
TColor MixColorsByWeight(TColor Color1, TColor Color2, Integer Weight)
{
  // ColorToRGB turns system colours into real channel values; mixing their raw codes would give
  // nonsense.
  const Cardinal C1 = Cardinal(ColorToRGB(Color1));
  const Cardinal C2 = Cardinal(ColorToRGB(Color2));
  auto Channel = [Weight](Cardinal A, Cardinal B) {
    const Integer From = Integer(A & 0xFF);
    const Integer To = Integer(B & 0xFF);
    // Weight 0 gives Color1 and 255 gives Color2. From 100 to 200 with weight 127 the result is
    // 100 + 12700 / 255 = 149. The clamp matters only for weights outside 0 to 255.
    return Cardinal(std::clamp(From + (To - From) * Weight / 255, 0, 255));
  };
  return TColor(Channel(C1, C2) | (Channel(C1 >> 8, C2 >> 8) << 8) | (Channel(C1 >> 16, C2 >> 16) << 16));
}

// The grey of the same brightness.
TColor GrayOfSameLuminance(TColor Color)
{
  const Cardinal C = Cardinal(ColorToRGB(Color));
  // The three weights add up to 256, so white stays 255 and no channel can overflow its byte. Pure
  // red gives 255 * 77 / 256 = 76 in each channel.
  const Cardinal L = ((C & 0xFF) * 77 + ((C >> 8) & 0xFF) * 150 + ((C >> 16) & 0xFF) * 29) / 256;
  return TColor(L | (L << 8) | (L << 16));
}

// The grid canvas drawn without its right-to-left reflection for a while;
// the reflection comes back however the drawing ends.
class TUnreflectedCanvas {
public:
  // Rect is taken by reference because cancelling the reflection may convert it to plain
  // coordinates, so the guard must be built before the rectangle is used for drawing. A canvas
  // other than the grid's own, such as a bitmap's, is left as it is.
  TUnreflectedCanvas(TCustomGridEh* Grid, TCanvas* Canvas, TRect& Rect)
      : FGrid(Grid), FCanvas(Canvas), FCancelled(Canvas == Grid->Canvas() && Grid->CancelCanvasReflection(Rect))
  {
  }
  ~TUnreflectedCanvas()
  {
    // Restores only what this object cancelled; otherwise an unreflected canvas would come out
    // mirrored.
    if (FCancelled)
      FGrid->ReflectCanvasRightToLeft(FCanvas, true);
  }
  // A copy would restore the reflection a second time.
  TUnreflectedCanvas(const TUnreflectedCanvas&) = delete;
  TUnreflectedCanvas& operator=(const TUnreflectedCanvas&) = delete;

private:
  TCustomGridEh* FGrid;
  TCanvas* FCanvas;
  bool FCancelled;
};

void FillIfNotFilled(TCanvas* Canvas, const TRect& Rect, TAxisColCellParamsEh* Params)
{
  // Fills with the brush the canvas has at the moment, so the caller sets the colour first. The
  // flag keeps later steps from painting over what is already drawn.
  if (Params->IsCellFilled())
    return;
  Canvas->FillRect(Rect);
  Params->SetIsCellFilled(true);
}

// Whether Bytes begin with the old 8-byte graphic header: 16-bit 1, 16-bit
// 0x0100 and a 32-bit length of what follows.
bool HasGraphicHeader(const QByteArray& Bytes)
{
  if (Bytes.size() <= 7)
    return false;
  const auto* P = reinterpret_cast<const Byte*>(Bytes.constData());
  const Cardinal Count = P[0] | (P[1] << 8);
  const Cardinal Kind = P[2] | (P[3] << 8);
  const Cardinal Length = Cardinal(P[4]) | (Cardinal(P[5]) << 8) | (Cardinal(P[6]) << 16) | (Cardinal(P[7]) << 24);
  // All three parts must match, which keeps ordinary image data from being cut. Example: 108 bytes
  // starting 01 00 00 01 64 00 00 00 pass, as the length 0x64 is 100 and 108 - 8 is 100.
  return Count == 1 && Kind == 0x0100 && Length == Cardinal(Bytes.size() - 8);
}

TClass GraphicClassOf(const QByteArray& Bytes)
{
  // A null class means that the leading bytes were not recognised, and LoadBarPicture then tries
  // other ways.
  return GetGraphicClassForStreamEh(reinterpret_cast<const Byte*>(Bytes.constData()), Integer(Bytes.size()));
}

} // namespace

// ---------------------------------------------------------------------------
// The sequence of one data cell.

void TCustomDBAxisGridEh::DefaultDrawDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                              TRect AreaRect, TAxisColCellParamsEh* Params)
{
  TAxisColCellParamsEh* CP = GetColCellParamsEh();
  TRect Rect = AreaRect;
  // Rect shrinks below for a raised cell, while this copy keeps the whole cell for the place boxes
  // and for the frame drawn at the end.
  const TRect FrameRect = AreaRect;
  bool Is3D = IsCell3D(Cell.X, Cell.Y, Params->State());
  // A blank cell has no data of its own and takes the raised look from the grid's fixed cells.
  if (CP->BlankCell() && !Is3D)
    Is3D = IsFixed3D();
  const bool ByThemes = Params->DrawCellByThemes();

  CP->SetXFrameOffs(AxisBar->GetDataCellHorzOffset());
  if (Is3D) {
    CP->SetXFrameOffs(CP->XFrameOffs() - 1);
    if (ByThemes)
      GetThemeTitleFillRect(Rect, true, true);
    else if (Flat()) {
      // A flat raised cell gives up a pixel at the left and top only; the other kind gives up one
      // on all four sides for its frame.
      ++Rect.Left;
      ++Rect.Top;
    } else
      Rect.Inflate(-1, -1);
  }
  // The vertical offset follows the horizontal one but stops at 2. With a bar offset of 5, a
  // raised cell in a flat grid gets X 4, then Y min(4, 2) = 2, then 1 for being flat.
  CP->SetYFrameOffs(std::min(CP->XFrameOffs(), 2));
  if (Flat() && CP->YFrameOffs() > 0)
    CP->SetYFrameOffs(CP->YFrameOffs() - 1);

  if (!CP->SuppressActiveCellColor() && CP->BlankCell())
    CP->SetBackground(FixedColor());

  // With row selection every cell of the current row counts as current, otherwise only the one in
  // the current column.
  const bool CurrentOfRow = Cell.Y == Row() && (Cell.X == Col() || Options().Contains(goRowSelectEh));
  if (CP->SuppressActiveCellColor() && CurrentOfRow)
    CP->SetHighlight(false);
  else {
    TColor Background = CP->Background();
    // Background goes in with the cell's own colour and is changed only for a highlighted cell, so
    // it can be stored back in either case. The canvas font may change its colour in the same
    // call.
    CP->SetHighlight(HighlightDataCellColor(AreaCell.X, AreaCell.Y, CP->Text(), CP->State(), Background,
                                            Canvas()->Font()));
    CP->SetBackground(Background);
  }
  // The state has to agree with the highlight, because CheckFillDataCell reads gdSelected from
  // these parameters to decide about the raised background.
  if (CP->Highlight())
    CP->SetState(CP->State() + TGridDrawState{gdSelected});

  // The brush must be set before the background step, which fills with it and also compares it
  // with the grid's colour.
  Canvas()->Brush()->SetColor(CP->Background());
  DrawDataCellBackground(Cell, AreaCell, AxisBar, Rect, Params);

  // The place boxes are laid out from the cell's own corner.
  if (!CP->BlankCell() && DefaultDrawing() && Rect.Left < Rect.Right)
    DrawPlaceBoxControls(Cell, AreaCell, AxisBar, FrameRect, Params);
  if (CP->BlankCell())
    DrawBlankCellBackground(Rect, CP->Highlight(), Is3D, Params);
  // The frame comes last, on the full rectangle, so that neither background nor contents cover it.
  // Themed cells bring their own edges and skip it.
  if (Is3D && !ByThemes)
    DrawCell3DFrame(Canvas(), FrameRect, false, true, !(Flat() && StyleThemesEnabledEh()), Flat());
}

bool TCustomDBAxisGridEh::CheckFillDataCell(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                            TRect AreaRect, TAxisColCellParamsEh* Params)
{
  (void)AreaCell;
  (void)AxisBar;
  const bool Is3D = IsCell3D(Cell.X, Cell.Y, Params->State());
  const bool Selected = GetColCellParamsEh()->State().Contains(gdSelected);
  // Only a raised cell that is not selected is painted here, and true tells the caller not to fill
  // again. A selected one is left to the ordinary fill with its highlight colour.
  const bool Result =
    Is3D && !Selected && (Params->DrawCellByThemes() || (Flat() && StyleThemesEnabledEh()));
  // DrawCellByThemes forces style 1. Otherwise the grid is flat here, so GetFixedCellDrawStyle
  // gives 2 and the cell is filled plainly with the brush.
  if (Result)
    DrawFixedCellBackground(Canvas(), Params->DrawCellByThemes() ? 1 : GetFixedCellDrawStyle(), AreaRect, false,
                            Selected, TRect(), clDefault);
  return Result;
}

void TCustomDBAxisGridEh::DrawDataCellBackground(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                                 TRect ARect, TAxisColCellParamsEh* Params)
{
  // Both flags are reset for every cell, since the drawing that follows relies on them and must
  // not see those of the previous cell.
  Params->SetCellBackgroundDrawnByThemed(false);
  Params->SetIsCellFilled(CheckFillDataCell(Cell, AreaCell, AxisBar, ARect, Params));
  // A cell in the window colour over a background picture lets it show.
  if (!Params->IsCellFilled() && IsBackgroundDataShowing() && Canvas()->Brush()->Color() == Color())
    Params->SetIsCellFilled(true);
  if (!Params->IsCellFilled()) {
    Canvas()->FillRect(ARect);
    // The flag is set whether a fill happened or the background picture was left showing, so after
    // this method the contents are drawn without a fill of their own.
    Params->SetIsCellFilled(true);
  }
}

void TCustomDBAxisGridEh::DrawDataCellMainContent(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                                  TRect CellRect, TAxisColCellParamsEh* Params, TRect ContentRect)
{
  TRect Rect = ContentRect;
  // ContentRect is relative to the cell's corner: a left of 2 in a cell starting at 100 becomes
  // 102. An empty area draws nothing.
  Rect.Offset(CellRect.Left, CellRect.Top);
  if (Rect.IsEmpty())
    return;
  TCanvas* C = Canvas();

  if (Params->Highlight() && IsCellSelectionThemed(Cell.X, Cell.Y, Params->State())) {
    // The ground is laid before the themed selection, and the content after it, so the text stays
    // on top.
    FillIfNotFilled(C, Rect, Params);
    DrawCellThemedSelection(Cell.X, Cell.Y, Params->State(), Rect);
    Params->SetCellBackgroundDrawnByThemed(true);
  }

  if (AxisBar->ImageList() && AxisBar->ShowImageAndText()) {
    TRect ImageRect = Rect;
    // The image gets its own width plus 4 pixels, but no more than the cell has. With 16-pixel
    // images in a cell starting at 100 the strip ends at 120 and the text starts at 121.
    ImageRect.Right = std::min(Rect.Right, Rect.Left + AxisBar->ImageList()->Width() + 4);
    C->Brush()->SetColor(AxisBar->Color());
    if (!Params->IsCellFilled())
      C->FillRect(ImageRect);
    DrawCellImage(AxisBar->ImageList(), nullptr, ImageRect, taCenter, 0, Params->ImageIndex(), ImageRect, C);
    // The brush goes back to the cell's colour, because the text drawn next may fill its area with
    // it.
    C->Brush()->SetColor(Params->Background());
    Rect.Left = ImageRect.Right + 1;
  }

  switch (AxisBar->GetBarType()) {
  case ctCommon:
  case ctPickList:
  case ctLookupField:
  case ctKeyPickList:
  case ctDataList: {
    // Wrapping needs both the bar's setting and its consent for a cell of this height; if either
    // is missing, the text is drawn as a single line.
    const bool WordWrap = AxisBar->WordWrap() && AxisBar->CurLineWordWrap(Rect.Height());
    // If the cell is not yet filled, the text routine fills it together with the text.
    WriteDataCellText(Cell, AreaCell, AxisBar, C, Rect, !Params->IsCellFilled(), Params->XFrameOffs(),
                      Params->YFrameOffs(), Params->Text(), Params->Alignment(), AxisBar->Layout(), WordWrap,
                      AxisBar->EndEllipsis(), 0, 0, !WordWrap);
    break;
  }
  case ctKeyImageList:
    FillIfNotFilled(C, Rect, Params);
    DrawCellImage(AxisBar->ImageList(), nullptr, Rect, taCenter, 0, Params->ImageIndex(), Rect, C);
    break;
  case ctCheckboxes: {
    FillIfNotFilled(C, Rect, Params);
    // The glyph centred; a cell smaller than it gives its own edges.
    const Integer GlyphW = CheckBoxGlyphWidthEh();
    const Integer GlyphH = CheckBoxGlyphHeightEh();
    TRect Box = Rect;
    // With a cell 40 wide and a glyph of 13 the box starts 27 / 2 = 13 pixels in and ends at 26.
    // Each direction is judged by itself, so a low but wide cell still centres the glyph sideways.
    if (Rect.Width() > GlyphW) {
      Box.Left = Rect.Left + (Rect.Width() - GlyphW) / 2;
      Box.Right = Box.Left + GlyphW;
    }
    if (Rect.Height() > GlyphH) {
      Box.Top = Rect.Top + (Rect.Height() - GlyphH) / 2;
      Box.Bottom = Box.Top + GlyphH;
    }
    DrawCellButtonGlyph(C, Box, true, false, Flat(), bcsCheckboxEh, Integer(Params->CheckboxState()),
                        C->Brush()->Color());
    break;
  }
  case ctGraphicData:
    DrawCellPicture(C, AxisBar, 1.0, !Params->IsCellFilled(), Rect);
    break;
  }
}

// ---------------------------------------------------------------------------
// Text, glyphs and images with right-to-left mirroring.

void TCustomDBAxisGridEh::WriteDataCellText(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                            TCanvas* ACanvas, TRect ARect, bool FillRect, Integer DX, Integer DY,
                                            const String& Text, TAlignment Alignment, TTextLayout Layout,
                                            bool WordWrap, bool EndEllipsis, Integer LeftMarg, Integer RightMarg,
                                            bool SingleLine)
{
  (void)Cell;
  (void)AreaCell;
  WriteCellText(AxisBar, ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis,
                LeftMarg, RightMarg, SingleLine);
}

void TCustomDBAxisGridEh::WriteCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, TRect ARect, bool FillRect,
                                        Integer DX, Integer DY, const String& Text, TAlignment Alignment,
                                        TTextLayout Layout, bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                                        Integer RightMarg, bool SingleLine)
{
  // Two directions matter: the grid's decides whether the layout is mirrored, the bar's how its
  // text reads. Without a bar the grid's serves for both.
  const bool RightToLeft = AxisBar ? AxisBar->UseRightToLeftAlignment() : UseRightToLeftAlignment();
  if (UseRightToLeftAlignment()) {
    // The text is drawn with the canvas reflection lifted, so sides have to be swapped by hand.
    // Left becomes right only if the bar reads right to left too; centred text stays as it is. The
    // margins swap whenever the grid is mirrored.
    if (RightToLeft) {
      if (Alignment == taLeftJustify)
        Alignment = taRightJustify;
      else if (Alignment == taRightJustify)
        Alignment = taLeftJustify;
    }
    std::swap(LeftMarg, RightMarg);
  }
  TUnreflectedCanvas Unreflected(this, ACanvas, ARect);
  DrawCellTextEh(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis, LeftMarg,
                 RightMarg, RightToLeft, SingleLine);
}

void TCustomDBAxisGridEh::DrawCellButtonGlyph(TCanvas* ACanvas, TRect ARect, bool Enabled, bool Hot, bool AFlat,
                                              TDrawButtonControlStyleEh Kind, Integer CheckState,
                                              TColor FillColor)
{
  (void)FillColor;
  // The guard may move ARect, so it stands before the drawing and lives until the method ends.
  TUnreflectedCanvas Unreflected(this, ACanvas, ARect);
  PaintButtonControlEh(ACanvas, ARect, AFlat ? clBtnShadow : clNone, Kind, 0, AFlat, Hot, Enabled, CheckState);
}

void TCustomDBAxisGridEh::DrawCellImage(TCustomImageList* ImageList, TBitmap* Bitmap, TRect ARect,
                                        TAlignment Alignment, Integer Offset, Integer ImageIndex, TRect ClipRect,
                                        TCanvas* ACanvas)
{
  TRect Clip = ClipRect;
  // The clip is converted here because the guard below adjusts ARect only. It must happen before
  // the guard is built, since the canvas no longer reports a reflection once that is cancelled.
  if (ACanvas == Canvas() && CanvasRightToLeftReflected())
    HorzAxis()->SwapRightToLeftPoses(Clip.Left, Clip.Right);
  TUnreflectedCanvas Unreflected(this, ACanvas, ARect);
  DrawImageInRectEh(ImageList, Bitmap, ACanvas, ARect, ImageIndex, Offset, 0, Alignment, Clip, 1, true);
}

void TCustomDBAxisGridEh::DrawCheckBox(TCanvas* ACanvas, TRect ARect, TCheckBoxState State, bool AFlat)
{
  // Unlike DrawCellButtonGlyph, this draws on the canvas as it stands and does not lift a
  // reflection.
  PaintButtonControlEh(ACanvas, ARect, AFlat ? clBtnShadow : clNone, bcsCheckboxEh, 0, AFlat, false, true,
                       Integer(State));
}

// ---------------------------------------------------------------------------
// Pictures of graphic fields.

std::unique_ptr<TPicture> TCustomDBAxisGridEh::LoadBarPicture(TAxisBarEh* AxisBar)
{
  // The result is never null, and DrawCellPicture uses it without a test. A field that is null or
  // not a blob gives an empty picture.
  auto Picture = std::make_unique<TPicture>();
  auto* Blob = dynamic_cast<TBlobField*>(AxisBar->Field());
  if (!Blob || Blob->IsNull())
    return Picture;
  QByteArray Bytes = Blob->AsBytes();
  // With no graphic providers there is nothing to recognise the bytes by, so the picture is left
  // to read them itself.
  if (GraphicProviderCountEh() == 0) {
    Picture->LoadFromBytes(Bytes);
    return Picture;
  }
  TClass Class = GraphicClassOf(Bytes);
  // Blob fields here always allow the old header (the platform's default).
  if (!Class && HasGraphicHeader(Bytes)) {
    // The header is dropped only if what follows it is a known format; otherwise the bytes stay
    // whole for the fallback below. Data recognised at once never has its first 8 bytes tested.
    const QByteArray Behind = Bytes.mid(8);
    if ((Class = GraphicClassOf(Behind)))
      Bytes = Behind;
  }
  if (!Class) {
    // Unrecognised bytes still get a try. An EInvalidGraphic raised by loading is caught in
    // DrawCellPicture, but the copy and save commands don't catch it.
    Picture->LoadFromBytes(Bytes);
    return Picture;
  }
  std::unique_ptr<TGraphic> Graphic(static_cast<TGraphic*>(Class->CreatePersistent()));
  Graphic->LoadFromBytes(Bytes);
  if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic.get()))
    Bitmap->SetIgnorePalette(true);
  // The local pointer still owns the graphic and frees it on return, so the picture has to hold
  // its own copy.
  Picture->SetGraphic(Graphic.get());
  return Picture;
}

void TCustomDBAxisGridEh::DrawCellPicture(TCanvas* ACanvas, TAxisBarEh* AxisBar, double Scale, bool FillRect,
                                          TRect ARect)
{
  TUnreflectedCanvas Unreflected(this, ACanvas, ARect);
  // With picture drawing off, the field's display text is centred in the cell and the blob is
  // never loaded, which spares the cost of decoding.
  if (!DrawGraphicData()) {
    TField* F = AxisBar->Field();
    ACanvas->Font()->Assign(Font());
    String Text = F ? F->DisplayText() : String();
    ACanvas->TextRect(ARect, Text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    return;
  }
  try {
    std::unique_ptr<TPicture> Picture = LoadBarPicture(AxisBar);
    TGraphic* Graphic = Picture->Graphic();
    const bool HasGraphic = Graphic && !Graphic->Empty();
    // An empty picture still needs its cell filled, or old pixels would stay. If the cell is
    // already filled, nothing is drawn.
    if (!HasGraphic && FillRect) {
      ACanvas->FillRect(ARect);
      return;
    }
    if (!HasGraphic)
      return;
    const Integer W = Integer(std::trunc(Picture->Width() * Scale));
    const Integer H = Integer(std::trunc(Picture->Height() * Scale));
    TRect DrawRect(0, 0, W, H);
    // Pictures are only shrunk, never enlarged to fit. The larger ratio rules, so both sides fit:
    // 200 by 100 in a cell of 100 by 80 gives ratios 2 and 1.25, hence 100 by 50. The max with 1
    // avoids a division by zero in a cell without width or height.
    if (W > ARect.Width() || H > ARect.Height()) {
      const double XR = double(W) / std::max(ARect.Width(), 1);
      const double YR = double(H) / std::max(ARect.Height(), 1);
      if (YR >= XR)
        DrawRect = TRect(0, 0, Integer(std::lround(W / YR)), ARect.Height());
      else
        DrawRect = TRect(0, 0, ARect.Width(), Integer(std::lround(H / XR)));
    }
    // Centres the picture: the 100 by 50 one above moves down by (80 - 50) / 2 = 15.
    DrawRect.Offset(ARect.Left + (ARect.Width() - DrawRect.Width()) / 2,
                    ARect.Top + (ARect.Height() - DrawRect.Height()) / 2);
    if (FillRect)
      ACanvas->FillRect(ARect);
    ACanvas->StretchDraw(DrawRect, Graphic);
  } catch (const EInvalidGraphic& E) {
    // A broken picture shows its error as text in its cell, so that one bad record doesn't stop
    // the painting of the others.
    ACanvas->Font()->Assign(Font());
    String Text = E.Message() + QStringLiteral(" - Incorrect image format.");
    if (FillRect)
      ACanvas->FillRect(ARect);
    ACanvas->TextRect(ARect, Text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  }
}

// ---------------------------------------------------------------------------
// Raised and blank cells, selection colours, frames.

void TCustomDBAxisGridEh::DrawFixedCellBackground(TCanvas* ACanvas, Integer DrawStyle, TRect ARect, bool Pressed,
                                                  bool Hot, TRect ClipRect, TColor FillColor)
{
  // Style 1 draws with the theme, 3 with a gradient, and anything else fills plainly. Style 1 also
  // ends in the plain fill when themes are off.
  if (DrawStyle == 1 && StyleThemesEnabledEh()) {
    ACanvas->FillRect(ClipRect.IsEmpty() ? ARect : ClipRect);
    // Hot and pressed share one themed element. An empty clip rectangle means no clipping and is
    // passed on as null.
    const auto Details = StyleServices()->GetElementDetails(Pressed || Hot ? tgFixedCellPressed : tgFixedCellNormal);
    StyleServices()->DrawElement(ACanvas->Handle(), Details, ARect, ClipRect.IsEmpty() ? nullptr : &ClipRect);
    return;
  }
  if (DrawStyle == 3) {
    TColor FromColor = clNone;
    TColor ToColor = clNone;
    if (CustomStyleActiveEh()) {
      GetCustomStyleFillColors(FromColor, ToColor, Pressed, Hot);
      // The gradient ends in the brush colour, so the style's second colour is put into the brush.
      // It stays there after the return, and a caller that needs its old brush must set it again.
      ACanvas->Brush()->SetColor(ToColor);
    } else if (Hot)
      FromColor = MixColorsByWeight(ACanvas->Brush()->Color(), clWindow, 127);
    else if (FillColor == clDefault)
      FromColor = MixColorsByWeight(GrayOfSameLuminance(ACanvas->Brush()->Color()), Color(), 240);
    else
      FromColor = FillColor;
    FillGradient(ACanvas, ARect, FromColor, ACanvas->Brush()->Color());
    return;
  }
  ACanvas->FillRect(ARect);
}

void TCustomDBAxisGridEh::DrawBlankCellBackground(TRect ARect, bool Highlight, bool Is3D,
                                                  TAxisColCellParamsEh* Params)
{
  (void)Is3D;
  // The highlight is passed as Hot, so a highlighted blank cell gets the pressed look when themed.
  // The cell itself is the clip, which keeps the drawing inside it.
  DrawFixedCellBackground(Canvas(), Params->DrawCellByThemes() ? 1 : GetFixedCellDrawStyle(), ARect, false,
                          Highlight, ARect, clDefault);
}

Integer TCustomDBAxisGridEh::GetFixedCellDrawStyle()
{
  // 2 leads to the plain fill in DrawFixedCellBackground. The gradient style 3 is never chosen
  // here.
  if (Flat())
    return 2;
  return StyleThemesEnabledEh() ? 1 : 2;
}

void TCustomDBAxisGridEh::GetThemeTitleFillRect(TRect& ARect, bool ExtendRight, bool ExtendBottom)
{
  // Grows the rectangle past the cell by 2 pixels on the sides asked for: one of 80 by 20 becomes
  // 82 by 22 when both are set.
  if (ExtendRight)
    ARect.Right += 2;
  if (ExtendBottom)
    ARect.Bottom += 2;
}

bool TCustomDBAxisGridEh::HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value,
                                                 TGridDrawState State, TColor& AColor, TFont* AFont)
{
  (void)Value;
  // The result says whether the cell counts as highlighted. When it is false, neither the colour
  // nor the font is touched.
  const bool Result = Focused() && State.Contains(gdSelected);
  if (!Result)
    return false;
  // The strong colours need real focus and an unthemed selection. In the other cases the cell is
  // still highlighted, but with the button colour as ground and the font left alone.
  if (ContainsFocus() && !IsCellSelectionThemed(AreaCol, AreaRow, State)) {
    AColor = clHighlight;
    TColor StyleColor;
    // StyleColor is used only after GetElementColor has succeeded; otherwise the system highlight
    // colour stays.
    if (CustomStyleActiveEh() &&
        StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tgClassicCellSelected), ecFillColor,
                                         StyleColor))
      AColor = StyleColor;
    AFont->SetColor(clHighlightText);
  } else
    AColor = clBtnFace;
  return true;
}

void TCustomDBAxisGridEh::DrawCell3DFrame(TCanvas* ACanvas, TRect ARect, bool Sunken, bool LeadingEdges,
                                          bool TrailingEdges, bool AFlat)
{
  const UINT Edge = Sunken ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  const bool Mirrored = UseRightToLeftAlignment();
  // Leading and trailing follow the reading direction, so in a mirrored grid the leading edge is
  // on the right.
  const UINT Leading = Mirrored ? BF_RIGHT : BF_LEFT;
  const UINT Trailing = Mirrored ? BF_LEFT : BF_RIGHT;
  HDC DC = ACanvas->Handle();
  TRect R = ARect;
  if (!AFlat) {
    if (LeadingEdges && TrailingEdges)
      DrawEdge(DC, R, Edge, BF_RECT);
    else {
      // R is set afresh before each call so that every edge is drawn from the full cell. The top
      // goes with the leading side and the bottom with the trailing one.
      R = ARect;
      DrawEdge(DC, R, Edge, BF_TOP | (LeadingEdges ? Leading : 0u));
      R = ARect;
      DrawEdge(DC, R, Edge, BF_BOTTOM | (TrailingEdges ? Trailing : 0u));
    }
    return;
  }
  // Flat: the lower border disappears in the fill colour.
  ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
  ACanvas->MoveTo(ARect.Left, ARect.Bottom - 1);
  ACanvas->LineTo(ARect.Right - 1, ARect.Bottom - 1);
  if (!Mirrored) {
    // The pen still stands at the lower right corner after the bottom line, so this one continues
    // up the right side. Nothing may move the pen in between.
    if (TrailingEdges)
      ACanvas->LineTo(ARect.Right - 1, ARect.Top - 1);
    DrawEdge(DC, R, Edge, BF_TOP | (LeadingEdges ? UINT(BF_LEFT) : 0u));
    return;
  }
  // In a mirrored grid the left side is the trailing one and gets the raised edge, while the right
  // side is covered in the fill colour if leading edges are wanted.
  DrawEdge(DC, R, Edge, BF_TOP | (TrailingEdges ? UINT(BF_LEFT) : 0u));
  if (LeadingEdges) {
    ACanvas->MoveTo(ARect.Right - 1, ARect.Bottom - 1);
    ACanvas->LineTo(ARect.Right - 1, ARect.Top - 1);
  }
}

void TCustomDBAxisGridEh::WriteRotatedCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, TRect ARect, bool FillRect,
                                               Integer DX, Integer DY, const String& Text, TAlignment Alignment,
                                               TTextLayout Layout, bool WordWrap, bool EndEllipsis)
{
  const bool RightToLeft = AxisBar ? AxisBar->UseRightToLeftAlignment() : UseRightToLeftAlignment();
  // The same swap as in WriteCellText, needed because the reflection is lifted for this drawing
  // too; there are no margins to exchange.
  if (UseRightToLeftAlignment() && RightToLeft) {
    if (Alignment == taLeftJustify)
      Alignment = taRightJustify;
    else if (Alignment == taRightJustify)
      Alignment = taLeftJustify;
  }
  TUnreflectedCanvas Unreflected(this, ACanvas, ARect);
  DrawRotatedCellTextEh(ACanvas, ARect, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis);
}

// ---------------------------------------------------------------------------
// Colours of a custom visual style.

void TCustomDBAxisGridEh::GetCustomStyleCellColors(TColor& FillColor, TColor& TextColor, TColor& GradientColor1,
                                                   TColor& GradientColor2, Integer Kind, bool Pressed, bool Hot)
{
  // All four results start as clNone, so a caller can tell a colour the style doesn't supply. The
  // range test on Kind also guards the table index below.
  FillColor = TextColor = GradientColor1 = GradientColor2 = clNone;
  if (!CustomStyleActiveEh() || Kind < 1 || Kind > 3)
    return;
  // Normal, pressed, hot, pressed and hot.
  static constexpr TThemedGrid Elements[3][4] = {
    {tgFixedCellNormal, tgFixedCellPressed, tgFixedCellHot, tgFixedCellPressed},
    {tgClassicFixedCellNormal, tgClassicFixedCellPressed, tgClassicFixedCellHot, tgClassicFixedCellPressed},
    {tgGradientFixedCellNormal, tgGradientFixedCellPressed, tgGradientFixedCellHot, tgGradientFixedCellPressed},
  };
  TCustomStyleServices* Style = StyleServices();
  // Pressed adds 1 and hot adds 2 to the column. Kind 3 with hot alone reads row 2, column 2,
  // which is tgGradientFixedCellHot; pressed and hot together reach column 3, the pressed element
  // again.
  const auto Details = Style->GetElementDetails(Elements[Kind - 1][(Pressed ? 1 : 0) + (Hot ? 2 : 0)]);
  TColor Color;
  if (Style->GetElementColor(Details, ecFillColor, Color))
    FillColor = Color;
  if (Style->GetElementColor(Details, ecTextColor, Color))
    TextColor = Color;
  if (Kind == 3) {
    // The gradient runs from the fill towards the border colour.
    GradientColor1 = FillColor;
    if (Style->GetElementColor(Details, ecBorderColor, Color))
      GradientColor2 = Color;
  }
}

void TCustomDBAxisGridEh::GetCustomStyleFillColors(TColor& FromColor, TColor& ToColor, bool Pressed, bool Hot)
{
  TColor Fill, Text;
  // Only the two gradient colours are wanted, so fill and text are dropped. Both come back as
  // clNone when no custom style is active.
  GetCustomStyleCellColors(Fill, Text, FromColor, ToColor, 3, Pressed, Hot);
}

// ---------------------------------------------------------------------------
// Cell rectangles and repaint requests.

TRect TCustomDBAxisGridEh::RemoveCellLinesFromRect(Integer ACol, Integer ARow, TRect ARect)
{
  // A rectangle narrower than its column has been cut, so its edge is not the grid line and
  // nothing is taken off. A whole cell of 80 with a line of 1 becomes 79.
  if (CellBorderVisible(ACol, ARow, cbtRightEh) && ARect.Width() >= ColWidths(ACol)) {
    // In a mirrored grid the line that closes a column lies on its left.
    if (UseRightToLeftAlignment())
      ARect.Left += GridLineWidth();
    else
      ARect.Right -= GridLineWidth();
  }
  if (CellBorderVisible(ACol, ARow, cbtBottomEh))
    ARect.Bottom -= GridLineWidth();
  return ARect;
}

TRect TCustomDBAxisGridEh::CellRect(Integer ACol, Integer ARow, bool IncludeCellLines)
{
  const TRect R = CalcCellRect(ACol, ARow);
  // By default the caller decides whether grid lines belong to the cell; without them the
  // rectangle is the area left for contents.
  return IncludeCellLines ? R : RemoveCellLinesFromRect(ACol, ARow, R);
}

TRect TCustomDBAxisGridEh::CellRectAbs(Integer ACol, Integer ARow, bool IncludeCellLines)
{
  const TRect R = CalcCellRectAbs(ACol, ARow);
  return IncludeCellLines ? R : RemoveCellLinesFromRect(ACol, ARow, R);
}

TRect TCustomDBAxisGridEh::BoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
{
  return CalcBoxRect(ALeft, ATop, ARight, ABottom);
}

void TCustomDBAxisGridEh::InvalidateCellsRect(const TGridRect& ARect)
{
  // Without a window there is nothing to repaint, and asking for the handle could create one too
  // early.
  if (!HandleAllocated())
    return;
  // One rectangle covers the whole block of cells, from its first to its last corner. The
  // background is not erased, since the cells paint their own.
  const TRect R = BoxRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  ::InvalidateRect(Handle(), &R, false);
}

bool IsCellBorderVisibleEh(TCustomGridEh* Grid, Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType)
{
  return Grid->CellBorderVisible(ACol, ARow, BorderType);
}
