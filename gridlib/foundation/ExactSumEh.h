// ExactSumEh.h: the running sum every total of the grids is made with
// (column footers, group footers, pivot cells, exports, the memory table's
// aggregates) and the text a total shows, so that the same rows give the
// same total wherever it is shown.
#pragma once

#include "platform/data/DB.h"
#include "platform/rtl/Variants.h"

#include <QStringView>

// A sum in the narrowest exact kind its values allow: whole numbers,
// amounts and decimals as a 128-bit integer of units at the widest scale
// met, a sum past that as an exact decimal; floats as the server adds them,
// in a double. A value that is no number makes the sum none (NaN), as the
// server's sum.
class TExactSumEh {
public:
  // A number of any kind (a Boolean counts 1 when true), or no value (Null,
  // Unassigned: left out). False, and nothing taken, for another kind.
  bool Add(const Variant& V) { return Take(V, false); }
  // Takes back a value added before.
  bool Subtract(const Variant& V) { return Take(V, true); }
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
  __int128 FUnits = 0;
  int FScale = 0;
  TKind FKind = kNone;
  bool FAmounts = true;   // every value so far an amount (Currency)
  double FFloat = 0;
  Variant FWide;           // the decimal past 128 bits
  Int64 FCount = 0;
};

// The text a total shows under field F, from its exact value: with its own
// format, else the column's (an average keeps to its own: its places are
// not the values'), else the field's format and look; an average of exact
// values with no format of its own shows four places at most.
String TotalDisplayTextEh(const Variant& Total, TField* F, const String& OwnFormat, const String& ColumnFormat,
                          bool Average);
