// PrintUtilsEh.cpp: page metrics and mapping, headers and footers with page
// macros, paging a table of cells across and down, fitting it to pages,
// rich text before and after the grid, and cell borders.
#include "gridlib/printing/PrintUtilsEh.h"

#include "gridlib/foundation/DynVarsEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/printing/PrViewEh.h"
#include "gridlib/printing/PrvFrmEh.h"
#include "platform/gui/ComCtrlsRichEdit.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Rich edit format ranges are measured in twips, so device units become twips through MulDiv with
// this and the resolution: 300 units at 600 dpi are 720 twips.
constexpr Integer TwipsPerInchEh = 1440;

// Rounds to the nearest integer, ties to even.
Integer RoundEvenEh(double Value) { return Integer(std::nearbyint(Value)); }

} // namespace

// Fills the edit from either RTF or plain text, told apart by the opening characters alone. Text
// that merely contains RTF further in is taken as plain.
void LoadRichTextEh(TCustomRichEdit* Edit, const String& Text)
{
  if (Text.startsWith(QLatin1String("{\\rtf")) || Text.startsWith(QLatin1String("{urtf"))) {
    // RTF written by hand may hold characters beyond a byte: they become
    // the format's own Unicode escapes rather than question marks.
    AnsiString Bytes;
    // A lower bound on the size: an escape takes several bytes, and the buffer grows as needed.
    Bytes.reserve(Text.size());
    for (const QChar C : Text) {
      if (C.unicode() < 0x100)
        Bytes.append(char(C.unicode()));
      else
        Bytes.append("\\u" + QByteArray::number(qint16(C.unicode())) + "?");
    }
    Edit->SetRtfText(Bytes);
    return;
  }
  // Plain text replaces whatever the edit held before, which matters because the print service
  // uses one edit for many texts.
  Edit->Clear();
  Edit->Lines()->SetText(Text);
}

// Latin-1 maps each byte to the character of the same code, so the RTF bytes survive in a String
// and LoadRichTextEh can turn them back into the same bytes.
String RichTextOfEh(const TCustomRichEdit* Edit) { return QString::fromLatin1(Edit->RtfText()); }

bool RegionalMetricIsCentimetreEh()
{
  return LocaleUsesMetricSystem();
}

// ---------------------------------------------------------------------------
// TPageMarginsEh

void TPageMarginsEh::Assign(TPersistent* Source)
{
  // A null source or one of another class fails the cast and is left to TPersistent; the margins
  // here are not touched by this method then.
  auto* M = dynamic_cast<TPageMarginsEh*>(Source);
  if (!M) {
    TPersistent::Assign(Source);
    return;
  }
  FBottom = M->FBottom;
  FFooter = M->FFooter;
  FHeader = M->FHeader;
  FLeft = M->FLeft;
  FRight = M->FRight;
  FTop = M->FTop;
}

Currency TPageMarginsEh::ToRegional(Currency Inches)
{
  // Margins are kept in inches and converted just for the user: 0.75 inch is given as 1.905 where
  // the locale is metric, and as 0.75 elsewhere. FromRegional is the way back.
  return RegionalMetricIsCentimetreEh() ? Currency(Inches.ToDouble() * 2.54) : Inches;
}

Currency TPageMarginsEh::FromRegional(Currency Value)
{
  return RegionalMetricIsCentimetreEh() ? Currency(Value.ToDouble() / 2.54) : Value;
}

// ---------------------------------------------------------------------------
// TPageColontitleEh

String AlignedRichTextEh(const String& Text, TAlignment Alignment)
{
  // A temporary edit does the work: the text is loaded, the alignment is set on the whole
  // selection, and the result is read back. Alignments the paragraphs had before are overridden,
  // and plain text comes back as RTF.
  TRichEdit Edit(nullptr);
  LoadRichTextEh(&Edit, Text);
  Edit.SelectAll();
  Edit.Paragraph()->SetAlignment(Alignment);
  return RichTextOfEh(&Edit);
}

void TPageColontitleEh::Assign(TPersistent* Source)
{
  auto* C = dynamic_cast<TPageColontitleEh*>(Source);
  if (!C) {
    TPersistent::Assign(Source);
    return;
  }
  // The texts are copied as stored, already aligned RTF, so they need no second pass through
  // SetText.
  FLineType = C->FLineType;
  FLeftText = C->FLeftText;
  FCenterText = C->FCenterText;
  FRightText = C->FRightText;
}

void TPageColontitleEh::SetText(String& Field, const String& Value, TAlignment Alignment)
{
  // The comparison is with the stored RTF, so writing back a value that was read changes nothing,
  // while plain text is converted again each time it is set.
  if (Value == Field)
    return;
  // An empty value stays empty instead of becoming an RTF shell with no text in it;
  // PrintColontitle relies on that to skip unused parts.
  Field = Value.isEmpty() ? Value : AlignedRichTextEh(Value, Alignment);
}

// ---------------------------------------------------------------------------
// TBasePrintServiceComponentEh

TPageSetupDialogProcEh& PageSetupDialogProcEh()
{
  // A static inside the function is built on first use, so the hook can be set from another unit's
  // static initialisation. Until it is set it is empty, and ShowPageSetupDialog does nothing.
  static TPageSetupDialogProcEh Proc;
  return Proc;
}

TBasePrintServiceComponentEh::TBasePrintServiceComponentEh(TComponent* AOwner)
    : TComponent(AOwner), FPageFooter(std::make_unique<TPageColontitleEh>()),
      FPageHeader(std::make_unique<TPageColontitleEh>()), FPageMargins(std::make_unique<TPageMarginsEh>()),
      FSubstitutionVars(std::make_unique<TDynVarsEh>(this))
{
}

TBasePrintServiceComponentEh::~TBasePrintServiceComponentEh() = default;

void TBasePrintServiceComponentEh::Print() { PrintTo(SharedVirtualPrinter()); }

// The preview runs the same PrintTo as real printing, with another TVirtualPrinter as the target.
// Layout and drawing therefore share one path, and a change to it affects both.
void TBasePrintServiceComponentEh::Preview() { PrintTo(InitPreviewPrinter()); }

TPrinterPreview* TBasePrintServiceComponentEh::InitPreviewPrinter() { return SharedPrinterPreview(); }

void TBasePrintServiceComponentEh::PrintTo(TVirtualPrinter* VPrinter)
{
  // FPrinter has to be set before anything else, as the later steps take metrics, canvas and page
  // number from it. The orientation goes in before BeginDoc opens the document, because the page
  // sizes measured afterwards depend on it.
  FPrinter = VPrinter;
  FPrinter->SetOrientation(FOrientation);
  StartPrint();
  try {
    // The document is already open here, so PrepareToPrint has a canvas to measure text on. It
    // also runs after OnBeforePrint, which means settings changed in that handler still count for
    // the layout.
    PrepareToPrint();
    PrintPages();
    FinishPrint();
  } catch (...) {
    // A print that failed midway leaves no half a document behind.
    if (FPrinter->Printing())
      FPrinter->Abort();
    // Abort need not end the document: in TPrinterPreview it just raises a flag and Printing()
    // stays true, so EndDoc must close it. If Abort did end the job, this second test is false and
    // EndDoc is skipped.
    if (FPrinter->Printing())
      FPrinter->EndDoc();
    FSubstituteRichEdit.reset();
    throw;
  }
  // The edit used for macros and headers lives for one print. Both ways out drop it, and
  // SubstituteRichEdit makes a new one when next asked.
  FSubstituteRichEdit.reset();
}

