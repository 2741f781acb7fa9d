// DBGridEhRowMovingTest.cpp: records dragged by their indicator within a
// memory table and in its tree view, the form's move handler asked on every
// move and once on the drop, the data scrolling under a mouse held past its
// edge, and the selection's auto-scroll steps, all on the test clock.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/dbgrid/DBGridEhFilterRow.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dbgrid_test;

namespace {

// Builds a table in memory, shows a grid over it and drives the grid with synthetic mouse events,
// then compares the record order read back through the grid with the order expected. MakeTable has
// to come before ShowGrid, which binds the source to the table, and the cell points can be asked
// for only once the grid stands on its form. The query test at the end lays out its own form and
// source instead, but shares the mouse helpers and the teardown.
class DBGridEhRowMovingTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    // An exception that reaches the application's handler fails the running test with its text.
    Application->OnException = [](TObject*, Exception& E) { ADD_FAILURE() << E.Message().toStdString(); };
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    // The form goes first and takes the grid it owns with it, while the source and the table the
    // grid is bound to still exist.
    delete Form;
    Form = nullptr;
    Source.reset();
    Table.reset();
    GuiTest::TearDown();
  }
  // Rows with ids 1..N; with Tree, the parents of the pairs given.
  void MakeTable(Integer N, const std::vector<std::pair<Integer, Integer>>& Parents = {})
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("parent"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->CreateDataSet();
    // The id equals the record's starting place, so an order read back later shows directly which
    // record went where.
    for (Integer I = 1; I <= N; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      // A row without a pair keeps its parent field unset and becomes a root of the tree.
      for (const auto& [Child, Parent] : Parents)
        if (Child == I)
          Table->FieldByName(S("parent"))->SetAsInteger(Parent);
      Table->FieldByName(S("s_name"))->SetAsString(S("Запись %1").arg(I));
      Table->Post();
    }
    // The tree is switched on after the rows are in, with both key fields named first; nodes start
    // expanded so that every record has a row to drag.
    if (!Parents.empty()) {
      Table->TreeList()->SetKeyFieldName(S("id"));
      Table->TreeList()->SetRefParentFieldName(S("parent"));
      Table->TreeList()->SetDefaultNodeExpanded(true);
      Table->TreeList()->SetActive(true);
    }
    // Appending leaves the table on its last record; the tests count from the first.
    Table->First();
  }
  void ShowGrid(TDBGridOptions Extra = {}, Integer Height = 300)
  {
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 420, Height + 20);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 400, Height);
    Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs} + Extra);
    // Record moving is added to the options the grid already has, whereas the plain options above
    // are replaced as a whole.
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghRecordMoving});
    for (const char* F : {"s_name", "id"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(150);
    }
    Grid->SetDataSource(Source.get());
    Form->Show();
    Grid->SetFocus();
    // Pending messages are worked off here so that the cell rectangles the tests ask for belong to
    // the shown grid.
    Application->ProcessMessages();
  }
  // Reads the ids through the grid's instant-read rows rather than by stepping the table, so a
  // test can still check the current record afterwards. Each row entered is left again at the end
  // of its pass, before the next one is entered.
  std::vector<Integer> Ids()
  {
    std::vector<Integer> Result;
    for (Integer Row = 0; Row < Grid->InstantReadRecordCount(); ++Row) {
      Grid->InstantReadEnterRow(Row);
      ScopeExit Leave([&] { Grid->InstantReadLeaveRow(); });
      Result.push_back(Table->FieldByName(S("id"))->AsInteger());
    }
    return Result;
  }
  // The indicator cell of a data row, and a point over a data row's cell.
  TPoint Indicator(Integer DataRow)
  {
    // Grid column 0 is the indicator, and DataRow counts from 0 below the title, so DataRow 1 is
    // the second record while the view is unscrolled.
    const TRect R = Grid->CalcCellRect(0, Grid->TopDataOffset() + DataRow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  TPoint Over(Integer DataRow, Integer X)
  {
    // Only the height comes from the cell; X is used as given, in the grid's client coordinates.
    const TRect R = Grid->CalcCellRect(1, Grid->TopDataOffset() + DataRow);
    return TPoint(X, (R.Top + R.Bottom) / 2);
  }
  void Press(TPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    // The cursor is set as well as the event's position, so that code reading either one sees the
    // same point.
    Mouse()->SetCursorPos(Grid->ClientToScreen(At));
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton, Mods);
  }
  void MoveTo(TPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Mouse()->SetCursorPos(Grid->ClientToScreen(At));
    // A move event names no button of its own; the left button appears only among those held down.
    SendGridMouse(Grid, QEvent::MouseMove, At, Qt::NoButton, Qt::LeftButton, Mods);
  }
  void Release(TPoint At, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton, Mods);
    Application->ProcessMessages();
  }
  void Drag(TPoint From, TPoint To, Qt::KeyboardModifiers Mods = Qt::NoModifier)
  {
    Press(From, Mods);
    // A first step of 5 pixels towards the target comes before the jump to it. When both points
    // are at the same height, as in a drop on the own row, the step goes up and the second move
    // comes back.
    MoveTo(TPoint(From.X, From.Y + (To.Y > From.Y ? 5 : -5)), Mods);
    MoveTo(To, Mods);
    Release(To, Mods);
  }

  TTestClock Clock;   // the grid's timer runs on it
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  // Owned by the test and deleted in TearDown, or earlier by a test whose dataset does not live
  // that long.
  TForm* Form = nullptr;
  // Owned by Form and never deleted by itself.
  TDBGridEh* Grid = nullptr;
};

