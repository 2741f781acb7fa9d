// ExactSumEh.cpp: the grids' running sum in the narrowest exact kind, its
// average and the text of a total.
#include "gridlib/foundation/ExactSumEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"

#include <cmath>
#include <string>

namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// 10^N for N up to 38, the most a 128-bit integer holds.
constexpr int MaxScale128 = 38;

Int128 Pow10(int N)
{
  Int128 P = 1;
  while (N-- > 0)
    P *= 10;
  return P;
}

// A magnitude's decimal digits.
std::string DigitsOf(UInt128 M)
{
  if (M == 0)
    return "0";
  std::string D;
  while (M != 0) {
    D.insert(D.begin(), char('0' + int(M % 10)));
    M /= 10;
  }
  return D;
}

// The canonical invariant text of Units at Scale ("-12.3400").
String UnitsText(Int128 Units, int Scale)
{
  const bool Negative = Units < 0;
  std::string D = DigitsOf(Negative ? UInt128(0) - UInt128(Units) : UInt128(Units));
  if (Scale > 0) {
    if (int(D.size()) <= Scale)
      D.insert(0, std::size_t(Scale - int(D.size()) + 1), '0');
    D.insert(D.size() - std::size_t(Scale), 1, '.');
  }
  if (Negative)
    D.insert(0, 1, '-');
  return String::fromLatin1(D.data(), qsizetype(D.size()));
}

Variant DecimalOf(Int128 Units, int Scale) { return VarFMTBcdCreate(UnitsText(Units, Scale)); }

// What values that are no number make of a sum, as the server's sum: NaN
// from a NaN or from both infinities, else the infinity met; 0 for none.
double NonFiniteSum(Int64 NaNs, Int64 PlusInfinities, Int64 MinusInfinities)
{
  if (NaNs > 0 || (PlusInfinities > 0 && MinusInfinities > 0))
    return std::nan("");
  if (PlusInfinities > 0)
    return HUGE_VAL;
  if (MinusInfinities > 0)
    return -HUGE_VAL;
  return 0;
}

} // namespace

void TExactSumEh::AddDouble(double V)
{
  // NaN and the infinities are counted beside any sum: a decimal or whole
  // sum stays exact under them, and is whole again once they are taken back.
  if (!std::isfinite(V) && FKind != kFloat) {
    AddFloatExactly(V, false);
    ++FCount;
    return;
  }
  if (FKind == kNone)
    FFloat = 0;
  ToFloat();
  FFloat += V;
  AddFloatExactly(V, false);
  FAmounts = false;
  ++FCount;
}

void TExactSumEh::ToFloat()
{
  if (FKind == kExact || FKind == kWide) {
    FFloat = (FKind == kExact ? ExactVariant() : FWide).AsDouble();
    FPartials.clear();
    AddFloatExactly(FFloat, false);
  }
  // The values counted beside the sum so far go into the running double.
  if (FKind != kFloat && (FNaNs > 0 || FPlusInfinities > 0 || FMinusInfinities > 0))
    FFloat += NonFiniteSum(FNaNs, FPlusInfinities, FMinusInfinities);
  FKind = kFloat;
}

// V added to (or taken from) the partials without a loss: each step keeps
// the rounding error of a sum as a partial of its own.
void TExactSumEh::AddFloatExactly(double V, bool TakeBack)
{
  const Int64 Step = TakeBack ? -1 : 1;
  if (std::isnan(V)) {
    FNaNs += Step;
    return;
  }
  if (std::isinf(V)) {
    (V > 0 ? FPlusInfinities : FMinusInfinities) += Step;
    return;
  }
  double X = TakeBack ? -V : V;
  std::size_t Kept = 0;
  for (std::size_t I = 0; I < FPartials.size(); ++I) {
    double Y = FPartials[I];
    if (std::fabs(X) < std::fabs(Y))
      std::swap(X, Y);
    const double Hi = X + Y;
    const double Lo = Y - (Hi - X);
    if (Lo != 0)
      FPartials[Kept++] = Lo;
    X = Hi;
  }
  FPartials.resize(Kept);
  if (!std::isfinite(X))
    FInexactFloats = true;   // the finite values overflow a double on the way
  FPartials.push_back(X);
}

