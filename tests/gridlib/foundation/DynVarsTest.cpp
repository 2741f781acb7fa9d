// DynVarsTest.cpp: the named-value bag: lookups that never fail, adoption of
// the stand-by variable, change notices, and the text lines of the string bag.
#include "gridlib/foundation/DynVarsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the expected message from the library's own language constant, so the checks do not
// depend on its wording. The name goes in as the caller spelled it, which is why the tests pass
// "kept" and "a" and not the spelling already in the bag.
String DuplicateText(const String& Name)
{
  return Format(GridLibLanguageConsts()->DuplicateVarNameEh(), {Name});
}

// Runs Action and hands back the message of the Exception it raised. When nothing is raised the
// fixed text at the end is returned, so the caller's comparison fails with something readable.
// Objects of other types are not caught here.
template <class F>
String RaisedText(F&& Action)
{
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("(nothing raised)");
}

} // namespace

// Each row: what a user of the bag does, and what the bag looks like after.
TEST(DynVarsEh, LookupNeverFailsAndStandByVariableJoinsWhenWritten)
{
  TDynVarsEh Vars(nullptr);
  Integer Changes = 0;
  Vars.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &Vars);
    ++Changes;
  };
  Vars.CreateDynVar(QStringLiteral("Kept"), Variant(1));
  // Notices from creating Kept are dropped, so ChangesAfter counts from the first step. The bag
  // itself starts the steps with one member.
  Changes = 0;

  // Count and ChangesAfter are running totals after the step, not differences. The steps share one
  // bag, so inserting or reordering a row shifts the numbers of the rows below it.
  struct Step {
    const char* What;
    std::function<void()> Do;
    Integer Count;
    Integer ChangesAfter;
  };
  // Filled by the first step and used by the two after it, so it is declared outside the lambdas
  // that capture it by reference. The bag owns the object.
  TDynVarEh* HeldA = nullptr;
  const Step Steps[] = {
    {"reading a missing name hands out a variable of that name, unassigned",
     [&] {
       HeldA = Vars.DynVar(QStringLiteral("A"));
       EXPECT_EQ(HeldA->Name(), QStringLiteral("A"));
       EXPECT_TRUE(HeldA->Value().IsEmpty());
       EXPECT_TRUE(HeldA->IsNull());
       EXPECT_FALSE(Vars.VarExists(QStringLiteral("A")));
       EXPECT_EQ(HeldA->VarCollection(), nullptr);
     },
     1, 0},
    {"a second missing name gets the same stand-by object, renamed",
     [&] {
       // There is one stand-by object at a time, so a second miss renames the object a caller may
       // still hold from the first. That is why the next step's write creates B and not A.
       TDynVarEh* B = Vars.DynVar(QStringLiteral("B"));
       EXPECT_EQ(B, HeldA);
       EXPECT_EQ(HeldA->Name(), QStringLiteral("B"));
     },
     1, 0},
    {"writing through the object held from the first read adds B",
     [&] {
       // Adoption is the costly case for listeners: this single write takes the notices from 0 to
       // 2, while SetValue on a member adds one and SetAsString on a member adds none.
       HeldA->SetAsInteger(5);
       EXPECT_TRUE(Vars.VarExists(QStringLiteral("B")));
       EXPECT_FALSE(Vars.VarExists(QStringLiteral("A")));
       EXPECT_EQ(Vars.DynVar(QStringLiteral("b")), HeldA) << "found ignoring case";
       EXPECT_EQ(Vars.DynVar(QStringLiteral("b"))->AsInteger(), 5);
       // If the adopted object stayed on as the stand-by one, the next lookup of a missing name
       // would rename the member B.
       EXPECT_NE(Vars.DummyVar(), HeldA) << "a fresh stand-by variable replaces the adopted one";
     },
     2, 2},
    {"AsString writes without a change notice",
     [&] { Vars.DynVar(QStringLiteral("B"))->SetAsString(QStringLiteral("x")); }, 2, 2},
    {"AsString on a missing name still adopts it",
     [&] { Vars.DynVar(QStringLiteral("S"))->SetAsString(QStringLiteral("y")); }, 3, 3},
    {"Value writes with one notice",
     [&] { Vars.DynVar(QStringLiteral("Kept"))->SetValue(Variant(2)); }, 3, 4},
    {"Clear empties without a notice",
     [&] { Vars.DynVar(QStringLiteral("Kept"))->Clear(); }, 3, 4},
    {"creating a name that exists in another case raises and adds nothing",
     [&] {
       EXPECT_EQ(RaisedText([&] { Vars.CreateDynVar(QStringLiteral("kept"), Variant(3)); }),
                 DuplicateText(QStringLiteral("kept")));
     },
     3, 4},
    {"renaming onto another member's name raises",
     [&] {
       EXPECT_EQ(RaisedText([&] { Vars.DynVar(QStringLiteral("S"))->SetName(QStringLiteral("B")); }),
                 DuplicateText(QStringLiteral("B")));
       // The refused rename must leave the old name in place, and the totals stay at 3 members and
       // 4 notices.
       EXPECT_TRUE(Vars.VarExists(QStringLiteral("S")));
     },
     3, 4},
    {"deleting a missing name does nothing; deleting a member frees it",
     [&] {
       Vars.DeleteDynVar(QStringLiteral("nope"));
       // S leaves the bag: members go from 3 to 2 and notices from 4 to 5. The missing name before
       // it contributes to neither number.
       Vars.DeleteDynVar(QStringLiteral("S"));
     },
     2, 5},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do();
    EXPECT_EQ(Vars.Count(), S.Count);
    EXPECT_EQ(Changes, S.ChangesAfter);
  }
}

