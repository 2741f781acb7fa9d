// QRNewXLSXFilt.cpp: the XLSX export filter. Items are collected while the
// report runs; Finish sorts them into rows and writes the package, zipped
// with deflate, in one go.
#include "report/export/QRNewXLSXFilt.h"

#include "report/engine/QRReport.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/XmlDoc.h"
#include "platform/rtl/Zip.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <map>

namespace {

constexpr Integer XlsxLastColumn = 16383;    // "XFD"
constexpr Integer XlsxLastRow = 1048576;
constexpr Integer XlsxFirstCustomFormat = 164;

const char XlsxMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// ---------------------------------------------------------------------------
// XML text

bool XlsxIsHex(QChar C)
{
  const ushort U = C.unicode();
  return (U >= '0' && U <= '9') || (U >= 'A' && U <= 'F') || (U >= 'a' && U <= 'f');
}

// "_x" + four hex digits + "_" is how a spreadsheet string carries a
// character that XML cannot; a literal one of that shape is kept literal by
// escaping its underscore.
bool XlsxLooksEscaped(const String& S, qsizetype I)
{
  return I + 6 < S.size() && S[I + 1] == QLatin1Char('x') && XlsxIsHex(S[I + 2]) && XlsxIsHex(S[I + 3]) &&
         XlsxIsHex(S[I + 4]) && XlsxIsHex(S[I + 5]) && S[I + 6] == QLatin1Char('_');
}

// A cell's text in the spreadsheet's own "_xHHHH_" form for the control
// characters XML cannot hold, so they read back exactly; a literal "_xHHHH_"
// keeps its underscore escaped.
String XlsxCellCodes(const String& S)
{
  String R;
  R.reserve(S.size() + 8);
  for (qsizetype I = 0; I < S.size(); ++I) {
    const char16_t C = S[I].unicode();
    if (C == '_' && XlsxLooksEscaped(S, I))
      R += QStringLiteral("_x005F_");
    else if (C < 0x20 && C != '\t' && C != '\n' && C != '\r')
      R += QStringLiteral("_x%1_").arg(QString::number(uint(C), 16).toUpper().rightJustified(4, QChar('0')));
    else
      R += QChar(C);
  }
  return R;
}

// An attribute value.
QByteArray XlsxXml(const String& S) { return XmlAttr(S).toUtf8(); }

bool XlsxNeedsSpacePreserved(const String& S)
{
  return !S.isEmpty() && (S.front().isSpace() || S.back().isSpace());
}

// ---------------------------------------------------------------------------
// Number formats

// Built-in format numbers of the spreadsheet format; the currency formats
// have none that is the same everywhere and get their own codes.
struct TXlsxNumFormat {
  Integer Builtin;
  const char* Code;
};
const TXlsxNumFormat XlsxNumFormats[] = {
  {0, nullptr},    // nfGeneral
  {1, nullptr},    // nfInteger        0
  {2, nullptr},    // nfDec2           0.00
  {3, nullptr},    // nfIntRound       #,##0
  {4, nullptr},    // nfCurrencyNS     #,##0.00
  {-1, "#,##0\\ \"\u20BD\";\\-#,##0\\ \"\u20BD\""},                    // nfCurrency
  {-1, "#,##0\\ \"\u20BD\";[Red]\\-#,##0\\ \"\u20BD\""},               // nfCurrency2
  {-1, "#,##0.00\\ \"\u20BD\";\\-#,##0.00\\ \"\u20BD\""},              // nfCurrencyDec
  {-1, "#,##0.00\\ \"\u20BD\";[Red]\\-#,##0.00\\ \"\u20BD\""},         // nfCurrencyDec2
  {9, nullptr},    // nfPercent        0%
  {10, nullptr},   // nfPercentDec2    0.00%
  {12, nullptr},   // nfFraction       # ?/?
  {13, nullptr},   // nfFraction2      # ??/??
  {14, nullptr},   // nfDate1          short date
  {15, nullptr},   // nfDate2          d-mmm-yy
  {16, nullptr},   // nfDate3          d-mmm
  {17, nullptr},   // nfDate4          mmm-yy
  {18, nullptr},   // nfTime1          h:mm AM/PM
  {19, nullptr},   // nfTime2          h:mm:ss AM/PM
  {20, nullptr},   // nfTime3          h:mm
  {21, nullptr},   // nfTime4          h:mm:ss
  {22, nullptr},   // nfDateTime       short date h:mm
};
static_assert(std::size(XlsxNumFormats) == nfDateTime + 1, "one entry per number format");

bool XlsxIsDateFormat(TXLNumFormat F) { return F >= nfDate1 && F <= nfDateTime; }

// ---------------------------------------------------------------------------
// Reading the number a text shows

bool XlsxIsGroupSpace(char16_t U) { return U == ' ' || U == 0xA0 || U == 0x202F || U == 0x2009 || U == '\''; }
bool XlsxIsMinus(char16_t U) { return U == '-' || U == 0x2212; }

// Reads an unsigned decimal of 1..MaxDigits digits at S[I]; advances I.
bool XlsxReadDigits(const String& S, qsizetype& I, int MinDigits, int MaxDigits, int& Value)
{
  int Count = 0;
  Value = 0;
  while (I < S.size() && Count < MaxDigits && S[I].unicode() >= '0' && S[I].unicode() <= '9') {
    Value = Value * 10 + (S[I].unicode() - '0');
    ++I;
    ++Count;
  }
  return Count >= MinDigits;
}

bool XlsxReadTime(const String& S, qsizetype& I, double& Fraction, bool& HasSeconds)
{
  int H = 0, M = 0, Sec = 0;
  if (!XlsxReadDigits(S, I, 1, 2, H) || I >= S.size() || S[I] != QLatin1Char(':'))
    return false;
  ++I;
  if (!XlsxReadDigits(S, I, 2, 2, M))
    return false;
  HasSeconds = I < S.size() && S[I] == QLatin1Char(':');
  if (HasSeconds) {
    ++I;
    if (!XlsxReadDigits(S, I, 2, 2, Sec))
      return false;
  }
  if (H > 23 || M > 59 || Sec > 59)
    return false;
  Fraction = (H * 3600 + M * 60 + Sec) / 86400.0;
  return true;
}

// "dd.mm.yyyy" (or "yy"), "yyyy-mm-dd", either with a time, or a time alone,
// as the serial the spreadsheet counts days in (from 1899-12-30).
bool XlsxReadDateTime(const String& S, double& Value, bool& HasDate, bool& HasTime, bool& HasSeconds)
{
  qsizetype I = 0;
  double Days = 0, Fraction = 0;
  HasDate = HasTime = HasSeconds = false;
  int A = 0, B = 0, C = 0;
  qsizetype Probe = 0;
  if (XlsxReadDigits(S, Probe, 1, 4, A) && Probe < S.size() && S[Probe] == QLatin1Char(':')) {
    if (!XlsxReadTime(S, I, Fraction, HasSeconds) || I != S.size())
      return false;
    Value = Fraction;
    HasTime = true;
    return true;
  }
  int Year = 0, Month = 0, Day = 0;
  const qsizetype Start = I;
  if (XlsxReadDigits(S, I, 4, 4, A) && I < S.size() && S[I] == QLatin1Char('-')) {
    ++I;
    if (!XlsxReadDigits(S, I, 2, 2, B) || I >= S.size() || S[I] != QLatin1Char('-'))
      return false;
    ++I;
    if (!XlsxReadDigits(S, I, 2, 2, C))
      return false;
    Year = A, Month = B, Day = C;
  } else {
    I = Start;
    if (!XlsxReadDigits(S, I, 1, 2, A) || I >= S.size() || S[I] != QLatin1Char('.'))
      return false;
    ++I;
    if (!XlsxReadDigits(S, I, 1, 2, B) || I >= S.size() || S[I] != QLatin1Char('.'))
      return false;
    ++I;
    const qsizetype YearAt = I;
    if (!XlsxReadDigits(S, I, 2, 4, C) || I - YearAt == 3)
      return false;
    Day = A, Month = B, Year = I - YearAt == 2 ? (C < 50 ? 2000 + C : 1900 + C) : C;
  }
  const QDate D(Year, Month, Day);
  // Before March 1900 the spreadsheet's count of days is not the calendar's.
  if (!D.isValid() || D < QDate(1900, 3, 1))
    return false;
  Days = double(D.toJulianDay() - QDate(1899, 12, 30).toJulianDay());
  HasDate = true;
  if (I < S.size()) {
    if (S[I] != QLatin1Char(' ') && S[I] != QLatin1Char('T'))
      return false;
    while (I < S.size() && S[I] == QLatin1Char(' '))
      ++I;
    if (I < S.size() && S[I] == QLatin1Char('T'))
      ++I;
    if (!XlsxReadTime(S, I, Fraction, HasSeconds) || I != S.size())
      return false;
    HasTime = true;
  }
  Value = Days + Fraction;
  return true;
}

// A currency sign or unit beside the number: letters (at most four, as in
// "руб."), currency symbols, dots and blanks.
bool XlsxIsUnitText(const String& S)
{
  int Letters = 0;
  for (QChar C : S) {
    if (C.isLetter())
      ++Letters;
    else if (!(C.category() == QChar::Symbol_Currency || C == QLatin1Char('.') || XlsxIsGroupSpace(C.unicode())))
      return false;
  }
  return Letters <= 4;
}

// The digits, separators and exponent between the first and last digit, as
// the canonical text strtod-style readers take: grouping dropped, the
// decimal separator a dot. The decimal separator is the last of ',' and '.'
// when both occur; one that occurs once alone is decimal, more than once
// grouping (then in groups of three).
bool XlsxCanonicalDigits(const String& Core, std::string& Out)
{
  qsizetype Exp = -1;
  for (qsizetype I = 0; I < Core.size(); ++I)
    if (Core[I] == QLatin1Char('e') || Core[I] == QLatin1Char('E')) {
      Exp = I;
      break;
    }
  const String Mantissa = Exp < 0 ? Core : Core.left(Exp);
  const qsizetype Commas = Mantissa.count(QLatin1Char(',')), Dots = Mantissa.count(QLatin1Char('.'));
  QChar Decimal;
  if (Commas && Dots)
    Decimal = Mantissa.lastIndexOf(QLatin1Char(',')) > Mantissa.lastIndexOf(QLatin1Char('.')) ? QLatin1Char(',')
                                                                                                : QLatin1Char('.');
  else if (Commas == 1)
    Decimal = QLatin1Char(',');
  else if (Dots == 1)
    Decimal = QLatin1Char('.');
  const qsizetype DecimalAt = Decimal.isNull() ? -1 : Mantissa.lastIndexOf(Decimal);
  if (DecimalAt >= 0 && Mantissa.count(Decimal) > 1)
    return false;
  Out.clear();
  int GroupDigits = -1;   // digits since the last grouping mark, -1 before any
  bool Grouped = false;
  for (qsizetype I = 0; I < Mantissa.size(); ++I) {
    const char16_t U = Mantissa[I].unicode();
    if (U >= '0' && U <= '9') {
      Out += char(U);
      if (GroupDigits >= 0)
        ++GroupDigits;
      continue;
    }
    if (I == DecimalAt) {
      if (Grouped && GroupDigits != 3)
        return false;
      Out += '.';
      GroupDigits = -1;
      Grouped = false;
      continue;
    }
    if (DecimalAt >= 0 && I > DecimalAt)
      return false;   // nothing groups the fraction
    if (U != ',' && U != '.' && !XlsxIsGroupSpace(U))
      return false;
    if (Grouped && GroupDigits != 3)
      return false;
    if (I == 0 || I + 1 >= Mantissa.size())
      return false;
    Grouped = true;
    GroupDigits = 0;
  }
  if (Grouped && GroupDigits != 3)
    return false;
  if (Exp >= 0) {
    qsizetype I = Exp + 1;
    Out += 'e';
    if (I < Core.size() && (Core[I] == QLatin1Char('+') || XlsxIsMinus(Core[I].unicode()))) {
      if (XlsxIsMinus(Core[I].unicode()))
        Out += '-';
      ++I;
    }
    if (I >= Core.size())
      return false;
    for (; I < Core.size(); ++I) {
      const char16_t U = Core[I].unicode();
      if (U < '0' || U > '9')
        return false;
      Out += char(U);
    }
  }
  return !Out.empty() && Out != ".";
}

bool XlsxReadNumber(const String& Text, double& Value)
{
  String S = Text.trimmed();
  while (!S.isEmpty() && XlsxIsGroupSpace(S.back().unicode()))
    S.chop(1);
  while (!S.isEmpty() && XlsxIsGroupSpace(S.front().unicode()))
    S.remove(0, 1);
  bool Negative = false, Percent = false;
  if (S.size() > 2 && S.front() == QLatin1Char('(') && S.back() == QLatin1Char(')')) {
    Negative = true;
    S = S.mid(1, S.size() - 2);
  }
  qsizetype First = -1, Last = -1;
  for (qsizetype I = 0; I < S.size(); ++I)
    if (S[I].isDigit() && S[I].unicode() < 0x80) {
      if (First < 0)
        First = I;
      Last = I;
    }
  if (First < 0)
    return false;
  // A leading separator belongs to the number (",5").
  if (First > 0 && (S[First - 1] == QLatin1Char(',') || S[First - 1] == QLatin1Char('.')))
    --First;
  String Prefix = S.left(First), Suffix = S.mid(Last + 1);
  if (Suffix.endsWith(QLatin1Char('%'))) {
    Percent = true;
    Suffix.chop(1);
  } else if (Suffix.startsWith(QLatin1Char('%'))) {
    Percent = true;
    Suffix.remove(0, 1);
  }
  // One sign, before or after a currency sign.
  for (qsizetype I = 0; I < Prefix.size(); ++I) {
    const char16_t U = Prefix[I].unicode();
    if (XlsxIsMinus(U) || U == '+') {
      if (Negative && XlsxIsMinus(U))
        return false;
      Negative = Negative || XlsxIsMinus(U);
      Prefix.remove(I, 1);
      break;
    }
  }
  if (!XlsxIsUnitText(Prefix) || !XlsxIsUnitText(Suffix))
    return false;
  std::string Canonical;
  if (!XlsxCanonicalDigits(S.mid(First, Last - First + 1), Canonical))
    return false;
  double V = 0;
  const auto [End, Error] = std::from_chars(Canonical.data(), Canonical.data() + Canonical.size(), V);
  if (Error != std::errc() || End != Canonical.data() + Canonical.size() || !std::isfinite(V))
    return false;
  if (Percent)
    V /= 100;
  Value = Negative ? -V : V;
  return true;
}

// ---------------------------------------------------------------------------
// Colours and the package

QByteArray XlsxRgb(TColor C)
{
  static const char Hex[] = "0123456789abcdef";
  const TColor RGBValue = ColorToRGB(C);
  QByteArray Out("FF");
  for (int Part : {RGBValue & 0xFF, (RGBValue >> 8) & 0xFF, (RGBValue >> 16) & 0xFF}) {
    Out += Hex[Part >> 4];
    Out += Hex[Part & 0xF];
  }
  return Out;
}

QByteArray XlsxDecimal(Extended V)
{
  QByteArray S = QByteArray::number(V, 'f', 2);
  while (S.endsWith('0'))
    S.chop(1);
  if (S.endsWith('.'))
    S.chop(1);
  return S;
}

const char XlsxDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

QByteArray XlsxContentTypes()
{
  return QByteArray(XlsxDeclaration) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
         "    <Default Extension=\"xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
         "    <Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
         "    <Override PartName=\"/xl/worksheets/sheet.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>\n"
         "    <Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>\n"
         "</Types>\n";
}

QByteArray XlsxPackageRels()
{
  return QByteArray(XlsxDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
         "    <Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"/xl/workbook.xml\" Id=\"R9e4add5772f8421c\"/>\n"
         "</Relationships>\n";
}

QByteArray XlsxWorkbookRels()
{
  return QByteArray(XlsxDeclaration) +
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
         "    <Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"/xl/worksheets/sheet.xml\" Id=\"rId1\"/>\n"
         "    <Relationship Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"/xl/styles.xml\" Id=\"rId2\"/>\n"
         "</Relationships>\n";
}

} // namespace

// ---------------------------------------------------------------------------

TQXLSXAbstractExportFilter::TQXLSXAbstractExportFilter(const String& Filename) : TQRExportFilter(Filename) {}

static String XlsxFileName(const String& Filename)
{
  return Filename.startsWith(QStringLiteral("+++")) ? Filename.mid(3) : Filename;
}

TQRXLSXDocumentFilter::TQRXLSXDocumentFilter(const String& Filename)
  : TQXLSXAbstractExportFilter(XlsxFileName(Filename)), FSettings(DefaultSettings())
{
  if (!Filename.startsWith(QStringLiteral("+++")))
    FSettings.sheetLeftMargin = 1;
  FFonts.push_back("<font><sz val=\"10\"/><name val=\"Arial\"/><color rgb=\"FF000000\"/></font>");
  FFontIndex.insert(FFonts.back(), 0);
  FFills.push_back("<fill><patternFill patternType=\"none\"/></fill>");
  FFills.push_back("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"BADBADEF\"/></patternFill></fill>");
  FFills.push_back("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FADEFADE\"/></patternFill></fill>");
  for (Integer I = 0; I < Integer(FFills.size()); ++I)
    FFillIndex.insert(FFills[std::size_t(I)], I);
  FCellXfs.push_back("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
  FXfIndex.insert(FCellXfs.back(), 0);
}

TQRXLSXDocumentFilter::~TQRXLSXDocumentFilter() = default;

TQRXLSXSettings& TQRXLSXDocumentFilter::DefaultSettings()
{
  static TQRXLSXSettings Defaults;
  return Defaults;
}

String TQRXLSXDocumentFilter::GetDescription() const { return QStringLiteral("XLSX spreadsheet"); }
String TQRXLSXDocumentFilter::GetName() const { return QStringLiteral("XLSX spreadsheet"); }

void TQRXLSXDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  // The workbook is written at the end: a name it may not take is told
  // before the report runs.
  if (!Filename().isEmpty())
    CheckFileReplaceable(Filename());
  inherited::Start(PaperWidth, PaperHeight, Font);
}

// Every page continues below the lowest line of the pages before it.
void TQRXLSXDocumentFilter::NewPage()
{
  ++FPagenumber;
  FPageYOffset = FMaxYValue;
}

void TQRXLSXDocumentFilter::EndPage() { inherited::EndPage(); }

void TQRXLSXDocumentFilter::SetColWidths(Integer startcol, Integer endcol, Extended cwidth)
{
  if (endcol < startcol || cwidth < 0 || startcol < 1 || endcol > XlsxLastColumn + 1)
    return;
  FCols.push_back("  <x:col min=\"" + QByteArray::number(startcol) + "\" max=\"" + QByteArray::number(endcol) +
                  "\" width=\"" + XlsxDecimal(cwidth) + "\" customWidth=\"1\"/>");
}

void TQRXLSXDocumentFilter::SetDocumentProperties(const String&, const String&, const String&) {}
void TQRXLSXDocumentFilter::NewDocument(const String&, const String&, const String&) {}

Integer TQRXLSXDocumentFilter::AddUnique(std::vector<QByteArray>& List, QHash<QByteArray, Integer>& Index,
                                         const QByteArray& Tag)
{
  const auto It = Index.constFind(Tag);
  if (It != Index.cend())
    return It.value();
  List.push_back(Tag);
  Index.insert(Tag, Integer(List.size()) - 1);
  return Integer(List.size()) - 1;
}

Integer TQRXLSXDocumentFilter::FontIndex(const XLXSTextItem& Item, bool Underline)
{
  QByteArray Tag("<font>");
  if (Item.fontbold)
    Tag += "<b/>";
  if (Item.fontitalic)
    Tag += "<i/>";
  if (Item.fontstrike)
    Tag += "<strike/>";
  if (Underline)
    Tag += "<u/>";
  Tag += "<sz val=\"" + QByteArray::number(Item.fontsize) + "\"/><name val=\"" + XlsxXml(Item.fontname) +
         "\"/><color rgb=\"" + XlsxRgb(Item.fontcolor) + "\"/></font>";
  return AddUnique(FFonts, FFontIndex, Tag);
}

// Color is resolved already; white is no fill.
Integer TQRXLSXDocumentFilter::FillIndex(TColor Color)
{
  if ((Color & 0xFFFFFF) == 0xFFFFFF)
    return 0;
  return AddUnique(FFills, FFillIndex,
                   "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" + XlsxRgb(Color) +
                     "\"/></patternFill></fill>");
}

Integer TQRXLSXDocumentFilter::NumFmtIndex(TXLNumFormat Format)
{
  const TXlsxNumFormat& F = XlsxNumFormats[std::size_t(Format)];
  if (F.Builtin >= 0)
    return F.Builtin;
  const auto It = FNumFmtIds.constFind(Format);
  if (It != FNumFmtIds.cend())
    return It.value();
  const Integer Id = XlsxFirstCustomFormat + Integer(FNumFmts.size());
  FNumFmts.push_back("<numFmt numFmtId=\"" + QByteArray::number(Id) + "\" formatCode=\"" +
                     XlsxXml(String::fromUtf8(F.Code)) + "\"/>");
  FNumFmtIds.insert(Format, Id);
  return Id;
}

bool TQRXLSXDocumentFilter::ParseNumber(const String& Text, double& Value, bool& HasDate, bool& HasTime,
                                        bool& HasSeconds)
{
  const String S = Text.trimmed();
  if (XlsxReadDateTime(S, Value, HasDate, HasTime, HasSeconds))
    return true;
  HasDate = HasTime = HasSeconds = false;
  return XlsxReadNumber(S, Value);
}

// The cell styles already made, by everything that makes one: most items
// of a report look like many others, and their style is found without
// building its tags again.
struct TQRXLSXDocumentFilter::TStyleCache {
  struct TKey {
    String FontName;
    Integer Size;
    unsigned Flags;   // bold, italic, strike-out, underline
    TColor FontColor, Fill;
    TAlignment Alignment;
    TXLNumFormat Format;
    bool Wrap;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    std::size_t operator()(const TKey& K) const
    {
      return qHash(K.FontName) ^ (std::size_t(K.Size) * 0x9E3779B1u) ^ (std::size_t(K.Flags) << 7) ^
             (std::size_t(K.FontColor) * 31) ^ (std::size_t(K.Fill) * 131) ^ (std::size_t(K.Alignment) << 3) ^
             (std::size_t(K.Format) << 11) ^ (std::size_t(K.Wrap) << 17);
    }
  };
  std::unordered_map<TKey, Integer, THash> Styles;
};

Integer TQRXLSXDocumentFilter::StyleIndex(const XLXSTextItem& Item, bool Underline)
{
  if (!FStyleCache)
    FStyleCache = std::make_unique<TStyleCache>();
  TStyleCache::TKey Key{Item.fontname,
                        Item.fontsize,
                        unsigned(Item.fontbold) | unsigned(Item.fontitalic) << 1 | unsigned(Item.fontstrike) << 2 |
                          unsigned(Underline) << 3,
                        Item.fontcolor,
                        Item.fillcolor,
                        Item.alignment,
                        Item.cellFormat,
                        Item.wrap};
  const auto It = FStyleCache->Styles.find(Key);
  if (It != FStyleCache->Styles.end())
    return It->second;
  const Integer Font = FontIndex(Item, Underline);
  const Integer Fill = FillIndex(Item.fillcolor);
  const char* Horizontal = Item.alignment == taLeftJustify    ? "left"
                           : Item.alignment == taRightJustify ? "right"
                                                              : "center";
  QByteArray Xf = "<xf numFmtId=\"" + QByteArray::number(NumFmtIndex(Item.cellFormat)) + "\" fontId=\"" +
                  QByteArray::number(Font) + "\" fillId=\"" + QByteArray::number(Fill) + "\" borderId=\"0\" xfId=\"0\"";
  Xf += " applyNumberFormat=\"1\" applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\">";
  Xf += "<alignment vertical=\"center\" horizontal=\"";
  Xf += Horizontal;
  Xf += Item.wrap ? "\" wrapText=\"1\"/></xf>" : "\"/></xf>";
  const Integer Style = AddUnique(FCellXfs, FXfIndex, Xf);
  FStyleCache->Styles.emplace(std::move(Key), Style);
  return Style;
}

void TQRXLSXDocumentFilter::PrepareUserSave(const String& Title)
{
  if (!Title.trimmed().isEmpty() && FSettings.WorkSheetname == TQRXLSXSettings().WorkSheetname)
    FSettings.WorkSheetname = Title.trimmed();
}

void TQRXLSXDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
  if (ExportInfo.Column < 0 || (ExportInfo.Column == 0 && !FSettings.QR506Compat))
    return;
  // A control's text is one cell, whole: its first printed line carries it,
  // the lines after it (wrapped, or cut off on paper) add nothing.
  const bool Whole = !ExportInfo.WholeText.isEmpty();
  if (Whole && ExportInfo.Line > 0)
    return;
  XLXSTextItem& Item = FItems.emplace_back();
  Item.col = ExportInfo.Column;
  Item.X = ExportInfo.Xpos;
  Item.Y = ExportInfo.Ypos + FPageYOffset;
  FMaxYValue = std::max(FMaxYValue, Item.Y);
  Item.text = Whole ? ExportInfo.WholeText : ExportInfo.Text;
  Item.wrap = Whole && (ExportInfo.LineCount > 1 || Item.text.contains(QLatin1Char('\n')));
  Item.exportAs = ExportInfo.ExportAs;
  Item.XLNumFormat = ExportInfo.XLNumFormat >= nfGeneral && ExportInfo.XLNumFormat <= nfDateTime
                       ? ExportInfo.XLNumFormat
                       : nfGeneral;
  Item.controlName = ExportInfo.ControlName.trimmed().isEmpty() ? QStringLiteral("noname") : ExportInfo.ControlName;
  Item.width = ExportInfo.ControlWidth;

