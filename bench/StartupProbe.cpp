// StartupProbe.cpp: the child process that StartupBench times. "bare" shows
// one Qt widget; "client" runs the client's start routine up to its login
// dialog. Either prints "shown" once the window is on screen. "forms" does
// what "client" does, then creates each form that waits for its first use
// and prints what each one cost (milliseconds), for a look by hand.
#include "app/Project1.h"
#include "app/Unit23.h"
#include "app/Unit6.h"
#include "platform/gui/FormObjects.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

static int Shown(bool Ok)
{
  std::puts(Ok ? "shown" : "failed");
  std::fflush(stdout);
  return Ok ? 0 : 1;
}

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
    const double Ms = double(Clock.nsecsElapsed()) / 1e6;
    Total += Ms;
    std::printf("%s\t%.2f\n", qPrintable(Name), Ms);
  }
  std::printf("all\t%.2f\n", Total);
}

int main(int argc, char** argv)
{
  const bool Bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
  // As the client's main does: the connect starts before the toolkit.
  if (!Bare)
    ConnectDataModuleAhead();
  QApplication App(argc, argv);
  if (Bare) {
    QWidget Window;
    Window.resize(305, 178);
    Window.show();
    QCoreApplication::processEvents();
    return Shown(Window.isVisible());
  }
  Application->Initialize();
  RegisterAppClasses();
  ApplyStyleFile();
  CreateAppForms();
  QCoreApplication::processEvents();
  const int Result = Shown(Form23 && Form23->Showing());
  if (argc > 1 && std::strcmp(argv[1], "forms") == 0)
    PrintFirstUseCosts();
  return Result;
}
