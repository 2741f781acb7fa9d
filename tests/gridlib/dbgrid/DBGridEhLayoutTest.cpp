// DBGridEhLayoutTest.cpp: the layout of a TDBGridEh over queries of the test
// server, as tables of cases: rows rounded to text lines, row and title
// heights, automatic column widths with their limits, frozen and contra
// columns, the indicator's width by record count, rows from the height.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

using namespace dbgrid_test;

namespace {

class DBGridEhLayoutTest : public DBGridFormTest {
protected:
  // Heights of the grid font: "Wg" and a line with its leading.
  Integer TextHeight()
  {
    Grid->Canvas()->Font()->Assign(Grid->Font());
    return Grid->Canvas()->TextHeight(QStringLiteral("Wg"));
  }
  Integer LineHeight(TFont* Font)
  {
    Grid->Canvas()->Font()->Assign(Font);
    TTextMetric TM;
    GetTextMetricsEh(Grid->Canvas(), TM);
    return TM.tmHeight + TM.tmExternalLeading;
  }
  // A grid whose client area is exactly W x H pixels.
  void ClientSize(Integer W, Integer H)
  {
    Grid->SetBorderStyle(TBorderStyle::bsNone);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetBounds(0, 0, W, H);
    Application->ProcessMessages();
  }
  std::vector<Integer> Widths()
  {
    std::vector<Integer> W;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      W.push_back(Grid->Columns()->Columns(I)->Width());
    return W;
  }
};

// A row height just above whole lines is cut to them, above half a line
// rounds up, and one line always stays.
TEST_F(DBGridEhLayoutTest, FitRowHeightToTextRoundsToWholeLines)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  const Integer T = TextHeight();
  const Integer Extra = 3 + 1;   // not flat, with row lines
  struct Case {
    Integer Height, Expected, Lines;
  };
  const Case Cases[] = {
    {T + Extra, T + Extra, 1},
    {T + Extra + T / 2, T + Extra, 1},
    {T + Extra + T / 2 + 1, 2 * T + Extra, 2},
    {Extra + 1, T + Extra, 1},
    {3 * T + Extra + 1, 3 * T + Extra, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Height);
    Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghFitRowHeightToText});
    Grid->SetRowLines(0);
    Grid->SetRowHeight(C.Height);
    EXPECT_EQ(Grid->StdDefaultRowHeight(), C.Height);
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghFitRowHeightToText});
    EXPECT_EQ(Grid->StdDefaultRowHeight(), C.Expected);
    EXPECT_EQ(Grid->RowLines(), C.Lines);
    EXPECT_EQ(Grid->RowHeight(), Extra);
    Grid->LayoutChanged();
    EXPECT_EQ(Grid->StdDefaultRowHeight(), C.Expected) << "a second pass keeps it";
  }
}

TEST_F(DBGridEhLayoutTest, RowAndTitleHeights)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  const Integer Line = LineHeight(Grid->Font());
  const Integer TitleLine = LineHeight(Grid->TitleFont());
  Grid->SetRowHeight(4);
  Grid->SetRowLines(2);
  EXPECT_EQ(Grid->StdDefaultRowHeight(), 4 + 2 * Line);
  EXPECT_EQ(Grid->RowHeights(Grid->TopDataOffset()), 4 + 2 * Line + 1) << "with the row line";
  Grid->SetRowHeight(0);
  Grid->SetRowLines(0);
  EXPECT_EQ(Grid->StdDefaultRowHeight(), TextHeight() + 4);

  struct Case {
    Integer TitleHeight, TitleLines, Expected;
  };
  const Case Cases[] = {
    {0, 2, 2 * TitleLine + 2 + 1},
    {6, 0, 6 + 1},
    {6, 1, TitleLine + 2 + 6 + 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expected);
    Grid->SetTitleHeight(C.TitleHeight);
    Grid->SetTitleLines(C.TitleLines);
    EXPECT_EQ(Grid->TitleRowHeight(), C.Expected);
  }
  Grid->SetTitleHeight(0);
  Grid->SetTitleLines(0);
  Grid->Canvas()->Font()->Assign(Grid->TitleFont());
  EXPECT_EQ(Grid->TitleRowHeight(), Grid->Canvas()->TextHeight(QStringLiteral("Wg")) + Grid->Interlinear());
}

