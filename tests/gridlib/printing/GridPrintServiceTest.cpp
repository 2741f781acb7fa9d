// GridPrintServiceTest.cpp: a table of known sizes cut into pages across and
// down, fitted to pages, with header and footer macros and substitution
// variables, printed into the preview; Stop in the preview ends the print
// between two pages.
#include "gridlib/printing/PrintUtilsEh.h"
#include "gridlib/printing/PrvFrmEh.h"

#include "PrintTestSupport.h"

#include "gridlib/foundation/DynVarsEh.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/Metafile.h"

#include <gtest/gtest.h>

using namespace printtest;

namespace {

// A table of the given sizes whose cells print "r<row>c<col>".
class TTablePrintService : public TBaseGridPrintServiceEh {
public:
  using TBaseGridPrintServiceEh::TBaseGridPrintServiceEh;
  std::vector<Integer> Widths;
  std::vector<Integer> Heights;
  Integer PrintedCells = 0;
  using TBaseGridPrintServiceEh::FExtraPageCount;

protected:
  void PrepareLayoutData() override
  {
    ColWidths = Widths;
    RowHeights = Heights;
  }
  void PrintCellData(Integer ACol, Integer ARow, const TRect& ARect) override
  {
    ++PrintedCells;
    Canvas()->TextRect(ARect, ARect.Left + 4, ARect.Top + 4, S("r%1c%2").arg(ARow).arg(ACol));
  }
};

class GridPrintService : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Service = std::make_unique<TTablePrintService>(nullptr);
  }
  void TearDown() override
  {
    Service.reset();
    GuiTest::TearDown();
  }
  // The data area's height in logical units at scale 100, with the default
  // margins and no printer: 6744 + 2 x 150 - 2 x 0.75 x 600 on a page of
  // 6744 + 2 x 150.
  static constexpr Integer DataHeight = 6744 + 150 - 450 - (450 - 150);
  static constexpr Integer DataWidth = 4676 + 130 - 420 - (420 - 130);
  std::unique_ptr<TTablePrintService> Service;
};

TEST_F(GridPrintService, RowsFillPagesAndOverflowToTheNext)
{
  // 300 rows of 50 units: a page holds DataHeight / 50 of them.
  Service->Widths = {400, 400};
  Service->Heights.assign(300, 50);
  TPrinterPreview Preview;
  Service->PrintTo(&Preview);
  const Integer PerPage = DataHeight / 50;
  ASSERT_GE(Service->PageStartRows.size(), 2u);
  EXPECT_EQ(Service->PageStartRows[1], PerPage);
  EXPECT_EQ(Service->PageCount(), (300 + PerPage - 1) / PerPage);
  EXPECT_EQ(Preview.PageCount(), Service->PageCount());
  EXPECT_EQ(Service->PrintedCells, 600);
  EXPECT_EQ(Service->LogDataPrintRec().Height(), DataHeight);
  EXPECT_EQ(Service->LogDataPrintRec().Width(), DataWidth);
}

