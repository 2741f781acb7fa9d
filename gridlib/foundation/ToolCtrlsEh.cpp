// ToolCtrlsEh.cpp: the library's shared text, colour, value and settings routines.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Mask.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Text routines.

static const UINT AlignFormatTable[3] = {DT_NOPREFIX | DT_EXPANDTABS,
                                         DT_NOPREFIX | DT_EXPANDTABS | DT_RIGHT,
                                         DT_NOPREFIX | DT_EXPANDTABS | DT_CENTER};

static UINT AlignFormat(TAlignment Alignment)
{
  return AlignFormatTable[std::clamp(Integer(Alignment), 0, 2)];
}

// Every surface here is 32-bit, so a brush colour is always shown exactly and
// the dithered-colour bitmap path of a palette device never applies.
static Integer SharedTextBitmapRefs = 0;

void AddSharedTextBitmapRefEh()
{
  ++SharedTextBitmapRefs;
}

// The shared bitmap goes with its last reference, so a pointer from GetCacheAlphaBitmapEh must not
// be kept beyond the holder's reference. A release with the count at zero leaves the count alone
// and still frees the bitmap.
void ReleaseSharedTextBitmapRefEh()
{
  if (SharedTextBitmapRefs > 0)
    --SharedTextBitmapRefs;
  if (SharedTextBitmapRefs == 0)
    FreeCacheAlphaBitmapEh();
}

Integer DrawTextWidthEh(TCanvas* Canvas, const String& Text)
{
  TRect R(0, 0, 1, 0);
  DrawText(CanvasHandleEh(Canvas), Text, -1, R, DT_NOPREFIX | DT_CALCRECT);
  return R.Right - R.Left;
}

bool CanvasHasTransformEh(TCanvas* Canvas)
{
  XFORM X;
  if (!GetWorldTransform(Canvas->Handle(), X))
    return false;
  return !(X.eM11 == 1 && X.eM12 == 0 && X.eM21 == 0 && X.eM22 == 1 && X.eDx == 0 && X.eDy == 0);
}

static bool IsSimpleTextCase(const String& Text, bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                             Integer RightMarg, bool SingleLine)
{
  // Under these conditions a single TextRect call can do the work. A margin, wrapping, an ellipsis
  // or a text over 32768 characters sends the cell to DrawFormattedCellText.
  return SingleLine && !WordWrap && !EndEllipsis && LeftMarg == 0 && RightMarg == 0 &&
         Text.size() <= 32768;
}

// One line is as high as the font; the last height is kept for the context
// and font, since every cell of a paint asks with the same ones.
static Integer FontLineHeight(TCanvas* Canvas, HDC DC)
{
  // A font property that affects the line height has to be in this key, or the height of the
  // previous font is returned. The context belongs to it because one font can measure differently
  // on two devices.
  struct TKey {
    HDC DC = nullptr;
    String Name;
    Integer Height = 0;
    std::uint64_t Style = 0;
    TFontPitch Pitch = fpDefault;
    TFontCharset Charset = 0;
    bool operator==(const TKey&) const = default;
  };
  static TKey LastKey;
  static Integer LastHeight = -1;
  TFont* F = Canvas->Font();
  const TKey Key{DC, F->Name(), F->Height(), F->Style().Bits(), F->Pitch(), F->Charset()};
  if (LastHeight < 0 || !(Key == LastKey)) {
    TTextMetric TM;
    GetTextMetrics(DC, TM);
    LastKey = Key;
    LastHeight = TM.tmHeight;
  }
  return LastHeight;
}

// The one-line case. The text's own alignment point is handed to the context
// (right or centre text alignment), so the text is measured once, by the
// output itself; the position is the same as measuring first.
static void DrawSimpleCellText(TCanvas* Canvas, const TRect& Rect, bool FillRect, Integer DX,
                               Integer DY, const String& Text, TAlignment Alignment,
                               TTextLayout Layout)
{
  HDC DC = CanvasHandleEh(Canvas);
  Integer X = Rect.Left + DX;
  UINT Align = TA_LEFT;
  if (Alignment == taRightJustify) {
    X = Rect.Right - DX - 1;
    Align = TA_RIGHT;
  } else if (Alignment == taCenter) {
    X = Rect.Left + (Rect.Right - Rect.Left) / 2;
    Align = TA_CENTER;
  }

  // In a rectangle from 0 to 20 with a line of 13 and DY 2, the text starts at 3 when centred ((0
  // + 20 - 13) / 2) and at 5 at the bottom (20 - 13 - 2). A line that does not fit below DY keeps
  // the top position, so that its upper part stays visible.
  Integer Y = Rect.Top + DY;
  if (Layout != tlTop) {
    const Integer H = FontLineHeight(Canvas, DC);
    if (H < Rect.Bottom - Rect.Top - DY)
      Y = Layout == tlCenter ? (Rect.Top + Rect.Bottom - H) / 2 : Rect.Bottom - H - DY;
  }

  const TColor SavedColor = Canvas->Brush()->Color();
  const TBrushStyle SavedStyle = Canvas->Brush()->Style();
  if (!FillRect)
    Canvas->Brush()->SetStyle(bsClear);
  // The bits of TA_CENTER include that of TA_RIGHT, so clearing this one mask removes either
  // horizontal setting before the new one is put in; the other alignment flags of the context
  // survive.
  const UINT SavedAlign = SetTextAlign(DC, (GetTextAlign(DC) & ~UINT(TA_CENTER)) | Align);
  Canvas->TextRect(Rect, X, Y, Text);
  SetTextAlign(DC, SavedAlign);
  if (!FillRect) {
    Canvas->Brush()->SetStyle(SavedStyle);
    Canvas->Brush()->SetColor(SavedColor);
  }
}

static void DrawFormattedCellText(TCanvas* Canvas, TRect R, Integer DX, Integer DY,
                                  const String& Text, TAlignment Alignment, TTextLayout Layout,
                                  bool WordWrap, bool EndEllipsis, Integer LeftMarg,
                                  Integer RightMarg, bool RightToLeft, bool SingleLine)
{
  UINT Flags = 0;
  if (WordWrap)
    Flags |= DT_WORDBREAK;
  else if (SingleLine)
    Flags |= DT_SINGLELINE;
  if (EndEllipsis)
    Flags |= DT_END_ELLIPSIS;
  Flags |= AlignFormat(Alignment);
  if (RightToLeft)
    Flags |= DT_RTLREADING;

  // DX enters on a different side for each alignment: it moves the left edge of left text, narrows
  // centred text from the right and goes into the right margin of right-aligned text.
  if (Alignment == taLeftJustify)
    R.Left += DX;
  else if (Alignment == taCenter)
    R.Right -= DX;
  else
    RightMarg = LeftMarg + DX;
  const TRect Horz = R;

  if (Layout == tlTop)
    R.Top += DY;
  else {
    // DT_CALCRECT rewrites the rectangle it is given, so the height is measured on a copy. The
    // flags are those of the drawing below, otherwise the lines could break elsewhere and the
    // height would be wrong.
    TRect Calc = R;
    DrawTextExParamsEh(CanvasHandleEh(Canvas), Text, Calc, 0, LeftMarg, RightMarg, Flags | DT_CALCRECT);
    const Integer H = Calc.Bottom - Calc.Top;
    if (Layout == tlCenter)
      R.Top = (R.Top + R.Bottom - H) / 2;
    else
      R.Top = R.Bottom - H - DY;
  }

  HRGN SavedClip = nullptr;
  // Centred or bottom text taller than the cell gets a top above it: 40 high in a cell from 0 to
  // 20 starts at -10 when centred. The output is then clipped to the cell as it was before the
  // vertical shift, which is why Horz was kept.
  const bool Clip = R.Top < Horz.Top && !CanvasHasTransformEh(Canvas);
  if (Clip)
    SavedClip = IntersectClipRectEh(Canvas, Horz);
  ScopeExit Restore([&] {
    if (Clip)
      RestoreClipRegionEh(Canvas, SavedClip);
  });
  DrawTextExParamsEh(CanvasHandleEh(Canvas), Text, R, 0, LeftMarg, RightMarg, Flags);
}

// Plain single lines take the short path, where one TextRect call does background, clipping and
// text; the rest fill first and then draw with the formatting flags. The caller gets its brush
// style and colour back on either path, and on the longer one also when drawing throws.
void DrawCellTextEh(TCanvas* Canvas, TRect Rect, bool FillRect, Integer DX, Integer DY,
                    const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                    bool EndEllipsis, Integer LeftMarg, Integer RightMarg, bool RightToLeft,
                    bool SingleLine)
{
  if (IsSimpleTextCase(Text, WordWrap, EndEllipsis, LeftMarg, RightMarg, SingleLine)) {
    DrawSimpleCellText(Canvas, Rect, FillRect, DX, DY, Text, Alignment, Layout);
    return;
  }
  const TColor SavedColor = Canvas->Brush()->Color();
  const TBrushStyle SavedStyle = Canvas->Brush()->Style();
  if (FillRect)
    Canvas->FillRect(Rect);
  else
    Canvas->Brush()->SetStyle(bsClear);
  ScopeExit Restore([&] {
    Canvas->Brush()->SetStyle(SavedStyle);
    Canvas->Brush()->SetColor(SavedColor);
  });
  DrawFormattedCellText(Canvas, Rect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis,
                        LeftMarg, RightMarg, RightToLeft, SingleLine);
}

