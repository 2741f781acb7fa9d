// ControlsTest.cpp: messages and their handlers, custom painting through the
// canvas, handles created on first need, layout, focus events, the message
// queue, and widgets replaced by handlers of their own events.
#include "platform/gui/Buttons.h"
#include "platform/gui/ControlsQt.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/DialogsCommon.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screenshot.h"
#include "platform/gui/StdCtrls.h"

#include "tests/platform/gui/GuiTestSupport.h"
#include "tests/support/ReportedErrors.h"
#include "tests/support/SameSlot.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using gui_test::GuiTest;

namespace {

// A custom control as the grid library writes them: it paints through its
// canvas and handles messages in handler methods.
class TProbeControl : public TCustomControl {
  using inherited = TCustomControl;
public:
  explicit TProbeControl(TComponent* AOwner) : TCustomControl(AOwner)
  {
    FControlStyle << csOpaque;
    SetTabStop(true);
  }
  std::vector<String> Log;
  std::vector<TPoint> Downs;
  int Paints = 0;
  int Custom = 0;
  // Paints begun while one of its own was still running.
  int NestedPaints = 0;
  std::function<void()> DuringPaint;

protected:
  void Paint() override
  {
    ++Paints;
    NestedPaints += FPainting;
    struct TDepth {
      int& N;
      explicit TDepth(int& AN) : N(AN) { ++N; }
      ~TDepth() { --N; }
    } Depth(FPainting);
    // Once: what it runs may paint again.
    if (const auto Run = std::exchange(DuringPaint, nullptr))
      Run();
    TCanvas* C = Canvas();
    C->Brush()->SetColor(clYellow);
    C->FillRect(ClientRect());
    C->Pen()->SetColor(clRed);
    C->MoveTo(0, 0);
    C->LineTo(Width(), Height());
    C->Brush()->SetStyle(bsClear);
    TRect R = ClientRect();
    DrawTextEx(C->Handle(), QStringLiteral("Итого"), -1, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  void Dispatch(TMessage& M) override
  {
    if (M.Msg == WM_USER + 100) {
      ++Custom;
      M.Result = 42;
      return;
    }
    inherited::Dispatch(M);
  }
  void WMLButtonDown(TMessage& M) override
  {
    Downs.push_back(TWMMouse(M).Pos());
    inherited::WMLButtonDown(M);
  }
  void WMGetDlgCode(TMessage& M) override { M.Result = DLGC_WANTARROWS; }
  void KeyDown(Word& Key, TShiftState Shift) override
  {
    Log.push_back(QStringLiteral("key %1").arg(Key));
    inherited::KeyDown(Key, Shift);
  }
  void DoEnter() override { Log.push_back(QStringLiteral("enter")); inherited::DoEnter(); }
  void DoExit() override { Log.push_back(QStringLiteral("exit")); inherited::DoExit(); }

private:
  int FPainting = 0;
};

TForm* ShownForm(int W = 300, int H = 200)
{
  auto* F = new TForm(Application, 0);
  F->SetBounds(10, 10, W, H);
  F->Show();
  return F;
}

// Frees the widgets that controls gave up, as the event loop does once it
// is back from the event that gave them up.
void FreeReleasedWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A freed control's address given to the next control.
using TSameSlotControl = TSameSlot<TProbeControl>;

// A control whose widget cannot be made once: in CreateWidget or in
// InitializeWidget.
class TFailingControl : public TCustomControl {
  using inherited = TCustomControl;
public:
  TFailingControl(TComponent* AOwner, bool InInitialize) : TCustomControl(AOwner), FInInitialize(InInitialize) {}
  int Failures = 1;
protected:
  QWidget* CreateWidget(QWidget* ParentWidget) override
  {
    if (!FInInitialize)
      FailOnce();
    return inherited::CreateWidget(ParentWidget);
  }
  void InitializeWidget() override
  {
    inherited::InitializeWidget();
    if (FInInitialize)
      FailOnce();
  }
private:
  void FailOnce()
  {
    if (Failures-- > 0)
      throw Exception(QStringLiteral("no window"));
  }
  bool FInInitialize;
};

} // namespace

TEST_F(GuiTest, CustomControlPaintsThroughItsCanvasAndHandlesMessages)
{
  TForm* F = ShownForm();
  auto* P = new TProbeControl(F);
  P->SetBounds(20, 30, 100, 40);
  P->SetParent(F);
  EXPECT_TRUE(P->HandleAllocated());
  EXPECT_EQ(P->Perform(WM_USER + 100), 42);
  EXPECT_EQ(P->Custom, 1);

  const QImage Shot = P->Widget()->grab().toImage();
  EXPECT_GT(P->Paints, 0);
  EXPECT_EQ(Shot.pixelColor(90, 5), QColor(Qt::yellow));
  EXPECT_EQ(Shot.pixelColor(10, 4), QColor(Qt::red));   // on the diagonal line
  gui_test::SaveImage(Shot, QStringLiteral("probe-control.png"));

  // Mouse messages carry client coordinates; a click runs OnClick.
  int Clicks = 0;
  P->OnClick = [&](TObject*) { ++Clicks; };
  gui_test::Click(P, QPoint(7, 9));
  ASSERT_EQ(P->Downs.size(), 1u);
  EXPECT_EQ(P->Downs[0], Point(7, 9));
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(P->MouseCapture());

  // WindowProc can be replaced to watch every message first.
  std::vector<UINT> Seen;
  auto Old = [P](TMessage& M) { P->WndProc(M); };
  P->WindowProc = [&](TMessage& M) {
    Seen.push_back(M.Msg);
    Old(M);
  };
  P->Perform(WM_USER + 100);
  EXPECT_EQ(Seen, std::vector<UINT>{WM_USER + 100});
  EXPECT_EQ(P->Custom, 2);
  P->WindowProc = nullptr;
}

// A speed button's '&' marks its access key: the letter after it is
// underlined and the '&' itself is not drawn.
TEST_F(GuiTest, SpeedButtonCaptionUnderlinesItsAccessKey)
{
  TForm* F = ShownForm();
  struct TInk { int Left = 1 << 20, Right = -1, Dots = 0; };
  auto InkOf = [F](const String& Caption) {
    auto* B = new TSpeedButton(F);
    B->SetBounds(10, 10, 160, 30);
    B->SetFlat(true);
    B->SetCaption(Caption);
    B->SetParent(F);
    const QImage Shot = F->Widget()->grab(QRect(12, 12, 156, 26)).toImage();
    delete B;
    TInk Ink;
    for (int Y = 0; Y < Shot.height(); ++Y)
      for (int X = 0; X < Shot.width(); ++X)
        if (qGray(Shot.pixel(X, Y)) < 100) {
          Ink.Left = std::min(Ink.Left, X);
          Ink.Right = std::max(Ink.Right, X);
          ++Ink.Dots;
        }
    return Ink;
  };
  const TInk Plain = InkOf(QStringLiteral("Закрыть"));
  const TInk Keyed = InkOf(QStringLiteral("&Закрыть"));
  ASSERT_GE(Plain.Right, 0);
  // The same text in the same place; the underline may start a pixel early.
  EXPECT_NEAR(Keyed.Left, Plain.Left, 1);
  EXPECT_EQ(Keyed.Right, Plain.Right);
  EXPECT_GT(Keyed.Dots, Plain.Dots);   // the underline
}

TEST_F(GuiTest, GraphicControlsGetTheMouseThroughTheirParent)
{
  TForm* F = ShownForm();
  auto* L = new TLabel(F);
  L->SetParent(F);
  L->SetBounds(50, 50, 80, 20);
  L->SetAutoSize(false);
  L->SetCaption(QStringLiteral("Метка"));
  int Clicks = 0;
  L->OnClick = [&](TObject*) { ++Clicks; };
  TPoint Down;
  L->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { Down = Point(X, Y); };
  gui_test::Click(L, QPoint(4, 6));
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Down, Point(4, 6));
  // A click beside the label does not reach it; the form gets it, once.
  int FormDowns = 0;
  F->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++FormDowns; };
  gui_test::Click(F, QPoint(10, 10));
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(FormDowns, 1);
  // A click on a child control does not reach the form as well.
  auto* P = new TProbeControl(F);
  P->SetParent(F);
  P->SetBounds(150, 100, 40, 40);
  gui_test::Click(P, QPoint(3, 3));
  EXPECT_EQ(P->Downs.size(), 1u);
  EXPECT_EQ(FormDowns, 1);
}

