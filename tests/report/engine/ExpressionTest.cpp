// ExpressionTest.cpp: the report expression language: parsing, operators,
// built-in functions, aggregates, fields of a real dataset, environments.
#include "report/engine/QRExpr.h"
#include "report/engine/QRCtrls.h"
#include "report/engine/QRExtFuncs.h"

#include "tests/report/engine/PageDump.h"
#include "tests/report/engine/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// "kind:text" of a result: i:14, f:2,5, s:abc, b:True, e:message.
std::string Shown(const TQREvResult& R)
{
  static const char Kinds[] = {'i', 'f', 's', 'b', 'e'};
  return std::string(1, Kinds[R.Kind]) + ":" + EvResultToString(R).toStdString();
}

std::string Eval(const String& Expr)
{
  TQREvaluator E;
  TQREvResult R;
  E.Calculate(Expr, R);
  return Shown(R);
}

// Every function of the library with an empty operand in each position:
// the text and the error it must give, "e:" and its Russian message.
struct TEmptyOperandCase {
  String Expr;
  std::string Result;
};

std::vector<TEmptyOperandCase> EmptyOperandCases()
{
  RegisterExtendedFunctions();
  TQRFunctionLibrary& L = GlobalFunctionLibrary();
  std::vector<TEmptyOperandCase> Cases;
  for (Integer I = 0; I < L.Count(); ++I) {
    const String F = L.Entry(I)->Name;
    const std::string Call = "e:Ошибка в выражении : " + F.toStdString();
    // A function of no arguments takes "F()" as a call of it.
    if (L.DeclaredArgumentCount(F) > 0)
      Cases.push_back({F + QStringLiteral("()"), "e:Неверные аргументы функции " + F.toStdString()});
    Cases.push_back({F + QStringLiteral("(())"), Call + "(())"});
    Cases.push_back({F + QStringLiteral("(1+)"), Call + "(1+)"});
    Cases.push_back({F + QStringLiteral("(()) + 1"), Call + "(())"});
    Cases.push_back({QStringLiteral("2 * ") + F + QStringLiteral("( 1 + () )"), Call + "( 1 + () )"});
  }
  return Cases;
}

} // namespace

