// ADOFilter.cpp: a recursive-descent parser of the filter language and its
// evaluator over the static row storage.
#include "platform/data/ADOFilter.h"

#include "platform/data/FilterExprParser.h"
#include "platform/data/Odbc.h"
#include "platform/rtl/TextValues.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace adofilter {

using odbc::TValueKind;

// Doubling each quote keeps the text one literal when the filter is parsed: O'Neil becomes
// 'O''Neil'. The result already has its outer quotes.
QString QuoteFilterText(const QString& Text)
{
  QString R = Text;
  R.replace(u'\'', QLatin1String("''"));
  return u'\'' + R + u'\'';
}

// ---------------------------------------------------------------------------
// Tree

enum class TOp { Eq, Ne, Lt, Le, Gt, Ge, Like, And, Or };

// The kind starts as the literal was written. BindNode turns a quoted Text into Number or Date
// when the column calls for it.
enum class TLitKind { Null, Number, Text, Date };

// One struct serves two shapes. And and Or nodes own two children, which Binary sets together; any
// other Op is a leaf comparing Field with the literal. The parser fills the operator, the name and
// the literal, then BindNode adds Col, Padded and Decimal, which evaluation reads.
struct TNode {
  TOp Op = TOp::Eq;
  std::unique_ptr<TNode> Left, Right;   // And, Or
  QString Field;                        // comparisons
  // Stays -1 until BindNode finds the column. EvalComparison uses it as an index without a check,
  // so binding has to come first.
  int Col = -1;
  TLitKind Lit = TLitKind::Null;
  // A number's value, or a date as FilterDateTimeValue gives it; Lit tells which.
  double Num = 0;
  QString Text;                         // text literal as written
  QString Decimal;                      // a number literal as exact decimal text, for exact columns
  bool Padded = false;                  // a char(n) column: its padding spaces count for nothing
};

namespace {

// Each grammar level has a method: or, and, factor, comparison, from the loosest binding to the
// tightest. A method returns an owned subtree or throws through Fail, so no half-built node leaves
// the parser.
class TParser : public TFilterScanner {
public:
  explicit TParser(const QString& T) : TFilterScanner(T) {}

  std::unique_ptr<TNode> ParseAll()
  {
    auto N = ParseOr();
    SkipBlanks();
    // ParseOr stops at the first thing it cannot continue with, so "A = 1)" parses up to the
    // bracket. Without this test the rest of the text would be dropped silently.
    if (P < S.size())
      Fail(QStringLiteral("лишнее \"%1\"").arg(S.mid(P, 10)));
    return N;
  }

private:
  // The position in the message counts from 1. Since this does not return, ParseOperator can end
  // on it without giving a value.
  [[noreturn]] void Fail(const QString& What) const override
  {
    throw EFilterError(QStringLiteral("Ошибка в фильтре \"%1\": %2 (позиция %3)")
                           .arg(ArgText(S), ArgText(What), ArgText(P + 1)));
  }

  std::unique_ptr<TNode> Binary(TOp Op, std::unique_ptr<TNode> L, std::unique_ptr<TNode> R)
  {
    auto N = std::make_unique<TNode>();
    N->Op = Op;
    N->Left = std::move(L);
    N->Right = std::move(R);
    return N;
  }

  // Operands come from ParseAnd, so "and" binds tighter: "a=1 or b=2 and c=3" becomes Or(a, And(b,
  // c)). The loop groups equal operators to the left: three terms joined by "or" give Or(Or(a, b),
  // c).
  std::unique_ptr<TNode> ParseOr()
  {
    auto L = ParseAnd();
    while (Keyword("or"))
      L = Binary(TOp::Or, std::move(L), ParseAnd());
    return L;
  }

  std::unique_ptr<TNode> ParseAnd()
  {
    auto L = ParseFactor();
    while (Keyword("and"))
      L = Binary(TOp::And, std::move(L), ParseFactor());
    return L;
  }

