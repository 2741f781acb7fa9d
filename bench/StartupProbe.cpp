// StartupProbe.cpp: the child process that StartupBench times. "bare" shows
// one Qt widget; "client" runs the client's start routine up to its login
// dialog. Either prints "shown" once the window is on screen. For a look by
// hand: "forms" does what "client" does, then creates each form that waits for
// its first use and prints what each one cost (milliseconds); "phases" does
// what "client" does and prints when each step of the start routine ended,
// in milliseconds from main; "connect" makes the data module's connection
// as the client's start does (begun ahead, taken by an open) and nothing
// else, then prints "ready" and how long it took from main: StartupBench times
// it from the launch as the floor under the client's start.
#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "platform/data/ADODB.h"
#include "platform/data/Odbc.h"
#include "platform/gui/FormObjects.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/TypInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

static int Shown(bool Ok)
{
  std::puts(Ok ? "shown" : "failed");
  std::fflush(stdout);
  return Ok ? 0 : 1;
}

static double Ms(const QElapsedTimer& Clock) { return double(Clock.nsecsElapsed()) / 1e6; }

// Form objects are named FormN; each one that waits is created in turn.
static void PrintFirstUseCosts()
{
  double Total = 0;
  for (int N = 1; N < 1000; ++N) {
    const String Name = QStringLiteral("Form%1").arg(N);
    if (!FormCreationDeferred(Name))
      continue;
    QElapsedTimer Clock;
    Clock.start();
    CreateDeferredForm(Name);
    const double Cost = Ms(Clock);
    Total += Cost;
    std::printf("%s\t%.2f\n", qPrintable(Name), Cost);
  }
  std::printf("all\t%.2f\n", Total);
}

int main(int argc, char** argv)
{
  QElapsedTimer FromMain;
  FromMain.start();
  const char* Mode = argc > 1 ? argv[1] : "client";
  const bool Bare = std::strcmp(Mode, "bare") == 0;
  if (std::strcmp(Mode, "connect") == 0) {
    ConnectDataModuleAhead();
    odbc::TConnection Connection;
    Connection.Open(OdbcConnectionString(StoredOpenConnectionString()));
    std::printf("ready\t%.2f\n", Ms(FromMain));
    std::fflush(stdout);
    return 0;
  }
  // As the client's main does: the connect is planned before the toolkit
  // and begins once the login is up (queued as the forms are made).
  if (!Bare)
    ConnectDataModuleAhead();
  std::vector<std::pair<const char*, double>> Phases;
  const auto Phase = [&](const char* Name) { Phases.emplace_back(Name, Ms(FromMain)); };
  QApplication App(argc, argv);
  Phase("toolkit");
  if (Bare) {
    QWidget Window;
    Window.resize(305, 178);
    Window.show();
    QCoreApplication::processEvents();
    return Shown(Window.isVisible());
  }
  Application->Initialize();
  Phase("initialize");
  RegisterStartClasses();
  Phase("classes");
  ApplyStyleFile();
  Phase("style");
  // The main window, the data module (which takes its connection once it is
  // made, without waiting for it) and the login, whose version lock runs
  // when the connection is there; the other forms wait for first use.
  CreateAppForms();
  Phase("forms");
  QCoreApplication::processEvents();
  Phase("events");
  const int Result = Shown(Form23 && Form23->Showing());
  // As the client's end does: the connection still being made is waited for
  // while the toolkit stands, for the call that tells of its end.
  odbc::DropConnectionAhead();
  if (std::strcmp(Mode, "forms") == 0) {
    // The registrations made once idle, apart from the first form's cost.
    QElapsedTimer Later;
    Later.start();
    CompletePendingRegistrations();
    std::printf("classes made once idle\t%.2f\n", Ms(Later));
    PrintFirstUseCosts();
  }
  if (std::strcmp(Mode, "phases") == 0)
    for (const auto& [Name, At] : Phases)
      std::printf("%s\t%.2f\n", Name, At);
  return Result;
}
