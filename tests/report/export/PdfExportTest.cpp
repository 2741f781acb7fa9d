// PdfExportTest.cpp: reports run over the test server and written as PDF,
// read back by readers no one here wrote: qpdf, poppler and mupdf.
#include "report/export/QRExportFilters.h"
#include "report/export/QRPDFFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"
#include "report/engine/QRRichText.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ExportReportRig.h"
#include "tests/report/export/ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

QStringList PdfWords(const String& Text) { return Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts); }

// The text of each page as pdftotext reads it, in reading order.
std::vector<QStringList> PdfPageWords(const String& File)
{
  const TReaderRun R = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                               QStringLiteral("UTF-8"), File, QStringLiteral("-")});
  std::vector<QStringList> Pages;
  QStringList Chunks = R.Out.split(QChar('\f'));
  if (!Chunks.isEmpty() && Chunks.back().trimmed().isEmpty())
    Chunks.removeLast();
  for (const String& C : Chunks)
    Pages.push_back(PdfWords(C));
  return Pages;
}

// The words of each stored page of the report, in the order they print.
std::vector<QStringList> StoredPageWords(TQRPrinter& Job)
{
  std::vector<QStringList> Pages;
  for (const auto& Page : DumpPages(Job)) {
    QStringList W;
    for (const TPageText& T : Page)
      W += PdfWords(String::fromStdString(T.Text));
    Pages.push_back(W);
  }
  return Pages;
}

Integer PdfPages(const String& File)
{
  const TReaderRun R = RunReader(QStringLiteral("pdfinfo"), {File});
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(R.Out);
  return M.hasMatch() ? M.captured(1).toInt() : -1;
}

String PdfInfoValue(const String& File, const char* Key)
{
  const TReaderRun R = RunReader(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File});
  for (const String& L : R.Out.split(QChar('\n')))
    if (L.startsWith(QString::fromLatin1(Key) + QChar(':')))
      return L.mid(int(std::strlen(Key)) + 1).trimmed();
  return String();
}

// Each font line of pdffonts: name, type, embedded.
struct TPdfFontLine {
  String Name;
  String Type;
  bool Embedded = false;
};
std::vector<TPdfFontLine> PdfFonts(const String& File)
{
  const TReaderRun R = RunReader(QStringLiteral("pdffonts"), {File});
  std::vector<TPdfFontLine> Fonts;
  const QStringList Lines = R.Out.split(QChar('\n'), Qt::SkipEmptyParts);
  for (int I = 2; I < Lines.size(); ++I) {
    const QStringList F = PdfWords(Lines[I]);
    if (F.size() < 6)
      continue;
    // name type [type2] encoding emb sub uni object ID
    const qsizetype Emb = F.size() - 5;
    Fonts.push_back({F[0], F[1], F[Emb] == QStringLiteral("yes")});
  }
  return Fonts;
}

// The first page as mupdf draws it at 96 dpi, through the picture file Png.
QImage MupdfPageImage(const String& File, const String& Png)
{
  RunReader(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                       QStringLiteral("96"), QStringLiteral("-o"), Png, File, QStringLiteral("1")});
  return QImage(Png).convertToFormat(QImage::Format_RGB32);
}

// qpdf finds nothing to say, and mupdf draws every page without a word.
void ExpectCleanPdf(const String& File, const QTemporaryDir& Dir)
{
  const TReaderRun Check = RunReader(QStringLiteral("qpdf"), {QStringLiteral("--check"), File});
  EXPECT_EQ(Check.Exit, 0) << Check.Out.toStdString() << Check.Err.toStdString();
  EXPECT_FALSE(Check.Out.contains(QStringLiteral("WARNING"), Qt::CaseInsensitive)) << Check.Out.toStdString();
  EXPECT_TRUE(Check.Err.isEmpty()) << Check.Err.toStdString();
  const TReaderRun Draw = RunReader(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                                              QStringLiteral("30"), QStringLiteral("-o"),
                                                              Dir.filePath(QStringLiteral("m%d.png")), File});
  EXPECT_EQ(Draw.Exit, 0);
  // Whatever mupdf says of the file; a build of it without colour management says so once.
  String Said = Draw.Err;
  Said.remove(QStringLiteral("warning: ICC support is not available"));
  EXPECT_TRUE(Said.trimmed().isEmpty()) << Draw.Err.toStdString();
}

// A production sheet over a real query: a title, and per row a name, a date
// and a right-aligned amount; rows 8 mm high, so 120 rows fill 4 pages.
struct TPdfRig : TExportReportRig {
  explicit TPdfRig(int Rows = 120)
    : TExportReportRig(QStringLiteral("select n, 'Изделие №' || n as name, date '2024-01-31' + n as day, "
                                      "(n * 1234.5)::numeric(12,2) as amount "
                                      "from generate_series(1, %1) n order by n")
                           .arg(Rows))
  {
    Title = Report->CreateBand(rbTitle);
    Title->Size()->SetHeight(15);
    Caption = Put<TQRLabel>(Title, 0, 150);
    Caption->SetCaption(QStringLiteral("Ведомость выпуска (цех №3)"));
    Caption->Font()->SetSize(14);
    Caption->Font()->SetStyle(TFontStyles{fsBold});
    Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(8);
    Field(0, 70, "name");
    Field(80, 40, "day");
    Field(130, 50, "amount")->SetAlignment(taRightJustify);
  }

  // Lines of 24 pt in the title, 14 mm apart from 10 mm down.
  std::vector<TQRLabel*> PutLines(const QStringList& Texts)
  {
    std::vector<TQRLabel*> Labels;
    for (const String& Text : Texts) {
      auto* L = Put<TQRLabel>(Title, 0, 150);
      L->Size()->SetTop(10 + 14 * Extended(Labels.size()));
      L->Size()->SetHeight(12);
      L->Font()->SetSize(24);
      L->SetCaption(Text);
      Labels.push_back(L);
    }
    return Labels;
  }

  // Line I of those on a page drawn at 96 dpi.
  QRect LineBox(std::size_t I) const
  {
    const double L = Report->Page()->LeftMargin(), T = Report->Page()->TopMargin();
    return QRect(int(L * 96 / 25.4), int((T + 10 + 14 * I) * 96 / 25.4), int(150 * 96 / 25.4), int(12 * 96 / 25.4));
  }

  // The first page as the preview draws it, and the report run into
  // Stem<handling>.pdf with that font handling, clean for qpdf and mupdf.
  std::pair<QImage, String> PreviewAndExport(const std::string& Stem, TFontHandling Handling)
  {
    Report->Prepare();
    QImage Preview = StoredPageImage(*Report->QRPrinter(), 1);
    EXPECT_FALSE(Preview.isNull());
    const std::string Name = Stem + std::to_string(int(Handling)) + ".pdf";
    String File = Export(Name.c_str(), [&](TQRPDFDocumentFilter& F) { F.SetFontHandling(Handling); });
    ExpectCleanPdf(File, Dir);
    return {std::move(Preview), std::move(File)};
  }

  // Runs the report into a PDF file of the filter's settings.
  String Export(const char* Name, const std::function<void(TQRPDFDocumentFilter&)>& Setup = {})
  {
    const String File = Dir.filePath(QString::fromLatin1(Name));
    TQRPDFDocumentFilter Filter(File);
    Filter.SetSuppressDateTime(true);
    if (Setup)
      Setup(Filter);
    Report->ExportToFilter(&Filter);
    return File;
  }
};

} // namespace

