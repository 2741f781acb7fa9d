// MemTableDataEhStream.cpp: the stream form of a storage: its component tree,
// published properties, the encoding of every stored value, and saving and
// loading files without ever leaving a half-written file or half-read table.
#include "gridlib/memtable/MemTableDataEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/RegularExpressions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

#include <mutex>

// ---------------------------------------------------------------------------
// Stream format.

static bool IsBinaryColumnType(TFieldType T)
{
  // Columns of these types travel as raw byte blocks. WriteDataToWriter and ReadDataFromReader
  // both branch on this test, so a type added here changes the stored form in both directions at
  // once.
  switch (T) {
  case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary:
  case ftOraBlob: case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet:
    return true;
  default:
    return false;
  }
}

// Builds fixed-width text that ParseISOTimeStampEh reads back by character position. 5 March 2024,
// 07:08:09 and 45 ms in zone +5:30 gives 2024-03-05T07:08:09.045+05:30. The zero padding is what
// keeps the parts at their places.
String FormatISOTimeStampEh(TDateTime Value, Integer ZoneHour, Integer ZoneMinute)
{
  Word Y, M, D, H, N, S, MS;
  DecodeDateTime(Value, Y, M, D, H, N, S, MS);
  String Text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                    .arg(ArgText(Y, 4, 10, QChar('0')),
                         ArgText(M, 2, 10, QChar('0')),
                         ArgText(D, 2, 10, QChar('0')),
                         ArgText(H, 2, 10, QChar('0')),
                         ArgText(N, 2, 10, QChar('0')),
                         ArgText(S, 2, 10, QChar('0')));
  // Left out when zero, so a zone can begin at character 20 or at character 24; the parser tells
  // the two apart by the dot at character 20.
  if (MS != 0)
    Text += QStringLiteral(".%1").arg(MS, 3, 10, QChar('0'));
  if (ZoneHour != 0 || ZoneMinute != 0) {
    // The sign comes from the whole offset in minutes, because a zone of 0 hours and -30 minutes
    // has no sign in its hour: it is written as -00:30.
    const bool Negative = ZoneHour * 60 + ZoneMinute < 0;
    Text += QStringLiteral("%1%2:%3")
                .arg(ArgText(Negative ? QLatin1Char('-') : QLatin1Char('+')),
                     ArgText(std::abs(ZoneHour), 2, 10, QChar('0')),
                     ArgText(std::abs(ZoneMinute), 2, 10, QChar('0')));
  }
  return Text;
}

// Characters From..From+Count-1, counted from 1, as a number; empty gives 0
// where Optional allows it.
static Integer NumberAt(const String& Text, Integer From, Integer Count, bool Optional = false)
{
  // mid takes a zero-based start, hence From - 1. Text that ends before From gives an empty part;
  // a part that is not a number makes StrToInt raise.
  const String Part = Text.mid(From - 1, Count);
  if (Part.isEmpty() && Optional)
    return 0;
  return StrToInt(Part);
}

