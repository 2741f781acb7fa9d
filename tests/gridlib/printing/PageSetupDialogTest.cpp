// PageSetupDialogTest.cpp: the page setup dialog over a print service, driven
// through its controls: Cancel leaves the service as it was, OK stores the
// margins from centimetres, the scaling and the header texts; the insert
// buttons act only on a header or footer editor.
#include "gridlib/printing/BasePrintGridPageSetupDialogEh.h"
#include "gridlib/printing/GridPrintingEh.h"
#include "gridlib/printing/PrintUtilsEh.h"
#include "gridlib/printing/PrvFrmEh.h"

#include "PrintTestSupport.h"

#include "gridlib/editors/DBCtrlsEh.h"
#include "gridlib/editors/DBRichEditEh.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace printtest;

namespace {

TfSpreadGridsPrintPageSetupDialogEh* OpenDialog()
{
  for (Integer I = 0; I < Application->ComponentCount(); ++I)
    if (auto* D = dynamic_cast<TfSpreadGridsPrintPageSetupDialogEh*>(Application->Components(I)))
      if (D->Visible())
        return D;
  return nullptr;
}

class PageSetupDialog : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Service = std::make_unique<TBaseGridPrintServiceEh>(nullptr);
  }
  void TearDown() override
  {
    Service.reset();
    QLocale::setDefault(QLocale::c());
    GuiTest::TearDown();
  }
  // Runs the dialog, letting Drive work its controls once it shows.
  bool Run(std::function<void(TfSpreadGridsPrintPageSetupDialogEh*)> Drive)
  {
    bool Driven = false;
    gui_test::WhenReady([] { return OpenDialog() != nullptr; },
                        [&] {
                          Driven = true;
                          Drive(OpenDialog());
                        });
    const bool Result = ExecutePageSetupDialog(Service.get());
    EXPECT_TRUE(Driven);
    return Result;
  }
  std::unique_ptr<TBaseGridPrintServiceEh> Service;
};

TEST_F(PageSetupDialog, CancelLeavesTheServiceUnchanged)
{
  Service->PageHeader()->SetCenterText(S("Заголовок"));
  const String Header = Service->PageHeader()->CenterText();
  const bool Ok = Run([](TfSpreadGridsPrintPageSetupDialogEh* D) {
    // Default margins show in centimetres, to one decimal.
    EXPECT_DOUBLE_EQ(D->neLeftMargin->Value().AsDouble(), 1.8);
    EXPECT_DOUBLE_EQ(D->neTopMargin->Value().AsDouble(), 1.9);
    D->rbLandscape->SetChecked(true);
    D->rbFit->SetChecked(true);
    D->neLeftMargin->SetValue(4.0);
    D->reHeaderCenter->Lines()->SetText(S("Другой"));
    gui_test::Click(D->bCancel);
  });
  EXPECT_FALSE(Ok);
  EXPECT_EQ(Service->Orientation(), poPortrait);
  EXPECT_EQ(Service->ScalingMode(), smAdjustToScaleEh);
  EXPECT_EQ(Service->PageMargins()->Left().Raw(), 7000);
  EXPECT_EQ(Service->PageHeader()->CenterText(), Header);
}

// Each orientation has its picture, a standing and a lying sheet; a click on
// a picture checks its button, and OK stores that orientation.
TEST_F(PageSetupDialog, OrientationPicturesCheckTheirButtons)
{
  const bool Ok = Run([](TfSpreadGridsPrintPageSetupDialogEh* D) {
    ASSERT_NE(D->Image1, nullptr);
    ASSERT_NE(D->Image2, nullptr);
    TBitmap* Standing = D->Image1->Picture()->Bitmap();
    TBitmap* Lying = D->Image2->Picture()->Bitmap();
    EXPECT_GT(Standing->Height(), Standing->Width());
    EXPECT_GT(Lying->Width(), Lying->Height());
    EXPECT_EQ(D->Image1->Parent(), D->tsPage);
    gui_test::Click(D->Image2, QPoint(20, 20));
    EXPECT_TRUE(D->rbLandscape->Checked());
    EXPECT_FALSE(D->rbPortrait->Checked());
    gui_test::Click(D->Image1, QPoint(20, 20));
    EXPECT_TRUE(D->rbPortrait->Checked());
    gui_test::Click(D->Image2, QPoint(20, 20));
    gui_test::Click(D->bOk);
  });
  EXPECT_TRUE(Ok);
  EXPECT_EQ(Service->Orientation(), poLandscape);
}

