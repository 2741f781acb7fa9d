// PivotGridPrintTest.cpp: pivot grids over queries of the test server printed
// into PDF files and into the preview: pages by rows and columns, every
// cell's text once, block labels again at the top of a page, totals, fit to
// one page, headers and footers with page macros, widths taken from the
// screen, affix columns left out, and printing without a grid.
#include "gridlib/printing/GridPrintingEh.h"
#include "gridlib/printing/PrintPivotGridsEh.h"
#include "gridlib/printing/PrvFrmEh.h"

#include "PrintTestSupport.h"

#include "tests/gridlib/pivot/PivotGridTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace printtest;
using pivotgridtest::TSalesPivot;

namespace {

// 120 cities in three regions of 40, each with an amount in 2022 and in
// 2023; every sum, subtotal and total has a text of its own.
const char* CitiesSql()
{
  return "select ('Регион ' || ((g - 1) / 40 + 1))::varchar(20) as region, "
         "       ('Город ' || lpad(g::text, 3, '0'))::varchar(20) as city, y as year, "
         "       g * 1000 + (y - 2021) as amount "
         "from generate_series(1, 120) as g cross join (values (2022), (2023)) as t(y)";
}

class PivotGridPrint : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterGridPrintingClassesEh();
  }
  void TearDown() override
  {
    Printer()->SetFileName(String());
    Pivot.reset();
    GuiTest::TearDown();
  }
  void MakePivot(const char* Sql, bool TwoValues)
  {
    Pivot = std::make_unique<TSalesPivot>(Sql, TwoValues);
    Service = Pivot->Grid->PrintService();
    ASSERT_NE(Service, nullptr);
  }
  // Prints into a fresh PDF file and gives its name.
  QString PrintToPdf(const char* Name)
  {
    const QString File = PdfPath(QString::fromUtf8(Name));
    Printer()->SetFileName(File);
    Service->Print();
    return File;
  }
  // How often Text stands in Page as a whole number (not part of a longer
  // one); the PDF's text has plain spaces between digit groups.
  static int CountNumber(const QString& Page, QString Text)
  {
    Text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    const QRegularExpression Re(QStringLiteral("(?<![\\d,.])(?<!\\d )") + QRegularExpression::escape(Text) +
                                QStringLiteral("(?![\\d])"));
    int N = 0;
    for (auto It = Re.globalMatch(Page); It.hasNext(); It.next())
      ++N;
    return N;
  }
  TCustomPivotGridEh& Grid() { return *Pivot->Grid; }
  // Prints through another service into a fresh PDF file.
  void PrintToPdfWith(TBasePrintServiceComponentEh* Other, const char* Name)
  {
    Printer()->SetFileName(PdfPath(QString::fromUtf8(Name)));
    Other->Print();
  }

  std::unique_ptr<TSalesPivot> Pivot;
  TCustomPivotGridPrintServiceEh* Service = nullptr;
};

// Gives the protected page layout to the tests.
class TLayoutProbe : public TCustomPivotGridPrintServiceEh {
public:
  static const std::vector<Integer>& StartRows(TBaseGridPrintServiceEh* S) { return S->PageStartRows; }
  static Integer ColPages(TBaseGridPrintServiceEh* S) { return Integer(S->PageStartCols.size()); }
};

