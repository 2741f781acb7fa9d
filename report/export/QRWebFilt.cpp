/*
 * Exports report pages as HTML in which texts, shapes and pictures become absolutely positioned
 * elements, with pictures written out as JPEG files. A run goes through Start, NewPage, the
 * drawing calls, EndPage and Finish; the lines gather in finalDoc and are encoded as a whole at
 * the end. A single document stacks its pages by adding PageOffset to the vertical positions,
 * while a multi-page run parks each finished page in FPendingPages, because file names and links
 * depend on the page total. The options live in one static record shared by all filters. Files are
 * staged with MadeFiles, and Finish keeps them after the last one has been staged.
 */
#include "report/export/QRWebFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRWebScripts.h"

#include "platform/data/DB.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Imaging.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/MadeFiles.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/XmlDoc.h"

#include <algorithm>
#include <cmath>

namespace {

// Pictures are written at one fixed quality, so the same report gives the
// same files.
constexpr int WebJpegQuality = 90;
// CSS counts 96 pixels to the inch of 25.4 mm, which gives about 3.78 pixels per millimetre; a
// page 297 mm high is about 1122.5 pixels.
constexpr Extended WebPxPerMM = 96.0 / 25.4;

// One set of options for the whole process, reached through the static accessors of the document
// filter. They do not belong to one filter object, so a change made through one is seen by the
// others.
struct TWebClassSettings {
  bool TransparentTextBG = false;
  String PictureDir;
  bool MultiPage = false;
  bool PageLinks = false;
  Integer FinalPage = 0;
  bool FirstLastLinks = false;
  bool Concat = false;
  // LastPageTest compares this with the number of the current report: the last page can belong
  // only to the last report of a joined run.
  Integer ConcatCount = 1;
  String LinkFontName = QStringLiteral("Arial");
  Integer LinkFontSize = 12;
  TTextEncoding TextEncoding = UTF8Encoding;
  bool Javascript = false;
};

// The record is built on first use, so code that runs during static initialisation elsewhere can
// set options without depending on the order of the units.
TWebClassSettings& WebSettings()
{
  static TWebClassSettings S;
  return S;
}

// Code page 1252's bytes 0x80-0x9F; 0 where it has none.
constexpr char16_t WebCp1252High[32] = {
  0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
  0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
  0x0178};

// Gives the byte for a character in code page 1252, or -1 when the page has none. ASCII and
// 0xA0-0xFF map to themselves; the rest is looked up, its index added to 0x80. The euro sign
// 0x20AC stands at index 0 and gives 0x80, the trade mark sign 0x2122 at index 25 gives 0x99.
int WebCp1252Byte(char32_t C)
{
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF))
    return int(C);
  for (int I = 0; I < 32; ++I)
    if (WebCp1252High[I] && WebCp1252High[I] == C)
      return 0x80 + I;
  return -1;
}

// A single-byte encoding keeps every character it cannot hold as a
// character reference, so nothing of the text is lost.
QByteArray WebSingleByte(const String& Text, bool Ascii)
{
  QByteArray Out;
  Out.reserve(Text.size());
  // Going through UCS-4 joins surrogate pairs first, so a character above 0xFFFF becomes one
  // reference: U+1F600 is written as &#128512; and not as two halves, which HTML does not accept.
  for (char32_t C : Text.toUcs4()) {
    const int B = Ascii ? (C < 0x80 ? int(C) : -1) : WebCp1252Byte(C);
    if (B >= 0)
      Out += char(B);
    else
      Out += "&#" + QByteArray::number(uint(C)) + ';';
  }
  return Out;
}

// Text must be the whole file, because the Unicode encodings put a byte order mark in front on
// each call. The single-byte encodings get no mark. The cases have to agree with WebCharsetName,
// or the page declares a charset its bytes do not have.
QByteArray WebEncode(const String& Text, TTextEncoding E)
{
  switch (E) {
  case AnsiEncoding: return WebSingleByte(Text, false);
  case ASCIIEncoding:
  case DefaultEncoding: return WebSingleByte(Text, true);
  case BigEndianUnicodeEncoding:
  case UnicodeEncoding: {
    const bool Big = E == BigEndianUnicodeEncoding;
    QByteArray Out;
    // Two bytes for each UTF-16 unit, plus one unit for the byte order mark.
    Out.reserve((Text.size() + 1) * 2);
    // Writes one UTF-16 unit in the chosen byte order. The mark 0xFEFF comes out as FE FF for big
    // endian and FF FE for little endian.
    auto Put = [&](char16_t U) {
      const char Hi = char(U >> 8), Lo = char(U & 0xFF);
      Out += Big ? Hi : Lo;
      Out += Big ? Lo : Hi;
    };
    Put(0xFEFF);
    // The loop runs over UTF-16 units, so surrogate pairs are copied as they are and need no
    // handling here.
    for (QChar C : Text)
      Put(C.unicode());
    return Out;
  }
  case UTF7Encoding:   // browsers refuse UTF-7: such files are UTF-8
  case UTF8Encoding: break;
  }
  // The three bytes in front are the UTF-8 byte order mark.
  return QByteArrayLiteral("\xEF\xBB\xBF") + Text.toUtf8();
}

// The charset named in the page's meta line; its cases mirror those of WebEncode. Both UTF-16
// orders share one name, since the byte order mark at the start of the file tells them apart.
const char* WebCharsetName(TTextEncoding E)
{
  switch (E) {
  case AnsiEncoding: return "windows-1252";
  case ASCIIEncoding:
  case DefaultEncoding: return "us-ascii";
  case BigEndianUnicodeEncoding:
  case UnicodeEncoding: return "utf-16";
  case UTF7Encoding:
  case UTF8Encoding: break;
  }
  return "utf-8";
}


// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
// lround calls elsewhere turn 2.5 into 3, so swapping the two can move an element by a pixel.
Integer WebRoundEven(Extended V) { return Integer(std::nearbyint(V)); }

// Gives null when the filter's owner is not a report. Callers then convert positions at 96 pixels
// per inch without a printer.
TCustomQRReport* WebReportOf(const TQRExportFilter& F) { return dynamic_cast<TCustomQRReport*>(F.Owner()); }

} // namespace

// ---------------------------------------------------------------------------

String QRHTMLText(const String& S)
{
  // Blanks stay as they are laid out: a run of them is not one blank.
  return XmlText(S).replace(QChar(' '), QStringLiteral("&nbsp;")).replace(QChar(0xA3), QStringLiteral("&pound;"));
}

// ColorToRGB comes first, because a TColor may be a system colour index and not a plain RGB value.
// Channels are padded to two digits: 16, 32, 48 gives #102030, and a channel of 5 is written 05.
String QRColorToHTML(TColor C)
{
  const TColor Rgb = ColorToRGB(C);
  return QStringLiteral("#%1%2%3")
             .arg(ArgText(GetRValue(Rgb), 2, 16, QChar('0')),
                  ArgText(GetGValue(Rgb), 2, 16, QChar('0')),
                  ArgText(GetBValue(Rgb), 2, 16, QChar('0')));
}

// Splitting at the slashes before encoding keeps them as separators; encoding the path in one
// piece would treat them as part of a name.
String QRHTMLRelativeURL(const String& RelativePath)
{
  // A backslash is a character of a name here, encoded like any other.
  QStringList Parts = RelativePath.split(QChar('/'));
  for (String& P : Parts)
    P = URLEncodeSegment(P);
  return Parts.join(QChar('/'));
}

