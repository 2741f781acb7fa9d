// DBGridEhPaintBench.cpp: the data grid of the forms, 20 columns over a
// memory table of 100,000 records: painting a 1920x1080 viewport, and paging
// down through 10,000 rows with painting; and painting over an ADO query of
// 100,000 rows of the server; each against a QTableView over a model with
// the same texts, in the same run. The query needs a running server:
//   scripts/pgserver.sh start /tmp/benchdb
//   ODBCINI=/tmp/benchdb/odbc.ini build/bench/dbgridpaint_bench /tmp/benchdb
#include "bench/BenchServerEnv.h"
#include "bench/DemoTableModel.h"
#include "bench/QtBenchMain.h"
#include "bench/TableViewRender.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Both sides of every pair take their viewport, record count and column count from these
// constants, so changing one here keeps the grid and the QTableView doing the same amount of work.
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int Records = 100000;
constexpr int Columns = 20;
constexpr int TopRecord = 50000;
constexpr int PagedRows = 10000;

// Painting is called directly on a canvas handle, so a pass needs neither a shown window nor a
// paint message from the event loop.
class TBenchDBGridEh : public TDBGridEh {
public:
  using TDBGridEh::TDBGridEh;
  void PaintInto(TCanvas* ACanvas) { PaintWindow(ACanvas->Handle()); }
};

