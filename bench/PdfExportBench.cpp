// PdfExportBench.cpp: a 200-page report (title, a detail of four fields over
// rows in memory, a page footer) run into the PDF filter, against the same
// run into stored pages whose texts Qt's QPdfWriter then paints at the same
// places in the same font, in one run. Prints the medians, their ratio, the
// median of the paired ratios (PDF filter / QPdfWriter) and both file sizes;
// fails unless pdftotext reads the same text from both files.
//   build/bench/bench_pdf_export [pages]
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRPDFFilt.h"

#include "bench/ExportBenchReport.h"

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <cstdio>

namespace {

// The texts of the job's stored pages painted by QPdfWriter at 96 dpi, the
// pages' own resolution.
void PaintWithQt(TQRPrinter& Job, const QString& File)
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
      if (R.iType == EMR_EXTTEXTOUTW && DecodeExtTextOut(R, T))
        Painter.drawText(QPointF(T.Reference.X, T.Reference.Y + 11), T.Text);
      return true;
    });
  }
}

// The text pdftotext reads from a file; empty when it cannot.
QByteArray PdfText(const QString& File)
{
  QProcess P;
  P.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), File, QStringLiteral("-")});
  if (!P.waitForFinished(120000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return QByteArray();
  return P.readAllStandardOutput();
}

} // namespace

int main(int argc, char** argv)
{
  TExportBench Bench(argc, argv);
  TQRReport* Report = Bench.Report;
  const QTemporaryDir& Dir = Bench.Dir;
  const QString Ours = Dir.filePath(QStringLiteral("ours.pdf")), Theirs = Dir.filePath(QStringLiteral("qt.pdf"));

  Integer OurPages = 0, QtPages = 0;
  const TPairedTimes T = PairedRuns(
    5,
    [&] {
      TQRPDFDocumentFilter Filter(Ours);
      Filter.SetSuppressDateTime(true);
      Report->ExportToFilter(&Filter);
      OurPages = Filter.PageCount();
    },
    [&] {
      Report->Prepare();
      PaintWithQt(*Report->QRPrinter(), Theirs);
      QtPages = Report->QRPrinter()->PageCount();
    });
  const double O = Median(T.Ours), Q = Median(T.Peer);
  const qint64 OurSize = QFileInfo(Ours).size(), QtSize = QFileInfo(Theirs).size();
  std::printf("pages: %d (filter) / %d (QPdfWriter)\n", OurPages, QtPages);
  std::printf("report into the PDF filter:        median %.1f ms, %lld bytes\n", O, static_cast<long long>(OurSize));
  std::printf("report into pages + QPdfWriter:    median %.1f ms, %lld bytes\n", Q, static_cast<long long>(QtSize));
  std::printf("ratio of medians %.2f, median of paired ratios %.2f; size ratio %.2f\n", O / Q, Median(T.Ratios),
              double(OurSize) / double(QtSize));
  // The same work: the same text read back from both.
  const QByteArray OurText = PdfText(Ours), QtText = PdfText(Theirs);
  const bool Same = !OurText.isEmpty() && OurText == QtText && OurPages == QtPages;
  std::printf("text read back by pdftotext: %s (%lld bytes)\n", Same ? "the same" : "DIFFERENT",
              static_cast<long long>(OurText.size()));
  if (!Same)
    return 1;
  ReportMeasure("report to PDF / report + QPdfWriter", O, Q, "ms", Median(T.Ratios), 1.0);
  ReportMeasure("PDF file size / QPdfWriter's", double(OurSize), double(QtSize), "bytes",
                double(OurSize) / double(QtSize), 1.0);
  return 0;
}
