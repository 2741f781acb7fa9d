// TextMeasureBench.cpp: measuring and drawing cell texts through TCanvas
// against QFontMetricsF and QPainter doing the same, in the same run.
#include "platform/gui/Graphics.h"
#include "bench/QtBenchMain.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// Cell-like texts: numbers, Russian names, dates, a longer note.
const QStringList& Texts()
{
  // Built once, on the first call, and shared by all four benchmarks, so each of them walks the
  // same 800 strings (200 rounds of four).
  static const QStringList T = [] {
    QStringList L;
    for (int I = 0; I < 200; ++I) {
      // For I = 30 this gives "101110", "Изделие №30", "03.03.2026" and цех 3; the day stays
      // within 1 to 28, so the dates are valid.
      L << QString::number(100000 + I * 37) << QStringLiteral("Изделие №%1").arg(I)
        << QStringLiteral("%1.03.2026").arg(1 + I % 28, 2, 10, QLatin1Char('0'))
        << QStringLiteral("Склад готовой продукции, цех %1").arg(I % 9);
    }
    return L;
  }();
  return T;
}

void BM_CanvasTextWidth(benchmark::State& State)
{
  TImageCanvas Canvas(400, 100);
  Canvas.Font()->SetName(QStringLiteral("Tahoma"));
  Canvas.Font()->SetHeight(-11);
  Integer Sum = 0;
  for (auto _ : State)
    for (const QString& S : Texts())
      Sum += Canvas.TextWidth(S);
  benchmark::DoNotOptimize(Sum);
  // Counts texts, not passes: one iteration adds 800 items, so the reported rate is per string.
  State.SetItemsProcessed(State.iterations() * Texts().size());
}
BENCHMARK(BM_CanvasTextWidth)->Unit(benchmark::kMicrosecond);

void BM_QFontMetricsWidth(benchmark::State& State)
{
  QFont Font(QStringLiteral("Liberation Sans"));
  Font.setPixelSize(11);
  // Without kerning an advance doesn't depend on adjustments between letter pairs.
  Font.setKerning(false);
  const QFontMetricsF M(Font);
  double Sum = 0;
  for (auto _ : State)
    for (const QString& S : Texts())
      Sum += M.horizontalAdvance(S);
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * Texts().size());
}
BENCHMARK(BM_QFontMetricsWidth)->Unit(benchmark::kMicrosecond);

void BM_CanvasTextOut(benchmark::State& State)
{
  TImageCanvas Canvas(400, 100);
  Canvas.Font()->SetHeight(-11);
  // A clear brush leaves the background unfilled, as drawText does by default, so both sides paint
  // glyphs only.
  Canvas.Brush()->SetStyle(bsClear);
  for (auto _ : State)
    for (const QString& S : Texts())
      Canvas.TextOut(2, 2, S);
  benchmark::DoNotOptimize(Canvas.Image().constBits());
  State.SetItemsProcessed(State.iterations() * Texts().size());
}
BENCHMARK(BM_CanvasTextOut)->Unit(benchmark::kMicrosecond);

void BM_QPainterDrawText(benchmark::State& State)
{
  QImage Image(400, 100, QImage::Format_RGB32);
  Image.fill(Qt::white);
  // Declared after Image so that the painter is destroyed first; a QPainter must not outlive its
  // device.
  QPainter P(&Image);
  QFont Font(QStringLiteral("Liberation Sans"));
  Font.setPixelSize(11);
  Font.setKerning(false);
  P.setFont(Font);
  // drawText at a point takes the baseline, so the ascent is added to make 2 the top of the text.
  const QFontMetricsF M(Font);
  for (auto _ : State)
    for (const QString& S : Texts())
      P.drawText(QPointF(2, 2 + M.ascent()), S);
  benchmark::DoNotOptimize(Image.constBits());
  State.SetItemsProcessed(State.iterations() * Texts().size());
}
BENCHMARK(BM_QPainterDrawText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
  // Each pair names the canvas benchmark, then its Qt peer; the strings must match the registered
  // function names.
  return RunQtBenchmarks(argc, argv, {},
                         {{"BM_CanvasTextWidth", "BM_QFontMetricsWidth"}, {"BM_CanvasTextOut", "BM_QPainterDrawText"}});
}
