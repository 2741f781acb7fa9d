// DateTimeCalendarPickersEhPicker.cpp: the calendar picker, its header
// buttons and labels, and the popup calendar form the editors open.
#include "gridlib/editors/DateTimeCalendarPickersEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The views' own wheel handling, which the picker hands on to.
struct TViewAccessEh : TCustomCalendarViewEh {
  using TCustomCalendarViewEh::DoMouseWheelDown;
  using TCustomCalendarViewEh::DoMouseWheelUp;
};

// The pointers to members taken through TViewAccessEh still have the type of
// TCustomCalendarViewEh's own methods, so they can be applied to a page of whatever kind without
// casting View to the access struct.
bool ViewWheel(TCustomCalendarViewEh* View, TShiftState Shift, TPoint MousePos, bool Down)
{
  return Down ? (View->*(&TViewAccessEh::DoMouseWheelDown))(Shift, MousePos)
              : (View->*(&TViewAccessEh::DoMouseWheelUp))(Shift, MousePos);
}

// Without style services the colour goes back unchanged, so callers can pass system colours such
// as clWindow in both cases.
TColor PickerStyleColor(TColor Color)
{
  TCustomStyleServices* Style = StyleServices();
  return Style ? Style->GetSystemColor(Color) : Color;
}

// Takes the picker's colours and paints a header control's background; the
// period arrows and the period label mark a hot state as a cell does.
TDateTimeCalendarPickerEh* PaintHeaderBackground(TComponent* Owner, TCanvas* Canvas, const TRect& R, bool Hot,
                                                 bool HotAsCell)
{
  // The cast is unchecked, so a header control must be created with the picker as its owner, as
  // the picker's constructor does.
  auto* Picker = static_cast<TDateTimeCalendarPickerEh*>(Owner);
  // A header control can repaint without the picker doing so, which is why the colours are loaded
  // again here and not only in the picker's Paint.
  Picker->UpdatePaintBuffer();
  TDateTimePickCalendarPaintBufferEh* Buf = Picker->PaintBuffer();
  Canvas->Brush()->SetColor(Hot ? Buf->HotTrackCellBrushColor : Buf->NormalCellBrushColor);
  // With HotAsCell false a hot control still gets the hot colour, but as a plain fill; the today
  // label uses this and gives the hot cell look to its small mark only.
  if (Hot && HotAsCell)
    DateTimeCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(nullptr, Canvas, R, {cvdsHotTrackEh});
  else
    Canvas->FillRect(R);
  return Picker;
}

} // namespace

// ---- Header buttons and labels ---------------------------------------------

TDateTimePickCalendarButtonEh::TDateTimePickCalendarButtonEh(TComponent* AOwner) : TSpeedButtonEh(AOwner) {}

TDateTimeCalendarPickerEh* TDateTimePickCalendarButtonEh::PickCalendar() const
{
  return static_cast<TDateTimeCalendarPickerEh*>(Owner());
}

void TDateTimePickCalendarButtonEh::SetStyle(TDateTimePickCalendarButtonStyleEh Value)
{
  if (FStyle == Value)
    return;
  FStyle = Value;
  Invalidate();
}

void TDateTimePickCalendarButtonEh::Paint()
{
  const TRect R = ClientRect();
  PaintHeaderBackground(Owner(), Canvas(), R, MouseInControl(), true);
  // A triangle 4 wide and 7 high, pointing to the period it goes to.
  const Integer L = R.Left + (R.Width() - 4) / 2;
  const Integer T = R.Top + (R.Height() - 7) / 2;
  Canvas()->Pen()->SetColor(PickerStyleColor(clWindowText));
  // Each pass draws one vertical line, two pixels shorter than the last: K = 0 runs from T to T +
  // 7, K = 3 from T + 3 to T + 4. For the next period X grows from L, so the tip is on the right;
  // otherwise X falls from L + 3 and the tip is on the left.
  for (Integer K = 0; K < 4; ++K) {
    const Integer X = FStyle == cmpsNextPeriodEh ? L + K : L + 3 - K;
    Canvas()->MoveTo(X, T + K);
    Canvas()->LineTo(X, T + 7 - K);
  }
}

TDateTimePickCalendarDateInfoLabelEh::TDateTimePickCalendarDateInfoLabelEh(TComponent* AOwner)
  : TSpeedButtonEh(AOwner)
{
}

TDateTimeCalendarPickerEh* TDateTimePickCalendarDateInfoLabelEh::PickCalendar() const
{
  return static_cast<TDateTimeCalendarPickerEh*>(Owner());
}

