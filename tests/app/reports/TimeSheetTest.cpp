// TimeSheetTest.cpp: the time sheet by hours: the month's columns coloured
// and hidden, cells drawn by their hours, the sheet rebuilt from the shift
// log (twice the same, all or nothing), printed and written to a workbook.
#include "app/Unit6.h"
#include "app/reports/Unit15.h"
#include "app/reports/Unit19.h"
#include "tests/app/reports/ReportsTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRPrev.h"
#include "report/engine/QRReport.h"

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

using namespace apptest;

namespace {

const char* const SheetRows =
  "select w_id || ':' || smena || ':' || concat_ws(',', d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12, d13, d14, "
  "d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31) "
  "from accounts_dep.h_tabel where month = 1 and year = 2025 order by w_id, smena";

// The same rows computed from the shift log: hours per worker, shift and day.
const char* const ShiftLogRows =
  "select w_id || ':' || smena || ':' || string_agg(coalesce(h, 0)::text, ',' order by d) from "
  "(select w.w_id, w.smena, d, (select sum(time) from accounts_dep.smena s where s.w_id = w.w_id and "
  "s.smena = w.smena and s.data = date '2025-01-01' + d - 1) h "
  "from (select distinct w_id, smena from accounts_dep.smena where data between '2025-01-01' and '2025-01-31') w, "
  "generate_series(1, 31) d) x group by w_id, smena order by w_id, smena";

std::string Lines(const char* Sql)
{
  testsupport::OdbcSession Db;
  std::string Text;
  for (const auto& R : Db.Rows(Sql))
    Text += R[0].value_or("NULL") + "\n";
  return Text;
}

class TimeSheet : public ReportsTest {
protected:
  void ChooseMonth(int Month, int Year)
  {
    Form19->ComboBox1->SetItemIndex(Month - 1);
    Form19->ComboBox2->SetItemIndex(Form19->ComboBox2->Items()->IndexOf(QString::number(Year)));
    Form19->ComboBox1Change(Form19->ComboBox1);
  }
};

// Red text is smoothed at its edges: a pixel clearly red counts.
bool HasRed(const QImage& Image, const TRect& R)
{
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X) {
      const QColor C = Image.pixelColor(X, Y);
      if (C.red() > 180 && C.green() < 110 && C.blue() < 110)
        return true;
    }
  return false;
}

bool HasColour(const QImage& Image, const TRect& R, QColor Colour)
{
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X)
      if (Image.pixelColor(X, Y) == Colour)
        return true;
  return false;
}

int DarkPixels(const QImage& Image, const TRect& R)
{
  int N = 0;
  for (int Y = R.Top; Y < R.Bottom; ++Y)
    for (int X = R.Left; X < R.Right; ++X)
      N += qGray(Image.pixel(X, Y)) < 100;
  return N;
}

} // namespace

// February 2025 starts on a Saturday and has 28 days: the weekend columns
// are red, 29 to 31 read-only with their values and titles hidden.
TEST_F(TimeSheet, WeekendsColouredAndShortMonthHidden)
{
  ChooseMonth(2, 2025);
  EXPECT_TRUE(DataModule6->H_Tabel_1->Active());
  for (TDBGrid* Grid : {Form19->DBGrid1, Form19->DBGrid2, Form19->DBGrid3}) {
    for (int Day = 1; Day <= 31; ++Day) {
      SCOPED_TRACE(Day);
      TColumn* C = Grid->Columns()->Items(Day);
      ASSERT_EQ(Std(C->FieldName()), "d" + std::to_string(Day));
      if (Day > 28) {
        EXPECT_TRUE(C->ReadOnly());
        EXPECT_EQ(C->Font()->Color(), clWindow);
        EXPECT_EQ(C->Title()->Font()->Color(), TColor(12632256));
        continue;
      }
      const bool Weekend = Day % 7 == 1 || Day % 7 == 2;
      EXPECT_FALSE(C->ReadOnly());
      EXPECT_EQ(C->Font()->Color(), Weekend ? clRed : clWindowText);
      EXPECT_EQ(C->Title()->Font()->Color(), Weekend ? clRed : clWindowText);
    }
  }
  // A 31-day month gives every column back.
  ChooseMonth(1, 2025);
  EXPECT_FALSE(Form19->DBGrid1->Columns()->Items(31)->ReadOnly());
  EXPECT_EQ(Form19->DBGrid1->Columns()->Items(31)->Font()->Color(), clWindowText);
}

