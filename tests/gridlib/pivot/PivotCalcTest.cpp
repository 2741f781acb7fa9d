// PivotCalcTest.cpp: the aggregate calculators against values computed here,
// and the key value states.
#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Every value goes through one calculator in order, Nulls included, and the result is read once at
// the end. This is the plain path that AggregateMerged is held against.
Variant Aggregate(TPivotValueTypeEh Kind, const std::vector<Variant>& Values)
{
  auto C = CreatePivotCalculatorEh(Kind, QStringLiteral("v"));
  for (const Variant& V : Values)
    C->AggrValue(V);
  return C->FinalizeAggregation();
}

// The same values fed to two calculators and merged: a group made from its
// members must equal the group fed row by row.
Variant AggregateMerged(TPivotValueTypeEh Kind, const std::vector<Variant>& Values)
{
  auto Total = CreatePivotCalculatorEh(Kind, QStringLiteral("v"));
  auto Part = CreatePivotCalculatorEh(Kind, QStringLiteral("v"));
  // Values are gathered in Part three at a time and then moved into Total. Nine values make three
  // merges in the loop and a last one of a freshly reset Part, so merging an empty calculator must
  // change nothing. One or two values reach Total only through the last merge.
  for (size_t I = 0; I < Values.size(); ++I) {
    Part->AggrValue(Values[I]);
    if (I % 3 == 2) {
      Total->MergeAggregation(*Part);
      // Without the reset the next merge would add the earlier values to Total a second time.
      Part->ResetAggrHolder();
    }
  }
  Total->MergeAggregation(*Part);
  return Total->FinalizeAggregation();
}

// Deduction is taken off the number of values to give the divisor: 1 for the sample forms, 0 for
// the population forms. X must hold more values than Deduction, or the division is by zero or a
// negative number.
double SampleVariance(const std::vector<double>& X, int Deduction)
{
  double Mean = 0;
  for (double V : X)
    Mean += V;
  Mean /= double(X.size());
  double S = 0;
  for (double V : X)
    S += (V - Mean) * (V - Mean);
  return S / double(int(X.size()) - Deduction);
}

} // namespace

TEST(PivotCalculators, KindsAgainstValuesComputedHere)
{
  const std::vector<double> Sample = {2, 4, 4, 4, 5, 5, 7, 9};
  std::vector<Variant> SampleV;
  for (double D : Sample)
    SampleV.push_back(Integer(D));
  // The Null goes only into the calculators' input, while the expected figures come from Sample
  // without it. A calculator that counted the Null would divide by a wrong number and fail.
  SampleV.insert(SampleV.begin() + 3, Null);
  struct Case {
    const char* Name;
    TPivotValueTypeEh Kind;
    std::vector<Variant> Values;
    std::optional<double> Expected;   // nullopt: Null
  };
  const Case Cases[] = {
    {"sum", svtSumEh, {1, Null, 2}, 3},
    {"sum of Nulls", svtSumEh, {Null, Null}, std::nullopt},
    {"sum of floats", svtSumEh, {1.5, 2.25}, 3.75},
    {"count", svtCountEh, {1, Null, 2}, 2},
    {"count of Nulls", svtCountEh, {Null}, std::nullopt},
    {"average", svtAvgEh, {2, Null, 4}, 3.0},
    {"average of ints is fractional", svtAvgEh, {1, 2}, 1.5},
    {"average of Nulls", svtAvgEh, {Null}, std::nullopt},
    {"max", svtMaxEh, {3, Null, 7, 5}, 7},
    {"min", svtMinEh, {3, Null, -7, 5}, -7},
    {"count distinct", svtCountDistinctEh, {"a", "A", "a", Null, ""}, 2},
    {"count distinct numbers", svtCountDistinctEh, {1, 2, 2, 3, Null}, 3},
    {"product", svtProductEh, {2, Null, 3, 4}, 24},
    {"stdev (sample)", svtStDevEh, SampleV, std::sqrt(SampleVariance(Sample, 1))},
    {"stdevp (population)", svtStDevpEh, SampleV, std::sqrt(SampleVariance(Sample, 0))},
    {"var (sample)", svtVarEh, SampleV, SampleVariance(Sample, 1)},
    {"varp (population)", svtVarpEh, SampleV, SampleVariance(Sample, 0)},
    {"stdev of one value has no divisor", svtStDevEh, {7}, std::nullopt},
    {"stdevp of one value", svtStDevpEh, {7}, 0},
    {"var of Nulls", svtVarEh, {Null, Null}, std::nullopt},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case runs twice, fed row by row and merged from parts, and both results must meet the
    // same expectation.
    for (const Variant& R : {Aggregate(C.Kind, C.Values), AggregateMerged(C.Kind, C.Values)}) {
      if (!C.Expected) {
        EXPECT_TRUE(R.IsNull()) << VarToStr(R).toStdString();
        continue;
      }
      ASSERT_FALSE(R.IsNull());
      // The tolerance leaves room for rounding, since merged parts add up in another order than
      // single rows.
      EXPECT_NEAR(R.AsDouble(), *C.Expected, 1e-9);
    }
  }
  // Fixed figures, so that a mistake in SampleVariance can't hide one in the calculator. The mean
  // is 5 and the squared differences add up to 32; 32 / 7 is 4.571 and its root 2.138.
  EXPECT_NEAR(Aggregate(svtStDevEh, SampleV).AsDouble(), 2.138, 1e-3);
  EXPECT_NEAR(Aggregate(svtVarEh, SampleV).AsDouble(), 4.571, 1e-3);
}

