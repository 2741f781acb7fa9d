// UpDownFontDialogTest.cpp: the up-down control stepping its associate's
// number by the user's clicks, and the font dialog answered as a user would.
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DialogsCommon.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QFontDialog>
#include <QToolButton>

using gui_test::GuiTest;
// A suite of its own: the folder's tests share one program.
using FontDialogGuiTest = GuiTest;

namespace {

// Exercises an up-down control tied to an edit, and a font dialog answered from a timer. The
// fixture builds a fresh form and edit for each up-down test, and Press sends real mouse events to
// an arrow, so a step takes the user's path through the widget. The number lives in two places,
// the edit's text and the control's position, and the tests change one and read the other. The
// font dialog test uses the plain GUI fixture and must schedule its answer before Execute blocks.
class UpDownTest : public GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = new TForm(Application, 0);
    Form->SetBounds(100, 100, 300, 120);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 80, 21);
  }
  void TearDown() override
  {
    // The form owns the edit and any up-down made with it, so this frees them too, before the base
    // fixture shuts down.
    delete Form;
    GuiTest::TearDown();
  }
  // Clicks one arrow as the user does.
  void Press(TUpDown* UpDown, TUDBtnType Button)
  {
    // The arrows are found by Qt object name, so these two strings must match the names the
    // control gives its buttons.
    auto* Arrow = UpDown->Widget()->findChild<QToolButton*>(Button == btNext ? QStringLiteral("next") : QStringLiteral("prev"));
    ASSERT_NE(Arrow, nullptr);
    const QPoint Centre = Arrow->rect().center();
    // The buttons argument is the state after the event: left held on the press, none on the
    // release. The button counts a click only when both arrive inside it.
    QMouseEvent Down(QEvent::MouseButtonPress, Centre, Arrow->mapToGlobal(Centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent Up(QEvent::MouseButtonRelease, Centre, Arrow->mapToGlobal(Centre), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Arrow, &Down);
    QCoreApplication::sendEvent(Arrow, &Up);
  }
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
};

} // namespace

TEST_F(UpDownTest, ArrowsStepTheAssociatesNumberWithinTheLimits)
{
  auto* UpDown = new TUpDown(Form);
  UpDown->SetMin(8);
  UpDown->SetMax(12);
  UpDown->SetIncrement(2);
  UpDown->SetAssociate(Edit);
  EXPECT_EQ(UpDown->Parent(), Form);
  EXPECT_EQ(UpDown->Left(), Edit->Left() + Edit->Width()) << "the buttons sit to the right of the edit";
  // The buttons take their room from the edit, so together they still fill its original 80 pixels.
  EXPECT_EQ(Edit->Width() + UpDown->Width(), 80);
  EXPECT_EQ(Edit->Text(), QStringLiteral("8"));
  std::vector<TUDBtnType> Clicks;
  UpDown->OnClick = [&](TObject*, TUDBtnType B) { Clicks.push_back(B); };
  Form->Show();
  Application->ProcessMessages();

  Press(UpDown, btNext);
  EXPECT_EQ(Edit->Text(), QStringLiteral("10"));
  Press(UpDown, btNext);
  Press(UpDown, btNext);
  EXPECT_EQ(Edit->Text(), QStringLiteral("12")) << "stops at Max";
  // The user types a number: the next step starts from it.
  Edit->SetText(QStringLiteral("9"));
  // 9 - 2 would be 7, below Min, so the step ends at 8.
  Press(UpDown, btPrev);
  EXPECT_EQ(UpDown->Position(), 8);
  EXPECT_EQ(Edit->Text(), QStringLiteral("8"));
  // A text that is no number leaves the last good position.
  Edit->SetText(QStringLiteral("abc"));
  EXPECT_EQ(UpDown->Position(), 8);
  // The third click up could not move the number past 12, yet it is reported like the others.
  EXPECT_EQ(Clicks, (std::vector<TUDBtnType>{btNext, btNext, btNext, btPrev}));

  UpDown->SetWrap(true);
  UpDown->SetPosition(12);
  // 12 + 2 passes Max, and with wrapping on that leads to Min instead of stopping.
  Press(UpDown, btNext);
  EXPECT_EQ(UpDown->Position(), 8) << "wraps round to Min";

  bool Allow = false;
  UpDown->OnChanging = [&](TObject*, bool& AllowChange) { AllowChange = Allow; };
  Press(UpDown, btNext);
  EXPECT_EQ(UpDown->Position(), 8) << "the change was refused";
}

TEST_F(UpDownTest, ThousandsAreGroupedAndReadBack)
{
  auto* UpDown = new TUpDown(Form);
  UpDown->SetMax(30000);
  UpDown->SetIncrement(1000);
  UpDown->SetAssociate(Edit);
  UpDown->SetPosition(12000);
  const String Grouped = Edit->Text();
  // The separator depends on the locale, so the test asks only that the text differs from the
  // plain digits, then that it reads back as 12000.
  EXPECT_NE(Grouped, QStringLiteral("12000"));
  EXPECT_EQ(UpDown->Position(), 12000);
  UpDown->SetThousands(false);
  EXPECT_EQ(Edit->Text(), QStringLiteral("12000"));
  // The associate freed first leaves the up-down alone.
  delete Edit;
  Edit = nullptr;
  EXPECT_EQ(UpDown->Associate(), nullptr);
  // With no edit left to read, the step starts from the position the control keeps itself: 12000 +
  // 1000.
  UpDown->Click(btNext);
  EXPECT_EQ(UpDown->Position(), 13000);
}

TEST_F(FontDialogGuiTest, FontDialogStartsFromItsFontAndKeepsTheChoice)
{
  TFontDialog Dialog(nullptr);
  Dialog.Font()->SetName(QStringLiteral("Liberation Serif"));
  Dialog.Font()->SetSize(14);
  Dialog.Font()->SetColor(clRed);
  Dialog.Options << fdLimitSize;
  Dialog.MaxFontSize = 20;
  QFont Seen;
  // A user who looks at the dialog, picks another font and confirms.
  QTimer::singleShot(100, qApp, [&] {
    // Runs inside the dialog's own modal loop, which is why the timer is started before Execute.
    auto* D = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(D, nullptr);
    Seen = D->currentFont();
    QFont Pick(QStringLiteral("Liberation Sans"));
    // Deliberately above MaxFontSize, so that the limit has something to cut.
    Pick.setPointSize(36);
    Pick.setBold(true);
    D->setCurrentFont(Pick);
    D->accept();
  });
  ASSERT_TRUE(Dialog.Execute());
  EXPECT_EQ(Seen.family(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(Seen.pointSize(), 14);
  EXPECT_EQ(Dialog.Font()->Name(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(Dialog.Font()->Size(), 20) << "the size is held to MaxFontSize";
  EXPECT_EQ(Dialog.Font()->Style(), TFontStyles{fsBold});
  // The picked QFont carries no colour, so the red set beforehand must survive.
  EXPECT_EQ(Dialog.Font()->Color(), clRed);

  QTimer::singleShot(100, qApp, [] {
    if (QWidget* D = QApplication::activeModalWidget())
      qobject_cast<QDialog*>(D)->reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  EXPECT_EQ(Dialog.Font()->Name(), QStringLiteral("Liberation Sans")) << "a cancelled dialog changes nothing";
}