void TDateTimePickCalendarDateInfoLabelEh::Paint()
{
  const TRect R = ClientRect();
  TDateTimeCalendarPickerEh* Picker = PaintHeaderBackground(Owner(), Canvas(), R, MouseInControl(), true);
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetColor(PickerStyleColor(Font()->Color()));
  // The caption is asked from the current page at each paint, so a change of date or page only has
  // to invalidate this label.
  const String Text = Picker->CurrentCalendarView() ? Picker->CurrentCalendarView()->GetDateInfoText() : String();
  DrawCellTextEh(Canvas(), R, false, 0, 0, Text, taCenter, tlCenter, false, false, 0, 0, false, true);
}

TDateTimePickCalendarTodayInfoLabelEh::TDateTimePickCalendarTodayInfoLabelEh(TComponent* AOwner)
  : TSpeedButtonEh(AOwner)
{
}

TDateTimeCalendarPickerEh* TDateTimePickCalendarTodayInfoLabelEh::PickCalendar() const
{
  return static_cast<TDateTimeCalendarPickerEh*>(Owner());
}

void TDateTimePickCalendarTodayInfoLabelEh::Paint()
{
  const bool Hot = MouseInControl();
  const TRect R = ClientRect();
  TDateTimeCalendarPickerEh* Picker = PaintHeaderBackground(Owner(), Canvas(), R, Hot, false);
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetColor(Picker->PaintBuffer()->NormalCellFontColor);
  // The trailing blank keeps the right-justified text off the edge, and it counts in TextW below,
  // so the mark moves left with it.
  const String Text = GridLibLanguageConsts()->TodayEh() + QStringLiteral(": ") + DateToStr(Date()) + QLatin1Char(' ');
  // The mark of today as the days page draws it, left of the text.
  const TRect Cell = Picker->DaysView()->CalcCellRect(1, 1);
  // The size comes from a cell of the days page even while another page is shown, so the mark
  // follows that page's layout.
  const Integer MarkW = Cell.Width();
  const Integer MarkH = Cell.Height() - 1;
  const Integer TextW = Canvas()->TextWidth(Text);
  // With a width of 200, a text of 90 and a mark of 20, X is 85: the mark ends at 105 and the text
  // starts near 110, which leaves a gap of 5.
  const Integer X = Width() - TextW - MarkW - 5;
  const Integer Y = (Height() - MarkH) / 2 + 1;
  TCalendarViewDrawStateEh State{cvdsNowEh};
  if (Hot)
    State.Include(cvdsHotTrackEh);
  DateTimeCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(nullptr, Canvas(), TRect(X, Y, X + MarkW, Y + MarkH),
                                                                     State);
  DrawCellTextEh(Canvas(), R, false, 0, 0, Text, taRightJustify, tlCenter, false, false, 0, 0, false, true);
}

// ---- The picker ------------------------------------------------------------

TDateTimeCalendarPickerEh::TDateTimeCalendarPickerEh(TComponent* AOwner) : TCustomControlEh(AOwner)
{
  // Paint fills the whole client area, so nothing behind the picker needs to be drawn first.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetDoubleBuffered(true);
  SetTabStop(true);
  // Both arrows share this handler, and PeriodButtonDown tells them apart by Sender. The two
  // labels share LabelDown in the same way.
  auto Down = [this](TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    PeriodButtonDown(Sender, TopButton, AutoRepeat, Handled);
  };
  FPriorPeriodButton = new TDateTimePickCalendarButtonEh(this);
  FPriorPeriodButton->SetStyle(cmpsPriorPeriodEh);
  FPriorPeriodButton->OnDown = Down;
  FPriorPeriodButton->SetParent(this);
  FNextPeriodButton = new TDateTimePickCalendarButtonEh(this);
  FNextPeriodButton->SetStyle(cmpsNextPeriodEh);
  FNextPeriodButton->OnDown = Down;
  FNextPeriodButton->SetParent(this);
  auto LabelDown = [this](TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    InfoLabelDown(Sender, TopButton, AutoRepeat, Handled);
  };
  FDateInfo = new TDateTimePickCalendarDateInfoLabelEh(this);
  FDateInfo->OnDown = LabelDown;
  FDateInfo->SetParent(this);
  FTodayInfo = new TDateTimePickCalendarTodayInfoLabelEh(this);
  FTodayInfo->OnDown = LabelDown;
  FTodayInfo->SetParent(this);

  // The list only refers to the pages. They are components owned by the picker, and
  // UpdateCalendarViewList clears and refills the list while they live on.
  FCalendarViewList = std::make_unique<TObjectListEh>(false);
  auto Place = [this](TCustomCalendarViewEh* View, bool Listed) {
    // Hiding comes before parenting, so a page does not show up in the picker until it is made the
    // current one.
    View->SetVisible(false);
    View->SetParent(this);
    if (Listed)
      FCalendarViewList->Add(View);
  };
  Place(FDecadesView = new TDecadesCalendarViewEh(this), true);
  Place(FYearsView = new TYearsCalendarViewEh(this), true);
  Place(FMonthsView = new TMonthsCalendarViewEh(this), true);
  Place(FDaysView = new TDaysCalendarViewEh(this), true);
  Place(FHours24View = new THours24CalendarViewEh(this), false);
  Place(FHours12View = new THours12CalendarViewEh(this), false);
  Place(FMinutesView = new TMinutesCalendarViewEh(this), false);
  Place(FSecondsView = new TSecondsCalendarViewEh(this), false);
  Place(FTimeView = new TTimeCalendarViewEh(this), true);
  // The first page is set by hand because ShowCalendarView expects an old page that it can hide.
  FCurrentCalendarView = FDaysView;
  FDaysView->SetDateTime(FDateTime);
  FDaysView->SetVisible(true);

  FImageTrans = new TImageTransformatorEh(this);
  FImageTrans->SetVisible(false);
  FImageTrans->SetParent(this);
  FImageTrans->OnTransformFinished = [this](TObject* Sender) { TransformFinished(Sender); };
  FPaintBuffer = std::make_unique<TDateTimePickCalendarPaintBufferEh>();
  FTimeUnits = {cdtuYearEh, cdtuMonthEh, cdtuDayEh};
  // Refills the list from the units just set: decades, years, months and days stay, and the time
  // page drops out until a time unit is asked for.
  UpdateCalendarViewList();
  // ResetCalendarFont puts the flag back to the value it found. With true set here, the
  // CM_FONTCHANGED it sends at its end also passes the check in ApplyCalendarFont; in a later call
  // from outside, that message leaves the font as it is.
  FInternalFontSet = true;
  auto Clear = ScopeExit([&] { FInternalFontSet = false; });
  ResetCalendarFont();
}

