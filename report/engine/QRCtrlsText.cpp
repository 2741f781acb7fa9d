// QRCtrlsText.cpp: the text controls: labels, memos and field texts.
#include "report/engine/QRCtrls.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace {

// Ties go to the even number, as the page positions round.
Integer RoundTextInt(Extended Value) { return Integer(Round(Value)); }

// Screen pixels per report unit at the logical resolution.
constexpr Extended TextScreenFactor = Extended(QRLogicalPixelsPerInch) / 254;

// PrintLines sets it when it starts and does not clear it, so between controls it still holds the
// last one printed.
String CurrentControlName;

// Null when the parent is not a band; the text then cannot grow and stops at its own box.
TQRCustomBand* BandOf(const TQRPrintable* Control) { return dynamic_cast<TQRCustomBand*>(Control->Parent()); }

bool IsBreakChar(QChar C) { return C == QChar(13) || C == QChar(' ') || C == QChar('-'); }

// Whether the filter writes the full description of each text item.
bool TakesTextRecords(const TQRExportFilter* Filter)
{
  // The filters are found by registered name, so a filter class that is not registered is skipped.
  for (const char* Name : {"TQRGHTMLDocumentFilter", "TQRXDocumentFilter", "TQRXLSXDocumentFilter"})
    if (TClass C = GetClass(QString::fromLatin1(Name)); C && Filter->InheritsFrom(C))
      return true;
  return false;
}

// One measuring context per thread, with the unhinted metrics that pages
// are drawn with.
TCanvas* ReferenceCanvas()
{
  thread_local TBitmap* Reference = [] {
    auto* B = new TBitmap(1, 1);   // lives as long as the thread's fonts
    SetDesignMetrics(B->Canvas()->Handle(), true);
    return B;
  }();
  return Reference->Canvas();
}

// Inside a report its own measuring context serves; outside, one alike.
Integer ReportTextWidth(TCustomQRReport* Report, TFont* F, const String& S)
{
  if (Report)
    return Report->TextWidth(F, S);
  TCanvas* C = ReferenceCanvas();
  C->Font()->Assign(F);
  // The added pixel counts in the fit test: at zoom 100 a text measured at 100 pixels does not fit
  // a control 100 wide.
  return C->TextWidth(S) + 1;
}

// The fallback ignores S and measures a fixed letter, as a line's height depends on the font and
// not on the characters.
Integer ReportTextHeight(TCustomQRReport* Report, TFont* F, const String& S)
{
  if (Report)
    return Report->TextHeight(F, S);
  TCanvas* C = ReferenceCanvas();
  C->Font()->Assign(F);
  return C->TextHeight(QStringLiteral("A"));
}

} // namespace

const String& QRCurrentControlName() { return CurrentControlName; }

// With a comma, "a,,b" gives "a" and "b": the empty piece between the commas is skipped. The
// remainder is trimmed after every cut, so a text without any separator is added with its outer
// blanks.
void QRSplitText(const String& Text, QChar Separator, TStrings* List)
{
  List->Clear();
  String Rest = Text;
  while (!Rest.isEmpty()) {
    const Integer P = Integer(Rest.indexOf(Separator));
    if (P < 0) {
      List->Add(Rest);
      return;
    }
    const String Piece = Trim(Rest.left(P));
    if (!Piece.isEmpty())
      List->Add(Piece);
    // What follows a separator is limited to 65000 characters; text beyond that is dropped.
    Rest = Trim(Rest.mid(P + 1)).left(65000);
  }
}

// ---------------------------------------------------------------------------
// TQRCustomLabel

TQRCustomLabel::TQRCustomLabel(TComponent* AOwner)
  : TQRPrintable(AOwner), FLines(std::make_unique<TStringList>()), FFormattedLines(std::make_unique<TStringList>())
{
}

TQRCustomLabel::~TQRCustomLabel() = default;

// Scaled by the zoom because it is compared with Width(): a text of 80 pixels counts as 120 at
// zoom 150.
Integer TQRCustomLabel::TextWidthOf(const String& S)
{
  return MulDiv(ReportTextWidth(ParentReport(), Font(), S), Zoom(), 100);
}

// Unlike TextWidthOf this is not scaled by the zoom; callers apply Zoom() themselves.
Integer TQRCustomLabel::TextHeightOf(const String& S) { return ReportTextHeight(ParentReport(), Font(), S); }

// Overwrites the text to print as well, so a value put into FPrintCaption for one record is lost
// here. The formatting may also resize the control.
void TQRCustomLabel::SetCaption(const String& Value)
{
  FCaption = Value;
  FPrintCaption = Value;
  FormatLines();
  Invalidate();
}

void TQRCustomLabel::SetWidecaption(const String& Value)
{
  FWidecaption = Value;
  FormatLines();
  Invalidate();
}

