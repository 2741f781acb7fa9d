// MemTableDataEh.cpp: the storage of the in-memory dataset: the structure and
// its field descriptors, and the data container with its subscribers.
#include "gridlib/memtable/MemTableDataEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <random>

// ---------------------------------------------------------------------------
// Data structure and field descriptors.

TVarType VarTypeForFieldTypeEh(TFieldType AType)
{
  // Unlisted types give varEmpty, while the listed types that hold no plain column value, such as
  // ftCursor or ftDataSet, give varError. ftWord is widened to varInteger, and the binary types
  // share one byte-array kind.
  switch (AType) {
  case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar: case ftOraClob: case ftGuid: case ftOraInterval:
    return varString;
  case ftWideString: return varUString;
  case ftFixedWideChar: case ftWideMemo: return varOleStr;
  case ftSmallint: return varSmallint;
  case ftInteger: case ftWord: case ftAutoInc: return varInteger;
  case ftLargeint: return varInt64;
  case ftLongWord: return varLongWord;
  case ftShortint: return varShortInt;
  case ftByte: return varByte;
  case ftBoolean: return varBoolean;
  case ftFloat: case ftExtended: return varDouble;
  case ftFMTBcd: return varFMTBcd;
  case ftSingle: return varSingle;
  case ftCurrency: case ftBCD: return varCurrency;
  case ftDate: case ftTime: case ftDateTime: return varDate;
  case ftTimeStamp: case ftOraTimeStamp: return varSQLTimeStamp;
  case ftTimeStampOffset: return varSQLTimeStampOffset;
  case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
  case ftOraBlob:
    return varArray | varByte;
  case ftVariant: return varVariant;
  case ftInterface: case ftIDispatch: return varUnknown;
  case ftUnknown: case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet: case ftConnection:
  case ftParams: case ftStream:
    return varError;
  default:
    return varEmpty;
  }
}

TClass DataFieldClassForFieldTypeEh(TFieldType AType)
{
  // ftUnknown has a descriptor class of its own, so it differs from an unsupported type, which
  // gives nullptr. CheckedClassFor turns that nullptr into an exception naming the field, and
  // CreateField refuses a null class as well.
  switch (AType) {
  case ftUnknown: return TMTRefObjectFieldEh::StaticClass();
  case ftString: case ftFixedChar: case ftWideString: case ftGuid: case ftFixedWideChar: case ftOraInterval:
    return TMTStringDataFieldEh::StaticClass();
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
  case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
    return TMTNumericDataFieldEh::StaticClass();
  case ftBoolean: return TMTBooleanDataFieldEh::StaticClass();
  case ftDate: case ftTime: case ftDateTime: return TMTDateTimeDataFieldEh::StaticClass();
  case ftBytes: case ftVarBytes: case ftVariant: return TMTVariantDataFieldEh::StaticClass();
  case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
  case ftOraBlob: case ftOraClob: case ftWideMemo:
    return TMTBlobDataFieldEh::StaticClass();
  case ftInterface: case ftIDispatch: return TMTInterfaceDataFieldEh::StaticClass();
  case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset: return TMTSQLTimeStampDataFieldEh::StaticClass();
  default: return nullptr;
  }
}

// The decimal digits of the whole part of a value's magnitude, without
// leading zeros ("" below 1).
static QByteArray WholeDigits(const Variant& Value)
{
  QByteArray Text;
  switch (Value.VType()) {
  case varCurrency: {
    // Currency is a whole number scaled by 10000, so 123.45 is held as 1234500 and the division
    // leaves 123. The magnitude is formed in unsigned arithmetic because the lowest Int64 has no
    // positive counterpart and a plain negation would overflow.
    const Int64 Raw = Value.AsCurrency().Raw();
    const UInt64 Mag = Raw < 0 ? UInt64(0) - UInt64(Raw) : UInt64(Raw);
    Text = QByteArray::number(qulonglong(Mag / 10000));
    break;
  }
  case varSingle: case varDouble:
    // The value is floored before it is printed, otherwise 99.99 would round up to 100 and count
    // as three digits. The 'f' format keeps large values from being written with an exponent.
    Text = QByteArray::number(std::floor(std::abs(Value.AsDouble())), 'f', 0);
    break;
  case varShortInt: case varSmallint: case varInteger: case varInt64: {
    const Int64 V = Value.AsInt64();
    Text = QByteArray::number(qulonglong(V < 0 ? UInt64(0) - UInt64(V) : UInt64(V)));
    break;
  }
  case varByte: case varWord: case varLongWord: case varUInt64:
    Text = QByteArray::number(qulonglong(Value.AsUInt64()));
    break;
  default: {
    // Everything else is measured on its text: one leading sign is dropped and digits are taken up
    // to the first other character, so "-0012.5" gives "0012" here and "12" once the leading zeros
    // are gone.
    String S = Value.AsString().trimmed();
    if (S.startsWith(QLatin1Char('-')) || S.startsWith(QLatin1Char('+')))
      S.remove(0, 1);
    for (QChar C : S) {
      if (!C.isDigit())
        break;
      Text.append(char(C.unicode()));
    }
    break;
  }
  }
  // Zero therefore ends up with no digits at all, which lets 0 and 0.25 fit a column whose
  // precision equals its scale.
  while (Text.startsWith('0'))
    Text.remove(0, 1);
  return Text;
}

bool BcdValueFitsEh(const Variant& Value, Integer APrecision, Integer AScale)
{
  // A missing value fits any column, and a precision of zero or less means that no limit is set.
  if (Value.IsNull() || Value.IsEmpty() || APrecision <= 0)
    return true;
  // With precision 5 and scale 2 there is room for 3 whole digits: 999.99 fits and 1000 does not.
  // Surplus fraction digits are not counted here. A scale above the precision is clamped to room
  // for 0 digits, so just magnitudes below 1 pass.
  return WholeDigits(Value).size() <= std::max(APrecision - AScale, 0);
}

// A new identifier in the braced text form; it tells a column apart across
// restructuring, so it only needs to be unique.
static String NewGUIDText()
{
  // The generator is seeded once, on the first call, and then shared by all later calls without a
  // lock, so descriptors have to be created from one thread at a time.
  static std::mt19937_64 Rng{std::random_device{}()};
  const UInt64 A = Rng();
  const UInt64 B = Rng();
  // Each number is padded to 16 hex digits, so Hex is 32 characters long and the cuts of 8, 4, 4,
  // 4 and 12 below use it up exactly.
  const String Hex = QStringLiteral("%1%2")
                         .arg(ArgText(qulonglong(A), 16, 16, QChar('0')),
                              ArgText(qulonglong(B), 16, 16, QChar('0'))).toUpper();
  return QStringLiteral("{%1-%2-%3-%4-%5}").arg(Hex.mid(0, 8), Hex.mid(8, 4), Hex.mid(12, 4), Hex.mid(16, 4),
                                                 Hex.mid(20, 12));
}

