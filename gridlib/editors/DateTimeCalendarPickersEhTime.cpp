// DateTimeCalendarPickersEhTime.cpp: the hour, minute and second grids and
// the time page of the calendar picker.
#include "gridlib/editors/DateTimeCalendarPickersEh.h"

#include "platform/rtl/DateUtils.h"

#include <cmath>

namespace {

// Draws and drives the time side of a calendar picker: a page with spin arrows for hour, minute
// and second, and grids where one of them is chosen directly. Each view finds its picker through
// its owner, reads the shown moment from FDate and writes changes back through the picker's
// DateTime, so the picker holds the value the views share. A click on a value, or Enter on it,
// opens the matching grid, and leaving the grid leads back to the time page, sometimes by way of a
// further grid. The time page depends on UpdateCellSizes, which sets the column types and visible
// regions that drawing, mouse and keyboard handling look up.
bool SameDay(TDateTime A, TDateTime B) { return DateOf(A).Val == DateOf(B).Val; }

String TwoDigits(Integer N) { return String::number(N).rightJustified(2, QLatin1Char('0')); }

// Sets one of the hour, minute and second, keeping the rest.
TDateTime WithTimePart(TDateTime Value, TTimeCalendarViewColTypeEh Part, Word N)
{
  Word Y, Mo, D, H, Mi, S, Ms;
  DecodeDateTime(Value, Y, Mo, D, H, Mi, S, Ms);
  switch (Part) {
  case tcvctHourEh: H = N; break;
  case tcvctMinuteEh: Mi = N; break;
  case tcvctSecondEh: S = N; break;
  default: break;
  }
  return EncodeDateTime(Y, Mo, D, H, Mi, S, Ms);
}

// The look of every time page: no lines, no border, no scroll bars, the
// picker's font.
void SetupTimeGrid(TCustomCalendarViewEh* View, Integer Cols, Integer Rows)
{
  View->BeginUpdateBoundaries();
  View->SetOptions(TGridOptionsEh{goDrawFocusSelectedEh});
  View->SetParentFont(true);
  View->SetBorderStyle(TBorderStyle::bsNone);
  View->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  View->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  View->SetFixedColCount(0);
  View->SetFixedRowCount(0);
  View->SetColCount(Cols);
  View->SetRowCount(Rows);
  View->EndUpdateBoundaries();
}

// Five times the nearest of Part / 5, halves to the even neighbour.
Integer SnappedSteps(Word Part) { return Integer(std::nearbyint(Part * 12.0 / 60.0)); }

} // namespace

// The result is null when the view has no owner or the owner is not a picker. The handlers below
// test for that before they touch the picker.
TDateTimeCalendarPickerEh* PickerOfViewEh(const TCustomCalendarViewEh* View)
{
  return dynamic_cast<TDateTimeCalendarPickerEh*>(View->Owner());
}

// SnappedSteps returns a count of five-minute steps, hence the factor 5, and only the difference
// is added, so seconds stay as they were. Minute 13 gives 2.6, rounded to 3, so 15 - 13 adds 2;
// minute 12 gives 2.4, rounded to 2, so 10 - 12 takes 2 away.
TDateTime SnapToFiveMinutes(TDateTime Value)
{
  const Word M = MinuteOf(Value);
  // 58 and 59 snap to 60: counted from the hour, that is the next hour.
  return IncMinute(Value, 5 * SnappedSteps(M) - M);
}

// Works as SnapToFiveMinutes does, one unit lower: 58 seconds gives 11.6, rounded to 12, so 2
// seconds are added and the value moves into the next minute.
TDateTime SnapToFiveSeconds(TDateTime Value)
{
  const Word S = SecondOf(Value);
  return IncSecond(Value, 5 * SnappedSteps(S) - S);
}

// ---- The choice grids ------------------------------------------------------

TTimeUnitCalendarViewEh::TTimeUnitCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner)
{
  // The click handlers of the grids choose the page to show themselves, because it depends on the
  // button and on the units the picker has.
  SetSelectNextViewOnClick(false);
}

// A choice grid has no page further in, so going forward reports false and does nothing. Going
// back leads to the time page.
bool TTimeUnitCalendarViewEh::SelectNextView(bool Forward, bool Animated)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return false;
  if (Forward)
    return false;
  Picker->ShowCalendarView(Picker->TimeView(), false, Animated);
  return true;
}

// Enter returns to the time page and moves its active region one on, so that repeated Enter walks
// from hour to minute to second to OK. With Ctrl the region stays where it was.
void TTimeUnitCalendarViewEh::KeyDown(Word& Key, TShiftState Shift)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (Key == VK_RETURN) {
    TTimeCalendarViewEh* Page = Picker->TimeView();
    Picker->ShowCalendarView(Page, false, true);
    if (!Shift.Contains(ssCtrl))
      Page->SelectNextRegion(true);
    // A zero key marks the press as used, so it is not handled again further on.
    Key = 0;
    return;
  }
  inherited::KeyDown(Key, Shift);
}

