// TextValuesEh.cpp: whole texts read as numbers, dates and field values.
#include "gridlib/foundation/TextValuesEh.h"

#include "platform/rtl/RegularExpressions.h"

#include "platform/data/DB.h"
#include "platform/rtl/Currency.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool IsAsciiDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

// An empty text passes, which TextToDecimalEh relies on for a number without a fractional part
// such as "5"; ReadExponent has to refuse the empty case itself.
bool IsAllDigits(const String& S)
{
  for (QChar C : S)
    if (!IsAsciiDigit(C))
      return false;
  return true;
}

// Full-width and other compatibility forms as their plain letters, the
// typographic minus and dashes as '-', every kind of blank as ' '.
String PlainText(const String& Text)
{
  // Normalisation runs first, so that full-width digits are ASCII digits before IsAsciiDigit sees
  // them; trimming comes last, after tabs and line breaks have become plain blanks. The readers
  // below match '-' and ' ' literally and depend on both replacements.
  String S = Text.normalized(QString::NormalizationForm_KC);
  for (QChar& C : S) {
    const char16_t U = C.unicode();
    if (U == 0x2212 || U == 0x2012 || U == 0x2013)
      C = QLatin1Char('-');
    else if (C.isSpace())
      C = QLatin1Char(' ');
  }
  return S.trimmed();
}

// The integer part with its group separators: groups of three after a first
// group of one to three digits, every separator one of Seps.
bool UngroupedDigits(const String& Part, const String& Seps, String& Digits)
{
  // "1 234 567" passes with Digits "1234567": its groups are 1, 3 and 3 long. "1234 567" is
  // refused at the blank, as the first group is longer than three, and "12 34" at the end, as the
  // last group has two digits. A part with no separator may have any length, even none, so that
  // ".5" gets through.
  Digits.clear();
  qsizetype GroupLength = 0;
  bool Grouped = false;
  for (qsizetype I = 0; I < Part.size(); ++I) {
    const QChar C = Part[I];
    if (IsAsciiDigit(C)) {
      Digits += C;
      ++GroupLength;
      continue;
    }
    if (!Seps.contains(C))
      return false;
    // A separator ends a group: the first of one to three digits, the
    // others of three.
    if (GroupLength == 0 || GroupLength > 3 || (Grouped && GroupLength != 3))
      return false;
    Grouped = true;
    GroupLength = 0;
  }
  return !Grouped || GroupLength == 3;
}

// Digits with the point Point places from their start, as plain decimal text.
String JoinedDecimal(bool Negative, String Digits, qsizetype Point)
{
  // An exponent can put Point outside the digits. Digits "5" with Point -2 become "005" with Point
  // 0 and give "0.005"; "12" with Point 4 is padded to "1200". "00120" with Point 3 loses its
  // outer zeros and gives "1.2".
  if (Point < 0) {
    Digits.prepend(String(-Point, QLatin1Char('0')));
    Point = 0;
  }
  if (Point > Digits.size())
    Digits.append(String(Point - Digits.size(), QLatin1Char('0')));
  String Int = Digits.left(Point);
  String Frac = Digits.mid(Point);
  while (Int.size() > 1 && Int[0] == QLatin1Char('0'))
    Int.remove(0, 1);
  if (Int.isEmpty())
    Int = QStringLiteral("0");
  while (Frac.endsWith(QLatin1Char('0')))
    Frac.chop(1);
  String R = Int;
  if (!Frac.isEmpty())
    R += QLatin1Char('.') + Frac;
  // A value that came out as zero loses its sign, so "-0.00" reads as "0" and zero has one text.
  if (Negative && R != QLatin1String("0"))
    R.prepend(QLatin1Char('-'));
  return R;
}

