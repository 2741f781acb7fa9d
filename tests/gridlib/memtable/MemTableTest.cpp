// MemTableTest.cpp: the memory table's own behaviour beyond a plain dataset:
// sorting with Nulls, search, filters and extra filters, bookmarks across a
// sort, instant reading for grids, and master/detail between two tables.
#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "MemTableTestSupport.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <clocale>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using mttest::S;

struct TRow {
  Variant Id, Name, Amount;
};

// A table of (id, name, amount) filled through the dataset itself.
std::unique_ptr<TMemTableEh> NewTable(const std::vector<TRow>& Rows)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("name"), ftWideString, 30);
  T->FieldDefs()->Add(S("amount"), ftFloat);
  T->CreateDataSet();
  for (const TRow& R : Rows) {
    T->Append();
    T->FieldByName(S("id"))->SetValue(R.Id);
    T->FieldByName(S("name"))->SetValue(R.Name);
    T->FieldByName(S("amount"))->SetValue(R.Amount);
    T->Post();
  }
  T->First();
  return T;
}

using mttest::Ids;

const std::vector<TRow> Sample = {
  {Variant(1), Variant(S("Бета")), Variant(5.0)},   {Variant(2), Null, Variant(3.0)},
  {Variant(3), Variant(S("Альфа")), Null},          {Variant(4), Variant(S("Бета")), Variant(1.0)},
  {Variant(5), Variant(S("Гамма")), Variant(3.0)},  {Variant(6), Variant(S("Бета")), Variant(5.0)},
};

TEST(MemTableSort, SeveralFieldsWithNullsBothWays)
{
  struct TCase {
    const char* Order;
    std::vector<int> Ids;
  };
  const std::vector<TCase> Cases = {
    // Nulls first ascending, last descending; ties keep the storage order.
    {"amount", {3, 4, 2, 5, 1, 6}},
    {"amount DESC", {1, 6, 2, 5, 4, 3}},
    {"name DESC, amount", {5, 4, 1, 6, 3, 2}},
    {"name DESC; amount DESC", {5, 1, 6, 4, 3, 2}},
    {"[name] desc asc , id desc", {5, 6, 4, 1, 3, 2}},
    {"amount, name", {3, 4, 2, 5, 1, 6}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Order);
    auto T = NewTable(Sample);
    T->SetSortOrder(S(C.Order));
    EXPECT_EQ(Ids(T.get()), C.Ids);
    auto U = NewTable(Sample);
    U->SortByFields(S(C.Order));   // a one-time sort of the storage itself
    EXPECT_EQ(Ids(U.get()), C.Ids);
    U->Close();
    U->Open();
    EXPECT_EQ(Ids(U.get()), C.Ids);
  }
}

TEST(MemTableSort, OrderTextErrorsAndCaseInsensitiveText)
{
  auto T = NewTable(Sample);
  try {
    T->SortByFields(S("Nope"));
    FAIL() << "unknown field";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), S(" Field - \"Nope\" not found."));
  }
  try {
    T->SortByFields(S("name id"));
    FAIL() << "missing separator";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), S(" Invalid token - \"id\""));
  }
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 4, 5, 6}));   // nothing moved

  // Case-insensitive: abc and ABC are equal and keep their order.
  auto C = NewTable({{Variant(1), Variant(S("abd")), Null}, {Variant(2), Variant(S("abc")), Null},
                     {Variant(3), Variant(S("ABC")), Null}});
  C->SetOptions({mtoTextFieldsCaseInsensitive});
  C->SetSortOrder(S("name"));
  EXPECT_EQ(Ids(C.get()), (std::vector<int>{2, 3, 1}));
  C->SetSortOrder(S("name DESC"));
  EXPECT_EQ(Ids(C.get()), (std::vector<int>{1, 2, 3}));
  C->SetFilter(S("name = 'ABC'"));
  C->SetFilteredValue(true);
  EXPECT_EQ(Ids(C.get()), (std::vector<int>{2, 3}));

  // Sorting while a grid reads a row is refused.
  T->InstantReadEnter(0);
  EXPECT_THROW(T->SortByFields(S("id DESC")), Exception);
  T->InstantReadLeave();
  EXPECT_THROW(T->InstantReadLeave(), Exception);
}

// Texts sort in the program's one text order (digits, Latin, Cyrillic; ё
// after е; small before capital), whatever the process locale.
TEST(MemTableSort, TextsInTheProgramsOrderWhateverTheLocale)
{
  const char* Names[] = {"Бета", "бета", "альфа", "Ёж", "ёлка", "ель", "Жук", "Яма", "Zeta", "10", "9"};
  std::vector<TRow> Rows;
  for (int I = 0; I < int(std::size(Names)); ++I)
    Rows.push_back({Variant(I), Variant(S(Names[I])), Null});
  const std::string Saved = setlocale(LC_COLLATE, nullptr);
  for (const char* Locale : {"C", "ru_RU.UTF-8", "en_US.UTF-8"}) {
    if (!setlocale(LC_COLLATE, Locale))
      continue;
    SCOPED_TRACE(Locale);
    auto T = NewTable(Rows);
    T->SetSortOrder(S("name"));
    QStringList Sorted;
    for (T->First(); !T->Eof(); T->Next())
      Sorted << T->FieldByName(S("name"))->AsString();
    EXPECT_EQ(Sorted.join(QLatin1Char(' ')), S("10 9 альфа бета Бета Ёж ёлка ель Жук Яма Zeta"));
  }
  setlocale(LC_COLLATE, Saved.c_str());
}

// The distinct values of a column, from the storage (with its own filter)
// or from a records view (the rows the view shows).
TEST(MemTableFieldValueList, ValuesOfTheStorageOrOfAView)
{
  auto T = NewTable(Sample);
  TMemTableDataFieldValueListEh List(T.get());
  List.SetDataObject(T->MemTableData());
  List.SetFieldName(S("amount"));
  EXPECT_EQ(List.GetValues()->ToStringList(), QStringList({"", "1", "3", "5"}));
  List.SetFilter(S("id > 3"));
  EXPECT_EQ(List.GetValues()->ToStringList(), QStringList({"1", "3", "5"}));

  T->SetFilter(S("id < 5"));
  T->SetFilteredValue(true);
  TMemTableDataFieldValueListEh OfView(T.get());
  OfView.SetDataObject(T->RecordsView());
  OfView.SetFieldName(S("name"));
  EXPECT_EQ(OfView.GetValues()->ToStringList(), QStringList({"", "Альфа", "Бета"}));
  T->SetFilteredValue(false);
  EXPECT_EQ(OfView.GetValues()->ToStringList(), QStringList({"", "Альфа", "Бета", "Гамма"}));
}