// The whole run: clean for qpdf and mupdf, every word back from pdftotext
// in the order the report printed it (Cyrillic, numbers, dates), fonts as
// TrueType not embedded, and page 1 drawn where the preview draws it.
TEST(PdfExport, QueryReportReadsBackThroughReaders)
{
  TPdfRig Rig;
  Rig.Report->Prepare();
  const std::vector<QStringList> Stored = StoredPageWords(*Rig.Report->QRPrinter());
  ASSERT_EQ(Stored.size(), 4u);
  ASSERT_TRUE(Stored[0].contains(QStringLiteral("Изделие"))) << Stored[0].join(' ').toStdString();

  const String File = Rig.Export("sheet.pdf");
  ExpectCleanPdf(File, Rig.Dir);
  const std::vector<QStringList> Read = PdfPageWords(File);
  ASSERT_EQ(Read.size(), Stored.size());
  for (std::size_t I = 0; I < Read.size(); ++I)
    EXPECT_EQ(Read[I], Stored[I]) << "page " << I + 1;
  EXPECT_EQ(Read[0].mid(0, 4).join(' '), QStringLiteral("Ведомость выпуска (цех №3)"));
  // A right-aligned amount ends at its control's right edge (180 mm into
  // the band), as the widths written for the font say.
  const TReaderRun Boxes = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                                   QStringLiteral("1"), QStringLiteral("-l"),
                                                                   QStringLiteral("1"), File, QStringLiteral("-")});
  ASSERT_GE(Stored[0].size(), 8);
  const QRegularExpressionMatch Amount =
    QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>%1<").arg(QRegularExpression::escape(Stored[0][7])))
      .match(Boxes.Out);
  ASSERT_TRUE(Amount.hasMatch()) << Boxes.Out.left(600).toStdString();
  EXPECT_NEAR(Amount.captured(1).toDouble(), (Rig.Report->Page()->LeftMargin() + 180) * 72 / 25.4, 1.0);

  const auto Fonts = PdfFonts(File);
  ASSERT_EQ(Fonts.size(), 2u);
  EXPECT_EQ(Fonts[0].Name, QStringLiteral("Arial,Bold"));
  EXPECT_EQ(Fonts[1].Name, QStringLiteral("Arial"));
  for (const auto& F : Fonts) {
    EXPECT_EQ(F.Type, QStringLiteral("TrueType"));
    EXPECT_FALSE(F.Embedded);
  }

  // Page 1 as poppler draws it against the preview's own drawing of it.
  const QImage Mine = StoredPageImage(*Rig.Report->QRPrinter(), 1);
  ASSERT_FALSE(Mine.isNull());
  QImage Poppler = PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("p")));
  ASSERT_FALSE(Poppler.isNull());
  Poppler = Poppler.scaled(Mine.size());
  if (const QByteArray Out = qgetenv("VELMORA_TEST_OUTPUT"); !Out.isEmpty()) {
    QDir().mkpath(QString::fromLocal8Bit(Out));
    Poppler.save(QString::fromLocal8Bit(Out) + QStringLiteral("/pdf-export-page1-poppler.png"));
    Mine.save(QString::fromLocal8Bit(Out) + QStringLiteral("/pdf-export-page1-preview.png"));
  }
  EXPECT_LT(InkMismatch(Mine, Poppler, 8), 0.15);
}

// A filter without a file name writes into a stream of its own that the
// caller reads after the run; told to free it, the filter lets it go once
// the document is written. The page length is kept and changes nothing.
TEST(PdfExport, TheFiltersOwnStreamStaysForTheCallerUnlessItIsFreed)
{
  QByteArray Kept;
  for (const bool Free : {false, true}) {
    SCOPED_TRACE(Free ? "freed" : "kept");
    TQRPDFDocumentFilter Filter(String{});
    EXPECT_FALSE(Filter.FreeStream());
    EXPECT_EQ(Filter.PageLength(), 2500);
    Filter.SetPageLength(Free ? 1000 : 2500);
    Filter.SetSuppressDateTime(true);
    Filter.SetCompressionOn(false);
    Filter.Start(2100, 2970, nullptr);
    ASSERT_NE(Filter.Stream(), nullptr);
    EXPECT_FALSE(Filter.FreeStream());
    Filter.SetFreeStream(Free);
    Filter.Finish();
    ASSERT_TRUE(Filter.Document().startsWith("%PDF-1.3"));
    if (Free) {
      EXPECT_EQ(Filter.Stream(), nullptr);
      EXPECT_EQ(Filter.Document(), Kept);
    } else {
      ASSERT_NE(Filter.Stream(), nullptr);
      auto* Own = dynamic_cast<TMemoryStream*>(Filter.Stream());
      ASSERT_NE(Own, nullptr);
      EXPECT_EQ(Own->Bytes(), Filter.Document());
      Kept = Filter.Document();
    }
  }
}

// A locale with a decimal comma changes no number in the file.
TEST(PdfExport, NumbersIgnoreTheLocale)
{
  TPdfRig Rig(3);
  const char* Old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string Saved = Old ? Old : "C";
  std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
  const QLocale SavedQt;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  TQRPDFDocumentFilter Filter(String{});
  TMemoryStream Out;
  Filter.SetStream(&Out);
  Filter.SetSuppressDateTime(true);
  Filter.SetCompressionOn(false);
  Rig.Report->ExportToFilter(&Filter);
  std::setlocale(LC_NUMERIC, Saved.c_str());
  QLocale::setDefault(SavedQt);
  const QByteArray Pdf = Out.Bytes();
  ASSERT_TRUE(Pdf.startsWith("%PDF-1.3"));
  EXPECT_EQ(Pdf, Filter.Document());
  // Every operand of a text matrix is a plain number with a point.
  const QRegularExpression Tm(QStringLiteral("1 0 0 1 (\\S+) (\\S+) Tm"));
  int Seen = 0;
  for (auto It = Tm.globalMatch(QString::fromLatin1(Pdf)); It.hasNext(); ++Seen) {
    const auto M = It.next();
    bool A = false, B = false;
    M.captured(1).toDouble(&A);
    M.captured(2).toDouble(&B);
    EXPECT_TRUE(A && B) << M.captured(0).toStdString();
  }
  EXPECT_GT(Seen, 3);
}

namespace {

struct TPdfCase {
  const char* Name;
  std::function<void(TPdfRig&, TQRPDFDocumentFilter&)> Setup;
  std::function<void(TPdfRig&, const String& File, const TQRPDFDocumentFilter&)> Check;
};

const QImage& PdfRendered(const String& File, const QTemporaryDir& Dir, QImage& Keep)
{
  Keep = PdfPageImage(File, 1, 72, Dir.filePath(QStringLiteral("case")));
  return Keep;
}

} // namespace

