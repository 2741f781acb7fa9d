// QRExpr.cpp: the expression parser and evaluator, the built-in functions
// and the environments.
#include "report/engine/QRExpr.h"

#include "platform/data/DB.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace X = qrexprtext;

// ---------------------------------------------------------------------------
// Results

TQREvResult IntResult(Int64 Value)
{
  // The other fields of R keep their defaults, so Kind alone says which field holds the value.
  // Readers test Kind before they touch intResult, dblResult, booResult or StringVal.
  TQREvResult R;
  R.Kind = resInt;
  R.intResult = Value;
  return R;
}

TQREvResult FloatResult(double Value)
{
  TQREvResult R;
  R.Kind = resDouble;
  R.dblResult = Value;
  return R;
}

TQREvResult StringResult(const String& Value)
{
  TQREvResult R;
  R.Kind = resString;
  R.StringVal = Value;
  return R;
}

TQREvResult BoolResult(bool Value)
{
  TQREvResult R;
  R.Kind = resBool;
  R.booResult = Value;
  return R;
}

// Changes just the kind and the text of Result. A number or Null mark that was already there
// stays, so code handling errors has to go by Kind.
void SetErrorResult(const String& Text, TQREvResult& Result)
{
  Result.Kind = resError;
  Result.StringVal = Text;
}

static TQREvResult ErrorResult(const String& Text)
{
  TQREvResult R;
  SetErrorResult(Text, R);
  return R;
}

static String BoolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

// Floats go through FloatToStr and booleans become "True" or "False". For an error the text
// returned is its message, so callers that must tell an error from a plain string check Kind
// first, as AsString does.
String EvResultToString(const TQREvResult& Result)
{
  switch (Result.Kind) {
  case resInt: return QString::number(Result.intResult);
  case resDouble: return FloatToStr(Result.dblResult);
  case resBool: return BoolText(Result.booResult);
  case resString:
  case resError: break;
  }
  return Result.StringVal;
}

// 64-bit integer arithmetic: a result past the range is an error, never a
// wrapped total printed as if it were right.

static TQREvResult CheckedIntResult(bool Overflow, Int64 Value)
{
  TQREvResult R = IntResult(Value);
  // Value is the wrapped total when Overflow is set. Turning the kind into an error here keeps
  // that number from being read as a result; the three checked operations below share this step.
  if (Overflow)
    SetErrorResult(X::Text(X::IntegerOverflow), R);
  return R;
}

static TQREvResult CheckedAdd(Int64 A, Int64 B)
{
  Int64 R = 0;
  // The builtin stores the wrapped sum in R and answers true when the exact sum does not fit.
  // Adding 1 to 9223372036854775807 therefore yields the overflow error and not a negative number.
  const bool Overflow = __builtin_add_overflow(A, B, &R);
  return CheckedIntResult(Overflow, R);
}

static TQREvResult CheckedSub(Int64 A, Int64 B)
{
  Int64 R = 0;
  const bool Overflow = __builtin_sub_overflow(A, B, &R);
  return CheckedIntResult(Overflow, R);
}

static TQREvResult CheckedMul(Int64 A, Int64 B)
{
  Int64 R = 0;
  const bool Overflow = __builtin_mul_overflow(A, B, &R);
  return CheckedIntResult(Overflow, R);
}

// A whole float as a 64-bit integer; false when it lies outside the range
// (where a plain cast is undefined) or is not a number.
static bool FloatToInt64(double V, Int64& Out)
{
  // The upper bound is exclusive because 2^63 is exact as a double but one more than the largest
  // Int64. The test is written as a negated "inside the range" so that NaN, for which both
  // comparisons are false, is refused as well.
  if (!(V >= -9223372036854775808.0 && V < 9223372036854775808.0))
    return false;
  Out = Int64(V);
  return true;
}

// ---------------------------------------------------------------------------
// Elements

void TQREvElement::Value(TQRFiFo&, TQREvResult&) {}

void TQREvElementConstant::Value(TQRFiFo&, TQREvResult& Result) { Result = FValue; }

void TQREvElementString::Value(TQRFiFo&, TQREvResult& Result)
{
  Result.Kind = resString;
  Result.StringVal = FValue;
}

void TQREvElementError::Value(TQRFiFo&, TQREvResult& Result) { SetErrorResult(FErrorMessage, Result); }

// Borrows the element: nothing is owned here, so the entry behind Embedded has to outlive the
// wrapper. The aggregate mark is copied once, which means the entry should be prepared before it
// is wrapped.
TQREvElementWrapper::TQREvElementWrapper(TQREvElement* Embedded) : FEmbeddedFunction(Embedded)
{
  FIsAggreg = Embedded->IsAggreg();
}

// Owns the element and also keeps the plain pointer the other constructor uses, so Value needs no
// distinction. FEmbeddedFunction is read from FOwn, so FOwn has to be declared before it in the
// class.
TQREvElementWrapper::TQREvElementWrapper(std::unique_ptr<TQREvElement> Own)
    : FOwn(std::move(Own)), FEmbeddedFunction(FOwn.get())
{
  FIsAggreg = FEmbeddedFunction->IsAggreg();
}

void TQREvElementWrapper::Value(TQRFiFo& FiFo, TQREvResult& Result) { FEmbeddedFunction->Value(FiFo, Result); }

// Evaluates the element at the cursor; a list that ends early is an error.
static void EvaluateNext(TQRFiFo& FiFo, TQREvResult& Result)
{
  // Get moves the cursor on, so the element, its operands and any end marker are consumed as they
  // are read. Hitting the end marker here means an operand is absent, which becomes an error
  // without a message.
  TQREvElement* Element = FiFo.Get();
  if (!Element || dynamic_cast<TQREvElementArgumentEnd*>(Element)) {
    SetErrorResult(QString(), Result);
    return;
  }
  Element->Value(FiFo, Result);
}

// Negates the one operand that follows in the list. Any result that is not boolean, an error
// included, is replaced by the message about the use of "not".
void TQREvElementNot::Value(TQRFiFo& FiFo, TQREvResult& Result)
{
  EvaluateNext(FiFo, Result);
  if (Result.Kind == resBool)
    Result.booResult = !Result.booResult;
  else
    SetErrorResult(X::Text(X::InvalidUseOfNot), Result);
}

static const char* OperatorText(TQREvOperator Op)
{
  // Indexed directly by the operator code, so the order of the texts must match the order of
  // TQREvOperator. A new operator needs its text at the same position.
  static const char* const Texts[] = {"<", "<=", ">", ">=", "=", "<>", "+", "-", "OR", "*", "/", "AND"};
  return Texts[Op];
}

// Two operands of different kinds: an integer with a float becomes a float,
// any other pair becomes two texts.
static void MatchKinds(TQREvResult& L, TQREvResult& R)
{
  // Errors pass through untouched so that their message survives. Examples: 2 + 0.5 becomes 2.0 +
  // 0.5, while 5 + 'a' becomes '5' + 'a' and so gives the text 5a.
  if (L.Kind == resError || R.Kind == resError || L.Kind == R.Kind)
    return;
  if (L.Kind == resInt && R.Kind == resDouble) {
    L = FloatResult(double(L.intResult));
    return;
  }
  if (L.Kind == resDouble && R.Kind == resInt) {
    R = FloatResult(double(R.intResult));
    return;
  }
  L = StringResult(EvResultToString(L));
  R = StringResult(EvResultToString(R));
}

template <class T>
static bool Compare(TQREvOperator Op, const T& A, const T& B)
{
  switch (Op) {
  case opLess: return A < B;
  case opLessOrEqual: return A <= B;
  case opGreater: return A > B;
  case opGreaterOrEqual: return A >= B;
  case opEqual: return A == B;
  case opUnequal: return A != B;
  default: return false;
  }
}

// Relies on the comparison operators standing first in TQREvOperator, with opUnequal as the last
// of them. An arithmetic operator placed among them would be sent to Compare, which answers false
// for it.
static bool IsComparison(TQREvOperator Op) { return Op <= opUnequal; }

// Kind: the kind as an adjective of the expressions, and as a name.
static TQREvResult KindError(TQREvOperator Op, const char* Kind, const char* KindName)
{
  // The four arithmetic operators get a message naming the action and the kind; any other operator
  // is reported by its own text, for example AND between two floats.
  const char* Action = Op == opPlus ? X::Add : Op == opMinus ? X::Subtract : Op == opMul ? X::Multiply
                     : Op == opDiv ? X::Divide : nullptr;
  if (Action)
    return ErrorResult(X::Text(X::CannotCombine).arg(X::Text(Action), X::Text(Kind)));
  return ErrorResult(X::Text(X::OperatorNotCompatible).arg(QLatin1String(OperatorText(Op)), X::Text(KindName)));
}