// Shared by the hour, minute and second cells. The canvas colours are set before the background
// and the text are drawn, and a cell can be both selected and hot.
void TTimeUnitCalendarViewEh::DrawChoiceCell(const TRect& ARect, TGridDrawState State, bool Selected,
                                             const String& Text)
{
  const bool Hot = IsHotCell(State);
  SetCellCanvasColors(Hot, Selected);
  TCalendarViewDrawStateEh DrawState;
  if (Selected)
    DrawState.Include(cvdsSelectedEh);
  if (Hot)
    DrawState.Include(cvdsHotTrackEh);
  DateTimeCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(this, Canvas(), ARect, DrawState);
  DrawCellTextEh(Canvas(), ARect, false, 0, 0, Text, taCenter, tlCenter, true, false, 0, 0, false, true);
}

THours24CalendarViewEh::THours24CalendarViewEh(TComponent* AOwner) : TTimeUnitCalendarViewEh(AOwner)
{
  // Eight columns by three rows give one cell for each of the 24 hours.
  SetupTimeGrid(this, 8, 3);
}

// Steps the picker's full date and time, not just the hour, so moving right from 23:00 lands on
// 0:00 of the next day and the date changes with it.
void THours24CalendarViewEh::MoveHorz(bool Forward)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  Picker->SetDateTimeAnimated(IncHour(Picker->DateTime(), Forward ? 1 : -1));
}

void THours24CalendarViewEh::MoveVert(bool Forward)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  // A row holds eight hours, so eight hours up or down keeps the column.
  Picker->SetDateTimeAnimated(IncHour(Picker->DateTime(), Forward ? 8 : -8));
}

// The grid covers one day, so a value on the same date needs no other period, whatever its time.
bool THours24CalendarViewEh::DateInViewRange(TDateTime ADateTime) { return SameDay(ADateTime, FDate); }

String THours24CalendarViewEh::GetDateInfoText() { return DateToStr(FDate); }

TDateTime THours24CalendarViewEh::GetNextPeriodDate(TDateTime ADateTime, bool MoveForward)
{
  return IncDay(ADateTime, MoveForward ? 1 : -1);
}

// On a cell without an hour the result is false and ADateTime is left untouched. Otherwise the
// hour is put into FDate, which keeps its minutes and seconds.
bool THours24CalendarViewEh::TryDateFromCell(TGridCoord Cell, TDateTime& ADateTime)
{
  const Integer Hour = CellHour(Cell.X, Cell.Y);
  if (Hour < 0 || Hour > 23)
    return false;
  ADateTime = WithTimePart(FDate, tcvctHourEh, Word(Hour));
  return true;
}

void THours24CalendarViewEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  const Integer Hour = CellHour(ACol, ARow);
  DrawChoiceCell(ARect, State, Hour == HourOf(FDate), IntToStr(Hour));
}

// After the inherited handling, a left click goes on to the minutes only when minutes are the last
// unit. With seconds present, or with hours alone, it returns to the time page, as a right click
// does. Other buttons change no page.
void THours24CalendarViewEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                            TRect CellRect, TShiftState Shift)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  const TCalendarDateTimeUnitsEh Units = Picker->TimeUnits();
  if (Button == mbLeft && Units.Contains(cdtuMinuteEh) && !Units.Contains(cdtuSecondEh))
    Picker->ShowCalendarView(Picker->MinutesView(), true, true);
  else if (Button == mbLeft || Button == mbRight)
    Picker->ShowCalendarView(Picker->TimeView(), false, true);
}

THours12CalendarViewEh::THours12CalendarViewEh(TComponent* AOwner) : THours24CalendarViewEh(AOwner)
{
  // Replaces the 8 by 3 size set by the base constructor. Rows 0 and 3 are the AM and PM captions,
  // and the four rows between and below them hold six hours each.
  SetupTimeGrid(this, 6, 6);
}

// Maps a cell to an hour from 0 to 23, or to -1 on a caption row. Column 3 of row 2 is 3 + 6 = 9,
// and column 1 of row 5 is 12 + 1 + 6 = 19.
Integer THours12CalendarViewEh::CellHour(Integer ACol, Integer ARow) const
{
  if (ARow == 1 || ARow == 2)
    return ACol + 6 * (ARow - 1);
  if (ARow == 4 || ARow == 5)
    return 12 + ACol + 6 * (ARow - 4);
  return -1;
}

void THours12CalendarViewEh::MoveVert(bool Forward)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  // Six hours make one row, and the caption row is stepped over by itself: 9 sits in column 3 of
  // row 2, and 9 + 6 = 15 sits in column 3 of row 4.
  Picker->SetDateTimeAnimated(IncHour(Picker->DateTime(), Forward ? 6 : -6));
}

// DrawCaptionRow draws each caption once and then skips the row's other cells, so its flags must
// be cleared before every paint. Otherwise the captions would be missing from the second paint on.
void THours12CalendarViewEh::Paint()
{
  FRow0Drawn = false;
  FRow3Drawn = false;
  inherited::Paint();
}

// Called for every caption cell being painted. The first one, whichever column it is in, paints
// the whole row, and the flag stops later cells from painting over it.
void THours12CalendarViewEh::DrawCaptionRow(Integer ARow)
{
  bool& Drawn = ARow == 0 ? FRow0Drawn : FRow3Drawn;
  if (Drawn)
    return;
  // One strip across the row, under one caption.
  TRect R = CalcCellRect(0, ARow);
  for (Integer C = 1; C < 6; ++C)
    R.Right += ColWidths(C);
  Canvas()->Brush()->SetColor(FPaintBuffer->NormalCellBrushColor);
  Canvas()->FillRect(R);
  Canvas()->Font()->SetColor(FPaintBuffer->NormalCellFontColor);
  DrawCellTextEh(Canvas(), R, false, 0, 0, ARow == 0 ? QStringLiteral("AM") : QStringLiteral("PM"), taCenter, tlCenter,
                 false, false, 0, 0, false, true);
  Drawn = true;
}

