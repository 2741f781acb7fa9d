// TextValuesEh.h: the grid library's names of the program's one reader of
// whole texts (platform/rtl/TextValues.h, platform/data/FieldValues.h), so
// that the grids, editors, paste and import read as every other box does.
#pragma once

#include "platform/data/FieldValues.h"
#include "platform/rtl/TextValues.h"

using TTextDateKindEh = TTextDateKind;
inline constexpr TTextDateKindEh tdkDateEh = tdkDate;
inline constexpr TTextDateKindEh tdkTimeEh = tdkTime;
inline constexpr TTextDateKindEh tdkDateTimeEh = tdkDateTime;

inline bool TextToDecimalEh(const String& Text, String& Decimal) { return TextToDecimal(Text, Decimal); }
inline bool TextToNumberEh(const String& Text, double& Value) { return TextToNumber(Text, Value); }
inline bool TextToDateTimeEh(const String& Text, TTextDateKindEh Kind, TDateTime& Value)
{
  return TextToDateTime(Text, Kind, Value);
}
inline Variant TextToFieldValueEh(TField* Field, const String& Text, const String& BoxName = String())
{
  return TextToFieldValue(Field, Text, BoxName);
}
inline bool FieldReadsTextAsValueEh(TField* Field) { return FieldReadsTextAsValue(Field); }
inline bool FieldReadsTextAsNumberEh(TField* Field) { return FieldReadsTextAsNumber(Field); }
inline bool FieldKeepsTypedCharEh(TField* Field, QChar Key) { return FieldKeepsTypedChar(Field, Key); }
inline QChar PlainDigitEh(QChar Key) { return PlainDigit(Key); }
inline String FoldYoEh(const String& Text) { return FoldYo(Text); }
inline bool MayBelongToNumberEh(QChar C) { return MayBelongToNumber(C); }
