// AxisGridPlaceBoxTest.cpp: the layout of data cells of an axis grid over
// parts of the test server into a data area and in-cell buttons (edit
// buttons shown in every cell, cell buttons left and right), the buffer of
// the visible cells' boxes, hit testing at the strips' borders, hot
// tracking over buttons, text and images shown as links, data hints, the
// grid-line colour schemes and the border.
#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/editors/MemoEditFormsEh.h"
#include "platform/rtl/ScopeExit.h"

#include "tests/gridlib/axisgrid/AxisGridTestSupport.h"

#include <gtest/gtest.h>

#include "platform/gui/Themes.h"

#include <set>

using namespace axisgrid_test;

namespace {

// Builds a one-title-row grid over the parts dataset with cells of a fixed 200 by 24 pixels, so
// that the edges of buttons, text and data areas can be worked out by hand and compared exactly.
// MakeGrid sets up the form, the bars and the sizes; a test then changes buttons or flags, renews
// the buffered boxes where the change needs it, and reads the layout through GetCellPlaceBox, a
// hit test, UpdateHotTrack or the hint parameters. Columns count from 0 and row 0 holds titles, so
// the first data cell is (0, 1).
constexpr Integer BoxCellWidth = 200;
constexpr Integer BoxCellHeight = 24;

// One fixed row of titles, the bars as columns after no fixed column; the
// columns named in Raised are drawn raised.
class TBoxAxisGridEh : public TTestAxisGridEh {
public:
  // Both bars are hidden so that they take nothing from the client area; the expected pixel
  // positions and the number of visible cells rest on that.
  explicit TBoxAxisGridEh(TComponent* AOwner) : TTestAxisGridEh(AOwner)
  {
    HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    SetFixedColCount(0);
    SetFixedRowCount(1);
  }
  // Takes the column count from the bars, so it has to run after they are added. Counts are set
  // before the sizes because the loops run over ColCount and RowCount. One bar and four rows give
  // bounds of 204 by 100: 200 by 96 for the cells and 4 pixels over in each direction.
  void Arrange(Integer Rows = 4)
  {
    SetColCount(AxisBars()->Count());
    SetRowCount(Rows);
    for (Integer I = 0; I < ColCount(); ++I)
      SetColWidths(I, BoxCellWidth);
    for (Integer I = 0; I < RowCount(); ++I)
      SetRowHeights(I, BoxCellHeight);
    SetBounds(0, 0, BoxCellWidth * ColCount() + 4, BoxCellHeight * RowCount() + 4);
    HandleNeeded();
  }
  // Adds to the base grid's answer and never takes from it: a column outside Raised keeps whatever
  // look the base chooses.
  bool IsCell3D(Integer ACol, Integer ARow, TGridDrawState State) override
  {
    return Raised.count(ACol) > 0 || TTestAxisGridEh::IsCell3D(ACol, ARow, State);
  }
  // A plain set, so changing it tells the grid nothing; boxes laid out earlier stay as they were
  // until InvalidatePlaceBoxes is called.
  std::set<Integer> Raised;
  using TCustomDBAxisGridEh::FInplaceEditorButtonWidth;
};

// The rectangles of a box's children, left to right as "kind:left-right".
std::string Strips(TInCellPlaceBoxEh* Box)
{
  // The strips come out in the order of ChildItem, not sorted by position. With a left button the
  // data area is still listed first, as in "data:17-198 cell:0-16".
  std::string S;
  for (Integer I = 0; I < Box->ChildCount(); ++I) {
    TInCellPlaceBoxEh* C = Box->ChildItem(I);
    // The test for no control has to come first: a dynamic_cast of a null pointer yields null too,
    // and the data area would be named "edit".
    const char* Kind = !C->Control() ? "data"
                     : dynamic_cast<TCellButtonEh*>(C->Control()) ? "cell"
                                                                  : "edit";
    S += (S.empty() ? "" : " ") + std::string(Kind) + ":" + std::to_string(C->AreaRect().Left) + "-" +
         std::to_string(C->AreaRect().Right);
  }
  return S;
}

// Box is null until MakeGrid has run, so a test calls MakeGrid before anything else. The grid is
// created with Form as its owner, and the tests do not delete it.
class AxisGridPlaceBoxTest : public AxisGridFormTest {
protected:
  // Puts Box in the place of the fixture's Grid. The bars all show the same field, s_name, so
  // columns differ just by what a test adds to them. Arrange comes last since it reads the number
  // of bars.
  void MakeGrid(Integer BarCount = 1)
  {
    ReadForm(PartsForm("").c_str());
    delete Grid;
    Box = new TBoxAxisGridEh(Form);
    Box->SetParent(Form);
    Box->SetDataSource(Find<TDataSource>(Form, "PartsSource"));
    Box->AxisBars()->Clear();
    for (Integer I = 0; I < BarCount; ++I) {
      // The cast is unchecked and holds only while the test grid's collection creates
      // TTestAxisBarEh items.
      auto* Bar = static_cast<TTestAxisBarEh*>(Box->AxisBars()->Add());
      Bar->SetFieldName(QStringLiteral("s_name"));
      Bar->GivesTextArea = true;
    }
    Parts->Open();
    Box->Arrange();
  }
  TBoxAxisGridEh* Box = nullptr;
};

// ---------------------------------------------------------------------------
// The boxes themselves.

TEST(InCellPlaceBoxTest, ChildrenAreReusedAndHitTestedWithoutTheirFarEdges)
{
  TInCellPlaceBoxEh Box;
  TInCellPlaceBoxEh* A = Box.AddChild();
  TInCellPlaceBoxEh* B = Box.AddChild();
  // The two rectangles share the border x = 10. As right and bottom edges are left out, (9, 19)
  // belongs to A and (10, 0) to B, while x = 30 and y = 20 belong to neither.
  A->SetCtrlClientRect(TRect(0, 0, 10, 20));
  B->SetCtrlClientRect(TRect(10, 0, 30, 20));
  TObject Inner;
  // Sits one level below B, so finding it by its control shows that the search goes into
  // grandchildren and not just over the direct children.
  B->AddChild()->SetControl(&Inner);

  struct Probe {
    Integer X, Y;
    TInCellPlaceBoxEh* Expected;
  };
  for (const Probe& P : {Probe{0, 0, A}, Probe{9, 19, A}, Probe{10, 0, B}, Probe{29, 19, B}, Probe{30, 5, nullptr},
                         Probe{5, 20, nullptr}, Probe{-1, 5, nullptr}})
    EXPECT_EQ(Box.GetChildAtPos(P.X, P.Y), P.Expected) << P.X << "," << P.Y;
  EXPECT_EQ(Box.FindChildBoxByControl(&Inner), B->ChildItem(0)) << "searched depth first";

  // Clearing keeps the child objects for the next layout. A pointer held from before may therefore
  // come back as a different strip, with its rectangle and children emptied.
  Box.ClearChildList();
  EXPECT_EQ(Box.ChildCount(), 0);
  EXPECT_EQ(Box.GetChildAtPos(5, 5), nullptr);
  EXPECT_EQ(Box.FindChildBoxByControl(&Inner), nullptr);
  EXPECT_EQ(Box.AddChild(), A) << "the first child object comes back";
  EXPECT_EQ(Box.AddChild(), B);
  EXPECT_TRUE(B->CtrlClientRect().IsEmpty()) << "cleared for reuse";
  EXPECT_EQ(B->ChildCount(), 0);
  // After a reset the test asks just for a non-null child and compares nothing with A or B, whose
  // identity is no longer relied on.
  Box.ResetChildList();
  EXPECT_EQ(Box.ChildCount(), 0);
  EXPECT_NE(Box.AddChild(), nullptr);
}

// ---------------------------------------------------------------------------
// Layout of a cell.

TEST_F(AxisGridPlaceBoxTest, CellReadsLeftButtonsDataEditButtonsRightButtons)
{
  // One grid and one bar serve the whole table, so the loop sets up everything a case depends on
  // afresh, including what the case leaves out.
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  const Integer Scroll = GetSystemMetrics(SM_CXVSCROLL);
  const Integer FlatWidth = FlatButtonWidthEh();

  struct Case {
    const char* Name;
    bool Flat;
    bool Raised;
    // Zero is not the same as -1: the button exists and takes the default width, which is Scroll
    // in a grid that is not flat and FlatWidth + 1 in a flat one.
    Integer LeftWidth;    // -1: no left cell button
    bool EditButton;      // the main edit button shown in every cell
    Integer RightWidth;   // -1: no right cell button
    std::string Expected;
  };
  auto N = [](Integer V) { return std::to_string(V); };
  const Integer W = BoxCellWidth - 1;   // without the vertical grid line
  // A flat grid drawn without themes widens its buttons.
  const bool Themes = TStyleManager::SystemThemesEnabled();
  // The setting is static and outlives the grid, so its former value is kept in Themes and put
  // back after the loop.
  TStyleManager::SetSystemThemesEnabled(false);
  const Integer ScrollEdit = Scroll;
  // Widths are taken off W = 199 from both ends and the data area gets the rest. With a scroll bar
  // 17 pixels wide, "all four" gives data 16-165, edit 165-182, left button 0-16 and right button
  // 182-199. In the last case the left button ends at 150 and the right one starts there, running
  // on to 300 beyond the cell, which leaves the data area empty at 150-150 instead of inverted.
  const std::vector<Case> Cases = {
    {"data only", false, false, -1, false, -1, "data:0-" + N(W)},
    {"all four", false, false, 16, true, 0,
     "data:16-" + N(W - ScrollEdit - Scroll) + " edit:" + N(W - ScrollEdit - Scroll) + "-" + N(W - Scroll) +
       " cell:0-16 cell:" + N(W - Scroll) + "-" + N(W)},
    {"flat widens set widths by two, default ones by one", true, false, 16, false, 0,
     "data:18-" + N(W - FlatWidth - 1) + " cell:0-18 cell:" + N(W - FlatWidth - 1) + "-" + N(W)},
    {"raised cell: data shrinks, left button at the edge", false, true, 16, false, -1,
     "data:17-" + N(W - 1) + " cell:0-16"},
    {"buttons wider than the cell: no negative data area", false, false, 150, false, 150,
     "data:150-150 cell:0-150 cell:150-300"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Box->SetFlat(C.Flat);
    // Assigned directly so that the default button width is a known number in both styles; the
    // table's expected strings are computed from the same two values.
    Box->FInplaceEditorButtonWidth = C.Flat ? FlatWidth : Scroll;
    Box->Raised.clear();
    if (C.Raised)
      Box->Raised.insert(0);
    // Buttons of the previous case would otherwise stay and add strips.
    Bar->CellButtons()->Clear();
    if (C.LeftWidth >= 0) {
      TCellButtonEh* B = Bar->CellButtons()->Add();
      B->SetHorzPlacement(ebhpLeftEh);
      B->SetWidth(C.LeftWidth);
    }
    if (C.RightWidth >= 0) {
      TCellButtonEh* B = Bar->CellButtons()->Add();
      B->SetHorzPlacement(ebhpRightEh);
      B->SetWidth(C.RightWidth);
    }
    Bar->SetAlwaysShowEditButton(C.EditButton);
    Bar->EditButton()->SetVisible(C.EditButton);
    // Raised and FInplaceEditorButtonWidth are plain members, and writing them cannot renew the
    // buffer; without this call the box read next could date from the case before.
    Box->InvalidatePlaceBoxes();
    TInCellPlaceBoxEh* Cell = Box->GetCellPlaceBox(0, 1);
    ASSERT_NE(Cell, nullptr);
    EXPECT_EQ(Strips(Cell), C.Expected);
    if (C.Raised) {
      // Child 0 is the data area. In a raised cell it loses one pixel on each side: top 1, and
      // bottom 22 from a cell that is 23 high without its grid line. The left button keeps its
      // place at the cell's edge.
      EXPECT_EQ(Cell->ChildItem(0)->AreaRect().Top, 1);
      EXPECT_EQ(Cell->ChildItem(0)->AreaRect().Bottom, BoxCellHeight - 1 - 1);
    }
  }
  TStyleManager::SetSystemThemesEnabled(Themes);
}

TEST_F(AxisGridPlaceBoxTest, EveryVisibleCellHasItsBoxAndHiddenCellsNone)
{
  MakeGrid(3);
  // The window is cut to 400 by 72 pixels: columns 0 and 1 fit, and rows 0 to 2. Row 3 would start
  // at y = 72, just outside. Column 1 alone gets a button, so its count of two children tells its
  // boxes from those of its neighbours.
  Box->SetBounds(0, 0, BoxCellWidth * 2, BoxCellHeight * 3);
  Box->AxisBars()->AxisBar(1)->CellButtons()->Add()->SetWidth(20);
  Box->InvalidatePlaceBoxes();
  TInCellPlaceBoxEh* Visible = Box->GetCellPlaceBox(1, 1);
  ASSERT_NE(Visible, nullptr);
  EXPECT_EQ(Visible->ChildCount(), 2);
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 1);
  EXPECT_EQ(Box->GetCellPlaceBox(0, 0)->ChildCount(), 0) << "title cells hold no data area";
  EXPECT_EQ(Box->GetCellPlaceBox(1, 3), nullptr) << "the row below the window";

  // Scrolled one column on, the first column's cells have no box, and do
  // not take the box of the cell now shown first.
  Box->SetLeftCol(1);
  // Boxes are kept by place in the window, so after scrolling column 1 stands where column 0 was.
  // The counts prove that lookups still go by grid column: two children for column 1, one for
  // column 2.
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1), nullptr);
  ASSERT_NE(Box->GetCellPlaceBox(1, 1), nullptr);
  EXPECT_EQ(Box->GetCellPlaceBox(1, 1)->ChildCount(), 2);
  EXPECT_EQ(Box->GetCellPlaceBox(2, 1)->ChildCount(), 1);
}

