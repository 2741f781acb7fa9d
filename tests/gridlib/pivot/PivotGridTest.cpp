// PivotGridTest.cpp: the pivot grid over the cross table of a real query:
// the cell array, merged labels and totals, expanding and collapsing by node
// and by level, sorting rows by key and by a data column, column widths kept
// through a rebuild, and the layouts without value captions or axes.
#include "PivotGridTestSupport.h"

#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace pivotgridtest;

namespace {

std::vector<String> Texts(std::initializer_list<const char*> Items)
{
  std::vector<String> R;
  for (const char* I : Items)
    R.push_back(S(I));
  return R;
}

} // namespace

TEST(PivotGrid, CellArrayOfAKnownQuery)
{
  TSalesPivot P;
  TPivotGridEh& G = *P.Grid;
  const std::vector<std::string> Expected = {
    ". . cyear .- .- .- .- .- .-",
    ".- .- a2022 a~2022 a2023 a~2023 a- a~- .-",
    "rregion rcity kamount kamount kamount kamount kamount kamount .-",
    "aN aa d10 d1 d5 d1 h15 h2 .-",
    "a~N ab d7 d1 d0 d0 h7 h1 .-",
    "aN a- h17 h2 h5 h1 h22 h3 .-",
    "aS ac d0 d0 d7 d2 h7 h2 .-",
    "aS a- v0 v0 h7 h2 h7 h2 .-",
    "a- a- h17 h2 h12 h3 h29 h5 .-",
  };
  EXPECT_EQ(ArrayRows(G), Expected);
  EXPECT_EQ(G.StartDataCol(), 2);
  EXPECT_EQ(G.StartDataRow(), 3);
  // Eight visible columns (the affix column is not needed), nine rows; the
  // row fields are the fixed columns.
  EXPECT_EQ(G.FullVisPivotColCount(), 8);
  EXPECT_EQ(G.VisPivotRowCount(), 9);
  EXPECT_EQ(G.FixedColCount(), 2);
  EXPECT_EQ(G.FixedRowCount(), 3);

  // Merged blocks: N's block runs over rows 3 to 5 without inner lines; the
  // subtotal label covers both row-field columns; a year header spans its
  // two value columns.
  EXPECT_FALSE(G.PivotCell(0, 3)->DrawDownLine);
  EXPECT_FALSE(G.PivotCell(0, 4)->DrawDownLine);
  EXPECT_TRUE(G.PivotCell(0, 5)->DrawDownLine);
  EXPECT_EQ(G.PivotCell(0, 4)->MasterRow, 3);
  EXPECT_FALSE(G.PivotCell(0, 5)->DrawRightLine);
  EXPECT_TRUE(G.PivotCell(1, 5)->DrawRightLine);
  EXPECT_FALSE(G.PivotCell(2, 1)->DrawRightLine);
  EXPECT_TRUE(G.PivotCell(3, 1)->DrawRightLine);
  EXPECT_TRUE(G.PivotCell(0, 3)->ShowGroupingSign);
  EXPECT_FALSE(G.PivotCell(1, 3)->ShowGroupingSign);

  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N", "", "N Итог", "S", "S Итог", "Общий итог"}));
  EXPECT_EQ(VisibleColumn(G, 1), Texts({"a", "b", "", "c", "", ""}));
  // Each value column is formatted by its own value field: sums with two
  // decimals, counts as they are.
  EXPECT_EQ(VisibleColumn(G, 2), Texts({"10,00", "7,00", "17,00", "", "", "17,00"}));
  EXPECT_EQ(VisibleColumn(G, 3), Texts({"1", "1", "2", "", "", "2"}));
  EXPECT_EQ(VisibleColumn(G, 7), Texts({"2", "1", "3", "2", "2", "5"}));
  EXPECT_EQ(G.AxisCellDisplayText(6, 1, G.GetVisPivotGridArray(6, 1)), S("Общий итог"));
  EXPECT_EQ(G.AxisCellDisplayText(7, 1, G.GetVisPivotGridArray(7, 1)), S(""));
  EXPECT_EQ(G.AxisCellDisplayText(2, 1, G.GetVisPivotGridArray(2, 1)), S("2022"));

  // Grand totals switched off and on: at once, without a build.
  G.SetOptions(G.Options() - TPivotGridOptionsEh{pgoGrandTotalColumnEh, pgoGrandTotalRowEh});
  EXPECT_EQ(G.FullVisPivotColCount(), 6);
  EXPECT_EQ(G.VisPivotRowCount(), 8);
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N", "", "N Итог", "S", "S Итог"}));
  G.SetOptions(G.Options() + TPivotGridOptionsEh{pgoGrandTotalColumnEh, pgoGrandTotalRowEh});
  EXPECT_EQ(G.FullVisPivotColCount(), 8);
  EXPECT_EQ(VisibleColumn(G, 7), Texts({"2", "1", "3", "2", "2", "5"}));
}