static bool IsNameChar(QChar C)
{
  // Just ASCII letters, digits and the underscore count. Letters of other alphabets are rejected,
  // so a field name written wholly in them leaves nothing for a component name.
  const char16_t U = C.unicode();
  return (U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || U == '_';
}

static String NameChars(const String& Text)
{
  // Unsuitable characters are dropped, not replaced: "Order No." becomes "OrderNo". Two different
  // field names can thus collapse into one text, which MakeComponentName settles with a number.
  String Result;
  for (QChar C : Text)
    if (IsNameChar(C))
      Result.append(C);
  return Result;
}

TMTDataFieldEh::TMTDataFieldEh(TComponent* AOwner) : TComponent(AOwner), FGUID(NewGUIDText())
{
  if (auto* Struct = dynamic_cast<TMTDataStructEh*>(AOwner))
    (void)Struct;   // attached by the structure that creates it
  // While this base constructor runs, virtual calls still resolve to the base class. That is why
  // the family constructors call UpdateVarDataType again once their own overrides are in effect.
  UpdateVarDataType();
}

TMTDataFieldEh::~TMTDataFieldEh()
{
  // The descriptor takes itself out of the list without raising a change notice; RemoveField is
  // the way that reports one. A structure that deletes its descriptors sets FDataStruct to null
  // first, so this block is skipped while it walks its own list.
  if (FDataStruct) {
    auto& L = FDataStruct->FList;
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
}

TMemTableDataEh* TMTDataFieldEh::MemTableData() const
{
  // Null for a detached descriptor and also for one in a structure that has no container, such as
  // the copy edited during restructuring.
  return FDataStruct ? FDataStruct->MemTableData() : nullptr;
}

void TMTDataFieldEh::StructChanged()
{
  // Inside a BeginUpdate/EndUpdate pair the notice is held back, and EndUpdate(true) sends a
  // single one for the whole batch.
  if (FDataStruct && FDataStruct->FUpdateCount == 0)
    FDataStruct->StructChanged();
}

// Writing the value a property already has returns early, so repeated assignments do not make the
// container and its subscribers react to nothing.
#define MT_SETTER(Name, Type, Field)              \
  void TMTDataFieldEh::Set##Name(Type Value)      \
  {                                               \
    if (Field == Value)                           \
      return;                                     \
    Field = Value;                                \
    StructChanged();                              \
  }
MT_SETTER(Alignment, TAlignment, FAlignment)
MT_SETTER(AutoIncrement, bool, FAutoIncrement)
MT_SETTER(DefaultExpression, const String&, FDefaultExpression)
MT_SETTER(DisplayLabel, const String&, FDisplayLabel)
MT_SETTER(DisplayWidth, Integer, FDisplayWidth)
MT_SETTER(EditMask, const String&, FEditMask)
MT_SETTER(ReadOnly, bool, FReadOnly)
MT_SETTER(Required, bool, FRequired)
MT_SETTER(Visible, bool, FVisible)
MT_SETTER(Calculated, bool, FCalculated)
#undef MT_SETTER

void TMTDataFieldEh::SetSize(Integer Value)
{
  // Equality is tested before CanDinaSize, so storing the present size is accepted even for a type
  // of fixed size; a different size raises there.
  if (Value == FSize)
    return;
  if (!CanDinaSize())
    DatabaseError(QStringLiteral("Invalid field size"), MemTableData());
  FSize = Value;
  StructChanged();
}

void TMTDataFieldEh::SetFieldName(const String& Value)
{
  if (Value == FFieldName)
    return;
  // The container is told while FFieldName still holds the old name, and before the check below
  // can refuse the new one.
  if (TMemTableDataEh* Data = MemTableData())
    Data->DataFieldChanged(this);
  // A change of letter case alone, such as "id" to "ID", skips the check, because the
  // case-insensitive search would find this very descriptor and report a duplicate. A detached
  // descriptor is not checked at all; ReadState makes up for that when it attaches one.
  if (FDataStruct && Value.compare(FFieldName, Qt::CaseInsensitive) != 0)
    FDataStruct->CheckFieldName(Value);
  FFieldName = Value;
  MakeComponentName();
  StructChanged();
}

void TMTDataFieldEh::MakeComponentName()
{
  // A descriptor read from a stream keeps the name the stream gives it.
  if (ComponentState().Contains(csReading))
    return;
  // A component name must be an identifier, so a field name that is empty after filtering or
  // starts with a digit gets the class name without its T in front: "2nd" in a
  // TMTStringDataFieldEh becomes "MTStringDataFieldEh2nd".
  String Base = NameChars(FFieldName);
  if (Base.isEmpty() || Base[0].isDigit()) {
    String Prefix = ClassName();
    if (Prefix.isEmpty())
      Prefix = QStringLiteral("Field");
    if (Prefix.startsWith(QLatin1Char('T')))
      Prefix.remove(0, 1);
    Base = NameChars(Prefix + Base);
  }
  // The owner decides where the name must be unique. A descriptor owned elsewhere is checked
  // against the structure that lists it, and one with neither takes the name as it is.
  TMTDataStructEh* Struct = dynamic_cast<TMTDataStructEh*>(Owner());
  if (!Struct)
    Struct = FDataStruct;
  const auto Taken = [&](const String& Candidate) {
    if (!Struct)
      return false;
    // Both the owned components and the listed descriptors are searched, since a descriptor can be
    // in the list without being owned by the structure.
    for (Integer I = 0; I < Struct->ComponentCount(); ++I)
      if (Struct->Components(I)->Name().compare(Candidate, Qt::CaseInsensitive) == 0)
        return true;
    for (TMTDataFieldEh* F : Struct->FList)
      if (F->Name().compare(Candidate, Qt::CaseInsensitive) == 0)
        return true;
    return false;
  };
  // Numbering starts at 2, so three descriptors wanting "Price" become Price, Price2 and Price3.
  String Candidate = Base;
  for (Integer N = 2; Taken(Candidate); ++N)
    Candidate = Base + QString::number(N);
  SetName(Candidate);
}

Integer TMTDataFieldEh::Index() const
{
  // This relies on FDataStruct being set exactly while the descriptor is in that structure's list;
  // otherwise the search would run to the end and return the count.
  if (!FDataStruct)
    return -1;
  const auto& L = FDataStruct->FList;
  return Integer(std::find(L.begin(), L.end(), this) - L.begin());
}

void TMTDataFieldEh::SetIndex(Integer Value)
{
  // A detached descriptor and a position out of range are ignored without an error. Value is the
  // position in the finished order: moving A to 2 in A, B, C first leaves B, C and then inserts at
  // the end, giving B, C, A.
  const Integer Cur = Index();
  if (Cur < 0 || Value == Cur || Value < 0 || Value >= FDataStruct->Count())
    return;
  auto& L = FDataStruct->FList;
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
  StructChanged();
}

void TMTDataFieldEh::SetDataStruct(TMTDataStructEh* Value)
{
  if (Value == FDataStruct)
    return;
  // Removal from the old structure comes first, because InsertField does not look at a former one
  // and the descriptor would stay in two lists. Inserting lists the descriptor but does not change
  // its component owner.
  if (FDataStruct)
    FDataStruct->RemoveField(this);
  if (Value)
    Value->InsertField(this);
}

TComponent* TMTDataFieldEh::GetParentComponent() const
{
  // Names the structure as the streaming parent, the counterpart of GetChildren, so descriptors
  // are written inside their structure and find it again as Reader.Parent().
  return FDataStruct;
}

void TMTDataFieldEh::SetParentComponent(TComponent* Value)
{
  // During loading the parent is ignored here, because the field name has not been read yet;
  // ReadState attaches the descriptor once its properties are known.
  if (ComponentState().Contains(csLoading))
    return;
  // Null is accepted and detaches the descriptor. The type check also makes the static_cast below
  // valid.
  if (Value && !dynamic_cast<TMTDataStructEh*>(Value))
    throw Exception(QStringLiteral("Parent of a field descriptor must be a TMTDataStructEh"));
  SetDataStruct(static_cast<TMTDataStructEh*>(Value));
}

void TMTDataFieldEh::ReadState(TReader& Reader)
{
  // The inherited call reads the properties, so the field name is known before it is tested.
  // Attaching any earlier would put a nameless descriptor into the list.
  inherited::ReadState(Reader);
  auto* Struct = dynamic_cast<TMTDataStructEh*>(Reader.Parent());
  if (!Struct || FDataStruct == Struct)
    return;
  if (FFieldName.isEmpty())
    throw EReadError(QStringLiteral("A field descriptor of the stream has no field name"));
  // SetFieldName could not look for duplicates while the descriptor was detached, so the search is
  // made here, before insertion.
  if (Struct->FindField(FFieldName))
    throw EReadError(QStringLiteral("Duplicate field name '%1'").arg(FFieldName));
  // The number comes from the same counter that CreateField uses, so streamed and created
  // descriptors do not share ids.
  FFieldId = Struct->FNextFieldId++;
  Struct->InsertField(this);
}

void TMTDataFieldEh::AssignDataType(TFieldType FieldType)
{
  (void)FieldType;
  // The base class has no sub-type to choose; families override this to map a platform type to
  // theirs.
  throw Exception(QStringLiteral("Can't assign DataType from Field"));
}

void TMTDataFieldEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTDataFieldEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // The name goes through its setter, so on an attached descriptor an occupied name raises.
  // Callers that replace a column must therefore remove the old descriptor first. The GUID is not
  // copied, and those callers carry it over themselves.
  SetFieldName(Src->GetFieldName());
  // Size is passed on only between two sizeable types, as SetSize raises on a fixed one.
  // CanDinaSize depends on the sub-type, which is why descendants set the sub-type before calling
  // this method.
  if (CanDinaSize() && Src->CanDinaSize())
    SetSize(Src->GetSize());
  SetAlignment(Src->GetAlignment());
  SetDefaultExpression(Src->GetDefaultExpression());
  SetDisplayLabel(Src->GetDisplayLabel());
  SetDisplayWidth(Src->GetDisplayWidth());
  SetEditMask(Src->GetEditMask());
  SetRequired(Src->GetRequired());
  SetVisible(Src->GetVisible());
  SetAutoIncrement(Src->GetAutoIncrement());
  SetCalculated(Src->Calculated());
}

void TMTDataFieldEh::AssignProps(TField* Field)
{
  SetAlignment(Field->Alignment());
  SetDefaultExpression(Field->DefaultExpression());
  SetDisplayLabel(Field->DisplayLabel());
  SetDisplayWidth(Field->DisplayWidth());
  SetEditMask(Field->EditMask());
  SetRequired(Field->Required());
  // The flag is only switched on here; a field without automatic generation leaves an earlier
  // setting as it is. The field name is not copied either: BuildAndCopyDataFieldForField sets it.
  if (Field->AutoGenerateValue() == arAutoInc)
    SetAutoIncrement(true);
  if (CanDinaSize())
    SetSize(Field->Size());
  SetVisible(Field->Visible());
  SetCalculated(Field->FieldKind() == fkInternalCalc);
}

void TMTDataFieldEh::AssignPropsTo(TField* Field)
{
  // The reverse of AssignProps for display and entry settings. Size, auto-increment and the
  // calculated flag do not travel back to the field.
  Field->SetAlignment(GetAlignment());
  Field->SetDefaultExpression(GetDefaultExpression());
  Field->SetDisplayLabel(GetDisplayLabel());
  Field->SetDisplayWidth(GetDisplayWidth());
  Field->SetEditMask(GetEditMask());
  Field->SetRequired(GetRequired());
  Field->SetVisible(GetVisible());
}

// The platform field type of each sub-type of a descriptor family, in the
// order of the family's enumeration.
static const TFieldType StringTypes[] = {ftString, ftFixedChar, ftWideString, ftGuid, ftFixedWideChar, ftOraInterval};
static const TFieldType NumericTypes[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftAutoInc,
                                          ftLargeint, ftFMTBcd, ftLongWord, ftShortint, ftByte, ftExtended, ftSingle};
static const TFieldType DateTimeTypes[] = {ftDate, ftTime, ftDateTime};
static const TFieldType InterfaceTypes[] = {ftInterface, ftIDispatch};
static const TFieldType VariantTypes[] = {ftVariant, ftBytes, ftVarBytes};
static const TFieldType TimeStampTypes[] = {ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset};

// The sub-type of a family for FieldType; a type outside the family raises.
template <class E, size_t N>
static E SubTypeFor(const TFieldType (&Types)[N], TFieldType FieldType)
{
  // The position found is the enumerator: ftBCD stands at 5 in NumericTypes, so E(5) is returned,
  // and GetDataType reads the same entry back. A new sub-type therefore needs its table entry at
  // the same position as in the enumeration.
  for (size_t I = 0; I < N; ++I)
    if (Types[I] == FieldType)
      return E(I);
  throw Exception(QStringLiteral("Can not assign DataType from Field"));
}

void TMTDataFieldEh::SubTypeChanged()
{
  // The stored variant kind follows the sub-type and is refreshed before the notice, so whoever
  // reacts to the change reads the matching kind.
  UpdateVarDataType();
  StructChanged();
}

// --- families

TMTStringDataFieldEh::TMTStringDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
  // A new text column starts with 20 characters. The call comes after the base constructor, so the
  // size check already uses this class's rule.
  TMTDataFieldEh::SetSize(20);
}

