// BasePrintGridPageSetupDialogEh.cpp: the page setup dialog, built in code.
#include "gridlib/printing/BasePrintGridPageSetupDialogEh.h"

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DBRichEditEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/printing/PrintUtilsEh.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <cmath>

namespace {

// Builds a three-tab page setup dialog in code and carries a print service's settings through it.
// Small helpers create the controls, owned by the dialog and placed on a tab; the constructor
// calls them and then has UpdateLanguageTexts fill in the captions and shift the scaling editors
// to fit. ExecutePageSetupDialog copies the settings into the controls, runs the dialog modally
// and, after OK, copies them back. The insert and font buttons act on whichever rich-text editor
// has the focus. Labels and editors are matched by position in six-entry arrays, so their orders
// must stay alike.
TLabel* NewDialogLabel(TWinControl* Parent, Integer X, Integer Y)
{
  auto* L = new TLabel(Parent->Owner());
  L->SetParent(Parent);
  L->SetBounds(X, Y, 200, 14);
  L->SetAutoSize(true);
  return L;
}

// Zero as the lowest value suits the margins; the constructor raises it to 1 for the scale and the
// two page counts.
TDBNumberEditEh* NewNumberEdit(TWinControl* Parent, Integer X, Integer Y, Cardinal Decimals)
{
  auto* E = new TDBNumberEditEh(Parent->Owner());
  E->SetParent(Parent);
  E->SetBounds(X, Y, 60, 21);
  E->SetDecimalPlaces(Decimals);
  E->SetMinValue(0);
  return E;
}

TRadioButton* NewRadio(TWinControl* Parent, Integer X, Integer Y)
{
  auto* R = new TRadioButton(Parent->Owner());
  R->SetParent(Parent);
  R->SetBounds(X, Y, 120, 17);
  return R;
}

TDBRichEditEh* NewHeaderEdit(TWinControl* Parent, Integer X, Integer Y)
{
  auto* E = new TDBRichEditEh(Parent->Owner());
  E->SetParent(Parent);
  E->SetBounds(X, Y, 190, 70);
  E->Font()->SetName(QStringLiteral("Tahoma"));
  E->Font()->SetSize(8);
  E->Font()->SetCharset(RUSSIAN_CHARSET);
  return E;
}

// A TSpeedButton does not take the keyboard focus when clicked, and FocusedRichEdit depends on
// that: a focusable button here would leave no editor for the click to act on. Caption and hint
// come later, from UpdateLanguageTexts.
TSpeedButton* NewInsertButton(TWinControl* Parent, Integer X, TNotifyEvent OnClick)
{
  auto* B = new TSpeedButton(Parent->Owner());
  B->SetParent(Parent);
  B->SetBounds(X, 8, 36, 22);
  B->OnClick = std::move(OnClick);
  return B;
}

// A sheet with lines of text, W x H, on the dialog's face.
TImage* NewOrientationImage(TWinControl* Parent, Integer X, Integer Y, Integer W, Integer H, TNotifyEvent OnClick)
{
  auto* Image = new TImage(Parent->Owner());
  Image->SetParent(Parent);
  Image->SetBounds(X, Y, 40, 40);
  Image->SetCenter(true);
  TBitmap* B = Image->Picture()->Bitmap();
  // Rectangle leaves out its right and bottom edges, so with one pixel more the outline falls on
  // columns 0 and W: a sheet 26 wide takes a bitmap 27 wide.
  B->SetSize(W + 1, H + 1);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(TRect(0, 0, W + 1, H + 1));
  C->Brush()->SetColor(clWhite);
  C->Pen()->SetColor(clBlack);
  C->Rectangle(0, 0, W + 1, H + 1);
  C->Pen()->SetColor(clGray);
  // The text lines keep clear of the outline. With H = 36 they fall at 5, 9, 13 and so on to 29,
  // seven lines; with H = 26 they end at 21, five lines.
  for (Integer LineY = 5; LineY < H - 3; LineY += 4) {
    C->MoveTo(4, LineY);
    C->LineTo(W - 3, LineY);
  }
  Image->OnClick = std::move(OnClick);
  return Image;
}

// An editor the user has emptied holds a null or empty Variant; it counts as 0 here, so callers
// need no check of their own before rounding or comparing.
double NumberOf(const TDBNumberEditEh* E)
{
  const Variant V = E->Value();
  return V.IsNull() || V.IsEmpty() ? 0 : V.AsDouble();
}

} // namespace

