// DBFields.cpp: the field classes (values, conversions, display formats, blobs) and the field list.
#include "platform/data/DB.h"
#include "platform/data/DBAggregateField.h"
#include "platform/data/FieldValues.h"
#include "platform/data/FilterExprParser.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

// What a field's caller goes on with after its handler: the field and its dataset.
static TEventHolds FieldHolds(const TField* Field) { return TEventHolds(Field, nullptr, nullptr, Field->DataSet()); }

// ---------------------------------------------------------------------------
// TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::~TField()
{
  // The field list's change reaches the dataset's links.
  if (TDataSet* D = FDataSet) {
    // The removal tells the dataset's listeners, and what they raise is reported here, since an
    // exception must not leave a destructor.
    RunReportingErrors(this, [&] { D->Fields()->Remove(this); });
    FDataSet = nullptr;
  }
}

void TField::CheckInactive() const
{
  if (FDataSet)
    FDataSet->CheckInactive();
}

// Moves the field between datasets. Both are checked before either list is touched, so a refusal
// by the new dataset leaves the field in the old one. FDataSet is not set here: Remove clears it
// and Add sets it.
void TField::SetDataSet(TDataSet* ADataSet)
{
  if (ADataSet == FDataSet)
    return;
  if (FDataSet)
    FDataSet->CheckInactive();
  if (ADataSet)
    ADataSet->CheckInactive();
  if (FDataSet)
    FDataSet->Fields()->Remove(this);
  if (ADataSet)
    ADataSet->Fields()->Add(this);
}

TComponent* TField::GetParentComponent() const { return FDataSet; }

// A parent that is no dataset casts to null, which takes the field out of its dataset.
void TField::SetParentComponent(TComponent* Value) { SetDataSet(dynamic_cast<TDataSet*>(Value)); }

void TField::ReadState(TReader& Reader)
{
  if (auto* D = dynamic_cast<TDataSet*>(Reader.Parent()))
    SetDataSet(D);
  inherited::ReadState(Reader);
}

void TField::SetFieldName(const String& Value)
{
  CheckInactive();
  // The first comparison lets a field change the case of its own name: for "Amount" to "AMOUNT",
  // FindField, which ignores case, would find this very field and report a duplicate.
  if (FDataSet && Value.compare(FFieldName, Qt::CaseInsensitive) != 0 && FDataSet->FindField(Value))
    DatabaseError(FmtText(dbconsts::SDuplicateFieldName, {Value}), FDataSet);
  FFieldName = Value;
  if (FDataSet)
    FDataSet->DataEvent(deFieldListChange, 0);
}

void TField::SetFieldKind(TFieldKind Value)
{
  if (FFieldKind == Value)
    return;
  CheckInactive();
  FFieldKind = Value;
}

// Clearing the flag turns only a calculated field back into a data field; a lookup field keeps its
// kind. SetLookup mirrors this.
void TField::SetCalculated(bool Value)
{
  if (Value)
    SetFieldKind(fkCalculated);
  else if (FFieldKind == fkCalculated)
    SetFieldKind(fkData);
}

void TField::SetLookup(bool Value)
{
  if (Value)
    SetFieldKind(fkLookup);
  else if (FFieldKind == fkLookup)
    SetFieldKind(fkData);
}

Integer TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(Integer Value)
{
  if (FDataSet)
    FDataSet->Fields()->SetFieldIndex(this, Value);
}

void TField::SetSize(Integer Value)
{
  CheckInactive();
  // The check belongs to the field class and comes before the assignment, so a refused size leaves
  // the old one in place.
  CheckSize(Value);
  FSize = Value;
}

// Tells the dataset's listeners of a changed setting, as a change of layout or of the data shown.
// While the dataset is closed, or there is none, nothing is sent.
void TField::PropertyChanged(bool LayoutAffected)
{
  if (FDataSet && FDataSet->Active())
    FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(const String& Value)
{
  if (Value == FDisplayLabel)
    return;
  // A label equal to the field name is stored as empty, so an empty FDisplayLabel means that no
  // separate label was given.
  FDisplayLabel = Value == FFieldName ? String() : Value;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(Integer Value)
{
  if (Value == FDisplayWidth)
    return;
  FDisplayWidth = Value;
  PropertyChanged(true);
}

void TField::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  PropertyChanged(true);
}

void TField::SetReadOnly(bool Value)
{
  if (Value == FReadOnly)
    return;
  FReadOnly = Value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value)
{
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  PropertyChanged(false);
}

void TField::SetLookupDataSet(TDataSet* Value)
{
  CheckInactive();
  // A field that looked its value up in its own dataset would need that dataset's records while
  // they are being calculated, so this is refused before any link changes.
  if (Value && Value == FDataSet)
    DatabaseError(QString::fromUtf8(dbconsts::SCircularDataLink), this);
  if (FLookupDataSet)
    FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  FLookupList.reset();
  if (Value)
    Value->FreeNotification(this);
}

void TField::SetKeyFields(const String& Value)
{
  FKeyFields = Value;
  // NewVersion hands out numbers from 1 up, so 0 matches none of them and CalcLookupValue resolves
  // the key names again.
  FKeyFieldListVersion = 0;
}

void TField::SetLookupKeyFields(const String& Value)
{
  FLookupKeyFields = Value;
  FLookupList.reset();
}

void TField::SetLookupResultField(const String& Value)
{
  FLookupResultField = Value;
  FLookupList.reset();
}

void TField::SetLookupCache(bool Value)
{
  FLookupCache = Value;
  FLookupList.reset();
}

void TField::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The lookup dataset is being freed: the pointer and the list read from it go together, and
  // CalcLookupValue then gives Null.
  if (Operation == opRemove && AComponent == FLookupDataSet) {
    FLookupDataSet = nullptr;
    FLookupList.reset();
  }
}

// Reads the raw value for the getters and answers false for null. While OnValidate runs it returns
// the proposed value instead of the stored one, so a handler that reads the field sees what is
// about to be written.
bool TField::GetData(Variant& V) const
{
  if (FValidating) {
    V = FValidateValue;
    return !VarIsNull(V) && !VarIsEmpty(V);
  }
  if (!FDataSet)
    DatabaseError(FmtText("Field '%s' has no dataset", {DisplayName()}), this);
  if (!FDataSet->GetFieldData(const_cast<TField*>(this), V)) {
    V = Null;
    return false;
  }
  return true;
}

void TField::SetData(const Variant& V)
{
  if (!FDataSet)
    DatabaseError(FmtText("Field '%s' has no dataset", {DisplayName()}), this);
  // The change's handlers may free the dataset, and its fields with it:
  // both go once the value is set.
  const THoldingCall Holding(FDataSet);
  FDataSet->SetFieldData(this, V);
}

// GetData decides, so during validation this tells whether the proposed value is null.
bool TField::IsNull() const
{
  Variant V;
  return !GetData(V);
}

Variant TField::GetAsVariant() const
{
  Variant V;
  if (!GetData(V))
    return Null;
  return V;
}

// Runs OnValidate with the new value visible through the field. The handler refuses a value by
// raising, which keeps SetVarValue from reaching SetData. Without a handler nothing is set up.
void TField::Validate(const Variant& Value)
{
  if (!OnValidate)
    return;
  // The field, or its dataset, that the handler frees goes once this has ended.
  const THoldingCall Holding(this);
  FValidating = true;
  FValidateValue = Value;
  // Declared after Holding, so it runs first: the two members are reset while the field is still
  // held.
  ScopeExit Done([&] { FValidating = false; FValidateValue = Variant(); });
  // A field or dataset the handler freed takes no value.
  if (!RaiseEvent(FieldHolds(this), OnValidate, this))
    Abort();
}

// The common path of the setters: check the state, check read-only, normalize, validate, store.
// Normalizing comes before validating, so OnValidate sees the value in the form in which it will
// be stored. An exception at any step before SetData leaves the record as it was.
void TField::SetVarValue(const Variant& V)
{
  if (!FDataSet)
    DatabaseError(FmtText("Field '%s' has no dataset", {DisplayName()}), this);
  const TDataSetState S = FDataSet->State();
  const bool DataKind = FFieldKind == fkData || FFieldKind == fkInternalCalc;
  // The range test relies on the order of TDataSetState: the states from dsEdit to dsNewValue may
  // write, and dsInternalCalc is admitted by name. Kinds other than data and internally calculated
  // fields skip the test, as their values do not come from the user's edit.
  if (DataKind && (S < dsEdit || S > dsNewValue) && S != dsInternalCalc)
    DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), FDataSet);
  // A read-only field still takes values for a key search or a filter, since those do not change a
  // record.
  if (DataKind && FReadOnly && S != dsSetKey && S != dsFilter)
    DatabaseError(FmtText(dbconsts::SFieldReadOnly, {DisplayName()}), FDataSet);
  // Null and empty both become Null here, so a field's Normalize receives neither of them from
  // this path.
  Variant Value = (VarIsNull(V) || VarIsEmpty(V)) ? Variant(Null) : Normalize(V);
  // Values computed for calculated fields or set for a filter are not the user's input and skip
  // OnValidate.
  if (S != dsCalcFields && S != dsFilter && S != dsInternalCalc)
    Validate(Value);
  SetData(Value);
}

