// GridPrintingEh.cpp: installs the page setup dialog and the print services
// of the data grid and the pivot grid.
#include "gridlib/printing/GridPrintingEh.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/printing/BasePrintGridPageSetupDialogEh.h"
#include "gridlib/printing/DBGridEhPrintServiceEh.h"
#include "gridlib/printing/PrintPivotGridsEh.h"
#include "gridlib/pivot/PivotGridsEh.h"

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
  RegisterGridPrintServiceKindEh(
      {[](TComponent* Grid) { return dynamic_cast<TCustomPivotGridEh*>(Grid) != nullptr; },
       [](TComponent* Grid, TComponent* AOwner) -> TBaseGridPrintServiceEh* {
         auto* Service = new TPivotGridPrintServiceEh(AOwner);
         Service->SetGrid(static_cast<TCustomPivotGridEh*>(Grid));
         return Service;
       }});
  // Every pivot grid made from now on has its own, as a subcomponent.
  PivotGridPrintServiceFactoryEh() = [](TCustomPivotGridEh* Grid) -> TCustomPivotGridPrintServiceEh* {
    auto* Service = new TPivotGridPrintServiceEh(Grid);
    Service->SetName(QStringLiteral("PrintService"));
    Service->SetSubComponent(true);
    Service->SetGrid(Grid);
    return Service;
  };
}