void DrawRotatedCellTextEh(TCanvas* Canvas, TRect Rect, bool FillRect, Integer DX, Integer DY,
                           const String& Text, TAlignment Alignment, TTextLayout Layout,
                           bool WordWrap, bool EndEllipsis, bool)
{
  HDC DC = Canvas->Handle();
  const Integer Saved = SaveDC(DC);
  ScopeExit Restore([&] { RestoreDC(DC, Saved); });

  // The matrix sends (x, y) to (y, -x), so text that runs along x goes up the screen.
  XFORM Rot;
  Rot.eM11 = 0;   // cos(-90)
  Rot.eM12 = -1;  // sin(-90)
  Rot.eM21 = 1;   // -sin(-90)
  Rot.eM22 = 0;
  XFORM Cur;
  GetWorldTransform(DC, Cur);
  if (Cur.eM11 == 1 && Cur.eM12 == 0 && Cur.eM21 == 0 && Cur.eM22 == 1) {
    SetGraphicsMode(DC, GM_ADVANCED);
    SetWorldTransform(DC, Rot);
  } else
    ModifyWorldTransform(DC, &Rot, MWT_LEFTMULTIPLY);

  const Integer W = Rect.Width();
  const Integer H = Rect.Height();
  // The rectangle in turned coordinates, chosen so that the matrix brings it back onto Rect. (10,
  // 20, 110, 50) becomes (-50, 10, -20, 110): its x range -50..-20 lands on y 20..50 and its y
  // range on x 10..110. Width and height change roles, so DX and DY act along the turned axes.
  const TRect Logical(-Rect.Top - H, Rect.Left, -Rect.Top, Rect.Left + W);
  DrawCellTextEh(Canvas, Logical, FillRect, DX, DY, Text, Alignment, Layout, WordWrap, EndEllipsis,
                 0, 0, false, false);
}

void DrawClippedTextEh(TCanvas* Canvas, TRect Rect, Integer DX, Integer DY, const String& Text,
                       TAlignment Alignment)
{
  const Integer TextWidth = Canvas->TextWidth(Text);
  Integer X = Rect.Left + DX;
  if (Alignment == taRightJustify)
    X = Rect.Right - TextWidth - 3;
  else if (Alignment == taCenter)
    X = Rect.Left + (Rect.Right - Rect.Left) / 2 - TextWidth / 2;
  ExtTextOut(CanvasHandleEh(Canvas), X, Rect.Top + DY, ETO_CLIPPED | ETO_OPAQUE, &Rect, Text, nullptr);
}

String MinimizeTextEh(const String& Text, TCanvas* Canvas, Integer MaxWidth)
{
  String Result = Text;
  const Integer Len = Integer(Text.size());
  // Each round cuts one more character from the original text, not from the shortened one:
  // "Abcdef" becomes "Abcd...", then "Abc..." and so on. The search ends at "..." even when that
  // is wider than MaxWidth, and a text that fits is returned unchanged.
  for (Integer I = 1; I <= Len && Canvas->TextWidth(Result) > MaxWidth; ++I)
    Result = Text.left(std::max(0, Len - I - 1)) + QStringLiteral("...");
  return Result;
}

bool IsTextCutInRectEh(TCanvas* Canvas, const TRect& Rect, const String& Text, UINT Flags,
                       bool WordWrap, bool SingleLine, bool EndEllipsis, TAlignment Alignment,
                       Integer ExtraWidth, Integer Interlinear, Integer& TextWidth, Integer& TextHeight)
{
  const Integer W = Rect.Width() - ExtraWidth - 4;
  TRect Calc(0, 0, std::max(W, 1), 0);
  UINT F = Flags | DT_CALCRECT | DT_NOPREFIX;
  if (WordWrap)
    F |= DT_WORDBREAK;
  else if (SingleLine)
    F |= DT_SINGLELINE;
  DrawTextEh(CanvasHandleEh(Canvas), Text, -1, Calc, F);
  TextWidth = Calc.Width();
  TextHeight = Calc.Height();
  // With Rect 100 wide and no ExtraWidth, W is 96. A line of 95 fits when left-aligned but counts
  // as cut when it is right-aligned with an ellipsis, where 93 is the limit. TextWidth and
  // TextHeight are set whatever the answer.
  const Integer Available = EndEllipsis && Alignment != taLeftJustify ? W - 3 : W;
  return TextWidth > Available || TextHeight > Rect.Height() - Interlinear + 1;
}

TBiDiMode TextBiDiModeEh(const String& Text, TBiDiMode Default)
{
  if (Text.isEmpty())
    return bdLeftToRight;
  // The first character alone decides. European digits and punctuation have no strong direction
  // and give Default, while Arabic digits count as right-to-left. An empty text is left-to-right
  // whatever Default says, so FirstCharIsRightToLeftEh gives false for it.
  switch (Text.at(0).direction()) {
  case QChar::DirL:
    return bdLeftToRight;
  case QChar::DirR: case QChar::DirAL: case QChar::DirAN:
    return bdRightToLeft;
  default:
    return Default;
  }
}

bool FirstCharIsRightToLeftEh(const String& Text, bool Default)
{
  return TextBiDiModeEh(Text, Default ? bdRightToLeft : bdLeftToRight) == bdRightToLeft;
}

void FontToFontDataEh(TFont* Font, TFontDataEh& Data)
{
  Data.Height = Font->Height();
  Data.Pitch = Font->Pitch();
  Data.Style = Font->Style();
  Data.Charset = Font->Charset();
  Data.Name = Font->Name();
  Data.Color = Font->Color();
}

void FontDataToFontEh(const TFontDataEh& Data, TFont* Font)
{
  Font->SetHeight(Data.Height);
  Font->SetPitch(Data.Pitch);
  Font->SetStyle(Data.Style);
  Font->SetCharset(Data.Charset);
  Font->SetName(Data.Name);
  Font->SetColor(Data.Color);
}

// ---------------------------------------------------------------------------
// Colours.

static Integer ChannelR(TColor C) { return Integer(C & 0xFF); }
static Integer ChannelG(TColor C) { return Integer((C >> 8) & 0xFF); }
static Integer ChannelB(TColor C) { return Integer((C >> 16) & 0xFF); }

// Clamping comes before the cast to Byte, which would turn 256 into 0 and -1 into 255. The mixing
// routines count on it when a factor or percentage leads past the ends.
static TColor MakeColor(Integer R, Integer G, Integer B)
{
  return RGBEh(Byte(std::clamp(R, 0, 255)), Byte(std::clamp(G, 0, 255)), Byte(std::clamp(B, 0, 255)));
}

Integer LuminanceOfColorEh(TColor Color)
{
  const TColor C = ColorToRGB(Color);
  // The weights add up to 256, so white gives exactly 255 and the result stays within 0..255. Pure
  // green gives 150 * 255 / 256 = 149, pure blue 28.
  return (77 * ChannelR(C) + 150 * ChannelG(C) + 29 * ChannelB(C)) / 256;
}

TColor GrayColorOfEh(TColor Color)
{
  const Integer L = LuminanceOfColorEh(Color);
  return MakeColor(L, L, L);
}

TColor DarkerColorEh(TColor Color1, TColor Color2)
{
  return LuminanceOfColorEh(Color2) < LuminanceOfColorEh(Color1) ? Color2 : Color1;
}

TColor MixColorsByFactorEh(TColor Color1, TColor Color2, double Factor)
{
  const TColor C1 = ColorToRGB(Color1);
  const TColor C2 = ColorToRGB(Color2);
  // Factor runs from 0 (Color1) to 255 (Color2). From 0 to 200 at 128 the step is 100.39, cut to
  // 100. Truncation leans towards Color1 for rising and falling channels alike.
  auto Mix = [Factor](Integer A, Integer B) { return A + Integer(std::trunc((B - A) / 255.0 * Factor)); };
  return MakeColor(Mix(ChannelR(C1), ChannelR(C2)), Mix(ChannelG(C1), ChannelG(C2)),
                   Mix(ChannelB(C1), ChannelB(C2)));
}

TColor MixColorsByPercentEh(TColor Color1, TColor Color2, Integer Percent)
{
  const TColor C1 = ColorToRGB(Color1);
  const TColor C2 = ColorToRGB(Color2);
  // 0 gives Color1 and 100 gives Color2: a channel going from 200 to 100 is 200 - 25 = 175 at 25
  // percent.
  auto Mix = [Percent](Integer A, Integer B) { return Integer(Round(A + Percent * (B - A) / 100.0)); };
  return MakeColor(Mix(ChannelR(C1), ChannelR(C2)), Mix(ChannelG(C1), ChannelG(C2)),
                   Mix(ChannelB(C1), ChannelB(C2)));
}

