// QRReportComposite.cpp: the composite report: several reports run into one
// job, each going on where the previous one stopped, with one page count.
#include "report/engine/QRReport.h"

#include "report/engine/QRPrnSu.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"

namespace {

Integer CompositeRound(Extended Value) { return Integer(Round(Value)); }

}   // namespace

// ---------------------------------------------------------------------------
// TQRCompositeWinControl

TQRCompositeWinControl::~TQRCompositeWinControl()
{
  if (ParentReport)
    ParentReport->aWinControl = nullptr;
}

void TQRCompositeWinControl::Dispatch(TMessage& Message)
{
  if (!ParentReport) {
    inherited::Dispatch(Message);
    return;
  }
  switch (Message.Msg) {
  case CM_QRPREVIEWCLOSE:
    if (ParentReport->FGenerating) {
      if (ParentReport->aReport)
        ParentReport->aReport->Cancel();
    } else {
      ParentReport->FQRPrinter.reset();
    }
    return;
  case CM_QRPRINT:
    ParentReport->Print();
    return;
  default:
    inherited::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------
// TQRCompositeReport

TQRCompositeReport::TQRCompositeReport(TComponent* AOwner)
  : TComponent(AOwner), FPrinterSettings(std::make_unique<TQRCompositePrinterSettings>())
{
  aWinControl = new TQRCompositeWinControl(nullptr);
  aWinControl->ParentReport = this;
}

TQRCompositeReport::~TQRCompositeReport()
{
  // The reports outlive the composite: they print on their own again.
  for (TQRReport* R : FReports) {
    R->RemoveFreeNotification(this);
    if (R->ParentComposite == this)
      R->ParentComposite = nullptr;
  }
  FReports.clear();
  FQRPrinter.reset();
  if (aWinControl) {
    aWinControl->ParentReport = nullptr;
    delete aWinControl;
  }
}

void TQRCompositeReport::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove)
    std::erase(FReports, AComponent);
}

void TQRCompositeReport::CopyPrinterSettings()
{
  TQRPrinter& Job = *FQRPrinter;
  const TQRPrinterSettings& S = *FPrinterSettings;
  Job.SetPrinterIndex(S.PrinterIndex);
  Job.SetPaperSize(S.PaperSize);
  Job.SetOrientation(S.Orientation);
  QRCopyJobChoices(S, Job);
  Job.SetTitle(FReportTitle);
}

// What the run goes on with after a handler: the composite, the report it
// runs, the composite's form and the report's dataset.
TEventHolds TQRCompositeReport::ReportHolds(TQRReport* Report)
{
  return TEventHolds(this, Report, EventHoldsOf(this).Form, Report->DataSet());
}

bool TQRCompositeReport::AddReports()
{
  for (TQRReport* R : FReports)
    R->RemoveFreeNotification(this);
  FReports.clear();
  if (auto* Parent = dynamic_cast<TWinControl*>(Owner()); Parent && aWinControl)
    aWinControl->SetParent(Parent);
  if (!RaiseEvent(EventHoldsOf(this), OnAddReports, this))
    return false;
  for (TQRReport* R : FReports) {
    R->FreeNotification(this);
    R->ParentComposite = this;
  }
  return !FReports.empty();
}

// The job takes the paper of the first report: every report is laid out on
// the page the job prints.
void TQRCompositeReport::TakeFirstReportsPaper()
{
  const TQRReport* First = FReports.front();
  FPrinterSettings->Orientation = First->Page()->Orientation();
  FPrinterSettings->PaperSize = First->Page()->PaperSize();
  FPrinterSettings->Title = FReportTitle;
}

