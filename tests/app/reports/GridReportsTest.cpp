// GridReportsTest.cpp: the grid reports per worker and per product: the
// product kind filter, and the kind column written over the number.
#include "app/Unit6.h"
#include "app/reports/Unit12.h"
#include "app/reports/Unit13.h"
#include "tests/app/reports/ReportsTestSupport.h"

#include "platform/data/ADODB.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

using namespace apptest;

namespace {

// A worker who sorts right after the first one, with an operation whose
// result is no known kind and a line of an item without a mark.
void SeedOddRows()
{
  testsupport::OdbcSession Db;
  Db.Exec("insert into mnf_operation.operation_state(id, s_caption) values (2, 'Брак')");
  Db.Exec("insert into cmn_contractor.person(id, s_caption, id_staffpos, id_department, id_role) "
          "values (204, 'Алешин Олег Иванович', 90, 90, 90)");
  Db.Exec("insert into cmn_inventory_items.inventory_items(id, marka, id_nom, massa) values (304, ' ', 31, 1)");
  Db.Exec("insert into mnf_operation.operation(id, id_type, id_state, price, id_inventory_items, id_proc_tech) values "
          "(64, 42, 2, 3, 301, 51), (65, 42, 0, 3, 304, 51)");
  Db.Exec("insert into accounts_dep.smena(data, smena, i_id, o_id, w_id, cena, kol_vo) values "
          "('2025-01-05', 1, 301, 64, 204, 3, 4), ('2025-01-06', 1, 304, 65, 204, 3, 2)");
}

// The ink (dark pixels) of a cell, and of Text written as the kind column
// writes it over the same background.
QImage InkOf(const QImage& Image)
{
  QImage Mask(Image.size(), QImage::Format_Mono);
  for (int Y = 0; Y < Image.height(); ++Y)
    for (int X = 0; X < Image.width(); ++X)
      Mask.setPixel(X, Y, qGray(Image.pixel(X, Y)) < 128 ? 1 : 0);
  return Mask;
}

QImage WrittenAsTheKindColumn(TDBGrid* Grid, const TRect& Cell, const String& Text)
{
  TBitmap B(Cell.Width(), Cell.Height());
  B.Canvas()->Brush()->SetColor(clWindow);
  B.Canvas()->FillRect(TRect(0, 0, Cell.Width(), Cell.Height()));
  B.Canvas()->Font()->Assign(Grid->Font());
  if (!Text.isEmpty())
    B.Canvas()->TextOut(2, 2, Text);
  return InkOf(B.Image());
}

int Differing(const QImage& A, const QImage& B)
{
  int N = 0;
  for (int Y = 0; Y < std::min(A.height(), B.height()); ++Y)
    for (int X = 0; X < std::min(A.width(), B.width()); ++X)
      N += A.pixelIndex(X, Y) != B.pixelIndex(X, Y);
  return N;
}

// The kind each visible row's cell should read; the current row (drawn
// selected) is left out.
String ExpectedKind(TDataSet* Data)
{
  if (Data->FieldByName(QStringLiteral("marka"))->AsString().trimmed().isEmpty())
    return String();
  switch (Data->FieldByName(QStringLiteral("naimen"))->AsInteger()) {
  case 0: return QStringLiteral("Готовая продукция");
  case 1: return QStringLiteral("Заготовки");
  default: return QStringLiteral("Ошибка");
  }
}

template <class TGridForm>
void CheckKindCells(TGridForm* Form, TDataSet* Data, int KindColumn, std::set<std::string>* Seen)
{
  Data->First();
  Form->Show();
  QApplication::processEvents();
  TDBGrid* Grid = Form->DBGrid1;
  ASSERT_EQ(Std(Grid->ShownColumn(KindColumn)->FieldName()), "naimen");
  const QImage Shot = Grid->Widget()->grab().toImage();
  Shot.save(OutputPath(QStringLiteral("grid-report-%1.png").arg(Form->Name())));
  Data->First();
  const int Rows = std::min<int>(Data->RecordCount(), Grid->VisibleRowCount());
  for (int Row = 1; Row < Rows; ++Row) {
    Data->MoveBy(1);
    const String Kind = ExpectedKind(Data);
    const TRect Cell = Grid->CellRect(KindColumn, Row);
    const QImage Got = InkOf(Shot.copy(Cell.Left, Cell.Top, Cell.Width(), Cell.Height()));
    EXPECT_LE(Differing(Got, WrittenAsTheKindColumn(Grid, Cell, Kind)), 4) << "row " << Row << " should read " << Std(Kind);
    Seen->insert(Std(Kind));
  }
  Data->First();
  Form->Hide();
}

template <class TGridForm>
void Select(TGridForm* Form, int Kind)
{
  Form->DTPicker1->SetDate(EncodeDate(2025, 1, 1));
  Form->DTPicker2->SetDate(EncodeDate(2025, 1, 31));
  Form->RadioGroup1->SetItemIndex(Kind);
  Form->Button1->Click();
}

class GridReports : public ReportsTest {};

} // namespace

// Per worker: all kinds, with a row of an unknown kind ("Ошибка") and one
// without a mark (an empty kind cell); every cell of the fourth column reads
// what its row holds.
TEST_F(GridReports, WorkersKindColumnWrittenOverTheNumber)
{
  SeedOddRows();
  Select(Form12.Get(), 0);
  TADOQuery* Data = DataModule6->w_Report;
  ASSERT_TRUE(Data->Active());
  EXPECT_EQ(std::to_string(Data->RecordCount()),
            Scalar("select count(*) from (select 1 from accounts_dep.smena s join accounts_dep.workers w on w.id = s.w_id "
                   "join accounts_dep.inventory_items i on i.id = s.i_id join accounts_dep.oper o on o.id = s.o_id "
                   "where s.data between '2025-01-01' and '2025-01-31' group by w.fio, i.marka, o.vid, o.naimen) g"));
  std::set<std::string> Seen;
  CheckKindCells(Form12.Get(), Data, 3, &Seen);
  EXPECT_TRUE(Seen.count("Ошибка"));
  EXPECT_TRUE(Seen.count(""));
  EXPECT_TRUE(Seen.count("Готовая продукция"));
}

// Per product, blanks only: every row is a blank and reads so; the period
// and the kind change what the grid holds.
TEST_F(GridReports, ProductsFilteredToBlanks)
{
  Select(Form13.Get(), 2);
  TADOQuery* Data = DataModule6->i_Report;
  ASSERT_TRUE(Data->Active());
  ASSERT_GT(Data->RecordCount(), 0);
  double Total = 0;
  for (Data->First(); !Data->Eof(); Data->Next()) {
    EXPECT_EQ(Data->FieldByName(QStringLiteral("naimen"))->AsInteger(), 1);
    Total += Data->FieldByName(QStringLiteral("summa"))->AsFloat();
  }
  EXPECT_DOUBLE_EQ(Total, std::stod(Scalar("select sum((kol_vo - brak) * cena) from accounts_dep.smena "
                                           "where o_id = 61 and data between '2025-01-01' and '2025-01-31'")));
  std::set<std::string> Seen;
  CheckKindCells(Form13.Get(), Data, 2, &Seen);
  EXPECT_EQ(Seen, std::set<std::string>{"Заготовки"});
  Select(Form13.Get(), 1);
  for (Data->First(); !Data->Eof(); Data->Next())
    EXPECT_EQ(Data->FieldByName(QStringLiteral("naimen"))->AsInteger(), 0);
}
