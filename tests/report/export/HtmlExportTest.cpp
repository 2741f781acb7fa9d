// HtmlExportTest.cpp: reports run over the test server and written as HTML,
// opened in headless Chromium (through html_probe.py) and checked with
// xmllint: where the texts stand against the preview's own pages, the page
// files and their links, pictures, links of HTML labels and escaping.
#include "report/export/QRExportFilters.h"
#include "report/export/QRWebControls.h"
#include "report/export/QRWebFilt.h"
#include "report/export/QRXDocument.h"
#include "report/export/QRXMLSFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"
#include "report/engine/QRRichText.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Metafile.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ExportReportRig.h"
#include "tests/report/export/ReaderTools.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The class-wide settings outlive a filter: every test starts from these.
void ResetHtmlSettings()
{
  TQRGHTMLDocumentFilter::SetTextEncoding(UTF8Encoding);
  TQRGHTMLDocumentFilter::SetFirstLastLinks(false);
  TQRGHTMLDocumentFilter::SetJavascriptSwitch(false);
}

// What the browser made of each file.
QJsonArray Probe(const QStringList& Files, const String& Shot = String(), const String& Clip = String())
{
  QStringList Args{QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) +
                   QStringLiteral("/tests/report/export/html_probe.py")};
  if (!Shot.isEmpty())
    Args << QStringLiteral("--shot") << Shot << QStringLiteral("--shot-clip") << Clip;
  Args << Files;
  const TReaderRun R = RunReader(QStringLiteral("python3"), Args);
  EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
  return QJsonDocument::fromJson(R.Out.toUtf8()).array();
}

void ExpectNoErrors(const QJsonArray& Pages)
{
  for (const auto& P : Pages) {
    const QJsonArray E = P.toObject()[QStringLiteral("errors")].toArray();
    EXPECT_TRUE(E.isEmpty()) << P.toObject()[QStringLiteral("file")].toString().toStdString() << ": "
                             << QJsonDocument(E).toJson().toStdString();
  }
}

// xmllint's HTML parser reads the file without a word.
void ExpectCleanMarkup(const String& File)
{
  const TReaderRun R = RunReader(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"), File});
  EXPECT_EQ(R.Exit, 0) << R.Err.toStdString();
  EXPECT_TRUE(R.Err.trimmed().isEmpty()) << File.toStdString() << ": " << R.Err.toStdString();
}

QByteArray FileBytes(const String& File)
{
  QFile F(File);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

String FileText(const String& File) { return String::fromUtf8(FileBytes(File)); }

// The elements of a probed page whose text is Text.
std::vector<QJsonObject> ElementsWithText(const QJsonObject& Page, const String& Text)
{
  std::vector<QJsonObject> Found;
  for (const auto& E : Page[QStringLiteral("elements")].toArray())
    if (E.toObject()[QStringLiteral("text")].toString() == Text)
      Found.push_back(E.toObject());
  return Found;
}

// One text of a stored page where the report drew it, in its pixels.
struct TDrawnText {
  String Text;
  int X = 0;
  int Y = 0;
};

std::vector<TDrawnText> DrawnTexts(TMetafile& Page)
{
  std::vector<TDrawnText> Result;
  Page.Enumerate([&](const TEnhMetaRecord& Record) {
    TEmrText T;
    if (Record.iType == EMR_EXTTEXTOUTW && DecodeExtTextOut(Record, T))
      Result.push_back({T.Text, T.Reference.X, T.Reference.Y});
    return true;
  });
  return Result;
}

// The box of the pixels of a picture that Wanted picks; empty when none.
QRect PixelBox(const QImage& Image, const std::function<bool(QRgb)>& Wanted, int FromX = 0)
{
  QRect Box;
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = FromX; X < Image.width(); ++X)
      if (Wanted(Image.pixel(X, Y)))
        Box |= QRect(X, Y, 1, 1);
  return Box;
}

bool IsLime(QRgb C) { return qGreen(C) > 200 && qRed(C) < 80 && qBlue(C) < 80; }
bool IsBlue(QRgb C) { return qBlue(C) > 120 && qRed(C) < 90 && qGreen(C) < 90; }

// The report's own first page as the preview draws it.
QImage PreviewPage(TCustomQRReport& Report)
{
  Report.Prepare();
  std::unique_ptr<TMetafile> Page = Report.QRPrinter()->GetPage(1);
  TImageCanvas Own(Page->Width(), Page->Height(), clWhite);
  Own.StretchDraw(TRect(0, 0, Page->Width(), Page->Height()), Page.get());
  return Own.Image().convertToFormat(QImage::Format_RGB32);
}

// A picture of two halves, red and green, as PNG bytes.
QByteArray TwoColourPng(int W, int H)
{
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(QColor(230, 20, 20));
  for (int Y = 0; Y < H; ++Y)
    for (int X = W / 2; X < W; ++X)
      I.setPixel(X, Y, qRgb(20, 200, 20));
  QByteArray Bytes;
  QBuffer B(&Bytes);
  B.open(QIODevice::WriteOnly);
  I.save(&B, "PNG");
  return Bytes;
}

// A production sheet over a real query: a title, and per row a name, a date
// and a right-aligned amount; rows 8 mm high, so 120 rows fill 4 pages.
struct THtmlRig : TExportReportRig {
  explicit THtmlRig(int Rows = 120, const String& Sql = String())
    : TExportReportRig((ResetHtmlSettings(),
                        !Sql.isEmpty() ? Sql
                                       : QStringLiteral("select n, 'Изделие №' || n as name, date '2024-01-31' + n "
                                                        "as day, (n * 1234.5)::numeric(12,2) as amount "
                                                        "from generate_series(1, %1) n order by n")
                                           .arg(Rows)))
  {
    Report->SetShowProgress(false);
    Title = Report->CreateBand(rbTitle);
    Title->SetName(QStringLiteral("TitleBand"));
    Title->Size()->SetHeight(15);
    Caption = Put<TQRLabel>(Title, 0, 150);
    Caption->SetName(QStringLiteral("Caption"));
    Caption->SetCaption(QStringLiteral("Ведомость выпуска (цех №3)"));
    Caption->Font()->SetSize(14);
    Caption->Font()->SetStyle(TFontStyles{fsBold});
    Detail = Report->CreateBand(rbDetail);
    Detail->SetName(QStringLiteral("DetailBand"));
    Detail->Size()->SetHeight(8);
  }

  // Named, so that the page's elements carry the field's name.
  TQRDBText* Field(Extended Left, Extended Width, const char* Name)
  {
    TQRDBText* T = TExportReportRig::Field(Left, Width, Name);
    T->SetName(QStringLiteral("F_") + QString::fromLatin1(Name));
    return T;
  }
  void SheetFields()
  {
    Field(0, 70, "name");
    Field(80, 40, "day");
    Field(130, 50, "amount")->SetAlignment(taRightJustify);
  }
  // Runs the report into an HTML file of the filter's settings.
  String Export(const String& Name, const std::function<void(TQRGHTMLDocumentFilter&)>& Setup = {})
  {
    const String File = Dir.filePath(Name);
    QDir().mkpath(QFileInfo(File).absolutePath());
    TQRGHTMLDocumentFilter Filter(File);
    if (Setup)
      Setup(Filter);
    Report->ExportToFilter(&Filter);
    return File;
  }
};

// Pixels from the document's top to page N's top on A4 paper.
int PageTop(int N) { return int(std::lround(96 / 25.4 * 297 * (N - 1))); }

} // namespace

