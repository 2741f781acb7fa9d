// ExactSumEh.h: the running sum every total of the grids is made with
// (column footers, group footers, pivot cells, exports, the memory table's
// aggregates) and the text a total shows, so that the same rows give the
// same total wherever it is shown.
#pragma once

#include "platform/data/DB.h"
#include "platform/rtl/Variants.h"

#include <QByteArray>
#include <QStringView>

#include <vector>

// A sum in the narrowest exact kind its values allow: whole numbers,
// amounts and decimals as a 128-bit integer of units at the widest scale
// met, a sum past that as an exact decimal; floats as the server adds them,
// in a double, and beside that exactly (partial sums that lose nothing, and
// counts of NaN and the infinities), so that a float taken back leaves the
// sum of the values left, rounded once. A value that is no number makes
// the sum none (NaN), as the server's sum.
class TExactSumEh {
public:
  // A number of any kind (a Boolean counts 1 when true), or no value (Null,
  // Unassigned: left out). False, and nothing taken, for another kind.
  bool Add(const Variant& V) { return Take(V, false); }
  // Takes back a value added before. False, and nothing taken, where that
  // cannot be exact (a decimal NaN or infinity, a float out of a sum made
  // elsewhere): the sum is then to be made again from the values.
  bool Subtract(const Variant& V);
  // Typed adds for walks that read values without a Variant.
  void AddInt64(Int64 V)
  {
    AddUnits(V, 0, false);
    ++FCount;
  }
  void AddDouble(double V);
  void AddCurrency(Currency V)
  {
    AddUnits(V.Raw(), 4, true);
    ++FCount;
  }
  // A decimal's canonical invariant text ("-12.3400").
  void AddDecimalText(QStringView Text, bool Negate = false);
  void AddDecimalText(QByteArrayView Latin1);
  // What Other summed, as if its values had been added here.
  void Merge(const TExactSumEh& Other);

  // Values taken (less those taken back).
  Int64 Count() const { return FCount; }
  // The sum: an Int64, a Currency while every value was an amount and the
  // sum fits one, an exact decimal, or a Double for floats; Null for no
  // value.
  Variant Sum() const;
  // The average: exact decimals to 20 places (or the sum's own scale when
  // wider), a Double for floats; Null for no value.
  Variant Average() const;

  // A sum made elsewhere of Count values, to go on from.
  static TExactSumEh FromSum(const Variant& Sum, Int64 Count);
  // For totals kept in a Variant: Total with V added, by the same rules.
  static Variant AddTo(const Variant& Total, const Variant& V);
  // Sum divided by Count, by the rules of Average.
  static Variant AverageOf(const Variant& Sum, Int64 Count);

private:
  enum TKind : unsigned char { kNone, kExact, kWide, kFloat };
  bool Take(const Variant& V, bool Negate);
  void AddUnits(__int128 Units, int Scale, bool Amount);
  void ToWide();
  void ToFloat();
  Variant ExactVariant() const;
  void AddFloatExactly(double V, bool TakeBack);
  double ExactFloat() const;
  double FloatSum() const { return FTakenBack ? ExactFloat() : FFloat; }
  __int128 FUnits = 0;
  int FScale = 0;
  TKind FKind = kNone;
  bool FAmounts = true;   // every value so far an amount (Currency)
  double FFloat = 0;
  Variant FWide;           // the decimal past 128 bits
  Int64 FCount = 0;
  // The floats exactly: non-overlapping partials in increasing magnitude,
  // whose sum is that of the finite values, and the values that are none.
  std::vector<double> FPartials;
  Int64 FNaNs = 0;
  Int64 FPlusInfinities = 0;
  Int64 FMinusInfinities = 0;
  bool FTakenBack = false;       // a float taken back: the sum shown is the exact one
  bool FInexactFloats = false;   // a float total made elsewhere, or one past the range
};

// The text a total shows under field F, from its exact value: with its own
// format, else the column's (an average keeps to its own: its places are
// not the values'), else the field's format and look; an average of exact
// values with no format of its own shows four places at most.
String TotalDisplayTextEh(const Variant& Total, TField* F, const String& OwnFormat, const String& ColumnFormat,
                          bool Average);
