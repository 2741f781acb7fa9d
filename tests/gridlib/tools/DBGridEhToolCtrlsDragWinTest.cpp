// The floating title picture of a column being moved in a list form's grid
// over the test server: it follows the mouse with the insertion mark under
// it, the column lands where the mark was, and the picture paints the title,
// the count of selected columns and the arrow (saved as images to look at).
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/GridPlatformEh.h"

#include <QMouseEvent>

#include <cstdlib>

namespace {

using tools_test::FindSql;
using tools_test::ToolsGridTest;

class TitleDragWinTest : public ToolsGridTest {
protected:
  // The style is shared, so its two animation times are saved here and put back in TearDown. At 0
  // the window appears and goes at once, and a test can check positions right after sending a
  // mouse event.
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
    Style = GetSharedDBGridEhStyle();
    OldStart = Style->TitleStartColumnMovingAnimationTime();
    OldFinish = Style->TitleFinishColumnMovingAnimationTime();
    Style->SetTitleStartColumnMovingAnimationTime(0);
    Style->SetTitleFinishColumnMovingAnimationTime(0);
    Open(FindSql);
  }
  void TearDown() override
  {
    // Restored before the base teardown, so that later tests find the times they would have had
    // without this one.
    Style->SetTitleStartColumnMovingAnimationTime(OldStart);
    Style->SetTitleFinishColumnMovingAnimationTime(OldFinish);
    ToolsGridTest::TearDown();
  }
  // A mouse event at a client point of the grid, as the window system sends it.
  void Mouse(QEvent::Type Type, TPoint At, Qt::MouseButtons Held)
  {
    // The grid's client area need not start at the corner of its widget. Frame is the distance
    // between the two: if the client area starts 2 pixels in, client x 10 is sent as widget x 12.
    QWidget* W = Grid->Widget();
    const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
    const QPoint Frame = QPoint(Origin.X, Origin.Y) - W->mapToGlobal(QPoint(0, 0));
    const QPointF P(At.X + Frame.x(), At.Y + Frame.y());
    // A move carries no button of its own, and Held tells which buttons are still down after the
    // event, so a release is sent with none. sendEvent returns after the event was handled, and
    // the grid's state can be read straight away.
    QMouseEvent E(Type, P, W->mapToGlobal(P), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Held,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
  }
  TRect TitleRect(const char* FieldName)
  {
    // The column is looked up by field name because its index changes when it is moved. The data
    // column is then converted to a grid column, and row 0 is the title row. An unknown name gives
    // an empty rectangle.
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Columns(I)->FieldName() == QLatin1String(FieldName))
        return Grid->CalcCellRect(Grid->DataColToGridCol(I), 0);
    return TRect();
  }
  QStringList Order()
  {
    QStringList L;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      L << Grid->Columns()->Columns(I)->FieldName();
    return L;
  }
  static TRect Bounds(TControl* C) { return TRect(C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()); }

  TDBGridEhStyle* Style = nullptr;
  Cardinal OldStart = 0;
  Cardinal OldFinish = 0;
};

