// GridPrintingEh.cpp: installs the page setup dialog and the print services
// of the data grid and the pivot grid.
#include "gridlib/printing/GridPrintingEh.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/printing/BasePrintGridPageSetupDialogEh.h"
#include "gridlib/printing/DBGridEhPrintServiceEh.h"
#include "gridlib/printing/PrViewEh.h"
#include "gridlib/printing/PrintPivotGridsEh.h"
#include "gridlib/pivot/PivotGridsEh.h"

namespace {

// Grids of the class GridT print through a new ServiceT.
template <class GridT, class ServiceT>
void RegisterPrintServiceKindOfEh()
{
  RegisterGridPrintServiceKindEh(
      {[](TComponent* Grid) { return dynamic_cast<GridT*>(Grid) != nullptr; },
       [](TComponent* Grid, TComponent* AOwner) -> TBaseGridPrintServiceEh* {
         auto* Service = new ServiceT(AOwner);
         Service->SetGrid(static_cast<GridT*>(Grid));
         return Service;
       }});
}

} // namespace

void RegisterGridPrintingClassesEh()
{
  static bool Registered = false;
  if (Registered)
    return;
  Registered = true;
  RegisterPrintPivotGridsEhClasses();
  RegisterPrViewEhClasses();
  PageSetupDialogProcEh() = [](TBasePrintServiceComponentEh* Service) { return ExecutePageSetupDialog(Service); };
  RegisterPrintServiceKindOfEh<TCustomDBGridEh, TDBGridEhPrintServiceEh>();
  RegisterPrintServiceKindOfEh<TCustomPivotGridEh, TPivotGridPrintServiceEh>();
  // Every pivot grid made from now on has its own, as a subcomponent.
  PivotGridPrintServiceFactoryEh() = [](TCustomPivotGridEh* Grid) -> TCustomPivotGridPrintServiceEh* {
    auto* Service = new TPivotGridPrintServiceEh(Grid);
    Service->SetName(QStringLiteral("PrintService"));
    Service->SetSubComponent(true);
    Service->SetGrid(Grid);
    return Service;
  };
}