TEST(DynVarsEh, TypedReadsOfEmptyValues)
{
  TDynVarsEh Vars(nullptr);
  // An AsInteger of -1 is a marker for "the read must throw", so a negative number cannot be used
  // as an expected value here. Name also becomes the variable's name and therefore has to differ
  // from row to row.
  struct Case { const char* Name; Variant Value; bool IsNull; Integer AsInteger; };
  const Case Cases[] = {
    {"unassigned", Variant(), true, 0},
    {"null", Null, true, 0},
    {"empty text", Variant(QString()), false, -1},
    {"zero", Variant(0), false, 0},
    {"text number", Variant(QStringLiteral("42")), false, 42},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDynVarEh* V = Vars.CreateDynVar(QString::fromLatin1(C.Name), C.Value);
    EXPECT_EQ(V->IsNull(), C.IsNull);
    if (C.AsInteger >= 0)
      EXPECT_EQ(V->AsInteger(), C.AsInteger);
    else
      EXPECT_THROW(V->AsInteger(), Exception) << "an empty text is no number";
    // Unassigned and Null read alike through the typed getters: false, zero, a null pointer and an
    // empty string, without an exception.
    if (C.IsNull) {
      EXPECT_FALSE(V->AsBoolean());
      EXPECT_EQ(V->AsFloat(), 0.0);
      EXPECT_EQ(V->AsRefObject(), nullptr);
      EXPECT_EQ(V->AsString(), QString());
    }
  }
}

TEST(DynVarsEh, ObjectReferencesKeepTheirFullAddress)
{
  TDynVarsEh Vars(nullptr);
  auto Obj = std::make_unique<TPersistent>();
  // The reference is compared as a pointer. Had it gone through a 32-bit integer, a 64-bit address
  // would lose its upper half and the comparison would fail.
  Vars.CreateDynVar(QStringLiteral("Form"), Obj.get());
  EXPECT_EQ(Vars.DynVar(QStringLiteral("Form"))->AsRefObject(), Obj.get());
  // Other is not in the bag yet, so the reference is written through the stand-by variable, which
  // then joins under that name.
  Vars.DynVar(QStringLiteral("Other"))->SetAsRefObject(Obj.get());
  EXPECT_EQ(Vars.FindDynVar(QStringLiteral("Other"))->AsRefObject(), Obj.get());
}