TEST_F(TitleDragWinTest, FollowsTheMouseAndTheColumnLandsAtTheMark)
{
  // Both rectangles are taken before the drag, while the columns still stand in their first order;
  // the later checks are measured against them.
  const TRect Name = TitleRect("s_name");
  const TRect Qty = TitleRect("n_qty");
  const TPoint Press((Name.Left + Name.Right) / 2, (Name.Top + Name.Bottom) / 2);
  Mouse(QEvent::MouseButtonPress, Press, Qt::LeftButton);
  // Ten pixels are well past the three that separate a click from a drag.
  Mouse(QEvent::MouseMove, TPoint(Press.X + 10, Press.Y), Qt::LeftButton);
  ASSERT_EQ(Grid->GridState(), gsColMovingEh) << "a drag past three pixels moves the column";
  TDBGridTitleDragWin* Win = GetTitleDragWin();
  EXPECT_TRUE(Win->Visible());
  EXPECT_FALSE(GetGridMoveLineEh()->Visible()) << "the picture replaces the plain move line";
  EXPECT_EQ(Win->DrawObject(), Grid->Columns()->Columns(0)->Title());

  // Over the right half of the quantity column: the mark stands at its
  // right edge and the picture keeps its distance to the mouse.
  const TPoint Over(Qty.Right - 10, Press.Y);
  Mouse(QEvent::MouseMove, Over, Qt::LeftButton);
  Integer Len = 0;
  // MoveLineStart returns the top of the mark and puts its length into Len. Both are compared
  // below with what the window was told.
  const TPoint Line = Grid->ClientToScreen(Grid->MoveLineStart(Len));
  EXPECT_LE(std::abs(Line.X - Grid->ClientToScreen(TPoint(Qty.Right, 0)).X), 1);
  EXPECT_EQ(Win->MovePointPos(), Line.X);
  EXPECT_EQ(Win->MovePointSize(), Len);
  const TPoint NameOnScreen = Grid->ClientToScreen(Name.TopLeft());
  EXPECT_EQ(Win->Top() + Win->Height(), NameOnScreen.Y - 5) << "it floats over the title row";
  EXPECT_EQ(Win->Height(), Name.Height() + 2);
  // The picture keeps the offset at which the title was grabbed. If the title starts at 0 and is
  // pressed at 50, a mouse at 300 puts the picture's left edge at 250.
  const Integer PictureLeft = Grid->ClientToScreen(TPoint(Over.X - (Press.X - Name.Left), 0)).X;
  // Two positions are right: the one that keeps the grab offset, or 4 pixels left of the mark when
  // the window has to reach further left to cover it.
  EXPECT_TRUE(Win->Left() == PictureLeft || Win->Left() == Line.X - 4) << Win->Left() << " vs " << PictureLeft;
  EXPECT_GE(Win->Left() + Win->Width(), Line.X + 4) << "the window reaches over the mark";
  TDBGridMovePointEh* Point = Win->MovePoint();
  EXPECT_TRUE(Point->Visible());
  // The arrow is 7 pixels wide, so starting 3 to the left puts its middle pixel on the mark.
  EXPECT_EQ(Point->Left(), Line.X - 3);
  EXPECT_EQ(Point->Top(), Win->Top() + Win->Height()) << "directly under the picture";
  // The picture ends 5 pixels above the title row, so the arrow needs those 5 on top of the mark's
  // own length to reach the mark's lower end.
  EXPECT_EQ(Point->Height(), Len + 5);

  // The release: the column lands where the mark was.
  Mouse(QEvent::MouseButtonRelease, Over, Qt::NoButton);
  EXPECT_FALSE(Win->Visible());
  EXPECT_FALSE(Point->Visible());
  EXPECT_EQ(Order(), (QStringList{"s_note", "n_qty", "s_name", "s_hidden"}));
  // The right edge lands on the mark because the columns that were passed shift left by the moved
  // column's width. With widths 100, 80 and 60 the mark stands at 240; afterwards the other two
  // fill 0 to 140 and the moved one 140 to 240.
  const TRect Landed = TitleRect("s_name");
  EXPECT_LE(std::abs(Grid->ClientToScreen(TPoint(Landed.Right, 0)).X - Line.X), 1);

  // Moving it back to the front: the mark at the first column's left edge.
  const TRect Again = TitleRect("s_name");
  const TRect Note = TitleRect("s_note");
  const TPoint Press2((Again.Left + Again.Right) / 2, Press.Y);
  Mouse(QEvent::MouseButtonPress, Press2, Qt::LeftButton);
  // The first move starts the drag and the second carries it to the target. A point 5 pixels into
  // the column lies in its left half, so the mark goes to the left edge.
  Mouse(QEvent::MouseMove, TPoint(Press2.X - 10, Press.Y), Qt::LeftButton);
  Mouse(QEvent::MouseMove, TPoint(Note.Left + 5, Press.Y), Qt::LeftButton);
  EXPECT_LE(std::abs(Win->MovePointPos() - Grid->ClientToScreen(TPoint(Note.Left, 0)).X), 1);
  Mouse(QEvent::MouseButtonRelease, TPoint(Note.Left + 5, Press.Y), Qt::NoButton);
  EXPECT_EQ(Order(), (QStringList{"s_name", "s_note", "n_qty", "s_hidden"}));
  EXPECT_FALSE(Win->Visible());
}

