// StartupBench.cpp: the client's start-up, from process start to the login
// dialog on screen, against a bare Qt widget program started in the same
// run, the runs alternating. The client runs its whole start routine: the
// main window, the data module (its connection, begun at launch, is taken
// once made: the login does not wait for it), the login, and every other
// form put in its place of the order (the classes only those forms read are
// registered once the client first waits for the user), where
// it waits to be created on first use ("bench_startup_probe forms" prints
// what each one costs then, "phases" when each step ended, "connect" what
// the connection costs alone). The client must reach its login in at most
// twice the time of the probe's bare run, which is the same program showing
// a plain window: it loads the client's libraries too. A second line sets the
// client beside a bare program of its own (bench_startup_bare), which loads
// Qt alone; a third times the probe making the client's connection and
// nothing else, from the launch to the connection ready, which the login no
// longer waits for. Neither has a target.
//
// The benchmark starts a private PostgreSQL server (scripts/pgserver.sh)
// for the client's data source, and runs the programs it times as child
// processes.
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

// Milliseconds from starting the program to its first line, which must begin
// with Word.
double TimeToLine(const char* Program, const QString& Mode, const QProcessEnvironment& Env,
                  const char* Word = "shown")
{
  QProcess Probe;
  Probe.setProcessEnvironment(Env);
  Probe.setProgram(QString::fromLocal8Bit(Program));
  if (!Mode.isEmpty())
    Probe.setArguments({Mode});
  QElapsedTimer Clock;
  Clock.start();
  Probe.start();
  QByteArray Out;
  while (!Out.contains('\n') && Probe.waitForReadyRead(30000))
    Out += Probe.readAllStandardOutput();
  const double Ms = double(Clock.nsecsElapsed()) / 1e6;
  Probe.waitForFinished(30000);
  if (!Out.startsWith(Word))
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
  const auto Client = [&] { return TimeToLine(VELMORA_STARTUP_PROBE, QStringLiteral("client"), Env); };
  const auto Bare = [&] { return TimeToLine(VELMORA_STARTUP_PROBE, QStringLiteral("bare"), Env); };
  const auto OwnBare = [&] { return TimeToLine(VELMORA_STARTUP_BARE, QString(), Env); };
  const auto Connect = [&] { return TimeToLine(VELMORA_STARTUP_PROBE, QStringLiteral("connect"), Env, "ready"); };
  // Warm the file cache and the server once.
  Client();
  Bare();
  OwnBare();
  Connect();

  std::vector<double> Bares, Clients, OwnBares, Connects, Ratios, OwnRatios, FloorRatios;
  for (auto _ : State) {
    const double B = Bare();
    const double C = Client();
    const double O = OwnBare();
    const double F = Connect();
    if (B < 0 || C < 0 || O < 0 || F < 0) {
      State.SkipWithError("a probe did not show its window or make its connection");
      return;
    }
    Bares.push_back(B);
    Clients.push_back(C);
    OwnBares.push_back(O);
    Connects.push_back(F);
    Ratios.push_back(C / B);
    OwnRatios.push_back(C / O);
    FloorRatios.push_back(F / B);
    State.SetIterationTime(C / 1000.0);
  }
  const double Ratio = Median(Ratios);
  State.counters["bare_ms"] = Median(Bares);
  State.counters["own_bare_ms"] = Median(OwnBares);
  State.counters["client_ms"] = Median(Clients);
  State.counters["connect_ms"] = Median(Connects);
  State.counters["ratio"] = Ratio;
  ReportMeasure("client to its login / bare Qt window", Median(Clients), Median(Bares), "ms", Ratio,
                TargetRatio);
  ReportMeasure("client to its login / bare Qt program of its own", Median(Clients), Median(OwnBares), "ms",
                Median(OwnRatios));
  ReportMeasure("connection alone, launch to ready / bare Qt window", Median(Connects), Median(Bares), "ms",
                Median(FloorRatios));
  if (Ratio > TargetRatio)
    State.SkipWithError("the client starts more than twice as slow as a bare Qt program");
}
BENCHMARK(BM_ClientStartup)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
