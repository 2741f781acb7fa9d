// DBGridEhSortBench.cpp: a title click that sorts a TDBGridEh's 1,000,000-row
// memory table by one column (a quantity with empty values), and the sort by
// two columns (the quantity, then an amount descending) the markers ask for,
// each against std::stable_sort of plain vectors holding the same values in
// the same run. Both sides give the same order: stable, empty values first
// when ascending and last when descending, as the table places them. The
// pairs run in turns; the ratio of medians is printed (target 1.0 or less).
//   build-bench/bench/bench_dbgrid_sort
#include "bench/BenchDialogs.h"
#include "BenchPairs.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"

#include "platform/gui/Forms.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr Integer SortRows = 1000000;

// One row as plain values: the quantity (none for an empty one), the amount
// and the row's place in storage.
struct TSortRow {
  std::optional<Integer> Qty;
  double Amount;
  Integer Pos;
};

// The table, its grid on a shown form, and the same rows as plain values.
struct TSortBenchData {
  std::unique_ptr<TForm> Form;
  TDBGridEh* Grid = nullptr;
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  std::vector<TSortRow> Rows;
};

TSortBenchData& SortData()
{
  static TSortBenchData D = [] {
    TSortBenchData R;
    R.Table = std::make_unique<TMemTableEh>(nullptr);
    R.Table->FieldDefs()->Add(QStringLiteral("n_qty"), ftInteger);
    R.Table->FieldDefs()->Add(QStringLiteral("n_amount"), ftFloat);
    R.Table->CreateDataSet();
    R.Table->DisableControls();
    TField* Qty = R.Table->FieldByName(QStringLiteral("n_qty"));
    TField* Amount = R.Table->FieldByName(QStringLiteral("n_amount"));
    // A fixed sequence: quantities repeat (ties), every 11th is empty.
    std::uint32_t Seed = 12345;
    R.Rows.reserve(std::size_t(SortRows));
    for (Integer I = 0; I < SortRows; ++I) {
      Seed = Seed * 1103515245u + 12345u;
      const Integer Q = Integer((Seed >> 8) % 5000);
      const double A = double((Seed >> 4) % 100000) / 4;
      R.Table->Append();
      if (I % 11 == 0)
        Qty->Clear();
      else
        Qty->SetAsInteger(Q);
      Amount->SetAsFloat(A);
      R.Table->Post();
      R.Rows.push_back({I % 11 == 0 ? std::nullopt : std::optional<Integer>(Q), A, I});
    }
    R.Table->EnableControls();
    R.Table->First();

    R.Form = std::make_unique<TForm>(nullptr, 0);
    R.Form->SetBounds(0, 0, 420, 320);
    R.Grid = new TDBGridEh(R.Form.get());
    R.Grid->SetParent(R.Form.get());
    R.Grid->SetBounds(0, 0, 400, 300);
    for (const char* F : {"n_qty", "n_amount"}) {
      TColumnEh* C = R.Grid->Columns()->Add();
      C->SetFieldName(QString::fromLatin1(F));
      C->SetWidth(150);
      // Only a title button sorts on a click.
      C->Title()->SetTitleButton(true);
    }
    R.Grid->SetOptionsEh(R.Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking, dghMultiSortMarking});
    R.Source = std::make_unique<TDataSource>(nullptr);
    R.Source->SetDataSet(R.Table.get());
    R.Grid->SetDataSource(R.Source.get());
    R.Form->Show();
    Application->ProcessMessages();
    return R;
  }();
  return D;
}

// A left click in the title of data column Index, as the mouse gives it.
void ClickTitle(TDBGridEh* Grid, Integer Index)
{
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(Index), 0);
  QWidget* W = Grid->Widget();
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
  const QPointF P((R.Left + R.Right) / 2 + Frame.x(), (R.Top + R.Bottom) / 2 + Frame.y());
  QMouseEvent Press(QEvent::MouseButtonPress, P, W->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, P, W->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(W, &Release);
}

// Ascending: empty first; descending: empty last (the table negates keys).
bool QtyBefore(const TSortRow& A, const TSortRow& B, bool Desc)
{
  if (A.Qty.has_value() != B.Qty.has_value())
    return Desc ? A.Qty.has_value() : !A.Qty.has_value();
  if (!A.Qty)
    return false;
  return Desc ? *A.Qty > *B.Qty : *A.Qty < *B.Qty;
}

