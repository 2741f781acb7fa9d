// PivotBuildTest.cpp: the cross-table build against a plain group-by at
// every prefix level, filters, cancel and time metrics, the axis tables and
// trees.
#include "PivotTestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <set>

using namespace pivottest;

namespace {

// Notes what a data source reports while it builds and can ask it to stop. Progress goes to
// Percents and the other notices to Events, so a test can compare the exact order of notices
// however many progress reports arrive. The tests that use it declare it after the data source, so
// it is destroyed first; that is why they unregister it before they end.
class TRecordingConsumer : public IPivotDataSourceNotificationEh {
public:
  bool BuildDataProgress(TObject*, LongWord, Integer Percent) override
  {
    Percents.push_back(Percent);
    // True asks the build to cancel. A negative CancelAt never cancels, 0 cancels at the first
    // report, and 100 lets the build go on until it reports 100. The percentage is stored first,
    // so the report that triggers the cancel is in Percents too.
    return CancelAt >= 0 && Percent >= CancelAt;
  }
  void PivotFieldsChanged(TObject*) override { Events.push_back("fields"); }
  void PivotDefinitionChanged(TObject*) override { Events.push_back("definition"); }
  void PivotDataChanged(TObject*) override { Events.push_back("data"); }
  void PivotDataStartChanging(TObject*) override
  {
    // The event is recorded before the sleep, which holds up the building thread between the start
    // notice and the work that follows it.
    Events.push_back("start");
    if (StartSleepMs > 0)
      QThread::msleep(StartSleepMs);
  }
  void PivotDataChangeCanceled(TObject*) override { Events.push_back("canceled"); }
  void PivotDataFinishChanging(TObject*) override { Events.push_back("finish"); }
  Integer CancelAt = -1;
  unsigned long StartSleepMs = 0;   // the first progress report then comes at once
  std::vector<Integer> Percents;
  std::vector<std::string> Events;
};

Integer RowCount(TDataSet* T)
{
  // A closed table counts as having no rows, so the checks hold whether a build that stopped
  // leaves its tables closed or open and empty.
  return T->Active() ? T->RecordCount() : 0;
}

} // namespace

TEST(PivotDataSourceBuild, CrossTableMatchesPlainGroupByAtEveryLevel)
{
  // Fixed seeds keep a failure repeatable, and the trace names the seed that failed.
  for (quint32 Seed : {1u, 7u, 2024u}) {
    SCOPED_TRACE(Seed);
    const auto Rows = RandomSales(600, Seed);
    // The reference groups the same rows independently of the data source; its predicate accepts
    // every row because nothing is hidden here.
    ExpectSameCells(BuildSalesCells(Rows), ReferenceCells(Rows, SalesReference(), [](const TSaleRow&) { return true; }));
  }
}

TEST(PivotDataSourceBuild, PlaceholdersWithoutAxesAndCountWithoutValues)
{
  const auto Rows = RandomSales(50, 3);
  auto Table = SalesTable(Rows);
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  DS.RowFields()->Add(S("region"));
  DS.LoadAndBuildPivotData();
  EXPECT_EQ(DS.ColsFieldNames(), S("%Value-C"));
  EXPECT_EQ(DS.ActualValueFields()->Items(0)->PivotFieldName(), S("Count(*)"));
  // Columns: the placeholder's single key and the grand total.
  ASSERT_EQ(DS.ColsTable()->RecordCount(), 2);
  bool Duplicate = false;
  const TCellsMap Built = BuiltCells(DS, Duplicate);
  TReferenceLayout L;
  L.RowKeys = [](const TSaleRow& R) { return std::vector<Variant>{R.Region}; };
  L.ColKeys = [](const TSaleRow&) { return std::vector<Variant>{Integer(0)}; };
  L.Aggregates = {[](const std::vector<const TSaleRow*>& M) { return Variant(Integer(M.size())); }};
  ExpectSameCells(Built, ReferenceCells(Rows, L, [](const TSaleRow&) { return true; }));
}