void TBasePrintServiceComponentEh::StartPrint()
{
  // The page events need an open page, so BeginDoc comes first. OnBeforePrintPage for page one is
  // raised here, and for later pages in StartNewPage.
  FPrinter->BeginDoc();
  if (OnBeforePrint && !RaiseEvent(this, OnBeforePrint, this))
    return;
  if (OnBeforePrintPage)
    RaiseEvent(this, OnBeforePrintPage, this);
}

void TBasePrintServiceComponentEh::StartNewPage()
{
  // The content event runs while the scaled mapping of the data area still holds. The mapping is
  // reset before OnAfterPrintPage, so that handler, like OnBeforePrintPage, works in unscaled page
  // coordinates.
  if (OnAfterPrintPageContent && !RaiseEvent(this, OnAfterPrintPageContent, this))
    return;
  RestorePageMapping();
  if (OnAfterPrintPage && !RaiseEvent(this, OnAfterPrintPage, this))
    return;
  // The canvas may be another one after this call, so pens, brushes and mapping have to be set up
  // again; BeginPageContent does that for the content.
  FPrinter->NewPage();
  if (OnBeforePrintPage)
    RaiseEvent(this, OnBeforePrintPage, this);
}

void TBasePrintServiceComponentEh::FinishPrint()
{
  // Closes the last page with the same events in the same order as StartNewPage, then raises
  // OnAfterPrint while the document is still open.
  if (OnAfterPrintPageContent && !RaiseEvent(this, OnAfterPrintPageContent, this))
    return;
  RestorePageMapping();
  if (OnAfterPrintPage && !RaiseEvent(this, OnAfterPrintPage, this))
    return;
  if (OnAfterPrint && !RaiseEvent(this, OnAfterPrint, this))
    return;
  FPrinter->EndDoc();
}

void TBasePrintServiceComponentEh::PrepareToPrint() { InitPageMetrics(); }

void TBasePrintServiceComponentEh::PrintPageColontitles()
{
  PrintPageHeader();
  PrintPageFooter();
}

void TBasePrintServiceComponentEh::InitPageMetrics()
{
  // The unprintable border is taken as equal on both sides. With a sheet 5100 units wide and 4900
  // printable, the offset is 100. Device coordinates start at the printable area, so margins
  // measured from the paper's edge are reduced by it.
  FPrnPhysOffSetX = (FPrinter->FullPageWidth() - FPrinter->PageWidth()) / 2;
  FPrnPhysOffSetY = (FPrinter->FullPageHeight() - FPrinter->PageHeight()) / 2;
  TCanvas* Control = GetControlCanvas();
  // The grid's sizes are in pixels of its own canvas, so its resolution is needed to scale them.
  // Without a canvas the screen's value stands in.
  FLogPelsXOnControl = Control ? GetDeviceCaps(Control->Handle(), LOGPIXELSX) : ScreenPixelsPerInch;
  FLogPelsYOnControl = Control ? GetDeviceCaps(Control->Handle(), LOGPIXELSY) : ScreenPixelsPerInch;
  // A control without a window yet measures as the screen does.
  if (FLogPelsXOnControl <= 0)
    FLogPelsXOnControl = ScreenPixelsPerInch;
  if (FLogPelsYOnControl <= 0)
    FLogPelsYOnControl = ScreenPixelsPerInch;
  // At least 1, because these values are divisors in the scale and in the twips conversions.
  FLogPelsXOnPrinter = std::max(FPrinter->PixelsPerInchX(), 1);
  FLogPelsYOnPrinter = std::max(FPrinter->PixelsPerInchY(), 1);
  // A control at 96 dpi and a printer at 600 dpi give 6.25, so a column 64 pixels wide becomes 400
  // printer units.
  FScaleX = double(std::max(FLogPelsXOnPrinter, FLogPelsXOnControl)) / std::min(FLogPelsXOnPrinter, FLogPelsXOnControl);
  FScaleY = double(std::max(FLogPelsYOnPrinter, FLogPelsYOnControl)) / std::min(FLogPelsYOnPrinter, FLogPelsYOnControl);
  const TPageMarginsEh& M = *FPageMargins;
  // With 600 dpi, an offset of 100 and a margin of 0.7 inch, the left edge is 420 - 100 = 320.
  FPhysDataPrintRec.Left = RoundEvenEh(FLogPelsXOnPrinter * M.Left().ToDouble()) - FPrnPhysOffSetX;
  FPhysDataPrintRec.Top = RoundEvenEh(FLogPelsYOnPrinter * M.Top().ToDouble()) - FPrnPhysOffSetY;
  // The paper's right edge lies at PageWidth plus one offset. For a printable width of 4900, an
  // offset of 100 and a margin of 0.7 inch at 600 dpi the result is 4900 + 100 - 420 = 4580.
  FPhysDataPrintRec.Right =
      FPrinter->PageWidth() + FPrnPhysOffSetX - RoundEvenEh(FLogPelsXOnPrinter * M.Right().ToDouble());
  FPhysDataPrintRec.Bottom =
      FPrinter->PageHeight() + FPrnPhysOffSetY - RoundEvenEh(FLogPelsYOnPrinter * M.Bottom().ToDouble());
  // The mean of both resolutions divided by 72, so a grid line is about a point thick: (600 + 600)
  // / 144 gives 8 units.
  FPenW = (FLogPelsXOnPrinter + FLogPelsYOnPrinter) / 144;
}

void TBasePrintServiceComponentEh::InitPageData()
{
  // Maps logical units so that (0, 0) is the top left corner of the data area and the print scale
  // is applied by the device context. Code that draws content can then work in unscaled sizes.
  const HDC DC = Canvas()->Handle();
  const Integer W = FPhysDataPrintRec.Width(), H = FPhysDataPrintRec.Height();
  // Margins wider than the paper would give an empty or negative area, for which no extents or
  // page breaks make sense.
  if (W <= 0 || H <= 0)
    throw Exception(QStringLiteral("The page margins leave no room to print on"));
  SetMapMode(DC, MM_ANISOTROPIC);
  SetWindowOrgEx(DC, 0, 0);
  SetViewportOrgEx(DC, FPhysDataPrintRec.Left, FPhysDataPrintRec.Top);
  // At 100 percent the logical area equals the physical one; the other branch enlarges it below.
  FLogDataPrintRec = TRect(0, 0, W, H);
  if (FPrintDataScale == 100) {
    SetWindowExtEx(DC, 1, 1);
    SetViewportExtEx(DC, 1, 1);
    return;
  }
  if (FPrintDataScale == 0)
    throw Exception(QStringLiteral(
        "procedure TBasePrintGridComponent.InitPageData - PrintParams.Scale can not be zero"));
  // The ratio of the extents is the scale. At 50 percent an area 4000 units wide gets a window of
  // 400000 and a viewport of 200000, so two logical units make one device unit.
  SetWindowExtEx(DC, W * 100, H * 100);
  SetViewportExtEx(DC, W * FPrintDataScale, H * FPrintDataScale);
  // The logical page grows as the scale shrinks: 4000 units at 50 percent hold 8000 logical units.
  // CalcPageLayout breaks pages against this size, which is how a smaller scale fits more cells.
  FLogDataPrintRec.Right = RoundEvenEh(W * 100.0 / FPrintDataScale);
  FLogDataPrintRec.Bottom = RoundEvenEh(H * 100.0 / FPrintDataScale);
}

