// PivotGridPaintTest.cpp: pivots over a query on the test server painted
// into images and probed by pixel: merged labels drawn once, totals, group
// captions kept at the top while rows scroll, the no-data note, selection,
// aggregate colour and the filter button. The images are kept.
#include "PivotGridTestSupport.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "tests/support/TestDatabase.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

using namespace pivotgridtest;

namespace {

struct TPainted {
  std::unique_ptr<TImageCanvas> Canvas;
  TColor At(Integer X, Integer Y) const { return gui_test::At(*Canvas, X, Y); }
  // Pixels of R (borders excluded) that differ from the colour at its
  // right inner edge, where no left-aligned text reaches.
  Integer Ink(TRect R) const
  {
    const TColor Fill = At(R.Right - 3, R.Bottom - 3);
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom - 1; ++Y)
      for (Integer X = R.Left; X < R.Right - 1; ++X)
        N += At(X, Y) != Fill;
    return N;
  }
};

TPainted PaintGrid(TTestPivotGridEh& Grid, const char* Name)
{
  TPainted P{std::make_unique<TImageCanvas>(Grid.Width(), Grid.Height(), clFuchsia)};
  Grid.PaintInto(P.Canvas.get());
  P.Canvas->SavePng(gui_test::OutputPath(QString::fromUtf8(Name)));
  return P;
}

// Forty cities: thirty in N, ten in S.
const char* ManyCitiesSql()
{
  return "select (case when g <= 30 then 'N' else 'S' end)::varchar(5) as region, "
         "('c' || lpad(g::text, 2, '0'))::varchar(5) as city, 2022 + g % 2 as year, g as amount "
         "from generate_series(1, 40) as g";
}

} // namespace

TEST(PivotGridPaint, MergedLabelsAndTotals)
{
  TSalesPivot Pivot;
  TTestPivotGridEh& G = *Pivot.Grid;
  G.FocusCell(7, 8, true);   // the current row and column are tinted: away
  TPainted P = PaintGrid(G, "pivot_merged.png");
  const TColor Axis = ColorToRGB(G.FixedColor());

  // N's block: its label in the first row, nothing in the second, no line
  // between them in the region column, a line in the city column.
  const TRect N1 = G.CalcCellRect(0, 3), N2 = G.CalcCellRect(0, 4);
  EXPECT_GT(P.Ink(N1), 5);
  EXPECT_EQ(P.Ink(N2), 0);
  EXPECT_EQ(P.At(N1.Left + 40, N1.Bottom - 1), Axis);
  const TRect A = G.CalcCellRect(1, 3);
  EXPECT_NE(P.At(A.Left + 40, A.Bottom - 1), Axis);
  // The subtotal label spans both row-field columns: no line between them.
  const TRect Sub = G.CalcCellRect(0, 5);
  EXPECT_EQ(P.At(Sub.Right - 1, (Sub.Top + Sub.Bottom) / 2), Axis);
  EXPECT_GT(P.Ink(Sub), 5);
  // The grand-total block's header: in its first column only.
  EXPECT_GT(P.Ink(G.CalcCellRect(6, 1)), 5);
  EXPECT_EQ(P.Ink(G.CalcCellRect(7, 1)), 0);
  // Aggregate cells on a white grid are cream.
  const TRect Agg = G.CalcCellRect(6, 4);
  EXPECT_EQ(P.At(Agg.Left + 3, Agg.Bottom - 3), clCream);
  const TRect Data = G.CalcCellRect(2, 4);
  EXPECT_EQ(P.At(Data.Left + 3, Data.Bottom - 3), ColorToRGB(clWindow));

  // With a narrow region column "Общий итог" runs on over the city column:
  // the label is painted once over both, not cut by the second cell.
  G.SetColWidths(0, 24);
  TPainted Narrow = PaintGrid(G, "pivot_merged_narrow.png");
  EXPECT_GT(Narrow.Ink(G.CalcCellRect(1, 8)), 5);
  EXPECT_EQ(Narrow.Ink(G.CalcCellRect(0, 4)), 0) << "a repeated region cell stays empty";

  // N collapsed: its total line shows the collapsed sign before its label.
  G.SetColWidths(0, 80);
  G.SetRowNodeExpanded(G.GetVisPivotGridArray(0, 3), false);
  TPainted Collapsed = PaintGrid(G, "pivot_collapsed.png");
  const TRect Total = G.CalcCellRect(0, 3);
  EXPECT_GT(Collapsed.Ink(TRect(Total.Left, Total.Top, Total.Left + 18, Total.Bottom)), 5);
  EXPECT_NE(Collapsed.Ink(TRect(Total.Left, Total.Top, Total.Left + 18, Total.Bottom)),
            P.Ink(TRect(N1.Left, N1.Top, N1.Left + 18, N1.Bottom)))
    << "the collapsed sign differs from the expanded one";
}