void CheckSameFirstRows(const std::vector<TSortRow>& Sorted)
{
  TMemTableEh* T = SortData().Table.get();
  T->First();
  for (std::size_t I = 0; I < 50 && !T->Eof(); ++I, T->Next()) {
    TField* Q = T->FieldByName(QStringLiteral("n_qty"));
    const bool Same = Q->IsNull() ? !Sorted[I].Qty : (Sorted[I].Qty && *Sorted[I].Qty == Q->AsInteger());
    if (!Same || T->FieldByName(QStringLiteral("n_amount"))->AsFloat() != Sorted[I].Amount) {
      std::fprintf(stderr, "the table's order differs from the plain sort at row %zu\n", I);
      std::exit(1);
    }
  }
}

void BM_TitleClickSortOneColumn(benchmark::State& State)
{
  TSortBenchData& D = SortData();
  for (auto _ : State) {
    State.PauseTiming();
    D.Grid->ClearSortMarkers();
    D.Grid->SetSortMarkedColumns();
    D.Table->SetSortOrder(QString());
    State.ResumeTiming();
    ClickTitle(D.Grid, 0);
  }
  // The same order as the plain sort, checked once the timing is over.
  std::vector<TSortRow> Check = D.Rows;
  const bool Desc = D.Grid->Columns()->Columns(0)->Title()->SortMarker() == smDownEh;
  std::stable_sort(Check.begin(), Check.end(), [Desc](const TSortRow& A, const TSortRow& B) { return QtyBefore(A, B, Desc); });
  CheckSameFirstRows(Check);
}

void BM_StableSortOneColumn(benchmark::State& State)
{
  TSortBenchData& D = SortData();
  const bool Desc = D.Grid->Columns()->Columns(0)->Title()->SortMarker() == smDownEh;
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<TSortRow> Work = D.Rows;
    State.ResumeTiming();
    std::stable_sort(Work.begin(), Work.end(), [Desc](const TSortRow& A, const TSortRow& B) { return QtyBefore(A, B, Desc); });
    benchmark::DoNotOptimize(Work.data());
  }
}

void BM_MarkersSortTwoColumns(benchmark::State& State)
{
  TSortBenchData& D = SortData();
  for (auto _ : State) {
    State.PauseTiming();
    D.Table->SetSortOrder(QString());
    TDBGridColumnsEh* Columns = D.Grid->Columns();
    Columns->BeginUpdate();
    Columns->Columns(0)->Title()->SetSortMarker(smUpEh);
    Columns->Columns(0)->Title()->SetSortIndex(1);
    Columns->Columns(1)->Title()->SetSortMarker(smDownEh);
    Columns->Columns(1)->Title()->SetSortIndex(2);
    Columns->EndUpdate();
    D.Grid->SetSortMarkedColumns();
    State.ResumeTiming();
    D.Grid->SortMarkingChanged();
  }
  std::vector<TSortRow> Check = D.Rows;
  std::stable_sort(Check.begin(), Check.end(), [](const TSortRow& A, const TSortRow& B) {
    if (QtyBefore(A, B, false) || QtyBefore(B, A, false))
      return QtyBefore(A, B, false);
    return A.Amount > B.Amount;
  });
  CheckSameFirstRows(Check);
}

void BM_StableSortTwoColumns(benchmark::State& State)
{
  TSortBenchData& D = SortData();
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<TSortRow> Work = D.Rows;
    State.ResumeTiming();
    std::stable_sort(Work.begin(), Work.end(), [](const TSortRow& A, const TSortRow& B) {
      if (QtyBefore(A, B, false) || QtyBefore(B, A, false))
        return QtyBefore(A, B, false);
      return A.Amount > B.Amount;
    });
    benchmark::DoNotOptimize(Work.data());
  }
}

BENCHMARK(BM_TitleClickSortOneColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortOneColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MarkersSortTwoColumns)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortTwoColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  FailOnMessageBoxes();
  RegisterDBGridEhClasses();
  SortData();
  const int Result = benchreport::RunPairedBenchmarks(
    argc, argv,
    {{"BM_TitleClickSortOneColumn", "BM_StableSortOneColumn", 1.0},
     {"BM_MarkersSortTwoColumns", "BM_StableSortTwoColumns", 1.0}},
    7);
  // The grid goes with its form before the table and its source.
  SortData().Form.reset();
  return Result;
}