TEST_F(TitleDragWinTest, PaintsTheTitleTheBadgeAndTheArrow)
{
  TDBGridTitleDragWin* Win = GetTitleDragWin();
  TColumnEh* Column = Grid->Columns()->Columns(1);
  const TRect Cell = TitleRect("s_note");
  // The window gets its place, its size, the x of the mark, 310, and the mark's length, 40. The
  // arrow's expected position further down follows from these numbers.
  Win->StartShow(Column->Title(), TPoint(300, 200), Cell.Width() + 2, Cell.Height() + 2, 310, 40);
  const Integer W = Win->Width(), H = Win->Height();
  const TColor Frame = ColorToRGB(cl3DDkShadow);
  const TColor Face = ColorToRGB(Column->Title()->Color());
  {
    // DrawTitle paints on the canvas it is given, so the pixels are read from an image instead of
    // the screen.
    TImageCanvas C(W, H, clWhite);
    Win->DrawTitle(&C, W, H);
    C.SavePng(gui_test::OutputPath(QStringLiteral("title-drag-window.png")));
    EXPECT_EQ(C.Pixels(0, 0), Frame);
    EXPECT_EQ(C.Pixels(W - 1, H - 1), Frame);
    // The fill is compared in the green channel with a tolerance of 16, so a slight shading passes
    // while another colour fails.
    EXPECT_LE(std::abs(Integer(GetGValue(C.Pixels(W - 8, H / 2))) - Integer(GetGValue(Face))), 16)
        << "the title's own fill";
    // The caption is written in the title's dark font.
    int Ink = 0;
    // Dark pixels are counted in the left half, 2 pixels in from the edges, so the dark frame is
    // not taken for text.
    for (int X = 2; X < W / 2; ++X)
      for (int Y = 2; Y < H - 2; ++Y)
        Ink += GetGValue(C.Pixels(X, Y)) < 100;
    EXPECT_GT(Ink, 20);
    EXPECT_NE(C.Pixels(W - 4, 4), Frame) << "no badge without selected columns";
  }

  // Three selected columns: their number in a framed badge at the top right.
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
  // The second argument adds to the selection, so the three columns are selected together.
  for (Integer I = 0; I < 3; ++I)
    Grid->Selection()->Columns()->Select(Grid->Columns()->Columns(I), true);
  ASSERT_EQ(Grid->Selection()->Columns()->Count(), 3);
  {
    TImageCanvas C(W, H, clWhite);
    Win->DrawTitle(&C, W, H);
    C.SavePng(gui_test::OutputPath(QStringLiteral("title-drag-window-badge.png")));
    // The last column of the window is W - 1, so a badge edge at W - 3 leaves two pixels to its
    // right.
    EXPECT_EQ(C.Pixels(W - 3, 4), Frame) << "the badge's right edge, 2 pixels from the window's";
    EXPECT_EQ(C.Pixels(W - 4, 2), Frame) << "its top edge, 2 pixels from the top";
    int Digit = 0;
    // The area is 4 by 6 pixels. The limit of 200 is higher than for the caption, so the softened
    // edges of the small digit count too.
    for (int X = W - 8; X < W - 4; ++X)   // inside the badge's frame
      for (int Y = 4; Y < 10; ++Y)
        Digit += GetGValue(C.Pixels(X, Y)) < 200;
    EXPECT_GT(Digit, 3) << "the digit 3";
  }

  // The arrow: a triangle and a stem, the rest white (see-through).
  TDBGridMovePointEh* Point = Win->MovePoint();
  // 310 less 3 centres the 7-pixel arrow on the mark. Its top is the window's top, 200, plus the
  // height, and its length is 40 plus 5.
  EXPECT_EQ(Point->Left(), 307);
  EXPECT_EQ(Point->Top(), 200 + H);
  EXPECT_EQ(Point->Height(), 45);
  TImageCanvas A(7, 45, clWhite);
  Point->DrawArrow(&A, 7, 45);
  A.SavePng(gui_test::OutputPath(QStringLiteral("title-drag-arrow.png")));
  const TColor Fore = ColorToRGB(cl3DDkShadow);
  // The triangle is 7 pixels wide in row 0 and narrows by one on either side per row: row 1 starts
  // at x 1 and row 3 has x 3 alone. From there the stem runs down in that column to row 44.
  EXPECT_EQ(A.Pixels(0, 0), Fore);
  EXPECT_EQ(A.Pixels(6, 0), Fore);
  EXPECT_EQ(A.Pixels(0, 1), clWhite);
  EXPECT_EQ(A.Pixels(3, 3), Fore);
  EXPECT_EQ(A.Pixels(4, 3), clWhite);
  EXPECT_EQ(A.Pixels(3, 44), Fore) << "the stem runs to the bottom";
  EXPECT_EQ(A.Pixels(2, 20), clWhite);
  // With a finish time of 0 the empty target rectangle does not matter, and the window and its
  // arrow are hidden when the call returns.
  Win->HideAnimated(TRect());
  EXPECT_FALSE(Win->Visible());
  EXPECT_FALSE(Point->Visible());
}

