// DateUtils.h: calendar helpers over TDateTime (parts of a date, starts and
// ends of periods, adding units, spans).
#pragma once

#include "platform/rtl/SysUtils.h"

// Factors with which IncWeek and IncYear hand their work to IncDay and IncMonth.
inline constexpr int DaysPerWeek = 7;
inline constexpr int MonthsPerYear = 12;

// The years 1 to 9999 are the range every date-time routine works in; the
// routines that split a value raise EConvertError outside it.
bool DateTimeInRange(double Value);
// Raises EConvertError where DateTimeInRange returns false; otherwise it has no effect.
void CheckDateTimeInRange(double Value);

// 1 Monday … 7 Sunday.
int DayOfTheWeek(TDateTime Value);
Word YearOf(TDateTime Value);
Word MonthOf(TDateTime Value);
Word DayOf(TDateTime Value);
Word HourOf(TDateTime Value);
Word MinuteOf(TDateTime Value);
Word SecondOf(TDateTime Value);
Word MilliSecondOf(TDateTime Value);
// 1 to 366, with 1 January as 1.
Word DayOfTheYear(TDateTime Value);
Word DaysInMonth(TDateTime Value);
// Month counts from 1 and isn't checked here; Year matters only for February.
Word DaysInAMonth(Word Year, Word Month);
Word DaysInYear(TDateTime Value);
Word DaysInAYear(Word Year);

TDateTime DateOf(TDateTime Value);
// The fraction alone, as a value from 0 up to but not including 1.
TDateTime TimeOf(TDateTime Value);
// These three carry no time of day.
TDateTime Today();
TDateTime Yesterday();
TDateTime Tomorrow();
TDateTime StartOfTheDay(TDateTime Value);
// The End functions return the last millisecond of their period, so a range test against them
// includes both ends.
TDateTime EndOfTheDay(TDateTime Value);
TDateTime StartOfTheWeek(TDateTime Value);   // Monday
TDateTime EndOfTheWeek(TDateTime Value);
TDateTime StartOfTheMonth(TDateTime Value);
TDateTime EndOfTheMonth(TDateTime Value);
TDateTime StartOfTheYear(TDateTime Value);
TDateTime EndOfTheYear(TDateTime Value);
TDateTime StartOfAMonth(Word Year, Word Month);
TDateTime EndOfAMonth(Word Year, Word Month);

// Raises EConvertError for an impossible date or time.
TDateTime EncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                         Word MilliSecond);
// Returns false instead of raising, and then leaves Value unchanged.
bool TryEncodeDateTime(Word Year, Word Month, Word Day, Word Hour, Word Minute, Word Second,
                       Word MilliSecond, TDateTime& Value);
void DecodeDateTime(TDateTime Value, Word& Year, Word& Month, Word& Day, Word& Hour,
                    Word& Minute, Word& Second, Word& MilliSecond);
// Replaces the whole time of day and keeps the date.
TDateTime RecodeTime(TDateTime Value, Word Hour, Word Minute, Word Second, Word MilliSecond);

// A negative count goes back, in each of the Inc functions.
TDateTime IncYear(TDateTime Value, int NumberOfYears = 1);
TDateTime IncWeek(TDateTime Value, int NumberOfWeeks = 1);
TDateTime IncDay(TDateTime Value, int NumberOfDays = 1);
TDateTime IncHour(TDateTime Value, Int64 NumberOfHours = 1);
TDateTime IncMinute(TDateTime Value, Int64 NumberOfMinutes = 1);
TDateTime IncSecond(TDateTime Value, Int64 NumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime Value, Int64 NumberOfMilliSeconds = 1);

// Whole units between two moments, never negative.
int DaysBetween(TDateTime ANow, TDateTime AThen);
// Incomplete units are dropped: 90 minutes are 1 hour.
Int64 HoursBetween(TDateTime ANow, TDateTime AThen);
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen);
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen);
Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen);

bool IsSameDay(TDateTime Value, TDateTime Basis);
bool SameDate(TDateTime A, TDateTime B);
bool SameDateTime(TDateTime A, TDateTime B);   // equal to the millisecond
// The Compare functions return -1, 0 or 1 for A before, equal to or after B.
int CompareDate(TDateTime A, TDateTime B);
int CompareDateTime(TDateTime A, TDateTime B);
// Looks at the time of day only, to the millisecond.
int CompareTime(TDateTime A, TDateTime B);
