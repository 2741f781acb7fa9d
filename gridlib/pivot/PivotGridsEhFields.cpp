// PivotGridsEhFields.cpp: pivot fields (date slicing, display text, the
// aggregate kind proposed), their collection, the value-field definitions,
// and the field filter over its key value states with its two text forms.
#include "gridlib/pivot/PivotGridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <cmath>

namespace {

// One row per slice level, read by AddAllPivotFields. Suffix ends the pivot field's name and
// Format becomes its display format; an empty Format makes ValueAsDispayText fall back to the
// plain text of the value.
struct TSliceInfoEh {
  const char* Suffix;
  const char* Format;
};

// Name suffix and display format of each slice level.
const TSliceInfoEh SliceInfos[] = {
  {"Non", ""},        {"Year", "YYYY"},        {"Quarter", "YYYY \"кв.\"Q"},
  {"Month", "YYYY/MM"}, {"Week", "YYYY/WW"},   {"Day", "YYYY/MM/DD"},
  {"Hour", "YYYY/MM/DD HH"}, {"Min", "YYYY/MM/DD HH:NN"}, {"Sec", "YYYY/MM/DD HH:NN:SS"},
  {"MSec", ""},
};

// The caption comes from the current language constants and goes into display names only. Field
// names use the fixed suffixes of SliceInfos, so they do not depend on the language.
String SliceLevelText(TFieldDateTimeSliceLevelEh Level)
{
  const TGridLibLanguageConsts* T = GridLibLanguageConsts();
  switch (Level) {
  case dtslNonEh: return T->PivotSliceNonDisplayNameEh();
  case dtslYearEh: return T->PivotSliceYearDisplayNameEh();
  case dtslQuarterEh: return T->PivotSliceQuarterDisplayNameEh();
  case dtslMonthEh: return T->PivotSliceMonthDisplayNameEh();
  case dtslWeekEh: return T->PivotSliceWeekDisplayNameEh();
  case dtslDayEh: return T->PivotSliceDayDisplayNameEh();
  case dtslHourEh: return T->PivotSliceHourDisplayNameEh();
  case dtslMinEh: return T->PivotSliceMinDisplayNameEh();
  case dtslSecEh: return T->PivotSliceSecDisplayNameEh();
  case dtslMSecEh: return T->PivotSliceMSecDisplayNameEh();
  }
  return String();
}

// The ISO 8601 year and week of a date: the week belongs to the year of its
// Thursday.
void DecodeIsoWeek(TDateTime Value, Word& Year, Word& Week)
{
  // The time of day is dropped so that the steps below work in whole days.
  const double Day = std::floor(Value.Val);
  // DayOfTheWeek runs from 1 for Monday to 7 for Sunday, so this lands on the Thursday of the same
  // week. Friday 1 January 2021 gives 31 December 2020, day 366 of its year, hence week 365 / 7 +
  // 1 = 53 of 2020.
  const TDateTime Thursday(Day + (4 - DayOfTheWeek(TDateTime(Day))));
  Year = YearOf(Thursday);
  Week = Word((DayOfTheYear(Thursday) - 1) / 7 + 1);
}

// Decides the proposed aggregate in DefaultSumFunction: a listed type gets a sum, any other a
// count.
bool IsNumericOrBooleanType(TFieldType T)
{
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
  case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle: case ftBoolean:
    return true;
  default:
    return false;
  }
}

// Quotes inside the text are doubled so that they do not end the literal: O'Neil becomes
// 'O''Neil'.
String QuotedFilterText(const String& S)
{
  String R = S;
  R.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + R + QLatin1Char('\'');
}

} // namespace

// ---------------------------------------------------------------------------
// TPivotFieldDataTypeDefEh

void TPivotFieldDataTypeDefEh::Assign(TPersistent* Source)
{
  // A source of another class is left to the base Assign.
  auto* S = dynamic_cast<TPivotFieldDataTypeDefEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FPrecision = S->FPrecision;
  FDataType = S->FDataType;
  FSize = S->FSize;
}

// ---------------------------------------------------------------------------
// TPivotFieldEh