// The auto-fit columns share the room by their initial widths; a column at a
// limit leaves the rest to the others; the last pixels go one by one.
TEST_F(DBGridEhLayoutTest, AutoFitColumnWidths)
{
  struct Case {
    const char* Name;
    std::vector<Integer> InitWidths;
    std::vector<Integer> MaxWidths;
    Integer Client;
    std::vector<Integer> Expected;
  };
  const Case Cases[] = {
    {"even", {100, 100, 100}, {0, 0, 0}, 301, {100, 100, 101}},
    {"by share", {50, 100, 50}, {0, 0, 0}, 400, {100, 200, 100}},
    {"a limit", {100, 100, 100}, {0, 60, 0}, 300, {120, 60, 120}},
    {"all from zero", {0, 0, 0}, {0, 0, 0}, 300, {100, 100, 100}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ReadForm(ItemsForm());
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgColLines});
    Grid->Columns()->Delete(3);
    Grid->Columns()->Columns(2)->SetVisible(true);
    OpenAndShow();
    ClientSize(C.Client + 90, 200);
    for (Integer I = 0; I < 3; ++I) {
      TColumnEh* Col = Grid->Columns()->Columns(I);
      Col->SetMaxWidth(C.MaxWidths[I]);
      Col->SetWidth(C.InitWidths[I] > 0 ? C.InitWidths[I] : 10);
    }
    Grid->SetAutoFitColWidths(true);
    for (Integer I = 0; I < 3; ++I)
      Grid->Columns()->Columns(I)->SetInitWidth(C.InitWidths[I]);
    // The grid's new size fits the columns again.
    ClientSize(C.Client, 200);
    EXPECT_EQ(Widths(), C.Expected);
    delete Form;
    Form = nullptr;
  }
}

// Frozen and contra counts stay within the columns, and never go below zero.
TEST_F(DBGridEhLayoutTest, FrozenAndContraColumns)
{
  struct Case {
    Integer Frozen, Contra;
    Integer FixedCols, GridCols, ContraCols;
  };
  const Case Cases[] = {
    {0, 0, 0, 4, 0},
    {1, 0, 1, 4, 0},
    {1, 1, 1, 3, 1},
    {0, 3, 0, 1, 3},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Frozen * 10 + C.Contra);
    ReadForm(ItemsForm());
    OpenAndShow();
    Grid->SetFrozenCols(C.Frozen);
    Grid->SetContraColCount(C.Contra);
    EXPECT_EQ(Grid->FixedColCount(), C.FixedCols);
    EXPECT_EQ(Grid->FrozenColCount(), C.Frozen);
    EXPECT_EQ(Grid->ColCount(), C.GridCols);
    EXPECT_EQ(Grid->TCustomGridEh::ContraColCount(), C.ContraCols);
    delete Form;
    Form = nullptr;
  }
  ReadForm(ItemsForm());
  OpenAndShow();
  EXPECT_THROW(Grid->SetContraColCount(4), EInvalidGridOperationEh) << "no scrolling column would stay";
  EXPECT_EQ(Grid->ContraColCount(), 0);
  delete Form;
  Form = nullptr;
  ReadForm(ItemsForm());
  EXPECT_THROW(Grid->SetFrozenCols(4), EInvalidGridOperationEh) << "no scrolling column would stay";
}

// The collection keeps the visible ends of the frozen and contra ranges;
// hidden columns are passed over and an empty range has none.
TEST_F(DBGridEhLayoutTest, FrozenAndContraRangeEnds)
{
  struct Case {
    Integer Frozen, Contra, Hidden;
    Integer FirstFrozen, LastFrozen, FirstContra, LastContra;   // -1: none
  };
  const Case Cases[] = {
    {0, 0, -1, -1, -1, -1, -1},
    {2, 1, -1, 0, 1, 3, 3},
    {1, 2, 0, -1, -1, 2, 3},
    {1, 2, 3, 0, 0, 2, 2},
    {2, 1, 1, 0, 0, 3, 3},
  };
  ReadForm(ItemsForm());
  OpenAndShow();
  const auto At = [&](Integer I) { return I < 0 ? nullptr : Grid->Columns()->Columns(I); };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Frozen * 100 + C.Contra * 10 + C.Hidden);
    Grid->SetFrozenCols(0);
    Grid->SetContraColCount(0);
    for (Integer I = 0; I < 4; ++I)
      Grid->Columns()->Columns(I)->SetVisible(I != C.Hidden);
    Grid->SetFrozenCols(C.Frozen);
    Grid->SetContraColCount(C.Contra);
    EXPECT_EQ(Grid->Columns()->FirstFrozenVisibleColumn(), At(C.FirstFrozen));
    EXPECT_EQ(Grid->Columns()->LastFrozenVisibleColumn(), At(C.LastFrozen));
    EXPECT_EQ(Grid->Columns()->FirstContraVisibleColumn(), At(C.FirstContra));
    EXPECT_EQ(Grid->Columns()->LastContraVisibleColumn(), At(C.LastContra));
  }
}