TEST(MemTableBookmarks, FollowTheirRecordAcrossSortsAndHiding)
{
  auto T = NewTable(Sample);
  T->SetRecNo(3);
  const TBookmark B3 = T->Bookmark();
  T->SetRecNo(5);
  const TBookmark B5 = T->Bookmark();
  EXPECT_LT(T->CompareBookmarks(B3, B5), 0);
  T->SetSortOrder(S("amount DESC"));   // 1 6 2 5 4 3
  EXPECT_GT(T->CompareBookmarks(B3, B5), 0);   // the view's order decides
  EXPECT_EQ(T->BookmarkToRecNo(B3), 6);
  // Every form of a bookmark, and the interface the grids read, answer alike.
  IMemTableEh* Intf = T.get();
  EXPECT_EQ(Intf->UniBookmarkToRecNo(B3), 6);
  EXPECT_EQ(T->BookmarkStrToRecNo(B5), T->BookmarkToRecNo(B5));
  EXPECT_TRUE(T->UniBookmarkValid(B3) && T->BookmarkStrValid(B5));
  EXPECT_FALSE(T->UniBookmarkValid(TBookmark()) || T->BookmarkStrValid(TBookmark()));
  T->GotoBookmark(B3);
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 3);

  // Hidden by a filter: still valid, not visible, and not reachable.
  T->SetFilter(S("id <> 3"));
  T->SetFilteredValue(true);
  EXPECT_TRUE(T->BookmarkValid(B3));
  EXPECT_FALSE(T->BookmarkInVisibleView(B3));
  EXPECT_TRUE(T->BookmarkInVisibleView(B5));
  EXPECT_EQ(T->UniBookmarkToRecNo(B3), 0);   // not in the view
  EXPECT_TRUE(T->BookmarkStrValid(B3));
  EXPECT_THROW(T->GotoBookmark(B3), EDatabaseError);
}

TEST(MemTableSearch, LocateLookupAndLookupAll)
{
  auto T = NewTable(Sample);
  T->SetRecNo(2);
  EXPECT_TRUE(T->Locate(S("amount"), Variant(5.0), {}));
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 1);
  // Partial key compares texts, also of numbers.
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(123);
  T->Post();
  T->First();
  EXPECT_TRUE(T->Locate(S("id"), Variant(12), {loPartialKey}));
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 123);
  EXPECT_TRUE(T->Locate(S("name"), Variant(S("АЛЬ")), {loPartialKey, loCaseInsensitive}));
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 3);
  EXPECT_THROW(T->Locate(S("nope"), Variant(1), {}), EDatabaseError);

  const Variant Missing = T->Lookup(S("id"), Variant(77), S("name"));
  EXPECT_TRUE(VarIsEmpty(Missing));   // unassigned, not Null
  const Variant Pair = T->Lookup(S("id"), Variant(4), S("name;amount"));
  ASSERT_TRUE(VarIsArray(Pair));
  EXPECT_EQ(Pair.GetElement(0).AsString(), S("Бета"));
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 3);   // the cursor stays

  const Variant All = T->LookupAll(S("name"), Variant(S("Бета")), S("id"), {});
  ASSERT_TRUE(VarIsArray(All));
  EXPECT_EQ(VarArrayHighBound(All, 1) - VarArrayLowBound(All, 1) + 1, 3);
  EXPECT_EQ(All.GetElement(2).AsInteger(), 6);
  EXPECT_EQ(T->LookupAll(S("id"), Variant(5), S("name"), {}).AsString(), S("Гамма"));
  EXPECT_TRUE(VarIsEmpty(T->LookupAll(S("id"), Variant(99), S("name"), {})));
}

// The error reaches the code that set the filter, once, and no handler of
// the application's (a box) stands between.
TEST(MemTableFilter, RaisingFilterIsRaisedOnceToItsCallerAndStopsThePass)
{
  auto T = NewTable(Sample);
  std::vector<QString> Shown, Raised;
  Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.Message()); };
  int Calls = 0;
  T->SetOnFilterRecord([&](TDataSet* D, bool& Accept) {
    ++Calls;
    if (D->FieldByName(S("id"))->AsInteger() == 3)
      throw Exception(S("сбой фильтра"));
    Accept = true;
  });
  try {
    T->SetFilteredValue(true);
  } catch (const Exception& E) {
    Raised.push_back(E.Message());
  }
  Application->OnException = nullptr;
  EXPECT_EQ(Raised, std::vector<QString>{S("сбой фильтра")});
  EXPECT_EQ(Shown, std::vector<QString>());
  EXPECT_EQ(Calls, 3);   // records after the failing one are not asked
  EXPECT_EQ(T->RecordCount(), 0);   // nothing unjudged is shown
  // A sound filter afterwards shows the rows again.
  T->SetOnFilterRecord([](TDataSet* D, bool& Accept) { Accept = D->FieldByName(S("id"))->AsInteger() > 4; });
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{5, 6}));
  // The event runs also when the expression rejected the record, and may accept it.
  T->SetFilter(S("id = 1"));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{5, 6}));
}

// A filter text the evaluator cannot work out for a record. The class:
// every error the platform code under the evaluator raises (its variants,
// amounts and dates: the message templates thrown in these sources). Each
// reachable template has a filter below that raises it, refused in Russian
// naming the filter; the rest are named with why no filter reaches them.
// Both ways a filter is set (the table's Filter, a grid's extra filter)
// raise it to the caller, with no box.
struct TEvalCase {
  const char* Filter;
  const char* Cause;    // the template the underlying error was made from
  const char* Reason;   // what the message says failed
};

