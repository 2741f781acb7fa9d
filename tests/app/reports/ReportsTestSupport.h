// ReportsTestSupport.h: what the report forms' tests share: a workshop with
// a month of shift records, the server's own sums to compare with, and the
// readers that check the files the forms write.
#pragma once

#include "tests/app/AppTestSupport.h"

#include <QStringList>

#include <string>
#include <vector>

class TCustomQRReport;
class TQRStandardPreview;

namespace apptest {

// Workers 201-203, items 301-303 of kinds "Стеллажи" and "Шкафы",
// operations 61 (a blank), 62 and 63 (finished products), requests 71, 72,
// and shift records for every day of January 2025, one each for December
// 2024 and February 2025 outside it.
void SeedShiftMonth(testsupport::OdbcSession& Db);

// The first column of the first row.
std::string Scalar(const std::string& Sql);
// A number of the server as the reports print it with the mask "#0.00" or
// "#0.000": a decimal comma.
std::string Money(const std::string& Sql);
std::string Amount(const std::string& Sql);

// A clean database with the month above and the client's forms created.
class ReportsTest : public AppTest {
protected:
  void SetUp() override;
};

// Runs a report into a PDF file and reads back its words (pdftotext) and
// its page count (pdfinfo).
struct TPdfText {
  QString Text;        // the whole text, words separated by single blanks
  int Pages = 0;
  QString File;
};
TPdfText ExportPdf(TCustomQRReport* Report, const QString& Name);
// One page of a PDF drawn by poppler at Dpi into the test output folder.
QString RenderPdfPage(const QString& File, int Page, const QString& PngName, int Dpi = 60);

// The report preview on the screen, if one is shown.
TQRStandardPreview* ShownPreview();

// Runs a program, answers its exit code and standard output.
int RunProgram(const QString& Program, const QStringList& Args, QString* Out = nullptr);

}  // namespace apptest
