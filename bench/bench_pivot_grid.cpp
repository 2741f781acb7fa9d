// bench_pivot_grid.cpp: the pivot grid over a cross table of 10,000 row
// entries by 100 column entries (a 1,000,000-row source, one sum): its
// rebuild of the cell array against filling a QStandardItemModel with the
// same cell texts, and the paint of a 1920x1080 viewport in the middle
// against a QTableView over a model returning the same display texts, in
// the same run.
#include "bench/QtBenchMain.h"
#include "bench/TableViewRender.h"

#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times a pivot grid against Qt's own models and views on the same cell texts. The four benchmarks
// share one data set, built on the first call of Data(): it fills the table, lets the grid build
// its cells, then copies their texts into an array. The rebuild and the grid paint work on the
// grid itself, while the two Qt peers read only that array and the grid's row height. The grid
// paint scrolls the shared grid and leaves it scrolled. main names the pairs that are compared.
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int RowKeys = 10000;
constexpr int ColKeys = 100;
constexpr int TopEntry = 5000;

class TBenchPivotGridEh : public TPivotGridEh {
public:
  using TPivotGridEh::TPivotGridEh;
  // Draws straight onto the caller's canvas, so a paint can be timed without a window being shown
  // or a paint event being sent.
  void PaintInto(TCanvas* ACanvas) { PaintWindow(ACanvas->Handle()); }
};

// The text every visible cell of the grid shows.
String PivotCellText(TPivotGridEh& Grid, Integer Col, Integer Row)
{
  TPivotCellEh* Cell = Grid.GetVisPivotGridArray(Col, Row);
  if (Cell->IsData())
    return Grid.GetDataCellDisplayText(Col, Row, Cell);
  // Axis values and value captions prefer the grid's own display text. The raw value stands in
  // only when that text is empty and the cell is marked to show its value.
  if (Cell->CelType() == sctAxisValueEh || Cell->CelType() == sctValuesColCaptionEh) {
    const String Text = Grid.AxisCellDisplayText(Col, Row, Cell);
    return Text.isEmpty() && Cell->ShowValue ? VarToStr(Cell->Value) : Text;
  }
  return Cell->ShowValue ? VarToStr(Cell->Value) : String();
}

struct TBenchData {
  TBenchData()
  {
    Table.FieldDefs()->Add(QStringLiteral("item"), ftInteger);
    Table.FieldDefs()->Add(QStringLiteral("month"), ftInteger);
    Table.FieldDefs()->Add(QStringLiteral("amount"), ftInteger);
    Table.CreateDataSet();
    TRecordsListEh* List = Table.MemTableData()->RecordsList();
    for (int R = 0; R < RowKeys; ++R)
      for (int C = 0; C < ColKeys; ++C) {
        TMemoryRecordEh* Rec = List->NewRecord();
        Rec->SetDataValue(0, dvvValueEh, Integer(R));
        Rec->SetDataValue(1, dvvValueEh, Integer(C));
        // Spreads the amounts over 0 to 999: R = 2, C = 3 gives 14 + 39 = 53, and R = 100, C = 30
        // gives 1090 % 1000 = 90. Each item and month pair occurs once, so a data cell's sum is
        // that one amount.
        Rec->SetDataValue(2, dvvValueEh, Integer((R * 7 + C * 13) % 1000));
        List->AddRecord(Rec);
      }
    Table.First();
    DS.SetDataSet(&Table);
    DS.PivotFields()->AddAllPivotFields(true);
    DS.PivotDataStructBeginUpdate();
    DS.RowFields()->Add(QStringLiteral("item"));
    DS.ColumnFields()->Add(QStringLiteral("month"));
    TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
    V->SetPivotFieldName(QStringLiteral("amount"));
    V->SetSumFunction(svtSumEh);
    DS.PivotDataStructEndUpdate();
    Grid.SetBounds(0, 0, ViewWidth, ViewHeight);
    Grid.SetPivotDataSource(&DS);
    // Runs after the fields are chosen and the grid is tied to the source; the counts and texts
    // read below depend on the built cells.
    DS.LoadAndBuildPivotData();
    Rows = Grid.VisPivotRowCount();
    Cols = Grid.FullVisPivotColCount();
    Texts.reserve(size_t(Rows) * size_t(Cols));
    for (int R = 0; R < Rows; ++R)
      for (int C = 0; C < Cols; ++C)
        Texts.push_back(PivotCellText(Grid, C, R));
  }
  // Row-major, in the order the constructor pushed the texts: with 102 columns, row 2, column 3 is
  // element 207. Both indexes must be within Rows and Cols, as nothing checks them here.
  QString Text(int Row, int Col) const { return Texts[size_t(Row) * size_t(Cols) + size_t(Col)]; }

  // Declaration order matters: members are destroyed in reverse, so the grid goes before the data
  // source it points to, and the source before its table.
  TMemTableEh Table{nullptr};
  TPivotDataSourceEh DS{nullptr};
  TBenchPivotGridEh Grid{nullptr};
  int Rows = 0;
  int Cols = 0;
  std::vector<QString> Texts;
};

