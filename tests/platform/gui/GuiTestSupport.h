// GuiTestSupport.h: helpers of the GUI tests: where screenshots go, pixels read.
#pragma once

#include "platform/gui/Graphics.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

namespace gui_test {

// The folder for images the tests write: the build's test-output folder.
inline QString OutputDir()
{
  QString Dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
  if (Dir.isEmpty())
    Dir = QDir::tempPath() + QStringLiteral("/velmora-test-output");
  QDir().mkpath(Dir);
  return Dir;
}

inline QString OutputPath(const QString& Name) { return OutputDir() + QLatin1Char('/') + Name; }

inline bool SaveImage(const QImage& Image, const QString& Name) { return Image.save(OutputPath(Name), "PNG"); }

// The colour of the image behind a canvas, as the original integer value
// (read from the image, so that a clip region does not hide it).
inline TColor At(TImageCanvas& C, int X, int Y)
{
  const QColor Q = C.Image().pixelColor(X, Y);
  return TColor(RGB(Byte(Q.red()), Byte(Q.green()), Byte(Q.blue())));
}

// Black Tahoma 10 on a solid white brush: the canvas the text tests draw on.
inline void PrepareCanvas(TCanvas& C)
{
  C.Font()->SetName(QStringLiteral("Tahoma"));
  C.Font()->SetSize(10);
  C.Font()->SetColor(clBlack);
  C.Brush()->SetColor(clWhite);
  C.Brush()->SetStyle(bsSolid);
}

} // namespace gui_test

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

#include <string>
#include <vector>

namespace gui_test {

// Picks the first item of the next popup menu with Return as soon as the
// menu is up, before the window system has activated it.
class TFirstItemPicker {
public:
  TFirstItemPicker()
  {
    FTimer.setInterval(0);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* M = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!M || M->actions().isEmpty())
        return;
      FTimer.stop();
      M->setActiveAction(M->actions().front());
      QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(M, &Enter);
    });
    FTimer.start();
  }

private:
  QTimer FTimer;
};

// Where a user's key goes: the focused widget, or the control's own widget
// when the window system has not moved the focus.
inline QWidget* KeyTarget(TWinControl* Fallback)
{
  QWidget* W = QApplication::focusWidget();
  if (!W && Fallback) {
    Fallback->HandleNeeded();
    W = Fallback->Widget();
  }
  return W;
}

// A key press sent by hand sets the toolkit's held modifiers (it looks for
// a shortcut on the way); a release sent by hand never clears them, so the
// next test's keys would carry them. A user's release does: this does too.
inline void ReleaseModifiers()
{
  if (QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier)
    return;
  QWidget Nobody;
  QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
  QCoreApplication::sendEvent(&Nobody, &Press);
}

inline void Key(TWinControl* Fallback, int QtKey, Qt::KeyboardModifiers Mods = Qt::NoModifier,
                const QString& Text = QString())
{
  QWidget* W = KeyTarget(Fallback);
  QKeyEvent Press(QEvent::KeyPress, QtKey, Mods, Text);
  QCoreApplication::sendEvent(W, &Press);
  QWidget* After = KeyTarget(Fallback);
  QKeyEvent Release(QEvent::KeyRelease, QtKey, Mods, Text);
  QCoreApplication::sendEvent(After ? After : W, &Release);
  ReleaseModifiers();
}

// Types text character by character, as key presses with their text.
inline void Type(TWinControl* Fallback, const QString& Text)
{
  for (QChar C : Text) {
    int K = Qt::Key_unknown;
    if (C.isLetter() && C.unicode() < 128)
      K = Qt::Key_A + (C.toUpper().unicode() - 'A');
    else if (C.isDigit())
      K = Qt::Key_0 + (C.unicode() - '0');
    else if (C == QLatin1Char(' '))
      K = Qt::Key_Space;
    else if (C == QLatin1Char('.'))
      K = Qt::Key_Period;
    else if (C == QLatin1Char(','))
      K = Qt::Key_Comma;
    else
      K = C.toUpper().unicode();
    Key(Fallback, K, Qt::NoModifier, QString(C));
  }
}

