#include "report/export/QRPDFFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRLzw.h"
#include "report/export/QRPDFFonts.h"

#include "platform/gui/Graphics.h"
#include "platform/gui/Metafile.h"
#include "platform/gui/TextRuns.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace {

// Numbers the way PDF reads them, whatever the locale: a point, at most
// two decimals, no trailing zeros.
QByteArray PdfNum(Extended V)
{
  if (!std::isfinite(V))
    V = 0;
  QByteArray S = QByteArray::number(double(std::round(V * 100) / 100), 'f', 2);
  while (S.endsWith('0'))
    S.chop(1);
  if (S.endsWith('.'))
    S.chop(1);
  if (S == "-0")
    S = "0";
  return S;
}

QByteArray PdfInt(long long V) { return QByteArray::number(V); }

// A scale factor, to the precision a glyph's stretch needs.
QByteArray PdfScale(Extended V)
{
  QByteArray S = QByteArray::number(double(V), 'f', 5);
  while (S.endsWith('0'))
    S.chop(1);
  if (S.endsWith('.'))
    S.chop(1);
  return S;
}

QByteArray PdfColor(TColor Color, const char* Op)
{
  const TColor C = ColorToRGB(Color);
  return PdfNum(GetRValue(C) / 255.0) + ' ' + PdfNum(GetGValue(C) / 255.0) + ' ' + PdfNum(GetBValue(C) / 255.0) + ' ' +
         Op;
}

// A string operand of the bytes; everything outside printable ASCII goes as
// an octal escape, so the content stays 7-bit.
QByteArray PdfLiteral(const QByteArray& Bytes)
{
  QByteArray S;
  S.reserve(Bytes.size() + 2);
  S.append('(');
  for (const char Ch : Bytes) {
    const auto B = static_cast<unsigned char>(Ch);
    if (B == '\\' || B == '(' || B == ')') {
      S.append('\\');
      S.append(Ch);
    } else if (B < 32 || B > 126) {
      char Oct[5];
      std::snprintf(Oct, sizeof Oct, "\\%03o", unsigned(B));
      S.append(Oct);
    } else {
      S.append(Ch);
    }
  }
  S.append(')');
  return S;
}

// A text string of the document information: ASCII as it is (escaped),
// anything else as UTF-16BE with its byte-order mark.
QByteArray PdfTextString(const String& Text)
{
  bool Ascii = true;
  for (const QChar C : Text)
    if (C.unicode() < 32 || C.unicode() > 126)
      Ascii = false;
  if (Ascii)
    return PdfLiteral(Text.toLatin1());
  QByteArray Utf16("\xFE\xFF", 2);
  for (const QChar C : Text) {
    Utf16.append(char(C.unicode() >> 8));
    Utf16.append(char(C.unicode() & 0xFF));
  }
  return PdfLiteral(Utf16);
}

// A name object's characters: delimiters and blanks as #xx.
QByteArray PdfName(const String& Name)
{
  QByteArray S;
  for (const char Ch : Name.toUtf8()) {
    const auto B = static_cast<unsigned char>(Ch);
    if (B <= 32 || B > 126 || std::strchr("#()<>[]{}/%", Ch)) {
      char Hex[4];
      std::snprintf(Hex, sizeof Hex, "#%02X", unsigned(B));
      S.append(Hex);
    } else {
      S.append(Ch);
    }
  }
  return S;
}

// Groups of four bytes as five characters from '!', "z" for a group of
// zeros; a line break after passing 200 characters; "~>" at the end.
QByteArray PdfAscii85(const QByteArray& Data)
{
  QByteArray Out;
  Out.reserve(Data.size() * 5 / 4 + Data.size() / 100 + 8);
  int Line = 0;
  const auto* P = reinterpret_cast<const unsigned char*>(Data.constData());
  const qsizetype N = Data.size();
  for (qsizetype I = 0; I < N; I += 4) {
    const qsizetype K = std::min<qsizetype>(4, N - I);
    std::uint32_t V = 0;
    for (int J = 0; J < 4; ++J)
      V = (V << 8) | (J < K ? P[I + J] : 0);
    if (K == 4 && V == 0) {
      Out.append('z');
      ++Line;
    } else {
      char G[5];
      for (int J = 4; J >= 0; --J) {
        G[J] = char('!' + V % 85);
        V /= 85;
      }
      Out.append(G, int(K + 1));
      Line += int(K + 1);
    }
    if (Line > 200) {
      Out.append("\r\n");
      Line = 0;
    }
  }
  Out.append("~>");
  return Out;
}

// The widths of codes 32-255, sixteen to a line.
QByteArray PdfWidths(const std::array<Integer, 256>& Widths)
{
  QByteArray W;
  for (int C = 32; C < 256; ++C) {
    W.append(PdfInt(Widths[std::size_t(C)])).append(' ');
    if ((C - 31) % 16 == 0 && C != 255)
      W.append("\r\n");
  }
  return W;
}

// A zlib stream, as the FlateDecode filter reads it.
QByteArray PdfDeflate(const QByteArray& Data)
{
  return qCompress(Data, 6).mid(4);   // without Qt's length prefix
}

constexpr Extended PdfScreenPpi = 96.0;
// The resolution pictures marked as drawn for a printer were drawn at.
constexpr Extended PdfPrinterPpi = 600.0;

// The scratch bitmap a picture control is drawn on, white where it draws
// nothing.
std::unique_ptr<TBitmap> PdfScratch(Integer W, Integer H, TGraphic* Graphic, bool Center)
{
  auto B = std::make_unique<TBitmap>(std::max(W, 1), std::max(H, 1));
  TCanvas* C = B->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, B->Width(), B->Height()));
  if (Graphic && !Graphic->Empty()) {
    const Integer X = Center ? (W - Graphic->Width()) / 2 : 0;
    const Integer Y = Center ? (H - Graphic->Height()) / 2 : 0;
    C->Draw(X, Y, Graphic);
  }
  return B;
}

} // namespace

struct TQRPDFDocumentFilter::TPdfPage {
  Extended Width = 0;
  Extended Height = 0;
  QByteArray Text;
  QByteArray Graphics;
  // The text state its text last set.
  std::optional<TColor> Colour;
  QByteArray Font;
  Integer Size = -1;
  bool Invisible = false;
};

// A text laid out: the code page's bytes in the report's font, or glyphs
// placed from its origin on the baseline.
struct TQRPDFDocumentFilter::TPdfText {
  QByteArray Bytes;
  struct TGlyph {
    Integer Font;   // of FGlyphFonts
    Integer Code;   // its code there
    Extended X, Y;  // 1/1000 em, Y upwards
    bool Unseen = false;   // only there to be read
    bool Outline = false;  // drawn apart from the text; Code is the glyph itself
    Extended Stretch = 1;  // horizontal scale of an unseen glyph
  };
  std::vector<TGlyph> Glyphs;
  Extended Width = 0;   // 1/1000 em
  // The ascent the screen places a shaped text's baseline by, 1/1000 em;
  // -1: the face's own.
  Extended Ascent = -1;
};

struct TQRPDFDocumentFilter::TPdfFont {
  String Name;
  bool Bold = false;
  bool Italic = false;
  Integer Charset = 1;
  String BaseName;
  Cardinal CodePage = 1252;
  std::shared_ptr<const TPDFFontFace> Face;
  // Texts laid out by the shaper, by direction and text: a report prints
  // the same few texts on every page.
  QHash<std::pair<bool, String>, TPdfText> Shaped;
};

// A face shaped texts are drawn with, as a composite font: each glyph under
// a code of its own for each text it stands for, so that the text map gives
// every glyph its characters.
struct TQRPDFDocumentFilter::TPdfGlyphFont {
  TTextFace Laid;   // at the size texts are laid out at
  std::vector<TTextFace> Seen;   // the faces of layouts found to be this one
  // Null or not subsettable: its glyphs are drawn as their outlines.
  std::shared_ptr<const TPDFFontFace> Face;
  std::map<std::pair<quint32, String>, Integer> Codes;
  // Per code from 1 on (0 is the missing glyph): glyph, text, advance in 1/1000 em.
  std::vector<quint32> Glyphs{0};
  std::vector<String> Texts{String()};
  std::vector<Integer> Widths{0};

  bool Embeds() const { return Face && Face->Subsettable; }
};

// A glyph drawn apart from the text, once in the file: its outline, in
// pixels of the face with y upwards; or, a colour glyph of no outline, its
// picture (colours and their coverage, 8 bits each) and its place from the
// glyph's origin in pixels of the face, y downwards.
struct TQRPDFDocumentFilter::TGlyphDrawing {
  QByteArray Path;
  Extended BBox[4] = {};
  Integer Width = 0, Height = 0;   // in pixels of the picture
  QByteArray Colours;   // RGB
  QByteArray Coverage;
  Extended Left = 0, Top = 0, WidthPx = 0, HeightPx = 0;
};

namespace {

// Colour glyphs are drawn from pictures this many pixels to the em.
constexpr int PdfGlyphPicturePixels = 128;

QByteArray PdfGlyphDrawingResource(Integer No) { return "/GP" + QByteArray::number(No + 1); }

// Shaped texts are laid out at this size, where the layout's own rounding
// is lost in the thousandths of an em the document gives.
constexpr int PdfLayoutPixels = 1000;

QByteArray PdfFontResource(Integer FontNo)
{
  return "/F" + QByteArray::number(FontNo + 1).rightJustified(2, '0');
}

QByteArray PdfGlyphResource(Integer GlyphFontNo) { return "/G" + QByteArray::number(GlyphFontNo + 1); }

// Characters the code page may hold that still take the shaper: a
// right-to-left script, a combining mark, a direction control.
bool PdfNeedsShaping(const String& Text)
{
  return std::any_of(Text.begin(), Text.end(), [](QChar C) {
    return TurnsDirection(C) || C.direction() == QChar::DirNSM || C.isMark() || C.isSurrogate();
  });
}

// Appends a 16-bit code as four hex digits, as strings of codes write it.
void PdfAppendHex4(QByteArray& Out, unsigned Code)
{
  static const char Digits[] = "0123456789ABCDEF";
  const char Hex[4] = {Digits[(Code >> 12) & 15], Digits[(Code >> 8) & 15], Digits[(Code >> 4) & 15], Digits[Code & 15]};
  Out.append(Hex, 4);
}

// UTF-16BE in hex, as a text map writes characters.
QByteArray PdfUtf16Hex(const String& Text)
{
  QByteArray Hex;
  for (const QChar U : Text)
    PdfAppendHex4(Hex, U.unicode());
  return Hex;
}

} // namespace

String& TQRPDFDocumentFilter::DefaultCodepage()
{
  static String Value = QString::number(CP_RUSSIAN_ANSI);
  return Value;
}

