// ADODB.cpp: connection strings, values across the seam, parameters, the
// connection, queries, tables and commands (the dataset: ADODBDataSet.cpp).
#include "platform/data/ADODB.h"
#include "platform/data/ADODBSeam.h"

#include "platform/data/ADOFilter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Variants.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

// ---------------------------------------------------------------------------
// Connection strings

String QuoteConnectionValue(const String& Value)
{
  // Spaces at either end need quotes too, since ParseOleDbConnectionString trims an unquoted
  // value. An empty value counts as plain and stays empty.
  const bool Plain = !Value.contains(u';') && !Value.contains(u'"') && !Value.contains(u'\'') &&
                     !Value.contains(u'=') && Value.trimmed() == Value;
  if (Plain)
    return Value;
  // The quote character that does not occur in the value is chosen, so nothing inside has to be
  // doubled: it's becomes "it's", and 5" becomes '5"'.
  if (!Value.contains(u'"'))
    return u'"' + Value + u'"';
  if (!Value.contains(u'\''))
    return u'\'' + Value + u'\'';
  // With both kinds of quote present, the double ones are doubled: a"b'c becomes "a""b'c", which
  // the parser below reads back as one quote each.
  String V = Value;
  V.replace(u'"', QLatin1String("\"\""));
  return u'"' + V + u'"';
}

String QuoteOdbcConnectionValue(const String& Value) { return odbc::QuoteOdbcValue(Value); }

// OLE DB form: "Key=value;Key=\"va;lue\";Key='it''s'"; "==" in a key is "=".
static std::vector<odbc::TConnAttr> ParseOleDbConnectionString(const String& Text)
{
  std::vector<odbc::TConnAttr> Result;
  const qsizetype N = Text.size();
  qsizetype I = 0;
  while (I < N) {
    while (I < N && (Text[I] == u';' || Text[I].isSpace())) ++I;
    if (I >= N)
      break;
    String Key;
    while (I < N) {
      if (Text[I] == u'=') {
        // A doubled sign belongs to the key and a single one ends it: A==B=x gives the key A=B and
        // the value x.
        if (I + 1 < N && Text[I + 1] == u'=') { Key += u'='; I += 2; continue; }
        break;
      }
      if (Text[I] == u';')
        break;
      Key += Text[I++];
    }
    odbc::TConnAttr A;
    A.Key = Key.trimmed();
    // A key with no equals sign is kept with an empty value, while a stretch of blanks between
    // separators adds nothing.
    if (I >= N || Text[I] == u';') {
      if (!A.Key.isEmpty())
        Result.push_back(A);
      continue;
    }
    ++I;   // '='
    while (I < N && Text[I].isSpace()) ++I;
    // A quote opens a quoted value only as its first character. Further in it is plain text, so
    // Key=a"b gives a"b.
    if (I < N && (Text[I] == u'"' || Text[I] == u'\'')) {
      const QChar Q = Text[I++];
      String V;
      bool Closed = false;
      while (I < N) {
        if (Text[I] == Q) {
          // Two quotes in a row stand for one and the value goes on; a single one closes it. So
          // 'it''s' is read as it's, and the semicolon in "va;lue" does not end the value.
          if (I + 1 < N && Text[I + 1] == Q) { V += Q; I += 2; continue; }
          Closed = true;
          ++I;
          break;
        }
        V += Text[I++];
      }
      // The message names the key and leaves out the value, which may be a password.
      if (!Closed)
        throw EOleException(QStringLiteral("Connection string: unterminated quoted value of %1").arg(A.Key));
      // Only blanks may stand between the closing quote and the next semicolon. Anything else
      // raises, so a value with a quote left undoubled is not cut short unnoticed.
      while (I < N && Text[I] != u';') {
        if (!Text[I].isSpace())
          throw EOleException(QStringLiteral("Connection string: text after the quoted value of %1").arg(A.Key));
        ++I;
      }
      A.Value = V;
    } else {
      // An unquoted value runs to the next semicolon or the end, so further equals signs belong to
      // it: Key=a=b gives a=b.
      qsizetype J = Text.indexOf(u';', I);
      if (J < 0) J = N;
      A.Value = Text.mid(I, J - I).trimmed();
      I = J;
    }
    Result.push_back(A);
  }
  return Result;
}

