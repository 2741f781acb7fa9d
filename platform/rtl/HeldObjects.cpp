// HeldObjects.cpp: the library calls on the stack, the frees they defer and
// the objects their callers hold across handlers.
#include "platform/rtl/HeldObjects.h"

#include "platform/rtl/Classes.h"

#include <algorithm>
#include <vector>

namespace {

// Each thread has its own calls on its stack (a report made in the
// background walks its tables on a thread of its own): what one defers and
// holds is its own, and no thread sees another's calls running.
//
// The lists live on the heap behind a plain pointer, not in thread_local
// objects: those are destroyed before the statics and before what the exit
// handlers free, and a table or grid destroyed then would hold and defer
// into freed memory. The thread's end frees them once they are empty.
struct TThreadCalls {
  std::vector<TObject*> Frees;
  std::vector<THeldObject*> Held;
};
thread_local Integer CallDepth = 0;
thread_local TThreadCalls* Calls = nullptr;

struct TThreadCallsEnd {
  ~TThreadCallsEnd()
  {
    // Still in use (the thread ends inside a call): kept, as a static's would be.
    if (!Calls || !Calls->Frees.empty() || !Calls->Held.empty())
      return;
    delete Calls;
    Calls = nullptr;
  }
};

TThreadCalls& ThreadCalls()
{
  if (!Calls) {
    Calls = new TThreadCalls;
    // Made again after the thread's end ran (a static freed at exit): kept
    // to the end of the process.
    static thread_local TThreadCallsEnd End;
    (void)End;
  }
  return *Calls;
}
std::vector<TObject*>& WaitingFrees() { return ThreadCalls().Frees; }
std::vector<THeldObject*>& HeldObjects() { return ThreadCalls().Held; }
// What reads the lists without adding to them makes none.
bool NoCalls() noexcept { return Calls == nullptr; }

} // namespace

void THeldObject::ForgetHolds(const TObject* Obj) noexcept
{
  if (NoCalls())
    return;
  for (THeldObject* H : HeldObjects())
    if (H->FObj == Obj)
      H->FObj = nullptr;
}

bool THeldObject::Holds(const TObject* Obj) noexcept
{
  if (NoCalls())
    return false;
  return std::any_of(HeldObjects().begin(), HeldObjects().end(), [&](const THeldObject* H) { return H->FObj == Obj; });
}

TLibraryCall::TLibraryCall() noexcept { ++CallDepth; }

TLibraryCall::~TLibraryCall()
{
  // A call is made for every row a dataset scrolls: with nothing waiting,
  // the end goes at once.
  if (--CallDepth > 0 || NoCalls() || Calls->Frees.empty())
    return;
  // Each free may run code that asks for more: those go at once, no call
  // being on the stack; the loop takes any a destructor's handler queued.
  auto& Frees = WaitingFrees();
  while (!Frees.empty()) {
    TObject* Obj = Frees.front();
    Frees.erase(Frees.begin());
    delete Obj;
  }
}

bool TLibraryCall::Running() noexcept { return CallDepth > 0; }

void FreeAfterCalls(TObject* Obj)
{
  if (!Obj)
    return;
  if (CallDepth == 0) {
    delete Obj;
    return;
  }
  auto& Frees = WaitingFrees();
  if (std::find(Frees.begin(), Frees.end(), Obj) != Frees.end())
    return;
  Frees.push_back(Obj);
  THeldObject::ForgetHolds(Obj);
}

THeldObject::THeldObject(const TObject* Obj) noexcept : FObj(Obj)
{
  if (!FObj)
    return;
  TThreadCalls& Lists = ThreadCalls();
  if (std::find(Lists.Frees.begin(), Lists.Frees.end(), FObj) != Lists.Frees.end()) {
    FObj = nullptr;
    return;
  }
  Lists.Held.push_back(this);
}

THeldObject::~THeldObject()
{
  if (NoCalls())
    return;
  auto& Held = Calls->Held;
  // Holds end in the reverse order they began: this one is the last.
  if (!Held.empty() && Held.back() == this) {
    Held.pop_back();
    return;
  }
  const auto It = std::find(Held.rbegin(), Held.rend(), this);
  if (It != Held.rend())
    Held.erase(std::next(It).base());
}

void ObjectGone(const TObject* Obj) noexcept
{
  THeldObject::ForgetHolds(Obj);
  if (NoCalls())
    return;
  // Freed by its owner while it waited: it is not freed twice.
  auto& Frees = WaitingFrees();
  if (!Frees.empty())
    Frees.erase(std::remove(Frees.begin(), Frees.end(), Obj), Frees.end());
}

void DeleteWhenLetGo(TObject* Obj)
{
  if (!Obj)
    return;
  // Already waiting (its parent or owner freed it again meanwhile): it
  // still goes once, at the end.
  if (TLibraryCall::Running() && !NoCalls() &&
      std::find(WaitingFrees().begin(), WaitingFrees().end(), Obj) != WaitingFrees().end())
    return;
  if (TLibraryCall::Running() && THeldObject::Holds(Obj)) {
    // Gone for everyone but the calls that hold it, as after any delete.
    if (auto* Item = dynamic_cast<TCollectionItem*>(Obj))
      RunReportingErrors(Obj, [&] { Item->SetCollection(nullptr); });
    if (auto* Component = dynamic_cast<TComponent*>(Obj); Component && Component->Owner())
      Component->Owner()->RemoveComponent(Component);
    FreeAfterCalls(Obj);
    return;
  }
  void* Block = dynamic_cast<void*>(Obj);
  Obj->~TObject();
  ::operator delete(Block);
}
