// STFilterSyntaxEhTest.cpp: the column-filter text as tables of cases: what
// the parser makes of typed texts and which error it raises where, the text
// written back, the dataset filter text and the value matcher.
#include "gridlib/tools/STFilterSyntaxEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"

#include <gtest/gtest.h>

namespace {

// Renders an operand so that its variant kind shows in the text: the number 5 reads N:5 and the
// string 5 reads '5', so a row in the tables below fails when the parser keeps the right
// characters in the wrong type. Describe calls it for both conditions.
String OperandText(const Variant& V)
{
  // Empty and Null are different states and get different marks. An operand that was never
  // assigned reads "?", while a Null inside a list reads "Null".
  if (V.IsEmpty())
    return QStringLiteral("?");
  if (V.IsNull())
    return QStringLiteral("Null");
  // Lists recurse item by item, so a mixed list keeps each item's kind: 1 and Null read
  // [N:1,Null]. The brackets also tell an array from a single value, which is how "in (5)" is seen
  // to give In(N:5) and not In([N:5]).
  if (V.IsArray()) {
    QStringList Items;
    for (int I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
      Items << OperandText(V[I]);
    return u'[' + Items.join(u',') + u']';
  }
  // In this format "nn" stands for minutes. Seconds are left out, so two times within one minute
  // read the same here.
  if (VarType(V) == varDate)
    return QStringLiteral("D:") + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), V.AsDateTime());
  // QString::number keeps six significant digits and writes a decimal point: 1234.5 reads
  // N:1234.5, but 12345678901234567 reads N:1.23457e+16. Long numbers therefore have to be checked
  // on the text written back or with the matcher, not on this form.
  if (VarIsNumeric(V))
    return QStringLiteral("N:") + QString::number(V.AsDouble());
  // Quotes inside the value are not doubled, so O'Neil reads 'O'Neil'. The expected texts show the
  // value after unquoting, not the way it was typed.
  return u'\'' + V.AsString() + u'\'';
}

// A null character means that the condition has no escape, and then nothing is added, so patterns
// without the clause keep their short form.
String EscapeText(QChar Escape) { return Escape.isNull() ? String() : QStringLiteral(" esc ") + Escape; }

// "=(N:5) AND <(N:20)": each condition as its sign and operand, and a
// pattern's escape character.
String Describe(const TSTFilterExpressionEh& E)
{
  // With no first operator the whole filter counts as empty, and the relation and second condition
  // are not looked at.
  if (E.Operator1 == foNon)
    return QStringLiteral("(none)");
  // The general form is built first and then replaced for the two null operators, which take no
  // operand. Without that, their unused operand would show up in the text.
  String T = STFilterOperatorSignEh(E.Operator1) + u'(' + OperandText(E.Operand1) + u')' + EscapeText(E.Escape1);
  if (E.Operator1 == foNull)
    T = QStringLiteral("=Null");
  if (E.Operator1 == foNotNull)
    T = QStringLiteral("<>Null");
  // A relation of foNon means a single condition, so the second operator and operand are read only
  // past this check. The null operators again stand without an operand, as in "=(N:1) AND =Null".
  if (E.Relation != foNon) {
    T += u' ' + STFilterOperatorSignEh(E.Relation) + u' ';
    if (E.Operator2 == foNull)
      T += QStringLiteral("=Null");
    else if (E.Operator2 == foNotNull)
      T += QStringLiteral("<>Null");
    else
      T += STFilterOperatorSignEh(E.Operator2) + u'(' + OperandText(E.Operand2) + u')' + EscapeText(E.Escape2);
  }
  return T;
}

// One row: the typed text, the operand type it is parsed for, the operator given to a text that
// names none, the result in Describe's form, and the parser's return value, which these rows
// expect to be true exactly when there are two conditions.
struct ParseCase {
  const char* Text;
  TSTOperandTypeEh Type;
  TSTFilterDefaultOperatorEh Default;
  const char* Expected;
  bool Second;
};