// Does not format: FormattedLines() keeps the old lines until the next formatting, which painting
// and printing both start with.
void TQRCustomLabel::SetLines(TStrings* Value)
{
  FLines->Assign(Value);
  Invalidate();
}

void TQRCustomLabel::SetAutoSize(bool Value)
{
  FAutoSize = Value;
  FormatLines();
  Invalidate();
}

void TQRCustomLabel::SetAutoStretch(bool Value)
{
  FAutoStretch = Value;
  Invalidate();
}

void TQRCustomLabel::SetWordWrap(bool Value)
{
  FWordWrap = Value;
  Invalidate();
}

void TQRCustomLabel::SetWrapStyle(TWrapStyle Value)
{
  FWrapStyle = Value;
  FormatLines();
  Invalidate();
}

void TQRCustomLabel::SetFullJustify(bool Value)
{
  FFullJustify = Value;
  Invalidate();
}

void TQRCustomLabel::SetVerticalAlignment(TTextLayout Value)
{
  FVerticalAlignment = Value;
  Invalidate();
}

// Setting a mode of its own ends following the parent's.
void TQRCustomLabel::SetBiDiMode(TBiDiMode Value)
{
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Invalidate();
}

void TQRCustomLabel::SetNameInternal(const String& NewName)
{
  // A label whose caption was never set shows its name.
  if (FCaption.isEmpty() || FCaption == Name())
    SetCaption(NewName);
  // The new name is stored last, because the comparison above needs the old one.
  inherited::SetNameInternal(NewName);
}

// FormatLines does nothing without a parent, so a caption set earlier gets its lines and size
// here.
void TQRCustomLabel::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  FormatLines();
}

void TQRCustomLabel::CMFontChanged(TMessage& Message)
{
  inherited::CMFontChanged(Message);
  FormatLines();
}

void TQRCustomLabel::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(QStringLiteral("FontSize"), [this](TReader& R) { ReadFontSize(R); },
                       [this](TWriter& W) { WriteFontSize(W); }, true);
}

// The size is just kept here and applied in Loaded, so it does not matter whether the font is read
// before or after it.
void TQRCustomLabel::ReadFontSize(TReader& Reader) { FFontSize = Reader.ReadInteger(); }

void TQRCustomLabel::WriteFontSize(TWriter& Writer) { Writer.WriteInteger(Font()->Size()); }

void TQRCustomLabel::Loaded()
{
  inherited::Loaded();
  // The point size stays whatever the stored font height says.
  if (FFontSize > 0)
    Font()->SetSize(FFontSize);
}

void TQRCustomLabel::Prepare()
{
  inherited::Prepare();
  // Puts the plain caption back into FPrintCaption, dropping a text left from an earlier run, and
  // breaks it again.
  SetCaption(String(FCaption));
}

TAlignment TQRCustomLabel::MirroredAlignment() const
{
  // Left and right swap for right-to-left controls and centre stays. The test is virtual, so
  // TQRDBText can decide by field type.
  if (!UseRightToLeftAlignment())
    return Alignment();
  switch (Alignment()) {
  case taLeftJustify: return taRightJustify;
  case taRightJustify: return taLeftJustify;
  default: return taCenter;
  }
}

// ---------------------------------------------------------------------------
// Breaking the text into lines

void TQRCustomLabel::FormatLines()
{
  // Without a parent the earlier lines and the size stay as they are.
  if (!Parent())
    return;
  // The lines are rebuilt from FPrintCaption or, when GetCaptionBased() is false, from FLines.
  // Then an auto-sized control in a report takes the width of its widest line.
  FFormattedLines->Clear();
  WorkLine.clear();
  Truncated = false;
  TCustomQRReport* Report = ParentReport();
  if (GetCaptionBased()) {
    FormatSourceText(FPrintCaption);
    if (Report && !UpdatingBounds) {
      // One text line plus a pixel: a height of 16 at zoom 150 gives 16 * 150 / 100 + 1 = 25. This
      // minimum holds without AutoSize too.
      const Integer MinHeight = TextHeightOf(QStringLiteral("Wp")) * Zoom() / 100 + 1;
      if (Height() < MinHeight) {
        // If the size change leads to another formatting, the flag keeps that one from resizing
        // again. ScopeExit clears it even when an exception passes.
        UpdatingBounds = true;
        ScopeExit Done([this] { UpdatingBounds = false; });
        SetHeight(MinHeight);
      }
    }
  } else if (FLines->Count() > 0) {
    // An auto-sized list keeps its lines as they are; otherwise each entry is broken by itself, so
    // two entries are not joined into one line.
    if (FAutoSize)
      FFormattedLines->Assign(FLines.get());
    else
      for (Integer I = 0; I < FLines->Count(); ++I)
        FormatSourceText(FLines->Strings(I));
  }
  if (FAutoSize && Report && !UpdatingBounds) {
    Integer NewWidth = 0;
    for (Integer I = 0; I < FFormattedLines->Count(); ++I)
      NewWidth = std::max(NewWidth, TextWidthOf(FFormattedLines->Strings(I)));
    if (Frame()->DrawLeft())
      NewWidth += Frame()->Width();
    if (Frame()->DrawRight())
      NewWidth += Frame()->Width();
    UpdatingBounds = true;
    ScopeExit Done([this] { UpdatingBounds = false; });
    // The old width is needed to move Left() before the resize. A right-aligned label at 100 with
    // width 80 that shrinks to 50 moves to 130, so its right edge stays at 180.
    const Integer OldWidth = Width();
    // A right-aligned label keeps its right edge, a centred one its centre.
    if (MirroredAlignment() == taRightJustify)
      SetLeft(Left() + (OldWidth - NewWidth));
    else if (MirroredAlignment() == taCenter)
      SetLeft(Left() + (OldWidth - NewWidth) / 2);
    SetWidth(NewWidth);
    // The height is only raised to one line here, never reduced.
    const Integer MinHeight = TextHeightOf(QStringLiteral("W")) * Zoom() / 100 + 1;
    if (Height() < MinHeight)
      SetHeight(MinHeight);
  }
}

