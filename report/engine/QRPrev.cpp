// QRPrev.cpp: the standard preview window.
#include "report/engine/QRPrev.h"

#include "platform/gui/Imaging.h"

#include "platform/gui/Clipbrd.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/engine/QRReport.h"
#include "report/engine/QRPrnSu.h"
#include "report/engine/QRSearchDlg.h"


// The extension comes with its dot, so callers that look up a filter or compare formats cut it off
// with mid(1).
String PrevSaveTypeExtension(TPrevSaveType Type)
{
  // The table is indexed by the enum's value with no range check, so its order must follow
  // TPrevSaveType, and a type added there needs an entry here.
  static const char* const Ext[] = {".QRP", ".PDF", ".XLS", ".HTML", ".RTF", ".CSV", ".TXT", ".XML", ".XLSX"};
  return QString::fromLatin1(Ext[int(Type)]);
}

namespace {

// Upper case and without a dot, the form to which SaveAs brings the extension before it compares
// them.
const String ReportFileExtension = QStringLiteral("QRP");

// The extension of the file name (after its last dot), empty without one.
String ExtensionOf(const String& FileName)
{
  // The folders are cut off first, so that a dot in a folder name is not taken for an extension:
  // "/a.b/report" gives an empty string, "/a/x.tar.gz" gives "gz". Without a slash lastIndexOf
  // gives -1, and mid(0) keeps the whole name.
  const String Name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
  const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
  return Dot < 0 ? String() : Name.mid(Dot + 1);
}

// Whether an existing file can be had for reading and writing alone.
bool CanRewrite(const String& FileName)
{
  try {
    // A read-only file is refused even to root, who may open it anyway.
    CheckFileReplaceable(FileName);
    // Opening for reading and writing does not truncate, so the old contents survive the test. The
    // stream closes on return, and a failure to open arrives as an exception and becomes false.
    TFileStream F(FileName, fmOpenReadWrite | fmShareExclusive);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// Owner decides who frees the control, Parent where it appears. The two often differ here: a tool
// button sits in the bar but belongs to the form.
template <class T>
T* Put(TWinControl* Parent, TComponent* Owner, const char* Name)
{
  auto* C = new T(Owner);
  C->SetName(QString::fromLatin1(Name));
  C->SetParent(Parent);
  return C;
}

} // namespace

// ---------------------------------------------------------------------------
// Creation

TQRStandardPreview::TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter)
    : TForm(AOwner, 0), FQRPrinter(aQRPrinter)
{
  // The controls must exist before anything else here runs: the texts, the report's settings, the
  // thumbnails and the zoom all reach into them.
  BuildLayout();
  SetTexts();
  QRPreview->SetQRPrinter(FQRPrinter);
  // When this is set, PrintClick sends the pages as they are stored instead of running the report
  // again. LoadFrom sets it later for a file opened in the window.
  FPrintStoredPages = PrintStoredPages || (FQRPrinter && FQRPrinter->ReportLoaded());
  udpifact = FQRPrinter ? FQRPrinter->CurrentScreenDPI() : 1.0;
  // Stays null when there is no printer or its parent is not a report, as with pages that came
  // from a file. The methods below that need the report test for this.
  FCurrentReport = FQRPrinter ? dynamic_cast<TCustomQRReport*>(FQRPrinter->ParentReport()) : nullptr;
  FReportOrientation = FQRPrinter ? FQRPrinter->Orientation() : poPortrait;
  if (FCurrentReport) {
    // The report's own page overrides the orientation read from the printer above. The result is
    // written back to the printer further down and also shapes the thumbnails.
    FReportOrientation = FCurrentReport->Page()->Orientation();
    FReportTitle = FCurrentReport->ReportTitle();
    // A preview controller replaces the report's own preview properties as a whole; the two sets
    // are not mixed, apart from the zoom value, which comes from the report either way.
    if (TQRPreviewController* Controller = FCurrentReport->PreviewController()) {
      SetupFromController(Controller);
    } else {
      TCustomQRReport& R = *FCurrentReport;
      SetFormStyle(R.PrevFormStyle());
      ShowThumbs = R.PrevShowThumbs();
      ShowSearch = R.PrevShowSearch();
      InitZoom = R.PrevInitialZoom();
      InitZoomValue = R.Zoom();
      // No null test is needed in this branch: FCurrentReport is set only if FQRPrinter is.
      FQRPrinter->SetTitle(FReportTitle);
      SetWindowState(R.PreviewInitialState());
      if (R.PreviewInitialState() != wsMaximized)
        SetBounds(R.PreviewLeft(), R.PreviewTop(), R.PreviewWidth(), R.PreviewHeight());
    }
    // Sent after the window settings are in place but before the thumbnails and the zoom are set
    // up from them.
    HookHandled(spOpen, String());
  } else {
    SetWindowState(wsMaximized);
    ShowThumbs = ShowSearch = true;
    InitZoom = qrZoomOther;
    InitZoomValue = 100;
  }
  if (FQRPrinter) {
    FQRPrinter->SetOrientation(FReportOrientation);
    if (!FQRPrinter->Title().isEmpty())
      SetCaption(qrprevtext::Text(qrprevtext::CaptionOfTitle) + FQRPrinter->Title());
  }
  // This and the zoom call below read ShowThumbs, ShowSearch, InitZoom and InitZoomValue, so they
  // must follow both branches above that set them.
  SetupThumbnails();
  ApplyInitialZoom();
  // A job that ended before the window was built is announced by hand, so that the buttons come on
  // and page 1 is selected just as when pages arrive during a run.
  if (JobFinished())
    QRPreviewPageAvailable(QRPreview, PageCount());
}

TQRStandardPreview* TQRStandardPreview::CreatePreview(TComponent* AOwner, TQRPrinter* aQRPrinter)
{
  return new TQRStandardPreview(AOwner, aQRPrinter);
}

TQRStandardPreview::~TQRStandardPreview()
{
  // The children go after this part of the form: their events must not
  // reach it on the way.
  ThumbGrid->OnResize = nullptr;
  ThumbGrid->OnDrawCell = nullptr;
  ThumbGrid->OnSelectCell = nullptr;
  QRPreview->OnPageAvailable = nullptr;
  QRPreview->OnProgressUpdate = nullptr;
  QRPreview->OnQRPrinterFreed = nullptr;
  QRPreview->OnMouseWheel = nullptr;
  // Cleared only while this form is the one registered, so that another preview that has since
  // taken its place stays registered.
  if (FQRPrinter && FQRPrinter->PreviewControl() == this)
    FQRPrinter->SetPreviewControl(nullptr);
  SearchResultBox->OnClick = nullptr;
  // It was made with neither owner nor parent, so nothing else frees it.
  delete Gauge;
}

void TQRStandardPreview::BuildLayout()
{
  SetCaption(qrprevtext::Text(qrprevtext::Caption));
  SetClientWidth(951);
  SetClientHeight(669);
  SetFormStyle(fsStayOnTop);
  // The form gets the keys before the focused control does, so FormKeyDown can page whichever
  // control has the focus.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
  OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
  OnClose = [this](TObject* S, TCloseAction& Action) { FormClose(S, Action); };

  Images = new TImageList(this);
  TQRPreviewFrameBuilder B(this);
  // The panels are addressed by position later: 0 is the progress, 1 the page, 2 the zoom and 3
  // the report title. A changed order here needs the same change in UpdateInfo and
  // QRPreviewProgressUpdate.
  StatusBar = B.StatusBar({{"0%", 60, taRightJustify}, {"Page", 120, taLeftJustify}, {"Zoom", 120, taLeftJustify},
                           {"Report", 50, taLeftJustify}});
  ToolBar1 = B.ToolBar(Images);
  // Turns a member function into an event bound to this form, so the buttons below can name their
  // handler directly.
  auto On = [this](void (TQRStandardPreview::*Handler)(TObject*)) {
    return TNotifyEvent([this, Handler](TObject* S) { (this->*Handler)(S); });
  };
  ZoomFit = B.Button("ZoomFit", "Весь", tbsCheck, On(&TQRStandardPreview::ZoomFitClick));
  ZoomToWidth = B.Button("ZoomToWidth", "↔", tbsCheck, On(&TQRStandardPreview::ZoomToWidthClick));
  Zoom100 = B.Button("Zoom100", "1:1", tbsCheck, On(&TQRStandardPreview::Zoom100Click));
  // Grouped check buttons release one another, so one zoom button at most stays down.
  for (TToolButton* Z : {ZoomFit, ZoomToWidth, Zoom100})
    Z->SetGrouped(true);
  ZoomPickButton = B.FlatButton("ZoomPickButton", QStringLiteral("%"), 32, On(&TQRStandardPreview::ZoomPickButtonClick));
  B.Separator();
  FirstPage = B.Button("FirstPage", "|◀", tbsButton, On(&TQRStandardPreview::FirstPageClick));
  PreviousPage = B.Button("PreviousPage", "◀", tbsButton, On(&TQRStandardPreview::PreviousPageClick));
  nextPage = B.Button("nextPage", "▶", tbsButton, On(&TQRStandardPreview::NextPageClick));
  LastPage = B.Button("LastPage", "▶|", tbsButton, On(&TQRStandardPreview::LastPageClick));
  B.Separator();
  GotoPageButton = B.Button("GotoPageButton", "#", tbsButton, On(&TQRStandardPreview::GotoPageButtonClick));
  FindButton = B.Button("FindButton", "Найти", tbsButton, On(&TQRStandardPreview::FindButtonClick));
  B.Separator();
  copybutton = B.Button("copybutton", "Копия", tbsButton, On(&TQRStandardPreview::CopyButtonClick));
  PrintSetup = B.Button("PrintSetup", "Устр.", tbsButton, On(&TQRStandardPreview::PrintSetupClick));
  Print = B.Button("Print", "Печ.", tbsButton, On(&TQRStandardPreview::PrintClick));
  LoadReport = B.Button("LoadReport", "Откр.", tbsButton, On(&TQRStandardPreview::LoadReportClick));
  SaveReport = B.Button("SaveReport", "Сохр.", tbsButton, On(&TQRStandardPreview::SaveReportClick));
  B.Separator();
  CancelButton = B.Button("CancelButton", "Стоп", tbsButton, On(&TQRStandardPreview::CancelButtonClick));
  ExitButton = B.FlatButton("ExitButton", String(), 60, On(&TQRStandardPreview::ExitButtonClick));
  // These wait for pages. QRPreviewPageAvailable turns on paging, copying and zoom picking with
  // the first page, and printing, files, search and page choice once the job has finished. The
  // three zoom buttons and ExitButton work from the start.
  for (TControl* C : {static_cast<TControl*>(FirstPage), static_cast<TControl*>(PreviousPage),
                      static_cast<TControl*>(nextPage), static_cast<TControl*>(LastPage),
                      static_cast<TControl*>(GotoPageButton), static_cast<TControl*>(FindButton),
                      static_cast<TControl*>(copybutton), static_cast<TControl*>(PrintSetup),
                      static_cast<TControl*>(Print), static_cast<TControl*>(LoadReport),
                      static_cast<TControl*>(SaveReport), static_cast<TControl*>(CancelButton),
                      static_cast<TControl*>(ZoomPickButton)})
    C->SetEnabled(false);

  // ThumbGrid and SearchResultBox come from this call, so their handlers can be set only after it.
  B.SideInto(*this, 193, qrprevtext::Thumbnails, qrprevtext::SearchResults, qrprevtext::SearchText, 170);
  ThumbGrid->SetDefaultColWidth(90);
  ThumbGrid->OnResize = [this](TObject*) { ThumbGridResize(); };
  ThumbGrid->OnDrawCell = [this](TObject*, Integer C, Integer R, TRect Rect, plaingrid::TGridDrawState) {
    ThumbGridDrawCell(C, R, Rect);
  };
  ThumbGrid->OnSelectCell = [this](TObject*, Integer, Integer R, bool& Can) { ThumbGridSelectCell(R, Can); };
  SearchResultBox->OnClick = [this](TObject* S) { SearchResultBoxClick(S); };

  QRPreview = Put<TQRPreview>(this, this, "QRPreview");
  QRPreview->SetAlign(alClient);
  QRPreview->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    QRPreviewMouseDown(S, B, Sh, X, Y);
  };
  QRPreview->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) { QRPreviewMouseMove(S, Sh, X, Y); };
  QRPreview->OnPageAvailable = [this](TObject* S, Integer N) { QRPreviewPageAvailable(S, N); };
  QRPreview->OnProgressUpdate = [this](TObject* S, Integer N) { QRPreviewProgressUpdate(S, N); };
  QRPreview->OnQRPrinterFreed = [this](TObject* S) { QRPreviewQRPrinterFreed(S); };
  // The wheel pages as the arrow keys do.
  QRPreview->OnMouseWheel = [this](TObject*, TShiftState Shift, Integer Delta, TPoint, bool& Handled) {
    // FormKeyDown takes the key by reference, hence a variable. A positive delta means the wheel
    // was turned away from the user, which scrolls up.
    Word Key = Delta > 0 ? VK_UP : VK_DOWN;
    FormKeyDown(this, Key, Shift);
    // Marks the event as dealt with, so the control does not scroll by itself on top of the step
    // just made.
    Handled = true;
  };

  Zoommenu = B.ZoomMenu(false, [this](TObject* S) { ZoomMenuClick(S); });
  // Made without a parent: never shown.
  Gauge = new TProgressBar(nullptr);
}