void TBasePrintServiceComponentEh::RestorePageMapping()
{
  const HDC DC = Canvas() ? Canvas()->Handle() : nullptr;
  if (!DC)
    return;
  // Back to one logical unit per device unit with the origin at the printable corner. Headers,
  // footers and the page events depend on this.
  SetMapMode(DC, MM_ANISOTROPIC);
  SetWindowOrgEx(DC, 0, 0);
  SetViewportOrgEx(DC, 0, 0);
  SetWindowExtEx(DC, 1, 1);
  SetViewportExtEx(DC, 1, 1);
}

TColor TBasePrintServiceComponentEh::MapPrintColor(TColor Color) const
{
  // Called at the moment of drawing, so the grid's own colours stay as they are. Under
  // pcsBlackAndWhiteEh the colour passed in has no influence on the result.
  switch (FColorSchema) {
  case pcsAdaptedColorEh: return GrayColorOfEh(ColorToRGB(Color));
  case pcsBlackAndWhiteEh: return clBlack;
  default: return Color;
  }
}

void TBasePrintServiceComponentEh::InitMacroValues()
{
  // The time is read once for a print, so every page shows the same date and time even if printing
  // runs past midnight.
  const TDateTime Today = Now();
  // The index matches the order of PageMacroNames, and entries 1 and 2 hold the same short date.
  // Entry 0, the page number, is filled in ReplaceMacros because it changes from page to page.
  MacroValues[1] = DateToStr(Today);
  MacroValues[2] = DateToStr(Today);
  MacroValues[3] = FormatDateTime(FormatSettings.LongDateFormat, Today);
  MacroValues[4] = TimeToStr(Today);
  // FPageCount must be final by now, which is why PrepareToPrint calls this after CalcPageLayout.
  MacroValues[5] = IntToStr(FPageCount);
}

// A new name needs a value at the same index in MacroValues and a higher loop limit in
// ReplaceMacros. The closing bracket is part of the name, so "&[Page]" does not match inside
// "&[Pages]".
static const char* const PageMacroNames[] = {"&[Page]", "&[ShortDate]", "&[Date]", "&[LongDate]", "&[Time]",
                                             "&[Pages]"};

String TBasePrintServiceComponentEh::ReplaceMacros(const String& RichText)
{
  MacroValues[0] = IntToStr(FPrinter ? FPrinter->PageNumber() : 0);
  std::vector<std::pair<String, String>> Pairs;
  for (Integer I = 0; I < 6; ++I)
    Pairs.emplace_back(QString::fromLatin1(PageMacroNames[I]), MacroValues[I]);
  return ReplaceInRichText(RichText, Pairs);
}

TCustomRichEdit* TBasePrintServiceComponentEh::SubstituteRichEdit()
{
  if (!FSubstituteRichEdit)
    FSubstituteRichEdit = std::make_unique<TRichEdit>(nullptr);
  return FSubstituteRichEdit.get();
}

// The search goes on after each inserted value, so that a value holding its
// own name is not replaced again and again.
String TBasePrintServiceComponentEh::ReplaceInRichText(const String& RichText,
                                                        const std::vector<std::pair<String, String>>& Pairs)
{
  // The shared edit is loaded anew on each call, and the result is a separate string. The caller
  // may therefore load the same edit again, as DrawRichTextInRect does with the text it gets from
  // ReplaceMacros.
  TCustomRichEdit* Edit = SubstituteRichEdit();
  LoadRichTextEh(Edit, RichText);
  // Pairs are applied one after another over the whole text, so a value put in by an earlier pair
  // is searched for the names of the later ones.
  for (const auto& [Name, Value] : Pairs) {
    // An empty name marks no place in the text, so the pair is passed over.
    if (Name.isEmpty())
      continue;
    Integer From = 0;
    for (;;) {
      const Integer At = Edit->FindText(Name, From, -1, {});
      if (At < 0)
        break;
      // Replacing through the selection changes the characters inside the document rather than in
      // its RTF source, where formatting codes could split a name.
      Edit->SetSelStart(At);
      Edit->SetSelLength(Name.size());
      Edit->SetSelText(Value);
      From = At + Integer(Value.size());
    }
  }
  return RichTextOfEh(Edit);
}

void TBasePrintServiceComponentEh::DrawRichTextInRect(const String& RichText, const TRect& Rect)
{
  if (RichText.isEmpty() || Rect.Width() <= 0 || Rect.Height() <= 0)
    return;
  TCustomRichEdit* Edit = SubstituteRichEdit();
  LoadRichTextEh(Edit, RichText);
  const HDC DC = Canvas()->Handle();
  // The resolution is read from the device context being drawn on, since the rectangle is in its
  // units.
  const Integer DpiX = std::max(GetDeviceCaps(DC, LOGPIXELSX), 1), DpiY = std::max(GetDeviceCaps(DC, LOGPIXELSY), 1);
  TFormatRange Range;
  Range.hdc = DC;
  Range.hdcTarget = DC;
  Range.rc = TRect(MulDiv(Rect.Left, TwipsPerInchEh, DpiX), MulDiv(Rect.Top, TwipsPerInchEh, DpiY),
                   MulDiv(Rect.Right, TwipsPerInchEh, DpiX), MulDiv(Rect.Bottom, TwipsPerInchEh, DpiY));
  Range.rcPage = Range.rc;
  // From the first character to the end. The text gets one call and the returned position is not
  // used, so lines that do not fit the rectangle are left out rather than carried to another page.
  Range.chrg = {0, -1};
  Edit->FormatRange(&Range, true);
  // A null range makes the rich edit drop what it cached for this device; the next text may go to
  // another canvas.
  Edit->FormatRange(nullptr, false);
}

void TBasePrintServiceComponentEh::PrintPageHeader()
{
  // The header fills the strip from the header margin down to the data area. At 600 dpi with an
  // offset of 100, margins of 0.3 and 0.75 inch give 80 to 350. If the header margin is not
  // smaller than the top margin, the strip has no height and DrawRichTextInRect prints nothing.
  TRect R(FPhysDataPrintRec.Left, RoundEvenEh(FLogPelsYOnPrinter * FPageMargins->Header().ToDouble()) - FPrnPhysOffSetY,
          FPhysDataPrintRec.Right, FPhysDataPrintRec.Top);
  // The line comes first because it shrinks R, and the text must then keep to what is left.
  DrawColontitleLine(FPageHeader.get(), R, true);
  PrintColontitle(FPageHeader.get(), R);
}

