// STFilterSyntaxEh.cpp: the column-filter text: tokenizer, parser, operand
// conversion, dataset filter writer and value matcher.
#include "gridlib/tools/STFilterSyntaxEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "platform/data/FilterExprParser.h"

#include <vector>

namespace {

// Turns the text of a column filter into a parsed expression, and turns that expression into
// dataset filter text, display text or a yes/no for one value. ParseSTFilterExpressionEh trims the
// text and hands it to TSTFilterTextParser, whose methods share one cursor and fill the caller's
// TSTFilterExpressionEh directly; operands are converted to the column's type once the syntax is
// accepted. WriteSTFilterConditionEh, STFilterExpressionToTextEh and STFilterValueMatchesEh then
// work from the operators and operands alone. An operand is a single Variant or an array of them,
// and STFilterOperandValuesEh lets the list code treat both alike. Several tables and one range
// test depend on the order of the operator enumerators.
bool IsFilterBlank(QChar C) { return C == u' '; }

// Characters that end a word of the filter text.
bool IsSTFilterWordChar(QChar C)
{
  // Control characters, tabs included, end a word but are not filter blanks, so TrimFilterBlanks
  // and SkipBlanks do not step over them.
  if (C < u' ')
    return false;
  return !QStringView(u" !\"&'()+,-.<=>|~").contains(C);
}

bool IsSTFilterOperatorChar(QChar C) { return QStringView(u"=<>!~&|").contains(C); }

String TrimFilterBlanks(const String& Text)
{
  qsizetype B = 0, E = Text.size();
  while (B < E && IsFilterBlank(Text[B]))
    ++B;
  while (E > B && IsFilterBlank(Text[E - 1]))
    --E;
  return Text.mid(B, E - B);
}

// Relies on the enumerators from foEqual to foNotIn being contiguous and being the ones that take
// an operand. The null tests, AND, OR and foNon fall outside, and ConvertOperand clears their
// operands.
bool IsComparisonOperator(TSTFilterOperatorEh Op) { return Op >= foEqual && Op <= foNotIn; }

// One lexical step. A token with IsValue false and Kind foNon means that nothing usable was read,
// and each caller decides whether that is an error or a reason to fall back to a pattern.
struct TSTFilterToken {
  TSTFilterOperatorEh Kind = foNon;
  bool IsValue = false;   // a value or a list of values (Kind foValue or foIn)
  // Set by the word IN with its bracket. It tells that token from a value token that also has Kind
  // foIn because its value is an array.
  bool IsListOpening = false;
  Variant Value = Null;
};

// Recursive-descent reader over the trimmed text. Methods advance P as they consume, so the order
// of calls is the grammar. An object serves one Parse call, since nothing resets P or the flags
// afterwards.
class TSTFilterTextParser {
public:
  TSTFilterTextParser(const String& Trimmed, const String& BoxName) : S(Trimmed), FBoxName(BoxName) {}

  // Reads a first condition, then optionally AND or OR and a second one. For ">= 10 AND < 20" the
  // first token is foGreaterOrEqual with operand "10", Relation becomes foAND, and the second pair
  // is foLessThan with "20". Errors are raised as exceptions; a false result means one condition,
  // possibly the whole text as a pattern.
  bool Parse(TSTFilterExpressionEh& E, TSTFilterDefaultOperatorEh DefaultOperator)
  {
    TSTFilterToken T = Next(foNon, true);
    if (T.IsValue) {
      const QChar Escape = ReadEscapeClause();
      // The operator has to be chosen before TakeEscape can check it. TakeEscape gets the value as
      // typed, not Operand1, to which a "%" may have been added: '50!' with the escape '!' is
      // refused even under fdoBeginsWith, where the stored pattern would be "50!%".
      TakeBareValue(E, T.Value, DefaultOperator);
      TakeEscape(E.Operator1, T.Value, Escape, E.Escape1);
    } else {
      if (!ReadFirstCondition(E, T))
        return false;
    }
    SkipBlanks();
    if (!AtEnd()) {
      const TSTFilterToken R = ReadToken(foNon, true);
      // An opening bracket after a value gives an empty token, so "Smith (junior)" becomes a
      // pattern as a whole instead of an error.
      if (!R.IsValue && R.Kind == foNon)
        return Fallback(E);
      // "a = b" ends here: the bare value stops before the blank that precedes "=", and "=" is not
      // a relation. "a=b" has no such blank and is read as one value.
      if (R.IsValue || (R.Kind != foAND && R.Kind != foOR))
        Fail(GridLibLanguageConsts()->UnexpectedANDorOREh());
      E.Relation = R.Kind;
      ReadSecondCondition(E);
      // Two conditions at most: a third is refused rather than dropped.
      SkipBlanks();
      if (!AtEnd())
        Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    }
    // Catches a relation with nothing after it, such as "10 AND", for which ReadSecondCondition
    // returns without setting Operator2.
    if ((E.Relation == foAND || E.Relation == foOR) && E.Operator2 == foNon)
      Fail(GridLibLanguageConsts()->ErrorInExpressionEh());
    // Conversion comes last, so a syntax error is reported before an unreadable number or date,
    // and a text that fell back to a pattern is not converted at all.
    ConvertOperands(E);
    return E.Operator2 != foNon;
  }

private:
  [[noreturn]] void Fail(const String& LibraryText) const
  {
    // P counts from zero and the reported position from one. P is where reading stopped, which may
    // be past the token that caused the refusal.
    throw ESTFilterSyntaxError(LibraryText + S, int(P) + 1);
  }

