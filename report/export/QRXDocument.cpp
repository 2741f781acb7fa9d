/*
 * Holds a report document as pages of attribute-and-text items, draws them for screen, thumbnails,
 * metafile and printer, and saves them as XML, HTML or PDF. Loading goes in two steps: QrxdParse
 * fills a TParsed, then Adopt checks the page size and moves everything into the document. A
 * running report instead starts from an empty document made by InitialiseDoc and adds pages
 * through acceptPage until FinishReport. Drawing for screen, metafile and printer goes through
 * RenderPageTo, with a TQRXRender giving canvas, zoom, resolution and offset. RenderPage also
 * rebuilds the list of clickable spots, while text search works on a separate index that must be
 * filled first.
 */
#include "report/export/QRXDocument.h"

#include "report/engine/QRPrntr.h"
#include "report/engine/QRReport.h"
#include "report/export/QRLzw.h"
#include "report/export/QRPDFFilt.h"
#include "report/export/QRWebFilt.h"
#include "report/export/QRXMLSFilt.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printers.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/MadeFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

#include "platform/rtl/XmlDoc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// At 96 dots to the inch this is about 3.78 pixels per millimetre, so a page 210 mm wide is 794
// pixels wide at 100 % zoom.
constexpr Extended QrxdScreenPixelsPerMM = 96 / 25.4;
// Pages larger than this (mm) are not a report's: refused at loading.
constexpr Extended QrxdMaxPageMM = 10000;
// Sizes are written with two decimals: a page under a millimetre would come
// back as no page at all, so it is none now.
constexpr Extended QrxdMinPageMM = 1;
// Coordinates far off any page are held here so drawing never overflows.
constexpr Extended QrxdFar = 1.0e6;

// A number written with "." or, by older documents, ",".
Extended QrxdNumber(const String& S, bool* Ok = nullptr)
{
  // "12,5" reads as 12.5. A number with both marks, such as "1,234.5", becomes "1.234.5" and
  // counts as unreadable.
  String T = S.trimmed();
  T.replace(QChar(','), QChar('.'));
  bool Good = false;
  Extended V = T.toDouble(&Good);
  // The text forms of infinity and not-a-number do convert, so they are refused here. Callers that
  // pass no Ok simply get 0 for anything unreadable.
  if (!Good || !std::isfinite(V))
    V = 0, Good = false;
  if (Ok)
    *Ok = Good;
  return V;
}

Integer QrxdPx(Extended V)
{
  // NaN has to go first: clamp compares, all comparisons with NaN are false, and it would come
  // through unchanged to lround, which has no defined result for it.
  if (std::isnan(V))
    return 0;
  // The clamp comes before the rounding so that the result fits an Integer. Halves round away from
  // zero: 2.5 gives 3 and -2.5 gives -3.
  return Integer(std::lround(std::clamp<Extended>(V, -QrxdFar, QrxdFar)));
}

// A whole number of the document, held to what drawing can take.
Integer QrxdInt(const String& S) { return Integer(std::trunc(std::clamp<Extended>(QrxdNumber(S), -QrxdFar, QrxdFar))); }

TColor QrxdColor(const String& S, TColor Default)
{
  // The text is six hex digits, red first, with or without "#". "#FF8000" gives red 255, green
  // 128, blue 0.
  String T = S.trimmed();
  if (T.startsWith(QChar('#')))
    T.remove(0, 1);
  bool Ok = false;
  const uint V = T.toUInt(&Ok, 16);
  // The length is checked as well because a short form such as "FFF" converts without error but
  // would give a wrong colour.
  if (!Ok || T.size() != 6)
    return Default;
  return RGB((V >> 16) & 0xFF, (V >> 8) & 0xFF, V & 0xFF);
}

// The bytes of an image item's content; empty when they cannot be read.
QByteArray QrxdImageBytes(const TQRXItem& Item)
{
  // Only hex digits are kept, so line breaks and blanks inside the item's text do no harm.
  QByteArray Hex;
  Hex.reserve(Item.Text.size());
  for (QChar C : Item.Text)
    if (std::isxdigit(static_cast<unsigned char>(C.toLatin1())) && C.unicode() < 128)
      Hex += C.toLatin1();
  // An odd count of digits means half a byte is missing, so the content is taken as unreadable
  // rather than shifted by a digit.
  if (Hex.size() % 2)
    return QByteArray();
  QByteArray Bytes = QByteArray::fromHex(Hex);
  // An item without Cmp gets the default "None" from Attr and its bytes are used as they are. A
  // compression other than "lzw" or "none" gives no bytes.
  const String Cmp = Item.Attr(QStringLiteral("Cmp")).toLower();
  if (Cmp == QStringLiteral("lzw")) {
    // A decoder error ends here as empty bytes, so one broken picture does not stop the drawing or
    // saving of the rest of the page.
    try {
      Bytes = LZWDecodeBytes(Bytes);
    } catch (const Exception&) {
      return QByteArray();
    }
  } else if (Cmp != QStringLiteral("none")) {
    return QByteArray();
  }
  return Bytes;
}

// An item of no opacity: the words of a picture, there to be found and
// copied, not drawn.
bool QrxdUnseen(const TQRXItem& It)
{
  // Without an Op attribute the default "1" applies, and an unreadable value leaves Ok false. In
  // both cases the item is drawn.
  bool Ok = false;
  const Extended Op = QrxdNumber(It.Attr(QStringLiteral("Op")), &Ok);
  return Ok && Op <= 0;
}

// A text item's style: its weight and decorations.
TFontStyles QrxdTextStyle(const TQRXItem& It)
{
  // Dec may name several decorations at once, hence the search for parts: "Underline Italic" sets
  // both styles.
  const String Dec = It.Attr(QStringLiteral("Dec")).toLower();
  TFontStyles St;
  if (It.Attr(QStringLiteral("FW")).trimmed().toLower() == QStringLiteral("bold"))
    St.Include(fsBold);
  if (Dec.contains(QStringLiteral("italic")))
    St.Include(fsItalic);
  if (Dec.contains(QStringLiteral("underline")))
    St.Include(fsUnderline);
  if (Dec.contains(QStringLiteral("strike")))
    St.Include(fsStrikeOut);
  return St;
}

// The item's picture, BMP bytes only; nullptr when there is none to draw.
std::unique_ptr<TBitmap> QrxdImage(const TQRXItem& Item)
{
  const QByteArray Bytes = QrxdImageBytes(Item);
  // The two letters open a BMP file. Other formats are turned away before the bitmap class sees
  // them.
  if (!Bytes.startsWith("BM"))
    return nullptr;
  auto B = std::make_unique<TBitmap>();
  try {
    B->LoadFromBytes(Bytes);
    B->Image();   // decoded now, so a broken body shows as empty here
  } catch (const Exception&) {
    return nullptr;
  }
  if (B->Empty())
    return nullptr;
  return B;
}


} // namespace

TQRXMLPreviewInterfaceClass& QRXMLPreviewInterfaceClass()
{
  // A static inside the function exists from the first call on, so a viewer may register itself
  // during program start whatever the order of initialisation. While nothing is registered the
  // class tests false, which Run and ViewDocument check.
  static TQRXMLPreviewInterfaceClass C;
  return C;
}

String TQRXItem::Attr(const String& Name) const
{
  // An attribute written in the document wins, then the default below, then an empty string for a
  // name in neither. A caller that must tell a written value from a default asks Has first, as
  // RegisterItem does for CID.
  if (auto It = Attributes.constFind(Name); It != Attributes.cend())
    return *It;
  // The defaults of the document type, as a validating reader applies them.
  static const QHash<String, String> Defaults = {
    {QStringLiteral("Type"), QStringLiteral("Text")}, {QStringLiteral("X"), QStringLiteral("0")},
    {QStringLiteral("Y"), QStringLiteral("0")},       {QStringLiteral("Font"), QStringLiteral("Arial")},
    {QStringLiteral("Height"), QStringLiteral("12")}, {QStringLiteral("Color"), QStringLiteral("#000000")},
    {QStringLiteral("BC"), QStringLiteral("#FFFFFF")}, {QStringLiteral("FW"), QStringLiteral("Normal")},
    {QStringLiteral("FR"), QStringLiteral("0")},      {QStringLiteral("Dec"), QStringLiteral("None")},
    {QStringLiteral("Width"), QStringLiteral("1")},   {QStringLiteral("SP"), QStringLiteral("0")},
    {QStringLiteral("CID"), QStringLiteral("000000")}, {QStringLiteral("DBR"), QStringLiteral("0")},
    {QStringLiteral("LW"), QStringLiteral("1")},      {QStringLiteral("FT"), QStringLiteral("0")},
    {QStringLiteral("HA"), QStringLiteral("L")},      {QStringLiteral("VA"), QStringLiteral("T")},
    {QStringLiteral("IW"), QStringLiteral("10")},     {QStringLiteral("IH"), QStringLiteral("10")},
    {QStringLiteral("OX"), QStringLiteral("10")},     {QStringLiteral("OY"), QStringLiteral("10")},
    {QStringLiteral("LY"), QStringLiteral("0")},      {QStringLiteral("Op"), QStringLiteral("1")},
    {QStringLiteral("Cmp"), QStringLiteral("None")},  {QStringLiteral("XS"), QStringLiteral("1.0")},
    {QStringLiteral("YS"), QStringLiteral("1.0")},
  };
  return Defaults.value(Name);
}

// ---------------------------------------------------------------------------
// Parsing

struct TQRXDocument::TParsed {
  // Parsing fills this holder instead of the document, so a document that fails halfway leaves the
  // pages loaded before untouched.
  std::vector<TQRXPage> Pages;
  QHash<String, String> HeaderAttr;
  QHash<String, String> HeaderFields;
  String Stylesheet;
  String Error;
};

