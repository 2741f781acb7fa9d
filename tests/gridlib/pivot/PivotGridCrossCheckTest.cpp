// PivotGridCrossCheckTest.cpp: every data cell of the pivot grid's array
// against the data source's aggregate tables it was filled from, for random
// rows with two row fields, two column fields and three values.
#include "PivotTestSupport.h"

#include <gtest/gtest.h>

using namespace pivottest;

TEST(PivotGridCrossCheck, EveryCellMatchesTheBuild)
{
  for (quint32 Seed : {3u, 11u, 2025u}) {
    SCOPED_TRACE(Seed);
    TSalesSource Sales(RandomSales(400, Seed));
    TPivotGridEh Grid(nullptr);
    // The grid is attached before the load and gets no build call of its own, so its array has to
    // be filled through the data source's build.
    Grid.SetPivotDataSource(&Sales.DS);
    Sales.DS.LoadAndBuildPivotData();
    bool Duplicate = false;
    const TCellsMap Cells = BuiltCells(Sales.DS, Duplicate);
    const Integer R = Sales.DS.ActualRowFlds()->Count();
    const Integer C = Sales.DS.ActualColFlds()->Count();
    const Integer V = Sales.DS.ActualValueFields()->Count();
    ASSERT_EQ(R, 2);
    ASSERT_EQ(C, 2);
    ASSERT_EQ(V, 3);
    const auto& Rows = Sales.DS.RowsTable()->MemTableData()->RecordsList()->Recs();
    const auto& Cols = Sales.DS.ColsTable()->MemTableData()->RecordsList()->Recs();
    ASSERT_EQ(Grid.PivotArrayRowCount(), Integer(Rows.size()) + C + 2);
    // Two row key columns come first, then V columns for each column key record, then C more. With
    // 10 such records that is 2 + 10 * 3 + 2 = 34.
    ASSERT_EQ(Grid.PivotArrayColCount(), R + Integer(Cols.size()) * V + C);
    Integer Checked = 0;
    for (size_t N = 0; N < Rows.size(); ++N) {
      std::vector<Variant> RowKeys = {Rows[N]->Value(0), Rows[N]->Value(1)};
      for (size_t M = 0; M < Cols.size(); ++M) {
        std::vector<Variant> ColKeys = {Cols[M]->Value(0), Cols[M]->Value(1)};
        const Integer I = FixedCount(RowKeys);
        const Integer J = FixedCount(ColKeys);
        // One lookup serves all V values, as a found entry holds one text per value.
        const auto Found = Cells.find(CellKey(I, J, RowKeys, ColKeys));
        for (Integer K = 0; K < V; ++K) {
          // The column comes first. For M = 4 and K = 1 it is 2 + 4 * 3 + 1 = 15.
          TPivotCellEh* Cell = Grid.PivotCell(R + Integer(M) * V + K, Grid.StartDataRow() + Integer(N));
          // A pair of keys without an entry in the build must leave an empty cell, not a zero.
          const String Expected = Found == Cells.end() ? pivottest::S("∅") : Found->second[size_t(K)];
          ASSERT_EQ(NumberText(Cell->Value), Expected)
            << "row " << N << " column " << M << " value " << K << ": " << CellKey(I, J, RowKeys, ColKeys).toStdString();
          // Fewer fixed keys than fields on either axis means a total, so only cells with both
          // axes complete are plain data.
          ASSERT_EQ(Cell->IsAggregate(), I < R || J < C);
          ++Checked;
        }
      }
    }
    // Keeps the test from passing on a nearly empty grid, where the loops would compare next to
    // nothing.
    EXPECT_GT(Checked, 1000);
  }
}