void TQRCustomLabel::FormatSourceText(String T)
{
  // Carriage returns alone separate lines: "a", CR, LF, "b" gives two lines, while a line feed on
  // its own vanishes without a break.
  T.remove(QChar(10));
  if (T.contains(QChar(13))) {
    const QStringList Parts = T.split(QChar(13));
    // The parts hold no carriage return any more, so the recursion goes one level deep.
    for (const String& Part : Parts)
      FormatSourceText(Part);
    return;
  }
  WorkLine.clear();
  Truncated = false;
  // The control's width follows the text, so there is nothing to break.
  if (FAutoSize) {
    AddLine(T);
    return;
  }
  const Integer W = Width();
  // Breaks at the character that would overflow and pays no attention to WordWrap.
  if (FWrapStyle == BreakAnywhere) {
    for (QChar C : T) {
      if (TextWidthOf(WorkLine + C) > W) {
        AddLine(WorkLine);
        WorkLine.clear();
      }
      WorkLine += C;
    }
    // A remainder of blanks is dropped, so an empty text gives no line here, whereas the word
    // breaking below gives an empty one.
    if (!Trim(WorkLine).isEmpty())
      AddLine(WorkLine);
    return;
  }
  // The longest front of S narrower than the control (at least one character,
  // so that a word too wide for any line still moves on).
  auto FittingFront = [&](const String& S) {
    Integer N = 0;
    while (N < S.size() && TextWidthOf(S.left(N + 1)) <= W)
      ++N;
    return std::max<Integer>(N, 1);
  };
  // A word wider than a line goes on, line after line, until its rest fits.
  auto SpreadWord = [&](String Word) {
    // The last piece stays in WorkLine so that following words can join it. With room for four
    // characters, "abcdefghij" adds "abcd" and "efgh" and leaves "ij" in WorkLine.
    for (;;) {
      const Integer N = FittingFront(Word);
      if (N >= Word.size()) {
        WorkLine = Word;
        return;
      }
      AddLine(Word.left(N));
      Word = Word.mid(N);
    }
  };
  // Appends the word to WorkLine if it fits, else closes that line and begins the next with the
  // word. With 10 pixels per character and a width of 60, "one two" comes as "one " (40) and "two"
  // (30); together they need 70, so they become two lines.
  auto AddWord = [&](String Word) {
    if (Truncated)
      return;
    if (TextWidthOf(WorkLine + Word) <= W) {
      WorkLine += Word;
      return;
    }
    if (WorkLine.isEmpty()) {
      // A control without width cannot take any character, so the word is dropped instead of being
      // spread one character per line.
      if (W <= 0)
        return;
      if (FWordWrap) {
        SpreadWord(Word);
        return;
      }
      // Without wrapping the line keeps what fits of the word.
      while (!Word.isEmpty() && TextWidthOf(WorkLine + Word.front()) < W) {
        WorkLine += Word.front();
        Word.remove(0, 1);
      }
      return;
    }
    AddLine(WorkLine);
    WorkLine.clear();
    if (!FWordWrap) {
      if (TextWidthOf(Word) > W && W > 0) {
        while (!Word.isEmpty() && TextWidthOf(Word) > W)
          Word.chop(1);
        AddLine(Word);
      }
      // Later words are ignored from here on, and the closing AddLine is skipped because the line
      // is already in the list.
      Truncated = true;
      return;
    }
    if (TextWidthOf(Word) > W) {
      if (W > 0)
        SpreadWord(Word);
      return;
    }
    WorkLine = Word;
  };
  Integer Start = 0;
  // The break character stays at the end of its word, so it counts in the width and survives in
  // the line: "well-known fact" is cut into "well-", "known " and "fact".
  for (Integer I = 0; I < T.size(); ++I)
    if (IsBreakChar(T[I])) {
      AddWord(T.mid(Start, I - Start + 1));
      Start = I + 1;
    }
  if (Start < T.size())
    AddWord(T.mid(Start));
  // An empty text also adds its empty line, so blank lines in the source keep their height on the
  // page.
  if (!Truncated)
    AddLine(WorkLine);
}

