// TextValues.cpp: whole texts read as numbers, dates and times, and the
// messages that refuse them.
#include "platform/rtl/TextValues.h"

#include "platform/rtl/RegularExpressions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

bool IsAsciiDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

bool IsAllDigits(const String& S)
{
  for (QChar C : S)
    if (!IsAsciiDigit(C))
      return false;
  return true;
}

// Full-width forms as their plain letters, a decimal digit of any script
// (Arabic-Indic, Devanagari) as its ASCII digit, the typographic minus and
// dashes as '-', every kind of blank as ' '. A superscript or a circled digit
// is no decimal digit and stays as it is ("10²" is not 102).
String PlainText(const String& Text)
{
  String S;
  S.reserve(Text.size());
  for (QChar C : Text) {
    const char16_t U = C.unicode();
    if (U == 0x2212 || U == 0x2012 || U == 0x2013)
      S += QLatin1Char('-');
    else if (C.isSpace())
      S += QLatin1Char(' ');
    else if (C.decompositionTag() == QChar::Wide)
      S += C.decomposition();
    else
      S += PlainDigit(C);
  }
  return S.trimmed();
}

// The integer part with its group separators: groups of three after a first
// group of one to three digits, every separator one of Seps.
bool UngroupedDigits(const String& Part, const String& Seps, String& Digits)
{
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

// A time of day after a date: hours, minutes, optional seconds with an
// optional fraction (groups 1-4 of the time).
#define VELMORA_TIME_OF_DAY R"((\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)"

const TRegEx& DayFirstDate()
{
  static const TRegEx R(QStringLiteral(
    R"(^(\d{1,2})([./])(\d{1,2})\2(\d{4}|\d{2})(?:(?: +|T))" VELMORA_TIME_OF_DAY R"()?$)"));
  return R;
}

const TRegEx& IsoDate()
{
  static const TRegEx R(QStringLiteral(
    R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:(?: +|T))" VELMORA_TIME_OF_DAY R"()?$)"));
  return R;
}

const TRegEx& TimeOnly()
{
  static const TRegEx R(QStringLiteral("^" VELMORA_TIME_OF_DAY "$"));
  return R;
}

#undef VELMORA_TIME_OF_DAY

// The time whose hour is group HourGroup of Match; 0 when the text has none.
bool EncodeTimeParts(const TMatch& Match, int HourGroup, int FractionDigits, TDateTime& Time)
{
  Time = TDateTime(0);
  if (!Match.HasGroup(HourGroup))
    return true;
  const int Sec = Match.HasGroup(HourGroup + 2) ? Match.Group(HourGroup + 2).toInt() : 0;
  // A fraction the place keeps is read; one finer than it is refused rather
  // than dropped. Zeros after the last digit change nothing.
  String Fraction = Match.HasGroup(HourGroup + 3) ? Match.Group(HourGroup + 3) : String();
  while (Fraction.endsWith(QLatin1Char('0')))
    Fraction.chop(1);
  if (Fraction.size() > std::clamp(FractionDigits, 0, 3))
    return false;
  const int MSec = Fraction.isEmpty() ? 0 : (Fraction + QStringLiteral("00")).left(3).toInt();
  return TryEncodeTime(Word(Match.Group(HourGroup).toInt()), Word(Match.Group(HourGroup + 1).toInt()), Word(Sec),
                       Word(MSec), Time);
}

bool EncodeParts(int Y, int M, int D, const TMatch& Match, int HourGroup, int FractionDigits, TDateTime& Value)
{
  TDateTime Date;
  if (!TryEncodeDate(Word(Y), Word(M), Word(D), Date))
    return false;
  TDateTime Time;
  if (!EncodeTimeParts(Match, HourGroup, FractionDigits, Time))
    return false;
  Value = TDateTime(Date.Val >= 0 ? Date.Val + Time.Val : Date.Val - Time.Val);
  return true;
}

}  // namespace

// The decimal text of a number text, and whether it was written negative
// (the decimal of -0 is 0, a double's is not).
static bool ReadDecimal(const String& Text, String& Decimal, bool& Negative)
{
  String S = PlainText(Text);
  Negative = false;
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
  String Joined = JoinedDecimal(Negative, IntDigits + FracPart, IntDigits.size() + Exponent);
  if (std::count_if(Joined.cbegin(), Joined.cend(), [](QChar C) { return C.isDigit(); }) > 400)
    return false;
  Decimal = std::move(Joined);
  return true;
}

bool TextToDecimal(const String& Text, String& Decimal)
{
  bool Negative = false;
  return ReadDecimal(Text, Decimal, Negative);
}

