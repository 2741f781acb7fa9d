// PrvFrmEh.cpp: the preview window, built in code around its preview box.
#include "gridlib/printing/PrvFrmEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ExtCtrlsSplitter.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

// Builds the print preview window in code and keeps its toolbar, scale menu and status line in
// step with the preview box. The constructor creates the controls and wires their events; user
// actions then go to PreviewEh1 or its printer, and PreviewEh1PrinterPreviewChanged reads the
// resulting state back into the controls. Holding a page button repeats the step through Timer1,
// whose interval also records whether repeating has begun. A close request during a print aborts
// it and waits in FNeedClose until a change event finds the printer idle. One shared window is
// created on demand and forgotten when it is freed.
TToolButton* NewPreviewButton(TToolBar* Bar, TNotifyEvent OnClick)
{
  auto* B = new TToolButton(Bar->Owner());
  B->SetParent(Bar);
  B->OnClick = std::move(OnClick);
  return B;
}

// The toolbar's pictures, 32 x 32, drawn once: print, page setup, zoom,
// previous and next page, stop, close (slots 1 and 6 stay blank).
void FillPreviewImages(TImageList* List)
{
  // Pixels of this colour become transparent in AddMasked, so no picture may draw with it.
  const TColor Mask = clFuchsia;
  for (Integer I = 0; I < 9; ++I) {
    TBitmap B(32, 32);
    TCanvas* C = B.Canvas();
    C->Brush()->SetColor(Mask);
    C->FillRect(TRect(0, 0, 32, 32));
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(2);
    C->Brush()->SetColor(clWhite);
    switch (I) {
    case 0: // a printer with a sheet coming out
      C->Rectangle(9, 3, 23, 13);
      // Painted back to front: the body covers the foot of the upper sheet, and the lower sheet
      // then covers the front of the body.
      C->Brush()->SetColor(clSilver);
      C->Rectangle(3, 12, 29, 24);
      C->Brush()->SetColor(clWhite);
      C->Rectangle(9, 20, 23, 30);
      break;
    case 2: // a sheet with its margins
      C->Rectangle(6, 3, 26, 29);
      C->Pen()->SetWidth(1);
      C->Pen()->SetStyle(psDot);
      C->Rectangle(10, 7, 22, 25);
      break;
    case 3: // a magnifier
      C->Pen()->SetWidth(3);
      C->Ellipse(3, 3, 21, 21);
      C->MoveTo(18, 18);
      C->LineTo(29, 29);
      break;
    case 4: // back
    case 5: { // forward
      C->Brush()->SetColor(clNavy);
      const bool Back = I == 4;
      // Both arrows are the same triangle with its tip on the other side: back runs from x = 22 to
      // a tip at 9, forward from 10 to a tip at 23.
      C->Polygon({Back ? TPoint(22, 5) : TPoint(10, 5), Back ? TPoint(22, 27) : TPoint(10, 27),
                  Back ? TPoint(9, 16) : TPoint(23, 16)});
      break;
    }
    case 7: { // stop
      C->Brush()->SetColor(clRed);
      C->Polygon({{11, 3}, {21, 3}, {29, 11}, {29, 21}, {21, 29}, {11, 29}, {3, 21}, {3, 11}});
      C->Brush()->SetColor(clWhite);
      C->Pen()->SetColor(clWhite);
      C->Rectangle(9, 14, 23, 18);
      break;
    }
    case 8: // a door left open
      C->Brush()->SetColor(clMaroon);
      C->Rectangle(8, 3, 24, 29);
      C->Brush()->SetColor(clYellow);
      C->Pen()->SetColor(clYellow);
      C->Rectangle(19, 15, 22, 18);
      break;
    default: break;
    }
    // Blank slots are added too, so that a picture's index in the list equals its case number;
    // skipping slot 1 would shift every later button's picture.
    List->AddMasked(&B, Mask);
  }
}

// In the order of the first eight TViewMode values, since UpdateLanguageTexts uses one index for
// both the mode and the caption.
const char* const ScaleCaptions[] = {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"};

} // namespace

