// MemTableDataEhAggr.cpp: aggregates of a memory table over its view's
// records, and the view's single-field aggregate.
#include "gridlib/memtable/MemTableDataEh.h"

#include "platform/data/DBAggregateField.h"

#include "platform/rtl/ScopeExit.h"

// ---------------------------------------------------------------------------
// Folding values

static bool IsSummable(const Variant& V)
{
  switch (V.VType()) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
  case varSQLTimeStamp: case varSQLTimeStampOffset:
  case varBoolean: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
  case varFMTBcd:   // adds up exactly
    return true;
  default:
    return false;
  }
}

// Texts in the program's text order, case-sensitive; other values by the
// variant ordering.
static bool Less(const Variant& A, const Variant& B)
{
  if (VarIsStr(A) || VarIsStr(B))
    return CollateText(VarToStr(A), VarToStr(B), true) < 0;
  return A < B;
}

// Takes one value into the running aggregate. Null and Empty return before anything is counted, so
// for 10, Null, 20 a COUNT gives 2 and an AVG gives 15, not 10.
void TAggrAccumulatorEh::Add(const Variant& Value)
{
  if (Value.IsNull() || Value.IsEmpty())
    return;
  switch (FKind) {
  case aggrSum:
  case aggrAvg:
    // Leaving here skips the increment of FCount at the end, so a text among the numbers does not
    // lower an average. A value that FSum.Add refuses is added up in FValue instead.
    if (!IsSummable(Value))
      return;
    // Numbers add up exactly; moments as moments.
    if (!FSum.Add(Value))
      FValue = FValue.IsEmpty() ? Value : FValue + Value;
    break;
  case aggrMin:
    // FCount == 0 marks the first value, when FValue holds nothing to compare with. Less is
    // strict, so of equal values the earliest stays.
    if (FCount == 0 || Less(Value, FValue))
      FValue = Value;
    break;
  case aggrMax:
    if (FCount == 0 || Less(FValue, Value))
      FValue = Value;
    break;
  case aggrCount:
    break;
  }
  ++FCount;
}

// Takes in a sum already added up elsewhere, with the number of values behind it. It must not be
// used for MIN or MAX with a positive Count: FCount would leave zero while FValue is still empty,
// and Add would then compare with an empty value.
void TAggrAccumulatorEh::AddDoubles(double Sum, Integer Count)
{
  if (Count <= 0)
    return;
  if (FKind == aggrSum || FKind == aggrAvg)
    FSum.AddDouble(Sum);
  FCount += Count;
}

Variant TAggrAccumulatorEh::Result() const
{
  // With no value counted, COUNT and SUM give 0 while AVG, MIN and MAX give Null. A non-empty
  // FValue under SUM or AVG means the values were added up there, so it is preferred to FSum.
  switch (FKind) {
  case aggrCount: return FCount;
  case aggrSum: return FCount == 0 ? Variant(0) : !FValue.IsEmpty() ? FValue : FSum.Sum();
  case aggrAvg:
    if (FCount == 0)
      return Null;
    return !FValue.IsEmpty() ? Variant(FValue.AsDouble() / FCount) : TExactSumEh::AverageOf(FSum.Sum(), FCount);
  default: return FCount == 0 ? Variant(Null) : FValue;
  }
}

