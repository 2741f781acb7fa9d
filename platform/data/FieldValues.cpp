// FieldValues.cpp: texts read as the values of fields.
#include "platform/data/FieldValues.h"

#include "platform/data/DB.h"
#include "platform/rtl/Currency.h"

#include <algorithm>
#include <charconv>

namespace {

// Turns a text into the Variant a field takes, or refuses it through RefuseText under the name of
// its box. TextToFieldValue settles blank input first, then switches on the kind ValueKindOf gives
// the field's data type and hands over to the integer, decimal, float or date branch. The number
// branches bring the text to a plain decimal and check range, scale or exactness against it, so
// digits that do not fit are refused instead of dropped. The predicates at the end use the same
// kinds, so key filtering and whole-text reading agree on which fields are numeric.
enum class TValueKind { Text, Integer, Float, Decimal, Date, Time, DateTime };

TValueKind ValueKindOf(TField* F)
{
  switch (F->DataType()) {
  case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: case ftShortint: case ftByte:
  case ftLongWord:
    return TValueKind::Integer;
  case ftFloat: case ftCurrency: case ftSingle: case ftExtended:
    return TValueKind::Float;
  case ftBCD: case ftFMTBcd:
    return TValueKind::Decimal;
  case ftDate: return TValueKind::Date;
  case ftTime: return TValueKind::Time;
  case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: return TValueKind::DateTime;
  // A type not listed above counts as text: TextToFieldValue then hands its text on unchanged and
  // FieldKeepsTypedChar admits its keys unfiltered.
  default: return TValueKind::Text;
  }
}

void IntegerLimits(TField* F, Int64& Low, Int64& High)
{
  switch (F->DataType()) {
  case ftSmallint: Low = INT16_MIN; High = INT16_MAX; break;
  case ftShortint: Low = INT8_MIN; High = INT8_MAX; break;
  case ftByte: Low = 0; High = UINT8_MAX; break;
  case ftWord: Low = 0; High = UINT16_MAX; break;
  case ftLongWord: Low = 0; High = UINT32_MAX; break;
  case ftLargeint: Low = INT64_MIN; High = INT64_MAX; break;
  // ftInteger and ftAutoInc land here, with the signed 32-bit range.
  default: Low = INT32_MIN; High = INT32_MAX; break;
  }
  // Both limits at zero count as no limits. Otherwise they can narrow the type's range but not
  // widen it: 0 to 500 on a ftByte ends as 0 to 255.
  if (auto* I = dynamic_cast<TIntegerField*>(F); I && (I->MinValue() != 0 || I->MaxValue() != 0)) {
    Low = std::max(Low, I->MinValue());
    High = std::min(High, I->MaxValue());
  }
}

Variant IntegerValue(TField* F, const String& Text, const String& Box)
{
  String Decimal;
  if (!TextToDecimal(Text, Decimal))
    RefuseText(trNotANumber, Box, Text);
  if (Decimal.contains(QLatin1Char('.')))
    RefuseText(trNotAnInteger, Box, Text);
  bool Ok = false;
  const qlonglong N = Decimal.toLongLong(&Ok);
  Int64 Low = 0, High = 0;
  IntegerLimits(F, Low, High);
  // Ok is false when the digits overflow 64 bits, so even a ftLargeint, whose limits span all of
  // Int64, refuses 9223372036854775808.
  if (!Ok || N < Low || N > High)
    RefuseText(trOutOfRange, Box, Text, NumberRangeText(QString::number(Low), QString::number(High)));
  if (F->DataType() == ftLargeint)
    return Variant(Int64(N));
  return Variant(Integer(N));
}

// The decimal text as Currency, digit for digit: a double would change the
// last of 18 digits.
Currency ExactCurrency(const String& Decimal)
{
  // Works on a copy of the global settings and forces the point, because Decimal is written with
  // "." whatever separator the user has set.
  TFormatSettings Plain = FormatSettings;
  Plain.DecimalSeparator = QLatin1Char('.');
  Currency C;
  TryStrToCurr(Decimal, C, Plain);
  return C;
}

// The range of a decimal with IntDigits whole digits and Scale decimals.
String DecimalRange(qsizetype IntDigits, Integer Scale)
{
  // Three whole digits and a scale of 2 give -999.99 to 999.99; no whole digits give -0.99 to
  // 0.99.
  String High = IntDigits > 0 ? String(IntDigits, QLatin1Char('9')) : QStringLiteral("0");
  if (Scale > 0)
    High += QLatin1Char('.') + String(Scale, QLatin1Char('9'));
  return NumberRangeText(QLatin1Char('-') + High, High);
}

// A numeric of the server holds NaN as it holds a number; a decimal kept as
// Currency cannot.
bool KeepsNotANumber(TField* F) { return F->DataType() == ftFMTBcd; }
bool IsNotANumberText(const String& Text)
{
  return Text.trimmed().compare(QLatin1String("NaN"), Qt::CaseInsensitive) == 0;
}

Variant DecimalValue(TField* F, const String& Text, const String& Box)
{
  // NaN is handed back as a text and skips the scale and precision checks below, which count
  // digits.
  if (KeepsNotANumber(F) && IsNotANumberText(Text))
    return Variant(QStringLiteral("NaN"));
  String Decimal;
  if (!TextToDecimal(Text, Decimal))
    RefuseText(trNotANumber, Box, Text);
  // A ftBCD becomes a Currency with four decimals, so a larger Size is cut to 4; a ftFMTBcd keeps
  // its own. A negative Size counts as 0.
  const Integer Scale = std::max(F->DataType() == ftBCD ? std::min(F->Size(), 4) : F->Size(), 0);
  if (DecimalsOf(Decimal) > Scale)
    RefuseText(trTooManyDecimals, Box, Text, QString::number(Scale));
  const Integer Precision = F->DataType() == ftFMTBcd ? static_cast<TFMTBCDField*>(F)->Precision()
                                                      : static_cast<TBCDField*>(F)->Precision();
  const qsizetype Point = Decimal.indexOf(QLatin1Char('.'));
  String Int = Point < 0 ? Decimal : Decimal.left(Point);
  if (Int.startsWith(QLatin1Char('-')))
    Int.remove(0, 1);
  // A lone zero uses up no whole digit, so 0.25 fits a field whose precision equals its scale.
  const qsizetype IntDigits = Int == QLatin1String("0") ? 0 : Int.size();
  // Precision 10 with Size 2 leaves eight whole digits: 99999999.99 passes, 100000000 is refused.
  // A precision of 0 switches the check off.
  if (Precision > 0 && IntDigits > Precision - std::max(F->Size(), 0))
    RefuseText(trOutOfRange, Box, Text, DecimalRange(Precision - std::max(F->Size(), 0), Scale));
  if (F->DataType() == ftFMTBcd)
    return VarFMTBcdCreate(Decimal);
  // Currency holds 18 digits with four decimals.
  if (IntDigits > 14)
    RefuseText(trOutOfRange, Box, Text, DecimalRange(14, Scale));
  return Variant(ExactCurrency(Decimal));
}

// A float keeps the number typed when the shortest text of the double reads
// as the same decimal: "0.1" does, 30 digits do not and are refused rather
// than stored as another number. Fifteen digits always fit.
Variant FloatValue(const String& Text, const String& Box)
{
  String Decimal;
  double D = 0;
  if (!TextToDecimal(Text, Decimal) || !TextToNumber(Text, D))
    RefuseText(trNotANumber, Box, Text);
  char Buffer[64];
  // to_chars writes no closing zero, so the length comes from End. The result goes through
  // TextToDecimal to take the same form as Decimal before the two are compared.
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, D).ptr;
  String Back;
  if (!TextToDecimal(QString::fromLatin1(Buffer, End - Buffer), Back) || Back != Decimal)
    RefuseText(trTooManyDigits, Box, Text, QStringLiteral("15"));
  return Variant(D);
}

}  // namespace