const TEvalCase EvalCases[] = {
  {"amount / (id - 1) > 0", "Floating point division by zero", "в \"amount / (id - 1)\" деление на ноль"},
  {"cur / (cur - cur) > 0", "Floating point division by zero", "в \"cur / (cur - cur)\" деление на ноль"},
  {"cur * cur > 0", "Floating point overflow", "в \"cur * cur\" результат слишком велик"},
  {"name * 2 > 1", "Could not convert variant of type (%1) into type (%2)",
   "в \"name * 2\" текст нельзя прочесть как дробное число"},
  {"name", "Could not convert variant of type (%1) into type (%2)",
   "текст нельзя прочесть как логическое значение"},
  {"SUBSTRING(name, amount) = 'a'", "Overflow while converting variant of type (%1) into type (%2)",
   "в \"SUBSTRING(name, amount)\" дробное число не помещается в целое число"},
  {"id * 10000000000000000000000000000000000000000 * 10000000000000000000000000000000000000000 > 0",
   "Overflow while converting variant of type (%1) into type (%2)",
   "не помещается в десятичное число"},
  {"YEAR(amount) = 1", "'%1' is not a valid date and time", "в \"YEAR(amount)\" число вне пределов дат"},
  {"v + 1 > 0", "Invalid variant operation", "в \"v + 1\" действие неприменимо к таким значениям"},
  {"v = 1", "Invalid variant operation", "действие неприменимо к таким значениям"},
};

// Templates no filter reaches, and why.
const std::pair<const char*, const char*> Unreachable[] = {
  {"Variant or safe array index out of bounds", "the evaluator reads no element of an array"},
  {"Variant array bounds error", "the evaluator reads no element of an array"},
  {"Variant is not an array", "the evaluator reads no element of an array"},
  {"Error creating variant or safe array", "the evaluator makes no array"},
  {"Division by zero", "the whole-number remainder has no operator in a filter"},
  {"Invalid floating point operation", "amounts from a double are read by AsCurrency, which tells an overflow"},
  {"Invalid argument to date encode", "a filter encodes no date: TryEncodeDate and month steps are not used"},
  {"Invalid argument to time encode", "a filter encodes no time"},
  {"'%1' is not a valid date", "texts are read as dates by TryStrToDateTime"},
  {"'%1' is not a valid time", "texts are read as dates by TryStrToDateTime"},
};

std::unique_ptr<TMemTableEh> NewEvalTable()
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("name"), ftWideString, 30);
  T->FieldDefs()->Add(S("amount"), ftFloat);
  T->FieldDefs()->Add(S("cur"), ftCurrency);
  T->FieldDefs()->Add(S("v"), ftVarBytes, 8);
  T->CreateDataSet();
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(1);
  T->FieldByName(S("name"))->SetAsString(S("abc"));
  T->FieldByName(S("amount"))->SetAsFloat(1e300);
  T->FieldByName(S("cur"))->SetValue(Variant(Currency::FromRaw(Int64(9) * 100000000000000)));
  T->FieldByName(S("v"))->SetValue(VarArrayOf({1, 2}));   // bytes: an array to the variant rules
  T->Post();
  return T;
}

// Outside the quoted filter and its parts, the words are Russian.
void ExpectRussianNaming(const QString& Msg, const TEvalCase& C)
{
  EXPECT_TRUE(Msg.startsWith(S("Фильтр \"%1\" не вычисляется: ").arg(S(C.Filter)))) << Msg.toStdString();
  EXPECT_TRUE(Msg.contains(S(C.Reason))) << Msg.toStdString();
  QString Words = Msg;
  Words.remove(QRegularExpression(S("\"[^\"]*\"")));
  EXPECT_FALSE(Words.contains(QRegularExpression(S("[A-Za-z]")))) << Msg.toStdString();
}

TEST(MemTableFilter, EveryEvaluationErrorIsRefusedInRussianNamingTheFilter)
{
  // The templates thrown by the platform code the evaluator reaches.
  std::set<QString> Templates;
  const QRegularExpression Throw(S(R"re(throw E\w+\(QStringLiteral\("((?:[^"\\]|\\.)*)"\))re"));
  for (const char* Source : {"Variants.cpp", "Currency.cpp", "DateUtils.cpp", "SysUtilsDateTime.cpp", "Math.cpp"}) {
    QFile F(qEnvironmentVariable("VELMORA_SOURCE_DIR") + S("/platform/rtl/") + S(Source));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly)) << Source;
    const QString Text = QString::fromUtf8(F.readAll());
    for (auto M = Throw.globalMatch(Text); M.hasNext();)
      Templates.insert(M.next().captured(1).replace(S("\\\""), S("\"")));
  }
  std::set<QString> Covered;
  for (const TEvalCase& C : EvalCases)
    Covered.insert(S(C.Cause));
  for (const auto& [Template, Why] : Unreachable)
    Covered.insert(S(Template));
  EXPECT_EQ(Templates, Covered) << "a new error under the evaluator: give it a filter case or say why none reaches it";

  std::vector<QString> Shown;
  Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.Message()); };
  for (const TEvalCase& C : EvalCases) {
    SCOPED_TRACE(C.Filter);
    QStringList Pieces = S(C.Cause).split(QRegularExpression(S("%\\d")));
    for (QString& P : Pieces)
      P = QRegularExpression::escape(P);
    const QRegularExpression CauseForm(S("^") + Pieces.join(S(".*")) + S("$"));
    auto T = NewEvalTable();
    T->SetFilter(S(C.Filter));
    try {
      T->SetFilteredValue(true);
      ADD_FAILURE() << "the filter was worked out";
    } catch (const EExprEvalErrorEh& E) {
      ExpectRussianNaming(E.Message(), C);
      EXPECT_TRUE(CauseForm.match(E.Cause()).hasMatch()) << E.Cause().toStdString();
    }
    EXPECT_EQ(T->RecordCount(), 0);
    auto G = NewEvalTable();
    try {
      static_cast<IMemTableEh*>(G.get())->AddExtraFilter(S(C.Filter), nullptr);
      ADD_FAILURE() << "the extra filter was worked out";
    } catch (const EExprEvalErrorEh& E) {
      ExpectRussianNaming(E.Message(), C);
    }
  }
  Application->OnException = nullptr;
  EXPECT_EQ(Shown, std::vector<QString>());
}