TFieldType TMTStringDataFieldEh::GetDataType() const
{
  return StringTypes[FStringDataType];
}

void TMTStringDataFieldEh::SetStringDataType(TStringDataFieldTypeEh Value)
{
  if (Value == FStringDataType)
    return;
  FStringDataType = Value;
  UpdateVarDataType();
  // A GUID in braces takes 38 characters: 32 hex digits, 4 dashes and 2 braces. Switching to
  // another sub-type later keeps that size until it is set anew.
  if (Value == fdtGuidEh)
    SetSize(38);
  StructChanged();
}

void TMTStringDataFieldEh::AssignDataType(TFieldType FieldType)
{
  // SubTypeFor raises for a foreign type before the setter runs, so a refused type leaves the
  // descriptor unchanged.
  SetStringDataType(SubTypeFor<TStringDataFieldTypeEh>(StringTypes, FieldType));
}

void TMTStringDataFieldEh::AssignProps(TField* Field)
{
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TStringField*>(Field)) {
    FFixedChar = F->FixedChar();
    FTransliterate = F->Transliterate();
  }
}

void TMTStringDataFieldEh::AssignPropsTo(TField* Field)
{
  TMTDataFieldEh::AssignPropsTo(Field);
  if (auto* F = dynamic_cast<TStringField*>(Field)) {
    F->SetFixedChar(FFixedChar);
    F->SetTransliterate(FTransliterate);
  }
}

void TMTStringDataFieldEh::Assign(TPersistent* Source)
{
  // The sub-type goes first because the base Assign asks CanDinaSize, and because choosing the
  // GUID sub-type forces 38; the size copied from the source afterwards has the last word.
  if (auto* Src = dynamic_cast<TMTStringDataFieldEh*>(Source))
    SetStringDataType(Src->FStringDataType);
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTStringDataFieldEh*>(Source)) {
    FFixedChar = Src->FFixedChar;
    FTransliterate = Src->FTransliterate;
  }
}

TMTNumericDataFieldEh::TMTNumericDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
  TMTDataFieldEh::SetAlignment(taRightJustify);
}

TFieldType TMTNumericDataFieldEh::GetDataType() const
{
  return NumericTypes[FNumericDataType];
}

Integer TMTNumericDataFieldEh::GetDefaultWidth() const
{
  // The order matters: a large integer is 15 wide whatever its precision. A sizeable type with
  // precision 10 gives 11, and the rest give 10.
  if (FNumericDataType == fdtLargeintEh)
    return 15;
  if (CanDinaSize() && FPrecision > 0)
    return FPrecision + 1;
  return 10;
}

void TMTNumericDataFieldEh::SetNumericDataType(TNumericDataFieldTypeEh Value)
{
  if (Value == FNumericDataType)
    return;
  FNumericDataType = Value;
  UpdateVarDataType();
  // A type that has a size gets its default one only when none was set, so switching between two
  // sizeable types keeps the size already chosen.
  if (CanDinaSize() && GetSize() == 0)
    SetSize(DefaultSize());
  StructChanged();
}

void TMTNumericDataFieldEh::AssignDataType(TFieldType FieldType)
{
  SetNumericDataType(SubTypeFor<TNumericDataFieldTypeEh>(NumericTypes, FieldType));
}

void TMTNumericDataFieldEh::AssignProps(TField* Field)
{
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TNumericField*>(Field)) {
    FDisplayFormat = F->DisplayFormat();
    FEditFormat = F->EditFormat();
  }
  // Each branch takes what that field class offers: limits for integers, currency flag and
  // precision for the others. The limits are kept as double, which is exact for whole numbers up
  // to 2^53 in magnitude.
  if (auto* F = dynamic_cast<TIntegerField*>(Field)) {
    FMaxValue = double(F->MaxValue());
    FMinValue = double(F->MinValue());
  } else if (auto* F = dynamic_cast<TFloatField*>(Field)) {
    FCurrency = F->IsCurrency();
    FPrecision = F->Precision();
  } else if (auto* F = dynamic_cast<TBCDField*>(Field)) {
    FCurrency = F->IsCurrency();
    FPrecision = F->Precision();
    if (CanDinaSize())
      SetSize(F->Size());
  }
}

void TMTNumericDataFieldEh::AssignPropsTo(TField* Field)
{
  TMTDataFieldEh::AssignPropsTo(Field);
  if (auto* F = dynamic_cast<TNumericField*>(Field)) {
    F->SetDisplayFormat(FDisplayFormat);
    F->SetEditFormat(FEditFormat);
  }
  if (auto* F = dynamic_cast<TIntegerField*>(Field)) {
    // The limits come back from double, and the cast drops any fraction: 10.9 becomes 10.
    F->SetMaxValue(Int64(FMaxValue));
    F->SetMinValue(Int64(FMinValue));
  } else if (auto* F = dynamic_cast<TFloatField*>(Field)) {
    F->SetCurrency(FCurrency);
    F->SetPrecision(FPrecision);
  } else if (auto* F = dynamic_cast<TBCDField*>(Field)) {
    F->SetCurrency(FCurrency);
    F->SetPrecision(FPrecision);
  }
}

void TMTNumericDataFieldEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTNumericDataFieldEh*>(Source);
  // As for text, the sub-type has to be in place before the base Assign decides whether the size
  // can be copied.
  if (Src)
    SetNumericDataType(Src->FNumericDataType);
  TMTDataFieldEh::Assign(Source);
  if (!Src)
    return;
  // These members are written directly, without a setter, so they cause no notice beyond those the
  // calls above have sent.
  FDisplayFormat = Src->FDisplayFormat;
  FEditFormat = Src->FEditFormat;
  FCurrency = Src->FCurrency;
  FMaxValue = Src->FMaxValue;
  FMinValue = Src->FMinValue;
  FPrecision = Src->FPrecision;
}