TEST_F(DBGridEhRowMovingTest, ARecordDraggedByItsIndicatorMovesThere)
{
  MakeTable(8);
  ShowGrid();
  // Id 2 leaves row 1 and lands below id 5 on row 4. Dragged upwards, the next one, id 7 from row
  // 6, lands above the row it is dropped on instead.
  Drag(Indicator(1), Indicator(4));
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 3, 4, 5, 2, 6, 7, 8})) << "below the row it was dropped on";
  EXPECT_EQ(Grid->GridEhState(), dgsNormal);
  EXPECT_FALSE(Grid->DataRowMoveMarkVisible());
  Drag(Indicator(6), Indicator(0));
  EXPECT_EQ(Ids(), (std::vector<Integer>{7, 1, 3, 4, 5, 2, 6, 8})) << "above the row it was dropped on";
  // A drop on its own row, and a plain click, move nothing.
  Drag(Indicator(3), Over(3, 5));
  Press(Indicator(5));
  Release(Indicator(5));
  EXPECT_EQ(Ids(), (std::vector<Integer>{7, 1, 3, 4, 5, 2, 6, 8}));
  // In the order 7, 1, 3, 4, 5, 2 the row clicked, number 5, holds id 2.
  EXPECT_EQ(Table->FieldByName(S("id"))->AsInteger(), 2) << "the click made its row current";
}

TEST_F(DBGridEhRowMovingTest, TheFormsHandlerIsAskedOnEveryMoveAndOnceOnTheDrop)
{
  MakeTable(8);
  ShowGrid();
  std::vector<std::pair<Integer, bool>> Calls;
  // The handler takes the move over: its answer says whether the place is allowed, and the grid
  // does not move the records itself after a true.
  Grid->OnMoveRecords = [&](TCustomDBGridEh*, std::vector<TBookmark>& List, Integer ToRecNo, Integer Level,
                            bool CheckOnly) {
    EXPECT_EQ(List.size(), 1u);
    EXPECT_EQ(Level, -1) << "no tree";
    Calls.push_back({ToRecNo, CheckOnly});
    return ToRecNo != 4;   // the form refuses the fourth place
  };
  Press(Indicator(0));
  MoveTo(Over(0, 5));
  EXPECT_TRUE(Calls.empty()) << "a move of a few pixels is no drag yet";
  MoveTo(Over(2, 5));
  MoveTo(Over(3, 5));
  // Place 4 is data row 3; after its refusal the mark still lies on data row 2, the last place
  // accepted.
  EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset() + 2) << "the refused place leaves the mark";
  MoveTo(Over(5, 5));
  Release(Over(5, 5));
  // Places count from 1 and data rows from 0, so the move over row 2 asks for place 3. The drop
  // repeats the last place with CheckOnly false.
  const std::vector<std::pair<Integer, bool>> Expected{{3, true}, {4, true}, {6, true}, {6, false}};
  EXPECT_EQ(Calls, Expected);
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8})) << "the handler moved nothing";
}

TEST_F(DBGridEhRowMovingTest, WithRowSelectionOnlySelectedRowsAreDragged)
{
  MakeTable(8);
  ShowGrid({dgMultiSelect});
  // An unselected row's indicator starts a selection, not a move.
  Press(Indicator(1));
  EXPECT_NE(Grid->GridEhState(), dgsRowMoving);
  MoveTo(Indicator(3));
  Release(Indicator(3));
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(Grid->SelectedRows()->Count(), 3) << "rows 2 to 4 selected by the drag";
  // Ctrl on a selected row is no move either.
  Press(Indicator(2), Qt::ControlModifier);
  MoveTo(Indicator(6), Qt::ControlModifier);
  EXPECT_NE(Grid->GridEhState(), dgsRowMoving);
  Release(Indicator(6), Qt::ControlModifier);
  // The selection is rebuilt from records 2 and 3, which are data rows 1 and 2, so the drag below
  // starts on a selected row.
  Grid->SelectedRows()->Clear();
  Table->SetRecNo(2);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->SetRecNo(3);
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  // A plain drag of a selected row moves them all.
  Drag(Indicator(1), Indicator(6));
  // Ids 2 and 3 land below id 7 on row 6 and keep their order among themselves.
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 4, 5, 6, 7, 2, 3, 8}));
}