TEST(PivotGrid, ExpandAndCollapseByNodeAndByLevel)
{
  TSalesPivot P;
  TPivotGridEh& G = *P.Grid;
  int Layouts = 0;
  G.OnGridLayoutChanged = [&](TObject*) { ++Layouts; };

  // Collapsing N keeps its subtotal line, labelled as a total.
  G.SetRowNodeExpanded(G.GetVisPivotGridArray(0, 3), false);
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N Итог", "S", "S Итог", "Общий итог"}));
  EXPECT_EQ(VisibleColumn(G, 2), Texts({"17,00", "", "", "17,00"}));
  EXPECT_EQ(G.RowCount() + G.ContraRowCount(), 7);
  EXPECT_EQ(Layouts, 1);
  // The collapsed group's total line carries its sign, to open it again.
  EXPECT_TRUE(G.GetVisPivotGridArray(0, 3)->ShowGroupingSign);
  EXPECT_TRUE(G.GetVisPivotGridArray(0, 3)->DrawDownLine);
  // The region name still shows expanded: S is.
  EXPECT_TRUE(G.PivotCell(0, 2)->Expanded);

  // The state lives with the key: a rebuild keeps N collapsed.
  P.DS->BuildPivotData();
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N Итог", "S", "S Итог", "Общий итог"}));

  // The whole level through the field name's level; then back.
  G.SetColLevelExpanded(G.PivotCell(0, 2)->VertAggrLevelRow, false);
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N Итог", "S Итог", "Общий итог"}));
  EXPECT_FALSE(G.PivotCell(0, 2)->Expanded);
  G.SetColLevelExpanded(G.PivotCell(0, 2)->VertAggrLevelRow, true);
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N", "", "N Итог", "S", "S Итог", "Общий итог"}));
  EXPECT_TRUE(G.PivotCell(0, 2)->Expanded);
}

TEST(PivotGrid, ColumnNodesAndLevelsCollapse)
{
  // Two column fields: year, then region.
  TSalesPivot P;
  P.DS->PivotDataStructBeginUpdate();
  P.DS->ColumnFields()->Add(S("region"));
  P.DS->RowFields()->Delete(0);
  P.DS->PivotDataStructEndUpdate();
  P.DS->BuildPivotData();
  TPivotGridEh& G = *P.Grid;
  // Rows: city; columns 2022 (N), 2022 total, 2023 (N, S), 2023 total, grand
  // total; two value columns each.
  const Integer Start = G.StartDataCol();
  ASSERT_EQ(Start, 1);
  EXPECT_EQ(G.FullVisPivotColCount(), Start + 6 * 2);
  // A column subtotal's label stands in the row of the level it closes.
  EXPECT_EQ(G.AxisCellDisplayText(Start + 2, 1, G.GetVisPivotGridArray(Start + 2, 1)), S("2022 Итог"));
  EXPECT_FALSE(G.GetVisPivotGridArray(Start + 2, 1)->DrawDownLine);
  G.SetColNodeExpanded(G.GetVisPivotGridArray(Start, 1), false);
  EXPECT_EQ(G.FullVisPivotColCount(), Start + 5 * 2);
  // The collapsed year's total column carries its sign and ends its block.
  EXPECT_TRUE(G.GetVisPivotGridArray(Start, 1)->ShowGroupingSign);
  EXPECT_TRUE(G.GetVisPivotGridArray(Start + 1, 1)->DrawRightLine);
  EXPECT_EQ(G.AxisCellDisplayText(Start, 1, G.GetVisPivotGridArray(Start, 1)), S("2022 Итог"));
  // The level of the years: every year collapses, the field name says so.
  G.SetRowLevelExpanded(G.GetVisPivotGridArray(Start, 0)->HorzAggrLevelCol, false);
  EXPECT_EQ(G.FullVisPivotColCount(), Start + 3 * 2);
  EXPECT_FALSE(G.GetVisPivotGridArray(Start, 0)->Expanded);
  EXPECT_EQ(G.AxisCellDisplayText(Start + 2, 1, G.GetVisPivotGridArray(Start + 2, 1)), S("2023 Итог"));
}