// The partials' sum rounded once (to even on a tie), or what the values
// that are no number make of it.
double TExactSumEh::ExactFloat() const
{
  if (FNaNs > 0 || FPlusInfinities > 0 || FMinusInfinities > 0)
    return NonFiniteSum(FNaNs, FPlusInfinities, FMinusInfinities);
  if (FPartials.empty())
    return 0;
  std::size_t I = FPartials.size() - 1;
  double Hi = FPartials[I];
  double Lo = 0;
  while (I > 0) {
    const double X = Hi;
    const double Y = FPartials[--I];
    Hi = X + Y;
    Lo = Y - (Hi - X);
    if (Lo != 0)
      break;
  }
  if (I > 0 && ((Lo < 0 && FPartials[I - 1] < 0) || (Lo > 0 && FPartials[I - 1] > 0))) {
    const double Y = Lo * 2;
    const double X = Hi + Y;
    if (Y == X - Hi)
      Hi = X;
  }
  return Hi;
}

void TExactSumEh::ToWide()
{
  if (FKind == kExact)
    FWide = ExactVariant();
  FKind = kWide;
}

Variant TExactSumEh::ExactVariant() const { return DecimalOf(FUnits, FScale); }

// Units at Scale added. The first value takes the kind as it comes; a value
// of a finer scale moves the sum to it; a sum that leaves 128 bits goes on
// as a decimal of as many digits as it needs.
void TExactSumEh::AddUnits(Int128 Units, int Scale, bool Amount)
{
  FAmounts = FAmounts && Amount;
  switch (FKind) {
  case kFloat: {
    const double D = double(Units) / std::pow(10.0, Scale);
    FFloat += D;
    AddFloatExactly(D, false);
    return;
  }
  case kNone:
    if (Scale > MaxScale128) {
      FKind = kWide;
      FWide = DecimalOf(Units, Scale);
      return;
    }
    FUnits = Units;
    FScale = Scale;
    FKind = kExact;
    return;
  case kExact: {
    Int128 Sum = FUnits;
    Int128 Add = Units;
    bool Fits = Scale <= MaxScale128;
    if (Fits && Scale > FScale)
      Fits = !__builtin_mul_overflow(Sum, Pow10(Scale - FScale), &Sum);
    else if (Fits && Scale < FScale)
      Fits = !__builtin_mul_overflow(Add, Pow10(FScale - Scale), &Add);
    if (Fits && !__builtin_add_overflow(Sum, Add, &Sum)) {
      FUnits = Sum;
      FScale = std::max(FScale, Scale);
      return;
    }
    ToWide();
    [[fallthrough]];
  }
  case kWide:
    FWide = FWide + DecimalOf(Units, Scale);
    return;
  }
}

namespace {

char16_t CharAt(QStringView Text, qsizetype K) { return Text[K].unicode(); }
char16_t CharAt(QByteArrayView Text, qsizetype K) { return char16_t(static_cast<unsigned char>(Text[K])); }

// The units and scale of a plain decimal text (sign, digits, one point,
// digits) that 128 bits hold; false for any other text.
template <class Chars>
bool PlainDecimalUnits(const Chars& Text, Int128& Out, int& OutScale)
{
  bool Negative = false;
  qsizetype I = 0;
  const auto At = [&](qsizetype K) { return CharAt(Text, K); };
  if (I < Text.size() && (At(I) == u'-' || At(I) == u'+'))
    Negative = At(I++) == u'-';
  if (I >= Text.size())
    return false;
  UInt128 Units = 0;
  int Digits = 0;
  int Scale = 0;
  bool Point = false;
  for (; I < Text.size(); ++I) {
    const char16_t C = At(I);
    if (C == u'.' && !Point) {
      Point = true;
      continue;
    }
    if (C < u'0' || C > u'9')
      return false;
    if (Digits > 0 || C != u'0')
      ++Digits;
    if (Point)
      ++Scale;
    if (Digits > MaxScale128 || Scale > MaxScale128)
      return false;
    Units = Units * 10 + UInt128(C - u'0');
  }
  Out = Negative ? -Int128(Units) : Int128(Units);
  OutScale = Scale;
  return true;
}

} // namespace

void TExactSumEh::AddDecimalText(QByteArrayView Latin1)
{
  Int128 Units = 0;
  int Scale = 0;
  if (PlainDecimalUnits(Latin1, Units, Scale)) {
    ++FCount;
    AddUnits(Units, Scale, false);
    return;
  }
  AddDecimalText(QString::fromLatin1(Latin1));
}

void TExactSumEh::AddDecimalText(QStringView Text, bool Negate)
{
  // Digits and a scale a 128-bit integer holds are taken as units; the
  // text is canonical (sign, digits, a point, digits).
  Int128 Units = 0;
  int Scale = 0;
  if (PlainDecimalUnits(Text, Units, Scale)) {
    ++FCount;
    AddUnits(Negate ? -Units : Units, Scale, false);
    return;
  }
  Variant V = VarFMTBcdCreate(Text.toString());
  if (Negate)
    V = Variant(0) - V;
  ++FCount;
  FAmounts = false;
  if (FKind == kFloat) {
    FFloat += V.AsDouble();
    AddFloatExactly(V.AsDouble(), false);
    return;
  }
  if (FKind == kNone) {
    FKind = kWide;
    FWide = V;
    return;
  }
  ToWide();
  FWide = FWide + V;
}

