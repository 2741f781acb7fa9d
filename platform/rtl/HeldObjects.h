// HeldObjects.h: what a call of the libraries holds stays in memory while
// the call runs. A call that lends control to a handler, a paint or a layout
// opens a TLibraryCall; a free asked meanwhile (FreeAfterCalls, a collection's
// Delete or Clear) waits for the outermost call to end. Code that goes on
// after a handler re-reads what it holds through a THeld, which hears of a
// component or a collection item freed or given to be freed meanwhile.
#pragma once

#include "platform/rtl/System.h"

#include <functional>
#include <memory>
#include <utility>

class TLibraryCall {
public:
  TLibraryCall() noexcept;
  ~TLibraryCall();
  TLibraryCall(const TLibraryCall&) = delete;
  TLibraryCall& operator=(const TLibraryCall&) = delete;
  // A library call is on the stack.
  static bool Running() noexcept;
};

// Frees Obj now, or at the end of the outermost library call when one runs.
// Whoever still points to it hears at once (THeld); its owner must already
// have let go of it.
void FreeAfterCalls(TObject* Obj);
template <class T>
void FreeAfterCalls(std::unique_ptr<T>& Obj)
{
  FreeAfterCalls(static_cast<TObject*>(Obj.release()));
}

// Obj is on its way out: every THeld of it reads nothing from now on. The
// destructors of the component and the collection item call it.
void ObjectGone(const TObject* Obj) noexcept;

// Something a caller holds across a handler; Gone() once it was freed or
// given to be freed.
class THeldObject {
public:
  explicit THeldObject(const TObject* Obj) noexcept;
  ~THeldObject();
  THeldObject(const THeldObject&) = delete;
  THeldObject& operator=(const THeldObject&) = delete;
  bool Gone() const noexcept { return FObj == nullptr; }
  // A library call on the stack holds Obj.
  static bool Holds(const TObject* Obj) noexcept;

protected:
  const TObject* Held() const noexcept { return FObj; }

private:
  friend void ObjectGone(const TObject* Obj) noexcept;
  friend void FreeAfterCalls(TObject* Obj);
  static void ForgetHolds(const TObject* Obj) noexcept;
  const TObject* FObj;
};

template <class T>
class THeld : public THeldObject {
public:
  explicit THeld(T* Obj) noexcept : THeldObject(Obj) {}
  T* Get() const noexcept { return static_cast<T*>(const_cast<TObject*>(Held())); }
  T* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return !Gone(); }
};

// A library call that holds Obj while it runs (a grid's paint, a control's
// event, a dataset's operation): a delete of Obj meanwhile waits for the
// outermost call to end.
class THoldingCall {
public:
  explicit THoldingCall(const TObject* Obj) noexcept : FHeld(Obj) {}

private:
  TLibraryCall FCall;
  THeldObject FHeld;
};

// The destroying delete of the persistent classes (components, collection
// items, lists), any of which a handler may free under the call that raised
// it: frees Obj now, or, while a library call holds it, lets its collection
// or owner go of it now and frees it at the end of the outermost call. One
// already waiting waits on: its parent or owner freeing it again frees nothing.
void DeleteWhenLetGo(TObject* Obj);

// What the caller of a handler goes on with after it: the sender, and
// where there is one its grid, the grid's form and the dataset.
struct TEventHolds {
  TEventHolds(const TObject* ASender) noexcept : Sender(ASender) {}
  TEventHolds(const TObject* ASender, const TObject* AGrid, const TObject* AForm, const TObject* ADataSet) noexcept
      : Sender(ASender), Grid(AGrid), Form(AForm), DataSet(ADataSet)
  {
  }
  const TObject* Sender = nullptr;
  const TObject* Grid = nullptr;
  const TObject* Form = nullptr;
  const TObject* DataSet = nullptr;
};

// The one way the libraries raise a published event or call a handler: as
// a library call holding Holds until the outermost call ends, so that a
// delete of any of them meanwhile waits for that end. True while all of
// them are still there afterwards; the caller re-reads what else the
// handler may have changed.
template <class H, class... A>
bool RaiseEvent(const TEventHolds& Holds, const H& Handler, A&&... Args)
{
  if (!Handler)
    return true;
  const THeldObject Sender(Holds.Sender), Grid(Holds.Grid), Form(Holds.Form), DataSet(Holds.DataSet);
  {
    TLibraryCall Call;
    Handler(std::forward<A>(Args)...);
  }
  const auto Kept = [](const THeldObject& Held, const TObject* Obj) { return !Obj || !Held.Gone(); };
  return Kept(Sender, Holds.Sender) && Kept(Grid, Holds.Grid) && Kept(Form, Holds.Form) &&
         Kept(DataSet, Holds.DataSet);
}

// RaiseEvent for a handler that answers (a count, a verdict, a list): its
// answer goes to Answer; with no handler Answer is left as it is.
template <class R, class H, class... A>
bool RaiseEventAnswer(const TEventHolds& Holds, R& Answer, const H& Handler, A&&... Args)
{
  if (!Handler)
    return true;
  const std::function<void()> Call = [&] { Answer = Handler(std::forward<A>(Args)...); };
  return RaiseEvent(Holds, Call);
}
