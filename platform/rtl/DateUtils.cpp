// DateUtils.cpp: calendar helpers built on the SysUtils encode and decode.
#include "platform/rtl/DateUtils.h"

#include <QLocale>

#include <cmath>

// Both bounds are exclusive, which suits values whose time part points away from zero: day -693593
// at noon is -693593.5 and still lies above -693594, while 2958465.999 is the last day with its
// time. Infinities fail as well, each at one of the two comparisons.
bool DateTimeInRange(double Value)
{
  constexpr double Before = -DateDelta, After = 2958466;   // 0000-12-31, 10000-01-01
  return Value > Before && Value < After;   // NaN is neither
}

// Turns the range test into an EConvertError. The message prints the number with the fewest digits
// that still identify it, so a value just past a bound isn't shown rounded to the bound.
void CheckDateTimeInRange(double Value)
{
  if (!DateTimeInRange(Value))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time")
                          .arg(QString::number(Value, 'g', QLocale::FloatingPointShortest)));
}

namespace {

struct TYmd {
  Word Year = 0, Month = 0, Day = 0;
};

TYmd YmdOf(TDateTime Value)
{
  TYmd R;
  DecodeDate(Value, R.Year, R.Month, R.Day);
  return R;
}

struct THms {
  Word Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

THms HmsOf(TDateTime Value)
{
  THms R;
  DecodeTime(Value, R.Hour, R.Min, R.Sec, R.MSec);
  return R;
}

// A moment as milliseconds on one continuous scale (dates before the epoch
// carry their time with the opposite sign).
double Continuous(TDateTime Value)
{
  // The day count and the time of day are separated before they are added. Day -1 at 06:00 is
  // stored as -1.25; trunc gives -1, fabs gives 0.25, and the sum -0.75 lies a quarter of a day
  // after -1, as real time does.
  const double Whole = std::trunc(Value.Val);
  const double Time = std::fabs(Value.Val - Whole);
  return (Whole + Time) * MSecsPerDay;
}

// Inverse of Continuous. It needs floor, not trunc, so that the time part is positive: -0.75 days
// gives Whole -1 and Time 0.25, and the negative branch stores -1.25 again.
TDateTime FromContinuous(double Ms)
{
  const double Days = Ms / MSecsPerDay;
  const double Whole = std::floor(Days);
  const double Time = Days - Whole;
  return TDateTime(Whole >= 0 ? Whole + Time : Whole - Time);
}

// Rounds to whole milliseconds, because most times of day have no exact binary fraction: a span of
// one hour may come out a hair under 3600000, and the dividing callers below would then lose the
// whole hour.
Int64 SpanMs(TDateTime ANow, TDateTime AThen)
{
  return std::llround(std::fabs(Continuous(ANow) - Continuous(AThen)));
}

}  // namespace

// Rotates a week that counts from Sunday = 1 into one that counts from Monday = 1: Sunday gives (1
// + 5) % 7 + 1 = 7, Monday gives (2 + 5) % 7 + 1 = 1.
int DayOfTheWeek(TDateTime Value)
{
  return (DayOfWeek(Value) + 5) % 7 + 1;
}

Word YearOf(TDateTime Value) { return YmdOf(Value).Year; }
Word MonthOf(TDateTime Value) { return YmdOf(Value).Month; }
Word DayOf(TDateTime Value) { return YmdOf(Value).Day; }
Word HourOf(TDateTime Value) { return HmsOf(Value).Hour; }
Word MinuteOf(TDateTime Value) { return HmsOf(Value).Min; }
Word SecondOf(TDateTime Value) { return HmsOf(Value).Sec; }
Word MilliSecondOf(TDateTime Value) { return HmsOf(Value).MSec; }

// Counts from 1: the distance to 1 January is 0 on that day itself, hence the + 1, and 1 February
// gives 32.
Word DayOfTheYear(TDateTime Value)
{
  const TYmd D = YmdOf(Value);
  return static_cast<Word>(std::trunc(Value.Val) - EncodeDate(D.Year, 1, 1).Val + 1);
}

Word DaysInAMonth(Word Year, Word Month)
{
  return MonthDays(IsLeapYear(Year), Month);
}

Word DaysInMonth(TDateTime Value)
{
  const TYmd D = YmdOf(Value);
  return DaysInAMonth(D.Year, D.Month);
}

Word DaysInAYear(Word Year)
{
  return IsLeapYear(Year) ? 366 : 365;
}

Word DaysInYear(TDateTime Value)
{
  return DaysInAYear(YmdOf(Value).Year);
}

TDateTime DateOf(TDateTime Value) { return TDateTime(std::trunc(Value.Val)); }
// fabs removes the sign that a time carries before the epoch, so -1.25 and 1.25 both yield 0.25,
// or 06:00.
TDateTime TimeOf(TDateTime Value) { return TDateTime(std::fabs(Value.Val - std::trunc(Value.Val))); }
TDateTime Today() { return Date(); }
TDateTime Yesterday() { return TDateTime(Date().Val - 1); }
TDateTime Tomorrow() { return TDateTime(Date().Val + 1); }

TDateTime StartOfTheDay(TDateTime Value)
{
  return DateOf(Value);
}

// The last moment is 23:59:59.999, one millisecond short of the next day. ReplaceTime sets it
// instead of a plain addition, since the sign of the time part depends on the date.
TDateTime EndOfTheDay(TDateTime Value)
{
  TDateTime R = DateOf(Value);
  ReplaceTime(R, EncodeTime(23, 59, 59, 999));
  return R;
}

// Goes back as many days as have passed since Monday: a Wednesday is day 3, so 2 are taken off.
// The trunc drops the time first.
TDateTime StartOfTheWeek(TDateTime Value)
{
  return TDateTime(std::trunc(Value.Val) - (DayOfTheWeek(Value) - 1));
}

TDateTime EndOfTheWeek(TDateTime Value)
{
  return EndOfTheDay(TDateTime(StartOfTheWeek(Value).Val + 6));
}

TDateTime StartOfAMonth(Word Year, Word Month)
{
  return EncodeDate(Year, Month, 1);
}

// Asks for the month's real length, so February 2024 ends on the 29th and February 2023 on the
// 28th.
TDateTime EndOfAMonth(Word Year, Word Month)
{
  return EndOfTheDay(EncodeDate(Year, Month, DaysInAMonth(Year, Month)));
}

TDateTime StartOfTheMonth(TDateTime Value)
{
  const TYmd D = YmdOf(Value);
  return StartOfAMonth(D.Year, D.Month);
}

TDateTime EndOfTheMonth(TDateTime Value)
{
  const TYmd D = YmdOf(Value);
  return EndOfAMonth(D.Year, D.Month);
}

TDateTime StartOfTheYear(TDateTime Value)
{
  return EncodeDate(YmdOf(Value).Year, 1, 1);
}

TDateTime EndOfTheYear(TDateTime Value)
{
  return EndOfTheDay(EncodeDate(YmdOf(Value).Year, 12, 31));
}

bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                       Word MilliSecond, TDateTime& Value)
{
  TDateTime D, T;
  if (!TryEncodeDate(Year, Month, Day, D) || !TryEncodeTime(Hour, Minute, Second, MilliSecond, T))
    return false;
  // A time is added away from zero: 1899-12-29 at 06:00 is day -1 and becomes -1.25. Value is
  // written only here, so a failed call leaves it as it was.
  Value = TDateTime(D.Val >= 0 ? D.Val + T.Val : D.Val - T.Val);
  return true;
}

TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                         Word MilliSecond)
{
  TDateTime R;
  if (!TryEncodeDateTime(Year, Month, Day, Hour, Minute, Second, MilliSecond, R))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return R;
}

void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour,
                    Word& Minute, Word& Second, Word& MilliSecond)
{
  DecodeDate(Value, Year, Month, Day);
  DecodeTime(Value, Hour, Minute, Second, MilliSecond);
}

TDateTime RecodeTime(TDateTime Value, Word Hour, Word Minute, Word Second, Word MilliSecond)
{
  TDateTime R = Value;
  ReplaceTime(R, EncodeTime(Hour, Minute, Second, MilliSecond));
  return R;
}

// Counted in months, because years differ in length and a fixed number of days would drift off the
// calendar date.
TDateTime IncYear(TDateTime Value, int NumberOfYears)
{
  return IncMonth(Value, NumberOfYears * MonthsPerYear);
}

TDateTime IncWeek(TDateTime Value, int NumberOfWeeks)
{
  return IncDay(Value, NumberOfWeeks * DaysPerWeek);
}

// The count becomes a double before it is multiplied, because 25 days are already 2160000000
// milliseconds, more than a 32-bit int holds. Going through the continuous scale lets a step cross
// the epoch with its time of day intact.
TDateTime IncDay(TDateTime Value, int NumberOfDays)
{
  return FromContinuous(Continuous(Value) + static_cast<double>(NumberOfDays) * MSecsPerDay);
}