TPreviewFormEh::TPreviewFormEh(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetBounds(0, 0, 616, 639);
  SetPosition(poDefault);
  // The form sees keys before the focused control does, so Escape works wherever the focus is.
  SetKeyPreview(true);
  tbrMain = new TToolBar(this);
  tbrMain->SetParent(this);
  tbrMain->SetAlign(TAlign::alTop);
  tbrMain->SetShowCaptions(true);
  tbrMain->SetButtonWidth(66);
  tbrMain->SetButtonHeight(21);
  tbrMain->SetHeight(25);
  tbtPrint = NewPreviewButton(tbrMain, [this](TObject* S) { tbtPrintClick(S); });
  tbtPrinterSetupDialog = NewPreviewButton(tbrMain, [this](TObject* S) { tbtPrinterSetupDialogClick(S); });
  tbtScale = NewPreviewButton(tbrMain, [this](TObject* S) { tbtScaleClick(S); });
  tbtScale->SetStyle(TToolButtonStyle::tbsDropDown);
  tbtPrevPage = NewPreviewButton(tbrMain, [this](TObject* S) { tbtPrevPageClick(S); });
  tbtNextPage = NewPreviewButton(tbrMain, [this](TObject* S) { tbtNextPageClick(S); });
  tbStop = NewPreviewButton(tbrMain, [this](TObject* S) { tbStopClick(S); });
  tbClose = NewPreviewButton(tbrMain, [this](TObject* S) { tbCloseClick(S); });
  const std::pair<TToolButton*, Integer> Images[] = {{tbtPrint, 0}, {tbtPrinterSetupDialog, 2}, {tbtScale, 3},
                                                     {tbtPrevPage, 4}, {tbtNextPage, 5}, {tbStop, 7},
                                                     {tbClose, 8}};
  for (const auto& [Button, Index] : Images)
    Button->SetImageIndex(Index);
  // Only the page buttons repeat while held, so only they need the press and release events
  // besides their click.
  for (TToolButton* B : {tbtPrevPage, tbtNextPage}) {
    B->OnMouseDown = [this](TObject* S, TMouseButton Btn, TShiftState Sh, Integer X, Integer Y) {
      tbtPageMouseDown(S, Btn, Sh, X, Y);
    };
    B->OnMouseUp = [this](TObject* S, TMouseButton Btn, TShiftState Sh, Integer X, Integer Y) {
      tbtPageMouseUp(S, Btn, Sh, X, Y);
    };
  }
  imlMain = new TImageList(this);
  imlMain->SetWidth(32);
  imlMain->SetHeight(32);
  FillPreviewImages(imlMain);
  Timer1 = new TTimer(this);
  // Stays off until a page button is pressed.
  Timer1->SetEnabled(false);
  Timer1->OnTimer = [this](TObject* S) { Timer1Timer(S); };
  Splitter = new TSplitter(this);
  Splitter->SetParent(this);
  Splitter->SetAlign(TAlign::alTop);
  // Placed at the toolbar's lower edge, so that top alignment puts the splitter under the toolbar
  // and not above it.
  Splitter->SetTop(tbrMain->Top() + tbrMain->Height());
  // A sixteenth of an inch, rounded to the nearest pixel: (96 + 8) / 16 = 6 at 96 dots per inch,
  // (120 + 8) / 16 = 8 at 120.
  Splitter->SetHeight(std::max(1, (Screen->PixelsPerInch() + 8) / 16));
  Splitter->SetMinSize(1);
  Splitter->SetCursor(crVSplit);
  Splitter->OnCanResize = [this](TObject* S, Integer& N, bool& A) { SplitterCanResize(S, N, A); };
  stbMain = new TStatusBar(this);
  stbMain->SetParent(this);
  stbMain->SetAlign(TAlign::alBottom);
  stbMain->SetSimplePanel(true);
  PreviewEh1 = new TPreviewBox(this);
  PreviewEh1->SetParent(this);
  PreviewEh1->SetAlign(TAlign::alClient);
  PreviewEh1->OnPrinterPreviewChanged = [this](TObject* S) { PreviewEh1PrinterPreviewChanged(S); };
  PreviewEh1->OnOpenPreviewer = [this](TObject* S) { PreviewEh1OpenPreviewer(S); };
  pmnScale = new TPopupMenu(this);
  pmnScale->SetName(QStringLiteral("pmnScale"));
  // The order must match TViewMode and the array in ScaleItem: the position becomes the item's
  // Tag, which mniScaleClick casts back to a view mode.
  const std::pair<TMenuItem**, const char*> Items[] = {
      {&mni500, "mni500"}, {&mni200, "mni200"}, {&mni150, "mni150"}, {&mni100, "mni100"},
      {&mni75, "mni75"},   {&mni50, "mni50"},   {&mni25, "mni25"},   {&mni10, "mni10"},
      {&mniWidth, "mniWidth"}, {&mniFull, "mniFull"}};
  for (Integer I = 0; I < Integer(std::size(Items)); ++I) {
    auto* Item = new TMenuItem(this);
    Item->SetName(QString::fromLatin1(Items[I].second));
    Item->SetRadioItem(true);
    Item->SetTag(I);
    Item->OnClick = [this](TObject* S) { mniScaleClick(S); };
    pmnScale->Items()->Add(Item);
    *Items[I].first = Item;
  }
  mniFull->SetChecked(true);
  OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
  // Set only after the menu, status bar and buttons exist, because the change handler wired above
  // uses all of them.
  PreviewEh1->SetViewMode(vmFullPage);
  // Needs the menu items and the preview box, whose captions and page numbers it sets or reads.
  UpdateLanguageTexts();
  // Brings the enabled states, check marks and caption to their starting values without waiting
  // for an event; the handler ignores its sender, so null will do.
  PreviewEh1PrinterPreviewChanged(nullptr);
}