  // A numeric item is written as the number its text shows; a date with no
  // date format of its own takes the short date (and time) format, so that
  // it reads as a date. A text that is no number stays a text.
  Item.cellFormat = Item.XLNumFormat;
  if (Item.exportAs == exptNumeric && ExportInfo.HasNumber) {
    Item.kind = XLXSTextItem::vkNumber;
    Item.value = double(ExportInfo.Number);
  } else if (Item.exportAs == exptNumeric) {
    bool HasDate = false, HasTime = false, HasSeconds = false;
    if (ParseNumber(Item.text, Item.value, HasDate, HasTime, HasSeconds)) {
      Item.kind = XLXSTextItem::vkNumber;
      if ((HasDate || HasTime) && !XlsxIsDateFormat(Item.cellFormat))
        Item.cellFormat = HasDate ? (HasTime ? nfDateTime : nfDate1) : (HasSeconds ? nfTime4 : nfTime3);
    }
  } else if (Item.exportAs == exptFormula) {
    Item.kind = XLXSTextItem::vkFormula;
  }

  const TFont* F = ExportInfo.Font;
  const TFontStyles Style = F ? F->Style() : TFontStyles();
  Item.fontname = F ? F->Name() : QStringLiteral("Arial");
  Item.fontsize = F ? F->Size() : 10;
  Item.fontbold = Style.Contains(fsBold);
  Item.fontitalic = Style.Contains(fsItalic);
  Item.fontstrike = Style.Contains(fsStrikeOut);
  Item.fontcolor = F && F->Color() != clNone ? ColorToRGB(F->Color()) & 0xFFFFFF : clBlack;
  Item.fillcolor = ExportInfo.BGColor == clNone ? clWhite : ColorToRGB(ExportInfo.BGColor) & 0xFFFFFF;
  Item.alignment = ExportInfo.Alignment;
  Item.style = StyleIndex(Item, Style.Contains(fsUnderline));
  ++FItemcount;
}