// The settings of the filter and the controls of the report, one case each;
// every file also passes qpdf and mupdf without a word.
TEST(PdfExport, CasesReadBack)
{
  const std::vector<TPdfCase> Cases = {
    {"standard fonts",
     [](TPdfRig&, TQRPDFDocumentFilter& F) { F.SetFontHandling(fhSubstitute); },
     [](TPdfRig&, const String& File, const TQRPDFDocumentFilter&) {
       const auto Fonts = PdfFonts(File);
       ASSERT_EQ(Fonts.size(), 2u);
       EXPECT_EQ(Fonts[0].Name, QStringLiteral("Helvetica-Bold"));
       EXPECT_EQ(Fonts[1].Name, QStringLiteral("Helvetica"));
       EXPECT_EQ(Fonts[1].Type, QStringLiteral("Type"));   // "Type 1"
       const QStringList Words = PdfPageWords(File)[0];
       EXPECT_TRUE(Words.contains(QStringLiteral("Изделие"))) << Words.mid(0, 8).join(' ').toStdString();
     }},
    {"TrueType embedded",
     [](TPdfRig&, TQRPDFDocumentFilter& F) { F.SetFontHandling(fhAutoEmbed); },
     [](TPdfRig&, const String& File, const TQRPDFDocumentFilter&) {
       const auto Fonts = PdfFonts(File);
       ASSERT_EQ(Fonts.size(), 2u);
       for (const auto& Font : Fonts) {
         EXPECT_EQ(Font.Type, QStringLiteral("TrueType"));
         EXPECT_TRUE(Font.Embedded) << Font.Name.toStdString();
       }
       EXPECT_TRUE(PdfPageWords(File)[0].contains(QStringLiteral("№1")));
     }},
    {"one font embedded by name",
     [](TPdfRig&, TQRPDFDocumentFilter& F) { F.AddTTFont(QStringLiteral("Arial,Bold")); },
     [](TPdfRig&, const String& File, const TQRPDFDocumentFilter&) {
       const auto Fonts = PdfFonts(File);
       ASSERT_EQ(Fonts.size(), 2u);
       EXPECT_TRUE(Fonts[0].Embedded);
       EXPECT_FALSE(Fonts[1].Embedded);
     }},
    {"bold, italic and underlined",
     [](TPdfRig& R, TQRPDFDocumentFilter&) {
       R.Caption->Font()->SetStyle(TFontStyles{fsBold, fsItalic, fsUnderline});
       R.Caption->Font()->SetName(QStringLiteral("Times New Roman"));
     },
     [](TPdfRig& R, const String& File, const TQRPDFDocumentFilter&) {
       EXPECT_EQ(PdfFonts(File)[0].Name, QStringLiteral("TimesNewRoman,BoldItalic"));
       EXPECT_EQ(PdfPageWords(File)[0].mid(0, 2).join(' '), QStringLiteral("Ведомость выпуска"));
       // The underline: a dark run longer than any letter, in the title band.
       QImage Keep;
       const QImage& P = PdfRendered(File, R.Dir, Keep);
       const int Top = int(R.Report->Page()->TopMargin() * 72 / 25.4);
       int Longest = 0;
       for (int Y = Top; Y < Top + 15 * 72 / 25.4; ++Y) {
         int Run = 0;
         for (int X = 0; X < P.width(); ++X) {
           Run = qGray(P.pixel(X, Y)) < 128 ? Run + 1 : 0;
           Longest = std::max(Longest, Run);
         }
       }
       EXPECT_GT(Longest, 150);
     }},
    {"page range",
     [](TPdfRig& R, TQRPDFDocumentFilter&) {
       R.Report->PrinterSettings()->FirstPage = 2;
       R.Report->PrinterSettings()->LastPage = 3;
     },
     [](TPdfRig& R, const String& File, const TQRPDFDocumentFilter&) {
       R.Report->PrinterSettings()->FirstPage = 0;
       R.Report->PrinterSettings()->LastPage = 0;
       R.Report->Prepare();
       const auto Stored = StoredPageWords(*R.Report->QRPrinter());
       const auto Read = PdfPageWords(File);
       ASSERT_EQ(Read.size(), 2u);
       EXPECT_EQ(Read[0], Stored[1]);
       EXPECT_EQ(Read[1], Stored[2]);
     }},
    {"text on top",
     [](TPdfRig& R, TQRPDFDocumentFilter& F) {
       F.SetTextOnTop(false);
       F.SetCompressionOn(false);
       R.Caption->SetTransparent(false);
       R.Caption->SetColor(clYellow);
     },
     [](TPdfRig&, const String&, const TQRPDFDocumentFilter& F) {
       // Text first, then the shapes: the yellow box follows the text block.
       const QByteArray& D = F.Document();
       const qsizetype Stream = D.indexOf("stream\r\n");
       const qsizetype Bt = D.indexOf("BT\r\n", Stream);
       const qsizetype Yellow = D.indexOf("1 1 0 rg", Stream);
       ASSERT_GT(Bt, 0);
       ASSERT_GT(Yellow, 0);
       EXPECT_LT(Bt, Yellow);
     }},
    {"picture",
     [](TPdfRig& R, TQRPDFDocumentFilter&) {
       auto* I = new TQRImage(R.Form.get());
       I->SetParent(R.Title);
       I->Size()->SetLeft(160);
       I->Size()->SetTop(0);
       I->Size()->SetWidth(20);
       I->Size()->SetHeight(10);
       TBitmap* B = I->Picture()->Bitmap();
       B->SetSize(40, 20);
       B->Canvas()->Brush()->SetColor(clRed);
       B->Canvas()->FillRect(TRect(0, 0, 20, 20));
       B->Canvas()->Brush()->SetColor(clLime);
       B->Canvas()->FillRect(TRect(20, 0, 40, 20));
       I->SetStretch(true);
     },
     [](TPdfRig& R, const String& File, const TQRPDFDocumentFilter&) {
       QImage Keep;
       const QImage& P = PdfRendered(File, R.Dir, Keep);
       ASSERT_FALSE(P.isNull());
       // Left half red, right half green.
       const double L = R.Report->Page()->LeftMargin(), T = R.Report->Page()->TopMargin();
       auto At = [&](double Xmm, double Ymm) { return P.pixel(int(Xmm * 72 / 25.4), int(Ymm * 72 / 25.4)); };
       const QRgb Red = At(L + 160 + 5, T + 5), Green = At(L + 160 + 15, T + 5);
       EXPECT_GT(qRed(Red), 200);
       EXPECT_LT(qGreen(Red), 60);
       EXPECT_GT(qGreen(Green), 200);
       EXPECT_LT(qRed(Green), 60);
     }},
    {"picture drawn for a printer",
     [](TPdfRig& R, TQRPDFDocumentFilter&) {
       auto* I = new TQRImage(R.Form.get());
       I->SetParent(R.Title);
       I->Size()->SetLeft(100);
       I->Size()->SetTop(0);
       I->Size()->SetWidth(80);
       I->Size()->SetHeight(14);
       I->SetTag(12345);
       // 600 pixels to the inch: 25.4 mm by 8.5 mm on paper.
       TBitmap* B = I->Picture()->Bitmap();
       B->SetSize(600, 200);
       B->Canvas()->Brush()->SetColor(clRed);
       B->Canvas()->FillRect(TRect(0, 0, 600, 200));
     },
     [](TPdfRig& R, const String& File, const TQRPDFDocumentFilter&) {
       QImage Keep;
       const QImage& P = PdfRendered(File, R.Dir, Keep);
       const double L = R.Report->Page()->LeftMargin(), T = R.Report->Page()->TopMargin();
       auto At = [&](double Xmm, double Ymm) { return P.pixel(int(Xmm * 72 / 25.4), int(Ymm * 72 / 25.4)); };
       EXPECT_GT(qRed(At(L + 100 + 20, T + 4)), 200);
       EXPECT_LT(qGreen(At(L + 100 + 20, T + 4)), 60);
       EXPECT_GT(qGreen(At(L + 100 + 30, T + 4)), 200);   // past 25.4 mm: nothing drawn
       EXPECT_GT(qGreen(At(L + 100 + 20, T + 11)), 200);  // below 8.5 mm: nothing drawn
     }},
    {"shapes and lines",
     [](TPdfRig& R, TQRPDFDocumentFilter&) {
       auto Shape = [&](TQRShapeType T, Extended Left, TColor Fill) {
         auto* S = new TQRShape(R.Form.get());
         S->SetParent(R.Title);
         S->SetShape(T);
         S->Size()->SetLeft(Left);
         S->Size()->SetTop(2);
         S->Size()->SetWidth(12);
         S->Size()->SetHeight(12);
         S->Brush()->SetColor(Fill);
         S->Pen()->SetWidth(2);
         return S;
       };
       Shape(qrsRectangle, 100, clBlue);
       Shape(qrsCircle, 120, clRed);
       Shape(qrsHorLine, 140, clWhite);
     },
     [](TPdfRig& R, const String& File, const TQRPDFDocumentFilter&) {
       QImage Keep;
       const QImage& P = PdfRendered(File, R.Dir, Keep);
       const double L = R.Report->Page()->LeftMargin(), T = R.Report->Page()->TopMargin();
       auto At = [&](double Xmm, double Ymm) { return P.pixel(int(Xmm * 72 / 25.4), int(Ymm * 72 / 25.4)); };
       const QRgb Box = At(L + 106, T + 8), Disc = At(L + 126, T + 8), Rule = At(L + 146, T + 8);
       EXPECT_GT(qBlue(Box), 200);
       EXPECT_LT(qRed(Box), 60);
       EXPECT_GT(qRed(Disc), 200);
       EXPECT_LT(qBlue(Disc), 60);
       (void)Rule;
       int Darkest = 255;   // the black rule through the middle
       for (int D = -3; D <= 3; ++D)
         Darkest = std::min(Darkest, qGray(P.pixel(int((L + 146) * 72 / 25.4), int((T + 8) * 72 / 25.4) + D)));
       EXPECT_LT(Darkest, 100);
       // The corner outside the disc stays white.
       EXPECT_GT(qGray(At(L + 120.5, T + 2.5)), 200);
     }},
    {"title with delimiters",
     [](TPdfRig&, TQRPDFDocumentFilter& F) {
       F.SetDocumentInfo(QStringLiteral("VELMORA"), QStringLiteral("a\\b"), QStringLiteral("(s)"),
                         QStringLiteral("Итоги (март) \\ план)"));
     },
     [](TPdfRig&, const String& File, const TQRPDFDocumentFilter&) {
       EXPECT_EQ(PdfInfoValue(File, "Title"), QStringLiteral("Итоги (март) \\ план)"));
       EXPECT_EQ(PdfInfoValue(File, "Author"), QStringLiteral("a\\b"));
       EXPECT_EQ(PdfInfoValue(File, "Creator"), QStringLiteral("VELMORA"));
       EXPECT_EQ(PdfInfoValue(File, "Producer"), QStringLiteral("Reports PDF Export"));
     }},
    {"Russian title and metadata",
     [](TPdfRig&, TQRPDFDocumentFilter& F) {
       F.SetDocumentInfo(QStringLiteral("VELMORA"), String(), String(), QStringLiteral("Ведомость выпуска"));
       F.MetaData() << QStringLiteral("Keywords,цех");
     },
     [](TPdfRig&, const String& File, const TQRPDFDocumentFilter&) {
       EXPECT_EQ(PdfInfoValue(File, "Title"), QStringLiteral("Ведомость выпуска"));
       EXPECT_EQ(PdfInfoValue(File, "Keywords"), QStringLiteral("цех"));
     }},
  };
  for (const TPdfCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPdfRig Rig;
    const String File = Rig.Dir.filePath(QStringLiteral("case.pdf"));
    TQRPDFDocumentFilter Filter(File);
    Filter.SetSuppressDateTime(true);
    C.Setup(Rig, Filter);
    Rig.Report->ExportToFilter(&Filter);
    ExpectCleanPdf(File, Rig.Dir);
    C.Check(Rig, File, Filter);
  }
}

