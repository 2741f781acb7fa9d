// DBGridFilterDropDownFormsEhTest.cpp: the value list dropped from a column's
// title over a grid of the test server: its rows, the search box narrowing
// them, checks by click and by the select-all row, OK making the checked
// values the column's condition, Cancel and Esc changing nothing, the
// buttons that clear the filters.
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/tools/DBGridFilterDropDownFormsEh.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QImage>

namespace {

using tools_test::Ids;
using axisgrid_test::S;
using tools_test::FindSql;
using tools_test::ToolsGridTest;

// Each test starts with a fresh find table, an open grid over it and the filter buttons placed in
// the titles. The helpers address the drop-down list by row, where row 0 is select-all, while the
// check states are addressed by value.
class FilterDropDownTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
    // The table must exist by now, since Open runs the query at once.
    Open(FindSql);
    Grid->STFilter()->SetVisible(true);
    Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  }
  void TearDown() override
  {
    // A list left open by a test is cancelled while its grid still exists, because the base
    // TearDown deletes the form that holds the grid.
    if (TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm(); F->Visible())
      F->bCancel->Click();
    ToolsGridTest::TearDown();
  }
  // Ctrl+T in the grid over the column.
  TDBGridFilterDropDownForm* DropDown(const char* FieldName)
  {
    // The key acts on the current column, so the column is selected and the grid focused before
    // Ctrl+T is sent.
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
    // Row counts what is shown at the moment, so a search changes which value a row stands for. In
    // the full list, row 4 is the value with index 3, as select-all takes row 0.
    const TRect R = F->FilterList()->CalcCellRect(0, Row);
    gui_test::Click(F->FilterList(), QPoint(R.Left + 30, (R.Top + R.Bottom) / 2));
    Application->ProcessMessages();
  }
  // One entry per value, in list order, with none for select-all. Values hidden by the search keep
  // their places, so there are six entries for seven rows in the full list.
  static std::vector<bool> Checks(TDBGridFilterDropDownForm* F) { return F->FListValuesCheckingState; }
};

TEST_F(FilterDropDownTest, SearchNarrowsTheRowsAndOkMakesTheCheckedValuesTheCondition)
{
  TDBGridFilterDropDownForm* F = DropDown("s_name");
  const String SelectAll = GridLibLanguageConsts()->STFilterListItem_SelectAll();
  EXPECT_EQ(SelectAll, S("(Выбрать все элементы)"));
  // Values are in order without regard to case, Cyrillic before Latin here, and not in the order
  // of the records: "abc" is record 5 and precedes "abcd" of record 4.
  EXPECT_EQ(Rows(F), (QStringList{SelectAll, S("Болт М6"), S("болт м8"), S("Гайка"), "abc", "abcd", "cab"}));
  EXPECT_FALSE(F->FSortButton1->Visible()) << "no sort buttons without automatic sort marking";
  EXPECT_TRUE(F->FClearColumnFilterButton->Visible());
  EXPECT_EQ(F->FClearColumnFilterButton->Caption(), S("(Очистить фильтр в столбце)"));

  // Typed in capitals to show that the search ignores case: it finds both "Болт" and "болт".
  F->SearchEdit()->SetText(S("БОЛ"));
  Application->ProcessMessages();
  EXPECT_EQ(Rows(F), (QStringList{SelectAll, S("Болт М6"), S("болт м8")}));
  ClickRow(F, 0);   // select-all checks only the rows shown
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, true, false, false, false, false}));
  EXPECT_EQ(F->FSelectAllState, cbChecked);
  F->SearchEdit()->SetText(String());
  Application->ProcessMessages();
  EXPECT_EQ(Rows(F).size(), 7);
  // Two of the six values are checked now that all are in view again, so select-all is neither on
  // nor off.
  EXPECT_EQ(F->FSelectAllState, cbGrayed);
  ClickRow(F, 4);   // a click toggles only its row
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, true, false, true, false, false}));
  ClickRow(F, 0);   // grayed: everything off
  EXPECT_EQ(F->FSelectAllState, cbUnchecked);
  EXPECT_EQ(Checks(F), std::vector<bool>(6, false));
  ClickRow(F, 1);
  ClickRow(F, 2);
  F->bOk->Click();
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible());
  // The condition lists the checked values themselves, as quoted texts, in the order of the list.
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("in ('Болт М6','болт м8')"));
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2}));

  // Dropped again, it shows the condition's values checked.
  F = DropDown("s_name");
  // The checks are built again from the column's condition.
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, true, false, false, false, false}));
  // Checks "cab" without confirming it, so that Esc has a change to throw away.
  ClickRow(F, 6);
  F->FilterList()->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  Application->ProcessMessages();
  EXPECT_FALSE(F->Visible()) << "Esc cancels";
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("in ('Болт М6','болт м8')"));
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2}));
}

