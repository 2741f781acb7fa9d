// XmlDocumentTest.cpp: reports written as report XML documents, read back,
// rendered, searched and converted; checked with xmllint, qpdf and poppler.
#include "report/export/QRExportFilters.h"
#include "report/export/QRPDFFilt.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/engine/QRRichText.h"

#include "platform/data/ADODB.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/TypInfo.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ExportReportRig.h"
#include "tests/report/export/ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

String QrxWrite(const QTemporaryDir& Dir, const char* Name, const QByteArray& Bytes)
{
  const String File = Dir.filePath(QString::fromLatin1(Name));
  QFile F(File);
  F.open(QIODevice::WriteOnly);
  F.write(Bytes);
  return File;
}

void QrxExpectValid(const String& File)
{
  const TReaderRun V = RunReader(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--valid"), File});
  EXPECT_EQ(V.Exit, 0) << V.Err.toStdString();
  EXPECT_TRUE(V.Err.isEmpty()) << V.Err.toStdString();
}

int QrxDark(const QImage& I, const QRect& R)
{
  int N = 0;
  for (int Y = std::max(0, R.top()); Y <= std::min(I.height() - 1, R.bottom()); ++Y)
    for (int X = std::max(0, R.left()); X <= std::min(I.width() - 1, R.right()); ++X)
      N += qGray(I.pixel(X, Y)) < 160;
  return N;
}

// A sheet over a real query: a title with markup characters and Cyrillic,
// shapes, a two-colour picture, and per row a name and a right-aligned
// amount; 80 rows take three pages.
struct TQrxRig : TExportReportRig {
  explicit TQrxRig(int Rows = 80)
    : TExportReportRig(QStringLiteral("select n, 'Деталь <' || n || '> & \"Ко\"' as name, "
                                      "(n * 1234.5)::numeric(12,2) as amount from generate_series(1, %1) n order by n")
                           .arg(Rows))
  {
    Title = Report->CreateBand(rbTitle);
    Title->Size()->SetHeight(30);
    Caption = new TQRLabel(Form.get());
    Caption->SetName(QStringLiteral("Caption"));
    Caption->SetParent(Title);
    Caption->Font()->SetName(QStringLiteral("Arial"));
    Caption->Font()->SetSize(14);
    Caption->Size()->SetLeft(0);
    Caption->Size()->SetTop(0);
    Caption->SetCaption(QStringLiteral("Ведомость №3 <цех> & \"склад\""));
    auto Shape = [&](TQRShapeType T, Extended Left) {
      auto* S = new TQRShape(Form.get());
      S->SetParent(Title);
      S->SetShape(T);
      S->Size()->SetLeft(Left);
      S->Size()->SetTop(12);
      S->Size()->SetWidth(20);
      S->Size()->SetHeight(12);
      S->Pen()->SetWidth(2);
      return S;
    };
    Shape(qrsRectangle, 0);
    Shape(qrsCircle, 25)->Brush()->SetColor(clBlue);
    Shape(qrsRoundRect, 50);
    Shape(qrsTopAndBottom, 75);
    auto* I = new TQRImage(Form.get());
    I->SetName(QStringLiteral("Logo"));
    I->SetParent(Title);
    I->Size()->SetLeft(150);
    I->Size()->SetTop(12);
    I->Size()->SetWidth(20);
    I->Size()->SetHeight(10);
    TBitmap* B = I->Picture()->Bitmap();
    B->SetSize(40, 20);
    B->Canvas()->Brush()->SetColor(clRed);
    B->Canvas()->FillRect(TRect(0, 0, 20, 20));
    B->Canvas()->Brush()->SetColor(clLime);
    B->Canvas()->FillRect(TRect(20, 0, 40, 20));
    I->SetStretch(true);
    Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(8);
    Field(0, 90, "name");
    Field(130, 50, "amount")->SetAlignment(taRightJustify);
  }


  String Export(const char* Name)
  {
    const String File = Dir.filePath(QString::fromLatin1(Name));
    TQRXDocumentFilter Filter(File);
    Report->ExportToFilter(&Filter);
    return File;
  }
};

// A document of one page made by the filter alone, without a report.
QByteArray QrxOnePage(const std::function<void(TQRXDocumentFilter&)>& Items)
{
  TQRXDocumentFilter Filter{String()};
  Filter.Start(2100, 2970, nullptr);
  Filter.EndPage();   // the one before the first page
  Filter.NewPage();
  Items(Filter);
  Filter.EndPage();
  Filter.Finish();
  auto* S = dynamic_cast<TMemoryStream*>(Filter.Stream());
  return S ? S->Bytes() : QByteArray();
}

std::vector<String> QrxTexts(const TQRXDocument& Doc, int Page)
{
  std::vector<String> T;
  for (const TQRXItem& It : Doc.Pages()[std::size_t(Page)].Items)
    if (It.Attr(QStringLiteral("Type")) == QStringLiteral("Text"))
      T.push_back(It.Text);
  return T;
}

} // namespace