void TQRCompositeReport::RunEach(TQRExportFilter* Export)
{
  TQRPrinter* Job = FQRPrinter.get();
  TQRReport* First = FReports.front();
  // No room left on the page: the first band of the first report starts one.
  Integer Y = 0;
  {
    TQRPage& Page = *First->Page();
    const TQRUnit Old = Page.Units();
    Page.SetUnits(TQRUnit::Native);
    Y = CompositeRound(Page.Length());
    Page.SetUnits(Old);
  }
  SetQRCompositePageCount(0);
  Integer Column = First->Page()->Columns();
  Integer Pages = 0;
  FGenerating = true;
  bool Cancelled = false;
  // A report that fails leaves no job open and no report bound to it.
  ScopeExit Done([&] {
    FGenerating = false;
    aReport = nullptr;
    for (TQRReport* R : FReports) {
      if (R->QRPrinter() == Job)
        R->SetQRPrinter(nullptr);
      // The filter stays with the caller; no report keeps pointing at it.
      if (Export && R->ExportFilter() == Export)
        R->SetExportFilter(nullptr);
    }
  });
  try {
    for (std::size_t I = 0; I < FReports.size(); ++I) {
      TQRReport* R = FReports[I];
      FCurrReport = Integer(I);
      aReport = R;
      if (Export) {
        R->SetZoom(100);
        Job->SetParentReport(R);
      } else {
        R->SetExportFilter(nullptr);
      }
      R->SetQRPrinter(Job);
      R->SetCurrentY(Y);
      R->SetPageNumber(Pages);
      R->SetCurrentColumn(Column);
      if (R->StartNewPageInComposite())
        R->SetCurrentY(Job->PaperLengthValue());
      const NativeInt Tag = R->Tag();
      ScopeExit RestoreTag([&] { R->SetTag(Tag); });
      if (I + 1 == FReports.size())
        R->SetTag(999);
      // A handler that freed the composite, this report, its form or its
      // dataset ends the run as a cancelled one.
      if (!RaiseEvent(ReportHolds(R), OnStartReport, this, R, Integer(I))) {
        Cancelled = true;
        break;
      }
      if (Export)
        R->ExportComposite(Export, Job);
      else
        R->CreateReport(true);
      if (!RaiseEvent(ReportHolds(R), R->AfterPrint, R) || R->Cancelled()) {
        Cancelled = true;
        break;
      }
      if (!RaiseEvent(ReportHolds(R), OnFinished, R)) {
        Cancelled = true;
        break;
      }
      Y = R->CurrentY();
      Column = R->CurrentColumn();
      Pages = R->PageNumber();
    }
  } catch (...) {
    try {
      Job->AbortDoc();
    } catch (...) {
      // The report's own error is the one the caller hears of.
    }
    FPagecount = QRCompositePageCount();
    throw;
  }
  if (Cancelled) {
    // A report before the last one was cancelled: the export ends unwritten.
    if (Export && Export->Active())
      Export->Abandon();
    Job->AbortDoc();
    FQRPrinter.reset();
  } else {
    Job->EndDoc();
  }
  FPagecount = QRCompositePageCount();
}

void TQRCompositeReport::RunReports()
{
  if (AddReports()) {
    TakeFirstReportsPaper();
    CopyPrinterSettings();
    FQRPrinter->BeginDoc();
    RunEach(nullptr);
  }
  RaiseEvent(EventHoldsOf(this), OnFinished, this);
}

void TQRCompositeReport::Prepare()
{
  if (FGenerating)
    return;
  // A handler freeing the composite or one of its reports: it goes once the run has ended.
  const THoldingCall Holding(this);
  FQRPrinter = TQRJobPtr(new TQRPrinter(nullptr));
  FQRPrinter->SetDestination(qrdMetafile);
  RunReports();
  if (FQRPrinter && !FReports.empty())
    FQRPrinter->SetParentReport(FReports.front());
}

std::unique_ptr<TQRReport> TQRCompositeReport::MakeStandIn(bool ForPreview)
{
  const TQRReport* First = FReports.front();
  auto R = std::make_unique<TQRReport>(nullptr);
  R->Page()->SetOrientation(First->Page()->Orientation());
  R->Page()->SetPaperSize(First->Page()->PaperSize());
  R->SetPreviewWidth(First->PreviewWidth());
  R->SetPreviewHeight(First->PreviewHeight());
  R->PrinterSettings()->Orientation = First->Page()->Orientation();
  R->PrinterSettings()->FirstPage = FPrinterSettings->FirstPage;
  R->PrinterSettings()->LastPage = FPrinterSettings->LastPage;
  // The job is made for the stand-in: it prints where the composite says.
  R->PrinterSettings()->UseStandardPrinter = FPrinterSettings->UseStandardPrinter;
  if (ForPreview) {
    R->SetPrevFormStyle(First->PrevFormStyle());
    R->SetPreviewInitialState(First->PreviewInitialState());
    R->SetPrevInitialZoom(First->PrevInitialZoom());
    R->SetPrevShowThumbs(First->PrevShowThumbs());
    R->SetPreviewLeft(First->PreviewLeft());
    R->SetPreviewTop(First->PreviewTop());
    R->SetPreviewDefaultSaveType(First->PreviewDefaultSaveType());
    R->SetPrevShowSearch(First->PrevShowSearch());
    R->SetReportTitle(FReportTitle);
    R->ParentComposite = this;
  }
  return R;
}

// A job for the stand-in report, set as the first report's paper says.
static std::unique_ptr<TQRPrinter> CompositeJob(TQRReport* StandIn, const TQRReport* First,
                                                const TQRCompositePrinterSettings& S, const String& Title)
{
  auto Job = std::make_unique<TQRPrinter>(StandIn);
  Job->SetOrientation(First->Page()->Orientation());
  Job->SetTitle(Title);
  Job->SetFirstPage(S.FirstPage);
  Job->SetLastPage(S.LastPage);
  return Job;
}

void TQRCompositeReport::Print()
{
  if (FGenerating)
    return;
  // A handler freeing the composite or one of its reports: it goes once the run has ended.
  const THoldingCall Holding(this);
  TQRJobPtr Kept = std::move(FQRPrinter);
  ScopeExit Restore([&] { FQRPrinter = std::move(Kept); });
  if (!AddReports())
    return;
  std::unique_ptr<TQRReport> StandIn = MakeStandIn(false);
  FQRPrinter = TQRJobPtr(CompositeJob(StandIn.get(), FReports.front(), *FPrinterSettings, FReportTitle).release());
  ScopeExit DropJob([&] { FQRPrinter.reset(); });
  if (!FQRPrinter->PrinterOK())
    return;
  FQRPrinter->SetDestination(qrdPrinter);
  RunReports();
}

