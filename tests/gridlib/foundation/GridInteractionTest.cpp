// GridInteractionTest.cpp: the demo grid driven by keys and the mouse: range
// selection, sizing columns and rows by their borders, moving a column with
// auto-scroll, hot tracking and the cell mouse events.
#include "GridTestSupport.h"

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// The demo grid with hot-trackable data cells and a record of cell events.
class TTrackingGrid : public TDemoGridEh {
public:
  using TDemoGridEh::TDemoGridEh;
  bool Trackable = true;
  std::vector<TGridCoord> Downs, Clicks;
protected:
  // Limits tracking to the data cells: the number and name columns, the title row and the totals
  // row, whose index starts at RowCount, are left out.
  bool IsCellHotTrackable(Integer ACol, Integer ARow) override
  {
    return Trackable && ACol >= FixedColCount() && ARow >= FixedRowCount() && ARow < RowCount();
  }
  // Records the cell and does not call the base method. This and the click override are reached
  // after the grid's event handler, and a handler that sets its Processed flag keeps the click
  // from getting here.
  void DefaultCellMouseDown(TGridCoord Cell, TMouseButton, TPoint, TPoint, TRect, TShiftState) override
  {
    Downs.push_back(Cell);
  }
  void DefaultCellMouseClick(TGridCoord Cell, TMouseButton, TPoint, TPoint, TRect, TShiftState) override
  {
    Clicks.push_back(Cell);
  }
};

class GridInteraction : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = ShownForm();
    Grid = PlaceGrid<TTrackingGrid>(Form, 700, 400);
    Grid->SetOptions(Grid->Options() - TGridOptionsEh{goEditingEh});
    // Brings the layout up to date, since the tests go on to use cell rectangles and fixed pixel
    // positions.
    Grid->CheckUpdateAxises();
  }
  // The centre of a cell in client coordinates.
  TPoint Centre(Integer ACol, Integer ARow)
  {
    const TRect R = Grid->CalcCellRect(ACol, ARow, true);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  TTestClock Clock;   // the grid's timers run on it, before the grid exists
  TForm* Form = nullptr;
  TTrackingGrid* Grid = nullptr;
};

} // namespace

TEST_F(GridInteraction, RangeSelectionWithShiftAndTheMouse)
{
  Grid->SetRow(2);
  Grid->SetCol(3);
  Key(Grid, Qt::Key_Down, Qt::ShiftModifier);
  Key(Grid, Qt::Key_Down, Qt::ShiftModifier);
  Key(Grid, Qt::Key_Right, Qt::ShiftModifier);
  // The rectangle reads left, top, right, bottom. Two steps down and one right take the anchor
  // from (3, 2) to (4, 4), while the current cell stays at the start.
  EXPECT_EQ(Grid->GetSelection(), TGridRect(3, 2, 4, 4)) << "Shift moves only the anchor";
  EXPECT_EQ(Grid->Row(), 2);
  Key(Grid, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Grid->GetSelection(), TGridRect(3, 2, 4, 4)) << "Shift+Tab does nothing then";
  // The step counts from the current cell in row 2, not from the anchor in row 4, so the selection
  // becomes row 3 alone.
  Key(Grid, Qt::Key_Down);
  EXPECT_EQ(Grid->GetSelection(), TGridRect(3, 3, 3, 3)) << "a plain key collapses the range";

  // Drag from one cell to another; then Shift+click moves the anchor.
  const TPoint From = Centre(2, 2), To = Centre(4, 5);
  // The press makes (2, 2) the current cell. It stays so during the drag, and the later
  // Shift+click stretches the range from it as well.
  LeftDown(Grid, From.X, From.Y);
  EXPECT_EQ(Grid->GridState(), gsSelectingEh);
  MoveTo(Grid, To.X, To.Y);
  LeftUp(Grid, To.X, To.Y);
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_EQ(Grid->GetSelection(), TGridRect(2, 2, 4, 5));
  EXPECT_EQ(Grid->Col(), 2);
  const TPoint Far = Centre(6, 7);
  Click(Grid, Far.X, Far.Y, {ssShift});
  EXPECT_EQ(Grid->GetSelection(), TGridRect(2, 2, 6, 7));
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
}