  std::unique_ptr<TNode> ParseFactor()
  {
    // Brackets recurse through ParseOr back to here, and the limit keeps that recursion from using
    // up the stack. A comparison inside 199 brackets is reached at depth 200 and passes; with 200
    // brackets it is at 201 and fails.
    if (++Depth > 200)
      Fail(QStringLiteral("слишком глубокая вложенность"));
    // Lowers the count on each way out, so factors side by side do not add up; only nesting does.
    struct DepthGuard {
      int& D;
      ~DepthGuard() { --D; }
    } Guard{Depth};
    SkipBlanks();
    if (P < S.size() && S[P] == u'(') {
      ++P;
      auto N = ParseOr();
      SkipBlanks();
      if (P >= S.size() || S[P] != u')')
        Fail(QStringLiteral("нет закрывающей \")\""));
      ++P;
      return N;
    }
    return ParseComparison();
  }

  TOp ParseOperator()
  {
    SkipBlanks();
    // The two-character signs are tried before their first characters. Otherwise "<=5" would be
    // taken as "<" and leave "=5" where a value is expected.
    if (Take("<>")) return TOp::Ne;
    if (Take("<=")) return TOp::Le;
    if (Take(">=")) return TOp::Ge;
    if (Take("=")) return TOp::Eq;
    if (Take("<")) return TOp::Lt;
    if (Take(">")) return TOp::Gt;
    if (Keyword("like")) return TOp::Like;
    Fail(QStringLiteral("ожидался знак сравнения"));
  }

  void ParseValue(TNode& N)
  {
    SkipBlanks();
    if (P >= S.size())
      Fail(QStringLiteral("ожидалось значение"));
    if (AtText()) {
      N.Lit = TLitKind::Text;
      N.Text = ReadText();
      return;
    }
    if (AtDate()) {
      N.Lit = TLitKind::Date;
      // QDateTime holds whole milliseconds, so the finer part of the time travels beside it and
      // FilterDateTimeValue puts the two together.
      double SubMSecs = 0;
      const QDateTime D = ReadDate(&SubMSecs);
      N.Num = FilterDateTimeValue(D, SubMSecs);
      return;
    }
    if (Keyword("null")) {
      N.Lit = TLitKind::Null;
      return;
    }
    const QString T = ReadNumber(true);
    bool Ok = false;
    const double D = T.toDouble(&Ok);
    if (T.isEmpty() || !Ok || !std::isfinite(D))
      Fail(QStringLiteral("ожидалось значение"));
    N.Lit = TLitKind::Number;
    N.Num = D;
    // The digits are kept beside the double: BindNode makes Decimal from them, and a text column
    // is compared with them as they stand, so "Code = 5" compares with the text "5".
    N.Text = T;
  }

  std::unique_ptr<TNode> ParseComparison()
  {
    auto N = std::make_unique<TNode>();
    N->Field = ReadName();
    N->Op = ParseOperator();
    ParseValue(*N);
    // EvalComparison takes Text as the pattern without looking at Lit again, so a LIKE with
    // anything but a quoted text has to stop here.
    if (N->Op == TOp::Like && N->Lit != TLitKind::Text)
      Fail(QStringLiteral("после LIKE нужен текст в кавычках"));
    // EvalComparison reads a Null literal with any operator but = as "is not null". That holds
    // because the ordering signs are refused here.
    if (N->Lit == TLitKind::Null && N->Op != TOp::Eq && N->Op != TOp::Ne)
      Fail(QStringLiteral("NULL сравнивается только знаками = и <>"));
    return N;
  }

  int Depth = 0;
};

}  // namespace

TFilter::TFilter() = default;
// Defined here, where TNode is a complete type, as deleting the tree requires.
TFilter::~TFilter() = default;

// Checks the grammar alone; names and literals meet their columns in Bind. A syntax error throws
// EFilterError, and the half-made filter is freed.
std::unique_ptr<TFilter> TFilter::Parse(const QString& Text, bool CaseInsensitive)
{
  std::unique_ptr<TFilter> F(new TFilter());
  F->FCaseInsensitive = CaseInsensitive;
  // A blank text leaves the root null, which Accepts takes as "let all rows through".
  if (!Text.trimmed().isEmpty())
    F->FRoot = TParser(Text).ParseAll();
  return F;
}