// Cell buttons added, hidden or shown while the grid runs are laid out at
// once, for drawing and for hit testing, without anyone renewing the boxes.
TEST_F(AxisGridPlaceBoxTest, ButtonsChangedAtRunTimeAreLaidOutAtOnce)
{
  MakeGrid(1);
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  Bar->SetInplaceEditorButtonHeight(BoxCellHeight);
  // The last explicit renewal in this test. Every count after it has to come right from the change
  // to the button alone.
  Box->InvalidatePlaceBoxes();
  ASSERT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 1);
  TCellButtonEh* B = Bar->CellButtons()->Add();
  B->SetWidth(20);
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 2) << "added";
  // The 20 pixel button covers x 179 to 198 of the cell, so x = 195 lies on it.
  TInCellPlaceBoxEh* Hit = Box->GetCellPlaceBoxChildAtPos(0, 1, BoxCellWidth - 5, BoxCellHeight / 2, Bar);
  ASSERT_NE(Hit, nullptr);
  EXPECT_EQ(Hit->Control(), B) << "the new button is hit-tested";
  B->SetVisible(false);
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 1) << "hidden";
  B->SetVisible(true);
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 2) << "shown again";
  Bar->CellButtons()->Clear();
  EXPECT_EQ(Box->GetCellPlaceBox(0, 1)->ChildCount(), 1) << "removed";
}