TMTDateTimeDataFieldEh::TMTDateTimeDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

TFieldType TMTDateTimeDataFieldEh::GetDataType() const
{
  return DateTimeTypes[FDateTimeDataType];
}

void TMTDateTimeDataFieldEh::SetDateTimeDataType(TDateTimeDataFieldTypeEh Value)
{
  if (Value == FDateTimeDataType)
    return;
  FDateTimeDataType = Value;
  SubTypeChanged();
}

void TMTDateTimeDataFieldEh::AssignDataType(TFieldType FieldType)
{
  SetDateTimeDataType(SubTypeFor<TDateTimeDataFieldTypeEh>(DateTimeTypes, FieldType));
}

void TMTDateTimeDataFieldEh::AssignProps(TField* Field)
{
  TMTDataFieldEh::AssignProps(Field);
  if (auto* F = dynamic_cast<TDateTimeField*>(Field))
    FDisplayFormat = F->DisplayFormat();
}

void TMTDateTimeDataFieldEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTDateTimeDataFieldEh*>(Source);
  // The sub-type is switched through its setter, so the variant kind is already right when the
  // base copies the common properties.
  if (Src)
    SetDateTimeDataType(Src->FDateTimeDataType);
  TMTDataFieldEh::Assign(Source);
  if (Src)
    FDisplayFormat = Src->FDisplayFormat;
}

TMTBlobDataFieldEh::TMTBlobDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

void TMTBlobDataFieldEh::SetBlobType(TFieldType Value)
{
  // The blob family keeps the platform type itself as its sub-type and needs no translation table.
  if (Value == FBlobType)
    return;
  FBlobType = Value;
  SubTypeChanged();
}

void TMTBlobDataFieldEh::AssignDataType(TFieldType FieldType)
{
  // The test leans on the order of TFieldType. A type outside the range is ignored and the present
  // sub-type stays, while the families that use SubTypeFor raise instead.
  if (FieldType >= ftBlob && FieldType <= ftWideMemo)
    SetBlobType(FieldType);
}

void TMTBlobDataFieldEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTBlobDataFieldEh*>(Source);
  if (Src)
    SetBlobType(Src->FBlobType);
  TMTDataFieldEh::Assign(Source);
  if (!Src)
    return;
  FGraphicHeader = Src->FGraphicHeader;
  FTransliterate = Src->FTransliterate;
}

TMTBooleanDataFieldEh::TMTBooleanDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

Integer TMTBooleanDataFieldEh::GetDefaultWidth() const
{
  // Wide enough for the longer of the two words: 4 and 5 characters give 5.
  return Integer(std::max(QStringLiteral("True").size(), QStringLiteral("False").size()));
}

void TMTBooleanDataFieldEh::AssignDataType(TFieldType FieldType)
{
  // There is just one type in this family, so nothing is stored and the call merely confirms that
  // the type fits.
  if (FieldType != ftBoolean)
    throw Exception(QStringLiteral("Can not assign DataType from Field"));
}

void TMTBooleanDataFieldEh::Assign(TPersistent* Source)
{
  TMTDataFieldEh::Assign(Source);
  if (auto* Src = dynamic_cast<TMTBooleanDataFieldEh*>(Source))
    FDisplayValues = Src->FDisplayValues;
}

TMTInterfaceDataFieldEh::TMTInterfaceDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

void TMTInterfaceDataFieldEh::SetInterfaceDataType(TInterfaceDataFieldTypeEh Value)
{
  if (Value == FInterfaceDataType)
    return;
  FInterfaceDataType = Value;
  SubTypeChanged();
}

void TMTInterfaceDataFieldEh::AssignDataType(TFieldType FieldType)
{
  SetInterfaceDataType(SubTypeFor<TInterfaceDataFieldTypeEh>(InterfaceTypes, FieldType));
}

void TMTInterfaceDataFieldEh::Assign(TPersistent* Source)
{
  // Sub-type first, then the shared properties, as in the other families; a source of another
  // family leaves the sub-type alone.
  if (auto* Src = dynamic_cast<TMTInterfaceDataFieldEh*>(Source))
    SetInterfaceDataType(Src->FInterfaceDataType);
  TMTDataFieldEh::Assign(Source);
}

TMTVariantDataFieldEh::TMTVariantDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

TFieldType TMTVariantDataFieldEh::GetDataType() const
{
  return VariantTypes[FVariantDataType];
}

void TMTVariantDataFieldEh::SetVariantDataType(TVariantDataFieldTypeEh Value)
{
  if (Value == FVariantDataType)
    return;
  FVariantDataType = Value;
  SubTypeChanged();
}

void TMTVariantDataFieldEh::AssignDataType(TFieldType FieldType)
{
  SetVariantDataType(SubTypeFor<TVariantDataFieldTypeEh>(VariantTypes, FieldType));
}

void TMTVariantDataFieldEh::Assign(TPersistent* Source)
{
  if (auto* Src = dynamic_cast<TMTVariantDataFieldEh*>(Source))
    SetVariantDataType(Src->FVariantDataType);
  TMTDataFieldEh::Assign(Source);
}

TMTRefObjectFieldEh::TMTRefObjectFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner) {}

void TMTRefObjectFieldEh::AssignDataType(TFieldType FieldType)
{
  // Matches DataFieldClassForFieldTypeEh, which picks this class for ftUnknown.
  if (FieldType != ftUnknown)
    throw Exception(QStringLiteral("Can not assign DataType from Field"));
}

TMTSQLTimeStampDataFieldEh::TMTSQLTimeStampDataFieldEh(TComponent* AOwner) : TMTDataFieldEh(AOwner)
{
  UpdateVarDataType();
}

TFieldType TMTSQLTimeStampDataFieldEh::GetDataType() const
{
  return TimeStampTypes[FSQLTimeStampDataFieldType];
}

void TMTSQLTimeStampDataFieldEh::SetSQLTimeStampDataFieldType(TSQLTimeStampDataFieldTypeEh Value)
{
  if (Value == FSQLTimeStampDataFieldType)
    return;
  FSQLTimeStampDataFieldType = Value;
  SubTypeChanged();
}

void TMTSQLTimeStampDataFieldEh::AssignDataType(TFieldType FieldType)
{
  SetSQLTimeStampDataFieldType(SubTypeFor<TSQLTimeStampDataFieldTypeEh>(TimeStampTypes, FieldType));
}

void TMTSQLTimeStampDataFieldEh::AssignProps(TField* Field)
{
  TMTDataFieldEh::AssignProps(Field);
  // The display format is taken from a TDateTimeField; for a field of another class the present
  // format stays.
  if (auto* F = dynamic_cast<TDateTimeField*>(Field))
    FDisplayFormat = F->DisplayFormat();
}

void TMTSQLTimeStampDataFieldEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTSQLTimeStampDataFieldEh*>(Source);
  if (Src)
    SetSQLTimeStampDataFieldType(Src->FSQLTimeStampDataFieldType);
  TMTDataFieldEh::Assign(Source);
  if (Src)
    FDisplayFormat = Src->FDisplayFormat;
}

// --- structure

TMTDataStructEh::TMTDataStructEh(TComponent* AMemTableData)
  : TComponent(AMemTableData), FMemTableData(dynamic_cast<TMemTableDataEh*>(AMemTableData))
{
  // Descriptors are made by class through the registry.
  RegisterMemTableDataClasses();
}

TMTDataStructEh::~TMTDataStructEh()
{
  // With the container pointer cleared and the update count raised, nothing is reported to a
  // container that may itself be going down. Each descriptor is unlinked before it is deleted, so
  // its destructor does not reach back into the list being emptied.
  FMemTableData = nullptr;
  ++FUpdateCount;
  while (!FList.empty()) {
    TMTDataFieldEh* F = FList.back();
    FList.pop_back();
    F->FDataStruct = nullptr;
    delete F;
  }
}

