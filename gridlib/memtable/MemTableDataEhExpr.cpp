// MemTableDataEhExpr.cpp: the dataset expression evaluator: runs the
// expression code of a filter against one record, or of an aggregate over a
// walk of records.
#include "gridlib/memtable/MemTableDataEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/data/ADOFilter.h"
#include "platform/data/FilterExprParser.h"
#include "platform/rtl/VariantErrors.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>

namespace {

// An integer stored little-endian, whatever the machine's order.
template <class T>
T LoadLE(const char* P)
{
  if constexpr (std::endian::native == std::endian::little) {
    T R;   // a filter reads its code once a record: no byte loop where the order is the machine's
    std::memcpy(&R, P, sizeof R);
    return R;
  }
  // Goes from the highest byte down: for the bytes 34 12, V is first 0x12 and then 0x1234.
  std::uint64_t V = 0;
  for (int I = int(sizeof(T)) - 1; I >= 0; --I)
    V = (V << 8) | std::uint8_t(P[I]);
  // The bits are copied from the unsigned type of the same width, so FF FF read as a signed 16-bit
  // number gives -1.
  const std::make_unsigned_t<T> U = static_cast<std::make_unsigned_t<T>>(V);
  T R;
  std::memcpy(&R, &U, sizeof R);
  return R;
}

// The evaluator's own refusals, already in the program's words.
class EEvalStepError : public Exception {
public:
  using Exception::Exception;
};

// Does not return, which lets the value-returning methods below end in this call without a return
// statement.
[[noreturn]] void Unsupported(std::uint32_t NodeClass, std::uint32_t Operator)
{
  throw EEvalStepError(QStringLiteral("Операция <%1:%2> не поддерживается.").arg(ArgText(NodeClass), ArgText(Operator)));
}

[[noreturn]] void BadCode()
{
  throw EEvalStepError(QStringLiteral("Код выражения повреждён."));
}

// A kind of value as the subject of a reason and as its object.
struct TKindWords {
  // Two forms are kept because Russian puts the object in another case: "денежная сумма" as the
  // subject becomes "денежную сумму" as the object.
  const char* Subject;
  const char* Object;
};

TKindWords KindWords(TVarType T)
{
  // Tested ahead of the switch, because the array bit is combined with the element kind and the
  // value would match none of the plain cases.
  if (T & varArray)
    return {"массив", "массив"};
  switch (T) {
  case varEmpty: case varNull: return {"пустое значение", "значение"};
  case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
  case varInt64: case varUInt64:
    return {"целое число", "целое число"};
  case varSingle: case varDouble: return {"дробное число", "дробное число"};
  case varCurrency: return {"денежная сумма", "денежную сумму"};
  case varFMTBcd: return {"десятичное число", "десятичное число"};
  case varDate: case varSQLTimeStamp: case varSQLTimeStampOffset: return {"дата", "дату"};
  case varBoolean: return {"логическое значение", "логическое значение"};
  case varOleStr: case varString: case varUString: return {"текст", "текст"};
  default: return {"значение", "значение"};
  }
}

// Why a step failed, in Russian, from the error it raised.
String FailureReason(const Exception& E)
{
  // These messages become a clause inside Refuse's sentence, so the final full stop goes and the
  // first letter is lowered: "Нет функции X" turns into "нет функции X".
  if (dynamic_cast<const EEvalStepError*>(&E)) {
    String M = E.Message();
    if (M.endsWith(u'.'))
      M.chop(1);
    if (!M.isEmpty())
      M[0] = M[0].toLower();
    return M;
  }
  if (const auto* V = dynamic_cast<const EVariantKindError*>(&E)) {
    switch (V->Kind()) {
    case EVariantKindError::vekCast:
      return QStringLiteral("%1 нельзя прочесть как %2")
          .arg(QString::fromUtf8(KindWords(V->FromType()).Subject), QString::fromUtf8(KindWords(V->ToType()).Object));
    case EVariantKindError::vekOverflow:
      return QStringLiteral("%1 не помещается в %2")
          .arg(QString::fromUtf8(KindWords(V->FromType()).Subject), QString::fromUtf8(KindWords(V->ToType()).Object));
    case EVariantKindError::vekInvalidOp:
      return QStringLiteral("действие неприменимо к таким значениям");
    default:
      return QStringLiteral("значение не вычисляется");
    }
  }
  // Division by zero and overflow are tested before the general EMathError, so that they keep
  // their own wording where they derive from it.
  if (dynamic_cast<const EZeroDivide*>(&E))
    return QStringLiteral("деление на ноль");
  if (dynamic_cast<const EOverflow*>(&E))
    return QStringLiteral("результат слишком велик");
  if (dynamic_cast<const EMathError*>(&E))
    return QStringLiteral("недопустимое действие над числом");
  if (dynamic_cast<const EConvertError*>(&E))
    return QStringLiteral("число вне пределов дат");
  return QStringLiteral("значение не вычисляется");
}

const char* OperatorText(std::uint32_t Op)
{
  switch (Op) {
  case coEQ: return "=";
  case coNE: return "<>";
  case coGT: return ">";
  case coLT: return "<";
  case coGE: return ">=";
  case coLE: return "<=";
  case coAND: return "and";
  case coOR: return "or";
  case coADD: return "+";
  case coSUB: return "-";
  case coMUL: return "*";
  case coDIV: return "/";
  case coLIKE: return "like";
  case coIN: return "in";
  default: return "?";
  }
}

// The field type each storage code stands for (codes 0 to 29).
constexpr TFieldType StorageTypes[] = {
  ftUnknown, ftString, ftDate, ftBlob, ftBoolean, ftSmallint, ftInteger, ftFloat, ftBCD, ftBytes,
  ftTime, ftDateTime, ftWord, ftInteger, ftUnknown, ftVarBytes, ftUnknown, ftUnknown, ftLargeint, ftLargeint,
  ftADT, ftArray, ftReference, ftDataSet, ftTimeStamp, ftFMTBcd, ftWideString, ftSingle, ftShortint, ftByte,
};

TDateTime FromTimeStampMSecs(double MSecs, double SubMSecs = 0)
{
  // floor keeps the time part from being negative. TDateTime stores the time as a magnitude away
  // from the day, so before day zero it is subtracted: day -1 with 21600000 ms, a quarter of a
  // day, gives -1.25 and not -0.75.
  const double Days = std::floor(MSecs / MSecsPerDay);
  const double Time = (MSecs - Days * MSecsPerDay + SubMSecs) / MSecsPerDay;
  const double D = Days - DateDelta;
  return TDateTime(D < 0 ? D - Time : D + Time);
}

bool IsText(const Variant& V) { return VarIsStr(V); }

bool IsWideText(const Variant& V) { return V.VType() == varUString || V.VType() == varOleStr; }

// The text comparison of =, <>, ordering and in: the program's text order,
// over the first Partial characters when Partial > 0.
int CompareTexts(const Variant& A, const Variant& B, int Partial, bool IgnoreCase)
{
  // An operand that is not a text is compared by its text form, so the number 5 equals the text
  // '5'. One wide operand is enough to choose the wide comparison.
  const String SA = VarToStr(A), SB = VarToStr(B);
  return IsWideText(A) || IsWideText(B) ? WideStrCompareLocaleEh(SA, SB, Partial, IgnoreCase)
                                         : StrCompareLocaleEh(SA, SB, Partial, IgnoreCase);
}

bool IsDateTime(const Variant& V) { return V.VType() == varDate || VarIsSQLTimeStamp(V); }

// Date-times to the microsecond, as the server keeps them.
int CompareDateTimes(const Variant& A, const Variant& B)
{
  const std::int64_t MA = FilterDateTimeMicroseconds(A.AsDateTime()), MB = FilterDateTimeMicroseconds(B.AsDateTime());
  return MA < MB ? -1 : MB < MA ? 1 : 0;
}

// A Null equals only a Null, also beside a text: name = '' does not take
// the records whose name is missing.
bool ValuesEqual(const Variant& A, const Variant& B, int Partial, bool IgnoreCase)
{
  // The order of the tests matters: Null is settled first, then a text on either side forces text
  // comparison, then two date-times go by microseconds, and only the rest reaches the variant
  // equality.
  if (A.IsNull() || B.IsNull())
    return A.IsNull() && B.IsNull();
  if (IsText(A) || IsText(B))
    return CompareTexts(A, B, Partial, IgnoreCase) == 0;
  if (IsDateTime(A) && IsDateTime(B))
    return CompareDateTimes(A, B) == 0;
  return A == B;
}

// A missing value has no text to match, not even '%'.
bool Like(const Variant& Text, const Variant& Pattern, bool IgnoreCase)
{
  return !Text.IsNull() && !Pattern.IsNull() && FilterLikeMatch(VarToStr(Text), VarToStr(Pattern), IgnoreCase);
}

// Null and Empty are ruled out before the conversion to Boolean, so a missing value reads as false
// instead of being converted.
bool Truth(const Variant& V) { return !V.IsNull() && !V.IsEmpty() && V.AsBoolean(); }

// How the variant rules order two numbers: both whole numbers of a signed
// kind as integers, one of them a float or a date as doubles. Other pairs
// (unsigned, Currency beside a whole number, Booleans) are left to them.
enum class TNumOrder { None, Int, Float };

TNumOrder NumOrderOfTag(TRecValuesEh::TTag T)
{
  // Currency ends up as None on purpose of the callers' order: TypedFieldTest sends amounts to
  // TypedAmountTest before it looks at None.
  switch (T) {
  case TRecValuesEh::tShortInt: case TRecValuesEh::tByte: case TRecValuesEh::tSmallint: case TRecValuesEh::tWord:
  case TRecValuesEh::tInteger: case TRecValuesEh::tLongWord: case TRecValuesEh::tInt64:
    return TNumOrder::Int;
  case TRecValuesEh::tSingle: case TRecValuesEh::tDouble: case TRecValuesEh::tDate:
    return TNumOrder::Float;
  default:
    return TNumOrder::None;
  }
}

TNumOrder NumOrderOfKind(TVarType T)
{
  // An unsigned 64-bit constant is None, since a value above 2^63 - 1 does not fit the Int64 that
  // the integer comparison uses.
  switch (T) {
  case varShortInt: case varByte: case varSmallint: case varWord: case varInteger: case varLongWord: case varInt64:
    return TNumOrder::Int;
  case varSingle: case varDouble: case varDate: case varSQLTimeStamp: case varSQLTimeStampOffset:
    return TNumOrder::Float;
  default:
    return TNumOrder::None;
  }
}

template <class T>
int Sign3(T A, T B)
{
  return A < B ? -1 : B < A ? 1 : 0;
}

// Numbers in the server's order, as the ADO dataset's filter has them.
int Sign3(double A, double B)
{
  // This overload wins over the template when both arguments are double; 64-bit and 128-bit
  // integers take the template's plain comparison.
  return adofilter::CompareDoubles(A, B);
}

bool HoldsFor(std::uint32_t Op, int C)
{
  // C is a three-way result: below, equal to or above zero. Whatever is not listed is treated as
  // <=, so LIKE and the logical operators must be handled before the call.
  switch (Op) {
  case coEQ: return C == 0;
  case coNE: return C != 0;
  case coGT: return C > 0;
  case coLT: return C < 0;
  case coGE: return C >= 0;
  default: return C <= 0;   // coLE
  }
}

// The operator that holds for (b, a) when Op holds for (a, b).
std::uint32_t Mirrored(std::uint32_t Op)
{
  // Lets a constant on the left be treated as one on the right: 5 < Price becomes Price > 5.
  // Equality and inequality read the same both ways.
  switch (Op) {
  case coGT: return coLT;
  case coLT: return coGT;
  case coGE: return coLE;
  case coLE: return coGE;
  default: return Op;
  }
}

// A BCD record (precision, places with the sign bit, digits two a byte) as
// an exact decimal; Null when it is no such record.
Variant BcdRecordToDecimal(const QByteArray& Bcd)
{
  // For the bytes 05 82 12 34 50 the precision is 5, the low six bits of the second byte give 2
  // places and its top bit gives the minus. The digits 12345 are split after the third, which
  // makes -123.45.
  if (Bcd.size() < 2)
    return Null;
  const int Precision = quint8(Bcd[0]);
  const int Places = quint8(Bcd[1]) & 0x3F;
  // Two digits share a byte, so an odd precision is rounded up: 5 digits need 3 bytes after the
  // two of the header.
  if (Precision > 64 || Places > Precision || Bcd.size() < 2 + (Precision + 1) / 2)
    return Null;
  String Digits;
  for (int I = 0; I < Precision; ++I) {
    const quint8 Byte = quint8(Bcd[2 + I / 2]);
    const int D = I % 2 == 0 ? Byte >> 4 : Byte & 0x0F;
    // A half byte can hold up to 15; above 9 it is no decimal digit and the whole record is
    // rejected.
    if (D > 9)
      return Null;
    Digits += QChar(u'0' + D);
  }
  String Text = (quint8(Bcd[1]) & 0x80) ? QStringLiteral("-") : String();
  Text += Digits.left(Precision - Places);
  if (Places > 0)
    Text += u'.' + Digits.right(Places);
  return VarFMTBcdCreate(Text);
}

// Walks expression code kept as bytes: a 10-byte header, then nodes addressed by their offset from
// byte 10. A node is a 32-bit class, a 32-bit operator and 16-bit operands, which are offsets of
// other nodes, offsets into the literal area or small numbers. Eval gives a value and EvalTruth a
// condition; both go through Guarded at each node. Fields come from a single record, from a walk
// inside an aggregate, or from the data set. Code, constants and text buffer are borrowed, so the
// evaluator must not outlive them.
class TEvaluator {
public:
  // ExprText, when given, names the expression in a refusal; Filter says
  // whether it is a filter or an expression of values.
  TEvaluator(const TExprData& Code, TDataSet* DataSet, const TExprRecordEh* Rec, const TExprRecordWalkEh* View,
             std::vector<std::unique_ptr<TExprConstantEh>>* Constants = nullptr, String* TextBuffer = nullptr,
             const String* ExprText = nullptr, bool Filter = true)
      : FCode(Code), FDataSet(DataSet), FRec(Rec), FView(View), FConstants(Constants),
        FTextBuffer(TextBuffer ? *TextBuffer : FOwnTextBuffer), FExprText(ExprText), FFilter(Filter)
  {
    if (FCode.size() < 10)
      BadCode();
    FData = FCode.constData();
    FSize = FCode.size();
    // The header stores where the literal area starts, counted from the first byte of the code;
    // names and constants are found relative to it.
    FLiterals = U16(8);
    // Applies to binary nodes. Compare nodes carry a case flag of their own, and without a data
    // set the texts are compared case-sensitively.
    FIgnoreCase = DataSet && DataSet->FilterOptions().Contains(foCaseInsensitive);
  }

