// PivotGridsEhCalc.cpp: the aggregate calculators of the pivot engine, one
// class per aggregate kind, and the key order every pivot list shares.
#include "gridlib/pivot/PivotGridsEh.h"
#include "gridlib/foundation/ExactSumEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// The key order.

static int PivotKeyRank(const Variant& V)
{
  // The rank puts Null before all ordinary values and Empty after them. Only two keys of rank 1
  // ever have their contents compared.
  if (V.IsNull())
    return 0;
  return V.IsEmpty() ? 2 : 1;
}

// Returns -1, 0 or 1. The decision falls through stages: rank first, then the Variant comparison,
// then the type code, then the text, so keys that have no natural order still get a fixed place.
int ComparePivotKeyValuesEh(const Variant& A, const Variant& B)
{
  const int RA = PivotKeyRank(A);
  const int RB = PivotKeyRank(B);
  if (RA != RB)
    return RA < RB ? -1 : 1;
  // Equal ranks other than 1 mean two Nulls or two Empties, which count as the same key.
  if (RA != 1)
    return 0;
  try {
    switch (VarCompareValue(A, B)) {
    case vrEqual: return 0;
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    // The values differ but neither is the smaller, so the type and text stages below must decide.
    case vrNotEqual: break;
    }
  } catch (const Exception&) {
    // a text against a number: ordered by kind below
  }
  if (A.VType() != B.VType())
    return A.VType() < B.VType() ? -1 : 1;
  // compare may return any positive or negative number; it is reduced to the three results
  // promised.
  const int R = VarToStr(A).compare(VarToStr(B));
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

String PivotValueTypeDisplayNameEh(TPivotValueTypeEh Value)
{
  const TGridLibLanguageConsts* T = GridLibLanguageConsts();
  switch (Value) {
  case svtSumEh: return T->PivotSumFunctionSum();
  case svtCountEh: return T->PivotSumFunctionCount();
  case svtAvgEh: return T->PivotSumFunctiontAvg();
  case svtMaxEh: return T->PivotSumFunctionMax();
  case svtMinEh: return T->PivotSumFunctionMin();
  case svtCountDistinctEh: return T->PivotSumFunctionCountDistinct();
  case svtProductEh: return T->PivotSumFunctionProduct();
  case svtStDevEh: return T->PivotSumFunctionStDev();
  case svtStDevpEh: return T->PivotSumFunctionStDevp();
  case svtVarEh: return T->PivotSumFunctionVar();
  case svtVarpEh: return T->PivotSumFunctionVarp();
  case svtCustomEh: return T->PivotSumFunctionCustom();
  }
  return String();
}

// ---------------------------------------------------------------------------
// The base calculator.

void TPivotGridAggregateFunctionCalculatorEh::ResetAggrHolder()
{
  // Null in Value marks that nothing has been aggregated yet. The derived calculators test for it
  // to recognise the first value.
  Value = Null;
  SrvObj.reset();
  SrvVars.clear();
}

void TPivotGridAggregateFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  (void)AValue;
}

Variant TPivotGridAggregateFunctionCalculatorEh::FinalizeAggregation()
{
  return Value;
}

void TPivotGridAggregateFunctionCalculatorEh::MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  (void)Other;
}

// ---------------------------------------------------------------------------
// Sum, count, average, max, min, product.

void TPivotGridSumFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  // Skipped values leave Value untouched, so a group holding nothing but Null ends as Null rather
  // than 0.
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  Value = TExactSumEh::AddTo(Value, AValue);
}

void TPivotGridSumFunctionCalculatorEh::MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  // A partial sum is just one more number to add, and the Null of a part without values is dropped
  // by the guard in AggrValue.
  AggrValue(Other.Value);
}

void TPivotGridCountFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  // The first value replaces the Null left by the reset; later ones increment the count.
  if (Value.IsNull())
    Value = Integer(1);
  else
    Value += Variant(Integer(1));
}

// Counts are added together, not passed to AggrValue, which would count the whole other part as
// one value. Parts of 3 and 4 give 7.
void TPivotGridCountFunctionCalculatorEh::MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  if (Other.Value.IsNull())
    return;
  if (Value.IsNull())
    Value = Other.Value;
  else
    Value += Other.Value;
}

