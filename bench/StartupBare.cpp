// StartupBare.cpp: a bare Qt widget program of its own, linked with Qt
// Widgets alone: what a program that is nothing but a window costs to start,
// without the client's libraries and code that the probe's "bare" run loads.
// Prints "shown" once the window is on screen, as the probe does.
#include <QApplication>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
  QApplication App(argc, argv);
  QWidget Window;
  Window.resize(305, 178);
  Window.show();
  QCoreApplication::processEvents();
  std::puts(Window.isVisible() ? "shown" : "failed");
  std::fflush(stdout);
  return Window.isVisible() ? 0 : 1;
}