void THours12CalendarViewEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  if (ARow == 0 || ARow == 3) {
    DrawCaptionRow(ARow);
    return;
  }
  const Integer Hour = CellHour(ACol, ARow);
  // Hours 0 and 12 both show as 12, and 13 shows as 1. The selection test on the next line uses
  // the 24-hour value, so 1 AM and 1 PM are not confused.
  const Integer Shown = Hour % 12 == 0 ? 12 : Hour % 12;
  DrawChoiceCell(ARect, State, Hour == HourOf(FDate), IntToStr(Shown));
}

void THours12CalendarViewEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                            TRect CellRect, TShiftState Shift)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  // A caption picks no hour: the page changes as in the 24-hour grid.
  if (CellHour(Cell.X, Cell.Y) < 0 || Button != mbLeft) {
    inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
    return;
  }
  // Names the base class directly to pass over the 24-hour grid's handler, which would choose a
  // page of its own before the choice below. Here a left click goes on to the minutes even when
  // seconds follow, and to the seconds when there are no minutes.
  TTimeUnitCalendarViewEh::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  const TCalendarDateTimeUnitsEh Units = Picker->TimeUnits();
  if (Units.Contains(cdtuMinuteEh))
    Picker->ShowCalendarView(Picker->MinutesView(), true, true);
  else if (Units.Contains(cdtuSecondEh))
    Picker->ShowCalendarView(Picker->SecondsView(), true, true);
  else
    Picker->ShowCalendarView(Picker->TimeView(), false, true);
}

TMinutesCalendarViewEh::TMinutesCalendarViewEh(TComponent* AOwner) : TTimeUnitCalendarViewEh(AOwner)
{
  // Four columns by three rows give twelve cells, five units apart, from 0 to 55. The seconds grid
  // keeps this size.
  SetupTimeGrid(this, 4, 3);
}

// UnitOf, Step and Snap hold what differs between minutes and seconds in moving and drawing. The
// seconds grid supplies its own three and shares the rest.
Word TMinutesCalendarViewEh::UnitOf(TDateTime Value) const { return MinuteOf(Value); }

TDateTime TMinutesCalendarViewEh::Step(TDateTime Value, Integer N) const { return IncMinute(Value, N); }

TDateTime TMinutesCalendarViewEh::Snap(TDateTime Value) const { return SnapToFiveMinutes(Value); }

void TMinutesCalendarViewEh::MoveHorz(bool Forward)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  // Steps first and snaps after, so a value between two cells ends on a cell: 13 + 5 = 18 snaps to
  // 20. From 55 a step forward reaches 0 of the next hour.
  Picker->SetDateTimeAnimated(Snap(Step(Picker->DateTime(), Forward ? 5 : -5)));
}

void TMinutesCalendarViewEh::MoveVert(bool Forward)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  // Four cells of five units make a row, so a step of 20 keeps the column.
  Picker->SetDateTimeAnimated(Snap(Step(Picker->DateTime(), Forward ? 20 : -20)));
}

// The grid shows the minutes of a single hour, so both the day and the hour must match.
// GetNextPeriodDate moves by that same hour.
bool TMinutesCalendarViewEh::DateInViewRange(TDateTime ADateTime)
{
  return SameDay(ADateTime, FDate) && HourOf(ADateTime) == HourOf(FDate);
}

String TMinutesCalendarViewEh::GetDateInfoText()
{
  return DateToStr(FDate) + QLatin1Char(' ') + FormatDateTime(QStringLiteral("HH"), FDate) + QStringLiteral(":(M)");
}

TDateTime TMinutesCalendarViewEh::GetNextPeriodDate(TDateTime ADateTime, bool MoveForward)
{
  return IncHour(ADateTime, MoveForward ? 1 : -1);
}

bool TMinutesCalendarViewEh::TryDateFromCell(TGridCoord Cell, TDateTime& ADateTime)
{
  // Cells count row by row: column 2 of row 1 is 5 * (2 + 4) = 30. The hour and the seconds of
  // FDate are kept.
  ADateTime = WithTimePart(FDate, tcvctMinuteEh, Word(5 * (Cell.X + 4 * Cell.Y)));
  return true;
}

void TMinutesCalendarViewEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  const Integer N = 5 * (ACol + 4 * ARow);
  // Only an exact multiple of five is marked as selected; at minute 37 no cell is.
  DrawChoiceCell(ARect, State, N == UnitOf(FDate), TwoDigits(N));
}

// Whatever the button, a click ends at the time page. There is no step on to the seconds from
// here.
void TMinutesCalendarViewEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                            TRect CellRect, TShiftState Shift)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  Picker->ShowCalendarView(Picker->TimeView(), false, true);
}

TSecondsCalendarViewEh::TSecondsCalendarViewEh(TComponent* AOwner) : TMinutesCalendarViewEh(AOwner) {}

Word TSecondsCalendarViewEh::UnitOf(TDateTime Value) const { return SecondOf(Value); }

TDateTime TSecondsCalendarViewEh::Step(TDateTime Value, Integer N) const { return IncSecond(Value, N); }