bool TExactSumEh::Subtract(const Variant& V)
{
  switch (V.VType() & varTypeMask) {
  case varEmpty: case varNull:
    return true;
  case varSingle: case varDouble: {
    const double D = V.AsDouble();
    const Int64 Held = std::isnan(D) ? FNaNs : !std::isinf(D) ? 1 : D > 0 ? FPlusInfinities : FMinusInfinities;
    if (FInexactFloats || Held <= 0)
      return false;
    if (FKind != kFloat) {
      // Only a count to take back; a finite float out of an exact sum is not.
      if (std::isfinite(D))
        return false;
      AddFloatExactly(D, true);
      --FCount;
      return true;
    }
    FFloat -= D;
    AddFloatExactly(D, true);
    FTakenBack = true;
    --FCount;
    return true;
  }
  case varFMTBcd: {
    // NaN and the infinities are no units to take back.
    const String Text = VarFMTBcdToInvariantStr(V);
    if (Text.isEmpty() || !(Text[Text.size() - 1].isDigit()))
      return false;
    break;
  }
  default:
    break;
  }
  if (FKind == kFloat) {
    if (FInexactFloats)
      return false;
    FTakenBack = true;
  }
  return Take(V, true);
}

bool TExactSumEh::Take(const Variant& V, bool Negate)
{
  const int Sign = Negate ? -1 : 1;
  switch (V.VType() & varTypeMask) {
  case varEmpty:
  case varNull:
    return true;
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
  case varInt64:
    AddUnits(Int128(V.AsInt64()) * Sign, 0, false);
    break;
  case varUInt64:
    AddUnits(Int128(V.AsUInt64()) * Sign, 0, false);
    break;
  case varBoolean:
    AddUnits(V.AsBoolean() ? Sign : 0, 0, false);
    break;
  case varCurrency:
    AddUnits(Int128(V.AsCurrency().Raw()) * Sign, 4, true);
    break;
  case varFMTBcd:
    AddDecimalText(VarFMTBcdToInvariantStr(V), Negate);
    FCount += Negate ? -2 : 0;
    return true;
  case varSingle: case varDouble:
    AddDouble(V.AsDouble() * Sign);
    FCount += Negate ? -2 : 0;
    return true;
  default:
    return false;
  }
  FCount += Sign;
  return true;
}

void TExactSumEh::Merge(const TExactSumEh& Other)
{
  const Int64 Count = FCount + Other.FCount;
  if (Other.FKind != kFloat) {
    FNaNs += Other.FNaNs;
    FPlusInfinities += Other.FPlusInfinities;
    FMinusInfinities += Other.FMinusInfinities;
    FInexactFloats = FInexactFloats || Other.FInexactFloats;
  }
  switch (Other.FKind) {
  case kNone:
    FCount = Count;
    return;
  case kExact: AddUnits(Other.FUnits, Other.FScale, Other.FAmounts); break;
  case kWide: Add(Other.FWide); break;
  case kFloat:
    if (FKind == kNone)
      FFloat = 0;
    ToFloat();
    FFloat += Other.FFloat;
    for (double P : Other.FPartials)
      AddFloatExactly(P, false);
    FNaNs += Other.FNaNs;
    FPlusInfinities += Other.FPlusInfinities;
    FMinusInfinities += Other.FMinusInfinities;
    FTakenBack = FTakenBack || Other.FTakenBack;
    FInexactFloats = FInexactFloats || Other.FInexactFloats;
    FAmounts = false;
    break;
  }
  FCount = Count;
}


Variant TExactSumEh::Sum() const
{
  if (FKind != kFloat && (FNaNs > 0 || FPlusInfinities > 0 || FMinusInfinities > 0))
    return NonFiniteSum(FNaNs, FPlusInfinities, FMinusInfinities);
  switch (FKind) {
  case kNone: return Null;
  case kFloat: return FloatSum();
  case kWide: return FWide;
  case kExact: break;
  }
  // Amounts stay an amount while the sum fits one.
  if (FAmounts && FScale == 4 && FUnits >= INT64_MIN && FUnits <= INT64_MAX)
    return Currency::FromRaw(Int64(FUnits));
  if (FScale == 0 && FUnits >= INT64_MIN && FUnits <= INT64_MAX)
    return Int64(FUnits);
  return ExactVariant();
}