// Reads by position and does not check the separators between the parts. The time is optional:
// 2024-03-05 alone gives midnight, since the hour, minute and second lie past the end of the text.
// Both zone parts get the sign, so -05:30 answers -5 and -30, the form FormatISOTimeStampEh takes.
TDateTime ParseISOTimeStampEh(const String& Text, Integer& ZoneHour, Integer& ZoneMinute)
{
  const Integer Year = NumberAt(Text, 1, 4);
  const Integer Month = NumberAt(Text, 6, 2);
  const Integer Day = NumberAt(Text, 9, 2);
  const Integer Hour = NumberAt(Text, 12, 2, true);
  const Integer Minute = NumberAt(Text, 15, 2, true);
  const Integer Second = NumberAt(Text, 18, 2, true);
  Integer Fractions = 0;
  // Character, counted from 1, where a zone sign would stand: 20 right after the seconds, 24 after
  // a dot and three digits.
  Integer ZonePos = 20;
  if (Text.size() >= 20 && Text[19] == QLatin1Char('.')) {
    Fractions = NumberAt(Text, 21, 3);
    ZonePos = 24;
  }
  ZoneHour = 0;
  ZoneMinute = 0;
  if (Text.size() >= ZonePos && (Text[ZonePos - 1] == QLatin1Char('+') || Text[ZonePos - 1] == QLatin1Char('-'))) {
    const Integer Sign = Text[ZonePos - 1] == QLatin1Char('-') ? -1 : 1;
    ZoneHour = Sign * NumberAt(Text, ZonePos + 1, 2);
    ZoneMinute = Sign * NumberAt(Text, ZonePos + 4, 2);
  }
  TDateTime Result;
  // Negative numbers are turned away before the casts: a part such as "-1" is a number to
  // StrToInt, and Word would turn it into 65535. Ranges such as month 13 are left to
  // TryEncodeDateTime.
  if (Year < 0 || Month < 0 || Day < 0 || Hour < 0 || Minute < 0 || Second < 0 || Fractions < 0 ||
      !TryEncodeDateTime(Word(Year), Word(Month), Word(Day), Word(Hour), Word(Minute), Word(Second),
                         Word(Fractions), Result))
    throw EConvertError(QStringLiteral("'%1' is not a valid time stamp").arg(Text));
  return Result;
}

void TMTDataFieldEh::WriteDataToWriter(const Variant& Value, TWriter& Writer)
{
  const TFieldType T = GetDataType();
  if (IsBinaryColumnType(T)) {
    // Null, empty and zero-length values all become a block of no bytes; for binary columns the
    // stream does not tell them apart.
    if (Value.IsNull() || Value.IsEmpty())
      Writer.WriteBinary(QByteArray());
    else
      Writer.WriteBinary(Value.AsBytes());
    return;
  }
  if (Value.IsNull()) {
    Writer.WriteValue(vaNil);
    return;
  }
  // Null has its own mark in the stream, but an empty variant has none here, so it stops the save
  // instead of being written as something else.
  if (Value.IsEmpty())
    throw EWriteError(QStringLiteral("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty"));
  switch (T) {
  case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset: {
    // Only a value of the offset kind has a zone to write.
    int ZoneHour = 0, ZoneMinute = 0;
    VarSQLTimeStampOffsetZone(Value, ZoneHour, ZoneMinute);
    Writer.WriteString(FormatISOTimeStampEh(Value.AsDateTime(), ZoneHour, ZoneMinute));
    return;
  }
  case ftFMTBcd:
    Writer.WriteString(VarToInvariantStrEh(Value));
    return;
  default:
    Writer.WriteVariant(Value);
    return;
  }
}

// Undoes WriteDataToWriter: binary columns take a byte block, the others a variant that is then
// brought to the column's kind. Text is parsed for decimals and time stamps; a value that arrives
// in another form goes straight to ConvertToColumnKindEh.
void TMTDataFieldEh::ReadDataFromReader(Variant& Value, TReader& Reader)
{
  const TFieldType T = GetDataType();
  if (IsBinaryColumnType(T)) {
    if (Reader.NextValue() != vaBinary) {
      Reader.SkipValue();
      throw EReadError(QStringLiteral("Invalid property value"));
    }
    const QByteArray Bytes = Reader.ReadBinary();
    Value = GetVarDataType() == varString ? Variant(Bytes) : Variant::FromBytes(Bytes);
    return;
  }
  Variant V = Reader.ReadVariant();
  if (V.IsEmpty() || V.IsNull()) {
    Value = Null;
    return;
  }
  switch (T) {
  case ftFMTBcd:
    if (VarIsStr(V))
      InvariantStrToVarEh(V.AsString(), varFMTBcd, V);
    break;
  case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset:
    if (VarIsStr(V)) {
      Integer ZoneHour = 0, ZoneMinute = 0;
      const TDateTime Stamp = ParseISOTimeStampEh(V.AsString(), ZoneHour, ZoneMinute);
      V = T == ftTimeStampOffset ? VarSQLTimeStampOffsetCreate(Stamp, ZoneHour, ZoneMinute)
                                 : VarSQLTimeStampCreate(Stamp);
    }
    break;
  default:
    break;
  }
  Value = ConvertToColumnKindEh(V, GetVarDataType());
  // A date no routine can show or split is refused now, not when shown.
  if (Value.VType() == varDate || VarIsSQLTimeStamp(Value))
    CheckDateTimeInRange(Value.AsDouble());
}

