// DBGridEhSimpleFilterDlgTest.cpp: the custom-filter dialog over a list
// form's grid on the test server: two conditions chosen in it filter the
// rows; it reads a column's condition back into its boxes; the text each
// operator writes; an operand that does not parse keeps it open.
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/tools/DBGridEhSimpleFilterDlg.h"

namespace {

using tools_test::Ids;
using axisgrid_test::S;
using tools_test::FindSql;
using tools_test::ToolsGridTest;

// Columns: s_name 0, s_note 1, n_qty 2.
class SimpleFilterDialogTest : public ToolsGridTest {
protected:
  // The base SetUp comes first because the table, the grid and its dataset are built on what it
  // prepares. The find table must exist before Open runs its query.
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
    Open(FindSql);
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetInstantApply(true);
    // An exception that reaches the application is kept as its message in Errors, so a test can
    // count failures and wait for them. The handler refers to this fixture, which is why TearDown
    // has to remove it.
    Application->OnException = [this](TObject*, const Exception& E) { Errors.push_back(E.Message()); };
  }
  void TearDown() override
  {
    // The handler is taken off before the base tears down, so an exception raised during the
    // teardown does not reach a fixture that is going away.
    Application->OnException = nullptr;
    ToolsGridTest::TearDown();
  }
  // Picks the operator whose text is Text in a box.
  static void ChooseOperator(TComboBox* Box, const QString& Text)
  {
    // IndexOf gives -1 for a text that is not in the list, and the assertion then leaves this
    // helper before the box is changed. It ends the helper alone, and the calling test runs on. An
    // empty text picks the empty row, which stands for no condition.
    const Integer I = Box->Items()->IndexOf(Text);
    ASSERT_GE(I, 0) << Text.toStdString();
    Box->SetItemIndex(I);
  }
  // A dialog of its own over a column, prepared as the shared one is.
  TDBGridEhSimpleFilterDialog* MakeDialog(Integer Col)
  {
    // The classes are registered before the instance is made. Column has to be set before Init,
    // because Init fills the boxes from that column and its current condition. The caller deletes
    // the dialog.
    RegisterDBGridEhSimpleFilterDlgClasses();
    auto* D = CreateFormInstance<TDBGridEhSimpleFilterDialog>(Form);
    D->Column = Grid->Columns()->Columns(Col);
    D->Init();
    return D;
  }
  std::vector<String> Errors;
};

TEST_F(SimpleFilterDialogTest, TwoConditionsChosenInTheDialogFilterTheRows)
{
  bool Seen = false;
  // The steps are queued before the dialog is opened, because the call that opens it returns only
  // after the dialog has closed. They run inside its modal loop as soon as it is visible.
  gui_test::WhenReady([] { return DBGridEhSimpleFilterDialog() && DBGridEhSimpleFilterDialog()->Visible(); }, [&] {
    TDBGridEhSimpleFilterDialog* D = DBGridEhSimpleFilterDialog();
    Seen = true;
    EXPECT_TRUE(D->FormState().Contains(fsModal));
    EXPECT_EQ(D->Caption(), S("Пользовательский фильтр"));
    EXPECT_EQ(D->ClientWidth(), 410);
    EXPECT_EQ(D->ClientHeight(), 218);
    EXPECT_EQ(D->rbOr->Caption(), S("И&ли"));
    EXPECT_EQ(D->bCancel->Caption(), S("Отмена"));
    EXPECT_EQ(D->ComboBox1->Items()->Count(), 11) << "a number column: the empty row and 10 operators";
    EXPECT_EQ(D->DBComboBoxEh1->Items()->Count(), 6) << "the column's distinct values";
    for (TControl* Hidden : std::initializer_list<TControl*>{D->DBNumberEditEh1, D->DBNumberEditEh2,
                                                            D->DBDateTimeEditEh1, D->DBDateTimeEditEh2})
      EXPECT_FALSE(Hidden->Visible()) << "the form carries its number and date editors hidden";
    // The two conditions together ask for a quantity from 2 up to but not including 10. The
    // operator is chosen from the list while the operand is set as text, as a user would type it.
    ChooseOperator(D->ComboBox1, S("больше или равно"));
    D->DBComboBoxEh1->SetText(S("2"));
    ChooseOperator(D->ComboBox2, S("меньше"));
    D->DBComboBoxEh2->SetText(S("10"));
    D->rbAnd->SetChecked(true);
    D->bOk->Click();
  });
  EXPECT_TRUE(TCustomDBGridEh::SimpleFilterDialogProc(Grid->Columns()->Columns(2)));
  // Without this check a dialog that was not shown would leave all the expectations inside the
  // steps unchecked.
  EXPECT_TRUE(Seen);
  // The condition is written without a blank between operator and operand, and rbAnd gives the
  // word between the two parts.
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), S(">=2 AND <10"));
  Grid->ApplyFilter();
  // The lower bound belongs to the range: id 2 has the quantity 2 and stays in.
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{2, 5, 6}));
}

