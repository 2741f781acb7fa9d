// PrntsEh.h: the virtual printer the grid library prints through, so that the
// same printing code goes to the real printer or into a preview.
#pragma once

#include "platform/gui/Printers.h"

// Page metrics of a printer object, with the stand-in values of a printer
// where none is installed (A4 at 600 dots per inch).
struct TPrinterMetricsEh {
  Integer PageWidth = 4676;
  Integer PageHeight = 6744;
  Integer PhysOffsetX = 130;
  Integer PhysOffsetY = 150;
  Integer PixelsPerInchX = 600;
  Integer PixelsPerInchY = 600;
  // Paper size in millimetres, for aspect ratios.
  Integer PaperWidthMM = 198;
  Integer PaperHeightMM = 285;
};
TPrinterMetricsEh PrinterMetricsEh(const TPrinter* APrinter);

// A persistent object, so that a preview publishes its printer; it keeps
// nothing a description writes.
class TVirtualPrinter : public TPersistent {
  VELMORA_CLASS(TVirtualPrinter)
public:
  TVirtualPrinter() = default;
  ~TVirtualPrinter() override = default;

  virtual bool Aborted();
  virtual TCanvas* Canvas();
  virtual TPrinterCapabilities Capabilities();
  virtual QStringList Fonts();
  virtual HDC Handle();
  virtual Integer Copies();
  virtual void SetCopies(Integer Value);
  virtual TPrinterOrientation Orientation();
  virtual void SetOrientation(TPrinterOrientation Value);
  virtual Integer PageHeight();
  virtual Integer PageWidth();
  virtual Integer PageNumber();
  virtual bool Printing();
  virtual String Title();
  virtual void SetTitle(const String& Value);
  virtual Integer FullPageWidth();
  virtual Integer FullPageHeight();
  virtual Integer PrinterIndex();
  virtual void SetPrinterIndex(Integer Value);
  virtual QStringList Printers();
  virtual Integer PixelsPerInchX();
  virtual Integer PixelsPerInchY();
  // The paper's size in millimetres.
  virtual TPoint PaperSizeMM();

  virtual void Abort();
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void NewPage();
  virtual void GetPrinter(String& ADevice, String& ADriver, String& APort, TDeviceMode& ADeviceMode);
  virtual void SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                          const TDeviceMode& ADeviceMode);
  // Between two pages of a long print: lets the user's input (a Stop
  // button) through. The real printer has no window to answer.
  virtual void ProcessPendingInput() {}

protected:
  // The platform printer object the metrics come from.
  virtual TPrinter* PlatformPrinter() { return Printer(); }
};

// The real printer, shared by the whole program.
TVirtualPrinter* SharedVirtualPrinter();
