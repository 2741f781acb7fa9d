// DBGridEhGroupRowsTest.cpp: the grouped grid as a user meets it: group
// rows, record indents, group footers and the grouping panel painted and
// probed by pixel, groups opened and closed by keys and clicks, Down at the
// end of the last group, and titles dragged into the grouping panel.
#include "tests/gridlib/dbgrid/DBGridGroupingTestSupport.h"

#include "gridlib/foundation/ExactSumEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "tests/support/TestDatabase.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <map>

using namespace dbgrid_grouping_test;

namespace {

class DBGridEhGroupRowsTest : public GroupingTest {
protected:
  // Grouped by region and year, collapsed, with the focus in the grid.
  void ShowGrouped(bool Expanded = false)
  {
    LoadTable();
    ShowGrid();
    GroupBy("s_region");
    GroupBy("n_year");
    Grid->DataGrouping()->SetDefaultStateExpanded(Expanded);
    Grid->DataGrouping()->SetActive(true);
    Grid->SetFocus();
    Application->ProcessMessages();
    // The first row: the dataset's first record is in another group.
    Press(Qt::Key_Home, Qt::ControlModifier);
  }
  TGroupDataTreeNodeEh* Current() { return Grid->CurGroupDataNode(); }
  String CurrentKey() { return Current() ? VarToStr(Current()->KeyValue()) : String(); }
  // The middle of data row DataRow's first column, and of its sign.
  TPoint RowPoint(Integer DataRow, Integer Dx = 60)
  {
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), DataRow + Top());
    return TPoint(R.Left + Dx, (R.Top + R.Bottom) / 2);
  }
  TPoint SignPoint(Integer DataRow)
  {
    TGroupDataTreeNodeEh* N = Tree()->FlatVisibleItem(DataRow);
    return RowPoint(DataRow, (N->Level() - 1) * 18 + 9);
  }
  void Click(TPoint At, Qt::MouseButtons Extra = Qt::NoButton)
  {
    (void)Extra;
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
    Application->ProcessMessages();
  }
  // A press at From, a drag through the given points, a release at the last.
  void Drag(TPoint From, std::initializer_list<TPoint> Through)
  {
    SendGridMouse(Grid, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    TPoint Last = From;
    for (TPoint P : Through) {
      SendGridMouse(Grid, QEvent::MouseMove, P, Qt::NoButton, Qt::LeftButton);
      Application->ProcessMessages();
      Last = P;
    }
    SendGridMouse(Grid, QEvent::MouseButtonRelease, Last, Qt::LeftButton, Qt::NoButton);
    Application->ProcessMessages();
  }
  TPoint TitlePoint(const char* Field)
  {
    const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(ColumnOf(Field)->Index()), 0);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  TPoint BoxPoint(Integer Level)
  {
    const TRect R = Grid->DataGrouping()->ActiveGroupLevels(Level)->FGroupPanelRect;
    return TPoint(R.Left + 6, (R.Top + R.Bottom) / 2);
  }
  std::vector<String> LevelFields()
  {
    std::vector<String> Out;
    for (Integer I = 0; I < Grid->DataGrouping()->ActiveGroupLevelsCount(); ++I)
      Out.push_back(Grid->DataGrouping()->ActiveLevel(I)->Column()->FieldName());
    return Out;
  }
};

// A column a level groups by goes, whichever way: the level lets it go and
// the grouping no longer uses it; the next paints and keys run on.
// What one paint wrote in the cells of one group footer row, left to right.
struct TPaintedFooter {
  TGroupDataTreeNodeEh* Node = nullptr;
  std::vector<String> Texts;
};

class DBGridEhGroupFooterPaintTest : public DBGridEhGroupRowsTest {
protected:
  void SetUp() override
  {
    DBGridEhGroupRowsTest::SetUp();
    Application->OnException = [this](TObject*, Exception& E) { Faults.push_back(E.Message()); };
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    DBGridEhGroupRowsTest::TearDown();
  }
  // The whole grid painted; every group footer row as the painter wrote it.
  // Read from the grid painted whole into an image: on the screen a form
  // is fitted to the screen, and a grid wider than it shows only its left
  // columns.
  std::vector<TPaintedFooter> PaintFooters()
  {
    Grid->Invalidate();
    EXPECT_NO_THROW(Grid->Repaint());
    Application->ProcessMessages();
    std::vector<TPaintedFooter> Out;
    Grid->OnDataGroupGetFooterParams = [&Out](TCustomDBGridEh*, TGroupDataTreeNodeEh* Node,
                                              TGroupFooterParamsEh* Params, TGridDataGroupFooterColumnItemEh*) {
      if (Out.empty() || Out.back().Node != Node)
        Out.push_back({Node, {}});
      Out.back().Texts.push_back(Params->FText);
    };
    TImageCanvas Image(Grid->Width(), Grid->Height());
    EXPECT_NO_THROW(Grid->PaintTo(Image.Handle(), 0, 0));
    Grid->OnDataGroupGetFooterParams = nullptr;
    return Out;
  }
  // A painted footer row by the field of the column each text stood under.
  std::map<String, String> ByField(const TPaintedFooter& P)
  {
    std::map<String, String> Out;
    std::size_t K = 0;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      TColumnEh* C = Grid->Columns()->Columns(I);
      if (C->Visible())
        Out[C->FieldName()] = K < P.Texts.size() ? P.Texts[K++] : S("(not painted)");
    }
    return Out;
  }
  // The painted footer rows of the groups with key Key and footer Def.
  std::vector<std::map<String, String>> RowsOf(const std::vector<TPaintedFooter>& Painted, const QString& Key,
                                               TGridDataGroupFooterEh* Def)
  {
    std::vector<std::map<String, String>> Out;
    for (const TPaintedFooter& P : Painted)
      if (P.Node->DataGroupFooter() == Def && P.Node->Parent() && VarToStr(P.Node->Parent()->KeyValue()) == Key)
        Out.push_back(ByField(P));
    return Out;
  }
  std::vector<String> Faults;
};