// ---------------------------------------------------------------------------
// Printing

Extended TQRCustomLabel::ExpandedLineHeight() const
{
  return MulDiv(ReportTextHeight(ParentReport(), Font(), QStringLiteral("W")), Zoom(), 100);
}

void TQRCustomLabel::Print(Integer OfsX, Integer OfsY)
{
  if (!ShouldPrint())
    return;
  if (!FQRPrinter)
    Prepare();
  // Prepare may still leave the control without a printer or canvas; then nothing is printed.
  if (!FQRPrinter || !FQRPrinter->Canvas())
    return;
  TCanvas* C = FQRPrinter->Canvas();
  C->Font()->Assign(Font());
  const TQRPrintableSize& S = *Size();
  // The font must be on the canvas before this measurement. Dividing by YFactor turns device
  // pixels into report units: 100 pixels at a factor of 2 are 50 units.
  const Extended LH = C->TextHeight(QStringLiteral("W")) / FQRPrinter->YFactor();
  PrintLines(C, S.Left() + OfsX, S.Top() + OfsY, S.Width(), S.Height(), LH, FAutoStretch);
}

// Runs the handler, formats, fills the background, then prints lines from FCurrentLine while they
// fit or the band can grow, and draws the frame last. Positions and sizes are in report units.
// FPrintFinished is left false when lines remain for another call.
void TQRCustomLabel::PrintLines(TCanvas* ACanvas, Extended L, Extended T, Extended W, Extended H, Extended LH,
                                bool CanExpand)
{
  CurrentControlName = Name();
  TQRPrinter& Job = *FQRPrinter;
  TCustomQRReport* Report = ParentReport();
  // Earlier passes draw nothing but still count lines and expand the band, so their layout matches
  // the final one.
  const bool FinalPass = Report && Report->FinalPass();
  const bool Exporting = Report && Report->Exporting() && Report->ExportFilter();
  Extended Extra = 0;
  const Extended W0 = W;
  bool HasExpanded = false;

  String Saved;
  bool Restore = false;
  if (OnPrint) {
    String V = FPrintCaption;
    // A handler that freed the label, its report or what the report reads ends the run.
    if (!RaiseEvent(ReportPartHolds(this, Report), OnPrint, this, V)) {
      StopRunAfterHandler(Report);
      return;
    }
    // The handler may have changed the font or the size.
    ACanvas->Font()->Assign(Font());
    H = Size()->Height();
    LH = ACanvas->TextHeight(QStringLiteral("W")) / Job.YFactor();
    if (V != FPrintCaption) {
      // The handler's text serves this one call. A text continued on the next page starts from the
      // original again and the handler is asked anew.
      Saved = FPrintCaption;
      Restore = true;
      FPrintCaption = V;
    }
  }
  // The text from before the handler comes back whatever happens.
  ScopeExit PutBack([&] {
    if (Restore) {
      FPrintCaption = Saved;
      FormatLines();
    }
  });
  FormatLines();
  // Read after formatting, which may have resized the control. W0 keeps the width from before the
  // handler, and the difference shifts auto-sized text further down.
  W = Size()->Width();

  const Extended TextW = ACanvas->TextWidth(FPrintCaption) / Job.XFactor();
  if (Exporting && !Transparent() && Color() != clWhite) {
    // The filter receives the background as a borderless filled shape. It is a local object and is
    // gone once this block ends.
    TQRShape Back(nullptr);
    Back.Brush()->SetStyle(bsSolid);
    Back.Brush()->SetColor(Color());
    Back.Pen()->SetStyle(psClear);
    const bool Right = Alignment() == taRightJustify;
    const Extended BackLeft = Right ? L + W0 - TextW : L;
    const Extended BackWidth = Right ? TextW : W;
    Back.SetBounds(Job.XPos(BackLeft), Job.YPos(T), Job.XPos(BackWidth), Job.YPos(Size()->Height()));
    Report->ExportFilter()->AcceptGraphic(Back.Left(), Back.Top(), &Back);
  }
  auto FillBackground = [&](Extended Left, Extended Top, Extended Right, Extended Bottom) {
    ACanvas->Pen()->SetWidth(0);
    ACanvas->Pen()->SetStyle(psClear);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(TRect(Job.XPos(Left), Job.YPos(Top), Job.XPos(Right), Job.YPos(Bottom)));
  };
  if (FinalPass && !Transparent()) {
    // Behind right-aligned text just the text's own width is filled: with L 100, W0 500 and TextW
    // 200 that is 400 to 600. The maximum keeps a longer text from filling left of the box.
    if (Alignment() == taRightJustify)
      FillBackground(std::max(L + W0 - TextW, L), T, L + W0, T + H);
    else
      FillBackground(L, T, L + W, T + H);
  }
  Extended fw = 0;
  if (Frame()->AnyFrame()) {
    // From 72 to 254 units per inch: a frame width of 1 is 3.53, rounded to 4. The text then
    // starts inside the drawn top and left lines.
    fw = RoundTextInt(Frame()->Width() / 72.0 * 254);
    if (Frame()->DrawTop())
      T += fw;
    if (Frame()->DrawLeft())
      L += fw;
  }
  // One unit of slack, so that a line ending up to one unit below the box still fits.
  Extended Limit = T + H + 1;
  Extended Y = T;
  Extended X = L;
  // W is the new width and W0 the old one. Right-aligned text at L 500 that grew from 300 to 400
  // starts at 400, so its right edge remains 800.
  if (FAutoSize) {
    if (Alignment() == taRightJustify)
      X = L - (W - W0);
    else if (Alignment() == taCenter)
      X = L - (W - W0) / 2;
  }
  SetBkMode(ACanvas->Handle(), TRANSPARENT);
  UINT Options = 0;
  UINT Align = TA_LEFT | TA_TOP;
  if (UseRightToLeftReading()) {
    Options |= ETO_RTLREADING;
    Align |= TA_RTLREADING;
  }
  // From here on this local hides Alignment(), so the tests below see the mirrored value.
  const TAlignment Alignment = MirroredAlignment();
  // X becomes the reference point that the text alignment expects: the right edge, the middle or,
  // unchanged, the left edge.
  if (Alignment == taRightJustify) {
    Align |= TA_RIGHT;
    X += W;
  } else if (Alignment == taCenter) {
    Align |= TA_CENTER;
    X += W / 2;
  }
  SetTextAlign(ACanvas->Handle(), Align);
  // Vertical alignment applies to a single line; several lines start at the top. A box of 100
  // units with a line of 40 leaves 60, so the line moves down 30 when centred and 60 at the
  // bottom.
  if (FFormattedLines->Count() == 1 && FVerticalAlignment != tlTop) {
    const Extended Slack =
        (Size()->Height() * Job.YFactor() - ACanvas->TextHeight(QStringLiteral("Wp"))) / Job.YFactor();
    Y += FVerticalAlignment == tlCenter ? Slack / 2 : Slack;
  }
  // Must be read before the loop's result is stored below. An unfinished text goes on at the
  // FCurrentLine where the last call stopped.
  const bool Resumed = !FPrintFinished;
  if (FPrintFinished)
    FCurrentLine = 0;
  TQRCustomBand* Band = BandOf(this);
  // More than a test: when the line does not fit, it asks the band to grow by one line height and
  // moves Limit down with it.
  auto LineFits = [&]() {
    if (Y + LH <= Limit)
      return true;
    if (!CanExpand || !Band || !Band->CanExpand(LH))
      return false;
    const Extended OldExtra = Extra;
    Band->ExpandBand(LH, Extra, HasExpanded);
    Limit = T + H + 1 + Extra;
    // The background was filled for the original height, so the added strip needs its own fill
    // before text goes on it.
    if (FinalPass && !Transparent())
      FillBackground(L, T + H + OldExtra, L + W, T + H + Extra);
    return true;
  };
  Integer Printed = 0;
  while (FCurrentLine < FFormattedLines->Count()) {
    // A text resumed on a fresh page always moves on by a line, so that it
    // cannot ask for new pages for ever.
    if (!LineFits() && !(Resumed && Printed == 0))
      break;
    const String S = FFormattedLines->Strings(FCurrentLine);
    bool Moved = false;
    if (FinalPass && !S.isEmpty()) {
      if (FFullJustify) {
        PrintJustified(ACanvas, S, X, Y, LH, Options);
        Moved = true;
      } else {
        if (Visible()) {
          const TRect R(0, 0, Job.XSize(W), Job.YSize(LH));
          ExtTextOut(ACanvas->Handle(), Job.XPos(X), Job.YPos(Y), Options, &R, S);
        }
        // Goes back from the reference point to the line's left edge. The factor 96 / 254 turns
        // report units into pixels at 96 per inch: 127 units become 48.
        const Extended LinkX = Alignment == taRightJustify ? X - W : Alignment == taCenter ? X - W / 2 : X;
        if (Report)
          Report->AddLinkItem(this, S, LinkX * 96 / 254, Y * 96 / 254, Width(), Height());
      }
    }
    if (Exporting) {
      // A justified line printed in the final pass has already reached the filter through
      // PrintJustified; sending it again would export it twice.
      if (FFullJustify && !Moved) {
        Extended YY = Y;
        PrintJustified(ACanvas, S, X, YY, LH, Options);
      } else if (!FFullJustify) {
        ExportLine(S, X, Y, L, T, W, H);
      }
    }
    if (!Moved)
      Y += LH;
    ++FCurrentLine;
    ++Printed;
  }
  // Lines that are left ask for a further call only with AutoStretch; without it they are dropped
  // and the text counts as finished.
  FPrintFinished = !(FCurrentLine < FFormattedLines->Count() && FAutoStretch);
  SelectClipRgn(ACanvas->Handle(), nullptr);
  if ((FinalPass || Exporting) && Frame()->AnyFrame())
    Frame()->PaintIt(ACanvas,
                     TRect(Job.XPos(L - fw), Job.YPos(T - fw), Job.XPos(L + W), Job.YPos(T + Size()->Height() + Extra)),
                     Job.XFactor(), Job.YFactor());
}

