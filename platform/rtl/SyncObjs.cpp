// SyncObjs.cpp: the main thread through Qt's application object.
//
// Calls for the main thread wait in a list of our own under a standard
// mutex; Qt's event queue only wakes the main thread to run them. What the
// caller wrote before queuing a call is so seen by the call, also by the
// thread sanitizer, which does not see inside an uninstrumented Qt.
#include "platform/rtl/SyncObjs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <deque>
#include <mutex>
#include <utility>

bool IsMainThread()
{
  const QCoreApplication* App = QCoreApplication::instance();
  return App && QThread::currentThread() == App->thread();
}

namespace {

class TMainInboxReceiver;

struct TQueuedCall {
  const TMainThreadCalls* Owner;   // nullptr: nobody can take it back
  std::function<void()> Proc;
};

struct TMainInbox {
  std::mutex Lock;
  std::deque<TQueuedCall> Calls;
  TMainInboxReceiver* Receiver = nullptr;   // lives on the main thread
  bool WakePosted = false;
};

TMainInbox& Inbox()
{
  static TMainInbox I;
  return I;
}

// Runs the queued calls when the main thread is woken.
class TMainInboxReceiver : public QObject {
public:
  explicit TMainInboxReceiver(QObject* Parent) : QObject(Parent)
  {
    std::lock_guard G(Inbox().Lock);
    Inbox().Receiver = this;
  }
  ~TMainInboxReceiver() override
  {
    std::deque<TQueuedCall> Dropped;   // freed outside the lock
    std::lock_guard G(Inbox().Lock);
    Inbox().Receiver = nullptr;
    Dropped.swap(Inbox().Calls);
    Inbox().WakePosted = false;
  }
  static QEvent::Type WakeType()
  {
    static const auto T = QEvent::Type(QEvent::registerEventType());
    return T;
  }

protected:
  bool event(QEvent* E) override
  {
    // The mutex first: the event was made by the thread that queued.
    std::unique_lock G(Inbox().Lock);
    if (E->type() != WakeType()) {
      G.unlock();
      return QObject::event(E);
    }
    Inbox().WakePosted = false;
    // One at a time: a call may take back the calls of an owner it frees.
    while (!Inbox().Calls.empty()) {
      std::function<void()> Proc = std::move(Inbox().Calls.front().Proc);
      Inbox().Calls.pop_front();
      G.unlock();
      Proc();
      G.lock();
    }
    return true;
  }
};

void MakeReceiver()
{
  new TMainInboxReceiver(QCoreApplication::instance());
}

void Enqueue(const TMainThreadCalls* Owner, std::function<void()> Proc)
{
  TMainInbox& I = Inbox();
  std::lock_guard G(I.Lock);
  if (!I.Receiver)
    return;
  I.Calls.push_back({Owner, std::move(Proc)});
  if (!I.WakePosted) {
    I.WakePosted = true;
    QCoreApplication::postEvent(I.Receiver, new QEvent(TMainInboxReceiver::WakeType()));
  }
}

}   // namespace

// Made with every application object, on the main thread.
Q_COREAPP_STARTUP_FUNCTION(MakeReceiver)

void QueueOnMainThread(std::function<void()> Proc)
{
  Enqueue(nullptr, std::move(Proc));
}

TMainThreadCalls::TMainThreadCalls() = default;

TMainThreadCalls::~TMainThreadCalls()
{
  std::deque<TQueuedCall> Dropped;   // freed outside the lock
  TMainInbox& I = Inbox();
  std::lock_guard G(I.Lock);
  for (auto It = I.Calls.begin(); It != I.Calls.end();)
    if (It->Owner == this) {
      Dropped.push_back(std::move(*It));
      It = I.Calls.erase(It);
    } else {
      ++It;
    }
}

void TMainThreadCalls::Queue(std::function<void()> Proc)
{
  Enqueue(this, std::move(Proc));
}