// The report's run: valid against its own DTD, every page and text back in
// order, and each page drawn as the report drew it, picture included.
TEST(XmlDocument, ReportRunReadsBackAndRendersLikeItsPages)
{
  TQrxRig Rig;
  Rig.Report->Prepare();
  TQRPrinter& Job = *Rig.Report->QRPrinter();
  ASSERT_EQ(Job.PageCount(), 3);
  const auto Stored = DumpPages(Job);

  const String File = Rig.Export("sheet.qrx");
  QrxExpectValid(File);
  QFile Raw(File);
  ASSERT_TRUE(Raw.open(QIODevice::ReadOnly));
  const QByteArray Bytes = Raw.readAll();
  EXPECT_TRUE(Bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  EXPECT_TRUE(Bytes.contains("&lt;цех&gt; &amp; \"склад\""));
  EXPECT_TRUE(GetClass(QStringLiteral("TQRXDocumentFilter")) != nullptr);

  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(File)) << Doc.LoadError().toStdString();
  ASSERT_EQ(Doc.Pagecount(), 3);
  EXPECT_NEAR(Doc.Pagewidth(), 210, 0.01);
  EXPECT_NEAR(Doc.Pageheight(), 297, 0.01);
  for (int P = 0; P < 3; ++P) {
    std::vector<String> Want;
    for (const TPageText& T : Stored[std::size_t(P)])
      Want.push_back(String::fromStdString(T.Text));
    EXPECT_EQ(QrxTexts(Doc, P), Want) << "page " << P + 1;
  }
  // The caption carries its control's name: the text came as a full record.
  bool Named = false;
  for (const TQRXItem& It : Doc.Pages()[0].Items)
    Named |= It.Attr(QStringLiteral("CID")) == QStringLiteral("Caption");
  EXPECT_TRUE(Named);

  for (int P = 1; P <= 3; ++P) {
    const QImage Mine = StoredPageImage(Job, P);
    ASSERT_FALSE(Mine.isNull());
    const QImage Drawn = Doc.RenderPageImage(P - 1, 100)->Image().convertToFormat(QImage::Format_RGB32).scaled(Mine.size());
    if (const QByteArray Out = qgetenv("VELMORA_TEST_OUTPUT"); !Out.isEmpty()) {
      QDir().mkpath(QString::fromLocal8Bit(Out));
      Drawn.save(QString::fromLocal8Bit(Out) + QStringLiteral("/qrx-page%1-rendered.png").arg(P));
      Mine.save(QString::fromLocal8Bit(Out) + QStringLiteral("/qrx-page%1-report.png").arg(P));
    }
    EXPECT_LT(InkMismatch(Mine, Drawn, 8), 0.12) << "page " << P;
  }
  // The picture: left half red, right half green, where the report put it.
  const QImage Page1 = Doc.RenderPageImage(0, 100)->Image();
  const double L = Rig.Report->Page()->LeftMargin(), T = Rig.Report->Page()->TopMargin();
  const auto At = [&](double Xmm, double Ymm) { return Page1.pixel(int(Xmm * 96 / 25.4), int(Ymm * 96 / 25.4)); };
  EXPECT_GT(qRed(At(L + 155, T + 17)), 200);
  EXPECT_LT(qGreen(At(L + 155, T + 17)), 60);
  EXPECT_GT(qGreen(At(L + 165, T + 17)), 200);
  EXPECT_LT(qRed(At(L + 165, T + 17)), 60);
}

// Texts that data can hold come back as they were; characters XML cannot
// carry come back as U+FFFD, and the file stays valid.
TEST(XmlDocument, TextCasesStayWellFormed)
{
  struct TCase {
    const char* Name;
    String Text;
    String Font;
    String Back;
  };
  const std::vector<TCase> Cases = {
    {"markup", QStringLiteral("a < b && c > d"), QStringLiteral("Arial"), QStringLiteral("a < b && c > d")},
    {"quotes", QStringLiteral("\"q\" 'a'"), QStringLiteral("Arial"), QStringLiteral("\"q\" 'a'")},
    {"cyrillic", QStringLiteral("Счёт № 5 — ёжик"), QStringLiteral("Arial"), QStringLiteral("Счёт № 5 — ёжик")},
    {"control characters", QStringLiteral("x\x01y\x0Bz\x1F!"), QStringLiteral("Arial"),
     QStringLiteral("x\uFFFDy\uFFFDz\uFFFD!")},
    {"tab kept", QStringLiteral("a\tb"), QStringLiteral("Arial"), QStringLiteral("a\tb")},
    {"font name with markup", QStringLiteral("t"), QStringLiteral("A\"<&>'\x02"), QStringLiteral("t")},
    {"lone surrogate", QString(QChar(0xD800)) + QStringLiteral("ok"), QStringLiteral("Arial"), QString(QChar(0xFFFD)) + QStringLiteral("ok")},
  };
  QTemporaryDir Dir;
  for (const TCase& C : Cases) {
    TFont F;
    F.SetName(C.Font);
    F.SetSize(11);
    const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) { W.TextOut(100, 200, &F, clWhite, taLeftJustify, C.Text); });
    QrxExpectValid(QrxWrite(Dir, "case.qrx", Bytes));
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadXMLText(Bytes)) << C.Name << ": " << Doc.LoadError().toStdString();
    ASSERT_EQ(Doc.Pagecount(), 1) << C.Name;
    ASSERT_EQ(Doc.Pages()[0].Items.size(), 1u) << C.Name;
    const TQRXItem& It = Doc.Pages()[0].Items[0];
    EXPECT_EQ(It.Text, C.Back) << C.Name;
    EXPECT_EQ(It.Attr(QStringLiteral("X")), QStringLiteral("10.00")) << C.Name;
  }
}

// Every shape the writer can write is drawn where it stands.
TEST(XmlDocument, EveryShapeIsDrawn)
{
  const std::vector<std::pair<const char*, TQRShapeType>> Shapes = {
    {"rectangle", qrsRectangle},       {"circle", qrsCircle},         {"vertical line", qrsVertLine},
    {"horizontal line", qrsHorLine},   {"top and bottom", qrsTopAndBottom}, {"right and left", qrsRightAndLeft},
    {"rounded rectangle", qrsRoundRect}, {"left diagonal", qrsLeftDiagonal}, {"right diagonal", qrsRightDiagonal},
  };
  for (const auto& [Name, Type] : Shapes) {
    TQRShape S(nullptr);
    S.SetShape(Type);
    S.SetBounds(0, 0, 76, 38);   // 20 x 10 mm on a 96-dpi screen
    S.Pen()->SetWidth(2);
    // Offsets in 96-dpi pixels: 40 mm, 50 mm.
    const QByteArray Bytes =
      QrxOnePage([&](TQRXDocumentFilter& W) { W.AcceptGraphic(40 * 96 / 25.4, 50 * 96 / 25.4, &S); });
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadXMLText(Bytes)) << Name;
    const QImage I = Doc.RenderPageImage(0, 100)->Image();
    const auto Px = [](double Mm) { return int(Mm * 96 / 25.4); };
    const QRect Box(QPoint(Px(40) - 2, Px(50) - 2), QPoint(Px(60) + 2, Px(60) + 2));
    EXPECT_GT(QrxDark(I, Box), 20) << Name;
    EXPECT_EQ(QrxDark(I, QRect(0, 0, I.width(), I.height())) - QrxDark(I, Box), 0) << Name << ": ink off the shape";
  }
}

