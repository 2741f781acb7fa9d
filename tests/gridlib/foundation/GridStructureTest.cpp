// GridStructureTest.cpp: the base grid's parts from a descendant's
// factories, its window border as a real frame around the client area, the
// hit test it records, and the stand-alone popup list as a top-level window
// with its own border.
#include "GridTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

using namespace gridtest;

namespace {

// The three panel classes below add no behaviour. They exist only as distinct types, so that a
// dynamic_cast can tell a panel made by the overridden factory from the base grid's default one.
class TOwnHorzPanel : public TGridScrollBarPanelControlEh {
public:
  explicit TOwnHorzPanel(TComponent* AOwner) : TGridScrollBarPanelControlEh(AOwner, sbHorizontal) {}
};
class TOwnVertPanel : public TGridScrollBarPanelControlEh {
public:
  explicit TOwnVertPanel(TComponent* AOwner) : TGridScrollBarPanelControlEh(AOwner, sbVertical) {}
};
class TOwnCorner : public TSizeGripPanelEh {
public:
  using TSizeGripPanelEh::TSizeGripPanelEh;
};

// A descendant with panels of its own and a look at the recorded hit test.
class TOwnPanelsGrid : public TCustomGridEh {
public:
  using TCustomGridEh::TCustomGridEh;
  // The point is in client coordinates, so it goes negative on the left or top frame: one pixel
  // left of the client area reads as X = -1.
  TPoint HitTest() const { return FHitTest; }
  TPoint MoveMousePos() const { return FMoveMousePos; }
protected:
  // The grid itself is the owner of the new panel, which lets FindComponent reach it by name. The
  // factories set no name and no parent; both are expected from the base grid.
  TGridScrollBarPanelControlEh* CreateHorzScrollBarPanelControl() override { return new TOwnHorzPanel(this); }
  TGridScrollBarPanelControlEh* CreateVertScrollBarPanelControl() override { return new TOwnVertPanel(this); }
  TSizeGripPanelEh* CreateCornerScrollBarPanelControl() override { return new TOwnCorner(this); }
};

// Makes CreateParams public, so a test can read the requested window styles before a window
// exists.
class TPopupProbe : public TPopupListboxEh {
public:
  using TPopupListboxEh::TPopupListboxEh;
  using TPopupListboxEh::CreateParams;
};

class GridStructure : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = ShownForm(500, 400);
  }
  TForm* Form = nullptr;
};

} // namespace

TEST_F(GridStructure, PanelsComeFromTheFactoriesWithTheirNames)
{
  auto* G = PlaceGrid<TOwnPanelsGrid>(Form, 300, 200);
  // The cast yields null for a panel of the base type, so a grid that bypassed its factories would
  // fail here.
  EXPECT_NE(dynamic_cast<TOwnHorzPanel*>(G->HorzScrollBarPanelControl()), nullptr);
  EXPECT_NE(dynamic_cast<TOwnVertPanel*>(G->VertScrollBarPanelControl()), nullptr);
  EXPECT_NE(dynamic_cast<TOwnCorner*>(G->CornerScrollBarPanelControl()), nullptr);
  EXPECT_EQ(G->HorzScrollBarPanelControl()->Name(), QStringLiteral("HorzScrollBarPanelControl"));
  EXPECT_EQ(G->VertScrollBarPanelControl()->Name(), QStringLiteral("VertScrollBarPanelControl"));
  EXPECT_EQ(G->CornerScrollBarPanelControl()->Name(), QStringLiteral("CornerScrollBarPanelControl"));
  EXPECT_EQ(G->HorzScrollBarPanelControl()->Parent(), G);
  EXPECT_EQ(G->ExtraSizeGripControl()->Parent(), G);
  EXPECT_EQ(G->FindComponent(QStringLiteral("VertScrollBarPanelControl")), G->VertScrollBarPanelControl());
}