void TQRStandardPreview::SetTexts()
{
  namespace T = qrprevtext;
  TabThumbs->SetCaption(T::Text(T::Thumbnails));
  TabSearchResult->SetCaption(T::Text(T::SearchResults));
  GroupBox1->SetCaption(T::Text(T::SearchText));
  const std::pair<TControl*, const char*> Hints[] = {
    {ZoomFit, T::ZoomToFit}, {ZoomToWidth, T::ZoomToWidth}, {Zoom100, T::Zoom100}, {FirstPage, T::FirstPage},
    {nextPage, T::NextPage}, {PreviousPage, T::PreviousPage}, {LastPage, T::LastPage},
    {GotoPageButton, T::SelectPage}, {FindButton, T::SearchForText}, {PrintSetup, T::PrinterSetup},
    {Print, T::Print}, {SaveReport, T::SaveReport}, {LoadReport, T::LoadReport}, {ExitButton, T::ClosePreview},
    {CancelButton, T::CancelReport}, {copybutton, T::CopyPage}, {ZoomPickButton, T::SetZoom}};
  // Runs after BuildLayout, since it goes through the controls made there. A new button needs a
  // row in this table to get its hint.
  for (const auto& [C, H] : Hints) {
    C->SetHint(T::Text(H));
    C->SetShowHint(true);
  }
  SetCaption(T::Text(T::CaptionOfTitle));
  ExitButton->SetCaption(T::Text(T::Close));
  // Off until a page arrives, when QRPreviewPageAvailable turns it on for as long as the job is
  // not finished.
  CancelButton->SetEnabled(false);
  // Undoes the disabling in BuildLayout, so a zoom can be picked before the first page is there.
  ZoomPickButton->SetEnabled(true);
}