// A record posted under a filter: one the filter no longer takes is stored
// and leaves the view; one the filter cannot judge is refused saying it was
// not stored, and nothing of it is kept, new or changed. No box either way.
TEST(MemTableFilter, APostTheFilterCannotJudgeIsRefusedAndKeepsNothing)
{
  std::vector<QString> Shown;
  Application->OnException = [&](TObject*, Exception& E) { Shown.push_back(E.Message()); };
  auto T = NewTable(Sample);
  T->SetFilter(S("amount / (id - 7) < 0"));
  T->SetFilteredValue(true);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 4, 5, 6}));   // a missing amount is below every number

  // No longer taken: stored, gone from the view.
  ASSERT_TRUE(T->Locate(S("id"), Variant(5), {}));
  T->Edit();
  T->FieldByName(S("amount"))->SetAsFloat(-3.0);
  T->Post();
  EXPECT_EQ(T->State(), dsBrowse);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 4, 6}));

  const QString Refusal = S("Запись не сохранена: фильтр \"amount / (id - 7) < 0\" не вычисляется: "
                            "в \"amount / (id - 7)\" деление на ноль.");
  // A new record the filter cannot judge.
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(7);
  T->FieldByName(S("amount"))->SetAsFloat(1.0);
  try {
    T->Post();
    ADD_FAILURE() << "posted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), Refusal);
  }
  EXPECT_EQ(T->State(), dsInsert);   // the typing is still there to mend
  T->Cancel();
  // A changed record the filter cannot judge.
  ASSERT_TRUE(T->Locate(S("id"), Variant(6), {}));
  T->Edit();
  T->FieldByName(S("id"))->SetAsInteger(7);
  try {
    T->Post();
    ADD_FAILURE() << "posted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), Refusal);
  }
  EXPECT_EQ(T->State(), dsEdit);
  T->Cancel();
  Application->OnException = nullptr;
  EXPECT_EQ(Shown, std::vector<QString>());

  // What the storage holds: the first change, nothing of the refused ones.
  T->SetFilteredValue(false);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(T->Locate(S("id"), Variant(5), {}));
  EXPECT_EQ(T->FieldByName(S("amount"))->AsFloat(), -3.0);
}

TEST(MemTableFilter, FilterTextOnlyWhileFilteredAndExtraFilters)
{
  auto T = NewTable(Sample);
  T->SetFilter(S("amount >= 3"));
  EXPECT_EQ(T->RecordCount(), 6);   // not filtered yet
  T->SetFilteredValue(true);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 5, 6}));
  T->SetFilteredValue(false);

  IMemTableEh* Grid = T.get();
  TMemTableFilterItemEh* ByName = Grid->AddExtraFilter(S("name = 'Бета'"), nullptr);
  TMemTableFilterItemEh* ByProc =
    Grid->AddExtraFilter(QString(), [](TDataSet* D, bool& Accept) { Accept = D->FieldByName(S("id"))->AsInteger() != 4; });
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 6}));
  ByName->SetActive(false);
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 3, 5, 6}));
  auto Other = NewTable(Sample);
  EXPECT_FALSE(static_cast<IMemTableEh*>(Other.get())->RemoveExtraFilter(ByProc));
  EXPECT_TRUE(Grid->RemoveExtraFilter(ByProc));
  EXPECT_EQ(T->RecordCount(), 6);
}

TEST(MemTableFilter, ExtraFiltersAreReadAgainForEachOpening)
{
  // Added while closed: it takes effect when the table opens.
  auto T = NewTable(Sample);
  T->Close();
  IMemTableEh* Grid = T.get();
  Grid->AddExtraFilter(S("amount >= 3"), nullptr);
  T->Open();
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 2, 5, 6}));

  // A new structure moves "amount" and leaves records shorter than the
  // column the filter read before.
  T->Close();
  T->FieldDefs()->Clear();
  T->FieldDefs()->Add(S("amount"), ftFloat);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->CreateDataSet();
  for (const auto& [Id, Amount] : {std::pair{1, 5.0}, {2, 1.0}, {3, 4.0}}) {
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(Id);
    T->FieldByName(S("amount"))->SetAsFloat(Amount);
    T->Post();
  }
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 3}));
}

// A grid's filter goes or changes while a record is typed into (the grid
// given another source, say): the typing reaches the record it was typed
// into, and no other; the table does not stay editing another record.
TEST(MemTableFilter, AFilterChangedWhileARecordIsTypedIntoPostsItThere)
{
  using TChange = std::function<void(IMemTableEh*, TMemTableFilterItemEh*&)>;
  const std::vector<std::pair<const char*, TChange>> Changes = {
    {"a filter added", [](IMemTableEh* G, TMemTableFilterItemEh*&) { G->AddExtraFilter(S("amount >= 3"), nullptr); }},
    {"the filter switched off", [](IMemTableEh*, TMemTableFilterItemEh*& I) { I->SetActive(false); }},
    {"the filter given another text", [](IMemTableEh*, TMemTableFilterItemEh*& I) { I->SetFilter(S("id <> 3")); }},
    {"the filter removed", [](IMemTableEh* G, TMemTableFilterItemEh*& I) { EXPECT_TRUE(G->RemoveExtraFilter(I)); }},
  };
  for (const bool Inserting : {false, true})
    for (const auto& [Name, Change] : Changes) {
      SCOPED_TRACE(std::string(Name) + (Inserting ? ", inserting" : ", editing"));
      auto T = NewTable(Sample);
      IMemTableEh* Grid = T.get();
      // Only 5 and 6 shown: removed, the filter would put 1 first.
      TMemTableFilterItemEh* Item = Grid->AddExtraFilter(S("id >= 5"), nullptr);
      if (Inserting) {
        T->Append();
        T->FieldByName(S("id"))->SetAsInteger(7);
      } else {
        ASSERT_TRUE(T->Locate(S("id"), Variant(5), {}));
        T->Edit();
      }
      T->FieldByName(S("amount"))->SetAsFloat(77.5);
      Change(Grid, Item);
      EXPECT_EQ(T->State(), dsBrowse);
      TMemTableFiltersEh* Filters = static_cast<TCustomMemTableEh*>(T.get())->ExtraFilters();
      while (Filters->Count() > 0)
        Grid->RemoveExtraFilter(Filters->GetFilterItem(0));
      std::vector<std::pair<int, double>> Rows;
      for (T->First(); !T->Eof(); T->Next())
        Rows.emplace_back(T->FieldByName(S("id"))->AsInteger(), T->FieldByName(S("amount"))->AsFloat());
      std::vector<std::pair<int, double>> Expected = {{1, 5.0}, {2, 3.0}, {3, 0.0}, {4, 1.0}, {5, 77.5}, {6, 5.0}};
      if (Inserting) {
        Expected[4].second = 3.0;
        Expected.emplace_back(7, 77.5);
      }
      EXPECT_EQ(Rows, Expected);
    }
}