// A cell button without handlers takes the bar's default action on its
// release: the ellipsis of a text bar edits the cell's text in the memo
// editor. A handler that takes the click leaves the default action out.
TEST_F(AxisGridPlaceBoxTest, CellButtonTakesTheDefaultActionOnRelease)
{
  MakeGrid(1);
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  TCellButtonEh* B = Bar->CellButtons()->Add();
  B->SetStyle(ebsEllipsisEh);
  B->SetWidth(20);
  B->SetDefaultAction(true);
  Bar->SetInplaceEditorButtonHeight(BoxCellHeight);
  const String Before = Bar->DisplayText();
  int Calls = 0;
  String Shown;
  const TEditMemoTextProcEh Old = EditMemoTextProcEh();
  // The hook is global and the lambda below captures locals by reference, so it must be gone
  // before they are. Restore is declared after Calls and Shown, hence destroyed first, also when
  // an assertion ends the test early.
  ScopeExit Restore([&] { EditMemoTextProcEh() = Old; });
  // Stands in for the memo editor: it records the text it was given, appends to it and returns
  // true, as if the user had accepted the change.
  EditMemoTextProcEh() = [&](String& Text, const TRect&, bool) {
    ++Calls;
    Shown = Text;
    Text += QStringLiteral(", длинный");
    return true;
  };
  // Looks the button's box up anew for each click, as the layout may have been rebuilt since the
  // last one. It expects Calls to be 0 on entry, so the counter must be reset before a second
  // click.
  auto Click = [&] {
    TInCellPlaceBoxEh* Child = Box->GetCellPlaceBox(0, 1)->FindChildBoxByControl(B);
    ASSERT_NE(Child, nullptr);
    B->InCellMouseDown(0, 1, Child, mbLeft, {}, 3, 3);
    EXPECT_EQ(Calls, 0) << "the press is not the ellipsis' action";
    B->InCellMouseUp(0, 1, Child, mbLeft, {}, 3, 3);
  };
  Click();
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(Shown, Before);
  EXPECT_EQ(Bar->Field()->AsString(), Before + QStringLiteral(", длинный"));
  // Drops the edited name, so that the second click starts from an unchanged record.
  Parts->Cancel();

  // Setting Handled is what holds back the default action; the editor hook stays installed and
  // would count a call.
  B->OnClick = [](TObject*, bool& Handled) { Handled = true; };
  Calls = 0;
  Click();
  EXPECT_EQ(Calls, 0);
}