namespace {

// A picture whose left half is red and right half blue.
void PdfHalves(TGraphic* Into, int W, int H)
{
  auto* B = dynamic_cast<TBitmap*>(Into);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect(TRect(0, 0, W / 2, H));
  B->Canvas()->Brush()->SetColor(clBlue);
  B->Canvas()->FillRect(TRect(W / 2, 0, W, H));
}

enum TPdfInk { Red, Blue, Green, Dark, White };

bool PdfInkIs(QRgb P, TPdfInk Ink)
{
  switch (Ink) {
  case Red: return qRed(P) > 200 && qGreen(P) < 80 && qBlue(P) < 80;
  case Blue: return qBlue(P) > 200 && qRed(P) < 80 && qGreen(P) < 80;
  case Green: return qGreen(P) > 200 && qRed(P) < 80 && qBlue(P) < 80;
  case Dark: return qGray(P) < 100;
  case White: return qGray(P) > 235;
  }
  return false;
}

} // namespace

// The graphic controls and a rich text written as PDF: clean for qpdf and
// mupdf, each control's colours where the report's own page has them, the
// HTML label's text read back, and the whole page inked as the page is.
TEST(PdfExport, GraphicControlsAndRichTextWhereThePageHasThem)
{
  RegisterQRRichTextClasses();
  TPdfRig Rig(3);
  Rig.Title->Size()->SetHeight(70);
  TComponent* Owner = Rig.Form.get();
  auto Place = [&](TQRPrintable* C, Extended Left, Extended Top, Extended Width, Extended Height) {
    C->SetParent(Rig.Title);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(Top);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(Height);
  };
  auto* Box = new TQRShape(Owner);
  Place(Box, 0, 20, 15, 10);
  Box->Brush()->SetColor(clBlue);
  auto* Disc = new TQRPDFShape(Owner);
  Place(Disc, 20, 20, 12, 12);
  Disc->SetShapeType(qrsCircle);
  Disc->Brush()->SetColor(clRed);
  auto* Rule = new TQRHRule(Owner);
  Place(Rule, 40, 20, 30, 10);
  Rule->Pen()->SetWidth(3);
  auto* Picture = new TQRImage(Owner);
  Place(Picture, 80, 20, 20, 10);
  Picture->SetStretch(true);
  PdfHalves(Picture->Picture()->Bitmap(), 40, 20);
  // A 2:1 picture kept inside a 30 x 30 box: 30 x 15, centred down the box.
  auto* Fitted = new TQRGrImage(Owner);
  Place(Fitted, 110, 20, 30, 30);
  Fitted->SetFitMode(fmInsideProp);
  Fitted->SetCenter(true);
  PdfHalves(Fitted->Picture()->Bitmap(), 200, 100);
  auto* Link = new TQRHTMLLabel(Owner);
  Place(Link, 0, 55, 80, 6);
  Link->SetName(QStringLiteral("StockLink"));
  Link->SetAutoSize(false);
  Link->Font()->SetName(QStringLiteral("Arial"));
  Link->Font()->SetSize(10);
  Link->SetCaption(QStringLiteral("Остатки склада"));
  Link->SetLinkText(QStringLiteral("https://example.invalid/stock"));
  auto* Notes = new TQRCustomRichText(Owner);
  Notes->SetName(QStringLiteral("Notes"));
  Place(Notes, 0, 35, 100, 15);
  Notes->OwnRichEdit()->SetRtfText(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs40 {\\b Rich} text of the master}");

  Rig.Report->Prepare();
  const QImage Mine = StoredPageImage(*Rig.Report->QRPrinter(), 1);
  ASSERT_FALSE(Mine.isNull());

  const String File = Rig.Export("graphics.pdf");
  ExpectCleanPdf(File, Rig.Dir);
  const QImage Read = PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("g"))).scaled(Mine.size());
  ASSERT_FALSE(Read.isNull());
  Read.save(gui_test::OutputPath(QStringLiteral("pdf-graphic-controls.png")));

  const double L = Rig.Report->Page()->LeftMargin(), T = Rig.Report->Page()->TopMargin();
  struct TProbe { const char* What; double Xmm, Ymm; TPdfInk Ink; };
  const TProbe Probes[] = {
    {"shape fill", 7, 25, Blue},
    {"PDF shape disc", 26, 26, Red},
    {"corner outside the disc", 20.7, 20.7, White},
    {"rule through its middle", 55, 25, Dark},
    {"rule leaves the band above it", 55, 21, White},
    {"picture, left half", 85, 25, Red},
    {"picture, right half", 95, 25, Blue},
    {"fitted picture, left half", 117, 35, Red},
    {"fitted picture, right half", 133, 35, Blue},
    {"fitted picture leaves the box's top", 125, 23, White},
    {"fitted picture leaves the box's bottom", 125, 47, White},
  };
  for (const TProbe& P : Probes) {
    const QPoint At(int((L + P.Xmm) * 96 / 25.4), int((T + P.Ymm) * 96 / 25.4));
    // A line is looked for a few pixels around its middle.
    const int Reach = P.Ink == Dark ? 3 : 0;
    auto Has = [&](const QImage& I) {
      for (int D = -Reach; D <= Reach; ++D)
        if (PdfInkIs(I.pixel(At.x(), At.y() + D), P.Ink))
          return true;
      return false;
    };
    EXPECT_TRUE(Has(Mine)) << "own page: " << P.What;
    EXPECT_TRUE(Has(Read)) << "read back: " << P.What << " " << std::hex << Read.pixel(At);
  }
  // The rich text is a picture: ink inside its box, as on the page.
  int RichInk = 0;
  for (int Y = int((T + 35) * 96 / 25.4); Y < int((T + 50) * 96 / 25.4); ++Y)
    for (int X = int(L * 96 / 25.4); X < int((L + 100) * 96 / 25.4); ++X)
      RichInk += qGray(Read.pixel(X, Y)) < 128;
  EXPECT_GT(RichInk, 300);
  EXPECT_LT(InkMismatch(Mine, Read, 8), 0.1);
  const QStringList Words = PdfPageWords(File)[0];
  EXPECT_TRUE(Words.join(' ').contains(QStringLiteral("Остатки склада"))) << Words.join(' ').toStdString();
}