// Expects both operands to have the same kind already, as MatchKinds leaves them, and therefore
// switches on L.Kind alone. Problems come back as error results, not as exceptions.
static TQREvResult Combine(TQREvOperator Op, const TQREvResult& L, const TQREvResult& R)
{
  switch (L.Kind) {
  case resInt: {
    const Int64 A = L.intResult, B = R.intResult;
    if (IsComparison(Op))
      return BoolResult(Compare(Op, A, B));
    switch (Op) {
    case opPlus: return CheckedAdd(A, B);
    case opMinus: return CheckedSub(A, B);
    case opMul: return CheckedMul(A, B);
    case opDiv:
      if (B == 0)
        return ErrorResult(X::Text(X::DivideByZero));
      // Division of two integers answers a float even when it comes out even: 7 / 2 is 3.5 and 6 /
      // 2 is the float 3. Integer division is the DIV function's work.
      return FloatResult(double(A) / double(B));
    // Between integers OR and AND work on the bits: 6 or 3 is 7, and 6 and 3 is 2. The logical
    // forms apply when both operands are boolean.
    case opOr: return IntResult(A | B);
    case opAnd: return IntResult(A & B);
    default: break;
    }
    break;
  }
  case resDouble: {
    const double A = L.dblResult, B = R.dblResult;
    if (IsComparison(Op))
      return BoolResult(Compare(Op, A, B));
    switch (Op) {
    case opPlus: return FloatResult(A + B);
    case opMinus: return FloatResult(A - B);
    case opMul: return FloatResult(A * B);
    case opDiv:
      if (B == 0.0)
        return ErrorResult(X::Text(X::DivideByZero));
      return FloatResult(A / B);
    default: return KindError(Op, X::NumericKind, X::NumericKindName);
    }
  }
  case resString:
    // The text comparison gives a negative, zero or positive number, which is then compared with 0
    // by the same operator. It is case-sensitive and goes character by character, so '10' < '9' is
    // true.
    if (IsComparison(Op))
      return BoolResult(Compare(Op, L.StringVal.compare(R.StringVal, Qt::CaseSensitive), 0));
    if (Op == opPlus)
      return StringResult(L.StringVal + R.StringVal);
    return KindError(Op, X::StringKind, X::StringKindName);
  case resBool:
    // Booleans can be tested for equality but have no order; a "less than" between them ends in
    // the kind error below.
    if (Op == opEqual || Op == opUnequal)
      return BoolResult(Compare(Op, L.booResult, R.booResult));
    if (Op == opOr)
      return BoolResult(L.booResult || R.booResult);
    if (Op == opAnd)
      return BoolResult(L.booResult && R.booResult);
    return KindError(Op, X::BooleanKind, X::BooleanKindName);
  case resError: break;
  }
  return L;
}

void TQREvElementOperator::Value(TQRFiFo& FiFo, TQREvResult& Result)
{
  TQREvResult L, R;
  // Both operands are read before anything is decided, even if the left one failed. Skipping the
  // right one would leave the cursor in the middle of its elements, and the enclosing operator or
  // function would read them as its own.
  EvaluateNext(FiFo, L);
  EvaluateNext(FiFo, R);
  // Taken before MatchKinds, which may replace an operand with a newly built result that does not
  // carry the Null mark over.
  const bool NullOperand = L.IsNull || R.IsNull;
  MatchKinds(L, R);
  if (L.Kind == resError) {
    Result = L;
    return;
  }
  if (R.Kind == resError) {
    Result = R;
    return;
  }
  Result = Combine(FOpCode, L, R);
  // Arithmetic over a Null field stays Null for the aggregates.
  if (NullOperand && Result.Kind != resError &&
      (FOpCode == opPlus || FOpCode == opMinus || FOpCode == opMul || FOpCode == opDiv))
    Result.IsNull = true;
}

// The dataset and the field's index are kept beside the pointer so that Value can look the field
// up again after the dataset has been reopened.
TQREvElementDataField::TQREvElementDataField(TField* aField)
  : FDataSet(aField->DataSet()), FFieldNo(aField->Index()), FField(aField)
{
}

void TQREvElementDataField::Value(TQRFiFo&, TQREvResult& Result)
{
  // Default fields are made again each time the dataset opens.
  if (FDataSet && FDataSet->DefaultFields() && FFieldNo >= 0 && FFieldNo < FDataSet->FieldCount())
    FField = FDataSet->Fields()->Fields(FFieldNo);
  TField* F = FField;
  const TFieldType Type = F->DataType();
  // The class of the field decides the kind of the result. Dates and times are delivered as their
  // display text, so comparing two of them compares text, not points in time.
  if (dynamic_cast<TStringField*>(F))
    Result = StringResult(F->AsString());
  else if (dynamic_cast<TIntegerField*>(F) || Type == ftWord || Type == ftLargeint)
    Result = IntResult(F->IsNull() ? 0 : F->AsLargeInt());
  else if (dynamic_cast<TBCDField*>(F) || dynamic_cast<TFloatField*>(F) || Type == ftFMTBcd || Type == ftCurrency)
    Result = FloatResult(F->AsFloat());
  else if (dynamic_cast<TBooleanField*>(F))
    Result = BoolResult(F->AsBoolean());
  else if (dynamic_cast<TDateTimeField*>(F) || Type == ftTimeStamp)
    Result = StringResult(F->DisplayText());
  else
    SetErrorResult(X::Text(X::FieldOfUnknownType).arg(F->FieldName()), Result);
  // A Null field still yields a usable value, such as 0 for an integer field, but carries the mark
  // by which SUM, AVERAGE, MAX and MIN leave it out.
  if (Result.Kind != resError)
    Result.IsNull = F->IsNull();
}

// Evaluates arguments until this call's own end marker. A nested call consumes its elements and
// its marker inside Element->Value, so the first marker seen here belongs to this function. The
// results are appended, which is why Value empties the list afterwards.
void TQREvElementFunction::GetArguments(TQRFiFo& FiFo)
{
  for (;;) {
    TQREvElement* Element = FiFo.Get();
    if (!Element || dynamic_cast<TQREvElementArgumentEnd*>(Element))
      return;
    TQREvResult R;
    Element->Value(FiFo, R);
    ArgList.push_back(R);
  }
}

// The order matters: arguments first, then the running total if the list is in its aggregate pass,
// then the answer from Calculate. In an ordinary pass Aggregate is skipped, so showing a total
// does not add to it.
void TQREvElementFunction::Value(TQRFiFo& FiFo, TQREvResult& Result)
{
  GetArguments(FiFo);
  if (FiFo.Aggreg())
    Aggregate();
  Calculate(Result);
  FreeArguments();
}

// The fallback for a function without its own Calculate is an error that keeps whatever text
// Result already held.
void TQREvElementFunction::Calculate(TQREvResult& Result) { Result.Kind = resError; }

// ---------------------------------------------------------------------------
// Scanning the text of an expression

namespace {

// The scan state of one position: inside quotes, parentheses or a field
// bracket nothing is an operator.
struct TScanState {
  bool Quoted = false;
  bool Bracketed = false;
  Integer Depth = 0;