// The order matters: the tab sheets must exist before the controls placed on them, and
// UpdateLanguageTexts comes after the last control because it uses nearly all of them without a
// null check.
TfSpreadGridsPrintPageSetupDialogEh::TfSpreadGridsPrintPageSetupDialogEh(TComponent* AOwner) : TForm(AOwner, 0)
{
  SetBorderStyle(bsDialog);
  // The width is the 620 of the page control plus 8 on both sides. The Cancel button ends at 553 +
  // 75 = 628, in line with the right edge of the page control.
  SetClientWidth(636);
  SetClientHeight(380);
  SetPosition(poScreenCenter);
  Font()->SetName(QStringLiteral("Tahoma"));
  Font()->SetSize(8);
  pcPageSetup = new TPageControl(this);
  pcPageSetup->SetParent(this);
  pcPageSetup->SetBounds(8, 8, 620, 330);
  // The order of creation is the order of the tabs, so index 0, which is activated at the end and
  // again before the dialog is shown, is the orientation and scaling sheet.
  for (TTabSheet** Sheet : {&tsPage, &tsMargins, &tsHeaderFooter}) {
    *Sheet = new TTabSheet(this);
    (*Sheet)->SetPageControl(pcPageSetup);
  }
  // Page: orientation and scaling.
  Label1 = NewDialogLabel(tsPage, 12, 10);
  rbPortrait = NewRadio(tsPage, 70, 36);
  rbLandscape = NewRadio(tsPage, 300, 36);
  rbPortrait->SetChecked(true);
  Label2 = NewDialogLabel(tsPage, 12, 90);
  rdAdjust = NewRadio(tsPage, 20, 116);
  neScale = NewNumberEdit(tsPage, 140, 114, 0);
  neScale->SetMinValue(1);
  lPerNormalSize = NewDialogLabel(tsPage, 206, 118);
  rbFit = NewRadio(tsPage, 20, 150);
  neFitToWide = NewNumberEdit(tsPage, 200, 148, 0);
  neFitToWide->SetMinValue(1);
  lPagesWideBy = NewDialogLabel(tsPage, 266, 152);
  neFitToTall = NewNumberEdit(tsPage, 360, 148, 0);
  neFitToTall->SetMinValue(1);
  lTall = NewDialogLabel(tsPage, 426, 152);
  rdAdjust->SetChecked(true);
  // Margins.
  TDBNumberEditEh** Margins[] = {&neLeftMargin, &neTopMargin, &neBottomMargin, &neRightMargin, &neHeader, &neFooter};
  // Three editors to a row, with the label 18 pixels above its editor. For I = 4, the header
  // margin, X = 20 + 1 * 200 = 220 and Y = 30 + 1 * 70 = 100, so the editor stands at 118.
  for (Integer I = 0; I < 6; ++I) {
    const Integer X = 20 + (I % 3) * 200, Y = 30 + (I / 3) * 70;
    FMarginLabels[I] = NewDialogLabel(tsMargins, X, Y);
    *Margins[I] = NewNumberEdit(tsMargins, X, Y + 18, 1);
  }
  // Header and footer.
  spFont = NewInsertButton(tsHeaderFooter, 12, [this](TObject* S) { spFontClick(S); });
  // The handlers capture the dialog itself. That holds because the buttons are owned by the dialog
  // and go with it.
  spInsertPageNo = NewInsertButton(tsHeaderFooter, 60, [this](TObject* S) { spInsertPageNoClick(S); });
  spInsertPages = NewInsertButton(tsHeaderFooter, 100, [this](TObject* S) { spInsertPagesClick(S); });
  spInsertDate = NewInsertButton(tsHeaderFooter, 140, [this](TObject* S) { spInsertDateClick(S); });
  spInsertShortDate = NewInsertButton(tsHeaderFooter, 180, [this](TObject* S) { spInsertShortDateClick(S); });
  spInsertLongDate = NewInsertButton(tsHeaderFooter, 220, [this](TObject* S) { spInsertLongDateClick(S); });
  spInsertTime = NewInsertButton(tsHeaderFooter, 260, [this](TObject* S) { spInsertTimeClick(S); });
  Label6 = NewDialogLabel(tsHeaderFooter, 12, 38);
  Label7 = NewDialogLabel(tsHeaderFooter, 12, 168);
  TDBRichEditEh** Edits[] = {&reHeaderLeft, &reHeaderCenter, &reHeaderRight,
                             &reFooterLeft, &reFooterCenter, &reFooterRight};
  // The first three editors make the header row and the last three the footer row. I = 4 is the
  // footer's centre: X = 12 + 198 = 210, the label at 186 and the editor at 202. The editors are
  // 190 wide, which leaves 8 pixels between them.
  for (Integer I = 0; I < 6; ++I) {
    const Integer X = 12 + (I % 3) * 198, Y = (I < 3 ? 56 : 186);
    FHeaderFooterLabels[I] = NewDialogLabel(tsHeaderFooter, X, Y);
    *Edits[I] = NewHeaderEdit(tsHeaderFooter, X, Y + 16);
  }
  FontDialog1 = new TFontDialog(this);
  bOk = new TButton(this);
  bOk->SetParent(this);
  bOk->SetBounds(468, 348, 75, 25);
  bOk->SetDefault(true);
  // The modal result of the clicked button ends ShowModal and becomes its answer;
  // ExecutePageSetupDialog writes the settings back for mrOk alone.
  bOk->SetModalResult(mrOk);
  bCancel = new TButton(this);
  bCancel->SetParent(this);
  bCancel->SetBounds(553, 348, 75, 25);
  bCancel->SetCancel(true);
  bCancel->SetModalResult(mrCancel);
  // The sheets beside the orientation buttons.
  Image1 = NewOrientationImage(tsPage, 24, 28, 26, 36, [this](TObject* S) { Image1Click(S); });
  Image2 = NewOrientationImage(tsPage, 254, 28, 36, 26, [this](TObject* S) { Image2Click(S); });
  // A radio button is wider than its caption by its box and gap.
  rdAdjustCaptionDelta = 24;
  rbFitCaptionDelta = 24;
  // Both caption deltas must be set by now, as they go into the radio button widths calculated
  // there.
  UpdateLanguageTexts();
  pcPageSetup->SetActivePageIndex(0);
}