TEST(QREvaluator, ExpressionTable)
{
  struct Case { const char* Expr; const char* Result; };
  const Case Cases[] = {
    {"", "s: "},
    {"2 + 3 * 4", "i:14"},
    {"(2 + 3) * 4", "i:20"},
    {"10 - 2 - 3", "i:5"},
    {"10 - 2 + 3", "i:11"},
    {"10 - 2 + 3 - 4", "i:7"},
    {"12 / 2 / 3", "f:2"},
    {"12 / 2 * 3", "f:18"},
    {"7 / 2", "f:3,5"},
    {"6 / 0", "e:Деление на ноль"},
    {"-3 * 2", "i:-6"},
    {"2 * (-3)", "i:-6"},
    // A sign behind another operator is the operand's own sign.
    {"2 * -3", "i:-6"},
    {"10 - -3", "i:13"},
    {"10 - 2 * -3", "i:16"},
    {"1 < -1", "b:False"},
    {"1 <-1", "b:False"},
    {"3 and -1", "i:3"},
    {"TRUE and -1 < 0", "e:Оператор AND неприменим к выражениям типа «строка»"},
    {"'abc", "e:Не хватает '"},
    {"(1 + 2", "e:Не хватает )"},
    {"[Amount", "e:Не хватает ]"},
    {"()", "e:Ошибка в выражении : ()"},
    {"1.5E3", "f:1500"},
    {"1e-5", "e:Недопустимый символ в числовой константе \"1e\""},
    {"12a", "e:Недопустимый символ в числовой константе \"12a\""},
    // Integers are 64-bit: big literals and sums stay exact.
    {"12345678901", "i:12345678901"},
    {"4000000000 + 4000000000", "i:8000000000"},
    // Past the 64-bit range an integer is an error, never a wrapped value.
    {"9223372036854775807 + 1", "e:Целое число вне допустимого диапазона"},
    {"-9223372036854775807 - 2", "e:Целое число вне допустимого диапазона"},
    {"9223372036854775807 * 2", "e:Целое число вне допустимого диапазона"},
    {"9223372036854775807 - 1", "i:9223372036854775806"},
    {"INT(1.0E300)", "e:Целое число вне допустимого диапазона"},
    {"INT(-1.0E300)", "e:Целое число вне допустимого диапазона"},
    {"DIV(1.0E300, 1)", "e:Целое число вне допустимого диапазона"},
    {"DIV(-9223372036854775807 - 1, -1)", "e:Целое число вне допустимого диапазона"},
    {"INT(1.0E18)", "i:1000000000000000000"},
    {"'x' + 1", "s:x1"},
    {"TRUE + 1", "s:True1"},
    {"TRUE + FALSE", "e:Нельзя складывать логические выражения"},
    {"'a' - 'b'", "e:Нельзя вычитать строковые выражения"},
    {"TRUE < FALSE", "e:Оператор < неприменим к выражениям типа «логическое»"},
    {"1.5 or 2", "e:Оператор OR неприменим к выражениям типа «число»"},
    {"6 or 3", "i:7"},
    {"6 and 3", "i:2"},
    {"'b' > 'a'", "b:True"},
    {"'B' > 'a'", "b:False"},
    {"1 = '1'", "b:True"},
    {"TRUE = 'True'", "b:True"},
    {"2 < 'a'", "b:True"},
    {"'a - b' + 'c'", "s:a - bc"},
    {"not TRUE", "b:False"},
    {"not (1 = 2)", "b:True"},
    {"not 1", "e:Неверное использование NOT"},
    // "not" is a word of its own: a name that starts with it is a name.
    {"notes", "e:Неизвестная функция : notes"},
    {"FOO(1)", "e:Неизвестная функция : FOO"},
    {"foo", "e:Неизвестная функция : foo"},
    {"IF(1, 2, 3)", "e:Неверные аргументы функции IF"},
    {"IF(TRUE, 1, 'a')", "i:1"},
    {"IF(1 > 2, 'yes', 'no')", "s:no"},
    {"STR(2.5)", "s:2,5"},
    {"STR('x')", "e:Ошибка преобразования"},
    {"STR(TRUE)", "s:True"},
    {"UPPER('щука')", "s:ЩУКА"},
    {"LOWER('ЁЖ')", "s:ёж"},
    {"PRETTY('иВАНОВ')", "s:Иванов"},
    {"PRETTY('')", "s:"},
    {"UPPER(1, 2)", "e:Не хватает аргумента функции UPPER"},
    {"COPY('Hello', 0, 2)", "s:He"},
    {"COPY('Hello', 2, 10)", "s:ello"},
    {"COPY('Hello', 9, 1)", "s:"},
    {"COPY('Hello', 2.0, 1)", "e:"},
    {"COPY('a,b', 2, 1)", "s:,"},
    {"INT(-2.7)", "i:-2"},
    {"FRAC(-2.75)", "f:-0,75"},
    {"FRAC(3)", "f:0"},
    {"SQRT(-1)", "e:Недопустимый аргумент функции SQRT"},
    {"SQRT(4)", "f:2"},
    {"DIV(7, 2)", "i:3"},
    {"DIV(-7, 2)", "i:-3"},
    {"DIV(7.5, 2)", "i:4"},
    {"DIV(1, 0.4)", "e:Деление на ноль"},
    {"TYPEOF(1/2)", "s:FLOAT"},
    {"TYPEOF(FOO)", "s:ERROR"},
    {"TYPEOF(1, 2)", "e:Неверные аргументы функции TypeOf"},
    {"FORMATNUMERIC('#0.00', 1234.5)", "s:1234,50"},
    {"FORMATNUMERIC(1, 2)", "e:"},
    {"TRUE(1)", "e:Слишком много аргументов"},
    {"COUNT(1)", "e:COUNT: слишком много аргументов"},
    {"TRUE()", "b:True"},
    // An empty operand is an error for every function, aggregates included.
    {"SUM(1,)", "e:Ошибка в выражении : SUM(1,)"},
    {"SUM(,1)", "e:Ошибка в выражении : SUM(,1)"},
    {"MAX(,)", "e:Ошибка в выражении : MAX(,)"},
    {"MIN( )", "e:Ошибка в выражении : MIN( )"},
    {"SUM()", "e:Неверные аргументы функции SUM"},
    {"AVERAGE()", "e:Неверные аргументы функции AVERAGE"},
    {"MAX(1, 2)", "e:Неверные аргументы функции MAX"},
    {"AVERAGE(1,)", "e:Ошибка в выражении : AVERAGE(1,)"},
    {"COUNT(,)", "e:Ошибка в выражении : COUNT(,)"},
    {"COPY('abc',,1)", "e:Ошибка в выражении : COPY('abc',,1)"},
    {"UPPER(,)", "e:Ошибка в выражении : UPPER(,)"},
    {"IF(TRUE,,1)", "e:Ошибка в выражении : IF(TRUE,,1)"},
    {"COPY('a,b',1,2)", "s:a,"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    EXPECT_EQ(Eval(QString::fromUtf8(C.Expr)), C.Result);
  }
}

// An empty operand anywhere in a call of any function, aggregates included,
// is an error with a message, whether the text is calculated at once or
// prepared, aggregated over records and read.
TEST(QREvaluator, EmptyOperandsOfEveryFunctionAreErrorsWithAMessage)
{
  const std::vector<TEmptyOperandCase> Cases = EmptyOperandCases();
  ASSERT_GE(Cases.size(), 40u * 4);
  for (const TEmptyOperandCase& C : Cases) {
    SCOPED_TRACE(C.Expr.toStdString());
    EXPECT_EQ(Eval(C.Expr), C.Result);
    TQREvaluator E;
    E.Prepare(C.Expr);
    E.DoAggregate();
    E.DoAggregate();
    EXPECT_EQ(Shown(E.Value()), C.Result);
    E.UnPrepare();
  }
  // Outside any call an empty operand names the whole text; one of blanks
  // is the blank itself.
  EXPECT_EQ(Eval(QStringLiteral("(())")), "e:Ошибка в выражении : (())");
  EXPECT_EQ(Eval(QStringLiteral("1 + ")), "e:Ошибка в выражении :  ");
  EXPECT_EQ(Eval(QStringLiteral("1+")), "e:Недопустимый символ в числовой константе \"1+\"");
}

// Nesting beyond any real layout ends in an error, not in a stack overflow.
TEST(QREvaluator, DeepNestingIsAnError)
{
  const String Deep = QString(2000, QLatin1Char('(')) + QStringLiteral("1") + QString(2000, QLatin1Char(')'));
  EXPECT_EQ(Eval(Deep), "e:Выражение слишком сложное");
  EXPECT_EQ(Eval(QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')'))), "i:1");
  String Signs;
  for (int I = 0; I < 1000; ++I)
    Signs += QStringLiteral("-");
  EXPECT_EQ(Eval(Signs + QStringLiteral("1")), "e:Выражение слишком сложное");
}