// An item joins its collection only once it is whole, and leaves it while it
// still is: the collection's notices read the items.
TPivotFieldEh::TPivotFieldEh(TCollection* Collection)
  : TCollectionItem(nullptr), FTypeDef(std::make_unique<TPivotFieldDataTypeDefEh>()),
    FKeyValueStates(std::make_unique<TPivotKeyValueStatesEh>(this))
{
  SetCollection(Collection);
}

TPivotFieldEh::~TPivotFieldEh()
{
  LeaveCollection();
}

TPivotFieldsEh* TPivotFieldEh::PivotFields() const
{
  // The result is null while the field belongs to no collection, or to one of another class.
  return dynamic_cast<TPivotFieldsEh*>(Collection());
}

TPivotDataSourceEh* TPivotFieldEh::DataSource() const
{
  // Null without a fields collection, so callers have to test the result before using it.
  return PivotFields() ? PivotFields()->PDSource() : nullptr;
}

String TPivotFieldEh::DisplayName() const
{
  return FDisplayName.isEmpty() ? FFieldName : FDisplayName;
}

void TPivotFieldEh::SetDisplayName(const String& Value)
{
  if (Value == FDisplayName)
    return;
  FDisplayName = Value;
  // A new caption is reported straight to the data source as a property change, whereas the name
  // and format setters go through Changed and so through the collection's Update.
  NotifyDefinitionChanged();
}

void TPivotFieldEh::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  Changed(false);
}

void TPivotFieldEh::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  FFieldName = Value;
  Changed(false);
}

TPivotValueTypeEh TPivotFieldEh::SumFunction() const
{
  // Until a function is stored, the default is worked out on every call and follows changes of the
  // field's type or dataset.
  return FSumFunctionStored ? FSumFunction : DefaultSumFunction();
}

void TPivotFieldEh::SetSumFunction(TPivotValueTypeEh Value)
{
  // Equality alone is not enough to return early: setting the function that happens to be the
  // default must still mark it as stored, which fixes it from then on.
  if (FSumFunctionStored && Value == FSumFunction)
    return;
  FSumFunctionStored = true;
  FSumFunction = Value;
}

void TPivotFieldEh::SetSumFunctionStored(bool Value)
{
  if (Value == FSumFunctionStored)
    return;
  FSumFunctionStored = Value;
  // Switching the flag either way restarts from the current default. Turning it on therefore fixes
  // that default, and any function set earlier is lost.
  FSumFunction = DefaultSumFunction();
}

TPivotValueTypeEh TPivotFieldEh::DefaultSumFunction() const
{
  // A type given in the type definition takes precedence, so a default can be found without a
  // dataset.
  if (FTypeDef->DataType() != ftUnknown)
    return IsNumericOrBooleanType(FTypeDef->DataType()) ? svtSumEh : svtCountEh;
  TPivotDataSourceEh* DS = DataSource();
  if (!DS || !DS->DataSet())
    return svtCountEh;
  TField* F = DS->DataSet()->FindField(FSourceFieldName);
  // A source field missing from the dataset yields a count rather than an error.
  return F && IsNumericOrBooleanType(F->DataType()) ? svtSumEh : svtCountEh;
}

// Looks in the same places as DefaultSumFunction, but raises an exception when the type cannot be
// determined. FilterOperandType catches it; the string conversions pass it on.
TFieldType TPivotFieldEh::GetDataFieldType() const
{
  if (FTypeDef->DataType() != ftUnknown)
    return FTypeDef->DataType();
  TPivotDataSourceEh* DS = DataSource();
  if (FSourceFieldName.isEmpty() || !DS || !DS->DataSet())
    throw Exception(QStringLiteral("GetDataFieldType is not Defined"));
  return DS->DataSet()->FieldByName(FSourceFieldName)->DataType();
}

Variant TPivotFieldEh::StringToDataValue(const String& StringValue) const
{
  // Empty text stands for Null and returns before the type is needed, so it works even when the
  // type is undefined.
  if (StringValue.isEmpty())
    return Null;
  return VarAsType(Variant(StringValue), VarTypeForFieldTypeEh(GetDataFieldType()));
}

