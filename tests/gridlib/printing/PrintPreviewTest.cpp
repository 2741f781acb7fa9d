// PrintPreviewTest.cpp: the preview printer records pages that the preview
// box shows one per row; page index limits, zoom boxes, pages sent on to a
// PDF file, and the preview window's buttons following the print.
#include "gridlib/printing/PrvFrmEh.h"

#include "PrintTestSupport.h"

#include "platform/gui/ComCtrlsToolBar.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/ExtCtrlsSplitter.h"

#include <gtest/gtest.h>


using namespace printtest;

namespace {

class PrintPreview : public gui_test::GuiTest {
protected:
  // A producer of Count pages, each with its number written on it.
  static void ProducePages(TVirtualPrinter* P, Integer Count)
  {
    P->BeginDoc();
    for (Integer I = 1; I <= Count; ++I) {
      if (I > 1)
        P->NewPage();
      P->Canvas()->Font()->SetSize(10);
      P->Canvas()->TextOut(600, 600, S("Страница номер %1").arg(I));
    }
    P->EndDoc();
  }
};

TEST_F(PrintPreview, PagesRecordedOneRowEach)
{
  TForm* Form = gridtest::ShownForm(500, 600);
  auto* Box = new TPreviewBox(Form);
  Box->SetParent(Form);
  Box->SetBounds(0, 0, 480, 580);
  ProducePages(Box->Printer(), 5);
  EXPECT_EQ(Box->Printer()->PageCount(), 5);
  EXPECT_EQ(Box->PageCount(), 5);
  EXPECT_EQ(Box->RowCount(), 7);
  EXPECT_EQ(Box->ColCount(), 3);
  EXPECT_FALSE(Box->Printer()->Printing());
  EXPECT_EQ(Box->Printer()->PageNumber(), -1);
  // The page index stays within the pages.
  for (auto [Set, Expected] : std::initializer_list<std::pair<Integer, Integer>>{{0, 1}, {3, 3}, {9, 5}, {-2, 1}}) {
    Box->SetPageIndex(Set);
    EXPECT_EQ(Box->PageIndex(), Expected) << Set;
  }

  ProducePages(Box->Printer(), 1);
  EXPECT_EQ(Box->PageCount(), 1);
  EXPECT_EQ(Box->RowCount(), 3);
}

TEST_F(PrintPreview, PageBoxFollowsZoom)
{
  TForm* Form = gridtest::ShownForm(300, 700);
  auto* Box = new TPreviewBox(Form);
  Box->SetParent(Form);
  Box->SetBounds(0, 0, 200, 650);
  ProducePages(Box->Printer(), 2);
  // Without a printer: 4676 pixels at 600 per inch, paper 198 x 285 mm.
  Box->SetViewMode(vm100);
  EXPECT_EQ(Box->CalcPageBoxSize().X, 4676 * 96 / 600);
  EXPECT_EQ(Box->CalcPageBoxSize().Y, (4676 * 96 / 600) * 285 / 198);
  Box->SetViewMode(vm50);
  EXPECT_EQ(Box->CalcPageBoxSize().X, 50 * 4676 * 96 / 600 / 100);
  // A tall narrow window fits the whole page to its width.
  Box->SetViewMode(vmFullPage);
  const TPoint Full = Box->CalcPageBoxSize();
  EXPECT_EQ(Full.X, Box->GridClientWidth() - 16);
  EXPECT_LT(Full.Y, Box->GridClientHeight() - 16);
  EXPECT_EQ(Box->ColWidths(1), Full.X);
  EXPECT_EQ(Box->RowHeights(1), Full.Y);
}

TEST_F(PrintPreview, PrintsChosenPagesToFile)
{
  TPrinterPreview Preview;
  ProducePages(&Preview, 5);
  const QString File = PdfPath(QStringLiteral("preview-pages-2-3.pdf"));
  Preview.Printer()->SetFileName(File);
  Preview.PrintPages(2, 3);
  ASSERT_EQ(PdfPageCount(File), 2);
  const QString Text = PdfText(File);
  EXPECT_TRUE(Text.contains(S("Страница номер 2")));
  EXPECT_TRUE(Text.contains(S("Страница номер 3")));
  EXPECT_FALSE(Text.contains(S("Страница номер 1")));
  EXPECT_FALSE(Text.contains(S("Страница номер 4")));
  // The global printer is the program's own again.
  EXPECT_NE(Printer(), Preview.Printer());
}

TEST_F(PrintPreview, WindowButtonsFollowThePrint)
{
  TPreviewFormEh* Form = SharedPreviewFormEh();
  TPrinterPreview* P = SharedPrinterPreview();
  EXPECT_EQ(P, Form->PreviewEh1->Printer());
  P->BeginDoc();
  EXPECT_TRUE(Form->tbStop->Enabled());
  EXPECT_FALSE(Form->tbClose->Enabled());
  P->NewPage();
  // The window shows itself at the first page break.
  EXPECT_TRUE(Form->Visible());
  P->NewPage();
  P->EndDoc();
  EXPECT_FALSE(Form->tbStop->Enabled());
  EXPECT_TRUE(Form->tbClose->Enabled());
  // No printer installed here: nothing to print on.
  EXPECT_FALSE(Form->tbtPrint->Enabled());
  EXPECT_FALSE(Form->tbtPrevPage->Enabled());
  EXPECT_TRUE(Form->tbtNextPage->Enabled());
  EXPECT_EQ(Form->stbMain->SimpleText(), S("Страница 1 из 3"));
  Form->tbtNextPage->Click();
  Form->tbtNextPage->Click();
  Form->tbtNextPage->Click();
  EXPECT_EQ(Form->PreviewEh1->PageIndex(), 3);
  EXPECT_EQ(Form->stbMain->SimpleText(), S("Страница 3 из 3"));
  EXPECT_FALSE(Form->tbtNextPage->Enabled());

  // Closing while printing stops the print and closes when it has ended.
  P->BeginDoc();
  Form->Close();
  EXPECT_TRUE(P->Aborted());
  EXPECT_TRUE(Form->Visible());
  EXPECT_TRUE(Form->ClosePending());
  P->EndDoc();
  EXPECT_FALSE(Form->Visible());
}

TEST_F(PrintPreview, ClickTogglesWholePageAnd150)
{
  TPreviewFormEh* Form = SharedPreviewFormEh();
  ProducePages(SharedPrinterPreview(), 2);
  TPreviewBox* Box = Form->PreviewEh1;
  Box->SetViewMode(vmFullPage);
  const TRect R = Box->CalcCellRect(1, 1);
  TimedClick(Box, QPoint(R.Left + 30, R.Top + 30));
  EXPECT_EQ(Box->ViewMode(), vm150);
  TimedClick(Box, QPoint(R.Left + 30, R.Top + 30));
  EXPECT_EQ(Box->ViewMode(), vmFullPage);
}

// Holding the next-page button steps once after 400 ms, then every 100 ms;
// letting go adds no step, and a plain click later steps one page.
TEST_F(PrintPreview, HeldPageButtonRepeats)
{
  TTestClock Clock;
  TPreviewFormEh* Form = SharedPreviewFormEh();
  ProducePages(SharedPrinterPreview(), 9);
  TPreviewBox* Box = Form->PreviewEh1;
  Box->SetPageIndex(1);
  gui_test::TMouseDrag Hold(Form->tbtNextPage, QPoint(8, 8));
  Hold.MoveTo(QPoint(9, 9));
  const std::pair<Cardinal, Integer> Steps[] = {{399, 1}, {1, 2}, {99, 2}, {1, 3}, {200, 5}};
  for (auto [Ms, Page] : Steps) {
    Clock.Advance(Ms);
    EXPECT_EQ(Box->PageIndex(), Page) << Clock.Now();
  }
  Hold.Release();
  EXPECT_EQ(Box->PageIndex(), 5);
  Clock.Advance(1000);
  EXPECT_EQ(Box->PageIndex(), 5);
  gui_test::Click(Form->tbtNextPage, QPoint(8, 8));
  EXPECT_EQ(Box->PageIndex(), 6);
  // Held on the previous-page button: back the same way.
  gui_test::TMouseDrag Back(Form->tbtPrevPage, QPoint(8, 8));
  Back.MoveTo(QPoint(9, 9));
  Clock.Advance(500);
  EXPECT_EQ(Box->PageIndex(), 4);
  Back.Release();
  EXPECT_EQ(Box->PageIndex(), 4);
}

// The splitter under the toolbar switches its look: images alone past 40
// pixels, images and captions past 54, back to images at 41 or less and to
// captions alone at 24 or less; the toolbar keeps its look's height.
TEST_F(PrintPreview, SplitterSwitchesTheToolbarLook)
{
  TPreviewFormEh* Form = SharedPreviewFormEh();
  TToolBar* Bar = Form->tbrMain;
  ASSERT_EQ(Form->imlMain->Count(), 9);
  EXPECT_EQ(Form->imlMain->Width(), 32);
  EXPECT_EQ(Form->tbtNextPage->ImageIndex(), 5);
  EXPECT_EQ(Form->tbClose->ImageIndex(), 8);
  struct TCase {
    Integer Size;
    bool Images, Captions;
    Integer ButtonHeight;
  };
  const TCase Cases[] = {{30, false, true, 21}, {41, true, false, 38}, {50, true, false, 38},
                         {55, true, true, 54},  {45, true, true, 54},  {41, true, false, 38},
                         {24, false, true, 21}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Size);
    Integer Size = C.Size;
    bool Accept = true;
    Form->SplitterCanResize(Form->Splitter, Size, Accept);
    EXPECT_FALSE(Accept);
    EXPECT_EQ(Bar->Images() != nullptr, C.Images);
    EXPECT_EQ(Bar->ShowCaptions(), C.Captions);
    EXPECT_EQ(Bar->ButtonHeight(), C.ButtonHeight);
    EXPECT_EQ(Bar->Height(), C.ButtonHeight + 4);
    if (C.Images && !C.Captions) {
      EXPECT_EQ(Bar->ButtonWidth(), 39);
    }
  }
  // A real drag of the splitter reaches the same handler.
  Form->Show();
  Application->ProcessMessages();
  gui_test::TMouseDrag Drag(Form->Splitter, QPoint(20, 1));
  Drag.MoveTo(QPoint(20, 1 + 25));
  Drag.Release();
  EXPECT_TRUE(Bar->Images() != nullptr);
  EXPECT_FALSE(Bar->ShowCaptions());
  // The pictures are drawn: the forward arrow is navy at its middle.
  TBitmap Picture(32, 32);
  Form->imlMain->GetBitmap(5, &Picture);
  EXPECT_EQ(Picture.Canvas()->Pixels(16, 16), clNavy);
  Integer Size = 20;
  bool Accept = true;
  Form->SplitterCanResize(Form->Splitter, Size, Accept);
}