TEST(MemTableFilter, TableFreedWithActiveExtraFilters)
{
  auto T = NewTable(Sample);
  IMemTableEh* Grid = T.get();
  Grid->AddExtraFilter(S("amount >= 3"), nullptr);
  Grid->AddExtraFilter(QString(), [](TDataSet* D, bool& Accept) { Accept = D->FieldByName(S("id"))->AsInteger() != 2; });
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 5, 6}));
  T.reset();   // each filter leaves the active list while that list still exists
}

TEST(MemTableSort, OrderThatDoesNotParseIsRefusedAndTheOldOneStays)
{
  auto T = NewTable(Sample);
  T->SetSortOrder(S("amount DESC"));
  EXPECT_THROW(T->SetSortOrder(S("Nope")), Exception);
  EXPECT_EQ(T->SortOrder(), S("amount DESC"));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 6, 2, 5, 4, 3}));
  T->Close();
  T->Open();   // a kept bad order would fail here, and at every opening after
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 6, 2, 5, 4, 3}));
}

TEST(MemTableEdit, NewRecordsTakeTheFieldsDefaultExpressions)
{
  auto T = NewTable(Sample);
  T->FieldByName(S("name"))->SetDefaultExpression(S("'Новый'"));
  T->FieldByName(S("amount"))->SetDefaultExpression(S("2.5 * 2"));
  T->Append();
  EXPECT_EQ(T->FieldByName(S("name"))->AsString(), S("Новый"));
  EXPECT_DOUBLE_EQ(T->FieldByName(S("amount"))->AsFloat(), 5.0);
  EXPECT_TRUE(T->FieldByName(S("id"))->IsNull());
  // The user's handler comes after and may change them.
  T->Cancel();
  T->OnNewRecord = [](TDataSet* D) { D->FieldByName(S("amount"))->SetAsFloat(1.0); };
  T->Insert();
  EXPECT_EQ(T->FieldByName(S("name"))->AsString(), S("Новый"));
  EXPECT_DOUBLE_EQ(T->FieldByName(S("amount"))->AsFloat(), 1.0);
  T->Cancel();
}

TEST(MemTableEdit, FailedPostRaisesItsOwnErrorAndKeepsNothing)
{
  auto T = NewTable(Sample);
  // A subscriber that fails when told of a stored change.
  TRecordsListNotificatorEh Refusing(nullptr);
  Refusing.OnDataEvent = [](TMemoryRecordEh*, Integer, TRecordsListNotification Action) {
    if (Action == rlnRecChangedEh)
      throw Exception(S("отказ подписчика"));
  };
  Refusing.SetDataObject(T->MemTableData());
  T->SetRecNo(3);
  T->Edit();
  T->FieldByName(S("name"))->SetAsString(S("Дельта"));
  try {
    T->Post();
    FAIL() << "posted";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), S("отказ подписчика"));
  }
  EXPECT_EQ(T->State(), dsEdit);
  EXPECT_EQ(T->MemTableData()->RecordsList()->Rec(2)->Value(1).AsString(), S("Альфа"));
  Refusing.SetDataObject(nullptr);
  T->Cancel();
  EXPECT_EQ(T->FieldByName(S("name"))->AsString(), S("Альфа"));
  // Without the subscriber the same edit posts.
  T->Edit();
  T->FieldByName(S("name"))->SetAsString(S("Дельта"));
  T->Post();
  EXPECT_EQ(T->MemTableData()->RecordsList()->Rec(2)->Value(1).AsString(), S("Дельта"));
}

TEST(MemTableIndexes, UniqueIndexDefinitionRefusesDuplicateKeys)
{
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.FieldDefs()->Add(S("name"), ftWideString, 20);
  T.IndexDefs()->Add(S("ById"), S("id"), {ixUnique});
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round == 0 ? "created" : "created again");
    T.CreateDataSet();
    for (int Id : {1, 2}) {
      T.Append();
      T.FieldByName(S("id"))->SetAsInteger(Id);
      T.Post();
    }
    T.Append();
    T.FieldByName(S("id"))->SetAsInteger(1);
    try {
      T.Post();
      FAIL() << "a duplicate key was posted";
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(S("Unique key violation"))) << E.Message().toStdString();
    }
    EXPECT_EQ(T.State(), dsInsert);
    T.Cancel();
    EXPECT_EQ(Ids(&T), (std::vector<int>{1, 2}));
    EXPECT_EQ(T.MemTableData()->RecordsList()->Indexes()->Count(), 1);
    T.Close();
  }
}

// A table whose storage is of its own kind.
class TTaggedDataEh : public TMemTableDataEh {
public:
  using TMemTableDataEh::TMemTableDataEh;
};

class TTaggedMemTableEh : public TMemTableEh {
public:
  using TMemTableEh::TMemTableEh;
protected:
  std::unique_ptr<TMemTableDataEh> CreateMemTableData() override { return std::make_unique<TTaggedDataEh>(nullptr); }
};

TEST(MemTableStructure, ADescendantMakesTheStorage)
{
  TTaggedMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.CreateDataSet();
  T.Append();
  T.FieldByName(S("id"))->SetAsInteger(1);
  T.Post();
  EXPECT_NE(dynamic_cast<TTaggedDataEh*>(T.MemTableData()), nullptr);
  EXPECT_EQ(T.RecordsView()->MemTableData(), T.MemTableData());
  EXPECT_EQ(T.MemTableData()->RecordsList()->Count(), 1);
}

TEST(MemTableNumbers, DecimalFieldTakesEachKindOfWrite)
{
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.FieldDefs()->Add(S("amount"), ftFMTBcd, 4);
  T.FieldDefs()->Items(1)->SetPrecision(18);
  T.CreateDataSet();
  struct TCase {
    const char* What;
    std::function<void(TField*)> Write;
    const char* Shown;   // under the program's Russian settings
  };
  const TCase Cases[] = {
    {"typed text", [](TField* F) { F->SetAsString(S("1234,5")); }, "1234,5"},
    {"a number", [](TField* F) { F->SetAsFloat(-0.125); }, "-0,125"},
    {"a variant number", [](TField* F) { F->SetValue(Variant(42)); }, "42"},
    {"an amount", [](TField* F) { F->SetAsCurrency(Currency(7.25)); }, "7,25"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.What);
    T.Append();
    T.FieldByName(S("id"))->SetAsInteger(1);
    C.Write(T.FieldByName(S("amount")));
    T.Post();
    T.Close();
    T.Open();
    T.Last();
    EXPECT_EQ(T.FieldByName(S("amount"))->AsString(), S(C.Shown));
  }
  EXPECT_EQ(T.RecordCount(), 4);
}