TEST_F(DBGridEhRowMovingTest, HeldBelowTheDataTheViewScrollsARowEveryTick)
{
  MakeTable(40);
  ShowGrid({}, 200);
  // With 40 records and fewer than 20 rows in view there is room for the five scroll steps below.
  ASSERT_LT(Grid->LastFullVisibleRow(), 20);
  Press(Indicator(1));
  MoveTo(Over(3, 20));
  ASSERT_EQ(Grid->GridEhState(), dgsRowMoving);
  EXPECT_EQ(Grid->GridTimer()->Interval(), 60u);
  const TPoint Below(20, Grid->ClientHeight() + 15);
  MoveTo(Below);
  // Taken with the mouse already below the edge, so each later value counts ticks alone: Top until
  // 59 ms have passed, Top + 1 at 60.
  const Integer Top = Grid->TopRow();
  for (Integer Tick = 1; Tick <= 5; ++Tick) {
    Clock.Advance(59);
    EXPECT_EQ(Grid->TopRow(), Top + Tick - 1) << "not before the 60 ms";
    Clock.Advance(1);
    EXPECT_EQ(Grid->TopRow(), Top + Tick) << "one row a tick";
    // The mark stays on the last full row while the records pass beneath it.
    EXPECT_EQ(Grid->MoveRowDest(), Grid->LastFullVisibleRow());
  }
  Release(Below);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  const std::vector<Integer> After = Ids();
  // The mark is a grid row, and taking off the title offset gives an index into the ids. Since the
  // record was dragged down, those it passed move up by one and it ends at exactly that index.
  const Integer Dest = Grid->MoveRowDest() - Grid->TopDataOffset();
  EXPECT_EQ(After[std::size_t(Dest)], 2) << "the record lands where the mark was";
}

// A popup or a modal box that opens during a move cancels it: the mark
// goes, the scrolling stops and nothing moves on the later release.
TEST_F(DBGridEhRowMovingTest, CancelModeEndsAMoveWithItsMarkAndTimer)
{
  MakeTable(40);
  ShowGrid({}, 200);
  const std::vector<Integer> Before = Ids();
  Press(Indicator(1));
  MoveTo(Over(3, 20));
  ASSERT_EQ(Grid->GridEhState(), dgsRowMoving);
  // Held below the edge, the move has its state, its mark and a running timer, so the cancel has
  // all three to clear.
  MoveTo(TPoint(20, Grid->ClientHeight() + 15));
  ASSERT_TRUE(Grid->GridTimer()->Enabled());
  ASSERT_TRUE(GetGridMoveLineEh()->Visible());
  Grid->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(Grid->GridEhState(), dgsNormal);
  EXPECT_FALSE(GetGridMoveLineEh()->Visible()) << "the move mark is hidden";
  EXPECT_FALSE(Grid->GridTimer()->Enabled()) << "the view stops scrolling";
  const Integer Top = Grid->TopRow();
  // More than three intervals of 60 ms, enough for a timer still running to show itself by
  // scrolling.
  Clock.Advance(200);
  EXPECT_EQ(Grid->TopRow(), Top);
  Release(Over(5, 20));
  EXPECT_EQ(Ids(), Before) << "the release after the cancel moves nothing";
}

