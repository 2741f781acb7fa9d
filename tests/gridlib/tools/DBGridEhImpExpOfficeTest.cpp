// DBGridEhImpExpOfficeTest.cpp: the grid's CSV and tab text read by a
// spreadsheet program (LibreOffice, headless) with numbers as numbers,
// dates as dates and Cyrillic intact; and tab text that program writes
// read into the right cells.
#include "gridlib/tools/DBGridEhImpExp.h"

#include "gridlib/foundation/TextValuesEh.h"
#include "gridlib/tools/DBGridEhXMLSpreadsheetExp.h"
#include "tests/gridlib/tools/DBGridEhImpExpTestSupport.h"
#include "tests/gridlib/tools/ExportTestSupport.h"
#include "tests/support/ProgramWait.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace impexp_test;

namespace {

// Runs soffice on Files in Dir with a locale of its own; its profile stays
// in Dir, away from any other run on the machine.
bool RunOffice(const QTemporaryDir& Dir, const QString& Locale, const QStringList& Args)
{
  QProcess P;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(U("LC_ALL"), Locale);
  Env.insert(U("LANG"), Locale);
  P.setProcessEnvironment(Env);
  P.setWorkingDirectory(Dir.path());
  P.start(U("soffice"), QStringList{U("-env:UserInstallation=file://") + Dir.filePath(U("profile")), U("--headless")} +
                          Args);
  if (!P.waitForFinished(ProgramWaitMs))
    return false;
  return P.exitStatus() == QProcess::NormalExit && P.exitCode() == 0;
}

QByteArray ReadFile(const QString& Path)
{
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

class DBGridEhImpExpOfficeTest : public ImpExpGridTest {
protected:
  void SetUp() override
  {
    ImpExpGridTest::SetUp();
    if (QStandardPaths::findExecutable(U("soffice")).isEmpty())
      GTEST_SKIP() << "soffice is not installed (scripts/setup.sh)";
    ASSERT_TRUE(Dir.isValid());
  }
  QTemporaryDir Dir;
};

// CSV and tab text from the grid, opened by the spreadsheet program and
// saved as CSV with its text cells quoted: numbers and dates come out bare.
TEST_F(DBGridEhImpExpOfficeTest, SpreadsheetReadsNumbersDatesAndCyrillic)
{
  TMemTableEh* T = MakeTable({{1, U("Болт М6 \"оцинк.\""), 1.5, EncodeDate(2026, 3, 1), U("две\r\nстроки")},
                              {2, U("Гайка\tполная"), -0.25, EncodeDate(1999, 12, 31), U("Ёж")}});
  TDBGridEh* G = ShowGrid(T);
  for (auto [Class, Name] : {std::pair{ExportClassEh<TDBGridEhExportAsCSV>(), "grid.csv"},
                             std::pair{ExportClassEh<TDBGridEhExportAsText>(), "grid_tab.csv"}}) {
    TFileStream F(Dir.filePath(U(Name)), fmCreate);
    ExportDBGridEhToStream(Class, G, &F, true);
  }
  // ';' or TAB between cells, '"' quotes, Windows-1251, first line 1, Russian numbers and dates.
  ASSERT_TRUE(RunOffice(Dir, U("C.UTF-8"),
                        {U("--infilter=CSV:59/9,34,34,1,,1049"), U("--convert-to"),
                         U("csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,true"), U("--outdir"), U("out"),
                         U("grid.csv"), U("grid_tab.csv")}));
  const QString Expected = U("\"Номер\";\"Наименование\";\"Цена\";\"Дата\";\"Примечание\"\n"
                             "1;\"Болт М6 \"\"оцинк.\"\"\";1.5;03/01/26;\"две\nстроки\"\n"
                             "2;\"Гайка\tполная\";-0.25;12/31/99;\"Ёж\"\n");
  EXPECT_EQ(QString::fromUtf8(ReadFile(Dir.filePath(U("out/grid.csv")))), Expected);
  EXPECT_EQ(QString::fromUtf8(ReadFile(Dir.filePath(U("out/grid_tab.csv")))), Expected);
}

// A cell that starts like a formula is not evaluated by the spreadsheet
// that opens the CSV: it shows the text (behind the apostrophe that keeps
// it text); numbers with a sign stay numbers.
TEST_F(DBGridEhImpExpOfficeTest, FormulaTextsStayTextInTheSpreadsheet)
{
  TMemTableEh* T = MakeTable({{1, U("=1+1"), -5, {}, U("@SUM(1;2)")},
                              {2, U("+7 (999) 123-45-67"), 1.5, {}, U("-1+2")},
                              {3, U("=HYPERLINK(\"http://example.com\";\"x\")"), {}, {}, U("обычный")}});
  TDBGridEh* G = ShowGrid(T);
  {
    TFileStream F(Dir.filePath(U("formula.csv")), fmCreate);
    ExportDBGridEhToStream(ExportClassEh<TDBGridEhExportAsCSV>(), G, &F, true);
  }
  ASSERT_TRUE(RunOffice(Dir, U("C.UTF-8"),
                        {U("--infilter=CSV:59,34,34,1,,1049"), U("--convert-to"),
                         U("csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,true"), U("--outdir"), U("out"),
                         U("formula.csv")}));
  const QString Expected = U("\"Номер\";\"Наименование\";\"Цена\";\"Дата\";\"Примечание\"\n"
                             "1;\"'=1+1\";-5;;\"'@SUM(1;2)\"\n"
                             "2;\"'+7 (999) 123-45-67\";1.5;;\"'-1+2\"\n"
                             "3;\"'=HYPERLINK(\"\"http://example.com\"\";\"\"x\"\")\";;;\"обычный\"\n");
  EXPECT_EQ(ReadFile(Dir.filePath(U("out/formula.csv"))).toStdString(), Expected.toStdString());
}

// Footer totals of a wide integer, an exact decimal and floats holding the
// server's infinities and NaN, exported as CSV and as an XML workbook and
// opened by the spreadsheet program: each total reads as the grid shows it
// (a number where the grid shows one, else the grid's text), and the
// infinities and NaN of the cells are the server's texts.
TEST_F(DBGridEhImpExpOfficeTest, FooterTotalsAndSpecialValuesReachTheSpreadsheetAsTheGridShowsThem)
{
  auto* T = new TMemTableEh(nullptr);
  Tables.emplace_back(T);
  T->FieldDefs()->Add(U("s_name"), ftWideString, 40);
  T->FieldDefs()->Add(U("n_big"), ftLargeint);
  T->FieldDefs()->Add(U("n_wide"), ftFMTBcd, 10);
  T->FieldDefs()->Items(2)->SetPrecision(30);
  T->FieldDefs()->Add(U("n_f"), ftFloat);
  T->FieldDefs()->Add(U("n_g"), ftFloat);
  T->CreateDataSet();
  const double Inf = std::numeric_limits<double>::infinity();
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct TRow {
    const char* Name;
    Int64 Big;
    const char* Wide;
    double F;
    double G;
  };
  for (const TRow& R : {TRow{"первая", 900000000001, "12345.1234567891", Inf, 1.5},
                        TRow{"вторая", 1, "1.0000000001", -Inf, 2.25}, TRow{"третья", 0, "-0.5", NaN, NaN}}) {
    T->Append();
    T->FieldByName(U("s_name"))->SetAsString(U(R.Name));
    T->FieldByName(U("n_big"))->SetAsLargeInt(R.Big);
    T->FieldByName(U("n_wide"))->SetAsString(U(R.Wide));
    T->FieldByName(U("n_f"))->SetAsFloat(R.F);
    T->FieldByName(U("n_g"))->SetAsFloat(R.G);
    T->Post();
  }
  T->First();
  Form = new TForm(Application, 0);
  Form->SetBounds(0, 0, 700, 320);
  auto* G = new TDBGridEh(Form);
  G->SetParent(Form);
  G->SetBounds(8, 8, 680, 280);
  for (const char* F : {"s_name", "n_big", "n_wide", "n_f", "n_g"}) {
    TColumnEh* C = G->Columns()->Add();
    C->SetFieldName(U(F));
    C->Title()->SetCaption(U(F));
    C->SetWidth(120);
    C->Footer()->SetValueType(F[0] == 's' ? fvtStaticText : fvtSum);
  }
  G->Columns()->Columns(0)->Footer()->SetValue(U("Итого"));
  G->SetFooterRowCount(1);
  auto Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(T);
  G->SetDataSource(Source.get());
  Sources.push_back(std::move(Source));
  G->SumList()->SetActive(true);
  Form->Show();
  Application->ProcessMessages();

  // What the spreadsheet shows for a text the grid shows.
  QStringList Footer;
  for (Integer I = 0; I < G->Columns()->Count(); ++I) {
    const String Shown = G->GetFooterValue(0, G->Columns()->Columns(I));
    String Decimal;
    Footer << (TextToDecimalEh(Shown, Decimal) ? Decimal : Shown);
  }
  ASSERT_EQ(Footer[1], U("900000000002"));
  const QStringList Specials = {U("Infinity"), U("-Infinity"), U("NaN")};

  {
    TFileStream F(Dir.filePath(U("totals.csv")), fmCreate);
    ExportDBGridEhToStream(ExportClassEh<TDBGridEhExportAsCSV>(), G, &F, true);
  }
  {
    TDBGridEhExportAsXMLSpreadsheet E;
    E.SetDBGridEh(G);
    TFileStream F(Dir.filePath(U("totals.xml")), fmCreate);
    E.ExportToStream(&F, true);
  }
  ASSERT_TRUE(RunOffice(Dir, U("C.UTF-8"),
                        {U("--infilter=CSV:59,34,34,1,,1049"), U("--convert-to"),
                         U("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,true"), U("--outdir"),
                         U("out"), U("totals.csv")}));
  const QString CsvText = QString::fromUtf8(ReadFile(Dir.filePath(U("out/totals.csv"))));
  std::vector<QStringList> FromCsv;
  for (qsizetype Pos = 0; Pos < CsvText.size();)
    FromCsv.push_back(export_test::CsvRecord(CsvText, Pos));
  QString Log;
  const std::vector<QStringList> FromXml = export_test::SheetAsShown(Dir.filePath(U("totals.xml")), &Log);
  for (const auto& [Name, Rows] : {std::pair{"CSV", FromCsv}, std::pair{"XML workbook", FromXml}}) {
    SCOPED_TRACE(Name);
    ASSERT_GE(Rows.size(), 5u) << Log.toStdString();
    EXPECT_EQ(Rows[4], Footer) << export_test::Cells(Rows[4]);
    for (Integer R = 0; R < 3; ++R)
      EXPECT_EQ(Rows[std::size_t(R) + 1].value(3), Specials[R]);
    EXPECT_EQ(Rows[3].value(4), U("NaN"));
  }
}

// The spreadsheet program's own tab text (LF line ends, quoted cells with
// tabs, line breaks and quotes, an empty row) in Windows-1251 and in
// UTF-16 goes into the right cells; the empty row, a line of tabs only, is
// no record, as a blank line is none.
TEST_F(DBGridEhImpExpOfficeTest, TabTextWrittenBySpreadsheetGoesIntoTheRightCells)
{
  {
    QFile F(Dir.filePath(U("sheet.csv")));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(U("1,Болт М6,\"1,5\",01.03.2026,\"две\nстроки\"\n"
              "2,\"таб\tвнутри\",2,31.12.1999,\"\"\"кавычки\"\"\"\n"
              ",,,,\n"
              "3,Ёж,-7,,конец\n")
              .toUtf8());
  }
  ASSERT_TRUE(RunOffice(Dir, U("ru_RU.UTF-8"),
                        {U("--infilter=CSV:44,34,76,1,,1049"), U("--convert-to"),
                         U("txt:Text - txt - csv (StarCalc):9,34,34,1,,1049"), U("--outdir"), U("ansi"),
                         U("sheet.csv")}));
  ASSERT_TRUE(RunOffice(Dir, U("ru_RU.UTF-8"),
                        {U("--infilter=CSV:44,34,76,1,,1049"), U("--convert-to"),
                         U("txt:Text - txt - csv (StarCalc):9,34,65535,1,,1049"), U("--outdir"), U("utf16"),
                         U("sheet.csv")}));
  const std::vector<std::string> Expected = {"1|Болт М6|1,5|01.03.2026|две\nстроки",
                                             "2|таб\tвнутри|2|31.12.1999|\"кавычки\"", "3|Ёж|-7|<null>|конец"};
  for (auto [Reader, File] : {std::pair{ImportClassEh<TDBGridEhImportAsText>(), "ansi/sheet.txt"},
                              std::pair{ImportClassEh<TDBGridEhImportAsUnicodeText>(), "utf16/sheet.txt"}}) {
    SCOPED_TRACE(File);
    const QByteArray Bytes = ReadFile(Dir.filePath(U(File)));
    ASSERT_FALSE(Bytes.isEmpty());
    auto [Target, G] = EmptyTarget();
    TBytesStream S(Bytes);
    ImportDBGridEhFromStream(Reader, G, &S, false);
    EXPECT_EQ(Rows(Target), Expected);
  }
}

} // namespace