TColor ColorWithLightnessEh(TColor Color, Integer Value)
{
  return ColorWithLightness(Color, Value / 256.0);
}

Cardinal ColorToImageListColorEh(TColor Color)
{
  if (Color == clNone)
    return CLR_NONE;
  if (Color == clDefault)
    return CLR_DEFAULT;
  return Cardinal(ColorToRGB(Color));
}

// ---------------------------------------------------------------------------
// Gradients, lines and clipping.

void FillVerticalGradientEh(TCanvas* Canvas, const TRect& Rect, TColor TopColor, TColor BottomColor)
{
  const TColor Top = ColorToRGB(TopColor);
  const TColor Bottom = ColorToRGB(BottomColor);
  const Integer H = Rect.Height();
  const TColor SavedPen = Canvas->Pen()->Color();
  const Integer SavedWidth = Canvas->Pen()->Width();
  Canvas->Pen()->SetWidth(1);
  for (Integer I = 0; I < H; ++I) {
    TColor C = Top;
    if (H > 1) {
      // The step counts H - 1 intervals, so that the first row has the top colour and the last the
      // bottom colour exactly: 0 to 100 over five rows gives 0, 25, 50, 75, 100. A single row has
      // no interval, hence the test for H > 1, which avoids dividing by zero.
      auto Step = [&](Integer A, Integer B) { return Integer(Round(A - I * double(A - B) / (H - 1))); };
      C = MakeColor(Step(ChannelR(Top), ChannelR(Bottom)), Step(ChannelG(Top), ChannelG(Bottom)),
                    Step(ChannelB(Top), ChannelB(Bottom)));
    }
    Canvas->Pen()->SetColor(C);
    if (Rect.Width() <= 1) {
      Canvas->MoveTo(Rect.Left, Rect.Top + I);
      Canvas->LineTo(Rect.Right, Rect.Top + I);
    } else {
      Canvas->Brush()->SetColor(C);
      Canvas->FillRect(TRect(Rect.Left, Rect.Top + I, Rect.Right, Rect.Top + I + 1));
    }
  }
  Canvas->Pen()->SetColor(SavedPen);
  Canvas->Pen()->SetWidth(SavedWidth);
}

void DrawGradientLinesEh(TCanvas* Canvas, TPoint Origin, const std::vector<TPoint>& Points,
                         TColor FromColor, TColor ToColor)
{
  const TColor From = ColorToRGB(FromColor);
  const TColor To = ColorToRGB(ToColor);
  // Points come in pairs, the start and end of one line; a last unpaired point is ignored. Div is
  // 1 for a single line, which avoids a division by zero and gives that line FromColor.
  const Integer N = Integer(Points.size()) / 2;
  const Integer Div = N > 1 ? N - 1 : 1;
  for (Integer K = 0; K < N; ++K) {
    auto Step = [&](Integer A, Integer B) { return Integer(Round(A - double(A - B) * K / Div)); };
    const TColor C = MakeColor(Step(ChannelR(From), ChannelR(To)), Step(ChannelG(From), ChannelG(To)),
                               Step(ChannelB(From), ChannelB(To)));
    const TPoint S = Points[std::size_t(2 * K)] + Origin;
    const TPoint E = Points[std::size_t(2 * K + 1)] + Origin;
    if (CacheAlphaBitmapCapturedEh()) {
      // While the shared bitmap is captured the lines go into it, not to the canvas. The length is
      // reduced by one because DrawHorzLine includes its last pixel while LineTo stops before it:
      // from 10 to 20 both cover 10..19. The line is taken as horizontal, since E.Y is not passed
      // on.
      GetCacheAlphaBitmapEh(0, 0)->DrawHorzLine(S, E.X - S.X - 1, C);
      continue;
    }
    Canvas->Pen()->SetColor(C);
    Canvas->MoveTo(S.X, S.Y);
    Canvas->LineTo(E.X, E.Y);
  }
}