// Numbers are written with "." whatever the locale, and read with "." or ",".
TEST(XmlDocument, NumbersIgnoreTheLocale)
{
  const char* Old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string Saved = Old ? Old : "C";
  std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  const QLocale SavedQt;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  TFont F;
  F.SetName(QStringLiteral("Arial"));
  const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) { W.TextOut(125, 333, &F, clWhite, taLeftJustify, QStringLiteral("x")); });
  std::setlocale(LC_NUMERIC, Saved.c_str());
  QLocale::setDefault(SavedQt);
  EXPECT_TRUE(Bytes.contains("Pagewidth=\"210.00\" Pageheight=\"297.00\"")) << Bytes.left(3000).constData();
  EXPECT_TRUE(Bytes.contains("X=\"12.50\" Y=\"33.30\""));
  // An older document written with commas reads to the same place.
  QByteArray Comma = Bytes;
  Comma.replace("X=\"12.50\" Y=\"33.30\"", "X=\"12,50\" Y=\"33,30\"").replace("Pagewidth=\"210.00\"", "Pagewidth=\"210,00\"");
  TQRXDocument A(nullptr), B(nullptr);
  ASSERT_TRUE(A.LoadXMLText(Bytes));
  ASSERT_TRUE(B.LoadXMLText(Comma)) << B.LoadError().toStdString();
  EXPECT_NEAR(B.Pagewidth(), 210, 1e-9);
  EXPECT_EQ(A.RenderPageImage(0, 100)->Image(), B.RenderPageImage(0, 100)->Image());
}

// A damaged or foreign file is refused with a message, and the document
// loaded before stays whole.
TEST(XmlDocument, DamagedAndForeignFilesAreRefused)
{
  TFont F;
  F.SetName(QStringLiteral("Arial"));
  const QByteArray Good = QrxOnePage([&](TQRXDocumentFilter& W) { W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("kept")); });
  // Without the document type no default stands in for a missing size.
  const QByteArray NoHeight("<QXDocument><Header Pagewidth=\"210\"></Header></QXDocument>");
  QByteArray BadWidth = Good;
  BadWidth.replace("Pagewidth=\"210.00\"", "Pagewidth=\"abc\"");
  QByteArray HugeWidth = Good;
  HugeWidth.replace("Pagewidth=\"210.00\"", "Pagewidth=\"1e300\"");
  QByteArray TinyWidth = Good;
  TinyWidth.replace("Pagewidth=\"210.00\"", "Pagewidth=\"0.0010\"");
  QByteArray Nested = Good;
  Nested.replace("kept", "<b>kept</b>");
  const std::vector<std::tuple<const char*, QByteArray, const char*>> Cases = {
    {"empty", QByteArray(), "empty"},
    {"not XML", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), "line"},
    {"truncated", Good.left(Good.size() / 2 + 7), "line"},
    {"foreign XML", QByteArray("<?xml version=\"1.0\"?><html><body>x</body></html>"), "not a report XML document"},
    {"no page height", NoHeight, "page height missing"},
    {"page width not a number", BadWidth, "page width"},
    {"page width out of range", HugeWidth, "page width"},
    {"page width under a millimetre", TinyWidth, "page width"},
    {"element inside an item", Nested, "unexpected element"},
  };
  for (const auto& [Name, Bytes, Says] : Cases) {
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadXMLText(Good));
    EXPECT_FALSE(Doc.LoadXMLText(Bytes)) << Name;
    EXPECT_TRUE(Doc.LoadError().contains(QString::fromLatin1(Says))) << Name << ": " << Doc.LoadError().toStdString();
    ASSERT_EQ(Doc.Pagecount(), 1) << Name;
    EXPECT_EQ(QrxTexts(Doc, 0), std::vector<String>{QStringLiteral("kept")}) << Name;
  }
  // A damaged picture is left out; the rest of the page is drawn.
  QByteArray BadPicture = Good;
  BadPicture.replace("</Page>", "<Item Type=\"Image\" X=\"10\" Y=\"10\" Width=\"4\" Height=\"4\" LY=\"1\" XS=\"1\" "
                                "YS=\"1\" Cmp=\"lzw\">0FFFFFFF00</Item>\r\n</Page>");
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(BadPicture)) << Doc.LoadError().toStdString();
  EXPECT_FALSE(Doc.RenderPageImage(0, 100)->Image().isNull());
  // A missing file says so, with its name.
  EXPECT_FALSE(Doc.LoadFromFile(QStringLiteral("/nonexistent/dir/x.qrx")));
  EXPECT_TRUE(Doc.LoadError().contains(QStringLiteral("x.qrx")));
}

// Pages streamed one by one into a document, and two reports run into one
// document: every page there once, numbered, and the result valid.
TEST(XmlDocument, StreamedAndConcatenatedRuns)
{
  TQrxRig Rig;
  TQRXDocument Streamed(nullptr);
  Streamed.ViewReport(Rig.Report);   // no viewer installed: the pages only
  EXPECT_TRUE(Streamed.DisplayFinished());
  ASSERT_EQ(Streamed.Pagecount(), 3);
  EXPECT_NEAR(Streamed.Pagewidth(), 210, 0.01);
  for (int P = 0; P < 3; ++P)
    EXPECT_EQ(Streamed.Pages()[std::size_t(P)].Number, QString::number(P + 1));
  const String Saved = Rig.Dir.filePath(QStringLiteral("streamed.qrx"));
  Streamed.SaveToFile(Saved);
  QrxExpectValid(Saved);
  TQRXDocument Again(nullptr);
  ASSERT_TRUE(Again.LoadFromFile(Saved)) << Again.LoadError().toStdString();
  for (int P = 0; P < 3; ++P)
    EXPECT_EQ(QrxTexts(Again, P), QrxTexts(Streamed, P));
  EXPECT_EQ(Again.RenderPageImage(1, 100)->Image(), Streamed.RenderPageImage(1, 100)->Image());

  const String Both = Rig.Dir.filePath(QStringLiteral("both.qrx"));
  {
    TQRXDocumentFilter Filter(Both);
    Filter.FConcatenating = true;
    Rig.Report->ExportToFilter(&Filter);
    EXPECT_FALSE(QFile::exists(Both));   // nothing written while concatenating
    Rig.Report->ExportToFilter(&Filter);
    Filter.EndConcat();
  }
  QrxExpectValid(Both);
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(Both)) << Doc.LoadError().toStdString();
  ASSERT_EQ(Doc.Pagecount(), 6);
  EXPECT_EQ(Doc.Pages()[5].Number, QStringLiteral("6"));
  EXPECT_EQ(QrxTexts(Doc, 3), QrxTexts(Doc, 0));
}

