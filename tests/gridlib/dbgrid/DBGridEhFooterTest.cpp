// DBGridEhFooterTest.cpp: a list form's TDBGridEh with footer rows over a
// query of the test server: footers read from the description and written
// back, the text each footer row shows, footer cells painted and probed by
// pixel, the indicator's numbers and glyphs, and the grid lines by area.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
  // A footer naming a field the query lacks paints as an empty cell.
  Made->Footer()->SetFieldName(QStringLiteral("d_gone"));
  EXPECT_EQ(Grid->GetFooterValue(0, Made), QString());
  Grid->Repaint();
  Made->Footer()->SetFieldName(QStringLiteral("d_made"));
  // The layout has the footer row under the data.
  EXPECT_EQ(Grid->TCustomGridEh::ContraRowCount(), 1);
  EXPECT_EQ(FooterGridPart(WriteComponentToText(Form).toStdString()), FooterGridPart(Text));
}

// A footer showing a field's value in its own format keeps every digit of
// a wide decimal and of a 64-bit integer, and formats a stamp with a zone.
TEST_F(DBGridEhFooterTest, FieldValueFooterFormatsEveryKindExactly)
{
  ReadForm(ItemsForm("    FooterRowCount = 1\n",
                     "select p.id, p.s_name, p.n_qty, p.b_done, p.d_made, g.s_name as group_name,"
                     " 98765432109876.5432::numeric(24,4) as n_wide, 9007199254740993::int8 as n_big,"
                     " timestamptz ''2024-03-15 12:00:00+00'' as t_zone, ''текст''::varchar as s_text"
                     " from ax_part p join ax_group g on g.id = p.group_id order by p.id"));
  OpenAndShow();
  TColumnEh* Name = Grid->Columns()->Columns(0);
  TColumnFooterEh* F = Name->Footer();
  F->SetValueType(fvtFieldValue);
  struct Case {
    const char* Field;
    const char* Format;
    const char* Shown;
  };
  const Case Cases[] = {
    {"n_wide", "0.0000", "98765432109876,5432"},
    {"n_wide", "0.00", "98765432109876,54"},
    {"n_big", "0", "9007199254740993"},
    {"t_zone", "dd.mm.yyyy", "15.03.2024"},
    {"s_text", "0.00", "текст"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Field);
    F->SetFieldName(QString::fromUtf8(C.Field));
    F->SetDisplayFormat(QString::fromUtf8(C.Format));
    EXPECT_EQ(Grid->GetFooterValue(0, Name), QString::fromUtf8(C.Shown));
  }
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

// An unset footer follows the grid's footer font and colour; setting one
// makes it the footer's own until the defaults come back.
TEST_F(DBGridEhFooterTest, FooterLookFollowsTheGridUntilSet)
{
  ReadForm(OneFooterRowForm());
  TColumnFooterEh* F = Grid->Columns()->Columns(1)->Footer();
  Grid->FooterParams()->Font()->SetColor(clRed);
  Grid->FooterParams()->SetColor(clYellow);
  EXPECT_EQ(F->Font()->Color(), clRed);
  EXPECT_EQ(F->Color(), clYellow);
  EXPECT_EQ(F->Alignment(), taLeftJustify) << "no field yet";
  F->Font()->SetColor(clBlue);
  EXPECT_TRUE(F->AssignedValues().Contains(cvFooterFont));
  Grid->FooterParams()->Font()->SetColor(clGreen);
  EXPECT_EQ(F->Font()->Color(), clBlue) << "its own now";
  F->RestoreDefaults();
  EXPECT_FALSE(F->AssignedValues().Contains(cvFooterFont));
  EXPECT_EQ(F->Font()->Color(), clGreen);
  OpenAndShow();
  EXPECT_EQ(F->Alignment(), Parts->FieldByName(QStringLiteral("n_qty"))->Alignment()) << "the field's alignment";

  // A field value with no footer field shows nothing, whatever the column's.
  F->SetValueType(fvtFieldValue);
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)), QString());
  F->SetFieldName(QStringLiteral("n_qty"));
  EXPECT_FALSE(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)).isEmpty());
}