HRGN IntersectClipRectEh(TCanvas* Canvas, const TRect& Rect)
{
  HDC DC = Canvas->Handle();
  HRGN Saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn gives 1 when the context has a clip region. Otherwise the fresh region is freed and
  // null returned, which RestoreClipRegionEh turns into "no clipping". The caller owns the result
  // and must hand it to that function once, which also deletes it.
  if (GetClipRgn(DC, Saved) != 1) {
    DeleteObject(Saved);
    Saved = nullptr;
  }
  IntersectClipRect(DC, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  return Saved;
}

void RestoreClipRegionEh(TCanvas* Canvas, HRGN Region)
{
  SelectClipRgn(Canvas->Handle(), Region);
  if (Region)
    DeleteObject(Region);
}

TPoint InterpolatePointEh(TPoint P1, TPoint P2, double Fraction)
{
  // Truncation pulls towards P1, so a half step from 0 to 5 gives 2 and one from 5 to 0 gives 3.
  return TPoint(P1.X + Integer(std::trunc((P2.X - P1.X) * Fraction)),
                P1.Y + Integer(std::trunc((P2.Y - P1.Y) * Fraction)));
}

void DrawImageListImageCenteredEh(TCanvas* Canvas, const TRect& Rect, TCustomImageList* Images,
                                  Integer ImageIndex, bool Selected)
{
  if (!Images || ImageIndex < 0 || ImageIndex >= Images->Count())
    return;
  const Integer X = Rect.Left + (Rect.Width() - Images->Width()) / 2;
  const Integer Y = Rect.Top + (Rect.Height() - Images->Height()) / 2;
  // An image larger than Rect gets a negative offset: 16 pixels in a width of 10 start 3 to the
  // left. Clipping is set up just for that case, and the flag is kept so that the restoring below
  // matches it.
  const bool SticksOut = X < Rect.Left || Y < Rect.Top || X + Images->Width() > Rect.Right ||
                         Y + Images->Height() > Rect.Bottom;
  HRGN Saved = SticksOut ? IntersectClipRectEh(Canvas, Rect) : nullptr;
  // The selected look blends with the highlight whatever the list's own
  // blend colour.
  const TColor Blend = Images->BlendColor();
  if (Selected)
    Images->SetBlendColor(clHighlight);
  Images->Draw(Canvas, X, Y, ImageIndex, Selected ? dsSelected : dsNormal, Images->ImageType());
  Images->SetBlendColor(Blend);
  if (SticksOut)
    RestoreClipRegionEh(Canvas, Saved);
}

void DrawImageListImageCenteredEh(HDC DC, const TRect& Rect, TCustomImageList* Images, Integer ImageIndex,
                                  bool Selected)
{
  TExternalCanvas Canvas(DC);
  DrawImageListImageCenteredEh(&Canvas, Rect, Images, ImageIndex, Selected);
}

void DrawImageInRectEh(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, const TRect& Rect,
                       Integer ImageIndex, Integer DX, Integer DY, TAlignment Alignment,
                       const TRect& ClipRect, double Scale, bool Enabled)
{
  TRect Common;
  // ClipRect serves to skip an image whose Rect lies outside it; the clipping further down is to
  // Rect.
  if ((!Images && !Bitmap) || !IntersectRect(Common, Rect, ClipRect))
    return;
  std::unique_ptr<TBitmap> Copy;
  TBitmap* Source = Bitmap;
  // An image list draws at its own size, so for another scale the image is copied into a bitmap
  // that StretchDraw can stretch; Copy owns it until the return. When both Images and Bitmap are
  // passed, Images wins.
  if (Images && Scale != 1) {
    Copy = std::make_unique<TBitmap>();
    Images->GetBitmap(ImageIndex, Copy.get());
    Source = Copy.get();
  }
  Integer W = Images ? Images->Width() : Bitmap->Width();
  Integer H = Images ? Images->Height() : Bitmap->Height();
  if (Scale != 1) {
    W = Integer(std::trunc(Scale * Source->Width()));
    H = Integer(std::trunc(Scale * Source->Height()));
  }
  Integer X = Rect.Left + DX;
  if (Alignment == taRightJustify)
    X = Rect.Right - W + DX;
  else if (Alignment == taCenter)
    X = (Rect.Left + Rect.Right - W) / 2 + DX;
  Integer Y = (Rect.Top + Rect.Bottom - H) / 2 + DY;
  if (Scale != 1) {
    // Scaled images are centred in the rectangle.
    X = (Rect.Left + Rect.Right - W) / 2;
    Y = (Rect.Top + Rect.Bottom - H) / 2;
  }
  const TRect ImageRect(X, Y, X + W, Y + H);
  const bool Inside = ImageRect.Left >= Rect.Left && ImageRect.Top >= Rect.Top &&
                      ImageRect.Right <= Rect.Right && ImageRect.Bottom <= Rect.Bottom;
  HRGN Saved = nullptr;
  if (!Inside)
    Saved = IntersectClipRectEh(Canvas, Rect);
  ScopeExit Restore([&] {
    if (!Inside)
      RestoreClipRegionEh(Canvas, Saved);
  });
  if (Scale != 1)
    Canvas->StretchDraw(ImageRect, Source);
  else if (Images)
    Images->Draw(Canvas, X, Y, ImageIndex, Enabled);
  else
    Canvas->Draw(X, Y, Bitmap);
}

void DrawProgressBarEh(TCanvas* Canvas, const TRect& Rect, TColor BarColor, const TProgressBarParamsEh* Params,
                       TColor BackColor, TColor FrameColor, double MaxValue, double MinValue, double Value)
{
  TProgressBarParamsEh P;
  if (Params)
    P = *Params;
  // clDefault means the brush colour the canvas has on entry, so it has to be read before the
  // brush is changed; clNone leaves the background as it is.
  if (BackColor == clDefault)
    BackColor = Canvas->Brush()->Color();
  if (BackColor != clNone) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(ColorToRGB(BackColor));
    Canvas->FillRect(Rect);
  }
  // The fraction counts from MinValue; an empty range draws no bar.
  const double Range = MaxValue - MinValue;
  const double F = Range != 0 ? (Value - MinValue) / Range : 0;
  const Integer Indent = P.Indent;
  // With a width of 104 and Indent 1, half of the range gives 50 of 100 pixels. A Value at or
  // below MinValue gives no length, so the bar does not run backwards.
  const Integer L = Value > MinValue && Range != 0 ? Integer(std::trunc(F * (Rect.Width() - 4 * Indent))) : 0;

  String Text;
  if (P.ShowText) {
    // Percentages come from the fraction, so 1 of 3 with no decimals is rounded from 33.33 and
    // shown as "33%". RoundTo takes a power of ten, hence the minus sign: two places are -2.
    const double Shown = P.TextType == pbttAsPercent ? F * 100 : Value;
    Text = FloatToStr(RoundTo(Shown, -Integer(P.TextDecimalPlaces)));
    if (P.TextType == pbttAsPercent)
      Text += QLatin1Char('%');
  }

  TRect Bar(Rect.Left + Indent, Rect.Top + Indent, Rect.Left + Indent + L, Rect.Bottom - Indent);
  if (Value >= MaxValue)
    Bar.Right = Rect.Right - Indent;
  else
    Bar.Right = std::min(Bar.Right, Rect.Right);
  const TRect Full(Bar.Left, Bar.Top, Rect.Right - Indent, Bar.Bottom);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(ColorToRGB(BarColor));
  Canvas->Pen()->SetColor(ColorToRGB(FrameColor));
  if (P.FrameFigureType == pbfftRoundRect) {
    if (P.FrameSizeType == pbfstVal)
      Canvas->RoundRect(Bar.Left, Bar.Top, Bar.Right, Bar.Bottom, 10, 5);
    else {
      Canvas->Pen()->SetColor(ColorToRGB(BarColor));
      Canvas->RoundRect(Bar.Left, Bar.Top, Bar.Right, Bar.Bottom, 5, 5);
      // The brush is cleared so that the outer frame does not paint over the bar just drawn.
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->Pen()->SetColor(ColorToRGB(FrameColor));
      Canvas->RoundRect(Full.Left, Full.Top, Full.Right, Full.Bottom, 5, 5);
    }
  } else if (P.FrameSizeType == pbfstVal) {
    Canvas->Rectangle(Bar);
  } else {
    Canvas->FillRect(Bar);
    Canvas->Brush()->SetColor(ColorToRGB(FrameColor));
    Canvas->FrameRect(Full);
  }
  if (Text.isEmpty())
    return;

  Canvas->Brush()->SetStyle(bsClear);
  if (Params) {
    Canvas->Font()->SetName(P.FontName);
    Canvas->Font()->SetColor(P.FontColor);
    Canvas->Font()->SetSize(P.FontSize);
    Canvas->Font()->SetStyle(P.FontStyle);
  } else if (Canvas->TextHeight(Text) >= Rect.Height() && FrameColor != BarColor) {
    Canvas->Font()->SetSize(Canvas->Font()->Size() - 1);
  }
  const Integer TW = Canvas->TextWidth(Text);
  Integer X = Rect.Left + Rect.Width() / 2 - TW / 2;
  if (P.TextAlignment == taLeftJustify)
    X = Rect.Left + Indent + 3;
  else if (P.TextAlignment == taRightJustify)
    X = Rect.Right - TW - Indent - 3;
  X = std::max(X, Rect.Left + 1);
  const Integer Y = (Rect.Top + Rect.Bottom - Canvas->TextHeight(Text)) / 2;
  Canvas->TextRect(Rect, X, Y, Text);
}

// ---------------------------------------------------------------------------
// The shared alpha bitmap.

static std::unique_ptr<TCacheAlphaBitmapEh> CacheAlphaBitmap;

TCacheAlphaBitmapEh::TCacheAlphaBitmapEh()
{
  SetPixelFormat(pf32bit);
  SetAlphaFormat(afDefined);
}

void TCacheAlphaBitmapEh::Capture()
{
  // One user at a time: a second Capture while the bitmap is held raises an exception instead of
  // letting both draw into the same pixels. Meanwhile DrawGradientLinesEh sends its lines here.
  if (FCapture)
    throw Exception(QStringLiteral("CacheAlphaBitmap have captured"));
  FCapture = true;
}

void TCacheAlphaBitmapEh::DrawHorzLine(TPoint Start, Integer Length, TColor Color)
{
  TRGBQuad* Line = ScanLine(Start.Y);
  if (!Line || Start.X >= Width())
    return;
  const TColor C = ColorToRGB(Color);
  const TRGBQuad Pixel{Byte(ChannelB(C)), Byte(ChannelG(C)), Byte(ChannelR(C)), 255};
  // The line covers Length + 1 pixels, both ends included: Start.X 3 and Length 4 fill 3 to 7. The
  // ends are cut to the bitmap, so a start left of it is allowed.
  const Integer From = std::max(Start.X, 0);
  const Integer To = std::min(Start.X + Length, Width() - 1);
  for (Integer X = From; X <= To; ++X)
    Line[X] = Pixel;
}

// The bitmap is created on first use and grows in either direction without shrinking. Asking for 0
// by 0 returns it at its present size, as DrawGradientLinesEh does. It stays owned here, so the
// caller must not delete it.
TCacheAlphaBitmapEh* GetCacheAlphaBitmapEh(Integer Width, Integer Height)
{
  if (!CacheAlphaBitmap)
    CacheAlphaBitmap = std::make_unique<TCacheAlphaBitmapEh>();
  if (CacheAlphaBitmap->Width() < Width || CacheAlphaBitmap->Height() < Height)
    CacheAlphaBitmap->SetSize(std::max(CacheAlphaBitmap->Width(), Width),
                              std::max(CacheAlphaBitmap->Height(), Height));
  return CacheAlphaBitmap.get();
}

bool CacheAlphaBitmapCapturedEh()
{
  return CacheAlphaBitmap && CacheAlphaBitmap->Captured();
}

void FreeCacheAlphaBitmapEh()
{
  CacheAlphaBitmap.reset();
}

// ---------------------------------------------------------------------------
// Themes.

bool StyleThemesEnabledEh()
{
  return ThemeServicesEnabled();
}

bool ThemesEnabledVistaOrLaterEh()
{
  return StyleThemesEnabledEh();
}

bool CustomStyleActiveEh()
{
  TCustomStyleServices* Style = TStyleManager::ActiveStyle();
  return Style && Style->Name() != TStyleManager::SystemStyleName();
}

// ---------------------------------------------------------------------------
// Placement, windows, mouse and keyboard.

void GetControlScreenRectEh(TControl* Control, TRect& Rect)
{
  const TPoint P = Control->ClientToScreen(TPoint(0, 0));
  Rect = Bounds(P.X, P.Y, Control->Width(), Control->Height());
}

TRect WorkAreaNearEh(const TRect& Rect)
{
  return Screen->MonitorFromRect(Rect, mdNearest)->WorkareaRect();
}

