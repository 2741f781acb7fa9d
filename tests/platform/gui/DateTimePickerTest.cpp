// DateTimePickerTest.cpp: the date picker typed into as a clerk does, over
// a date it already holds, entered by a click into the day, by Tab or from
// the keyboard at the start: the text shown and the date the form reads;
// impossible dates refused with the box named; arrows and the calendar.
#include "platform/gui/ComCtrls.h"

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include "tests/platform/gui/GuiTestSupport.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

std::string S(const String& Value) { return Value.toStdString(); }

std::string Iso(TDateTime D)
{
  Word Y = 0, M = 0, Dd = 0;
  DecodeDate(D, Y, M, Dd);
  return QStringLiteral("%1-%2-%3").arg(Y, 4, 10, QChar('0')).arg(M, 2, 10, QChar('0')).arg(Dd, 2, 10, QChar('0')).toStdString();
}

TDateTime Day(const char* Dotted)
{
  const QStringList P = QString::fromLatin1(Dotted).split(QLatin1Char('.'));
  return EncodeDate(Word(P[2].toInt()), Word(P[1].toInt()), Word(P[0].toInt()));
}

enum class TEntry { Click, Tab, Home, ClickMonth };

class DateTimePickerTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = new TForm(Application, 0);
    Form->SetBounds(100, 100, 360, 120);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(8, 8, 120, 21);
    auto* Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetBounds(8, 44, 70, 13);
    Label->SetCaption(QStringLiteral("Дата пр-ва:"));
    Picker = new TDateTimePicker(Form);
    Picker->SetParent(Form);
    Picker->SetBounds(100, 40, 130, 21);
    Picker->OnChange = [this](TObject*) { ++Changes; };
    Form->Show();
    Form->Widget()->activateWindow();
    QApplication::processEvents();   // the window system makes it the active window
    Other->SetFocus();
  }

  QLineEdit* Box() const
  {
    auto* E = qobject_cast<QLineEdit*>(Picker->Widget());
    return E ? E : Picker->Widget()->findChild<QLineEdit*>();
  }
  String Shown() const { return Box()->text(); }

  // Puts Over into the picker and enters it as a clerk would.
  void Enter(const char* Over, TEntry How)
  {
    Picker->SetDate(TDate(Day(Over).Val));
    Other->SetFocus();
    Changes = 0;
    switch (How) {
    case TEntry::Click:
      // A click focuses the box (the window system does that for a real
      // one) and puts the caret into the day.
      Picker->SetFocus();
      gui_test::Click(Picker, QPoint(8, 10));
      break;
    case TEntry::ClickMonth:
      Picker->SetFocus();
      gui_test::Click(Picker, QPoint(8, 10));
      Box()->setCursorPosition(4);   // in the month, whatever the font
      break;
    case TEntry::Tab:
      gui_test::Key(Other, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
      break;
    case TEntry::Home:
      Picker->SetFocus();
      Box()->setCursorPosition(7);   // somewhere in the year
      gui_test::Key(Picker, Qt::Key_Home);
      break;
    }
    ASSERT_TRUE(Picker->Focused());
  }

  TForm* Form = nullptr;
  TEdit* Other = nullptr;
  TDateTimePicker* Picker = nullptr;
  int Changes = 0;
};

} // namespace

TEST_F(DateTimePickerTest, DateTypedWithItsDotsOverADateReadsAsTyped)
{
  struct Case { const char* Over; TEntry How; const char* Typed; const char* Shown; const char* Read; };
  const Case Cases[] = {
    // The desktop walk's rows: a click dropped the day, Tab kept only it.
    {"12.12.2024", TEntry::Click, "15.03.2021", "15.03.2021", "2021-03-15"},
    {"10.02.2025", TEntry::Click, "07.11.2023", "07.11.2023", "2023-11-07"},
    {"16.03.2025", TEntry::Tab, "23.08.2020", "23.08.2020", "2020-08-23"},
    {"12.12.2024", TEntry::Home, "19.09.2019", "19.09.2019", "2019-09-19"},
    // One-digit elements keep nothing of the old ones.
    {"13.12.2026", TEntry::Home, "1.12.2024", "01.12.2024", "2024-12-01"},
    {"13.12.2026", TEntry::Click, "1.3.2024", "01.03.2024", "2024-03-01"},
    {"13.12.2026", TEntry::Tab, "5.11.2024", "05.11.2024", "2024-11-05"},
    {"13.12.2026", TEntry::Home, "2.2.2025", "02.02.2025", "2025-02-02"},
    // ',' (the Russian layout's separator key with Shift, and its keypad) and '/'.
    {"12.12.2024", TEntry::Tab, "2,2,2025", "02.02.2025", "2025-02-02"},
    {"12.12.2024", TEntry::Click, "15/03/2021", "15.03.2021", "2021-03-15"},
    // From the month on, the day before it stays.
    {"12.12.2024", TEntry::ClickMonth, "3.2025", "12.03.2025", "2025-03-12"},
    // A leap day that the year has.
    {"01.03.2023", TEntry::Tab, "29.02.2024", "29.02.2024", "2024-02-29"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Over) + " <- " + C.Typed + " (" + std::to_string(int(C.How)) + ")");
    Enter(C.Over, C.How);
    gui_test::Type(Picker, QString::fromLatin1(C.Typed));
    // Read as the dialogs read it, with the focus still in the box
    // (Enter on the default button).
    EXPECT_EQ(Iso(Picker->Date()), C.Read);
    EXPECT_EQ(S(Shown()), C.Shown);
    EXPECT_EQ(Changes, 1);
  }
}