TEST(PivotGridPaint, GroupCaptionStaysAtTopWhileScrolling)
{
  TSalesPivot Pivot(ManyCitiesSql(), false);
  TTestPivotGridEh& G = *Pivot.Grid;
  G.SetBounds(0, 0, 500, 300);
  const Integer Start = G.StartDataRow();
  const Integer H = G.RowHeights(Start);
  const TRect FirstData = G.CalcCellRect(0, Start);
  TPainted Top = PaintGrid(G, "pivot_scroll_top.png");
  EXPECT_GT(Top.Ink(FirstData), 5);
  EXPECT_EQ(Top.Ink(G.CalcCellRect(0, Start + 1)), 0);

  // Ten rows and a half down: the first visible row is inside N's block.
  G.SetVertRolStartVisPos(Int64(H) * 10 + H / 2);
  ASSERT_EQ(G.TopRow(), Start + 10);
  TPainted Scrolled = PaintGrid(G, "pivot_scroll_caption.png");
  const Integer Boundary = G.VertAxis()->FixedBoundary();
  TRect Caption = G.CalcCellRect(0, Start + 10);
  Caption.Top = Boundary;
  Caption.Bottom = Caption.Top + H;
  EXPECT_GT(Scrolled.Ink(Caption), 20) << "N is painted whole in the first visible row";
  EXPECT_EQ(Scrolled.Ink(G.CalcCellRect(0, Start + 12)), 0);
  // The header above the data stays as it was.
  EXPECT_EQ(Scrolled.At(FirstData.Left + 30, Boundary - 3), Top.At(FirstData.Left + 30, Boundary - 3));
  // The city column has no caption: its first visible row shows its own
  // value, cut by the scroll.
  EXPECT_GT(Scrolled.Ink(TRect(G.CalcCellRect(1, Start + 11))), 5);
}

TEST(PivotGridPaint, NoDataNote)
{
  TTestPivotGridEh G(nullptr);
  G.SetBounds(0, 0, 400, 200);
  TPainted P = PaintGrid(G, "pivot_no_data.png");
  G.Canvas()->Font()->Assign(G.Font());
  const Integer W = G.Canvas()->TextWidth(GridLibLanguageConsts()->PivotDataIsNotLoadedEh());
  const TRect Note(200 - W / 2, 90, 200 + W / 2, 110);
  Integer Ink = 0;
  for (Integer Y = Note.Top; Y < Note.Bottom; ++Y)
    for (Integer X = Note.Left; X < Note.Right; ++X)
      Ink += P.At(X, Y) != ColorToRGB(clWindow);
  EXPECT_GT(Ink, 30);
  // The box around the text is the grid's colour, over the cells.
  EXPECT_EQ(P.At(200 - W / 2 - 3, 100), ColorToRGB(clWindow));

  // A built pivot shows no note.
  TSalesPivot Pivot;
  TPainted Built = PaintGrid(*Pivot.Grid, "pivot_built_no_note.png");
  const TRect Cell = Pivot.Grid->CalcCellRect(2, 8);
  EXPECT_EQ(Built.At(Cell.Left + 2, Cell.Top + 2), clCream);
}

