// Variants.cpp: storage, conversion, comparison and arithmetic of Variant.
#include "platform/rtl/Variants.h"

#include "platform/rtl/VariantErrors.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

// Holds the payload of a Variant and converts, compares and calculates with it. A kind tag says
// which storage member is live; text, interface and array members are built and destroyed by hand
// to match it, while arrays sit in a shared block that is split off before a write. Conversions
// meet in a few members such as AsDouble and ToInt64For, which throw EVariantKindError with the
// source and target kinds. Exact decimals are stored as canonical text, unpacked into digits to
// calculate and packed again by MakeFMTBcd. Comparison and arithmetic classify both operands, then
// test the pairs from special to general, so the order of those tests decides the result.
struct TVarArrayData {
  TVarType ElemType = varVariant;
  // Index of the first element as callers count it. The storage starts at 0, so with Low 3 the
  // index 5 means slot 2.
  int Low = 0;
  std::vector<Variant> Items;   // every element type but varByte
  QByteArray Bytes;             // varByte

  int Count() const { return ElemType == varByte ? static_cast<int>(Bytes.size()) : static_cast<int>(Items.size()); }
};

namespace {

// varFMTBcd is not among them although it too is stored in FStr, so decimals take the numeric
// paths.
bool IsStringKind(TVarType T) { return T == varUString || T == varOleStr || T == varString; }
bool IsSignedKind(TVarType T)
{
  return T == varSmallint || T == varInteger || T == varShortInt || T == varInt64;
}
// These kinds keep their value in FUInt, the signed ones in FInt. Boolean belongs to neither group
// and has to be handled before such a test.
bool IsUnsignedKind(TVarType T) { return T == varByte || T == varWord || T == varLongWord || T == varUInt64; }
// Kinds whose values fit an Integer. ModOp returns an Integer when both operands are of these
// kinds, and Arith does so if the result fits as well. LongWord is left out because its upper half
// lies beyond Integer.
bool IsSmallIntegerKind(TVarType T)
{
  return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord
      || T == varBoolean;
}
bool IsFloatKind(TVarType T) { return T == varSingle || T == varDouble; }

[[noreturn]] void RaiseCast(TVarType From, TVarType To)
{
  throw EVariantKindError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                          .arg(VarTypeAsText(From), VarTypeAsText(To)),
                      EVariantKindError::vekCast, From, To);
}

[[noreturn]] void RaiseOverflow(TVarType From, TVarType To)
{
  throw EVariantKindError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                          .arg(VarTypeAsText(From), VarTypeAsText(To)),
                      EVariantKindError::vekOverflow, From, To);
}

[[noreturn]] void RaiseInvalidOp()
{
  throw EVariantKindError(QStringLiteral("Invalid variant operation"), EVariantKindError::vekInvalidOp);
}

[[noreturn]] void RaiseBadIndex()
{
  throw EVariantKindError(QStringLiteral("Variant or safe array index out of bounds"), EVariantKindError::vekBadIndex);
}

[[noreturn]] void RaiseNotArray()
{
  throw EVariantKindError(QStringLiteral("Variant is not an array"), EVariantKindError::vekNotArray);
}

// A currency's raw value rounded to a whole number, a tie to even.
Int64 CurrencyToInt64(Int64 Raw)
{
  // Division truncates toward zero and the remainder keeps Raw's sign, so the remainder is
  // compared by its size. With four decimals, 2.5 is raw 25000: Q is 2, twice the remainder equals
  // Scale, and the even Q stays 2. Raw 35000 goes from 3 to 4, and raw -35000 from -3 to -4.
  Int64 Q = Raw / Currency::Scale;
  const Int64 R = Raw % Currency::Scale;
  const Int64 Twice = (R < 0 ? -R : R) * 2;
  if (Twice > Currency::Scale || (Twice == Currency::Scale && Q % 2 != 0))
    Q += Raw < 0 ? -1 : 1;
  return Q;
}

// ---- Exact decimals ---------------------------------------------------------

// |value| × 10^Scale as digits without leading zeros ("" for zero).
struct TDecNum {
  bool Negative = false;
  std::string Mag;
  // Count of fraction digits, which may exceed the length of Mag: 0.005 is the digit 5 with Scale
  // 3.
  int Scale = 0;
};

// Clamped at zero because a small fraction has fewer digits than its scale: 0.005 gives 1 - 3,
// hence 0.
int DecIntDigits(const TDecNum& D)
{
  return std::max(0, static_cast<int>(D.Mag.size()) - D.Scale);
}

// The comparison by length in DecCompareMag and the test for zero by an empty Mag both depend on
// this trimming. Trailing zeros stay, since Scale counts them. A value left without digits loses
// its sign, so there is no negative zero.
void DecTrimLeading(TDecNum& D)
{
  size_t I = 0;
  while (I < D.Mag.size() && D.Mag[I] == '0')
    ++I;
  D.Mag.erase(0, I);
  if (D.Mag.empty())
    D.Negative = false;
}

// Fits the digit limit, fraction zeros dropped first; false when the
// digits themselves do not fit.
bool DecFit(TDecNum& D)
{
  DecTrimLeading(D);
  // Zeros between the point and the first digit count toward the limit too, as Scale includes
  // them. Dropping a trailing zero together with one unit of Scale leaves the value unchanged; a
  // nonzero last digit stops the loop, so nothing is rounded here.
  while (DecIntDigits(D) + D.Scale > FMTBcdMaxDigits && D.Scale > 0 && !D.Mag.empty() && D.Mag.back() == '0') {
    D.Mag.pop_back();
    --D.Scale;
  }
  // A zero has no digits to drop, so its scale alone is cut down to the limit.
  while (D.Scale > FMTBcdMaxDigits && D.Mag.empty())
    --D.Scale;
  return DecIntDigits(D) + D.Scale <= FMTBcdMaxDigits;
}

[[noreturn]] void RaiseDecOverflow(TVarType From)
{
  RaiseOverflow(From, varFMTBcd);
}

// Blanks, sign, digits, separator, digits, exponent, blanks. 0: no number,
// 1: done, 2: too many digits.
int DecScan(QStringView S, QChar Separator, TDecNum& Out)
{
  Out = TDecNum();
  qsizetype I = 0;
  const qsizetype N = S.size();
  // Accepts ASCII digits alone, which keeps the later casts to char and the arithmetic on '0'
  // valid; digits of other scripts end the number.
  auto IsDigit = [&](qsizetype K) { return K < N && S[K].unicode() >= '0' && S[K].unicode() <= '9'; };
  while (I < N && S[I].isSpace())
    ++I;
  if (I < N && (S[I] == u'-' || S[I] == u'+'))
    Out.Negative = S[I++] == u'-';
  bool AnyDigit = false;
  for (; IsDigit(I); ++I) {
    AnyDigit = true;
    Out.Mag.push_back(static_cast<char>(S[I].unicode()));
  }
  if (I < N && S[I] == Separator) {
    ++I;
    for (; IsDigit(I); ++I) {
      AnyDigit = true;
      Out.Mag.push_back(static_cast<char>(S[I].unicode()));
      ++Out.Scale;
    }
  }
  // "5." and ".5" pass, while a lone sign or a lone separator is no number.
  if (!AnyDigit)
    return 0;
  if (I < N && (S[I] == u'E' || S[I] == u'e')) {
    ++I;
    bool ExpNegative = false;
    if (I < N && (S[I] == u'-' || S[I] == u'+'))
      ExpNegative = S[I++] == u'-';
    if (!IsDigit(I))
      return 0;
    long E = 0;
    // E stops growing once it reaches 100000, so a long exponent cannot overflow, yet its
    // remaining digits are still consumed.
    for (; IsDigit(I); ++I)
      if (E < 100000)
        E = E * 10 + (S[I].unicode() - '0');
    // The exponent just moves the point: 1.25E1 has scale 2 - 1 = 1 and is 12.5, and 1.25E-1 has
    // scale 3 and is 0.125.
    const long NewScale = Out.Scale + (ExpNegative ? E : -E);
    DecTrimLeading(Out);
    if (NewScale < 0) {
      if (!Out.Mag.empty()) {
        // NewScale is negative here, so subtracting it adds the zeros about to be appended. The
        // limit is tested before the string grows. 1.5E3 arrives with digits 15 and scale -2 and
        // becomes 1500 with scale 0.
        if (Out.Mag.size() - NewScale > static_cast<size_t>(FMTBcdMaxDigits))
          return 2;
        Out.Mag.append(static_cast<size_t>(-NewScale), '0');
      }
      Out.Scale = 0;
    } else {
      if (NewScale > 100000)
        return Out.Mag.empty() ? (Out.Scale = 0, 1) : 2;
      Out.Scale = static_cast<int>(NewScale);
    }
  }
  while (I < N && S[I].isSpace())
    ++I;
  if (I != N)
    return 0;
  return DecFit(Out) ? 1 : 2;
}

// Writes the canonical form that DecOfText reads back: a point as separator, at least one digit
// before it, and no minus on zero.
String DecText(const TDecNum& D)
{
  std::string Digits = D.Mag;
  // Pads until one digit stands before the point: digit 5 with Scale 3 gets three zeros, 0005, and
  // is cut into 0.005.
  if (Digits.size() <= static_cast<size_t>(D.Scale))
    Digits.insert(0, static_cast<size_t>(D.Scale) + 1 - Digits.size(), '0');
  std::string T = D.Negative && !D.Mag.empty() ? "-" : "";
  T += Digits.substr(0, Digits.size() - static_cast<size_t>(D.Scale));
  if (D.Scale > 0)
    T += '.' + Digits.substr(Digits.size() - static_cast<size_t>(D.Scale));
  return String::fromLatin1(T.data(), static_cast<qsizetype>(T.size()));
}