TEST(PivotGrid, SortRowsByKeyAndByDataColumn)
{
  TSalesPivot P;
  TPivotGridEh& G = *P.Grid;
  P.Field("region")->SetNextSortOrder();
  G.SortRowsByKeys();
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"S", "S Итог", "N", "", "N Итог", "Общий итог"}));

  // The 2022 sums, descending: N (17) before S (none); a (10) before b (7).
  G.SortRowsByDataColumn(2);
  EXPECT_EQ(G.DataSortColNum(), 2);
  EXPECT_EQ(G.DataSortSortOrder(), soDescEh);
  EXPECT_EQ(VisibleColumn(G, 1), Texts({"a", "b", "", "c", "", ""}));
  // Again: ascending, the empty ones first; N's label and sign move to its
  // first line on show (b).
  G.SortRowsByDataColumn(2);
  EXPECT_EQ(G.DataSortSortOrder(), soAscEh);
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"S", "S Итог", "N", "", "N Итог", "Общий итог"}));
  EXPECT_TRUE(G.GetVisPivotGridArray(0, 5)->ShowGroupingSign);
  EXPECT_FALSE(G.GetVisPivotGridArray(0, 5)->DrawDownLine);
  EXPECT_FALSE(G.GetVisPivotGridArray(0, 6)->ShowGroupingSign);
  EXPECT_EQ(VisibleColumn(G, 1), Texts({"c", "", "b", "a", "", ""}));
  // A rebuild goes back to the keys' order.
  P.DS->BuildPivotData();
  EXPECT_EQ(G.DataSortColNum(), -1);
  EXPECT_EQ(VisibleColumn(G, 1), Texts({"c", "", "a", "b", "", ""}));
}

TEST(PivotGrid, ColumnWidthsKeptThroughRebuild)
{
  TSalesPivot P;
  TPivotGridEh& G = *P.Grid;
  EXPECT_EQ(G.ColWidths(2), 80);
  G.SetColWidths(0, 120);   // as the user's sizing does
  G.SetColWidths(1, 2);     // too narrow to keep
  G.SetColWidths(4, 150);   // 2023, the sum column
  EXPECT_EQ(P.Field("region")->DisplayWidth(), 120);
  EXPECT_EQ(P.Field("city")->DisplayWidth(), 0);
  P.DS->BuildPivotData();
  EXPECT_EQ(G.ColWidths(0), 120);
  EXPECT_EQ(G.ColWidths(1), 80);
  EXPECT_EQ(G.ColWidths(2), 80);
  // The block's value columns share the width stored with its key.
  EXPECT_EQ(G.ColWidths(4), 150);
  EXPECT_EQ(G.ColWidths(5), 150);
  // With 2022 filtered away 2023 moves left and keeps its width.
  P.Field("year")->KeyValueStates()->GetItemByKeyValue(Integer(2022))->SetVisible(false);
  P.DS->BuildPivotData();
  EXPECT_EQ(G.AxisCellDisplayText(2, 1, G.GetVisPivotGridArray(2, 1)), S("2023"));
  EXPECT_EQ(G.ColWidths(2), 150);
}

TEST(PivotGrid, LayoutsWithoutCaptionsOrAxes)
{
  {
    SCOPED_TRACE("one value field: no caption row");
    TSalesPivot P(SalesSql(), false);
    EXPECT_EQ(P.Grid->StartDataRow(), 2);
    EXPECT_EQ(CellText(P.Grid->PivotCell(0, 1)), "rregion");
    EXPECT_EQ(CellText(P.Grid->PivotCell(2, 2)), "d10");
  }
  {
    SCOPED_TRACE("no column fields: no grand-total column");
    TSalesPivot P("select 'N'::varchar(5) as region, 'a'::varchar(5) as city, 2022 as year, 1 as amount");
    P.DS->ColumnFields()->Clear();
    P.DS->BuildPivotData();
    TPivotGridEh& G = *P.Grid;
    EXPECT_EQ(G.GrandTotalColCount(), 0);
    // The header shows the first value's description; the pseudo field's
    // name is not shown.
    EXPECT_EQ(G.AxisCellDisplayText(2, 1, G.GetVisPivotGridArray(2, 1)), S(""));
    EXPECT_EQ(VarToStr(G.GetVisPivotGridArray(2, 1)->Value), S("amount (Сумма)"));
    EXPECT_FALSE(G.GetVisPivotGridArray(2, 0)->ShowValue);
  }
}