  // Must see each character from the start of the text in order, as the state depends on all
  // before it. Quotes win over brackets and parentheses, so '(' inside a text does not count; a
  // surplus ')' takes Depth below zero, where Free() is false.
  void Step(QChar C)
  {
    if (C == QLatin1Char('\'') && !Bracketed)
      Quoted = !Quoted;
    else if (C == QLatin1Char('[') && !Quoted)
      Bracketed = true;
    else if (C == QLatin1Char(']') && !Quoted)
      Bracketed = false;
    else if (!Quoted && !Bracketed) {
      if (C == QLatin1Char('('))
        ++Depth;
      else if (C == QLatin1Char(')'))
        --Depth;
    }
  }
  bool Free() const { return Depth == 0 && !Quoted && !Bracketed; }
};

bool IsWordChar(QChar C) { return C.isLetterOrNumber() || C == QLatin1Char('_'); }

// The word ends right before End and stands alone there.
bool WordEndsAt(const String& Text, Integer End, const char* Word)
{
  const Integer N = Integer(std::strlen(Word));
  if (End < N || QStringView(Text).mid(End - N, N).compare(QLatin1String(Word), Qt::CaseInsensitive) != 0)
    return false;
  // The character in front must not belong to a word, so "vendor" does not count as ending in "or"
  // and the sign in "vendor - 1" stays a subtraction.
  return End == N || !IsWordChar(Text[End - N - 1]);
}

// A sign is an operator only behind an operand: at the start of a text or
// behind another operator it is the sign of what follows (2 * -3, a < -1).
bool IsBinarySign(const String& Text, Integer Pos)
{
  // Looks back over blanks for the last visible character. In "2 * -3" that is the asterisk, so
  // the minus is a sign; in "2 - 3" it is the digit 2, so the minus is an operator.
  Integer End = Pos;
  while (End > 0 && Text[End - 1].isSpace())
    --End;
  if (End == 0)
    return false;
  if (QStringLiteral("+-*/<>=(,").contains(Text[End - 1]))
    return false;
  return !WordEndsAt(Text, End, "or") && !WordEndsAt(Text, End, "and") && !WordEndsAt(Text, End, "not");
}

struct TFoundOperator {
  // A position of -1 means that nothing was found; Op has no meaning then, so callers test Pos
  // first.
  Integer Pos = -1;
  Integer Length = 0;
  TQREvOperator Op = opPlus;
};

enum TLevel { lvRelation, lvSimple, lvTerm };

// The first operator of the level outside quotes, brackets and parentheses.
// The first character of an operand is never an operator, nor is the last.
TFoundOperator FindOperator(const String& Text, TLevel Level)
{
  TScanState State;
  const Integer Len = Integer(Text.size());
  // Stopping one short of the end lets Text[I + 1] be read without a further check, and an empty
  // text skips the loop. Step still runs for the first character, since a leading quote, bracket
  // or parenthesis changes the state for the rest.
  for (Integer I = 0; I < Len - 1; ++I) {
    const QChar C = Text[I];
    State.Step(C);
    if (I == 0 || !State.Free())
      continue;
    const QChar Next = Text[I + 1];
    switch (Level) {
    case lvRelation:
      // The two-character forms are tested before the single "<". Otherwise "a <= b" would split
      // at "<" and leave "= b" as the right side.
      if (C == QLatin1Char('<')) {
        if (Next == QLatin1Char('>'))
          return {I, 2, opUnequal};
        if (Next == QLatin1Char('='))
          return {I, 2, opLessOrEqual};
        return {I, 1, opLess};
      }
      if (C == QLatin1Char('='))
        return {I, 1, opEqual};
      if (C == QLatin1Char('>'))
        return Next == QLatin1Char('=') ? TFoundOperator{I, 2, opGreaterOrEqual} : TFoundOperator{I, 1, opGreater};
      break;
    case lvSimple:
      if ((C == QLatin1Char('+') || C == QLatin1Char('-')) && IsBinarySign(Text, I))
        return {I, 1, C == QLatin1Char('+') ? opPlus : opMinus};
      // The word operators need a blank on both sides, which keeps names containing "or" whole.
      // For "a or b" the blank at position 1 matches and the result is position 2 with length 2.
      if (C == QLatin1Char(' ') && Text.mid(I + 1, 3).compare(QLatin1String("or "), Qt::CaseInsensitive) == 0)
        return {I + 1, 2, opOr};
      break;
    case lvTerm:
      if (C == QLatin1Char('*'))
        return {I, 1, opMul};
      if (C == QLatin1Char('/'))
        return {I, 1, opDiv};
      if (C == QLatin1Char(' ') && Text.mid(I + 1, 4).compare(QLatin1String("and "), Qt::CaseInsensitive) == 0)
        return {I + 1, 3, opAnd};
      break;
    }
  }
  return {};
}

// The right side of a minus or a division is parsed with its signs (or its
// * and /) exchanged, so that a - b + c keeps its left-to-right meaning.
String SwapOperatorChars(const String& Text, bool Signs)
{
  String Result = Text;
  TScanState State;
  for (Integer I = 0; I < Result.size(); ++I) {
    const QChar C = Text[I];
    State.Step(C);
    if (!State.Free())
      continue;
    if (Signs) {
      // IsBinarySign looks at Text, not at Result, so signs already exchanged do not affect the
      // decision. A leading sign such as the one in "-b + c" is left alone: the result is "-b -
      // c".
      if ((C == QLatin1Char('+') || C == QLatin1Char('-')) && IsBinarySign(Text, I))
        Result[I] = C == QLatin1Char('+') ? QLatin1Char('-') : QLatin1Char('+');
    } else if (C == QLatin1Char('*')) {
      Result[I] = QLatin1Char('/');
    } else if (C == QLatin1Char('/')) {
      Result[I] = QLatin1Char('*');
    }
  }
  return Result;
}

// Strips blanks at both ends. A text made up of blanks alone comes back as one blank and not as an
// empty text, so ParseFactor reports it through its last branch.
String TrimSpaces(const String& Text)
{
  Integer B = 0, E = Integer(Text.size());
  while (B < E && Text[B] == QLatin1Char(' '))
    ++B;
  while (E > B && Text[E - 1] == QLatin1Char(' '))
    --E;
  if (B == E && !Text.isEmpty())
    return QStringLiteral(" ");
  return Text.mid(B, E - B);
}

}   // namespace

// ---------------------------------------------------------------------------
// TQREvaluator

TQREvaluator::TQREvaluator() = default;

TQREvaluator::~TQREvaluator()
{
  // UnPrepare also gives back the use of the global environment that Prepare took, so a prepared
  // evaluator must not simply vanish.
  if (FPrepared)
    UnPrepare();
}

// Creates a list of its own at first use when none was assigned; it lives until Set supplies
// another or this object goes.
std::vector<TDataSet*>* TQRDataSetList::Get()
{
  if (!FList) {
    FOwn = std::make_unique<std::vector<TDataSet*>>();
    FList = FOwn.get();
  }
  return FList;
}

void TQRDataSetList::Set(std::vector<TDataSet*>* Value)
{
  // Passing back the object's own list must not free it, hence the comparison. Any other list
  // stays the property of the caller and has to outlive its use here.
  if (FOwn && Value != FOwn.get())
    FOwn.reset();
  FList = Value;
}

// True as soon as one element of the flat list is an aggregate, however deeply it was nested in
// the expression. Without a prepared list the answer is false.
bool TQREvaluator::IsAggreg() const
{
  if (!FiFo)
    return false;
  for (std::size_t I = 0; I < FiFo->Count(); ++I)
    if (FiFo->Item(I)->IsAggreg())
      return true;
  return false;
}

void TQREvaluator::SetAggregate(bool Value)
{
  if (FiFo)
    FiFo->SetAggreg(Value);
}

// Prepares the global environment before parsing, since names are resolved to elements during the
// parse. The element list is created first because the parser writes straight into it. An empty
// expression is replaced by a text of one blank, so there is something to evaluate.
void TQREvaluator::Prepare(const String& StrExpr)
{
  if (FPrepared)
    UnPrepare();
  GlobalEnvironment()->Prepare();
  FiFo = std::make_unique<TQRFiFo>();
  FMalformed = 0;
  FExpressionText = StrExpr.isEmpty() ? QStringLiteral("' '") : StrExpr;
  ParseExpression(FExpressionText);
  FPrepared = true;
}

// Frees the elements and with them any running totals, so pointers obtained from Peek are invalid
// afterwards and a new Prepare counts from the beginning.
void TQREvaluator::UnPrepare()
{
  FiFo.reset();
  GlobalEnvironment()->Unprepare();
  FPrepared = false;
}

void TQREvaluator::Value(TQREvResult& Result)
{
  if (!FPrepared)
    throw EQRError(X::Text(X::EvaluatorNotPrepared));
  // Rewinds the cursor, then lets the first element pull in what it needs. The list is in prefix
  // order: 1 + 2 * 3 is stored as +, 1, *, 2, 3, and the plus evaluates 1 and then the product.
  FiFo->Start();
  TQREvElement* First = FiFo->Get();
  if (!First) {
    SetErrorResult(QString(), Result);
    return;
  }
  First->Value(*FiFo, Result);
}

TQREvResult TQREvaluator::Value()
{
  TQREvResult Result;
  Value(Result);
  return Result;
}

// Runs one evaluation with the aggregate mark on, so that functions such as SUM take in the
// current record; the result itself is dropped. The mark is cleared on an exception too, or the
// next plain Value would count the record again.
void TQREvaluator::DoAggregate()
{
  SetAggregate(true);
  TQREvResult Scratch;
  try {
    Value(Scratch);
  } catch (...) {
    SetAggregate(false);
    throw;
  }
  SetAggregate(false);
}

void TQREvaluator::Reset()
{
  if (!FiFo)
    return;
  for (std::size_t I = 0; I < FiFo->Count(); ++I)
    FiFo->Item(I)->Reset();
}

// Prepares, evaluates and unprepares in one call, also when evaluation throws. Totals do not
// survive it, so aggregates over several records need Prepare, DoAggregate per record and Value.
void TQREvaluator::Calculate(const String& StrExpr, TQREvResult& Result)
{
  Prepare(StrExpr);
  try {
    Value(Result);
  } catch (...) {
    UnPrepare();
    throw;
  }
  UnPrepare();
}

TQREvElement* TQREvaluator::Peek(Integer Index) const
{
  // The element still belongs to the list. An evaluator that is not prepared, or a negative index,
  // gives null.
  return FPrepared && FiFo && Index >= 0 ? FiFo->Item(std::size_t(Index)) : nullptr;
}

// Marked as not returning so that the switch statements in the conversions below may end in it
// without a return value.
[[noreturn]] static void NotA(const char* Text)
{
  throw EQRError(X::Text(Text));
}

[[noreturn]] static void ExpressionError(const TQREvResult& R)
{
  throw EQRError(X::Text(X::ErrorInExpression).arg(R.StringVal));
}

// Value reports a failed expression inside its result; this conversion and its siblings turn that
// into an EQRError carrying the message. Callers who want to avoid exceptions use Value.
String TQREvaluator::AsString()
{
  const TQREvResult R = Value();
  if (R.Kind == resError)
    ExpressionError(R);
  return EvResultToString(R);
}