void TField::AccessError(const char* TypeName) const
{
  DatabaseError(FmtText(dbconsts::SFieldAccessError, {DisplayName(), QString::fromLatin1(TypeName)}));
}

void TField::ConvertError(const char* Text, const String& Value) const
{
  throw EConvertError(FmtText(Text, {Value, DisplayName()}));
}

String TField::GetAsString() const
{
  Variant V = GetAsVariant();
  return VarIsNull(V) ? String() : VarToStr(V);
}

// Text of blanks only becomes null; other text is passed on untrimmed.
void TField::SetBlankAsNull(const String& V) { SetVarValue(V.trimmed().isEmpty() ? Variant(Null) : Variant(V)); }

// Empty text means null for a field in general. TStringField overrides this and keeps an empty
// string as a value of its own.
void TField::SetAsStringValue(const String& V)
{
  if (V.isEmpty())
    SetVarValue(Null);
  else
    SetVarValue(V);
}

// A field class that has no integer form inherits this refusal. The same holds for the float, date
// and boolean getters below, while GetAsLargeInt and GetAsCurrency go through the integer and
// float getters, so overriding those serves both.
Integer TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(Integer V) { SetVarValue(V); }
Int64 TField::GetAsLargeInt() const { return GetAsInteger(); }
void TField::SetAsLargeIntValue(Int64 V) { SetVarValue(V); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double V) { SetVarValue(V); }
Currency TField::GetAsCurrency() const { return Currency(GetAsFloat()); }
void TField::SetAsCurrencyValue(Currency V) { SetVarValue(V); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime V) { SetVarValue(Variant(V)); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool V) { SetVarValue(V); }

void TField::GetText(String& Text, bool DisplayText) const
{
  (void)DisplayText;
  Text = GetAsString();
}

// A text a user typed is read whole, as every box reads it, or refused in
// Russian; code that sets a string goes through SetAsString.
void TField::SetTextValue(const String& Text, const String& BoxName)
{
  // A field that reads typed text as a value has it converted first, with BoxName handed along;
  // for other fields the text itself is the value.
  if (FieldReadsTextAsValue(this))
    SetVarValue(TextToFieldValue(this, Text, BoxName));
  else
    SetAsStringValue(Text);
}

String TField::DisplayText() const
{
  String S;
  // A handler takes the place of GetText. S starts empty, so a handler that sets nothing shows an
  // empty text. Text below works alike and passes false for the text to edit.
  if (OnGetText)
    RaiseEvent(FieldHolds(this), OnGetText, const_cast<TField*>(this), S, true);
  else
    GetText(S, true);
  return S;
}

String TField::Text() const
{
  String S;
  if (OnGetText)
    RaiseEvent(FieldHolds(this), OnGetText, const_cast<TField*>(this), S, false);
  else
    GetText(S, false);
  return S;
}

void TField::SetText(const String& Value, const String& BoxName)
{
  if (OnSetText)
    RaiseEvent(FieldHolds(this), OnSetText, this, Value);
  else
    SetTextValue(Value, BoxName);
}

Variant TField::OldValue() const
{
  if (!FDataSet)
    return Null;
  return FDataSet->GetOldFieldValue(const_cast<TField*>(this));
}

bool TField::CanModify() const
{
  // Calculated and lookup values are computed from other fields, so they are refused before the
  // dataset is asked.
  if (FReadOnly || !FDataSet || FFieldKind == fkCalculated || FFieldKind == fkLookup)
    return false;
  return FDataSet->CanModify();
}

bool TField::Modified() const { return FDataSet && FDataSet->Modified(); }

void TField::FocusControl()
{
  if (!FDataSet || !FDataSet->Active())
    return;
  TField* Self = this;
  // The address of a local pointer goes with the event. The data link that takes the focus sets
  // the pointer to null, which tells the links after it that the request is served.
  FDataSet->DataEvent(deFocusControl, reinterpret_cast<NativeInt>(&Self));
}

void TField::Change() { RaiseEvent(FieldHolds(this), OnChange, this); }

void TField::Bind(bool Binding)
{
  // Opening and closing both forget the resolved key fields, since the field objects behind them
  // may be replaced.
  FKeyFieldListVersion = 0;
  FLookupList.reset();   // the next opening reads the lookup dataset afresh
  if (FFieldKind != fkLookup)
    return;
  // A lookup field needs all four settings. An incomplete one is refused on binding, not later at
  // the first calculated record; unbinding does not check.
  if (Binding && (!FLookupDataSet || FKeyFields.isEmpty() || FLookupKeyFields.isEmpty() ||
                  FLookupResultField.isEmpty()))
    DatabaseError(FmtText(dbconsts::SLookupInfoError, {DisplayName()}), FDataSet);
}

// The results of the lookup dataset by the text of their key: keys that
// Lookup finds equal have the same text.
struct TField::TLookupList {
  QHash<QString, Variant> Results;
  std::vector<bool> TextKeys;   // by lookup key field: compared as text
  Int64 FieldListVersion = 0;   // of the lookup dataset's fields when read
};

static bool IsTextField(const TField* F)
{
  switch (F->DataType()) {
  case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: case ftMemo: case ftWideMemo:
    return true;
  default:
    return false;
  }
}

// One key value's part of a list key; false where the list cannot answer
// (a text looked up in a field of another kind compares as Lookup does).
static bool AppendLookupKey(QString& Key, const Variant& V, bool Text)
{
  // Builds one part of the key as a type letter, the value and an end mark, so the values 'A' and
  // 5 give "sA", mark, "i5", mark. The letters keep the text "5" apart from the number 5, and null
  // has a code of its own.
  if (VarIsNull(V) || VarIsEmpty(V))
    Key += u'\x01';
  else if (Text)
    Key += u's' + VarToStr(V);
  else if (VarIsStr(V))
    return false;
  else if (VarIsOrdinal(V))
    Key += u'i' + QString::number(V.AsInt64());
  else if (const double D = V.AsDouble(); std::trunc(D) == D && std::fabs(D) < 9e15)
    Key += u'i' + QString::number(Int64(D));
  else
    Key += u'f' + QString::number(D, 'g', 17);
  Key += u'\x1f';
  return true;
}

// Reads the whole lookup dataset into a table from key text to result. The new list is put in
// place only at the end, so an exception during the walk leaves no half-filled list behind.
void TField::RefreshLookupList()
{
  FLookupList.reset();
  if (!FLookupCache || !FLookupDataSet || !FLookupDataSet->Active())
    return;
  TDataSet* D = FLookupDataSet;
  // The walk moves the lookup dataset's record, so a pending edit has to be settled first.
  D->CheckBrowseMode();
  auto List = std::make_unique<TLookupList>();
  const std::vector<TField*> Keys = D->GetFieldList(FLookupKeyFields);
  for (TField* K : Keys)
    List->TextKeys.push_back(IsTextField(K));
  List->FieldListVersion = D->Fields()->Version();
  const TBookmark Start = D->GetBookmark();
  {
    D->DisableControls();
    // The controls are enabled when this block ends, after the bookmark has been restored, so they
    // do not show the rows passed on the way.
    ScopeExit Enable([&] { D->EnableControls(); });
    for (D->First(); !D->Eof(); D->Next()) {
      QString Key;
      // A row whose key cannot be written as text is left out of the list.
      bool Listed = true;
      for (std::size_t I = 0; I < Keys.size() && Listed; ++I)
        Listed = AppendLookupKey(Key, Keys[I]->Value(), List->TextKeys[I]);
      if (Listed && !List->Results.contains(Key))   // the first match, as Lookup finds it
        List->Results.insert(Key, D->FieldValues(FLookupResultField));
    }
    if (!Start.isEmpty())
      D->GotoBookmark(Start);
  }
  FLookupList = std::move(List);
}

// Sets the lookup result for the current record, from the cached list when there is one and by a
// search otherwise. It writes with SetData, past the state checks and OnValidate of SetVarValue,
// as the value is computed and not entered.
void TField::CalcLookupValue()
{
  if (!FLookupDataSet || !FLookupDataSet->Active()) {
    FLookupList.reset();
    SetData(Null);
    return;
  }
  // The key names are resolved once per version of the field list, not for each record.
  if (FKeyFieldListVersion != FDataSet->Fields()->Version()) {
    FKeyFieldList = FDataSet->GetFieldList(FKeyFields);
    FKeyFieldListVersion = FDataSet->Fields()->Version();
  }
  const std::vector<TField*>& Keys = FKeyFieldList;
  if (FLookupCache) {
    // A changed field list in the lookup dataset makes the cached list stale, as its key kinds
    // were taken from the old fields.
    if (!FLookupList || FLookupList->FieldListVersion != FLookupDataSet->Fields()->Version())
      RefreshLookupList();
    QString Key;
    // The list answers only when both sides have the same number of keys; otherwise the search
    // below decides.
    bool Listed = FLookupList && FLookupList->TextKeys.size() == Keys.size();
    for (std::size_t I = 0; I < Keys.size() && Listed; ++I)
      Listed = AppendLookupKey(Key, Keys[I]->Value(), FLookupList->TextKeys[I]);
    if (Listed) {
      // A key missing from the list gives Null. That is an answer, and no search follows it.
      SetData(FLookupList->Results.value(Key, Null));
      return;
    }
  }
  Variant KeyValues;
  // Lookup takes a single key as a plain value and several keys as one array, in the order of
  // FKeyFields.
  if (Keys.size() == 1) {
    KeyValues = Keys[0]->Value();
  } else {
    std::vector<Variant> Vals;
    for (TField* K : Keys)
      Vals.push_back(K->Value());
    KeyValues = VarArrayOf(Vals);
  }
  SetData(FLookupDataSet->Lookup(FLookupKeyFields, KeyValues, FLookupResultField));
}