// How far the cells are written.
struct TQRXLSXDocumentFilter::TSheetCursor {
  std::size_t Next = 0;   // the first cell not written
  Integer Row = 0;        // of the cell before it
};

// The cells in sheet order, what comes before them, and how far they are
// written.
struct TQRXLSXDocumentFilter::TSheetPlan {
  // An item's place on the sheet.
  struct TPlaced {
    std::int64_t Line;   // whole 0.1 mm from the top of the first page
    Integer Col;         // the sheet column, from 0
    Integer Item;
  };
  std::vector<TPlaced> Placed;
  std::vector<QByteArray> Letters;   // by sheet column
  QByteArray Head;                   // the declaration to the start of the cells
  qint64 Size = 0;                   // of the whole part
  bool HeadWritten = false;
  TSheetCursor At;
};

namespace {

const char XlsxSheetEnd[] = "   </x:row>\n </x:sheetData>\n </x:worksheet>\n";

// Where the cells' XML goes: a piece of the part, or only the count of its
// bytes, the part's size being told before it is written.
class TXlsxPiece {
public:
  explicit TXlsxPiece(QByteArray& Bytes) : FBytes(Bytes) {}
  void Put(const char* S, qsizetype N) { FBytes.append(S, N); }
  // Text with nothing to escape, as UTF-8.
  void PutPlain(const String& S) { AppendUtf8(FBytes, S); }
  qint64 Size() const { return FBytes.size(); }

private:
  QByteArray& FBytes;
};

class TXlsxCount {
public:
  void Put(const char*, qsizetype N) { FSize += N; }
  // A plain text holds no surrogates.
  void PutPlain(const String& S)
  {
    for (QChar Ch : S)
      FSize += Ch.unicode() < 0x80 ? 1 : Ch.unicode() < 0x800 ? 2 : 3;
  }
  qint64 Size() const { return FSize; }

private:
  qint64 FSize = 0;
};

template <class TOut, std::size_t N>
void XlsxPut(TOut& Out, const char (&Literal)[N])
{
  Out.Put(Literal, qsizetype(N - 1));
}

template <class TOut>
void XlsxPutInt(TOut& Out, long long V)
{
  char Buf[24];
  const auto Result = std::to_chars(Buf, Buf + sizeof Buf, V);
  Out.Put(Buf, Result.ptr - Buf);
}

// The shortest text that reads back as V, with a dot whatever the locale.
template <class TOut>
void XlsxPutNumber(TOut& Out, double V)
{
  char Buf[32];
  const auto Result = std::to_chars(Buf, Buf + sizeof Buf, V);
  Out.Put(Buf, Result.ptr - Buf);
}

// S as UTF-8 XML element text; a cell's text (CellText) with its control
// characters in the spreadsheet's form.
template <class TOut>
void XlsxPutXml(TOut& Out, const String& S, bool CellText)
{
  // Most texts hold nothing to escape or code: their UTF-8 as it is.
  const bool Plain = std::all_of(S.begin(), S.end(), [](QChar Ch) {
    const char16_t C = Ch.unicode();
    return C >= 0x20 && C != '&' && C != '<' && C != '>' && C != '_' && (C < 0xD800 || (C >= 0xE000 && C <= 0xFFFD));
  });
  if (Plain) {
    Out.PutPlain(S);
    return;
  }
  const QByteArray Escaped = XmlText(CellText ? XlsxCellCodes(S) : S).toUtf8();
  Out.Put(Escaped.constData(), Escaped.size());
}

} // namespace

