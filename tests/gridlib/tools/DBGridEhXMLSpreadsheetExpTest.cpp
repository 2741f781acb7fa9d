// DBGridEhXMLSpreadsheetExpTest.cpp: grids over memory tables exported as
// XML workbooks, read back by xmllint and by LibreOffice (to CSV): values
// as numbers, dates and texts, every kind of text intact, merged multi-level
// titles, footers, selections; the program's number format left alone.
#include "gridlib/tools/DBGridEhXMLSpreadsheetExp.h"

#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"
#include "tests/gridlib/tools/ExportTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace impexp_test;
using export_test::Cells;
using export_test::SheetAsShown;
using export_test::WellFormedXml;

namespace {

// Hostile texts: Null, empty, line breaks, tabs, quotes, markup, ";",
// control characters, Cyrillic.
const QString LinesText = U("первая строка\r\nвторая\tс табуляцией");
// The text already holds "&amp;" as plain characters, so the export has to escape its ampersand
// once more. Otherwise the sheet would show a bare "&", and the comparison in
// SpreadsheetReadsValuesAndTexts would fail.
const QString MarkupText = U("<a href=\"x\">&amp;</a> 'q'; Ж");
// XML 1.0 cannot hold U+0007 or U+0001 even as character references. The sheet is expected to show
// U+FFFD in the place of each, with the text around them intact.
const QString ControlText = U("звонок\x07 и\x01 конец");

class DBGridEhXMLSpreadsheetExpTest : public ImpExpGridTest {
protected:
  // Four records whose fields are, in order, number, name, price, date and note. An empty pair of
  // braces stands for Null, while U("") is an empty text. The prices add up to 1234.5 + 0.1 - 2.25
  // + 5 = 1237.35, which the footer test relies on, so a changed price changes that sum too.
  TMemTableEh* Parts()
  {
    return MakeTable({{1, U("Болт М6"), 1234.5, EncodeDate(2026, 3, 1), {}},
                      {2, LinesText, 0.1, EncodeDate(2026, 3, 2), U("")},
                      {3, MarkupText, -2.25, {}, ControlText},
                      {4, {}, 5.0, EncodeDate(1899, 12, 1), U("a;b")}});
  }
  // With All the whole grid is written. Without it the grid's current selection decides, and with
  // nothing selected the current cell alone is written. The stream's bytes are decoded as UTF-8,
  // so tests can search the document as text.
  static String Export(TDBGridEh* G, TExportAsXMLSpShOptionsEh Options = {}, bool All = false)
  {
    TDBGridEhExportAsXMLSpreadsheet E;
    E.SetDBGridEh(G);
    E.SetOptions(Options);
    TMemoryStream S;
    E.ExportToStream(&S, All);
    return String::fromUtf8(S.Bytes());
  }
  // The sheet as the spreadsheet shows it, each row's cells joined by "|".
  static std::vector<std::string> ShownRows(const String& Doc)
  {
    // The directory goes away with this object at the end of the function, so the sheet must be
    // read before the return.
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(U("book.xml"));
    QFile F(Path);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Doc.toUtf8());
    // Closing flushes the buffered bytes, without which the reader could find a cut-off book.
    F.close();
    QString Log;
    std::vector<std::string> Rows;
    for (const QStringList& Row : SheetAsShown(Path, &Log))
      Rows.push_back(Cells(Row));
    // An unreadable book gives no rows at all. Reporting the reader's log here tells that apart
    // from a mere difference in the cells.
    if (Rows.empty())
      ADD_FAILURE() << "LibreOffice read nothing: " << Log.toStdString();
    return Rows;
  }
};