TDateTimeCalendarPickerEh::~TDateTimeCalendarPickerEh()
{
  // The transformator goes with the owned components: no finish may reach
  // the picker then.
  FImageTrans->OnTransformFinished = nullptr;
}

void TDateTimeCalendarPickerEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // Paint fills the full client rectangle, and clipping the children keeps that fill from running
  // over the pages' windows.
  Params.Style |= WS_CLIPCHILDREN | WS_BORDER;
}

void TDateTimeCalendarPickerEh::CreateHandle()
{
  inherited::CreateHandle();
  // Text can be measured only once there is a handle; before that CalcRecommendedSize just returns
  // the current size, so the real sizing happens here.
  ResizeToRecommended();
}

void TDateTimeCalendarPickerEh::SetDateTime(TDateTime Value)
{
  // The comparison is exact and includes the time of day, so the same day at another time counts
  // as a change.
  if (Value.Val == FDateTime.Val)
    return;
  FDateTime = Value;
  // Only the current page follows the date. The others may hold an old one until ShowCalendarView
  // or ResetStartCalendarView hands them FDateTime.
  if (FCurrentCalendarView)
    FCurrentCalendarView->SetDateTime(Value);
  Invalidate();
  if (HandleAllocated())
    FDateInfo->Invalidate();
}

// Expects the pictures, the style and the time to be set on FImageTrans already; it only lifts the
// image above the page and starts the frames.
void TDateTimeCalendarPickerEh::RunTransform()
{
  FImageTrans->BringToFront();
  FImageTrans->SetVisible(true);
  // The frames run on the timer; the page is live again when they end.
  FImageTrans->AnimatedTransform();
}

void TDateTimeCalendarPickerEh::TransformFinished(TObject*)
{
  FImageTrans->SetVisible(false);
  Invalidate();
}

void TDateTimeCalendarPickerEh::SetDateTimeAnimated(TDateTime Value)
{
  TCustomCalendarViewEh* View = FCurrentCalendarView;
  if (Value.Val == FDateTime.Val || !View)
    return;
  // A date on the page already shown needs no slide, and without a window there is nothing to take
  // a picture of, so both cases set the date directly.
  if (View->DateInViewRange(Value) || !HandleAllocated()) {
    SetDateTime(Value);
    return;
  }
  // Back in time the page leaves to the right.
  FImageTrans->SetTransformStyle(Value.Val <= View->DateTime().Val ? itsLeftToRightTransformEh
                                                                   : itsRightToLeftTransformEh);
  // One view is both the start and the end of the slide, so the order matters: Reset runs while
  // the view still has the old date, then the date changes, then the view is painted into the
  // second bitmap. With the date set first, both pictures would show the new period.
  FImageTrans->Reset(View, View);
  SetDateTime(Value);
  View->PaintTo(FImageTrans->Bitmap2()->Canvas()->Handle(), 0, 0);
  FImageTrans->SetTransformTime(250);
  RunTransform();
}