TEST(DynVarsEh, CopiesComparisonsAndMoves)
{
  TDynVarsEh A(nullptr), B(nullptr);
  A.CreateDynVar(QStringLiteral("x"), Variant(1));
  A.CreateDynVar(QStringLiteral("y"), Variant(QStringLiteral("t")));
  B.Assign(&A);
  EXPECT_TRUE(B.IsEqual(&A));
  // Only the copy changes. A must keep "t" in y, because AssignValues further down expects to find
  // it there.
  B.DynVar(QStringLiteral("y"))->SetValue(Variant(QStringLiteral("u")));
  EXPECT_FALSE(B.IsEqual(&A));
  B.DynVar(QStringLiteral("y"))->SetValue(Variant(2));
  EXPECT_FALSE(B.IsEqual(&A)) << "another Variant type is another value";

  TDynVarsEh C(nullptr);
  C.CreateDynVar(QStringLiteral("Y"), Variant(0));
  // Namesakes are matched ignoring case: C's Y receives the value "t" and the spelling "y" from A,
  // while x finds no partner in C and is not added.
  C.AssignValues(&A);
  EXPECT_EQ(C.Count(), 1) << "names without a namesake are ignored";
  EXPECT_EQ(C.Items(0)->AsString(), QStringLiteral("t"));
  EXPECT_EQ(C.Items(0)->Name(), QStringLiteral("y")) << "the namesake takes the name too";

  TDynVarEh* X = A.FindDynVar(QStringLiteral("x"));
  // Adding a variable that belongs to another bag moves it: it leaves A and C becomes its
  // collection. RemoveDynVar then detaches it without freeing it, so the test has to delete it.
  C.AddDynVar(X);
  EXPECT_EQ(X->VarCollection(), &C);
  EXPECT_FALSE(A.VarExists(QStringLiteral("x")));
  C.RemoveDynVar(X);
  EXPECT_EQ(X->VarCollection(), nullptr);
  delete X;

  TDynVarsEh D(nullptr);
  D.CreateDynVar(QStringLiteral("y"), Variant(9));
  TDynVarEh* Y = D.Items(0);
  // The refusal comes before the variable leaves its old bag, so D still owns Y and frees it.
  EXPECT_THROW(C.AddDynVar(Y), Exception) << "C has a y already";
  EXPECT_EQ(Y->VarCollection(), &D);
}

TEST(DynVarsEh, DisplayNames)
{
  TDynVarsEh Vars(nullptr);
  struct Case { const char* Name; Variant Value; const char* Shown; };
  // IsNull is true for both unassigned and Null, but the display text tells them apart. An empty
  // name gets a placeholder, so the text does not begin with a bare equals sign.
  const Case Cases[] = {
    {"a", Variant(), "a=(Empty)"},
    {"b", Null, "b=(Null)"},
    {"c", Variant(12), "c=12"},
    {"", Variant(1), "(EmptyName)=1"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Shown);
    EXPECT_EQ(Vars.CreateDynVar(QString::fromLatin1(C.Name), C.Value)->DisplayName(), QString::fromLatin1(C.Shown));
  }
}

