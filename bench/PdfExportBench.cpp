// PdfExportBench.cpp: a 200-page report (title, a detail of four fields over
// rows in memory, a page footer) run into the PDF filter, against the same
// run into stored pages whose texts Qt's QPdfWriter then paints at the same
// places in the same font, in one run. Prints the medians, the median of the
// paired ratios (PDF filter / QPdfWriter) and both file sizes.
//   build/bench/bench_pdf_export [pages]
#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRPDFFilt.h"
#include "tests/report/engine/MemoryRows.h"

#include "bench/BenchTiming.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int PdfBenchRowsPerPage = 54;   // 5 mm rows on A4, less the title and the footer

std::vector<std::vector<Variant>> PdfBenchRows(int Count)
{
  std::vector<std::vector<Variant>> Rows;
  Rows.reserve(std::size_t(Count));
  for (int I = 0; I < Count; ++I)
    Rows.push_back({Variant(QStringLiteral("A-%1").arg(100000 + I)),
                    Variant(QStringLiteral("Болт М%1 × %2, оцинкованный").arg(4 + I % 12).arg(10 + I % 90)),
                    Variant(Integer(1 + I % 50)), Variant(double((I * 37) % 10000) / 100.0)});
  return Rows;
}

TQRReport* PdfBenchReport(TComponent* Form, TDataSet* Data)
{
  auto* Report = new TQRReport(Form);
  Report->SetDataSet(Data);
  Report->SetShowProgress(false);
  auto Put = [&](auto* C, TQRCustomBand* Band, Extended Left, Extended Width) {
    C->SetParent(Band);
    C->Font()->SetName(QStringLiteral("Arial"));
    C->Font()->SetSize(8);
    C->SetAutoSize(false);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(0.5);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(4);
    return C;
  };
  auto Band = [&](TQRBandType Type) {
    TQRBand* B = Report->CreateBand(Type);
    B->Size()->SetHeight(5);
    return B;
  };
  Put(new TQRLabel(Form), Band(rbTitle), 0, 190)->SetCaption(QStringLiteral("Ведомость отгрузки"));
  TQRCustomBand* Detail = Band(rbDetail);
  const char* const Fields[] = {"Code", "Name", "Qty", "Amount"};
  const Extended Lefts[] = {0, 25, 120, 150}, Widths[] = {25, 90, 20, 40};
  for (int C = 0; C < 4; ++C) {
    auto* F = Put(new TQRDBText(Form), Detail, Lefts[C], Widths[C]);
    F->SetDataSet(Data);
    F->SetDataField(QString::fromLatin1(Fields[C]));
    if (C == 3) {
      F->SetMask(QStringLiteral("#0.00"));
      F->SetAlignment(taRightJustify);
    }
  }
  Put(new TQRLabel(Form), Band(rbPageFooter), 0, 60)->SetCaption(QStringLiteral("Отчёт об отгрузке"));
  return Report;
}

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

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  RegisterQRCtrlsClasses();
  const int Pages = argc > 1 ? std::atoi(argv[1]) : 200;
  auto Form = std::make_unique<TComponent>(nullptr);
  auto* Data = new TMemoryRows(Form.get(), QStringLiteral("Rows"),
                               {{"Code"}, {"Name"}, {"Qty", ftInteger}, {"Amount", ftFloat}},
                               PdfBenchRows(Pages * PdfBenchRowsPerPage - 4));
  Data->Open();
  TQRReport* Report = PdfBenchReport(Form.get(), Data);
  QTemporaryDir Dir;
  const QString Ours = Dir.filePath(QStringLiteral("ours.pdf")), Theirs = Dir.filePath(QStringLiteral("qt.pdf"));

  std::vector<double> OurTimes, QtTimes, Ratios;
  Integer OurPages = 0, QtPages = 0;
  for (int Run = 0; Run < 5; ++Run) {
    const double A = TimeOf([&] {
      TQRPDFDocumentFilter Filter(Ours);
      Filter.SetSuppressDateTime(true);
      Report->ExportToFilter(&Filter);
      OurPages = Filter.PageCount();
    });
    const double B = TimeOf([&] {
      Report->Prepare();
      PaintWithQt(*Report->QRPrinter(), Theirs);
      QtPages = Report->QRPrinter()->PageCount();
    });
    OurTimes.push_back(A);
    QtTimes.push_back(B);
    Ratios.push_back(A / B);
  }
  const double O = Median(OurTimes), Q = Median(QtTimes);
  const qint64 OurSize = QFileInfo(Ours).size(), QtSize = QFileInfo(Theirs).size();
  std::printf("pages: %d (filter) / %d (QPdfWriter)\n", OurPages, QtPages);
  std::printf("report into the PDF filter:        median %.1f ms, %lld bytes\n", O, static_cast<long long>(OurSize));
  std::printf("report into pages + QPdfWriter:    median %.1f ms, %lld bytes\n", Q, static_cast<long long>(QtSize));
  std::printf("ratio of medians %.2f, median of paired ratios %.2f; size ratio %.2f\n", O / Q, Median(Ratios),
              double(OurSize) / double(QtSize));
  ReportMeasure("report to PDF / report + QPdfWriter", O, Q, "ms", Median(Ratios), 1.0);
  ReportMeasure("PDF file size / QPdfWriter's", double(OurSize), double(QtSize), "bytes",
                double(OurSize) / double(QtSize), 1.0);
  return 0;
}
