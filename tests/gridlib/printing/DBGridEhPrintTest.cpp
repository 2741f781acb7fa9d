// DBGridEhPrintTest.cpp: a data grid over a memory table and over a query of
// the test server printed into a PDF file and into the preview: pages for a
// known number of rows, every cell's text once, fit to one page, header and
// footer with page macros, the grid's colours on the page.
#include "gridlib/printing/DBGridEhPrintServiceEh.h"
#include "gridlib/printing/GridPrintingEh.h"
#include "gridlib/printing/PrvFrmEh.h"

#include "PrintTestSupport.h"

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/data/ADODB.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace printtest;

namespace {

class DBGridEhPrint : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterGridPrintingClassesEh();
    Source = std::make_unique<TDataSource>(nullptr);
  }
  void TearDown() override
  {
    Printer()->SetFileName(String());
    if (Grid)
      Grid->SetDataSource(nullptr);
    GuiTest::TearDown();
    Source.reset();
    Table.reset();
    Query.reset();
    Db.reset();
  }
  // Rows "Деталь N" with ids 1..N.
  void MakeTable(Integer N)
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("n_qty"), ftInteger);
    Table->CreateDataSet();
    for (Integer I = 1; I <= N; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      Table->FieldByName(S("s_name"))->SetAsString(S("Деталь %1").arg(I));
      Table->FieldByName(S("n_qty"))->SetAsInteger(I * 3);
      Table->Post();
    }
    Table->First();
    Source->SetDataSet(Table.get());
  }
  void ShowGrid(std::initializer_list<std::pair<const char*, const char*>> Fields)
  {
    Form = gridtest::ShownForm(500, 400);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 480, 380);
    for (const auto& [Field, Title] : Fields) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(Field));
      C->Title()->SetCaption(S(Title));
      C->SetWidth(140);
    }
    Grid->SetDataSource(Source.get());
    Application->ProcessMessages();
    Service = CreateGridPrintServiceEh(Grid, Form);
    ASSERT_NE(Service, nullptr);
  }
  // How often each number follows Prefix in Text.
  static std::map<int, int> Occurrences(const QString& Text, const QString& Prefix)
  {
    std::map<int, int> Seen;
    QRegularExpression Re(QRegularExpression::escape(Prefix) + QStringLiteral(" (\\d+)\\b"));
    for (auto It = Re.globalMatch(Text); It.hasNext();)
      ++Seen[It.next().captured(1).toInt()];
    return Seen;
  }
  // Pages the rows need when each page holds the same number of them.
  Integer ExpectedPages() const
  {
    const Integer RowH = Service->RowHeights.at(1);
    const Integer PerPage = Service->LogDataPrintRec().Height() / RowH;
    const Integer Rows = Integer(Service->RowHeights.size());
    return (Rows + PerPage - 1) / PerPage;
  }

  std::unique_ptr<TADOConnection> Db;
  std::unique_ptr<TADOQuery> Query;
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
  TBaseGridPrintServiceEh* Service = nullptr;
};

TEST_F(DBGridEhPrint, MemTableToPdfEveryCellOnce)
{
  MakeTable(150);
  ShowGrid({{"id", "Номер"}, {"s_name", "Наименование"}, {"n_qty", "Количество"}});
  Table->RecNo();
  Table->MoveBy(40);
  const Integer RecNo = Table->RecNo();
  Service->PageHeader()->SetCenterText(S("Ведомость деталей"));
  Service->PageFooter()->SetRightText(S("Лист &[Page] из &[Pages]"));
  const QString File = PdfPath(QStringLiteral("dbgrid-memtable.pdf"));
  Printer()->SetFileName(File);
  Service->Print();
  // The grid's current record is where it was.
  EXPECT_EQ(Table->RecNo(), RecNo);
  const Integer Pages = ExpectedPages();
  EXPECT_GT(Pages, 2);
  EXPECT_EQ(Service->PageCount(), Pages);
  ASSERT_EQ(PdfPageCount(File), Pages);
  const QString Text = PdfText(File);
  const std::map<int, int> Names = Occurrences(Text, S("Деталь"));
  ASSERT_EQ(Names.size(), 150u);
  for (const auto& [No, Count] : Names)
    EXPECT_EQ(Count, 1) << "Деталь " << No;
  EXPECT_EQ(Text.count(S("Наименование")), 1);   // the title row heads the table
  EXPECT_EQ(Text.count(S("Ведомость деталей")), Pages);
  const QString Second = PdfText(File, 2, 2);
  EXPECT_TRUE(Second.contains(S("Лист 2 из %1").arg(Pages))) << Second.toStdString();
}

