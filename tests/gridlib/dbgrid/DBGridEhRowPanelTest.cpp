// DBGridEhRowPanelTest.cpp: row-panel mode: the cells packed on their
// in-row lines, scaled and fitted; the cell at a point, the 3-pixel sizing
// spots and snapping, cells that share an edge sized together, a cell
// widened to its neighbour; a panel row painted, probed and saved.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dbgrid_test;

namespace {

// A column as a case gives it: its line, how many lines, its width.
struct Cell {
  const char* Field;
  Integer Line;
  Integer Lines;
  Integer Width;
  bool Visible = true;
};

class DBGridEhRowPanelTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    Table = std::make_unique<TMemTableEh>(nullptr);
    for (const char* F : {"a", "b", "c", "d", "e"})
      Table->FieldDefs()->Add(S(F), ftWideString, 20);
    Table->CreateDataSet();
    for (Integer I = 1; I <= 6; ++I) {
      Table->Append();
      for (const char* F : {"a", "b", "c", "d", "e"})
        Table->FieldByName(S(F))->SetAsString(S("%1%2").arg(S(F).toUpper()).arg(I));
      Table->Post();
    }
    Table->First();
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 560, 400);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 540, 380);
    Grid->SetOptions(TDBGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
                                    dgAlwaysShowSelection});
    Grid->SetDataSource(Source.get());
  }
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    Source.reset();
    Table.reset();
    GuiTest::TearDown();
  }
  void Place(std::initializer_list<Cell> Cells)
  {
    Grid->Columns()->BeginUpdate();
    Grid->Columns()->Clear();
    for (const Cell& C : Cells) {
      TColumnEh* Column = Grid->Columns()->Add();
      Column->SetFieldName(S(C.Field));
      Column->SetWidth(C.Width);
      Column->SetInRowLinePos(C.Line);
      Column->SetInRowLineHeight(C.Lines);
      Column->SetVisible(C.Visible);
    }
    Grid->Columns()->EndUpdate();
    Grid->RowPanel()->SetActive(true);
    Form->Show();
    Application->ProcessMessages();
  }
  TColumnEh* Col(Integer I) { return Grid->Columns()->Columns(I); }
  const TColumnEhInRowPanelPlacement& At(Integer I) { return Col(I)->RowPlacement(); }
  Integer Step() { return Grid->InRowPanelLineHeight() + 1; }
  // A client point of the title panel from a point of the panel.
  TPoint TitlePoint(TPoint P)
  {
    const TRect R = Grid->CalcCellRect(Grid->IndicatorOffset(), 0, false);
    return TPoint(R.Left + P.X, R.Top + P.Y);
  }
  void Drag(TPoint From, TPoint To, Qt::KeyboardModifiers Mods)
  {
    SendGridMouse(Grid, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton, Mods);
    SendGridMouse(Grid, QEvent::MouseMove, To, Qt::NoButton, Qt::LeftButton, Mods);
    SendGridMouse(Grid, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton, Mods);
    Application->ProcessMessages();
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
};

// Three cells on line 0, one on line 1 wider than them, a cell spanning
// both lines placed last, and a hidden cell.
const std::initializer_list<Cell> Skyline = {
  {"a", 0, 1, 50}, {"b", 0, 1, 60}, {"c", 1, 1, 200}, {"d", 0, 2, 40}, {"e", 0, 1, 30, false}};

TEST_F(DBGridEhRowPanelTest, CellsArePackedLineByLine)
{
  Place(Skyline);
  const Integer L = Grid->InRowPanelLineHeight();
  struct Expect { Integer Left, Top, Width, Height; };
  const Expect Cases[] = {{0, 0, 50, L}, {51, 0, 60, L}, {0, Step(), 200, L}, {201, 0, 40, 2 * Step() - 1}, {242, 0, 0, L}};
  for (Integer I = 0; I < 5; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(At(I).Left, Cases[I].Left);
    EXPECT_EQ(At(I).Top, Cases[I].Top);
    EXPECT_EQ(At(I).Width, Cases[I].Width);
    EXPECT_EQ(At(I).Height, Cases[I].Height);
  }
  EXPECT_EQ(Grid->GridMasterCellWidth(), 241) << "the widest cell's right edge";
  EXPECT_EQ(Grid->GridMasterCellHeight(), 2 * Step() - 1);
  // The panel is one grid column; the data rows and the title take its height.
  EXPECT_EQ(Grid->ColWidths(Grid->IndicatorOffset()), 242);
  EXPECT_EQ(Grid->ColWidths(Grid->IndicatorOffset() + 1), 0);
  EXPECT_EQ(Grid->RowHeights(Grid->TopDataOffset()), 2 * Step());
  EXPECT_EQ(Grid->RowHeights(0), 2 * Step());
}

