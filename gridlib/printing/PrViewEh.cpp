// PrViewEh.cpp: the preview printer's recorded pages and the preview box.
#include "gridlib/printing/PrViewEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// Makes APrinter the global printer until the guard ends.
class TPrinterSwapEh {
public:
  // SetPrinter hands back the printer it replaces, which is kept here without being owned, just to
  // be put back.
  explicit TPrinterSwapEh(TPrinter* APrinter) : FOld(SetPrinter(APrinter)) {}
  ~TPrinterSwapEh() { SetPrinter(FOld); }
  // A copy would restore the old printer a second time, possibly over a newer one.
  TPrinterSwapEh(const TPrinterSwapEh&) = delete;
  TPrinterSwapEh& operator=(const TPrinterSwapEh&) = delete;

private:
  TPrinter* FOld;
};

} // namespace

// ---------------------------------------------------------------------------
// TPrinterPreview

TPrinterPreview::TPrinterPreview() : FPrinter(std::make_unique<TPrinter>()) {}

TPrinterPreview::~TPrinterPreview()
{
  // The canvas records into the last metafile, so it has to be closed before the list frees that
  // page.
  FMetafileCanvas.reset();
  FMetafileList.clear();
}

// Null unless a document is being recorded: the canvas exists from BeginDoc to EndDoc.
TCanvas* TPrinterPreview::Canvas() { return FMetafileCanvas.get(); }

HDC TPrinterPreview::Handle() { return FMetafileCanvas ? FMetafileCanvas->Handle() : nullptr; }

// Opens a canvas on the last page, measuring as the printer does.
void TPrinterPreview::OpenPageCanvas()
{
  const TPrinterMetricsEh M = PrinterMetricsEh(FPrinter.get());
  TMetafile* Page = FMetafileList.back().get();
  Page->SetWidth(M.PageWidth);
  Page->SetHeight(M.PageHeight);
  FMetafileCanvas = std::make_unique<TMetafileCanvas>(Page, nullptr);
  FMetafileCanvas->SetResolution(M.PixelsPerInchX, M.PixelsPerInchY);
  // The size in points is read before the resolution changes and set again afterwards, so that the
  // font's pixel height is recalculated for the printer instead of staying at the old resolution.
  const Integer Size = FMetafileCanvas->Font()->Size();
  FMetafileCanvas->Font()->SetPixelsPerInch(std::min(M.PixelsPerInchX, M.PixelsPerInchY));
  FMetafileCanvas->Font()->SetSize(Size);
}

void TPrinterPreview::PreviewChanged()
{
  if (FPreviewer)
    FPreviewer->PreviewChanged();
}

void TPrinterPreview::BeginDoc()
{
  FMetafileCanvas.reset();
  FMetafileList.clear();
  FMetafileList.push_back(std::make_unique<TMetafile>());
  OpenPageCanvas();
  FPageNumber = 1;
  FAborted = false;
  FPrinting = true;
  if (!FPreviewer)
    return;
  // The count goes first, because SetPageIndex limits the index to the pages known so far.
  FPreviewer->SetPageCount(1);
  FPreviewer->SetPageIndex(1);
  PreviewChanged();
}

void TPrinterPreview::NewPage()
{
  // The open canvas still points to the previous metafile; growing the list is harmless, since the
  // pages are held by pointer and do not move.
  FMetafileList.push_back(std::make_unique<TMetafile>());
  FMetafileCanvas.reset();   // closes the previous page
  OpenPageCanvas();
  ++FPageNumber;
  if (FPreviewer) {
    // Leaves out the page just begun, so the box counts finished pages. At the second page this
    // sets 1 again, the value from BeginDoc, and SetPageCount returns without a new layout; the
    // explicit UpdatePageSetup makes up for that.
    FPreviewer->SetPageCount(PageCount() - 1);
    if (PageCount() == 2)
      FPreviewer->UpdatePageSetup();
  }
  OpenPreview();
  PreviewChanged();
}