namespace {

// One line break on each side of an item's text is the writer's layout.
String QrxdItemText(String T)
{
  // An XML reader turns "\r\n" into "\n", so one character is a whole break. Just one goes from
  // each side: "\n\nA\n" becomes "\nA", keeping the blank line that belongs to the text.
  if (T.startsWith(QChar('\n')))
    T.remove(0, 1);
  if (T.endsWith(QChar('\n')))
    T.chop(1);
  return T;
}

// A whole document, or with Fragment a sequence of Page elements.
bool QrxdParse(const QByteArray& Bytes, bool Fragment, std::vector<TQRXPage>& Pages, QHash<String, String>& HeaderAttr,
               QHash<String, String>& HeaderFields, String& Stylesheet, String& Error)
{
  if (Bytes.trimmed().isEmpty()) {
    Error = QStringLiteral("the file is empty");
    return false;
  }
  TXmlReader R(Bytes);
  // State says which element the reader is inside, and an end tag moves it one level up. A whole
  // document goes Top, InRoot, then InHeader or InPage, then InItem; a fragment goes from Top
  // straight to InPage and back to Top.
  enum { Top, InRoot, InHeader, InPage, InItem } State = Top;
  // A fragment has neither root nor header, so both count as seen and the checks at the end let it
  // pass.
  bool SawRoot = Fragment, SawHeader = Fragment;
  String Field;
  while (!R.AtEnd()) {
    const TXmlToken T = R.ReadNext();
    if (T == xtProcessingInstruction && R.ProcessingInstructionTarget() == QLatin1String("xml-stylesheet"))
      Stylesheet = R.ProcessingInstructionData();
    if (T == xtStartElement) {
      const String Name = R.Name();
      switch (State) {
      case Top:
        if (Fragment ? Name != QStringLiteral("Page") : Name != QStringLiteral("QXDocument")) {
          Error = QStringLiteral("not a report XML document (root element \"%1\")").arg(Name);
          return false;
        }
        if (Fragment) {
          Pages.push_back({R.Attribute(QStringLiteral("Number")), {}});
          State = InPage;
        } else {
          SawRoot = true;
          State = InRoot;
        }
        break;
      case InRoot:
        // The header may come once and must stand before the first page. A second Header, or a
        // Page ahead of it, falls through to the error below.
        if (Name == QStringLiteral("Header") && !SawHeader) {
          HeaderAttr = R.Attributes();
          SawHeader = true;
          State = InHeader;
        } else if (Name == QStringLiteral("Page") && SawHeader) {
          Pages.push_back({R.Attribute(QStringLiteral("Number")), {}});
          State = InPage;
        } else {
          Error = QStringLiteral("unexpected element \"%1\" at line %2").arg(ArgText(Name), ArgText(R.LineNumber()));
          return false;
        }
        break;
      case InHeader:
        Field = Name;
        // The state stays InHeader so that more fields can follow. A field name that comes twice
        // keeps its last value.
        HeaderFields.insert(Name, R.ReadElementText());
        break;
      case InPage:
        if (Name != QStringLiteral("Item")) {
          Error = QStringLiteral("unexpected element \"%1\" at line %2").arg(ArgText(Name), ArgText(R.LineNumber()));
          return false;
        }
        // The item starts with empty text, which the character tokens that follow fill in.
        Pages.back().Items.push_back({R.Attributes(), String()});
        State = InItem;
        break;
      case InItem:
        Error = QStringLiteral("unexpected element \"%1\" at line %2").arg(ArgText(Name), ArgText(R.LineNumber()));
        return false;
      }
    } else if (T == xtCharacters && State == InItem) {
      // The reader may hand over one text in several pieces, so they are joined. Characters
      // outside an item, such as the line breaks between elements, are ignored.
      Pages.back().Items.back().Text += R.Text();
    } else if (T == xtEndElement) {
      if (State == InItem) {
        // The layout breaks are taken off only at the item's end, when its text is complete; doing
        // it piece by piece could remove breaks inside the text.
        String& Text = Pages.back().Items.back().Text;
        Text = QrxdItemText(Text);
        State = InPage;
      } else if (State == InPage) {
        State = Fragment ? Top : InRoot;
      } else if (State == InHeader) {
        State = InRoot;
      } else if (State == InRoot) {
        State = Top;
      }
    }
  }
  // Broken XML ends the loop and is reported here. Pages may by then hold part of the input, so
  // callers must drop it when the answer is false.
  if (R.HasError()) {
    Error = QStringLiteral("line %1, column %2: %3")
                .arg(ArgText(R.LineNumber()), ArgText(R.ColumnNumber()), ArgText(R.ErrorString()));
    return false;
  }
  if (!SawRoot) {
    Error = QStringLiteral("not a report XML document");
    return false;
  }
  if (!SawHeader) {
    Error = QStringLiteral("the document has no header");
    return false;
  }
  return true;
}

} // namespace

TQRXDocument::TQRXDocument(TComponent* AOwner) : TComponent(AOwner) {}

TQRXDocument::~TQRXDocument() = default;

// Every check comes before the first change to the document. When a page size is refused, only
// FLoadError is set and the document held so far stays usable.
bool TQRXDocument::Adopt(TParsed&& P)
{
  bool Ok = false;
  const String W = P.HeaderAttr.value(QStringLiteral("Pagewidth"));
  const String H = P.HeaderAttr.value(QStringLiteral("Pageheight"));
  if (!P.HeaderAttr.contains(QStringLiteral("Pagewidth"))) {
    FLoadError = QStringLiteral("page width missing");
    return false;
  }
  const Extended PW = QrxdNumber(W, &Ok);
  // With the limits of 1 and 10000 mm, "210.00" and "210,00" pass, while "0.5" and "20000" are
  // refused.
  if (!Ok || PW < QrxdMinPageMM || PW > QrxdMaxPageMM) {
    FLoadError = QStringLiteral("page width \"%1\" is not a page size").arg(W);
    return false;
  }
  if (!P.HeaderAttr.contains(QStringLiteral("Pageheight"))) {
    FLoadError = QStringLiteral("page height missing");
    return false;
  }
  const Extended PH = QrxdNumber(H, &Ok);
  if (!Ok || PH < QrxdMinPageMM || PH > QrxdMaxPageMM) {
    FLoadError = QStringLiteral("page height \"%1\" is not a page size").arg(H);
    return false;
  }
  // The clickable spots and the text index describe the old pages, so both go. The index is not
  // rebuilt here: FindText finds none of the loaded pages until MakeTextIndex has run.
  ClearPageItems();
  ClearTextIndex();
  FPages = std::move(P.Pages);
  FHeaderAttr = std::move(P.HeaderAttr);
  FHeaderFields = std::move(P.HeaderFields);
  FStylesheet = P.Stylesheet;
  FPagewidth = PW;
  FPageheight = PH;
  FPapername = FHeaderAttr.value(QStringLiteral("PaperName"), QStringLiteral("Unknown"));
  // A missing field means portrait. Any value other than "portrait", in whatever case, counts as
  // landscape, which Print passes on to the printer.
  FOrientation = FHeaderFields.value(QStringLiteral("Orientation"), QStringLiteral("portrait")).trimmed().toLower() !=
                     QStringLiteral("portrait")
                   ? 1
                   : 0;
  // A header without a Title leaves the present title standing; InitialiseDoc sets it beforehand.
  if (FHeaderFields.contains(QStringLiteral("Title")))
    FTitle = FHeaderFields.value(QStringLiteral("Title"));
  FDocumentLoaded = true;
  FDisplayFinished = true;   // a document loaded whole is complete
  // The current page counts from 0, but the print range FirstPage to LastPage counts from 1.
  FCurrentPage = 0;
  FirstPage = 1;
  LastPage = Pagecount();
  FLoadError.clear();
  return true;
}

bool TQRXDocument::LoadXMLText(const QByteArray& Text)
{
  TParsed P;
  if (!QrxdParse(Text, false, P.Pages, P.HeaderAttr, P.HeaderFields, P.Stylesheet, P.Error)) {
    FLoadError = P.Error;
    return false;
  }
  return Adopt(std::move(P));
}

bool TQRXDocument::LoadXMLFile(const String& name)
{
  QByteArray Text;
  try {
    // Others may read the file meanwhile but not write it, so its content cannot change between
    // asking the size and reading the bytes.
    TFileStream F(name, fmOpenRead | fmShareDenyWrite);
    Text = F.ReadBytes(Integer(std::min<Int64>(F.Size(), std::numeric_limits<Integer>::max())));
  } catch (const Exception& E) {
    FLoadError = E.Message();
    CurrentFile.clear();
    return false;
  }
  if (LoadXMLText(Text))
    return true;
  // The parser knows nothing of files, so the name is put before its message here, as in
  // "\"a.xml\": the file is empty".
  FLoadError = QStringLiteral("\"%1\": %2").arg(ExtractFileName(name), FLoadError);
  return false;
}

bool TQRXDocument::LoadFromFile(const String& filename)
{
  // CurrentFile changes only after a successful load. SaveAsHTMLStream later takes the names of
  // its pictures from it.
  const bool Ok = LoadXMLFile(filename);
  if (Ok)
    CurrentFile = filename;
  return Ok;
}

bool TQRXDocument::ExternalLoadFromFile(const String& filename)
{
  if (!LoadFromFile(filename))
    return false;
  // A loaded file has no report behind it, so the document makes an empty one and owns it.
  // FCurrentQR only borrows the pointer, and another call here frees the report made before.
  FOwnReport = std::make_unique<TQRReport>(nullptr);
  FCurrentQR = FOwnReport.get();
  FLoadedFromFile = true;
  return true;
}

bool TQRXDocument::LoadFromStream(TStream* instream)
{
  if (!instream) {
    FLoadError = QStringLiteral("no stream to load from");
    return false;
  }
  // The stream is read from its start wherever it stands, so one just written, as in
  // SaveReportAsXML, can be passed on directly.
  instream->SetPosition(0);
  return LoadXMLText(instream->ReadBytes(Integer(std::min<Int64>(instream->Size(), 0x7fffffff))));
}

void TQRXDocument::InitialiseDoc(const String& title, Extended pagewidth, Extended pageheight, const String& papername,
                                 const String& orient, const String& stylesheetURI)
{
  // The empty document is made by letting the export filter write its opening and closing lines
  // and then loading them, so it passes the same checks as a file.
  TQRXDocumentFilter Filter{String()};
  Filter.FTitle = title;
  Filter.FXLStyleURL = stylesheetURI;
  TStringList Lines;
  Filter.NewDocument(Lines, pagewidth, pageheight, papername, orient);
  FTitle = title;
  LoadXMLText(Lines.Text().toUtf8());
  // Adopt has just marked the document complete, so this must come after the load. It stays
  // unfinished, and RenderThumbnail holds back later pages, until FinishReport.
  FDisplayFinished = false;
}