// A click at a client point of a windowed control (or of a graphic
// control's parent at the control's place).
inline void Click(TControl* Control, QPoint At = QPoint(5, 5), Qt::MouseButton Button = Qt::LeftButton)
{
  TWinControl* W = dynamic_cast<TWinControl*>(Control);
  QPoint P = At;
  if (!W) {
    W = Control->Parent();
    P += QPoint(Control->Left(), Control->Top());
  }
  W->HandleNeeded();
  QWidget* Target = W->Widget();
  if (!dynamic_cast<TCustomForm*>(W) && Target->childAt(P) && Target->childAt(P) != Target)
    Target = Target->childAt(P), P = Target->mapFrom(W->Widget(), P);
  const QPointF Global = Target->mapToGlobal(QPointF(P));
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(P), Global, Button, Button, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(P), Global, Button, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &Release);
}

// One notch of the wheel over a control (negative: towards the user).
inline void Wheel(TWinControl* Control, int Notches)
{
  Control->HandleNeeded();
  QWidget* W = Control->Widget();
  const QPointF Pos(5, 5);
  QWheelEvent E(Pos, W->mapToGlobal(Pos), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(W, &E);
}

// Whether an edit's caret blinks: its picture, once what is pending is
// done, changes within two blink periods of the event loop.
inline bool CaretBlinks(TWinControl* Edit)
{
  QCoreApplication::processEvents();
  const QImage First = Edit->Widget()->grab().toImage();
  QElapsedTimer Clock;
  Clock.start();
  while (Clock.elapsed() < 2 * QGuiApplication::styleHints()->cursorFlashTime()) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
    if (Edit->Widget()->grab().toImage() != First)
      return true;
  }
  return false;
}

// How long a test waits for what it waits for: only a guard against a hang,
// since a loaded machine or the sanitizers make anything slow.
constexpr int HangGuardMs = 300000;

