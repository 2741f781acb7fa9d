// BenchReport.h: the one line per measure that scripts/bench.sh collects
// into its table, and the median every benchmark quotes.
//
// A measure line is tab-separated:
//   @measure  <measure>  <ours>  <peer>  <unit>  <ratio>  <target>  <met>
// A missing figure is "-". The target is the highest ratio ours/peer allowed
// or, for a measure without a peer or with TargetOnOurs, the highest value of
// ours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace benchreport {

inline void PrintFigure(double V)
{
  if (std::isnan(V))
    std::printf("\t-");
  else
    std::printf(std::fabs(V) >= 1000 ? "\t%.0f" : "\t%.3g", V);
}

}  // namespace benchreport

inline double Median(std::vector<double> Values)
{
  std::sort(Values.begin(), Values.end());
  return Values[Values.size() / 2];
}

// Ratio is the median of the paired ratios where the runs were paired;
// otherwise Ours / Peer. A NaN target means none is set.
inline void ReportMeasure(const char* Measure, double Ours, double Peer, const char* Unit, double Ratio = NAN,
                          double Target = NAN, bool TargetOnOurs = false)
{
  if (std::isnan(Ratio) && !std::isnan(Peer) && Peer > 0)
    Ratio = Ours / Peer;
  const double Checked = std::isnan(Peer) || TargetOnOurs ? Ours : Ratio;
  std::printf("@measure\t%s", Measure);
  benchreport::PrintFigure(Ours);
  benchreport::PrintFigure(Peer);
  std::printf("\t%s", Unit);
  benchreport::PrintFigure(Ratio);
  benchreport::PrintFigure(Target);
  std::printf("\t%s\n", std::isnan(Target) ? "-" : Checked <= Target ? "yes" : "no");
  std::fflush(stdout);
}