TEST_F(GuiTest, HandlesAreCreatedOnFirstNeedWithEveryStoredProperty)
{
  auto* E = new TEdit(Application);
  E->SetText(QStringLiteral("до окна"));
  E->SetReadOnly(true);
  E->SetMaxLength(12);
  E->SetBounds(5, 6, 70, 21);
  E->SetFont(E->Font());
  E->Font()->SetStyle({fsBold});
  EXPECT_FALSE(E->HandleAllocated());
  EXPECT_EQ(E->Text(), QStringLiteral("до окна"));
  TForm* F = ShownForm();
  E->SetParent(F);
  ASSERT_TRUE(E->HandleAllocated());
  auto* Line = qobject_cast<QLineEdit*>(E->Widget());
  ASSERT_NE(Line, nullptr);
  EXPECT_EQ(Line->text(), QStringLiteral("до окна"));
  EXPECT_TRUE(Line->isReadOnly());
  EXPECT_EQ(Line->maxLength(), 12);
  EXPECT_EQ(Line->geometry(), QRect(5, 6, 70, 21));
  EXPECT_TRUE(Line->font().bold());
  // Recreating the window keeps what the control holds.
  E->SetReadOnly(false);
  E->SetText(QStringLiteral("после"));
  E->RecreateWnd();
  Line = qobject_cast<QLineEdit*>(E->Widget());
  EXPECT_EQ(Line->text(), QStringLiteral("после"));
  EXPECT_FALSE(Line->isReadOnly());
  // The edit-control messages reach the widget.
  E->Perform(EM_SETSEL, 1, 3);
  EXPECT_EQ(E->SelText(), QStringLiteral("ос"));
  EXPECT_EQ(E->Perform(EM_GETSEL), MakeLParam(1, 3));
}

TEST_F(GuiTest, AlignmentAndAnchorsFollowTheParentsSize)
{
  TForm* F = ShownForm(400, 300);
  const TRect C0 = F->ClientRect();
  auto* Bottom = new TPanel(F);
  Bottom->SetParent(F);
  Bottom->SetHeight(36);
  Bottom->SetAlign(alBottom);
  auto* Left = new TPanel(F);
  Left->SetParent(F);
  Left->SetWidth(50);
  Left->SetAlign(alLeft);
  auto* Client = new TMemo(F);
  Client->SetParent(F);
  Client->SetAlign(alClient);
  auto* Ok = new TButton(Bottom);
  Ok->SetParent(Bottom);
  Ok->SetBounds(Bottom->Width() - 85, 5, 75, 25);
  Ok->SetAnchors({akTop, akRight});
  auto* Wide = new TEdit(Bottom);
  Wide->SetParent(Bottom);
  Wide->SetBounds(10, 5, Bottom->Width() - 110, 21);
  Wide->SetAnchors({akLeft, akTop, akRight});

  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, C0.Height() - 36, C0.Width(), C0.Height()));
  EXPECT_EQ(Left->BoundsRect(), Rect(0, 0, 50, C0.Height() - 36));
  EXPECT_EQ(Client->BoundsRect(), Rect(50, 0, C0.Width(), C0.Height() - 36));

  F->SetBounds(F->Left(), F->Top(), 500, 350);
  const TRect C1 = F->ClientRect();
  EXPECT_EQ(C1.Width(), C0.Width() + 100);
  EXPECT_EQ(Bottom->BoundsRect(), Rect(0, C1.Height() - 36, C1.Width(), C1.Height()));
  EXPECT_EQ(Client->BoundsRect(), Rect(50, 0, C1.Width(), C1.Height() - 36));
  EXPECT_EQ(Ok->Left(), C1.Width() - 85);
  EXPECT_EQ(Wide->Width(), C1.Width() - 110);
  EXPECT_EQ(Client->Widget()->geometry(), ToQRect(Client->BoundsRect()));
}