void TQRCompositeReport::Preview()
{
  if (FGenerating)
    return;
  // A handler freeing the composite or one of its reports: it goes once the run has ended.
  const THoldingCall Holding(this);
  TQRJobPtr Kept = std::move(FQRPrinter);
  if (!AddReports()) {
    FQRPrinter = std::move(Kept);
    return;
  }
  std::unique_ptr<TQRReport> StandIn = MakeStandIn(true);
  ScopeExit Restore([&] {
    FQRPrinter = std::move(Kept);
    StandIn.reset();
  });
  TQRReport* First = FReports.front();
  FQRPrinter = TQRJobPtr(CompositeJob(StandIn.get(), First, *FPrinterSettings, FReportTitle).release());
  FQRPrinter->OnPrintSetup = [this] { PrinterSetup(); };
  FQRPrinter->SetMaster(aWinControl);
  if (First->OnPreview)
    FQRPrinter->OnPreview = First->OnPreview;
  if (!RaiseEvent(EventHoldsOf(this), OnCompositePreview, this, this, Integer(FReports.size())))
    return;
  FQRPrinter->OnExportToFilter = [this](TQRExportFilter* F) { ExportToFilter(F); };
  FQRPrinter->SetDestination(qrdMetafile);
  FQRPrinter->Preview();
  RunReports();
  if (FQRPrinter)
    FQRPrinter->SetReportLoaded(true);
  while (FQRPrinter && FQRPrinter->ShowingPreview() && Application && !Application->Terminated())
    Application->HandleMessage();
  FQRPrinter.reset();
}

void TQRCompositeReport::PreviewXML(bool Modal)
{
  if (!QRXPreviewInterfaceClass())
    throw EQRError(QStringLiteral("No XML document viewer is installed; the report cannot be shown as a document"));
  if (!AddReports())
    return;
  const TQRReport* First = FReports.front();
  TQRXPreviewSettings S;
  S.ShowThumbs = First->PrevShowThumbs();
  S.ShowSearch = First->PrevShowSearch();
  S.Width = First->PreviewWidth();
  S.Height = First->PreviewHeight();
  S.Top = First->PreviewTop();
  S.Left = First->PreviewLeft();
  S.Zoom = First->Zoom();
  S.ZoomState = First->PrevInitialZoom();
  S.WindowState = First->PreviewInitialState();
  QRXPreviewInterfaceClass()()->Show(this, S, Modal);
}

void TQRCompositeReport::ExportToFilter(TQRExportFilter* AFilter)
{
  if (FGenerating)
    return;
  const THoldingCall Holding(this);
  TQRJobPtr Kept = std::move(FQRPrinter);
  FQRPrinter = TQRJobPtr(new TQRPrinter(this));
  ScopeExit Restore([&] {
    FQRPrinter = std::move(Kept);
    FExporting = false;
  });
  FQRPrinter->SetDestination(qrdPrinter);
  FExporting = true;
  FExportFilter = AFilter;
  FQRPrinter->SetPrinterIndex(FPrinterSettings->PrinterIndex);
  if (AddReports()) {
    TakeFirstReportsPaper();
    CopyPrinterSettings();
    FQRPrinter->SetDestination(qrdMetafile);
    FQRPrinter->BeginDoc();
    FQRPrinter->NewPage();
    RunEach(AFilter);
  }
  FQRPrinter.reset();
  RaiseEvent(EventHoldsOf(this), OnFinished, this);
}

void TQRCompositeReport::PrinterSetup()
{
  TQRPrintDialog D(Application);
  TQRPrinterSettings& S = *FPrinterSettings;
  if (FQRPrinter && FQRPrinter->Status() == mpFinished) {
    D.SetMinPage(1);
    D.SetMaxPage(FQRPrinter->PageCount());
    D.SetFromPage(1);
    D.SetToPage(FQRPrinter->PageCount());
  } else {
    D.SetMinPage(0);
    D.SetMaxPage(9999);
  }
  D.SetOptions({poPageNums, poWarning});
  D.SetOrientation(S.Orientation == poLandscape ? 2 : 1);
  D.SetCopies(S.Copies);
  if (!D.Execute()) {
    SetTag(1);
    return;
  }
  S.Copies = D.Copies();
  S.PrinterIndex = Printer() ? Printer()->PrinterIndex() : -1;
  S.CustomBinCode = D.OutputBin();
  S.ExtendedDuplex = D.DuplexCode();
  const Integer Bin = D.OutputBin() > 255 ? D.OutputBin() - 256 : D.OutputBin();
  for (Integer I = 0; I <= Integer(TQRBin::Last); ++I)
    if (BinCode(TQRBin(I)) == Bin) {
      S.OutputBin = TQRBin(I);
      break;
    }
  if (D.PrintRange() == prPageNums) {
    S.FirstPage = D.FromPage();
    S.LastPage = D.ToPage();
  } else {
    S.FirstPage = S.LastPage = 0;
  }
  SetTag(0);
}