// --- records

void TRecordsListEh::WriteData(TWriter& Writer)
{
  // The stream holds one outer list with an inner list for each record, the values in structure
  // order and without names. ReadData therefore depends on the structure having the same fields in
  // the same order as when the data was written.
  TMTDataStructEh* Struct = DataStruct();
  Writer.WriteListBegin();
  for (TMemoryRecordEh* Item : FRecList) {
    Writer.WriteListBegin();
    for (Integer I = 0; I < Struct->Count(); ++I)
      Struct->GetDataField(I)->WriteDataToWriter(Item->Value(I), Writer);
    Writer.WriteListEnd();
  }
  Writer.WriteListEnd();
}

// Replaces the present records: they are cleared before the first value is read, so a failure part
// way leaves a partly filled list. LoadFromStream keeps that away from the live table by reading
// into a separate storage.
void TRecordsListEh::ReadData(TReader& Reader)
{
  TMTDataStructEh* Struct = DataStruct();
  Clear();
  Reader.ReadListBegin();
  for (Integer RecNo = 1; !Reader.EndOfList(); ++RecNo) {
    Reader.ReadListBegin();
    // The record belongs to this pointer until FetchRecord has returned, so an exception while its
    // values are read frees it.
    std::unique_ptr<TMemoryRecordEh> Item(NewRecord());
    for (Integer I = 0; I < Struct->Count(); ++I) {
      TMTDataFieldEh* Field = Struct->GetDataField(I);
      // Too few values are caught before the missing one is read, too many after the last field.
      // The expected count comes from the structure, not from the stream.
      if (Reader.EndOfList())
        throw EReadError(QStringLiteral("Record %1 holds %2 values; the structure has %3 fields")
                             .arg(ArgText(RecNo), ArgText(I), ArgText(Struct->Count())));
      try {
        Variant Value;
        Field->ReadDataFromReader(Value, Reader);
        Item->FData.Set(I, Value);
      } catch (const Exception& E) {
        // DamagedFileText finds the record number and the field name by matching this wording, so
        // the message and those patterns have to change together.
        throw EReadError(QStringLiteral("Record %1, field \"%2\": %3")
                             .arg(ArgText(RecNo), ArgText(Field->GetFieldName()), ArgText(E.Message())));
      }
    }
    if (!Reader.EndOfList())
      throw EReadError(QStringLiteral("Record %1 holds more values than the structure has fields (%2)")
                           .arg(ArgText(RecNo), ArgText(Struct->Count())));
    Reader.ReadListEnd();
    FetchRecord(Item.get());
    Item.release();
  }
  Reader.ReadListEnd();
}

void TRecordsListEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("Data"), [this](TReader& Reader) { ReadData(Reader); },
    [this](TWriter& Writer) { WriteData(Writer); }, Count() > 0);
}

// --- storage

void TMemTableDataEh::DefineProperties(TFiler& Filer)
{
  // The counter is written when it has moved away from InitValue; a stream without the entry
  // leaves the counter of the loading storage as it is.
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("AutoIncCurValue"), [this](TReader& Reader) { AutoIncrement()->SetCurValue(Reader.ReadInteger()); },
    [this](TWriter& Writer) { Writer.WriteInteger(AutoIncrement()->CurValue()); },
    AutoIncrement()->CurValue() != AutoIncrement()->InitValue());
}

void TMemTableDataEh::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
  (void)Root;
  // The structure goes ahead of the records because TRecordsListEh::ReadData counts and types the
  // values by it.
  if (FStoreStructInStream)
    Proc(DataStruct());
  if (FStoreRecordsInStream)
    Proc(RecordsList());
}