TDateTime IncHour(TDateTime Value, Int64 NumberOfHours)
{
  return FromContinuous(Continuous(Value) + static_cast<double>(NumberOfHours) * 3600000.0);
}

TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes)
{
  return FromContinuous(Continuous(Value) + static_cast<double>(NumberOfMinutes) * 60000.0);
}

TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds)
{
  return FromContinuous(Continuous(Value) + static_cast<double>(NumberOfSeconds) * 1000.0);
}

TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds)
{
  return FromContinuous(Continuous(Value) + static_cast<double>(NumberOfMilliSeconds));
}

// Counts completed days, not changes of date: 47 hours give 1, and 23:00 to 01:00 the next night
// gives 0.
int DaysBetween(TDateTime ANow, TDateTime AThen)
{
  return static_cast<int>(SpanMs(ANow, AThen) / MSecsPerDay);
}

Int64 HoursBetween(TDateTime ANow, TDateTime AThen) { return SpanMs(ANow, AThen) / 3600000; }
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen) { return SpanMs(ANow, AThen) / 60000; }
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen) { return SpanMs(ANow, AThen) / 1000; }
Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen) { return SpanMs(ANow, AThen); }

// Compares day numbers only, so two moments minutes apart on either side of midnight differ.
bool IsSameDay(TDateTime Value, TDateTime Basis)
{
  return std::trunc(Value.Val) == std::trunc(Basis.Val);
}

bool SameDate(TDateTime A, TDateTime B)
{
  return IsSameDay(A, B);
}

// Differences under half a millisecond round to 0 and count as equal.
bool SameDateTime(TDateTime A, TDateTime B)
{
  return SpanMs(A, B) == 0;
}

int CompareDate(TDateTime A, TDateTime B)
{
  const double X = std::trunc(A.Val);
  const double Y = std::trunc(B.Val);
  return X < Y ? -1 : X > Y ? 1 : 0;
}

// Equality is settled first, so that rounding noise can't order two equal moments. The order comes
// from the continuous scale, as raw values mislead before the epoch: -1.25 (06:00) is earlier than
// -1.75 (18:00) though it is the larger number.
int CompareDateTime(TDateTime A, TDateTime B)
{
  if (SameDateTime(A, B))
    return 0;
  return Continuous(A) < Continuous(B) ? -1 : 1;
}

// Ignores the dates and rounds both times to milliseconds before comparing them.
int CompareTime(TDateTime A, TDateTime B)
{
  const Int64 X = std::llround(TimeOf(A).Val * MSecsPerDay);
  const Int64 Y = std::llround(TimeOf(B).Val * MSecsPerDay);
  return X < Y ? -1 : X > Y ? 1 : 0;
}