// Footer rows take their own height: lines and extra pixels when set, the
// grid's row for a footer font of the grid's size, else the footer text's.
TEST_F(DBGridEhFooterTest, FooterRowsTakeTheirOwnHeights)
{
  ReadForm(TwoFooterRowsForm());
  OpenAndShow();
  const Integer Line = Grid->GridLineWidth();
  const Integer Std = Grid->RowHeights(Grid->TopDataOffset());
  const Integer First = Grid->RowCount();
  EXPECT_EQ(Grid->RowHeights(First), Std) << "the grid's own row";
  EXPECT_EQ(Grid->RowHeights(First + 1), Std);

  TCanvas* C = Grid->Canvas();
  Grid->FooterParams()->Font()->SetSize(Grid->Font()->Size() * 2);
  Application->ProcessMessages();
  C->Font()->Assign(Grid->FooterParams()->Font());
  const Integer BigText = C->TextHeight(QStringLiteral("Wg"));
  EXPECT_EQ(Grid->RowHeights(Grid->RowCount()), BigText + Grid->Interlinear() + Line) << "a larger footer font";

  Grid->FooterParams()->SetRowLines(2);
  Grid->FooterParams()->SetRowHeight(5);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->RowHeights(Grid->RowCount()), 2 * BigText + 5 + Line);
  EXPECT_EQ(Grid->RowHeights(Grid->RowCount() + 1), 2 * BigText + 5 + Line);
  // The footers still end at the bottom of the grid.
  const TRect Last = Grid->CalcCellRect(1, Grid->RowCount() + 1);
  EXPECT_LE(Last.Bottom, Grid->ClientHeight());
  EXPECT_GE(Last.Bottom, Grid->ClientHeight() - 2);
}