// The whole run in the browser: no error, every text the preview drew stands
// where the preview drew it (pages one below the other), to the pixel; a
// right-aligned amount ends where the preview's does. The first page's
// screenshot has its ink where the preview's page has it.
TEST(HtmlExport, QueryReportStandsWhereThePreviewDrawsIt)
{
  THtmlRig Rig;
  Rig.SheetFields();
  Rig.Report->Prepare();
  TQRPrinter& Job = *Rig.Report->QRPrinter();
  ASSERT_EQ(Job.PageCount(), 4);
  std::vector<std::vector<TDrawnText>> Drawn;
  for (Integer P = 1; P <= Job.PageCount(); ++P)
    Drawn.push_back(DrawnTexts(*Job.GetPage(P)));

  const String File = Rig.Export(QStringLiteral("sheet.htm"));
  ExpectCleanMarkup(File);
  {
    // Every band printed leaves a hidden placeholder at its top for the page
    // scripts; a band printed again numbers its id.
    QFile Doc(File);
    ASSERT_TRUE(Doc.open(QIODevice::ReadOnly));
    const QString Html = QString::fromUtf8(Doc.readAll());
    EXPECT_GE(Html.count(QStringLiteral("class=\"qrband\"")), 120);
    EXPECT_TRUE(Html.contains(QStringLiteral("<DIV id=\"DetailBand\" name=\"DetailBand\" class=\"qrband\"")));
    EXPECT_TRUE(Html.contains(QStringLiteral("<DIV id=\"DetailBand_120\" name=\"DetailBand\"")));
    EXPECT_FALSE(Html.contains(QStringLiteral("!xx!")));
  }
  const String Shot = Rig.Dir.filePath(QStringLiteral("shot.png"));
  const QJsonArray Pages = Probe({File}, Shot, QStringLiteral("0,0,794,1123"));
  ASSERT_EQ(Pages.size(), 1);
  ExpectNoErrors(Pages);
  const QJsonObject Page = Pages[0].toObject();
  EXPECT_EQ(Page[QStringLiteral("title")].toString(), QStringLiteral("sheet.htm"));
  EXPECT_EQ(Page[QStringLiteral("charset")].toString(), QStringLiteral("UTF-8"));

  int Checked = 0, RightAligned = 0;
  for (std::size_t P = 0; P < Drawn.size(); ++P)
    for (const TDrawnText& T : Drawn[P]) {
      const int Top = T.Y + PageTop(int(P) + 1);
      std::vector<QJsonObject> Candidates;
      for (const QJsonObject& E : ElementsWithText(Page, T.Text))
        if (std::lround(E[QStringLiteral("top")].toDouble()) == Top)
          Candidates.push_back(E);
      ASSERT_EQ(Candidates.size(), 1u) << "page " << P + 1 << " \"" << T.Text.toStdString() << "\" at top " << Top;
      const QJsonObject& E = Candidates[0];
      if (E[QStringLiteral("id")].toString().startsWith(QStringLiteral("F_amount"))) {
        EXPECT_NEAR(E[QStringLiteral("right")].toDouble(), T.X, 2.0) << T.Text.toStdString();
        ++RightAligned;
      } else {
        EXPECT_EQ(E[QStringLiteral("left")].toDouble(), T.X) << T.Text.toStdString();
      }
      ++Checked;
    }
  EXPECT_EQ(Checked, 1 + 3 * 120);
  EXPECT_EQ(RightAligned, 120);
  // One marker per page, at its page's top.
  for (int N = 1; N <= 4; ++N) {
    bool Found = false;
    for (const auto& E : Page[QStringLiteral("elements")].toArray())
      if (E.toObject()[QStringLiteral("id")].toString() == QStringLiteral("page%1").arg(N)) {
        EXPECT_EQ(E.toObject()[QStringLiteral("top")].toDouble(), PageTop(N));
        Found = true;
      }
    EXPECT_TRUE(Found) << N;
  }

  // The browser's first page beside the preview's.
  std::unique_ptr<TMetafile> First = Job.GetPage(1);
  TImageCanvas Own(First->Width(), First->Height(), clWhite);
  Own.StretchDraw(TRect(0, 0, First->Width(), First->Height()), First.get());
  const QImage Mine = Own.Image().convertToFormat(QImage::Format_RGB32);
  QImage Browser(Shot);
  ASSERT_FALSE(Browser.isNull());
  Browser = Browser.convertToFormat(QImage::Format_RGB32).scaled(Mine.size());
  if (const QByteArray Out = qgetenv("VELMORA_TEST_OUTPUT"); !Out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(Out));
    Browser.save(QString::fromLocal8Bit(Out) + QStringLiteral("/html-export-page1-chromium.png"));
    Mine.save(QString::fromLocal8Bit(Out) + QStringLiteral("/html-export-page1-preview.png"));
  }
  EXPECT_LT(InkMismatch(Mine, Browser, 8), 0.2);
}

