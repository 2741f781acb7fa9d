// DBGridFilterDropDownFormsEhTest.cpp: the value list dropped from a column's
// title over a grid of the test server: its rows, the search box narrowing
// them, checks by click and by the select-all row, OK making the checked
// values the column's condition, Cancel and Esc changing nothing, the
// buttons that clear the filters.
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/tools/DBGridFilterDropDownFormsEh.h"

namespace {

using tools_test::Ids;
using tools_test::ToolsGridTest;

const char* const FindSql = "select id, s_name, s_note, n_qty, s_hidden from tl_find order by id";

QString S(const char* Text) { return QString::fromUtf8(Text); }

class FilterDropDownTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
    Open(FindSql);
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  }
  void TearDown() override
  {
    if (TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm(); F->Visible())
      F->bCancel->Click();
    ToolsGridTest::TearDown();
  }
  // Ctrl+T in the grid over the column.
  TDBGridFilterDropDownForm* DropDown(const char* FieldName)
  {
    SelectField(FieldName);
    Grid->SetFocus();
    Application->ProcessMessages();
    gui_test::Key(Grid, Qt::Key_T, Qt::ControlModifier);
    Application->ProcessMessages();
    TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm();
    EXPECT_TRUE(F->Visible()) << "Ctrl+T drops the list";
    return F;
  }
  static QStringList Rows(TDBGridFilterDropDownForm* F)
  {
    QStringList L;
    for (Integer I = 0; I < F->FilterList()->Items()->Count(); ++I)
      L << F->FilterList()->Items()->Strings(I);
    return L;
  }
  // The user clicks the visible row.
  static void ClickRow(TDBGridFilterDropDownForm* F, Integer Row)
  {
    const TRect R = F->FilterList()->CalcCellRect(0, Row);
    gui_test::Click(F->FilterList(), QPoint(R.Left + 30, (R.Top + R.Bottom) / 2));
    Application->ProcessMessages();
  }
  static std::vector<bool> Checks(TDBGridFilterDropDownForm* F) { return F->FListValuesCheckingState; }
};

TEST_F(FilterDropDownTest, SearchNarrowsTheRowsAndOkMakesTheCheckedValuesTheCondition)
{
  TDBGridFilterDropDownForm* F = DropDown("s_name");
  const String SelectAll = GridLibLanguageConsts()->STFilterListItem_SelectAll();
  EXPECT_EQ(SelectAll, S("(Выбрать все элементы)"));
  EXPECT_EQ(Rows(F), (QStringList{SelectAll, "abc", "abcd", "cab", S("Болт М6"), S("болт м8"), S("Гайка")}));
  EXPECT_FALSE(F->FSortButton1->Visible()) << "no sort buttons without automatic sort marking";
  EXPECT_TRUE(F->FClearColumnFilterButton->Visible());
  EXPECT_EQ(F->FClearColumnFilterButton->Caption(), S("(Очистить фильтр в столбце)"));

  F->SearchEdit()->SetText(S("БОЛ"));
  Application->ProcessMessages();
  EXPECT_EQ(Rows(F), (QStringList{SelectAll, S("Болт М6"), S("болт м8")}));
  ClickRow(F, 0);   // select-all checks only the rows shown
  EXPECT_EQ(Checks(F), (std::vector<bool>{false, false, false, true, true, false}));
  EXPECT_EQ(F->FSelectAllState, cbChecked);
  F->SearchEdit()->SetText(String());
  Application->ProcessMessages();
  EXPECT_EQ(Rows(F).size(), 7);
  EXPECT_EQ(F->FSelectAllState, cbGrayed);
  ClickRow(F, 1);   // a click toggles only its row
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, false, false, true, true, false}));
  ClickRow(F, 0);   // grayed: everything off
  EXPECT_EQ(F->FSelectAllState, cbUnchecked);
  EXPECT_EQ(Checks(F), std::vector<bool>(6, false));
  ClickRow(F, 4);
  ClickRow(F, 5);
  F->bOk->Click();
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("in ('Болт М6','болт м8')"));
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2}));

  // Dropped again, it shows the condition's values checked.
  F = DropDown("s_name");
  EXPECT_EQ(Checks(F), (std::vector<bool>{false, false, false, true, true, false}));
  ClickRow(F, 6);
  F->FilterList()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible()) << "Esc cancels";
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("in ('Болт М6','болт м8')"));
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2}));
}

TEST_F(FilterDropDownTest, TheButtonsClearTheColumnOrEveryFilter)
{
  Grid->Columns()->Columns(0)->STFilter()->SetExpressionStr(S("~ %а%"));
  Grid->Columns()->Columns(2)->STFilter()->SetExpressionStr(S("< 20"));
  Grid->ApplyFilter();
  ASSERT_EQ(Ids(Items), (std::vector<Integer>{3}));

  TDBGridFilterDropDownForm* F = DropDown("s_name");
  gui_test::Click(F->FClearColumnFilterButton);
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), String());
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), S("< 20"));
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2, 3, 5, 6}));

  F = DropDown("n_qty");
  gui_test::Click(F->FClearFilterButton);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), String());
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
}

} // namespace