// Two reports into one document: the second one's pages follow the first's.
TEST(PdfExport, ConcatenatedReports)
{
  TPdfRig First(40);
  TPdfRig Second(5);
  Second.Caption->SetCaption(QStringLiteral("Второй отчёт"));
  const String File = First.Dir.filePath(QStringLiteral("both.pdf"));
  TQRPDFDocumentFilter Filter(File);
  Filter.SetConcatenating(true);
  First.Report->ExportToFilter(&Filter);
  EXPECT_FALSE(QFile::exists(File));
  Second.Report->ExportToFilter(&Filter);
  Filter.EndConcat();
  ExpectCleanPdf(File, First.Dir);
  const auto Read = PdfPageWords(File);
  ASSERT_EQ(Read.size(), 3u);
  EXPECT_EQ(Read[0].mid(0, 2).join(' '), QStringLiteral("Ведомость выпуска"));
  EXPECT_EQ(Read[2].mid(0, 2).join(' '), QStringLiteral("Второй отчёт"));
  EXPECT_TRUE(Read[2].contains(QStringLiteral("№5")));
}

// Stored pages written as they are, one picture per page with its texts
// findable, in the range asked.
TEST(PdfExport, StoredPagesOfAJob)
{
  TPdfRig Rig;
  Rig.Report->Prepare();
  TQRPrinter* Job = Rig.Report->QRPrinter();
  ASSERT_EQ(Job->PageCount(), 4);
  const String File = Rig.Dir.filePath(QStringLiteral("stored.pdf"));
  Job->ExportMetafile(File, 2, 3);
  ExpectCleanPdf(File, Rig.Dir);
  EXPECT_EQ(PdfPages(File), 2);
  EXPECT_EQ(PdfInfoValue(File, "Page size"), QStringLiteral("595.28 x 841.89 pts (A4)"));
  // Their texts are there to find and copy, in reading order.
  const auto Stored = StoredPageWords(*Job);
  const auto Read = PdfPageWords(File);
  ASSERT_EQ(Read.size(), 2u);
  EXPECT_EQ(Read[0], Stored[1]);
  EXPECT_EQ(Read[1], Stored[2]);
  // The picture is the page: ink where the preview has ink.
  const QImage Own = StoredPageImage(*Job, 2);
  const QImage Drawn = PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("s"))).scaled(Own.size());
  ASSERT_FALSE(Drawn.isNull());
  EXPECT_LT(InkMismatch(Own, Drawn, 8), 0.1);
}

namespace {

class PdfPreviewTest : public gui_test::GuiTest {};

} // namespace

// The preview's Save offers PDF first (the report's default type), writes
// it, and refuses a type nothing writes; pages loaded from a file go out as
// stored pictures.
TEST_F(PdfPreviewTest, SaveOffersPdfAndWritesIt)
{
  TPdfRig Rig(10);
  Rig.Report->SetReportTitle(QStringLiteral("Ведомость выпуска ₽"));
  gui_test::MessageBoxRecorder Boxes;
  String Offered, OfferedName;
  bool AsksBeforeReplacing = false;
  QTimer Saver;
  Saver.setInterval(20);
  QObject::connect(&Saver, &QTimer::timeout, [&] {
    auto* F = Rig.Report->QRPrinter() ? dynamic_cast<TQRStandardPreview*>(Rig.Report->QRPrinter()->PreviewControl())
                                      : nullptr;
    if (!F || !Rig.Report->Available())
      return;
    Saver.stop();
    const auto Old = SetFileDialogHook([&](TOpenDialog* D) {
      Offered = D->Filter;
      OfferedName = D->FileName;
      AsksBeforeReplacing = D->Options.Contains(ofOverwritePrompt);
      D->FileName = Rig.Dir.filePath(QStringLiteral("saved"));
      const auto& Filters = QRExportFilterLibrary().Filters();
      for (std::size_t I = 0; I < Filters.size(); ++I)
        if (Filters[I]->Extension.compare(QStringLiteral("PDF"), Qt::CaseInsensitive) == 0)
          D->FilterIndex = Integer(I) + 2;
      return true;
    });
    gui_test::Click(F->SaveReport, QPoint(10, 10));
    SetFileDialogHook(Old);
    F->SaveAs(Rig.Dir.filePath(QStringLiteral("x.docx")), 1);
    F->SaveAs(Rig.Dir.filePath(QStringLiteral("sheet.QRP")), 1);
    gui_test::Click(F->ExitButton, QPoint(10, 10));
  });
  Rig.Report->OnPreviewShowing = [&](TObject*) { Saver.start(); };
  Rig.Report->Preview();
  EXPECT_TRUE(PumpUntil([&] { return !Saver.isActive(); }));

  EXPECT_TRUE(Offered.contains(QStringLiteral("PDF document (*.PDF)|*.PDF"))) << Offered.toStdString();
  EXPECT_EQ(OfferedName, QStringLiteral("*.PDF"));
  const String Saved = Rig.Dir.filePath(QStringLiteral("saved.PDF"));
  ASSERT_TRUE(QFile::exists(Saved));
  ExpectCleanPdf(Saved, Rig.Dir);
  EXPECT_TRUE(PdfPageWords(Saved)[0].contains(QStringLiteral("№10")));
  // A file the user saves stands on its own and carries the report's title;
  // the dialog asks before it replaces a file.
  EXPECT_TRUE(AsksBeforeReplacing);
  EXPECT_EQ(PdfInfoValue(Saved, "Title"), QStringLiteral("Ведомость выпуска ₽"));
  const auto SavedFonts = PdfFonts(Saved);
  ASSERT_FALSE(SavedFonts.empty());
  for (const auto& Font : SavedFonts)
    EXPECT_TRUE(Font.Embedded) << Font.Name.toStdString();
  EXPECT_FALSE(QFile::exists(Rig.Dir.filePath(QStringLiteral("x.docx"))));
  ASSERT_EQ(Boxes.Requests.size(), 1u);
  EXPECT_TRUE(Boxes.Requests[0].Text.contains(QStringLiteral(".DOCX"))) << Boxes.Requests[0].Text.toStdString();

  // The stored report loaded into a preview of its own saves as PDF too.
  TQRPrinter Loaded(nullptr);
  std::unique_ptr<TQRStandardPreview> G(new TQRStandardPreview(nullptr, &Loaded));
  G->Show();
  G->LoadFrom(Rig.Dir.filePath(QStringLiteral("sheet.QRP")));
  const String Stored = Rig.Dir.filePath(QStringLiteral("stored.pdf"));
  G->SaveAs(Stored, 1);
  G.reset();
  PrintStoredPages = false;
  ASSERT_TRUE(QFile::exists(Stored));
  EXPECT_EQ(PdfPages(Stored), 1);
  ExpectCleanPdf(Stored, Rig.Dir);
  EXPECT_EQ(PdfPageWords(Stored), PdfPageWords(Saved));
}

