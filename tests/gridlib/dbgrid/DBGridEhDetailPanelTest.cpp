// DBGridEhDetailPanelTest.cpp: the panel a data grid opens under its current
// row, holding a second grid over a detail query of the test server: opened
// by the keys and by its sign, its controls taking the focus and giving it
// back, the grid scrolling with it open, its size rules and its vetoes.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

using namespace dbgrid_test;

namespace {

// Thirty groups, each with one part more than its number modulo four.
void MakeDetailTables()
{
  // The statements run in this order because dp_part refers to dp_group: the child table is
  // dropped first and created second. A part's id is its group's number times ten plus k, and
  // since k stops at 3 no two groups share an id. Group 3 gets k = 0..3, so parts 30 to 33; group
  // 4 gets only k = 0, so part 40; group 5 gets 50 and 51. The tests' expected id lists come from
  // this rule.
  ExecAll({
    "drop table if exists dp_part",
    "drop table if exists dp_group",
    "create table dp_group (id int4 primary key, s_name varchar(40) not null)",
    "create table dp_part (id int4 primary key, group_id int4 not null references dp_group(id),"
    " s_name varchar(40), n_qty int4)",
    "insert into dp_group select g, 'Группа ' || g from generate_series(1, 30) g",
    "insert into dp_part select g * 10 + k, g, 'Деталь ' || g || '.' || k, k"
    " from generate_series(1, 30) g, generate_series(0, 3) k where k <= g % 4",
  });
}

// A master and detail pair on one form. A move in Groups fires AfterScroll, which reruns Parts for
// the new group, and Inner shows the result on the panel of Grid. Tests drive Grid by keys, mouse
// or properties, then compare the panel's bounds and the two datasets with what they expect.
class DBGridEhDetailPanelTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    MakeDetailTables();
    // An exception that reaches the application's handler would not fail a test by itself, so it
    // is turned into a test failure here.
    Application->OnException = [](TObject*, Exception& E) { ADD_FAILURE() << E.Message().toStdString(); };
    Db = OpenTestConnection();
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 560, 420);
    Groups = new TADOQuery(Form);
    // The queries hold a bare pointer to the connection, so Db has to outlive the form that owns
    // them.
    Groups->SetConnection(Db.get());
    Groups->SQL()->SetText(S("select id, s_name from dp_group order by id"));
    Parts = new TADOQuery(Form);
    Parts->SetConnection(Db.get());
    Parts->SQL()->SetText(S("select id, s_name, n_qty from dp_part where group_id = :gid order by id"));
    GroupsSource = new TDataSource(Form);
    GroupsSource->SetDataSet(Groups);
    PartsSource = new TDataSource(Form);
    PartsSource->SetDataSet(Parts);
    // The form keeps the detail query on the master's record.
    Groups->AfterScroll = [this](TDataSet*) { RequeryParts(); };

    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 540, 400);
    // With editing off, no cell editor comes between the grid and the focus, which the tests check
    // on the grid itself.
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
    for (const char* F : {"id", "s_name"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      // The first letter tells the two fields apart: "id" gets 60 pixels, "s_name" gets 200.
      C->SetWidth(F[0] == 'i' ? 60 : 200);
    }
    Grid->SetDataSource(GroupsSource);
    Grid->RowDetailPanel()->SetActive(true);
    // The tests count on this height: an open row is expected to be its normal height plus 100.
    Grid->RowDetailPanel()->SetHeight(100);

    // The second grid stands on the panel.
    Inner = new TDBGridEh(Form);
    Inner->SetName(S("InnerGrid"));
    // The form owns the inner grid but the panel is its parent, so it is shown, hidden and moved
    // together with the panel.
    Inner->SetParent(Grid->RowDetailData());
    Inner->SetAlign(alClient);
    Inner->SetDataSource(PartsSource);
    Inner->SetOptions(Inner->Options() - TDBGridOptions{dgEditing});

    Groups->Open();
    // Groups has to be open first, because the detail query takes its parameter from the current
    // group. The direct call loads the first group's parts without relying on the scroll event.
    RequeryParts();
    Form->Show();
    Grid->SetFocus();
    Application->ProcessMessages();
  }
  // Deleting the form frees the queries, sources and grids it owns. Db is released later, with the
  // fixture, so the queries are gone before their connection.
  void TearDown() override
  {
    Application->OnException = nullptr;
    delete Form;
    Form = nullptr;
    GuiTest::TearDown();
  }
  void RequeryParts()
  {
    // The query is closed before its parameter changes and opened again after, so the new group's
    // number takes effect. Parts then stands on its first row, and any earlier position in it is
    // lost.
    Parts->Close();
    Parts->Parameters()->ParamByName(S("gid"))->SetValue(Groups->FieldByName(S("id"))->AsInteger());
    Parts->Open();
  }
  void Key(int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    // The key goes to whichever control has the focus at that moment, so the same helper drives
    // the outer grid, the inner grid or an edit on the panel. Messages are then processed so that
    // the effects are in place before the test looks.
    gui_test::Key(FocusedControl(), QtKey, Mods);
    Application->ProcessMessages();
  }
  TWinControl* FocusedControl()
  {
    TWinControl* C = FindControl(GetFocus());
    // When no control of the program has the focus, the key goes to the outer grid.
    return C ? C : Grid;
  }
  void Click(TPoint At)
  {
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    // On release the left button is the one that changed but is no longer held, hence the
    // different last argument.
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
    Application->ProcessMessages();
  }
  // The middle of the detail sign of a data row (left of the first column).
  TPoint SignAt(Integer GridRow)
  {
    const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(0), GridRow);
    // The height used is that of an ordinary row, not of R: an open row is taller by the panel,
    // and the middle of R would fall on the panel instead of the sign. The same point therefore
    // works for opening and for closing. Across, 9 is half of the 18 pixels that the panel leaves
    // free for the sign.
    return TPoint(R.Left + 9, R.Top + Grid->StdDefaultRowHeight() / 2);
  }
  // These bounds are in the coordinates of the panel's parent, and the tests compare them directly
  // with the grid's cell rectangles.
  TRect PanelRect() { return Grid->RowDetailData()->BoundsRect(); }
  Integer CurrentGroup() { return Groups->FieldByName(S("id"))->AsInteger(); }
  // Reads the ids by walking the Parts dataset, not the painted rows. This moves the cursor and
  // leaves it on the first part, so a test that cares about the position in Parts has to check it
  // before calling this or start again from the first row.
  std::vector<Integer> InnerIds()
  {
    std::vector<Integer> Ids;
    for (Parts->First(); !Parts->Eof(); Parts->Next())
      Ids.push_back(Parts->FieldByName(S("id"))->AsInteger());
    Parts->First();
    return Ids;
  }
  QImage Snapshot()
  {
    Application->ProcessMessages();
    return Form->Widget()->grab().toImage();
  }

  std::unique_ptr<TADOConnection> Db;
  // The form is deleted in TearDown; the pointers below it are to components it owns, and none of
  // them may be deleted twice.
  TForm* Form = nullptr;
  TADOQuery* Groups = nullptr;
  TADOQuery* Parts = nullptr;
  TDataSource* GroupsSource = nullptr;
  TDataSource* PartsSource = nullptr;
  TDBGridEh* Grid = nullptr;
  TDBGridEh* Inner = nullptr;
};