Variant TPivotFieldEh::SysStringToDataValue(const String& StringValue) const
{
  // As in StringToDataValue, empty text is Null and needs no type.
  if (StringValue.isEmpty())
    return Null;
  Variant Result;
  InvariantStrToVarEh(StringValue, VarTypeForFieldTypeEh(GetDataFieldType()), Result);
  return Result;
}

Variant TPivotFieldEh::GetValueForSource(TDataSet* SourceDataSet, TField* Field) const
{
  (void)SourceDataSet;
  if (!Field)
    return Null;
  // The source value is sliced here, so records of one period arrive with the same key.
  return SliceValue(Field->Value());
}

// Replaces a date by the first moment of its period, which makes all dates of that period equal.
// Values without a slice level, Null and Empty pass through unchanged.
Variant TPivotFieldEh::SliceValue(const Variant& Value) const
{
  if (FSliceLevel == dtslNonEh || Value.IsNull() || Value.IsEmpty())
    return Value;
  const TDateTime DT = Value.AsDateTime();
  // A week is handled apart because its Monday may lie in the previous month or year, which
  // resetting date parts cannot express.
  if (FSliceLevel == dtslWeekEh)
    return Variant(StartOfTheWeek(DT));
  Word Y, M, D, H, N, S, MS;
  DecodeDateTime(DT, Y, M, D, H, N, S, MS);
  switch (FSliceLevel) {
  case dtslYearEh: M = 1; D = 1; H = N = S = MS = 0; break;
  // Integer division finds the first month of the quarter: for August, (8 - 1) / 3 * 3 + 1 = 7, so
  // 17 August 15:42 becomes 1 July 00:00.
  case dtslQuarterEh: M = Word((M - 1) / 3 * 3 + 1); D = 1; H = N = S = MS = 0; break;
  case dtslMonthEh: D = 1; H = N = S = MS = 0; break;
  case dtslDayEh: H = N = S = MS = 0; break;
  case dtslHourEh: N = S = MS = 0; break;
  case dtslMinEh: S = MS = 0; break;
  case dtslSecEh: MS = 0; break;
  // The millisecond level arrives here and keeps every part.
  default: break;
  }
  return Variant(EncodeDateTime(Y, M, D, H, N, S, MS));
}

// A week is labelled with its ISO year: the days around New Year belong to
// the year of their week's Thursday.
String TPivotFieldEh::ValueAsDispayText(const Variant& Value) const
{
  if (FDisplayFormat.isEmpty() || Value.IsNull() || Value.IsEmpty())
    return VarToStr(Value);
  const TDateTime DT = Value.AsDateTime();
  String Format = FDisplayFormat;
  if (FSliceLevel == dtslWeekEh) {
    Word IsoYear, Week;
    DecodeIsoWeek(DT, IsoYear, Week);
    // The number goes in as a quoted literal so that FormatDateTime copies it unchanged. Monday 30
    // December 2024 turns YYYY/WW into "2025"/"01", because that week's Thursday is 2 January
    // 2025; the calendar year would be wrong here.
    Format.replace(QStringLiteral("WW"), QStringLiteral("\"%1\"").arg(Week, 2, 10, QLatin1Char('0')),
                   Qt::CaseInsensitive);
    Format.replace(QStringLiteral("YYYY"), QStringLiteral("\"%1\"").arg(IsoYear, 4, 10, QLatin1Char('0')),
                   Qt::CaseInsensitive);
  }
  // A quarter's number has no date-format letter: Q stands for it.
  if (FSliceLevel == dtslQuarterEh) {
    Word Y, M, D;
    DecodeDate(DT, Y, M, D);
    // The quarter is quoted for the same reason: August gives (8 - 1) / 3 + 1 = 3. This has to
    // happen before FormatDateTime sees the format.
    Format.replace(QLatin1Char('Q'), QStringLiteral("\"%1\"").arg((M - 1) / 3 + 1));
  }
  return FormatDateTime(Format, DT);
}