TQRPDFDocumentFilter::TQRPDFDocumentFilter(const String& FileName)
  : TQRPAbstractExportFilter(FileName), FCodepage(DefaultCodepage())
{
  FSubstitutedFonts << QStringLiteral("Arial:Helvetica") << QStringLiteral("Times New Roman:Times")
                    << QStringLiteral("Courier New:Courier");
  SetDocumentInfo(QStringLiteral("Reports"), String(), String(), String());
}

TQRPDFDocumentFilter::~TQRPDFDocumentFilter() = default;

void TQRPDFDocumentFilter::CreateStream(const String& FileName)
{
  if (FileName.isEmpty() && !FStream) {
    FMemoryStream = std::make_unique<TMemoryStream>();
    FStream = FMemoryStream.get();
    FFreeStream = false;
  }
}

void TQRPDFDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  TQRPAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  CreateStream(Filename());
  FReportFinished = false;
  if (PaperWidth > 0 && PaperHeight > 0) {
    FPaperWidthPt = PaperWidth * 0.1 * 72 / 25.4;
    FPaperHeightPt = PaperHeight * 0.1 * 72 / 25.4;
  }
  FParentReport = dynamic_cast<TCustomQRReport*>(Owner());
  if (FParentReport && FParentReport->PrinterSettings())
    SetPageRange(FParentReport->PrinterSettings()->FirstPage, FParentReport->PrinterSettings()->LastPage);
}

void TQRPDFDocumentFilter::SetPageRange(Integer First, Integer Last)
{
  FPDFFirstPage = First;
  FPDFLastPage = Last;
}

bool TQRPDFDocumentFilter::PageInRange() const
{
  if (FPDFFirstPage == 0 || FPDFLastPage == 0 || FReportFinished || !FParentReport)
    return true;
  const Integer Page = FParentReport->PageNumber();
  return Page >= FPDFFirstPage && Page <= FPDFLastPage;
}

const TQRPrinter* TQRPDFDocumentFilter::Job() const
{
  return FParentReport ? FParentReport->QRPrinter() : nullptr;
}

Extended TQRPDFDocumentFilter::DeviceX(Extended V) const
{
  const TQRPrinter* J = Job();
  return J ? J->XPos(V) : std::round(V * PdfScreenPpi / 254);
}

Extended TQRPDFDocumentFilter::DeviceY(Extended V) const
{
  const TQRPrinter* J = Job();
  return J ? J->YPos(V) : std::round(V * PdfScreenPpi / 254);
}

// XFactor and YFactor are device pixels per 0.1 mm.
Extended TQRPDFDocumentFilter::PointsPerPixelX() const
{
  const TQRPrinter* J = Job();
  const Extended F = J && J->XFactor() > 0 ? J->XFactor() : PdfScreenPpi / 254;
  return 1.0 / (F * 10) * 72 / 25.4;
}

Extended TQRPDFDocumentFilter::PointsPerPixelY() const
{
  const TQRPrinter* J = Job();
  const Extended F = J && J->YFactor() > 0 ? J->YFactor() : PdfScreenPpi / 254;
  return 1.0 / (F * 10) * 72 / 25.4;
}

void TQRPDFDocumentFilter::StartPage(Extended WidthPt, Extended HeightPt)
{
  if (FPageOpen && !FPages.empty())
    FPages.back()->Text.append("ET\r\n");
  FAdjustTM = 0;
  FAdjustLM = 0;
  auto Page = std::make_unique<TPdfPage>();
  Page->Width = WidthPt;
  Page->Height = HeightPt;
  FPages.push_back(std::move(Page));
  FPageOpen = true;
}

void TQRPDFDocumentFilter::StartReportPage() { StartPage(FPaperWidthPt, FPaperHeightPt); }

void TQRPDFDocumentFilter::EnsurePage()
{
  if (!FPageOpen)
    StartReportPage();
}

void TQRPDFDocumentFilter::NewPage()
{
  if (!PageInRange())
    return;
  if (FFirstPage) {
    FFirstPage = false;
    return;
  }
  // The page before may have had nothing on it; it is still a page.
  EnsurePage();
  StartReportPage();
}

Cardinal TQRPDFDocumentFilter::DocumentCodePage() const
{
  bool Ok = false;
  const uint Page = FCodepage.trimmed().toUInt(&Ok);
  return Ok && IsCodePageSupported(Page) ? Page : 1252;
}

Integer TQRPDFDocumentFilter::FontIndex(TFont* Font)
{
  const String Name = Font->Name().trimmed();
  const bool Bold = Font->Style().Contains(fsBold);
  const bool Italic = Font->Style().Contains(fsItalic);
  const Integer Charset = Font->Charset();
  for (std::size_t I = 0; I < FReportFonts.size(); ++I) {
    const TPdfFont& F = *FReportFonts[I];
    if (F.Name.compare(Name, Qt::CaseInsensitive) == 0 && F.Bold == Bold && F.Italic == Italic &&
        F.Charset == Charset)
      return Integer(I);
  }
  auto F = std::make_unique<TPdfFont>();
  F->Name = Name;
  F->Bold = Bold;
  F->Italic = Italic;
  F->Charset = Charset;
  F->BaseName = String(Name).remove(QLatin1Char(' '));
  if (Bold || Italic)
    F->BaseName += QStringLiteral(",") + (Bold ? QStringLiteral("Bold") : String()) +
                   (Italic ? QStringLiteral("Italic") : String());
  F->CodePage = PDFCharsetCodePage(Charset, DocumentCodePage());
  // A standard font is measured by the face that stands in for it here.
  const String FaceName =
    FFontHandling == fhSubstitute ? StandardFontName(*F).section(QLatin1Char('-'), 0, 0) : Name;
  F->Face = PDFFontFace(FaceName, Bold, Italic, F->CodePage);
  FReportFonts.push_back(std::move(F));
  return Integer(FReportFonts.size() - 1);
}

void TQRPDFDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor /*BGColor*/, TAlignment Alignment,
                                   const String& Text)
{
  if (!Font || !PageInRange())
    return;
  EnsurePage();
  const Integer No = FontIndex(Font);
  const TPdfText Laid = LaidOutText(No, Text);
  const Extended Width = TextWidth(Laid, Font->Size());
  Extended XPt = DeviceX(X) * PointsPerPixelX() + FAdjustLM;
  const Extended TopPt = DeviceY(Y) * PointsPerPixelY() + FAdjustTM;
  if (Alignment == taRightJustify)
    XPt -= Width;
  else if (Alignment == taCenter)
    XPt -= Width / 2;
  DrawText(XPt, TopPt, Font, No, Laid);
}

void TQRPDFDocumentFilter::DrawText(Extended XPt, Extended TopPt, TFont* Font, Integer FontNo, const TPdfText& Text)
{
  const TPdfFont& F = *FReportFonts[std::size_t(FontNo)];
  const Extended Size = Font->Size();
  const Extended Width = TextWidth(Text, Size);
  const Extended Baseline = TopPt + Size * (Text.Ascent >= 0 ? Text.Ascent : F.Face->Ascent) / 1000.0;
  const Extended Rule = std::max<Extended>(0.5, Size / 14.0);
  if (Font->Style().Contains(fsUnderline))
    LineItem(XPt, Baseline + Size * 0.12, Width, Rule, Font->Color());
  if (Font->Style().Contains(fsStrikeOut))
    LineItem(XPt, Baseline - Size * 0.28, Width, Rule, Font->Color());
  TextItems(XPt, Baseline, Font, Text, FontNo);
}

TQRPDFDocumentFilter::TPdfText TQRPDFDocumentFilter::LaidOutText(Integer FontNo, const String& Text)
{
  const TPdfFont& F = *FReportFonts[std::size_t(FontNo)];
  TPdfText Laid;
  const bool InCodePage = TryStringToCodePage(Text, F.CodePage, Laid.Bytes);
  const bool Drawn = std::none_of(Laid.Bytes.begin(), Laid.Bytes.end(),
                                  [&](char Ch) { return F.Face->Lacks[static_cast<unsigned char>(Ch)]; });
  // Most texts are all in the code page and the face, left to right and
  // without marks: the font itself draws them, glyph after glyph. Without a
  // running GUI application there is no screen layout to follow.
  if ((InCodePage && Drawn && !PdfNeedsShaping(Text) && FBiDiMode == bdLeftToRight) ||
      !GuiApplicationExists()) {
    for (const char Ch : Laid.Bytes)
      Laid.Width += F.Face->Widths[static_cast<unsigned char>(Ch)];
    return Laid;
  }
  // Its codes stay those of this document, so the layout serves again.
  TPdfFont& Of = *FReportFonts[std::size_t(FontNo)];
  const std::pair<bool, String> Key(FBiDiMode != bdLeftToRight, Text);
  if (const auto It = Of.Shaped.constFind(Key); It != Of.Shaped.constEnd())
    return *It;
  // Enough for the texts a report repeats; past it they are laid out anew.
  constexpr qsizetype Kept = 8192;
  if (Of.Shaped.size() >= Kept)
    Of.Shaped.clear();
  return *Of.Shaped.insert(Key, ShapedText(FontNo, Text));
}

Integer TQRPDFDocumentFilter::GlyphFontIndex(const TTextFace& Laid)
{
  // A face already met is known without reading its tables again.
  for (std::size_t I = 0; I < FGlyphFonts.size(); ++I)
    for (const TTextFace& Seen : FGlyphFonts[I]->Seen)
      if (Seen == Laid)
        return Integer(I);
  // Another name of a face already in the file (a face not read stands by
  // its name alone, which the first walk compared).
  const std::shared_ptr<const TPDFFontFace> Face = PDFLayoutFace(Laid);
  for (std::size_t I = 0; Face && I < FGlyphFonts.size(); ++I)
    if (FGlyphFonts[I]->Face == Face) {
      FGlyphFonts[I]->Seen.push_back(Laid);
      return Integer(I);
    }
  auto G = std::make_unique<TPdfGlyphFont>();
  G->Laid = Laid;
  G->Seen.push_back(Laid);
  G->Face = Face;
  FGlyphFonts.push_back(std::move(G));
  return Integer(FGlyphFonts.size() - 1);
}

Integer TQRPDFDocumentFilter::CodeOf(Integer GlyphFontNo, quint32 Glyph, const String& Chars, Integer Advance)
{
  TPdfGlyphFont& G = *FGlyphFonts[std::size_t(GlyphFontNo)];
  if (G.Glyphs.size() >= 0xFFFF)
    return 0;   // no code left: the missing glyph
  auto [It, Added] = G.Codes.try_emplace({Glyph, Chars}, Integer(G.Glyphs.size()));
  if (Added) {
    G.Glyphs.push_back(Glyph);
    G.Texts.push_back(Chars);
    G.Widths.push_back(Advance);
  }
  return It->second;
}

