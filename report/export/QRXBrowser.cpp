/*
 * Builds the window that shows a paged report document and passes the user's commands on to it.
 * The constructor lays out tool bar, side panel and page image. SetDocument then ties in a
 * document, NewPage follows a report still being made, and ReportCompleted frees the remaining
 * commands. Page moves, zoom changes and search hits meet in SelectPage, which has the document
 * draw the page and brings the thumbnail grid and status bar into line. FQRXDocument, PageNumber
 * and FZoomState are the state the handlers share. At the end, two adapter classes let the report
 * engine open this viewer once RegisterQRXStandardViewer has run.
 */
#include "report/export/QRXBrowser.h"

#include "report/engine/QRPrev.h"
#include "report/engine/QRPrnSu.h"
#include "report/engine/QRReport.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ExtCtrlsSplitter.h"
#include "platform/gui/FormsScrollBox.h"
#include "platform/gui/Grids.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Printers.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/SysUtils.h"


#include <algorithm>
#include <cmath>

namespace T = qrprevtext;

namespace {

// Owner and Parent differ on purpose: the form owns the control while another control may hold it
// on screen, as with Image1 inside ScrollBox1.
template <class C>
C* QrxbPut(TWinControl* Parent, TComponent* Owner, const char* Name)
{
  auto* Control = new C(Owner);
  Control->SetName(QString::fromLatin1(Name));
  Control->SetParent(Parent);
  return Control;
}

// The list is a local static, so it is built on first use whatever the order in which the
// program's other statics start. The viewer's constructor adds to it and the destructor takes out.
std::vector<TQRXStandardViewer*>& QrxbViewers()
{
  static std::vector<TQRXStandardViewer*> V;
  return V;
}

} // namespace

// The caller gets a copy, so closing a viewer while looping over it does not disturb the loop. The
// pointers are not kept alive: one goes stale as soon as its viewer is closed.
std::vector<TQRXStandardViewer*> QRXViewers() { return QrxbViewers(); }

// ---------------------------------------------------------------------------

TQRXSearchDlg::TQRXSearchDlg(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetName(QStringLiteral("QRXSearchDlg"));
  SetCaption(T::Text(T::SearchForText));
  SetBorderStyle(bsDialog);
  SetClientWidth(305);
  SetClientHeight(118);
  Label1 = QrxbPut<TLabel>(this, this, "Label1");
  Label1->SetCaption(T::Text(T::SearchFor));
  Label1->SetBounds(8, 12, 80, 16);
  Edit1 = QrxbPut<TEdit>(this, this, "Edit1");
  Edit1->SetBounds(90, 8, 205, 21);
  CheckBox1 = QrxbPut<TCheckBox>(this, this, "CheckBox1");
  CheckBox1->SetCaption(T::Text(T::MatchCase));
  CheckBox1->SetBounds(90, 40, 120, 17);
  SpeedButton1 = QrxbPut<TSpeedButton>(this, this, "SpeedButton1");
  SpeedButton1->SetCaption(T::Text(T::Cancel));
  SpeedButton1->SetBounds(130, 80, 80, 25);
  // Both the flag and the modal result are set, and GetTextSearch checks both. A dialog closed in
  // some other way has no mrOk and so counts as cancelled too.
  SpeedButton1->OnClick = [this](TObject*) {
    cancel = true;
    SetModalResult(mrCancel);
  };
  SpeedButton2 = QrxbPut<TSpeedButton>(this, this, "SpeedButton2");
  SpeedButton2->SetCaption(T::Text(T::Search));
  SpeedButton2->SetBounds(215, 80, 80, 25);
  SpeedButton2->OnClick = [this](TObject*) {
    cancel = false;
    SetModalResult(mrOk);
  };
}

void TQRXSearchDlg::GetText(String& atext) const { atext = Edit1->Text(); }

bool TQRXSearchDlg::GetCase() const { return CheckBox1->Checked(); }

// ---------------------------------------------------------------------------