TEST(MemTableInstantRead, ReadsRowsWithoutMovingTheCursor)
{
  auto T = NewTable(Sample);
  T->SetRecNo(2);
  int Scrolls = 0;
  T->AfterScroll = [&](TDataSet*) { ++Scrolls; };
  T->InstantReadEnter(4);
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 5);
  T->InstantReadEnter(0);   // nests
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 1);
  T->InstantReadLeave();
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 5);
  T->InstantReadLeave();
  EXPECT_EQ(T->RecNo(), 2);
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 2);
  EXPECT_EQ(T->State(), dsBrowse);
  EXPECT_EQ(Scrolls, 0);

  // A row being inserted at grid row 2 shows its unsaved values there; the
  // stored rows from there on count one further down.
  T->Insert();
  T->FieldByName(S("id"))->SetAsInteger(42);
  IMemTableEh* Grid = T.get();
  EXPECT_EQ(Grid->InstantReadRowCount(), 7);
  Grid->InstantReadEnter(1);
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 42);
  Grid->InstantReadLeave();
  Grid->InstantReadEnter(2);
  EXPECT_EQ(T->FieldByName(S("id"))->AsInteger(), 2);
  Grid->InstantReadLeave();
  T->Cancel();
}

// A walk over many records reads the stored values in place, where they
// are the field's values; elsewhere it is told to read through the field.
TEST(MemTableInstantRead, StoredValuesAreReadInPlaceOnlyWhereTheyAreTheFieldsValues)
{
  auto T = NewTable(Sample);
  IMemTableEh* Grid = T.get();
  TField* Id = T->FieldByName(S("id"));
  TField* Name = T->FieldByName(S("name"));
  TField* Amount = T->FieldByName(S("amount"));
  // Each row under an instant read, and the current row, as the fields give them.
  for (Integer Row = -1; Row < Grid->InstantReadRowCount(); ++Row) {
    SCOPED_TRACE(Row);
    if (Row >= 0)
      Grid->InstantReadEnter(Row);
    Integer IdSlot = -1, NameSlot = -1, AmountSlot = -1;
    const TRecValuesEh* V = Grid->GetStoredValues(Id, IdSlot);
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->Int64Value(IdSlot), Id->AsInteger());
    ASSERT_EQ(Grid->GetStoredValues(Name, NameSlot), V);
    if (Name->IsNull()) {
      EXPECT_EQ(V->Tag(NameSlot), TRecValuesEh::tNull);
    } else {
      QLatin1StringView Latin1;
      QStringView Utf16;
      V->Text(NameSlot, Latin1, Utf16);
      EXPECT_EQ(Latin1.data() ? QString(Latin1) : Utf16.toString(), Name->AsString());
    }
    ASSERT_EQ(Grid->GetStoredValues(Amount, AmountSlot), V);
    if (Amount->IsNull())
      EXPECT_EQ(V->Tag(AmountSlot), TRecValuesEh::tNull);
    else
      EXPECT_EQ(V->Number(AmountSlot), Amount->AsFloat());
    if (Row >= 0)
      Grid->InstantReadLeave();
  }

  Integer Slot = 0;
  // A field of another table, and a record being edited, are no stored values.
  auto Other = NewTable(Sample);
  EXPECT_EQ(Grid->GetStoredValues(Other->FieldByName(S("id")), Slot), nullptr);
  EXPECT_EQ(Slot, -1);
  T->Edit();
  Id->SetAsInteger(99);
  EXPECT_EQ(Grid->GetStoredValues(Id, Slot), nullptr);
  T->Cancel();
  EXPECT_NE(Grid->GetStoredValues(Id, Slot), nullptr);
  // A value handler may change what the field gives.
  T->OnGetFieldValue = [](TCustomMemTableEh*, TField*, Variant&) {};
  EXPECT_EQ(Grid->GetStoredValues(Id, Slot), nullptr);
  T->OnGetFieldValue = nullptr;

  // A calculated field is no stored value, and an instant read still
  // computes it for each row.
  auto C = mttest::NewNegatedIdTable({4, 7});
  TField* Neg = C->FieldByName(S("neg"));
  IMemTableEh* CGrid = C.get();
  for (Integer Row = 0; Row < 2; ++Row) {
    CGrid->InstantReadEnter(Row);
    EXPECT_EQ(Neg->AsInteger(), Row == 0 ? -4 : -7);
    EXPECT_EQ(CGrid->GetStoredValues(Neg, Slot), nullptr);
    CGrid->InstantReadLeave();
  }
}

// A view entry keeps its record's calculated values: walking the rows again,
// by cursor or by instant read, does not run OnCalcFields again until the
// record changes.
TEST(MemTableCalcFields, ComputedOncePerViewEntryUntilTheRecordChanges)
{
  std::vector<int> RowIds;
  for (int I = 1; I <= 100; ++I)
    RowIds.push_back(I);
  auto C = mttest::NewNegatedIdTable({});
  for (int Id : RowIds) {
    C->Append();
    C->FieldByName(S("id"))->SetAsInteger(Id);
    C->Post();
  }
  int Calls = 0;
  const TDataSetNotifyEvent Negate = C->OnCalcFields;
  C->OnCalcFields = [&](TDataSet* D) {
    ++Calls;
    Negate(D);
  };
  TField* Neg = C->FieldByName(S("neg"));
  auto Walk = [&] {
    long Sum = 0;
    for (C->First(); !C->Eof(); C->Next())
      Sum += Neg->AsInteger();
    return Sum;
  };
  EXPECT_EQ(Walk(), -5050);
  const int FirstWalk = Calls;
  EXPECT_LE(FirstWalk, 100);
  EXPECT_EQ(Walk(), -5050);
  EXPECT_EQ(Calls, FirstWalk);
  IMemTableEh* Grid = C.get();
  long Sum = 0;
  for (Integer Row = 0; Row < Grid->InstantReadRowCount(); ++Row) {
    Grid->InstantReadEnter(Row);
    Sum += Neg->AsInteger();
    Grid->InstantReadLeave();
  }
  EXPECT_EQ(Sum, -5050);
  EXPECT_EQ(Calls, FirstWalk);

  // A changed record is computed again, and only it.
  C->SetRecNo(3);
  C->Edit();
  C->FieldByName(S("id"))->SetAsInteger(1000);
  C->Post();
  Calls = 0;
  EXPECT_EQ(Walk(), -5050 + 3 - 1000);
  EXPECT_LE(Calls, 1);
  Grid->InstantReadEnter(2);
  EXPECT_EQ(Neg->AsInteger(), -1000);
  Grid->InstantReadLeave();
}

