// FieldValues.h: a whole text typed, pasted or imported into a field, read as
// the field's value or refused with a Russian message that names the box.
// The data-bound boxes, the grids, paste and import all read through it.
#pragma once

#include "platform/rtl/TextValues.h"
#include "platform/rtl/Variants.h"

class TField;

// The value of Field that Text names: Null for a text of blanks; numbers,
// dates and times read by the routines of TextValues.h and checked against the
// field's range and scale; other fields take the text as it is. A text that is
// no such value raises EConvertError with a Russian message that names BoxName
// (the field's display name when BoxName is empty) and the text.
Variant TextToFieldValue(TField* Field, const String& Text, const String& BoxName = String());
// Whether the field reads its values through TextToFieldValue rather than
// taking the text as it is.
bool FieldReadsTextAsValue(TField* Field);
// Whether the field reads its text as a number (whole, decimal or float).
bool FieldReadsTextAsNumber(TField* Field);
// Whether a key typed into the field's box stays in its text: into a number
// every character that may belong to one, the text being read whole when it
// is written; into anything else every character.
bool FieldKeepsTypedChar(TField* Field, QChar Key);
// How many digits of a second's fraction the field keeps.
int FieldFractionDigits(TField* Field);