// The radius is left without its unit at the end of the first part, and both branches go on with
// the missing px. With R = 5 the text reads "border-radius: 5" and then "px;}" or "px;" and the
// shadow. A change to one part must keep the join intact.
String QRRoundedRule(const String& Id, Integer R, bool Shadow)
{
  String S = QStringLiteral("#") + Id + QStringLiteral("{position: relative;border: 8px solid #666;\t") +
             QStringLiteral("-webkit-border-radius: %1px; -moz-border-radius: %1px;border-radius: %1").arg(R);
  if (Shadow)
    S += QStringLiteral("px;-webkit-box-shadow: 2px 2px 4px #888;-moz-box-shadow: 2px 2px 4px #888;\t"
                        "box-shadow: 2px 2px 4px #888;}");
  else
    S += QStringLiteral("px;}");
  return S;
}

// ---------------------------------------------------------------------------
// TQRGAbstractExportFilter

TQRGAbstractExportFilter::~TQRGAbstractExportFilter() = default;

void TQRGAbstractExportFilter::OpenStream(const String& FileName)
{
  FStream = std::make_unique<TSafeFileStream>(FileName);
}

void TQRGAbstractExportFilter::CloseStream() { FStream.reset(); }

void TQRGAbstractExportFilter::Abandon()
{
  CloseStream();
  TQRExportFilter::Abandon();
}

void TQRGAbstractExportFilter::ProcessPage() { FPageProcessed = true; }

// Prepares the state of one run. The caller's font is copied, so it may change or go away
// afterwards; the fonts made here last until Finish.
void TQRGAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  OpenStream(Filename());
  FFont = std::make_unique<TFont>();
  FActiveFont = std::make_unique<TFont>();
  if (Font)
    FFont->Assign(Font);
  // A point is 3.5278 tenths of a millimetre, the unit of the paper size. A 10 point font gives
  // 35.28, and paper 2970 high then holds 84 lines.
  FCharWidth = FFont->Size() * 3.5277777777777777778;
  FCharHeight = FCharWidth;
  FPaperHeight = PaperHeight;
  FPaperWidth = PaperWidth;
  // A font size of zero would divide by zero, so it gives a line count of 0.
  FLineCount = FCharHeight > 0 ? Integer(std::lround(FPaperHeight / FCharHeight)) : 0;
  FPageProcessed = false;
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

// ProcessPage runs before the base class ends the page, while the page's state is still in place.
void TQRGAbstractExportFilter::EndPage()
{
  ProcessPage();
  TQRExportFilter::EndPage();
}

// Both fonts are gone after this call; a new Start has to come before they are used again.
void TQRGAbstractExportFilter::Finish()
{
  FFont.reset();
  FActiveFont.reset();
  TQRExportFilter::Finish();
}

// The active font starts afresh on each page, so no font state carries over from the page before.
void TQRGAbstractExportFilter::NewPage()
{
  FPageProcessed = false;
  FActiveFont = std::make_unique<TFont>();
  TQRExportFilter::NewPage();
}

// ---------------------------------------------------------------------------
// TQRGHTMLDocumentFilter

struct TQRGHTMLDocumentFilter::TPendingPage {
  // The complete lines of one page file, held until the page total is known.
  QStringList Lines;
  qsizetype NavLine = 0;
  // Index in Lines of the title, which is replaced once the final file name is settled. It stands
  // ahead of the style and script blocks, so lines merged into those do not move it.
  qsizetype TitleLine = 0;
  // The lowest position recorded on the page, counted from the page's own top; the navigation
  // block is placed below it.
  Integer MaxY = 0;
};

TQRGHTMLDocumentFilter::TQRGHTMLDocumentFilter(const String& Filename)
  : TQRGAbstractExportFilter(Filename), FSplittersToClose(std::make_unique<TStringList>()),
    FDropDownsToLoad(std::make_unique<TStringList>()), FStylesheet(std::make_unique<TStringList>()),
    javalist(std::make_unique<TStringList>())
{
  // Constructing a filter puts these shared options back to their defaults, so callers set them
  // after the constructor and before Start. FirstLastLinks, TextEncoding and the Javascript switch
  // are not reset here and keep what was set last.
  TWebClassSettings& S = WebSettings();
  S.TransparentTextBG = false;
  S.PictureDir.clear();
  S.MultiPage = false;
  S.PageLinks = false;
  S.FinalPage = 0;
  S.Concat = false;
  S.ConcatCount = 1;
  S.LinkFontName = QStringLiteral("Arial");
  S.LinkFontSize = 12;
}

TQRGHTMLDocumentFilter::~TQRGHTMLDocumentFilter() = default;

bool TQRGHTMLDocumentFilter::TransparentTextBG() { return WebSettings().TransparentTextBG; }
void TQRGHTMLDocumentFilter::SetTransparentTextBG(bool Value) { WebSettings().TransparentTextBG = Value; }
String TQRGHTMLDocumentFilter::PictureDir() { return WebSettings().PictureDir; }
void TQRGHTMLDocumentFilter::SetPictureDir(const String& Value) { WebSettings().PictureDir = Value; }
bool TQRGHTMLDocumentFilter::MultiPage() { return WebSettings().MultiPage; }
void TQRGHTMLDocumentFilter::SetMultiPage(bool Value) { WebSettings().MultiPage = Value; }
bool TQRGHTMLDocumentFilter::PageLinks() { return WebSettings().PageLinks; }
void TQRGHTMLDocumentFilter::SetPageLinks(bool Value) { WebSettings().PageLinks = Value; }
Integer TQRGHTMLDocumentFilter::FinalPage() { return WebSettings().FinalPage; }
void TQRGHTMLDocumentFilter::SetFinalPage(Integer Value) { WebSettings().FinalPage = Value; }
bool TQRGHTMLDocumentFilter::FirstLastLinks() { return WebSettings().FirstLastLinks; }
void TQRGHTMLDocumentFilter::SetFirstLastLinks(bool Value) { WebSettings().FirstLastLinks = Value; }
bool TQRGHTMLDocumentFilter::Concat() { return WebSettings().Concat; }
void TQRGHTMLDocumentFilter::SetConcat(bool Value) { WebSettings().Concat = Value; }
Integer TQRGHTMLDocumentFilter::ConcatCount() { return WebSettings().ConcatCount; }
void TQRGHTMLDocumentFilter::SetConcatCount(Integer Value) { WebSettings().ConcatCount = Value; }
String TQRGHTMLDocumentFilter::LinkFontName() { return WebSettings().LinkFontName; }
void TQRGHTMLDocumentFilter::SetLinkFontName(const String& Value) { WebSettings().LinkFontName = Value; }
Integer TQRGHTMLDocumentFilter::LinkFontSize() { return WebSettings().LinkFontSize; }
void TQRGHTMLDocumentFilter::SetLinkFontSize(Integer Value) { WebSettings().LinkFontSize = Value; }
TTextEncoding TQRGHTMLDocumentFilter::TextEncoding() { return WebSettings().TextEncoding; }
void TQRGHTMLDocumentFilter::SetTextEncoding(TTextEncoding Value) { WebSettings().TextEncoding = Value; }
Extended TQRGHTMLDocumentFilter::PxPerMM() { return WebPxPerMM; }
bool TQRGHTMLDocumentFilter::JavascriptSwitch() { return WebSettings().Javascript; }
void TQRGHTMLDocumentFilter::SetJavascriptSwitch(bool Value) { WebSettings().Javascript = Value; }

// Holds the hook that writes controls for AcceptControl. It is empty until some other unit assigns
// it, and AcceptControl tests for that.
TQRGHTMLDocumentFilter::TControlWriter& TQRGHTMLDocumentFilter::ControlWriter()
{
  static TControlWriter Writer;
  return Writer;
}

// Holds the hook that supplies the style and script lines of the head. While it is empty,
// WriteScriptHead writes empty blocks.
TQRGHTMLDocumentFilter::TScriptHeadWriter& TQRGHTMLDocumentFilter::ScriptHeadWriter()
{
  static TScriptHeadWriter Writer;
  return Writer;
}