// Group footers and column footers of every field class the driver gives,
// with and without display formats: the paints raise nothing and report
// nothing, each text is the value formatted from its own digits, and a
// group of one record shows in its footer what the cell shows.
TEST_F(DBGridEhGroupFooterPaintTest, FootersOfEveryFieldClassShowTheirExactValues)
{
  ExecAll({
    "drop table if exists grp_kinds",
    "create table grp_kinds (id int4 primary key, g varchar(4), n_i2 int2, n_i4 int4, n_i8 int8,"
    " n_w numeric(30,10), n_s numeric(12,2), n_n numeric, n_f float8, n_m money, d_d date, t_t time,"
    " t_z timestamptz, s_s varchar(20))",
    "insert into grp_kinds values"
    " (1, 'A', 12, 100000, 9007199254740993, 12345678901234567890.1234567890, 1.10, 0.5, 'Infinity', 12.34,"
    "  '2024-03-15', '08:30:00', '2024-03-15 12:00:00+00', 'альфа'),"
    " (2, 'A', 30, 23, 0, 0.0000000001, 2.25, 0.25, 1.5, 0.66, '2024-03-16', '09:45:10',"
    "  '2024-03-16 08:30:00+00', 'бета'),"
    " (3, 'B', -5, -7, -9007199254740993, 0.1234567891, -1.00, null, 'NaN', -1.00, '2023-01-02', '23:59:59',"
    "  '2023-01-02 00:00:00+00', 'гамма'),"
    " (4, 'C', 1, 1, 1, 1, 1, 1, '-Infinity', 1, '2022-02-02', '00:00:01', '2022-02-02 00:00:00+00', 'дельта')",
  });
  LoadTable("select * from grp_kinds order by id");
  const std::vector<const char*> Fields = {"g", "n_i2", "n_i4", "n_i8", "n_w", "n_s", "n_n",
                                           "n_f", "n_m", "d_d", "t_t", "t_z", "s_s"};
  ShowGridOf(Fields, {}, 1500, 400);
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
    Grid->Columns()->Columns(I)->SetWidth(110);
  Grid->SetFooterRowCount(1);
  Grid->SumList()->SetActive(true);
  TGridDataGroupFooterEh* F = AddFooter();
  for (const char* Sum : {"n_i2", "n_i4", "n_i8", "n_w", "n_s", "n_n", "n_f", "n_m"}) {
    ItemOf(F, Sum)->SetValueType(gfvSumEh);
    ColumnOf(Sum)->Footer()->SetValueType(fvtSum);
  }
  for (const char* Max : {"d_d", "t_t", "t_z", "s_s"})
    ItemOf(F, Max)->SetValueType(gfvMaxEh);
  GroupBy("g");
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();

  const String Th = FormatSettings.ThousandSeparator;
  const auto T = [&Th](const char* Text) { return QString::fromUtf8(Text).replace(u'_', Th); };
  struct TCase {
    const char* Group;
    const char* Field;
    const char* Format; // set on the column, then on the item
    String Shown;
  };
  const std::vector<TCase> Cases = {
    {"A", "n_i2", "", T("42")},
    {"A", "n_i2", "#,##0.00", T("42,00")},
    {"A", "n_i4", "#,##0", T("100_023")},
    {"A", "n_i8", "", T("9007199254740993")},
    {"A", "n_i8", "#,##0", T("9_007_199_254_740_993")},
    {"B", "n_i8", "#,##0", T("-9_007_199_254_740_993")},
    {"A", "n_w", "", T("12345678901234567890,1234567891")},
    {"A", "n_w", "0.0000000000", T("12345678901234567890,1234567891")},
    {"A", "n_w", "#,##0.00", T("12_345_678_901_234_567_890,12")},
    {"B", "n_w", "", T("0,1234567891")},
    {"A", "n_s", "", T("3,35")},
    {"A", "n_s", "0.000", T("3,350")},
    {"A", "n_n", "", T("0,75")},
    {"A", "n_f", "", T("Infinity")},
    {"A", "n_f", "0.00", T("Infinity")},
    {"B", "n_f", "", T("NaN")},
    {"C", "n_f", "0.00", T("-Infinity")},
    {"A", "n_m", "0.00", T("13,00")},
    {"A", "d_d", "yyyy-mm-dd", T("2024-03-16")},
    {"A", "t_t", "hh:nn:ss", T("09:45:10")},
    {"A", "t_z", "dd.mm.yyyy hh:nn", T("16.03.2024 08:30")},
    {"A", "s_s", "", T("бета")},
  };
  for (const bool OnItem : {false, true})
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Group) + " " + C.Field + " '" + C.Format + (OnItem ? "' on the item" : "' on the column"));
      TColumnEh* Column = ColumnOf(C.Field);
      Column->SetDisplayFormat(OnItem ? String() : QString::fromUtf8(C.Format));
      ItemOf(F, C.Field)->SetDisplayFormat(OnItem ? QString::fromUtf8(C.Format) : String());
      const auto Rows = RowsOf(PaintFooters(), QString::fromUtf8(C.Group), F);
      ASSERT_EQ(Rows.size(), 1u);
      EXPECT_EQ(Rows[0].at(S(C.Field)), C.Shown);
      Column->SetDisplayFormat(String());
      ItemOf(F, C.Field)->SetDisplayFormat(String());
    }

  // A group of one record: its footer shows what its cell shows, with the
  // format on the column or without one.
  for (const char* Field : Fields) {
    if (S(Field) == S("g"))
      continue;
    for (const char* Format : {"", "0.00", "dd.mm.yyyy hh:nn"}) {
      // A format is for numbers and moments.
      const bool Moment = Field[0] == 'd' || Field[0] == 't';
      if (*Format && (Field[0] == 's' || Moment != (Format[0] == 'd')))
        continue;
      SCOPED_TRACE(std::string(Field) + " '" + Format + "'");
      ColumnOf(Field)->SetDisplayFormat(QString::fromUtf8(Format));
      const auto Rows = RowsOf(PaintFooters(), S("C"), F);
      ASSERT_EQ(Rows.size(), 1u);
      ASSERT_TRUE(Table->Locate(S("id"), Variant(Integer(4)), {}));
      EXPECT_EQ(Rows[0].at(S(Field)), ColumnOf(Field)->DisplayText());
      ColumnOf(Field)->SetDisplayFormat(String());
    }
  }

  // The column footers total exactly too, past the Currency range.
  Grid->DataGrouping()->SetActive(false);
  Application->ProcessMessages();
  const std::vector<std::pair<const char*, String>> Totals = {
    {"n_i2", T("38")}, {"n_i4", T("100017")}, {"n_i8", T("1")}, {"n_w", T("12345678901234567891,2469135782")},
    {"n_s", T("3,35")}, {"n_f", T("NaN")},
  };
  for (const auto& [Field, Shown] : Totals) {
    SCOPED_TRACE(Field);
    EXPECT_EQ(Grid->GetFooterValue(0, ColumnOf(Field)), Shown);
  }
  Grid->Invalidate();
  EXPECT_NO_THROW(Grid->Repaint());
  Application->ProcessMessages();
  EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
}

// Every total the grid shows over the same rows against the server's sum
// and average of them: column footers and the footers of each group, for
// int8, numeric(30,10), float8, numeric(12,2) and money, with sums past
// Int64 and past the Currency range, under the column's format and without
// one. Rebuilt columns keep the group totals.
TEST_F(DBGridEhGroupFooterPaintTest, EveryTotalEqualsTheServersSumAndAverage)
{
  ExecAll({
    "drop table if exists tot_kinds",
    "create table tot_kinds (id int4 primary key, g varchar(4), n_i8 int8, n_w numeric(30,10), n_f float8,"
    " n_s numeric(12,2), n_m money)",
    "insert into tot_kinds values"
    " (1, 'A', 9223372036854775807, 12345678901234567890.1234567891, 0.00004, 0.01, 12.34),"
    " (2, 'A', 1, 0.0000000001, 0.00004, 1234567890.12, 0.66),"
    " (3, 'A', 9007199254740993, 0.00004, 0.00004, 2.25, 900000000000000.00),"
    " (4, 'B', -7, 0.1234567891, 0.1, -1.00, 900000000000000.00),"
    " (5, 'B', null, null, null, null, null),"
    " (6, 'B', 3, 600000000000000, 0.2, 5.5, -0.01)",
    // Enough rows past the Currency range for numeric(12,2) too.
    "insert into tot_kinds select g, 'C', 1000000000000000000, 600000000000000.0000000001, g * 0.00001,"
    " 9999999999.99, 100000000000.00 from generate_series(7, 92306) g",
  });
  LoadTable("select * from tot_kinds order by id");
  const std::vector<const char*> Numbers = {"n_i8", "n_w", "n_f", "n_s", "n_m"};
  ShowGridOf({"g", "n_i8", "n_w", "n_f", "n_s", "n_m"}, {}, 900, 400);
  Grid->SetFooterRowCount(2);
  TGridDataGroupFooterEh* Sums = AddFooter();
  TGridDataGroupFooterEh* Averages = AddFooter();
  for (const char* N : Numbers) {
    ColumnOf(N)->SetWidth(160);
    ColumnOf(N)->Footers()->Add()->SetValueType(fvtSum);
    ColumnOf(N)->Footers()->Add()->SetValueType(fvtAvg);
    ItemOf(Sums, N)->SetValueType(gfvSumEh);
    ItemOf(Averages, N)->SetValueType(gfvAvgEh);
  }
  Grid->SumList()->SetActive(true);
  GroupBy("g");
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();

  // The server's sum and average of a column over a group (none: all rows),
  // as exact values; a float as the double the server gives. Money reaches
  // the client as a float (the driver's type for it), so it is totalled as
  // the server totals those floats.
  testsupport::OdbcSession Server;
  const auto ServerValue = [&](const char* Field, bool Average, const char* Group) {
    const std::string Column = std::string(Field) == "n_m" ? "n_m::numeric::float8" : Field;
    const bool Float = std::string(Field) == "n_f" || std::string(Field) == "n_m";
    const std::string Of = Average ? (Float ? "avg(" + Column + ")"
                                            : "round(sum(" + Column + ") * 1.00000000000000000000 / count(" + Column +
                                                "), 10)")
                                   : "sum(" + Column + ")";
    const std::string Where = Group ? std::string(" where g = '") + Group + "'" : std::string();
    const QString Text = QString::fromStdString(*Server.Scalar("select (" + Of + ")::text from tot_kinds" + Where));
    return Float ? Variant(Text.toDouble()) : VarFMTBcdCreate(Text);
  };
  // What a group's footer shows for a field, and the total it holds.
  const auto GroupFooterNode = [&](TGridDataGroupFooterEh* Def, const char* Group) -> TGroupDataTreeNodeEh* {
    for (Integer I = 0; I < Tree()->Root()->Count(); ++I) {
      TGroupDataTreeNodeEh* Node = Tree()->Root()->Items(I);
      if (VarToStr(Node->KeyValue()) != S(Group))
        continue;
      for (Integer F = 0; F < Node->FooterItemCount(); ++F)
        if (Node->GetFooterItem(F)->DataGroupFooter() == Def)
          return Node->GetFooterItem(F);
    }
    return nullptr;
  };
  const auto GroupText = [&](TGridDataGroupFooterEh* Def, const char* Group, const char* Field) {
    TGroupDataTreeNodeEh* Node = GroupFooterNode(Def, Group);
    return Node ? ItemOf(Def, Field)->ConvertToDisplayText(ItemOf(Def, Field)->AggrValue(Node)) : S("(no footer)");
  };
  const auto GroupValue = [&](TGridDataGroupFooterEh* Def, const char* Group, const char* Field) {
    TGroupDataTreeNodeEh* Node = GroupFooterNode(Def, Group);
    return Node ? ItemOf(Def, Field)->AggrValue(Node) : Variant();
  };
  // A total against the server's, as values: a sum of decimals exactly, an
  // average of them to the server's ten places (ours may carry more), a
  // float to the last bits that the order of adding the rows changes.
  const auto Differs = [](const Variant& Ours, const Variant& Server, bool Float, bool Average) -> std::string {
    const std::string Text = VarToStr(Ours).toStdString() + " against the server's " + VarToStr(Server).toStdString();
    if (VarIsNull(Ours) || VarIsEmpty(Ours))
      return VarIsNull(Server) ? std::string() : Text;
    if (Float) {
      const double A = Ours.AsDouble(), B = Server.AsDouble();
      return std::fabs(A - B) <= 1e-12 * std::max(1.0, std::fabs(B)) ? std::string() : Text;
    }
    if (!Average)
      return VarCompareValue(Ours, Server) == vrEqual ? std::string() : Text;
    Variant Gap = Ours - Server;
    if (VarCompareValue(Gap, VarFMTBcdCreate(S("0"))) == vrLessThan)
      Gap = -Gap;
    return VarCompareValue(Gap, VarFMTBcdCreate(S("0.00000000005"))) != vrGreaterThan ? std::string() : Text;
  };

  for (const char* N : Numbers) {
    SCOPED_TRACE(N);
    TColumnEh* Column = ColumnOf(N);
    const bool Float = std::string(N) == "n_f" || std::string(N) == "n_m";
    EXPECT_EQ(Differs(Column->Footers()->Items(0)->SumValue(), ServerValue(N, false, nullptr), Float, false), "")
      << "column footer sum";
    EXPECT_EQ(Differs(Column->Footers()->Items(1)->SumValue(), ServerValue(N, true, nullptr), Float, true), "")
      << "column footer average";
    for (const char* Group : {"A", "B", "C"}) {
      EXPECT_EQ(Differs(GroupValue(Sums, Group, N), ServerValue(N, false, Group), Float, false), "")
        << "sum of group " << Group;
      EXPECT_EQ(Differs(GroupValue(Averages, Group, N), ServerValue(N, true, Group), Float, true), "")
        << "average of group " << Group;
    }
  }
  // The same rows give the same text wherever they are totalled.
  TDataSet* Rows = Table.get();
  Rows->SetFilter(S("g = 'A'"));
  Rows->SetFilteredValue(true);
  Application->ProcessMessages();
  for (const char* N : Numbers) {
    SCOPED_TRACE(N);
    ColumnOf(N)->SetDisplayFormat(S("#,##0.0000000000"));
    EXPECT_EQ(Grid->GetFooterValue(0, ColumnOf(N)), GroupText(Sums, "A", N));
    ColumnOf(N)->SetDisplayFormat(String());
  }
  const String Th = FormatSettings.ThousandSeparator;
  EXPECT_EQ(GroupText(Sums, "A", "n_i8"), S("9232379236109516801")) << "past Int64";
  EXPECT_EQ(Grid->GetFooterValue(0, ColumnOf("n_i8")), S("9232379236109516801"));
  EXPECT_EQ(GroupText(Sums, "A", "n_w"), S("12345678901234567890,1234967892"));
  EXPECT_EQ(Grid->GetFooterValue(0, ColumnOf("n_w")), S("12345678901234567890,1234967892"));
  EXPECT_EQ(GroupText(Averages, "A", "n_f"), S("4E-5")) << "a small average is no 0";
  Rows->SetFilteredValue(false);
  Application->ProcessMessages();

  // Columns made again for the same fields keep the group totals.
  const String Before = GroupText(Sums, "C", "n_s");
  ASSERT_NE(Before, String());
  Grid->Columns()->RebuildColumns();
  Application->ProcessMessages();
  ASSERT_NE(ColumnOf("n_s"), nullptr);
  EXPECT_EQ(GroupText(Sums, "C", "n_s"), Before);
  EXPECT_EQ(Differs(GroupValue(Averages, "B", "n_i8"), ServerValue("n_i8", true, "B"), false, true), "");
  EXPECT_EQ(GroupText(Averages, "B", "n_i8"), S("-2")) << "(-7 + 3) / 2, the null not counted";
  EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
  ExecAll({"drop table if exists tot_kinds"});
}