TEST(PivotGrid, DataSourceReportsReachTheGrid)
{
  TSalesPivot P;
  TPivotGridEh& G = *P.Grid;
  int Definitions = 0;
  G.OnGridDefinitionChanged = [&](TObject*) { ++Definitions; };
  // A changed layout alone keeps the last build on show.
  P.DS->ColumnFields()->Clear();
  EXPECT_EQ(Definitions, 1);
  EXPECT_EQ(G.VisPivotRowCount(), 9);
  // A build cancelled midway leaves the empty layout.
  struct TCancel : IPivotDataSourceNotificationEh {
    bool BuildDataProgress(TObject*, LongWord, Integer Percent) override { return Percent > 20; }
    void PivotFieldsChanged(TObject*) override {}
    void PivotDefinitionChanged(TObject*) override {}
    void PivotDataChanged(TObject*) override {}
    void PivotDataStartChanging(TObject*) override {}
    void PivotDataChangeCanceled(TObject*) override {}
    void PivotDataFinishChanging(TObject*) override {}
  } Cancel;
  P.DS->RegisterChanges(&Cancel);
  try {
    P.DS->BuildPivotData();
  } catch (const EAbort&) {
  }
  P.DS->UnRegisterChanges(&Cancel);
  EXPECT_EQ(G.PivotArrayColCount(), 3);
  EXPECT_EQ(G.PivotArrayRowCount(), 4);
  EXPECT_FALSE(G.ShowingLoadingMode());
  // A grid given a source that has built shows its data at once.
  P.DS->ColumnFields()->Add(S("year"));
  P.DS->BuildPivotData();
  TPivotGridEh Second(nullptr);
  Second.SetPivotDataSource(P.DS.get());
  EXPECT_EQ(ArrayRows(Second), ArrayRows(G));
  Second.SetPivotDataSource(nullptr);
  EXPECT_EQ(Second.PivotArrayRowCount(), 4);
  // The data source freed: the grid lets go of it.
  P.DS.reset();
  EXPECT_EQ(G.PivotDataSource(), nullptr);
}

TEST(PivotGrid, AffixColumnsGiveEveryColumnFieldItsName)
{
  // Two cities: one key alone would have no grand total.
  TSalesPivot P("select 'N'::varchar(5) as region, c::varchar(5) as city, 2022 as year, 1 as amount "
                "from (values ('a'), ('b')) as t(c)",
                false);
  P.DS->PivotDataStructBeginUpdate();
  P.DS->RowFields()->Clear();
  P.DS->ColumnFields()->Add(S("region"));
  P.DS->ColumnFields()->Add(S("city"));
  P.DS->PivotDataStructEndUpdate();
  P.DS->BuildPivotData();
  TPivotGridEh& G = *P.Grid;
  // The years collapsed: one column-axis entry and the grand total leave
  // too few columns for three names.
  G.SetRowLevelExpanded(G.GetVisPivotGridArray(1, 0)->HorzAggrLevelCol, false);
  EXPECT_EQ(G.VisPivotColCount(), 3);
  EXPECT_EQ(G.FullVisPivotColCount(), 4);
  std::vector<String> Names;
  for (Integer Col = 1; Col < 4; ++Col)
    Names.push_back(VarToStr(G.GetVisPivotGridArray(Col, 0)->Value));
  EXPECT_EQ(Names, Texts({"year", "region", "city"}));
  EXPECT_EQ(G.GetVisPivotGridArray(3, 0)->CelType(), sctFieldNameForColEh);
}

