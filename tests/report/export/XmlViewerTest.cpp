// XmlViewerTest.cpp: the viewer of report XML documents, driven offscreen:
// paging keys, thumbnails, zoom, go to page, search, print to a file, and
// saving and loading through the file dialogs.
#include "report/engine/QRCtrls.h"
#include "report/export/QRExportFilters.h"
#include "report/export/QRXBrowser.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

#include "platform/gui/ComCtrls.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Grids.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ReaderTools.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Ten pages, each with its number; page 7 also holds the word searched for.
QByteArray QrxvTenPages()
{
  // The text comes from the export filter itself, so loading it also checks that the document
  // reads what the filter writes.
  TQRXDocumentFilter Filter{String()};
  Filter.FTitle = QStringLiteral("Сводка");
  Filter.Start(2100, 2970, nullptr);
  // This EndPage comes before the first NewPage. The loop then opens and closes each page itself,
  // and the tests rely on exactly ten pages coming out.
  Filter.EndPage();
  TFont F;
  F.SetName(QStringLiteral("Arial"));
  F.SetSize(14);
  for (int P = 1; P <= 10; ++P) {
    Filter.NewPage();
    Filter.TextOut(200, 200, &F, clWhite, taLeftJustify, QStringLiteral("Страница %1").arg(P));
    // The extra text stands lower and is written second, so the page number stays the first text
    // of page 7 as on the other pages.
    if (P == 7)
      Filter.TextOut(200, 2000, &F, clWhite, taLeftJustify, QStringLiteral("Иголка в стоге"));
    Filter.EndPage();
  }
  // The stream is read only after Finish, when the XML is complete. The cast relies on the filter
  // writing to a memory stream; with another kind it would give null.
  Filter.Finish();
  return dynamic_cast<TMemoryStream*>(Filter.Stream())->Bytes();
}

// Panel 0 shows the zoom, panel 1 the page and the page count, panel 2 the title of the document.
String QrxvPanel(TQRXStandardViewer* V, Integer I) { return V->StatusBar->Panels()->Items(I)->Text(); }

// The first text item of a page of the document.
QString QrxvFirstText(const TQRXDocument& Doc, int Page)
{
  // Page counts from 0, unlike the viewer's PageNumber, and must be a page the document has. Items
  // without text are passed over.
  for (const TQRXItem& I : Doc.Pages()[std::size_t(Page)].Items)
    if (!I.Text.isEmpty())
      return I.Text;
  return QString();
}

// Each test starts with the ten-page document loaded from XML text and shown in a viewer found
// through QRXViewers(), on page 1.
struct XmlViewerTest : gui_test::GuiTest {
  void SetUp() override
  {
    gui_test::GuiTest::SetUp();
    // Registered before ViewDocument, since the test names no viewer class when it shows the
    // document.
    RegisterQRXStandardViewer();
    Doc = std::make_unique<TQRXDocument>(nullptr);
    // Both are set before the viewer opens; the tests use its thumbnail grid and its list of
    // search results.
    Doc->Showthumbs = Doc->ShowSearch = true;
    ASSERT_TRUE(Doc->LoadXMLText(QrxvTenPages())) << Doc->LoadError().toStdString();
    Doc->ViewDocument(false);
    // back() on an empty list is undefined, so the test stops here if no viewer opened.
    ASSERT_FALSE(QRXViewers().empty());
    V = QRXViewers().back();
  }
  void TearDown() override
  {
    // Viewers go before the document they show. The loop takes the whole list, so a viewer left
    // open by a test that stopped early goes too.
    for (TQRXStandardViewer* W : QRXViewers())
      delete W;
    Doc.reset();
    gui_test::GuiTest::TearDown();
  }
  std::unique_ptr<TQRXDocument> Doc;
  // A plain pointer into the list of open viewers; TearDown deletes the viewer.
  TQRXStandardViewer* V = nullptr;
  // Holds the printed and saved files; QTemporaryDir removes them with the fixture.
  QTemporaryDir Dir;
};

} // namespace