// A handler that raises in every paint: the other cells are painted, the
// paint itself raises nothing, and the fault is reported once, after the
// paint, however often the grid repaints.
TEST_F(DBGridEhGroupFooterPaintTest, AFaultInAPaintIsReportedOnceAfterIt)
{
  LoadTable();
  ShowGrid();
  Integer Drawn = 0;
  TColumnEh* Year = ColumnOf("n_year");
  Grid->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* Column, TGridDrawState) {
    if (Column == Year)
      throw Exception(S("сбой обработчика"));
    ++Drawn;
  };
  for (Integer I = 0; I < 3; ++I) {
    const std::size_t Before = Faults.size();
    Grid->Invalidate();
    EXPECT_NO_THROW(Grid->Repaint());
    EXPECT_EQ(Faults.size(), Before) << "not inside the paint";
    Application->ProcessMessages();
  }
  EXPECT_GT(Drawn, 20) << "the other cells";
  EXPECT_EQ(Faults, std::vector<String>{S("сбой обработчика")});
  Grid->OnDrawColumnCell = nullptr;
}

// Totals stay under their own columns whatever moves, inserts, deletes or
// clears the columns, with grouping on or off, for the grouping's footers
// and for a level's own: every painted footer row reads as before the change.
TEST_F(DBGridEhGroupFooterPaintTest, GroupFootersFollowTheirColumns)
{
  struct TCase {
    const char* Name;
    bool GroupingOff; // the columns change while grouping is off
    std::function<void()> Change;
  };
  const std::vector<TCase> Cases = {
    {"moved", false, [this] { ColumnOf("n_qty")->SetIndex(0); }},
    {"moved, grouping off", true, [this] { ColumnOf("n_qty")->SetIndex(0); }},
    {"moved in an update", false, [this] {
       Grid->Columns()->BeginUpdate();
       ColumnOf("id")->SetIndex(0);
       ColumnOf("n_qty")->SetIndex(1);
       Grid->Columns()->EndUpdate();
     }},
    {"inserted", false, [this] { Grid->Columns()->Add()->SetIndex(0); }},
    {"inserted, grouping off", true, [this] { Grid->Columns()->Add()->SetIndex(0); }},
    {"deleted", false, [this] { Grid->Columns()->Delete(ColumnOf("b_paid")->Index()); }},
    {"deleted, grouping off", true,
     [this] { Grid->Columns()->Delete(ColumnOf("b_paid")->Index()); }},
  };
  for (const bool LevelOwn : {false, true})
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (LevelOwn ? ", the level's own footer" : ", the grouping's footer"));
      LoadTable("select id, s_region, n_year, n_qty, b_paid from grp_sale where id <= 12 order by id");
      ShowGrid(700, 560);
      TDBGridEhDataGroupLevelEh* Level = GroupBy("s_region");
      TGridDataGroupFooterEh* F = nullptr;
      if (LevelOwn) {
        Level->SetParentFooters(false);
        F = Level->Footers()->Add();
        F->SetVisible(true);
      } else {
        F = AddFooter();
      }
      const auto Item = [&](const char* Field) {
        return F->ColumnItem(F->ColumnItems()->ItemIndexByColumn(ColumnOf(Field)));
      };
      Item("n_qty")->SetValueType(gfvSumEh);
      Item("id")->SetValueType(gfvCountEh);
      Grid->DataGrouping()->SetDefaultStateExpanded(true);
      Grid->DataGrouping()->SetActive(true);
      Application->ProcessMessages();
      const auto Before = RowsOf(PaintFooters(), S("Север"), F);
      ASSERT_EQ(Before.size(), 1u);
      ASSERT_FALSE(Before[0].at(S("n_qty")).isEmpty());
      ASSERT_EQ(Before[0].at(S("n_year")), String());

      if (C.GroupingOff)
        Grid->DataGrouping()->SetActive(false);
      C.Change();
      Grid->DataGrouping()->SetActive(true);
      Application->ProcessMessages();
      const auto After = RowsOf(PaintFooters(), S("Север"), F);
      ASSERT_EQ(After.size(), 1u);
      for (const auto& [Field, Text] : After[0]) {
        SCOPED_TRACE(Field.toStdString());
        EXPECT_EQ(Text, Before[0].count(Field) ? Before[0].at(Field) : String());
      }
      Source->SetDataSet(nullptr);
      delete Form;
      Form = nullptr;
    }
}

// Columns cleared and made anew: every footer, a level's own included, has
// an item for each new column, and a total set on one is painted under it.
TEST_F(DBGridEhGroupFooterPaintTest, FootersGetItemsForColumnsMadeAfterAClear)
{
  LoadTable("select id, s_region, n_year, n_qty, b_paid from grp_sale where id <= 12 order by id");
  ShowGrid(700, 560);
  TDBGridEhDataGroupLevelEh* Level = GroupBy("s_region");
  Level->SetParentFooters(false);
  TGridDataGroupFooterEh* LevelFooter = Level->Footers()->Add();
  LevelFooter->SetVisible(true);
  TGridDataGroupFooterEh* Shared = AddFooter();
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();

  Grid->Columns()->Clear();
  for (const char* Field : {"n_qty", "s_region", "id"}) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(S(Field));
    C->SetWidth(100);
  }
  Level->SetColumn(ColumnOf("s_region"));
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  for (TGridDataGroupFooterEh* F : {LevelFooter, Shared}) {
    ASSERT_EQ(F->ColumnItems()->Count(), 3);
    for (Integer I = 0; I < 3; ++I)
      EXPECT_EQ(F->ColumnItem(I)->Column(), Grid->Columns()->Columns(I));
  }
  const Integer At = LevelFooter->ColumnItems()->ItemIndexByColumn(ColumnOf("n_qty"));
  ASSERT_GE(At, 0);
  LevelFooter->ColumnItem(At)->SetValueType(gfvSumEh);
  Application->ProcessMessages();
  const auto Rows = RowsOf(PaintFooters(), S("Север"), LevelFooter);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_FALSE(Rows[0].at(S("n_qty")).isEmpty());
  EXPECT_EQ(Rows[0].at(S("id")), String());
}