TDateTime TSecondsCalendarViewEh::Snap(TDateTime Value) const { return SnapToFiveSeconds(Value); }

// One level finer than the minutes grid: the grid belongs to a single minute, so day, hour and
// minute must all match, and the next period is a minute away.
bool TSecondsCalendarViewEh::DateInViewRange(TDateTime ADateTime)
{
  return SameDay(ADateTime, FDate) && HourOf(ADateTime) == HourOf(FDate) && MinuteOf(ADateTime) == MinuteOf(FDate);
}

String TSecondsCalendarViewEh::GetDateInfoText()
{
  return DateToStr(FDate) + QLatin1Char(' ') + FormatDateTime(QStringLiteral("HH:NN"), FDate) + QStringLiteral(":(S)");
}

TDateTime TSecondsCalendarViewEh::GetNextPeriodDate(TDateTime ADateTime, bool MoveForward)
{
  return IncMinute(ADateTime, MoveForward ? 1 : -1);
}

bool TSecondsCalendarViewEh::TryDateFromCell(TGridCoord Cell, TDateTime& ADateTime)
{
  ADateTime = WithTimePart(FDate, tcvctSecondEh, Word(5 * (Cell.X + 4 * Cell.Y)));
  return true;
}

// ---- The time page ---------------------------------------------------------

TTimeCalendarViewEh::TTimeCalendarViewEh(TComponent* AOwner) : TCustomCalendarViewEh(AOwner)
{
  // Quick clicks on an arrow are steps each, not a double click.
  SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks});
  SetSelectNextViewOnClick(false);
  GetLocaleHoursFormatEh(FHoursFormat, FAmPmPos);
  // RegionAction indexes this list with FActiveRegion, so the order here must match the values of
  // the region type.
  FRegionProcList = {&TTimeCalendarViewEh::HoursRegionAction, &TTimeCalendarViewEh::MinutesRegionAction,
                     &TTimeCalendarViewEh::SecondsRegionAction, &TTimeCalendarViewEh::OKButtonRegionAction};
  FPopupList = new TPopupListboxEh(this);
  FPopupList->SetVisible(false);
  FPopupList->SetCtl3D(false);
  FPopupList->SetSizeGripAlwaysShow(false);
  FPopupList->SetItemAlignment(taCenter);
  FPopupList->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    PopupListMouseUp(Sender, Button, Shift, X, Y);
  };
  // The timer repeats a held arrow. It stays off until CellMouseDown starts it, and MouseUp stops
  // it.
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->OnTimer = [this](TObject* Sender) { RepeatTimerTimer(Sender); };
  SetupTimeGrid(this, 7, 6);
}

// Picks the time units out of all the units the picker has. The set is empty without a picker, and
// ResetGrid then leaves the column count alone.
TCalendarDateTimeUnitsEh TTimeCalendarViewEh::ShownTimeUnits() const
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return {};
  TCalendarDateTimeUnitsEh Units;
  const TCalendarDateTimeUnitsEh All = Picker->TimeUnits();
  for (TCalendarDateTimeUnitEh U : {cdtuHourEh, cdtuMinuteEh, cdtuSecondEh})
    if (All.Contains(U))
      Units.Include(U);
  return Units;
}

// Columns outside the layout count as blank. That also covers the time before UpdateCellSizes has
// first filled FColTypes, when the vector is empty.
TTimeCalendarViewColTypeEh TTimeCalendarViewEh::ColType(Integer ACol) const
{
  return ACol >= 0 && ACol < Integer(FColTypes.size()) ? FColTypes[ACol] : tcvctBlankEh;
}

// The column counts and the OK column chosen here must agree with the layouts in UpdateCellSizes.
// There the OK column is one of those that share the free width, so the button gets more room than
// a fixed column.
void TTimeCalendarViewEh::ResetGrid()
{
  const TCalendarDateTimeUnitsEh Units = ShownTimeUnits();
  SetFixedColCount(0);
  SetFixedRowCount(0);
  SetRowCount(6);
  // Minutes or seconds without the hour still need their columns: they
  // take the layout of the nearest full set.
  if (Units.Contains(cdtuSecondEh)) {
    SetColCount(AmPm12() ? 9 : 7);
    FOkButtonCol = AmPm12() ? 7 : 5;
  } else if (!Units.Empty()) {
    SetColCount(AmPm12() ? 6 : 7);
    FOkButtonCol = AmPm12() ? 4 : 5;
  }
  UpdateCellSizes();
  Invalidate();
}

void TTimeCalendarViewEh::ResetRegion()
{
  FActiveRegion = tcarHoursEh;
  Invalidate();
}