TEST_F(DBGridEhPrint, FitToOnePageAndColoursInPreview)
{
  MakeTable(150);
  ShowGrid({{"id", "Номер"}, {"s_name", "Наименование"}, {"n_qty", "Количество"}});
  static_cast<TColumnEh*>(Grid->Columns()->Items(1))->SetColor(clYellow);
  Service->SetScalingMode(smFitToPagesEh);
  Service->PageHeader()->SetLeftText(
      S("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 "
        "\\b\\cf1 Сводка\\b0\\cf0  по деталям\\par}"));
  Service->Preview();
  TPrinterPreview* Preview = SharedPrinterPreview();
  ASSERT_EQ(Preview->PageCount(), 1);
  EXPECT_LT(Service->PrintDataScale(), 100);
  EXPECT_GE(Service->PrintDataScale(), 30);
  // The whole page as the preview shows it, at a tenth of its pixels.
  TImageCanvas Page(468, 675);
  Preview->StretchPage(&Page, TRect(0, 0, 468, 675), 1);
  gui_test::SaveImage(Page.Image(), QStringLiteral("dbgrid-fit-page.png"));
  Integer Yellow = 0, Red = 0;
  const QImage& Img = Page.Image();
  for (int Y = 0; Y < Img.height(); ++Y)
    for (int X = 0; X < Img.width(); ++X) {
      const QColor C = Img.pixelColor(X, Y);
      Yellow += C.red() > 240 && C.green() > 240 && C.blue() < 40;
      Red += C.red() > 150 && C.green() < 60 && C.blue() < 60;
    }
  EXPECT_GT(Yellow, 2000);   // the coloured column, all 150 rows of it
  EXPECT_GT(Red, 5);         // the header's red word
  // The top of the page at a third of its pixels, to look at.
  TImageCanvas Top(1559, 2248);
  Preview->StretchPage(&Top, TRect(0, 0, 1559, 2248), 1);
  gui_test::SaveImage(Top.Image().copy(0, 0, 900, 500), QStringLiteral("dbgrid-fit-page-top.png"));
}

TEST_F(DBGridEhPrint, ServerQueryToPdf)
{
  Db = std::make_unique<TADOConnection>(nullptr);
  Db->SetLoginPrompt(false);
  Db->SetConnectionString(QString::fromStdString(testsupport::ConnectionString()));
  Db->Open();
  Query = std::make_unique<TADOQuery>(nullptr);
  Query->SetConnection(Db.get());
  Query->SQL()->SetText(S("SELECT g AS id, 'Изделие ' || g AS s_name, g * 1.5 AS n_price "
                          "FROM generate_series(1, 90) AS g ORDER BY g"));
  Query->Open();
  Source->SetDataSet(Query.get());
  ShowGrid({{"id", "Код"}, {"s_name", "Изделие"}, {"n_price", "Цена"}});
  const QString File = PdfPath(QStringLiteral("dbgrid-query.pdf"));
  Printer()->SetFileName(File);
  Service->Print();
  ASSERT_EQ(PdfPageCount(File), ExpectedPages());
  const std::map<int, int> Names = Occurrences(PdfText(File), S("Изделие"));
  EXPECT_EQ(Names.size(), 90u);
  for (const auto& [No, Count] : Names)
    EXPECT_EQ(Count, 1) << "Изделие " << No;
}

TEST_F(DBGridEhPrint, NoPrinterAndNoFileIsAnError)
{
  MakeTable(3);
  ShowGrid({{"id", "Номер"}});
  if (!Printer()->Printers().isEmpty())
    GTEST_SKIP() << "a printer is installed";
  EXPECT_THROW(Service->Print(), EPrinter);
  EXPECT_FALSE(Printer()->Printing());
}

} // namespace