void TQRStandardPreview::SetupThumbnails()
{
  // The grid keeps one row even without pages. That row stands for "none yet" until the count is
  // known.
  ThumbGrid->SetRowCount(1);
  const bool TabsShown = ShowThumbs || ShowSearch;
  Tabs->SetVisible(TabsShown);
  Splitter1->SetVisible(TabsShown);
  if (TabsShown && FQRPrinter && PageCount() > 0)
    ThumbGrid->SetRowCount(PageCount());
  TabThumbs->SetTabVisible(ShowThumbs);
  FindButton->SetVisible(ShowSearch);
  if (!ShowSearch)
    TabSearchResult->SetTabVisible(false);
  // With both panels off this picks the search tab, which does not matter because Tabs itself is
  // hidden.
  Tabs->SetActivePage(ShowThumbs ? TabThumbs : TabSearchResult);
}

void TQRStandardPreview::ApplyInitialZoom()
{
  if (InitZoom == qrZoomToFit) {
    QRPreview->ZoomToFit();
    ZoomFit->SetDown(true);
  } else if (InitZoom == qrZoomToWidth) {
    QRPreview->ZoomToWidth();
    ZoomToWidth->SetDown(true);
  } else {
    // Reached for a fixed zoom. Without a report the constructor has set InitZoomValue to 100.
    QRPreview->SetZoom(InitZoomValue);
    Zoom100->SetDown(true);
  }
  UpdateInfo();
}

bool TQRStandardPreview::JobFinished() const { return FQRPrinter && FQRPrinter->Status() == mpFinished; }

// Gives 0 without a printer, so page loops do not run and range checks fail without a null test of
// their own.
Integer TQRStandardPreview::PageCount() const { return FQRPrinter ? FQRPrinter->PageCount() : 0; }

// ---------------------------------------------------------------------------
// Status, pages and thumbnails

void TQRStandardPreview::UpdateInfo()
{
  try {
    StatusBar->Panels()->Items(1)->SetText(
      qrprevtext::Text(qrprevtext::PageOfPages).arg(ArgText(QRPreview->PageNumber()), ArgText(PageCount())));
    StatusBar->Panels()->Items(3)->SetText(FReportTitle);
    StatusBar->Panels()->Items(2)->SetText(qrprevtext::Text(qrprevtext::ZoomPercent).arg(QRPreview->Zoom()));
  } catch (const Exception&) {
    // The panels only show; a failure leaves the old text.
  }
}

// The common path for the buttons, keys, search results and the page prompt: it shows the page,
// refreshes the status bar and moves the thumbnail row along.
void TQRStandardPreview::SelectPage(Integer n)
{
  try {
    // n is not checked here, and PreviousPageClick passes 0 when page 1 is shown. If this call
    // throws, the status and the thumbnail row stay as they were and the error ends in the handler
    // below.
    QRPreview->SetPageNumber(n);
    UpdateInfo();
    if (n >= 1 && n <= PageCount() && n <= ThumbGrid->RowCount()) {
      // Moving the row raises OnSelectCell, which would set the page a second time. The flag makes
      // ThumbGridSelectCell ignore it. Pages count from 1 and rows from 0, so page 3 is row 2.
      FSelectingThumb = true;
      ThumbGrid->SetRow(n - 1);
      FSelectingThumb = false;
    }
  } catch (const Exception&) {
    // Needed when SetRow itself throws: with the flag left on, later clicks on thumbnails would be
    // ignored.
    FSelectingThumb = false;
  }
}

void TQRStandardPreview::ThumbGridResize()
{
  ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
  // Worked example: a grid 194 wide gives a column of 190 and a drawing width of 170.
  // ThumbLeftMargin then becomes (190 - 170) / 2 = 10.
  const Integer ColWidth = ThumbGrid->Width() - 4;
  ThumbGrid->SetColWidths(0, ColWidth);
  ThumbDrawWidth = ColWidth - 20;
  const double W = FQRPrinter ? FQRPrinter->PaperWidth() : 2159;
  const double L = FQRPrinter ? FQRPrinter->PaperLength() : 2794;
  // A paper size of zero would divide by zero below. The earlier row height and margins are kept.
  if (W <= 0 || L <= 0)
    return;
  // The height follows the paper's proportions, less one line of text. With a width of 170, paper
  // of 2159 by 2794 and a text height of 13, portrait gives 170 * 2794 / 2159 = 220 less 13, so
  // 207. Landscape turns the ratio over: about 131 less 13, so 118.
  ThumbDrawHeight = Integer(Round(FReportOrientation == poLandscape ? ThumbDrawWidth * W / L - ThumbFontHeight
                                                                    : ThumbDrawWidth * L / W - ThumbFontHeight));
  // In a very narrow grid the computed height can fall to zero or below, so the row is kept at
  // least 1 high.
  ThumbGrid->SetDefaultRowHeight(std::max(1, ThumbDrawHeight));
  ThumbLeftMargin = Integer(Round((ColWidth - ThumbDrawWidth) / 2.0));
  ThumbTopMargin = Integer(Round((ThumbGrid->DefaultRowHeight() - ThumbDrawHeight) / 2.0));
}

void TQRStandardPreview::ThumbGridDrawCell(Integer, Integer ARow, const TRect& Rect)
{
  if (!FQRPrinter)
    return;
  TCanvas* C = ThumbGrid->Canvas();
  // The page is fetched anew each time its cell is painted and freed on return, so the grid holds
  // no pages. Row 0 is page 1.
  const std::unique_ptr<TMetafile> Page = FQRPrinter->GetPage(ARow + 1);
  if (Page)
    DrawPreviewPage(C, Page.get(), TRect(Rect.Left + ThumbLeftMargin, Rect.Top + 10, Rect.Right - 30, Rect.Bottom - 10),
                    true, true);
  C->Brush()->SetColor(clBtnFace);
  // A clear brush draws the number without a filled box behind it, over the page already painted.
  // The solid style is put back at the end, because the canvas is shared by all cells.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(clWindowText);
  C->TextOut(Rect.Left + 2, Rect.Top + 1, QString::number(ARow + 1));
  C->Brush()->SetStyle(bsSolid);
}

void TQRStandardPreview::ThumbGridSelectCell(Integer ARow, bool& CanSelect)
{
  // Set before the early return, so that the row still moves when the page change below is
  // skipped.
  CanSelect = true;
  // Both flags mean that the row moves because the page has already changed, through SelectPage or
  // KeyPage. A row the user picks passes this test and changes the page itself.
  if (FSelectingThumb || FKeyPaging)
    return;
  try {
    QRPreview->SetPageNumber(ARow + 1);
    UpdateInfo();
  } catch (const Exception&) {
    // A page that cannot be read leaves the one shown.
  }
}