void TPivotFieldEh::UpdateKeyValueStates()
{
  TPivotDataSourceEh* DS = DataSource();
  // Without a data source there is no table to read, and the existing states are kept.
  if (!DS)
    return;
  FKeyValueStates->UpdateData(DS->SourceTable(), FFieldName);
}

// ---------------------------------------------------------------------------
// The filter model.

TSTOperandTypeEh TPivotFieldEh::FilterOperandType() const
{
  if (FFieldName.isEmpty())
    return botNon;
  try {
    // The type lookup raises an exception when there is no dataset or field to ask. Turning that
    // into botNon lets SetExpressionStr accept a filter text before the data is available.
    return STFilterOperandTypeOfFieldEh(GetDataFieldType());
  } catch (const Exception&) {
    return botNon;
  }
}

// The entries follow those Items holds already; each is checked while its key
// shows.
void TPivotFieldEh::FillFilterValues(TStrings* Items)
{
  const TPivotKeyValueStatesEh* States = FKeyValueStates.get();
  const Integer First = Items->Count();
  // The check list covers the entries already in Items as well, all unchecked, so that its indexes
  // match those of Items. With 2 entries present and 3 states it has 5 elements, and the states
  // take 2 to 4.
  FListValuesCheckingState.assign(size_t(First + States->Count()), false);
  for (Integer I = 0; I < States->Count(); ++I) {
    const Variant& Key = States->GetItem(I)->KeyValue();
    // A Null key has no text of its own and gets the caption for empty values.
    Items->Add(Key.IsNull() ? GridLibLanguageConsts()->STFilterListItem_Empties() : ValueAsDispayText(Key));
    FListValuesCheckingState[size_t(First + I)] = States->GetItem(I)->Visible();
  }
}

// Entry i of the list is state i: the checked states' keys become the
// column-filter text, which is kept parsed; the checks set the states.
void TPivotFieldEh::UpdateFilterFromValuesCheckingState(TStrings* ss, const std::vector<bool>& CheckStates)
{
  String List;
  Integer N = 0;
  bool WithNull = false;
  // The shorter of the two lists sets the limit, so neither is read past its end.
  const Integer Count = std::min(FKeyValueStates->Count(), Integer(CheckStates.size()));
  for (Integer I = 0; I < Count; ++I) {
    if (!CheckStates[size_t(I)])
      continue;
    const Variant& Key = FKeyValueStates->GetItem(I)->KeyValue();
    // A missing value cannot be written as a quoted literal, so it is remembered here and added as
    // its own condition.
    if (Key.IsNull() || Key.IsEmpty()) {
      WithNull = true;
      continue;
    }
    if (N++ > 0)
      List += QLatin1Char(',');
    // The filter holds the key's plain text, not the formatted text shown in the list.
    List += QuotedFilterText(VarToStr(Key));
  }
  String Text;
  // One key gives ='Ada', several give in ('Ada','Bob'), and a checked Null adds OR =Null. With
  // nothing checked the text stays empty.
  if (N == 1)
    Text = QLatin1Char('=') + List;
  else if (N > 1)
    Text = QStringLiteral("in (") + List + QLatin1Char(')');
  if (WithNull)
    Text = Text.isEmpty() ? QStringLiteral("=Null") : Text + QStringLiteral(" OR =Null ");
  SetExpressionStr(Text);
  // The states are set directly from the checks, not by evaluating the new expression against the
  // keys.
  UpdateKeyValueStatesFromFilterCheckedState(ss, CheckStates);
}

void TPivotFieldEh::UpdateKeyValueStatesFromFilterCheckedState(TStrings* AStrList, const std::vector<bool>& CheckStates)
{
  (void)AStrList;
  const Integer Count = std::min(FKeyValueStates->Count(), Integer(CheckStates.size()));
  // No check at all is treated as no filter, so every state covered becomes visible instead of all
  // being hidden.
  const bool AnyChecked = std::any_of(CheckStates.begin(), CheckStates.begin() + Count, [](bool B) { return B; });
  // The changes are bracketed as one update, and the scope guard closes it even when an exception
  // leaves the loop.
  FKeyValueStates->BeginUpdate();
  ScopeExit Done([&] { FKeyValueStates->EndUpdate(); });
  for (Integer I = 0; I < Count; ++I)
    FKeyValueStates->GetItem(I)->SetVisible(AnyChecked ? bool(CheckStates[size_t(I)]) : true);
}

