// SysUtilsDateTime.cpp: the calendar, FormatDateTime and reading dates and
// times, with the program's Russian settings.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/DateUtils.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---- Calendar ---------------------------------------------------------------

namespace {

// The first index is the leap flag, so a bool picks the row; months count from 0 here, which is
// why callers taking a calendar month subtract 1.
const Word DaysOfMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                 {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

// Whole days and milliseconds of a TDateTime: the day is the value's
// integer part (toward zero), the time its absolute fraction, so that
// -1.25 is 1899-12-29 06:00. A time that rounds to 24:00 is the next day.
// A value outside the years 1 to 9999 is refused: its day may not even fit
// an integer.
void SplitDateTime(double Value, long& Day, int& MSec)
{
  // The range check comes before the cast, since converting a double too large for a long is
  // undefined in C++.
  CheckDateTimeInRange(Value);
  const double Whole = std::trunc(Value);
  Day = static_cast<long>(Whole);
  // The fraction is taken as an absolute value, so -1.25 gives 0.25, or 21600000 ms. Rounding to
  // the nearest millisecond absorbs the small error of a binary fraction, which truncation would
  // turn into a time 1 ms early.
  long long Ms = std::llround(std::fabs(Value - Whole) * MSecsPerDay);
  if (Ms >= MSecsPerDay) {
    Ms -= MSecsPerDay;
    ++Day;
  }
  MSec = static_cast<int>(Ms);
}

// Day count from 0001-01-01 (= 1) to year, month, day; false before year 1
// or after 9999.
bool DecodeDayNumber(long T, Word& Year, Word& Month, Word& Day)
{
  // Day 3652059 is 9999-12-31. Outside the range the three outputs become 0, and PartsOf relies on
  // that to leave names out.
  if (T <= 0 || T > 3652059) {
    Year = Month = Day = 0;
    return false;
  }
  // The day is made zero-based, then whole cycles are peeled off: 146097 days in 400 years, 36524
  // in a century, 1461 in four years, 365 in a year. The order from large to small matters, as
  // each remainder feeds the next division.
  long D = T - 1;
  long Y = 1;
  Y += 400 * (D / 146097);
  D %= 146097;
  long I = D / 36524;
  if (I == 4)
    I = 3;
  Y += 100 * I;
  D -= I * 36524;
  Y += 4 * (D / 1461);
  D %= 1461;
  I = D / 365;
  // The same correction for the last day of a leap year: remainder 1460 gives 4, and capping at 3
  // leaves day index 365, which is 31 December.
  if (I == 4)
    I = 3;
  Y += I;
  D -= I * 365;
  const bool Leap = IsLeapYear(static_cast<Word>(Y));
  int M = 0;
  while (D >= DaysOfMonth[Leap][M]) {
    D -= DaysOfMonth[Leap][M];
    ++M;
  }
  Year = static_cast<Word>(Y);
  Month = static_cast<Word>(M + 1);
  Day = static_cast<Word>(D + 1);
  return true;
}

}  // namespace

bool IsLeapYear(Word Year)
{
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

// A month outside 1 to 12 gives 0 rather than reading past the table.
Word MonthDays(bool LeapYear, Word Month)
{
  return Month >= 1 && Month <= 12 ? DaysOfMonth[LeapYear][Month - 1] : 0;
}

// The inverse of DecodeDayNumber, shifted by DateDelta. Date is written only on success, so a
// caller's value survives a refused date such as 29 February 2023.
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date)
{
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12)
    return false;
  const bool Leap = IsLeapYear(Year);
  if (Day < 1 || Day > DaysOfMonth[Leap][Month - 1])
    return false;
  long DayOfYear = Day;
  for (int M = 0; M < Month - 1; ++M)
    DayOfYear += DaysOfMonth[Leap][M];
  // Leap days are counted over the completed years, hence the minus 1. For 0001-01-01, Y is 0 and
  // the sum is 1, the day number DecodeDayNumber starts from.
  const long Y = Year - 1;
  Date = TDateTime(static_cast<double>(Y * 365 + Y / 4 - Y / 100 + Y / 400 + DayOfYear) - DateDelta);
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day)
{
  TDateTime D;
  if (!TryEncodeDate(Year, Month, Day, D))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return D;
}