void TQRXDocument::acceptPage(const TStringList& plist)
{
  TParsed P;
  // A fragment brings no header or stylesheet, so these only satisfy the parser's parameters and
  // are thrown away.
  QHash<String, String> A, F;
  String S, E;
  if (!QrxdParse(plist.Text().toUtf8(), true, P.Pages, A, F, S, E) || P.Pages.empty())
    return;
  for (TQRXPage& Page : P.Pages) {
    FPages.push_back(std::move(Page));
    // The print range is widened before the viewer hears of the page, so it sees a matching count.
    // The viewer gets the number from 1 and the index from 0: the first page is newpage(1) and
    // IndexOnePage(0).
    LastPage = Pagecount();
    if (FPreview)
      FPreview->newpage(Pagecount());
    IndexOnePage(Pagecount() - 1);
  }
}

bool TQRXDocument::AddPage(const String& pagenode)
{
  if (!FDocumentLoaded) {
    FLoadError = QStringLiteral("No document to add the page to");
    return false;
  }
  TParsed P;
  QHash<String, String> A, F;
  String S, E;
  // Exactly one page is taken. Text that parses well but holds two pages leaves E empty, and the
  // general message is used instead.
  if (!QrxdParse(pagenode.toUtf8(), true, P.Pages, A, F, S, E) || P.Pages.size() != 1) {
    FLoadError = E.isEmpty() ? QStringLiteral("Not a page of a report document") : E;
    return false;
  }
  FPages.push_back(std::move(P.Pages.front()));
  IndexOnePage(Pagecount() - 1);
  return true;
}

void TQRXDocument::SetPageSize(Extended WidthMM, Extended HeightMM)
{
  // Both sizes must fit or neither is taken: 210 by 0 leaves width and height as they were.
  if (WidthMM > 0 && WidthMM <= QrxdMaxPageMM && HeightMM > 0 && HeightMM <= QrxdMaxPageMM) {
    FPagewidth = WidthMM;
    FPageheight = HeightMM;
  }
}

void TQRXDocument::FinishReport()
{
  if (FPreview)
    FPreview->ReportCompleted(-1);
  // From here on RenderThumbnail draws pages of any number.
  FDisplayFinished = true;
}

const TQRXPage* TQRXDocument::GetPage(Integer Pagenum) const
{
  // Page numbers count from 0, and one outside the document gives nullptr. The pointer leads into
  // the page vector, so it must not be kept across adding pages or loading.
  return Pagenum >= 0 && Pagenum < Pagecount() ? &FPages[std::size_t(Pagenum)] : nullptr;
}

void TQRXDocument::SetReport(TCustomQRReport* Value)
{
  if (!Value)
    throw Exception(QStringLiteral("Cannot assign a nil Report property"));
  FCurrentQR = Value;
}

void TQRXDocument::SetCurrentPage(Integer Value)
{
  if (Value == FCurrentPage)
    return;
  // The number is stored without a range check; for a page that does not exist RenderPage does
  // nothing and the picture shown stays.
  FCurrentPage = Value;
  PageHasChanged = true;
  if (!ComponentState().Contains(csDesigning))
    RenderPage(Value);
}

void TQRXDocument::SetDocumentFile(const String& Value)
{
  // The name is kept even when the load fails. At design time the file is not read at all.
  FDocumentFile = Value;
  if (ComponentState().Contains(csDesigning) || Value.isEmpty())
    return;
  if (LoadFromFile(Value))
    RenderPage(FCurrentPage);
}

void TQRXDocument::SetZoomFactor(Extended Value)
{
  // The zoom is in percent, held between 5 and 1000, and the current page is drawn again at once.
  FZoomfactor = std::clamp<Extended>(Value, 5, 1000);
  RenderPage(FCurrentPage);
}

// ---------------------------------------------------------------------------
// Saving