// Computes one named aggregate over one field. Function names must match in upper case, and the
// field is looked up before the function, so with both unknown the field is the one reported.
// COUNT of * counts records, whereas COUNT of a field counts only those with a value.
Variant CalcAggrFieldFuncEh(const TExprRecordWalkEh& Records, const TExprStructureEh& Structure,
                            const String& FieldName, const String& AggrFuncName)
{
  if (FieldName == QLatin1String("*") && AggrFuncName == QLatin1String("COUNT"))
    return Integer(Records.AccountableItemsCount());
  const Integer Field = Structure.ExprFieldIndex(FieldName);
  if (Field < 0)
    throw Exception(QStringLiteral("Invalid field name: ") + FieldName);
  static const struct {
    const char* Name;
    TAggrKindEh Kind;
  } Kinds[] = {{"SUM", aggrSum}, {"COUNT", aggrCount}, {"MIN", aggrMin}, {"MAX", aggrMax}, {"AVG", aggrAvg}};
  for (const auto& K : Kinds) {
    if (AggrFuncName != QLatin1String(K.Name))
      continue;
    TAggrAccumulatorEh Acc(K.Kind);
    const Integer N = Records.AccountableItemsCount();
    Integer I = 0;
    // Read typed while the values allow: COUNT needs only whether a value
    // is there; SUM and AVG of doubles add up as the variant sum does, in
    // the same order. The first value of another kind goes on the general
    // way from where the typed sum stopped.
    if (K.Kind == aggrCount || K.Kind == aggrSum || K.Kind == aggrAvg) {
      double Sum = 0;
      Integer Taken = 0;
      for (; I < N; ++I) {
        const TRecValuesEh* Values = Records.GetAccountableRecord(I).ExprValues();
        if (!Values || Field >= Values->Count())
          break;
        const TRecValuesEh::TTag Tag = Values->Tag(Field);
        if (Tag == TRecValuesEh::tNull || Tag == TRecValuesEh::tEmpty)
          continue;
        if (K.Kind == aggrCount) {
          ++Taken;
          continue;
        }
        // For the values 1.5, 2.5 and then an integer 3, the loop stops with Sum 4, Taken 2 and I
        // 2. The general loop starts at that integer, so it is neither lost nor added twice.
        if (Tag != TRecValuesEh::tDouble)
          break;
        // The first value is assigned and not added to 0, since 0 + -0.0 would lose the sign of a
        // negative zero.
        Sum = Taken == 0 ? Values->Number(Field) : Sum + Values->Number(Field);
        ++Taken;
      }
      // Taken carries the count over, so an average that continues in the general loop divides by
      // the values of both passes.
      Acc.AddDoubles(Sum, Taken);
    }
    for (; I < N; ++I)
      Acc.Add(Records.GetAccountableRecord(I).ExprFieldValue(Field));
    return Acc.Result();
  }
  throw Exception(QStringLiteral("Unsupported aggrigate function: ") + AggrFuncName);
}

// ---------------------------------------------------------------------------
// TMTAggregateEh

TMTAggregateEh::TMTAggregateEh(TMTAggregatesEh* Aggregates, TDataSet* ADataSet)
    : TCollectionItem(Aggregates),
      FAggrExpr(std::make_unique<TDataSetExprParserEh>(ADataSet, dsptAggregateEh,
                                                       Aggregates ? Aggregates->Structure() : nullptr)),
      FDataSet(ADataSet)
{
}

// Aggregate fields keep a bare pointer to their item. Those pointing at this one are cleared here,
// otherwise they would refer to a deleted object. The data set must still exist at this point.
TMTAggregateEh::~TMTAggregateEh()
{
  if (!FDataSet)
    return;
  for (TField* F : *FDataSet->Fields())
    if (auto* A = dynamic_cast<TAggregateField*>(F); A && A->Handle() == this)
      A->SetHandle(nullptr);
}

TMTAggregatesEh* TMTAggregateEh::Aggregates() const
{
  return static_cast<TMTAggregatesEh*>(Collection());
}

// Copies only the active flag and the expression, through the setters, so outside an update each
// assignment can already parse and calculate. The value is not copied.
void TMTAggregateEh::Assign(TPersistent* Source)
{
  if (auto* Other = dynamic_cast<TMTAggregateEh*>(Source)) {
    SetActive(Other->Active());
    SetExpression(Other->Expression());
    return;
  }
  if (auto* Field = dynamic_cast<TAggregateField*>(Source)) {
    SetActive(Field->Active());
    SetExpression(Field->Expression());
    return;
  }
  TCollectionItem::Assign(Source);
}

String TMTAggregateEh::DisplayName() const
{
  return FExpression.isEmpty() ? TCollectionItem::DisplayName() : FExpression;
}

static bool InUpdate(const TMTAggregateEh* Item)
{
  return Item->Aggregates() && Item->Aggregates()->UpdateCount() > 0;
}

void TMTAggregateEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  // The flag alone is kept during an update; whoever ends the update has to call Reset and Recalc,
  // as TMTAggregatesEh::Reset does.
  if (!FDataSet || InUpdate(this))
    return;
  try {
    Reset();
    Recalc();
  } catch (...) {
    // An expression that cannot be parsed or calculated leaves the item switched off with a Null
    // value, and the caller still gets the error.
    FActive = false;
    FInUse = false;
    FValue = Null;
    throw;
  }
}

void TMTAggregateEh::SetExpression(const String& Value)
{
  if (Value == FExpression)
    return;
  FExpression = Value;
  // Parsing happens even during an update; only the calculation is put off.
  Reset();
  if (!InUpdate(this))
    Recalc();
}

void TMTAggregateEh::Reset()
{
  // Cleared before parsing, so that an error from ParseExpression leaves the item out of use and
  // Recalc will not run older code.
  FInUse = false;
  const TMTAggregatesEh* Owner = Aggregates();
  if (FDataSet && Owner && Owner->CursorOpen() && FActive && !FExpression.isEmpty() && Owner->Active()) {
    FAggrExpr->ParseExpression(FExpression);
    FDataType = ftFloat;
    FInUse = true;
  } else {
    FValue = Null;
  }
}