bool ReadExponent(const String& Text, qsizetype& Exponent)
{
  String S = Text;
  bool Negative = false;
  if (S.startsWith(QLatin1Char('+')) || S.startsWith(QLatin1Char('-'))) {
    Negative = S[0] == QLatin1Char('-');
    S.remove(0, 1);
  }
  if (S.isEmpty() || S.size() > 4 || !IsAllDigits(S))
    return false;
  Exponent = Negative ? -S.toLongLong() : S.toLongLong();
  return true;
}

// The decimal and grouping characters of a mantissa: of ',' and '.', the
// last one when both occur, the one occurring once when only one does; one
// occurring several times groups and there is no decimal separator.
bool SeparatorsOf(const String& Mantissa, QChar& Decimal, String& Groups)
{
  // "1,234.50" has both signs and the point comes last, so Decimal is '.' and the comma groups. A
  // lone "1,234" reads as 1.234, not as a thousand; "1.234.567" has no decimal sign and reads as
  // 1234567. "1.234,567.8" is refused, as its decimal sign occurs twice. The blank is a grouping
  // sign in each case.
  const qsizetype Commas = Mantissa.count(QLatin1Char(','));
  const qsizetype Points = Mantissa.count(QLatin1Char('.'));
  Groups = QStringLiteral(" ");
  Decimal = QChar();
  if (Commas > 0 && Points > 0) {
    Decimal = Mantissa.lastIndexOf(QLatin1Char(',')) > Mantissa.lastIndexOf(QLatin1Char('.')) ? QLatin1Char(',')
                                                                                               : QLatin1Char('.');
    if (Mantissa.count(Decimal) > 1)
      return false;
    Groups += Decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
  } else if (Commas == 1 || Points == 1) {
    Decimal = Commas == 1 ? QLatin1Char(',') : QLatin1Char('.');
  } else if (Commas > 1 || Points > 1) {
    Groups += Commas > 1 ? QLatin1Char(',') : QLatin1Char('.');
  }
  return true;
}

const TRegEx& DayFirstDate()
{
  // \2 demands the same sign in both places, so "01.03/2026" does not match. Groups 1, 3 and 4 are
  // day, month and year, and 5 to 7 hold the time; TextToDateTimeEh and EncodeParts use these
  // numbers, so a new group in front would shift them.
  static const TRegEx R(QStringLiteral(
    R"(^(\d{1,2})([./])(\d{1,2})\2(\d{4}|\d{2})(?:(?: +|T)(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
  return R;
}

const TRegEx& IsoDate()
{
  // Groups 1 to 3 are year, month and day, and the time starts at group 4. A fraction of a second
  // is accepted but not captured, so "10:15:30.250" reads as 10:15:30.
  static const TRegEx R(QStringLiteral(
    R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:(?: +|T)(\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d{1,6})?)?)?$)"));
  return R;
}

const TRegEx& TimeOnly()
{
  static const TRegEx R(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
  return R;
}

// HourGroup is the number of the hour's group in Match; minutes and seconds follow it. Value is
// written once both parts have encoded, so a refused text leaves it as it was.
bool EncodeParts(int Y, int M, int D, const TMatch& Match, int HourGroup, TDateTime& Value)
{
  TDateTime Date;
  if (!TryEncodeDate(Word(Y), Word(M), Word(D), Date))
    return false;
  TDateTime Time(0);
  if (Match.HasGroup(HourGroup)) {
    const int Sec = Match.HasGroup(HourGroup + 2) ? Match.Group(HourGroup + 2).toInt() : 0;
    if (!TryEncodeTime(Word(Match.Group(HourGroup).toInt()), Word(Match.Group(HourGroup + 1).toInt()),
                       Word(Sec), 0, Time))
      return false;
  }
  // In a TDateTime before day 0 the fraction still counts forward from midnight: day -2 at 06:00
  // is -2.25, so the time is subtracted there.
  Value = TDateTime(Date.Val >= 0 ? Date.Val + Time.Val : Date.Val - Time.Val);
  return true;
}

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
  default: return TValueKind::Text;
  }
}