// The step is worked out by the current page from FDateTime, so its length depends on which page
// is shown. PriorPeriod is the same with the direction reversed.
void TDateTimeCalendarPickerEh::NextPeriod(bool Animated)
{
  if (!FCurrentCalendarView)
    return;
  const TDateTime V = FCurrentCalendarView->GetNextPeriodDate(FDateTime, true);
  if (Animated)
    SetDateTimeAnimated(V);
  else
    SetDateTime(V);
}

void TDateTimeCalendarPickerEh::PriorPeriod(bool Animated)
{
  if (!FCurrentCalendarView)
    return;
  const TDateTime V = FCurrentCalendarView->GetNextPeriodDate(FDateTime, false);
  if (Animated)
    SetDateTimeAnimated(V);
  else
    SetDateTime(V);
}

// Swaps the current page, with a zoom if asked. The image is put over the page before the swap, so
// the change of views beneath it stays hidden until the frames run.
void TDateTimeCalendarPickerEh::ShowCalendarView(TCustomCalendarViewEh* View, bool ZoomIn, bool Animated)
{
  if (!View || View == FCurrentCalendarView)
    return;
  // There must be a current page here, as Old is used without a check. The constructor sets one,
  // and later code only replaces it with another page.
  TCustomCalendarViewEh* Old = FCurrentCalendarView;
  Animated = Animated && HandleAllocated() && Visible();
  if (Animated) {
    // The new page gets the date before its picture is taken, or the zoom would end on whatever
    // date it last had.
    View->SetDateTime(FDateTime);
    FImageTrans->Reset(Old, View);
    FImageTrans->SetTransformTime(300);
    // Zooming in grows out of the selected cell of the old page. Zooming out shrinks into the
    // selected cell of the new page, so that rectangle is taken further down, once the new page is
    // visible and has its date.
    if (ZoomIn) {
      FImageTrans->SetTransformStyle(itsZoomInTransformEh);
      FImageTrans->SetZoomWinRect(Old->CalcCellRect(Old->Col(), Old->Row()));
    }
    FImageTrans->BringToFront();
    FImageTrans->SetVisible(true);
  }
  Old->SetVisible(false);
  FCurrentCalendarView = View;
  View->SetVisible(true);
  View->SetDateTime(FDateTime);
  View->UpdateMousePos();
  UpdateTodayInfo();
  Invalidate();
  if (Animated) {
    if (!ZoomIn) {
      FImageTrans->SetTransformStyle(itsZoomOutTransformEh);
      FImageTrans->SetZoomWinRect(View->CalcCellRect(View->Col(), View->Row()));
    }
    RunTransform();
  }
  // Only the height is applied; the width that comes back is dropped, so changing the page never
  // changes how wide the picker is.
  Integer W = Width(), H = Height();
  CalcRecommendedSize(W, H);
  ChangeHeightAnimated(H);
}

void TDateTimeCalendarPickerEh::ChangeHeightAnimated(Integer NewHeight)
{
  // The page keeps the size of the days page, so the height changes only
  // with the font: no frames are worth drawing for it.
  if (Height() != NewHeight)
    SetHeight(NewHeight);
}

void TDateTimeCalendarPickerEh::UpdateTodayInfo()
{
  // With no current page the label is hidden as well.
  FTodayInfo->SetVisible(FCurrentCalendarView && FCurrentCalendarView->ShowTodayInfo());
  Invalidate();
}

void TDateTimeCalendarPickerEh::SetTimeUnits(TCalendarDateTimeUnitsEh Value)
{
  if (Value == FTimeUnits)
    return;
  FTimeUnits = Value;
  UpdateCalendarViewList();
  ResetStartCalendarView();
}

// Rebuilds the list from the coarsest page to the finest, then shows or hides the header to match.
// It leaves the current page alone even if that page is no longer listed; SetTimeUnits calls
// ResetStartCalendarView afterwards for that.
void TDateTimeCalendarPickerEh::UpdateCalendarViewList()
{
  FCalendarViewList->Clear();
  if (FTimeUnits.Contains(cdtuYearEh)) {
    FCalendarViewList->Add(FDecadesView);
    FCalendarViewList->Add(FYearsView);
  }
  if (FTimeUnits.Contains(cdtuMonthEh))
    FCalendarViewList->Add(FMonthsView);
  if (FTimeUnits.Contains(cdtuDayEh))
    FCalendarViewList->Add(FDaysView);
  const bool Time =
    FTimeUnits.Contains(cdtuHourEh) || FTimeUnits.Contains(cdtuMinuteEh) || FTimeUnits.Contains(cdtuSecondEh);
  // The time page also needs the manager's setting. With time units only and the setting off, the
  // list ends up empty and ResetStartCalendarView keeps the page that is shown.
  if (Time && GlobalGridLibManager()->DateTimeCalendarPickerShowTimeSelectionPage())
    FCalendarViewList->Add(FTimeView);
  FTimeView->ResetGrid();
  const bool Dates =
    FTimeUnits.Contains(cdtuYearEh) || FTimeUnits.Contains(cdtuMonthEh) || FTimeUnits.Contains(cdtuDayEh);
  // With time units only there is no date period to step through or to name, so both arrows and
  // the date label go.
  FPriorPeriodButton->SetVisible(Dates);
  FNextPeriodButton->SetVisible(Dates);
  FDateInfo->SetVisible(Dates);
}

