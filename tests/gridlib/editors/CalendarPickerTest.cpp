// CalendarPickerTest.cpp: the calendar picker's time page and time grids,
// the pages it offers for the units it shows, and the popup calendar form's
// pick and cancel.
#include "gridlib/editors/DateTimeCalendarPickersEh.h"
#include "platform/gui/Screenshot.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/DateUtils.h"

#include "tests/platform/gui/GuiTestSupport.h"

#include <optional>

namespace {

using TUnits = TCalendarDateTimeUnitsEh;
const TUnits DateUnits{cdtuYearEh, cdtuMonthEh, cdtuDayEh};
const TUnits AllUnits{cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};

// The milliseconds are fixed at 0, and a call without S gives a whole minute, so expected values
// can be written down to the second.
TDateTime At(Word Y, Word Mo, Word D, Word H, Word Mi, Word S = 0) { return EncodeDateTime(Y, Mo, D, H, Mi, S, 0); }

// Tests compare dates through this text, to the second. Two TDateTime values that differ by a tiny
// rounding error after date arithmetic still read the same, where comparing the raw values could
// fail.
std::string PickedText(TDateTime V) { return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), V).toStdString(); }

// Gives each test a new picker, shown and focused on its own form, on the days page or wherever
// the units lead. Selected counts the picks, which is how a test tells a finished choice from a
// mere change of page or value.
class CalendarPickerTest : public gui_test::GuiTest {
protected:
  static void SetUpTestSuite() { RegisterPopupDateTimeCalendarEhClasses(); }
  void SetUp() override
  {
    GuiTest::SetUp();
    // The setting belongs to the global manager and outlives a test, so it is put in place before
    // the picker is created and again in TearDown; PagesFollowTheUnits ends with it switched off.
    GlobalGridLibManager()->SetDateTimeCalendarPickerShowTimeSelectionPage(true);
    Form = new TForm(Application, 0);
    Form->SetBounds(100, 100, 400, 400);
    Picker = new TDateTimeCalendarPickerEh(Form);
    Picker->SetParent(Form);
    Picker->SetLeft(10);
    Picker->SetTop(10);
    Picker->OnDateTimeSelected = [this](TObject*) { ++Selected; };
    // The form has to be on screen before the picker can take the focus, and the messages are run
    // after both steps so that the keys sent by Press find a settled window.
    Form->Show();
    Application->ProcessMessages();
    Picker->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override
  {
    // The form owns the picker and a popup made on it, so this one delete ends them all. Picker
    // must not be used after it.
    delete Form;
    GlobalGridLibManager()->SetDateTimeCalendarPickerShowTimeSelectionPage(true);
    GuiTest::TearDown();
  }
  void Press(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    gui_test::Key(Picker, QtKey, Mods);
    Application->ProcessMessages();
  }
  // Starts on the time page with the value given.
  void OnTimePage(TUnits Units, TDateTime Value)
  {
    // The order matters: setting units can change the current page, so the time page is shown
    // after them. ResetRegion comes last and puts the keyboard on the hours; without it a case
    // would start in the region the case before had left, and its count of Right presses would be
    // wrong.
    Picker->SetTimeUnits(Units);
    Picker->SetDateTime(Value);
    Picker->ShowCalendarView(Picker->TimeView(), false, false);
    Picker->TimeView()->ResetRegion();
  }
  // The screen-free centre of a cell of a view, in the view's client.
  static QPoint CellCentre(TCustomCalendarViewEh* View, Integer Col, Integer Row)
  {
    // With all units shown, the time page has hours in column 1, minutes in 3 and seconds in 5.
    // Row 1 holds the up arrows, row 2 the values, and row 5 the OK button in OkButtonCol.
    const TRect R = View->CalcCellRect(Col, Row);
    return QPoint(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
  }
  static void MouseEvent(TWinControl* Control, QEvent::Type Type, QPoint P, Qt::MouseButtons Buttons)
  {
    QWidget* W = Control->Widget();
    // Qt reports a move with no changing button, even during a drag; what is held goes in Buttons.
    // So a press passes LeftButton there and a release NoButton. sendEvent returns after the event
    // is handled, so the effect can be checked straight away.
    QMouseEvent E(Type, QPointF(P), W->mapToGlobal(QPointF(P)),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
  }

  TForm* Form = nullptr;
  TDateTimeCalendarPickerEh* Picker = nullptr;
  Integer Selected = 0;
};

} // namespace

TEST_F(CalendarPickerTest, TimePageStepsWrapWithinTheirUnit)
{
  struct TCase {
    const char* What;
    TDateTime Start;
    std::vector<int> Keys;
    TDateTime Expected;
  };
  // A step here turns over inside its own unit and leaves the others alone: 23:15:10 up gives
  // 00:15:10 on the same 10 March, not on the 11th. Right moves from hours to minutes to seconds,
  // so the number of Right presses selects the unit.
  const TCase Cases[] = {
    {"hour 23 up", At(2026, 3, 10, 23, 15, 10), {Qt::Key_Up}, At(2026, 3, 10, 0, 15, 10)},
    {"hour 0 down", At(2026, 3, 10, 0, 15, 10), {Qt::Key_Down}, At(2026, 3, 10, 23, 15, 10)},
    {"hour 9 up", At(2026, 3, 10, 9, 15, 10), {Qt::Key_Up}, At(2026, 3, 10, 10, 15, 10)},
    {"minute 59 up", At(2026, 3, 10, 14, 59, 10), {Qt::Key_Right, Qt::Key_Up}, At(2026, 3, 10, 14, 0, 10)},
    {"minute 0 down", At(2026, 3, 10, 14, 0, 10), {Qt::Key_Right, Qt::Key_Down}, At(2026, 3, 10, 14, 59, 10)},
    {"second 59 up", At(2026, 3, 10, 14, 20, 59), {Qt::Key_Right, Qt::Key_Right, Qt::Key_Up},
     At(2026, 3, 10, 14, 20, 0)},
    {"second 0 down", At(2026, 3, 10, 14, 20, 0), {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down},
     At(2026, 3, 10, 14, 20, 59)},
    // Left from the hours comes round to OK, where the arrows do nothing.
    {"OK ignores arrows", At(2026, 3, 10, 14, 20, 0), {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down},
     At(2026, 3, 10, 14, 20, 0)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    OnTimePage(AllUnits, C.Start);
    for (int K : C.Keys)
      Press(K);
    EXPECT_EQ(PickedText(Picker->DateTime()), PickedText(C.Expected));
    EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  }
  // Enter on OK picks the value; the wheel over a value column steps it.
  EXPECT_EQ(Picker->TimeView()->ActiveRegion(), tcarOKButtonEh);
  // This part builds on the last case of the table, which leaves the keyboard on OK and the time
  // at 14:20:00. A case added after it would have to end the same way.
  Press(Qt::Key_Return);
  EXPECT_EQ(Selected, 1);
  TTimeCalendarViewEh* Page = Picker->TimeView();
  // The wheel takes a screen point. Its y is the top edge of the page, outside the value row, so
  // the column alone decides the unit: column 1 takes 14:20:00 to 15:20:00.
  EXPECT_TRUE(Page->ProcessMouseWheel({}, Page->ClientToScreen(TPoint(CellCentre(Page, 1, 2).x(), 0)), true));
  EXPECT_EQ(PickedText(Picker->DateTime()), "10.03.2026 15:20:00");
}

TEST_F(CalendarPickerTest, FiveStepsSnapAndCarryIntoTheNextUnit)
{
  struct TSnap {
    TDateTime Value;
    bool Seconds;
    TDateTime Expected;
  };
  // The unit is rounded by its own number and smaller units are kept without being weighed:
  // 10:22:40 lies nearer to 10:25 than to 10:20, yet 22 goes to 20 and the 40 seconds stay.
  const TSnap Snaps[] = {
    {At(2026, 3, 10, 10, 23, 40), false, At(2026, 3, 10, 10, 25, 40)},
    {At(2026, 3, 10, 10, 22, 40), false, At(2026, 3, 10, 10, 20, 40)},
    // 58 and 59 would snap to 60: they become the next hour, minute or day.
    {At(2026, 3, 10, 10, 58, 0), false, At(2026, 3, 10, 11, 0, 0)},
    {At(2026, 3, 10, 23, 59, 30), false, At(2026, 3, 11, 0, 0, 30)},
    {At(2026, 3, 10, 10, 20, 58), true, At(2026, 3, 10, 10, 21, 0)},
    {At(2026, 12, 31, 23, 59, 59), true, At(2027, 1, 1, 0, 0, 0)},
  };
  for (const TSnap& S : Snaps) {
    SCOPED_TRACE(PickedText(S.Value));
    const TDateTime Got = S.Seconds ? SnapToFiveSeconds(S.Value) : SnapToFiveMinutes(S.Value);
    EXPECT_EQ(PickedText(Got), PickedText(S.Expected));
  }

  // The arrows of the choice grids step in real time and snap.
  struct TMove {
    const char* What;
    TCustomCalendarViewEh* View;
    TDateTime Start;
    int Key;
    TDateTime Expected;
  };
  // Left and right move by one cell, up and down by one row: four cells of five minutes, or eight
  // hours. So 10:25 down is 10:45 and 09:00 down is 17:00. The step comes first, then the snap:
  // 23:53 right is 23:58, which rounds to 60 and becomes 00:00 of the next day. Unlike the time
  // page, these grids carry into the date.
  const TMove Moves[] = {
    {"minutes down", Picker->MinutesView(), At(2026, 3, 10, 10, 25), Qt::Key_Down, At(2026, 3, 10, 10, 45)},
    {"minutes right", Picker->MinutesView(), At(2026, 3, 10, 10, 25), Qt::Key_Right, At(2026, 3, 10, 10, 30)},
    {"minutes right to 58", Picker->MinutesView(), At(2026, 3, 10, 23, 53), Qt::Key_Right, At(2026, 3, 11, 0, 0)},
    {"minutes up past midnight", Picker->MinutesView(), At(2026, 3, 11, 0, 5), Qt::Key_Up, At(2026, 3, 10, 23, 45)},
    {"seconds right to 58", Picker->SecondsView(), At(2026, 3, 10, 10, 20, 53), Qt::Key_Right,
     At(2026, 3, 10, 10, 21, 0)},
    {"hours right at 23", Picker->Hours24View(), At(2026, 3, 10, 23, 0), Qt::Key_Right, At(2026, 3, 11, 0, 0)},
    {"hours down", Picker->Hours24View(), At(2026, 3, 10, 9, 0), Qt::Key_Down, At(2026, 3, 10, 17, 0)},
  };
  Picker->SetTimeUnits(AllUnits);
  for (const TMove& M : Moves) {
    SCOPED_TRACE(M.What);
    Picker->SetDateTime(M.Start);
    Picker->ShowCalendarView(M.View, true, false);
    Press(M.Key);
    EXPECT_EQ(PickedText(Picker->DateTime()), PickedText(M.Expected));
    // An arrow changes the value only; the grid stays open until Enter or a click chooses.
    EXPECT_EQ(Picker->CurrentCalendarView(), M.View);
  }
}

TEST_F(CalendarPickerTest, PagesFollowTheUnits)
{
  // List holds the expected pages in order, and Header covers the date label and both period
  // buttons together. An empty ColTypes means the columns are not checked for that case.
  struct TCase {
    const char* What;
    TUnits Units;
    bool TimePage;
    std::vector<TCustomCalendarViewEh*> List;
    TCustomCalendarViewEh* Start;
    bool Header;
    Integer Cols, OkCol;
    std::vector<TTimeCalendarViewColTypeEh> ColTypes;
  };
  const auto B = tcvctBlankEh, H = tcvctHourEh, M = tcvctMinuteEh, S = tcvctSecondEh, C = tcvctColonEh;
  // The time page keeps seven columns whatever the units, with blanks filling both sides, so OK
  // stays in column 5. Hours and minutes need three columns with their colon, which leaves two
  // blanks on each side.
  const TCase Cases[] = {
    {"date", DateUnits, true,
     {Picker->DecadesView(), Picker->YearsView(), Picker->MonthsView(), Picker->DaysView()},
     Picker->DaysView(), true, 7, 5, {}},
    {"date and time", AllUnits, true,
     {Picker->DecadesView(), Picker->YearsView(), Picker->MonthsView(), Picker->DaysView(), Picker->TimeView()},
     Picker->DaysView(), true, 7, 5, {B, H, C, M, C, S, B}},
    {"hours and minutes", {cdtuHourEh, cdtuMinuteEh}, true, {Picker->TimeView()}, Picker->TimeView(), false, 7, 5,
     {B, B, H, C, M, B, B}},
    {"hours", {cdtuHourEh}, true, {Picker->TimeView()}, Picker->TimeView(), false, 7, 5, {B, B, B, H, B, B, B}},
    // Without the time page a time-only picker has no page to go to.
    {"no time page", {cdtuHourEh, cdtuMinuteEh}, false, {}, Picker->DaysView(), false, 7, 5, {}},
  };
  for (const TCase& K : Cases) {
    SCOPED_TRACE(K.What);
    // Clearing the units and returning to the days gives every case the same start, so the page
    // found afterwards comes from its own units. The manager's setting is changed before those
    // units are applied, so that they take effect under it.
    Picker->SetTimeUnits({});
    Picker->ShowCalendarView(Picker->DaysView(), false, false);
    GlobalGridLibManager()->SetDateTimeCalendarPickerShowTimeSelectionPage(K.TimePage);
    Picker->SetTimeUnits(K.Units);
    std::vector<TCustomCalendarViewEh*> List;
    // The views are compared as pointers, so the list must hold the picker's own view objects, in
    // this order and with none left over from the case before.
    for (Integer I = 0; I < Picker->CalendarViewList()->Count(); ++I)
      List.push_back(static_cast<TCustomCalendarViewEh*>(Picker->CalendarViewList()->Items(I)));
    EXPECT_EQ(List, K.List);
    EXPECT_EQ(Picker->CurrentCalendarView(), K.Start);
    EXPECT_TRUE(K.Start->Visible());
    EXPECT_EQ(Picker->DateInfoLabel()->Visible(), K.Header);
    EXPECT_EQ(Picker->PriorPeriodButton()->Visible(), K.Header);
    EXPECT_EQ(Picker->NextPeriodButton()->Visible(), K.Header);
    TTimeCalendarViewEh* Page = Picker->TimeView();
    EXPECT_EQ(Page->ColCount(), K.Cols);
    EXPECT_EQ(Page->OkButtonCol(), K.OkCol);
    for (size_t I = 0; I < K.ColTypes.size(); ++I)
      EXPECT_EQ(Page->ColType(Integer(I)), K.ColTypes[I]) << "column " << I;
  }
}

TEST_F(CalendarPickerTest, ChainOfPagesByKeysAndClicks)
{
  Picker->SetTimeUnits(AllUnits);
  Picker->SetDateTime(At(2026, 3, 10, 14, 25, 0));
  // The rest of the test is one chain in which each step starts from the page and time the last
  // one left, so the page checks that guard a following click are ASSERTs.
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  // Enter on the days page goes on to the time page, not to a pick.
  Press(Qt::Key_Return);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  EXPECT_EQ(Selected, 0);
  // Enter on the hours opens their grid; a click there picks the hour and,
  // with seconds shown, comes back to the time page.
  Press(Qt::Key_Return);
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->Hours24View());
  // The hours lie eight to a row from 0, so column 1 of row 2 is 2 * 8 + 1 = 17. Minutes and
  // seconds are kept.
  gui_test::Click(Picker->Hours24View(), CellCentre(Picker->Hours24View(), 1, 2));
  Application->ProcessMessages();
  EXPECT_EQ(PickedText(Picker->DateTime()), "10.03.2026 17:25:00");
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  // A click on the minute value opens the minutes; Enter there returns and
  // moves the keyboard on to the seconds.
  gui_test::Click(Picker->TimeView(), CellCentre(Picker->TimeView(), 3, 2));
  Application->ProcessMessages();
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->MinutesView());
  // The minutes lie four to a row in steps of five, so column 3 of row 1 is (1 * 4 + 3) * 5 = 35.
  gui_test::Click(Picker->MinutesView(), CellCentre(Picker->MinutesView(), 3, 1));
  Application->ProcessMessages();
  EXPECT_EQ(PickedText(Picker->DateTime()), "10.03.2026 17:35:00");
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  // The up arrow of the seconds steps at once.
  gui_test::Click(Picker->TimeView(), CellCentre(Picker->TimeView(), 5, 1));
  Application->ProcessMessages();
  EXPECT_EQ(PickedText(Picker->DateTime()), "10.03.2026 17:35:01");
  EXPECT_EQ(Picker->TimeView()->ActiveRegion(), tcarSecondsEh);
  // Ctrl+Enter and a right click go back to the days.
  Press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  Press(Qt::Key_Return);
  ASSERT_EQ(Picker->CurrentCalendarView(), Picker->TimeView());
  gui_test::Click(Picker->TimeView(), CellCentre(Picker->TimeView(), 3, 4), Qt::RightButton);
  Application->ProcessMessages();
  EXPECT_EQ(Picker->CurrentCalendarView(), Picker->DaysView());
  // OK on the time page picks.
  Press(Qt::Key_Return);
  gui_test::Click(Picker->TimeView(), CellCentre(Picker->TimeView(), Picker->TimeView()->OkButtonCol(), 5));
  Application->ProcessMessages();
  // Still the first pick: opening the grids, choosing in them and going back to the days did not
  // count.
  EXPECT_EQ(Selected, 1);

  // Pressing today's label moves to today keeping the time; again, it picks.
  Picker->SetTimeUnits(DateUnits);
  // A day in the past makes sure that the first press on the label has a date to change.
  Picker->SetDateTime(At(2020, 1, 2, 8, 9, 10));
  gui_test::Click(Picker->TodayInfoLabel(), QPoint(20, 5));
  Application->ProcessMessages();
  // The expected value joins today's whole days with the time fraction of the old value, so
  // 08:09:10 has to survive the jump.
  EXPECT_EQ(PickedText(Picker->DateTime()), PickedText(TDateTime(Date().Val + TimeOf(At(2020, 1, 2, 8, 9, 10)).Val)));
  EXPECT_EQ(Selected, 1);
  gui_test::Click(Picker->TodayInfoLabel(), QPoint(20, 5));
  Application->ProcessMessages();
  EXPECT_EQ(Selected, 2);
}

TEST_F(CalendarPickerTest, HeldArrowRepeatsOnTheTestClock)
{
  // The clock is set up before the press that starts the repeat timer, so the delays below are
  // advanced by hand and do not depend on the machine's speed.
  TTestClock Clock;
  OnTimePage(AllUnits, At(2026, 3, 10, 5, 0, 0));
  TTimeCalendarViewEh* Page = Picker->TimeView();
  const QPoint Up = CellCentre(Page, 1, 1);
  MouseEvent(Page, QEvent::MouseMove, Up, Qt::NoButton);
  MouseEvent(Page, QEvent::MouseButtonPress, Up, Qt::LeftButton);
  // Once at once, again after 400 ms, then every 100 ms.
  EXPECT_EQ(HourOf(Picker->DateTime()), 6);
  // 399 ms is one short of the first repeat; the next single millisecond completes the 400 and
  // brings the second step.
  Clock.Advance(399);
  EXPECT_EQ(HourOf(Picker->DateTime()), 6);
  Clock.Advance(1);
  EXPECT_EQ(HourOf(Picker->DateTime()), 7);
  Clock.Advance(100);
  EXPECT_EQ(HourOf(Picker->DateTime()), 8);
  Clock.Advance(200);
  EXPECT_EQ(HourOf(Picker->DateTime()), 10);
  // Off the arrow the stepping pauses.
  MouseEvent(Page, QEvent::MouseMove, CellCentre(Page, 3, 4), Qt::LeftButton);
  Clock.Advance(300);
  // 300 ms would have been three steps on the arrow. The button is still held, so coming back
  // resumes the stepping after 100 ms, without the first long delay.
  EXPECT_EQ(HourOf(Picker->DateTime()), 10);
  MouseEvent(Page, QEvent::MouseMove, Up, Qt::LeftButton);
  Clock.Advance(100);
  EXPECT_EQ(HourOf(Picker->DateTime()), 11);
  // Letting go stops it.
  MouseEvent(Page, QEvent::MouseButtonRelease, Up, Qt::NoButton);
  EXPECT_FALSE(Page->RepeatTimer()->Enabled());
  Clock.Advance(1000);
  EXPECT_EQ(HourOf(Picker->DateTime()), 11);
}

TEST_F(CalendarPickerTest, PopupPicksAndCancels)
{
  // Intf is the same object seen through the interface an editor uses. The form owns it, so it is
  // reused for all three openings and not deleted here.
  auto* Popup = new TPopupDateTimeCalendarFormEh(Form);
  IPopupDateTimePickerEh* Intf = Popup;
  // Gets one entry for each closing, true for a pick and false for a cancel, so its length also
  // shows that no closing was reported twice.
  std::vector<bool> Ends;
  const auto Open = [&](TUnits Units, TDateTime Start) {
    // Units and font go in before UpdateSize, since the size follows from them, and the popup is
    // sized before it drops down. A failed ASSERT in this lambda leaves only the lambda, not the
    // test.
    Intf->SetTimeUnits(Units);
    Intf->SetFont(Form->Font());
    Intf->UpdateSize();
    Intf->DropDown(TPoint(150, 160), [&](TWinControl* Sender, bool Accept) {
      EXPECT_EQ(Sender, Popup);
      Ends.push_back(Accept);
    }, Start);
    Application->ProcessMessages();
    ASSERT_TRUE(Popup->Visible());
    // The form is the picker's size and lies at the point asked.
    EXPECT_EQ(Popup->ClientWidth(), Popup->CalendarPicker()->Width());
    EXPECT_EQ(Popup->ClientHeight(), Popup->CalendarPicker()->Height());
    EXPECT_EQ(Popup->Left(), 150);
  };
  // The picker's keys reach it through its own window as the editor sends them.
  const auto Send = [&](Word Key) {
    Popup->CalendarPicker()->Perform(WM_KEYDOWN, Key, 0);
    Application->ProcessMessages();
  };

  Open(DateUnits, At(2026, 3, 10, 14, 30));
  Send(VK_RIGHT);
  Send(VK_RETURN);
  EXPECT_FALSE(Popup->Visible());
  EXPECT_EQ(Ends, std::vector<bool>{true});
  // Right moved the date on by one day and kept 14:30. The value can still be read after the popup
  // has closed.
  EXPECT_EQ(PickedText(Intf->GetDateTime()), "11.03.2026 14:30:00");

  // Esc closes without a pick, and so does CloseUp.
  Open(DateUnits, At(2026, 3, 10, 14, 30));
  Send(VK_RIGHT);
  Send(VK_ESCAPE);
  EXPECT_FALSE(Popup->Visible());
  Open(AllUnits, At(2026, 3, 10, 14, 30));
  Intf->CloseUp();
  Application->ProcessMessages();
  EXPECT_FALSE(Popup->Visible());
  EXPECT_EQ(Ends, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Intf->GetTimeUnits(), AllUnits);
  EXPECT_TRUE(Intf->WantFocus());
  EXPECT_TRUE(Intf->IsAvailable());
  EXPECT_EQ(GlobalGridLibManager()->PopupDateTimePickerClass(), TPopupDateTimeCalendarFormEh::StaticClass());
}

TEST_F(CalendarPickerTest, Screenshots)
{
  // The pictures are only saved, not compared; a fixed date and time, and the region reset on the
  // time page, keep them alike from run to run.
  Picker->SetTimeUnits(AllUnits);
  Picker->SetDateTime(At(2026, 3, 10, 14, 25, 30));
  Application->ProcessMessages();
  EXPECT_TRUE(SaveScreenshot(Picker, gui_test::OutputPath(QStringLiteral("calendarpicker_days.png"))));
  Picker->ShowCalendarView(Picker->TimeView(), false, false);
  Picker->TimeView()->ResetRegion();
  Application->ProcessMessages();
  EXPECT_TRUE(SaveScreenshot(Picker, gui_test::OutputPath(QStringLiteral("calendarpicker_timepage.png"))));
  Picker->ShowCalendarView(Picker->Hours24View(), true, false);
  Application->ProcessMessages();
  EXPECT_TRUE(SaveScreenshot(Picker, gui_test::OutputPath(QStringLiteral("calendarpicker_hours.png"))));
  Picker->ShowCalendarView(Picker->MinutesView(), true, false);
  Application->ProcessMessages();
  EXPECT_TRUE(SaveScreenshot(Picker, gui_test::OutputPath(QStringLiteral("calendarpicker_minutes.png"))));
}