// The range of the field's type, narrowed by the field's own MinValue and MaxValue. Two zeros mean
// that no limits are set; once one of them is non-zero both apply, so -10 and 0 allow -10 to 0.
void IntegerLimits(TField* F, Int64& Low, Int64& High)
{
  switch (F->DataType()) {
  case ftSmallint: Low = INT16_MIN; High = INT16_MAX; break;
  case ftShortint: Low = INT8_MIN; High = INT8_MAX; break;
  case ftByte: Low = 0; High = UINT8_MAX; break;
  case ftWord: Low = 0; High = UINT16_MAX; break;
  case ftLongWord: Low = 0; High = UINT32_MAX; break;
  case ftLargeint: Low = INT64_MIN; High = INT64_MAX; break;
  default: Low = INT32_MIN; High = INT32_MAX; break;
  }
  if (auto* I = dynamic_cast<TIntegerField*>(F); I && (I->MinValue() != 0 || I->MaxValue() != 0)) {
    Low = std::max(Low, I->MinValue());
    High = std::min(High, I->MaxValue());
  }
}

[[noreturn]] void Refuse(const QString& Pattern, const String& Box, const String& Text, const String& Extra = String())
{
  String Message = Pattern.arg(Box, Text);
  if (!Extra.isEmpty())
    Message = Message.arg(Extra);
  throw EConvertError(Message);
}

const QString NotANumber = QStringLiteral("В поле \"%1\" должно быть число, а введено \"%2\".");
const QString NotAnInteger = QStringLiteral("В поле \"%1\" должно быть целое число, а введено \"%2\".");
const QString OutOfRange = QStringLiteral("Число \"%2\" не помещается в поле \"%1\".");
const QString TooManyDecimals =
  QStringLiteral("В поле \"%1\" не больше %3 знаков после запятой, а введено \"%2\".");
const QString NotADate = QStringLiteral("В поле \"%1\" должна быть дата (дд.мм.гггг), а введено \"%2\".");
const QString NotADateTime =
  QStringLiteral("В поле \"%1\" должны быть дата и время (дд.мм.гггг чч:мм), а введено \"%2\".");
const QString NotATime = QStringLiteral("В поле \"%1\" должно быть время (чч:мм), а введено \"%2\".");

Variant IntegerValue(TField* F, const String& Text, const String& Box)
{
  String Decimal;
  if (!TextToDecimalEh(Text, Decimal))
    Refuse(NotANumber, Box, Text);
  // TextToDecimalEh has dropped trailing zeros, so "5,00" arrives as "5" and passes while "5,5" is
  // refused; "1e3" arrives as "1000".
  if (Decimal.contains(QLatin1Char('.')))
    Refuse(NotAnInteger, Box, Text);
  bool Ok = false;
  const qlonglong N = Decimal.toLongLong(&Ok);
  Int64 Low = 0, High = 0;
  IntegerLimits(F, Low, High);
  if (!Ok || N < Low || N > High)
    Refuse(OutOfRange, Box, Text);
  if (F->DataType() == ftLargeint)
    return Variant(Int64(N));
  return Variant(Integer(N));
}