TEST_F(SimpleFilterDialogTest, TheColumnsConditionComesBackIntoTheBoxes)
{
  struct Case {
    Integer Col;
    const char* Condition;
    const char* Operator1;
    const char* Operand1;
    bool Or;
    const char* Operator2;
    const char* Operand2;
  };
  // One "%" at an end of the pattern is turned into an operator, so '%abc%' becomes "contains"
  // with abc. '%%abc' has a wildcard too many for that and stays a plain "like" with its whole
  // pattern. Quotes are dropped where the operand reads the same without them; ' a' keeps them for
  // its leading blank, and 'a,b' keeps them because its comma would split the list. A Null test
  // has no operand.
  const Case Cases[] = {
    {0, "~ '%abc%'", "содержит", "abc", false, "", ""},
    {0, "~ '%%abc'", "подобно", "%%abc", false, "", ""},
    {0, "!~ 'Бо%'", "не начинается с", "Бо", false, "", ""},
    {0, "~ '%т' OR = ' a'", "заканчивается на", "т", true, "равно", "' a'"},
    {2, ">= 10 AND < 20", "больше или равно", "10", false, "меньше", "20"},
    {2, "in (1,5)", "в списке", "1,5", false, "", ""},
    {0, "in ('a,b','c')", "в списке", "'a,b',c", false, "", ""},
    {2, "=Null", "пустые", "", false, "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Condition);
    Grid->Columns()->Columns(C.Col)->STFilter()->SetExpressionStr(S(C.Condition));
    // A fresh dialog is made for each case after the condition is set, since the boxes are filled
    // when it is initialised.
    TDBGridEhSimpleFilterDialog* D = MakeDialog(C.Col);
    EXPECT_EQ(D->ComboBox1->Text(), S(C.Operator1));
    EXPECT_EQ(D->DBComboBoxEh1->Text(), S(C.Operand1));
    EXPECT_EQ(D->rbOr->Checked(), C.Or);
    EXPECT_EQ(D->ComboBox2->Text(), S(C.Operator2));
    EXPECT_EQ(D->DBComboBoxEh2->Text(), S(C.Operand2));
    delete D;
  }
}

// A pattern with an escape character comes into the boxes with it and is
// written back with it: its literal "%" and "_" stay literal.
TEST_F(SimpleFilterDialogTest, AnEscapedPatternKeepsItsEscapeThroughTheDialog)
{
  // The names are chosen as near misses: 50% against 500, and a_b against a!b. A wildcard read
  // where a literal is meant would let the wrong one of a pair through.
  tools_test::ExecAll({"insert into tl_find values (7, 'Скидка 50%', 'x', 1, 'x'), (8, 'скидка 500', 'x', 1, 'x'),"
           " (9, 'a_b', 'x', 1, 'x'), (10, 'a!b', 'x', 1, 'x')"});
  // The open dataset does not hold the rows just inserted by SQL, so it is closed and opened to
  // fetch them.
  Items->Close();
  Items->Open();
  struct Case {
    const char* Condition;
    const char* Operator1;
    const char* Operand1;
    const char* Written;
    std::vector<Integer> Expected;
  };
  // With "!" as escape, "!%" is a literal percent sign. The first pattern therefore asks for names
  // that end in 50%, which id 7 does and id 8, ending in 500, does not. In the third, "!_" is a
  // literal underscore: id 9 is left out, while id 10, a!b, stays in; as a wildcard the underscore
  // would have left it out too. "!!" is one literal exclamation mark, found in id 10.
  const Case Cases[] = {
    {"~ '%50!%' ESCAPE '!'", "заканчивается на", "50!%", "~'%50!%' ESCAPE '!'", {7}},
    {"~ '%50!%%' ESCAPE '!'", "содержит", "50!%", "~'%50!%%' ESCAPE '!'", {7}},
    {"!~ 'a!_%' ESCAPE '!'", "не начинается с", "a!_", "!~'a!_%' ESCAPE '!'",
     {1, 2, 3, 4, 5, 6, 7, 8, 10}},
    {"~ '%!!%' ESCAPE '!'", "содержит", "!!", "~'%!!%' ESCAPE '!'", {10}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Condition);
    Errors.clear();
    Grid->Columns()->Columns(0)->STFilter()->SetExpressionStr(S(C.Condition));
    TDBGridEhSimpleFilterDialog* D = MakeDialog(0);
    EXPECT_EQ(D->ComboBox1->Text(), S(C.Operator1));
    EXPECT_EQ(D->DBComboBoxEh1->Text(), S(C.Operand1));
    // The result is set by hand and the close query is called directly, which takes the path of
    // the OK button without a modal loop. CanClose turns false if an operand is refused.
    D->SetModalResult(mrOk);
    bool CanClose = true;
    D->FormCloseQuery(D, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front().toStdString());
    EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S(C.Written));
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Items), C.Expected);
    // The condition is removed and applied again, so the next case starts from all rows.
    Grid->ClearFilter();
    Grid->ApplyFilter();
    delete D;
  }
}