// A control freed, alone or with its parent, while the realign that follows
// runs a sibling's OnResize that raises: the error is reported, the freeing
// goes on, and what stays fills the room left.
TEST_F(GuiTest, AControlFreedWhileASiblingsResizeHandlerRaises)
{
  for (const bool WithParent : {false, true}) {
    SCOPED_TRACE(WithParent ? "the parent freed" : "the control freed");
    testsupport::TReportedErrors Reported;
    TForm* F = ShownForm(400, 300);
    auto* Box = new TPanel(F);
    Box->SetParent(F);
    Box->SetAlign(alClient);
    auto* Rest = new TPanel(Box);
    Rest->SetParent(Box);
    Rest->SetAlign(alClient);
    auto* Top = new TPanel(Box);
    Top->SetParent(Box);
    Top->SetHeight(40);
    Top->SetAlign(alTop);
    ASSERT_EQ(Rest->Top(), Top->BoundsRect().Bottom);
    const TRect Room(Rest->Left(), Top->Top(), Rest->BoundsRect().Right, Rest->BoundsRect().Bottom);
    Rest->OnResize = [](TObject*) { throw Exception(QStringLiteral("размер не принят")); };
    if (WithParent) {
      delete Box;
      EXPECT_EQ(F->ControlCount(), 0);
    } else {
      delete Top;
      EXPECT_EQ(Box->ControlCount(), 1);
      EXPECT_EQ(Rest->BoundsRect(), Room);
      Rest->OnResize = nullptr;
    }
    ASSERT_FALSE(Reported.Texts().empty());
    EXPECT_EQ(Reported.Texts()[0], QStringLiteral("размер не принят"));
    delete F;
  }
}

TEST_F(GuiTest, FocusMovesWithEnterAndExitEvents)
{
  TForm* F = ShownForm();
  auto* A = new TProbeControl(F);
  A->SetParent(F);
  A->SetBounds(0, 0, 50, 20);
  auto* B = new TProbeControl(F);
  B->SetParent(F);
  B->SetBounds(0, 30, 50, 20);
  A->SetFocus();
  EXPECT_EQ(F->ActiveControl(), A);
  EXPECT_EQ(A->Log.back(), QStringLiteral("enter"));
  // Arrows that the control wants are keys; Tab is not.
  gui_test::Key(A, Qt::Key_Down);
  EXPECT_EQ(A->Log.back(), QStringLiteral("key %1").arg(VK_DOWN));
  gui_test::Key(A, Qt::Key_Tab);
  EXPECT_EQ(F->ActiveControl(), B);
  EXPECT_EQ(A->Log.back(), QStringLiteral("exit"));
  EXPECT_EQ(B->Log.back(), QStringLiteral("enter"));
  // A hidden control gives the focus up.
  B->Hide();
  EXPECT_NE(F->ActiveControl(), B);
  EXPECT_FALSE(B->CanFocus());
}

TEST_F(GuiTest, PostedMessagesArriveInOrderOnceAndNotAfterTheControlIsFreed)
{
  TForm* F = ShownForm();
  auto* P = new TProbeControl(F);
  P->SetParent(F);
  ASSERT_TRUE(PostMessage(P, WM_USER + 100));
  ASSERT_TRUE(PostMessageOnce(P, WM_USER + 100));   // one is waiting already
  TMsg M;
  EXPECT_TRUE(PeekMessage(M, P, WM_USER + 100, WM_USER + 100, PM_NOREMOVE));
  EXPECT_EQ(M.message, UINT(WM_USER + 100));
  EXPECT_EQ(P->Custom, 0);
  Application->ProcessMessages();
  EXPECT_EQ(P->Custom, 1);
  EXPECT_FALSE(PeekMessage(M, P, WM_USER + 100, WM_USER + 100, PM_NOREMOVE));

  // Removing a waiting message keeps it from being delivered.
  PostMessage(P, WM_USER + 100);
  EXPECT_TRUE(RemovePendingMessage(P, WM_USER + 100));
  Application->ProcessMessages();
  EXPECT_EQ(P->Custom, 1);

  // A control freed before delivery gets nothing.
  PostMessage(P, WM_USER + 100);
  delete P;
  Application->ProcessMessages();
  EXPECT_FALSE(PostMessage(P, WM_USER + 100));
}