TEST(QREvaluator, TypedAccessors)
{
  TQREvaluator E;
  E.Prepare(QStringLiteral("2.5"));
  EXPECT_EQ(E.AsInteger(), 2);
  E.Prepare(QStringLiteral("3.5"));
  EXPECT_EQ(E.AsInteger(), 4);
  EXPECT_DOUBLE_EQ(E.AsFloat(), 3.5);
  EXPECT_THROW(E.AsBoolean(), EQRError);
  E.Prepare(QStringLiteral("'true'"));
  EXPECT_TRUE(E.AsBoolean());
  E.Prepare(QStringLiteral("1"));
  try {
    E.AsBoolean();
    FAIL() << "1 is not a boolean";
  } catch (const EQRError& Ex) {
    EXPECT_EQ(Ex.Message(), QStringLiteral("Значение выражения не является логическим"));
  }
  E.Prepare(QStringLiteral("6 / 0"));
  try {
    (void)E.AsString();
    FAIL() << "an error result raises";
  } catch (const EQRError& Ex) {
    EXPECT_EQ(Ex.Message(), QStringLiteral("Ошибка в выражении : Деление на ноль"));
  }
  E.UnPrepare();
  EXPECT_THROW(E.Value(), EQRError);
}

TEST(QREvaluator, AggregatesCountTheDetailPasses)
{
  struct Case { const char* Expr; std::vector<TQREvResult> Values; const char* Result; };
  const std::vector<Case> Cases = {
    {"SUM(X)", {IntResult(1), IntResult(2), IntResult(3)}, "i:6"},
    {"SUM(X)", {IntResult(1), FloatResult(0.5)}, "f:1,5"},
    {"SUM(X)", {IntResult(5000000000), IntResult(5000000000)}, "i:10000000000"},
    {"SUM(X)", {StringResult("a"), StringResult("b")}, "e:"},
    {"AVERAGE(X)", {IntResult(1), IntResult(2), IntResult(3)}, "f:2"},
    {"MAX(X)", {StringResult("b"), StringResult("a"), StringResult("c")}, "s:c"},
    {"MIN(X)", {BoolResult(true), BoolResult(false)}, "b:False"},
    {"MIN(X)", {IntResult(3), IntResult(-2), IntResult(7)}, "i:-2"},
    {"COUNT", {IntResult(0), IntResult(0), IntResult(0)}, "i:3"},
    {"SUM(X) + COUNT", {IntResult(10), IntResult(20)}, "i:32"},
  };
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("X"), QStringLiteral("0"));
  Env.Prepare();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    TQREvaluator E;
    E.SetEnvironment(&Env);
    E.Prepare(QString::fromUtf8(C.Expr));
    EXPECT_TRUE(E.IsAggreg());
    for (const TQREvResult& V : C.Values) {
      Env.UpdateConstant(QStringLiteral("X"), V);
      E.DoAggregate();
    }
    // Reading does not accumulate.
    EXPECT_EQ(Shown(E.Value()), C.Result);
    EXPECT_EQ(Shown(E.Value()), C.Result);
    E.Reset();
    if (std::string(C.Expr) == "SUM(X)") {
      EXPECT_EQ(Shown(E.Value()), "i:0");
    }
  }
  Env.Unprepare();
}

