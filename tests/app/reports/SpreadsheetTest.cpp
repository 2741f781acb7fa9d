// SpreadsheetTest.cpp: the launcher's product summary written into a
// workbook, read back by LibreOffice; the automation routines' own errors;
// and what happens when no spreadsheet program is installed.
#include "app/Unit4.h"
#include "app/reports/ExcelObj.h"
#include "app/reports/Unit15.h"
#include "app/reports/Unit18.h"
#include "app/reports/Unit19.h"
#include "tests/app/reports/ReportsTestSupport.h"

#include "platform/gui/ComCtrls.h"
#include "platform/data/ADODB.h"
#include "platform/gui/ExtCtrls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace apptest;

namespace {

// The workbooks go to the documents folder of a home of the test's own;
// the spreadsheet program is Program.
class Spreadsheet : public ReportsTest {
protected:
  void SetUp() override
  {
    ReportsTest::SetUp();
    FOldHome = qgetenv("HOME");
    qputenv("HOME", FHome.path().toUtf8());
    UseProgram("/bin/true");
  }
  void TearDown() override
  {
    qputenv("HOME", FOldHome);
    qunsetenv("VELMORA_SPREADSHEET");
    ReportsTest::TearDown();
  }
  void UseProgram(const char* Program) { qputenv("VELMORA_SPREADSHEET", Program); }
  QString Documents() const { return FHome.filePath(QStringLiteral("Documents")); }
  QStringList Workbooks() const { return QDir(Documents()).entryList({QStringLiteral("*.xlsx")}, QDir::Files); }