TEST_F(GridInteraction, SelectingBelowTheLastRowScrollsEveryTick)
{
  const TPoint From = Centre(3, 5);
  LeftDown(Grid, From.X, From.Y);
  EXPECT_TRUE(Grid->GridTimer()->Enabled());
  EXPECT_EQ(Grid->GridTimer()->Interval(), 60u);
  const Integer Top = Grid->TopRow();
  MoveTo(Grid, From.X, Grid->ClientHeight() + 30);
  // The tick reads the cursor position and not the last mouse message, so the cursor has to be put
  // there in addition to the move.
  CursorAt(Grid, TPoint(From.X, Grid->ClientHeight() + 30));
  EXPECT_EQ(Grid->AnchorCell().Y, 5) << "outside the rows the mouse leaves the anchor to the timer";
  const Integer Last = Grid->LastFullVisibleRow();
  Clock.Advance(59);
  EXPECT_EQ(Grid->AnchorCell().Y, 5) << "nothing before the interval has passed";
  Clock.Advance(1);
  EXPECT_EQ(Grid->AnchorCell().Y, 6);
  // Enough ticks to go three rows past the last fully visible one. With Last at 19 this is 17: the
  // anchor ends at 5 + 17 = 22 and the view has scrolled by 3. The first tick has already
  // happened, so the loop starts at 1.
  const Integer Ticks = Last - 5 + 3;
  for (int I = 1; I < Ticks; ++I)
    Tick(Grid);
  EXPECT_EQ(Grid->AnchorCell().Y, 5 + Ticks) << "one row per tick";
  EXPECT_EQ(Grid->TopRow(), Top + 3) << "past the last row the view scrolls with it";
  EXPECT_EQ(Grid->LastFullVisibleRow(), 5 + Ticks);
  LeftUp(Grid, From.X, Grid->ClientHeight() + 30);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  EXPECT_EQ(Grid->GetSelection(), TGridRect(3, 5, 3, 5 + Ticks));
}