// Walks the leaves from left to right and keeps repeats: "A > 1 and A < 5" gives A twice.
static void CollectNames(const TNode* N, QStringList& Names)
{
  if (!N)
    return;
  if (N->Op == TOp::And || N->Op == TOp::Or) {
    CollectNames(N->Left.get(), Names);
    CollectNames(N->Right.get(), Names);
    return;
  }
  Names << N->Field;
}

QStringList TFilter::FieldNames() const
{
  QStringList Names;
  CollectNames(FRoot.get(), Names);
  return Names;
}

static bool IsTextKind(TValueKind K) { return K == TValueKind::AnsiText || K == TValueKind::WideText; }
static bool IsDateKind(TValueKind K)
{
  return K == TValueKind::Date || K == TValueKind::Time || K == TValueKind::DateTime ||
         K == TValueKind::DateTimeOffset;
}

// Fits each leaf to its column, changing the tree in place, so that per-row evaluation has no
// literal left to parse. A name or literal that does not fit throws here, before any row is
// tested.
static void BindNode(TNode* N, const std::function<int(const QString&)>& ColumnOf, const odbc::TRowStore& Store)
{
  if (!N)
    return;
  if (N->Op == TOp::And || N->Op == TOp::Or) {
    BindNode(N->Left.get(), ColumnOf, Store);
    BindNode(N->Right.get(), ColumnOf, Store);
    return;
  }
  N->Col = ColumnOf(N->Field);
  if (N->Col < 0)
    throw EFilterError(QStringLiteral("Ошибка в фильтре: нет поля \"%1\"").arg(N->Field));
  const TValueKind K = Store.Column(N->Col).Kind;
  N->Padded = IsPaddedColumn(Store, N->Col);
  // The server compares char(n) texts without their trailing spaces, on
  // either side; its like matches them padded.
  if (N->Padded && N->Lit == TLitKind::Text && N->Op != TOp::Like)
    N->Text = WithoutCharPadding(N->Text).toString();
  // LIKE keeps its text whatever the column, because EvalComparison turns a non-text cell into
  // text and matches that.
  if (N->Lit == TLitKind::Text && !IsTextKind(K) && N->Op != TOp::Like) {
    // a quoted value for a number or date column is read as that kind
    if (IsDateKind(K)) {
      double SubMSecs = 0;
      const QDateTime D = FilterTextToDateTime(N->Text, &SubMSecs);
      if (!D.isValid())
        throw EFilterError(QStringLiteral("Ошибка в фильтре: \"%1\" не дата").arg(N->Text));
      N->Num = FilterDateTimeValue(D, SubMSecs);
      N->Lit = TLitKind::Date;
    } else {
      // The server's words name a float or a decimal, never an integer.
      const QString Number = QString(N->Text).replace(u',', u'.').trimmed();
      bool Ok = false;
      double D = 0;
      if (FilterServerWordNumber(Number, D))
        Ok = K == TValueKind::Double || K == TValueKind::Decimal || K == TValueKind::Currency;
      else if (!Number.contains(QLatin1String("nan"), Qt::CaseInsensitive) &&
               !Number.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        D = Number.toDouble(&Ok);
      if (!Ok)
        throw EFilterError(QStringLiteral("Ошибка в фильтре: \"%1\" не число").arg(N->Text));
      N->Num = D;
      N->Lit = TLitKind::Number;
    }
  }
  // These are the kinds EvalComparison compares through Decimal, so the two lists must agree. A
  // kind missing here would leave Decimal empty, and CompareDecimalText reads an empty text as
  // zero.
  const bool Exact = K == TValueKind::Decimal || K == TValueKind::Int32 || K == TValueKind::Int64 ||
                     K == TValueKind::Boolean || K == TValueKind::Currency;
  if (N->Lit == TLitKind::Number && Exact && !TextToDecimal(N->Text, N->Decimal)) {
    // NaN and the infinities name no decimal; the server's words for them do.
    N->Decimal = std::isnan(N->Num) ? QStringLiteral("NaN")
                 : std::isinf(N->Num) ? QString::fromLatin1(N->Num < 0 ? "-Infinity" : "Infinity")
                                      : QString::number(N->Num, 'f', 17);
  }
}

// Call it before Accepts, with a store whose column numbers and kinds match those of the store
// that is filtered: both are settled here.
void TFilter::Bind(const std::function<int(const QString&)>& ColumnOf, const odbc::TRowStore& Store)
{
  BindNode(FRoot.get(), ColumnOf, Store);
}

// C is a three-way result of which only the sign counts. Like, And and Or have no meaning for it
// and give false.
static bool CompareResult(TOp Op, int C)
{
  switch (Op) {
  case TOp::Eq: return C == 0;
  case TOp::Ne: return C != 0;
  case TOp::Lt: return C < 0;
  case TOp::Le: return C <= 0;
  case TOp::Gt: return C > 0;
  case TOp::Ge: return C >= 0;
  default: return false;
  }
}

// Gives exactly -1, 0 or 1 and does not subtract, so large integers cannot overflow. A NaN would
// come out equal to everything, which is why CompareDoubles deals with it first.
template <class T>
static int Cmp(T A, T B) { return A < B ? -1 : (B < A ? 1 : 0); }

// NaN equals NaN and stands above all numbers, infinity included. This makes a consistent order,
// which a sort needs and the plain < on doubles does not give.
int CompareDoubles(double A, double B)
{
  const bool NanA = std::isnan(A), NanB = std::isnan(B);
  if (NanA || NanB)
    return NanA == NanB ? 0 : (NanA ? 1 : -1);
  return Cmp(A, B);   // -0 == 0
}

// Maps a double to an integer whose unsigned order is that of CompareDoubles. Setting the top bit
// lifts the non-negatives above the negatives; inverting a negative makes the larger magnitude
// smaller. So -2 gives 3FFFFFFFFFFFFFFF, -1 gives 400FFFFFFFFFFFFF, 0 gives 8000000000000000 and 1
// gives BFF0000000000000.
std::uint64_t DoubleOrderKey(double D)
{
  // One key for NaNs of any sign or payload, above that of infinity.
  if (std::isnan(D))
    return ~std::uint64_t(0);
  if (D == 0)
    D = 0.0;   // -0 sorts with 0, as on the server
  std::uint64_t Bits;
  std::memcpy(&Bits, &D, sizeof Bits);
  return (Bits >> 63) ? ~Bits : (Bits | (std::uint64_t(1) << 63));
}

// Where a numeric's text stands apart from the numbers: -1 "-Infinity",
// 1 "Infinity", 2 "NaN", 0 a number.
static int SpecialRank(QStringView T)
{
  // The match is exact, case included. BindNode writes the same three spellings into Decimal.
  if (T == u"NaN")
    return 2;
  if (T == u"Infinity")
    return 1;
  if (T == u"-Infinity")
    return -1;
  return 0;
}

// Two plain decimal texts ("-1234.50", "0.0001"), compared by their exact
// values: a double would make wide numbers equal.
static int CompareDecimalText(QStringView A, QStringView B)
{
  // A plain number has rank 0, so one special side settles the result: "Infinity" against "5" is 1
  // against 0. Two NaNs are equal.
  const int RankA = SpecialRank(A), RankB = SpecialRank(B);
  if (RankA || RankB)
    return Cmp(RankA, RankB);
  // Cuts a text to a sign and two runs of digits without the zeros that carry no value, so equal
  // numbers give equal parts: "-007.50" becomes negative, "7" and "5".
  const auto Split = [](QStringView T, bool& Negative, QStringView& Int, QStringView& Frac) {
    Negative = T.startsWith(u'-');
    if (Negative || T.startsWith(u'+'))
      T = T.mid(1);
    const qsizetype Point = T.indexOf(u'.');
    Int = Point < 0 ? T : T.left(Point);
    Frac = Point < 0 ? QStringView() : T.mid(Point + 1);
    while (!Int.isEmpty() && Int.front() == u'0')
      Int = Int.mid(1);
    while (!Frac.isEmpty() && Frac.back() == u'0')
      Frac.chop(1);
    if (Int.isEmpty() && Frac.isEmpty())
      Negative = false;   // -0 is 0
  };
  bool NegA = false, NegB = false;
  QStringView IntA, FracA, IntB, FracB;
  Split(A, NegA, IntA, FracA);
  Split(B, NegB, IntB, FracB);
  if (NegA != NegB)
    return NegA ? -1 : 1;
  // With leading zeros gone, the longer integer part is the larger: "123" beats "99". At equal
  // length text order is number order. Fractions compare from the left at any length: "5" is above
  // "49", and "5" is below "51".
  int Magnitude = Cmp(IntA.size(), IntB.size());
  if (Magnitude == 0)
    Magnitude = Cmp(IntA.compare(IntB), 0);
  if (Magnitude == 0)
    Magnitude = Cmp(FracA.compare(FracB), 0);
  return NegA ? -Magnitude : Magnitude;
}

// A text cell as the server compares it.
static QStringView CellText(const TNode& N, const odbc::TRowStore& Store, int Row)
{
  const QStringView T = Store.TextAt(Row, N.Col);
  return N.Padded ? WithoutCharPadding(T) : T;
}

static bool EvalComparison(const TNode& N, const odbc::TRowStore& Store, int Row, bool CaseInsensitive)
{
  const bool Null = Store.IsNull(Row, N.Col);
  if (N.Lit == TLitKind::Null)
    return N.Op == TOp::Eq ? Null : !Null;
  // This holds for <> too: "A <> 5" rejects a row where A is Null. As the language has no "not", a
  // plain false accepts the same rows as the server's "unknown" would.
  if (Null)
    return false;   // Null matches no value
  const TValueKind K = Store.Column(N.Col).Kind;
  if (N.Op == TOp::Like) {
    QString Text;
    if (IsTextKind(K) || K == TValueKind::Decimal)
      return FilterLikeMatch(Store.TextAt(Row, N.Col), N.Text, CaseInsensitive, true);
    const odbc::TValue V = Store.Value(Row, N.Col);
    if (K == TValueKind::Int32 || K == TValueKind::Int64 || K == TValueKind::Boolean)
      Text = QString::number(V.Int);
    else if (K == TValueKind::Currency)
      Text = odbc::CurrencyToText(V.Int);
    else
      Text = QString::number(V.Dbl);
    return FilterLikeMatch(Text, N.Text, CaseInsensitive, true);
  }
  // Padding is off both sides here: CellText cuts it from the cell, and BindNode has cut it from a
  // quoted literal.
  if (IsTextKind(K)) {
    return CompareResult(N.Op, CollateText(CellText(N, Store, Row), N.Text, !CaseInsensitive));
  }
  switch (K) {
  // Integers by their digits: a double holds no int8 past 2^53 exactly.
  case TValueKind::Int32:
  case TValueKind::Int64:
  case TValueKind::Boolean:
    // The literal is not rounded to an integer, so "Id > 1.5" compares "2" with "1.5" and accepts
    // 2.
    return CompareResult(N.Op, CompareDecimalText(QString::number(Store.IntAt(Row, N.Col)), N.Decimal));
  case TValueKind::Currency:
    // This value marks NaN within the integer storage, so it is caught before the cell is turned
    // into digits.
    if (Store.IntAt(Row, N.Col) == odbc::CurrencyNaN)   // after every number, as the server has it
      return CompareResult(N.Op, 1);
    return CompareResult(N.Op, CompareDecimalText(odbc::CurrencyToText(Store.IntAt(Row, N.Col)), N.Decimal));
  case TValueKind::Decimal:
    return CompareResult(N.Op, CompareDecimalText(Store.TextAt(Row, N.Col), N.Decimal));
  case TValueKind::Double:
    return CompareResult(N.Op, CompareDoubles(Store.DoubleAt(Row, N.Col), N.Num));
  // Date-times to the microsecond, as the server keeps them.
  case TValueKind::Date:
  case TValueKind::Time:
  case TValueKind::DateTime:
    return CompareResult(N.Op, Cmp(FilterDateTimeMicroseconds(Store.DoubleAt(Row, N.Col)),
                                   FilterDateTimeMicroseconds(N.Num)));
  case TValueKind::DateTimeOffset:   // a date written in a filter names the time shown
    return CompareResult(N.Op, Cmp(FilterDateTimeMicroseconds(Store.WallClockAt(Row, N.Col)),
                                   FilterDateTimeMicroseconds(N.Num)));
  default: return false;
  }
}

static bool Eval(const TNode* N, const odbc::TRowStore& Store, int Row, bool CaseInsensitive)
{
  switch (N->Op) {
  case TOp::And: return Eval(N->Left.get(), Store, Row, CaseInsensitive) && Eval(N->Right.get(), Store, Row, CaseInsensitive);
  case TOp::Or: return Eval(N->Left.get(), Store, Row, CaseInsensitive) || Eval(N->Right.get(), Store, Row, CaseInsensitive);
  default: return EvalComparison(*N, Store, Row, CaseInsensitive);
  }
}

// Row is a row number of the store. Eval expects a node, so the empty filter is answered here.
bool TFilter::Accepts(const odbc::TRowStore& Store, int Row) const
{
  return !FRoot || Eval(FRoot.get(), Store, Row, FCaseInsensitive);
}

// ---------------------------------------------------------------------------
// Sort

std::vector<TSortKey> ParseSort(const QString& Text)
{
  // "Name DESC; [Code]" gives Name descending, then Code. Empty items are skipped, so an empty
  // text gives no keys and a trailing separator does no harm. The split comes before brackets are
  // looked at, so they cannot protect a comma or semicolon in a name.
  std::vector<TSortKey> Keys;
  QString T = Text;
  T.replace(u';', u',');
  for (const QString& Part : T.split(u',')) {
    const QString Item = Part.trimmed();
    if (Item.isEmpty())
      continue;
    TSortKey K;
    QStringList Words = Item.split(u' ', Qt::SkipEmptyParts);
    // A lone word is a field name, even if it is "DESC"; a direction needs a name before it.
    if (Words.size() > 1) {
      const QString Last = Words.last();
      if (Last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
        K.Descending = true;
        Words.removeLast();
      } else if (Last.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
        Words.removeLast();
      }
    }
    K.Field = Words.join(u' ');
    if (K.Field.startsWith(u'[') && K.Field.endsWith(u']'))
      K.Field = K.Field.mid(1, K.Field.size() - 2);
    // A space left in the name means an unknown word after the field, as in "Name DOWN". Bracketed
    // names with a space are refused as well.
    if (K.Field.isEmpty() || K.Field.contains(u' '))
      throw EFilterError(QStringLiteral("Ошибка в порядке сортировки \"%1\"").arg(Text));
    Keys.push_back(K);
  }
  return Keys;
}

// The special words come back as doubles. For the rest all written digits count, zeros too:
// "0.0010" has five.
Variant ExactDecimalValue(QStringView Text)
{
  switch (SpecialRank(Text)) {
  case 2: return Variant(std::numeric_limits<double>::quiet_NaN());
  case 1: return Variant(std::numeric_limits<double>::infinity());
  case -1: return Variant(-std::numeric_limits<double>::infinity());
  default: break;
  }
  // Past the exact decimal's digits, the nearest double is what is left.
  return std::count_if(Text.cbegin(), Text.cend(), [](QChar C) { return C.isDigit(); }) <= FMTBcdMaxDigits
           ? VarFMTBcdCreate(Text.toString())
           : Variant(Text.toString().toDouble());
}

// BindNode, CompareCells and TTextSortKeys all ask here, so filtering and sorting agree on which
// columns ignore trailing spaces. In other text columns those spaces stay part of the value.
bool IsPaddedColumn(const odbc::TRowStore& Store, int Col)
{
  const odbc::TColumn& C = Store.Column(Col);
  return IsTextKind(C.Kind) && (C.SqlType == odbc::sqltype::Char || C.SqlType == odbc::sqltype::WChar);
}

// The caller passes Padded so that a loop over rows looks at the column once. The result is a
// view, to be used while the store still holds the text.
QStringView ComparedText(const odbc::TRowStore& Store, int Row, int Col, bool Padded)
{
  const QStringView T = Store.TextAt(Row, Col);
  return Padded ? WithoutCharPadding(T) : T;
}

int CompareCells(const odbc::TRowStore& Store, int Col, int RowA, int RowB)
{
  const bool NA = Store.IsNull(RowA, Col), NB = Store.IsNull(RowB, Col);
  // Two Nulls are equal, and a Null comes before any value.
  if (NA || NB)
    return NA == NB ? 0 : (NA ? -1 : 1);
  switch (Store.Column(Col).Kind) {
  case TValueKind::Int32:
  case TValueKind::Int64:
  case TValueKind::Currency:
  case TValueKind::Boolean: return Cmp(Store.IntAt(RowA, Col), Store.IntAt(RowB, Col));
  case TValueKind::Double: return CompareDoubles(Store.DoubleAt(RowA, Col), Store.DoubleAt(RowB, Col));
  case TValueKind::Date:
  case TValueKind::Time:
  case TValueKind::DateTime:
  // Sorting uses the stored double for a DateTimeOffset, while the filter compares WallClockAt.
  case TValueKind::DateTimeOffset: return Cmp(Store.DoubleAt(RowA, Col), Store.DoubleAt(RowB, Col));
  case TValueKind::Decimal: return CompareDecimalText(Store.TextAt(RowA, Col), Store.TextAt(RowB, Col));
  // Binary cells all tie, so such a column does not affect the order.
  case TValueKind::Binary: return 0;
  default: {
    const bool Padded = IsPaddedColumn(Store, Col);
    return CollateText(ComparedText(Store, RowA, Col, Padded), ComparedText(Store, RowB, Col, Padded), true);
  }
  }
}

// Builds a byte key per row, so that most of a sort compares bytes instead of collating texts. The
// keys lie end to end in FBytes; FStart and FLength are indexed by store row, hence sized by
// RowCount and not by Rows. Rows not passed here have no key and must not be asked for.
TTextSortKeys::TTextSortKeys(const odbc::TRowStore& Store, int Col, const std::vector<int>& Rows)
    : FStore(Store), FCol(Col), FPadded(IsPaddedColumn(Store, Col)), FStart(std::size_t(Store.RowCount()), 0),
      FLength(std::size_t(Store.RowCount()), 0)
{
  // The compact keys when every text has one, the collator's otherwise: the
  // two never meet in one sort.
  for (const bool Compact : {true, false}) {
    // The second pass starts afresh and goes over the same rows, so it replaces each start and
    // length the first one had set.
    FBytes.clear();
    FBytes.reserve(Rows.size() * (Compact ? 40 : 64));
    bool Whole = true;
    for (const int R : Rows) {
      if (Store.IsNull(R, Col))
        continue;   // empty: before every text, as CompareCells puts Null first
      const std::size_t At = FBytes.size();
      const QStringView Text = ComparedText(Store, R, Col, FPadded);
      if (!Compact)
        AppendSortCollationKey(FBytes, Text);
      else if (!AppendCompactCollationKey(FBytes, Text)) {
        // A single text without a compact key gives up the whole pass.
        Whole = false;
        break;
      }
      FStart[std::size_t(R)] = At;
      FLength[std::size_t(R)] = std::uint32_t(FBytes.size() - At);
    }
    if (Whole)
      break;
  }
  // Kept apart because a Null's key is empty, and its length alone could not tell it from a text
  // whose key is empty.
  FNulls.resize(FStart.size());
  for (const int R : Rows)
    FNulls[std::size_t(R)] = Store.IsNull(R, Col);
}

std::string_view TTextSortKeys::Key(int Row) const
{
  return std::string_view(FBytes).substr(FStart[std::size_t(Row)], FLength[std::size_t(Row)]);
}

// Texts of equal keys are put in order by the case-sensitive comparison.
int TTextSortKeys::Compare(int RowA, int RowB) const
{
  // string_view compares chars as unsigned bytes, the order SortRows also builds into Head.
  const int C = Key(RowA).compare(Key(RowB));
  if (C != 0)
    return C < 0 ? -1 : 1;
  if (FNulls[std::size_t(RowA)] || FNulls[std::size_t(RowB)])
    return 0;
  return CollateText(ComparedText(FStore, RowA, FCol, FPadded), ComparedText(FStore, RowB, FCol, FPadded), true);
}

// Reorders Rows in place; they must be among the rows given to the constructor. Rows that compare
// equal keep the order they came in, in both directions.
void TTextSortKeys::SortRows(std::vector<int>& Rows, bool Descending) const
{
  // Keys of a column often share a head ("Изделие 1", "Изделие 2"): past it,
  // eight bytes of each key go with its row and sort it; only rows of equal
  // bytes read their keys.
  std::size_t Shared = std::string_view::npos;
  std::string_view First;
  for (const int R : Rows) {
    if (FNulls[std::size_t(R)])
      continue;
    const std::string_view K = Key(R);
    // npos means no text has been met yet. The first key is taken whole as the shared head, and
    // later keys can only shorten it: "abc1", "abc2", "abd" bring it from 4 to 3 to 2.
    if (Shared == std::string_view::npos) {
      First = K;
      Shared = K.size();
      continue;
    }
    std::size_t I = 0;
    const std::size_t Most = std::min(Shared, K.size());
    while (I < Most && K[I] == First[I])
      ++I;
    Shared = I;
  }
  if (Shared == std::string_view::npos)
    Shared = 0;
  // The rows with a text by the eight bytes, a byte at a time from the last
  // (each pass keeps the order of the one before, and the first is row
  // order); rows of equal bytes then by their whole keys. Nulls come before
  // them ascending, after them descending.
  struct TEntry {
    // The first byte sits highest, so comparing the integers compares the bytes in order.
    std::uint64_t Head;
    int Row;
  };
  std::vector<TEntry> Entries, Spare;
  std::vector<int> Nulls;
  Entries.reserve(Rows.size());
  for (const int R : Rows) {
    if (FNulls[std::size_t(R)]) {
      Nulls.push_back(R);
      continue;
    }
    const std::string_view K = Key(R).substr(std::min(Shared, std::size_t(FLength[std::size_t(R)])));
    std::uint64_t Head = 0;
    // A key that ends early is filled with zero bytes: "ab" gives 6162000000000000. It may tie
    // with a key that has real zeros there; the comparison of whole keys below settles that.
    for (std::size_t J = 0; J < 8; ++J)
      Head = (Head << 8) | (J < K.size() ? std::uint8_t(K[J]) : 0);
    // Inverting the bits turns the order round, so the same ascending passes serve both
    // directions.
    Entries.push_back({Descending ? ~Head : Head, R});
  }
  Spare.resize(Entries.size());
  for (int Shift = 0; Shift < 64; Shift += 8) {
    // A byte B is counted at B + 1, so that after the running sums Count[B] is the first slot for
    // B. For bytes 2, 1, 2 the sums give slot 0 to the 1 and slots 1 and 2 to the 2s.
    std::size_t Count[257] = {};
    for (const TEntry& E : Entries)
      ++Count[((E.Head >> Shift) & 0xFF) + 1];
    if (std::count(std::begin(Count), std::end(Count), std::size_t(0)) == 256)
      continue;   // one byte value for all: this pass changes nothing
    for (int B = 0; B < 256; ++B)
      Count[B + 1] += Count[B];
    // Entries are read from the front and each slot number moves up after use, which keeps the
    // order of the earlier passes among equal bytes.
    for (const TEntry& E : Entries)
      Spare[Count[(E.Head >> Shift) & 0xFF]++] = E;
    Entries.swap(Spare);
  }
  // Equal heads now stand together, and each run of two or more is sorted by Compare. It has to be
  // a stable sort to keep the incoming order of equal rows.
  for (std::size_t I = 0; I < Entries.size();) {
    std::size_t J = I + 1;
    while (J < Entries.size() && Entries[J].Head == Entries[I].Head)
      ++J;
    if (J - I > 1)
      std::stable_sort(Entries.begin() + std::ptrdiff_t(I), Entries.begin() + std::ptrdiff_t(J),
                       [&](const TEntry& A, const TEntry& B) {
                         const int C = Compare(A.Row, B.Row);
                         return Descending ? C > 0 : C < 0;
                       });
    I = J;
  }
  // Nulls and Entries together hold each row of Rows once, so writing them back fills it exactly.
  auto Out = Rows.begin();
  if (!Descending)
    Out = std::copy(Nulls.begin(), Nulls.end(), Out);
  for (const TEntry& E : Entries)
    *Out++ = E.Row;
  if (Descending)
    std::copy(Nulls.begin(), Nulls.end(), Out);
}

}  // namespace adofilter