namespace {

// One case of the table: a report, its export and what the browser and the
// files must show.
struct THtmlCase {
  const char* Name;
  std::function<void(THtmlRig&)> Build;
  // Exports and answers the files to open, the first the main one.
  std::function<QStringList(THtmlRig&)> Run;
  std::function<void(THtmlRig&, const QStringList& Files, const QJsonArray& Pages)> Check;
  int Rows = 3;
  String Sql;
};

String TextOf(const QJsonObject& Page, const String& Id)
{
  for (const auto& E : Page[QStringLiteral("elements")].toArray())
    if (E.toObject()[QStringLiteral("id")].toString() == Id)
      return E.toObject()[QStringLiteral("text")].toString();
  return QStringLiteral("<none>");
}

QStringList LinkTexts(const QJsonObject& Page)
{
  QStringList L;
  for (const auto& A : Page[QStringLiteral("links")].toArray())
    if (!A.toObject()[QStringLiteral("href")].toString().isEmpty())
      L << A.toObject()[QStringLiteral("text")].toString() + QStringLiteral(" -> ") +
             A.toObject()[QStringLiteral("href")].toString();
  return L;
}

const String Tricky = QStringLiteral("<b>Цех & \"Литьё\"</b> 'x' > 5");

std::vector<THtmlCase> HtmlCases()
{
  std::vector<THtmlCase> Cases;
  // Two pages in one document: the second page's marker and items one
  // paper height lower; closing lines once.
  Cases.push_back({"single document, two pages",
                   [](THtmlRig& R) { R.SheetFields(); },
                   [](THtmlRig& R) { return QStringList{R.Export(QStringLiteral("two.htm"))}; },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     const String Text = FileText(Files[0]);
                     EXPECT_EQ(Text.count(QStringLiteral("</html>")), 1);
                     EXPECT_EQ(Text.count(QStringLiteral("class=\"pagemarker\"")), 2);
                     EXPECT_TRUE(FileBytes(Files[0]).startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
                     EXPECT_TRUE(Text.contains(QStringLiteral(" <meta charset=\"utf-8\">\r\n")));
                     // Without the script layer nothing names a function.
                     EXPECT_FALSE(Text.contains(QStringLiteral("onload")));
                     const QJsonObject P = Pages[0].toObject();
                     const auto Row60 = ElementsWithText(P, QStringLiteral("Изделие №60"));
                     ASSERT_EQ(Row60.size(), 1u);
                     EXPECT_GT(Row60[0][QStringLiteral("top")].toDouble(), PageTop(2));
                   },
                   60,
                   String()});
  // One file per page, named from the file name only (a dot in a folder
  // name stays), with links to the pages beside it, the last page from the
  // real page count; each file carries its own page only.
  Cases.push_back({"one file per page with links",
                   [](THtmlRig& R) { R.SheetFields(); },
                   [](THtmlRig& R) {
                     TQRGHTMLDocumentFilter::SetFirstLastLinks(true);
                     const String File = R.Export(QStringLiteral("my.reports/out.htm"), [](TQRGHTMLDocumentFilter&) {
                       TQRGHTMLDocumentFilter::SetMultiPage(true);
                       TQRGHTMLDocumentFilter::SetPageLinks(true);
                     });
                     QStringList Files;
                     for (int N = 1; N <= 3; ++N)
                       Files << QFileInfo(File).dir().filePath(QStringLiteral("out%1.html").arg(N));
                     EXPECT_FALSE(QFile::exists(File));
                     EXPECT_FALSE(QFile::exists(QFileInfo(File).dir().filePath(QStringLiteral("out4.html"))));
                     EXPECT_FALSE(QFile::exists(R.Dir.filePath(QStringLiteral("my1.html"))));
                     return Files;
                   },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     ASSERT_EQ(Pages.size(), 3);
                     EXPECT_EQ(LinkTexts(Pages[0].toObject()),
                               (QStringList{QStringLiteral("Next page -> out2.html"),
                                            QStringLiteral("Last page -> out3.html")}));
                     EXPECT_EQ(LinkTexts(Pages[1].toObject()),
                               (QStringList{QStringLiteral("Previous page -> out1.html"),
                                            QStringLiteral("Next page -> out3.html")}));
                     EXPECT_EQ(LinkTexts(Pages[2].toObject()),
                               (QStringList{QStringLiteral("First page -> out1.html"),
                                            QStringLiteral("Previous page -> out2.html")}));
                     // Every row once, each page file from the top.
                     QList<int> Rows;
                     for (int I = 0; I < 3; ++I) {
                       const QJsonObject P = Pages[I].toObject();
                       EXPECT_EQ(P[QStringLiteral("title")].toString(), QStringLiteral("out%1.html").arg(I + 1));
                       int OnPage = 0;
                       for (const auto& E : P[QStringLiteral("elements")].toArray()) {
                         const String T = E.toObject()[QStringLiteral("text")].toString();
                         if (!T.startsWith(QStringLiteral("Изделие №")))
                           continue;
                         Rows << T.mid(9).toInt();
                         ++OnPage;
                         EXPECT_LT(E.toObject()[QStringLiteral("top")].toDouble(), 1123);
                       }
                       EXPECT_GT(OnPage, 0) << I;
                       for (const auto& L : P[QStringLiteral("links")].toArray()) {
                         if (!L.toObject()[QStringLiteral("href")].toString().isEmpty()) {
                           EXPECT_TRUE(QFile::exists(QUrl(L.toObject()[QStringLiteral("url")].toString()).toLocalFile()));
                         }
                       }
                       const String Text = FileText(Files[I]);
                       EXPECT_EQ(Text.count(QStringLiteral("id=\"hintbox\""), Qt::CaseInsensitive), 1);
                       EXPECT_TRUE(Text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
                     }
                     std::sort(Rows.begin(), Rows.end());
                     QList<int> All;
                     for (int N = 1; N <= 80; ++N)
                       All << N;
                     EXPECT_EQ(Rows, All);
                   },
                   80,
                   String()});
  // Two reports into one document: the second follows below the first,
  // the closing lines come once, at the end.
  Cases.push_back({"concatenated reports",
                   [](THtmlRig& R) { R.SheetFields(); },
                   [](THtmlRig& R) {
                     const String File = R.Dir.filePath(QStringLiteral("both.htm"));
                     TQRGHTMLDocumentFilter Filter(File);
                     TQRGHTMLDocumentFilter::SetConcat(true);
                     R.Report->ExportToFilter(&Filter);
                     R.Caption->SetCaption(QStringLiteral("Второй отчёт"));
                     R.Report->ExportToFilter(&Filter);
                     EXPECT_FALSE(QFile::exists(File));
                     Filter.EndConcat();
                     return QStringList{File};
                   },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     const String Text = FileText(Files[0]);
                     EXPECT_EQ(Text.count(QStringLiteral("</html>")), 1);
                     EXPECT_EQ(Text.count(QStringLiteral("<body")), 1);
                     EXPECT_TRUE(Text.trimmed().endsWith(QStringLiteral("</html>")));
                     const QJsonObject P = Pages[0].toObject();
                     EXPECT_EQ(TextOf(P, QStringLiteral("page2")), String());
                     EXPECT_EQ(TextOf(P, QStringLiteral("page3")), QStringLiteral("<none>"));
                     const auto Second = ElementsWithText(P, QStringLiteral("Второй отчёт"));
                     ASSERT_EQ(Second.size(), 1u);
                     EXPECT_EQ(std::lround(Second[0][QStringLiteral("top")].toDouble()) - PageTop(2),
                               std::lround(ElementsWithText(P, QStringLiteral("Ведомость выпуска (цех №3)"))[0]
                                             [QStringLiteral("top")].toDouble()));
                     EXPECT_EQ(ElementsWithText(P, QStringLiteral("Изделие №3")).size(), 2u);
                   },
                   3,
                   String()});
  // Pictures: a form picture and pictures from a blob field, written as
  // JPEG beside the HTML in a folder whose name needs encoding; an empty
  // field writes nothing.
  Cases.push_back({"pictures as JPEG files",
                   [](THtmlRig& R) {
                     R.Field(0, 60, "name");
                     auto* Logo = R.Put<TQRImage>(R.Title, 160, 20);
                     Logo->SetName(QStringLiteral("Logo"));
                     Logo->Size()->SetHeight(10);
                     Logo->SetStretch(true);
                     Logo->Picture()->LoadFromBytes(TwoColourPng(40, 20));
                     auto* Pic = R.Put<TQRDBImage>(R.Detail, 100, 20);
                     Pic->SetName(QStringLiteral("Photo"));
                     Pic->SetDataSet(R.Query);
                     Pic->SetDataField(QStringLiteral("pic"));
                     Pic->Size()->SetHeight(7);
                     Pic->SetStretch(true);
                   },
                   [](THtmlRig& R) {
                     return QStringList{R.Export(QStringLiteral("отчёты 2024/листы.htm"), [](TQRGHTMLDocumentFilter&) {
                       TQRGHTMLDocumentFilter::SetPictureDir(QStringLiteral("кар тинки"));
                     })};
                   },
                   [](THtmlRig& R, const QStringList& Files, const QJsonArray& Pages) {
                     const QDir Pics(QFileInfo(Files[0]).dir().filePath(QStringLiteral("кар тинки")));
                     EXPECT_EQ(Pics.entryList(QDir::Files, QDir::Name),
                               (QStringList{QStringLiteral("листы_Logo.jpg"), QStringLiteral("листы_Photo_1.jpg"),
                                            QStringLiteral("листы_Photo_2.jpg")}));
                     const QJsonArray Images = Pages[0].toObject()[QStringLiteral("images")].toArray();
                     ASSERT_EQ(Images.size(), 3);
                     for (const auto& I : Images) {
                       const QJsonObject O = I.toObject();
                       EXPECT_TRUE(O[QStringLiteral("src")].toString().startsWith(
                         QStringLiteral("%D0%BA%D0%B0%D1%80%20%D1%82%D0%B8%D0%BD%D0%BA%D0%B8/")))
                         << O[QStringLiteral("src")].toString().toStdString();
                       EXPECT_GT(O[QStringLiteral("natural")].toInt(), 0);
                     }
                     EXPECT_EQ(Images[0].toObject()[QStringLiteral("natural")].toInt(), 40);
                     const QImage Jpeg(Pics.filePath(QStringLiteral("листы_Photo_1.jpg")));
                     ASSERT_EQ(Jpeg.size(), QSize(40, 20));
                     EXPECT_GT(qRed(Jpeg.pixel(5, 10)), 180);
                     EXPECT_LT(qGreen(Jpeg.pixel(5, 10)), 80);
                     EXPECT_GT(qGreen(Jpeg.pixel(35, 10)), 150);
                     // The picture shows where the report puts it: red left, green right.
                     const QImage Shot(R.Dir.filePath(QStringLiteral("case.png")));
                     const QJsonObject Logo = Images[0].toObject();
                     const int Y = int(Logo[QStringLiteral("top")].toDouble()) + 5;
                     const int X = int(Logo[QStringLiteral("left")].toDouble());
                     const int W = int(Logo[QStringLiteral("right")].toDouble()) - X;
                     EXPECT_GT(qRed(Shot.pixel(X + W / 4, Y)), 180);
                     EXPECT_GT(qGreen(Shot.pixel(X + 3 * W / 4, Y)), 150);
                     EXPECT_LT(qRed(Shot.pixel(X + 3 * W / 4, Y)), 80);
                   },
                   3,
                   QStringLiteral("select n, 'Изделие №' || n as name, case when n = 2 then null else "
                                  "decode('%1', 'base64') end as pic from generate_series(1, 3) n order by n")
                     .arg(String::fromLatin1(TwoColourPng(40, 20).toBase64()))});
  // A solid rectangle is one block where the preview fills it, framed by its pen; a frame
  // with a clear brush is drawn by its edges; coloured text says its colour,
  // black text none.
  Cases.push_back({"rules, blocks and colours",
                   [](THtmlRig& R) {
                     R.Title->Size()->SetHeight(25);
                     auto Shape = [&](const char* Name, Extended Left, TBrushStyle Brush) {
                       auto* S = R.Put<TQRShape>(R.Title, Left, 20);
                       S->SetName(QString::fromLatin1(Name));
                       S->Size()->SetTop(2);
                       S->Size()->SetHeight(8);
                       S->SetShape(qrsRectangle);
                       // A colour makes a clear brush solid: the style comes last.
                       S->Brush()->SetColor(TColor(0x00FF00));
                       S->Brush()->SetStyle(Brush);
                       S->Pen()->SetColor(TColor(0xFF0000));
                       S->Pen()->SetWidth(2);
                     };
                     Shape("Solid", 100, bsSolid);
                     Shape("Frame", 140, bsClear);
                     auto* Total = R.Put<TQRLabel>(R.Title, 0, 40);
                     Total->SetName(QStringLiteral("Total"));
                     Total->Size()->SetTop(16);
                     Total->SetCaption(QStringLiteral("Итого"));
                     Total->Font()->SetColor(TColor(0x0000FF));
                     R.Field(0, 60, "name");
                   },
                   [](THtmlRig& R) { return QStringList{R.Export(QStringLiteral("shapes.htm"))}; },
                   [](THtmlRig& R, const QStringList& Files, const QJsonArray&) {
                     const String Text = FileText(Files[0]);
                     EXPECT_TRUE(Text.contains(QStringLiteral("color:#ff0000;"))) << "red text";
                     EXPECT_FALSE(Text.contains(QStringLiteral("color:#000000")));
                     EXPECT_EQ(Text.count(QStringLiteral("background-color: #00ff00")), 1);
                     // The frames of both, the filled one's too, as the page draws it.
                     EXPECT_EQ(Text.count(QStringLiteral("color=\"#0000ff\"")), 4);
                     const QImage Shot = QImage(R.Dir.filePath(QStringLiteral("case.png"))).convertToFormat(QImage::Format_RGB32);
                     const QImage Mine = PreviewPage(*R.Report).copy(0, 0, Shot.width(), Shot.height());
                     const QRect Lime = PixelBox(Mine, IsLime), LimeShot = PixelBox(Shot, IsLime);
                     ASSERT_FALSE(Lime.isEmpty());
                     // The page draws the pen around the fill; the block is the fill's colour.
                     for (int Edge = 0; Edge < 4; ++Edge) {
                       const int A[] = {Lime.left(), Lime.top(), Lime.right(), Lime.bottom()};
                       const int B[] = {LimeShot.left(), LimeShot.top(), LimeShot.right(), LimeShot.bottom()};
                       EXPECT_NEAR(B[Edge], A[Edge], 3) << "fill edge " << Edge << ": " << B[Edge] << " against " << A[Edge];
                     }
                     // The frame: its blue edges around a white middle, within
                     // a few pixels of the preview's.
                     const QRect Frame = PixelBox(Mine, IsBlue, Lime.right() + 10),
                                 FrameShot = PixelBox(Shot, IsBlue, Lime.right() + 10);
                     ASSERT_FALSE(Frame.isEmpty());
                     for (int Edge = 0; Edge < 4; ++Edge) {
                       const int A[] = {Frame.left(), Frame.top(), Frame.right(), Frame.bottom()};
                       const int B[] = {FrameShot.left(), FrameShot.top(), FrameShot.right(), FrameShot.bottom()};
                       EXPECT_NEAR(B[Edge], A[Edge], 3) << "edge " << Edge << ": " << B[Edge] << " against " << A[Edge];
                     }
                     EXPECT_EQ(Shot.pixelColor(FrameShot.center()), QColor(Qt::white));
                   },
                   2,
                   String()});
  // HTML labels as links and anchors, with data-like link texts escaped.
  Cases.push_back({"HTML labels with links",
                   [](THtmlRig& R) {
                     R.Field(0, 60, "name");
                     auto Label = [&](const char* Name, Extended Left, const String& Cap, const String& Link,
                                      TLinkDef Kind) {
                       auto* L = R.Put<TQRHTMLLabel>(R.Title, Left, 40);
                       L->SetName(QString::fromLatin1(Name));
                       L->Size()->SetTop(8);
                       L->SetCaption(Cap);
                       L->SetLinkText(Link);
                       L->SetLinkType(Kind);
                     };
                     Label("Site", 0, QStringLiteral("Сайт & цех"), QStringLiteral("https://example.org/?a=1&b=\"2\""),
                           ldHTTPJump);
                     Label("Jump", 50, QStringLiteral("К итогам"), QStringLiteral("totals"), ldNameJump);
                     Label("Anchor", 100, QStringLiteral("Итоги"), QStringLiteral("totals"), ldNameLabel);
                   },
                   [](THtmlRig& R) { return QStringList{R.Export(QStringLiteral("links.htm"))}; },
                   [](THtmlRig&, const QStringList&, const QJsonArray& Pages) {
                     const QJsonArray Links = Pages[0].toObject()[QStringLiteral("links")].toArray();
                     QStringList Seen;
                     for (const auto& L : Links) {
                       const QJsonObject O = L.toObject();
                       Seen << O[QStringLiteral("text")].toString() + QStringLiteral(" | ") +
                                 O[QStringLiteral("href")].toString() + QStringLiteral(" | ") +
                                 O[QStringLiteral("name")].toString();
                     }
                     EXPECT_TRUE(Seen.contains(QStringLiteral("Сайт & цех | https://example.org/?a=1&b=\"2\" | ")))
                       << Seen.join('\n').toStdString();
                     EXPECT_TRUE(Seen.contains(QStringLiteral("К итогам | #totals | "))) << Seen.join('\n').toStdString();
                     EXPECT_EQ(TextOf(Pages[0].toObject(), QStringLiteral("totals")), QStringLiteral("Итоги"));
                   },
                   2,
                   String()});
  // Data with markup characters and Cyrillic comes back as the same text,
  // and makes no element of its own.
  Cases.push_back({"Cyrillic and markup characters in data",
                   [](THtmlRig& R) { R.Field(0, 150, "name"); },
                   [](THtmlRig& R) { return QStringList{R.Export(QStringLiteral("data.htm"))}; },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     const QJsonObject P = Pages[0].toObject();
                     EXPECT_EQ(ElementsWithText(P, Tricky).size(), 2u);
                     EXPECT_EQ(P[QStringLiteral("bold")].toInt(), 0);
                     EXPECT_FALSE(FileText(Files[0]).contains(QStringLiteral("<b>")));
                   },
                   2,
                   QStringLiteral("select n, '%1'::text as name from generate_series(1, 2) n")
                     .arg(String(Tricky).replace(QChar('\''), QStringLiteral("''")))});
  // A single-byte encoding keeps the Cyrillic as references and says so.
  Cases.push_back({"windows-1252 file keeps Cyrillic",
                   [](THtmlRig& R) { R.Field(0, 150, "name"); },
                   [](THtmlRig& R) {
                     TQRGHTMLDocumentFilter::SetTextEncoding(AnsiEncoding);
                     const String File = R.Export(QStringLiteral("ansi.htm"));
                     TQRGHTMLDocumentFilter::SetTextEncoding(UTF8Encoding);
                     return QStringList{File};
                   },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     const QByteArray Bytes = FileBytes(Files[0]);
                     EXPECT_TRUE(Bytes.startsWith("<!DOCTYPE html>"));
                     EXPECT_TRUE(Bytes.contains("<meta charset=\"windows-1252\">"));
                     EXPECT_EQ(Pages[0].toObject()[QStringLiteral("charset")].toString(), QStringLiteral("windows-1252"));
                     EXPECT_EQ(ElementsWithText(Pages[0].toObject(), Tricky).size(), 2u);
                   },
                   2,
                   QStringLiteral("select n, '%1'::text as name from generate_series(1, 2) n")
                     .arg(String(Tricky).replace(QChar('\''), QStringLiteral("''")))});
  // UTF-16 with its byte-order mark, read as such.
  Cases.push_back({"UTF-16 file",
                   [](THtmlRig& R) { R.Field(0, 150, "name"); },
                   [](THtmlRig& R) {
                     TQRGHTMLDocumentFilter::SetTextEncoding(UnicodeEncoding);
                     const String File = R.Export(QStringLiteral("wide.htm"));
                     TQRGHTMLDocumentFilter::SetTextEncoding(UTF8Encoding);
                     return QStringList{File};
                   },
                   [](THtmlRig&, const QStringList& Files, const QJsonArray& Pages) {
                     EXPECT_TRUE(FileBytes(Files[0]).startsWith("\xFF\xFE<\0!\0"));
                     EXPECT_EQ(Pages[0].toObject()[QStringLiteral("charset")].toString(), QStringLiteral("UTF-16LE"));
                     EXPECT_EQ(ElementsWithText(Pages[0].toObject(), QStringLiteral("Изделие №2")).size(), 1u);
                   },
                   2,
                   String()});
  return Cases;
}

} // namespace