void TPivotFieldEh::UpdateValuesCheckingStateFromFilter(TStrings* ss, std::vector<bool>& CheckStates)
{
  (void)ss;
  // The list is resized to one check per state, so element i belongs to state i, as the reverse
  // direction expects.
  CheckStates.resize(size_t(FKeyValueStates->Count()));
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I)
    CheckStates[size_t(I)] = FKeyValueStates->GetItem(I)->Visible();
}

String TPivotFieldEh::GetFilterExpressionAsStr() const
{
  // With no key hidden there is nothing to restrict, and the expression is empty.
  if (!FKeyValueStates->HaveHiddenKeys())
    return String();
  String List;
  Integer N = 0;
  bool WithNull = false;
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) {
    const TPivotKeyValueStateEh* S = FKeyValueStates->GetItem(I);
    if (!S->Visible())
      continue;
    const String Text = VarToStr(S->KeyValue());
    // The test is on the text, so Null, Empty and a zero-length string all end up in the Null
    // condition.
    if (Text.isEmpty()) {
      WithNull = true;
      continue;
    }
    if (N++ > 0)
      List += QLatin1Char(',');
    List += QuotedFilterText(Text);
  }
  // Unlike the column-filter text, this form names the field in each condition: visible keys Ada,
  // Bob and Null of City give [City]in ('Ada','Bob') OR [City] = Null.
  const String F = QLatin1Char('[') + FFieldName + QLatin1Char(']');
  String Result;
  if (N == 1)
    Result = F + QStringLiteral(" = ") + List;
  else if (N > 1)
    Result = F + QStringLiteral("in (") + List + QLatin1Char(')');
  if (WithNull)
    Result = Result.isEmpty() ? F + QStringLiteral("  = Null") : Result + QStringLiteral(" OR ") + F + QStringLiteral(" = Null ");
  return Result;
}

void TPivotFieldEh::SetExpressionStr(const String& Text)
{
  // Parsing works on a local expression, and the fields are assigned only afterwards. If the
  // parser throws, the previous expression and its text stay in place together.
  TSTFilterExpressionEh E;
  E.ExpressionType = FilterOperandType();
  if (!Text.trimmed().isEmpty())
    ParseSTFilterExpressionEh(Text, E, fdoEqual);
  FExpression = E;
  FExpressionStr = Text;
}

void TPivotFieldEh::ClearExpression()
{
  ClearSTFilterExpressionEh(FExpression);
  FExpression.ExpressionType = botNon;
}

void TPivotFieldEh::UpdateKeyValueStatesFromExpression()
{
  FKeyValueStates->BeginUpdate();
  ScopeExit Done([&] { FKeyValueStates->EndUpdate(); });
  // Without a first operator there is no condition, and every key is shown.
  const bool InForce = FExpression.Operator1 != foNon;
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) {
    TPivotKeyValueStateEh* S = FKeyValueStates->GetItem(I);
    S->SetVisible(!InForce || STFilterValueMatchesEh(FExpression, S->KeyValue(), false));
  }
}

void TPivotFieldEh::NotifyDefinitionChanged()
{
  // A field outside a pivot collection has nobody to notify.
  if (TPivotDataSourceEh* DS = DataSource())
    DS->PivotFieldPropsChanged();
}

// ---------------------------------------------------------------------------
// TPivotFieldsEh

TPivotFieldsEh::TPivotFieldsEh(TPivotDataSourceEh* APDSource)
  : TCollection(TPivotFieldEh::StaticClass()), FPDSource(APDSource)
{
}

TPersistent* TPivotFieldsEh::GetOwner() const
{
  return FPDSource;
}

TCollectionItem* TPivotFieldsEh::CreateItem()
{
  return new TPivotFieldEh(this);
}