// A control that peeks at the queue or processes messages while it paints
// (a grid's handler changing its layout looks for its own messages, or
// processes them): nothing else paints
// inside its paint, what waits to paint paints once it is over, and input
// that came in before the paint is still seen by a peek after it.
TEST_F(GuiTest, APeekInsideAPaintPaintsNothingElse)
{
  TForm* F = ShownForm();
  auto* A = new TProbeControl(F);
  A->SetBounds(0, 0, 100, 60);
  A->SetParent(F);
  auto* B = new TProbeControl(F);
  B->SetBounds(120, 0, 100, 60);
  B->SetParent(F);
  auto* E = new TEdit(F);
  E->SetBounds(0, 100, 100, 24);
  E->SetParent(F);
  E->SetFocus();
  Application->ProcessMessages();
  const std::pair<const char*, std::function<void()>> Peeks[] = {
    {"a key looked for", [] { TMsg M; PeekMessage(M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE); }},
    {"a message of its own removed", [A] { RemovePendingMessage(A, WM_USER + 102); }},
    {"input asked after", [] { InputPending(); }},
    {"the messages processed", [] { Application->ProcessMessages(); }}};
  for (const auto& [Name, Peek] : Peeks) {
    SCOPED_TRACE(Name);
    int PaintedInside = -1;
    A->DuringPaint = [&, Peek = Peek] {
      B->Invalidate();
      const int Before = B->Paints;
      Peek();
      PaintedInside = B->Paints - Before;
    };
    QCoreApplication::postEvent(E->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    const int Painted = B->Paints;
    A->Invalidate();
    A->Update();
    EXPECT_EQ(PaintedInside, 0);
    TMsg M;
    EXPECT_TRUE(PeekMessage(M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key waits for the paint";
    Application->ProcessMessages();
    EXPECT_GT(B->Paints, Painted) << "what waited to paint paints after";
  }
  EXPECT_EQ(E->Text(), QStringLiteral("aaaa"));
}

namespace {

TProbeControl* ProbeAt(TForm* F, Integer Left)
{
  auto* P = new TProbeControl(F);
  P->SetBounds(Left, 0, 100, 60);
  P->SetParent(F);
  return P;
}

// Where a handler that runs a nested loop paints from: a form with the
// painting control, a neighbour on the same window and an edit, and a
// second form the loop may look at.
struct TLoopScene {
  TForm* Form = nullptr;
  TProbeControl* Painter = nullptr;
  TProbeControl* Neighbour = nullptr;
  TEdit* Edit = nullptr;
  TForm* Other = nullptr;
  // The width the loop had the window system give the painting window.
  int ResizedTo = 0;
};

// A nested loop run by a handler inside a paint, and the answer it must come
// back with: each arranges the answer a user would give once its window is up.
struct TNestedLoop {
  const char* Name;
  std::function<Integer(TLoopScene&)> Run;
  Integer Expected;
};

QMenu* ShownMenu()
{
  auto* M = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return M && M->isVisible() && !M->actions().isEmpty() ? M : nullptr;
}

// Picks the menu's first item with Return, or closes it with Escape.
void AnswerMenu(bool Pick)
{
  gui_test::WhenReady([] { return ShownMenu() != nullptr; }, [Pick] {
    QMenu* M = ShownMenu();
    if (Pick)
      M->setActiveAction(M->actions().front());
    QTest::keyClick(M, Pick ? Qt::Key_Return : Qt::Key_Escape);
  });
}

// Every loop the platform runs for a caller: the modal form, each entry
// point of the message boxes, the common dialogs' run (the input box
// stands for them: one routine runs them all), the popup menus (a popup
// menu's and an edit's own), the application's HandleMessage and
// ProcessMessages, and the screenshot's wait for what is pending. The
// libraries' own loops (a drop-down form's, a report's) run through these.
const TNestedLoop NestedLoops[] = {
  {"ModalForm", [](TLoopScene&) {
     auto* M = new TForm(Application, 0);
     M->SetBounds(60, 60, 200, 120);
     auto* P = new TProbeControl(M);
     P->SetBounds(0, 0, 100, 40);
     P->SetParent(M);
     // The modal form paints while it is up: the answer waits for that.
     gui_test::WhenReady([P] { return P->Paints > 0; }, [M] { M->SetModalResult(mrOk); });
     const Integer R = M->ShowModal();
     delete M;
     return R;
   }, mrOk},
  {"ModalFormWhileThePaintingWindowIsResized", [](TLoopScene& S) {
     auto* M = new TForm(Application, 0);
     M->SetBounds(60, 60, 200, 120);
     const int Width = S.Form->Widget()->width();
     S.ResizedTo = Width + 40;
     // The window system resizes and exposes the window under the modal one.
     gui_test::WhenReady([M] { return M->Widget()->isVisible(); }, [&S, M] {
       S.Form->Widget()->windowHandle()->resize(S.ResizedTo, S.Form->Widget()->height());
       QTimer::singleShot(50, M->Widget(), [M] { M->SetModalResult(mrOk); });
     });
     const Integer R = M->ShowModal();
     delete M;
     // The window takes its new size once its paint is over.
     return R == mrOk && S.Form->Widget()->width() == Width ? R : mrNone;
   }, mrOk},
  {"ShowMessage", [](TLoopScene&) {
     gui_test::AnswerBox(QStringLiteral("OK"));
     ShowMessage(QStringLiteral("Запись сохранена"));
     return Integer(IDOK);
   }, IDOK},
  {"MessageDlg", [](TLoopScene&) {
     gui_test::AnswerBox(QStringLiteral("Нет"));
     return MessageDlg(QStringLiteral("Удалить строку?"), mtConfirmation, {mbYes, mbNo});
   }, mrNo},
  {"MessageBox", [](TLoopScene& S) {
     gui_test::AnswerBox(QStringLiteral("Отмена"));
     return MessageBox(S.Form, QStringLiteral("Сохранить изменения?"), QStringLiteral("Склад"), MB_YESNOCANCEL);
   }, IDCANCEL},
  {"ShowMessageBox", [](TLoopScene&) {
     gui_test::AnswerBox(QStringLiteral("Повторить"));
     return ShowMessageBox(QStringLiteral("Сервер не ответил"), QString(), MB_RETRYCANCEL);
   }, IDRETRY},
  {"ShowException", [](TLoopScene&) {
     gui_test::AnswerBox(QStringLiteral("OK"));
     Application->ShowException(Exception(QStringLiteral("Нет связи с сервером")));
     return Integer(IDOK);
   }, IDOK},
  {"InputQuery", [](TLoopScene&) {
     gui_test::WhenReady([] {
       auto* D = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
       return D && D->isVisible();
     }, [] {
       auto* D = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
       D->setTextValue(QStringLiteral("Болт"));
       D->accept();
     });
     String Value;
     return InputQuery(QStringLiteral("Поиск"), QStringLiteral("Наименование"), Value) &&
            Value == QStringLiteral("Болт") ? 1 : 0;
   }, 1},
  {"PopupMenu", [](TLoopScene& S) {
     auto* Menu = new TPopupMenu(S.Form);
     auto* Item = new TMenuItem(Menu);
     Item->SetCaption(QStringLiteral("Выбрать"));
     Integer Picked = 0;
     Item->OnClick = [&Picked](TObject*) { ++Picked; };
     Menu->Items()->Add(Item);
     AnswerMenu(true);
     Menu->Popup(20, 20);
     return Picked;
   }, 1},
  {"EditMenu", [](TLoopScene& S) {
     const QPoint At(5, 5);
     QContextMenuEvent E(QContextMenuEvent::Keyboard, At, S.Edit->Widget()->mapToGlobal(At));
     bool Shown = false;
     gui_test::WhenReady([] { return ShownMenu() != nullptr; }, [&Shown] { Shown = true; });
     AnswerMenu(false);
     QCoreApplication::sendEvent(S.Edit->Widget(), &E);
     return Integer(Shown && !ShownMenu());
   }, 1},
  {"HandleMessage", [](TLoopScene&) {
     Integer Woken = 0;
     QTimer::singleShot(0, qApp, [&Woken] { ++Woken; });
     while (!Woken)
       Application->HandleMessage();
     return Woken;
   }, 1},
  {"ProcessMessages", [](TLoopScene&) {
     Application->ProcessMessages();
     return Integer(1);
   }, 1},
  {"SaveScreenshot", [](TLoopScene& S) {
     return Integer(SaveScreenshot(S.Other, gui_test::OutputPath(QStringLiteral("nested-loop-screenshot.png"))));
   }, 1},
};

void PrintTo(const TNestedLoop& Loop, std::ostream* Os) { *Os << Loop.Name; }

class NestedLoopInPaint : public GuiTest, public ::testing::WithParamInterface<TNestedLoop> {};

} // namespace

// A handler that runs a nested loop while its control paints (a grid's cell
// handler asking the user, showing a menu or waiting for the loop): the
// window whose paint is on the stack is not painted again inside it (the
// toolkit would paint it under the painter still open on it), it is painted
// after, the toolkit warns of nothing, and the loop's own window shows and
// takes its answer.
TEST_P(NestedLoopInPaint, PaintsThePaintingWindowOnlyAfterThePaint)
{
  const TNestedLoop& Loop = GetParam();
  TLoopScene S;
  S.Form = ShownForm();
  S.Painter = ProbeAt(S.Form, 0);
  S.Neighbour = ProbeAt(S.Form, 120);
  S.Edit = new TEdit(S.Form);
  S.Edit->SetBounds(0, 100, 100, 24);
  S.Edit->SetParent(S.Form);
  S.Other = new TForm(Application, 0);
  S.Other->SetBounds(350, 10, 120, 80);
  S.Other->Show();
  Application->ProcessMessages();

  gui_test::ToolkitWarnings Watch;
  // The paint invalidates its own control, its window and its neighbour,
  // then runs Inside; answers how often each control painted after it.
  int PaintedInside = -1;
  const auto PaintRunning = [&](const std::function<void()>& Inside) {
    S.Painter->DuringPaint = [&] {
      S.Form->Invalidate();
      S.Painter->Invalidate();
      S.Neighbour->Invalidate();
      const int Before = S.Painter->Paints + S.Neighbour->Paints;
      Inside();
      PaintedInside = S.Painter->Paints + S.Neighbour->Paints - Before;
    };
    S.Painter->Invalidate();
    S.Painter->Update();
    const int PainterAfter = S.Painter->Paints, NeighbourAfter = S.Neighbour->Paints;
    // Painted inside, what was invalidated may be painted already: a short
    // wait then, so that the failure shows rather than the hang guard.
    EXPECT_TRUE(gui_test::EventsUntil([&] {
      return S.Painter->Paints > PainterAfter && S.Neighbour->Paints > NeighbourAfter;
    }, PaintedInside == 0 ? gui_test::HangGuardMs : 2000)) << "what the loop invalidated is painted after the paint";
    Application->ProcessMessages();
    return std::pair(S.Painter->Paints - PainterAfter, S.Neighbour->Paints - NeighbourAfter);
  };
  // The same paint without a loop: the paints after it that the loop must
  // neither add to nor lose.
  const auto Plain = PaintRunning([] {});
  Integer Answer = -1;
  const auto Painted = PaintRunning([&] { Answer = Loop.Run(S); });
  const std::vector<std::string> Warnings = Watch.End();

  if (S.ResizedTo)
    EXPECT_EQ(S.Form->Widget()->width(), S.ResizedTo) << "the window system's resize reaches the window after the paint";
  else
    EXPECT_EQ(Painted, Plain) << "painted after as a paint without the loop";
  EXPECT_EQ(Answer, Loop.Expected) << "the loop's window took its answer";
  EXPECT_EQ(PaintedInside, 0) << "the painting window painted inside its paint";
  EXPECT_EQ(S.Painter->NestedPaints, 0);
  EXPECT_EQ(Warnings, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(GuiTest, NestedLoopInPaint, ::testing::ValuesIn(NestedLoops),
                         [](const ::testing::TestParamInfo<TNestedLoop>& I) { return std::string(I.param.Name); });

// A modal form opened by a handler inside a paint is a program of its own
// while it runs: its code peeks and processes messages as ever (a progress
// form's Cancel, an editor's keys), since the windows under it take no input.
TEST_F(GuiTest, AModalFormOpenedInsideAPaintProcessesItsOwnMessages)
{
  TForm* F = ShownForm();
  TProbeControl* P = ProbeAt(F, 0);
  Application->ProcessMessages();
  auto* M = new TForm(Application, 0);
  M->SetBounds(60, 60, 200, 120);
  auto* E = new TEdit(M);
  E->SetParent(M);
  String Typed;
  bool Seen = false;
  gui_test::WhenReady([M] { return M->Widget()->isVisible(); }, [&] {
    E->SetFocus();
    QCoreApplication::postEvent(E->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    TMsg Msg;
    Seen = PeekMessage(Msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
    Application->ProcessMessages();
    Typed = E->Text();
    M->SetModalResult(mrOk);
  });
  P->DuringPaint = [M] { M->ShowModal(); };
  P->Invalidate();
  P->Update();
  EXPECT_TRUE(Seen) << "a peek in the modal form sees its key";
  EXPECT_EQ(Typed, QStringLiteral("a"));
  delete M;
}

// A form released by a handler inside its own paint, which then runs a loop
// (a message box): the form goes once the paint is over, not under it.
TEST_F(GuiTest, AFormReleasedInsideItsPaintGoesAfterThePaint)
{
  TForm* F = ShownForm();
  TProbeControl* P = ProbeAt(F, 0);
  Application->ProcessMessages();
  const QPointer<QWidget> Window(F->Widget());
  bool LiveInside = false;
  P->DuringPaint = [&] {
    F->Release();
    gui_test::AnswerBox(QStringLiteral("OK"));
    ShowMessage(QStringLiteral("Документ закрыт"));
    LiveInside = IsLiveControl(F) && Window;
  };
  P->Invalidate();
  P->Update();
  EXPECT_TRUE(LiveInside) << "the form stays while its paint is on the stack";
  EXPECT_TRUE(gui_test::EventsUntil([&] { return !IsLiveControl(F) && !Window; }, 10000)) << "the form goes after";
}

TEST_F(GuiTest, WaitingKeyInputIsSeenBeforeItIsHandled)
{
  TForm* F = ShownForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetFocus();
  EXPECT_FALSE(InputPending());
  QCoreApplication::postEvent(E->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
  QCoreApplication::postEvent(E->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
  EXPECT_TRUE(InputPending());
  TMsg M;
  ASSERT_TRUE(PeekMessage(M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(M.wParam, WPARAM('A'));
  EXPECT_EQ(M.hwnd, E);
  EXPECT_EQ(E->Text(), QString());   // peeking handles nothing
  // The first key is taken out of the queue; the second is typed.
  EXPECT_TRUE(RemovePendingMessage(E, WM_KEYDOWN));
  Application->ProcessMessages();
  EXPECT_EQ(E->Text(), QStringLiteral("b"));
  EXPECT_FALSE(InputPending());
}

// Keys held back by a peek and handled after the user let Ctrl go still see
// Ctrl as it was when they were pressed, in the shift state and in
// GetKeyState alike.
TEST_F(GuiTest, KeysSeeTheModifiersOfTheirOwnTime)
{
  TForm* F = ShownForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetFocus();
  struct TSeen { Word Key; bool ShiftCtrl, StateCtrl; };
  std::vector<TSeen> Seen;
  E->OnKeyDown = [&](TObject*, Word& Key, TShiftState Shift) {
    Seen.push_back({Key, Shift.Contains(ssCtrl), GetKeyState(VK_CONTROL) < 0});
  };
  QWidget* W = E->Widget();
  QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier));
  QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")));
  QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")));
  QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier));
  TMsg M;
  ASSERT_TRUE(PeekMessage(M, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  Application->ProcessMessages();
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].Key, VK_CONTROL);
  EXPECT_TRUE(Seen[0].StateCtrl) << "Ctrl's own press holds it down";
  EXPECT_EQ(Seen[1].Key, Word('A'));
  EXPECT_TRUE(Seen[1].ShiftCtrl) << "Ctrl+A arrives with Ctrl";
  EXPECT_TRUE(Seen[1].StateCtrl);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl's release lets it go";
  EXPECT_EQ(GetShiftState(), TShiftState{});
}

// A character beyond the basic plane reaches the key-press handlers as its
// two halves, in order, and the edit as the whole character.
TEST_F(GuiTest, CharacterBeyondTheBasicPlaneComesAsTwoHalves)
{
  TForm* F = ShownForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetFocus();
  std::vector<char16_t> Seen;
  E->OnKeyPress = [&](TObject*, QChar& Key) { Seen.push_back(Key.unicode()); };
  const String Smile = QString::fromUcs4(U"\U0001F600");
  ASSERT_EQ(Smile.size(), 2);
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Smile);
  QCoreApplication::sendEvent(E->Widget(), &Press);
  Application->ProcessMessages();
  EXPECT_EQ(Seen, (std::vector<char16_t>{Smile[0].unicode(), Smile[1].unicode()}));
  EXPECT_EQ(E->Text(), Smile);
}

TEST_F(GuiTest, ScrollWindowExReportsTheUncoveredStrip)
{
  TForm* F = ShownForm();
  auto* P = new TProbeControl(F);
  P->SetParent(F);
  P->SetBounds(0, 0, 100, 60);
  HRGN Update = CreateRectRgn(0, 0, 0, 0);
  TRect UpdateRect;
  EXPECT_EQ(ScrollWindowEx(P, 0, -10, nullptr, nullptr, Update, &UpdateRect, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(UpdateRect, Rect(0, 50, 100, 60));
  TRect Box;
  GetRgnBox(Update, Box);
  EXPECT_EQ(Box, Rect(0, 50, 100, 60));
  DeleteObject(Update);
}

TEST_F(GuiTest, PostedMessagesOfAFreedControlNeverReachTheNextOneAtItsAddress)
{
  TForm* F = ShownForm();
  auto* P = new TSameSlotControl(F);
  P->SetParent(F);
  ASSERT_TRUE(PostMessage(P, WM_USER + 100));
  const void* Address = P;
  delete P;
  auto* Q = new TSameSlotControl(F);
  Q->SetParent(F);
  ASSERT_EQ(static_cast<const void*>(Q), Address);
  TMsg M;
  EXPECT_FALSE(PeekMessage(M, Q, WM_USER + 100, WM_USER + 100, PM_NOREMOVE));
  Application->ProcessMessages();
  EXPECT_EQ(Q->Custom, 0);
  // Nothing stale keeps the new control's own message from being posted.
  ASSERT_TRUE(PostMessageOnce(Q, WM_USER + 100));
  Application->ProcessMessages();
  EXPECT_EQ(Q->Custom, 1);
}

TEST_F(GuiTest, HandleCreationThatFailsCanBeTriedAgain)
{
  for (const bool InInitialize : {false, true}) {
    SCOPED_TRACE(InInitialize ? "InitializeWidget" : "CreateWidget");
    TForm* F = ShownForm();
    auto* C = new TFailingControl(F, InInitialize);
    C->SetBounds(5, 5, 50, 20);
    EXPECT_THROW(C->SetParent(F), Exception);
    EXPECT_EQ(C->Parent(), F);
    EXPECT_FALSE(C->HandleAllocated());
    C->HandleNeeded();
    ASSERT_TRUE(C->HandleAllocated());
    EXPECT_EQ(C->Widget()->parentWidget(), F->ClientWidget());
    EXPECT_TRUE(C->Widget()->isVisible());
    EXPECT_EQ(C->Widget()->geometry(), QRect(5, 5, 50, 20));
  }
}

TEST_F(GuiTest, ControlRecreatedFromItsOwnMouseHandler)
{
  TForm* F = ShownForm();
  auto* P = new TProbeControl(F);
  P->SetBounds(10, 10, 100, 40);
  P->SetParent(F);
  int Downs = 0;
  P->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) {
    if (++Downs == 1)
      P->RecreateWnd();
  };
  QPointer<QWidget> Old = P->Widget();
  gui_test::Click(P, QPoint(7, 9));
  EXPECT_EQ(Downs, 1);
  ASSERT_TRUE(P->HandleAllocated());
  EXPECT_NE(P->Widget(), Old.data());
  EXPECT_TRUE(P->Widget()->isVisible());
  ASSERT_TRUE(Old);   // Qt was still delivering to it
  EXPECT_FALSE(Old->isVisible());
  FreeReleasedWidgets();
  EXPECT_FALSE(Old);
  gui_test::Click(P, QPoint(8, 9));
  EXPECT_EQ(Downs, 2);
  EXPECT_EQ(P->Downs.size(), 2u);
}

TEST_F(GuiTest, ComboStyleChangedFromOnChangeWhileTheUserPicks)
{
  TForm* F = ShownForm();
  auto* C = new TComboBox(F);
  C->SetParent(F);
  C->SetStyle(csDropDownList);
  for (const char* Item : {"Склад", "Цех", "Офис"})
    C->Items()->Add(QString::fromUtf8(Item));
  C->SetItemIndex(0);
  int Changes = 0;
  C->OnChange = [&](TObject*) {
    if (++Changes == 1)
      C->SetStyle(csDropDown);
  };
  QPointer<QWidget> Old = C->Widget();
  QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(Old, &Down);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(C->Style(), csDropDown);
  EXPECT_EQ(C->ItemIndex(), 1);
  auto* New = qobject_cast<QComboBox*>(C->Widget());
  ASSERT_NE(New, nullptr);
  EXPECT_NE(New, Old.data());
  EXPECT_TRUE(New->isEditable());
  EXPECT_EQ(New->currentText(), QStringLiteral("Цех"));
  ASSERT_TRUE(Old);
  EXPECT_FALSE(Old->isVisible());
  FreeReleasedWidgets();
  EXPECT_FALSE(Old);
  // The new widget serves the next pick.
  QKeyEvent Next(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(New, &Next);
  EXPECT_EQ(C->ItemIndex(), 2);
  EXPECT_EQ(C->Text(), QStringLiteral("Офис"));
}

TEST_F(GuiTest, ScrollBarKindChangedFromItsOwnHandlers)
{
  for (const bool FromScroll : {true, false}) {
    SCOPED_TRACE(FromScroll ? "OnScroll" : "OnChange");
    TForm* F = ShownForm();
    auto* S = new TScrollBar(F);
    S->SetBounds(10, 10, 150, 17);
    S->SetParent(F);
    int Calls = 0;
    auto TurnUpright = [&] {
      if (++Calls == 1)
        S->SetKind(sbVertical);
    };
    if (FromScroll)
      S->OnScroll = [&](TObject*, TScrollCode, Integer&) { TurnUpright(); };
    else
      S->OnChange = [&](TObject*) { TurnUpright(); };
    QPointer<QWidget> Old = S->Widget();
    gui_test::Click(S, QPoint(145, 8));   // the arrow at the right end
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(S->Kind(), sbVertical);
    EXPECT_EQ(S->Position(), 1);
    EXPECT_EQ(S->BoundsRect(), Bounds(10, 10, 17, 150));
    auto* New = qobject_cast<QScrollBar*>(S->Widget());
    ASSERT_NE(New, nullptr);
    EXPECT_EQ(New->orientation(), Qt::Vertical);
    EXPECT_EQ(New->value(), 1);
    ASSERT_TRUE(Old);   // Qt was still in its mouse press
    EXPECT_FALSE(Old->isVisible());
    FreeReleasedWidgets();
    EXPECT_FALSE(Old);
  }
}

// The keypad's operators are keys of their own; the same signs on the main
// keyboard keep their codes.
TEST(ControlsKeys, KeypadOperatorsHaveTheirOwnVirtualKeys)
{
  struct Case { int Key; Qt::KeyboardModifiers Mods; Word VK; };
  const Case Cases[] = {
    {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT}, {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
    {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY}, {Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE},
    {Qt::Key_Minus, Qt::NoModifier, 0xBD}, {Qt::Key_Slash, Qt::NoModifier, 0xBF},
    {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, VK_SUBTRACT},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key);
    EXPECT_EQ(QtKeyToVirtualKey(C.Key, C.Mods), C.VK);
  }
}

namespace {

// A key as the X server sends it: its character under the active layout and
// its place (the X key code) on the keyboard.
void PlacedKey(TWinControl* Fallback, int QtKey, quint32 KeyCode, Qt::KeyboardModifiers Mods, const QString& Text)
{
  QWidget* W = gui_test::KeyTarget(Fallback);
  QKeyEvent Press(QEvent::KeyPress, QtKey, Mods, KeyCode, 0, 0, Text);
  QCoreApplication::sendEvent(W, &Press);
  QWidget* After = gui_test::KeyTarget(Fallback);
  QKeyEvent Release(QEvent::KeyRelease, QtKey, Mods, KeyCode, 0, 0, Text);
  QCoreApplication::sendEvent(After ? After : W, &Release);
  gui_test::ReleaseModifiers();
}

// The Russian layout's letter on the key of a Latin one: Qt's key is the
// capital's code point.
int Cyr(char16_t C) { return int(C); }

} // namespace

// The virtual key of a typewriter key is its place on the keyboard; only a
// Latin letter keeps the key its layout gives it.
TEST(ControlsKeys, KeysGoByTheirPlaceUnderTheRussianLayout)
{
  struct Case { const char* Name; int Key; quint32 KeyCode; Qt::KeyboardModifiers Mods; Word VK; };
  const Case Cases[] = {
    {"Ф on A", Cyr(u'Ф'), 38, Qt::ControlModifier, 'A'},
    {"А on F", Cyr(u'А'), 41, Qt::ControlModifier, 'F'},
    {"С on C", Cyr(u'С'), 54, Qt::ControlModifier, 'C'},
    {"М on V", Cyr(u'М'), 55, Qt::ControlModifier, 'V'},
    {"Ч on X", Cyr(u'Ч'), 53, Qt::ControlModifier, 'X'},
    {"Я on Z", Cyr(u'Я'), 52, Qt::ControlModifier, 'Z'},
    {"Э on the apostrophe", Cyr(u'Э'), 48, Qt::ControlModifier, 0xDE},
    {"Х on the bracket", Cyr(u'Х'), 34, Qt::NoModifier, 0xDB},
    {"Ю on the period", Cyr(u'Ю'), 60, Qt::NoModifier, 0xBE},
    {"the period on the slash", Qt::Key_Period, 61, Qt::NoModifier, 0xBF},
    {"Ё on the grave", Cyr(u'Ё'), 49, Qt::NoModifier, 0xC0},
    {"shifted 1", Qt::Key_Exclam, 10, Qt::ShiftModifier, '1'},
    {"the apostrophe, US", Qt::Key_Apostrophe, 48, Qt::ControlModifier, 0xDE},
    {"the apostrophe, no place", Qt::Key_Apostrophe, 0, Qt::ControlModifier, 0xDE},
    {"F, US", Qt::Key_F, 41, Qt::ControlModifier, 'F'},
    {"a Latin letter elsewhere", Qt::Key_A, 24, Qt::NoModifier, 'A'},
    {"a Russian letter, no place", Cyr(u'Ф'), 0, Qt::ControlModifier, 0},
    {"the keypad's minus", Qt::Key_Minus, 82, Qt::KeypadModifier, VK_SUBTRACT},
    {"Delete", Qt::Key_Delete, 119, Qt::ControlModifier, VK_DELETE},
    {"Enter", Qt::Key_Return, 36, Qt::ControlModifier, VK_RETURN},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const QKeyEvent E(QEvent::KeyPress, C.Key, C.Mods, C.KeyCode, 0, 0);
    EXPECT_EQ(QtKeyToVirtualKey(&E), C.VK);
  }
}

// Under the Russian layout a control hears Ctrl+letter as the original's
// key messages carry it, and an edit's own Ctrl keys select, copy, cut,
// paste and undo.
TEST_F(GuiTest, CtrlKeysUnderTheRussianLayout)
{
  auto* F = new TForm(Application, 0);
  F->SetBounds(0, 0, 300, 120);
  auto* E1 = new TEdit(F);
  E1->SetParent(F);
  E1->SetBounds(10, 10, 200, 24);
  E1->SetText(QStringLiteral("Краска RAL 3020"));
  auto* E2 = new TEdit(F);
  E2->SetParent(F);
  E2->SetBounds(10, 50, 200, 24);
  std::vector<std::pair<Word, bool>> Downs;
  std::vector<QChar> Chars;
  E1->OnKeyDown = [&](TObject*, Word& Key, TShiftState Shift) { Downs.emplace_back(Key, Shift.Contains(ssCtrl)); };
  E1->OnKeyPress = [&](TObject*, QChar& Key) { Chars.push_back(Key); };
  F->Show();
  E1->SetFocus();
  Application->ProcessMessages();
  QApplication::clipboard()->clear();

  PlacedKey(E1, Cyr(u'Ф'), 38, Qt::ControlModifier, QStringLiteral("ф"));   // Ctrl+A
  PlacedKey(E1, Cyr(u'С'), 54, Qt::ControlModifier, QStringLiteral("с"));   // Ctrl+C
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Краска RAL 3020"));
  ASSERT_EQ(Downs.size(), 2u);
  EXPECT_EQ(Downs[0], std::make_pair(Word('A'), true));
  EXPECT_EQ(Downs[1], std::make_pair(Word('C'), true));
  // The character a Ctrl+letter gives is its control character, as under
  // the Latin layout.
  EXPECT_EQ(Chars, (std::vector<QChar>{QChar(1), QChar(3)}));
  EXPECT_EQ(E1->Text(), QStringLiteral("Краска RAL 3020"));

  PlacedKey(E1, Cyr(u'Ч'), 53, Qt::ControlModifier, QStringLiteral("ч"));   // Ctrl+X
  EXPECT_EQ(E1->Text(), QString());
  PlacedKey(E1, Cyr(u'Я'), 52, Qt::ControlModifier, QStringLiteral("я"));   // Ctrl+Z
  EXPECT_EQ(E1->Text(), QStringLiteral("Краска RAL 3020"));

  E2->SetFocus();
  Application->ProcessMessages();
  PlacedKey(E2, Cyr(u'М'), 55, Qt::ControlModifier, QStringLiteral("м"));   // Ctrl+V
  EXPECT_EQ(E2->Text(), QStringLiteral("Краска RAL 3020"));
  // A letter typed without Ctrl is the letter.
  PlacedKey(E2, Cyr(u'Ф'), 38, Qt::NoModifier, QStringLiteral("ф"));
  EXPECT_EQ(E2->Text(), QStringLiteral("Краска RAL 3020ф"));
  delete F;
}