TQRXStandardViewer::TQRXStandardViewer(TComponent* AOwner) : TForm(AOwner, 0)
{
  // Several documents may be viewed at once: each viewer takes a free name.
  String Name = QStringLiteral("QRXStandardViewer");
  // The plain name is tried first, then _2, _3 and so on until the owner has no component of that
  // name. Without an owner there is nothing to clash with and the loop does not run.
  for (Integer N = 2; AOwner && AOwner->FindComponent(Name); ++N)
    Name = QStringLiteral("QRXStandardViewer_%1").arg(N);
  SetName(Name);
  SetCaption(T::Text(T::DocumentViewer));
  SetClientWidth(828);
  SetClientHeight(542);
  // The form sees keys before the focused control does, so the paging keys of FormKeyDown work
  // wherever the focus is.
  SetKeyPreview(true);
  SetShowHint(true);
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
  // Closing frees the form instead of hiding it, so a pointer to the viewer must not be used after
  // Close.
  OnClose = [this](TObject*, TCloseAction& Action) { Action = TCloseAction::caFree; };

  // The builder lives only as long as this constructor. The Button helper below may hold it by
  // reference because it is called only here; the handlers stored in the controls capture just
  // this and the method pointer.
  TQRPreviewFrameBuilder B(this);
  StatusBar = B.StatusBar({{"0%", 80, taRightJustify}, {T::PagePanel, 120, taLeftJustify}, {"", 200, taLeftJustify},
                           {"", 200, taLeftJustify}});
  ToolBar1 = B.ToolBar(nullptr);
  auto Button = [this, &B](const char* Name, const char* Glyph, const char* Hint,
                           void (TQRXStandardViewer::*Handler)(TObject*)) {
    return B.Button(Name, Glyph, tbsButton, [this, Handler](TObject* S) { (this->*Handler)(S); }, Hint);
  };
  ZoomFit = Button("ZoomFit", "Весь", T::ZoomToFit, &TQRXStandardViewer::ZoomFitClick);
  ZoomToWidth = Button("ZoomToWidth", "↔", T::ZoomToWidth, &TQRXStandardViewer::ZoomToWidthClick);
  Zoom100 = Button("Zoom100", "1:1", T::Zoom100, &TQRXStandardViewer::Zoom100Click);
  // The menu opens from the middle of the button. Zoommenu is created further down, which is fine
  // because the handler reads the member at click time.
  ZoomPickButton = B.FlatButton("ZoomPickButton", QStringLiteral("%"), 32, [this](TObject*) {
    const TPoint P = ZoomPickButton->ClientToScreen(TPoint(ZoomPickButton->Width() / 2, ZoomPickButton->Height() / 2));
    Zoommenu->Popup(P.X, P.Y);
  });
  B.Separator();
  FirstPage = Button("FirstPage", "|◀", T::FirstPage, &TQRXStandardViewer::FirstPageClick);
  PreviousPage = Button("PreviousPage", "◀", T::PreviousPage, &TQRXStandardViewer::PreviousPageClick);
  nextpage = Button("nextpage", "▶", T::NextPage, &TQRXStandardViewer::nextpageClick);
  LastPage = Button("LastPage", "▶|", T::LastPage, &TQRXStandardViewer::LastPageClick);
  GotoPageButton = Button("GotoPageButton", "#", T::SelectPage, &TQRXStandardViewer::GotoPageButtonClick);
  FindButton = Button("FindButton", "Найти", T::SearchForText, &TQRXStandardViewer::FindButtonClick);
  B.Separator();
  PrintSetup = Button("PrintSetup", "Устр.", T::PrinterSetup, &TQRXStandardViewer::PrintSetupClick);
  Print = Button("Print", "Печ.", T::Print, &TQRXStandardViewer::PrintClick);
  B.Separator();
  SaveReport = Button("SaveReport", "Сохр.", T::SaveReport, &TQRXStandardViewer::SaveReportClick);
  LoadReport = Button("LoadReport", "Откр.", T::LoadReport, &TQRXStandardViewer::LoadReportClick);
  B.Separator();
  copybutton = Button("copybutton", "Копия", T::CopyPage, &TQRXStandardViewer::copybuttonClick);
  cancelbutton = Button("cancelbutton", "Стоп", T::CancelReport, &TQRXStandardViewer::cancelbuttonClick);
  ExitButton = B.FlatButton("ExitButton", T::Text(T::Close), 60, [this](TObject* S) { ExitButtonClick(S); });
  ExitButton->SetHint(T::Text(T::ClosePreview));

  // The side panel's controls, such as ThumbGrid and SearchResultBox, must be in place before the
  // handlers below are attached to them.
  B.SideInto(*this, 144, T::Thumbnails, T::SearchResults, T::SearchText, 120);
  ThumbGrid->OnResize = [this](TObject*) { ResizeThumb(); };
  // The window laid out anew (shown by the window manager, resized): the
  // thumbnails and a fitted page take the room they have now.
  OnResize = [this](TObject*) { ResizeThumb(); };
  ThumbGrid->OnDrawCell = [this](TObject*, Integer, Integer R, TRect Rect, plaingrid::TGridDrawState) { ThumbGridDrawCell(R, Rect); };
  // Grid rows count from 0 and pages from 1. SelectPage moves the grid's row itself, and
  // FSelectingThumb keeps that move from calling SelectPage again from here.
  ThumbGrid->OnSelectCell = [this](TObject*, Integer, Integer R, bool& Can) {
    Can = true;
    if (!FSelectingThumb)
      SelectPage(R + 1);
  };
  SearchResultBox->OnClick = [this](TObject* S) { SearchResultBoxClick(S); };

  ScrollBox1 = QrxbPut<TScrollBox>(this, this, "ScrollBox1");
  ScrollBox1->SetAlign(alClient);
  Image1 = QrxbPut<TImage>(ScrollBox1, this, "Image1");
  Image1->SetBounds(0, 0, 10, 10);
  Image1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    if (!FQRXDocument)
      return;
    String Text;
    Integer Rec = 0;
    // A control under the pointer goes before the band behind it; the band is looked up only if no
    // control name comes back. The control's record is sent one higher than found, so 0 goes out
    // as 1.
    const String Name = FQRXDocument->GetControlFromPosition(X, Y, Text, Rec);
    if (!Name.trimmed().isEmpty()) {
      FQRXDocument->FireEvent(etControlClick, Name, Text, Rec + 1);
    } else {
      const String Band = FQRXDocument->GetBandFromPosition(X, Y, Text, Rec);
      if (!Band.isEmpty())
        FQRXDocument->FireEvent(etBandClick, Band, Text, Rec);
    }
  };
  Image1->OnMouseMove = [this](TObject*, TShiftState, Integer X, Integer Y) {
    if (!FQRXDocument)
      return;
    String Text;
    Integer Rec = 0;
    const String Name = FQRXDocument->GetControlFromPosition(X, Y, Text, Rec);
    if (!Name.trimmed().isEmpty()) {
      StatusBar->Panels()->Items(3)->SetText(FQRXDocument->GetHint(Name));
      FQRXDocument->FireEvent(etMouseOver, Name, Text, Rec + 1);
    } else {
      // This branch runs on each move over a spot without a control, not just on leaving one, so a
      // listener must expect etMouseOut many times in a row.
      StatusBar->Panels()->Items(3)->SetText(String());
      FQRXDocument->FireEvent(etMouseOut, String(), String(), 0);
    }
  };

  Zoommenu = B.ZoomMenu(true, [this](TObject* S) { N50Click(S); });
  Open1 = new TOpenDialog(this);
  Open1->SetName(QStringLiteral("Open1"));
  Open1->Title = T::Text(T::LoadReport);
  Open1->Filter = T::Text(T::DocumentLoadFilter);
  // The commands start disabled and wait for NewPage or ReportCompleted. The viewer enters the
  // list last, when its controls and handlers are complete.
  EnableCommands(false);
  QrxbViewers().push_back(this);
}