void TPivotFieldsEh::Update(TCollectionItem* Item)
{
  // Item changes that go through Changed arrive here and are passed to the data source as a change
  // of its fields.
  inherited::Update(Item);
  if (FPDSource)
    FPDSource->PivotFieldsChanged();
}

TPivotFieldEh* TPivotFieldsEh::FindFieldByName(const String& PivotFieldName) const
{
  // Names are compared without regard to case, and the first match wins.
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->FieldName(), PivotFieldName))
      return Items(I);
  return nullptr;
}

Integer TPivotFieldsEh::IndexOf(TPivotFieldEh* APivotField) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == APivotField)
      return I;
  return -1;
}

// Creates one pivot field per dataset field and, for date fields, a further one for each slice
// level enabled in the data source.
void TPivotFieldsEh::AddAllPivotFields(bool DeleteExistend)
{
  // The many additions and property changes are grouped into one update, which the guard closes on
  // the early return too.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  if (DeleteExistend)
    Clear();
  TDataSet* DS = FPDSource ? FPDSource->DataSet() : nullptr;
  if (!DS)
    return;
  for (Integer I = 0; I < DS->Fields()->Count(); ++I) {
    TField* F = DS->Fields()->Fields(I);
    TPivotFieldEh* P = Add();
    P->SetSourceFieldName(F->FieldName());
    P->SetFieldName(F->FieldName());
    P->SetDisplayName(F->DisplayName());
    // Only types that carry a date are sliced; the others are finished with their plain field.
    if (F->DataType() != ftDate && F->DataType() != ftDateTime && F->DataType() != ftTimeStamp)
      continue;
    // The level number also indexes SliceInfos, so the rows of that table must stay in the order
    // of the enumeration.
    for (Integer L = dtslNonEh; L <= dtslMSecEh; ++L) {
      const auto Level = TFieldDateTimeSliceLevelEh(L);
      if (!FPDSource->DefaultDateTimeSliceLevels().Contains(Level))
        continue;
      TPivotFieldEh* S = Add();
      S->SetSourceFieldName(F->FieldName());
      S->SetSliceLevel(Level);
      // A source field OrderDate sliced by year is named OrderDate.Year, while its source field
      // name stays OrderDate so that the data is still found.
      S->SetFieldName(F->FieldName() + QLatin1Char('.') + QString::fromLatin1(SliceInfos[L].Suffix));
      S->SetDisplayName(F->DisplayName() + QLatin1Char('.') + SliceLevelText(Level));
      S->SetDisplayFormat(QString::fromUtf8(SliceInfos[L].Format));
    }
  }
}

// ---------------------------------------------------------------------------
// Value-field definitions.

TPivotFieldValueInfoEh::TPivotFieldValueInfoEh(TCollection* Collection) : TCollectionItem(nullptr)
{
  // As with pivot fields, the item joins the collection only after its own members exist, because
  // joining already raises notices.
  SetCollection(Collection);
}

TPivotFieldValueInfoEh::~TPivotFieldValueInfoEh()
{
  LeaveCollection();
}

void TPivotFieldValueInfoEh::Assign(TPersistent* Source)
{
  auto* S = dynamic_cast<TPivotFieldValueInfoEh*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  SetPivotField(S->PivotField());
  // SetPivotField takes the name from the field. A source that is not yet resolved has only a
  // name, which must be copied separately for a later ResolvePivotField.
  if (!S->PivotField())
    SetPivotFieldName(S->PivotFieldName());
  SetDisplayFormat(S->DisplayFormat());
  SetSumFunction(S->SumFunction());
}

void TPivotFieldValueInfoEh::SetPivotField(TPivotFieldEh* Value)
{
  if (Value == FPivotField)
    return;
  FPivotField = Value;
  // Setting null keeps the name, so ResolvePivotField can find the field again.
  if (Value)
    FPivotFieldName = Value->FieldName();
  Changed(false);
}

void TPivotFieldValueInfoEh::SetPivotFieldName(const String& Value)
{
  if (Value == FPivotFieldName)
    return;
  // Only the name changes here; FPivotField keeps its old target until ResolvePivotField runs.
  FPivotFieldName = Value;
  Changed(false);
}