// With no file name the document goes to a memory stream. With a name no stream is opened at all:
// SaveLines hands the bytes to MadeFiles instead, so an earlier file is not touched while the
// export runs.
void TQRGHTMLDocumentFilter::OpenStream(const String& FileName)
{
  if (FileName.isEmpty()) {
    FStream = std::make_unique<TMemoryStream>();
    // Marks the memory stream as one that CloseStream must leave alone, so the caller can still
    // read the result after the export.
    FFreeStream = false;
  }
}

void TQRGHTMLDocumentFilter::CloseStream()
{
  if (FFreeStream)
    TQRGAbstractExportFilter::CloseStream();
}

void TQRGHTMLDocumentFilter::ProcessPage()
{
  FPageProcessed = true;
  StorePage();
}

Integer TQRGHTMLDocumentFilter::PageOffset() const
{
  // Page files each start at the top.
  if (FMultiPageRun)
    return 0;
  // Pages of a single document lie below one another. With paper 2970 tenths of a millimetre high,
  // page 1 starts at 0, page 2 at 1123 and page 3 at 2245. The product is rounded as a whole, so
  // rounding errors do not add up from page to page.
  return Integer(std::lround(WebPxPerMM * FPaperHeight / 10 * (FPageNumber - 1)));
}

String TQRGHTMLDocumentFilter::CurrentBandName() const { return QRCurrentBandName(); }

// Builds the attributes of the body tag. The picture name is escaped, but FExtraBody goes in as it
// is, since it holds attributes of its own; whoever sets it must supply well-formed ones.
String TQRGHTMLDocumentFilter::BodyAttrs() const
{
  String S = QStringLiteral(" bgcolor=\"") + QRColorToHTML(FBodyColor) + QStringLiteral("\" ");
  if (!FBackgroundPic.trimmed().isEmpty())
    S += QStringLiteral(" background=\"") + XmlAttr(FBackgroundPic) + QChar('"');
  if (!FExtraBody.trimmed().isEmpty())
    S += QChar(' ') + FExtraBody;
  return S;
}

String TQRGHTMLDocumentFilter::CharsetMeta() const
{
  return QStringLiteral(" <meta charset=\"%1\">").arg(QString::fromLatin1(WebCharsetName(TextEncoding())));
}

// Once SavePendingPages has filled FPageNames, the name comes from there. Before that it is a
// provisional one made from the chosen name: page 3 of out/sales.html is out/sales3.html. The
// title written in NewPage may use that provisional name and is replaced later.
String TQRGHTMLDocumentFilter::PageFileName(Integer N) const
{
  if (N >= 1 && N <= FPageNames.size())
    return ExtractFilePath(Filename()) + FPageNames[N - 1];
  // The extension of the file name goes; a dot in a folder name stays.
  return ExtractFilePath(Filename()) + ChangeFileExt(ExtractFileName(Filename()), String()) +
         QStringLiteral("%1.html").arg(N);
}

// QRHTMLText turns blanks into non-breaking ones, which suits laid out text; the title takes
// ordinary blanks back.
String TQRGHTMLDocumentFilter::TitleLine(const String& FileName) const
{
  return QStringLiteral(" <title>") +
         QRHTMLText(ExtractFileName(FileName)).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")) +
         QStringLiteral("</title>");
}

// Returns the bare script name, which a page in the same folder can use as its address. The file
// is staged on the first call and FHilitorFile remembers that, so later calls of this filter stage
// nothing.
String TQRGHTMLDocumentFilter::HilitorFile()
{
  // A page written to a stream has no folder to put it in.
  if (Filename().isEmpty())
    return QStringLiteral("qrhilitor.js");
  const String Folder = ExtractFilePath(ExpandFileName(Filename()));
  // One script serves every export of the folder: a save replaces it.
  if (FHilitorFile.isEmpty()) {
    FHilitorFile = QStringLiteral("qrhilitor.js");
    MadeFiles().Stage(IncludeTrailingPathDelimiter(Folder) + FHilitorFile, QByteArray(QRWebHilitorScript()));
  }
  return FHilitorFile;
}

// The folder is dropped because the page files lie side by side; a link by name alone still works
// when the whole folder is moved.
String TQRGHTMLDocumentFilter::PageLink(Integer N) const
{
  return LinkPrefix + URLEncodeSegment(ExtractFileName(PageFileName(N)));
}

String TQRGHTMLDocumentFilter::UniqueId(const String& Name)
{
  // A control prints many times; ids stay unique in the file, the first
  // keeping the control's name.
  Integer& Count = FUsedIds[Name];
  // A name not met before starts at 0, so its first use counts 1 and returns the plain name. The
  // second use of Label1 returns Label1_2. The count goes up with each call, so a caller needs to
  // keep the result and not ask again for the same element.
  ++Count;
  return Count == 1 ? Name : Name + QStringLiteral("_%1").arg(Count);
}

void TQRGHTMLDocumentFilter::OpenDocument(const String& FileName)
{
  // Ids need to be unique within one file, so the count starts again here. The hint box writes its
  // id without asking UniqueId, so that name is reserved: a control called hintbox becomes
  // hintbox_2.
  FUsedIds.clear();
  FUsedIds.insert(QStringLiteral("hintbox"), 1);
  AddLine(QStringLiteral("<!DOCTYPE html>"));
  AddLine(QStringLiteral("<html>"));
  AddLine(QStringLiteral("<head>"));
  AddLine(CharsetMeta());
  AddLine(QStringLiteral(" <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"));
  // The position is noted just before the title is added, so that SavePendingPages can replace
  // that line.
  FTitleLine = finalDoc->Count();
  AddLine(TitleLine(FileName));
  WriteScriptHead();
  AddLine(QStringLiteral("</head>"));
  // Only a page with the script layer has a formLoaded to call.
  AddLine(QStringLiteral("<body ") + BodyAttrs() +
          (FEnableJavascript ? QStringLiteral(" onload=\"formLoaded()\">") : QStringLiteral(">")));
  FDocumentOpen = true;
}

// Writes the style and script blocks of the head when the script layer is on. MergeScripts later
// finds the closing tags by comparing whole lines, so each has to stay on a line of its own with
// exactly this text.
void TQRGHTMLDocumentFilter::WriteScriptHead()
{
  if (!FEnableJavascript)
    return;
  QStringList Style, Script;
  if (ScriptHeadWriter())
    ScriptHeadWriter()(*this, Style, Script);
  AddLine(QStringLiteral("<style>"));
  for (const String& L : Style)
    AddLine(L);
  AddLine(QStringLiteral("</style>"));
  AddLine(QStringLiteral("<script>"));
  for (const String& L : Script)
    AddLine(L);
  AddLine(QStringLiteral("</script>"));
}

// Writes the hidden hint box once for each document. The flag goes back to false in Start and, in
// a multi-page run, in NewPage, so page files each get their own box.
void TQRGHTMLDocumentFilter::WriteHintBox()
{
  if (doneHintBox)
    return;
  doneHintBox = true;
  AddLine(QStringLiteral(
    "<DIV ID=\"hintbox\"  data-cont=\"TQRWebLabel\"  class=\"qrcontrol\" style=\"overflow:hidden;visibility:hidden;"
    "cursor:default;position:absolute;top:28px;left:13px;width:120px;height:40px;text-align:left;"
    "font-family:Arial;font-size:12pt;font-weight:normal;color:#808080;background-color:#FFFFD1;"
    "border-style:solid;border-color:#808080;border-width:1px;\">Hint</DIV>"));
  FStylesheet->Add(QRRoundedRule(QStringLiteral("hintbox"), 5, true));
}

// Puts the collected script and style lines into the head, just before the closing tags. This
// waits until the body is complete, because writing the body adds to both lists.
void TQRGHTMLDocumentFilter::MergeScripts()
{
  if (!FEnableJavascript)
    return;
  const Integer Script = finalDoc->IndexOf(QStringLiteral("</script>"));
  if (Script < 0)
    return;
  for (Integer I = 0; I < javalist->Count(); ++I)
    finalDoc->Insert(Script + I, javalist->Strings(I));
  // The position is looked up after the script lines are in, so it holds whatever the inserts have
  // moved.
  const Integer Style = finalDoc->IndexOf(QStringLiteral("</style>"));
  if (Style < 0)
    return;
  for (Integer I = 0; I < FStylesheet->Count(); ++I)
    finalDoc->Insert(Style + I, FStylesheet->Strings(I));
}