// Source is declared after Table and is therefore destroyed first, while the dataset it points to
// still exists.
struct TBenchData {
  TBenchData()
  {
    Table.FieldDefs()->Add(QStringLiteral("c0"), ftWideString, 40);
    for (int C = 1; C < Columns; ++C)
      Table.FieldDefs()->Add(QStringLiteral("c%1").arg(C), ftWideString, 20);
    Table.CreateDataSet();
    // The 2,000,000 cell writes run with controls disabled and before Source is attached, so no
    // control has to follow the appends.
    Table.DisableControls();
    for (int R = 0; R < Records; ++R) {
      Table.Append();
      // R counts from 0 while record numbers count from 1, so the texts of row 0 land in record 1.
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
  // Filled on the first call and then shared by the benchmarks, including the dataset's current
  // record. A benchmark must set its own starting record, since an earlier one may have left the
  // table anywhere.
  static TBenchData D;
  return D;
}

// The query's rows, and the same texts for the Qt model.
struct TQueryData {
  // Members are destroyed in reverse order: the source goes before the query, and the query before
  // the connection it runs on.
  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
  TDataSource Source{nullptr};
  std::vector<QStringList> Texts;
};
// Filled by main before the benchmarks run. Empty means that no server folder was given, and
// QueryData then returns null.
std::map<QString, QString> ServerEnv;

// Connects and reads the rows once, on the first call with a server given; later calls return the
// same object. Callers must check for null, and must call this before their timed loop so that the
// connection and the reading stay out of the measurement.
TQueryData* QueryData()
{
  static std::unique_ptr<TQueryData> D;
  if (D || ServerEnv.empty())
    return D.get();
  D = std::make_unique<TQueryData>();
  RegisterADOClasses();
  D->Db = std::make_unique<TADOConnection>(nullptr);
  D->Db->SetLoginPrompt(false);
  // User and password go through QuoteConnectionValue because a semicolon inside either would
  // otherwise end the value early.
  D->Db->SetConnectionString(QStringLiteral("Provider=MSDASQL.1;Password=") +
                             QuoteConnectionValue(ServerEnv[QStringLiteral("VELMORA_PG_PASSWORD")]) +
                             QStringLiteral(";User ID=") +
                             QuoteConnectionValue(ServerEnv[QStringLiteral("VELMORA_PG_USER")]) +
                             QStringLiteral(";Data Source=velmora_dev"));
  D->Db->Open();
  QString Sql = QStringLiteral("select ('Изделие ' || g)::varchar(40) as c0");
  // The one arg(C) fills both places marked %1, the factor and the column name. For C = 3 and g =
  // 40000 the product 120000 leaves 20000 after the mod, which is shown as 200.00 in c3.
  for (int C = 1; C < Columns; ++C)
    Sql += QStringLiteral(", to_char(mod(g * %1, 100000) / 100.0, 'FM99990.00') as c%1").arg(C);
  Sql += QStringLiteral(" from generate_series(1, %1) g").arg(Records);
  D->Query = std::make_unique<TADOQuery>(nullptr);
  D->Query->SetConnection(D->Db.get());
  D->Query->SQL()->SetText(Sql);
  D->Query->Open();
  D->Query->DisableControls();
  // Walks the whole result before any timing and copies its texts, so the Qt model shows what the
  // query returned without touching the database. Source is attached only after the cursor is back
  // on the first row.
  for (D->Query->First(); !D->Query->Eof(); D->Query->Next()) {
    QStringList Row;
    for (int C = 0; C < Columns; ++C)
      Row << D->Query->Fields()->Fields(C)->AsString();
    D->Texts.push_back(Row);
  }
  D->Query->First();
  D->Query->EnableControls();
  D->Source.SetDataSet(D->Query.get());
  return D.get();
}

class TQueryModel : public QAbstractTableModel {
public:
  // Keeps a reference, not a copy: the vector must outlive the model. The one in QueryData is
  // static and does.
  explicit TQueryModel(const std::vector<QStringList>& Texts) : FTexts(Texts) {}
  int rowCount(const QModelIndex& = QModelIndex()) const override { return int(FTexts.size()); }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return Columns; }
  QVariant data(const QModelIndex& Index, int Role) const override
  {
    if (Role == Qt::DisplayRole)
      return FTexts[std::size_t(Index.row())][Index.column()];
    // Matches the alignment MakeGrid gives the query's columns: the first to the left, the others
    // to the right.
    if (Role == Qt::TextAlignmentRole)
      return int((Index.column() > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return QVariant();
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
  {
    return Role == Qt::DisplayRole && Orientation == Qt::Horizontal ? QVariant(QStringLiteral("c%1").arg(Section))
                                                                    : QVariant();
  }
private:
  const std::vector<QStringList>& FTexts;
};

// The grid as a list form holds it: row selection, no indicator.
std::unique_ptr<TBenchDBGridEh> MakeGrid(TDataSource* Source = &Data().Source)
{
  auto Grid = std::make_unique<TBenchDBGridEh>(nullptr);
  Grid->SetOptions({dgTitles, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection});
  Grid->SetIndicatorOptions({});
  Grid->SetBounds(0, 0, ViewWidth, ViewHeight);
  // Creates the window handle without showing the grid.
  Grid->HandleNeeded();
  Grid->SetDataSource(Source);
  // No column is added here: the loop sets up those the grid has once its data source is assigned,
  // so it has to come after that call.
  for (Integer C = 0; C < Grid->Columns()->Count(); ++C) {
    TColumnEh* Col = Grid->Columns()->Columns(C);
    // The same widths as in PrepareView. Twenty columns take 110 + 19 * 85 = 1725 pixels, so all
    // of them fit in the 1920 pixel viewport.
    Col->SetWidth(C == 0 ? 110 : 85);
    // Query columns after the first are all right-aligned, while the memory table asks
    // TDemoCellSource for each. The comparison calls Data(), so a run of the query benchmark alone
    // also fills the memory table, before its timed loop.
    if (C > 0 && (Source != &Data().Source || TDemoCellSource::RightAligned(C)))
      Col->SetAlignment(taRightJustify);
  }
  return Grid;
}

class TBenchModel : public TDemoModel {
public:
  int rowCount(const QModelIndex& = QModelIndex()) const override { return Records; }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return Columns; }
};

// Gives the view fixed sizes in place of the style's own. With a 20 pixel header and 18 pixel
// rows, 1060 / 18 leaves room for 58 whole rows and part of another.
void PrepareView(QTableView& View, QAbstractTableModel& Model)
{
  View.setModel(&Model);
  View.resize(ViewWidth, ViewHeight);
  View.verticalHeader()->hide();
  View.setSelectionBehavior(QAbstractItemView::SelectRows);
  View.horizontalHeader()->setFixedHeight(20);
  View.verticalHeader()->setMinimumSectionSize(10);
  View.verticalHeader()->setDefaultSectionSize(18);
  View.horizontalHeader()->setDefaultSectionSize(85);
  // Must follow both setModel, which creates the columns, and the default section size, which
  // would overwrite this width.
  View.setColumnWidth(0, 110);
}

// Paints the viewport with the dataset at its TopRecord, over and over.
void PaintGridRepeatedly(benchmark::State& State, TDataSource* Source, const char* ShotVariable)
{
  auto Grid = MakeGrid(Source);
  Source->DataSet()->SetRecNo(TopRecord);
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  Grid->PaintInto(&Canvas);   // warm the layout and the font caches
  // The picture is saved only when the variable names a file, and before the loop, so writing it
  // is not timed.
  if (const QByteArray Shot = qgetenv(ShotVariable); !Shot.isEmpty())
    Canvas.Image().save(QString::fromLocal8Bit(Shot));
  for (auto _ : State) {
    Grid->PaintInto(&Canvas);
    benchmark::DoNotOptimize(Canvas.Image().constBits());
  }
  // The source outlives this grid, so the grid is detached before it is destroyed.
  Grid->SetDataSource(nullptr);
}

// The same for a QTableView over Model.
void PaintViewRepeatedly(benchmark::State& State, QAbstractTableModel& Model)
{
  QTableView View;
  PrepareView(View, Model);
  View.scrollTo(Model.index(TopRecord, 0), QAbstractItemView::PositionAtTop);
  RenderTableViewEachIteration(State, View, ViewWidth, ViewHeight);
}

void BM_DBGridPaint(benchmark::State& State)
{
  PaintGridRepeatedly(State, &Data().Source, "VELMORA_BENCH_SHOT");
}
BENCHMARK(BM_DBGridPaint)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaint(benchmark::State& State)
{
  TBenchModel Model;
  PaintViewRepeatedly(State, Model);
}
BENCHMARK(BM_QTableViewPaint)->Unit(benchmark::kMillisecond);

// Page Down pressed Pages times from the first record, each page painted.
// Both sides page by the rows a page shows; the row each reached is kept,
// and the ratio is printed only when both reached the same row.
constexpr int Pages = 60;
// Rows counted from 0, with -1 for a side that has not run. If a filter leaves out one side, the
// two differ and SameRow reports it.
int GridReached = -1, ViewReached = -1;

void BM_DBGridPageDown(benchmark::State& State)
{
  auto Grid = MakeGrid();
  TImageCanvas Canvas(ViewWidth, ViewHeight, clWhite);
  for (auto _ : State) {
    // The return to the first record is inside the timed loop, as it is for the view below.
    Data().Table.First();
    for (int P = 0; P < Pages; ++P) {
      Word Key = VK_NEXT;
      Grid->Perform(WM_KEYDOWN, Key, 0);
      Grid->PaintInto(&Canvas);
    }
    benchmark::DoNotOptimize(Canvas.Image().constBits());
    // RecNo counts from 1 and the view's rows from 0, so record 1 is stored as row 0.
    GridReached = Data().Table.RecNo() - 1;
  }
  if (const QByteArray Shot = qgetenv("VELMORA_BENCH_PAGEDOWN_SHOT"); !Shot.isEmpty())
    Canvas.Image().save(QString::fromLocal8Bit(Shot));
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
    // Scrolling to the top does not move the current index. Without this line the next iteration
    // would page on from the row the last one reached.
    View.setCurrentIndex(Model.index(0, 0));
    for (int P = 0; P < Pages; ++P) {
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      // sendEvent delivers the key before it returns, so the view has already moved when render
      // draws it, and the event can live on the stack.
      QCoreApplication::sendEvent(&View, &Press);
      View.render(&Image);
    }
    benchmark::DoNotOptimize(Image.constBits());
    ViewReached = View.currentIndex().row();
  }
}
BENCHMARK(BM_QTableViewPageDown)->Unit(benchmark::kMillisecond);

void BM_DBGridPaintQuery(benchmark::State& State)
{
  if (TQueryData* D = QueryData())
    PaintGridRepeatedly(State, &D->Source, "VELMORA_BENCH_QUERY_SHOT");
  else
    State.SkipWithError("no server given");
}
BENCHMARK(BM_DBGridPaintQuery)->Unit(benchmark::kMillisecond);

void BM_QTableViewPaintQuery(benchmark::State& State)
{
  TQueryData* D = QueryData();
  if (!D) {
    // A skipped benchmark must not enter its timed loop, hence the return, which also keeps the
    // null pointer from being used below.
    State.SkipWithError("no server given");
    return;
  }
  TQueryModel Model(D->Texts);
  PaintViewRepeatedly(State, Model);
}
BENCHMARK(BM_QTableViewPaintQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  // The server's folder, when given first, opens the query benchmarks.
  if (argc > 1 && argv[1][0] != '-') {
    ServerEnv = ReadServerEnv(QString::fromLocal8Bit(argv[1]));
    // Removes the folder so that only the options are passed on. With three arguments, argv[2]
    // moves to argv[1] and argc becomes 2; with the folder alone nothing moves and argc becomes 1.
    for (int I = 1; I + 1 < argc; ++I)
      argv[I] = argv[I + 1];
    --argc;
  }
  // An empty string means that both sides paged equally far; otherwise the text names the two
  // rows. It is called after the runs, so it reads the values they left.
  const auto SameRow = [] {
    return GridReached == ViewReached ? std::string()
                                      : "the grid reached row " + std::to_string(GridReached) + ", the view row " +
                                            std::to_string(ViewReached);
  };
  return RunQtBenchmarks(argc, argv, {},
                         {{"BM_DBGridPaint", "BM_QTableViewPaint", 0.5},
                          {"BM_DBGridPageDown", "BM_QTableViewPageDown", 0.5, SameRow},
                          {"BM_DBGridPaintQuery", "BM_QTableViewPaintQuery", 0.5}});
}