void TPivotFieldValueInfoEh::SetSumFunction(TPivotValueTypeEh Value)
{
  if (Value == FSumFunction)
    return;
  FSumFunction = Value;
  Changed(false);
}

void TPivotFieldValueInfoEh::ResolvePivotField()
{
  auto* Coll = dynamic_cast<TValueFieldsCollectionEh*>(Collection());
  TPivotDataSourceEh* DS = Coll ? Coll->PivotDataSource() : nullptr;
  // The lookup sets the pointer to null when the name is not found or there is no data source, and
  // it raises no change notice.
  FPivotField = DS && DS->PivotFields() ? DS->PivotFields()->FindFieldByName(FPivotFieldName) : nullptr;
}

String TPivotFieldValueInfoEh::DisplayDescription() const
{
  // The function is shown only for a resolved field, as in Amount (Sum).
  if (!FPivotField)
    return FPivotFieldName;
  return FPivotFieldName + QStringLiteral(" (") + PivotValueTypeDisplayNameEh(FSumFunction) + QLatin1Char(')');
}

TValueFieldsCollectionEh::TValueFieldsCollectionEh(TPivotDataSourceEh* APivotDataSource)
  : TCollection(TPivotFieldValueInfoEh::StaticClass()), FPivotDataSource(APivotDataSource)
{
}

TCollectionItem* TValueFieldsCollectionEh::CreateItem()
{
  return new TPivotFieldValueInfoEh(this);
}

void TValueFieldsCollectionEh::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
  inherited::Notify(Item, Action);
  // The event is held back between BeginUpdate and EndUpdate, while the inherited handling runs
  // regardless.
  if (UpdateCount() == 0 && OnChangeNotification)
    RaiseEvent(this, OnChangeNotification, this, Item, Action);
}

void TValueFieldsCollectionEh::Update(TCollectionItem* Item)
{
  inherited::Update(Item);
  // A general change is reported through the same event with a null item, so handlers must not
  // rely on Item being set or read cnExtracting as a removal.
  Notify(nullptr, cnExtracting);
}

void TValueFieldsCollectionEh::UpdatePivotFieldsFromPivotFieldNames()
{
  for (Integer I = 0; I < Count(); ++I)
    Items(I)->ResolvePivotField();
}

Integer TValueFieldsCollectionEh::IndexByPivotFieldName(const String& PivotFieldName) const
{
  // The match is exact, including case, unlike FindFieldByName.
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->PivotFieldName() == PivotFieldName)
      return I;
  return -1;
}

Integer TValueFieldsCollectionEh::IndexOf(TPivotFieldValueInfoEh* PivotFieldValueInfo) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == PivotFieldValueInfo)
      return I;
  return -1;
}

void TValueFieldsCollectionEh::Move(Integer CurIndex, Integer NewIndex)
{
  Items(CurIndex)->SetIndex(NewIndex);
}

TPivotFieldValueInfoEh* TValueFieldsCollectionEh::AddForPivotField(TPivotFieldEh* APivotField, Integer Position)
{
  // Adding, filling in and moving the item count as one update, so the event does not fire for
  // each step.
  BeginUpdate();
  ScopeExit Done([&] { EndUpdate(); });
  TPivotFieldValueInfoEh* Item = Add();
  Item->SetPivotField(APivotField);
  // APivotField must not be null, since its proposed function and format are read here.
  Item->SetSumFunction(APivotField->ProposedSumFunction());
  Item->SetDisplayFormat(APivotField->DisplayFormat());
  // The item is added at the end and then moved: with 3 items present and Position 1 it goes from
  // index 3 to 1. A Position out of range, such as -1, leaves it last.
  if (Position >= 0 && Position < Count())
    Move(Item->Index(), Position);
  return Item;
}

Integer TValueFieldsCollectionEh::DataLines() const
{
  // An empty collection still takes one line.
  if (Count() <= 1)
    return 1;
  // Two values share a line when the second is a count; the order matters, since a count in first
  // place gives two lines.
  if (Count() == 2 && Items(1)->SumFunction() == svtCountEh)
    return 1;
  return Count();
}
