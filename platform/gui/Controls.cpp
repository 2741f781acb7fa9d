// Controls.cpp: controls, windowed controls and their widgets, message
// dispatch, alignment, focus and capture. The widget link and the message
// queue with timers and window functions are in ControlsWidgetLink.cpp and
// ControlsMessages.cpp.
#include "platform/gui/Controls.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SyncObjs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <utility>
#include <deque>
#include <unordered_set>

// ---------------------------------------------------------------------------
// Live controls, capture and the native-event context.

namespace {

// Addresses of the controls that exist now: the TControl constructor adds one, the destructor
// takes it out. The set is a local static so that it is there for the first control made, however
// early that is.
std::unordered_set<const TControl*>& LiveControls()
{
  static std::unordered_set<const TControl*> Set;
  return Set;
}

// Not owned. A dying control clears it when it points at itself.
TControl* GCapture = nullptr;
LongInt GMessageTime = 0;

// The modifier keys and mouse buttons as the input event seen last left
// them, as the window system keeps them with each message. Every input event
// sent to any object passes here in the order it is handled, input held back
// and given back later included; until the first one the devices are asked.
class TInputState : public QObject {
public:
  Qt::KeyboardModifiers Modifiers() const
  {
    // Once an event has been noted, the remembered state wins over the devices, so handlers see
    // the keys as they were for the input being handled.
    return FKnown ? FModifiers : QGuiApplication::queryKeyboardModifiers();
  }
  Qt::MouseButtons Buttons() const { return FKnown ? FButtons : QGuiApplication::mouseButtons(); }

  bool eventFilter(QObject*, QEvent* E) override
  {
    // Only keys, mouse buttons, moves and the wheel carry the state; other events leave it as it
    // was.
    switch (E->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* K = static_cast<const QKeyEvent*>(E);
      Qt::KeyboardModifiers M = K->modifiers();
      // A modifier's own press or release carries the state before it.
      const Qt::KeyboardModifier Own = K->key() == Qt::Key_Control ? Qt::ControlModifier
                                       : K->key() == Qt::Key_Shift ? Qt::ShiftModifier
                                       : K->key() == Qt::Key_Alt   ? Qt::AltModifier
                                                                   : Qt::NoModifier;
      // Pressing Ctrl arrives without ControlModifier, so the flag is set here; releasing it
      // arrives with the flag still on, so it is cleared.
      if (Own != Qt::NoModifier)
        M.setFlag(Own, E->type() == QEvent::KeyPress);
      // A key event says nothing about mouse buttons, so the buttons known so far are kept.
      Note(M, Buttons());
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel: {
      // Mouse and wheel events share this base class, so one cast serves both. On a release,
      // buttons() no longer holds the button let go.
      const auto* P = static_cast<const QSinglePointEvent*>(E);
      Note(P->modifiers(), P->buttons());
      break;
    }
    default:
      break;
    }
    // The filter only watches. Returning true would swallow the input for the whole program.
    return false;
  }

private:
  void Note(Qt::KeyboardModifiers M, Qt::MouseButtons B)
  {
    // The keypad flag and other modifiers are dropped, so the state holds Shift, Ctrl and Alt
    // alone.
    FModifiers = M & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    FButtons = B;
    FKnown = true;
  }

  bool FKnown = false;
  Qt::KeyboardModifiers FModifiers;
  Qt::MouseButtons FButtons;
};

TInputState& InputState()
{
  // Never freed: a static object would outlive the toolkit it belongs to.
  static TInputState* State = new TInputState;
  // The pointer turns null when the application object goes, so a later one gets the filter too,
  // even at the same address.
  static QPointer<QCoreApplication> Watched;
  // The first filter in is the last asked: input the message queue holds
  // back reaches this one only when it is given back.
  if (QCoreApplication* App = QCoreApplication::instance(); App && Watched != App) {
    App->installEventFilter(State);
    Watched = App;
  }
  return *State;
}

// The Qt event being translated: which message, and whether it reached the
// control's DefaultHandler.
struct TNativeContext {
  // Control and Msg together identify the event, so that other messages sent while it is handled
  // are not taken for it.
  const TControl* Control;
  UINT Msg;
  // Set by TControl::DefaultHandler and returned by PerformNative.
  bool DefaultReached = false;
};
// The innermost event being translated, or null. It points at a local variable of PerformNative,
// which puts the outer one back when it leaves.
TNativeContext* GNative = nullptr;

} // namespace

// Looks up the address without reading through it, so a pointer to a control already freed may be
// asked about. Null gives false.
bool IsLiveControl(const TControl* Control) { return Control && LiveControls().count(Control) != 0; }

bool TWinControl::InNativeEvent() const { return GNative && GNative->Control == this; }

// ---------------------------------------------------------------------------
// Popup activation: the windows that count as active without having the
// activation, latest last.

namespace {

// The order is the order of opening. PopupActivationPress relies on it to tell which windows were
// opened after a given one.
std::vector<TWinControl*>& PopupActivations()
{
  static std::vector<TWinControl*> Windows;
  return Windows;
}

TWinControl* TopWindowOf(TWinControl* Control)
{
  // A control without a parent is its own top window.
  while (Control->Parent())
    Control = Control->Parent();
  return Control;
}

// Ends the popup activation of every window in Ending, latest first.
void DeactivatePopups(std::vector<TWinControl*> Ending)
{
  // Ending is a copy, because WM_ACTIVATE handlers may open or close windows and change the live
  // list during the loop. The test below skips a window whose activation has ended in the
  // meantime.
  for (auto It = Ending.rbegin(); It != Ending.rend(); ++It) {
    TWinControl* W = *It;
    if (!PopupActivated(W))
      continue;
    // The entry goes before the message is sent, so a handler that asks PopupActivated already
    // gets false.
    EndPopupActivation(W);
    W->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

void WatchApplicationState()
{
  // The connection is made once. Without an application object the flag stays false, so a later
  // call tries again.
  static bool Watching = false;
  if (Watching || !qApp)
    return;
  Watching = true;
  // When the program loses the activation to another one, every popup activation ends with it.
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [](Qt::ApplicationState State) {
    if (State != Qt::ApplicationActive)
      DeactivatePopups(PopupActivations());
  });
}

} // namespace

void BeginPopupActivation(TWinControl* Window)
{
  // A window stands in the list at most once, so a second call neither moves it nor adds it again.
  if (!Window || PopupActivated(Window))
    return;
  WatchApplicationState();
  PopupActivations().push_back(Window);
}

void EndPopupActivation(TWinControl* Window) { std::erase(PopupActivations(), Window); }

bool PopupActivated(const TWinControl* Window)
{
  const auto& V = PopupActivations();
  return std::find(V.begin(), V.end(), Window) != V.end();
}

void PopupActivationPress(TWinControl* Control)
{
  // Freed windows leave the list first, since the rest of the function goes on to send messages to
  // what it finds there.
  std::erase_if(PopupActivations(), [](TWinControl* W) { return !IsLiveControl(W); });
  if (PopupActivations().empty() || !IsLiveControl(Control))
    return;
  TWinControl* Top = TopWindowOf(Control);
  // A window that never takes the activation leaves it where it is; a
  // press inside one of these windows keeps it and those it opened.
  if (Top->ShowsWithoutActivating() && !PopupActivated(Top))
    return;
  // A press outside the listed windows ends them all. If Top is itself listed, the choice is
  // replaced by the windows opened after it: with A, B and C open, a press in B ends C only, and a
  // press elsewhere ends C, B and A in that order.
  std::vector<TWinControl*> Ending;
  for (TWinControl* W : PopupActivations())
    if (W != Top)
      Ending.push_back(W);
  auto Inside = std::find(PopupActivations().begin(), PopupActivations().end(), Top);
  if (Inside != PopupActivations().end())
    Ending.assign(Inside + 1, PopupActivations().end());
  DeactivatePopups(Ending);
}

bool PerformNative(TControl* Control, TMessage& Message)
{
  // The context lives for this one call. DefaultHandler marks it when the message gets that far,
  // and the result tells the caller whether it did.
  TNativeContext Ctx{Control, Message.Msg};
  TNativeContext* Outer = GNative;
  GNative = &Ctx;
  try {
    // A WindowProc that has been set takes the message in place of WndProc, as in
    // TControl::Perform.
    if (Control->WindowProc)
      Control->WindowProc(Message);
    else
      Control->WndProc(Message);
  } catch (...) {
    // Without this an exception would leave GNative pointing at a local that no longer exists.
    GNative = Outer;
    throw;
  }
  GNative = Outer;
  return Ctx.DefaultReached;
}

// ---------------------------------------------------------------------------
// Shift state and keys.

TShiftState KeysToShiftState(Word Keys)
{
  // The MK_ flags have no bit for Alt, so it alone comes from the tracked key state, where a
  // negative value means down.
  TShiftState S;
  if (Keys & MK_SHIFT) S << ssShift;
  if (Keys & MK_CONTROL) S << ssCtrl;
  if (Keys & MK_LBUTTON) S << ssLeft;
  if (Keys & MK_RBUTTON) S << ssRight;
  if (Keys & MK_MBUTTON) S << ssMiddle;
  if (GetKeyState(VK_MENU) < 0) S << ssAlt;
  return S;
}

TShiftState KeyDataToShiftState(LongInt KeyData)
{
  // Alt comes from the message's own data; Shift and Ctrl come from the tracked state.
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) S << ssCtrl;
  if (KeyData & 0x20000000) S << ssAlt;
  return S;
}

