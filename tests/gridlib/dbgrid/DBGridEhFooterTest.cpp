// DBGridEhFooterTest.cpp: a list form's TDBGridEh with footer rows over a
// query of the test server: footers read from the description and written
// back, the text each footer row shows, footer cells painted and probed by
// pixel, the indicator's numbers and glyphs, and the grid lines by area.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dbgrid_test;

namespace {

// The grid part of a written form.
std::string FooterGridPart(const std::string& Text)
{
  const std::size_t Start = Text.find("  object DBGridEh1:");
  const std::size_t Stop = Text.find("\n  end\n", Start);
  return Start == std::string::npos || Stop == std::string::npos ? std::string() : Text.substr(Start, Stop - Start);
}

// Inserts Lines after the first occurrence of After in Text.
std::string InsertAfter(std::string Text, const std::string& After, const std::string& Lines)
{
  const std::size_t At = Text.find(After);
  if (At == std::string::npos)
    return std::string();
  return Text.insert(At + After.size(), Lines);
}

// One footer row: a static caption under the names, a total under the
// quantities, the current record's date under the dates.
std::string OneFooterRowForm()
{
  std::string Text = InsertAfter(ItemsForm(), "    DataSource = PartsSource\n", "    FooterRowCount = 1\n");
  Text = InsertAfter(Text, "        Title.Caption = 'Наименование'\n",
                     "        Footer.Alignment = taRightJustify\n"
                     "        Footer.Value = 'Итого:'\n"
                     "        Footer.ValueType = fvtStaticText\n");
  Text = InsertAfter(Text, "        Title.Caption = 'Количество'\n", "        Footer.ValueType = fvtSum\n");
  Text = InsertAfter(Text, "        Title.Caption = 'Дата'\n",
                     "        Footer.DisplayFormat = 'yyyy-mm-dd'\n"
                     "        Footer.FieldName = 'd_made'\n"
                     "        Footer.ValueType = fvtFieldValue\n");
  return Text;
}

// Two footer rows: the names have a footer per row, the quantities only
// their single footer.
std::string TwoFooterRowsForm()
{
  std::string Text = InsertAfter(ItemsForm(), "    DataSource = PartsSource\n", "    FooterRowCount = 2\n");
  Text = InsertAfter(Text, "        Title.Caption = 'Наименование'\n",
                     "        Footers = <\n"
                     "          item\n"
                     "            Value = 'Строк:'\n"
                     "            ValueType = fvtStaticText\n"
                     "          end\n"
                     "          item\n"
                     "            Color = clYellow\n"
                     "            Value = 'Всего:'\n"
                     "            ValueType = fvtStaticText\n"
                     "          end>\n");
  Text = InsertAfter(Text, "        Title.Caption = 'Количество'\n",
                     "        Footer.Value = 'шт.'\n"
                     "        Footer.ValueType = fvtStaticText\n");
  return Text;
}

class DBGridEhFooterTest : public DBGridFormTest {
protected:
  // Pixels darker than the cell's own colour in a rectangle.
  static Integer InkIn(const QImage& Image, TRect R, int Below = 128)
  {
    Integer Ink = 0;
    for (Integer X = std::max(R.Left, 0); X < std::min(R.Right, Integer(Image.width())); ++X)
      for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Integer(Image.height())); ++Y)
        Ink += qGray(Image.pixel(X, Y)) < Below ? 1 : 0;
    return Ink;
  }
};

TEST_F(DBGridEhFooterTest, OneFooterRowReadsAndWritesBackTheSameText)
{
  const std::string Text = OneFooterRowForm();
  ASSERT_FALSE(Text.empty());
  ReadForm(Text);
  ASSERT_EQ(Grid->FooterRowCount(), 1);
  TColumnEh* Name = Grid->Columns()->Columns(0);
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  TColumnEh* Made = Grid->Columns()->Columns(3);
  EXPECT_EQ(Name->Footer()->ValueType(), fvtStaticText);
  EXPECT_EQ(Name->Footer()->Alignment(), taRightJustify);
  EXPECT_EQ(Qty->Footer()->ValueType(), fvtSum);
  EXPECT_EQ(Made->Footer()->FieldName(), QStringLiteral("d_made"));
  EXPECT_EQ(Name->Footers()->Count(), 0);
  EXPECT_EQ(Name->UsedFooter(0), Name->Footer());
  EXPECT_FALSE(Qty->Footer()->AssignedValues().Contains(cvFooterColor));
  EXPECT_FALSE(Qty->Footer()->AssignedValues().Contains(cvFooterFont));

  OpenAndShow();
  Parts->First();
  EXPECT_EQ(Grid->GetFooterValue(0, Name), QStringLiteral("Итого:"));
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), QStringLiteral("0")) << "a total without totals kept";
  EXPECT_EQ(Grid->GetFooterValue(0, Made), QStringLiteral("2026-03-01")) << "the current record's date";
  Parts->Next();
  EXPECT_EQ(Grid->GetFooterValue(0, Made), QString()) << "the second part has no date";
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(2)), QString()) << "no footer shows nothing";
  // The layout has the footer row under the data.
  EXPECT_EQ(Grid->TCustomGridEh::ContraRowCount(), 1);
  EXPECT_EQ(FooterGridPart(WriteComponentToText(Form).toStdString()), FooterGridPart(Text));
}