// The box shows the magnifier; a drag shows the hand and pans; letting go
// shows the magnifier again. Both are the preview's own cursors.
TEST_F(PrintPreview, MagnifierAndHandCursors)
{
  TPreviewFormEh* Form = SharedPreviewFormEh();
  ProducePages(SharedPrinterPreview(), 2);
  TPreviewBox* Box = Form->PreviewEh1;
  Box->SetViewMode(vm150);
  const TCursor Zoom = PreviewZoomCursorEh();
  const TCursor Pan = PreviewPanCursorEh();
  EXPECT_GT(Zoom, 0);
  EXPECT_GT(Pan, 0);
  EXPECT_NE(Zoom, Pan);
  EXPECT_NE(Screen->Cursors(Zoom), Screen->Cursors(crDefault));
  EXPECT_NE(Screen->Cursors(Pan), Screen->Cursors(crDefault));
  EXPECT_EQ(Box->Cursor(), Zoom);
  gui_test::TMouseDrag Drag(Box, QPoint(200, 200));
  Drag.MoveTo(QPoint(150, 150));
  EXPECT_EQ(Box->Cursor(), Pan);
  Drag.Release();
  EXPECT_EQ(Box->Cursor(), Zoom);
  EXPECT_EQ(Box->ViewMode(), vm150);   // a drag is no click
}

} // namespace