TShiftState QtShiftState(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons)
{
  TShiftState S;
  if (Mods & Qt::ShiftModifier) S << ssShift;
  if (Mods & Qt::ControlModifier) S << ssCtrl;
  if (Mods & Qt::AltModifier) S << ssAlt;
  if (Buttons & Qt::LeftButton) S << ssLeft;
  if (Buttons & Qt::RightButton) S << ssRight;
  if (Buttons & Qt::MiddleButton) S << ssMiddle;
  return S;
}

TShiftState GetShiftState()
{
  const TInputState& I = InputState();
  return QtShiftState(I.Modifiers(), I.Buttons());
}

Word ShiftToKeys(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons)
{
  // Alt is lost here, as the MK_ flags have no bit for it. KeysToShiftState gets it back from the
  // key state.
  Word K = 0;
  if (Mods & Qt::ShiftModifier) K |= MK_SHIFT;
  if (Mods & Qt::ControlModifier) K |= MK_CONTROL;
  if (Buttons & Qt::LeftButton) K |= MK_LBUTTON;
  if (Buttons & Qt::RightButton) K |= MK_RBUTTON;
  if (Buttons & Qt::MiddleButton) K |= MK_MBUTTON;
  return K;
}

namespace {
struct TKeyMap { int Qt; Word VK; };
// Searched from the top in both directions, so order matters where a virtual key stands twice:
// VK_RETURN turns back into Key_Return, not Key_Enter, and VK_TAB into Key_Tab, not Key_Backtab.
const TKeyMap KeyMap[] = {
  {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
  {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
  {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
  {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
  {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
  {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT},
  {Qt::Key_Down, VK_DOWN}, {Qt::Key_Print, VK_PRINT}, {Qt::Key_Insert, VK_INSERT},
  {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP}, {Qt::Key_Menu, VK_APPS},
  {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Asterisk, VK_MULTIPLY},
  {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, 0xBD}, {Qt::Key_Comma, 0xBC}, {Qt::Key_Period, 0xBE},
  {Qt::Key_Slash, 0xBF}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},
  {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_QuoteDbl, 0xDE}, {Qt::Key_BracketLeft, 0xDB},
  {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_QuoteLeft, 0xC0},
};

// The typewriter keys by their place on the keyboard (X key codes, the
// evdev codes plus 8), with the virtual keys the US layout gives them. The
// original's key messages carry these whatever layout is active, so Ctrl+F
// stays Ctrl+F while the Russian layout types "а" with that key.
const Word KeyOfPosition[] = {
  /* 10 */ '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 0xBD, 0xBB, 0, 0,
  /* 24 */ 'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0xDB, 0xDD, 0, 0,
  /* 38 */ 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE, 0xC0, 0, 0xDC,
  /* 52 */ 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF,
};
// The code of the table's first entry. The zeros that fill each row keep index and code in step:
// code 24 is index 14, which is 'Q'.
constexpr quint32 FirstPositionCode = 10;

Word VirtualKeyOfPosition(quint32 ScanCode)
{
  // Unsigned, so a code below 10 wraps to a huge index; the first test below turns it away. Code
  // 38 gives index 28, which is 'A', and a code past the table gives 0.
  const quint32 I = ScanCode - FirstPositionCode;
  return ScanCode >= FirstPositionCode && I < std::size(KeyOfPosition) ? KeyOfPosition[I] : 0;
}
} // namespace

Word QtKeyToVirtualKey(int Key)
{
  // Qt uses the character codes for these keys, and so do the virtual keys, so the value passes
  // through unchanged.
  if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
    return Word(Key);
  // Function keys are numbered in sequence on both sides: F5 becomes VK_F1 + 4.
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
    return Word(VK_F1 + (Key - Qt::Key_F1));
  for (const TKeyMap& M : KeyMap)
    if (M.Qt == Key)
      return M.VK;
  // 0 stands for a key without a virtual key.
  return 0;
}

Word QtKeyToVirtualKey(int Key, Qt::KeyboardModifiers Mods)
{
  // The keypad's operators share characters with the main keys but have virtual keys of their own:
  // a minus there is VK_SUBTRACT, on the main keys 0xBD. Other keypad keys go through the common
  // mapping.
  if (Mods & Qt::KeypadModifier)
    switch (Key) {
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Slash: return VK_DIVIDE;
    default: break;
    }
  return QtKeyToVirtualKey(Key);
}

Word QtKeyToVirtualKey(const QKeyEvent* E)
{
  // With a Russian layout the key at code 41 gives no Latin letter, so its place decides and the
  // result is 'F'. Shift with the key at code 10 types "!", which has no entry by character, and
  // its place gives '1'.
  const Word ByCharacter = QtKeyToVirtualKey(E->key(), E->modifiers());
  // A Latin letter keeps the key its layout gives it, as the original's
  // Latin layouts do; any other character of a typewriter key goes by place.
  if (ByCharacter >= 'A' && ByCharacter <= 'Z')
    return ByCharacter;
  // The table of places covers the typewriter keys only, so a keypad key keeps what its character
  // gave.
  if (E->modifiers() & Qt::KeypadModifier)
    return ByCharacter;
  const Word ByPosition = VirtualKeyOfPosition(E->nativeScanCode());
  // Enter, the arrows and other keys outside the table have no place there and fall back to the
  // character.
  return ByPosition ? ByPosition : ByCharacter;
}

int LatinKeyOfEvent(const QKeyEvent* E)
{
  // Gives a letter only when the event's own key is a different one, as under a non-Latin layout.
  // For an ordinary Latin key press, and for keys that are not letters, it gives 0.
  const Word VK = QtKeyToVirtualKey(E);
  if (VK >= 'A' && VK <= 'Z' && E->key() != int(VK))
    return int(VK);
  return 0;
}

int VirtualKeyToQtKey(Word VK)
{
  if ((VK >= 'A' && VK <= 'Z') || (VK >= '0' && VK <= '9'))
    return VK;
  if (VK >= VK_F1 && VK <= VK_F12)
    return Qt::Key_F1 + (VK - VK_F1);
  // The first entry that matches wins, so the order of KeyMap decides between keys that share a
  // virtual key.
  for (const TKeyMap& M : KeyMap)
    if (M.VK == VK)
      return M.Qt;
  return 0;
}

namespace {

SmallInt KeyStateIn(Qt::KeyboardModifiers M, Qt::MouseButtons B, Integer VirtKey)
{
  // The left and right variants give the same answer, since Qt's modifiers do not tell the sides
  // apart. A key not listed counts as up.
  bool Down = false;
  switch (VirtKey) {
  case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: Down = M & Qt::ShiftModifier; break;
  case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: Down = M & Qt::ControlModifier; break;
  case VK_MENU: case VK_LMENU: case VK_RMENU: Down = M & Qt::AltModifier; break;
  case VK_LBUTTON: Down = B & Qt::LeftButton; break;
  case VK_RBUTTON: Down = B & Qt::RightButton; break;
  case VK_MBUTTON: Down = B & Qt::MiddleButton; break;
  default: break;
  }
  // Callers test for a value below zero, so down must be negative. No toggle state is reported,
  // for Caps Lock or for other keys.
  return Down ? SmallInt(-128) : SmallInt(0);
}

} // namespace

// As of the input the program has reached, not as the keyboard is now: a
// busy program handles Ctrl+A after the user has let Ctrl go.
SmallInt GetKeyState(Integer VirtKey)
{
  const TInputState& I = InputState();
  return KeyStateIn(I.Modifiers(), I.Buttons(), VirtKey);
}

SmallInt GetAsyncKeyState(Integer VirtKey)
{
  // Asks the devices at this moment, so it can differ from GetKeyState while input is still
  // waiting to be handled.
  return KeyStateIn(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons(), VirtKey);
}

// Calling InputState is enough to install the event filter. Until that has happened no input is
// noted.
void WatchInputState() { InputState(); }
LongInt GetMessageTime() { return GMessageTime; }
void SetMessageTime(LongInt Time) { GMessageTime = Time; }
static TMessageBeepHook& BeepHook()
{
  // Empty until a hook is set; MessageBeep then uses the toolkit's beep.
  static TMessageBeepHook Hook;
  return Hook;
}

TMessageBeepHook SetMessageBeepHook(TMessageBeepHook Hook)
{
  // The old hook goes back to the caller, who can set it again later to undo the change.
  TMessageBeepHook Old = std::move(BeepHook());
  BeepHook() = std::move(Hook);
  return Old;
}

void MessageBeep(UINT Type)
{
  if (BeepHook())
    BeepHook()(Type);
  else
    QApplication::beep();
}

bool GetCursorPos(TPoint& P)
{
  const QPoint Q = QCursor::pos();
  P = TPoint(Q.x(), Q.y());
  return true;
}

TPoint SmallPointToPoint(TSmallPoint P) { return TPoint(P.x, P.y); }
// The fields are 16 bits wide, so only coordinates from -32768 to 32767 come through unchanged.
TSmallPoint PointToSmallPoint(TPoint P) { return TSmallPoint{SmallInt(P.X), SmallInt(P.Y)}; }

QFont ControlQFont(const TControl* Control) { return MakeQFont(FontToDC(*Control->Font())); }

void ApplyControlColors(TWinControl* Control, QWidget* Widget, bool BaseRole)
{
  // Starts from the application's palette for this widget, not from the one it has now, so colours
  // set for one role do not linger when the function runs again.
  QPalette P = QApplication::palette(Widget);
  const QColor Back = ToQColor(COLORREF(ColorToRGB(Control->Color())));
  const QColor Text = ToQColor(COLORREF(ColorToRGB(Control->Font()->Color())));
  // Widgets that paint their background with the Base role need Base and Text; the others use the
  // window roles.
  if (BaseRole) {
    P.setColor(QPalette::Base, Back);
    P.setColor(QPalette::Text, Text);
  } else {
    P.setColor(QPalette::Window, Back);
    P.setColor(QPalette::WindowText, Text);
    P.setColor(QPalette::ButtonText, Text);
  }
  // Has to come after the colours above: setColor without a group sets the disabled group as well,
  // and this puts the grey back.
  KeepDisabledTextGrey(P);
  Widget->setPalette(P);
}

// The font's colour is the enabled text's; disabled text stays grey, as the
// original's disabled controls draw it.
void KeepDisabledTextGrey(QPalette& P)
{
  const QColor Grey = ToQColor(COLORREF(ColorToRGB(clGrayText)));
  for (QPalette::ColorRole Role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    P.setColor(QPalette::Disabled, Role, Grey);
}

// ---------------------------------------------------------------------------
// TControl.

// ---------------------------------------------------------------------------
// Size limits and touch settings.

void TSizeConstraints::SetLimit(Integer& Limit, Integer Value)
{
  // A negative limit counts as 0. For a maximum, 0 means there is none.
  Value = std::max(Value, 0);
  if (Value == Limit)
    return;
  Limit = Value;
  Reapply();
}

void TSizeConstraints::Reapply()
{
  // Limits without a control are only stored.
  if (!FControl)
    return;
  // The present size goes through the new limits. If it already fits, SetBounds finds nothing
  // changed and returns.
  Integer W = FControl->Width(), H = FControl->Height();
  Apply(W, H);
  FControl->SetBounds(FControl->Left(), FControl->Top(), W, H);
}

void TSizeConstraints::Apply(Integer& Width, Integer& Height) const
{
  // The minimum is applied last and so wins over a smaller maximum: with a maximum of 100 and a
  // minimum of 150, a width of 120 becomes 100 and then 150.
  if (FMaxWidth > 0)
    Width = std::min(Width, FMaxWidth);
  if (FMaxHeight > 0)
    Height = std::min(Height, FMaxHeight);
  Width = std::max(Width, FMinWidth);
  Height = std::max(Height, FMinHeight);
}

void TSizeConstraints::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TSizeConstraints*>(Source);
  if (!S) {
    // A source of another type is left to the base class.
    TPersistent::Assign(Source);
    return;
  }
  // The fields are copied directly, not through the setters, so that the control is resized once
  // with the full set of limits and not after each one.
  FMaxHeight = S->FMaxHeight;
  FMaxWidth = S->FMaxWidth;
  FMinHeight = S->FMinHeight;
  FMinWidth = S->FMinWidth;
  Reapply();
}

TPersistent* TSizeConstraints::GetOwner() const { return FControl; }

void TTouchManager::SetInteractiveGestures(TInteractiveGestures Value)
{
  if (Value == FInteractiveGestures)
    return;
  FInteractiveGestures = Value;
  if (FControl)
    FControl->GesturesChanged();
}

void TTouchManager::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TTouchManager*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The options go in first, so they are in place when the setter below tells the control that its
  // gestures changed.
  FInteractiveGestureOptions = S->FInteractiveGestureOptions;
  SetInteractiveGestures(S->FInteractiveGestures);
}

TPersistent* TTouchManager::GetOwner() const { return FControl; }

// ---------------------------------------------------------------------------
// TControl.

TControl::TControl(TComponent* AOwner)
  : TComponent(AOwner), FFont(std::make_unique<TFont>()), FConstraints(std::make_unique<TSizeConstraints>(this)),
    FTouch(std::make_unique<TTouchManager>(this))
{
  // From here on IsLiveControl answers true for this object.
  LiveControls().insert(this);
  // A change made directly on the font object also reaches the control through this, and ends its
  // following of the parent's font.
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
}

TControl::~TControl()
{
  // A capture left behind would point at freed memory.
  if (GCapture == this)
    GCapture = nullptr;
  // A drag ended by the source's end and the parent's realign run handlers.
  RunReportingErrors(this, [this] { DragControlGone(this); });
  // The handlers that run here may raise. The errors are reported instead of leaving the
  // destructor, where an exception would end the program.
  if (FParent)
    RunReportingErrors(this, [this] { FParent->RemoveControl(this); });
  // A control made later at this address must not get what was meant for this one.
  DropPostedMessages(this);
  // Comes last, so the handlers run by the steps above still find the control live.
  LiveControls().erase(this);
}

void TControl::FontChanged(TObject*)
{
  // A font changed on its own is no longer the parent's. CMParentFontChanged avoids this step by
  // detaching OnChange while it copies.
  FParentFont = false;
  Perform(CM_FONTCHANGED);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// The reader leaves the parent to the control: the component it reads
// children of.
void TControl::ReadState(TReader& Reader)
{
  if (auto* P = dynamic_cast<TWinControl*>(Reader.Parent()))
    SetParent(P);
  inherited::ReadState(Reader);
}

// A windowed control writes the children that the root owns.
void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  // Children owned by something other than Root are left out, so they are not written with this
  // form.
  for (TControl* C : FControls)
    if (C->Owner() == Root)
      Proc(C);
}

void TControl::SetParentComponent(TComponent* Value)
{
  // A component that is not a windowed control cannot be a parent and is ignored.
  if (auto* W = dynamic_cast<TWinControl*>(Value))
    SetParent(W);
}

void TControl::SetParent(TWinControl* AParent)
{
  // Setting the same parent again must do nothing, or the control would lose its place among its
  // siblings.
  if (AParent == FParent)
    return;
  if (AParent == this)
    throw EInvalidOperation(QStringLiteral("A control cannot have itself as its parent"));
  // The old parent lets go before the new one takes over, so the control never stands in two child
  // lists.
  if (FParent)
    FParent->RemoveControl(this);
  if (AParent) {
    // The messages below act only once FParent is set, since their handlers test it, so the
    // insertion comes first.
    AParent->InsertControl(this);
    if (FParentFont)
      Perform(CM_PARENTFONTCHANGED);
    if (FParentColor)
      Perform(CM_PARENTCOLORCHANGED);
  }
}

void TControl::ChangeScale(Integer M, Integer D)
{
  if (M == D)
    return;
  // Both edges are scaled and the width is their difference, so controls that touched still touch
  // after rounding. At 5/4, a control at 10 with width 10 goes to 13 with width 12, ending at 25,
  // where a neighbour at 20 now starts. Scaling the width alone would give 13 and an overlap.
  SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FLeft + FWidth, M, D) - MulDiv(FLeft, M, D),
            MulDiv(FTop + FHeight, M, D) - MulDiv(FTop, M, D));
  // A control that follows its parent's font gets the new size from there. Scaling here would also
  // trigger FontChanged and stop the following.
  if (!FParentFont)
    FFont->SetSize(MulDiv(FFont->Size(), M, D));
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // Stops the chain of layouts: a realign that puts a control where it already is causes no
  // further repaint, realign or event.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
    return;
  DoSetBounds(ALeft, ATop, AWidth, AHeight);
  // The distances to the parent's edges are measured again from the new place. While loading, the
  // parent may not have its final size, so that waits for Loaded.
  if (!ComponentState().Contains(csLoading))
    UpdateAnchorRules();
  Invalidate();
  RequestAlign();
  // Last, so a handler finds the new bounds stored and the parent asked to realign.
  Resize();
}

TBiDiMode TControl::BiDiMode() const
{
  // Climbs as long as the controls follow their parents; the first that does not, or has no
  // parent, gives its own value.
  return FParentBiDiMode && FParent ? FParent->BiDiMode() : FBiDiMode;
}

void TControl::SetBiDiMode(TBiDiMode Value)
{
  // Setting a value ends the following of the parent, as with colour and font.
  FParentBiDiMode = false;
  FBiDiMode = Value;
}

void TControl::SetParentBiDiMode(bool Value)
{
  if (!Value && FParentBiDiMode)
    FBiDiMode = BiDiMode();   // keeps what it had from the parent
  FParentBiDiMode = Value;
}

bool TControl::IsTouchStored() const
{
  return FTouch->InteractiveGestures() != TTouchManager::DefaultGestures ||
         FTouch->InteractiveGestureOptions() != TTouchManager::DefaultGestureOptions;
}

void TControl::Gesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
  // A false result means the control went with its handler, so nothing here may touch it any more.
  if (!RaiseEvent(EventHoldsOf(this), OnGesture, this, EventInfo, Handled))
    return;
  if (!Handled)
    DoGesture(EventInfo, Handled);
}