// The string flavour: text lines in and out.
TEST(StringVarsEh, TextLines)
{
  // Vars lists the expected names and values in order. Out can differ from In: line breaks of each
  // kind come back as CR LF, and the last line gets one too, so "A=1\nB=2\rC=3" returns with three
  // CR LF pairs.
  struct Case { const char* What; const char* In; std::vector<std::pair<const char*, const char*>> Vars; const char* Out; };
  const Case Cases[] = {
    {"empty text", "", {}, ""},
    {"two lines ended by CR LF", "A=1\r\nB=x\r\n", {{"A", "1"}, {"B", "x"}}, "A=1\r\nB=x\r\n"},
    {"LF and CR breaks, no last break", "A=1\nB=2\rC=3", {{"A", "1"}, {"B", "2"}, {"C", "3"}},
     "A=1\r\nB=2\r\nC=3\r\n"},
    {"only the first = separates", "F=a=b", {{"F", "a=b"}}, "F=a=b\r\n"},
    {"a line without = has an empty name and value", "lonely", {{"", ""}}, "=\r\n"},
    {"an empty value", "E=", {{"E", ""}}, "E=\r\n"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TStringVarsEh Vars(nullptr);
    Vars.SetFromTextString(QString::fromLatin1(C.In));
    // Stops the case on a wrong count, since the loop below indexes the expected list by the bag's
    // count.
    ASSERT_EQ(Vars.Count(), Integer(C.Vars.size()));
    for (Integer I = 0; I < Vars.Count(); ++I) {
      EXPECT_EQ(Vars.Items(I)->Name(), QString::fromLatin1(C.Vars[std::size_t(I)].first));
      EXPECT_EQ(Vars.Items(I)->Value(), QString::fromLatin1(C.Vars[std::size_t(I)].second));
    }
    EXPECT_EQ(Vars.GetAsTextString(), QString::fromLatin1(C.Out));
  }
}

TEST(StringVarsEh, DuplicateLinesKeepWhatCameBeforeAndCloseTheUpdate)
{
  TStringVarsEh Vars(nullptr);
  Integer Changes = 0;
  Vars.OnChange = [&](TObject*) { ++Changes; };
  // A and B are added, then "a" collides with A ignoring case and the call raises before it
  // reaches C. Two variables remain, and the update count is back at zero although the call ended
  // in an exception.
  EXPECT_EQ(RaisedText([&] { Vars.SetFromTextString(QStringLiteral("A=1\r\nB=2\r\na=3\r\nC=4")); }),
            DuplicateText(QStringLiteral("a")));
  EXPECT_EQ(Vars.Count(), 2);
  EXPECT_EQ(Vars.UpdateCount(), 0);
  EXPECT_EQ(Changes, 1) << "one notice when the bracket closes";
  // Both lines get an empty name, so the second one is the duplicate. The count of 1 afterwards
  // shows that A and B from the earlier call were cleared before the new lines were read.
  EXPECT_THROW(Vars.SetFromTextString(QStringLiteral("x\r\ny")), Exception) << "two lines without =";
  EXPECT_EQ(Vars.Count(), 1);
}

TEST(StringVarsEh, StrOfAMissingNameRaises)
{
  TStringVarsEh Vars(nullptr);
  Vars.CreateDynVar(QStringLiteral("Here"), QStringLiteral("1"));
  // Unlike DynVar, which hands out a stand-by variable, Str and SetStr work on existing names
  // alone; case is still ignored, so "here" reaches Here.
  Vars.SetStr(QStringLiteral("here"), QStringLiteral("2"));
  EXPECT_EQ(Vars.Str(QStringLiteral("HERE")), QStringLiteral("2"));
  const String Expected = QStringLiteral("A Variable named 'Gone' doesn't exist in the Collection 'TStringVarsEh'");
  EXPECT_EQ(RaisedText([&] { Vars.Str(QStringLiteral("Gone")); }), Expected);
  EXPECT_EQ(RaisedText([&] { Vars.SetStr(QStringLiteral("Gone"), QStringLiteral("x")); }), Expected);
  EXPECT_EQ(Vars.Count(), 1) << "writing does not create";
}

// A stand-by variable is of the bag's own item class; one made aside for the
// bag is refused when written, and the bag stays as it was.
TEST(DynVarsEh, StandByVariablesOfTheItemClass)
{
  TDynVarsEh Vars(nullptr);
  TStringVarsEh Strs(nullptr);
  EXPECT_NE(dynamic_cast<TDynVarEh*>(Vars.DummyVar()), nullptr);
  EXPECT_NE(dynamic_cast<TStringVarEh*>(Strs.DummyVar()), nullptr);

  // The bag does not own this object, hence the unique_ptr. It was made for Vars but is not the
  // one Vars returns from DummyVar, which is what the refusals below depend on.
  std::unique_ptr<TCustomDynVarEh> Aside(TCustomDynVarEh::CreateAsDummy(&Vars));
  auto* Var = dynamic_cast<TDynVarEh*>(Aside.get());
  ASSERT_NE(Var, nullptr);
  EXPECT_TRUE(Var->IsDummy());
  EXPECT_EQ(Var->VarCollection(), nullptr);
  const String Refused = QStringLiteral("DummyVar must be same as collection DummyVar");
  EXPECT_EQ(RaisedText([&] { Var->SetName(QStringLiteral("Код")); }), Refused);
  // The check runs before the new name is stored, so a refused variable keeps its empty name and
  // can still be recognised as a stand-by one.
  EXPECT_EQ(Var->Name(), String());
  EXPECT_EQ(RaisedText([&] { Var->SetValue(5); }), Refused);
  EXPECT_EQ(Vars.Count(), 0);
  EXPECT_TRUE(Var->IsDummy());
}