bool TextToNumber(const String& Text, double& Value)
{
  String Decimal;
  bool Negative = false;
  if (!ReadDecimal(Text, Decimal, Negative))
    return false;
  const QByteArray Latin = Decimal.toLatin1();
  double D = std::strtod(Latin.constData(), nullptr);
  if (D == 0 && Negative)
    D = -0.0;   // a float keeps the sign of its zero, as the server's does
  if (!std::isfinite(D))
    return false;
  // A value too small for a double would be stored as 0 or with its digits cut.
  if (Decimal != QLatin1String("0") && std::fabs(D) < DBL_MIN)
    return false;
  Value = D;
  return true;
}

int DecimalsOf(const String& Decimal)
{
  const qsizetype Point = Decimal.indexOf(QLatin1Char('.'));
  return Point < 0 ? 0 : int(Decimal.size() - Point - 1);
}

bool TextToDateTime(const String& Text, TTextDateKind Kind, TDateTime& Value, int FractionDigits)
{
  const String S = PlainText(Text);
  if (Kind == tdkTime) {
    const TMatch M = TimeOnly().Match(S);
    return M.Success() && EncodeTimeParts(M, 1, FractionDigits, Value);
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
  if (Kind == tdkDate && M.HasGroup(HourGroup)) {
    // A date keeps no time of day: only midnight reads as a date.
    TDateTime T;
    if (!EncodeParts(Y, Mo, D, M, HourGroup, 0, T) || T.Val != std::trunc(T.Val))
      return false;
  }
  return EncodeParts(Y, Mo, D, M, HourGroup, FractionDigits, Value);
}

String TextRefusalMessage(TTextRefusal Why, const String& Box, const String& Text, const String& Limit)
{
  switch (Why) {
  case trNotANumber:
    return QStringLiteral("В поле \"%1\" должно быть число, а введено \"%2\".").arg(Box, Text);
  case trNotAnInteger:
    return QStringLiteral("В поле \"%1\" должно быть целое число, а введено \"%2\".").arg(Box, Text);
  case trOutOfRange:
    if (Limit.isEmpty())
      return QStringLiteral("Число \"%2\" не помещается в поле \"%1\".").arg(Box, Text);
    return QStringLiteral("Число \"%2\" не помещается в поле \"%1\" (можно %3).").arg(Box, Text, Limit);
  case trTooManyDecimals:
    return QStringLiteral("В поле \"%1\" не больше %3 знаков после запятой, а введено \"%2\".").arg(Box, Text, Limit);
  case trTooManyDigits:
    return QStringLiteral("В поле \"%1\" не больше %3 значащих цифр, а введено \"%2\".").arg(Box, Text, Limit);
  case trBelowMinimum:
    return QStringLiteral("В поле \"%1\" число не меньше %3, а введено \"%2\".").arg(Box, Text, Limit);
  case trAboveMaximum:
    return QStringLiteral("В поле \"%1\" число не больше %3, а введено \"%2\".").arg(Box, Text, Limit);
  case trNotADate:
    return QStringLiteral("В поле \"%1\" должна быть дата (дд.мм.гггг), а введено \"%2\".").arg(Box, Text);
  case trNotADateTime:
    return QStringLiteral("В поле \"%1\" должны быть дата и время (дд.мм.гггг чч:мм), а введено \"%2\".").arg(Box, Text);
  case trNotATime:
    return QStringLiteral("В поле \"%1\" должно быть время (чч:мм), а введено \"%2\".").arg(Box, Text);
  case trRequired:
    return QStringLiteral("Поле \"%1\" должно быть заполнено.").arg(Box);
  }
  return String();
}

String NumberRangeText(const String& Low, const String& High)
{
  auto Shown = [](String S) { return S.replace(QLatin1Char('.'), QLatin1Char(',')); };
  return QStringLiteral("от %1 до %2").arg(Shown(Low), Shown(High));
}

void RefuseText(TTextRefusal Why, const String& Box, const String& Text, const String& Limit)
{
  throw EConvertError(TextRefusalMessage(Why, Box, Text, Limit));
}

QChar PlainDigit(QChar Key)
{
  if (Key.unicode() > 0x7F && Key.isDigit())
    return QChar(u'0' + Key.digitValue());
  return Key;
}

bool MayBelongToNumber(QChar C)
{
  if (C.decompositionTag() == QChar::Wide)
    C = C.decomposition().at(0);
  if (C.isDigit() || C == QChar::Nbsp || C.unicode() == 0x202F || C.unicode() == 0x2009)
    return true;
  const char16_t U = C.unicode();
  if (U == 0x2212 || U == 0x2012 || U == 0x2013)
    return true;
  return U < 128 && std::string_view(" ,.+-eE()").find(char(U)) != std::string_view::npos;
}

String FoldYo(const String& Text)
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