void TControl::DoGesture(const TGestureEventInfo&, bool&) {}

void TControl::GesturesChanged() {}

void TControl::DoSetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // The limits change the local copies before they are stored: with a maximum width of 200, a
  // request for 300 stores 200.
  FConstraints->Apply(AWidth, AHeight);
  FLeft = ALeft;
  FTop = ATop;
  // A negative size is stored as 0.
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  // The parent repaints too, since the place the control left has to be filled.
  if (FParent)
    FParent->Invalidate();
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

// The difference between outer and client width is kept: at width 200 with a client width of 190,
// asking for a client width of 300 sets 310.
void TControl::SetClientWidth(Integer Value) { SetWidth(Value + (FWidth - ClientWidth())); }
void TControl::SetClientHeight(Integer Value) { SetHeight(Value + (FHeight - ClientHeight())); }

TPoint TControl::ClientOrigin() const
{
  // Without a parent the control's own position is taken as screen coordinates, which ends the
  // recursion.
  if (!FParent)
    return TPoint(FLeft, FTop);
  const TPoint P = FParent->ClientOrigin();
  return TPoint(P.X + FLeft, P.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint P) const { return P + ClientOrigin(); }
TPoint TControl::ScreenToClient(TPoint P) const { return P - ClientOrigin(); }

TPoint TControl::ClientToParent(TPoint P, TWinControl* AParent) const
{
  // With AParent null the loop makes one step and gives coordinates in the direct parent.
  // Otherwise it adds up the offsets until it reaches AParent, or the top if AParent is not above
  // this control.
  const TControl* C = this;
  while (C && C != AParent) {
    P = P + TPoint(C->FLeft, C->FTop);
    C = C->FParent;
    if (!AParent && C)
      break;
  }
  return P;
}

void TControl::SetAlign(TAlign Value)
{
  if (Value == FAlign)
    return;
  FAlign = Value;
  // An aligned control gets the anchors that match its side: alTop holds left, top and right.
  // alNone and alCustom leave the anchors as they are.
  if (Value == alLeft || Value == alRight || Value == alClient)
    FAnchors = Value == alClient ? TAnchors{akLeft, akTop, akRight, akBottom}
                                 : (Value == alLeft ? TAnchors{akLeft, akTop, akBottom} : TAnchors{akRight, akTop, akBottom});
  else if (Value == alTop || Value == alBottom)
    FAnchors = Value == alTop ? TAnchors{akLeft, akTop, akRight} : TAnchors{akLeft, akRight, akBottom};
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value)
{
  if (Value == FAnchors)
    return;
  FAnchors = Value;
  // The anchors hold from the present place, so the distances are taken now.
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
  // Without a parent there is nothing to measure against, and while loading the sizes are not
  // final. The mark makes Loaded measure later.
  if (!FParent || ComponentState().Contains(csLoading)) {
    FAnchorsValid = false;
    return;
  }
  const TRect PR = FParent->ClientRect();
  // In a parent 300 wide, a control at 200 with width 80 stores 20, the gap that a right anchor
  // keeps.
  FAnchorRight = PR.Width() - (FLeft + FWidth);
  FAnchorBottom = PR.Height() - (FTop + FHeight);
  FAnchorsValid = true;
}

void TControl::RequestAlign()
{
  // While loading, the parent is not asked to realign for each property read.
  if (FParent && !ComponentState().Contains(csLoading))
    FParent->Realign();
}

void TControl::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  // Called while FVisible still has the old value, so an override can compare or raise before
  // anything has changed.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, WPARAM(Value));
  // A hidden control gives up its place and a shown one needs one, so the siblings are laid out
  // again.
  RequestAlign();
}