TEST_F(DBGridEhFooterTest, TwoFooterRowsTakeTheirOwnFooterOrTheSingleOne)
{
  const std::string Text = TwoFooterRowsForm();
  ASSERT_FALSE(Text.empty());
  ReadForm(Text);
  TColumnEh* Name = Grid->Columns()->Columns(0);
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  ASSERT_EQ(Name->Footers()->Count(), 2);
  EXPECT_EQ(Name->Footers()->Items(1)->Color(), clYellow);
  EXPECT_EQ(Name->Footers()->Items(0)->Color(), Grid->FooterColor()) << "an unset colour follows the grid";
  OpenAndShow();
  ASSERT_EQ(Grid->TCustomGridEh::ContraRowCount(), 2);
  EXPECT_EQ(Grid->GetFooterValue(0, Name), QStringLiteral("Строк:"));
  EXPECT_EQ(Grid->GetFooterValue(1, Name), QStringLiteral("Всего:"));
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), QStringLiteral("шт."));
  EXPECT_EQ(Grid->GetFooterValue(1, Qty), QStringLiteral("шт.")) << "no second item: the single footer again";
  EXPECT_EQ(FooterGridPart(WriteComponentToText(Form).toStdString()), FooterGridPart(Text));

  // A copied column brings its footers along, not shared.
  TColumnEh* Copy = Grid->Columns()->Add();
  Copy->Assign(Name);
  ASSERT_EQ(Copy->Footers()->Count(), 2);
  EXPECT_NE(Copy->Footers()->Items(1), Name->Footers()->Items(1));
  EXPECT_EQ(Copy->Footers()->Items(1)->Value(), QStringLiteral("Всего:"));
  EXPECT_EQ(Copy->Footers()->Items(1)->Color(), clYellow);
}

// Footer cells: the grid's footer colour unless the footer has its own, the
// text at the footer's alignment, the handler's colour and text last.
TEST_F(DBGridEhFooterTest, FooterCellsPaintTextColourAndAlignment)
{
  ReadForm(TwoFooterRowsForm());
  Grid->FooterParams()->SetColor(clAqua);
  Grid->Columns()->Columns(1)->Footer()->SetAlignment(taRightJustify);
  OpenAndShow();
  const Integer First = Grid->RowCount();
  const Integer Second = First + 1;
  QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_footer_two_rows.png"));
  // Columns 0 (names) and 1 (quantities) are grid columns 0 and 1: no indicator.
  EXPECT_EQ(PixelAt(Image, CellProbe(0, First)), ColorToRGB(clAqua));
  EXPECT_EQ(PixelAt(Image, CellProbe(0, Second)), ColorToRGB(clYellow)) << "the footer's own colour";
  const TRect Name0 = Grid->CalcCellRect(0, First);
  const TRect Half(Name0.Left, Name0.Top, (Name0.Left + Name0.Right) / 2, Name0.Bottom);
  EXPECT_GT(InkIn(Image, Half), 0) << "left-aligned text";
  const TRect Qty0 = Grid->CalcCellRect(1, First);
  const Integer QtyMid = (Qty0.Left + Qty0.Right) / 2;
  EXPECT_EQ(InkIn(Image, TRect(Qty0.Left, Qty0.Top, QtyMid, Qty0.Bottom - 1)), 0);
  EXPECT_GT(InkIn(Image, TRect(QtyMid, Qty0.Top, Qty0.Right - 1, Qty0.Bottom - 1)), 0) << "right-aligned";

  std::vector<std::string> Drawn;
  Grid->OnGetFooterParams = [&](TObject*, Integer DataCol, Integer Row, TColumnEh*, TFont*, TColor& Background,
                                TAlignment& Alignment, TGridDrawState, String& Text) {
    if (DataCol == 1 && Row == 0) {
      Background = clLime;
      Alignment = taLeftJustify;
      Text = QStringLiteral("ШТ");
    }
  };
  Grid->OnDrawFooterCell = [&](TObject*, Integer DataCol, Integer Row, TColumnEh* Column, const TRect&,
                               TGridDrawState) {
    Drawn.push_back(std::to_string(DataCol) + ":" + std::to_string(Row) + ":" +
                    Column->FieldName().toStdString());
  };
  Grid->Invalidate();
  Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_footer_handler.png"));
  EXPECT_EQ(PixelAt(Image, CellProbe(1, First)), ColorToRGB(clLime));
  EXPECT_GT(InkIn(Image, TRect(Qty0.Left, Qty0.Top, QtyMid, Qty0.Bottom - 1)), 0) << "moved left by the handler";
  EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), "0:1:s_name"), Drawn.end());
  EXPECT_NE(std::find(Drawn.begin(), Drawn.end(), "1:0:n_qty"), Drawn.end());
}

