#include "report/export/QRExportFilters.h"

#include "report/engine/QRPrntr.h"
#include "report/export/QRNewXLSXFilt.h"
#include "report/export/QRPDFFilt.h"
#include "report/export/QRWebControls.h"
#include "report/export/QRWebFilt.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

void RegisterQRExportFilters() {
  // Each filter unit adds its registration here.
  RegisterQRPDFDocumentFilter();
  RegisterQRXDocumentFilter();
  RegisterQRXDocumentClasses();
  RegisterQRNewXLSXFilt();
  RegisterQRGHTMLDocumentFilter();
  // The web controls write their elements and scripts through the HTML filter.
  RegisterQRWebControls();
}