void TQRStandardPreview::QRPreviewPageAvailable(TObject*, Integer)
{
  // Turned on for any page that arrives and off again below if the job has finished, so the order
  // of the two matters.
  CancelButton->SetEnabled(true);
  UpdateInfo();
  ThumbGrid->SetRowCount(std::max(1, PageCount()));
  ThumbGrid->Invalidate();
  // Page 1 is chosen once, with the first page that arrives. Without pageSelected each later page
  // would pull the reader back to the start.
  if (PageCount() > 0 && !pageSelected) {
    pageSelected = true;
    SelectPage(1);
  }
  // FirstPage stands for the whole group: once it is enabled the others are too, and the loop is
  // not run again for later pages.
  if (PageCount() > 0 && !FirstPage->Enabled())
    for (TControl* B : {static_cast<TControl*>(FirstPage), static_cast<TControl*>(nextPage),
                        static_cast<TControl*>(PreviousPage), static_cast<TControl*>(LastPage),
                        static_cast<TControl*>(copybutton), static_cast<TControl*>(ZoomPickButton)})
      B->SetEnabled(true);
  // These commands need the complete set of pages, so they wait for the end of the job rather than
  // for the first page.
  if (JobFinished()) {
    for (TToolButton* B : {PrintSetup, Print, SaveReport, LoadReport, FindButton, GotoPageButton})
      B->SetEnabled(true);
    CancelButton->SetEnabled(false);
  }
  ReportPagesInPreviewReached();
}

void TQRStandardPreview::QRPreviewProgressUpdate(TObject*, Integer Progress)
{
  // Only steps of at least 5 redraw the panel: after 10, a value of 14 is dropped and 15 is shown.
  if (Progress < LastProgress + 5)
    return;
  LastProgress = Progress;
  StatusBar->Panels()->Items(0)->SetText(QStringLiteral("%1%").arg(Progress));
}

// The job went while the window showed it: there is nothing left to page
// through, print or save, and nothing keeps the window open.
void TQRStandardPreview::QRPreviewQRPrinterFreed(TObject*)
{
  // Cleared before anything else, because PageCount, JobFinished and the thumbnail painting below
  // all go by this pointer.
  FQRPrinter = nullptr;
  ThumbGrid->SetRowCount(1);
  // The repaint goes through ThumbGridDrawCell, which returns at once without a printer, so the
  // old thumbnail disappears.
  ThumbGrid->Invalidate();
  for (TControl* B : {static_cast<TControl*>(FirstPage), static_cast<TControl*>(nextPage),
                      static_cast<TControl*>(PreviousPage), static_cast<TControl*>(LastPage),
                      static_cast<TControl*>(copybutton), static_cast<TControl*>(ZoomPickButton)})
    B->SetEnabled(false);
  for (TToolButton* B : {PrintSetup, Print, SaveReport, LoadReport, FindButton, GotoPageButton, CancelButton})
    B->SetEnabled(false);
  UpdateInfo();
}

// ---------------------------------------------------------------------------
// Commands

void TQRStandardPreview::ZoomFitClick(TObject*)
{
  // Lets waiting messages, such as a resize or repaint, run before the zoom is worked out. Other
  // handlers of this form may run inside this call.
  Application->ProcessMessages();
  QRPreview->ZoomToFit();
  UpdateInfo();
}

void TQRStandardPreview::ZoomToWidthClick(TObject*)
{
  Application->ProcessMessages();
  QRPreview->ZoomToWidth();
  UpdateInfo();
}

void TQRStandardPreview::Zoom100Click(TObject*)
{
  Application->ProcessMessages();
  QRPreview->SetZoom(100);
  UpdateInfo();
}

void TQRStandardPreview::ZoomMenuClick(TObject* Sender)
{
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item)
    return;
  bool Ok = false;
  // ZoomMenu puts the percentage in the item's name after one letter: "N150" becomes 150. A name
  // that does not end in a plain number leaves the zoom alone.
  const Integer Z = Item->Name().mid(1).toInt(&Ok);
  if (Ok)
    QRPreview->SetZoom(Z);
  UpdateInfo();
}

void TQRStandardPreview::ZoomPickButtonClick(TObject*)
{
  // Popup takes screen coordinates, so the middle of the button is converted first.
  const TPoint P = ZoomPickButton->ClientToScreen(TPoint(ZoomPickButton->Width() / 2, ZoomPickButton->Height() / 2));
  Zoommenu->Popup(P.X, P.Y);
}

void TQRStandardPreview::FirstPageClick(TObject*) { SelectPage(1); }
void TQRStandardPreview::PreviousPageClick(TObject*) { SelectPage(QRPreview->PageNumber() - 1); }
void TQRStandardPreview::NextPageClick(TObject*) { SelectPage(QRPreview->PageNumber() + 1); }

// While the report runs the last page counted is still being drawn.
void TQRStandardPreview::LastPageClick(TObject*) { SelectPage(JobFinished() ? PageCount() : PageCount() - 1); }

void TQRStandardPreview::GotoPageButtonClick(TObject*)
{
  String Value = QString::number(QRPreview->PageNumber());
  if (!InputQuery(qrprevtext::Text(qrprevtext::SelectPageFromTo).arg(PageCount()),
                  qrprevtext::Text(qrprevtext::EnterPageNumber), Value))
    return;
  bool Ok = false;
  Integer N = Value.trimmed().toInt(&Ok);
  // Text that is not a number or lies outside the pages leads to page 1: with 10 pages, "abc", "0"
  // and "12" all do. Cancelling the prompt has already returned above and leaves the page as it
  // is.
  if (!Ok || N < 1 || N > PageCount())
    N = 1;
  SelectPage(N);
}

void TQRStandardPreview::FindButtonClick(TObject*)
{
  // The search walks through all pages, so it waits until the job has stored them.
  if (!JobFinished())
    return;
  const std::unique_ptr<TSearchDlg> Dlg(new TSearchDlg(this));
  Dlg->ShowModal();
  if (Dlg->cancel)
    return;
  SearchPages(Dlg->Edit1->Text(), Dlg->CheckBox1->Checked());
}

// Fills the list box and FSearchPages side by side: hits on pages 2 and 5 give rows 0 and 1, and
// FSearchPages holds 2 and 5. SearchResultBoxClick relies on the two keeping the same order.
void TQRStandardPreview::SearchPages(const String& Text, bool MatchCase)
{
  SearchResultBox->SetEnabled(true);
  SearchTextLabel->SetCaption(Text);
  SearchResultBox->Items()->Clear();
  FSearchPages.clear();
  for (Integer N = 1; N <= PageCount(); ++N) {
    // Pages are loaded one at a time and freed at the end of each round, so a long report is not
    // held in memory as a whole.
    const std::unique_ptr<TMetafile> Page = FQRPrinter->GetPage(N);
    if (TextInMetafile(Text, Page.get(), MatchCase)) {
      SearchResultBox->Items()->Add(qrprevtext::Text(qrprevtext::PageN).arg(N));
      FSearchPages.push_back(N);
    }
  }
  if (FSearchPages.empty()) {
    SearchResultBox->Items()->Add(qrprevtext::Text(qrprevtext::NoMatchingText));
    // The message takes a row that has no entry in FSearchPages, so the box is disabled to keep it
    // from being chosen. The next search enables it again.
    SearchResultBox->SetEnabled(false);
  }
  TabSearchResult->SetTabVisible(true);
  Tabs->SetActivePage(TabSearchResult);
}

void TQRStandardPreview::SearchResultBoxClick(TObject*)
{
  const Integer I = SearchResultBox->ItemIndex();
  // ItemIndex is -1 when no row is selected. That, or a row without a page behind it, falls back
  // to page 1.
  SelectPage(I >= 0 && I < Integer(FSearchPages.size()) ? FSearchPages[std::size_t(I)] : 1);
}

