// StartupBench.cpp: the client's start-up, from process start to the login
// dialog on screen, against a bare Qt widget program started in the same
// run, the two alternating. The client runs its whole start routine: the
// main window, the data module with its connection, the login with its
// version lock, and every other form put in its place of the order, where
// it waits to be created on first use ("bench_startup_probe forms" prints
// what each one costs then). The client must reach its login in at most
// twice the bare program's time.
//
// The benchmark starts a private PostgreSQL server (scripts/pgserver.sh)
// for the client's data source, and runs bench_startup_probe as the child
// process that is timed.
#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Milliseconds from starting the probe to its "shown" line.
double TimeToShown(const QString& Mode, const QProcessEnvironment& Env)
{
  QProcess Probe;
  Probe.setProcessEnvironment(Env);
  Probe.setProgram(QStringLiteral(VELMORA_STARTUP_PROBE));
  Probe.setArguments({Mode});
  QElapsedTimer Clock;
  Clock.start();
  Probe.start();
  QByteArray Out;
  while (!Out.contains('\n') && Probe.waitForReadyRead(30000))
    Out += Probe.readAllStandardOutput();
  const double Ms = double(Clock.nsecsElapsed()) / 1e6;
  Probe.waitForFinished(30000);
  if (!Out.startsWith("shown"))
    return -1;
  return Ms;
}

constexpr double TargetRatio = 2.0;

struct Server {
  QTemporaryDir Dir;
  bool Started = false;
  Server()
  {
    const QString Cmd = QStringLiteral("bash '%1/scripts/pgserver.sh' start '%2' >/dev/null")
                          .arg(QStringLiteral(VELMORA_SOURCE_DIR), Dir.path());
    Started = std::system(Cmd.toLocal8Bit().constData()) == 0;
  }
  ~Server()
  {
    const QString Cmd = QStringLiteral("bash '%1/scripts/pgserver.sh' stop '%2' >/dev/null")
                          .arg(QStringLiteral(VELMORA_SOURCE_DIR), Dir.path());
    (void)std::system(Cmd.toLocal8Bit().constData());
  }
};

void BM_ClientStartup(benchmark::State& State)
{
  static Server Db;
  if (!Db.Started) {
    State.SkipWithError("the private PostgreSQL server did not start");
    return;
  }
  QTemporaryDir Config;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("ODBCINI"), Db.Dir.path() + QStringLiteral("/odbc.ini"));
  Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Config.path());
  if (!Env.contains(QStringLiteral("QT_QPA_PLATFORM")))
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // Warm the file cache and the server once.
  TimeToShown(QStringLiteral("client"), Env);
  TimeToShown(QStringLiteral("bare"), Env);

  std::vector<double> Bare, Client, Ratios;
  for (auto _ : State) {
    const double B = TimeToShown(QStringLiteral("bare"), Env);
    const double C = TimeToShown(QStringLiteral("client"), Env);
    if (B < 0 || C < 0) {
      State.SkipWithError("a probe did not show its window");
      return;
    }
    Bare.push_back(B);
    Client.push_back(C);
    Ratios.push_back(C / B);
    State.SetIterationTime(C / 1000.0);
  }
  const double Ratio = Median(Ratios);
  State.counters["bare_ms"] = Median(Bare);
  State.counters["client_ms"] = Median(Client);
  State.counters["ratio"] = Ratio;
  ReportMeasure("client to its login / bare Qt window", Median(Client), Median(Bare), "ms", Ratio,
                TargetRatio);
  if (Ratio > TargetRatio)
    State.SkipWithError("the client starts more than twice as slow as a bare Qt program");
}
BENCHMARK(BM_ClientStartup)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