// Follows one height through the limits: 10 is raised to 40, 300 is cut to 200, 100 is accepted,
// and then a minimum of 150 lifts it to 150.
TEST_F(DBGridEhDetailPanelTest, HeightClampsAndAssignCopiesOnlyActive)
{
  TRowDetailPanelEh* P = Grid->RowDetailPanel();
  P->SetMinHeight(40);
  P->SetHeight(10);
  EXPECT_EQ(P->Height(), 40) << "below the minimum";
  P->SetMaxHeight(200);
  P->SetHeight(300);
  EXPECT_EQ(P->Height(), 200) << "above the maximum";
  P->SetHeight(100);
  P->SetMinHeight(150);
  EXPECT_EQ(P->Height(), 150) << "a new minimum raises the height";

  TDBGridEh Other(nullptr);
  Other.RowDetailPanel()->SetHeight(77);
  Other.RowDetailPanel()->SetWidth(300);
  // The fixture made this panel active and the other one never was, so the copy turns it off. The
  // other's height of 77 and width of 300 must not come across.
  Grid->RowDetailPanel()->Assign(Other.RowDetailPanel());
  EXPECT_FALSE(P->Active()) << "the other's panel is not active";
  EXPECT_EQ(P->Height(), 150) << "nothing else is copied";
  EXPECT_EQ(P->Width(), 0);
}