// Sums and means of integers exact, as the server's (a sum of integers is
// 64-bit, a mean a decimal); of floats floats.
TEST(PivotCalculators, TypesFollowTheValues)
{
  EXPECT_EQ(VarType(Aggregate(svtSumEh, {1, 2})), varInt64);
  EXPECT_EQ(VarType(Aggregate(svtCountEh, {"x", "y"})), varInteger);
  EXPECT_EQ(VarType(Aggregate(svtAvgEh, {1, 2})), varFMTBcd);
  EXPECT_EQ(VarType(Aggregate(svtAvgEh, {1.5, 2.0})), varDouble);
  EXPECT_EQ(Aggregate(svtMaxEh, {"b", "a"}).AsString(), QStringLiteral("b"));
}

TEST(PivotCalculators, CustomKindIsRefusedByName)
{
  try {
    // The second argument is the name expected back in the message, so the user can tell which
    // value was refused.
    CreatePivotCalculatorEh(svtCustomEh, QStringLiteral("Выручка"));
    FAIL() << "a custom kind has no calculator";
  } catch (const EPivotDefinitionErrorEh& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Выручка")));
  }
}

TEST(PivotCalculators, StatisticsLabelsNameTheirDivisor)
{
  // The "unbiased" labels belong to the kinds dividing by n - 1, the "biased" ones to those
  // dividing by n. Swapping a pair would mislabel figures without changing them.
  EXPECT_EQ(PivotValueTypeDisplayNameEh(svtStDevEh), QStringLiteral("Несмещенное отклонение"));
  EXPECT_EQ(PivotValueTypeDisplayNameEh(svtStDevpEh), QStringLiteral("Смещенное отклонение"));
  EXPECT_EQ(PivotValueTypeDisplayNameEh(svtVarEh), QStringLiteral("Несмещенная дисперсия"));
  EXPECT_EQ(PivotValueTypeDisplayNameEh(svtVarpEh), QStringLiteral("Смещенная дисперсия"));
}

// ---------------------------------------------------------------------------
// Key value states.

namespace {

// Builds a table with the single column k and one record per value, in the order given; tests rely
// on that order when they check record indexes. Only the text column gets a size. The caller owns
// the table and must keep it while it is in use.
std::unique_ptr<TPivotMemTableEh> OneColumnTable(TFieldType Type, const std::vector<Variant>& Values)
{
  auto T = std::make_unique<TPivotMemTableEh>(nullptr);
  T->CreateStruct({{QStringLiteral("k"), Type, Type == ftWideString ? 20 : 0, String()}});
  for (const Variant& V : Values)
    T->AppendValues({V});
  return T;
}

} // namespace