// ---- strings

TStringField::TStringField(TComponent* AOwner) : TField(AOwner)
{
  SetDataType(ftString);
  FSize = 20;
}

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

void TStringField::CheckSize(Integer Value) const
{
  if (Value < 0)
    DatabaseError(QString::fromUtf8(dbconsts::SInvalidFieldSize), this);
}

String TStringField::GetAsString() const
{
  Variant V;
  if (!GetData(V))
    return String();
  const String S = V.AsString();
  // A fixed-width column pads its text, so the padding is taken off on reading and the callers
  // compare the bare text.
  return FFixedChar ? WithoutCharPadding(S).toString() : S;
}

Variant TStringField::GetAsVariant() const
{
  Variant V;
  if (!GetData(V))
    return Null;
  // The value goes through GetAsString to lose the padding. Null is tested first, because
  // GetAsString gives an empty string for it and the two would be mixed up.
  return Variant(GetAsString());
}

// Unlike the base class, an empty text is stored as an empty string and not as null.
void TStringField::SetAsStringValue(const String& V) { SetVarValue(V); }

Variant TStringField::Normalize(const Variant& V) const
{
  // Texts keep what was typed; the server reports an overlong value itself.
  return Variant(V.AsString());
}

template <class T>
T TStringField::TextAsNumber(bool (*TryConvert)(const String&, T&), const char* Error) const
{
  const String S = GetAsString().trimmed();
  T Value{};
  // Null and blank text read as zero, " 42 " reads as 42, and text that is no number raises a
  // conversion error with the field's name.
  if (!S.isEmpty() && !TryConvert(S, Value))
    ConvertError(Error, S);
  return Value;
}

Integer TStringField::GetAsInteger() const { return TextAsNumber<Integer>(TryStrToInt, dbconsts::SNotAnInteger); }
Int64 TStringField::GetAsLargeInt() const { return TextAsNumber<Int64>(TryStrToInt64, dbconsts::SNotAnInteger); }
double TStringField::GetAsFloat() const { return TextAsNumber<double>(TryStrToFloat, dbconsts::SNotAFloat); }

bool TStringField::GetAsBoolean() const
{
  const String S = GetAsString().trimmed();
  if (S.isEmpty())
    return false;
  // The first letter decides, in either case: "Yes", "true" and "1" are true, "No" and "0" are
  // false. Any other beginning raises, and blank text is false.
  const QChar C = S[0].toUpper();
  if (C == u'T' || C == u'Y' || C == u'1')
    return true;
  if (C == u'F' || C == u'N' || C == u'0')
    return false;
  ConvertError(dbconsts::SNotABoolean, S);
}

TDateTime TStringField::GetAsDateTime() const
{
  const String S = GetAsString();
  if (S.trimmed().isEmpty())
    return TDateTime(0);
  return Variant(S).AsDateTime();
}

// ---- numbers

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { FAlignment = taRightJustify; }

void TNumericField::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value)
{
  if (Value == FEditFormat)
    return;
  FEditFormat = Value;
  PropertyChanged(false);
}

void TNumericField::GetText(String& Text, bool DisplayText) const
{
  Variant V;
  if (!GetData(V)) {
    Text.clear();
    return;
  }
  // The display format serves display, and editing too while no edit format is set. DisplayText
  // goes along because currency signs are added for display only.
  Text = FormatValue(V, DisplayText || FEditFormat.isEmpty() ? FDisplayFormat : FEditFormat, DisplayText);
}

String TNumericField::FormatValue(const Variant& V, const String& Format, bool DisplayText) const
{
  (void)Format;
  (void)DisplayText;
  return V.AsString();
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftSmallint); }
TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftLargeint); }
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

void TIntegerField::CheckRange(Int64 Value) const
{
  // Both limits at 0 mean that no range was set. With 0 and 100 the value -5 is refused, and with
  // -10 and 0 the value 5 is. LowLimit and HighLimit apply in either case.
  const bool Bounded = FMinValue != 0 || FMaxValue != 0;
  if (Value < LowLimit() || Value > HighLimit() || (Bounded && (Value < FMinValue || Value > FMaxValue)))
    RangeError(QString::number(Value));
}

void TIntegerField::RangeError(const String& Value) const
{
  throw ERangeError(FmtText("%s is not a valid value for field '%s'", {Value, DisplayName()}));
}

// Turns text, a float or an ordinal into the field's integer. All work is done in Int64 and the
// range is checked there, before the cast to Integer could cut digits off.
Variant TIntegerField::Normalize(const Variant& V) const
{
  Int64 I = 0;
  if (VarIsStr(V)) {
    const String S = V.AsString().trimmed();
    if (!TryStrToInt64(S, I))
      ConvertError(dbconsts::SNotAnInteger, S);
  } else if (VarIsFloat(V)) {
    // NaN, the infinities and what no Int64 holds have no integer to round
    // to: refused as given.
    const double D = V.AsDouble();
    // The bounds are not symmetric: -2^63 is an Int64 and 2^63 is not, hence the two different
    // comparisons. The test must precede llround, whose result is unspecified for a value that
    // does not fit.
    if (!std::isfinite(D) || D < -0x1p63 || D >= 0x1p63)
      RangeError(QString::number(D));
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    I = std::llround(D);
  } else {
    I = V.AsInt64();
  }
  CheckRange(I);
  // Only a large integer field keeps 64 bits; the others store an Integer, and GetAsVariant makes
  // the same choice on reading.
  if (DataType() == ftLargeint)
    return Variant(I);
  return Variant(Integer(I));
}

Variant TIntegerField::GetAsVariant() const
{
  Variant V;
  if (!GetData(V))
    return Null;
  if (DataType() == ftLargeint)
    return Variant(V.AsInt64());
  return Variant(V.AsInteger());
}

Int64 TIntegerField::GetAsLargeInt() const
{
  Variant V;
  return GetData(V) ? V.AsInt64() : 0;
}

Integer TIntegerField::GetAsInteger() const { return Integer(GetAsLargeInt()); }
double TIntegerField::GetAsFloat() const { return double(GetAsLargeInt()); }
bool TIntegerField::GetAsBoolean() const { return GetAsLargeInt() != 0; }

String TIntegerField::GetAsString() const
{
  Variant V;
  return GetData(V) ? IntToStr(V.AsInt64()) : String();
}