// The rebuilt month holds each worker's hours of each shift and day as the
// shift log has them (two records of a day summed); a second rebuild gives
// the same table; other months stay.
TEST_F(TimeSheet, RebuiltFromTheShiftLogTwiceTheSame)
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time) values "
          "('2025-01-02', 1, 301, 61, 201, 10, 1, 3)");
  Db.Exec("insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values (202, 3, 1, 2025, 23), "
          "(201, 1, 12, 2024, 8)");
  ChooseMonth(1, 2025);
  Form19->Button1->Click();
  EXPECT_FALSE(Form19->PB->Visible());
  EXPECT_TRUE(DataModule6->H_Tabel_1->Active());
  const std::string First = Lines(SheetRows);
  EXPECT_EQ(First, Lines(ShiftLogRows));
  EXPECT_NE(First.find("201:1:8,11,8"), std::string::npos) << First;
  Form19->Button1->Click();
  EXPECT_EQ(Lines(SheetRows), First);
  EXPECT_EQ(Scalar("select d5 from accounts_dep.h_tabel where month = 12 and year = 2024"), "8");
  // The shown sheet's total is the day columns' sum.
  TADOQuery* Sheet = DataModule6->H_Tabel_1;
  ASSERT_TRUE(Sheet->Locate(QStringLiteral("w_id"), Variant(201), {}));
  EXPECT_EQ(Sheet->FieldByName(QStringLiteral("summ"))->AsInteger(), 31 * 8 + 3);
}

// A rebuild that fails on some day changes nothing: the old month is kept.
TEST_F(TimeSheet, FailedRebuildKeepsTheOldMonth)
{
  ChooseMonth(1, 2025);
  RebuildTimeSheet(1, 2025);
  const std::string Before = Lines(SheetRows);
  testsupport::OdbcSession Db;
  // The month's old rows stay as they are; the rebuild's 20th cannot be written.
  Db.Exec("alter table accounts_dep.h_tabel add constraint test_day20 check (d20 < 1) not valid");
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo, time) values "
          "('2025-01-20', 3, 301, 61, 202, 10, 1, 5)");
  EXPECT_ANY_THROW(RebuildTimeSheet(1, 2025));
  EXPECT_EQ(Lines(SheetRows), Before);
  EXPECT_FALSE(DataModule6->ADO_DB->InTransaction());
  Db.Exec("alter table accounts_dep.h_tabel drop constraint test_day20");
}