TEST_F(XmlViewerTest, TextsAreRussian)
{
  EXPECT_EQ(V->Caption(), QStringLiteral("Предварительный просмотр : Сводка"));
  // The ampersand is part of the caption: it marks the access key.
  EXPECT_EQ(V->ExitButton->Caption(), QStringLiteral("&Закрыть"));
  EXPECT_EQ(V->TabThumbs->Caption(), QStringLiteral("Миниатюры"));
  EXPECT_EQ(V->TabSearchResult->Caption(), QStringLiteral("Результаты поиска"));
  EXPECT_EQ(V->GroupBox1->Caption(), QStringLiteral("Текст для поиска"));
  // Controls of different classes share one table through TControl, and the control's name in the
  // message tells which hint was wrong.
  const std::pair<TControl*, const char*> Hints[] = {
    {V->ZoomFit, "Страница целиком"}, {V->ZoomToWidth, "По ширине страницы"},
    {V->Zoom100, "Натуральный размер (100%)"}, {V->FirstPage, "Первая страница"},
    {V->nextpage, "Следующая страница"}, {V->PreviousPage, "Предыдущая страница"},
    {V->LastPage, "Последняя страница"}, {V->GotoPageButton, "Перейти к странице"},
    {V->FindButton, "Поиск текста"}, {V->PrintSetup, "Настройка принтера"}, {V->Print, "Печатать"},
    {V->SaveReport, "Сохранить отчет"}, {V->LoadReport, "Открыть отчет"},
    {V->ExitButton, "Закрыть окно предварительного просмотра"}, {V->cancelbutton, "Прервать построение отчета"},
    {V->copybutton, "Копировать страницу в буфер обмена"}};
  for (const auto& [C, Hint] : Hints)
    EXPECT_EQ(C->Hint(), QString::fromUtf8(Hint)) << C->Name().toStdString();
  // The dialog is freed at the end of the test body, while the viewer given to its constructor
  // still exists.
  const std::unique_ptr<TQRXSearchDlg> Dlg(new TQRXSearchDlg(V));
  EXPECT_EQ(Dlg->Caption(), QStringLiteral("Поиск текста"));
  EXPECT_EQ(Dlg->Label1->Caption(), QStringLiteral("Искать:"));
  EXPECT_EQ(Dlg->CheckBox1->Caption(), QStringLiteral("С учетом регистра"));
  EXPECT_EQ(Dlg->SpeedButton2->Caption(), QStringLiteral("Найти"));
  EXPECT_EQ(Dlg->SpeedButton1->Caption(), QStringLiteral("Отмена"));
  // the viewer before any document, and the save dialog's kinds of file
  TQRXStandardViewer Empty(nullptr);
  EXPECT_EQ(Empty.Caption(), QStringLiteral("Просмотр документа отчета"));
  // With no document the page panel holds the bare word, without a number or a count.
  EXPECT_EQ(Empty.StatusBar->Panels()->Items(1)->Text(), QStringLiteral("Страница"));
  // The hook answers in place of the file dialog. Returning false stands for Cancel, so only the
  // offered file kinds are looked at here.
  const auto Old = SetFileDialogHook([&](TOpenDialog* D) {
    EXPECT_EQ(D->Filter, QStringLiteral("Документ отчета (*.qrx)|*.qrx|Документ HTML (*.htm)|*.htm;*.html|"
                                        "Документ PDF (*.pdf)|*.pdf"));
    return false;
  });
  // A mouse click at a point inside the button, so the event path is tested too, which a call of
  // Click() might not take.
  gui_test::Click(V->SaveReport, QPoint(10, 10));
  SetFileDialogHook(Old);
}

// Made by its own name, the viewer waits for a document with its commands
// off but Close; a finished document turns them on.
TEST_F(XmlViewerTest, CreatePreviewStartsWithItsCommandsOff)
{
  // Freed when the test body ends, before TearDown walks the list of open viewers.
  const std::unique_ptr<TQRXStandardViewer> W(TQRXStandardViewer::CreatePreview(nullptr));
  EXPECT_EQ(W->PageNumber, 1);
  EXPECT_FALSE(W->UseQRPrinterSetup);
  // ExitButton is left out because it must work from the start; it is checked on its own below.
  const std::vector<TControl*> Commands = {W->ZoomFit, W->ZoomToWidth, W->Zoom100, W->ZoomPickButton,
                                           W->FirstPage, W->PreviousPage, W->nextpage, W->LastPage,
                                           W->Print, W->PrintSetup, W->SaveReport, W->LoadReport,
                                           W->copybutton, W->cancelbutton};
  for (TControl* C : Commands)
    EXPECT_FALSE(C->Enabled()) << C->Name().toStdString();
  EXPECT_TRUE(W->ExitButton->Enabled());
  W->SetDocument(Doc.get());
  // With the report complete there is nothing left to cancel, so cancelbutton is the one command
  // of the list expected to stay off.
  W->ReportCompleted(Doc->Pagecount());
  for (TControl* C : Commands)
    EXPECT_EQ(C->Enabled(), C != W->cancelbutton) << C->Name().toStdString();
}

