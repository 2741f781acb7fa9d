// The grid's selection over a query of the test server: records extended
// by Shift and the keys, rectangles and columns, the kinds it passes
// through, and what a form reads from SelectedRows after the records were
// re-sorted or deleted.
#include "tests/gridlib/dbgrid/DBGridKeysTestSupport.h"

#include <set>

namespace {

using dbgrid_keys_test::KeysTest;
using dbgrid_keys_test::MultiSelectOptions;
using dbgrid_keys_test::RowSelectOptions;

using SelectionTest = KeysTest;

std::vector<Integer> Ids(std::initializer_list<Integer> L) { return std::vector<Integer>(L); }

// Shift steps over records in a row-select grid: the anchor, the rows the
// steps pass, and the way back toward the anchor.
TEST_F(SelectionTest, ShiftStepsOverRecords)
{
  struct Step { int Key; int Times; Qt::KeyboardModifiers Mods; };
  struct Case {
    const char* Name;
    bool ClearSelection;            // dghClearSelection
    std::vector<Integer> Preselected;
    Integer StartId;
    std::vector<Step> Steps;
    std::vector<Integer> Expected;  // in the order shown
  };
  const Case Cases[] = {
      {"Shift+Down x3 then Shift+Up keeps the anchor and the two below", true, {}, 3,
       {{Qt::Key_Down, 3, Qt::ShiftModifier}, {Qt::Key_Up, 1, Qt::ShiftModifier}}, Ids({3, 4, 5})},
      {"back past the anchor selects upward from it", true, {}, 5,
       {{Qt::Key_Down, 2, Qt::ShiftModifier}, {Qt::Key_Up, 4, Qt::ShiftModifier}}, Ids({3, 4, 5})},
      {"a step without Shift ends and clears it", true, {}, 3,
       {{Qt::Key_Down, 3, Qt::ShiftModifier}, {Qt::Key_Down, 1, Qt::NoModifier}}, Ids({})},
      {"a plain step keeps the selection without clearing on move", false, {2}, 3,
       {{Qt::Key_Down, 1, Qt::NoModifier}}, Ids({2})},
      {"anti-selection from a selected row unselects the rows passed", false, {3, 4, 5, 6}, 3,
       {{Qt::Key_Down, 2, Qt::ShiftModifier}}, Ids({6})},
      {"Ctrl+Shift+End selects to the last record", true, {}, 8,
       {{Qt::Key_End, 1, Qt::ShiftModifier | Qt::ControlModifier}}, Ids({8, 9, 10})},
      {"Ctrl+Shift+Home selects to the first record", true, {}, 3,
       {{Qt::Key_Home, 1, Qt::ShiftModifier | Qt::ControlModifier}}, Ids({1, 2, 3})},
      {"Shift+PgDn selects a page from the anchor", true, {}, 1,
       {{Qt::Key_PageDown, 1, Qt::ShiftModifier}}, Ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(RowSelectOptions, C.ClearSelection ? "" : "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghDialogFind]\n");
    for (Integer Id : C.Preselected) {
      GoToId(Id);
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    GoToId(C.StartId);
    Application->ProcessMessages();
    for (const Step& S : C.Steps)
      Press(S.Key, S.Times, S.Mods);
    EXPECT_EQ(SelectedIds(), C.Expected);
    EXPECT_EQ(Grid->Selection()->SelectionType(), C.Expected.empty() ? gstNon : gstRecordBookmarks);
    delete Form;
    Form = nullptr;
  }
}

// Shift with the arrows in a grid of cells makes a rectangle between the
// first cell and the current one; corners that meet are no selection.
TEST_F(SelectionTest, ShiftArrowsMakeARectangle)
{
  Open(MultiSelectOptions);
  GoToId(2);
  Application->ProcessMessages();
  Press(Qt::Key_Down, 2, Qt::ShiftModifier);
  Press(Qt::Key_Right, 1, Qt::ShiftModifier);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(Grid->SelectedIndex(), 1);

  std::set<std::pair<Integer, Integer>> Selected;   // (id, data column)
  for (Parts->First(); !Parts->Eof(); Parts->Next())
    for (Integer Col = 0; Col < Grid->Columns()->Count(); ++Col)
      if (Grid->Selection()->DataCellSelected(Col, Parts->Bookmark()))
        Selected.insert({CurrentId(), Col});
  const std::set<std::pair<Integer, Integer>> Expected{{2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}};
  EXPECT_EQ(Selected, Expected);
  GoToId(4);
  Application->ProcessMessages();

  // The cells painted as selected are the rectangle's.
  const TGridRect R = Grid->Selection()->SelectionToGridRect();
  EXPECT_EQ(R.Left, Grid->DataColToGridCol(0));
  EXPECT_EQ(R.Right, Grid->DataColToGridCol(1));
  EXPECT_EQ(R.Bottom - R.Top, 2);
  EXPECT_TRUE(Grid->IsCellSelected(R.Left, R.Top));
  EXPECT_FALSE(Grid->IsCellSelected(R.Right + 1, R.Top));

  // Back to the first cell: one cell is no rectangle.
  Press(Qt::Key_Up, 2, Qt::ShiftModifier);
  Press(Qt::Key_Left, 1, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

// The kinds a selection passes through, and the change events on the way.
TEST_F(SelectionTest, KindsAndChangeEvents)
{
  Open(MultiSelectOptions);
  int Changes = 0;
  Grid->OnSelectionChanged = [&](TObject*) { ++Changes; };
  std::vector<std::pair<TListNotification, Integer>> Items;
  Grid->OnSelectedRowsItemChanged = [&](TCustomDBGridEh*, const TBookmark&, TListNotification Action) {
    Items.push_back({Action, CurrentId()});
  };
  TDBGridEhSelection* Sel = Grid->Selection();

  GoToId(2);
  Sel->Rect()->Select(0, Parts->Bookmark(), false);
  GoToId(3);
  Sel->Rect()->Select(2, Parts->Bookmark(), true);
  EXPECT_EQ(Sel->SelectionType(), gstRectangle);
  const int AfterRect = Changes;
  EXPECT_GT(AfterRect, 0);

  // The first record selected replaces the rectangle.
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  EXPECT_EQ(Sel->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(Sel->Rect()->Anchor().Col, -1);
  EXPECT_GT(Changes, AfterRect);
  // Removing the last one leaves nothing.
  Grid->SelectedRows()->SetCurrentRowSelected(false);
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  EXPECT_EQ(Items, (std::vector<std::pair<TListNotification, Integer>>{{lnAdded, 3}, {lnDeleted, 3}}));

  // Columns, then everything.
  Sel->Columns()->Select(Grid->Columns()->Columns(1), false);
  EXPECT_EQ(Sel->SelectionType(), gstColumns);
  EXPECT_TRUE(Sel->DataCellSelected(1, Parts->Bookmark()));
  EXPECT_FALSE(Sel->DataCellSelected(0, Parts->Bookmark()));
  Sel->SelectAll();
  EXPECT_EQ(Sel->SelectionType(), gstAll);
  EXPECT_EQ(Sel->Columns()->Count(), 0);

  // A kind no longer allowed goes.
  Grid->SetAllowedSelections({gstRecordBookmarks, gstRectangle, gstColumns});
  EXPECT_EQ(Sel->SelectionType(), gstNon);

  // Closing the data set forgets a record selection.
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  ASSERT_EQ(Grid->SelectedRows()->Count(), 1);
  Parts->Close();
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  EXPECT_EQ(Sel->SelectionType(), gstNon);
  // The rectangle's corners cannot be read without data.
  EXPECT_THROW(Sel->Rect()->TopRow(), EInvalidGridOperationEh);
}

// Losing and gaining the focus repaints the selected rows, which are drawn
// otherwise without it.
TEST_F(SelectionTest, FocusChangeRepaintsTheSelection)
{
  Open(RowSelectOptions);
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(0, 330, 60, 10);
  GoToId(1);
  Application->ProcessMessages();
  Press(Qt::Key_Down, 2, Qt::ShiftModifier);
  ASSERT_EQ(SelectedIds(), Ids({1, 2, 3}));
  auto* Tracking = dynamic_cast<dbgrid_test::TTrackingDBGridEh*>(Grid);
  ASSERT_NE(Tracking, nullptr);
  const Integer Top = Grid->TopDataOffset();
  for (bool ToGrid : {false, true}) {
    SCOPED_TRACE(ToGrid ? "gaining" : "losing");
    Tracking->Rects.clear();
    ToGrid ? Grid->SetFocus() : Other->SetFocus();
    Application->ProcessMessages();
    const std::set<Integer> Rows = Tracking->Rows();
    for (Integer R = Top; R < Top + 3; ++R)
      EXPECT_TRUE(Rows.count(R)) << R;
  }
}

// Which kinds a grid may start, by its options.
TEST_F(SelectionTest, KindsAllowedByOptions)
{
  struct Case { const char* Options; bool Records, Rect, Cols, All; };
  const Case Cases[] = {
      {MultiSelectOptions, true, true, true, true},
      {RowSelectOptions, true, false, false, true},
      {"dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs", false, false, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Options);
    Open(C.Options);
    EXPECT_EQ(Grid->CanSelectType(gstRecordBookmarks), C.Records);
    EXPECT_EQ(Grid->CanSelectType(gstRectangle), C.Rect);
    EXPECT_EQ(Grid->CanSelectType(gstColumns), C.Cols);
    EXPECT_EQ(Grid->CanSelectType(gstAll), C.All);
    EXPECT_TRUE(Grid->CanSelectType(gstNon));
    // Shift+Down in a grid that may not select moves only.
    GoToId(2);
    Application->ProcessMessages();
    Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(CurrentId(), 3);
    if (!C.Records) {
      EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
    }
    delete Form;
    Form = nullptr;
  }
}

// Nothing to select in an empty data set: the keys that select leave it
// as it was.
TEST_F(SelectionTest, EmptyDataSetSelectsNothing)
{
  Open(RowSelectOptions, "", "select id, s_name, n_qty, s_note, n_price, d_made from kb_part where id < 0");
  ASSERT_TRUE(Parts->IsEmpty());
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Press(Qt::Key_Down, 2, Qt::ShiftModifier);
  Press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  Press(Qt::Key_End, 1, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
}

// Shift over column titles: a range grown past the anchor and back, and a
// range from an anchor the user has just unselected.
TEST_F(SelectionTest, ColumnRangesWithShift)
{
  Open(MultiSelectOptions);
  TDBGridEhSelectionCols* Cols = Grid->Selection()->Columns();
  auto Col = [&](Integer I) { return Grid->Columns()->Columns(I); };
  auto Listed = [&] {
    std::vector<Integer> L;
    for (Integer I = 0; I < Cols->Count(); ++I)
      L.push_back(Cols->Items(I)->Index());
    return L;
  };
  // Column 4 selected before, then the anchor at 2 with Ctrl.
  Cols->Select(Col(4), false);
  Cols->InvertSelect(Col(2));
  EXPECT_EQ(Listed(), Ids({2, 4}));
  Cols->SelectShift(Col(3));
  EXPECT_EQ(Listed(), Ids({2, 3, 4}));
  // Left of the anchor: what the first range added goes, 4 stays.
  Cols->SelectShift(Col(0));
  EXPECT_EQ(Listed(), Ids({0, 1, 2, 4}));
  EXPECT_EQ(Grid->Selection()->SelectionType(), gstColumns);

  // An anchor the user unselected makes the range unselect.
  Cols->Select(Col(0), false);
  Cols->SelectShift(Col(4));
  EXPECT_EQ(Listed(), Ids({0, 1, 2, 3, 4}));
  Cols->InvertSelect(Col(2));
  EXPECT_EQ(Listed(), Ids({0, 1, 3, 4}));
  Cols->SelectShift(Col(4));
  EXPECT_EQ(Listed(), Ids({0, 1}));

  // A moved column keeps its selection; the list follows the column order.
  Cols->Select(Col(3), true);
  Col(3)->SetIndex(0);
  Grid->Selection()->Refresh();
  std::vector<Integer> Order;
  for (Integer I = 0; I < Cols->Count(); ++I)
    Order.push_back(Cols->Items(I)->Index());
  EXPECT_EQ(Order, Ids({0, 1, 2}));
  EXPECT_LT(CompareColumnIndexEh(Col(0), Col(1)), 0);
  EXPECT_EQ(CompareColumnIndexEh(Col(2), Col(2)), 0);
  EXPECT_GT(CompareColumnIndexEh(Col(4), Col(1)), 0);
  // Columns by field, typed as the grid's.
  EXPECT_EQ(Grid->GetFieldColumns(Col(2)->FieldName()), Col(2));
  EXPECT_EQ(Grid->FindFieldColumn(QStringLiteral("no_such_field")), nullptr);
  EXPECT_THROW(Grid->GetFieldColumns(QStringLiteral("no_such_field")), EInvalidGridOperationEh);
}

// A form walks SelectedRows after the data set re-sorted its records and
// after one of them was deleted by other code: every bookmark leads to a
// living record, in the order the user sees.
TEST_F(SelectionTest, SelectedRowsReadAfterResortAndDelete)
{
  // Without clearing on move: the list must still drop what died.
  Open(RowSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghDialogFind]\n");
  for (Integer Id : {2, 5, 8, 9}) {
    GoToId(Id);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  ASSERT_EQ(SelectedIds(), Ids({2, 5, 8, 9}));

  Parts->SetSort(QStringLiteral("n_qty"));
  Application->ProcessMessages();
  ASSERT_EQ(ShownIds(), Ids({4, 6, 2, 8, 10, 9, 1, 7, 3, 5}));
  EXPECT_EQ(SelectedIds(), Ids({2, 8, 9, 5}));
  // Found by binary search in the new order.
  for (Integer Id : {2, 5, 8, 9}) {
    GoToId(Id);
    EXPECT_TRUE(Grid->SelectedRows()->CurrentRowSelected()) << Id;
  }

  // Deleted by other code on the same data set.
  GoToId(8);
  Parts->Delete();
  Application->ProcessMessages();
  EXPECT_EQ(SelectedIds(), Ids({2, 9, 5}));
  EXPECT_EQ(Grid->SelectedRows()->Count(), 3);
}

// A rectangle chosen after a client-side sort, then cleared the way the
// delete command of a selection does it: only the cells the user saw
// between the corners change.
TEST_F(SelectionTest, RectangleAfterSortClearsOnlyTheCellsSeen)
{
  Open(MultiSelectOptions);
  Parts->SetSort(QStringLiteral("n_qty desc"));
  Application->ProcessMessages();
  ASSERT_EQ(ShownIds(), Ids({5, 3, 7, 1, 9, 10, 8, 2, 6, 4}));
  // From the second row shown, three rows and two columns (note, price).
  Parts->First();
  Parts->Next();
  Application->ProcessMessages();
  Grid->SetSelectedIndex(2);
  Press(Qt::Key_Down, 2, Qt::ShiftModifier);
  Press(Qt::Key_Right, 1, Qt::ShiftModifier);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);

  // The clearing walk of a selection's reader.
  std::vector<std::pair<Integer, TField*>> Cleared;
  for (Parts->First(); !Parts->Eof(); Parts->Next())
    for (Integer Col = 0; Col < Grid->Columns()->Count(); ++Col)
      if (Grid->Selection()->DataCellSelected(Col, Parts->Bookmark()))
        Cleared.push_back({CurrentId(), Grid->Columns()->Columns(Col)->Field()});
  for (const auto& [Id, Field] : Cleared) {
    GoToId(Id);
    Parts->Edit();
    Field->Clear();
    Parts->Post();
  }

  auto Check = dbgrid_keys_test::OpenTestConnection();
  TADOQuery Q(nullptr);
  Q.SetConnection(Check.get());
  Q.SQL()->SetText(QStringLiteral("select id from kb_part where s_note is null or n_price is null order by id"));
  Q.Open();
  std::vector<Integer> Nulls;
  for (; !Q.Eof(); Q.Next())
    Nulls.push_back(Q.FieldByName(QStringLiteral("id"))->AsInteger());
  EXPECT_EQ(Nulls, Ids({1, 3, 7}));
  EXPECT_EQ(Cleared.size(), 6u);
  Q.SQL()->SetText(QStringLiteral("select count(*) as n from kb_part where s_note is null and n_price is null"));
  Q.Close();
  Q.Open();
  EXPECT_EQ(Q.FieldByName(QStringLiteral("n"))->AsInteger(), 3);
}

// A rectangle chosen before the records change their order or set would
// spread over records between its corners that were never chosen: a sort or
// a filter drops it. Moving over the records (Ctrl+End, a walk by a reader)
// keeps it.
TEST_F(SelectionTest, RectangleChosenBeforeASortOrFilterGoes)
{
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Kept;
  };
  const std::vector<TCase> Cases = {
    {"sorted", [&] { Parts->SetSort(QStringLiteral("n_qty desc")); }, false},
    {"filtered", [&] { Parts->SetFilter(QStringLiteral("id <> 3")); Parts->SetFilteredValue(true); }, false},
    {"walked over by a reader", [&] { for (Parts->First(); !Parts->Eof(); Parts->Next()) {} GoToId(4); }, true},
    {"to the last record and back", [&] { Parts->Last(); GoToId(4); }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(MultiSelectOptions);
    GoToId(2);
    Grid->SetSelectedIndex(2);
    Application->ProcessMessages();
    Press(Qt::Key_Down, 3, Qt::ShiftModifier);
    Press(Qt::Key_Right, 1, Qt::ShiftModifier);
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    C.Change();
    Application->ProcessMessages();
    std::vector<Integer> Chosen;
    for (Parts->First(); !Parts->Eof(); Parts->Next())
      if (Grid->Selection()->DataCellSelected(2, Parts->Bookmark()))
        Chosen.push_back(CurrentId());
    if (C.Kept) {
      EXPECT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
      EXPECT_EQ(Chosen, Ids({2, 3, 4, 5}));
    } else {
      EXPECT_EQ(Grid->Selection()->SelectionType(), gstNon);
      EXPECT_TRUE(Chosen.empty());
    }
    delete Form;
    Form = nullptr;
  }
}

// A rectangle chosen while the grid's own filter row hides records does not
// take in the records that clearing the filter row brings back.
TEST_F(SelectionTest, RectangleChosenUnderTheFilterRowGoesWithIt)
{
  Open(MultiSelectOptions);
  Grid->STFilter()->SetVisible(true);
  Grid->Columns()->Columns(1)->STFilter()->SetExpressionStr(QStringLiteral(">5"));
  Grid->ApplyFilter();
  Application->ProcessMessages();
  ASSERT_EQ(ShownIds(), Ids({1, 3, 5, 7, 9}));
  GoToId(3);
  Grid->SetSelectedIndex(1);
  Application->ProcessMessages();
  Press(Qt::Key_Down, 2, Qt::ShiftModifier);
  Press(Qt::Key_Right, 1, Qt::ShiftModifier);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
  Grid->ClearFilter();
  Grid->ApplyFilter();
  Application->ProcessMessages();
  ASSERT_EQ(ShownIds().size(), 10u);
  std::vector<Integer> Chosen;
  for (Parts->First(); !Parts->Eof(); Parts->Next())
    if (Grid->Selection()->DataCellSelected(1, Parts->Bookmark()))
      Chosen.push_back(CurrentId());
  EXPECT_TRUE(std::find(Chosen.begin(), Chosen.end(), 4) == Chosen.end()) << "4 was never shown";
  EXPECT_TRUE(std::find(Chosen.begin(), Chosen.end(), 6) == Chosen.end()) << "6 was never shown";
}

} // namespace