// Chooses the column layout for the units and the hour format, rebuilds the visible regions, then
// divides the client area exactly. Without a window handle it returns at once, and the column
// types and regions stay as they were.
void TTimeCalendarViewEh::UpdateCellSizes()
{
  if (!HandleAllocated())
    return;
  const TCalendarDateTimeUnitsEh Units = ShownTimeUnits();
  const bool Seconds = Units.Contains(cdtuSecondEh);
  // Seconds bring the minute column with them, even when the picker has no minute unit.
  const bool Minutes = Seconds || Units.Contains(cdtuMinuteEh);
  const TTimeCalendarViewColTypeEh B = tcvctBlankEh, H = tcvctHourEh, M = tcvctMinuteEh, S = tcvctSecondEh,
                                   C = tcvctColonEh, A = tcvctAmPmEh;
  // Columns listed here get just the width of two digits; the others share what is left.
  std::vector<Integer> Fixed;
  if (Seconds && !AmPm12()) {
    FColTypes = {B, H, C, M, C, S, B};
    Fixed = {0, 2, 4, 6};
  } else if (Seconds) {
    FColTypes = {B, H, C, M, C, S, B, A, B};
    Fixed = {0, 2, 4, 6, 8};
  } else if (Minutes && !AmPm12()) {
    FColTypes = {B, B, H, C, M, B, B};
    Fixed = {0, 3, 6};
  } else if (Minutes) {
    FColTypes = {B, H, C, M, A, B};
    Fixed = {0, 2, 5};
  } else if (!AmPm12()) {
    FColTypes = {B, B, B, H, B, B, B};
    Fixed = {0, 2, 4, 6};
  } else {
    FColTypes = {B, B, H, A, B, B};
    Fixed = {0, 5};
  }
  // The order is the one the left and right keys follow. Hours and OK are present in every layout.
  // FActiveRegion is not adjusted here, so it may name a region that has gone; SelectNextRegion
  // copes with that.
  FVisibleRegions = {tcarHoursEh};
  if (Minutes)
    FVisibleRegions.push_back(tcarMinutesEh);
  if (Seconds)
    FVisibleRegions.push_back(tcarSecondsEh);
  FVisibleRegions.push_back(tcarOKButtonEh);
  if (ColCount() != Integer(FColTypes.size()))
    SetColCount(Integer(FColTypes.size()));

  // Text is measured with the canvas font, which drawing may have changed, so the grid's own font
  // is set first.
  Canvas()->Font()->Assign(Font());
  const Integer V = Canvas()->TextWidth(QStringLiteral("00"));
  const Integer W = ClientWidth();
  std::vector<Integer> Sharing;
  for (Integer I = 0; I < ColCount(); ++I)
    if (std::find(Fixed.begin(), Fixed.end(), I) == Fixed.end())
      Sharing.push_back(I);
  // With a width of 202, digits 14 wide and four fixed columns, 146 is left for three columns: 48
  // each, with 2 over. The first two get 49, so the widths add up to the client width with no gap.
  const Integer Rest = std::max(0, W - V * Integer(Fixed.size()));
  const Integer Each = Sharing.empty() ? 0 : Rest / Integer(Sharing.size());
  Integer Extra = Sharing.empty() ? 0 : Rest % Integer(Sharing.size());
  for (Integer I : Fixed)
    SetColWidths(I, V);
  for (Integer I : Sharing)
    SetColWidths(I, Each + (Extra-- > 0 ? 1 : 0));
  if (Seconds && AmPm12()) {
    // The blank between the seconds and AM/PM gives its width to the
    // value columns.
    SetColWidths(6, 0);
    SetColWidths(1, ColWidths(1) + V / 3);
    // The three shares add up to V whatever the rounding: for V = 14 they are 4, 9 - 4 = 5 and 14
    // - 9 = 5. The total width is thus unchanged.
    SetColWidths(3, ColWidths(3) + 2 * V / 3 - V / 3);
    SetColWidths(5, ColWidths(5) + V - 2 * V / 3);
  }

  const Integer CH = ClientHeight();
  // At a height of 200 each row gets 33, and the first two get one more. Row 4 then gives 16 to
  // row 5, making 17 and 49, and the sum is still 200.
  const Integer RowH = CH / 6;
  for (Integer R = 0; R < 6; ++R)
    SetRowHeights(R, RowH + (R < CH % 6 ? 1 : 0));
  // The OK row is about one and a half rows high.
  SetRowHeights(4, RowHeights(4) - RowH / 2);
  SetRowHeights(5, RowHeights(5) + RowH / 2);
}

Integer TTimeCalendarViewEh::IndexOfVisibleRegion(TTimeCalendarViewActiveRegionEh Region) const
{
  const auto It = std::find(FVisibleRegions.begin(), FVisibleRegions.end(), Region);
  return It == FVisibleRegions.end() ? -1 : Integer(It - FVisibleRegions.begin());
}

// Moves round the visible regions in a circle: forward from OK comes to the hours, back from the
// hours to OK. An active region that is no longer visible goes to the first or the last. Before
// the regions are filled nothing happens.
void TTimeCalendarViewEh::SelectNextRegion(bool Forward)
{
  const Integer Count = Integer(FVisibleRegions.size());
  if (Count == 0)
    return;
  const Integer I = IndexOfVisibleRegion(FActiveRegion);
  Integer Next;
  if (Forward)
    Next = I < 0 || I + 1 >= Count ? 0 : I + 1;
  else
    // A region gone with the units starts over from the last.
    Next = I <= 0 ? Count - 1 : I - 1;
  FActiveRegion = FVisibleRegions[Next];
  Invalidate();
}

// Wraps within the day, so the date never changes: 23 + 1 turns N into -23 and gives 0, and 0 - 1
// turns N into 23. The hour grids, in contrast, run on into the next day.
void TTimeCalendarViewEh::IncrementHour(Integer N)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  const Integer H = HourOf(FDate);
  if (H + N >= 24)
    N = -H;
  else if (H + N < 0)
    N += 24;
  if (N == 0)
    return;
  Picker->SetDateTime(IncHour(Picker->DateTime(), N));
}

