// XMLSpreadsheetFormatEhTest.cpp: the XML workbook writer on its own: the
// document frame, columns, merged styles, escaping of whatever text a cell
// holds, and table counts that cover every cell written; xmllint reads each.
#include "gridlib/tools/XMLSpreadsheetFormatEh.h"

#include "tests/gridlib/tools/ExportTestSupport.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using export_test::WellFormedXml;

// Writes the book to memory and decodes the bytes as UTF-8, so that the tests can compare text.
// The rows and cells have to be added beforehand.
String WriteBook(TXMLSpreadsheetExportEh& Book)
{
  TMemoryStream S;
  Book.ExportToStream(&S);
  return String::fromUtf8(S.Bytes());
}

// Follows one small book through the writer: two columns, one row, two cells in the default style.
// Most checks look for whole lines with their indent and CRLF endings, so a change of layout fails
// them as well as a change of content.
TEST(XMLSpreadsheetFormatEh, DocumentFrameColumnsAndCells)
{
  TXMLSpreadsheetExportEh Book;
  // Widths are given in pixels and written in points, at three quarters of a point each: 64
  // becomes 48 and 65 becomes 48.75. The odd width shows that the fraction is not rounded away.
  Book.AddColumn(64);
  Book.AddColumn(65);
  TSpShStyleEh Style;
  Book.BeginRow();
  // The 0 asks for no particular column, so the cells follow one another from the left.
  // TableCountsCoverEveryCell passes a column number here instead.
  Book.AddCell(Style, 0, QStringLiteral("String"), QStringLiteral("Qty"));
  Book.AddCell(Style, 0, QStringLiteral("Number"), QStringLiteral("1.5"));
  Book.EndRow();
  const String Doc = WriteBook(Book);
  EXPECT_TRUE(Doc.startsWith(QStringLiteral("<?xml version=\"1.0\"?>\r\n<?mso-application progid=\"Excel.Sheet\"?>\r\n"
                                            "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\r\n")))
    << Doc.toStdString();
  EXPECT_TRUE(Doc.contains(QStringLiteral("    <Column ss:Width=\"48\" ss:AutoFitWidth=\"0\"/>\r\n"
                                          "    <Column ss:Width=\"48.75\" ss:AutoFitWidth=\"0\"/>\r\n")));
  EXPECT_TRUE(Doc.contains(QStringLiteral("  <Table ss:ExpandedColumnCount=\"2\" ss:ExpandedRowCount=\"1\" "
                                          "x:FullColumns=\"1\" x:FullRows=\"1\">\r\n")));
  // The default style is listed and never named in a cell.
  EXPECT_TRUE(Doc.contains(QStringLiteral("  <Style ss:ID=\"Default\">\r\n    <Font ss:Size=\"11\"/>\r\n  </Style>")));
  EXPECT_TRUE(Doc.contains(QStringLiteral("      <Cell><Data ss:Type=\"String\">Qty</Data></Cell>\r\n"
                                          "      <Cell><Data ss:Type=\"Number\">1.5</Data></Cell>\r\n")));
  EXPECT_TRUE(Doc.endsWith(QStringLiteral("  </Table>\r\n  </Worksheet>\r\n</Workbook>\r\n")));
  EXPECT_TRUE(WellFormedXml(Doc.toUtf8()));
}

// Styles are compared by value as cells are added, and equal ones share an entry. The test adds
// three cells with two distinct looks and then checks both the list and the written text.
TEST(XMLSpreadsheetFormatEh, EqualStylesShareOneEntry)
{
  TXMLSpreadsheetExportEh Book;
  TSpShStyleEh Red;
  // The quotes and the ampersand are there to test escaping inside an attribute; they have to come
  // out as &quot; and &amp;.
  Red.Font.Name = QStringLiteral("Arial \"Narrow\" & Co");
  // TColor keeps red in its lowest byte, while the file wants red first. clRed has to come out as
  // #FF0000 and clBlue as #0000FF; pure colors make a swap of the two visible.
  Red.Font.Color = clRed;
  Red.Font.Style = TFontStyles() << fsBold << fsUnderline;
  Red.Border[bpTopEh].Present = true;
  Red.Border[bpTopEh].Color = clBlue;
  Red.Interior.Color = clYellow;
  Red.AlignmentHorizontal = haRightJustifyEh;
  Red.AlignmentRotate = 90;
  TSpShStyleEh Date;
  Date.SpShNumberFormat = QStringLiteral("Short Date");
  TSpShStyleEh RedMerged = Red;
  RedMerged.MergeCells.ColSpan = 1;   // merging is the cell's, not the style's

  Book.BeginRow();
  Book.AddCell(Red, 0, QStringLiteral("String"), QStringLiteral("a"));
  Book.AddCell(Date, 0, QStringLiteral("DateTime"), QStringLiteral("2023-11-01T13:45:00.000"));
  Book.AddCell(RedMerged, 0, QStringLiteral("String"), QStringLiteral("b"));
  Book.EndRow();
  // Three entries for three cells, because the default style already holds the first place. Red
  // becomes s65, Date becomes s66, and RedMerged finds Red's entry and adds none.
  ASSERT_EQ(Book.Styles().size(), 3u);
  EXPECT_EQ(Book.Styles()[1].StyleName, QStringLiteral("s65"));
  EXPECT_EQ(Book.Styles()[2].StyleName, QStringLiteral("s66"));
  const String Doc = WriteBook(Book);
  // Counts the two cells that refer to the style. Its own definition is written with ss:ID and so
  // is not counted.
  EXPECT_EQ(Doc.count(QStringLiteral("ss:StyleID=\"s65\"")), 2);
  // MergeAcross is the number of further columns covered, so a ColSpan of 1 makes a cell two
  // columns wide.
  EXPECT_TRUE(Doc.contains(QStringLiteral("<Cell ss:StyleID=\"s65\" ss:MergeAcross=\"1\">")));
  EXPECT_TRUE(Doc.contains(QStringLiteral(
    "  <Style ss:ID=\"s65\">\r\n"
    "    <Alignment ss:Horizontal=\"Right\" ss:Rotate=\"90\"/>\r\n"
    "    <Borders>\r\n"
    "      <Border ss:LineStyle=\"Continuous\" ss:Weight=\"1\" ss:Position=\"Top\" ss:Color=\"#0000FF\"/>\r\n"
    "    </Borders>\r\n"
    "    <Font ss:FontName=\"Arial &quot;Narrow&quot; &amp; Co\" ss:Bold=\"1\" ss:Underline=\"Single\" "
    "ss:Color=\"#FF0000\" ss:Size=\"11\"/>\r\n"
    "    <Interior ss:Color=\"#FFFF00\" ss:Pattern=\"Solid\"/>\r\n"
    "  </Style>\r\n")))
    << Doc.toStdString();
  EXPECT_TRUE(Doc.contains(QStringLiteral("    <NumberFormat ss:Format=\"Short Date\"/>")));
  EXPECT_TRUE(WellFormedXml(Doc.toUtf8()));
}

