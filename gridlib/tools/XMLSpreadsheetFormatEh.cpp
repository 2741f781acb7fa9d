// XMLSpreadsheetFormatEh.cpp: the XML workbook writer: columns, rows and
// cells collected as text, the style table and the frame written at the end.
#include "gridlib/tools/XMLSpreadsheetFormatEh.h"

#include "platform/gui/Clipbrd.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlDoc.h"

#include <algorithm>

namespace {

// Builds an XML Spreadsheet workbook as text. Columns are added first, then each row as BeginRow,
// AddCell calls and EndRow; the calls append markup to FXMLStream in the order they come.
// Meanwhile StyleNameOf collects the distinct cell styles, and the counters track how far the
// sheet reaches. ExportToStream comes last, because the style table and the sheet's size stand
// before the rows in the file but are known only when the cells are in.
const String SpShCrLf = QStringLiteral("\r\n");

// Escapes and quotes in one place, so values passed to SpShAttr must be raw text; text escaped
// beforehand would be escaped twice.
String SpShQuoted(const String& Value) { return QLatin1Char('"') + XMLSpShEscapeText(Value, true) + QLatin1Char('"'); }

String SpShAttr(const char* Name, const String& Value)
{
  return QLatin1Char(' ') + QLatin1String(Name) + QLatin1Char('=') + SpShQuoted(Value);
}

String SpShAttr(const char* Name, Integer Value) { return SpShAttr(Name, String::number(Value)); }

// Equal in everything a cell shows; number, name and merge do not count.
bool SameSpShStyle(const TSpShStyleEh& A, const TSpShStyleEh& B)
{
  // A new style field that changes a cell's look must be compared here as well. Otherwise cells
  // that differ only in it would share the first one's style.
  return A.AlignmentHorizontal == B.AlignmentHorizontal && A.AlignmentVertical == B.AlignmentVertical &&
         A.AlignmentRotate == B.AlignmentRotate && A.AlignmentWrapText == B.AlignmentWrapText &&
         A.Border == B.Border && A.Interior == B.Interior && A.Font == B.Font &&
         A.SpShNumberFormat == B.SpShNumberFormat;
}

bool HasAlignment(const TSpShStyleEh& S)
{
  return S.AlignmentHorizontal != haDefaultEh || S.AlignmentVertical != vaDefaultEh || S.AlignmentRotate != 0 ||
         S.AlignmentWrapText;
}

String AlignmentElement(const TSpShStyleEh& S)
{
  // The enum values index these tables directly, so their order must follow the enums. The empty
  // first entries are not written, as the tests below skip the default alignments.
  static const char* const Horizontal[] = {"", "Left", "Right", "Center"};
  static const char* const Vertical[] = {"", "Top", "Center", "Bottom"};
  String R = QStringLiteral("    <Alignment");
  if (S.AlignmentHorizontal != haDefaultEh)
    R += SpShAttr("ss:Horizontal", QLatin1String(Horizontal[S.AlignmentHorizontal]));
  if (S.AlignmentVertical != vaDefaultEh)
    R += SpShAttr("ss:Vertical", QLatin1String(Vertical[S.AlignmentVertical]));
  if (S.AlignmentRotate != 0)
    R += SpShAttr("ss:Rotate", S.AlignmentRotate);
  if (S.AlignmentWrapText)
    R += SpShAttr("ss:WrapText", 1);
  return R + QStringLiteral("/>") + SpShCrLf;
}

String BordersElement(const TSpShStyleEh& S)
{
  // The names follow the index in the Border array: left, top, right, bottom. A differently
  // ordered array would put lines on the wrong sides.
  static const char* const Position[] = {"Left", "Top", "Right", "Bottom"};
  String R = QStringLiteral("    <Borders>") + SpShCrLf;
  for (std::size_t I = 0; I < S.Border.size(); ++I) {
    const TSpShBorderEh& B = S.Border[I];
    if (!B.Present)
      continue;
    R += QStringLiteral("      <Border") + SpShAttr("ss:LineStyle", QStringLiteral("Continuous")) +
         SpShAttr("ss:Weight", B.Weight) + SpShAttr("ss:Position", QLatin1String(Position[I])) +
         SpShAttr("ss:Color", XMLSpShColorText(B.Color)) + QStringLiteral("/>") + SpShCrLf;
  }
  return R + QStringLiteral("    </Borders>") + SpShCrLf;
}

String FontElement(const TSpShFontEh& F)
{
  String R = QStringLiteral("    <Font");
  // Attributes are written only where they differ from the default; the size is the exception and
  // is written for each style.
  if (!F.Name.isEmpty())
    R += SpShAttr("ss:FontName", F.Name);
  if (F.Style.Contains(fsBold))
    R += SpShAttr("ss:Bold", 1);
  if (F.Style.Contains(fsItalic))
    R += SpShAttr("ss:Italic", 1);
  if (F.Style.Contains(fsUnderline))
    R += SpShAttr("ss:Underline", QStringLiteral("Single"));
  if (F.Style.Contains(fsStrikeOut))
    R += SpShAttr("ss:StrikeThrough", 1);
  if (F.Color != clDefault)
    R += SpShAttr("ss:Color", XMLSpShColorText(F.Color));
  return R + SpShAttr("ss:Size", F.Size) + QStringLiteral("/>") + SpShCrLf;
}

String StyleElement(const TSpShStyleEh& S)
{
  String R = QStringLiteral("  <Style") + SpShAttr("ss:ID", S.StyleName) + QLatin1Char('>') + SpShCrLf;
  if (!S.SpShNumberFormat.isEmpty())
    R += QStringLiteral("    <NumberFormat") + SpShAttr("ss:Format", S.SpShNumberFormat) + QStringLiteral("/>") + SpShCrLf;
  if (HasAlignment(S))
    R += AlignmentElement(S);
  // Without this test a style with no border at all would get an empty Borders element.
  if (std::any_of(S.Border.begin(), S.Border.end(), [](const TSpShBorderEh& B) { return B.Present; }))
    R += BordersElement(S);
  R += FontElement(S.Font);
  if (S.Interior.Color != clDefault)
    R += QStringLiteral("    <Interior") + SpShAttr("ss:Color", XMLSpShColorText(S.Interior.Color)) +
         SpShAttr("ss:Pattern", QStringLiteral("Solid")) + QStringLiteral("/>") + SpShCrLf;
  return R + QStringLiteral("  </Style>") + SpShCrLf;
}

} // namespace