TEST_F(FilterDropDownTest, TheButtonsClearTheColumnOrEveryFilter)
{
  // The pattern holds a Cyrillic "а", so "abc", "abcd" and "cab" with their Latin letter do not
  // match. That leaves "Гайка", record 3, whose quantity 10 also passes the second condition.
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
  // Only the quantity condition is left, and it drops record 4 with its 1234.5.
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2, 3, 5, 6}));

  F = DropDown("n_qty");
  // This button clears the whole grid's filter. The name's condition is already gone, so the
  // quantity's is the last one standing, and all six records return.
  gui_test::Click(F->FClearFilterButton);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), String());
  EXPECT_EQ(Ids(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
}

// With automatic sort marking the two sort rows lead the menu, each with
// the grid's sort marker of its direction in the square at its left.
TEST_F(FilterDropDownTest, SortRowsShowTheGridsSortMarkerOfTheirDirection)
{
  // The option is added to those already set and must be there before the list drops. Without it
  // the sort buttons stay hidden, as the search test checks.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  TDBGridFilterDropDownForm* F = DropDown("s_name");
  ASSERT_TRUE(F->FSortButton1->Visible());
  ASSERT_TRUE(F->FSortButton2->Visible());
  EXPECT_EQ(F->FSortButton1->FSortState, smUpEh);
  EXPECT_EQ(F->FSortButton2->FSortState, smDownEh);
  // The square has the button's height for its side and starts at the left edge, which leaves most
  // of the caption out of the comparison.
  auto Square = [](TDBGridMenuButtonEh* B) {
    const QImage Image = B->Widget()->grab().toImage();
    return Image.copy(0, 0, B->Height(), B->Height());
  };
  // Each button painted with each state: only the state changes the square.
  auto With = [&](TDBGridMenuButtonEh* B, TSortMarkerEh State) {
    // The button's own state is put back after the picture is taken, so one comparison does not
    // affect the next.
    const TSortMarkerEh Own = B->FSortState;
    B->FSortState = State;
    const QImage Image = Square(B);
    B->FSortState = Own;
    return Image;
  };
  // The picture without a marker is the base: both directions must differ from it, which proves
  // something is drawn, and from each other, which proves the direction shows.
  for (TDBGridMenuButtonEh* B : {F->FSortButton1, F->FSortButton2}) {
    const QImage None = With(B, smNoneEh);
    EXPECT_NE(With(B, smUpEh), None);
    EXPECT_NE(With(B, smDownEh), None);
    EXPECT_NE(With(B, smUpEh), With(B, smDownEh));
  }
}

} // namespace

namespace {

// The title cell's filter button of a column, in the grid's client
// coordinates.
TRect TitleButtonOf(TCustomDBGridEh* Grid, const char* FieldName)
{
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* C = Grid->Columns()->Columns(I);
    if (C->FieldName() != QLatin1String(FieldName))
      continue;
    const Integer GridCol = Grid->DataColToGridCol(I);
    return Grid->CalcTitleFilterButtonRect(C, Grid->CellRect(GridCol, 0, false));
  }
  // No such column gives an empty rectangle, which a caller can test with IsEmpty before pressing
  // at it.
  return TRect();
}

// A whole click as the mouse makes it: the pointer arrives, the button goes down and comes up. The
// last argument is the buttons held after the event, hence none at the release.
void PressAt(TCustomDBGridEh* Grid, TPoint P)
{
  dbgrid_test::SendGridMouse(Grid, QEvent::MouseMove, P, Qt::NoButton, Qt::NoButton);
  dbgrid_test::SendGridMouse(Grid, QEvent::MouseButtonPress, P, Qt::LeftButton, Qt::LeftButton);
  dbgrid_test::SendGridMouse(Grid, QEvent::MouseButtonRelease, P, Qt::LeftButton, Qt::NoButton);
  Application->ProcessMessages();
}

