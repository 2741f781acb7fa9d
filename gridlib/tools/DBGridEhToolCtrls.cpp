// DBGridEhToolCtrls.cpp: the grid tools' registration.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/dbgrid/DBGridEh.h"

void RegisterGridToolsEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterDBGridEhClasses();
}