// UseQRPrinterSetup is kept for the caller and changes nothing: printing
// takes the document's own pages either way.
TEST_F(XmlViewerTest, UseQRPrinterSetupIsKeptAndNotApplied)
{
  // Both values must give the same ten-page file. Each round writes its own name, use0.pdf and
  // then use1.pdf, so the second cannot pass on the first one's output.
  for (const bool Use : {false, true}) {
    SCOPED_TRACE(Use);
    V->UseQRPrinterSetup = Use;
    V->PrintFileName = Dir.filePath(QStringLiteral("use%1.pdf").arg(int(Use)));
    gui_test::Click(V->Print, QPoint(10, 10));
    EXPECT_EQ(V->UseQRPrinterSetup, Use);
    const String Info = RunReader(QStringLiteral("pdfinfo"), {V->PrintFileName}).Out;
    // The line end after the number matters: without it a count of 100 would match as well.
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+10\\n")))) << Info.toStdString();
  }
}

TEST_F(XmlViewerTest, PagingKeysThumbnailsAndGoTo)
{
  EXPECT_EQ(QrxvPanel(V, 1), QStringLiteral("Страница 1 из 10"));
  EXPECT_EQ(QrxvPanel(V, 2), QStringLiteral("Сводка"));
  EXPECT_EQ(V->ThumbGrid->RowCount(), 10);
  EXPECT_TRUE(V->Print->Enabled());
  EXPECT_TRUE(V->SaveReport->Enabled());
  EXPECT_FALSE(V->Image1->Picture()->Graphic()->Empty());

  struct TKeyCase { int Key; Qt::KeyboardModifiers Mods; Integer Page; };
  // The cases form one walk, each starting where the last one ended: 1 to 10, held at 10, 9, 1, 2,
  // 10, 1, held at 1. Moving or removing a case changes the page expected from those after it.
  const TKeyCase Keys[] = {{Qt::Key_PageDown, Qt::ControlModifier, 10}, {Qt::Key_PageDown, Qt::NoModifier, 10},
                           {Qt::Key_PageUp, Qt::NoModifier, 9},         {Qt::Key_Home, Qt::NoModifier, 1},
                           {Qt::Key_PageDown, Qt::NoModifier, 2},       {Qt::Key_End, Qt::NoModifier, 10},
                           {Qt::Key_PageUp, Qt::ControlModifier, 1},    {Qt::Key_PageUp, Qt::NoModifier, 1}};
  for (const TKeyCase& K : Keys) {
    gui_test::Key(V, K.Key, K.Mods);
    EXPECT_EQ(V->PageNumber, K.Page) << K.Key;
    // The document counts its pages from 0 and the viewer from 1, and both must move together.
    EXPECT_EQ(Doc->CurrentPage(), K.Page - 1);
  }
  // A loaded document is complete: every thumbnail is drawn, the tenth too.
  EXPECT_FALSE(Doc->RenderThumbnail(9, TRect(0, 0, 100, 140))->Image().isNull());
  // Grid rows count from 0, so row 3 is the thumbnail of page 4.
  const TRect Cell = V->ThumbGrid->CellRect(0, 3);
  // A row without height would leave the click below with no cell to land on.
  ASSERT_GT(Cell.Height(), 0);
  gui_test::Click(V->ThumbGrid, QPoint(Cell.Left + 20, Cell.Top + 20));
  EXPECT_EQ(V->PageNumber, 4);
  EXPECT_EQ(QrxvPanel(V, 1), QStringLiteral("Страница 4 из 10"));

  // Only 7 is a page of the document. Zero, a word and a number past the end all lead to page 1;
  // 11 is not cut down to 10.
  std::vector<String> Answers = {QStringLiteral("7"), QStringLiteral("0"), QStringLiteral("abc"), QStringLiteral("11")};
  std::vector<Integer> Pages = {7, 1, 1, 1};
  for (std::size_t I = 0; I < Answers.size(); ++I) {
    // After the answer 0 the viewer is already on page 1, so it is moved to 5 first; otherwise the
    // answer "abc" could do nothing and still pass.
    if (I == 2)
      V->SelectPage(5);
    const auto Old = SetInputQueryHook([&](const String& Caption, const String& Prompt, String& Value) {
      EXPECT_EQ(Caption, QStringLiteral("Перейти к странице"));
      EXPECT_EQ(Prompt, QStringLiteral("Введите номер страницы"));
      Value = Answers[I];
      return true;
    });
    // The query runs inside this call, so the hook has to be in place before it.
    V->GotoPageButton->Click();
    SetInputQueryHook(Old);
    EXPECT_EQ(V->PageNumber, Pages[I]) << Answers[I].toStdString();
  }
}