// Parses and describes; an error as "!" and its library text.
String ParseOrError(const String& Text, TSTOperandTypeEh Type, TSTFilterDefaultOperatorEh Default, bool* Second,
                    TSTFilterExpressionEh* Out = nullptr)
{
  // A fresh expression for each call keeps one row's result out of the next. The type has to be
  // set before parsing, because the same text gives different operands by type: "in (1,5)" is a
  // list of numbers only for a numeric one.
  TSTFilterExpressionEh E;
  E.ExpressionType = Type;
  try {
    // Second and Out are written only after the parser has returned. When it throws, the caller's
    // variables keep what they held before the call.
    const bool S = ParseSTFilterExpressionEh(Text, E, Default);
    if (Second)
      *Second = S;
    if (Out)
      *Out = E;
    return Describe(E);
  } catch (const ESTFilterSyntaxError& Error) {
    // A syntax error is compared by its full message, which Err rebuilds on the expected side. A
    // failed conversion gives a fixed mark instead, so the wording of that message does not matter
    // to the tests.
    return QStringLiteral("!") + Error.Message();
  } catch (const EConvertError&) {
    return QStringLiteral("!convert");
  }
}

// Builds the message expected for a syntax error: the library's text followed by the typed text
// without its outer blanks. For "  = 'abc  " the second part is "= 'abc".
String Err(const String& LibraryText, const char* Trimmed)
{
  return QStringLiteral("!") + LibraryText + QString::fromUtf8(Trimmed);
}

