// TableViewRender.h: the peer's side of the paint benchmarks: a QTableView
// rendered whole into an image once per iteration, after a first render
// that warms its layout and font caches.
#pragma once

#include <QAbstractItemView>
#include <QImage>

#include <benchmark/benchmark.h>

inline void RenderTableViewEachIteration(benchmark::State& State, QAbstractItemView& View, int Width, int Height)
{
  QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
  View.render(&Image);
  for (auto _ : State) {
    View.viewport()->update();
    View.render(&Image);
    benchmark::DoNotOptimize(Image.constBits());
  }
}