  bool AtEnd() const { return P >= S.size(); }
  void SkipBlanks()
  {
    while (P < S.size() && IsFilterBlank(S[P]))
      ++P;
  }
  qsizetype WordEnd(qsizetype From) const
  {
    while (From < S.size() && IsSTFilterWordChar(S[From]))
      ++From;
    return From;
  }
  String UpperWordAt(qsizetype From) const { return S.mid(From, WordEnd(From) - From).toUpper(); }

  static bool IsKeyword(const String& W)
  {
    return W == u"NOT" || W == u"AND" || W == u"OR" || W == u"LIKE" || W == u"IN" || W == u"NULL";
  }
  // An operator, a negation or a keyword begins at From.
  bool OperatorStartsAt(qsizetype From) const
  {
    if (From >= S.size())
      return false;
    if (IsSTFilterOperatorChar(S[From]))
      return true;
    return IsKeyword(UpperWordAt(From));
  }

  // Reads one quoted or bare value at P; the caller guarantees that P is inside the text. The
  // quoted form returns at once and keeps its blanks, so 'NULL' in quotes comes back as a text.
  Variant ReadOneValue()
  {
    FLastQuoted = S[P] == u'\'';
    if (FLastQuoted) {
      ++P;
      String R;
      for (;;) {
        if (AtEnd())
          Fail(GridLibLanguageConsts()->QuoteIsAbsentEh());
        if (S[P] == u'\'') {
          // A doubled quote stands for one quote: 'it''s' gives it's. A single quote closes the
          // value.
          if (P + 1 < S.size() && S[P + 1] == u'\'') {
            R += u'\'';
            P += 2;
            continue;
          }
          ++P;
          return R;
        }
        R += S[P++];
      }
    }
    const qsizetype Start = P;
    while (!AtEnd()) {
      const QChar C = S[P];
      if (C == u'(' || C == u')' || (FListMode && C == u','))
        break;
      // A blank belongs to a bare value unless an operator or keyword follows the run of blanks.
      // "New York" is read whole, while "10 AND < 20" stops after "10". P stays on the first
      // blank, so the value gets no trailing blanks there.
      if (IsFilterBlank(C)) {
        qsizetype Q = P;
        while (Q < S.size() && IsFilterBlank(S[Q]))
          ++Q;
        if (OperatorStartsAt(Q))
          break;
      }
      ++P;
    }
    String T = S.mid(Start, P - Start);
    // Blanks around a list's bare value only lay the list out.
    if (FListMode)
      T = TrimFilterBlanks(T);
    // ReadToken takes a leading NULL as an operator outside lists, so this serves list elements. A
    // NULL stopped by a comma or bracket becomes Null; one that ends the text stays a text, which
    // ConvertSTFilterOperandEh turns into Null in number and date arrays.
    if (!AtEnd() && T.toUpper() == u"NULL")
      return Null;
    return T;
  }

  // Outside list mode this reads exactly one value. In list mode it goes on after each comma, so
  // "1, 2)" gives an array of "1" and "2" and leaves P on the bracket. A single element is
  // returned as itself, not as an array of one, so "in (5)" has a scalar operand with foIn.
  Variant ReadValues()
  {
    std::vector<Variant> Items;
    for (;;) {
      if (FListMode)
        SkipBlanks();
      if (AtEnd()) {
        Items.push_back(String());
        break;
      }
      Items.push_back(ReadOneValue());
      if (FListMode)
        SkipBlanks();
      if (FListMode && !AtEnd() && S[P] == u',') {
        ++P;
        // A comma at the very end of the text still announces an element, so an empty text is
        // added for it.
        if (AtEnd())
          Items.push_back(String());
        else
          continue;
      }
      break;
    }
    return Items.size() == 1 ? Items.front() : VarArrayOf(Items);
  }

  // "ESCAPE 'c'" after a quoted pattern, as SQL writes it; a null
  // character when none follows. Every text of that form was refused
  // before, so no text the filter took changes its meaning.
  QChar ReadEscapeClause()
  {
    const qsizetype Was = P;
    SkipBlanks();
    // The cursor goes back to where it was, so a word after the value that is not ESCAPE is left
    // for the caller. The quotes are required because in an unquoted value the word ESCAPE is
    // ordinary text.
    if (!FLastQuoted || AtEnd() || UpperWordAt(P) != u"ESCAPE") {
      P = Was;
      return QChar();
    }
    P = WordEnd(P);
    SkipBlanks();
    if (AtEnd() || S[P] != u'\'')
      Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    // Reading it as a normal quoted value lets '''' name the quote itself as the escape character.
    const String C = ReadOneValue().AsString();
    // A wildcard as the escape would leave "%%" meaning two things.
    if (C.size() != 1 || C == u"%" || C == u"_")
      Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    return C.front();
  }

  // Only a pattern has an escape, and it escapes something: a pattern
  // ending in a lone escape character is refused, as the server does.
  void TakeEscape(TSTFilterOperatorEh Op, const Variant& Typed, QChar Escape, QChar& Into) const
  {
    if (Escape.isNull())
      return;
    if ((Op != foLike && Op != foNotLike) || !VarIsStr(Typed))
      Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    const String T = Typed.AsString();
    // The increment inside the test steps over the escaped character, so with '!' the pattern
    // "a!!" passes: the second mark is used up by the first. In "a!" the step reaches the end of
    // the text, and the pattern is refused.
    for (qsizetype I = 0; I < T.size(); ++I)
      if (T[I] == Escape && ++I == T.size())
        Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    Into = Escape;
  }

