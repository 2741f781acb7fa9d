// ControlsQt.h: the seam between controls and their Qt widgets, for the
// platform's own sources only.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/GraphicsQt.h"
#include "platform/rtl/SyncObjs.h"

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

class QGestureEvent;
class QInputMethodEvent;
class QKeyEvent;
class QPalette;
class QMouseEvent;
class QWheelEvent;

// Translates the events of a control's widget (and of the widget's inner
// children) into messages; the Qt widget handles an event itself only when
// the message reached the control's DefaultHandler.
class TWidgetLink : public QObject {
public:
  explicit TWidgetLink(TWinControl* AControl) : FControl(AControl) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  // Watches Widget and every widget inside it.
  void Watch(QWidget* Widget);
  TWinControl* Control() const { return FControl; }
  // Sends an event to a widget without translating it again.
  void SendNative(QObject* Receiver, QEvent* Event);

private:
  bool Translate(QObject* Watched, QEvent* Event);
  bool KeyPress(QObject* Receiver, QKeyEvent* Event);
  bool KeyRelease(QObject* Receiver, QKeyEvent* Event);
  bool Mouse(QWidget* Receiver, QMouseEvent* Event);
  bool MouseActivate(UINT Msg, TControl* Target, QPoint Local, TShiftState Shift);
  bool Wheel(QObject* Receiver, QWheelEvent* Event);
  bool DeliverNative(QObject* Receiver, QEvent* Event, bool Climb);
  bool DeliverKey(QObject* Receiver, QKeyEvent* E);
  bool Paint(QObject* Receiver, QEvent* Event);
  bool Gesture(QGestureEvent* Event);
  bool InputMethod(QObject* Receiver, QInputMethodEvent* Event);
  TWinControl* FControl;
  bool FBypass = false;
  bool FShowing = false;
  bool FComposing = false;
};

struct TWidgetState {
  QPointer<QWidget> Widget;
  TWidgetLink* Link = nullptr;   // a child of the widget
  // Work on the widget handed to the GUI thread from other threads; what is
  // still pending goes with the widget.
  std::unique_ptr<TMainThreadCalls> Calls;
  bool Creating = false;
  // The window's styles and what the top-level window calls set.
  DWORD Style = 0;
  DWORD ExStyle = 0;
  bool NoActivate = false;
  bool WindowShown = false;   // by ShowWindow or SetWindowPos
  DWORD LayeredFlags = 0;
  COLORREF ColorKey = 0;
  Byte Alpha = 255;
  bool HasRegion = false;
  QRegion Region;
  // A frame around the client area: the widget the client area is drawn on
  // (a child of the window's widget) and the frame's width on each side.
  QPointer<QWidget> Client;
  TRect Frame;
  // The context of the frame being painted (WM_NCPAINT), for GetWindowDC.
  HDC FramePaintDC = nullptr;
};

// Gives a window the shape of its region and of its colour key.
void UpdateWindowShape(TWinControl* Control);

// The widget of plain windowed controls: everything goes through messages.
class TControlWidget : public QWidget {
public:
  explicit TControlWidget(QWidget* Parent) : QWidget(Parent) {}
};

// What WM_MOUSEACTIVATE asks and answers.
inline constexpr LRESULT MouseActivateNoActivate = 3, MouseActivateNoActivateAndEat = 4;
inline constexpr Word HitClient = 1;

// The time of the input being handled, as GetMessageTime answers it.
void SetMessageTime(LongInt Time);
// Starts following the keys and buttons of the input the program handles.
void WatchInputState();
// The screen position of the mouse input being handled: where a drag that
// begins in its handler starts from.
void NoteMouseEventPos(QPoint Global);
QPoint LastMouseEventPos();
// Ends the drag of a control that goes away, and forgets it as a target.
void DragControlGone(TControl* Control);
// Stops the timers of a control that goes away.
void KillTimersOf(HWND Wnd);
// Drops the posted messages that wait for a control that goes away.
void DropPostedMessages(const TControl* Control);
// Held while a control paints: a peek at the queue meanwhile gathers
// nothing from the window system, whose events would paint again inside the
// paint (the toolkit refuses a window's own, and paints the rest over it);
// and whatever loop runs inside (a modal form, a message box, a menu) paints
// the painting control's window only once the outermost paint is over.
class TPaintingControl {
public:
  explicit TPaintingControl(QWidget* Surface);
  ~TPaintingControl();
  TPaintingControl(const TPaintingControl&) = delete;
  TPaintingControl& operator=(const TPaintingControl&) = delete;
  static bool Any();
  // Whether Window's paint is on the stack.
  static bool Paints(const QWidget* Window);
  // Runs Action once the outermost paint is over.
  static void AfterPaint(std::function<void()> Action);
  // A modal window's loop counts its own paints: the windows under it take
  // no input and their paints wait, so a peek inside it gathers as ever.
  // Answers the paints under it, given back as the loop ends.
  static int ModalLoopStarts();
  static void ModalLoopEnds(int PaintsUnder);
};

// Performs a message for a Qt event and answers whether the control's
// DefaultHandler was reached (so the widget should handle the event too).
bool PerformNative(TControl* Control, TMessage& Message);

QFont ControlQFont(const TControl* Control);
Word QtKeyToVirtualKey(int Key);
// The keypad's arithmetic keys have their own virtual keys.
Word QtKeyToVirtualKey(int Key, Qt::KeyboardModifiers Mods);
// The virtual key of a key event: Latin letters as the layout gives them,
// the other typewriter keys by their place (the event's native scan code),
// so that shortcuts work under the Russian layout.
Word QtKeyToVirtualKey(const QKeyEvent* E);
// The Latin letter key that the event's key stands for when its character
// is another (a Russian letter), else 0.
int LatinKeyOfEvent(const QKeyEvent* E);
int VirtualKeyToQtKey(Word VK);
Word ShiftToKeys(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons);
TShiftState QtShiftState(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons = Qt::NoButton);
// Resets the palette of a widget to the control's colour and font colour.
void ApplyControlColors(TWinControl* Control, QWidget* Widget, bool BaseRole);
// Sets the disabled text roles to the style's grey text colour.
void KeepDisabledTextGrey(QPalette& P);
