// DragDropTest.cpp: drag and drop between controls with the mouse as a user
// moves it through the window: the threshold, enter/move/leave on the
// controls passed over, the cursor by their answer, the drop, Escape, and
// the source's end of the drag every time.
#include "tests/platform/gui/GuiTestSupport.h"

#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

using gui_test::GuiTest;

namespace {

// A box that logs what the drag tells it: "enter 12,5", "drop 30,4",
// "start", "end Target".
class TDragBox : public TCustomControl {
public:
  // The name is needed for the log: it begins each line and is what "end" reports for a target.
  TDragBox(TComponent* AOwner, const char* AName) : TCustomControl(AOwner) { SetName(QString::fromLatin1(AName)); }

  // The answer given to every DragOver, whatever its state.
  bool Accepting = true;
  bool StartsDrags = false;
  bool MakesObject = false;
  // Not owned. Both boxes write to one log, so the order of calls between them is checked too;
  // null logs nothing.
  std::vector<std::string>* Log = nullptr;

  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override
  {
    (void)Source;
    // Indexed by the state itself, so the names must keep the order of TDragState's values.
    static const char* const Names[] = {"enter", "leave", "move"};
    Note(std::string(Names[State]) + ' ' + std::to_string(X) + ',' + std::to_string(Y));
    Accept = Accepting;
  }
  void DragDrop(TObject* Source, Integer X, Integer Y) override
  {
    // The source handed over may be a drag object or the dragged control itself; the log line says
    // which.
    const bool FromObject = dynamic_cast<TDragObject*>(Source) != nullptr;
    Note("drop " + std::to_string(X) + ',' + std::to_string(Y) + (FromObject ? " object" : " control"));
  }

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override
  {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    // Not immediate: the drag waits until the mouse has travelled past the application's drag
    // distance, so a press and release in place still ends in Click.
    if (StartsDrags && Button == mbLeft)
      BeginDrag(false, -1);
  }
  void DoStartDrag(TDragObject*& DragObject) override
  {
    Note("start");
    // Otherwise the reference is left as it came, and the drag goes on without an object from the
    // box.
    if (MakesObject)
      DragObject = new TDragControlObjectEx(this);
  }
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override
  {
    (void)X;
    (void)Y;
    // A null target, as after a refused drop or Escape, fails the cast and is logged as "end
    // none".
    auto* C = dynamic_cast<TComponent*>(Target);
    Note("end " + (C ? C->Name().toStdString() : std::string("none")));
  }
  void Click() override { Note("click"); }

private:
  void Note(const std::string& Line)
  {
    if (Log)
      Log->push_back(Name().toStdString() + ": " + Line);
  }
};

class DragDropTest : public GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = new TForm(Application, 0);
    Form->SetBounds(40, 40, 400, 200);
    Source = new TDragBox(Form, "Source");
    Source->SetParent(Form);
    Source->SetBounds(10, 10, 150, 150);
    Source->StartsDrags = true;
    Source->Log = &Log;
    Target = new TDragBox(Form, "Target");
    Target->SetParent(Form);
    // Both boxes have their top at 10 and their left edges are 190 apart, so x 5 in Target is x
    // 195 in Source. The expected "leave" lines rest on this.
    Target->SetBounds(200, 10, 150, 150);
    Target->Log = &Log;
    Form->Show();
    QVERIFY_WINDOW(Form);
  }
  // The mouse events are sent to the native window, which must be exposed first. ASSERT_TRUE
  // returns from the function it stands in, so it needs one that returns void.
  static void QVERIFY_WINDOW(TForm* F) { ASSERT_TRUE(QTest::qWaitForWindowExposed(F->Widget()->windowHandle(), gui_test::HangGuardMs)); }

  QWindow* Window() const { return Form->Widget()->windowHandle(); }
  // A point of a box in the window's coordinates.
  QPoint At(TControl* Box, int X, int Y) const
  {
    const TPoint S = Box->ClientToScreen(TPoint(X, Y));
    return Window()->mapFromGlobal(QPoint(S.X, S.Y));
  }
  // Sent to the window, not to a box, so finding the control concerned is part of what is tested.
  void Press(QPoint P) { QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, P); }
  void Move(QPoint P) { QTest::mouseMove(Window(), P); }
  void Release(QPoint P) { QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, P); }
  void Escape() { QTest::keyClick(Window(), Qt::Key_Escape); }

  std::vector<std::string> Log;
  TForm* Form = nullptr;
  TDragBox* Source = nullptr;
  TDragBox* Target = nullptr;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(DragDropTest, StartsPastTheThresholdAndDropsOnTheAcceptingControl)
{
  const int Distance = QApplication::startDragDistance();
  Source->Accepting = false;
  Press(At(Source, 20, 20));
  Move(At(Source, 20 + Distance, 20));   // not beyond the distance
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(CurrentDragObject(), nullptr);
  // One pixel more starts it: with a distance of 10, a move from 20 to 30 does nothing and 31
  // begins the drag, entering Source at 31,20.
  Move(At(Source, 21 + Distance, 20));
  ASSERT_TRUE(Source->Dragging());
  // The source refuses drops: over it the drag shows no-drop.
  EXPECT_EQ(CurrentDragCursor(), crNoDrop);
  Move(At(Target, 5, 6));
  EXPECT_EQ(CurrentDragCursor(), crDrag);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), QtCursor(crDrag).shape());
  Move(At(Target, 7, 8));
  Release(At(Target, 30, 40));
  EXPECT_FALSE(Source->Dragging());
  EXPECT_EQ(CurrentDragObject(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // The release comes at a new point, so Target first gets a move to 30,40, then the leave, and
  // only then the drop. The source hears of the end last.
  const Lines Expected = {"Source: start",
                          "Source: enter " + std::to_string(21 + Distance) + ",20",
                          "Source: leave 195,6",   // where the mouse went
                          "Target: enter 5,6",
                          "Target: move 7,8",
                          "Target: move 30,40",
                          "Target: leave 30,40",
                          "Target: drop 30,40 control",
                          "Source: end Target"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(DragDropTest, RefusedDropShowsNoDropAndDropsNothing)
{
  Target->Accepting = false;
  Source->Accepting = false;
  Source->MakesObject = true;
  Press(At(Source, 20, 20));
  Move(At(Source, 60, 20));
  Move(At(Target, 10, 10));
  EXPECT_EQ(CurrentDragCursor(), crNoDrop);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), QtCursor(crNoDrop).shape());
  Release(At(Target, 10, 10));
  // The release is at the point of the last move, so no "move" line comes before the leave. Source
  // is left at 200,10, which is 10,10 in Target.
  const Lines Expected = {"Source: start",       "Source: enter 60,20", "Source: leave 200,10",
                          "Target: enter 10,10", "Target: leave 10,10", "Source: end none"};
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragDropTest, EscapeCancelsAndTheReleaseThatFollowsDoesNothing)
{
  Press(At(Source, 20, 20));
  // One jump passes the threshold and lands on Target, so Source logs a start but is never
  // entered.
  Move(At(Target, 10, 10));
  ASSERT_TRUE(Source->Dragging());
  Escape();
  EXPECT_FALSE(Source->Dragging());
  Release(At(Target, 12, 12));
  // The leave carries the last point of the drag, 10,10. The release at 12,12 adds no line, not
  // even a click.
  const Lines Expected = {"Source: start", "Target: enter 10,10", "Target: leave 10,10", "Source: end none"};
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A plain click afterwards is a click again.
  Log.clear();
  Press(At(Source, 20, 20));
  Release(At(Source, 20, 20));
  EXPECT_EQ(Log, Lines{"Source: click"});
}

TEST_F(DragDropTest, AClickWithoutTravelIsNoDrag)
{
  Press(At(Source, 20, 20));
  // Two pixels across and one down must stay within the drag distance, which is 10 by default in
  // Qt.
  Move(At(Source, 22, 21));
  Release(At(Source, 22, 21));
  EXPECT_EQ(Log, Lines{"Source: click"});
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragDropTest, ASourceThatGoesEndsTheDrag)
{
  Press(At(Source, 20, 20));
  Move(At(Target, 10, 10));
  ASSERT_NE(CurrentDragObject(), nullptr);
  // Deleted in mid-drag, with the button still down and Target entered.
  delete Source;
  Source = nullptr;
  EXPECT_EQ(CurrentDragObject(), nullptr);
  Move(At(Target, 12, 12));
  Release(At(Target, 12, 12));
  // Target is told of the leave at the last drag point, and the move and release at 12,12 log
  // nothing after it.
  EXPECT_EQ(Log.back(), "Target: leave 10,10");
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DragDropTest, ImmediateDragAndEndDragFromCode)
{
  // Keeps MouseDown from beginning a drag of its own, so the one below comes from the test's call
  // alone.
  Source->StartsDrags = false;
  Press(At(Source, 20, 20));
  // Immediate: the drag is on before the mouse moves. No box is entered until the next move, so
  // the log goes from "start" straight to Target.
  Source->BeginDrag(true);
  ASSERT_TRUE(Source->Dragging());
  Move(At(Target, 10, 10));
  Target->EndDrag(true);   // not its drag: nothing
  ASSERT_TRUE(Source->Dragging());
  // True asks for a drop, which lands at the last mouse point, 10,10 in Target. The real release
  // after it finds no drag and logs nothing.
  Source->EndDrag(true);
  Release(At(Target, 10, 10));
  const Lines Expected = {"Source: start", "Target: enter 10,10", "Target: leave 10,10", "Target: drop 10,10 control",
                          "Source: end Target"};
  EXPECT_EQ(Log, Expected);
}