TMenuItem* TPreviewFormEh::ScaleItem(TViewMode Mode) const
{
  // Indexed directly by the mode with no range check, so Mode must lie within these ten entries,
  // and a new view mode needs an entry at the same position.
  TMenuItem* const Items[] = {mni500, mni200, mni150, mni100, mni75, mni50, mni25, mni10, mniWidth, mniFull};
  return Items[Mode];
}

// Can be run again at any time after construction; SetToolbarLook does so whenever captions come
// into view, to get the button widths back.
void TPreviewFormEh::UpdateLanguageTexts()
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  SetCaption(T->PreviewForm_Caption());
  const std::pair<TToolButton*, std::pair<String, String>> Texts[] = {
      {tbtPrint, {T->PreviewForm_Print_Caption(), T->PreviewForm_Print_Hint()}},
      {tbtPrinterSetupDialog, {T->PreviewForm_PrinterSetupDialog_Caption(), T->PreviewForm_PrinterSetupDialog_Hint()}},
      {tbtScale, {T->PreviewForm_Scale_Caption(), T->PreviewForm_Scale_Hint()}},
      {tbtPrevPage, {T->PreviewForm_PrevPage_Caption(), T->PreviewForm_PrevPage_Hint()}},
      {tbtNextPage, {T->PreviewForm_NextPage_Caption(), T->PreviewForm_NextPage_Hint()}},
      {tbStop, {T->PreviewForm_Stop_Caption(), T->PreviewForm_Stop_Caption()}},
      {tbClose, {T->PreviewForm_Close_Caption(), T->PreviewForm_Close_Hint()}}};
  // Buttons are as wide as the longest caption needs, never narrower than
  // the toolbar's own width.
  TBitmap Measure(1, 1);
  // The one-pixel bitmap only lends a canvas for measuring; without the form's font the widths
  // would be those of another font.
  Measure.Canvas()->Font()->Assign(Font());
  Integer Widest = 66;
  for (const auto& [Button, CaptionHint] : Texts) {
    Button->SetCaption(CaptionHint.first);
    Button->SetHint(CaptionHint.second);
    // The 16 pixels leave room around the text. A longest caption of 70 pixels gives 86, and the
    // seven buttons then ask for a client width of 7 * 86 + 8 = 610.
    Widest = std::max(Widest, Measure.Canvas()->TextWidth(CaptionHint.first) + 16);
  }
  // Images alone keep their own narrow buttons.
  if (tbrMain->ShowCaptions())
    tbrMain->SetButtonWidth(Widest);
  tbrMain->Realign();
  // The window shows the whole toolbar.
  SetClientWidth(std::max(ClientWidth(), Integer(std::size(Texts)) * Widest + 8));
  // Percentages are the same in every language; only the two fitting modes after them take their
  // captions from the language texts.
  for (Integer I = 0; I < 8; ++I)
    ScaleItem(TViewMode(I))->SetCaption(QString::fromLatin1(ScaleCaptions[I]));
  mniWidth->SetCaption(T->PreviewForm_MenuPageWidth());
  mniFull->SetCaption(T->PreviewForm_MenuFullPage());
  stbMain->SetSimpleText(Format(T->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
}

// The one place where the controls' state is derived from the preview, so an action need not
// update buttons itself.
void TPreviewFormEh::PreviewEh1PrinterPreviewChanged(TObject* Sender)
{
  (void)Sender;
  TPrinterPreview* P = PreviewEh1->Printer();
  const bool Printing = P->Printing();
  // The second half of a close that FormCloseQuery put off. The flag is cleared before Close so
  // that a nested change event cannot close again, and the close query now passes because nothing
  // is printing.
  if (!Printing && FNeedClose) {
    FNeedClose = false;
    Close();
  }
  tbStop->SetEnabled(Printing);
  tbClose->SetEnabled(!Printing);
  tbtPrint->SetEnabled(!Printing && !P->Printers().isEmpty() && PreviewEh1->PageCount() > 0);
  // Page setup needs both someone to handle it, through either event, and an owner for the setup.
  tbtPrinterSetupDialog->SetEnabled(!Printing &&
                                    (PreviewEh1->OnPrinterSetupDialog || PreviewEh1->OnPrinterSetupChanged) &&
                                    PreviewEh1->PrinterSetupOwner());
  // Pages count from 1: on page 1 of 3 only the next button is enabled, on page 3 only the
  // previous one. The click handlers do no range check of their own and lean on this.
  tbtPrevPage->SetEnabled(PreviewEh1->PageIndex() > 1);
  tbtNextPage->SetEnabled(PreviewEh1->PageIndex() < PreviewEh1->PageCount());
  stbMain->SetSimpleText(Format(GridLibLanguageConsts()->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
  for (Integer I = 0; I <= vmFullPage; ++I)
    ScaleItem(TViewMode(I))->SetChecked(I == PreviewEh1->ViewMode());
  // Replaces the plain caption that UpdateLanguageTexts sets with one that names the document.
  SetCaption(GridLibLanguageConsts()->Preview() + QStringLiteral(" - ") + P->Title());
}

void TPreviewFormEh::PreviewEh1OpenPreviewer(TObject* Sender)
{
  (void)Sender;
  // A minimized window is restored first, as showing it or bringing it to the front would not by
  // itself open it up.
  if (WindowState() == wsMinimized)
    SetWindowState(wsNormal);
  if (!Visible())
    Show();
  BringToFront();
}

void TPreviewFormEh::tbtPrintClick(TObject*) { PreviewEh1->PrintDialog(); }
void TPreviewFormEh::tbtPrinterSetupDialogClick(TObject*) { PreviewEh1->PrinterSetupDialog(); }

void TPreviewFormEh::tbtScaleClick(TObject*)
{
  // The button's lower left corner in screen coordinates, so the menu drops down right beneath it.
  const TPoint P = tbtScale->ClientToScreen(TPoint(0, tbtScale->Height()));
  pmnScale->Popup(P.X, P.Y);
}

// A click with a sender after steps repeated is the release that ended
// them: it adds no step of its own.
bool TPreviewFormEh::ReleaseAfterRepeat(TObject* Sender)
{
  // An interval of 100 means that the timer has ticked since the press. The timer's own calls pass
  // a null sender and so still step.
  if (!Sender || Timer1->Interval() != 100)
    return false;
  // Back to the initial delay, so that the next click counts as an ordinary one.
  Timer1->SetInterval(400);
  return true;
}

void TPreviewFormEh::tbtPrevPageClick(TObject* Sender)
{
  if (ReleaseAfterRepeat(Sender))
    return;
  PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() - 1);
}

void TPreviewFormEh::tbtNextPageClick(TObject* Sender)
{
  if (ReleaseAfterRepeat(Sender))
    return;
  PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() + 1);
}

void TPreviewFormEh::tbtPageMouseDown(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer)
{
  if (Button != mbLeft)
    return;
  // The cast holds because the constructor attaches this handler to the two page buttons alone.
  FPressedButton = static_cast<TToolButton*>(Sender);
  // The first repeat waits 400 ms, later ones 100 ms. A button held for 650 ms steps at about 400,
  // 500 and 600, and its release adds nothing; a quick click ends before the first tick and steps
  // once.
  Timer1->SetInterval(400);
  Timer1->SetEnabled(true);
}

void TPreviewFormEh::tbtPageMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer)
{
  // The interval is left as it is, because the click that belongs to this release still has to
  // read it in ReleaseAfterRepeat.
  Timer1->SetEnabled(false);
  FPressedButton = nullptr;
}