static bool SameKey(const String& A, const char* B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

// The driver options that decide how columns map to fields, the same for
// both forms; diagnostics logging stays off. Rows come through a server
// cursor in blocks, so the driver never holds a second copy of a large result.
static const char* const MappingOptions[][2] = {
  {"MaxVarcharSize", "255"}, {"MaxLongVarcharSize", "8190"}, {"TextAsLongVarchar", "1"},
  {"UnknownsAsLongVarchar", "0"}, {"BoolsAsChar", "1"}, {"UnknownSizes", "0"},
  {"ByteaAsLongVarBinary", "1"}, {"TrueIsMinus1", "0"}, {"LFConversion", "0"}, {"UseDeclareFetch", "1"},
  {"Fetch", "4096"}, {"Debug", "0"}, {"CommLog", "0"}};

// Turns either form of connection string into the ODBC one. The text is first read as an OLE DB
// string, and a Provider key among the results decides which form it is; without one the text is
// parsed again by the ODBC rules.
String OdbcConnectionString(const String& ConnectionString)
{
  std::vector<odbc::TConnAttr> Attrs;
  const std::vector<odbc::TConnAttr> Ole = ParseOleDbConnectionString(ConnectionString);
  const bool OleForm = std::any_of(Ole.begin(), Ole.end(), [](const odbc::TConnAttr& A) {
    return SameKey(A.Key, "Provider");
  });
  if (OleForm) {
    // Extended Properties are taken in a pass of their own, because the assignment replaces the
    // whole list. In one pass, a Data Source or User ID standing before them would be lost.
    for (const odbc::TConnAttr& A : Ole)
      if (SameKey(A.Key, "Extended Properties"))
        Attrs = odbc::ParseOdbcConnectionString(A.Value);
    for (const odbc::TConnAttr& A : Ole) {
      // The outer keys are renamed to their ODBC names and win over Extended Properties: with
      // UID=a inside and User ID=b outside, the result has UID=b. If an outer key comes twice, the
      // later one wins. OLE DB keys with no counterpart here, Provider among them, are dropped.
      const char* Key = nullptr;
      if (SameKey(A.Key, "Data Source") || SameKey(A.Key, "DSN")) Key = "DSN";
      else if (SameKey(A.Key, "User ID") || SameKey(A.Key, "UID")) Key = "UID";
      else if (SameKey(A.Key, "Password") || SameKey(A.Key, "PWD")) Key = "PWD";
      else if (SameKey(A.Key, "Initial Catalog")) Key = "DATABASE";
      if (!Key)
        continue;
      auto It = std::find_if(Attrs.begin(), Attrs.end(), [&](const odbc::TConnAttr& B) {
        return SameKey(B.Key, Key);
      });
      if (It != Attrs.end())
        It->Value = A.Value;
      else
        Attrs.push_back({QString::fromLatin1(Key), A.Value});
    }
  } else {
    Attrs = odbc::ParseOdbcConnectionString(ConnectionString);
  }
  for (const auto& Opt : MappingOptions) {
    // Whatever the caller's string says about these options is removed first, so each one stands
    // in the result once, with the value of the table. The rest of this code counts on that
    // mapping.
    Attrs.erase(std::remove_if(Attrs.begin(), Attrs.end(),
                               [&](const odbc::TConnAttr& A) { return SameKey(A.Key, Opt[0]); }),
                Attrs.end());
    Attrs.push_back({QString::fromLatin1(Opt[0]), QString::fromLatin1(Opt[1])});
  }
  return odbc::BuildOdbcConnectionString(Attrs);
}

// ---------------------------------------------------------------------------
// Values across the seam

static odbc::TValueKind KindForFieldType(TFieldType T)
{
  using K = odbc::TValueKind;
  // Decides how a declared field type travels. Currency fields go as decimals here, unlike a
  // currency Variant of undeclared type, which KindOfVariant sends as Currency. Types not listed,
  // the string types among them, go as wide text.
  switch (T) {
  case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte: return K::Int32;
  case ftLargeint: case ftLongWord: return K::Int64;
  case ftFloat: case ftSingle: case ftExtended: return K::Double;
  case ftCurrency: case ftBCD: case ftFMTBcd: return K::Decimal;
  case ftBoolean: return K::Boolean;
  case ftDate: return K::Date;
  case ftTime: return K::Time;
  case ftDateTime: case ftTimeStamp: return K::DateTime;
  case ftTimeStampOffset: return K::DateTimeOffset;
  case ftBlob: case ftBytes: case ftVarBytes: case ftGraphic: return K::Binary;
  default: return K::WideText;
  }
}

static odbc::TValueKind KindOfVariant(const Variant& V)
{
  using K = odbc::TValueKind;
  // The type mask strips the array and by-reference bits, so an array of bytes is seen as its
  // element type; only types that reach the default branch are tested with IsArray.
  switch (VarType(V) & varTypeMask) {
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: return K::Int32;
  case varInt64: case varLongWord: case varUInt64: return K::Int64;
  case varSingle: case varDouble: return K::Double;
  case varCurrency: return K::Currency;
  case varFMTBcd: return K::Decimal;
  case varDate: case varSQLTimeStamp: return K::DateTime;
  case varSQLTimeStampOffset: return K::DateTimeOffset;
  case varBoolean: return K::Boolean;
  default: return V.IsArray() ? K::Binary : K::WideText;
  }
}

static int ZoneMinutesOf(const Variant& V)
{
  int ZoneHour = 0, ZoneMinute = 0;
  VarSQLTimeStampOffsetZone(V, ZoneHour, ZoneMinute);
  // Both parts carry the sign of the zone, so a plain sum is right: -3 and -30 give -210 minutes.
  // FromOdbcValue splits the number the same way.
  return ZoneHour * 60 + ZoneMinute;
}

// The ISO 8601 text of a stamp with its zone, to the millisecond.
static QString StampOffsetText(const Variant& V)
{
  return odbc::StampOffsetText(V.AsDateTime().Val, ZoneMinutesOf(V));
}

static QString DecimalText(double D)
{
  // Ten decimals in plain notation, so no exponent reaches the server. The trailing zeros and then
  // a bare point are cut: 12.5 gives 12.5000000000 and then 12.5, and 100 gives 100. Anything
  // below half of the tenth decimal becomes 0.
  QString S = QString::number(D, 'f', 10);
  // Zeros are cut only from a text with a decimal point, so those of a whole number could not be
  // taken for trailing decimals.
  if (S.contains(u'.')) {
    while (S.endsWith(u'0')) S.chop(1);
    if (S.endsWith(u'.')) S.chop(1);
  }
  return S;
}

// Exact decimal text as the decimal field keeps it: "-12.50".
static bool IsDecimalText(const QString& S)
{
  // No exponent, no plus sign, no blanks and no comma: 12.50 passes, while 1e5, .5 and "12,50" do
  // not. ToOdbcValue sends what passes digit by digit and takes the rest through a double.
  static const QRegularExpression Exact(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  return Exact.match(S).hasMatch();
}

// The server's NaN as a field gives it.
bool IsNotANumber(const Variant& V)
{
  return (VarType(V) & varTypeMask) == varDouble && std::isnan(V.AsDouble());
}

// A Variant as a value of the given kind.
odbc::TValue ToOdbcValue(const Variant& V, odbc::TValueKind Kind, int Precision, int Scale)
{
  using K = odbc::TValueKind;
  // Null and unassigned both become a null value, whatever the kind. TParameter::ToOdbc and
  // VariantParam keep the declared kind beside it, so a null still has a type.
  if (VarIsNull(V) || VarIsEmpty(V))
    return odbc::TValue();
  switch (Kind) {
  case K::Boolean: return odbc::TValue::FromBool(V.AsBoolean());
  case K::Int32: return odbc::TValue::FromInt32(V.AsInteger());
  case K::Int64: return odbc::TValue::FromInt64(V.AsInt64());
  case K::Double: return odbc::TValue::FromDouble(V.AsDouble());
  case K::Currency:
    // The scaled integer of a currency has no NaN of its own, so a reserved raw value stands for
    // it; FromOdbcValue turns that one back into a NaN.
    return odbc::TValue::FromCurrency(IsNotANumber(V) ? odbc::CurrencyNaN : V.AsCurrency().Raw());
  case K::Decimal: {
    // The cases run from exact to inexact: NaN, decimal text, big decimal, currency, integer and
    // last a double. Only what the earlier ones leave over goes through DecimalText, which rounds
    // to ten decimals.
    const int T = VarType(V) & varTypeMask;
    if (IsNotANumber(V) || (VarIsStr(V) && V.AsString().compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0))
      return odbc::TValue::FromDecimal(QStringLiteral("NaN"), Precision, Scale);
    if (VarIsStr(V) && IsDecimalText(V.AsString()))
      return odbc::TValue::FromDecimal(V.AsString(), Precision, Scale);
    if (T == varFMTBcd) {
      // Every digit goes, the declared scale widened to the value's own.
      const QString Text = VarFMTBcdToInvariantStr(V);
      // With a declared scale of 6, the text 1.12345678 has 8 digits after the point and is sent
      // with scale 8, while 1.5 keeps scale 6.
      const qsizetype Point = Text.indexOf(u'.');
      const int Own = Point < 0 ? 0 : int(Text.size() - Point - 1);
      return odbc::TValue::FromDecimal(Text, Precision, std::max(Scale, Own));
    }
    // Currency holds four decimals, so scale 4 fits it exactly and the declared scale is not used.
    if (T == varCurrency)
      return odbc::TValue::FromDecimal(odbc::CurrencyToText(V.AsCurrency().Raw()), Precision, 4);
    if (T == varInteger || T == varInt64 || T == varSmallint || T == varShortInt || T == varByte ||
        T == varWord || T == varLongWord)
      return odbc::TValue::FromDecimal(QString::number(V.AsInt64()), Precision, 0);
    return odbc::TValue::FromDecimal(DecimalText(V.AsDouble()), Precision, Scale);
  }
  case K::Date: return odbc::TValue::FromDate(V.AsDateTime().Val);
  case K::Time: return odbc::TValue::FromTime(V.AsDateTime().Val);
  case K::DateTime: return odbc::TValue::FromDateTime(V.AsDateTime().Val);
  case K::DateTimeOffset: {
    // a value with no zone of its own is taken as UTC, as the platform's conversion does
    const Variant Stamp = VarAsType(V, varSQLTimeStampOffset);
    return odbc::TValue::FromDateTimeOffset(Stamp.AsDateTime().Val, ZoneMinutesOf(Stamp));
  }
  case K::Binary: return odbc::TValue::FromBytes(V.AsBytes());
  case K::AnsiText:
  default: {
    // A decimal goes as its invariant text, whatever the program's separator;
    // a stamp with its zone as the text the server reads it from.
    const QString Text = VarIsFMTBcd(V)                         ? VarFMTBcdToInvariantStr(V)
                         : V.VType() == varSQLTimeStampOffset ? StampOffsetText(V)
                                                                : V.AsString();
    return Kind == K::AnsiText ? odbc::TValue::FromAnsiText(Text) : odbc::TValue::FromText(Text);
  }
  }
}

Variant FromOdbcValue(const odbc::TValue& V)
{
  using K = odbc::TValueKind;
  switch (V.Kind) {
  case K::Null: return Null;
  // Either member may carry the flag, so a true in one of them is enough.
  case K::Boolean: return Variant(V.Bool || V.Int != 0);
  case K::Int32: return Variant(Integer(V.Int));
  case K::Int64: return Variant(Int64(V.Int));
  case K::Double: return Variant(V.Dbl);
  case K::Currency:
    return V.Int == odbc::CurrencyNaN ? Variant(std::numeric_limits<double>::quiet_NaN())
                                      : Variant(Currency::FromRaw(V.Int));
  case K::Decimal: return Variant(V.Text.toDouble());
  case K::Date:
  case K::Time:
  case K::DateTime: return Variant(TDateTime(V.Dbl));
  case K::DateTimeOffset:
    // Division in C++ cuts toward zero, so a zone of -210 minutes becomes -3 hours and -30
    // minutes, both with the sign that ZoneMinutesOf expects.
    return VarSQLTimeStampOffsetCreate(TDateTime(V.Dbl), int(V.Int) / 60, int(V.Int) % 60);
  case K::Binary: return Variant::FromBytes(V.Bytes);
  default: return Variant(V.Text);
  }
}

// ---------------------------------------------------------------------------
// Parameters

TParameter::TParameter(TCollection* Collection) : TCollectionItem(Collection) {}

void TParameter::SetValue(const Variant& V)
{
  // The first value that is neither null nor unassigned fixes an unknown type, and later values do
  // not change it. After 5 has made the parameter ftInteger, a value of another type is converted
  // to Int32 in ToOdbc. Set the data type first where that is not wanted.
  FValue = V;
  if (FDataType != ftUnknown || VarIsNull(V) || VarIsEmpty(V))
    return;
  switch (KindOfVariant(V)) {
  case odbc::TValueKind::Int32: FDataType = ftInteger; break;
  case odbc::TValueKind::Int64: FDataType = ftLargeint; break;
  case odbc::TValueKind::Double: FDataType = ftFloat; break;
  // ftBCD is sent as a decimal by KindForFieldType, so a currency value keeps its four decimals.
  case odbc::TValueKind::Currency: FDataType = ftBCD; break;
  case odbc::TValueKind::Decimal: FDataType = ftFMTBcd; break;
  case odbc::TValueKind::DateTime: FDataType = ftDateTime; break;
  case odbc::TValueKind::DateTimeOffset: FDataType = ftTimeStampOffset; break;
  case odbc::TValueKind::Boolean: FDataType = ftBoolean; break;
  case odbc::TValueKind::Binary: FDataType = ftBlob; break;
  default: FDataType = ftWideString; break;
  }
}

void TParameter::Assign(TPersistent* Source)
{
  // The value is copied straight into the field, not through SetValue, so a source of unknown type
  // gives a copy of unknown type. ParseSQL relies on this to carry parameters over a change of the
  // text.
  if (auto* S = dynamic_cast<TParameter*>(Source)) {
    FName = S->FName;
    FDataType = S->FDataType;
    FDirection = S->FDirection;
    FSize = S->FSize;
    FPrecision = S->FPrecision;
    FNumericScale = S->FNumericScale;
    FValue = S->FValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TParameter::DefineProperties(TFiler& Filer)
{
  TCollectionItem::DefineProperties(Filer);
  // The value is streamed here because RegisterADOClasses lists no such property. Reading it sets
  // the field directly and infers no data type. An unassigned value is not written, but a null one
  // is.
  Filer.DefineProperty(
      QStringLiteral("Value"), [this](TReader& Reader) { FValue = Reader.ReadVariant(); },
      [this](TWriter& Writer) { Writer.WriteVariant(FValue); }, !VarIsEmpty(FValue));
}

odbc::TParam TParameter::ToOdbc() const
{
  odbc::TParam P;
  // An unknown type can still meet a value, for instance one read from a stream; the kind is then
  // taken from the value itself.
  P.DeclaredKind = FDataType == ftUnknown ? KindOfVariant(FValue) : KindForFieldType(FDataType);
  // For decimals the size means the precision, 28 digits if none is set, and the scale defaults to
  // 6. For other kinds it is the declared size.
  P.Size = P.DeclaredKind == odbc::TValueKind::Decimal ? (FPrecision > 0 ? FPrecision : 28) : FSize;
  P.Value = ToOdbcValue(FValue, P.DeclaredKind, P.Size, FNumericScale > 0 ? FNumericScale : 6);
  return P;
}

TParameters::TParameters(TPersistent* Owner) : TCollection(TParameter::StaticClass()), FOwner(Owner) {}

// The cast holds because the constructor gives the collection TParameter as its item class.
TParameter* TParameters::AddParameter() { return static_cast<TParameter*>(TCollection::Add()); }

TParameter* TParameters::CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction,
                                         Integer Size, const Variant& Value)
{
  TParameter* P = AddParameter();
  P->SetName(Name);
  // The type goes in before the value, since SetValue would otherwise infer one. With ftUnknown
  // passed, the value still decides.
  P->SetDataType(DataType);
  P->SetDirection(Direction);
  P->SetSize(Size);
  P->SetValue(Value);
  return P;
}

TParameter* TParameters::FindParam(const String& Name) const
{
  // Names are compared without regard to case and the first match wins. Callers that cannot go on
  // without the parameter use ParamByName, which raises instead of answering null.
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Name, Qt::CaseInsensitive) == 0)
      return Items(I);
  return nullptr;
}

TParameter* TParameters::ParamByName(const String& Name) const
{
  TParameter* P = FindParam(Name);
  if (!P)
    DatabaseError(FmtText(dbconsts::SParameterNotFound, {Name}), dynamic_cast<TComponent*>(FOwner));
  return P;
}

// Splits the SQL into the text for the driver and the parameter names, and with DoCreate rebuilds
// the collection to match. Without DoCreate the collection is left alone.
String TParameters::ParseSQL(const String& SQL, bool DoCreate)
{
  QString Odbc;
  QStringList Names;
  odbc::SplitParameters(SQL, Odbc, Names);
  if (!DoCreate)
    return Odbc;
  // Keep what was set for names that stay, in the order of the new text.
  std::vector<std::unique_ptr<TParameter>> Old;
  QStringList Seen;
  // A name used several times gets one parameter, spelled as at its first place: for the names a,
  // b, A the collection holds a and b. Bind repeats it for each place.
  for (const QString& N : Names) {
    if (Seen.contains(N, Qt::CaseInsensitive))
      continue;
    Seen << N;
  }
  BeginUpdate();
  // The guard ends the update on an exception too, so the collection is not left with its
  // notifications held back.
  ScopeExit Done([&] { EndUpdate(); });
  for (Integer I = 0; I < Count(); ++I) {
    // The copies belong to no collection, so the Clear below frees the items and not them.
    auto* Copy = new TParameter(nullptr);
    Copy->Assign(Items(I));
    Old.emplace_back(Copy);
  }
  Clear();
  for (const QString& N : Seen) {
    TParameter* P = AddParameter();
    P->SetName(N);
    for (const auto& O : Old)
      if (O->Name().compare(N, Qt::CaseInsensitive) == 0) {
        P->Assign(O.get());
        // Assign has brought the old spelling of the name along; the one in the new text replaces
        // it.
        P->SetName(N);
        break;
      }
  }
  return Odbc;
}

// Gives one value for each place in the text, in that order, as the driver matches them by
// position. A parameter named twice is converted and sent twice. A name without a parameter
// raises.
std::vector<odbc::TParam> TParameters::Bind(const QStringList& Names) const
{
  std::vector<odbc::TParam> R;
  for (const QString& N : Names)
    R.push_back(ParamByName(N)->ToOdbc());
  return R;
}

// ---------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

TADOConnection::~TADOConnection()
{
  // Sets the destroying state first, and Close then raises no events on a connection that is half
  // gone.
  Destroying();
  // A dataset's close handler may raise; each is reported and the datasets
  // let go of the connection all the same.
  RunReportingErrors(this, [this] { Close(); });
  while (!FDataSets.empty()) {
    TCustomADODataSet* D = FDataSets.back();
    RunReportingErrors(this, [&] { D->SetConnection(nullptr); });
    // one that would not close keeps its rows, without the connection
    if (!FDataSets.empty() && FDataSets.back() == D) {
      FDataSets.pop_back();
      D->FConnection = nullptr;
      D->RemoveFreeNotification(this);
    }
  }
}

void TADOConnection::Loaded()
{
  inherited::Loaded();
  // SetConnected only noted the wish while the form was being read, because the connection string
  // may come after it. Here all properties are in place.
  if (FStreamedConnected) {
    FStreamedConnected = false;
    Open();
  }
}

void TADOConnection::SetConnectionString(const String& Value)
{
  if (Value == FConnectionString)
    return;
  // An open connection belongs to the old string and is closed before that changes. The cached
  // primary keys go too, as a table of the same name in another database may have another key.
  if (Connected())
    Close();
  FConnectionString = Value;
  FKeyCache.clear();
}

void TADOConnection::SetConnected(bool Value)
{
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    FStreamedConnected = Value;
    return;
  }
  if (Value)
    Open();
  else
    Close();
}