String TIntegerField::FormatValue(const Variant& V, const String& Format, bool) const
{
  return Format.isEmpty() ? IntToStr(V.AsInt64()) : FormatFloat(Format, double(V.AsInt64()));
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::SetCurrency(bool Value)
{
  if (Value == FCurrency)
    return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TFloatField::SetPrecision(Integer Value)
{
  // Clamped before the comparison, so asking for 20 twice gives 15 and tells the listeners once.
  Value = std::clamp(Value, 2, 15);
  if (Value == FPrecision)
    return;
  FPrecision = Value;
  PropertyChanged(false);
}

Variant TFloatField::Normalize(const Variant& V) const
{
  if (VarIsStr(V)) {
    const String S = V.AsString().trimmed();
    double D;
    if (!TryStrToFloat(S, D))
      ConvertError(dbconsts::SNotAFloat, S);
    return Variant(D);
  }
  return Variant(V.AsDouble());
}

Variant TFloatField::GetAsVariant() const
{
  Variant V;
  return GetData(V) ? Variant(V.AsDouble()) : Variant(Null);
}

double TFloatField::GetAsFloat() const
{
  Variant V;
  return GetData(V) ? V.AsDouble() : 0.0;
}

Integer TFloatField::GetAsInteger() const { return Integer(std::llround(GetAsFloat())); }
Currency TFloatField::GetAsCurrency() const { return Currency(GetAsFloat()); }

// The server keeps "not a number" as a value of float and numeric columns,
// and infinities in float ones; they are shown as the server writes them.
static const QString NotANumberText = QStringLiteral("NaN");

static String NonFiniteText(double D)
{
  // NaN is tested first, because it compares false with everything and would otherwise come out as
  // "Infinity".
  if (std::isnan(D))
    return NotANumberText;
  return D < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

String TFloatField::GetAsString() const
{
  Variant V;
  if (!GetData(V))
    return String();
  const double D = V.AsDouble();
  return !std::isfinite(D) ? NonFiniteText(D) : FloatToStr(D);
}

String TFloatField::FormatValue(const Variant& V, const String& Format, bool DisplayText) const
{
  const double D = V.AsDouble();
  // NaN and the infinities skip the formats. For the rest a format comes first, then the currency
  // form, which is used for display only, then the general form with FPrecision digits.
  if (!std::isfinite(D))
    return NonFiniteText(D);
  if (!Format.isEmpty())
    return FormatFloat(Format, D);
  if (FCurrency && DisplayText)
    return FloatToStrF(D, ffCurrency, FPrecision, FormatSettings.CurrencyDecimals);
  return FloatToStrF(D, ffGeneral, FPrecision, 0);
}

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner)
{
  SetDataType(ftBCD);
  FSize = 4;
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TBCDField(AOwner)
{
  SetDataType(ftFMTBcd);
  FSize = 8;
}

void TBCDField::SetCurrency(bool Value)
{
  if (Value == FCurrency)
    return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TBCDField::SetPrecision(Integer Value)
{
  if (Value == FPrecision)
    return;
  FPrecision = Value;
  PropertyChanged(false);
}

void TBCDField::CheckSize(Integer Value) const
{
  // Currency keeps four decimals, so a larger scale could not be stored in this field.
  // TFMTBCDField keeps its digits as text and allows more.
  if (Value < 0 || Value > 4)
    DatabaseError(QString::fromUtf8(dbconsts::SInvalidFieldSize), this);
}

void TFMTBCDField::CheckSize(Integer Value) const
{
  if (Value < 0 || Value > 64)
    DatabaseError(QString::fromUtf8(dbconsts::SInvalidFieldSize), this);
}

// The precision plus one place for the sign and one for the point when there are decimals:
// precision 18 and size 4 give 20. Without a precision the width is 10.
Integer TBCDField::GetDefaultWidth() const { return FPrecision > 0 ? FPrecision + 1 + (FSize > 0 ? 1 : 0) : 10; }

// A decimal must keep its integer digits within precision minus scale,
// counted on the exact value: as a double, 99999999999999.9999 is 1e14.
static void CheckDecimalRange(Currency C, Integer Precision, Integer Scale, const TField* Field)
{
  // The widest Currency is what a dataset keeps the server's NaN as.
  if (C == MaxCurrency)
    throw EOverflow(FmtText("BCD overflow (field '%s')", {Field->DisplayName()}));
  const Integer IntDigits = Precision - Scale;
  // With 14 integer digits and four decimals the limit below is 10^18, which an Int64 holds; one
  // digit more would overflow it.
  if (Precision <= 0 || IntDigits >= 15)   // Currency has no more
    return;
  // The limit is in raw units, the value times Currency::Scale. Precision 5 and scale 2 leave
  // three integer digits, so 999.99 passes while 1000 and -1000 overflow. A scale above the
  // precision counts as no integer digits and admits only values between -1 and 1.
  Int64 Limit = Currency::Scale;
  for (Integer I = 0; I < std::max(IntDigits, 0); ++I)
    Limit *= 10;
  const Int64 Raw = C.Raw();
  if (Raw >= Limit || Raw <= -Limit)
    throw EOverflow(FmtText("BCD overflow (field '%s')", {Field->DisplayName()}));
}

Variant TBCDField::Normalize(const Variant& V) const
{
  Currency C;
  if (VarIsStr(V)) {
    // Read digit for digit; a number that reads only as a double is too
    // wide for the field.
    const String S = V.AsString().trimmed();
    double D;
    if (!TryStrToCurr(S, C)) {
      // Two failures are told apart: text that is no number at all is a conversion error, and a
      // number that does not fit Currency is an overflow.
      if (!TryStrToFloat(S, D))
        ConvertError(dbconsts::SNotAFloat, S);
      throw EOverflow(FmtText("BCD overflow (field '%s')", {DisplayName()}));
    }
  } else {
    C = V.AsCurrency();
  }
  CheckDecimalRange(C, FPrecision, FSize, this);
  return Variant(C);
}

[[noreturn]] static void RefuseCurrencyOfNaN()
{
  throw EInvalidArgument(QStringLiteral("Invalid floating point operation"));   // as Currency of any NaN
}

// The server's NaN as the dataset gives it to a decimal field of few digits:
// a double that is no number, where the others are Currency.
static bool IsNotANumberValue(const Variant& V)
{
  // The mask strips the flag bits of the variant type, so only the kind is compared. AsDouble is
  // read only once the value is known to be a double.
  return (VarType(V) & varTypeMask) == varDouble && std::isnan(V.AsDouble());
}

Variant TBCDField::GetAsVariant() const
{
  Variant V;
  if (!GetData(V))
    return Null;
  // NaN is handed on as the double it came as, because Currency has no such value.
  return IsNotANumberValue(V) ? V : Variant(V.AsCurrency());
}

Currency TBCDField::GetAsCurrency() const
{
  Variant V;
  if (!GetData(V))
    return Currency();
  // GetAsLargeInt and GetAsInteger read through this getter, so they refuse NaN as well.
  // GetAsFloat, GetAsVariant and the text getters can return it.
  if (IsNotANumberValue(V))
    RefuseCurrencyOfNaN();
  return V.AsCurrency();
}

double TBCDField::GetAsFloat() const
{
  Variant V;
  if (!GetData(V))
    return 0.0;
  return IsNotANumberValue(V) ? V.AsDouble() : double(V.AsCurrency());
}

Int64 TBCDField::GetAsLargeInt() const { return std::llround(double(GetAsCurrency())); }
Integer TBCDField::GetAsInteger() const { return Integer(GetAsLargeInt()); }

String TBCDField::GetAsString() const
{
  Variant V;
  if (!GetData(V))
    return String();
  return IsNotANumberValue(V) ? NotANumberText : CurrToStr(V.AsCurrency());
}

String TBCDField::FormatValue(const Variant& V, const String& Format, bool DisplayText) const
{
  // NaN is caught before AsCurrency. After that a format wins over the currency form, and the
  // currency form is for display only.
  if (IsNotANumberValue(V))
    return NotANumberText;
  const Currency C = V.AsCurrency();
  if (!Format.isEmpty())
    return FormatCurr(Format, C);
  if (FCurrency && DisplayText)
    return CurrToStrF(C, ffCurrency, FormatSettings.CurrencyDecimals);
  return CurrToStr(C);
}

// ---- exact decimals

// Digits of a canonical decimal text: sign, integer digits, fraction digits.
struct TDecimalParts {
  bool Negative = false;
  String Int;
  String Frac;
};

// Expects text already in canonical form, with '.' as the point and no blanks: "-12.50" gives the
// sign, "12" and "50". Nothing is checked here; ParseDecimal is the one that reads foreign text.
static TDecimalParts SplitDecimal(const String& Text)
{
  TDecimalParts P;
  String T = Text;
  if (T.startsWith(u'-')) {
    P.Negative = true;
    T.remove(0, 1);
  }
  const qsizetype Point = T.indexOf(u'.');
  P.Int = Point < 0 ? T : T.left(Point);
  P.Frac = Point < 0 ? String() : T.mid(Point + 1);
  return P;
}

// Puts the parts back into canonical text. Leading zeros go but one digit stays, so "007" gives
// "7" and no integer digits give "0". Fraction zeros are kept as they carry the scale, and a zero
// loses its minus: "-0.00" becomes "0.00".
static String JoinDecimal(TDecimalParts P)
{
  while (P.Int.size() > 1 && P.Int.startsWith(u'0'))
    P.Int.remove(0, 1);
  if (P.Int.isEmpty())
    P.Int = QStringLiteral("0");
  const bool Zero = P.Int == u"0" && std::all_of(P.Frac.begin(), P.Frac.end(), [](QChar C) { return C == u'0'; });
  String S = P.Negative && !Zero ? QStringLiteral("-") : String();
  S += P.Int;
  if (!P.Frac.isEmpty())
    S += u'.' + P.Frac;
  return S;
}

// Rounds half away from zero to Scale fraction digits (fewer are kept).
static void RoundDecimal(TDecimalParts& P, Integer Scale)
{
  if (P.Frac.size() <= Scale)
    return;
  // The first dropped digit decides. For 9.995 and scale 2 it is the 5, so the digits "999" are
  // raised: each 9 turns to 0, a 1 is put in front, and "1000" is split again into "10" and "00".
  const bool Up = P.Frac[Scale] >= u'5';
  P.Frac.truncate(Scale);
  if (!Up)
    return;
  String Digits = P.Int + P.Frac;
  qsizetype I = Digits.size() - 1;
  for (; I >= 0 && Digits[I] == u'9'; --I)
    Digits[I] = u'0';
  if (I < 0)
    Digits.prepend(u'1');
  else
    Digits[I] = QChar(Digits[I].unicode() + 1);
  // Split from the right, as a carry may have made the integer part one digit longer.
  P.Int = Digits.left(Digits.size() - Scale);
  P.Frac = Digits.right(Scale);
}

// Typed or stored decimal text into canonical parts; the point may be the
// locale's separator or '.'.
static bool ParseDecimal(const String& Text, TDecimalParts& P)
{
  String T = Text.trimmed();
  P = TDecimalParts();
  if (T.startsWith(u'-') || T.startsWith(u'+')) {
    P.Negative = T.startsWith(u'-');
    T.remove(0, 1);
  }
  bool Point = false;
  for (QChar C : T) {
    // isDigit also accepts the digits of other scripts, so the code is limited to ASCII, which the
    // later digit arithmetic and comparisons need.
    if (C.isDigit() && C.unicode() < 128) {
      (Point ? P.Frac : P.Int) += C;
    } else if ((C == u'.' || C == FormatSettings.DecimalSeparator) && !Point) {
      Point = true;
    } else {
      return false;
    }
  }
  // One side of the point is enough: ".5" and "5." are read, while a lone point, a lone sign and
  // empty text are refused. An exponent or a second point was refused in the loop.
  return !P.Int.isEmpty() || !P.Frac.isEmpty();
}

// Counts integer digits without leading zeros: "007" has one and "0" has none, so 0.50 fits a
// precision of 2 with scale 2.
static Integer IntegerDigits(const TDecimalParts& P)
{
  qsizetype I = 0;
  while (I < P.Int.size() && P.Int[I] == u'0')
    ++I;
  return Integer(P.Int.size() - I);
}

// Splits a format at ';' outside quotes.
static QStringList FormatSections(const String& Format)
{
  // Starts with one empty section, so the caller may read Sections[0] even for an empty format.
  // The quotes stay in the text, because the caller has to skip the literals again.
  QStringList Sections(String{});
  QChar Quote;
  for (QChar C : Format) {
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
    } else if (C == u'\'' || C == u'"') {
      Quote = C;
    } else if (C == u';') {
      Sections << String();
      continue;
    }
    Sections.last() += C;
  }
  return Sections;
}

// Formats the digits of the text themselves, without a double in between, so long numbers keep all
// their digits. It picks the section, counts its placeholders, shapes the digits to them and then
// writes the section out. The text must be canonical, as SplitDecimal expects.
String FormatDecimalText(const String& Format, const String& DecimalText)
{
  TDecimalParts P = SplitDecimal(DecimalText);
  const QStringList Sections = FormatSections(Format);
  const auto AllZero = [](const String& Digits) { return Digits.count(u'0') == Digits.size(); };
  const bool Zero = AllZero(P.Int) && AllZero(P.Frac);
  String Section = Sections[0];
  bool Minus = P.Negative && !Zero;
  // The third section serves zero and the second negative numbers; an empty or absent one leaves
  // the first in force. So -1.5 under "0.00;(0.00)" gives "(1.50)", and under "0.00" it gives
  // "-1.50".
  if (Zero && Sections.size() >= 3 && !Sections[2].isEmpty()) {
    Section = Sections[2];
    Minus = false;
  } else if (P.Negative && !Zero && Sections.size() >= 2 && !Sections[1].isEmpty()) {
    Section = Sections[1];
    Minus = false;   // the negative section writes its own sign
  }
  // the placeholders: integer ones before the point, fraction ones after
  Integer IntRequired = 0, FracTotal = 0, FracRequired = 0;
  // A '#' before the first integer zero requires no digit, while one after it does: "#,##0"
  // requires one digit and "0##" three. The scientific form is left to FormatFloat, which works on
  // a double.
  bool SeenPoint = false, SeenZero = false, Thousands = false;
  QChar Quote;
  for (QChar C : Section) {
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
      continue;
    }
    if (C == u'\'' || C == u'"')
      Quote = C;
    else if (C == u'E' || C == u'e')
      return FormatFloat(Format, DecimalText.toDouble());
    else if (C == u'.')
      SeenPoint = true;
    else if (C == u',' && !SeenPoint)
      Thousands = true;
    else if ((C == u'0' || C == u'#') && SeenPoint) {
      ++FracTotal;
      if (C == u'0')
        FracRequired = FracTotal;
    } else if (C == u'0' || (C == u'#' && SeenZero)) {
      SeenZero = true;
      ++IntRequired;
    }
  }
  // Rounded and padded to all fraction places, then cut back to the required ones: "0.0##" shows
  // 2.5 as "2.5" and 2 as "2.0".
  RoundDecimal(P, FracTotal);
  P.Frac = P.Frac.leftJustified(FracTotal, u'0');
  while (P.Frac.size() > FracRequired && P.Frac.endsWith(u'0'))
    P.Frac.chop(1);
  while (!P.Int.isEmpty() && P.Int.startsWith(u'0'))
    P.Int.remove(0, 1);
  // The number's own leading zeros are gone by now and the format's are put in: "000" shows 7 as
  // "007", while "#.00" shows 0.5 as ".50".
  P.Int = P.Int.rightJustified(IntRequired, u'0');
  if (AllZero(P.Int) && AllZero(P.Frac))
    Minus = false;   // rounded to nothing
  // Goes from the right in steps of three: 1234567 gets its separators before 567 and then before
  // 234. Going leftward keeps the positions still to come valid.
  if (Thousands)
    for (qsizetype I = P.Int.size() - 3; I > 0; I -= 3)
      P.Int.insert(I, FormatSettings.ThousandSeparator);
  // the text: literals as written, the digits at the first placeholder
  String Out = Minus ? QStringLiteral("-") : String();
  bool IntDone = false;
  SeenPoint = false;
  Quote = QChar();
  for (QChar C : Section) {
    if (!Quote.isNull()) {
      if (C == Quote)
        Quote = QChar();
      else
        Out += C;
      continue;
    }
    if (C == u'\'' || C == u'"') {
      Quote = C;
    } else if (C == u'.' && !SeenPoint) {
      SeenPoint = true;
      // A format that starts with the point, such as ".00", has no integer placeholder before it,
      // so the integer digits are written here and not lost.
      if (!IntDone)
        Out += P.Int;
      IntDone = true;
      // The separator is written only with digits after it: "0.##" shows 2 as "2".
      if (!P.Frac.isEmpty())
        Out += FormatSettings.DecimalSeparator + P.Frac;
    } else if (C == u'0' || C == u'#' || (C == u',' && !SeenPoint)) {
      // The first placeholder writes the whole integer part and later ones write nothing, so a
      // number longer than its placeholders is not cut.
      if (!IntDone && !SeenPoint && C != u',') {
        Out += P.Int;
        IntDone = true;
      }
    } else {
      Out += C;
    }
  }
  return Out;
}

// A numeric value that is no finite number (NaN; the infinities a numeric
// of no fixed scale keeps), as the server writes it; empty for a number.
static String NonFiniteDecimalText(const String& Text)
{
  // Case and outer blanks do not matter, and the fixed spelling is returned: " nan " gives "NaN".
  // The other methods can therefore compare the words exactly.
  const QStringView T = QStringView(Text).trimmed();
  for (const char* Word : {"NaN", "Infinity", "-Infinity"})
    if (T.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(Word);
  return String();
}

// NaN and, where no precision bounds the number, the infinities: the server
// keeps them in a numeric as it keeps any number. A bounded numeric cannot
// hold an infinity: refused naming the field.
static Variant NonFiniteDecimal(const TFMTBCDField* Field, const String& Word)
{
  if (Word != NotANumberText && Field->Precision() > 0)
    throw EConvertError(FmtText("В поле \"%s\" число из %s знаков, %s после запятой, а введено \"%s\".",
                                {Field->DisplayName(), QString::number(Field->Precision()),
                                 QString::number(std::max(Field->Size(), 0)), Word}));
  return Variant(Word);
}

// Turns any input into canonical decimal text, which is how this field stores its value. Text,
// decimals, currency and integers are read digit by digit; only what is left goes through a
// double. The result has exactly FSize fraction digits: 12.5 with size 4 is stored as "12.5000".
Variant TFMTBCDField::Normalize(const Variant& V) const
{
  TDecimalParts P;
  const int T = VarType(V) & varTypeMask;
  if (VarIsStr(V)) {
    // The words are looked for before parsing, since ParseDecimal refuses letters.
    if (const String Word = NonFiniteDecimalText(V.AsString()); !Word.isEmpty())
      return NonFiniteDecimal(this, Word);
    if (!ParseDecimal(V.AsString(), P))
      ConvertError(dbconsts::SNotAFloat, V.AsString().trimmed());
  } else if (T == varFMTBcd) {
    ParseDecimal(VarFMTBcdToInvariantStr(V), P);
  } else if (T == varCurrency) {
    // CurrToStr writes the locale's separator, which ParseDecimal accepts along with '.'.
    ParseDecimal(CurrToStr(V.AsCurrency()), P);
  } else if (T == varInteger || T == varInt64 || T == varSmallint || T == varShortInt || T == varByte ||
             T == varWord || T == varLongWord || T == varBoolean) {
    ParseDecimal(QString::number(V.AsInt64()), P);
  } else {
    const double D = V.AsDouble();
    if (!std::isfinite(D))
      return NonFiniteDecimal(this, NonFiniteText(D));
    ParseDecimal(QString::number(D, 'f', std::max(FSize, 0)), P);
  }
  RoundDecimal(P, std::max(FSize, 0));
  P.Frac = P.Frac.leftJustified(std::max(FSize, 0), u'0');   // as the server writes it
  // Checked after rounding, which can add a digit: 99.995 with precision 4 and size 2 becomes
  // 100.00, whose three integer digits exceed the two allowed.
  if (FPrecision > 0 && IntegerDigits(P) > FPrecision - FSize)
    throw EOverflow(FmtText("BCD overflow (field '%s')", {DisplayName()}));
  return Variant(JoinDecimal(P));
}


static bool IsNonFiniteDecimalText(const String& Exact)
{
  return Exact == NotANumberText || Exact == QLatin1String("Infinity") || Exact == QLatin1String("-Infinity");
}

static double NonFiniteValue(const String& Exact)
{
  if (Exact == NotANumberText)
    return std::numeric_limits<double>::quiet_NaN();
  return Exact.startsWith(u'-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// The source of all getters of this class: the value as canonical text, one of the non-finite
// words, or empty for null. Stored text is parsed once and remembered, since a grid or a sum reads
// the same value several times.
String TFMTBCDField::AsDecimalText() const
{
  Variant V;
  if (!GetData(V))
    return String();
  const String Source = VarIsStr(V) ? V.AsString() : String();
  // The remembered result holds as long as the stored text is the same. Sharing the same buffer is
  // tested first because it costs no comparison of characters.
  if (FParsed && VarIsStr(V) && (Source.isSharedWith(FParsedSource) || Source == FParsedSource))
    return FParsedExact;
  if (VarIsFMTBcd(V))
    return VarFMTBcdToInvariantStr(V);
  TDecimalParts P;
  if (!VarIsStr(V) || !ParseDecimal(Source, P)) {
    // Text that is no plain decimal is either one of the words or a form such as one with an
    // exponent, which is read as a double below.
    if (VarIsStr(V) && !NonFiniteDecimalText(Source).isEmpty())
      return NonFiniteDecimalText(Source);
    if (!VarIsStr(V) && !std::isfinite(V.AsDouble()))
      return NonFiniteText(V.AsDouble());
    ParseDecimal(QString::number(V.AsDouble(), 'f', std::max(FSize, 0)), P);
  }
  const String Exact = JoinDecimal(P);
  if (!VarIsStr(V))
    return Exact;
  // Source, text and number are replaced together; FParsed is set last and tells that they belong
  // to one another.
  FParsedSource = Source;
  FParsedExact = Exact;
  FParsedNumber = Exact.toDouble();
  FParsed = true;
  return Exact;
}

Variant TFMTBCDField::GetAsVariant() const
{
  const String Exact = AsDecimalText();
  // The non-finite words have no decimal form and are given as a double. Empty text can only mean
  // null here, as a decimal has at least one digit.
  if (IsNonFiniteDecimalText(Exact))
    return Variant(NonFiniteValue(Exact));
  return Exact.isEmpty() ? Variant(Null) : VarFMTBcdCreate(Exact);
}

double TFMTBCDField::GetAsFloat() const
{
  const String Exact = AsDecimalText();
  if (IsNonFiniteDecimalText(Exact))
    return NonFiniteValue(Exact);
  return FParsed && Exact.isSharedWith(FParsedExact) ? FParsedNumber : Exact.toDouble();
}
Int64 TFMTBCDField::GetAsLargeInt() const { return std::llround(GetAsFloat()); }
Integer TFMTBCDField::GetAsInteger() const { return Integer(GetAsLargeInt()); }
Currency TFMTBCDField::GetAsCurrency() const
{
  const String Exact = AsDecimalText();
  // The infinities are refused here along with NaN, as Currency holds neither.
  if (IsNonFiniteDecimalText(Exact))
    RefuseCurrencyOfNaN();
  return Exact.isEmpty() ? Currency() : VarFMTBcdCreate(Exact).AsCurrency();
}

// The exact digits with the locale's separator and no trailing zeros.
String TFMTBCDField::GetAsString() const
{
  const String Text = AsDecimalText();
  if (Text.isEmpty() || IsNonFiniteDecimalText(Text))
    return Text;
  TDecimalParts P = SplitDecimal(Text);
  while (P.Frac.endsWith(u'0'))
    P.Frac.chop(1);
  String S = JoinDecimal(P);
  return S.replace(u'.', FormatSettings.DecimalSeparator);
}

String TFMTBCDField::FormatValue(const Variant&, const String& Format, bool DisplayText) const
{
  // The value parameter is not used: the text is read from the field, so the remembered digits
  // serve here too. GetText has dealt with null before it calls this.
  const String Exact = AsDecimalText();
  if (IsNonFiniteDecimalText(Exact))
    return Exact;
  if (!Format.isEmpty())
    return FormatDecimalText(Format, Exact);
  if (FCurrency && DisplayText)
    return FloatToStrF(Exact.toDouble(), ffCurrency, 18, FormatSettings.CurrencyDecimals);
  return GetAsString();
}

// ---- booleans

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

void TBooleanField::SetDisplayValues(const String& Value)
{
  FDisplayValues = Value;
  // "Yes;No" sets both words. "Yes" alone leaves the false text empty, and an empty setting brings
  // back "True" and "False".
  const qsizetype P = Value.indexOf(u';');
  if (Value.isEmpty()) {
    FTrueText = QStringLiteral("True");
    FFalseText = QStringLiteral("False");
  } else if (P < 0) {
    FTrueText = Value;
    FFalseText.clear();
  } else {
    FTrueText = Value.left(P);
    FFalseText = Value.mid(P + 1);
  }
  PropertyChanged(false);
}

Variant TBooleanField::Normalize(const Variant& V) const
{
  if (VarIsStr(V)) {
    const String S = V.AsString().trimmed();
    // The field's own words come first, so what GetAsString writes can be read back under any
    // display setting. Only then are the general spellings tried.
    if (S.compare(FTrueText, Qt::CaseInsensitive) == 0)
      return Variant(true);
    if (S.compare(FFalseText, Qt::CaseInsensitive) == 0)
      return Variant(false);
    bool B;
    if (!TryStrToBool(S, B))
      ConvertError(dbconsts::SNotABoolean, S);
    return Variant(B);
  }
  return Variant(V.AsBoolean());
}

Variant TBooleanField::GetAsVariant() const
{
  Variant V;
  return GetData(V) ? Variant(V.AsBoolean()) : Variant(Null);
}

bool TBooleanField::GetAsBoolean() const
{
  Variant V;
  return GetData(V) && V.AsBoolean();
}

Integer TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

String TBooleanField::GetAsString() const
{
  Variant V;
  if (!GetData(V))
    return String();
  return V.AsBoolean() ? FTrueText : FFalseText;
}

// ---- dates and times

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }

void TDateTimeField::SetDisplayFormat(const String& Value)
{
  if (Value == FDisplayFormat)
    return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

String TDateTimeField::DefaultFormat() const
{
  return FormatSettings.ShortDateFormat + u' ' + FormatSettings.LongTimeFormat;
}
String TDateField::DefaultFormat() const { return FormatSettings.ShortDateFormat; }
String TTimeField::DefaultFormat() const { return FormatSettings.LongTimeFormat; }

Variant TDateTimeField::Normalize(const Variant& V) const
{
  TDateTime D = V.AsDateTime();
  // A day count no calendar date has would be stored and never shown.
  CheckDateTimeInRange(D.Val);
  // A date field drops the time and a time field drops the day. The fraction is taken without its
  // sign, because the time part of a day before day 0 counts forward: -1.25 is a quarter of a day,
  // 0.25.
  if (DataType() == ftDate)
    D = TDateTime(std::trunc(D.Val));
  else if (DataType() == ftTime)
    D = TDateTime(std::fabs(D.Val - std::trunc(D.Val)));
  return Variant(D);
}

Variant TDateTimeField::GetAsVariant() const
{
  Variant V;
  return GetData(V) ? Variant(V.AsDateTime()) : Variant(Null);
}

TDateTime TDateTimeField::GetAsDateTime() const
{
  Variant V;
  return GetData(V) ? V.AsDateTime() : TDateTime(0);
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime().Val; }

String TDateTimeField::GetAsString() const
{
  String S;
  // Goes through the virtual GetText, so a time stamp field, which overrides it, gets its zone
  // into the string as well.
  GetText(S, false);
  return S;
}

void TDateTimeField::GetText(String& Text, bool DisplayText) const
{
  Variant V;
  if (!GetData(V)) {
    Text.clear();
    return;
  }
  // The display format is for display only; the text to edit keeps the default form, which can be
  // read back.
  const String Fmt = DisplayText && !FDisplayFormat.isEmpty() ? FDisplayFormat : DefaultFormat();
  Text = FormatDateTime(Fmt, V.AsDateTime());
}

// ---- time stamps with their zone

TSQLTimeStampOffsetField::TSQLTimeStampOffsetField(TComponent* AOwner) : TDateTimeField(AOwner)
{
  SetDataType(ftTimeStampOffset);
}

static Integer ZoneMinutesOfStamp(const Variant& V)
{
  int ZoneHour = 0, ZoneMinute = 0;
  VarSQLTimeStampOffsetZone(V, ZoneHour, ZoneMinute);
  return ZoneHour * 60 + ZoneMinute;
}

static Variant MakeStamp(TDateTime WallClock, Integer ZoneMinutes)
{
  // Division and remainder both keep the sign: -330 minutes gives -5 and -30, and
  // ZoneMinutesOfStamp adds them up to -330 again. For -30 the hour is 0 and the minutes alone
  // carry the sign.
  return VarSQLTimeStampOffsetCreate(WallClock, ZoneMinutes / 60, ZoneMinutes % 60);
}

// The zone the local clock keeps at that wall clock, in whole minutes.
static Integer LocalZoneMinutes(TDateTime WallClock)
{
  Word Y, M, D, H, N, S, MS;
  DecodeDateTime(WallClock, Y, M, D, H, N, S, MS);
  // The offset is asked for that very date and time, so summer and winter stamps each get the zone
  // then in force.
  const QDateTime Local(QDate(Y, M, D), QTime(H, N, S, MS));   // local time by default
  return Integer(Local.offsetFromUtc() / 60);
}

// "+03:00", "-05:30", "+05" or "Z" at the end of a text that has a time:
// 1 with the text before it and the zone, 0 for no zone, -1 for a zone no
// place keeps.
static int SplitZone(const String& Text, String& WallText, Integer& ZoneMinutes)
{
  static const QRegularExpression Zone(QStringLiteral("\\s*(?:([+-])(\\d{2})(?::?(\\d{2}))?|Z)$"));
  const QRegularExpressionMatch M = Zone.match(Text);
  // "2024-03-05" ends like a zone but has no time before it
  if (!M.hasMatch() || !Text.left(M.capturedStart()).contains(u':'))
    return 0;
  WallText = Text.left(M.capturedStart()).trimmed();
  // No sign was captured, so the match was "Z", which is zone 0.
  if (M.capturedLength(1) == 0) {
    ZoneMinutes = 0;
    return 1;
  }
  const int H = M.captured(2).toInt(), Mi = M.capturedLength(3) ? M.captured(3).toInt() : 0;
  // Hours up to 14 are taken, as +14:00 is the farthest zone in use. "+15:00" gives -1, which
  // Normalize reports, and is not read as a text without a zone.
  if (H > 14 || Mi > 59)
    return -1;
  // The sign applies to hours and minutes together: "-05:30" gives -330.
  ZoneMinutes = (M.captured(1) == u"-" ? -1 : 1) * (H * 60 + Mi);
  return 1;
}

// The wall clock in the program's own form or in ISO form.
static bool ParseWallClock(const String& Text, TDateTime& Value)
{
  if (TryStrToDateTime(Text, Value))
    return true;
  // These forms do not depend on the locale. The first one that fits decides, and the result is
  // encoded through the same TDateTime functions as the rest.
  for (const char* Format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
                             "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"}) {
    const QDateTime Q = QDateTime::fromString(Text, QLatin1String(Format));
    if (Q.isValid()) {
      const QDate Date = Q.date();
      const QTime Time = Q.time();
      return TryEncodeDateTime(Word(Date.year()), Word(Date.month()), Word(Date.day()), Word(Time.hour()),
                               Word(Time.minute()), Word(Time.second()), Word(Time.msec()), Value);
    }
  }
  return false;
}

// Brings any input to a stamp with a zone. A stamp keeps the zone it has, text may name one, and a
// plain date or a text without a zone is taken as local time.
Variant TSQLTimeStampOffsetField::Normalize(const Variant& V) const
{
  if (V.VType() == varSQLTimeStampOffset) {
    CheckDateTimeInRange(V.AsDateTime().Val);
    return V;
  }
  if (VarIsStr(V)) {
    const String Text = V.AsString().trimmed();
    String WallText = Text;
    Integer Zone = 0;
    const int HasZone = SplitZone(Text, WallText, Zone);
    TDateTime Wall;
    // Both failures give the same error with the text as typed, since either way it is no stamp.
    if (HasZone < 0 || !ParseWallClock(WallText, Wall))
      ConvertError(dbconsts::SNotAStampWithZone, V.AsString());
    CheckDateTimeInRange(Wall.Val);
    return MakeStamp(Wall, HasZone > 0 ? Zone : LocalZoneMinutes(Wall));
  }
  const TDateTime Wall = V.AsDateTime();
  CheckDateTimeInRange(Wall.Val);
  return MakeStamp(Wall, LocalZoneMinutes(Wall));
}

// The date has no zone of its own, so Normalize gives it the local one.
void TSQLTimeStampOffsetField::SetAsDateTimeValue(TDateTime V) { SetVarValue(Variant(V)); }

Variant TSQLTimeStampOffsetField::GetAsVariant() const
{
  Variant V;
  if (!GetData(V))
    return Null;
  // a store that keeps plain dates gives them the zone 0, as the platform converts them
  return V.VType() == varSQLTimeStampOffset ? V : VarAsType(V, varSQLTimeStampOffset);
}

Integer TSQLTimeStampOffsetField::ZoneMinutes() const
{
  const Variant V = GetAsVariant();
  return VarIsNull(V) ? 0 : ZoneMinutesOfStamp(V);
}

void TSQLTimeStampOffsetField::GetText(String& Text, bool DisplayText) const
{
  const Variant V = GetAsVariant();
  if (VarIsNull(V)) {
    Text.clear();
    return;
  }
  const String Fmt = DisplayText && !FDisplayFormat.isEmpty() ? FDisplayFormat : DefaultFormat();
  const Integer Zone = ZoneMinutesOfStamp(V);
  // The sign is taken from the whole offset and the parts are written without it, so -30 minutes
  // shows as "-00:30", where an hour of 0 could not show the minus.
  Text = FormatDateTime(Fmt, V.AsDateTime()) +
         QStringLiteral(" %1%2:%3")
             .arg(ArgText(QChar(Zone < 0 ? u'-' : u'+')),
                  ArgText(std::abs(Zone) / 60, 2, 10, QLatin1Char('0')),
                  ArgText(std::abs(Zone) % 60, 2, 10, QLatin1Char('0')));
}

// ---- blobs

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }
TWideMemoField::TWideMemoField(TComponent* AOwner) : TMemoField(AOwner) { SetDataType(ftWideMemo); }

Variant TBlobField::Normalize(const Variant& V) const
{
  // Text becomes UTF-8, the encoding in which GetAsString reads the bytes back.
  if (VarIsStr(V))
    return Variant::FromBytes(V.AsString().toUtf8());
  return Variant::FromBytes(V.AsBytes());
}

Variant TBlobField::GetAsVariant() const
{
  Variant V;
  return GetData(V) ? V : Variant(Null);
}

QByteArray TBlobField::AsBytes() const
{
  Variant V;
  return GetData(V) ? V.AsBytes() : QByteArray();
}

void TBlobField::SetAsBytes(const QByteArray& Value) { SetVarValue(Variant::FromBytes(Value)); }
Integer TBlobField::BlobSize() const { return Integer(AsBytes().size()); }
String TBlobField::GetAsString() const { return QString::fromUtf8(AsBytes()); }
void TBlobField::SetAsStringValue(const String& V) { SetVarValue(Variant::FromBytes(V.toUtf8())); }

void TBlobField::GetText(String& Text, bool DisplayText) const
{
  (void)DisplayText;
  // Shows a mark in place of the content: lower case for null and capitals for a value.
  Text = IsNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
}

Variant TMemoField::Normalize(const Variant& V) const { return Variant(V.AsString()); }

Variant TMemoField::GetAsVariant() const
{
  Variant V;
  return GetData(V) ? Variant(V.AsString()) : Variant(Null);
}

String TMemoField::GetAsString() const
{
  Variant V;
  return GetData(V) ? V.AsString() : String();
}

// Clearing a memo's text stores null, where a string field would keep an empty string.
void TMemoField::SetAsStringValue(const String& V) { SetVarValue(V.isEmpty() ? Variant(Null) : Variant(V)); }

void TMemoField::GetText(String& Text, bool DisplayText) const
{
  // Grids show only a mark, in capitals when there is a value; the real text is given for editing.
  if (DisplayText)
    Text = IsNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
  else
    Text = GetAsString();
}

QByteArray TWideMemoField::TextToBytes(const String& Text) const
{
  QByteArray Bytes(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  // The stream form is little-endian UTF-16. On a big-endian machine each pair of bytes is
  // swapped, so the bytes are the same on both; BytesToText builds its characters from the low
  // byte first.
  if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN)
    for (qsizetype I = 0; I + 1 < Bytes.size(); I += 2)
      std::swap(Bytes[I], Bytes[I + 1]);
  return Bytes;
}

String TWideMemoField::BytesToText(const QByteArray& Bytes) const
{
  // Two bytes make one character, so a last odd byte is left out.
  String Text(Bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype I = 0; I < Text.size(); ++I)
    Text[I] = QChar(char16_t(uchar(Bytes[2 * I]) | uchar(Bytes[2 * I + 1]) << 8));
  return Text;
}

// The field's value as the bytes a stream carries.
static QByteArray BlobBytes(const TBlobField* Field)
{
  // A memo chooses its own byte form through TextToBytes, and SetBlobBytes uses the reverse, so
  // the two must stay a pair.
  if (auto* Memo = dynamic_cast<const TMemoField*>(Field))
    return Memo->TextToBytes(Memo->AsString());
  return Field->AsBytes();
}

static void SetBlobBytes(TBlobField* Field, const QByteArray& Bytes)
{
  if (auto* Memo = dynamic_cast<TMemoField*>(Field))
    Memo->SetAsString(Memo->BytesToText(Bytes));
  else
    Field->SetAsBytes(Bytes);
}

void TBlobField::LoadFromStream(TStream* Stream)
{
  // The whole stream is read from its start, wherever the caller left it.
  Stream->SetPosition(0);
  SetBlobBytes(this, Stream->ReadBytes(Integer(Stream->Size())));
}

void TBlobField::SaveToStream(TStream* Stream) const { Stream->WriteBuffer(BlobBytes(this)); }

void TBlobField::LoadFromFile(const String& FileName)
{
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&File);
}

void TBlobField::SaveToFile(const String& FileName) const
{
  TSafeFileStream File(FileName);
  SaveToStream(&File);
  // Commit comes last, so an exception while writing leaves the function before it is reached.
  File.Commit();
}

// ---- blob streams

// Writing needs an editing dataset and a modifiable field, checked before
// anything is written so that freeing the stream has nothing left to refuse.
TBlobStream::TBlobStream(TBlobField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode)
{
  if (Mode != bmRead) {
    TDataSet* D = Field->DataSet();
    if (!D || (D->State() != dsEdit && D->State() != dsInsert))
      DatabaseError(QString::fromUtf8(dbconsts::SNotEditing), D);
    if (Field->ReadOnly())
      DatabaseError(FmtText(dbconsts::SFieldReadOnly, {Field->DisplayName()}), D);
  }
  if (Mode == bmWrite) {
    FModified = true;   // the value is replaced even when nothing is written
    return;
  }
  const QByteArray Bytes = BlobBytes(Field);
  // Calls the base Write directly: the class's own would mark the stream as modified, and in read
  // mode would write nothing. The position then goes back to 0 so that reading starts with the
  // first byte.
  TMemoryStream::Write(Bytes.constData(), Integer(Bytes.size()));
  TMemoryStream::SetPosition(0);
}

TBlobStream::~TBlobStream()
{
  // Writing the field runs its validation and change handlers; what they
  // raise is reported (callers who must handle it call Flush first).
  RunReportingErrors(FField, [this] { Flush(); });
}

Integer TBlobStream::Write(const void* Buffer, Integer Count)
{
  // A write in read mode reports 0 bytes written, while SetSize has no count to return and raises.
  if (FMode == bmRead)
    return 0;
  FModified = true;
  return TMemoryStream::Write(Buffer, Count);
}

void TBlobStream::SetSize(Int64 NewSize)
{
  if (FMode == bmRead)
    throw EStreamError(QStringLiteral("Stream write error"));
  FModified = true;
  TMemoryStream::SetSize(NewSize);
}

void TBlobStream::Flush()
{
  if (!FModified)
    return;
  TDataSet* D = FField->DataSet();
  // a record cancelled meanwhile takes nothing from the stream
  if (!D || (D->State() != dsEdit && D->State() != dsInsert))
    return;
  // Cleared before the field is written: when a handler raises out of an explicit Flush, the
  // destructor does not try the same write again.
  FModified = false;
  SetBlobBytes(FField, Bytes());
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode)
{
  // Only blob fields have a stream; any other field is refused by name.
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    DatabaseError(FmtText(dbconsts::SFieldAccessError, {Field->DisplayName(), QStringLiteral("Blob")}), this);
  return std::make_unique<TBlobStream>(Blob, Mode);
}

template <class T>
static TField* MakeField(TComponent* Owner) { return new T(Owner); }

// Gives the function that creates the field object for a column type. Kinds without a class of
// their own take one wide enough: an unsigned 16-bit word fits an Integer, while an unsigned
// 32-bit one needs the large integer field. A null result means that the type has no field class,
// and the caller must test for it.
TFieldClass DefaultFieldClass(TFieldType Type)
{
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftGuid: return &MakeField<TStringField>;
  case ftWideString:
  case ftFixedWideChar: return &MakeField<TWideStringField>;
  case ftSmallint:
  case ftShortint:
  case ftByte: return &MakeField<TSmallintField>;
  case ftInteger:
  case ftWord: return &MakeField<TIntegerField>;
  case ftLargeint:
  case ftLongWord: return &MakeField<TLargeintField>;
  case ftAutoInc: return &MakeField<TAutoIncField>;
  case ftFloat:
  case ftCurrency:
  case ftExtended:
  case ftSingle: return &MakeField<TFloatField>;
  case ftBCD: return &MakeField<TBCDField>;
  case ftFMTBcd: return &MakeField<TFMTBCDField>;
  case ftBoolean: return &MakeField<TBooleanField>;
  case ftDate: return &MakeField<TDateField>;
  case ftTime: return &MakeField<TTimeField>;
  case ftDateTime:
  case ftTimeStamp: return &MakeField<TDateTimeField>;
  case ftTimeStampOffset: return &MakeField<TSQLTimeStampOffsetField>;
  case ftMemo:
  case ftFmtMemo: return &MakeField<TMemoField>;
  case ftWideMemo: return &MakeField<TWideMemoField>;
  case ftBlob:
  case ftGraphic:
  case ftBytes:
  case ftVarBytes:
  case ftTypedBinary: return &MakeField<TBlobField>;
  default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// TFields

TField* TFields::Fields(Integer Index) const
{
  // An index outside the list raises; it is never used to read FList.
  if (Index < 0 || Index >= Count())
    DatabaseError(QString::fromUtf8(dbconsts::SFieldIndexError), FDataSet);
  return FList[std::size_t(Index)];
}

TField* TFields::FindField(const String& FieldName) const
{
  // Names are compared without case and the first match wins. This answers null for an unknown
  // name, where FieldByName raises with the name.
  for (TField* F : FList)
    if (F->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return F;
  return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const
{
  TField* F = FindField(FieldName);
  if (!F)
    DatabaseError(FmtText(dbconsts::SFieldNotFound, {FieldName}), FDataSet);
  return F;
}

TField* TFields::FieldByNumber(Integer FieldNo) const
{
  for (TField* F : FList)
    if (F->FieldNo() == FieldNo)
      return F;
  return nullptr;
}

Integer TFields::IndexOf(const TField* Field) const
{
  auto It = std::find(FList.begin(), FList.end(), Field);
  return It == FList.end() ? -1 : Integer(It - FList.begin());
}

Int64 TFields::NewVersion()
{
  // The counter is shared by all field lists, so no two lists are given the same number. A version
  // remembered from one dataset therefore cannot match another's by chance, and CalcLookupValue
  // can tell a stale list by comparing numbers.
  static std::atomic<Int64> Last{0};
  return ++Last;
}

void TFields::Clear()
{
  // Only the list is emptied: unlike Remove, this leaves the fields' own FDataSet as it was.
  FList.clear();
  Changed();
}

void TFields::Add(TField* Field)
{
  // No duplicate is looked for: SetDataSet returns early when the field is in this dataset
  // already. The back pointer is set before the event, so listeners meet a field that knows its
  // dataset.
  FList.push_back(Field);
  Field->FDataSet = FDataSet;
  FDataSet->DataEvent(deFieldListChange, 0);
}

void TFields::Remove(TField* Field)
{
  auto It = std::find(FList.begin(), FList.end(), Field);
  // A field that is not listed is ignored and no event is sent, so a second removal does nothing.
  if (It == FList.end())
    return;
  FList.erase(It);
  Field->FDataSet = nullptr;
  FDataSet->DataEvent(deFieldListChange, 0);
}

void TFields::SetFieldIndex(TField* Field, Integer Value)
{
  const Integer Cur = IndexOf(Field);
  if (Cur < 0)
    return;
  // Value is the position the field has afterwards. Moving A to 2 in A B C D first leaves B C D
  // and then gives B C A D. Values beyond either end are pulled to it.
  Value = std::clamp(Value, 0, Count() - 1);
  if (Value == Cur)
    return;
  FList.erase(FList.begin() + Cur);
  FList.insert(FList.begin() + Value, Field);
  FDataSet->DataEvent(deFieldListChange, 0);
  // An open dataset also announces a new layout, as its columns have changed their order.
  if (FDataSet->Active())
    FDataSet->DataEvent(deLayoutChange, 0);
}

// ---------------------------------------------------------------------------
// TAggregateField

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner)
{
  SetFieldKind(fkAggregate);
  SetDataType(ftFloat);
}

void TAggregateField::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  Changed();
}

void TAggregateField::SetExpression(const String& Value)
{
  if (Value == FExpression)
    return;
  FExpression = Value;
  Changed();
}

void TAggregateField::Changed()
{
  // A dataset that does not compute aggregates, or none at all, casts to null and nothing happens.
  // Otherwise the host works the value out anew from the changed settings.
  if (auto* Host = dynamic_cast<IAggregateFieldHost*>(DataSet()))
    Host->ResetAggField(this);
}

String TAggregateField::GetAsString() const { return VarToStr(GetAsVariant()); }

Integer TAggregateField::GetAsInteger() const
{
  const Variant V = GetAsVariant();
  // Null, as when nothing has been computed, reads as 0, and so in the other number getters.
  return V.IsNull() ? 0 : V.AsInteger();
}

Int64 TAggregateField::GetAsLargeInt() const
{
  const Variant V = GetAsVariant();
  return V.IsNull() ? 0 : V.AsInt64();
}

double TAggregateField::GetAsFloat() const
{
  const Variant V = GetAsVariant();
  return V.IsNull() ? 0.0 : V.AsDouble();
}

Currency TAggregateField::GetAsCurrency() const
{
  const Variant V = GetAsVariant();
  return V.IsNull() ? Currency() : V.AsCurrency();
}

void TAggregateField::GetText(String& Text, bool DisplayText) const
{
  const Variant V = GetAsVariant();
  if (V.IsNull()) {
    Text.clear();
    return;
  }
  // The format applies only to display and only to numbers; an aggregate that gives a date or a
  // text is shown in its plain form.
  if (DisplayText && !FDisplayFormat.isEmpty() && (VarIsNumeric(V) || V.VType() == varFMTBcd))
    Text = FormatFloat(FDisplayFormat, V.AsDouble());
  else
    Text = VarToStr(V);
}