bool TControl::Showing() const
{
  // Showing needs the whole chain: a visible control on a hidden panel is not showing, nor is one
  // without a parent.
  return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetParentFont(bool Value)
{
  if (Value == FParentFont)
    return;
  FParentFont = Value;
  // Switched on, the parent's font is taken at once. Switched off, the control keeps the font it
  // has.
  if (Value && FParent)
    Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  FColor = Value;
  // A colour set directly ends the following of the parent's colour. CMParentColorChanged writes
  // the field itself to avoid this.
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetStyleElements(TStyleElements Value)
{
  if (Value == FStyleElements)
    return;
  FStyleElements = Value;
  Invalidate();
}

void TControl::SetParentColor(bool Value)
{
  if (Value == FParentColor)
    return;
  FParentColor = Value;
  if (Value && FParent)
    Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetCursor(TCursor Value)
{
  if (Value == FCursor)
    return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetText(const TCaption& Value)
{
  // Compares with what GetText reports, so setting the same text again sends no CM_TEXTCHANGED.
  if (Value == GetText())
    return;
  SetTextValue(Value);
  Perform(CM_TEXTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* Value)
{
  FPopupMenu = Value;
  // Asks the menu to tell this control when it is freed, since the pointer is not owned.
  if (Value)
    Value->FreeNotification(this);
}

bool TControl::MouseCapture() const { return GCapture == this; }

void TControl::SetMouseCapture(bool Value)
{
  // Taking the capture replaces any other holder, but letting go works only for the control that
  // has it.
  if (Value)
    GCapture = this;
  else if (GCapture == this)
    GCapture = nullptr;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
  // A control, or its form, that the message's handlers free goes once the
  // message is handled: what handles it goes on with them.
  const THoldingCall Holding(this);
  // The handlers fill in Result, which starts at 0, the usual value for a message nobody answered.
  TMessage M{Msg, WParam, LParam, 0};
  // A WindowProc that has been set sees the message first and decides whether the normal handling
  // happens.
  if (WindowProc)
    WindowProc(M);
  else
    WndProc(M);
  return M.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& M)
{
  // Messages without a case of their own, such as CM_CHANGED, go to DefaultHandler.
  switch (M.Msg) {
  case WM_LBUTTONDOWN: WMLButtonDown(M); break;
  case WM_LBUTTONUP: WMLButtonUp(M); break;
  case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); break;
  case WM_RBUTTONDOWN: WMRButtonDown(M); break;
  case WM_RBUTTONUP: WMRButtonUp(M); break;
  case WM_MBUTTONDOWN: WMMButtonDown(M); break;
  case WM_MBUTTONUP: WMMButtonUp(M); break;
  case WM_MOUSEMOVE: WMMouseMove(M); break;
  case WM_MOUSEWHEEL: WMMouseWheel(M); break;
  case WM_CANCELMODE: WMCancelMode(M); break;
  case WM_CONTEXTMENU: WMContextMenu(M); break;
  case CM_MOUSEWHEEL: CMMouseWheel(M); break;
  case CM_MOUSEENTER: CMMouseEnter(M); break;
  case CM_MOUSELEAVE: CMMouseLeave(M); break;
  case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
  case CM_VISIBLECHANGED: CMVisibleChanged(M); break;
  case CM_FONTCHANGED: CMFontChanged(M); break;
  case CM_COLORCHANGED: CMColorChanged(M); break;
  case CM_PARENTFONTCHANGED: CMParentFontChanged(M); break;
  case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
  case CM_TEXTCHANGED: CMTextChanged(M); break;
  case CM_HITTEST: CMHitTest(M); break;
  case CM_CURSORCHANGED: CMCursorChanged(M); break;
  case CM_STYLECHANGED: CMStyleChanged(M); break;
  default: DefaultHandler(M); break;
  }
}

void TControl::DefaultHandler(TMessage& Message)
{
  // Both control and message must match, so a CM_ message that a handler sends on the way does not
  // mark the native event as passed on.
  if (GNative && GNative->Control == this && GNative->Msg == Message.Msg)
    GNative->DefaultReached = true;
}

void TControl::SendCancelMode(TControl* Sender)
{
  // Goes on past the first form, so a form placed inside another one and the outer form are both
  // told.
  for (TControl* C = this; C; C = C->Parent())
    if (auto* Form = dynamic_cast<TCustomForm*>(C))
      Form->SendCancelMode(Sender);
}

void TControl::WMLButtonDown(TMessage& M)
{
  // Other controls get the chance to close or cancel first. Their handlers may free this control,
  // which is why it is checked before going on.
  SendCancelMode(this);
  if (!IsLiveControl(this))
    return;
  // The capture brings the release here even when the pointer has left the control by then.
  if (FControlStyle.Contains(csCaptureMouse))
    SetMouseCapture(true);
  // Remembered until the release: WMLButtonUp makes a click only if the press began on this
  // control.
  if (FControlStyle.Contains(csClickEvents))
    FControlState << csClicked;
  if (FDragMode == dmAutomatic)
    BeginDrag(false);
  TWMMouse W(M);
  MouseDown(mbLeft, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMLButtonDblClk(TMessage& M)
{
  SendCancelMode(this);
  if (!IsLiveControl(this))
    return;
  if (FControlStyle.Contains(csCaptureMouse))
    SetMouseCapture(true);
  // csClicked is not set here, so the release after a double click makes no further click. The
  // sequence is press, release with Click, DblClick, release without Click.
  if (FControlStyle.Contains(csClickEvents))
    DblClick();
  TWMMouse W(M);
  MouseDown(mbLeft, KeysToShiftState(W.Keys()) << ssDouble, W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMLButtonUp(TMessage& M)
{
  // The capture is let go before Click, so a handler that opens a window does not find the mouse
  // still bound to this control.
  SetMouseCapture(false);
  TWMMouse W(M);
  if (FControlState.Contains(csClicked)) {
    // Cleared before Click runs, so another release handled inside the handler cannot click again.
    FControlState >> csClicked;
    // Letting go outside the control cancels the click. MouseUp still follows in either case,
    // after Click.
    if (ClientRect().Contains(W.Pos()))
      Click();
  }
  MouseUp(mbLeft, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMRButtonDown(TMessage& M)
{
  TWMMouse W(M);
  // A new press starts afresh, whatever the last context request left here.
  FContextPopupAnswered = false;
  MouseDown(mbRight, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMRButtonUp(TMessage& M)
{
  TWMMouse W(M);
  MouseUp(mbRight, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
  // Reads the mark and clears it in one step. It is set when the widget's own context request was
  // already handled on the press, and the menu must not come twice.
  if (std::exchange(FContextPopupAnswered, false))
    return;
  RequestContextPopup(W.Pos());
}

void TControl::RequestContextPopup(TPoint MousePos)
{
  bool Handled = false;
  DoContextPopup(MousePos, Handled);
  // A handler that set Handled has shown something of its own or wants no menu, and a menu with
  // AutoPopup off does not open by itself.
  if (Handled || !FPopupMenu || !FPopupMenu->AutoPopup())
    return;
  // The handler gets the position in the control's coordinates; the menu opens in screen
  // coordinates.
  const TPoint P = ClientToScreen(MousePos);
  // Set before the menu opens, so its handlers can tell which control it was opened for.
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(P.X, P.Y);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled)
{
  RaiseEvent(EventHoldsOf(this), OnContextPopup, this, MousePos, Handled);
}

bool TControl::WidgetContextPopupHandled(const QContextMenuEvent* Event)
{
  // A request from the keyboard has no pointer position, and the handler gets (-1, -1) instead.
  const bool FromMouse = Event->reason() == QContextMenuEvent::Mouse;
  bool Handled = false;
  DoContextPopup(FromMouse ? TPoint(Event->pos().x(), Event->pos().y()) : TPoint(-1, -1), Handled);
  // The request came on the press: the release asks no more.
  FContextPopupAnswered = Handled && FromMouse;
  return Handled;
}

void TControl::WMMButtonDown(TMessage& M)
{
  TWMMouse W(M);
  MouseDown(mbMiddle, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMMButtonUp(TMessage& M)
{
  TWMMouse W(M);
  MouseUp(mbMiddle, KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

void TControl::WMMouseMove(TMessage& M)
{
  TWMMouse W(M);
  MouseMove(KeysToShiftState(W.Keys()), W.XPos(), W.YPos());
  DefaultHandler(M);
}

// The wheel goes up the parent chain until a control handles it.
void TControl::WMMouseWheel(TMessage& M)
{
  // A result other than 0 means some control on the way up took the wheel; the default handling is
  // for a turn nobody took.
  M.Result = Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
  if (M.Result == 0)
    DefaultHandler(M);
}

void TControl::CMMouseWheel(TMessage& M)
{
  TCMMouseWheel W(M);
  const TShiftState Shift = KeysToShiftState(W.Keys());
  const TPoint Pos(W.XPos(), W.YPos());
  if (DoMouseWheel(Shift, W.WheelDelta(), Pos)) {
    M.Result = 1;
    return;
  }
  // The parent is asked through Perform with the same parameters, so each level runs its own
  // handlers, and its answer comes back as the result.
  if (FParent)
    M.Result = FParent->Perform(CM_MOUSEWHEEL, M.WParam, M.LParam);
}

void TControl::WMCancelMode(TMessage& M)
{
  SetMouseCapture(false);
  // With the mark gone, a release that comes later makes no click.
  FControlState >> csClicked;
  DefaultHandler(M);
}

void TControl::WMContextMenu(TMessage& M) { DefaultHandler(M); }

void TControl::CMMouseEnter(TMessage& M)
{
  // Set before the event, so a handler already sees the mouse as inside.
  FMouseInControl = true;
  // DefaultHandler is reached only if the control outlived its handler.
  if (RaiseEvent(EventHoldsOf(this), OnMouseEnter, this))
    DefaultHandler(M);
}

void TControl::CMMouseLeave(TMessage& M)
{
  FMouseInControl = false;
  if (RaiseEvent(EventHoldsOf(this), OnMouseLeave, this))
    DefaultHandler(M);
}

void TControl::CMEnabledChanged(TMessage& M)
{
  Invalidate();
  DefaultHandler(M);
}

void TControl::CMVisibleChanged(TMessage& M)
{
  // The parent repaints, since the control's area is uncovered or newly covered.
  if (FParent)
    FParent->Invalidate();
  DefaultHandler(M);
}

void TControl::CMFontChanged(TMessage& M)
{
  Invalidate();
  DefaultHandler(M);
}

void TControl::CMColorChanged(TMessage& M)
{
  Invalidate();
  DefaultHandler(M);
}

void TControl::CMParentFontChanged(TMessage& M)
{
  if (FParentFont && FParent) {
    // Detached while copying: otherwise FontChanged would clear FParentFont, and the control would
    // stop following at its first update. CM_FONTCHANGED is then sent by hand.
    FFont->OnChange = nullptr;
    FFont->Assign(FParent->Font());
    FFont->OnChange = [this](TObject* S) { FontChanged(S); };
    Perform(CM_FONTCHANGED);
  }
  DefaultHandler(M);
}

void TControl::CMParentColorChanged(TMessage& M)
{
  if (FParentColor && FParent) {
    // The field is written directly because SetColor would clear FParentColor.
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
  }
  DefaultHandler(M);
}

void TControl::CMTextChanged(TMessage& M)
{
  Invalidate();
  DefaultHandler(M);
}

// A result other than 0 says the point belongs to the control; here that holds for its whole
// rectangle.
void TControl::CMHitTest(TMessage& M) { M.Result = 1; }
void TControl::CMCursorChanged(TMessage& M) { DefaultHandler(M); }
void TControl::CMStyleChanged(TMessage& M)
{
  Invalidate();
  DefaultHandler(M);
}

void TControl::Invalidate()
{
  // A windowed control repaints its own widget. Others have none and ask for their rectangle on
  // the parent's widget.
  if (auto* W = dynamic_cast<TWinControl*>(this)) {
    if (W->HandleAllocated())
      W->WithWidget([W] {
        // Asked again inside the call, which may run later, when the widget can be gone.
        if (QWidget* Q = W->Widget())
          Q->update();
      });
    return;
  }
  // A hidden control draws nothing on its parent, so there is nothing to refresh for it.
  if (FParent && FParent->HandleAllocated() && FVisible) {
    // The rectangle as it is now: the GUI thread may run this later.
    const QRect R = ToQRect(BoundsRect());
    // The call captures the parent and the rectangle, not this control, which may be gone when it
    // runs.
    TWinControl* P = FParent;
    P->WithWidget([P, R] {
      if (P->HandleAllocated())
        P->ClientWidget()->update(R);
    });
  }
}

void TControl::Update()
{
  // A control without a widget is painted by its parent, so the request goes up.
  if (FParent)
    FParent->Update();
}

void TControl::Repaint()
{
  Invalidate();
  Update();
}

void TControl::BringToFront()
{
  if (!FParent)
    return;
  // The list order is the stacking order, with the last on top. Taking the control out and adding
  // it at the end keeps it there once; the widget is then raised to match.
  auto& L = FParent->FControls;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  L.push_back(this);
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->Widget())
    W->Widget()->raise();
  Invalidate();
}

void TControl::SendToBack()
{
  if (!FParent)
    return;
  auto& L = FParent->FControls;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  // The first place in the list is the bottom of the stack, and lower() does the same for the
  // widget.
  L.insert(L.begin(), this);
  if (auto* W = dynamic_cast<TWinControl*>(this); W && W->Widget())
    W->Widget()->lower();
  Invalidate();
}

void TControl::Click()
{
  RaiseEvent(EventHoldsOf(this), OnClick, this);
}

void TControl::DblClick()
{
  RaiseEvent(EventHoldsOf(this), OnDblClick, this);
}

TMouseActivate TControl::MouseActivate(TMouseButton Button, TShiftState Shift, Integer X, Integer Y, Integer HitTest)
{
  // Stays maDefault unless a handler gives another answer.
  TMouseActivate Result = maDefault;
  RaiseEvent(EventHoldsOf(this), OnMouseActivate, this, Button, Shift, X, Y, HitTest, Result);
  return Result;
}

// The control passes itself along in LParam, so a receiver can tell which one changed.
void TControl::Changed() { Perform(CM_CHANGED, 0, LPARAM(this)); }

void TControl::Loaded()
{
  inherited::Loaded();
  // The parent's Loaded may have come first, while this control was still
  // loading: its anchors count from here, or a form sized later leaves it
  // behind.
  if (FParent && !FAnchorsValid)
    UpdateAnchorRules();
  if (FParent) {
    // While loading, the parent's font and colour may not have been read yet, so a follower takes
    // them again now.
    if (FParentFont)
      Perform(CM_PARENTFONTCHANGED);
    if (FParentColor)
      Perform(CM_PARENTCOLORCHANGED);
  }
}

void TControl::Resize()
{
  RaiseEvent(EventHoldsOf(this), OnResize, this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  RaiseEvent(EventHoldsOf(this), OnMouseDown, this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  RaiseEvent(EventHoldsOf(this), OnMouseUp, this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  RaiseEvent(EventHoldsOf(this), OnMouseMove, this, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  bool Handled = false;
  // Gone with its handler, the wheel was taken.
  if (!RaiseEvent(EventHoldsOf(this), OnMouseWheel, this, Shift, WheelDelta, MousePos, Handled) || Handled)
    return true;
  // Runs only when OnMouseWheel did not handle the turn. The sign picks the direction, and a delta
  // of 0 counts as not handled.
  if (WheelDelta < 0)
    return DoMouseWheelDown(Shift, MousePos);
  if (WheelDelta > 0)
    return DoMouseWheelUp(Shift, MousePos);
  return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  bool Handled = false;
  RaiseEvent(EventHoldsOf(this), OnMouseWheelDown, this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  bool Handled = false;
  RaiseEvent(EventHoldsOf(this), OnMouseWheelUp, this, Shift, MousePos, Handled);
  return Handled;
}

// ---------------------------------------------------------------------------
// TWinControl.

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FWidgetState(std::make_unique<TWidgetState>())
{
  FControlStyle << csAcceptsControls;
}

TWinControl::~TWinControl()
{
  // Children go first (the original frees them with their parent), then the widget.
  DestroyControls();
  // Done while the widget still exists; the handle goes last, after timers and popup activation.
  RemoveFocus(true);
  KillTimersOf(this);
  EndPopupActivation(this);
  DestroyHandle();
}

void TWinControl::DestroyControls() noexcept
{
  // Takes children from the end and asks for the last one afresh each time, since the handlers run
  // by a removal may change the list.
  while (!FControls.empty()) {
    TControl* C = FControls.back();
    RunReportingErrors(this, [&] { RemoveControl(C); });
    // a removal that raised before letting go still lets go
    if (std::erase(FControls, C)) {
      std::erase(FTabList, C);
      // Without a parent the child's destructor does not try to remove itself again.
      C->FParent = nullptr;
    }
    delete C;
  }
}

QWidget* TWinControl::Widget() const { return FWidgetState->Widget.data(); }
bool TWinControl::HandleAllocated() const { return FWidgetState->Widget != nullptr; }

HWND TWinControl::Handle()
{
  // The handle is the control itself, but a caller who asks for it needs the widget to exist, so
  // it is made on demand.
  HandleNeeded();
  return this;
}

void TWinControl::HandleNeeded()
{
  // Code that runs during creation may ask for the handle; the Creating mark keeps it from
  // starting a second widget.
  if (HandleAllocated() || FWidgetState->Creating)
    return;
  if (FParent)
    FParent->HandleNeeded();
  CreateHandle();
}

// A control drawn by its own code takes input methods as the window system
// gives them to any window, unless its ImeMode turns them off.
QWidget* TWinControl::CreateWidget(QWidget* ParentWidget)
{
  auto* W = new TControlWidget(ParentWidget);
  W->setAttribute(Qt::WA_InputMethodEnabled, FImeMode != imDisable);
  return W;
}

void TWinControl::CreateParams(TCreateParams& Params)
{
  // Fills in what the control's properties say. CreateHandle keeps the styles from here, and
  // ApplyWindowStyles reads them.
  Params = TCreateParams();
  Params.Caption = FText;
  Params.Style = FParent ? WS_CHILD | WS_CLIPSIBLINGS : 0;
  if (FTabStop)
    Params.Style |= WS_TABSTOP;
  if (!FEnabled)
    Params.Style |= WS_DISABLED;
  Params.X = FLeft;
  Params.Y = FTop;
  Params.Width = FWidth;
  Params.Height = FHeight;
  Params.WndParent = FParent;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

void TWinControl::CreateHandle()
{
  FWidgetState->Creating = true;
  try {
    TCreateParams Params;
    CreateParams(Params);
    FWidgetState->Style = Params.Style;
    FWidgetState->ExStyle = Params.ExStyle;
    QWidget* ParentWidget = FParent ? FParent->ClientWidget() : nullptr;
    QWidget* W = CreateWidget(ParentWidget);
    // Stored before the setup below, because those methods reach the widget through Widget().
    FWidgetState->Widget = W;
    auto* Link = new TWidgetLink(this);
    // As a child of the widget the link is freed with it, and FindControl can find it among the
    // widget's children.
    Link->setParent(W);
    FWidgetState->Link = Link;
    Link->Watch(W);
    // The queue through which other threads reach this widget; WithWidget uses it.
    FWidgetState->Calls = std::make_unique<TMainThreadCalls>();
    // Closing a window must not delete its widget, whose life is the control's to decide.
    W->setAttribute(Qt::WA_DeleteOnClose, false);
    InitializeWidget();
    ApplyWindowStyles();
    ApplyGestures();
    UpdateNonClientArea();
  } catch (...) {
    // A half-made widget goes, so that the next HandleNeeded makes it anew.
    FWidgetState->Creating = false;
    DestroyHandle();
    throw;
  }
  FWidgetState->Creating = false;
  // The children come after the widget is complete, as theirs are placed inside it.
  CreateChildHandles();
}

void TWinControl::ApplyGestures()
{
  QWidget* W = Widget();
  // Both are needed: the control's style must allow gestures and the pan must be among those
  // chosen. Otherwise an earlier grab is taken back.
  if (FControlStyle.Contains(csGestures) && FTouch->InteractiveGestures().Contains(igPan)) {
    W->setAttribute(Qt::WA_AcceptTouchEvents);
    W->grabGesture(Qt::PanGesture);
  } else {
    W->ungrabGesture(Qt::PanGesture);
  }
}

void TWinControl::GesturesChanged()
{
  if (HandleAllocated())
    ApplyGestures();
}

// A top-level window that must not take the activation is told so when it
// is made: the window system decides on a click before the program sees it.
void TWinControl::ApplyWindowStyles()
{
  QWidget* W = Widget();
  // The styles below concern windows of their own; a child widget has no activation or frame flags
  // to set.
  if (!W->isWindow())
    return;
  const DWORD Style = FWidgetState->Style;
  const DWORD Ex = FWidgetState->ExStyle;
  const bool Popup = Style & WS_POPUP;
  // A popup that is not a form counts as one that never takes the activation, without being asked.
  bool NoActivate = (Ex & WS_EX_NOACTIVATE) || (Popup && !dynamic_cast<TCustomForm*>(this));
  if (!NoActivate) {
    // Asks the control what it would answer to a left click in its client area, as an override may
    // refuse the activation there instead of by style.
    TMessage Probe{WM_MOUSEACTIVATE, WPARAM(this), MakeLParam(HitClient, WM_LBUTTONDOWN), 0};
    WndProc(Probe);
    NoActivate = Probe.Result == MouseActivateNoActivate || Probe.Result == MouseActivateNoActivateAndEat;
  }
  FWidgetState->NoActivate = NoActivate;
  // An ordinary window keeps the flags it was made with.
  if (!Popup && !NoActivate && !(Ex & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED)))
    return;
  Qt::WindowFlags F = W->windowFlags();
  if (Popup || NoActivate)
    F |= Qt::FramelessWindowHint;
  // Of the window types only a tool tip is never activated by every
  // window system, the offscreen one included; it also stays unmanaged.
  if (NoActivate)
    F = (F & ~Qt::WindowType_Mask) | Qt::ToolTip | Qt::WindowDoesNotAcceptFocus;
  else if (Ex & WS_EX_TOOLWINDOW)
    F = (F & ~Qt::WindowType_Mask) | Qt::Tool;
  // A window that already had the hint keeps it; the style can add it but not take it away.
  F.setFlag(Qt::WindowStaysOnTopHint, (Ex & WS_EX_TOPMOST) || F.testFlag(Qt::WindowStaysOnTopHint));
  if ((Ex & WS_EX_TRANSPARENT) && (Ex & WS_EX_LAYERED))
    F |= Qt::WindowTransparentForInput;   // the mouse passes through
  // Changing the window flags hides a widget in Qt, so a visible one has to be shown again.
  const bool WasVisible = W->isVisible();
  W->setWindowFlags(F);
  W->setAttribute(Qt::WA_ShowWithoutActivating, NoActivate);
  if (WasVisible)
    W->show();
}

bool TWinControl::ShowsWithoutActivating() const
{
  // The answer is worked out when the widget is made, so before that it is false.
  if (!HandleAllocated())
    return false;
  return FWidgetState->NoActivate;
}

void TWinControl::CreateChildHandles()
{
  // CreateHandle ends by calling this for the control it made, so the whole tree below gets its
  // widgets. Children that have one are passed over.
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C))
      if (!W->HandleAllocated())
        W->CreateHandle();
}

void TWinControl::SetWidgetMouseTracking(bool Value)
{
  if (QWidget* W = Widget())
    W->setMouseTracking(Value);
}

void TWinControl::InitializeWidget()
{
  QWidget* W = Widget();
  // Brings the control's stored state to a fresh widget, which is what lets RecreateWnd replace
  // one without losing bounds, font, colour or cursor.
  UpdateWidgetBounds();
  UpdateWidgetFont();
  UpdateWidgetColor();
  W->setEnabled(FEnabled);
  W->setToolTip(FShowHint ? FHint : String());
  UpdateWidgetFocusPolicy();
  if (FCursor != crDefault)
    Perform(CM_CURSORCHANGED);
  // A window without a parent is not shown here; only children follow FVisible at once.
  if (FParent)
    W->setVisible(FVisible);
}

void TWinControl::DestroyHandle()
{
  if (!HandleAllocated())
    return;
  DestroyWnd();
}

static void TakeOutAndFree(QWidget* W)
{
  // Taken out first, so the old parent does not delete or show it while it waits for the event
  // loop.
  if (W->parentWidget())
    W->setParent(nullptr);
  W->deleteLater();
}

// Qt may be delivering an event to the widget right now (a handler that
// recreates its own control, the hint window released from the hint
// filter): the widget is cut off from the control at once and freed when
// the event loop has left it.
void TWinControl::DestroyWnd()
{
  // Children's widgets go first, while the widget that contains them still exists.
  for (TControl* C : FControls)
    if (auto* W = dynamic_cast<TWinControl*>(C))
      W->DestroyHandle();
  // Kept aside, because the state is cleared before the widget is hidden: whatever runs during the
  // hiding finds the control without a handle.
  QWidget* W = FWidgetState->Widget.data();
  delete FWidgetState->Link;   // the old widget sends no more messages
  FWidgetState->Widget = nullptr;
  FWidgetState->Link = nullptr;
  // Until a new widget is made, calls from other threads find no queue and are dropped.
  FWidgetState->Calls.reset();
  // The client area goes with the old widget; the new one gets its own.
  FWidgetState->Client = nullptr;
  FWidgetState->Frame = TRect();
  if (!W)
    return;
  // From here on the old widget must not report anything, not even its own hiding.
  W->blockSignals(true);
  W->hide();
  // Qt flushes a window after painting its widgets, mapping each painted
  // one up to the window: one a paint's handler takes out of the window
  // meanwhile leaves it once the loop is back (taken out at once, the
  // flush walked off the top of its parents).
  if (TPaintingControl::Any())
    QMetaObject::invokeMethod(W, [W] { TakeOutAndFree(W); }, Qt::QueuedConnection);
  else
    TakeOutAndFree(W);
}

void TWinControl::RecreateWnd()
{
  // Without a widget there is nothing to replace; changed settings take effect when the first one
  // is made.
  if (!HandleAllocated())
    return;
  DestroyHandle();
  HandleNeeded();
  // The new widget starts out with the stored settings, and its showing is then brought in line.
  UpdateShowing();
}

void TWinControl::SetCtl3D(bool Value)
{
  if (Value == FCtl3D)
    return;
  FCtl3D = Value;
  Perform(CM_CTL3DCHANGED);
}

void TWinControl::WithWidget(std::function<void()> Proc)
{
  // On the main thread the call runs at once, elsewhere it is queued. Proc may therefore run after
  // the caller has returned and must not hold references to its locals.
  if (IsMainThread())
    Proc();
  else if (FWidgetState->Calls)
    FWidgetState->Calls->Queue(std::move(Proc));
}

void TWinControl::UpdateWidgetBounds()
{
  if (!HandleAllocated())
    return;
  // The bounds as they are now: off the GUI thread the window follows later,
  // while the control's own data is already right for whoever reads it.
  const TRect Window = Bounds(FLeft, FTop, std::max(0, FWidth), std::max(0, FHeight));
  WithWidget([this, Window] { ApplyWidgetBounds(Window); });
}

// A control with no area takes no focus, neither from the keyboard nor when
// its window is activated: the user cannot see it, and the keys typed next
// would act on it (Enter clicking a button of no size that serves Escape).
void TWinControl::UpdateWidgetFocusPolicy()
{
  if (!HandleAllocated())
    return;
  const bool NoArea = FWidth <= 0 || FHeight <= 0;
  // A tab stop takes focus from Tab and from clicks, other controls from clicks only.
  Widget()->setFocusPolicy(NoArea ? Qt::NoFocus : FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TWinControl::ApplyWidgetBounds(const TRect& Window)
{
  // This may run later than it was asked for, and the widget may have gone in between.
  if (!HandleAllocated())
    return;
  Widget()->setGeometry(ToQRect(Window));
  UpdateWidgetFocusPolicy();
  UpdateNonClientArea(Window);
  // With a colour key the window's shape depends on its contents and size, so it is worked out
  // again.
  if (FWidgetState->LayeredFlags & LWA_COLORKEY)
    UpdateWindowShape(this);
}

// ---------------------------------------------------------------------------
// Custom and graphic controls, control canvas.

TControlCanvas::TControlCanvas(TControl* AControl) : FControl(AControl) {}

TControlCanvas::~TControlCanvas()
{
  // Lets go of the context before FMeasureDC is freed with the other members.
  SetHandle(nullptr);
}

void TControlCanvas::CreateHandle()
{
  // Outside of painting the canvas still needs a context, for instance to measure text. It is made
  // once and kept, at least 1 by 1 so that a control without area gets one too.
  if (!FMeasureDC)
    FMeasureDC = std::make_unique<TDeviceContext>(nullptr, QSize(std::max(1, FControl->Width()), std::max(1, FControl->Height())));
  SetHandle(FMeasureDC.get());
}

void TControlCanvas::BindPaintDC(HDC DC)
{
  // After painting, null brings back the measuring context, or leaves no handle if none was made
  // yet.
  SetHandle(DC ? DC : FMeasureDC.get());
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl()
{
  // The widget goes while the canvas still exists, so no paint can reach a freed canvas. The base
  // destructor then finds no handle left.
  DestroyHandle();
  FCanvas.reset();
}

TCanvas* TCustomControl::Canvas() const { return FCanvas.get(); }

void TCustomControl::PaintWindow(HDC DC)
{
  TWinControl::PaintWindow(DC);
  // The lock covers the whole paint, since the canvas is bound to the paint's context for that
  // time.
  FCanvas->Lock();
  FCanvas->BindPaintDC(DC);
  try {
    Paint();
  } catch (...) {
    // The context belongs to this paint alone, so an exception must not leave it bound or the
    // canvas locked.
    FCanvas->BindPaintDC(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->BindPaintDC(nullptr);
  FCanvas->Unlock();
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() { FCanvas.reset(); }

TCanvas* TGraphicControl::Canvas() const { return FCanvas.get(); }

void TGraphicControl::Dispatch(TMessage& M)
{
  // A graphic control has no widget to be painted through, so its paint comes as a message with
  // the context in WParam.
  if (M.Msg == WM_PAINT) {
    WMPaint(M);
    return;
  }
  TControl::Dispatch(M);
}

void TGraphicControl::WMPaint(TMessage& M)
{
  HDC DC = reinterpret_cast<HDC>(M.WParam);
  // Without a context there is nowhere to draw.
  if (!DC)
    return;
  FCanvas->BindPaintDC(DC);
  try {
    Paint();
  } catch (...) {
    FCanvas->BindPaintDC(nullptr);
    throw;
  }
  FCanvas->BindPaintDC(nullptr);
}

// ---------------------------------------------------------------------------
// Finding controls and forms.

TWinControl* FindControl(HWND Handle)
{
  // A handle is the control's own address, so it is only checked against the live controls; one
  // that was freed gives nullptr.
  if (Handle)
    return IsLiveControl(Handle) ? Handle : nullptr;
  // No window given: the control whose widget has the focus.
  QWidget* F = QApplication::focusWidget();
  // The focus may be in an inner widget that has no link of its own, so the search climbs until a
  // widget is its control's main one.
  while (F) {
    for (QObject* O : F->children())
      if (auto* L = dynamic_cast<TWidgetLink*>(O); L && L->Control()->Widget() == F)
        return L->Control();
    F = F->parentWidget();
  }
  return nullptr;
}

TWinControl* FindVCLWindow(TPoint Pos)
{
  QWidget* W = QApplication::widgetAt(QPoint(Pos.X, Pos.Y));
  // As in FindControl, the widget under the point may be an inner part of a control, and the climb
  // finds the control it belongs to.
  while (W) {
    for (QObject* O : W->children())
      if (auto* L = dynamic_cast<TWidgetLink*>(O); L && L->Control()->Widget() == W)
        return L->Control();
    W = W->parentWidget();
  }
  return nullptr;
}

TCustomForm* GetParentForm(TControl* Control, bool TopForm)
{
  TControl* C = Control;
  TCustomForm* Found = nullptr;
  // The search starts at the control itself, so a form gives itself. Without TopForm the nearest
  // form is returned, with it the outermost one.
  while (C) {
    if (auto* F = dynamic_cast<TCustomForm*>(C)) {
      Found = F;
      if (!TopForm)
        return F;
    }
    C = C->Parent();
  }
  return Found;
}

TEventHolds EventHoldsOf(const TComponent* Sender, const TObject* DataSet)
{
  // The owner stands in for the form unless the sender is a control placed on one; then the
  // nearest form is held.
  const TObject* Form = Sender ? Sender->Owner() : nullptr;
  if (auto* Control = dynamic_cast<const TControl*>(Sender))
    if (TCustomForm* F = GetParentForm(const_cast<TControl*>(Control)))
      Form = F;
  return TEventHolds(Sender, nullptr, Form, DataSet);
}

// ---------------------------------------------------------------------------
// Mouse.

TPoint TMouse::CursorPos() const
{
  TPoint P;
  GetCursorPos(P);
  return P;
}

void TMouse::SetCursorPos(TPoint Value) { QCursor::setPos(Value.X, Value.Y); }
// A control freed while holding the capture is reported as none.
TControl* TMouse::Capture() const { return IsLiveControl(GCapture) ? GCapture : nullptr; }
void TMouse::SetCapture(TControl* Value) { GCapture = Value; }

TMouse* Mouse()
{
  static TMouse M;
  return &M;
}

HWND SetCapture(HWND Wnd)
{
  // The earlier holder is returned only if it is a windowed control, as only those have a handle.
  auto* Old = dynamic_cast<TWinControl*>(Mouse()->Capture());
  Mouse()->SetCapture(Wnd);
  // The toolkit's grab needs a widget; a control without one is only recorded as the holder.
  if (Wnd && Wnd->Widget())
    Wnd->Widget()->grabMouse();
  return Old;
}

bool ReleaseCapture()
{
  // The widget lets go of the mouse while the holder is still known; after the next step it could
  // not be found.
  if (auto* W = dynamic_cast<TWinControl*>(Mouse()->Capture()); W && W->Widget())
    W->Widget()->releaseMouse();
  Mouse()->SetCapture(nullptr);
  return true;
}

HWND GetCapture() { return dynamic_cast<TWinControl*>(Mouse()->Capture()); }

// ---------------------------------------------------------------------------
// Registration.

namespace {

// Serves both directions, names to numbers when reading and numbers to names when writing.
const std::pair<const char*, Integer> CursorNames[] = {
  {"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}, {"crCross", crCross},
  {"crIBeam", crIBeam}, {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS}, {"crSizeNWSE", crSizeNWSE},
  {"crSizeWE", crSizeWE}, {"crUpArrow", crUpArrow}, {"crHourGlass", crHourGlass}, {"crDrag", crDrag},
  {"crNoDrop", crNoDrop}, {"crHSplit", crHSplit}, {"crVSplit", crVSplit}, {"crMultiDrag", crMultiDrag},
  {"crSQLWait", crSQLWait}, {"crNo", crNo}, {"crAppStart", crAppStart}, {"crHelp", crHelp},
  {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll}};

bool CursorIdentToInt(const String& Ident, Int64& Value)
{
  // Names match without regard to case. An unknown name gives false and leaves Value alone.
  for (const auto& [N, V] : CursorNames)
    if (Ident.compare(QLatin1String(N), Qt::CaseInsensitive) == 0) {
      Value = V;
      return true;
    }
  return false;
}

bool CursorIntToIdent(Int64 Value, String& Ident)
{
  // A cursor number without a name gives false and leaves Ident as it was.
  for (const auto& [N, V] : CursorNames)
    if (V == Value) {
      Ident = QString::fromLatin1(N);
      return true;
    }
  return false;
}

} // namespace

void RegisterMaskClasses();

void RegisterControlsClasses()
{
  RegisterMaskClasses();
  // The lists hold names without values, so their order has to follow the order of the enum.
  RegisterEnum<TAlign>("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  RegisterEnum<TAnchorKind>("TAnchorKind", {"akLeft", "akTop", "akRight", "akBottom"});
  RegisterEnum<TBiDiMode>("TBiDiMode",
                          {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  RegisterEnum<TDragKind>("TDragKind", {"dkDrag", "dkDock"});
  RegisterEnum<TStyleElement>("TStyleElement", {"seFont", "seClient", "seBorder"});
  RegisterEnum<TDragMode>("TDragMode", {"dmManual", "dmAutomatic"});
  RegisterEnum<TImeMode>("TImeMode", {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira",
                                      "imSKata", "imKata", "imChinese", "imSHanguel", "imHanguel"});
  RegisterEnum<TInteractiveGesture>("TInteractiveGesture",
                                    {"igZoom", "igPan", "igRotate", "igTwoFingerTap", "igPressAndTap"});
  RegisterEnum<TInteractiveGestureOption>("TInteractiveGestureOption",
                                          {"igoPanSingleFingerHorizontal", "igoPanSingleFingerVertical",
                                           "igoPanInertia", "igoPanGutter", "igoParentPassthrough"});
  // The last argument is the property's default, here 0 for no limit.
  RegisterClassInfo<TSizeConstraints, TPersistent>("TSizeConstraints")
    .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
    .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
    .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
    .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
  RegisterClassInfo<TTouchManager, TPersistent>("TTouchManager")
    .Property("InteractiveGestures", &TTouchManager::InteractiveGestures, &TTouchManager::SetInteractiveGestures,
              TTouchManager::DefaultGestures)
    .Property("InteractiveGestureOptions", &TTouchManager::InteractiveGestureOptions,
              &TTouchManager::SetInteractiveGestureOptions, TTouchManager::DefaultGestureOptions);
  // Descendants build on these entries through the base class named in their own registration.
  // Where a Stored function is given, it decides whether the value is written, as for a colour or
  // font that may come from the parent.
  RegisterClassInfo<TControl, TComponent>("TControl")
    .Property("Left", &TControl::Left, &TControl::SetLeft)
    .Property("Top", &TControl::Top, &TControl::SetTop)
    .Property("Width", &TControl::Width, &TControl::SetWidth)
    .Property("Height", &TControl::Height, &TControl::SetHeight)
    .Property("Align", &TControl::Align, &TControl::SetAlign, alNone)
    .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop})
    .Property("Color", &TControl::Color, &TControl::SetColor).Idents(ColorIdentConverter(), ColorIntConverter())
      .Stored(&TControl::IsColorStored)
    .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault).Idents(CursorIdentToInt, CursorIntToIdent)
    .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
    .Property("Font", &TControl::Font, &TControl::SetFont)
      .Stored(&TControl::IsFontStored)
    .Property("Hint", &TControl::Hint, &TControl::SetHint)
    .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true)
    .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
    .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
    .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
    .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
    .Property("Visible", &TControl::Visible, &TControl::SetVisible, true)
    .Event("OnClick", &TControl::OnClick)
    .Event("OnDblClick", &TControl::OnDblClick)
    .Event("OnMouseDown", &TControl::OnMouseDown)
    .Event("OnMouseMove", &TControl::OnMouseMove)
    .Event("OnMouseUp", &TControl::OnMouseUp)
    .Event("OnMouseEnter", &TControl::OnMouseEnter)
    .Event("OnMouseLeave", &TControl::OnMouseLeave)
    .Event("OnMouseWheel", &TControl::OnMouseWheel)
    .Event("OnMouseWheelDown", &TControl::OnMouseWheelDown)
    .Event("OnMouseWheelUp", &TControl::OnMouseWheelUp)
    .Event("OnResize", &TControl::OnResize)
    .Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored)
    .Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true)
    .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
    .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag)
      .Idents(CursorIdentToInt, CursorIntToIdent)
    .Property("DragKind", &TControl::DragKind, &TControl::SetDragKind, dkDrag)
    .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual)
    .Property("Touch", &TControl::Touch, &TControl::SetTouch).Stored(&TControl::IsTouchStored)
    .Event("OnDragDrop", &TControl::OnDragDrop)
    .Event("OnDragOver", &TControl::OnDragOver)
    .Event("OnEndDock", &TControl::OnEndDock)
    .Event("OnEndDrag", &TControl::OnEndDrag)
    .Event("OnGesture", &TControl::OnGesture)
    .Event("OnStartDock", &TControl::OnStartDock)
    .Event("OnStartDrag", &TControl::OnStartDrag);
  // TabOrder has no fixed default, so a function decides whether it is stored.
  RegisterClassInfo<TWinControl, TControl>("TWinControl")
    .Property("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode, imDontCare)
    .Property("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName, "")
    .Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Stored(&TWinControl::IsTabOrderStored)
    .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)
    .Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered, false)
    .Property("Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D, true)
    .Property("ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D, true)
    .Event("OnEnter", &TWinControl::OnEnter)
    .Event("OnExit", &TWinControl::OnExit)
    .Event("OnKeyDown", &TWinControl::OnKeyDown)
    .Event("OnKeyPress", &TWinControl::OnKeyPress)
    .Event("OnKeyUp", &TWinControl::OnKeyUp);
  // These two add no properties of their own but must be known as links between their descendants
  // and the base classes.
  RegisterClassInfo<TCustomControl, TWinControl>("TCustomControl");
  RegisterClassInfo<TGraphicControl, TControl>("TGraphicControl");
}
