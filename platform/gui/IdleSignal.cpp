// IdleSignal.cpp: the answer to the desktop tests' "are you idle?": the
// value asked and, on a second line, the windows the program shows.
#include "platform/gui/IdleSignal.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QBasicTimer>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace {

std::function<void()>& IdleHook()
{
  static std::function<void()> Hook;
  return Hook;
}

class TIdleSignal : public QObject, public QAbstractNativeEventFilter {
public:
  TIdleSignal(xcb_connection_t* C, QString File) : QObject(qApp), FConnection(C), FFile(std::move(File))
  {
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
    const char Name[] = "_VELMORA_IDLE_ASK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Atom(
      xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, sizeof Name - 1, Name), nullptr), &std::free);
    FAtom = Atom ? Atom->atom : XCB_ATOM_NONE;
    // Added to what the toolkit already asks of the root window.
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> Attributes(
      xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, FRoot), nullptr), &std::free);
    const uint32_t Mask = (Attributes ? Attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(C, FRoot, XCB_CW_EVENT_MASK, &Mask);
    xcb_flush(C);
    qApp->installNativeEventFilter(this);
    qApp->installEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override
  {
    if (Type != "xcb_generic_event_t" || FAtom == XCB_ATOM_NONE)
      return false;
    auto* E = static_cast<xcb_generic_event_t*>(Message);
    if ((E->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
      return false;
    auto* P = reinterpret_cast<xcb_property_notify_event_t*>(E);
    if (P->window != FRoot || P->atom != FAtom || P->state != XCB_PROPERTY_NEW_VALUE)
      return false;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Value(
      xcb_get_property_reply(FConnection, xcb_get_property(FConnection, 0, FRoot, FAtom, XCB_ATOM_ANY, 0, 256), nullptr),
      &std::free);
    if (!Value)
      return false;
    FAsked = QByteArray(static_cast<const char*>(xcb_get_property_value(Value.get())),
                        xcb_get_property_value_length(Value.get()));
    FSeen = ~quint64(0);
    FHookRan = false;
    FHeld = false;
    FTick.start(0, this);
    return false;
  }

  bool eventFilter(QObject* Watched, QEvent* Event) override
  {
    if (!(Watched == this && Event->type() == QEvent::Timer))
      ++FEvents;
    return false;
  }

protected:
  void timerEvent(QTimerEvent* Event) override
  {
    if (Event->timerId() != FTick.timerId())
      return;
    // Idle: a whole turn of the loop went by with no other event, and the
    // window system has put on view every window shown (a modal loop that
    // is starting shows its window first).
    QByteArray Shown;
    if (FEvents != FSeen || !AllOnView(Shown)) {
      FSeen = FEvents;
      return;
    }
    // A click the window manager holds in its grab (it focuses and raises
    // on a press, then replays it) has not reached the program yet, while
    // keys sent after it would: not idle until it has.
    if (ClickHeldElsewhere()) {
      FHeld = true;
      FTick.start(HeldPoll, this);
      return;
    }
    if (FHeld) {
      FHeld = false;
      FTick.start(0, this);
      FSeen = ~quint64(0);
      return;
    }
    // The hook once, then a quiet turn after it.
    if (IdleHook() && !FHookRan) {
      FHookRan = true;
      IdleHook()();
      FSeen = FEvents;
      return;
    }
    FTick.stop();
    // A round trip: the display has drawn all the program asked of it.
    std::free(xcb_get_input_focus_reply(FConnection, xcb_get_input_focus(FConnection), nullptr));
    QSaveFile Out(FFile);
    if (Out.open(QIODevice::WriteOnly)) {
      Out.write(FAsked + '\n' + Shown + '\n');
      Out.commit();
    }
  }

private:
  // A button the display holds down that the program has not seen pressed.
  bool ClickHeldElsewhere() const
  {
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> Pointer(
      xcb_query_pointer_reply(FConnection, xcb_query_pointer(FConnection, FRoot), nullptr), &std::free);
    if (!Pointer)
      return false;
    const uint16_t Down = Pointer->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
    const Qt::MouseButtons Seen = QGuiApplication::mouseButtons();
    return ((Down & XCB_BUTTON_MASK_1) && !(Seen & Qt::LeftButton)) ||
           ((Down & XCB_BUTTON_MASK_2) && !(Seen & Qt::MiddleButton)) ||
           ((Down & XCB_BUTTON_MASK_3) && !(Seen & Qt::RightButton));
  }

  // Leaves the processor to the window manager while it holds a click.
  static constexpr int HeldPoll = 5;

  // Whether every window shown is on view; Shown: the windows the window
  // manager lists (not the popups, tips and others it does not manage), as hexadecimal ids.
  static bool AllOnView(QByteArray& Shown)
  {
    for (QWidget* W : QApplication::topLevelWidgets()) {
      if (!W->isVisible() || W->windowType() == Qt::ToolTip || !W->windowHandle())
        continue;
      if (!W->windowHandle()->isExposed())
        return false;
      if (W->windowType() != Qt::Popup && !(W->windowFlags() & Qt::BypassWindowManagerHint))
        Shown += (Shown.isEmpty() ? "" : " ") + QByteArray("0x") + QByteArray::number(quint64(W->winId()), 16);
    }
    return true;
  }

  xcb_connection_t* FConnection;
  QString FFile;
  xcb_window_t FRoot = XCB_WINDOW_NONE;
  xcb_atom_t FAtom = XCB_ATOM_NONE;
  QByteArray FAsked;
  QBasicTimer FTick;
  quint64 FEvents = 0;
  quint64 FSeen = ~quint64(0);
  bool FHookRan = false;
  bool FHeld = false;
};

} // namespace

void SetIdleSignalHook(std::function<void()> Hook) { IdleHook() = std::move(Hook); }

void InstallIdleSignal()
{
  static bool Installed = false;
  const QString File = qEnvironmentVariable("VELMORA_IDLE_FILE");
  if (Installed || File.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return;
  auto* X11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!X11 || !X11->connection())
    return;
  Installed = true;
  new TIdleSignal(X11->connection(), File);
}