void TQRStandardPreview::CopyButtonClick(TObject*)
{
  if (HookHandled(spCopy, QStringLiteral("Copy")))
    return;
  TMetafile* Page = QRPreview->PreviewImage()->Metafile();
  if (!Page || Page->Empty())
    return;
  // Programs on this desktop paste a picture, not a metafile: the page goes
  // up as PNG beside it, in one clipboard change.
  TBitmap Shot;
  // The picture is as large as the page and is filled with white first, because a metafile paints
  // only its own marks and leaves the paper between them untouched.
  Shot.SetSize(Page->Width(), Page->Height());
  Shot.Canvas()->Brush()->SetColor(clWhite);
  Shot.Canvas()->FillRect(TRect(0, 0, Page->Width(), Page->Height()));
  Shot.Canvas()->Draw(0, 0, Page);
  // Encoded before the clipboard is opened, so that the clipboard is not held during the slow
  // part.
  const QByteArray Png = EncodePNG(Shot);
  Clipboard()->Open();
  Clipboard()->SetData(QStringLiteral("image/x-emf"), Page->SaveToBytes());
  // If the encoding gave nothing, the page still goes up as a metafile.
  if (!Png.isEmpty())
    Clipboard()->SetData(QStringLiteral("image/png"), Png);
  Clipboard()->Close();
}

void TQRStandardPreview::CancelButtonClick(TObject*)
{
  if (HookHandled(spCancel, QStringLiteral("Cancel")))
    return;
  // This only sets a flag on the report and does not wait, so the run may still be going when the
  // click returns.
  ReportUserCancel();
}

// Goes through FormCloseQuery and FormClose like any other way of closing, so a running job can
// still refuse it.
void TQRStandardPreview::ExitButtonClick(TObject*) { Close(); }

// ---------------------------------------------------------------------------
// Files

void TQRStandardPreview::SaveReportClick(TObject*)
{
  if (HookHandled(spSave, QStringLiteral("Save")))
    return;
  TSaveDialog Dialog(this);
  Dialog.Title = qrprevtext::Text(qrprevtext::SaveReport);
  Dialog.Filter = QRExportFilterLibrary().SaveDialogFilterString();
  // The suggestion is a pattern, for example "*.PDF", and not a finished name.
  Dialog.FileName = QStringLiteral("*") + ReportDefaultSaveExtension();
  Dialog.Options.Include(ofOverwritePrompt);
  if (!Dialog.Execute())
    return;
  // The filter index counts from 1 and matters in SaveAs only if the name was given without an
  // extension.
  SaveAs(Dialog.FileName, Dialog.FilterIndex);
}

void TQRStandardPreview::SaveAs(String FileName, Integer FilterIndex)
{
  // An existing file that cannot be replaced is refused here, before any export work starts. A
  // name that is still free skips the test.
  if (FileExists(FileName) && !CanRewrite(FileName)) {
    ShowMessage(qrprevtext::Text(qrprevtext::SaveAbandoned));
    return;
  }
  String Ext = ExtensionOf(FileName).toUpper();
  if (Ext.isEmpty()) {
    // The dialog's first filter is the report's own format and the registered ones follow, so
    // index 2 is Filters[0] and index 3 is Filters[1]. An index beyond them falls back to the
    // report's default type.
    const auto& Filters = QRExportFilterLibrary().Filters();
    if (FilterIndex <= 1)
      Ext = ReportFileExtension;
    else if (FilterIndex - 2 < Integer(Filters.size()))
      Ext = Filters[std::size_t(FilterIndex - 2)]->Extension.toUpper();
    else
      Ext = ReportDefaultSaveExtension().mid(1);
    // A filter may give its extension with a dot: ".HTML" becomes "HTML". At most four characters
    // are kept after the dot.
    if (Ext.startsWith(QLatin1Char('.')))
      Ext = Ext.mid(1, 4).trimmed();
    // A name typed as "report." also counts as having no extension. This test keeps it from
    // becoming "report..PDF".
    if (!FileName.endsWith(QLatin1Char('.')))
      FileName += QLatin1Char('.');
    FileName += Ext;
  }
  // The report's own format is written by the printer object straight from its stored pages. No
  // export filter is involved.
  if (Ext == ReportFileExtension) {
    FQRPrinter->Save(FileName);
    return;
  }
  // Only the formats that are registered are offered; a name with any other
  // extension is refused aloud rather than saved as nothing.
  TQRExportFilterLibraryEntry* Entry = QRExportFilterLibrary().GetFilterByExtension(Ext);
  if (!Entry) {
    ShowMessage(QStringLiteral("Для файлов .%1 фильтр экспорта не установлен - сохранение отменено.").arg(Ext));
    return;
  }
  // Pages loaded from a file have no report to run again: they can only go
  // out as they are stored, in the format the stored-page exporter writes.
  if (!FCurrentReport && !FQRPrinter->OnExportToFilter && !FQRPrinter->CanExportStored(Ext)) {
    ShowMessage(QStringLiteral("Страницы, загруженные из файла, нельзя сохранить как .%1 - сохранение отменено.").arg(Ext));
    return;
  }
  if (Ext == QStringLiteral("XLSX"))
    FileName = QStringLiteral("+++") + FileName;
  // The filter is freed when this method returns, so ReportExport must have finished with it by
  // then.
  const std::unique_ptr<TQRExportFilter> Filter = Entry->ExportFilterClass.Create(FileName);
  Filter->PrepareUserSave(FCurrentReport ? FCurrentReport->ReportTitle() : FReportTitle);
  ReportExport(Filter.get());
}

void TQRStandardPreview::LoadReportClick(TObject*)
{
  if (HookHandled(spLoad, QStringLiteral("Load")))
    return;
  TOpenDialog Dialog(this);
  Dialog.Title = qrprevtext::Text(qrprevtext::LoadReport);
  Dialog.Filter = qrprevtext::Text(qrprevtext::ReportFileFilter).arg(ReportFileExtension);
  if (!Dialog.Execute())
    return;
  LoadFrom(Dialog.FileName);
}

void TQRStandardPreview::LoadFrom(const String& FileName)
{
  if (!FileExists(FileName)) {
    ShowMessage(qrprevtext::Text(qrprevtext::FileDoesNotExist));
    return;
  }
  FQRPrinter->Load(FileName);
  FReportTitle = FileName;
  QRPreview->SetQRPrinter(FQRPrinter);
  // Asked for directly, because pageSelected may still be set from the earlier pages, and
  // QRPreviewPageAvailable would then not go back to page 1.
  SelectPage(1);
  // Must come before ThumbGridResize, which shapes the thumbnails by this orientation.
  FReportOrientation = FQRPrinter->Orientation();
  ReportTakeLoadedPaper();
  ThumbGridResize();
  // The loaded paper may have another size, so the zoom mode in use is worked out again for it. A
  // fixed zoom keeps its value.
  if (QRPreview->ZoomState() == qrZoomToFit)
    QRPreview->ZoomToFit();
  else if (QRPreview->ZoomState() == qrZoomToWidth)
    QRPreview->ZoomToWidth();
  else
    QRPreview->UpdateZoom();
  // Called by hand to set the number of thumbnails and turn on the buttons for the new pages.
  QRPreviewPageAvailable(QRPreview, 1);
  // The preview already shows page 1, so the row moves without setting the page again.
  FSelectingThumb = true;
  ThumbGrid->SetRow(0);
  FSelectingThumb = false;
  // The report in this window did not produce these pages, and running it again would print
  // something else. From here on Print sends what is stored.
  FPrintStoredPages = true;
  Print->SetEnabled(true);
}