// Characters the document's code page lacks are kept, whatever the font
// handling: the ruble sign the money mask prints, a fraction, a Greek letter,
// a CJK character and one outside the first plane read back by pdftotext
// as printed, beside the code page's own Cyrillic and quotes; the file stays
// clean for qpdf and mupdf. And they are drawn: characters the report's
// face lacks (the ruble sign, Armenian and CJK letters in Arial) come from
// the face the preview falls back to, embedded, so that poppler draws each
// line as the preview does, not as missing-glyph boxes.
TEST(PdfExport, CharactersOutsideTheCodePageReadBack)
{
  const String Line = QStringLiteral("Цена: 7 407,75 ₽; «Ёлка» — ½ Ω 中 \U0001F600 end?");
  const String Drawn[] = {QStringLiteral("₽ № 12"), QStringLiteral("Երևան Գյումրի"),
                          QStringLiteral("中文报告 合计")};
  for (const TFontHandling Handling : {fhNoEmbedding, fhAutoEmbed, fhSubstitute}) {
    SCOPED_TRACE(int(Handling));
    TPdfRig Rig(3);
    Rig.Title->Size()->SetHeight(60);
    Rig.Caption->SetCaption(Line);
    auto* Money = Rig.Put<TQRExpr>(Rig.Title, 0, 60);
    Money->Size()->SetTop(8);
    Money->SetExpression(QStringLiteral("1234.5"));
    Money->SetMask(QStringLiteral("%m"));
    std::vector<TQRLabel*> Lines;
    for (const String& Text : Drawn) {
      auto* L = Rig.Put<TQRLabel>(Rig.Title, 0, 150);
      L->Size()->SetTop(16 + 14 * Extended(Lines.size()));
      L->Size()->SetHeight(12);
      L->Font()->SetSize(24);
      L->SetCaption(Text);
      Lines.push_back(L);
    }
    Rig.Report->Prepare();
    const QImage Preview = StoredPageImage(*Rig.Report->QRPrinter(), 1);
    ASSERT_FALSE(Preview.isNull());
    const std::string Name = "chars" + std::to_string(int(Handling)) + ".pdf";
    const String File = Rig.Export(Name.c_str(), [&](TQRPDFDocumentFilter& F) {
      F.SetFontHandling(Handling);
      F.SetCodepage(QStringLiteral("1251"));
    });
    ExpectCleanPdf(File, Rig.Dir);
    const TReaderRun Text = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File,
                                                                   QStringLiteral("-")});
    EXPECT_TRUE(Text.Out.contains(Line)) << Text.Out.left(300).toStdString();
    EXPECT_TRUE(Text.Out.contains(QRegularExpression(QStringLiteral("1[\\s\\x{00A0}]234,50 ₽"))))
      << Text.Out.left(300).toStdString();
    for (const String& D : Drawn)
      EXPECT_TRUE(Text.Out.contains(D)) << Text.Out.left(400).toStdString();

    const QImage Poppler =
      PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("c") + QString::number(int(Handling))))
        .scaled(Preview.size());
    ASSERT_FALSE(Poppler.isNull());
    // The faces that have them go in as composite fonts of their glyphs.
    const auto Fonts = PdfFonts(File);
    EXPECT_TRUE(std::any_of(Fonts.begin(), Fonts.end(), [](const TPdfFontLine& F) {
      return F.Name.contains(QLatin1Char('+')) && F.Embedded && F.Type == QStringLiteral("CID");
    }));
    Poppler.save(gui_test::OutputPath(QStringLiteral("pdf-chars-%1-poppler.png").arg(int(Handling))));
    Preview.save(gui_test::OutputPath(QStringLiteral("pdf-chars-preview.png")));
    const double L = Rig.Report->Page()->LeftMargin(), T = Rig.Report->Page()->TopMargin();
    for (std::size_t I = 0; I < Lines.size(); ++I) {
      const QRect Box(int(L * 96 / 25.4), int((T + 16 + 14 * I) * 96 / 25.4), int(150 * 96 / 25.4), int(12 * 96 / 25.4));
      // Drawn from another face than the preview's (a reader's stand-in for
      // a font not embedded) the line differs in a quarter of its cells; a
      // box for each missing glyph, in more than two fifths.
      EXPECT_LT(InkMismatch(Preview.copy(Box), Poppler.copy(Box), 6), 0.3) << Drawn[I].toStdString();
    }
  }
}