TEST(PivotDataSourceBuild, NoFieldsOnlyReportsTheData)
{
  auto Table = SalesTable(RandomSales(5, 2));
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  // The source table is filled before the consumer registers, so the recorded events come from
  // BuildGridData alone.
  DS.CreateAndFillSourceTable();
  TRecordingConsumer Consumer;
  DS.RegisterChanges(&Consumer);
  DS.BuildGridData();
  // Without axis or value fields the build still sends a complete start, data, finish sequence, so
  // a listener that waits for the finish is not left hanging.
  EXPECT_EQ(Consumer.Events, (std::vector<std::string>{"start", "data", "finish"}));
  EXPECT_TRUE(DS.DataIsEmpty());
  DS.UnRegisterChanges(&Consumer);
}

TEST(PivotDataSourceBuild, EmptyDataSetLeavesAxesEmpty)
{
  TSalesSource Sales({});
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  // Not even a grand total entry is made when there are no rows to total.
  EXPECT_EQ(DS.ColsTable()->RecordCount(), 0);
  EXPECT_EQ(DS.RowsTable()->RecordCount(), 0);
  EXPECT_EQ(DS.ResultAggrTable()->RecordCount(), 0);
}

TEST(PivotDataSourceBuild, AxisTableClosesGroupsWithSubtotals)
{
  std::vector<TSaleRow> Rows;
  // The months are out of order and February 2023 comes twice, so the axis has to both sort and
  // merge: four rows give three month entries.
  for (auto [Y, M] : {std::pair{2024, 1}, {2023, 2}, {2023, 1}, {2023, 2}})
    Rows.push_back({S("x"), 1, Variant(EncodeDate(Word(Y), Word(M), 5)), 1, 1.0});
  auto Table = SalesTable(Rows);
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  DS.ColumnFields()->Add(S("day.Year"));
  DS.ColumnFields()->Add(S("day.Month"));
  DS.LoadAndBuildPivotData();
  std::vector<String> Entries;
  // Each entry is written as year, month, record type. The two key columns hold dates, from which
  // the year and month are taken, and an empty key prints as a dash. The type sits right after the
  // keys.
  for (TMemoryRecordEh* Rec : DS.ColsTable()->MemTableData()->RecordsList()->Recs())
    Entries.push_back(
      (Rec->Value(0).IsEmpty() ? S("—") : QString::number(YearOf(Rec->Value(0).AsDateTime()))) + QLatin1Char(',') +
      (Rec->Value(1).IsEmpty() ? S("—") : QString::number(MonthOf(Rec->Value(1).AsDateTime()))) + QLatin1Char(',') +
      QString::number(Rec->Value(2).AsInteger()));
  // The type counts the trailing keys that are closed: 0 is a data entry, 1 a year's subtotal, 2
  // the grand total. So "2023,—,1" follows both months of 2023, and "—,—,2" ends the axis.
  EXPECT_EQ(Entries, (std::vector<String>{S("2023,1,0"), S("2023,2,0"), S("2023,—,1"), S("2024,1,0"), S("2024,—,1"),
                                          S("—,—,2")}));
  // Two column fields: a transposed block for level 2, then one for level 1.
  std::vector<Integer> Levels;
  // The last column of a transposed record is its level. Runs of equal levels collapse to one
  // entry, so 2, 2, 2 gives {2}, while a level that came back after another would show up twice.
  for (TMemoryRecordEh* Rec : DS.TransResultAggrTable()->MemTableData()->RecordsList()->Recs())
    if (Levels.empty() || Levels.back() != Rec->Value(Rec->ValueCount() - 1).AsInteger())
      Levels.push_back(Rec->Value(Rec->ValueCount() - 1).AsInteger());
  EXPECT_EQ(Levels, (std::vector<Integer>{2}));   // one row field: no row subtotals below level 2
}