void TTimeCalendarViewEh::IncrementMinute(Integer N)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  const Integer M = MinuteOf(FDate);
  if (N == 0)
    return;
  // Callers pass 1 or -1. At 59 a step up becomes -59 and at 0 a step down becomes 59, so the
  // minute wraps and the hour keeps its value.
  const Integer Step = N + M >= 60 ? -M : N + M < 0 ? 59 : N > 0 ? 1 : -1;
  Picker->SetDateTime(IncMinute(Picker->DateTime(), Step));
}

void TTimeCalendarViewEh::IncrementSecond(Integer N)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  const Integer S = SecondOf(FDate);
  if (N == 0)
    return;
  // The same wrap as for minutes: from 59 up to 0, from 0 down to 59, with the minute left alone.
  const Integer Step = N + S >= 60 ? -S : N + S < 0 ? 59 : N > 0 ? 1 : -1;
  Picker->SetDateTime(IncSecond(Picker->DateTime(), Step));
}

// All region actions use the same codes: 0 steps down, 1 steps up and 2 opens or confirms. The
// hour grid opened depends on the 12 or 24-hour format.
void TTimeCalendarViewEh::HoursRegionAction(Integer Action)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (Action == 0)
    IncrementHour(-1);
  else if (Action == 1)
    IncrementHour(1);
  else if (Action == 2)
    Picker->ShowCalendarView(AmPm12() ? static_cast<TCustomCalendarViewEh*>(Picker->Hours12View())
                                          : Picker->Hours24View(),
                                 true, true);
}

void TTimeCalendarViewEh::MinutesRegionAction(Integer Action)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (Action == 0)
    IncrementMinute(-1);
  else if (Action == 1)
    IncrementMinute(1);
  else if (Action == 2)
    Picker->ShowCalendarView(Picker->MinutesView(), true, true);
}

void TTimeCalendarViewEh::SecondsRegionAction(Integer Action)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (Action == 0)
    IncrementSecond(-1);
  else if (Action == 1)
    IncrementSecond(1);
  else if (Action == 2)
    Picker->ShowCalendarView(Picker->SecondsView(), true, true);
}

// The button has nothing to step, so the up and down keys, which send 1 and 0, do nothing here.
// Code 2 makes the same call as a click on the OK cell.
void TTimeCalendarViewEh::OKButtonRegionAction(Integer Action)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (Action == 2)
    Picker->UserActionDone(7);
}

void TTimeCalendarViewEh::RegionAction(Integer Action) { (this->*FRegionProcList[FActiveRegion])(Action); }

// Up and Down change the active value, Left and Right change the region, and Enter opens the
// value's grid or confirms on OK. Ctrl+Enter leaves the page backwards. Handled keys are zeroed at
// the end, while the default case returns early so that other keys keep their value.
void TTimeCalendarViewEh::KeyDown(Word& Key, TShiftState Shift)
{
  switch (Key) {
  case VK_RETURN:
    if (Shift.Contains(ssCtrl))
      SelectNextView(false, true);
    else
      RegionAction(2);
    break;
  case VK_LEFT:
  case VK_RIGHT: SelectNextRegion(Key == VK_RIGHT); break;
  case VK_UP: RegionAction(1); break;
  case VK_DOWN: RegionAction(0); break;
  default: inherited::KeyDown(Key, Shift); return;
  }
  Key = 0;
}

void TTimeCalendarViewEh::StepByButton(TTimeCalendarViewPressedButtonTypeEh ButtonType)
{
  switch (ButtonType) {
  case tcpbtHoursUpEh: IncrementHour(1); break;
  case tcpbtHoursDownEh: IncrementHour(-1); break;
  case tcpbtMinutesUpEh: IncrementMinute(1); break;
  case tcpbtMinutesDownEh: IncrementMinute(-1); break;
  case tcpbtSecondsUpEh: IncrementSecond(1); break;
  case tcpbtSecondsDownEh: IncrementSecond(-1); break;
  }
}

void TTimeCalendarViewEh::CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                        TRect CellRect, TShiftState Shift)
{
  inherited::CellMouseDown(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  // Row 1 holds the up arrows and row 3 the down arrows. Presses elsewhere are left to
  // CellMouseClick.
  if (Button != mbLeft || (Cell.Y != 1 && Cell.Y != 3))
    return;
  const bool Up = Cell.Y == 1;
  TTimeCalendarViewPressedButtonTypeEh Type;
  TTimeCalendarViewActiveRegionEh Region;
  switch (ColType(Cell.X)) {
  case tcvctHourEh:
    Type = Up ? tcpbtHoursUpEh : tcpbtHoursDownEh;
    Region = tcarHoursEh;
    break;
  case tcvctMinuteEh:
    Type = Up ? tcpbtMinutesUpEh : tcpbtMinutesDownEh;
    Region = tcarMinutesEh;
    break;
  case tcvctSecondEh:
    Type = Up ? tcpbtSecondsUpEh : tcpbtSecondsDownEh;
    Region = tcarSecondsEh;
    break;
  default: return;
  }
  // The first step comes at once on the press; the timer only adds the repeats. Making the region
  // active lets the keyboard carry on from the value just changed.
  StepByButton(Type);
  StartButtonRepeat(Cell, Type);
  FActiveRegion = Region;
  Invalidate();
}

// Right click goes back to the days page. A left click confirms on the OK cell, or opens a grid
// from the value row, row 2. The arrow rows do nothing here, since the press has already stepped
// them.
void TTimeCalendarViewEh::CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos,
                                         TRect CellRect, TShiftState Shift)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  inherited::CellMouseClick(Cell, Button, InCellPos, MousePos, CellRect, Shift);
  if (Button == mbRight) {
    Picker->ShowCalendarView(Picker->DaysView(), false, true);
    return;
  }
  if (Button != mbLeft)
    return;
  if (Cell.X == FOkButtonCol && Cell.Y == 5) {
    Picker->UserActionDone(7);
    return;
  }
  if (Cell.Y != 2)
    return;
  switch (ColType(Cell.X)) {
  case tcvctHourEh: HoursRegionAction(2); break;
  case tcvctMinuteEh: MinutesRegionAction(2); break;
  case tcvctSecondEh: SecondsRegionAction(2); break;
  default: break;
  }
}