TQRXStandardViewer* TQRXStandardViewer::CreatePreview(TComponent* AOwner)
{
  return new TQRXStandardViewer(AOwner);
}

TQRXStandardViewer::~TQRXStandardViewer()
{
  // The child controls outlive this body, since the base class takes them down later. A resize or
  // selection during that time would call into a viewer whose own members are gone, so the
  // handlers are cut first.
  OnResize = nullptr;
  ThumbGrid->OnResize = nullptr;
  ThumbGrid->OnDrawCell = nullptr;
  ThumbGrid->OnSelectCell = nullptr;
  SearchResultBox->OnClick = nullptr;
  auto& V = QrxbViewers();
  V.erase(std::remove(V.begin(), V.end(), this), V.end());
}

// Stop is switched off for either value of Loaded: before a report there is nothing to stop, and
// after it the work is done. Only NewPage turns it on.
void TQRXStandardViewer::EnableCommands(bool Loaded)
{
  for (TControl* B : {static_cast<TControl*>(ZoomFit), static_cast<TControl*>(ZoomToWidth),
                      static_cast<TControl*>(Zoom100), static_cast<TControl*>(ZoomPickButton),
                      static_cast<TControl*>(FirstPage), static_cast<TControl*>(PreviousPage),
                      static_cast<TControl*>(nextpage), static_cast<TControl*>(LastPage),
                      static_cast<TControl*>(GotoPageButton), static_cast<TControl*>(Print),
                      static_cast<TControl*>(PrintSetup), static_cast<TControl*>(SaveReport),
                      static_cast<TControl*>(LoadReport), static_cast<TControl*>(copybutton)})
    B->SetEnabled(Loaded);
  cancelbutton->SetEnabled(false);
}

// Null just detaches the document and leaves the controls as they are. Otherwise the image control
// is handed over first, because ResizeThumb at the end may already draw a page into it.
void TQRXStandardViewer::SetDocument(TQRXDocument* aDoc)
{
  FQRXDocument = aDoc;
  if (!aDoc)
    return;
  aDoc->SetImageControl(Image1);
  const bool TabsShown = aDoc->Showthumbs || aDoc->ShowSearch;
  Tabs->SetVisible(TabsShown);
  Splitter1->SetVisible(TabsShown);
  // A document without pages yet still gets one row; NewPage and ReportCompleted raise the count
  // later.
  ThumbGrid->SetRowCount(std::max<Integer>(1, aDoc->Pagecount()));
  TabThumbs->SetTabVisible(aDoc->Showthumbs);
  TabSearchResult->SetTabVisible(aDoc->ShowSearch);
  FindButton->SetVisible(aDoc->ShowSearch);
  // With thumbnails off the search page is chosen, even if search is off as well; in that case the
  // whole tab control is hidden anyway.
  Tabs->SetActivePage(aDoc->Showthumbs ? TabThumbs : TabSearchResult);
  if (aDoc->ShowSearch)
    aDoc->MakeTextIndex();
  SetCaption(T::Text(T::CaptionOfTitle) + aDoc->ReportTitle());
  ToolBar1->SetVisible(aDoc->ShowToolbar);
  Print->SetVisible(aDoc->ShowPrintButtons);
  PrintSetup->SetVisible(aDoc->ShowPrintButtons);
  SaveReport->SetVisible(aDoc->ShowSaveButton);
  LoadReport->SetVisible(aDoc->ShowLoadButton);
  SetBounds(aDoc->InitViewerLeft, aDoc->InitViewerTop, aDoc->InitViewerWidth, aDoc->InitViewerHeight);
  // The name is taken only while PrintFileName is empty, so one set beforehand, or by an earlier
  // document, stays.
  if (PrintFileName.isEmpty() && aDoc->Report() && aDoc->Report()->QRPrinter())
    PrintFileName = aDoc->Report()->QRPrinter()->OutputFileName();
  if (aDoc->InitViewerState != wsNormal)
    SetWindowState(aDoc->InitViewerState);
  PageNumber = 1;
  // For the two fitted modes only the state is noted here, as the factor depends on the window's
  // size; ResizeThumb below works it out through ApplyZoomState. A state not listed leaves
  // FZoomState as it was.
  switch (aDoc->InitViewerZoomState) {
  case qrZoomToFit: FZoomState = qrxZoomToFit; break;
  case qrZoomToWidth: FZoomState = qrxZoomToWidth; break;
  case qrZoom100: aDoc->SetZoomFactor(100); FZoomState = qrxZoom100; break;
  default: break;
  }
  ResizeThumb();
  UpdateInfo();
}