// Gives the time as a fraction of a day: 06:00 is 21600000 ms, or 0.25. 24:00 and a 60th second
// are refused, and Time is then left as it was.
bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time)
{
  if (Hour >= 24 || Min >= 60 || Sec >= 60 || MSec >= 1000)
    return false;
  Time = TDateTime((Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / MSecsPerDay);
  return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec)
{
  TDateTime T;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, T))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return T;
}

// The result tells whether the year is a leap year, not whether decoding worked: false also comes
// back for a day that can't be decoded, with all four outputs 0.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW)
{
  long DayNumber = 0;
  int MSec = 0;
  SplitDateTime(Date, DayNumber, MSec);
  const long T = DayNumber + static_cast<long>(DateDelta);
  if (!DecodeDayNumber(T, Year, Month, Day)) {
    DOW = 0;
    return false;
  }
  // Day 1, 0001-01-01, is a Monday and gives 2, so the week runs from Sunday = 1 to Saturday = 7.
  DOW = static_cast<Word>(T % 7 + 1);
  return IsLeapYear(Year);
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day)
{
  Word DOW = 0;
  DecodeDateFully(Date, Year, Month, Day, DOW);
}

// All four parts come from one rounded millisecond count, so they can't disagree: 59.9996 seconds
// carries into the minute instead of showing as 60.
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec)
{
  long Day = 0;
  int Ms = 0;
  SplitDateTime(Time, Day, Ms);
  Hour = static_cast<Word>(Ms / 3600000);
  Min = static_cast<Word>(Ms / 60000 % 60);
  Sec = static_cast<Word>(Ms / 1000 % 60);
  MSec = static_cast<Word>(Ms % 1000);
}

int DayOfWeek(TDateTime Date)
{
  long Day = 0;
  int Ms = 0;
  SplitDateTime(Date, Day, Ms);
  const long T = Day + static_cast<long>(DateDelta);
  // The remainder of a negative number is negative in C++, so 7 is added and the remainder taken
  // again to keep the result in 1 to 7.
  return static_cast<int>(((T % 7) + 7) % 7) + 1;
}

// Keeps the day of DateTime and takes only the fraction of NewTime; any day part in NewTime is
// dropped.
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime)
{
  const double Whole = std::trunc(DateTime.Val);
  const double Time = std::fabs(NewTime.Val - std::trunc(NewTime.Val));
  // Before day 0 the time grows away from zero, so it is subtracted: day -1 with 0.25 becomes
  // -1.25, while adding would give -0.75, another day.
  DateTime = TDateTime(Whole >= 0 ? Whole + Time : Whole - Time);
}

// Built in R because DateTime still supplies the time; assigning the new day to it first would
// lose that time.
void ReplaceDate(TDateTime& DateTime, TDateTime NewDate)
{
  TDateTime R(std::trunc(NewDate.Val));
  ReplaceTime(R, DateTime);
  DateTime = R;
}

// Moves by calendar months and shortens the day where the target month lacks it: 2024-01-31 plus 1
// is 2024-02-29. The time of day is kept. Going back a month therefore need not restore the
// original date.
TDateTime IncMonth(TDateTime Date, int NumberOfMonths)
{
  Word Y = 0, M = 0, D = 0;
  DecodeDate(Date, Y, M, D);
  // Months are counted from zero so that division and remainder give year and month. January 2024
  // plus 1 is 24289, which is year 2024, remainder 1, February.
  long Months = static_cast<long>(Y) * 12 + (M - 1) + NumberOfMonths;
  const long NewYear = Months / 12;
  const Word NewMonth = static_cast<Word>(Months % 12 + 1);
  // Checked before the year and month are used, as a large negative step would make both wrap when
  // stored in a Word.
  if (NewYear < 1 || NewYear > 9999)
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  const Word Limit = MonthDays(IsLeapYear(static_cast<Word>(NewYear)), NewMonth);
  TDateTime R = EncodeDate(static_cast<Word>(NewYear), NewMonth, std::min(D, Limit));
  ReplaceTime(R, Date);
  return R;
}

// Date and time are read from one QDateTime, so a call at midnight can't pair the old day with the
// new time.
TDateTime Now()
{
  const QDateTime T = QDateTime::currentDateTime();
  const QDate D = T.date();
  const QTime Tm = T.time();
  TDateTime R = EncodeDate(static_cast<Word>(D.year()), static_cast<Word>(D.month()), static_cast<Word>(D.day()));
  return TDateTime(R.Val + Tm.msecsSinceStartOfDay() / static_cast<double>(MSecsPerDay));
}