// The text laid out by the screen's own layout, as the preview draws it:
// the faces its fallback picks, the shaper's glyphs, the runs in their
// visual order. Readers take a text's characters from its glyphs in the
// order they come, so right-to-left runs go in reading order, each
// cluster's glyphs together, and each cluster's characters are handed out
// over the glyphs that carry its text in that order: one to each, the rest
// of a left-to-right cluster to its last (readers differ on the order of a
// right-to-left glyph's several characters). Left to right, a glyph set
// off the pen (a mark placed back over its letter) is drawn apart and
// carries no text. A cluster given out otherwise (more glyphs than
// characters, a vowel drawn in two parts; or several characters to a
// right-to-left glyph), with a glyph of its text raised or lowered off the
// line (readers would read it as a line of its own), or of a face that
// cannot be embedded, is drawn apart, and its characters carried by unseen
// glyphs side by side across it on the baseline.
TQRPDFDocumentFilter::TPdfText TQRPDFDocumentFilter::ShapedText(Integer FontNo, const String& Text)
{
  const TPdfFont& F = *FReportFonts[std::size_t(FontNo)];
  TPdfText Laid;
  const TTextRuns Runs = LayOutTextRuns(SubstituteFontFamily(F.Name), F.Bold, F.Italic, PdfLayoutPixels,
                                         FBiDiMode != bdLeftToRight, Text);
  if (!Runs.Valid)
    return Laid;
  constexpr Extended Em = 1000.0 / PdfLayoutPixels;
  Laid.Width = Runs.Width * Em;
  // Placed on the baseline the screen gives it: below the tallest of its
  // faces when drawn as a paragraph, else by its font's own ascent.
  Laid.Ascent = (FBiDiMode != bdLeftToRight || TextDrawnAsParagraph(Text) ? Runs.LineAscent : Runs.FontAscent) * Em;

  // The glyphs in reading order: each right-to-left stretch turned round
  // (the whole line when it reads right to left), with the numbers and
  // left-to-right words inside it kept in their own order. A stretch runs
  // from a right-to-left glyph to the last one reached through glyphs of no
  // left-to-right letter.
  const std::size_t N = Runs.Glyphs.size();
  const bool RightToLeftLine = FBiDiMode != bdLeftToRight;
  const auto Rtl = [&](std::size_t I) { return Runs.Glyphs[I].RightToLeft; };
  const auto Weak = [&](std::size_t I) {
    const String& Chars = Runs.Clusters[Runs.Glyphs[I].Cluster];
    return std::none_of(Chars.begin(), Chars.end(), [](QChar C) { return C.direction() == QChar::DirL; });
  };
  std::vector<std::size_t> Order(N);
  for (std::size_t I = 0; I < N; ++I)
    Order[I] = I;
  const auto Turn = [&](std::size_t From, std::size_t To) {
    std::reverse(Order.begin() + std::ptrdiff_t(From), Order.begin() + std::ptrdiff_t(To));
  };
  for (std::size_t I = 0; I < N;) {
    if (!RightToLeftLine && !Rtl(I)) {
      ++I;
      continue;
    }
    std::size_t Last = RightToLeftLine ? N : I + 1;
    for (std::size_t End = I + 1; !RightToLeftLine && End < N && (Rtl(End) || Weak(End)); ++End)
      if (Rtl(End))
        Last = End + 1;
    Turn(I, Last);
    for (std::size_t J = I; J < Last;) {
      std::size_t K = J;
      while (K < Last && !Rtl(Order[K]))
        ++K;
      Turn(J, K);
      J = K > J ? K : J + 1;
    }
    I = Last;
  }

  struct TCluster {
    std::vector<std::size_t> Glyphs;   // in reading order
    QList<uint> Chars;
    // Per glyph: placed where the one before leaves the pen. Readers take a
    // glyph's width by its glyph alone, so one placed elsewhere (a mark set
    // back over its letter) would part the word: it is drawn, and its
    // characters go with the glyphs that carry the text.
    std::vector<bool> InLine;
    bool Outlined = false;
    bool Carried = false;
  };
  std::vector<TCluster> Clusters(Runs.Clusters.size());
  std::vector<Integer> Into(N);
  for (std::size_t I = 0; I < N; ++I) {
    const TTextGlyph& S = Runs.Glyphs[I];
    Into[I] = I > 0 && S.Face == Runs.Glyphs[I - 1].Face ? Into[I - 1] : GlyphFontIndex(S.Face);
  }
  for (const std::size_t I : Order)
    Clusters[Runs.Glyphs[I].Cluster].Glyphs.push_back(I);
  for (std::size_t C = 0; C < Clusters.size(); ++C) {
    TCluster& K = Clusters[C];
    if (K.Glyphs.empty())
      continue;
    K.Chars = Runs.Clusters[C].toUcs4();
    const bool Rtl = Runs.Glyphs[K.Glyphs.front()].RightToLeft;
    std::size_t Carriers = K.Glyphs.size();
    bool Reaches = true;
    if (Rtl) {
      K.InLine.assign(K.Glyphs.size(), true);
    } else {
      const TTextGlyph& First = Runs.Glyphs[K.Glyphs.front()];
      Extended Pen = First.X, Right = First.X;
      Carriers = 0;
      for (const std::size_t G : K.Glyphs) {
        const TTextGlyph& S = Runs.Glyphs[G];
        // A glyph of no advance (a mark) that hangs past the others does not
        // move the next cluster.
        if (S.Advance > 0)
          Right = std::max(Right, S.X + S.Advance);
        K.InLine.push_back(std::abs(S.X - Pen) * Em <= 0.5);
        if (K.InLine.back()) {
          Pen += S.Advance;
          ++Carriers;
        }
      }
      Reaches = std::abs(Right - Pen) * Em <= 0.5;
    }
    const std::size_t Chars = std::size_t(K.Chars.size());
    K.Outlined = !Reaches || Chars < Carriers || (Chars > Carriers && Rtl) ||
                 std::any_of(K.Glyphs.begin(), K.Glyphs.end(), [&](std::size_t I) {
                   return !FGlyphFonts[std::size_t(Into[I])]->Embeds();
                 });
    for (std::size_t J = 0; J < K.Glyphs.size() && !K.Outlined; ++J)
      K.Outlined = K.InLine[J] && std::abs(Runs.Glyphs[K.Glyphs[J]].Y) * Em > 0.5;
    K.Carried = K.Outlined && Chars > 0;
  }
  // Readers join characters in the order their glyphs come: each cluster's
  // glyphs go together, where its first one is met (a shaper may draw a
  // cluster's subscript after the next letter).
  std::vector<std::size_t> Reading;
  Reading.reserve(N);
  {
    std::vector<bool> Met(Clusters.size());
    for (const std::size_t I : Order) {
      const std::size_t C = Runs.Glyphs[I].Cluster;
      if (!Met[C]) {
        Met[C] = true;
        Reading.insert(Reading.end(), Clusters[C].Glyphs.begin(), Clusters[C].Glyphs.end());
      }
    }
  }
  const auto Ucs = [](const QList<uint>& Chars, qsizetype From, qsizetype Count) {
    return String::fromUcs4(reinterpret_cast<const char32_t*>(Chars.constData()) + From, Count);
  };
  for (const std::size_t I : Reading) {
    const TTextGlyph& S = Runs.Glyphs[I];
    TCluster& K = Clusters[S.Cluster];
    const Extended PX = S.X * Em, PY = S.Y * Em;
    if (K.Carried) {
      // One unseen glyph for each character, together as wide as the
      // cluster and in its reading order: the face's missing glyph,
      // stretched, in the face itself when it is embedded, else in the face
      // of no glyphs.
      K.Carried = false;
      Extended Left = PX, Right = PX;
      for (const std::size_t G : K.Glyphs) {
        Left = std::min(Left, Runs.Glyphs[G].X * Em);
        Right = std::max(Right, (Runs.Glyphs[G].X + Runs.Glyphs[G].Advance) * Em);
      }
      Integer Carrier = Into[I];
      if (!FGlyphFonts[std::size_t(Carrier)]->Embeds()) {
        if (FCarrierFont < 0)
          FCarrierFont = GlyphFontIndex(TextFaceOf(SubstituteFontFamily(String()), PdfLayoutPixels));
        Carrier = FCarrierFont;
      }
      const TPdfGlyphFont& By = *FGlyphFonts[std::size_t(Carrier)];
      // Its own advance, which a reader may take for every code of that glyph.
      const Integer Missing =
        std::max<Integer>(1, Integer(std::lround(By.Laid.Advance(0) * 1000.0 / By.Laid.PixelSize())));
      // A cluster of no width (a mark alone) still gets a glyph readers can place.
      const Extended Each = std::max<Extended>(1, (Right - Left) / Extended(K.Chars.size()));
      const bool Backwards = S.RightToLeft;
      for (qsizetype C = 0; C < K.Chars.size() && By.Embeds(); ++C) {
        const Extended At = Backwards ? Right - Each * Extended(C + 1) : Left + Each * Extended(C);
        Laid.Glyphs.push_back({Carrier, CodeOf(Carrier, 0, Ucs(K.Chars, C, 1), Missing), At, 0, true, false,
                               Each / Missing});
      }
    }
    const std::size_t At = std::size_t(std::find(K.Glyphs.begin(), K.Glyphs.end(), I) - K.Glyphs.begin());
    if (K.Outlined || !K.InLine[At]) {
      Laid.Glyphs.push_back({Into[I], Integer(S.Glyph), PX, -PY, false, true});
      continue;
    }
    // Its rank among the glyphs that carry the text; the last takes the rest.
    const qsizetype Rank = std::count(K.InLine.begin(), K.InLine.begin() + std::ptrdiff_t(At), true);
    const bool Last = std::find(K.InLine.begin() + std::ptrdiff_t(At) + 1, K.InLine.end(), true) == K.InLine.end();
    const String Chars = Rank < K.Chars.size() ? Ucs(K.Chars, Rank, Last ? K.Chars.size() - Rank : 1) : String();
    const Integer Advance = Integer(std::lround(S.Advance * 1000.0 / S.Face.PixelSize()));
    Laid.Glyphs.push_back({Into[I], CodeOf(Into[I], S.Glyph, Chars, Advance), PX, -PY});
  }
  return Laid;
}

Extended TQRPDFDocumentFilter::TextWidth(const TPdfText& Text, Extended Size) const
{
  return Text.Width * Size / 1000;
}