// Picks the first listed page, trying days, then the coarser date pages, then time. Year and month
// without day start on the months page; hour and minute alone start on the time page if it is
// listed.
void TDateTimeCalendarPickerEh::ResetStartCalendarView()
{
  TCustomCalendarViewEh* Start = nullptr;
  for (TCustomCalendarViewEh* V :
       std::initializer_list<TCustomCalendarViewEh*>{FDaysView, FMonthsView, FYearsView, FDecadesView, FTimeView,
                                                     FHours24View, FHours12View, FMinutesView, FSecondsView})
    if (FCalendarViewList->IndexOf(V) >= 0) {
      Start = V;
      break;
    }
  if (!Start || Start == FCurrentCalendarView)
    return;
  // The swap is made without pictures and without a new height, unlike in ShowCalendarView.
  FCurrentCalendarView->SetVisible(false);
  FCurrentCalendarView = Start;
  Start->SetVisible(true);
  Start->SetDateTime(FDateTime);
  UpdateTodayInfo();
}

void TDateTimeCalendarPickerEh::UserActionDone(Integer Action)
{
  // InfoLabelDown passes 7 when today is pressed while it is already the date. Other values are
  // ignored here.
  if (Action == 7)
    DateTimeSelected();
}

void TDateTimeCalendarPickerEh::DateTimeSelected()
{
  if (OnDateTimeSelected)
    RaiseEvent(this, OnDateTimeSelected, this);
}

TDaysCalendarViewDayInfoItem* TDateTimeCalendarPickerEh::CreateDayInfoItem() { return new TDaysCalendarViewDayInfoItem(); }

// This is the font that ApplyCalendarFont derives from. As defined here it is the picker's own
// font, so source and target are the same object.
TFont* TDateTimeCalendarPickerEh::GetMasterFont() { return Font(); }

void TDateTimeCalendarPickerEh::GetDayInfo(TDaysCalendarViewDayInfoItem* Item, TDateTime ADate)
{
  // Whatever the global working calendar does not count as a workday is marked, not only public
  // holidays.
  Item->SetIsHoliday(!GlobalWorkingTimeCalendar()->IsWorkday(ADate));
}

void TDateTimeCalendarPickerEh::UpdatePaintBuffer()
{
  FPaintBuffer->LoadColors();
  DateTimeCalendarPickerDrawStyle()->SetCalendarWeekNoFontData(this, Font(), FPaintBuffer->CalendarWeekNoFont.get());
}

// Does nothing unless FInternalFontSet is up, so a font assigned directly by a caller is kept as
// given until ResetCalendarFont is called.
void TDateTimeCalendarPickerEh::ApplyCalendarFont()
{
  if (!FInternalFontSet)
    return;
  // SetCalendarFontData writes into Font(), and its change event would start another round of font
  // handling from within this one. The event is taken off for the call and put back on leaving the
  // scope, also after an exception.
  const TNotifyEvent Saved = Font()->OnChange;
  Font()->OnChange = nullptr;
  auto Restore = ScopeExit([&] { Font()->OnChange = Saved; });
  DateTimeCalendarPickerDrawStyle()->SetCalendarFontData(this, GetMasterFont(), Font());
}

void TDateTimeCalendarPickerEh::ResetCalendarFont()
{
  {
    const bool Old = FInternalFontSet;
    FInternalFontSet = true;
    auto Restore = ScopeExit([&] { FInternalFontSet = Old; });
    ApplyCalendarFont();
  }
  // ApplyCalendarFont silences the font's own change event, so the message is sent by hand to let
  // the control react to the new font.
  Perform(CM_FONTCHANGED, 0, 0);
}

void TDateTimeCalendarPickerEh::CMFontChanged(TMessage& Message)
{
  ApplyCalendarFont();
  inherited::CMFontChanged(Message);
}