void TPrinterPreview::EndDoc()
{
  FMetafileCanvas.reset();
  FPageNumber = -1;
  FPrinting = false;
  if (FPreviewer) {
    FPreviewer->SetPageCount(PageCount());
    // A document of one page leaves the count at 1 from start to end, so here too the layout has
    // to be requested by hand to show the page, which is complete only now.
    if (PageCount() == 1)
      FPreviewer->UpdatePageSetup();
    FPreviewer->OnPrinterSetupDialog = OnPrinterSetupDialog;
    FPreviewer->OnPrinterSetupChanged = OnPrinterSetupChanged;
    FPreviewer->SetPrinterSetupOwner(FPrinterSetupOwner);
  }
  // The handlers and their owner apply to one document. They have been passed to the previewer,
  // and clearing them keeps the next document from inheriting them.
  OnPrinterSetupDialog = nullptr;
  OnPrinterSetupChanged = nullptr;
  FPrinterSetupOwner = nullptr;
  OpenPreview();
  PreviewChanged();
}

// A long print fills the preview while the user watches: clicks on its Stop
// button must get through between two pages.
void TPrinterPreview::ProcessPendingInput()
{
  if (FPreviewer)
    Application->ProcessMessages();
}

// Called for every new page and once more at the end, so a handler of OnOpenPreviewer must cope
// with a preview that is already open.
void TPrinterPreview::OpenPreview()
{
  if (FPreviewer && FPreviewer->OnOpenPreviewer)
    RaiseEvent(this, FPreviewer->OnOpenPreviewer, FPreviewer);
}

void TPrinterPreview::Print() { PrintPages(1, PageCount()); }

void TPrinterPreview::PrintPages(Integer FromPage, Integer ToPage)
{
  // With 3 pages, a request for 0 to 10 prints 1 to 3, while 5 to 7 becomes 5 to 3 and prints
  // nothing. An empty preview, or one still recording, prints nothing either.
  FromPage = std::max(FromPage, 1);
  ToPage = std::min(ToPage, PageCount());
  if (FromPage > ToPage || FPrinting)
    return;
  TPrinterSwapEh Swap(FPrinter.get());
  TPrinter* P = ::Printer();
  P->BeginDoc();
  // After a normal EndDoc the printer is no longer printing and this does nothing; when an
  // exception leaves the loop, it cancels the unfinished job.
  ScopeExit AbortOnError([&] {
    if (P->Printing())
      P->Abort();
  });
  // The printer may measure otherwise than the pages were recorded for.
  const TRect Page(0, 0, P->PageWidth(), P->PageHeight());
  for (Integer I = FromPage; I <= ToPage; ++I) {
    // BeginDoc has already opened the first sheet, so a new one is started just between pages.
    if (I > FromPage)
      P->NewPage();
    StretchPage(P->Canvas(), Page, I);
  }
  P->EndDoc();
}

void TPrinterPreview::DrawPage(TCanvas* ACanvas, Integer PageNo)
{
  if (PageNo < 1 || PageNo > PageCount())
    return;
  ACanvas->Draw(0, 0, FMetafileList[PageNo - 1].get());
}

void TPrinterPreview::StretchPage(TCanvas* ACanvas, const TRect& R, Integer PageNo)
{
  if (PageNo < 1 || PageNo > PageCount())
    return;
  // The page still being recorded has no records yet.
  if (FMetafileList[PageNo - 1]->Empty())
    return;
  ACanvas->StretchDraw(R, FMetafileList[PageNo - 1].get());
}

// ---------------------------------------------------------------------------
// TPreviewBox

TCursor PreviewZoomCursorEh()
{
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("MAGNIFIEREH"));
  return Cursor;
}

TCursor PreviewPanCursorEh()
{
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("HANDEH"));
  return Cursor;
}