TEST_F(DBGridEhRowPanelTest, CellAtAPoint)
{
  Place(Skyline);
  const Integer L = Grid->InRowPanelLineHeight();
  struct Case { Integer X, Y; bool Title; const char* Field; };
  const Case Cases[] = {
    {0, 0, true, "a"},     {49, 2, true, "a"},    {50, 2, true, "a"},  // the line right of a cell is its own
    {51, 2, true, "b"},    {111, 2, true, "b"},   {112, 2, true, ""},  // nothing between b and d on line 0
    {10, L, true, "a"},    {10, L + 1, true, "c"}, {200, L + 3, true, "c"},
    {205, L + 3, true, "d"}, {241, 0, true, "d"},  {242, 0, true, ""},   {300, 2, false, ""},
    {20, 2 * Step() + 5, false, ""}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
    TColumnEh* Found = Grid->GetColumnInRowPanelAtPos(TPoint(C.X, C.Y), C.Title);
    EXPECT_EQ(Found ? Found->FieldName().toStdString() : std::string(), C.Field);
  }
  TRect R;
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(50, 2), R, false), nullptr) << "without lines";
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(50, 2), R, true), Col(0));
  EXPECT_EQ(R, TRect(0, 0, 51, L + 1));
}

TEST_F(DBGridEhRowPanelTest, SizingSpotsLieWithinThreePixelsOfAnEdge)
{
  Place(Skyline);
  Grid->SetRowSizingAllowed(true);
  const Integer L = Grid->InRowPanelLineHeight();
  struct Case { Integer X, Y; TGridStateEh State; const char* Field; };
  const Case Cases[] = {
    {50, 5, gsColSizingEh, "a"},  {47, 5, gsColSizingEh, "a"},  {53, 5, gsColSizingEh, "a"},
    {46, 5, gsNormalEh, ""},      {54, 5, gsNormalEh, ""},      {111, 5, gsColSizingEh, "b"},
    {200, L + 4, gsColSizingEh, "c"}, {20, L, gsRowSizingEh, "a"}, {20, L - 3, gsRowSizingEh, "a"},
    {20, L - 4, gsNormalEh, ""},  {220, 2 * Step() - 1, gsRowSizingEh, "d"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.X << "," << C.Y);
    TColumnEh* Column = nullptr;
    EXPECT_EQ(Grid->RowPanelSizingStateAt(TPoint(C.X, C.Y), Column), C.State);
    EXPECT_EQ(Column ? Column->FieldName().toStdString() : std::string(), C.Field);
  }
  // The mouse shows them with the split cursors.
  EXPECT_EQ(Grid->GetCursorAtPos(TitlePoint(TPoint(51, 5))), crHSplit);
  EXPECT_EQ(Grid->GetCursorAtPos(TitlePoint(TPoint(20, L + 1))), crVSplit);
  EXPECT_NE(Grid->GetCursorAtPos(TitlePoint(TPoint(25, 5))), crHSplit);
}

TEST_F(DBGridEhRowPanelTest, ADraggedEdgeSnapsOntoAnotherCellsEdge)
{
  Place(Skyline);
  // a starts at 0; b ends at 111, c at 200, d at 241.
  struct Case { Integer Proposed, Snapped; };
  const Case Cases[] = {{198, 200}, {203, 200}, {196, 196}, {204, 204}, {109, 111}, {114, 111}, {80, 80}, {239, 241}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Proposed);
    EXPECT_EQ(Grid->RowPanelSnappedWidth(Col(0), C.Proposed), C.Snapped);
  }
  // Through the mouse: a drag of a's edge to 2 pixels short of c's snaps;
  // with Ctrl it stays where it was let go.
  Drag(TitlePoint(TPoint(50, 5)), TitlePoint(TPoint(198, 5)), Qt::NoModifier);
  EXPECT_EQ(Col(0)->Width(), 200);
  Drag(TitlePoint(TPoint(200, 5)), TitlePoint(TPoint(150, 5)), Qt::NoModifier);
  EXPECT_EQ(Col(0)->Width(), 150);
  Drag(TitlePoint(TPoint(150, 5)), TitlePoint(TPoint(198, 5)), Qt::ControlModifier);
  EXPECT_EQ(Col(0)->Width(), 198) << "Ctrl keeps the width as dragged";
}