void TBasePrintServiceComponentEh::PrintPageFooter()
{
  // The strip runs from the end of the data area to the footer margin. Taking one offset off the
  // full height gives the paper's bottom edge in printable coordinates.
  TRect R(FPhysDataPrintRec.Left, FPhysDataPrintRec.Bottom, FPhysDataPrintRec.Right,
          FPrinter->FullPageHeight() - RoundEvenEh(FLogPelsYOnPrinter * FPageMargins->Footer().ToDouble()) -
              FPrnPhysOffSetY);
  DrawColontitleLine(FPageFooter.get(), R, false);
  PrintColontitle(FPageFooter.get(), R);
}

void TBasePrintServiceComponentEh::DrawColontitleLine(TPageColontitleEh* Colontitle, TRect& Rect, bool IsHeader)
{
  if (Colontitle->LineType() == pcltNonEh)
    return;
  TCanvas* C = Canvas();
  const Integer OldWidth = C->Pen()->Width();
  C->Pen()->SetWidth(std::max(FLogPelsYOnPrinter / 144, 1));
  C->Pen()->SetColor(MapPrintColor(clBlack));
  // Moves the edge of Rect that faces the grid towards the text and draws there. With two lines
  // the second lies nearer the text, and Rect ends at it.
  auto Line = [&](Integer Gap) {
    if (IsHeader) {
      Rect.Bottom -= Gap;
      C->MoveTo(Rect.Left, Rect.Bottom);
      C->LineTo(Rect.Right, Rect.Bottom);
    } else {
      Rect.Top += Gap;
      C->MoveTo(Rect.Left, Rect.Top);
      C->LineTo(Rect.Right, Rect.Top);
    }
  };
  // At 600 dpi the first line stands 30 units from the data area and the second 20 units further
  // on.
  Line(FLogPelsYOnPrinter / 20);
  if (Colontitle->LineType() == pcltDoubleLineEh)
    Line(FLogPelsYOnPrinter / 30);
  C->Pen()->SetWidth(OldWidth);
}

void TBasePrintServiceComponentEh::PrintColontitle(TPageColontitleEh* Colontitle, TRect Rect)
{
  // The three parts share one rectangle and are kept apart by the alignment SetText stored in
  // their RTF; long parts can run over each other. Macros are replaced on each page, so the page
  // number is the current one.
  for (const String& Text : {Colontitle->LeftText(), Colontitle->RightText(), Colontitle->CenterText()})
    if (!Text.isEmpty())
      DrawRichTextInRect(ReplaceMacros(Text), Rect);
}

// ---------------------------------------------------------------------------
// TBaseGridPrintServiceEh

TBaseGridPrintServiceEh::TBaseGridPrintServiceEh(TComponent* AOwner) : TBasePrintServiceComponentEh(AOwner) {}

TBaseGridPrintServiceEh::~TBaseGridPrintServiceEh() = default;

TPrinterPreview* TBaseGridPrintServiceEh::InitPreviewPrinter()
{
  TPrinterPreview* P = SharedPrinterPreview();
  // The preview printer is shared, so the setup handler and its owner are set again for each
  // preview and point at the service that prints now.
  P->OnPrinterSetupDialog = [this](TObject*) { ShowPageSetupDialog(); };
  P->SetPrinterSetupOwner(this);
  return P;
}

void TBaseGridPrintServiceEh::ShowPageSetupDialog()
{
  const TPageSetupDialogProcEh& Proc = PageSetupDialogProcEh();
  // The preview is built again when the dialog procedure returns true, so the new settings show at
  // once; otherwise the recorded pages stay.
  if (Proc && Proc(this))
    Preview();
}

void TBaseGridPrintServiceEh::PrepareToPrint()
{
  // The order matters: the metrics give FScaleX and FScaleY, PrepareLayoutData needs them to fill
  // ColWidths and RowHeights, the scale is chosen from those, and CalcPageLayout needs both sizes
  // and scale.
  inherited::PrepareToPrint();
  FBeforeGridFullHeight = FBeforeGridOnPageHeight = FAfterGridFullHeight = FAfterGridOnPageHeight = 0;
  FExtraPageCount = 0;
  // Until the layout is done the text handlers measure and draw nothing.
  FPrintPageMode = ppdmLayoutDataEh;
  PrepareLayoutData();
  if (FScalingMode == smAdjustToScaleEh && FScale != 100)
    FPrintDataScale = FScale;
  else if (FScalingMode == smFitToPagesEh)
    FPrintDataScale = CalcFitToPagesScale(FFitToPagesTall, FFitToPagesWide);
  else
    FPrintDataScale = 100;
  Canvas()->Pen()->SetWidth(FPenW);
  Canvas()->Brush()->SetColor(clWhite);
  CalcPageLayout();
  FPrintPageMode = ppdmPrintDataEh;
  InitMacroValues();
}

void TBaseGridPrintServiceEh::PrintPages()
{
  // The print pass counts text overflow pages again from zero; FPageCount keeps the figure worked
  // out by the layout.
  FExtraPageCount = 0;
  PrintAllPages();
}

void TBaseGridPrintServiceEh::BeginPageContent()
{
  // Runs after the headers and footers, which need the unscaled mapping. Pen and brush are set
  // here because a new page may bring a new canvas, and the list of drawn cells is valid for a
  // single page.
  InitPageData();
  Canvas()->Pen()->SetWidth(FPenW);
  Canvas()->Brush()->SetColor(clWhite);
  FPageDrawenCells.clear();
  if (OnBeforePrintPageContent)
    RaiseEvent(this, OnBeforePrintPageContent, this);
}

// Counts the pages a run of sizes takes when no size is split. Sizes 40, 40, 40 on a length of 100
// take 2 pages; an empty list takes 1.
Integer TBaseGridPrintServiceEh::CountPages(const std::vector<Integer>& Sizes, Int64 PageLen)
{
  Integer Pages = 1;
  Int64 Sum = 0;
  for (Integer Size : Sizes) {
    Sum += Size;
    if (Sum > PageLen) {
      ++Pages;
      Sum = Size;
    }
  }
  return Pages;
}

// The largest scale up to 100 at which Sizes (plus Extra on the pages) need
// at most Pages pages of Avail units. Never 0: an empty or huge table still
// gets a scale the mapping can use.
Integer TBaseGridPrintServiceEh::FitScale(const std::vector<Integer>& Sizes, Int64 Extra, Integer Avail,
                                          Integer Pages)
{
  // 64-bit sums, since large tables in printer units multiplied by 100 can exceed an Integer.
  Int64 Total = Extra;
  for (Integer Size : Sizes)
    Total += Size;
  if (Total <= 0 || Avail <= 0)
    return 100;
  // The scale at which the total length alone would fit; the clamp keeps it within 1 to 100, so a
  // small table is not enlarged.
  Integer S = Integer(std::clamp<Int64>(Int64(Pages) * Avail * 100 / Total, 1, 100));
  // Whole rows or columns waste room at the page ends, so the scale is lowered until the count
  // fits. Three sizes of 60 on 2 pages of 100 start at 100, where 3 pages are needed, and stop at
  // 83, where a page holds 120 and two sizes share it. At 1 the search ends without a further
  // test.
  for (; S > 1; --S)
    if (CountPages(Sizes, Int64(Avail) * 100 / S) <= Pages)
      break;
  return S;
}