TMTDataFieldEh* TMTDataStructEh::GetDataField(Integer Index) const
{
  if (Index < 0 || Index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FList[size_t(Index)];
}

TMTDataFieldEh* TMTDataStructEh::CreateField(TClass FieldClass)
{
  // The class must have a factory and descend from TMTDataFieldEh; the second condition is what
  // makes the static_cast below valid.
  if (!FieldClass || !FieldClass->CreateComponent || !ClassInheritsFrom(FieldClass, TMTDataFieldEh::StaticClass()))
    throw Exception(QStringLiteral("Invalid field descriptor class"));
  auto* Field = static_cast<TMTDataFieldEh*>(FieldClass->CreateComponent(this));
  // The counter moves on with each new descriptor and Clear does not rewind it, so the id of a
  // deleted column is not handed out again.
  Field->FFieldId = FNextFieldId++;
  // The descriptor is listed while its field name is still empty. Callers that make several
  // changes wrap them in BeginUpdate, so that a half-described column is not announced.
  InsertField(Field);
  return Field;
}

void TMTDataStructEh::InsertField(TMTDataFieldEh* Field)
{
  // A second insertion is a no-op, which keeps a descriptor from being listed twice. The name is
  // not checked here, and a link to another structure must have been cut before.
  if (Field->FDataStruct == this)
    return;
  FList.push_back(Field);
  Field->FDataStruct = this;
  if (FUpdateCount == 0)
    StructChanged();
}

void TMTDataStructEh::RemoveField(TMTDataFieldEh* Field)
{
  if (Field->FDataStruct != this)
    return;
  // The object is unlinked but not deleted. When this structure owns it, ownership ends too, so
  // the caller must delete it or place it elsewhere, as ChangeFieldType does.
  FList.erase(std::remove(FList.begin(), FList.end(), Field), FList.end());
  Field->FDataStruct = nullptr;
  if (Field->Owner() == this)
    RemoveComponent(Field);
  if (FUpdateCount == 0)
    StructChanged();
}

TMTDataFieldEh* TMTDataStructEh::ChangeFieldType(const String& FieldName, TClass FieldClass)
{
  // An unknown name raises here, before anything has changed or an update has begun.
  TMTDataFieldEh* Old = FieldByName(FieldName);
  const Integer At = Old->Index();
  BeginUpdate();
  TMTDataFieldEh* New = CreateField(FieldClass);
  // With A, B, C and B to be replaced by N, creation gives A, B, C, N, the move gives A, N, B, C,
  // and removing B leaves N in B's place.
  New->SetIndex(At);
  // The old descriptor has to leave before Assign copies its name, or the duplicate check would
  // find it. It stays alive until its properties and GUID have been read.
  RemoveField(Old);
  const String Name = Old->GetFieldName();
  New->Assign(Old);
  // Assign has copied the old alignment. If the two families align differently by default, as text
  // and numbers do, the default of the new one is used.
  if (New->DefaultAlignment() != Old->DefaultAlignment())
    New->SetAlignment(New->DefaultAlignment());
  // The GUID marks the column as the same one, so a later Assign between structures still matches
  // it and carries its stored values over.
  New->FGUID = Old->FGUID;
  delete Old;
  New->SetFieldName(Name);
  EndUpdate(true);
  return New;
}

TMTDataFieldEh* TMTDataStructEh::FindField(const String& FieldName) const
{
  // The search ignores case and returns null when nothing matches; FieldByName is the variant that
  // raises.
  for (TMTDataFieldEh* F : FList)
    if (F->GetFieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return F;
  return nullptr;
}

TMTDataFieldEh* TMTDataStructEh::FindFieldByGIUD(const String& GUID) const
{
  // GUIDs are compared exactly, letter case included, unlike field names.
  for (TMTDataFieldEh* F : FList)
    if (F->FGUID == GUID)
      return F;
  return nullptr;
}

TMTDataFieldEh* TMTDataStructEh::FieldByName(const String& FieldName) const
{
  TMTDataFieldEh* F = FindField(FieldName);
  // DatabaseError throws, so callers may use the result without a null test.
  if (!F)
    DatabaseError(QStringLiteral("Field '%1' not found").arg(FieldName), FMemTableData);
  return F;
}

Integer TMTDataStructEh::FieldIndex(const String& FieldName) const
{
  for (Integer I = 0; I < Count(); ++I)
    if (FList[size_t(I)]->GetFieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
      return I;
  return -1;
}

TFieldType TMTDataStructEh::ExprFieldType(Integer Index) const
{
  return GetDataField(Index)->GetDataType();
}

static QStringList SplitFieldNames(const String& FieldNames)
{
  QStringList Names;
  for (const String& Part : FieldNames.split(QLatin1Char(';')))
    Names << Part.trimmed();
  // One closing semicolon is tolerated: "A; B;" gives A and B. An empty part elsewhere, as in
  // "A;;B", is kept so that the lookup by name raises on it. An empty text yields one empty name.
  if (!Names.isEmpty() && Names.last().isEmpty() && Names.size() > 1)
    Names.removeLast();
  return Names;
}

void TMTDataStructEh::GetFieldList(std::vector<TMTDataFieldEh*>* List, const String& FieldNames) const
{
  // Found descriptors are appended to what List already holds. With a null List the call just
  // verifies that all the names exist.
  for (const String& Name : SplitFieldNames(FieldNames)) {
    TMTDataFieldEh* F = FieldByName(Name);
    if (List)
      List->push_back(F);
  }
}

std::vector<Integer> TMTDataStructEh::FieldsIndex(const String& FieldNames) const
{
  std::vector<Integer> Result;
  // The two forms treat unknown names differently: "A;X" raises when X is missing, while a lone
  // "X" gives an empty result. A caller passing a single name must be ready for that.
  if (FieldNames.contains(QLatin1Char(';'))) {
    for (const String& Name : SplitFieldNames(FieldNames))
      Result.push_back(FieldByName(Name)->Index());
    return Result;
  }
  const Integer I = FieldIndex(FieldNames.trimmed());
  if (I >= 0)
    Result.push_back(I);
  return Result;
}

void TMTDataStructEh::CheckFieldName(const String& Name) const
{
  // The empty name is tested first, because a descriptor that was just created has an empty name
  // and the search would report it as a duplicate.
  if (Name.isEmpty())
    DatabaseError(QStringLiteral("Field name missing"), FMemTableData);
  if (FindField(Name))
    DatabaseError(QStringLiteral("Duplicate field name '%1'").arg(Name), FMemTableData);
}

void TMTDataStructEh::Clear()
{
  // The raised count holds notices back while descriptors are deleted. One notice follows at the
  // end, even when the list was empty to begin with, unless an outer update is still open.
  ++FUpdateCount;
  while (!FList.empty()) {
    TMTDataFieldEh* F = FList.back();
    FList.pop_back();
    F->FDataStruct = nullptr;
    delete F;
  }
  --FUpdateCount;
  if (FUpdateCount == 0)
    StructChanged();
}

void TMTDataStructEh::EndUpdate(bool AStructChanged)
{
  // A surplus call cannot push the count below zero. The argument counts only in the call that
  // closes the outermost update: an inner EndUpdate(true) followed by an outer EndUpdate(false)
  // sends nothing.
  if (FUpdateCount > 0)
    --FUpdateCount;
  if (FUpdateCount == 0 && AStructChanged)
    StructChanged();
}

void TMTDataStructEh::StructChanged()
{
  // Only the structure the container currently uses may speak for it. Any other, such as a working
  // copy, just records the change in its flag. The event below is raised in both cases.
  if (FMemTableData && FMemTableData->DataStruct() == this)
    FMemTableData->StructChanged();
  else
    FStructChanged = true;
  if (OnStructChanged)
    RaiseEvent(this, OnStructChanged, this);
}

void TMTDataStructEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
}

void TMTDataStructEh::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  (void)Root;
  // Descriptors are handed out in list order, so reading the stream back rebuilds the same column
  // order.
  for (TMTDataFieldEh* F : FList)
    Proc(F);
}

// One stored value carried from an old column to a new one: cast to the new
// kind (Null when it cannot be), and cut to the new size when the new column
// holds text that may be shorter.
static Variant ConvertForRestructure(const Variant& Value, TMTDataFieldEh* OldField, TMTDataFieldEh* NewField)
{
  Variant Result = Null;
  try {
    // A value that cannot be cast costs just that one cell: it becomes Null and the restructuring
    // goes on with the rest of the table.
    Result = ConvertToColumnKindEh(Value, NewField->GetVarDataType());
  } catch (const Exception&) {
    return Null;
  }
  if (Result.IsNull() || Result.IsEmpty())
    return Null;
  // Cutting concerns text columns alone; values bound for any other family are finished after the
  // cast.
  auto* NewStr = dynamic_cast<TMTStringDataFieldEh*>(NewField);
  if (!NewStr)
    return Result;
  // Text coming from a column no longer than the new one is already short enough. A source of
  // another family, such as a memo, gives no such bound, so its text goes through the cut.
  const bool OldIsString = dynamic_cast<TMTStringDataFieldEh*>(OldField) != nullptr;
  if (OldIsString && NewStr->GetSize() >= OldField->GetSize())
    return Result;
  // Narrow text is held as UTF-8 bytes, while the column size counts units of the decoded text.
  // Cutting "été1" to 3 therefore keeps "été", which is 5 bytes.
  if (Result.VType() == varString) {
    const AnsiString Bytes = Result.AsAnsiString();
    // Cut at a character boundary of the UTF-8 text.
    return Variant(String::fromUtf8(Bytes).left(NewStr->GetSize()).toUtf8());
  }
  // The shortened text is a new variant, so it is cast once more to the kind the column stores.
  return ConvertToColumnKindEh(Variant(Result.AsString().left(NewStr->GetSize())), NewStr->GetVarDataType());
}

static TRecDataValues ConvertValues(const TRecDataValues& Old, const std::vector<TMTDataFieldEh*>& OldFields,
                                    const std::vector<TMTDataFieldEh*>& NewFields, const std::vector<Integer>& Match)
{
  // Columns start as Null, and those with no old counterpart (Match of -1) stay so, as do those
  // whose old position lies beyond the end of a shorter record.
  TRecDataValues Values(NewFields.size(), Null);
  for (size_t I = 0; I < NewFields.size(); ++I)
    if (Match[I] >= 0 && size_t(Match[I]) < Old.size())
      Values[I] = ConvertForRestructure(Old[size_t(Match[I])], OldFields[size_t(Match[I])], NewFields[I]);
  return Values;
}

void TMTDataStructEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMTDataStructEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // Assigning a structure to itself would delete the descriptors that are about to be copied.
  if (Src == this)
    return;
  BeginUpdate();
  // Records are converted only when this is the structure the container is using; a working copy
  // has none of its own to convert.
  TRecordsListEh* Records = FMemTableData && FMemTableData->DataStruct() == this ? FMemTableData->RecordsList()
                                                                                  : nullptr;
  if (Records && Records->Count() > 0) {
    std::vector<Integer> Match;
    // Columns are paired by GUID, not by name, so a renamed column keeps its values. With own
    // columns A, B and source columns B, C the result is 1, -1: B is taken from position 1 and C
    // starts as Null.
    for (TMTDataFieldEh* F : Src->FList) {
      TMTDataFieldEh* Own = FindFieldByGIUD(F->FGUID);
      Match.push_back(Own ? Own->Index() : -1);
    }
    // The conversion must finish before the own descriptors are deleted below, since it reads both
    // lists. It writes the records directly, with no event per record.
    for (Integer R = 0; R < Records->Count(); ++R) {
      TMemoryRecordEh* Rec = Records->Rec(R);
      Rec->FData = TRecValuesEh::FromVariants(ConvertValues(Rec->FData.ToVariants(), FList, Src->FList, Match));
      // The kept earlier state of a record is converted as well, so both states have the same
      // column layout.
      if (Rec->HasOldData())
        Rec->OldRef() =
          TRecValuesEh::FromVariants(ConvertValues(Rec->OldRef().ToVariants(), FList, Src->FList, Match));
    }
  }
  // The old descriptors go before the new ones are made; otherwise copying a name that both
  // structures use would raise as a duplicate.
  while (!FList.empty()) {
    TMTDataFieldEh* F = FList.back();
    FList.pop_back();
    F->FDataStruct = nullptr;
    delete F;
  }
  for (TMTDataFieldEh* F : Src->FList) {
    TMTDataFieldEh* New = CreateField(F->ClassType());
    New->Assign(F);
    // A new descriptor is born with a GUID of its own. Replacing it by the source's keeps the
    // pairing working the next time structures are assigned.
    New->FGUID = F->FGUID;
  }
  EndUpdate(true);
}