TEST_F(GridInteraction, SizingBandAroundColumnAndRowEdges)
{
  // Column 2's title ends at 204; row 1's header ends at 40.
  ASSERT_EQ(Grid->HorzAxis()->FixedBoundary(), 154);
  struct Case { const char* Name; Integer X, Y; TGridStateEh State; Integer Index; };
  // The cases sit on both sides of each limit. A column edge reacts from 3 pixels before it to 4
  // after, a row edge from 2 before to 3 after. Columns are sized from the title row, rows from
  // the number column, and the number column itself cannot be sized.
  const Case Cases[] = {
    {"3 left of a column edge", 201, 10, gsColSizingEh, 2},
    {"4 right of a column edge", 208, 10, gsColSizingEh, 2},
    {"4 left of a column edge", 200, 10, gsNormalEh, -1},
    {"5 right of a column edge", 209, 10, gsNormalEh, -1},
    {"a column edge below the titles", 204, 50, gsNormalEh, -1},
    {"the frozen column's edge", 153, 10, gsColSizingEh, 1},
    {"the indicator column's edge", 44, 10, gsNormalEh, -1},
    {"2 above a row edge", 20, 38, gsRowSizingEh, 1},
    {"3 below a row edge", 20, 43, gsRowSizingEh, 1},
    {"3 above a row edge", 20, 37, gsNormalEh, -1},
    {"4 below a row edge", 20, 44, gsNormalEh, -1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TGridStateEh State = gsNormalEh;
    // Index starts at -5, a value no case expects, so the -1 for "no edge" has to be written by
    // the call itself.
    Integer Index = -5, Pos = 0, Ofs = 0;
    Grid->CalcSizingState(C.X, C.Y, State, Index, Pos, Ofs);
    EXPECT_EQ(State, C.State);
    EXPECT_EQ(Index, C.Index);
    // The cursor must agree with the sizing state at the same point, so the user is not shown a
    // split cursor where a press would do something else.
    EXPECT_EQ(Grid->GetCursorAtPos(TPoint(C.X, C.Y)),
              C.State == gsColSizingEh ? crHSplit : C.State == gsRowSizingEh ? crVSplit : crDefault);
  }
}

TEST_F(GridInteraction, SizingAColumnAndARowByTheirBorders)
{
  // The press is 2 pixels left of the edge at 204, and that distance is kept: with the mouse at
  // 232 the edge is at 234, which makes the column 234 - 154 = 80 wide.
  LeftDown(Grid, 202, 10);
  EXPECT_EQ(Grid->GridState(), gsColSizingEh);
  MoveTo(Grid, 232, 12);
  EXPECT_EQ(Grid->SizingPos(), 234) << "the edge follows the mouse at the press's distance";
  // The sizing line runs across the cells, one pixel before the edge.
  TImageCanvas Image(Grid->ClientWidth(), Grid->ClientHeight(), clFuchsia);
  // Painted while the button is still held, because the line belongs to the drag in progress.
  Grid->PaintInto(&Image);
  EXPECT_EQ(Image.Pixels(233, 150), ColorToRGB(cl3DDkShadow));
  EXPECT_NE(Image.Pixels(234, 150), ColorToRGB(cl3DDkShadow));
  LeftUp(Grid, 232, 12);
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_EQ(Grid->ColWidths(2), 80);

  // A drag to one pixel or less keeps the width; two pixels are taken.
  struct Case { Integer ReleaseX; Integer Width; };
  // Written as the wanted edge minus the 2 pixels between press and edge. Releasing at 153 asks
  // for a width of 1 and leaves 80; releasing at 154 asks for 2 and gets it.
  const Case Cases[] = {{154 + 1 - 2, 80}, {154 + 2 - 2, 2}};
  for (const Case& C : Cases) {
    // Taken from the current width in each round, so the press finds the edge whatever the
    // previous round did.
    const Integer Edge = 154 + Grid->ColWidths(2);
    LeftDown(Grid, Edge - 2, 10);
    MoveTo(Grid, C.ReleaseX, 10);
    LeftUp(Grid, C.ReleaseX, 10);
    EXPECT_EQ(Grid->ColWidths(2), C.Width);
  }

  // The press is 1 pixel below the edge at 40. At 56 the edge is therefore at 55, and row 1, which
  // starts at 20, becomes 35 high. Row 2 keeps its height and is only pushed down.
  LeftDown(Grid, 20, 41);
  EXPECT_EQ(Grid->GridState(), gsRowSizingEh);
  MoveTo(Grid, 20, 56);
  LeftUp(Grid, 20, 56);
  EXPECT_EQ(Grid->RowHeights(1), 35);
  EXPECT_EQ(Grid->RowHeights(2), 20);
}

TEST_F(GridInteraction, MovingAColumnAutoScrollsAndDrops)
{
  Grid->SetColWidths(3, 77);   // marks the moved column
  Grid->CheckUpdateAxises();
  const TPoint Title = Centre(3, 0);
  // Inside the title but well away from its edges, where a press would start sizing and not
  // moving.
  LeftDown(Grid, Title.X - 10, Title.Y);
  ASSERT_EQ(Grid->GridState(), gsColMovingEh);
  EXPECT_EQ(Grid->MoveFromIndex(), 3);
  EXPECT_TRUE(GetGridMoveLineEh()->Visible()) << "the marker shows the drop place";

  // The speed grows with the distance past the edge, over at most 200
  // pixels (less when the screen ends sooner).
  const Integer ScreenEdge = Grid->ClientToScreen(TPoint(Grid->HorzAxis()->ContraStart(), 0)).X;
  const Integer Range = std::min(GetSystemMetrics(SM_CXSCREEN) - ScreenEdge, 200);
  // Keeps the divisor Range - 10 in the expected interval well above zero.
  ASSERT_GT(Range, 20);
  // Lies 250 pixels past the edge, beyond the cap of 200, so the highest speed applies.
  CursorAt(Grid, TPoint(Grid->HorzAxis()->ContraStart() + 250, Title.Y));
  const Integer Left = Grid->LeftCol();
  Tick(Grid);
  Tick(Grid);
  EXPECT_EQ(Grid->LeftCol(), Left + 2) << "a step every tick";
  // Integer arithmetic: with Range at 200 this is 600 / 380 = 1, plus 60, so 61 ms. At 5 pixels
  // past the edge, checked below, the divisor is 2 and the interval becomes 300 + 60 = 360 ms.
  EXPECT_EQ(Grid->GridTimer()->Interval(), Cardinal(Range * 3 / (2 * (Range - 10)) + 60));
  EXPECT_LE(Grid->GridTimer()->Interval(), 61u);
  CursorAt(Grid, TPoint(Grid->HorzAxis()->ContraStart() + 5, Title.Y));
  Tick(Grid);
  EXPECT_EQ(Grid->GridTimer()->Interval(), Cardinal(Range * 3 / 2 + 60)) << "slowly just past the edge";

  // Back over a column's left half: the column lands just before it.
  const Integer Target = Grid->LeftCol() + 2;
  const TRect R = Grid->CalcCellRect(Target, 0, true);
  CursorAt(Grid, TPoint(R.Left + 5, Title.Y));
  // The cursor is back over the columns, so this tick updates the drop place and does not scroll.
  Tick(Grid);
  EXPECT_EQ(Grid->MoveToIndex(), Target);
  LeftUp(Grid, R.Left + 5, Title.Y);
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  // Taking column 3 out shifts the columns after it left by one, so landing just before Target
  // means index Target - 1. With Target at 7 the column ends up at 6. Index 3 now holds its former
  // neighbour with the default width.
  EXPECT_EQ(Grid->ColWidths(Target - 1), 77);
  EXPECT_EQ(Grid->ColWidths(3), 50);
}

// A user's quick drag gives the grid no timer tick between the last move and
// the release: the moves alone place the drop, for columns and for rows.
TEST_F(GridInteraction, QuickDragLandsWhereItIsReleased)
{
  // Lands is the index after the drop. A column dragged from 2 over the right part of 4 ends at 4,
  // since its own old place closes up; dragged from 4 over the left part of 2 it ends at 2.
  struct Case {
    bool Rows;
    Integer From, Over;   // the cell pressed, the cell the drag ends in (its far side)
    Integer Lands;
  };
  for (const Case& C : {Case{false, 2, 4, 4}, Case{false, 4, 2, 2}, Case{true, 2, 5, 5}}) {
    SCOPED_TRACE(::testing::Message() << (C.Rows ? "row " : "column ") << C.From << " over " << C.Over);
    if (C.Rows) {
      // The column cases start a move with the options the grid already has; moving rows has to be
      // switched on first.
      Grid->SetOptions(Grid->Options() + TGridOptionsEh{goRowMovingEh});
      Grid->SetRowHeights(C.From, 31);   // marks the moved row
    } else {
      Grid->SetColWidths(C.From, 77);   // marks the moved column
    }
    Grid->CheckUpdateAxises();
    // Taken after the marked size has been laid out, because the wider column or taller row moves
    // the cells behind it.
    const TPoint Start = C.Rows ? Centre(0, C.From) : Centre(C.From, 0);
    const TRect R = Grid->CalcCellRect(C.Rows ? 0 : C.Over, C.Rows ? C.Over : 0, true);
    const TPoint End = C.Rows ? TPoint(Start.X, R.Bottom - 3) : TPoint(C.From < C.Over ? R.Right - 5 : R.Left + 5, Start.Y);
    LeftDown(Grid, Start.X, Start.Y);
    ASSERT_EQ(Grid->GridState(), C.Rows ? gsRowMovingEh : gsColMovingEh);
    // Neither the clock is advanced nor a tick sent between press and release, so a drop place
    // that was updated by the timer alone would make the case fail.
    MoveTo(Grid, (Start.X + End.X) / 2, (Start.Y + End.Y) / 2);
    MoveTo(Grid, End.X, End.Y);
    LeftUp(Grid, End.X, End.Y);
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
    if (C.Rows) {
      EXPECT_EQ(Grid->RowHeights(C.Lands), 31);
      // The mark is removed so that the next case finds a single cell with the odd size.
      Grid->SetRowHeights(C.Lands, Grid->GetDefaultRowHeight());
    } else {
      EXPECT_EQ(Grid->ColWidths(C.Lands), 77);
      Grid->SetColWidths(C.Lands, Grid->DefaultColWidth());
    }
  }
}

TEST_F(GridInteraction, MoveFeedbackWindowsLeaveTheFormActiveAndFocused)
{
  // Pending messages are handled first, so that an activation change still in the queue shows up
  // before the checks. It is called again after each of the windows appears and once they are
  // gone.
  auto ExpectFocusKept = [this] {
    Application->ProcessMessages();
    EXPECT_EQ(GetActiveWindow(), Form);
    EXPECT_EQ(Screen->ActiveForm(), Form);
    EXPECT_TRUE(Grid->Focused());
  };
  ExpectFocusKept();
  const TPoint Title = Centre(3, 0);
  LeftDown(Grid, Title.X - 10, Title.Y);
  ASSERT_EQ(Grid->GridState(), gsColMovingEh);

  // The marker: a top-level window, opaque, white keyed out, so only the
  // red arrow is left of it.
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  ASSERT_TRUE(Line->HandleAllocated());
  QWidget* W = Line->Widget();
  EXPECT_TRUE(W->isWindow());
  EXPECT_TRUE(W->isVisible());
  ExpectFocusKept();
  // Shared by the three attribute queries below; each successful query overwrites the values of
  // the one before.
  COLORREF Key = 0;
  Byte Alpha = 0;
  DWORD Flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(Line, &Key, &Alpha, &Flags));
  EXPECT_EQ(Key, COLORREF(ColorToRGB(clWhite)));
  EXPECT_EQ(Alpha, 255);
  EXPECT_EQ(Flags, DWORD(LWA_COLORKEY));
  const Integer H = Line->Height();
  // The mask stands for what the keyed-out white leaves of the marker. At half height just the
  // stem at x = 3 belongs to it, while x = 0 and x = 6 are inside at the arrow heads alone.
  const QRegion Shape = W->mask();
  EXPECT_TRUE(Shape.contains(QPoint(0, 0))) << "the top arrow head";
  EXPECT_TRUE(Shape.contains(QPoint(3, H / 2))) << "the stem";
  EXPECT_FALSE(Shape.contains(QPoint(0, H / 2)));
  EXPECT_FALSE(Shape.contains(QPoint(6, H / 2)));
  EXPECT_TRUE(Shape.contains(QPoint(6, H - 1))) << "the bottom arrow head";

  // The drag box: a topmost translucent tool window.
  TGridDragBoxEh* Box = GetGridDragBoxEh();
  Box->StartShow(Grid->ClientToScreen(TPoint(Title.X - 30, 0)), 60, 20);
  EXPECT_EQ(DWORD(GetWindowLong(Box, GWL_STYLE)) & WS_POPUP, DWORD(WS_POPUP));
  EXPECT_EQ(DWORD(GetWindowLong(Box, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_LAYERED),
            DWORD(WS_EX_TOOLWINDOW | WS_EX_LAYERED));
  EXPECT_TRUE(Box->Widget()->isWindow());
  EXPECT_TRUE(Box->Widget()->isVisible());
  EXPECT_TRUE(Box->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  ASSERT_TRUE(GetLayeredWindowAttributes(Box, &Key, &Alpha, &Flags));
  EXPECT_EQ(Alpha, 200);
  EXPECT_EQ(Flags, DWORD(LWA_ALPHA)) << "no colour key: the whole box is seen";
  EXPECT_TRUE(Box->Widget()->mask().isEmpty());
  ExpectFocusKept();
  Box->SetVisible(false);

  // A translucent drag form.
  auto* DragForm = new TGridDragFormEh(Form);
  // Set before the form is shown, and it must come back unchanged in the window's attributes.
  DragForm->SetAlphaBlendValue(150);
  DragForm->StartShow(Grid->ClientToScreen(TPoint(10, 10)), 50, 20);
  EXPECT_TRUE(DragForm->Widget()->isVisible());
  ASSERT_TRUE(GetLayeredWindowAttributes(DragForm, &Key, &Alpha, &Flags));
  EXPECT_EQ(Alpha, 150);
  EXPECT_EQ(Flags, DWORD(LWA_ALPHA));
  ExpectFocusKept();
  DragForm->SetVisible(false);

  // Released where it was pressed. Ending the move hides the marker's widget but does not destroy
  // it, so W can still be asked.
  LeftUp(Grid, Title.X - 10, Title.Y);
  EXPECT_FALSE(W->isVisible());
  ExpectFocusKept();
}

TEST_F(GridInteraction, PopupInactiveFormShowsWithoutTakingTheFocus)
{
  auto* Popup = new TPopupInactiveFormEh(Form);
  Popup->SetBounds(300, 300, 120, 80);
  Popup->Show();
  ASSERT_TRUE(Popup->HandleAllocated());
  EXPECT_TRUE(Popup->Widget()->isVisible());
  EXPECT_EQ(Popup->Widget()->geometry(), QRect(300, 300, 120, 80));
  EXPECT_TRUE(Popup->Visible());
  // Lets a late activation arrive before the form and the grid are asked whether they still have
  // the focus.
  Application->ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), Form);
  EXPECT_TRUE(Grid->Focused());
  Popup->SetVisible(false);
  EXPECT_FALSE(Popup->Widget()->isVisible());
  EXPECT_TRUE(Grid->Focused());
}