// Canonical text back into digits (it always scans).
TDecNum DecOfText(const String& Text)
{
  TDecNum D;
  DecScan(Text, u'.', D);
  return D;
}

TDecNum DecOfUInt(UInt64 Mag, bool Negative, int Scale)
{
  TDecNum D;
  D.Mag = std::to_string(Mag);
  D.Negative = Negative;
  D.Scale = Scale;
  // Turns the text "0" into the empty digits that stand for zero.
  DecTrimLeading(D);
  return D;
}

TDecNum DecOfInt(Int64 I, int Scale = 0)
{
  // The magnitude is formed in unsigned arithmetic because negating the smallest Int64 would
  // overflow; this way it gives 9223372036854775808.
  return DecOfUInt(I < 0 ? UInt64(0) - UInt64(I) : UInt64(I), I < 0, Scale);
}

// The shortest digits that read back as the same double.
bool DecOfDouble(double X, TDecNum& D)
{
  if (!std::isfinite(X))
    return false;
  // 0.1 is written as 1e-01 and so scans to digit 1 with Scale 1, not to the long binary
  // expansion. A double with too many digits for the decimal makes the function return false, as
  // NaN and the infinities do.
  const QByteArray T = QByteArray::number(X, 'e', QLocale::FloatingPointShortest);
  return DecScan(QString::fromLatin1(T), u'.', D) == 1;
}

// A finite double's shortest digits at any size: a comparison needs no fit
// to the decimal's limit, so 1e300 and 1e-300 compare with every decimal.
TDecNum DecOfDoubleAnySize(double X)
{
  // X must be finite, because the parsing below relies on an exponent in the text. CompareValues
  // settles NaN and infinities before it calls this.
  const QByteArray T = QByteArray::number(std::fabs(X), 'e', QLocale::FloatingPointShortest);
  const qsizetype E = T.indexOf('e');
  std::string Mag;
  for (qsizetype I = 0; I < E; ++I)
    if (T[I] != '.')
      Mag.push_back(T[I]);
  // The exponent belongs to the first digit, so it is lowered by the number of digits after it.
  // 12.5 is 1.25e+01: digits 125, Exp 1 - 2 = -1, hence Scale 1.
  const int Exp = T.mid(E + 1).toInt() - int(Mag.size() - 1);
  TDecNum D;
  D.Negative = std::signbit(X);
  if (Exp >= 0) {
    D.Mag = Mag + std::string(size_t(Exp), '0');
    D.Scale = 0;
  } else {
    D.Mag = Mag;
    D.Scale = -Exp;
  }
  DecTrimLeading(D);
  return D;
}

// Magnitudes with the scale of both.
int DecCompareMag(const TDecNum& A, const TDecNum& B)
{
  // Padding to a common scale makes the digits comparable as whole numbers: 1.5 against 1.25
  // becomes 150 against 125. With leading zeros trimmed the longer string is the larger, and equal
  // lengths compare as text.
  const int Scale = std::max(A.Scale, B.Scale);
  const std::string X = A.Mag + std::string(static_cast<size_t>(Scale - A.Scale), '0');
  const std::string Y = B.Mag + std::string(static_cast<size_t>(Scale - B.Scale), '0');
  // Zero is decided apart, since its padding would consist of zeros alone and could look longer
  // than a real number.
  if (A.Mag.empty() || B.Mag.empty())
    return (A.Mag.empty() ? 0 : 1) - (B.Mag.empty() ? 0 : 1);
  if (X.size() != Y.size())
    return X.size() < Y.size() ? -1 : 1;
  const int R = X.compare(Y);
  return R < 0 ? -1 : R > 0 ? 1 : 0;
}

int DecCompare(const TDecNum& A, const TDecNum& B)
{
  // Zero gets sign 0 whatever Negative says. For two negatives the factor SA turns the order of
  // the magnitudes round, so -2 comes before -1.
  const int SA = A.Mag.empty() ? 0 : A.Negative ? -1 : 1;
  const int SB = B.Mag.empty() ? 0 : B.Negative ? -1 : 1;
  if (SA != SB)
    return SA < SB ? -1 : 1;
  return SA * DecCompareMag(A, B);
}

// Digit strings of equal length: A + B or A - B (A >= B).
std::string DecAddDigits(const std::string& A, const std::string& B, bool Subtract)
{
  // One extra place in front takes the last carry: 95 + 07 gives 102. When subtracting, A >= B
  // guarantees that no borrow is left at the end, so this place stays 0.
  std::string R(A.size() + 1, '0');
  int Carry = 0;
  for (size_t K = A.size(); K-- > 0;) {
    int V = (A[K] - '0') + (Subtract ? -(B[K] - '0') - Carry : (B[K] - '0') + Carry);
    Carry = 0;
    if (V < 0) {
      V += 10;
      Carry = 1;
    } else if (V > 9) {
      V -= 10;
      Carry = 1;
    }
    R[K + 1] = static_cast<char>('0' + V);
  }
  R[0] = static_cast<char>('0' + Carry);
  return R;
}

TDecNum DecAdd(const TDecNum& A, const TDecNum& B)
{
  const int Scale = std::max(A.Scale, B.Scale);
  // Zeros are added on the right to line up the points, then on the left to equal lengths, as
  // DecAddDigits needs. 1.5 + 0.25 becomes 150 + 025 = 0175, trimmed to 175 with Scale 2. The
  // digit limit is not applied here but by MakeFMTBcd.
  std::string X = A.Mag + std::string(static_cast<size_t>(Scale - A.Scale), '0');
  std::string Y = B.Mag + std::string(static_cast<size_t>(Scale - B.Scale), '0');
  const size_t Len = std::max(X.size(), Y.size());
  X.insert(0, Len - X.size(), '0');
  Y.insert(0, Len - Y.size(), '0');
  TDecNum R;
  R.Scale = Scale;
  // A zero operand goes down the adding path whatever its sign, and the result takes the sign of
  // the other operand. Otherwise unequal signs subtract the smaller magnitude from the larger; the
  // text comparison of X and Y is valid because their lengths are equal.
  if (A.Negative == B.Negative || A.Mag.empty() || B.Mag.empty()) {
    R.Negative = A.Mag.empty() ? B.Negative : A.Negative;
    R.Mag = DecAddDigits(X, Y, false);
  } else if (X >= Y) {
    R.Negative = A.Negative;
    R.Mag = DecAddDigits(X, Y, true);
  } else {
    R.Negative = B.Negative;
    R.Mag = DecAddDigits(Y, X, true);
  }
  DecTrimLeading(R);
  return R;
}

TDecNum DecMul(const TDecNum& A, const TDecNum& B)
{
  TDecNum R;
  // The scales add up and trailing zeros are kept: 1.5 × 0.2 is 15 × 2 = 30 with Scale 2, that is
  // 0.30.
  R.Scale = A.Scale + B.Scale;
  R.Negative = A.Negative != B.Negative;
  std::vector<int> Acc(A.Mag.size() + B.Mag.size(), 0);
  for (size_t I = A.Mag.size(); I-- > 0;)
    for (size_t J = B.Mag.size(); J-- > 0;)
      Acc[I + J + 1] += (A.Mag[I] - '0') * (B.Mag[J] - '0');
  // The columns hold plain sums of products until this pass carries the tens from right to left.
  // For 15 × 2 they are 0, 2, 10 and become 0, 3, 0.
  for (size_t K = Acc.size(); K-- > 1;) {
    Acc[K - 1] += Acc[K] / 10;
    Acc[K] %= 10;
  }
  for (int V : Acc)
    R.Mag.push_back(static_cast<char>('0' + V));
  DecTrimLeading(R);
  return R;
}

// Rounds half away from zero to Scale fraction digits, or pads to them.
TDecNum DecRound(TDecNum D, int Scale)
{
  if (Scale < 0)
    Scale = 0;
  if (D.Scale <= Scale) {
    // Padding skips a zero, whose digits have to stay empty.
    D.Mag.append(D.Mag.empty() ? 0 : static_cast<size_t>(Scale - D.Scale), '0');
    D.Scale = Scale;
    return D;
  }
  const size_t Drop = static_cast<size_t>(D.Scale - Scale);
  bool Up = false;
  // The first dropped digit alone decides: 2.345 to two places drops 5 and goes up to 2.35, and
  // -2.345 goes to -2.35. With fewer digits than places to drop, that digit is an implied 0, so
  // 0.004 to one place becomes zero.
  if (D.Mag.size() >= Drop) {
    Up = D.Mag[D.Mag.size() - Drop] >= '5';
    D.Mag.resize(D.Mag.size() - Drop);
  } else {
    D.Mag.clear();
  }
  D.Scale = Scale;
  if (Up) {
    // One unit of the last kept place, with D's sign, so that adding it moves away from zero. D
    // has not been trimmed yet and still knows its sign when no digits are left: -0.05 to one
    // place gives -0.1.
    TDecNum One = DecOfInt(1, Scale);
    One.Mag = "1";
    One.Negative = D.Negative;
    D = DecAdd(D, One);
  }
  DecTrimLeading(D);
  return D;
}