// While a storage reads itself, its structure and records list are the
// existing ones, never new components. A stream makes field descriptors
// and nothing else: a file must not bring any other class to life.
void TMemTableDataEh::ReadState(TReader& Reader)
{
  // The caller's hook is put back on every way out, exceptions included; the replacement captures
  // this storage and must not outlast the call.
  auto OldHook = Reader.OnCreateComponent;
  ScopeExit Restore([&] { Reader.OnCreateComponent = OldHook; });
  Reader.OnCreateComponent = [this, OldHook](TReader* R, TClass ComponentClass, TComponent*& Component) {
    if (ClassInheritsFrom(ComponentClass, TMTDataStructEh::StaticClass()))
      Component = DataStruct();
    else if (ClassInheritsFrom(ComponentClass, TRecordsListEh::StaticClass()))
      Component = RecordsList();
    else if (!ClassInheritsFrom(ComponentClass, TMTDataFieldEh::StaticClass()))
      throw EReadError(QStringLiteral("A memory table stream cannot hold a %1").arg(ClassNameOf(ComponentClass)));
    else
      RaiseEvent(this, OldHook, R, ComponentClass, Component);
  };
  inherited::ReadState(Reader);
}

// Runs on a storage that was just read, before its contents are taken over, so a failed check
// costs the live table nothing. Each column needs a kind that can hold a value, and each record as
// many values as there are columns. Record numbers in the message count from 1, as in ReadData.
static void CheckLoadedStorage(TMemTableDataEh* Data)
{
  const Integer Columns = Data->DataStruct()->Count();
  for (Integer I = 0; I < Columns; ++I)
    if (Data->DataStruct()->GetDataField(I)->GetVarDataType() == varError)
      throw EReadError(QStringLiteral("Field \"%1\" has a type that cannot be stored")
                         .arg(Data->DataStruct()->GetDataField(I)->GetFieldName()));
  TRecordsListEh* List = Data->RecordsList();
  for (Integer R = 0; R < List->Count(); ++R)
    if (List->Rec(R)->ValueCount() != Columns)
      throw EReadError(QStringLiteral("Record %1 does not match the structure of %2 fields")
                           .arg(ArgText(R + 1), ArgText(Columns)));
}

void TMemTableDataEh::SaveToStream(TStream* Stream)
{
  RegisterMemTableDataClasses();
  TWriter Writer(Stream);
  Writer.WriteRootComponent(this);
}

void TMemTableDataEh::LoadFromStream(TStream* Stream)
{
  RegisterMemTableDataClasses();
  TMemoryStream Binary;
  TStream* Source = Stream;
  switch (TestStreamFormat(Stream)) {
  case sofBinary:
    break;
  case sofText:
  case sofUTF8Text:
    // Text is turned into the binary form in memory, so one reader serves all the accepted
    // formats.
    ObjectTextToBinary(Stream, &Binary);
    Binary.SetPosition(0);
    Source = &Binary;
    break;
  default:
    throw Exception(QStringLiteral("Invalid stream format."));
  }
  // Everything is read into a storage of its own and taken over as the last step. An exception
  // from the reader or from CheckLoadedStorage destroys Fresh and leaves this table as it was. The
  // two store flags are copied by hand because the class registers no published property for them.
  auto Fresh = std::make_unique<TMemTableDataEh>(nullptr);
  Fresh->FStoreStructInStream = FStoreStructInStream;
  Fresh->FStoreRecordsInStream = FStoreRecordsInStream;
  {
    TReader Reader(Source);
    Reader.ReadRootComponent(Fresh.get());
  }
  CheckLoadedStorage(Fresh.get());
  TakeOver(Fresh.get());
}

