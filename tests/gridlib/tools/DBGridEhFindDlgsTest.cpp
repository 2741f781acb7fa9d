// The find dialog over a list form's grid on the test server: Ctrl+F opens
// it modally with the library's Russian texts, Enter walks the hits, Esc
// closes it; the options it hands to the grid's search; one dialog for the
// whole program that lets go of a grid that is freed.
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/tools/DBGridEhFindDlgs.h"

namespace {

using tools_test::FindSql;
using tools_test::ToolsGridTest;

class FindDialogTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
  }
  static QStringList ItemsOf(TDBComboBoxEh* Box)
  {
    QStringList L;
    for (Integer I = 0; I < Box->Items()->Count(); ++I)
      L << Box->Items()->Strings(I);
    return L;
  }
};

TEST_F(FindDialogTest, CtrlFOpensTheDialogAndEnterWalksTheHits)
{
  Open(FindSql);
  GoToId(4);
  SelectField("s_note");
  Grid->SetFocus();
  Application->ProcessMessages();
  bool Seen = false;
  std::vector<Integer> Walked;
  // Ready once the text box has the keyboard: the window system moves the
  // focus a little after the dialog shows.
  gui_test::WhenReady([] { return DBGridEhFindDlg() && DBGridEhFindDlg()->Visible() && DBGridEhFindDlg()->cbText->Focused(); }, [&] {
    TDBGridEhFindDlg* D = DBGridEhFindDlg();
    Seen = true;
    EXPECT_EQ(D->Grid(), Grid);
    EXPECT_TRUE(D->FormState().Contains(fsModal));
    EXPECT_EQ(D->Caption(), QStringLiteral("Поиск"));
    EXPECT_EQ(D->Label1->Caption(), QStringLiteral("&Образец:"));
    EXPECT_EQ(D->bFind->Caption(), QStringLiteral("На&йти далее"));
    EXPECT_EQ(D->bCancel->Caption(), QStringLiteral("Закрыть"));
    EXPECT_EQ(ItemsOf(D->cbFindIn),
              (QStringList{"Наименование", "Примечание", "Количество", "<Все>"}))
        << "the visible columns, then all of them";
    EXPECT_EQ(D->cbFindIn->Text(), QStringLiteral("Примечание")) << "the grid's current column";
    EXPECT_EQ(ItemsOf(D->cbMatchinType), (QStringList{"С любой части поля", "Поля целиком", "С начала поля"}));
    EXPECT_EQ(D->cbFindDirection->Text(), QStringLiteral("Все"));
    EXPECT_EQ(D->cbUseFormat->Caption(), QStringLiteral("С у&четом формата"));
    EXPECT_TRUE(D->cbUseFormat->Checked());
    EXPECT_FALSE(D->cbCharCase->Checked());
    EXPECT_FALSE(D->dbcTreeFindRange->Visible()) << "no tree to search here";
    EXPECT_EQ(D->ClientHeight(), D->dbcTreeFindRange->Top());
    EXPECT_EQ(D->ActiveControl(), D->cbText);

    gui_test::Type(D->cbText, QStringLiteral("cat"));
    for (int I = 0; I < 4; ++I) {
      gui_test::Key(D->cbText, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      Walked.push_back(CurrentId());
    }
    EXPECT_TRUE(D->Visible()) << "Enter searches, it does not close";
    gui_test::Key(D->cbText, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    if (D->ModalResult() != mrCancel) {
      ADD_FAILURE() << "Esc did not end the dialog";
      D->bCancel->Click();   // the test goes on instead of waiting for ever
    }
  });
  gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Seen) << "Ctrl+F opened the dialog";
  ASSERT_TRUE(DBGridEhFindDlg());
  EXPECT_FALSE(DBGridEhFindDlg()->Visible()) << "Esc closed it";
  // The first press searches from the top, the next ones downwards and
  // round: a cat sat, concatenate, Cat.
  EXPECT_EQ(Walked, (std::vector<Integer>{1, 2, 3, 1}));
  EXPECT_EQ(CurrentField(), QStringLiteral("s_note"));
  EXPECT_EQ(ItemsOf(DBGridEhFindDlg()->cbText), QStringList{"cat"}) << "the text went into the history";

  // A second Ctrl+F reuses the dialog, empty, with the history kept.
  TDBGridEhFindDlg* First = DBGridEhFindDlg();
  Seen = false;
  gui_test::WhenReady([] { return DBGridEhFindDlg()->Visible() && DBGridEhFindDlg()->cbText->Focused(); }, [&] {
    Seen = true;
    EXPECT_TRUE(DBGridEhFindDlg()->cbText->Text().isEmpty());
    EXPECT_EQ(ItemsOf(DBGridEhFindDlg()->cbText), QStringList{"cat"});
    DBGridEhFindDlg()->bCancel->Click();
  });
  gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Seen);
  EXPECT_EQ(DBGridEhFindDlg(), First);
}