// Quotes and commas carry most of the rules here. Outside a list a comma is a decimal sign, so "=
// 1,5" is 1.5; inside one it separates items, so "in (1,5)" is 1 and 5, and 1.5 has to be quoted
// as '1,5'. Inside quotes, words such as "in" lose their meaning and a doubled quote stands for
// one.
TEST(STFilterSyntaxEh, ParsesTypedTexts)
{
  // A bare text takes the default operator. Under fdoAuto that is "~" for a string and "=" for a
  // number, and fdoContains puts % on both ends unless the text has a wildcard: "%abc" stays as it
  // is, but '50!%' with escape '!' is still wrapped, since its % is escaped. Some texts that do
  // not parse as a condition become one pattern of the whole text, even for numbers: "in (1,2" and
  // "> null" do. After a relation the rule differs: "= 1 AND in (2,3" is accepted as a list.
  const ParseCase Cases[] = {
    {"", botString, fdoAuto, "(none)", false},
    {"    ", botNumber, fdoAuto, "(none)", false},
    {"5", botNumber, fdoAuto, "=(N:5)", false},
    {"abc", botString, fdoAuto, "~('abc')", false},
    {"abc", botString, fdoContains, "~('%abc%')", false},
    {"abc", botString, fdoBeginsWith, "~('abc%')", false},
    {"abc", botString, fdoEndsWith, "~('%abc')", false},
    {"%abc", botString, fdoContains, "~('%abc')", false},
    {"abc", botString, fdoDoesntContain, "!~('%abc%')", false},
    {"abc", botString, fdoNotEqual, "<>('abc')", false},
    {">= 10 AND < 20", botNumber, fdoAuto, ">=(N:10) AND <(N:20)", true},
    {">=10 and <20", botNumber, fdoAuto, ">=(N:10) AND <(N:20)", true},
    {"= 1 | = 2", botNumber, fdoAuto, "=(N:1) OR =(N:2)", true},
    {"= 1 & = 2", botNumber, fdoAuto, "=(N:1) AND =(N:2)", true},
    {"> 1 OR 7", botNumber, fdoAuto, ">(N:1) OR =(N:7)", true},
    {"<> 3", botNumber, fdoAuto, "<>(N:3)", false},
    {"!= 3", botNumber, fdoAuto, "<>(N:3)", false},
    {"<= -2,5", botNumber, fdoAuto, "<=(N:-2.5)", false},
    {"=Null", botString, fdoAuto, "=Null", false},
    {"= null", botNumber, fdoAuto, "=Null", false},
    {"<> NULL", botString, fdoAuto, "<>Null", false},
    {"!= null", botString, fdoAuto, "<>Null", false},
    {"> null", botNumber, fdoAuto, "~('> null')", false},
    {"in (1,2,3)", botNumber, fdoAuto, "In([N:1,N:2,N:3])", false},
    {"in (5)", botNumber, fdoAuto, "In(N:5)", false},
    {"IN(1,Null)", botNumber, fdoAuto, "In([N:1,Null])", false},
    {"!in('a','b')", botString, fdoAuto, "!In(['a','b'])", false},
    {"NOT IN ('a')", botString, fdoAuto, "!In('a')", false},
    {"in (1,2", botNumber, fdoAuto, "~('in (1,2')", false},
    {"in ('a', 'b')", botString, fdoAuto, "In(['a','b'])", false},
    {"in ( a b , 'c' )", botString, fdoAuto, "In(['a b','c'])", false},
    {"in (abc, null)", botString, fdoAuto, "In(['abc',Null])", false},
    {"in (2, null)", botNumber, fdoAuto, "In([N:2,Null])", false},
    {"= 1 OR in (2, 3)", botNumber, fdoAuto, "=(N:1) OR In([N:2,N:3])", true},
    {"= 1 234,5", botNumber, fdoAuto, "=(N:1234.5)", false},
    {"= 2024-02-01", botDateTime, fdoAuto, "=(D:2024-02-01 00:00)", false},
    {"in (2024-02-01, 15.03.2024 10:30)", botDateTime, fdoAuto, "In([D:2024-02-01 00:00,D:2024-03-15 10:30])",
     false},
    {"'it''s'", botString, fdoAuto, "~('it's')", false},
    {"= red and blue", botString, fdoAuto, "=('red') AND ~('blue')", true},
    {"= 'rain in spain'", botString, fdoAuto, "=('rain in spain')", false},
    {"= a android", botString, fdoAuto, "=('a android')", false},
    {"~ abc%", botString, fdoAuto, "~('abc%')", false},
    {"like 'a_c'", botString, fdoAuto, "~('a_c')", false},
    {"!~ x", botString, fdoAuto, "!~('x')", false},
    {"NOT LIKE abc%", botString, fdoAuto, "!~('abc%')", false},
    {"=''", botString, fdoAuto, "=('')", false},
    {"= 'O''Neil' OR = '50%_]'", botString, fdoAuto, "=('O'Neil') OR =('50%_]')", true},
    {"= 1,5", botNumber, fdoAuto, "=(N:1.5)", false},
    {"= 1.5", botNumber, fdoAuto, "=(N:1.5)", false},
    {"in (1,5)", botNumber, fdoAuto, "In([N:1,N:5])", false},
    {"in ('1,5',2)", botNumber, fdoAuto, "In([N:1.5,N:2])", false},
    {"= 01.02.2024", botDateTime, fdoAuto, "=(D:2024-02-01 00:00)", false},
    {">= 01.02.2024 AND < 01.03.2024 12:30", botDateTime, fdoAuto,
     ">=(D:2024-02-01 00:00) AND <(D:2024-03-01 12:30)", true},
    {"> now", botDateTime, fdoAuto, ">('now')", false},
    {"= 5 (x", botNumber, fdoAuto, "~('= 5 (x')", false},
    {"= 1 AND in (2,3", botNumber, fdoAuto, "=(N:1) AND In([N:2,N:3])", true},
    {"= 1 AND = Null", botNumber, fdoAuto, "=(N:1) AND =Null", true},
    // A quoted pattern may name its escape character, as SQL writes it.
    {"~ '%50!%%' ESCAPE '!'", botString, fdoAuto, "~('%50!%%') esc !", false},
    {"NOT LIKE 'a\\_%' escape '\\'", botString, fdoAuto, "!~('a\\_%') esc \\", false},
    {"'50!%' escape '!'", botString, fdoContains, "~('%50!%%') esc !", false},
    {"'50#_'escape'#'", botString, fdoAuto, "~('50#_') esc #", false},
    {"~ 'a%' ESCAPE '''' OR ~ 'b!_' ESCAPE '!'", botString, fdoAuto, "~('a%') esc ' OR ~('b!_') esc !", true},
    {"= x OR 'y!%' escape '!'", botString, fdoAuto, "=('x') OR ~('y!%') esc !", true},
    // Texts without that clause read as they always did.
    {"~ 50!% escape '!'", botString, fdoAuto, "~('50!% escape '!'')", false},
    {"~ a\\%", botString, fdoAuto, "~('a\\%')", false},
    {"~ '[%]'", botString, fdoAuto, "~('[%]')", false},
  };
  for (const ParseCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Starts as the opposite of what is expected. If parsing throws, Second is never written and
    // the check below fails, instead of passing on a lucky initial value.
    bool Second = !C.Second;
    EXPECT_EQ(ParseOrError(QString::fromUtf8(C.Text), C.Type, C.Default, &Second), QString::fromUtf8(C.Expected));
    EXPECT_EQ(Second, C.Second);
  }
}