void CalcDropDownPosForRectEh(const TRect& HostRect, TWinControl* DropDown, Integer Align, TPoint& Pos)
{
  const TRect Work = WorkAreaNearEh(HostRect);
  Integer H = DropDown->Height();
  const bool FitsBelow = Work.Bottom >= HostRect.Bottom + H;
  const bool FitsAbove = HostRect.Top - H >= Work.Top;
  // Below is the first choice, above the second. When neither side is high enough the larger one
  // is taken, below on a tie, and the height is cut to it. With a work area from 0 to 1000, a host
  // from 880 to 900 and a list 200 high, the list goes above and starts at 680.
  const bool Upward = (!FitsBelow && FitsAbove) ||
                      (!FitsBelow && !FitsAbove && Work.Bottom - HostRect.Bottom < HostRect.Top - Work.Top);
  Integer Y = 0;
  if (Upward) {
    if (HostRect.Top - H < Work.Top)
      H = HostRect.Top - Work.Top;
    Y = HostRect.Top - H;
    // The drop-down is told where it was put through this message: 2 for above, 3 for below, and
    // later 0 or 1 for the horizontal placement.
    DropDown->Perform(WM_USER + 100, 2, 0);
  } else {
    if (Work.Bottom < HostRect.Bottom + H)
      H = Work.Bottom - HostRect.Bottom;
    Y = HostRect.Bottom;
    DropDown->Perform(WM_USER + 100, 3, 0);
  }
  if (H != DropDown->Height())
    DropDown->SetHeight(H);

  // The width is cut before X is worked out, as right and centre alignment depend on it and a
  // wider window would run past an edge whatever X is.
  if (DropDown->Width() > Work.Width())
    DropDown->SetWidth(Work.Width());
  const Integer W = DropDown->Width();
  // Align 1 lines up the right edges, 2 the centres, other values the left edges. Centred, a
  // window 200 wide under a host from 100 to 200 gets X = 100 - 100 / 2 = 50.
  Integer X = HostRect.Left;
  if (Align == 1)
    X = HostRect.Right - W;
  else if (Align == 2)
    X = HostRect.Left - (W + HostRect.Left - HostRect.Right) / 2;
  if (X + W > Work.Right) {
    X = Work.Right - W;
    DropDown->Perform(WM_USER + 100, 0, 0);
  } else if (X < Work.Left) {
    X = Work.Left;
    DropDown->Perform(WM_USER + 100, 1, 0);
  } else
    DropDown->Perform(WM_USER + 100, Align == 1 ? 0 : 1, 0);
  Pos = TPoint(X, Y);
}

void CalcDropDownPosForControlEh(TControl* Control, TWinControl* DropDown, Integer Align, TPoint& Pos)
{
  // BoundsRect is relative to the parent, so it is moved to the screen through the parent; a
  // control without one is taken as having screen coordinates already.
  TRect R = Control->BoundsRect();
  if (Control->Parent()) {
    const TPoint TL = Control->Parent()->ClientToScreen(R.TopLeft());
    R = Bounds(TL.X, TL.Y, R.Width(), R.Height());
  }
  CalcDropDownPosForRectEh(R, DropDown, Align, Pos);
}

void BroadcastPerformEh(TComponent* Component, TClass ClassRef, UINT Msg, WPARAM WParam, LPARAM LParam)
{
  // Walks down the ownership tree; a component of another class gets no message, but what it owns
  // is still visited. The message is handled at once and the children are walked after it, so a
  // handler must not free the component it is running for.
  for (Integer I = 0; I < Component->ComponentCount(); ++I) {
    TComponent* C = Component->Components(I);
    if (auto* Control = dynamic_cast<TControl*>(C); Control && C->InheritsFrom(ClassRef))
      Control->Perform(Msg, WParam, LParam);
    BroadcastPerformEh(C, ClassRef, Msg, WParam, LParam);
  }
}

// The program has no window of its own: the forms stand for it.
void PostAppMessageOnceEh(UINT Msg, WPARAM WParam, LPARAM LParam)
{
  if (!Screen)
    return;
  for (Integer I = 0; I < Screen->FormCount(); ++I)
    PostMessageOnce(Screen->Forms(I), Msg, WParam, LParam);
}

TShiftState CurrentShiftStateEh()
{
  TShiftState State;
  if (GetKeyState(VK_SHIFT) < 0)
    State << ssShift;
  if (GetKeyState(VK_MENU) < 0)
    State << ssAlt;
  if (GetKeyState(VK_CONTROL) < 0)
    State << ssCtrl;
  return State;
}

bool IsMouseButtonDownEh(TMouseButton Button)
{
  switch (Button) {
  case mbLeft: return GetAsyncKeyState(VK_LBUTTON) < 0;
  case mbRight: return GetAsyncKeyState(VK_RBUTTON) < 0;
  case mbMiddle: return GetAsyncKeyState(VK_MBUTTON) < 0;
  }
  return false;
}