TEST_F(DBGridEhRowMovingTest, InATreeTheMouseProposesTheLevel)
{
  // 1 { 2 { 3 }, 4 }, 5, 6
  MakeTable(6, {{2, 1}, {3, 2}, {4, 1}});
  ShowGrid();
  ASSERT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
  // The X values of the cases are measured from the left edge of the first data column.
  const Integer Left = Grid->CalcCellRect(1, Grid->TopDataOffset()).Left;
  Press(Indicator(5));   // record 6, level 1
  MoveTo(Over(5, Left + 4));
  MoveTo(Over(4, Left + 4));
  ASSERT_EQ(Grid->GridEhState(), dgsRowMoving);
  // Over a row above the dragged one the mark lies on its top edge.
  struct Case { Integer DataRow; Integer X; Integer Level; };
  // The mouse's X proposes a level, held between that of the row under the mark and one more than
  // that of the row before it. Over record 4, at level 2 and after record 3 at level 3, 4 pixels
  // still give 2, 60 give 3, and both 80 and 120 give 4.
  const Case Cases[] = {{4, 4, 1},  {4, 40, 2},  // over 5 (level 1), whose previous row is at level 2
                        {3, 4, 2},  {3, 40, 2}, {3, 60, 3}, {3, 80, 4}, {3, 120, 4},   // over 4: at most one deeper than 3
                        {1, 40, 2}, {1, 70, 2}};                     // 2: at most one deeper than 1
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.DataRow << " at " << C.X);
    MoveTo(Over(C.DataRow, Left + C.X));
    EXPECT_EQ(Grid->MoveRowDest(), Grid->TopDataOffset() + C.DataRow);
    EXPECT_EQ(Grid->MoveRowDestLevel(), C.Level);
  }
  // Dropped over 4 at 60 pixels: 6 goes into 3's place as a child of 2.
  MoveTo(Over(3, Left + 60));
  Release(Over(3, Left + 60));
  // At level 3 and directly after record 3, record 6 becomes its sibling, ahead of record 4.
  EXPECT_EQ(Ids(), (std::vector<Integer>{1, 2, 3, 6, 4, 5}));
  // Makes record 6 current, because the field below reads the current record.
  Table->Locate(S("id"), Variant(6), {});
  EXPECT_EQ(Table->FieldByName(S("parent"))->AsInteger(), 2);
}

TEST_F(DBGridEhRowMovingTest, SelectingPastTheEdgeScrollsAtLeastOneRecordAndNeverSpins)
{
  MakeTable(200);
  ShowGrid({dgMultiSelect, dgRowSelect}, 200);
  Press(Indicator(2));
  const TRect Data = Grid->DataRect();
  struct Case { Integer Below; Integer Records; Cardinal Interval; };
  // 30 pixels: min(30 / 6, 8) records, at the shortest interval allowed;
  // 6 pixels: one record every 110 ms; 2 pixels still moves a record.
  const Case Cases[] = {{30, 5, 10}, {6, 1, 110}, {2, 1, 170}, {80, 8, 10}};
  // The press made record 3 current; the four cases then lead to 8, 9, 10 and 18.
  Integer Expected = Table->RecNo();
  MoveTo(TPoint(60, Data.Bottom + 29));
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Below);
    // The bottom of the data lies just outside it, so that pixel counts as 1 past the edge and 30
    // past is Bottom + 29.
    MoveTo(TPoint(60, Data.Bottom + C.Below - 1));
    // Waiting for the timer's own interval lets one tick through, whichever distance set it; the
    // interval expected for this case is compared after that tick.
    Clock.Advance(Grid->GridTimer()->Interval());
    Expected += C.Records;
    EXPECT_EQ(Table->RecNo(), Expected);
    EXPECT_EQ(Grid->GridTimer()->Interval(), C.Interval);
    ASSERT_TRUE(Grid->GridTimer()->Enabled());
  }
  // Records 3 to 18 are 16 rows, which is Expected - 2.
  EXPECT_EQ(Grid->SelectedRows()->Count(), Expected - 2) << "the records passed are selected";
  MoveTo(TPoint(60, Data.Bottom - 5));
  // The timer is not expected to stop at the move itself: one more tick may run and find the mouse
  // inside.
  Clock.Advance(Grid->GridTimer()->Interval());
  EXPECT_FALSE(Grid->GridTimer()->Enabled()) << "back inside the data the timer stops";
  Release(TPoint(60, Data.Bottom - 5));
}