TEST_F(GridInteraction, TitlePressWithoutMovingOrSizingIsJustAPress)
{
  Grid->SetOptions(Grid->Options() - TGridOptionsEh{goColMovingEh});
  int Downs = 0;
  Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++Downs; };
  // The centre of the title stays clear of the sizing bands, so with column moving switched off
  // there is no operation left for the press to start. The ordinary mouse-down event must still
  // come once.
  const TPoint Title = Centre(4, 0);
  LeftDown(Grid, Title.X, Title.Y);
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_EQ(Downs, 1);
  LeftUp(Grid, Title.X, Title.Y);
}

TEST_F(GridInteraction, HotTrackingFollowsTheMouse)
{
  const TPoint P = Centre(3, 4);
  MoveTo(Grid, P.X, P.Y, false);
  EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(3, 4));
  EXPECT_EQ(Grid->NewHotTrackSpot()->Col(), 3);
  const TRect R = Grid->CalcCellRect(3, 4, true);
  // The position within the cell is measured from the cell's top left corner, not from the grid's.
  EXPECT_EQ(Grid->HotTrackInCellPos(), TPoint(P.X - R.Left, P.Y - R.Top));
  MoveTo(Grid, 10, 10, false);   // over the fixed corner
  EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(-1, -1));
  MoveTo(Grid, P.X, P.Y, false);
  // Leaving the control has to clear the hot cell by itself, since no further move over the grid
  // would do it.
  Grid->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(-1, -1));
  EXPECT_FALSE(Grid->MouseInControl());

  Grid->Trackable = false;   // the base grid's answer
  MoveTo(Grid, P.X, P.Y, false);
  EXPECT_EQ(Grid->HotTrackCell(), TGridCoord(-1, -1));
}

