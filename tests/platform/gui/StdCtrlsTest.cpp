// StdCtrlsTest.cpp: how standard controls look: the group box frame.
#include "platform/gui/StdCtrls.h"

#include "platform/gui/Menus.h"
#include "platform/gui/Themes.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <QMenuBar>

#include <algorithm>
#include <cstdlib>

namespace {

class StdCtrlsLookTest : public gui_test::GuiTest {};

} // namespace

// The etched frame runs round the box, its top line through the middle of
// the caption and broken by it; the colours follow the style.
TEST_F(StdCtrlsLookTest, GroupBoxDrawsAnEtchedFrameBrokenByItsCaption)
{
  for (const char* StyleName : {"Windows", "Graphite"}) {
    SCOPED_TRACE(StyleName);
    TStyleManager::SetStyle(QString::fromLatin1(StyleName));
    auto* F = new TForm(Application, 0);
    F->SetBounds(0, 0, 300, 200);
    auto* G = new TGroupBox(F);
    G->SetParent(F);
    G->SetBounds(10, 10, 200, 100);
    G->SetCaption(QStringLiteral("Данные о позиции"));
    F->Show();
    const QImage Shot = G->Widget()->grab().toImage();
    gui_test::SaveImage(Shot, QStringLiteral("group-box-%1.png").arg(QLatin1String(StyleName)));
    const QColor Shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW)), Light = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor Face = ToQColor(GetSysColor(COLOR_BTNFACE));
    int Top = -1;
    for (int Y = 0; Y < 30 && Top < 0; ++Y)
      if (Shot.pixelColor(0, Y) == Shadow)
        Top = Y;
    ASSERT_GT(Top, 2) << "the frame starts below the caption's top";
    EXPECT_EQ(Shot.pixelColor(0, 60), Shadow);                 // left side
    EXPECT_EQ(Shot.pixelColor(1, 60), Light);
    EXPECT_EQ(Shot.pixelColor(198, 60), Shadow);               // right side
    EXPECT_EQ(Shot.pixelColor(199, 60), Light);
    EXPECT_EQ(Shot.pixelColor(100, 98), Shadow);               // bottom
    EXPECT_EQ(Shot.pixelColor(100, 99), Light);
    EXPECT_EQ(Shot.pixelColor(4, Top), Shadow);                // top, left of the caption
    EXPECT_EQ(Shot.pixelColor(190, Top), Shadow);              // and right of it
    EXPECT_NE(Shot.pixelColor(40, Top), Shadow);               // broken by the caption
    EXPECT_EQ(Shot.pixelColor(100, 60), Face);                 // inside: the face colour
    // The caption's ink sits over the line.
    int Ink = 0;
    for (int X = 10; X < 150; ++X)
      for (int Y = 0; Y < Top * 2; ++Y)
        Ink += Shot.pixelColor(X, Y) != Face && Shot.pixelColor(X, Y) != Shadow && Shot.pixelColor(X, Y) != Light;
    EXPECT_GT(Ink, 50);
    delete F;
  }
}

// A disabled edit greys its text whatever colour its font gives the enabled
// text.
TEST_F(StdCtrlsLookTest, DisabledEditTextIsGrey)
{
  auto* F = new TForm(Application, 0);
  F->SetBounds(0, 0, 300, 100);
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 24);
  E->Font()->SetColor(clNavy);
  E->SetText(QStringLiteral("Текст"));
  E->SetEnabled(false);
  F->Show();
  const QPalette P = E->Widget()->palette();
  EXPECT_EQ(P.color(QPalette::Disabled, QPalette::Text), ToQColor(GetSysColor(COLOR_GRAYTEXT)));
  EXPECT_EQ(P.color(QPalette::Active, QPalette::Text), ToQColor(COLORREF(ColorToRGB(clNavy))));
  delete F;
}