TEST_F(AxisGridPlaceBoxTest, BufferCoordinatesOfFixedScrollingAndContraCells)
{
  MakeGrid(11);
  // One fixed column, ten scrolling columns of which 3 to 6 show, and one
  // contra column.
  Box->SetFixedColCount(1);
  Box->SetColCount(11);
  Box->SetContraColCount(1);
  for (Integer I = 0; I < Box->GetFullColCount(); ++I)
    Box->SetColWidths(I, 50);
  // The client area is made exactly six columns of 50 wide, with the border added on top. The
  // fixed and the contra column take two of them and leave four for scrolling: grid columns 4 to 7
  // once LeftCol is 4.
  Box->SetBounds(0, 0, 50 * 6 + Box->Width() - Box->ClientWidth(), 100);
  Box->SetLeftCol(4);
  // The axis counts scrolling cells without the fixed one, so grid column 4 is scrolling cell 3.
  ASSERT_EQ(Box->HorzAxis()->RolStartVisCel(), 3);
  ASSERT_EQ(Box->HorzAxis()->RolLastVisCel(), 6);
  struct Case {
    Integer GridCol, BufferCol;
  };
  // The buffer holds fixed, visible scrolling and contra cells without gaps. Grid column 4 becomes
  // 4 - 4 + 1 = 1 and column 7 becomes 4; the contra column 11 follows the one fixed and four
  // visible columns at 5.
  for (const Case& C : {Case{0, 0}, Case{4, 1}, Case{5, 2}, Case{7, 4}, Case{11, 5}})
    EXPECT_EQ(Box->CellPlaceBoxVisibleList()->GridToPlaceBoxArrayCoord(TGridCoord(C.GridCol, 1)).X, C.BufferCol)
      << "grid column " << C.GridCol;
}