  // A failing step is refused in Russian naming the expression and the
  // part of it that failed; the innermost node that saw the error names it.
  Variant Eval(int Node) { return Guarded(Node, [&] { return EvalNode(Node); }); }
  bool EvalTruth(int Node) { return Guarded(Node, [&] { return EvalTruthNode(Node); }); }

private:
  // Runs one node's step and turns a failure into a refusal. An error that an inner node has
  // already worded passes through untouched, and so does EAbort, which is a silent cancellation
  // and not a failure. Both handlers have to stay ahead of the one for Exception.
  template <class F>
  auto Guarded(int Node, F&& Step) -> decltype(Step())
  {
    try {
      return Step();
    } catch (const EExprEvalErrorEh&) {
      throw;
    } catch (const EAbort&) {
      throw;
    } catch (const Exception& E) {
      Refuse(Node, E);
    }
  }

  [[noreturn]] void Refuse(int Node, const Exception& E) const
  {
    String Whole = FExprText ? *FExprText : String();
    const String Part = NodeText(Node);
    // With no source text at hand, the expression is written back from its root node.
    if (Whole.isEmpty())
      Whole = NodeText(0);
    String Reason = FailureReason(E);
    // The failing part is named only when it differs from the whole. If the node Price / Qty
    // raises EZeroDivide within Price / Qty > 2, the reason becomes: в "Price / Qty" деление на
    // ноль.
    if (!Part.isEmpty() && Part != Whole.trimmed())
      Reason = QStringLiteral("в \"%1\" %2").arg(Part, Reason);
    const String Named = Whole.isEmpty() ? String() : QStringLiteral(" \"%1\"").arg(Whole);
    // Both texts go into one arg call, which fills the markers in a single pass, so a %2 inside
    // the expression is not taken for a marker.
    const String Msg = (FFilter ? QStringLiteral("Фильтр%1 не вычисляется: %2.")
                                : QStringLiteral("Выражение%1 не вычисляется: %2."))
                           .arg(Named, Reason);
    throw EExprEvalErrorEh(Msg, E.Message());
  }