TPreviewBox::TPreviewBox(TComponent* AOwner) : TCustomGridEh(AOwner), FPrinter(std::make_unique<TPrinterPreview>())
{
  FPrinter->SetPreviewer(this);
  HorzScrollBar()->SetSmoothStep(true);
  VertScrollBar()->SetSmoothStep(true);
  HorzScrollBar()->SetVisibleMode(sbAlwaysShowEh);
  VertScrollBar()->SetVisibleMode(sbAlwaysShowEh);
  SetCursor(PreviewZoomCursorEh());
  UpdatePreview();
}

TPreviewBox::~TPreviewBox()
{
  if (FPrinterSetupOwner)
    FPrinterSetupOwner->RemoveFreeNotification(this);
  FPrinter->SetPreviewer(nullptr);
}

void TPreviewBox::SetPageCount(Integer Value)
{
  Value = std::max(Value, 0);
  if (Value == FPageCount)
    return;
  FPageCount = Value;
  UpdatePageSetup();
}

void TPreviewBox::SetPageIndex(Integer Value)
{
  // With no pages the index is still 1, as the upper bound must not fall below the lower one. The
  // row check below then avoids scrolling to a page that does not exist.
  Value = std::clamp(Value, 1, std::max(FPageCount, 1));
  if (Value == FPageIndex)
    return;
  FPageIndex = Value;
  if (FPageIndex <= FPageCount)
    SafeSetTopRow(FPageIndex);
  PreviewChanged();
}

void TPreviewBox::SetPrinterSetupOwner(TComponent* Value)
{
  if (FPrinterSetupOwner && FPrinterSetupOwner != Value)
    FPrinterSetupOwner->RemoveFreeNotification(this);
  FPrinterSetupOwner = Value;
  if (FPrinterSetupOwner)
    FPrinterSetupOwner->FreeNotification(this);
  UpdatePageSetup();
}

// The page setup handlers belong to the owner: they go with it.
void TPreviewBox::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FPrinterSetupOwner)
    return;
  FPrinterSetupOwner = nullptr;
  OnPrinterSetupDialog = nullptr;
  OnPrinterSetupChanged = nullptr;
  PreviewChanged();
}

void TPreviewBox::SetViewMode(TViewMode Value)
{
  FViewMode = Value;
  UpdatePageSetup();
  PreviewChanged();
}

void TPreviewBox::PreviewChanged()
{
  if (OnPrinterPreviewChanged)
    RaiseEvent(this, OnPrinterPreviewChanged, this);
}

void TPreviewBox::UpdatePreview()
{
  SetFixedColCount(0);
  SetFixedRowCount(0);
  // Pages stand in column 1, one to a row, so the row number equals the page number. The outer
  // columns and the first and last rows are the space that centres them.
  SetColCount(3);
  SetRowCount(FPageCount + 2);
}

// Indexed by the view mode itself, so the order must follow TViewMode from vm500 to vm10; the two
// fitting modes come after these and have no entry.
static const Integer ViewModePercents[] = {500, 200, 150, 100, 75, 50, 25, 10};

