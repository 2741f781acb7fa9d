// BenchServerApp.h: the opening of every widget benchmark against the private
// server: an application on the offscreen platform, a message box ending the
// run as failed, and the server's connection open.
#pragma once

#include "BenchDialogs.h"
#include "BenchServerTable.h"

#include "platform/data/ADODB.h"

#include <QApplication>

class TServerBenchApp {
public:
  TServerBenchApp(int& argc, char** argv) : FApp(Offscreen(argc), argv)
  {
    FailOnMessageBoxes();
    FReady = OpenBenchServer(argc, argv, FDb);
  }
  // False, with the reason written, when there is no server: main returns 2.
  bool Ready() const { return FReady; }
  TADOConnection& Db() { return FDb; }

private:
  // Set before the application exists, which reads it.
  static int& Offscreen(int& argc)
  {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }

  QApplication FApp;
  TADOConnection FDb{nullptr};
  bool FReady = false;
};