// ---------------------------------------------------------------------------
// Hit testing and hot tracking.

TEST_F(AxisGridPlaceBoxTest, HitTestingFindsTheStripAtItsBorders)
{
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  TCellButtonEh* Left = Bar->CellButtons()->Add();
  Left->SetHorzPlacement(ebhpLeftEh);
  Left->SetWidth(20);
  TCellButtonEh* Right = Bar->CellButtons()->Add();
  Right->SetWidth(30);
  Bar->SetInplaceEditorButtonHeight(BoxCellHeight);
  Box->InvalidatePlaceBoxes();
  const Integer W = BoxCellWidth - 1;

  struct Probe {
    Integer X;
    TObject* Control;   // nullptr: the data area
  };
  {
    const bool RightToLeft = Box->UseRightToLeftAlignment();
    // The strips are 0-20 for the left button, 20-169 for the data and 169-199 for the right
    // button. The probes take the first and last pixel of each: 168 is still data, 169 already the
    // button.
    for (const Probe& P : {Probe{0, Left}, Probe{19, Left}, Probe{20, nullptr}, Probe{W - 31, nullptr},
                           Probe{W - 30, Right}, Probe{W - 1, Right}}) {
      TInCellPlaceBoxEh* Child = Box->GetCellPlaceBoxChildAtPos(0, 1, P.X, 5, Bar);
      ASSERT_NE(Child, nullptr) << P.X;
      EXPECT_EQ(Child->Control(), P.Control) << P.X;

      // The mouse over the same strip on screen; mirrored right to left.
      const TRect R = Box->CalcCellRect(0, 1, true);
      // Hit testing takes x from the cell's logical start, the mouse comes in screen order. For a
      // cell from 0 to 200 read right to left, strip x 0 is found at screen x 199.
      const Integer ScreenX = RightToLeft ? R.Right - 1 - P.X : R.Left + P.X;
      Box->UpdateHotTrack(ScreenX, R.Top + 5);
      Box->UpdateHotTrack(ScreenX, R.Top + 5);
      ASSERT_NE(Box->HotTrackInCellControl(), nullptr) << P.X;
      EXPECT_EQ(Box->HotTrackInCellControl()->Control(), P.Control) << "screen x " << ScreenX;
    }
  }
  // The cell is 200 wide but the last strip ends at 199, so x = 199 hits no child at all.
  EXPECT_EQ(Box->GetCellPlaceBoxChildAtPos(0, 1, W, 5, Bar), nullptr) << "the grid line";
}