// The zoom menu's items by name: each sets its zoom and is the one checked;
// a zoom set on the box checks its item.
TEST_F(PrintPreview, ZoomMenuItemsByName)
{
  TPreviewFormEh* Form = SharedPreviewFormEh();
  ProducePages(SharedPrinterPreview(), 2);
  struct Case { const char* Name; TMenuItem* Item; TViewMode Mode; };
  const Case Cases[] = {{"mni500", Form->mni500, vm500},       {"mni200", Form->mni200, vm200},
                        {"mni150", Form->mni150, vm150},       {"mni100", Form->mni100, vm100},
                        {"mni75", Form->mni75, vm75},          {"mni50", Form->mni50, vm50},
                        {"mni25", Form->mni25, vm25},          {"mni10", Form->mni10, vm10},
                        {"mniWidth", Form->mniWidth, vmPageWidth}, {"mniFull", Form->mniFull, vmFullPage}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_EQ(Form->FindComponent(S(C.Name)), C.Item);
    EXPECT_EQ(Form->pmnScale->Items()->IndexOf(C.Item), Integer(C.Mode));
    C.Item->Click();
    EXPECT_EQ(Form->PreviewEh1->ViewMode(), C.Mode);
    for (const Case& Other : Cases)
      EXPECT_EQ(Other.Item->Checked(), Other.Item == C.Item) << Other.Name;
  }
  Form->PreviewEh1->SetViewMode(vm75);
  EXPECT_TRUE(Form->mni75->Checked());
  EXPECT_FALSE(Form->mniWidth->Checked());
  EXPECT_EQ(Form->mniWidth->Caption(), GridLibLanguageConsts()->PreviewForm_MenuPageWidth());
}