TEST(PivotGridPaint, SelectionAndCurrentCell)
{
  TSalesPivot Pivot;
  TTestPivotGridEh& G = *Pivot.Grid;
  G.FocusCell(3, 4, true);
  G.SetAnchorCell(4, 6, false);
  TPainted P = PaintGrid(G, "pivot_selection.png");
  auto Inner = [&](Integer C, Integer R) {
    const TRect Rect = G.CalcCellRect(C, R);
    return P.At(Rect.Left + 2, Rect.Bottom - 3);
  };
  // The current cell in the highlight colour (or the style's themed
  // selection, a lighter blue); the others of the range tinted.
  const TColor Current = Inner(3, 4);
  EXPECT_NE(Current, ColorToRGB(clWindow));
  EXPECT_GT(GetBValue(Current), GetRValue(Current));
  const TColor Tint = MixColorsByFactorEh(ColorToRGB(clWindow), GrayColorOfEh(ColorToRGB(clHighlight)), 256.0 / 3);
  EXPECT_EQ(Inner(4, 4), Tint);
  EXPECT_EQ(Inner(3, 6), Tint);
  EXPECT_EQ(Inner(2, 4), ColorToRGB(clWindow));
  EXPECT_EQ(Inner(5, 3), ColorToRGB(clWindow));
  // The current row's and column's axis cells are darkened.
  const TColor Axis = ColorToRGB(G.FixedColor());
  EXPECT_NE(Inner(1, 4), Axis);
  EXPECT_EQ(Inner(1, 6), Axis);
}

TEST(PivotGridPaint, FilterButtonShowsHiddenKeys)
{
  TSalesPivot Pivot;
  TTestPivotGridEh& G = *Pivot.Grid;
  const TRect Name = G.CalcCellRect(0, 2);
  TPainted Plain = PaintGrid(G, "pivot_filter_plain.png");
  Pivot.Field("region")->KeyValueStates()->GetItemByKeyValue(S("S"))->SetVisible(false);
  Pivot.DS->BuildPivotData();
  TPainted Filtered = PaintGrid(G, "pivot_filter_hidden.png");
  Integer Differ = 0;
  for (Integer Y = Name.Top; Y < Name.Bottom - 1; ++Y)
    for (Integer X = Name.Right - 20; X < Name.Right - 1; ++X)
      Differ += Plain.At(X, Y) != Filtered.At(X, Y);
  EXPECT_GT(Differ, 5);
}

// Each value shown as what it is: the latest of dates as a date, a count
// of distinct cities as a whole number. N/a 2022 at (2, 3) and (3, 3).
TEST(PivotGridPaint, ValuesShownByTheirKind)
{
  TSalesPivot Pivot("select region::varchar(20) as region, city::varchar(20) as city, yr as year, d as amount "
                    "from (values ('N', 'a', 2022, date '2025-12-30'), ('N', 'a', 2022, date '2025-01-02'), "
                    "             ('S', 'c', 2023, date '2024-05-01')) as t(region, city, yr, d)");
  TPivotDataSourceEh& DS = *Pivot.DS;
  DS.PivotDataStructBeginUpdate();
  DS.ValueFieldDefs()->Clear();
  TPivotFieldValueInfoEh* Latest = DS.ValueFieldDefs()->Add();
  Latest->SetPivotFieldName(S("amount"));
  Latest->SetSumFunction(svtMaxEh);
  TPivotFieldValueInfoEh* Cities = DS.ValueFieldDefs()->Add();
  Cities->SetPivotFieldName(S("city"));
  Cities->SetSumFunction(svtCountDistinctEh);
  DS.PivotDataStructEndUpdate();
  DS.LoadAndBuildPivotData();
  TTestPivotGridEh& G = *Pivot.Grid;
  const std::string Date = G.GetDataCellDisplayText(2, 3, G.GetVisPivotGridArray(2, 3)).toStdString();
  EXPECT_EQ(Date.rfind("30.12.2025", 0), 0u) << Date;
  EXPECT_EQ(G.GetDataCellDisplayText(3, 3, G.GetVisPivotGridArray(3, 3)).toStdString(), "1");
}

