// DBGridEhMemTableTest.cpp: the data grid over a memory table: every view
// row a grid row, painted and scrolled without moving the cursor over
// 100,000 rows, the grid and the cursor following each other, tree cells
// drawn, expanded and collapsed, and the title markers sorting the table.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>
#include <vector>

using namespace dbgrid_test;

namespace {

class DBGridEhMemTableTest : public DBGridFormTest {
protected:
  void TearDown() override
  {
    if (Source)
      Source->SetDataSet(nullptr);
    Table.reset();
    DBGridFormTest::TearDown();
    Source.reset();
  }
  // Rows "Деталь N" with ids 1..N and quantities N mod 7.
  void MakeTable(Integer N)
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("n_qty"), ftInteger);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer I = 1; I <= N; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      Table->FieldByName(S("s_name"))->SetAsString(S("Деталь %1").arg(I));
      Table->FieldByName(S("n_qty"))->SetAsInteger(I % 7);
      Table->Post();
    }
    Table->EnableControls();
    Table->First();
  }
  // A shown form with a grid of the given fields over the table.
  void ShowGrid(std::initializer_list<const char*> Fields)
  {
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 420, 320);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 400, 300);
    for (const char* F : Fields) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(120);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source.get());
    Form->Show();
    Application->ProcessMessages();
  }
  Integer Top() { return Grid->TopDataOffset(); }
  // The ids the grid paints, by grid row, read as it paints them.
  std::map<Integer, Integer> PaintedIds()
  {
    std::map<Integer, Integer> Ids;
    Grid->OnDrawColumnCell = [&](TObject*, const TRect& Rect, Integer, TColumnEh* Column, TGridDrawState) {
      if (Column->FieldName() == S("id"))
        Ids[Grid->MouseCoord(Rect.Left + 2, Rect.Top + 2).Y] = Column->Field()->AsInteger();
    };
    Snapshot();
    Grid->OnDrawColumnCell = nullptr;
    return Ids;
  }
  void ClickAt(TPoint At)
  {
    QWidget* W = Grid->Widget();
    const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
    const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
    QMouseEvent Press(QEvent::MouseButtonPress, P, W->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, P, W->mapToGlobal(P), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(W, &Release);
    Application->ProcessMessages();
  }
  TPoint CellCentre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  Integer CurrentId() { return Table->FieldByName(S("id"))->AsInteger(); }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
};

TEST_F(DBGridEhMemTableTest, AHundredThousandRowsPaintAndScrollWithoutMovingTheCursor)
{
  constexpr Integer N = 100000;
  MakeTable(N);
  ShowGrid({"id", "s_name"});
  ASSERT_TRUE(Grid->UseViewScroll());
  EXPECT_EQ(Grid->RowCount(), N + Top()) << "a grid row for every record";
  EXPECT_EQ(Grid->DataLink()->BufferCount(), 1);
  EXPECT_EQ(Grid->InstantReadRecordCount(), N);

  const auto CheckPainted = [&](Integer FirstId) {
    const std::map<Integer, Integer> Ids = PaintedIds();
    ASSERT_GE(Ids.size(), 5u);
    EXPECT_EQ(Ids.begin()->second, FirstId);
    for (const auto& [Row, Id] : Ids)
      EXPECT_EQ(Id, Row - Top() + 1) << "grid row " << Row;
  };
  CheckPainted(1);

  // Scrolled by the bar to the middle and to the end: the rows there are
  // painted, the cursor stays on the first record.
  for (Integer Target : {50000, N - Grid->VisibleDataRowCount() + 1}) {
    SCOPED_TRACE(Target);
    Grid->SetTopRow(Target - 1 + Top());
    CheckPainted(Target);
    EXPECT_EQ(Table->RecNo(), 1) << "painting reads rows without moving the cursor";
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_EQ(Grid->Row(), Top());
  }
  Integer Pos = 0, Min = 0, Page = 0, Max = 0;
  Grid->GetDataForVertScrollBar(Pos, Min, Page, Max);
  EXPECT_GT(Max, N * Grid->StdDefaultRowHeight() / 2) << "the bar spans every row";

  // The cursor moved by code: the grid follows and shows it.
  Table->SetRecNo(70000);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->Row(), 69999 + Top());
  EXPECT_GE(Grid->Row(), Grid->TopRow());
  EXPECT_LT(Grid->Row(), Grid->TopRow() + Grid->VisibleDataRowCount());
  CheckPainted(Grid->TopRow() - Top() + 1);

  // A click on a row makes its record current.
  const Integer Clicked = Grid->TopRow() + 2;
  ClickAt(CellCentre(1, Clicked));
  EXPECT_EQ(CurrentId(), Clicked - Top() + 1);
  EXPECT_EQ(Grid->Row(), Clicked);

  // A record deleted by code: one row fewer, the current row still its record.
  Table->Delete();
  Application->ProcessMessages();
  EXPECT_EQ(Grid->RowCount(), N - 1 + Top());
  EXPECT_EQ(Grid->Row() - Top() + 1, Table->RecNo());
}

