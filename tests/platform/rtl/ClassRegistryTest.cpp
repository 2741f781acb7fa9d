// ClassRegistryTest.cpp: registrations that wait (DeferRegistration) run
// before the registry answers anything they may hold, and not before.
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Checks that queued registrations stay queued while the registry can answer without them, and run
// as soon as a question may depend on them. The first test queues one registration at a time and
// asks in a different way for each; the second queues three and records the order they ran in. The
// registry is shared by the whole program and the tests take nothing back out, so each case needs
// a type that nothing has registered yet.
enum TWaitKind { wkOne, wkTwo };

// One class and one enumeration for each way of asking, each registered
// by a registration of its own that waits.
#define WAITING_CLASS(N)                                                                  \
  class TWaiting##N : public TComponent {                                                 \
    VELMORA_CLASS(TWaiting##N)                                                            \
  public:                                                                                 \
    using TComponent::TComponent;                                                         \
    TWaitKind Kind() const { return FKind; }                                              \
    void SetKind(TWaitKind Value) { FKind = Value; }                                      \
                                                                                          \
  private:                                                                                \
    TWaitKind FKind = wkOne;                                                              \
  };                                                                                      \
  void RegisterWaiting##N()                                                               \
  {                                                                                       \
    RegisterClassInfo<TWaiting##N, TComponent>("TWaiting" #N).Property("Kind", &TWaiting##N::Kind, \
                                                                        &TWaiting##N::SetKind, wkOne); \
  }

// Each line yields a class and a matching RegisterWaiting function; the class stays unknown to the
// registry until that function runs.
WAITING_CLASS(1)
WAITING_CLASS(2)
WAITING_CLASS(3)
WAITING_CLASS(4)
WAITING_CLASS(5)
#undef WAITING_CLASS

enum TLateKind { lkFirst, lkSecond };
void RegisterLateKind() { RegisterEnum<TLateKind>("TLateKind", {"lkFirst", "lkSecond"}); }

}  // namespace

TEST(ClassRegistry, WaitingRegistrationsRunWhenTheRegistryIsAskedForWhatTheyHold)
{
  // These run at once, not deferred: the waiting classes need their parent TComponent and the type
  // of their Kind property to be known.
  RegisterRtlClasses();
  RegisterEnum<TWaitKind>("TWaitKind", {"wkOne", "wkTwo"});
  struct TCase {
    const char* Asking;
    void (*Register)();
    std::function<bool()> Ask;   // true when the answer is the whole one
  };
  // Each Ask must fail if the waiting registration has not run. The first also asks in lower case,
  // so names match regardless of case. The last finds no handler either way, so it reads
  // Registered after the lookup to see that the lookup ran the queue.
  const std::vector<TCase> Cases = {
    {"a class by a name not found yet", RegisterWaiting1,
     [] { return GetClass(QStringLiteral("twaiting1")) == TWaiting1::StaticClass(); }},
    {"the properties of a class not registered yet", RegisterWaiting2,
     [] { return TWaiting2::StaticClass()->FindProperty(QStringLiteral("Kind")) != nullptr; }},
    {"the ancestry of a class not registered yet", RegisterWaiting3,
     [] {
       return TWaiting3::StaticClass()->InheritsFrom(TComponent::StaticClass()) &&
              TWaiting3::StaticClass()->ParentClass() == TComponent::StaticClass();
     }},
    {"every class", RegisterWaiting4,
     [] {
       const std::vector<TClass> All = RegisteredClasses();
       return std::find(All.begin(), All.end(), TWaiting4::StaticClass()) != All.end();
     }},
    {"an enumeration not registered yet", RegisterLateKind,
     [] { return GetEnumName(EnumInfoOf<TLateKind>(), lkSecond) == QStringLiteral("lkSecond"); }},
    {"a handler of a class not registered yet", RegisterWaiting5,
     [] { return TWaiting5::StaticClass()->FindHandler(QStringLiteral("None")) == nullptr &&
                 TWaiting5::StaticClass()->Registered; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Asking);
    DeferRegistration(C.Register);
    // What was registered before is answered without them.
    EXPECT_EQ(GetClass(QStringLiteral("TComponent")), TComponent::StaticClass());
    EXPECT_NE(TComponent::StaticClass()->FindProperty(QStringLiteral("Name")), nullptr);
    // Still pending here proves that the two lookups above, both on a registered class, did not
    // touch the queue.
    EXPECT_TRUE(RegistrationsPending());
    EXPECT_TRUE(C.Ask());
    // The question alone must have emptied the queue; nothing here completes it by hand.
    EXPECT_FALSE(RegistrationsPending());
  }
}

TEST(ClassRegistry, WaitingRegistrationsRunOnceInTheirOrder)
{
  // Static, so the lambdas below can reach them without capturing anything.
  static std::vector<int> Ran;
  static TClass SeenByTheSecond = nullptr;
  // Statics outlive the test, so a repeated run in one process would otherwise start with the old
  // entries.
  Ran.clear();
  DeferRegistration([] { Ran.push_back(1); });
  DeferRegistration([] {
    Ran.push_back(2);
    // Asked from inside a waiting registration, the registry answers as it
    // would have with everything registered at once: the third has not run.
    SeenByTheSecond = GetClass(QStringLiteral("TWaitingNever"));
  });
  DeferRegistration([] { Ran.push_back(3); });
  // An unknown name may belong to a waiting registration, so this lookup runs all three. The
  // second one asks the registry again while the queue is being worked off, which must neither
  // restart it nor run the third early.
  EXPECT_EQ(GetClass(QStringLiteral("TWaitingNever")), nullptr);
  EXPECT_EQ(Ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SeenByTheSecond, nullptr);
  // The queue is already empty, so this must run nothing a second time.
  CompletePendingRegistrations();
  EXPECT_EQ(GetClass(QStringLiteral("TWaitingNever")), nullptr);
  EXPECT_EQ(Ran, (std::vector<int>{1, 2, 3}));
}