TEST_F(FilterDropDownTest, ClickOnTheTitleButtonDropsTheListUnderItAndASecondClickClosesIt)
{
  Application->ProcessMessages();
  // s_note is column 1, which has not been made current, so the test can tell the clicked column
  // from the current one.
  const TRect B = TitleButtonOf(Grid, "s_note");
  ASSERT_FALSE(B.IsEmpty());
  const TRect Title = Grid->CellRect(Grid->DataColToGridCol(1), 0, false);
  EXPECT_EQ(B.Right, Title.Right - 1) << "at the right end of the title, inside its 3-D edge";
  EXPECT_LE(B.Width(), Title.Width() / 2);
  TRect Hit;
  TColumnEh* Column = nullptr;
  // A point just inside the button's upper left corner. The test also hands back the column it
  // hit.
  EXPECT_EQ(Grid->TitleFilterButtonHitTest(TGridCoord(Grid->DataColToGridCol(1), 0), TPoint(B.Left + 1, B.Top + 2),
                                           Hit, Column),
            8);
  EXPECT_EQ(Column, Grid->Columns()->Columns(1));
  // The same height as before but at the left end of the title, so only the horizontal place makes
  // the difference.
  EXPECT_EQ(Grid->TitleFilterButtonHitTest(TGridCoord(Grid->DataColToGridCol(1), 0), TPoint(Title.Left + 3, B.Top + 2),
                                           Hit, Column),
            0)
    << "the caption is no button";

  PressAt(Grid, TPoint(B.Left + B.Width() / 2, (B.Top + B.Bottom) / 2));
  TDBGridFilterDropDownForm* F = GetDBGridFilterDropDownForm();
  ASSERT_TRUE(F->Visible()) << "the click drops the list";
  EXPECT_EQ(F->FColumn, Grid->Columns()->Columns(1)) << "the list of the column clicked, not the current one";
  EXPECT_TRUE(Grid->InTitleFilterListboxVisible());
  // The list is a window of its own placed in screen coordinates, so the title's lower left corner
  // is converted before comparing.
  const TPoint Below = Grid->ClientToScreen(TPoint(Title.Left, Title.Bottom));
  EXPECT_EQ(F->Left(), Below.X);
  EXPECT_NEAR(F->Top(), Below.Y, 1) << "under the title cell";
  EXPECT_EQ(Rows(F).size() > 3, true);

  // The second click closes the list (as the press outside it does) and
  // does not drop it again.
  F->Close();
  // Close stands in for the closing that a press outside the list causes. The press that follows
  // at the same button must then be swallowed.
  PressAt(Grid, TPoint(B.Left + B.Width() / 2, (B.Top + B.Bottom) / 2));
  EXPECT_FALSE(F->Visible()) << "the press that closed the list does not reopen it";
  EXPECT_FALSE(Grid->InTitleFilterListboxVisible());
  Application->ProcessMessages();
  // The same press as before now opens the list, so the swallowing lasts for one click.
  PressAt(Grid, TPoint(B.Left + B.Width() / 2, (B.Top + B.Bottom) / 2));
  EXPECT_TRUE(F->Visible()) << "a later click opens it again";

  // A click on the caption sorts or selects, it drops nothing.
  F->bCancel->Click();
  Application->ProcessMessages();
  PressAt(Grid, TPoint(Title.Left + 3, (Title.Top + Title.Bottom) / 2));
  EXPECT_FALSE(F->Visible());
}