// A run with no page closes no page it did not open.
TEST(XmlDocument, NoPageIsStillValid)
{
  QTemporaryDir Dir;
  TQRXDocumentFilter Filter{String()};
  Filter.Start(2100, 2970, nullptr);
  Filter.EndPage();
  Filter.Finish();
  const QByteArray Bytes = dynamic_cast<TMemoryStream*>(Filter.Stream())->Bytes();
  EXPECT_FALSE(Bytes.contains("</Page>"));
  QrxExpectValid(QrxWrite(Dir, "none.qrx", Bytes));
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(Bytes));
  EXPECT_EQ(Doc.Pagecount(), 0);
  EXPECT_TRUE(Doc.RenderPageImage(0, 100)->Image().isNull());
}

// Search over the text index, with and without case.
TEST(XmlDocument, SearchFindsTextsByCase)
{
  TFont F;
  F.SetName(QStringLiteral("Arial"));
  const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) {
    W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("xABCx"));
    W.TextOut(100, 200, &F, clWhite, taLeftJustify, QStringLiteral("Ёлка и ёлочка"));
  });
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(Bytes));
  Doc.MakeTextIndex();
  const std::vector<std::tuple<String, bool, int>> Cases = {
    {QStringLiteral("abc"), false, 1}, {QStringLiteral("abc"), true, 0}, {QStringLiteral("ABC"), true, 1},
    {QStringLiteral("ёлк"), false, 1}, {QStringLiteral("ЁЛ"), false, 1}, {QStringLiteral("nothing"), false, 0},
  };
  for (const auto& [Text, Case, Hits] : Cases) {
    std::vector<std::pair<String, const TPageItem*>> Found;
    Doc.FindText(Text, Case, Found);
    EXPECT_EQ(int(Found.size()), Hits) << Text.toStdString() << " case " << Case;
    for (const auto& [T, Item] : Found)
      EXPECT_EQ(Item->DBRecord, 0);
  }
  // A hit is outlined in red when the page is drawn.
  const QImage Plain = Doc.RenderPageImage(0, 100)->Image();
  Doc.SetSearchText(QStringLiteral("abc"));
  const QImage Marked = Doc.RenderPageImage(0, 100)->Image();
  int Red = 0;
  for (int Y = 0; Y < Marked.height(); ++Y)
    for (int X = 0; X < Marked.width(); ++X)
      Red += qRed(Marked.pixel(X, Y)) > 200 && qGreen(Marked.pixel(X, Y)) < 60 && Plain.pixel(X, Y) != Marked.pixel(X, Y);
  EXPECT_GT(Red, 20);
}

// Asked for its connection dialog, a document shows nothing and keeps what
// it read.
TEST(XmlDocument, ShowConnectionDlgLeavesTheDocument)
{
  TFont F;
  F.SetName(QStringLiteral("Arial"));
  const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) {
    W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("Цех 3"));
  });
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(Bytes));
  const QImage Before = Doc.RenderPageImage(0, 100)->Image();
  Doc.ShowConnectionDlg();
  EXPECT_EQ(Doc.Pagecount(), 1);
  EXPECT_EQ(Doc.RenderPageImage(0, 100)->Image(), Before);
}

// HTML: well-formed (read as XML by libxml2), UTF-8 as declared, texts
// escaped, the picture beside the file; PDF: clean for qpdf, every text
// (Cyrillic too) back from pdftotext, pages kept.
TEST(XmlDocument, ConvertsToHtmlAndPdf)
{
  TQrxRig Rig(40);
  const String File = Rig.Export("sheet.qrx");
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(File)) << Doc.LoadError().toStdString();
  ASSERT_GE(Doc.Pagecount(), 2);

  const String Html = Rig.Dir.filePath(QStringLiteral("my.reports/out.htm"));
  QDir(Rig.Dir.path()).mkpath(QStringLiteral("my.reports"));
  Doc.SaveAsHTMLFile(Html);
  const TReaderRun Lint = RunReader(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Html});
  EXPECT_EQ(Lint.Exit, 0);
  EXPECT_TRUE(Lint.Err.isEmpty()) << Lint.Err.toStdString();
  QFile H(Html);
  ASSERT_TRUE(H.open(QIODevice::ReadOnly));
  const String Text = String::fromUtf8(H.readAll());
  EXPECT_TRUE(Text.contains(QStringLiteral("<meta charset=\"utf-8\"/>")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Ведомость №3 &lt;цех&gt; &amp; \"склад\"")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Деталь &lt;40&gt;")));
  EXPECT_TRUE(Text.contains(QStringLiteral("<ellipse")));
  const QRegularExpressionMatch Src = QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(Text);
  ASSERT_TRUE(Src.hasMatch());
  const QImage Pic(QFileInfo(Html).absoluteDir().filePath(Src.captured(1)));
  ASSERT_FALSE(Pic.isNull());
  EXPECT_GT(qRed(Pic.pixel(2, 2)), 200);
  EXPECT_GT(qGreen(Pic.pixel(Pic.width() - 3, 2)), 200);

  const String Pdf = Rig.Dir.filePath(QStringLiteral("sheet.pdf"));
  Doc.SaveAsPDFFile(Pdf);
  const TReaderRun Check = RunReader(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf});
  EXPECT_EQ(Check.Exit, 0) << Check.Out.toStdString() << Check.Err.toStdString();
  const TReaderRun Info = RunReader(QStringLiteral("pdfinfo"), {Pdf});
  EXPECT_TRUE(Info.Out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(Doc.Pagecount()))))
    << Info.Out.toStdString();
  EXPECT_TRUE(Info.Out.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.\\d* x 841\\.\\d*"))))
    << Info.Out.toStdString();
  const TReaderRun Words = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Ведомость №3 <цех> & \"склад\""))) << Words.Out.left(400).toStdString();
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Деталь <40> & \"Ко\""))) << Words.Out.toStdString();
  // The picture keeps its colours in the PDF too.
  const QImage Poppler = PdfPageImage(Pdf, 1, 96, Rig.Dir.filePath(QStringLiteral("pp")));
  ASSERT_FALSE(Poppler.isNull());
  const QImage Own = Doc.RenderPageImage(0, 100)->Image().convertToFormat(QImage::Format_RGB32);
  if (const QByteArray Out = qgetenv("VELMORA_TEST_OUTPUT"); !Out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(Out));
    Poppler.save(QString::fromLocal8Bit(Out) + QStringLiteral("/qrx-pdf-page1-poppler.png"));
    Own.save(QString::fromLocal8Bit(Out) + QStringLiteral("/qrx-page1-own.png"));
  }
  // The PDF's text is drawn by the reader from the font at its exact size,
  // the page's at whole pixels: a line of 14 points differs by a few pixels.
  EXPECT_LT(InkMismatch(Own, Poppler.scaled(Own.size()), 8), 0.15);
}