// Drawn: weekend titles red, 10 hours bold on light green, 8 hours bold
// and dark, 0 hours grey.
TEST_F(TimeSheet, CellsDrawnByTheirHours)
{
  ChooseMonth(1, 2025);
  RebuildTimeSheet(1, 2025);
  Form19->Button5->Click();
  TADOQuery* Sheet = DataModule6->H_Tabel_1;
  Sheet->Last();   // the current row is drawn selected; keep it off the first
  Form19->Show();
  QApplication::processEvents();
  TDBGrid* Grid = Form19->DBGrid1;
  const QImage Shot = Grid->Widget()->grab().toImage();
  Shot.save(OutputPath(QStringLiteral("time-sheet-shift1.png")));
  // Row 0: Алексеев, 8 hours every day of shift 1; Власов works shift 1 on
  // even days, 10 hours on weekdays, 0 at weekends.
  Sheet->First();
  ASSERT_EQ(Sheet->FieldByName(QStringLiteral("w_id"))->AsInteger(), 201);
  const TRect Eight = Grid->CellRect(3, 0);   // 3 January, a Friday
  EXPECT_GT(DarkPixels(Shot, Eight), 8) << "8 hours in bold";
  int VlasovRow = -1;
  for (int Row = 0; !Sheet->Eof(); Sheet->Next(), ++Row)
    if (Sheet->FieldByName(QStringLiteral("w_id"))->AsInteger() == 203)
      VlasovRow = Row;
  ASSERT_GT(VlasovRow, 0);
  const QColor LightGreen(0xC0, 0xDC, 0xC0);
  EXPECT_TRUE(HasColour(Shot, Grid->CellRect(2, VlasovRow), LightGreen)) << "2 January: 10 hours";
  EXPECT_FALSE(HasColour(Shot, Grid->CellRect(4, VlasovRow), LightGreen)) << "4 January: a Saturday, 0 hours";
  EXPECT_EQ(DarkPixels(Shot, Grid->CellRect(3, VlasovRow)), 0) << "3 January: shift 2, 0 here, grey";
  // Titles of 4 and 5 January (a weekend) are red, 3 January is not.
  EXPECT_TRUE(HasRed(Shot, Grid->CellRect(4, -1)));
  EXPECT_TRUE(HasRed(Shot, Grid->CellRect(5, -1)));
  EXPECT_FALSE(HasRed(Shot, Grid->CellRect(3, -1)));
  Form19->Hide();
}

// Printed: the layout over the month, each worker's line with the days and
// their sum, as the shift log has them; the preview shows it.
TEST_F(TimeSheet, PrintedWithEachWorkersDaysAndTotal)
{
  ChooseMonth(1, 2025);
  RebuildTimeSheet(1, 2025);
  bool Shown = false;
  QTimer Looker;
  QObject::connect(&Looker, &QTimer::timeout, [&] {
    TQRStandardPreview* F = ShownPreview();
    if (!F || !F->Print->Enabled())
      return;
    Looker.stop();
    Shown = true;
    F->Widget()->grab().toImage().save(OutputPath(QStringLiteral("time-sheet-preview.png")));
    F->Close();
  });
  Looker.start(50);
  Form19->Button6->Click();
  Looker.stop();
  ASSERT_TRUE(Shown);
  EXPECT_EQ(Std(Form15->QRLabel1->Caption()), "Январь 2025 г.");
  EXPECT_FALSE(Form15->H_Tabel->Active());

  Form15->H_Tabel->Parameters()->ParamByName(QStringLiteral("mnth"))->SetValue(Variant(1));
  Form15->H_Tabel->Parameters()->ParamByName(QStringLiteral("yea"))->SetValue(Variant(2025));
  Form15->H_Tabel->Open();
  const TPdfText P = ExportPdf(Form15->Report1, QStringLiteral("time-sheet.pdf"));
  Form15->H_Tabel->Close();
  RenderPdfPage(P.File, 1, QStringLiteral("time-sheet-page1.png"), 70);
  EXPECT_EQ(P.Pages, 1);
  testsupport::OdbcSession Db;
  for (const auto& R : Db.Rows("select p.s_caption || ' ' || string_agg(h::text, ' ' order by d) || ' ' || sum(h) from "
                               "(select s.w_id, d, coalesce(sum(s.time) filter (where extract(day from s.data) = d), 0) h "
                               "from accounts_dep.smena s, generate_series(1, 31) d "
                               "where s.data between '2025-01-01' and '2025-01-31' group by s.w_id, d) x "
                               "join cmn_contractor.person p on p.id = x.w_id group by p.s_caption")) {
    const std::string Line = R[0].value_or("");
    EXPECT_TRUE(P.Text.contains(Utf8(Line))) << Line << "\nin: " << Std(P.Text);
  }
}
