// PdfExportBench.cpp: a 200-page report (title, a detail of four fields over
// rows in memory, a page footer) run into the PDF filter, against the same
// run into stored pages whose texts Qt's QPdfWriter then paints at the same
// places in the same font, in one run. Prints the medians, their ratio, the
// median of the paired ratios (PDF filter / QPdfWriter) and both file sizes;
// fails unless pdftotext reads the same text from both files. Then the same
// for a 2,000-page report whose names mix Cyrillic, Latin, Arabic,
// Devanagari and CJK (shaped text); Qt's file gives Arabic in presentation
// forms, so there each word of ours is checked against the words printed,
// as pdftotext and mutool read them.
//   build/bench/bench_pdf_export [pages] [mixed-script pages]
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRPDFFilt.h"

#include "bench/ExportBenchReport.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The texts of the job's stored pages painted by QPdfWriter at 96 dpi, the
// pages' own resolution.
void PaintWithQt(TQRPrinter& Job, const QString& File, QStringList* Printed = nullptr)
{
  QPdfWriter Writer(File);
  Writer.setResolution(96);
  Writer.setPageSize(QPageSize(QPageSize::A4));
  Writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter Painter(&Writer);
  QFont Font(QStringLiteral("Arial"));
  Font.setPointSize(8);
  Painter.setFont(Font);
  for (Integer P = 1; P <= Job.PageCount(); ++P) {
    if (P > 1)
      Writer.newPage();
    std::unique_ptr<TMetafile> Page = Job.GetPage(P);
    Page->Enumerate([&](const TEnhMetaRecord& R) {
      TEmrText T;
      if (R.iType == EMR_EXTTEXTOUTW && DecodeExtTextOut(R, T)) {
        Painter.drawText(QPointF(T.Reference.X, T.Reference.Y + 11), T.Text);
        if (Printed)
          Printed->append(T.Text);
      }
      return true;
    });
  }
}

// The text a reader gives of a file; empty when it cannot.
QByteArray ReaderText(const QString& Program, const QStringList& Args)
{
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(600000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return QByteArray();
  return P.readAllStandardOutput();
}

QByteArray PdfText(const QString& File)
{
  return ReaderText(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")});
}

QByteArray MupdfText(const QString& File)
{
  return ReaderText(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                               QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), File});
}

// The words of a text, sorted: readers order right-to-left words their own
// way, put direction marks around them and part them from their
// neighbours each their own way, so a right-to-left word counts apart.
QStringList SortedWords(const QString& Text)
{
  QString Plain = Text;
  Plain.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
  Plain.replace(QRegularExpression(QStringLiteral("(?<=[\\p{Arabic}\\p{Hebrew}])(?=[^\\p{Arabic}\\p{Hebrew}])|"
                                                  "(?<=[^\\p{Arabic}\\p{Hebrew}])(?=[\\p{Arabic}\\p{Hebrew}])")),
                QStringLiteral(" "));
  QStringList Words = Plain.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  Words.sort();
  return Words;
}

// What one list of words has that the other lacks, a few of each, for the
// failure's message.
QString Difference(const QStringList& Read, const QStringList& Printed)
{
  QHash<QString, int> Count;
  for (const QString& W : Read)
    ++Count[W];
  for (const QString& W : Printed)
    --Count[W];
  QStringList Extra, Missing;
  for (auto It = Count.cbegin(); It != Count.cend(); ++It) {
    if (It.value() > 0 && Extra.size() < 5)
      Extra << It.key();
    if (It.value() < 0 && Missing.size() < 5)
      Missing << It.key();
  }
  return QStringLiteral("DIFFERENT: read, not printed: %1; printed, not read: %2")
    .arg(Extra.join(QLatin1Char(' ')), Missing.join(QLatin1Char(' ')));
}