// ---------------------------------------------------------------------------
// Printing

void TQRStandardPreview::PrintClick(TObject*)
{
  if (HookHandled(spPrint, QStringLiteral("Print")))
    return;
  // The disabled button is also the sign that printing is under way: FormClose refuses to close
  // while it is off. For that reason it has to come back on after an exception as well.
  ExitButton->SetEnabled(false);
  try {
    // Only a TQRReport can be run again here. The cast of a null report gives null, so pages
    // without a report go to the printer object as they are stored.
    if (!FPrintStoredPages && dynamic_cast<TQRReport*>(FCurrentReport))
      ReportPrintAgain();
    else
      FQRPrinter->Print();
  } catch (...) {
    ExitButton->SetEnabled(true);
    throw;
  }
  ExitButton->SetEnabled(true);
}

void TQRStandardPreview::PrintSetupClick(TObject*)
{
  if (HookHandled(spPrintSetup, QStringLiteral("PrintSetup")))
    return;
  ReportPrinterSetup();
}

// ---------------------------------------------------------------------------
// Mouse, keys, closing

void TQRStandardPreview::QRPreviewMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y)
{
  ReportMouseEvent(true, X, Y);
}

void TQRStandardPreview::QRPreviewMouseMove(TObject*, TShiftState, Integer X, Integer Y)
{
  ReportMouseEvent(false, X, Y);
}

void TQRStandardPreview::KeyPage(Integer Page)
{
  // Tells ThumbGridSelectCell that a row change during this call comes from the keys. SelectPage
  // keeps its failures to itself, so the flag is reset even when the page does not exist.
  FKeyPaging = true;
  SelectPage(Page);
  FKeyPaging = false;
}

void TQRStandardPreview::FormKeyDown(TObject*, Word& Key, TShiftState Shift)
{
  try {
    // Tested before the focus check, so Escape closes the window from the thumbnails too.
    if (Key == VK_ESCAPE) {
      Close();
      return;
    }
    // The focused grid handles its own keys: they move the row, and ThumbGridSelectCell then
    // changes the page. Acting here as well would page twice.
    if (ThumbGrid->Focused())
      return;
    // Compares the whole set, so Ctrl together with Shift does not count.
    const bool CtrlOnly = Shift == TShiftState{ssCtrl};
    TControlScrollBar* V = QRPreview->VertScrollBar();
    // Read once, before any paging. The code below goes on using the old number after KeyPage has
    // changed the page.
    const Integer Page = QRPreview->PageNumber();
    switch (Key) {
    case VK_PRIOR: KeyPage(CtrlOnly ? 1 : Page - 1); break;
    case VK_NEXT:
      if (CtrlOnly)
        LastPageClick(this);
      else
        KeyPage(Page + 1);
      break;
    case VK_END: LastPageClick(this); break;
    case VK_HOME: KeyPage(1); break;
    case VK_UP:
      // Scrolls while something remains above, and otherwise turns the page. With an increment of
      // 20, position 60 goes to 40, while position 20 or less leaves for the page before.
      if (V->Position() - V->Increment() <= 0) {
        // On the first page there is no page before: the top of this one.
        if (Page <= 1)
          V->SetPosition(0);
        else {
          KeyPage(Page - 1);
          V->SetPosition(Page - 1 == 1 ? 0 : V->Range() - QRPreview->Height() - V->Increment());
        }
      } else {
        V->SetPosition(V->Position() - V->Increment());
      }
      break;
    case VK_DOWN:
      // The bottom is Range less the visible height. With 1400 and 600 that is 800: at an
      // increment of 20, position 760 scrolls to 780, and the next step would reach 800 and turns
      // to the next page instead.
      if (V->Position() + V->Increment() < V->Range() - QRPreview->Height())
        V->SetPosition(V->Position() + V->Increment());
      else
        KeyPage(Page + 1);
      break;
    default: return;
    }
  } catch (const Exception&) {
    // Paging past either end leaves the page as it is.
  }
}

void TQRStandardPreview::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_MOUSEWHEEL) {
    // The upper half of WParam holds a signed turn. The SmallInt cast matters: 0xFF88 is -120, a
    // turn down, but read as unsigned it would be positive and go up.
    Word Key = SmallInt(HiWord(DWORD(Message.WParam))) > 0 ? VK_UP : VK_DOWN;
    FormKeyDown(this, Key, GetShiftState());
    // Returns without the inherited handling, so that one turn of the wheel is not acted on twice.
    return;
  }
  inherited::WndProc(Message);
}

void TQRStandardPreview::FormCloseQuery(TObject*, bool& CanClose)
{
  // Only a run still going holds the window; a job that never started or a
  // file that failed to load leaves nothing to wait for.
  const bool Running = (FQRPrinter && FQRPrinter->Status() == mpBusy) ||
                       (FCurrentReport && FCurrentReport->RunningInBackground());
  // An export holds the window as well, since it works through the report this form shows.
  CanClose = !(ReportExporting() || Running);
  if (!CanClose)
    ShowMessage(qrprevtext::Text(qrprevtext::StillExecuting));
}

void TQRStandardPreview::FormClose(TObject*, TCloseAction& Action)
{
  // ExitButton is off while PrintClick prints, so this also catches a close during printing, which
  // FormCloseQuery does not look for.
  if ((FQRPrinter && FQRPrinter->Status() == mpBusy) || !ExitButton->Enabled()) {
    Action = caNone;
    return;
  }
  HookHandled(spClose, String());
  // The printer may have gone before the window did. QRPreviewQRPrinterFreed has then cleared the
  // pointer.
  if (FQRPrinter)
    FQRPrinter->ClosePreview(this);
  Application->ProcessMessages();
  // The form frees itself once the close is complete, so whoever opened it must not delete it.
  Action = caFree;
}

// ---------------------------------------------------------------------------
// The report's part

bool TQRStandardPreview::HookHandled(TStandPrevEventType EventType, const String& Name)
{
  // Without a report or a handler the answer is false, and the caller goes on with its built-in
  // action.
  if (!FCurrentReport || !FCurrentReport->OnStandPrevEvent)
    return false;
  bool Handled = false;
  // A preview or report its handler freed does nothing more.
  return !RaiseEvent(FCurrentReport->EventHolds(this), FCurrentReport->OnStandPrevEvent, this, EventType, Name, Handled) ||
         Handled;
}

// A report limited to so many preview pages stops once they are stored.
void TQRStandardPreview::ReportPagesInPreviewReached()
{
  // A limit of 0 means none. With 5, the report is told to stop when the fifth page has been
  // counted.
  if (FCurrentReport && FCurrentReport->PagesInPreview() != 0 && FCurrentReport->PagesInPreview() == PageCount())
    FCurrentReport->UserCancel = true;
}

void TQRStandardPreview::ReportUserCancel()
{
  if (FCurrentReport)
    FCurrentReport->UserCancel = true;
}

// The report's default save type, while the format can be written at all:
// a name offered with an extension nothing writes would save nothing.
String TQRStandardPreview::ReportDefaultSaveExtension() const
{
  if (!FCurrentReport)
    return PrevSaveTypeExtension(stQRP);
  const String Ext = PrevSaveTypeExtension(FCurrentReport->PreviewDefaultSaveType());
  // If the default type is XLSX but no filter is registered for it, the offer falls back to
  // ".QRP", which needs no filter.
  if (Ext.mid(1) == ReportFileExtension || QRExportFilterLibrary().GetFilterByExtension(Ext.mid(1)))
    return Ext;
  return PrevSaveTypeExtension(stQRP);
}