Int64 TQREvaluator::AsInteger()
{
  const TQREvResult R = Value();
  switch (R.Kind) {
  case resInt: return R.intResult;
  case resDouble: {
    Int64 Whole = 0;
    // Floats are rounded to the nearest whole number, halves going to the even neighbour under the
    // default rounding mode: 2.5 gives 2 and 3.5 gives 4. The INT function cuts off instead.
    if (!FloatToInt64(std::nearbyint(R.dblResult), Whole)) {
      TQREvResult E;
      SetErrorResult(X::Text(X::IntegerOverflow), E);
      ExpressionError(E);
    }
    return Whole;
  }
  case resError: ExpressionError(R);
  default: NotA(X::NotANumber);
  }
}

double TQREvaluator::AsFloat()
{
  const TQREvResult R = Value();
  switch (R.Kind) {
  case resInt: return double(R.intResult);
  case resDouble: return R.dblResult;
  case resError: ExpressionError(R);
  default: NotA(X::NotANumber);
  }
}

bool TQREvaluator::AsBoolean()
{
  const TQREvResult R = Value();
  switch (R.Kind) {
  case resBool: return R.booResult;
  case resString:
    // Texts are accepted when they spell true or false in any case, so a text field can serve as a
    // condition. Any other text raises the same error as a number.
    if (R.StringVal.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
      return true;
    if (R.StringVal.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
      return false;
    NotA(X::NotABoolean);
  case resError: ExpressionError(R);
  default: NotA(X::NotABoolean);
  }
}

Variant TQREvaluator::AsVariant()
{
  const TQREvResult R = Value();
  switch (R.Kind) {
  case resInt: return Variant(R.intResult);
  case resDouble: return Variant(R.dblResult);
  case resString: return Variant(R.StringVal);
  case resBool: return Variant(R.booResult);
  case resError: break;
  }
  ExpressionError(R);
}

void TQREvaluator::PutError(const String& Message)
{
  // The count lets FindFunction notice that parsing one of its operands failed. Errors for unknown
  // names are put into the list directly and do not raise it.
  ++FMalformed;
  Put(std::make_unique<TQREvElementError>(Message));
}

// Counts the parser's nesting; evaluation nests as deep as parsing did, so
// bounding one bounds both.
class TDepthGuard {
public:
  // One level is held for the life of the guard, so early returns give it back too. Simple
  // expression, term and factor each take a level: a pair of parentheses costs three, making about
  // 200 nested pairs the limit, and a long sum costs one more level per operator.
  explicit TDepthGuard(Integer& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
  bool TooDeep() const { return FDepth > 600; }
private:
  Integer& FDepth;
};

// Splits at the first comparison and writes the operator ahead of both sides, the order in which
// TQREvElementOperator reads them. The sides go to ParseSimpleExpression, which looks for no
// further comparison, so a second one has to stand in parentheses.
void TQREvaluator::ParseExpression(const String& Text)
{
  const TFoundOperator F = FindOperator(Text, lvRelation);
  if (F.Pos < 0) {
    ParseSimpleExpression(Text);
    return;
  }
  Put(std::make_unique<TQREvElementOperator>(F.Op));
  ParseSimpleExpression(Text.left(F.Pos));
  ParseSimpleExpression(Text.mid(F.Pos + F.Length));
}

void TQREvaluator::ParseSimpleExpression(const String& Text)
{
  const TDepthGuard Guard(FDepth);
  if (Guard.TooDeep()) {
    PutError(X::Text(X::TooComplex));
    return;
  }
  const TFoundOperator F = FindOperator(Text, lvSimple);
  if (F.Pos < 0) {
    ParseTerm(Text);
    return;
  }
  Put(std::make_unique<TQREvElementOperator>(F.Op));
  ParseTerm(Text.left(F.Pos));
  const String Right = Text.mid(F.Pos + F.Length);
  // The right side is parsed as one nested expression. For 10 - 3 + 2 it is rewritten to 3 - 2,
  // giving 10 - 1 = 9; without the exchange the result would be 10 - 5 = 5.
  ParseSimpleExpression(F.Op == opMinus ? SwapOperatorChars(Right, true) : Right);
}

void TQREvaluator::ParseTerm(const String& Text)
{
  const TDepthGuard Guard(FDepth);
  if (Guard.TooDeep()) {
    PutError(X::Text(X::TooComplex));
    return;
  }
  const TFoundOperator F = FindOperator(Text, lvTerm);
  if (F.Pos < 0) {
    ParseFactor(Text);
    return;
  }
  Put(std::make_unique<TQREvElementOperator>(F.Op));
  ParseFactor(Text.left(F.Pos));
  const String Right = Text.mid(F.Pos + F.Length);
  // The same exchange for division: 8 / 4 * 2 becomes 8 / (4 / 2) = 4, the value the left-to-right
  // reading gives.
  ParseTerm(F.Op == opDiv ? SwapOperatorChars(Right, false) : Right);
}

void TQREvaluator::ParseFactor(const String& Source)
{
  const TDepthGuard Guard(FDepth);
  if (Guard.TooDeep()) {
    PutError(X::Text(X::TooComplex));
    return;
  }
  const String Text = TrimSpaces(Source);
  if (Text.isEmpty()) {
    // An empty operand ("()", "1 +"): the message names the whole text.
    PutError(X::Text(X::ErrorInExpression).arg(FExpressionText));
    return;
  }
  // "not" only as a word of its own: "notes" is a name.
  if (Text.left(3).compare(QLatin1String("not"), Qt::CaseInsensitive) == 0
      && (Text.size() == 3 || !IsWordChar(Text[3]))) {
    Put(std::make_unique<TQREvElementNot>());
    // The rest of the factor is the operand of "not". Operators outside parentheses were split off
    // before, so "not a and b" means (not a) and b, and "not a = b" means (not a) = b.
    ParseSimpleExpression(Text.mid(3));
    return;
  }
  const QChar First = Text[0];
  const QChar Last = Text.back();
  if (First == QLatin1Char('\'')) {
    // The length test rejects a lone quote, which is both the first and the last character. An
    // unclosed quote also ends here, because no operator is recognised after it.
    if (Text.size() >= 2 && Last == QLatin1Char('\'')) {
      Put(std::make_unique<TQREvElementString>(Text.mid(1, Text.size() - 2)));
    } else {
      PutError(X::Text(X::Missing).arg(QChar(u'\'')));
    }
  } else if (First == QLatin1Char('(')) {
    if (Text.size() >= 2 && Last == QLatin1Char(')'))
      ParseExpression(Text.mid(1, Text.size() - 2));
    else
      PutError(X::Text(X::Missing).arg(QChar(u')')));
  } else if (First == QLatin1Char('+')) {
    ParseFactor(Text.mid(1));
  } else if (First == QLatin1Char('-')) {
    // A negative operand is parsed as a subtraction from zero, so "-5" becomes three elements:
    // minus, 0 and 5.
    ParseSimpleExpression(QStringLiteral("0-") + Text.mid(1));
  } else if (First.isDigit() && First.unicode() < 128) {
    ParseNumber(Text);
  } else if ((First >= QLatin1Char('A') && First <= QLatin1Char('Z')) || (First >= QLatin1Char('a') && First <= QLatin1Char('z'))) {
    ParseIdentifier(Text);
  } else if (First == QLatin1Char('[')) {
    // A bracketed name goes straight to the fields and skips the function library. That is how a
    // field named like a function, for example [DATE], can be reached.
    if (Text.size() >= 2 && Last == QLatin1Char(']'))
      FindDataField(Text.mid(1, Text.size() - 2));
    else
      PutError(X::Text(X::Missing).arg(QChar(u']')));
  } else {
    PutError(X::Text(X::ErrorInExpression).arg(Text));
  }
}

static bool IsAsciiDigit(QChar C) { return C >= QLatin1Char('0') && C <= QLatin1Char('9'); }

void TQREvaluator::ParseNumber(const String& Text)
{
  Integer I = 0;
  const Integer Len = Integer(Text.size());
  while (I < Len && IsAsciiDigit(Text[I]))
    ++I;
  bool IsFloat = false;
  // Takes in any mix of signs, points and exponent letters without checking their order; the
  // conversion to a double further down decides whether the text is a number. One character
  // outside the set, as in 12abc, makes it an error.
  while (I < Len && (IsAsciiDigit(Text[I]) || QStringLiteral("+-.Ee").contains(Text[I]))) {
    ++I;
    IsFloat = true;
  }
  const String Error = X::Text(X::IllegalCharInNumber).arg(Text);
  if (I < Len) {
    PutError(Error);
    return;
  }
  // Digits alone are tried as a 64-bit integer first. A number too large for that, such as
  // 9223372036854775808, falls through and is read as a float.
  if (!IsFloat) {
    bool Ok = false;
    const qlonglong V = Text.toLongLong(&Ok);
    if (Ok) {
      Put(std::make_unique<TQREvElementConstant>(IntResult(V)));
      return;
    }
  }
  bool Ok = false;
  const double D = Text.toDouble(&Ok);   // the literal's point is the decimal separator
  if (!Ok) {
    PutError(Error);
    return;
  }
  Put(std::make_unique<TQREvElementConstant>(FloatResult(D)));
}

void TQREvaluator::ParseIdentifier(const String& Text)
{
  // For "COPY(x, 1, 2)" Open is 4 and the length is 13, so the arguments are the 7 characters from
  // position 5: "x, 1, 2". The closing parenthesis must be the last character of the text.
  const Integer Open = Integer(Text.indexOf(QLatin1Char('(')));
  if (Open < 0)
    FindFunction(Text, String(), false);
  else if (Text.back() == QLatin1Char(')'))
    FindFunction(Text.left(Open).trimmed(), Text.mid(Open + 1, Text.size() - Open - 2), true);
  else
    FindFunction(String(), String(), false);
}

void TQREvaluator::FindFunction(const String& Name, const String& Arguments, bool HasArguments)
{
  std::unique_ptr<TQREvElement> Element = GlobalFunctionLibrary().GetFunction(Name.toUpper());
  // A name without parentheses that the library does not know is looked up as a field and then in
  // the environments. The library comes first, so a function hides a bare field of the same name.
  // With parentheses there is no second lookup.
  if (dynamic_cast<TQREvElementError*>(Element.get())) {
    if (HasArguments)
      Put(std::move(Element));
    else
      FindDataField(Name);
    return;
  }
  // Arguments end at separators outside quotes, brackets and parentheses.
  std::vector<String> Operands;
  TScanState State;
  Integer Start = 0;
  const Integer Len = Integer(Arguments.size());
  for (Integer I = 0; I < Len; ++I) {
    State.Step(Arguments[I]);
    // Step has already run for this character, so a separator inside a nested call, a quoted text
    // or a bracketed field does not end the operand.
    if (State.Free() && Arguments[I] == ArgumentSeparator) {
      Operands.push_back(Arguments.mid(Start, I - Start));
      Start = I + 1;
    }
  }
  if (Len > 0)
    Operands.push_back(Arguments.mid(Start));
  // An empty operand ("SUM(1,)", "COPY('abc',,1)") makes the whole call an
  // error: an aggregate would otherwise answer 0 for it.
  const String Call = Name + QLatin1Char('(') + Arguments + QLatin1Char(')');
  for (const String& Operand : Operands)
    if (Operand.trimmed().isEmpty()) {
      PutError(X::Text(X::ErrorInExpression).arg(Call));
      return;
    }
  // "COPY()": a function that takes arguments was given none.
  if (Operands.empty() && GlobalFunctionLibrary().DeclaredArgumentCount(Name) > 0) {
    PutError(X::Text(X::WrongArguments).arg(Name.toUpper()));
    return;
  }
  // A malformed operand ("SUM(())", "SUM(1+)") makes the whole call an
  // error: an aggregate or a function would otherwise answer 0 or an error
  // with no message for it. An unknown name stays a value of its own
  // (TYPEOF tells it).
  const Integer MalformedBefore = FMalformed;
  const std::size_t Mark = FiFo->Count();
  Put(std::move(Element));
  for (const String& Operand : Operands)
    ParseExpression(Operand);
  // The marker is put even when the call has no arguments, because each function reads up to it.
  // TRUE and COUNT therefore occupy two elements.
  Put(std::make_unique<TQREvElementArgumentEnd>());
  if (FMalformed != MalformedBefore) {
    // Cuts the list back to where the call began, removing the function together with its
    // operands. PutError then raises the count again, so an enclosing call sees the failure and is
    // replaced in the same way, out to the outermost one.
    FiFo->Truncate(Mark);
    PutError(X::Text(X::ErrorInExpression).arg(Call));
  }
}

// Searches the datasets in list order. For an unqualified name the first dataset with such a field
// wins; with "Name.Field" the search ends at the first dataset of that name. Whatever is not found
// is tried as an environment entry under its full name.
void TQREvaluator::FindDataField(const String& Name)
{
  if (!FDataSets.Assigned()) {
    FindEnvironmentName(Name);
    return;
  }
  const Integer Dot = Integer(Name.indexOf(QLatin1Char('.')));
  const String DataSetName = Dot < 0 ? String() : Name.left(Dot).toUpper();
  const String FieldName = (Dot < 0 ? Name : Name.mid(Dot + 1)).toUpper();
  for (TDataSet* DS : *FDataSets.Assigned()) {
    if (!DS)
      continue;
    if (!DataSetName.isEmpty() && DS->Name().toUpper() != DataSetName)
      continue;
    if (TField* F = DS->FindField(FieldName)) {
      Put(std::make_unique<TQREvElementDataField>(F));
      return;
    }
    if (!DataSetName.isEmpty())
      break;
  }
  FindEnvironmentName(Name);
}

// The expression's own environment goes before the global one, so a local entry can replace a
// global one of the same name. Its error element is dropped, and the one from the global lookup
// stays in the list if that fails as well.
void TQREvaluator::FindEnvironmentName(const String& Name)
{
  std::unique_ptr<TQREvElement> Element;
  if (FEnvironment) {
    Element = FEnvironment->Element(Name);
    if (dynamic_cast<TQREvElementError*>(Element.get()))
      Element.reset();
  }
  if (!Element)
    Element = GlobalEnvironment()->Element(Name);
  Put(std::move(Element));
}

// ---------------------------------------------------------------------------
// The function library

void TQRLibrary::Add(const TQRLibraryItemClass& aItem, const String& AName, const String& AData,
                     const String& AVendor, const String& ADescription)
{
  auto Entry = std::make_unique<TQRLibraryEntry>();
  Entry->Item = aItem;
  Entry->Name = AName;
  Entry->Data = AData;
  Entry->Vendor = AVendor;
  Entry->Description = ADescription;
  FEntries.push_back(std::move(Entry));
}

TQRLibraryEntry* TQRLibrary::GetEntry(Integer Index)
{
  return Index >= 0 && Index < Count() ? FEntries[std::size_t(Index)].get() : nullptr;
}

// Ignores case and returns the first match, so a later entry added under an existing name is not
// reached by name.
TQRLibraryEntry* TQRLibrary::Find(const String& Name)
{
  for (const auto& E : FEntries)
    if (E->Name.compare(Name, Qt::CaseInsensitive) == 0)
      return E.get();
  return nullptr;
}

Integer TQRFunctionLibrary::DeclaredArgumentCount(const String& Name)
{
  // The entry's data: a category digit, then one letter per argument.
  const TQRLibraryEntry* Entry = Find(Name.toUpper());
  // "5BVV" has four characters and gives 3; "3", as COUNT has it, gives 0. The lower bound covers
  // an entry whose data is empty.
  return Entry ? std::max<Integer>(0, Integer(Entry->Data.size()) - 1) : 0;
}

// Asks the entry's maker for an element. The built-in makers create a new one on each call, so two
// SUM calls in one expression keep separate totals.
std::unique_ptr<TQREvElement> TQRFunctionLibrary::GetFunction(const String& Name)
{
  if (TQRLibraryEntry* Entry = Find(Name))
    return Entry->Item();
  return std::make_unique<TQREvElementError>(X::Text(X::UnknownFunction).arg(Name));
}

void AddLibraryFunction(const TQRLibraryItemClass& aItem, const String& Name, const String& Description,
                        const String& Data, const String& Vendor)
{
  // The order of the texts differs: Add takes data and vendor before the description. All are of
  // type String, so the compiler does not notice a mix-up.
  GlobalFunctionLibrary().Add(aItem, Name, Data, Vendor, Description);
}

// ---------------------------------------------------------------------------
// The built-in functions

namespace {

bool IsNumeric(const TQREvResult& R) { return R.Kind == resInt || R.Kind == resDouble; }
// Valid for numeric results only; callers check IsNumeric first. Integers beyond 2^53 may lose
// digits here, so comparisons and sums of two integers avoid it.
double AsNumber(const TQREvResult& R) { return R.Kind == resInt ? double(R.intResult) : R.dblResult; }
String WrongArguments(const char* Name) { return X::Text(X::WrongArguments).arg(QLatin1String(Name)); }
// An error result that keeps whatever message the result had.
void SetBareError(TQREvResult& Result) { Result.Kind = resError; }

class TQREvIfFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    // All three arguments have been evaluated by now; this merely picks one. An error in the other
    // branch does no harm: IF(a <> 0, b / a, 0) gives 0 when a is 0. Aggregates inside either
    // branch count every record they are given.
    if (ArgCount() == 3 && Arg(0).Kind == resBool)
      Argument(Arg(0).booResult ? 1 : 2, Result);
    else
      SetErrorResult(WrongArguments("IF"), Result);
  }
};

class TQREvStrFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    // Takes numbers and booleans; a value that already is a text is refused.
    if (ArgCount() == 1 && (IsNumeric(Arg(0)) || Arg(0).Kind == resBool))
      Result = StringResult(EvResultToString(Arg(0)));
    else
      SetErrorResult(X::Text(X::ConversionError), Result);
  }
};