TEST_F(DBGridEhDetailPanelTest, CtrlDownOpensThePanelUnderTheRowAndFocusGoesInAndBack)
{
  Groups->SetRecNo(3);
  Application->ProcessMessages();
  // The row's place and height are taken before the panel opens, as the measure for what opening
  // adds.
  const Integer Row = Grid->Row();
  const TRect Cell = Grid->CalcCellRect(Grid->DataColToGridCol(0), Row);
  const Integer Normal = Grid->RowHeights(Row);
  Key(Qt::Key_Down, Qt::ControlModifier);
  ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
  EXPECT_EQ(CurrentGroup(), 3) << "opening moves no record";
  EXPECT_TRUE(Grid->RowDetailData()->Visible());
  EXPECT_EQ(Grid->RowHeights(Row), Normal + 100) << "the row makes room for the panel";
  EXPECT_EQ(PanelRect().Top, Cell.Top + Normal) << "right under the row's own part";
  EXPECT_EQ(PanelRect().Left, Cell.Left + 18) << "past the sign";
  EXPECT_EQ(PanelRect().Height(), 100);
  EXPECT_EQ(PanelRect().Right, Grid->HorzAxis()->GetRolInClientBoundary() - Grid->GridLineWidth())
    << "a width of 0 reaches the data area's right edge";
  EXPECT_TRUE(Inner->Focused()) << "its control takes the focus";
  EXPECT_EQ(InnerIds(), (std::vector<Integer>{30, 31, 32, 33})) << "the detail rows of the third group";

  // Inside the inner grid the keys are its own; Ctrl+Up gives the focus back.
  Key(Qt::Key_Down);
  EXPECT_TRUE(Inner->Focused());
  // The inner grid started on part 30, where InnerIds left it, so one Down leads to 31.
  EXPECT_EQ(Parts->FieldByName(S("id"))->AsInteger(), 31);
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_TRUE(Grid->Focused()) << "Ctrl+Up returns to the grid";
  EXPECT_TRUE(Grid->RowDetailPanel()->Visible()) << "the panel stays open";

  // Down with the panel open goes into it again, not to the next record.
  Key(Qt::Key_Down);
  EXPECT_TRUE(Inner->Focused());
  EXPECT_EQ(CurrentGroup(), 3);
  // The focus has to be back in the outer grid, or the minus key would go to the inner one.
  Key(Qt::Key_Up, Qt::ControlModifier);
  // The keypad's minus closes it; the row takes its own height again.
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible());
  EXPECT_FALSE(Grid->RowDetailData()->Visible());
  EXPECT_EQ(Grid->RowHeights(Row), Normal);
  Key(Qt::Key_Down);
  EXPECT_EQ(CurrentGroup(), 4) << "a closed panel lets Down move on";
}

TEST_F(DBGridEhDetailPanelTest, SignClickMovesToTheRowAndToggles)
{
  // Four rows below the first data row is the fifth record, group 5, and 5 % 4 = 1 gives it two
  // parts.
  const Integer Row = Grid->TopDataOffset() + 4;
  Click(SignAt(Row));
  EXPECT_EQ(CurrentGroup(), 5) << "the click moves to the row of the sign";
  EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
  EXPECT_EQ(InnerIds(), (std::vector<Integer>{50, 51}));
  EXPECT_TRUE(Grid->Focused()) << "a click leaves the focus in the grid";
  const QImage Image = Snapshot();
  const QString Path = QDir::temp().filePath(S("detail-panel-open.png"));
  Image.save(Path);
  Click(SignAt(Row));
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible()) << "a second click closes it";

  // A row that the form says has no panel: the click selects the cell.
  Grid->OnCheckRowHaveDetailPanel = [this](TCustomDBGridEh*, bool& Have) { Have = CurrentGroup() != 7; };
  // Six rows below the first is group 7, the one the handler refuses. The handler gets no row
  // number; it answers from the record Groups stands on when it is asked.
  Click(SignAt(Grid->TopDataOffset() + 6));
  EXPECT_EQ(CurrentGroup(), 7);
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible());
}

TEST_F(DBGridEhDetailPanelTest, VetoesAndEmptyDataKeepItClosed)
{
  Grid->OnRowDetailPanelShow = [](TCustomDBGridEh*, bool& CanShow) { CanShow = false; };
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible()) << "the form refused";
  EXPECT_TRUE(Grid->Focused());
  // The refusal is lifted so that the panel can open and the veto on hiding can be tried on its
  // own.
  Grid->OnRowDetailPanelShow = nullptr;
  Grid->RowDetailPanel()->SetVisible(true);
  ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
  Grid->OnRowDetailPanelHide = [](TCustomDBGridEh*, bool& CanHide) { CanHide = false; };
  Grid->RowDetailPanel()->SetVisible(false);
  EXPECT_TRUE(Grid->RowDetailPanel()->Visible()) << "the form keeps it open";
  Grid->OnRowDetailPanelHide = nullptr;
  // Closes the panel for real, so that the last check starts from a closed one.
  Grid->RowDetailPanel()->SetVisible(false);

  Groups->Close();
  // The ids run from 1 to 30, so this query opens with no rows: the dataset is active but empty.
  Groups->SQL()->SetText(S("select id, s_name from dp_group where id < 0"));
  Groups->Open();
  Grid->RowDetailPanel()->SetVisible(true);
  EXPECT_FALSE(Grid->RowDetailPanel()->Visible()) << "no record, no panel";
}