// Places the items on sheet rows without gaps and measures the part; false
// (with the user told why) when the cells cannot be written: two items in
// one cell, or cells past the sheet's last row or column.
bool TQRXLSXDocumentFilter::PlaceCells(TSheetPlan& Plan)
{
  std::vector<TSheetPlan::TPlaced>& Placed = Plan.Placed;
  Placed.reserve(FItems.size());
  for (Integer I = 0; I < Integer(FItems.size()); ++I) {
    const XLXSTextItem& It = FItems[std::size_t(I)];
    const Integer Col = It.col > 0 && !FSettings.QR506Compat ? It.col + FSettings.sheetLeftMargin - 1 : It.col;
    if (Col < 0 || Col > XlsxLastColumn) {
      ShowMessage(QStringLiteral("Файл «%1» не сохранён: ячейка %2 (XLColumn %3) правее последнего столбца "
                                 "листа, XFD.").arg(Filename(), ArgText(It.controlName), ArgText(It.col)));
      return false;
    }
    Placed.push_back({std::int64_t(std::floor(It.Y)), Col, I});
  }
  std::sort(Placed.begin(), Placed.end(), [](const TSheetPlan::TPlaced& A, const TSheetPlan::TPlaced& B) {
    if (A.Line != B.Line)
      return A.Line < B.Line;
    if (A.Col != B.Col)
      return A.Col < B.Col;
    return A.Item < B.Item;
  });

  // Rows without gaps; the duplicate check and the widest control of each
  // column on the way.
  std::map<Integer, Extended> Widths;
  Integer Row = 0;
  for (std::size_t I = 0; I < Placed.size(); ++I) {
    const TSheetPlan::TPlaced& P = Placed[I];
    const bool NewRow = I == 0 || P.Line != Placed[I - 1].Line;
    if (NewRow)
      ++Row;
    XLXSTextItem& It = FItems[std::size_t(P.Item)];
    It.row = Row;
    if (Row > XlsxLastRow) {
      ShowMessage(QStringLiteral("Файл «%1» не сохранён: в отчёте больше строк, чем %2 строк листа.")
                    .arg(Filename(), FormatFloat(QStringLiteral("#,##0"), XlsxLastRow, TFormatSettings())));
      return false;
    }
    if (!NewRow && P.Col == Placed[I - 1].Col) {
      const QByteArray Ref = ColumnLetters(P.Col) + QByteArray::number(Row);
      ShowMessage(QStringLiteral("Duplicate cell reference detected - please check 'XLColumn' property of ") +
                  It.controlName +
                  QStringLiteral(" (cell %1 is also written by %2; no file written)")
                    .arg(QString::fromLatin1(Ref), FItems[std::size_t(Placed[I - 1].Item)].controlName));
      return false;
    }
    Extended& W = Widths[P.Col];
    W = std::max(W, It.width);
    if (std::size_t(P.Col) >= Plan.Letters.size())
      Plan.Letters.resize(std::size_t(P.Col) + 1);
    if (Plan.Letters[std::size_t(P.Col)].isEmpty())
      Plan.Letters[std::size_t(P.Col)] = ColumnLetters(P.Col);
  }

  QByteArray& Head = Plan.Head;
  Head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<x:worksheet xmlns:x=\"";
  Head += XlsxMainNs;
  Head += "\">\n";
  // Without widths of its own, a column is as wide as its widest control
  // (in characters of the default font: 7 pixels at 96 dpi, 5 of padding).
  std::vector<QByteArray> AutoCols;
  if (FCols.empty())
    for (const auto& [Col, W] : Widths)
      if (W > 0)
        AutoCols.push_back("  <x:col min=\"" + QByteArray::number(Col + 1) + "\" max=\"" +
                           QByteArray::number(Col + 1) + "\" width=\"" + XlsxDecimal((W * 96 / 254 + 5) / 7) +
                           "\" customWidth=\"1\"/>");
  const std::vector<QByteArray>& Cols = FCols.empty() ? AutoCols : FCols;
  if (!Cols.empty()) {
    Head += "<x:cols>\n";
    for (const QByteArray& C : Cols)
      Head += C + '\n';
    Head += "</x:cols>\n";
  }
  if (Placed.empty()) {
    Head += "    <x:sheetData/>\n</x:worksheet>\n";
    Plan.Size = Head.size();
    return true;
  }
  Head += "    <x:sheetData>\n";
  TXlsxCount Cells;
  TSheetCursor At;
  PutCells(Cells, Plan, At, std::numeric_limits<qint64>::max());
  Plan.Size = Head.size() + Cells.Size() + qint64(sizeof XlsxSheetEnd - 1);
  return true;
}