// Hiding keys of every kind (text with a quote, Null, number, date) keeps
// exactly the rows whose keys show; a field on no axis filters nothing.
TEST(PivotDataSourceFilter, HiddenKeysDropExactlyTheirRows)
{
  const auto Rows = RandomSales(600, 11);
  TSalesSource Sales(Rows);
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  // Hides one key of a field through its key state. The states are looked up after the load, and a
  // key that has none fails the assertion. That assertion leaves just the lambda, so the test
  // itself goes on.
  auto Hide = [&](const char* Field, const Variant& Key) {
    TPivotKeyValueStateEh* State = DS.PivotFields()->FindFieldByName(S(Field))->KeyValueStates()->GetItemByKeyValue(Key);
    ASSERT_NE(State, nullptr) << Field;
    State->SetVisible(false);
  };
  Hide("region", S("O'Brien"));
  Hide("region", Null);
  Hide("city", 2);
  // A year's key is the first of January of that year, so this one date hides all days of 2024.
  Hide("day.Year", Variant(EncodeDate(2024, 1, 1)));
  Hide("price", Rows[0].Price);   // on no axis
  DS.SetDataFilter();
  auto Keep = [](const TSaleRow& R) {
    // Null is hidden for region alone, so rows with a Null city or day stay. The Null tests come
    // first so that no Null is converted to a number or date. Price is left out, since hiding its
    // key must have no effect.
    return !R.Region.IsNull() && R.Region.AsString() != S("O'Brien") && (R.City.IsNull() || R.City.AsInteger() != 2) &&
           (R.Day.IsNull() || YearOf(R.Day.AsDateTime()) != 2024);
  };
  bool Duplicate = false;
  ExpectSameCells(BuiltCells(DS, Duplicate), ReferenceCells(Rows, SalesReference(), Keep));
  Integer Kept = 0;
  for (const TSaleRow& R : Rows)
    Kept += Keep(R) ? 1 : 0;
  // This counts source rows, not cells: several kept rows can fall into one cell, so the cell
  // comparison above does not prove the row count.
  EXPECT_EQ(DS.FilteredRowCount(), Kept);

  // Showing them again brings every row back.
  for (const char* F : {"region", "city", "day.Year"}) {
    // The price key stays hidden here, yet the full row count must return, which confirms again
    // that a field off the axes does not filter.
    TPivotKeyValueStatesEh* States = DS.PivotFields()->FindFieldByName(S(F))->KeyValueStates();
    for (Integer I = 0; I < States->Count(); ++I)
      States->GetItem(I)->SetVisible(true);
  }
  DS.SetDataFilter();
  EXPECT_EQ(DS.FilteredRowCount(), Integer(Rows.size()));

  // Every key of a field hidden: no row at all, not all of them.
  TPivotKeyValueStatesEh* Cities = DS.PivotFields()->FindFieldByName(S("city"))->KeyValueStates();
  for (Integer I = 0; I < Cities->Count(); ++I)
    Cities->GetItem(I)->SetVisible(false);
  DS.SetDataFilter();
  EXPECT_EQ(DS.FilteredRowCount(), 0);
  EXPECT_EQ(RowCount(DS.RowsTable()), 0);
}

TEST(PivotDataSourceBuild, CancelLeavesEmptyTablesAndMetricsAreReported)
{
  const auto Rows = RandomSales(300, 5);
  auto Table = SalesTable(Rows);
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  std::vector<String> Metrics;
  // The handler is set before the load, because the load's own steps are among the metrics
  // expected below.
  DS.OnLogTimeMetric = [&](TObject*, const String& Name, LongWord) { Metrics.push_back(Name); };
  DefineSalesLayout(DS);
  TRecordingConsumer Consumer;
  DS.RegisterChanges(&Consumer);
  DS.LoadAndBuildPivotData();
  ASSERT_GT(DS.RowsTable()->RecordCount(), 0);
  // The leading spaces are part of the names and must match. The search checks that each name was
  // reported, not in which order.
  for (const char* Name : {"CreateAndFillSourceTable", "  CreateSourceTableStruct", "  FillSourceTable",
                           "  UpdateKeyValueStates", "BuildPivotData", "  CreateAndFillBaseTable",
                           "  MakeColsRowsTables", "  MakeResultAggrTable", "  MakeTransResultAggrTable",
                           "  PivotDataFinishChanging"})
    EXPECT_NE(std::find(Metrics.begin(), Metrics.end(), S(Name)), Metrics.end()) << Name;
  EXPECT_EQ(Consumer.Percents.back(), 100);

  // The two ends of a build: 0 stops it at its first report, 100 when the work is reported as
  // complete. Both must leave the same events and the same empty tables.
  for (Integer CancelAt : {0, 100}) {
    SCOPED_TRACE(CancelAt);
    Consumer.Events.clear();
    Consumer.CancelAt = CancelAt;
    DS.BuildPivotData();
    EXPECT_EQ(Consumer.Events, (std::vector<std::string>{"start", "canceled", "finish"}));
    // The casts give the braced list a single element type, which the range loop needs to deduce
    // it.
    for (TDataSet* T : {(TDataSet*)DS.RowsTable(), (TDataSet*)DS.ColsTable(), (TDataSet*)DS.ResultAggrTable(),
                        (TDataSet*)DS.TransResultAggrTable()})
      EXPECT_EQ(RowCount(T), 0);
    // A cancelled re-filter leaves nothing half-built either.
    Consumer.Events.clear();
    // CancelAt is still set, so this re-filter meets a consumer that cancels as well.
    DS.SetDataFilter();
    EXPECT_EQ(RowCount(DS.ResultAggrTable()), 0);
    EXPECT_EQ(RowCount(DS.RowsTable()), 0);
  }
  Consumer.CancelAt = -1;
  // The same data source must build again once nobody cancels, without loading the data set anew.
  DS.BuildPivotData();
  EXPECT_GT(DS.RowsTable()->RecordCount(), 0);
  DS.UnRegisterChanges(&Consumer);
}