  // A node written back as text, for a refusal; empty when the code cannot
  // be read.
  String NodeText(int Node) const
  {
    // Runs while another error is being reported. Code too damaged to be written back must not
    // replace that error with its own, so any failure here just gives an empty text.
    try {
      int Guard = 0;
      return NodeTextOf(Node, Guard);
    } catch (...) {
      return String();
    }
  }

  String NodeTextOf(int Node, int& Guard) const
  {
    // Guard is shared by the whole walk and counts nodes, not depth. It limits the length of the
    // message and also ends a walk over offsets that lead back to themselves.
    if (++Guard > 200)
      return QStringLiteral("…");
    const std::uint32_t Class = U32(10 + Node) & 0x7F;
    const std::uint32_t Op = U32(10 + Node + 4);
    // Puts operands that are themselves binary or compare nodes in brackets, so the grouping
    // survives: (a + b) * 2. Function arguments skip this, as the commas already separate them.
    auto Sub = [&](int N) {
      const std::uint32_t C = U32(10 + N) & 0x7F;
      const String T = NodeTextOf(N, Guard);
      return C == enBinary || C == enCompare ? u'(' + T + u')' : T;
    };
    switch (Class) {
    case enField: return Name(Operand(Node, 1));
    case enConst: {
      const int Code = Operand(Node, 0);
      const Variant V = Constant(Code, Operand(Node, 1), Operand(Node, 2));
      if (V.IsNull())
        return QStringLiteral("null");
      if (IsText(V) || V.VType() == varDate)
        return u'\'' + VarToStr(V) + u'\'';
      return VarToStr(V);
    }
    case enUnary:
      switch (Op) {
      case coISBLANK: return Sub(Operand(Node, 0)) + QStringLiteral(" is null");
      case coNOTBLANK: return Sub(Operand(Node, 0)) + QStringLiteral(" is not null");
      case coNOT: return QStringLiteral("not ") + Sub(Operand(Node, 0));
      case coUPPER: return QStringLiteral("upper(") + NodeTextOf(Operand(Node, 0), Guard) + u')';
      case coLOWER: return QStringLiteral("lower(") + NodeTextOf(Operand(Node, 0), Guard) + u')';
      case coMINUS: return u'-' + Sub(Operand(Node, 0));
      default: return String();
      }
    case enBinary:
      if (Op == coIN)
        return Sub(Operand(Node, 0)) + QStringLiteral(" in (") + ListText(Operand(Node, 1), Guard) + u')';
      return Sub(Operand(Node, 0)) + u' ' + QString::fromLatin1(OperatorText(Op)) + u' ' + Sub(Operand(Node, 1));
    case enCompare:
      return Sub(Operand(Node, 2)) + u' ' + QString::fromLatin1(OperatorText(Op)) + u' ' + Sub(Operand(Node, 3));
    case enFunc: {
      // Zero means no arguments: offset 0 belongs to the root node and cannot be an argument list.
      const int First = Operand(Node, 1);
      return Name(Operand(Node, 0)) + u'(' + (First > 0 ? ListText(First, Guard) : String()) + u')';
    }
    default:
      return String();
    }
  }

  String ListText(int Elem, int& Guard) const
  {
    QStringList Items;
    while (Elem > 0) {
      // After 20 items, or once the shared node count runs out, an ellipsis stands for the
      // remainder.
      if (++Guard > 200 || Items.size() == 20) {
        Items << QStringLiteral("…");
        break;
      }
      Items << NodeTextOf(Operand(Elem, 0), Guard);
      Elem = Operand(Elem, 1);
    }
    return Items.join(QStringLiteral(", "));
  }

