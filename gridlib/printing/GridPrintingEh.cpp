// GridPrintingEh.cpp: installs the page setup dialog and the data grid's
// print service.
#include "gridlib/printing/GridPrintingEh.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/printing/BasePrintGridPageSetupDialogEh.h"
#include "gridlib/printing/DBGridEhPrintServiceEh.h"

void RegisterGridPrintingClassesEh()
{
  static bool Registered = false;
  if (Registered)
    return;
  Registered = true;
  PageSetupDialogProcEh() = [](TBasePrintServiceComponentEh* Service) { return ExecutePageSetupDialog(Service); };
  RegisterGridPrintServiceKindEh(
      {[](TComponent* Grid) { return dynamic_cast<TCustomDBGridEh*>(Grid) != nullptr; },
       [](TComponent* Grid, TComponent* AOwner) -> TBaseGridPrintServiceEh* {
         auto* Service = new TDBGridEhPrintServiceEh(AOwner);
         Service->SetGrid(static_cast<TCustomDBGridEh*>(Grid));
         return Service;
       }});
}