// Cancelled while the base data was being made: the next re-filter makes it
// whole again instead of using the part.
TEST(PivotDataSourceBuild, CancelWhileMakingTheBaseLeavesNoPart)
{
  const auto Rows = RandomSales(200, 8);
  TSalesSource Sales(Rows);
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  TRecordingConsumer Consumer;
  DS.RegisterChanges(&Consumer);
  // With CancelAt at 0 the first report, 1 percent, already cancels, since 1 >= 0. The sleep set
  // next makes that report come early, while the base data is still being made.
  Consumer.CancelAt = 0;
  Consumer.StartSleepMs = 350;
  DS.BuildPivotData();
  ASSERT_FALSE(Consumer.Percents.empty());
  EXPECT_EQ(Consumer.Percents.front(), 1);
  EXPECT_EQ(Consumer.Events, (std::vector<std::string>{"start", "canceled", "finish"}));
  EXPECT_EQ(RowCount(DS.RowsTable()), 0);
  Consumer.CancelAt = -1;
  Consumer.StartSleepMs = 0;
  // This is the sole build call between the cancel and the comparison, so complete cells can come
  // only from a base that was made again. Both consumer settings are reset first, or this call
  // would be cancelled too.
  DS.SetDataFilter();
  bool Duplicate = false;
  ExpectSameCells(BuiltCells(DS, Duplicate), ReferenceCells(Rows, SalesReference(), [](const TSaleRow&) { return true; }));
  DS.UnRegisterChanges(&Consumer);
}