// UPPER, LOWER and PRETTY: one text argument.
class TQREvCaseFunction : public TQREvElementFunction {
public:
  TQREvCaseFunction(const char* Name, String (*Convert)(const String&)) : FName(Name), FConvert(Convert) {}
  void Calculate(TQREvResult& Result) override
  {
    // If the argument is itself an error, its message is passed on, so the user sees the cause and
    // not a complaint about the kind.
    if (ArgCount() != 1)
      SetErrorResult(X::Text(X::MissingArgument).arg(QLatin1String(FName)), Result);
    else if (Arg(0).Kind != resString)
      SetErrorResult(Arg(0).StringVal, Result);
    else
      Result = StringResult(FConvert(Arg(0).StringVal));
  }
private:
  const char* FName;
  String (*FConvert)(const String&);
};

String Pretty(const String& S)
{
  if (S.isEmpty())
    return S;
  // A character of two units is upper-cased whole.
  const Integer Head = S[0].isHighSurrogate() && S.size() > 1 ? 2 : 1;
  return AnsiUpperCase(S.left(Head)) + AnsiLowerCase(S.mid(Head));
}

class TQREvUpperFunction : public TQREvCaseFunction {
public:
  TQREvUpperFunction() : TQREvCaseFunction("UPPER", &AnsiUpperCase) {}
};