// Called while the report is still being made, with pnum as the number of pages so far. Paging and
// Stop come on at once, while printing and saving wait for ReportCompleted. Page 1 is shown as
// soon as it exists; later pages only lengthen the grid and the page count, so the reader is not
// moved.
void TQRXStandardViewer::NewPage(Integer pnum)
{
  ThumbGrid->SetRowCount(std::max<Integer>(1, pnum));
  for (TControl* B : {static_cast<TControl*>(FirstPage), static_cast<TControl*>(PreviousPage),
                      static_cast<TControl*>(nextpage), static_cast<TControl*>(LastPage)})
    B->SetEnabled(true);
  cancelbutton->SetEnabled(true);
  if (pnum == 1 && FQRXDocument)
    SelectPage(1);
  UpdateInfo();
}

// The page count comes from the document, not from the argument. The document's print range is
// reset to all its pages, and the page the reader had reached stays selected.
void TQRXStandardViewer::ReportCompleted(Integer)
{
  EnableCommands(true);
  reportFinished = true;
  if (FQRXDocument) {
    ThumbGrid->SetRowCount(std::max<Integer>(1, FQRXDocument->Pagecount()));
    FQRXDocument->FirstPage = 1;
    FQRXDocument->LastPage = FQRXDocument->Pagecount();
    ResizeThumb();
    SelectPage(std::max<Integer>(1, PageNumber));
  }
  ThumbGrid->Invalidate();
  UpdateInfo();
}

// Panel 0 holds the zoom, 1 the page and 2 the title; panel 3 belongs to the mouse handler and is
// left alone.
void TQRXStandardViewer::UpdateInfo()
{
  StatusBar->Panels()->Items(1)->SetText(T::Text(T::PageOfPages).arg(ArgText(PageNumber), ArgText(PageCount())));
  StatusBar->Panels()->Items(2)->SetText(FQRXDocument ? FQRXDocument->ReportTitle() : String());
  StatusBar->Panels()->Items(0)->SetText(
    T::Text(T::ZoomPercent).arg(qRound(FQRXDocument ? FQRXDocument->GetZoom() : 100)));
  // A narrow page is centred: an image 600 wide in a client width of 800 gets a left edge of 100.
  // A wider one starts at 0, so that its left edge can still be reached by scrolling.
  if (Image1->Width() < ScrollBox1->ClientWidth())
    Image1->SetLeft((ScrollBox1->ClientWidth() - Image1->Width()) / 2);
  else
    Image1->SetLeft(0);
}

// Takes a page number counted from 1 and pulls it into range: with 10 pages, 0 gives 1 and 15
// gives 10. The test for no pages must come before the clamp, whose upper bound may not be below
// its lower one.
void TQRXStandardViewer::SelectPage(Integer aPageNumber)
{
  if (!FQRXDocument || PageCount() == 0)
    return;
  aPageNumber = std::clamp(aPageNumber, 1, PageCount());
  PageNumber = aPageNumber;
  // The document counts pages from 0. If the page is already current it is drawn again explicitly;
  // SetZoom and Search rely on this to show a new zoom or search text on the same page.
  if (FQRXDocument->CurrentPage() != aPageNumber - 1)
    FQRXDocument->SetCurrentPage(aPageNumber - 1);
  else
    FQRXDocument->RenderPage(aPageNumber - 1);
  FSelectingThumb = true;
  // While a report is running the grid may have fewer rows than the document has pages, so the row
  // is moved only if it exists.
  if (ThumbGrid->RowCount() >= aPageNumber)
    ThumbGrid->SetRow(aPageNumber - 1);
  FSelectingThumb = false;
  UpdateInfo();
}

// Gives the thumbnail rows the page's proportions. A client width of 124 makes a column of 120 and
// a drawing width of 100; for a page of 210 by 297 the row height becomes 141. A page width of
// zero is turned away first because it is the divisor.
void TQRXStandardViewer::ResizeThumb()
{
  if (!FQRXDocument || FQRXDocument->Pagewidth() <= 0)
    return;
  const Integer Col = std::max<Integer>(20, ThumbGrid->ClientWidth() - 4);
  ThumbGrid->SetColWidths(0, Col);
  const Integer DrawW = std::max<Integer>(10, Col - 20);
  const Integer DrawH = Integer(DrawW * FQRXDocument->Pageheight() / FQRXDocument->Pagewidth());
  ThumbGrid->SetDefaultRowHeight(std::clamp<Integer>(DrawH, 20, 2000));
  // The page follows the new room when it fits the window or its width.
  if (FZoomState == qrxZoomToFit || FZoomState == qrxZoomToWidth)
    ApplyZoomState();
}