// The cells from At on, until Out holds Limit bytes or all are written.
template <class TOut>
void TQRXLSXDocumentFilter::PutCells(TOut& Out, const TSheetPlan& Plan, TSheetCursor& At, qint64 Limit) const
{
  const std::vector<TSheetPlan::TPlaced>& Placed = Plan.Placed;
  for (; At.Next < Placed.size() && Out.Size() < Limit; ++At.Next) {
    const std::size_t I = At.Next;
    const TSheetPlan::TPlaced& P = Placed[I];
    const XLXSTextItem& It = FItems[std::size_t(P.Item)];
    if (I == 0 || P.Line != Placed[I - 1].Line) {
      if (I > 0)
        XlsxPut(Out, "   </x:row>\n");
      ++At.Row;
      XlsxPut(Out, "   <x:row r=\"");
      XlsxPutInt(Out, At.Row);
      XlsxPut(Out, "\">\n");
    }
    const QByteArray& L = Plan.Letters[std::size_t(P.Col)];
    XlsxPut(Out, "    <x:c r=\"");
    Out.Put(L.constData(), L.size());
    XlsxPutInt(Out, At.Row);
    switch (It.kind) {
    case XLXSTextItem::vkText:
      XlsxPut(Out, "\" t=\"inlineStr\" s=\"");
      XlsxPutInt(Out, It.style);
      XlsxPut(Out, "\"><x:is><x:t");
      if (XlsxNeedsSpacePreserved(It.text))
        XlsxPut(Out, " xml:space=\"preserve\"");
      XlsxPut(Out, ">");
      XlsxPutXml(Out, It.text, true);
      XlsxPut(Out, "</x:t> </x:is></x:c>\n");
      break;
    case XLXSTextItem::vkNumber:
      XlsxPut(Out, "\" s=\"");
      XlsxPutInt(Out, It.style);
      XlsxPut(Out, "\"><x:v>");
      XlsxPutNumber(Out, It.value);
      XlsxPut(Out, "</x:v></x:c>\n");
      break;
    case XLXSTextItem::vkFormula: {
      // The stored formula has no leading "=".
      const String F = It.text.trimmed();
      XlsxPut(Out, "\" s=\"");
      XlsxPutInt(Out, It.style);
      XlsxPut(Out, "\"><x:f>");
      XlsxPutXml(Out, F.startsWith(QLatin1Char('=')) ? F.mid(1) : F, false);
      XlsxPut(Out, "</x:f></x:c>\n");
      break;
    }
    }
  }
}