class TQREvLowerFunction : public TQREvCaseFunction {
public:
  TQREvLowerFunction() : TQREvCaseFunction("LOWER", &AnsiLowerCase) {}
};

class TQREvPrettyFunction : public TQREvCaseFunction {
public:
  TQREvPrettyFunction() : TQREvCaseFunction("PRETTY", &Pretty) {}
};

class TQREvTimeFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() == 0)
      Result = StringResult(TimeToStr(Time()));
    else
      SetBareError(Result);
  }
};

class TQREvDateFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() == 0)
      Result = StringResult(DateToStr(Date()));
    else
      SetBareError(Result);
  }
};

class TQREvCopyFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    // Start and length must be integers; a float is refused even when whole, for instance the
    // result of a division.
    if (ArgCount() != 3 || Arg(0).Kind != resString || Arg(1).Kind != resInt || Arg(2).Kind != resInt) {
      SetBareError(Result);
      return;
    }
    const String& S = Arg(0).StringVal;
    // Positions count from 1 in the expression and from 0 in the string: COPY('abcdef', 2, 3)
    // takes 3 characters from index 1, "bcd". A start below 1 counts as 1 and does not shorten the
    // length.
    Int64 Start = std::max<Int64>(Arg(1).intResult, 1) - 1;
    Int64 Len = Arg(2).intResult;
    if (Start >= S.size() || Len <= 0) {
      Result = StringResult(String());
      return;
    }
    // Never cut a character of two units in half.
    if (S[Start].isLowSurrogate()) {
      // The start lies on the second half of a pair: that half is left out and uses up one unit of
      // the length, so the end stays where it was asked for.
      ++Start;
      --Len;
    }
    // Cuts the length to what is left before S[Start + Len - 1] is read, so a huge length neither
    // overflows nor reads past the end.
    Len = std::min<Int64>(Len, S.size() - Start);
    if (Len > 0 && S[Start + Len - 1].isHighSurrogate())
      --Len;
    Result = StringResult(Len > 0 ? S.mid(Start, Len) : String());
  }
};

// SUM keeps integers exact in 64 bits; an integer meeting a float makes the
// total a float.
class TQREvSumFunction : public TQREvElementFunction {
public:
  TQREvSumFunction() { FIsAggreg = true; }
  void Aggregate() override
  {
    if (ArgCount() != 1) {
      SumResult.Kind = resError;
      return;
    }
    const TQREvResult& V = Arg(0);
    if (V.IsNull)
      return;   // a Null field takes no part, as in SQL
    // The first value sets the kind of the total. If it is not numeric, the total becomes an error
    // and remains one until Reset, as the next branch skips a failed total.
    if (!ResAssigned) {
      SumResult = IsNumeric(V) ? V : ErrorResult(QString());
    } else if (SumResult.Kind != resError) {
      if (V.Kind == resString)
        SumResult.Kind = resError;
      else if (IsNumeric(V)) {
        // 2 and 3 stay the integer 5; a following 0.5 makes the total 5.5, and from then on it is
        // a float. An integer overflow turns it into an error that later records do not lift.
        if (SumResult.Kind == resInt && V.Kind == resInt)
          SumResult = CheckedAdd(SumResult.intResult, V.intResult);
        else
          SumResult = FloatResult(AsNumber(SumResult) + AsNumber(V));
      }
    }
    ResAssigned = true;
  }
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 1)
      SetErrorResult(WrongArguments("SUM"), Result);
    else
      Result = ResAssigned ? SumResult : IntResult(0);
  }
  // Clearing the flag is enough, as the next value then replaces the old total.
  void Reset() override { ResAssigned = false; }

protected:
  TQREvResult SumResult;
  bool ResAssigned = false;
};

class TQREvAverageFunction : public TQREvSumFunction {
public:
  TQREvAverageFunction() { aResult = FloatResult(0); }
  void Aggregate() override
  {
    // The same Null test as in the inherited method is needed here, because that method returns
    // without telling, and the count would grow. For 2, Null and 4 the total is 6, the count 2 and
    // the average 3.
    if (ArgCount() == 1 && Arg(0).IsNull)
      return;
    TQREvSumFunction::Aggregate();
    ++Count;
    if (IsNumeric(SumResult))
      aResult = FloatResult(AsNumber(SumResult) / Count);
    else
      aResult = ErrorResult(QString());
  }
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 1) {
      SetErrorResult(WrongArguments("AVERAGE"), Result);
      return;
    }
    Result = aResult;
    // With no values the number is 0 but marked Null, so an aggregate or arithmetic built on this
    // result can tell it from a real average of 0.
    Result.IsNull = Count == 0;   // no value to average, as SQL's avg
  }
  void Reset() override
  {
    TQREvSumFunction::Reset();
    aResult = FloatResult(0);
    Count = 0;
  }

private:
  Integer Count = 0;
  TQREvResult aResult;
};

// MAX and MIN: values compared by the kind already held.
class TQREvExtremeFunction : public TQREvElementFunction {
public:
  explicit TQREvExtremeFunction(bool Greatest) : FGreatest(Greatest) { FIsAggreg = true; }
  void Aggregate() override
  {
    if (ArgCount() != 1) {
      FResult.Kind = resError;
      return;
    }
    const TQREvResult& V = Arg(0);
    if (V.IsNull)
      return;
    if (!ResAssigned) {
      // The first value that is not Null fixes the kind. Later values of a kind that cannot be
      // compared with it do not change the result.
      FResult = V;
      ResAssigned = true;
      return;
    }
    Integer Order = 0;
    switch (FResult.Kind) {
    case resInt:
    case resDouble:
      if (!IsNumeric(V))
        return;
      // Two integers are compared as integers, since large ones that differ could look equal as
      // floats.
      if (FResult.Kind == resInt && V.Kind == resInt)
        Order = V.intResult < FResult.intResult ? -1 : (V.intResult > FResult.intResult ? 1 : 0);
      else
        Order = AsNumber(V) < AsNumber(FResult) ? -1 : (AsNumber(V) > AsNumber(FResult) ? 1 : 0);
      break;
    case resString:
      Order = V.Kind == resString ? V.StringVal.compare(FResult.StringVal, Qt::CaseSensitive) : 0;
      break;
    case resBool:
      Order = V.Kind == resBool ? Integer(V.booResult) - Integer(FResult.booResult) : 0;
      break;
    case resError: return;
    }
    // A result that has become a float stays one: for MAX over 2.5 and 3 the integer is stored as
    // 3.0. Equal values leave the held one in place.
    if ((FGreatest && Order > 0) || (!FGreatest && Order < 0))
      FResult = (FResult.Kind == resDouble && V.Kind == resInt) ? FloatResult(double(V.intResult)) : V;
  }
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 1) {
      SetErrorResult(WrongArguments(FGreatest ? "MAX" : "MIN"), Result);
    } else if (ResAssigned) {
      Result = FResult;
    } else {
      // Nothing but Nulls: no value, as SQL's min and max.
      Result = IntResult(0);
      Result.IsNull = true;
    }
  }
  void Reset() override { ResAssigned = false; }

private:
  bool FGreatest;
  TQREvResult FResult;
  bool ResAssigned = false;
};

class TQREvMaxFunction : public TQREvExtremeFunction {
public:
  TQREvMaxFunction() : TQREvExtremeFunction(true) {}
};

class TQREvMinFunction : public TQREvExtremeFunction {
public:
  TQREvMinFunction() : TQREvExtremeFunction(false) {}
};

class TQREvCountFunction : public TQREvElementFunction {
public:
  TQREvCountFunction() { FIsAggreg = true; }
  void Value(TQRFiFo& FiFo, TQREvResult& Result) override
  {
    // Reading the arguments is needed even though none are allowed, because it moves the cursor
    // past the call's end marker. This replaces the usual sequence of Aggregate and Calculate, and
    // counts records no matter whether their fields are Null.
    GetArguments(FiFo);
    if (ArgCount() == 0) {
      if (FiFo.Aggreg())
        ++FCount;
      Result = IntResult(FCount);
    } else {
      SetErrorResult(X::Text(X::CountTooManyArguments), Result);
    }
    FreeArguments();
  }
  void Reset() override { FCount = 0; }

private:
  Int64 FCount = 0;
};

class TQREvBoolConstant : public TQREvElementFunction {
public:
  explicit TQREvBoolConstant(bool Value) : FValue(Value) {}
  // The constants are ordinary functions of the library, which is why they check for surplus
  // arguments: TRUE(1) is an error.
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() == 0)
      Result = BoolResult(FValue);
    else
      SetErrorResult(X::Text(X::TooManyArguments), Result);
  }