void TQRPDFDocumentFilter::TextItems(Extended XPt, Extended BaselinePt, TFont* Font, const TPdfText& Text,
                                     Integer FontNo, bool Invisible)
{
  if (Text.Glyphs.empty()) {
    TextItem(XPt, BaselinePt, Font, PdfLiteral(Text.Bytes) + " Tj", PdfFontResource(FontNo), Invisible);
    return;
  }
  const Extended Scale = Font->Size() / 1000.0;
  // A run of glyphs of one face on one baseline goes in one string, each
  // placed by the adjustment from where the one before leaves the pen.
  QByteArray Shown;
  bool InString = false, Adjusted = false;
  Integer Into = -1;
  Extended StartX = 0, StartY = 0, Pen = 0;
  const auto Flush = [&] {
    if (Shown.isEmpty())
      return;
    if (InString)
      Shown += '>';
    TextItem(XPt + StartX * Scale, BaselinePt - StartY * Scale, Font,
             Adjusted ? '[' + Shown + "] TJ" : Shown + " Tj", PdfGlyphResource(Into), Invisible);
    Shown.clear();
    InString = Adjusted = false;
    Into = -1;
  };
  for (const TPdfText::TGlyph& G : Text.Glyphs) {
    const TPdfGlyphFont& Face = *FGlyphFonts[std::size_t(G.Font)];
    if (G.Unseen) {
      Flush();
      TextItem(XPt + G.X * Scale, BaselinePt - G.Y * Scale, Font,
               '<' + QByteArray::number(G.Code, 16).toUpper().rightJustified(4, '0') + "> Tj",
               PdfGlyphResource(G.Font), true, G.Stretch);
      continue;
    }
    if (G.Outline) {
      Flush();
      if (!Invisible)
        GlyphDrawing(Face, quint32(G.Code), XPt + G.X * Scale, BaselinePt - G.Y * Scale, Font);
      continue;
    }
    if (G.Font != Into || std::abs(G.Y - StartY) > 0.01) {
      Flush();
      Into = G.Font;
      StartX = Pen = G.X;
      StartY = G.Y;
    }
    // Thousandths of an em back from the pen.
    const Extended Back = Pen - G.X;
    if (std::abs(Back) >= 0.05) {
      if (InString)
        Shown += '>';
      Shown.append(Shown.isEmpty() ? "" : " ").append(PdfNum(Back)).append(' ');
      InString = false;
      Adjusted = true;
    }
    if (!InString)
      Shown += '<';
    InString = true;
    PdfAppendHex4(Shown, unsigned(G.Code));
    Pen = G.X + Face.Widths[std::size_t(G.Code)];
  }
  Flush();
}

// A glyph drawn apart from the text: a glyph of a face that cannot be
// embedded, or one placed off the text's line.
void TQRPDFDocumentFilter::GlyphDrawing(const TPdfGlyphFont& Face, quint32 Glyph, Extended XPt, Extended BaselinePt,
                                        TFont* Font)
{
  const Integer No = GlyphDrawingIndex(Face, Glyph);
  if (No < 0)
    return;
  TPdfPage& P = *FPages.back();
  const Extended K = Font->Size() / Face.Laid.PixelSize();
  const Extended Base = P.Height - BaselinePt;
  const TGlyphDrawing& Pic = *FGlyphDrawings[std::size_t(No)];
  QByteArray& Out = P.Graphics;
  if (!Pic.Path.isEmpty()) {
    Out.append("q ").append(PdfColor(Font->Color(), "rg")).append(' ').append(PdfScale(K)).append(" 0 0 ");
    Out.append(PdfScale(K)).append(' ').append(PdfNum(XPt)).append(' ').append(PdfNum(Base));
  } else {
    Out.append("q ").append(PdfNum(Pic.WidthPx * K)).append(" 0 0 ").append(PdfNum(Pic.HeightPx * K)).append(' ');
    Out.append(PdfNum(XPt + Pic.Left * K)).append(' ').append(PdfNum(Base - (Pic.Top + Pic.HeightPx) * K));
  }
  Out.append(" cm ").append(PdfGlyphDrawingResource(No)).append(" Do Q\r\n");
}

Integer TQRPDFDocumentFilter::GlyphDrawingIndex(const TPdfGlyphFont& Face, quint32 Glyph)
{
  const auto [It, Added] = FGlyphDrawingNos.try_emplace({&Face, Glyph}, -1);
  if (!Added)
    return It->second;
  auto Pic = std::make_unique<TGlyphDrawing>();
  const TGlyphOutline Path = Face.Laid.Outline(Glyph);
  if (!Path.Elements.empty()) {
    const auto Pt = [&](const TOutlineElement& El, int I) {
      Pic->BBox[0] = std::min(Pic->BBox[0], Extended(El.X[I]));
      Pic->BBox[1] = std::min(Pic->BBox[1], Extended(-El.Y[I]));
      Pic->BBox[2] = std::max(Pic->BBox[2], Extended(El.X[I]));
      Pic->BBox[3] = std::max(Pic->BBox[3], Extended(-El.Y[I]));
      return PdfNum(El.X[I]) + ' ' + PdfNum(-El.Y[I]);
    };
    QByteArray& Out = Pic->Path;
    for (const TOutlineElement& El : Path.Elements) {
      if (El.Kind == TOutlineElement::okMove)
        Out.append(Pt(El, 0)).append(" m\n");
      else if (El.Kind == TOutlineElement::okLine)
        Out.append(Pt(El, 0)).append(" l\n");
      else
        Out.append(Pt(El, 0)).append(' ').append(Pt(El, 1)).append(' ').append(Pt(El, 2)).append(" c\n");
    }
    Out.append(Path.EvenOdd ? "f*" : "f");
    FGlyphDrawings.push_back(std::move(Pic));
    It->second = Integer(FGlyphDrawings.size() - 1);
    return It->second;
  }
  const TTextFace::TPicture Drawn = Face.Laid.Picture(Glyph, PdfGlyphPicturePixels);
  if (Drawn.Image.isNull())
    return -1;
  const QImage Image = Drawn.Image.convertToFormat(QImage::Format_ARGB32);
  Pic->Width = Image.width();
  Pic->Height = Image.height();
  Pic->Colours.reserve(qsizetype(Pic->Width) * Pic->Height * 3);
  Pic->Coverage.reserve(qsizetype(Pic->Width) * Pic->Height);
  for (int Y = 0; Y < Image.height(); ++Y) {
    const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
    for (int X = 0; X < Image.width(); ++X) {
      Pic->Colours.append(char(qRed(Row[X]))).append(char(qGreen(Row[X]))).append(char(qBlue(Row[X])));
      Pic->Coverage.append(char(qAlpha(Row[X])));
    }
  }
  Pic->Left = Drawn.Left;
  Pic->Top = Drawn.Top;
  Pic->WidthPx = Drawn.Width;
  Pic->HeightPx = Drawn.Height;
  FGlyphDrawings.push_back(std::move(Pic));
  It->second = Integer(FGlyphDrawings.size() - 1);
  return It->second;
}

void TQRPDFDocumentFilter::TextItem(Extended XPt, Extended BaselinePt, TFont* Font, const QByteArray& Shown,
                                    const QByteArray& Resource, bool Invisible, Extended Stretch)
{
  TPDFItemRec Item;
  Item.ItemType = IT_TEXT;
  Item.XPos = XPt;
  Item.YPos = BaselinePt;
  Item.FontName = Font->Name();
  Item.FText = QString::fromLatin1(Shown);
  Item.FontCharset = Font->Charset();
  Item.FontSize = Font->Size();
  Item.fbold = Font->Style().Contains(fsBold);
  Item.fItalic = Font->Style().Contains(fsItalic);
  Item.RGBFColor = RGBColorOf(Font->Color());
  TextItem(Item, Resource, Invisible, Stretch);
}

void TQRPDFDocumentFilter::TextItem(const TPDFItemRec& Item, const QByteArray& Resource, bool Invisible,
                                    Extended Stretch)
{
  TPdfPage& P = *FPages.back();
  QByteArray& T = P.Text;
  // The page's text state is set only where it changes.
  if (Invisible != P.Invisible) {
    T.append(Invisible ? "3 Tr\r\n" : "0 Tr\r\n");
    P.Invisible = Invisible;
  }
  const TColor Colour = TColor(RGB(Item.RGBFColor.Red, Item.RGBFColor.Green, Item.RGBFColor.Blue));
  if (!Invisible && Colour != P.Colour) {
    T.append(PdfColor(Colour, "rg")).append("\r\n");
    P.Colour = Colour;
  }
  if (Resource != P.Font || Item.FontSize != P.Size) {
    T.append(Resource).append(' ').append(PdfInt(Item.FontSize)).append(" Tf\r\n");
    P.Font = Resource;
    P.Size = Item.FontSize;
  }
  T.append(Stretch == 1 ? QByteArray("1") : PdfScale(Stretch)).append(" 0 0 1 ");
  T.append(PdfNum(Item.XPos)).append(' ').append(PdfNum(P.Height - Item.YPos)).append(" Tm ");
  T.append(Item.FText.toLatin1()).append("\r\n");
}

void TQRPDFDocumentFilter::AddPageText(Extended XPt, Extended YPt, TFont* Font, const String& Text, UINT Align)
{
  if (!Font || Text.isEmpty())
    return;
  EnsurePage();
  const Integer No = FontIndex(Font);
  const TPdfText Laid = LaidOutText(No, Text);
  const TPdfFont& F = *FReportFonts[std::size_t(No)];
  const Extended Size = Font->Size();
  const Extended Width = TextWidth(Laid, Size);
  if ((Align & TA_CENTER) == TA_CENTER)
    XPt -= Width / 2;
  else if (Align & TA_RIGHT)
    XPt -= Width;
  Extended Baseline = YPt + Size * (Laid.Ascent >= 0 ? Laid.Ascent : F.Face->Ascent) / 1000.0;
  if ((Align & TA_BASELINE) == TA_BASELINE)
    Baseline = YPt;
  else if (Align & TA_BOTTOM)
    Baseline = YPt + Size * F.Face->Descent / 1000.0;
  TextItems(XPt, Baseline, Font, Laid, No, true);
}

void TQRPDFDocumentFilter::AcceptPictureText(const TExportInfoRec& Info)
{
  if (!Info.Font || Info.WholeText.isEmpty() || !PageInRange())
    return;
  EnsurePage();
  const Extended XPt = DeviceX(Info.Xpos) * PointsPerPixelX() + FAdjustLM;
  Extended TopPt = DeviceY(Info.Ypos) * PointsPerPixelY() + FAdjustTM;
  const Extended Step = Info.Font->Size() * 1.15;
  for (const String& Line : Info.WholeText.split(QChar(10))) {
    AddPageText(XPt, TopPt, Info.Font, Line, TA_LEFT | TA_TOP);
    TopPt += Step;
  }
}

void TQRPDFDocumentFilter::PrepareUserSave(const String& Title)
{
  FFontHandling = fhAutoEmbed;
  if (FDocTitle.isEmpty())
    FDocTitle = Title;
}

void TQRPDFDocumentFilter::AddPageVisibleText(Extended XPt, Extended YPt, TFont* Font, const String& Text)
{
  if (!Font || Text.isEmpty())
    return;
  EnsurePage();
  const Integer No = FontIndex(Font);
  DrawText(XPt, YPt, Font, No, LaidOutText(No, Text));
}