void TQRXStandardViewer::ThumbGridDrawCell(Integer ARow, const TRect& Rect)
{
  if (!FQRXDocument)
    return;
  // The thumbnail is asked for 10 smaller than the cell each way and drawn 5 in from the corner,
  // which leaves an even border.
  const std::unique_ptr<TBitmap> B =
      FQRXDocument->RenderThumbnail(ARow, TRect(Rect.Left, Rect.Top, Rect.Right - 10, Rect.Bottom - 10));
  if (B->Empty())
    return;   // not there yet
  ThumbGrid->Canvas()->Draw(Rect.Left + 5, Rect.Top + 5, B.get());
}

// The state is kept even without a document. SelectPage then redraws the current page at the new
// factor and updates the status bar.
void TQRXStandardViewer::SetZoom(Extended Zoom, TQRXZoomState State)
{
  FZoomState = State;
  if (!FQRXDocument)
    return;
  FQRXDocument->SetZoomFactor(Zoom);
  SelectPage(PageNumber);
}

// Works out the percentage at which the page fills the scroll box, taking 96 pixels to the inch,
// about 3.78 per millimetre. A page 297 mm high is some 1122 pixels at 100 percent, so a client
// height of 591, less the margin of 30, gives about 50 percent. States other than the two fitted
// ones are left alone.
void TQRXStandardViewer::ApplyZoomState()
{
  if (!FQRXDocument || FQRXDocument->Pagewidth() <= 0)
    return;
  const Extended PPMM = 96 / 25.4;
  if (FZoomState == qrxZoomToFit)
    SetZoom((ScrollBox1->ClientHeight() - 30) * 100 / (FQRXDocument->Pageheight() * PPMM), qrxZoomToFit);
  else if (FZoomState == qrxZoomToWidth)
    SetZoom((ScrollBox1->ClientWidth() - 25) * 100 / (FQRXDocument->Pagewidth() * PPMM), qrxZoomToWidth);
}

void TQRXStandardViewer::ZoomFitClick(TObject*)
{
  // The state is set first because ApplyZoomState picks its formula by it.
  FZoomState = qrxZoomToFit;
  ApplyZoomState();
}

void TQRXStandardViewer::ZoomToWidthClick(TObject*)
{
  FZoomState = qrxZoomToWidth;
  ApplyZoomState();
}

void TQRXStandardViewer::Zoom100Click(TObject*) { SetZoom(100, qrxZoom100); }

void TQRXStandardViewer::N50Click(TObject* Sender)
{
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item)
    return;
  bool Ok = false;
  // The percentage is read from the menu item's name after its first letter: N50 gives 50.
  // Renaming an item therefore changes or disables its zoom, and a name without a number there
  // does nothing.
  const Integer Z = Item->Name().mid(1, 12).toInt(&Ok);
  if (Ok)
    SetZoom(Z, qrxZoomOther);
}

void TQRXStandardViewer::FirstPageClick(TObject*) { SelectPage(1); }

void TQRXStandardViewer::PreviousPageClick(TObject*) { SelectPage(std::max<Integer>(1, PageNumber - 1)); }

void TQRXStandardViewer::nextpageClick(TObject*) { SelectPage(std::min(PageCount(), std::max<Integer>(1, PageNumber) + 1)); }

void TQRXStandardViewer::LastPageClick(TObject*) { SelectPage(PageCount()); }

void TQRXStandardViewer::GotoPageButtonClick(TObject*)
{
  String Value = QString::number(PageNumber);
  if (!InputQuery(T::Text(T::SelectPage), T::Text(T::EnterPageNumber), Value))
    return;
  bool Ok = false;
  Integer N = Value.trimmed().toInt(&Ok);
  // Input that is no number or is out of range goes to page 1. Without this test SelectPage would
  // clamp instead, and 12 in a document of 10 pages would lead to page 10.
  if (!Ok || N < 1 || N > PageCount())
    N = 1;
  SelectPage(N);
}

// MatchCase and AText are written only on success; after a cancel they keep what the caller put
// in.
bool TQRXStandardViewer::GetTextSearch(bool& MatchCase, String& AText)
{
  TQRXSearchDlg Dlg(this);
  if (Dlg.ShowModal() != mrOk || Dlg.cancel)
    return false;
  Dlg.GetText(AText);
  MatchCase = Dlg.GetCase();
  return true;
}