// Needs a report with an export filter; PrintLines makes sure of both before the call.
void TQRCustomLabel::ExportLine(const String& S, Extended X, Extended Y, Extended L, Extended T, Extended W,
                                Extended H)
{
  TQRExportFilter* Filter = ParentReport()->ExportFilter();
  if (TakesTextRecords(Filter)) {
    TExportInfoRec Rec;
    Rec.Xpos = X;
    Rec.Ypos = Y;
    Rec.Font = Font();
    Rec.BGColor = Color();
    Rec.Alignment = MirroredAlignment();
    Rec.Text = S;
    Rec.Column = XLColumn();
    Rec.ExportAs = ExportAs();
    Rec.ControlName = Name();
    Rec.ControlWidth = W;
    Rec.controlHeight = H;
    Rec.controlLeft = L;
    Rec.controlTop = T;
    Rec.XLNumFormat = XLNumFormat();
    Rec.VAlignment = FVerticalAlignment;
    Rec.WholeText = GetCaptionBased() ? FPrintCaption : FLines->Text();
    // The pair must be replaced first, or each CR LF would turn into two line feeds.
    Rec.WholeText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(13), QChar(10));
    // The text of a string list ends with a line break, which would look like one more empty line.
    if (!GetCaptionBased() && Rec.WholeText.endsWith(QLatin1Char('\n')))
      Rec.WholeText.chop(1);
    // Counts from 0, because PrintLines advances FCurrentLine after the export.
    Rec.Line = FCurrentLine;
    Rec.LineCount = FFormattedLines->Count();
    // The number is fetched only for controls exported as numeric; a false result leaves the
    // record with its text alone.
    Rec.HasNumber = ExportAs() == exptNumeric && ExportNumber(Rec.Number);
    Filter->TextOutRec(Rec);
  } else {
    Filter->TextOut(X, Y, Font(), Color(), MirroredAlignment(), S);
  }
}