void TMemTableDataEh::SaveToFile(const String& FileName, bool AsText)
{
  // A file has to stand alone, so both parts are switched on whatever the caller had set, and they
  // stay on after the save.
  SetStoreStructInStream(true);
  SetStoreRecordsInStream(true);
  // The whole image is built in memory before the file is opened, so a value that cannot be
  // written raises before the file is touched.
  TMemoryStream Image;
  SaveToStream(&Image);
  if (AsText) {
    TMemoryStream Text;
    Image.SetPosition(0);
    ObjectBinaryToText(&Image, &Text);
    Image.Clear();
    Text.SetPosition(0);
    Image.CopyFrom(&Text, 0);
  }
  TSafeFileStream File(FileName);
  Image.SetPosition(0);
  File.CopyFrom(&Image, 0);
  File.Commit();
}

// What a user is told of a file that does not read: in Russian, with the
// record, field or line where the reading stopped when the reader said so.
static String DamagedFileText(const String& FileName, const String& Reason)
{
  // Picks the place out of the English message: one that starts with Record 3, field "Price" gives
  // запись 3, поле «Price». The finds are joined in the order record, field, line; a message that
  // matches no pattern yields the heading alone.
  QStringList Where;
  static const TRegEx Record(QStringLiteral("Record (\\d+)"));
  static const TRegEx Field(QStringLiteral("field \"([^\"]*)\""));
  static const TRegEx Line(QStringLiteral("on line (\\d+)"));
  if (const TMatch M = Record.Match(Reason); M.Success())
    Where << QStringLiteral("запись %1").arg(M.Group(1));
  if (const TMatch M = Field.Match(Reason); M.Success())
    Where << QStringLiteral("поле «%1»").arg(M.Group(1));
  if (const TMatch M = Line.Match(Reason); M.Success())
    Where << QStringLiteral("строка %1").arg(M.Group(1));
  const String Head = QStringLiteral("Файл таблицы «%1» повреждён или не является файлом таблицы").arg(FileName);
  return Where.isEmpty() ? Head + QLatin1Char('.') : Head + QStringLiteral(": ") + Where.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void TMemTableDataEh::LoadFromFile(const String& FileName)
{
  // Opened outside the try block, so a file that cannot be opened keeps its own message and is not
  // reported as damaged.
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(&File);
  } catch (const EOutOfMemory&) {
    // Running out of memory says nothing about the file, so it passes through as it is; this
    // handler has to stand before the general one to be reached.
    throw;
  } catch (const Exception& E) {
    throw EReadError(DamagedFileText(FileName, E.Message()));
  }
}

// ---------------------------------------------------------------------------
// Registration of the stream classes.

// The display properties that most descriptor families publish, in their
// stream order.
template <class C>
static TClassBuilder<C>& DisplayProperties(TClassBuilder<C>& Info, TAlignment DefaultAlignment)
{
  using B = TMTDataFieldEh;
  // The builder comes back so that a caller can append the properties of its own family behind
  // these. The alignment default is a parameter because numbers lean right and the other families
  // left.
  return Info.Property("Alignment", &B::GetAlignment, &B::SetAlignment, DefaultAlignment)
    .Property("DefaultExpression", &B::GetDefaultExpression, &B::SetDefaultExpression)
    .Property("DisplayLabel", &B::GetDisplayLabel, &B::SetDisplayLabel)
    .Property("DisplayWidth", &B::GetDisplayWidth, &B::SetDisplayWidth).Stored(&B::DisplayWidthStored)
    .Property("EditMask", &B::GetEditMask, &B::SetEditMask)
    .Property("Required", &B::GetRequired, &B::SetRequired, false)
    .Property("Visible", &B::GetVisible, &B::SetVisible, true);
}