TDateTime Date()
{
  return TDateTime(std::trunc(Now().Val));
}

TDateTime Time()
{
  const double N = Now().Val;
  return TDateTime(N - std::trunc(N));
}

TDateTime GetTime()
{
  return Time();
}

// ---- FormatDateTime ---------------------------------------------------------

namespace {

// The decoded value that formatting works from. Zero in Month or DOW means there is no valid date,
// and the name lookups test for it.
struct TDateParts {
  Word Year = 0, Month = 0, Day = 0, DOW = 0;
  Word Hour = 0, Min = 0, Sec = 0, MSec = 0;
  bool HasTime = false;
};

TDateParts PartsOf(TDateTime Value)
{
  TDateParts P;
  long Day = 0;
  int Ms = 0;
  SplitDateTime(Value, Day, Ms);
  const long T = Day + static_cast<long>(DateDelta);
  if (DecodeDayNumber(T, P.Year, P.Month, P.Day))
    P.DOW = static_cast<Word>(T % 7 + 1);
  P.Hour = static_cast<Word>(Ms / 3600000);
  P.Min = static_cast<Word>(Ms / 60000 % 60);
  P.Sec = static_cast<Word>(Ms / 1000 % 60);
  P.MSec = static_cast<Word>(Ms % 1000);
  // Tested on the value itself; at exact midnight it is false, and the "c" format then prints the
  // date alone.
  P.HasTime = Value.Val != std::trunc(Value.Val);
  return P;
}

// Value's digits, zero-padded on the left to Width; written in place, as
// every date a grid shows or exports passes here several times.
void AppendNumber(String& R, int Value, int Width)
{
  if (Value < 0) {
    String N = String::number(Value);
    if (N.size() < Width)
      R += String(Width - N.size(), QLatin1Char('0'));
    R += N;
    return;
  }
  // Digits come out lowest first and are then copied in reverse. Ten digits is the most a 32-bit
  // int needs, and padding is capped at 4 zeros, so both buffers are large enough.
  char16_t Digits[12];
  int Count = 0;
  // The test stands at the end so that 0 still yields one digit.
  do {
    Digits[Count++] = char16_t(u'0' + Value % 10);
    Value /= 10;
  } while (Value > 0);
  QChar Text[16];
  int N = 0;
  for (int I = Count; I < Width && N < 4; ++I)
    Text[N++] = QLatin1Char('0');
  for (int I = Count - 1; I >= 0; --I)
    Text[N++] = QChar(Digits[I]);
  R.append(Text, N);
}

// The length is tested first, so a marker cut off at the end of the format doesn't match. Letter
// case is ignored.
bool StartsWithText(const String& S, qsizetype I, const char* Text)
{
  const qsizetype Len = static_cast<qsizetype>(std::strlen(Text));
  return I + Len <= S.size() && QStringView(S).mid(I, Len).compare(QLatin1String(Text), Qt::CaseInsensitive) == 0;
}

// Whether an am/pm marker follows in the format, outside quotes.
bool HasAmPmAfter(const String& F, qsizetype From)
{
  for (qsizetype I = From; I < F.size(); ++I) {
    const QChar C = F[I];
    if (C == QLatin1Char('"') || C == QLatin1Char('\'')) {
      const qsizetype Close = F.indexOf(C, I + 1);
      // An unclosed quote makes the rest literal, just as AppendDateTime treats it, so no marker
      // can follow.
      if (Close < 0)
        return false;
      I = Close;
      continue;
    }
    if (StartsWithText(F, I, "am/pm") || StartsWithText(F, I, "a/p") || StartsWithText(F, I, "ampm"))
      return true;
  }
  return false;
}

// QChar::toUpper, without its table for the letters of a format.
QChar UpperOf(QChar C)
{
  const char16_t U = C.unicode();
  if (U < 128)
    return QChar(U >= u'a' && U <= u'z' ? char16_t(U - 32) : U);
  return C.toUpper();
}

// Walks the format one token at a time, appending to R. Tokens that stand for a whole format call
// this again with Depth + 1. LastToken belongs to one call, so an hour in the outer format doesn't
// turn an "m" in a nested one into minutes.
void AppendDateTime(String& R, const String& F, const TDateParts& P, const TFormatSettings& S, int Depth)
{
  if (Depth > 2)
    return;   // a format that names itself (ddddd inside ShortDateFormat)
  // The last format letter handled. Separators, quoted text and plain letters leave it alone,
  // which lets "hh:mm" still see the hour before the "mm".
  QChar LastToken;
  const qsizetype N = F.size();
  for (qsizetype I = 0; I < N;) {
    const QChar C = F[I];
    const QChar U = UpperOf(C);
    // The length of the run of the same letter.
    qsizetype Run = 1;
    // Upper and lower case count as the same letter, so "Dd" is a run of 2.
    while (I + Run < N && UpperOf(F[I + Run]) == U)
      ++Run;
    switch (U.unicode()) {
    case '"':
    case '\'': {
      // The text ends at the same kind of quote that opened it, so the other kind can stand
      // inside. Without a closing quote it runs to the end of the format.
      qsizetype Close = F.indexOf(C, I + 1);
      if (Close < 0)
        Close = N;
      R += QStringView(F).mid(I + 1, Close - I - 1);
      I = Close + 1;
      continue;
    }
    case 'C':
      AppendDateTime(R, S.ShortDateFormat, P, S, Depth + 1);
      if (P.HasTime) {
        R += QLatin1Char(' ');
        AppendDateTime(R, S.LongTimeFormat, P, S, Depth + 1);
      }
      I += 1;
      LastToken = U;
      continue;
    case 'D':
      switch (Run) {
      case 1: AppendNumber(R, P.Day, 1); break;
      case 2: AppendNumber(R, P.Day, 2); break;
      case 3: if (P.DOW) R += S.ShortDayNames[P.DOW]; break;
      case 4: if (P.DOW) R += S.LongDayNames[P.DOW]; break;
      case 5: AppendDateTime(R, S.ShortDateFormat, P, S, Depth + 1); break;
      default: AppendDateTime(R, S.LongDateFormat, P, S, Depth + 1); break;
      }
      // Cutting the run to the longest known token leaves surplus letters for the next round:
      // seven "d" give the long date, then the day number.
      Run = std::min<qsizetype>(Run, 6);
      break;
    case 'M':
      // One or two "m" right after an hour are minutes, otherwise the month. In "hh:mm dd.mm" the
      // first "mm" is minutes and the second the month, since "d" has come between. Three or more
      // are a month name even after an hour.
      if (Run <= 2 && LastToken == QLatin1Char('H')) {
        AppendNumber(R, P.Min, static_cast<int>(Run));
      } else {
        Run = std::min<qsizetype>(Run, 4);
        switch (Run) {
        case 1: AppendNumber(R, P.Month, 1); break;
        case 2: AppendNumber(R, P.Month, 2); break;
        case 3: if (P.Month) R += S.ShortMonthNames[P.Month]; break;
        default: if (P.Month) R += S.LongMonthNames[P.Month]; break;
        }
      }
      break;
    case 'Y':
      // One or two letters give two digits, so 2005 prints as "05"; three or more give "2005".
      if (Run <= 2)
        AppendNumber(R, P.Year % 100, 2);
      else
        AppendNumber(R, P.Year, 4);
      Run = std::min<qsizetype>(Run, 4);
      break;
    case 'H': {
      Run = std::min<qsizetype>(Run, 2);
      int Hour = P.Hour;
      // A marker later in the format switches to the 12-hour clock: 15 becomes 3, and both 0 and
      // 12 print as 12. A marker before the hour isn't seen.
      if (HasAmPmAfter(F, I + Run)) {
        Hour %= 12;
        if (Hour == 0)
          Hour = 12;
      }
      AppendNumber(R, Hour, static_cast<int>(Run));
      break;
    }
    case 'N':
      Run = std::min<qsizetype>(Run, 2);
      AppendNumber(R, P.Min, static_cast<int>(Run));
      break;
    case 'S':
      Run = std::min<qsizetype>(Run, 2);
      AppendNumber(R, P.Sec, static_cast<int>(Run));
      break;
    case 'Z':
      Run = std::min<qsizetype>(Run, 3);
      // "z" prints 7 ms as "7"; "zz" and "zzz" both print "007".
      AppendNumber(R, P.MSec, Run == 1 ? 1 : 3);
      break;
    case 'T':
      Run = std::min<qsizetype>(Run, 2);
      AppendDateTime(R, Run == 1 ? S.ShortTimeFormat : S.LongTimeFormat, P, S, Depth + 1);
      break;
    case 'A':
      if (StartsWithText(F, I, "am/pm")) {
        // The letters are copied from the format, so their case is kept: "AM/PM" gives "PM" and
        // "am/pm" gives "pm". The "ampm" form takes its text from the settings instead. Run is set
        // to the marker's length to step over all of it.
        R += P.Hour >= 12 ? QStringView(F).mid(I + 3, 2) : QStringView(F).mid(I, 2);
        Run = 5;
      } else if (StartsWithText(F, I, "a/p")) {
        R += P.Hour >= 12 ? F[I + 2] : F[I];
        Run = 3;
      } else if (StartsWithText(F, I, "ampm")) {
        R += P.Hour >= 12 ? S.TimePMString : S.TimeAMString;
        Run = 4;
      } else {
        R += C;
        I += 1;
        continue;   // a plain letter, not a token
      }
      break;
    case '/':
      // The slash stands for the date separator of the settings: with a dot there, "dd/mm" prints
      // "03.02". A literal slash needs quotes.
      R += S.DateSeparator;
      I += 1;
      continue;
    case ':':
      R += S.TimeSeparator;
      I += 1;
      continue;
    default:
      R += C;
      I += 1;
      continue;
    }
    LastToken = U;
    I += Run;
  }
}

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime)
{
  return FormatDateTime(Format, DateTime, FormatSettings);
}

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings)
{
  String R;
  R.reserve(32);
  // An empty format means "c". Depth starts at 0, and nested formats are expanded down to depth 2.
  AppendDateTime(R, Format.isEmpty() ? QStringLiteral("c") : Format, PartsOf(DateTime), Settings, 0);
  return R;
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime)
{
  Result = FormatDateTime(Format, DateTime, FormatSettings);
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime, const TFormatSettings& Settings)
{
  // The text is complete before Result is assigned, so Result and Format may be the same string.
  Result = FormatDateTime(Format, DateTime, Settings);
}