// The sheet part's next piece: its head first, then the cells in order, a
// piece at a time, then its end; false once the end is written.
bool TQRXLSXDocumentFilter::NextSheetPiece(TSheetPlan& Plan, QByteArray& Piece)
{
  // A piece the processor's cache holds while it is packed.
  constexpr qsizetype PieceSize = 1 << 17;
  if (!Plan.HeadWritten) {
    Plan.HeadWritten = true;
    Piece.reserve(PieceSize + 4096);
    Piece += Plan.Head;
    return !Plan.Placed.empty();
  }
  TXlsxPiece Out(Piece);
  PutCells(Out, Plan, Plan.At, PieceSize);
  if (Plan.At.Next < Plan.Placed.size())
    return true;
  XlsxPut(Out, XlsxSheetEnd);
  return false;
}

QByteArray TQRXLSXDocumentFilter::StylesPart() const
{
  QByteArray S("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
  S += "<styleSheet xmlns=\"";
  S += XlsxMainNs;
  S += "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
       "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">\n";
  auto List = [&S](const char* Name, const std::vector<QByteArray>& Items) {
    S += QByteArray("<") + Name + " count=\"" + QByteArray::number(qsizetype(Items.size())) + "\" >\n";
    for (const QByteArray& I : Items)
      S += I + '\n';
    S += QByteArray("</") + Name + ">\n";
  };
  if (!FNumFmts.empty())
    List("numFmts", FNumFmts);
  List("fonts", FFonts);
  List("fills", FFills);
  S += "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>\n"
       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>\n";
  List("cellXfs", FCellXfs);
  S += "</styleSheet>\n";
  return S;
}

QByteArray TQRXLSXDocumentFilter::WorkbookPart() const
{
  QByteArray S(XlsxDeclaration);
  S += "<x:workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:x=\"";
  S += XlsxMainNs;
  S += "\">\n    <x:sheets>\n        <x:sheet name=\"" + XlsxXml(ValidSheetName(FSettings.WorkSheetname)) +
       "\" sheetId=\"1\" r:id=\"rId1\"/>\n    </x:sheets>\n</x:workbook>\n";
  return S;
}

// The parts into the archive, written whole or not at all; the sheet is
// made piece by piece while it is packed.
void TQRXLSXDocumentFilter::WritePackage(TSheetPlan& Plan, const QByteArray& Styles, const QByteArray& Workbook)
{
  const QByteArray Types = XlsxContentTypes(), Rels = XlsxPackageRels(), WorkbookRels = XlsxWorkbookRels();
  TSafeFileStream File(Filename());
  TZipFile Zip;
  Zip.Open(&File);
  const std::pair<const char*, const QByteArray*> Parts[] = {{"[Content_Types].xml", &Types},
                                                             {"_rels/.rels", &Rels},
                                                             {"xl/_rels/workbook.xml.rels", &WorkbookRels},
                                                             {"xl/workbook.xml", &Workbook},
                                                             {"xl/styles.xml", &Styles}};
  for (const auto& [PartName, Data] : Parts)
    Zip.Add(*Data, QString::fromLatin1(PartName), TZipFile::zcDeflate);
  // A large sheet's XML (past some 10,000 cells, about a megabyte) repeats
  // itself: zlib's level 3 packs it within a tenth of the default level's
  // size in a third of its time.
  constexpr std::size_t LargeSheet = 10000;
  Zip.Add([this, &Plan](QByteArray& Piece) { return NextSheetPiece(Plan, Piece); }, Plan.Size,
          QStringLiteral("xl/worksheets/sheet.xml"),
          Plan.Placed.size() > LargeSheet ? TZipFile::zcDeflateFast : TZipFile::zcDeflate);
  Zip.Close();
  File.Commit();
}

void TQRXLSXDocumentFilter::Finish()
{
  if (FConcatenating)
    return;
  ScopeExit Done([this] { inherited::Finish(); });
  // A run the user cancelled leaves no file behind.
  if (const auto* Report = dynamic_cast<const TCustomQRReport*>(Owner()); Report && Report->Cancelled())
    return;
  TSheetPlan Plan;
  if (!PlaceCells(Plan))
    return;
  WritePackage(Plan, StylesPart(), WorkbookPart());
}

void TQRXLSXDocumentFilter::EndConcat()
{
  FConcatenating = false;
  Finish();
}

String TQRXLSXDocumentFilter::ValidSheetName(const String& Name)
{
  String S;
  S.reserve(Name.size());
  for (QChar C : Name) {
    if (String::fromLatin1("[]:*?/\\").contains(C) || C.unicode() < 0x20)
      S += QLatin1Char('_');
    else
      S += C;
  }
  if (S.size() > 31) {
    S.truncate(31);
    if (S.back().isHighSurrogate())
      S.chop(1);
  }
  // Blanks and quotes off both ends, until neither is left there.
  for (qsizetype Before = -1; Before != S.size();) {
    Before = S.size();
    S = S.trimmed();
    while (S.startsWith(QLatin1Char('\'')))
      S.remove(0, 1);
    while (S.endsWith(QLatin1Char('\'')))
      S.chop(1);
  }
  if (S.isEmpty())
    S = QStringLiteral("Sheet1");
  return S;
}

QByteArray TQRXLSXDocumentFilter::ColumnLetters(Integer Index)
{
  if (Index < 0 || Index > XlsxLastColumn)
    return QByteArray();
  char Buf[4];
  int N = 0;
  for (Integer V = Index + 1; V > 0; V = (V - 1) / 26)
    Buf[N++] = char('A' + (V - 1) % 26);
  std::reverse(Buf, Buf + N);
  return QByteArray(Buf, N);
}

void RegisterQRNewXLSXFilt()
{
  RegisterClassInfo<TQXLSXAbstractExportFilter, TQRExportFilter>("TQXLSXAbstractExportFilter");
  RegisterClassInfo<TQRXLSXDocumentFilter, TQXLSXAbstractExportFilter>("TQRXLSXDocumentFilter");
  QRExportFilterLibrary().AddFilter(ExportFilterClass<TQRXLSXDocumentFilter>());
}
