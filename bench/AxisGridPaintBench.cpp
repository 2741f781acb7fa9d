// AxisGridPaintBench.cpp: painting a 1920x1080 viewport of an axis grid of
// 50 bars over a memory table of 100,000 records, and of a QTableView over a
// model with the same texts, in the same run.
#include "bench/DemoTableModel.h"
#include "bench/QtBenchMain.h"
#include "bench/TableViewRender.h"

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include <QHeaderView>
#include <QImage>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

// Prepares two views of one viewport size, scrolls both deep into their rows and times only the
// repeated painting. The grid side paints through TBenchAxisGridEh, whose DrawCell moves the data
// link from record to record of a memory table that is filled once and kept for the whole process.
// The Qt side lays out a QTableView over a demo model that fixes the row count at the same number.
// The two are reported as one pair, so a size changed on one side has to be changed on the other.
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Records = 100000;
// Half way down the records, so painting starts far from the first row.
constexpr int TopRecord = 50000;

// The axis grid with the least a data grid adds: a title row, and rows that
// show the records of the data link's window.
class TBenchAxisGridEh : public TCustomDBAxisGridEh {
public:
  explicit TBenchAxisGridEh(TComponent* AOwner) : TCustomDBAxisGridEh(AOwner) { FTitleFont.Assign(Font()); }
  TFont* GetTitleFont() override { return &FTitleFont; }
  void SetTitleFont(TFont* Value) override { FTitleFont.Assign(Value); }
  void SetSelectedIndex(Integer) override {}
  Integer GetSelectedIndex() override { return 0; }
  void UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox) override
  {
    // Row 0 is the title and has no data cell, so its box is cleared, as is that of a column past
    // the last bar.
    if (ARow > 0 && ACol < AxisBars()->Count())
      FillPlaceBoxForCell(ACol, ARow, PlaceBox, AxisBars()->AxisBar(ACol));
    else
      PlaceBox->Clear();
  }
  void Arrange()
  {
    // With no fixed columns, a column index is also the index of its bar, which DrawCell relies
    // on.
    SetFixedColCount(0);
    SetFixedRowCount(1);
    SetColCount(AxisBars()->Count());
    SetRowCount(1 + Records);
    for (Integer I = 0; I < ColCount(); ++I)
      SetColWidths(I, I == 0 ? 110 : 50);
    for (Integer I = 0; I < 60; ++I)
      SetRowHeights(I, 20);
    // 1080 / 20 + 1 = 55 records: 54 rows of 20 pixels fill the height and one is spare. DrawCell
    // leaves rows beyond the link's records unpainted.
    DataLink()->SetBufferCount(ViewHeight / 20 + 1);
  }
  void PaintInto(TCanvas* ACanvas) { PaintWindow(ACanvas->Handle()); }

protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override
  {
    TAxisBarEh* Bar = AxisBars()->AxisBar(ACol);
    if (ARow == 0) {
      Canvas()->Brush()->SetColor(FixedColor());
      WriteCellText(Canvas(), ARect, true, 2, 2, Bar->Title()->Caption(), taCenter, tlTop, false, false, 0, 0,
                    false, true);
      return;
    }
    // The distance from the top row picks the record in the link's window: with TopRow() at 50001,
    // row 50003 gives offset 2, the third record held.
    const Integer Offset = ARow - TopRow();
    if (Offset < 0 || Offset >= DataLink()->RecordCount())
      return;
    // The bar takes its values from the active record, so that is moved to this row and put back
    // after drawing; otherwise a paint would leave the link on another record.
    const Integer Old = DataLink()->ActiveRecord();
    DataLink()->SetActiveRecord(Offset);
    TAxisColCellParamsEh* P = GetColCellParamsEh();
    Bar->FillColCellParams(P);
    P->SetState(State);
    P->SetCellRect(ARect);
    Canvas()->Font()->Assign(P->Font());
    DefaultDrawDataCell({ACol, ARow}, {ACol, ARow}, Bar, ARect, P);
    DataLink()->SetActiveRecord(Old);
  }

private:
  TFont FTitleFont;
};

struct TBenchData {
  TBenchData()
  {
    Table.FieldDefs()->Add(QStringLiteral("c0"), ftWideString, 40);
    for (int C = 1; C < TDemoCellSource::DataCols; ++C)
      Table.FieldDefs()->Add(QStringLiteral("c%1").arg(C), ftWideString, 20);
    Table.CreateDataSet();
    Table.DisableControls();
    for (int R = 0; R < Records; ++R) {
      Table.Append();
      for (int C = 0; C < TDemoCellSource::DataCols; ++C)
        Table.Fields()->Fields(C)->SetAsString(TDemoCellSource::Text(C, R));
      Table.Post();
    }
    Table.EnableControls();
    // Attached only once the table is full, so the source takes no part in the appends.
    Source.SetDataSet(&Table);
  }
  TMemTableEh Table{nullptr};
  TDataSource Source{nullptr};
};

TBenchData& Data()
{
  // Built on the first call, ahead of the timed loop, and reused when the library calls the
  // benchmark again, so the fill is paid for once.
  static TBenchData D;
  return D;
}

class TBenchModel : public TDemoModel {
public:
  int rowCount(const QModelIndex& = QModelIndex()) const override { return Records; }
};

void BM_AxisGridPaint(benchmark::State& State)
{
  TBenchData& D = Data();
  TBenchAxisGridEh Grid(nullptr);
  Grid.SetBounds(0, 0, ViewWidth, ViewHeight);
  Grid.SetDataSource(&D.Source);
  for (int C = 0; C < TDemoCellSource::DataCols; ++C)
    if (C > 0)
      Grid.AxisBars()->AxisBar(C)->SetAlignment(TDemoCellSource::RightAligned(C) ? taRightJustify
                                                                                 : taLeftJustify);
  Grid.Arrange();
  D.Table.SetRecNo(TopRecord);
  Grid.SafeSetTopRow(1 + TopRecord);
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  Grid.PaintInto(&Canvas);   // warm the layout and the font caches
  // A look at what is painted, when asked for.
  if (const QByteArray Shot = qgetenv("VELMORA_BENCH_SHOT"); !Shot.isEmpty())
    Canvas.Image().save(QString::fromLocal8Bit(Shot));
  for (auto _ : State) {
    Grid.PaintInto(&Canvas);
    benchmark::DoNotOptimize(Canvas.Image().constBits());
  }
  // The shared source outlives this grid, so the two are parted before the grid is destroyed.
  Grid.SetDataSource(nullptr);
}
BENCHMARK(BM_AxisGridPaint)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaint(benchmark::State& State)
{
  TBenchModel Model;
  QTableView View;
  View.setModel(&Model);
  View.resize(ViewWidth, ViewHeight);
  View.verticalHeader()->hide();
  View.horizontalHeader()->setFixedHeight(20);
  // The minimum is lowered first because Qt raises a default section size that lies below it; a
  // style's larger minimum would make the rows taller than 20.
  View.verticalHeader()->setMinimumSectionSize(10);
  View.verticalHeader()->setDefaultSectionSize(20);
  View.horizontalHeader()->setDefaultSectionSize(50);
  View.setColumnWidth(0, 110);
  View.scrollTo(Model.index(TopRecord, 0), QAbstractItemView::PositionAtTop);
  RenderTableViewEachIteration(State, View, ViewWidth, ViewHeight);
}
BENCHMARK(BM_QTableViewPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The strings must equal the function names above: ours first, then its peer. No target ratio is
  // set.
  return RunQtBenchmarks(argc, argv, {}, {{"BM_AxisGridPaint", "BM_QTableViewPaint"}});
}