TEST_F(SimpleFilterDialogTest, EachOperatorWritesItsText)
{
  struct Case {
    Integer Col;
    const char* Operator;
    const char* Operand;
    const char* Written;
  };
  // The operator puts its wildcard inside the quotes and a quote in the operand is doubled: it's
  // becomes 'it''s%'. The comma separates values in a list, but in "1,5" after "greater than" it
  // belongs to the number. The two Null operators drop whatever the operand box holds, here a 5.
  const Case Cases[] = {
    {0, "начинается с", "it's", "~'it''s%'"},
    {0, "не содержит", "50%", "!~'%50%%'"},
    {0, "заканчивается на", "b", "~'%b'"},
    {0, "равно", "O'Neil", "='O''Neil'"},
    {2, "в списке", "1,2", "in(1,2)"},
    {2, "не в списке", "7", "!in(7)"},
    {2, "пустые", "5", "=Null"},
    {2, "не пустые", "", "<>Null"},
    {2, "больше", "1,5", ">1,5"},
    {2, "", "", ""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Operator);
    TDBGridEhSimpleFilterDialog* D = MakeDialog(C.Col);
    // For the case without an operator the box is left as Init filled it, which is empty because
    // the column has no condition.
    if (*C.Operator)
      ChooseOperator(D->ComboBox1, S(C.Operator));
    D->DBComboBoxEh1->SetText(S(C.Operand));
    // This gives the text of one condition from its pair of boxes and needs neither a modal loop
    // nor an applied filter.
    EXPECT_EQ(D->SetFilterFromDialog1(D->ComboBox1, D->DBComboBoxEh1), S(C.Written));
    delete D;
  }
}