TEST_F(PivotGridPrint, PagesByRowsAndColumnsEveryCellOnce)
{
  MakePivot(CitiesSql(), false);
  TCustomPivotGridEh& G = Grid();
  // Region, city, 2022, 2023 and the total; titles, 120 cities, three
  // subtotals and the grand total.
  ASSERT_EQ(G.GetFullColCount(), 5);
  ASSERT_EQ(G.GetFullRowCount(), 126);
  for (Integer C = 0; C < G.GetFullColCount(); ++C)
    G.SetColWidths(C, 300);
  Service->PageHeader()->SetCenterText(S("Продажи по городам"));
  Service->PageFooter()->SetRightText(S("Лист &[Page] из &[Pages]"));
  const QString File = PrintToPdf("pivot-cities.pdf");

  // Columns of 300 pixels, two to a page; rows as many as the page holds.
  const Integer ColW = Service->ColWidths.at(0), RowH = Service->RowHeights.at(0);
  EXPECT_EQ(ColW, Integer(std::nearbyint(300 * Service->ScaleX())));
  const Integer ColsPerPage = Service->LogDataPrintRec().Width() / ColW;
  const Integer RowsPerPage = Service->LogDataPrintRec().Height() / RowH;
  ASSERT_EQ(ColsPerPage, 2);
  const Integer ColPages = 3, RowPages = (126 + RowsPerPage - 1) / RowsPerPage;
  ASSERT_GE(RowPages, 2);
  EXPECT_EQ(Service->PageCount(), ColPages * RowPages);
  ASSERT_EQ(PdfPageCount(File), ColPages * RowPages);
  EXPECT_EQ(TLayoutProbe::ColPages(Service), ColPages);

  const QString Text = PdfText(File);
  for (Integer No = 1; No <= 120; ++No)
    EXPECT_EQ(Text.count(S("Город %1").arg(No, 3, 10, QLatin1Char('0'))), 1) << No;
  // Every data cell's text once, totals included.
  for (Integer R = G.StartDataRow(); R < G.VisPivotRowCount(); ++R)
    for (Integer C = G.StartDataCol(); C < G.VisPivotColCount(); ++C) {
      const String Cell = G.GetDataCellDisplayText(C, R, G.GetVisPivotGridArray(C, R));
      ASSERT_FALSE(Cell.isEmpty());
      EXPECT_EQ(CountNumber(Text, Cell), 1) << Cell.toStdString() << " at " << C << "," << R;
    }
  for (int Region = 1; Region <= 3; ++Region)
    EXPECT_EQ(Text.count(S("Регион %1 Итог").arg(Region)), 1);
  EXPECT_EQ(Text.count(S("Общий итог")), 2);   // the last row and the last column
  EXPECT_EQ(Text.count(S("Продажи по городам")), ColPages * RowPages);
  for (Integer Page = 1; Page <= ColPages * RowPages; ++Page)
    EXPECT_TRUE(PdfText(File, Page, Page).contains(S("Лист %1 из %2").arg(Page).arg(ColPages * RowPages)));

  // A page that starts inside a region's block names the region again.
  const std::vector<Integer>& Starts = TLayoutProbe::StartRows(Service);
  ASSERT_EQ(Integer(Starts.size()), RowPages);
  for (Integer RowPage = 1; RowPage < RowPages; ++RowPage) {
    const Integer Row = Starts[size_t(RowPage)];
    const String Region = VarToStr(G.GetVisPivotGridArray(0, Row)->Value);
    ASSERT_TRUE(Region.startsWith(S("Регион"))) << Row;
    const QString Page = PdfText(File, RowPage * ColPages + 1, RowPage * ColPages + 1);
    const auto First = QRegularExpression(S("Регион \\d")).match(Page);
    ASSERT_TRUE(First.hasMatch()) << Page.toStdString();
    EXPECT_TRUE(Page.mid(First.capturedStart()).startsWith(Region)) << Page.toStdString();
    // Only the page in the region's column repeats it.
    const QString Beside = PdfText(File, RowPage * ColPages + 2, RowPage * ColPages + 2);
    EXPECT_FALSE(Beside.contains(S("Регион"))) << Beside.toStdString();
  }
}

TEST_F(PivotGridPrint, FitToOnePageInPreview)
{
  MakePivot(CitiesSql(), false);
  Service->SetScalingMode(smFitToPagesEh);
  Service->PageFooter()->SetCenterText(S("Страница &[Page]"));
  Service->Preview();
  TPrinterPreview* Preview = SharedPrinterPreview();
  ASSERT_EQ(Preview->PageCount(), 1);
  EXPECT_LT(Service->PrintDataScale(), 100);
  EXPECT_GE(Service->PrintDataScale(), 20);
  TImageCanvas Page(1559, 2248);
  Preview->StretchPage(&Page, TRect(0, 0, 1559, 2248), 1);
  gui_test::SaveImage(Page.Image().copy(0, 0, 1000, 700), QStringLiteral("pivot-fit-page-top.png"));
  // The same on paper: one page with every city.
  const QString File = PrintToPdf("pivot-fit.pdf");
  ASSERT_EQ(PdfPageCount(File), 1);
  const QString Text = PdfText(File);
  for (Integer No = 1; No <= 120; ++No)
    EXPECT_EQ(Text.count(S("Город %1").arg(No, 3, 10, QLatin1Char('0'))), 1) << No;
  EXPECT_TRUE(Text.contains(S("Страница 1")));
}