  TSTFilterToken ValueToken()
  {
    TSTFilterToken T;
    T.Value = ReadValues();
    if (T.Value.IsNull())
      return T;   // kind foNon
    T.IsValue = true;
    T.Kind = T.Value.IsArray() ? foIn : foValue;
    return T;
  }

  TSTFilterToken OperatorToken(TSTFilterOperatorEh Kind, qsizetype Length)
  {
    // Callers pass a length worked out from P before it moves. Skipping the blanks here lets the
    // next read, or an end-of-text test, start at the operand.
    P += Length;
    SkipBlanks();
    TSTFilterToken T;
    T.Kind = Kind;
    return T;
  }

  // After "!" or NOT: LIKE, IN and NULL turn into their negations; anything
  // else (a second negation too) gives no operator.
  TSTFilterToken Negation()
  {
    SkipBlanks();
    // Passing false stops a second negation: "!!" or "NOT NOT" yields an empty token, which the
    // conditions then refuse.
    TSTFilterToken T = ReadToken(foNon, false);
    switch (T.Kind) {
    case foLike: T.Kind = foNotLike; break;
    case foIn: T.Kind = T.IsListOpening ? foNotIn : foNon; break;
    case foNull: T.Kind = foNotNull; break;
    default: T.Kind = foNon; break;
    }
    T.IsValue = false;
    return T;
  }

  // Classifies what stands at P, which must not be a blank. AllowNegation is false when the call
  // comes from Negation, which limits the recursion to one level.
  TSTFilterToken ReadToken(TSTFilterOperatorEh Prev, bool AllowNegation)
  {
    if (AtEnd())
      return {};
    const QChar C = S[P];
    // Inside a list everything is a value, so an element may be a word such as "or" or begin with
    // an operator sign.
    if (Prev == foIn || Prev == foNotIn || C == u'\'')
      return ValueToken();
    const QChar N = P + 1 < S.size() ? S[P + 1] : QChar();
    switch (C.unicode()) {
    case u'=': return OperatorToken(foEqual, 1);
    // The longer signs are tested before the shorter ones; otherwise "<=" would be read as "<"
    // with an operand beginning with "=".
    case u'<':
      if (N == u'>')
        return OperatorToken(foNotEqual, 2);
      return N == u'=' ? OperatorToken(foLessOrEqual, 2) : OperatorToken(foLessThan, 1);
    case u'>': return N == u'=' ? OperatorToken(foGreaterOrEqual, 2) : OperatorToken(foGreaterThan, 1);
    case u'~': return OperatorToken(foLike, 1);
    case u'&': return OperatorToken(foAND, 1);
    case u'|': return OperatorToken(foOR, 1);
    case u'!':
      if (N == u'=')
        return OperatorToken(foNotEqual, 2);
      ++P;
      return AllowNegation ? Negation() : TSTFilterToken{};
    case u'(': return {};
    default: break;
    }
    const qsizetype E = WordEnd(P);
    const String W = S.mid(P, E - P).toUpper();
    if (W == u"NOT") {
      P = E;
      return AllowNegation ? Negation() : TSTFilterToken{};
    }
    if (W == u"AND")
      return OperatorToken(foAND, E - P);
    if (W == u"OR")
      return OperatorToken(foOR, E - P);
    if (W == u"LIKE")
      return OperatorToken(foLike, E - P);
    if (W == u"NULL")
      return OperatorToken(foNull, E - P);
    // IN needs its bracket, with or without blanks between them. The bracket is consumed here, so
    // the next read starts at the first element; the closing one is left to the condition readers.
    if (W == u"IN") {
      P = E;
      SkipBlanks();
      if (AtEnd() || S[P] != u'(')
        Fail(GridLibLanguageConsts()->LeftBracketExpectedEh());
      ++P;
      TSTFilterToken T;
      T.Kind = foIn;
      T.IsListOpening = true;
      return T;
    }
    return ValueToken();
  }

  TSTFilterToken Next(TSTFilterOperatorEh Prev, bool AllowNegation)
  {
    SkipBlanks();
    return ReadToken(Prev, AllowNegation);
  }

  void TakeBareValue(TSTFilterExpressionEh& E, const Variant& Value, TSTFilterDefaultOperatorEh DefaultOperator)
  {
    // Indexed by TSTFilterDefaultOperatorEh, so the entries must follow that enumeration's order.
    // The begins, ends and contains kinds have no operators of their own and map to LIKE or NOT
    // LIKE.
    static const TSTFilterOperatorEh Mapped[] = {
      foNon,     foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual, foLike, foNotLike,
      foIn,      foNotIn, foLike,     foNotLike,     foLike,     foNotLike,        foLike,        foNotLike};
    E.Operand1 = Value;
    if (DefaultOperator == fdoAuto) {
      // With fdoAuto the column type decides: a bare abc in a text column is a LIKE pattern, while
      // a bare 10 in a number column is an equality.
      E.Operator1 = Value.IsArray() ? foIn : E.ExpressionType == botString ? foLike : foEqual;
      return;
    }
    E.Operator1 = Mapped[DefaultOperator];
    if (!VarIsStr(Value))
      return;
    String T = Value.AsString();
    // The wildcards are added in two steps: under fdoContains "abc" becomes "abc%" and then
    // "%abc%". An empty text becomes "%" in the first step, and the second leaves it alone because
    // it now starts with "%".
    if ((DefaultOperator == fdoBeginsWith || DefaultOperator == fdoContains || DefaultOperator == fdoDoesntContain)
        && !T.startsWith(u'%'))
      T += u'%';
    if ((DefaultOperator == fdoEndsWith || DefaultOperator == fdoDoesntEndWith || DefaultOperator == fdoContains
         || DefaultOperator == fdoDoesntContain)
        && !T.startsWith(u'%'))
      T.prepend(u'%');
    E.Operand1 = T;
  }