// Returns the number of hits. The result tab is brought up even if the document came with search
// switched off, and the index is asked for here because SetDocument does so only when ShowSearch
// is on.
Integer TQRXStandardViewer::Search(const String& Text, bool MatchCase)
{
  if (!FQRXDocument)
    return 0;
  FQRXDocument->MakeTextIndex();
  Tabs->SetVisible(true);
  TabSearchResult->SetTabVisible(true);
  Tabs->SetActivePage(TabSearchResult);
  SearchResultBox->SetEnabled(true);
  SearchResultBox->Items()->Clear();
  FHits.clear();
  SearchTextLabel->SetCaption(Text);
  // The document must know the text before the SelectPage calls below redraw the page.
  FQRXDocument->SetSearchText(Text);
  std::vector<std::pair<String, const TPageItem*>> Found;
  FQRXDocument->FindText(Text, MatchCase, Found);
  // Inside this loop T is the found text, not the namespace alias. Lines and hits are added in
  // step, so FHits[i] is the item behind line i of the list.
  for (const auto& [T, Item] : Found) {
    SearchResultBox->Items()->Add(QStringLiteral("%1: %2").arg(ArgText(Item->DBRecord + 1), ArgText(T)));
    FHits.push_back(Item);
  }
  if (!Found.empty()) {
    SearchResultBox->SetItemIndex(0);
    // Called directly, so the first hit's page comes up without a click.
    SearchResultBoxClick(SearchResultBox);
  } else {
    // The message takes a line of the list but has no entry in FHits. The box is disabled, and
    // SearchResultBoxClick would reject its index in any case.
    SearchResultBox->Items()->Add(T::Text(T::NoMatchingText));
    SearchResultBox->SetEnabled(false);
    SelectPage(PageNumber);
  }
  ThumbGrid->Invalidate();
  return Integer(Found.size());
}

void TQRXStandardViewer::FindButtonClick(TObject*)
{
  bool MatchCase = false;
  String Text;
  if (GetTextSearch(MatchCase, Text))
    Search(Text, MatchCase);
}

void TQRXStandardViewer::SearchResultBoxClick(TObject*)
{
  const Integer I = SearchResultBox->ItemIndex();
  if (I < 0 || I >= Integer(FHits.size()))
    return;
  const TPageItem* Hit = FHits[std::size_t(I)];
  // DBRecord serves as the page index counted from 0, hence the 1 added.
  SelectPage(Hit->DBRecord + 1);
  // The hit's line in view, a little below the top.
  if (TControlScrollBar* V = ScrollBox1->VertScrollBar())
    V->SetPosition(std::max<Integer>(0, Integer(Hit->ypos * FQRXDocument->GetZoom() / 100) - 40));
}

void TQRXStandardViewer::PrintClick(TObject*)
{
  if (!FQRXDocument)
    return;
  FQRXDocument->FireEvent(etPrintButton, String(), String(), 0);
  // Each print gets its own printer object, so settings made for one do not carry over to the
  // next. Errors in setting up and in printing both end in the message below.
  TPrinter P;
  try {
    ApplyPrinterSettings(&P);
    if (!PrintFileName.isEmpty())
      P.SetFileName(PrintFileName);
    FQRXDocument->Print(&P);
  } catch (const Exception& E) {
    ShowMessage(E.Message());
  }
}

// Carries the report's printer settings over to APrinter. A document without a report has none, so
// it prints with the printer as it stands and the document's own page range.
void TQRXStandardViewer::ApplyPrinterSettings(TPrinter* APrinter)
{
  TCustomQRReport* Report = FQRXDocument ? FQRXDocument->Report() : nullptr;
  if (!Report || !APrinter)
    return;
  const TQRPrinterSettings& S = *Report->PrinterSettings();
  // A FirstPage of 0 means no range was chosen and the document keeps its own. This comes before
  // the printer count is tested, so the range holds even with no printer installed.
  if (S.FirstPage > 0) {
    FQRXDocument->FirstPage = S.FirstPage;
    FQRXDocument->LastPage = S.LastPage;
  }
  const Integer Installed = Integer(APrinter->Printers().size());
  if (Installed == 0)
    return;
  // An index outside the installed printers is ignored and the printer object's current choice
  // stays.
  if (S.PrinterIndex >= 0 && S.PrinterIndex < Installed)
    APrinter->SetPrinterIndex(S.PrinterIndex);
  TPrinterSettings Device;
  Device.SetPrinter(APrinter);
  // The report's general settings go in first and the lines below then override single ones, so
  // the order matters. Device.ApplySettings comes last, when the values and the event handler are
  // all in place.
  S.ApplySettings(Device);
  // The paper is the report page's, in tenths of a millimetre.
  TQRPage& Page = *Report->Page();
  // Length and Width are given in the page's current units, so the page is switched to millimetres
  // for reading and then put back. A length of 297 mm becomes 2970; rounding keeps a value just
  // under that from being cut to 2969.
  const TQRUnit Units = Page.Units();
  Page.SetUnits(TQRUnit::MM);
  Device.SetPaperLength(Integer(std::lround(Page.Length() * 10)));
  Device.SetPaperWidth(Integer(std::lround(Page.Width() * 10)));
  Page.SetUnits(Units);
  Device.SetOrientation(Page.Orientation());
  Device.UseCustomPaperCode = S.UseCustomPaperCode;
  Device.CustomPaperCode = S.CustomPaperCode;
  Device.ExtendedDuplex = S.UseExtendedDuplex ? S.ExtendedDuplex : 0;
  Device.UseCustomBinCode = S.UseCustomBinCode;
  Device.CustomBinCode = S.CustomBinCode;
  Device.Collate = S.Collate;
  Device.PrintQuality = S.PrintQuality;
  Device.ColorOption = S.ColorOption;
  Device.OnApplyPrinterSettings = Report->OnApplyPrinterSettings;
  Device.ApplySettings();
}