// The hint box, the closing lines and the function run when the page has
// loaded; the lists collected for this document (or page file) go with it.
void TQRGHTMLDocumentFilter::CloseLines(const String& LoadedIndent)
{
  // The hint box must come before the closing body tag, and before MergeScripts too, since it adds
  // its rule to FStylesheet.
  WriteHintBox();
  AddLine(QStringLiteral("</body>"));
  AddLine(QStringLiteral("</html>"));
  // The body tag calls formLoaded under the same condition, so the two have to change together. A
  // splitter entry of Split1 becomes the call "Split1Click();", while drop-down entries are
  // written as collected, behind LoadedIndent.
  if (FEnableJavascript) {
    javalist->Add(QStringLiteral("function formLoaded(){"));
    for (Integer I = 0; I < FSplittersToClose->Count(); ++I)
      javalist->Add(QStringLiteral("   ") + FSplittersToClose->Strings(I) + QStringLiteral("Click();"));
    for (Integer I = 0; I < FDropDownsToLoad->Count(); ++I)
      javalist->Add(LoadedIndent + FDropDownsToLoad->Strings(I));
    javalist->Add(QStringLiteral("}"));
  }
  // Merging comes before the lists are cleared. Clearing them keeps the calls and rules of one
  // page file out of the next.
  MergeScripts();
  javalist->Clear();
  FSplittersToClose->Clear();
  FDropDownsToLoad->Clear();
  FStylesheet->Clear();
}

// Encodes the document in one go and passes it on: to FStream without a file name, otherwise to
// MadeFiles. Files staged this way are also noted in FWrittenFiles; output to the stream is not.
void TQRGHTMLDocumentFilter::SaveLines(const QStringList& Lines, const String& FileName, bool Replacing)
{
  const QByteArray Bytes = WebEncode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), TextEncoding());
  if (FileName.isEmpty()) {
    if (FStream)
      FStream->WriteBuffer(Bytes);
    return;
  }
  if (Replacing)
    MadeFiles().StageReplacing(FileName, Bytes);
  else
    MadeFiles().Stage(FileName, Bytes);
  FWrittenFiles << FileName;
}

void TQRGHTMLDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  doneHintBox = false;
  // Controls of a report before may be gone, their addresses used again.
  FPictureFiles.clear();
  // Page files need a name to be made from.
  FMultiPageRun = MultiPage() && !Filename().isEmpty();
  // The base class sets the paper size and, through OpenStream, the memory stream when there is no
  // file name. A single document gets its head right after; the page files of a multi-page run are
  // opened by NewPage.
  TQRGAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  if (!FMultiPageRun)
    OpenDocument(Filename());
}

// Tells whether the page just ended is the last one. A report with a dataset is done at its end;
// otherwise the printer's progress has to be 100. Both also require the last report of a joined
// run. Without either source, or after an exception, the previous value of HTMLastPage stands.
bool TQRGHTMLDocumentFilter::LastPageTest()
{
  try {
    const auto* Report = dynamic_cast<TQRReport*>(Owner());
    if (Report && Report->DataSet())
      return Report->DataSet()->Eof() && FReportNumber == ConcatCount();
    const TCustomQRReport* R = WebReportOf(*this);
    if (R && R->QRPrinter())
      return R->QRPrinter()->Progress() == 100 && FReportNumber == ConcatCount();
  } catch (const std::exception&) {
  }
  return HTMLastPage;
}

void TQRGHTMLDocumentFilter::NewPage()
{
  TQRGAbstractExportFilter::NewPage();
  FPageOpen = true;
  if (FMultiPageRun) {
    // In a multi-page run each page is a document of its own, so the lines, the hint box flag and
    // the lowest position start again before its head is written.
    HTMFirstPage = false;
    FPageMaxY = 0;
    finalDoc->Clear();
    doneHintBox = false;
    OpenDocument(PageFileName(FPageNumber));
    return;
  }
  // The id alone names the page: a name beside it would name it twice.
  AddLine(QStringLiteral("<a ID=\"page%1\" class=\"pagemarker\" "
                         "style=\"position:absolute;left:0px;top:%2px;\"></a>")
              .arg(ArgText(FPageNumber), ArgText(PageOffset())));
  // The marker's id was written directly, so it is entered here by hand; a control named page2
  // that prints after the marker of page 2 gets page2_2.
  FUsedIds.insert(QStringLiteral("page%1").arg(FPageNumber), 1);
  HTMFirstPage = false;
}

void TQRGHTMLDocumentFilter::EndPage()
{
  TQRGAbstractExportFilter::EndPage();
  HTMLastPage = LastPageTest();
  // The call before the first page of a report ends nothing.
  if (!FPageOpen) {
    HTMFirstPage = false;
    return;
  }
  FPageOpen = false;
  ++FPagesDone;
  if (FMultiPageRun) {
    // The links need the page count: the page waits for the end of the run.
    TPendingPage Page;
    Page.MaxY = FPageMaxY;
    AddLine(String());
    Page.NavLine = finalDoc->Count() - 1;
    Page.TitleLine = FTitleLine;
    // The page is closed here, while the script and style lists still hold what belongs to it;
    // CloseLines empties them for the next page.
    CloseLines(QStringLiteral("   "));
    for (Integer I = 0; I < finalDoc->Count(); ++I)
      Page.Lines << finalDoc->Strings(I);
    FPendingPages.push_back(std::move(Page));
    finalDoc->Clear();
  }
  // Raised at the very end, because the offset and the name of the page being closed are derived
  // from it.
  ++FPageNumber;
}

// Builds the links below a page, 30 pixels under its lowest recorded position. With FirstLastLinks
// on and three pages, page 1 gets "Next page" and "Last page", page 2 "Previous page" and "Next
// page", and page 3 "First page" and "Previous page". A sole page gets no links.
String TQRGHTMLDocumentFilter::NavigationBlock(Integer N, Integer PageMaxY, bool LastPage, Integer PageTotal) const
{
  static const String Spaces = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
  auto Link = [&](Integer K, const char* Text) {
    return QStringLiteral("<a href=\"") + XmlAttr(PageLink(K)) + QStringLiteral("\">") + QString::fromLatin1(Text) +
           QStringLiteral("</a>");
  };
  const String Open = QStringLiteral("<div style=\"position:absolute;top:%1px;left:10mm;font-family:'%2';"
                                     "font-size:%3pt;text-decoration:none;text-align:left;\">")
                        .arg(ArgText(PageMaxY + 30),
                             XmlAttr(LinkFontName()).replace(QChar('\\'), QStringLiteral("\\\\")),
                             ArgText(LinkFontSize()));
  const String Next = LastPage ? String() : Link(N + 1, "Next page");
  const String Previous = N > 1 ? Link(N - 1, "Previous page") + Spaces : String();
  String First, Last;
  if (FirstLastLinks()) {
    if (N == 1 && !LastPage)
      Last = Spaces + Link(PageTotal, "Last page");
    if (LastPage && N > 1)
      First = Link(1, "First page") + Spaces;
  }
  return Open + First + Previous + Next + Last + QStringLiteral("<br><br></div>");
}