TBenchData& Data()
{
  // Built once, however often the library calls a benchmark function again to settle its iteration
  // count. Each benchmark fetches it before its timed loop, which keeps the million-row load out
  // of the results.
  static TBenchData D;
  return D;
}

class TPivotTextModel : public QAbstractTableModel {
public:
  explicit TPivotTextModel(const TBenchData& AData) : FData(AData) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return FData.Rows; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return FData.Cols; }
  QVariant data(const QModelIndex& Index, int Role) const override
  {
    if (Role == Qt::DisplayRole)
      return FData.Text(Index.row(), Index.column());
    // Column 0 and rows 0 and 1 are aligned left like captions, the rest right like numbers: row
    // 2, column 1 is right-aligned, row 1, column 1 is not.
    if (Role == Qt::TextAlignmentRole)
      return int((Index.column() > 0 && Index.row() > 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return QVariant();
  }

private:
  // Held by reference, so the data must outlive the model; the static in Data() does.
  const TBenchData& FData;
};

void BM_PivotGridRebuild(benchmark::State& State)
{
  TBenchData& D = Data();
  for (auto _ : State) {
    D.Grid.RebuildGrid();
    benchmark::DoNotOptimize(D.Grid.PivotCell(1, 2));
  }
  // The first factor is converted to double, so the product is not computed in integers.
  State.counters["cells"] = double(D.Grid.PivotArrayColCount()) * D.Grid.PivotArrayRowCount();
}
BENCHMARK(BM_PivotGridRebuild)->Unit(benchmark::kMillisecond);

void BM_StandardItemModelFill(benchmark::State& State)
{
  TBenchData& D = Data();
  for (auto _ : State) {
    // Created inside the loop, so both the construction and the destruction of the model and its
    // items count in the time.
    QStandardItemModel Model(D.Rows, D.Cols);
    // setItem takes ownership of each item, which is why nothing here deletes them.
    for (int R = 0; R < D.Rows; ++R)
      for (int C = 0; C < D.Cols; ++C)
        Model.setItem(R, C, new QStandardItem(D.Text(R, C)));
    benchmark::DoNotOptimize(Model.item(1, 1));
  }
}
BENCHMARK(BM_StandardItemModelFill)->Unit(benchmark::kMillisecond);

void BM_PivotGridPaint(benchmark::State& State)
{
  TBenchData& D = Data();
  TBenchPivotGridEh& Grid = D.Grid;
  // The scroll offset is the height of 5,000 rows, taking the first data row's height for all: at
  // 20 pixels a row it would be 100,000. The widening to Int64 comes before the multiplication.
  Grid.SetVertRolStartVisPos(Int64(Grid.RowHeights(Grid.StartDataRow())) * TopEntry);
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  Grid.PaintInto(&Canvas);   // warm the layout and the font caches
  // Saves the warm-up picture when the variable names a file. It stays ahead of the timed loop so
  // that encoding and disk time are not measured.
  if (const QByteArray Shot = qgetenv("VELMORA_BENCH_SHOT"); !Shot.isEmpty())
    Canvas.Image().save(QString::fromLocal8Bit(Shot));
  for (auto _ : State) {
    Grid.PaintInto(&Canvas);
    benchmark::DoNotOptimize(Canvas.Image().constBits());
  }
}
BENCHMARK(BM_PivotGridPaint)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaint(benchmark::State& State)
{
  TBenchData& D = Data();
  // Declared before the view, so it is destroyed after the view that uses it.
  TPivotTextModel Model(D);
  QTableView View;
  View.setModel(&Model);
  View.resize(ViewWidth, ViewHeight);
  // The model's first rows and columns already carry the grid's captions, so the view's own
  // headers would add cells the grid does not paint.
  View.verticalHeader()->hide();
  View.horizontalHeader()->hide();
  // The minimum is lowered first so that it does not stand in the way of a small grid row height
  // set on the next line.
  View.verticalHeader()->setMinimumSectionSize(10);
  View.verticalHeader()->setDefaultSectionSize(D.Grid.RowHeights(D.Grid.StartDataRow()));
  View.horizontalHeader()->setDefaultSectionSize(80);
  // The model counts the caption rows too, so they are added to reach the same entry as the grid's
  // scroll: with two of them, model row 5002.
  View.scrollTo(Model.index(D.Grid.StartDataRow() + TopEntry, 0), QAbstractItemView::PositionAtTop);
  RenderTableViewEachIteration(State, View, ViewWidth, ViewHeight);
}
BENCHMARK(BM_QTableViewPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The strings must match the benchmark function names, from which the library takes its names;
  // rename both together.
  return RunQtBenchmarks(argc, argv, {},
                         {{"BM_PivotGridRebuild", "BM_StandardItemModelFill"},
                          {"BM_PivotGridPaint", "BM_QTableViewPaint", 0.5}});
}