// A missing key and one with an empty value both answer an empty string, so callers cannot tell
// them apart.
static String AttrValue(const std::vector<odbc::TConnAttr>& Attrs, const char* Key)
{
  for (const odbc::TConnAttr& A : Attrs)
    if (SameKey(A.Key, Key))
      return A.Value;
  return String();
}

// What a connection's caller goes on with after its handler: the
// connection and its owner. One that a Before handler freed opens or closes
// nothing more.
static TEventHolds ConnectionHolds(const TADOConnection* Connection)
{
  return TEventHolds(Connection, nullptr, Connection->Owner(), nullptr);
}

// A connection that prompts and names no account asks for one first.
void TADOConnection::Open()
{
  // An open connection is left as it is, which lets BeginTrans and ExecuteOdbc call this before
  // their work.
  if (Connected())
    return;
  // After a lost link the string and account of the last opening are used again, with no new login
  // prompt.
  if (FLost) {
    Reconnect();
    return;
  }
  const std::vector<odbc::TConnAttr> Attrs = odbc::ParseOdbcConnectionString(OdbcConnectionString(FConnectionString));
  // without a dialog to ask or a handler to tell, the string's data source decides
  if (FLoginPrompt && AttrValue(Attrs, "UID").isEmpty() && (LoginDialogProc() || OnLogin)) {
    String Database = AttrValue(Attrs, "DATABASE");
    if (Database.isEmpty())
      Database = AttrValue(Attrs, "DSN");
    String UserName, Password;
    // A cancelled dialog raises a login error that names the database, or the data source if the
    // string names no database.
    if (LoginDialogProc() && !LoginDialogProc()(Database, UserName, Password))
      DatabaseError(FmtText(dbconsts::SLoginError, {Database}), this);
    // Abort ends the opening without an error message, as the connection or its owner is gone.
    if (!RaiseEvent(ConnectionHolds(this), OnLogin, this, UserName, Password))
      Abort();
    Open(UserName, Password);
    return;
  }
  if (!RaiseEvent(ConnectionHolds(this), BeforeConnect, this))
    Abort();
  // The string is built again after BeforeConnect, so a change the handler makes to
  // ConnectionString counts. It is kept in FOpenedWith for Reconnect.
  FOpenedWith = OdbcConnectionString(FConnectionString);
  FOdbc.Open(FOpenedWith);
  FKeyCache.clear();
  RaiseEvent(ConnectionHolds(this), AfterConnect, this);
}