void TMTAggregateEh::Recalc()
{
  // Works on what Reset parsed last, so Reset has to come first after a change of expression or of
  // the active state.
  const TMTAggregatesEh* Owner = Aggregates();
  if (FInUse && Owner && Owner->Records())
    FValue = FAggrExpr->CalcAggregateValue(*Owner->Records());
  else
    FValue = Null;
}

// ---------------------------------------------------------------------------
// TMTAggregatesEh

TMTAggregatesEh::TMTAggregatesEh(TPersistent* AOwner, TDataSet* ADataSet, const TExprRecordWalkEh* Records,
                                 const TExprStructureEh* Structure)
    : TCollection(TMTAggregateEh::StaticClass()), FOwner(AOwner), FDataSet(ADataSet), FRecords(Records),
      FStructure(Structure)
{
}

TCollectionItem* TMTAggregatesEh::CreateItem()
{
  // Add casts what the collection returns to TMTAggregateEh, so the items created here must stay
  // of that class.
  return new TMTAggregateEh(this, FDataSet);
}

TMTAggregateEh* TMTAggregatesEh::Add()
{
  return static_cast<TMTAggregateEh*>(TCollection::Add());
}

void TMTAggregatesEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  Reset();
}

// One item for each aggregate field of the data set, made again; items added
// by hand stay and are reset.
void TMTAggregatesEh::Reset()
{
  {
    // The inner block ends the update before the final Recalc, which would otherwise see
    // UpdateCount above zero and set each value to Null. ScopeExit ends it also when an expression
    // fails to parse.
    BeginUpdate();
    ScopeExit End([this] { EndUpdate(); });
    // Runs backwards because a deletion moves the later items down by one.
    for (Integer I = Count() - 1; I >= 0; --I)
      if (Items(I)->FForField)
        Delete(I);
    for (Integer I = 0; I < Count(); ++I)
      Items(I)->Reset();
    if (FDataSet)
      for (TField* F : *FDataSet->Fields()) {
        auto* Field = dynamic_cast<TAggregateField*>(F);
        if (!Field)
          continue;
        TMTAggregateEh* Item = Add();
        Item->FForField = true;
        Item->Assign(Field);
        // Assign does nothing for an expression equal to the one already held, so the item's state
        // is brought up to date explicitly.
        Item->Reset();
        Field->SetHandle(Item);
        if (Item->DataType() != ftUnknown)
          Field->SetResultType(Item->DataType());
      }
  }
  Recalc();
}

bool TMTAggregatesEh::CursorOpen() const
{
  if (!FDataSet)
    return false;
  // A callback, when set, decides in place of the data set's own Active.
  return FCursorOpen ? FCursorOpen() : FDataSet->Active();
}

void TMTAggregatesEh::Recalc()
{
  const bool Loading = FDataSet && FDataSet->ComponentState().Contains(csLoading);
  for (Integer I = 0; I < Count(); ++I) {
    TMTAggregateEh* Item = Items(I);
    // While the cursor is closed, the data set is loading or an update is open, values are
    // replaced by Null without evaluating, so an old result is not shown.
    if (!CursorOpen() || Loading || UpdateCount() > 0)
      Item->FValue = Null;
    else
      Item->Recalc();
  }
}

// ---------------------------------------------------------------------------
// The view's records as the evaluator reads them.

Integer TRecordsViewWalkEh::AccountableItemsCount() const
{
  return FView->AccountableItemsCount();
}

const TExprRecordEh& TRecordsViewWalkEh::GetAccountableRecord(Integer Index) const
{
  // One FCurrent serves every call and is pointed at the record asked for. The returned reference
  // therefore shows another record after the next call; two records cannot be held side by side.
  FCurrent.SetRec(FView->GetAccountableRecord(Index));
  return FCurrent;
}

Integer TRecordsViewWalkEh::ExprFieldCount() const { return FView->MemTableData()->DataStruct()->ExprFieldCount(); }

Integer TRecordsViewWalkEh::ExprFieldIndex(const String& FieldName) const
{
  return FView->MemTableData()->DataStruct()->ExprFieldIndex(FieldName);
}

TFieldType TRecordsViewWalkEh::ExprFieldType(Integer Index) const
{
  return FView->MemTableData()->DataStruct()->ExprFieldType(Index);
}

Variant TRecordsViewEh::CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) const
{
  return CalcAggrFieldFuncEh(AccountableRecords(), *MemTableData()->DataStruct(), FieldName, AggrFuncName);
}