TEST_F(GridInteraction, ClickReleasedOverAnotherCellRaisesNoClick)
{
  const TPoint A = Centre(3, 3), B = Centre(5, 6);
  Click(Grid, A.X, A.Y);
  ASSERT_EQ(Grid->Clicks.size(), 1u);
  EXPECT_EQ(Grid->Clicks.back(), TGridCoord(3, 3));
  EXPECT_EQ(Grid->Downs.back(), TGridCoord(3, 3));
  // A click needs press and release on the same cell. The press at (3, 3) still counts as a
  // mouse-down, but the release at (5, 6) must not add to Clicks.
  LeftDown(Grid, A.X, A.Y);
  MoveTo(Grid, B.X, B.Y);
  LeftUp(Grid, B.X, B.Y);
  EXPECT_EQ(Grid->Clicks.size(), 1u);

  // A press outside every cell raises no cell event.
  Grid->SetColCount(4);
  Grid->SetRowCount(5);
  Grid->CheckUpdateAxises();
  // Remembered because earlier presses have filled the list; the check is that this one adds
  // nothing.
  const size_t Downs = Grid->Downs.size();
  Click(Grid, Grid->ClientWidth() - 30, Grid->ClientHeight() / 2);
  EXPECT_EQ(Grid->MouseDownCell(), TGridCoord(-1, -1));
  EXPECT_EQ(Grid->Downs.size(), Downs);
  EXPECT_EQ(Grid->Clicks.size(), 1u);

  // The events' handler comes first and may take the event over.
  int Handled = 0;
  Grid->OnCellMouseClick = [&](TCustomGridEh*, TGridCoord, TMouseButton, TShiftState, Integer, Integer,
                               bool& Processed) {
    ++Handled;
    Processed = true;
  };
  // Cell (3, 3) still exists in the smaller grid, so the handler runs, and its Processed keeps the
  // default click method from recording the cell.
  Click(Grid, A.X, A.Y);
  EXPECT_EQ(Handled, 1);
  EXPECT_EQ(Grid->Clicks.size(), 1u);
}