  // The first condition led by an operator; false when the text fell back
  // to a pattern.
  bool ReadFirstCondition(TSTFilterExpressionEh& E, const TSTFilterToken& T)
  {
    // AND or OR cannot open a condition: such an expression would write no
    // sound filter.
    if (T.Kind == foNon || T.Kind == foAND || T.Kind == foOR)
      Fail(GridLibLanguageConsts()->ErrorInExpressionEh());
    const bool List = T.Kind == foIn || T.Kind == foNotIn;
    // Must be set before the operand is read, because it makes ReadOneValue stop at commas and
    // ReadValues collect several elements.
    FListMode = List;
    E.Operator1 = T.Kind;
    const TSTFilterToken O = Next(T.Kind, true);
    // The keyword NULL after "=" or "<>" turns the comparison into a null test with no operand.
    // After another operator, as in "> Null", the whole text becomes a pattern; the second
    // condition raises an error in that case.
    if (!O.IsValue && O.Kind == foNull) {
      if (E.Operator1 == foEqual)
        E.Operator1 = foNull;
      else if (E.Operator1 == foNotEqual)
        E.Operator1 = foNotNull;
      else
        return Fallback(E);
    } else if (!O.IsValue) {
      Fail(GridLibLanguageConsts()->UnexpectedExpressionAfterOperatorEh());
    } else {
      E.Operand1 = O.Value;
      if (!List)
        TakeEscape(E.Operator1, O.Value, ReadEscapeClause(), E.Escape1);
    }
    if (List) {
      SkipBlanks();
      // A first list must be closed, since a second condition may follow it. "in (1,2" without the
      // bracket becomes a pattern made of that text.
      if (AtEnd() || S[P] != u')')
        return Fallback(E);
      ++P;
    }
    FListMode = false;
    return true;
  }

  void ReadSecondCondition(TSTFilterExpressionEh& E)
  {
    SkipBlanks();
    if (AtEnd())
      return;
    const TSTFilterToken T = ReadToken(foNon, true);
    if (!T.IsValue && (T.Kind == foNon || T.Kind == foAND || T.Kind == foOR))
      Fail(GridLibLanguageConsts()->IncorrectExpressionEh());
    if (T.IsValue) {
      // A bare second value ignores the caller's default operator. In a number column with
      // fdoGreaterThan, "10 OR 20" means greater than 10 or equal to 20.
      E.Operator2 = T.Value.IsArray() ? foIn : E.ExpressionType == botString ? foLike : foEqual;
      E.Operand2 = T.Value;
      TakeEscape(E.Operator2, T.Value, ReadEscapeClause(), E.Escape2);
      return;
    }
    E.Operator2 = T.Kind;
    FListMode = T.Kind == foIn || T.Kind == foNotIn;
    const TSTFilterToken O = Next(T.Kind, true);
    if (!O.IsValue && O.Kind == foNull) {
      if (E.Operator2 == foEqual)
        E.Operator2 = foNull;
      else if (E.Operator2 == foNotEqual)
        E.Operator2 = foNotNull;
      else
        Fail(GridLibLanguageConsts()->UnexpectedExpressionBeforeNullEh());
    } else if (!O.IsValue) {
      Fail(GridLibLanguageConsts()->UnexpectedExpressionAfterOperatorEh());
    } else {
      E.Operand2 = O.Value;
      if (!FListMode)
        TakeEscape(E.Operator2, O.Value, ReadEscapeClause(), E.Escape2);
    }
    if (FListMode) {
      // The last list may end with the text; one that goes on is closed.
      SkipBlanks();
      if (!AtEnd() && S[P] == u')')
        ++P;
      else if (!AtEnd())
        Fail(GridLibLanguageConsts()->RightBracketExpectedEh());
    }
    FListMode = false;
  }

  // A text the grammar does not take whole is one LIKE pattern.
  bool Fallback(TSTFilterExpressionEh& E) const
  {
    // Clears what was already parsed, including a first condition that was read whole, so that no
    // relation or second operand stays beside the pattern. Operand1 is the trimmed text exactly as
    // typed.
    const TSTOperandTypeEh Type = E.ExpressionType;
    ClearSTFilterExpressionEh(E);
    E.ExpressionType = Type;
    E.Operator1 = foLike;
    E.Operand1 = S;
    return false;
  }

  // A pattern stays a text: "~ 1%" in a number column is no number.
  void ConvertOperand(TSTFilterOperatorEh Op, Variant& Operand, TSTOperandTypeEh Type) const
  {
    // Covers null tests and an absent second condition, which leaves their operands Null for the
    // writer and matcher.
    if (!IsComparisonOperator(Op))
      Operand = Null;
    else if (Op != foLike && Op != foNotLike)
      ConvertSTFilterOperandEh(Operand, Type, FBoxName);
  }
  void ConvertOperands(TSTFilterExpressionEh& E) const
  {
    ConvertOperand(E.Operator1, E.Operand1, E.ExpressionType);
    ConvertOperand(E.Operator2, E.Operand2, E.ExpressionType);
  }