void TQRGHTMLDocumentFilter::SavePendingPages()
{
  const Integer Total = Integer(FPendingPages.size());
  // The page files are named from the chosen name, its stem cut where the
  // longest would not fit, and replace the pages saved before under it; the
  // files of the set saved before that this one has not go (TMadeFiles).
  const String Whole = ChangeFileExt(ExtractFileName(Filename()), String());
  // The stem is fitted against the longest ending, that of the highest page number: 12 pages are
  // measured with "12.html". All pages then share the same stem. With no pages, 1 stands in for
  // the total.
  const String Stem = FitFileStem(Whole, QStringLiteral("%1.html").arg(std::max<Integer>(Total, 1)));
  // The names have to be complete before the loop below, since titles and links ask PageFileName
  // for pages that are not staged yet.
  FPageNames.clear();
  for (Integer I = 1; I <= Total; ++I)
    FPageNames << Stem + QStringLiteral("%1.html").arg(I);
  // Pages without the others are no export: they take their names together
  // when the export finishes, or none does. They take them from the last:
  // a page a reader reaches finds its next and last pages of its own set,
  // and the first page, which the reader opens, comes after every other.
  const qsizetype Written = FWrittenFiles.size();
  for (Integer I = Total - 1; I >= 0; --I) {
    TPendingPage& P = FPendingPages[std::size_t(I)];
    // The title was written under a provisional name when the page opened; the name is final now.
    P.Lines[P.TitleLine] = TitleLine(PageFileName(I + 1));
    if (PageLinks() && Total > 1)
      P.Lines[P.NavLine] = NavigationBlock(I + 1, P.MaxY, I + 1 == Total, Total);
    SaveLines(P.Lines, PageFileName(I + 1), I == 0);
  }
  // The pages were staged from the last to the first. Reversing the part added here lists them
  // from page 1 on and leaves earlier entries in their place.
  std::reverse(FWrittenFiles.begin() + Written, FWrittenFiles.end());
  FPendingPages.clear();
}

void TQRGHTMLDocumentFilter::Finish()
{
  // A document that collects several reports is closed once, by EndConcat.
  if (Concat()) {
    // The document stays open for the next report, and the count tells LastPageTest which report
    // is running. Nothing is saved until EndConcat.
    ++FReportNumber;
    FFirstReport = false;
    return;
  }
  if (FMultiPageRun) {
    SavePendingPages();
  } else {
    // When no document is open at this point, the head is written now, so that the file still has
    // both its opening and closing lines.
    if (!FDocumentOpen)
      OpenDocument(Filename());
    CloseLines(String());
    QStringList Lines;
    for (Integer I = 0; I < finalDoc->Count(); ++I)
      Lines << finalDoc->Strings(I);
    SaveLines(Lines, Filename(), true);
    if (!Filename().isEmpty())
      CloseStream();
  }
  FDocumentOpen = false;
  // This has to follow the last staging call: the files staged during the run are kept together at
  // this point.
  MadeFiles().Keep();
  if (Active())
    TQRGAbstractExportFilter::Finish();
  FFirstReport = false;
}

void TQRGHTMLDocumentFilter::EndConcat()
{
  // Finish returns early while Concat is on, so it has to be switched off before the call.
  SetConcat(false);
  SetMultiPage(false);
  Finish();
}

void TQRGHTMLDocumentFilter::EnableJavascript(TCustomQRReport* qrep)
{
  // Copies the shared switch as it stands now; later changes to the switch do not reach this
  // filter. Since OpenDocument reads the copy for the head and the body tag, this has to be called
  // before the document is opened.
  FEnableJavascript = JavascriptSwitch();
  parentreport = qrep;
}

// These values go into the body tag when OpenDocument runs, so a document already open does not
// take them up.
void TQRGHTMLDocumentFilter::SetHTMLBody(TColor BodyCol, const String& BGPic, const String& BExtra)
{
  FBodyColor = BodyCol;
  FBackgroundPic = BGPic;
  FExtraBody = BExtra;
}

void TQRGHTMLDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
  // Carries the record's control name into TextOut, which has no parameter for it. It is cleared
  // afterwards, so that a direct TextOut call goes back to the name of the current control.
  FRecordControlName = ExportInfo.ControlName;
  TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
          ExportInfo.Text);
  FRecordControlName.clear();
}

// Lays the text of a control over the page as transparent text at the control's place, so the
// words exist in the HTML without being seen. Nothing is written without a font or a text.
void TQRGHTMLDocumentFilter::AcceptPictureText(const TExportInfoRec& Info)
{
  if (!Info.Font || Info.WholeText.isEmpty())
    return;
  TCustomQRReport* Report = WebReportOf(*this);
  const TQRPrinter* Job = Report ? Report->QRPrinter() : nullptr;
  // Positions come in tenths of a millimetre, 254 to the inch: 100 becomes 38 pixels. This is used
  // when there is no printer to convert them.
  const auto Px = [](Extended V) { return Integer(std::lround(V * 96 / 254)); };
  const Integer X = Job ? Job->XPos(Info.Xpos) : Px(Info.Xpos);
  const Integer Y = (Job ? Job->YPos(Info.Ypos) : Px(Info.Ypos)) + PageOffset();
  // The width is the distance between two converted positions, not a converted width, so the right
  // edge lands where the printer's own conversion puts it, with any offset cancelled out.
  const Integer W = Job ? Job->XPos(Info.Xpos + Info.ControlWidth) - X : Px(Info.ControlWidth);
  QStringList Lines;
  for (const String& Line : Info.WholeText.split(QChar(10)))
    Lines << QRHTMLText(Line);
  // The placeholders are filled in a single pass, so a "%1" inside the report's text stays as it
  // is. A width of zero or less is raised to 1 pixel.
  AddLine(QStringLiteral("<DIV ID=\"%7\" name=\"%1\" style=\"position:absolute;left:%2px;top:%3px;width:%4px;"
                         "color:transparent;white-space:pre-wrap;font-family:'%5';font-size:%6pt\">%8</div>")
            .arg(XmlAttr(CurrentBandName()), ArgText(X), ArgText(Y), ArgText(std::max<Integer>(1, W)),
                 XmlAttr(Info.Font->Name()).remove(QChar('\'')), ArgText(Info.Font->Size()),
                 XmlAttr(UniqueId(Info.ControlName)), Lines.join(QStringLiteral("<br>"))));
}

