// DBGridEhToolCtrls.cpp: the grid tools' registration.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupEh.h"

void RegisterGridToolsEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterDBGridEhClasses();
  RegisterDBLookupEhClasses();
}