// A cell's sum and average shown from their exact values, as the server's
// sum and average of the same rows, for every numeric kind: int8 past 2^53
// and past Int64, numeric(30,10), float8, numeric(12,2) and money past the
// Currency range (money as the float the driver makes of it); with a format
// and with the default one.
TEST(PivotGridPaint, SumsAndAveragesShowTheServersExactValues)
{
  struct Case {
    const char* Type;
    const char* Values;
  };
  const Case Cases[] = {
    {"int8", "(9007199254740993), (2), (null)"},
    {"int8", "(9223372036854775807), (1), (3)"},
    {"numeric(30,10)", "(12345678901234567890.1234567891), (0.0000000001), (0.00004)"},
    {"float8", "(0.00004), (0.00004), (0.1)"},
    {"numeric(12,2)", "(9999999999.99), (0.01), (-5.5)"},
    {"money", "(900000000000000.00), (900000000000000.00), (0.66)"},
  };
  testsupport::OdbcSession Server;
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Type) + " " + C.Values);
    const std::string Rows = std::string("(values ") + C.Values + ") as t(v)";
    const std::string Amount = std::string("v::") + C.Type;
    // Money reaches the client as a float (the driver's type for it).
    const bool Float = std::string(C.Type) == "float8" || std::string(C.Type) == "money";
    const std::string Exact = std::string(C.Type) == "money" ? Amount + "::numeric::float8" : Amount;
    TSalesPivot Pivot(("select 'N'::varchar(20) as region, 'a'::varchar(20) as city, 2022 as year, " + Amount +
                       " as amount from " + Rows)
                        .c_str());
    TPivotDataSourceEh& DS = *Pivot.DS;
    DS.PivotDataStructBeginUpdate();
    DS.ValueFieldDefs()->Clear();
    for (TPivotValueTypeEh Kind : {svtSumEh, svtAvgEh}) {
      TPivotFieldValueInfoEh* V = DS.ValueFieldDefs()->Add();
      V->SetPivotFieldName(S("amount"));
      V->SetSumFunction(Kind);
    }
    DS.PivotDataStructEndUpdate();
    DS.LoadAndBuildPivotData();
    const auto ServerValue = [&](const std::string& Of) {
      const QString Text =
        QString::fromStdString(*Server.Scalar("select (" + Of + ")::text from " + Rows));
      return Float ? Variant(Text.toDouble()) : VarFMTBcdCreate(Text);
    };
    const Variant Sum = ServerValue("sum(" + Exact + ")");
    const Variant Average = ServerValue(Float ? "avg(" + Exact + ")"
                                              : "round(sum(" + Exact + ") * 1.00000000000000000000 / count(" + Exact +
                                                  "), 10)");
    TTestPivotGridEh& G = *Pivot.Grid;
    for (const char* Format : {"", "#,##0.0000000000"}) {
      SCOPED_TRACE(Format);
      for (Integer I = 0; I < 2; ++I)
        DS.ActualValueFields()->Items(I)->SetDisplayFormat(S(Format));
      const String Shown = *Format ? S(Format) : S("#,##0.00");
      EXPECT_EQ(G.GetDataCellDisplayText(2, 3, G.GetVisPivotGridArray(2, 3)), FieldValueToDisplayTextEh(Sum, nullptr, Shown));
      EXPECT_EQ(G.GetDataCellDisplayText(3, 3, G.GetVisPivotGridArray(3, 3)),
                FieldValueToDisplayTextEh(Average, nullptr, Shown));
    }
  }
}

// A Null key is named as the filter list names it, on its line and on its
// subtotal.
TEST(PivotGridPaint, NullKeyHasALabel)
{
  TSalesPivot Pivot("select region::varchar(20) as region, city::varchar(20) as city, yr as year, amount "
                    "from (values ('N', 'a', 2022, 10), (null, null, 2022, 1)) as t(region, city, yr, amount)");
  TTestPivotGridEh& G = *Pivot.Grid;
  const String Empties = GridLibLanguageConsts()->STFilterListItem_Empties();
  const std::vector<String> Regions = VisibleColumn(G, 0), Cities = VisibleColumn(G, 1);
  EXPECT_NE(std::find(Regions.begin(), Regions.end(), Empties), Regions.end());
  EXPECT_NE(std::find(Regions.begin(), Regions.end(), Empties + QLatin1Char(' ') + GridLibLanguageConsts()->TotalEh()),
            Regions.end());
  EXPECT_NE(std::find(Cities.begin(), Cities.end(), Empties), Cities.end());
}