TQRCompositeReport* TQRStandardPreview::ReportComposite() const
{
  // Null for a report that stands alone and for pages without a report.
  return FCurrentReport ? dynamic_cast<TQRCompositeReport*>(FCurrentReport->ParentComposite) : nullptr;
}

// A composite's preview shows a report that only stands for the job: the
// composite exports as a whole, every one of its reports in turn.
void TQRStandardPreview::ReportExport(TQRExportFilter* Filter)
{
  // Asked first, because a report inside a composite also sets FCurrentReport, and the next branch
  // would export that one alone.
  if (TQRCompositeReport* Composite = ReportComposite())
    Composite->ExportToFilter(Filter);
  else if (FCurrentReport)
    FCurrentReport->ExportToFilter(Filter);
  else
    FQRPrinter->ExportToFilter(Filter);
}

void TQRStandardPreview::ReportTakeLoadedPaper()
{
  if (!FCurrentReport)
    return;
  // The report's page takes over the paper of the loaded file, so that the settings
  // ReportPrinterSetup later reads from the page match what is shown.
  FCurrentReport->Page()->SetPaperSize(FQRPrinter->PaperSize());
  FCurrentReport->Page()->SetOrientation(FQRPrinter->Orientation());
}

// The report runs again to the printer; the job it previews stays.
void TQRStandardPreview::ReportPrintAgain()
{
  // PrintClick calls this only after its cast to TQRReport succeeded, so the report is not null
  // here.
  FCurrentReport->Print();
  // If the run freed the printer being previewed, QRPreviewQRPrinterFreed has cleared FQRPrinter.
  // The window then takes the report's present printer, so that it has a job to work with again.
  if (!QRPreview->QRPrinter() && FCurrentReport->QRPrinter()) {
    FQRPrinter = FCurrentReport->QRPrinter();
    QRPreview->SetQRPrinter(FQRPrinter);
  }
}

void TQRStandardPreview::ReportPrinterSetup()
{
  // The null test comes first, as the dialog needs the report. A false answer from the setup ends
  // here with nothing changed in the printer object.
  if (!FCurrentReport || !QRReportPrinterSetup(FCurrentReport))
    return;
  FQRPrinter->SetPrinterIndex(FCurrentReport->PrinterSettings()->PrinterIndex);
  // The job in the window gets the choices directly, so that printing its stored pages follows
  // them too.
  ApplyPrintDialogChoices(FQRPrinter, *FCurrentReport->UserPrinterSettings());
  const TQRPrinterSettings& U = *FCurrentReport->UserPrinterSettings();
  // The composite prints all its reports in one job with its own settings:
  // the choices go there, so the next print of the whole takes them.
  if (TQRCompositeReport* Composite = ReportComposite()) {
    TQRPrinterSettings& C = *Composite->PrinterSettings();
    C.PrinterIndex = FCurrentReport->PrinterSettings()->PrinterIndex;
    KeepPrintDialogChoices(C, U);
    // The single report's own settings stay untouched in this case, and PrintAfterSetup is not
    // looked at.
    return;
  }
  // Stored pages print from FQRPrinter, which already has the choices. The report is not run
  // again, so its settings are left alone.
  if (FPrintStoredPages)
    return;
  TQRPrinterSettings& P = *FCurrentReport->PrinterSettings();
  KeepPrintDialogChoices(P, U);
  // Read back from the printer object after ApplyPrintDialogChoices, so this line has to stay
  // below that call.
  P.ExtendedDuplex = FQRPrinter->ExtendedDuplex();
  P.UseExtendedDuplex = FQRPrinter->UseExtendedDuplex();
  P.CustomPaperCode = U.CustomPaperCode;
  P.UseCustomPaperCode = U.UseCustomPaperCode;
  P.Orientation = FCurrentReport->Page()->Orientation();
  P.PaperSize = FCurrentReport->Page()->PaperSize();
  // Goes through the normal command, so the report's print event is raised and may take over.
  if (FCurrentReport->PrintAfterSetup)
    PrintClick(this);
}

// The printed item under the pointer goes to the report's mouse hook. The
// items are read only once the run that records them has ended.
void TQRStandardPreview::ReportMouseEvent(bool Click, Integer X, Integer Y)
{
  auto* Report = dynamic_cast<TQRReport*>(FCurrentReport);
  if (!Report || !Report->UsePreviewLinks || !Report->Available() || !Report->OnStandPrevMouseEvent)
    return;
  // Brings the pointer back to zoom 100, at which the item boxes are kept. At zoom 200 and a
  // factor of 1, X = 300 becomes 150; at zoom 100 and a factor of 1.25, X = 125 becomes 100.
  const double Scale = QRPreview->Zoom() * udpifact;
  const Integer px = Integer(Round(X * 100 / Scale)), py = Integer(Round(Y * 100 / Scale));
  TQRLinkPage* Page = Report->PageLinkInfoList()->getPageRec(QRPreview->PageNumber());
  if (!Page)
    return;
  TPageItemRec* Item = Page->HitTest(px, py);
  // A click beside all items is not reported. A move is reported each time, and off the items it
  // arrives as meMouseOut with a null item, which the report's handler must expect.
  if (Click) {
    if (Item)
      RaiseEvent(Report->EventHolds(), Report->OnStandPrevMouseEvent, Report, meMouseClick, Item);
  } else {
    RaiseEvent(Report->EventHolds(), Report->OnStandPrevMouseEvent, Report, Item ? meMouseOver : meMouseOut, Item);
  }
}

bool TQRStandardPreview::ReportExporting() const { return FCurrentReport && FCurrentReport->Exporting(); }

// The report's preview settings: window, zoom, panels and buttons.
void TQRStandardPreview::SetupFromController(TQRPreviewController* prevcon)
{
  SetFormStyle(prevcon->PrevWindowStyle);
  ShowThumbs = prevcon->ShowThumbs;
  // One setting rules both the search tab and the button, as FindButton also appears in the table
  // below.
  ShowSearch = prevcon->ShowFindButton;
  InitZoom = prevcon->PrevInitZoom;
  InitZoomValue = FCurrentReport->Zoom();
  // An empty report title leaves the title the printer object already has.
  if (!FReportTitle.isEmpty())
    FQRPrinter->SetTitle(FReportTitle);
  // This governs visibility only. Whether a shown button can be used still depends on the state of
  // the job.
  const std::pair<TControl*, bool> Shown[] = {
    {LoadReport, prevcon->ShowLoadReportButton}, {SaveReport, prevcon->ShowSaveReportButton},
    {CancelButton, prevcon->ShowCancelButton}, {Print, prevcon->ShowPrintButton},
    {PrintSetup, prevcon->ShowPrintSetupButton}, {FindButton, prevcon->ShowFindButton},
    {GotoPageButton, prevcon->ShowGotoButton}, {ZoomPickButton, prevcon->ShowZoomPickButton},
    {Zoom100, prevcon->ShowZoom100Button}, {ZoomFit, prevcon->ShowZoomFitButton},
    {ZoomToWidth, prevcon->ShowZoomToWidthButton}, {FirstPage, prevcon->ShowFirstButton},
    {PreviousPage, prevcon->ShowPrevButton}, {nextPage, prevcon->ShowNextButton},
    {LastPage, prevcon->ShowLastButton}, {copybutton, prevcon->ShowCopyButton}};
  for (const auto& [C, Show] : Shown)
    C->SetVisible(Show);
  // The set starts empty and replaces the form's icons, so an icon not asked for here disappears.
  TBorderIcons Icons;
  if (prevcon->ShowSysMenu)
    Icons.Include(biSystemMenu);
  if (prevcon->ShowMinimise)
    Icons.Include(biMinimize);
  if (prevcon->ShowMaximise)
    Icons.Include(biMaximize);
  SetBorderIcons(Icons);
  SetWindowState(prevcon->PrevInitState);
  // A maximised window fills the screen, so the stored position and size are applied only to the
  // other states.
  if (prevcon->PrevInitState != wsMaximized)
    SetBounds(prevcon->PrevInitLeft, prevcon->PrevInitTop, prevcon->prevInitWidth, prevcon->prevInitHeight);
}