void TADOConnection::Open(const String& UserID, const String& Password)
{
  // The account given replaces the one in the connection string.
  Close();
  if (!RaiseEvent(ConnectionHolds(this), BeforeConnect, this))
    Abort();
  std::vector<odbc::TConnAttr> Attrs = odbc::ParseOdbcConnectionString(OdbcConnectionString(FConnectionString));
  Attrs.erase(std::remove_if(Attrs.begin(), Attrs.end(), [](const odbc::TConnAttr& A) {
    return SameKey(A.Key, "UID") || SameKey(A.Key, "PWD");
  }), Attrs.end());
  // The PostgreSQL driver takes a braced UID literally, braces and all (it
  // unbraces only PWD): a login it cannot read plain goes to the server as
  // libpq's own "user", quoted in libpq's words, and UID stays empty.
  if (UserID.contains(u';') || UserID.startsWith(u'{')) {
    String Quoted = UserID;
    // Backslashes are doubled before the quotes are escaped; in the other order the backslash put
    // before a quote would be doubled as well. The login a;b'c becomes user='a;b\'c'.
    Quoted.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    const String User = QStringLiteral("user='") + Quoted + u'\'';
    // Options already given in the string stay, and the user is added after them with a blank
    // between.
    auto Options =
      std::find_if(Attrs.begin(), Attrs.end(), [](const odbc::TConnAttr& A) { return SameKey(A.Key, "pqopt"); });
    if (Options == Attrs.end())
      Attrs.push_back({QStringLiteral("pqopt"), User});
    else
      Options->Value = Options->Value + u' ' + User;
    Attrs.push_back({QStringLiteral("UID"), String()});
  } else {
    Attrs.push_back({QStringLiteral("UID"), UserID});
  }
  Attrs.push_back({QStringLiteral("PWD"), Password});
  // Holds the account just given, so a reconnect needs no prompt. The connection string property
  // itself stays unchanged.
  FOpenedWith = odbc::BuildOdbcConnectionString(Attrs);
  FOdbc.Open(FOpenedWith);
  FKeyCache.clear();
  RaiseEvent(ConnectionHolds(this), AfterConnect, this);
}

void TADOConnection::Close()
{
  // Cleared before the test below, since a lost connection is no longer connected and would return
  // there. The next Open then takes the full way and not Reconnect.
  FLost = false;
  if (!Connected())
    return;
  const bool Destroying = ComponentState().Contains(csDestroying);
  if (!Destroying && !RaiseEvent(ConnectionHolds(this), BeforeDisconnect, this))
    Abort();
  // Runs over a copy, because a close handler may take datasets off the list. They close before
  // the link does, and an exception from one of them leaves the link open.
  for (TCustomADODataSet* D : std::vector<TCustomADODataSet*>(FDataSets))
    D->Close();
  FOdbc.Close();
  if (!Destroying)
    RaiseEvent(ConnectionHolds(this), AfterDisconnect, this);
}

Integer TADOConnection::BeginTrans()
{
  // Opens a closed or lost connection first. The answer is 1 in every case, as no nesting is
  // counted here.
  Open();
  try {
    FOdbc.BeginTrans();
  } catch (const EConnectionLost&) {
    DropLostLink();
    throw;
  }
  return 1;
}

void TADOConnection::CommitTrans()
{
  // Inserts still held back belong to this transaction and have to reach the server before it is
  // committed.
  SendHeldInserts();
  try {
    FOdbc.CommitTrans();
  } catch (const EConnectionLost&) {
    DropLostLink();
    throw;
  }
}

// The server has rolled back whatever a lost link left open.
void TADOConnection::RollbackTrans()
{
  if (!FLost)
    FOdbc.RollbackTrans();
}