// Footer hints default to the grid's column defaults.
TEST_F(DBGridEhFooterTest, FooterHintsFollowTheColumnDefaults)
{
  ReadForm(InsertAfter(OneFooterRowForm(), "    DataSource = PartsSource\n",
                       "    ColumnDefValues.Footer.ToolTips = True\n"));
  TColumnFooterEh* F = Grid->Columns()->Columns(0)->Footer();
  EXPECT_TRUE(Grid->ColumnDefValues()->Footer()->ToolTips());
  EXPECT_TRUE(F->ToolTips());
  EXPECT_FALSE(F->IsToolTipsStored()) << "followed, not set";
  Grid->ColumnDefValues()->Footer()->SetToolTips(false);
  EXPECT_FALSE(F->ToolTips());
  Grid->ColumnDefValues()->Footer()->SetToolTips(true);
  const String Written = WriteComponentToText(Form);
  EXPECT_TRUE(Written.contains(QStringLiteral("ColumnDefValues.Footer.ToolTips = True")));
  EXPECT_FALSE(Written.contains(QStringLiteral("Footer.ToolTips = True\n        ")));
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

// Without default drawing a handler paints the footer, and may ask for the
// standard content on its own background.
TEST_F(DBGridEhFooterTest, HandlerDrawsTheStandardFooterContent)
{
  ReadForm(OneFooterRowForm());
  Grid->SetDefaultDrawing(false);
  Grid->OnDrawFooterCell = [&](TObject*, Integer DataCol, Integer Row, TColumnEh* Column, const TRect& Rect,
                               TGridDrawState State) {
    if (DataCol != 0)
      return;
    Grid->Canvas()->Brush()->SetColor(clYellow);
    Grid->DefaultDrawFooterCell(Rect, DataCol, Row, Column, State);
  };
  OpenAndShow();
  const QImage Image = Snapshot();
  const TRect R = Grid->CalcCellRect(0, Grid->RowCount());
  EXPECT_EQ(PixelAt(Image, TPoint(R.Left + 3, (R.Top + R.Bottom) / 2)), ColorToRGB(clYellow));
  const Integer Mid = (R.Left + R.Right) / 2;
  EXPECT_GT(InkIn(Image, TRect(Mid, R.Top, R.Right - 1, R.Bottom - 1)), 0) << "the caption, right-aligned";
  EXPECT_EQ(InkIn(Image, TRect(R.Left, R.Top, Mid, R.Bottom - 1)), 0);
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

// Grid lines by area: each case sets one thing and probes one line pixel.
TEST_F(DBGridEhFooterTest, GridLinesByArea)
{
  enum Probe { DataRight, DataBottom, TitleRight, TitleRightTop, FooterRight, FooterBottom, IndicatorRight, PastLastColumn };
  struct Case {
    const char* Name;
    std::function<void(TDBGridEh*)> Setup;
    Probe Where;
    Integer Col;
    TColor Expected;   // clNone: no line, the cell's own colour shows
    TColor NotThis = clNone;   // set: no line in this colour
  };
  const auto Dark = [](TDBGridEh* G) { return G->GridLineParams()->GetDarkColor(); };
  const Case Cases[] = {
    {"data lines in their colour", [](TDBGridEh* G) { G->GridLineParams()->SetDataVertColor(clRed); },
     DataRight, 0, clRed},
    {"no data vertical lines", [](TDBGridEh* G) { G->GridLineParams()->SetDataVertLines(false); }, DataRight, 0,
     clNone},
    {"data horizontal colour", [](TDBGridEh* G) { G->GridLineParams()->SetDataHorzColor(clBlue); }, DataBottom, 0,
     clBlue},
    {"frozen columns end dark",
     [](TDBGridEh* G) {
       G->SetFrozenCols(1);
       G->GridLineParams()->SetDataVertColor(clRed);
     },
     DataRight, 0, clDefault},
    {"a scrolling column keeps the data colour",
     [](TDBGridEh* G) {
       G->SetFrozenCols(1);
       G->GridLineParams()->SetDataVertColor(clRed);
     },
     DataRight, 1, clRed},
    {"title vertical colour", [](TDBGridEh* G) { G->TitleParams()->SetVertLineColor(clBlue); }, TitleRight, 0,
     clBlue},
    // The fixed cells' own background may shade their edge: a hidden line
    // there is told by its colour not showing.
    // Filled edge to edge, the title draws its own border in the line colour
    // two pixels short of the cell's top and bottom; the grid's line, which
    // would run the whole height, is not drawn.
    {"titles filled edge to edge",
     [](TDBGridEh* G) {
       G->TitleParams()->SetVertLineColor(clRed);
       G->TitleParams()->SetBorderInFillStyle(true);
     },
     TitleRightTop, 0, clNone, clRed},
    {"no title vertical lines",
     [](TDBGridEh* G) {
       G->TitleParams()->SetVertLineColor(clRed);
       G->TitleParams()->SetVertLines(false);
     },
     TitleRight, 0, clNone, clRed},
    {"footer vertical colour", [](TDBGridEh* G) { G->FooterParams()->SetVertLineColor(clRed); }, FooterRight, 0,
     clRed},
    {"no footer vertical lines", [](TDBGridEh* G) { G->FooterParams()->SetVertLines(false); }, FooterRight, 0,
     clNone},
    {"footer horizontal colour between footer rows",
     [](TDBGridEh* G) {
       G->SetFooterRowCount(2);
       G->FooterParams()->SetHorzLineColor(clRed);
     },
     FooterBottom, 0, clRed},
    {"no footer horizontal lines",
     [](TDBGridEh* G) {
       G->SetFooterRowCount(2);
       G->FooterParams()->SetHorzLines(false);
     },
     FooterBottom, 0, clNone},
    {"indicator vertical colour",
     [](TDBGridEh* G) {
       G->SetOptions(G->Options() + TDBGridOptions{dgIndicator});
       G->IndicatorParams()->SetVertLineColor(clRed);
     },
     IndicatorRight, 0, clRed},
    {"no indicator vertical lines",
     [](TDBGridEh* G) {
       G->SetOptions(G->Options() + TDBGridOptions{dgIndicator});
       G->IndicatorParams()->SetVertLineColor(clRed);
       G->IndicatorParams()->SetVertLines(false);
     },
     IndicatorRight, 0, clNone, clRed},
    {"grid boundaries close the last column",
     [](TDBGridEh* G) {
       G->GridLineParams()->SetDataVertColor(clRed);
       G->GridLineParams()->SetDataHorzColor(clBlue);
       G->GridLineParams()->SetGridBoundaries(true);
     },
     PastLastColumn, 0, clBlue},
    {"a boundary colour of none draws no boundary",
     [](TDBGridEh* G) {
       G->GridLineParams()->SetGridBoundaries(true);
       G->GridLineParams()->SetDataBoundaryColor(clNone);
     },
     PastLastColumn, 0, clNone},
    {"a set boundary colour",
     [](TDBGridEh* G) {
       G->GridLineParams()->SetGridBoundaries(true);
       G->GridLineParams()->SetDataBoundaryColor(clLime);
     },
     PastLastColumn, 0, clLime},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ReadForm(OneFooterRowForm());
    Grid->FooterParams()->SetColor(clAqua);
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
    // Flat fixed cells: no raised edge where the line would be.
    Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghFixed3D});
    C.Setup(Grid);
    OpenAndShow();
    const QImage Image = Snapshot();
    const Integer Col = C.Col + Grid->IndicatorOffset();
    const Integer Data = Grid->TopDataOffset() + 2;
    const Integer Footer = Grid->RowCount();
    TPoint Line;
    TPoint Inside;
    const auto RightOf = [&](Integer ACol, Integer ARow) {
      const TRect R = Grid->CalcCellRect(ACol, ARow);
      Line = TPoint(R.Right - 1, (R.Top + R.Bottom) / 2);
      Inside = TPoint(R.Right - 4, (R.Top + R.Bottom) / 2);
    };
    const auto Below = [&](Integer ACol, Integer ARow) {
      const TRect R = Grid->CalcCellRect(ACol, ARow);
      Line = TPoint(R.Right - 8, R.Bottom - 1);
      Inside = TPoint(R.Right - 8, R.Bottom - 4);
    };
    switch (C.Where) {
      case DataRight:
        RightOf(Col, Data);
        break;
      case DataBottom:
        Below(Col, Data);
        break;
      case TitleRight:
        RightOf(Col, 0);
        break;
      case TitleRightTop: {
        const TRect R = Grid->CalcCellRect(Col, 0);
        Line = TPoint(R.Right - 1, R.Top);
        Inside = TPoint(R.Right - 4, R.Top);
        break;
      }
      case FooterRight:
        RightOf(Col, Footer);
        break;
      case FooterBottom:
        Below(Col, Footer);
        break;
      case IndicatorRight:
        RightOf(0, Data);
        break;
      case PastLastColumn: {
        // The last visible column is the dates: its right line.
        RightOf(Grid->ColCount() - 1, Data);
        break;
      }
    }
    const TColor Want = C.Expected == clNone ? PixelAt(Image, Inside)
                        : C.Expected == clDefault ? ColorToRGB(Dark(Grid))
                                                  : ColorToRGB(C.Expected);
    if (C.NotThis != clNone)
      EXPECT_NE(PixelAt(Image, Line), ColorToRGB(C.NotThis));
    else
      EXPECT_EQ(PixelAt(Image, Line), Want);
    if (C.Where == DataRight && C.Col == 0 && C.Expected == clRed)
      gui_test::SaveImage(Image, QStringLiteral("dbgrid_lines_data.png"));
    if (C.Where == FooterBottom && C.Expected == clRed)
      gui_test::SaveImage(Image, QStringLiteral("dbgrid_lines_footer.png"));
    delete Form;
    Form = nullptr;
  }
}