// Every case opens in the browser without an error, reads clean for
// xmllint's HTML parser and shows what the case says.
TEST(HtmlExport, CasesInTheBrowser)
{
  for (const THtmlCase& C : HtmlCases()) {
    SCOPED_TRACE(C.Name);
    THtmlRig Rig(C.Rows, C.Sql);
    C.Build(Rig);
    const QStringList Files = C.Run(Rig);
    for (const String& F : Files) {
      ASSERT_TRUE(QFile::exists(F)) << F.toStdString();
      ExpectCleanMarkup(F);
    }
    const QJsonArray Pages = Probe(Files, Rig.Dir.filePath(QStringLiteral("case.png")), QStringLiteral("0,0,794,400"));
    ASSERT_EQ(Pages.size(), Files.size());
    ExpectNoErrors(Pages);
    C.Check(Rig, Files, Pages);
    ResetHtmlSettings();
  }
}

// The web-form export: the head carries the script elements and the page
// function the body calls on loading, once per file; in page files each
// file its own. The report is the same afterwards, and a second export
// writes the same bytes.
TEST(HtmlExport, WebFormScriptsPerFileAndReportUnchanged)
{
  THtmlRig Rig(40);
  Rig.SheetFields();
  const QByteArray Before = WriteComponentToBinary(Rig.Report);
  const String Plain = Rig.Export(QStringLiteral("plain.htm"));
  EXPECT_EQ(FileBytes(Plain), FileBytes(Rig.Export(QStringLiteral("plain.htm"))));
  EXPECT_EQ(WriteComponentToBinary(Rig.Report), Before);

  const String Web = Rig.Dir.filePath(QStringLiteral("web.htm"));
  {
    TQRGHTMLDocumentFilter Filter(Web);
    Rig.Report->ExportWebForm(&Filter);
  }
  const String Multi = Rig.Dir.filePath(QStringLiteral("webpages.htm"));
  {
    TQRGHTMLDocumentFilter Filter(Multi);
    TQRGHTMLDocumentFilter::SetMultiPage(true);
    Rig.Report->ExportWebForm(&Filter);
  }
  QStringList Files{Web};
  for (int N = 1; N <= 2; ++N)
    Files << Rig.Dir.filePath(QStringLiteral("webpages%1.html").arg(N));
  for (const String& F : Files) {
    SCOPED_TRACE(F.toStdString());
    const String Text = FileText(F);
    EXPECT_EQ(Text.count(QStringLiteral("function formLoaded(){")), 1);
    EXPECT_EQ(Text.count(QStringLiteral("onload=\"formLoaded()\"")), 1);
    EXPECT_EQ(Text.count(QStringLiteral("#hintbox{")), 1);
    EXPECT_LT(Text.indexOf(QStringLiteral("function formLoaded")), Text.indexOf(QStringLiteral("</script>")));
    ExpectCleanMarkup(F);
  }
  EXPECT_FALSE(QFile::exists(Rig.Dir.filePath(QStringLiteral("webpages3.html"))));
  ExpectNoErrors(Probe(Files));
  EXPECT_EQ(WriteComponentToBinary(Rig.Report), Before);
  ResetHtmlSettings();
}