// The virtual printer answers what its device can do, the families a page
// may use and the device by name from the printer it prints on; a device no
// printer has is refused and the one it had stays.
TEST_F(PrintPreview, DeviceCapabilitiesFontsAndNameComeFromItsPrinter)
{
  TPrinterPreview Preview;
  Preview.Printer()->SetFileName(PdfPath(QStringLiteral("preview-device.pdf")));
  EXPECT_TRUE(Preview.Capabilities().Contains(pcOrientation));
  const QStringList Fonts = Preview.Fonts();
  EXPECT_TRUE(Fonts.contains(QStringLiteral("Liberation Sans"))) << Fonts.join(u',').toStdString();

  TDeviceMode Mode;
  String Device, Driver = S("x"), Port = S("x");
  Preview.SetOrientation(poLandscape);
  Preview.GetPrinter(Device, Driver, Port, Mode);
  EXPECT_EQ(Device, S("PDF"));
  EXPECT_TRUE(Driver.isEmpty());
  EXPECT_TRUE(Port.isEmpty());
  EXPECT_EQ(Mode.Orientation, 2);

  const Integer Before = Preview.PrinterIndex();
  EXPECT_THROW(Preview.SetPrinter(S("Нет такого принтера"), String(), String(), Mode), EPrinter);
  EXPECT_EQ(Preview.PrinterIndex(), Before);
  EXPECT_EQ(Preview.Orientation(), poLandscape);

  // Without a device of any kind there is nothing it does itself.
  TPrinter Bare;
  if (Bare.Printers().isEmpty())
    EXPECT_TRUE(Bare.Capabilities().Empty());
}