Integer TBaseGridPrintServiceEh::CalcFitToPagesScale(Integer PagesTall, Integer PagesWide)
{
  CalcBeforeAfterGridHeights();
  const Integer D = FPhysDataPrintRec.Height(), W = FPhysDataPrintRec.Width();
  // A page count below 1 is taken as 1.
  const Integer Tall = FitScale(RowHeights, Int64(FBeforeGridFullHeight) + FAfterGridFullHeight, D, std::max(PagesTall, 1));
  const Integer Wide = FitScale(ColWidths, 0, W, std::max(PagesWide, 1));
  // The smaller scale meets both limits: 80 for the height and 65 for the width give 65.
  return std::min(Tall, Wide);
}

void TBaseGridPrintServiceEh::CalcBeforeAfterGridHeights()
{
  FBeforeGridFullHeight = FBeforeGridOnPageHeight = FAfterGridFullHeight = FAfterGridOnPageHeight = 0;
  // The mode is forced to layout so that measuring the texts draws nothing, and put back
  // afterwards for the caller.
  const TPrintPageDataMode Mode = FPrintPageMode;
  FPrintPageMode = ppdmLayoutDataEh;
  InitPageData();
  ProcessDataBeforeGrid();
  ProcessDataAfterGrid();
  RestorePageMapping();
  FPrintPageMode = Mode;
}

void TBaseGridPrintServiceEh::CalcPageLayout()
{
  InitPageData();
  // Logical sizes, already enlarged for a scale below 100, so the unscaled column widths and row
  // heights can be compared with them.
  const Integer PW = FLogDataPrintRec.Width(), PH = FLogDataPrintRec.Height();
  // Each entry is the first column of a page; the page ends before the next entry. There is at
  // least one page even with no columns.
  PageStartCols.assign(1, 0);
  const Integer ColCount = Integer(ColWidths.size());
  Int64 Sum = 0;
  bool PageHasColumn = false;
  for (Integer I = 0; I < ColCount; ++I) {
    // For a page width of 100, widths 60, 50, 120, 30 start pages at columns 0, 1, 2 and 3: the
    // sum passes 100 at each of the last three.
    Sum += ColWidths[I];
    if (Sum <= PW) {
      PageHasColumn = true;
    } else if (PageHasColumn) {
      // The column opens the next page.
      PageStartCols.push_back(I);
      Sum = ColWidths[I];
    } else if (I + 1 < ColCount) {
      // A column wider than a page has the page to itself.
      PageStartCols.push_back(I + 1);
      Sum = 0;
    }
  }
  FBeforeGridOnPageHeight = FBeforeGridFullHeight = 0;
  // Measures the text first, as its height on its last page decides how much room the first rows
  // have.
  ProcessDataBeforeGrid();
  PageStartRows.assign(1, 0);
  Int64 Avail = PH - FBeforeGridOnPageHeight;
  Sum = 0;
  for (Integer I = 0; I < Integer(RowHeights.size()); ++I) {
    Sum += RowHeights[I];
    // The first row that does not fit below the text before the grid but
    // fits a page of its own opens the next page.
    const bool FirstBelowText = I == 0 && FBeforeGridOnPageHeight > 0 && RowHeights[I] <= PH;
    // The comparison with the last start keeps a row that already opens its page from being moved
    // on again and again.
    if (Sum > Avail && (I > PageStartRows.back() || FirstBelowText)) {
      PageStartRows.push_back(I);
      Sum = RowHeights[I];
      // Just the first grid page shares its height with the text; later ones have it all.
      Avail = PH;
    } else if (Sum > Avail) {
      // A row higher than the room left still goes on this page alone.
      Avail = PH;
    }
  }
  FAfterGridOnPageHeight = FAfterGridFullHeight = 0;
  ProcessDataAfterGrid();
  FColsPageCount = Integer(PageStartCols.size());
  FRowsPageCount = Integer(PageStartRows.size());
  // Every band of rows is printed once for each band of columns, and pages taken up by overflowing
  // text come on top: 3 row bands, 2 column bands and 1 extra page make 7.
  FPageCount = FRowsPageCount * FColsPageCount + FExtraPageCount;
  RestorePageMapping();
}

// The user's Stop in the preview reaches the print between two pages.
bool TBaseGridPrintServiceEh::PrintStopped()
{
  // Input has to be handled first, since that is what can raise the flag read on the next line.
  FPrinter->ProcessPendingInput();
  return FPrinter->Aborted();
}

void TBaseGridPrintServiceEh::PrintAllPages()
{
  PrintPageColontitles();
  BeginPageContent();
  // Long text may itself start new pages. The grid then begins below its end on the page reached
  // last, at FBeforeGridOnPageHeight.
  ProcessDataBeforeGrid();
  for (Integer RowPage = 0; RowPage < FRowsPageCount; ++RowPage) {
    // Pages go across first, then down. The first page is already open, so a new one is started
    // for all but that.
    for (Integer ColPage = 0; ColPage < FColsPageCount; ++ColPage) {
      if (RowPage > 0 || ColPage > 0) {
        // Stopping returns normally rather than by an exception, so PrintTo goes on to FinishPrint
        // and the document is closed in the usual way.
        if (PrintStopped())
          return;
        StartNewPage();
        PrintPageColontitles();
        BeginPageContent();
        // Only the first grid page has text above the grid; without this the later grids would be
        // pushed down as well.
        FBeforeGridOnPageHeight = 0;
      }
      FPageStartCol = PageStartCols[ColPage];
      // Both finish indexes are inclusive: with column starts 0 and 4, the first page ends at
      // column 3 and the last one at the last column.
      FPageFinishCol = ColPage + 1 < FColsPageCount ? PageStartCols[ColPage + 1] - 1 : Integer(ColWidths.size()) - 1;
      FPageStartRow = PageStartRows[RowPage];
      FPageFinishRow = RowPage + 1 < FRowsPageCount ? PageStartRows[RowPage + 1] - 1 : Integer(RowHeights.size()) - 1;
      PrintPageContent();
    }
  }
  if (PrintStopped())
    return;
  // Continues on the last grid page, at the height PrintPageContent left in
  // FAfterGridOnPageHeight.
  ProcessDataAfterGrid();
}