TEST_F(XmlViewerTest, ZoomMenuAndFitting)
{
  // The width at opening is taken as that of 100%, which the last check of the test confirms.
  const Integer W100 = V->Image1->Width();
  TMenuItem* N130 = nullptr;
  // The item is looked up by its caption, so the order of the menu may change without breaking the
  // test.
  for (Integer I = 0; I < V->Zoommenu->Items()->Count(); ++I)
    if (V->Zoommenu->Items()->Items(I)->Caption() == QStringLiteral("130%"))
      N130 = V->Zoommenu->Items()->Items(I);
  ASSERT_TRUE(N130);
  N130->Click();
  EXPECT_DOUBLE_EQ(Doc->GetZoom(), 130);
  EXPECT_EQ(QrxvPanel(V, 0), QStringLiteral("Масштаб 130%"));
  // The width in pixels is rounded, hence the tolerance of 2.
  EXPECT_NEAR(V->Image1->Width(), W100 * 1.3, 2);
  V->ZoomToWidth->Click();
  EXPECT_EQ(V->ZoomState(), qrxZoomToWidth);
  // The fitted page is expected to be 25 pixels narrower than the client area of the scroll box.
  EXPECT_NEAR(V->Image1->Width(), V->ScrollBox1->ClientWidth() - 25, 2);
  V->Zoom100->Click();
  EXPECT_EQ(V->Image1->Width(), W100);
}

TEST_F(XmlViewerTest, SearchListsHitsAndOutlinesThem)
{
  // The second argument makes case matter. With false the lower-case word finds the capitalised
  // one; Search returns the number of hits and goes to the page of the hit.
  EXPECT_EQ(V->Search(QStringLiteral("иголка"), false), 1);
  EXPECT_EQ(V->PageNumber, 7);
  EXPECT_TRUE(V->SearchResultBox->Enabled());
  // An entry is the page number, counted from 1, and the whole text of the item, not just the word
  // found.
  EXPECT_EQ(V->SearchResultBox->Items()->Strings(0), QStringLiteral("7: Иголка в стоге"));
  // Counts strongly red pixels, each comparison adding 0 or 1. White fails on its green and black
  // on its red, so page and plain text add nothing.
  int Red = 0;
  const QImage& Shown = Doc->PageImage()->Image();
  for (int Y = 0; Y < Shown.height(); ++Y)
    for (int X = 0; X < Shown.width(); ++X)
      Red += qRed(Shown.pixel(X, Y)) > 200 && qGreen(Shown.pixel(X, Y)) < 60;
  EXPECT_GT(Red, 20);
  // The same word with case minded has no hit. The list then shows a message in place of an entry
  // and is switched off.
  EXPECT_EQ(V->Search(QStringLiteral("иголка"), true), 0);
  EXPECT_FALSE(V->SearchResultBox->Enabled());
  EXPECT_EQ(V->SearchResultBox->Items()->Strings(0), QStringLiteral("Текст не найден"));
  // One hit on each page, so hits are gathered from the whole document and not from the shown page
  // alone.
  EXPECT_EQ(V->Search(QStringLiteral("Страница"), true), 10);
}