// Each value is checked on its own through the escaping function and also added to a book, so that
// xmllint judges the same texts inside a real document.
TEST(XMLSpreadsheetFormatEh, CellTextIsAlwaysValidXml)
{
  using namespace std::string_view_literals;
  // String views carry their length, which lets a value hold a NUL in the middle. A plain pointer
  // to the text would end there.
  struct Case {
    std::u16string_view Value;
    std::u16string_view Written;
  };
  // Taken as code units: fromUtf16 would read U+FFFE as a byte-order mark.
  auto Units = [](std::u16string_view V) { return String(reinterpret_cast<const QChar*>(V.data()), qsizetype(V.size())); };
  // Characters that XML does not allow are replaced one for one by U+FFFD: control characters,
  // U+FFFE, U+FFFF and half surrogates. A complete surrogate pair stays, and so does a tab. CR LF
  // and a lone CR both become a single LF.
  const Case Cases[] = {
    {u"a<b&c"sv, u"a&lt;b&amp;c"sv},
    {u"x>y \"q\" 'a'"sv, u"x&gt;y \"q\" 'a'"sv},
    {u"one\r\ntwo\nthree\rfour"sv, u"one\ntwo\nthree\nfour"sv},
    {u"tab\there"sv, u"tab\there"sv},
    {u"bell\u0007nul\u0000esc\u001b"sv, u"bell\uFFFDnul\uFFFDesc\uFFFD"sv},
    {u"Ёлка Ж"sv, u"Ёлка Ж"sv},
    {u"lone \xD800 high, lone \xDC00 low"sv, u"lone \xFFFD high, lone \xFFFD low"sv},
    {u"pair \xD83D\xDE00 ok"sv, u"pair \xD83D\xDE00 ok"sv},
    {u"\xFFFE\xFFFF"sv, u"\xFFFD\xFFFD"sv},
  };
  TXMLSpreadsheetExportEh Book;
  Book.BeginRow();
  for (const Case& C : Cases) {
    const String Value = Units(C.Value);
    SCOPED_TRACE(Value.toStdString());
    EXPECT_EQ(XMLSpShEscapeText(Value), Units(C.Written));
    Book.AddCell(TSpShStyleEh(), 0, QStringLiteral("String"), Value);
  }
  Book.EndRow();
  // One run of xmllint covers all the values, since they sit in one row of the same book.
  EXPECT_TRUE(WellFormedXml(WriteBook(Book).toUtf8()));
  // In an attribute a quote and a tab are references too.
  EXPECT_EQ(XMLSpShEscapeText(QStringLiteral("a\"b\tc"), true), QStringLiteral("a&quot;b&#9;c"));
}

// The table states its size in advance, so the counts have to include what merges and skipped
// columns reach, not just the columns and rows that were added.
TEST(XMLSpreadsheetFormatEh, TableCountsCoverEveryCell)
{
  TXMLSpreadsheetExportEh Merges;
  Merges.AddColumn(64);
  TSpShStyleEh Merged;
  // The spans count further columns and rows, so this cell covers columns 1 to 3 and rows 1 and 2.
  Merged.MergeCells.ColSpan = 2;
  Merged.MergeCells.RowSpan = 1;
  Merges.BeginRow();
  Merges.AddCell(Merged, 0, QStringLiteral("String"), QStringLiteral("top"));
  // Placed in column 5, past both the merge and the single declared column. The expected counts
  // follow: 5 columns from this cell, and 2 rows from the merge, though one row was added.
  Merges.AddCell(TSpShStyleEh(), 5, QStringLiteral("String"), QStringLiteral("far"));
  Merges.EndRow();
  String Doc = WriteBook(Merges);
  EXPECT_TRUE(Doc.contains(QStringLiteral("ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"2\"")));

  // More rows than a 16-bit count holds.
  TXMLSpreadsheetExportEh Long;
  Long.AddColumn(64);
  // 70000 is above 65535, so a count cut to 16 bits would be written as 4464.
  for (int I = 0; I < 70000; ++I) {
    Long.BeginRow();
    Long.AddCell(TSpShStyleEh(), 0, QStringLiteral("Number"), String::number(I));
    Long.EndRow();
  }
  Doc = WriteBook(Long);
  EXPECT_TRUE(Doc.contains(QStringLiteral("ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"70000\"")));
  EXPECT_TRUE(WellFormedXml(Doc.toUtf8()));
}

} // namespace