String DateToStr(TDateTime Date)
{
  return DateToStr(Date, FormatSettings);
}

String DateToStr(TDateTime Date, const TFormatSettings& Settings)
{
  // Goes through "ddddd" rather than passing ShortDateFormat directly, so an empty ShortDateFormat
  // gives an empty text instead of falling back to "c".
  return FormatDateTime(QStringLiteral("ddddd"), Date, Settings);
}

String TimeToStr(TDateTime Time)
{
  return TimeToStr(Time, FormatSettings);
}

String TimeToStr(TDateTime Time, const TFormatSettings& Settings)
{
  return FormatDateTime(QStringLiteral("tt"), Time, Settings);
}

String DateTimeToStr(TDateTime DateTime)
{
  return DateTimeToStr(DateTime, FormatSettings);
}

String DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings)
{
  return FormatDateTime(QStringLiteral("c"), DateTime, Settings);
}

// ---- Reading dates and times ------------------------------------------------

namespace {

// A cursor over the text being read. It holds a reference, so the string must outlive it. Its
// readers skip spaces first; when one fails, just those spaces have been consumed, so another can
// be tried at the same place.
struct TScanner {
  const String& S;
  qsizetype Pos = 0;

  void SkipBlanks()
  {
    while (Pos < S.size() && S[Pos] == QLatin1Char(' '))
      ++Pos;
  }
  bool AtEnd()
  {
    SkipBlanks();
    return Pos >= S.size();
  }
  // Up to Max digits; Length gets how many were read.
  bool Number(int& Value, int& Length, int Max = 4)
  {
    SkipBlanks();
    Value = 0;
    Length = 0;
    while (Pos < S.size() && S[Pos].unicode() >= '0' && S[Pos].unicode() <= '9' && Length < Max) {
      Value = Value * 10 + (S[Pos].unicode() - '0');
      ++Length;
      ++Pos;
    }
    return Length > 0;
  }
  bool Char(QChar C)
  {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == C) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool Text(const String& T)
  {
    SkipBlanks();
    // An empty text never matches; otherwise an empty am/pm string in the settings would be found
    // everywhere.
    if (T.isEmpty() || Pos + T.size() > S.size())
      return false;
    if (QStringView(S).mid(Pos, T.size()).compare(T, Qt::CaseInsensitive) != 0)
      return false;
    Pos += T.size();
    return true;
  }
};

enum class TDateOrder { DMY, MDY, YMD };

// The first d, m or y in the format decides: "dd.mm.yyyy" is day first, "yyyy-mm-dd" year first. A
// format with none of them counts as day first.
TDateOrder DateOrderOf(const String& ShortDateFormat)
{
  for (QChar C : ShortDateFormat) {
    switch (C.toUpper().unicode()) {
    case 'D': return TDateOrder::DMY;
    case 'M': return TDateOrder::MDY;
    case 'Y': return TDateOrder::YMD;
    default: break;
    }
  }
  return TDateOrder::DMY;
}

int CurrentYear()
{
  Word Y = 0, M = 0, D = 0;
  DecodeDate(Date(), Y, M, D);
  return Y;
}

} // namespace