// Page Down and Page Up move by the rows the grid shows, and the current
// row stays in sight, though every record of the table is a grid row.
TEST_F(DBGridEhMemTableTest, PageKeysMoveByTheRowsInSight)
{
  MakeTable(1000);
  ShowGrid({"id", "s_name"});
  const Integer Page = Grid->VisibleRowCount();
  ASSERT_GT(Page, 3);
  ASSERT_LT(Page, 40);
  const auto Press = [&](Word Key) {
    Grid->Perform(WM_KEYDOWN, Key, 0);
    Application->ProcessMessages();
  };
  struct Step {
    Word Key;
    Integer RecNo;
  };
  const Step Steps[] = {{VK_NEXT, 1 + Page}, {VK_NEXT, 1 + 2 * Page}, {VK_PRIOR, 1 + Page}, {VK_PRIOR, 1}};
  for (const Step& St : Steps) {
    Press(St.Key);
    EXPECT_EQ(Table->RecNo(), St.RecNo);
    EXPECT_GE(Grid->Row(), Grid->TopRow());
    EXPECT_LT(Grid->Row(), Grid->TopRow() + Page);
  }
}

TEST_F(DBGridEhMemTableTest, TheCurrentRowsIndicatorFollowsTheCursor)
{
  MakeTable(50);
  ShowGrid({"id"});
  Table->SetRecNo(7);
  Application->ProcessMessages();
  for (Integer Row = 0; Row < 10; ++Row)
    EXPECT_EQ(Grid->IsInstantReadCurrentRow(Row), Row == 6) << Row;
  // Every enter has its leave, also when the reading raises.
  EXPECT_THROW(
    {
      Grid->InstantReadEnterRow(3);
      ScopeExit Leave([&] { Grid->InstantReadLeaveRow(); });
      EXPECT_EQ(CurrentId(), 4) << "the row read is row 3";
      throw Exception(S("stop"));
    },
    Exception);
  EXPECT_EQ(CurrentId(), 7) << "left again: the cursor's record reads";
}

// The previous record's value comes from the row above in the view, not
// from a buffer the view does not keep.
TEST_F(DBGridEhMemTableTest, ThePreviousRecordsValueIsTheRowAbove)
{
  MakeTable(200);
  ShowGrid({"id", "n_qty"});
  Table->SetRecNo(150);
  Application->ProcessMessages();
  Grid->SetSelectedIndex(1);
  Grid->SetValueFromPrevRecord();
  EXPECT_EQ(Table->State(), dsEdit);
  EXPECT_EQ(Table->FieldByName(S("n_qty"))->AsInteger(), 149 % 7);
  EXPECT_EQ(CurrentId(), 150);
  Table->Cancel();
}