void TPreviewFormEh::Timer1Timer(TObject*)
{
  // Set before the checks below, so that a tick marks the press as repeated even when it makes no
  // step.
  Timer1->SetInterval(100);
  // No step once the button has lost the mouse, or after a step has reached the first or last page
  // and disabled it.
  if (!FPressedButton || !FPressedButton->MouseCapture() || !FPressedButton->Enabled())
    return;
  try {
    if (FPressedButton == tbtPrevPage)
      tbtPrevPageClick(nullptr);
    else
      tbtNextPageClick(nullptr);
  } catch (...) {
    // Without this a failing page step would raise its error again every 100 ms while the button
    // is held.
    Timer1->SetEnabled(false);
    throw;
  }
}

// Switches between three looks: captions only (toolbar height 21 + 4 = 25), pictures only (38 + 4
// = 42) and both (32 + 22 + 4 = 58). SetShowCaptions has to come before UpdateLanguageTexts, which
// widens the buttons only when captions are shown.
void TPreviewFormEh::SetToolbarLook(bool Images, bool Captions)
{
  tbrMain->SetImages(Images ? imlMain : nullptr);
  tbrMain->SetShowCaptions(Captions);
  if (Images && Captions) {
    tbrMain->SetButtonHeight(imlMain->Height() + 22);
    UpdateLanguageTexts();
  } else if (Images) {
    tbrMain->SetButtonWidth(39);
    tbrMain->SetButtonHeight(38);
  } else {
    tbrMain->SetButtonHeight(21);
    UpdateLanguageTexts();
  }
  tbrMain->SetHeight(tbrMain->ButtonHeight() + 4);
  tbrMain->Invalidate();
}