// Can be called again when the language changes. The positions are worked out from the left edges
// of rdAdjust and rbFit, which stay where the constructor put them, so repeated calls do not make
// the controls drift.
void TfSpreadGridsPrintPageSetupDialogEh::UpdateLanguageTexts()
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  SetCaption(T->PrintPageSetupDialog_Caption());
  tsPage->SetCaption(T->PrintPageSetupDialog_Page());
  tsMargins->SetCaption(T->PrintPageSetupDialog_Margins());
  tsHeaderFooter->SetCaption(T->PrintPageSetupDialog_HeaderFooter());
  Label1->SetCaption(T->PrintPageSetupDialog_Orientation());
  Label2->SetCaption(T->PrintPageSetupDialog_Scaling());
  rbPortrait->SetCaption(T->PrintPageSetupDialog_Portrait());
  rbLandscape->SetCaption(T->PrintPageSetupDialog_Landscape());
  rdAdjust->SetCaption(T->PrintPageSetupDialog_AdjustTo());
  lPerNormalSize->SetCaption(T->PrintPageSetupDialog_PrNormalSize());
  rbFit->SetCaption(T->PrintPageSetupDialog_FitTo());
  lPagesWideBy->SetCaption(T->PrintPageSetupDialog_PageWideBy());
  lTall->SetCaption(T->PrintPageSetupDialog_tall());
  // Same order as the Margins array in the constructor: left, top, bottom, right, header, footer.
  // Changing one without the other puts captions over the wrong editors.
  const String MarginTexts[] = {T->PrintPageSetupDialog_Left(),   T->PrintPageSetupDialog_Top(),
                                T->PrintPageSetupDialog_Bottom(), T->PrintPageSetupDialog_Right(),
                                T->PrintPageSetupDialog_Header(), T->PrintPageSetupDialog_Footer()};
  for (Integer I = 0; I < 6; ++I)
    FMarginLabels[I]->SetCaption(MarginTexts[I]);
  // Each entry holds the button, then its short caption and its longer hint. A new insert button
  // needs an entry here, or it stays blank.
  const std::pair<TSpeedButton*, std::pair<String, String>> Buttons[] = {
      {spFont, {T->PrintPageSetupDialog_FontAbr(), T->PrintPageSetupDialog_ChangeFont()}},
      {spInsertPageNo, {T->PrintPageSetupDialog_InsertPageNo_Abr(), T->PrintPageSetupDialog_InsertPageNo_Hint()}},
      {spInsertPages, {T->PrintPageSetupDialog_InsertPages_Abr(), T->PrintPageSetupDialog_InsertPages_Hint()}},
      {spInsertDate, {T->PrintPageSetupDialog_InsertDate_Abr(), T->PrintPageSetupDialog_InsertDate_Hint()}},
      {spInsertShortDate, {T->PrintPageSetupDialog_InsertShortDate_Abr(), T->PrintPageSetupDialog_InsertShortDate_Hint()}},
      {spInsertLongDate, {T->PrintPageSetupDialog_InsertLongDate_Abr(), T->PrintPageSetupDialog_InsertLongDate_Hint()}},
      {spInsertTime, {T->PrintPageSetupDialog_InsertTime_Abr(), T->PrintPageSetupDialog_InsertTime_Hint()}}};
  for (const auto& [Button, Texts] : Buttons) {
    Button->SetCaption(Texts.first);
    Button->SetHint(Texts.second);
    Button->SetShowHint(true);
  }
  Label6->SetCaption(T->PrintPageSetupDialog_PageHeader());
  Label7->SetCaption(T->PrintPageSetupDialog_PageFooter());
  // Header and footer share these three texts: label 4 takes Positions[4 % 3], the centre, which
  // matches the order of the editors in the constructor.
  const String Positions[] = {T->PrintPageSetupDialog_Left(), T->PrintPageSetupDialog_Center(),
                              T->PrintPageSetupDialog_Right()};
  for (Integer I = 0; I < 6; ++I)
    FHeaderFooterLabels[I]->SetCaption(Positions[I % 3]);
  bOk->SetCaption(T->OKButtonEh());
  bCancel->SetCaption(T->CancelButtonEh());
  // The editors follow the captions' lengths.
  TBitmap Measure(1, 1);
  TCanvas* C = Measure.Canvas();
  C->Font()->Assign(Font());
  // These positions replace the provisional ones from the constructor. With a caption 60 pixels
  // wide, rdAdjust becomes 60 + 24 = 84 wide; from its left edge at 20 that puts neScale at 104
  // and, the editor being 60 wide, the label after it at 104 + 60 + 6 = 170.
  rdAdjust->SetWidth(C->TextWidth(rdAdjust->Caption()) + rdAdjustCaptionDelta);
  neScale->SetLeft(rdAdjust->Left() + rdAdjust->Width());
  lPerNormalSize->SetLeft(neScale->Left() + neScale->Width() + 6);
  rbFit->SetWidth(C->TextWidth(rbFit->Caption()) + rbFitCaptionDelta);
  neFitToWide->SetLeft(rbFit->Left() + rbFit->Width());
  lPagesWideBy->SetLeft(neFitToWide->Left() + neFitToWide->Width() + 6);
  // The chain goes from left to right, each control placed from the one before it, so these
  // statements cannot be reordered.
  neFitToTall->SetLeft(lPagesWideBy->Left() + C->TextWidth(lPagesWideBy->Caption()) + 14);
  lTall->SetLeft(neFitToTall->Left() + neFitToTall->Width() + 6);
}