Variant DecimalValue(TField* F, const String& Text, const String& Box)
{
  String Decimal;
  if (!TextToDecimalEh(Text, Decimal))
    Refuse(NotANumber, Box, Text);
  const qsizetype Point = Decimal.indexOf(QLatin1Char('.'));
  // An ftBCD value is returned as Currency with four decimals, so a larger Size gives no more
  // places. With Size 2, "1.005" has three decimals and is refused, while "1.500" has already been
  // cut to "1.5" and passes.
  const Integer Scale = F->DataType() == ftBCD ? std::min(F->Size(), 4) : F->Size();
  if (Point >= 0 && Decimal.size() - Point - 1 > std::max(Scale, 0))
    Refuse(TooManyDecimals, Box, Text, QString::number(std::max(Scale, 0)));
  const Integer Precision = F->DataType() == ftFMTBcd ? static_cast<TFMTBCDField*>(F)->Precision()
                                                      : static_cast<TBCDField*>(F)->Precision();
  String Int = Point < 0 ? Decimal : Decimal.left(Point);
  if (Int.startsWith(QLatin1Char('-')))
    Int.remove(0, 1);
  // A lone zero takes up no integer digit: with Precision 2 and Size 2 no digit is left before the
  // point, yet 0.25 has to fit.
  const qsizetype IntDigits = Int == QLatin1String("0") ? 0 : Int.size();
  if (Precision > 0 && IntDigits > Precision - std::max(F->Size(), 0))
    Refuse(OutOfRange, Box, Text);
  if (F->DataType() == ftFMTBcd)
    return VarFMTBcdCreate(Decimal);
  // Currency holds 18 digits with four decimals.
  if (IntDigits > 14)
    Refuse(OutOfRange, Box, Text);
  return Variant(Currency(Decimal.toDouble()));
}

}  // namespace

bool TextToDecimalEh(const String& Text, String& Decimal)
{
  String S = PlainText(Text);
  bool Negative = false;
  // "(5)" is the bookkeeping form of -5. A sign inside the brackets is refused, so "(-5)" is no
  // number.
  if (S.size() >= 2 && S.startsWith(QLatin1Char('(')) && S.endsWith(QLatin1Char(')'))) {
    Negative = true;
    S = S.mid(1, S.size() - 2).trimmed();
  }
  if (S.startsWith(QLatin1Char('+')) || S.startsWith(QLatin1Char('-'))) {
    if (Negative)
      return false;
    Negative = S[0] == QLatin1Char('-');
    S.remove(0, 1);
  }
  qsizetype Exponent = 0;
  // With both letters in the text the later one is taken; the earlier one stays in the mantissa,
  // where the digit checks refuse it.
  const qsizetype E = std::max(S.indexOf(QLatin1Char('e')), S.indexOf(QLatin1Char('E')));
  if (E >= 0) {
    if (!ReadExponent(S.mid(E + 1), Exponent))
      return false;
    S.truncate(E);
  }
  QChar Dec;
  String Groups;
  if (S.isEmpty() || S.startsWith(QLatin1Char(' ')) || S.endsWith(QLatin1Char(' ')) ||
      !SeparatorsOf(S, Dec, Groups))
    return false;
  const qsizetype At = Dec.isNull() ? -1 : S.indexOf(Dec);
  const String IntPart = At < 0 ? S : S.left(At);
  const String FracPart = At < 0 ? String() : S.mid(At + 1);
  String IntDigits;
  if (!IsAllDigits(FracPart) || !UngroupedDigits(IntPart, Groups, IntDigits))
    return false;
  if (IntDigits.isEmpty() && FracPart.isEmpty())
    return false;
  // Beyond this the text names no value anyone types; the limit holds for the
  // value written out, so that what was read reads again.
  if (IntDigits.size() + FracPart.size() > 400 || std::abs(Exponent) > 400)
    return false;
  // The exponent just moves the point: "1.5e3" gives the digits "15" with Point 4, hence "1500".
  // The digits are counted again on the result, as zeros are added there: "1e400" passes the check
  // before but would be written with 401 digits.
  String Joined = JoinedDecimal(Negative, IntDigits + FracPart, IntDigits.size() + Exponent);
  if (std::count_if(Joined.cbegin(), Joined.cend(), [](QChar C) { return C.isDigit(); }) > 400)
    return false;
  Decimal = std::move(Joined);
  return true;
}

bool TextToNumberEh(const String& Text, double& Value)
{
  String Decimal;
  if (!TextToDecimalEh(Text, Decimal))
    return false;
  const QByteArray Latin = Decimal.toLatin1();
  const double D = std::strtod(Latin.constData(), nullptr);
  // A text within the digit limit can still lie past the range of a double, such as "1e399"; it is
  // refused and Value stays untouched.
  if (!std::isfinite(D))
    return false;
  Value = D;
  return true;
}