// Writes one line of text as a positioned element. A text of the form "%!Name!%" stands for the
// TQRHTMLLabel of that name, whose caption and link are used instead; when no such label is found,
// the text is written as given. Without a font nothing is written.
void TQRGHTMLDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor /*BGColor*/, TAlignment Alignment,
                                    const String& Text)
{
  if (!Font)
    return;
  TCustomQRReport* Report = WebReportOf(*this);
  String Caption = Text;
  // The unescaped text is kept for measuring. Caption is escaped below, and a blank counted as the
  // characters of its entity would make aligned text far too wide.
  String Measured = Text;
  String Link;
  TLinkDef LinkKind = ldHTTPJump;
  // More than four characters means there is a name between the marks. From the eight characters
  // of "%!Home!%" the four after the second are taken, which gives "Home".
  if (Report && Text.size() > 4 && Text.startsWith(QStringLiteral("%!")) && Text.endsWith(QStringLiteral("!%"))) {
    const String Wanted = Text.mid(2, Text.size() - 4);
    bool Found = false;
    // Labels are searched band by band and the first match wins: the break leaves the inner loop,
    // Found the outer one.
    for (Integer B = 0; B < Report->ControlCount() && !Found; ++B) {
      auto* Band = dynamic_cast<TQRCustomBand*>(Report->Controls(B));
      if (!Band)
        continue;
      for (Integer C = 0; C < Band->ControlCount(); ++C) {
        auto* Label = dynamic_cast<TQRHTMLLabel*>(Band->Controls(C));
        if (Label && Label->Name() == Wanted) {
          Link = Label->LinkText();
          Caption = Label->Caption();
          Measured = Caption;
          LinkKind = Label->LinkType();
          Found = true;
          break;
        }
      }
    }
  }
  Caption = QRHTMLText(Caption);
  if (!Link.isEmpty()) {
    switch (LinkKind) {
    case ldHTTPJump:
      Caption = QStringLiteral("<a href=\"") + XmlAttr(Link) + QStringLiteral("\">") + Caption + QStringLiteral("</a>");
      break;
    // Jumps to an anchor in the same page: a link text of top leads to the element whose id is
    // top. When several labels carry that name, the later ones get numbered ids, so the jump goes
    // to the first.
    case ldNameJump:
      Caption = QStringLiteral("<a href=\"#") + XmlAttr(Link) + QStringLiteral("\">") + Caption + QStringLiteral("</a>");
      break;
    case ldNameLabel:
      // An anchor holds the caption, so the page stays well formed.
      Caption = QStringLiteral("<a id=\"") + XmlAttr(UniqueId(Link)) + QStringLiteral("\">") + Caption +
                QStringLiteral("</a>");
      break;
    }
  }
  const TQRPrinter* Job = Report ? Report->QRPrinter() : nullptr;
  Integer PX = Job ? Job->XPos(X) : Integer(std::lround(X * 96 / 254));
  const Integer PY = Job ? Job->YPos(Y) : Integer(std::lround(Y * 96 / 254));
  if (Alignment != taLeftJustify && Report) {
    // The report's measure answers a pixel more than the text's extent.
    const Integer W = std::max<Integer>(0, Report->TextWidth(Font, Measured) - 1);
    // For right and centred text X is the right edge or the middle, while the element is placed by
    // its left edge. With a width of 100 and X at 500 it starts at 400 or 450.
    PX -= Alignment == taRightJustify ? W : W / 2;
  }
  // Recorded without the page offset, since the navigation block is placed from the top of its own
  // page.
  FPageMaxY = std::max(FPageMaxY, PY);
  const Integer Top = PY + PageOffset();
  FControlName = FRecordControlName.isEmpty() ? QRCurrentControlName() : FRecordControlName;
  const String Id = XmlAttr(UniqueId(FControlName));
  String Events;
  // The handlers get the control's plain name, not the numbered id, so all prints of a control
  // report to the script under one name.
  if (FEnableJavascript)
    Events = QStringLiteral(" class=\"qrcontrol\" onclick=\"elemClick('%1')\" onmouseenter=\"elemMouseEnter('%1')\" "
                            "onmouseleave=\"elemMouseLeave('%1')\" ")
               .arg(XmlAttr(FControlName).replace(QChar('\''), QStringLiteral("\\'")));
  const TFontStyles St = Font->Style();
  // The arguments are filled into the last piece alone, so a percent sign in the id, the band name
  // or the events is not taken for a placeholder.
  String Head = QStringLiteral("<div ID=\"") + Id + QStringLiteral("\" name=\"") + XmlAttr(CurrentBandName()) +
                QStringLiteral("\" ") + Events +
                QStringLiteral(" style=\"cursor:default;white-space:nowrap;position:absolute;top:%1px;left:%2px;"
                               "font-family:'%3';font-size:%4pt;")
                  .arg(ArgText(Top), ArgText(PX),
                       XmlAttr(Font->Name().trimmed()).replace(QChar('\\'), QStringLiteral("\\\\")),
                       ArgText(Font->Size()));
  ++FNextTextNum;
  if (St.Contains(fsItalic))
    Head += QStringLiteral("font-style:italic;");
  if (St.Contains(fsBold))
    Head += QStringLiteral("font-weight:bold;");
  // Both decorations share one property, because a second text-decoration would override the
  // first. Underlined and struck out text gets "underline line-through".
  if (St.Contains(fsUnderline) || St.Contains(fsStrikeOut))
    Head += QStringLiteral("text-decoration:%1%2;")
                .arg(ArgText(St.Contains(fsUnderline) ? QStringLiteral("underline") : String()),
                     ArgText(St.Contains(fsStrikeOut) ? QStringLiteral(" line-through") : String()));
  // Black is what a browser shows by default, so it is left out to keep the lines short.
  if (ColorToRGB(Font->Color()) != 0)
    Head += QStringLiteral("color:") + QRColorToHTML(Font->Color()) + QChar(';');
  Head += QStringLiteral("\">");
  AddLine(Head);
  AddLine(Caption);
  AddLine(QStringLiteral("</DIV>"));
}

// Draws a horizontal line of thickness P and length W with an hr element. The browser's own margin
// puts the line about 8 pixels below Y, which AcceptGraphic allows for where the exact height
// matters.
void TQRGHTMLDocumentFilter::Rule(Integer X, Integer Y, Integer P, Integer W, const String& Colour)
{
  AddLine(QStringLiteral("<DIV name=\"%1\" style=\"position:absolute;left:%2px;top:%3px;height:%4px;\">"
                         "<hr width=\"%5\" size=\"%4\" color=\"%6\"></div>")
            .arg(XmlAttr(CurrentBandName()), ArgText(X), ArgText(Y), ArgText(P), ArgText(W), Colour));
}

// Draws a filled box without any margin, so it stands exactly at X and Y; vertical lines are boxes
// as wide as the pen. The height comes before the width in the parameters.
void TQRGHTMLDocumentFilter::Block(Integer X, Integer Y, Integer H, Integer W, const String& Colour)
{
  AddLine(QStringLiteral("<DIV name=\"%1\" style=\"position:absolute;left:%2px;top:%3px;height:%4px;width:%5px; "
                         "background-color: %6\"></div>")
            .arg(XmlAttr(CurrentBandName()), ArgText(X), ArgText(Y), ArgText(H), ArgText(W), Colour));
}

// Draws the shapes that need more than lines and boxes as one styled element. Boxes without area
// are skipped, and so are line shapes whose pen is clear; circles and round rectangles still show
// their fill then.
void TQRGHTMLDocumentFilter::CssShape(Integer Kind, Integer X, Integer Y, Integer W, Integer H, TPen* Pen,
                                      TBrush* Brush)
{
  if (W <= 0 || H <= 0)
    return;
  // A pen width of 0 still draws one pixel.
  const Integer P = std::max(1, Pen->Width());
  const bool Stroked = Pen->Style() != psClear;
  const String PC = QRColorToHTML(Pen->Color());
  const String Fill = Brush->Style() == bsClear ? QStringLiteral("transparent") : QRColorToHTML(Brush->Color());
  String Style;
  switch (Kind) {
  case qrsCircle:
  case qrsRoundRect:
    // A radius of 50% makes a circle, or an ellipse when the sides differ. Rounded corners take an
    // eighth of the shorter side in whole pixels: a box of 80 by 40 gets 5px, and a side below 8
    // gives square corners.
    Style = QStringLiteral("width:%1px;height:%2px;background-color:%3;border-radius:%4;")
                .arg(ArgText(W),
                     ArgText(H),
                     ArgText(Fill),
                     ArgText(Kind == qrsCircle ? QStringLiteral("50%") : QString::number(std::min(W, H) / 8) + QStringLiteral("px")));
    if (Stroked)
      Style += QStringLiteral("border:%1px solid %2;").arg(ArgText(P), ArgText(PC));
    break;
  case qrsTopAndBottom:
  case qrsRightAndLeft:
    if (!Stroked)
      return;
    // One pattern serves both shapes: the same border is set on two opposite sides, top and bottom
    // or left and right.
    Style = QStringLiteral("width:%1px;height:%2px;border-%3:%4px solid %5;border-%6:%4px solid %5;")
                .arg(ArgText(W),
                     ArgText(H),
                     ArgText(Kind == qrsTopAndBottom ? QStringLiteral("top") : QStringLiteral("left")),
                     ArgText(P),
                     ArgText(PC),
                     ArgText(Kind == qrsTopAndBottom ? QStringLiteral("bottom") : QStringLiteral("right")));
    break;
  case qrsLeftDiagonal:
  case qrsRightDiagonal: {
    if (!Stroked)
      return;
    // A rule as long as the diagonal, turned about the box's middle.
    const Extended Len = std::hypot(Extended(W), Extended(H));
    // CSS turns clockwise for positive angles, so the right diagonal falls from the top left and
    // the left one rises. For a box of 30 by 40 and a pen of 2, the rule is 50 long and turned by
    // 53.13 degrees; X moves by -10 and Y by 19, which centres it on the box before the turn.
    const Extended Deg = std::atan2(Extended(H), Extended(W)) * 180 / M_PI * (Kind == qrsRightDiagonal ? 1 : -1);
    X += Integer(std::lround(W / 2.0 - Len / 2));
    Y += Integer(std::lround(H / 2.0 - P / 2.0));
    Style = QStringLiteral("width:%1px;height:%2px;background-color:%3;transform:rotate(%4deg);")
                .arg(ArgText(Integer(std::lround(Len))), ArgText(P), ArgText(PC), ArgText(Deg, 0, 'f', 2));
    break;
  }
  default: return;
  }
  // With border-box sizing the borders lie inside the given width and height, so a thick pen does
  // not make the shape larger than its control.
  AddLine(QStringLiteral("<DIV name=\"%1\" style=\"position:absolute;left:%2px;top:%3px;box-sizing:border-box;%4\">"
                         "</div>").arg(ArgText(XmlAttr(CurrentBandName())), ArgText(X), ArgText(Y), ArgText(Style)));
}