// An open panel shuts when the data goes (closed, filtered to nothing) even
// if the form would keep it, and does not come back with the data.
TEST_F(DBGridEhDetailPanelTest, DataResetShutsThePanelForGood)
{
  // The veto stays in force for the whole test, so a panel that shuts here was shut by the loss of
  // data and not by an ordinary hide.
  Grid->OnRowDetailPanelHide = [](TCustomDBGridEh*, bool& CanHide) { CanHide = false; };
  // Reset takes the records away and Back returns them; Name only labels a failure.
  struct TCase {
    const char* Name;
    std::function<void()> Reset;
    std::function<void()> Back;
  };
  // The two cases differ in the dataset's state: in the first it is inactive, in the second it
  // stays open with no record to show.
  const std::vector<TCase> Cases = {
    {"closed", [&] { Groups->Close(); }, [&] { Groups->Open(); }},
    {"filtered to nothing",
     [&] { Groups->SetFilter(S("id < 0")); Groups->SetFilteredValue(true); },
     [&] { Groups->SetFilteredValue(false); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The second round also shows that a panel shut by a reset can still be opened on request.
    Grid->RowDetailPanel()->SetVisible(true);
    Application->ProcessMessages();
    ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
    C.Reset();
    Application->ProcessMessages();
    EXPECT_FALSE(Grid->RowDetailPanel()->Visible());
    EXPECT_FALSE(Grid->RowDetailData()->Visible()) << "no detail under an empty grid";
    C.Back();
    Application->ProcessMessages();
    EXPECT_FALSE(Grid->RowDetailPanel()->Visible()) << "it does not reopen by itself";
    EXPECT_FALSE(Grid->RowDetailData()->Visible());
  }
}

TEST_F(DBGridEhDetailPanelTest, NearTheBottomTheViewScrollsJustEnough)
{
  // The last row in view: opening scrolls the buffer so the panel shows,
  // and the row's top stays inside the data area.
  const Integer Visible = Grid->DataLink()->RecordCount();
  // From the first record this goes to the last one already in view, so the view has not scrolled
  // yet; the assertion below makes sure of that.
  Groups->MoveBy(Visible - 1);
  Application->ProcessMessages();
  ASSERT_EQ(Grid->Row(), Grid->TopDataOffset() + Visible - 1);
  Grid->RowDetailPanel()->SetVisible(true);
  Application->ProcessMessages();
  // Group ids equal record numbers, so this says that the scrolling changed no current record.
  EXPECT_EQ(CurrentGroup(), Visible);
  const TRect Cell = Grid->CalcCellRect(Grid->DataColToGridCol(0), Grid->Row());
  EXPECT_GE(Cell.Top, Grid->VertAxis()->FixedBoundary()) << "the row stays in view";
  EXPECT_LE(PanelRect().Bottom, Grid->VertAxis()->ContraStart()) << "the whole panel shows";
  EXPECT_EQ(PanelRect().Height(), 100);
  EXPECT_LT(Grid->DataLink()->RecordCount(), Visible) << "fewer records fit while the row is taller";
}

TEST_F(DBGridEhDetailPanelTest, TheGridScrollsWithThePanelOpen)
{
  Grid->RowDetailPanel()->SetVisible(true);
  Application->ProcessMessages();
  // Height of a data row without the panel, and so also the distance from the current row's top to
  // the panel.
  const Integer Normal = Grid->StdDefaultRowHeight() + 1;
  for (Integer Step = 1; Step <= 25; ++Step) {
    Groups->Next();
    Application->ProcessMessages();
    SCOPED_TRACE(Step);
    ASSERT_TRUE(Grid->RowDetailData()->Visible());
    const TRect Cell = Grid->CalcCellRect(Grid->DataColToGridCol(0), Grid->Row());
    EXPECT_EQ(PanelRect().Top, Cell.Top + Normal) << "the panel follows the current row";
    EXPECT_LE(PanelRect().Bottom, Grid->VertAxis()->ContraStart());
    // Checked after each move, so a row that the current record has just left must have given up
    // its extra height.
    for (Integer R = Grid->TopDataOffset(); R < Grid->RowCount(); ++R) {
      if (R != Grid->Row()) {
        EXPECT_EQ(Grid->RowHeights(R), Normal) << "only the current row is tall, row " << R;
      }
    }
  }
  // Twenty-five moves from group 1 end on group 26, and 26 % 4 = 2 gives it three parts.
  EXPECT_EQ(CurrentGroup(), 26);
  EXPECT_EQ(InnerIds(), (std::vector<Integer>{260, 261, 262})) << "the inner grid shows the current group";
  // Wider columns: a panel of width 0 follows them.
  Grid->Columns()->Columns(1)->SetWidth(120);
  Application->ProcessMessages();
  EXPECT_EQ(PanelRect().Right, Grid->HorzAxis()->GetRolInClientBoundary() - Grid->GridLineWidth());
}

TEST_F(DBGridEhDetailPanelTest, HeightZeroFillsDownToTheFootersAndTheBarSizesIt)
{
  Grid->SetFooterRowCount(1);
  Grid->RowDetailPanel()->SetVisible(true);
  // More than the whole 400 pixel grid can hold, so the panel has to be cut to the room above the
  // footer.
  Grid->RowDetailPanel()->SetHeight(1000);
  Application->ProcessMessages();
  EXPECT_EQ(PanelRect().Bottom, Grid->VertAxis()->ContraStart()) << "cut at the footer rows";

  Grid->RowDetailPanel()->SetHeight(100);
  // Sizing by mouse is switched on here, and the panel then reserves a strip for the bar.
  Grid->RowDetailPanel()->SetVertSizing(true);
  Application->ProcessMessages();
  TRowDetailPanelControlEh* Panel = Grid->RowDetailData();
  const TRect Bar = Panel->SizingBarRect();
  ASSERT_EQ(Bar.Height(), 8);
  EXPECT_LE(Inner->BoundsRect().Bottom, Bar.Top) << "the children stay above the bar";
  // Dragging the bar down by 30 pixels makes the panel 30 pixels higher.
  const Integer Y = (Bar.Top + Bar.Bottom) / 2;
  // The press has to land on the bar, so Y is its middle; the move and the release are both 30
  // pixels lower. Starting from a height of 100, the drag ends at 130, and the row grows by the
  // same amount.
  Panel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, Word(Y)));
  Panel->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(20, Word(Y + 30)));
  Panel->Perform(WM_LBUTTONUP, 0, MakeLParam(20, Word(Y + 30)));
  Application->ProcessMessages();
  EXPECT_EQ(Grid->RowDetailPanel()->Height(), 130);
  EXPECT_EQ(Grid->RowHeights(Grid->Row()), Grid->StdDefaultRowHeight() + 1 + 130);
}

