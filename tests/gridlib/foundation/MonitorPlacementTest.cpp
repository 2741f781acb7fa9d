// MonitorPlacementTest.cpp: drop-down placement and the size grip's drag on
// two emulated monitors (1600x1000 and 1280x1024 to its right): each keeps to
// the monitor of its host.
#include "GridTestSupport.h"

#include "platform/gui/ExtCtrls.h"

#include <gtest/gtest.h>

using namespace gridtest;

namespace {

// Checks on two monitors side by side that a drop-down and a dragged size grip keep to the monitor
// their host stands on. The fixture first asserts the screen layout, because the coordinates below
// are worked out from those two work areas. The first test feeds host rectangles to the placement
// routine and compares the position it returns. The second sends mouse messages to a real grip and
// reads the host's bounds after each move.
class TwoMonitors : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    ASSERT_EQ(Screen->MonitorCount(), 2) << "the test runs with the two-monitor screen file";
    ASSERT_EQ(Screen->Monitors(0)->WorkareaRect(), TRect(0, 0, 1600, 1000));
    ASSERT_EQ(Screen->Monitors(1)->WorkareaRect(), TRect(1600, 0, 2880, 1024));
  }
};

} // namespace

TEST_F(TwoMonitors, DropDownOpensOnTheMonitorOfItsHost)
{
  auto* DropDown = new TPanel(Application);
  struct Case {
    const char* Name;
    TRect Host;
    Integer Align;
    TPoint Pos;
  };
  // The drop-down is 300 x 90. At the right edge it moves left to 2880 - 300 = 2580; right-aligned
  // it starts at 2600 - 300 = 2300. Below y = 924 it ends at 1014, which fits the second monitor
  // (1024) but not the first (1000). A host at 1550..1750 has 150 of its 200 pixels on the right,
  // so x is pulled from 1550 to 1600. At the first monitor's bottom it opens upward: 950 - 90 =
  // 860.
  const Case Cases[] = {
      {"right monitor", TRect(2400, 100, 2600, 124), 0, TPoint(2400, 124)},
      {"right monitor, right-aligned", TRect(2400, 100, 2600, 124), 1, TPoint(2300, 124)},
      {"right monitor, at its right edge", TRect(2800, 100, 2870, 124), 0, TPoint(2580, 124)},
      {"right monitor, below the first one's bottom", TRect(1700, 900, 1900, 924), 0, TPoint(1700, 924)},
      {"across the border, mostly right", TRect(1550, 100, 1750, 124), 0, TPoint(1600, 124)},
      {"first monitor, at its right edge", TRect(1500, 100, 1590, 124), 0, TPoint(1300, 124)},
      {"first monitor, at its bottom", TRect(100, 950, 300, 974), 0, TPoint(100, 860)},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The size is set anew for each case because the placement routine can change it.
    DropDown->SetBounds(0, 0, 300, 90);
    TPoint Pos;
    CalcDropDownPosForRectEh(C.Host, DropDown, C.Align, Pos);
    EXPECT_EQ(Pos.X, C.Pos.X);
    EXPECT_EQ(Pos.Y, C.Pos.Y);
    EXPECT_EQ(DropDown->Height(), 90) << "there is room on the host's monitor";
  }
}

// A grip dragged far out stops at the edge of the host's monitor; on the
// second monitor a small drag grows the host by as much.
TEST_F(TwoMonitors, SizeGripDragStopsAtTheEdgeOfTheHostsMonitor)
{
  struct Case {
    const char* Name;
    TSizeGripPosition Corner;
    Integer FarDX;
  };
  const Case Cases[] = {{"right grip", sgpBottomRight, 2000}, {"left grip", sgpBottomLeft, -2000}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Host = new TPopupListboxFormEh(Application);
    Host->SetBounds(2000, 40, 300, 120);
    Host->Show();
    auto* G = new TSizeGripEh(Host);
    G->SetHostControl(Host);
    G->SetPosition(C.Corner);
    G->HandleNeeded();
    G->UpdatePosition();
    const Integer W0 = Host->Width(), Right0 = Host->Left() + Host->Width();
    // The left grip widens the host when dragged to the left, so the small step takes the sign of
    // the far one and both corners expect the same 20 pixels.
    const Integer Step = C.FarDX > 0 ? 20 : -20;
    LeftDown(G, 2, 2);
    MoveTo(G, 2 + Step, 2);
    EXPECT_EQ(Host->Width(), W0 + 20);
    MoveTo(G, 2 + C.FarDX, 2);
    if (C.FarDX > 0) {
      EXPECT_EQ(Host->Left() + Host->Width(), 2880) << "the right edge stops at the second monitor's";
    } else {
      EXPECT_EQ(Host->Left(), 1600) << "the left edge stops at the second monitor's";
      EXPECT_EQ(Host->Left() + Host->Width(), Right0) << "the right edge stays";
    }
    LeftUp(G, 2 + C.FarDX, 2);
    Host->Hide();
  }
}