void TBaseGridPrintServiceEh::PrintPageContent()
{
  Integer W = 0, H = 0;
  for (Integer C = FPageStartCol; C <= FPageFinishCol; ++C)
    W += ColWidths[C];
  for (Integer R = FPageStartRow; R <= FPageFinishRow; ++R)
    H += RowHeights[R];
  FGridLogRect = TRect(FLogDataPrintRec.Left, FLogDataPrintRec.Top, FLogDataPrintRec.Left + W, FLogDataPrintRec.Top + H);
  if (FBeforeGridOnPageHeight > 0)
    OffsetRect(FGridLogRect, 0, FBeforeGridOnPageHeight);
  // Where the text after the grid may start, counted from the top of the data area and including
  // the text above the grid.
  FAfterGridOnPageHeight = FGridLogRect.Bottom - FLogDataPrintRec.Top;
  // The clip goes through the same mapping as the drawing, whatever the
  // scale of this print.
  const HDC DC = Canvas()->Handle();
  // The clip must hold for the cells alone. It is removed before the top and left lines are drawn,
  // because these lie just outside the grid's rectangle and would be cut off.
  const Integer Saved = SaveDC(DC);
  IntersectClipRect(DC, FGridLogRect.Left, FGridLogRect.Top, FGridLogRect.Right, FGridLogRect.Bottom);
  PrintGridCells(FGridLogRect);
  RestoreDC(DC, Saved);
  Integer X = FGridLogRect.Left;
  for (Integer C = FPageStartCol; C <= FPageFinishCol; ++C) {
    // Flag 1 asks for the top line, drawn over the first row of the page. The loop below uses flag
    // 2 for the left line along the first column.
    DrawCellTopLeftBorders(C, FPageStartRow, 1, TRect(X, FGridLogRect.Top, X + ColWidths[C], FGridLogRect.Top + RowHeights[FPageStartRow]));
    X += ColWidths[C];
  }
  Integer Y = FGridLogRect.Top;
  for (Integer R = FPageStartRow; R <= FPageFinishRow; ++R) {
    DrawCellTopLeftBorders(FPageStartCol, R, 2, TRect(FGridLogRect.Left, Y, FGridLogRect.Left + ColWidths[FPageStartCol], Y + RowHeights[R]));
    Y += RowHeights[R];
  }
}

void TBaseGridPrintServiceEh::PrintGridCells(const TRect& GridRect)
{
  Integer X = GridRect.Left;
  // Column by column, so in a row the cells on the left are printed before those on the right.
  // TCustomPivotGridPrintServiceEh depends on this: a label that reaches to the right marks the
  // cells it covers as drawn before their turn comes.
  for (Integer C = FPageStartCol; C <= FPageFinishCol; ++C) {
    Integer Y = GridRect.Top;
    for (Integer R = FPageStartRow; R <= FPageFinishRow; ++R) {
      PrintCell(C, R, TRect(X, Y, X + ColWidths[C], Y + RowHeights[R]));
      Y += RowHeights[R];
    }
    X += ColWidths[C];
  }
}

void TBaseGridPrintServiceEh::PrintCell(Integer ACol, Integer ARow, TRect ARect)
{
  // The borders come first because they cut their own width off ARect; the data then gets only the
  // inner part and does not overwrite the lines.
  DrawCellBottomRightBorders(ACol, ARow, 4 | 8, ARect);
  PrintCellData(ACol, ARow, ARect);
}

// Side is 0 for top, 1 for left, 2 for bottom and 3 for right, as in the other border methods.
// Services for particular grids override this to take the lines from the grid.
TBaseGridPrintServiceEh::TCellBorderEh TBaseGridPrintServiceEh::GetPrintCellBorder(Integer, Integer, Integer)
{
  TCellBorderEh B;
  B.Width = FPenW;
  return B;
}

void TBaseGridPrintServiceEh::CalcBorderLinePoints(const TRect& R, Integer Side, Integer Shift, Integer Width,
                                                   TPoint& From, TPoint& To)
{
  // Top and left lines lie outside the rectangle, bottom and right lines inside it. With a width
  // of 8, a cell ending at 50 has its bottom line from 42 to 50, while a cell starting at 50 has
  // its top line there too, so neighbours agree.
  switch (Side) {
  case 0: From = TPoint(R.Left, R.Top - Width); To = TPoint(R.Right, R.Top - Width); break;
  case 1: From = TPoint(R.Left - Width, R.Top); To = TPoint(R.Left - Width, R.Bottom); break;
  case 2: From = TPoint(R.Left, R.Bottom - Width); To = TPoint(R.Right, R.Bottom - Width); break;
  default: From = TPoint(R.Right - Width, R.Top); To = TPoint(R.Right - Width, R.Bottom); break;
  }
  // The shift moves just the far end, so a negative value shortens the line at the corner where
  // the two borders meet.
  if (Side == 0 || Side == 2)
    To.X += Shift;
  else
    To.Y += Shift;
}

void TBaseGridPrintServiceEh::FillBorderLine(TPoint From, TPoint To, Integer Width, bool Horizontal)
{
  // Lines are filled rectangles, which gives exact edges without a pen's centring and end caps.
  // From is the top left corner, and the width grows down or to the right.
  if (Horizontal)
    Canvas()->FillRect(TRect(From.X, From.Y, To.X, From.Y + Width));
  else
    Canvas()->FillRect(TRect(From.X, From.Y, From.X + Width, To.Y));
}

void TBaseGridPrintServiceEh::DrawPrintCellBorder(const TRect& ARect, Integer Side, Integer Shift, Integer Width,
                                                  TColor Color)
{
  // The brush keeps the border's colour afterwards, so code that fills a cell has to set its own.
  Canvas()->Brush()->SetColor(MapPrintColor(Color));
  TPoint From, To;
  CalcBorderLinePoints(ARect, Side, Shift, Width, From, To);
  FillBorderLine(From, To, Width, Side == 0 || Side == 2);
}

// Of two borders meeting at a corner with different colours, the darker one
// keeps the corner.
static void DrawBorderPair(TBaseGridPrintServiceEh* Service, bool HasFirst, bool HasSecond, TColor First,
                           TColor Second, Integer FirstWidth, Integer SecondWidth, Integer& FirstShift,
                           Integer& SecondShift)
{
  (void)Service;
  FirstShift = SecondShift = 0;
  // With one border missing or equal colours, an overlap at the corner cannot be seen and both
  // lines keep their full length.
  if (!HasFirst || !HasSecond || First == Second)
    return;
  // A black right line against a grey bottom line shortens the bottom one by the right one's
  // width. At equal luminance the first border keeps the corner.
  if (LuminanceOfColorEh(Second) < LuminanceOfColorEh(First))
    FirstShift = -SecondWidth;
  else
    SecondShift = -FirstWidth;
}