// An entry whose body sums is a total of its own in every expression that
// names it: it accumulates with that expression and resets with it.
TEST(QREvEnvironment, EntryWithAnAggregateBodyTotalsPerExpression)
{
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("X"), QStringLiteral("0"));
  Env.AddFunction(QStringLiteral("TOTAL"), QStringLiteral("SUM(X)"));
  Env.AddFunction(QStringLiteral("TWICE"), QStringLiteral("TOTAL * 2"));
  Env.AddFunction(QStringLiteral("LOOP"), QStringLiteral("SUM(LOOP)"));
  Env.Prepare();
  struct Case { const char* Expr; const char* Result; };
  const Case Cases[] = {
    {"TOTAL", "i:6"},
    {"total + 1", "i:7"},
    {"TWICE", "i:12"},
    {"TOTAL + SUM(X)", "i:12"},
    {"LOOP", "e:"},   // a sum of its own recursion error: an error, not a hang
  };
  std::vector<std::unique_ptr<TQREvaluator>> Es;
  for (const Case& C : Cases) {
    Es.push_back(std::make_unique<TQREvaluator>());
    Es.back()->SetEnvironment(&Env);
    Es.back()->Prepare(QString::fromUtf8(C.Expr));
    EXPECT_TRUE(Es.back()->IsAggreg()) << C.Expr;
  }
  // Every expression sees each record once, however many name the entry.
  for (Int64 V : {1, 2, 3}) {
    Env.UpdateConstant(QStringLiteral("X"), IntResult(V));
    for (auto& E : Es)
      E->DoAggregate();
  }
  for (std::size_t I = 0; I < Es.size(); ++I)
    EXPECT_EQ(Shown(Es[I]->Value()), Cases[I].Result) << Cases[I].Expr;
  Es[0]->Reset();
  EXPECT_EQ(Shown(Es[0]->Value()), "i:0");
  EXPECT_EQ(Shown(Es[2]->Value()), "i:12") << "another expression's total stays";
  Es.clear();
  Env.Unprepare();
}