// Places the year in the current century, then shifts it into the 100 years that begin
// TwoDigitYearCenturyWindow years ago. With 2024 and a window of 50 these are 1974 to 2073, so 80
// becomes 1980 and 30 stays 2030. A window of 0 or less skips the shift.
int ExpandTwoDigitYear(int Year, const TFormatSettings& S)
{
  const int Current = CurrentYear();
  int Y = Year + Current / 100 * 100;
  if (S.TwoDigitYearCenturyWindow > 0) {
    const int Start = Current - S.TwoDigitYearCenturyWindow;
    if (Y < Start)
      Y += 100;
    else if (Y > Start + 99)
      Y -= 100;
  }
  return Y;
}

namespace {

// Reads two or three numbers in the order of ShortDateFormat; with two, the year is the current
// one. Text after the date is left for the caller to judge.
bool ScanDate(TScanner& Sc, const TFormatSettings& S, TDateTime& Value)
{
  int N1 = 0, N2 = 0, N3 = 0, L1 = 0, L2 = 0, L3 = 0;
  if (!Sc.Number(N1, L1) || !Sc.Char(S.DateSeparator) || !Sc.Number(N2, L2))
    return false;
  const qsizetype AfterTwo = Sc.Pos;
  bool Three = false;
  if (Sc.Char(S.DateSeparator)) {
    if (Sc.Number(N3, L3))
      Three = true;
    else
      Sc.Pos = AfterTwo;
  }
  int Y = 0, M = 0, D = 0, YearLength = 4;
  const TDateOrder Order = DateOrderOf(S.ShortDateFormat);
  if (!Three) {
    Y = CurrentYear();
    if (Order == TDateOrder::DMY) {
      D = N1;
      M = N2;
    } else {
      M = N1;
      D = N2;
    }
  } else {
    switch (Order) {
    case TDateOrder::DMY: D = N1; M = N2; Y = N3; YearLength = L3; break;
    case TDateOrder::MDY: M = N1; D = N2; Y = N3; YearLength = L3; break;
    case TDateOrder::YMD: Y = N1; M = N2; D = N3; YearLength = L1; break;
    }
    // The number of digits typed decides, not the value: "24" is expanded, while "0024" stays year
    // 24.
    if (YearLength <= 2)
      Y = ExpandTwoDigitYear(Y, S);
  }
  if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1 || D > 31)
    return false;
  return TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Value);
}

