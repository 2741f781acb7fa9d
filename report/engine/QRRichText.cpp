// QRRichText.cpp: the rich text control.
#include "report/engine/QRRichText.h"

#include "report/engine/QRCtrls.h"

#include "platform/gui/Metafile.h"
#include "platform/rtl/Math.h"

#include <atomic>

namespace {

constexpr Integer RichTwipsPerInch = 1440;
// The image of an export drawn at the printer's resolution, as the PDF
// filter knows it.
constexpr Integer RichHiresTag = 12345;
// The resolution the export filters take a tagged picture to be drawn at.
constexpr Integer RichHiresDpi = 600;

std::atomic<bool> RichTransparent{false};
std::atomic<Integer> RichExportCounter{0};

// Releases the rich edit's kept layout however the print ends.
struct TRichLayoutRelease {
  TCustomRichEdit* Edit;
  bool Release;
  ~TRichLayoutRelease()
  {
    if (Release)
      Edit->FormatRange(nullptr, false);
  }
};

TQRCustomBand* RichBandOf(TQRPrintable* Control) { return dynamic_cast<TQRCustomBand*>(Control->Parent()); }

// Without a device the text is measured as for the screen.
Integer RichDpi(HDC DC, int Index) { return DC ? std::max(GetDeviceCaps(DC, Index), 1) : ScreenPixelsPerInch; }

} // namespace

TQRCustomRichText::TQRCustomRichText(TComponent* AOwner) : TQRPrintable(AOwner), FRichEdit(std::make_unique<TQRRichEdit>(nullptr))
{
  FRichEdit->SetBorderStyle(TBorderStyle::bsNone);
  FPrintFinished = true;
  SetBounds(Left(), Top(), 100, 100);
}

TQRCustomRichText::~TQRCustomRichText() = default;

TCustomRichEdit* TQRCustomRichText::RichEdit() const
{
  return FParentRichEdit ? FParentRichEdit : FRichEdit.get();
}

void TQRCustomRichText::SetParentRichEdit(TCustomRichEdit* Value)
{
  if (FParentRichEdit == Value)
    return;
  if (FParentRichEdit)
    FParentRichEdit->RemoveFreeNotification(this);
  FParentRichEdit = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TQRCustomRichText::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FParentRichEdit)
    FParentRichEdit = nullptr;
}

TColor TQRCustomRichText::RichColor() const { return FRichEdit->Color(); }

void TQRCustomRichText::SetRichColor(TColor Value) { FRichEdit->SetColor(Value); }

void TQRCustomRichText::SetAlignment(TAlignment Value)
{
  inherited::SetAlignment(Value);
  FRichEdit->SetAlignment(Value);
}

bool TQRCustomRichText::TransparentRichText() { return RichTransparent; }

void TQRCustomRichText::SetTransparentRichText(bool Value) { RichTransparent = Value; }