namespace {

class HtmlPreviewTest : public gui_test::GuiTest {};

} // namespace

// The preview's Save lists the HTML document and writes it.
TEST_F(HtmlPreviewTest, SaveWritesHtml)
{
  THtmlRig Rig(10);
  Rig.SheetFields();
  EXPECT_TRUE(QRExportFilterLibrary().SaveDialogFilterString().contains(
    QStringLiteral("|HTML document (*.HTM)|*.HTM")));
  const String Saved = Rig.Dir.filePath(QStringLiteral("saved.htm"));
  QTimer Saver;
  Saver.setInterval(20);
  QObject::connect(&Saver, &QTimer::timeout, [&] {
    auto* F = Rig.Report->QRPrinter() ? dynamic_cast<TQRStandardPreview*>(Rig.Report->QRPrinter()->PreviewControl())
                                      : nullptr;
    if (!F || !Rig.Report->Available())
      return;
    Saver.stop();
    F->SaveAs(Saved, 1);
    gui_test::Click(F->ExitButton, QPoint(10, 10));
  });
  Rig.Report->OnPreviewShowing = [&](TObject*) { Saver.start(); };
  Rig.Report->Preview();
  EXPECT_TRUE(PumpUntil([&] { return !Saver.isActive(); }));
  ASSERT_TRUE(QFile::exists(Saved));
  EXPECT_TRUE(FileText(Saved).contains(QStringLiteral("Изделие&nbsp;№10")));
}