  // The first sheet as CSV rows, converted by LibreOffice.
  std::vector<QStringList> SheetRows(const QString& File)
  {
    const QString Out = FHome.filePath(QStringLiteral("csv"));
    const int Exit = RunProgram(QStringLiteral("soffice"),
                                {QStringLiteral("-env:UserInstallation=file://") + FHome.filePath(QStringLiteral("lo")),
                                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                 QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"),
                                 Out, File});
    EXPECT_EQ(Exit, 0);
    QFile Csv(Out + QLatin1Char('/') + QFileInfo(File).completeBaseName() + QStringLiteral(".csv"));
    EXPECT_TRUE(Csv.open(QIODevice::ReadOnly)) << "LibreOffice wrote no CSV";
    std::vector<QStringList> Rows;
    for (const QString& Line : QString::fromUtf8(Csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      QStringList Cells = Line.trimmed().split(QLatin1Char(';'));
      for (QString& C : Cells)
        if (C.startsWith(QLatin1Char('"')) && C.endsWith(QLatin1Char('"')))
          C = C.mid(1, C.size() - 2);
      Rows.push_back(Cells);
    }
    return Rows;
  }

  QTemporaryDir FHome;
  QByteArray FOldHome;
};

// A number as a spreadsheet shows it, whatever its decimal separator.
double Number(const QString& Text) { return QString(Text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

} // namespace

// Every group of the summary is one row under the header, with the same
// figures the server sums; the button counts the rows written.
TEST_F(Spreadsheet, SummaryWrittenAsWorkbookWithTheQuerysRows)
{
  Form18->DTPicker1->SetDate(EncodeDate(2025, 1, 1));
  Form18->DTPicker2->SetDate(EncodeDate(2025, 1, 31));
  Form18->RadioGroup1->SetItemIndex(0);
  Form18->Button6->Click();
  EXPECT_TRUE(Boxes.empty()) << Std(Boxes.front().Text);
  testsupport::OdbcSession Db;
  const auto Expected = Db.Rows(R"sql(
select coalesce(ii.nom, ''), vo.vid || case when s.color <= 0 then '' when s.color = 1 then ' (грунт)'
                                         else ' (цвет: ' || s.color || ')' end,
       case when o.naimen = 0 then 'Готовая продукция' else 'Заготовки' end,
       ii.massa * sum(s.kol_vo - s.brak), round(sum(s.kol_vo - s.brak))
from accounts_dep.smena s, accounts_dep.inventory_items ii, accounts_dep.vid_oper vo, accounts_dep.oper o
where ii.id = s.i_id and vo.id = o.vid and o.id = s.o_id and s.data >= '2025-01-01' and s.data < '2025-02-01'
group by ii.nom, s.color, o.naimen, vo.vid, ii.massa)sql");
  const int Count = int(Expected.size());
  EXPECT_EQ(Std(Form18->Button6->Caption()), "Excel (" + std::to_string(Count) + " из " + std::to_string(Count) + ")");
  ASSERT_EQ(Workbooks(), QStringList{QStringLiteral("Книга1.xlsx")});
  const auto Rows = SheetRows(QDir(Documents()).filePath(QStringLiteral("Книга1.xlsx")));
  ASSERT_EQ(int(Rows.size()), Count + 1);
  EXPECT_EQ(Rows[0].join(QLatin1Char('|')), QStringLiteral("Наименование|Операция|Вид продукции|Коробки|Кол-во"));
  // The summary is ordered by the item's kind only; compare as sorted lines.
  QStringList Got, Want;
  for (size_t I = 1; I < Rows.size(); ++I) {
    ASSERT_EQ(Rows[I].size(), 5) << Std(Rows[I].join(QLatin1Char('|')));
    Got << Rows[I].mid(0, 3).join(QLatin1Char('|')) + QStringLiteral("|%1|%2").arg(Number(Rows[I][3]), 0, 'f', 3)
                                                          .arg(Number(Rows[I][4]), 0, 'f', 0);
  }
  for (const auto& R : Expected)
    Want << Utf8(R[0].value_or("") + "|" + R[1].value_or("") + "|" + R[2].value_or("")) +
              QStringLiteral("|%1|%2").arg(std::stod(R[3].value_or("0")), 0, 'f', 3).arg(std::stod(R[4].value_or("0")), 0, 'f', 0);
  Got.sort();
  Want.sort();
  EXPECT_EQ(Std(Got.join(QLatin1Char('\n'))), Std(Want.join(QLatin1Char('\n'))));
  EXPECT_TRUE(Got.join(QLatin1Char('\n')).contains(QStringLiteral("Резка (цвет: 5)")));
  EXPECT_FALSE(Form18->XLS_Rep->Active());
}

// The routes list's export: a header and one row per operation of every
// route, in the query's order, read back by LibreOffice.
TEST_F(Spreadsheet, RoutesListExportsEveryOperation)
{
  testsupport::OdbcSession Db;
  const auto Expected = Db.Rows(R"sql(
select ii.marka, vo.vid, o.cena, case when o.naimen = 0 then 'Готовая продукция' else 'Заготовки' end
from accounts_dep.oper o, accounts_dep.inventory_items ii, accounts_dep.vid_oper vo
where o.i_id = ii.id and o.vid = vo.id order by ii.marka, vo.vid, o.naimen)sql");
  ASSERT_GE(Expected.size(), 3u);
  Form4->Button5->Click();
  EXPECT_TRUE(Boxes.empty()) << Std(Boxes.front().Text);
  EXPECT_FALSE(Form4->XLS_Rep->Active());
  ASSERT_EQ(Workbooks(), QStringList{QStringLiteral("Книга1.xlsx")});
  const auto Rows = SheetRows(QDir(Documents()).filePath(QStringLiteral("Книга1.xlsx")));
  ASSERT_EQ(Rows.size(), Expected.size() + 1);
  EXPECT_EQ(Rows[0].join(QLatin1Char('|')), QStringLiteral("Марка|Операция|Цена|Вид"));
  for (size_t I = 0; I < Expected.size(); ++I) {
    const auto& R = Expected[I];
    ASSERT_EQ(Rows[I + 1].size(), 4) << Std(Rows[I + 1].join(QLatin1Char('|')));
    EXPECT_EQ(Rows[I + 1][0], Utf8(R[0].value_or(""))) << I;
    EXPECT_EQ(Rows[I + 1][1], Utf8(R[1].value_or(""))) << I;
    EXPECT_DOUBLE_EQ(Number(Rows[I + 1][2]), std::stod(R[2].value_or("0"))) << I;
    EXPECT_EQ(Rows[I + 1][3], Utf8(R[3].value_or(""))) << I;
  }
}

// Without a program the export stops at the routine's messages and writes
// nothing.
TEST_F(Spreadsheet, RoutesListExportWithoutProgramWritesNothing)
{
  UseProgram("/nonexistent/velmora-calc");
  Form4->Button5->Click();
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Std(Boxes[1].Text), "Ошибка открытия файла Microsoft Excel.");
  EXPECT_TRUE(Workbooks().isEmpty());
  EXPECT_FALSE(Form4->XLS_Rep->Active());
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// Without a spreadsheet program both of the routine's messages appear, the
// export stops before its first row and no file is left behind.
TEST_F(Spreadsheet, NoProgramShowsBothMessagesAndWritesNothing)
{
  UseProgram("/nonexistent/velmora-calc");
  Form18->DTPicker1->SetDate(EncodeDate(2025, 1, 1));
  Form18->DTPicker2->SetDate(EncodeDate(2025, 1, 31));
  Form18->Button6->Click();
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Std(Boxes[0].Text), "Невозможно открыть Microsoft Excel.");
  EXPECT_EQ(Std(Boxes[1].Text), "Ошибка открытия файла Microsoft Excel.");
  EXPECT_EQ(Std(Boxes[1].Caption), "Ошибка");
  EXPECT_EQ(Std(Form18->Button6->Caption()), "Excel (0 из 0)");
  EXPECT_TRUE(Workbooks().isEmpty());
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// The routines themselves: an empty text touches nothing, a sheet that is
// not there is named in the message, and nothing is written until shown.
TEST_F(Spreadsheet, WriteExcelCellAnswersAndMessages)
{
  EXPECT_EQ(OpenExcelWorkbook(String()), 1);
  EXPECT_EQ(WriteExcelCell(1, 1, 1, String()), 1);
  EXPECT_EQ(WriteExcelCell(1, 2, 1, QStringLiteral("12,5")), 1);
  EXPECT_EQ(WriteExcelCell(7, 1, 2, QStringLiteral("x")), -1);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Std(Boxes[0].Text), "Ошибка при записи: лист 7, столбец 1, строка 2");
  EXPECT_EQ(Std(Boxes[0].Caption), "Ошибочный номер листа Microsoft Excel");
  EXPECT_TRUE(Workbooks().isEmpty()) << "written before it was shown";
  EXPECT_EQ(SetExcelVisible(true), 1);
  ASSERT_EQ(Workbooks().size(), 1);
  const auto Rows = SheetRows(QDir(Documents()).filePath(Workbooks()[0]));
  ASSERT_EQ(Rows.size(), 1u);
  ASSERT_EQ(Rows[0].size(), 2);
  EXPECT_TRUE(Rows[0][0].isEmpty()) << "the empty text wrote a cell";
  EXPECT_DOUBLE_EQ(Number(Rows[0][1]), 12.5) << "a number is written as a number";
}

// The time sheet's workbook: the month in row 1, the day numbers in row 2,
// then each worker's hours per day and their sum; the button counts them.
TEST_F(Spreadsheet, TimeSheetWrittenAsWorkbook)
{
  Form19->ComboBox1->SetItemIndex(0);
  Form19->ComboBox2->SetItemIndex(Form19->ComboBox2->Items()->IndexOf(QStringLiteral("2025")));
  Form19->ComboBox1Change(Form19->ComboBox1);
  RebuildTimeSheet(1, 2025);
  Form19->Button2->Click();
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(Std(Form19->Button2->Caption()), "Excel (3 из 3)");
  ASSERT_EQ(Workbooks().size(), 1);
  const auto Rows = SheetRows(QDir(Documents()).filePath(Workbooks()[0]));
  ASSERT_EQ(Rows.size(), 5u);
  EXPECT_EQ(Std(Rows[0][0]), "Январь 2025");
  ASSERT_EQ(Rows[1].size(), 33);
  EXPECT_EQ(Std(Rows[1][0]), "Фамилия И.О.");
  EXPECT_EQ(Std(Rows[1][31]), "31");
  EXPECT_EQ(Std(Rows[1][32]), "Итого");
  EXPECT_EQ(Std(Rows[2][0]), "Алексеев Иван Петрович");
  EXPECT_EQ(Std(Rows[2][32]), "248");
  EXPECT_EQ(Std(Rows[4][0]), "Власов Пётр Ильич");
  EXPECT_EQ(Std(Rows[4][32]), Scalar("select sum(time) from accounts_dep.smena where w_id = 203 and "
                                     "data between '2025-01-01' and '2025-01-31'"));
  EXPECT_FALSE(Form15->H_Tabel->Active());
  Form19->FormActivate(Form19);
  EXPECT_EQ(Std(Form19->Button2->Caption()), "Excel");
}