void TBaseGridPrintServiceEh::DrawCellBottomRightBorders(Integer ACol, Integer ARow, Integer Flags, TRect& ARect)
{
  // Flag 4 asks for the bottom line and 8 for the right one; 1 and 2 stand for top and left in
  // DrawCellTopLeftBorders.
  const TCellBorderEh Bottom = (Flags & 4) ? GetPrintCellBorder(ACol, ARow, 2) : TCellBorderEh();
  const TCellBorderEh Right = (Flags & 8) ? GetPrintCellBorder(ACol, ARow, 3) : TCellBorderEh();
  Integer BottomShift, RightShift;
  DrawBorderPair(this, Bottom.HasBorder, Right.HasBorder, Bottom.Color, Right.Color, Bottom.Width, Right.Width,
                 BottomShift, RightShift);
  if (Bottom.HasBorder)
    DrawPrintCellBorder(ARect, 2, BottomShift, Bottom.Width, Bottom.Color);
  if (Right.HasBorder)
    DrawPrintCellBorder(ARect, 3, RightShift, Right.Width, Right.Color);
  // The rectangle shrinks only after both lines are drawn, since both are placed against the full
  // cell. The caller sees the smaller rectangle.
  if (Bottom.HasBorder)
    ARect.Bottom -= FPenW;
  if (Right.HasBorder)
    ARect.Right -= FPenW;
}

void TBaseGridPrintServiceEh::DrawCellTopLeftBorders(Integer ACol, Integer ARow, Integer Flags, const TRect& ARect)
{
  // The rectangle is not reduced here, as these lines lie outside the cell.
  const TCellBorderEh Top = (Flags & 1) ? GetPrintCellBorder(ACol, ARow, 0) : TCellBorderEh();
  const TCellBorderEh Left = (Flags & 2) ? GetPrintCellBorder(ACol, ARow, 1) : TCellBorderEh();
  Integer TopShift, LeftShift;
  DrawBorderPair(this, Top.HasBorder, Left.HasBorder, Top.Color, Left.Color, Top.Width, Left.Width, TopShift,
                 LeftShift);
  if (Top.HasBorder)
    DrawPrintCellBorder(ARect, 0, TopShift, Top.Width, Top.Color);
  if (Left.HasBorder)
    DrawPrintCellBorder(ARect, 1, LeftShift, Left.Width, Left.Color);
}

bool TBaseGridPrintServiceEh::PageCellIsDrawn(Integer ACol, Integer ARow)
{
  // A plain search is enough, as the list is emptied at the start of each page. The coordinates
  // are those of the whole table, not of the page.
  return std::find(FPageDrawenCells.begin(), FPageDrawenCells.end(), TPoint(ACol, ARow)) != FPageDrawenCells.end();
}

void TBaseGridPrintServiceEh::AddPageDrawnCell(Integer ACol, Integer ARow)
{
  FPageDrawenCells.emplace_back(ACol, ARow);
}

// The layout pass measures with the layout handler or the default, the
// print pass draws with the print handler or the default.
void TBaseGridPrintServiceEh::ProcessGridData(bool BeforeGrid)
{
  const bool Layout = FPrintPageMode == ppdmLayoutDataEh;
  // References to the service's own fields, so what a handler or default method writes is what the
  // page layout and the drawing read next.
  Integer& Height = BeforeGrid ? FBeforeGridOnPageHeight : FAfterGridOnPageHeight;
  Integer& FullHeight = BeforeGrid ? FBeforeGridFullHeight : FAfterGridFullHeight;
  // Each pass has its own event. A handler for one pass leaves the other to the default text, so
  // custom content normally needs both, with the same heights, for the pages to break where the
  // drawing expects.
  const TPrintServiceGridDataEventEh& Event =
      BeforeGrid ? (Layout ? OnCalcLayoutDataBeforeGrid : OnPrintDataBeforeGrid)
                 : (Layout ? OnCalcLayoutDataAfterGrid : OnPrintDataAfterGrid);
  bool Processed = false;
  if (Event)
    Event(this, Height, FullHeight, Processed);
  if (Processed)
    return;
  if (BeforeGrid)
    Layout ? DefaultCalcLayoutDataBeforeGrid(Height, FullHeight) : DefaultPrintDataBeforeGrid(Height, FullHeight);
  else
    Layout ? DefaultCalcLayoutDataAfterGrid(Height, FullHeight) : DefaultPrintDataAfterGrid(Height, FullHeight);
}

void TBaseGridPrintServiceEh::ProcessDataBeforeGrid() { ProcessGridData(true); }

void TBaseGridPrintServiceEh::ProcessDataAfterGrid() { ProcessGridData(false); }

String TBaseGridPrintServiceEh::SubstitutedText(const String& Text)
{
  // Without variables the text is returned untouched, which saves loading it into an edit and
  // reading it back.
  if (Text.isEmpty() || FSubstitutionVars->Count() == 0)
    return Text;
  std::vector<std::pair<String, String>> Pairs;
  for (Integer I = 0; I < FSubstitutionVars->Count(); ++I)
    Pairs.emplace_back(FSubstitutionVars->Items(I)->Name(), FSubstitutionVars->Items(I)->AsString());
  return ReplaceInRichText(Text, Pairs);
}

// Which pass runs decides whether the text is measured or drawn; the
// before-text starts at the top of the data area, the after-text below the
// grid.
void TBaseGridPrintServiceEh::TextBlockAt(const String& Text, Integer& Height, Integer& FullHeight, Integer Offset)
{
  // Offset is this method's own copy. PrintRichTextBlock takes it by reference and sets it to 0
  // when the text moves to a new page, and that change ends here.
  PrintRichTextBlock(SubstitutedText(Text), Height, FullHeight, Offset);
}

void TBaseGridPrintServiceEh::DefaultCalcLayoutDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight)
{
  TextBlockAt(FTextBeforeContent, BeforeGridHeight, FullHeight, 0);
}

void TBaseGridPrintServiceEh::DefaultPrintDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight)
{
  TextBlockAt(FTextBeforeContent, BeforeGridHeight, FullHeight, 0);
}

void TBaseGridPrintServiceEh::DefaultCalcLayoutDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight)
{
  // The height passed in is the end of the grid and serves as the starting offset. It goes in by
  // value as the last argument, so overwriting AfterGridHeight during the run does not move the
  // text.
  TextBlockAt(FTextAfterContent, AfterGridHeight, FullHeight, AfterGridHeight);
}

void TBaseGridPrintServiceEh::DefaultPrintDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight)
{
  TextBlockAt(FTextAfterContent, AfterGridHeight, FullHeight, AfterGridHeight);
}