TEST_F(DBGridEhXMLSpreadsheetExpTest, IntegerColumnAsInTheBook)
{
  TMemTableEh* T = MakeTable({{1, {}, {}, {}, {}}, {2, {}, {}, {}, {}}});
  TDBGridEh* G = ShowGrid(T);
  // Hiding columns 1 to 4 leaves the number column alone, so the document must hold one Column
  // element and an expanded column count of 1.
  for (Integer I = 1; I < 5; ++I)
    G->Columns()->Columns(I)->SetVisible(false);
  // The grid's width is in pixels and the book's in points: at 96 pixels to the inch, 64 * 72 / 96
  // gives the 48 expected below.
  G->Columns()->Columns(0)->SetWidth(64);
  G->Columns()->Columns(0)->Title()->SetCaption(U("Qty"));
  const String Doc = Export(G, {}, true);
  // Pins the indentation and the CRLF line ends as well. The row opening right after this Column
  // also shows that the hidden columns left no Column element behind it.
  EXPECT_TRUE(Doc.contains(U("    <Column ss:Width=\"48\" ss:AutoFitWidth=\"0\"/>\r\n    <Row>\r\n")));
  EXPECT_TRUE(Doc.contains(U("><Data ss:Type=\"String\">Qty</Data></Cell>")));
  EXPECT_TRUE(Doc.contains(U("><Data ss:Type=\"Number\">1</Data></Cell>")));
  EXPECT_TRUE(Doc.contains(U("><Data ss:Type=\"Number\">2</Data></Cell>")));
  // Three rows are the title and the two records.
  EXPECT_TRUE(Doc.contains(U("ss:ExpandedColumnCount=\"1\" ss:ExpandedRowCount=\"3\"")));
  EXPECT_TRUE(WellFormedXml(Doc.toUtf8()));
}

// What a user sees after opening the file in the spreadsheet.
TEST_F(DBGridEhXMLSpreadsheetExpTest, SpreadsheetReadsValuesAndTexts)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  G->SetFooterRowCount(1);
  G->Columns()->Columns(0)->Footers()->Add()->SetValueType(fvtStaticText);
  G->Columns()->Columns(0)->Footers()->Items(0)->SetValue(U("Итого"));
  G->Columns()->Columns(2)->Footers()->Add()->SetValueType(fvtSum);
  // The sum footer takes its value from the grid's sum list, so the list is switched on before the
  // export.
  G->SumList()->SetActive(true);
  const String Doc = Export(G, {}, true);
  ASSERT_TRUE(WellFormedXml(Doc.toUtf8()));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"DateTime\">2026-03-01T00:00:00.000</Data>")));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"String\">01.12.1899</Data>"))) << "no DateTime before 1900";
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"Number\">1234.5</Data>")));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"Number\">1237.35</Data>"))) << "the sum footer is a number";

  // Null and empty text both read back as an empty cell. Real dates appear in the spreadsheet's
  // own month/day/year form, while 01.12.1899 keeps the day-first form because it was written as
  // text. The footer comes last, after the four records.
  EXPECT_EQ(ShownRows(Doc), (std::vector<std::string>{
                              "Номер|Наименование|Цена|Дата|Примечание",
                              "1|Болт М6|1234.5|3/1/2026|",
                              "2|первая строка\nвторая\tс табуляцией|0.1|3/2/2026|",
                              "3|" + MarkupText.toStdString() + "|-2.25||звонок\uFFFD и\uFFFD конец",
                              "4||5|01.12.1899|a;b",
                              "Итого||1237.35||",
                            }));
}

