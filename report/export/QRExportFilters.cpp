#include "report/export/QRExportFilters.h"

#include "report/engine/QRPrntr.h"

void RegisterQRExportFilters() {
  // Each filter unit adds its registration here.
}