TEST_F(GridStructure, TheBorderIsAFrameAroundTheClientArea)
{
  auto* G = new TOwnPanelsGrid(Form);
  G->SetParent(Form);
  G->SetBounds(10, 10, 200, 150);
  // The window has to exist before its style bits are read. The cases then change the border of
  // this same window, so each also checks that a change reaches an existing window.
  G->HandleNeeded();
  // Frame is the thickness on one side in pixels. Ex and Style are the expected values of one
  // masked bit each, zero meaning that the bit is off.
  struct Case { const char* Name; TBorderStyle Border; bool Ctl3D; Integer Frame; LongInt Ex; LongInt Style; };
  const Case Cases[] = {
    {"single, 3-D: the sunken client edge", TBorderStyle::bsSingle, true, 2, WS_EX_CLIENTEDGE, 0},
    {"single, flat: a line", TBorderStyle::bsSingle, false, 1, 0, WS_BORDER},
    {"none", TBorderStyle::bsNone, true, 0, 0, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    G->SetBorderStyle(C.Border);
    G->SetCtl3D(C.Ctl3D);
    EXPECT_EQ(GetWindowLong(G, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, C.Ex);
    EXPECT_EQ(GetWindowLong(G, GWL_STYLE) & WS_BORDER, C.Style);
    // The outer size stays 200 by 150 and the frame is taken from both sides: with a frame of 2
    // the client area is 196 by 146, and its origin lies at (12, 12) on the form.
    EXPECT_EQ(G->ClientWidth(), 200 - 2 * C.Frame);
    EXPECT_EQ(G->ClientHeight(), 150 - 2 * C.Frame);
    EXPECT_EQ(G->ClientToScreen(TPoint(0, 0)), Form->ClientToScreen(TPoint(10 + C.Frame, 10 + C.Frame)));
  }

  // The sunken edge is painted around the cells, which start inside it.
  G->SetBorderStyle(TBorderStyle::bsSingle);
  G->SetCtl3D(true);
  // The image has the size of the whole window, frame included. Fuchsia is none of the expected
  // edge colours, so a pixel left unpainted cannot pass.
  TImageCanvas Image(200, 150, clFuchsia);
  G->PaintTo(Image.Handle(), 0, 0);
  // The top edge is two lines deep, row 0 and row 1. Row 149 and column 199 are the outermost
  // bottom and right lines.
  EXPECT_EQ(Image.Pixels(50, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Image.Pixels(50, 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(Image.Pixels(50, 149), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Image.Pixels(199, 50), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(GetWindowDC(G), nullptr) << "only while the frame is painted";
}

TEST_F(GridStructure, HitTestsAreRecordedAndTheFrameTakesNoClicks)
{
  auto* G = new TOwnPanelsGrid(Form);
  G->SetParent(Form);
  G->SetBounds(10, 10, 200, 150);
  G->HandleNeeded();
  // WM_NCHITTEST carries screen coordinates, while the grid records the point in client
  // coordinates; hence the conversion here and the plain (30, 25) expected back.
  const TPoint Inside = G->ClientToScreen(TPoint(30, 25));
  EXPECT_EQ(G->Perform(WM_NCHITTEST, 0, MakeLParam(Word(Inside.X), Word(Inside.Y))), HTCLIENT);
  EXPECT_EQ(G->HitTest(), TPoint(30, 25));
  const TPoint OnFrame = G->ClientToScreen(TPoint(-1, 40));
  EXPECT_EQ(G->Perform(WM_NCHITTEST, 0, MakeLParam(Word(OnFrame.X), Word(OnFrame.Y))), HTBORDER);
  EXPECT_EQ(G->HitTest(), TPoint(-1, 40));
  // Client X = 400 lies well past the right side of a grid only 200 pixels wide.
  const TPoint Away = G->ClientToScreen(TPoint(400, 40));
  EXPECT_EQ(G->Perform(WM_NCHITTEST, 0, MakeLParam(Word(Away.X), Word(Away.Y))), HTNOWHERE);

  // A real press on the frame reaches no cell; one inside does.
  G->SetCol(2);
  // Cell (2, 2) differs from the cell pressed later, (1, 1), so both outcomes show: the frame
  // press must leave (2, 2) and the inner press must change it.
  G->SetRow(2);
  QWidget* W = G->Widget();
  // Sends the events straight to the outer widget, whose coordinates start at the window's corner.
  // Point (1, 30) is therefore on the left frame, not in a cell.
  auto Press = [&](QPoint P) {
    QMouseEvent Down(QEvent::MouseButtonPress, QPointF(P), QPointF(W->mapToGlobal(P)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Down);
    QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(P), QPointF(W->mapToGlobal(P)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Up);
  };
  Press(QPoint(1, 30));
  EXPECT_EQ(G->Col(), 2);
  EXPECT_EQ(G->Row(), 2);
  // The rectangle is in client coordinates, so these events go to the client widget. Sent to the
  // outer widget, the same numbers would be off by the frame.
  const TRect Cell = G->CalcCellRect(1, 1, true);
  QWidget* Client = G->ClientWidget();
  ASSERT_NE(Client, W);
  const QPoint At(Cell.Left + 5, Cell.Top + 5);
  QMouseEvent Down(QEvent::MouseButtonPress, QPointF(At), QPointF(Client->mapToGlobal(At)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Client, &Down);
  QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(At), QPointF(Client->mapToGlobal(At)), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Client, &Up);
  EXPECT_EQ(G->Col(), 1);
  EXPECT_EQ(G->Row(), 1);
  // No button is held, so this is a plain hover, and the move position is recorded without a
  // press.
  MoveTo(G, 44, 33, false);
  EXPECT_EQ(G->MoveMousePos(), TPoint(44, 33));
}

TEST_F(GridStructure, ThePopupListIsATopLevelToolWindowWithItsBorder)
{
  auto* L = new TPopupProbe(Form);
  L->SetParent(Form);
  L->SetVisible(false);
  L->SetItemHeight(16);
  for (const char* S : {"Сталь", "Медь", "Латунь"})
    L->Items()->Add(QString::fromUtf8(S));
  TCreateParams Params;
  L->CreateParams(Params);
  EXPECT_TRUE(Params.Style & WS_POPUP);
  EXPECT_FALSE(Params.Style & WS_CHILD);
  // The mask includes the client edge, which must be off: the comparison fails if either of the
  // first two bits is missing or if the third is set.
  EXPECT_EQ(Params.ExStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_CLIENTEDGE),
            DWORD(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  EXPECT_TRUE(Params.WindowClass.style & CS_DROPSHADOW);
  EXPECT_TRUE(Params.WindowClass.style & CS_SAVEBITS);

  // The bounds of a top-level window are screen coordinates, even though the form is set as its
  // parent.
  const TPoint At = Form->ClientToScreen(TPoint(40, 60));
  L->SetBounds(At.X, At.Y, 120, 3 * 16);
  L->Show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(L->HandleAllocated());
  EXPECT_TRUE(L->Widget()->isWindow()) << "a window of its own, not a child of the form";
  EXPECT_EQ(L->Widget()->pos(), QPoint(At.X, At.Y));
  EXPECT_TRUE(L->ShowsWithoutActivating());
  EXPECT_TRUE(L->Focused()) << "paints as focused";
  EXPECT_FALSE(L->CanFocus());
  EXPECT_EQ(L->ClientToScreen(TPoint(0, 0)), At);

  // Without the 3-D look a line; with it the raised double edge.
  L->SetCtl3D(false);
  // The border size counts both sides together: 1 + 1 for the line, and 2 + 2 = 4 for the double
  // edge below.
  EXPECT_EQ(L->GetBorderSize(), 2);
  L->SetCtl3D(true);
  EXPECT_EQ(L->BorderWidth(), 2);
  EXPECT_EQ(L->GetBorderSize(), 4);
  L->SetRowCount(3);
  // Setting the row count sizes the window to whole rows plus the border: 3 * 16 + 4 = 52 pixels.
  EXPECT_EQ(L->Height(), 3 * 16 + 4);
  EXPECT_EQ(L->ClientToScreen(TPoint(0, 0)), At + TPoint(2, 2));
  TImageCanvas Image(L->Width(), L->Height(), clFuchsia);
  L->PaintTo(Image.Handle(), 0, 0);
  // Rows 0 and 1 are the outer and inner line of the top edge; at the bottom the outer line is row
  // 51 and the inner one row 50.
  EXPECT_EQ(Image.Pixels(30, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(Image.Pixels(30, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(Image.Pixels(30, L->Height() - 1), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(Image.Pixels(30, L->Height() - 2), ColorToRGB(clBtnShadow));

  // Never smaller than a scroll bar's width and a thumb's height.
  L->SetBounds(At.X, At.Y, 1, 1);
  // The requested 1 by 1 is raised to the minimum. The width must match it exactly, while the
  // height is only checked from below.
  EXPECT_EQ(L->Width(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(L->Height(), GetSystemMetrics(SM_CYVTHUMB));
}