TEST_F(DBGridEhLayoutTest, FrozenColumnsWithoutAnyColumnStayAtZero)
{
  ReadForm(ItemsForm());
  Grid->Columns()->Clear();
  Grid->SetFrozenCols(2);
  OpenAndShow();
  for (Integer I = 0; I < Parts->Fields()->Count(); ++I)
    Parts->Fields()->Fields(I)->SetVisible(false);
  EXPECT_EQ(Grid->Columns()->Count(), 1) << "one empty column stands in";
  EXPECT_EQ(Grid->Columns()->Columns(0)->Field(), nullptr);
  EXPECT_EQ(Grid->FrozenColCount(), 0);
  EXPECT_EQ(Grid->FixedColCount(), Grid->IndicatorOffset());
  EXPECT_EQ(Grid->ColCount(), 1);
}

// Record numbers take as many digits as the record count has.
TEST_F(DBGridEhLayoutTest, IndicatorWidthFollowsTheRecordCount)
{
  struct Case {
    Integer Records;
    const char* Digits;
  };
  const Case Cases[] = {{9, "0"}, {10, "00"}, {100, "000"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Records);
    ReadForm(ItemsForm("", "select g as id, ''x'' as s_name from generate_series(1, " + std::to_string(C.Records) + ") g"));
    Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh});
    OpenAndShow();
    TCanvas* Cv = Grid->Canvas();
    Cv->Font()->Assign(Grid->Font());
    Cv->Font()->SetSize(Cv->Font()->Size() - 1);
    const Integer Numbers = std::max(Cv->TextWidth(QString::fromLatin1(C.Digits)) + 2, 11);
    EXPECT_EQ(Grid->CalcIndicatorColWidth(), 11 + Numbers);
    EXPECT_EQ(Grid->ColWidths(0), 11 + Numbers + 1) << "with the column line";
    delete Form;
    Form = nullptr;
  }
}

// The link buffers as many records as whole rows fit under the title.
TEST_F(DBGridEhLayoutTest, RowsFollowTheClientHeight)
{
  ReadForm(ItemsForm("", "select g as id, ''x'' as s_name from generate_series(1, 100) g"));
  OpenAndShow();
  const Integer Row = Grid->StdDefaultRowHeight() + 1;
  const Integer Title = Grid->TitleRowHeight() + 1;
  struct Case {
    Integer Height, Rows;
  };
  const Case Cases[] = {{Title + 10 * Row, 10}, {Title + 10 * Row + Row - 1, 10}, {Title + Row / 2, 1}, {Title, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Height);
    ClientSize(400, C.Height);
    EXPECT_EQ(Grid->DataLink()->BufferCount(), C.Rows);
    EXPECT_EQ(Grid->RowCount(), C.Rows + 1);
  }
}

} // namespace