// CR LF pairs are replaced before single CRs; the other way round, each pair would turn into two
// line breaks. So "a", CR LF, "b", CR, "c" ends up with one LF after "a" and one after "b".
String XMLSpShEscapeText(const String& S, bool Attribute)
{
  // A cell's line break is LF, whichever break the text had.
  const String Lines = String(S).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  return Attribute ? XmlAttr(Lines) : XmlText(Lines);
}

// Resolves system colours first, then writes the parts as red, green, blue. A COLORREF holds red
// in its lowest byte, so printing the number itself would swap the ends: 0x0080FF gives #FF8000.
String XMLSpShColorText(TColor Color)
{
  const COLORREF C = COLORREF(ColorToRGB(Color));
  return QStringLiteral("#%1%2%3")
             .arg(ArgText(GetRValue(C), 2, 16, QLatin1Char('0')),
                  ArgText(GetGValue(C), 2, 16, QLatin1Char('0')),
                  ArgText(GetBValue(C), 2, 16, QLatin1Char('0')))
    .toUpper();
}

// ---------------------------------------------------------------------------

TXMLSpreadsheetExportEh::TXMLSpreadsheetExportEh()
{
  // Registers the default style before any cell can. Its number is not 0, so StyleNameOf keeps the
  // given name, and later styles count on from 64 as s65, s66 and so on.
  TSpShStyleEh Default;
  Default.StyleNum = 64;
  Default.StyleName = QStringLiteral("Default");
  StyleNameOf(Default);
}

void TXMLSpreadsheetExportEh::InitializeStyle(TSpShStyleEh& AStyle) { AStyle = TSpShStyleEh(); }

// Copies the font's values and leaves the style's borders, fill and alignment alone.
void TXMLSpreadsheetExportEh::SetFont(TSpShStyleEh& AStyle, TFont* Font)
{
  AStyle.Font.Name = Font->Name();
  AStyle.Font.Size = Font->Size();
  AStyle.Font.Style = Font->Style();
  AStyle.Font.Color = Font->Color();
}

// Returns the name of the first stored style that looks the same, or stores this one. A style with
// number 0 gets the next number and a name made from it; with another number it keeps its own
// name, which the caller must then keep unique.
String TXMLSpreadsheetExportEh::StyleNameOf(const TSpShStyleEh& AStyle)
{
  for (const TSpShStyleEh& S : FStyles)
    if (SameSpShStyle(S, AStyle))
      return S.StyleName;
  TSpShStyleEh Added = AStyle;
  if (Added.StyleNum == 0) {
    Added.StyleNum = FStyles.empty() ? 1 : FStyles.back().StyleNum + 1;
    Added.StyleName = QStringLiteral("s") + String::number(Added.StyleNum);
  }
  FStyles.push_back(Added);
  return Added.StyleName;
}

void TXMLSpreadsheetExportEh::BeginRow()
{
  FXMLStream += QStringLiteral("    <Row>") + SpShCrLf;
  // Column counting starts again in each row, so a first cell without an index lands in column 1.
  FCellCol = 0;
}

void TXMLSpreadsheetExportEh::EndRow()
{
  FXMLStream += QStringLiteral("    </Row>") + SpShCrLf;
  // The count rises only when a row closes, so inside an open row its number is FRowCount + 1;
  // AddCell depends on this.
  ++FRowCount;
}