TEST_F(PivotGridPrint, TotalsCaptionsAndFieldNames)
{
  // Sum and count of the sales by region and city over the years.
  MakePivot(pivotgridtest::SalesSql(), true);
  const QString File = PrintToPdf("pivot-sales.pdf");
  ASSERT_EQ(PdfPageCount(File), 1);
  const QString Text = PdfText(File);
  EXPECT_EQ(Text.count(S("Общий итог")), 2);
  // A subtotal's label spans the city column on screen and prints once.
  EXPECT_EQ(Text.count(S("N Итог")), 1);
  EXPECT_EQ(Text.count(S("S Итог")), 1);
  for (const char* Name : {"region", "city", "year"})
    EXPECT_EQ(Text.count(S(Name)), 1) << Name;
  // The value captions under each year and under the total.
  EXPECT_EQ(Text.count(S("amount")), 6);
  for (const char* Year : {"2022", "2023"})
    EXPECT_EQ(CountNumber(Text, S(Year)), 1) << Year;
}

TEST_F(PivotGridPrint, ColumnBlockCutByAPageIsLabelledAgain)
{
  // Region, city, then sum and count under 2022, 2023 and the total: three
  // columns of 200 pixels to a page cut the block of 2022.
  MakePivot(pivotgridtest::SalesSql(), true);
  TCustomPivotGridEh& G = Grid();
  ASSERT_EQ(G.GetFullColCount(), 8);
  for (Integer C = 0; C < G.GetFullColCount(); ++C)
    G.SetColWidths(C, 200);
  const QString File = PrintToPdf("pivot-column-pages.pdf");
  ASSERT_EQ(Service->LogDataPrintRec().Width() / Service->ColWidths.at(0), 3);
  ASSERT_EQ(PdfPageCount(File), 3);
  const QString First = PdfText(File, 1, 1), Second = PdfText(File, 2, 2), Third = PdfText(File, 3, 3);
  EXPECT_EQ(CountNumber(First, S("2022")), 1);
  EXPECT_EQ(CountNumber(Second, S("2022")), 1);   // its count column goes on here
  EXPECT_EQ(CountNumber(Second, S("2023")), 1);
  EXPECT_EQ(CountNumber(Third, S("2023")), 0);
  EXPECT_EQ(Third.count(S("Общий итог")), 1);
  // The rows' labels stay on the first page.
  EXPECT_EQ(Second.count(S("Итог")), 0);
}

TEST_F(PivotGridPrint, AffixColumnsAreNotPrinted)
{
  // Two cities: one key alone would have no grand total.
  MakePivot("select 'N'::varchar(5) as region, c::varchar(5) as city, 2022 as year, 1 as amount "
            "from (values ('a'), ('b')) as t(c)",
            false);
  Pivot->DS->PivotDataStructBeginUpdate();
  Pivot->DS->RowFields()->Clear();
  Pivot->DS->ColumnFields()->Add(S("region"));
  Pivot->DS->ColumnFields()->Add(S("city"));
  Pivot->DS->PivotDataStructEndUpdate();
  Pivot->DS->BuildPivotData();
  TCustomPivotGridEh& G = Grid();
  G.SetRowLevelExpanded(G.GetVisPivotGridArray(1, 0)->HorzAggrLevelCol, false);
  ASSERT_EQ(G.VisPivotColCount(), 3);
  ASSERT_EQ(G.FullVisPivotColCount(), 4);
  ASSERT_EQ(VarToStr(G.GetVisPivotGridArray(3, 0)->Value), S("city"));
  const QString Text = PdfText(PrintToPdf("pivot-affix.pdf"));
  EXPECT_TRUE(Text.contains(S("year")));
  EXPECT_TRUE(Text.contains(S("region")));
  EXPECT_FALSE(Text.contains(S("city")));
  // The grand-total block is counted from the last column before the affix.
  EXPECT_EQ(Text.count(S("Общий итог")), 1);
  // The room is kept, as on screen.
  EXPECT_EQ(Integer(Service->ColWidths.size()), G.GetFullColCount());
}