Variant TExactSumEh::Average() const
{
  if (FCount <= 0)
    return Null;
  if (FKind != kFloat && (FNaNs > 0 || FPlusInfinities > 0 || FMinusInfinities > 0))
    return NonFiniteSum(FNaNs, FPlusInfinities, FMinusInfinities) / double(FCount);
  if (FKind == kNone)
    return Null;
  if (FKind == kFloat)
    return FloatSum() / double(FCount);
  return AverageOf(Sum(), FCount);
}

TExactSumEh TExactSumEh::FromSum(const Variant& Sum, Int64 Count)
{
  TExactSumEh S;
  S.Add(Sum);
  S.FCount = Count;
  // A float total is the values rounded at every step, and one that is no
  // number hides the rest: none to take from.
  S.FInexactFloats = S.FKind == kFloat || S.FNaNs > 0 || S.FPlusInfinities > 0 || S.FMinusInfinities > 0;
  return S;
}

Variant TExactSumEh::AddTo(const Variant& Total, const Variant& V)
{
  // The common kinds straight: floats, and 64-bit integers that stay so.
  const TVarType TT = Total.VType() & varTypeMask;
  const TVarType VT = V.VType() & varTypeMask;
  if (TT == varDouble && VT == varDouble)
    return Total.AsDouble() + V.AsDouble();
  Int64 Sum = 0;
  if ((TT == varInt64 || TT == varInteger) && (VT == varInt64 || VT == varInteger) &&
      !__builtin_add_overflow(Total.AsInt64(), V.AsInt64(), &Sum))
    return Sum;
  TExactSumEh S;
  if (!S.Add(Total) || !S.Add(V))
    return Total.IsNull() || Total.IsEmpty() ? V : Total + V;
  return S.Sum();
}

// Long division of the sum's digits by the count, rounded half away from
// zero at the last place kept.
Variant TExactSumEh::AverageOf(const Variant& Sum, Int64 Count)
{
  if (Count <= 0 || Sum.IsNull() || Sum.IsEmpty())
    return Null;
  const int T = Sum.VType() & varTypeMask;
  if (T == varSingle || T == varDouble)
    return Sum.AsDouble() / double(Count);
  const String Text = VarFMTBcdToInvariantStr(Sum);
  const bool Negative = Text.startsWith(u'-');
  const qsizetype Dot = Text.indexOf(u'.');
  const QStringView Body = QStringView(Text).mid(Negative ? 1 : 0);
  const qsizetype IntLen = (Dot < 0 ? Text.size() : Dot) - (Negative ? 1 : 0);
  const int OwnScale = Dot < 0 ? 0 : int(Text.size() - Dot - 1);
  const int Scale = std::min(std::max(OwnScale, 20), std::max(FMTBcdMaxDigits - int(IntLen), OwnScale));
  std::string Digits;
  for (QChar C : Body)
    if (C != u'.')
      Digits += char(C.toLatin1());
  Digits.append(std::size_t(Scale - OwnScale + 1), '0');   // one more place to round from
  const UInt128 N = UInt128(Count);
  UInt128 Rem = 0;
  std::string Q;
  for (char C : Digits) {
    Rem = Rem * 10 + UInt128(C - '0');
    Q += char('0' + int(Rem / N));
    Rem %= N;
  }
  // Round at the last place kept.
  const bool Up = Q.back() >= '5';
  Q.pop_back();
  if (Up) {
    std::size_t I = Q.size();
    while (I > 0 && Q[I - 1] == '9')
      Q[--I] = '0';
    if (I == 0)
      Q.insert(Q.begin(), '1');
    else
      ++Q[I - 1];
  }
  if (Scale > 0)
    Q.insert(Q.size() - std::size_t(Scale), 1, '.');
  if (Negative)
    Q.insert(0, 1, '-');
  return VarFMTBcdCreate(String::fromLatin1(Q.data(), qsizetype(Q.size())));
}

String TotalDisplayTextEh(const Variant& Total, TField* F, const String& OwnFormat, const String& ColumnFormat,
                          bool Average)
{
  String Format = OwnFormat;
  if (Format.isEmpty() && !Average)
    Format = ColumnFormat;
  // A float's average shows as its values do: a small one is no 0.
  const int T = Total.VType() & varTypeMask;
  if (Format.isEmpty() && Average && T != varDouble && T != varSingle)
    Format = QStringLiteral("0.####");
  return FieldValueToDisplayTextEh(Total, F, Format);
}