bool FieldReadsTextAsValue(TField* Field)
{
  return Field && ValueKindOf(Field) != TValueKind::Text;
}

bool FieldReadsTextAsNumber(TField* Field)
{
  if (!Field)
    return false;
  const TValueKind K = ValueKindOf(Field);
  return K == TValueKind::Integer || K == TValueKind::Float || K == TValueKind::Decimal;
}

bool FieldKeepsTypedChar(TField* Field, QChar Key)
{
  // The letters pass in any order and number, since a single key cannot be judged; the whole text
  // is checked when it is read.
  if (Field && KeepsNotANumber(Field) && (Key.toLower() == u'n' || Key.toLower() == u'a'))
    return true;
  // A null field does not read as a number, so its keys all pass.
  return !FieldReadsTextAsNumber(Field) || MayBelongToNumber(Key);
}

int FieldFractionDigits(TField* Field)
{
  // A time of day goes to the server without a fraction; a time stamp keeps
  // milliseconds.
  return Field && ValueKindOf(Field) == TValueKind::DateTime ? 3 : 0;
}

Variant TextToFieldValue(TField* Field, const String& Text, const String& BoxName)
{
  const String Box = BoxName.isEmpty() && Field ? Field->DisplayName() : BoxName;
  // Blank input is Null, except that a text field keeps spaces as typed: "  " stays a value, ""
  // becomes Null. Without a field the answer is Null whatever the text.
  if (!Field || Text.trimmed().isEmpty())
    return Field && ValueKindOf(Field) == TValueKind::Text && !Text.isEmpty() ? Variant(Text) : Variant(Null);
  TDateTime DT;
  switch (ValueKindOf(Field)) {
  case TValueKind::Text:
    return Variant(Text);
  case TValueKind::Integer:
    return IntegerValue(Field, Text, Box);
  case TValueKind::Decimal:
    return DecimalValue(Field, Text, Box);
  case TValueKind::Float:
    return FloatValue(Text, Box);
  case TValueKind::Date:
    if (!TextToDateTime(Text, tdkDate, DT))
      RefuseText(trNotADate, Box, Text);
    return VarFromDateTime(DT);
  case TValueKind::Time:
    if (!TextToDateTime(Text, tdkTime, DT, FieldFractionDigits(Field)))
      RefuseText(trNotATime, Box, Text);
    return VarFromDateTime(DT);
  case TValueKind::DateTime:
    if (!TextToDateTime(Text, tdkDateTime, DT, FieldFractionDigits(Field)))
      RefuseText(trNotADateTime, Box, Text);
    return VarFromDateTime(DT);
  }
  // Each kind returns inside the switch; this gives the function a result on the path after it.
  return Variant(Text);
}