// Places the words one by one, widening the gaps until the line fills the control. Words go either
// to the filter or to the canvas, not to both.
void TQRCustomLabel::PrintJustified(TCanvas* ACanvas, const String& S, Extended X, Extended& Y, Extended LH,
                                    UINT Options)
{
  TQRPrinter& Job = *FQRPrinter;
  TCustomQRReport* Report = ParentReport();
  const bool Exporting = Report && Report->Exporting() && Report->ExportFilter();
  TStringList Words;
  QRSplitText(S, QChar(' '), &Words);
  Extended Total = 0;
  for (Integer I = 0; I < Words.Count(); ++I)
    Total += ACanvas->TextWidth(Words.Strings(I));
  // Device pixels per screen pixel.
  const Extended Ratio = Job.YFactor() / TextScreenFactor;
  // The control's width in device pixels, to match the word widths measured on the canvas.
  const Extended Avail = Width() * Ratio;
  const Extended Space = ACanvas->TextWidth(QStringLiteral(" "));
  // A single word or a line already too wide keeps the plain space. Three words of 880 pixels
  // together in 1000 get two gaps of 60. With FMaxBreakChars at its initial 0 each gap falls back
  // to a space, so it must be raised for lines to be justified.
  Extended Gap = Space;
  if (Words.Count() >= 2 && Total < Avail)
    Gap = (Avail - Total) / (Words.Count() - 1);
  // A gap wider than allowed (the last line of a paragraph) stays a space.
  if (Space > 0 && Gap / Space > FMaxBreakChars)
    Gap = Space;
  // Kept as a fraction and rounded per word, so rounding errors do not add up along the line.
  Extended PX = Job.XPos(X);
  const Integer PY = Job.YPos(Y);
  const TRect R(0, 0, Job.XSize(Width() / TextScreenFactor), Job.YSize(LH));
  for (Integer I = 0; I < Words.Count(); ++I) {
    const String& Word = Words.Strings(I);
    if (Exporting)
      Report->ExportFilter()->TextOut(RoundTextInt(PX / Job.XFactor()), Y, Font(), Color(), MirroredAlignment(), Word);
    else
      ExtTextOut(ACanvas->Handle(), RoundTextInt(PX), PY, Options, &R, Word);
    PX += ACanvas->TextWidth(Word) + Gap;
  }
  if (!Exporting)
    Y += LH;
}