bool TextToDateTimeEh(const String& Text, TTextDateKindEh Kind, TDateTime& Value)
{
  const String S = PlainText(Text);
  if (Kind == tdkTimeEh) {
    const TMatch M = TimeOnly().Match(S);
    if (!M.Success())
      return false;
    const int Sec = M.HasGroup(3) ? M.Group(3).toInt() : 0;
    return TryEncodeTime(Word(M.Group(1).toInt()), Word(M.Group(2).toInt()), Word(Sec), 0, Value);
  }
  TMatch M = DayFirstDate().Match(S);
  int Y = 0, Mo = 0, D = 0, HourGroup = 0;
  if (M.Success()) {
    D = M.Group(1).toInt();
    Mo = M.Group(3).toInt();
    Y = M.Group(4).toInt();
    // Spreadsheets write 01.03.26: the year falls in the program's century window.
    if (M.Group(4).size() == 2)
      Y = ExpandTwoDigitYear(Y, FormatSettings);
    HourGroup = 5;
  } else {
    M = IsoDate().Match(S);
    if (!M.Success())
      return false;
    Y = M.Group(1).toInt();
    Mo = M.Group(2).toInt();
    D = M.Group(3).toInt();
    HourGroup = 4;
  }
  if (Kind == tdkDateEh && M.HasGroup(HourGroup)) {
    // A date field keeps no time of day: only midnight reads as a date.
    TDateTime T;
    // "01.03.2026 00:00" passes, since T has no fraction; 10:30 behind the date is refused. T is a
    // trial value, so Value is untouched on refusal.
    if (!EncodeParts(Y, Mo, D, M, HourGroup, T) || T.Val != std::trunc(T.Val))
      return false;
  }
  return EncodeParts(Y, Mo, D, M, HourGroup, Value);
}

bool FieldReadsTextAsValueEh(TField* Field)
{
  return Field && ValueKindOf(Field) != TValueKind::Text;
}

Variant TextToFieldValueEh(TField* Field, const String& Text, const String& BoxName)
{
  const String Box = BoxName.isEmpty() && Field ? Field->DisplayName() : BoxName;
  // Blank text is Null for numbers and dates, but a text field keeps typed blanks and gives Null
  // just for an empty text. Without a field the result is Null whatever the text.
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
  case TValueKind::Float: {
    double D = 0;
    if (!TextToNumberEh(Text, D))
      Refuse(NotANumber, Box, Text);
    return Variant(D);
  }
  case TValueKind::Date:
    if (!TextToDateTimeEh(Text, tdkDateEh, DT))
      Refuse(NotADate, Box, Text);
    return VarFromDateTime(DT);
  case TValueKind::Time:
    if (!TextToDateTimeEh(Text, tdkTimeEh, DT))
      Refuse(NotATime, Box, Text);
    return VarFromDateTime(DT);
  case TValueKind::DateTime:
    if (!TextToDateTimeEh(Text, tdkDateTimeEh, DT))
      Refuse(NotADateTime, Box, Text);
    return VarFromDateTime(DT);
  }
  return Variant(Text);
}

QChar PlainDigitEh(QChar Key)
{
  if (Key.unicode() > 0x7F && Key.isDigit())
    return QChar(u'0' + Key.digitValue());
  return Key;
}

// Ё and ё become Е and е, letter for letter, so length and positions stay the same and an index
// found in the folded text is valid in the original.
String FoldYoEh(const String& Text)
{
  String R = Text;
  for (QChar& C : R) {
    if (C.unicode() == 0x0401)
      C = QChar(0x0415);
    else if (C.unicode() == 0x0451)
      C = QChar(0x0435);
  }
  return R;
}