// Each row is parsed through ParseOrError for the message, and rows with a position are parsed a
// second time, because ParseOrError does not hand the position on.
TEST(STFilterSyntaxEh, ErrorsCarryTheLibraryTextAndWhere)
{
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  // Expected is a String built at run time, not a literal, because its first part comes from the
  // library's language constants. The rows thus do not depend on the wording of those texts.
  struct ErrorCase {
    const char* Text;
    TSTOperandTypeEh Type;
    String Expected;
    int Position;   // 0: not checked
  };
  // Positions count from 1 in the trimmed text. In "= rain in spain" the 11 is the "s" of "spain",
  // where a bracket was due; for "null" the 5 lies just past the last character; for "  = 'abc  "
  // the 7 follows the six characters left after trimming. The ESCAPE rows fix the clause's limits:
  // a quoted single character, not %, after a quoted text pattern in which the escape does not
  // come last.
  const ErrorCase Cases[] = {
    {"null", botString, Err(L->UnexpectedExpressionAfterOperatorEh(), "null"), 5},
    {"!null", botString, Err(L->UnexpectedExpressionAfterOperatorEh(), "!null"), 6},
    {"in 1", botNumber, Err(L->LeftBracketExpectedEh(), "in 1"), 4},
    {"  = 'abc  ", botString, Err(L->QuoteIsAbsentEh(), "= 'abc"), 7},
    {"= rain in spain", botString, Err(L->LeftBracketExpectedEh(), "= rain in spain"), 11},
    {"= 5 AND", botNumber, Err(L->ErrorInExpressionEh(), "= 5 AND"), 0},
    {"'a' 'b'", botString, Err(L->UnexpectedANDorOREh(), "'a' 'b'"), 0},
    {"= 1 AND > null", botNumber, Err(L->UnexpectedExpressionBeforeNullEh(), "= 1 AND > null"), 0},
    {"= 1 AND null", botNumber, Err(L->UnexpectedExpressionAfterOperatorEh(), "= 1 AND null"), 0},
    {"= 1 AND OR 2", botNumber, Err(L->IncorrectExpressionEh(), "= 1 AND OR 2"), 0},
    {"= 1 AND (", botNumber, Err(L->IncorrectExpressionEh(), "= 1 AND ("), 0},
    {"(", botString, Err(L->ErrorInExpressionEh(), "("), 1},
    {"AND 5", botNumber, Err(L->ErrorInExpressionEh(), "AND 5"), 0},
    {"=", botNumber, Err(L->UnexpectedExpressionAfterOperatorEh(), "="), 2},
    {"= =", botNumber, Err(L->UnexpectedExpressionAfterOperatorEh(), "= ="), 0},
    {"= 1 OR = 2 AND = 3", botString, Err(L->IncorrectExpressionEh(), "= 1 OR = 2 AND = 3"), 12},
    {"= 1 OR in (2,3) OR = 5", botNumber, Err(L->IncorrectExpressionEh(), "= 1 OR in (2,3) OR = 5"), 17},
    {"= 1 OR in (2,3 = 5", botNumber, Err(L->RightBracketExpectedEh(), "= 1 OR in (2,3 = 5"), 0},
    {"= abc", botNumber, QStringLiteral("!convert"), 0},
    {"= 12abc34", botNumber, QStringLiteral("!convert"), 0},
    {"= 32.13.2024", botDateTime, QStringLiteral("!convert"), 0},
    {"~ '50!' ESCAPE '!'", botString, Err(L->IncorrectExpressionEh(), "~ '50!' ESCAPE '!'"), 0},
    {"~ 'a' ESCAPE 'ab'", botString, Err(L->IncorrectExpressionEh(), "~ 'a' ESCAPE 'ab'"), 0},
    {"~ 'a' ESCAPE ''", botString, Err(L->IncorrectExpressionEh(), "~ 'a' ESCAPE ''"), 0},
    {"~ 'a' ESCAPE '%'", botString, Err(L->IncorrectExpressionEh(), "~ 'a' ESCAPE '%'"), 0},
    {"~ 'a' ESCAPE !", botString, Err(L->IncorrectExpressionEh(), "~ 'a' ESCAPE !"), 0},
    {"= 'a!%' ESCAPE '!'", botString, Err(L->IncorrectExpressionEh(), "= 'a!%' ESCAPE '!'"), 0},
    {"'5' ESCAPE '!'", botNumber, Err(L->IncorrectExpressionEh(), "'5' ESCAPE '!'"), 0},
    {"in ('a') ESCAPE '!'", botString, Err(L->UnexpectedANDorOREh(), "in ('a') ESCAPE '!'"), 0},
    {"~ 'a' escaped '!'", botString, Err(L->UnexpectedANDorOREh(), "~ 'a' escaped '!'"), 0},
  };
  for (const ErrorCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ParseOrError(QString::fromUtf8(C.Text), C.Type, fdoAuto, nullptr), C.Expected);
    // The rows that expect "!convert" all have position 0 and leave here. That matters because the
    // second parse below catches syntax errors alone, and an EConvertError would end the whole
    // test.
    if (C.Position == 0)
      continue;
    TSTFilterExpressionEh E;
    E.ExpressionType = C.Type;
    try {
      ParseSTFilterExpressionEh(QString::fromUtf8(C.Text), E, fdoAuto);
      // Reached when the parser returns normally. Without this line a text that no longer raises
      // an error would skip the position check unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ESTFilterSyntaxError& Error) {
      EXPECT_EQ(Error.Position(), C.Position);
    }
  }
}