// ---------------------------------------------------------------------------
// Painting on the screen

void TQRCustomLabel::Paint()
{
  TCanvas* C = Canvas();
  SetDesignMetrics(C->Handle(), true);
  C->Font()->Assign(Font());
  // The canvas gets a zoomed font while Font() stays unscaled, which is why TextWidthOf applies
  // the zoom itself.
  C->Font()->SetSize(RoundTextInt(Font()->Size() * Zoom() / 100.0));
  inherited::Paint();
  const Integer LH = RoundTextInt(C->TextHeight(QStringLiteral("W")));
  PaintLines(TRect(0, 0, Width(), Height()), LH);
}

void TQRCustomLabel::PaintLines(const TRect& R, Integer LH)
{
  // The setters that merely invalidate rely on this formatting to take effect on the screen.
  FormatLines();
  TCanvas* C = Canvas();
  if (!Transparent()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
  }
  Integer X = R.Left;
  Integer Y = R.Top;
  // The frame width in screen pixels at the current zoom, so that text starts inside the drawn
  // lines as on the page.
  const Integer Inset = RoundTextInt(Zoom() * (Frame()->Width() / 72.0) * QRLogicalPixelsPerInch / 100);
  if (Frame()->DrawTop() && Frame()->Width() > 0)
    Y += Inset;
  if (Frame()->DrawLeft() && Frame()->Width() > 0)
    X += Inset;
  UINT Align = TA_LEFT | TA_TOP;
  if (UseRightToLeftReading())
    Align |= TA_RTLREADING;
  const TAlignment Alignment = MirroredAlignment();
  if (Alignment == taRightJustify) {
    Align |= TA_RIGHT;
    X += R.Width();
  } else if (Alignment == taCenter) {
    Align |= TA_CENTER;
    X += R.Width() / 2;
  }
  SetBkMode(C->Handle(), TRANSPARENT);
  SetTextAlign(C->Handle(), Align);
  // As in print, vertical alignment moves a single line only.
  if (FFormattedLines->Count() == 1) {
    const Integer Slack = R.Height() - C->TextHeight(QStringLiteral("Wq"));
    if (FVerticalAlignment == tlCenter)
      Y += Slack / 2;
    else if (FVerticalAlignment == tlBottom)
      Y += Slack;
  }
  // Empty lines are not drawn but keep their place, as the position comes from the index.
  for (Integer I = 0; I < FFormattedLines->Count(); ++I)
    if (!FFormattedLines->Strings(I).isEmpty())
      ExtTextOut(C->Handle(), X, Y + I * LH, 0, nullptr, FFormattedLines->Strings(I));
}

// ---------------------------------------------------------------------------
// TQRLabel and TQRMemo

void TQRLabel::GetExpandedHeight(Extended& NewHeight)
{
  // Formats first, so the count fits the present text and width: 3 lines of 16 give 48.
  FormatLines();
  NewHeight = FormattedLines()->Count() * ExpandedLineHeight();
}

void TQRMemo::Print(Integer OfsX, Integer OfsY)
{
  // The text comes from FLines, so the caption, normally the name, is emptied during printing and
  // an OnPrint handler receives an empty value. The name returns afterwards.
  SetCaption(String());
  inherited::Print(OfsX, OfsY);
  SetCaption(Name());
}

void TQRMemo::GetExpandedHeight(Extended& NewHeight)
{
  FormatLines();
  NewHeight = FormattedLines()->Count() * ExpandedLineHeight();
}

void TQRMemo::Paint()
{
  // The test on Caption() is needed because SetCaption invalidates: setting it in each painting
  // would ask for another.
  if (!Caption().isEmpty() && FLines->Count() > 0)
    SetCaption(String());
  inherited::Paint();
}

// ---------------------------------------------------------------------------
// TQRDBText

void TQRDBText::SetDataSet(TDataSet* Value)
{
  // FreeNotification makes a dataset that is destroyed first report to Notification, which clears
  // the pointer.
  FDataSet = Value;
  if (Value)
    Value->FreeNotification(this);
}

