// PrvFrmEh.cpp: the preview window, built in code around its preview box.
#include "gridlib/printing/PrvFrmEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/ExtCtrlsSplitter.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

TToolButton* NewPreviewButton(TToolBar* Bar, TNotifyEvent OnClick)
{
  auto* B = new TToolButton(Bar->Owner());
  B->SetParent(Bar);
  B->OnClick = std::move(OnClick);
  return B;
}

const char* const ScaleCaptions[] = {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%"};

} // namespace

TPreviewFormEh::TPreviewFormEh(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetBounds(0, 0, 616, 639);
  SetPosition(poDefault);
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
  Splitter = new TSplitter(this);
  Splitter->SetParent(this);
  Splitter->SetAlign(TAlign::alTop);
  Splitter->SetHeight(3);
  Splitter->SetMinSize(1);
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
  for (Integer I = 0; I < 10; ++I) {
    auto* Item = new TMenuItem(this);
    Item->SetRadioItem(true);
    Item->SetTag(I);
    Item->OnClick = [this](TObject* S) { mniScaleClick(S); };
    pmnScale->Items()->Add(Item);
    ScaleItems[I] = Item;
  }
  ScaleItems[vmFullPage]->SetChecked(true);
  OnCloseQuery = [this](TObject* S, bool& CanClose) { FormCloseQuery(S, CanClose); };
  OnKeyDown = [this](TObject* S, Word& Key, TShiftState Shift) { FormKeyDown(S, Key, Shift); };
  PreviewEh1->SetViewMode(vmFullPage);
  UpdateLanguageTexts();
  PreviewEh1PrinterPreviewChanged(nullptr);
}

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
  Measure.Canvas()->Font()->Assign(Font());
  Integer Widest = 66;
  for (const auto& [Button, CaptionHint] : Texts) {
    Button->SetCaption(CaptionHint.first);
    Button->SetHint(CaptionHint.second);
    Widest = std::max(Widest, Measure.Canvas()->TextWidth(CaptionHint.first) + 16);
  }
  tbrMain->SetButtonWidth(Widest);
  tbrMain->Realign();
  // The window shows the whole toolbar.
  SetClientWidth(std::max(ClientWidth(), Integer(std::size(Texts)) * Widest + 8));
  for (Integer I = 0; I < 8; ++I)
    ScaleItems[I]->SetCaption(QString::fromLatin1(ScaleCaptions[I]));
  ScaleItems[vmPageWidth]->SetCaption(T->PreviewForm_MenuPageWidth());
  ScaleItems[vmFullPage]->SetCaption(T->PreviewForm_MenuFullPage());
  stbMain->SetSimpleText(Format(T->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
}

void TPreviewFormEh::PreviewEh1PrinterPreviewChanged(TObject* Sender)
{
  (void)Sender;
  TPrinterPreview* P = PreviewEh1->Printer();
  const bool Printing = P->Printing();
  if (!Printing && FNeedClose) {
    FNeedClose = false;
    Close();
  }
  tbStop->SetEnabled(Printing);
  tbClose->SetEnabled(!Printing);
  tbtPrint->SetEnabled(!Printing && !P->Printers().isEmpty() && PreviewEh1->PageCount() > 0);
  tbtPrinterSetupDialog->SetEnabled(!Printing &&
                                    (PreviewEh1->OnPrinterSetupDialog || PreviewEh1->OnPrinterSetupChanged) &&
                                    PreviewEh1->PrinterSetupOwner());
  tbtPrevPage->SetEnabled(PreviewEh1->PageIndex() > 1);
  tbtNextPage->SetEnabled(PreviewEh1->PageIndex() < PreviewEh1->PageCount());
  stbMain->SetSimpleText(Format(GridLibLanguageConsts()->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
  for (Integer I = 0; I < 10; ++I)
    ScaleItems[I]->SetChecked(I == PreviewEh1->ViewMode());
  SetCaption(GridLibLanguageConsts()->Preview() + QStringLiteral(" - ") + P->Title());
}

void TPreviewFormEh::PreviewEh1OpenPreviewer(TObject* Sender)
{
  (void)Sender;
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
  const TPoint P = tbtScale->ClientToScreen(TPoint(0, tbtScale->Height()));
  pmnScale->Popup(P.X, P.Y);
}

void TPreviewFormEh::tbtPrevPageClick(TObject*) { PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() - 1); }
void TPreviewFormEh::tbtNextPageClick(TObject*) { PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() + 1); }
void TPreviewFormEh::tbStopClick(TObject*) { PreviewEh1->Printer()->Abort(); }
void TPreviewFormEh::tbCloseClick(TObject*) { Close(); }

void TPreviewFormEh::mniScaleClick(TObject* Sender)
{
  auto* Item = static_cast<TMenuItem*>(Sender);
  Item->SetChecked(true);
  PreviewEh1->SetViewMode(TViewMode(Item->Tag()));
}

// Closing while a print runs stops it first; the window goes when the print
// has ended.
void TPreviewFormEh::FormCloseQuery(TObject*, bool& CanClose)
{
  if (!PreviewEh1->Printer()->Printing())
    return;
  PreviewEh1->Printer()->Abort();
  FNeedClose = true;
  CanClose = false;
}

void TPreviewFormEh::FormKeyDown(TObject*, Word& Key, TShiftState)
{
  if (Key != VK_ESCAPE)
    return;
  Key = 0;
  if (PreviewEh1->Printer()->Printing())
    PreviewEh1->Printer()->Abort();
  else
    Close();
}

namespace {

// Forgets the shared window when its owner frees it.
class TSharedPreviewKeeperEh : public TComponent {
public:
  TSharedPreviewKeeperEh() : TComponent(nullptr) {}
  TPreviewFormEh* Form = nullptr;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Form)
      Form = nullptr;
  }
};

TSharedPreviewKeeperEh& SharedPreviewKeeper()
{
  static TSharedPreviewKeeperEh* Keeper = new TSharedPreviewKeeperEh;
  return *Keeper;
}

} // namespace

TPreviewFormEh* SharedPreviewFormEh()
{
  TSharedPreviewKeeperEh& Keeper = SharedPreviewKeeper();
  if (!Keeper.Form) {
    Keeper.Form = new TPreviewFormEh(Application);
    Keeper.Form->FreeNotification(&Keeper);
  }
  return Keeper.Form;
}

TPrinterPreview* SharedPrinterPreview() { return SharedPreviewFormEh()->PreviewEh1->Printer(); }
