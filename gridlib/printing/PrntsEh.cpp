// PrntsEh.cpp: the virtual printer over the platform's global printer.
#include "gridlib/printing/PrntsEh.h"

#include "platform/gui/Windows.h"

#include <algorithm>

// Answers page-metric questions for the grid library and passes the remaining printer calls
// straight to the platform's printer object. Each TVirtualPrinter method reaches that object
// through the virtual PlatformPrinter(), so a descendant that overrides this one method redirects
// them all. Sizes and resolutions take a detour through PrinterMetricsEh, which reads the device
// in one go, or keeps the struct's defaults when there is no printer or no device. The other calls
// have no such fallback and need PlatformPrinter() to return an object.
TPrinterMetricsEh PrinterMetricsEh(const TPrinter* APrinter)
{
  TPrinterMetricsEh M;
  if (!APrinter || !APrinter->HasDevice())
    return M;
  M.PageWidth = APrinter->PageWidth();
  M.PageHeight = APrinter->PageHeight();
  M.PixelsPerInchX = APrinter->PixelsPerInchX();
  M.PixelsPerInchY = APrinter->PixelsPerInchY();
  const TPoint Full = APrinter->PhysicalSize();
  // The unprintable border is taken as equal on both sides: a sheet 4960 pixels wide with 4676
  // printable gives (4960 - 4676) / 2 = 142. The clamp keeps the offset from going negative when
  // the reported sheet is smaller than the page.
  M.PhysOffsetX = std::max(0, (Full.X - M.PageWidth) / 2);
  M.PhysOffsetY = std::max(0, (Full.Y - M.PageHeight) / 2);
  // Pixels to millimetres at 25.4 per inch, scaled by ten to stay in integers: 4960 * 254 / 6000
  // rounds to 210. The minimum of 1 keeps aspect ratios from dividing by zero.
  M.PaperWidthMM = std::max(1, MulDiv(Full.X, 254, M.PixelsPerInchX * 10));
  M.PaperHeightMM = std::max(1, MulDiv(Full.Y, 254, M.PixelsPerInchY * 10));
  return M;
}

bool TVirtualPrinter::Aborted() { return PlatformPrinter()->Aborted(); }
TCanvas* TVirtualPrinter::Canvas() { return PlatformPrinter()->Canvas(); }
TPrinterCapabilities TVirtualPrinter::Capabilities() { return PlatformPrinter()->Capabilities(); }
QStringList TVirtualPrinter::Fonts() { return PlatformPrinter()->Fonts(); }
HDC TVirtualPrinter::Handle() { return PlatformPrinter()->Handle(); }
Integer TVirtualPrinter::Copies() { return PlatformPrinter()->Copies(); }
void TVirtualPrinter::SetCopies(Integer Value) { PlatformPrinter()->SetCopies(Value); }
TPrinterOrientation TVirtualPrinter::Orientation() { return PlatformPrinter()->Orientation(); }
void TVirtualPrinter::SetOrientation(TPrinterOrientation Value) { PlatformPrinter()->SetOrientation(Value); }
Integer TVirtualPrinter::PageHeight() { return PrinterMetricsEh(PlatformPrinter()).PageHeight; }
Integer TVirtualPrinter::PageWidth() { return PrinterMetricsEh(PlatformPrinter()).PageWidth; }
Integer TVirtualPrinter::PageNumber() { return PlatformPrinter()->PageNumber(); }
bool TVirtualPrinter::Printing() { return PlatformPrinter()->Printing(); }
String TVirtualPrinter::Title() { return PlatformPrinter()->Title(); }
void TVirtualPrinter::SetTitle(const String& Value) { PlatformPrinter()->SetTitle(Value); }
Integer TVirtualPrinter::PrinterIndex() { return PlatformPrinter()->PrinterIndex(); }
void TVirtualPrinter::SetPrinterIndex(Integer Value) { PlatformPrinter()->SetPrinterIndex(Value); }
QStringList TVirtualPrinter::Printers() { return PlatformPrinter()->Printers(); }

Integer TVirtualPrinter::FullPageWidth()
{
  const TPrinterMetricsEh M = PrinterMetricsEh(PlatformPrinter());
  // Adds the border back on both sides, 4676 + 2 * 142 = 4960. An odd difference comes out one
  // pixel short, because the offset was halved in integers.
  return M.PageWidth + 2 * M.PhysOffsetX;
}

Integer TVirtualPrinter::FullPageHeight()
{
  const TPrinterMetricsEh M = PrinterMetricsEh(PlatformPrinter());
  return M.PageHeight + 2 * M.PhysOffsetY;
}

Integer TVirtualPrinter::PixelsPerInchX() { return PrinterMetricsEh(PlatformPrinter()).PixelsPerInchX; }
Integer TVirtualPrinter::PixelsPerInchY() { return PrinterMetricsEh(PlatformPrinter()).PixelsPerInchY; }

TPoint TVirtualPrinter::PaperSizeMM()
{
  const TPrinterMetricsEh M = PrinterMetricsEh(PlatformPrinter());
  return TPoint(M.PaperWidthMM, M.PaperHeightMM);
}

void TVirtualPrinter::Abort() { PlatformPrinter()->Abort(); }
void TVirtualPrinter::BeginDoc() { PlatformPrinter()->BeginDoc(); }
void TVirtualPrinter::EndDoc() { PlatformPrinter()->EndDoc(); }
void TVirtualPrinter::NewPage() { PlatformPrinter()->NewPage(); }

void TVirtualPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, TDeviceMode& ADeviceMode)
{
  PlatformPrinter()->GetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

void TVirtualPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                                 const TDeviceMode& ADeviceMode)
{
  PlatformPrinter()->SetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

TVirtualPrinter* SharedVirtualPrinter()
{
  // Created on the first call and never deleted, so the pointer stays valid until the program
  // ends; callers must not free it.
  static TVirtualPrinter* P = new TVirtualPrinter;
  return P;
}