// The report keeps the choices for its printing; a document loaded from a
// file keeps only the page range.
void TQRXStandardViewer::PrintSetupClick(TObject*)
{
  if (!FQRXDocument)
    return;
  FQRXDocument->FireEvent(etPrintSetup, String(), String(), 0);
  // The count is -1 while the report is still running, as the final number is not known yet. The
  // dialog for a document without a report then allows 0 to 9999 instead of 1 to the page count.
  const Integer Pages = reportFinished ? FQRXDocument->Pagecount() : -1;
  TCustomQRReport* Report = FQRXDocument->Report();
  if (!Report) {
    TQRPrintDialog D(this);
    D.SetMinPage(Pages < 0 ? 0 : 1);
    D.SetMaxPage(Pages < 0 ? 9999 : Pages);
    D.SetFromPage(1);
    D.SetToPage(std::max<Integer>(Pages, 1));
    D.SetOptions({poPageNums, poWarning});
    if (!D.Execute()) {
      // The form's Tag reports the outcome: 1 for a cancelled dialog, 0 for an accepted one. A
      // cancel leaves the page range untouched.
      SetTag(1);
      return;
    }
    const bool Range = D.PrintRange() == prPageNums;
    FQRXDocument->FirstPage = Range ? D.FromPage() : 1;
    FQRXDocument->LastPage = Range ? D.ToPage() : FQRXDocument->Pagecount();
    SetTag(0);
    return;
  }
  if (!QRReportPrinterSetup(Report, Pages)) {
    SetTag(1);
    return;
  }
  // The dialog's device choices become the report's own settings.
  TQRPrinterSettings& S = *Report->PrinterSettings();
  const TQRPrinterSettings& U = *Report->UserPrinterSettings();
  // The general copy comes first, then the fields set one by one. Extended duplex counts as in use
  // only above 1; with 0 or 1 ApplyPrinterSettings hands 0 to the device.
  KeepPrintDialogChoices(S, U);
  S.Orientation = Report->Page()->Orientation();
  S.ExtendedDuplex = U.ExtendedDuplex;
  S.UseExtendedDuplex = U.ExtendedDuplex > 1;
  S.CustomPaperCode = U.CustomPaperCode;
  // A FirstPage of 0 again means no range, which here turns into the whole document.
  FQRXDocument->FirstPage = S.FirstPage > 0 ? S.FirstPage : 1;
  FQRXDocument->LastPage = S.FirstPage > 0 ? S.LastPage : FQRXDocument->Pagecount();
  SetTag(0);
}

void TQRXStandardViewer::SaveReportClick(TObject*)
{
  if (!FQRXDocument)
    return;
  // A handler that returns true has done the saving itself, and the dialog is not shown.
  if (FQRXDocument->OnViewerEvent && FQRXDocument->OnViewerEvent(etSaveButton, String(), String(), 0))
    return;
  // Nobody took the command: save through the file dialog.
  TSaveDialog Dialog(this);
  Dialog.Title = T::Text(T::SaveReport);
  Dialog.Filter = T::Text(T::DocumentSaveFilter);
  Dialog.DefaultExt = QStringLiteral("qrx");
  if (!Dialog.Execute())
    return;
  String Name = Dialog.FileName;
  // The file's extension decides the format, in either case of letters: .PDF becomes pdf. Only a
  // name without one falls back on the chosen filter, 2 for htm, 3 for pdf, otherwise qrx, and
  // gets that extension added. An extension not known here is saved in the document's own format.
  String Ext = ExtractFileExt(Name).mid(1).toLower();
  if (Ext.isEmpty()) {
    Ext = Dialog.FilterIndex == 2 ? QStringLiteral("htm") : Dialog.FilterIndex == 3 ? QStringLiteral("pdf") : QStringLiteral("qrx");
    Name += QChar('.') + Ext;
  }
  try {
    if (Ext == QStringLiteral("pdf"))
      FQRXDocument->SaveAsPDFFile(Name);
    else if (Ext == QStringLiteral("htm") || Ext == QStringLiteral("html"))
      FQRXDocument->SaveAsHTMLFile(Name);
    else
      FQRXDocument->SaveToFile(Name);
  } catch (const Exception& E) {
    ShowMessage(E.Message());
  }
}

void TQRXStandardViewer::LoadReportClick(TObject*)
{
  if (FQRXDocument)
    FQRXDocument->FireEvent(etLoadButton, String(), String(), 0);
  if (!Open1->Execute())
    return;
  // The file is read into a separate document, and the viewer changes over only once loading has
  // succeeded.
  auto Doc = std::make_unique<TQRXDocument>(nullptr);
  if (!Doc->ExternalLoadFromFile(Open1->FileName)) {
    ShowMessage(Doc->LoadError());
    return;   // the document shown stays
  }
  if (FQRXDocument) {
    // The side panel's two switches follow the document shown before, so loading a file does not
    // make the panel appear or vanish.
    Doc->Showthumbs = FQRXDocument->Showthumbs;
    Doc->ShowSearch = FQRXDocument->ShowSearch;
  }
  // This frees a document loaded earlier, which FQRXDocument may still point to, so SetDocument
  // has to follow directly.
  FLoaded = std::move(Doc);
  SetDocument(FLoaded.get());
  // A loaded document has no running report to announce its end, so the viewer does that itself to
  // enable the commands and set the full page range.
  ReportCompleted(FLoaded->Pagecount());
  SelectPage(1);
}