TEST_F(DBGridEhRowPanelTest, CellsSharingAnEdgeAreSizedTogetherUnlessShift)
{
  // a on line 0 and c on line 1 both end at 80.
  Place({{"a", 0, 1, 80}, {"b", 0, 1, 60}, {"c", 1, 1, 80}, {"d", 1, 1, 60}});
  Drag(TitlePoint(TPoint(80, 5)), TitlePoint(TPoint(100, 5)), Qt::ControlModifier);
  EXPECT_EQ(Col(0)->Width(), 100);
  EXPECT_EQ(Col(2)->Width(), 100) << "the cell below follows the shared edge";
  EXPECT_EQ(At(1).Left, At(3).Left) << "the next cells still line up";
  Drag(TitlePoint(TPoint(100, 5)), TitlePoint(TPoint(90, 5)), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(Col(0)->Width(), 90);
  EXPECT_EQ(Col(2)->Width(), 100) << "Shift sizes the pressed cell alone";

  // Row sizing by a cell's bottom edge: one line more for both cells of
  // line 0 that end there, unless Shift.
  Grid->SetRowSizingAllowed(true);
  const Integer L = Grid->InRowPanelLineHeight();
  Drag(TitlePoint(TPoint(20, L)), TitlePoint(TPoint(20, 2 * L + 2)), Qt::NoModifier);
  EXPECT_EQ(Col(0)->InRowLineHeight(), 2);
  EXPECT_EQ(Col(1)->InRowLineHeight(), 2) << "the neighbour on the same bottom line";
  EXPECT_EQ(Col(2)->InRowLineHeight(), 1);
}

TEST_F(DBGridEhRowPanelTest, ADoubleClickWidensACellToItsNeighbour)
{
  // Line 0: a, then a gap up to d, which spans lines 0 and 1 right of c.
  Place({{"a", 0, 1, 50}, {"c", 1, 1, 150}, {"d", 0, 2, 40}, {"e", 2, 1, 20}});
  ASSERT_EQ(At(2).Left, 151);
  struct Case { Integer Column; bool Widens; Integer Right; };
  // a meets d's left edge exactly (its line just before it); e reaches the
  // panel's right edge exactly; c already meets d.
  const Case Cases[] = {{0, true, 150}, {3, true, 191}, {1, false, 150}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Column);
    EXPECT_EQ(Grid->WidenRowPanelCellToNeighbour(Col(C.Column)), C.Widens);
    Application->ProcessMessages();
    EXPECT_EQ(At(C.Column).Left + At(C.Column).Width, C.Right);
  }
  EXPECT_EQ(At(2).Left, 151) << "the neighbour is not pushed aside";
  EXPECT_EQ(Grid->GridMasterCellWidth(), 191) << "nor the panel widened";

  // The same through a double click on e's... own right edge, now at 191.
  Grid->Columns()->Columns(3)->SetWidth(20);
  Application->ProcessMessages();
  const TPoint Edge = TitlePoint(TPoint(20, 2 * Step() + 3));
  SendGridMouse(Grid, QEvent::MouseButtonPress, Edge, Qt::LeftButton, Qt::LeftButton);
  SendGridMouse(Grid, QEvent::MouseButtonRelease, Edge, Qt::LeftButton, Qt::NoButton);
  SendGridMouse(Grid, QEvent::MouseButtonDblClick, Edge, Qt::LeftButton, Qt::LeftButton);
  SendGridMouse(Grid, QEvent::MouseButtonRelease, Edge, Qt::LeftButton, Qt::NoButton);
  Application->ProcessMessages();
  EXPECT_EQ(Col(3)->Width(), 191);
}

TEST_F(DBGridEhRowPanelTest, ScaleAndFitKeepCellsWhole)
{
  Place({{"a", 0, 1, 100}, {"b", 0, 1, 300}});
  Grid->Columns()->ScaleWidths(2, 3);
  EXPECT_EQ(Col(0)->Width(), 151) << "right edge nearest(151.5) = 152, less the line";
  EXPECT_EQ(At(1).Left, 152);
  // b keeps its width, a fits into what is left: never less than a pixel.
  Col(1)->SetAutoFitColWidth(false);
  Grid->Columns()->FixupAutoFitColWidths(200);
  EXPECT_EQ(Col(0)->Width(), 1);
  Col(1)->SetAutoFitColWidth(true);
  Grid->Columns()->FixupAutoFitColWidths(402);
  EXPECT_EQ(Col(0)->Width() + Col(1)->Width() + 2, 402) << "the line's cells share the width";
}