TEST(QREvEnvironment, EntriesConstantsAndRecursion)
{
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("x"), QStringLiteral("1"));
  Env.AddFunction(QStringLiteral("X"), QStringLiteral("2"));
  ASSERT_EQ(Env.Count(), 1);
  EXPECT_EQ(Env.Entry(0)->Expression(), QStringLiteral("1"));
  Env.AddFunction(QStringLiteral("A"), QStringLiteral("A + 1"));
  Env.AddFunction(QStringLiteral("TITLE"), QStringLiteral("''"));
  Env.AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
  Env.AddFunction(QStringLiteral("Twice"), QStringLiteral("pagenumber * 2"));
  Env.Prepare();

  TQREvaluator E;
  E.SetEnvironment(&Env);
  E.Prepare(QStringLiteral("a"));
  EXPECT_EQ(Shown(E.Value()), "e:Рекурсивные вызовы не допускаются");

  Env.SetStringConstant(Env.GetConstant(QStringLiteral("title")), QStringLiteral("Отчёт"));
  Env.SetIntegerConstant(Env.GetConstant(QStringLiteral("TITLE")), 5);   // not a number constant
  Env.SetIntegerConstant(Env.GetConstant(QStringLiteral("PageNumber")), 7);
  E.Prepare(QStringLiteral("Title + ': ' + STR(PAGENUMBER) + '/' + STR(twice)"));
  EXPECT_EQ(Shown(E.Value()), "s:Отчёт: 7/14");
  // The global environment answers what the local one lacks.
  E.Prepare(QStringLiteral("TYPEOF(AppStartDate) + TYPEOF(APPNAME)"));
  EXPECT_EQ(Shown(E.Value()), "s:STRINGSTRING");
  // An entry added while prepared is ready at once.
  Env.AddFunction(QStringLiteral("LATE"), QStringLiteral("40 + 2"));
  E.Prepare(QStringLiteral("late"));
  EXPECT_EQ(Shown(E.Value()), "i:42");
  E.UnPrepare();
  Env.Unprepare();
  EXPECT_FALSE(Env.Prepared());
  EXPECT_FALSE(Env.Entry(0)->Evaluator.Prepared());
}

// A report-like owner that stores its environment as "Functions".
class TEnvHolder : public TComponent {
  VELMORA_CLASS(TEnvHolder)
public:
  explicit TEnvHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TQREvEnvironment* Functions() const { return FFunctions.get(); }
  void SetFunctions(TQREvEnvironment*) {}
private:
  std::unique_ptr<TQREvEnvironment> FFunctions = std::make_unique<TQREvEnvironment>();
};

TEST(QREvEnvironment, StoredWithItsOwner)
{
  RegisterRtlClasses();
  RegisterClassInfo<TQREvEnvironment, TStringList>("TQREvEnvironment");
  RegisterClassInfo<TEnvHolder, TComponent>("TEnvHolder")
    .Property("Functions", &TEnvHolder::Functions, &TEnvHolder::SetFunctions);

  TEnvHolder Report(nullptr);
  Report.SetName(QStringLiteral("Report1"));
  TQREvEnvironment& Env = *Report.Functions();
  for (const char* Name : {"PAGENUMBER", "COLUMNNUMBER", "REPORTTITLE", "QRLOOPBAND1"})
    Env.AddFunction(QLatin1String(Name), std::string(Name) == "REPORTTITLE" ? QStringLiteral("''") : QStringLiteral("0"));
  Env.AddFunction(QStringLiteral("ИТОГ"), QStringLiteral("SUM([Кол-во])"));

  const String Text = WriteComponentToText(&Report);
  EXPECT_TRUE(Text.contains(QStringLiteral("Functions.DATA = (")));
  TEnvHolder Loaded(nullptr);
  Loaded.Functions()->AddFunction(QStringLiteral("OLD"), QStringLiteral("1"));
  ReadComponentFromText(Text, &Loaded);
  const TQREvEnvironment& Read = *Loaded.Functions();
  ASSERT_EQ(Read.Count(), Env.Count());
  for (Integer I = 0; I < Env.Count(); ++I) {
    EXPECT_EQ(Read.Strings(I), Env.Strings(I));
    ASSERT_NE(Read.Entry(I), nullptr);
    EXPECT_EQ(Read.Entry(I)->Expression(), Env.Entry(I)->Expression());
  }
}