TEST(PivotDataSourceBuild, CustomAggregateIsRefusedAndNothingIsHalfBuilt)
{
  TSalesSource Sales(RandomSales(20, 9));
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  // The tables must hold rows at this point, otherwise finding them empty after the refusal would
  // prove nothing.
  ASSERT_GT(DS.RowsTable()->RecordCount(), 0);
  TRecordingConsumer Consumer;
  DS.RegisterChanges(&Consumer);
  DS.ValueFieldDefs()->Items(0)->SetSumFunction(svtCustomEh);
  // Cleared after the definition has changed, so that the comparison sees the events of the
  // refused build alone.
  Consumer.Events.clear();
  EXPECT_THROW(DS.BuildPivotData(), EPivotDefinitionErrorEh);
  // The exception leaves the build after the start notice, and the finish notice still goes out.
  // There is no "canceled", because a refusal is not a cancel.
  EXPECT_EQ(Consumer.Events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(RowCount(DS.RowsTable()), 0);
  EXPECT_EQ(RowCount(DS.ResultAggrTable()), 0);
  DS.UnRegisterChanges(&Consumer);
}

TEST(PivotDataSourceBuild, AFieldTwiceIsRefusedByName)
{
  TSalesSource Sales(RandomSales(20, 9));
  TPivotDataSourceEh& DS = Sales.DS;
  DS.CreateAndFillSourceTable();
  // The region field is already on the rows, so this puts it on both axes.
  DS.ColumnFields()->Add(S("region"));
  try {
    DS.BuildPivotData();
    FAIL() << "region is on the rows and the columns";
  } catch (const EPivotDefinitionErrorEh& E) {
    EXPECT_TRUE(E.Message().contains(S("region"))) << E.Message().toStdString();
  }
  // Removes the column just added, so the next refusal can come only from the repeated value
  // field.
  DS.ColumnFields()->Delete(DS.ColumnFields()->Count() - 1);
  TPivotFieldValueInfoEh* Again = DS.ValueFieldDefs()->Add();
  Again->SetPivotFieldName(S("amount"));
  Again->SetSumFunction(svtSumEh);
  EXPECT_THROW(DS.BuildPivotData(), EPivotDefinitionErrorEh);
  // A value field counts as repeated by field and function together: a second sum of amount is
  // refused, but an average of amount beside its sum is accepted.
  Again->SetSumFunction(svtAvgEh);
  DS.BuildPivotData();
  EXPECT_GT(DS.ResultAggrTable()->RecordCount(), 0);
}

TEST(PivotDataSourceBuild, ColumnWidthsFollowTheirKeys)
{
  TSalesSource Sales(RandomSales(200, 4));
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  TPivotMemTableEh* Cols = DS.BaseColsTable();
  // The width is kept in the last column of the base axis table, after the keys, so its index
  // depends on how many column fields there are.
  const Integer WidthCol = Cols->Fields()->Count() - 1;
  // 77 differs from the -1 a fresh entry carries, so a width that was lost on the rebuild cannot
  // pass for one that was kept.
  for (TMemoryRecordEh* Rec : Cols->MemTableData()->RecordsList()->Recs())
    Rec->SetDataValue(WidthCol, dvvValueEh, Integer(77));
  // A year hidden and filtered: the base axis is made over all rows again
  // and keeps the widths.
  DS.PivotFields()->FindFieldByName(S("day.Year"))->KeyValueStates()->GetItem(1)->SetVisible(false);
  DS.BuildPivotData();
  // The table pointer is used across the rebuild, but its records are fetched again, since the
  // build makes the axis entries anew.
  for (TMemoryRecordEh* Rec : Cols->MemTableData()->RecordsList()->Recs())
    EXPECT_EQ(Rec->Value(WidthCol).AsInteger(), 77);
  // Another column layout: no widths to hand on.
  DS.ColumnFields()->Delete(1);
  DS.BuildPivotData();
  // The width column's index is worked out again here: with one column field fewer, WidthCol no
  // longer points at the last column.
  for (TMemoryRecordEh* Rec : DS.BaseColsTable()->MemTableData()->RecordsList()->Recs())
    EXPECT_EQ(Rec->Value(DS.BaseColsTable()->Fields()->Count() - 1).AsInteger(), -1);
}

// ---------------------------------------------------------------------------
// Axis trees.

TEST(PivotAxisGroupingTree, WalkOrderFlatListAndNullNode)
{
  std::vector<TSaleRow> Rows;
  for (auto [Y, M] : {std::pair{2023, 1}, {2023, 2}, {2024, 1}})
    Rows.push_back({S("x"), 1, Variant(EncodeDate(Word(Y), Word(M), 5)), 1, 1.0});
  // A row without a day gives a Null year with a Null month under it, which sorts before 2023.
  Rows.push_back({S("x"), 1, Null, 1, 1.0});
  auto Table = SalesTable(Rows);
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  DS.RowFields()->Add(S("day.Year"));
  DS.RowFields()->Add(S("day.Month"));
  DS.LoadAndBuildPivotData();

  TPivotAxisGroupingTreeEh Tree(&DS, padVerticalEh);
  // The nodes must exist before they can be numbered, so BuildTree comes before
  // SetGridArrayAxisNums.
  Tree.BuildTree();
  Tree.SetGridArrayAxisNums();
  std::vector<String> Walk;
  Tree.ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    // Each node is noted as level:position. Children are visited before their parent, so 2023
    // appears as 2:2, 2:3, 1:4: its two months, then the year's own total line.
    Walk.push_back(QStringLiteral("%1:%2").arg(Node->Level()).arg(Node->AxisPos()));
  });
  // <Null> (its month <Null>), 2023/1, 2023/2, 2023, 2024/1, 2024; totals after data.
  EXPECT_EQ(Walk, (std::vector<String>{S("2:0"), S("1:1"), S("2:2"), S("2:3"), S("1:4"), S("2:5"), S("1:6")}));
  EXPECT_EQ(Tree.Root()->Items(0)->Text(), S("<Null>"));
  ASSERT_EQ(Tree.Root()->Count(), 3);
  EXPECT_EQ(Tree.Root()->Items(1)->Count(), 2);
  // Every node holds the state of its own key in its level's field.
  Tree.ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    // Levels start at 1 and the key list at 0, so a month node at level 2 finds its own key at
    // index 1, behind its year.
    const Variant& Key = Node->KeyValue()[size_t(Node->Level()) - 1];
    ASSERT_NE(Node->PivotKeyValueState(), nullptr) << Node->Text().toStdString();
    EXPECT_TRUE(VarSameValue(Node->PivotKeyValueState()->KeyValue(), Key)) << Node->Text().toStdString();
    auto* Field = dynamic_cast<TPivotFieldEh*>(DS.ActualRowFlds()->Objects(Node->Level() - 1));
    // The lists are compared by address: the state must belong to the field itself, so that hiding
    // or collapsing through the node reaches the field's own keys.
    EXPECT_EQ(Node->PivotKeyValueState()->List(), Field->KeyValueStates());
  });

  Tree.BuildFlatList();
  EXPECT_EQ(Tree.FlatListCount(), 7);
  int Rebuilds = 0;
  // One call is expected for the whole level, not one for each of the three year nodes. The flat
  // list does not follow by itself in this test; it is rebuilt by hand afterwards.
  Tree.OnAxisExpandedChanged = [&](TPivotAxisGroupingTreeEh*) { ++Rebuilds; };
  Tree.SetLevelExpanded(1, false);
  EXPECT_EQ(Rebuilds, 1);
  Tree.BuildFlatList();
  // Of the 7 nodes (3 years and 4 months) the collapsed years remain, and their months drop out.
  EXPECT_EQ(Tree.FlatListCount(), 3);
  EXPECT_EQ(Tree.GetExpandedCounts(1), 0);
  EXPECT_EQ(Tree.Root()->Items(2)->Items(0)->AxisPos(), 5);   // positions stay
  // The expanded state lives in the key states and survives a rebuild.
  DS.BuildPivotData();
  // BuildTree makes the nodes anew, so the expanded state has to be read back from the key states
  // after it.
  Tree.BuildTree();
  Tree.RestoreExpandedFromKeyStates();
  EXPECT_EQ(Tree.GetExpandedCounts(1), 0);

  // Sorting the years by a value, descending.
  Tree.SortData(1, [](TPivotAxisTreeNodeEh* Node) { return Node->KeyValue()[0]; }, soDescEh);
  // Null ranks below all years: it was first in ascending order, so descending order puts it last,
  // at index 2 of 3.
  EXPECT_EQ(Tree.Root()->Items(2)->Text(), S("<Null>"));
}