TEST(MemTableAggregates, RangeValuesOfTheView)
{
  auto T = NewTable(Sample);
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(7);
  T->FieldByName(S("name"))->SetAsString(S("Гамма"));
  T->Post();
  IMemTableEh* Grid = T.get();
  TAggrResultArr R;
  Grid->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S("amount"), R,
                                    {agfSumEh, agfCountEh, agfAvg, agfMin, agfMax});
  EXPECT_DOUBLE_EQ(R[agfSumEh].AsDouble(), 17.0);
  EXPECT_EQ(R[agfCountEh].AsInteger(), 5);   // Nulls skipped
  EXPECT_DOUBLE_EQ(R[agfAvg].AsDouble(), 3.4);
  EXPECT_DOUBLE_EQ(R[agfMin].AsDouble(), 1.0);
  EXPECT_DOUBLE_EQ(R[agfMax].AsDouble(), 5.0);
  // A text column is counted but not summed.
  Grid->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S("name"), R, {agfSumEh, agfCountEh});
  EXPECT_TRUE(R[agfSumEh].IsNull());
  EXPECT_EQ(R[agfCountEh].AsInteger(), 6);
  // A bookmark of a deleted record gives the empty result.
  T->Last();
  const TBookmark Gone = T->Bookmark();
  T->Delete();
  Grid->GetAggregatedValuesForRange(Gone, TBookmark(), S("amount"), R, {agfSumEh, agfCountEh});
  EXPECT_TRUE(R[agfSumEh].IsNull());
  EXPECT_EQ(R[agfCountEh].AsInteger(), 0);
}

// Footer sums of wide integers and of money add up exactly, past the 53 bits
// of a double.
TEST(MemTableAggregates, RangeSumsOfLargeIntegersAndCurrencyAreExact)
{
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("big"), ftLargeint);
  T.FieldDefs()->Add(S("money"), ftCurrency);
  T.CreateDataSet();
  for (int I = 0; I < 2; ++I) {
    T.Append();
    T.FieldByName(S("big"))->SetValue(Variant(Int64(9007199254740993LL)));
    T.FieldByName(S("money"))->SetValue(Variant(Currency::FromRaw(9007199254740993LL)));   // 900719925474,0993
    T.Post();
  }
  IMemTableEh* Grid = &T;
  TAggrResultArr R;
  Grid->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S("big"), R, {agfSumEh, agfCountEh});
  EXPECT_EQ(R[agfSumEh].VType(), varInt64);
  EXPECT_EQ(R[agfSumEh].AsInt64(), 18014398509481986LL);
  // The currency field takes its value through a double; what it keeps is
  // summed to the last of its four decimals.
  const Int64 Kept = T.MemTableData()->RecordsList()->Rec(0)->Value(1).AsCurrency().Raw();
  Grid->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S("money"), R, {agfSumEh});
  EXPECT_EQ(R[agfSumEh].VType(), varCurrency);
  EXPECT_EQ(R[agfSumEh].AsCurrency().Raw(), 2 * Kept);
}

// An aggregate field gives the value its expression computes over the
// view, kept current as records change, its expression changes or the
// aggregates are switched off.
TEST(MemTableAggregates, AggregateFieldGivesItsValue)
{
  TMemTableEh T(nullptr);
  T.FieldDefs()->Add(S("id"), ftInteger);
  T.FieldDefs()->Add(S("amount"), ftFloat);
  T.CreateDataSet();
  T.Close();
  for (Integer I = 0; I < T.FieldDefs()->Count(); ++I)
    T.FieldDefs()->Items(I)->CreateField(&T)->SetDataSet(&T);
  auto* Total = new TAggregateField(&T);
  Total->SetFieldName(S("total"));
  Total->SetExpression(S("SUM(amount)"));
  Total->SetActive(true);
  Total->SetDataSet(&T);
  T.SetAggregatesActive(true);
  T.Open();
  for (const Variant& A : {Variant(2.5), Variant(Null), Variant(4.0)}) {
    T.Append();
    T.FieldByName(S("amount"))->SetValue(A);
    T.Post();
  }
  ASSERT_NE(Total->Handle(), nullptr);
  EXPECT_EQ(Total->ResultType(), ftFloat);
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 6.5);
  T.First();
  T.Edit();
  T.FieldByName(S("amount"))->SetAsFloat(10);
  T.Post();
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 14.0);
  Total->SetExpression(S("MAX(amount) * 2"));
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 20.0);
  Total->SetActive(false);
  EXPECT_TRUE(Total->IsNull());
  Total->SetActive(true);
  T.SetAggregatesActive(false);
  EXPECT_TRUE(Total->IsNull());
  T.SetAggregatesActive(true);
  EXPECT_DOUBLE_EQ(Total->AsFloat(), 20.0);
}

TEST(MemTableMasterDetail, DetailFollowsTheMasterRecord)
{
  auto Master = NewTable({{Variant(1), Variant(S("Цех")), Null}, {Variant(2), Variant(S("Склад")), Null},
                          {Variant(3), Variant(S("Пусто")), Null}});
  auto Detail = NewTable({{Variant(10), Variant(S("a")), Variant(1.0)},
                          {Variant(11), Variant(S("b")), Variant(2.0)},
                          {Variant(12), Variant(S("c")), Variant(1.0)}});
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  Detail->SetMasterSource(&Source);
  Detail->SetMasterFields(S("id"));
  Detail->SetDetailFields(S("amount"));
  EXPECT_TRUE(Detail->DetailMode());
  EXPECT_EQ(Ids(Detail.get()), (std::vector<int>{10, 12}));
  Master->Next();
  EXPECT_EQ(Ids(Detail.get()), (std::vector<int>{11}));
  Master->Next();
  EXPECT_TRUE(Detail->IsEmpty());
  Master->First();
  EXPECT_EQ(Detail->RecordCount(), 2);
  Detail->SetMasterSource(nullptr);
  EXPECT_FALSE(Detail->DetailMode());
  EXPECT_EQ(Detail->RecordCount(), 3);
}