// Returns where the picture goes on disk and sets Src to its address as seen from the page. For
// /out/a.html, picture folder img and file x.jpg these are /out/img/x.jpg and img/x.jpg. The
// target folder is created if needed.
String TQRGHTMLDocumentFilter::PicturePath(const String& File, String& Src) const
{
  // Pictures go beside the HTML file (or into the picture folder, taken
  // from there), so the page finds them wherever the folder is moved.
  const String Html =
    IncludeTrailingPathDelimiter(Filename().isEmpty() ? GetCurrentDir() : ExtractFilePath(ExpandFileName(Filename())));
  const String Dir = PictureDir().trimmed();
  const String Target = Dir.isEmpty()             ? Html
                        : Dir.startsWith(QChar('/')) ? IncludeTrailingPathDelimiter(ExpandFileName(Dir))
                                                     : IncludeTrailingPathDelimiter(ExpandFileName(Html + Dir));
  ForceDirectories(Target);
  const String Path = Target + File;
  Src = QRHTMLRelativeURL(ExtractRelativePath(Html, Path));
  return Path;
}

// Chooses the file name of a picture. A control with a fixed picture gets the same name on each
// page, so its picture is not stored again under new names; a database picture gets a new one on
// each call, since its content changes with the record.
String TQRGHTMLDocumentFilter::PictureFile(const TControl* Control, bool Database)
{
  if (!Database)
    if (auto It = FPictureFiles.constFind(Control); It != FPictureFiles.cend())
      return It.value();
  String Page = ChangeFileExt(ExtractFileName(Filename()), String()).trimmed();
  if (Page.isEmpty())
    Page = QStringLiteral("report");
  String Stem = Control->Name().trimmed();
  if (Stem.isEmpty())
    Stem = QStringLiteral("picture");
  // A long page name gives way before the control's, which tells the pictures apart.
  Stem = FitFileStem(Page, QChar('_') + Stem + QStringLiteral("_9999.jpg")) + QChar('_') + Stem;
  // A name another picture of this export has is taken; a file of the
  // folder at a free one is replaced.
  auto Taken = [&](const String& File) { return FPictureNames.contains(File.toLower()); };
  // However long the page's name, the picture's fits a file name.
  auto Named = [&](const String& Tail) { return FitFileStem(Stem, Tail) + Tail; };
  String File = Named(QStringLiteral(".jpg"));
  // A record's picture is numbered from the first: each record has its own.
  bool Numbered = Database;
  // A record's picture takes a number in the first round even if the plain name is free; after
  // that the loop goes on while the name is taken. The counter is shared by all pictures, so
  // numbers under one control name may have gaps.
  while (Numbered || Taken(File)) {
    File = Named(QChar('_') + QString::number(++FNextPicnum) + QStringLiteral(".jpg"));
    Numbered = false;
  }
  // Names are compared in lower case, because on a file system that ignores case Logo.jpg and
  // logo.jpg would be the same file.
  FPictureNames.insert(File.toLower(), true);
  if (!Database)
    FPictureFiles.insert(Control, File);
  return File;
}

// Stores a control's picture as a JPEG file and writes the element that shows it. Fixed pictures
// keep the size of the control, whereas database pictures are fitted to it first.
void TQRGHTMLDocumentFilter::Picture(TControl* GControl, Integer L, Integer T, Integer W, Integer H)
{
  TGraphic* G = nullptr;
  bool Database = false;
  bool Stretch = false;
  TFitMode Fit = fmProportional;
  // Owns the record's picture. G may point into it, so it has to live until the picture has been
  // encoded.
  TPicture Record;
  if (auto* I = dynamic_cast<TQRImage*>(GControl)) {
    G = I->Picture()->Graphic();
    Stretch = I->Stretch();
  } else if (auto* D = dynamic_cast<TQRDBImage*>(GControl)) {
    // The record's own picture, read as the page reads it; the control's
    // picture stays as it was.
    if (D->Field())
      QRLoadFieldPicture(D->Field(), Record);
    G = D->Field() ? Record.Graphic() : D->Picture()->Graphic();
    Stretch = D->Stretch();
    Database = true;
    if (auto* GD = dynamic_cast<TQRGrDBImage*>(GControl))
      Fit = GD->FitMode();
  }
  // No picture, no element: an empty one would only hide what lies beneath.
  if (!G || G->Empty() || G->Width() <= 0 || G->Height() <= 0 || W <= 0 || H <= 0)
    return;
  const Integer PW = G->Width(), PH = G->Height();
  std::unique_ptr<TBitmap> Own;
  const TBitmap* Source = dynamic_cast<TBitmap*>(G);
  // Fits the element to the picture's proportions. A picture of 400 by 200 in a box of 100 by 100
  // is limited by its width and becomes 100 by 50; one of 200 by 400 becomes 50 by 100. Very flat
  // or narrow pictures keep at least 1 pixel.
  if (Database && !Stretch) {
    const Extended Aspect = Extended(PW) / PH;
    switch (Fit) {
    case fmProportional:
      if (Extended(PW) / W >= Extended(PH) / H)
        H = std::max<Integer>(1, Integer(std::trunc(W / Aspect)));
      else
        W = std::max<Integer>(1, Integer(std::trunc(H * Aspect)));
      break;
    case fmKeepWidth: H = std::max<Integer>(1, Integer(std::trunc(W / Aspect))); break;
    case fmKeepHeight: W = std::max<Integer>(1, Integer(std::trunc(H * Aspect))); break;
    case fmInsideProp: break;
    }
  }
  // From here on a database picture is written with an explicit size. This must follow the fitting
  // above, which depends on the control's own setting.
  Stretch = Stretch || Database;
  if (!Source) {
    // A picture of another kind is drawn at its own size, or at the
    // element's when it is stretched.
    const Integer BW = Stretch ? W : PW, BH = Stretch ? H : PH;
    Own = std::make_unique<TBitmap>(BW, BH);
    TCanvas* C = Own->Canvas();
    // JPEG has no transparency, so the ground is painted white before the picture is drawn on it.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, BW, BH));
    C->StretchDraw(TRect(0, 0, BW, BH), G);
    Source = Own.get();
  }
  const QByteArray Jpeg = EncodeJPEG(*Source, WebJpegQuality);
  const String File = PictureFile(GControl, Database);
  String Src;
  // PicturePath also fills Src, so this line has to come before the image tag is built.
  MadeFiles().Stage(PicturePath(File, Src), Jpeg);
  // The class is looked up by name, so this code does not depend on its header. If it is not
  // registered, the control is written as an ordinary image.
  const TClass WebImage = GetClass(QStringLiteral("TQRWebImage"));
  const bool Web = WebImage && GControl->InheritsFrom(WebImage);
  const String Img = Stretch ? QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"\">")
                                   .arg(ArgText(Src), ArgText(W), ArgText(H))
                             : QStringLiteral("<img src=\"%1\" alt=\"\">").arg(Src);
  AddLine(QStringLiteral("<DIV ID=\"") + XmlAttr(UniqueId(GControl->Name())) + QChar('"') +
          (Web ? QStringLiteral(" class=\"qrcontrol\"") : QStringLiteral(" data-cont=\"TQRImage\" ")) +
          QStringLiteral(" name=\"%1\" style=\"position:absolute;left:%2px;top:%3px;width:%4px;height:%5px;"
                         "overflow:hidden\">")
              .arg(ArgText(XmlAttr(CurrentBandName())), ArgText(L), ArgText(T), ArgText(W), ArgText(H)) +
          Img + QStringLiteral("</div>"));
  // T already includes the page offset; it is taken off again to get the bottom edge within the
  // page.
  FPageMaxY = std::max(FPageMaxY, T + H - PageOffset());
}

