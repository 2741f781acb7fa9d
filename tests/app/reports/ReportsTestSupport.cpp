// ReportsTestSupport.cpp: the month of shift records and the readers.
#include "tests/app/reports/ReportsTestSupport.h"

#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"
#include "report/export/QRPDFFilt.h"
#include "tests/support/ProgramWait.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace apptest {

// Fills a test database with a month of shift records and gives the report tests their readers:
// the server's own figures as text, and the exported PDFs as words, page counts and images.
// Seeding runs before the client starts. The expected figures are then queried from the same rows
// through separate sessions, while the PDF readers run poppler's command line programs through one
// shared helper. The shift records are generated from the operations, so those must be inserted
// first.
void SeedShiftMonth(testsupport::OdbcSession& Db)
{
  SeedWorkplace(Db);
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) values "
          "(201, 'Алексеев Иван Петрович', 90, 90, 90), (202, 'Борисова Мария Олеговна', 90, 90, 90), "
          "(203, 'Власов Пётр Ильич', 90, 90, 90)");
  Db.Exec("insert into cmn_inventory_items.nomenclature(id, s_caption) values (31, 'Стеллажи'), (32, 'Шкафы')");
  Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, massa) values "
          "(301, 'СТ-100', 31, 2.5), (302, 'СТ-200', 31, 4), (303, 'ШК-1', 32, 10)");
  Db.Exec("insert into mnf_operation.operation_type(id, s_caption) values (41, 'Резка'), (42, 'Сварка')");
  Db.Exec("insert into mnf_proc_tech.proc_tech(id, s_caption, id_inventory_items, id_gds) values (51, 'Маршрут', 301, 0)");
  // Operation 61 has id_state 1 and the others 0. The launcher tests filter by Kind - 1, so kind 2
  // finds 61 and kind 1 finds 62 and 63.
  Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech) values "
          "(61, 41, 1, 10, 301, 51), (62, 42, 0, 25.5, 302, 51), (63, 41, 0, 7.25, 303, 51)");
  Db.Exec("insert into cmn_contractor.jur_person(id, s_caption, s_full_caption) values (81, 'Заказчик', 'Заказчик')");
  Db.Exec("insert into mnf_app.app_doc(id, id_jur_person, id_person, d_mnf, d_out) values "
          "(71, 81, 201, '2025-01-01', '2025-01-20'), (72, 81, 201, '2025-01-10', '2025-01-31')");
  // Every worker every day; the operation, the numbers, the shift and the
  // hours follow the day and the worker, so that each report has groups,
  // rejects, colours and a bonus to sum.
  Db.Exec(R"sql(
insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, prize, time, color, id_doc)
select d::date, case when w = 203 then 1 + extract(day from d)::int % 2 else w - 200 end,
       o.id_inventory_items, o.id, w, o.price,
       extract(day from d)::int % 5 + w % 7 + 1, case when extract(day from d)::int % 3 = 0 then 1 else 0 end,
       10, case when w = 201 then 8 when w = 202 then 6 + extract(day from d)::int % 4
                when extract(isodow from d) >= 6 then 0 else 10 end,
       (extract(day from d)::int + w) % 3 * (extract(day from d)::int % 4 + 1) / 2,
       case when extract(day from d)::int < 16 then 71 else 72 end
from generate_series(date '2025-01-01', date '2025-01-31', interval '1 day') d,
     (values (201), (202), (203)) as ws(w),
     mnf_operation.operation o
where o.id = 61 + (extract(day from d)::int + w) % 3)sql");
  // The first two rows lie one day outside January with a quantity of 1000, so a period bound that
  // is off by a day shows in the sums. The third is inside it: colour 5 is above the generated
  // maximum of 2 * 4 / 2 = 4, and its zero hours leave worker 201 at 31 * 8 = 248.
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, brak, time, id_doc, color) values "
          "('2024-12-31', 1, 301, 61, 201, 10, 1000, 0, 8, 71, 0), ('2025-02-01', 1, 302, 62, 202, 25.5, 1000, 0, 8, 72, 0), "
          "('2025-01-15', 1, 303, 63, 201, 7.25, 3, 0, 0, 71, 5)");
}

// A missing value becomes the text "NULL", which then shows up in a failed comparison.
std::string Scalar(const std::string& Sql)
{
  testsupport::OdbcSession Db;
  return Db.Scalar(Sql).value_or("NULL");
}

std::string Money(const std::string& Sql)
{
  // Sql is placed in brackets as a subquery, so it must select one column and at most one row. The
  // mask keeps a leading zero and two decimals: 1234.5 gives "1234,50" and 0 gives "0,00".
  std::string S = Scalar("select to_char((" + Sql + ")::numeric, 'FM9999999990.00')");
  std::replace(S.begin(), S.end(), '.', ',');
  return S;
}

std::string Amount(const std::string& Sql)
{
  std::string S = Scalar("select to_char((" + Sql + ")::numeric, 'FM9999999990.000')");
  std::replace(S.begin(), S.end(), '.', ',');
  return S;
}

void ReportsTest::SetUp()
{
  AppTest::SetUp();
  testsupport::OdbcSession Db;
  // Seeded before StartClient, so that the client starts on a filled database.
  SeedShiftMonth(Db);
  StartClient();
}

TQRStandardPreview* ShownPreview()
{
  // Hidden previews are passed over. Null means none is visible yet, which lets a timer poll until
  // one appears.
  for (Integer I = 0; I < Screen->FormCount(); ++I)
    if (auto* F = dynamic_cast<TQRStandardPreview*>(Screen->Forms(I)); F && F->Visible())
      return F;
  return nullptr;
}

int RunProgram(const QString& Program, const QStringList& Args, QString* Out)
{
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(ProgramWaitMs);
  if (Out)
    *Out = QString::fromUtf8(P.readAllStandardOutput());
  // The exit code means something only after a normal exit, so a crash answers -1.
  return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
}

TPdfText ExportPdf(TCustomQRReport* Report, const QString& Name)
{
  TPdfText R;
  R.File = OutputPath(Name);
  // A file left by an earlier run must not pass for this one's output.
  QFile::remove(R.File);
  {
    // The inner block destroys the filter before pdftotext opens the file.
    TQRPDFDocumentFilter Filter(R.File);
    Filter.SetSuppressDateTime(true);
    Report->ExportToFilter(&Filter);
  }
  QString Out;
  RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                           R.File, QStringLiteral("-")},
             &Out);
  // With -layout the columns are padded with blanks. Joining the words by single ones lets a test
  // match neighbouring cells as one string.
  R.Text = Out.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QLatin1Char(' '));
  QString Info;
  RunProgram(QStringLiteral("pdfinfo"), {R.File}, &Info);
  const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info);
  // Without a page count from pdfinfo the answer is -1, which fails a check for at least one page.
  R.Pages = M.hasMatch() ? M.captured(1).toInt() : -1;
  return R;
}

QString RenderPdfPage(const QString& File, int Page, const QString& PngName, int Dpi)
{
  const QString Prefix = OutputPath(QStringLiteral("render-") + PngName);
  const QString N = QString::number(Page);
  // With -singlefile the output is Prefix plus ".png", with no page number added, so its name is
  // known beforehand.
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), N,
                                          QStringLiteral("-l"), N, QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                          File, Prefix});
  const QString Png = OutputPath(PngName);
  // QFile::rename does not overwrite, so the old image goes first. After a failed drawing the
  // returned path has no file, and a QImage loaded from it is null.
  QFile::remove(Png);
  QFile::rename(Prefix + QStringLiteral(".png"), Png);
  return Png;
}

}  // namespace apptest