static void RegisterDescriptorClasses()
{
  using B = TMTDataFieldEh;
  RegisterClassInfo<B, TComponent>("TMTDataFieldEh")
    .Property("FieldName", &B::GetFieldName, &B::SetFieldName)
    .Property("Calculated", &B::Calculated, &B::SetCalculated, false);

  using S = TMTStringDataFieldEh;
  auto Str = RegisterClassInfo<S, B>("TMTStringDataFieldEh");
  Str.Property("StringDataType", &S::StringDataType, &S::SetStringDataType);
  DisplayProperties(Str, taLeftJustify)
    .Property("FixedChar", &S::FixedChar, &S::SetFixedChar, false)
    .Property("Size", &B::GetSize, &B::SetSize, 20)
    .Property("Transliterate", &S::Transliterate, &S::SetTransliterate, false);

  using N = TMTNumericDataFieldEh;
  auto Num = RegisterClassInfo<N, B>("TMTNumericDataFieldEh");
  Num.Property("NumericDataType", &N::NumericDataType, &N::SetNumericDataType)
    .Property("AutoIncrement", &B::GetAutoIncrement, &B::SetAutoIncrement);
  DisplayProperties(Num, taRightJustify)
    .Property("DisplayFormat", &N::DisplayFormat, &N::SetDisplayFormat)
    .Property("EditFormat", &N::EditFormat, &N::SetEditFormat)
    .Property("currency", &N::Currency_, &N::SetCurrency)
    .Property("MaxValue", &N::MaxValue, &N::SetMaxValue)
    .Property("MinValue", &N::MinValue, &N::SetMinValue)
    .Property("Precision", &N::Precision, &N::SetPrecision)
    .Property("Scale", &N::Scale, &N::SetScale).Stored(&N::CanDinaSize);

  using D = TMTDateTimeDataFieldEh;
  auto Date = RegisterClassInfo<D, B>("TMTDateTimeDataFieldEh");
  Date.Property("DateTimeDataType", &D::DateTimeDataType, &D::SetDateTimeDataType);
  DisplayProperties(Date, taLeftJustify).Property("DisplayFormat", &D::DisplayFormat, &D::SetDisplayFormat);

  using L = TMTBlobDataFieldEh;
  auto Blob = RegisterClassInfo<L, B>("TMTBlobDataFieldEh");
  DisplayProperties(Blob, taLeftJustify)
    .Property("BlobType", &L::BlobType, &L::SetBlobType, ftBlob)
    .Property("GraphicHeader", &L::GraphicHeader, &L::SetGraphicHeader, true)
    .Property("Transliterate", &L::Transliterate, &L::SetTransliterate);

  using O = TMTBooleanDataFieldEh;
  auto Bool = RegisterClassInfo<O, B>("TMTBooleanDataFieldEh");
  DisplayProperties(Bool, taLeftJustify).Property("DisplayValues", &O::DisplayValues, &O::SetDisplayValues);

  using I = TMTInterfaceDataFieldEh;
  // Spelled out rather than built by DisplayProperties: InterfaceDataType stands between
  // DisplayWidth and Required, and this family has no EditMask.
  RegisterClassInfo<I, B>("TMTInterfaceDataFieldEh")
    .Property("Alignment", &B::GetAlignment, &B::SetAlignment, taLeftJustify)
    .Property("DefaultExpression", &B::GetDefaultExpression, &B::SetDefaultExpression)
    .Property("DisplayLabel", &B::GetDisplayLabel, &B::SetDisplayLabel)
    .Property("DisplayWidth", &B::GetDisplayWidth, &B::SetDisplayWidth).Stored(&B::DisplayWidthStored)
    .Property("InterfaceDataType", &I::InterfaceDataType, &I::SetInterfaceDataType)
    .Property("Required", &B::GetRequired, &B::SetRequired, false)
    .Property("Visible", &B::GetVisible, &B::SetVisible, true);

  using V = TMTVariantDataFieldEh;
  // Also spelled out: the type property stands in the middle, EditMask is absent, and SizeStored
  // decides whether Size is written.
  RegisterClassInfo<V, B>("TMTVariantDataFieldEh")
    .Property("Alignment", &B::GetAlignment, &B::SetAlignment, taLeftJustify)
    .Property("DefaultExpression", &B::GetDefaultExpression, &B::SetDefaultExpression)
    .Property("DisplayLabel", &B::GetDisplayLabel, &B::SetDisplayLabel)
    .Property("DisplayWidth", &B::GetDisplayWidth, &B::SetDisplayWidth).Stored(&B::DisplayWidthStored)
    .Property("VariantDataType", &V::VariantDataType, &V::SetVariantDataType)
    .Property("Required", &B::GetRequired, &B::SetRequired, false)
    .Property("Size", &B::GetSize, &B::SetSize).Stored(&V::SizeStored)
    .Property("Visible", &B::GetVisible, &B::SetVisible, true);

  using R = TMTRefObjectFieldEh;
  RegisterClassInfo<R, B>("TMTRefObjectFieldEh")
    .Property("Alignment", &B::GetAlignment, &B::SetAlignment, taLeftJustify)
    .Property("DisplayLabel", &B::GetDisplayLabel, &B::SetDisplayLabel)
    .Property("DisplayWidth", &B::GetDisplayWidth, &B::SetDisplayWidth).Stored(&B::DisplayWidthStored)
    .Property("Required", &B::GetRequired, &B::SetRequired, false)
    .Property("Visible", &B::GetVisible, &B::SetVisible, true);

  using T = TMTSQLTimeStampDataFieldEh;
  auto Stamp = RegisterClassInfo<T, B>("TMTSQLTimeStampDataFieldEh");
  Stamp.Property("SQLTimeStampDataFieldType", &T::SQLTimeStampDataFieldType, &T::SetSQLTimeStampDataFieldType);
  DisplayProperties(Stamp, taLeftJustify).Property("DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
}

void RegisterMemTableDataClasses()
{
  // call_once runs the body once and makes other threads wait until it is done, so saving and
  // loading can both call this freely. If the body throws, the next call tries again.
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterRtlClasses();
    RegisterDBClasses();
    // The names come without numbers, so the place in each list is what ties a name to its enum
    // value.
    RegisterEnum<TStringDataFieldTypeEh>("TStringDataFieldTypeEh", {"fdtStringEh", "fdtFixedCharEh",
      "fdtWideStringEh", "fdtGuidEh", "fdtFixedWideCharEh", "fdtOraIntervalEh"});
    RegisterEnum<TNumericDataFieldTypeEh>("TNumericDataFieldTypeEh", {"fdtSmallintEh", "fdtIntegerEh", "fdtWordEh",
      "fdtFloatEh", "fdtCurrencyEh", "fdtBCDEh", "fdtAutoIncEh", "fdtLargeintEh", "fdtFMTBcdEh", "fdtLongWordEh",
      "fdtShortintEh", "fdtByteEh", "fdtExtendedEh", "fdtSingleEh"});
    RegisterEnum<TDateTimeDataFieldTypeEh>("TDateTimeDataFieldTypeEh", {"fdtDateEh", "fdtTimeEh", "fdtDateTimeEh"});
    RegisterEnum<TInterfaceDataFieldTypeEh>("TInterfaceDataFieldTypeEh", {"fdtInterfaceEh", "fdtIDispatchEh"});
    RegisterEnum<TVariantDataFieldTypeEh>("TVariantDataFieldTypeEh", {"fdtVariant", "fdtBytes", "fdtVarBytes"});
    RegisterEnum<TSQLTimeStampDataFieldTypeEh>("TSQLTimeStampDataFieldTypeEh", {"fdtTimeStampEh",
      "fdtOraTimeStampEh", "fdtTimeStampOffsetEh"});
    RegisterClassInfo<TMemTableDataEh, TComponent>("TMemTableDataEh");
    RegisterClassInfo<TMTDataStructEh, TComponent>("TMTDataStructEh");
    RegisterClassInfo<TRecordsListEh, TComponent>("TRecordsListEh");
    RegisterDescriptorClasses();
    RegisterClassInfo<TAutoIncrementEh, TPersistent>("TAutoIncrementEh")
      .Property("InitValue", &TAutoIncrementEh::InitValue, &TAutoIncrementEh::SetInitValue, -1)
      .Property("Step", &TAutoIncrementEh::Step, &TAutoIncrementEh::SetStep, -1);
  });
}