void TQRCustomRichText::Print(Integer OfsX, Integer OfsY)
{
  if (!QRPrinter())
    Prepare();
  TCustomQRReport* Report = ParentReport();
  TQRPrinter* Job = QRPrinter();
  if (!Report || !Job)
    return;
  TCustomRichEdit* Edit = RichEdit();
  TCanvas* C = Job->Canvas();
  // Without a page canvas (a counting pass) the text is measured only.
  const HDC DC = C ? C->Handle() : nullptr;
  const Integer DpiX = RichDpi(DC, LOGPIXELSX), DpiY = RichDpi(DC, LOGPIXELSY);
  const TQRPrintableSize& S = *Size();
  TFormatRange Range;
  Range.hdc = Range.hdcTarget = DC;
  Range.rc = TRect(Job->XPos(S.Left() + OfsX) * RichTwipsPerInch / DpiX, Job->YPos(S.Top() + OfsY) * RichTwipsPerInch / DpiY,
                   Job->XPos(S.Left() + S.Width() + OfsX) * RichTwipsPerInch / DpiX,
                   Job->YPos(S.Top() + S.Height() + OfsY) * RichTwipsPerInch / DpiY);
  Range.rcPage = TRect(0, 0, Job->XSize(Job->PaperWidth()) * RichTwipsPerInch / DpiX,
                       Job->YSize(Job->PaperLength()) * RichTwipsPerInch / DpiY);
  const bool Resumed = !FPrintFinished;
  if (FPrintFinished)
    LastChar = 0;
  const Integer Total = Edit->GetTextLen();
  const Integer First = std::min(LastChar, Total);
  Range.chrg.cpMin = First;
  Range.chrg.cpMax = -1;
  std::unique_ptr<TFont> SavedFont;
  if (C) {
    SavedFont = std::make_unique<TFont>();
    SavedFont->Assign(C->Font());
  }

  LastChar = Edit->FormatRange(&Range, false);
  TQRCustomBand* Band = RichBandOf(this);
  if (LastChar < Total && FAutoStretch && Band && Total > 0) {
    FPrintFinished = false;
    Extended Growth = 0;
    bool HasExpanded = false;
    // Each step must let more text in or the band stops growing; the text
    // that is left goes on the next page.
    while (LastChar < Total && Band->CanExpand(FYIncrement)) {
      Extended NewExpanded = Growth;
      Band->ExpandBand(FYIncrement, NewExpanded, HasExpanded);
      if (NewExpanded <= Growth)
        break;
      Growth = NewExpanded;
      Range.rc.Bottom = Job->YPos(S.Top() + OfsY + S.Height() + Growth) * RichTwipsPerInch / DpiY;
      LastChar = Edit->FormatRange(&Range, false);
    }
    LastChar = Edit->FormatRange(&Range, C != nullptr);
    if (LastChar >= Total || LastChar < 0)
      LastChar = Total;
    // A text resumed on a fresh page that still places nothing never will:
    // it ends here instead of asking for pages for ever.
    if (LastChar >= Total || (Resumed && LastChar <= First))
      FPrintFinished = true;
  } else {
    LastChar = Edit->FormatRange(&Range, C != nullptr);
    FPrintFinished = true;
    inherited::Print(OfsX, OfsY);
  }
  if (TQRExportFilter* Filter = Report->Exporting() ? Report->ExportFilter() : nullptr)
    ExportPicture(*Job, *Filter, OfsX, OfsY, First, Range.rc, DpiX, DpiY);
  if (C)
    C->Font()->Assign(SavedFont.get());
  if (FPrintFinished)
    Edit->FormatRange(nullptr, false);
}

void TQRCustomRichText::ExportPicture(TQRPrinter& Job, TQRExportFilter& Filter, Integer OfsX, Integer OfsY,
                                      Integer First, const TRect& Twips, Integer DpiX, Integer DpiY)
{
  TQRImage Image(nullptr);
  Image.SetAutoSize(true);
  Image.SetName(Name() + QStringLiteral("_") + String::number(RichExportCounter++));
  // The tag tells a filter that the picture holds printer pixels, which it
  // then shows smaller; an export job at screen resolution has none to give,
  // so its picture goes untagged and keeps its size on paper.
  const bool PrinterPixels = FHiresExport && DpiX >= RichHiresDpi && DpiY >= RichHiresDpi;
  Image.SetTag(PrinterPixels ? RichHiresTag : 0);
  TMetafile Picture;
  const Integer W = Integer(Round(Extended(Twips.Width()) * DpiX / RichTwipsPerInch));
  const Integer H = Integer(Round(Extended(Twips.Height()) * DpiY / RichTwipsPerInch));
  if (W <= 0 || H <= 0)
    return;
  Picture.SetWidth(W);
  Picture.SetHeight(H);
  {
    TMetafileCanvas Canvas(&Picture, Job.Canvas() ? Job.Canvas()->Handle() : nullptr);
    const Integer MDpiX = RichDpi(Canvas.Handle(), LOGPIXELSX), MDpiY = RichDpi(Canvas.Handle(), LOGPIXELSY);
    TFormatRange Range;
    Range.hdc = Range.hdcTarget = Canvas.Handle();
    Range.rc = TRect(0, 0, W * RichTwipsPerInch / MDpiX, H * RichTwipsPerInch / MDpiY);
    Range.rcPage = TRect(0, 0, W * RichTwipsPerInch / MDpiX, 2 * H * RichTwipsPerInch / MDpiY);
    Range.chrg.cpMin = First;
    Range.chrg.cpMax = -1;
    RichEdit()->FormatRange(&Range, true);
  }
  Image.Picture()->SetGraphic(&Picture);
  Image.Size()->SetLeft(Size()->Left());
  Image.Size()->SetTop(Size()->Top());
  Image.Size()->SetWidth(Size()->Width());
  Image.Size()->SetHeight(Size()->Height());
  Image.SetBounds(Image.Left(), Image.Top(), W, H);
  Filter.AcceptGraphic(Job.XPos(Image.Size()->Left() + OfsX), Job.YPos(Image.Size()->Top() + OfsY), &Image);

  // Its words too, as the plain text of the part printed here.
  String Plain = RichEdit()->Text();
  Plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(13), QChar(10));
  const Integer Last = LastChar < 0 ? Integer(Plain.size()) : std::min<Integer>(LastChar, Plain.size());
  Plain = Plain.mid(First, std::max<Integer>(0, Last - First));
  while (Plain.endsWith(QChar(10)))
    Plain.chop(1);
  if (Plain.trimmed().isEmpty())
    return;
  TExportInfoRec Rec;
  Rec.Xpos = Size()->Left() + OfsX;
  Rec.Ypos = Size()->Top() + OfsY;
  Rec.Font = Font();
  Rec.BGColor = Color();
  Rec.Text = Plain;
  Rec.WholeText = Plain;
  Rec.LineCount = Integer(Plain.count(QChar(10))) + 1;
  Rec.Column = XLColumn();
  Rec.ControlName = Name();
  Rec.ControlWidth = Size()->Width();
  Rec.controlHeight = Size()->Height();
  Rec.controlLeft = Size()->Left() + OfsX;
  Rec.controlTop = Size()->Top() + OfsY;
  Filter.AcceptPictureText(Rec);
}