TEST(PivotKeyValueStates, DistinctSortedNullFirstAndRecordIndexes)
{
  for (TFieldType Type : {ftInteger, ftWideString, ftFloat}) {
    SCOPED_TRACE(int(Type));
    // Maps 1, 2 and 3 to values that sort the same way in each type, such as k1, k2, k3 or 1.5,
    // 2.5, 3.5, so one set of expectations serves all three.
    auto Val = [&](int I) -> Variant {
      if (Type == ftWideString)
        return QStringLiteral("k%1").arg(I);
      if (Type == ftFloat)
        return double(I) + 0.5;
      return I;
    };
    auto T = OneColumnTable(Type, {Val(3), Null, Val(1), Val(3), Val(2), Null});
    TPivotKeyValueStatesEh S(nullptr);
    S.UpdateData(T.get(), QStringLiteral("k"));
    ASSERT_EQ(S.Count(), 4);
    EXPECT_TRUE(S.GetItem(0)->KeyValue().IsNull());
    for (Integer I = 1; I < 4; ++I)
      EXPECT_TRUE(VarSameValue(S.GetItem(I)->KeyValue(), Val(I)));
    // One entry per record, giving the position of its key in the sorted list Null, 1, 2, 3. The
    // first record holds 3 and gets 3; both Null records get 0.
    EXPECT_EQ(S.RecordKeyIndexes(), (std::vector<Integer>{3, 0, 1, 3, 2, 0}));
  }
}

TEST(PivotKeyValueStates, ReloadKeepsFlagsOfKeysThatRemain)
{
  auto T = OneColumnTable(ftInteger, {1, 2, 3});
  TPivotKeyValueStatesEh S(nullptr);
  S.UpdateData(T.get(), QStringLiteral("k"));
  S.GetItem(1)->SetVisible(false);   // 2
  S.GetItem(2)->SetVisible(false);   // 3
  S.GetItem(2)->SetExpanded(false);
  EXPECT_TRUE(S.HaveHiddenKeys());
  // Key 3 moves from index 2 to index 1, so flags kept by position instead of by key would show up
  // here. Key 2 goes, and its hidden flag with it.
  auto T2 = OneColumnTable(ftInteger, {3, 4, Null});
  S.UpdateData(T2.get(), QStringLiteral("k"));
  ASSERT_EQ(S.Count(), 3);
  EXPECT_TRUE(S.GetItem(0)->KeyValue().IsNull());
  EXPECT_TRUE(S.GetItem(0)->Visible());
  EXPECT_EQ(S.GetItem(1)->KeyValue().AsInteger(), 3);
  EXPECT_FALSE(S.GetItem(1)->Visible());
  EXPECT_FALSE(S.GetItem(1)->Expanded());
  EXPECT_TRUE(S.GetItem(2)->Visible());   // a new key shows
  EXPECT_TRUE(S.HaveHiddenKeys());
  S.GetItem(1)->SetVisible(true);
  EXPECT_FALSE(S.HaveHiddenKeys());
}

TEST(PivotKeyValueStates, BinarySearchFindsEveryKeyNullAndUnassignedIncluded)
{
  auto T = OneColumnTable(ftWideString, {"в", Null, "а", "д", "б"});
  TPivotKeyValueStatesEh S(nullptr);
  S.UpdateData(T.get(), QStringLiteral("k"));
  ASSERT_EQ(S.Count(), 5);
  for (Integer I = 0; I < S.Count(); ++I)
    EXPECT_EQ(S.BinarySearch(S.GetItem(I)->KeyValue()), I);
  EXPECT_EQ(S.BinarySearch("я"), -1);
  EXPECT_EQ(S.GetItemByKeyValue(Null), S.GetItem(0));
  // Null is a key of this table and is found, but Unassigned is a different value and must not
  // match it.
  EXPECT_EQ(S.GetItemByKeyValue(Unassigned), nullptr);
  TPivotKeyValueStatesEh Empty(nullptr);
  EXPECT_EQ(Empty.BinarySearch(1), -1);
}