// Whole part, ties to even as the other kinds round; false past Int64.
bool DecToInt64(const TDecNum& D, Int64& Out)
{
  std::string Whole = D.Mag.size() > static_cast<size_t>(D.Scale) ? D.Mag.substr(0, D.Mag.size() - D.Scale) : "";
  // The fraction is padded on the left when it has more places than digits, so 0.05 yields 05 and
  // its first digit is rightly 0.
  const std::string Frac = D.Mag.size() > static_cast<size_t>(D.Scale)
                               ? D.Mag.substr(D.Mag.size() - D.Scale)
                               : std::string(static_cast<size_t>(D.Scale) - D.Mag.size(), '0') + D.Mag;
  // The largest Int64 has 19 digits, so a longer whole part cannot fit. Up to 19 digits are
  // gathered in 128 bits and checked exactly after rounding.
  if (Whole.size() > 19)
    return false;
  unsigned __int128 M = 0;
  for (char C : Whole)
    M = M * 10 + static_cast<unsigned>(C - '0');
  if (!Frac.empty()) {
    // A nonzero digit after the 5 puts the fraction above one half: 2.5 goes to 2, 3.5 to 4 and
    // 2.51 to 3.
    const bool Above = Frac[0] > '5' || (Frac[0] == '5' && Frac.find_first_not_of('0', 1) != std::string::npos);
    const bool Half = Frac[0] == '5' && !Above;
    if (Above || (Half && M % 2 != 0))
      ++M;
  }
  // The negative side reaches one further than the positive. The result is then negated in
  // unsigned arithmetic so that the smallest Int64 comes out without overflow.
  const unsigned __int128 Limit = D.Negative ? (unsigned __int128)INT64_MAX + 1 : (unsigned __int128)INT64_MAX;
  if (M > Limit)
    return false;
  Out = D.Negative ? static_cast<Int64>(UInt64(0) - static_cast<UInt64>(M)) : static_cast<Int64>(M);
  return true;
}

double DecToDouble(const TDecNum& D)
{
  if (D.Mag.empty())
    return 0;
  // Writing whole digits with an exponent, -1.25 as -125e-2, lets strtod round once. It also keeps
  // a decimal point out of the text, so the C locale's separator does not matter.
  const std::string T = (D.Negative ? "-" : "") + D.Mag + "e-" + std::to_string(D.Scale);
  return std::strtod(T.c_str(), nullptr);
}

Variant MakeFMTBcd(const TDecNum& D, TVarType From);

// The result tells whether the text could be read, and Value what it means. After the two words, a
// number in the program's settings counts: "0" is False and "2" is True.
bool TextToBoolean(const String& S, bool& Value)
{
  const String T = S.trimmed();
  if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    Value = true;
    return true;
  }
  if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    Value = false;
    return true;
  }
  double D = 0;
  if (TryStrToFloat(S, D, FormatSettings)) {
    Value = D != 0;
    return true;
  }
  return false;
}

}  // namespace

// ---- Storage ----------------------------------------------------------------

Variant::Variant(const Variant& Other) : FInt(0)
{
  CopyFrom(Other);
}

Variant::Variant(Variant&& Other) noexcept : FInt(0)
{
  MoveFrom(Other);
}