// id, parent: 1 [2 [4], 3], 5 [6].
TEST_F(DBGridEhMemTableTest, TreeCellsTakeSlotsAndTheNodesOwnSlotTogglesIt)
{
  Table = std::make_unique<TMemTableEh>(nullptr);
  Table->FieldDefs()->Add(S("id"), ftInteger);
  Table->FieldDefs()->Add(S("parent"), ftInteger);
  Table->FieldDefs()->Add(S("s_name"), ftWideString, 20);
  Table->CreateDataSet();
  const std::vector<std::pair<int, Variant>> Rows = {{1, Null},       {2, Variant(1)}, {3, Variant(1)},
                                                     {4, Variant(2)}, {5, Null},       {6, Variant(5)}};
  for (const auto& [Id, Parent] : Rows) {
    Table->Append();
    Table->FieldByName(S("id"))->SetAsInteger(Id);
    Table->FieldByName(S("parent"))->SetValue(Parent);
    Table->FieldByName(S("s_name"))->SetAsString(S("Узел %1").arg(Id));
    Table->Post();
  }
  Table->TreeList()->SetKeyFieldName(S("id"));
  Table->TreeList()->SetRefParentFieldName(S("parent"));
  Table->TreeList()->SetDefaultNodeExpanded(true);
  Table->TreeList()->SetActive(true);
  Table->First();
  ShowGrid({"s_name", "id"});
  ASSERT_EQ(Grid->RowCount(), 6 + Top());

  // The slots of each row, read as the grid reads them: 18 pixels a level.
  const auto Widths = [&] {
    std::vector<Integer> W;
    for (Integer Row = 0; Row < Grid->InstantReadRecordCount(); ++Row) {
      Grid->InstantReadEnterRow(Row);
      ScopeExit Leave([&] { Grid->InstantReadLeaveRow(); });
      W.push_back(Grid->GetCellTreeElmentsAreaWidth());
    }
    return W;
  };
  EXPECT_EQ(Widths(), (std::vector<Integer>{18, 36, 54, 36, 18, 36}));
  const QImage Shot = Snapshot();
  Shot.save(QDir::temp().filePath(QStringLiteral("dbgrid-tree-cells.png")));
  // The text of node 4 starts after its three slots.
  const TRect Cell4 = Grid->CellRect(1, Top() + 2, false);
  bool TextInSlots = false;
  for (Integer X = Cell4.Left + 40; X < Cell4.Left + 54; ++X)
    for (Integer Y = Cell4.Top + 3; Y < Cell4.Bottom - 3; ++Y)
      if (qGray(Shot.pixel(X, Y)) < 60)
        TextInSlots = true;
  EXPECT_FALSE(TextInSlots) << "no dark text inside the slots";

  // Node 4 (level 3): its second slot is a continuation line: nothing changes.
  const Integer RowOf4 = Top() + 2;
  const TRect R4 = Grid->CellRect(1, RowOf4, false);
  EXPECT_TRUE(Grid->CellTreeElementMouseDown(R4.Left + 18 + 9, (R4.Top + R4.Bottom) / 2, true));
  EXPECT_TRUE(Grid->CellTreeElementMouseDown(R4.Left + 18 + 9, (R4.Top + R4.Bottom) / 2, false));
  EXPECT_EQ(Grid->RowCount(), 6 + Top());
  EXPECT_FALSE(Grid->CellTreeElementMouseDown(R4.Left + 60, (R4.Top + R4.Bottom) / 2, true)) << "past the slots";

  // Node 2's own slot (its second) collapses it and keeps the current record.
  Table->SetRecNo(5);
  Application->ProcessMessages();
  ASSERT_EQ(CurrentId(), 5);
  const TRect R2 = Grid->CellRect(1, Top() + 1, false);
  EXPECT_TRUE(Grid->CellTreeElementMouseDown(R2.Left + 18 + 9, (R2.Top + R2.Bottom) / 2, false));
  Application->ProcessMessages();
  EXPECT_EQ(Grid->RowCount(), 5 + Top()) << "node 4 is hidden";
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->Row(), Top() + 3);
  // And expands it again.
  EXPECT_TRUE(Grid->CellTreeElementMouseDown(R2.Left + 18 + 9, (R2.Top + R2.Bottom) / 2, false));
  Application->ProcessMessages();
  EXPECT_EQ(Grid->RowCount(), 6 + Top());
  EXPECT_EQ(Widths(), (std::vector<Integer>{18, 36, 54, 36, 18, 36}));
}