// Compares the form's active control with the six header and footer editors. During a click on a
// speed button the editor is still the active control, which is how the button finds its target.
TDBRichEditEh* TfSpreadGridsPrintPageSetupDialogEh::FocusedRichEdit() const
{
  TWinControl* Active = ActiveControl();
  for (TDBRichEditEh* E : {reHeaderLeft, reHeaderCenter, reHeaderRight, reFooterLeft, reFooterCenter, reFooterRight})
    if (Active == E)
      return E;
  return nullptr;
}

// Replaces the selected text with the macro, or inserts it at the caret when nothing is selected.
// Without a focused editor the click does nothing.
void TfSpreadGridsPrintPageSetupDialogEh::InsertMacro(const char* Macro)
{
  if (TDBRichEditEh* E = FocusedRichEdit())
    E->SetSelText(QString::fromLatin1(Macro));
}

// The macros go in as literal text and are stored with the rest of the header or footer; the
// dialog does not expand them.
void TfSpreadGridsPrintPageSetupDialogEh::spInsertPageNoClick(TObject*) { InsertMacro("&[Page]"); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertPagesClick(TObject*) { InsertMacro("&[Pages]"); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertDateClick(TObject*) { InsertMacro("&[Date]"); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertShortDateClick(TObject*) { InsertMacro("&[ShortDate]"); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertLongDateClick(TObject*) { InsertMacro("&[LongDate]"); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertTimeClick(TObject*) { InsertMacro("&[Time]"); }

// Starts the font dialog from the formatting of the selection, so that confirming it unchanged
// keeps a uniformly formatted text as it was.
void TfSpreadGridsPrintPageSetupDialogEh::spFontClick(TObject*)
{
  TDBRichEditEh* E = FocusedRichEdit();
  if (!E)
    return;
  TTextAttributes* A = E->SelAttributes();
  FontDialog1->Font()->SetName(A->Name());
  FontDialog1->Font()->SetSize(A->Size());
  FontDialog1->Font()->SetStyle(A->Style());
  FontDialog1->Font()->SetColor(A->Color());
  if (!FontDialog1->Execute())
    return;
  // All four attributes are written, whether changed or not, so a selection of mixed formatting
  // becomes uniform after OK.
  A->SetName(FontDialog1->Font()->Name());
  A->SetSize(FontDialog1->Font()->Size());
  A->SetStyle(FontDialog1->Font()->Style());
  A->SetColor(FontDialog1->Font()->Color());
}

void TfSpreadGridsPrintPageSetupDialogEh::Image1Click(TObject*) { rbPortrait->SetChecked(true); }
void TfSpreadGridsPrintPageSetupDialogEh::Image2Click(TObject*) { rbLandscape->SetChecked(true); }

namespace {

// Rounds to what a margin editor can show, for example 12.34 to 123.4, then 123, then 12.3.
// Loading and storing must both use it, as storing compares the editor with the rounded value.
double OneDecimal(Currency Value) { return std::round(Value.ToDouble() * 10) / 10; }

// The alignment belongs to the position, not to the stored text: it is applied to the whole text
// after loading and overrides what the text brought along.
void LoadRichEdit(TDBRichEditEh* Edit, const String& Text, TAlignment Alignment)
{
  LoadRichTextEh(Edit, Text);
  Edit->SelectAll();
  Edit->Paragraph()->SetAlignment(Alignment);
  // Drops the selection made for the alignment; otherwise the first macro inserted would replace
  // the whole text.
  Edit->SetSelStart(0);
}

// The editor's rich text; an editor emptied by the user clears the text even
// when formatting remains in it.
String StoredRichText(TDBRichEditEh* Edit)
{
  if (Edit->Lines()->Text().trimmed().isEmpty())
    return String();
  return RichTextOfEh(Edit);
}

} // namespace

// PrintService must not be null, as it is used without a check. The dialog is created anew for
// every call, so nothing typed before a Cancel comes back the next time.
bool ExecutePageSetupDialog(TBasePrintServiceComponentEh* PrintService)
{
  // Application is the formal owner, but the unique_ptr destroys the dialog on both returns and on
  // an exception.
  std::unique_ptr<TfSpreadGridsPrintPageSetupDialogEh> Owned(new TfSpreadGridsPrintPageSetupDialogEh(Application));
  TfSpreadGridsPrintPageSetupDialogEh* D = Owned.get();
  D->pcPageSetup->SetActivePageIndex(0);
  TBasePrintServiceComponentEh* S = PrintService;
  (S->Orientation() == poPortrait ? D->rbPortrait : D->rbLandscape)->SetChecked(true);
  (S->ScalingMode() == smAdjustToScaleEh ? D->rdAdjust : D->rbFit)->SetChecked(true);
  D->neScale->SetValue(S->Scale());
  D->neFitToWide->SetValue(S->FitToPagesWide());
  D->neFitToTall->SetValue(S->FitToPagesTall());
  TPageMarginsEh* M = S->PageMargins();
  D->neLeftMargin->SetValue(OneDecimal(M->CurRegionalMetricLeft()));
  D->neTopMargin->SetValue(OneDecimal(M->CurRegionalMetricTop()));
  D->neBottomMargin->SetValue(OneDecimal(M->CurRegionalMetricBottom()));
  D->neRightMargin->SetValue(OneDecimal(M->CurRegionalMetricRight()));
  D->neHeader->SetValue(OneDecimal(M->CurRegionalMetricHeader()));
  D->neFooter->SetValue(OneDecimal(M->CurRegionalMetricFooter()));
  TPageColontitleEh* H = S->PageHeader();
  TPageColontitleEh* F = S->PageFooter();
  LoadRichEdit(D->reHeaderLeft, H->LeftText(), taLeftJustify);
  LoadRichEdit(D->reHeaderCenter, H->CenterText(), taCenter);
  LoadRichEdit(D->reHeaderRight, H->RightText(), taRightJustify);
  LoadRichEdit(D->reFooterLeft, F->LeftText(), taLeftJustify);
  LoadRichEdit(D->reFooterCenter, F->CenterText(), taCenter);
  LoadRichEdit(D->reFooterRight, F->RightText(), taRightJustify);
  // Nothing has been written to the service up to here, so leaving the dialog any other way than
  // by OK keeps its settings untouched.
  if (D->ShowModal() != mrOk)
    return false;
  S->SetOrientation(D->rbPortrait->Checked() ? poPortrait : poLandscape);
  S->SetScalingMode(D->rdAdjust->Checked() ? smAdjustToScaleEh : smFitToPagesEh);
  S->SetScale(Integer(std::lround(NumberOf(D->neScale))));
  S->SetFitToPagesWide(Integer(std::lround(NumberOf(D->neFitToWide))));
  S->SetFitToPagesTall(Integer(std::lround(NumberOf(D->neFitToTall))));
  // A margin the user left as shown keeps its exact value: the one decimal
  // shown would otherwise move it on every confirmation.
  const auto Store = [](TDBNumberEditEh* Edit, Currency Shown, auto Setter) {
    // A stored 12.34 is shown as 12.3. Left alone, the difference is 0 and 12.34 stays; typing
    // 12.5 gives a difference of 0.2 and 12.5 is stored. The tolerance of 1e-9 absorbs
    // floating-point noise and lies far below the editors' step of 0.1.
    const double Value = NumberOf(Edit);
    if (std::abs(Value - OneDecimal(Shown)) > 1e-9)
      Setter(Currency(Value));
  };
  // The getter is read a second time as the value that was shown, so the margins must not be
  // written between loading the editors and this point.
  Store(D->neLeftMargin, M->CurRegionalMetricLeft(), [M](Currency V) { M->SetCurRegionalMetricLeft(V); });
  Store(D->neTopMargin, M->CurRegionalMetricTop(), [M](Currency V) { M->SetCurRegionalMetricTop(V); });
  Store(D->neBottomMargin, M->CurRegionalMetricBottom(), [M](Currency V) { M->SetCurRegionalMetricBottom(V); });
  Store(D->neRightMargin, M->CurRegionalMetricRight(), [M](Currency V) { M->SetCurRegionalMetricRight(V); });
  Store(D->neHeader, M->CurRegionalMetricHeader(), [M](Currency V) { M->SetCurRegionalMetricHeader(V); });
  Store(D->neFooter, M->CurRegionalMetricFooter(), [M](Currency V) { M->SetCurRegionalMetricFooter(V); });
  H->SetLeftText(StoredRichText(D->reHeaderLeft));
  H->SetCenterText(StoredRichText(D->reHeaderCenter));
  H->SetRightText(StoredRichText(D->reHeaderRight));
  F->SetLeftText(StoredRichText(D->reFooterLeft));
  F->SetCenterText(StoredRichText(D->reFooterCenter));
  F->SetRightText(StoredRichText(D->reFooterRight));
  return true;
}
