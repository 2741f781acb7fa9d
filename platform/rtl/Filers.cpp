// Filers.cpp: the reader and writer of binary component streams (signature
// "TPF0"): components, published and defined properties, collections.
#include "platform/rtl/Classes.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <cmath>
#include <cstring>

namespace {

// EnterNesting holds skipped values, collections and components to this limit, so a stream of
// endlessly nested lists ends in a read error before the recursion uses up the call stack.
constexpr int MaxNesting = 200;   // objects, lists and collections inside each other

// The stream stores floats as 80-bit extended values: sign, 15-bit exponent,
// 64-bit mantissa with an explicit integer bit.
void DoubleToExtended(double Value, Byte Out[10])
{
  std::uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  const bool Negative = Bits >> 63;
  const int Exp = int((Bits >> 52) & 0x7FF);
  // The low 52 bits are the fraction; a normal double leaves out its leading 1 bit, which the
  // extended format stores explicitly.
  std::uint64_t Frac = Bits & ((std::uint64_t(1) << 52) - 1);
  std::uint64_t Mantissa = 0;
  int E80 = 0;
  // Infinity and NaN share the highest exponent in both formats. The integer bit is set for both,
  // and a NaN also gets the bit below it, so the two stay distinct.
  if (Exp == 0x7FF) {
    E80 = 0x7FFF;
    Mantissa = Frac ? 0xC000000000000000ULL : 0x8000000000000000ULL;
  } else if (Exp == 0 && Frac == 0) {
    // Zero has exponent and mantissa 0; the sign is still added below, so -0.0 survives.
    E80 = 0;
  } else if (Exp == 0) {
    // A subnormal double has no leading 1. The loop shifts the fraction up until bit 52 is set and
    // lowers the exponent by one for each shift; the wider exponent range of the extended format
    // can hold the result as a normal number.
    int E = -1022;
    while (!(Frac & (std::uint64_t(1) << 52))) {
      Frac <<= 1;
      --E;
    }
    Mantissa = Frac << 11;
    E80 = E + 16383;
  } else {
    // Eleven bits lift the 52-bit fraction to just below bit 63, and the exponent changes its bias
    // from 1023 to 16383. For 1.0 the exponent 1023 becomes 16383 and the mantissa is the integer
    // bit alone.
    Mantissa = (std::uint64_t(1) << 63) | (Frac << 11);
    E80 = Exp - 1023 + 16383;
  }
  // Shifting the bytes out, lowest first, gives the same stream on a machine of either byte order.
  for (int I = 0; I < 8; ++I)
    Out[I] = Byte(Mantissa >> (8 * I));
  // The sign shares the last two bytes with the exponent: -2.0 has exponent 16384, or 0x4000, and
  // with the sign 0xC000, stored as 00 C0.
  const unsigned SignExp = (Negative ? 0x8000u : 0u) | unsigned(E80);
  Out[8] = Byte(SignExp & 0xFF);
  Out[9] = Byte(SignExp >> 8);
}

double ExtendedToDouble(const Byte In[10])
{
  std::uint64_t Mantissa = 0;
  for (int I = 7; I >= 0; --I)
    Mantissa = (Mantissa << 8) | In[I];
  const unsigned SignExp = unsigned(In[8]) | (unsigned(In[9]) << 8);
  const bool Negative = SignExp & 0x8000;
  // The exponent is used below less 16383 and less another 63, because the mantissa is taken as a
  // whole number: 1.0 is 2^63 times 2^-63. Converting the 64-bit mantissa to double rounds it to
  // the 53 bits a double has.
  const int Exp = int(SignExp & 0x7FFF);
  double R;
  // The shift drops the explicit integer bit, which is set for infinity too; only bits left after
  // it mean NaN.
  if (Exp == 0x7FFF)
    R = (Mantissa << 1) ? std::nan("") : INFINITY;
  else if (Exp == 0 && Mantissa == 0)
    R = 0.0;
  else
    R = std::ldexp(double(Mantissa), Exp - 16383 - 63);
  return Negative ? -R : R;
}

// Assembles the number from its highest byte down in an unsigned type, so neither host byte order
// nor sign gets in the way; the final cast restores the sign, and the byte 0xFF read as int8_t
// gives -1. Read raises on a short stream, so B is full when it is used.
template <class T>
T ReadLE(TReader& Reader)
{
  Byte B[sizeof(T)];
  Reader.Read(B, Integer(sizeof(T)));
  std::make_unsigned_t<T> V = 0;
  for (int I = int(sizeof(T)) - 1; I >= 0; --I)
    V = (V << 8) | B[I];
  return T(V);
}

// Counterpart of ReadLE. It writes the bytes without a type byte, which the caller has to write
// first where the format wants one.
template <class T>
void WriteLE(TWriter& Writer, T Value)
{
  Byte B[sizeof(T)];
  auto V = std::make_unsigned_t<T>(Value);
  for (std::size_t I = 0; I < sizeof(T); ++I)
    B[I] = Byte(V >> (8 * I));
  Writer.Write(B, Integer(sizeof(T)));
}

// Lets WriteString choose a one-byte form only for text whose bytes are the same in Latin-1 and
// UTF-8, since the reader decodes them as UTF-8.
bool IsAscii(const String& S)
{
  for (QChar C : S)
    if (C.unicode() > 127)
      return false;
  return true;
}

// The kinds whose value travels as an Int64 through GetOrd and SetOrd, so WriteProperty can
// compare them all with a default in one place.
bool IsOrdinalKind(TPropKind K)
{
  switch (K) {
  case TPropKind::Integer:
  case TPropKind::Int64:
  case TPropKind::Enumeration:
  case TPropKind::Boolean:
  case TPropKind::Set:
  case TPropKind::Char:
    return true;
  default:
    return false;
  }
}

// References to components of roots that were not loaded yet, kept until
// GlobalFixupReferences finds them. A keeper component hears of the end of
// each waiting root, and of each component whose property waits (Holder),
// and drops their entries.
struct TGlobalFixup {
  // The root whose stream held the reference; the name is looked up from there again at each
  // attempt.
  TComponent* Root;
  TComponent* Holder;   // Instance, or the component it belongs to
  // Receives the value. It may be a collection item or another object that isn't a component and
  // can't announce its own end, which is why Holder is kept beside it.
  TObject* Instance;
  const TPropInfo* Prop;
  String Name;
  bool Uses(const TComponent* C) const { return Root == C || Holder == C; }
};

// It is a component itself because free notifications pass between components.
class TFixupKeeper : public TComponent {
public:
  TFixupKeeper() : TComponent(nullptr) {}
  std::vector<TGlobalFixup> Pending;

  // Asks for the notifications before the entry is stored, so that no entry waits without the
  // keeper hearing of the end of its root and holder.
  void Add(TGlobalFixup F)
  {
    F.Root->FreeNotification(this);
    if (F.Holder)
      F.Holder->FreeNotification(this);
    Pending.push_back(std::move(F));
  }
  // Stops listening to a component that no entry waits for any more.
  void Forget(TComponent* C)
  {
    // Several entries may share a root or holder, so the notification is given up only after the
    // last of them is gone. A null C, from an entry without a holder, is passed over.
    if (C && std::none_of(Pending.begin(), Pending.end(), [C](const TGlobalFixup& F) { return F.Uses(C); }))
      C->RemoveFreeNotification(this);
  }

protected:
  // The entries go without their setter being called, since one of the objects they need is being
  // freed. This can happen while GlobalFixupReferences runs a setter, so that loop holds no
  // reference into the list at that moment.
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    if (Operation == opRemove)
      std::erase_if(Pending, [&](const TGlobalFixup& F) { return F.Uses(AComponent); });
    TComponent::Notification(AComponent, Operation);
  }
};

// Created on first use, so it doesn't depend on the order in which static objects are built, and
// shared by every reader in the program.
TFixupKeeper& FixupKeeper()
{
  static TFixupKeeper* Keeper = new TFixupKeeper();   // lives to the end of the program
  return *Keeper;
}

// Holds an empty function until SetFindGlobalComponent stores one; FindGlobalComponent tests for
// that before calling.
std::function<TComponent*(const String&)>& GlobalFinder()
{
  static std::function<TComponent*(const String&)> Finder;
  return Finder;
}