// Uses the splitter drag as a gesture that picks a look, at most one change per call. The limits
// overlap so the look does not flicker: pictures appear above 40 but go only at 24 or less, and
// captions join them above 54 but leave at 41 or less. The test for 24 stands before the one for
// 41, so a drag far up goes from both straight to captions only.
void TPreviewFormEh::SplitterCanResize(TObject*, Integer& NewSize, bool& Accept)
{
  const bool Images = tbrMain->Images() != nullptr;
  const bool Captions = tbrMain->ShowCaptions();
  if (!Images && NewSize > 40)
    SetToolbarLook(true, false);
  else if (Images && !Captions && NewSize > 54)
    SetToolbarLook(true, true);
  else if (Images && NewSize <= 24)
    SetToolbarLook(false, true);
  else if (Images && Captions && NewSize <= 41)
    SetToolbarLook(true, false);
  // The toolbar keeps the height of its look.
  Accept = false;
}
// Only stops the print; the window stays open, and the buttons follow with the next change event.
void TPreviewFormEh::tbStopClick(TObject*) { PreviewEh1->Printer()->Abort(); }
void TPreviewFormEh::tbCloseClick(TObject*) { Close(); }

void TPreviewFormEh::mniScaleClick(TObject* Sender)
{
  auto* Item = static_cast<TMenuItem*>(Sender);
  Item->SetChecked(true);
  // The Tag is the item's position in the constructor's table, which equals its TViewMode value.
  PreviewEh1->SetViewMode(TViewMode(Item->Tag()));
}

// Closing while a print runs stops it first; the window goes when the print
// has ended.
void TPreviewFormEh::FormCloseQuery(TObject*, bool& CanClose)
{
  if (!PreviewEh1->Printer()->Printing())
    return;
  PreviewEh1->Printer()->Abort();
  // Picked up by PreviewEh1PrinterPreviewChanged, which closes the window once the printer reports
  // that it is no longer printing.
  FNeedClose = true;
  CanClose = false;
}

void TPreviewFormEh::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key != VK_ESCAPE)
    return;
  // Marks the key as handled, so the focused control does not act on it as well.
  Key = 0;
  // During a print Escape only stops it and, unlike a close request, leaves the window open; a
  // later Escape closes it.
  if (PreviewEh1->Printer()->Printing())
    PreviewEh1->Printer()->Abort();
  else
    Close();
}

namespace {

// Forgets the shared window when its owner frees it.
class TSharedPreviewKeeperEh : public TComponent {
public:
  // Has no owner, so no other component frees it.
  TSharedPreviewKeeperEh() : TComponent(nullptr) {}
  TPreviewFormEh* Form = nullptr;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    // Notifications can come for other components and operations too; only the removal of the held
    // window clears the pointer.
    if (Operation == opRemove && AComponent == Form)
      Form = nullptr;
  }
};

TSharedPreviewKeeperEh& SharedPreviewKeeper()
{
  // Never deleted, so it is still there to be notified when the window is freed at program end.
  static TSharedPreviewKeeperEh* Keeper = new TSharedPreviewKeeperEh;
  return *Keeper;
}

} // namespace

TPreviewFormEh* SharedPreviewFormEh()
{
  TSharedPreviewKeeperEh& Keeper = SharedPreviewKeeper();
  // Also true after the window was freed, in which case the next caller gets a new one.
  if (!Keeper.Form) {
    Keeper.Form = new TPreviewFormEh(Application);
    // Asks the window to report its destruction to the keeper; without it Form would keep pointing
    // at freed memory.
    Keeper.Form->FreeNotification(&Keeper);
  }
  return Keeper.Form;
}

// Creates the shared window if there is none yet, but does not show it. Fetch the printer anew
// rather than storing it, since a freed window is replaced by another.
TPrinterPreview* SharedPrinterPreview() { return SharedPreviewFormEh()->PreviewEh1->Printer(); }