namespace {

// A query that does not say where its records stand.
class TUnnumberedQuery : public TADOQuery {
public:
  using TADOQuery::TADOQuery;
  bool IsSequenced() const override { return false; }
};

// The vertical bar shows the record number where the dataset knows it, and
// five stops (first, a page up, middle, a page down, last) where it does not.
TEST_F(DBGridEhLayoutTest, VerticalScrollBarFollowsRecords)
{
  ReadForm(ItemsForm("", "select g as id, ''x'' as s_name from generate_series(1, 100) g"));
  OpenAndShow();
  ClientSize(400, Grid->TitleRowHeight() + 1 + 10 * (Grid->StdDefaultRowHeight() + 1));
  struct Bar {
    Integer Pos = -1, Min = -1, Page = -1, Max = -1;
    bool operator==(const Bar&) const = default;
  };
  const auto Read = [&] {
    Bar B;
    Grid->GetDataForVertScrollBar(B.Pos, B.Min, B.Page, B.Max);
    return B;
  };
  Parts->SetRecNo(37);
  EXPECT_EQ(Read(), (Bar{37, 1, 10, 109}));
  Grid->ScrollVertByCode(scPosition, 80);
  EXPECT_EQ(Parts->RecNo(), 80) << "the thumb goes to a record number";
  Grid->ScrollVertByCode(scPageUp, 0);
  EXPECT_EQ(Parts->RecNo(), 70);
  Parts->Close();
  EXPECT_EQ(Read(), (Bar{0, 0, 2, 1})) << "closed";

  auto Unnumbered = std::make_unique<TUnnumberedQuery>(nullptr);
  Unnumbered->SetConnection(Db.get());
  Unnumbered->SQL()->SetText(QStringLiteral("select g as id from generate_series(1, 100) g"));
  Grid->DataSource()->SetDataSet(Unnumbered.get());
  Unnumbered->Open();
  EXPECT_EQ(Read(), (Bar{0, 0, 0, 4})) << "at the first record";
  Unnumbered->MoveBy(40);
  EXPECT_EQ(Read().Pos, 2);
  Grid->ScrollVertByCode(scPosition, 2);
  EXPECT_EQ(Unnumbered->FieldByName(QStringLiteral("id"))->AsInteger(), 41) << "the middle stop does nothing";
  Grid->ScrollVertByCode(scPosition, 4);
  EXPECT_TRUE(Unnumbered->Eof());
  EXPECT_EQ(Read().Pos, 4);
  Grid->ScrollVertByCode(scPosition, 0);
  EXPECT_EQ(Unnumbered->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
  Grid->DataSource()->SetDataSet(nullptr);
}

} // namespace

namespace {

// Captions split at runs of "|" join neighbouring columns under shared
// super-titles; the levels end flush and the title row holds them all.
TEST_F(DBGridEhLayoutTest, MultiLevelTitlesFromCaptions)
{
  struct Case {
    std::vector<const char*> Captions;
    const char* Outline;
    Integer Levels;
  };
  const Case Cases[] = {
    {{"Заказ|Дата", "Заказ|Номер", "Клиент", "Сумма"}, "Заказ{Дата,Номер},Клиент,Сумма", 2},
    {{"A|B", "D", "A|C", "E"}, "A{B},D,A{C},E", 2},
    {{"a|x", "A|y", "z", "w"}, "a{x},A{y},z,w", 2},
    {{"A||B", "A|C", "D", "E"}, "A{B,C},D,E", 2},
    {{"A|B|x", "A|B|y", "A|z", "w"}, "A{B{x,y},z},w", 3},
    {{"p", "q", "r", "s"}, "p,q,r,s", 1},
    {{"A|X|1", "A|X|2", "B|X|3", "w"}, "A{X{1,2}},B{X{3}},w", 3},
  };
  ReadForm(ItemsForm());
  OpenAndShow();
  Grid->Canvas()->Font()->Assign(Grid->TitleFont());
  const Integer Single = Grid->Canvas()->TextHeight(QStringLiteral("Wg"));
  Grid->SetUseMultiTitle(true);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Outline);
    Grid->Columns()->BeginUpdate();
    for (Integer I = 0; I < 4; ++I) {
      Grid->Columns()->Columns(I)->SetVisible(true);
      Grid->Columns()->Columns(I)->Title()->SetCaption(QString::fromUtf8(C.Captions[std::size_t(I)]));
    }
    Grid->Columns()->EndUpdate();
    EXPECT_EQ(Grid->HeadTree().Outline().toStdString(), C.Outline);
    const Integer Root = Grid->HeadTree().Root()->FHeight;
    EXPECT_EQ(Grid->TitleRowHeight(), Root - 1);
    EXPECT_GE(Grid->TitleRowHeight(), C.Levels * Single) << "every level has a line";
    // A leaf and the super-titles above it fill the title row exactly.
    for (Integer I = 0; I < 4; ++I) {
      Integer Sum = 0;
      for (const TDBGridMultiTitleNodeEh* N = Grid->ColumnLeaf(I); N->FNodeType != gmtnRootEh; N = N->GetParent())
        Sum += N->FHeight;
      EXPECT_EQ(Sum, Root) << I;
      EXPECT_EQ(Grid->HeadTree().GetDepth(Grid->ColumnLeaf(I)), Grid->ColumnLeaf(I)->GetLevel());
    }
  }
}