QByteArray TQRXDocument::SaveToBytes() const
{
  // The header comes from the same filter that writes a report's document, so saved and exported
  // documents open alike.
  TQRXDocumentFilter W{String()};
  W.FTitle = FTitle;
  // A header field replaces the filter's own value only if the loaded document had it.
  const auto Field = [&](const char* N, String& To) {
    if (FHeaderFields.contains(QString::fromLatin1(N)))
      To = FHeaderFields.value(QString::fromLatin1(N));
  };
  Field("DocType", W.FDocType);
  Field("Creator", W.FCreator);
  Field("Author", W.FAuthor);
  Field("Date", W.FDocDate);
  Field("Copyright", W.FCopyright);
  Field("Orientation", W.FOrientation);
  TStringList Lines;
  W.NewDocument(Lines, FPagewidth, FPageheight, FPapername, String());
  QStringList Out;
  for (Integer I = 0; I + 1 < Lines.Count(); ++I)   // all but the closing root
    Out << Lines.Strings(I);
  for (const TQRXPage& P : FPages) {
    Out << QStringLiteral("<Page Number=\"%1\">").arg(XmlAttr(P.Number));
    for (const TQRXItem& It : P.Items) {
      String Head = QStringLiteral("<Item");
      // The writer's attribute order first, then any other.
      static const char* const Order[] = {"Type", "LY", "Font", "X", "Y", "LW", "SP", "Width", "Height", "Color",
                                          "BC", "FR", "FW", "Dec", "FT", "XS", "YS", "Cmp", "CID", "DBR", "HA",
                                          "VA", "OX", "OY", "IW", "IH", "ImageFile"};
      QStringList Keys;
      for (const char* K : Order)
        if (It.Has(QString::fromLatin1(K)))
          Keys << QString::fromLatin1(K);
      // A hash gives its keys in no fixed order, so those outside the list above, such as Op, are
      // sorted. The same document then saves to the same bytes each time.
      QStringList Rest = It.Attributes.keys();
      Rest.sort();
      for (const String& K : Rest)
        if (!Keys.contains(K))
          Keys << K;
      for (const String& K : Keys)
        Head += QStringLiteral(" %1=\"%2\"").arg(K, XmlAttr(It.Attributes.value(K)));
      Out << Head + QChar('>');
      // The text stands on lines of its own, and QrxdItemText takes those breaks off again at
      // loading, so a text comes back unchanged.
      if (!It.Text.isEmpty())
        Out << XmlText(It.Text);
      Out << QStringLiteral("</Item>");
    }
    Out << QStringLiteral("</Page>");
  }
  Out << QStringLiteral("</QXDocument>");
  return (Out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

void TQRXDocument::SaveToFile(const String& filename) const
{
  if (!FDocumentLoaded)
    return;
  SaveBytesToFile(filename, SaveToBytes());
}

void TQRXDocument::SaveToStream(TStream* outstr) const
{
  if (FDocumentLoaded && outstr)
    outstr->WriteBuffer(SaveToBytes());
}

void TQRXDocument::ReplaceToken(const String& token, const String& replacement)
{
  // The replacement changes the items alone. The index holds copies of the texts and the page
  // image is already drawn, so MakeTextIndex and RenderPage are needed before a search or the
  // screen shows the new words.
  if (token.isEmpty())
    return;
  for (TQRXPage& P : FPages)
    for (TQRXItem& It : P.Items)
      It.Text.replace(token, replacement);
}

void TQRXDocument::ReNumberpages(const String& pagetoken, const String& counttoken)
{
  for (std::size_t K = 0; K < FPages.size(); ++K)
    for (TQRXItem& It : FPages[K].Items) {
      // On the second of three pages the page token becomes "2" and the count token "3". The page
      // token is replaced first, so it must not be part of the count token, or it would break that
      // up.
      if (!pagetoken.isEmpty())
        It.Text.replace(pagetoken, QString::number(K + 1));
      if (!counttoken.isEmpty())
        It.Text.replace(counttoken, QString::number(FPages.size()));
    }
}

// ---------------------------------------------------------------------------
// Rendering

void TQRXDocument::ClearPageItems()
{
  FPageItems.clear();
  FPageBands.clear();
}

TQRXDocument::TQRXItemGeometry TQRXDocument::ReadItemGeometry(const TQRXItem& It, const TQRXRender& R)
{
  const Extended Z = R.Zoom / 100;
  TQRXItemGeometry G;
  // The offset is in page millimetres and is added before the zoom. The result is still
  // millimetres, for the caller to multiply by PixelsPerMM: X 10 at 200 % gives 20 mm, or 76
  // pixels on screen.
  G.X = (QrxdNumber(It.Attr(QStringLiteral("X"))) + R.OffsetX) * Z;
  G.Y = (QrxdNumber(It.Attr(QStringLiteral("Y"))) + R.OffsetY) * Z;
  G.Width = QrxdNumber(It.Attr(QStringLiteral("Width"))) * Z;
  G.Height = QrxdNumber(It.Attr(QStringLiteral("Height"))) * Z;
  G.LY = QrxdInt(It.Attr(QStringLiteral("LY")));
  G.Color = QrxdColor(It.Attr(QStringLiteral("Color")), clBlack);
  return G;
}

void TQRXDocument::RegisterItem(const TQRXRender& R, const TQRXItem& It, Integer L, Integer T, Integer W, Integer H,
                                const String& Text) const
{
  // Only RenderPage asks for registering. Thumbnails, metafiles and prints run at other scales and
  // would spoil the spots of the page on screen.
  if (!R.Register)
    return;
  auto P = std::make_unique<TPageItem>();
  P->xpos = L, P->ypos = T, P->width = W, P->height = H;
  // The default CID would look like a real control, so an item without the attribute gets an empty
  // id, which GetControlFromPosition passes over.
  P->controlID = It.Has(QStringLiteral("CID")) ? It.Attr(QStringLiteral("CID")) : String();
  P->cText = Text;
  P->DBRecord = QrxdInt(It.Attr(QStringLiteral("DBR")));
  FPageItems.push_back(std::move(P));
}

void TQRXDocument::RenderPageTo(const TQRXRender& R, const TQRXPage& Page) const
{
  // Items of layer 2 are drawn first and those of layer 0 last, so layer 0 lies on top. Within a
  // layer the order in the document decides, later items covering earlier ones.
  for (int Layer : {2, 1, 0})
    for (const TQRXItem& It : Page.Items) {
      if (QrxdInt(It.Attr(QStringLiteral("LY"))) != Layer)
        continue;
      const String Type = It.Attr(QStringLiteral("Type")).toLower();
      if (Type == QStringLiteral("text"))
        DrawTextItem(R, It);
      else if (Type == QStringLiteral("graphic"))
        DrawGraphicItem(R, It);
      else if (Type == QStringLiteral("image"))
        R.Images ? DrawImageItem(R, It) : DrawImagePlaceholder(R, It);
      else if (Type == QStringLiteral("band"))
        DrawBandItem(R, It);
      else if (Type == QStringLiteral("vector"))
        DrawVectorItem(R, It);
    }
}

void TQRXDocument::DrawTextItem(const TQRXRender& R, const TQRXItem& It) const
{
  TCanvas* Canvas = R.Canvas;
  const TQRXItemGeometry G = ReadItemGeometry(It, R);
  TFont* F = Canvas->Font();
  F->SetName(It.Attr(QStringLiteral("Font")).trimmed());
  // For a text item Height is the font size in points, not millimetres.
  const Extended Pt = std::clamp<Extended>(QrxdNumber(It.Attr(QStringLiteral("Height"))), 1, 500);
  // A negative height asks for the size of the characters without the leading above them. 12
  // points at 100 % on a 96 dpi screen give -16, and -32 at 200 %.
  F->SetHeight(-std::max<Integer>(1, QrxdPx(Pt * R.Zoom / 100 * R.PixelsPerMM * 25.4 / 72)));
  F->SetColor(G.Color);
  F->SetStyle(QrxdTextStyle(It));
  // Font orientation is in tenths of a degree, so the limits allow one full turn either way.
  F->SetOrientation(Integer(std::clamp<Extended>(QrxdNumber(It.Attr(QStringLiteral("FR"))), -3600, 3600)));
  const Integer L = QrxdPx(G.X * R.PixelsPerMM), T = QrxdPx(G.Y * R.PixelsPerMM);
  // The spot's size is measured from the text itself, which is why the font must be set completely
  // before this line. The item's Width plays no part.
  const Integer W = Canvas->TextWidth(It.Text), H = Canvas->TextHeight(QStringLiteral("M"));
  // A text containing the search words gets a red frame one pixel outside it. The frame ignores
  // case, and it is drawn before the text so that the letters stay on top.
  if (!FSearchText.isEmpty() && It.Text.contains(FSearchText, Qt::CaseInsensitive)) {
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetColor(clRed);
    Canvas->Pen()->SetWidth(1);
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Rectangle(L - 1, T - 1, L + W + 1, T + H + 1);
  }
  Canvas->Brush()->SetStyle(bsClear);
  // Unseen text is left out of the picture but still registered below, so a click on it finds its
  // words.
  if (!QrxdUnseen(It))
    Canvas->TextOut(L, T, It.Text);
  RegisterItem(R, It, L, T, W, H, It.Text);
}

void TQRXDocument::DrawGraphicItem(const TQRXRender& R, const TQRXItem& It) const
{
  TCanvas* Canvas = R.Canvas;
  const TQRXItemGeometry G = ReadItemGeometry(It, R);
  const Extended Lw = QrxdNumber(It.Attr(QStringLiteral("LW")));
  Canvas->Pen()->SetColor(G.Color);
  // LW is in millimetres. The default of 1 gives 4 pixels on screen at 100 %, and thin lines are
  // held at 1 pixel so that they do not vanish at small zooms.
  Canvas->Pen()->SetWidth(QrxdPx(std::clamp<Extended>(Lw * R.PixelsPerMM * R.Zoom / 100, 1, 1000)));
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Brush()->SetColor(QrxdColor(It.Attr(QStringLiteral("BC")), clWhite));
  Canvas->Brush()->SetStyle(bsSolid);
  // "fill" leaves out the outline and "out" leaves out the inside; other values draw both.
  const String FT = It.Attr(QStringLiteral("FT")).toLower();
  if (FT == QStringLiteral("fill"))
    Canvas->Pen()->SetStyle(psClear);
  else if (FT == QStringLiteral("out"))
    Canvas->Brush()->SetStyle(bsClear);
  const Integer L = QrxdPx(G.X * R.PixelsPerMM), T = QrxdPx(G.Y * R.PixelsPerMM);
  const Integer W = QrxdPx(G.Width * R.PixelsPerMM);
  const Integer H = QrxdPx(G.Height * R.PixelsPerMM);
  const Integer Rt = L + W, B = T + H;
  switch (QrxdInt(It.Attr(QStringLiteral("SP")))) {
  case 0: Canvas->Rectangle(L, T, Rt, B); break;
  case 1: Canvas->Ellipse(L, T, Rt, B); break;
  case 2: Canvas->MoveTo(L, T); Canvas->LineTo(Rt, T); break;
  case 3: Canvas->MoveTo(L, T); Canvas->LineTo(L, B); break;
  case 4:   // top and bottom
    // The right and bottom edges of a box are not part of it, so the second line is drawn one
    // pixel inside: with T 10 and H 20 the lines lie at 10 and 29.
    Canvas->MoveTo(L, T); Canvas->LineTo(Rt, T);
    Canvas->MoveTo(L, B - 1); Canvas->LineTo(Rt, B - 1);
    break;
  case 5:   // right and left
    Canvas->MoveTo(L, T); Canvas->LineTo(L, B);
    Canvas->MoveTo(Rt - 1, T); Canvas->LineTo(Rt - 1, B);
    break;
  case 6: {
    // RoundRect takes the full width and height of the corner's ellipse. A box of 100 by 40 gets
    // 10, which is a radius of 5; the HTML and PDF writers use an eighth of the shorter side for
    // the same corner.
    const Integer C = std::max<Integer>(1, std::min(W, H) / 4);
    Canvas->RoundRect(L, T, Rt, B, C, C);
    break;
  }
  case 7: Canvas->MoveTo(Rt, T); Canvas->LineTo(L, B); break;
  case 8: Canvas->MoveTo(L, T); Canvas->LineTo(Rt, B); break;
  default: break;
  }
  RegisterItem(R, It, L, T, W, H, String());
}

namespace {

// An image item's place on the canvas: its pixels times millimetres per pixel.
TRect QrxdImageRect(const TQRXItem& It, Extended X, Extended Y, Extended Zoom, Extended PixelsPerMM)
{
  // XS and YS are millimetres per picture pixel; a value that is not positive falls back to one
  // pixel at 96 dpi. Width 96 with XS 0 makes 25.4 mm, which is 96 screen pixels at 100 %. X and Y
  // arrive already zoomed, so the zoom is applied only to the size here.
  const Extended Xs = QrxdNumber(It.Attr(QStringLiteral("XS")));
  const Extended Ys = QrxdNumber(It.Attr(QStringLiteral("YS")));
  const Integer PW = QrxdInt(It.Attr(QStringLiteral("Width")));
  const Integer PH = QrxdInt(It.Attr(QStringLiteral("Height")));
  const Integer L = QrxdPx(X * PixelsPerMM), T = QrxdPx(Y * PixelsPerMM);
  const Integer W = QrxdPx(PW * (Xs > 0 ? Xs : 25.4 / 96) * Zoom / 100 * PixelsPerMM);
  const Integer H = QrxdPx(PH * (Ys > 0 ? Ys : 25.4 / 96) * Zoom / 100 * PixelsPerMM);
  return TRect(L, T, L + W, T + H);
}

} // namespace

void TQRXDocument::DrawImagePlaceholder(const TQRXRender& R, const TQRXItem& It) const
{
  TCanvas* Canvas = R.Canvas;
  const TQRXItemGeometry G = ReadItemGeometry(It, R);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetWidth(1);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clSilver);
  // The box is the very one DrawImageItem would fill, so the layout keeps its shape while the cost
  // of decoding the picture is saved.
  const TRect Box = QrxdImageRect(It, G.X, G.Y, R.Zoom, R.PixelsPerMM);
  Canvas->Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
}

void TQRXDocument::DrawImageItem(const TQRXRender& R, const TQRXItem& It) const
{
  TCanvas* Canvas = R.Canvas;
  const TQRXItemGeometry G = ReadItemGeometry(It, R);
  const TRect Box = QrxdImageRect(It, G.X, G.Y, R.Zoom, R.PixelsPerMM);
  const Integer W = Box.Right - Box.Left, H = Box.Bottom - Box.Top;
  const std::unique_ptr<TBitmap> I = QrxdImage(It);
  if (!I || W <= 0 || H <= 0) {
    Canvas->Brush()->SetStyle(bsClear);
    // The message is a tenth of the zoom in pixels high but at least 8: 10 at 100 % and 8 at 50 %.
    // Style and orientation are reset because a text item drawn before may have left the font bold
    // or turned.
    Canvas->Font()->SetHeight(-QrxdPx(std::max<Extended>(8, R.Zoom / 10)));
    Canvas->Font()->SetStyle(TFontStyles());
    Canvas->Font()->SetOrientation(0);
    Canvas->TextOut(Box.Left, Box.Top, QStringLiteral("Image not available"));
    return;
  }
  // A picture that already has the right size is copied pixel for pixel, which keeps it sharp.
  if (W == I->Width() && H == I->Height())
    Canvas->Draw(Box.Left, Box.Top, I.get());
  else
    Canvas->StretchDraw(Box, I.get());
  RegisterItem(R, It, Box.Left, Box.Top, W, H, String());
}

void TQRXDocument::DrawBandItem(const TQRXRender& R, const TQRXItem& It) const
{
  // A band leaves no mark on the page. It is only noted for GetBandFromPosition, so there is
  // nothing to do when not registering.
  if (!R.Register)
    return;
  auto P = std::make_unique<TPageItem>();
  // X and Y of a band are in tenths of a millimetre, unlike those of other items: 500 is 50 mm, or
  // 189 screen pixels. Width and Height are taken as pixels.
  P->xpos = QrxdPx(R.PixelsPerMM * QrxdNumber(It.Attr(QStringLiteral("X"))) / 10);
  P->ypos = QrxdPx(R.PixelsPerMM * QrxdNumber(It.Attr(QStringLiteral("Y"))) / 10);
  P->width = QrxdPx(QrxdNumber(It.Attr(QStringLiteral("Width"))));
  P->height = QrxdPx(QrxdNumber(It.Attr(QStringLiteral("Height"))));
  P->controlID = It.Attr(QStringLiteral("CID"));
  P->cText = QStringLiteral("band");
  P->DBRecord = QrxdInt(It.Attr(QStringLiteral("DBR")));
  FPageBands.push_back(std::move(P));
}

void TQRXDocument::DrawVectorItem(const TQRXRender& R, const TQRXItem& It) const
{
  TCanvas* Canvas = R.Canvas;
  const Extended Z = R.Zoom / 100;
  // A field missing from a command counts as 0.
  const auto Scaled = [Z](const QStringList& F, int I) { return F.size() > I ? QrxdPx(QrxdNumber(F[I]) * Z) : 0; };
  // The text is a list of drawing commands parted by "!", each with fields parted by "?", the
  // first being the command's number. "1?10?20!2?50?20" moves to 10,20 and draws a line to 50,20.
  // Coordinates are pixels at 100 % and only the zoom scales them.
  for (const String& Piece : It.Text.split(QChar('!'), Qt::SkipEmptyParts)) {
    const QStringList F = Piece.trimmed().split(QChar('?'));
    switch (F.value(0).toInt()) {
    case 1: Canvas->MoveTo(Scaled(F, 1), Scaled(F, 2)); break;
    case 2: Canvas->LineTo(Scaled(F, 1), Scaled(F, 2)); break;
    case 3: Canvas->Ellipse(Scaled(F, 1), Scaled(F, 2), Scaled(F, 3), Scaled(F, 4)); break;
    case 4: Canvas->Rectangle(Scaled(F, 1), Scaled(F, 2), Scaled(F, 3), Scaled(F, 4)); break;
    case 5: Canvas->Pen()->SetColor(TColor(F.value(1).toInt())); break;
    case 6: Canvas->Brush()->SetColor(TColor(F.value(1).toInt())); break;
    // The clamp keeps the number within the styles from solid to clear, so the cast cannot make a
    // value outside the enumeration. The brush style below is held the same way.
    case 7: Canvas->Pen()->SetStyle(TPenStyle(std::clamp(F.value(1).toInt(), 0, int(psClear)))); break;
    case 8: Canvas->Brush()->SetStyle(TBrushStyle(std::clamp(F.value(1).toInt(), 0, int(bsClear)))); break;
    case 9: Canvas->Pen()->SetWidth(std::clamp(Scaled(F, 1), 1, 1000)); break;
    case 10: Canvas->Brush()->SetStyle(bsClear); Canvas->TextOut(Scaled(F, 1), Scaled(F, 2), F.value(3)); break;
    case 11: Canvas->Font()->SetName(F.value(1)); break;
    case 12: Canvas->Font()->SetHeight(-std::clamp(Scaled(F, 1), 1, 1000)); break;
    default: break;
    }
  }
}

std::unique_ptr<TBitmap> TQRXDocument::RenderPageImage(Integer pagenum, Extended Zoom, bool Images) const
{
  // The caller gets a bitmap in every case, an empty one when there is no such page or it is too
  // large to make.
  auto Out = std::make_unique<TBitmap>();
  const TQRXPage* Page = GetPage(pagenum);
  if (!FDocumentLoaded || !Page)
    return Out;
  const Integer W = std::max<Integer>(1, QrxdPx(Zoom / 100 * FPagewidth * QrxdScreenPixelsPerMM));
  const Integer H = std::max<Integer>(1, QrxdPx(Zoom / 100 * FPageheight * QrxdScreenPixelsPerMM));
  TBitmap B(W, H);
  if (B.Empty())
    return Out;
  TCanvas* C = B.Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  // The items cover only parts of the page, so the paper is painted white first.
  C->FillRect(TRect(0, 0, W, H));
  // Registering is off, so drawing a thumbnail or an export leaves the spots of the current page
  // alone.
  RenderPageTo({C, Zoom, QrxdScreenPixelsPerMM, Images, false, 0, 0}, *Page);
  Out->Assign(&B);
  return Out;
}

void TQRXDocument::RenderPage(Integer pagenum)
{
  const TQRXPage* Page = GetPage(pagenum);
  if (!FDocumentLoaded || !Page)
    return;
  // The spots must match the page drawn now. They go before the bitmap is made, so a page too
  // large to draw leaves none behind.
  ClearPageItems();
  const Integer W = std::max<Integer>(1, QrxdPx(FZoomfactor / 100 * FPagewidth * QrxdScreenPixelsPerMM));
  const Integer H = std::max<Integer>(1, QrxdPx(FZoomfactor / 100 * FPageheight * QrxdScreenPixelsPerMM));
  TBitmap B(W, H);
  if (B.Empty())
    return;   // too large to draw at this zoom
  TCanvas* C = B.Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, W, H));
  RenderPageTo({C, FZoomfactor, QrxdScreenPixelsPerMM, true, true, 0, 0}, *Page);
  FPageImage->Assign(&B);
  if (FImageControl) {
    FImageControl->Picture()->SetGraphic(FPageImage.get());
    // The control is made exactly as large as the bitmap, so a mouse position in it is directly a
    // position for GetControlFromPosition.
    FImageControl->SetBounds(FImageControl->Left(), FImageControl->Top(), W, H);
  }
}