TEST_F(DBGridEhGroupRowsTest, GroupedColumnFreedAnyWayUnbindsItsLevel)
{
  struct TCase {
    const char* Name;
    std::function<void(TDBGridEh*, TColumnEh*)> Free;
  };
  const std::vector<TCase> Cases = {
    {"freed", [](TDBGridEh*, TColumnEh* C) { delete C; }},
    {"deleted from the columns", [](TDBGridEh* G, TColumnEh* C) { G->Columns()->Delete(C->Index()); }},
    {"columns cleared", [](TDBGridEh* G, TColumnEh*) { G->Columns()->Clear(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ShowGrouped(true);
    TDBGridEhDataGroupLevelEh* Region = Grid->DataGrouping()->ActiveLevel(0);
    ASSERT_EQ(Region->Column(), ColumnOf("s_region"));
    C.Free(Grid, ColumnOf("s_region"));
    EXPECT_EQ(Region->Column(), nullptr);
    for (Integer I = 0; I < Grid->DataGrouping()->ActiveGroupLevelsCount(); ++I)
      EXPECT_NE(Grid->DataGrouping()->ActiveLevel(I), Region) << "the level groups no more";
    Grid->Invalidate();
    Grid->Repaint();
    Press(Qt::Key_Down);
    Application->ProcessMessages();
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// A column a group footer sums goes, whichever way and before or after a
// paint: the footer lets it go, the other totals stay, paints and posts run on.
TEST_F(DBGridEhGroupRowsTest, SummedColumnFreedAnyWayLeavesTheGroupFooter)
{
  struct TCase {
    const char* Name;
    std::function<void(TDBGridEh*, TColumnEh*)> Free;
    bool PostFirst;
  };
  const std::vector<TCase> Cases = {
    {"freed", [](TDBGridEh*, TColumnEh* C) { delete C; }, false},
    {"freed in an update", [](TDBGridEh* G, TColumnEh* C) {
       G->Columns()->BeginUpdate();
       delete C;
       G->Columns()->EndUpdate();
     }, false},
    {"deleted from the columns", [](TDBGridEh* G, TColumnEh* C) { G->Columns()->Delete(C->Index()); }, false},
    {"deleted, then a record posted", [](TDBGridEh* G, TColumnEh* C) { G->Columns()->Delete(C->Index()); }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    LoadTable();
    ShowGrid();
    TGridDataGroupFooterEh* F = AddFooter();
    ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
    ItemOf(F, "id")->SetValueType(gfvCountEh);
    GroupBy("s_region");
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    Application->ProcessMessages();
    TColumnEh* Qty = ColumnOf("n_qty");
    C.Free(Grid, Qty);
    for (Integer I = 0; I < F->ColumnItems()->Count(); ++I)
      EXPECT_NE(F->ColumnItem(I)->Column(), Qty) << "no item keeps the freed column";
    if (C.PostFirst) {
      Table->Edit();
      Table->FieldByName(S("n_year"))->SetAsInteger(2024);
      Table->Post();
    }
    Grid->Invalidate();
    Grid->Repaint();
    Application->ProcessMessages();
    ASSERT_NE(ColumnOf("id"), nullptr);
    const Integer IdItem = F->ColumnItems()->ItemIndexByColumn(ColumnOf("id"));
    ASSERT_GE(IdItem, 0) << "the count stays";
    EXPECT_EQ(F->ColumnItem(IdItem)->ValueType(), gfvCountEh);
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// The source switched from one open memory table to another: the groups and
// their sums are the new table's, not made through the old table's fields.
TEST_F(DBGridEhGroupRowsTest, SourceSwitchedToAnotherTableGroupsItsRows)
{
  LoadTable();
  ShowGrid();
  TGridDataGroupFooterEh* F = AddFooter();
  ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
  GroupBy("s_region");
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  TMemTableEh Other(nullptr);
  Other.FieldDefs()->Assign(Table->FieldDefs());
  Other.CreateDataSet();
  Other.LoadFromDataSet(Table.get(), -1, lmCopy, false);
  std::map<String, double> Sums;
  Integer N = 0;
  for (Other.First(); !Other.Eof(); Other.Next(), ++N) {
    Other.Edit();
    Other.FieldByName(S("s_region"))->SetAsString(N % 2 ? S("Odd") : S("Even"));
    Other.FieldByName(S("n_qty"))->SetAsFloat(N + 1);
    Other.Post();
    Sums[Other.FieldByName(S("s_region"))->AsString()] += N + 1;
  }
  Source->SetDataSet(&Other);
  Grid->Invalidate();
  Grid->Repaint();
  Application->ProcessMessages();
  ASSERT_EQ(Tree()->Root()->Count(), Integer(Sums.size()));
  const Integer Qty = F->ColumnItems()->ItemIndexByColumn(ColumnOf("n_qty"));
  ASSERT_GE(Qty, 0);
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I) {
    TGroupDataTreeNodeEh* Group = Tree()->Root()->Items(I);
    const String Key = VarToStr(Group->KeyValue());
    ASSERT_TRUE(Sums.count(Key)) << Key.toStdString();
    EXPECT_EQ(F->ColumnItem(Qty)->AggrValue(Group->GetFooterItem(0)).AsDouble(), Sums[Key]) << Key.toStdString();
  }
  Source->SetDataSet(nullptr);
  delete Form;
  Form = nullptr;
}

// A handler drawing the standard content of a column that hides duplicates
// compares each painted record with the painted row above it, not with the
// current record's neighbour: in blocks of six ids sorted by year, runs of
// equal years show their year once (once per group when grouped by payment),
// the top row always, wherever the current record stands and the rows
// scrolled.
TEST_F(DBGridEhGroupRowsTest, DefaultDrawnDuplicatesCompareThePaintedRow)
{
  struct Case {
    bool Grouped;
    Integer Steps; // rows the current one lies below the first
    bool ByDataset = false; // moved by the dataset, not by keys
  };
  for (const Case& K : {Case{false, 5}, Case{false, 40}, Case{true, 0}, Case{true, 5}, Case{true, 40},
                        Case{false, 5, true}, Case{true, 5, true}, Case{true, 50, true}}) {
    SCOPED_TRACE(std::string(K.Grouped ? "grouped" : "plain") + ", current " + std::to_string(K.Steps) +
                 (K.ByDataset ? " by the dataset" : " by keys"));
    LoadTable("select id, s_region, n_year, n_qty, b_paid from grp_sale order by id / 6, n_year, id");
    ShowGrid(560, 420);
    TColumnEh* Year = ColumnOf("n_year");
    Year->SetHideDuplicates(true);
    Grid->OnDrawColumnCell = [&](TObject*, const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                 TGridDrawState State) {
      if (Column != Year)
        return;
      Grid->Canvas()->Brush()->SetColor(clYellow);
      Grid->Canvas()->Font()->SetColor(clBlack);
      Grid->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    };
    if (K.Grouped) {
      GroupBy("b_paid");
      Grid->DataGrouping()->SetDefaultStateExpanded(true);
      Grid->DataGrouping()->SetActive(true);
    }
    Application->ProcessMessages();
    Grid->SetFocus();
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (Integer I = 0; I < K.Steps; ++I)
      if (K.ByDataset)
        Table->Next();
      else
        Press(Qt::Key_Down);
    Application->ProcessMessages();
    const QImage Shot = Snapshot();
    // Each painted record's year and whether the row above is a record.
    const auto YearOf = [&](Integer Row) {
      Integer Result = 0;
      Grid->InstantReadEnterRow(Row);
      Result = Table->FieldByName(S("n_year"))->AsInteger();
      Grid->InstantReadLeaveRow();
      return Result;
    };
    const auto IsRecord = [&](Integer Row) {
      return !K.Grouped || Tree()->FlatVisibleItem(Row)->NodeType() == dntDataSetRecordEh;
    };
    std::string Want, Got;
    const Integer First = Grid->TopRow() - Top();
    if (K.Steps >= 40) {
      EXPECT_GT(First, 0) << "the rows scrolled to the current one";
    }
    const Integer Rows = std::min(First + Grid->VisibleRowCount(), Grid->InstantReadRecordCount());
    for (Integer Row = First; Row < Rows; ++Row) {
      if (!IsRecord(Row)) {
        Want += '|';
        Got += '|';
        continue;
      }
      const bool Hidden = Row > First && IsRecord(Row - 1) && YearOf(Row - 1) == YearOf(Row);
      Want += Hidden ? '-' : 'Y';
      const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(Year->Index()), Row + Top());
      Integer Ink = 0;
      for (Integer X = R.Left + 2; X < R.Right - 2; ++X)
        for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
          Ink += qGray(Shot.pixel(X, Y)) < 100 ? 1 : 0;
      Got += Ink > 0 ? 'Y' : '-';
    }
    EXPECT_EQ(Got, Want);
    EXPECT_NE(Want.find('-'), std::string::npos) << "some years repeat";
    EXPECT_GT(std::count(Want.begin(), Want.end(), 'Y'), 1) << "some years show";
    Grid->OnDrawColumnCell = nullptr;
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// Each visible group footer knows the height of its rows, its line
// included, as the grid lays them out: with the text's height, or with the
// footer parameters' lines and height.
TEST_F(DBGridEhGroupRowsTest, GroupFooterRowsKeepTheirMeasuredHeight)
{
  LoadTable();
  ShowGrid();
  GroupBy("s_region");
  TGridDataGroupFooterEh* F = AddFooter();
  ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  const auto FooterRowHeight = [&] {
    for (Integer I = 0; I < Tree()->FlatVisibleCount(); ++I)
      if (Tree()->FlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh)
        return Grid->RowHeights(Top() + I);
    return -1;
  };
  for (Integer Lines : {0, 3}) {
    SCOPED_TRACE(Lines);
    Grid->FooterParams()->SetRowLines(Lines);
    Application->ProcessMessages();
    const Integer Height = FooterRowHeight();
    ASSERT_GT(Height, 0);
    EXPECT_EQ(F->FAutoCalcHeight, Height);
    if (Lines == 3) {
      EXPECT_GT(Height, 2 * Grid->GetDefaultRowHeight()) << "three lines";
    }
  }
}

// Rows scrolled by the keys tell the form; a move inside the shown rows
// does not.
TEST_F(DBGridEhGroupRowsTest, ScrolledRowsTellTheForm)
{
  LoadTable();
  ShowGrid(560, 300);
  Integer Told = 0;
  Grid->OnTopLeftChanged = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Grid);
    ++Told;
  };
  Grid->SetFocus();
  Press(Qt::Key_Down);
  EXPECT_EQ(Told, 0);
  const Integer Top = Grid->TopRow();
  Press(Qt::Key_End, Qt::ControlModifier);
  EXPECT_NE(Grid->TopRow(), Top);
  EXPECT_GT(Told, 0);
  Grid->OnTopLeftChanged = nullptr;
}

// The column has its say in its level's key and key text before the
// level's own handlers.
TEST_F(DBGridEhGroupRowsTest, ColumnHandlersShapeTheGroupKeyAndItsText)
{
  LoadTable();
  ShowGrid();
  TColumnEh* Region = ColumnOf("s_region");
  std::vector<std::string> Order;
  Region->OnGroupGetKeyValue = [&](TCustomDBGridEh*, TColumnEh* C, Variant& Key) {
    EXPECT_EQ(C, Region);
    Order.push_back("column");
    Key = Variant(S("Все"));
  };
  Region->OnGroupGetKeyValueAsText = [](TCustomDBGridEh*, TGroupDataTreeNodeEh*, const Variant&, String& Text) {
    Text = S("Все регионы");
  };
  TDBGridEhDataGroupLevelEh* Level = GroupBy("s_region");
  Level->OnGetKeyValue = [&](TCustomDBGridEh*, TDBGridEhDataGroupLevelEh*, Variant& Key) {
    Order.push_back("level");
    EXPECT_EQ(VarToStr(Key), S("Все")) << "the level sees what the column made";
  };
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  ASSERT_EQ(Tree()->Root()->Count(), 1) << "every record under the one key the column gives";
  TGroupDataTreeNodeEh* Group = Tree()->Root()->GetDataItem(0);
  EXPECT_TRUE(Level->GetGroupRowText(Group).contains(S("Все регионы")));
  ASSERT_GE(Order.size(), 2u);
  EXPECT_EQ(Order[0], "column");
  EXPECT_EQ(Order[1], "level");
}

// Up and Down go over group rows; Right and Left open and close the
// current group; the keypad's * + - toggle, open and close it, and with
// Ctrl every group of its level.
TEST_F(DBGridEhGroupRowsTest, KeysMoveOverGroupRowsAndFoldThem)
{
  ShowGrouped();
  ASSERT_EQ(Tree()->FlatVisibleCount(), 5) << "five regions, collapsed";
  EXPECT_EQ(Grid->Row(), Top());
  EXPECT_TRUE(Current()->KeyValue().IsNull()) << "the group without a region comes first";
  Press(Qt::Key_Down);
  EXPECT_EQ(CurrentKey(), S("Восток"));
  EXPECT_EQ(Grid->Row(), Top() + 1);
  TGroupDataTreeNodeEh* East = Current();
  Press(Qt::Key_Right);
  EXPECT_TRUE(East->Expanded());
  EXPECT_EQ(Tree()->FlatVisibleCount(), 5 + 3);
  Press(Qt::Key_Down);
  EXPECT_EQ(Current()->Level(), 2);
  EXPECT_EQ(CurrentKey(), S("2023"));
  Press(Qt::Key_Right);
  Press(Qt::Key_Down);
  ASSERT_EQ(Current()->NodeType(), dntDataSetRecordEh);
  // The dataset stands on the record the grid shows.
  Table->InstantReadEnter(Current()->DataSetRecordViewNo());
  const Integer Shown = Table->FieldByName(S("id"))->AsInteger();
  Table->InstantReadLeave();
  EXPECT_EQ(CurrentId(), Shown);
  EXPECT_EQ(Table->FieldByName(S("s_region"))->AsString(), S("Восток"));
  // Back to the region's row, which Left closes.
  Press(Qt::Key_Up);
  Press(Qt::Key_Up);
  EXPECT_EQ(Current(), East);
  Press(Qt::Key_Left);
  EXPECT_FALSE(East->Expanded());
  EXPECT_EQ(Tree()->FlatVisibleCount(), 5);
  // The keypad.
  Press(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_TRUE(East->Expanded());
  Press(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_FALSE(East->Expanded());
  Press(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_TRUE(East->Expanded());
  // Ctrl+* on an open group closes its whole level, and opens it again.
  Press(Qt::Key_Asterisk, Qt::KeypadModifier | Qt::ControlModifier);
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I)
    EXPECT_FALSE(Tree()->Root()->GetDataItem(I)->Expanded());
  Press(Qt::Key_Asterisk, Qt::KeypadModifier | Qt::ControlModifier);
  // Every region open; the east's first year stayed open inside.
  Integer Rows = 0;
  for (Integer I = 0; I < Tree()->Root()->Count(); ++I) {
    TGroupDataTreeNodeEh* Region = Tree()->Root()->GetDataItem(I);
    EXPECT_TRUE(Region->Expanded());
    Rows += 1 + Region->Count();
    for (Integer Y = 0; Y < Region->Count(); ++Y)
      Rows += Region->GetDataItem(Y)->Expanded() ? Region->GetDataItem(Y)->Count() : 0;
  }
  EXPECT_EQ(Tree()->FlatVisibleCount(), Rows);
  EXPECT_EQ(Current(), East) << "the current group stays current";
  EXPECT_EQ(Grid->RowCount() - Top(), Tree()->FlatVisibleCount());
}

// Down on the last record of the last group adds a record to that group
// with the group's own values; it never makes a key up, and without the
// right to add it stays.
TEST_F(DBGridEhGroupRowsTest, DownAtTheEndAddsToTheLastGroupWithItsOwnKey)
{
  ShowGrouped(true);
  const Integer Records = Table->RecordCount();
  Press(Qt::Key_End, Qt::ControlModifier);
  ASSERT_EQ(Current()->NodeType(), dntDataSetRecordEh);
  TGroupDataTreeNodeEh* LastGroup = Current()->Parent();
  EXPECT_EQ(VarToStr(LastGroup->KeyValue()), S("2025"));
  EXPECT_EQ(VarToStr(LastGroup->Parent()->KeyValue()), S("Юг"));

  // Without editing: nothing is added, the row stays.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing});
  const Integer Row = Grid->Row();
  Press(Qt::Key_Down);
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->RecordCount(), Records);
  EXPECT_EQ(Grid->Row(), Row);

  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
  Press(Qt::Key_Down);
  ASSERT_EQ(Table->State(), dsInsert);
  EXPECT_EQ(Table->FieldByName(S("s_region"))->AsString(), S("Юг"));
  EXPECT_EQ(Table->FieldByName(S("n_year"))->AsInteger(), 2025) << "the group's year, not one more";
  Table->FieldByName(S("id"))->SetAsInteger(500);
  Table->FieldByName(S("n_qty"))->SetAsFloat(1.5);
  Table->Post();
  Application->ProcessMessages();
  EXPECT_EQ(Table->RecordCount(), Records + 1);
  TGroupDataTreeNodeEh* Added = Tree()->GetNodeByRecordViewNo(Table->RecNo() - 1);
  ASSERT_TRUE(Added);
  EXPECT_EQ(Added->Parent(), LastGroup) << "the record joined the last group";
  EXPECT_EQ(Current(), Added);
}

// Insert on a group row of the deepest level adds a record to that group.
TEST_F(DBGridEhGroupRowsTest, InsertOnAGroupRowAddsToThatGroup)
{
  ShowGrouped();
  Press(Qt::Key_Down, Qt::NoModifier);
  Press(Qt::Key_Down);
  Press(Qt::Key_Down);
  ASSERT_EQ(CurrentKey(), S("Север"));
  Press(Qt::Key_Insert);
  EXPECT_EQ(Table->State(), dsBrowse) << "a group of an outer level takes no record";
  Press(Qt::Key_Right);
  Press(Qt::Key_Down);
  ASSERT_EQ(CurrentKey(), S("2023"));
  Press(Qt::Key_Insert);
  ASSERT_EQ(Table->State(), dsInsert);
  EXPECT_EQ(Table->FieldByName(S("s_region"))->AsString(), S("Север"));
  EXPECT_EQ(Table->FieldByName(S("n_year"))->AsInteger(), 2023);
  Table->Cancel();
  Application->ProcessMessages();
  EXPECT_EQ(Table->RecordCount(), 120);
}

// A click on a group's sign opens or closes it; a click elsewhere on the
// row only makes it current; a double click toggles it.
TEST_F(DBGridEhGroupRowsTest, ClicksOnGroupRows)
{
  ShowGrouped();
  TGroupDataTreeNodeEh* North = Tree()->FlatVisibleItem(3);
  ASSERT_EQ(VarToStr(North->KeyValue()), S("Север"));
  Click(RowPoint(3, 120));
  EXPECT_EQ(Current(), North);
  EXPECT_FALSE(North->Expanded());
  Click(SignPoint(3));
  EXPECT_TRUE(North->Expanded());
  EXPECT_EQ(Tree()->FlatVisibleCount(), 8);
  // A year of the north: its sign sits one level further in.
  TGroupDataTreeNodeEh* Year = Tree()->FlatVisibleItem(4);
  Click(SignPoint(4));
  EXPECT_TRUE(Year->Expanded());
  EXPECT_EQ(Current(), Year);
  // A record row under it: the dataset goes there.
  Click(RowPoint(5, 150));
  ASSERT_EQ(Current()->NodeType(), dntDataSetRecordEh);
  EXPECT_EQ(Table->FieldByName(S("s_region"))->AsString(), S("Север"));
  Click(SignPoint(3));
  EXPECT_FALSE(North->Expanded());
  EXPECT_EQ(Current(), North) << "closing the group of the current record makes the group current";
  SendGridMouse(Grid, QEvent::MouseButtonDblClick, RowPoint(3, 150), Qt::LeftButton, Qt::LeftButton);
  Application->ProcessMessages();
  EXPECT_TRUE(North->Expanded());
}

// Titles dragged into the panel group by their columns, boxes dragged
// along the panel reorder the levels, a box dropped on its own place
// changes nothing.
TEST_F(DBGridEhGroupRowsTest, TitlesAndBoxesDraggedInTheGroupingPanel)
{
  LoadTable();
  ShowGrid(620);
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Grid->DataGrouping()->SetActive(true);
  Grid->LayoutGroupPanel();
  Application->ProcessMessages();
  const Integer Panel = Grid->GroupPanelHeight();
  ASSERT_GT(Panel, 10);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Panel);
  EXPECT_FALSE(Grid->IsGroupingWorks()) << "no level yet";

  const TPoint Region = TitlePoint("s_region");
  Drag(Region, {TPoint(Region.X + 10, Region.Y), TPoint(Region.X + 10, Panel / 2)});
  ASSERT_EQ(LevelFields(), (std::vector<String>{S("s_region")}));
  EXPECT_TRUE(Grid->IsGroupingWorks());
  EXPECT_FALSE(ColumnOf("s_region")->Visible()) << "the grouped column hides";
  EXPECT_EQ(Tree()->FlatVisibleCount(), 5);
  EXPECT_GT(Grid->GroupPanelHeight(), Panel) << "a box stands in the panel now";
  // The keys walk into a group opened by its sign and back out.
  Click(SignPoint(3));
  ASSERT_TRUE(Tree()->FlatVisibleItem(3)->Expanded());
  Press(Qt::Key_Down);
  ASSERT_EQ(Current()->NodeType(), dntDataSetRecordEh);
  {
    // The year, now first and right-aligned, ends at the column's right edge.
    const QImage Shot = Snapshot();
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset() + 1, 5 + Top());
    Integer Ink = 0;
    for (Integer X = R.Right - 30; X < R.Right - 2; ++X)
      for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
        Ink += qGray(Shot.pixel(X, Y)) < 100 ? 1 : 0;
    EXPECT_GT(Ink, 10) << "the year is written at the right of the first shown column";
  }
  Press(Qt::Key_Up);
  EXPECT_EQ(Current(), Tree()->FlatVisibleItem(3));
  Click(SignPoint(3));

  const TPoint Year = TitlePoint("n_year");
  const TRect First = Grid->DataGrouping()->ActiveGroupLevels(0)->FGroupPanelRect;
  Drag(Year, {TPoint(Year.X + 10, Year.Y), TPoint(First.Right + 20, Grid->GroupPanelHeight() / 2)});
  ASSERT_EQ(LevelFields(), (std::vector<String>{S("s_region"), S("n_year")}));

  // The year's box onto its own place: nothing changes.
  const TPoint YearBox = BoxPoint(1);
  Drag(YearBox, {TPoint(YearBox.X + 5, YearBox.Y), TPoint(YearBox.X + 2, YearBox.Y)});
  EXPECT_EQ(LevelFields(), (std::vector<String>{S("s_region"), S("n_year")}));
  // Before the region's box: the year groups first.
  Drag(YearBox, {TPoint(YearBox.X - 20, YearBox.Y), TPoint(2, BoxPoint(0).Y)});
  ASSERT_EQ(LevelFields(), (std::vector<String>{S("n_year"), S("s_region")}));
  EXPECT_EQ(Tree()->Root()->Count(), 3) << "three years";
  EXPECT_EQ(TreeRecords(Tree()), ReferenceRecords(Table.get(), {"n_year", "s_region"}, {soAscEh, soAscEh}));

  // The region's box dropped back on the titles: that grouping ends and the
  // column shows again where it was dropped.
  const TPoint RegionBox = BoxPoint(1);
  const Integer Before = TitlePoint("n_qty").X;
  Drag(RegionBox, {TPoint(RegionBox.X + 5, RegionBox.Y), TPoint(Before, Grid->GroupPanelHeight() + 10),
                   TPoint(Before, TitlePoint("n_qty").Y)});
  EXPECT_EQ(LevelFields(), (std::vector<String>{S("n_year")}));
  EXPECT_TRUE(ColumnOf("s_region")->Visible());
  EXPECT_EQ(ColumnOf("s_region")->Index() + 1, ColumnOf("n_qty")->Index()) << "before the title it was dropped on";
  EXPECT_EQ(TreeRecords(Tree()), ReferenceRecords(Table.get(), {"n_year"}, {soAscEh}));
}

// A title that is a button flips its level's order from the panel.
TEST_F(DBGridEhGroupRowsTest, PressOnATitleButtonBoxReversesItsGroups)
{
  LoadTable();
  ShowGrid();
  ColumnOf("s_region")->Title()->SetTitleButton(true);
  GroupBy("s_region");
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  EXPECT_TRUE(Tree()->Root()->GetDataItem(0)->KeyValue().IsNull());
  Click(BoxPoint(0));
  EXPECT_EQ(Grid->DataGrouping()->ActiveGroupLevels(0)->SortOrder(), soDescEh);
  EXPECT_EQ(VarToStr(Tree()->Root()->GetDataItem(0)->KeyValue()), S("Юг"));
  EXPECT_TRUE(Tree()->Root()->GetDataItem(4)->KeyValue().IsNull()) << "the empty region goes last";
}

// Group rows in their level's colour across the row, record rows indented
// by a box per level, footers with their sums, and the panel's boxes.
TEST_F(DBGridEhGroupRowsTest, GroupRowsFootersAndPanelPainted)
{
  LoadTable();
  ShowGrid(560, 420);
  TGridDataGroupFooterEh* F = AddFooter();
  ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
  ItemOf(F, "id")->SetValueType(gfvCountEh);
  TDBGridEhDataGroupLevelEh* Region = GroupBy("s_region");
  TDBGridEhDataGroupLevelEh* Year = GroupBy("n_year");
  Region->SetColor(clYellow);
  Year->SetColor(clAqua);
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Grid->DataGrouping()->SetActive(true);
  // The west open, and its first year.
  TGroupDataTreeNodeEh* West = Tree()->Root()->GetDataItem(2);
  ASSERT_EQ(VarToStr(West->KeyValue()), S("Запад"));
  West->SetExpanded(true);
  West->GetDataItem(0)->SetExpanded(true);
  Grid->SetFocus();
  Application->ProcessMessages();
  const QImage Shot = Snapshot();
  Shot.save(QDir::temp().filePath(QStringLiteral("dbgrid-group-rows.png")));

  // Row 2: the west's group row, yellow right across the columns.
  const TRect R2 = Grid->CalcCellRect(Grid->DataColToGridCol(3), 2 + Top());
  EXPECT_EQ(PixelAt(Shot, TPoint(R2.Right - 2, R2.Top + 3)), clYellow);
  EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 36) << "two levels, each a box";
  // Row 3: the year's group row, after a yellow box of the region.
  const TRect R3 = Grid->CalcCellRect(Grid->IndicatorOffset(), 3 + Top());
  EXPECT_EQ(PixelAt(Shot, TPoint(R3.Left + 6, R3.Top + 4)), clYellow);
  EXPECT_EQ(PixelAt(Shot, TPoint(R3.Left + 120, R3.Top + 4)), clAqua);
  // Row 4: a record, indented by a yellow and an aqua box, its cells white.
  const TRect R4 = Grid->CalcCellRect(Grid->IndicatorOffset(), 4 + Top());
  EXPECT_EQ(PixelAt(Shot, TPoint(R4.Left + 6, R4.Top + 4)), clYellow);
  EXPECT_EQ(PixelAt(Shot, TPoint(R4.Left + 24, R4.Top + 4)), clAqua);
  EXPECT_EQ(PixelAt(Shot, TPoint(R4.Right - 3, R4.Top + 4)), ColorToRGB(Grid->Color()));
  // The region's text starts after the boxes.
  Integer Ink = 0;
  for (Integer X = R4.Left + 36; X < R4.Left + 80; ++X)
    for (Integer Y = R4.Top + 2; Y < R4.Bottom - 2; ++Y)
      Ink += qGray(Shot.pixel(X, Y)) < 100 ? 1 : 0;
  EXPECT_GT(Ink, 10) << "the first column's text stands after the indent";
  // The year's footer row follows its records; its quantity cell shows the
  // group's sum in the footer colour.
  Integer FooterRow = -1;
  for (Integer I = 0; I < Tree()->FlatVisibleCount() && FooterRow < 0; ++I)
    if (Tree()->FlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh)
      FooterRow = I;
  ASSERT_GT(FooterRow, 4);
  const TRect FQty = Grid->CalcCellRect(Grid->DataColToGridCol(ColumnOf("n_qty")->Index()), FooterRow + Top());
  Integer Dark = 0;
  for (Integer X = FQty.Left + 2; X < FQty.Right - 2; ++X)
    for (Integer Y = FQty.Top + 2; Y < FQty.Bottom - 2; ++Y)
      Dark += qGray(Shot.pixel(X, Y)) < 100 ? 1 : 0;
  EXPECT_GT(Dark, 10) << "the sum is written";
  EXPECT_EQ(PixelAt(Shot, TPoint(FQty.Left + 3, FQty.Top + 3)), ColorToRGB(Grid->FooterColor()));
  // The panel: its own colour, a framed box per level.
  const TRect Box = Grid->DataGrouping()->ActiveGroupLevels(0)->FGroupPanelRect;
  EXPECT_EQ(PixelAt(Shot, TPoint(Box.Left - 3, Box.Top + 2)), Grid->DataGrouping()->GroupPanel()->Color());
  EXPECT_EQ(PixelAt(Shot, TPoint(Box.Left, Box.Top + 3)), Grid->GridLineParams()->GetDarkColor());
  Integer Caption = 0;
  for (Integer X = Box.Left + 2; X < Box.Right - 18; ++X)
    for (Integer Y = Box.Top + 2; Y < Box.Bottom - 2; ++Y)
      Caption += qGray(Shot.pixel(X, Y)) < 100 ? 1 : 0;
  EXPECT_GT(Caption, 10) << "the box shows its column's caption";
}

// A right click on a group footer cell whose footer lets the user choose
// offers the aggregates the column's field takes; the choice is the item's
// new kind of total and the footer shows the server's value for the group.
TEST_F(DBGridEhGroupRowsTest, GroupFooterMenuChangesTheAggregate)
{
  TypedFields = true;
  LoadTable();
  ShowGrid(560, 420);
  TGridDataGroupFooterEh* F = AddFooter();
  F->SetRunTimeCustomizable(true);
  ItemOf(F, "n_qty")->SetValueType(gfvSumEh);
  ItemOf(F, "id")->SetRunTimeCustomizable(false);
  GroupBy("s_region");
  Grid->DataGrouping()->SetActive(true);
  TGroupDataTreeNodeEh* West = Tree()->Root()->GetDataItem(2);
  ASSERT_EQ(VarToStr(West->KeyValue()), S("Запад"));
  West->SetExpanded(true);
  Grid->SetFocus();
  Application->ProcessMessages();
  Integer FooterRow = -1;
  for (Integer I = 0; I < Tree()->FlatVisibleCount() && FooterRow < 0; ++I)
    if (Tree()->FlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh)
      FooterRow = I;
  ASSERT_GT(FooterRow, 2);
  TGroupDataTreeNodeEh* FooterNode = Tree()->FlatVisibleItem(FooterRow);
  ASSERT_LT(Grid->TopRow() - Top(), FooterRow);
  ASSERT_GT(Grid->TopRow() - Top() + Grid->VisibleDataRowCount(), FooterRow);

  QStringList Captions;
  QStringList Ticked;
  String Pick;
  int Shown = 0;
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    ++Shown;
    Captions.clear();
    Ticked.clear();
    for (Integer I = 0; I < Menu->Items()->Count(); ++I) {
      Captions.push_back(Menu->Items()->Items(I)->Caption());
      if (Menu->Items()->Items(I)->Checked())
        Ticked.push_back(Menu->Items()->Items(I)->Caption());
    }
    return Pick.isEmpty() ? nullptr : Menu->Items()->Find(Pick);
  });
  ScopeExit Unhook([] { TPopupMenu::SetPopupHook(nullptr); });
  const auto CellCentre = [&](const char* Field, Integer DataRow) {
    const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(ColumnOf(Field)->Index()), DataRow + Top());
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  };
  const auto ServerValue = [&](const char* Sql) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Db.get());
    Q.SQL()->SetText(S(Sql));
    Q.Open();
    return Q.Fields()->Fields(0)->AsVariant();
  };

  struct TCase {
    const char* Field;
    QStringList Offered;
    const char* Pick;
    TGroupFooterValueTypeEh Type;
    const char* Sql;   // the group's value on the server
  };
  const TCase Cases[] = {
    {"n_qty", {"Sum", "Max", "Min", "Count", "Average", "(Empty)"}, "Max", gfvMaxEh,
     "select max(n_qty)::float8 from grp_sale where s_region = 'Запад'"},
    {"n_qty", {"Sum", "Max", "Min", "Count", "Average", "(Empty)"}, "Min", gfvMinEh,
     "select min(n_qty)::float8 from grp_sale where s_region = 'Запад'"},
    {"s_region", {"Max", "Min", "Count", "(Empty)"}, "Count", gfvCountEh,
     "select count(s_region)::int4 from grp_sale where s_region = 'Запад'"},
    {"b_paid", {"Sum", "Max", "Min", "Count", "(Empty)"}, "Sum", gfvSumEh,
     "select count(*)::int4 from grp_sale where s_region = 'Запад' and b_paid"},
    {"n_qty", {"Sum", "Max", "Min", "Count", "Average", "(Empty)"}, "(Empty)", gfvNonEh, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.Pick);
    Shown = 0;
    Pick = S(C.Pick);
    bool Handled = false;
    Grid->DoContextPopup(CellCentre(C.Field, FooterRow), Handled);
    ASSERT_EQ(Shown, 1);
    EXPECT_TRUE(Handled);
    EXPECT_EQ(Captions, C.Offered);
    TGridDataGroupFooterColumnItemEh* Item = ItemOf(F, C.Field);
    EXPECT_EQ(Item->ValueType(), C.Type);
    FooterNode = Tree()->FlatVisibleItem(FooterRow);
    ASSERT_EQ(FooterNode->NodeType(), dntDataGroupFooterEh);
    if (C.Sql) {
      const Variant Want = ServerValue(C.Sql);
      EXPECT_DOUBLE_EQ(Item->AggrValue(FooterNode).AsDouble(), Want.AsDouble());
    } else {
      EXPECT_TRUE(Item->AggrValue(FooterNode).IsNull() || Item->AggrValue(FooterNode).AsString().isEmpty());
    }
  }
  // The chosen kind is ticked; closing the menu changes nothing.
  Pick.clear();
  Shown = 0;
  bool Handled = false;
  Grid->DoContextPopup(CellCentre("s_region", FooterRow), Handled);
  ASSERT_EQ(Shown, 1);
  EXPECT_EQ(Ticked, QStringList({S("Count")}));
  EXPECT_EQ(ItemOf(F, "s_region")->ValueType(), gfvCountEh);

  // An item that keeps its kind, and a record's cell, offer no aggregates:
  // without a menu of the grid nothing shows.
  Shown = 0;
  Grid->DoContextPopup(CellCentre("id", FooterRow), Handled);
  Grid->DoContextPopup(CellCentre("n_qty", FooterRow - 1), Handled);
  EXPECT_EQ(Shown, 0);

  // A real right click reaches the same menu.
  Pick = S("Average");
  const TPoint At = CellCentre("n_qty", FooterRow);
  Shown = 0;
  gui_test::Click(Grid, QPoint(At.X, At.Y), Qt::RightButton);
  Application->ProcessMessages();
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(ItemOf(F, "n_qty")->ValueType(), gfvAvgEh);

  // Built in the process's menu: the grid's items, a line, the aggregates.
  auto* Own = new TPopupMenu(Form);
  auto* Refresh = new TMenuItem(Own);
  Refresh->SetCaption(S("Обновить"));
  Own->Items()->Add(Refresh);
  Grid->SetPopupMenu(Own);
  Grid->PopupMenuParams()->SetBuildMenuOnPopup(true);
  Pick = S("Sum");
  Shown = 0;
  Handled = false;
  Grid->DoContextPopup(CellCentre("n_qty", FooterRow), Handled);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Captions, QStringList({S("Обновить"), S("-"), S("-"), S("Sum"), S("Max"), S("Min"), S("Count"),
                                   S("Average"), S("(Empty)")}));
  EXPECT_EQ(ItemOf(F, "n_qty")->ValueType(), gfvSumEh);
  EXPECT_EQ(Own->Items()->Count(), 1);
}