bool IsDoubleClickEh(TPoint FirstPoint, TPoint SecondPoint, Cardinal Interval)
{
  if (Interval > GetDoubleClickTime())
    return false;
  return std::abs(FirstPoint.X - SecondPoint.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(FirstPoint.Y - SecondPoint.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

static bool SkipPendingMouseDown(TControl* Control, bool InClient)
{
  auto* Win = dynamic_cast<TWinControl*>(Control);
  TWinControl* Target = Win ? Win : Control->Parent();
  if (!Target || !Target->HandleAllocated())
    return false;
  TMsg Msg;
  // The message is looked at without removing it, as it may belong to another control. The range
  // takes in the button-up message lying between the two, so the type is checked next: with a
  // button-up found first, nothing is skipped.
  if (!PeekMessage(Msg, Target->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE))
    return false;
  if (Msg.message != WM_LBUTTONDOWN && Msg.message != WM_LBUTTONDBLCLK)
    return false;
  const TPoint P = SmallPointToPointEh(Msg.lParam);
  if (InClient) {
    // The message carries coordinates of Target. For a control without a window that is its
    // parent, so its own offset is subtracted: a click at 50 on a control with Left 40 is at 10
    // inside it.
    const TPoint ClientPt = Win ? P : TPoint(P.X - Control->Left(), P.Y - Control->Top());
    if (!PointInRectEh(Control->ClientRect(), ClientPt))
      return false;
  } else {
    TControl* Hit = Win ? Win->ControlAtPos(P, true) : Target->ControlAtPos(P, true);
    if (Hit != Control)
      return false;
  }
  PeekMessage(Msg, Target->Handle(), Msg.message, Msg.message, PM_REMOVE);
  return true;
}

bool SkipPendingMouseDownEh(TControl* Control)
{
  return SkipPendingMouseDown(Control, false);
}

bool SkipPendingMouseDownInClientEh(TControl* Control)
{
  return SkipPendingMouseDown(Control, true);
}

// ---------------------------------------------------------------------------
// Values.

static bool IsArrayOfSameShape(const Variant& V1, const Variant& V2)
{
  return VarArrayDimCount(V1) == VarArrayDimCount(V2) &&
         VarArrayLowBound(V1, 1) == VarArrayLowBound(V2, 1) &&
         VarArrayHighBound(V1, 1) == VarArrayHighBound(V2, 1);
}

// Equality that does not throw: a comparison the variants refuse counts as unequal. An array
// equals an array of the same bounds with equal elements; two arrays without elements are unequal.
bool VarValuesEqualEh(const Variant& V1, const Variant& V2)
{
  try {
    if (V1.IsArray() != V2.IsArray())
      return false;
    if (V1.IsArray()) {
      if (!IsArrayOfSameShape(V1, V2))
        return false;
      const Integer Lo = VarArrayLowBound(V1, 1);
      const Integer Hi = VarArrayHighBound(V1, 1);
      if (Hi < Lo)
        return false;
      for (Integer I = Lo; I <= Hi; ++I)
        if (!(V1.GetElement(I) == V2.GetElement(I)))
          return false;
      return true;
    }
    if (V1.IsEmpty() != V2.IsEmpty())
      return false;
    return V1 == V2;
  } catch (...) {
    return false;
  }
}

static TVariantRelationship CompareNullAware(const Variant& V1, const Variant& V2)
{
  // Nulls are settled here, so that VarCompareValue is not asked about them. Null equals Null and
  // is less than other values.
  if (V1.IsNull() && V2.IsNull())
    return vrEqual;
  if (V1.IsNull())
    return vrLessThan;
  if (V2.IsNull())
    return vrGreaterThan;
  return VarCompareValue(V1, V2);
}

TVariantRelationship CompareVarValuesEh(const Variant& V1, const Variant& V2)
{
  if (V1.IsArray() != V2.IsArray())
    return vrNotEqual;
  if (!V1.IsArray())
    return CompareNullAware(V1, V2);
  if (!IsArrayOfSameShape(V1, V2))
    return vrNotEqual;
  const Integer Lo = VarArrayLowBound(V1, 1);
  const Integer Hi = VarArrayHighBound(V1, 1);
  if (Hi < Lo)
    return vrNotEqual;
  // The first pair of elements that differs decides, as with words in a dictionary: (1, 5) is less
  // than (2, 0). vrNotEqual, returned above for unlike shapes, carries no order, so a sort needs
  // arrays of one shape.
  for (Integer I = Lo; I <= Hi; ++I) {
    const TVariantRelationship R = CompareNullAware(V1.GetElement(I), V2.GetElement(I));
    if (R != vrEqual)
      return R;
  }
  return vrEqual;
}

String VarToArrayTextEh(const Variant& V)
{
  if (!V.IsArray())
    return VarToStr(V);
  QStringList Items;
  for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    Items << VarToArrayTextEh(V.GetElement(I));
  return QStringLiteral("[") + Items.join(QStringLiteral(", ")) + QStringLiteral("]");
}

String VarToDisplayStrEh(const Variant& V)
{
  if (V.VType() == varDate)
    return DateTimeToStr(V.AsDateTime());
  return VarToStr(V);
}

bool VarIsNumericEh(const Variant& V)
{
  switch (V.VType()) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
  case varShortInt: case varByte: case varWord: case varLongWord: case varInt64: case varUInt64:
  case varFMTBcd:
    return true;
  default:
    return false;
  }
}

String FormatMaskTextWithMaskBlankEh(const String& EditMask, const String& Text)
{
  const QChar Blank = MaskGetMaskBlank(EditMask);
  return MaskGetMaskSave(EditMask) ? PadInputLiterals(EditMask, Text, Blank)
                                   : MaskDoFormatText(EditMask, Text, Blank);
}

static TFormatSettings InvariantSettings()
{
  // The '/' in the date format stands for DateSeparator, so a date comes out as 2026-03-01. What
  // is not set here follows the program's settings.
  TFormatSettings S = FormatSettings;
  S.DecimalSeparator = QLatin1Char('.');
  S.DateSeparator = QLatin1Char('-');
  S.ShortDateFormat = QStringLiteral("YYYY/MM/DD");
  S.TimeSeparator = QLatin1Char(':');
  S.ShortTimeFormat = QStringLiteral("HH:NN:SS");
  return S;
}

// The invariant texts are made with a local settings record, so that no other
// thread sees the program's settings switched.
String VarToInvariantStrEh(const Variant& V)
{
  const TFormatSettings S = InvariantSettings();
  switch (V.VType()) {
  case varCurrency:
    return CurrToStr(V.AsCurrency(), S);
  case varDate:
    return DateTimeToStr(V.AsDateTime(), S);
  case varSingle: case varDouble:
    return FloatToStr(V.AsDouble(), S);
  case varFMTBcd:
    return VarFMTBcdToInvariantStr(V);
  default:
    return VarToStr(V);
  }
}

void InvariantStrToVarEh(const String& Text, TVarType VarType, Variant& Value)
{
  // Value is Null until the conversion succeeds, so a text that raises an error leaves Null
  // behind, not the former value. The cases mirror VarToInvariantStrEh; a type given its own case
  // in one needs it in the other.
  Value = Null;
  const TFormatSettings S = InvariantSettings();
  switch (VarType) {
  case varSingle: case varDouble:
    Value = StrToFloat(Text, S);
    return;
  case varCurrency:
    Value = StrToCurr(Text, S);
    return;
  case varDate:
    Value = StrToDateTime(Text, S);
    return;
  case varFMTBcd:
    Value = VarFMTBcdCreate(Text);
    return;
  default:
    Value = VarAsType(Variant(Text), VarType);
  }
}

String FloatToInvariantStrEh(double Value)
{
  TFormatSettings S = FormatSettings;
  S.DecimalSeparator = QLatin1Char('.');
  return FloatToStr(Value, S);
}

String ValueOverflowTextEh() { return QStringLiteral("Переполнение"); }

namespace {

bool IsIntegerVarType(int T)
{
  return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord ||
         T == varLongWord || T == varInt64 || T == varUInt64;
}

bool IsDateTimeFieldTypeEh(TFieldType T)
{
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp || T == ftTimeStampOffset;
}

// The value's own kind decides, the field adds its look: exact decimals and
// 64-bit integers are formatted from their own digits, never through a
// Double or a Currency that cannot hold them.
String ValueToDisplayText(const Variant& Value, TField* Field, const String& Format)
{
  auto* Numeric = dynamic_cast<TNumericField*>(Field);
  const String Fmt = Format.isEmpty() && Numeric ? Numeric->DisplayFormat() : Format;
  const TFieldType DataType = Field ? Field->DataType() : ftUnknown;
  const int T = VarType(Value) & varTypeMask;
  // In a date field a value that is not text is shown as a moment even when it arrives as a
  // number; a text goes on to the cases below.
  if (T == varDate || T == varSQLTimeStamp || T == varSQLTimeStampOffset ||
      (IsDateTimeFieldTypeEh(DataType) && !VarIsStr(Value))) {
    // Without a format a moment shows as its field shows it.
    String DateFormat = Format;
    if (DateFormat.isEmpty())
      DateFormat = DataType == ftDate   ? FormatSettings.ShortDateFormat
                   : DataType == ftTime ? FormatSettings.LongTimeFormat
                                        : FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat;
    String Result;
    DateTimeToString(Result, DateFormat, Value.AsDateTime());
    // A stamp with its zone keeps the zone (the part after the moment in
    // the stamp's own text) when no format says otherwise.
    if (Format.isEmpty() && T == varSQLTimeStampOffset)
      Result += VarToStr(Value).mid(DateTimeToStr(Value.AsDateTime()).size());
    return Result;
  }
  const bool CurrencyLook = [Field] {
    if (auto* F = dynamic_cast<TFloatField*>(Field))
      return F->IsCurrency();
    if (auto* B = dynamic_cast<TBCDField*>(Field))
      return B->IsCurrency();
    return false;
  }();
  if (T == varFMTBcd) {
    const String Digits = VarFMTBcdToInvariantStr(Value);
    if (!Fmt.isEmpty())
      return FormatDecimalText(Fmt, Digits);
    if (CurrencyLook) {
      // Money past the Currency range keeps every digit, placed as money.
      const int Places = FormatSettings.CurrencyDecimals;
      String Rounded = VarFMTBcdToInvariantStr(VarFMTBcdRound(Value, Places));
      const bool Negative = Rounded.startsWith(u'-');
      if (Negative)
        Rounded.remove(0, 1);
      // The pattern is built from the number of places: 2 gives "#,##0.00", 0 gives no point at
      // all. The sign was taken off above and goes to CurrencyText separately.
      const String Number =
        FormatDecimalText(Places > 0 ? QStringLiteral("#,##0.") + String(Places, u'0') : QStringLiteral("#,##0"), Rounded);
      // Rounding can leave nothing of a small negative amount: -0.004 at two places is 0.00 and is
      // shown without the minus.
      const bool Zero = std::all_of(Rounded.begin(), Rounded.end(), [](QChar C) { return C == u'0' || C == u'.'; });
      return CurrencyText(Number, Negative && !Zero, FormatSettings);
    }
    return VarToStr(Value);
  }
  if (IsIntegerVarType(T)) {
    // A varUInt64 above the signed 64-bit maximum would come out negative as a signed number, so
    // it is read unsigned.
    const String Digits = T == varUInt64 ? QString::number(Value.AsUInt64()) : QString::number(Value.AsInt64());
    return Fmt.isEmpty() ? Digits : FormatDecimalText(Fmt, Digits);
  }
  if (T == varCurrency) {
    if (!Fmt.isEmpty())
      return FormatCurr(Fmt, Value.AsCurrency());
    if (CurrencyLook)
      return CurrToStrF(Value.AsCurrency(), ffCurrency, FormatSettings.CurrencyDecimals);
    return CurrToStr(Value.AsCurrency());
  }
  if (T == varDouble || T == varSingle) {
    const double D = Value.AsDouble();
    // The server's values that are no finite number, as the server writes them.
    if (std::isnan(D))
      return QStringLiteral("NaN");
    if (std::isinf(D))
      return D < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (!Fmt.isEmpty())
      return FormatFloat(Fmt, D);
    auto* F = dynamic_cast<TFloatField*>(Field);
    // A double carries 15 reliable decimal digits, so that is the default without a float field;
    // 17 digits would show 0.1 as 0.10000000000000001.
    const Integer Precision = F ? F->Precision() : 15;
    if (CurrencyLook)
      return FloatToStrF(D, ffCurrency, Precision, FormatSettings.CurrencyDecimals);
    return FloatToStrF(D, ffGeneral, Precision, 0);
  }
  return VarToStr(Value);
}

} // namespace

String FieldValueToDisplayTextEh(const Variant& Value, TField* Field, const String& Format)
{
  if (Value.IsEmpty() || Value.IsNull())
    return String();
  // Texts are painted: a value no text can show shows the overflow text.
  try {
    return ValueToDisplayText(Value, Field, Format);
  } catch (const Exception&) {
    return ValueOverflowTextEh();
  }
}

bool IsNumericFieldTypeEh(TFieldType FieldType)
{
  switch (FieldType) {
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
  case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
    return true;
  default:
    return false;
  }
}

bool IsStringFieldTypeEh(TFieldType FieldType)
{
  switch (FieldType) {
  case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftWideString: case ftOraClob:
  case ftVariant: case ftGuid: case ftFixedWideChar: case ftWideMemo:
    return true;
  default:
    return false;
  }
}

bool FieldListCanModifyEh(TFieldListEh* FieldList)
{
  // An empty list counts as modifiable, here and in FieldsCanModifyEh.
  for (Integer I = 0; I < FieldList->Count(); ++I)
    if (!FieldList->Fields(I)->CanModify())
      return false;
  return true;
}

bool FieldsCanModifyEh(const TFieldsArrEh& Fields)
{
  return std::all_of(Fields.begin(), Fields.end(), [](TField* F) { return F->CanModify(); });
}

static QStringList SplitFieldNames(const String& FieldNames)
{
  QStringList Names;
  // "A; ;B" gives A and B: names are trimmed and blank ones dropped, so a trailing semicolon adds
  // no name.
  for (const String& N : FieldNames.split(QLatin1Char(';')))
    if (!N.trimmed().isEmpty())
      Names << N.trimmed();
  return Names;
}

static TField* FieldOrError(TDataSet* DataSet, TComponent* Component, const String& Name)
{
  TField* F = DataSet->Fields()->FindField(Name);
  if (!F)
    DatabaseError(QStringLiteral("Field '%1' not found").arg(Name), Component);
  return F;
}

void CollectFieldsByNamesEh(TFieldListEh* List, TDataSet* DataSet, TComponent* Component,
                            const String& FieldNames)
{
  for (const String& Name : SplitFieldNames(FieldNames)) {
    TField* F = FieldOrError(DataSet, Component, Name);
    // Without a List the call just checks the names. Fields found before a missing name stay in
    // the list.
    if (List)
      List->Add(F);
  }
}

void GetFieldsArrayByNamesEh(TDataSet* DataSet, TComponent* Component, const String& FieldNames,
                             TFieldsArrEh& Fields)
{
  Fields.clear();
  for (const String& Name : SplitFieldNames(FieldNames))
    Fields.push_back(FieldOrError(DataSet, Component, Name));
}

void SetFieldsValueEh(TDataSet* DataSet, const String& FieldNames, const Variant& Value)
{
  TFieldsArrEh Fields;
  // The names are resolved before a value is written, so an unknown name changes no field.
  GetFieldsArrayByNamesEh(DataSet, nullptr, FieldNames, Fields);
  if (VarValuesEqualEh(Value, Null)) {
    for (TField* F : Fields)
      F->Clear();
    return;
  }
  if (Fields.size() == 1) {
    Fields[0]->SetValue(Value);
    return;
  }
  // From here Value must be an array with an element for each field. Elements are counted from its
  // own low bound, so arrays starting at 0 or at 1 both work. A single field, handled above, gets
  // Value whole.
  for (std::size_t I = 0; I < Fields.size(); ++I)
    Fields[I]->SetValue(Value.GetElement(VarArrayLowBound(Value, 1) + Integer(I)));
}

// No field has no value: Null rather than a read past the array.
Variant GetFieldsValueEh(const TFieldsArrEh& Fields)
{
  if (Fields.empty())
    return Null;
  if (Fields.size() == 1)
    return Fields[0]->Value();
  std::vector<Variant> Values;
  for (TField* F : Fields)
    Values.push_back(F->Value());
  return VarArrayOf(Values);
}

TDateTime TruncDateTimeToSecondsEh(TDateTime Value)
{
  Word Y, Mo, D, H, Mi, S, Ms;
  DecodeDate(Value, Y, Mo, D);
  DecodeTime(Value, H, Mi, S, Ms);
  // The moment is rebuilt from its decoded parts, with zero milliseconds. For dates before day 0
  // the time is subtracted, as the fraction counts forward from midnight there too: day -2 at
  // 06:00 is -2.25.
  const double Date = EncodeDate(Y, Mo, D);
  const double Time = EncodeTime(H, Mi, S, 0);
  return Date >= 0 ? Date + Time : Date - Time;
}

void ReplaceTimeOfDateTimeEh(TDateTime& Value, TDateTime Time)
{
  // The day keeps its sign and the new time is added away from zero: -2.25 (day -2, 06:00) with a
  // time of 12:00 gives -2 - 0.5 = -2.5. Whole days in Time are ignored.
  const double Day = std::trunc(double(Value));
  const double Frac = std::fabs(double(Time) - std::trunc(double(Time)));
  Value = (Day >= 0 || std::isnan(Day)) ? Day + Frac : Day - Frac;
}

void DateTimeFormatUnitsEh(const String& Format, TCalendarDateTimeUnitsEh& Units)
{
  Units = {};
  const String F = Format.toUpper();
  static const String Markers[] = {QStringLiteral("AM/PM"), QStringLiteral("A/P"), QStringLiteral("AMPM")};
  Integer I = 0;
  while (I < Integer(F.size())) {
    const QChar C = F[I];
    // Quoted text is literal and is skipped whole, so the D in 'Day' names no unit. Without a
    // closing quote the rest of the format is literal.
    if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
      const Integer Close = Integer(F.indexOf(C, I + 1));
      I = Close < 0 ? Integer(F.size()) : Close + 1;
      continue;
    }
    // The markers are matched as a whole before single letters are looked at, or the M of "AM/PM"
    // would count as a month. An A that starts no marker is passed over.
    if (C == QLatin1Char('A')) {
      bool Found = false;
      for (const String& M : Markers)
        if (F.mid(I, M.size()) == M) {
          Units.Include(cdtuAmPmEh);
          I += Integer(M.size());
          Found = true;
          break;
        }
      if (!Found)
        ++I;
      continue;
    }
    switch (C.unicode()) {
    case 'D': Units.Include(cdtuDayEh); break;
    case 'H': Units.Include(cdtuHourEh); break;
    case 'M': Units.Include(cdtuMonthEh); break;
    case 'N': Units.Include(cdtuMinuteEh); break;
    case 'S': Units.Include(cdtuSecondEh); break;
    case 'Y': Units.Include(cdtuYearEh); break;
    default: break;
    }
    ++I;
  }
}

void GetLocaleHoursFormatEh(THoursTimeFormatEh& HoursFormat, TAmPmPosEh& AmPmPos)
{
  // The Russian locale writes 24-hour times.
  HoursFormat = htf24hEh;
  AmPmPos = appAmPmSuffixEh;
}

void CheckArrayInsertRangeEh(Integer Length, Integer StartIndex, Integer Amount)
{
  if (Amount < 0)
    throw Exception(QStringLiteral("ArrayInsertRange: (Amount < 0)"));
  if (StartIndex < 0)
    throw Exception(QStringLiteral("ArrayInsertRange: (StartIndex < 0)"));
  // StartIndex equal to Length is allowed and means appending.
  if (StartIndex > Length)
    throw Exception(QStringLiteral("ArrayInsertRange: StartIndex > Length(Extents)"));
}

void CheckArrayDeleteRangeEh(Integer Length, Integer StartIndex, Integer Amount)
{
  if (Amount < 0)
    throw Exception(QStringLiteral("ArrayDeleteRange: (Amount < 0)"));
  if (StartIndex < 0)
    throw Exception(QStringLiteral("ArrayDeleteRange: (StartIndex < 0)"));
  // The sum is formed in 64 bits, since two large Integers could overflow and slip past the test.
  if (Int64(StartIndex) + Amount > Int64(Length))
    throw Exception(QStringLiteral("ArrayDeleteRange: StartIndex + Amount > Length(Extents)"));
}

void ArrayInsertRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount)
{
  CheckArrayInsertRangeEh(Integer(Extents.size()), StartIndex, Amount);
  const std::size_t OldLen = Extents.size();
  Extents.resize(OldLen + std::size_t(Amount));
  // The tail moves from its end, because source and target can overlap: with (a, b, c), StartIndex
  // 1 and Amount 2, c goes to place 4 and then b to place 3. The opened places 1 and 2 are for the
  // caller to fill.
  std::copy_backward(Extents.begin() + StartIndex, Extents.begin() + Integer(OldLen), Extents.end());
}