// The small decorations, drawn by a footer handler while the grid paints.
TEST_F(DBGridEhFooterTest, DecorationsDrawInTheirRectangles)
{
  ReadForm(OneFooterRowForm());
  Grid->FooterParams()->SetColor(clAqua);
  Grid->Columns()->Columns(0)->Footer()->SetValueType(fvtNon);
  Grid->Columns()->Columns(1)->Footer()->SetValueType(fvtNon);
  Grid->Columns()->Columns(3)->Footer()->SetValueType(fvtNon);
  Grid->OnDrawFooterCell = [&](TObject*, Integer DataCol, Integer, TColumnEh*, const TRect& Rect, TGridDrawState) {
    if (DataCol == 0)
      Grid->DrawCellSearchHitCount(QStringLiteral("2"), Rect, clYellow, 7, Grid->Font());
    else if (DataCol == 1)
      Grid->DrawIndicatorTitleDropDownSign(false, Rect);
    else if (DataCol == 3)
      Grid->DrawIndicatorTitleDropDownSign(false, TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + 6));
  };
  OpenAndShow();
  const QImage Image = Snapshot();
  gui_test::SaveImage(Image, QStringLiteral("dbgrid_decorations.png"));
  const Integer Footer = Grid->RowCount();
  const TRect Name = Grid->CalcCellRect(0, Footer);
  EXPECT_EQ(PixelAt(Image, TPoint(Name.Right - 2, Name.Top + 1)), ColorToRGB(clYellow)) << "the box at the top right";
  EXPECT_EQ(PixelAt(Image, TPoint(Name.Left + 4, Name.Top + 1)), ColorToRGB(clAqua));
  const auto NotFooter = [&](TRect R) {
    Integer N = 0;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom; ++Y)
        N += PixelAt(Image, TPoint(X, Y)) != ColorToRGB(clAqua) ? 1 : 0;
    return N;
  };
  const TRect Qty = Grid->CalcCellRect(1, Footer);
  const TPoint Mid((Qty.Left + Qty.Right) / 2, (Qty.Top + Qty.Bottom) / 2);
  EXPECT_EQ(NotFooter(TRect(Mid.X - 8, Mid.Y - 5, Mid.X + 8, Mid.Y + 5)), 8 + 6 + 4 + 2) << "the triangle";
  const TRect Made = Grid->CalcCellRect(3, Footer);
  EXPECT_EQ(NotFooter(TRect(Made.Left, Made.Top, Made.Right - 1, Made.Bottom - 1)), 0) << "too low: none";

  // A check box centred, and cut to a rectangle smaller than itself.
  const TSize Box = CheckBoxGlyphSizeEh();
  TRect R(10, 20, 10 + Box.cx + 10, 20 + Box.cy + 6);
  Grid->CenterCheckBoxRect(R);
  EXPECT_EQ(R, TRect(15, 23, 15 + Box.cx, 23 + Box.cy));
  TRect Small(0, 0, Box.cx - 4, Box.cy - 2);
  Grid->CenterCheckBoxRect(Small);
  EXPECT_EQ(Small, TRect(0, 0, Box.cx - 4, Box.cy - 2));
}

} // namespace