std::unique_ptr<TMTDataStructEh> TMTDataStructEh::GetCopy() const
{
  // The copy has no container, so editing it cannot touch live records. It keeps the GUIDs, which
  // lets EndRestructure match its columns to the present ones.
  auto Copy = std::make_unique<TMTDataStructEh>(nullptr);
  Copy->BeginUpdate();
  for (TMTDataFieldEh* F : FList) {
    TMTDataFieldEh* New = Copy->CreateField(F->ClassType());
    New->Assign(F);
    New->FGUID = F->FGUID;
  }
  Copy->EndUpdate(false);
  // Building the copy is not an edit, so the flag is reset and from here on reflects what the
  // caller changes.
  Copy->ClearStructChanged();
  return Copy;
}

void TMTDataStructEh::EndRestructure(std::unique_ptr<TMTDataStructEh> NewStrcuture, bool ApplyNewStrcuture)
{
  // The copy is passed by value and freed when the call ends, applied or not.
  if (ApplyNewStrcuture && NewStrcuture)
    Assign(NewStrcuture.get());
}

void TMTDataStructEh::BuildStructFromFieldDefs(TFieldDefs* FieldDefs)
{
  // The container drops records, counter and its structure first, since existing records would not
  // fit the new columns. Without a container nothing is cleared and the columns are added to those
  // present.
  if (FMemTableData)
    FMemTableData->DestroyTable();
  BeginUpdate();
  for (Integer I = 0; I < FieldDefs->Count(); ++I)
    BuildDataFieldForFieldDef(FieldDefs->Items(I));
  EndUpdate(true);
}

static TClass CheckedClassFor(TFieldType DataType, const String& Name)
{
  // Checked before CreateField runs, so an unsupported type raises without leaving a half-made
  // descriptor in the list.
  TClass Class = DataFieldClassForFieldTypeEh(DataType);
  if (!Class)
    throw Exception(QStringLiteral("Неподдерживаемый тип (%1) для поля %2").arg(ArgText(int(DataType)), ArgText(Name)));
  return Class;
}

TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForFieldDef(TFieldDef* AFieldDef)
{
  TMTDataFieldEh* F = CreateField(CheckedClassFor(AFieldDef->DataType(), AFieldDef->Name()));
  // One class serves several types, so the sub-type is chosen right after creation. It must
  // precede the size, because CanDinaSize depends on it.
  F->AssignDataType(AFieldDef->DataType());
  F->SetFieldName(AFieldDef->Name());
  F->SetRequired(AFieldDef->Required());
  // A precision of 0 in the definition means none was given, and the descriptor keeps its own.
  if (auto* N = dynamic_cast<TMTNumericDataFieldEh*>(F); N && AFieldDef->Precision() != 0)
    N->SetPrecision(AFieldDef->Precision());
  if (F->CanDinaSize())
    F->SetSize(AFieldDef->Size());
  if (AFieldDef->DataType() == ftAutoInc)
    F->SetAutoIncrement(true);
  F->SetCalculated(AFieldDef->InternalCalcField());
  return F;
}

TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForDef(const String& Name, TFieldType DataType, Integer Precision,
                                                      Integer Size)
{
  TMTDataFieldEh* F = CreateField(CheckedClassFor(DataType, Name));
  F->SetFieldName(Name);
  if (auto* N = dynamic_cast<TMTNumericDataFieldEh*>(F); N && Precision != 0)
    N->SetPrecision(Precision);
  if (F->CanDinaSize())
    F->SetSize(Size);
  return F;
}

TMTDataFieldEh* TMTDataStructEh::BuildDataFieldForField(TField* AField)
{
  TMTDataFieldEh* F = CreateField(CheckedClassFor(AField->DataType(), AField->FieldName()));
  // Sets up class and sub-type and leaves the column unnamed; BuildAndCopyDataFieldForField adds
  // the name and the remaining properties.
  F->AssignDataType(AField->DataType());
  return F;
}

TMTDataFieldEh* TMTDataStructEh::BuildAndCopyDataFieldForField(TField* AField)
{
  TMTDataFieldEh* F = BuildDataFieldForField(AField);
  F->SetFieldName(AField->FieldName());
  F->AssignProps(AField);
  return F;
}

void TMTDataStructEh::BuildStructFromFields(TFields* Fields)
{
  if (FMemTableData)
    FMemTableData->DestroyTable();
  BeginUpdate();
  for (Integer I = 0; I < Fields->Count(); ++I) {
    TField* Field = Fields->Fields(I);
    // Fields of the other kinds, such as lookup fields, have no storage in the record and get no
    // column.
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc)
      BuildAndCopyDataFieldForField(Field);
  }
  EndUpdate(true);
}