// A key edited in the source table reaches the next build, and the hidden
// keys that remain stay hidden.
TEST(PivotDataSourceBuild, EditedSourceRowsReachTheNextBuild)
{
  std::vector<TSaleRow> Rows = {{S("Север"), 1, Null, 5, 1.0}, {S("Юг"), 2, Null, 7, 1.0}, {S("Запад"), 3, Null, 1, 1.0}};
  TSalesSource Sales(Rows);
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  TPivotFieldEh* Region = DS.PivotFields()->FindFieldByName(S("region"));
  Region->KeyValueStates()->GetItemByKeyValue(S("Запад"))->SetVisible(false);
  TPivotMemTableEh* Source = DS.SourceTable();
  // Edit works on the record under the cursor, so the test must stop if the row is not found, or
  // it would change another one.
  ASSERT_TRUE(Source->Locate(S("region"), S("Юг"), {}));
  Source->Edit();
  Source->FieldByName(S("region"))->SetAsString(S("Восток"));
  Source->Post();
  // BuildPivotData is used without a load, because the edit lives in the source table, which a
  // load would fill from the data set again.
  DS.BuildPivotData();
  std::vector<String> Regions;
  for (TMemoryRecordEh* Rec : DS.RowsTable()->MemTableData()->RecordsList()->Recs())
    if (Rec->Value(2).AsInteger() == 0)
      Regions.push_back(Rec->Value(0).AsString());
  // The renamed region takes its sorted place, its old name is gone, and the hidden one is missing
  // from the axis.
  EXPECT_EQ(Regions, (std::vector<String>{S("Восток"), S("Север")}));
  EXPECT_FALSE(Region->KeyValueStates()->GetItemByKeyValue(S("Запад"))->Visible());
}