void TDateTimeCalendarPickerEh::CMParentFontChanged(TMessage& Message)
{
  // A font taken from the parent becomes the calendar's font.
  const bool Old = FInternalFontSet;
  // When the inherited handler takes over the parent's font, the CMFontChanged that follows finds
  // the flag up and turns that font into the calendar's font.
  FInternalFontSet = true;
  auto Restore = ScopeExit([&] { FInternalFontSet = Old; });
  inherited::CMParentFontChanged(Message);
}

// Adds up the bands that Resize lays out: a header of two text lines, the days page and a footer
// of one and a half lines, plus 2 for the border. With TH = 16 and a page of 150 this gives 32 +
// 150 + 24 + 2 = 208. The formulas for TH and A must stay the same in both methods, or the page
// gets the wrong height.
void TDateTimeCalendarPickerEh::CalcRecommendedSize(Integer& AWidth, Integer& AHeight)
{
  AWidth = Width();
  AHeight = Height();
  if (!HandleAllocated())
    return;
  Canvas()->Font()->Assign(Font());
  const Integer TH = Canvas()->TextHeight(QStringLiteral("Wg"));
  // In the default rounding mode halves go to the even number: a text height of 15 gives 22, and
  // 17 gives 26.
  const Integer A = Integer(std::nearbyint(1.5 * TH));
  FDaysView->HandleNeeded();
  Integer ViewHeight = AHeight;
  // The days page is measured whichever page is current, and it needs a handle for that, hence the
  // call before.
  FDaysView->CalcRecommendedSize(AWidth, ViewHeight);
  AHeight = 2 * TH + ViewHeight + A + 2;
}

void TDateTimeCalendarPickerEh::ResizeToRecommended()
{
  Integer W = Width(), H = Height();
  CalcRecommendedSize(W, H);
  SetBounds(Left(), Top(), W, H);
}

void TDateTimeCalendarPickerEh::Resize()
{
  inherited::Resize();
  if (!HandleAllocated())
    return;
  Canvas()->Font()->Assign(Font());
  const Integer TH = Canvas()->TextHeight(QStringLiteral("Wg"));
  const Integer A = Integer(std::nearbyint(1.5 * TH));
  const Integer M = Canvas()->TextWidth(QStringLiteral("0")) / 2;
  const Integer B = A;
  const Integer W3 = Canvas()->TextWidth(QStringLiteral("000"));
  const Integer CW = ClientWidth(), CH = ClientHeight();
  // With M = 3, TH = 16 and a client area of 200 by 206, the page takes (3, 32) to (197, 182),
  // which is the height of 150 used in the example for CalcRecommendedSize.
  const TRect ViewRect(M, 2 * TH, CW - M, CH - A);
  // Hidden views are placed too, so a page already has its final bounds when it is shown or its
  // picture is taken.
  for (Integer I = 0; I < ComponentCount(); ++I)
    if (auto* View = dynamic_cast<TCustomCalendarViewEh*>(Components(I)))
      View->SetBounds(ViewRect.Left, ViewRect.Top, ViewRect.Width(), ViewRect.Height());
  FImageTrans->SetBounds(ViewRect.Left, ViewRect.Top, ViewRect.Width(), ViewRect.Height());
  // Centres the header controls in the band of two text lines: (32 - 24) / 2 = 4 for a text height
  // of 16.
  const Integer Y = (2 * TH - B) / 2;
  FPriorPeriodButton->SetBounds(5, Y, W3, B);
  FNextPeriodButton->SetBounds(CW - W3 - 5, Y, W3, B);
  // Fills the room between the arrows exactly. With W3 = 20 and CW = 200 it runs from 25 to 175,
  // where the next arrow begins.
  FDateInfo->SetBounds(W3 + 5, Y, CW - 2 * (W3 + 5), B);
  FTodayInfo->SetBounds(W3 + 5, CH - A, CW - 2 * (W3 + 5), B - 5);
}

void TDateTimeCalendarPickerEh::Paint()
{
  UpdatePaintBuffer();
  Canvas()->Brush()->SetColor(PickerStyleColor(clWindow));
  Canvas()->FillRect(ClientRect());
}

void TDateTimeCalendarPickerEh::SetInputMethod(TInteractiveInputMethodEh Value)
{
  if (FInputMethod == Value)
    return;
  FInputMethod = Value;
  if (FCurrentCalendarView)
    FCurrentCalendarView->Invalidate();
}

void TDateTimeCalendarPickerEh::KeyDown(Word& Key, TShiftState Shift)
{
  // Input works on the page as it ends up, not on a picture of it.
  FImageTrans->FinishTransform();
  SetInputMethod(iimKeyboardEh);
  // The page sees the key first. Key is passed by reference, and a page that sets it to 0 has used
  // it up, so the inherited handling is skipped.
  if (FCurrentCalendarView)
    FCurrentCalendarView->KeyDown(Key, Shift);
  if (Key != 0)
    inherited::KeyDown(Key, Shift);
}

void TDateTimeCalendarPickerEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FImageTrans->FinishTransform();
  SetInputMethod(iimMouseEh);
  inherited::MouseDown(Button, Shift, X, Y);
  // A press that arrives here landed on the picker and not on the page, so the page is told to
  // cancel, with the picker as the control responsible.
  if (FCurrentCalendarView)
    FCurrentCalendarView->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(this)));
}

void TDateTimeCalendarPickerEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  // Windows can send a mouse move although the mouse stayed where it was, for instance when a
  // window below it changes. Comparing positions keeps such a message from ending keyboard input.
  if (FMousePos != TPoint(X, Y)) {
    FMousePos = TPoint(X, Y);
    SetInputMethod(iimMouseEh);
  }
  inherited::MouseMove(Shift, X, Y);
}

// Turning down goes to the next period and up to the prior one; with Ctrl held the wheel changes
// the page instead, where down makes the same call as a press on the date label. The result is
// true even without a page, so the wheel message counts as handled.
bool TDateTimeCalendarPickerEh::WheelStep(TShiftState Shift, bool Down)
{
  if (!FCurrentCalendarView)
    return true;
  if (Shift.Contains(ssCtrl))
    FCurrentCalendarView->SelectNextView(!Down, true);
  else if (Down)
    NextPeriod(true);
  else
    PriorPeriod(true);
  return true;
}

// The order sets who gets the wheel: the inherited handling first, then the page, and only if both
// decline does the picker step the period or the page.
bool TDateTimeCalendarPickerEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  if (inherited::DoMouseWheelDown(Shift, MousePos))
    return true;
  // The time page steps the value under the mouse.
  if (FCurrentCalendarView && ViewWheel(FCurrentCalendarView, Shift, MousePos, true))
    return true;
  return WheelStep(Shift, true);
}

bool TDateTimeCalendarPickerEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (inherited::DoMouseWheelUp(Shift, MousePos))
    return true;
  if (FCurrentCalendarView && ViewWheel(FCurrentCalendarView, Shift, MousePos, false))
    return true;
  return WheelStep(Shift, false);
}

// The date label changes the page, the today label the date. Moving to today keeps the time of
// day, since the whole part of a TDateTime is the day and the fraction the time: another day at
// 14:30 becomes today at 14:30.
void TDateTimeCalendarPickerEh::InfoLabelDown(TObject* Sender, bool, bool&, bool& Handled)
{
  Handled = true;
  if (Sender == FDateInfo) {
    if (FCurrentCalendarView)
      FCurrentCalendarView->SelectNextView(false, true);
    return;
  }
  if (Sender != FTodayInfo)
    return;
  // The first press moves to today, a press on today picks it.
  if (DateOf(FDateTime).Val != Date().Val)
    SetDateTime(TDateTime(Date().Val + TimeOf(FDateTime).Val));
  else
    UserActionDone(7);
}

void TDateTimeCalendarPickerEh::PeriodButtonDown(TObject* Sender, bool, bool& AutoRepeat, bool& Handled)
{
  if (Sender == FNextPeriodButton)
    NextPeriod(true);
  else if (Sender == FPriorPeriodButton)
    PriorPeriod(true);
  // Keeps the steps coming while the arrow is held down.
  AutoRepeat = true;
  Handled = true;
}

void TDateTimeCalendarPickerEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  // Asks for the arrow keys, which a dialog would otherwise use to move the focus. Tab is not
  // asked for, so it can still leave the picker.
  case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
  case CM_SHOWINGCHANGED:
    inherited::WndProc(Message);
    if (FCurrentCalendarView)
      FCurrentCalendarView->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(this)));
    return;
  case WM_THEMECHANGED:
    inherited::WndProc(Message);
    // Painting loads the colours again, so a repaint is enough to pick up the new theme.
    Invalidate();
    return;
  default: break;
  }
  inherited::WndProc(Message);
}

// ---- The popup calendar form -----------------------------------------------

TPopupDateTimeCalendarFormEh::TPopupDateTimeCalendarFormEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0)
{
  SetFormElements({});
  SetBorderWidth(0);
  // The form sees keys before the calendar does, which lets its KeyDown take Escape.
  SetKeyPreview(true);
  SetFormStyle(fsStayOnTop);
  Calendar = new TDateTimeCalendarPickerEh(this);
  Calendar->SetParent(this);
  Calendar->SetBounds(0, 0, Calendar->Width(), Calendar->Height());
  Calendar->SetDateTime(Now());
  // Adding the time units leaves the days page as the start, because ResetStartCalendarView tries
  // it first.
  Calendar->SetTimeUnits({cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh, cdtuSecondEh});
  Calendar->OnDateTimeSelected = [this](TObject* Sender) { CalendarDateTimeSelected(Sender); };
  SetActiveControl(Calendar);
}