  const String S;
  const String FBoxName;
  // The cursor shared by all reading methods, an index into S that stays between 0 and S.size().
  qsizetype P = 0;
  bool FListMode = false;
  bool FLastQuoted = false;   // the last value read was in quotes
};

// A number as typed, read whole as every box reads it, kept exact: a code
// of 17 digits is that code, not the nearest double.
bool STFilterTextToNumber(const String& Text, Variant& Value)
{
  String Decimal;
  if (!TextToDecimalEh(Text, Decimal))
    return false;
  try {
    Value = VarFMTBcdCreate(Decimal);
  } catch (const Exception&) {
    return false;   // more digits than a decimal holds
  }
  return true;
}

// A date as typed: the Russian way or ISO, else the program's own date text
// (a two-digit year).
bool STFilterTextToDate(const String& Text, TDateTime& Value)
{
  return TextToDateTimeEh(Text, tdkDateTimeEh, Value) || TryStrToDateTime(Text.trimmed(), Value);
}

// Converts one text to a number or a date. Values that are not texts pass through, so an operand
// already converted can be given again. The caller must have ruled out the types other than number
// and date, because anything but botNumber is read as a date.
Variant ConvertSTFilterValue(const Variant& V, TSTOperandTypeEh Type, const String& BoxName)
{
  if (V.IsNull() || V.IsEmpty() || !VarIsStr(V))
    return V;
  const String T = V.AsString();
  const String Box = BoxName.isEmpty() ? String() : QStringLiteral(" \"%1\"").arg(BoxName);
  if (Type == botNumber) {
    Variant N;
    if (!STFilterTextToNumber(T, N))
      throw EConvertError(
        QStringLiteral("В условии фильтра%1 должно быть число, а введено \"%2\".").arg(Box, T.trimmed()));
    return N;
  }
  // NOW stays a text, so STFilterCompare looks up the current time at each comparison rather than
  // fixing it when the filter is parsed.
  if (SameText(T.trimmed(), QStringLiteral("NOW")))
    return T;
  TDateTime D;
  if (!STFilterTextToDate(T, D))
    throw EConvertError(
      QStringLiteral("В условии фильтра%1 должна быть дата, а введено \"%2\".").arg(Box, T.trimmed()));
  return Variant(D);
}

// ---------------------------------------------------------------------------
// Writing

String STFilterValueText(const Variant& V, const TSTFilterDateToTextEh& DateToText)
{
  // The literal follows the type of the Variant, not of the column. Numbers are written without
  // quotes in the invariant format; anything not recognised as a date, boolean or number is quoted
  // as text.
  switch (VarType(V)) {
  case varDate:
    return DateToText ? DateToText(V.AsDateTime()) : QuotedStr(DateTimeToStr(V.AsDateTime()));
  case varBoolean:
    return QuotedStr(V.AsString());
  default:
    break;
  }
  if (VarIsFMTBcd(V))
    return VarFMTBcdToInvariantStr(V);
  if (VarIsNumeric(V))
    return FloatToStr(V.AsDouble(), TFormatSettings::Invariant());
  return QuotedStr(VarToStr(V));
}

bool STFilterOperatorHasValue(TSTFilterOperatorEh Op)
{
  return Op != foNull && Op != foNotNull && Op != foEqualToNull && Op != foNotEqualToNull;
}

// "( [a] = 1 AND  [b] = 2 )" for a key of several fields.
String STFilterCompositeText(TSTFilterOperatorEh Op, const QStringList& Names, const Variant& Value,
                             const TSTFilterDateToTextEh& DateToText)
{
  // Names and values are paired by position: for "a;b" the operand is an array whose first element
  // belongs to a. A name without a value gets Null.
  const std::vector<Variant> Values = STFilterOperandValuesEh(Value);
  String T = QStringLiteral("( ");
  for (qsizetype I = 0; I < Names.size(); ++I) {
    if (I > 0)
      T += QStringLiteral(" AND ");
    T += u' ' + FilterBracketName(Names[I]) + u' ' + STFilterOperatorTextEh(Op);
    if (STFilterOperatorHasValue(Op))
      T += u' ' + STFilterValueText(std::size_t(I) < Values.size() ? Values[std::size_t(I)] : Null, DateToText);
  }
  return T + QStringLiteral(" )");
}

QStringList STFilterKeyNames(const String& FieldName)
{
  // Field names of a composite key are separated by semicolons, and empty parts are dropped: "Id;
  // LineNo" gives Id and LineNo.
  QStringList Names = FieldName.split(u';', Qt::SkipEmptyParts);
  for (QString& N : Names)
    N = N.trimmed();
  return Names;
}

// Writes a list either as In(...) or as equalities joined by OR. For 1 and 2 in Qty the first form
// is " ([Qty] In(1 ,  2) )" and the second " ([Qty] = 1 OR [Qty] = 2)". A composite key takes the
// second form, and there each element is itself an array holding one value per field.
String STFilterListText(TSTFilterOperatorEh Op, const Variant& Operand, const String& FieldName, bool UseInList,
                        const TSTFilterDateToTextEh& DateToText)
{
  const QStringList Names = STFilterKeyNames(FieldName);
  const bool Composite = Names.size() > 1;
  const String Name = FilterBracketName(FieldName);
  const std::vector<Variant> Elements = STFilterOperandValuesEh(Operand);
  bool HasValue = false;
  for (const Variant& E : Elements)
    HasValue = HasValue || !(E.IsNull() || E.IsEmpty());
  // An In() of nothing but Nulls would be empty: the OR form says it.
  const bool List = UseInList && Operand.IsArray() && !Composite && HasValue;
  String Body;
  bool NullSeen = false;
  if (List) {
    Body = Name + (Op == foNotIn ? QStringLiteral(" Not In(") : QStringLiteral(" In("));
    for (const Variant& E : Elements) {
      if (E.IsNull() || E.IsEmpty())
        NullSeen = true;
      else
        Body += STFilterValueText(E, DateToText) + QStringLiteral(" ,  ");
    }
    // The separator " ,  " is four characters long, as is " OR " in the other branch. Changing
    // either one means changing its chop.
    Body.chop(4);
    Body += QStringLiteral(") ");
    // In() does not find nulls, so a Null element becomes a separate test: 1 and Null give "[Qty]
    // In(1) OR [Qty] Is Null".
    if (NullSeen)
      Body += QStringLiteral("OR ") + Name + QStringLiteral(" Is Null ");
  } else {
    for (const Variant& E : Elements) {
      if (Composite)
        Body += STFilterCompositeText(foEqual, Names, E, DateToText);
      else if (E.IsNull() || E.IsEmpty())
        Body += Name + QStringLiteral(" Is Null");
      else
        Body += Name + QStringLiteral(" = ") + STFilterValueText(E, DateToText);
      Body += QStringLiteral(" OR ");
    }
    Body.chop(4);
  }
  String T = QStringLiteral(" (") + Body + u')';
  // The In form already carries its own "Not". The OR form is negated as a whole, giving " NOT
  // ([Qty] = 1 OR [Qty] = 2)", which is why the brackets around the body are needed.
  if (Op == foNotIn && !List)
    T.prepend(QStringLiteral(" NOT"));
  return T;
}

// ---------------------------------------------------------------------------
// Matching

bool STFilterIsBlank(const Variant& V) { return V.IsNull() || V.IsEmpty(); }

String STFilterValueAsText(const Variant& V)
{
  if (VarType(V) == varDate)
    return DateTimeToStr(V.AsDateTime());
  return VarToStr(V);
}

// -1, 0, 1; 2 when the two cannot be compared.
int STFilterCompare(const Variant& Value, const Variant& Operand, bool CaseInsensitive)
{
  try {
    Variant Op = Operand;
    if (VarIsStr(Op) && VarType(Value) == varDate && SameText(Op.AsString().trimmed(), QStringLiteral("NOW")))
      Op = Variant(Now());
    // A date on either side makes it a date comparison. A text that cannot be taken as a date
    // raises an exception, which the handler below reports as 2.
    if (VarType(Op) == varDate || VarType(Value) == varDate) {
      const double A = Value.AsDateTime(), B = Op.AsDateTime();
      return A < B ? -1 : A > B ? 1 : 0;
    }
    if (VarIsNumeric(Op) || VarIsFMTBcd(Op)) {
      if (VarType(Value) == varBoolean)
        return Value.AsBoolean() == Op.AsBoolean() ? 0 : 2;
      // Exact among integers, decimals and currency, as the server compares.
      Variant A = Value;
      // A text field under a number operand is compared by numeric value, so "10" ranks above 9; a
      // text that is no number is not comparable.
      if (VarIsStr(Value) && !STFilterTextToNumber(Value.AsString(), A))
        return 2;
      switch (VarCompareValue(A, Op)) {
      case vrEqual: return 0;
      case vrLessThan: return -1;
      case vrGreaterThan: return 1;
      default: return 2;
      }
    }
    if (VarType(Value) == varBoolean) {
      bool B = false;
      if (!TryStrToBool(Op.AsString().trimmed(), B))
        return 2;
      return Value.AsBoolean() == B ? 0 : Value.AsBoolean() ? 1 : -1;
    }
    return CollateText(STFilterValueAsText(Value), Op.AsString(), !CaseInsensitive);
  } catch (const Exception&) {
    return 2;
  }
}

bool STFilterLikeMatches(const Variant& Value, const Variant& Pattern, QChar Escape, bool CaseInsensitive)
{
  // The pattern is first rewritten to the dataset's LIKE notation, so typed escapes are resolved
  // and "[", "*" and "?" count as plain characters.
  return FilterLikeMatch(STFilterValueAsText(Value), STFilterLikeDatasetPatternEh(VarToStr(Pattern), Escape),
                         CaseInsensitive);
}

bool STFilterInList(const Variant& Value, const Variant& Operand, bool CaseInsensitive)
{
  for (const Variant& E : STFilterOperandValuesEh(Operand)) {
    if (E.IsEmpty())
      continue;   // a value not found in a lookup list
    // A Null element stands for blank field values, and a blank field value is matched by nothing
    // else in the list.
    if (E.IsNull() ? STFilterIsBlank(Value) : !STFilterIsBlank(Value) && STFilterCompare(Value, E, CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Tests one condition in a fixed order: null tests and lists first, since they have their own
// rules for blanks, then patterns and comparisons, for which a blank value or a missing operand
// does not match.
bool STFilterConditionMatches(TSTFilterOperatorEh Op, const Variant& Operand, QChar Escape, const Variant& Value,
                              bool CaseInsensitive)
{
  switch (Op) {
  case foNon: return true;
  case foNull:
  case foEqualToNull: return STFilterIsBlank(Value);
  case foNotNull:
  case foNotEqualToNull: return !STFilterIsBlank(Value);
  case foIn: return STFilterInList(Value, Operand, CaseInsensitive);
  case foNotIn: {
    if (Operand.IsEmpty())
      return false;
    // A blank value does not satisfy Not In, just as in SQL a null compared with a list is not
    // true.
    return !STFilterInList(Value, Operand, CaseInsensitive) && !STFilterIsBlank(Value);
  }
  default: break;
  }
  if (Operand.IsEmpty() || STFilterIsBlank(Value))
    return false;
  if (Operand.IsNull())
    return false;
  if (Op == foLike || Op == foNotLike) {
    const bool M = STFilterLikeMatches(Value, Operand, Escape, CaseInsensitive);
    return Op == foLike ? M : !M;
  }
  const int C = STFilterCompare(Value, Operand, CaseInsensitive);
  // Has to come before the switch: 2 would otherwise pass for "greater", and also for "not equal".
  if (C == 2)
    return false;
  switch (Op) {
  case foEqual: return C == 0;
  case foNotEqual: return C != 0;
  case foGreaterThan: return C > 0;
  case foLessThan: return C < 0;
  case foGreaterOrEqual: return C >= 0;
  case foLessOrEqual: return C <= 0;
  default: return false;
  }
}

// ---------------------------------------------------------------------------
// Display text

// A list element holding the decimal comma is quoted: unquoted, the comma
// would split it in two.
String STFilterDisplayValue(const Variant& V, bool InList)
{
  if (V.IsNull())
    return InList ? QStringLiteral("Null") : QStringLiteral("''");
  if (VarType(V) == varDate) {
    const double D = V.AsDateTime();
    // A date without a time part is shown without one, so the cell does not fill up with a
    // midnight time.
    return D == double(qint64(D)) ? DateToStr(D) : DateTimeToStr(D);
  }
  if (VarIsNumeric(V) || VarIsFMTBcd(V)) {
    // Every digit: the text typed again is the same number.
    const String T = VarIsFMTBcd(V) ? V.AsString() : FloatToStr(V.AsDouble());
    return InList && T.contains(u',') ? QuotedStr(T) : T;
  }
  // Texts are quoted even when they look harmless, so a value such as "this and that" is read back
  // whole rather than split at the keyword.
  return QuotedStr(VarToStr(V));
}

String STFilterConditionDisplayText(TSTFilterOperatorEh Op, const Variant& Operand, QChar Escape)
{
  if (Op == foNull)
    return QStringLiteral("=Null");
  if (Op == foNotNull)
    return QStringLiteral("<>Null");
  if (Op == foIn || Op == foNotIn) {
    QStringList Items;
    for (const Variant& E : STFilterOperandValuesEh(Operand))
      Items << STFilterDisplayValue(E, true);
    // The Not In sign is "!In", which the parser reads as a negation followed by IN. Elements are
    // separated by plain commas, as ReadValues expects.
    return STFilterOperatorSignEh(Op) + QStringLiteral(" (") + Items.join(u',') + u')';
  }
  String T = STFilterOperatorSignEh(Op) + u' ' + STFilterDisplayValue(Operand, false);
  if (!Escape.isNull() && (Op == foLike || Op == foNotLike))
    T += QStringLiteral(" ESCAPE ") + QuotedStr(String(Escape));
  return T;
}

} // namespace

String STFilterExpressionToTextEh(const TSTFilterExpressionEh& Expression)
{
  if (Expression.ExpressionType == botNon || Expression.Operator1 == foNon)
    return String();
  // The text starts with an operator sign or In, so a default operator plays no part when it is
  // parsed again.
  String T = STFilterConditionDisplayText(Expression.Operator1, Expression.Operand1, Expression.Escape1);
  if (Expression.Relation != foNon && Expression.Operator2 != foNon)
    T += u' ' + STFilterOperatorSignEh(Expression.Relation) + u' '
         + STFilterConditionDisplayText(Expression.Operator2, Expression.Operand2, Expression.Escape2);
  return T;
}

String STFilterOperatorSignEh(TSTFilterOperatorEh Operator)
{
  // Indexed by the operator's numeric value, as is the table in STFilterOperatorTextEh. A new
  // enumerator needs an entry at the same place in both.
  static const char* const Signs[] = {"",   "=",   "<>",  ">",   "<",  ">=", "<=", "~",  "!~",
                                      "In", "!In", "Null", "Null", "AND", "OR", "",  "Null", "Null"};
  return QString::fromLatin1(Signs[Operator]);
}

String STFilterOperatorTextEh(TSTFilterOperatorEh Operator)
{
  static const char* const Texts[] = {"",   "=",      "<>",      ">",           "<",   ">=", "<=", "LIKE",   "NOT LIKE",
                                      "IN", "NOT IN", "IS NULL", "IS NOT NULL", "AND", "OR", "",   "= NULL", "<> NULL"};
  return QString::fromLatin1(Texts[Operator]);
}

TSTOperandTypeEh STFilterOperandTypeOfFieldEh(TFieldType DataType)
{
  switch (DataType) {
  case ftString: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
  case ftTypedBinary: case ftCursor: case ftFixedChar: case ftWideString: case ftADT: case ftArray:
  case ftOraBlob: case ftOraClob: case ftVariant: case ftGuid: case ftFixedWideChar: case ftWideMemo:
  case ftOraInterval:
    return botString;
  case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftAutoInc:
  case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
    return botNumber;
  case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
    return botDateTime;
  case ftBoolean:
    return botBoolean;
  default:
    // Field types not listed have no operand type, and STFilterExpressionToTextEh gives an empty
    // text for such an expression.
    return botNon;
  }
}

std::vector<Variant> STFilterOperandValuesEh(const Variant& Operand)
{
  std::vector<Variant> R;
  // A scalar, even Null or Unassigned, yields one element, so list code can tell "one Null" from
  // an array without elements.
  if (!Operand.IsArray()) {
    R.push_back(Operand);
    return R;
  }
  for (int I = VarArrayLowBound(Operand, 1); I <= VarArrayHighBound(Operand, 1); ++I)
    R.push_back(Operand[I]);
  return R;
}

void ClearSTFilterExpressionEh(TSTFilterExpressionEh& Expression)
{
  // ExpressionType is left alone: the caller sets it before parsing, and the parser needs it to
  // choose operators and convert operands.
  Expression.Operator1 = foNon;
  Expression.Operand1 = Null;
  Expression.Relation = foNon;
  Expression.Operator2 = foNon;
  Expression.Operand2 = Null;
  Expression.Escape1 = QChar();
  Expression.Escape2 = QChar();
}

// False is returned for a blank text as well as for a single condition; Operator1 tells them
// apart, being foNon when there is no filter. The expression is filled while parsing, so after an
// exception it may hold part of a condition.
bool ParseSTFilterExpressionEh(const String& Text, TSTFilterExpressionEh& Expression,
                               TSTFilterDefaultOperatorEh DefaultOperator, const String& BoxName)
{
  ClearSTFilterExpressionEh(Expression);
  const String Trimmed = TrimFilterBlanks(Text);
  if (Trimmed.isEmpty())
    return false;
  return TSTFilterTextParser(Trimmed, BoxName).Parse(Expression, DefaultOperator);
}

void ConvertSTFilterOperandEh(Variant& Operand, TSTOperandTypeEh OperandType, const String& BoxName)
{
  // Text and boolean columns keep their operands as typed; for a boolean field STFilterCompare
  // reads the text when matching.
  if (Operand.IsNull() || (OperandType != botNumber && OperandType != botDateTime))
    return;
  if (!Operand.IsArray()) {
    Operand = ConvertSTFilterValue(Operand, OperandType, BoxName);
    return;
  }
  std::vector<Variant> Items = STFilterOperandValuesEh(Operand);
  for (Variant& E : Items) {
    // The word Null is accepted here as a list element, because trying to read it as a number or
    // date would raise an error.
    if (VarIsStr(E) && SameText(E.AsString().trimmed(), QStringLiteral("Null")))
      E = Null;
    else
      E = ConvertSTFilterValue(E, OperandType, BoxName);
  }
  Operand = VarArrayOf(Items);
}

void WriteSTFilterConditionEh(TSTFilterOperatorEh Operator, const Variant& Operand, const String& FieldName,
                              String& Text, bool UseInList, bool NullAsEquality, bool UseLike,
                              const TSTFilterDateToTextEh& DateToText)
{
  // Replaced before the operator is looked at, so a null test is written as "= NULL" or "<> NULL"
  // for a dataset that expects that form instead of "IS NULL".
  if (NullAsEquality && Operator == foNull)
    Operator = foEqualToNull;
  else if (NullAsEquality && Operator == foNotNull)
    Operator = foNotEqualToNull;
  if (Operator == foIn || Operator == foNotIn) {
    Text = STFilterListText(Operator, Operand, FieldName, UseInList, DateToText);
    return;
  }
  if (Operator == foLike || Operator == foNotLike) {
    const String Name = FilterBracketName(FieldName);
    const String Value = STFilterValueText(Operand, DateToText);
    // Without LIKE support the pattern is written as a plain equality or inequality, and its "%"
    // goes into the text unchanged. No escape character is passed in, so the operand is written as
    // it stands.
    if (!UseLike)
      Text = u' ' + Name + (Operator == foLike ? QStringLiteral(" = ") : QStringLiteral(" <> ")) + Value;
    else if (Operator == foLike)
      Text = u' ' + Name + QStringLiteral(" Like ") + Value;
    else
      Text = QStringLiteral(" Not ( ") + Name + QStringLiteral(" Like ") + Value + u')';
    return;
  }
  const QStringList Names = STFilterKeyNames(FieldName);
  if (Names.size() > 1) {
    Text = STFilterCompositeText(Operator, Names, Operand, DateToText);
    return;
  }
  Text = u' ' + FilterBracketName(FieldName) + u' ' + STFilterOperatorTextEh(Operator);
  if (STFilterOperatorHasValue(Operator))
    Text += u' ' + STFilterValueText(Operand, DateToText);
}

String STFilterLikeDatasetPatternEh(const String& Pattern, QChar Escape)
{
  String R;
  R.reserve(Pattern.size());
  for (qsizetype I = 0; I < Pattern.size(); ++I) {
    // An escape character at the very end has nothing to escape and is kept as an ordinary
    // character; this also keeps the index inside the text.
    const bool Escaped = !Escape.isNull() && Pattern[I] == Escape && I + 1 < Pattern.size();
    if (Escaped)
      ++I;
    // "[" always, "*" and "?" for a dataset that reads them as wildcards.
    R += FilterLikeEscape(QStringView(Pattern).mid(I, 1), Escaped ? u"%_*?" : u"*?");
  }
  return R;
}

bool STFilterValueMatchesEh(const TSTFilterExpressionEh& Expression, const Variant& Value, bool CaseInsensitive)
{
  if (Expression.Operator1 == foNon)
    return true;
  const bool A =
    STFilterConditionMatches(Expression.Operator1, Expression.Operand1, Expression.Escape1, Value, CaseInsensitive);
  if (Expression.Relation == foNon || Expression.Operator2 == foNon)
    return A;
  const bool B =
    STFilterConditionMatches(Expression.Operator2, Expression.Operand2, Expression.Escape2, Value, CaseInsensitive);
  // Operands may differ in kind between the two conditions, so each is judged on its own; a
  // relation other than foOR is taken as AND.
  return Expression.Relation == foOR ? A || B : A && B;
}