TEST_F(SimpleFilterDialogTest, AnOperandThatDoesNotParseKeepsTheDialogOpen)
{
  // A condition is set beforehand so that there is something for Cancel to leave alone.
  Grid->Columns()->Columns(2)->STFilter()->SetExpressionStr(S("> 5"));
  // Each step waits for the dialog's own loop to have handled the last.
  int Steps = 0;
  gui_test::WhenReady([] { return DBGridEhSimpleFilterDialog() && DBGridEhSimpleFilterDialog()->Visible(); }, [&] {
    TDBGridEhSimpleFilterDialog* D = DBGridEhSimpleFilterDialog();
    ++Steps;
    ChooseOperator(D->ComboBox1, S("равно"));
    D->DBComboBoxEh1->SetText(S("abc"));
    D->bOk->Click();
    // The steps are nested, each queued by the one before. D is captured by value because it is a
    // local of the outer step, which has returned when this one runs. Steps and Errors outlive the
    // modal call and may be used by reference.
    gui_test::WhenReady([&] { return !Errors.empty(); }, [&, D] {
      ++Steps;
      EXPECT_TRUE(D->Visible()) << "the dialog stays with what was chosen";
      // A number the second condition cannot read.
      ChooseOperator(D->ComboBox1, S("равно"));
      D->DBComboBoxEh1->SetText(S("3"));
      ChooseOperator(D->ComboBox2, S("меньше"));
      D->DBComboBoxEh2->SetText(S("3x"));
      D->bOk->Click();
      // Errors is not cleared between the steps, so the second failure is awaited as a count of
      // two; a test for "not empty" would be true at once.
      gui_test::WhenReady([&] { return Errors.size() >= 2; }, [&, D] {
        ++Steps;
        EXPECT_TRUE(D->Visible());
        D->bCancel->Click();
      });
    });
  });
  EXPECT_FALSE(TCustomDBGridEh::SimpleFilterDialogProc(Grid->Columns()->Columns(2)));
  // All three steps must have run: the first refusal, the second one and the cancel.
  EXPECT_EQ(Steps, 3);
  EXPECT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), S("> 5")) << "Cancel changes nothing";
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->Expression().Operator1, foGreaterThan);
}

// What the user fills in is the condition: the second box alone, a list
// written with blanks after its commas.
TEST_F(SimpleFilterDialogTest, TheSecondConditionAloneAndListsWithBlanksFilterTheRows)
{
  struct Case {
    Integer Col;
    const char* Operator1;
    const char* Operand1;
    const char* Operator2;
    const char* Operand2;
    std::vector<Integer> Expected;
  };
  // An empty first box does not hide the second condition. Blanks after the commas of a list do
  // not become part of the values, and the blank in "1 000" is read as a group separator, so the
  // number is 1000. Гайка and гайка both reach id 3, so letter case does not matter in the lists.
  const Case Cases[] = {
    {2, "", "", "меньше", "3", {1, 2}},
    {2, "", "", "в списке", "2, 7", {2, 5}},
    {0, "в списке", "abc, Гайка", "", "", {3, 5}},
    {0, "не в списке", "abc, гайка, cab", "", "", {1, 2, 4}},
    {2, "", "", "больше", "1 000", {4}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Operator1) + C.Operand1 + "|" + C.Operator2 + C.Operand2);
    Errors.clear();
    TDBGridEhSimpleFilterDialog* D = MakeDialog(C.Col);
    ChooseOperator(D->ComboBox1, S(C.Operator1));
    D->DBComboBoxEh1->SetText(S(C.Operand1));
    ChooseOperator(D->ComboBox2, S(C.Operator2));
    D->DBComboBoxEh2->SetText(S(C.Operand2));
    D->rbAnd->SetChecked(true);
    // As in the escape test, OK is simulated by its result and a direct close query.
    D->SetModalResult(mrOk);
    bool CanClose = true;
    D->FormCloseQuery(D, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors.front().toStdString());
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Items), C.Expected);
    Grid->ClearFilter();
    Grid->ApplyFilter();
    delete D;
  }
}

} // namespace