// Remembers both the step and the cell, so that the timer can repeat the step and tell whether the
// mouse is still on the arrow. The first repeat waits 400 ms.
void TTimeCalendarViewEh::StartButtonRepeat(TGridCoord Cell, TTimeCalendarViewPressedButtonTypeEh ButtonType)
{
  FPressedButtonType = ButtonType;
  FPressedCell = Cell;
  StartRepeatTimer(400);
}

void TTimeCalendarViewEh::StartRepeatTimer(Cardinal Interval)
{
  // A timer already running at this interval is left alone, so its current wait is not started
  // afresh.
  if (FTimer->Enabled() && FTimer->Interval() == Interval)
    return;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(Interval);
  FTimer->SetEnabled(true);
}

void TTimeCalendarViewEh::StopRepeatTimer() { FTimer->SetEnabled(false); }

void TTimeCalendarViewEh::RepeatTimerTimer(TObject*)
{
  // The first tick shortens the wait to 100 ms and also steps. The test relies on the 400 that
  // StartButtonRepeat passes, so the two numbers must change together.
  if (FTimer->Interval() == 400)
    StartRepeatTimer(100);
  // Off the pressed arrow the timer runs on without stepping.
  if (FMouseCell == FPressedCell)
    StepByButton(FPressedButtonType);
}

void TTimeCalendarViewEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  FMouseCell = MouseCoord(X, Y);
  inherited::MouseMove(Shift, X, Y);
}

void TTimeCalendarViewEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The timer compares this cell with the pressed one. Without setting it here, a press with no
  // mouse move before it would be compared with an old cell and might not repeat.
  FMouseCell = MouseCoord(X, Y);
  ClosePopupList(false);
  inherited::MouseDown(Button, Shift, X, Y);
}

void TTimeCalendarViewEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  StopRepeatTimer();
  inherited::MouseUp(Button, Shift, X, Y);
}

// The wheel acts on the column under the mouse, in any row, and does not change the active region.
// True is returned even over a blank column, so the wheel counts as handled there too.
bool TTimeCalendarViewEh::ProcessMouseWheel(TShiftState, TPoint MousePos, bool Up)
{
  const TPoint P = ScreenToClient(MousePos);
  const TGridCoord Cell = MouseCoord(P.X, P.Y);
  if (Cell.X >= 0 && Cell.Y >= 0) {
    switch (ColType(Cell.X)) {
    case tcvctHourEh: IncrementHour(Up ? 1 : -1); break;
    case tcvctMinuteEh: IncrementMinute(Up ? 1 : -1); break;
    case tcvctSecondEh: IncrementSecond(Up ? 1 : -1); break;
    default: break;
    }
  }
  return true;
}

bool TTimeCalendarViewEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  return ProcessMouseWheel(Shift, MousePos, false);
}

bool TTimeCalendarViewEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  return ProcessMouseWheel(Shift, MousePos, true);
}

// Hides the list and, when Accept is set and an item is chosen, writes its number into the picker.
// Text that is not a number, or no selection, changes nothing.
void TTimeCalendarViewEh::ClosePopupList(bool Accept)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  if (!FPopupList || !FPopupList->Visible())
    return;
  // Hidden before the value is set, so that a nested call, as from DateTimeChanged, stops at the
  // visibility test above.
  FPopupList->Hide();
  if (!Accept || FPopupList->ItemIndex() < 0)
    return;
  bool Ok = false;
  const Integer N = FPopupList->Items()->Strings(FPopupList->ItemIndex()).trimmed().toInt(&Ok);
  if (!Ok)
    return;
  // Indexed by FPopupListKind, so the order must match its values. The same index gives the action
  // codes 4, 5 and 6 below.
  static const TTimeCalendarViewColTypeEh Parts[] = {tcvctHourEh, tcvctMinuteEh, tcvctSecondEh};
  Picker->SetDateTime(WithTimePart(Picker->DateTime(), Parts[FPopupListKind], Word(N)));
  Picker->UserActionDone(4 + Integer(FPopupListKind));
}

void TTimeCalendarViewEh::PopupListMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
  ClosePopupList(true);
}

void TTimeCalendarViewEh::DateTimeChanged()
{
  ClosePopupList(false);
  inherited::DateTimeChanged();
}