void TQRDBText::SetDataField(const String& Value)
{
  FDataField = Value;
  // Shows the field name in place of data. The field itself is looked up in Prepare, so a change
  // in mid-run does not rebind it.
  SetCaption(Value);
}

void TQRDBText::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet)
    FDataSet = nullptr;
}

void TQRDBText::Prepare()
{
  inherited::Prepare();
  Field = nullptr;
  FieldOK = false;
  IsMemo = false;
  if (!FDataSet)
    return;
  // An unknown name leaves FieldOK false, and the control then prints an empty text.
  Field = FDataSet->FindField(FDataField);
  if (!Field)
    return;
  // CurrentField uses the index to find the field again when the dataset has recreated its default
  // fields.
  FieldNo = Field->Index();
  FieldOK = true;
  if (Is<TBlobField>(Field)) {
    // The inherited Prepare has just put the caption here. A blob prints from FLines, which IsMemo
    // selects through GetCaptionBased().
    FPrintCaption.clear();
    IsMemo = true;
  }
}

void TQRDBText::Unprepare()
{
  Field = nullptr;
  inherited::Unprepare();
  // Also replaces the last record's text in FPrintCaption.
  SetCaption(FDataField.isEmpty() ? Name() : FDataField);
}

TField* TQRDBText::CurrentField()
{
  if (!FieldOK)
    return nullptr;
  // Default field objects may have been made again since the run began.
  if (FDataSet && FDataSet->DefaultFields())
    Field = FieldNo < FDataSet->FieldCount() ? FDataSet->Fields()->Fields(FieldNo) : nullptr;
  return Field;
}

void TQRDBText::FieldText(TField* F, String& DataStr)
{
  // A blob's text goes into FLines and DataStr stays untouched, so callers check IsMemo before
  // using DataStr.
  if (Is<TBlobField>(F)) {
    FLines->SetText(F->AsString());
    return;
  }
  // String fields ignore the mask.
  if (FMask.isEmpty() || Is<TStringField>(F)) {
    DataStr = F->DisplayText();
    return;
  }
  // A large integer keeps all its digits.
  if (Is<TLargeintField>(F))
    DataStr = FormatFloat(FMask, double(F->AsLargeInt()));
  else if (Is<TIntegerField>(F))
    DataStr = FormatFloat(FMask, F->AsInteger());
  else if (Is<TBCDField>(F))
    DataStr = FormatFloat(FMask, F->AsFloat());
  else if (Is<TFloatField>(F))
    DataStr = FormatFloat(FMask, F->AsFloat());
  else if (Is<TDateTimeField>(F))
    DataStr = FormatDateTime(FMask, F->AsDateTime());
  else
    // A mask means nothing to other kinds (booleans, ...): their display
    // text rather than a stale caption.
    DataStr = F->DisplayText();

}

void TQRDBText::GetFieldString(String& DataStr)
{
  TField* F = CurrentField();
  if (!F) {
    DataStr.clear();
    return;
  }
  // A field that fails to read gives an empty DataStr, and the report goes on.
  try {
    FieldText(F, DataStr);
  } catch (const std::exception&) {
    DataStr.clear();
  }
}

bool TQRDBText::ExportNumber(Extended& Value)
{
  TField* F = CurrentField();
  // A null or non-numeric field has no number, so the filter is left with the text.
  if (!F || F->IsNull() || !Is<TNumericField>(F))
    return false;
  try {
    Value = Is<TLargeintField>(F) ? Extended(F->AsLargeInt()) : F->AsFloat();
    // Infinity and NaN are refused as numbers.
    return std::isfinite(Value);
  } catch (const std::exception&) {
    return false;
  }
}

void TQRDBText::Print(Integer OfsX, Integer OfsY)
{
  String Text;
  GetFieldString(Text);
  // Set directly and not through SetCaption, so that Caption() keeps the field name.
  if (!IsMemo)
    FPrintCaption = Text;
  inherited::Print(OfsX, OfsY);
}

void TQRDBText::GetExpandedHeight(Extended& NewHeight)
{
  String Text;
  // Reads the field itself, so the height does not depend on Print having run for this record.
  GetFieldString(Text);
  if (!IsMemo)
    FPrintCaption = Text;
  FormatLines();
  NewHeight = FormattedLines()->Count() * ExpandedLineHeight();
}

bool TQRDBText::UseRightToLeftAlignment() const
{
  if (BiDiMode() != bdRightToLeft)
    return false;
  // Without a bound field, as in the designer, every alignment but centre is mirrored.
  if (!Field)
    return Alignment() != taCenter;
  const TFieldType T = Field->DataType();
  // Relies on the declaration order of TFieldType: types up to ftDateTime, other than the three
  // named, and ftAutoInc keep their alignment; the rest are mirrored.
  return T == ftUnknown || T == ftString || T == ftBoolean || (T > ftDateTime && T != ftAutoInc);
}