private:
  bool FValue;
};

class TQREvTrue : public TQREvBoolConstant {
public:
  TQREvTrue() : TQREvBoolConstant(true) {}
};

class TQREvFalse : public TQREvBoolConstant {
public:
  TQREvFalse() : TQREvBoolConstant(false) {}
};

class TQREvIntFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 1 || !IsNumeric(Arg(0))) {
      SetErrorResult(WrongArguments("INT"), Result);
      return;
    }
    Int64 Whole = Arg(0).intResult;
    // Cuts off towards zero: INT(2.7) is 2 and INT(-2.7) is -2. An integer argument skips the
    // conversion and keeps all its digits.
    if (Arg(0).Kind == resDouble && !FloatToInt64(std::trunc(Arg(0).dblResult), Whole))
      SetErrorResult(X::Text(X::IntegerOverflow), Result);
    else
      Result = IntResult(Whole);
  }
};

class TQREvFracFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() == 1 && IsNumeric(Arg(0))) {
      const double V = AsNumber(Arg(0));
      // The fraction keeps the sign of the value: FRAC(-2.75) is -0.75.
      Result = FloatResult(Arg(0).Kind == resInt ? 0.0 : V - std::trunc(V));
    } else {
      SetBareError(Result);
    }
  }
};

class TQREvSQRTFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    // Negative numbers fail the test, and so does NaN, as no comparison with it is true.
    if (ArgCount() == 1 && IsNumeric(Arg(0)) && AsNumber(Arg(0)) >= 0)
      Result = FloatResult(std::sqrt(AsNumber(Arg(0))));
    else
      SetErrorResult(X::Text(X::InvalidSqrtArgument), Result);
  }
};

class TQREvDivFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 2 || !IsNumeric(Arg(0)) || !IsNumeric(Arg(1))) {
      SetErrorResult(WrongArguments("DIV"), Result);
      return;
    }
    // Float operands are rounded before the division, not after it: DIV(7.5, 2) becomes 8 / 2 = 4.
    // The division itself cuts off towards zero, so DIV(-7, 2) is -3.
    auto Whole = [](const TQREvResult& R, Int64& Out) {
      Out = R.intResult;
      return R.Kind == resInt || FloatToInt64(std::nearbyint(R.dblResult), Out);
    };
    Int64 A = 0, B = 0;
    if (!Whole(Arg(0), A) || !Whole(Arg(1), B))
      SetErrorResult(X::Text(X::IntegerOverflow), Result);
    else if (B == 0)
      SetErrorResult(X::Text(X::DivideByZero), Result);
    else if (B == -1)
      Result = CheckedSub(0, A);   // the one quotient that overflows
    else
      Result = IntResult(A / B);
  }
};

class TQREvTypeOfFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    // Indexed by the kind, so the order must match the kinds of TQREvResult. An argument that
    // failed is a proper answer here: an unknown name gives the text "ERROR".
    static const char* const Names[] = {"INTEGER", "FLOAT", "STRING", "BOOLEAN", "ERROR"};
    if (ArgCount() == 1)
      Result = StringResult(QLatin1String(Names[Arg(0).Kind]));
    else
      SetErrorResult(WrongArguments("TypeOf"), Result);
  }
};

class TQREvFormatNumericFunction : public TQREvElementFunction {
  void Calculate(TQREvResult& Result) override
  {
    if (ArgCount() != 2 || Arg(0).Kind != resString || !IsNumeric(Arg(1))) {
      SetBareError(Result);
      return;
    }
    // An exception over the mask becomes an error result, in line with the other functions, so
    // that it does not break off the whole evaluation.
    try {
      Result = StringResult(FormatFloat(Arg(0).StringVal, AsNumber(Arg(1))));
    } catch (const Exception&) {
      SetErrorResult(X::Text(X::InvalidFormat), Result);
    }
  }
};

template <class T, class... Args>
TQRLibraryItemClass Maker(Args... A)
{
  // The lambda keeps copies of the constructor arguments, so it can be called long after Maker has
  // returned.
  return [=] { return std::unique_ptr<TQREvElementFunction>(new T(A...)); };
}

void RegisterBuiltIns(TQRFunctionLibrary& L)
{
  const String Vendor = QStringLiteral("VELMORA");
  auto Add = [&](const TQRLibraryItemClass& Item, const char* Name, const char* Data, const char* Template,
                 const char* Text, const char* Bar = "|") {
    // The description joins the call's template and its explanation with a bar. Data holds the
    // category digit followed by one letter per argument, from which DeclaredArgumentCount works,
    // so a built-in with a wrong number of letters would misjudge an empty call.
    L.Add(Item, QLatin1String(Name), QLatin1String(Data), Vendor,
          QLatin1String(Template) + QLatin1String(Bar) + QLatin1String(Text));
  };
  Add(Maker<TQREvIfFunction>(), "IF", "5BVV", "IF(<Exp>, <X>, <Y>)",
      "Returns <X> or <Y> depending on the boolean expression <Exp>");
  Add(Maker<TQREvStrFunction>(), "STR", "7N", "STR(<X>)", "Convert a numeric <X> to a string");
  Add(Maker<TQREvUpperFunction>(), "UPPER", "7S", "UPPER(<X>)",
      "Converts a string to upper case letters");
  Add(Maker<TQREvLowerFunction>(), "LOWER", "7S", "LOWER(<X>)",
      "Converts a string to lower case letters");
  Add(Maker<TQREvPrettyFunction>(), "PRETTY", "7S", "PRETTY(<X>)",
      "Makes the first character upper case and the rest lower case");
  Add(Maker<TQREvTimeFunction>(), "TIME", "1", "TIME", "Return current time as a string");
  Add(Maker<TQREvDateFunction>(), "DATE", "1", "DATE", "Return current date as a string");
  Add(Maker<TQREvCopyFunction>(), "COPY", "7SNN", "COPY(<X>, <St>,<Len>)", "Returns a substring of string X");
  Add(Maker<TQREvSumFunction>(), "SUM", "3N", "SUM(<X>)", "Sums the numeric <X>");
  Add(Maker<TQREvCountFunction>(), "COUNT", "3", "COUNT", "Increments for each iteration");
  Add(Maker<TQREvMaxFunction>(), "MAX", "3V", "MAX(<X>)", "Returns the highest <X>");
  Add(Maker<TQREvMinFunction>(), "MIN", "3V", "MIN(<X>)", "Returns the lowest <X>");
  Add(Maker<TQREvAverageFunction>(), "AVERAGE", "3N", "AVERAGE(<X>)", "Returns the average of numeric <X>");
  Add(Maker<TQREvTrue>(), "TRUE", "5", "TRUE", "boolean value");
  Add(Maker<TQREvFalse>(), "FALSE", "5", "FALSE", "boolean value");
  Add(Maker<TQREvIntFunction>(), "INT", "2N", "INT(<X>)", "Returns the integer part of <X>");
  Add(Maker<TQREvFracFunction>(), "FRAC", "2N", "FRAC(<X>)", "Returns the fractional part of <X>");
  Add(Maker<TQREvSQRTFunction>(), "SQRT", "2N", "SQRT(<X>)", "Returns square root of <X>");
  Add(Maker<TQREvDivFunction>(), "DIV", "2NN", "DIV(<X>, <Y>)", "Integer division of <X> by <Y>", " | ");
  Add(Maker<TQREvTypeOfFunction>(), "TYPEOF", "6N", "TYPEOF(<Exp>)", "Returns the data type of <Exp>");
  Add(Maker<TQREvFormatNumericFunction>(), "FORMATNUMERIC", "7SN", "FORMATNUMERIC(<F>,<N>)",
      "Formats numeric <N> using the mask in <F>");
}

}   // namespace

TQRFunctionLibrary& GlobalFunctionLibrary()
{
  static TQRFunctionLibrary Library;
  // Runs the registration once, at the first call. The library is passed in as a parameter, since
  // asking GlobalFunctionLibrary for it during this initialisation would re-enter it.
  static const bool Registered = (RegisterBuiltIns(Library), true);
  (void)Registered;
  return Library;
}

// The environment shared by every report, with the program's start and name.
TQREvEnvironment* GlobalEnvironment()
{
  static TQREvEnvironment* Global = [] {
    auto* E = new TQREvEnvironment();   // lives as long as the program
    const TDateTime Start = Now();
    // The values are stored as expressions, so they need quotes to be read as texts; a date
    // written with slashes would otherwise be parsed as divisions. All three are taken once, at
    // the first call, and do not follow later changes such as a new title.
    E->AddFunction(QStringLiteral("APPSTARTTIME"), QLatin1Char('\'') + TimeToStr(Start) + QLatin1Char('\''));
    E->AddFunction(QStringLiteral("APPSTARTDATE"), QLatin1Char('\'') + DateToStr(Start) + QLatin1Char('\''));
    const String Title = Application ? Application->Title() : String();
    E->AddFunction(QStringLiteral("APPNAME"), QLatin1Char('\'') + Title + QLatin1Char('\''));
    return E;
  }();
  return Global;
}

