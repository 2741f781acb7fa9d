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
thread_local Integer CallDepth = 0;
std::vector<TObject*>& WaitingFrees()
{
  static thread_local std::vector<TObject*> Frees;
  return Frees;
}
std::vector<THeldObject*>& HeldObjects()
{
  static thread_local std::vector<THeldObject*> Held;
  return Held;
}

} // namespace

void THeldObject::ForgetHolds(const TObject* Obj) noexcept
{
  for (THeldObject* H : HeldObjects())
    if (H->FObj == Obj)
      H->FObj = nullptr;
}

bool THeldObject::Holds(const TObject* Obj) noexcept
{
  return std::any_of(HeldObjects().begin(), HeldObjects().end(), [&](const THeldObject* H) { return H->FObj == Obj; });
}

TLibraryCall::TLibraryCall() noexcept { ++CallDepth; }

TLibraryCall::~TLibraryCall()
{
  if (--CallDepth > 0)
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
  auto& Frees = WaitingFrees();
  if (std::find(Frees.begin(), Frees.end(), FObj) != Frees.end()) {
    FObj = nullptr;
    return;
  }
  HeldObjects().push_back(this);
}

THeldObject::~THeldObject()
{
  auto& Held = HeldObjects();
  const auto It = std::find(Held.rbegin(), Held.rend(), this);
  if (It != Held.rend())
    Held.erase(std::next(It).base());
}

void ObjectGone(const TObject* Obj) noexcept
{
  THeldObject::ForgetHolds(Obj);
  // Freed by its owner while it waited: it is not freed twice.
  auto& Frees = WaitingFrees();
  if (!Frees.empty())
    Frees.erase(std::remove(Frees.begin(), Frees.end(), Obj), Frees.end());
}

void DeleteWhenLetGo(TObject* Obj)
{
  if (!Obj)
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