// A list that takes the focus has chosen nothing yet: the toolkit's current
// row is no selection, and a dialog's OK must not read one.
TEST_F(StdCtrlsLookTest, ListBoxTakingTheFocusSelectsNothing)
{
  auto* F = new TForm(Application, 0);
  F->SetBounds(0, 0, 200, 200);
  auto* List = new TListBox(F);
  List->SetParent(F);
  List->SetBounds(5, 5, 150, 150);
  List->Items()->Add(QStringLiteral("Сумма"));
  List->Items()->Add(QStringLiteral("Количество"));
  int Clicks = 0;
  List->OnClick = [&](TObject*) { ++Clicks; };
  F->Show();
  List->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(Clicks, 0);
  // A key chooses a row: that row, once.
  gui_test::Key(List, Qt::Key_Down);
  ASSERT_GE(List->ItemIndex(), 0);
  EXPECT_TRUE(List->Selected(List->ItemIndex()));
  EXPECT_EQ(Clicks, 1);
}

namespace {

// The darkest pixel of an image part: the ink of a text drawn on a light face.
QColor DarkestIn(const QImage& Image, const QRect& R)
{
  QColor Darkest(Qt::white);
  for (int Y = R.top(); Y <= R.bottom(); ++Y)
    for (int X = R.left(); X <= R.right(); ++X)
      if (qGray(Image.pixel(X, Y)) < qGray(Darkest.rgb()))
        Darkest = Image.pixelColor(X, Y);
  return Darkest;
}

int Distance(const QColor& A, const QColor& B)
{
  return std::max({std::abs(A.red() - B.red()), std::abs(A.green() - B.green()), std::abs(A.blue() - B.blue())});
}

} // namespace

// A disabled button and a disabled main-menu item are drawn in the style's
// grey text, the enabled ones in their text colour, in every style.
TEST_F(StdCtrlsLookTest, DisabledButtonsAndMenuItemsAreGrey)
{
  for (const char* Style : {"Windows", "Sand"}) {
    SCOPED_TRACE(Style);
    TStyleManager::SetStyle(QString::fromLatin1(Style));
    auto* F = new TForm(Application, 0);
    F->SetBounds(0, 0, 300, 120);
    auto* Menu = new TMainMenu(F);
    for (auto [Caption, Enabled] : {std::pair{"Справочники", false}, std::pair{"Отчеты", true}}) {
      auto* Item = new TMenuItem(F);
      Item->SetCaption(QString::fromUtf8(Caption));
      Item->SetEnabled(Enabled);
      Menu->Items()->Add(Item);
    }
    F->SetMenu(Menu);
    TButton* Buttons[2];
    for (int I = 0; I < 2; ++I) {
      Buttons[I] = new TButton(F);
      Buttons[I]->SetParent(F);
      Buttons[I]->SetBounds(10 + 110 * I, 10, 100, 25);
      Buttons[I]->SetCaption(QStringLiteral("Добавить"));
      Buttons[I]->SetEnabled(I == 1);
    }
    F->Show();
    Application->ProcessMessages();
    const QColor Grey = ToQColor(GetSysColor(COLOR_GRAYTEXT));
    const QColor Text = ToQColor(GetSysColor(COLOR_BTNTEXT));
    for (int I = 0; I < 2; ++I) {
      const QImage Shot = Buttons[I]->Widget()->grab().toImage();
      const QColor Ink = DarkestIn(Shot, Shot.rect().adjusted(6, 6, -6, -6));
      EXPECT_LE(Distance(Ink, I == 1 ? Text : Grey), 40) << "button " << I << " ink " << Ink.name().toStdString();
    }
    auto* Bar = F->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(Bar, nullptr);
    const QImage BarShot = Bar->grab().toImage();
    for (int I = 0; I < 2; ++I) {
      const QColor Ink = DarkestIn(BarShot, Bar->actionGeometry(Bar->actions()[I]).adjusted(3, 3, -3, -3));
      EXPECT_LE(Distance(Ink, I == 1 ? Text : Grey), 40) << "menu item " << I << " ink " << Ink.name().toStdString();
    }
    delete F;
  }
}