void TQRPDFDocumentFilter::AddPageShape(TPDFShapeType Shape, Extended XPt, Extended YPt, Extended WPt, Extended HPt,
                                        Extended LineWidthPt, bool Filled, bool Stroked, TColor Stroke, TColor Fill,
                                        Extended RadiusPt)
{
  EnsurePage();
  if (Shape == S_BOX && RadiusPt > 0) {
    TPdfPage& P = *FPages.back();
    QByteArray& G = P.Graphics;
    const Extended R = std::min({RadiusPt, WPt / 2, HPt / 2}), K = R * (1 - 0.55229);
    const Extended L = XPt, Rt = XPt + WPt, T = P.Height - YPt, B = T - HPt;
    auto Pt = [&G](Extended X, Extended Y, const char* Op) {
      G.append(PdfNum(X)).append(' ').append(PdfNum(Y)).append(Op);
    };
    auto Curve = [&](Extended X1, Extended Y1, Extended X2, Extended Y2, Extended X3, Extended Y3) {
      Pt(X1, Y1, " ");
      Pt(X2, Y2, " ");
      Pt(X3, Y3, " c\r\n");
    };
    G.append(PdfNum(LineWidthPt)).append(" w\r\n");
    G.append(PdfColor(Fill, "rg")).append(' ').append(PdfColor(Stroke, "RG")).append("\r\n");
    Pt(L + R, T, " m\r\n");
    Pt(Rt - R, T, " l\r\n");
    Curve(Rt - K, T, Rt, T - K, Rt, T - R);
    Pt(Rt, B + R, " l\r\n");
    Curve(Rt, B + K, Rt - K, B, Rt - R, B);
    Pt(L + R, B, " l\r\n");
    Curve(L + K, B, L, B + K, L, B + R);
    Pt(L, T - R, " l\r\n");
    Curve(L, T - K, L + K, T, L + R, T);
    G.append(Filled ? (Stroked ? "b\r\n" : "f\r\n") : (Stroked ? "s\r\n" : "n\r\n"));
    return;
  }
  const bool Closed = Shape == S_BOX || Shape == S_CIRCLE;
  ShapeItems(Shape, XPt, YPt, WPt, HPt, LineWidthPt, Filled && Closed, Stroked || !Closed, Stroke, Fill);
}

void TQRPDFDocumentFilter::ShapeItems(TPDFShapeType Shape, Extended X, Extended Y, Extended W, Extended H,
                                      Extended Thickness, bool Fill, bool Stroke, TColor StrokeColor,
                                      TColor FillColor)
{
  TPDFItemRec Item;
  Item.ItemType = IT_GRAPHIC;
  Item.Shape = Shape;
  Item.XPos = X;
  Item.YPos = Y;
  Item.Width = W;
  Item.Height = H;
  Item.thickness = Thickness;
  Item.RGBStrokeColor = RGBColorOf(StrokeColor);
  Item.RGBFColor = RGBColorOf(FillColor);
  if (Fill) {
    Item.Filled = true;
    ShapeItem(Item);
  }
  if (Stroke) {
    Item.Filled = false;
    ShapeItem(Item);
  }
}

void TQRPDFDocumentFilter::AddPagePicture(TBitmap* Image, Extended XPt, Extended YPt, Extended WPt, Extended HPt)
{
  if (!Image || Image->Empty() || WPt <= 0 || HPt <= 0)
    return;
  EnsurePage();
  ImageItem(Image, XPt, YPt + HPt, WPt, HPt);
}

void TQRPDFDocumentFilter::LineItem(Extended X, Extended Y, Extended W, Extended Thickness, TColor Color)
{
  TPdfPage& P = *FPages.back();
  QByteArray& G = P.Graphics;
  G.append(PdfNum(Thickness)).append(" w\r\n").append(PdfColor(Color, "RG")).append("\r\n");
  G.append(PdfNum(X)).append(' ').append(PdfNum(P.Height - Y)).append(" m ");
  G.append(PdfNum(X + W)).append(' ').append(PdfNum(P.Height - Y)).append(" l S\r\n");
}

void TQRPDFDocumentFilter::ShapeItem(const TPDFItemRec& Item)
{
  const Extended X = Item.XPos, Y = Item.YPos, W = Item.Width, H = Item.Height;
  const bool Filled = Item.Filled;
  auto Colour = [](const TRGBColor& C) { return TColor(RGB(C.Red, C.Green, C.Blue)); };
  const TColor Stroke = Colour(Item.RGBStrokeColor), Fill = Colour(Item.RGBFColor);
  TPdfPage& P = *FPages.back();
  QByteArray& G = P.Graphics;
  const Extended Top = P.Height - Y;   // PDF y grows upwards
  const Extended Bottom = Top - H;
  auto Line = [&G](Extended X1, Extended Y1, Extended X2, Extended Y2) {
    G.append(PdfNum(X1)).append(' ').append(PdfNum(Y1)).append(" m ");
    G.append(PdfNum(X2)).append(' ').append(PdfNum(Y2)).append(" l S\r\n");
  };
  G.append(PdfNum(Item.thickness)).append(" w\r\n");
  G.append(Filled ? PdfColor(Fill, "rg") : PdfColor(Stroke, "RG")).append("\r\n");
  switch (Item.Shape) {
  case S_BOX:
    G.append(PdfNum(X)).append(' ').append(PdfNum(Bottom)).append(' ').append(PdfNum(W)).append(' ');
    G.append(PdfNum(H)).append(Filled ? " re f\r\n" : " re S\r\n");
    break;
  case S_CIRCLE: {
    const Extended Rx = W / 2, Ry = H / 2, Cx = X + Rx, Cy = Top - Ry;
    const Extended Kx = 0.55229 * Rx, Ky = 0.55229 * Ry;
    auto Arc = [&G](Extended X1, Extended Y1, Extended X2, Extended Y2, Extended X3, Extended Y3) {
      G.append(PdfNum(X1)).append(' ').append(PdfNum(Y1)).append(' ').append(PdfNum(X2)).append(' ');
      G.append(PdfNum(Y2)).append(' ').append(PdfNum(X3)).append(' ').append(PdfNum(Y3)).append(" c\r\n");
    };
    G.append(PdfNum(Cx)).append(' ').append(PdfNum(Cy + Ry)).append(" m\r\n");
    Arc(Cx + Kx, Cy + Ry, Cx + Rx, Cy + Ky, Cx + Rx, Cy);
    Arc(Cx + Rx, Cy - Ky, Cx + Kx, Cy - Ry, Cx, Cy - Ry);
    Arc(Cx - Kx, Cy - Ry, Cx - Rx, Cy - Ky, Cx - Rx, Cy);
    Arc(Cx - Rx, Cy + Ky, Cx - Kx, Cy + Ry, Cx, Cy + Ry);
    G.append(Filled ? "f\r\n" : "S\r\n");
    break;
  }
  case S_HLINE: Line(X, Top - H / 2, X + W, Top - H / 2); break;
  case S_VLINE: Line(X + W / 2, Bottom, X + W / 2, Top); break;
  case S_TOPBOTTOM:
    Line(X, Top, X + W, Top);
    Line(X, Bottom, X + W, Bottom);
    break;
  case S_LEFTRIGHT:
    Line(X, Bottom, X, Top);
    Line(X + W, Bottom, X + W, Top);
    break;
  case S_RIGHTDIAG: Line(X, Top, X + W, Bottom); break;
  case S_LEFTDIAG: Line(X, Bottom, X + W, Top); break;
  case S_OBLIQUE: break;
  }
}

void TQRPDFDocumentFilter::ImageItem(TBitmap* Image, Extended X, Extended BottomY, Extended W, Extended H)
{
  const Integer PW = Image->Width(), PH = Image->Height();
  QByteArray Pixels(qsizetype(PW) * PH * 3, Qt::Uninitialized);
  char* Px = Pixels.data();
  for (Integer Y = 0; Y < PH; ++Y) {
    const TRGBQuad* Row = Image->ScanLine(Y);
    for (Integer I = 0; I < PW; ++I) {
      *Px++ = char(Row[I].rgbRed);
      *Px++ = char(Row[I].rgbGreen);
      *Px++ = char(Row[I].rgbBlue);
    }
  }
  TMemoryStream Encoded;
  const QByteArray Data = PdfAscii85(FCompressionOn ? LZWEncodeBytes(Pixels) : Pixels);
  Encoded.Write(Data.constData(), Integer(Data.size()));
  TPDFItemRec Item;
  Item.ItemType = IT_IMAGE;
  Item.XPos = X;
  Item.YPos = BottomY;
  Item.Width = W;
  Item.Height = H;
  Item.xscale = W / PW;
  Item.yscale = H / PH;
  Item.pixelWidth = PW;
  Item.pixelHeight = PH;
  Item.imgstr = &Encoded;
  Item.ImageFilter = FCompressionOn ? QStringLiteral("/ASCII85Decode /LZWDecode") : QStringLiteral("/ASCII85Decode");
  ImageItem(Item);
}

void TQRPDFDocumentFilter::ImageItem(const TPDFItemRec& Item)
{
  TPdfPage& P = *FPages.back();
  QByteArray& G = P.Graphics;
  G.append("q ").append(PdfNum(Item.Width)).append(" 0 0 ").append(PdfNum(Item.Height)).append(' ');
  G.append(PdfNum(Item.XPos)).append(' ').append(PdfNum(P.Height - Item.YPos)).append(" cm\r\nBI\r\n");
  G.append("/Width ").append(PdfInt(Item.pixelWidth)).append("\r\n/Height ").append(PdfInt(Item.pixelHeight));
  G.append("\r\n/BitsPerComponent 8\r\n/ColorSpace /DeviceRGB\r\n");
  G.append("/Filter [").append(Item.ImageFilter.toLatin1()).append("]\r\n");
  G.append("ID ").append(Item.imgstr->Bytes()).append("\r\nEI Q\r\n");
}

void TQRPDFDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl)
{
  if (!GControl || !PageInRange())
    return;
  if (dynamic_cast<TQRShape*>(GControl) || dynamic_cast<TQRPDFShape*>(GControl) || dynamic_cast<TQRHRule*>(GControl))
    ShapeOf(GControl, Xoff, Yoff);
  else
    PictureOf(GControl, Xoff, Yoff);
}