  Variant EvalNode(int Node)
  {
    // Limits how deeply nodes nest, so that offsets forming a loop end in a refusal and not in an
    // exhausted stack.
    TDepth Depth(FDepth);
    const int At = 10 + Node;
    // Only the low seven bits name the class; the refusal below reports the full stored number.
    const std::uint32_t Class = U32(At) & 0x7F;
    const std::uint32_t Op = U32(At + 4);
    switch (Class) {
    case enUnary: return EvalUnary(Op, Operand(Node, 0));
    case enBinary: return EvalBinary(Class, Op, Node);
    case enCompare: return EvalCompare(Op, Node);
    case enField:
      // Class and operator must agree. Here and in the cases below, a mismatch leaves the switch
      // and is refused like an unknown node.
      if (Op != coFIELD)
        break;
      return FieldValue(Operand(Node, 0), Operand(Node, 1));
    case enConst:
      if (Op != coCONST)
        break;
      return CachedConstant(Node);
    case enFunc:
      if (Op != coFUNC)
        break;
      return Function(Name(Operand(Node, 0)), Operand(Node, 1));
    case enListElem: {
      if (Op != coLISTELEM)
        break;
      // A list node evaluated by itself still has its elements evaluated, so a failing one is
      // refused, but their values are dropped.
      std::vector<Variant> Discarded;
      CollectList(Node, Discarded);
      return true;
    }
    default:
      break;
    }
    Unsupported(U32(At), Op);
  }

  // A condition as a truth value: and, or and the comparisons a typed read
  // answers make no Variant; anything else is Eval's, Null counting false.
  bool EvalTruthNode(int Node)
  {
    TDepth Depth(FDepth);
    const std::uint32_t Class = U32(10 + Node) & 0x7F;
    const std::uint32_t Op = U32(10 + Node + 4);
    bool Result;
    if (Class == enBinary) {
      // The right side is evaluated only if the left leaves the question open; both sides take the
      // truth path, so nested conditions keep the typed reads.
      if (Op == coAND)
        return EvalTruth(Operand(Node, 0)) && EvalTruth(Operand(Node, 1));
      if (Op == coOR)
        return EvalTruth(Operand(Node, 0)) || EvalTruth(Operand(Node, 1));
      const bool Compares = Op == coEQ || Op == coNE || Op == coGT || Op == coLT || Op == coGE || Op == coLE ||
                            Op == coLIKE;
      // A false return means the typed test could not answer, not that the condition is false; the
      // outcome is in Result and is set only on true.
      if (Compares && TypedFieldTest(Op, Operand(Node, 0), Operand(Node, 1), 0, FIgnoreCase, Result))
        return Result;
    } else if (Class == enCompare && (Op == coEQ || Op == coNE || Op == coLIKE)) {
      // Operands of a compare node: 0 is the case flag, with 1 for ignoring case, 1 the number of
      // characters to compare, and 2 and 3 are the two sides.
      if (TypedFieldTest(Op, Operand(Node, 2), Operand(Node, 3), Operand(Node, 1), Operand(Node, 0) == 1, Result))
        return Result;
    }
    return Truth(Eval(Node));
  }

  struct TDepth {
    int& D;
    explicit TDepth(int& AD) : D(AD)
    {
      if (++D > 512)
        BadCode();
    }
    // Gives the level back on a normal return and on an exception alike, so only nesting is
    // counted and not neighbouring nodes.
    ~TDepth() { --D; }
  };

  // Reading the code

  std::uint32_t U32(qsizetype At) const
  {
    // Each read of the code is checked against its size, so an offset outside it ends in a
    // refusal. The position is a qsizetype, wide enough for the additions made here.
    if (At < 0 || At + 4 > FSize)
      BadCode();
    return LoadLE<std::uint32_t>(FData + At);
  }

  int U16(qsizetype At) const
  {
    if (At < 0 || At + 2 > FSize)
      BadCode();
    return LoadLE<std::uint16_t>(FData + At);
  }

  // Operands follow the 8 bytes of class and operator: operand 1 of node 0 lies at 10 + 0 + 8 + 2
  // = 20. They are unsigned, hence between 0 and 65535.
  int Operand(int Node, int Index) const { return U16(10 + Node + 8 + 2 * Index); }

  QByteArray Literal(int Offset, int Size) const
  {
    const qsizetype At = qsizetype(FLiterals) + Offset;
    if (Size < 0 || At + Size > FCode.size())
      BadCode();
    // Makes a copy of the bytes, so the literal does not depend on the code staying in place.
    return QByteArray(FCode.constData() + At, Size);
  }

  String Name(int Offset) const
  {
    const qsizetype At = qsizetype(FLiterals) + Offset;
    if (At >= FCode.size())
      BadCode();
    const char* Start = FCode.constData() + At;
    // Names are UTF-8 ending in a zero byte. The search stops at the end of the code, and a name
    // without its terminator is refused.
    const void* End = std::memchr(Start, 0, std::size_t(FCode.size() - At));
    if (!End)
      BadCode();
    return String::fromUtf8(Start, static_cast<const char*>(End) - Start);
  }

  // The elements of an argument list, each evaluated, into Args.
  void CollectList(int Elem, std::vector<Variant>& Args)
  {
    // The first element is taken whatever its offset; later ones need a positive offset, and 0
    // ends the chain.
    for (int Guard = 0; Elem > 0 || Guard == 0; ++Guard) {
      // An element takes at least 12 bytes: 8 for class and operator and 4 for its two operands.
      // More elements than would fit in the code mean that the chain runs in a circle.
      if (Guard > FCode.size() / 12)
        BadCode();
      const int At = 10 + Elem;
      if ((U32(At) & 0x7F) != enListElem || U32(At + 4) != coLISTELEM)
        Unsupported(U32(At), U32(At + 4));
      Args.push_back(Eval(Operand(Elem, 0)));
      Elem = Operand(Elem, 1);
      if (Elem < 1)
        break;
    }
  }

  // Typed reads: a field compared with a constant is read from the record's
  // packed values, without a Variant or a copy of its text. Whatever these
  // do not cover exactly as the variant rules do goes the general way.

  bool IsNode(int Node, std::uint32_t Class, std::uint32_t Op) const
  {
    return (U32(10 + Node) & 0x7F) == Class && U32(10 + Node + 4) == Op;
  }

  // The packed values of the record a field node reads now.
  const TRecValuesEh* RecordValues()
  {
    if (FRec) {
      // A separate flag is needed because a null pointer is also a valid answer and should not be
      // asked for again.
      if (!FRecValuesRead) {   // a condition on several fields asks once
        FRecValues = FRec->ExprValues();
        FRecValuesRead = true;
      }
      return FRecValues;
    }
    // Not remembered, because FAggrPos moves on to another record with each step of an aggregate.
    if (FView && FAggrPos >= 0)
      return FView->GetAccountableRecord(FAggrPos).ExprValues();
    return nullptr;
  }

  // A text field as a string without copying it when it is kept in two
  // bytes a character; a one-byte text is widened into a buffer kept for it.
  const String& FieldText(const TRecValuesEh& Values, Integer I)
  {
    QLatin1StringView Latin1;
    QStringView Utf16;
    Values.Text(I, Latin1, Utf16);
    if (Values.Tag(I) == TRecValuesEh::tUtf16) {
      // The string borrows the record's memory, so it holds only while those values stay in place.
      // The buffer is shared as well: the next call replaces what the returned reference shows.
      FTextBuffer = String::fromRawData(Utf16.data(), Utf16.size());
    } else {
      FTextBuffer.resize(Latin1.size());
      QChar* Out = FTextBuffer.data();
      // The cast to an unsigned byte keeps codes above 127 from being sign-extended: the byte E9
      // becomes U+00E9.
      for (qsizetype K = 0; K < Latin1.size(); ++K)
        Out[K] = QChar(uchar(Latin1[K].toLatin1()));
    }
    return FTextBuffer;
  }