// A title click with automatic sort marking sorts the memory table through
// its own sorting; a marker appears only where something sorts.
TEST_F(DBGridEhMemTableTest, TitleClickSortsTheMemoryTable)
{
  MakeTable(30);
  ShowGrid({"id", "s_name", "n_qty"});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  EXPECT_TRUE(Grid->CanSortData());
  ClickAt(CellCentre(Grid->DataColToGridCol(2), 0));
  TColumnEh* Qty = Grid->Columns()->Columns(2);
  ASSERT_NE(Qty->Title()->SortMarker(), smNoneEh);
  const bool Ascending = Qty->Title()->SortMarker() == smUpEh;
  EXPECT_EQ(Table->SortOrder(), Ascending ? S("n_qty") : S("n_qty DESC"));
  // The rows as the grid paints them are in that order.
  std::vector<std::pair<Integer, Integer>> Seen;   // quantity, id
  for (Table->First(); !Table->Eof(); Table->Next())
    Seen.emplace_back(Table->FieldByName(S("n_qty"))->AsInteger(), Table->FieldByName(S("id"))->AsInteger());
  for (std::size_t I = 1; I < Seen.size(); ++I) {
    if (Ascending)
      EXPECT_LE(Seen[I - 1].first, Seen[I].first);
    else
      EXPECT_GE(Seen[I - 1].first, Seen[I].first);
    if (Seen[I - 1].first == Seen[I].first) {
      EXPECT_LT(Seen[I - 1].second, Seen[I].second) << "equal keys keep their order";
    }
  }

  // Two columns: quantity, then name descending.
  TColumnEh* Name = Grid->Columns()->Columns(1);
  Grid->Columns()->BeginUpdate();
  Qty->Title()->SetSortMarker(smUpEh);
  Qty->Title()->SetSortIndex(1);
  Name->Title()->SetSortMarker(smDownEh);
  Name->Title()->SetSortIndex(2);
  Grid->Columns()->EndUpdate();
  Grid->SetSortMarkedColumns();
  Grid->SortMarkingChanged();
  EXPECT_EQ(Table->SortOrder(), S("n_qty, s_name DESC"));
  Table->First();
  EXPECT_EQ(Table->FieldByName(S("n_qty"))->AsInteger(), 0);
  EXPECT_EQ(Table->FieldByName(S("s_name"))->AsString(), S("Деталь 7")) << "7 > 28 > 21 > 14 as text, descending";
}

TEST_F(DBGridEhMemTableTest, AQueryWithoutSorterGetsNoMarker)
{
  ReadForm(ItemsForm());
  // A dataset nobody sorts: the query's class without its features.
  UnregisterDatasetFeaturesEh(TCustomADODataSet::StaticClass());
  ScopeExit Restore([] { RegisterDatasetFeaturesEh(TCustomADODataSet::StaticClass(), MakeADODataSetFeaturesEh()); });
  OpenAndShow();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  EXPECT_FALSE(Grid->CanSortData()) << "no features for the query's class";
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(0), 0);
  ClickAt(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  EXPECT_EQ(Grid->Columns()->Columns(0)->Title()->SortMarker(), smNoneEh);
  EXPECT_EQ(Form->TitleClicks, (std::vector<Integer>{0})) << "the form still hears the click";
}

