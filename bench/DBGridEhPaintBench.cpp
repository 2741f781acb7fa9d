// DBGridEhPaintBench.cpp: the data grid of the forms, 20 columns over a
// memory table of 100,000 records: painting a 1920x1080 viewport, and paging
// down through 10,000 rows with painting; each against a QTableView over a
// model with the same texts, in the same run.
#include "bench/DemoTableModel.h"
#include "bench/QtBenchMain.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Records = 100000;
constexpr int Columns = 20;
constexpr int TopRecord = 50000;
constexpr int PagedRows = 10000;

class TBenchDBGridEh : public TDBGridEh {
public:
  using TDBGridEh::TDBGridEh;
  void PaintInto(TCanvas* ACanvas) { PaintWindow(ACanvas->Handle()); }
};

struct TBenchData {
  TBenchData()
  {
    Table.FieldDefs()->Add(QStringLiteral("c0"), ftWideString, 40);
    for (int C = 1; C < Columns; ++C)
      Table.FieldDefs()->Add(QStringLiteral("c%1").arg(C), ftWideString, 20);
    Table.CreateDataSet();
    Table.DisableControls();
    for (int R = 0; R < Records; ++R) {
      Table.Append();
      for (int C = 0; C < Columns; ++C)
        Table.Fields()->Fields(C)->SetAsString(TDemoCellSource::Text(C, R));
      Table.Post();
    }
    Table.EnableControls();
    Source.SetDataSet(&Table);
  }
  TMemTableEh Table{nullptr};
  TDataSource Source{nullptr};
};

TBenchData& Data()
{
  static TBenchData D;
  return D;
}

// The grid as a list form holds it: row selection, no indicator.
std::unique_ptr<TBenchDBGridEh> MakeGrid()
{
  auto Grid = std::make_unique<TBenchDBGridEh>(nullptr);
  Grid->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection});
  Grid->SetIndicatorOptions({});
  Grid->SetBounds(0, 0, ViewWidth, ViewHeight);
  Grid->HandleNeeded();
  Grid->SetDataSource(&Data().Source);
  for (Integer C = 0; C < Grid->Columns()->Count(); ++C) {
    TColumnEh* Col = Grid->Columns()->Columns(C);
    Col->SetWidth(C == 0 ? 110 : 85);
    if (C > 0 && TDemoCellSource::RightAligned(C))
      Col->SetAlignment(taRightJustify);
  }
  return Grid;
}

class TBenchModel : public TDemoModel {
public:
  int rowCount(const QModelIndex& = QModelIndex()) const override { return Records; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return Columns; }
};

void PrepareView(QTableView& View, TBenchModel& Model)
{
  View.setModel(&Model);
  View.resize(ViewWidth, ViewHeight);
  View.verticalHeader()->hide();
  View.setSelectionBehavior(QAbstractItemView::SelectRows);
  View.horizontalHeader()->setFixedHeight(20);
  View.verticalHeader()->setMinimumSectionSize(10);
  View.verticalHeader()->setDefaultSectionSize(18);
  View.horizontalHeader()->setDefaultSectionSize(85);
  View.setColumnWidth(0, 110);
}

void BM_DBGridPaint(benchmark::State& State)
{
  auto Grid = MakeGrid();
  Data().Table.SetRecNo(TopRecord);
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  Grid->PaintInto(&Canvas);   // warm the layout and the font caches
  if (const QByteArray Shot = qgetenv("VELMORA_BENCH_SHOT"); !Shot.isEmpty())
    Canvas.Image().save(QString::fromLocal8Bit(Shot));
  for (auto _ : State) {
    Grid->PaintInto(&Canvas);
    benchmark::DoNotOptimize(Canvas.Image().constBits());
  }
  Grid->SetDataSource(nullptr);
}
BENCHMARK(BM_DBGridPaint)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaint(benchmark::State& State)
{
  TBenchModel Model;
  QTableView View;
  PrepareView(View, Model);
  View.scrollTo(Model.index(TopRecord, 0), QAbstractItemView::PositionAtTop);
  QImage Image(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
  View.render(&Image);
  for (auto _ : State) {
    View.viewport()->update();
    View.render(&Image);
    benchmark::DoNotOptimize(Image.constBits());
  }
}
BENCHMARK(BM_QTableViewPaint)->Unit(benchmark::kMillisecond);

// Page Down from the first record until 10,000 rows went by, each page painted.
void BM_DBGridPageDown(benchmark::State& State)
{
  auto Grid = MakeGrid();
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  for (auto _ : State) {
    Data().Table.First();
    Integer Passed = 0;
    while (Passed < PagedRows) {
      Word Key = VK_NEXT;
      Grid->Perform(WM_KEYDOWN, Key, 0);
      Passed += Grid->VisibleDataRowCount();
      Grid->PaintInto(&Canvas);
    }
    benchmark::DoNotOptimize(Canvas.Image().constBits());
  }
  Grid->SetDataSource(nullptr);
}
BENCHMARK(BM_DBGridPageDown)->Unit(benchmark::kMillisecond);

void BM_QTableViewPageDown(benchmark::State& State)
{
  TBenchModel Model;
  QTableView View;
  PrepareView(View, Model);
  QImage Image(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : State) {
    View.scrollToTop();
    int Passed = 0;
    const int Page = View.viewport()->height() / 18;
    while (Passed < PagedRows) {
      View.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
      Passed += Page;
      View.render(&Image);
    }
    benchmark::DoNotOptimize(Image.constBits());
  }
}
BENCHMARK(BM_QTableViewPageDown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  return RunQtBenchmarks(argc, argv, {},
                         {{"BM_DBGridPaint", "BM_QTableViewPaint"}, {"BM_DBGridPageDown", "BM_QTableViewPageDown"}});
}