// Resolves "Name", "Root.Name" or "Form.Component" seen from Root.
TComponent* ResolveReference(TComponent* Root, const String& Name, bool& Global)
{
  // Becomes true only for a dotted name whose first part isn't the root's name. FixupReferences
  // takes that as leave to wait for the target instead of raising.
  Global = false;
  const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
  if (Dot < 0) {
    if (Root) {
      // The root goes before its components, so a component that refers to its own form by name
      // gets the form.
      if (Root->Name().compare(Name, Qt::CaseInsensitive) == 0)
        return Root;
      if (TComponent* C = Root->FindComponent(Name))
        return C;
    }
    // A whole form or data module by its name; a plain name found nowhere
    // is an error, not something to wait for.
    return FindGlobalComponent(Name);
  }
  const String First = Name.left(Dot);
  TComponent* Base = nullptr;
  if (Root && Root->Name().compare(First, Qt::CaseInsensitive) == 0) {
    Base = Root;
  } else {
    Global = true;
    Base = FindGlobalComponent(First);
  }
  String Rest = Name.mid(Dot + 1);
  // Each pass takes one part of the name and looks among the components of the one found before:
  // Form2.Frame1.Label1 goes from Form2 to Frame1 to Label1. A part that isn't found makes Base
  // null and ends the walk.
  while (Base && !Rest.isEmpty()) {
    const qsizetype D = Rest.indexOf(QLatin1Char('.'));
    Base = Base->FindComponent(D < 0 ? Rest : Rest.left(D));
    Rest = D < 0 ? String() : Rest.mid(D + 1);
  }
  return Base;
}

} // namespace

// Replaces the previous finder; an empty function turns the lookup of other roots off.
void SetFindGlobalComponent(std::function<TComponent*(const String& Name)> Finder)
{
  GlobalFinder() = std::move(Finder);
}

TComponent* FindGlobalComponent(const String& Name)
{
  return GlobalFinder() ? GlobalFinder()(Name) : nullptr;
}

// Tries every waiting reference once more. ReadRootComponent calls it after each root it loads,
// because that root may be the one others wait for.
void GlobalFixupReferences()
{
  auto& Pending = FixupKeeper().Pending;
  // The index moves on only past entries that stay; after an erase the next entry has taken the
  // same place.
  for (std::size_t I = 0; I < Pending.size();) {
    TGlobalFixup& F = Pending[I];
    bool Global;
    TComponent* Target = ResolveReference(F.Root, F.Name, Global);
    // A target of an unfitting class leaves the entry waiting, whereas FixupReferences raises an
    // error for it.
    if (!Target || (F.Prop->AcceptsObject && !F.Prop->AcceptsObject(Target))) {
      ++I;
      continue;
    }
    // Out of the list first: the setter may free components, and so entries.
    const TGlobalFixup Done = F;
    Pending.erase(Pending.begin() + std::ptrdiff_t(I));
    // Must follow the erase, because Forget keeps the notification as long as any entry in the
    // list uses the component.
    FixupKeeper().Forget(Done.Root);
    FixupKeeper().Forget(Done.Holder);
    Done.Prop->SetObj(Done.Instance, Target);
  }
}

// ---------------------------------------------------------------------------
// TFiler

TFiler::TFiler(TStream* Stream) : FStream(Stream) {}
TFiler::~TFiler() = default;

// ---------------------------------------------------------------------------
// TReader

TReader::TReader(TStream* Stream) : TFiler(Stream) {}
TReader::~TReader() = default;

// LineOfOffset is an optional callback that maps a stream offset to a line of text. Without it, or
// when it gives 0 or less, messages carry no line. FItemStart marks the property or component
// being read, so the line is where the item begins, not where reading stopped.
String TReader::LineSuffix() const
{
  if (!LineOfOffset)
    return {};
  const int Line = LineOfOffset(FItemStart);
  return Line > 0 ? QStringLiteral(" on line %1").arg(Line) : QString();
}

// Doesn't return. Functions such as ReadInt64 and ReadBoolean end with a call to it and have no
// return value after it.
void TReader::Error(const String& Message)
{
  throw EReadError(Message + LineSuffix());
}

void TReader::PropertyError(const String& Name)
{
  Error(QStringLiteral("Property %1 does not exist").arg(Name));
}

Int64 TReader::Position() const
{
  return FStream->Position();
}

void TReader::SetPosition(Int64 Value)
{
  FStream->SetPosition(Value);
}

// Called before memory is allocated for a length taken from the stream, so a damaged length such
// as 2000000000 in a short stream raises a read error instead of asking for that much memory. A
// negative length is refused too.
void TReader::CheckLength(Int64 Count)
{
  if (Count < 0 || Count > FStream->Size() - FStream->Position())
    throw EReadError(QStringLiteral("Stream read error") + LineSuffix());
}

// Only checks the depth. The caller raises FNesting itself afterwards and lowers it through a
// ScopeExit, so an exception leaves the count right.
void TReader::EnterNesting()
{
  if (FNesting >= MaxNesting)
    Error(QStringLiteral("Nesting too deep"));
}

// Fewer bytes than asked for is an error, so callers may use the whole buffer without looking at a
// count.
void TReader::Read(void* Buffer, Integer Count)
{
  if (FStream->Read(Buffer, Count) != Count)
    throw EReadError(QStringLiteral("Stream read error") + LineSuffix());
}

TValueType TReader::ReadValue()
{
  Byte B;
  Read(&B, 1);
  return TValueType(B);
}

// Peeks at the type byte by reading it and moving back, which needs a stream whose position can be
// set.
TValueType TReader::NextValue()
{
  const Int64 Pos = Position();
  const TValueType V = ReadValue();
  SetPosition(Pos);
  return V;
}