// Draws rules, shapes and images. Unlike TextOut, it takes its offsets in pixels and does not
// convert them: X is cut to a whole pixel, Y is rounded and moved down to its page.
void TQRGHTMLDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl)
{
  if (!GControl)
    return;
  const Integer L = Integer(std::trunc(Xoff));
  Integer T = WebRoundEven(Yoff) + PageOffset();
  const Integer W = GControl->Width(), H = GControl->Height();
  const Integer R = L + W, B = T + H;
  // Keeps the lowest position relative to the page, as TextOut does.
  auto Track = [&](Integer Y) { FPageMaxY = std::max(FPageMaxY, Y - PageOffset()); };
  auto DrawShape = [&](TQRShapeType Kind, TPen* Pen, TBrush* Brush, Integer VertAdjust, bool LiftLine) {
    const String PC = QRColorToHTML(Pen->Color());
    const Integer P = Pen->Width();
    switch (Kind) {
    // The line stands 8 pixels into its element, so lifting the element puts it at T: for T = 100
    // the element starts at 92. TQRShape asks for this lift, TQRPDFShape does not.
    case qrsHorLine: Rule(L, LiftLine ? T - 8 : T, P, W, PC); break;
    case qrsVertLine: Block((L + R) / 2, T, H, P, PC); break;
    case qrsRectangle:
      // The fill is written before the frame, so that the frame lies on top. When the pen is
      // clear, has no width or has the brush's colour, the fill alone is enough.
      if (Brush->Style() == bsSolid) {
        Block(L, T, H, W, QRColorToHTML(Brush->Color()));
        // A filled rectangle keeps its frame.
        if (Pen->Style() == psClear || P <= 0 || Pen->Color() == Brush->Color())
          return;
      }
      // The frame is made of two upright boxes and two rules. The right box starts at R - P so
      // that it stays inside the control: with R at 110 and a pen of 2 it covers 108 to 110.
      Block(L, T, H, P, PC);
      Block(R - P, T, H, P, PC);
      Rule(L, T - VertAdjust - 8, P, W, PC);
      // The rule's line stands 8 pixels into its element (the hr's
      // margin): lifted so, the bottom edge closes the frame.
      Rule(L, B - P - 8, P, W, PC);
      T = T - VertAdjust - 8;
      break;
    default:
      CssShape(Kind, L, T, W, H, Pen, Brush);
      break;
    }
    Track(T);
  };
  if (auto* Rl = dynamic_cast<TQRHRule*>(GControl)) {
    Rule(L, T, Rl->Pen()->Width(), W, QRColorToHTML(Rl->Pen()->Color()));
    Track(T);
  } else if (auto* S = dynamic_cast<TQRShape*>(GControl)) {
    DrawShape(S->Shape(), S->Pen(), S->Brush(), S->VertAdjust(), true);
  } else if (auto* PS = dynamic_cast<TQRPDFShape*>(GControl)) {
    DrawShape(PS->ShapeType(), PS->Pen(), PS->Brush(), PS->VertAdjust(), false);
  } else if (dynamic_cast<TQRImage*>(GControl) || dynamic_cast<TQRDBImage*>(GControl)) {
    Picture(GControl, L, T, W, H);
  }
}

// Passes the control to the hook from ControlWriter; without a control or a hook nothing is
// written.
void TQRGHTMLDocumentFilter::AcceptControl(Extended Xoff, Extended Yoff, TControl* GControl)
{
  if (GControl && ControlWriter())
    ControlWriter()(*this, Xoff, Yoff, GControl);
}

// Writes an image that is shown from its own address, so no picture file is staged. The position
// is in pixels within the page.
void TQRGHTMLDocumentFilter::acceptImageURL(TQRHTMLImage* htmlImg, Integer xp, Integer yp)
{
  if (!htmlImg)
    return;
  AddLine(QStringLiteral("<div ID=\"%1\" style=\"cursor:default;position:absolute;top:%2px;left:%3px\">"
                         "<img src=\"%4\" alt=\"\"></div>")
              .arg(ArgText(XmlAttr(UniqueId(htmlImg->Name()))),
                   ArgText(yp + PageOffset()),
                   ArgText(xp),
                   ArgText(XmlAttr(htmlImg->ImageURL()))));
}

// Adds markup supplied by the report as it stands, so it has to be well formed already. The mark
// !xx! is replaced by the top position in the whole document: 50 on page 2, with an offset of
// 1123, gives 1173.
void TQRGHTMLDocumentFilter::acceptHTMLTag(const String& anstr, Integer yp)
{
  String S = anstr;
  S.replace(QStringLiteral("!xx!"), QString::number(yp + PageOffset()));
  AddLine(S);
}

// ---------------------------------------------------------------------------

void RegisterQRGHTMLDocumentFilter()
{
  // The parent class is registered before the one that names it as its parent.
  RegisterClassInfo<TQRGAbstractExportFilter, TQRExportFilter>("TQRGAbstractExportFilter");
  RegisterClassInfo<TQRGHTMLDocumentFilter, TQRGAbstractExportFilter>("TQRGHTMLDocumentFilter");
  QRExportFilterLibrary().AddFilter(ExportFilterClass<TQRGHTMLDocumentFilter>());
  // The engine reaches this filter through hooks, so it does not need to know the HTML filter.
  // Each hook checks the filter's type and does nothing for another kind or for null.
  TQRHTMLImage::AcceptImageURL() = [](TQRHTMLImage* Image, TQRExportFilter* Filter, Integer OfsX, Integer OfsY) {
    auto* Html = dynamic_cast<TQRGHTMLDocumentFilter*>(Filter);
    const TQRPrinter* Job = Image->QRPrinter();
    if (!Html || !Job)
      return;
    // The offset and the image's place in its band are added in report units and converted
    // together, so rounding happens once.
    Html->acceptImageURL(Image, Job->XPos(OfsX + Image->Size()->Left()), Job->YPos(OfsY + Image->Size()->Top()));
  };
  TQRCustomBand::HTMLTagSink() = [](TQRExportFilter* Filter, const String& Tag, Integer Top) {
    if (auto* Html = dynamic_cast<TQRGHTMLDocumentFilter*>(Filter))
      Html->acceptHTMLTag(Tag, Top);
  };
  TCustomQRReport::WebFormSetup() = [](TQRExportFilter* Filter, TCustomQRReport* Report) {
    if (auto* Html = dynamic_cast<TQRGHTMLDocumentFilter*>(Filter)) {
      // The switch has to be on before EnableJavascript is called, which copies its value into the
      // filter.
      TQRGHTMLDocumentFilter::SetJavascriptSwitch(true);
      Html->EnableJavascript(Report);
    }
  };
}