void TMTDataStructEh::BuildFieldDefsFromStruct(TFieldDefs* FieldDefs) const
{
  FieldDefs->BeginUpdate();
  // EndUpdate runs even if filling the definitions raises, so FieldDefs is not left locked.
  ScopeExit Done([&] { FieldDefs->EndUpdate(); });
  FieldDefs->Clear();
  for (TMTDataFieldEh* F : FList) {
    TFieldDef* Def = FieldDefs->AddFieldDef();
    Def->SetName(F->GetFieldName());
    Def->SetDataType(F->GetDataType());
    // Types of fixed size report 0, whatever the descriptor holds.
    Def->SetSize(F->CanDinaSize() ? F->GetSize() : 0);
    Def->SetInternalCalcField(F->Calculated());
    if (F->GetRequired())
      Def->SetRequired(true);
    if (auto* N = dynamic_cast<TMTNumericDataFieldEh*>(F))
      Def->SetPrecision(N->Precision());
  }
}

// ---------------------------------------------------------------------------
// Data container.

Integer TAutoIncrementEh::Promote()
{
  // The current value is the next one to hand out: with 5 and a step of 1 the caller gets 5 and
  // the counter moves to 6.
  const Integer Result = FCurValue;
  FCurValue += FStep;
  return Result;
}

void TAutoIncrementEh::SetInitValue(Integer Value)
{
  // An unused counter follows the new start, and one in use goes on. With start 1 and current 1,
  // setting 100 makes both 100; with current 7 it stays 7. The comparison needs the old start, so
  // it comes before the overwrite.
  if (FCurValue == FInitValue)
    FCurValue = Value;
  FInitValue = Value;
}

void TAutoIncrementEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TAutoIncrementEh*>(Source);
  if (!Src) {
    TPersistent::Assign(Source);
    return;
  }
  // Step and start are taken over, but not the source's current position.
  FStep = Src->FStep;
  SetInitValue(Src->FInitValue);
}

TRecordsListNotificatorEh::TRecordsListNotificatorEh(TComponent* AOwner) : TComponent(AOwner) {}

TRecordsListNotificatorEh::~TRecordsListNotificatorEh() { Forget(); }

void TRecordsListNotificatorEh::Forget() noexcept
{
  // Cuts the link without raising any event, which suits the destructor, where a descendant's
  // overrides can no longer run.
  if (FDataObject) {
    Detach(FDataObject);
    FDataObject = nullptr;
    FMemTableData = nullptr;
  }
}

void TRecordsListNotificatorEh::ReleaseDataObject() noexcept
{
  // The regular way is tried first so that handlers learn of the change. If one of them fails,
  // Forget still breaks the link; the container's destructor depends on that, as it loops until no
  // subscriber is left.
  RunReportingErrors(this, [this] { SetDataObject(nullptr); });
  Forget();
}

void TRecordsListNotificatorEh::Detach(TComponent* Obj)
{
  // The source may be a container or a view, and each keeps its own subscriber list. The free
  // notification is withdrawn along with the subscription.
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Obj))
    Data->RemoveNotificator(this);
  else if (auto* View = dynamic_cast<TRecordsViewEh*>(Obj))
    View->RemoveNotificator(this);
  Obj->RemoveFreeNotification(this);
}

void TRecordsListNotificatorEh::Attach(TComponent* Obj)
{
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Obj))
    Data->AddNotificator(this);
  else if (auto* View = dynamic_cast<TRecordsViewEh*>(Obj))
    View->AddNotificator(this);
  Obj->FreeNotification(this);
}

void TRecordsListNotificatorEh::SetDataObject(TComponent* Value)
{
  if (Value == FDataObject)
    return;
  // The first event is sent while the old source is still attached, the last one when the new
  // source is fully in place.
  DataEvent(nullptr, -1, rlnListChangingEh);
  if (FDataObject)
    Detach(FDataObject);
  // Both pointers are cleared before attaching, so a failure in Attach leaves the subscriber
  // detached and not pointing at the old source.
  FDataObject = nullptr;
  FMemTableData = nullptr;
  if (Value)
    Attach(Value);
  FDataObject = Value;
  if (auto* Data = dynamic_cast<TMemTableDataEh*>(Value))
    FMemTableData = Data;
  else if (auto* View = dynamic_cast<TRecordsViewEh*>(Value))
    FMemTableData = View->MemTableData();
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListNotificatorEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // The source is being destroyed; letting go now keeps FDataObject from pointing to freed memory.
  if (Operation == opRemove && AComponent == FDataObject)
    SetDataObject(nullptr);
}

Integer TRecordsListNotificatorEh::FetchRecords(Integer Count)
{
  Integer Fetched = 0;
  RaiseEventAnswer(this, Fetched, OnFetchRecords, Count);
  return Fetched;
}

void TRecordsListNotificatorEh::AfterDataEvent(TMemoryRecordEh* MemRec, Integer Index,
                                               TRecordsListNotification Action)
{
  if (OnAfterDataEvent)
    RaiseEvent(this, OnAfterDataEvent, MemRec, Index, Action);
}

void TRecordsListNotificatorEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  // When RaiseEvent returns false the method stops at once and the handlers below are not called.
  if (OnDataEvent && !RaiseEvent(this, OnDataEvent, MemRec, Index, Action))
    return;
  // Other actions, such as rlnListChangingEh, have no method of their own here and reach the event
  // handler alone.
  switch (Action) {
  case rlnRecAddedEh: RecordAdded(MemRec, Index); break;
  case rlnRecChangedEh: RecordChanged(MemRec, Index); break;
  case rlnRecDeletedEh: RecordDeleted(MemRec, Index); break;
  case rlnListChangedEh: ListChanged(); break;
  default: break;
  }
}

void TRecordsListNotificatorEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  if (OnRecordMoved)
    RaiseEvent(this, OnRecordMoved, Item, OldIndex, NewIndex);
}

void TRecordsListNotificatorEh::StructChanged(TMemTableDataEh* AMemTableData)
{
  if (OnStructChanged)
    RaiseEvent(this, OnStructChanged, AMemTableData);
}

TMemTableDataEh::TMemTableDataEh(TComponent* AOwner) : TComponent(AOwner)
{
  FDataStruct = new TMTDataStructEh(this);
  FDataStruct->SetName(QStringLiteral("DataStruct"));
  // The working copy for restructuring has no owner and no container, so edits made to it are not
  // announced to subscribers.
  FNewDataStruct = std::make_unique<TMTDataStructEh>(nullptr);
  FAutoIncrement = std::make_unique<TAutoIncrementEh>();
}

TMemTableDataEh::~TMemTableDataEh()
{
  // ReleaseDataObject removes the subscriber from this list, so the loop shrinks it each time. It
  // runs before anything is deleted, so handlers still find the records and the structure.
  while (!FNotificators.empty())
    FNotificators.back()->ReleaseDataObject();
  // Records go before the structure that describes their columns.
  delete FRecordsList;
  FRecordsList = nullptr;
  delete FDataStruct;
  FDataStruct = nullptr;
}

TRecordsListEh* TMemTableDataEh::CreateRecordsList()
{
  return new TRecordsListEh(this);
}

// The records list is made on first use: CreateRecordsList is virtual, and a
// descendant's override cannot run from the base constructor.
TRecordsListEh* TMemTableDataEh::GetRecordsList() const
{
  if (!FRecordsList) {
    auto* Self = const_cast<TMemTableDataEh*>(this);
    Self->FRecordsList = Self->CreateRecordsList();
    Self->FRecordsList->SetName(QStringLiteral("RecordsList"));
  }
  return FRecordsList;
}

void TMemTableDataEh::AddNotificator(TRecordsListNotificatorEh* Subscriber)
{
  FNotificators.push_back(Subscriber);
}

void TMemTableDataEh::RemoveNotificator(TRecordsListNotificatorEh* Subscriber)
{
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), Subscriber), FNotificators.end());
}

bool TMemTableDataEh::HasApplyUpdatesHandler() const
{
  return std::any_of(FNotificators.begin(), FNotificators.end(),
                     [](TRecordsListNotificatorEh* N) { return bool(N->OnApplyUpdates); });
}

void TMemTableDataEh::ApplyUpdates(TMemTableDataEh* AMemTableData)
{
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    if (N->OnApplyUpdates)
      RaiseEvent(this, N->OnApplyUpdates, AMemTableData);
  });
}

void TMemTableDataEh::CalculateFields(TMemoryRecordEh* Rec)
{
  if (!FOnFieldCalculation)
    return;
  TMTDataStructEh* Struct = DataStruct();
  // The handler gets one slot per column and fills in what it computes.
  TRecDataValues Values(size_t(Struct->Count()));
  if (!RaiseEvent(this, FOnFieldCalculation, Rec, Values))
    return;
  // Only calculated columns are written back; whatever the handler puts into other slots is
  // ignored. A slot left empty becomes Null. The size is tested again because the handler may have
  // resized the list.
  for (Integer I = 0; I < Struct->Count() && size_t(I) < Values.size(); ++I)
    if (Struct->GetDataField(I)->Calculated())
      Rec->SetDataValue(I, dvvValueEh, Values[size_t(I)].IsEmpty() ? Null : Values[size_t(I)]);
}