// The document's PDF draws what the report's face lacks (the ruble sign,
// Armenian and CJK letters in Arial) from the face the document's own page
// falls back to: poppler's picture of the line is the page's, without
// missing-glyph boxes.
TEST(XmlDocument, PdfDrawsCharactersTheFontLacks)
{
  // Characters the face lacks; Arabic, shaped and right to left, and a
  // character beyond U+FFFF.
  for (const String& Caption : {QStringLiteral("₽ № Երևան 中文"), QStringLiteral("العربية نص عربي"),
                                QStringLiteral("Итог \U0001F600 ok")}) {
    SCOPED_TRACE(Caption.toStdString());
    TQrxRig Rig(3);
    Rig.Caption->Font()->SetSize(24);
    Rig.Caption->SetCaption(Caption);
    const String File = Rig.Export("chars.qrx");
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadFromFile(File)) << Doc.LoadError().toStdString();
    const String Pdf = Rig.Dir.filePath(QStringLiteral("chars.pdf"));
    Doc.SaveAsPDFFile(Pdf);
    const QImage Own = Doc.RenderPageImage(0, 100)->Image().convertToFormat(QImage::Format_RGB32);
    const QImage Poppler = PdfPageImage(Pdf, 1, 96, Rig.Dir.filePath(QStringLiteral("ch"))).scaled(Own.size());
    ASSERT_FALSE(Poppler.isNull());
    Poppler.save(gui_test::OutputPath(QStringLiteral("qrx-chars-poppler.png")));
    Own.save(gui_test::OutputPath(QStringLiteral("qrx-chars-own.png")));
    const double L = Rig.Report->Page()->LeftMargin(), T = Rig.Report->Page()->TopMargin();
    const QRect Line(int(L * 96 / 25.4), int(T * 96 / 25.4), int(100 * 96 / 25.4), int(11 * 96 / 25.4));
    EXPECT_LT(InkApart(Own.copy(Line), Poppler.copy(Line)), 0.1);
    const TReaderRun Text =
      RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf, QStringLiteral("-")});
    const QRegularExpression NoText(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    EXPECT_TRUE(String(Text.Out).remove(NoText).contains(String(Caption).remove(NoText))) << Text.Out.toStdString();
  }
}

// The document as HTML looks like its page in the browser: the band
// backgrounds lie under the texts, pictures and shapes, not over them
// (Chromium's screenshot against the document's own drawing).
TEST(XmlDocument, HtmlPageLooksLikeTheDocumentPage)
{
  TQrxRig Rig(20);
  const String File = Rig.Export("look.qrx");
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(File)) << Doc.LoadError().toStdString();
  const String Html = Rig.Dir.filePath(QStringLiteral("look.htm"));
  Doc.SaveAsHTMLFile(Html);
  const String Shot = Rig.Dir.filePath(QStringLiteral("look.png"));
  const TReaderRun R = RunReader(
    QStringLiteral("python3"),
    {QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + QStringLiteral("/tests/report/export/html_probe.py"),
     QStringLiteral("--shot"), Shot, QStringLiteral("--shot-clip"), QStringLiteral("0,0,794,1123"), Html});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  const QImage Own = Doc.RenderPageImage(0, 100)->Image().convertToFormat(QImage::Format_RGB32);
  QImage Browser(Shot);
  ASSERT_FALSE(Browser.isNull());
  Browser = Browser.convertToFormat(QImage::Format_RGB32).scaled(Own.size());
  if (const QByteArray Out = qgetenv("VELMORA_TEST_OUTPUT"); !Out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(Out));
    Browser.save(QString::fromLocal8Bit(Out) + QStringLiteral("/qrx-html-page1-chromium.png"));
  }
  EXPECT_LT(InkMismatch(Own, Browser, 8), 0.2);
  // The picture shows: its red and green halves are in the shot.
  int Red = 0, Green = 0;
  for (int Y = 0; Y < Browser.height(); ++Y)
    for (int X = 0; X < Browser.width(); ++X) {
      const QRgb C = Browser.pixel(X, Y);
      Red += qRed(C) > 200 && qGreen(C) < 60 && qBlue(C) < 60;
      Green += qGreen(C) > 200 && qRed(C) < 60 && qBlue(C) < 60;
    }
  EXPECT_GT(Red, 500);
  EXPECT_GT(Green, 500);
}

// A filled closed shape keeps its fill in the document: rectangle, circle
// and rounded rectangle alike.
TEST(XmlDocument, FilledShapesKeepTheirFill)
{
  for (const TQRShapeType Type : {qrsRectangle, qrsCircle, qrsRoundRect}) {
    TQRShape S(nullptr);
    S.SetShape(Type);
    S.SetBounds(0, 0, 76, 38);
    S.Pen()->SetWidth(1);
    S.Brush()->SetStyle(bsSolid);
    S.Brush()->SetColor(clYellow);
    const QByteArray Bytes =
      QrxOnePage([&](TQRXDocumentFilter& W) { W.AcceptGraphic(40 * 96 / 25.4, 50 * 96 / 25.4, &S); });
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadXMLText(Bytes)) << int(Type);
    const QImage I = Doc.RenderPageImage(0, 100)->Image();
    const QRgb Middle = I.pixel(int(50 * 96 / 25.4), int(55 * 96 / 25.4));
    EXPECT_TRUE(qRed(Middle) > 200 && qGreen(Middle) > 200 && qBlue(Middle) < 60)
      << int(Type) << ": " << std::hex << Middle;
  }
}