// SrvVars: [count, sum].
void TPivotGridAverageFunctionCalculatorEh::ResetAggrHolder()
{
  Value = Null;
  SrvObj.reset();
  // The count starts at 0 so that it can be incremented at once, while the sum starts as Null so
  // that MergeAggregation can recognise a part without values.
  SrvVars.assign({Variant(Integer(0)), Null});
}

void TPivotGridAverageFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  // Count and sum move together, after the guard, so skipped values do not pull the average down.
  // Both slots must already exist, which ResetAggrHolder ensures.
  SrvVars[0] += Variant(Integer(1));
  SrvVars[1] = TExactSumEh::AddTo(SrvVars[1], AValue);
}

Variant TPivotGridAverageFunctionCalculatorEh::FinalizeAggregation()
{
  // Only Value is written; the count and sum in SrvVars stay as they were and can still be merged
  // elsewhere.
  Value = TExactSumEh::AverageOf(SrvVars[1], SrvVars[0].AsInt64());
  return Value;
}

void TPivotGridAverageFunctionCalculatorEh::MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  // A part without values has a Null sum and adds nothing.
  if (Other.SrvVars.size() < 2 || Other.SrvVars[1].IsNull())
    return;
  // Merging counts and sums keeps the weights right. Values 1 and 3 merged with 8 give count 3 and
  // sum 12, so the average is 4; averaging the two averages 2 and 8 would give 5.
  SrvVars[0] += Other.SrvVars[0];
  SrvVars[1] = TExactSumEh::AddTo(SrvVars[1], Other.SrvVars[1]);
}

void TPivotGridMaxFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  // The Null test comes first, so the first value is taken without being compared with Null.
  if (Value.IsNull() || AValue > Value)
    Value = AValue;
}

void TPivotGridMinFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  if (Value.IsNull() || AValue < Value)
    Value = AValue;
}

void TPivotGridProductFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  // The first factor is stored as it is, so no starting value of 1 is needed and a group without
  // values stays Null.
  if (Value.IsNull())
    Value = AValue;
  else
    Value *= AValue;
}

// ---------------------------------------------------------------------------
// Count distinct: the texts of the values, counted once each at the end; the
// empty text (Null included) is not counted.

namespace {
// Deriving from TObject lets the list be owned by SrvObj.
class TPivotDistinctTextsEh : public TObject {
public:
  std::vector<String> Texts;
};
} // namespace

// The cast is unchecked: Obj must be non-null and hold the object made by the count-distinct
// ResetAggrHolder. Ownership stays with Obj, and the list can be changed through the returned
// reference.
static TPivotDistinctTextsEh& DistinctTexts(const std::unique_ptr<TObject>& Obj)
{
  return *static_cast<TPivotDistinctTextsEh*>(Obj.get());
}

void TPivotGridCountDistinctFunctionCalculatorEh::ResetAggrHolder()
{
  Value = Null;
  SrvVars.clear();
  SrvObj = std::make_unique<TPivotDistinctTextsEh>();
}

void TPivotGridCountDistinctFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  // Repeats are stored too and are removed only at the end. Values are compared as text, so the
  // number 1 and the text "1" count as one.
  DistinctTexts(SrvObj).Texts.push_back(VarToStr(AValue));
}

Variant TPivotGridCountDistinctFunctionCalculatorEh::FinalizeAggregation()
{
  std::vector<String>& Texts = DistinctTexts(SrvObj).Texts;
  // Sorting brings equal texts together, so comparing each with its predecessor is enough. Texts
  // b, "", a, b become "", a, b, b and give 2; Before starts empty, which is what leaves out the
  // empty text.
  std::sort(Texts.begin(), Texts.end());
  Integer Count = 0;
  String Before;
  for (const String& S : Texts) {
    if (S != Before)
      ++Count;
    Before = S;
  }
  // The texts are gone after this, so a calculator must be merged into others before it is
  // finalized.
  Texts.clear();
  Value = Count;
  return Value;
}