TEST_F(DBGridEhRowPanelTest, ATitleCellDraggedToAnotherPlaceMovesThere)
{
  Place({{"a", 0, 1, 50}, {"b", 0, 1, 60}, {"c", 1, 1, 80}, {"d", 1, 1, 40}});
  const auto Order = [&] {
    std::string Text;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      Text += Col(I)->FieldName().toStdString() + std::to_string(Col(I)->InRowLinePos());
    return Text;
  };
  const Integer L = Grid->InRowPanelLineHeight();
  // d, left of every cell of line 0, becomes the first cell there.
  Drag(TitlePoint(TPoint(100, Step() + L / 2)), TitlePoint(TPoint(4, L / 2)), Qt::NoModifier);
  EXPECT_EQ(Order(), "d0a0b0c1");
  EXPECT_EQ(At(0).Left, 0);
  EXPECT_EQ(At(1).Left, 41);
  EXPECT_FALSE(Grid->RowPanelColMovingActive());
  // c goes up right of b, the line's last cell.
  Drag(TitlePoint(TPoint(40, Step() + L / 2)), TitlePoint(TPoint(170, L / 2)), Qt::NoModifier);
  EXPECT_EQ(Order(), "d0a0b0c0");
  EXPECT_EQ(At(3).Left, At(2).Left + At(2).Width + 1);
  // a dropped on line 1 at the start of the line.
  Drag(TitlePoint(TPoint(60, L / 2)), TitlePoint(TPoint(4, Step() + L / 2)), Qt::NoModifier);
  EXPECT_EQ(Order(), "a1d0b0c0");
  EXPECT_EQ(At(0).Top, Step());
}

TEST_F(DBGridEhRowPanelTest, TitleClickNamesTheCellPressed)
{
  Place(Skyline);
  std::vector<std::string> Clicked;
  Grid->OnTitleClick = [&](TColumnEh* Column) { Clicked.push_back(Column->FieldName().toStdString()); };
  for (const TPoint P : {TPoint(80, 5), TPoint(100, Step() + 4), TPoint(220, 5)}) {
    const TPoint At = TitlePoint(P);
    SendGridMouse(Grid, QEvent::MouseButtonPress, At, Qt::LeftButton, Qt::LeftButton);
    SendGridMouse(Grid, QEvent::MouseButtonRelease, At, Qt::LeftButton, Qt::NoButton);
  }
  EXPECT_EQ(Clicked, (std::vector<std::string>{"b", "c", "d"}));
}

// Cell to cell, the arrows walk the panel's plan: along a line, to the line
// above or below under the column Up and Down started from, and over the
// panel's edge into the next or previous record.
TEST_F(DBGridEhRowPanelTest, ArrowKeysWalkThePanelCellToCell)
{
  Place(Skyline);
  Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellEh);
  Grid->SetFocus();
  Application->ProcessMessages();
  struct Step { int Key; const char* Field; Integer RecNo; };
  const Step Steps[] = {
    {Qt::Key_Right, "b", 1}, {Qt::Key_Right, "d", 1}, {Qt::Key_Right, "d", 1},   // the line's end
    {Qt::Key_Left, "b", 1},  {Qt::Key_Down, "c", 1},                              // c lies under b
    {Qt::Key_Down, "b", 2},                                                      // over the edge, back under b
    {Qt::Key_Up, "c", 1},    {Qt::Key_Up, "b", 1},    {Qt::Key_Up, "b", 1},      // the first record stays
    {Qt::Key_Left, "a", 1},  {Qt::Key_Right, "b", 1}, {Qt::Key_Right, "d", 1},
    {Qt::Key_Down, "d", 2},  {Qt::Key_Left, "b", 2},                             // d spans both lines
  };
  for (const Step& S_ : Steps) {
    gui_test::Key(Grid, S_.Key);
    SCOPED_TRACE(S_.Field);
    EXPECT_EQ(Col(Grid->InRowPanelCol())->FieldName(), S(S_.Field));
    EXPECT_EQ(Table->RecNo(), S_.RecNo);
  }
  // Row to row (the default), Down goes to the next record and keeps the cell.
  Grid->RowPanel()->SetNavKeysNavigationType(rpntRowToRowEh);
  gui_test::Key(Grid, Qt::Key_Down);
  EXPECT_EQ(Col(Grid->InRowPanelCol())->FieldName(), S("b"));
  EXPECT_EQ(Table->RecNo(), 3);
}