// One report run in turns into the PDF filter and through stored pages into
// QPdfWriter; prints the medians, their ratios and the sizes, and whether
// the same work was done. Mixed: the text is shaped, checked word by word
// against what was printed, in both readers.
bool Compare(TQRReport* Report, const QTemporaryDir& Dir, const char* Name, int Runs, bool Mixed)
{
  const QString Ours = Dir.filePath(QStringLiteral("ours.pdf")), Theirs = Dir.filePath(QStringLiteral("qt.pdf"));
  Integer OurPages = 0, QtPages = 0;
  QStringList Printed;
  const TPairedTimes T = PairedRuns(
    Runs,
    [&] {
      TQRPDFDocumentFilter Filter(Ours);
      Filter.SetSuppressDateTime(true);
      Report->ExportToFilter(&Filter);
      OurPages = Filter.PageCount();
    },
    [&] {
      Report->Prepare();
      Printed.clear();
      PaintWithQt(*Report->QRPrinter(), Theirs, &Printed);
      QtPages = Report->QRPrinter()->PageCount();
    });
  const double O = Median(T.Ours), Q = Median(T.Peer);
  const qint64 OurSize = QFileInfo(Ours).size(), QtSize = QFileInfo(Theirs).size();
  std::printf("%s\n", Name);
  std::printf("pages: %d (filter) / %d (QPdfWriter)\n", OurPages, QtPages);
  std::printf("report into the PDF filter:        median %.1f ms, %lld bytes\n", O, static_cast<long long>(OurSize));
  std::printf("report into pages + QPdfWriter:    median %.1f ms, %lld bytes\n", Q, static_cast<long long>(QtSize));
  std::printf("ratio of medians %.2f, median of paired ratios %.2f; size ratio %.2f\n", O / Q, Median(T.Ratios),
              double(OurSize) / double(QtSize));
  bool Same = OurPages == QtPages;
  if (Mixed) {
    // mutool joins the fields after a right-to-left word on its line, in
    // Qt's file as in ours: of its text, every character and each word
    // without a digit.
    const auto Letters = [](const QStringList& Words) {
      QStringList Chars;
      for (const QString& W : Words)
        for (const uint C : W.toUcs4())
          Chars << QString::fromUcs4(reinterpret_cast<const char32_t*>(&C), 1);
      Chars.sort();
      return Chars;
    };
    const auto NoDigits = [](QStringList Words) {
      Words.removeIf([](const QString& W) { return W.contains(QRegularExpression(QStringLiteral("\\d"))); });
      return Words;
    };
    const QStringList Words = SortedWords(Printed.join(QLatin1Char(' ')));
    const QStringList Poppler = SortedWords(QString::fromUtf8(PdfText(Ours)));
    const QStringList Mupdf = SortedWords(QString::fromUtf8(MupdfText(Ours)));
    const bool MupdfSame = Letters(Mupdf) == Letters(Words) && NoDigits(Mupdf) == NoDigits(Words);
    std::printf("words printed: %lld; read back by pdftotext: %s; by mutool: %s\n",
                static_cast<long long>(Words.size()),
                Poppler == Words ? "the same" : qPrintable(Difference(Poppler, Words)),
                MupdfSame ? "the same characters, the same words without digits"
                          : qPrintable(Difference(Mupdf, Words)));
    Same = Same && !Words.isEmpty() && Poppler == Words && MupdfSame;
  } else {
    // The same work: the same text read back from both.
    const QByteArray OurText = PdfText(Ours), QtText = PdfText(Theirs);
    Same = Same && !OurText.isEmpty() && OurText == QtText;
    std::printf("text read back by pdftotext: %s (%lld bytes)\n", Same ? "the same" : "DIFFERENT",
                static_cast<long long>(OurText.size()));
  }
  if (!Same)
    return false;
  const std::string Of = Mixed ? " (mixed scripts)" : "";
  ReportMeasure(("report to PDF / report + QPdfWriter" + Of).c_str(), O, Q, "ms", Median(T.Ratios), 1.0);
  ReportMeasure(("PDF file size / QPdfWriter's" + Of).c_str(), double(OurSize), double(QtSize), "bytes",
                double(OurSize) / double(QtSize), Mixed ? 1.2 : 1.0);
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  TExportBench Bench(argc, argv);
  const int MixedPages = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (!Compare(Bench.Report, Bench.Dir, "Cyrillic and Latin", 5, false))
    return 1;
  TQRReport* Mixed = Bench.MakeReport(ExportBenchMixedRows(MixedPages * ExportBenchRowsPerPage - 4));
  if (!Compare(Mixed, Bench.Dir, "mixed scripts: Cyrillic, Latin, Arabic, Devanagari, CJK", 3, true))
    return 1;
  return 0;
}
