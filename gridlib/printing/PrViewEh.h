// PrViewEh.h: the preview printer, which records every page as a metafile,
// and the preview box, a grid that shows the recorded pages one under the
// other at a chosen zoom and sends them to the real printer.
#pragma once

#include "gridlib/foundation/GridsEh.h"
#include "gridlib/printing/PrntsEh.h"

#include <memory>
#include <vector>

class TMetafile;
class TMetafileCanvas;
class TPreviewBox;

class TPrinterPreview : public TVirtualPrinter {
  VELMORA_CLASS(TPrinterPreview)
  using inherited = TVirtualPrinter;
public:
  TPrinterPreview();
  ~TPrinterPreview() override;

  TPreviewBox* Previewer() const { return FPreviewer; }
  void SetPreviewer(TPreviewBox* Value) { FPreviewer = Value; }
  // Its own platform printer object: what the pages are measured for.
  TPrinter* Printer() const { return FPrinter.get(); }
  TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
  void SetPrinterSetupOwner(TComponent* Value) { FPrinterSetupOwner = Value; }
  TNotifyEvent OnPrinterSetupChanged;
  TNotifyEvent OnPrinterSetupDialog;

  bool Aborted() override { return FAborted; }
  TCanvas* Canvas() override;
  HDC Handle() override;
  Integer PageNumber() override { return FPageNumber; }
  bool Printing() override { return FPrinting; }

  void Abort() override { FAborted = true; }
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  void ProcessPendingInput() override;

  // The recorded pages.
  Integer PageCount() const { return Integer(FMetafileList.size()); }
  void OpenPreview();
  // Sends the recorded pages (1-based, From..To) to the real printer.
  void Print();
  void PrintPages(Integer FromPage, Integer ToPage);
  void DrawPage(TCanvas* ACanvas, Integer PageNo);
  void StretchPage(TCanvas* ACanvas, const TRect& R, Integer PageNo);

protected:
  TPrinter* PlatformPrinter() override { return FPrinter.get(); }

private:
  void OpenPageCanvas();
  void PreviewChanged();
  bool FAborted = false;
  std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
  std::vector<std::unique_ptr<TMetafile>> FMetafileList;
  Integer FPageNumber = -1;
  TPreviewBox* FPreviewer = nullptr;
  std::unique_ptr<TPrinter> FPrinter;
  TComponent* FPrinterSetupOwner = nullptr;
  bool FPrinting = false;
};

// The preview's own cursors, registered on first use: the magnifier over a
// page (a click zooms) and the hand while the pages are dragged.
TCursor PreviewZoomCursorEh();
TCursor PreviewPanCursorEh();

enum TViewMode { vm500, vm200, vm150, vm100, vm75, vm50, vm25, vm10, vmPageWidth, vmFullPage };

class TPreviewBox : public TCustomGridEh {
  VELMORA_CLASS(TPreviewBox)
  using inherited = TCustomGridEh;
public:
  explicit TPreviewBox(TComponent* AOwner);
  ~TPreviewBox() override;

  Integer PageCount() const { return FPageCount; }
  void SetPageCount(Integer Value);
  Integer PageIndex() const { return FPageIndex; }
  void SetPageIndex(Integer Value);
  TPrinterPreview* Printer() const { return FPrinter.get(); }
  TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
  void SetPrinterSetupOwner(TComponent* Value);
  TViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TViewMode Value);
  Integer ScalePercent() const { return FScalePercent; }
  // The size of a page's box on the screen at the current zoom.
  TPoint CalcPageBoxSize();

  TNotifyEvent OnOpenPreviewer;
  TNotifyEvent OnPrinterPreviewChanged;
  TNotifyEvent OnPrinterSetupDialog;
  TNotifyEvent OnPrinterSetupChanged;

  void UpdatePreview();
  void UpdatePageSetup();
  void PrintDialog();
  void PrinterSetupDialog();
  void BeginLayout() { ++FLayoutChanging; }
  void EndLayout() { --FLayoutChanging; }
  bool LayoutChanging() const { return FLayoutChanging > 0; }

protected:
  void DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CancelMode() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TPrinterPreview;
  void PreviewChanged();
  Integer FPageCount = 0;
  TViewMode FViewMode = vm100;
  Integer FPageIndex = 1;
  std::unique_ptr<TPrinterPreview> FPrinter;
  TComponent* FPrinterSetupOwner = nullptr;
  Integer FLayoutChanging = 0;
  Integer FScalePercent = 100;
  TPoint FOldMousePos;
  TPoint FOldRolPos;
  bool FPanning = false;
};

// The published properties and events of the preview box.
void RegisterPrViewEhClasses();