Variant& Variant::operator=(const Variant& Other)
{
  if (this != &Other) {
    // The copy is made before the old value is released, because Other may live inside this
    // Variant's own array, as in V = V[0]. A copy that throws also leaves the target as it was.
    Variant Copy(Other);
    Release();
    MoveFrom(Copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& Other) noexcept
{
  if (this != &Other) {
    // MoveFrom constructs over the storage without destroying what is there, so the old value has
    // to go first.
    Release();
    MoveFrom(Other);
  }
  return *this;
}

Variant::Variant(const String& Value) : FType(varUString)
{
  new (&FStr) String(Value);
}

Variant::Variant(String&& Value) : FType(varUString)
{
  new (&FStr) String(std::move(Value));
}

Variant::Variant(const char* Utf8) : FType(varUString)
{
  new (&FStr) String(String::fromUtf8(Utf8));
}

Variant::Variant(const char16_t* Value) : FType(varUString)
{
  new (&FStr) String(String::fromUtf16(Value));
}

Variant::Variant(QChar Value) : FType(varUString)
{
  new (&FStr) String(Value);
}

// The bytes are kept as they come; AsString later reads them as UTF-8.
Variant::Variant(const AnsiString& Value) : FType(varString)
{
  new (&FAnsi) AnsiString(Value);
}

// A null pointer still makes a varUnknown value, not an empty one. VarIsClear is the test that
// treats both alike.
Variant::Variant(IInterfacePtr Value) : FType(varUnknown)
{
  new (&FIntf) IInterfacePtr(std::move(Value));
}

Variant Variant::FromBytes(const QByteArray& Bytes)
{
  auto Data = std::make_shared<TVarArrayData>();
  Data->ElemType = varByte;
  Data->Bytes = Bytes;
  Variant V;
  // The tag repeats the element kind held in Data. Release looks at the varArray bit, while
  // AsBytes matches the whole tag to take the bytes directly.
  V.FType = varArray | varByte;
  new (&V.FArray) std::shared_ptr<TVarArrayData>(std::move(Data));
  return V;
}

// Destroys the member that the tag names. CopyFrom and MoveFrom branch over the same owning kinds,
// so a new kind that owns memory has to be added to the three together.
void Variant::Release()
{
  if (FType & varArray)
    FArray.~shared_ptr();
  else if (FType == varUString || FType == varOleStr || FType == varFMTBcd)
    FStr.~QString();
  else if (FType == varString)
    FAnsi.~QByteArray();
  else if (FType == varUnknown)
    FIntf.~shared_ptr();
  // Resetting the tag makes a second Release harmless and leaves a valid empty value.
  FType = varEmpty;
  FInt = 0;
}

// Constructs into storage where nothing is live; a caller that holds a value must call Release
// first. An array is not duplicated: both Variants share the block until MutableArray splits them.
// An offset stamp is copied through FStamp, since it carries the zone besides the number.
void Variant::CopyFrom(const Variant& Other)
{
  if (Other.FType & varArray)
    new (&FArray) std::shared_ptr<TVarArrayData>(Other.FArray);
  else if (Other.FType == varUString || Other.FType == varOleStr || Other.FType == varFMTBcd)
    new (&FStr) String(Other.FStr);
  else if (Other.FType == varString)
    new (&FAnsi) AnsiString(Other.FAnsi);
  else if (Other.FType == varUnknown)
    new (&FIntf) IInterfacePtr(Other.FIntf);
  else if (Other.FType == varSQLTimeStampOffset)
    FStamp = Other.FStamp;
  else
    FUInt = Other.FUInt;
  FType = Other.FType;
}

void Variant::MoveFrom(Variant& Other) noexcept
{
  if (Other.FType & varArray)
    new (&FArray) std::shared_ptr<TVarArrayData>(std::move(Other.FArray));
  else if (Other.FType == varUString || Other.FType == varOleStr || Other.FType == varFMTBcd)
    new (&FStr) String(std::move(Other.FStr));
  else if (Other.FType == varString)
    new (&FAnsi) AnsiString(std::move(Other.FAnsi));
  else if (Other.FType == varUnknown)
    new (&FIntf) IInterfacePtr(std::move(Other.FIntf));
  else if (Other.FType == varSQLTimeStampOffset)
    FStamp = Other.FStamp;
  else
    FUInt = Other.FUInt;
  FType = Other.FType;
  // A moved-from member still needs its destructor, so Other is released and reads as Empty
  // afterwards.
  Other.Release();
}

TVarArrayData& Variant::MutableArray()
{
  if (!(FType & varArray))
    RaiseNotArray();
  // Without this split a write through one Variant would show in its copies. After B = A, the
  // assignment B[0] = 1 gives B a block of its own and leaves A as it was.
  if (FArray.use_count() > 1)
    FArray = std::make_shared<TVarArrayData>(*FArray);   // copy on write
  return *FArray;
}

// ---- Conversions ------------------------------------------------------------

// The value as an Int64, rounded to even from fractions; the range check
// against the target kind is the caller's.
static Int64 ToInt64For(const Variant& V, TVarType Target);

bool Variant::AsBoolean() const
{
  switch (FType) {
  case varEmpty: return false;
  case varBoolean: return FBool;
  case varSingle: return FSingle != 0;
  case varDouble:
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset: return FDouble != 0;
  case varCurrency: return FInt != 0;
  // A decimal zero has no digits, whatever its scale, so 0.00 is False.
  case varFMTBcd: return !DecOfText(FStr).Mag.empty();
  case varUString:
  case varOleStr:
  case varString: {
    bool B = false;
    if (TextToBoolean(AsString(), B))
      return B;
    RaiseCast(FType, varBoolean);
  }
  default:
    if (IsSignedKind(FType))
      return FInt != 0;
    if (IsUnsignedKind(FType))
      return FUInt != 0;
    RaiseCast(FType, varBoolean);
  }
}

static Int64 ToInt64For(const Variant& V, TVarType Target)
{
  const TVarType T = V.VType();
  switch (T) {
  case varEmpty: return 0;
  // True counts as -1 in numeric conversions, here as in AsDouble and AsCurrency.
  case varBoolean: return V.AsBoolean() ? -1 : 0;
  case varSingle:
  case varDouble:
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset: {
    const double D = std::nearbyint(V.AsDouble());
    // The test is written negated so that NaN fails it too. -2^63 is a valid Int64, while 2^63 is
    // the first double beyond the range and must be shut out before the cast.
    if (!(D >= -0x1p63 && D < 0x1p63))
      RaiseOverflow(T, Target);
    return static_cast<Int64>(D);
  }
  case varCurrency: return CurrencyToInt64(V.AsCurrency().Raw());
  case varFMTBcd: {
    Int64 I = 0;
    if (!DecToInt64(DecOfText(VarFMTBcdToInvariantStr(V)), I))
      RaiseOverflow(T, Target);
    return I;
  }
  case varUString:
  case varOleStr:
  case varString: {
    const String S = V.AsString();
    Int64 I = 0;
    // Whole numbers are read as integers first, because a double would lose the low digits of a
    // large one. Other numeric text is rounded like a double, so with a point as separator "2.5"
    // gives 2.
    if (TryStrToInt64(S, I))
      return I;
    double D = 0;
    if (TryStrToFloat(S, D, FormatSettings)) {
      D = std::nearbyint(D);
      if (!(D >= -0x1p63 && D < 0x1p63))
        RaiseOverflow(T, Target);
      return static_cast<Int64>(D);
    }
    RaiseCast(T, Target);
  }
  case varUInt64: {
    const UInt64 U = V.AsUInt64();
    if (U > static_cast<UInt64>(INT64_MAX))
      RaiseOverflow(T, Target);
    return static_cast<Int64>(U);
  }
  // AsInt64 answers these kinds from the stored value and does not come back here. varUInt64,
  // which AsInt64 does pass on to this function, has its own case above, so the two cannot call
  // each other endlessly.
  default:
    if (IsSignedKind(T) || IsUnsignedKind(T))
      return V.AsInt64();
    RaiseCast(T, Target);
  }
}

Integer Variant::AsInteger() const
{
  // Values of these three kinds lie within Integer, so they need no range check.
  if (FType == varInteger || FType == varSmallint || FType == varShortInt)
    return static_cast<Integer>(FInt);
  const Int64 I = ToInt64For(*this, varInteger);
  if (I < INT32_MIN || I > INT32_MAX)
    RaiseOverflow(FType, varInteger);
  return static_cast<Integer>(I);
}

Int64 Variant::AsInt64() const
{
  if (IsSignedKind(FType))
    return FInt;
  if (IsUnsignedKind(FType) && FType != varUInt64)
    return static_cast<Int64>(FUInt);
  return ToInt64For(*this, varInt64);
}

UInt64 Variant::AsUInt64() const
{
  if (IsUnsignedKind(FType))
    return FUInt;
  // Handled here because ToInt64For would refuse doubles from 2^63 up to 2^64, which a UInt64 can
  // hold.
  if (FType == varSingle || FType == varDouble || FType == varDate) {
    const double D = std::nearbyint(AsDouble());
    if (!(D >= 0 && D < 0x1p64))
      RaiseOverflow(FType, varUInt64);
    return static_cast<UInt64>(D);
  }
  const Int64 I = ToInt64For(*this, varUInt64);
  // True arrives as -1 and is let through, which sets every bit: 18446744073709551615. Other
  // negative values are an overflow.
  if (I < 0 && FType != varBoolean)
    RaiseOverflow(FType, varUInt64);
  return static_cast<UInt64>(I);
}

double Variant::AsDouble() const
{
  switch (FType) {
  case varEmpty: return 0;
  case varBoolean: return FBool ? -1 : 0;
  case varSingle: return FSingle;
  // An offset stamp is read through FDouble as well, so its date must stay the first member of the
  // stamp payload. The zone plays no part in the number.
  case varDouble:
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset: return FDouble;
  case varCurrency: return static_cast<double>(FInt) / Currency::Scale;
  case varFMTBcd: return DecToDouble(DecOfText(FStr));
  case varUString:
  case varOleStr:
  case varString: {
    double D = 0;
    if (TryStrToFloat(AsString(), D, FormatSettings))
      return D;
    RaiseCast(FType, varDouble);
  }
  default:
    if (IsSignedKind(FType))
      return static_cast<double>(FInt);
    if (IsUnsignedKind(FType))
      return static_cast<double>(FUInt);
    RaiseCast(FType, varDouble);
  }
}

Currency Variant::AsCurrency() const
{
  switch (FType) {
  case varCurrency: return Currency::FromRaw(FInt);
  case varEmpty: return Currency();
  case varBoolean: return Currency(FBool ? -1 : 0);
  case varSingle:
  case varDouble:
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset:
    // Currency reports a value it cannot hold as a math error; callers here get the conversion
    // error with both kinds instead.
    try {
      return Currency(AsDouble());
    } catch (const EMathError&) {
      RaiseOverflow(FType, varCurrency);
    }
  case varFMTBcd: {
    // Rounded to four places, the digits are the raw currency value once the scale is taken as 0:
    // 1.23456 becomes 1.2346 and then raw 12346.
    TDecNum D = DecRound(DecOfText(FStr), 4);
    D.Scale = 0;
    Int64 Raw = 0;
    if (!DecToInt64(D, Raw))
      RaiseOverflow(FType, varCurrency);
    return Currency::FromRaw(Raw);
  }
  case varUString:
  case varOleStr:
  case varString: {
    Currency C;
    if (TryStrToCurr(AsString(), C, FormatSettings))
      return C;
    RaiseCast(FType, varCurrency);
  }
  default:
    if (IsSignedKind(FType) || IsUnsignedKind(FType)) {
      const Int64 I = AsInt64();
      // The limit is tested before the value is multiplied by Scale, where it could overflow.
      if (I > INT64_MAX / Currency::Scale || I < INT64_MIN / Currency::Scale)
        RaiseOverflow(FType, varCurrency);
      return Currency(I);
    }
    RaiseCast(FType, varCurrency);
  }
}

TDateTime Variant::AsDateTime() const
{
  switch (FType) {
  case varDate: return TDateTime(FDouble);
  case varUString:
  case varOleStr:
  case varString: {
    TDateTime D;
    if (TryStrToDateTime(AsString(), D, FormatSettings))
      return D;
    RaiseCast(FType, varDate);
  }
  // Refused here so that the error names varDate as the target; passed on to AsDouble, these kinds
  // would be refused with varDouble. The array test below has the same effect.
  case varNull:
  case varUnknown:
  case varDispatch:
  case varError:
    RaiseCast(FType, varDate);
  default:
    if (FType & varArray)
      RaiseCast(FType, varDate);
    return TDateTime(AsDouble());
  }
}

String Variant::AsString() const
{
  switch (FType) {
  case varUString:
  case varOleStr: return FStr;
  case varString: return String::fromUtf8(FAnsi);
  case varEmpty: return String();
  case varBoolean: return BoolToStr(FBool, true);
  case varSingle: return FloatToStr(FSingle);
  case varDouble: return FloatToStr(FDouble);
  case varDate:
  case varSQLTimeStamp: return DateTimeToStr(TDateTime(FDouble));
  case varSQLTimeStampOffset: {
    // Both zone parts carry the sign, so it is taken from the total: hour 0 with minute -30 would
    // otherwise lose its minus. -3 and -30 print as " -03:30".
    const int Minutes = FStamp.ZoneHour * 60 + FStamp.ZoneMinute;
    return DateTimeToStr(TDateTime(FStamp.DateTime)) + (Minutes < 0 ? QStringLiteral(" -") : QStringLiteral(" +"))
         + QStringLiteral("%1:%2")
               .arg(ArgText(std::abs(int(FStamp.ZoneHour)), 2, 10, QLatin1Char('0')),
                    ArgText(std::abs(int(FStamp.ZoneMinute)), 2, 10, QLatin1Char('0')));
  }
  case varCurrency: return CurrToStr(Currency::FromRaw(FInt));
  case varFMTBcd: {
    // Shown as a Double is: no trailing fraction zeros, the program's separator.
    String S = FStr;
    // The test for a point protects whole numbers: 100 keeps its zeros, while 1.50 becomes 1.5 and
    // 2.00 becomes 2. The separator is replaced last, since the trimming looks for a point.
    if (S.contains(u'.')) {
      while (S.endsWith(u'0'))
        S.chop(1);
      if (S.endsWith(u'.'))
        S.chop(1);
      S.replace(u'.', FormatSettings.DecimalSeparator);
    }
    return S;
  }
  default:
    if (IsSignedKind(FType))
      return String::number(FInt);
    if (IsUnsignedKind(FType))
      return String::number(FUInt);
    RaiseCast(FType, varUString);
  }
}

AnsiString Variant::AsAnsiString() const
{
  if (FType == varString)
    return FAnsi;
  // AsString would refuse Null too, but with varUString as the target kind.
  if (FType == varNull)
    RaiseCast(varNull, varString);
  return AsString().toUtf8();
}

IInterfacePtr Variant::AsInterface() const
{
  if (FType == varUnknown)
    return FIntf;
  if (FType == varEmpty)
    return nullptr;
  RaiseCast(FType, varUnknown);
}

QByteArray Variant::AsBytes() const
{
  if (FType == (varArray | varByte))
    return FArray->Bytes;
  if (FType == varString)
    return FAnsi;
  if (FType & varArray) {
    QByteArray Result;
    Result.reserve(FArray->Count());
    // Elements are converted to Integer and cut to their low eight bits, so 300 is stored as 44.
    // An element that does not convert raises its own error.
    for (const Variant& Item : FArray->Items)
      Result.append(static_cast<char>(static_cast<Byte>(Item.AsInteger())));
    return Result;
  }
  RaiseCast(FType, varArray | varByte);
}

// ---- Arrays -----------------------------------------------------------------

Variant Variant::GetElement(int Index) const
{
  if (!(FType & varArray))
    RaiseNotArray();
  const int I = Index - FArray->Low;
  if (I < 0 || I >= FArray->Count())
    RaiseBadIndex();
  // A byte array holds no Variants, so one is built for the result. Elements of other arrays are
  // returned as copies; changing the result does not change the array.
  if (FArray->ElemType == varByte)
    return Variant(static_cast<Byte>(FArray->Bytes[I]));
  return FArray->Items[static_cast<size_t>(I)];
}

// Returns the element itself, so the block is split from other holders even if the caller only
// reads. What is assigned through the reference is stored as given, without the conversion to the
// element kind that PutElement makes.
Variant& Variant::operator[](int Index)
{
  TVarArrayData& Data = MutableArray();
  // There is no Variant inside a byte array to refer to; such elements are written with
  // PutElement.
  if (Data.ElemType == varByte)
    RaiseInvalidOp();
  const int I = Index - Data.Low;
  if (I < 0 || I >= Data.Count())
    RaiseBadIndex();
  return Data.Items[static_cast<size_t>(I)];
}

void Variant::PutElement(int Index, const Variant& Value)
{
  TVarArrayData& Data = MutableArray();
  const int I = Index - Data.Low;
  if (I < 0 || I >= Data.Count())
    RaiseBadIndex();
  // Bytes keep the low eight bits of the Integer value. In other typed arrays the value is
  // converted first, and a failed conversion leaves the old element in place.
  if (Data.ElemType == varByte)
    Data.Bytes[I] = static_cast<char>(static_cast<Byte>(Value.AsInteger()));
  else if (Data.ElemType == varVariant)
    Data.Items[static_cast<size_t>(I)] = Value;
  else
    Data.Items[static_cast<size_t>(I)] = VarAsType(Value, Data.ElemType);
}

// The free functions' door to the array storage.
struct TVarAccess {
  static Variant MakeArray(std::shared_ptr<TVarArrayData> Data)
  {
    Variant V;
    V.FType = varArray | Data->ElemType;
    new (&V.FArray) std::shared_ptr<TVarArrayData>(std::move(Data));
    return V;
  }
  static const TVarArrayData& Array(const Variant& V)
  {
    if (!(V.FType & varArray))
      RaiseNotArray();
    return *V.FArray;
  }
  static TVarArrayData& MutableArray(Variant& V) { return V.MutableArray(); }
  // This and the other plain readers do not look at the tag, so the caller must already know the
  // kind; reading a member that is not live is undefined.
  static const String& Str(const Variant& V) { return V.FStr; }
  static const AnsiString& Ansi(const Variant& V) { return V.FAnsi; }
  static Int64 Int(const Variant& V) { return V.FInt; }
  static UInt64 UInt(const Variant& V) { return V.FUInt; }
  // Fit only for kinds that use the same storage member, such as varUString and varOleStr. Release
  // goes by the new tag and would otherwise destroy the wrong member.
  static void SetType(Variant& V, TVarType T) { V.FType = T; }
  static Variant MakeStamp(TDateTime DateTime)
  {
    Variant V(DateTime);
    V.FType = varSQLTimeStamp;
    return V;
  }
  static Variant MakeStampOffset(TDateTime DateTime, int ZoneHour, int ZoneMinute)
  {
    Variant V;
    V.FStamp = {DateTime.Val, std::int16_t(ZoneHour), std::int16_t(ZoneMinute)};
    V.FType = varSQLTimeStampOffset;
    return V;
  }
  static const Variant::TStampPayload& Stamp(const Variant& V) { return V.FStamp; }
  // Text must be in the form DecText writes, because DecOfText later ignores whether its scan
  // succeeded.
  static Variant MakeDecimal(String Text)
  {
    Variant V;
    new (&V.FStr) String(std::move(Text));
    V.FType = varFMTBcd;
    return V;
  }
};

// ---- Exact decimal values ---------------------------------------------------

namespace {

Variant MakeFMTBcd(const TDecNum& D, TVarType From)
{
  // Works on a copy because fitting may drop trailing fraction zeros. From serves just to name the
  // source kind in the overflow error.
  TDecNum Fit = D;
  if (!DecFit(Fit))
    RaiseDecOverflow(From);
  return TVarAccess::MakeDecimal(DecText(Fit));
}

// Any number, or a text in the program's settings, as a decimal.
TDecNum DecOfVariant(const Variant& V)
{
  const TVarType T = V.VType();
  switch (T) {
  case varFMTBcd: return DecOfText(TVarAccess::Str(V));
  case varEmpty: return TDecNum();
  case varBoolean: return DecOfInt(V.AsBoolean() ? -1 : 0);
  // A currency's raw value is its digits with four decimals: 1.5 is raw 15000 and becomes 1.5000.
  case varCurrency: return DecOfInt(V.AsCurrency().Raw(), 4);
  case varSingle:
  case varDouble:
  case varDate: {
    TDecNum D;
    if (!DecOfDouble(V.AsDouble(), D))
      RaiseDecOverflow(T);
    return D;
  }
  case varUString:
  case varOleStr:
  case varString: {
    TDecNum D;
    // Too many digits and text that is no number raise different errors, so a caller can tell them
    // apart by kind.
    switch (DecScan(V.AsString(), FormatSettings.DecimalSeparator, D)) {
    case 1: return D;
    case 2: RaiseDecOverflow(T);
    default: RaiseCast(T, varFMTBcd);
    }
  }
  default:
    if (IsSignedKind(T))
      return DecOfInt(TVarAccess::Int(V));
    if (IsUnsignedKind(T))
      return DecOfUInt(TVarAccess::UInt(V), false, 0);
    RaiseCast(T, varFMTBcd);
  }
}

}  // namespace

Variant VarSQLTimeStampCreate(TDateTime DateTime)
{
  return TVarAccess::MakeStamp(DateTime);
}

Variant VarSQLTimeStampOffsetCreate(TDateTime DateTime, int ZoneHour, int ZoneMinute)
{
  return TVarAccess::MakeStampOffset(DateTime, ZoneHour, ZoneMinute);
}

bool VarIsSQLTimeStamp(const Variant& V)
{
  return V.VType() == varSQLTimeStamp || V.VType() == varSQLTimeStampOffset;
}

void VarSQLTimeStampOffsetZone(const Variant& V, int& ZoneHour, int& ZoneMinute)
{
  ZoneHour = ZoneMinute = 0;
  if (V.VType() == varSQLTimeStampOffset) {
    ZoneHour = TVarAccess::Stamp(V).ZoneHour;
    ZoneMinute = TVarAccess::Stamp(V).ZoneMinute;
  }
}

// The text is read with a point whatever the program's settings are.
Variant VarFMTBcdCreate(const String& DecimalText)
{
  Variant V;
  if (!TryStrToFMTBcdVar(DecimalText, u'.', V))
    RaiseCast(varUString, varFMTBcd);
  return V;
}

// Returns false for text that is no number and leaves Value alone, but a number with too many
// digits raises an overflow.
bool TryStrToFMTBcdVar(const String& Text, QChar DecimalSeparator, Variant& Value)
{
  TDecNum D;
  switch (DecScan(Text, DecimalSeparator, D)) {
  case 1:
    Value = TVarAccess::MakeDecimal(DecText(D));
    return true;
  case 2: RaiseDecOverflow(varUString);
  default: return false;
  }
}

String VarFMTBcdToInvariantStr(const Variant& V)
{
  if (V.VType() == varFMTBcd)
    return TVarAccess::Str(V);
  // Str returns a reference into the temporary decimal; it is copied into the result before that
  // temporary is destroyed at the end of the statement.
  return TVarAccess::Str(MakeFMTBcd(DecOfVariant(V), V.VType()));
}

Variant VarFMTBcdRound(const Variant& V, int Scale)
{
  // A tie goes away from zero here, whereas the integer conversions round a tie to even: 2.5
  // becomes 3 in this function and 2 in AsInteger.
  return MakeFMTBcd(DecRound(DecOfVariant(V), Scale), V.VType());
}

int VarFMTBcdIntegerDigits(const Variant& V)
{
  return DecIntDigits(DecOfVariant(V));
}

bool VarIsFMTBcd(const Variant& V)
{
  return V.VType() == varFMTBcd;
}

Variant VarArrayCreate(std::initializer_list<int> Bounds, TVarType AVarType)
{
  // Bounds is one pair of low and high, so arrays have a single dimension.
  if (Bounds.size() != 2)
    throw EVariantKindError(QStringLiteral("Error creating variant or safe array"), EVariantKindError::vekCreate);
  const int Low = *Bounds.begin();
  const int High = *(Bounds.begin() + 1);
  TVarType Elem = AVarType & varTypeMask;
  if (Elem == varEmpty)
    Elem = varVariant;
  // High may be Low - 1, which makes an array without elements. Kinds above varUInt64 are refused
  // unless they are strings, so decimals and stamps cannot be an element kind; they can still be
  // put into an array of varVariant.
  if (High < Low - 1 || Elem == varNull || Elem == varUnknown || Elem == varDispatch
      || Elem == varError || (Elem > varUInt64 && !IsStringKind(Elem)))
    throw EVariantKindError(QStringLiteral("Error creating variant or safe array"), EVariantKindError::vekCreate);
  const int Count = High - Low + 1;
  auto Data = std::make_shared<TVarArrayData>();
  Data->ElemType = Elem;
  Data->Low = Low;
  if (Elem == varByte) {
    Data->Bytes = QByteArray(Count, '\0');
  } else {
    // New elements start as a zero, False or empty text of the element kind, and as Empty in an
    // array of varVariant.
    Variant Prototype;
    if (Elem == varBoolean)
      Prototype = false;
    else if (Elem != varVariant)
      Prototype = VarAsType(IsStringKind(Elem) ? Variant(String()) : Variant(0), Elem);
    Data->Items.assign(static_cast<size_t>(Count), Prototype);
  }
  return TVarAccess::MakeArray(std::move(Data));
}

Variant VarArrayOf(std::initializer_list<Variant> Values)
{
  auto Data = std::make_shared<TVarArrayData>();
  Data->Items.assign(Values.begin(), Values.end());
  return TVarAccess::MakeArray(std::move(Data));
}

Variant VarArrayOf(const std::vector<Variant>& Values)
{
  auto Data = std::make_shared<TVarArrayData>();
  Data->Items = Values;
  return TVarAccess::MakeArray(std::move(Data));
}

bool VarIsArray(const Variant& V)
{
  return V.IsArray();
}

int VarArrayDimCount(const Variant& V)
{
  return V.IsArray() ? 1 : 0;
}

int VarArrayLowBound(const Variant& V, int Dim)
{
  const TVarArrayData& Data = TVarAccess::Array(V);
  if (Dim != 1)
    RaiseBadIndex();
  return Data.Low;
}

int VarArrayHighBound(const Variant& V, int Dim)
{
  const TVarArrayData& Data = TVarAccess::Array(V);
  if (Dim != 1)
    RaiseBadIndex();
  // For an array without elements this is one below the low bound, so a loop from low to high does
  // not run.
  return Data.Low + Data.Count() - 1;
}

// Elements up to the new bound are kept. A shared block is split first, so copies of A keep their
// size.
void VarArrayRedim(Variant& A, int HighBound)
{
  TVarArrayData& Data = TVarAccess::MutableArray(A);
  const int Count = HighBound - Data.Low + 1;
  if (Count < 0)
    throw EVariantKindError(QStringLiteral("Variant array bounds error"), EVariantKindError::vekBadIndex);
  if (Data.ElemType == varByte) {
    Data.Bytes.resize(Count, '\0');
    return;
  }
  Variant Prototype;
  // The filler matters just when the array grows; it is then the same initial value that
  // VarArrayCreate gives.
  if (Data.ElemType != varVariant && Count > Data.Count())
    Prototype = VarAsType(IsStringKind(Data.ElemType) ? Variant(String()) : Variant(0), Data.ElemType);
  Data.Items.resize(static_cast<size_t>(Count), Prototype);
}

// ---- Kinds ------------------------------------------------------------------

TVarType VarType(const Variant& V)
{
  return V.VType();
}

bool VarIsType(const Variant& V, TVarType AVarType)
{
  return V.VType() == AVarType;
}

bool VarIsNull(const Variant& V)
{
  return V.IsNull();
}

bool VarIsEmpty(const Variant& V)
{
  return V.IsEmpty();
}

bool VarIsClear(const Variant& V)
{
  return V.IsEmpty() || (V.VType() == varUnknown && !V.AsInterface());
}

bool VarIsStr(const Variant& V)
{
  return IsStringKind(V.VType());
}

bool VarIsOrdinal(const Variant& V)
{
  const TVarType T = V.VType();
  return IsSignedKind(T) || IsUnsignedKind(T) || T == varBoolean;
}

bool VarIsFloat(const Variant& V)
{
  const TVarType T = V.VType();
  return IsFloatKind(T) || T == varCurrency || T == varFMTBcd;
}

bool VarIsNumeric(const Variant& V)
{
  return VarIsOrdinal(V) || VarIsFloat(V);
}

String VarTypeAsText(TVarType AVarType)
{
  // The position in the table is the kind's number, so the order of the names must follow the kind
  // codes.
  static const char* const Names[] = {
      "Empty",   "Null",     "Smallint", "Integer", "Single",  "Double",   "Currency", "Date",
      "OleStr",  "Dispatch", "Error",    "Boolean", "Variant", "Unknown",  "Decimal",  "$000F",
      "ShortInt", "Byte",    "Word",     "LongWord", "Int64",  "UInt64"};
  const TVarType Base = AVarType & varTypeMask;
  String Name;
  if (Base < std::size(Names))
    Name = QLatin1String(Names[Base]);
  else if (Base == varString)
    Name = QStringLiteral("String");
  else if (Base == varUString)
    Name = QStringLiteral("UnicodeString");
  else if (Base == varFMTBcd)
    Name = QStringLiteral("FMTBcd");
  else if (Base == varSQLTimeStamp)
    Name = QStringLiteral("SQLTimeStamp");
  else if (Base == varSQLTimeStampOffset)
    Name = QStringLiteral("SQLTimeStampOffset");
  else
    Name = QStringLiteral("$%1").arg(Base, 4, 16, QLatin1Char('0')).toUpper();
  // Array is put on first and Ref before it, so a tag with both bits reads "Ref Array Byte".
  if (AVarType & varArray)
    Name = QStringLiteral("Array ") + Name;
  if (AVarType & varByRef)
    Name = QStringLiteral("Ref ") + Name;
  return Name;
}

void VarClear(Variant& V)
{
  V = Variant();
}

// ---- Conversion functions ---------------------------------------------------

String VarToStr(const Variant& V)
{
  if (V.IsNull())
    return String();
  return V.AsString();
}

String VarToStrDef(const Variant& V, const String& ADefault)
{
  // The default replaces Null alone; Empty still gives an empty string.
  if (V.IsNull())
    return ADefault;
  return V.AsString();
}

TDateTime VarToDateTime(const Variant& V)
{
  return V.AsDateTime();
}

Variant VarFromDateTime(TDateTime DateTime)
{
  return Variant(DateTime);
}

Variant VarAsType(const Variant& V, TVarType AVarType)
{
  const TVarType From = V.VType();
  if (From == AVarType)
    return V;
  if (AVarType & varArray) {
    // An array passes as an array of varVariant unchanged, whatever its element kind; other
    // conversions between array kinds are refused.
    if ((From & varArray) && (AVarType & varTypeMask) == varVariant)
      return V;
    RaiseCast(From, AVarType);
  }
  if (From == varNull) {
    // Null has no value in another kind. It passes as varVariant, and as varNull through the test
    // for equal kinds above.
    if (AVarType == varVariant)
      return V;
    RaiseCast(From, AVarType);
  }
  // The range is tested after rounding: 255.5 rounds to the even 256 and is an overflow for a
  // Byte, while 254.5 gives 254.
  auto CheckedInt = [&](Int64 Lo, Int64 Hi) {
    const Int64 I = ToInt64For(V, AVarType);
    if (I < Lo || I > Hi)
      RaiseOverflow(From, AVarType);
    return I;
  };
  switch (AVarType) {
  case varEmpty: return Variant();
  case varVariant: return V;
  case varBoolean: return Variant(V.AsBoolean());
  case varShortInt: return Variant(static_cast<ShortInt>(CheckedInt(INT8_MIN, INT8_MAX)));
  case varByte: return Variant(static_cast<Byte>(CheckedInt(0, UINT8_MAX)));
  case varSmallint: return Variant(static_cast<SmallInt>(CheckedInt(INT16_MIN, INT16_MAX)));
  case varWord: return Variant(static_cast<Word>(CheckedInt(0, UINT16_MAX)));
  case varInteger: return Variant(V.AsInteger());
  case varLongWord: return Variant(static_cast<LongWord>(CheckedInt(0, UINT32_MAX)));
  case varInt64: return Variant(V.AsInt64());
  case varUInt64: return Variant(V.AsUInt64());
  case varSingle: return Variant(static_cast<float>(V.AsDouble()));
  case varDouble: return Variant(V.AsDouble());
  case varCurrency: return Variant(V.AsCurrency());
  case varDate: return Variant(V.AsDateTime());
  case varUString: return Variant(V.AsString());
  case varOleStr: {
    Variant R(V.AsString());
    // Both string kinds live in FStr, so changing the tag of the new value is enough.
    TVarAccess::SetType(R, varOleStr);
    return R;
  }
  case varString: return Variant(V.AsAnsiString());
  case varUnknown: return Variant(V.AsInterface());
  case varFMTBcd: return MakeFMTBcd(DecOfVariant(V), From);
  case varSQLTimeStamp: return TVarAccess::MakeStamp(V.AsDateTime());
  case varSQLTimeStampOffset: return TVarAccess::MakeStampOffset(V.AsDateTime(), 0, 0);
  default: RaiseCast(From, AVarType);
  }
}

// ---- Comparison -------------------------------------------------------------

namespace {

// Groups the type codes by how they compare and calculate. Other gathers arrays, interfaces and
// the remaining codes; arithmetic refuses it, and a comparison accepts it just for two interfaces.
enum class TKind { Empty, Null, Boolean, Signed, Unsigned, Float, Currency, Date, Str, Decimal, Other };

TKind ClassOf(TVarType T)
{
  if (T & varArray)
    return TKind::Other;
  switch (T) {
  case varEmpty: return TKind::Empty;
  case varNull: return TKind::Null;
  case varBoolean: return TKind::Boolean;
  case varSingle:
  case varDouble: return TKind::Float;
  case varCurrency: return TKind::Currency;
  case varDate:
  case varSQLTimeStamp:
  case varSQLTimeStampOffset: return TKind::Date;
  case varFMTBcd: return TKind::Decimal;
  default:
    if (IsSignedKind(T))
      return TKind::Signed;
    if (IsUnsignedKind(T))
      return TKind::Unsigned;
    if (IsStringKind(T))
      return TKind::Str;
    return TKind::Other;
  }
}

template <class T>
int Sign3(T A, T B)
{
  return A < B ? -1 : B < A ? 1 : 0;
}

int CompareText16(const String& A, const String& B)
{
  if (A == B)
    return 0;
  const int R = AnsiCompareStr(A, B);
  // Distinct texts that the collation calls equal still need an order
  // (sorting, lookups), so fall back on the units.
  return R != 0 ? R : (A < B ? -1 : 1);
}

bool IsIntegral(TKind C) { return C == TKind::Signed || C == TKind::Unsigned || C == TKind::Boolean; }

// Compares two values that are neither Null nor arrays.
int CompareValues(const Variant& A, const Variant& B)
{
  const TKind CA = ClassOf(A.VType());
  const TKind CB = ClassOf(B.VType());
  if (A.VType() == varSQLTimeStampOffset && B.VType() == varSQLTimeStampOffset) {
    // In whole milliseconds: a stamp holds no finer part, and doubles of
    // equal instants taken in two zones need not be equal.
    auto Instant = [](const Variant& V) {
      const auto& P = TVarAccess::Stamp(V);
      // Local time minus the zone's offset gives the common instant, so 12:00 at +02:00 equals
      // 10:00 at +00:00.
      return std::llround(P.DateTime * 86400000.0) - Int64(P.ZoneHour * 60 + P.ZoneMinute) * 60000;
    };
    return Sign3(Instant(A), Instant(B));
  }
  if (CA == TKind::Other || CB == TKind::Other) {
    // Interfaces are equal when they point to the same object; the order between different ones is
    // merely that of their addresses.
    if (A.VType() == varUnknown && B.VType() == varUnknown)
      return A.AsInterface() == B.AsInterface() ? 0 : Sign3(A.AsInterface().get(), B.AsInterface().get());
    RaiseInvalidOp();
  }
  if (CA == TKind::Str && CB == TKind::Str) {
    if (A.VType() == varString && B.VType() == varString && TVarAccess::Ansi(A) == TVarAccess::Ansi(B))
      return 0;
    return CompareText16(A.AsString(), B.AsString());
  }
  if (CA == TKind::Empty && CB == TKind::Empty)
    return 0;
  // Empty equals an empty text and sorts before a longer one. Against numbers it counts as 0.
  if (CA == TKind::Empty && CB == TKind::Str)
    return B.AsString().isEmpty() ? 0 : -1;
  if (CA == TKind::Str && CB == TKind::Empty)
    return A.AsString().isEmpty() ? 0 : 1;
  if (CA == TKind::Boolean && CB == TKind::Boolean)
    return Sign3(A.AsBoolean(), B.AsBoolean());
  if ((CA == TKind::Str && CB == TKind::Boolean) || (CA == TKind::Boolean && CB == TKind::Str))
    return Sign3(A.AsBoolean(), B.AsBoolean());
  // The text is read as a date in the program's settings, and one that is no date raises the
  // conversion error.
  if ((CA == TKind::Str && CB == TKind::Date) || (CA == TKind::Date && CB == TKind::Str))
    return Sign3(A.AsDateTime().Val, B.AsDateTime().Val);
  if (CA == TKind::Signed && CB == TKind::Signed)
    return Sign3(TVarAccess::Int(A), TVarAccess::Int(B));
  if (CA == TKind::Unsigned && CB == TKind::Unsigned)
    return Sign3(TVarAccess::UInt(A), TVarAccess::UInt(B));
  if ((IsIntegral(CA) || CA == TKind::Empty) && (IsIntegral(CB) || CB == TKind::Empty)) {
    // 128 bits hold both Int64 and UInt64, so -1 stays below 18446744073709551615 instead of being
    // taken for the same bits. Boolean enters as -1 or 0.
    auto Wide = [](const Variant& V, TKind C) -> __int128 {
      if (C == TKind::Unsigned)
        return TVarAccess::UInt(V);
      if (C == TKind::Empty)
        return 0;
      return V.AsInt64();
    };
    return Sign3(Wide(A, CA), Wide(B, CB));
  }
  // The server's order: NaN equals NaN and stands above every number,
  // infinities included.
  const bool NanA = CA == TKind::Float && std::isnan(A.AsDouble());
  const bool NanB = CB == TKind::Float && std::isnan(B.AsDouble());
  if ((NanA || NanB) && CA != TKind::Date && CB != TKind::Date && CA != TKind::Str && CB != TKind::Str)
    return NanA == NanB ? 0 : NanA ? 1 : -1;
  if ((CA == TKind::Decimal || CB == TKind::Decimal) && CA != TKind::Date && CB != TKind::Date) {
    // Exact against every number; a Double by the shortest digits that
    // read back as it, so 0.1 equals the decimal 0.1.
    if (CA == TKind::Float && !std::isfinite(A.AsDouble()))
      return A.AsDouble() < 0 ? -1 : 1;
    // NaN was settled above, so an infinity is what remains here; it has no digits for the exact
    // comparison.
    if (CB == TKind::Float && !std::isfinite(B.AsDouble()))
      return B.AsDouble() < 0 ? 1 : -1;
    const auto Exact = [](const Variant& V, TKind C) {
      return C == TKind::Float ? DecOfDoubleAnySize(V.AsDouble()) : DecOfVariant(V);
    };
    return DecCompare(Exact(A, CA), Exact(B, CB));
  }
  const bool CurA = CA == TKind::Currency || IsIntegral(CA) || CA == TKind::Empty;
  const bool CurB = CB == TKind::Currency || IsIntegral(CB) || CB == TKind::Empty;
  if (CurA && CurB) {
    // Amounts and integers meet in raw currency units, so 1.5 against 1 is 15000 against 10000. A
    // large UInt64 times Scale needs more than 64 bits.
    auto Raw = [](const Variant& V, TKind C) -> __int128 {
      if (C == TKind::Currency)
        return V.AsCurrency().Raw();
      if (C == TKind::Unsigned)
        return static_cast<__int128>(TVarAccess::UInt(V)) * Currency::Scale;
      if (C == TKind::Empty)
        return 0;
      return static_cast<__int128>(V.AsInt64()) * Currency::Scale;
    };
    return Sign3(Raw(A, CA), Raw(B, CB));
  }
  // What is left has a Float or a Date on one side, or a text beside a number, and is compared as
  // doubles. Text that is no number raises the conversion error.
  const double DA = A.AsDouble();
  const double DB = B.AsDouble();
  return Sign3(DA, DB);
}

}  // namespace

bool operator==(const Variant& A, const Variant& B)
{
  // Null equals Null and nothing else. As this comes before the array test, an array may be
  // compared with Null without an error.
  if (A.IsNull() || B.IsNull())
    return A.IsNull() && B.IsNull();
  if (A.IsArray() || B.IsArray())
    RaiseInvalidOp();
  return CompareValues(A, B) == 0;
}

bool operator<(const Variant& A, const Variant& B)
{
  // Null sorts before everything else, which gives lists with Nulls a fixed order.
  if (A.IsNull())
    return !B.IsNull();
  if (B.IsNull())
    return false;
  if (A.IsArray() || B.IsArray())
    RaiseInvalidOp();
  return CompareValues(A, B) < 0;
}

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B)
{
  // Stricter than operator==: Empty equals nothing but Empty here, whereas == finds it equal to 0
  // and to an empty text.
  if (A.IsEmpty())
    return B.IsEmpty() ? vrEqual : vrNotEqual;
  if (A.IsNull())
    return B.IsNull() ? vrEqual : vrNotEqual;
  if (B.IsEmpty() || B.IsNull())
    return vrNotEqual;
  if (A.IsArray() || B.IsArray())
    RaiseInvalidOp();
  const int R = CompareValues(A, B);
  return R == 0 ? vrEqual : R < 0 ? vrLessThan : vrGreaterThan;
}

bool VarSameValue(const Variant& A, const Variant& B)
{
  return VarCompareValue(A, B) == vrEqual;
}

bool VarEquals(const Variant& A, const Variant& B)
{
  // Values that cannot be compared, such as the text "abc" and the number 1, count as different
  // instead of raising.
  try {
    return A == B;
  } catch (const Exception&) {
    return false;
  }
}

// ---- Arithmetic -------------------------------------------------------------

namespace {

enum class TOp { Add, Sub, Mul, Div, Mod };

[[noreturn]] void RaiseZeroDivide(bool Float)
{
  if (Float)
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
  throw EZeroDivide(QStringLiteral("Division by zero"));
}

double FloatOp(double A, double B, TOp Op)
{
  switch (Op) {
  case TOp::Add: return A + B;
  case TOp::Sub: return A - B;
  case TOp::Mul: return A * B;
  case TOp::Div:
    // Tested by hand because a floating point division would return an infinity or NaN instead of
    // raising.
    if (B == 0)
      RaiseZeroDivide(true);
    return A / B;
  case TOp::Mod: break;
  }
  return 0;
}

Variant ModOp(const Variant& A, const Variant& B)
{
  // Both operands are rounded to whole numbers first, so 7.6 mod 3 is 8 mod 3 = 2.
  const Int64 X = A.AsInt64();
  const Int64 Y = B.AsInt64();
  if (Y == 0)
    RaiseZeroDivide(false);
  // The remainder is 0 in any case, and dividing the smallest Int64 by -1 would overflow.
  if (Y == -1)
    return Variant(static_cast<Integer>(0));
  // The remainder takes the sign of the left operand: -7 mod 3 is -1.
  const Int64 R = X % Y;
  if (IsSmallIntegerKind(A.VType()) && IsSmallIntegerKind(B.VType()))
    return Variant(static_cast<Integer>(R));
  return Variant(R);
}

Variant Arith(const Variant& A, const Variant& B, TOp Op)
{
  if (A.IsArray() || B.IsArray())
    RaiseInvalidOp();
  // Null on either side makes the result Null, even for a division by zero; arrays have been
  // refused before this.
  if (A.IsNull() || B.IsNull())
    return Null;
  TKind CA = ClassOf(A.VType());
  TKind CB = ClassOf(B.VType());
  if (CA == TKind::Other || CB == TKind::Other)
    RaiseInvalidOp();
  // Two texts are joined, with Empty as an empty text: "2" + "3" is "23", while "2" + 3 is the
  // number 5. Two varString values are joined as bytes and stay varString.
  if (Op == TOp::Add && (CA == TKind::Str || CA == TKind::Empty) && (CB == TKind::Str || CB == TKind::Empty)
      && (CA == TKind::Str || CB == TKind::Str)) {
    if (A.VType() == varString && B.VType() == varString)
      return Variant(TVarAccess::Ansi(A) + TVarAccess::Ansi(B));
    return Variant(A.AsString() + B.AsString());
  }
  if (CA == TKind::Empty && CB == TKind::Empty) {
    if (Op == TOp::Div || Op == TOp::Mod)
      RaiseZeroDivide(Op == TOp::Div);
    return Variant();
  }
  // Taken before the string conversions below because ModOp does its own conversion to integers.
  if (Op == TOp::Mod)
    return ModOp(A, B);

  // Strings take the kind of the other side: a date when it is a date, else
  // a double.
  const Variant* L = &A;
  const Variant* R = &B;
  Variant LConv, RConv;
  if (CA == TKind::Str) {
    LConv = CB == TKind::Date ? Variant(A.AsDateTime())
            : CB == TKind::Decimal ? VarAsType(A, varFMTBcd) : Variant(A.AsDouble());
    L = &LConv;
    // The class must follow the converted value, since the tests below no longer expect a text.
    // With two texts, the left one becomes a double here and the right one follows.
    CA = ClassOf(LConv.VType());
  }
  if (CB == TKind::Str) {
    RConv = CA == TKind::Date ? Variant(B.AsDateTime())
            : CA == TKind::Decimal ? VarAsType(B, varFMTBcd) : Variant(B.AsDouble());
    R = &RConv;
    CB = ClassOf(RConv.VType());
  }
  if (CA == TKind::Date || CB == TKind::Date) {
    const double D = FloatOp(L->AsDouble(), R->AsDouble(), Op);
    // A date plus a number, or less a number, is a date. The difference of two dates is a count of
    // days, and products and quotients are plain doubles.
    const bool DateResult = (Op == TOp::Add) || (Op == TOp::Sub && !(CA == TKind::Date && CB == TKind::Date));
    return DateResult ? Variant(TDateTime(D)) : Variant(D);
  }
  if (CA == TKind::Float || CB == TKind::Float)
    return Variant(FloatOp(L->AsDouble(), R->AsDouble(), Op));
  if (CA == TKind::Decimal || CB == TKind::Decimal) {
    // Decimals with integers, amounts and decimals stay exact; a quotient
    // has no exact decimal in general.
    if (Op == TOp::Div)
      return Variant(FloatOp(L->AsDouble(), R->AsDouble(), Op));
    const TDecNum X = DecOfVariant(*L);
    TDecNum Y = DecOfVariant(*R);
    if (Op == TOp::Mul)
      return MakeFMTBcd(DecMul(X, Y), varFMTBcd);
    // Subtraction adds the negated value. Flipping a zero does no harm, as DecAdd ignores the sign
    // of a zero operand.
    if (Op == TOp::Sub)
      Y.Negative = !Y.Negative;
    return MakeFMTBcd(DecAdd(X, Y), varFMTBcd);
  }
  // AsInt64 and AsCurrency would refuse such a value, so it is calculated as a double before
  // either is called.
  const bool LUnsignedBig = CA == TKind::Unsigned && TVarAccess::UInt(*L) > static_cast<UInt64>(INT64_MAX);
  const bool RUnsignedBig = CB == TKind::Unsigned && TVarAccess::UInt(*R) > static_cast<UInt64>(INT64_MAX);
  if (LUnsignedBig || RUnsignedBig)
    return Variant(FloatOp(L->AsDouble(), R->AsDouble(), Op));
  if (CA == TKind::Currency || CB == TKind::Currency) {
    const Currency X = L->AsCurrency();
    const Currency Y = R->AsCurrency();
    switch (Op) {
    case TOp::Add: return Variant(X + Y);
    case TOp::Sub: return Variant(X - Y);
    case TOp::Mul: return Variant(X * Y);
    default:
      // Division is what remains for this branch, since Mod has returned earlier.
      if (Y.Raw() == 0)
        RaiseZeroDivide(true);
      return Variant(X / Y);
    }
  }
  // Integers (Empty counts as 0, Boolean as -1/0).
  const Int64 X = L->AsInt64();
  const Int64 Y = R->AsInt64();
  if (Op == TOp::Div) {
    if (Y == 0)
      RaiseZeroDivide(true);
    // Dividing integers gives a double, so 7 / 2 is 3.5.
    return Variant(static_cast<double>(X) / static_cast<double>(Y));
  }
  Int64 Z = 0;
  bool Overflow = false;
  switch (Op) {
  case TOp::Add: Overflow = __builtin_add_overflow(X, Y, &Z); break;
  case TOp::Sub: Overflow = __builtin_sub_overflow(X, Y, &Z); break;
  default: Overflow = __builtin_mul_overflow(X, Y, &Z); break;
  }
  // A result beyond Int64 is calculated again as a double, so it loses precision but does not wrap
  // round.
  if (Overflow)
    return Variant(FloatOp(static_cast<double>(X), static_cast<double>(Y), Op));
  // Small operands give an Integer as long as the result fits: 2147483647 + 1 becomes the Int64
  // 2147483648. An operand of a wider kind makes the result Int64 even when it is small.
  const bool Small = (IsSmallIntegerKind(L->VType()) || L->IsEmpty()) && (IsSmallIntegerKind(R->VType()) || R->IsEmpty());
  if (Small && Z >= INT32_MIN && Z <= INT32_MAX)
    return Variant(static_cast<Integer>(Z));
  return Variant(Z);
}

}  // namespace

Variant operator+(const Variant& A, const Variant& B) { return Arith(A, B, TOp::Add); }
Variant operator-(const Variant& A, const Variant& B) { return Arith(A, B, TOp::Sub); }
Variant operator*(const Variant& A, const Variant& B) { return Arith(A, B, TOp::Mul); }
Variant operator/(const Variant& A, const Variant& B) { return Arith(A, B, TOp::Div); }
Variant operator%(const Variant& A, const Variant& B) { return Arith(A, B, TOp::Mod); }

Variant& Variant::operator+=(const Variant& O)
{
  // A running total adds in place: the same result as the general rule.
  if (FType == varDouble && O.FType == varDouble) {
    FDouble += O.FDouble;
    return *this;
  }
  if (FType == varInteger && O.FType == varInteger) {
    // Two Integer values cannot overflow this Int64 sum. One outside Integer leaves the value
    // untouched and goes on to the general rule, which widens it to Int64.
    Int64 Z = FInt + O.FInt;
    if (Z >= INT32_MIN && Z <= INT32_MAX) {
      FInt = Z;
      return *this;
    }
  }
  return *this = *this + O;
}
Variant& Variant::operator-=(const Variant& O) { return *this = *this - O; }
Variant& Variant::operator*=(const Variant& O) { return *this = *this * O; }
Variant& Variant::operator/=(const Variant& O) { return *this = *this / O; }

Variant Variant::operator-() const
{
  switch (ClassOf(FType)) {
  case TKind::Null:
  case TKind::Empty: return *this;
  case TKind::Float: return FType == varSingle ? Variant(-FSingle) : Variant(-FDouble);
  case TKind::Date: return Variant(TDateTime(-FDouble));
  case TKind::Currency: return Variant(-Currency::FromRaw(FInt));
  case TKind::Decimal: {
    TDecNum D = DecOfText(FStr);
    // A zero needs no test here, because DecText writes no minus for it.
    D.Negative = !D.Negative;
    return TVarAccess::MakeDecimal(DecText(D));
  }
  case TKind::Str: return Variant(-AsDouble());
  case TKind::Boolean:
  case TKind::Signed:
  // Subtracting from Empty, which counts as 0, leaves the result kind and overflow to Arith. -True
  // is 1, and the negated smallest Int64 becomes a double.
  case TKind::Unsigned: return Variant() - *this;
  case TKind::Other: break;
  }
  RaiseInvalidOp();
}