// The shape controls and the rule become vector paths of their kind.
void TQRPDFDocumentFilter::ShapeOf(TControl* Control, Extended Xoff, Extended Yoff)
{
  TQRShapeType Kind = qrsHorLine;
  TPen* Pen = nullptr;
  TBrush* Brush = nullptr;
  // A rule is a line as wide as its control, never filled.
  bool Rule = false;
  if (auto* S = dynamic_cast<TQRShape*>(Control)) {
    Kind = S->Shape();
    Pen = S->Pen();
    Brush = S->Brush();
  } else if (auto* P = dynamic_cast<TQRPDFShape*>(Control)) {
    Kind = P->ShapeType();
    Pen = P->Pen();
    Brush = P->Brush();
  } else if (auto* R = dynamic_cast<TQRHRule*>(Control)) {
    Pen = R->Pen();
    Brush = R->Brush();
    Rule = true;
  } else {
    return;
  }
  TPDFShapeType Type = S_BOX;
  switch (Kind) {
  case qrsRectangle:
  case qrsRoundRect: Type = S_BOX; break;
  case qrsCircle: Type = S_CIRCLE; break;
  case qrsVertLine: Type = S_VLINE; break;
  case qrsHorLine: Type = S_HLINE; break;
  case qrsTopAndBottom: Type = S_TOPBOTTOM; break;
  case qrsRightAndLeft: Type = S_LEFTRIGHT; break;
  case qrsLeftDiagonal: Type = S_LEFTDIAG; break;
  case qrsRightDiagonal: Type = S_RIGHTDIAG; break;
  }
  EnsurePage();
  const Extended Hx = PointsPerPixelX();
  // The control's own size is in screen pixels.
  const Extended Screen = 72.0 / PdfScreenPpi;
  const Extended X = Xoff * Hx + FAdjustLM;
  const Extended Y = Yoff * PointsPerPixelY() + FAdjustTM;
  const Extended W = Control->Width() * Screen * (Rule ? 1 : BGHFactor);
  const Extended H = Control->Height() * Screen;
  const Extended Thickness = Pen->Width() * Screen;
  const bool Lines = Type != S_BOX && Type != S_CIRCLE;
  ShapeItems(Type, X, Y, W, H, Thickness, Brush->Style() != bsClear && !Lines, Pen->Style() != psClear, Pen->Color(),
             Brush->Color());
}

void TQRPDFDocumentFilter::PictureOf(TControl* Control, Extended Xoff, Extended Yoff)
{
  Integer W = Control->Width();
  Integer H = Control->Height();
  std::unique_ptr<TBitmap> Image;
  if (auto* F = dynamic_cast<TQRGrImage*>(Control)) {
    TGraphic* G = F->Picture()->Graphic();
    if (!G || G->Empty() || W <= 0 || H <= 0)
      return;
    if (F->ClipImage()) {
      Image = PdfScratch(W, H, G, false);
    } else {
      // Fitted as on the page, at a resolution that keeps the picture's own
      // detail: the item is placed at the control's size whatever the pixels.
      const Integer K = std::clamp<Integer>(Integer(std::ceil(std::max(Extended(G->Width()) / W,
                                                                       Extended(G->Height()) / H))), 1, 8);
      const TRect Box(0, 0, W * K, H * K);
      const TRect R = F->Stretch() || !Is<TBitmap>(G)
                        ? Box : QRFitPicture(Box, G->Width(), G->Height(), F->FitMode(), F->Center());
      Image = PdfScratch(W * K, H * K, nullptr, false);
      Image->Canvas()->StretchDraw(R, G);
    }
  } else if (auto* I = dynamic_cast<TQRImage*>(Control)) {
    TGraphic* G = I->Picture()->Graphic();
    if (!G || G->Empty())
      return;
    // A stretched picture keeps its own pixels; the page scales it. Tag 999
    // asks for that without stretching too, and Tag 12345 marks a picture
    // drawn at a printer's resolution, shown at its size on paper.
    if (I->Stretch() || I->Tag() == 999) {
      Image = PdfScratch(G->Width(), G->Height(), G, false);
    } else if (I->Tag() == 12345) {
      Image = PdfScratch(G->Width(), G->Height(), G, false);
      W = Integer(std::lround(G->Width() * PdfScreenPpi / PdfPrinterPpi));
      H = Integer(std::lround(G->Height() * PdfScreenPpi / PdfPrinterPpi));
    } else {
      Image = PdfScratch(W, H, G, I->Center());
    }
  } else if (auto* D = dynamic_cast<TQRDBImage*>(Control)) {
    D->LoadPicture();
    TGraphic* G = D->Picture()->Graphic();
    if (!G || G->Empty() || G->Width() <= 0 || G->Height() <= 0)
      return;
    if (!D->Stretch() && W > 0 && H > 0) {
      // Proportional inside the control, centred on the side left over.
      const Extended Aspect = Extended(G->Width()) / G->Height();
      if (Extended(G->Width()) / W >= Extended(G->Height()) / H) {
        const Integer NewH = Integer(std::lround(W / Aspect));
        Yoff += (H - NewH) / 2.0 * (72.0 / PdfScreenPpi) / PointsPerPixelY();
        H = NewH;
      } else {
        const Integer NewW = Integer(std::lround(H * Aspect));
        Xoff += (W - NewW) / 2.0 * (72.0 / PdfScreenPpi) / PointsPerPixelX();
        W = NewW;
      }
    }
    Image = PdfScratch(G->Width(), G->Height(), G, false);
  } else {
    // Nothing to draw: an empty picture would only hide what lies beneath.
    return;
  }
  if (W <= 0 || H <= 0)
    return;
  EnsurePage();
  const Extended Screen = 72.0 / PdfScreenPpi;
  const Extended X = Xoff * PointsPerPixelX() + FAdjustLM;
  const Extended Y = Yoff * PointsPerPixelY() + FAdjustTM;
  ImageItem(Image.get(), X, Y + H * Screen, W * Screen, H * Screen);
}

void TQRPDFDocumentFilter::AddPageImage(TBitmap* Image, Extended WidthPt, Extended HeightPt)
{
  StartPage(WidthPt, HeightPt);
  FFirstPage = false;
  if (Image && !Image->Empty())
    ImageItem(Image, 0, HeightPt, WidthPt, HeightPt);
}

void TQRPDFDocumentFilter::Finish()
{
  FReportFinished = true;
  if (!FConcatenating) {
    WriteDocument();
    if (FFreeStream) {
      FStream = nullptr;
      FMemoryStream.reset();
    }
  }
  TQRPAbstractExportFilter::Finish();
}

void TQRPDFDocumentFilter::EndConcat()
{
  FConcatenating = false;
  Finish();
}

void TQRPDFDocumentFilter::SetDocumentInfo(const String& Creator, const String& Author, const String& Subject,
                                           const String& Title)
{
  FDocCreator = Creator;
  FDocAuthor = Author;
  FDocSubject = Subject;
  FDocTitle = Title;
}

void TQRPDFDocumentFilter::AddFontMap(const String& Map)
{
  const qsizetype Colon = Map.indexOf(QLatin1Char(':'));
  if (Colon < 0)
    return;
  const String Entry = Map.left(Colon).trimmed() + QLatin1Char(':') + Map.mid(Colon + 1).trimmed();
  for (String& E : FSubstitutedFonts)
    if (E.compare(Entry, Qt::CaseInsensitive) == 0) {
      E = Entry;
      return;
    }
  FSubstitutedFonts.append(Entry);
}

void TQRPDFDocumentFilter::AddTTFont(const String& FontName)
{
  if (!FEmbedFonts.contains(FontName))
    FEmbedFonts.append(FontName);
}

void TQRPDFDocumentFilter::AddCustomWidths(const String& FontName, const String& Widths)
{
  FCustomWidths.Add(FontName, Widths);
}

void TQRPDFDocumentFilter::AddCustomEncoding(const String& FontName, const String& Differences)
{
  FCustomEncodings.Add(FontName, Differences);
}

void TQRPDFDocumentFilter::SetMargins(Integer TopMarg, Integer LeftMarg)
{
  FTopMargin = TopMarg;
  FLeftMargin = LeftMarg;
}

void TQRPDFDocumentFilter::SetPageParams(Extended lma, Extended tma, Extended x, Extended h, Extended w)
{
  FAdjustLM = lma;
  FAdjustTM = tma;
  FPaperHeightPt = h;
  FPaperWidthPt = w;
  FTopMargin = Integer(std::lround(x));
}

String TQRPDFDocumentFilter::StandardFontName(const TPdfFont& Font) const
{
  static const char* const Families[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};
  String Family = QStringLiteral("Courier");
  const String Wanted = Font.Name.toLower();
  for (const String& E : FSubstitutedFonts) {
    if (!E.toLower().startsWith(Wanted + QLatin1Char(':')) && !E.toLower().startsWith(Wanted))
      continue;
    const String Sub = E.mid(E.indexOf(QLatin1Char(':')) + 1).section(QLatin1Char('-'), 0, 0).trimmed();
    for (const char* F : Families)
      if (Sub.compare(QLatin1String(F), Qt::CaseInsensitive) == 0)
        Family = QLatin1String(F);
    break;
  }
  if (Family == QLatin1String("Symbol") || Family == QLatin1String("ZapfDingbats"))
    return Family;
  const bool Helv = Family != QLatin1String("Times");
  if (Font.Bold && Font.Italic)
    return Family + (Helv ? QStringLiteral("-BoldOblique") : QStringLiteral("-BoldItalic"));
  if (Font.Bold)
    return Family + QStringLiteral("-Bold");
  if (Font.Italic)
    return Family + (Helv ? QStringLiteral("-Oblique") : QStringLiteral("-Italic"));
  return Helv ? Family : QStringLiteral("Times-Roman");
}

bool TQRPDFDocumentFilter::Embedded(const TPdfFont& Font) const
{
  return (FFontHandling == fhAutoEmbed || FEmbedFonts.contains(Font.BaseName)) && Font.Face->Embeddable &&
         !FCustomWidths.KeyExists(Font.Name);
}