TEST(PivotGrid, EmptyResultAndBuildProgress)
{
  TSalesPivot P("select 'N'::varchar(5) as region, 'a'::varchar(5) as city, 2022 as year, 1 as amount where false");
  TTestPivotGridEh& G = *P.Grid;
  EXPECT_EQ(G.PivotArrayRowCount(), 3);
  TImageCanvas Canvas(G.Width(), G.Height());
  G.PaintInto(&Canvas);   // cells past the array are only filled

  // Nothing shows during the first second of a build; then the dimmed
  // overlay, and Escape waiting in the queue cancels.
  EXPECT_FALSE(G.BuildDataProgress(P.DS.get(), 500, 40));
  EXPECT_FALSE(G.ShowingLoadingMode());
  EXPECT_FALSE(G.ProgressPanel()->Visible());
  EXPECT_FALSE(G.BuildDataProgress(P.DS.get(), 61500, 40));
  EXPECT_TRUE(G.ShowingLoadingMode());
  EXPECT_TRUE(G.ProgressPanel()->Visible());
  EXPECT_EQ(G.ProgressPanel()->ProgressBar()->Position(), 40);
  EXPECT_TRUE(G.ProgressPanel()->LabelTimePassed()->Caption().endsWith(S(" - 01:01")));
  G.HandleNeeded();
  PostMessage(G.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(G.BuildDataProgress(P.DS.get(), 1800, 60));
  RemovePendingMessage(G.Handle(), WM_KEYDOWN);
  G.PivotDataFinishChanging(P.DS.get());
  EXPECT_FALSE(G.ShowingLoadingMode());
  EXPECT_FALSE(G.ProgressPanel()->Visible());
  G.SetShowDataBuildingProgress(false);
  EXPECT_FALSE(G.BuildDataProgress(P.DS.get(), 5000, 60));
  EXPECT_FALSE(G.ShowingLoadingMode());
}

// Escape cancels a build wherever it waits: a user who typed another key
// first can still stop it, whether the keys came from the window system or
// were posted.
TEST(PivotGrid, EscapeBehindAnotherKeyCancelsTheBuild)
{
  TSalesPivot P;
  TTestPivotGridEh& G = *P.Grid;
  G.HandleNeeded();
  auto Drain = [&] {
    while (RemovePendingMessage(G.Handle(), WM_KEYDOWN)) {
    }
    QCoreApplication::processEvents();
    G.PivotDataFinishChanging(P.DS.get());
  };
  for (bool FromWindowSystem : {false, true}) {
    SCOPED_TRACE(FromWindowSystem);
    if (FromWindowSystem) {
      QCoreApplication::postEvent(G.Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, S("a")));
      QCoreApplication::postEvent(G.Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    } else {
      PostMessage(G.Handle(), WM_KEYDOWN, 'A', 0);
      PostMessage(G.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    }
    EXPECT_TRUE(G.BuildDataProgress(P.DS.get(), 1800, 60));
    Drain();
  }
  // Other keys alone do not cancel.
  PostMessage(G.Handle(), WM_KEYDOWN, 'A', 0);
  PostMessage(G.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(G.BuildDataProgress(P.DS.get(), 1800, 60));
  Drain();
}

// One distinct full key on an axis has no grand total, however many fields
// the axis has: it would repeat that key's line. Subtotals stay, as they do
// for any group of one.
TEST(PivotGrid, OneKeyOnAnAxisHasNoGrandTotal)
{
  TSalesPivot P("select 'N'::varchar(5) as region, 'a'::varchar(5) as city, 2022 as year, 1 as q, 4 as amount",
                false);
  P.DS->ColumnFields()->Add(S("q"));
  P.DS->BuildPivotData();
  TPivotGridEh& G = *P.Grid;
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N", "N Итог"}));
  // Columns: 2022/1 and the 2022 subtotal, no grand-total column.
  EXPECT_EQ(G.FullVisPivotColCount(), 4);
  for (Integer C = G.StartDataCol(); C < G.FullVisPivotColCount(); ++C)
    EXPECT_EQ(G.GetDataCellDisplayText(C, G.StartDataRow(), G.GetVisPivotGridArray(C, G.StartDataRow())), S("4,00"));
  // Two keys on each axis: both grand totals come back.
  P.Query->Close();
  P.Query->SQL()->SetText(S("select * from (values ('N', 'a', 2022, 1, 4), ('N', 'b', 2022, 2, 5)) "
                            "as t(region, city, year, q, amount)"));
  P.Query->Open();
  P.DS->LoadAndBuildPivotData();
  EXPECT_EQ(VisibleColumn(G, 0), Texts({"N", "", "N Итог", "Общий итог"}));
  EXPECT_EQ(G.FullVisPivotColCount(), 2 + 2 + 1 + 1);
}

TEST(PivotGrid, CutTextsShowWholeAsToolTips)
{
  TSalesPivot P;
  TTestPivotGridEh& G = *P.Grid;
  G.SetShowToolTips(true);
  EXPECT_TRUE(G.ShowHint());
  G.SetColWidths(0, 24);
  G.SetColWidths(1, 24);
  auto Ask = [&](Integer Col, Integer Row, THintInfo& Info) {
    const TRect R = G.CalcCellRect(Col, Row);
    Info.CursorPos = TPoint(R.Left + 5, R.Top + 5);
    return G.Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
  };
  // "Общий итог" is cut even over both row-field columns.
  THintInfo Total;
  EXPECT_EQ(Ask(0, 8, Total), 0);
  EXPECT_EQ(Total.HintStr, S("Общий итог"));
  EXPECT_EQ(Total.CursorRect.Left, G.CalcCellRect(0, 8).Left + 2);
  // "a" fits: no hint.
  THintInfo Fits;
  EXPECT_EQ(Ask(1, 3, Fits), 1);
  EXPECT_TRUE(Fits.HintStr.isEmpty());
  // A data text in a narrow column.
  G.SetColWidths(2, 20);
  THintInfo Data;
  EXPECT_EQ(Ask(2, 3, Data), 0);
  EXPECT_EQ(Data.HintStr, S("10,00"));
  // Over a cell the hint comes at once.
  const TRect R = G.CalcCellRect(2, 3);
  G.Perform(WM_MOUSEMOVE, 0, MakeLParam(Word(R.Left + 3), Word(R.Top + 3)));
  Integer Pause = 500;
  G.Perform(CM_HINTSHOWPAUSE, 0, reinterpret_cast<LPARAM>(&Pause));
  EXPECT_EQ(Pause, 0);
}

TEST(PivotGridRoutines, OrderingPrefixesFieldValuesAndWaitCursor)
{
  struct Case { Variant A, B; Integer Expected; };
  const Case Cases[] = {
    {Integer(1), Integer(2), 1}, {S("b"), S("a"), 2}, {Integer(3), 3.0, 0},
    {Null, Integer(1), 2}, {Integer(1), Null, 1}, {Null, Null, 0},
    {Unassigned, Null, 2}, {Null, Unassigned, 1}, {Unassigned, Unassigned, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(VarToStr(C.A).toStdString() + " / " + VarToStr(C.B).toStdString());
    EXPECT_EQ(CompareNullableVarValues(C.A, C.B), C.Expected);
  }
  EXPECT_EQ(CompareVarArrays({Integer(1), Null}, {Integer(1)}), 3);
  EXPECT_EQ(CompareVarArrays({Integer(1), Null}, {Integer(1), Integer(0)}), 2);
  const std::vector<Variant> A = {S("N"), S("a"), Unassigned};
  EXPECT_EQ(VarArraysPrefixMatchCount(A, {S("N"), S("b"), Unassigned}, 3), 1);
  EXPECT_EQ(VarArraysPrefixMatchCount(A, A, 2), 2);
  EXPECT_TRUE(VarArraysPrefixEqual(A, A));
  EXPECT_EQ(VarToFloatDef(Null, 7.5), 7.5);
  EXPECT_EQ(VarToFloatDef(Integer(2), 7.5), 2.0);

  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("big"), ftLargeint);
  T.FieldDefs()->Add(S("n"), ftInteger);
  T.CreateDataSet();
  T.Append();
  SetFieldValueFromVariant(T.FieldByName(S("big")), 5.0);
  EXPECT_EQ(T.FieldByName(S("big"))->AsLargeInt(), 5);
  SetFieldValueFromVariant(T.FieldByName(S("big")), Null);
  EXPECT_TRUE(T.FieldByName(S("big"))->IsNull());
  SetFieldValueFromVariant(T.FieldByName(S("n")), Integer(4));
  EXPECT_EQ(T.FieldByName(S("n"))->AsInteger(), 4);
  T.Cancel();

  Screen->SetCursor(crCross);
  StartWaitCursor();
  StartWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  StopWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  StopWaitCursor();
  EXPECT_EQ(Screen->Cursor(), crCross);
  StopWaitCursor();   // one stop too many changes nothing
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

TEST(PivotGrid, LoadingOverlayFadesOnlyOnTheScreen)
{
  TSalesPivot P;
  TTestPivotGridEh& G = *P.Grid;
  // Not on the screen: no fade to wait for, not a frame drawn.
  G.StartLoadingStatus(400);
  EXPECT_TRUE(G.ShowingLoadingMode());
  G.FinishLoadingStatus(400);
  EXPECT_FALSE(G.ShowingLoadingMode());
  EXPECT_EQ(G.Repaints, 0);

  auto* Form = new TForm(Application, 0);
  Form->SetBounds(10, 10, 950, 450);
  Form->Show();
  G.SetParent(Form);
  G.HandleNeeded();
  Int64 Start = GetTickCountEh();
  G.StartLoadingStatus(120);
  EXPECT_GE(GetTickCountEh() - Start, 50);   // about the duration: within a frame of it
  EXPECT_GT(G.Repaints, 0);
  EXPECT_TRUE(G.ShowingLoadingMode());
  // Nested starts and finishes: only the last one ends the overlay.
  G.StartLoadingStatus(120);
  G.FinishLoadingStatus(80);
  EXPECT_TRUE(G.ShowingLoadingMode());
  Start = GetTickCountEh();
  G.FinishLoadingStatus(80);
  EXPECT_GE(GetTickCountEh() - Start, 30);
  EXPECT_FALSE(G.ShowingLoadingMode());
  G.FinishLoadingStatus(80);   // one too many does nothing
  EXPECT_FALSE(G.ShowingLoadingMode());
  G.SetParent(nullptr);
  delete Form;
}

TEST(PivotGrid, PublishedPropertiesRoundTripThroughAFormDescription)
{
  RegisterPivotGridsEhClasses();
  const char* Text = R"(object PivotHost: TForm
  Left = 0
  Top = 0
  Width = 600
  Height = 400
  object PivotGrid1: TPivotGridEh
    Left = 0
    Top = 0
    Width = 500
    Height = 300
    DataBuildingProgressDelay = 2500
    DefaultColWidth = 100
    GridCellParams.DataAggregateColor = clYellow
    GridCellParams.DataFont.Style = [fsItalic]
    Options = [pgoColSizingEh, pgoGrandTotalRowEh]
    RowLines = 2
    ShowToolTips = True
  end
end
)";
  auto* Form = new TForm(Application, 0);
  ReadComponentFromText(QString::fromUtf8(Text), Form);
  auto* Grid = dynamic_cast<TPivotGridEh*>(Form->FindComponent(S("PivotGrid1")));
  ASSERT_NE(Grid, nullptr);
  EXPECT_EQ(Grid->DataBuildingProgressDelay(), 2500);
  EXPECT_EQ(Grid->DefaultColWidth(), 100);
  EXPECT_EQ(Grid->GridCellParams()->DataAggregateColor(), clYellow);
  EXPECT_FALSE(Grid->GridCellParams()->ParentDataFont());
  EXPECT_TRUE(Grid->GridCellParams()->DataFont()->Style().Contains(fsItalic));
  EXPECT_EQ(Grid->Options(), (TPivotGridOptionsEh{pgoColSizingEh, pgoGrandTotalRowEh}));
  EXPECT_TRUE(Grid->ShowToolTips());
  const String Written = WriteComponentToText(Form);
  for (const char* Line : {"DataBuildingProgressDelay = 2500", "DefaultColWidth = 100",
                           "GridCellParams.DataAggregateColor = clYellow", "RowLines = 2",
                           "Options = [pgoColSizingEh, pgoGrandTotalRowEh]"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line;
  EXPECT_FALSE(Written.contains(S("GridCellParams.AxisFont"))) << "a font that follows the grid's is not stored";
  delete Form;
}

namespace {

class TPivotHostForm : public TForm {
  VELMORA_CLASS(TPivotHostForm)
public:
  using TForm::TForm;
  void SourceLogTimeMetric(TObject* Sender, const String& MetricName, LongWord)
  {
    Metrics.push_back(MetricName);
    LastSender = Sender;
  }
  void RegionFetchValue(TPivotDataSourceEh*, TPivotFieldEh*, Variant& Value, bool& Processed)
  {
    Value = S("Все");
    Processed = true;
  }
  std::vector<String> Metrics;
  TObject* LastSender = nullptr;
};

} // namespace

// A pivot data source set up in a form description: its fields, axes, values
// and events load, the events run in a build, and the text is written back.
TEST(PivotGrid, DataSourceLoadsFromAFormDescriptionAndWritesBack)
{
  RegisterPivotGridsEhClasses();
  RegisterClassInfo<TPivotHostForm, TForm>("TPivotHostForm")
    .Handler("SourceLogTimeMetric", &TPivotHostForm::SourceLogTimeMetric)
    .Handler("RegionFetchValue", &TPivotHostForm::RegionFetchValue);
  const char* Text = R"(object PivotHost: TPivotHostForm
  Left = 0
  Top = 0
  Width = 600
  Height = 400
  object Source1: TPivotDataSourceEh
    PivotFields = <
      item
        DisplayName = 'Регион продаж'
        FieldName = 'region'
        SourceFieldName = 'region'
        OnFetchValue = RegionFetchValue
      end
      item
        FieldName = 'amount'
        SourceFieldName = 'amount'
        SumFunction = svtMaxEh
        DisplayFormat = '#,##0'
      end
      item
        FieldName = 'kind'
        TypeDef.DataType = ftString
        TypeDef.Size = 20
      end>
    DefaultDateTimeSliceLevels = [dtslYearEh, dtslQuarterEh]
    RowFields.Strings = (
      'region')
    ValueFieldDefs = <
      item
        PivotFieldName = 'amount'
        SumFunction = svtAvgEh
      end>
    OnLogTimeMetric = SourceLogTimeMetric
  end
end
)";
  auto* Form = new TPivotHostForm(Application, 0);
  std::unique_ptr<TPivotHostForm> Owned(Form);
  ReadComponentFromText(QString::fromUtf8(Text), Form);
  auto* Source = dynamic_cast<TPivotDataSourceEh*>(Form->FindComponent(S("Source1")));
  ASSERT_NE(Source, nullptr);
  ASSERT_EQ(Source->PivotFields()->Count(), 3);
  TPivotFieldEh* Region = Source->PivotFields()->FindFieldByName(S("region"));
  TPivotFieldEh* Amount = Source->PivotFields()->FindFieldByName(S("amount"));
  ASSERT_NE(Region, nullptr);
  ASSERT_NE(Amount, nullptr);
  EXPECT_EQ(Region->DisplayName(), S("Регион продаж"));
  EXPECT_TRUE(bool(Region->OnFetchValue));
  EXPECT_EQ(Amount->SumFunction(), svtMaxEh);
  EXPECT_EQ(Amount->DisplayFormat(), S("#,##0"));
  EXPECT_EQ(Source->PivotFields()->FindFieldByName(S("kind"))->TypeDef()->Size(), 20);
  EXPECT_EQ(Source->DefaultDateTimeSliceLevels(), (TDateTimeSliceLevelsEh{dtslYearEh, dtslQuarterEh}));
  EXPECT_EQ(Source->RowFields()->Text().trimmed(), S("region"));
  ASSERT_EQ(Source->ValueFieldDefs()->Count(), 1);
  EXPECT_EQ(Source->ValueFieldDefs()->Items(0)->SumFunction(), svtAvgEh);

  const String Written = WriteComponentToText(Form);
  for (const char* Line : {"DisplayName = ", "SumFunction = svtMaxEh", "TypeDef.Size = 20",
                           "OnFetchValue = RegionFetchValue", "OnLogTimeMetric = SourceLogTimeMetric",
                           "DefaultDateTimeSliceLevels = [dtslYearEh, dtslQuarterEh]"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line;
  EXPECT_FALSE(Written.contains(S("SumFunctionStored")));
  Owned.reset();
  auto* Again = new TPivotHostForm(Application, 0);
  std::unique_ptr<TPivotHostForm> OwnedAgain(Again);
  ReadComponentFromText(Written, Again);
  EXPECT_EQ(WriteComponentToText(Again), Written);

  // A build over a dataset runs both events.
  pivotgridtest::TSalesPivot Data;
  auto* Built = dynamic_cast<TPivotDataSourceEh*>(Again->FindComponent(S("Source1")));
  Built->PivotFields()->Delete(2);   // a field of no column of the query
  Built->SetDataSet(Data.Query.get());
  Built->LoadAndBuildPivotData();
  EXPECT_FALSE(Again->Metrics.empty());
  EXPECT_EQ(Again->LastSender, Built);
  TPivotFieldEh* Fetched = Built->PivotFields()->FindFieldByName(S("region"));
  ASSERT_EQ(Fetched->KeyValueStates()->Count(), 1);
  EXPECT_EQ(Fetched->KeyValueStates()->GetItem(0)->KeyValue().AsString(), S("Все"));
  Built->SetDataSet(nullptr);
}