// Scripts the preview shapes and orders: Arabic joined and right to left,
// Hebrew with digits (the number left to right inside the line), a
// character beyond U+FFFF that DejaVu Sans has, and one no installed face
// has (the preview draws the missing-glyph box), and a line in a face of
// PostScript outlines beside a character from another. Whatever the font handling,
// poppler and mupdf draw each line as the preview draws it, and pdftotext
// reads each back in its logical order.
TEST(PdfExport, ScriptsDrawnAsThePreviewDrawsThem)
{
  const String Lines[] = {QStringLiteral("العربية نص عربي"), QStringLiteral("שלום 123 עולם"),
                          QStringLiteral("Итог \U0001F600 ok"), QStringLiteral("x \U0001F389 y"),
                          QStringLiteral("Nimbus ₽ 5")};
  for (const TFontHandling Handling : {fhNoEmbedding, fhAutoEmbed, fhSubstitute}) {
    SCOPED_TRACE(int(Handling));
    TPdfRig Rig(3);
    Rig.Title->Size()->SetHeight(84);
    Rig.Caption->SetCaption(QStringLiteral("Сценарии"));
    const std::vector<TQRLabel*> Labels = Rig.PutLines(QStringList(std::begin(Lines), std::end(Lines)));
    // A face of PostScript outlines, which goes in as the outlines drawn.
    Labels.back()->Font()->SetName(QStringLiteral("Nimbus Sans"));
    const auto [Preview, File] = Rig.PreviewAndExport("scripts", Handling);
    ASSERT_FALSE(Preview.isNull());

    const TReaderRun Text = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File,
                                                                   QStringLiteral("-")});
    // The characters in the order they are read; pdftotext puts direction
    // marks around right-to-left words and spaces by the gaps it sees. A
    // number parts right-to-left words for it, which it then gives in the
    // order they are seen: of that line, each word is read in its order.
    const QRegularExpression NoText(QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    const String Read = String(Text.Out).remove(NoText);
    for (const String& L : Lines) {
      const bool Parted = L.contains(QRegularExpression(QStringLiteral("\\p{Hebrew}.*\\d.*\\p{Hebrew}")));
      for (const String& Part : Parted ? PdfWords(L) : QStringList{L})
        EXPECT_TRUE(Read.contains(String(Part).remove(NoText))) << Part.toStdString() << " in "
                                                                << Text.Out.left(400).toStdString();
    }
    // Every face of the shaped lines goes in as a composite font of its glyphs.
    const auto Fonts = PdfFonts(File);
    EXPECT_TRUE(std::any_of(Fonts.begin(), Fonts.end(), [](const TPdfFontLine& F) {
      return F.Name.contains(QLatin1Char('+')) && F.Embedded && F.Type == QStringLiteral("CID");
    }));

    const String Tag = QString::number(int(Handling));
    const QImage Poppler =
      PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("s") + Tag)).scaled(Preview.size());
    const QImage Mupdf = MupdfPageImage(File, Rig.Dir.filePath(QStringLiteral("mu") + Tag + QStringLiteral(".png")))
                           .scaled(Preview.size());
    ASSERT_FALSE(Poppler.isNull());
    ASSERT_FALSE(Mupdf.isNull());
    QFile::remove(gui_test::OutputPath(QStringLiteral("pdf-scripts-%1.pdf").arg(Tag)));
    QFile::copy(File, gui_test::OutputPath(QStringLiteral("pdf-scripts-%1.pdf").arg(Tag)));
    Preview.save(gui_test::OutputPath(QStringLiteral("pdf-scripts-preview.png")));
    Poppler.save(gui_test::OutputPath(QStringLiteral("pdf-scripts-%1-poppler.png").arg(Tag)));
    Mupdf.save(gui_test::OutputPath(QStringLiteral("pdf-scripts-%1-mupdf.png").arg(Tag)));
    for (std::size_t I = 0; I < Labels.size(); ++I) {
      const QRect Box = Rig.LineBox(I);
      // Isolated letters left to right leave half the ink apart; a glyph
      // left out, or "!" for the missing-glyph box, a fifth of a short line.
      const double Pop = InkApart(Preview.copy(Box), Poppler.copy(Box)), Mu = InkApart(Preview.copy(Box), Mupdf.copy(Box));
      EXPECT_LT(Pop, 0.1) << "poppler " << Lines[I].toStdString();
      EXPECT_LT(Mu, 0.1) << "mupdf " << Lines[I].toStdString();
    }
  }
}

// Lines of the scripts whose glyphs are not their characters one for one:
// conjuncts, vowels drawn before their consonant or in two parts around it,
// marks over their letters, ligatures, right-to-left words and a number
// among them, a character beyond U+FFFF. Each is read back by pdftotext and
// by mupdf exactly as it was laid out, spaces included (a search finds its
// words), and is drawn as the preview draws it.
TEST(PdfExport, ClustersReadBackAsTheirCharacters)
{
  // pdftotext gives the words of a right-to-left line parted by a number in
  // the order they are seen: of such a line it must give each word.
  const struct {
    const char* Script;
    String Text;
    bool PartedByANumber = false;
  } Lines[] = {
    {"Devanagari", QStringLiteral("क्षत्रिय हिन्दी श्री द्ध")},
    // The e-vowel sign has no advance and sits back over its consonant.
    {"Devanagari with the e-vowel sign", QStringLiteral("छेद अनुच्छेद केवल देश")},
    // A vowel drawn before its consonant, a subscript consonant under it.
    {"Khmer", QStringLiteral("ខ្មែរ សួស្តី កម្ពុជា")},
    // Words laid out one by one, then a right-to-left rest laid out whole.
    {"words of several scripts", QStringLiteral("Шайба 12 छेद 螺钉 صامولة مسدسة")},
    {"Bengali", QStringLiteral("বাংলা ভাষা কোথায় ক্ষমা")},
    {"Tamil", QStringLiteral("தமிழ் மொழி கொடி")},
    {"Arabic", QStringLiteral("العربية نص عربي")},
    {"Arabic with its vowel marks", QStringLiteral("السَّلَامُ عَلَيْكُم مَرْحَبًا")},
    {"Hebrew with a number", QStringLiteral("שלום 123 עולם"), true},
    {"Latin with combining accents", QStringLiteral("Cafe\u0301 re\u0301sume\u0301")},
    {"mathematical letters", QStringLiteral("Итог \U0001D400\U0001D401 ok")},
    // Flags: two regional indicators; a black flag with its tag letters; a
    // white flag, U+FE0F and U+200D joining a rainbow or a sign.
    {"flags", QStringLiteral("Флаги \U0001F1F7\U0001F1FA \U0001F1EF\U0001F1F5 "
                             "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F "
                             "\U0001F3F3\uFE0F\u200D\U0001F308 \U0001F3F3\uFE0F\u200D\u26A7\uFE0F ok")},
  };
  for (const TFontHandling Handling : {fhNoEmbedding, fhAutoEmbed, fhSubstitute}) {
    SCOPED_TRACE(int(Handling));
    TPdfRig Rig(1);
    Rig.Title->Size()->SetHeight(185);
    Rig.Caption->SetCaption(QStringLiteral("Письменности"));
    QStringList Texts;
    for (const auto& Line : Lines)
      Texts << Line.Text;
    const std::vector<TQRLabel*> Labels = Rig.PutLines(Texts);
    const auto [Preview, File] = Rig.PreviewAndExport("clusters", Handling);
    ASSERT_FALSE(Preview.isNull());
    QFile::remove(gui_test::OutputPath(QStringLiteral("pdf-clusters-%1.pdf").arg(int(Handling))));
    QFile::copy(File, gui_test::OutputPath(QStringLiteral("pdf-clusters-%1.pdf").arg(int(Handling))));

    // The lines each reader gives, without the direction marks it puts
    // around right-to-left words (they are not text).
    const QRegularExpression Marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    const auto ReadLines = [&](const TReaderRun& R) {
      QStringList Out;
      for (const String& L : String(R.Out).remove(Marks).split(QChar('\n')))
        Out << L.trimmed();
      return Out;
    };
    const QStringList PopplerLines = ReadLines(RunReader(
      QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")}));
    const QStringList MupdfLines = ReadLines(RunReader(
      QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("txt"),
                                 QStringLiteral("-o"), QStringLiteral("-"), File}));
    for (const auto& Line : Lines) {
      for (const String& Part : Line.PartedByANumber ? PdfWords(Line.Text) : QStringList{Line.Text})
        EXPECT_TRUE(Line.PartedByANumber ? PopplerLines.join(u' ').contains(Part) : PopplerLines.contains(Part))
          << "pdftotext, " << Line.Script << ": " << PopplerLines.join(u'|').toStdString();
      EXPECT_TRUE(MupdfLines.contains(Line.Text)) << "mutool, " << Line.Script << ": " << MupdfLines.join(u'|').toStdString();
    }

    const String Tag = QString::number(int(Handling));
    const QImage Poppler = PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("k") + Tag)).scaled(Preview.size());
    const QImage Mupdf = MupdfPageImage(File, Rig.Dir.filePath(QStringLiteral("k") + Tag + QStringLiteral(".png")))
                           .scaled(Preview.size());
    ASSERT_FALSE(Poppler.isNull());
    ASSERT_FALSE(Mupdf.isNull());
    Poppler.save(gui_test::OutputPath(QStringLiteral("pdf-clusters-%1-poppler.png").arg(Tag)));
    Mupdf.save(gui_test::OutputPath(QStringLiteral("pdf-clusters-%1-mupdf.png").arg(Tag)));
    Preview.save(gui_test::OutputPath(QStringLiteral("pdf-clusters-preview.png")));
    for (std::size_t I = 0; I < Labels.size(); ++I) {
      const QRect Box = Rig.LineBox(I);
      EXPECT_LT(InkApart(Preview.copy(Box), Poppler.copy(Box)), 0.1) << "poppler " << Lines[I].Script;
      EXPECT_LT(InkApart(Preview.copy(Box), Mupdf.copy(Box)), 0.1) << "mupdf " << Lines[I].Script;
    }
  }
}