// ---------------------------------------------------------------------------
// The preview interface

TWinControl* TQRStandardPreviewInterface::Show(TQRPrinter* AQRPrinter)
{
  // The application owns the form, and FormClose frees it when the user closes it. The caller gets
  // the pointer only to refer to it.
  auto* Form = TQRStandardPreview::CreatePreview(Application, AQRPrinter);
  Form->Show();
  return Form;
}

TWinControl* TQRStandardPreviewInterface::ShowModal(TQRPrinter* AQRPrinter)
{
  auto* Form = TQRStandardPreview::CreatePreview(Application, AQRPrinter);
  Form->ShowModal();
  return Form;
}

// ---------------------------------------------------------------------------
// The frame of the preview windows

TStatusBar* TQRPreviewFrameBuilder::StatusBar(std::initializer_list<TPanel> Panels)
{
  auto* Bar = Put<TStatusBar>(Form, Form, "StatusBar");
  Bar->SetAlign(alBottom);
  Bar->SetHeight(19);
  for (const TPanel& P : Panels) {
    TStatusPanel* Panel = Bar->Panels()->Add();
    Panel->SetText(QString::fromUtf8(P.Text));
    Panel->SetWidth(P.Width);
    Panel->SetAlignment(P.Alignment);
  }
  return Bar;
}

TToolBar* TQRPreviewFrameBuilder::ToolBar(TImageList* Images)
{
  // Kept in the builder, because Button, Separator and FlatButton put their controls into this
  // bar. ToolBar must therefore be called before them.
  Bar = Put<TToolBar>(Form, Form, "ToolBar1");
  Bar->SetAlign(alTop);
  Bar->SetHeight(36);
  Bar->SetButtonWidth(32);
  Bar->SetButtonHeight(32);
  if (Images)
    Bar->SetImages(Images);
  Bar->SetShowHint(true);
  return Bar;
}

TToolButton* TQRPreviewFrameBuilder::Button(const char* Name, const char* Glyph, TToolButtonStyle Style,
                                            TNotifyEvent OnClick, const char* Hint)
{
  auto* B = Put<TToolButton>(Bar, Form, Name);
  B->SetStyle(Style);
  // Decoded as UTF-8, since captions hold arrows and Cyrillic text. Component names go through Put
  // and stay Latin.
  B->SetCaption(QString::fromUtf8(Glyph));
  if (Hint)
    B->SetHint(QString::fromUtf8(Hint));
  B->OnClick = std::move(OnClick);
  return B;
}

void TQRPreviewFrameBuilder::Separator()
{
  // Made without Put and left unnamed: a form has several separators, and component names must be
  // unique within their owner.
  auto* B = new TToolButton(Form);
  B->SetParent(Bar);
  B->SetStyle(tbsSeparator);
}

TSpeedButton* TQRPreviewFrameBuilder::FlatButton(const char* Name, const String& Caption, Integer Width,
                                                 TNotifyEvent OnClick)
{
  auto* B = Put<TSpeedButton>(Bar, Form, Name);
  B->SetFlat(true);
  B->SetCaption(Caption);
  B->SetWidth(Width);
  B->OnClick = std::move(OnClick);
  return B;
}

// Builds the left-hand panel and hands back its controls in one record. The form owns them all, so
// the record may be dropped without freeing anything.
TQRPreviewFrameBuilder::TSide TQRPreviewFrameBuilder::Side(Integer Width, const char* ThumbsCaption,
                                                           const char* ResultsCaption, const char* GroupCaption,
                                                           Integer LabelWidth)
{
  TSide S;
  S.Tabs = Put<TPageControl>(Form, Form, "Tabs");
  S.Tabs->SetAlign(alLeft);
  S.Tabs->SetWidth(Width);
  auto Sheet = [&](const char* Name, const char* Caption) {
    // Put is not used here, because a tab sheet joins its pages through SetPageControl and not
    // through a plain parent.
    auto* T = new TTabSheet(Form);
    T->SetName(QString::fromLatin1(Name));
    T->SetPageControl(S.Tabs);
    T->SetCaption(QString::fromUtf8(Caption));
    return T;
  };
  S.Thumbs = Sheet("TabThumbs", ThumbsCaption);
  S.Grid = Put<TDrawGrid>(S.Thumbs, Form, "ThumbGrid");
  S.Grid->SetAlign(alClient);
  S.Grid->SetColCount(1);
  S.Grid->SetFixedCols(0);
  S.Grid->SetRowCount(1);
  S.Grid->SetFixedRows(0);
  S.Grid->SetDefaultRowHeight(90);
  // Replaces the whole set of options, so default ones such as grid lines are turned off and rows
  // are selected as a whole.
  S.Grid->SetOptions({goRowSelect});
  S.Results = Sheet("TabSearchResult", ResultsCaption);
  S.Group = Put<TGroupBox>(S.Results, Form, "GroupBox1");
  S.Group->SetAlign(alTop);
  S.Group->SetHeight(41);
  S.Group->SetCaption(QString::fromUtf8(GroupCaption));
  S.SearchLabel = Put<TLabel>(S.Group, Form, "SearchTextLabel");
  S.SearchLabel->SetBounds(8, 18, LabelWidth, 13);
  S.List = Put<TListBox>(S.Results, Form, "SearchResultBox");
  S.List->SetAlign(alClient);
  // Nothing to choose from yet. SearchPages enables the list when it has results.
  S.List->SetEnabled(false);
  S.Splitter = Put<TSplitter>(Form, Form, "Splitter1");
  S.Splitter->SetAlign(alLeft);
  // Controls aligned left are docked in the order of their left edges. Placed behind the tabs, the
  // splitter ends up between them and the page, and not at the window's edge.
  S.Splitter->SetLeft(S.Tabs->Left() + S.Tabs->Width());
  return S;
}

TPopupMenu* TQRPreviewFrameBuilder::ZoomMenu(bool Radio, TNotifyEvent OnClick)
{
  auto* Menu = new TPopupMenu(Form);
  Menu->SetName(QStringLiteral("Zoommenu"));
  // Gives 16 items from 50 to 200. ZoomMenuClick reads the percentage back from the name, so the
  // single letter in front of the number must stay.
  for (Integer Z = 50; Z <= 200; Z += 10) {
    auto* Item = new TMenuItem(Form);
    Item->SetName(QStringLiteral("N%1").arg(Z));
    Item->SetCaption(QStringLiteral("%1%").arg(Z));
    Item->SetRadioItem(Radio);
    // Copied and not moved, as each item needs the handler.
    Item->OnClick = OnClick;
    Menu->Items()->Add(Item);
  }
  return Menu;
}
