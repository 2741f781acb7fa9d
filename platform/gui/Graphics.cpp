// Graphics.cpp: fonts, pens, brushes, the canvas and the graphic classes.
#include "platform/gui/Graphics.h"

#include "platform/gui/GraphicsQt.h"
#include "platform/gui/Metafile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <mutex>

// ---------------------------------------------------------------------------
// Colours.

TColor ColorToRGB(TColor Color)
{
  // Negative values stand for system colours and carry the index for GetSysColor in their low
  // byte; 0x8000000F looks up index 15. Other values pass through unchanged.
  if (Color < 0)
    return TColor(GetSysColor(Color & 0xFF));
  return Color;
}

TColor ColorWithLightness(TColor Color, double Lightness)
{
  // A system colour has to be resolved first, because its number holds an index and not red, green
  // and blue.
  const TColor C = ColorToRGB(Color);
  const QColor Q(GetRValue(C), GetGValue(C), GetBValue(C));
  // Hue and saturation stay and only the lightness is replaced. It is clamped because fromHslF
  // accepts nothing outside 0 to 1.
  const QColor L = QColor::fromHslF(Q.hslHueF(), Q.hslSaturationF(), std::clamp(Lightness, 0.0, 1.0));
  return TColor(RGB(Byte(L.red()), Byte(L.green()), Byte(L.blue())));
}

