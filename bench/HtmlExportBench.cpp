// HtmlExportBench.cpp: a 200-page report (title, a detail of four fields over
// rows in memory, a page footer) run into the HTML filter, against the same
// report run into stored pages whose texts become a QTextDocument (one block
// per text, in the report's font) written out by QTextDocument::toHtml, in
// one run. Prints the medians, the median of the paired ratios (HTML filter
// / QTextDocument) and both file sizes.
//   build/bench/bench_html_export [pages]
#include "report/engine/QRReport.h"
#include "report/export/QRWebFilt.h"

#include "platform/gui/Metafile.h"

#include "bench/ExportBenchReport.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

// The texts of the job's stored pages as a text document, written as HTML.
void WriteWithQt(TQRPrinter& Job, const QString& File)
{
  QTextDocument Doc;
  QTextCursor Cursor(&Doc);
  QTextCharFormat Format;
  QFont Font(QStringLiteral("Arial"));
  Font.setPointSize(8);
  Format.setFont(Font);
  bool First = true;
  for (Integer P = 1; P <= Job.PageCount(); ++P) {
    std::unique_ptr<TMetafile> Page = Job.GetPage(P);
    Page->Enumerate([&](const TEnhMetaRecord& R) {
      TEmrText T;
      if (R.iType == EMR_EXTTEXTOUTW && DecodeExtTextOut(R, T)) {
        if (!First)
          Cursor.insertBlock();
        First = false;
        Cursor.insertText(T.Text, Format);
      }
      return true;
    });
  }
  QFile Out(File);
  if (Out.open(QIODevice::WriteOnly))
    Out.write(Doc.toHtml().toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
  TExportBench Bench(argc, argv);
  TQRReport* Report = Bench.Report;
  const QTemporaryDir& Dir = Bench.Dir;
  const QString Ours = Dir.filePath(QStringLiteral("ours.htm")), Theirs = Dir.filePath(QStringLiteral("qt.html"));

  Integer OurPages = 0, QtPages = 0;
  const TPairedTimes T = PairedRuns(
    5,
    [&] {
      TQRGHTMLDocumentFilter Filter(Ours);
      Report->ExportToFilter(&Filter);
      OurPages = Filter.PageCount();
    },
    [&] {
      Report->Prepare();
      WriteWithQt(*Report->QRPrinter(), Theirs);
      QtPages = Report->QRPrinter()->PageCount();
    });
  const double O = Median(T.Ours), Q = Median(T.Peer);
  const qint64 OurSize = QFileInfo(Ours).size(), QtSize = QFileInfo(Theirs).size();
  std::printf("pages: %d (filter) / %d (QTextDocument)\n", OurPages, QtPages);
  std::printf("report into the HTML filter:          median %.1f ms, %lld bytes\n", O, static_cast<long long>(OurSize));
  std::printf("report into pages + QTextDocument:    median %.1f ms, %lld bytes\n", Q, static_cast<long long>(QtSize));
  std::printf("ratio of medians %.2f, median of paired ratios %.2f; size ratio %.2f\n", O / Q, Median(T.Ratios),
              double(OurSize) / double(QtSize));
  ReportMeasure("report to HTML / report + QTextDocument::toHtml", O, Q, "ms", Median(T.Ratios), 1.0);
  return 0;
}
