// HeldObjectsTest.cpp: calls of the libraries on two threads, as when a
// report is made in the background while the window goes on.
#include "platform/rtl/Classes.h"
#include "platform/rtl/HeldObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

class TCounted : public TObject {
public:
  explicit TCounted(std::atomic<int>& Freed) : FFreed(Freed) {}
  ~TCounted() override { ++FFreed; }

private:
  std::atomic<int>& FFreed;
};

// A call on one thread defers that thread's frees to its own end, holds
// only there, and is no call of the other's; both threads at work at once
// leave each other's holds whole.
TEST(HeldObjects, EachThreadHasItsOwnCallsHoldsAndFrees)
{
  std::atomic<int> Freed = 0;
  std::atomic<bool> WorkerInCall = false, MainLooked = false;
  bool RunningSeenByMain = true;
  std::thread Worker([&] {
    TLibraryCall Call;
    auto* Mine = new TCounted(Freed);
    THeld<TCounted> Held(Mine);
    FreeAfterCalls(Mine);
    EXPECT_TRUE(Held.Gone());
    EXPECT_EQ(Freed, 0);
    WorkerInCall = true;
    while (!MainLooked)
      std::this_thread::yield();
  });
  while (!WorkerInCall)
    std::this_thread::yield();
  RunningSeenByMain = TLibraryCall::Running();
  // Freed now: no call of this thread runs.
  auto* Other = new TCounted(Freed);
  FreeAfterCalls(Other);
  EXPECT_EQ(Freed, 1);
  MainLooked = true;
  Worker.join();
  EXPECT_FALSE(RunningSeenByMain);
  EXPECT_EQ(Freed, 2);

  // Many holds made and let go on both threads at once.
  std::atomic<bool> Go = false;
  const auto Churn = [&] {
    while (!Go)
      std::this_thread::yield();
    for (int I = 0; I < 20000; ++I) {
      TLibraryCall Call;
      TCounted Obj(Freed);
      THeld<TCounted> A(&Obj), B(&Obj);
      ObjectGone(&Obj);
      EXPECT_TRUE(A.Gone() && B.Gone());
    }
  };
  std::thread T1(Churn), T2(Churn);
  Go = true;
  T1.join();
  T2.join();
}

} // namespace

namespace {

int ComponentsFreed = 0;
class TCountedComponent : public TComponent {
public:
  using TComponent::TComponent;
  ~TCountedComponent() override { ++ComponentsFreed; }
};

}   // namespace

// Any persistent object a call holds waits when deleted plainly: its owner
// lets go of it at once, and its owner's own free meanwhile, or a second
// delete, frees it no earlier and no twice.
TEST(HeldObjects, AHeldComponentDeletedWaitsOnceForTheCallsEnd)
{
  struct TCase {
    const char* Name;
    bool OwnerFreedMeanwhile;
    bool DeletedTwice;
  };
  for (const TCase C : {TCase{"alone", false, false}, TCase{"its owner freed meanwhile", true, false},
                        TCase{"deleted twice", false, true}}) {
    SCOPED_TRACE(C.Name);
    ComponentsFreed = 0;
    auto* Owner = new TComponent(nullptr);
    auto* Held = new TCountedComponent(Owner);
    {
      const TEventHolds Holds(Held);
      bool Kept = true;
      const std::function<void()> Handler = [&] {
        delete Held;
        EXPECT_EQ(ComponentsFreed, 0);
        EXPECT_EQ(Owner->ComponentCount(), 0);
        if (C.OwnerFreedMeanwhile) {
          delete Owner;
          Owner = nullptr;
        }
        if (C.DeletedTwice)
          delete Held;
        EXPECT_EQ(ComponentsFreed, 0);
      };
      {
        TLibraryCall Outer;
        Kept = RaiseEvent(Holds, Handler);
        EXPECT_FALSE(Kept);
        EXPECT_EQ(ComponentsFreed, 0);
      }
      EXPECT_EQ(ComponentsFreed, 1);
    }
    delete Owner;
    EXPECT_EQ(ComponentsFreed, 1);
  }
}