void TPopupDateTimeCalendarFormEh::CalendarDateTimeSelected(TObject*)
{
  // A selection raised while the form is hidden must not leave a result behind or close it.
  if (!Visible())
    return;
  // The result is set before Close, so it is in place while the form closes. CloseUp and Escape do
  // the same with mrCancel.
  SetModalResult(mrOk);
  Close();
}

void TPopupDateTimeCalendarFormEh::CloseUp()
{
  SetModalResult(mrCancel);
  Close();
}

// The font goes to the calendar, not to the form. The order counts: the calendar font is derived
// from the new font, and only then is the size measured with it.
void TPopupDateTimeCalendarFormEh::SetFont(TFont* Value)
{
  Calendar->Font()->Assign(Value);
  Calendar->ResetCalendarFont();
  Calendar->ResizeToRecommended();
}

void TPopupDateTimeCalendarFormEh::UpdateSize()
{
  inherited::UpdateSize();
  // Creating the handle runs ResizeToRecommended, so the width and height read next are the final
  // ones and not the defaults.
  Calendar->HandleNeeded();
  SetClientWidth(Calendar->Width());
  SetClientHeight(Calendar->Height());
}

void TPopupDateTimeCalendarFormEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE) {
    // Clearing the key keeps Escape from being handled again after the form has closed.
    Key = 0;
    SetModalResult(mrCancel);
    Close();
  }
}

// Opens the form without waiting for it: the outcome arrives later through CloseCallback, which is
// stored before the form is shown. Each call replaces the callback of the one before.
void TPopupDateTimeCalendarFormEh::DropDown(TPoint Pos, TCloseWinCallbackProcEh CloseCallback, TDateTime StartDateTime)
{
  Calendar->SetDateTime(StartDateTime);
  FCloseCallback = std::move(CloseCallback);
  // Both parameter objects must outlive this call, so they are on the heap; DropDownFormClosed
  // deletes them.
  auto* DynParams = new TDynVarsEh(this);
  auto* SysParams = new TEditControlDropDownFormSysParams();
  // The rectangle has no width or height, so the form is placed against the point Pos and not
  // against an edit control.
  ExecuteNomodal(TRect(Pos.X, Pos.Y, Pos.X, Pos.Y), nullptr,
                 [this](TCustomForm* Form, bool Accept, TDynVarsEh* Dyn, TDropDownFormSysParams* Sys) {
                   DropDownFormClosed(Form, Accept, Dyn, Sys);
                 },
                 SysParams, DynParams, taLeftJustify);
}

void TPopupDateTimeCalendarFormEh::DropDownFormClosed(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                                      TDropDownFormSysParams* SysParams)
{
  // The parameters are freed before the callback runs, so the callback gets only the form and the
  // Accept flag. An empty callback is allowed.
  delete DynParams;
  delete SysParams;
  if (FCloseCallback)
    FCloseCallback(dynamic_cast<TWinControl*>(Form), Accept);
}

// Can be called repeatedly, as only the first call registers anything. Base classes come before
// the classes derived from them, for example TTimeUnitCalendarViewEh before
// THours24CalendarViewEh.
void RegisterPopupDateTimeCalendarEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterDateTimeCalendarPickersEhClasses();
  RegisterDropDownFormEhClasses();
  RegisterClassInfo<TTimeUnitCalendarViewEh, TCustomCalendarViewEh>("TTimeUnitCalendarViewEh");
  RegisterClassInfo<THours24CalendarViewEh, TTimeUnitCalendarViewEh>("THours24CalendarViewEh");
  RegisterClassInfo<THours12CalendarViewEh, THours24CalendarViewEh>("THours12CalendarViewEh");
  RegisterClassInfo<TMinutesCalendarViewEh, TTimeUnitCalendarViewEh>("TMinutesCalendarViewEh");
  RegisterClassInfo<TSecondsCalendarViewEh, TMinutesCalendarViewEh>("TSecondsCalendarViewEh");
  RegisterClassInfo<TTimeCalendarViewEh, TCustomCalendarViewEh>("TTimeCalendarViewEh");
  RegisterClassInfo<TDateTimeCalendarPickerEh, TCustomControlEh>("TDateTimeCalendarPickerEh");
  RegisterClassInfo<TPopupDateTimeCalendarFormEh, TCustomDropDownFormEh>("TPopupDateTimeCalendarFormEh");
  // This form is only the default: a popup class that was set earlier stays in place.
  if (!GlobalGridLibManager()->PopupDateTimePickerClass())
    GlobalGridLibManager()->SetPopupDateTimePickerClass(TPopupDateTimeCalendarFormEh::StaticClass());
}