// Runs the event loop until Done holds, for at most TimeoutMs: what the
// window system does a moment later (a closed popup handing the focus back)
// takes longer on a loaded machine or under the sanitizers.
inline bool EventsUntil(const std::function<bool()>& Done, int TimeoutMs = HangGuardMs)
{
  QElapsedTimer Started;
  Started.start();
  while (!Done()) {
    if (Started.elapsed() >= TimeoutMs)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Runs Action once Ready holds, looking every 10 ms from the event loop (a
// modal window's own loop included), for at most TimeoutMs: a zero-time
// timer can fire before the window it means is shown, as under load.
inline void WhenReady(std::function<bool()> Ready, std::function<void()> Action, int TimeoutMs = HangGuardMs)
{
  auto* T = new QTimer(qApp);
  T->setInterval(10);
  auto Started = std::make_shared<QElapsedTimer>();
  Started->start();
  QObject::connect(T, &QTimer::timeout, T, [T, Started, Ready = std::move(Ready), Action = std::move(Action), TimeoutMs] {
    if (!Ready()) {
      if (Started->elapsed() < TimeoutMs)
        return;
      ADD_FAILURE() << "the awaited window never came";
      // A modal window left up would hold the test until its time runs out.
      if (QWidget* Modal = QApplication::activeModalWidget())
        Modal->close();
    } else {
      Action();
    }
    T->stop();
    T->deleteLater();
  });
  T->start();
}

inline QAbstractButton* BoxButton(const String& Text)
{
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!Box || !Box->isVisible() || !Box->windowHandle() || !Box->windowHandle()->isExposed())
    return nullptr;
  for (QAbstractButton* B : Box->buttons())
    if (B->text() == Text)
      return B;
  return nullptr;
}

// Presses the button of the message box that comes up next as a user does,
// through its window, once the box is shown.
inline void AnswerBox(const String& Text)
{
  gui_test::WhenReady([Text] { return BoxButton(Text) != nullptr; }, [Text] {
    QAbstractButton* B = BoxButton(Text);
    QWidget* Top = B->window();
    const QPointF At = B->mapTo(Top, B->rect().center());
    const QPointF Global = Top->mapToGlobal(At);
    QMouseEvent Press(QEvent::MouseButtonPress, At, Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Top->windowHandle(), &Press);
    QMouseEvent Release(QEvent::MouseButtonRelease, At, Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Top->windowHandle(), &Release);
  });
}

// Counts the window system's activations of a top-level window, which come
// a moment after they are asked for (later still on a loaded machine).
class ActivationCounter : public QObject {
public:
  explicit ActivationCounter(QWidget* Window) : QObject(Window) { Window->installEventFilter(this); }
  int Count = 0;
  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (Watched == parent() && Event->type() == QEvent::WindowActivate)
      ++Count;
    return false;
  }
};

// Answers every message box with Answer and keeps what they asked.
class MessageBoxRecorder {
public:
  explicit MessageBoxRecorder(Integer Answer = IDOK)
  {
    Old = SetMessageBoxHook([this, Answer](const TMessageBoxRequest& R) {
      Requests.push_back(R);
      if (OnShow)
        OnShow(R);
      return Answer;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxHook(Old); }
  std::vector<TMessageBoxRequest> Requests;
  std::function<void(const TMessageBoxRequest&)> OnShow;
private:
  TMessageBoxHook Old;
};

// Each GUI test starts as a new program would.
class GuiTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ReleaseModifiers();
    Application->Initialize();
    TStyleManager::TrySetStyle(QStringLiteral("Windows"), false);
  }
  void TearDown() override { Application->ResetForTesting(); }
};

// The left button pressed on a control (a graphic one through its
// parent's window), moved with it held and let go. The mouse moves on the
// screen: the window that had the press keeps getting it, and a control
// that moves under it sees it where it really is.
class TMouseDrag {
public:
  TMouseDrag(TControl* Control, QPoint From)
  {
    auto* Win = dynamic_cast<TWinControl*>(Control);
    QPoint Offset;
    if (!Win) {
      Win = Control->Parent();
      Offset = QPoint(Control->Left(), Control->Top());
    }
    Win->HandleNeeded();
    FWidget = Win->Widget();
    FControl = Control;
    FOffset = Offset;
    FFrom = From;
    Send(QEvent::MouseButtonPress, FWidget->mapToGlobal(QPointF(From + Offset)), Qt::LeftButton, Qt::LeftButton);
  }
  // To: a point in the control's own coordinates, as it stood at the press.
  void MoveTo(QPoint To)
  {
    FAt = Start() + QPointF(To - FFrom) / 2;
    Send(QEvent::MouseMove, FAt, Qt::NoButton, Qt::LeftButton);
    FAt = Start() + QPointF(To - FFrom);
    Send(QEvent::MouseMove, FAt, Qt::NoButton, Qt::LeftButton);
  }
  void Release() { Send(QEvent::MouseButtonRelease, FAt, Qt::LeftButton, Qt::NoButton); }

private:
  QPointF Start()
  {
    if (!FStarted) {
      FStart = FWidget->mapToGlobal(QPointF(FFrom + FOffset));
      FStarted = true;
    }
    return FStart;
  }
  void Send(QEvent::Type Type, QPointF Global, Qt::MouseButton Button, Qt::MouseButtons Held)
  {
    if (!FStarted) {
      FStart = Global;
      FStarted = true;
    }
    QMouseEvent E(Type, FWidget->mapFromGlobal(Global), Global, Button, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(FWidget, &E);
  }
  QWidget* FWidget = nullptr;
  TControl* FControl = nullptr;
  QPoint FOffset, FFrom;
  QPointF FStart, FAt;
  bool FStarted = false;
};

// What the toolkit warns of while it is watched (a window painted inside its
// own paint, a painter left open); the offscreen display's notes of what it
// cannot do (raise a window, grab the keyboard) are no fault of the program.
// The handler before it is told everything too, and put back at End or when
// the watch goes, whatever ended the test.
class ToolkitWarnings {
public:
  ToolkitWarnings() : FKept(qInstallMessageHandler(&Note)) { Watching() = this; }
  ~ToolkitWarnings() { End(); }
  ToolkitWarnings(const ToolkitWarnings&) = delete;
  ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;

  std::vector<std::string> End()
  {
    if (Watching() == this) {
      qInstallMessageHandler(FKept);
      Watching() = nullptr;
    }
    return FSeen;
  }

private:
  static ToolkitWarnings*& Watching()
  {
    static ToolkitWarnings* W = nullptr;
    return W;
  }
  static void Note(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
  {
    ToolkitWarnings* W = Watching();
    if (W && Type != QtDebugMsg && Type != QtInfoMsg && !Text.startsWith(QStringLiteral("This plugin does not support")))
      W->FSeen.push_back(Text.toStdString());
    if (W && W->FKept)
      W->FKept(Type, Context, Text);
  }
  QtMessageHandler FKept = nullptr;
  std::vector<std::string> FSeen;
};

} // namespace gui_test