// Without a file name the document goes into the filter's stream, whole,
// and no file is written.
TEST(HtmlExport, DocumentIntoTheStreamWithoutAFileName)
{
  THtmlRig Rig(3);
  Rig.SheetFields();
  const String Before = QDir::currentPath();
  QDir::setCurrent(Rig.Dir.path());
  TQRGHTMLDocumentFilter Filter{String()};
  Rig.Report->ExportToFilter(&Filter);
  QDir::setCurrent(Before);
  ASSERT_NE(Filter.Stream(), nullptr);
  auto* Memory = dynamic_cast<TMemoryStream*>(Filter.Stream());
  ASSERT_NE(Memory, nullptr);
  const QByteArray Bytes = Memory->Bytes();
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE html>\r\n"));
  EXPECT_TRUE(Bytes.endsWith("</html>\r\n"));
  EXPECT_EQ(Bytes.count("</html>"), 1);
  EXPECT_TRUE(String::fromUtf8(Bytes).contains(QStringLiteral("Изделие&nbsp;№3")));
  EXPECT_TRUE(QDir(Rig.Dir.path()).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(Filter.WrittenFiles().isEmpty());
}

// A name that holds "%1" or "%2" is text: the HTML page and the XML
// document write it as it stands, and the values after it stay in place.
TEST(HtmlExport, PlaceMarksInNamesStayText)
{
  THtmlRig Rig(2);
  Rig.SheetFields();
  Rig.Caption->Font()->SetName(QStringLiteral("Liberation %2 Sans"));
  const QByteArray Page = FileBytes(Rig.Export(QStringLiteral("marks.html")));
  EXPECT_TRUE(Page.contains("font-family:'Liberation %2 Sans'")) << Page.left(2000).toStdString();
  EXPECT_TRUE(Page.contains("font-size:14pt")) << "the size stays in its own place";

  const String Xml = Rig.Dir.filePath(QStringLiteral("marks.qrx"));
  TQRXDocumentFilter Filter(Xml);
  Rig.Report->ExportToFilter(&Filter);
  const QByteArray Doc = FileBytes(Xml);
  EXPECT_TRUE(Doc.contains("Font=\"Liberation %2 Sans\" X=\"")) << Doc.left(2000).toStdString();
}

namespace {

// A filled shape or a picture of one colour on the title band.
QRgb HtmlPure(TColor C) { return qRgb(GetRValue(C), GetGValue(C), GetBValue(C)); }
bool HtmlNear(QRgb A, QRgb B) { return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B)) < 90; }
int HtmlCount(const QImage& I, const QRect& R, QRgb C)
{
  int N = 0;
  for (int Y = std::max(0, R.top()); Y <= std::min(I.height() - 1, R.bottom()); ++Y)
    for (int X = std::max(0, R.left()); X <= std::min(I.width() - 1, R.right()); ++X)
      N += HtmlNear(I.pixel(X, Y), C);
  return N;
}

TQRImage* HtmlPicture(THtmlRig& Rig, Extended Left, TColor Colour, const char* Name)
{
  auto* I = Rig.Put<TQRImage>(Rig.Title, Left, 15);
  if (Name)
    I->SetName(QString::fromLatin1(Name));
  I->Size()->SetTop(20);
  I->Size()->SetHeight(15);
  I->SetStretch(true);
  TBitmap* B = I->Picture()->Bitmap();
  B->SetSize(30, 30);
  B->Canvas()->Brush()->SetColor(Colour);
  B->Canvas()->FillRect(TRect(0, 0, 30, 30));
  return I;
}

} // namespace

// Every kind of shape stands in the browser where the preview draws it, in
// its colours (circle, rounded rectangle, top and bottom, right and left,
// diagonals), and each picture keeps a file of its own: two pictures
// without a name in one report, and a picture of the same control name in
// another report exported into the same folder afterwards; where two
// exports' picture names meet, the later replaces the file.
TEST(HtmlExport, ShapesDrawnAndPicturesKeepTheirOwnFiles)
{
  THtmlRig Rig(1);
  Rig.Title->Size()->SetHeight(60);
  struct TShapeCase {
    TQRShapeType Type;
    TColor Colour;
    bool Filled;
  };
  const TShapeCase Shapes[] = {
    {qrsCircle, clRed, true},         {qrsRoundRect, clYellow, true},      {qrsTopAndBottom, clBlue, false},
    {qrsRightAndLeft, clTeal, false}, {qrsLeftDiagonal, clLime, false},    {qrsRightDiagonal, clMaroon, false},
  };
  for (std::size_t I = 0; I < std::size(Shapes); ++I) {
    auto* S = Rig.Put<TQRShape>(Rig.Title, 25.0 * Extended(I), 20);
    S->SetShape(Shapes[I].Type);
    S->Size()->SetTop(40);
    S->Size()->SetHeight(15);
    S->Pen()->SetWidth(3);
    S->Pen()->SetColor(Shapes[I].Colour);
    S->Brush()->SetStyle(Shapes[I].Filled ? bsSolid : bsClear);
    S->Brush()->SetColor(Shapes[I].Colour);
  }
  HtmlPicture(Rig, 0, clFuchsia, nullptr);
  HtmlPicture(Rig, 25, clAqua, nullptr);
  HtmlPicture(Rig, 50, clNavy, "Logo");
  const QImage Preview = PreviewPage(*Rig.Report);
  const String File = Rig.Export(QStringLiteral("shapes.htm"));

  // Another report with a picture of the same control name, into the
  // same folder under another name.
  THtmlRig Other(1);
  HtmlPicture(Other, 50, clOlive, "Logo");
  {
    TQRGHTMLDocumentFilter Filter(Rig.Dir.filePath(QStringLiteral("other.html")));
    Other.Report->ExportToFilter(&Filter);
  }

  ExpectCleanMarkup(File);
  const String Shot = Rig.Dir.filePath(QStringLiteral("shapes.png"));
  const QJsonArray Pages = Probe({File}, Shot, QStringLiteral("0,0,794,400"));
  ASSERT_EQ(Pages.size(), 1);
  ExpectNoErrors(Pages);
  QStringList Sources;
  for (const auto& V : Pages[0].toObject()[QStringLiteral("images")].toArray()) {
    const QJsonObject Img = V.toObject();
    const String Src = Img[QStringLiteral("src")].toString();
    EXPECT_FALSE(QFileInfo(Src).completeBaseName().isEmpty()) << Src.toStdString();
    EXPECT_GT(Img[QStringLiteral("natural")].toInt(), 0) << Src.toStdString();
    EXPECT_FALSE(Sources.contains(Src)) << Src.toStdString();
    Sources << Src;
  }
  EXPECT_EQ(Sources.size(), 3);
  QImage Browser(Shot);
  ASSERT_FALSE(Browser.isNull());
  Browser = Browser.convertToFormat(QImage::Format_RGB32);
  // Colour by colour, the browser's ink in the band where the preview has it.
  const QImage Mine = Preview.scaledToWidth(794, Qt::FastTransformation).copy(0, 0, 794, 400);
  std::vector<std::pair<TColor, const char*>> Colours = {
    {clRed, "circle"},     {clYellow, "rounded rectangle"}, {clBlue, "top and bottom"}, {clTeal, "right and left"},
    {clLime, "left diagonal"}, {clMaroon, "right diagonal"}, {clFuchsia, "first unnamed picture"},
    {clAqua, "second unnamed picture"}, {clNavy, "named picture"}};
  for (const auto& [Colour, What] : Colours) {
    const QRect Where = PixelBox(Mine, [&](QRgb C) { return HtmlNear(C, HtmlPure(Colour)); });
    ASSERT_FALSE(Where.isEmpty()) << What << " not in the preview";
    const int Want = HtmlCount(Mine, Where, HtmlPure(Colour));
    const int Got = HtmlCount(Browser, Where.adjusted(-3, -3, 3, 3), HtmlPure(Colour));
    EXPECT_GT(Got, Want / 2) << What << ": " << Got << " of " << Want << " pixels in " << Where.x() << ","
                             << Where.y();
  }
  EXPECT_EQ(HtmlCount(Browser, QRect(0, 0, Browser.width(), Browser.height()), HtmlPure(clOlive)), 0);

  // Reports whose page and picture names meet in one picture name, each
  // exported after the other into one folder: a picture replaces the file
  // of its name, so both pages show the later export's.
  struct TPageCase {
    const char* Page;
    const char* Picture;
    TColor Colour;
  };
  const TPageCase Pages2[] = {{"a.htm", "b_c", clGreen}, {"a_b.htm", "c", clPurple}};
  for (const TPageCase& P : Pages2) {
    THtmlRig Own(1);
    HtmlPicture(Own, 50, P.Colour, P.Picture);
    TQRGHTMLDocumentFilter Filter(Rig.Dir.filePath(QString::fromLatin1(P.Page)));
    Own.Report->ExportToFilter(&Filter);
  }
  for (const TPageCase& P : Pages2) {
    SCOPED_TRACE(P.Page);
    const String Page = Rig.Dir.filePath(QString::fromLatin1(P.Page));
    const String PageShot = Rig.Dir.filePath(QString::fromLatin1(P.Page) + QStringLiteral(".png"));
    ExpectNoErrors(Probe({Page}, PageShot, QStringLiteral("0,0,794,400")));
    QImage Seen(PageShot);
    ASSERT_FALSE(Seen.isNull());
    Seen = Seen.convertToFormat(QImage::Format_RGB32);
    const QRect All(0, 0, Seen.width(), Seen.height());
    EXPECT_GT(HtmlCount(Seen, All, HtmlPure(clPurple)), 100) << "the later picture";
    EXPECT_EQ(HtmlCount(Seen, All, HtmlPure(clGreen)), 0) << "the earlier picture, replaced";
  }
}