  // Answers a comparison of a field with a constant straight from the packed record. It returns
  // false when the pair is not covered, and the caller must then evaluate both sides the general
  // way.
  bool TypedFieldTest(std::uint32_t Op, int LeftNode, int RightNode, int Partial, bool IgnoreCase, bool& Result)
  {
    int FieldNode = LeftNode, ConstNode = RightNode;
    if (!IsNode(FieldNode, enField, coFIELD) || !IsNode(ConstNode, enConst, coCONST)) {
      std::swap(FieldNode, ConstNode);
      // LIKE cannot be turned round, since its right side is the pattern; the other operators are
      // mirrored when the constant stands on the left.
      if (Op == coLIKE || !IsNode(FieldNode, enField, coFIELD) || !IsNode(ConstNode, enConst, coCONST))
        return false;
      Op = Mirrored(Op);
    }
    const TRecValuesEh* Values = RecordValues();
    // Field numbers in the code start at 1 and the packed values at 0, so field number 0 becomes
    // -1 and is left to the general way.
    const Integer I = Integer(Operand(FieldNode, 0)) - 1;
    if (!Values || I < 0 || I >= Values->Count())
      return false;
    const TExprConstantEh& K = ConstantEntry(ConstNode);
    const Variant& C = K.Value;
    const TRecValuesEh::TTag Tag = Values->Tag(I);
    if (Op == coLIKE) {
      // The prepared pattern in K.Like exists only for wide text constants, so this test also
      // guards the access to it below.
      if (!Values->IsText(I) || !IsWideText(C))
        return false;
      // A one-byte text is matched in place, in its own byte form.
      QByteArrayView Bytes;
      unsigned Page = 0;
      if (Values->ByteText(I, Bytes, Page)) {
        Result = K.Like->Matches(Bytes, Page, IgnoreCase);
        return true;
      }
      QLatin1StringView Latin1;
      QStringView Utf16;
      Values->Text(I, Latin1, Utf16);
      Result = K.Like->Matches(Utf16, IgnoreCase);
      return true;
    }
    if (Values->IsText(I)) {
      // Both wide texts: the order CompareTexts gives them.
      if (!IsWideText(C))
        return false;
      Result = HoldsFor(Op, WideStrCompareLocaleEh(FieldText(*Values, I), K.Text, Partial, IgnoreCase));
      return true;
    }
    const TNumOrder FieldOrder = NumOrderOfTag(Tag), ConstOrder = NumOrderOfKind(C.VType());
    // Has to come before the test for None: an amount is None in both orderings and would
    // otherwise be turned away.
    if (Tag == TRecValuesEh::tCurrency || C.VType() == varCurrency)
      return TypedAmountTest(Op, *Values, I, FieldOrder, C, ConstOrder, Result);
    // Missing values and Booleans end here as well, so the Null rules of ValuesEqual apply to
    // them.
    if (FieldOrder == TNumOrder::None || ConstOrder == TNumOrder::None)
      return false;
    // Two dates use the same microsecond steps as CompareDateTimes, so both ways give one answer.
    if (Tag == TRecValuesEh::tDate && C.VType() == varDate) {
      Result = HoldsFor(Op, Sign3(FilterDateTimeMicroseconds(Values->Number(I)), FilterDateTimeMicroseconds(C.AsDateTime())));
      return true;
    }
    // Doubles hold whole numbers exactly only up to 2^53; 9007199254740993 and 9007199254740992
    // would compare equal there, so two integers stay integers.
    if (FieldOrder == TNumOrder::Int && ConstOrder == TNumOrder::Int) {
      Result = HoldsFor(Op, Sign3(Values->Int64Value(I), C.AsInt64()));
      return true;
    }
    Result = HoldsFor(Op, Sign3(Values->Number(I), C.AsDouble()));
    return true;
  }

  // An amount beside an amount or a whole number compares exactly, by raw
  // value; beside a float or a date, as doubles: the variant rules.
  static bool TypedAmountTest(std::uint32_t Op, const TRecValuesEh& Values, Integer I, TNumOrder FieldOrder,
                              const Variant& C, TNumOrder ConstOrder, bool& Result)
  {
    const bool FieldAmount = Values.Tag(I) == TRecValuesEh::tCurrency;
    const bool ConstAmount = C.VType() == varCurrency;
    // A whole number is brought to the amount's scale before comparing. With a scale of 10000, the
    // amount 12.5 is raw 125000 and the number 12 becomes 120000. The product can exceed 64 bits,
    // hence the 128-bit type.
    if ((FieldAmount || FieldOrder == TNumOrder::Int) && (ConstAmount || ConstOrder == TNumOrder::Int)) {
      const __int128 A = FieldAmount ? __int128(Values.Int64Value(I)) : __int128(Values.Int64Value(I)) * Currency::Scale;
      const __int128 B = ConstAmount ? __int128(C.AsCurrency().Raw()) : __int128(C.AsInt64()) * Currency::Scale;
      Result = HoldsFor(Op, Sign3(A, B));
      return true;
    }
    if ((FieldAmount || FieldOrder == TNumOrder::Float) && (ConstAmount || ConstOrder == TNumOrder::Float)) {
      Result = HoldsFor(Op, Sign3(Values.Number(I), C.AsDouble()));
      return true;
    }
    // What remains, such as an amount beside a Boolean, is left to the variant rules.
    return false;
  }

  // Nodes

  Variant FieldValue(int FieldNo, int NameOffset)
  {
    // The sources are tried in order: the given record, the walk, the data set. The first two read
    // by number, the last by name.
    if (FRec)
      return FRec->ExprFieldValue(FieldNo - 1);
    if (FView) {
      // Outside an aggregate there is no current record in the walk, so an expression such as
      // SUM(a) + b is refused at b.
      if (FAggrPos < 0)
        throw EEvalStepError(QStringLiteral("Поле \"%1\" вне агрегатной функции.").arg(Name(NameOffset)));
      return FView->GetAccountableRecord(FAggrPos).ExprFieldValue(FieldNo - 1);
    }
    if (!FDataSet)
      throw EEvalStepError(QStringLiteral("У поля \"%1\" нет записи для чтения.").arg(Name(NameOffset)));
    return FDataSet->FieldByName(Name(NameOffset))->Value();
  }

  // A constant is decoded once for all the records a filter runs over.
  [[gnu::always_inline]] const TExprConstantEh& ConstantEntry(int Node)
  {
    // The store is indexed by node offset, so most slots can be empty; an entry is used only where
    // one was decoded before.
    if (FConstants && size_t(Node) < FConstants->size())
      if (const auto& Entry = (*FConstants)[size_t(Node)])
        return *Entry;
    return DecodedConstant(Node);
  }