TEST_F(DateTimePickerTest, DateTypedIsReadWhenTheBoxIsLeft)
{
  for (TEntry How : {TEntry::Click, TEntry::Tab}) {
    Enter("16.03.2025", How);
    gui_test::Type(Picker, QStringLiteral("23.08.2020"));
    gui_test::Key(Picker, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    // Read as it is left: a click that left it lands after OnChange.
    EXPECT_EQ(Changes, 1);
    Application->ProcessMessages();
    EXPECT_TRUE(Other->Focused());
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Iso(Picker->Date()), "2020-08-23");
    EXPECT_EQ(S(Shown()), "23.08.2020");
  }
}

TEST_F(DateTimePickerTest, ImpossibleDateIsRefusedNamingTheBoxAndTheDateKept)
{
  const char* Refused[] = {"31.02.2024", "15.13.2024", "00.03.2024", "29.02.2023", "15.03", "15.03.2024.1"};
  for (const char* Typed : Refused) {
    SCOPED_TRACE(Typed);
    gui_test::MessageBoxRecorder Boxes;
    Enter("12.12.2024", TEntry::Tab);
    gui_test::Type(Picker, QString::fromLatin1(Typed));
    // Left by Tab: the box says why, the focus comes back, the text stays
    // to be mended.
    gui_test::Key(Picker, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    Application->ProcessMessages();
    ASSERT_EQ(Boxes.Requests.size(), 1u);
    EXPECT_EQ(S(Boxes.Requests[0].Text),
              S(QStringLiteral("В поле \"Дата пр-ва\" должна быть дата (дд.мм.гггг), а введено \"%1\".").arg(QString::fromLatin1(Typed))));
    EXPECT_TRUE(Picker->Focused());
    EXPECT_EQ(S(Shown()), Typed);
    EXPECT_EQ(Changes, 0);
    // Asked for by the dialog, it is refused, not replaced by another date.
    try {
      (void)Picker->Date();
      ADD_FAILURE() << "the date was read";
    } catch (const EConvertError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("\"Дата пр-ва\"")));
    }
    // Escape abandons the typing: the date it held is back.
    gui_test::Key(Picker, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_EQ(S(Shown()), "12.12.2024");
    EXPECT_EQ(Iso(Picker->Date()), "2024-12-12");
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Boxes.Requests.size(), 1u);
  }
}

TEST_F(DateTimePickerTest, LettersAreNotTypedAndAPeriodOverTheValueMovesOn)
{
  Enter("12.12.2024", TEntry::Home);
  gui_test::Type(Picker, QStringLiteral("."));   // to the month, nothing typed yet
  gui_test::Type(Picker, QStringLiteral("4x.2022"));
  EXPECT_EQ(S(Shown()), "12.4.2022");
  EXPECT_EQ(Iso(Picker->Date()), "2022-04-12");
}

TEST_F(DateTimePickerTest, ArrowsStepTheElementOfTheCaretAndTheCalendarSetsTheDay)
{
  Enter("31.01.2025", TEntry::Home);
  gui_test::Key(Picker, Qt::Key_Up);
  EXPECT_EQ(Iso(Picker->Date()), "2025-02-01");
  Box()->setCursorPosition(4);   // the month
  gui_test::Key(Picker, Qt::Key_Down);
  EXPECT_EQ(Iso(Picker->Date()), "2025-01-01");
  EXPECT_EQ(Changes, 2);
  // Typed text first read, then stepped.
  Enter("12.12.2024", TEntry::Tab);
  gui_test::Type(Picker, QStringLiteral("15.03.2021"));
  gui_test::Key(Picker, Qt::Key_Up);
  EXPECT_EQ(Iso(Picker->Date()), "2022-03-15");

  // Alt+Down drops the calendar down at the date; a day clicked there is
  // the picker's date.
  gui_test::Key(Picker, Qt::Key_Down, Qt::AltModifier);
  QCalendarWidget* Calendar = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* C = qobject_cast<QCalendarWidget*>(W); C && C->isVisible())
      Calendar = C;
  ASSERT_NE(Calendar, nullptr);
  EXPECT_EQ(Calendar->selectedDate(), QDate(2022, 3, 15));
  EXPECT_EQ(Calendar->firstDayOfWeek(), Qt::Monday);
  // The calendar closes and frees itself once a day is clicked.
  const QPointer<QCalendarWidget> Popup(Calendar);
  emit Calendar->clicked(QDate(2022, 3, 9));
  Application->ProcessMessages();
  EXPECT_TRUE(!Popup || !Popup->isVisible());
  EXPECT_EQ(Iso(Picker->Date()), "2022-03-09");
  EXPECT_EQ(S(Shown()), "09.03.2022");
}
