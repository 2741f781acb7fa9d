// TextValuesEh.h: a whole text that a user types, pastes or imports, read
// as one value of a field, or refused with a message naming the box. Every
// editor, grid cell, paste and import of the grid library reads through it,
// so that one text gives one value wherever it is entered.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

class TField;

// A number in Russian or '.' notation: blanks (also no-break and thin ones)
// group thousands; ',' or '.' is the decimal separator, and when both occur
// the last one is; one of them occurring several times groups thousands (in
// groups of three). A sign '+', '-' or the typographic minus; "(100)" is
// negative; an exponent "e-3". Full-width digits read as digits. Anything
// else refuses the whole text. On success Decimal is the exact value as
// plain decimal text with '.' ("-1234.5", "0.05", "12").
bool TextToDecimalEh(const String& Text, String& Decimal);
// The same text as a double; a value beyond the double's range is refused.
bool TextToNumberEh(const String& Text, double& Value);

// What a date text must name.
enum TTextDateKindEh { tdkDateEh, tdkTimeEh, tdkDateTimeEh };

// A whole date "15.03.2024" (also with '/'), or ISO "2024-03-15", with a
// four-digit year; with tdkDateTimeEh an optional time "12:30" or
// "12:30:05" after a blank or 'T'; with tdkTimeEh only a time. Blanks around
// are ignored; a day the month lacks, or a missing part, refuses the text.
bool TextToDateTimeEh(const String& Text, TTextDateKindEh Kind, TDateTime& Value);

// The value of Field that Text names: Null for a text of blanks; numbers,
// dates and times read as above and checked against the field's range and
// scale; other fields take the text as it is. A text that is no such value
// raises EConvertError with a Russian message that names BoxName (the
// field's display name when BoxName is empty) and the text.
Variant TextToFieldValueEh(TField* Field, const String& Text, const String& BoxName = String());
// Whether the field reads its values through TextToFieldValueEh rather than
// taking the text as it is.
bool FieldReadsTextAsValueEh(TField* Field);

// A digit of any script (full-width, Arabic-Indic) as the ASCII digit it
// stands for; any other character as it is. Typed into a number, so that
// the number read is the one typed.
QChar PlainDigitEh(QChar Key);

// Ё read as Е and ё as е, for searches where people type either.
String FoldYoEh(const String& Text);