namespace {
struct TColorName { TColor Value; const char* Name; };
// Searched from the top in both directions: a name is found whatever its case, and a value shared
// by two names would be written under the one listed first.
const TColorName ColorNames[] = {
  {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
  {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
  {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
  {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
  {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
  {clMedGray, "clMedGray"}, {clActiveBorder, "clActiveBorder"},
  {clActiveCaption, "clActiveCaption"}, {clAppWorkSpace, "clAppWorkSpace"},
  {clBackground, "clBackground"}, {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"},
  {clBtnShadow, "clBtnShadow"}, {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"},
  {clDefault, "clDefault"}, {clGradientActiveCaption, "clGradientActiveCaption"},
  {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
  {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
  {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
  {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
  {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
  {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"}, {clNone, "clNone"},
  {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
  {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};
} // namespace

// Color is left untouched when no name matches, so the caller has to go by the result.
bool IdentToColor(const String& Ident, Integer& Color)
{
  for (const TColorName& N : ColorNames)
    if (Ident.compare(QLatin1String(N.Name), Qt::CaseInsensitive) == 0) {
      Color = N.Value;
      return true;
    }
  return false;
}

bool ColorToIdent(Integer Color, String& Ident)
{
  for (const TColorName& N : ColorNames)
    if (N.Value == Color) {
      Ident = QString::fromLatin1(N.Name);
      return true;
    }
  return false;
}

TColor StringToColor(const String& S)
{
  Integer C = 0;
  if (IdentToColor(S, C))
    return C;
  bool Ok = false;
  const String T = S.trimmed();
  // The number may be hexadecimal after $ or 0x, or decimal; $FF, 0xff and 255 all give 255. Ok
  // stays false for empty or malformed digits.
  const qlonglong V = T.startsWith(QLatin1Char('$')) ? T.mid(1).toLongLong(&Ok, 16)
                      : T.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? T.mid(2).toLongLong(&Ok, 16)
                                                                                 : T.toLongLong(&Ok, 10);
  // Both the signed and the unsigned writing of 32 bits are accepted: -1 and $FFFFFFFF end as the
  // same colour, because the cast below keeps the low 32 bits.
  if (!Ok || V < INT32_MIN || V > UINT32_MAX)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
  return TColor(std::uint32_t(V));
}

String ColorToString(TColor Color)
{
  String Ident;
  if (ColorToIdent(Color, Ident))
    return Ident;
  // Written from the unsigned value with eight digits, so 0x123456 becomes $00123456 and a
  // negative colour gets no minus sign. StringToColor reads this form back.
  return QStringLiteral("$%1").arg(std::uint32_t(Color), 8, 16, QLatin1Char('0')).toUpper();
}

// ---------------------------------------------------------------------------
// Graphics objects.

void TGraphicsObject::Changed()
{
  // A font copied for every cell of an export has no handler: no holds.
  if (OnChange)
    RaiseEvent(this, OnChange, this);
}

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::Assign(TPersistent* Source)
{
  if (auto* F = dynamic_cast<TFont*>(Source)) {
    FName = F->FName;
    // The size in points is kept when the resolutions differ: height -16 at 96 pixels per inch is
    // size 12, which becomes -32 in a font at 192. The target keeps its own FPixelsPerInch.
    FHeight = F->FPixelsPerInch == FPixelsPerInch ? F->FHeight : -MulDiv(F->Size(), FPixelsPerInch, 72);
    FColor = F->FColor;
    FStyle = F->FStyle;
    FCharset = F->FCharset;
    FPitch = F->FPitch;
    FOrientation = F->FOrientation;
    FQuality = F->FQuality;
    // The fields are set directly and not through the setters, so the handler runs once and sees
    // the finished font.
    Changed();
    return;
  }
  inherited::Assign(Source);
}

bool TFont::Equals(const TFont& O) const
{
  return FName == O.FName && FHeight == O.FHeight && FColor == O.FColor && FStyle == O.FStyle &&
         FCharset == O.FCharset && FPitch == O.FPitch && FOrientation == O.FOrientation &&
         FQuality == O.FQuality;
}

void TFont::SetName(const TFontName& Value)
{
  // An empty name is ignored and the font keeps the one it has.
  if (Value.isEmpty() || Value == FName)
    return;
  FName = Value;
  Changed();
}

// The sign is turned round: height -16 at 96 pixels per inch gives size 12, and a positive height
// gives a negative size.
Integer TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }
// Only the height is stored, so a size passes through rounding: 10 at 96 pixels per inch becomes
// height -13, and Size turns -13 back into 10.
void TFont::SetSize(Integer Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer Value)
{
  // An equal value returns before Changed, so a canvas that owns the font does not have to select
  // it again. The setters below keep the same rule.
  if (Value == FHeight)
    return;
  FHeight = Value;
  Changed();
}

void TFont::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  Changed();
}

void TFont::SetStyle(TFontStyles Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value)
{
  if (Value == FCharset)
    return;
  FCharset = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value)
{
  if (Value == FPitch)
    return;
  FPitch = Value;
  Changed();
}

void TFont::SetOrientation(Integer Value)
{
  if (Value == FOrientation)
    return;
  FOrientation = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value)
{
  if (Value == FQuality)
    return;
  FQuality = Value;
  Changed();
}

TDCFont FontToDC(const TFont& Font)
{
  TDCFont F;
  F.Face = Font.Name();
  F.Height = Font.Height();
  // The style set knows only bold or not, so the weight takes one of two values, 700 or 400. The
  // other styles become separate flags.
  F.Weight = Font.Style().Contains(fsBold) ? 700 : 400;
  F.Italic = Font.Style().Contains(fsItalic);
  F.Underline = Font.Style().Contains(fsUnderline);
  F.StrikeOut = Font.Style().Contains(fsStrikeOut);
  F.Escapement = Font.Orientation();
  F.Charset = Font.Charset();
  F.Quality = Byte(Font.Quality());
  return F;
}

void TPen::Assign(TPersistent* Source)
{
  if (auto* P = dynamic_cast<TPen*>(Source)) {
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    FMode = P->FMode;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TPen::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  Changed();
}

void TPen::SetWidth(Integer Value)
{
  // A negative width is ignored without an error, while 0 is accepted.
  if (Value < 0 || Value == FWidth)
    return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value)
{
  if (Value == FMode)
    return;
  FMode = Value;
  Changed();
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(TPersistent* Source)
{
  if (auto* B = dynamic_cast<TBrush*>(Source)) {
    FColor = B->FColor;
    FStyle = B->FStyle;
    FBitmap = B->FBitmap;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TBrush::SetColor(TColor Value)
{
  // A clear brush goes on even when the colour is equal, because setting a colour also has to make
  // it solid.
  if (Value == FColor && FStyle != bsClear)
    return;
  FColor = Value;
  // Giving a clear brush a colour makes it solid.
  if (FStyle == bsClear)
    FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  Changed();
}

void TBrush::SetBitmap(TBitmap* Value)
{
  // Equal values are not filtered out here: setting the same bitmap again raises Changed, and a
  // canvas then takes the bitmap's pixels anew.
  FBitmap = Value;
  Changed();
}

// ---------------------------------------------------------------------------
// TCanvas.

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
  // A change of font, pen or brush only clears its valid flag through these handlers;
  // RequiredState selects the object again at the next call that needs it. Several changes in a
  // row therefore cost one selection.
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FPen->OnChange = [this](TObject* S) { PenChanged(S); };
  FBrush->OnChange = [this](TObject* S) { BrushChanged(S); };
}

TCanvas::~TCanvas() = default;

// The values are copied into the canvas's own object, so the caller keeps the one passed in and
// the OnChange handler set in the constructor stays in place. Pen and brush work the same way.
void TCanvas::SetFont(TFont* Value) { FFont->Assign(Value); }
void TCanvas::SetPen(TPen* Value) { FPen->Assign(Value); }
void TCanvas::SetBrush(TBrush* Value) { FBrush->Assign(Value); }

void TCanvas::FontChanged(TObject*) { FState.Exclude(csFontValid); }
void TCanvas::PenChanged(TObject*) { FState.Exclude(csPenValid); }
void TCanvas::BrushChanged(TObject*) { FState.Exclude(csBrushValid); }

HDC TCanvas::Handle()
{
  // The context is made on first need. CreateHandle hands it over through SetHandle; the canvas of
  // an empty bitmap leaves it null, and RequiredState turns that into an exception.
  if (!FHandle)
    CreateHandle();
  return FHandle;
}

void TCanvas::SetHandle(HDC Value)
{
  if (Value == FHandle)
    return;
  FHandle = Value;
  // A new context holds none of this canvas's objects, so every flag but csHandleValid is dropped
  // and the next drawing call selects them again. A null handle clears them all.
  FState = Value ? TCanvasState{csHandleValid} : TCanvasState{};
}

// Keeps the context but forgets what was selected into it. This is needed after other code has
// changed the context's font, pen or brush, as the flags would otherwise still call them valid.
void TCanvas::DeselectHandles() { FState = FHandle ? TCanvasState{csHandleValid} : TCanvasState{}; }

void TCanvas::Refresh() { DeselectHandles(); }

// Selects the canvas's objects into its context as the original does: the
// text colour follows the font, background colour and mode follow the brush.
void TCanvas::RequiredState(TCanvasState ReqState)
{
  // Handle may create the context, and SetHandle then resets FState, so this has to come before
  // the flags are read.
  HDC DC = Handle();
  if (!DC)
    throw EInvalidOperation(QStringLiteral("Canvas does not allow drawing"));
  // An object is selected only if the caller asks for it and it is not valid yet, so a run of
  // drawing calls with an unchanged font costs one flag test each.
  if (ReqState.Contains(csFontValid) && !FState.Contains(csFontValid)) {
    DC->State.Font = FontToDC(*FFont);
    ::SetTextColor(DC, COLORREF(ColorToRGB(FFont->Color())));
    FState.Include(csFontValid);
  }
  if (ReqState.Contains(csPenValid) && !FState.Contains(csPenValid)) {
    DC->State.Pen = TDCPen{FPen->Style(), FPen->Width(), COLORREF(ColorToRGB(FPen->Color())), FPen->Mode()};
    FState.Include(csPenValid);
  }
  if (ReqState.Contains(csBrushValid) && !FState.Contains(csBrushValid)) {
    TDCBrush B;
    B.Style = FBrush->Style();
    B.Color = COLORREF(ColorToRGB(FBrush->Color()));
    if (FBrush->Bitmap())
      B.Pattern = FBrush->Bitmap()->Image();
    // Background colour and mode travel with the brush, which is why the text methods ask for
    // csBrushValid too: with a clear brush the text is drawn without a background.
    DC->State.Brush = B;
    ::SetBkColor(DC, B.Color);
    ::SetBkMode(DC, B.Style == bsClear ? TRANSPARENT : OPAQUE);
    FState.Include(csBrushValid);
  }
}

void TCanvas::Changing()
{
  RaiseEvent(this, OnChanging, this);
}

void TCanvas::Changed()
{
  RaiseEvent(this, OnChange, this);
}

// Asking for the position does not create a context; without one the answer is a default TPoint.
TPoint TCanvas::PenPos() const { return FHandle ? FHandle->State.CurPos : TPoint(); }

void TCanvas::SetPenPos(TPoint Value) { MoveTo(Value.X, Value.Y); }

void TCanvas::MoveTo(Integer X, Integer Y)
{
  // Moving the pen draws nothing, so neither Changing nor Changed is raised, and pen and brush
  // need not be selected.
  RequiredState({csHandleValid});
  MoveToEx(FHandle, X, Y);
}

void TCanvas::LineTo(Integer X, Integer Y)
{
  // The drawing methods keep this order: Changing before anything is drawn, then the objects
  // selected, the call itself, and Changed last. The brush is asked for along with the pen because
  // it carries the context's background colour and mode.
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::LineTo(FHandle, X, Y);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points)
{
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polyline(FHandle, Points.data(), Integer(Points.size()));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& Points)
{
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Polygon(FHandle, Points.data(), Integer(Points.size()));
  Changed();
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2)
{
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3)
{
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2)
{
  Changing();
  RequiredState({csHandleValid, csPenValid, csBrushValid});
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::FillRect(const TRect& R)
{
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  HDC DC = FHandle;
  // A context can have a recorder, a painter or both. The recorder is given the context's current
  // objects before the fill, so that the fill is recorded with the brush just selected.
  if (DC->Recorder) {
    DC->Recorder->SyncObjects(*DC);
    DC->Recorder->FillRect(R);
  }
  // An empty rectangle or a brush that is not visible paints nothing, though a recorder has
  // already been given the call above.
  if (DC->Painter && DC->Painter->isActive() && DC->BrushVisible() && !R.IsEmpty()) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A plain colour skips building a brush: the same pixels, and grids fill
    // a few rectangles per cell.
    const TDCBrush& B = DC->State.Brush;
    if (B.Style == bsSolid && B.Pattern.isNull())
      DC->Painter->fillRect(ToQRect(R), ToQColor(B.Color));
    else
      DC->Painter->fillRect(ToQRect(R), DC->Brush());
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& R)
{
  if (R.IsEmpty())
    return;
  // A one-pixel frame in the brush colour: four fills.
  const TRect Sides[] = {
    TRect(R.Left, R.Top, R.Right, R.Top + 1), TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom),
    TRect(R.Left, R.Top, R.Left + 1, R.Bottom), TRect(R.Right - 1, R.Top, R.Right, R.Bottom)};
  // For 0, 0, 10, 5 the fills are rows 0 and 4 and columns 0 and 9, since Right and Bottom lie
  // outside the rectangle. Each fill raises its own Changing and Changed.
  for (const TRect& S : Sides)
    FillRect(S);
}

void TCanvas::DrawFocusRect(const TRect& R)
{
  Changing();
  RequiredState({csHandleValid, csBrushValid});
  HDC DC = FHandle;
  if (DC->Painter && DC->Painter->isActive() && !R.IsEmpty()) {
    // A dotted frame that inverts what is under it, so drawing it twice removes it.
    QPainter* P = DC->Painter;
    // save and restore bring the painter's former composition mode back; without them later
    // drawing would go on inverting.
    P->save();
    P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Every second pixel of the top and bottom rows: from Left 0 to Right 10 these are 0, 2, 4, 6
    // and 8. White in XOR mode flips all colour bits, so the dots show on any ground.
    for (Integer X = R.Left; X < R.Right; X += 2) {
      P->fillRect(QRect(X, R.Top, 1, 1), Qt::white);
      P->fillRect(QRect(X, R.Bottom - 1, 1, 1), Qt::white);
    }
    // Starts two rows below the top and stops before the bottom row, so no corner pixel set by the
    // loop above is inverted again, which would erase it.
    for (Integer Y = R.Top + 2; Y < R.Bottom - 1; Y += 2) {
      P->fillRect(QRect(R.Left, Y, 1, 1), Qt::white);
      P->fillRect(QRect(R.Right - 1, Y, 1, 1), Qt::white);
    }
    P->restore();
  }
  Changed();
}

void TCanvas::TextOut(Integer X, Integer Y, const String& Text)
{
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  const Integer Width = ExtTextOutWidth(FHandle, X, Y, UINT(FTextFlags), nullptr, Text, nullptr);
  // The pen is left at the end of the text: a text 35 wide drawn at X 10 leaves it at 45, so the
  // caller can go on from PenPos.
  MoveToEx(FHandle, X + Width, Y);
  Changed();
}

void TCanvas::TextRect(const TRect& R, Integer X, Integer Y, const String& Text)
{
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  UINT Options = ETO_CLIPPED | UINT(FTextFlags);
  // ETO_OPAQUE fills the whole of R with the background colour, so it is left out for a clear
  // brush to keep what lies under the text.
  if (FBrush->Style() != bsClear)
    Options |= ETO_OPAQUE;
  ::ExtTextOut(FHandle, X, Y, Options, &R, Text, nullptr);
  Changed();
}

void TCanvas::TextRect(TRect& R, String& Text, TTextFormat Format)
{
  static const std::pair<TTextFormats, UINT> Map[] = {
    {tfBottom, DT_BOTTOM}, {tfCalcRect, DT_CALCRECT}, {tfCenter, DT_CENTER},
    {tfEditControl, DT_EDITCONTROL}, {tfEndEllipsis, DT_END_ELLIPSIS},
    {tfPathEllipsis, DT_PATH_ELLIPSIS}, {tfExpandTabs, DT_EXPANDTABS},
    {tfExternalLeading, DT_EXTERNALLEADING}, {tfLeft, DT_LEFT}, {tfModifyString, DT_MODIFYSTRING},
    {tfNoClip, DT_NOCLIP}, {tfNoPrefix, DT_NOPREFIX}, {tfRight, DT_RIGHT},
    {tfRtlReading, DT_RTLREADING}, {tfSingleLine, DT_SINGLELINE}, {tfTop, DT_TOP},
    {tfVerticalCenter, DT_VCENTER}, {tfWordBreak, DT_WORDBREAK}, {tfHidePrefix, DT_HIDEPREFIX},
    {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK}, {tfPrefixOnly, DT_PREFIXONLY},
    {tfTabStop, DT_TABSTOP}, {tfWordEllipsis, DT_WORD_ELLIPSIS}};
  UINT Flags = 0;
  // The DT bits of each format in the set are joined. DT_LEFT and DT_TOP are 0 in Windows, so
  // tfLeft and tfTop add nothing and stand for the default. R and Text are references because
  // DT_CALCRECT and DT_MODIFYSTRING write their results back.
  for (const auto& [F, D] : Map)
    if (Format.Contains(F))
      Flags |= D;
  Changing();
  RequiredState({csHandleValid, csFontValid, csBrushValid});
  ::DrawTextEx(FHandle, Text, -1, R, Flags, nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const String& Text)
{
  // Measuring draws nothing, so no events are raised and the brush is not needed. A context still
  // is, so measuring on the canvas of an empty bitmap throws.
  RequiredState({csHandleValid, csFontValid});
  TSize S;
  GetTextExtentPoint32(FHandle, Text, -1, S);
  return S;
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic)
{
  // Nothing to draw means no events either: the test comes before Changing.
  if (!Graphic || Graphic->Empty())
    return;
  Changing();
  // Only the context is asked for, since the graphic brings its own pixels and does not use this
  // canvas's pen or brush. This also makes sure that the graphic's Draw finds a handle that is not
  // null.
  RequiredState({csHandleValid});
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic)
{
  if (!Graphic || Graphic->Empty())
    return;
  Changing();
  RequiredState({csHandleValid});
  Graphic->Draw(this, R);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source)
{
  Changing();
  RequiredState({csHandleValid});
  // The source needs a context of its own before it can be read, and an empty source throws here.
  // It raises no events, because only this canvas is drawn on. Canvas must not be null.
  Canvas->RequiredState({csHandleValid});
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Canvas->Handle(), Source.Left,
             Source.Top, Source.Width(), Source.Height(), DWORD(FCopyMode));
  Changed();
}

TColor TCanvas::Pixels(Integer X, Integer Y)
{
  RequiredState({csHandleValid});
  const COLORREF C = GetPixel(FHandle, X, Y);
  // GetPixel answers CLR_INVALID, all bits set, where it cannot read a pixel; that is reported as
  // clNone and not as a colour.
  return C == 0xFFFFFFFF ? clNone : TColor(C);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value)
{
  Changing();
  RequiredState({csHandleValid});
  SetPixel(FHandle, X, Y, COLORREF(ColorToRGB(Value)));
  Changed();
}

TRect TCanvas::ClipRect()
{
  RequiredState({csHandleValid});
  TRect R;
  GetClipBox(FHandle, R);
  return R;
}

// ---------------------------------------------------------------------------
// TGraphic.

void TGraphic::SetTransparent(bool Value)
{
  if (Value == FTransparent)
    return;
  FTransparent = Value;
  Changed();
}

void TGraphic::Changed()
{
  FModified = true;
  RaiseEvent(this, OnChange, this);
}

void TGraphic::LoadFromFile(const String& FileName)
{
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  LoadFromBytes(F.readAll());
}

void TGraphic::SaveToFile(const String& FileName)
{
  // The bytes are made before the file is touched, so a graphic whose SaveToBytes throws leaves an
  // existing file as it was.
  SaveBytesToFile(FileName, SaveToBytes());
}

// ---------------------------------------------------------------------------
// TBitmap.

// The formats the toolkit reads itself, told by their first bytes. Naming
// the format keeps the reader from loading every image plugin to ask it,
// which at start-up also waits for the database driver's libraries to load.
static QByteArray BuiltInImageFormat(const QByteArray& Bytes)
{
  // The PNG signature is eight bytes long and a BMP starts with the two letters BM. Any other
  // start gives an empty array, which leaves the detection to Qt.
  if (Bytes.startsWith("\x89PNG\r\n\x1A\n"))
    return QByteArrayLiteral("png");
  if (Bytes.startsWith("BM"))
    return QByteArrayLiteral("bmp");
  return QByteArray();
}

TBitmapCanvas::TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}

TBitmapCanvas::~TBitmapCanvas() { EndPaint(); }

void TBitmapCanvas::CreateHandle()
{
  // Image decodes a picture that is still held as bytes, so the painter is opened on its final
  // pixels.
  QImage& Img = FBitmap->Image();
  if (Img.isNull())
    return;   // an empty bitmap has nothing to draw on
  FPainter = std::make_unique<QPainter>(&Img);
  FDC = std::make_unique<TDeviceContext>(FPainter.get(), Img.size(), &Img);
  SetHandle(FDC.get());
}

void TBitmapCanvas::EndPaint()
{
  if (!FDC)
    return;
  // The order matters: the canvas forgets the handle first, then the painter ends, and the context
  // is dropped before the painter it points to. SetHandle also clears the valid flags, so the next
  // context gets all objects again.
  SetHandle(nullptr);
  FPainter->end();
  FDC.reset();
  FPainter.reset();
}

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::TBitmap(Integer AWidth, Integer AHeight) : TBitmap() { SetSize(AWidth, AHeight); }

// The canvas goes first, because its painter may still be open on the image.
TBitmap::~TBitmap() { FCanvas.reset(); }

// Called before the pixels are read as a whole or replaced, because a QPainter may still be open
// on the image. The canvas object itself stays and opens a new painter at its next use.
void TBitmap::EndPaint() const
{
  if (FCanvas)
    FCanvas->EndPaint();
}

void TBitmap::Assign(TPersistent* Source)
{
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    EndPaint();
    // The source may have an open painter as well. It is closed before Pixels reads the image and
    // decodes it if that has not happened yet.
    B->EndPaint();
    *FImage = B->Pixels().copy();
    // The target's own undecoded bytes must go, or the next call of Pixels would decode them over
    // the copy just made.
    FEncoded.clear();
    FUndecodable = B->FUndecodable;
    FPixelFormat = B->FPixelFormat;
    FAlphaFormat = B->FAlphaFormat;
    FTransparent = B->FTransparent;
    FTransparentColor = B->FTransparentColor;
    FTransparentMode = B->FTransparentMode;
    Changed();
    return;
  }
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    // Any other graphic is painted onto white at its own size, so its see-through parts come out
    // white. The fill is needed even after SetSize, which keeps old pixels.
    SetSize(G->Width(), G->Height());
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(Rect(0, 0, G->Width(), G->Height()));
    Canvas()->Draw(0, 0, G);
    return;
  }
  inherited::Assign(Source);
}

// Bytes not decoded yet already count as a picture, and the two methods below then answer with the
// size read from the header, so none of the three forces a decoding.
bool TBitmap::Empty() const { return FEncoded.isEmpty() && FImage->isNull(); }
Integer TBitmap::Width() const { return FEncoded.isEmpty() ? FImage->width() : FEncodedWidth; }
Integer TBitmap::Height() const { return FEncoded.isEmpty() ? FImage->height() : FEncodedHeight; }
void TBitmap::SetWidth(Integer Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(Integer Value) { SetSize(Width(), Value); }

void TBitmap::SetSize(Integer AWidth, Integer AHeight)
{
  // Negative sizes count as 0.
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == Width() && AHeight == Height())
    return;
  EndPaint();
  FUndecodable = false;
  // If either side is 0 there is no image at all, so an empty bitmap gets its size by giving both
  // sides at once.
  if (AWidth == 0 || AHeight == 0) {
    FEncoded.clear();
    *FImage = QImage();
  } else {
    // New pixels are white, the old ones are kept, as the original does.
    QImage New(AWidth, AHeight, QImage::Format_ARGB32_Premultiplied);
    New.fill(Qt::white);
    // This call matters beyond the test: it decodes waiting bytes into FImage and clears them, so
    // the old pixels are there to be copied and cannot later replace the new image.
    if (!Pixels().isNull()) {
      QPainter P(&New);
      // Source mode copies the old pixels with their alpha instead of blending them onto the
      // white. Growing from 10 to 20 columns leaves 10 to 19 white; shrinking cuts off the right
      // and bottom.
      P.setCompositionMode(QPainter::CompositionMode_Source);
      P.drawImage(0, 0, *FImage);
    }
    *FImage = New;
  }
  Changed();
}

TColor TBitmap::TransparentColor() const
{
  // A fixed colour counts unless it is clDefault. Otherwise the colour is read from the bottom
  // left pixel, in row 15 of an image 16 high, and an empty bitmap answers clDefault.
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
    return FTransparentColor;
  if (Empty())
    return clDefault;
  EndPaint();
  const QImage& Img = Pixels();
  return TColor(FromQColor(Img.pixelColor(0, Img.height() - 1)));
}

void TBitmap::SetTransparentColor(TColor Value)
{
  FTransparentColor = Value;
  // Setting clDefault is the way back to the automatic choice in TransparentColor.
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

TCanvas* TBitmap::Canvas()
{
  // Made once and kept as long as the bitmap lives; EndPaint closes only the painter inside it, so
  // a pointer the caller holds stays usable.
  if (!FCanvas)
    FCanvas = std::make_unique<TBitmapCanvas>(this);
  return FCanvas.get();
}

QImage& TBitmap::Image() { return Pixels(); }
const QImage& TBitmap::Image() const { return Pixels(); }

// The pixels, decoded on first use from the bytes loaded last: a picture of
// a form costs nothing until the form is painted.
QImage& TBitmap::Pixels() const
{
  // Clearing FEncoded below marks the decoding as done, so it runs once per load. If it fails, the
  // image is null and FUndecodable is set. Const methods come through here too, so merely reading
  // a bitmap can change its stored state.
  if (!FEncoded.isEmpty()) {
    QImage Img;
    const QByteArray Format = BuiltInImageFormat(FEncoded);
    Img.loadFromData(FEncoded, Format.isEmpty() ? nullptr : Format.constData());   // its header was read on load
    *FImage = Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FUndecodable = Img.isNull();
    FEncoded.clear();
  }
  return *FImage;
}

TRGBQuad* TBitmap::ScanLine(Integer Row)
{
  static_assert(sizeof(TRGBQuad) == sizeof(QRgb), "a scan line holds one QRgb a pixel");
  // A row outside the bitmap gives null, so the caller has to test the result when the row may be
  // out of range.
  if (Row < 0 || Row >= Height())
    return nullptr;
  // The pointer leads into FImage and is no longer good once SetSize, Assign or a load has
  // replaced the image.
  return reinterpret_cast<TRGBQuad*>(Pixels().scanLine(Row));
}

// Only the header is read now when it gives the size; the pixels wait for
// their first use.
void TBitmap::LoadFromBytes(const QByteArray& Bytes)
{
  // QBuffer wants a pointer to an array that is not const. The copy is cheap, as QByteArray shares
  // its data until one side is written to.
  QByteArray Copy = Bytes;
  QBuffer Buf(&Copy);
  Buf.open(QIODevice::ReadOnly);
  const QByteArray Format = BuiltInImageFormat(Bytes);
  QImageReader Reader(&Buf, Format);
  Reader.setAutoDetectImageFormat(Format.isEmpty());
  const QSize Size = Reader.canRead() ? Reader.size() : QSize();
  EndPaint();
  FUndecodable = false;
  // With a size from the header the bytes are kept as they came and Changed is raised at once.
  // Damage in the pixel data does not show here but when Pixels decodes it.
  if (Size.isValid() && !Size.isEmpty()) {
    FEncoded = Bytes;
    FEncodedWidth = Size.width();
    FEncodedHeight = Size.height();
    *FImage = QImage();
    Changed();
    return;
  }
  // Without a usable size the picture is decoded now. A failure throws before FEncoded and FImage
  // are touched, so the former picture stays.
  QImage Img;
  if (!Img.loadFromData(Bytes))
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
  FEncoded.clear();
  *FImage = Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Changed();
}

bool TBitmap::SavePng(const String& FileName) const
{
  EndPaint();
  return SaveImagePng(Pixels(), FileName);
}

QByteArray TBitmap::PngBytes() const
{
  EndPaint();
  return ImagePngBytes(Pixels());
}

QByteArray ImagePngBytes(const QImage& Image)
{
  QByteArray Out;
  QBuffer Buf(&Out);
  Buf.open(QIODevice::WriteOnly);
  Image.save(&Buf, "PNG");
  return Out;
}

// Written as every file is, whole or not at all; false when it cannot be.
bool SaveImagePng(const QImage& Image, const String& FileName)
{
  try {
    SaveBytesToFile(FileName, ImagePngBytes(Image));
    return true;
  } catch (const Exception&) {
    return false;
  }
}

QByteArray TBitmap::SaveToBytes() const
{
  EndPaint();
  QByteArray Out;
  QBuffer Buf(&Out);
  Buf.open(QIODevice::WriteOnly);
  // Pixels has to run before FUndecodable is tested, because it is the decoding that sets the
  // flag.
  const QImage& Img = Pixels();
  // A picture whose pixels could not be read is never written as an empty one.
  if (FUndecodable)
    throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
  // RGB32 holds no alpha, so transparency is lost in these bytes; PngBytes saves the image without
  // this conversion.
  Img.convertToFormat(QImage::Format_RGB32).save(&Buf, "BMP");
  return Out;
}

// Masks the transparent colour out when the bitmap is transparent.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& R)
{
  EndPaint();
  // A QImage shares its pixels until it is changed, so the masking below works on a separate image
  // and leaves the bitmap as it is.
  QImage Img = Pixels();
  if (FTransparent) {
    const QColor Key = ToQColor(COLORREF(ColorToRGB(TransparentColor())));
    // In this format colour is not multiplied by alpha, so the pixels can be compared with the key
    // directly.
    Img = Img.convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Img.height(); ++Y) {
      auto* Line = reinterpret_cast<QRgb*>(Img.scanLine(Y));
      // Only the low 24 bits are compared, so alpha plays no part in the match. With a white key
      // the pixel 0xFFFFFFFF becomes 0, which is fully transparent.
      for (int X = 0; X < Img.width(); ++X)
        if ((Line[X] & 0xFFFFFF) == (Key.rgb() & 0xFFFFFF))
          Line[X] = 0;
    }
  }
  // The canvas must have a context here; TCanvas::Draw and StretchDraw make sure of it through
  // RequiredState before they call this.
  HDC DC = ACanvas->Handle();
  if (DC->Recorder)
    DC->Recorder->StretchImage(R, Img, TRect(0, 0, Img.width(), Img.height()));
  if (DC->Painter && DC->Painter->isActive()) {
    DC->Painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    DC->Painter->drawImage(ToQRect(R), Img);
  }
}

// ---------------------------------------------------------------------------
// TIcon.

TIcon::TIcon() : FImage(std::make_unique<QImage>()) {}
TIcon::~TIcon() = default;

void TIcon::Assign(TPersistent* Source)
{
  if (auto* I = dynamic_cast<TIcon*>(Source)) {
    *FImage = *I->FImage;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

bool TIcon::Empty() const { return FImage->isNull(); }
// An empty icon still reports 32 by 32, so a size above 0 does not mean that there is an image;
// Empty tells that.
Integer TIcon::Width() const { return FImage->isNull() ? 32 : FImage->width(); }
Integer TIcon::Height() const { return FImage->isNull() ? 32 : FImage->height(); }

void TIcon::LoadFromBytes(const QByteArray& Bytes)
{
  QImage Img;
  if (!Img.loadFromData(Bytes))
    throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
  *FImage = Img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Changed();
}

QByteArray TIcon::SaveToBytes() const
{
  QByteArray Out;
  QBuffer Buf(&Out);
  Buf.open(QIODevice::WriteOnly);
  // Written as PNG, which keeps the alpha channel. LoadFromBytes takes this back, as it lets Qt
  // tell the format from the bytes.
  FImage->save(&Buf, "PNG");
  return Out;
}

// Every form loads the program's icon when it is created: each resource
// image is decoded once and the icons share it (a QImage copies on write).
static QImage ResourceIconImage(const String& ResName)
{
  static std::mutex Lock;
  static QHash<QString, QImage> Decoded;
  // The lock is held during the decoding as well, so two threads asking for the same image do not
  // both decode it.
  std::lock_guard<std::mutex> Guard(Lock);
  if (auto It = Decoded.constFind(ResName); It != Decoded.constEnd())
    return It.value();
  // The first file that exists and decodes wins, .png before .ico before .bmp. A failure is not
  // stored, so a missing name is looked up again at the next call.
  for (const char* Ext : {".png", ".ico", ".bmp"}) {
    const String Path = QStringLiteral(":/images/") + ResName + QLatin1String(Ext);
    if (!QFile::exists(Path))
      continue;
    const QImage Img(Path);
    if (!Img.isNull())
      return Decoded.insert(ResName, Img.convertToFormat(QImage::Format_ARGB32_Premultiplied)).value();
  }
  return QImage();
}

void DecodeResourceImages()
{
  // Fills the cache ahead of use. completeBaseName drops only the last extension, so "a.b.png" is
  // asked for as "a.b", to which ResourceIconImage adds the extension again.
  for (const QString& File : QDir(QStringLiteral(":/images")).entryList(QDir::Files))
    ResourceIconImage(QFileInfo(File).completeBaseName());
}

void TIcon::LoadFromResourceName(const String& ResName)
{
  const QImage Img = ResourceIconImage(ResName);
  // Thrown before the image is replaced, so the icon keeps its former picture.
  if (Img.isNull())
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResName));
  *FImage = Img;
  Changed();
}

const QImage& TIcon::Image() const { return *FImage; }

void TIcon::SetImage(const QImage& Image)
{
  *FImage = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Changed();
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R)
{
  HDC DC = ACanvas->Handle();
  if (DC->Recorder)
    DC->Recorder->StretchImage(R, *FImage, TRect(0, 0, FImage->width(), FImage->height()));
  if (DC->Painter && DC->Painter->isActive())
    DC->Painter->drawImage(ToQRect(R), *FImage);
}

// ---------------------------------------------------------------------------
// TPicture.

// ---------------------------------------------------------------------------
// Picture file formats.

namespace {

// A null Writer marks a format that is listed for pictures in general but is not written by any
// graphic class.
struct TGraphicFileFormat {
  const char* Masks;         // "*.jpg;*.jpeg"
  const char* Description;
  TClass (*Writer)();        // the graphic class whose SaveToBytes writes it
};

// In the order the dialogs list them: what TPicture::LoadFromBytes tells.
const TGraphicFileFormat GraphicFileFormats[] = {
  {"*.bmp", "Bitmaps", &TBitmap::StaticClass},
  {"*.png", "Portable Network Graphics", &TIcon::StaticClass},
  {"*.jpg;*.jpeg", "JPEG Image File", nullptr},
  {"*.gif", "GIF Image", nullptr},
  {"*.ico", "Icons", nullptr},
  {"*.emf", "Enhanced Metafiles", &TMetafile::StaticClass},
};

// A derived class finds the row of its ancestor, and the first match wins. TIcon leads to the PNG
// row because its SaveToBytes writes PNG. A null class gives null.
const TGraphicFileFormat* WrittenFormat(TClass GraphicClass)
{
  for (const TGraphicFileFormat& F : GraphicFileFormats)
    if (F.Writer && GraphicClass && GraphicClass->InheritsFrom(F.Writer()))
      return &F;
  return nullptr;
}

} // namespace

String GraphicFilter(TClass GraphicClass)
{
  QStringList Items;
  QStringList AllMasks;
  for (const TGraphicFileFormat& F : GraphicFileFormats) {
    // TGraphic itself lists every row, while any other class lists only the one format it writes.
    // A class that writes none ends with an empty filter.
    const bool Listed = GraphicClass == TGraphic::StaticClass() || &F == WrittenFormat(GraphicClass);
    if (!Listed)
      continue;
    const String Masks = QString::fromLatin1(F.Masks);
    // Text and masks are joined in pairs as file dialogs expect them: TBitmap gives "Bitmaps
    // (*.bmp)|*.bmp".
    Items << QStringLiteral("%1 (%2)|%2").arg(QString::fromLatin1(F.Description), Masks);
    AllMasks << Masks;
  }
  // The entry for all masks is put in front only when there is more than one format to choose
  // from.
  if (AllMasks.size() > 1)
    Items.prepend(QStringLiteral("All (%1)|%1").arg(AllMasks.join(QLatin1Char(';'))));
  return Items.join(QLatin1Char('|'));
}

String GraphicExtension(TClass GraphicClass)
{
  const TGraphicFileFormat* F = WrittenFormat(GraphicClass);
  if (!F)
    return String();
  // The first mask's extension: "*.jpg;*.jpeg" gives "jpg".
  return QString::fromLatin1(F->Masks).section(QLatin1Char(';'), 0, 0).mid(2);
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed()
{
  RaiseEvent(this, OnChange, this);
}

void TPicture::Assign(TPersistent* Source)
{
  // Assigning null empties the picture and still raises Changed.
  if (!Source) {
    FGraphic.reset();
    Changed();
    return;
  }
  if (auto* P = dynamic_cast<TPicture*>(Source)) {
    SetGraphic(P->Graphic());
    return;
  }
  if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
    return;
  }
  inherited::Assign(Source);
}

void TPicture::SetGraphic(TGraphic* Value)
{
  if (!Value) {
    FGraphic.reset();
    Changed();
    return;
  }
  std::unique_ptr<TGraphic> New;
  // The picture keeps a copy of its own, so the caller still owns Value. Classes other than these
  // three are made through their class information, and one that cannot be created that way
  // throws.
  if (dynamic_cast<TBitmap*>(Value))
    New = std::make_unique<TBitmap>();
  else if (dynamic_cast<TIcon*>(Value))
    New = std::make_unique<TIcon>();
  else if (dynamic_cast<TMetafile*>(Value))
    New = std::make_unique<TMetafile>();
  else if (TClass C = Value->ClassType(); C->CreatePersistent)
    New.reset(static_cast<TGraphic*>(C->CreatePersistent()));
  else
    throw EInvalidGraphic(QStringLiteral("Unsupported graphic format"));
  // Copied before the handler is set, so the copying raises no event of the picture, only the one
  // Changed at the end. FGraphic is replaced last: Value may be the graphic held now, as when a
  // picture is assigned to itself, and must live until it is copied.
  New->Assign(Value);
  New->OnChange = [this](TObject*) { Changed(); };
  FGraphic = std::move(New);
  Changed();
}

TBitmap* TPicture::Bitmap()
{
  // Asking for a bitmap while the picture holds another kind of graphic, or none, drops that
  // graphic and puts an empty bitmap in its place without raising Changed. Look at Graphic first
  // if the present one is to be kept.
  if (!dynamic_cast<TBitmap*>(FGraphic.get())) {
    FGraphic = std::make_unique<TBitmap>();
    FGraphic->OnChange = [this](TObject*) { Changed(); };
  }
  return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::Icon()
{
  // Replaces in the same way as Bitmap: a graphic that is not an icon is lost by this call.
  if (!dynamic_cast<TIcon*>(FGraphic.get())) {
    FGraphic = std::make_unique<TIcon>();
    FGraphic->OnChange = [this](TObject*) { Changed(); };
  }
  return static_cast<TIcon*>(FGraphic.get());
}

Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::LoadFromBytes(const QByteArray& Bytes)
{
  std::unique_ptr<TGraphic> New;
  // An enhanced metafile has " EMF" at byte 40 of its header, so at least 44 bytes are needed. An
  // icon file starts with 0, 0, 1, 0; the length is given because the literal would otherwise end
  // at its first zero. Everything else, PNG and JPEG included, goes to TBitmap.
  if (Bytes.size() >= 44 && Bytes.mid(40, 4) == QByteArray(" EMF", 4))
    New = std::make_unique<TMetafile>();
  else if (Bytes.startsWith(QByteArray("\0\0\1\0", 4)))
    New = std::make_unique<TIcon>();
  else
    New = std::make_unique<TBitmap>();
  // Bytes that cannot be read throw here, while FGraphic still holds the former picture.
  New->LoadFromBytes(Bytes);
  New->OnChange = [this](TObject*) { Changed(); };
  FGraphic = std::move(New);
  Changed();
}

void TPicture::LoadFromFile(const String& FileName)
{
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly))
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
  LoadFromBytes(F.readAll());
}

void TPicture::SaveToFile(const String& FileName)
{
  // An empty picture writes no file and reports no error.
  if (FGraphic)
    FGraphic->SaveToFile(FileName);
}

// ---------------------------------------------------------------------------
// Image and screen canvases.

TImageCanvas::TImageCanvas(Integer AWidth, Integer AHeight, TColor Background)
    : FImage(std::make_unique<QImage>(std::max(1, AWidth), std::max(1, AHeight), QImage::Format_ARGB32_Premultiplied))
{
  // The initialiser raises both sides to at least 1, so that CreateHandle does not open a painter
  // on a null image.
  FImage->fill(ToQColor(COLORREF(ColorToRGB(Background))));
}

TImageCanvas::~TImageCanvas()
{
  // Handle, context and painter go in this order, each before what it depends on. The image is a
  // member and outlives this body, so the painter ends while its pixels still exist.
  SetHandle(nullptr);
  FDC.reset();
  FPainter.reset();
}

void TImageCanvas::CreateHandle()
{
  FPainter = std::make_unique<QPainter>(FImage.get());
  FDC = std::make_unique<TDeviceContext>(FPainter.get(), FImage->size(), FImage.get());
  SetHandle(FDC.get());
}

const QImage& TImageCanvas::Image() { return *FImage; }

bool TImageCanvas::SavePng(const String& FileName) { return SaveImagePng(*FImage, FileName); }

TCanvas* ScreenCanvas()
{
  // Made at the first call and never deleted, so it stays usable while other static objects are
  // destroyed at the end of the program.
  static TImageCanvas* Canvas = new TImageCanvas(16, 16);
  return Canvas;
}

// ---------------------------------------------------------------------------
// Registration.

namespace {

bool ColorIdentToInt(const String& Ident, Int64& Value)
{
  // The colour functions work on Integer and the converters on Int64, hence the step through C.
  // Value is left alone when the name is unknown.
  Integer C = 0;
  if (!IdentToColor(Ident, C))
    return false;
  Value = C;
  return true;
}

bool ColorIntToIdent(Int64 Value, String& Ident) { return ColorToIdent(Integer(Value), Ident); }

const std::pair<const char*, Integer> CharsetNames[] = {
  {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"MAC_CHARSET", 77},
  {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129}, {"GB2312_CHARSET", 134},
  {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161}, {"TURKISH_CHARSET", 162},
  {"VIETNAMESE_CHARSET", 163}, {"HEBREW_CHARSET", 177}, {"ARABIC_CHARSET", 178},
  {"BALTIC_CHARSET", 186}, {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},
  {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255}};

bool CharsetIdentToInt(const String& Ident, Int64& Value)
{
  for (const auto& [N, V] : CharsetNames)
    if (Ident.compare(QLatin1String(N), Qt::CaseInsensitive) == 0) {
      Value = V;
      return true;
    }
  return false;
}

bool CharsetIntToIdent(Int64 Value, String& Ident)
{
  // A number missing from the table gives false and leaves Ident alone; 130, for one, has no name
  // here.
  for (const auto& [N, V] : CharsetNames)
    if (V == Value) {
      Ident = QString::fromLatin1(N);
      return true;
    }
  return false;
}

} // namespace

TIdentToInt ColorIdentConverter() { return &ColorIdentToInt; }
TIntToIdent ColorIntConverter() { return &ColorIntToIdent; }

// A picture in a description: the graphic's class name, then its data (a
// bitmap's with its size first).
void TPicture::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
    QStringLiteral("Data"),
    [this](TStream& S) {
      // The layout is one length byte, that many letters of class name and then the picture's
      // bytes up to the end of the stream. For a bitmap this starts with 7 and "TBitmap".
      Byte Len = 0;
      S.ReadBuffer(&Len, 1);
      const QByteArray Name = S.ReadBytes(Len);
      QByteArray Rest = S.ReadBytes(Integer(S.Size() - S.Position()));
      // A bitmap's data has a size of 4 bytes in front, which is skipped and not checked: whatever
      // is left in the stream is taken as the picture.
      if (Name == "TBitmap" && Rest.size() >= 4)
        Rest = Rest.mid(4);
      // The class named keeps the picture in its own format and bytes (a
      // PNG stays a PNG); an unknown name is told by the bytes.
      const TClass C = GetClass(QString::fromLatin1(Name));
      // All three tests are needed: the name must be known, the class must be a graphic for the
      // cast below to hold, and it must have a function to create it.
      if (!C || !C->InheritsFrom(TGraphic::StaticClass()) || !C->CreatePersistent) {
        LoadFromBytes(Rest);
        return;
      }
      std::unique_ptr<TGraphic> New(static_cast<TGraphic*>(C->CreatePersistent()));
      // Loading comes before the handler and before FGraphic is replaced, so bad data throws with
      // the old picture still in place, and good data raises Changed once.
      New->LoadFromBytes(Rest);
      New->OnChange = [this](TObject*) { Changed(); };
      FGraphic = std::move(New);
      Changed();
    },
    [this](TStream& S) {
      // FGraphic is used without a test because the condition passed last to DefineBinaryProperty
      // requires a graphic that is not empty.
      const QByteArray Name = QByteArray(FGraphic->ClassName().toLatin1());
      const Byte Len = Byte(Name.size());
      S.WriteBuffer(&Len, 1);
      S.WriteBuffer(Name);
      const QByteArray Data = FGraphic->SaveToBytes();
      if (dynamic_cast<TBitmap*>(FGraphic.get())) {
        // These 4 bytes are the ones the reader skips after the name "TBitmap", so both sides have
        // to change together.
        const quint32 Size = quint32(Data.size());
        S.WriteBuffer(&Size, 4);
      }
      S.WriteBuffer(Data);
    },
    FGraphic && !FGraphic->Empty());
}

void RegisterGraphicsClasses()
{
  // The names are tied to the values by position alone, so each list must follow the order of its
  // enum; a name put in the middle would shift all those after it.
  RegisterEnum<TFontStyle>("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  RegisterEnum<TFontPitch>("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});
  RegisterEnum<TFontQuality>("TFontQuality", {"fqDefault", "fqDraft", "fqProof", "fqNonAntialiased",
                                              "fqAntialiased", "fqClearType", "fqClearTypeNatural"});
  RegisterEnum<TPenStyle>("TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear",
                                        "psInsideFrame", "psUserStyle", "psAlternate"});
  RegisterEnum<TPenMode>("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy",
                                      "pmMergePenNot", "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge",
                                      "pmNotMerge", "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
  RegisterEnum<TBrushStyle>("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                            "bsBDiagonal", "bsCross", "bsDiagCross"});
  RegisterClassInfo<TGraphicsObject, TPersistent>("TGraphicsObject");
  // A stored font writes every value it holds (Size is Height): one left
  // out would read back as the parent's (a bold group box's bold, a fixed
  // pitch) or whatever the owner made the font with.
  RegisterClassInfo<TFont, TGraphicsObject>("TFont")
    .Property("Charset", &TFont::Charset, &TFont::SetCharset).NoDefault().Idents(CharsetIdentToInt, CharsetIntToIdent)
    .Property("Color", &TFont::Color, &TFont::SetColor).NoDefault().Idents(ColorIdentToInt, ColorIntToIdent)
    .Property("Height", &TFont::Height, &TFont::SetHeight).NoDefault()
    .Property("Name", &TFont::Name, &TFont::SetName)
    .Property("Orientation", &TFont::Orientation, &TFont::SetOrientation).NoDefault()
    .Property("Pitch", &TFont::Pitch, &TFont::SetPitch).NoDefault()
    .Property("Size", &TFont::Size, &TFont::SetSize).Stored(false)
    .Property("Style", &TFont::Style, &TFont::SetStyle).NoDefault()
    .Property("Quality", &TFont::Quality, &TFont::SetQuality).NoDefault();
  // Unlike the font, pen and brush name their default values here. A value left out because it
  // equals the default reads back right only if a new object starts with it, so the two must
  // agree.
  RegisterClassInfo<TPen, TGraphicsObject>("TPen")
    .Property("Color", &TPen::Color, &TPen::SetColor, clBlack).Idents(ColorIdentToInt, ColorIntToIdent)
    .Property("Mode", &TPen::Mode, &TPen::SetMode, pmCopy)
    .Property("Style", &TPen::Style, &TPen::SetStyle, psSolid)
    .Property("Width", &TPen::Width, &TPen::SetWidth, 1);
  RegisterClassInfo<TBrush, TGraphicsObject>("TBrush")
    .Property("Color", &TBrush::Color, &TBrush::SetColor, clWhite).Idents(ColorIdentToInt, ColorIntToIdent)
    .Property("Style", &TBrush::Style, &TBrush::SetStyle, bsSolid);
  // No properties are listed, because a picture stores its content through DefineProperties.
  RegisterClassInfo<TPicture, TPersistent>("TPicture");
  // A bitmap property (a button's glyph) is written as the bitmap's data.
  RegisterClassInfo<TGraphic, TPersistent>("TGraphic");
  RegisterClassInfo<TBitmap, TGraphic>("TBitmap");
}