void TQRXDocument::SetImageControl(TImage* iCont)
{
  // The request to be told of the control's end moves from the old control to the new one. Passing
  // nullptr only detaches the old one.
  if (FImageControl)
    FImageControl->RemoveFreeNotification(this);
  FImageControl = iCont;
  if (iCont)
    iCont->FreeNotification(this);
}

void TQRXDocument::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  // The control belongs to the viewer and may be freed first. Forgetting it here keeps RenderPage
  // from drawing into a freed object.
  if (Operation == opRemove && AComponent == FImageControl)
    FImageControl = nullptr;
}

std::unique_ptr<TBitmap> TQRXDocument::RenderThumbnail(Integer pagenum, const TRect& thumbRect) const
{
  // While the report still runs only the first six pages, 0 to 5, get a thumbnail; later ones get
  // an empty bitmap until FinishReport.
  if (!FDocumentLoaded || !GetPage(pagenum) || (!FDisplayFinished && pagenum > 5))
    return std::make_unique<TBitmap>();
  return RenderOneThumb(pagenum, thumbRect);
}

std::unique_ptr<TBitmap> TQRXDocument::RenderOneThumb(Integer pagenum, const TRect& thumbRect) const
{
  // The thumbnail takes 80 % of the cell's width.
  const Extended PagePx = FPagewidth * QrxdScreenPixelsPerMM;
  // A cell 100 pixels wide and a page of 794 pixels give a zoom of about 10 %, so the page becomes
  // 80 pixels wide. Only the width is fitted.
  const Extended Zoom = std::max<Extended>(1, (thumbRect.Right - thumbRect.Left) * 80 / PagePx);
  return RenderPageImage(pagenum, Zoom, ShowImagesInThumbs);
}

void TQRXDocument::RenderPageToBM(TBitmap* pagemap, Integer pagenum)
{
  if (pagemap)
    pagemap->Assign(RenderPageImage(pagenum, 100).get());
}

void TQRXDocument::RenderPageToMetafile(TCanvas* metacanvas, Integer pagenum)
{
  const TQRXPage* Page = GetPage(pagenum);
  if (!FDocumentLoaded || !Page || !metacanvas)
    return;
  // The metafile is drawn at the resolution of its own device, with the screen's as a fallback
  // when the device reports none.
  const Integer Dpi = GetDeviceCaps(metacanvas->Handle(), LOGPIXELSX);
  const Extended PPMM = (Dpi > 0 ? Dpi : ScreenPixelsPerInch) / 25.4;
  metacanvas->Brush()->SetStyle(bsSolid);
  metacanvas->Brush()->SetColor(clWhite);
  metacanvas->FillRect(TRect(0, 0, QrxdPx(FPagewidth * PPMM), QrxdPx(FPageheight * PPMM)));
  RenderPageTo({metacanvas, 100, PPMM, true, false, 0, 0}, *Page);
}

void TQRXDocument::Print(TPrinter* aprinter)
{
  if (!FDocumentLoaded || !aprinter || Pagecount() == 0)
    return;
  // Orientation and title belong to the print job and so are set before BeginDoc.
  aprinter->SetOrientation(FOrientation == 1 ? poLandscape : poPortrait);
  aprinter->SetTitle(FTitle);
  // The range counts from 1 and is held to the pages there are. A LastPage before FirstPage means
  // up to the end: with 10 pages, 3 and 0 print pages 3 to 10.
  const Integer First = std::clamp(FirstPage, 1, Pagecount());
  const Integer Last = std::clamp(LastPage < First ? Pagecount() : LastPage, First, Pagecount());
  aprinter->BeginDoc();
  const Extended PPMM = aprinter->PixelsPerInchX() / 25.4;
  const TPoint Off = aprinter->PhysicalOffset();
  // The printer's canvas begins at the corner of the printable area, not of the paper. Shifting
  // back by that margin puts items at their distance from the paper's edge: 100 pixels at 600 dpi
  // shift by -4.23 mm.
  const Extended OffX = -Off.X / PPMM, OffY = -Off.Y / PPMM;
  for (Integer I = First - 1; I <= Last - 1; ++I) {
    RenderPageTo({aprinter->Canvas(), 100, PPMM, true, false, OffX, OffY}, FPages[std::size_t(I)]);
    // The new page is begun only between two pages, so no blank sheet follows the last.
    if (I < Last - 1)
      aprinter->NewPage();
  }
  aprinter->EndDoc();
}

void TQRXDocument::ZoomToWidth(Integer reqWidth)
{
  // The wanted pixels are compared with the page's at 100 %: 397 for a page 210 mm wide gives
  // about 50 %. SetZoomFactor then applies its limits and redraws.
  if (FPagewidth > 0)
    SetZoomFactor(reqWidth * 100 / (FPagewidth * QrxdScreenPixelsPerMM));
}

