// QtBenchMain.h: runs the registered benchmarks inside a Qt application, on
// the offscreen platform unless the environment names another.
//
// Unless the command line asks for repetitions, all benchmarks run five times
// in turn (A B A B ...), so that a change in the machine's speed (it is
// shared) reaches ours and its peer alike; for each pair (ours, peer) the
// ratio of wall and of processor times is taken turn by turn and the medians
// printed at the end. A message box ends the run as failed (BenchDialogs.h).
#pragma once

#include "BenchDialogs.h"
#include "BenchPairs.h"

#include <QApplication>

#include <functional>

// Prepare runs once the application exists, before the first benchmark.
inline int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& Prepare = {},
                           const TBenchPairs& Pairs = {})
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  FailOnMessageBoxes();
  if (Prepare)
    Prepare();
  return benchreport::RunPairedBenchmarks(argc, argv, Pairs);
}