void ArrayDeleteRange(TVariantArrayEh& Extents, Integer StartIndex, Integer Amount)
{
  CheckArrayDeleteRangeEh(Integer(Extents.size()), StartIndex, Amount);
  Extents.erase(Extents.begin() + StartIndex, Extents.begin() + StartIndex + Amount);
}

// Sorts through two callbacks that know items by index, so this routine needs no knowledge of what
// Data is. Recursion takes the left part and the loop goes on with the right. Equal items may
// change their order.
void QuickSortEh(void* Data, Integer L, Integer R, const TQuickSortExchangeEh& Exchange,
                 const TQuickSortCompareEh& Compare)
{
  while (L < R) {
    Integer I = L;
    Integer J = R;
    Integer P = (L + R) / 2;
    do {
      while (Compare(Data, I, P) < 0)
        ++I;
      while (Compare(Data, J, P) > 0)
        --J;
      if (I <= J) {
        if (I != J)
          Exchange(Data, I, J);
        // The pivot is an index, not a copy, so it must follow its item when Exchange moves it.
        // For 3, 1, 2 the pivot 1 at place 1 is swapped with the 3 and P goes to 0; left behind, P
        // would compare against the 3.
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J)
      QuickSortEh(Data, L, J, Exchange, Compare);
    L = I;
  }
}

Integer CompareStringsOrdinalEh(TStringList* List, Integer Index1, Integer Index2)
{
  return CompareStr(List->Strings(Index1), List->Strings(Index2));
}

Integer FindInStringsEh(TStrings* Strings, const String& Text, Integer Options)
{
  // Options is a set of bits: 1 ignores case, 2 accepts items that begin with Text. With 2 set, an
  // empty Text matches the first item; without it, items of another length are passed over before
  // their letters are compared.
  const bool IgnoreCase = (Options & 1) != 0;
  const bool Prefix = (Options & 2) != 0;
  for (Integer I = 0; I < Strings->Count(); ++I) {
    String Item = Strings->Strings(I);
    if (Prefix) {
      if (Item.size() < Text.size())
        continue;
      Item = Item.left(Text.size());
    } else if (Item.size() != Text.size())
      continue;
    const Integer Cmp = IgnoreCase ? AnsiCompareTextEh(Item, Text) : CompareStr(Item, Text);
    if (Cmp == 0)
      return I;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Library manager and working-time calendar.

TGridLibManager::TGridLibManager() : FUseAlphaFormatInAlphaBlend(StyleThemesEnabledEh()) {}

void TGridLibManager::SetDateTimeCalendarPickerHighlightHolidays(bool Value)
{
  if (Value == FDateTimeCalendarPickerHighlightHolidays)
    return;
  FDateTimeCalendarPickerHighlightHolidays = Value;
  PostAppMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

void TGridLibManager::SetWeekWorkingDays(TWeekDaysEh Value)
{
  if (Value == FWeekWorkingDays)
    return;
  FWeekWorkingDays = Value;
  PostAppMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

// The weekday alone decides; the time of day and holidays play no part. Sunday (1) becomes 6 and
// Monday (2) becomes 0.
bool TWorkingTimeCalendarEh::IsWorkday(TDateTime ADate)
{
  // DayOfWeek: 1 = Sunday .. 7 = Saturday; the set counts from Monday.
  const Integer Dow = (DayOfWeek(ADate) + 5) % 7;
  return GlobalGridLibManager()->WeekWorkingDays().Contains(TWeekDayEh(Dow));
}

void TWorkingTimeCalendarEh::GetWorkingTime(TDateTime, TTimeRangesEh& ATimeRanges)
{
  // One range, 8:00 to 17:00, whatever the date; assign drops what the list held before.
  ATimeRanges.assign(1, TTimeRangeEh{EncodeTime(8, 0, 0, 0), EncodeTime(17, 0, 0, 0)});
}

static TGridLibManager* GridLibManagerInstance = nullptr;
static TWorkingTimeCalendarEh* WorkingTimeCalendarInstance = nullptr;

// The singletons of the library start-up; freed when the program ends.
namespace {
struct TToolCtrlsLifetime {
  std::unique_ptr<TGridLibManager> Manager;
  std::unique_ptr<TWorkingTimeCalendarEh> Calendar;
  // The pointers are cleared before the members are freed, so that code running during the
  // shutdown is not handed a dead object. An object set by a caller is left alone.
  ~TToolCtrlsLifetime()
  {
    if (GridLibManagerInstance == Manager.get())
      GridLibManagerInstance = nullptr;
    if (WorkingTimeCalendarInstance == Calendar.get())
      WorkingTimeCalendarInstance = nullptr;
  }
};
TToolCtrlsLifetime& Lifetime()
{
  static TToolCtrlsLifetime L;
  return L;
}
} // namespace

TGridLibManager* GlobalGridLibManager()
{
  // The default manager is made on first use. After SetGlobalGridLibManager(nullptr) both are
  // empty, so the next call makes a new default one.
  if (!GridLibManagerInstance && !Lifetime().Manager) {
    Lifetime().Manager = std::make_unique<TGridLibManager>();
    GridLibManagerInstance = Lifetime().Manager.get();
  }
  return GridLibManagerInstance;
}

TGridLibManager* SetGlobalGridLibManager(TGridLibManager* Manager)
{
  // Calling the getter first means there is a manager to hand back even if none was used before.
  // Ownership leaves Lifetime() through release, without which both it and the caller would free
  // the object.
  TGridLibManager* Previous = GlobalGridLibManager();
  // From now on the caller owns the previous one.
  if (Lifetime().Manager.get() == Previous)
    Lifetime().Manager.release();
  GridLibManagerInstance = Manager;
  return Previous;
}

TWorkingTimeCalendarEh* GlobalWorkingTimeCalendar()
{
  if (!WorkingTimeCalendarInstance && !Lifetime().Calendar) {
    Lifetime().Calendar = std::make_unique<TWorkingTimeCalendarEh>(nullptr);
    WorkingTimeCalendarInstance = Lifetime().Calendar.get();
  }
  return WorkingTimeCalendarInstance;
}

TWorkingTimeCalendarEh* SetGlobalWorkingTimeCalendar(TWorkingTimeCalendarEh* Calendar)
{
  // Ownership moves as in SetGlobalGridLibManager: the returned calendar is the caller's to free,
  // and the one passed in is not freed here.
  TWorkingTimeCalendarEh* Previous = GlobalWorkingTimeCalendar();
  if (Lifetime().Calendar.get() == Previous)
    Lifetime().Calendar.release();
  WorkingTimeCalendarInstance = Calendar;
  return Previous;
}

// ---------------------------------------------------------------------------
// TPopupInactiveFormEh

TPopupInactiveFormEh::TPopupInactiveFormEh(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetBorderStyle(bsNone);
  SetPosition(poDesigned);
  SetFormStyle(fsStayOnTop);
}

void TPopupInactiveFormEh::Show()
{
  // SWP_NOACTIVATE leaves the focus where it was. SWP_NOSIZE makes the call ignore the width and
  // height, so it deals with position, order and visibility.
  SetWindowPos(this, HWND_TOP, Left(), Top(), Width(), Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  // The base setter is called by name: the form's own SetVisible would call Show again while
  // Visible is still false, and the two would not end.
  TControl::SetVisible(true);
}

void TPopupInactiveFormEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // The class style is used when the window is created, so a later change of FDropShadow does not
  // reach an existing window. The two redraw flags repaint the whole form when its size changes,
  // which keeps the edges drawn in PaintWindow right.
  Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
  if (FDropShadow)
    Params.WindowClass.style |= CS_DROPSHADOW;
}

void TPopupInactiveFormEh::SetVisible(bool Value)
{
  if (Value == Visible())
    return;
  if (!Value) {
    // Shown through SetWindowPos, the window is hidden the same way.
    if (HandleAllocated())
      ShowWindow(this, SW_HIDE);
    TControl::SetVisible(false);
    return;
  }
  Show();
}

TRect TPopupInactiveFormEh::ClientRect() const
{
  TRect R = inherited::ClientRect();
  const Integer B = BorderWidth();
  // The area shrinks by the border width on each side, which leaves free the strip where
  // PaintWindow draws the edges.
  R.Inflate(-B, -B);
  return R;
}

void TPopupInactiveFormEh::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_MOUSEACTIVATE) {
    // With this result a click is still delivered but does not activate the form.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  // Keys go to the master control first and then to the form as well; the master's result is not
  // looked at.
  if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) && FMasterActionsControl)
    FMasterActionsControl->Perform(Message.Msg, Message.WParam, Message.LParam);
  inherited::WndProc(Message);
}

void TPopupInactiveFormEh::PaintWindow(HDC DC)
{
  inherited::PaintWindow(DC);
  if (BorderWidth() == 0)
    return;
  // A raised outer edge and a raised inner edge one pixel inside it.
  TExternalCanvas C(DC);
  // A polyline leaves out its last point. The first one ends at the top right corner, which the
  // second paints as its start, and the second runs on to R.Left - 1 so that the bottom left
  // corner is painted.
  auto Edge = [&C](TRect R, TColor TopLeft, TColor BottomRight) {
    C.Pen()->SetColor(ColorToRGB(TopLeft));
    C.Polyline({TPoint(R.Left, R.Bottom - 1), TPoint(R.Left, R.Top), TPoint(R.Right - 1, R.Top)});
    C.Pen()->SetColor(ColorToRGB(BottomRight));
    C.Polyline({TPoint(R.Right - 1, R.Top), TPoint(R.Right - 1, R.Bottom - 1), TPoint(R.Left - 1, R.Bottom - 1)});
  };
  const TRect R(0, 0, Width(), Height());
  Edge(R, cl3DLight, cl3DDkShadow);
  Edge(TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1), clBtnHighlight, clBtnShadow);
}