void TQRXDocument::ZoomToHeight(Integer reqHeight)
{
  if (FPageheight > 0)
    SetZoomFactor(reqHeight * 100 / (FPageheight * QrxdScreenPixelsPerMM));
}

// ---------------------------------------------------------------------------
// Items and search

String TQRXDocument::GetControlFromPosition(Integer x, Integer y, String& cText, Integer& DBRecordNum) const
{
  // The search runs from the item drawn last, so the topmost one under the mouse is met first. The
  // position is in pixels of the page as RenderPage last drew it, and the edges of an item do not
  // count as hits.
  for (std::size_t I = FPageItems.size(); I-- > 0;) {
    const TPageItem& P = *FPageItems[I];
    if (P.xpos < x && x < P.xpos + P.width && P.ypos < y && y < P.ypos + P.height) {
      // The item hit may have no id, so items drawn later at the same corner are tried too. If
      // none has one, the outer loop goes on to the items beneath. When nothing is found, cText
      // and DBRecordNum stay unchanged.
      for (std::size_t J = I; J < FPageItems.size(); ++J) {
        const TPageItem& Q = *FPageItems[J];
        if (Q.xpos == P.xpos && Q.ypos == P.ypos && !Q.controlID.isEmpty()) {
          cText = Q.cText;
          DBRecordNum = Q.DBRecord;
          return Q.controlID;
        }
      }
    }
  }
  return String();
}

String TQRXDocument::GetBandFromPosition(Integer x, Integer y, String& cText, Integer& DBRecordNum) const
{
  for (std::size_t I = FPageBands.size(); I-- > 0;) {
    const TPageItem& P = *FPageBands[I];
    // A band's ypos is its bottom edge, unlike an item's: with ypos 100 and height 30, y from 71
    // to 99 is inside.
    if (P.xpos < x && x < P.xpos + P.width && P.ypos - P.height < y && y < P.ypos) {
      cText = P.cText;
      DBRecordNum = P.DBRecord;
      return P.controlID;
    }
  }
  return String();
}

void TQRXDocument::IndexOnePage(Integer pn)
{
  const TQRXPage* Page = GetPage(pn);
  if (!Page)
    return;
  // Nothing is drawn, so the canvas may be null: ReadItemGeometry uses only the zoom and the
  // offsets.
  const TQRXRender R{nullptr, FZoomfactor, QrxdScreenPixelsPerMM, false, false, 0, 0};
  for (const TQRXItem& It : Page->Items) {
    if (It.Attr(QStringLiteral("Type")).toLower() != QStringLiteral("text"))
      continue;
    const TQRXItemGeometry G = ReadItemGeometry(It, R);
    auto P = std::make_unique<TPageItem>();
    // In the index DBRecord holds the page number, counted from 0, not a database record as in the
    // spots of RegisterItem. It tells which page a hit is on.
    P->DBRecord = pn;
    // Positions are taken at the zoom of this moment and do not follow a later change until the
    // page is indexed again.
    P->xpos = QrxdPx(G.X * R.PixelsPerMM);
    P->ypos = QrxdPx(G.Y * R.PixelsPerMM);
    P->cText = It.Text;
    P->controlID = It.Has(QStringLiteral("CID")) ? It.Attr(QStringLiteral("CID")) : String();
    FTextindex.push_back(std::move(P));
  }
}

void TQRXDocument::ClearTextIndex() { FTextindex.clear(); }

void TQRXDocument::MakeTextIndex()
{
  // Clearing first avoids double entries for pages that acceptPage or AddPage has indexed already.
  // It also frees the items FindText has handed out, so old results must be dropped.
  ClearTextIndex();
  for (Integer I = 0; I < Pagecount(); ++I)
    IndexOnePage(I);
}

void TQRXDocument::FindText(const String& cText, bool matchCase,
                            std::vector<std::pair<String, const TPageItem*>>& resList) const
{
  // An empty text is contained in every string and would list the whole index. Hits are added to
  // resList, which is not cleared; its pointers hold until the index is cleared.
  if (cText.isEmpty())
    return;
  for (const auto& P : FTextindex)
    if (P->cText.contains(cText, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive))
      resList.emplace_back(P->cText, P.get());
}

void TQRXDocument::AddHint(const String& controlName, const String& hintText)
{
  auto H = std::make_unique<THintItem>();
  H->controlID = controlName;
  H->hint = hintText;
  // Hints are not checked for repeats. With two for the same control, GetHint answers the one
  // added first.
  FHintlist.push_back(std::move(H));
}

String TQRXDocument::GetHint(const String& cName) const
{
  for (const auto& H : FHintlist)
    if (H->controlID == cName)
      return H->hint;
  return String();
}

void TQRXDocument::FireEvent(TPrevEventType eventNum, const String& cName, const String& CText, Integer rec)
{
  RaiseEvent(EventHoldsOf(this), OnViewerEvent, eventNum, cName, CText, rec);
}

// ---------------------------------------------------------------------------
// Conversions

void TQRXDocument::SaveAsHTMLFile(const String& htmfile)
{
  if (!FDocumentLoaded)
    return;
  // A name it may not take is told before any picture is written.
  CheckFileReplaceable(htmfile);
  TMemoryStream Html;
  TMadeFiles Made(htmfile);
  const String Base = ChangeFileExt(ExtractFileName(htmfile), String());
  // The pictures of the document saved before under the name are replaced;
  // those this one does not have go with it (TMadeFiles).
  WriteHTML(&Html, ExtractFilePath(ExpandFileName(htmfile)), Base, Made);
  // The page is staged after its pictures and Keep comes last, so an exception while writing never
  // reaches Keep.
  Made.StageReplacing(htmfile, Html.Bytes());
  Made.Keep();
}

void TQRXDocument::SaveAsHTMLStream(TStream* htmstream)
{
  if (!FDocumentLoaded || !htmstream)
    return;
  // A stream has no file name, so the pictures are named after the file last loaded, or "report"
  // without one, and go to the current directory.
  String Base = ChangeFileExt(ExtractFileName(CurrentFile), String()).trimmed();
  if (Base.isEmpty())
    Base = QStringLiteral("report");
  TMadeFiles Made;
  WriteHTML(htmstream, IncludeTrailingPathDelimiter(GetCurrentDir()), Base, Made);
  Made.Keep();
}