  // Kept apart so that the lookup above stays small enough to inline.
  const TExprConstantEh& DecodedConstant(int Node)
  {
    TExprConstantEh Entry;
    Entry.Value = Constant(Operand(Node, 0), Operand(Node, 1), Operand(Node, 2));
    // The text and the prepared LIKE pattern are made along with a wide text, so that later
    // records reuse them. Constants of other kinds have neither.
    if (IsWideText(Entry.Value)) {
      Entry.Text = Entry.Value.AsString();
      Entry.Like.emplace(Entry.Text);
    }
    if (FConstants && Node >= 0) {
      // Entries are held by pointer, so growing the vector does not move them and references
      // handed out earlier stay good.
      if (size_t(Node) >= FConstants->size())
        FConstants->resize(size_t(Node) + 1);
      (*FConstants)[size_t(Node)] = std::make_unique<TExprConstantEh>(std::move(Entry));
      return *(*FConstants)[size_t(Node)];
    }
    // Without a shared store a single slot is reused, and the reference returned is good only
    // until the next constant is decoded.
    FOwnConstant = std::move(Entry);
    return *FOwnConstant;
  }

  // Returns a copy, so two constants compared with each other both survive even when they share
  // that single slot.
  Variant CachedConstant(int Node) { return ConstantEntry(Node).Value; }

  Variant Constant(int Code, int Size, int Offset) const
  {
    if (Code == scWideText) {
      const QByteArray B = Literal(Offset, Size);
      if (B.size() < 2)
        BadCode();
      // A wide text starts with its length in bytes, followed by 16-bit characters: 04 00 41 00 42
      // 00 is the text AB. An odd length, or one beyond the literal, is refused.
      const int Bytes = LoadLE<std::uint16_t>(B.constData());
      if (Bytes + 2 > B.size() || Bytes % 2)
        BadCode();
      String T(Bytes / 2, Qt::Uninitialized);
      for (int I = 0; I < Bytes / 2; ++I)
        T[I] = QChar(LoadLE<std::uint16_t>(B.constData() + 2 + 2 * I));
      return T;
    }
    if (Code > scWideText)
      return Null;
    const TFieldType Type = Code < int(std::size(StorageTypes)) ? StorageTypes[Code] : ftUnknown;
    const QByteArray B = Literal(Offset, Size);
    // Checks the literal's size before its bytes are read, so a literal that is too short is
    // refused.
    auto Need = [&](int N) {
      if (B.size() < N)
        BadCode();
      return B.constData();
    };
    switch (Type) {
    case ftString: case ftFixedChar: case ftGuid: case ftWideString:
      // The last byte is a terminator and is left off. An empty literal lacks even that and would
      // give a length of -1.
      if (B.isEmpty())
        BadCode();
      return AnsiString(B.constData(), B.size() - 1);
    case ftDate:
      return TDateTime(double(LoadLE<std::int32_t>(Need(4))) - DateDelta);
    case ftTime:
      return TDateTime(LoadLE<std::int32_t>(Need(4)) / double(MSecsPerDay));
    case ftDateTime: {
      // Milliseconds, and after them the part of one a literal's
      // microseconds give.
      double MSecs, SubMSecs = 0;
      std::memcpy(&MSecs, Need(8), 8);
      // The second number is present only in literals of 16 bytes or more; shorter ones keep a
      // fraction of 0.
      if (B.size() >= 16)
        std::memcpy(&SubMSecs, Need(16) + 8, 8);
      // The last test is written as a negation so that NaN, for which every ordering comparison
      // fails, is refused too.
      if (!std::isfinite(MSecs) || std::fabs(MSecs) > 1e15 || !(std::fabs(SubMSecs) < 1))
        BadCode();
      return FromTimeStampMSecs(MSecs, SubMSecs);
    }
    case ftBoolean: return LoadLE<std::int16_t>(Need(2)) != 0;
    case ftSmallint: return std::int16_t(LoadLE<std::int16_t>(Need(2)));
    case ftInteger: case ftAutoInc: return std::int32_t(LoadLE<std::int32_t>(Need(4)));
    case ftWord: return std::uint16_t(LoadLE<std::uint16_t>(Need(2)));
    case ftLargeint: return std::int64_t(LoadLE<std::int64_t>(Need(8)));
    case ftFloat: case ftCurrency: {
      double D;
      std::memcpy(&D, Need(8), 8);
      return D;
    }
    case ftSingle: {
      float F;
      std::memcpy(&F, Need(4), 4);
      return F;
    }
    case ftShortint: return std::int8_t(*Need(1));
    case ftByte: return std::uint8_t(*Need(1));
    // A malformed decimal gives Null here and for the BCD amount below, while a literal that is
    // too short for the other kinds is refused.
    case ftFMTBcd: return BcdRecordToDecimal(B);
    case ftBCD: {
      Int64 Raw = 0;
      return BcdToCurrencyRaw(B, Raw) ? Variant(Currency::FromRaw(Raw)) : Variant(Null);
    }
    case ftTimeStamp: {
      // year, month, day, hour, minute, second (16 bits each), milliseconds
      const char* R = Need(16);
      auto W = [R](int I) { return Word(LoadLE<std::uint16_t>(R + 2 * I)); };
      TDateTime D, T;
      // Parts that form no valid date or time give Null instead of an error. Before day zero the
      // time is subtracted, by the same magnitude rule as in FromTimeStampMSecs.
      if (!TryEncodeDate(W(0), W(1), W(2), D) || !TryEncodeTime(W(3), W(4), W(5), 0, T))
        return Null;
      return TDateTime(D >= 0 ? D + T : D - T);
    }
    default:
      throw EEvalStepError(QStringLiteral("Тип данных [%1] не поддерживается.").arg(int(Type)));
    }
  }

  Variant EvalUnary(std::uint32_t Op, int Arg)
  {
    switch (Op) {
    case coISBLANK:
    case coNOTBLANK: {
      // An empty text is a value, as on the server: only Null is blank.
      const bool Blank = Eval(Arg).IsNull();
      return Op == coISBLANK ? Blank : !Blank;
    }
    case coNOT: {
      const Variant V = Eval(Arg);
      if (V.IsNull())
        return Null;   // unknown stays unknown: neither x nor not x holds
      return !V.AsBoolean();
    }
    case coUPPER:
    case coLOWER: {
      const Variant V = Eval(Arg);
      // A missing text stays missing; VarToStr would otherwise make a text of it.
      if (V.IsNull())
        return Null;
      return Op == coUPPER ? AnsiUpperCaseEh(VarToStr(V)) : AnsiLowerCaseEh(VarToStr(V));
    }
    default:
      Unsupported(enUnary, Op);
    }
  }