void TADOConnection::WriteInTransaction(const std::function<void()>& Write)
{
  // Inside a transaction the write only joins it, and its outcome is left to whoever began it.
  // Otherwise the write gets one of its own, committed on success and rolled back on an exception.
  if (InTransaction()) {
    Write();
    return;
  }
  BeginTrans();
  try {
    Write();
  } catch (...) {
    try {
      // A lost link has already closed the handles in DropLostLink, and then there may be nothing
      // left to roll back.
      if (InTransaction())
        RollbackTrans();
    } catch (...) {
      // A lost link has ended the transaction on the server; the first
      // failure is the news.
    }
    // Raises the exception of the write again, not one from the rollback, as the inner handler has
    // ended by now.
    throw;
  }
  // Stands outside the try block, so a failed commit goes to the caller as it is and no rollback
  // is tried after it.
  CommitTrans();
}

Integer TADOConnection::Execute(const String& CommandText)
{
  // The -1 stays if the driver gives no count. The text goes out unparsed and without values, so a
  // colon in it is no parameter.
  std::int64_t N = -1;
  ExecuteWrite(wkCommand, this, String(), CommandText, CommandText, {}, &N);
  return Integer(N);
}

static TWriteReportEvent& WriteReporter()
{
  // A static inside a function is made at its first use, so a reporter can be set during start-up
  // whatever the order of the files.
  static TWriteReportEvent Reporter;
  return Reporter;
}

void SetWriteReporter(TWriteReportEvent Reporter) { WriteReporter() = std::move(Reporter); }

void ReportWrite(const TWriteReport& Report)
{
  if (const TWriteReportEvent& Reporter = WriteReporter())
    Reporter(Report);
}

static TWriteReportEvent& UnreadRowCountReporter()
{
  static TWriteReportEvent Reporter;
  return Reporter;
}

void SetUnreadRowCountReporter(TWriteReportEvent Reporter) { UnreadRowCountReporter() = std::move(Reporter); }

// The commands whose last write's count is unread, with that write.
static std::vector<std::pair<const TADOCommand*, TWriteReport>>& UnreadRowCounts()
{
  // The list holds plain pointers to commands, and the destructor of TADOCommand takes its own
  // entry off before the pointer goes stale.
  static std::vector<std::pair<const TADOCommand*, TWriteReport>> Pending;
  return Pending;
}

// Takes Command's unread write off the list; Tell: to the reporter.
static void TakeUnreadRowCount(const TADOCommand* Command, bool Tell)
{
  auto& Pending = UnreadRowCounts();
  const auto It = std::find_if(Pending.begin(), Pending.end(), [&](const auto& P) { return P.first == Command; });
  // Not being listed is normal: TellUnreadRowCounts empties the list without touching the flag in
  // the command, which may ask again later.
  if (It == Pending.end())
    return;
  // The report is copied and the entry erased before the reporter runs, because a reporter that
  // executes a command may change the list.
  const TWriteReport Report = It->second;
  Pending.erase(It);
  if (Tell && UnreadRowCountReporter())
    UnreadRowCountReporter()(Report);
}

void TellUnreadRowCounts()
{
  // Each round removes the first entry before telling it, so the loop ends when the list is empty,
  // and entries added meanwhile are told too.
  while (!UnreadRowCounts().empty())
    TakeUnreadRowCount(UnreadRowCounts().front().first, true);
}