void TQRCustomRichText::GetExpandedHeight(Extended& NewHeight)
{
  String Unused;
  GetFieldString(Unused);
  TCustomRichEdit* Edit = RichEdit();
  // Measured on the control's box as the screen shows it, the unit the band
  // reads an expanded height in; a step of 50 report units in pixels.
  const Integer Dpi = ScreenPixelsPerInch;
  const Extended PixelsPerUnit = Size()->Height() > 0 ? Height() / Size()->Height() : Dpi / 254.0;
  TFormatRange Range;
  Range.rc = TRect(0, 0, Width() * RichTwipsPerInch / Dpi, Height() * RichTwipsPerInch / Dpi);
  if (TQRPrinter* Job = QRPrinter())
    Range.rcPage = TRect(0, 0, Integer(Round(Job->PaperWidth() * PixelsPerUnit)) * RichTwipsPerInch / Dpi,
                         Integer(Round(Job->PaperLength() * PixelsPerUnit)) * RichTwipsPerInch / Dpi);
  LastChar = 0;
  const Integer Total = Edit->GetTextLen();
  LastChar = Edit->FormatRange(&Range, false);
  Integer Step = 50;
  Integer Previous = 0;
  // Grows until all fits; a step that adds no room grows the step, and one
  // that lets no more text in after that gives up (a line wider than the
  // control would otherwise grow it for ever).
  Integer Stalled = 0;
  while (LastChar < Total && Total > 0 && Stalled < 100) {
    const Integer Before = LastChar;
    Range.rc.Bottom += Integer(Round(Step * PixelsPerUnit * RichTwipsPerInch / Dpi));
    LastChar = Edit->FormatRange(&Range, false);
    if (Range.rc.Bottom == Previous)
      Step += 20;
    Previous = Range.rc.Bottom;
    if (LastChar < 0)
      break;
    Stalled = LastChar > Before ? 0 : Stalled + 1;
  }
  // The band reads a control's expanded height in screen pixels.
  NewHeight = Extended(Range.rc.Height()) / RichTwipsPerInch * Dpi;
  Edit->FormatRange(nullptr, false);
}

void RegisterQRRichTextClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterQRCtrlsClasses();
  RegisterClassInfo<TQRRichEdit, TCustomRichEdit>("TQRRichEdit");
  RegisterClassInfo<TQRCustomRichText, TQRPrintable>("TQRCustomRichText")
      .Property("AutoStretch", &TQRCustomRichText::AutoStretch, &TQRCustomRichText::SetAutoStretch, false)
      .Property("HiresExport", &TQRCustomRichText::HiresExport, &TQRCustomRichText::SetHiresExport, false)
      .Property("YIncrement", &TQRCustomRichText::YIncrement, &TQRCustomRichText::SetYIncrement, 50)
      .Property("Alignment", &TQRCustomRichText::Alignment, &TQRCustomRichText::SetAlignment, taLeftJustify)
      // One setting of every rich text control, read when its window is made.
      .Property("Transparent", [](const TQRCustomRichText*) { return TQRCustomRichText::TransparentRichText(); },
                [](TQRCustomRichText*, bool Value) { TQRCustomRichText::SetTransparentRichText(Value); }, false);
}