TEST_F(GridInteraction, CancelModeEndsAnOperation)
{
  const TPoint Title = Centre(3, 0);
  LeftDown(Grid, Title.X, Title.Y);
  ASSERT_EQ(Grid->GridState(), gsColMovingEh);
  // Ends the move without a mouse release, so the timer and the marker have to be cleaned up on
  // this path too.
  Grid->Perform(WM_CANCELMODE);
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  // Indexes count from 0, so the full column count is one past the last column. In the next check
  // RowCount is the index of the totals row, which the current cell may not enter.
  EXPECT_THROW(Grid->SetAnchorCell(Grid->GetFullColCount(), 1, true), EInvalidGridOperationEh);
  EXPECT_THROW(Grid->MoveCurrentCell(1, Grid->RowCount(), true, true), EInvalidGridOperationEh);
}

TEST_F(GridInteraction, SizingTheEdgeInFrontOfAContraColumn)
{
  Grid->SetContraColCount(1);
  // Contra columns are numbered after the ordinary ones, so the first has the index ColCount.
  Grid->SetColWidths(Grid->ColCount(), 70);
  Grid->CheckUpdateAxises();
  TGridAxisDataEh* H = Grid->HorzAxis();
  const Integer Contra = H->ContraStart();
  const Integer FarEdge = Contra + 70;
  LeftDown(Grid, Contra + 1, 10);
  ASSERT_EQ(Grid->GridState(), gsColSizingEh);
  EXPECT_EQ(Grid->SizingIndex(), Grid->ColCount()) << "the contra column after the edge";
  MoveTo(Grid, Contra - 19, 10);
  LeftUp(Grid, Contra - 19, 10);
  // The mouse went from Contra + 1 to Contra - 19, 20 pixels to the left, so the width grows from
  // 70 to 90 while the column's start moves left by the same 20.
  EXPECT_EQ(Grid->ColWidths(Grid->ColCount()), 90);
  // The new start is read from the axis data, which must be laid out again after the width has
  // changed.
  Grid->CheckUpdateAxises();
  EXPECT_EQ(H->ContraStart() + 90, FarEdge) << "its far edge stays where it was";
}

TEST_F(GridInteraction, TabWalksTheColumnsAndRows)
{
  // Without range selection: with it, Shift with Tab does nothing.
  Grid->SetOptions(Grid->Options() + TGridOptionsEh{goTabsEh} - TGridOptionsEh{goRangeSelectEh});
  Grid->SetRow(3);
  Grid->SetCol(Grid->ColCount() - 1);
  // Starts in the last column of row 3. The walk skips the fixed columns and goes on at index 2 of
  // row 4; the Shift+Tab below undoes exactly this step.
  Key(Grid, Qt::Key_Tab);
  EXPECT_EQ(Grid->Row(), 4);
  EXPECT_EQ(Grid->Col(), Grid->FixedColCount()) << "after the last column the next row's first";
  Key(Grid, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Grid->Row(), 3);
  EXPECT_EQ(Grid->Col(), Grid->ColCount() - 1) << "Shift+Tab goes back";
}