// Fields of a real query: by dataset and field name in any letter case, or
// by the field name alone from the first dataset that has it.
TEST(QREvaluator, FieldsOfARealDataset)
{
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  auto Query = [&](const char* Name, const char* Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetName(QLatin1String(Name));
    Q->SetConnection(&Db);
    Q->SQL()->SetText(QString::fromUtf8(Sql));
    Q->Open();
    return Q;
  };
  auto Orders = Query("Orders", "select * from (values (9000000000::bigint, 'Болт М8'::varchar, 2.5::numeric(10,2), "
                                "3::int, date '2026-03-15'), (9000000001, 'Гайка', 1.25, 4, null)) "
                                "as t(amount, name, price, qty, shipped) order by amount");
  auto Stock = Query("Stock", "select 17::int as qty, 5::int as amount");
  std::vector<TDataSet*> Sets = {Stock.get(), Orders.get()};

  struct Case { const char* Expr; const char* Result; };
  const Case Cases[] = {
    {"[orders.AMOUNT] + 1", "i:9000000001"},
    {"[Amount]", "i:5"},   // the first dataset that has the field
    {"[Orders.Name] + ' x' + STR([Orders.Qty])", "s:Болт М8 x3"},
    {"[Orders.Price] * 2", "f:5"},
    {"[Orders.Shipped]", "s:15.03.2026"},
    {"[Orders.Missing]", "e:Неизвестная функция : Orders.Missing"},
    {"[Qty]", "i:17"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    TQREvaluator E;
    E.SetDataSets(&Sets);
    E.Prepare(QString::fromUtf8(C.Expr));
    EXPECT_EQ(Shown(E.Value()), C.Result);
  }

  // A sum over bigint amounts stays exact past 32 bits.
  TQREvaluator Sum;
  Sum.SetDataSets(&Sets);
  Sum.Prepare(QStringLiteral("SUM([Orders.Amount])"));
  for (Orders->First(); !Orders->Eof(); Orders->Next())
    Sum.DoAggregate();
  EXPECT_EQ(Shown(Sum.Value()), "i:18000000001");
  Orders->First();
  Orders->Next();
  TQREvaluator Null;
  Null.SetDataSets(&Sets);
  Null.Prepare(QStringLiteral("TYPEOF([Orders.Shipped]) + [Orders.Shipped]"));
  EXPECT_EQ(Shown(Null.Value()), "s:STRING");
}

// Aggregates leave out a Null field, as SQL does: the lowest of 2, Null, 4
// is 2 and their average 3. COUNT still counts the detail passes, and a
// Null field read on its own is 0.
TEST(QREvaluator, AggregatesLeaveOutNullFields)
{
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  TADOQuery Rows(nullptr);
  Rows.SetName(QStringLiteral("Rows"));
  Rows.SetConnection(&Db);
  Rows.SQL()->SetText(QStringLiteral("select * from (values (1, 2.0::float8, 20::int), (2, null, null),"
                                     " (3, 4.0, 40)) as t(n, a, i) order by n"));
  Rows.Open();
  std::vector<TDataSet*> Sets = {&Rows};
  struct Case { const char* Expr; const char* Result; };
  const Case Cases[] = {
    {"SUM([A])", "f:6"},          {"AVERAGE([A])", "f:3"},     {"MIN([A])", "f:2"},
    {"MAX([A])", "f:4"},          {"COUNT", "i:3"},            {"MIN([I])", "i:20"},
    {"AVERAGE([I])", "f:30"},     {"MIN([A] * 10)", "f:20"},  {"SUM([I]) + COUNT", "i:63"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    TQREvaluator E;
    E.SetDataSets(&Sets);
    E.Prepare(QString::fromUtf8(C.Expr));
    for (Rows.First(); !Rows.Eof(); Rows.Next())
      E.DoAggregate();
    EXPECT_EQ(Shown(E.Value()), C.Result);
  }
  Rows.First();
  Rows.Next();
  TQREvaluator Plain;
  Plain.SetDataSets(&Sets);
  Plain.Prepare(QStringLiteral("[A] + 1"));
  EXPECT_EQ(Shown(Plain.Value()), "f:1");

  // A sum that passes the 64-bit range says so.
  TQREvaluator Big;
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("X"), QStringLiteral("0"));
  Env.Prepare();
  Big.SetEnvironment(&Env);
  Big.Prepare(QStringLiteral("SUM(X)"));
  for (int K = 0; K < 2; ++K) {
    Env.UpdateConstant(QStringLiteral("X"), IntResult(9223372036854775807LL));
    Big.DoAggregate();
  }
  EXPECT_EQ(Shown(Big.Value()), "e:Целое число вне допустимого диапазона");
  Env.Unprepare();
}

// Over a column that is Null on every row the lowest, the highest and the
// average have no value, as the server's min, max and avg: the control
// prints nothing there. Over values they are the server's.
TEST(QREvaluator, ExtremesAndAverageOfOnlyNullsPrintNothing)
{
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  const String Values = QStringLiteral("(values (1, null::float8, null::int4, null::numeric(12,2), 1.5::float8),"
                                       " (2, null, null, null, null), (3, null, null, null, -2.25)) as t(n, f, i, d, g)");
  TADOQuery Rows(nullptr);
  Rows.SetName(QStringLiteral("Rows"));
  Rows.SetConnection(&Db);
  Rows.SQL()->SetText(QStringLiteral("select * from ") + Values + QStringLiteral(" order by n"));
  Rows.Open();
  std::vector<TDataSet*> Sets = {&Rows};
  const char* Columns[] = {"f", "i", "d", "g"};
  const std::pair<const char*, const char*> Aggregates[] = {{"MIN", "min"}, {"MAX", "max"}, {"AVERAGE", "avg"}};
  for (const char* Column : Columns)
    for (const auto& [Mine, Server] : Aggregates) {
      const String Expr = QStringLiteral("%1([%2])").arg(QLatin1String(Mine), QLatin1String(Column));
      SCOPED_TRACE(Expr.toStdString());
      TADOQuery Answer(nullptr);
      Answer.SetConnection(&Db);
      Answer.SQL()->SetText(QStringLiteral("select %1(%2)::float8 from ").arg(QLatin1String(Server), QLatin1String(Column)) +
                            Values);
      Answer.Open();
      TField* Want = Answer.Fields()->Fields(0);
      TQREvaluator E;
      E.SetDataSets(&Sets);
      E.Prepare(Expr);
      for (Rows.First(); !Rows.Eof(); Rows.Next())
        E.DoAggregate();
      const TQREvResult Got = E.Value();
      EXPECT_EQ(Got.IsNull, Want->IsNull());
      if (Want->IsNull()) {
        EXPECT_EQ(TQRExpr::FormatValue(Got, String()), String());
      } else {
        ASSERT_TRUE(Got.Kind == resInt || Got.Kind == resDouble) << Shown(Got);
        EXPECT_DOUBLE_EQ(Got.Kind == resInt ? double(Got.intResult) : Got.dblResult, Want->AsFloat());
        EXPECT_EQ(TQRExpr::FormatValue(Got, String()), FloatToStr(Want->AsFloat()));
      }
      // A reset forgets what was gathered.
      E.Reset();
      EXPECT_EQ(TQRExpr::FormatValue(E.Value(), String()), String());
    }
}

// The same texts printed by a report's summary: each prints its message.
TEST(QREvaluator, EmptyOperandsPrintTheirMessageInAReport)
{
  RegisterQRCtrlsClasses();
  TADOConnection Db(nullptr);
  OpenTestConnection(Db);
  TComponent Owner(nullptr);
  auto* Rows = new TADOQuery(&Owner);
  Rows->SetName(QStringLiteral("Rows"));
  Rows->SetConnection(&Db);
  Rows->SQL()->SetText(QStringLiteral("select * from (values (1), (2), (3)) as t(n)"));
  Rows->Open();
  const std::vector<TEmptyOperandCase> Cases = EmptyOperandCases();
  // A report of a few texts at a time keeps each summary on one page.
  const std::size_t PerReport = 8;
  for (std::size_t First = 0; First < Cases.size(); First += PerReport) {
    const std::size_t Last = std::min(Cases.size(), First + PerReport);
    TComponent Batch(nullptr);
    auto* Report = new TQRReport(&Batch);
    Report->SetDataSet(Rows);
    TQRBand* Detail = Report->CreateBand(rbDetail);
    Detail->Size()->SetHeight(2);
    TQRBand* Summary = Report->CreateBand(rbSummary);
    Summary->Size()->SetHeight(Extended(7 * (Last - First)));
    QStringList Want;
    for (std::size_t I = First; I < Last; ++I) {
      auto* X = new TQRExpr(&Batch);
      X->SetParent(Summary);
      X->Font()->SetName(QStringLiteral("Courier New"));
      X->Font()->SetSize(8);
      X->SetAutoSize(false);
      X->Size()->SetLeft(0);
      X->Size()->SetTop(Extended(7 * (I - First)));
      X->Size()->SetWidth(180);
      X->Size()->SetHeight(5);
      X->SetExpression(Cases[I].Expr);
      Want << QString::fromStdString(Cases[I].Result.substr(2));
    }
    Report->Prepare();
    const auto Pages = DumpPageTexts(*Report->QRPrinter());
    ASSERT_EQ(Pages.size(), 1u);
    EXPECT_EQ(Pages[0], Want);
  }
}