TEST_F(XmlViewerTest, PrintsToAFileAndSavesThroughTheDialog)
{
  // With a file name set, Print writes a PDF there.
  V->PrintFileName = Dir.filePath(QStringLiteral("printed.pdf"));
  gui_test::Click(V->Print, QPoint(10, 10));
  const String Info = RunReader(QStringLiteral("pdfinfo"), {V->PrintFileName}).Out;
  EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+10\\n")))) << Info.toStdString();
  // The dash makes pdftotext write to its standard output, where RunReader picks the text up.
  const String Text = RunReader(QStringLiteral("pdftotext"), {V->PrintFileName, QStringLiteral("-")}).Out;
  EXPECT_TRUE(Text.contains(QStringLiteral("Иголка в стоге"))) << Text.toStdString();

  // No one takes the Save command: the file dialog asks, the file is written.
  for (const char* Name : {"saved.qrx", "saved.pdf", "saved.htm"}) {
    const String File = Dir.filePath(QString::fromLatin1(Name));
    const auto Old = SetFileDialogHook([&](TOpenDialog* D) {
      EXPECT_EQ(D->Title, QStringLiteral("Сохранить отчет"));
      // The hook sets only the name, no filter index, so the extension has to decide the format.
      D->FileName = File;
      return true;
    });
    gui_test::Click(V->SaveReport, QPoint(10, 10));
    SetFileDialogHook(Old);
    EXPECT_TRUE(QFile::exists(File)) << Name;
  }
  // The saved document is read back by a fresh object. The PDF is searched for its last page; the
  // HTML file is checked only for being there.
  TQRXDocument Back(nullptr);
  ASSERT_TRUE(Back.LoadFromFile(Dir.filePath(QStringLiteral("saved.qrx")))) << Back.LoadError().toStdString();
  EXPECT_EQ(Back.Pagecount(), 10);
  EXPECT_TRUE(RunReader(QStringLiteral("pdftotext"), {Dir.filePath(QStringLiteral("saved.pdf")), QStringLiteral("-")})
                .Out.contains(QStringLiteral("Страница 10")));

  // A damaged file offered to Load is refused aloud; the shown document stays.
  const String Bad = Dir.filePath(QStringLiteral("bad.qrx"));
  QFile B(Bad);
  ASSERT_TRUE(B.open(QIODevice::WriteOnly));
  // The XML breaks off inside the first page, with Page, Header and QXDocument still open.
  B.write("<?xml version=\"1.0\"?><QXDocument><Header Pagewidth=\"210\" Pageheight=\"297\"><Page>");
  // Closed before loading, so that the bytes are in the file and not in the buffer of B.
  B.close();
  // Records message boxes up to the end of the test, so the count goes from one request here to
  // two after the second refusal.
  gui_test::MessageBoxRecorder Boxes;
  const auto Old = SetFileDialogHook([&](TOpenDialog* D) {
    EXPECT_EQ(D, V->Open1);
    EXPECT_EQ(D->Filter, QStringLiteral("Файлы XML и QRX|*.xml;*.qrx"));
    D->FileName = Bad;
    return true;
  });
  gui_test::Click(V->LoadReport, QPoint(10, 10));
  SetFileDialogHook(Old);
  ASSERT_EQ(Boxes.Requests.size(), 1u);
  EXPECT_TRUE(Boxes.Requests[0].Text.contains(QStringLiteral("bad.qrx"))) << Boxes.Requests[0].Text.toStdString();
  EXPECT_EQ(V->Document(), Doc.get());
  EXPECT_TRUE(QrxvPanel(V, 1).endsWith(QStringLiteral("из 10")));

  // Opened straight from the file: said aloud, and no viewer shows half a document.
  TQRXDocument Other(nullptr);
  // The fixture's viewer is already open, so the number is compared with this one and not with
  // zero.
  const std::size_t Open = QRXViewers().size();
  EXPECT_FALSE(Other.LoadAndViewXML(Bad, nullptr, false));
  ASSERT_EQ(Boxes.Requests.size(), 2u);
  EXPECT_TRUE(Boxes.Requests[1].Text.contains(QStringLiteral("bad.qrx"))) << Boxes.Requests[1].Text.toStdString();
  EXPECT_EQ(QRXViewers().size(), Open);
}