// The grid is rebuilt only when the hour format or the AM/PM position has really changed, since
// the columns depend on the format.
void TTimeCalendarViewEh::UpdateLocaleTimeFormat()
{
  THoursTimeFormatEh Format;
  TAmPmPosEh Pos;
  GetLocaleHoursFormatEh(Format, Pos);
  if (Format == FHoursFormat && Pos == FAmPmPos)
    return;
  FHoursFormat = Format;
  FAmPmPos = Pos;
  ResetGrid();
}

void TTimeCalendarViewEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case CM_SHOWINGCHANGED:
  case WM_CANCELMODE:
    ClosePopupList(false);
    break;
  case CM_CANCELMODE:
    // A cancel caused by the list itself must not close it, or a click on an item would be lost
    // before PopupListMouseUp could accept it.
    if (Message.LParam != LPARAM(static_cast<TControl*>(FPopupList)))
      ClosePopupList(false);
    break;
  case WM_KILLFOCUS: ClosePopupList(false); break;
  case CM_WININICHANGE:
    inherited::WndProc(Message);
    UpdateLocaleTimeFormat();
    // Returns here because the inherited handler has already run for this message; falling out of
    // the switch would run it twice.
    return;
  default: break;
  }
  inherited::WndProc(Message);
}

String TTimeCalendarViewEh::GetDateInfoText() { return DateToStr(FDate); }

TDateTime TTimeCalendarViewEh::GetNextPeriodDate(TDateTime ADateTime, bool MoveForward)
{
  return IncDay(ADateTime, MoveForward ? 1 : -1);
}

// Draws a triangle 7 wide and 4 high in the middle of the cell from four lines, each shorter by
// one at both ends: spans of 7, 5, 3 and 1. Only the vertical order differs between up and down.
void TTimeCalendarViewEh::DrawSpinArrow(const TRect& ARect, bool Up)
{
  const Integer L = ARect.Left + (ARect.Width() - 7) / 2;
  const Integer T = ARect.Top + (ARect.Height() - 4) / 2;
  const Integer B = T + 4;
  Canvas()->Pen()->SetColor(FPaintBuffer->NormalCellFontColor);
  for (Integer K = 0; K < 4; ++K) {
    // Widest at the bottom of the up arrow and at the top of the down one.
    const Integer Y = Up ? B - 1 - K : T + K;
    Canvas()->MoveTo(L + K, Y);
    Canvas()->LineTo(L + 7 - K, Y);
  }
}

void TTimeCalendarViewEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  TDateTimeCalendarPickerEh* Picker = PickerOfViewEh(this);
  if (!Picker)
    return;
  Word H, M, S, Ms;
  DecodeTime(FDate, H, M, S, Ms);
  const TTimeCalendarViewColTypeEh Type = ColType(ACol);
  const bool ValueCol = Type == tcvctHourEh || Type == tcvctMinuteEh || Type == tcvctSecondEh;
  const bool OkCell = ACol == FOkButtonCol && ARow == 5;
  const bool Keyboard = Picker->InputMethod() == iimKeyboardEh;
  // Mouse and keyboard highlights exclude each other. With the mouse, the arrow, value and OK
  // cells light up under the pointer; with the keyboard, only the active region's value or the OK
  // cell does, as set further down.
  bool Hot = State.Contains(gdHotTrack) && !Keyboard && ((ValueCol && ARow >= 1 && ARow <= 3) || OkCell);
  String Text;
  if (ARow == 2) {
    switch (Type) {
    case tcvctHourEh:
      if (AmPm12()) {
        const String T = FormatDateTime(QStringLiteral("h AMPM"), FDate);
        // The hour is cut out of text such as "9 PM" or "12 PM": a space in second place means one
        // digit, otherwise two are taken.
        Text = T.size() > 1 && T[1] == QLatin1Char(' ') ? T.left(1) : T.left(2);
      } else {
        Text = IntToStr(H);
      }
      if (Keyboard && FActiveRegion == tcarHoursEh)
        Hot = true;
      break;
    case tcvctMinuteEh:
      Text = TwoDigits(M);
      if (Keyboard && FActiveRegion == tcarMinutesEh)
        Hot = true;
      break;
    case tcvctSecondEh:
      Text = TwoDigits(S);
      if (Keyboard && FActiveRegion == tcarSecondsEh)
        Hot = true;
      break;
    case tcvctAmPmEh: Text = FormatDateTime(QStringLiteral("AMPM"), FDate); break;
    case tcvctColonEh: Text = QStringLiteral(":"); break;
    default: break;
    }
  }
  if (OkCell) {
    Text = QStringLiteral("OK");
    if (Keyboard && FActiveRegion == tcarOKButtonEh)
      Hot = true;
  }
  SetCellCanvasColors(Hot, false);
  TCalendarViewDrawStateEh DrawState;
  if (Hot)
    DrawState.Include(cvdsHotTrackEh);
  DateTimeCalendarPickerDrawStyle()->DrawCalendarViewCellBackgraund(this, Canvas(), ARect, DrawState);
  // Arrow cells have no text, as Text is filled only for row 2 and the OK cell. Blank cells get
  // just the background.
  if (ValueCol && (ARow == 1 || ARow == 3))
    DrawSpinArrow(ARect, ARow == 1);
  else if (!Text.isEmpty())
    DrawCellTextEh(Canvas(), ARect, false, 0, 0, Text, taCenter, tlCenter, true, false, 0, 0, false, true);
}