TEST_F(DBGridEhXMLSpreadsheetExpTest, EachSelectionWritesItsRowsAndColumns)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  struct TCase {
    const char* Name;
    // Run just before the case's own export, because the selection belongs to the one grid that
    // the cases share.
    std::function<void()> Select;
    Integer Columns;
    Integer Rows;
    std::vector<const char*> Present;
    std::vector<const char*> Absent;
  };
  // Texts are searched with the surrounding ">" and "<", so they match whole cell contents: ">5<"
  // is not found in 1234.5. Row counts include the title: records 0 and 3 give 1 + 2 = 3 rows, and
  // a whole column gives 1 + 4 = 5.
  const TCase Cases[] = {
    {"rows", [&] { SelectRows(G, T, {3, 0}); }, 5, 3, {">Болт М6<", ">a;b<"}, {">0.1<"}},
    {"rectangle", [&] { SelectRect(G, T, 1, 1, 2, 2); }, 2, 3, {">Наименование<", ">0.1<", ">-2.25<"},
     {">Номер<", ">1234.5<", ">5<"}},
    {"columns", [&] { SelectColumns(G, {2}); }, 1, 5, {">Цена<", ">1234.5<", ">5<"}, {">Болт М6<"}},
    {"nothing selected: the current cell alone", [&] {
       // The selection is emptied first, then the current cell is put on the first record's name.
       // This case writes a single row, without a title.
       G->Selection()->Clear();
       T->First();
       G->SetSelectedIndex(1);
     }, 1, 1, {">Болт М6<"}, {">Наименование<", ">1<"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Select();
    const String Doc = Export(G);
    EXPECT_TRUE(WellFormedXml(Doc.toUtf8()));
    EXPECT_EQ(Doc.count(U("<Column ")), C.Columns);
    EXPECT_EQ(Doc.count(U("<Row>")), C.Rows);
    EXPECT_TRUE(Doc.contains(U("ss:ExpandedColumnCount=\"%1\" ss:ExpandedRowCount=\"%2\"").arg(C.Columns).arg(C.Rows)));
    for (const char* Text : C.Present)
      EXPECT_TRUE(Doc.contains(U(Text))) << Text;
    for (const char* Text : C.Absent)
      EXPECT_FALSE(Doc.contains(U(Text))) << Text;
  }
  // The whole grid, whatever is selected.
  EXPECT_EQ(Export(G, {}, true).count(U("<Row>")), 5);

  // An empty table with nothing selected writes nothing at all.
  TMemTableEh* Empty = MakeTable({});
  TDBGridEh* E = ShowGrid(Empty, 540);
  E->Selection()->Clear();
  EXPECT_TRUE(Export(E).isEmpty());
}

TEST_F(DBGridEhXMLSpreadsheetExpTest, MultiLevelTitlesAreMergedCells)
{
  TMemTableEh* T = Parts();
  TDBGridEh* G = ShowGrid(T);
  // The "|" parts a caption into levels. Neighbouring columns with the same first part share one
  // super-title, here columns 0 and 1, then 3 and 4.
  G->Columns()->Columns(0)->Title()->SetCaption(U("Изделие|Номер"));
  G->Columns()->Columns(1)->Title()->SetCaption(U("Изделие|Наименование"));
  G->Columns()->Columns(3)->Title()->SetCaption(U("Выпуск|Дата"));
  G->Columns()->Columns(4)->Title()->SetCaption(U("Выпуск|Примечание"));
  G->SetUseMultiTitle(true);
  Application->ProcessMessages();
  // One selected record makes three rows in all: two of titles and one of data.
  SelectRows(G, T, {0});
  const String Doc = Export(G);
  ASSERT_TRUE(WellFormedXml(Doc.toUtf8()));
  // The top row: two merged super-titles and the price reaching down; the
  // leaf row skips the price's place.
  EXPECT_TRUE(Doc.contains(U("ss:MergeAcross=\"1\"><Data ss:Type=\"String\">Изделие</Data>")));
  EXPECT_TRUE(Doc.contains(U("ss:MergeDown=\"1\"><Data ss:Type=\"String\">Цена</Data>")));
  // In the leaf row the third place is covered by the price title merged down from above. The next
  // cell must therefore name its column, 4, or it would slide into place 3.
  EXPECT_TRUE(Doc.contains(U("ss:Index=\"4\" ss:StyleID=")));
  EXPECT_TRUE(Doc.contains(U("ss:ExpandedColumnCount=\"5\" ss:ExpandedRowCount=\"3\"")));

  // Cells covered by a merge read back empty, so a super-title over two columns shows as its text
  // followed by an empty cell.
  EXPECT_EQ(ShownRows(Doc), (std::vector<std::string>{"Изделие||Цена|Выпуск|", "Номер|Наименование||Дата|Примечание",
                                                      "1|Болт М6|1234.5|3/1/2026|"}));
}

// Dates, times and moments before the spreadsheet's first day; and the
// program's decimal comma, which no export touches, even one that fails.
TEST_F(DBGridEhXMLSpreadsheetExpTest, DateTimesAndTheNumberFormat)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(U("d_at"), ftDateTime);
  T->FieldDefs()->Add(U("t_time"), ftTime);
  T->FieldDefs()->Add(U("n_sum"), ftFloat);
  T->CreateDataSet();
  T->Append();
  T->FieldByName(U("d_at"))->SetAsDateTime(EncodeDate(2023, 11, 1) + EncodeTime(13, 45, 0, 0));
  // A time alone is a TDateTime on day zero, 30.12.1899, so it too lies before 1900 and is
  // expected as text below.
  T->FieldByName(U("t_time"))->SetAsDateTime(EncodeTime(8, 30, 0, 0));
  T->FieldByName(U("n_sum"))->SetAsFloat(2.5);
  T->Post();
  // This record sets only the date, leaving the time and the sum Null.
  T->Append();
  T->FieldByName(U("d_at"))->SetAsDateTime(EncodeDate(1899, 5, 1));
  T->Post();
  TDataSource Source(nullptr);
  Source.SetDataSet(T.get());
  Form = new TForm(Application, 0);
  auto* G = new TDBGridEh(Form);
  G->SetParent(Form);
  for (const char* F : {"d_at", "t_time", "n_sum"})
    G->Columns()->Add()->SetFieldName(U(F));
  G->SetDataSource(&Source);
  Form->Show();

  String Doc = Export(G, {}, true);
  ASSERT_TRUE(WellFormedXml(Doc.toUtf8()));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"DateTime\">2023-11-01T13:45:00.000</Data>")));
  // The cell's format shows the date alone, though the value checked above keeps its 13:45.
  EXPECT_TRUE(Doc.contains(U("<NumberFormat ss:Format=\"Short Date\"/>")));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"String\">8:30:00</Data>")));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"String\">01.05.1899")));
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"Number\">2.5</Data>")));

  // As display text the sum follows the program's decimal comma, "2,5", where the typed export
  // above wrote "2.5" as XML numbers need.
  Doc = Export(G, TExportAsXMLSpShOptionsEh{xmlssDataAsDisplayTextEh}, true);
  EXPECT_FALSE(Doc.contains(U("ss:Type=\"Number\""))) << "display text only";
  EXPECT_TRUE(Doc.contains(U("<Data ss:Type=\"String\">2,5</Data>")));

  // The export reads the program's own format and leaves it as it was.
  QChar SeenSeparator;
  // The handler runs while cells are being written, so it sees the separator in force during the
  // export and not just before or after it.
  G->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {
    SeenSeparator = FormatSettings.DecimalSeparator;
  };
  Export(G, {}, true);
  EXPECT_EQ(SeenSeparator, QLatin1Char(','));
  // Raising from inside the export checks that the separator is still the comma when the export is
  // left by an exception.
  G->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) {
    throw Exception(U("сбой в обработчике"));
  };
  EXPECT_THROW(Export(G, {}, true), Exception);
  EXPECT_EQ(FormatSettings.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(FloatToStr(2.5), U("2,5"));
  // The handler refers to this test's locals, and the grid lives on with the form, so it is taken
  // off before they go.
  G->OnGetCellParams = nullptr;
  // Source and the table are locals that end before the form does, so the grid lets go of them
  // first.
  G->SetDataSource(nullptr);
}

} // namespace