// An index over the detail field gives the same rows, in the same order,
// as the plain filter: unsorted in list order, sorted by the sort order, and
// after a detail row moves to another master.
TEST(MemTableMasterDetail, IndexOverTheDetailFieldGivesTheSameRows)
{
  auto Master = NewTable({{Variant(1), Variant(S("Цех")), Null}, {Variant(2), Variant(S("Склад")), Null},
                          {Variant(3), Variant(S("Пусто")), Null}});
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto MakeDetail = [&](bool Indexed) {
    auto T = std::make_unique<TMemTableEh>(nullptr);
    T->FieldDefs()->Add(S("id"), ftInteger);
    T->FieldDefs()->Add(S("name"), ftWideString, 30);
    T->FieldDefs()->Add(S("amount"), ftFloat);
    if (Indexed)
      T->IndexDefs()->Add(S("ByAmount"), S("amount"), {});
    T->CreateDataSet();
    for (int Id : {15, 11, 14, 10, 13, 12}) {
      T->Append();
      T->FieldByName(S("id"))->SetAsInteger(Id);
      T->FieldByName(S("amount"))->SetAsFloat(Id % 2 + 1);
      T->Post();
    }
    T->SetMasterSource(&Source);
    T->SetMasterFields(S("id"));
    T->SetDetailFields(S("amount"));
    return T;
  };
  auto Plain = MakeDetail(false);
  auto Indexed = MakeDetail(true);
  auto Both = [&](const std::vector<int>& Expected) {
    EXPECT_EQ(Ids(Plain.get()), Expected);
    EXPECT_EQ(Ids(Indexed.get()), Expected);
  };
  Both({14, 10, 12});
  Master->Next();
  Both({15, 11, 13});
  Master->Next();
  Both({});
  Master->First();
  Plain->SetSortOrder(S("id"));
  Indexed->SetSortOrder(S("id"));
  Both({10, 12, 14});
  for (TMemTableEh* T : {Plain.get(), Indexed.get()}) {
    ASSERT_TRUE(T->Locate(S("id"), 12, TLocateOptions()));
    T->Edit();
    T->FieldByName(S("amount"))->SetAsFloat(2);
    T->Post();
  }
  Both({10, 14});
  Master->Next();
  Both({11, 12, 13, 15});
}

TEST(MemTableStructure, OpeningErrorsAndExternalStorage)
{
  TMemTableEh Empty(nullptr);
  try {
    Empty.Open();
    FAIL() << "opened without structure";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().endsWith(S("MemTable doesn't have data.")));
  }
  EXPECT_FALSE(Empty.Active());
  EXPECT_THROW(Empty.SetExternalMemData(&Empty), Exception);

  auto Owner = NewTable(Sample);
  {
    TMemTableEh Viewer(nullptr);
    Viewer.SetExternalMemData(Owner.get());
    Viewer.Open();
    EXPECT_EQ(Viewer.RecordCount(), 6);
    Viewer.SetRecNo(2);
    Viewer.Edit();
    Viewer.FieldByName(S("name"))->SetAsString(S("Дельта"));
    Viewer.Post();
  }
  Owner->SetRecNo(2);
  EXPECT_EQ(Owner->FieldByName(S("name"))->AsString(), S("Дельта"));
  EXPECT_EQ(Owner->RecordCount(), 6);   // the viewer's end left the records

  Owner->EmptyTable();
  EXPECT_EQ(Owner->RecordCount(), 0);
  EXPECT_EQ(Owner->FieldCount(), 3);
  Owner->DestroyTable();
  EXPECT_THROW(Owner->Open(), EDatabaseError);
}

}  // namespace

// A grid hears of a post while the table is still editing: the rows it
// reads then are the stored ones, also where a sorted view moved the edited
// record away from its old row.
class TPostReader : public TComponent, public IMTEventReceiverEh {
public:
  explicit TPostReader(TMemTableEh* Table) : TComponent(nullptr), FTable(Table) {}
  void MTViewEvent(Integer, TMTViewEventTypeEh, Integer) override
  {
    Seen.clear();
    for (Integer R = 0; R < FTable->InstantReadRowCount(); ++R) {
      FTable->InstantReadEnter(R);
      Seen.push_back(FTable->FieldByName(S("id"))->AsInteger());
      FTable->InstantReadLeave();
    }
  }
  std::vector<int> Seen;

private:
  TMemTableEh* FTable;
};

TEST(MemTableInstantRead, ViewEventsOfAPostReadTheStoredRows)
{
  auto T = NewTable(Sample);
  T->SetSortOrder(S("id"));
  TPostReader Reader(T.get());
  T->RegisterEventReceiver(&Reader);
  // Record 2 moves to the end of the view by its new id.
  T->SetRecNo(2);
  T->Edit();
  T->FieldByName(S("id"))->SetAsInteger(9);
  T->Post();
  EXPECT_EQ(Reader.Seen, (std::vector<int>{1, 3, 4, 5, 6, 9}));
  EXPECT_EQ(Ids(T.get()), (std::vector<int>{1, 3, 4, 5, 6, 9}));
  // A new record placed first by the sort.
  T->Append();
  T->FieldByName(S("id"))->SetAsInteger(0);
  T->Post();
  EXPECT_EQ(Reader.Seen, (std::vector<int>{0, 1, 3, 4, 5, 6, 9}));
  T->UnregisterEventReceiver(&Reader);
}

// A driver serves one table: a table that takes it registers itself as its
// consumer, and the table that had it lets it go.
TEST(MemTableDataDriver, OneDriverServesOneTable)
{
  TDataDriverEh Driver(nullptr);
  IDataDriverConsumerEh* Consumer = &Driver;
  TMemTableEh A(nullptr), B(nullptr);
  A.SetDataDriver(&Driver);
  EXPECT_EQ(Consumer->GetDataDriverConsumer(), &A);
  B.SetDataDriver(&Driver);
  EXPECT_EQ(A.DataDriver(), nullptr);
  EXPECT_EQ(B.DataDriver(), &Driver);
  EXPECT_EQ(Consumer->GetDataDriverConsumer(), &B);
  B.SetDataDriver(nullptr);
  EXPECT_EQ(Consumer->GetDataDriverConsumer(), nullptr);
}