// A rich text is a picture in the page, and its words are there too, to
// find and copy, unseen over the picture.
TEST(HtmlExport, RichTextWordsAreInThePage)
{
  RegisterQRRichTextClasses();
  THtmlRig Rig(1);
  auto* Notes = Rig.Put<TQRCustomRichText>(Rig.Title, 0, 120);
  Notes->SetName(QStringLiteral("Notes"));
  Notes->Size()->SetTop(7);
  Notes->Size()->SetHeight(8);
  Notes->OwnRichEdit()->SetRtfText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 {\\b \\u1055?\\u1088?\\u1080?\\u1084?"
                                   "\\u1077?\\u1095?\\u1072?\\u1085?\\u1080?\\u1077?} rich {\\i note}\\par second line}");
  const String File = Rig.Export(QStringLiteral("rich.htm"));
  ExpectCleanMarkup(File);
  const QJsonArray Pages = Probe({File});
  ASSERT_EQ(Pages.size(), 1);
  ExpectNoErrors(Pages);
  const String Words = TextOf(Pages[0].toObject(), QStringLiteral("Notes"));
  EXPECT_TRUE(Words.contains(QStringLiteral("Примечание rich note"))) << Words.toStdString();
  EXPECT_TRUE(Words.contains(QStringLiteral("second line"))) << Words.toStdString();
  EXPECT_EQ(Pages[0].toObject()[QStringLiteral("images")].toArray().size(), 1);
}

