// CancelledOutputTest.cpp: a long report printed to a file and exported as
// PDF shows its progress window; Cancel pressed there stops the run between
// pages and leaves no half-written file: none where there was none, the
// earlier file untouched where there was one. Uncancelled, the whole report
// is written, as poppler and qpdf read it.
#include "report/engine/QRCtrls.h"
#include "report/engine/QRPrgres.h"
#include "report/engine/QRReport.h"
#include "report/export/QRPDFFilt.h"

#include "platform/data/ADODB.h"
#include "platform/gui/Printers.h"
#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/report/engine/ReportTestSupport.h"
#include "tests/report/export/ReaderTools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int LongReportPages = 200;

// Ten rows of 27 mm on each A4 page with 10 mm margins: 200 pages.
struct TLongReport {
  TLongReport()
  {
    RegisterQRCtrlsClasses();
    OpenTestConnection(Db);
    Query = new TADOQuery(&Form);
    Query->SetName(QStringLiteral("Rows"));
    Query->SetConnection(&Db);
    Query->SQL()->SetText(QStringLiteral("select n, 'Строка ' || n as name from generate_series(1, %1) n order by n")
                            .arg(LongReportPages * 10));
    Query->Open();
    Report = new TQRReport(&Form);
    Report->SetName(QStringLiteral("Long"));
    Report->SetDataSet(Query);
    Report->SetShowProgress(true);
    TQRPage& P = *Report->Page();
    P.SetPaperSize(TQRPaperSize::A4);
    for (auto Set : {&TQRPage::SetTopMargin, &TQRPage::SetBottomMargin, &TQRPage::SetLeftMargin,
                     &TQRPage::SetRightMargin})
      (P.*Set)(10);
    TQRBand* Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(27);
    auto* Name = new TQRDBText(&Form);
    Name->SetParent(Detail);
    Name->SetDataSet(Query);
    Name->SetDataField(QStringLiteral("name"));
  }

  TADOConnection Db{nullptr};
  TComponent Form{nullptr};
  TADOQuery* Query = nullptr;
  TQRReport* Report = nullptr;
};

// The progress window shown now, if any.
TQRProgressForm* ShownProgress()
{
  for (Integer I = 0; I < Screen->FormCount(); ++I)
    if (auto* F = dynamic_cast<TQRProgressForm*>(Screen->Forms(I)); F && F->Visible())
      return F;
  return nullptr;
}

class CancelledOutput : public gui_test::GuiTest {
protected:
  void TearDown() override
  {
    Printer()->SetFileName(String());
    gui_test::GuiTest::TearDown();
  }
  QTemporaryDir Dir;
};

}   // namespace

TEST_F(CancelledOutput, CancelInTheProgressWindowLeavesNoHalfWrittenFile)
{
  enum TWay { Export, Print };
  struct TCase {
    const char* Name;
    TWay Way;
    bool Earlier;     // a file of that name is there before
    int CancelAt;     // the page at which Cancel is pressed; 0: never
  };
  const TCase Cases[] = {
    {"export, cancelled", Export, false, 100},
    {"export over an earlier file, cancelled", Export, true, 100},
    {"export, whole", Export, true, 0},
    {"print, cancelled", Print, false, 100},
    {"print over an earlier file, cancelled", Print, true, 100},
    {"print, whole", Print, true, 0},
  };
  const QByteArray EarlierBytes = "%PDF-1.4 the earlier document\n";
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TLongReport R;
    const String File = Dir.filePath(QStringLiteral("long-%1.pdf").arg(int(&C - Cases)));
    if (C.Earlier) {
      QFile F(File);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write(EarlierBytes);
    }
    // What the user sees while the report runs, and the Cancel pressed on
    // the page asked for: taken at the start of each page, since pages run
    // faster than any timer would look.
    String Caption;
    int PagesAtCancel = 0;
    R.Report->OnStartPage = [&](TCustomQRReport*) {
      TQRProgressForm* F = ShownProgress();
      if (!F)
        return;
      Caption = F->Caption();
      if (C.CancelAt > 0 && PagesAtCancel == 0 && R.Report->PageNumber() >= C.CancelAt) {
        PagesAtCancel = R.Report->PageNumber();
        gui_test::Click(F->CancelButton, QPoint(10, 10));
      }
    };
    if (C.Way == Export) {
      TQRPDFDocumentFilter Filter(File);
      R.Report->ExportToFilter(&Filter);
    } else {
      Printer()->SetFileName(File);
      R.Report->PrinterSettings()->UseStandardPrinter = true;
      R.Report->Print();
      Printer()->SetFileName(String());
    }
    EXPECT_EQ(Caption, C.Way == Export ? QStringLiteral("Ход экспорта") : QStringLiteral("Ход печати"))
        << "the progress window was shown";
    EXPECT_EQ(ShownProgress(), nullptr) << "and is gone after the run";
    // Only the cases' own files, whole or earlier: no temporary one, named or hidden.
    QStringList Left = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    Left.removeIf([](const String& Name) {
      static const QRegularExpression Own(QStringLiteral("^long-\\d+\\.pdf$"));
      return Own.match(Name).hasMatch();
    });
    EXPECT_EQ(Left, QStringList()) << "no partial file is left";
    if (C.CancelAt > 0) {
      ASSERT_GE(PagesAtCancel, C.CancelAt);
      EXPECT_LT(R.Report->PageNumber(), LongReportPages) << "the run stopped early";
      EXPECT_LE(R.Report->PageNumber(), PagesAtCancel + 1) << "within the page Cancel was pressed on";
      if (C.Earlier) {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), EarlierBytes) << "the earlier file is untouched";
      } else {
        EXPECT_FALSE(QFile::exists(File));
      }
      continue;
    }
    const String Info = RunReader(QStringLiteral("pdfinfo"), {File}).Out;
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(LongReportPages))))
        << Info.toStdString();
    EXPECT_EQ(RunReader(QStringLiteral("qpdf"), {QStringLiteral("--check"), File}).Exit, 0);
    const String Last = RunReader(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(LongReportPages),
                                                                File, QStringLiteral("-")}).Out;
    EXPECT_TRUE(Last.contains(QStringLiteral("Строка %1").arg(LongReportPages * 10))) << Last.toStdString();
  }
}