// A raised footer keeps its light top-left edge; a flat one has none.
TEST_F(DBGridEhFooterTest, RaisedFooterHasItsFrame)
{
  for (bool Raised : {false, true}) {
    SCOPED_TRACE(Raised);
    ReadForm(OneFooterRowForm());
    Grid->FooterParams()->SetColor(clAqua);
    if (Raised)
      Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghFooter3D});
    OpenAndShow();
    const QImage Image = Snapshot();
    const TRect R = Grid->CalcCellRect(1, Grid->RowCount());
    EXPECT_EQ(PixelAt(Image, TPoint(R.Left, (R.Top + R.Bottom) / 2)) != ColorToRGB(clAqua), Raised);
    delete Form;
    Form = nullptr;
  }
}

// The numbers' rule over twelve records.
TEST(DBGridEhRecNoText, ShownNumbersDotsAndDashes)
{
  const QString Dot(QChar(0x00B7));
  struct Case {
    Integer Step;
    Integer Current;
    const char* Expected;   // records 1..12, "." for the dot
  };
  const Case Cases[] = {
    {5, 7, "1 . . . 5 . 7 . . 10 . 12"},
    {4, 0, "1 - . 4 . - . 8 . - . 12"},
    {4, 6, "1 - . 4 . 6 . 8 . - . 12"},
    {1, 0, "1 2 3 4 5 6 7 8 9 10 11 12"},
    {0, 0, "1 2 3 4 5 6 7 8 9 10 11 12"},   // no step: every number, no division by zero
    {-3, 0, "1 2 3 4 5 6 7 8 9 10 11 12"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Step);
    QStringList Got;
    for (Integer N = 1; N <= 12; ++N) {
      const String T = DBGridEhRecNoText(N, C.Step, 12, N == C.Current);
      Got << (T == Dot ? QStringLiteral(".") : T);
    }
    EXPECT_EQ(Got.join(QLatin1Char(' ')).toStdString(), C.Expected);
  }
  EXPECT_EQ(DBGridEhRecNoText(0, 1, 12, true), QString()) << "no record number, no text";
}

// The indicator: the arrow of the current record, the pen while editing, the
// star while inserting; the record count in the first footer row.
TEST_F(DBGridEhFooterTest, IndicatorGlyphsAndRecordCount)
{
  ReadForm(OneFooterRowForm());
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgIndicator, dgEditing} - TDBGridOptions{dgRowSelect});
  Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh});
  OpenAndShow();
  ASSERT_EQ(Grid->IndicatorOffset(), 1);
  Parts->SetRecNo(2);
  const TRect Cur = Grid->CalcCellRect(0, 2);
  const TRect Glyph(Cur.Right - 9, Cur.Top + 1, Cur.Right - 1, Cur.Bottom - 1);
  const auto GlyphImage = [&] {
    Grid->Invalidate();
    const QImage Image = Snapshot();
    return Image.copy(Glyph.Left, Glyph.Top, Glyph.Width(), Glyph.Height());
  };
  const QImage Browse = GlyphImage();
  gui_test::SaveImage(Snapshot(), QStringLiteral("dbgrid_indicator_browse.png"));
  EXPECT_GT(InkIn(Browse, TRect(0, 0, Browse.width(), Browse.height())), 4);
  Parts->Edit();
  const QImage Editing = GlyphImage();
  gui_test::SaveImage(Snapshot(), QStringLiteral("dbgrid_indicator_edit.png"));
  Parts->Cancel();
  Parts->Insert();
  const QImage Inserting = GlyphImage();
  gui_test::SaveImage(Snapshot(), QStringLiteral("dbgrid_indicator_insert.png"));
  Parts->Cancel();
  EXPECT_GT(InkIn(Editing, TRect(0, 0, Editing.width(), Editing.height())), 4);
  EXPECT_GT(InkIn(Inserting, TRect(0, 0, Inserting.width(), Inserting.height())), 4);
  EXPECT_NE(Browse, Editing);
  EXPECT_NE(Browse, Inserting);
  EXPECT_NE(Editing, Inserting);

  // Three records: the first footer row's indicator cell holds the count.
  QImage Image = Snapshot();
  const TRect Count = Grid->CalcCellRect(0, Grid->RowCount());
  EXPECT_GT(InkIn(Image, Count), 0);
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghShowRecNo});
  Image = Snapshot();
  EXPECT_EQ(InkIn(Image, Count), 0) << "no numbers, no count";
}

} // namespace