// With auto-fit every row takes its record's height, the application's
// last; a changed, an inserted and a deleted record keep every row at its
// own record's height. Without auto-fit the application is not asked.
TEST_F(DBGridEhMemTableTest, AutoFitRowsFollowTheirRecordsThroughViewEvents)
{
  MakeTable(30);
  ShowGrid({"id", "n_qty"});
  const Integer Line = Grid->Options().Contains(dgRowLines) ? Grid->GridLineWidth() : 0;
  const Integer Std = Grid->GetDefaultRowHeight() - Line;
  int Asked = 0;
  Grid->OnGetRowHeight = [&](TObject*, Integer& Height) {
    ++Asked;
    const Integer Qty = Table->FieldByName(S("n_qty"))->AsInteger();
    Height = Qty == 0 ? 3 * Height : Qty == 6 ? 0 : Height;
  };
  auto HeightOf = [&](Integer Qty) { return (Qty == 0 ? 3 * Std : Qty == 6 ? 1 : Std) + Line; };
  // Every data row against its record's quantity, read where it stands.
  auto Check = [&](const std::string& Step) {
    SCOPED_TRACE(Step);
    IMemTableEh* T = Table.get();
    ASSERT_EQ(Grid->RowCount() - Top(), T->InstantReadRowCount());
    for (Integer R = 0; R < T->InstantReadRowCount(); ++R) {
      T->InstantReadEnter(R);
      const Integer Qty = Table->FieldByName(S("n_qty"))->AsInteger();
      T->InstantReadLeave();
      EXPECT_EQ(Grid->RowHeights(R + Top()), HeightOf(Qty)) << "row " << R;
    }
  };
  Grid->SetOptionsEh(TDBGridEhOptions(Grid->OptionsEh()).Include(dghAutoFitRowHeight));
  Application->ProcessMessages();
  Check("auto-fit on");

  Table->SetRecNo(5);
  Table->Edit();
  Table->FieldByName(S("n_qty"))->SetAsInteger(0);
  Table->Post();
  Application->ProcessMessages();
  Check("a record changed");

  Table->SetRecNo(10);
  Table->Insert();
  Table->FieldByName(S("id"))->SetAsInteger(100);
  Table->FieldByName(S("n_qty"))->SetAsInteger(6);
  Table->Post();
  Application->ProcessMessages();
  Check("a record inserted");

  Table->SetRecNo(1);
  Table->Delete();
  Application->ProcessMessages();
  Check("a record deleted");

  Grid->SetOptionsEh(TDBGridEhOptions(Grid->OptionsEh()).Exclude(dghAutoFitRowHeight));
  Application->ProcessMessages();
  Asked = 0;
  Grid->Invalidate();
  Snapshot();
  EXPECT_EQ(Asked, 0);
  for (Integer R = Top(); R < Grid->RowCount(); ++R)
    EXPECT_EQ(Grid->RowHeights(R), Std + Line) << "row " << R;
}

} // namespace

// A lookup column over the memory table keeps the text of each view row;
// through inserts (also one still being typed), edits that move a row,
// deletes, re-sorting and a refreshed lookup list every row still shows
// the text of its own key.
TEST_F(DBGridEhMemTableTest, LookupTextsFollowTheirRowsThroughViewChanges)
{
  MakeTable(12);
  TMemTableEh Kinds(nullptr);
  Kinds.FieldDefs()->Add(S("id"), ftInteger);
  Kinds.FieldDefs()->Add(S("s_kind"), ftWideString, 20);
  Kinds.CreateDataSet();
  for (Integer K = 0; K < 7; ++K) {
    Kinds.Append();
    Kinds.FieldByName(S("id"))->SetAsInteger(K);
    Kinds.FieldByName(S("s_kind"))->SetAsString(S("Вид %1").arg(K));
    Kinds.Post();
  }
  ShowGrid({"id", "n_qty"});
  TColumnEh* Kind = Grid->Columns()->Columns(1);
  TDBGridColumnLookupDataEh* Lookup = Kind->LookupParams();
  ASSERT_NE(Lookup, nullptr);
  Lookup->SetKeyFieldNames(S("n_qty"));
  Lookup->SetLookupDataSet(&Kinds);
  Lookup->SetLookupKeyFieldNames(S("id"));
  Lookup->SetLookupDisplayFieldName(S("s_kind"));
  ASSERT_TRUE(Kind->LookupActiveEh());
  EXPECT_TRUE(Lookup->LookupValuesCached());

  const auto Check = [&](const char* Step, const char* Word = "Вид") {
    SCOPED_TRACE(Step);
    std::map<Integer, std::pair<Integer, String>> Rows;
    Grid->OnDrawColumnCell = [&](TObject*, const TRect& Rect, Integer, TColumnEh* Column, TGridDrawState) {
      if (Column == Kind)
        Rows[Grid->MouseCoord(Rect.Left + 2, Rect.Top + 2).Y] = {
          Table->FieldByName(S("n_qty"))->IsNull() ? -1 : Table->FieldByName(S("n_qty"))->AsInteger(),
          Kind->DisplayText()};
    };
    Snapshot();
    Grid->OnDrawColumnCell = nullptr;
    ASSERT_GE(Rows.size(), 5u);
    for (const auto& [Row, Shown] : Rows) {
      const String Want = Shown.first < 0 ? String() : S("%1 %2").arg(S(Word)).arg(Shown.first);
      EXPECT_EQ(Shown.second.toStdString(), Want.toStdString()) << "row " << Row;
    }
  };
  Check("first paint");
  EXPECT_FALSE(Lookup->LookupValues().empty()) << "the painted rows' texts are kept";

  Table->SetSortOrder(S("n_qty"));
  Check("sorted");
  Table->SetRecNo(3);
  Table->Insert();
  Check("a new row being typed");
  Table->FieldByName(S("id"))->SetAsInteger(100);
  Table->FieldByName(S("n_qty"))->SetAsInteger(0);
  Table->Post();
  Check("the new row posted among its kind");
  Table->SetRecNo(2);
  Table->Edit();
  Table->FieldByName(S("n_qty"))->SetAsInteger(6);
  Check("a key being edited");
  Table->Post();
  Check("the edited row moved to its kind");
  Table->SetRecNo(4);
  Table->Delete();
  Check("a row deleted");

  Kinds.First();
  while (!Kinds.Eof()) {
    Kinds.Edit();
    Kinds.FieldByName(S("s_kind"))->SetAsString(S("Сорт %1").arg(Kinds.FieldByName(S("id"))->AsInteger()));
    Kinds.Post();
    Kinds.Next();
  }
  Lookup->RefreshLookupData();
  Check("the lookup list read again", "Сорт");
}