void TQRXDocument::WriteHTML(TStream* Stream, const String& Dir, const String& Base, TMadeFiles& Made)
{
  const Extended PPMM = QrxdScreenPixelsPerMM;
  QStringList Out;
  Out << QStringLiteral("<!DOCTYPE html>") << QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">") << QStringLiteral("<head>")
      << QStringLiteral("<meta charset=\"utf-8\"/>")
      << QStringLiteral(" <title>%1</title>").arg(XmlText(FTitle)) << QStringLiteral("</head>")
      << QStringLiteral("<body style=\"margin:0\">");
  Integer NextImage = 0;
  const Integer PageW = QrxdPx(PPMM * FPagewidth), PageH = QrxdPx(PPMM * FPageheight);
  for (std::size_t P = 0; P < FPages.size(); ++P) {
    // The pages stand one below the other in a single HTML page. Each offset is worked out from
    // the page number rather than summed, so rounding does not build up: pages 297 mm high start
    // at 0, 1123 and 2245 pixels.
    const Integer Off = QrxdPx(Extended(P) * PPMM * FPageheight);
    // Graphics go in their place among the texts and pictures: a run of
    // them is one SVG, written before whatever lies over it.
    QStringList Shapes;
    // The SVG itself is placed at the page's offset, so shapes inside it use positions within the
    // page, while texts and pictures add the offset themselves.
    const auto FlushShapes = [&] {
      if (Shapes.isEmpty())
        return;
      Out << QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"position:absolute;left:0;top:%1px\" "
                            "width=\"%2\" height=\"%3\">%4</svg>")
                 .arg(ArgText(Off), ArgText(PageW), ArgText(PageH), ArgText(Shapes.join(QString())));
      Shapes.clear();
    };
    for (int Layer : {3, 2, 1, 0}) {
      FlushShapes();
      for (const TQRXItem& It : FPages[P].Items) {
        if (QrxdInt(It.Attr(QStringLiteral("LY"))) != Layer)
          continue;
        const String Type = It.Attr(QStringLiteral("Type")).toLower();
        // A text or picture ends the run of graphics. Writing the run out first keeps it beneath
        // the item that follows, since later elements cover earlier ones.
        if (Type != QStringLiteral("graphic"))
          FlushShapes();
        const Integer L = QrxdPx(PPMM * QrxdNumber(It.Attr(QStringLiteral("X"))));
        const Integer T = QrxdPx(PPMM * QrxdNumber(It.Attr(QStringLiteral("Y"))));
        if (Type == QStringLiteral("text")) {
          const String Dec = It.Attr(QStringLiteral("Dec")).toLower();
          QStringList Deco;
          if (Dec.contains(QStringLiteral("underline")))
            Deco << QStringLiteral("underline");
          if (Dec.contains(QStringLiteral("strike")))
            Deco << QStringLiteral("line-through");
          const TColor C = QrxdColor(It.Attr(QStringLiteral("Color")), clBlack);
          // Unseen words are written in a transparent colour, so the browser can still find and
          // select them.
          const String Colour = QrxdUnseen(It) ? QStringLiteral("transparent")
                                               : QStringLiteral("#%1%2%3")
                                                     .arg(ArgText(GetRValue(C), 2, 16, QChar('0')),
                                                          ArgText(GetGValue(C), 2, 16, QChar('0')),
                                                          ArgText(GetBValue(C), 2, 16, QChar('0')));
          // Blanks in a row would shrink to one in HTML; white-space:pre keeps them and the line
          // breaks as in the report.
          Out << QStringLiteral("<div style=\"position:absolute;top:%1px;left:%2px;font-family:'%3';font-size:%4pt;"
                                "color:%5;text-decoration:%6;font-style:%7;font-weight:%8;white-space:pre\">%9</div>")
                     .arg(ArgText(Off + T),
                          ArgText(L),
                          ArgText(XmlAttr(It.Attr(QStringLiteral("Font")).trimmed()).remove(QChar('\'')).remove(QChar(';'))),
                          ArgText(QRXNumber(QrxdNumber(It.Attr(QStringLiteral("Height"))), 1)),
                          ArgText(Colour),
                          ArgText(Deco.isEmpty() ? QStringLiteral("none") : Deco.join(QChar(' '))),
                          ArgText(Dec.contains(QStringLiteral("italic")) ? QStringLiteral("italic") : QStringLiteral("normal")),
                          ArgText(It.Attr(QStringLiteral("FW")).trimmed().toLower() == QStringLiteral("bold")
                          ? QStringLiteral("bold")
                          : QStringLiteral("normal")),
                          ArgText(XmlText(It.Text)));
        } else if (Type == QStringLiteral("graphic")) {
          const Integer W = QrxdPx(PPMM * QrxdNumber(It.Attr(QStringLiteral("Width"))));
          const Integer H = QrxdPx(PPMM * QrxdNumber(It.Attr(QStringLiteral("Height"))));
          const Extended Lw = std::max<Extended>(1, PPMM * QrxdNumber(It.Attr(QStringLiteral("LW"))));
          const TColor Pc = QrxdColor(It.Attr(QStringLiteral("Color")), clBlack);
          const TColor Bc = QrxdColor(It.Attr(QStringLiteral("BC")), clWhite);
          const auto Hex = [](TColor C) {
            return QStringLiteral("#%1%2%3")
                       .arg(ArgText(GetRValue(C), 2, 16, QChar('0')),
                            ArgText(GetGValue(C), 2, 16, QChar('0')),
                            ArgText(GetBValue(C), 2, 16, QChar('0')));
          };
          const String FT = It.Attr(QStringLiteral("FT")).toLower();
          const String Fill = FT == QStringLiteral("out") ? QStringLiteral("none") : Hex(Bc);
          const String Stroke = FT == QStringLiteral("fill") ? QStringLiteral("none") : Hex(Pc);
          const String Sw = QRXNumber(Lw, 2);
          const Integer R = L + W, B = T + H;
          const auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
            return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>")
                       .arg(ArgText(X1), ArgText(Y1), ArgText(X2), ArgText(Y2), ArgText(Hex(Pc)), ArgText(Sw));
          };
          switch (QrxdInt(It.Attr(QStringLiteral("SP")))) {
          case 0:
          case 6:
            // One element serves both boxes, as rx 0 gives square corners. rx is a radius, hence
            // an eighth where RoundRect takes a quarter: a box of 100 by 40 gets 5.
            Shapes << QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\" "
                                     "stroke=\"%7\" stroke-width=\"%8\"/>")
                          .arg(ArgText(L),
                               ArgText(T),
                               ArgText(W),
                               ArgText(H),
                               ArgText(QrxdInt(It.Attr(QStringLiteral("SP"))) == 6 ? std::min(W, H) / 8 : 0),
                               ArgText(Fill),
                               ArgText(Stroke),
                               ArgText(Sw));
            break;
          case 1:
            // The halves are divided as floating point, so a width of 5 gives a radius of 2.5 and
            // the ellipse still touches both sides of its box.
            Shapes << QStringLiteral("<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" fill=\"%5\" stroke=\"%6\" "
                                     "stroke-width=\"%7\"/>")
                          .arg(ArgText(L + W / 2.0),
                               ArgText(T + H / 2.0),
                               ArgText(W / 2.0),
                               ArgText(H / 2.0),
                               ArgText(Fill),
                               ArgText(Stroke),
                               ArgText(Sw));
            break;
          case 2: Shapes << Line(L, T, R, T); break;
          case 3: Shapes << Line(L, T, L, B); break;
          case 4: Shapes << Line(L, T, R, T) << Line(L, B, R, B); break;
          case 5: Shapes << Line(L, T, L, B) << Line(R, T, R, B); break;
          case 7: Shapes << Line(R, T, L, B); break;
          case 8: Shapes << Line(L, T, R, B); break;
          default: break;
          }
        } else if (Type == QStringLiteral("image")) {
          const std::unique_ptr<TBitmap> I = QrxdImage(It);
          // An unreadable picture is left out before the counter moves, so the numbers in the file
          // names have no gaps.
          if (!I)
            continue;
          const Extended Xs = QrxdNumber(It.Attr(QStringLiteral("XS")));
          const Extended Ys = QrxdNumber(It.Attr(QStringLiteral("YS")));
          // The size comes from the decoded picture's own pixels, not from the item's Width and
          // Height.
          const Integer W = QrxdPx(I->Width() * (Xs > 0 ? Xs : 25.4 / 96) * PPMM);
          const Integer H = QrxdPx(I->Height() * (Ys > 0 ? Ys : 25.4 / 96) * PPMM);
          // Named from the document's name and its place in it: a save
          // again replaces the pictures of the one before, and a file at
          // the name whoever wrote it.
          const String Image = QStringLiteral("_image") + QString::number(NextImage++);
          const String Name = FitFileStem(Base, Image + QStringLiteral("_9999.png")) + Image + QStringLiteral(".png");
          Made.Stage(Dir + Name, I->PngBytes());
          // The name is encoded twice: first as a part of a URL, then as an attribute value.
          Out << QStringLiteral("<img style=\"position:absolute;left:%1px;top:%2px;width:%3px;height:%4px\" "
                                "src=\"%5\" alt=\"\"/>")
                     .arg(ArgText(L),
                          ArgText(Off + T),
                          ArgText(W),
                          ArgText(H),
                          ArgText(XmlAttr(URLEncodeSegment(Name))));
        }
      }
    }
    // Graphics still waiting after the last layer are written here; Shapes ends with the page, so
    // they would be lost otherwise.
    FlushShapes();
  }
  Out << QStringLiteral("</body>") << QStringLiteral("</html>");
  const QByteArray Bytes = (Out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
  Stream->WriteBuffer(Bytes);
}

void TQRXDocument::SaveAsPDFStream(TStream* pdfstream)
{
  if (!FDocumentLoaded || !pdfstream)
    return;
  // Pages are written as text, shapes and pictures. A page with items PDF
  // text cannot carry (drawing commands, turned text) is drawn whole as a
  // picture, with its texts laid over it unseen to be found and copied.
  constexpr Extended Zoom = 200;
  TQRPDFDocumentFilter Filter{String()};
  Filter.SetStream(pdfstream);
  // The filter takes the page size in tenths of a millimetre: 210 by 297 mm is passed as 2100 by
  // 2970.
  Filter.Start(QrxdPx(FPagewidth * 10), QrxdPx(FPageheight * 10), nullptr);
  // PDF measures in points, 72 to the inch. A page of 210 mm is about 595 points wide.
  const Extended PtPerMM = 72 / 25.4;
  const auto Attr = [](const TQRXItem& It, const char* Name) { return It.Attr(QString::fromLatin1(Name)); };
  const auto TextFont = [&](const TQRXItem& It, TFont& F) {
    F.SetName(Attr(It, "Font").trimmed());
    // The font takes whole points, so sizes are rounded: 10.5 becomes 11.
    F.SetSize(Integer(std::clamp<Extended>(std::round(QrxdNumber(Attr(It, "Height"))), 1, 500)));
    F.SetColor(QrxdColor(Attr(It, "Color"), clBlack));
    F.SetStyle(QrxdTextStyle(It));
  };
  for (Integer P = 0; P < Pagecount(); ++P) {
    const std::vector<TQRXItem>& Items = FPages[std::size_t(P)].Items;
    // One vector item or one turned text is enough to draw the whole page as a picture. A turn is
    // rounded first, so an FR of 0.4 counts as none.
    const bool Raster = std::any_of(Items.begin(), Items.end(), [&](const TQRXItem& It) {
      const String Type = Attr(It, "Type").toLower();
      return Type == QStringLiteral("vector") ||
             (Type == QStringLiteral("text") && std::round(QrxdNumber(Attr(It, "FR"))) != 0);
    });
    const Extended PageW = FPagewidth * PtPerMM, PageH = FPageheight * PtPerMM;
    if (Raster) {
      // At 200 % the picture has 192 dots to the inch, so a page 210 mm wide is 1587 pixels wide,
      // while its place in the PDF stays the page's size in points.
      Filter.AddPageImage(RenderPageImage(P, Zoom).get(), PageW, PageH);
      for (const TQRXItem& It : Items) {
        if (Attr(It, "Type").toLower() != QStringLiteral("text") || It.Text.isEmpty())
          continue;
        TFont F;
        TextFont(It, F);
        Filter.AddPageText(QrxdNumber(Attr(It, "X")) * PtPerMM, QrxdNumber(Attr(It, "Y")) * PtPerMM, &F, It.Text,
                           TA_LEFT | TA_TOP);
      }
      continue;
    }
    // A page begins with one AddPageImage call. Here it gets no picture, as the items are added
    // one by one.
    Filter.AddPageImage(nullptr, PageW, PageH);
    // The layers as the page draws them: the lowest first.
    for (int Layer : {3, 2, 1, 0})
      for (const TQRXItem& It : Items) {
        if (QrxdInt(Attr(It, "LY")) != Layer)
          continue;
        const String Type = Attr(It, "Type").toLower();
        const Extended X = QrxdNumber(Attr(It, "X")) * PtPerMM, Y = QrxdNumber(Attr(It, "Y")) * PtPerMM;
        if (Type == QStringLiteral("text") && !It.Text.isEmpty()) {
          TFont F;
          TextFont(It, F);
          if (QrxdUnseen(It))
            Filter.AddPageText(X, Y, &F, It.Text, TA_LEFT | TA_TOP);
          else
            Filter.AddPageVisibleText(X, Y, &F, It.Text);
        } else if (Type == QStringLiteral("graphic")) {
          const Extended W = QrxdNumber(Attr(It, "Width")) * PtPerMM, H = QrxdNumber(Attr(It, "Height")) * PtPerMM;
          // Lines are at least half a point wide, so those with a very small LW stay visible.
          const Extended Lw = std::max<Extended>(0.5, QrxdNumber(Attr(It, "LW")) * PtPerMM);
          const String FT = Attr(It, "FT").toLower();
          // SP is the index into this table, so its order must follow the cases in
          // DrawGraphicItem. Number 6 is a box too and gets its round corners from the last
          // argument below.
          static const TPDFShapeType Kinds[] = {S_BOX,       S_CIRCLE,   S_HLINE,     S_VLINE,   S_TOPBOTTOM,
                                                S_LEFTRIGHT, S_BOX,      S_LEFTDIAG,  S_RIGHTDIAG};
          const Integer SP = QrxdInt(Attr(It, "SP"));
          if (SP < 0 || SP >= Integer(std::size(Kinds)))
            continue;
          // A line lies along the top or the left edge of its box, as the page draws it.
          Extended Lx = X, Ly = Y, Lw2 = W, Lh = H;
          // The box is moved up by half its height so that its middle falls on Y: Y 100 and H 20
          // give a box from 90 to 110. The vertical line is shifted left in the same way.
          if (SP == 2) {
            Ly = Y - H / 2;
          } else if (SP == 3) {
            Lx = X - W / 2;
          }
          // The page rounds a box's corners by a quarter of its shorter side (an
          // ellipse of that size).
          Filter.AddPageShape(Kinds[SP], Lx, Ly, Lw2, Lh, Lw, FT != QStringLiteral("out"), FT != QStringLiteral("fill"),
                              QrxdColor(Attr(It, "Color"), clBlack), QrxdColor(Attr(It, "BC"), clWhite),
                              SP == 6 ? std::min(W, H) / 8 : 0);
        } else if (Type == QStringLiteral("image")) {
          const std::unique_ptr<TBitmap> I = QrxdImage(It);
          if (!I)
            continue;
          const Extended Xs = QrxdNumber(Attr(It, "XS")), Ys = QrxdNumber(Attr(It, "YS"));
          Filter.AddPagePicture(I.get(), X, Y, I->Width() * (Xs > 0 ? Xs : 25.4 / 96) * PtPerMM,
                                I->Height() * (Ys > 0 ? Ys : 25.4 / 96) * PtPerMM);
        }
      }
  }
  Filter.Finish();
}