  Variant EvalBinary(std::uint32_t Class, std::uint32_t Op, int Node)
  {
    if (Op == coIN) {
      const Variant L = Eval(Operand(Node, 0));
      std::vector<Variant> Args;
      // The whole list is evaluated before the first comparison, so a failing element is refused
      // even when an earlier one matches. A Null on the left is found only by a Null in the list.
      CollectList(Operand(Node, 1), Args);
      for (const Variant& A : Args)
        if (ValuesEqual(L, A, 0, FIgnoreCase))
          return true;
      return false;
    }
    // Unknown operators are refused before any operand is evaluated, which also lets the last
    // switch take its default for LIKE.
    switch (Op) {
    case coEQ: case coNE: case coGT: case coLT: case coGE: case coLE: case coAND: case coOR:
    case coADD: case coSUB: case coMUL: case coDIV: case coLIKE:
      break;
    default:
      Unsupported(Class, Op);
    }
    // Null counts as false: a condition on a missing value does not hold.
    // The right side is not evaluated once the left decides.
    if (Op == coAND)
      return Truth(Eval(Operand(Node, 0))) && Truth(Eval(Operand(Node, 1)));
    if (Op == coOR)
      return Truth(Eval(Operand(Node, 0))) || Truth(Eval(Operand(Node, 1)));
    if (Op != coADD && Op != coSUB && Op != coMUL && Op != coDIV) {
      bool Result;
      if (TypedFieldTest(Op, Operand(Node, 0), Operand(Node, 1), 0, FIgnoreCase, Result))
        return Result;
    }
    const Variant L = Eval(Operand(Node, 0));
    const Variant R = Eval(Operand(Node, 1));
    switch (Op) {
    case coEQ: return ValuesEqual(L, R, 0, FIgnoreCase);
    // a <> b is exactly not (a = b).
    case coNE: return !ValuesEqual(L, R, 0, FIgnoreCase);
    case coGT: case coLT: case coGE: case coLE: {
      // A Null on either side keeps the pair away from the text order and leaves it to the variant
      // operators.
      if ((IsText(L) || IsText(R)) && !L.IsNull() && !R.IsNull())
        return HoldsFor(Op, CompareTexts(L, R, 0, FIgnoreCase));
      if (IsDateTime(L) && IsDateTime(R))
        return HoldsFor(Op, CompareDateTimes(L, R));
      return Op == coGT ? L > R : Op == coLT ? L < R : Op == coGE ? L >= R : L <= R;
    }
    case coADD:
      // Only two missing values give Null outright. With a text on either side, + joins the text
      // forms: 5 + 'a' gives '5a', and a Null beside a text adds nothing.
      if (L.IsNull() && R.IsNull())
        return Null;
      if (IsText(L) || IsText(R))
        return VarToStr(L) + VarToStr(R);
      return L + R;
    case coSUB: return L - R;
    case coMUL: return L * R;
    case coDIV: return L / R;
    default: return Like(L, R, FIgnoreCase);   // coLIKE
    }
  }

  Variant EvalCompare(std::uint32_t Op, int Node)
  {
    // Compare nodes exist for these three operators only; the number of characters limits = and <>
    // and plays no part in LIKE.
    if (Op != coEQ && Op != coNE && Op != coLIKE)
      Unsupported(enCompare, Op);
    const bool IgnoreCase = Operand(Node, 0) == 1;
    const int Partial = Operand(Node, 1);
    bool Result;
    if (TypedFieldTest(Op, Operand(Node, 2), Operand(Node, 3), Partial, IgnoreCase, Result))
      return Result;
    const Variant L = Eval(Operand(Node, 2));
    const Variant R = Eval(Operand(Node, 3));
    if (Op == coLIKE)
      return Like(L, R, IgnoreCase);
    const bool Equal = ValuesEqual(L, R, Partial, IgnoreCase);
    return Op == coEQ ? Equal : !Equal;
  }

  // Functions. Each call evaluates its arguments into a list of its own, so
  // a call inside any argument of another sees only its own arguments.
  Variant Function(const String& FuncName, int FirstArg)
  {
    const TExprFunctionInfo* Info = FindExprFunction(FuncName);
    if (!Info)
      throw EEvalStepError(QStringLiteral("Нет функции %1").arg(FuncName));
    auto WrongCount = [&]() -> Variant {
      throw EEvalStepError(QStringLiteral("Неверное число аргументов функции %1").arg(FuncName));
    };

    // Aggregates branch off before the arguments are collected, because theirs must be evaluated
    // again for each record and not once.
    if (Info->Aggregate)
      return Aggregate(Info->Func == efSum ? aggrSum : Info->Func == efMin ? aggrMin : Info->Func == efMax ? aggrMax
                       : Info->Func == efAvg ? aggrAvg : aggrCount, FuncName, FirstArg, WrongCount);

    std::vector<Variant> A;
    if (FirstArg > 0)
      CollectList(FirstArg, A);
    const int Count = int(A.size());
    // Checked before any argument is used, so the cases below may index A up to the number the
    // function's entry guarantees.
    if (Count < Info->MinArgs || Count > Info->MaxArgs)
      WrongCount();
    if (Info->Func == efGetDate)
      return Now();
    // A missing text, start, count or trim character gives a missing result.
    for (const Variant& V : A)
      if (V.IsNull())
        return Null;
    switch (Info->Func) {
    case efSubstring: {
      const String S = VarToStr(A[0]);
      // A start below 1 is raised to 1 without shortening the length: ('abc', 0, 2) gives 'ab',
      // and ('abcdef', 2, 3) gives 'bcd'.
      const int Start = std::max(A[1].AsInteger(), 1);
      if (Count == 2)
        return S.mid(Start - 1);
      const int Len = A[2].AsInteger();
      // A length of zero or less must be caught here, as mid takes a negative length to mean the
      // rest of the text.
      return Len <= 0 ? String() : S.mid(Start - 1, Len);
    }
    case efUpper: return AnsiUpperCaseEh(VarToStr(A[0]));
    case efLower: return AnsiLowerCaseEh(VarToStr(A[0]));
    case efTrim: case efTrimLeft: case efTrimRight: {
      const String S = VarToStr(A[0]);
      const String Ch = Count == 2 ? VarToStr(A[1]) : String(QLatin1Char(' '));
      if (Ch.size() != 1)
        return S;   // only a single character is trimmed
      qsizetype B = 0, E = S.size();
      if (Info->Func != efTrimRight)
        while (B < E && S[B] == Ch[0])
          ++B;
      if (Info->Func != efTrimLeft)
        while (E > B && S[E - 1] == Ch[0])
          --E;
      return S.mid(B, E - B);
    }
    case efDate: {
      const double D = A[0].AsDateTime();
      return TDateTime(std::trunc(D));
    }
    case efTime: {
      const double D = A[0].AsDateTime();
      // The time is the magnitude of the fraction, also before day zero: -1.25 truncates to -1,
      // leaves -0.25 and gives 0.25, which is 6:00.
      return TDateTime(std::fabs(D - std::trunc(D)));
    }
    default: {
      Word Y, Mo, D, H, Mi, S, Ms;
      const TDateTime V = A[0].AsDateTime();
      DecodeDate(V, Y, Mo, D);
      DecodeTime(V, H, Mi, S, Ms);
      const Word Parts[] = {Y, Mo, D, H, Mi, S};
      // Relies on the function codes from efYear on standing in the order of Parts. A function
      // added without a case of its own would reach this index as well.
      return Parts[Info->Func - efYear];
    }
    }
  }