TEST_F(TitleDragWinTest, AnimationEndsOnTheTargetFullyOpaque)
{
  Style->SetTitleStartColumnMovingAnimationTime(60);
  Style->SetTitleFinishColumnMovingAnimationTime(40);
  TDBGridTitleDragWin* Win = GetTitleDragWin();
  const TRect Source(100, 100, 200, 120);
  // StartShowAnimated returns when the animation is over, so the time spent in the call must be at
  // least the 60 ms set above.
  const Int64 Start = GetTickCountEh();
  Win->StartShowAnimated(Grid->Columns()->Columns(0)->Title(), Source, TPoint(150, 60), 102, 22, 160, 50);
  EXPECT_GE(GetTickCountEh() - Start, 60);
  // The end position comes from the target point and size: 150 + 102 is 252 and 60 + 22 is 82.
  // Nothing of the source rectangle remains.
  EXPECT_EQ(Bounds(Win), TRect(150, 60, 252, 82));
  EXPECT_EQ(Win->AlphaBlendValue(), 255);
  EXPECT_TRUE(Win->MovePoint()->Visible());
  Win->HideAnimated(TRect(300, 100, 400, 120));
  EXPECT_FALSE(Win->Visible());
  EXPECT_EQ(Win->AlphaBlendValue(), 255) << "ready for the next drag";

  // An animation time of 0 shows at once, fully opaque.
  Style->SetTitleStartColumnMovingAnimationTime(0);
  Win->StartShowAnimated(Grid->Columns()->Columns(0)->Title(), Source, TPoint(10, 10), 50, 20, 20, 30);
  EXPECT_EQ(Bounds(Win), TRect(10, 10, 60, 30));
  EXPECT_EQ(Win->AlphaBlendValue(), 255);
}

TEST_F(TitleDragWinTest, AFreedGridTakesThePictureAway)
{
  TDBGridTitleDragWin* Win = GetTitleDragWin();
  Win->StartShow(Grid->Columns()->Columns(0)->Title(), TPoint(10, 10), 80, 20, 20, 30);
  ASSERT_TRUE(Win->Visible());
  // The grid goes with the form. Both pointers are cleared so that neither the rest of the test
  // nor the teardown uses them. The window is not part of the form: it outlives the grid and has
  // to let go of its title.
  delete Form;
  Form = nullptr;
  Grid = nullptr;
  EXPECT_FALSE(Win->Visible());
  EXPECT_EQ(Win->Grid(), nullptr);
  EXPECT_EQ(Win->DrawObject(), nullptr);
  TImageCanvas C(80, 20, clWhite);
  // With no title to draw, the frame is still painted.
  Win->DrawTitle(&C, 80, 20);   // nothing of the grid is touched
  EXPECT_EQ(C.Pixels(0, 0), ColorToRGB(cl3DDkShadow));
}

} // namespace