// Row-select check boxes on a grouped grid: a group row's box selects or
// unselects all its records, and shows a second box behind it while any of
// them is selected; a footer's indicator does nothing.
TEST_F(DBGridEhGroupRowsTest, GroupRowCheckBoxSelectsItsRecords)
{
  LoadTable();
  ShowGrid(560, 420);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgIndicator, dgMultiSelect});
  Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRowselCheckboxesEh});
  AddFooter();
  GroupBy("s_region");
  Grid->DataGrouping()->SetActive(true);
  TGroupDataTreeNodeEh* West = Tree()->Root()->GetDataItem(2);
  ASSERT_EQ(VarToStr(West->KeyValue()), S("Запад"));
  West->SetExpanded(true);
  // The group of records without a region is short: its footer is in view.
  Tree()->Root()->GetDataItem(0)->SetExpanded(true);
  Grid->SetFocus();
  Application->ProcessMessages();
  Press(Qt::Key_Home, Qt::ControlModifier);
  const Integer WestRow = RowOfGroup(S("Запад"));
  ASSERT_GE(WestRow, 0);
  ASSERT_EQ(Tree()->FlatVisibleItem(WestRow + 1)->NodeType(), dntDataSetRecordEh);
  Integer FooterRow = -1;
  for (Integer I = 0; I < Tree()->FlatVisibleCount() && FooterRow < 0; ++I)
    if (Tree()->FlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh)
      FooterRow = I;
  ASSERT_GT(FooterRow, 0);
  ASSERT_LT(FooterRow, WestRow);

  // The check strip of a row's indicator, and the width of what is drawn in it.
  const auto Strip = [&](Integer DataRow) {
    const TRect R = Grid->CalcCellRect(0, DataRow + Top());
    const Integer Right = R.Right - 11;
    return TRect(Right - Grid->CalcRowselCheckboxesWidth(), R.Top + 1, Right, R.Bottom - 1);
  };
  // The width of the boxes' frames on a group row's plain background.
  const auto DrawnWidth = [&](Integer DataRow) {
    const QImage Shot = Snapshot();
    const TRect R = Strip(DataRow);
    Integer Left = R.Right, Right = R.Left - 1;
    for (Integer X = R.Left; X < R.Right; ++X)
      for (Integer Y = R.Top; Y < R.Bottom - 1; ++Y)
        if (qGray(Shot.pixel(X, Y)) < 0xE0) {
          Left = std::min(Left, X);
          Right = std::max(Right, X);
        }
    return Right - Left + 1;
  };
  const auto ClickIndicator = [&](Integer DataRow) {
    const TRect R = Strip(DataRow);
    Click(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  };
  const auto SelectedIds = [&] {
    std::vector<Integer> Ids;
    for (Integer I = 0; I < Grid->SelectedRows()->Count(); ++I) {
      Table->InstantReadEnter(Table->InstantReadIndexOfBookmark(Grid->SelectedRows()->Items(I)));
      Ids.push_back(CurrentId());
      Table->InstantReadLeave();
    }
    std::sort(Ids.begin(), Ids.end());
    return Ids;
  };
  std::vector<Integer> WestIds;
  for (Integer I = 1; I <= 120; ++I)
    if (I % 17 != 0 && I % 4 == 2)
      WestIds.push_back(I);
  ASSERT_EQ(Integer(WestIds.size()), West->Count());

  const Integer Single = DrawnWidth(WestRow);
  EXPECT_EQ(Single, Integer(CheckBoxGlyphSizeEh().cx)) << "nothing selected: one box";
  ClickIndicator(WestRow);
  EXPECT_EQ(SelectedIds(), WestIds);
  EXPECT_EQ(West->ChildSelectionState(), cbCheckedEh);
  EXPECT_EQ(DrawnWidth(WestRow), Single + 2) << "a box behind the ticked one";
  // A record's own box takes it out; the group is then partly selected.
  ClickIndicator(WestRow + 1);
  EXPECT_EQ(Integer(SelectedIds().size()), Integer(WestIds.size()) - 1);
  EXPECT_EQ(West->ChildSelectionState(), cbGrayedEh);
  EXPECT_EQ(DrawnWidth(WestRow), Single + 2);
  // Any selected record: the group's box clears them all.
  ClickIndicator(WestRow);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(West->ChildSelectionState(), cbUncheckedEh);
  EXPECT_EQ(DrawnWidth(WestRow), Single);
  // A footer's indicator neither selects nor moves.
  const Integer Before = CurrentId();
  const TRect F = Strip(FooterRow);
  Click(TPoint((F.Left + F.Right) / 2, (F.Top + F.Bottom) / 2));
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(CurrentId(), Before);
  EXPECT_LE(DrawnWidth(FooterRow), 0) << "no box on a footer";
}