TEST_F(DBGridEhDetailPanelTest, TheActiveControlTakesTheFocusUntilItGoes)
{
  auto* Note = new TEdit(Form);
  Note->SetParent(Grid->RowDetailData());
  Note->SetAlign(alBottom);
  Grid->RowDetailPanel()->SetActiveControl(Note);
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_TRUE(Note->Focused()) << "the panel's own choice";
  Key(Qt::Key_Up, Qt::ControlModifier);
  ASSERT_TRUE(Grid->Focused());
  // Deleted while the outer grid has the focus, so this tests only that the panel drops its
  // pointer. Kept, it would dangle and the next Down would try to focus a freed control.
  delete Note;
  EXPECT_EQ(Grid->RowDetailPanel()->ActiveControl(), nullptr) << "a control that goes is forgotten";
  Key(Qt::Key_Down);
  // With the edit gone, the inner grid is the only control this test has left on the panel.
  EXPECT_TRUE(Inner->Focused()) << "then the first tab stop";
}

// The message's result tells who dealt with it: 1 means the panel took it, and 0 that it is left
// for others.
TEST_F(DBGridEhDetailPanelTest, WithoutParentPopupMenuNoGridMenuOverThePanel)
{
  Grid->RowDetailPanel()->SetVisible(true);
  Application->ProcessMessages();
  Grid->RowDetailPanel()->SetParentPopupMenu(false);
  EXPECT_EQ(Grid->RowDetailData()->Perform(WM_CONTEXTMENU, 0, 0), 1) << "swallowed by the panel";
  Grid->RowDetailPanel()->SetParentPopupMenu(true);
  EXPECT_EQ(Grid->RowDetailData()->Perform(WM_CONTEXTMENU, 0, 0), 0) << "handed on";
}

} // namespace