TEST_F(PivotGridPrint, WidthsAndHeightsFollowTheScreen)
{
  MakePivot(pivotgridtest::SalesSql(), true);
  TCustomPivotGridEh& G = Grid();
  struct Case { Integer Col, Width; };
  for (const Case& K : {Case{2, 40}, Case{2, 240}, Case{0, 200}}) {
    SCOPED_TRACE(K.Col);
    G.SetColWidths(K.Col, K.Width);
    G.SetRowHeights(3, 60);
    Service->Preview();
    ASSERT_EQ(Integer(Service->ColWidths.size()), G.GetFullColCount());
    ASSERT_EQ(Integer(Service->RowHeights.size()), G.GetFullRowCount());
    for (Integer C = 0; C < G.GetFullColCount(); ++C)
      EXPECT_EQ(Service->ColWidths[size_t(C)], Integer(std::nearbyint(G.ColWidths(C) * Service->ScaleX()))) << C;
    EXPECT_EQ(Service->ColWidths[size_t(K.Col)], Integer(std::nearbyint(K.Width * Service->ScaleX())));
    EXPECT_EQ(Service->RowHeights[3], Integer(std::nearbyint(60 * Service->ScaleY())));
    EXPECT_EQ(Service->RowHeights[4], Integer(std::nearbyint(G.RowHeights(4) * Service->ScaleY())));
  }
  // The page, to look at: the wide first column and the high row.
  TImageCanvas Page(1559, 2248);
  SharedPrinterPreview()->StretchPage(&Page, TRect(0, 0, 1559, 2248), 1);
  gui_test::SaveImage(Page.Image().copy(0, 0, 1200, 500), QStringLiteral("pivot-widths-top.png"));
}

TEST_F(PivotGridPrint, ServiceOfTheGridAndWithoutAGrid)
{
  MakePivot(pivotgridtest::SalesSql(), false);
  EXPECT_EQ(Service->Name(), S("PrintService"));
  EXPECT_EQ(Service->Owner(), Pivot->Grid.get());
  EXPECT_EQ(Service->Grid(), Pivot->Grid.get());
  EXPECT_NE(dynamic_cast<TPivotGridPrintServiceEh*>(Service), nullptr);
  // The printing library's service for any grid serves pivot grids too.
  {
    std::unique_ptr<TBaseGridPrintServiceEh> Made(CreateGridPrintServiceEh(Pivot->Grid.get(), nullptr));
    auto* Pivoted = dynamic_cast<TPivotGridPrintServiceEh*>(Made.get());
    ASSERT_NE(Pivoted, nullptr);
    EXPECT_EQ(Pivoted->Grid(), Pivot->Grid.get());
  }

  // A service of its own, without a grid, to the printer and the preview.
  TPivotGridPrintServiceEh Lone(nullptr);
  const QString File = PdfPath(QStringLiteral("pivot-nogrid.pdf"));
  Printer()->SetFileName(File);
  for (bool ToPreview : {false, true}) {
    try {
      ToPreview ? Lone.Preview() : Lone.Print();
      ADD_FAILURE() << "printed without a grid";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), S("TPrintDBVertGridEh.Grid property is not assigned"));
    }
    EXPECT_FALSE(Printer()->Printing());
  }
  EXPECT_FALSE(QFile::exists(File));

  // Given a grid that then goes, it lets go of it.
  Lone.SetGrid(Pivot->Grid.get());
  EXPECT_EQ(Lone.Grid(), Pivot->Grid.get());
  Pivot->Grid.reset();
  EXPECT_EQ(Lone.Grid(), nullptr);
  EXPECT_THROW(Lone.Print(), Exception);

  // The grid's own service freed apart from the grid: the grid forgets it.
  TPivotGridEh Other(nullptr);
  ASSERT_NE(Other.PrintService(), nullptr);
  delete Other.PrintService();
  EXPECT_EQ(Other.PrintService(), nullptr);
}

} // namespace

namespace {

// A form whose pivot grid's print service is set up in its description.
class TPrintHostForm : public TForm {
  VELMORA_CLASS(TPrintHostForm)
public:
  using TForm::TForm;
  void PivotBeforePrint(TObject* Sender) { Events.push_back({"BeforePrint", Sender}); }
  void PivotBeforePrintPage(TObject* Sender) { Events.push_back({"BeforePrintPage", Sender}); }
  void PivotAfterPrint(TObject* Sender) { Events.push_back({"AfterPrint", Sender}); }
  void PivotCalcLayoutDataBeforeGrid(TBaseGridPrintServiceEh* Service, Integer& Height, Integer& FullHeight,
                                     bool& Processed)
  {
    Events.push_back({"CalcLayoutDataBeforeGrid", Service});
    Height = FullHeight = 0;
    Processed = true;
  }
  std::vector<std::pair<std::string, TObject*>> Events;
};

} // namespace