TEST_F(FilterDropDownTest, TitleButtonShowsByItsDrawTimeAndAFilteredColumnAlways)
{
  Application->ProcessMessages();
  const TRect B = TitleButtonOf(Grid, "s_note");
  // How dark the button's place is.
  auto Ink = [&](const QImage& Image) {
    // Sums 255 minus the grey level over the button's rectangle: a white pixel adds 0 and a black
    // one 255, so a larger sum means more is drawn.
    Integer N = 0;
    for (Integer Y = B.Top; Y < B.Bottom; ++Y)
      for (Integer X = B.Left; X < B.Right; ++X)
        N += 255 - qGray(Image.pixel(X, Y));
    return N;
  };
  Grid->STFilter()->SetVisible(false);
  // The place with no button at all, the base that the later sums are compared with.
  const Integer Bare = Ink(dbgrid_test::GridSnapshot(Grid));
  Grid->STFilter()->SetVisible(true);
  const QImage Faint = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Faint, QStringLiteral("title_filter_button_faint.png"));
  const Integer Always = Ink(Faint);
  // The margin of 50 is less than one black pixel would add, so even a very pale button passes.
  EXPECT_GT(Always, Bare + 50) << "drawn faintly but drawn";

  Grid->STFilter()->SetFilterButtonDrawTime(fbdtWhenCellHotEh);
  const QImage Away = dbgrid_test::GridSnapshot(Grid);
  EXPECT_EQ(Ink(Away), Bare) << "no button while the mouse is elsewhere";
  // Moves the pointer onto the button without pressing, which is what makes the cell hot.
  dbgrid_test::SendGridMouse(Grid, QEvent::MouseMove, TPoint(B.Left + 2, B.Top + 2), Qt::NoButton, Qt::NoButton);
  const QImage Over = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Over, QStringLiteral("title_filter_button_hot.png"));
  EXPECT_GT(Ink(Over), Always + 200) << "over the button: drawn in full";

  // The pointer goes far down into the grid first. Otherwise the hot cell alone could explain the
  // button in the next picture.
  dbgrid_test::SendGridMouse(Grid, QEvent::MouseMove, TPoint(2, Grid->ClientHeight() - 30), Qt::NoButton, Qt::NoButton);
  // The condition is set but not applied: the picture needs a column that has a condition, not
  // fewer rows.
  Grid->Columns()->Columns(1)->STFilter()->SetExpressionStr(S("Cat"));
  Grid->Invalidate();
  const QImage Filtered = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Filtered, QStringLiteral("title_filter_button_filtered.png"));
  EXPECT_GT(Ink(Filtered), Always + 200) << "a filtered column always shows its funnel";
}

} // namespace

namespace {

// A press on one row of the check list, a drag over others, a release.
void DragRows(TDBGridFilterDropDownForm* F, Integer From, Integer To)
{
  // Events go straight to the list's widget. From and To are rows as shown, with select-all at 0,
  // and To may lie above From.
  TCustomListboxEh* L = F->FilterList();
  QWidget* W = L->Widget();
  auto At = [&](Integer Row) {
    const TRect R = L->CalcCellRect(0, Row);
    return QPointF(R.Left + 30, (R.Top + R.Bottom) / 2);
  };
  auto Send = [&](QEvent::Type Type, QPointF P, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent E(Type, P, W->mapToGlobal(P), Button, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
  };
  Send(QEvent::MouseButtonPress, At(From), Qt::LeftButton, Qt::LeftButton);
  const Integer Step = To >= From ? 1 : -1;
  // Visits each row after From up to and including To. From 5 to 2 the step is -1, so the moves
  // fall on rows 4, 3 and 2, and the loop stops at 1.
  for (Integer Row = From + Step; Row != To + Step; Row += Step)
    Send(QEvent::MouseMove, At(Row), Qt::NoButton, Qt::LeftButton);
  Send(QEvent::MouseButtonRelease, At(To), Qt::LeftButton, Qt::NoButton);
  Application->ProcessMessages();
}

TEST_F(FilterDropDownTest, DraggingOverRowsGivesThemTheOppositeOfThePressedRow)
{
  TDBGridFilterDropDownForm* F = DropDown("s_name");
  ASSERT_EQ(Rows(F).size(), 7);
  // Rows 1 to 3 are the values with indexes 0 to 2.
  DragRows(F, 1, 3);
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, true, true, false, false, false})) << "unchecked rows become checked";
  EXPECT_EQ(F->FSelectAllState, cbGrayed);
  // Rows 5 to 2 are the values 4 down to 1. Values 1 and 2 were already checked and stay so: the
  // pressed row's new state is given to the range, and rows are not toggled one by one.
  DragRows(F, 5, 2);
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, true, true, true, true, false}))
    << "the pressed row was unchecked: the range upwards is checked";
  DragRows(F, 2, 5);
  EXPECT_EQ(Checks(F), (std::vector<bool>{true, false, false, false, false, false}))
    << "a checked row pressed and dragged over three more unchecks all four";
  // One value of six is checked here, so select-all is grayed. The drag from it checks everything,
  // whereas a plain click on the grayed row in the search test clears everything.
  DragRows(F, 0, 6);
  EXPECT_EQ(Checks(F), std::vector<bool>(6, true)) << "from the select-all row: every value row";
  EXPECT_EQ(F->FSelectAllState, cbChecked);
  // The index of the pressed row is back at -1 after the release, so a later move does not go on
  // with this drag.
  EXPECT_EQ(F->FPopupListboxDownIndex, -1);
  EXPECT_TRUE(F->Visible()) << "the list stays open";
}

} // namespace