// A glyph of a colour face that has pictures and no outlines (emoji, a
// skin tone, a sequence joined by U+200D) is drawn in the page as the
// preview draws it, and the line reads back whole from both readers. Needs
// such a face installed (scripts/setup.sh puts one in).
TEST(PdfExport, ColourGlyphsAreDrawn)
{
  TPdfRig Rig(1);
  Rig.Title->Size()->SetHeight(40);
  Rig.Caption->SetCaption(QStringLiteral("Значки"));
  const String Line = QStringLiteral("Итог \U0001F44D\U0001F3FD \U0001F389 \U0001F468\u200D\U0001F469\u200D\U0001F467 ok");
  Rig.PutLines({Line});
  // Pixels of a colour no grey has: the emoji's own.
  const auto Coloured = [](const QImage& I) {
    int N = 0;
    for (int Y = 0; Y < I.height(); ++Y)
      for (int X = 0; X < I.width(); ++X) {
        const QColor C = I.pixelColor(X, Y);
        N += C.hsvSaturation() > 80 && C.value() > 60;
      }
    return N;
  };
  for (const TFontHandling Handling : {fhNoEmbedding, fhAutoEmbed}) {
    SCOPED_TRACE(int(Handling));
    const auto [Preview, File] = Rig.PreviewAndExport("emoji", Handling);
    ASSERT_FALSE(Preview.isNull());
    const QRect Box = Rig.LineBox(0);
    const int Shown = Coloured(Preview.copy(Box));
    if (Shown == 0)
      GTEST_SKIP() << "no colour emoji face installed: the preview draws none";
    const String Tag = QString::number(int(Handling));
    const QImage Poppler = PdfPageImage(File, 1, 96, Rig.Dir.filePath(QStringLiteral("e") + Tag)).scaled(Preview.size());
    const QImage Mupdf = MupdfPageImage(File, Rig.Dir.filePath(QStringLiteral("e") + Tag + QStringLiteral(".png")))
                           .scaled(Preview.size());
    Poppler.save(gui_test::OutputPath(QStringLiteral("pdf-emoji-%1-poppler.png").arg(Tag)));
    Preview.save(gui_test::OutputPath(QStringLiteral("pdf-emoji-preview.png")));
    // Readers smooth the pictures their own way; a blank glyph has none.
    EXPECT_GT(Coloured(Poppler.copy(Box)), Shown / 2) << "poppler, of " << Shown;
    EXPECT_GT(Coloured(Mupdf.copy(Box)), Shown / 2) << "mupdf, of " << Shown;
    EXPECT_LT(InkApart(Preview.copy(Box), Poppler.copy(Box)), 0.1);
    const TReaderRun Text =
      RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")});
    EXPECT_TRUE(Text.Out.contains(Line)) << Text.Out.toStdString();
    const TReaderRun Mu = RunReader(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                              QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), File});
    EXPECT_TRUE(Mu.Out.contains(Line)) << Mu.Out.toStdString();
  }
}

// A rich text is a picture on the page and its words are text there too:
// pdftotext finds them, across its lines.
TEST(PdfExport, RichTextWordsReadBack)
{
  RegisterQRRichTextClasses();
  TPdfRig Rig(2);
  auto* Notes = Rig.Put<TQRCustomRichText>(Rig.Title, 0, 120);
  Notes->Size()->SetTop(7);
  Notes->Size()->SetHeight(8);
  Notes->OwnRichEdit()->SetRtfText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs16 {\\b \\u1055?\\u1088?\\u1080?\\u1084?"
                                   "\\u1077?\\u1095?\\u1072?\\u1085?\\u1080?\\u1077?} rich {\\i note}\\par second line}");
  const String File = Rig.Export("rich.pdf");
  ExpectCleanPdf(File, Rig.Dir);
  const TReaderRun Text =
    RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")});
  EXPECT_TRUE(Text.Out.contains(QStringLiteral("Примечание rich note"))) << Text.Out.left(400).toStdString();
  EXPECT_TRUE(Text.Out.contains(QStringLiteral("second line"))) << Text.Out.left(400).toStdString();
}

// Keys without regard to case, the first of equal keys in effect; a
// character with several glyph names answers the first in name order.
TEST(PdfExport, DictionaryAndGlyphNames)
{
  TDictionary D;
  D.Add(QStringLiteral("Arial"), QStringLiteral("1"));
  D.Add(QStringLiteral("ARIAL"), QStringLiteral("2"));
  EXPECT_EQ(D.Value(QStringLiteral("arial")), QStringLiteral("1"));
  EXPECT_EQ(D.Count(), 2);
  D.RemoveKey(QStringLiteral("Arial"));
  EXPECT_EQ(D.Value(QStringLiteral("arial")), QStringLiteral("2"));
  EXPECT_FALSE(D.KeyExists(QStringLiteral("Times")));
  EXPECT_EQ(D.Value(QStringLiteral("Times")), String());

  EXPECT_EQ(PDFGlyphName(0x00A0), QStringLiteral("nbspace"));
  EXPECT_EQ(PDFGlyphName(0x0410), QStringLiteral("afii10017"));
  EXPECT_EQ(PDFGlyphName(0x044F), QStringLiteral("afii10097"));
  EXPECT_EQ(PDFGlyphName(0x0401), QStringLiteral("afii10023"));
  EXPECT_EQ(PDFGlyphName(0x2116), QStringLiteral("afii61352"));
  EXPECT_EQ(PDFGlyphName(0x20AC), QStringLiteral("Euro"));
  EXPECT_EQ(PDFGlyphName(0x4E00), String());
  const auto& Names = PDFGlyphNames();
  EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end(), [](const TPDFGlyphName& A, const TPDFGlyphName& B) {
    return std::strcmp(A.Name, B.Name) < 0;
  }));
}

// Without an exporter installed the job says so instead of writing nothing.
TEST(PdfExport, StoredPagesNeedAnExporter)
{
  RegisterQRExportFilters();
  const TQRMetafileExporter Kept = QRMetafileExporter();
  EXPECT_EQ(Kept.Extension, QStringLiteral("PDF"));
  QRMetafileExporter() = {};
  TQRPrinter Job(nullptr);
  QTemporaryDir Dir;
  EXPECT_THROW(Job.ExportMetafile(Dir.filePath(QStringLiteral("none.pdf")), 0, 0), EQRError);
  QRMetafileExporter() = Kept;
  EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("none.pdf"))));
}