// The page settings and print events of a pivot grid's service load from the
// form description, are raised by a print with the service as sender, and
// are written back with the grid.
TEST_F(PivotGridPrint, ServiceSettingsAndEventsLoadFromTheFormDescription)
{
  RegisterPivotGridsEhClasses();
  RegisterClassInfo<TPrintHostForm, TForm>("TPrintHostForm")
    .Handler("PivotBeforePrint", &TPrintHostForm::PivotBeforePrint)
    .Handler("PivotBeforePrintPage", &TPrintHostForm::PivotBeforePrintPage)
    .Handler("PivotAfterPrint", &TPrintHostForm::PivotAfterPrint)
    .Handler("PivotCalcLayoutDataBeforeGrid", &TPrintHostForm::PivotCalcLayoutDataBeforeGrid);
  const char* Text = R"(object PrintHost: TPrintHostForm
  Left = 0
  Top = 0
  Width = 900
  Height = 500
  object PivotGrid1: TPivotGridEh
    Left = 0
    Top = 0
    Width = 800
    Height = 400
    PrintService.FitToPagesTall = 2
    PrintService.Orientation = poLandscape
    PrintService.PageHeader.LineType = pcltSingleLineEh
    PrintService.PageMargins.Left = 1.25
    PrintService.Scale = 80
    PrintService.ScalingMode = smFitToPagesEh
    PrintService.OnAfterPrint = PivotAfterPrint
    PrintService.OnBeforePrint = PivotBeforePrint
    PrintService.OnBeforePrintPage = PivotBeforePrintPage
    PrintService.OnCalcLayoutDataBeforeGrid = PivotCalcLayoutDataBeforeGrid
  end
end
)";
  auto* Form = new TPrintHostForm(Application, 0);
  std::unique_ptr<TPrintHostForm> Owned(Form);
  ReadComponentFromText(QString::fromUtf8(Text), Form);
  auto* Grid = dynamic_cast<TPivotGridEh*>(Form->FindComponent(S("PivotGrid1")));
  ASSERT_NE(Grid, nullptr);
  TCustomPivotGridPrintServiceEh* Read = Grid->PrintService();
  EXPECT_EQ(Read->FitToPagesTall(), 2);
  EXPECT_EQ(Read->Orientation(), poLandscape);
  EXPECT_EQ(Read->PageHeader()->LineType(), pcltSingleLineEh);
  EXPECT_EQ(Read->PageMargins()->Left(), Currency(1.25));
  EXPECT_EQ(Read->Scale(), 80);
  EXPECT_EQ(Read->ScalingMode(), smFitToPagesEh);

  const String Written = WriteComponentToText(Form);
  for (const char* Line : {"PrintService.FitToPagesTall = 2", "PrintService.PageMargins.Left = 1.25",
                           "PrintService.Scale = 80", "PrintService.OnBeforePrint = PivotBeforePrint",
                           "PrintService.OnCalcLayoutDataBeforeGrid = PivotCalcLayoutDataBeforeGrid"})
    EXPECT_TRUE(Written.contains(S(Line))) << Line;
  EXPECT_FALSE(Written.contains(S("PageMargins.Top"))) << "a margin at its default is not stored";
  EXPECT_FALSE(Written.contains(S("FitToPagesWide")));

  // A print raises them, in order, from the service.
  MakePivot(pivotgridtest::SalesSql(), false);
  Grid->SetPivotDataSource(Pivot->DS.get());
  PrintToPdfWith(Read, "pivot-events.pdf");
  // The document starts, its first page, then the layout pass asks for the
  // data before the grid; the document ends last.
  ASSERT_GE(Form->Events.size(), 4u);
  EXPECT_EQ(Form->Events[0].first, "BeforePrint");
  EXPECT_EQ(Form->Events[1].first, "BeforePrintPage");
  EXPECT_EQ(Form->Events[2].first, "CalcLayoutDataBeforeGrid");
  EXPECT_EQ(Form->Events.back().first, "AfterPrint");
  for (const auto& E : Form->Events)
    EXPECT_EQ(E.second, Read) << E.first;
  Grid->SetPivotDataSource(nullptr);
}