TEST_F(GridPrintService, ColumnPages)
{
  struct Case {
    const char* Name;
    std::vector<Integer> Widths;
    std::vector<Integer> Starts;
  };
  const Integer W = DataWidth;
  const Case Cases[] = {
      {"fits", {W / 2, W / 2}, {0}},
      {"overflows", {W / 2, W / 2, 10}, {0, 2}},
      // A column wider than the page has a page of its own.
      {"wide first", {W + 10, 100, 100}, {0, 1}},
      {"wide between", {100, W + 10, 100}, {0, 1, 2}},
      {"wide last", {100, W * 2}, {0, 1}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Service->Widths = C.Widths;
    Service->Heights = {100, 100};
    TPrinterPreview Preview;
    Service->PrintTo(&Preview);
    EXPECT_EQ(Service->PageStartCols, C.Starts);
    EXPECT_EQ(Preview.PageCount(), Integer(C.Starts.size()));
  }
}

TEST_F(GridPrintService, FitToPagesScale)
{
  struct Case {
    const char* Name;
    std::vector<Integer> Widths;
    Integer Rows, RowHeight, Tall, Wide;
    Integer MinScale, MaxScale;
  };
  const Case Cases[] = {
      // Twice as tall as the page: about half the size.
      {"twice tall", {400}, 100, DataHeight / 50, 1, 1, 45, 50},
      {"fits already", {400}, 10, 50, 1, 1, 100, 100},
      {"wide", {DataWidth, DataWidth, DataWidth}, 2, 50, 1, 1, 30, 34},
      // Nothing to lay out, or far too much: never a scale of zero.
      {"empty", {}, 0, 50, 1, 1, 100, 100},
      {"huge", {400}, 20000, 2000, 1, 1, 1, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Service->Widths = C.Widths;
    Service->Heights.assign(C.Rows, C.RowHeight);
    Service->SetScalingMode(smFitToPagesEh);
    Service->SetFitToPagesTall(C.Tall);
    Service->SetFitToPagesWide(C.Wide);
    TPrinterPreview Preview;
    Service->PrintTo(&Preview);
    EXPECT_GE(Service->PrintDataScale(), C.MinScale);
    EXPECT_LE(Service->PrintDataScale(), C.MaxScale);
    if (C.MaxScale > 1) {
      EXPECT_EQ(Preview.PageCount(), 1);
    }
  }
}

TEST_F(GridPrintService, FooterMacrosPerPage)
{
  Service->Widths = {400};
  Service->Heights.assign(7, DataHeight);   // one row a page: 7 pages
  Service->PageFooter()->SetCenterText(S("&[Page] / &[pages]"));
  Service->PageHeader()->SetLeftText(S("Отчёт &[Page] из &[Pages]"));
  TPrinterPreview Preview;
  Service->PrintTo(&Preview);
  ASSERT_EQ(Preview.PageCount(), 7);
  const QString File = PdfPath(QStringLiteral("footer-macros.pdf"));
  Preview.Printer()->SetFileName(File);
  Preview.Print();
  const QString Third = PdfText(File, 3, 3);
  EXPECT_TRUE(QString(Third).remove(QLatin1Char(' ')).contains(S("3/7"))) << Third.toStdString();
  EXPECT_TRUE(Third.contains(S("Отчёт 3 из 7"))) << Third.toStdString();
  EXPECT_FALSE(Third.contains(S("&["))) << Third.toStdString();
}

TEST_F(GridPrintService, MacroValueHoldingItsNameIsReplacedOnce)
{
  Service->Widths = {400};
  Service->Heights = {100};
  auto* Var = static_cast<TDynVarEh*>(Service->SubstitutionVars()->Add());
  Var->SetName(S("%NAME%"));
  Var->SetAsString(S("<%NAME%>"));
  Service->SetTextBeforeContent(S("Заказ %NAME% и %name%"));
  TPrinterPreview Preview;
  Service->PrintTo(&Preview);
  const QString File = PdfPath(QStringLiteral("substitution.pdf"));
  Preview.Printer()->SetFileName(File);
  Preview.Print();
  const QString Text = PdfText(File);
  EXPECT_TRUE(Text.contains(S("Заказ <%NAME%> и <%NAME%>"))) << Text.toStdString();
}

TEST_F(GridPrintService, TextBeforeGridLongerThanAPage)
{
  Service->Widths = {400};
  Service->Heights.assign(3, 100);
  QString Long;
  for (int I = 1; I <= 150; ++I)
    Long += S("Строка вступления %1\n").arg(I);
  Service->SetTextBeforeContent(Long);
  TPrinterPreview Preview;
  Service->PrintTo(&Preview);
  EXPECT_GE(Service->FExtraPageCount, 1);
  EXPECT_EQ(Preview.PageCount(), Service->PageCount());
  const QString File = PdfPath(QStringLiteral("before-text.pdf"));
  Preview.Printer()->SetFileName(File);
  Preview.Print();
  const QString Last = PdfText(File, Preview.PageCount(), Preview.PageCount());
  EXPECT_TRUE(Last.contains(S("Строка вступления 150"))) << Last.toStdString();
  EXPECT_TRUE(Last.contains(S("r2c0"))) << Last.toStdString();
}

// Rows nearly a page high after five lines of text: the first goes to the
// next page instead of running past the data area.
TEST_F(GridPrintService, FirstRowThatDoesNotFitBelowTheTextMovesOn)
{
  Service->Widths = {400};
  Service->Heights.assign(2, DataHeight - 10);
  Service->SetTextBeforeContent(S("Вступление 1\nВступление 2\nВступление 3\nВступление 4\nВступление 5"));
  TPrinterPreview Preview;
  Service->PrintTo(&Preview);
  EXPECT_EQ(Service->PageStartRows, (std::vector<Integer>{0, 0, 1}));
  EXPECT_EQ(Preview.PageCount(), 3);
  EXPECT_EQ(Service->PrintedCells, 2);
  const QString File = PdfPath(QStringLiteral("row-below-text.pdf"));
  Preview.Printer()->SetFileName(File);
  Preview.Print();
  const QString First = PdfText(File, 1, 1), Second = PdfText(File, 2, 2);
  EXPECT_TRUE(First.contains(S("Вступление 5"))) << First.toStdString();
  EXPECT_FALSE(First.contains(S("r0c0"))) << First.toStdString();
  EXPECT_TRUE(Second.contains(S("r0c0"))) << Second.toStdString();
}

TEST_F(GridPrintService, StopInPreviewEndsThePrintBetweenPages)
{
  Service->Widths = {400};
  Service->Heights.assign(50, DataHeight);   // 50 pages
  TPreviewFormEh* Form = SharedPreviewFormEh();
  Integer PagesDone = 0;
  bool StopWasEnabled = false;
  Service->OnAfterPrintPage = [&](TObject*) {
    if (++PagesDone != 2)
      return;
    // The user presses Stop while the second page is done.
    StopWasEnabled = Form->tbStop->Enabled();
    Form->tbStop->Click();
  };
  Service->Preview();
  EXPECT_TRUE(StopWasEnabled);
  EXPECT_EQ(PagesDone, 3);   // the page being finished when the print ends
  EXPECT_EQ(SharedPrinterPreview()->PageCount(), 3);
  EXPECT_FALSE(SharedPrinterPreview()->Printing());
  EXPECT_TRUE(Form->tbClose->Enabled());
  // The next print starts afresh.
  PagesDone = 0;
  Service->OnAfterPrintPage = nullptr;
  Service->Heights.assign(4, DataHeight);
  Service->Preview();
  EXPECT_EQ(SharedPrinterPreview()->PageCount(), 4);
}

} // namespace