// ---------------------------------------------------------------------------
// Environments

TQREvEmbeddedFunction::TQREvEmbeddedFunction(const String& Expression) : FExpression(Expression) {}

// Datasets and environment have to be set before the evaluator prepares, because names are
// resolved during parsing. The aggregate mark can be read only afterwards, from the finished
// elements.
void TQREvEmbeddedFunction::Prepare(std::vector<TDataSet*>* DataSets, TQREvEnvironment* Environment)
{
  Evaluator.SetDataSets(DataSets);
  Evaluator.SetEnvironment(Environment);
  Evaluator.Prepare(FExpression);
  FIsAggreg = Evaluator.IsAggreg();
}

void TQREvEmbeddedFunction::Value(TQRFiFo& FiFo, TQREvResult& Result)
{
  // Set while the entry is being evaluated, so an entry that reaches itself, directly or through
  // others, ends in an error and not in endless recursion.
  if (FInEvaluate) {
    SetErrorResult(X::Text(X::RecursiveCall), Result);
    return;
  }
  if (!Evaluator.Prepared()) {
    SetErrorResult(QString(), Result);
    return;
  }
  FInEvaluate = true;
  const bool Accumulate = FiFo.Aggreg();
  // The entry has its own element list, so the caller's aggregate mark must be handed on for sums
  // inside it to take in the record. It is switched off again afterwards, also on an exception.
  Evaluator.SetAggregate(Accumulate);
  try {
    Evaluator.Value(Result);
  } catch (...) {
    Evaluator.SetAggregate(false);
    FInEvaluate = false;
    throw;
  }
  Evaluator.SetAggregate(false);
  FInEvaluate = false;
}

// While an environment unprepares its entries, their evaluators' own calls
// to unprepare the global environment are not counted again.
static bool UnprepareGuard = false;

TQREvEnvironment::TQREvEnvironment() { SetCaseSensitive(false); }

TQREvEnvironment::~TQREvEnvironment()
{
  Clear();
}

TQREvEmbeddedFunction* TQREvEnvironment::Entry(Integer Index) const
{
  return static_cast<TQREvEmbeddedFunction*>(Objects(Index));
}

// The environment owns its entries, which are freed here before the list itself is emptied.
void TQREvEnvironment::Clear()
{
  for (Integer I = 0; I < Count(); ++I)
    delete Entry(I);
  inherited::Clear();
}


void TQREvEnvironment::PrepareEntry(TQREvEmbeddedFunction* E)
{
  if (E)
    E->Prepare(FDatasets.Assigned(), this);
}

// Names are stored in upper case. An existing entry of that name is kept and the new expression
// ignored; replacing one means deleting it first.
void TQREvEnvironment::AddFunction(const String& AName, const String& AExpression)
{
  const String Name = AName.toUpper();
  if (IndexOf(Name) >= 0)
    return;
  AddObject(Name, new TQREvEmbeddedFunction(AExpression));
  // An environment already in use prepares the newcomer at once. This relies on AddObject having
  // put it at the end of the list.
  if (Prepared())
    PrepareEntry(Entry(Count() - 1));
}

void TQREvEnvironment::DeleteFunction(const String& AName)
{
  const Integer I = IndexOf(AName.toUpper());
  if (I < 0)
    return;
  delete Entry(I);
  Delete(I);
}

void TQREvEnvironment::Prepare()
{
  // The count goes up before the entries are prepared: their evaluators prepare the global
  // environment in turn, and when this is that environment, the nested call must find the count
  // above 1 and return.
  if (++PrepareCount > 1)
    return;
  for (Integer I = 0; I < Count(); ++I)
    PrepareEntry(Entry(I));
}

void TQREvEnvironment::Unprepare()
{
  if (this == GlobalEnvironment() && UnprepareGuard)
    return;
  const bool Outer = !UnprepareGuard;
  UnprepareGuard = true;
  // Held at zero, so a surplus call cannot make a later Prepare skip its work.
  PrepareCount = std::max(PrepareCount - 1, 0);
  if (PrepareCount == 0)
    for (Integer I = 0; I < Count(); ++I)
      if (TQREvEmbeddedFunction* E = Entry(I); E && E->Evaluator.Prepared())
        E->Evaluator.UnPrepare();
  // Only the call that set the guard clears it, so a nested one cannot open it too early.
  if (Outer)
    UnprepareGuard = false;
}

std::unique_ptr<TQREvElement> TQREvEnvironment::Element(const String& Name)
{
  const Integer I = IndexOf(Name.toUpper());
  if (I >= 0 && Entry(I)) {
    // A total belongs to the expression that shows it: two controls naming
    // the same summing entry must not add each record twice into one sum.
    // An entry that names itself through others is shared, and its
    // evaluation then answers the recursion error.
    TQREvEmbeddedFunction* E = Entry(I);
    if (E->IsAggreg() && E->Evaluator.Prepared() && !E->Copying) {
      auto Own = std::make_unique<TQREvEmbeddedFunction>(E->Expression());
      // Preparing the copy parses the same expression again and may ask for this very name. With
      // the mark set, that inner request gets the shared entry, so no copy of a copy is made. It
      // is cleared on an exception too.
      E->Copying = true;
      try {
        Own->Prepare(FDatasets.Assigned(), this);
      } catch (...) {
        E->Copying = false;
        throw;
      }
      E->Copying = false;
      return std::make_unique<TQREvElementWrapper>(std::move(Own));
    }
    return std::make_unique<TQREvElementWrapper>(Entry(I));
  }
  return std::make_unique<TQREvElementError>(X::Text(X::UnknownFunction).arg(Name));
}

void TQREvEnvironment::Value(const String& Name, TQREvResult& Result)
{
  const Integer I = IndexOf(Name.toUpper());
  if (I < 0 || !Entry(I)) {
    SetBareError(Result);
    return;
  }
  // The entry evaluates its own list; from the one passed in it needs just the aggregate mark, so
  // an empty one will do.
  TQRFiFo Unused;
  Entry(I)->Value(Unused, Result);
}

// Returns the first element of the entry, or null while it is not prepared. The setters below
// change it if the entry is a plain literal, such as 5 or 'abc'. An entry like -5 begins with an
// operator element and is left unchanged.
TQREvElement* TQREvEnvironment::GetConstant(const String& Name)
{
  const Integer I = IndexOf(Name.toUpper());
  return I >= 0 && Entry(I) ? Entry(I)->Peek(0) : nullptr;
}

void TQREvEnvironment::SetIntegerConstant(TQREvElement* Constant, Int64 Value)
{
  // The value goes into the parsed element and not into the entry's expression text, so preparing
  // the entry again brings the written value back. A null pointer or another type of element is
  // ignored.
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant))
    C->SetValue(IntResult(Value));
}

void TQREvEnvironment::SetFloatConstant(TQREvElement* Constant, double Value)
{
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant))
    C->SetValue(FloatResult(Value));
}

void TQREvEnvironment::SetBooleanConstant(TQREvElement* Constant, bool Value)
{
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant))
    C->SetValue(BoolResult(Value));
}

void TQREvEnvironment::SetStringConstant(TQREvElement* Constant, const String& Value)
{
  if (auto* C = dynamic_cast<TQREvElementString*>(Constant))
    C->SetValue(Value);
}

// A number element takes a value of any kind, because it stores a whole result. A string element
// can hold nothing but text, so other kinds are ignored for it.
void TQREvEnvironment::SetConstant(TQREvElement* Constant, const TQREvResult& Value)
{
  if (auto* C = dynamic_cast<TQREvElementConstant*>(Constant))
    C->SetValue(Value);
  else if (auto* S = dynamic_cast<TQREvElementString*>(Constant); S && Value.Kind == resString)
    S->SetValue(Value.StringVal);
}

void TQREvEnvironment::UpdateConstant(const String& Name, const TQREvResult& Value)
{
  SetConstant(GetConstant(Name), Value);
}

void TQREvEnvironment::DefineProperties(TFiler& Filer)
{
  // The inherited properties come first, so that the names are in the list when ReadFunctions
  // assigns expressions to them by position.
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("DATA"), [this](TReader& R) { ReadFunctions(R); }, [this](TWriter& W) { WriteFunctions(W); },
    true);
}

void TQREvEnvironment::ReadFunctions(TReader& Reader)
{
  Reader.ReadListBegin();
  Integer I = 0;
  while (!Reader.EndOfList()) {
    const String Expression = Reader.ReadString();
    // Expressions belong to names by their position. One beyond the last name is still read, to
    // keep the reader in step, and then dropped. An entry already in the slot is freed before it
    // is replaced.
    if (I < Count()) {
      delete Entry(I);
      PutObject(I, new TQREvEmbeddedFunction(Expression));
    }
    ++I;
  }
  Reader.ReadListEnd();
}

void TQREvEnvironment::WriteFunctions(TWriter& Writer)
{
  Writer.WriteListBegin();
  // A name without an entry still writes an empty text, as leaving it out would shift the later
  // expressions to the wrong names on reading.
  for (Integer I = 0; I < Count(); ++I)
    Writer.WriteString(Entry(I) ? Entry(I)->Expression() : String());
  Writer.WriteListEnd();
}
