// DateTimeCalendarPickersEhStyle.cpp: the calendar's draw style (colours,
// fonts, cell backgrounds) and the transformator that animates page changes.
#include "gridlib/editors/DateTimeCalendarPickersEh.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"

#include <algorithm>
#include <cmath>

namespace {

TColor StyleColor(TColor Color)
{
  return StyleServices()->GetSystemColor(Color);
}

// The style is built on first use, and the reference to the holder itself is returned so that the
// setter below can swap the object inside it.
std::unique_ptr<TDateTimeCalendarPickerDrawStyleEh>& GlobalDrawStyle()
{
  static std::unique_ptr<TDateTimeCalendarPickerDrawStyleEh> Style =
      std::make_unique<TDateTimeCalendarPickerDrawStyleEh>();
  return Style;
}

// Frame interval of the transitions: about sixty frames a second.
constexpr Cardinal FrameInterval = 15;

} // namespace

// ---------------------------------------------------------------------------
// Draw style

TDateTimeCalendarPickerDrawStyleEh* DateTimeCalendarPickerDrawStyle()
{
  // The pointer is borrowed. It stays valid only until another style is installed and the old one
  // is deleted, so fetch it again for each use rather than storing it.
  return GlobalDrawStyle().get();
}

// Ownership moves both ways: the holder takes Style, and the caller receives the previous object
// and becomes responsible for deleting it. Style should not be null, because the default is
// created only once and LoadColors uses the current style without a check. Passing the style
// already installed returns a pointer the holder still owns.
TDateTimeCalendarPickerDrawStyleEh* SetDateTimeCalendarPickerDrawStyle(TDateTimeCalendarPickerDrawStyleEh* Style)
{
  TDateTimeCalendarPickerDrawStyleEh* Previous = GlobalDrawStyle().release();
  GlobalDrawStyle().reset(Style);
  return Previous;
}