// Without levels the panel asks for a title to be dragged there.
TEST_F(DBGridEhGroupRowsTest, EmptyPanelShowsItsHint)
{
  LoadTable();
  ShowGrid();
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Grid->DataGrouping()->SetActive(true);
  Grid->LayoutGroupPanel();
  const QImage Shot = Snapshot();
  Shot.save(QDir::temp().filePath(QStringLiteral("dbgrid-group-panel-empty.png")));
  const TColor Panel = Grid->DataGrouping()->GroupPanel()->Color();
  Integer Text = 0;
  for (Integer X = 0; X < 300; ++X)
    for (Integer Y = 0; Y < Grid->GroupPanelHeight() - 2; ++Y)
      Text += PixelAt(Shot, TPoint(X, Y)) != Panel ? 1 : 0;
  EXPECT_GT(Text, 50) << "the hint is written";
  EXPECT_EQ(GridLibLanguageConsts()->GroupingPanelText(),
            S("Перетащите сюда заголовок, чтобы сгруппировать по столбцу"));
}

} // namespace

namespace {

// While a grouped row is read the grid tells which node of the group tree
// it reads, the innermost read first; outside a read, or without grouped
// rows, it reads none.
TEST_F(DBGridEhGroupRowsTest, TheNodeBeingReadIsTheRowsNode)
{
  LoadTable();
  ShowGrid(560, 420);
  Grid->InstantReadEnterRow(1);
  EXPECT_EQ(Grid->InstantReadCurDataNode(), nullptr) << "no grouping";
  Grid->InstantReadLeaveRow();
  GroupBy("s_region");
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetActive(true);
  Application->ProcessMessages();
  const Integer Rows = std::min<Integer>(Tree()->FlatVisibleCount(), 40);
  ASSERT_GT(Rows, 10);
  Integer Records = 0;
  for (Integer Row = 0; Row < Rows; ++Row) {
    Grid->InstantReadEnterRow(Row);
    TGroupDataTreeNodeEh* Node = Grid->InstantReadCurDataNode();
    Grid->InstantReadLeaveRow();
    EXPECT_EQ(Node, Tree()->FlatVisibleItem(Row)) << Row;
    Records += Node && Node->NodeType() == dntDataSetRecordEh ? 1 : 0;
  }
  EXPECT_GT(Records, 5);
  Grid->InstantReadEnterRow(2);
  Grid->InstantReadEnterRow(5);
  EXPECT_EQ(Grid->InstantReadCurDataNode(), Tree()->FlatVisibleItem(5));
  Grid->InstantReadLeaveRow();
  EXPECT_EQ(Grid->InstantReadCurDataNode(), Tree()->FlatVisibleItem(2));
  Grid->InstantReadLeaveRow();
  EXPECT_EQ(Grid->InstantReadCurDataNode(), nullptr);
}

} // namespace