TEST(PivotKeyValueStates, MixedKindsHaveATotalOrder)
{
  std::vector<Variant> K = {"b", 2, Null, "a", 1.5, Unassigned, "10", 1, Variant(EncodeDate(2024, 1, 1))};
  // std::sort needs a consistent strict ordering from its comparison; with numbers, texts and a
  // date mixed, a contradiction between kinds would make the sort itself undefined.
  std::sort(K.begin(), K.end(), [](const Variant& A, const Variant& B) { return ComparePivotKeyValuesEh(A, B) < 0; });
  EXPECT_TRUE(K.front().IsNull());
  EXPECT_TRUE(K.back().IsEmpty());
  // Neighbours are compared both ways round: no two of these keys may count as equal, and swapping
  // the arguments must flip the sign.
  for (size_t I = 1; I < K.size(); ++I) {
    EXPECT_LT(ComparePivotKeyValuesEh(K[I - 1], K[I]), 0) << I;
    EXPECT_GT(ComparePivotKeyValuesEh(K[I], K[I - 1]), 0) << I;
  }
}

TEST(PivotKeyValueStates, UpdateStateFromSortedListCopiesFlags)
{
  auto T = OneColumnTable(ftInteger, {1, 2, 3, 4});
  TPivotKeyValueStatesEh S(nullptr);
  S.UpdateData(T.get(), QStringLiteral("k"));
  std::vector<std::unique_ptr<TPivotKeyValueStateEh>> L;
  // The list is in ascending key order and covers the table's keys only in part. Key 0 matches
  // nothing and is passed over, 2 hides the entry at index 1, 4 collapses the one at index 3, and
  // key 1, absent from the list, stays visible.
  L.push_back(TPivotKeyValueStateEh::CreateApart(0));
  L.push_back(TPivotKeyValueStateEh::CreateApart(2));
  L.back()->SetVisible(false);
  L.push_back(TPivotKeyValueStateEh::CreateApart(4));
  L.back()->SetExpanded(false);
  S.UpdateStateFromSortedList(L);
  EXPECT_FALSE(S.GetItem(1)->Visible());
  EXPECT_FALSE(S.GetItem(3)->Expanded());
  EXPECT_TRUE(S.GetItem(0)->Visible());
  EXPECT_TRUE(S.HaveHiddenKeys());
}

TEST(PivotMemTable, SortReportsProgress)
{
  auto T = std::make_unique<TPivotMemTableEh>(nullptr);
  T->CreateStruct({{QStringLiteral("k"), ftInteger, 0, String()}});
  // 7919 shares no factor with 5000, so the products modulo 5000 give each number from 0 to 4999
  // once, in scattered order: 0, 2919, 838 and so on.
  for (int I = 0; I < 5000; ++I)
    T->AppendValues({(I * 7919) % 5000});
  int Calls = 0;
  T->FOnCallBackProgress = [&](TObject*) { ++Calls; };
  TRecordsListEh* List = T->MemTableData()->RecordsList();
  // Subtracting is enough for a comparison here because values from 0 to 4999 can't overflow.
  List->SortData(nullptr, [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
    return Integer(A->Value(0).AsInteger() - B->Value(0).AsInteger());
  });
  EXPECT_GT(Calls, 5);
  for (Integer I = 1; I < List->Count(); ++I)
    EXPECT_LE(List->Rec(I - 1)->Value(0).AsInteger(), List->Rec(I)->Value(0).AsInteger());
  // A call-back that raises stops the sort.
  T->FOnCallBackProgress = [&](TObject*) { Abort(); };
  // The order is reversed so that the sorted list needs real work again. The EAbort raised in the
  // call-back has to pass through SortData to the caller.
  EXPECT_THROW(List->SortData(nullptr, [](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
                 return Integer(B->Value(0).AsInteger() - A->Value(0).AsInteger());
               }),
               EAbort);
}