// AmPm changes only when a marker is found, so the caller's 0 remains as "none". The words of the
// settings are tried before the English ones.
bool ScanAmPm(TScanner& Sc, const TFormatSettings& S, int& AmPm)
{
  // 0 none, 1 am, 2 pm.
  if (Sc.Text(S.TimeAMString) || Sc.Text(QStringLiteral("AM"))) {
    AmPm = 1;
    return true;
  }
  if (Sc.Text(S.TimePMString) || Sc.Text(QStringLiteral("PM"))) {
    AmPm = 2;
    return true;
  }
  return false;
}

bool ScanTime(TScanner& Sc, const TFormatSettings& S, TDateTime& Value)
{
  int AmPm = 0;
  // A marker may stand before or after the time. The one in front is tried here, and the later
  // attempt is made only if this found none.
  ScanAmPm(Sc, S, AmPm);
  int Hour = 0, Min = 0, Sec = 0, MSec = 0, L = 0;
  if (!Sc.Number(Hour, L, 2))
    return false;
  bool HaveMinutes = false;
  if (Sc.Char(S.TimeSeparator)) {
    if (!Sc.Number(Min, L, 2))
      return false;
    HaveMinutes = true;
    if (Sc.Char(S.TimeSeparator)) {
      if (!Sc.Number(Sec, L, 2))
        return false;
      if (Sc.Char(QLatin1Char('.')) || Sc.Char(S.DecimalSeparator)) {
        // A fraction of a second: ".5" is 500 ms.
        int Frac = 0, FracLength = 0;
        if (!Sc.Number(Frac, FracLength, 3))
          return false;
        // The digit count gives the scale: "5" is 500 ms, "05" is 50 and "005" is 5.
        MSec = FracLength == 1 ? Frac * 100 : FracLength == 2 ? Frac * 10 : Frac;
        while (Sc.Pos < Sc.S.size() && Sc.S[Sc.Pos].isDigit())
          ++Sc.Pos;   // finer digits than milliseconds are dropped
      }
    }
  }
  if (AmPm == 0)
    ScanAmPm(Sc, S, AmPm);
  // A bare number is not a time: "5" is refused, while "5 pm" and "5:00" are read.
  if (!HaveMinutes && AmPm == 0)
    return false;
  if (AmPm != 0) {
    if (Hour < 1 || Hour > 12)
      return false;
    // 12 counts as hour 0 of its half day, so 12 am is 00:00 and 12 pm becomes 0 + 12 = 12:00.
    if (Hour == 12)
      Hour = 0;
    if (AmPm == 2)
      Hour += 12;
  }
  return TryEncodeTime(static_cast<Word>(Hour), static_cast<Word>(Min), static_cast<Word>(Sec),
                       static_cast<Word>(MSec), Value);
}

}  // namespace