// The pointer leaving a cell's button for the empty area beside the last
// column leaves no hot button or link behind, and moving on there repaints
// no cell.
TEST_F(AxisGridPlaceBoxTest, PointerLeavingAButtonForTheEmptyAreaLeavesNothingHot)
{
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  TCellButtonEh* Button = Bar->CellButtons()->Add();
  Button->SetWidth(30);
  Bar->SetInplaceEditorButtonHeight(BoxCellHeight);
  // Widens the grid but not its column, which leaves about 60 pixels holding no cell.
  Box->SetWidth(Box->Width() + 60);
  Box->InvalidatePlaceBoxes();
  const TRect R = Box->CalcCellRect(0, 1, true);
  const Integer OnButton = Box->UseRightToLeftAlignment() ? R.Left + 10 : R.Right - 10;
  for (int Move = 0; Move < 2; ++Move)
    Box->UpdateHotTrack(OnButton, R.Top + 5);
  ASSERT_NE(Box->HotTrackInCellControl(), nullptr);
  ASSERT_EQ(Box->HotTrackInCellControl()->Control(), Button);
  // The empty area lies to the right of the column, or to its left in a right-to-left grid. The
  // three steps stay inside it, so the state is checked on entering and while moving on.
  const Integer Empty = Box->UseRightToLeftAlignment() ? 5 : Box->ClientWidth() - 20;
  for (Integer Step = 0; Step < 3; ++Step) {
    SCOPED_TRACE(Step);
    Box->UpdateHotTrack(Empty + Step, R.Top + 5);
    EXPECT_EQ(Box->HotTrackCell(), TGridCoord(-1, -1));
    EXPECT_EQ(Box->HotTrackInCellControl(), nullptr);
    EXPECT_EQ(Box->MousePointInCellTextBoundIndex(), -1);
  }
  // Going back shows that leaving has reset the state fully and the same button can become hot
  // again.
  for (int Move = 0; Move < 2; ++Move)
    Box->UpdateHotTrack(OnButton, R.Top + 5);
  ASSERT_NE(Box->HotTrackInCellControl(), nullptr) << "the button is hot again";
  EXPECT_EQ(Box->HotTrackInCellControl()->Control(), Button);
}