// A long report through the document to PDF: text, shapes and pictures
// as such, not page pictures, so the file is no more than twice the size
// of the report's own PDF; every row reads back.
TEST(XmlDocument, LongReportToPdfStaysSmall)
{
  TQrxRig Rig(7700);
  const String Qrx = Rig.Export("long.qrx");
  const String Direct = Rig.Dir.filePath(QStringLiteral("direct.pdf"));
  {
    TQRPDFDocumentFilter Filter(Direct);
    Rig.Report->ExportToFilter(&Filter);
  }
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(Qrx)) << Doc.LoadError().toStdString();
  EXPECT_GE(Doc.Pagecount(), 225);
  const String Pdf = Rig.Dir.filePath(QStringLiteral("viaqrx.pdf"));
  Doc.SaveAsPDFFile(Pdf);
  const qint64 Size = QFileInfo(Pdf).size(), DirectSize = QFileInfo(Direct).size();
  EXPECT_GT(Size, 0);
  EXPECT_LE(Size, 2 * DirectSize) << Size << " against " << DirectSize;
  const TReaderRun Check = RunReader(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf});
  EXPECT_EQ(Check.Exit, 0) << Check.Out.toStdString() << Check.Err.toStdString();
  const TReaderRun Words =
    RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Деталь <7700> & \"Ко\""))) << Words.Out.right(300).toStdString();
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Деталь <1> & \"Ко\"")));
}

// The document's own members: a page added as its XML, HTML into a stream,
// and the viewer settings and events that form descriptions store.
TEST(XmlDocument, AddsPagesWritesHtmlStreamsAndStoresViewerSettings)
{
  RegisterQRExportFilters();
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(QrxOnePage([](TQRXDocumentFilter& W) {
    TFont F;
    F.SetName(QStringLiteral("Arial"));
    W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("первая"));
  })));
  ASSERT_EQ(Doc.Pagecount(), 1);
  EXPECT_TRUE(Doc.AddPage(QStringLiteral("<Page Number=\"2\"><Item Type=\"Text\" LY=\"0\" X=\"10\" Y=\"20\" "
                                         "Font=\"Arial\" Height=\"10\">вторая &amp; 2</Item></Page>")));
  ASSERT_EQ(Doc.Pagecount(), 2);
  EXPECT_EQ(QrxTexts(Doc, 1), std::vector<String>{QStringLiteral("вторая & 2")});
  EXPECT_FALSE(Doc.AddPage(QStringLiteral("<Page><Item")));
  EXPECT_FALSE(Doc.LoadError().isEmpty());
  EXPECT_EQ(Doc.Pagecount(), 2);

  TMemoryStream Html;
  Doc.SaveAsHTMLStream(&Html);
  const String Text = String::fromUtf8(Html.Bytes());
  EXPECT_TRUE(Text.contains(QStringLiteral("первая")));
  EXPECT_TRUE(Text.contains(QStringLiteral("вторая &amp; 2")));

  // Stored through the registry as a form description sets them.
  for (const char* Event : {"OnClick", "OnBandClick", "OnMouseOver", "OnMouseOut", "OnPrintClicked",
                            "OnPrintSetupClicked", "OnSaveClicked", "OnLoadClicked"})
    EXPECT_NE(GetPropInfo(&Doc, QString::fromLatin1(Event)), nullptr) << Event;
  SetOrdProp(&Doc, QStringLiteral("InitViewerZoom"), 150);
  EXPECT_EQ(Doc.InitViewerZoom, 150);
  SetEnumProp(&Doc, GetPropInfo(&Doc, QStringLiteral("InitViewerZoomState")), QStringLiteral("qrZoomToWidth"));
  EXPECT_EQ(Doc.InitViewerZoomState, qrZoomToWidth);
  SetEnumProp(&Doc, GetPropInfo(&Doc, QStringLiteral("InitViewerState")), QStringLiteral("wsMaximized"));
  EXPECT_EQ(Doc.InitViewerState, wsMaximized);
  Doc.HTMLExportMode = hmMultipage;
  Doc.HTMLImageURL = QStringLiteral("http://example.invalid/img");
  EXPECT_EQ(Doc.HTMLExportMode, hmMultipage);
}