// A query's order is the server's: a form that keeps its own order column
// moves records through the handler registered for its dataset class.
class TOrderColumnFeatures : public TDatasetFeaturesEh {
public:
  explicit TOrderColumnFeatures(TADOConnection* ADb) : Db(ADb) {}
  // Left empty because the order comes from the query's own ORDER BY.
  void ApplySorting(TCustomDBGridEh*, TDataSet*, bool) override {}
  bool MoveRecords(TCustomDBGridEh*, TDataSet* DataSet, std::vector<TBookmark>& BookmarkList, Integer ToRecNo,
                   Integer TreeLevel, bool CheckOnly) override
  {
    // Noted before the early return, so that questions and real moves both show up in the list.
    Calls.push_back({ToRecNo, CheckOnly});
    EXPECT_EQ(TreeLevel, -1);
    if (CheckOnly)
      return true;
    // The ids in the query's order, the moved one taken out and put back at ToRecNo.
    std::vector<Integer> Order;
    // The walk below moves the dataset's current record, so its place is kept and restored before
    // the requery.
    const TBookmark Here = DataSet->GetBookmark();
    // Only the first bookmark is used: this handler moves one record per call.
    DataSet->SetBookmark(BookmarkList.front());
    const Integer Moved = DataSet->FieldByName(S("id"))->AsInteger();
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
      if (DataSet->FieldByName(S("id"))->AsInteger() != Moved)
        Order.push_back(DataSet->FieldByName(S("id"))->AsInteger());
    // ToRecNo is the place in the finished order, counted from 1. Taking 2 out of 1 to 8 leaves 1,
    // 3, 4, 5, 6, 7, 8, and place 5 is index 4, between 5 and 6. It must lie from 1 to one past
    // the ids left.
    Order.insert(Order.begin() + (ToRecNo - 1), Moved);
    // Every row is numbered anew from 1, so no gaps or equal order values remain.
    for (std::size_t I = 0; I < Order.size(); ++I)
      Db->Execute(S("update mv_part set n_order = %1 where id = %2").arg(I + 1).arg(Order[I]));
    DataSet->SetBookmark(Here);
    // The new numbers are only on the server until the query is run again. The cast needs the
    // dataset to be a TADOQuery, although the handler is registered for its base class.
    static_cast<TADOQuery*>(DataSet)->Requery();
    return true;
  }
  // Not owned; the connection must outlive the handler's last move.
  TADOConnection* Db;
  std::vector<std::pair<Integer, bool>> Calls;
};

TEST_F(DBGridEhRowMovingTest, AQueryMovesItsRecordsThroughItsDatasetHandler)
{
  // Order numbers start equal to the ids, so the query first shows 1 to 8.
  ExecAll({"drop table if exists mv_part",
           "create table mv_part (id int4 primary key, n_order int4, s_name varchar(20))",
           "insert into mv_part select g, g, 'Запись ' || g from generate_series(1, 8) g"});
  std::unique_ptr<TADOConnection> Db = axisgrid_test::OpenTestConnection();
  auto Features = std::make_shared<TOrderColumnFeatures>(Db.get());
  RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), Features);
  // The registration is shared by the whole process, so the standard handler is put back even when
  // an ASSERT leaves the test early.
  ScopeExit Restore([] { RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh()); });
  TADOQuery Query(nullptr);
  Query.SetConnection(Db.get());
  // The order column sorts the rows without being selected, so the handler has to write it by SQL
  // rather than through the dataset.
  Query.SQL()->SetText(S("select id, s_name from mv_part order by n_order"));
  Query.Open();
  Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(&Query);
  Form = new TForm(Application, 0);
  Form->SetBounds(0, 0, 420, 320);
  Grid = new TDBGridEh(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(8, 8, 400, 300);
  Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghRecordMoving});
  Grid->SetDataSource(Source.get());
  Form->Show();
  Grid->SetFocus();
  Application->ProcessMessages();
  Query.SetRecNo(3);
  Application->ProcessMessages();

  Drag(Indicator(1), Indicator(4));
  ASSERT_FALSE(Features->Calls.empty());
  EXPECT_EQ(Features->Calls.back(), std::make_pair(Integer(5), false)) << "asked once to move, to the fifth place";
  // The bound leaves out the last call, which is the drop.
  for (std::size_t I = 0; I + 1 < Features->Calls.size(); ++I)
    EXPECT_TRUE(Features->Calls[I].second) << "every move before the drop only asks";
  // Read from the server, this shows the move was stored; the walk through the query below shows
  // it was fetched back.
  EXPECT_EQ(axisgrid_test::Stored("select string_agg(id::text, ',' order by n_order) from mv_part"), "1,3,4,5,2,6,7,8");
  std::vector<Integer> Shown;
  for (Query.First(); !Query.Eof(); Query.Next())
    Shown.push_back(Query.FieldByName(S("id"))->AsInteger());
  EXPECT_EQ(Shown, (std::vector<Integer>{1, 3, 4, 5, 2, 6, 7, 8})) << "the grid shows the server's new order";
  Features->Calls.clear();
  // Without a handler that can, a query's rows stay as they are.
  RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh());
  Drag(Indicator(0), Indicator(3));
  EXPECT_EQ(axisgrid_test::Stored("select string_agg(id::text, ',' order by n_order) from mv_part"), "1,3,4,5,2,6,7,8");
  // The query is local and is gone before TearDown runs, so the form and the source bound to it
  // are removed here.
  delete Form;
  Form = nullptr;
  Source.reset();
}

} // namespace