TEST_F(AxisGridPlaceBoxTest, TextAndImageBoundsOfTheHotCellMakeLinks)
{
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  TImageList Images(Form);
  Images.SetWidth(16);
  Images.SetHeight(16);
  Bar->SetImageList(&Images);
  Bar->SetShowImageAndText(true);
  Bar->SetCellDataIsLink(true);
  Box->InvalidatePlaceBoxes();

  const TRect R = Box->CalcCellRect(0, 1, true);
  // This move makes the cell hot and fills MouseCellTextBounds; the rectangles read below are
  // relative to the cell, not to the grid.
  Box->UpdateHotTrack(R.Left + 100, R.Top + 5);
  ASSERT_EQ(Box->MouseCellTextBounds().size(), 2u) << "the image, then the text";
  const TRect Image = Box->MouseCellTextBounds()[0];
  const TRect Text = Box->MouseCellTextBounds()[1];
  EXPECT_EQ(Image, TRect(0, 0, 16, 16));
  EXPECT_GT(Text.Width(), 0);
  EXPECT_EQ(Text.Left, 16 + 5 + 2) << "left text: after the image strip, 2 pixels in";

  struct Step {
    TPoint InCell;
    Integer Index;
    bool OverData;
  };
  // The last point, (195, 21), lies in the hot cell but in neither rectangle, so the index is -1
  // although the cell itself is under the mouse.
  const Step Steps[] = {{TPoint(Text.Left + 1, Text.Top + 1), 1, true},
                        {TPoint(Image.Left + 1, Image.Top + 1), 0, false},
                        {TPoint(BoxCellWidth - 5, BoxCellHeight - 3), -1, false}};
  for (const Step& S : Steps) {
    Box->UpdateHotTrack(R.Left + S.InCell.X, R.Top + S.InCell.Y);
    EXPECT_EQ(Box->MousePointInCellTextBoundIndex(), S.Index) << S.InCell.X;
    EXPECT_EQ(Box->IsMouseOverCellDataLink(), S.OverData) << S.InCell.X;
    // Being over the image is not enough for an image link; the bar must also treat its images as
    // links. The data link, in contrast, holds over the text and not over the image.
    EXPECT_EQ(Box->IsMouseOverCellImageLink(), S.Index == 0 && Bar->GetCellImageIsLink()) << S.InCell.X;
    // The text under the mouse is drawn underlined as a link; other cells not.
    TFont Font;
    // Row 2 shows the same bar but is not under the mouse, so it must stay without underline even
    // while row 1 has one.
    for (const Integer Row : {1, 2}) {
      TAxisColCellParamsEh Params;
      Params.SetCol(0);
      Params.SetRow(Row);
      Params.SetFont(&Font);
      // The parameters point to this one font, so an underline set for row 1 would still be there
      // for row 2 without the reset.
      Font.SetStyle({});
      Bar->GetColCellParams(false, &Params);
      EXPECT_EQ(Font.Style().Contains(fsUnderline), S.OverData && Row == 1) << S.InCell.X << " row " << Row;
    }
  }
}

// ---------------------------------------------------------------------------
// Data hints.

TEST_F(AxisGridPlaceBoxTest, HintShowsCutTextAndButtonHints)
{
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  TCellButtonEh* Button = Bar->CellButtons()->Add();
  Button->SetWidth(20);
  Button->SetHint(QStringLiteral("Подобрать"));
  Bar->SetInplaceEditorButtonHeight(BoxCellHeight);
  Box->InvalidatePlaceBoxes();
  const TRect Cell = Box->CalcCellRect(0, 1, true);

  // Hands in new parameters for each call, with CursorRect preset to the whole cell, so that no
  // text is left from an earlier hint and a narrowed rectangle can be told from the preset.
  auto Hint = [&](TPoint At) {
    auto P = std::make_unique<TDBAxisGridDataHintParamsEh>();
    P->CursorRect = Cell;
    Box->DefaultFillDataHintShowInfo(At, TGridCoord(0, 1), Bar, P.get());
    return P;
  };

  // Over the button: the button's own hint over the button's rectangle.
  auto OnButton = Hint(TPoint(Cell.Right - 5, Cell.Top + 5));
  EXPECT_EQ(OnButton->HintStr, QStringLiteral("Подобрать"));
  EXPECT_EQ(OnButton->EditButtonControl, Button);
  // The button is 20 wide and ends one pixel before the cell's right edge, where the grid line
  // runs; the height is 23 for the same reason.
  EXPECT_EQ(OnButton->CursorRect, TRect(Cell.Right - 1 - 20, Cell.Top, Cell.Right - 1, Cell.Top + BoxCellHeight - 1));

  // The short name fits: no hint; a long one is cut: the hint is the text.
  Parts->First();
  auto Short = Hint(TPoint(Cell.Left + 10, Cell.Top + 5));
  EXPECT_TRUE(Short->HintStr.isEmpty()) << Short->HintStr.toStdString();
  // The long name is put into the record without posting it. The hint has to be asked for before
  // Cancel, which brings the short name back.
  Parts->Edit();
  const String Long = QStringLiteral("Болт М8 оцинкованный с шестигранной головкой, класс прочности 8.8");
  Parts->FieldByName(QStringLiteral("s_name"))->SetAsString(Long);
  auto Cut = Hint(TPoint(Cell.Left + 10, Cell.Top + 5));
  EXPECT_EQ(Cut->HintStr, Long);
  EXPECT_EQ(Cut->HintPos.Y, Cell.Top - 1);
  Parts->Cancel();
}