// A lookup dataset freed while its grid lives on: the column forgets it, and
// what the grid does next reads nothing of the freed table.
TEST_F(DBGridEhMemTableTest, ALookupDataSetFreedFirstIsForgotten)
{
  MakeTable(12);
  auto Kinds = std::make_unique<TMemTableEh>(nullptr);
  Kinds->FieldDefs()->Add(S("id"), ftInteger);
  Kinds->FieldDefs()->Add(S("s_kind"), ftWideString, 20);
  Kinds->CreateDataSet();
  for (Integer K = 0; K < 7; ++K) {
    Kinds->Append();
    Kinds->FieldByName(S("id"))->SetAsInteger(K);
    Kinds->FieldByName(S("s_kind"))->SetAsString(S("Вид %1").arg(K));
    Kinds->Post();
  }
  ShowGrid({"id", "n_qty"});
  TColumnEh* Kind = Grid->Columns()->Columns(1);
  TDBGridColumnLookupDataEh* Lookup = Kind->LookupParams();
  Lookup->SetKeyFieldNames(S("n_qty"));
  Lookup->SetLookupDataSet(Kinds.get());
  Lookup->SetLookupKeyFieldNames(S("id"));
  Lookup->SetLookupDisplayFieldName(S("s_kind"));
  ASSERT_TRUE(Kind->LookupActiveEh());
  Snapshot();

  Kinds.reset();
  EXPECT_EQ(Lookup->LookupDataSet(), nullptr);
  EXPECT_FALSE(Kind->LookupActiveEh());
  Snapshot();
  Table->SetSortOrder(S("n_qty"));
  Source->SetDataSet(nullptr);
  Source->SetDataSet(Table.get());
  Snapshot();
  EXPECT_EQ(Kind->DisplayText().toStdString(), Table->FieldByName(S("n_qty"))->AsString().toStdString());
}

namespace {

// A column's distinct values come from the memory table, are kept while
// the link stays open and go with it.
TEST_F(DBGridEhMemTableTest, ColumnDistinctValuesFollowTheLink)
{
  MakeTable(20);
  ShowGrid({"id", "n_qty"});
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  IMemTableDataFieldValueListEh* List = Qty->GetCurrentFieldValueList();
  ASSERT_NE(List, nullptr);
  QStringList Values;
  for (Integer I = 0; I < List->GetValues()->Count(); ++I)
    Values << List->GetValues()->Strings(I);
  EXPECT_EQ(Values.join(QLatin1Char(',')), S("0,1,2,3,4,5,6"));
  EXPECT_EQ(Qty->GetCurrentFieldValueList(), List) << "kept";
  Source->SetDataSet(nullptr);
  EXPECT_EQ(Qty->GetCurrentFieldValueList(), nullptr) << "dropped with the link";
  Source->SetDataSet(Table.get());
  ASSERT_NE(Qty->GetCurrentFieldValueList(), nullptr);
  EXPECT_EQ(Qty->GetCurrentFieldValueList()->GetValues()->Count(), 7);
}

} // namespace