void TQRXStandardViewer::copybuttonClick(TObject*)
{
  if (!FQRXDocument)
    return;
  // The page is rendered anew rather than taken from Image1, so the zoom on screen does not affect
  // the copy. The index counts from 0.
  Clipboard()->Assign(FQRXDocument->RenderPageImage(PageNumber - 1, 100).get());
}

void TQRXStandardViewer::cancelbuttonClick(TObject*)
{
  if (FQRXDocument && FQRXDocument->Report())
    FQRXDocument->Report()->Cancel();
}

void TQRXStandardViewer::ExitButtonClick(TObject*) { Close(); }

void TQRXStandardViewer::FormKeyDown(TObject*, Word& Key, TShiftState Shift)
{
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
  case VK_ESCAPE: Close(); break;
  case VK_PRIOR: Ctrl ? FirstPageClick(this) : PreviousPageClick(this); break;
  case VK_NEXT: Ctrl ? LastPageClick(this) : nextpageClick(this); break;
  case VK_HOME: FirstPageClick(this); break;
  case VK_END: LastPageClick(this); break;
  default: return;
  }
  // A handled key is cleared so that the focused control does not act on it as well. Other keys
  // leave through the default branch unchanged.
  Key = 0;
}

// ---------------------------------------------------------------------------

TQRXMLStandardPreviewInterface::TQRXMLStandardPreviewInterface(TComponent* Owner)
    : TQRXMLPreviewInterface(Owner), FStandPrev(TQRXStandardViewer::CreatePreview(Application))
{
}

// This and the methods below pass straight on to one viewer, made in the constructor with
// Application as its owner, so the viewer's life is not tied to this object's Owner.
void TQRXMLStandardPreviewInterface::Show() { FStandPrev->Show(); }

void TQRXMLStandardPreviewInterface::ShowModal() { FStandPrev->ShowModal(); }

TImage* TQRXMLStandardPreviewInterface::GetImageControl() { return FStandPrev->GetImage(); }

void TQRXMLStandardPreviewInterface::SetDocument(TQRXDocument* aDoc) { FStandPrev->SetDocument(aDoc); }

void TQRXMLStandardPreviewInterface::newpage(Integer pnum) { FStandPrev->NewPage(pnum); }

void TQRXMLStandardPreviewInterface::ReportCompleted(Integer pnum) { FStandPrev->ReportCompleted(pnum); }

namespace {

// What a report's PreviewXML asks for: a document owned by the report (or
// composite report), set up as the report says, shown in the standard viewer.
class TQRXReportViewerInterface : public TQRXPreviewInterface {
public:
  // The document is filled in completely before one of the View calls at the end, since the viewer
  // reads these switches, bounds and zoom when the document is set. A Source that is neither kind
  // of report opens no window.
  void Show(TComponent* Source, const TQRXPreviewSettings& S, bool Modal) override
  {
    auto* Doc = new TQRXDocument(Source);
    Doc->Showthumbs = S.ShowThumbs;
    Doc->ShowSearch = S.ShowSearch;
    Doc->ShowToolbar = Doc->ShowPrintButtons = Doc->ShowSaveButton = Doc->ShowLoadButton = true;
    Doc->InitViewerWidth = S.Width;
    Doc->InitViewerHeight = S.Height;
    Doc->InitViewerTop = S.Top;
    Doc->InitViewerLeft = S.Left;
    Doc->SetZoomFactor(S.Zoom);
    Doc->InitViewerZoomState = S.ZoomState;
    Doc->InitViewerState = S.WindowState;
    auto* Report = dynamic_cast<TCustomQRReport*>(Source);
    auto* Composite = dynamic_cast<TQRCompositeReport*>(Source);
    // A composite report is heard through its first report; an empty one has no listener, and Save
    // then goes to the file dialog.
    TCustomQRReport* Listener = Report ? Report
                                : Composite && !Composite->Reports().empty() ? Composite->Reports().front()
                                                                            : nullptr;
    // The application hears the viewer's events; a Save it listens to is
    // its own to do, else the viewer asks for a file.
    if (Listener)
      Doc->OnViewerEvent = [Listener](TPrevEventType Type, const String& Name, const String& Text, Integer Rec) {
        Listener->FirePrevXEvent(Listener, Type, Name, Text, Rec);
        // The event is passed on whatever its type, but only a Save with a handler attached
        // returns true, which makes SaveReportClick skip its dialog.
        return Type == etSaveButton && bool(Listener->OnPrevXEvent);
      };
    if (Report)
      Modal ? Doc->ViewReportModal(Report) : Doc->ViewReport(Report);
    else if (Composite)
      Doc->ViewCompositeReport(Composite, Modal);
  }
};

}   // namespace

// Must run before the first preview is asked for, as it fills in the two factories. The second
// makes a fresh object for each request; that object holds no state of its own, since the settings
// and the event handler are stored in the document.
void RegisterQRXStandardViewer()
{
  QRXMLPreviewInterfaceClass() = [](TComponent* Owner) { return new TQRXMLStandardPreviewInterface(Owner); };
  QRXPreviewInterfaceClass() = [] { return std::make_unique<TQRXReportViewerInterface>(); };
}