// A rich text is a picture in the document and its words are there too,
// unseen: xmllint reads them from the document, the browser from its HTML
// and pdftotext from its PDF, the search finds them, and no page shows them
// over the picture.
TEST(XmlDocument, RichTextWordsAreInTheDocument)
{
  RegisterQRRichTextClasses();
  TQrxRig Rig(2);
  Rig.Title->Size()->SetHeight(40);
  auto* Notes = Rig.Put<TQRCustomRichText>(Rig.Title, 0, 120);
  Notes->SetName(QStringLiteral("Notes"));
  Notes->Size()->SetTop(28);
  Notes->Size()->SetHeight(10);
  Notes->OwnRichEdit()->SetRtfText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 {\\b \\u1055?\\u1088?\\u1080?\\u1084?"
                                   "\\u1077?\\u1095?\\u1072?\\u1085?\\u1080?\\u1077?} rich {\\i note}\\par second line}");
  const String File = Rig.Export("rich.qrx");
  QrxExpectValid(File);
  const TReaderRun Words = RunReader(
    QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("//Item[@Type='Text' and @CID='Notes']"), File});
  EXPECT_EQ(Words.Exit, 0) << Words.Err.toStdString();
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Примечание rich note"))) << Words.Out.toStdString();
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("second line"))) << Words.Out.toStdString();
  EXPECT_TRUE(Words.Out.contains(QStringLiteral("Op=\"0\""))) << Words.Out.toStdString();

  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadFromFile(File)) << Doc.LoadError().toStdString();
  Doc.MakeTextIndex();
  std::vector<std::pair<String, const TPageItem*>> Found;
  Doc.FindText(QStringLiteral("second line"), false, Found);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0].second->controlID, QStringLiteral("Notes"));
  // The page is drawn as it is without the words: only the picture shows them.
  QFile Qrx(File);
  ASSERT_TRUE(Qrx.open(QIODevice::ReadOnly));
  String Without = String::fromUtf8(Qrx.readAll());
  const qsizetype Before = Without.size();
  Without.remove(QRegularExpression(QStringLiteral("<Item Type=\"Text\"[^>]*Op=\"0\"[^>]*>[^<]*</Item>")));
  ASSERT_LT(Without.size(), Before);
  TQRXDocument Plain(nullptr);
  ASSERT_TRUE(Plain.LoadXMLText(Without.toUtf8())) << Plain.LoadError().toStdString();
  const QImage Own = Doc.RenderPageImage(0, 100)->Image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Own, Plain.RenderPageImage(0, 100)->Image().convertToFormat(QImage::Format_RGB32));
  const auto& Items = Doc.Pages()[0].Items;
  EXPECT_EQ(std::count_if(Items.begin(), Items.end(),
                          [](const TQRXItem& It) { return It.Attr(QStringLiteral("Type")) == QStringLiteral("Image"); }),
            2)
    << "the logo, and the rich text's picture that shows the words";

  // The browser has the words as text, in no colour, and draws the page as
  // the document does.
  const String Html = Rig.Dir.filePath(QStringLiteral("rich.htm"));
  Doc.SaveAsHTMLFile(Html);
  const TReaderRun Lint = RunReader(QStringLiteral("xmllint"), {QStringLiteral("--noout"), Html});
  EXPECT_EQ(Lint.Exit, 0) << Lint.Err.toStdString();
  const String Steps = Rig.Dir.filePath(QStringLiteral("steps.json"));
  {
    QFile F(Steps);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(R"js([{"eval": "document.body.innerText"},
               {"eval": "[...document.querySelectorAll('div')].filter(d => d.textContent.includes('rich note')).map(d => getComputedStyle(d).color).join(';')"}])js");
  }
  const String Shot = Rig.Dir.filePath(QStringLiteral("rich.png"));
  const TReaderRun R = RunReader(
    QStringLiteral("python3"),
    {QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + QStringLiteral("/tests/report/export/html_probe.py"),
     QStringLiteral("--actions"), Steps, QStringLiteral("--shot"), Shot, QStringLiteral("--shot-clip"),
     QStringLiteral("0,0,794,1123"), Html});
  ASSERT_EQ(R.Exit, 0) << R.Err.toStdString();
  const QJsonArray Pages = QJsonDocument::fromJson(R.Out.toUtf8()).array();
  ASSERT_EQ(Pages.size(), 1);
  const QJsonArray Done = Pages[0].toObject()[QStringLiteral("steps")].toArray();
  ASSERT_EQ(Done.size(), 2);
  const String Text = Done[0].toString();
  EXPECT_TRUE(Text.contains(QStringLiteral("Примечание rich note"))) << Text.toStdString();
  EXPECT_TRUE(Text.contains(QStringLiteral("second line"))) << Text.toStdString();
  EXPECT_EQ(Done[1].toString(), QStringLiteral("rgba(0, 0, 0, 0)"));
  QImage Browser(Shot);
  ASSERT_FALSE(Browser.isNull());
  Browser = Browser.convertToFormat(QImage::Format_RGB32).scaled(Own.size());
  EXPECT_LT(InkMismatch(Own, Browser, 8), 0.2);

  const String Pdf = Rig.Dir.filePath(QStringLiteral("rich.pdf"));
  Doc.SaveAsPDFFile(Pdf);
  const TReaderRun PdfWords =
    RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), Pdf, QStringLiteral("-")});
  EXPECT_TRUE(PdfWords.Out.contains(QStringLiteral("Примечание rich note"))) << PdfWords.Out.left(400).toStdString();
  EXPECT_TRUE(PdfWords.Out.contains(QStringLiteral("second line"))) << PdfWords.Out.left(400).toStdString();
}

// One page drawn on the screen's image control, on a bitmap and into a
// metafile gives the same picture; the image control may go first.
TEST(XmlDocument, PageDrawsAlikeOnEveryTarget)
{
  TQRShape Box(nullptr);
  Box.SetShape(qrsRectangle);
  Box.SetBounds(0, 0, 76, 38);
  Box.Brush()->SetColor(clBlue);
  const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) {
    TFont F;
    F.SetName(QStringLiteral("Arial"));
    F.SetSize(14);
    W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("Итого по цеху"));
    W.AcceptGraphic(40 * 96 / 25.4, 50 * 96 / 25.4, &Box);
  });
  TQRXDocument Doc(nullptr);
  ASSERT_TRUE(Doc.LoadXMLText(Bytes)) << Doc.LoadError().toStdString();

  auto* Shown = new TImage(nullptr);
  Doc.SetImageControl(Shown);
  Doc.RenderPage(0);
  ASSERT_NE(Shown->Picture()->Graphic(), nullptr);
  const QImage OnScreen = Doc.PageImage()->Image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Shown->Width(), OnScreen.width());
  EXPECT_EQ(Shown->Height(), OnScreen.height());

  TBitmap Map;
  Doc.RenderPageToBM(&Map, 0);
  EXPECT_EQ(Map.Image().convertToFormat(QImage::Format_RGB32), OnScreen);

  TMetafile Meta;
  Meta.SetWidth(OnScreen.width());
  Meta.SetHeight(OnScreen.height());
  {
    TMetafileCanvas C(&Meta, nullptr);
    Doc.RenderPageToMetafile(&C, 0);
  }
  ASSERT_FALSE(Meta.Empty());
  TBitmap Played(OnScreen.width(), OnScreen.height());
  Played.Canvas()->Brush()->SetColor(clWhite);
  Played.Canvas()->FillRect(TRect(0, 0, OnScreen.width(), OnScreen.height()));
  Played.Canvas()->Draw(0, 0, &Meta);
  const QImage Replayed = Played.Image().convertToFormat(QImage::Format_RGB32);
  const auto Px = [](double Mm) { return int(Mm * 96 / 25.4); };
  const QRect Shape(QPoint(Px(40) - 2, Px(50) - 2), QPoint(Px(60) + 2, Px(60) + 2));
  EXPECT_EQ(Replayed.copy(Shape), OnScreen.copy(Shape));
  const QRect Words(QPoint(Px(10) - 2, Px(10) - 2), QPoint(Px(60), Px(18)));
  const int Ink = QrxDark(OnScreen, Words);
  EXPECT_GT(Ink, 50);
  EXPECT_NEAR(QrxDark(Replayed, Words), Ink, Ink / 10);

  // The viewer's image goes first: the next page is drawn for nobody.
  delete Shown;
  EXPECT_EQ(Doc.ImageControl(), nullptr);
  Doc.RenderPage(0);
}