void TPivotGridCountDistinctFunctionCalculatorEh::MergeAggregation(
  const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  if (!Other.SrvObj)
    return;
  const std::vector<String>& From = DistinctTexts(Other.SrvObj).Texts;
  std::vector<String>& To = DistinctTexts(SrvObj).Texts;
  // The lists are joined rather than the counts added, because the same text may occur in both
  // parts.
  To.insert(To.end(), From.begin(), From.end());
}

// ---------------------------------------------------------------------------
// Deviations and variances over the stored values.

void TPivotGridStDevFunctionCalculatorEh::ResetAggrHolder()
{
  Value = Null;
  SrvObj.reset();
  SrvVars.clear();
}

void TPivotGridStDevFunctionCalculatorEh::AggrValue(const Variant& AValue)
{
  if (AValue.IsNull() || AValue.IsEmpty())
    return;
  // The values themselves are kept, since the deviations can be computed only once the mean of all
  // of them is known.
  SrvVars.push_back(AValue);
}

// A sample measure of a single value has no divisor: Null, as for no value.
Variant TPivotGridStDevFunctionCalculatorEh::FinalizeAggregation()
{
  const size_t N = SrvVars.size();
  // The divisor below is N - Deduction, and this test keeps it above zero.
  if (N == 0 || Integer(N) <= Deduction) {
    Value = Null;
    return Value;
  }
  double Sum = 0;
  for (const Variant& V : SrvVars)
    Sum += V.AsDouble();
  // The first pass finds the mean, the second sums the squared deviations. For 2, 4 and 6 the mean
  // is 4 and S is 8; a Deduction of 1 gives 4, or 2 after the root.
  const double Mean = Sum / double(N);
  double S = 0;
  for (const Variant& V : SrvVars) {
    const double D = V.AsDouble() - Mean;
    S += D * D;
  }
  double Result = S / double(Integer(N) - Deduction);
  if (DoSqrt)
    Result = std::sqrt(Result);
  Value = Result;
  return Value;
}

void TPivotGridStDevFunctionCalculatorEh::MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other)
{
  // Joining the raw values gives the same input as one calculator fed with both parts, so no
  // partial means have to be combined.
  SrvVars.insert(SrvVars.end(), Other.SrvVars.begin(), Other.SrvVars.end());
}

// ---------------------------------------------------------------------------

std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> CreatePivotCalculatorEh(TPivotValueTypeEh Kind,
                                                                                  const String& ValueFieldName)
{
  std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> C;
  switch (Kind) {
  case svtSumEh: C = std::make_unique<TPivotGridSumFunctionCalculatorEh>(); break;
  case svtCountEh: C = std::make_unique<TPivotGridCountFunctionCalculatorEh>(); break;
  case svtAvgEh: C = std::make_unique<TPivotGridAverageFunctionCalculatorEh>(); break;
  case svtMaxEh: C = std::make_unique<TPivotGridMaxFunctionCalculatorEh>(); break;
  case svtMinEh: C = std::make_unique<TPivotGridMinFunctionCalculatorEh>(); break;
  case svtCountDistinctEh: C = std::make_unique<TPivotGridCountDistinctFunctionCalculatorEh>(); break;
  case svtProductEh: C = std::make_unique<TPivotGridProductFunctionCalculatorEh>(); break;
  case svtStDevEh: C = std::make_unique<TPivotGridStDevFunctionCalculatorEh>(); break;
  case svtStDevpEh: C = std::make_unique<TPivotGridStDevpFunctionCalculatorEh>(); break;
  case svtVarEh: C = std::make_unique<TPivotGridVarFunctionCalculatorEh>(); break;
  case svtVarpEh: C = std::make_unique<TPivotGridVarpFunctionCalculatorEh>(); break;
  case svtCustomEh:
    // This kind has no calculator, so the caller gets an exception naming the value field instead
    // of an object.
    throw EPivotDefinitionErrorEh(QStringLiteral("Поле значений «%1»: пользовательская функция не вычисляется "
                                                 "сводной таблицей, выберите другую функцию")
                                    .arg(ValueFieldName));
  }
  // The reset makes the calculator ready for AggrValue: average needs its two slots and count
  // distinct its text list before the first value arrives.
  C->ResetAggrHolder();
  return C;
}