TEST_F(AxisGridPlaceBoxTest, CheckBoxHintIsThePickListTextOfItsState)
{
  MakeGrid();
  TAxisBarEh* Bar = Box->AxisBars()->AxisBar(0);
  Bar->SetFieldName(QStringLiteral("b_done"));
  Parts->Close();
  Parts->Open();
  Bar->SetCheckboxes(true);
  // The field's own texts of true and false are the checked and unchecked keys.
  Parts->First();
  const String Yes = Parts->FieldByName(QStringLiteral("b_done"))->Text();
  Parts->Next();
  const String No = Parts->FieldByName(QStringLiteral("b_done"))->Text();
  // The keys are taken from the field's own texts instead of being written out, so the test does
  // not depend on how the field words its two values.
  Bar->KeyList()->SetText(Yes + QStringLiteral("\n") + No);
  const TRect Cell = Box->CalcCellRect(0, 1, true);
  struct Case {
    const char* PickList;
    Integer Record;
    const char* Expected;
  };
  // Records: 1 done (checked), 2 not done, 3 unknown (grayed).
  for (const Case& C : {Case{"Нет\nДа\nНе знаю", 1, "Да"}, Case{"Нет\nДа\nНе знаю", 2, "Нет"},
                        Case{"Нет\nДа\nНе знаю", 3, "Не знаю"}, Case{"Нет\nДа", 3, ""}}) {
    Bar->PickList()->SetText(QString::fromUtf8(C.PickList));
    Parts->First();
    // Moves relative to the first record, so record 3 is two steps on. Its grayed state needs a
    // third line in the pick list; with two lines there is none and the hint stays empty.
    Parts->MoveBy(C.Record - 1);
    TDBAxisGridDataHintParamsEh P;
    P.CursorRect = Cell;
    Box->DefaultFillDataHintShowInfo(TPoint(Cell.Left + 10, Cell.Top + 5), TGridCoord(0, 1), Bar, &P);
    EXPECT_EQ(P.HintStr, QString::fromUtf8(C.Expected)) << C.Record << " " << C.PickList;
  }
}

// ---------------------------------------------------------------------------
// Border.

TEST_F(AxisGridPlaceBoxTest, ExtendedBorderFollowsFlatnessColourAndEdges)
{
  MakeGrid();
  TControlBorderEh* B = Box->Border();
  struct Case {
    bool Flat, Ctl3D;
    TColor Color;
    TEdgeBorders Edges;
    bool Expected;
  };
  const TEdgeBorders All{ebLeft, ebTop, ebRight, ebBottom};
  const TEdgeBorders Three{ebLeft, ebRight, ebBottom};
  // The default is true for a flat grid that has at least one of these: Ctl3D, a colour other than
  // clDefault, or an edge left out. The first case has a colour and a missing edge and still gives
  // false because it is not flat; the second is flat but has none of the three.
  for (const Case& C : {Case{false, true, clRed, Three, false}, Case{true, false, clDefault, All, false},
                        Case{true, true, clDefault, All, true}, Case{true, false, clRed, All, true},
                        Case{true, false, clDefault, Three, true}}) {
    Box->SetFlat(C.Flat);
    Box->SetCtl3D(C.Ctl3D);
    B->SetColor(C.Color);
    B->SetEdgeBorders(C.Edges);
    EXPECT_EQ(B->DefaultExtendedDraw(), C.Expected);
    EXPECT_EQ(B->ExtendedDraw(), C.Expected) << "not stored: the default";
  }
  // The last case left the default at true, so a stored false can be told from it. Taking the
  // stored mark away afterwards makes the property follow the default again.
  B->SetExtendedDraw(false);
  EXPECT_TRUE(B->ExtendedDrawStored());
  EXPECT_FALSE(B->ExtendedDraw());
  B->SetExtendedDrawStored(false);
  EXPECT_TRUE(B->ExtendedDraw());
}

} // namespace