// A leaf's width holds the line after it only when the title draws a line
// the grid does not; a super-title spans its children and their lines.
TEST_F(DBGridEhLayoutTest, MultiLevelTitleWidthsFollowTheTitleLines)
{
  struct Case {
    bool ColLines, TitleVertLines;
    Integer Extra, VLine;
  };
  const Case Cases[] = {
    {true, true, 0, 1},
    {false, true, -1, 1},
    {true, false, 1, 0},
    {false, false, 0, 0},
  };
  ReadForm(ItemsForm());
  OpenAndShow();
  Grid->SetUseMultiTitle(true);
  Grid->Columns()->BeginUpdate();
  Grid->Columns()->Columns(0)->Title()->SetCaption(QStringLiteral("Деталь|Наименование"));
  Grid->Columns()->Columns(1)->Title()->SetCaption(QStringLiteral("Деталь|Количество"));
  Grid->Columns()->Columns(2)->SetVisible(false);
  Grid->Columns()->EndUpdate();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.ColLines * 10 + C.TitleVertLines);
    TDBGridOptions O = Grid->Options();
    if (C.ColLines)
      O.Include(dgColLines);
    else
      O.Exclude(dgColLines);
    Grid->SetOptions(O);
    Grid->TitleParams()->SetVertLines(C.TitleVertLines);
    Grid->LayoutChanged();
    for (Integer I = 0; I < 2; ++I) {
      const TDBGridMultiTitleNodeEh* Leaf = Grid->ColumnLeaf(I);
      EXPECT_EQ(Leaf->FWidth, Grid->Columns()->Columns(I)->FullWidth() + C.Extra) << I;
      EXPECT_EQ(Leaf->VLineWidth, C.VLine);
    }
    const TDBGridMultiTitleNodeEh* Super = Grid->ColumnLeaf(0)->GetParent();
    ASSERT_EQ(Super->FNodeType, gmtnSuperTitleEh);
    EXPECT_EQ(Super->FWidth, Grid->ColumnLeaf(0)->FWidth + Grid->ColumnLeaf(1)->FWidth + C.VLine);
    EXPECT_EQ(Grid->ColumnLeaf(2)->FWidth, (C.ColLines ? -1 : 0) + C.Extra) << "a hidden column";
  }
  // A sort marker and an always drawn filter button leave room in the leaf.
  Grid->Columns()->Columns(3)->Title()->SetSortMarker(smDownEh);
  Grid->LayoutChanged();
  EXPECT_EQ(Grid->ColumnLeaf(3)->FWIndent, 16);
  EXPECT_EQ(Grid->ColumnLeaf(0)->FWIndent, 0);
}

// The header tree's own operations: siblings wrap, levels count from the
// root, nodes go after a node or under it, and a union keeps to one level.
TEST(DBGridMultiTitleTreeTest, NodesLinkWrapAndJoin)
{
  TDBGridMultiTitleTreeListEh Tree;
  EXPECT_EQ(Tree.Root()->FNodeType, gmtnRootEh);
  TDBGridMultiTitleNodeEh* A = Tree.AddChild(Tree.Root(), QStringLiteral("a"), 40, 10, naAddChildEh);
  TDBGridMultiTitleNodeEh* C = Tree.AddChild(Tree.Root(), QStringLiteral("c"), 40, 30, naAddChildEh);
  TDBGridMultiTitleNodeEh* B = Tree.Add(A, QStringLiteral("b"), 40, 20);
  EXPECT_EQ(Tree.Outline().toStdString(), "a,b,c");
  EXPECT_EQ(A->GetNextSibling(), B);
  EXPECT_EQ(C->GetNextSibling(), A) << "after the last comes the first";
  EXPECT_EQ(Tree.Root()->GetFirstChild(), A);
  EXPECT_EQ(A->GetFirstChild(), nullptr);
  EXPECT_THROW(Tree.Union(B, A, QStringLiteral("x"), 20), Exception) << "ATo not in level";
  for (TDBGridMultiTitleNodeEh* N : {A, B, C})
    N->VLineWidth = 1;
  TDBGridMultiTitleNodeEh* X = Tree.Union(A, B, QStringLiteral("x"), 15);
  EXPECT_EQ(Tree.Outline().toStdString(), "x{a,b},c");
  EXPECT_EQ(X->FNodeType, gmtnSuperTitleEh);
  EXPECT_EQ(X->FSuperTitle, nullptr);
  EXPECT_EQ(X->FHeight, 15);
  EXPECT_EQ(X->FWidth, 10 + 1 + 20);
  EXPECT_EQ(A->FHeight, 25);
  EXPECT_EQ(A->GetParent(), X);
  EXPECT_EQ(Tree.GetDepth(A), 2);
  EXPECT_EQ(X->GetLevel(), 1);
  EXPECT_THROW(Tree.Union(A, C, QStringLiteral("y"), 20), Exception) << "C is under another parent";
}

} // namespace
