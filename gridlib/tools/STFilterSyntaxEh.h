// STFilterSyntaxEh.h: the column-filter text a user types in a grid's filter
// row (">= 10 AND < 20", "~ abc%", "in (1,2)", "=Null"): its parsed form, the
// parser, the operand conversion, the writer of dataset filter text and the
// matcher that tests a field value against a parsed condition.
#pragma once

#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <cstdint>
#include <functional>
#include <vector>

// The operators; the same values serve as token kinds while parsing.
enum TSTFilterOperatorEh : std::uint8_t {
  foNon, foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual, foLike, foNotLike,
  foIn, foNotIn, foNull, foNotNull, foAND, foOR, foValue, foEqualToNull, foNotEqualToNull
};

enum TSTOperandTypeEh { botNon, botString, botNumber, botDateTime, botBoolean };

// The operator a bare value (no leading operator) receives.
enum TSTFilterDefaultOperatorEh {
  fdoAuto, fdoEqual, fdoNotEqual, fdoGreaterThan, fdoLessThan, fdoGreaterOrEqual, fdoLessOrEqual, fdoLike,
  fdoNotLike, fdoIn, fdoNotIn, fdoBeginsWith, fdoDoesntBeginWith, fdoEndsWith, fdoDoesntEndWith, fdoContains,
  fdoDoesntContain
};

// A parsed condition: one or two comparisons joined by AND or OR. In force
// when Operator1 is not foNon. A pattern's escape character (typed as
// "~ '50!%' ESCAPE '!'", as in SQL) makes the "%", "_" or itself after it
// literal; a null character: the pattern has none.
struct TSTFilterExpressionEh {
  TSTOperandTypeEh ExpressionType = botNon;
  TSTFilterOperatorEh Operator1 = foNon;
  Variant Operand1 = Null;
  TSTFilterOperatorEh Relation = foNon;
  TSTFilterOperatorEh Operator2 = foNon;
  Variant Operand2 = Null;
  QChar Escape1;
  QChar Escape2;
};

// A filter text the parser refuses. The message is the library's text and
// the trimmed filter text; Position (1-based, in the trimmed text) is where
// the parser stood.
class ESTFilterSyntaxError : public Exception {
public:
  ESTFilterSyntaxError(const String& Msg, int Position) : Exception(Msg), FPosition(Position) {}
  int Position() const { return FPosition; }

private:
  int FPosition;
};

// The sign shown in a filter cell ("=", "<>", "~", "In", "Null", …).
String STFilterOperatorSignEh(TSTFilterOperatorEh Operator);
// The text written into a dataset filter ("=", "IS NULL", "AND", …).
String STFilterOperatorTextEh(TSTFilterOperatorEh Operator);
// The operand type of a field data type.
TSTOperandTypeEh STFilterOperandTypeOfFieldEh(TFieldType DataType);

void ClearSTFilterExpressionEh(TSTFilterExpressionEh& Expression);
// Parses Text into Expression (whose ExpressionType the caller set); True
// exactly when a second condition was parsed. Raises ESTFilterSyntaxError,
// or EConvertError naming BoxName for a number or date that cannot be read
// whole. Numbers become exact decimals; dates are read the Russian way or
// in ISO.
bool ParseSTFilterExpressionEh(const String& Text, TSTFilterExpressionEh& Expression,
                               TSTFilterDefaultOperatorEh DefaultOperator, const String& BoxName = String());
// Converts a parsed operand (texts, or an array of them) to the type.
void ConvertSTFilterOperandEh(Variant& Operand, TSTOperandTypeEh OperandType, const String& BoxName = String());

// The expression as a user would type it (">= 10 AND < 20", "In ('a','b')",
// "=Null"); parsing the text gives the expression back. Empty when the
// expression is not in force or has no operand type.
String STFilterExpressionToTextEh(const TSTFilterExpressionEh& Expression);

// The values of an operand: an array's elements, else the value itself.
std::vector<Variant> STFilterOperandValuesEh(const Variant& Operand);

// Turns a date-time operand into filter text; unset: the program's date text
// in quotes.
using TSTFilterDateToTextEh = std::function<String(TDateTime Value)>;
// One condition as dataset filter text, led by a blank: " [Qty] >= 5".
// Numbers are written with "." whatever the program's locale, "]" in a field
// name is doubled, "'" in a text doubled.
void WriteSTFilterConditionEh(TSTFilterOperatorEh Operator, const Variant& Operand, const String& FieldName,
                              String& Text, bool UseInList, bool NullAsEquality, bool UseLike,
                              const TSTFilterDateToTextEh& DateToText = nullptr);
using TSTFilterConditionWriterEh = std::function<void(TSTFilterOperatorEh Operator, const Variant& Operand,
                                                      const String& FieldName, String& Text, bool UseInList,
                                                      bool NullAsEquality, bool UseLike,
                                                      const TSTFilterDateToTextEh& DateToText)>;

// A typed pattern (its escape character, if any, resolved) as a dataset
// filter's LIKE reads it: "%" and "_" wildcards, any other character
// literal, written "[x]" where the dataset would read it otherwise.
String STFilterLikeDatasetPatternEh(const String& Pattern, QChar Escape);

// Whether a field value satisfies the parsed condition. Texts compare in the
// program's order, ignoring case when CaseInsensitive; "%" and "_" are the
// only wildcards of a pattern, unless escaped. An operand that is
// Unassigned (a display value a lookup list does not hold) matches nothing.
bool STFilterValueMatchesEh(const TSTFilterExpressionEh& Expression, const Variant& Value, bool CaseInsensitive);
