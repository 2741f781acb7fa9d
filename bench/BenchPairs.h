// BenchPairs.h: runs the benchmarks registered with the benchmark library
// in turns and reports each (ours, peer) pair as a measure line.
#pragma once

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Ours against its peer, by benchmark function name; Target as in ReportMeasure.
// SameWork, when given, says after the runs whether both did the same work:
// empty when they did, else what differed; then no ratio is printed.
struct TBenchPair {
  std::string Ours;
  std::string Peer;
  double Target = NAN;
  std::function<std::string()> SameWork = {};
};
using TBenchPairs = std::vector<TBenchPair>;

namespace benchreport {

// Collects the times of every iteration run; the pairs' ratios are taken
// turn by turn, so that a change in the shared machine's speed reaches both.
class TPairReporter : public benchmark::ConsoleReporter {
public:
  explicit TPairReporter(TBenchPairs Pairs) : FPairs(std::move(Pairs)) {}

  void ReportRuns(const std::vector<Run>& Reports) override
  {
    for (const Run& R : Reports)
      if (R.run_type == Run::RT_Iteration && !R.error_occurred) {
        FTimes[R.run_name.function_name].push_back(R.GetAdjustedRealTime());
        FTimes[R.run_name.function_name + " (cpu)"].push_back(R.GetAdjustedCPUTime());
        FUnits[R.run_name.function_name] = benchmark::GetTimeUnitString(R.time_unit);
      }
    ConsoleReporter::ReportRuns(Reports);
  }

  // False when a pair did not do the same work as its peer.
  bool PrintRatios() const
  {
    bool Same = true;
    for (const TBenchPair& P : FPairs) {
      if (P.SameWork && FTimes.count(P.Ours) && FTimes.count(P.Peer)) {
        if (const std::string Differs = P.SameWork(); !Differs.empty()) {
          std::fprintf(stderr, "%s and %s did not do the same work: %s\n", P.Ours.c_str(), P.Peer.c_str(),
                       Differs.c_str());
          Same = false;
          continue;
        }
      }
      for (const char* Clock : {"", " (cpu)"})
        PrintRatio(P, Clock);
    }
    std::fflush(stdout);
    return Same;
  }

private:
  // On a loaded machine the wall times wait for a processor; the processor
  // times of the process say what the work itself cost.
  void PrintRatio(const TBenchPair& P, const std::string& Clock) const
  {
    const auto A = FTimes.find(P.Ours + Clock), B = FTimes.find(P.Peer + Clock);
    if (A == FTimes.end())
      return;
    const std::string Unit = FUnits.at(P.Ours) + (Clock.empty() ? "" : " cpu");
    if (B == FTimes.end()) {   // a measure without a peer
      ReportMeasure((P.Ours + Clock).c_str(), Median(A->second), NAN, Unit.c_str(), NAN, P.Target);
      return;
    }
    const std::size_t N = std::min(A->second.size(), B->second.size());
    std::vector<double> Ratios;
    for (std::size_t I = 0; I < N; ++I)
      Ratios.push_back(A->second[I] / B->second[I]);
    std::sort(Ratios.begin(), Ratios.end());
    const double Ours = Median(A->second), Peer = Median(B->second);
    std::printf("%s %.3f / %s %.3f (medians): median of %zu paired ratios %.2f (min %.2f, max %.2f)\n",
                A->first.c_str(), Ours, B->first.c_str(), Peer, N, Ratios[N / 2], Ratios.front(), Ratios.back());
    ReportMeasure((P.Ours + " / " + P.Peer + Clock).c_str(), Ours, Peer, Unit.c_str(), Ratios[N / 2], P.Target);
  }

  TBenchPairs FPairs;
  std::map<std::string, std::vector<double>> FTimes;
  std::map<std::string, std::string> FUnits;
};

// Runs the registered benchmarks Turns times in turn (A B A B ...) unless the
// command line asks for repetitions, then prints the pairs' measures.
inline int RunPairedBenchmarks(int argc, char** argv, const TBenchPairs& Pairs, int Turns = 5)
{
  bool Repeats = false;
  for (int I = 1; I < argc; ++I)
    Repeats = Repeats || std::string(argv[I]).rfind("--benchmark_repetitions", 0) == 0;
  benchmark::Initialize(&argc, argv);
  TPairReporter Reporter(Pairs);
  for (int Turn = 0; Turn < (Repeats ? 1 : Turns); ++Turn)
    benchmark::RunSpecifiedBenchmarks(&Reporter);
  const bool Same = Reporter.PrintRatios();
  benchmark::Shutdown();
  return Same ? 0 : 1;
}

}  // namespace benchreport