bool CountedWrite(const String& Sql)
{
  // The verb must be the first word or follow a leading "with", on the same line or a later one:
  // "with x as (select 1) update t" counts and "select 1" does not. The word limits keep "updated"
  // from matching.
  static const QRegularExpression Verb(
    QStringLiteral(R"(^\s*(with\b.*\b)?(insert|update|delete|merge)\b)"),
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return Verb.match(Sql).hasMatch();
}

// ---- the row as it was read

static bool Blank(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// A flag as the driver may hand it over: a Boolean, "t"/"f", "1"/"0".
static bool AsFlag(const Variant& V, bool& Flag)
{
  if (VarType(V) == varBoolean) {
    Flag = V.AsBoolean();
    return true;
  }
  const String T = VarToStr(V).trimmed().toLower();
  if (T == u't' || T == QStringLiteral("true") || T == u'1' || T == QStringLiteral("-1")) {
    Flag = true;
    return true;
  }
  if (T == u'f' || T == QStringLiteral("false") || T == u'0') {
    Flag = false;
    return true;
  }
  // Any other text is no flag: Flag keeps its old value and the caller must look at the answer
  // first.
  return false;
}

// A number by value; a text counts only when it is a plain number.
bool AsNumber(const Variant& V, double& Number)
{
  // Booleans are refused before the numeric test, which in this type system would count them as
  // numbers.
  if (VarType(V) == varBoolean)
    return false;
  if (VarIsNumeric(V) || VarIsFMTBcd(V)) {
    Number = VarAsType(V, varDouble).AsDouble();
    return true;
  }
  if (!VarIsStr(V))
    return false;
  bool Ok = false;
  // A decimal comma is read as a point, so "12,5" gives 12.5. A text with both, such as "1,234.5",
  // becomes 1.234.5 and is refused.
  Number = VarToStr(V).trimmed().replace(u',', u'.').toDouble(&Ok);
  return Ok;
}

// Compares by meaning and not by type, since one side may have come through a field or an edit and
// the other straight from the driver. The cases go from special to general, and the first one that
// fits decides.
bool SameStoredValue(const Variant& A, const Variant& B)
{
  // Null and unassigned are the same here, but neither equals an empty text.
  if (Blank(A) || Blank(B))
    return Blank(A) && Blank(B);
  if (VarIsArray(A) || VarIsArray(B))   // bytes
    return VarIsArray(A) && VarIsArray(B) && A.AsBytes() == B.AsBytes();
  // A stamp with a zone by its instant: the server may give it in another zone.
  if (A.VType() == varSQLTimeStampOffset || B.VType() == varSQLTimeStampOffset) {
    // A stamp with a zone and a value without one are taken as different, since no instant can be
    // given for the latter.
    if (A.VType() != B.VType())
      return false;
    // Dates count in days, so the zone is divided by 1440: 12:00 at +180 minutes is 0.5 - 0.125 =
    // 0.375, the same as 09:00 at zone 0.
    auto Instant = [](const Variant& V) { return V.AsDateTime().Val - ZoneMinutesOf(V) / 1440.0; };
    return std::abs(Instant(A) - Instant(B)) < 5e-12;   // below a microsecond
  }
  if (VarType(A) == varBoolean || VarType(B) == varBoolean) {
    bool FA = false, FB = false;
    return AsFlag(A, FA) && AsFlag(B, FB) && FA == FB;
  }
  double NA = 0, NB = 0;
  // One side at least has to be a real number. The number 1 then equals the text "1.0", while the
  // texts "1" and "1.0" are compared as texts and differ.
  if ((VarIsNumeric(A) || VarIsFMTBcd(A) || VarIsNumeric(B) || VarIsFMTBcd(B)) && AsNumber(A, NA) && AsNumber(B, NB))
    return NA == NB || (std::isnan(NA) && std::isnan(NB));   // the server holds NaN equal to NaN
  return VarToStr(A) == VarToStr(B);
}

odbc::TParam VariantParam(const Variant& Value)
{
  odbc::TParam P;
  // With no declared type to go by, the kind comes from the value. The precision of 28 and scale
  // of 6 match the defaults of TParameter::ToOdbc.
  P.DeclaredKind = KindOfVariant(Value);
  P.Value = ToOdbcValue(Value, P.DeclaredKind, 28, 6);
  return P;
}

// Reads the row again, locks it and compares it with what was read before. The lock lasts until
// the transaction ends, so the caller needs one open for the answer to hold until its own write.
// AsRead must have a value for each of Columns, in the same order.
TRowNow LockRowAsRead(TADOConnection* Db, const String& Table, const String& Where,
                      const std::vector<odbc::TParam>& Params, const QStringList& Columns,
                      const std::vector<Variant>& AsRead, std::vector<Variant>& Now)
{
  // With no columns a bare 1 is selected, so only the row's existence is checked and a found row
  // answers AsRead. All three texts are filled in by one call, so a percent sign followed by a
  // digit in Where is not taken for a placeholder.
  const String Sql = QStringLiteral("select %1 from %2 where %3 for update")
                       .arg(Columns.isEmpty() ? QStringLiteral("1") : Columns.join(QStringLiteral(", ")),
                            QuoteTable(Table), Where);
  const std::unique_ptr<odbc::TRowStore> Rows = Db->ExecuteOdbc(Sql, Params);
  const int Found = Rows ? Rows->RowCount() : 0;
  if (Found == 0)
    return TRowNow::Deleted;
  // The condition is meant to name one row. If it matches several, the exception stops the caller
  // before it writes.
  if (Found > 1)
    throw EDatabaseError(QStringLiteral("Запись не записана: в таблице %1 её признакам отвечает не одна строка "
                                        "(%2). Ничего не записано.").arg(Table, ArgText(Found)));
  Now.clear();
  bool Same = true;
  for (int C = 0; C < int(Columns.size()); ++C) {
    Now.push_back(FromOdbcValue(Rows->Value(0, C)));
    // Only the comparison stops at the first difference. Now still gets every column, so the
    // caller has the whole current row.
    Same = Same && SameStoredValue(AsRead[std::size_t(C)], Now.back());
  }
  return Same ? TRowNow::AsRead : TRowNow::Changed;
}

String RowChangedText(bool Deleting)
{
  return Deleting ? QStringLiteral("Пока окно было открыто, другой пользователь изменил эту запись. Она не удалена.")
                  : QStringLiteral("Пока окно было открыто, другой пользователь изменил эту запись. "
                                   "Ваши значения не записаны.");
}

String RowChangedQuestion(bool Deleting)
{
  // Builds on RowChangedText, so a change of wording there shows in the question as well. The
  // added part says what the answer No does.
  return RowChangedText(Deleting) +
         (Deleting ? QStringLiteral("\n\nУдалить её всё равно?\n«Нет»: ничего не удалять.")
                   : QStringLiteral("\n\nЗаписать их поверх его изменений?\n"
                                    "«Нет»: ничего не записывать, значения останутся в окне."));
}

String RowDeletedText(bool Deleting)
{
  return Deleting ? QStringLiteral("Пока окно было открыто, другой пользователь уже удалил эту запись. "
                                   "Удалять нечего; прочитайте список заново.")
                  : QStringLiteral("Пока окно было открыто, другой пользователь удалил эту запись. "
                                   "Ваши значения не записаны; они остались в окне.");
}

TRowChangedQuery& RowChangedQuery()
{
  // Holds an empty query until SetRowChangedQuery is called, so a caller has to test it before
  // use.
  static TRowChangedQuery Query;
  return Query;
}

void SetRowChangedQuery(TRowChangedQuery Query) { RowChangedQuery() = std::move(Query); }

std::unique_ptr<odbc::TRowStore> TADOConnection::ExecuteWrite(TWriteKind Kind, TComponent* By, const String& Table,
                                                              const String& Sql, const String& OdbcSql,
                                                              const std::vector<odbc::TParam>& Params,
                                                              std::int64_t* RowsAffected)
{
  std::unique_ptr<odbc::TRowStore> Rows;
  WriteInTransaction([&] {
    // The report goes out before the statement and inside the transaction. A statement that then
    // fails has been reported too, and a reporter that raises keeps it from running.
    ReportWrite({Kind, By, this, Table, Sql});
    Rows = ExecuteOdbc(OdbcSql, Params, RowsAffected);
  });
  return Rows;
}

std::unique_ptr<odbc::TRowStore> TADOConnection::ExecuteOdbc(const String& OdbcSql,
                                                             const std::vector<odbc::TParam>& Params,
                                                             std::int64_t* RowsAffected,
                                                             const odbc::TRowsStored& OnStored)
{
  // Inserts held back are sent first, so this statement sees their rows and the order of the
  // writes is kept.
  SendHeldInserts();
  Open();
  try {
    return FOdbc.Execute(OdbcSql, Params, RowsAffected, OnStored);
  } catch (const EConnectionLost&) {
    // The link is marked lost before the exception goes on, so the next Open reconnects. The
    // statement is not repeated, as it may have reached the server.
    DropLostLink();
    throw;
  } catch (const EWriteOutsideTransaction&) {
    // Refused, nothing of it done (and told by the test build's guard): it
    // runs again in a transaction of its own, so that its outcome is known
    // or told as unknown.
  }
  std::unique_ptr<odbc::TRowStore> Rows;
  // Calls this method again inside a transaction, where the refusal for being outside one no
  // longer applies. It stands after the handlers, so the exception is finished by then.
  WriteInTransaction([&] { Rows = ExecuteOdbc(OdbcSql, Params, RowsAffected, OnStored); });
  return Rows;
}

std::unique_ptr<odbc::TRowStore> TADOConnection::ExecuteWriteOrUndo(TWriteKind Kind, TComponent* By,
                                                                    const String& Table, const String& Sql,
                                                                    const std::vector<odbc::TParam>& Params,
                                                                    const std::function<bool(const odbc::TRowStore*)>& Keep)
{
  // Unlike ExecuteWrite this neither opens the connection nor begins a transaction; both are the
  // caller's part. Keep is handed on to judge the rows of the statement, and the SQL goes to the
  // driver as it is reported.
  SendHeldInserts();
  ReportWrite({Kind, By, this, Table, Sql});
  try {
    return FOdbc.ExecuteOrUndo(Sql, Params, Keep);
  } catch (const EConnectionLost&) {
    DropLostLink();
    throw;
  }
}

void TADOConnection::SendHeldInserts()
{
  if (FHeldInserts)
    FHeldInserts->SendHeldInserts();
}

// Only the dead handles go: the datasets stay open on the rows they hold.
void TADOConnection::DropLostLink()
{
  // Closes the link alone. The connection's own Close would close the datasets as well and clear
  // the lost mark.
  FOdbc.Close();
  FLost = true;
}

// A server that is still away is a lost connection too, not a new error.
void TADOConnection::Reconnect()
{
  if (!RaiseEvent(ConnectionHolds(this), BeforeConnect, this))
    Abort();
  try {
    // The stored string is used, so the account of the last login serves again. If this fails
    // FLost stays set, and the next Open tries once more.
    FOdbc.Open(FOpenedWith);
  } catch (const EConnectionLost&) {
    throw;
  } catch (const EOleException& E) {
    // The account was refused, or its connections (or the server's) are
    // all taken: the server answered, and that is no lost link.
    if (E.SqlState().startsWith(QLatin1String("28")) ||
        odbc::ConnectionsTaken(E.SqlState(), E.Message()) != odbc::TConnectionsTaken::No)
      throw;
    throw EConnectionLost(E);
  }
  FLost = false;
  FKeyCache.clear();
  RaiseEvent(ConnectionHolds(this), AfterConnect, this);
}

QStringList TADOConnection::PrimaryKeyOf(const String& Table)
{
  // The cache is kept per connection and emptied whenever one is opened. A table with no primary
  // key is cached too, as an empty list, and is asked about only once.
  for (const auto& E : FKeyCache)
    if (E.first.compare(Table, Qt::CaseInsensitive) == 0)
      return E.second;
  odbc::TParam P;
  P.Value = odbc::TValue::FromText(QuoteTable(Table));
  // The columns come in the order of the table, not of the key: for a table with a and b and a key
  // declared as (b, a), the answer is a, b.
  auto Rows = ExecuteOdbc(QStringLiteral(
      "select a.attname::text from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
      "and a.attnum = any(i.indkey) where i.indrelid = ?::regclass and i.indisprimary order by a.attnum"),
      {P});
  QStringList Keys;
  for (int R = 0; Rows && R < Rows->RowCount(); ++R)
    Keys << Rows->TextAt(R, 0).toString();
  FKeyCache.emplace_back(Table, Keys);
  return Keys;
}

void TADOConnection::RegisterDataSet(TCustomADODataSet* DataSet) { FDataSets.push_back(DataSet); }

void TADOConnection::UnRegisterDataSet(TCustomADODataSet* DataSet)
{
  auto It = std::find(FDataSets.begin(), FDataSets.end(), DataSet);
  // A dataset that is not on the list is passed over, so leaving twice does no harm.
  if (It != FDataSets.end())
    FDataSets.erase(It);
}

// ---------------------------------------------------------------------------
// Query, table, dataset, command

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner), FSQL(std::make_unique<TStringList>())
{
  // Every change to the lines, even a single added one, closes an active query and renews its
  // parameters.
  FSQL->OnChange = [this](TObject*) { SQLChanged(); };
}

TADOQuery::~TADOQuery() = default;

void TADOQuery::SetSQL(TStrings* Value)
{
  // The lines are copied into the query's own list, so the hook set in the constructor stays in
  // place.
  FSQL->Assign(Value);
  SQLChanged();
}

void TADOQuery::SQLChanged()
{
  // Rows already open belong to the old text and are closed before it takes effect. Parameters
  // whose names stay keep their values through ParseSQL.
  if (Active())
    Close();
  if (FParamCheck)
    Parameters()->ParseSQL(FSQL->Text(), true);
}

// The lines joined with line breaks; the parameters follow every change of them.
String TADOQuery::CommandSQL() const { return FSQL->Text(); }

Integer TADOQuery::ExecSQL()
{
  CheckInactive();
  CheckConnection();
  const String Text = CommandSQL();
  QString Odbc;
  QStringList Names;
  // The text is split again here, because the driver needs its own form of it and the names in
  // order of use. Bind raises if one of them has no parameter.
  odbc::SplitParameters(Text, Odbc, Names);
  std::int64_t Rows = -1;
  TADOConnection* Db = Connection();
  // The text as written goes to the reporter and the split one to the driver. The count stays -1
  // if the driver gives none.
  Db->ExecuteWrite(wkCommand, this, String(), Text, Odbc, Parameters()->Bind(Names), &Rows);
  FRowsAffected = Integer(Rows);
  return Integer(Rows);
}

TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

void TADOTable::SetTableName(const String& Value)
{
  // The same name is accepted even while the table is open; a different one needs it closed.
  if (Value == FTableName)
    return;
  CheckInactive();
  FTableName = Value;
}

void TADOTable::SetIndexFieldNames(const String& Value)
{
  FIndexFieldNames = Value;
  SetSort(Value);
}

void TADOTable::SetReadOnly(bool Value)
{
  FReadOnly = Value;
  // The property is kept twice: FReadOnly for the table, and the cursor flag for the dataset
  // underneath.
  FReadOnlyCursor = Value;
}

// A name the server takes unquoted: an identifier, or schema.identifier.
// Checked by hand: the start-up's version check opens the first table, and
// a pattern compiled for it there costs more than the query's own work.
static bool IsPlainTableName(QStringView Name)
{
  // Only ASCII letters count, so a name in another alphabet has to come in quotes.
  const auto Letter = [](QChar C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_'; };
  const auto Rest = [&](QChar C) { return Letter(C) || (C >= u'0' && C <= u'9') || C == u'$'; };
  const auto Identifier = [&](QStringView Part) {
    return !Part.isEmpty() && Letter(Part.front()) && std::all_of(Part.begin() + 1, Part.end(), Rest);
  };
  const qsizetype Dot = Name.indexOf(u'.');
  if (Dot < 0)
    return Identifier(Name);
  // Split at the first point, so public.orders passes. In a.b.c the second part is b.c, whose
  // point no identifier may hold, and .orders fails on its empty first part.
  return Identifier(Name.left(Dot)) && Identifier(Name.mid(Dot + 1));
}

String TADOTable::CommandSQL() const
{
  if (FTableName.trimmed().isEmpty())
    DatabaseError(QStringLiteral("No table name specified"), this);
  // A name with a double quote in it is taken as quoted by the caller and skips the test. Any
  // other must be plain, so "orders o" raises.
  if (!FTableName.contains(u'"') && !IsPlainTableName(FTableName.trimmed()))
    DatabaseError(QStringLiteral("Invalid table name \"%1\"").arg(FTableName), this);
  return QStringLiteral("select * from ") + QuoteTable(FTableName.trimmed());
}

TADODataSet::TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

void TADODataSet::SetCommandText(const String& Value)
{
  if (Value == FCommandText)
    return;
  // The dataset must be closed before its text changes. The parameters are renewed at once, with
  // the values of names that stay.
  CheckInactive();
  FCommandText = Value;
  Parameters()->ParseSQL(Value, true);
}

void TADODataSet::Execute() { TCustomADODataSet::Execute(); }

TADOCommand::TADOCommand(TComponent* AOwner) : TComponent(AOwner), FParameters(std::make_unique<TParameters>(this)) {}

TADOCommand::~TADOCommand()
{
  // No one can read the count after this, so the write is told to the reporter now and its entry
  // leaves the list.
  if (FCountUnread)
    TakeUnreadRowCount(this, true);
}

Integer TADOCommand::RowsAffected() const
{
  // Asking for the count is what makes it read, so the entry leaves the list without being told.
  // That is why this const method changes the flag.
  if (FCountUnread) {
    FCountUnread = false;
    TakeUnreadRowCount(this, false);
  }
  return FRowsAffected;
}

void TADOCommand::SetConnection(TADOConnection* Value)
{
  if (Value == FConnection)
    return;
  // The notice is taken back from the old connection before the new one is asked for it, so the
  // command hears only from the one it uses.
  if (FConnection)
    FConnection->RemoveFreeNotification(this);
  FConnection = Value;
  if (FConnection)
    FConnection->FreeNotification(this);
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation)
{
  TComponent::Notification(AComponent, Operation);
  // The connection is being freed; without this the command would keep a pointer to it and the
  // check in Execute would pass.
  if (Operation == opRemove && AComponent == FConnection)
    FConnection = nullptr;
}

void TADOCommand::SetCommandText(const String& Value)
{
  FCommandText = Value;
  if (FParamCheck)
    FParameters->ParseSQL(Value, true);
}

std::unique_ptr<TADODataSet> TADOCommand::Execute(Integer& RecordsAffected)
{
  std::unique_ptr<TADODataSet> Result = Execute();
  // Reads through RowsAffected, so a caller of this form counts as having looked at the result.
  RecordsAffected = RowsAffected();
  return Result;
}

std::unique_ptr<TADODataSet> TADOCommand::Execute()
{
  // A new run overwrites the count of the last one. If nobody has read that, it is reported first.
  if (FCountUnread) {
    FCountUnread = false;
    TakeUnreadRowCount(this, true);
  }
  if (!FConnection)
    DatabaseError(QStringLiteral("Missing Connection or ConnectionString"), this);
  QString Odbc;
  QStringList Names;
  odbc::SplitParameters(FCommandText, Odbc, Names);
  // With parameter checking off the text goes to the driver as written, colons included, and no
  // values are bound.
  if (!FParamCheck) {
    Odbc = FCommandText;
    Names.clear();
  }
  std::int64_t Rows = -1;
  std::unique_ptr<odbc::TRowStore> Store =
    FConnection->ExecuteWrite(wkCommand, this, String(), FCommandText, Odbc, FParameters->Bind(Names), &Rows);
  FRowsAffected = Integer(Rows);
  if (!Store) {
    // Only a statement without rows whose verb is a counted write is put on the list, and only
    // while a reporter is set. Otherwise the count can go unread without a trace.
    if (UnreadRowCountReporter() && CountedWrite(FCommandText)) {
      FCountUnread = true;
      UnreadRowCounts().emplace_back(this, TWriteReport{wkCommand, this, FConnection, String(), FCommandText});
    }
    return nullptr;
  }
  auto Result = std::make_unique<TADODataSet>(nullptr);
  // The rows are attached before Open, so the dataset shows what the command has already fetched;
  // it has no text or connection of its own here. It belongs to the caller.
  Result->AttachRows(std::move(Store));
  Result->SetLockType(ltReadOnly);
  Result->Open();
  return Result;
}

// ---------------------------------------------------------------------------
// Registration

void RegisterADOClasses()
{
  // The general database classes come first, since TDataSet is named as a base below. In the same
  // way each class here is registered after its own base.
  RegisterDBClasses();
  RegisterEnum<TCursorLocation>("TCursorLocation", {"clUseServer", "clUseClient"});
  RegisterEnum<TCursorType>("TCursorType", {"ctUnspecified", "ctOpenForwardOnly", "ctKeyset", "ctDynamic", "ctStatic"});
  RegisterEnum<TADOLockType>("TADOLockType", {"ltUnspecified", "ltReadOnly", "ltPessimistic", "ltOptimistic",
                                              "ltBatchOptimistic"});
  RegisterEnum<TCommandType>("TCommandType", {"cmdUnknown", "cmdText", "cmdTable", "cmdStoredProc", "cmdFile",
                                              "cmdTableDirect"});
  RegisterEnum<TParameterDirection>("TParameterDirection", {"pdUnknown", "pdInput", "pdOutput", "pdInputOutput",
                                                            "pdReturnValue"});
  RegisterEnum<TExecuteOption>("TExecuteOption", {"eoAsyncExecute", "eoAsyncFetch", "eoAsyncFetchNonBlocking",
                                                  "eoExecuteNoRecords"});

  RegisterClassInfo<TParameter, TCollectionItem>("TParameter")
    .Property("Name", &TParameter::Name, &TParameter::SetName)
    .Property("DataType", &TParameter::DataType, &TParameter::SetDataType, ftUnknown)
    .Property("Direction", &TParameter::Direction, &TParameter::SetDirection, pdInput)
    .Property("NumericScale", &TParameter::NumericScale, &TParameter::SetNumericScale, 0)
    .Property("Precision", &TParameter::Precision, &TParameter::SetPrecision, 0)
    .Property("Size", &TParameter::Size, &TParameter::SetSize, 0);
  RegisterClassInfo<TParameters, TCollection>("TParameters");

  // The last argument of a property is its default. Connected can be set while a form is loading,
  // as SetConnected then only notes the value for Loaded.
  RegisterClassInfo<TADOConnection, TComponent>("TADOConnection")
    .Property("CommandTimeout", &TADOConnection::CommandTimeout, &TADOConnection::SetCommandTimeout, 30)
    .Property("ConnectionString", &TADOConnection::ConnectionString, &TADOConnection::SetConnectionString)
    .Property("ConnectionTimeout", &TADOConnection::ConnectionTimeout, &TADOConnection::SetConnectionTimeout, 15)
    .Property("CursorLocation", &TADOConnection::CursorLocation, &TADOConnection::SetCursorLocation, clUseClient)
    .Property("KeepConnection", &TADOConnection::KeepConnection, &TADOConnection::SetKeepConnection, true)
    .Property("LoginPrompt", &TADOConnection::LoginPrompt, &TADOConnection::SetLoginPrompt, true)
    .Property("Provider", &TADOConnection::Provider, &TADOConnection::SetProvider)
    .Property("Connected", &TADOConnection::Connected, &TADOConnection::SetConnected, false)
    .Event("AfterConnect", &TADOConnection::AfterConnect)
    .Event("AfterDisconnect", &TADOConnection::AfterDisconnect)
    .Event("BeforeConnect", &TADOConnection::BeforeConnect)
    .Event("BeforeDisconnect", &TADOConnection::BeforeDisconnect)
    .Event("OnLogin", &TADOConnection::OnLogin);

  RegisterClassInfo<TCustomADODataSet, TDataSet>("TCustomADODataSet")
    .Property("Connection", &TCustomADODataSet::Connection, &TCustomADODataSet::SetConnection)
    .Property("CursorLocation", &TCustomADODataSet::CursorLocation, &TCustomADODataSet::SetCursorLocation, clUseClient)
    .Property("CursorType", &TCustomADODataSet::CursorType, &TCustomADODataSet::SetCursorType, ctKeyset)
    .Property("LockType", &TCustomADODataSet::LockType, &TCustomADODataSet::SetLockType, ltOptimistic)
    .Property("Parameters", &TCustomADODataSet::Parameters)
    .Property("Prepared", &TCustomADODataSet::Prepared, &TCustomADODataSet::SetPrepared, false)
    .Property("Sort", &TCustomADODataSet::Sort, &TCustomADODataSet::SetSort);
  RegisterClassInfo<TADOQuery, TCustomADODataSet>("TADOQuery")
    .Property("ParamCheck", &TADOQuery::ParamCheck, &TADOQuery::SetParamCheck, true)
    .Property("SQL", &TADOQuery::SQL, &TADOQuery::SetSQL);
  RegisterClassInfo<TADOTable, TCustomADODataSet>("TADOTable")
    .Property("IndexFieldNames", &TADOTable::IndexFieldNames, &TADOTable::SetIndexFieldNames)
    .Property("ReadOnly", &TADOTable::ReadOnly, &TADOTable::SetReadOnly, false)
    .Property("TableDirect", &TADOTable::TableDirect, &TADOTable::SetTableDirect, false)
    .Property("TableName", &TADOTable::TableName, &TADOTable::SetTableName);
  RegisterClassInfo<TADODataSet, TCustomADODataSet>("TADODataSet")
    .Property("CommandText", &TADODataSet::CommandText, &TADODataSet::SetCommandText);
  RegisterClassInfo<TADOCommand, TComponent>("TADOCommand")
    .Property("CommandText", &TADOCommand::CommandText, &TADOCommand::SetCommandText)
    .Property("CommandTimeout", &TADOCommand::CommandTimeout, &TADOCommand::SetCommandTimeout, 30)
    .Property("CommandType", &TADOCommand::CommandType, &TADOCommand::SetCommandType, cmdText)
    .Property("Connection", &TADOCommand::Connection, &TADOCommand::SetConnection)
    .Property("ExecuteOptions", &TADOCommand::ExecuteOptions, &TADOCommand::SetExecuteOptions)
    .Property("ParamCheck", &TADOCommand::ParamCheck, &TADOCommand::SetParamCheck, true)
    .Property("Parameters", &TADOCommand::Parameters)
    .Property("Prepared", &TADOCommand::Prepared, &TADOCommand::SetPrepared, false);
  // Only the components placed on forms are listed. The parameter classes and the common dataset
  // base are reached through them.
  RegisterClasses({TADOConnection::StaticClass(), TADOQuery::StaticClass(), TADOTable::StaticClass(),
                   TADODataSet::StaticClass(), TADOCommand::StaticClass()});
}