TPoint TPreviewBox::CalcPageBoxSize()
{
  const TPrinterMetricsEh M = PrinterMetricsEh(FPrinter->Printer());
  const Integer H = M.PaperWidthMM, V = M.PaperHeightMM;
  TPoint Box;
  if (FViewMode <= vm10) {
    const Integer C = ViewModePercents[FViewMode];
    // Printer pixels are turned into screen pixels, then scaled. At 50 percent, a page 4800 wide
    // at 600 per inch on a screen of 96 gives 50 * 4800 * 96 / 600 / 100 = 384. Int64 leaves room
    // for the product before the divisions.
    Box.X = Integer(Int64(C) * M.PageWidth * ScreenPixelsPerInch / M.PixelsPerInchX / 100);
    Box.Y = Integer(Int64(Box.X) * V / H);
    FScalePercent = C;
  } else if (FViewMode == vmPageWidth) {
    Box.X = std::max(1, Width() - (GetSystemMetrics(SM_CXVSCROLL) + 20));
    Box.Y = Integer(Int64(Box.X) * V / H);
    FScalePercent = Integer(Int64(Box.X) * 100 / std::max(1, M.PageWidth * ScreenPixelsPerInch / M.PixelsPerInchX));
  } else {
    // Tries the full height first and falls back to the width. With a client area of 400 x 800 and
    // paper of 210 x 297, Y = 784 gives X = 554, more than 384; so X becomes 384 and Y 543.
    Box.Y = std::max(1, GridClientHeight() - 16);
    Box.X = Integer(Int64(Box.Y) * H / V);
    if (Box.X > GridClientWidth() - 16) {
      Box.X = std::max(1, GridClientWidth() - 16);
      Box.Y = Integer(Int64(Box.X) * V / H);
    }
    FScalePercent = 100;
  }
  return Box;
}

void TPreviewBox::UpdatePageSetup()
{
  // Changing rows and columns can lead back here; a call made while a layout is in progress is
  // dropped.
  if (LayoutChanging())
    return;
  BeginLayout();
  ScopeExit End([this] { EndLayout(); });
  UpdatePreview();
  const TPoint Box = CalcPageBoxSize();
  SetColWidths(0, 100);
  SetColWidths(1, Box.X);
  SetColWidths(2, 100);
  const Integer ClientW = GridClientWidth(), ClientH = GridClientHeight();
  // Shares out the free width on both sides, with an odd pixel going to the right: 301 left over
  // become 150 and 151. A page wider than the view gets no side space and is scrolled instead.
  const Integer RestW = Box.X < ClientW ? ClientW - Box.X : 0;
  SetColWidths(0, RestW / 2);
  SetColWidths(2, RestW - RestW / 2);
  for (Integer I = 1; I <= FPageCount; ++I)
    SetRowHeights(I, Box.Y);
  const Int64 AllPages = Int64(Box.Y) * FPageCount;
  const Integer RestH = AllPages < ClientH ? Integer(ClientH - AllPages) : 0;
  SetRowHeights(0, RestH / 2);
  SetRowHeights(FPageCount + 1, RestH - RestH / 2);
  InvalidateGrid();
}

void TPreviewBox::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  (void)State;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(ARect);
  if (ACol != 1 || ARow < 1 || ARow > FPageCount)
    return;
  TRect Page = ARect;
  // The inset of 8 pixels makes the gap between neighbouring pages and lies inside the box
  // calculated by CalcPageBoxSize.
  InflateRect(Page, -8, -8);
  C->Brush()->SetColor(clWhite);
  C->FillRect(Page);
  FPrinter->StretchPage(C, Page, ARow);
  // The frame is drawn last, so the page's contents cannot cover it.
  C->Brush()->SetColor(clBlack);
  C->FrameRect(Page);
}

void TPreviewBox::Resize()
{
  inherited::Resize();
  UpdatePageSetup();
}

void TPreviewBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (CanFocus())
    SetFocus();
  // Both the mouse and the scroll position are kept from the moment of the press; MouseMove
  // measures the whole drag from them.
  FOldMousePos = TPoint(X, Y);
  FOldRolPos = TPoint(Integer(GetHorzRolStartVisPos()), Integer(GetVertRolStartVisPos()));
  FPanning = false;
  inherited::MouseDown(Button, Shift, X, Y);
}

void TPreviewBox::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft))
    return;
  // A move message without a change of position does not start a drag, so that a plain click still
  // reaches the zoom in MouseUp. Once a drag has begun, returning to the starting point counts as
  // movement.
  if (!FPanning && X == FOldMousePos.X && Y == FOldMousePos.Y)
    return;
  FPanning = true;
  SetCursor(PreviewPanCursorEh());
  // The page follows the pointer: pressed at X = 100 with the scroll position at 200, a move to
  // 130 scrolls to 170. Measuring from the press keeps errors from adding up over many moves.
  SetLeftTopPos(FOldRolPos.X + (FOldMousePos.X - X), FOldRolPos.Y + (FOldMousePos.Y - Y));
}

void TPreviewBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseUp(Button, Shift, X, Y);
  // A click without a drag switches between the full page and 150 percent; from any other mode it
  // goes to the full page first.
  if (Button == mbLeft && !FPanning && Cursor() == PreviewZoomCursorEh())
    SetViewMode(FViewMode == vmFullPage ? vm150 : vmFullPage);
  FPanning = false;
  SetCursor(PreviewZoomCursorEh());
}

void TPreviewBox::CancelMode()
{
  inherited::CancelMode();
  // An interrupted drag may get no MouseUp, so the state and the cursor are reset here as well.
  FPanning = false;
  SetCursor(PreviewZoomCursorEh());
}

void TPreviewBox::PrintDialog()
{
  if (FPageCount == 0 || FPrinter->Printing())
    return;
  TPrintDialog Dialog(nullptr);
  Dialog.Options = {poPageNums};
  Dialog.MinPage = 1;
  Dialog.MaxPage = FPageCount;
  Dialog.FromPage = 1;
  Dialog.ToPage = FPageCount;
  bool Ok;
  {
    // The dialog works on the global printer, so the preview's own printer takes that place while
    // it is open. The swap ends with the block, and PrintPages makes its own.
    TPrinterSwapEh Swap(FPrinter->Printer());
    Ok = Dialog.Execute();
  }
  if (!Ok)
    return;
  if (Dialog.PrintRange == prPageNums)
    FPrinter->PrintPages(Dialog.FromPage, Dialog.ToPage);
  else
    FPrinter->Print();
}

void TPreviewBox::PrinterSetupDialog()
{
  if (OnPrinterSetupDialog) {
    if (!RaiseEvent(this, OnPrinterSetupDialog, this))
      return;
    return;
  }
  UpdatePageSetup();
  if (OnPrinterSetupChanged)
    RaiseEvent(this, OnPrinterSetupChanged, this);
}

// ---------------------------------------------------------------------------
// Published properties.

void RegisterPrViewEhClasses()
{
  // The first eight names stand in the same order as ViewModePercents; a new mode has to be placed
  // alike in both.
  RegisterEnum<TViewMode>("TViewMode", {"vm500", "vm200", "vm150", "vm100", "vm75", "vm50", "vm25", "vm10",
                                        "vmPageWidth", "vmFullPage"});
  RegisterClassInfo<TVirtualPrinter, TPersistent>("TVirtualPrinter");
  RegisterClassInfo<TPrinterPreview, TVirtualPrinter>("TPrinterPreview");
  using B = TPreviewBox;
  // It shows pages, not its grid: of what it inherits only its place and
  // order are published (its cells, colour and cursor are its own to set).
  RegisterClassInfo<B, TCustomGridEh>("TPreviewBox")
    .KeepInherited({"Left", "Top", "Width", "Height", "Align", "TabOrder", "Visible"})
    .Property("PageCount", &B::PageCount, &B::SetPageCount, 0)
    .Property("PageIndex", &B::PageIndex, &B::SetPageIndex, 1)
    .Property("Printer", &B::Printer)
    .Property("PrinterSetupOwner", &B::PrinterSetupOwner, &B::SetPrinterSetupOwner)
    .Property("ViewMode", &B::ViewMode, &B::SetViewMode, vm100)
    .Event("OnOpenPreviewer", &B::OnOpenPreviewer)
    .Event("OnPrinterPreviewChanged", &B::OnPrinterPreviewChanged)
    .Event("OnPrinterSetupDialog", &B::OnPrinterSetupDialog)
    .Event("OnPrinterSetupChanged", &B::OnPrinterSetupChanged);
}