void TBaseGridPrintServiceEh::PrintRichTextBlock(const String& Text, Integer& OnPageHeight, Integer& FullHeight,
                                                 Integer& Offset)
{
  // Both heights stay as the caller set them.
  if (Text.isEmpty())
    return;
  // This edit is separate from the one in SubstituteRichEdit on purpose: starting a new page in
  // the loop below prints headers, which load that other edit while this text is still only partly
  // printed.
  if (!FBefortAfterRichText)
    FBefortAfterRichText = std::make_unique<TRichEdit>(nullptr);
  TCustomRichEdit* Edit = FBefortAfterRichText.get();
  LoadRichTextEh(Edit, Text);
  const Integer Length = Edit->GetTextLen();
  const bool Render = FPrintPageMode == ppdmPrintDataEh;
  Integer Start = 0;
  while (Start < Length) {
    // Each page has a canvas of its own.
    const HDC DC = Canvas()->Handle();
    // Only the top moves down by the offset; the bottom stays at the end of the page, so the text
    // gets the room that is left.
    TRect Area = FLogDataPrintRec;
    Area.Top += Offset;
    TFormatRange Range;
    Range.hdc = DC;
    Range.hdcTarget = DC;
    Range.rc = TRect(MulDiv(Area.Left, TwipsPerInchEh, FLogPelsXOnPrinter), MulDiv(Area.Top, TwipsPerInchEh, FLogPelsYOnPrinter),
                     MulDiv(Area.Right, TwipsPerInchEh, FLogPelsXOnPrinter), MulDiv(Area.Bottom, TwipsPerInchEh, FLogPelsYOnPrinter));
    Range.rcPage = Range.rc;
    // From the first character not yet printed to the end. The call returns where the next page
    // has to go on.
    Range.chrg = {Start, -1};
    Integer Used = 0;
    const Integer Next = Edit->FormatRange(&Range, Render, &Used);
    // The height on the page is overwritten each time and includes the offset, so the last page's
    // value remains. The full height adds up the text alone over the pages: 720 twips at 600 dpi
    // add 300 units.
    OnPageHeight = Offset + MulDiv(Used, FLogPelsYOnPrinter, TwipsPerInchEh);
    FullHeight += MulDiv(Used, FLogPelsYOnPrinter, TwipsPerInchEh);
    if (Next >= Length)
      break;
    // Without progress on a full page the loop would never end. If nothing fitted below an offset,
    // the text is tried once more from the top of the next page.
    if (Next <= Start && Offset == 0)
      break;   // not even one line fits on an empty page
    // The measuring pass only counts the page. The print pass opens it in the same order as
    // PrintAllPages: new page, headers and footers, then the mapping for the content.
    if (Render) {
      StartNewPage();
      PrintPageColontitles();
      BeginPageContent();
    }
    Offset = 0;
    ++FExtraPageCount;
    Start = Next;
  }
  // Lets the rich edit release its cached formatting for the device once the whole text is done.
  Edit->FormatRange(nullptr, false);
}

// ---------------------------------------------------------------------------
// Print services by grid kind

static std::vector<TGridPrintServiceKindEh>& GridPrintServiceKinds()
{
  // Built on first use, so kinds can be registered from static initialisers in any order.
  static std::vector<TGridPrintServiceKindEh> Kinds;
  return Kinds;
}

void RegisterGridPrintServiceKindEh(TGridPrintServiceKindEh Kind)
{
  GridPrintServiceKinds().push_back(std::move(Kind));
}

TBaseGridPrintServiceEh* CreateGridPrintServiceEh(TComponent* Grid, TComponent* AOwner)
{
  // Searching from the end lets a later kind take over grids that an earlier, more general one
  // accepts as well. The result is null if no kind accepts the grid, and callers must allow for
  // that.
  const std::vector<TGridPrintServiceKindEh>& Kinds = GridPrintServiceKinds();
  // The kind registered last is the most specific.
  for (auto It = Kinds.rbegin(); It != Kinds.rend(); ++It)
    if (It->Accepts(Grid))
      return It->Create(Grid, AOwner);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Published properties.

namespace {

// A margin in inches, stored with four decimals.
template <Currency (TPageMarginsEh::*Get)() const, void (TPageMarginsEh::*Set)(Currency)>
double MarginOf(const TPageMarginsEh* M)
{
  // The accessors are template arguments, so each margin gets a plain function of its own that
  // hands the property system a double instead of a Currency.
  return (M->*Get)().ToDouble();
}
template <Currency (TPageMarginsEh::*Get)() const, void (TPageMarginsEh::*Set)(Currency)>
void SetMarginOf(TPageMarginsEh* M, double Value)
{
  (M->*Set)(Currency(Value));
}

} // namespace

// RegisterPrintPivotGridsEhClasses calls this before registering its own services, which name
// TBaseGridPrintServiceEh as their base and publish properties of the types listed here.
void RegisterPrintUtilsEhClasses()
{
  RegisterEnum<TPageColontitleLineTypeEh>("TPageColontitleLineTypeEh",
                                          {"pcltNonEh", "pcltSingleLineEh", "pcltDoubleLineEh"});
  RegisterEnum<TPrintColotSchemaEh>("TPrintColotSchemaEh",
                                    {"pcsFullColorEh", "pcsAdaptedColorEh", "pcsBlackAndWhiteEh"});
  RegisterEnum<TScalingModeEh>("TScalingModeEh", {"smAdjustToScaleEh", "smFitToPagesEh"});
  RegisterEnum<TPrinterOrientation>("TPrinterOrientation", {"poPortrait", "poLandscape"});

  using M = TPageMarginsEh;
  RegisterClassInfo<M, TPersistent>("TPageMarginsEh")
    .Property("Bottom", &MarginOf<&M::Bottom, &M::SetBottom>, &SetMarginOf<&M::Bottom, &M::SetBottom>, 0.75)
    .Property("Footer", &MarginOf<&M::Footer, &M::SetFooter>, &SetMarginOf<&M::Footer, &M::SetFooter>, 0.3)
    .Property("Header", &MarginOf<&M::Header, &M::SetHeader>, &SetMarginOf<&M::Header, &M::SetHeader>, 0.3)
    .Property("Left", &MarginOf<&M::Left, &M::SetLeft>, &SetMarginOf<&M::Left, &M::SetLeft>, 0.7)
    .Property("Right", &MarginOf<&M::Right, &M::SetRight>, &SetMarginOf<&M::Right, &M::SetRight>, 0.7)
    .Property("Top", &MarginOf<&M::Top, &M::SetTop>, &SetMarginOf<&M::Top, &M::SetTop>, 0.75);
  using CT = TPageColontitleEh;
  RegisterClassInfo<CT, TPersistent>("TPageColontitleEh")
    .Property("CenterText", &CT::CenterText, &CT::SetCenterText, "")
    .Property("LeftText", &CT::LeftText, &CT::SetLeftText, "")
    .Property("LineType", &CT::LineType, &CT::SetLineType, pcltNonEh)
    .Property("RightText", &CT::RightText, &CT::SetRightText, "");
  // The services publish the page settings and print events themselves.
  RegisterClassInfo<TBasePrintServiceComponentEh, TComponent>("TBasePrintServiceComponentEh");
  using G = TBaseGridPrintServiceEh;
  // Just the four text events are published at this level, two for each place: one for the
  // measuring pass and one for the drawing pass.
  RegisterClassInfo<G, TBasePrintServiceComponentEh>("TBaseGridPrintServiceEh")
    .Event("OnPrintDataBeforeGrid", &G::OnPrintDataBeforeGrid)
    .Event("OnCalcLayoutDataBeforeGrid", &G::OnCalcLayoutDataBeforeGrid)
    .Event("OnPrintDataAfterGrid", &G::OnPrintDataAfterGrid)
    .Event("OnCalcLayoutDataAfterGrid", &G::OnCalcLayoutDataAfterGrid);
}