TEST_F(PageSetupDialog, OkStoresMarginsScalingAndTexts)
{
  Service->PageFooter()->SetLeftText(S("Подвал"));
  const bool Ok = Run([](TfSpreadGridsPrintPageSetupDialogEh* D) {
    D->rbLandscape->SetChecked(true);
    D->rbFit->SetChecked(true);
    D->neFitToWide->SetValue(2);
    D->neFitToTall->SetValue(3);
    for (TDBNumberEditEh* E : {D->neLeftMargin, D->neTopMargin, D->neRightMargin, D->neBottomMargin})
      E->SetValue(2.5);
    D->reHeaderRight->Lines()->SetText(S("Цех №1"));
    // Emptied by the user: the text goes even if formatting stays.
    D->reFooterLeft->SelectAll();
    D->reFooterLeft->SetSelText(String());
    gui_test::Click(D->bOk);
  });
  ASSERT_TRUE(Ok);
  EXPECT_EQ(Service->Orientation(), poLandscape);
  EXPECT_EQ(Service->ScalingMode(), smFitToPagesEh);
  EXPECT_EQ(Service->FitToPagesWide(), 2);
  EXPECT_EQ(Service->FitToPagesTall(), 3);
  // 2.5 cm is 0.9843 inch.
  for (Currency M : {Service->PageMargins()->Left(), Service->PageMargins()->Top(), Service->PageMargins()->Right(),
                     Service->PageMargins()->Bottom()})
    EXPECT_EQ(M.Raw(), 9843);
  // Left as shown: exactly as it was, not 0.8 cm back in inches.
  EXPECT_EQ(Service->PageMargins()->Header().Raw(), 3000);
  TRichEdit Back(nullptr);
  LoadRichTextEh(&Back, Service->PageHeader()->RightText());
  EXPECT_EQ(Back.Lines()->Text().trimmed(), S("Цех №1"));
  EXPECT_EQ(Back.Paragraph()->Alignment(), taRightJustify);
  EXPECT_TRUE(Service->PageFooter()->LeftText().isEmpty());
}

TEST_F(PageSetupDialog, InsertButtonsActOnHeaderEditorsOnly)
{
  const bool Ok = Run([](TfSpreadGridsPrintPageSetupDialogEh* D) {
    D->SetActiveControl(D->neScale);
    D->spInsertPageNo->Click();
    EXPECT_EQ(D->neScale->Value().AsDouble(), 100);
    D->SetActiveControl(D->reFooterCenter);
    D->spInsertPageNo->Click();
    D->reFooterCenter->SetSelText(S(" / "));
    D->spInsertPages->Click();
    gui_test::Click(D->bOk);
  });
  ASSERT_TRUE(Ok);
  TRichEdit Back(nullptr);
  LoadRichTextEh(&Back, Service->PageFooter()->CenterText());
  EXPECT_EQ(Back.Lines()->Text().trimmed(), S("&[Page] / &[Pages]"));
  EXPECT_TRUE(Service->PageHeader()->LeftText().isEmpty());
}

// Forty rows each as high as a page.
class TTallTableService : public TBaseGridPrintServiceEh {
public:
  using TBaseGridPrintServiceEh::TBaseGridPrintServiceEh;

protected:
  void PrepareLayoutData() override
  {
    ColWidths = {500, 500};
    RowHeights.assign(40, 6000);
  }
};

TEST_F(PageSetupDialog, PreviewsAgainWhenConfirmedFromThePreview)
{
  RegisterGridPrintingClassesEh();
  auto Gone = std::make_unique<TTallTableService>(nullptr);
  Gone->Preview();
  TPreviewFormEh* Form = SharedPreviewFormEh();
  // A service freed while its pages show takes its page setup along.
  EXPECT_TRUE(Form->tbtPrinterSetupDialog->Enabled());
  Gone.reset();
  EXPECT_FALSE(Form->tbtPrinterSetupDialog->Enabled());
  EXPECT_FALSE(Form->PreviewEh1->OnPrinterSetupDialog);

  TTallTableService Tall(nullptr);
  Tall.Preview();
  EXPECT_EQ(Form->PreviewEh1->PageCount(), 40);
  ASSERT_TRUE(Form->tbtPrinterSetupDialog->Enabled());
  bool Driven = false;
  gui_test::WhenReady([] { return OpenDialog() != nullptr; },
                      [&] {
                        Driven = true;
                        TfSpreadGridsPrintPageSetupDialogEh* D = OpenDialog();
                        D->rbFit->SetChecked(true);
                        gui_test::Click(D->bOk);
                      });
  Form->tbtPrinterSetupDialog->Click();
  EXPECT_TRUE(Driven);
  EXPECT_EQ(Tall.ScalingMode(), smFitToPagesEh);
  EXPECT_EQ(Form->PreviewEh1->PageCount(), 1);
}

} // namespace