bool TryStrToDate(const String& S, TDateTime& Value)
{
  return TryStrToDate(S, Value, FormatSettings);
}

// The whole text must be used up, apart from trailing spaces. The result goes through D, so Value
// is unchanged on failure.
bool TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& Settings)
{
  TScanner Sc{S};
  TDateTime D;
  if (!ScanDate(Sc, Settings, D) || !Sc.AtEnd())
    return false;
  Value = D;
  return true;
}

TDateTime StrToDate(const String& S)
{
  return StrToDate(S, FormatSettings);
}

TDateTime StrToDate(const String& S, const TFormatSettings& Settings)
{
  TDateTime D;
  if (!TryStrToDate(S, D, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(S));
  return D;
}

TDateTime StrToDateDef(const String& S, TDateTime Default)
{
  TDateTime D;
  return TryStrToDate(S, D) ? D : Default;
}

bool TryStrToTime(const String& S, TDateTime& Value)
{
  return TryStrToTime(S, Value, FormatSettings);
}

bool TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& Settings)
{
  TScanner Sc{S};
  TDateTime T;
  if (!ScanTime(Sc, Settings, T) || !Sc.AtEnd())
    return false;
  Value = T;
  return true;
}

TDateTime StrToTime(const String& S)
{
  return StrToTime(S, FormatSettings);
}

TDateTime StrToTime(const String& S, const TFormatSettings& Settings)
{
  TDateTime T;
  if (!TryStrToTime(S, T, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(S));
  return T;
}

TDateTime StrToTimeDef(const String& S, TDateTime Default)
{
  TDateTime T;
  return TryStrToTime(S, T) ? T : Default;
}

bool TryStrToDateTime(const String& S, TDateTime& Value)
{
  return TryStrToDateTime(S, Value, FormatSettings);
}

// Tries a date, then a date followed by a time, then a time alone. A plain "10:30" fails as a date
// where the date separator isn't a colon, and is then read as a time.
bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& Settings)
{
  TScanner Sc{S};
  TDateTime D;
  if (ScanDate(Sc, Settings, D)) {
    if (Sc.AtEnd()) {
      Value = D;
      return true;
    }
    TDateTime T;
    if (ScanTime(Sc, Settings, T) && Sc.AtEnd()) {
      // The time is subtracted before day 0, as in ReplaceTime, since the fraction counts away
      // from zero there.
      Value = TDateTime(D.Val >= 0 ? D.Val + T.Val : D.Val - T.Val);
      return true;
    }
  }
  // Starts again from the beginning of S with a new scanner, because Sc may have moved during the
  // failed date attempt.
  return TryStrToTime(S, Value, Settings);
}

TDateTime StrToDateTime(const String& S)
{
  return StrToDateTime(S, FormatSettings);
}

TDateTime StrToDateTime(const String& S, const TFormatSettings& Settings)
{
  TDateTime D;
  if (!TryStrToDateTime(S, D, Settings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(S));
  return D;
}

TDateTime StrToDateTimeDef(const String& S, TDateTime Default)
{
  TDateTime D;
  return TryStrToDateTime(S, D) ? D : Default;
}