void TXMLSpreadsheetExportEh::AddColumn(Integer ColumnWidth)
{
  // Turns pixels at 96 per inch into points at 72 per inch: 65 pixels become 48.75. The invariant
  // format keeps the decimal point whatever the user's locale is.
  const double Points = ColumnWidth * 72.0 / 96.0;
  FXMLStream += QStringLiteral("    <Column") +
                SpShAttr("ss:Width", FloatToStr(Points, TFormatSettings::Invariant())) +
                SpShAttr("ss:AutoFitWidth", 0) + QStringLiteral("/>") + SpShCrLf;
  ++FColCount;
}

// Adds one cell to the open row. ColIndex counts from 1; 0 or less means the column after the
// previous cell.
void TXMLSpreadsheetExportEh::AddCell(const TSpShStyleEh& AStyle, Integer ColIndex, const String& CellType,
                                      const String& CellValue)
{
  const String Name = StyleNameOf(AStyle);
  String Cell = QStringLiteral("      <Cell");
  if (ColIndex > 0)
    Cell += SpShAttr("ss:Index", ColIndex);
  // A cell that looks like the default style needs no style reference.
  if (Name != QLatin1String("Default"))
    Cell += SpShAttr("ss:StyleID", Name);
  // The spans count extra cells beyond the first: a ColSpan of 2 covers three columns.
  if (AStyle.MergeCells.ColSpan > 0)
    Cell += SpShAttr("ss:MergeAcross", AStyle.MergeCells.ColSpan);
  if (AStyle.MergeCells.RowSpan > 0)
    Cell += SpShAttr("ss:MergeDown", AStyle.MergeCells.RowSpan);
  FXMLStream += Cell + QStringLiteral("><Data") + SpShAttr("ss:Type", CellType) + QLatin1Char('>') +
                XMLSpShEscapeText(CellValue) + QStringLiteral("</Data></Cell>") + SpShCrLf;

  // Moves to the last column the cell covers: index 3 with ColSpan 2 gives 5, so the next cell
  // without an index is column 6.
  FCellCol = (ColIndex > 0 ? ColIndex : FCellCol + 1) + std::max(AStyle.MergeCells.ColSpan, 0);
  FMaxCellCol = std::max(FMaxCellCol, FCellCol);
  // A RowSpan of 1 in the third row, with FRowCount at 2, reaches row 2 + 1 + 1 = 4, even if no
  // fourth row is ever added.
  FMaxCellRow = std::max(FMaxCellRow, FRowCount + 1 + std::max(AStyle.MergeCells.RowSpan, 0));
}

String TXMLSpreadsheetExportEh::StylesBlock() const
{
  String R = QStringLiteral("  <Styles>") + SpShCrLf;
  for (const TSpShStyleEh& S : FStyles)
    R += StyleElement(S);
  return R + QStringLiteral("  </Styles>") + SpShCrLf;
}

void TXMLSpreadsheetExportEh::ExportToStream(TStream* AStream)
{
  String Doc;
  Doc += QStringLiteral("<?xml version=\"1.0\"?>") + SpShCrLf;
  Doc += QStringLiteral("<?mso-application progid=\"Excel.Sheet\"?>") + SpShCrLf;
  Doc += QStringLiteral("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"") + SpShCrLf;
  Doc += QStringLiteral(" xmlns:o=\"urn:schemas-microsoft-com:office:office\"") + SpShCrLf;
  Doc += QStringLiteral(" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"") + SpShCrLf;
  Doc += QStringLiteral(" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"") + SpShCrLf;
  Doc += QStringLiteral(" xmlns:html=\"http://www.w3.org/TR/REC-html40\">") + SpShCrLf;
  Doc += StylesBlock();
  Doc += QStringLiteral("  <Worksheet ss:Name=\"Sheet1\">") + SpShCrLf;
  // The sheet's size is the larger of what was declared and what cells reach, so merged cells that
  // stick out past the last row or column still lie inside it.
  Doc += QStringLiteral("  <Table") + SpShAttr("ss:ExpandedColumnCount", std::max(FColCount, FMaxCellCol)) +
         SpShAttr("ss:ExpandedRowCount", std::max(FRowCount, FMaxCellRow)) + SpShAttr("x:FullColumns", 1) +
         SpShAttr("x:FullRows", 1) + QLatin1Char('>') + SpShCrLf;
  Doc += FXMLStream;
  Doc += QStringLiteral("  </Table>") + SpShCrLf;
  Doc += QStringLiteral("  </Worksheet>") + SpShCrLf;
  Doc += QStringLiteral("</Workbook>") + SpShCrLf;
  // The XML header names no encoding, which means UTF-8 to an XML reader, so the text has to be
  // written as UTF-8.
  AStream->WriteBuffer(Doc.toUtf8());
}

// Stays 0 until RegisterXMLSpreadsheetClipboardFormatEh has run, so register before using it as a
// clipboard format.
Word CF_XML_SPREADSHEET = 0;

void RegisterXMLSpreadsheetClipboardFormatEh()
{
  CF_XML_SPREADSHEET =
    RegisterClipboardFormat(QStringLiteral("XML Spreadsheet"), QStringLiteral("application/x-velmora-xml-spreadsheet"));
}
