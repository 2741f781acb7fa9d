#include "report/export/QRExportFilters.h"
#include "report/engine/QRPrntr.h"

#include <gtest/gtest.h>

// Registering twice leaves one entry per filter.
TEST(ExportFiltersTest, RegisteringTwiceAddsNothingTwice) {
  RegisterQRExportFilters();
  const auto once = QRExportFilterLibrary().Filters().size();
  RegisterQRExportFilters();
  EXPECT_EQ(QRExportFilterLibrary().Filters().size(), once);
}