// Tab walks the tab stops in column order, or, when the panel asks for it,
// line by line from left to right; past the last one it enters the next
// record at the first. Without tab stops Tab only changes the record.
TEST_F(DBGridEhRowPanelTest, TabWalksThePanelInItsTabOrder)
{
  Place(Skyline);
  Grid->SetFocus();
  Application->ProcessMessages();
  const Integer TabIndex[] = {0, 1, 3, 2, -1};
  for (Integer I = 0; I < 5; ++I)
    EXPECT_EQ(Col(I)->InRowTabIndex(), TabIndex[I]) << I;
  struct Step { bool Back; const char* Field; Integer RecNo; };
  const auto Walk = [&](const char* Name, std::initializer_list<Step> Steps) {
    for (const Step& S_ : Steps) {
      gui_test::Key(Grid, Qt::Key_Tab, S_.Back ? Qt::ShiftModifier : Qt::NoModifier);
      SCOPED_TRACE(std::string(Name) + " " + S_.Field);
      EXPECT_EQ(Col(Grid->InRowPanelCol())->FieldName(), S(S_.Field));
      EXPECT_EQ(Table->RecNo(), S_.RecNo);
    }
  };
  Walk("column order", {{false, "b", 1}, {false, "c", 1}, {false, "d", 1}, {false, "a", 2}});
  Grid->RowPanel()->SetTabNavigationType(rpntLeftToRightPriorityEh);
  EXPECT_EQ(Grid->Columns()->GetFirstTabColumn(), Col(0));
  EXPECT_EQ(Grid->Columns()->GetLastTabColumn(), Col(2)) << "the lowest line's last cell";
  Walk("left to right", {{false, "b", 2}, {false, "d", 2}, {false, "c", 2}, {false, "a", 3},
                         {true, "a", 2}, {false, "b", 2}, {false, "d", 2}, {false, "c", 2},
                         {true, "d", 2}, {true, "b", 2}});
  // Nothing takes input: no tab stop, and the column stays.
  for (Integer I = 0; I < 5; ++I)
    Col(I)->SetReadOnly(true);
  EXPECT_EQ(Grid->Columns()->GetFirstTabColumn(), nullptr);
  EXPECT_EQ(Grid->Columns()->GetLastTabColumn(), nullptr);
  EXPECT_EQ(Grid->Columns()->GetNextTabColumn(Col(1), true), Col(1));
  Walk("read-only", {{false, "b", 3}});
}

TEST_F(DBGridEhRowPanelTest, APanelRowIsPainted)
{
  Place(Skyline);
  Grid->SetFocus();
  Table->SetRecNo(2);
  // A click on d of the third record makes it the current cell there.
  const TRect Third = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + 2, false);
  SendGridMouse(Grid, QEvent::MouseButtonPress, TPoint(Third.Left + 220, Third.Top + 5), Qt::LeftButton, Qt::LeftButton);
  SendGridMouse(Grid, QEvent::MouseButtonRelease, TPoint(Third.Left + 220, Third.Top + 5), Qt::LeftButton, Qt::NoButton);
  Application->ProcessMessages();
  EXPECT_EQ(Table->RecNo(), 3);
  EXPECT_EQ(Grid->InRowPanelCol(), 3);

  const QImage Image = GridSnapshot(Grid);
  Image.save(QDir::temp().filePath(S("dbgrid-row-panel.png")));
  const auto Pixel = [&](Integer X, Integer Y) {
    const QRgb C = Image.pixel(X, Y);
    return TColor(RGB(qRed(C), qGreen(C), qBlue(C)));
  };
  // The first record's panel: a's right line and the line under a and b.
  const TRect First = Grid->CalcCellRect(Grid->IndicatorOffset(), Grid->TopDataOffset(), false);
  const Integer L = Grid->InRowPanelLineHeight();
  const TColor Line = Pixel(First.Left + 50, First.Top + 3);
  EXPECT_NE(Line, clWhite) << "a line right of a";
  EXPECT_EQ(Pixel(First.Left + 30, First.Top + L), Line) << "the line under a";
  EXPECT_EQ(Pixel(First.Left + 30, First.Top + 3 + Step()), clWhite) << "c's cell is filled";
  // The current cell (d of the third record) in the highlight colour.
  const TColor Current = Pixel(Third.Left + 236, Third.Top + 2 * Step() - 4);
  EXPECT_NE(Current, clWhite);
  EXPECT_NE(Current, Line);
  // The title panel's cells are drawn as titles.
  const TRect Title = Grid->CalcCellRect(Grid->IndicatorOffset(), 0, false);
  EXPECT_NE(Pixel(Title.Left + 150, Title.Top + Step() + L / 2), clWhite);
}

} // namespace