TEST_F(FindDialogTest, FindNextHandsTheChosenOptionsToTheGrid)
{
  Open(FindSql);
  GoToId(4);
  ShowGridFindDialogEh(Grid, QStringLiteral("болт"), String(), TColumnFieldsArrEh(), false);
  TDBGridEhFindDlg* D = DBGridEhFindDlg();
  ASSERT_TRUE(D && D->Visible());
  EXPECT_FALSE(D->FormState().Contains(fsModal));
  EXPECT_EQ(D->FormStyle(), fsStayOnTop);

  // One column: only names are searched, from the top first.
  D->cbFindIn->SetItemIndex(0);
  std::vector<Integer> Walked;
  for (int I = 0; I < 3; ++I) {
    D->bFind->Click();
    Walked.push_back(CurrentId());
    EXPECT_FALSE(D->FirstTry());
  }
  EXPECT_EQ(Walked, (std::vector<Integer>{1, 2, 1}));

  // All columns: a new series, which also reaches the note of row 5.
  D->cbFindIn->SetItemIndex(3);
  EXPECT_TRUE(D->FirstTry());
  EXPECT_EQ(D->FindColumnsList().Count(), 3);
  Walked.clear();
  for (int I = 0; I < 3; ++I) {
    D->bFind->Click();
    Walked.push_back(CurrentId());
  }
  EXPECT_EQ(Walked, (std::vector<Integer>{1, 2, 5}));
  EXPECT_EQ(CurrentField(), QStringLiteral("s_note"));

  // Changing the text starts a series again; whole field and case.
  D->cbText->SetText(QStringLiteral("Гайка"));
  EXPECT_TRUE(D->FirstTry());
  D->cbMatchinType->SetItemIndex(1);
  D->cbCharCase->SetChecked(true);
  D->bFind->Click();
  EXPECT_EQ(CurrentId(), 3);
  D->cbText->SetText(QStringLiteral("гайка"));
  D->bFind->Click();
  EXPECT_EQ(CurrentId(), 3) << "no hit in that letter case; the grid stays";
  EXPECT_TRUE(D->FirstTry());

  // Upwards, from the current row.
  D->cbCharCase->SetChecked(false);
  D->cbMatchinType->SetItemIndex(0);
  D->cbFindDirection->SetItemIndex(0);
  D->cbText->SetText(QStringLiteral("болт"));
  GoToId(5);
  SelectField("s_name");
  D->bFind->Click();
  EXPECT_EQ(CurrentId(), 2);
  D->bFind->Click();
  EXPECT_EQ(CurrentId(), 1);

  // Esc closes a dialog that is not modal (once the window system has
  // made it the active window, as the user sees it).
  Application->ProcessMessages();
  gui_test::Key(D->cbText, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_FALSE(D->Visible());
}

TEST_F(FindDialogTest, TheDialogLetsGoOfAFreedGrid)
{
  Open(FindSql);
  ShowGridFindDialogEh(Grid, QStringLiteral("болт"), String(), TColumnFieldsArrEh(), false);
  TDBGridEhFindDlg* D = DBGridEhFindDlg();
  ASSERT_TRUE(D && D->Visible());
  delete Form;
  Form = nullptr;
  Grid = nullptr;
  EXPECT_EQ(D->Grid(), nullptr);
  EXPECT_FALSE(D->Visible()) << "nothing left to search";
  EXPECT_EQ(D->FindColumnsList().Count(), 0);
  D->bFind->Click();   // nothing to search: nothing happens

  // The next grid gets the same dialog.
  Open(FindSql);
  ShowGridFindDialogEh(Grid, QStringLiteral("гайка"), String(), TColumnFieldsArrEh(), false);
  EXPECT_EQ(DBGridEhFindDlg(), D);
  EXPECT_EQ(D->Grid(), Grid);
  D->cbFindIn->SetItemIndex(3);
  D->bFind->Click();
  EXPECT_EQ(CurrentId(), 3);

}

} // namespace
