// main.cpp: the client's entry point: the toolkit's application object, then
// the start routine.
#include "app/Project1.h"
#include "app/Unit6.h"

#include "platform/gui/Forms.h"

int main(int argc, char** argv)
{
  // The data module's connect, planned now, begins once the login is up.
  ConnectDataModuleAhead();
  return RunWithToolkit(argc, argv, ApplicationMain);
}
