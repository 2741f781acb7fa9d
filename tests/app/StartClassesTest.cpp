// StartClassesTest.cpp: what the client registers before its login shows is
// whole without what it registers once idle. A later registration that
// changed a class or an enumeration the first windows read would reach them
// after they were read. Runs in a process of its own: nothing may be
// registered before.
#include "app/Project1.h"
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// What a description may read of a class: its ancestry, its members with
// their kinds and defaults, and the names of their enumerations. Read from
// the fields, not through the registry's questions, which would run the
// waiting registrations; an enumeration not registered yet runs them too,
// which the test sees.
QString Print(TClass C)
{
  QString Text = C->Name + QStringLiteral(" < ") + (C->Parent ? C->Parent->Name : QStringLiteral("-"));
  for (TClass A = C->Parent; A; A = A->Parent)
    if (!A->Registered)
      Text += QStringLiteral(" [ancestor %1 not registered]").arg(A->Name);
  for (const TPropInfo& P : C->OwnProps) {
    Text += QStringLiteral("\n  %1 %2 %3 %4 %5").arg(P.Name).arg(int(P.Kind)).arg(P.TypeName).arg(P.OrdDefault).arg(P.StrDefault);
    if (P.EnumType)
      Text += QStringLiteral(" {") + P.EnumType()->Names.join(u',') + u'}';
  }
  for (const THandlerInfo& H : C->OwnHandlers)
    Text += QStringLiteral("\n  handler ") + H.Name;
  Text += QStringLiteral("\n  kept ") + C->KeptInherited.join(u',');
  return Text;
}

}  // namespace

TEST(StartClasses, TheRegistrationsMadeOnceIdleChangeNothingTheFirstWindowsRead)
{
  ASSERT_LE(typinfo_detail::ClassesRegisteredSoFar().size(), 1u) << "needs a process where nothing is registered";
  RegisterStartClasses();
  ASSERT_TRUE(RegistrationsPending());
  std::map<TClass, QString> First;
  for (TClass C : typinfo_detail::ClassesRegisteredSoFar()) {
    First[C] = Print(C);
    EXPECT_FALSE(First[C].contains(QStringLiteral("not registered"))) << qPrintable(First[C]);
    ASSERT_TRUE(RegistrationsPending()) << "an enumeration of " << qPrintable(C->Name)
                                        << " is registered only once the client is idle";
  }
  // The main window, the data module and the login are among them.
  for (const char* Name : {"TForm1", "TDataModule6", "TForm23", "TADOQuery", "TIntegerField", "TLabel"})
    EXPECT_TRUE(std::any_of(First.begin(), First.end(), [&](const auto& E) { return E.first->Name == QLatin1String(Name); }))
      << Name;
  CompletePendingRegistrations();
  EXPECT_GT(typinfo_detail::ClassesRegisteredSoFar().size(), First.size());
  for (const auto& [C, Text] : First)
    EXPECT_EQ(Print(C), Text) << "changed by a registration made once idle";
}