// The writer need not repeat what was typed, but its text has to parse back to the same meaning.
// So each row checks two things: the exact written form, and that parsing it again gives the same
// description as the first time.
TEST(STFilterSyntaxEh, TextWrittenBackParsesToTheSameExpression)
{
  struct Case {
    const char* Typed;
    TSTOperandTypeEh Type;
    const char* Shown;
  };
  // The written form is uniform: operators are spelled one way, dates go out as day.month.year,
  // and a time is added when there is one. A decimal comma is plain in "= 1,25" but quoted inside
  // a list, where it would otherwise split the item in two. 12345678901234567 is above 2^53 and
  // odd, so a double cannot hold it; the row demands that all its digits survive.
  const Case Cases[] = {
    {">=10  and  <20", botNumber, ">= 10 AND < 20"},
    {"in (1,5)", botNumber, "In (1,5)"},
    {"in ('1,5',2)", botNumber, "In ('1,5',2)"},
    {"in (1,null)", botNumber, "In (1,Null)"},
    {"!in('a','b')", botString, "!In ('a','b')"},
    {"= 'O''Neil' | ~ '%]_'", botString, "= 'O''Neil' OR ~ '%]_'"},
    {"= null", botString, "=Null"},
    {"!= null", botNumber, "<>Null"},
    {"abc", botString, "~ 'abc'"},
    {"= 1,25", botNumber, "= 1,25"},
    {"= 12345678901234567", botNumber, "= 12345678901234567"},
    {"in (1.5, 12345678901234568)", botNumber, "In ('1,5',12345678901234568)"},
    {"= 2024-02-01", botDateTime, "= 01.02.2024"},
    {"> 01.02.2024", botDateTime, "> 01.02.2024"},
    {"> 01.02.2024 10:30", botDateTime, "> 01.02.2024 10:30:00"},
    {"> null", botNumber, "~ '> null'"},
    {"~ '%50!%%' escape '!' OR !~ 'x''_' ESCAPE ''''", botString,
     "~ '%50!%%' ESCAPE '!' OR !~ 'x''_' ESCAPE ''''"},
    {"'5!%' escape '!'", botString, "~ '5!%' ESCAPE '!'"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    TSTFilterExpressionEh E;
    // E receives the parsed expression through the last argument and is what the writer turns into
    // text; First keeps its description for the comparison after the second parse.
    const String First = ParseOrError(QString::fromUtf8(C.Typed), C.Type, fdoAuto, nullptr, &E);
    const String Shown = STFilterExpressionToTextEh(E);
    EXPECT_EQ(Shown, QString::fromUtf8(C.Shown));
    // Describe rounds long numbers to six digits, so this comparison alone would miss a changed
    // last digit. The exact check of Shown above covers that.
    EXPECT_EQ(ParseOrError(Shown, C.Type, fdoAuto, nullptr), First);
  }
}

TEST(STFilterSyntaxEh, WritesDatasetFilterText)
{
  // UseInList chooses between In(...) and equalities joined by OR, NullAsEquality between "= NULL"
  // and "IS NULL", and UseLike set to false turns a pattern condition into plain = or <>.
  struct Case {
    TSTFilterOperatorEh Op;
    Variant Operand;
    const char* Field;
    bool UseInList, NullAsEquality, UseLike;
    const char* Expected;
  };
  // Spaces count, since the texts are compared exactly. A Null cannot be matched by In, so 1 and
  // Null give "In(1) OR [Qty] Is Null". A field text with a semicolon names several fields, paired
  // with the operand array by position: "a;b" with 1 and 2 gives [a] = 1 AND [b] = 2, and an array
  // of such arrays joins the groups with OR. A "]" in a field name and a quote in a value are
  // doubled.
  const Case Cases[] = {
    {foIn, VarArrayOf({"a", "b"}), "Name", true, false, true, " ([Name] In('a' ,  'b') )"},
    {foIn, VarArrayOf({"a", "b"}), "Name", false, false, true, " ([Name] = 'a' OR [Name] = 'b')"},
    {foIn, VarArrayOf({1.0, 2.0}), "Qty", true, false, true, " ([Qty] In(1 ,  2) )"},
    {foNotIn, VarArrayOf({1.0, 2.0}), "Qty", true, false, true, " ([Qty] Not In(1 ,  2) )"},
    {foNotIn, VarArrayOf({1.0, 2.0}), "Qty", false, false, true, " NOT ([Qty] = 1 OR [Qty] = 2)"},
    {foIn, VarArrayOf({1.0, Null}), "Qty", true, false, true, " ([Qty] In(1) OR [Qty] Is Null )"},
    {foIn, VarArrayOf({Null, Null}), "Qty", true, false, true, " ([Qty] Is Null OR [Qty] Is Null)"},
    {foIn, 5.0, "Qty", true, false, true, " ([Qty] = 5)"},
    {foIn, VarArrayOf({1.5, 2.25}), "Qty", true, false, true, " ([Qty] In(1.5 ,  2.25) )"},
    {foNotLike, "x%", "Name", false, false, true, " Not ( [Name] Like 'x%')"},
    {foLike, "x%", "Name", false, false, true, " [Name] Like 'x%'"},
    {foLike, "x%", "Name", false, false, false, " [Name] = 'x%'"},
    {foNotLike, "x%", "Name", false, false, false, " [Name] <> 'x%'"},
    {foGreaterOrEqual, 5.0, "Qty", false, false, true, " [Qty] >= 5"},
    {foGreaterOrEqual, 1.5, "Qty", false, false, true, " [Qty] >= 1.5"},
    {foNull, Null, "Name", false, false, true, " [Name] IS NULL"},
    {foNotNull, Null, "Name", false, false, true, " [Name] IS NOT NULL"},
    {foNull, Null, "Name", false, true, true, " [Name] = NULL"},
    {foNotNull, Null, "Name", false, true, true, " [Name] <> NULL"},
    {foEqual, "O'Neil", "a]b", false, false, true, " [a]]b] = 'O''Neil'"},
    {foEqual, VarArrayOf({1.0, 2.0}), "a;b", false, false, true, "(  [a] = 1 AND  [b] = 2 )"},
    {foIn, VarArrayOf({VarArrayOf({1.0, 2.0}), VarArrayOf({3.0, 4.0})}), "a;b", true, false, true,
     " ((  [a] = 1 AND  [b] = 2 ) OR (  [a] = 3 AND  [b] = 4 ))"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expected);
    // Declared inside the loop so that each condition is written into an empty text.
    String Text;
    WriteSTFilterConditionEh(C.Op, C.Operand, QString::fromUtf8(C.Field), Text, C.UseInList, C.NullAsEquality,
                             C.UseLike);
    EXPECT_EQ(Text, QString::fromUtf8(C.Expected));
  }
  // A typed pattern in the dataset's LIKE form.
  const std::pair<const char*, const char*> Patterns[] = {
    {"%50!%%", "%50[%]%"}, {"a!_b_", "a[_]b_"}, {"!!", "!"}, {"!x", "x"}, {"a[b]*?", "a[[]b][*][?]"},
    {"!", "!"},
  };
  // With "!" as escape, "%50!%%" becomes "%50[%]%": the outer wildcards stay and the escaped one
  // goes into brackets. The characters "[", "*" and "?" are bracketed even unescaped, so that they
  // stand for themselves. "!!" gives one "!", "!x" gives "x", and a "!" at the very end is kept.
  for (auto [Typed, Dataset] : Patterns)
    EXPECT_EQ(STFilterLikeDatasetPatternEh(QString::fromUtf8(Typed), u'!'), QString::fromUtf8(Dataset)) << Typed;
  // Without an escape character the "!" is ordinary text and the % after it stays a wildcard, so
  // the pattern passes unchanged.
  EXPECT_EQ(STFilterLikeDatasetPatternEh(QStringLiteral("50!%"), QChar()), QStringLiteral("50!%"));
  String Dated;
  // The last argument lets the caller decide how a date is written. Day number 45323 is 2024-02-01
  // in TDateTime's count, and the lambda's "#45323#" has to appear in the text as it is.
  WriteSTFilterConditionEh(foLessThan, Variant(TDateTime(45323.0)), QStringLiteral("d"), Dated, false, false, true,
                           [](TDateTime D) { return QStringLiteral("#%1#").arg(double(D)); });
  EXPECT_EQ(Dated, QStringLiteral(" [d] < #45323#"));
}

// Each filter is parsed and then applied to a single value, so a row can fail through the parser
// as well as through the matcher.
TEST(STFilterSyntaxEh, MatchesValuesLiterally)
{
  struct Case {
    const char* Filter;
    TSTOperandTypeEh Type;
    Variant Value;
    bool Expected;
  };
  // Wildcards work under "~" and not under "=": 'a_c' equals a_c alone but as a pattern also fits
  // abc. "[" and "*" are plain characters even in a pattern. Letter case is ignored, Cyrillic
  // included. A Null value meets =Null or a list that holds null, and fails negative conditions
  // such as "<> 'a'" and "!in (1,2)"; an empty string is not Null. The two 17-digit integers
  // differ by 1 and would be equal as doubles.
  const Case Cases[] = {
    {"= 'O''Neil'", botString, "o'neil", true},
    {"= '50%'", botString, "50%", true},
    {"= '50%'", botString, "500", false},
    {"= 'a_c'", botString, "abc", false},
    {"= 'a_c'", botString, "a_c", true},
    {"= 'x]'", botString, "x]", true},
    {"~ 'a_c'", botString, "abc", true},
    {"~ '[a]%'", botString, "[a]bc", true},
    {"~ '[a]%'", botString, "abc", false},
    {"~ '%50*%'", botString, "1 50* 2", true},
    {"~ '%50*%'", botString, "1 500 2", false},
    {"!~ 'a%'", botString, "Abc", false},
    {"!~ 'a%'", botString, Null, false},
    {">= 10 AND < 20", botNumber, 10, true},
    {">= 10 AND < 20", botNumber, 20, false},
    {">= 10 AND < 20", botNumber, Null, false},
    {"= 1,5", botNumber, 1.5, true},
    {"= 0.1", botNumber, 0.1, true},
    {"= 12345678901234567", botNumber, Variant(Int64(12345678901234567)), true},
    {"= 12345678901234567", botNumber, Variant(Int64(12345678901234568)), false},
    {"< 12345678901234568", botNumber, Variant(Int64(12345678901234567)), true},
    {"in (abc, null)", botString, Null, true},
    {"in ('abc', 'елка')", botString, "ЕЛКА", true},
    {"in (1,2)", botNumber, 2, true},
    {"in (1,2)", botNumber, 3, false},
    {"in (1,null)", botNumber, Null, true},
    {"!in (1,2)", botNumber, 3, true},
    {"!in (1,2)", botNumber, Null, false},
    {"=Null", botString, Null, true},
    {"=Null", botString, "", false},
    {"<>Null", botString, "a", true},
    {"<> 'a'", botString, Null, false},
    {"= 1 | = 3", botNumber, 3, true},
    {"= 01.02.2024", botDateTime, Variant(TDateTime(45323.0)), true},
    {"> 01.02.2024", botDateTime, Variant(TDateTime(45323.5)), true},
    {"= true", botBoolean, true, true},
    {"= false", botBoolean, true, false},
    {"~ '%50%'", botString, "Скидка 500", true},
    {"~ '%50!%' ESCAPE '!'", botString, "Скидка 50%", true},
    {"~ '%50!%' ESCAPE '!'", botString, "Скидка 500", false},
    {"~ 'код\\_1' ESCAPE '\\'", botString, "КОД_1", true},
    {"~ 'код\\_1' ESCAPE '\\'", botString, "кодX1", false},
    {"~ 'a!!%' ESCAPE '!'", botString, "a!bc", true},
    {"~ 'a!!%' ESCAPE '!'", botString, "abc", false},
    {"~ '!a[!]' ESCAPE '!'", botString, "a[]", true},
    {"!~ '%!_%' ESCAPE '!'", botString, "a_b", false},
    {"!~ '%!_%' ESCAPE '!'", botString, "ab", true},
    {"~ 'a\\%'", botString, "a\\b", true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Filter);
    TSTFilterExpressionEh E;
    E.ExpressionType = C.Type;
    // Called directly rather than through ParseOrError: a filter that does not parse throws out of
    // the test and fails it, so no row is matched against a half-filled expression.
    ParseSTFilterExpressionEh(QString::fromUtf8(C.Filter), E, fdoAuto);
    EXPECT_EQ(STFilterValueMatchesEh(E, C.Value, true), C.Expected);
  }
  // A display value that a lookup list does not hold matches nothing.
  TSTFilterExpressionEh Unfound;
  // Built by hand, since the operand here is Unassigned, not a typed value.
  Unfound.ExpressionType = botString;
  Unfound.Operator1 = foNotEqual;
  Unfound.Operand1 = Unassigned;
  // "a" does differ from an unassigned operand, yet the answer is false: the missing operand makes
  // even a negative condition fail.
  EXPECT_FALSE(STFilterValueMatchesEh(Unfound, "a", true));
  Unfound.Operator1 = foIn;
  Unfound.Operand1 = VarArrayOf({Unassigned, "b"});
  // Inside a list an unassigned item matches nothing but does not spoil the others: "a" is refused
  // here, and "b" is still found below.
  EXPECT_FALSE(STFilterValueMatchesEh(Unfound, "a", true));
  EXPECT_TRUE(STFilterValueMatchesEh(Unfound, "b", true));
}

} // namespace