// The font's own code page over the standard Latin encoding: every code
// from 32 up named by its character's glyph name.
QByteArray TQRPDFDocumentFilter::EncodingOf(const TPdfFont& Font) const
{
  if (FCustomEncodings.KeyExists(Font.Name))
    return "<< /Type /Encoding /Differences [ " + FCustomEncodings.Value(Font.Name).toLatin1() + " ] >>";
  QByteArray E = "<< /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [";
  int Expected = -1;
  int OnLine = 0;
  for (int Code = 32; Code < 256; ++Code) {
    const Word U = Font.Face->Unicode[std::size_t(Code)];
    if (!U)
      continue;
    String Name = PDFGlyphName(U);
    if (Name.isEmpty())
      Name = QStringLiteral("uni") + String::number(U, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (Code != Expected) {
      E.append(' ').append(PdfInt(Code));
      ++OnLine;
    }
    E.append(" /").append(Name.toLatin1());
    Expected = Code + 1;
    if (++OnLine >= 16) {
      E.append("\r\n");
      OnLine = 0;
    }
  }
  E.append(" ] >>");
  return E;
}

void TQRPDFDocumentFilter::WriteDocument()
{
  if (FPages.empty())
    StartReportPage();
  if (FPageOpen) {
    FPages.back()->Text.append("ET\r\n");
    FPageOpen = false;
  }

  QByteArray Out;
  std::vector<qsizetype> Offsets;   // per object, from object 1
  auto Begin = [&](Integer N) {
    if (Offsets.size() < std::size_t(N))
      Offsets.resize(std::size_t(N), 0);
    Offsets[std::size_t(N - 1)] = Out.size();
    Out.append(PdfInt(N)).append(" 0 obj\r\n");
  };
  auto Line = [&Out](const QByteArray& L) { Out.append(L).append("\r\n"); };
  auto Stream = [&](const QByteArray& Dict, const QByteArray& Data) {
    Line("<< " + Dict + "/Length " + PdfInt(Data.size()) + " >>");
    Line("stream");
    Out.append(Data);
    Line("");
    Line("endstream");
    Line("endobj");
  };

  const Integer N = Integer(FPages.size());
  // A picture's coverage as its soft mask came in with 1.4.
  const bool Masks = std::any_of(FGlyphDrawings.begin(), FGlyphDrawings.end(),
                                 [](const auto& Pic) { return Pic->Path.isEmpty(); });
  Line(Masks ? "%PDF-1.4" : "%PDF-1.3");
  Line(QByteArray("%\xC5\xAD\x6F\x81", 5));

  // Object numbers of the fonts: one for a standard font, two for a
  // TrueType font, four for an embedded one.
  std::vector<Integer> FontNumbers;
  Integer Next = 2 * N + 4;
  for (const auto& F : FReportFonts) {
    FontNumbers.push_back(Next);
    Next += FFontHandling == fhSubstitute ? 1 : (Embedded(*F) ? 4 : 2);
  }
  // Six objects for each face of shaped texts: the composite font, its
  // glyph font, descriptor, subset program, text map and glyph map.
  std::vector<Integer> GlyphNumbers;
  for (const auto& G : FGlyphFonts) {
    GlyphNumbers.push_back(Next);
    Next += G->Embeds() ? 6 : 0;
  }
  // Two for each glyph drawn apart: its outline, or its picture's colours
  // and their coverage.
  const Integer PicturesNo = Next;
  Next += 2 * Integer(FGlyphDrawings.size());
  const Integer InfoNo = Next;
  const Integer ProcSetNo = Next + 1;
  const Integer Count = ProcSetNo;

  Begin(1);
  Line("<<");
  Line("/Type /Catalog");
  Line("/Pages 3 0 R");
  Line("/Outlines 2 0 R");
  Line("/ViewerPreferences << /HideToolbar false /FitWindow true >>");
  Line(">>");
  Line("endobj");
  Begin(2);
  Line("<<");
  Line("/Type /Outlines");
  Line("/Count 0");
  Line(">>");
  Line("endobj");
  Begin(3);
  Line("<<");
  Line("/Type /Pages");
  Line("/Count " + PdfInt(N));
  QByteArray Kids = "/Kids [";
  for (Integer I = 0; I < N; ++I)
    Kids.append(I ? " " : "").append(PdfInt(2 * I + 4)).append(" 0 R");
  Line(Kids + "]");
  Line("/MediaBox [0 0 " + PdfNum(FPages[0]->Width) + ' ' + PdfNum(FPages[0]->Height) + "]");
  Line("/Resources << ");
  Line("/Font << ");
  for (std::size_t I = 0; I < FReportFonts.size(); ++I)
    Line("  /F" + QByteArray::number(qulonglong(I + 1)).rightJustified(2, '0') + ' ' + PdfInt(FontNumbers[I]) +
         " 0 R ");
  for (std::size_t I = 0; I < FGlyphFonts.size(); ++I)
    if (FGlyphFonts[I]->Embeds())
      Line("  " + PdfGlyphResource(Integer(I)) + ' ' + PdfInt(GlyphNumbers[I]) + " 0 R ");
  Line("  >>");
  if (!FGlyphDrawings.empty()) {
    Line("/XObject << ");
    for (std::size_t I = 0; I < FGlyphDrawings.size(); ++I)
      Line("  " + PdfGlyphDrawingResource(Integer(I)) + ' ' + PdfInt(PicturesNo + 2 * Integer(I)) + " 0 R ");
    Line("  >>");
  }
  Line("/ProcSet " + PdfInt(ProcSetNo) + " 0 R");
  Line(">>");
  Line(">>");
  Line("endobj");

  for (Integer I = 0; I < N; ++I) {
    const TPdfPage& P = *FPages[std::size_t(I)];
    Begin(2 * I + 4);
    Line("<<");
    Line("/Type /Page");
    Line("/Parent 3 0 R");
    Line("/Contents " + PdfInt(2 * I + 5) + " 0 R");
    Line("/MediaBox [0 0 " + PdfNum(P.Width) + ' ' + PdfNum(P.Height) + "]");
    Line(">>");
    Line("endobj");
    Begin(2 * I + 5);
    const QByteArray Text = "BT\r\n" + P.Text;
    QByteArray Content = FTextFirst ? Text + P.Graphics : P.Graphics + Text;
    if (Content.endsWith("\r\n"))
      Content.chop(2);
    if (FCompressionOn)
      Stream("/Filter /FlateDecode ", PdfDeflate(Content));
    else
      Stream(QByteArray(), Content);
  }

  for (std::size_t I = 0; I < FReportFonts.size(); ++I) {
    const TPdfFont& F = *FReportFonts[I];
    const Integer No = FontNumbers[I];
    const QByteArray Res = "/F" + QByteArray::number(qulonglong(I + 1)).rightJustified(2, '0');
    const QByteArray Base = PdfName(F.BaseName);
    Begin(No);
    Line("<<");
    Line("/Type /Font");
    if (FFontHandling == fhSubstitute) {
      Line("/Subtype /Type1");
      Line("/Name " + Res);
      Line("/BaseFont /" + StandardFontName(F).toLatin1());
      if (F.CodePage == 1252 || StandardFontName(F).startsWith(QLatin1String("Symbol")) ||
          StandardFontName(F).startsWith(QLatin1String("Zapf"))) {
        Line("/Encoding /WinAnsiEncoding");
      } else {
        // Glyphs the standard metrics do not know need their widths given.
        Line("/FirstChar 32");
        Line("/LastChar 255");
        Line("/Widths [ ");
        Line(PdfWidths(F.Face->Widths) + " ]");
        Line("/Encoding " + EncodingOf(F));
      }
      Line(">>");
      Line("endobj");
      continue;
    }
    const bool Embed = Embedded(F);
    std::array<Integer, 256> Widths = F.Face->Widths;
    if (FCustomWidths.KeyExists(F.Name)) {
      const QStringList Custom = FCustomWidths.Value(F.Name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (Custom.size() < 256)
        throw Exception(QStringLiteral("Not enough Custom widths (%1 < 256) for font \"%2\"  ")
                            .arg(ArgText(Custom.size()), ArgText(F.Name)));
      for (int C = 0; C < 256; ++C)
        Widths[std::size_t(C)] = Custom[C].toInt();
    }
    Line("/Subtype /TrueType");
    Line("/Name " + Res);
    Line("/BaseFont /" + Base);
    Line("/FirstChar 32");
    Line("/LastChar 255");
    Line("/Widths [ ");
    Line(PdfWidths(Widths) + " ]");
    Line("/Encoding " + EncodingOf(F));
    Line("/FontDescriptor " + PdfInt(No + 1) + " 0 R");
    Line(">>");
    Line("endobj");
    Begin(No + 1);
    Line("<<");
    Line("/Type /FontDescriptor");
    Line("/FontName /" + Base);
    Line("/Flags " + PdfInt(F.Face->Flags));
    Line("/FontBBox [ " + PdfInt(F.Face->BBox[0]) + ' ' + PdfInt(F.Face->BBox[1]) + ' ' + PdfInt(F.Face->BBox[2]) +
         ' ' + PdfInt(F.Face->BBox[3]) + " ]");
    Line("/ItalicAngle " + PdfInt(F.Face->ItalicAngle));
    Line("/Ascent " + PdfInt(F.Face->Ascent));
    Line("/Descent " + PdfInt(F.Face->Descent));
    Line("/CapHeight " + PdfInt(F.Face->CapHeight));
    Line("/StemV " + PdfInt(F.Face->StemV));
    if (Embed)
      Line("/FontFile2 " + PdfInt(No + 2) + " 0 R");
    Line(">>");
    Line("endobj");
    if (!Embed)
      continue;
    const QByteArray Data = FCompressionOn ? PdfDeflate(F.Face->FileData) : F.Face->FileData;
    Begin(No + 2);
    Line("<< /Length " + PdfInt(No + 3) + " 0 R /Length1 " + PdfInt(F.Face->FileData.size()) +
         (FCompressionOn ? " /Filter /FlateDecode" : "") + " >>");
    Line("stream");
    Out.append(Data);
    Line("");
    Line("endstream");
    Line("endobj");
    Begin(No + 3);
    Line("   " + PdfInt(Data.size()));
    Line("endobj");
  }

  // The faces of shaped texts: composite fonts whose codes name glyphs
  // (through the glyph map, so that one glyph may stand for several texts),
  // each code read back through the text map as the characters its glyph
  // was shaped from.
  for (std::size_t I = 0; I < FGlyphFonts.size(); ++I) {
    const TPdfGlyphFont& G = *FGlyphFonts[I];
    if (!G.Embeds())
      continue;
    const TPDFFontFace& Face = *G.Face;
    const Integer No = GlyphNumbers[I];
    std::vector<quint32> Used = G.Glyphs;
    const QByteArray Subset = PDFGlyphSubset(Face, Used);
    // A subset's name begins with a tag of its own glyphs.
    const std::size_t Tag = qHash(QByteArray(reinterpret_cast<const char*>(Used.data()),
                                             qsizetype(Used.size() * sizeof(quint32))),
                                  0);
    QByteArray Name;
    for (int L = 0; L < 6; ++L)
      Name += char('A' + (Tag >> (5 * L)) % 26);
    Name += '+' + PdfName(Face.PostScriptName.isEmpty() ? QStringLiteral("Face") : Face.PostScriptName);
    Begin(No);
    Line("<<");
    Line("/Type /Font");
    Line("/Subtype /Type0");
    Line("/BaseFont /" + Name);
    Line("/Encoding /Identity-H");
    Line("/DescendantFonts [" + PdfInt(No + 1) + " 0 R]");
    Line("/ToUnicode " + PdfInt(No + 4) + " 0 R");
    Line(">>");
    Line("endobj");
    Begin(No + 1);
    Line("<<");
    Line("/Type /Font");
    Line("/Subtype /CIDFontType2");
    Line("/BaseFont /" + Name);
    Line("/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
    Line("/FontDescriptor " + PdfInt(No + 2) + " 0 R");
    QByteArray Widths = "/W [0 [";
    for (std::size_t C = 0; C < G.Widths.size(); ++C) {
      Widths.append(C ? " " : "").append(PdfInt(G.Widths[C]));
      if (C % 16 == 15)
        Widths.append("\r\n");
    }
    Line(Widths + "]]");
    Line("/CIDToGIDMap " + PdfInt(No + 5) + " 0 R");
    Line(">>");
    Line("endobj");
    Begin(No + 2);
    Line("<<");
    Line("/Type /FontDescriptor");
    Line("/FontName /" + Name);
    Line("/Flags " + PdfInt((Face.Flags & ~32) | 4));   // symbolic: its glyphs are named by number
    Line("/FontBBox [ " + PdfInt(Face.BBox[0]) + ' ' + PdfInt(Face.BBox[1]) + ' ' + PdfInt(Face.BBox[2]) + ' ' +
         PdfInt(Face.BBox[3]) + " ]");
    Line("/ItalicAngle " + PdfInt(Face.ItalicAngle));
    Line("/Ascent " + PdfInt(Face.Ascent));
    Line("/Descent " + PdfInt(Face.Descent));
    Line("/CapHeight " + PdfInt(Face.CapHeight));
    Line("/StemV " + PdfInt(Face.StemV));
    if (!Subset.isEmpty())
      Line("/FontFile2 " + PdfInt(No + 3) + " 0 R");
    Line(">>");
    Line("endobj");
    // Always written, so that the numbers stay as counted; empty when the
    // subset could not be made.
    const bool Deflate = FCompressionOn && !Subset.isEmpty();
    Begin(No + 3);
    Stream("/Length1 " + PdfInt(Subset.size()) + (Deflate ? " /Filter /FlateDecode " : " "),
           Deflate ? PdfDeflate(Subset) : Subset);
    QByteArray Map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::size_t> Mapped;
    for (std::size_t C = 1; C < G.Texts.size(); ++C)
      if (!G.Texts[C].isEmpty())
        Mapped.push_back(C);
    for (std::size_t From = 0; From < Mapped.size(); From += 100) {
      const std::size_t To = std::min(Mapped.size(), From + 100);
      Map += PdfInt(qlonglong(To - From)) + " beginbfchar\n";
      for (std::size_t K = From; K < To; ++K)
        Map += '<' + QByteArray::number(qulonglong(Mapped[K]), 16).toUpper().rightJustified(4, '0') + "> <" +
               PdfUtf16Hex(G.Texts[Mapped[K]]) + ">\n";
      Map += "endbfchar\n";
    }
    Map += "endcmap\nCMapName currentdict /CIDInit defineresource pop\nend\nend\n";
    Begin(No + 4);
    if (FCompressionOn)
      Stream("/Filter /FlateDecode ", PdfDeflate(Map));
    else
      Stream(QByteArray(), Map);
    QByteArray Gids;
    for (const quint32 Glyph : G.Glyphs)
      Gids.append(char(Glyph >> 8)).append(char(Glyph & 0xFF));
    Begin(No + 5);
    if (FCompressionOn)
      Stream("/Filter /FlateDecode ", PdfDeflate(Gids));
    else
      Stream(QByteArray(), Gids);
  }

  for (std::size_t I = 0; I < FGlyphDrawings.size(); ++I) {
    const TGlyphDrawing& Pic = *FGlyphDrawings[I];
    const Integer No = PicturesNo + 2 * Integer(I);
    if (!Pic.Path.isEmpty()) {
      Begin(No);
      Stream("/Type /XObject /Subtype /Form /BBox [" + PdfNum(Pic.BBox[0] - 1) + ' ' + PdfNum(Pic.BBox[1] - 1) + ' ' +
               PdfNum(Pic.BBox[2] + 1) + ' ' + PdfNum(Pic.BBox[3] + 1) + "] " +
               (FCompressionOn ? "/Filter /FlateDecode " : ""),
             FCompressionOn ? PdfDeflate(Pic.Path) : Pic.Path);
      // Its second number unused, so that the numbers stay as counted.
      Begin(No + 1);
      Line("null");
      Line("endobj");
      continue;
    }
    const QByteArray Size = "/Width " + PdfInt(Pic.Width) + " /Height " + PdfInt(Pic.Height) + " /BitsPerComponent 8 ";
    const QByteArray Filter = FCompressionOn ? "/Filter /FlateDecode " : "";
    Begin(No);
    Stream("/Type /XObject /Subtype /Image " + Size + "/ColorSpace /DeviceRGB /SMask " + PdfInt(No + 1) + " 0 R " +
             Filter,
           FCompressionOn ? PdfDeflate(Pic.Colours) : Pic.Colours);
    Begin(No + 1);
    Stream("/Type /XObject /Subtype /Image " + Size + "/ColorSpace /DeviceGray " + Filter,
           FCompressionOn ? PdfDeflate(Pic.Coverage) : Pic.Coverage);
  }

  Begin(InfoNo);
  Line("<<");
  if (!FSuppressDateTime) {
    const QDateTime Now = QDateTime::currentDateTime();
    Line("/CreationDate (D:" + Now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + ")");
  }
  Line("/Producer (Reports PDF Export)");
  Line("/Subject " + PdfTextString(FDocSubject));
  Line("/Creator " + PdfTextString(FDocCreator));
  Line("/Title " + PdfTextString(FDocTitle));
  Line("/Author " + PdfTextString(FDocAuthor));
  for (const String& M : FMetaData) {
    const QStringList Parts = M.split(QLatin1Char(','));
    if (Parts.size() != 2 || Parts[0].trimmed().isEmpty() || Parts[1].trimmed().isEmpty())
      continue;
    Line("/" + PdfName(Parts[0].trimmed()) + ' ' + PdfTextString(Parts[1].trimmed()));
  }
  Line(">>");
  Line("endobj");
  Begin(ProcSetNo);
  Line("[/PDF /Text /ImageC]");
  Line("endobj");

  const qsizetype XRef = Out.size();
  Line("xref");
  Line("0 " + PdfInt(Count + 1));
  Line("0000000000 65535 f");
  for (Integer I = 0; I < Count; ++I)
    Line(QByteArray::number(qlonglong(Offsets[std::size_t(I)])).rightJustified(10, '0') + " 00000 n");
  Line("trailer");
  Line("<<");
  Line("/Size " + PdfInt(Count + 1));
  Line("/Root 1 0 R");
  Line("/Info " + PdfInt(InfoNo) + " 0 R");
  Line(">>");
  Line("startxref");
  Line(PdfInt(XRef));
  Line("%%EOF");
  FDocument = Out;

  if (FStream) {
    FStream->WriteBuffer(Out.constData(), Integer(Out.size()));   // a short write is a failed save
  } else if (!Filename().isEmpty()) {
    SaveBytesToFile(Filename(), Out);
  }
}

// ---------------------------------------------------------------------------

namespace {

std::int32_t PdfRecordInt(const QByteArray& B, qsizetype At)
{
  if (At < 0 || At + 4 > B.size())
    return 0;
  const auto* P = reinterpret_cast<const unsigned char*>(B.constData() + At);
  return std::int32_t(std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 |
                      std::uint32_t(P[3]) << 24);
}

// The texts of a stored page with the fonts its records select, handed to
// the filter as the page's findable text; Sx, Sy: points per page pixel.
void PdfPageTexts(TQRPDFDocumentFilter& Filter, const TMetafile& Page, Extended Sx, Extended Sy)
{
  std::map<UINT, std::shared_ptr<TFont>> Fonts;
  std::shared_ptr<TFont> Current;
  UINT Align = TA_TOP | TA_LEFT;
  Page.Enumerate([&](const TEnhMetaRecord& R) {
    switch (R.iType) {
    case EMR_EXTCREATEFONTINDIRECTW: {
      auto F = std::make_shared<TFont>();
      F->SetHeight(-std::abs(PdfRecordInt(R.Bytes, 12)));
      TFontStyles Style;
      if (PdfRecordInt(R.Bytes, 28) >= 600)
        Style << fsBold;
      if (R.Bytes.size() > 32 && R.Bytes[32])
        Style << fsItalic;
      F->SetStyle(Style);
      if (R.Bytes.size() > 35)
        F->SetCharset(TFontCharset(static_cast<unsigned char>(R.Bytes[35])));
      String Face;
      for (qsizetype At = 40; At + 1 < R.Bytes.size() && At < 40 + 64; At += 2) {
        const char16_t C = char16_t(static_cast<unsigned char>(R.Bytes[At]) |
                                    static_cast<unsigned char>(R.Bytes[At + 1]) << 8);
        if (!C)
          break;
        Face.append(QChar(C));
      }
      if (!Face.isEmpty())
        F->SetName(Face);
      Fonts[UINT(PdfRecordInt(R.Bytes, 8))] = F;
      break;
    }
    case EMR_SELECTOBJECT:
      if (auto It = Fonts.find(UINT(PdfRecordInt(R.Bytes, 8))); It != Fonts.end())
        Current = It->second;
      break;
    case EMR_SETTEXTALIGN: Align = UINT(PdfRecordInt(R.Bytes, 8)); break;
    case EMR_EXTTEXTOUTW: {
      TEmrText T;
      if (Current && DecodeExtTextOut(R, T))
        Filter.AddPageText(T.Reference.X * Sx, T.Reference.Y * Sy, Current.get(), T.Text, Align);
      break;
    }
    default: break;
    }
    return true;
  });
}

} // namespace

void QRExportMetafileToPDF(TQRPrinter* Printer, const String& FileName, Integer FromPage, Integer ToPage)
{
  if (!Printer)
    return;
  const Integer Count = Printer->PageCount();
  const Integer First = FromPage > 0 ? FromPage : 1;
  const Integer Last = ToPage > 0 ? std::min(ToPage, Count) : Count;
  TQRPDFDocumentFilter Filter(FileName);
  Filter.Start(0, 0, nullptr);
  for (Integer Page = First; Page <= Last; ++Page) {
    std::unique_ptr<TMetafile> M = Printer->GetPage(Page);
    if (!M)
      continue;
    // The page at twice the screen's resolution, so that text stays legible.
    const Integer W = std::max(1, M->Width() * 2);
    const Integer H = std::max(1, M->Height() * 2);
    TBitmap Canvas(W, H);
    Canvas.Canvas()->Brush()->SetStyle(bsSolid);
    Canvas.Canvas()->Brush()->SetColor(clWhite);
    Canvas.Canvas()->FillRect(TRect(0, 0, W, H));
    Canvas.Canvas()->StretchDraw(TRect(0, 0, W, H), M.get());
    // The paper the pages were laid out on; the picture's own frame when
    // that is not known.
    Extended WidthPt = Printer->PaperWidthValue() * 0.1 * 72 / 25.4;
    Extended HeightPt = Printer->PaperLengthValue() * 0.1 * 72 / 25.4;
    if (WidthPt <= 0 || HeightPt <= 0) {
      WidthPt = M->MMWidth() / 100.0 * 72 / 25.4;
      HeightPt = M->MMHeight() / 100.0 * 72 / 25.4;
    }
    Filter.AddPageImage(&Canvas, WidthPt, HeightPt);
    PdfPageTexts(Filter, *M, WidthPt / std::max(1, M->Width()), HeightPt / std::max(1, M->Height()));
  }
  Filter.Finish();
}

void RegisterQRPDFDocumentFilter()
{
  // Known by name: the rule and the PDF shape hand themselves to it only.
  RegisterClass(TQRPAbstractExportFilter::StaticClass());
  RegisterClass(TQRPDFDocumentFilter::StaticClass());
  QRExportFilterLibrary().AddFilter(ExportFilterClass<TQRPDFDocumentFilter>());
  QRMetafileExporter() = {QStringLiteral("PDF"), QRExportMetafileToPDF};
}
