// TextValues.h: a whole text that a user types, pastes or imports, read as
// one number, date or time, or refused with a Russian message that names the
// box. Every box, grid cell, paste and import of the program reads through
// these routines, so that one text gives one value wherever it is entered;
// the locale rules of reading (decimal comma or point, day first, the
// two-digit year's century) live here and nowhere else.
#pragma once

#include "platform/rtl/SysUtils.h"

// A number in Russian or '.' notation: blanks (also no-break and thin ones)
// group thousands; ',' or '.' is the decimal separator, and when both occur
// the last one is; one of them occurring several times groups thousands (in
// groups of three). A sign '+', '-' or the typographic minus; "(100)" is
// negative; an exponent "e-3". Full-width digits read as digits; other signs
// that only look like digits (superscripts, circled digits, fractions) refuse
// the text, as does anything else. On success Decimal is the exact value as
// plain decimal text with '.' ("-1234.5", "0.05", "12").
bool TextToDecimal(const String& Text, String& Decimal);
// The same text as a double; a value beyond the double's range, or one too
// small for it to hold (it would read as 0), is refused.
bool TextToNumber(const String& Text, double& Value);
// The number of digits after the point of a decimal text from TextToDecimal.
int DecimalsOf(const String& Decimal);

// What a date text must name.
enum TTextDateKind { tdkDate, tdkTime, tdkDateTime };

// A whole date "15.03.2024" (also with '/'), or ISO "2024-03-15", with a
// four-digit year (two digits fall in the program's century window); with
// tdkDateTime an optional time "12:30" or "12:30:05" after a blank or 'T';
// with tdkTime only a time. Seconds may carry a fraction ("12:30:05.5") of at
// most FractionDigits digits (the place that keeps the value keeps no more);
// by default none is taken. Blanks around are ignored; a day the month lacks,
// an hour past 23, a missing part or a fraction too fine refuses the text.
bool TextToDateTime(const String& Text, TTextDateKind Kind, TDateTime& Value, int FractionDigits = 0);

// Why a text names no value of its box. Each has one Russian message.
enum TTextRefusal {
  trNotANumber,       // "abc" for a number
  trNotAnInteger,     // "1.5" for a whole number
  trOutOfRange,       // beyond what the box keeps; Limit: NumberRangeText of what it keeps
  trTooManyDecimals,  // finer than the box keeps; Limit: the decimals it keeps
  trTooManyDigits,    // more significant digits than a float keeps; Limit: how many it keeps
  trBelowMinimum,     // Limit: the least value the box takes
  trAboveMaximum,     // Limit: the greatest value the box takes
  trNotADate,
  trNotADateTime,
  trNotATime,
  trRequired,         // an empty box that must hold a value
};
// The message of a refusal: the box, the text and, where the refusal has one,
// the limit the text passed.
String TextRefusalMessage(TTextRefusal Why, const String& Box, const String& Text, const String& Limit = String());
// The range a number box keeps, as an out-of-range refusal names it: "от -99,99
// до 99,99" from the plain decimal texts of its least and greatest values.
String NumberRangeText(const String& Low, const String& High);
// Raises EConvertError with that message.
[[noreturn]] void RefuseText(TTextRefusal Why, const String& Box, const String& Text, const String& Limit = String());

// A digit of any script (full-width, Arabic-Indic) as the ASCII digit it
// stands for; any other character as it is. Typed into a number, so that
// the number read is the one typed.
QChar PlainDigit(QChar Key);

// Whether a character may stand in a number text that TextToDecimal reads:
// a digit, ',' or '.', a sign (also the typographic minus), a blank that
// groups thousands, an exponent letter or a bracket of a negative. A number
// box's key filter refuses only what is not; the rest is read whole.
bool MayBelongToNumber(QChar C);

// Ё read as Е and ё as е, for searches where people type either.
String FoldYo(const String& Text);