// A report shows itself in the viewer through PreviewXML: its pages, its
// printer setup kept in the report's settings, the chosen range printed.
TEST_F(XmlViewerTest, ReportPreviewedAsDocumentWithItsPrinterSetup)
{
  RegisterQRCtrlsClasses();
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  // Owns the query, the report and the field. Declared after Db, it is destroyed first, while the
  // connection still exists.
  TComponent Form(nullptr);
  auto* Query = new TADOQuery(&Form);
  Query->SetName(QStringLiteral("Parts"));
  Query->SetConnection(&Db);
  // The numbered rows make each text unique, and 120 of them must fill at least three pages for
  // the range 2 to 3 used below.
  Query->SQL()->SetText(QStringLiteral("select n, 'Деталь ' || n as name from generate_series(1, 120) n order by n"));
  Query->Open();
  auto* Report = new TQRReport(&Form);
  Report->SetName(QStringLiteral("PartList"));
  Report->SetReportTitle(QStringLiteral("Детали"));
  Report->SetDataSet(Query);
  Report->SetPrevInitialZoom(qrZoomToWidth);
  TQRBand* Detail = Report->CreateBand(rbDetail);
  Detail->Size()->SetHeight(8);
  auto* Name = new TQRDBText(&Form);
  Name->SetParent(Detail);
  Name->SetDataSet(Query);
  Name->SetDataField(QStringLiteral("name"));
  // Gathers the viewer events the report passes on; their order is compared at the end.
  std::vector<TPrevEventType> Heard;
  Report->OnPrevXEvent = [&](TObject*, TPrevEventType T, const String&, const String&, Integer) { Heard.push_back(T); };

  const std::size_t Before = QRXViewers().size();
  Report->PreviewXML(false);
  ASSERT_EQ(QRXViewers().size(), Before + 1);
  TQRXStandardViewer* W = QRXViewers().back();
  TQRXDocument* Shown = W->Document();
  ASSERT_NE(Shown, nullptr);
  EXPECT_EQ(Shown->Owner(), Report) << "the report owns its document";
  const Integer Pages = Shown->Pagecount();
  ASSERT_GE(Pages, 3);
  EXPECT_EQ(QrxvPanel(W, 1), QStringLiteral("Страница 1 из %1").arg(Pages));
  EXPECT_EQ(W->ZoomState(), qrxZoomToWidth);
  // The last row is the only one to contain this text, while "Деталь 12" would be found in two
  // rows. Its hit must lead to the last page.
  EXPECT_EQ(W->Search(QStringLiteral("Деталь 120"), true), 1);
  EXPECT_EQ(W->PageNumber, Pages);

  // Cancelled: the viewer says so in its Tag and nothing changes.
  auto Old = SetPrintDialogHook([](TPrintDialogData&) { return false; });
  gui_test::Click(W->PrintSetup, QPoint(10, 10));
  EXPECT_EQ(W->Tag(), 1);
  // Zero is the value before any setup, so the cancelled dialog has stored nothing.
  EXPECT_EQ(Report->PrinterSettings()->FirstPage, 0);
  // The hook returned by this call is the refusing one and is dropped; Old still holds the one
  // from before the test, which is put back afterwards.
  SetPrintDialogHook([Pages](TPrintDialogData& D) {
    EXPECT_EQ(D.MaxPage, Pages);
    D.PrintRange = prPageNums;
    D.FromPage = 2;
    D.ToPage = 3;
    D.Copies = 2;
    D.Collate = true;
    return true;
  });
  gui_test::Click(W->PrintSetup, QPoint(10, 10));
  SetPrintDialogHook(Old);
  EXPECT_EQ(W->Tag(), 0);
  EXPECT_EQ(Report->PrinterSettings()->FirstPage, 2);
  EXPECT_EQ(Report->PrinterSettings()->LastPage, 3);
  EXPECT_EQ(Report->PrinterSettings()->Copies, 2);
  EXPECT_EQ(Report->PrinterSettings()->Collate, 1);

  W->PrintFileName = Dir.filePath(QStringLiteral("range.pdf"));
  gui_test::Click(W->Print, QPoint(10, 10));
  const String Info = RunReader(QStringLiteral("pdfinfo"), {W->PrintFileName}).Out;
  // Pages 2 to 3 make two pages. The two copies asked for do not double the pages in the file.
  EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << Info.toStdString();
  const String Text = RunReader(QStringLiteral("pdftotext"), {W->PrintFileName, QStringLiteral("-")}).Out;
  // Indexes 1 and 0 are pages 2 and 1.
  const QString FirstOfPage2 = QrxvFirstText(*Shown, 1), FirstOfPage1 = QrxvFirstText(*Shown, 0);
  EXPECT_TRUE(Text.contains(FirstOfPage2)) << FirstOfPage2.toStdString() << "\n" << Text.toStdString();
  // The line end keeps a short text from matching a longer one: "Деталь 1" alone is also the start
  // of "Деталь 100".
  EXPECT_FALSE(Text.contains(FirstOfPage1 + QLatin1Char('\n'))) << "page 1 is left out";
  // The cancelled setup is reported like the accepted one, hence two setup events before the
  // print.
  EXPECT_EQ(Heard, (std::vector<TPrevEventType>{etPrintSetup, etPrintSetup, etPrintButton}));
  // The viewer must go before Form, which takes the report and its document with it. TearDown
  // would come too late, after the locals of this body.
  delete W;
}