void TQRXDocument::SaveAsPDFFile(const String& pdffile)
{
  TSafeFileStream S(pdffile);
  SaveAsPDFStream(&S);
  // Commit is reached only when the whole PDF has been written; an exception before it leaves the
  // stream uncommitted.
  S.Commit();
}

// ---------------------------------------------------------------------------
// Producing and showing

void TQRXDocument::Run(TCustomQRReport* QReport, const String& Title,
                       const std::function<void(TQRExportFilter*)>& Export, bool Modal)
{
  if (!QReport)
    throw Exception(QStringLiteral("Cannot assign a nil Report property"));
  FCurrentQR = QReport;
  FLoadedFromFile = false;
  FTitle = Title;
  // Words from an earlier search would otherwise be framed in red on the new report's pages.
  FSearchText.clear();
  // The preview interface lives only as long as this call, and FPreview merely borrows it. That is
  // why FPreview is set to nullptr on both ways out. Without a registered viewer the report still
  // runs into the document.
  std::unique_ptr<TQRXMLPreviewInterface> Preview(QRXMLPreviewInterfaceClass() ? QRXMLPreviewInterfaceClass()(this)
                                                                               : nullptr);
  FPreview = Preview.get();
  if (FPreview)
    SetImageControl(FPreview->GetImageControl());
  TQRXDocumentFilter Filter{String()};
  Filter.FQRXDocument = this;
  Filter.FCompressImages = true;
  // The run's own paper size arrives with the filter's Start.
  InitialiseDoc(FTitle, 210, 297, QStringLiteral("paper"), QStringLiteral("portrait"), String());
  if (FPreview) {
    FPreview->SetDocument(this);
    // The viewer opens before the export, so pages can be seen while the report still runs. The
    // modal wait comes only after the export, as it would hold the report up.
    FPreview->Show();
  }
  Filter.FSinglePageMode = true;
  QReport->SetShowProgress(ShowProgress);
  try {
    Export(&Filter);
  } catch (...) {
    FPreview = nullptr;
    throw;
  }
  if (FPreview && Modal)
    FPreview->ShowModal();
  FPreview = nullptr;
}

void TQRXDocument::ViewReport(TCustomQRReport* QReport)
{
  // The title is read before Run can refuse a missing report, so the pointer is tested here as
  // well.
  Run(QReport, QReport ? QReport->ReportTitle() : String(), [QReport](TQRExportFilter* F) { QReport->ExportToFilter(F); },
      false);
}

void TQRXDocument::ViewReportModal(TCustomQRReport* QReport)
{
  Run(QReport, QReport ? QReport->ReportTitle() : String(), [QReport](TQRExportFilter* F) { QReport->ExportToFilter(F); },
      true);
}

void TQRXDocument::ViewCompositeReport(TQRCompositeReport* CReport, bool Modal)
{
  // Run needs one report as the current one and gets the first of the list, so an empty list is
  // refused before front() is called on it.
  if (!CReport || CReport->Reports().empty())
    throw Exception(QStringLiteral("The composite report has no reports to show"));
  Run(CReport->Reports().front(), CReport->ReportTitle(),
      [CReport](TQRExportFilter* F) { CReport->ExportToFilter(F); }, Modal);
}

bool TQRXDocument::SaveReportAsXML(TCustomQRReport* QReport, const String& fileName)
{
  if (!QReport)
    throw Exception(QStringLiteral("Cannot assign a nil Report property"));
  FCurrentQR = QReport;
  TQRXDocumentFilter Filter{String()};
  Filter.FTitle = QReport->ReportTitle();
  QReport->ExportToFilter(&Filter);
  std::unique_ptr<TStream> S = Filter.TakeStream();
  // The exported report is loaded into this document, replacing what it held, and the file is then
  // written from it. When the load fails, no file is written.
  if (!S || !LoadFromStream(S.get()))
    return false;
  SaveToFile(fileName);
  return true;
}

void TQRXDocument::ViewDocument(bool modal)
{
  if (!FDocumentLoaded || !QRXMLPreviewInterfaceClass())
    return;
  std::unique_ptr<TQRXMLPreviewInterface> Preview(QRXMLPreviewInterfaceClass()(this));
  FPreview = Preview.get();
  FPreview->SetDocument(this);
  // A document loaded from a file or stream is not drawn by the load itself, so its current page
  // is drawn here.
  RenderPage(FCurrentPage);
  FPreview->ReportCompleted(Pagecount());
  if (modal)
    FPreview->ShowModal();
  else
    FPreview->Show();
  // The interface is freed on return, so the pointer to it must not remain.
  FPreview = nullptr;
}

bool TQRXDocument::LoadAndViewXML(const String& filename, TStream* inStream, bool modal)
{
  // A given stream wins and the file name is then ignored.
  const bool Loaded = inStream ? LoadFromStream(inStream) : ExternalLoadFromFile(filename);
  if (!Loaded) {
    ShowMessage(FLoadError);
    return false;
  }
  // Loading from a stream does not set this mark, so it is set here for both ways and holds while
  // ViewDocument runs.
  FLoadedFromFile = true;
  ViewDocument(modal);
  FLoadedFromFile = false;
  return true;
}

void RegisterQRXDocumentClasses()
{
  using D = TQRXDocument;
  // The viewer options are plain fields: a setter per field.
#define QRXD_FIELD(Field) &D::Field, [](D* Doc, decltype(D::Field) Value) { Doc->Field = Value; }
  // Setting DocumentFile loads at once and Adopt puts the current page back to 0, so CurrentPage
  // stands after it; set earlier, its value would be lost.
  RegisterClassInfo<D, TComponent>("TQRXDocument")
    .Property("ShowImagesInThumbs", QRXD_FIELD(ShowImagesInThumbs), true)
    .Property("ShowSaveButton", QRXD_FIELD(ShowSaveButton), true)
    .Property("ShowLoadButton", QRXD_FIELD(ShowLoadButton), true)
    .Property("ShowPrintButtons", QRXD_FIELD(ShowPrintButtons), true)
    .Property("ShowToolbar", QRXD_FIELD(ShowToolbar), true)
    .Property("Showthumbs", QRXD_FIELD(Showthumbs), false)
    .Property("ShowSearch", QRXD_FIELD(ShowSearch), false)
    .Property("InitViewerWidth", QRXD_FIELD(InitViewerWidth), 700)
    .Property("InitViewerHeight", QRXD_FIELD(InitViewerHeight), 650)
    .Property("InitViewerTop", QRXD_FIELD(InitViewerTop), 50)
    .Property("InitViewerLeft", QRXD_FIELD(InitViewerLeft), 50)
    .Property("InitViewerZoom", QRXD_FIELD(InitViewerZoom), 100)
    .Property("InitViewerZoomState", QRXD_FIELD(InitViewerZoomState), qrZoomOther)
    .Property("InitViewerState", QRXD_FIELD(InitViewerState), wsNormal)
    .Property("ShowProgress", QRXD_FIELD(ShowProgress), false)
    .Property("ReportTitle", &D::ReportTitle, &D::SetReportTitle)
    // Before the file, whose own orientation then holds for its pages.
    .Property("Orientation", &D::Orientation, &D::SetOrientation)
    .Property("DocumentFile", &D::DocumentFile, &D::SetDocumentFile)
    .Property("ZoomFactor", &D::GetZoom, &D::SetZoomFactor, Extended(100))
    .Property("CurrentPage", &D::CurrentPage, &D::SetCurrentPage, 0)
    // What the loaded document holds: read only, never written.
    .Property("DocumentLoaded", &D::DocumentLoaded)
    .Property("Pagecount", &D::Pagecount)
    .Property("Pagewidth", &D::Pagewidth)
    .Property("Pageheight", &D::Pageheight)
    .Event("OnClick", &D::OnClick)
    .Event("OnBandClick", &D::OnBandClick)
    .Event("OnMouseOver", &D::OnMouseOver)
    .Event("OnMouseOut", &D::OnMouseOut)
    .Event("OnPrintClicked", &D::OnPrintClicked)
    .Event("OnPrintSetupClicked", &D::OnPrintSetupClicked)
    .Event("OnSaveClicked", &D::OnSaveClicked)
    .Event("OnLoadClicked", &D::OnLoadClicked);
#undef QRXD_FIELD
}