  template <class TWrong>
  Variant Aggregate(TAggrKindEh Kind, const String& FuncName, int FirstArg, TWrong WrongCount)
  {
    if (!FView)
      throw EEvalStepError(QStringLiteral("У агрегатной функции %1 нет записей.").arg(FuncName));
    // There is only one position, FAggrPos; an inner aggregate would overwrite the one its outer
    // aggregate is reading by.
    if (FAggrPos >= 0)
      throw EEvalStepError(QStringLiteral("Агрегатная функция %1 внутри другой агрегатной.").arg(FuncName));
    if (FirstArg <= 0) {
      if (Kind != aggrCount)
        WrongCount();
      return FView->AccountableItemsCount();   // COUNT(*)
    }
    const int Count = FView->AccountableItemsCount();
    // With no records an aggregate that has an argument gives Null, COUNT and SUM included. The
    // accumulator's 0 appears only when there are records but none supplies a value.
    if (Count < 1)
      return Null;
    TAggrAccumulatorEh Acc(Kind);
    // Puts the position back to -1 on success and on failure. In SUM(a) / COUNT(b) the second call
    // would otherwise look nested in the first, and a later field outside them would be read from
    // a stale position.
    struct TPos {
      int& P;
      ~TPos() { P = -1; }
    } Restore{FAggrPos};
    // The member itself is the loop counter: FieldValue and RecordValues read it, and so the same
    // argument code gives each record's value in turn.
    for (FAggrPos = 0; FAggrPos < Count; ++FAggrPos) {
      std::vector<Variant> A;
      CollectList(FirstArg, A);
      if (A.size() != 1)
        WrongCount();
      Acc.Add(A[0]);
    }
    return Acc.Result();
  }

  const TExprData& FCode;
  const char* FData = nullptr;
  qsizetype FSize = 0;
  TDataSet* FDataSet;
  const TExprRecordEh* FRec;
  const TExprRecordWalkEh* FView;
  int FLiterals = 0;
  bool FIgnoreCase = false;
  int FDepth = 0;
  // May be null; then constants are decoded into FOwnConstant each time they are met.
  std::vector<std::unique_ptr<TExprConstantEh>>* FConstants;
  // The one constant in use without a shared store; made only then, as an
  // evaluator is made for every record a filter judges.
  std::optional<TExprConstantEh> FOwnConstant;
  String FOwnTextBuffer;
  String& FTextBuffer;
  int FAggrPos = -1;   // the accountable record field nodes read inside an aggregate
  const TRecValuesEh* FRecValues = nullptr;
  bool FRecValuesRead = false;
  const String* FExprText;
  bool FFilter;
};

}  // namespace

// ---------------------------------------------------------------------------

TDataSetExprParserEh::TDataSetExprParserEh(TDataSet* ADataSet, TDataSetExprParserTypeEh ExprParserType,
                                           const TExprStructureEh* Structure)
    : FDataSet(ADataSet), FExprParserType(ExprParserType), FStructure(Structure)
{
}

const TFieldMap& TDataSetExprParserEh::FieldTypeMap()
{
  static const TFieldMap Map = {0, 1, 5, 6, 12, 4, 7, 7, 8, 2, 10, 11, 9, 15, 6, 3, 3, 3, 3, 3, 3, 3, 17, 1, 1, 18,
                                20, 21, 22, 23, 3, 3, 0, 0, 0, 1, 24, 25, 26, 3, 24, 1, 6, 28, 29, 7, 0, 0, 0, 36,
                                0, 27};
  return Map;
}

void TDataSetExprParserEh::ParseExpression(const String& Expr)
{
  const TFilterOptions Options = FDataSet ? FDataSet->FilterOptions() : TFilterOptions();
  // Aggregate functions are accepted by the parser only for an aggregate expression; a filter gets
  // the extended syntax alone.
  const TParserOptions ParserOptions =
      FExprParserType == dsptAggregateEh ? TParserOptions{poExtSyntax, poAggregate} : TParserOptions{poExtSyntax};
  TExprData Data;
  if (FStructure) {
    const TExprStructureEh* S = FStructure;
    Data = TFilterExprParser(
               [S](const String& Name, TFilterExprField& Field) {
                 const Integer I = S->ExprFieldIndex(Name);
                 if (I < 0)
                   return false;
                 // Counted from 1, since the evaluator subtracts 1 again when it reads the record.
                 Field.FieldNo = I + 1;
                 Field.DataType = S->ExprFieldType(I);
                 return true;
               },
               Expr, Options, ParserOptions, FieldTypeMap())
               .FilterData();
  } else {
    Data = TFilterExprParser(FDataSet, Expr, Options, ParserOptions, FieldTypeMap()).FilterData();
  }
  // Parsing is finished by now, so an expression the parser rejects leaves the earlier code in
  // force. The text is set after this call because SetExprData clears it.
  SetExprData(Data);
  FExprText = Data.isEmpty() ? String() : Expr.trimmed();
}

void TDataSetExprParserEh::SetExprData(const TExprData& Data)
{
  FExprText.clear();
  FExprData = Data;
  FExprDataSize = Integer(Data.size());
  // The decoded constants are filed by node offset in the old code. Kept beyond it, they would be
  // taken for the constants of other nodes.
  FConstants.clear();
}

bool TDataSetExprParserEh::IsCurRecordInFilter(const TExprRecordEh& Rec) const
{
  if (!HasData())
    return false;
  // A new evaluator is made for each record, while the constants and the text buffer stay with the
  // parser. They are written to although the method is const, so one parser must not judge records
  // on two threads at once.
  return TEvaluator(FExprData, FDataSet, &Rec, nullptr, &FConstants, &FTextBuffer, &FExprText,
                    FExprParserType == dsptFilterEh)
      .EvalTruth(0);
}

bool TDataSetExprParserEh::IsCurRecordBufInFilter(TRecordBuffer Buffer) const
{
  (void)Buffer;
  return true;
}

Variant TDataSetExprParserEh::CalcValue() const
{
  if (!HasData())
    return Null;
  // Neither a record nor a walk is passed, so fields are read by name from the data set and an
  // aggregate function is refused.
  return TEvaluator(FExprData, FDataSet, nullptr, nullptr, &FConstants, nullptr, &FExprText, false).Eval(0);
}

Variant TDataSetExprParserEh::CalcAggregateValue(const TExprRecordWalkEh& RecordsView) const
{
  if (!HasData())
    return false;
  // Only the walk is passed, so fields can be read inside an aggregate function and nowhere else;
  // the final false makes a refusal speak of an expression and not of a filter.
  return TEvaluator(FExprData, FDataSet, nullptr, &RecordsView, &FConstants, nullptr, &FExprText, false).Eval(0);
}