void TMemTableDataEh::SetOnFieldCalculation(TMemoryRecordEventEh Value)
{
  FOnFieldCalculation = std::move(Value);
  // Existing records are recomputed at once with the new handler. When it is cleared,
  // CalculateFields returns early and the values computed before remain.
  for (Integer I = 0; I < RecordsList()->Count(); ++I)
    CalculateFields(RecordsList()->Rec(I));
}

void TMemTableDataEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)
{
  // Calculated columns are brought up to date before subscribers are told, so they see the record
  // complete.
  if (MemRec && (Action == rlnRecAddedEh || Action == rlnRecChangedEh))
    CalculateFields(MemRec);
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    N->DataEvent(MemRec, Index, Action);
  });
}

void TMemTableDataEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)
{
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    N->RecordMoved(Item, OldIndex, NewIndex);
  });
}

Integer TMemTableDataEh::FetchRecords(Integer Count)
{
  Integer Result = 0;
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    // All subscribers are asked, and the result is the total they report.
    Result += N->FetchRecords(Count);
  });
  return Result;
}

void TMemTableDataEh::SetAutoIncrement(TAutoIncrementEh* Value)
{
  FAutoIncrement->Assign(Value);
}

void TMemTableDataEh::SetAutoIncValue(TMemoryRecordEh* Rec)
{
  TMTDataStructEh* Struct = DataStruct();
  std::vector<Integer> Columns;
  for (Integer I = 0; I < Struct->Count(); ++I) {
    TMTDataFieldEh* F = Struct->GetDataField(I);
    // A column takes part either by its type or by its flag, so an ordinary integer column can be
    // numbered too.
    if (F->GetDataType() == ftAutoInc || F->GetAutoIncrement())
      Columns.push_back(I);
  }
  // Returning here keeps the counter from advancing for a table without such columns.
  if (Columns.empty())
    return;
  // One number is drawn per record and written to all the collected columns, so they hold the same
  // value.
  const Integer Value = AutoIncrement()->Promote();
  for (Integer I : Columns)
    Rec->SetDataValue(I, dvvValueEh, Variant(Value));
}

void TMemTableDataEh::StructChanged()
{
  // The positions are rebuilt before subscribers are told, since any change of structure can shift
  // them. This list goes by the ftAutoInc type alone.
  FIncFieldIndexes.clear();
  for (Integer I = 0; I < DataStruct()->Count(); ++I)
    if (DataStruct()->GetDataField(I)->GetDataType() == ftAutoInc)
      FIncFieldIndexes.push_back(I);
  TellNotificatorsEh(FNotificators, [&](TRecordsListNotificatorEh* N) {
    N->StructChanged(this);
  });
}

TMTDataStructEh* TMemTableDataEh::BeginRestruct()
{
  if (FRestructMode)
    throw Exception(QStringLiteral("MemTableData already in RestructMode."));
  // The copy carries the GUIDs of the live columns, which is how the commit recognises them after
  // renaming or moving. The mode is entered only once the copy has succeeded. The returned
  // structure stays the property of the container.
  FNewDataStruct->Assign(DataStruct());
  FRestructMode = true;
  return FNewDataStruct.get();
}

void TMemTableDataEh::CancelRestruct()
{
  FRestructMode = false;
  FNewDataStruct->Clear();
}

// Leaving the mode applies the edited structure through the restructuring
// copy, so the stored values follow their columns; a commit that changed
// nothing would lose the caller's edits without a word.
void TMemTableDataEh::CommitRestruct()
{
  if (!FRestructMode)
    return;
  FRestructMode = false;
  // The working copy is emptied even if applying it raises, and the mode has already been left, so
  // a new BeginRestruct is possible afterwards.
  ScopeExit Done([&] { FNewDataStruct->Clear(); });
  DataStruct()->Assign(FNewDataStruct.get());
}

void TMemTableDataEh::DestroyTable()
{
  // Records are cleared while the structure still describes them, then the counter returns to its
  // start, and the columns go last.
  RecordsList()->Clear();
  AutoIncrement()->Reset();
  DataStruct()->Clear();
}

void TMemTableDataEh::ResetRecords()
{
  // Same as DestroyTable, except that the columns stay.
  RecordsList()->Clear();
  AutoIncrement()->Reset();
}

// Swaps structure and records with Source. The live indexes stay here:
// their definitions belong to this storage.
void TMemTableDataEh::ExchangeData(TMemTableDataEh* Source)
{
  TMTDataStructEh* OldStruct = FDataStruct;
  TRecordsListEh* OldList = GetRecordsList();
  TRecordsListEh* NewList = Source->GetRecordsList();
  // The indexes are exchanged between the lists first, so that exchanging the lists brings them
  // back: this storage gives away its list but keeps its own index set, now bound to the incoming
  // list. The back pointers below follow, and the index contents still have to be rebuilt by the
  // caller.
  std::swap(OldList->FIndexes, NewList->FIndexes);
  OldList->FIndexes->FRecList = OldList;
  NewList->FIndexes->FRecList = NewList;
  // Both owners release their structure before either receives the other, since the constructor
  // gives the two the same component name.
  RemoveComponent(OldStruct);
  Source->RemoveComponent(Source->FDataStruct);
  FDataStruct = Source->FDataStruct;
  FRecordsList = NewList;
  Source->FDataStruct = OldStruct;
  Source->FRecordsList = OldList;
  InsertComponent(FDataStruct);
  Source->InsertComponent(OldStruct);
  // The structure and the list reach their container through these pointers, so all four must
  // follow the swap. The exchange is symmetric: a second call with the same Source restores the
  // former state, which TakeOver uses to back out.
  FDataStruct->FMemTableData = this;
  FRecordsList->FMemTableData = this;
  OldStruct->FMemTableData = Source;
  OldList->FMemTableData = Source;
}

static bool HasIndexFields(TMTDataStructEh* Struct, const TMTIndexEh* Index)
{
  // Empty parts are skipped, so an index with no field names passes.
  for (const String& Name : Index->Fields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (!Struct->FindField(Name.trimmed()))
      return false;
  return true;
}

// Takes over Source's structure, records and counter; Source gets this
// storage's old ones and is freed by the caller. An index over a column the
// new structure lacks is switched off; keys that a unique index refuses
// refuse the whole load: the old data and indexes stay, and the index's
// error is raised.
void TMemTableDataEh::TakeOver(TMemTableDataEh* Source)
{
  // The pointer stays valid across the exchange, because the index set remains with this storage.
  TMTIndexesEh* Indexes = GetRecordsList()->Indexes();
  ExchangeData(Source);
  try {
    for (Integer I = 0; I < Indexes->Count(); ++I)
      if (HasIndexFields(FDataStruct, Indexes->GetItem(I)))
        Indexes->GetItem(I)->RebuildIndex();
  } catch (...) {
    // A refused rebuild puts the old structure and records back. The indexes may already hold keys
    // of the new data, so all are rebuilt over the old records before the error goes on.
    ExchangeData(Source);
    for (Integer I = 0; I < Indexes->Count(); ++I)
      Indexes->GetItem(I)->RebuildIndex();
    throw;
  }
  // Indexes are switched off only after the rebuilds have succeeded, so a refused load leaves
  // their active state as it was.
  for (Integer I = 0; I < Indexes->Count(); ++I)
    if (!HasIndexFields(FDataStruct, Indexes->GetItem(I)))
      Indexes->GetItem(I)->SetActive(false);
  const Integer OldCounter = FAutoIncrement->CurValue();
  // The counters change places too, so numbering continues from where the loaded data left off.
  FAutoIncrement->SetCurValue(Source->FAutoIncrement->CurValue());
  Source->FAutoIncrement->SetCurValue(OldCounter);
  // Subscribers are told last, when data, indexes and counter agree, and of the structure before
  // the list, so they know the new columns when they reread the records.
  StructChanged();
  FRecordsList->DataEvent(nullptr, -1, rlnListChangingEh);
  DataEvent(nullptr, -1, rlnListChangedEh);
}

TMemTableDataShadowEh::TMemTableDataShadowEh(TMemTableDataEh* AMasterTable)
  : TMemTableDataEh(nullptr), FMasterTable(AMasterTable)
{
}

TMTDataStructEh* TMemTableDataShadowEh::GetDataStruct() const
{
  // The structure is borrowed from the master, so both storages describe their records with the
  // same descriptors. The master must outlive this object.
  return FMasterTable->DataStruct();
}