void TDateTimeCalendarPickerDrawStyleEh::SetHolidayBaseFontColor(TColor Value)
{
  if (Value == FHolidayBaseFontColor)
    return;
  FHolidayBaseFontColor = Value;
  // Paint buffers hold copies of the colours, so a new base colour shows only after LoadColors
  // runs again. The theme-change message announces the change, and the equality test above avoids
  // posting it for nothing.
  PostAppMessageOnceEh(WM_THEMECHANGED, 0, 0);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetHolidayFontColor()
{
  // clDefault stands for "no colour chosen" and falls back to red.
  const TColor Base = HolidayBaseFontColor() == clDefault ? clRed : HolidayBaseFontColor();
  // Bright normal text implies a dark window, so the holiday colour is made lighter to stay
  // legible on it. Black text falls under the 127 limit and gives lightness 100; white text gives
  // 160.
  const Integer Lightness = LuminanceOfColorEh(NormalCellFontColor()) > 127 ? 160 : 100;
  return ColorWithLightnessEh(StyleColor(Base), Lightness);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetHolidayOutsidePeriodFontColor()
{
  return MixColorsByPercentEh(HolidayFontColor(), OutsidePeriodCellFontColor(), 66);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetHolidaySelectedFontColor()
{
  // The same idea as for ordinary holidays, but judged by the highlight's text colour. The hue is
  // plain red here, whatever base colour has been set.
  const Integer Lightness = LuminanceOfColorEh(SelectedCellFontColor()) > 99 ? 180 : 60;
  return ColorWithLightnessEh(StyleColor(clRed), Lightness);
}

// The result is cached together with the two system colours it was mixed from. A theme change
// alters one of them and so misses the cache, which means no explicit invalidation is needed.
TColor TDateTimeCalendarPickerDrawStyleEh::GetHotTrackCellBrushColor()
{
  // When the theme draws the hot cell, the fill under it must remain the window colour, since
  // DrawCalendarViewCellBackgraund lays the themed element on top.
  if (CanDrawSelectionByStyle())
    return StyleColor(clWindow);
  const TColor W = StyleColor(clWindow);
  const TColor H = StyleColor(clHighlight);
  if (W == FHotTrackCellBrushColor1 && H == FHotTrackCellBrushColor2)
    return FHotTrackCellBrushColor;
  const Integer LumW = LuminanceOfColorEh(W);
  // D is the brightness gap between window and highlight as a percentage of white's luminance. If
  // white measures 240, the window 240 and the highlight 120, D is 50.
  const Integer D = Integer(std::trunc(std::abs(LumW - LuminanceOfColorEh(H)) * 100.0 /
                                       LuminanceOfColorEh(clWhite)));
  // The closer the two colours are in brightness, the larger the percentage, so that the hot cell
  // still stands out. D = 25 gives 40, D = 26 gives 30, and a gap of 32 or more gives 15.
  Integer Percent = D < 20 ? 50 : D < 26 ? 40 : D < 32 ? 30 : 15;
  // A dark window needs a stronger tint to show at all.
  if (LumW < 128)
    Percent += 10;
  FHotTrackCellBrushColor = MixColorsByPercentEh(W, H, Percent);
  FHotTrackCellBrushColor1 = W;
  FHotTrackCellBrushColor2 = H;
  return FHotTrackCellBrushColor;
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetHotTrackCellFontColor() { return StyleColor(clWindowText); }

TColor TDateTimeCalendarPickerDrawStyleEh::GetInsideHorzFrameColor()
{
  return MixColorsByPercentEh(StyleColor(clWindow), StyleColor(clWindowText), 8);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetInsideVertFrameColor()
{
  return MixColorsByPercentEh(StyleColor(clWindow), StyleColor(clWindowText), 8);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetNormalCellBrushColor() { return StyleColor(clWindow); }

TColor TDateTimeCalendarPickerDrawStyleEh::GetNormalCellFontColor() { return StyleColor(clWindowText); }

TColor TDateTimeCalendarPickerDrawStyleEh::GetOutsidePeriodCellFontColor()
{
  return MixColorsByPercentEh(StyleColor(clWindow), StyleColor(clWindowText), 50);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetSelectedCellBrushColor()
{
  // Follows the same rule as the hot cell: under theme drawing the highlight comes from the themed
  // element, not from the brush.
  return StyleColor(CanDrawSelectionByStyle() ? clWindow : clHighlight);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetSelectedCellFontColor()
{
  // The style's selected cell is a full highlight here, themed or not, so
  // the text on it needs the highlight's text colour to stay readable.
  return StyleColor(clHighlightText);
}

TColor TDateTimeCalendarPickerDrawStyleEh::GetTodayCellFrameColor()
{
  return MixColorsByPercentEh(StyleColor(clHighlight), StyleColor(clWindowText), 66);
}

// The brush colour getters and the cell painter both depend on this answer. If they disagreed, a
// selected cell would get either two highlights or none.
bool TDateTimeCalendarPickerDrawStyleEh::CanDrawSelectionByStyle()
{
  return ThemesEnabledVistaOrLaterEh() && !CustomStyleActiveEh();
}

void TDateTimeCalendarPickerDrawStyleEh::DrawCalendarViewCellBackgraund(TCustomCalendarViewEh*, TCanvas* Canvas,
                                                                        const TRect& ARect,
                                                                        TCalendarViewDrawStateEh State)
{
  // This fills with whatever brush the canvas holds, so the caller has to set the cell's brush
  // colour beforehand.
  Canvas->FillRect(ARect);
  if (CanDrawSelectionByStyle()) {
    // The style's item-view cells stand in for a month calendar's cells.
    TThemedListview Part = tlListItemNormal;
    // Selection is tested first, so a cell both selected and under the mouse is drawn as selected.
    // A cell in neither state keeps just the plain fill.
    if (State.Contains(cvdsSelectedEh))
      Part = tlListItemSelected;
    else if (State.Contains(cvdsHotTrackEh))
      Part = tlListItemHot;
    if (Part != tlListItemNormal)
      StyleServices()->DrawElement(Canvas->Handle(), StyleServices()->GetElementDetails(Part), ARect);
  }
  if (!State.Contains(cvdsNowEh))
    return;
  // FrameRect draws with the brush, so its colour is borrowed for today's frame and then put back
  // for the caller. The frame comes last because a fill or themed element drawn later would cover
  // it.
  const TColor OldColor = Canvas->Brush()->Color();
  Canvas->Brush()->SetColor(TodayCellFrameColor());
  Canvas->FrameRect(ARect);
  Canvas->Brush()->SetColor(OldColor);
}

void TDateTimeCalendarPickerDrawStyleEh::SetCalendarFontData(TDateTimeCalendarPickerEh*, TFont* MasterFont,
                                                             TFont* CalendarFont)
{
  // Assign copies the whole font, so it has to come before the name, size and colour that override
  // it.
  CalendarFont->Assign(MasterFont);
  CalendarFont->SetName(QStringLiteral("Segoe UI"));
  const double S = GetFontSizeEh(MasterFont);
  // The calendar text is about a tenth larger than the master font, rounded to a whole size: 10
  // becomes 11, and 8 gives 8.8 and becomes 9.
  CalendarFont->SetSize(Integer(Round(S + S * 0.1)));
  CalendarFont->SetColor(NormalCellFontColor());
}

void TDateTimeCalendarPickerDrawStyleEh::SetCalendarWeekNoFontData(TDateTimeCalendarPickerEh*, TFont* CalendarFont,
                                                                   TFont* CalendarWeekNoFont)
{
  CalendarWeekNoFont->Assign(CalendarFont);
  const Integer Size = GetFontSizeEh(CalendarFont);
  // Size 10 becomes 8. At very small sizes rounding cancels the reduction: 2 gives 1.6, which
  // rounds back to 2, and the check below then takes it down to 1.
  Integer NewSize = Integer(Round(0.8 * Size));
  // A week number as large as the days would crowd the column.
  if (NewSize == Size)
    NewSize = Size - 1;
  CalendarWeekNoFont->SetSize(NewSize);
}

// ---------------------------------------------------------------------------
// Paint buffer of the picker

TDateTimePickCalendarPaintBufferEh::TDateTimePickCalendarPaintBufferEh()
    : CalendarWeekNoFont(std::make_unique<TFont>())
{
}

TDateTimePickCalendarPaintBufferEh::~TDateTimePickCalendarPaintBufferEh() = default;

// Takes a snapshot of the current style's colours for painting. It does not follow later changes,
// so it must be called again after the style or theme changes.
void TDateTimePickCalendarPaintBufferEh::LoadColors()
{
  TDateTimeCalendarPickerDrawStyleEh* S = DateTimeCalendarPickerDrawStyle();
  HolidayFontColor = S->HolidayFontColor();
  HolidayOutsidePeriodFontColor = S->HolidayOutsidePeriodFontColor();
  HolidaySelectedFontColor = S->HolidaySelectedFontColor();
  HotTrackCellBrushColor = S->HotTrackCellBrushColor();
  HotTrackCellFontColor = S->HotTrackCellFontColor();
  InsideHorzFrameColor = S->InsideHorzFrameColor();
  InsideVertFrameColor = S->InsideVertFrameColor();
  NormalCellBrushColor = S->NormalCellBrushColor();
  NormalCellFontColor = S->NormalCellFontColor();
  OutsidePeriod = S->OutsidePeriodCellFontColor();
  SelectedCellBrushColor = S->SelectedCellBrushColor();
  SelectedCellFontColor = S->SelectedCellFontColor();
  TodayCellFrameColor = S->TodayCellFrameColor();
}

// ---------------------------------------------------------------------------
// Transformator

namespace {

// Src stretched (nearest pixel) into DestRect of Dest, laid over what is
// there with a constant Alpha (0 transparent .. 255 opaque).
void BlendStretchedEh(TBitmap* Dest, TBitmap* Src, const TRect& DestRect, Integer Alpha)
{
  const Integer DW = DestRect.Width();
  const Integer DH = DestRect.Height();
  if (Alpha <= 0 || DW <= 0 || DH <= 0 || Src->Width() <= 0 || Src->Height() <= 0)
    return;
  // Only the loops are clipped to the destination. The scaling below still uses the full DestRect,
  // so a rectangle reaching beyond the bitmap shows the correct part of the source instead of a
  // squeezed whole.
  const Integer Y0 = std::max(DestRect.Top, 0);
  const Integer Y1 = std::min(DestRect.Bottom, Dest->Height());
  const Integer X0 = std::max(DestRect.Left, 0);
  const Integer X1 = std::min(DestRect.Right, Dest->Width());
  const Integer A = std::min(Alpha, 255);
  for (Integer Y = Y0; Y < Y1; ++Y) {
    TRGBQuad* D = Dest->ScanLine(Y);
    // With Top = -10, a height of 40 and a source 20 rows high, row 0 reads source row 10 * 20 /
    // 40 = 5. Y stays below Bottom, so the index stays below the source height; Int64 keeps the
    // product from overflowing.
    const TRGBQuad* S = Src->ScanLine(Integer(Int64(Y - DestRect.Top) * Src->Height() / DH));
    if (!D || !S)
      continue;
    for (Integer X = X0; X < X1; ++X) {
      const TRGBQuad& P = S[Int64(X - DestRect.Left) * Src->Width() / DW];
      TRGBQuad& Q = D[X];
      // Adding 127 rounds the division to nearest. At A = 255 the source value comes out exactly,
      // so a fully opaque blend is a true copy.
      Q.rgbRed = Byte((P.rgbRed * A + Q.rgbRed * (255 - A) + 127) / 255);
      Q.rgbGreen = Byte((P.rgbGreen * A + Q.rgbGreen * (255 - A) + 127) / 255);
      Q.rgbBlue = Byte((P.rgbBlue * A + Q.rgbBlue * (255 - A) + 127) / 255);
      Q.rgbReserved = 255;
    }
  }
}

void FillBitmapEh(TBitmap* Bitmap, TColor Color)
{
  if (Bitmap->Width() <= 0 || Bitmap->Height() <= 0)
    return;
  Bitmap->Canvas()->Brush()->SetStyle(bsSolid);
  Bitmap->Canvas()->Brush()->SetColor(Color);
  Bitmap->Canvas()->FillRect(TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
}

} // namespace

TImageTransformatorEh::TImageTransformatorEh(TComponent* AOwner)
    : TCustomControlEh(AOwner), FBitmap1(std::make_unique<TBitmap>()), FBitmap2(std::make_unique<TBitmap>()),
      FResultBitmap(std::make_unique<TBitmap>())
{
  // csOpaque declares that the control covers its whole area itself, which avoids a background
  // erase, and so flicker, between frames.
  SetControlStyle(ControlStyle() << csOpaque);
  // The timer is owned by this component and freed with it, so the raw pointer needs no delete and
  // the captured this in the handler does not outlive the control.
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(FrameInterval);
  FTimer->OnTimer = [this](TObject* Sender) { TimerTick(Sender); };
  Reset(nullptr, nullptr);
}

TImageTransformatorEh::~TImageTransformatorEh() = default;

// Ends playback without raising OnTransformFinished; FinishTransform is the path that reports
// completion.
void TImageTransformatorEh::StopTimer()
{
  FTimer->SetEnabled(false);
  FAnimating = false;
}

// Captures Control1 as the old picture and Control2 as the new one, at the transformator's present
// size. Call it after sizing and before AnimatedTransform. Either control may be null, which
// leaves that picture in the plain window colour.
void TImageTransformatorEh::Reset(TWinControl* Control1, TWinControl* Control2)
{
  // Frames of a transition still playing would paint over the new pictures.
  StopTimer();
  FBitmap1Transparency = 0;
  FBitmap2Transparency = 255;
  const Integer W = std::max(Width(), 0);
  const Integer H = std::max(Height(), 0);
  const TColor Back = StyleColor(clWindow);
  FBitmap1->SetSize(W, H);
  FResultBitmap->SetSize(W, H);
  FillBitmapEh(FBitmap1.get(), Back);
  if (Control1 && W > 0 && H > 0)
    Control1->PaintTo(FBitmap1->Canvas()->Handle(), 0, 0);
  FBitmap2->SetSize(W, H);
  FillBitmapEh(FBitmap2.get(), Back);
  FillBitmapEh(FResultBitmap.get(), Back);
  // Nothing to capture before the transformator has a size.
  if (W == 0 || H == 0)
    return;
  if (Control2) {
    Control2->PaintTo(FBitmap2->Canvas()->Handle(), 0, 0);
    // The result starts out as the new picture, so a change that is not animated already has the
    // right image to paint.
    FResultBitmap->Canvas()->Draw(0, 0, FBitmap2.get());
  }
}

void TImageTransformatorEh::AnimatedTransform()
{
  StopTimer();
  FFrameCount = 0;
  FStartTick = GetTickCountEh();
  if (FOutputDebugString) {
    OutputDebugStringEh(String());
    OutputDebugStringEh(QStringLiteral("--"));
    OutputDebugStringEh(QStringLiteral("Start Time: ") + IntToStr(FStartTick));
  }
  if (FTransformTime <= 1) {
    // Nothing to play: the new picture stays as Reset left it.
    Invalidate();
    if (OnTransformFinished && !RaiseEvent(this, OnTransformFinished, this))
      return;
    return;
  }
  FAnimating = true;
  // The first frame is drawn before the repaint; otherwise the new picture left by Reset would
  // flash up before the transition starts.
  DrawFrame(1);
  Invalidate();
  FTimer->SetEnabled(true);
}

void TImageTransformatorEh::TimerTick(TObject*)
{
  if (!FAnimating)
    return;
  // Progress follows elapsed time, not the number of ticks, so a slow machine shows fewer frames
  // but the transition does not run longer.
  const Int64 T = GetTickCountEh() - FStartTick;
  if (T >= FTransformTime) {
    FinishTransform();
    return;
  }
  DrawFrame(Integer(T));
  if (FOutputDebugString)
    OutputDebugStringEh(QStringLiteral("Step: ") + IntToStr(FFrameCount) + QStringLiteral("  Duration: (") +
                        IntToStr(T) + QStringLiteral(")"));
  Invalidate();
}

// Completes a running transition at once and does nothing when none is running, so a repeated call
// does not raise the event again.
void TImageTransformatorEh::FinishTransform()
{
  if (!FAnimating)
    return;
  StopTimer();
  // The last frame is the new picture whole, however late the timer came.
  DrawFrame(FTransformTime);
  Invalidate();
  if (FOutputDebugString) {
    const Int64 Finish = GetTickCountEh();
    OutputDebugStringEh(QStringLiteral("Finish Time: ") + IntToStr(Finish));
    OutputDebugStringEh(QStringLiteral("Transformation Duration: (") + IntToStr(Finish - FStartTick) +
                        QStringLiteral(")"));
    OutputDebugStringEh(QStringLiteral("--"));
  }
  // The event is raised last, when the timer is stopped and the final frame is in place, so a
  // handler can start another transition without this method disturbing it.
  if (OnTransformFinished)
    RaiseEvent(this, OnTransformFinished, this);
}

// Builds the complete frame for time T in FResultBitmap; Paint merely copies it. Callers therefore
// have to invalidate the control afterwards.
void TImageTransformatorEh::DrawFrame(Integer T)
{
  ++FFrameCount;
  // Keeps the divisions below away from zero when no transition time is set.
  const Integer Total = std::max(FTransformTime, 1);
  T = std::clamp(T, 0, Total);
  const Integer W = FResultBitmap->Width();
  const Integer H = FResultBitmap->Height();
  if (W <= 0 || H <= 0)
    return;
  FillBitmapEh(FResultBitmap.get(), StyleColor(clWindow));
  // A is the progress as an opacity and D the progress as a distance in pixels. For T = 100, Total
  // = 400 and W = 200, A is 64 and D is 50.
  const Integer A = Integer(Round(double(T) * 255 / Total));
  const Integer D = Integer(Round(double(T) * W / Total));
  TImageTransformStyleEh Style = FTransformStyle;
  // A cell of no size has no zoom factor; such a change fades instead.
  if ((Style == itsZoomInTransformEh || Style == itsZoomOutTransformEh) &&
      (FZoomWinRect.Width() <= 0 || FZoomWinRect.Height() <= 0))
    Style = itsTransparentTransformEh;
  switch (Style) {
  case itsTransparentTransformEh:
    // The two blends follow each other over the window colour, so halfway through about half of
    // the result is the new picture, a quarter the old one and a quarter the window colour.
    BlendStretchedEh(FResultBitmap.get(), FBitmap1.get(), TRect(0, 0, W, H), 255 - A);
    BlendStretchedEh(FResultBitmap.get(), FBitmap2.get(), TRect(0, 0, W, H), A);
    break;
  case itsLeftToRightTransformEh:
    // The pictures move side by side without a gap. With W = 200 and D = 50 the old one starts at
    // 50 and the new one at -150, ending where the old one begins.
    FResultBitmap->Canvas()->Draw(D, 0, FBitmap1.get());
    FResultBitmap->Canvas()->Draw(D - W, 0, FBitmap2.get());
    break;
  case itsRightToLeftTransformEh:
    FResultBitmap->Canvas()->Draw(-D, 0, FBitmap1.get());
    FResultBitmap->Canvas()->Draw(W - D, 0, FBitmap2.get());
    break;
  case itsZoomInTransformEh:
    DrawZoomFrame(FBitmap1.get(), FBitmap2.get(), double(T) / Total, 255 - A);
    break;
  case itsZoomOutTransformEh:
    // Zooming out is zooming in played backwards: the factor falls from 1 to 0 while the new
    // picture, now the coarse one, fades in.
    DrawZoomFrame(FBitmap2.get(), FBitmap1.get(), double(Total - T) / Total, A);
    break;
  }
}

// FZoomWinRect is the cell of the coarse picture that the fine picture grows out of or shrinks
// into. At F = 0 the coarse picture fills the control and the fine one sits in the cell; at F = 1
// the cell has grown to the full control. The rectangle must not be empty, which DrawFrame
// ensures.
void TImageTransformatorEh::DrawZoomFrame(TBitmap* Coarse, TBitmap* Fine, double F, Integer CoarseAlpha)
{
  const double W = FResultBitmap->Width();
  const double H = FResultBitmap->Height();
  const TRect& Z = FZoomWinRect;
  const double KX = W / Z.Width();
  const double KY = H / Z.Height();
  // Both rectangles change linearly with F, which keeps the fine picture exactly over the growing
  // cell. With W = 200, a cell from 50 to 100 and F = 0.5, KX is 4 and the coarse picture spans
  // -100 to 400. That is 2.5 times its size, putting the cell at 25 to 150, the same span FineRect
  // gets.
  const TRect CoarseRect(Integer(Round(-Z.Left * KX * F)), Integer(Round(-Z.Top * KY * F)),
                         Integer(Round(W + (W - Z.Right) * KX * F)), Integer(Round(H + (H - Z.Bottom) * KY * F)));
  const TRect FineRect(Integer(Round(Z.Left - Z.Left * F)), Integer(Round(Z.Top - Z.Top * F)),
                       Integer(Round(Z.Right + (W - Z.Right) * F)), Integer(Round(Z.Bottom + (H - Z.Bottom) * F)));
  // The coarse picture goes first so that the fine one lies on top. At the end of a zoom in
  // CoarseAlpha is 0, so the coarse blend is skipped and the fine picture is copied whole.
  BlendStretchedEh(FResultBitmap.get(), Coarse, CoarseRect, CoarseAlpha);
  BlendStretchedEh(FResultBitmap.get(), Fine, FineRect, 255 - CoarseAlpha);
}

void TImageTransformatorEh::Paint()
{
  if (FResultBitmap->Empty())
    return;
  Canvas()->Draw(0, 0, FResultBitmap.get());
}