void TReader::CheckValue(TValueType Value)
{
  if (ReadValue() != Value) {
    // Steps back onto the type byte so that SkipValue can pass over the whole unexpected value.
    // Whoever catches the error then finds the stream at the next item; the other typed readers
    // follow the same pattern.
    SetPosition(Position() - 1);
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

// Leaves the end mark unread; the loops that test it must finish with ReadListEnd.
bool TReader::EndOfList()
{
  return NextValue() == vaNull;
}

void TReader::ReadListBegin()
{
  CheckValue(vaList);
}

void TReader::ReadListEnd()
{
  CheckValue(vaNull);
}

// One length byte and then UTF-8, without a type byte before it. Names of classes, components,
// properties and set elements are stored like this; an empty one ends a set.
String TReader::ReadStr()
{
  Byte Len;
  Read(&Len, 1);
  QByteArray B(Len, Qt::Uninitialized);
  Read(B.data(), Len);
  return QString::fromUtf8(B);
}

// Passes over one whole value of whatever type, including everything inside lists and collections,
// without interpreting it. It has to know the size of each type, since the format stores no
// overall length.
void TReader::SkipValue()
{
  EnterNesting();
  ++FNesting;
  ScopeExit Leave([&] { --FNesting; });
  // The length is checked before the move, so a false one is reported here and the position never
  // goes past the end or backwards.
  auto Skip = [&](Int64 N) {
    CheckLength(N);
    SetPosition(Position() + N);
  };
  switch (ReadValue()) {
  case vaNull:
  case vaFalse:
  case vaTrue:
  case vaNil:
    break;
  case vaList:
    while (!EndOfList())
      SkipValue();
    ReadListEnd();
    break;
  case vaInt8:
    Skip(1);
    break;
  case vaInt16:
    Skip(2);
    break;
  case vaInt32:
  case vaSingle:
    Skip(4);
    break;
  case vaInt64:
  case vaCurrency:
  case vaDate:
  case vaDouble:
    Skip(8);
    break;
  case vaExtended:
    Skip(10);
    break;
  case vaString:
  case vaIdent:
    ReadStr();
    break;
  case vaLString:
  case vaBinary:
  case vaUTF8String:
    Skip(ReadLE<std::int32_t>(*this));
    break;
  case vaWString:
    // Counted in UTF-16 units of two bytes; the widening to Int64 comes before the doubling, so a
    // large count can't overflow 32 bits.
    Skip(Int64(ReadLE<std::int32_t>(*this)) * 2);
    break;
  case vaSet:
    while (!ReadStr().isEmpty()) {
    }
    break;
  // Each item is an optional integer, then a list of name and value pairs. The integer is skipped
  // by a recursive call, the names by ReadStr.
  case vaCollection:
    while (!EndOfList()) {
      const TValueType V = NextValue();
      if (V == vaInt8 || V == vaInt16 || V == vaInt32)
        SkipValue();
      CheckValue(vaList);
      while (!EndOfList()) {
        ReadStr();
        SkipValue();
      }
      ReadListEnd();
    }
    ReadListEnd();
    break;
  default:
    Error(QStringLiteral("Invalid property value"));
  }
}

// Accepts each integer width and extends the sign, so the byte form of -1 comes back as -1.
Int64 TReader::ReadInt64()
{
  switch (ReadValue()) {
  case vaInt8:
    return ReadLE<std::int8_t>(*this);
  case vaInt16:
    return ReadLE<std::int16_t>(*this);
  case vaInt32:
    return ReadLE<std::int32_t>(*this);
  case vaInt64:
    return ReadLE<std::int64_t>(*this);
  default:
    SetPosition(Position() - 1);
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

Integer TReader::ReadInteger()
{
  // The type has to be looked at before ReadInt64 consumes it. Only the 64-bit form can fall
  // outside the Integer range, so only that one is checked.
  const TValueType V = NextValue();
  const Int64 R = ReadInt64();
  if (V == vaInt64 && (R < INT32_MIN || R > INT32_MAX))
    Error(QStringLiteral("Invalid property value"));
  return Integer(R);
}

bool TReader::ReadBoolean()
{
  switch (ReadValue()) {
  case vaTrue:
    return true;
  case vaFalse:
    return false;
  default:
    SetPosition(Position() - 1);
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

// Accepts every float form and, through the default branch, the integer forms, since a whole
// number may be stored as an integer. Other types end in the error that ReadInt64 raises.
double TReader::ReadFloat()
{
  switch (ReadValue()) {
  case vaExtended: {
    Byte B[10];
    Read(B, 10);
    return ExtendedToDouble(B);
  }
  case vaDouble:
  case vaDate: {
    // The bits are read in stream order as an integer and then copied into the double, which keeps
    // the result independent of the host's byte order.
    const std::uint64_t Bits = ReadLE<std::uint64_t>(*this);
    double D;
    std::memcpy(&D, &Bits, 8);
    return D;
  }
  case vaSingle: {
    const std::uint32_t Bits = ReadLE<std::uint32_t>(*this);
    float F;
    std::memcpy(&F, &Bits, 4);
    return F;
  }
  case vaCurrency:
    return double(ReadLE<std::int64_t>(*this)) / 10000.0;
  default:
    // Gives the type byte back, because ReadInt64 wants to read it itself.
    SetPosition(Position() - 1);
    return double(ReadInt64());
  }
}

Single TReader::ReadSingle()
{
  return Single(ReadFloat());
}

// Returns raw ten-thousandths. A vaCurrency value is taken over without passing through a double
// and so stays exact; other numbers are scaled and rounded, so that 1.5 gives 15000.
Int64 TReader::ReadCurrency()
{
  if (NextValue() == vaCurrency) {
    ReadValue();
    return ReadLE<std::int64_t>(*this);
  }
  return std::llround(ReadFloat() * 10000.0);
}

TDateTime TReader::ReadDate()
{
  return TDateTime(ReadFloat());
}

// Accepts short, long, UTF-8 and UTF-16 strings alike, so a property loads whichever form the
// stream uses. The one-byte forms are decoded as UTF-8.
String TReader::ReadString()
{
  const TValueType V = ReadValue();
  switch (V) {
  case vaString:
    return ReadStr();
  case vaLString:
  case vaUTF8String: {
    const std::int32_t Len = ReadLE<std::int32_t>(*this);
    CheckLength(Len);
    QByteArray B(Len, Qt::Uninitialized);
    Read(B.data(), Len);
    return QString::fromUtf8(B);
  }
  case vaWString: {
    const std::int32_t Len = ReadLE<std::int32_t>(*this);
    // Checks bytes, not characters: each unit takes two, doubled in 64 bits before QString
    // allocates its buffer.
    CheckLength(Int64(Len) * 2);
    QString S(Len, Qt::Uninitialized);
    for (std::int32_t I = 0; I < Len; ++I)
      S[I] = QChar(char16_t(ReadLE<std::uint16_t>(*this)));
    return S;
  }
  default:
    SetPosition(Position() - 1);
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

// False, True, nil and Null have type bytes of their own and no text; they are turned back into
// words here, the reverse of WriteIdent. ReadEvent relies on this to recognise nil.
String TReader::ReadIdent()
{
  switch (ReadValue()) {
  case vaIdent:
    return ReadStr();
  case vaFalse:
    return QStringLiteral("False");
  case vaTrue:
    return QStringLiteral("True");
  case vaNil:
    return QStringLiteral("nil");
  case vaNull:
    return QStringLiteral("Null");
  default:
    SetPosition(Position() - 1);
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

// Exactly one UTF-16 unit is accepted. An empty string fails, and so does a character that needs a
// surrogate pair, since it has two units.
QChar TReader::ReadChar()
{
  const String S = ReadString();
  if (S.size() != 1)
    Error(QStringLiteral("Invalid property value"));
  return S[0];
}

QByteArray TReader::ReadBinary()
{
  CheckValue(vaBinary);
  const std::int32_t Len = ReadLE<std::int32_t>(*this);
  CheckLength(Len);
  QByteArray B(Len, Qt::Uninitialized);
  Read(B.data(), Len);
  return B;
}

// Peeks first, so that the reader chosen for the type can take the type byte itself.
Variant TReader::ReadVariant()
{
  switch (NextValue()) {
  // The two empty states stay apart: vaNil is Unassigned and vaNull is Null, the same pairing
  // WriteVariant uses.
  case vaNil:
    ReadValue();
    return Unassigned;
  case vaNull:
    ReadValue();
    return Null;
  // The cast keeps the width found in the stream, so the variant's type follows the stored form.
  case vaInt8:
    return Variant(std::int8_t(ReadInt64()));
  case vaInt16:
    return Variant(std::int16_t(ReadInt64()));
  case vaInt32:
    return Variant(std::int32_t(ReadInt64()));
  case vaInt64:
    return Variant(std::int64_t(ReadInt64()));
  case vaExtended:
  case vaDouble:
    return Variant(ReadFloat());
  case vaSingle:
    return Variant(ReadSingle());
  case vaCurrency:
    return Variant(Currency::FromRaw(ReadCurrency()));
  case vaDate:
    return Variant(ReadDate());
  case vaFalse:
  case vaTrue:
    return Variant(ReadBoolean());
  case vaString:
  case vaLString:
  case vaWString:
  case vaUTF8String:
    return Variant(ReadString());
  case vaBinary:
    return Variant::FromBytes(ReadBinary());
  default:
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

// Compares the four bytes exactly, before anything is created, so foreign data fails here.
void TReader::ReadSignature()
{
  char Sig[4];
  if (FStream->Read(Sig, 4) != 4 || std::memcmp(Sig, "TPF0", 4) != 0)
    throw EReadError(QStringLiteral("Invalid stream format"));
}

// The prefix is optional. A first byte with high bits 0xF is a prefix and holds the flags in its
// low three bits; any other is already the length of the class name and stays unread for ReadStr.
void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos)
{
  Flags = {};
  AChildPos = 0;
  const Byte B = Byte(NextValue());
  if ((B & 0xF0) != 0xF0)
    return;
  ReadValue();
  Flags = TFilerFlags::FromBits(B & 0x07);
  if (Flags.Contains(ffChildPos))
    AChildPos = ReadInteger();
}

// ReadProperty calls the target's DefineProperties, which offers its names here one by one. Only
// the name that matches FPropName reads, and FPropHandled stops further matches and tells
// ReadProperty that the value was consumed.
void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData)
{
  (void)WriteData;
  (void)HasData;
  if (FPropHandled || Name.compare(FPropName, Qt::CaseInsensitive) != 0 || !ReadData)
    return;
  ReadData(*this);
  FPropHandled = true;
}

// The bytes are copied into a stream of their own, so a ReadData that takes too few or too many
// can't shift the position of the component stream.
void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData)
{
  (void)WriteData;
  (void)HasData;
  if (FPropHandled || Name.compare(FPropName, Qt::CaseInsensitive) != 0 || !ReadData)
    return;
  TMemoryStream Data;
  const QByteArray Bytes = ReadBinary();
  Data.WriteBuffer(Bytes);
  // The write left the position at the end; without this ReadData would find nothing.
  Data.SetPosition(0);
  ReadData(Data);
  FPropHandled = true;
}

// Reads one name and value pair. A published property goes to ReadPropValue; a name that isn't
// published is offered to the object's defined properties before it counts as unknown.
void TReader::ReadProperty(TPersistent* Instance)
{
  FItemStart = Position();
  const String Path = ReadStr();
  if (Path.isEmpty())
    Error(QStringLiteral("Invalid property path"));
  // Properties of collection items are read inside the property that holds the collection. The
  // depth lets only the outermost call add its name to an error message.
  ++FPropDepth;
  ScopeExit Leave([&] { --FPropDepth; });
  try {
    // Walk the sub-objects of a path such as Font.Style.
    const QStringList Parts = Path.split(QLatin1Char('.'));
    TPersistent* Target = Instance;
    for (qsizetype I = 0; I + 1 < Parts.size(); ++I) {
      const TPropInfo* P = GetPropInfo(Target, Parts[I]);
      // Every part but the last has to name an object: in Font.Style, Font is looked up and
      // entered, and Style is then read on the font.
      if (!P || (P->Kind != TPropKind::Class && P->Kind != TPropKind::Collection && P->Kind != TPropKind::Component))
        PropertyError(Parts[I]);
      auto* Sub = dynamic_cast<TPersistent*>(P->GetObj(Target));
      if (!Sub)
        Error(QStringLiteral("Invalid property path"));
      // A sub-component read in place loads with its owner: its Loaded
      // runs after the owner's (a control's label takes its place then).
      if (auto* SubComp = dynamic_cast<TComponent*>(Sub);
          SubComp && SubComp->ComponentStyle().Contains(csSubComponent) &&
          std::find(FLoaded.begin(), FLoaded.end(), SubComp) == FLoaded.end()) {
        SubComp->FComponentState.Include(csLoading);
        FLoaded.push_back(SubComp);
      }
      Target = Sub;
    }
    const String& Name = Parts.back();
    if (const TPropInfo* P = GetPropInfo(Target, Name)) {
      ReadPropValue(Target, P);
      // Only a sub-object reached through a path is told; a property set directly on Instance
      // needs no such call here.
      if (Target != Instance)
        Target->ValueGiven();
      return;
    }
    // FPropName and FPropHandled are how DefineProperties and the two Define methods above talk to
    // this method: the name goes in, the flag comes back.
    FPropName = Name;
    FPropHandled = false;
    Target->DefineProperties(*this);
    FPropName.clear();
    if (!FPropHandled)
      PropertyError(Name);
  } catch (const Exception& E) {
    // The outermost property names the object and itself once; errors of
    // setters become read errors with the line.
    if (FPropDepth > 1 || E.Message().startsWith(QLatin1String("Error reading ")))
      throw;
    String Who;
    if (auto* C = dynamic_cast<TComponent*>(Instance))
      Who = C->Name();
    if (Who.isEmpty())
      Who = Instance->GetNamePath();
    String Message = E.Message();
    // A read error is taken to carry its line already, so the suffix is added only to exceptions
    // of other classes, such as those a setter raises.
    if (!dynamic_cast<const EReadError*>(&E))
      Message += LineSuffix();
    throw EReadError(QStringLiteral("Error reading %1.%2: %3").arg(Who, Path, Message));
  }
}

// Reads to the empty name even after an unknown element, so the error leaves the stream behind the
// set. Elements with ordinals 0 and 2 give the bits 5; ordinals above 63 don't fit the 64-bit
// result.
std::uint64_t TReader::ReadSetBits(const TPropInfo* Prop)
{
  CheckValue(vaSet);
  const TEnumInfo* E = Prop->EnumType ? Prop->EnumType() : nullptr;
  std::uint64_t Bits = 0;
  bool Bad = false;
  for (;;) {
    const String Name = ReadStr();
    if (Name.isEmpty())
      break;
    const int V = GetEnumValue(E, Name);
    if (V < 0 || V > 63)
      Bad = true;
    else
      Bits |= std::uint64_t(1) << V;
  }
  if (Bad)
    Error(QStringLiteral("Invalid property value"));
  return Bits;
}

void TReader::ReadEvent(TPersistent* Instance, const TPropInfo* Prop)
{
  const String Handler = ReadIdent();
  // Clears both the handler and its recorded name, since the writer would otherwise store an old
  // name once another handler is assigned.
  if (Handler == QLatin1String("nil")) {
    Prop->ClearEvent(Instance);
    Instance->SetEventHandlerName(Prop->Name, QString());
    return;
  }
  TComponent* Root = FRoot;
  // The handler is looked up in the class of the root, not of the component that has the event,
  // and then bound to the root object. Without a root none can be found.
  const THandlerInfo* H = Root ? Root->ClassType()->FindHandler(Handler) : nullptr;
  if (!H)
    Error(QStringLiteral("Method %1 not found").arg(Handler));
  if (!Prop->SetEvent(Instance, H->Bind(Root)))
    Error(QStringLiteral("Method %1 does not fit event %2").arg(Handler, Prop->Name));
  // Recorded only after SetEvent has accepted the handler; WriteProperty later writes events by
  // this name.
  Instance->SetEventHandlerName(Prop->Name, Handler);
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop)
{
  // Peeked, not read: the typed readers below expect the type byte still in the stream.
  const TValueType V = NextValue();
  if (Prop->Kind == TPropKind::Event) {
    ReadEvent(Instance, Prop);
    return;
  }
  // Comes before the test for a writable property, because a collection is filled in place and
  // needs no setter.
  if (Prop->Kind == TPropKind::Collection || (Prop->Kind == TPropKind::Class && V == vaCollection)) {
    auto* C = dynamic_cast<TCollection*>(Prop->GetObj(Instance));
    if (!C || V != vaCollection) {
      SkipValue();
      Error(QStringLiteral("Invalid property value"));
    }
    ReadCollection(C);
    return;
  }
  if (!Prop->Writable()) {
    SkipValue();
    Error(QStringLiteral("Property %1 is read-only").arg(Prop->Name));
  }
  switch (Prop->Kind) {
  case TPropKind::Integer:
  case TPropKind::Int64: {
    Int64 Value;
    // A name is allowed where the property has a table of named constants; a property without one,
    // or an unknown name, raises.
    if (V == vaIdent) {
      const String Ident = ReadIdent();
      if (!Prop->IdentToInt || !Prop->IdentToInt(Ident, Value))
        Error(QStringLiteral("Invalid property value"));
    } else {
      Value = ReadInt64();
      if (Prop->Kind == TPropKind::Integer && (Value < INT32_MIN || Value > INT32_MAX))
        Error(QStringLiteral("Invalid property value"));
    }
    Prop->SetOrd(Instance, Value);
    break;
  }
  case TPropKind::Boolean:
    if (V != vaTrue && V != vaFalse) {
      SkipValue();
      Error(QStringLiteral("Invalid property value"));
    }
    Prop->SetOrd(Instance, ReadBoolean() ? 1 : 0);
    break;
  case TPropKind::Enumeration: {
    if (V != vaIdent) {
      SkipValue();
      Error(QStringLiteral("Invalid property value"));
    }
    const int Value = GetEnumValue(Prop->EnumType ? Prop->EnumType() : nullptr, ReadIdent());
    if (Value < 0)
      Error(QStringLiteral("Invalid property value"));
    Prop->SetOrd(Instance, Value);
    break;
  }
  case TPropKind::Set:
    Prop->SetOrd(Instance, Int64(ReadSetBits(Prop)));
    break;
  case TPropKind::Char:
    // A character may be stored as its code or as a string of length one; a code has to fit a
    // single UTF-16 unit.
    if (V == vaInt8 || V == vaInt16 || V == vaInt32) {
      const Int64 Code = ReadInt64();
      if (Code < 0 || Code > 0xFFFF)
        Error(QStringLiteral("Invalid property value"));
      Prop->SetOrd(Instance, Code);
    } else {
      Prop->SetOrd(Instance, ReadChar().unicode());
    }
    break;
  case TPropKind::Float:
    // Tested here so that a value of a wrong type is skipped before the error and the setter never
    // runs.
    if (V != vaExtended && V != vaDouble && V != vaSingle && V != vaCurrency && V != vaDate && V != vaInt8 &&
        V != vaInt16 && V != vaInt32 && V != vaInt64) {
      SkipValue();
      Error(QStringLiteral("Invalid property value"));
    }
    Prop->SetFloat(Instance, ReadFloat());
    break;
  case TPropKind::String:
    Prop->SetStr(Instance, ReadString());
    break;
  case TPropKind::Variant:
    Prop->SetVar(Instance, ReadVariant());
    break;
  case TPropKind::Class:
  case TPropKind::Component: {
    if (V == vaNil) {
      ReadValue();
      Prop->SetObj(Instance, nullptr);
      break;
    }
    if (V != vaIdent) {
      SkipValue();
      Error(QStringLiteral("Invalid property value"));
    }
    // Taken now, because FItemStart will have moved on to other items by the time the reference is
    // resolved.
    const int Line = LineOfOffset ? LineOfOffset(FItemStart) : 0;
    // The component named may come later in the stream, so only the name is kept; FixupReferences
    // sets the property after the whole root is read.
    FFixups.push_back(TFixup{Instance, Prop, ReadIdent(), Line});
    break;
  }
  default:
    SkipValue();
    Error(QStringLiteral("Invalid property value"));
  }
}

void TReader::ReadCollection(TCollection* Collection)
{
  CheckValue(vaCollection);
  EnterNesting();
  ++FNesting;
  ScopeExit Leave([&] { --FNesting; });
  Collection->BeginUpdate();
  // Pairs with BeginUpdate even when an item fails to load, so the collection isn't left in its
  // updating state.
  ScopeExit Done([&] { Collection->EndUpdate(); });
  // Items already there are replaced as a whole, not merged, and only if the stream brings at
  // least one.
  if (!EndOfList())
    Collection->Clear();
  while (!EndOfList()) {
    const TValueType V = NextValue();
    if (V == vaInt8 || V == vaInt16 || V == vaInt32)
      ReadInteger();   // the item's place in an inherited collection: the order read is kept
    TCollectionItem* Item = Collection->Add();
    ReadListBegin();
    while (!EndOfList())
      ReadProperty(Item);
    ReadListEnd();
  }
  ReadListEnd();
}

// Reads two lists in the order WriteData writes them: the properties, then the child components,
// each closed by its own end mark.
void TReader::ReadData(TComponent* Instance)
{
  while (!EndOfList())
    ReadProperty(Instance);
  ReadListEnd();
  // Children read below go through this method again and change both fields, so they are put back
  // for the siblings that follow.
  TComponent* OldParent = FParent;
  TComponent* OldOwner = FOwner;
  ScopeExit Restore([&] {
    FParent = OldParent;
    FOwner = OldOwner;
  });
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  // An instance that names no owner for its children leaves them to the root, which is also where
  // references are looked up.
  if (!FOwner)
    FOwner = FRoot;
  while (!EndOfList())
    ReadComponent(nullptr);
  ReadListEnd();
}

// Reads one component with its contents. A given Component is filled as it is; otherwise an
// inherited one is looked up by name in the owner and any other is created from its class name.
TComponent* TReader::ReadComponent(TComponent* Component)
{
  EnterNesting();
  ++FNesting;
  ScopeExit Leave([&] { --FNesting; });
  FItemStart = Position();
  TFilerFlags Flags;
  Integer ChildPos;
  ReadPrefix(Flags, ChildPos);
  const String ClassName = ReadStr();
  const String Name = ReadStr();
  TComponent* Result = Component;
  bool Created = false;
  if (!Result) {
    // The reader and the root it fills go on after the handlers below.
    const TEventHolds Holds(this, nullptr, FOwner, nullptr);
    // An inherited component exists already, made when its ancestor was loaded; the stream only
    // changes it. If the owner doesn't have it, OnAncestorNotFound may supply one.
    if (Flags.Contains(ffInherited)) {
      if (FOwner)
        Result = FOwner->FindComponent(Name);
      if (!Result && !RaiseEvent(Holds, OnAncestorNotFound, this, Name, GetClass(ClassName), Result))
        Abort();
      if (!Result)
        Error(QStringLiteral("Ancestor for '%1' not found").arg(Name));
    } else {
      // C may be null at this point; OnFindComponentClass gets the chance to supply or replace the
      // class before that counts as an error.
      TClass C = GetClass(ClassName);
      if (!RaiseEvent(Holds, OnFindComponentClass, this, ClassName, C))
        Abort();
      if (!C)
        Error(QStringLiteral("Class %1 not found").arg(ClassName));
      if (!RaiseEvent(Holds, OnCreateComponent, this, C, Result))
        Abort();
      // OnCreateComponent may have supplied the instance. Only one made here enters FCreated, so
      // only that is deleted by DiscardCreated if loading fails.
      if (!Result) {
        if (!C->CreateComponent)
          Error(QStringLiteral("Cannot create an instance of %1").arg(ClassName));
        Result = C->CreateComponent(FOwner);
        Created = true;
        FCreated.push_back(Result);
      }
    }
  }
  Result->FComponentState.Include(csLoading);
  Result->FComponentState.Include(csReading);
  if (Flags.Contains(ffInline))
    Result->FComponentState.Include(csInline);
  // An inherited component was found under its name, so it keeps it. For the others a refused name
  // becomes a read error with the line.
  if (!Flags.Contains(ffInherited)) {
    try {
      Result->SetName(Name);
    } catch (const EComponentError& E) {
      Error(E.Message());
    }
  }
  // Entered before its contents are read, so a parent stands ahead of its children in the list.
  // The search is needed only for components not made here, which may be listed already.
  if (Created || std::find(FLoaded.begin(), FLoaded.end(), Result) == FLoaded.end())
    FLoaded.push_back(Result);
  if (Flags.Contains(ffChildPos) && FParent)
    FParent->SetChildOrder(Result, ChildPos);
  // The component decides how it reads its state; csReading is set for exactly this call, while
  // csLoading stays on after it.
  Result->ReadState(*this);
  Result->FComponentState.Exclude(csReading);
  return Result;
}

void TReader::DiscardCreated()
{
  // Newest first: a component made later may belong to one made earlier.
  while (!FCreated.empty()) {
    TComponent* C = FCreated.back();
    FCreated.pop_back();
    // Removed from the list of components to be told Loaded as well, so no pointer to a deleted
    // one remains there.
    std::erase(FLoaded, C);
    delete C;
  }
}

void TReader::FixupReferences()
{
  // The component that frees an instance with a reference: the instance
  // itself, or the component that owns its collection or sub-object.
  const auto HolderOf = [](TObject* Instance) {
    auto* P = dynamic_cast<TPersistent*>(Instance);
    // Climbs from a collection item or sub-object through its owners until it meets a component;
    // an object without one gives null, which the keeper accepts.
    while (P && !dynamic_cast<TComponent*>(P))
      P = P->GetOwner();
    return dynamic_cast<TComponent*>(P);
  };
  std::vector<TFixup> Fixups;
  // FFixups is emptied before any setter runs, so the loop isn't disturbed if the list changes
  // meanwhile.
  Fixups.swap(FFixups);
  for (const TFixup& F : Fixups) {
    bool Global = false;
    TComponent* Target = ResolveReference(FRoot, F.Name, Global);
    const String Suffix = F.Line > 0 ? QStringLiteral(" on line %1").arg(F.Line) : QString();
    // Only a name that begins with another root may wait. A missing component of this root is an
    // error at once, as nothing loaded later would bring it.
    if (!Target && Global && FRoot) {
      // Another form or data module that is not there yet.
      FixupKeeper().Add(TGlobalFixup{FRoot, HolderOf(F.Instance), F.Instance, F.Prop, F.Name});
      continue;
    }
    if (!Target)
      throw EReadError(QStringLiteral("Invalid property value: component %1 not found").arg(F.Name) + Suffix);
    if (F.Prop->AcceptsObject && !F.Prop->AcceptsObject(Target))
      throw EReadError(QStringLiteral("Invalid property value: %1 is not a %2")
                         .arg(F.Name, ClassNameOf(F.Prop->PropClass ? F.Prop->PropClass() : nullptr)) +
                       Suffix);
    F.Prop->SetObj(F.Instance, Target);
  }
}

// Calls Loaded in the order of entry, the root first. The list is moved out beforehand, so
// additions made during a call don't affect the loop.
void TReader::DoLoaded()
{
  std::vector<TComponent*> Loaded;
  Loaded.swap(FLoaded);
  for (TComponent* C : Loaded)
    C->Loaded();
}

// Loads a whole tree: signature, root, contents, then references, then Loaded, and last the
// references that other roots were waiting for. With a null Root the class named in the stream is
// created and the caller receives the new object.
TComponent* TReader::ReadRootComponent(TComponent* Root)
{
  FItemStart = Position();
  ReadSignature();
  TFilerFlags Flags;
  Integer ChildPos;
  ReadPrefix(Flags, ChildPos);
  const String ClassName = ReadStr();
  const String Name = ReadStr();
  bool CreatedRoot = false;
  if (!Root) {
    TClass C = GetClass(ClassName);
    if (!C)
      Error(QStringLiteral("Class %1 not found").arg(ClassName));
    if (!C->CreateComponent)
      Error(QStringLiteral("Cannot create an instance of %1").arg(ClassName));
    Root = C->CreateComponent(nullptr);
    CreatedRoot = true;
  }
  // Set before any content is read, since handlers, child owners and references are all resolved
  // through these fields.
  FRoot = Root;
  FLookupRoot = Root;
  FOwner = Root;
  try {
    if (!Name.isEmpty() && Root->Name().compare(Name, Qt::CaseInsensitive) != 0) {
      // The root takes the stream's name; a second instance of a form gets
      // one of its own (Form30_1).
      String Unique = Name;
      TComponent* Owner = Root->Owner();
      // Tries Form30, then Form30_1, then Form30_2, until the name is free or belongs to this
      // root. Without an owner there is nothing to clash with and the name is taken as it is.
      for (int I = 1; Owner && Owner->FindComponent(Unique) && Owner->FindComponent(Unique) != Root; ++I)
        Unique = QStringLiteral("%1_%2").arg(ArgText(Name), ArgText(I));
      Root->SetName(Unique);
    }
    Root->FComponentState.Include(csLoading);
    Root->FComponentState.Include(csReading);
    FLoaded.push_back(Root);
    Root->ReadState(*this);
    Root->FComponentState.Exclude(csReading);
    // Before DoLoaded, so that a Loaded method already finds references within this root set.
    FixupReferences();
    // From here on DiscardCreated finds nothing, so an exception out of a Loaded method no longer
    // deletes the components one by one.
    FCreated.clear();
    DoLoaded();
  } catch (...) {
    // Before the root is deleted: the root would free the components it owns, and FCreated would
    // then hold pointers to freed objects.
    DiscardCreated();
    FFixups.clear();
    FLoaded.clear();
    if (CreatedRoot) {
      delete Root;
    } else {
      // A root passed in by the caller stays alive, so only the marks of an unfinished load are
      // taken off it.
      TComponentState S = Root->ComponentState();
      S.Exclude(csLoading);
      S.Exclude(csReading);
      Root->SetComponentState(S);
    }
    throw;
  }
  // Outside the try block, so an error while linking other roots doesn't delete the one just
  // loaded.
  GlobalFixupReferences();
  return Root;
}

// ---------------------------------------------------------------------------
// TWriter

TWriter::TWriter(TStream* Stream) : TFiler(Stream) {}
TWriter::~TWriter() = default;

Int64 TWriter::Position() const
{
  return FStream->Position();
}

void TWriter::Write(const void* Buffer, Integer Count)
{
  FStream->WriteBuffer(Buffer, Count);
}

void TWriter::WriteValue(TValueType Value)
{
  const Byte B = Value;
  Write(&B, 1);
}

void TWriter::WriteStr(const String& Value)
{
  const QByteArray B = Value.toUtf8();
  // The limit counts UTF-8 bytes, not characters, because the length has to fit the single byte
  // before the text. Dotted property paths fall under it too.
  if (B.size() > 255)
    throw EWriteError(QStringLiteral("Name too long: %1").arg(Value.left(40)));
  const Byte Len = Byte(B.size());
  Write(&Len, 1);
  Write(B.constData(), Len);
}

void TWriter::WriteListBegin()
{
  WriteValue(vaList);
}

void TWriter::WriteListEnd()
{
  WriteValue(vaNull);
}

// Picks the smallest signed form that holds the value: 127 takes one byte, 200 already two, since
// a byte ends at 127.
void TWriter::WriteInteger(Int64 Value)
{
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    WriteLE<std::int8_t>(*this, std::int8_t(Value));
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    WriteLE<std::int16_t>(*this, std::int16_t(Value));
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    WriteLE<std::int32_t>(*this, std::int32_t(Value));
  } else {
    WriteValue(vaInt64);
    WriteLE<std::int64_t>(*this, Value);
  }
}

void TWriter::WriteBoolean(bool Value)
{
  WriteValue(Value ? vaTrue : vaFalse);
}

// Uses the 80-bit form, which holds every finite double exactly; WriteDouble stores the eight
// bytes themselves.
void TWriter::WriteFloat(double Value)
{
  WriteValue(vaExtended);
  Byte B[10];
  DoubleToExtended(Value, B);
  Write(B, 10);
}

void TWriter::WriteDouble(double Value)
{
  WriteValue(vaDouble);
  std::uint64_t Bits;
  std::memcpy(&Bits, &Value, 8);
  WriteLE<std::uint64_t>(*this, Bits);
}

void TWriter::WriteSingle(Single Value)
{
  WriteValue(vaSingle);
  std::uint32_t Bits;
  std::memcpy(&Bits, &Value, 4);
  WriteLE<std::uint32_t>(*this, Bits);
}

// Value is already in ten-thousandths and isn't scaled again; ReadCurrency returns the same raw
// number.
void TWriter::WriteCurrency(Int64 Value)
{
  WriteValue(vaCurrency);
  WriteLE<std::int64_t>(*this, Value);
}

void TWriter::WriteDate(TDateTime Value)
{
  WriteValue(vaDate);
  std::uint64_t Bits;
  const double D = Value;
  std::memcpy(&Bits, &D, 8);
  WriteLE<std::uint64_t>(*this, Bits);
}

// ASCII text of up to 255 characters gets a one-byte length, longer ASCII a four-byte one, and
// anything else goes out as UTF-8.
void TWriter::WriteString(const String& Value)
{
  if (!IsAscii(Value)) {
    WriteUTF8Str(Value);
    return;
  }
  const QByteArray B = Value.toLatin1();
  if (B.size() <= 255) {
    WriteValue(vaString);
    const Byte Len = Byte(B.size());
    Write(&Len, 1);
  } else {
    WriteValue(vaLString);
    WriteLE<std::int32_t>(*this, std::int32_t(B.size()));
  }
  Write(B.constData(), Integer(B.size()));
}

// The length is that of the encoded bytes, which exceeds the number of characters for text outside
// ASCII.
void TWriter::WriteUTF8Str(const String& Value)
{
  const QByteArray B = Value.toUtf8();
  WriteValue(vaUTF8String);
  WriteLE<std::int32_t>(*this, std::int32_t(B.size()));
  Write(B.constData(), Integer(B.size()));
}

// Here the length counts UTF-16 units, and the reader doubles it to get bytes.
void TWriter::WriteWideString(const String& Value)
{
  WriteValue(vaWString);
  WriteLE<std::int32_t>(*this, std::int32_t(Value.size()));
  for (QChar C : Value)
    WriteLE<std::uint16_t>(*this, C.unicode());
}

// Four words are stored as a lone type byte, whatever their case; ReadIdent gives them back in one
// fixed spelling.
void TWriter::WriteIdent(const String& Ident)
{
  if (Ident.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
    WriteValue(vaFalse);
  else if (Ident.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
    WriteValue(vaTrue);
  else if (Ident.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNull);
  else if (Ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteChar(QChar Value)
{
  WriteString(QString(Value));
}

void TWriter::WriteBinary(const QByteArray& Bytes)
{
  WriteValue(vaBinary);
  WriteLE<std::int32_t>(*this, std::int32_t(Bytes.size()));
  Write(Bytes.constData(), Integer(Bytes.size()));
}

void TWriter::WriteVariant(const Variant& Value)
{
  // An array has no form here. It is refused before the switch, because the mask below would hide
  // its array flag and let it pass as its element type.
  if (Value.IsArray())
    throw EWriteError(QStringLiteral("Stream write error"));
  switch (Value.VType() & varTypeMask) {
  case varEmpty:
    WriteValue(vaNil);
    return;
  case varNull:
    WriteValue(vaNull);
    return;
  case varShortInt:
  case varByte:
  case varSmallint:
  case varWord:
  case varInteger:
  case varLongWord:
  // Integers are stored in the smallest form that holds them, so a varInteger of 5 comes back from
  // ReadVariant as an 8-bit one: the value is kept, the width isn't.
  case varInt64:
    WriteInteger(Value.AsInt64());
    return;
  case varUInt64:
    WriteInteger(Int64(Value.AsUInt64()));
    return;
  case varSingle:
    WriteSingle(Single(Value.AsDouble()));
    return;
  case varDouble:
    WriteFloat(Value.AsDouble());
    return;
  case varCurrency:
    WriteCurrency(Value.AsCurrency().Raw());
    return;
  case varDate:
    WriteDate(Value.AsDateTime());
    return;
  case varBoolean:
    WriteBoolean(Value.AsBoolean());
    return;
  case varString:
  case varUString:
  case varOleStr:
    WriteString(Value.AsString());
    return;
  default:
    throw EWriteError(QStringLiteral("Stream write error"));
  }
}

void TWriter::WriteSignature()
{
  Write("TPF0", 4);
}

void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos)
{
  // Without flags nothing is written at all, and ReadPrefix then meets the length of the class
  // name.
  if (Flags.Empty())
    return;
  const Byte B = Byte(0xF0 | Flags.Bits());
  Write(&B, 1);
  if (Flags.Contains(ffChildPos))
    WriteInteger(AChildPos);
}

// FPropPath holds the way to the current sub-object: with "Font." in it, Size is written as
// Font.Size, which ReadProperty takes apart again.
void TWriter::WritePropName(const String& Name)
{
  WriteStr(FPropPath + Name);
}

// HasData decides whether anything is written. The name goes out only when a value follows it, as
// the reader expects them in pairs.
void TWriter::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData)
{
  (void)ReadData;
  if (!HasData || !WriteData)
    return;
  WritePropName(Name);
  WriteData(*this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData)
{
  (void)ReadData;
  if (!HasData || !WriteData)
    return;
  WritePropName(Name);
  // Collected in memory first, because the length has to be written ahead of the bytes.
  TMemoryStream Data;
  WriteData(Data);
  WriteBinary(Data.Bytes());
}

// Builds the name by which ResolveReference can find the component. An empty result stands for no
// reference, and a component without a name gives the same.
String TWriter::ReferenceName(TComponent* Value) const
{
  if (!Value || Value->Name().isEmpty())
    return {};
  if (Value == FLookupRoot)
    return Value->Name();
  if (Value->Owner() && Value->Owner() == FLookupRoot)
    return Value->Name();
  // A component of another form or data module: Owner.Name.
  String Path = Value->Name();
  // Puts one owner after another in front and stops at the component whose own owner is the
  // topmost object. A Label1 in Frame1 on Form2, where Form2 belongs to an ownerless object,
  // becomes Form2.Frame1.Label1.
  for (TComponent* O = Value->Owner(); O; O = O->Owner()) {
    if (O == FLookupRoot)
      return Path;
    if (O->Name().isEmpty())
      break;
    Path = O->Name() + QLatin1Char('.') + Path;
    if (!O->Owner() || !O->Owner()->Owner())
      return Path;
  }
  return Path;
}

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop, TPersistent* AncestorObj)
{
  // An ancestor of another class than Instance's cannot be compared.
  if (AncestorObj && AncestorObj->ClassType() != Instance->ClassType())
    AncestorObj = nullptr;
  if (IsOrdinalKind(Prop->Kind)) {
    const Int64 Value = Prop->GetOrd(Instance);
    // With an ancestor only a difference from it counts, so a value equal to the default is still
    // written if the ancestor's is another. Without one, LeftOut decides, told whether the value
    // is the default.
    if (AncestorObj ? Value == Prop->GetOrd(AncestorObj)
                    : Prop->LeftOut(Instance, Prop->HasDefault && Value == Prop->OrdDefault))
      return;
    WritePropName(Prop->Name);
    String Ident;
    switch (Prop->Kind) {
    case TPropKind::Integer:
    case TPropKind::Int64:
      // A named constant is preferred to its number where the property has a name for the value.
      if (Prop->IntToIdent && Prop->IntToIdent(Value, Ident))
        WriteIdent(Ident);
      else
        WriteInteger(Value);
      break;
    case TPropKind::Boolean:
      WriteBoolean(Value != 0);
      break;
    case TPropKind::Enumeration:
      WriteIdent(GetEnumName(Prop->EnumType ? Prop->EnumType() : nullptr, int(Value)));
      break;
    case TPropKind::Set: {
      WriteValue(vaSet);
      const TEnumInfo* E = Prop->EnumType ? Prop->EnumType() : nullptr;
      // One name for each bit set, lowest first, then the empty name that ReadSetBits takes as the
      // end.
      for (int I = 0; I < 64; ++I)
        if (std::uint64_t(Value) & (std::uint64_t(1) << I))
          WriteStr(GetEnumName(E, I));
      WriteStr(QString());
      break;
    }
    case TPropKind::Char:
      WriteChar(QChar(char16_t(Value)));
      break;
    default:
      break;
    }
    return;
  }
  switch (Prop->Kind) {
  case TPropKind::Float: {
    const double Value = Prop->GetFloat(Instance);
    const double Default = AncestorObj ? Prop->GetFloat(AncestorObj) : (Prop->HasDefault ? Prop->FloatDefault : 0.0);
    if (AncestorObj ? Value == Default : Prop->LeftOut(Instance, Value == Default))
      return;
    WritePropName(Prop->Name);
    // A date is a float property like any other and is recognised only by its type name; it then
    // gets the vaDate form, so the type survives in the stream.
    if (Prop->TypeName == QLatin1String("TDateTime"))
      WriteDate(Value);
    else
      WriteFloat(Value);
    return;
  }
  case TPropKind::String: {
    const String Value = Prop->GetStr(Instance);
    if (AncestorObj ? Value == Prop->GetStr(AncestorObj) : Prop->LeftOut(Instance, Value == Prop->StrDefault))
      return;
    WritePropName(Prop->Name);
    WriteString(Value);
    return;
  }
  case TPropKind::Variant: {
    const Variant Value = Prop->GetVar(Instance);
    // Unassigned is the default; an ancestor's value counts only with its type.
    if (AncestorObj) {
      const Variant Old = Prop->GetVar(AncestorObj);
      if (Value.VType() == Old.VType() && (VarIsEmpty(Value) || VarIsNull(Value) || Value == Old))
        return;
    } else if (VarIsEmpty(Value)) {
      return;
    }
    WritePropName(Prop->Name);
    WriteVariant(Value);
    return;
  }
  case TPropKind::Event: {
    // An event is written by its handler's recorded name. One assigned without such a name can't
    // be found again when loading and is left out.
    if (!Prop->EventAssigned(Instance))
      return;
    const String Handler = Instance->EventHandlerName(Prop->Name);
    if (Handler.isEmpty() || (AncestorObj && Handler == AncestorObj->EventHandlerName(Prop->Name)))
      return;
    WritePropName(Prop->Name);
    WriteIdent(Handler);
    return;
  }
  default:
    break;
  }
  // Objects.
  TObject* Value = Prop->GetObj(Instance);
  TObject* AncestorValue = AncestorObj ? Prop->GetObj(AncestorObj) : nullptr;
  auto* Comp = dynamic_cast<TComponent*>(Value);
  // Sub-objects, collections and sub-components belong to the instance and are written with their
  // contents; any other component is only referred to by name.
  const bool InPlace = Prop->Kind == TPropKind::Class || Prop->Kind == TPropKind::Collection ||
                       (Comp && Comp->ComponentStyle().Contains(csSubComponent));
  if (!InPlace) {
    const String Name = ReferenceName(Comp);
    const String AncestorName = ReferenceName(dynamic_cast<TComponent*>(AncestorValue));
    // Compared by name, because the ancestor's reference points to a different object of the same
    // name. Without an ancestor the second name is empty, so a null reference is written as nil
    // only to override one that the ancestor sets.
    if (Name == AncestorName)
      return;
    WritePropName(Prop->Name);
    WriteIdent(Name.isEmpty() ? QStringLiteral("nil") : Name);
    return;
  }
  if (!Value)
    return;
  if (auto* Coll = dynamic_cast<TCollection*>(Value)) {
    auto* AncestorColl = dynamic_cast<TCollection*>(AncestorValue);
    // An empty collection is the default and is left out; with an ancestor's collection it goes
    // through the comparison below.
    if (!AncestorColl && Coll->Count() == 0)
      return;
    if (AncestorColl) {
      // Written only when it differs from the ancestor's.
      TMemoryStream Mine, Theirs;
      {
        TWriter W1(&Mine);
        // Both temporary writers get the same root and lookup root, so references are named by the
        // same rules in both and only real differences show in the bytes.
        W1.FRoot = FRoot;
        W1.FLookupRoot = FLookupRoot;
        W1.WriteCollection(Coll);
        TWriter W2(&Theirs);
        W2.FRoot = FRoot;
        W2.FLookupRoot = FLookupRoot;
        W2.WriteCollection(AncestorColl);
      }
      if (Mine.Bytes() == Theirs.Bytes())
        return;
    }
    WritePropName(Prop->Name);
    WriteCollection(Coll);
    return;
  }
  auto* Sub = dynamic_cast<TPersistent*>(Value);
  if (!Sub)
    return;
  const String OldPath = FPropPath;
  // A sub-object has no frame of its own in the stream; its properties are written one by one
  // under a longer path. The path is put back afterwards, also on an exception.
  FPropPath += Prop->Name + QLatin1Char('.');
  ScopeExit Restore([&] { FPropPath = OldPath; });
  WriteProperties(Sub, dynamic_cast<TPersistent*>(AncestorValue));
}

void TWriter::WriteProperties(TPersistent* Instance)
{
  WriteProperties(Instance, FAncestor);
}

// Writes the published properties first and then the defined ones. For the latter FAncestor is set
// to AncestorObj, so that DefineProperties sees the object to compare with, and is restored for
// the caller.
void TWriter::WriteProperties(TPersistent* Instance, TPersistent* AncestorObj)
{
  TClass C = Instance->ClassType();
  // A read-only value is never written: no description could set it back.
  // Objects may be read in place (sub-objects, sub-components) and are written.
  for (const TPropInfo* P : C->Properties())
    if (P->Stored(Instance) && (P->Writable() || P->Kind == TPropKind::Class ||
                                P->Kind == TPropKind::Collection || P->Kind == TPropKind::Component))
      WriteProperty(Instance, P, AncestorObj);
  TPersistent* OldAncestor = FAncestor;
  FAncestor = AncestorObj;
  ScopeExit Restore([&] { FAncestor = OldAncestor; });
  Instance->DefineProperties(*this);
}

void TWriter::WriteCollection(TCollection* Value)
{
  WriteValue(vaCollection);
  // A null collection is written as an empty one, a type byte and an end mark.
  if (Value) {
    const String OldPath = FPropPath;
    // Names inside an item start from the item, as ReadCollection reads them with the item as
    // instance, so the path of the owner must not lead them.
    FPropPath.clear();
    ScopeExit Restore([&] { FPropPath = OldPath; });
    for (Integer I = 0; I < Value->Count(); ++I) {
      WriteListBegin();
      // Items have no ancestor to compare with: a collection that differs is stored whole.
      WriteProperties(Value->Items(I), nullptr);
      WriteListEnd();
    }
  }
  WriteListEnd();
}

// Writes the optional prefix, class name, name, list of properties and list of children, the
// layout that ReadComponent and ReadData expect.
void TWriter::WriteData(TComponent* Instance)
{
  TFilerFlags Flags;
  // An ancestor for this component means it will exist already when the stream is read, so the
  // reader has to find it instead of creating it.
  if (FAncestor)
    Flags.Include(ffInherited);
  if (Instance->ComponentState().Contains(csInline))
    Flags.Include(ffInline);
  WritePrefix(Flags, 0);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  const String OldPath = FPropPath;
  FPropPath.clear();
  WriteProperties(Instance, FAncestor);
  FPropPath = OldPath;
  WriteListEnd();
  // The lambda below sets FAncestor anew for each child, so the value for this instance is kept
  // and put back at the end.
  TPersistent* OldAncestor = FAncestor;
  ScopeExit Restore([&] { FAncestor = OldAncestor; });
  if (!FIgnoreChildren)
    Instance->GetChildren(
      [&](TComponent* Child) {
        // A child's counterpart is found by name in the ancestor root. A child without one gets
        // null and is written in full as a new component.
        FAncestor = FRootAncestor ? FRootAncestor->FindComponent(Child->Name()) : nullptr;
        WriteComponent(Child);
      },
      FRoot);
  // Written even when children are ignored, because ReadData expects this second end mark in any
  // case.
  WriteListEnd();
}

void TWriter::WriteComponent(TComponent* Component)
{
  Component->FComponentState.Include(csWriting);
  // Takes csWriting off again even when the component's WriteState raises.
  ScopeExit Done([&] { Component->FComponentState.Exclude(csWriting); });
  Component->WriteState(*this);
}

// Starts a stream for a root. The four fields are set before WriteComponent, as WriteData and
// ReferenceName depend on them; with a null ancestor everything is written against the defaults.
void TWriter::WriteDescendent(TComponent* Root, TComponent* AAncestor)
{
  FRootAncestor = AAncestor;
  FAncestor = AAncestor;
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteRootComponent(TComponent* Root)
{
  WriteDescendent(Root, nullptr);
}

// The owner is set as the writer's root, so that each collection is written in the context of its
// own owner.
static QByteArray CollectionBytes(TCollection* C, TComponent* Owner)
{
  TMemoryStream S;
  TWriter W(&S);
  W.SetRoot(Owner);
  W.WriteCollection(C);
  return S.Bytes();
}

// The cheap tests come first: the same object, or two nulls, are equal; one null, another class or
// another count is not. Only then are both written and their bytes compared, which covers nested
// objects as well.
bool CollectionsEqual(TCollection* C1, TCollection* C2, TComponent* Owner1, TComponent* Owner2)
{
  if (C1 == C2)
    return true;
  if (!C1 || !C2 || C1->ClassType() != C2->ClassType() || C1->Count() != C2->Count())
    return false;
  return CollectionBytes(C1, Owner1) == CollectionBytes(C2, Owner2);
}

// ---------------------------------------------------------------------------
// TStream's component helpers

TComponent* TStream::ReadComponent(TComponent* Instance)
{
  // Reads from the stream's current position. With a null Instance the reader creates the root
  // itself, and the caller receives it.
  TReader Reader(this);
  return Reader.ReadRootComponent(Instance);
}

void TStream::WriteComponent(TComponent* Instance)
{
  WriteDescendent(Instance, nullptr);
}

// The ancestor may be null, in which case the component is stored on its own; otherwise the stream
// holds only the differences and needs the ancestor's state loaded before it.
void TStream::WriteDescendent(TComponent* Instance, TComponent* Ancestor)
{
  TWriter Writer(this);
  Writer.WriteDescendent(Instance, Ancestor);
}