namespace {

// Every file of a folder (and of the folders in it) by its path, with its bytes.
QMap<String, QByteArray> FolderFiles(const String& Folder)
{
  QMap<String, QByteArray> Files;
  QDirIterator It(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (It.hasNext()) {
    const String F = It.next();
    Files.insert(QDir(Folder).relativeFilePath(F), FileBytes(F));
  }
  return Files;
}

// One export that writes files beside the one named: how its report is made
// (its pictures in Colour) and how it is run into Folder under Name; it
// gives the pages to open.
struct TMultiFileCase {
  const char* Name;
  std::function<void(THtmlRig& Rig, TColor Colour)> Make;
  std::function<QStringList(THtmlRig& Rig, const String& Folder, const String& Name)> Run;
};

// The links of a probed page to files, each expected to lead to one of
// Pages; how many there are.
int LinksAmong(const QJsonObject& Page, const QStringList& Pages)
{
  int Links = 0;
  for (const auto& V : Page[QStringLiteral("links")].toArray()) {
    const String Href = V.toObject()[QStringLiteral("href")].toString();
    const QUrl Url(V.toObject()[QStringLiteral("url")].toString());
    if (Href.isEmpty() || Href.startsWith(QChar('#')) || !Url.isLocalFile())
      continue;
    EXPECT_TRUE(Pages.contains(Url.toLocalFile())) << Href.toStdString() << " leads to " << Url.toLocalFile().toStdString();
    ++Links;
  }
  return Links;
}

std::vector<TMultiFileCase> MultiFileCases()
{
  auto Pictures = [](THtmlRig& Rig, TColor Colour) {
    Rig.SheetFields();
    HtmlPicture(Rig, 0, Colour, "Logo");
    HtmlPicture(Rig, 25, Colour, nullptr);
  };
  auto RunFilter = [](THtmlRig& Rig, const String& File, bool Multi, bool Web) {
    TQRGHTMLDocumentFilter Filter(File);
    TQRGHTMLDocumentFilter::SetMultiPage(Multi);
    TQRGHTMLDocumentFilter::SetPageLinks(Multi);
    TQRGHTMLDocumentFilter::SetFirstLastLinks(Multi);
    if (Web)
      Rig.Report->ExportWebForm(&Filter);
    else
      Rig.Report->ExportToFilter(&Filter);
    TQRGHTMLDocumentFilter::SetMultiPage(false);
    TQRGHTMLDocumentFilter::SetPageLinks(false);
    TQRGHTMLDocumentFilter::SetFirstLastLinks(false);
    return Multi ? Filter.WrittenFiles() : QStringList{File};
  };
  std::vector<TMultiFileCase> Cases;
  Cases.push_back({"report, a file per page, with pictures", Pictures,
                   [=](THtmlRig& Rig, const String& Folder, const String& Name) {
                     return RunFilter(Rig, QDir(Folder).filePath(Name), true, false);
                   }});
  Cases.push_back({"report in one file, with pictures", Pictures,
                   [=](THtmlRig& Rig, const String& Folder, const String& Name) {
                     return RunFilter(Rig, QDir(Folder).filePath(Name), false, false);
                   }});
  // The finder brings the highlighter script beside the page.
  Cases.push_back({"web form with a finder",
                   [=](THtmlRig& Rig, TColor Colour) {
                     Pictures(Rig, Colour);
                     auto Put = [&](auto* C, const char* Name, Extended L) {
                       C->SetName(QString::fromLatin1(Name));
                       C->SetParent(Rig.Title);
                       C->Size()->SetLeft(L);
                       C->Size()->SetTop(2);
                       C->Size()->SetWidth(20);
                       C->Size()->SetHeight(7);
                       return C;
                     };
                     Put(new TQRWebLabel(Rig.Form.get()), "FindLbl", 60);
                     Put(new TQRWebInput(Rig.Form.get()), "FindIn", 85);
                     Put(new TQRWebButton(Rig.Form.get()), "FindBtn", 110);
                     auto* F = Put(new TQRWebFinder(Rig.Form.get()), "Finder", 135);
                     F->SetSearchButton(QStringLiteral("FindBtn"));
                     F->SetSearchInput(QStringLiteral("FindIn"));
                     F->SetSearchLabel(QStringLiteral("FindLbl"));
                   },
                   [=](THtmlRig& Rig, const String& Folder, const String& Name) {
                     return RunFilter(Rig, QDir(Folder).filePath(Name), false, true);
                   }});
  Cases.push_back({"web form, a file per page, with a finder", Cases.back().Make,
                   [=](THtmlRig& Rig, const String& Folder, const String& Name) {
                     return RunFilter(Rig, QDir(Folder).filePath(Name), true, true);
                   }});
  // The report's XML document written as HTML, its pictures beside.
  Cases.push_back({"XML document as HTML", Pictures,
                   [](THtmlRig& Rig, const String& Folder, const String& Name) {
                     const String Qrx = Rig.Dir.filePath(QStringLiteral("qrx/") + Name + QStringLiteral(".qrx"));
                     QDir().mkpath(QFileInfo(Qrx).absolutePath());
                     {
                       TQRXDocumentFilter Filter(Qrx);
                       Rig.Report->ExportToFilter(&Filter);
                     }
                     TQRXDocument Doc(nullptr);
                     EXPECT_TRUE(Doc.LoadFromFile(Qrx)) << Doc.LoadError().toStdString();
                     const String Html = QDir(Folder).filePath(Name);
                     Doc.SaveAsHTMLFile(Html);
                     return QStringList{Html};
                   }});
  return Cases;
}

} // namespace

// Every export that writes files beside the one named (pages, pictures,
// scripts), run twice into one folder under two names, over a foreign file
// of every name either writes: its pages, pictures and script replace the
// files of their names, as a save again replaces its set, and no other
// file changes; in the browser each page shows its own pictures and its
// links lead to its own pages.
TEST(HtmlExport, ExportsOfSeveralFilesReplaceOnlyTheFilesOfTheirNames)
{
  RegisterQRWebControls();
  const String Names[] = {QStringLiteral("m.htm"), QStringLiteral("n.html")};
  const TColor Colours[] = {clRed, clBlue};
  for (const TMultiFileCase& C : MultiFileCases()) {
    SCOPED_TRACE(C.Name);
    // The names each export writes, learned in folders of their own.
    std::vector<QStringList> WrittenBy;
    QStringList Written;
    for (const String& Name : Names) {
      THtmlRig Clean(80);
      C.Make(Clean, clRed);
      const String Folder = Clean.Dir.filePath(QStringLiteral("out"));
      QDir().mkpath(Folder);
      C.Run(Clean, Folder, Name);
      // The record of the set takes a name of its own each save.
      WrittenBy.push_back(FolderFiles(Folder).keys().filter(QRegularExpression(QStringLiteral("^(?!\\.velmora-)"))));
      for (const String& F : WrittenBy.back())
        if (F != Name && !Written.contains(F))
          Written << F;
    }
    ASSERT_FALSE(Written.isEmpty());

    THtmlRig Rig(80);
    const String Folder = Rig.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(Folder);
    for (const String& F : Written) {
      QFile Foreign(QDir(Folder).filePath(F));
      ASSERT_TRUE(Foreign.open(QIODevice::WriteOnly));
      Foreign.write("foreign file " + F.toUtf8() + "\n");
    }
    const QMap<String, QByteArray> Foreign = FolderFiles(Folder);

    std::vector<QStringList> Pages;
    std::vector<QSet<String>> Own;
    QMap<String, QByteArray> Before = Foreign;
    for (int E = 0; E < 2; ++E) {
      THtmlRig Export(80);
      C.Make(Export, Colours[E]);
      Export.Caption->SetCaption(QStringLiteral("Отчёт %1").arg(E + 1));
      Pages.push_back(C.Run(Export, Folder, Names[E]));
      const QMap<String, QByteArray> After = FolderFiles(Folder);
      for (auto It = Before.cbegin(); It != Before.cend(); ++It)
        if (WrittenBy[std::size_t(E)].contains(It.key())) {
          EXPECT_NE(After.value(It.key()), Foreign.value(It.key())) << It.key().toStdString() << " replaced by " << E + 1;
        } else {
          EXPECT_TRUE(After.value(It.key()) == It.value()) << It.key().toStdString() << " changed by " << E + 1;
        }
      QSet<String> Made;
      for (auto It = After.cbegin(); It != After.cend(); ++It)
        if (!Before.contains(It.key()) || WrittenBy[std::size_t(E)].contains(It.key()))
          Made.insert(QDir(Folder).filePath(It.key()));
      Own.push_back(Made);
      Before = After;
    }

    for (int E = 0; E < 2; ++E) {
      SCOPED_TRACE(E + 1);
      ASSERT_FALSE(Pages[std::size_t(E)].isEmpty());
      const QJsonArray Probed = Probe(Pages[std::size_t(E)]);
      ASSERT_EQ(Probed.size(), Pages[std::size_t(E)].size());
      ExpectNoErrors(Probed);
      int Pictures = 0, Links = 0;
      for (int P = 0; P < Probed.size(); ++P) {
        const QJsonObject Page = Probed[P].toObject();
        const String File = Pages[std::size_t(E)][P];
        EXPECT_TRUE(Own[std::size_t(E)].contains(File)) << File.toStdString();
        for (const auto& V : Page[QStringLiteral("images")].toArray()) {
          const QJsonObject I = V.toObject();
          const String Path = QUrl(I[QStringLiteral("url")].toString()).toLocalFile();
          EXPECT_TRUE(Own[std::size_t(E)].contains(Path)) << "picture of another: " << Path.toStdString();
          EXPECT_GT(I[QStringLiteral("natural")].toInt(), 0) << Path.toStdString();
          const QImage Seen(Path);
          ASSERT_FALSE(Seen.isNull()) << Path.toStdString();
          EXPECT_TRUE(HtmlNear(Seen.pixel(Seen.width() / 2, Seen.height() / 2), HtmlPure(Colours[E])))
            << Path.toStdString();
          ++Pictures;
        }
        Links += LinksAmong(Page, Pages[std::size_t(E)]);
        // Scripts the page loads from beside it are this export's.
        const QRegularExpression Script(QStringLiteral("<script[^>]* src=\"([^\"]+)\""));
        for (auto M = Script.globalMatch(FileText(File)); M.hasNext();) {
          const String Path = QDir(Folder).filePath(QUrl::fromPercentEncoding(M.next().captured(1).toUtf8()));
          EXPECT_TRUE(Own[std::size_t(E)].contains(Path)) << "script of another: " << Path.toStdString();
        }
        if (P == 0) {
          EXPECT_TRUE(FileText(File).contains(QStringLiteral("Отчёт&nbsp;%1").arg(E + 1)) ||
                      FileText(File).contains(QStringLiteral("Отчёт %1").arg(E + 1)))
            << File.toStdString();
        }
      }
      EXPECT_EQ(Pictures, 2);
      if (Probed.size() > 1) {
        EXPECT_GT(Links, 0);
      }
    }
  }
  ResetHtmlSettings();
}

// A name holding a character that a URL escapes, or one QString::arg would
// read after its escape ("%2C" of a comma), still leads every page to its
// pictures and its pages, for every export that writes files beside.
TEST(HtmlExport, NamesOfAnyCharactersKeepTheirPicturesAndLinks)
{
  RegisterQRWebControls();
  const char* const Marks[] = {",", "?", "%", "#", "&", "*", "+", ":", ";", "=", "'", " "};
  for (const TMultiFileCase& C : MultiFileCases()) {
    SCOPED_TRACE(C.Name);
    THtmlRig Folder(1);
    const String Out = Folder.Dir.filePath(QStringLiteral("out"));
    QDir().mkpath(Out);
    // Every name's export, then one browser for all their pages.
    QStringList Pages;
    std::vector<QStringList> PagesOf;
    for (const char* Mark : Marks) {
      THtmlRig Rig(80);
      C.Make(Rig, clRed);
      const String Name = QStringLiteral("Отчёт") + QString::fromLatin1(Mark) + QStringLiteral("март 2%1.htm");
      const QStringList Made = C.Run(Rig, Out, Name);
      ASSERT_FALSE(Made.isEmpty()) << Name.toStdString();
      PagesOf.push_back(Made);
      Pages << Made;
    }
    const QJsonArray Probed = Probe(Pages);
    ASSERT_EQ(Probed.size(), Pages.size());
    ExpectNoErrors(Probed);
    qsizetype At = 0;
    for (std::size_t N = 0; N < std::size(Marks); ++N) {
      SCOPED_TRACE(std::string("name with '") + Marks[N] + "'");
      int Pictures = 0, Links = 0;
      for (qsizetype P = 0; P < PagesOf[N].size(); ++P, ++At) {
        const QJsonObject Page = Probed[At].toObject();
        for (const auto& V : Page[QStringLiteral("images")].toArray()) {
          const QJsonObject I = V.toObject();
          const String Path = QUrl(I[QStringLiteral("url")].toString()).toLocalFile();
          EXPECT_TRUE(QFileInfo::exists(Path)) << I[QStringLiteral("src")].toString().toStdString();
          EXPECT_GT(I[QStringLiteral("natural")].toInt(), 0) << I[QStringLiteral("src")].toString().toStdString();
          ++Pictures;
        }
        Links += LinksAmong(Page, PagesOf[N]);
      }
      EXPECT_EQ(Pictures, 2);
      if (PagesOf[N].size() > 1) {
        EXPECT_GT(Links, 0);
      }
    }
  }
  ResetHtmlSettings();
}