// The document as a form description sets it up: the file loads, the page
// and zoom follow, and all three are written back; hints keep the first one
// a control was given.
TEST(XmlDocument, StoredDocumentFileLoadsAndWritesBack)
{
  RegisterRtlClasses();
  RegisterQRXDocumentClasses();
  QTemporaryDir Dir;
  const QByteArray Two = QrxOnePage([](TQRXDocumentFilter& W) {
    TFont F;
    F.SetName(QStringLiteral("Arial"));
    W.TextOut(100, 100, &F, clWhite, taLeftJustify, QStringLiteral("первая"));
  });
  TQRXDocument Maker(nullptr);
  ASSERT_TRUE(Maker.LoadXMLText(Two));
  ASSERT_TRUE(Maker.AddPage(QStringLiteral("<Page Number=\"2\"><Item Type=\"Text\" LY=\"0\" X=\"10\" Y=\"20\" "
                                           "Font=\"Arial\" Height=\"10\">вторая</Item></Page>")));
  const String File = Dir.filePath(QStringLiteral("two-pages.qrx"));
  Maker.SaveToFile(File);

  const String Text = QStringLiteral("object Doc1: TQRXDocument\n  DocumentFile = '%1'\n  ZoomFactor = 150\n"
                                     "  CurrentPage = 1\nend\n")
                        .arg(File);
  TQRXDocument Doc(nullptr);
  ReadComponentFromText(Text, &Doc);
  EXPECT_TRUE(Doc.DocumentLoaded());
  EXPECT_EQ(Doc.Pagecount(), 2);
  EXPECT_EQ(Doc.CurrentFile, File);
  EXPECT_DOUBLE_EQ(Doc.GetZoom(), 150);
  EXPECT_EQ(Doc.CurrentPage(), 1);
  EXPECT_TRUE(Doc.PageHasChanged);
  EXPECT_EQ(Doc.PageImage()->Width(), qRound(1.5 * 210 * 96 / 25.4));
  const String Back = WriteComponentToText(&Doc);
  EXPECT_TRUE(Back.contains(QStringLiteral("DocumentFile = '%1'").arg(File))) << Back.toStdString();
  EXPECT_TRUE(Back.contains(QStringLiteral("ZoomFactor = 150"))) << Back.toStdString();
  EXPECT_TRUE(Back.contains(QStringLiteral("CurrentPage = 1"))) << Back.toStdString();

  Doc.AddHint(QStringLiteral("Total"), QStringLiteral("сумма за месяц"));
  Doc.AddHint(QStringLiteral("Total"), QStringLiteral("позже"));
  EXPECT_EQ(Doc.GetHint(QStringLiteral("Total")), QStringLiteral("сумма за месяц"));
  EXPECT_EQ(Doc.GetHint(QStringLiteral("Other")), String());
}

// The application may keep a picture outside the document: the item then
// names its file and carries no bytes; left alone, the picture is inside.
TEST(XmlDocument, PictureByReferenceNamesItsFile)
{
  TQRImage Logo(nullptr);
  Logo.SetName(QStringLiteral("Logo"));
  Logo.SetBounds(0, 0, 40, 20);
  TBitmap Red(40, 20);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 40, 20));
  Logo.Picture()->SetGraphic(&Red);
  struct TCase {
    const char* Name;
    bool ByRef;
  };
  for (const TCase& C : {TCase{"by reference", true}, TCase{"inside", false}}) {
    TObject* Sender = nullptr;
    TControl* Asked = nullptr;
    const QByteArray Bytes = QrxOnePage([&](TQRXDocumentFilter& W) {
      W.OnImageURLNeeded = [&](TObject* S, TControl* Ctrl, String& URL, bool& IncludeByRef) {
        Sender = S;
        Asked = Ctrl;
        URL = QStringLiteral("pics/логотип & 1.bmp");
        IncludeByRef = C.ByRef;
      };
      W.AcceptGraphic(10, 10, &Logo);
      EXPECT_EQ(Sender, &W) << C.Name;
    });
    EXPECT_EQ(Asked, &Logo) << C.Name;
    QTemporaryDir Dir;
    QrxExpectValid(QrxWrite(Dir, "ref.qrx", Bytes));
    TQRXDocument Doc(nullptr);
    ASSERT_TRUE(Doc.LoadXMLText(Bytes)) << C.Name << ": " << Doc.LoadError().toStdString();
    ASSERT_EQ(Doc.Pages()[0].Items.size(), 1u) << C.Name;
    const TQRXItem& It = Doc.Pages()[0].Items[0];
    if (C.ByRef) {
      EXPECT_EQ(It.Attr(QStringLiteral("ImageFile")), QStringLiteral("pics/логотип & 1.bmp"));
      const qsizetype At = Bytes.indexOf("<Item Type=\"Image\"");
      const QByteArray Line = Bytes.mid(At, Bytes.indexOf('\n', At) - At);
      EXPECT_FALSE(Line.contains("CID=") || Line.contains("DBR=")) << Line.toStdString();
      EXPECT_TRUE(It.Text.trimmed().isEmpty());
    } else {
      EXPECT_EQ(It.Attr(QStringLiteral("ImageFile")), String());
      EXPECT_EQ(It.Attr(QStringLiteral("CID")), QStringLiteral("Logo"));
      EXPECT_FALSE(It.Text.trimmed().isEmpty());
    }
  }
}