// The aggregates come in the order the grid walks them: per row-axis entry
// its cells along the column axis (a row subtotal only its total over all
// columns), then the grand-total row along the column axis.
TEST(PivotDataSourceBuild, AggregatesComeInTheGridsWalkOrder)
{
  TSalesSource Sales(RandomSales(300, 21));
  TPivotDataSourceEh& DS = Sales.DS;
  DS.LoadAndBuildPivotData();
  const Integer R = DS.ActualRowFlds()->Count();
  const Integer C = DS.ActualColFlds()->Count();
  // Joins a run of key columns into one text, with a dash for an empty key, so entries from
  // different tables can be compared as strings.
  auto Keys = [](TMemoryRecordEh* Rec, Integer From, Integer Count) {
    String T;
    for (Integer I = From; I < From + Count; ++I)
      T += (Rec->Value(I).IsEmpty() ? S("—") : KeyText(Rec->Value(I))) + QLatin1Char(';');
    return T;
  };
  const auto& RowEntries = DS.RowsTable()->MemTableData()->RecordsList()->Recs();
  const auto& ColEntries = DS.ColsTable()->MemTableData()->RecordsList()->Recs();
  std::vector<String> Expected;
  for (TMemoryRecordEh* Row : RowEntries) {
    const Integer RecType = Row->Value(R).AsInteger();
    if (RecType == R)
      continue;   // the grand total comes last
    for (TMemoryRecordEh* Col : ColEntries) {
      const bool GrandCol = Col->Value(C).AsInteger() == C;
      // A row subtotal has no cells under single column keys, just the one where all columns are
      // totalled.
      if (RecType != 0 && !GrandCol)
        continue;
      Expected.push_back(Keys(Row, 0, R) + QLatin1Char('|') + Keys(Col, 0, C));
    }
  }
  for (TMemoryRecordEh* Col : ColEntries)
    Expected.push_back(String(S("—;")).repeated(R) + QLatin1Char('|') + Keys(Col, 0, C));
  std::vector<String> Built;
  // An aggregate record holds the R row keys first and the C column keys after them, hence the
  // second run starts at R.
  for (TMemoryRecordEh* Rec : DS.ResultAggrTable()->MemTableData()->RecordsList()->Recs())
    Built.push_back(Keys(Rec, 0, R) + QLatin1Char('|') + Keys(Rec, R, C));
  // A row key has cells only where it has data: the cells are the walk with
  // gaps, never out of its order.
  size_t E = 0;
  // E moves only forwards through the expected walk. Built a, c against expected a, b, c passes,
  // with b as a gap; built c, a runs E to the end and fails. Stepping past each match also keeps
  // one expected entry from serving two cells.
  for (size_t I = 0; I < Built.size(); ++I) {
    while (E < Expected.size() && Expected[E] != Built[I])
      ++E;
    ASSERT_LT(E, Expected.size()) << "entry " << I << " out of order: " << Built[I].toStdString();
    ++E;
  }
  // Guards against an empty pass: with few or no cells the loop above would have next to nothing
  // to check.
  EXPECT_GT(Built.size(), 100u);
}

// A build over a flat memory table reads its records where they lie: the
// cursor stays and an edit under way stays unposted, its value unsummed.
TEST(PivotDataSourceBuild, AFlatMemoryTableKeepsItsCursorAndItsEdit)
{
  const auto Rows = RandomSales(20, 11);
  auto Table = SalesTable(Rows);
  TPivotDataSourceEh DS(nullptr);
  DS.SetDataSet(Table.get());
  DS.PivotFields()->AddAllPivotFields(true);
  DS.RowFields()->Add(S("region"));
  // Moves off the first record, so a build that rewinds the cursor would be noticed.
  Table->MoveBy(6);
  const Integer At = Table->RecNo();
  Table->Edit();
  // The value is left unposted on purpose; the build runs while the table is still in edit state.
  Table->FieldByName(S("amount"))->SetAsInteger(123456);
  DS.LoadAndBuildPivotData();
  EXPECT_EQ(Table->State(), dsEdit);
  EXPECT_EQ(Table->RecNo(), At);
  EXPECT_EQ(Table->FieldByName(S("amount"))->AsInteger(), 123456);
  Table->Cancel();
  // RecNo counts from 1 and Rows from 0, so record 7 is Rows[6]. Getting the old amount back after
  // Cancel shows that the build had not posted the edit.
  EXPECT_EQ(NumberText(Table->FieldByName(S("amount"))->AsVariant()), NumberText(Rows[size_t(At - 1)].Amount));
}
