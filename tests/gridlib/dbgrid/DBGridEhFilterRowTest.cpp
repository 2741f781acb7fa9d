// DBGridEhFilterRowTest.cpp: the filter row under the titles over a query of
// the test server and over a memory table: conditions typed into the filter
// cells filter the rows, literally, beside the application's own filter;
// clearing brings every row back; a text that does not parse changes
// nothing; the value list of a column.
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace {

using namespace dbgrid_test;

void MakeFilterTable()
{
  ExecAll({
    "drop table if exists flt_part",
    "create table flt_part (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), d_made date)",
    "insert into flt_part values (1, 'Болт М8', 12.5, '2026-03-01'), (2, 'Гайка М8', 40, null),"
    " (3, 'Кабель', 3, '2026-01-15'), (4, 'O''Neil', 7, null), (5, '50%', 1.5, null),"
    " (6, 'a_b', 2, null), (7, 'axb', 2, null), (8, 'x]y', null, null)",
  });
}

// The ids of the dataset's records in their order, read from the dataset.
std::vector<Integer> Ids(TDataSet* DS)
{
  std::vector<Integer> R;
  const TBookmark Mark = DS->GetBookmark();
  DS->DisableControls();
  for (DS->First(); !DS->Eof(); DS->Next())
    R.push_back(DS->FieldByName(QStringLiteral("id"))->AsInteger());
  DS->GotoBookmark(Mark);
  DS->EnableControls();
  return R;
}

// The ways a grid stops showing the dataset its filter row filters.
enum class TLeaving { SourceSwitched, SourceEmptied, GridGivenAnotherSource, GridGivenNoSource, GridFreed,
                      AnotherDatasetFiltered };
struct LeavingCase {
  TLeaving How;
  const char* Name;
};
const LeavingCase LeavingCases[] = {
  {TLeaving::SourceSwitched, "the source shows another dataset"},
  {TLeaving::SourceEmptied, "the source shows none"},
  {TLeaving::GridGivenAnotherSource, "the grid takes another source"},
  {TLeaving::GridGivenNoSource, "the grid takes no source"},
  {TLeaving::GridFreed, "the grid freed after the source showed another dataset"},
  {TLeaving::AnotherDatasetFiltered, "the grid filters another dataset"},
};

// The grid's filter row holds Text on its data column Col, applied.
void SetGridCondition(TDBGridEh* Grid, Integer Col, const char* Text)
{
  Grid->StartFilterEdit(Col);
  Grid->FilterEdit()->SetText(QString::fromUtf8(Text));
  gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
}

// Grid, filtering the dataset of Source by "> 20" on column 1, stops
// showing it, open or Closed (its filter kept through a close and an open
// while shown); Other (another dataset with the same rows) stays. Grid is
// null when the way frees it.
void LeaveTheFilteredDataset(TLeaving How, bool Closed, TDBGridEh*& Grid, TDataSource* Source, TDataSet* Other)
{
  if (Closed) {
    TDataSet* Filtered = Source->DataSet();
    Filtered->Close();
    Filtered->Open();
    EXPECT_EQ(Ids(Filtered), std::vector<Integer>{2}) << "reopened while shown";
    Filtered->Close();
  }
  TDataSource* OtherSource = new TDataSource(Grid->Owner());
  OtherSource->SetDataSet(Other);
  switch (How) {
  case TLeaving::SourceSwitched: Source->SetDataSet(Other); break;
  case TLeaving::SourceEmptied: Source->SetDataSet(nullptr); break;
  case TLeaving::GridGivenAnotherSource: Grid->SetDataSource(OtherSource); break;
  case TLeaving::GridGivenNoSource: Grid->SetDataSource(nullptr); break;
  case TLeaving::GridFreed:
    Source->SetDataSet(Other);
    delete std::exchange(Grid, nullptr);
    break;
  case TLeaving::AnotherDatasetFiltered:
    Source->SetDataSet(Other);
    SetGridCondition(Grid, 1, "< 10");
    break;
  }
  Application->ProcessMessages();
}

// After LeaveTheFilteredDataset: Filtered shows every row, Other only the
// rows of a condition the grid laid on it; a grid still there filters
// Filtered again once it shows it and applies its filter, and leaves Other.
void ExpectNoConditionLeftAndFilteringOnReturn(TLeaving How, TDBGridEh* Grid, TDataSource* Source,
                                               TDataSet* Filtered, TDataSet* Other)
{
  Filtered->Open();
  const std::vector<Integer> All{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<Integer> Under10{3, 4, 5, 6, 7};
  EXPECT_EQ(Ids(Filtered), All);
  EXPECT_EQ(Ids(Other), How == TLeaving::AnotherDatasetFiltered ? Under10 : All);
  if (!Grid)
    return;
  Grid->SetDataSource(Source);
  Source->SetDataSet(Filtered);
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Filtered), How == TLeaving::AnotherDatasetFiltered ? Under10 : std::vector<Integer>{2});
  EXPECT_EQ(Ids(Other), All);
  Grid->ClearFilter();
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Filtered), All);
}

// Where the application's own filter stands.
struct TAppFilter {
  String Filter;
  bool Filtered;
  bool operator==(const TAppFilter&) const = default;
};
TAppFilter AppFilterOf(TDataSet* DS) { return {DS->Filter(), DS->Filtered()}; }

// Columns: s_name 0, n_qty 1, group_name 2 (hidden), d_made 3.
class DBGridEhFilterRowTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    MakeFilterTable();
    Exceptions.clear();
    Application->OnException = [this](TObject*, const Exception& E) { Exceptions.push_back(E.Message()); };
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    DBGridFormTest::TearDown();
  }
  void ShowQueryGrid()
  {
    ReadForm(ItemsForm("", "select id, s_name, n_qty, s_name as group_name, d_made from flt_part order by id"));
    Grid->STFilter()->SetVisible(true);
    OpenAndShow();
  }
  // The grid over the query, and another query of the same rows.
  TADOQuery* ShowQueryGridBesideAnother()
  {
    ShowQueryGrid();
    auto* Other = new TADOQuery(Form);
    Other->SetConnection(Db.get());
    Other->SQL()->SetText(Parts->SQL()->Text());
    Other->Open();
    return Other;
  }
  // The user clicks the column's filter cell, types the text over what it
  // holds and presses Enter.
  void TypeCondition(Integer DataCol, const QString& Text)
  {
    const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(DataCol), Grid->TitleRowCount());
    gui_test::Click(Grid, QPoint(R.Left + 5, (R.Top + R.Bottom) / 2));
    Application->ProcessMessages();
    ASSERT_TRUE(Grid->FilterEdit() && Grid->FilterEdit()->Visible()) << "the click edits the filter cell";
    Grid->FilterEdit()->SelectAll();
    gui_test::Key(Grid->FilterEdit(), Qt::Key_Delete);
    gui_test::Type(Grid->FilterEdit(), Text);
    gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Application->ProcessMessages();
  }
  std::vector<String> Exceptions;
};

struct FilterCase {
  Integer Col;
  const char* Typed;
  std::vector<Integer> Expected;
};

// Typed values with ' % _ ] filter literally; % and _ are wildcards only of
// a pattern (~ or a bare text).
const FilterCase TypedCases[] = {
  {0, "= 'O''Neil'", {4}},
  {0, "= '50%'", {5}},
  {0, "= 'a_b'", {6}},
  {0, "~ a_b", {6, 7}},
  {0, "= 'x]y'", {8}},
  {0, "x]y", {8}},
  {0, "болт%", {1}},
  {0, "~ %М8 | = Кабель", {1, 2, 3}},
  {0, "!in('a_b','axb')", {1, 2, 3, 4, 5, 8}},
  {1, ">= 3 AND < 40", {1, 3, 4}},
  {1, "= 1,5", {5}},
  {1, "= 1.5", {5}},
  {1, "in (2,3)", {3, 6, 7}},
  {1, "=Null", {8}},
  {3, "> 01.02.2026", {1}},
  {3, "<>Null", {1, 3}},
};

TEST_F(DBGridEhFilterRowTest, TypedConditionsFilterTheQueryBesideTheApplicationsFilter)
{
  ShowQueryGrid();
  // A dormant filter of the application that would hide every row.
  Parts->SetFilter(QStringLiteral("id > 100"));
  const TAppFilter Before = AppFilterOf(Parts);
  const String Sql = Parts->SQL()->Text();
  for (const FilterCase& C : TypedCases) {
    SCOPED_TRACE(C.Typed);
    TypeCondition(C.Col, S(C.Typed));
    EXPECT_EQ(Ids(Parts), C.Expected);
    EXPECT_EQ(Grid->Columns()->Columns(C.Col)->STFilter()->ExpressionStr(), S(C.Typed));
    EXPECT_TRUE(Exceptions.empty()) << Exceptions.front().toStdString();
    Grid->ClearFilter();
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(AppFilterOf(Parts) == Before);
  }
  EXPECT_EQ(Parts->SQL()->Text(), Sql) << "typed values never reach the statement";
}

// Numbers typed into the filter row keep the rows the server's WHERE keeps:
// NaN equals NaN and stands above every number, wide decimals by their
// exact digits.
TEST_F(DBGridEhFilterRowTest, NumberConditionsKeepTheRowsTheServerKeeps)
{
  ExecAll({"drop table if exists flt_num",
           "create table flt_num (id int4 primary key, s_name varchar(40), n_num numeric(30,10), d_made date)",
           "insert into flt_num values (1, 'a', 'NaN', null), (2, 'b', 12345678901234567890.0000000001, null),"
           " (3, 'c', 12345678901234567890.0000000002, null), (4, 'd', -1, null), (5, 'e', 0, null),"
           " (6, 'f', 'NaN', null), (7, 'g', 2, null)"});
  ReadForm(ItemsForm("", "select id, s_name, n_num as n_qty, s_name as group_name, d_made from flt_num order by id"));
  Grid->STFilter()->SetVisible(true);
  OpenAndShow();
  const std::pair<const char*, const char*> Cases[] = {
    {"> 0", "n_num > 0"},
    {"< 0", "n_num < 0"},
    {"<> 2", "n_num <> 2"},
    {">= 12345678901234567890.0000000002", "n_num >= 12345678901234567890.0000000002"},
    {"= 12345678901234567890,0000000001", "n_num = 12345678901234567890.0000000001"},
    {"< 12345678901234567890.0000000002", "n_num < 12345678901234567890.0000000002"},
  };
  for (const auto& [Typed, Where] : Cases) {
    SCOPED_TRACE(Typed);
    std::vector<Integer> Server;
    for (const QString& Id : QString::fromStdString(testsupport::OdbcSession()
                                                       .Scalar(std::string("select string_agg(id::text, ' ' order by id)"
                                                                           " from flt_num where ") + Where)
                                                       .value_or(""))
                               .split(u' ', Qt::SkipEmptyParts))
      Server.push_back(Id.toInt());
    TypeCondition(1, S(Typed));
    EXPECT_EQ(Ids(Parts), Server);
    EXPECT_TRUE(Exceptions.empty()) << Exceptions.front().toStdString();
    Grid->ClearFilter();
    Grid->ApplyFilter();
  }
}

TEST_F(DBGridEhFilterRowTest, ColumnsCombineAndClearingRestoresExactlyTheApplicationsFilter)
{
  ShowQueryGrid();
  // The application filters itself, with its own record handler too.
  int HandlerCalls = 0;
  Parts->SetOnFilterRecord([&](TDataSet* DS, bool& Accept) {
    ++HandlerCalls;
    Accept = DS->FieldByName(QStringLiteral("id"))->AsInteger() != 3;
  });
  Parts->SetFilter(QStringLiteral("id < 8"));
  Parts->SetFilteredValue(true);
  const TAppFilter Before = AppFilterOf(Parts);
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 4, 5, 6, 7}));

  TypeCondition(0, S("~ %М8"));
  TypeCondition(1, S("> 20"));
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{2}));
  EXPECT_TRUE(AppFilterOf(Parts) == Before);

  // The application swaps its handler while the grid filters: the grid
  // never puts the old one back.
  Parts->SetOnFilterRecord([](TDataSet*, bool& Accept) { Accept = true; });
  Grid->ClearFilter();
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{2})) << "cleared conditions filter until applied";
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(AppFilterOf(Parts) == Before);
  EXPECT_GT(HandlerCalls, 0);

  // The query read again keeps the grid's condition in force.
  TypeCondition(1, S("< 5"));
  Parts->Requery();
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{3, 5, 6, 7}));
}

// A grid freed while its filter row stands gives the query its rows back;
// an event of the query that raises then is told, and the program and the
// query go on.
TEST_F(DBGridEhFilterRowTest, FreedWhileFilteringGivesTheRowsBackEvenIfTheQueryRaises)
{
  ShowQueryGrid();
  TypeCondition(1, S("> 20"));
  ASSERT_EQ(Ids(Parts), (std::vector<Integer>{2}));
  Parts->AfterScroll = [](TDataSet*) { throw Exception(QStringLiteral("запрос занят")); };
  delete Grid;
  Grid = nullptr;
  Parts->AfterScroll = nullptr;
  EXPECT_EQ(Exceptions, std::vector<String>{QStringLiteral("запрос занят")});
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// A query the grid no longer shows keeps none of the filter row's
// conditions, however the grid left it, open or closed (the rows stayed
// hidden, out of any grid's sight), and the grid filters it again once back.
TEST_F(DBGridEhFilterRowTest, AQueryTheGridNoLongerShowsKeepsNoneOfItsConditions)
{
  for (const bool Closed : {false, true})
  for (const LeavingCase& C : LeavingCases) {
    SCOPED_TRACE(testing::Message() << C.Name << (Closed ? ", closed" : ", open"));
    TADOQuery* Other = ShowQueryGridBesideAnother();
    TDataSource* Source = Grid->DataSource();
    SetGridCondition(Grid, 1, "> 20");
    ASSERT_EQ(Ids(Parts), std::vector<Integer>{2});
    LeaveTheFilteredDataset(C.How, Closed, Grid, Source, Other);
    ExpectNoConditionLeftAndFilteringOnReturn(C.How, Grid, Source, Parts, Other);
    EXPECT_TRUE(Exceptions.empty()) << Exceptions.front().toStdString();
    delete std::exchange(Form, nullptr);
    Grid = nullptr;
  }
}

// A grid leaving the query while a record typed into it cannot be posted
// takes its conditions and its search along all the same (the query kept the filter of a
// grid gone: rows hidden from every grid, and calls into the freed grid);
// the refusal is told, the record stays as typed, and once it is posted
// every row shows, as it does once it is cancelled.
TEST_F(DBGridEhFilterRowTest, AGridLeavingWhileARecordCannotBePostedTakesItsConditionsAlong)
{
  for (const bool Posted : {true, false})
  for (const LeavingCase& C : LeavingCases) {
    SCOPED_TRACE(testing::Message() << C.Name << (Posted ? ", posted" : ", cancelled"));
    TADOQuery* Other = ShowQueryGridBesideAnother();
    // Another grid on the query totals what it shows.
    auto* Watcher = new TDBGridEh(Form);
    Watcher->SetParent(Form);
    auto* WatcherSource = new TDataSource(Form);
    WatcherSource->SetDataSet(Parts);
    Watcher->SetDataSource(WatcherSource);
    Watcher->SetFooterRowCount(1);
    Watcher->SumList()->SetActive(true);
    TColumnEh* Qty = Watcher->Columns()->Add();
    Qty->SetFieldName(S("n_qty"));
    Qty->Footer()->SetValueType(fvtSum);
    SetGridCondition(Grid, 1, "> 20");
    // The search panel's filter beside the filter row's.
    Grid->SearchPanel()->SetEnabled(true);
    Grid->SearchPanel()->SetSearchingText(S("Гайка"));
    Grid->SearchPanel()->ApplySearchFilter();
    ASSERT_EQ(Ids(Parts), std::vector<Integer>{2});
    ASSERT_EQ(Qty->Footer()->SumValue().AsDouble(), 40);
    Parts->Edit();
    Parts->FieldByName(S("s_name"))->SetAsString(S("Гайка М10"));
    Parts->BeforePost = [](TDataSet*) { throw Exception(S("запись не принята")); };
    Exceptions.clear();
    try {
      LeaveTheFilteredDataset(C.How, false, Grid, Grid->DataSource(), Other);
    } catch (const Exception& E) {
      Exceptions.push_back(E.Message());
    }
    EXPECT_FALSE(Parts->HasExtraRecordFilter());
    EXPECT_EQ(Exceptions, std::vector<String>{S("запись не принята")});
    EXPECT_EQ(Parts->State(), dsEdit);
    EXPECT_EQ(Parts->FieldByName(S("s_name"))->AsString(), S("Гайка М10"));
    Parts->BeforePost = nullptr;
    if (Posted)
      Parts->Post();
    else
      Parts->Cancel();
    EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Qty->Footer()->SumValue().AsDouble(), 68);
    if (Posted)
      EXPECT_EQ(testsupport::OdbcSession().Scalar("select s_name from flt_part where id = 2"), "Гайка М10");
    delete std::exchange(Form, nullptr);
    Grid = nullptr;
  }
}

// Two grids on one source: as the source leaves the query, each takes its
// conditions along though the first to let go met a record that cannot be
// posted (the second was never told, and its filter stayed).
TEST_F(DBGridEhFilterRowTest, EveryGridOnTheSourceTakesItsConditionsAlong)
{
  for (const bool Emptied : {false, true}) {
    SCOPED_TRACE(Emptied ? "the source shows none" : "the source shows another dataset");
    TADOQuery* Other = ShowQueryGridBesideAnother();
    auto* Second = new TDBGridEh(Form);
    Second->SetParent(Form);
    Second->SetDataSource(Grid->DataSource());
    Second->STFilter()->SetVisible(true);
    Second->SetBounds(0, 300, 400, 200);
    Application->ProcessMessages();
    SetGridCondition(Grid, 1, "> 20");
    Second->Columns()->Columns(2)->STFilter()->SetExpressionStr(S("> 3"));
    Second->ApplyFilter();
    ASSERT_EQ(Ids(Parts), std::vector<Integer>{2});
    ASSERT_TRUE(Parts->HasExtraRecordFilter(Second));
    Parts->Edit();
    Parts->FieldByName(S("s_name"))->SetAsString(S("Гайка М10"));
    Parts->BeforePost = [](TDataSet*) { throw Exception(S("запись не принята")); };
    Exceptions.clear();
    try {
      Grid->DataSource()->SetDataSet(Emptied ? nullptr : Other);
    } catch (const Exception& E) {
      Exceptions.push_back(E.Message());
    }
    EXPECT_FALSE(Parts->HasExtraRecordFilter());
    EXPECT_EQ(Exceptions, std::vector<String>{S("запись не принята")});
    Parts->BeforePost = nullptr;
    Parts->Cancel();
    EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    delete std::exchange(Form, nullptr);
    Grid = nullptr;
  }
}

TEST_F(DBGridEhFilterRowTest, AnUnparsableTextLeavesTheConditionInForce)
{
  ShowQueryGrid();
  TypeCondition(1, S(">= 3 AND < 40"));
  ASSERT_EQ(Ids(Parts), (std::vector<Integer>{1, 3, 4}));
  const char* Bad[] = {"= 5 AND", "= abc", "= 'abc", "in 1"};
  for (const char* B : Bad) {
    SCOPED_TRACE(B);
    Exceptions.clear();
    TypeCondition(1, S(B));
    ASSERT_EQ(Exceptions.size(), 1u) << "the error is shown";
    EXPECT_EQ(Ids(Parts), (std::vector<Integer>{1, 3, 4}));
    const TSTFilterExpressionEh E = Grid->Columns()->Columns(1)->STFilter()->Expression();
    EXPECT_EQ(E.Operator1, foGreaterOrEqual);
    EXPECT_EQ(Grid->Columns()->Columns(1)->STFilter()->ExpressionStr(), S(">= 3 AND < 40"));
  }
  // Esc brings the condition in force back into the cell.
  gui_test::Key(Grid->FilterEdit(), Qt::Key_Escape);
  EXPECT_EQ(Grid->FilterEdit()->Text(), S(">= 3 AND < 40"));
}

TEST_F(DBGridEhFilterRowTest, UpAtTheTopEntersTheFilterRowAndDownLeavesIt)
{
  ShowQueryGrid();
  Grid->SetFocus();
  Application->ProcessMessages();
  Parts->First();
  gui_test::Key(Grid, Qt::Key_Up);
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->FilterEditMode());
  ASSERT_TRUE(Grid->FilterEdit()->Visible());
  gui_test::Type(Grid->FilterEdit(), S("~ %М8"));
  gui_test::Key(Grid->FilterEdit(), Qt::Key_Down);
  Application->ProcessMessages();
  EXPECT_FALSE(Grid->FilterEditMode());
  EXPECT_FALSE(Grid->FilterEdit()->Visible());
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("~ %М8")) << "leaving keeps the text";
  EXPECT_EQ(Parts->RecNo(), 1);
}

TEST_F(DBGridEhFilterRowTest, KeysStepBetweenTheFilterCellsKeepingWhatWasTyped)
{
  ShowQueryGrid();
  Grid->SetFocus();
  Grid->StartFilterEdit(0);
  Application->ProcessMessages();
  gui_test::Type(Grid->FilterEdit(), S("~ a%"));
  // The hidden third column has no filter cell: the walk passes it.
  struct Step {
    int Key;
    Qt::KeyboardModifiers Mods;
    Integer FilterCol;
  };
  const Step Steps[] = {
    {Qt::Key_Tab, Qt::NoModifier, 1},     {Qt::Key_Backtab, Qt::ShiftModifier, 0},
    {Qt::Key_End, Qt::ControlModifier, 3}, {Qt::Key_Right, Qt::NoModifier, 0},
    {Qt::Key_Home, Qt::NoModifier, 0},    {Qt::Key_Left, Qt::NoModifier, 3},
    {Qt::Key_Home, Qt::ControlModifier, 0},
    {Qt::Key_F2, Qt::NoModifier, 0},      {Qt::Key_Right, Qt::NoModifier, 1},
  };
  for (const Step& St : Steps) {
    SCOPED_TRACE(St.Key);
    gui_test::Key(Grid->FilterEdit(), St.Key, St.Mods);
    Application->ProcessMessages();
    EXPECT_EQ(Grid->FilterCol(), St.FilterCol);
    EXPECT_TRUE(Grid->FilterEdit()->Visible());
  }
  EXPECT_EQ(Grid->Columns()->Columns(0)->STFilter()->ExpressionStr(), S("~ a%"));
}

TEST_F(DBGridEhFilterRowTest, TheValueListHoldsCommandsAndTheDistinctValuesOfTheOtherFilters)
{
  ShowQueryGrid();
  TypeCondition(1, S("<= 3"));
  auto Items = std::make_unique<TStringList>();
  Grid->FillSTFilterListValues(Grid->Columns()->Columns(0), Items.get());
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  QStringList Texts;
  for (Integer I = 0; I < Items->Count(); ++I)
    Texts << Items->Strings(I);
  const QStringList Expected = {L->STFilterListItem_ClearFilter(), L->STFilterListItem_ApplyFilter(),
                                L->STFilterListItem_CustomFilter(), L->STFilterListItem_All(),
                                L->STFilterListItem_NotEmpties(),   L->STFilterListItem_Empties(),
                                S("50%"), S("Кабель"), S("a_b"), S("axb")};
  EXPECT_EQ(Texts, Expected);
  // Checking two values makes them the column's condition.
  std::vector<bool> Checks(std::size_t(Items->Count()), false);
  Checks[6] = Checks[7] = true;
  TSTColumnFilterEh* F = Grid->Columns()->Columns(0)->STFilter();
  F->SetExpressionFromCheckedValues(Items.get(), Checks);
  EXPECT_EQ(F->ExpressionStr(), S("in ('50%','Кабель')"));
  std::vector<bool> Back;
  F->GetListValuesCheckingState(Items.get(), Back);
  EXPECT_EQ(Back, Checks);
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Parts), (std::vector<Integer>{3, 5}));
}

// A center that offers no "(Пустые)" and lists the values in reverse.
class TReversingCenter : public TDBGridEhCenter {
public:
  void DefaultFillSTFilterListCommandValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items) override
  {
    StandardFillSTFilterListCommandValues(Grid, Column, Items, false, true);
  }
  void StandardFillSTFilterListDataValues(TCustomDBGridEh* Grid, TColumnEh* Column, TStrings* Items) override
  {
    auto Values = std::make_unique<TStringList>();
    TDBGridEhCenter::StandardFillSTFilterListDataValues(Grid, Column, Values.get());
    for (Integer I = Values->Count() - 1; I >= 0; --I)
      Items->AddObject(Values->Strings(I), Values->Objects(I));
  }
};

QStringList TextsOf(TStrings* Items)
{
  QStringList Texts;
  for (Integer I = 0; I < Items->Count(); ++I)
    Texts << Items->Strings(I);
  return Texts;
}

// A column's value list is the server's DISTINCT ... ORDER BY of the
// column: each exact text once (case and ё variants apart), in the
// database's collation; numbers by value, NaN above every number.
TEST_F(DBGridEhFilterRowTest, TheValueListIsTheServersDistinctOrderedValues)
{
  ExecAll({"drop table if exists flt_vals",
           "create table flt_vals (id int4 primary key, s_name varchar(40), n_qty float8, d_made date)",
           "insert into flt_vals values (1, 'Болт', 10, null), (2, 'болт', 9, null), (3, 'Болт', 'NaN', null),"
           " (4, 'Ёж', -0.5, null), (5, 'ёж', 'NaN', null), (6, 'еж', 2.5, null), (7, 'Ёж', 10, null),"
           " (8, 'Apple', 100, null), (9, 'apple', '-Infinity', null), (10, 'Apple', 9, null),"
           " (11, 'ель', 0, null), (12, 'Еж', '-0', null), (13, 'ЕЖ', 'Infinity', null)"});
  ReadForm(ItemsForm("", "select id, s_name, n_qty, s_name as group_name, d_made from flt_vals order by id"));
  Grid->STFilter()->SetVisible(true);
  OpenAndShow();
  const auto Server = [](const std::string& Column) {
    return QString::fromStdString(
             testsupport::OdbcSession()
               .Scalar("select string_agg(v::text, '|' order by n) from (select v, row_number() over () n from"
                       " (select distinct " + Column + " v from flt_vals order by 1) q) r")
               .value_or(""))
      .split(u'|');
  };
  TDBGridEhCenter Center;
  auto Items = std::make_unique<TStringList>();
  Center.StandardFillSTFilterListDataValues(Grid, Grid->Columns()->Columns(0), Items.get());
  EXPECT_EQ(TextsOf(Items.get()), Server("s_name"));
  EXPECT_EQ(TextsOf(Items.get()), (QStringList{S("болт"), S("Болт"), S("еж"), S("Еж"), S("ЕЖ"), S("ёж"), S("Ёж"),
                                               S("ель"), S("apple"), S("Apple")}));
  // The numbers: the order of the values the server gives, one each.
  Items->Clear();
  Center.StandardFillSTFilterListDataValues(Grid, Grid->Columns()->Columns(1), Items.get());
  const QStringList ServerValues = Server("n_qty");
  ASSERT_EQ(Items->Count(), ServerValues.size()) << TextsOf(Items.get()).join(u'|').toStdString();
  for (Integer I = 0; I < Items->Count(); ++I) {
    SCOPED_TRACE(ServerValues[I].toStdString());
    bool Ok = false;
    const double Shown = QString(Items->Strings(I)).replace(u',', u'.').remove(u' ').remove(QChar(0xA0)).toDouble(&Ok);
    const double Expected = ServerValues[I].toDouble();
    if (std::isnan(Expected))
      EXPECT_TRUE(std::isnan(Shown) || Items->Strings(I).contains(u"NaN")) << Items->Strings(I).toStdString();
    else if (std::isinf(Expected))
      EXPECT_TRUE(std::isinf(Shown) || Items->Strings(I).contains(u"Inf") || Items->Strings(I).contains(u"∞"))
        << Items->Strings(I).toStdString();
    else
      EXPECT_EQ(Shown, Expected) << Items->Strings(I).toStdString();
  }
}

// Null in the value list stands where the server's ORDER BY puts it (last),
// as «(пусто)» apart from the empty text; values that display alike show all
// they hold; each item, checked, keeps the rows the server's equality (or
// IS NULL) keeps.
TEST_F(DBGridEhFilterRowTest, TheValueListShowsNullAsTheServerOrdersItAndTellsAlikeValuesApart)
{
  ExecAll({"drop table if exists flt_nulls",
           "create table flt_nulls (id int4 primary key, s_name varchar(40), n_qty float8, d_made date)",
           "insert into flt_nulls values (1, 'Болт', 1, null), (2, null, 1.0000000000000002, null), (3, '', null, null),"
           " (4, 'Шайба', 10, null), (5, ' Болт', 0, null), (6, null, 1, null), (7, '', 1.0000000000000002, null)"});
  ReadForm(ItemsForm("", "select id, s_name, n_qty, s_name as group_name, d_made from flt_nulls order by id"));
  Grid->STFilter()->SetVisible(true);
  OpenAndShow();
  TDataSet* DS = Grid->DataSource()->DataSet();
  struct TColumnCase {
    Integer Column;
    const char* Name;
    QStringList Shown;
  };
  const TColumnCase Cases[] = {
    {0, "s_name", {S(""), S(" Болт"), S("Болт"), S("Шайба"), S("(пусто)")}},
    {1, "n_qty", {S("0"), S("1"), S("1,0000000000000002"), S("10"), S("(пусто)")}},
  };
  for (const TColumnCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Column = C.Name;
    const QString Server = QString::fromStdString(
      testsupport::OdbcSession()
        .Scalar("select string_agg(coalesce(v::text, '(пусто)'), '|' order by n) from (select v, row_number() over () n"
                " from (select distinct " + Column + " v from flt_nulls order by 1) q) r")
        .value_or(""));
    TDBGridEhCenter Center;
    auto Items = std::make_unique<TStringList>();
    Center.StandardFillSTFilterListDataValues(Grid, Grid->Columns()->Columns(C.Column), Items.get());
    ASSERT_EQ(TextsOf(Items.get()), C.Shown);
    EXPECT_EQ(TextsOf(Items.get()).join(u'|').replace(u',', u'.'), Server);
    TSTColumnFilterEh* F = Grid->Columns()->Columns(C.Column)->STFilter();
    for (Integer I = 0; I < Items->Count(); ++I) {
      SCOPED_TRACE(Items->Strings(I).toStdString());
      std::vector<bool> Checks(std::size_t(Items->Count()), false);
      Checks[std::size_t(I)] = true;
      F->SetExpressionFromCheckedValues(Items.get(), Checks);
      std::vector<bool> Back;
      F->GetListValuesCheckingState(Items.get(), Back);
      EXPECT_EQ(Back, Checks);
      Grid->ApplyFilter();
      const std::string Where = I + 1 == Items->Count()
                                  ? Column + " is null"
                                  : Column + " = (select v from (select distinct " + Column + " v from flt_nulls"
                                      " order by 1 offset " + std::to_string(I) + " limit 1) q)";
      std::vector<Integer> Server;
      for (const QString& Id :
           QString::fromStdString(testsupport::OdbcSession()
                                    .Scalar("select coalesce(string_agg(id::text, ',' order by id), '') from flt_nulls"
                                            " where " + Where)
                                    .value_or(""))
             .split(u',', Qt::SkipEmptyParts))
        Server.push_back(Id.toInt());
      EXPECT_EQ(Ids(DS), Server);
    }
    F->SetExpressionStr(QString());
    Grid->ApplyFilter();
  }
}

// The filter list is the grid's handler's, else the column's, else the
// center's handler's; without them the center's defaults fill it, so a
// center of the application's changes the list of every grid.
TEST_F(DBGridEhFilterRowTest, FilterListsComeFromTheHandlersInTurnAndThenTheCenter)
{
  ShowQueryGrid();
  TypeCondition(1, S("<= 3"));
  TColumnEh* Name = Grid->Columns()->Columns(0);
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  const QStringList Commands = {L->STFilterListItem_ClearFilter(), L->STFilterListItem_ApplyFilter(),
                                L->STFilterListItem_CustomFilter(), L->STFilterListItem_All(),
                                L->STFilterListItem_NotEmpties()};
  const auto ListOf = [&] {
    auto Items = std::make_unique<TStringList>();
    Grid->FillSTFilterListValues(Name, Items.get());
    return TextsOf(Items.get());
  };

  TReversingCenter Center;
  Grid->SetCenter(&Center);
  ScopeExit Detach([&] { Grid->SetCenter(GetSharedDBGridEhCenter()); });
  const QStringList Reversed = Commands + QStringList{S("axb"), S("a_b"), S("Кабель"), S("50%")};
  EXPECT_EQ(ListOf(), Reversed);

  std::vector<std::string> Asked;
  const auto Handler = [&Asked](const char* Who, bool Take) {
    return [&Asked, Who, Take](auto*, TColumnEh*, TStrings* Items, bool& Processed) {
      Asked.push_back(Who);
      if (Take)
        Items->Add(QString::fromLatin1(Who));
      Processed = Take;
    };
  };
  Grid->OnFillSTFilterListValues = Handler("grid", false);
  Name->OnFillSTFilterListValues = Handler("column", false);
  Center.OnFillSTFilterListValues = Handler("center", true);
  EXPECT_EQ(ListOf(), QStringList{S("center")});
  EXPECT_EQ(Asked, (std::vector<std::string>{"grid", "column", "center"}));
  Asked.clear();
  Name->OnFillSTFilterListValues = Handler("column", true);
  EXPECT_EQ(ListOf(), QStringList{S("column")});
  EXPECT_EQ(Asked, (std::vector<std::string>{"grid", "column"}));

  // The center's forwarder gives the grid's own default, which asks the
  // center again for its parts.
  auto Items = std::make_unique<TStringList>();
  Center.DefaultFillSTFilterListValues(Grid, Name, Items.get());
  EXPECT_EQ(TextsOf(Items.get()), Reversed);

  // Without a center the grid's standard list, the empties included.
  Grid->OnFillSTFilterListValues = nullptr;
  Name->OnFillSTFilterListValues = nullptr;
  Grid->SetCenter(nullptr);
  const QStringList Standard =
      Commands + QStringList{L->STFilterListItem_Empties(), S("50%"), S("Кабель"), S("a_b"), S("axb")};
  EXPECT_EQ(ListOf(), Standard);
}

// A sort marker on a query's title orders its rows: no marker shows an
// order the data does not follow.
TEST_F(DBGridEhFilterRowTest, SortMarkersOrderTheQuery)
{
  ShowQueryGrid();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  Grid->ColumnDefValues()->Title()->SetTitleButton(true);
  ASSERT_TRUE(Grid->CanSortData());
  const TRect R = Grid->CalcCellRect(Grid->DataColToGridCol(1), 0);
  gui_test::Click(Grid, QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  Application->ProcessMessages();
  ASSERT_NE(Grid->Columns()->Columns(1)->Title()->SortMarker(), smNoneEh);
  const bool Down = Grid->Columns()->Columns(1)->Title()->SortMarker() == smDownEh;
  EXPECT_EQ(Parts->Sort(), Down ? S("n_qty DESC") : S("n_qty"));
  TypeCondition(1, S("< 10"));
  EXPECT_EQ(Ids(Parts), Down ? (std::vector<Integer>{4, 3, 6, 7, 5}) : (std::vector<Integer>{5, 6, 7, 3, 4}));
}

// --- Memory table.

// The filter cells' drop-down buttons stay faint until the mouse comes to
// them; with the back drawn only when hot, a button away from the mouse is
// a bare arrow.
TEST_F(DBGridEhFilterRowTest, FilterCellButtonsDrawFaintUntilTheMouseIsOverThem)
{
  ShowQueryGrid();
  const Integer GridCol = Grid->DataColToGridCol(0);
  const TRect Cell = Grid->CalcCellRect(GridCol, Grid->TitleRowCount());
  const Integer W = Grid->InplaceEditorButtonWidth();
  ASSERT_GT(W, 4);
  const TRect Button(Cell.Right - W, Cell.Top, Cell.Right, Cell.Bottom);
  // How much the button's place differs from the cell's own background.
  auto Ink = [&](const QImage& Image) {
    const QRgb Back = Image.pixel(Cell.Left + 3, Cell.Bottom - 2);
    Integer N = 0;
    for (Integer Y = Button.Top; Y < Button.Bottom; ++Y)
      for (Integer X = Button.Left; X < Button.Right; ++X) {
        const QRgb P = Image.pixel(X, Y);
        N += std::abs(qRed(P) - qRed(Back)) + std::abs(qGreen(P) - qGreen(Back)) + std::abs(qBlue(P) - qBlue(Back));
      }
    return N;
  };
  auto MoveTo = [&](TPoint P) {
    SendGridMouse(Grid, QEvent::MouseMove, P, Qt::NoButton, Qt::NoButton);
    Application->ProcessMessages();
  };
  MoveTo(TPoint(Cell.Left + 3, Grid->ClientHeight() - 5));
  const QImage Faint = Snapshot();
  MoveTo(TPoint(Button.Left + W / 2, (Button.Top + Button.Bottom) / 2));
  const QImage Hot = Snapshot();
  gui_test::SaveImage(Faint, QStringLiteral("filter_cell_button_faint.png"));
  gui_test::SaveImage(Hot, QStringLiteral("filter_cell_button_hot.png"));
  EXPECT_GT(Ink(Faint), 0) << "drawn faintly";
  EXPECT_GT(Ink(Hot), Ink(Faint) * 2) << "the mouse over the button draws it in full";

  Grid->STFilter()->SetFilterButtonDrawBackTime(edbtWhenHotEh);
  MoveTo(TPoint(Cell.Left + 3, Grid->ClientHeight() - 5));
  const QImage Bare = Snapshot();
  MoveTo(TPoint(Button.Left + W / 2, (Button.Top + Button.Bottom) / 2));
  const QImage BackWhenHot = Snapshot();
  EXPECT_GT(Ink(Bare), 0) << "the arrow shows without its back";
  EXPECT_GT(Ink(BackWhenHot), Ink(Bare)) << "the back comes with the mouse";
  EXPECT_TRUE(Grid->STFilter()->FilterButtonDrawBackTimeStored());
}

// The filter cells' button follows the filter row's own height as the row
// is laid out: as high as a short row, the standard height in a tall one.
TEST_F(DBGridEhFilterRowTest, FilterCellButtonHeightFollowsTheFilterRow)
{
  ShowQueryGrid();
  TSTDBGridEhFilter* F = Grid->STFilter();
  const Integer W = Grid->InplaceEditorButtonWidth();
  const Integer Size = F->Font()->Size();
  struct TCase {
    const char* Name;
    Integer FontSize, RowLines, RowHeight;
  };
  for (const TCase& C : {TCase{"grid's font", Size, 0, 0}, TCase{"three times the font", Size * 3, 0, 0},
                         TCase{"two lines", Size, 2, 0}, TCase{"a short row", Size, 1, -6}}) {
    SCOPED_TRACE(C.Name);
    F->Font()->SetSize(C.FontSize);
    F->SetRowLines(C.RowLines);
    F->SetRowHeight(C.RowHeight);
    Application->ProcessMessages();
    const Integer Row = F->RowFullRowHeight();
    const Integer Laid = Grid->RowHeights(Grid->TitleRowCount());   // the row and its line
    EXPECT_TRUE(Laid == Row || Laid == Row + 1) << Laid << " for " << Row;
    EXPECT_EQ(F->InplaceEditorButtonHeight(), Row > (W * 3 + 1) / 2 ? EditButtonHeightForWidthEh(W, Grid->Flat()) : Row);
  }
}

class DBGridEhFilterRowMemTableTest : public DBGridFormTest {
protected:
  void TearDown() override
  {
    if (Source)
      Source->SetDataSet(nullptr);
    Table.reset();
    DBGridFormTest::TearDown();
    Source.reset();
  }
  void MakeTable() { Table = NewPartsTable(); }
  static std::unique_ptr<TMemTableEh> NewPartsTable()
  {
    auto Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("n_qty"), ftFloat);
    Table->CreateDataSet();
    const char* Names[] = {"Болт М8", "Гайка М8", "Кабель", "O'Neil", "50%", "a_b", "axb", "x]y"};
    const double Qty[] = {12.5, 40, 3, 7, 1.5, 2, 2, -1};
    for (Integer I = 0; I < 8; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I + 1);
      Table->FieldByName(S("s_name"))->SetAsString(S(Names[I]));
      if (Qty[I] >= 0)
        Table->FieldByName(S("n_qty"))->SetAsFloat(Qty[I]);
      Table->Post();
    }
    Table->First();
    return Table;
  }
  void ShowGrid()
  {
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 420, 320);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 400, 300);
    for (const char* F : {"s_name", "n_qty", "id"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(120);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source.get());
    Grid->STFilter()->SetVisible(true);
    Form->Show();
    Application->ProcessMessages();
  }
  // A list of the table's names by id, for the lookups of the columns.
  void FillNames(TMemTableEh& Names)
  {
    Names.FieldDefs()->Add(S("id"), ftInteger);
    Names.FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Names.CreateDataSet();
    for (Integer I = 1; I <= 8; ++I) {
      Table->SetRecNo(I);
      Names.Append();
      Names.FieldByName(S("id"))->SetAsInteger(I);
      Names.FieldByName(S("s_name"))->SetAsString(Table->FieldByName(S("s_name"))->AsString());
      Names.Post();
    }
  }
  void SetCondition(Integer Col, const char* Text)
  {
    Grid->StartFilterEdit(Col);
    Grid->FilterEdit()->SetText(S(Text));
    gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Application->ProcessMessages();
  }
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
};

TEST_F(DBGridEhFilterRowMemTableTest, TypedConditionsFilterTheTableAndClearingRestoresIt)
{
  MakeTable();
  ShowGrid();
  Table->SetFilter(QStringLiteral("id > 100"));
  const TAppFilter Before = AppFilterOf(Table.get());
  for (const FilterCase& C : TypedCases) {
    if (C.Col == 3)
      continue;   // no date column here
    SCOPED_TRACE(C.Typed);
    SetCondition(C.Col, C.Typed);
    EXPECT_EQ(Ids(Table.get()), C.Expected);
    Grid->ClearFilter();
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(AppFilterOf(Table.get()) == Before);
  }
  // The table's own filter and the grid's condition hold together.
  SetCondition(1, ">= 7");
  EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 4}));
  Table->SetFilter(QStringLiteral("id <> 2"));
  Table->SetFilteredValue(true);
  EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 4}));
  Grid->ClearFilter();
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 3, 4, 5, 6, 7, 8}));
}

// The same for a memory table: a table the grid no longer shows keeps none
// of the filter row's conditions (a table read by need through a driver
// showed 3 rows of the server's 30 after its grid had moved on; a table
// closed when the grid left it kept them for whoever opened it next).
TEST_F(DBGridEhFilterRowMemTableTest, ATableTheGridNoLongerShowsKeepsNoneOfItsConditions)
{
  for (const bool Closed : {false, true})
  for (const LeavingCase& C : LeavingCases) {
    SCOPED_TRACE(testing::Message() << C.Name << (Closed ? ", closed" : ", open"));
    MakeTable();
    const std::unique_ptr<TMemTableEh> Other = NewPartsTable();
    ShowGrid();
    SetGridCondition(Grid, 1, "> 20");
    ASSERT_EQ(Ids(Table.get()), std::vector<Integer>{2});
    LeaveTheFilteredDataset(C.How, Closed, Grid, Source.get(), Other.get());
    ExpectNoConditionLeftAndFilteringOnReturn(C.How, Grid, Source.get(), Table.get(), Other.get());
    Source->SetDataSet(nullptr);
    delete std::exchange(Form, nullptr);
    Grid = nullptr;
    Table.reset();
  }
}

// The same for a memory table: the grid's conditions go with it while the
// record typed into cannot be posted, and every row shows once it is posted
// or cancelled.
TEST_F(DBGridEhFilterRowMemTableTest, AGridLeavingWhileARecordCannotBePostedTakesItsConditionsAlong)
{
  std::vector<String> Told;
  Application->OnException = [&](TObject*, const Exception& E) { Told.push_back(E.Message()); };
  ScopeExit Untell([] { Application->OnException = nullptr; });
  for (const bool Posted : {true, false})
  for (const LeavingCase& C : LeavingCases) {
    SCOPED_TRACE(testing::Message() << C.Name << (Posted ? ", posted" : ", cancelled"));
    MakeTable();
    const std::unique_ptr<TMemTableEh> Other = NewPartsTable();
    ShowGrid();
    SetGridCondition(Grid, 1, "> 20");
    ASSERT_EQ(Ids(Table.get()), std::vector<Integer>{2});
    Table->Edit();
    Table->FieldByName(S("s_name"))->SetAsString(S("Гайка М10"));
    Table->BeforePost = [](TDataSet*) { throw Exception(S("запись не принята")); };
    Told.clear();
    try {
      LeaveTheFilteredDataset(C.How, false, Grid, Source.get(), Other.get());
    } catch (const Exception& E) {
      Told.push_back(E.Message());
    }
    EXPECT_EQ(Table->ExtraFilters()->ActiveFilterCount(), 0);
    EXPECT_EQ(Told, std::vector<String>{S("запись не принята")});
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName(S("s_name"))->AsString(), S("Гайка М10"));
    Table->BeforePost = nullptr;
    if (Posted)
      Table->Post();
    else
      Table->Cancel();
    EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    Table->SetRecNo(2);
    EXPECT_EQ(Table->FieldByName(S("s_name"))->AsString(), S(Posted ? "Гайка М10" : "Гайка М8"));
    Source->SetDataSet(nullptr);
    delete std::exchange(Form, nullptr);
    Grid = nullptr;
    Table.reset();
  }
}

// The filter editor sits on its own cell whatever scrolls the columns
// sideways: the grid's left column set, a scroll-bar step, the wheel while
// the editor is open; scrolled out of sight it hides and comes back with its
// cell; what is typed still filters its own column.
TEST_F(DBGridEhFilterRowMemTableTest, FilterEditorFollowsItsCellThroughSidewaysScrolls)
{
  MakeTable();
  ShowGrid();
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
    Grid->Columns()->Columns(I)->SetWidth(170);
  Application->ProcessMessages();
  const TRect Cell0 = Grid->CalcCellRect(Grid->DataColToGridCol(1), Grid->TitleRowCount());
  gui_test::Click(Grid, QPoint(Cell0.Left + 5, (Cell0.Top + Cell0.Bottom) / 2));
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->FilterEditMode());
  ASSERT_EQ(Grid->FilterCol(), 1);
  const auto CellOfEditor = [this] {
    TRect R = Grid->CellRect(Grid->DataColToGridCol(Grid->FilterCol()), Grid->TitleRowCount(), false);
    R.Left += 1;
    return R;
  };
  const auto Check = [&](const char* Step) {
    SCOPED_TRACE(Step);
    Application->ProcessMessages();
    const TRect Want = CellOfEditor();
    if (Want.Width() > 0) {
      EXPECT_TRUE(Grid->FilterEdit()->Visible());
      EXPECT_EQ(Grid->FilterEdit()->BoundsRect(), Want);
    } else {
      EXPECT_FALSE(Grid->FilterEdit()->Visible()) << "its cell is out of sight";
    }
  };
  Check("opened");
  const Integer Left = Grid->LeftCol();
  Grid->SetLeftCol(Left + 1);
  Check("left column set");
  Grid->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
  Check("scroll-bar step");
  Grid->SetLeftCol(Left);
  Check("back to the start");
  gui_test::Wheel(Grid, -1);
  Check("wheel");
  Grid->SetLeftCol(Left + 1);
  gui_test::Type(Grid->FilterEdit(), QStringLiteral("> 5"));
  gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  Application->ProcessMessages();
  EXPECT_EQ(Grid->Columns()->Columns(1)->STFilter()->ExpressionStr(), S("> 5"));
  EXPECT_EQ(Grid->Columns()->Columns(2)->STFilter()->ExpressionStr(), String());
  EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 4}));
}

// A column freed while its filter cell is typed in, however it goes: the
// grid leaves filter-edit mode and the typed text lands on no other column.
TEST_F(DBGridEhFilterRowMemTableTest, ColumnFreedWhileItsFilterIsTypedTakesTheTextAlong)
{
  struct TCase {
    const char* Name;
    std::function<void(TColumnEh*)> Free;
  };
  const std::vector<TCase> Cases = {
    {"freed", [](TColumnEh* C) { delete C; }},
    {"deleted from the columns", [this](TColumnEh* C) { Grid->Columns()->Delete(C->Index()); }},
    {"columns cleared", [this](TColumnEh*) { Grid->Columns()->Clear(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    MakeTable();
    ShowGrid();
    const TRect Cell = Grid->CalcCellRect(Grid->DataColToGridCol(0), Grid->TitleRowCount());
    gui_test::Click(Grid, QPoint(Cell.Left + 5, (Cell.Top + Cell.Bottom) / 2));
    Application->ProcessMessages();
    ASSERT_TRUE(Grid->FilterEditMode());
    gui_test::Type(Grid->FilterEdit(), QStringLiteral("Болт%"));
    C.Free(Grid->Columns()->Columns(0));
    Application->ProcessMessages();
    EXPECT_FALSE(Grid->FilterEditMode());
    EXPECT_FALSE(Grid->FilterEdit()->Visible());
    Grid->SetFocus();
    gui_test::Key(Grid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Grid->ApplyFilter();
    Application->ProcessMessages();
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      EXPECT_EQ(Grid->Columns()->Columns(I)->STFilter()->ExpressionStr(), String()) << I;
    EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8}));
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// The filter editor stands on its own cell after every change of the
// layout: a column before it wider, hidden or of width 0, its own column
// narrowed, the grid resized with auto-fit, grouping turned on. Its own
// column hidden ends the typing, and the text filters no invisible column.
TEST_F(DBGridEhFilterRowMemTableTest, FilterEditorStandsOnItsCellAfterEveryLayoutChange)
{
  struct TCase {
    const char* Name;
    std::function<void(TDBGridEh*)> Change;
    bool EndsTyping;
  };
  const std::vector<TCase> Cases = {
    {"the column before it wider", [](TDBGridEh* G) { G->Columns()->Columns(0)->SetWidth(170); }, false},
    {"the column before it narrower", [](TDBGridEh* G) { G->Columns()->Columns(0)->SetWidth(60); }, false},
    {"the column before it hidden", [](TDBGridEh* G) { G->Columns()->Columns(0)->SetVisible(false); }, false},
    {"the column before it of width 0", [](TDBGridEh* G) { G->Columns()->Columns(0)->SetWidth(0); }, false},
    {"its own column narrower", [](TDBGridEh* G) { G->Columns()->Columns(1)->SetWidth(50); }, false},
    {"the grid resized with auto-fit", [](TDBGridEh* G) {
       G->SetAutoFitColWidths(true);
       G->SetBounds(G->Left(), G->Top(), 300, G->Height());
     }, false},
    {"grouping turned on", [](TDBGridEh* G) {
       auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(G->DataGrouping()->GroupLevels()->Add());
       Level->SetColumn(G->Columns()->Columns(2));
       G->DataGrouping()->SetActive(true);
     }, false},
    {"its own column hidden", [](TDBGridEh* G) { G->Columns()->Columns(1)->SetVisible(false); }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    MakeTable();
    ShowGrid();
    const TRect Cell = Grid->CalcCellRect(Grid->DataColToGridCol(1), Grid->TitleRowCount());
    gui_test::Click(Grid, QPoint(Cell.Left + 5, (Cell.Top + Cell.Bottom) / 2));
    Application->ProcessMessages();
    ASSERT_TRUE(Grid->FilterEditMode());
    ASSERT_EQ(Grid->FilterCol(), 1);
    gui_test::Type(Grid->FilterEdit(), QStringLiteral("> 5"));
    C.Change(Grid);
    Application->ProcessMessages();
    if (C.EndsTyping) {
      EXPECT_FALSE(Grid->FilterEditMode());
      EXPECT_FALSE(Grid->FilterEdit()->Visible());
      Grid->SetFocus();
      gui_test::Key(Grid, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      Application->ProcessMessages();
      for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
        EXPECT_EQ(Grid->Columns()->Columns(I)->STFilter()->ExpressionStr(), String()) << I;
      EXPECT_EQ(Ids(Table.get()).size(), 8u);
    } else {
      ASSERT_TRUE(Grid->FilterEditMode());
      TRect Want = Grid->CellRect(Grid->DataColToGridCol(1), Grid->TitleRowCount(), false);
      Want.Left += 1;
      ASSERT_GT(Want.Width(), 0);
      EXPECT_TRUE(Grid->FilterEdit()->Visible());
      EXPECT_EQ(Grid->FilterEdit()->BoundsRect(), Want);
      EXPECT_EQ(Grid->FilterEdit()->Text(), S("> 5"));
      gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      Application->ProcessMessages();
      EXPECT_EQ(Grid->Columns()->Columns(1)->STFilter()->ExpressionStr(), S("> 5"));
      EXPECT_EQ(Ids(Table.get()), (std::vector<Integer>{1, 2, 4}));
    }
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// --- The grid's rows against the server's WHERE over the same rows.

class DBGridEhFilterSqlTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    ExecAll({
      "drop table if exists flt_sql",
      "create table flt_sql (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), n_big int8,"
      " d_made date)",
      "insert into flt_sql values"
      " (1, 'abc', 1.5, 12345678901234567, '2024-02-01'), (2, 'ABC', 2, 12345678901234568, '2024-03-15'),"
      " (3, 'елка', 1.25, 1, '2024-02-29'), (4, 'Ёлка', null, null, null), (5, 'ёлка', -3, 0, '2024-03-01'),"
      " (6, null, 0, -12345678901234567, '2023-12-31'), (7, 'a, b', 1234.5, 99, '2024-02-01'),"
      " (8, 'abc def', 2.5, 100000000000000000, '2024-04-01'), (9, '9', 9, 9, null),"
      " (10, 'null', 0.1, 10, '2024-02-02'), (11, 'O''Neil', 2, 11, '2024-01-31'),"
      " (12, 'Скидка 50%', 5, 12, '2024-05-01'), (13, 'скидка 500', 5, 13, '2024-05-01'),"
      " (14, 'код_1', 14, 14, null), (15, 'кодX1', 15, 15, null), (16, 'a[b]*', 16, 16, null)",
    });
    Application->OnException = [this](TObject*, const Exception& E) { Exceptions.push_back(E.Message()); };
  }
  void TearDown() override
  {
    Application->OnException = nullptr;
    if (Source)
      Source->SetDataSet(nullptr);
    Table.reset();
    DBGridFormTest::TearDown();
    Source.reset();
  }
  // The query and a memory table holding what it read, the grid over the
  // query.
  void Show()
  {
    Db = OpenTestConnection();
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 620, 320);
    Query = new TADOQuery(Form);
    Query->SetConnection(Db.get());
    Query->SQL()->SetText(S("select id, s_name, n_qty, n_big, d_made from flt_sql order by id"));
    Query->Open();
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->LoadFromDataSet(Query, -1, lmCopy, false);
    Table->First();
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 600, 300);
    for (const char* F : {"s_name", "n_qty", "n_big", "d_made"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(140);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Query);
    Grid->SetDataSource(Source.get());
    Grid->STFilter()->SetVisible(true);
    Form->Show();
    Application->ProcessMessages();
  }
  void SetCondition(Integer Col, const QString& Text)
  {
    Grid->StartFilterEdit(Col);
    Grid->FilterEdit()->SetText(Text);
    gui_test::Key(Grid->FilterEdit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Application->ProcessMessages();
  }
  static std::vector<Integer> SqlIds(const std::string& Where, const std::string& Table = "flt_sql",
                                     const std::string& Order = "id")
  {
    const std::string Ids = axisgrid_test::Stored("select coalesce(string_agg(id::text, ',' order by " + Order +
                                                  "), '') from " + Table + " where " + Where);
    std::vector<Integer> R;
    for (const QString& T : QString::fromStdString(Ids).split(u',', Qt::SkipEmptyParts))
      R.push_back(T.toInt());
    return R;
  }
  TADOQuery* Query = nullptr;
  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  std::vector<String> Exceptions;
};

struct SqlFilterCase {
  Integer Col;   // 0 s_name, 1 n_qty, 2 n_big, 3 d_made
  const char* Typed;
  const char* Where;   // nullptr: the text is refused
};

// Texts compare ignoring case; a list may have blanks after its commas and
// Null among its values; a pattern names its escape character as SQL does
// to hold a literal "%" or "_"; numbers are exact to the last digit; dates
// are typed the Russian way or in ISO.
const SqlFilterCase SqlCases[] = {
  {0, "in ('abc', 'елка')", "lower(s_name) in ('abc', 'елка')"},
  {0, "in(abc, елка)", "lower(s_name) in ('abc', 'елка')"},
  {0, "in ( abc , 'елка' )", "lower(s_name) in ('abc', 'елка')"},
  {0, "in ('a, b', 9)", "s_name in ('a, b', '9')"},
  {0, "in (abc, null)", "lower(s_name) = 'abc' or s_name is null"},
  {0, "!in (abc, елка)", "lower(s_name) not in ('abc', 'елка')"},
  {0, "in ('null')", "s_name = 'null'"},
  {0, "= abc OR = елка", "lower(s_name) in ('abc', 'елка')"},
  {0, "<> abc", "lower(s_name) <> 'abc'"},
  {0, "~ ёлка", "lower(s_name) = 'ёлка'"},
  {0, "abc%", "lower(s_name) like 'abc%'"},
  {0, "= 'O''Neil' OR = 'a, b'", "s_name in ('O''Neil', 'a, b')"},
  {0, "=Null", "s_name is null"},
  {0, "<>Null", "s_name is not null"},
  {0, "= abc OR = елка OR = 9", nullptr},
  {0, "= abc AND = abc AND = abc", nullptr},
  {0, "~ '%50%'", "s_name ilike '%50%'"},
  {0, "~ '%50!%' ESCAPE '!'", "s_name ilike '%50!%' escape '!'"},
  {0, "~ 'код_1'", "s_name ilike 'код_1'"},
  {0, "~ 'код\\_1' escape '\\'", "s_name ilike 'код\\_1' escape '\\'"},
  {0, "!~ '%!%%' escape '!'", "s_name not ilike '%!%%' escape '!'"},
  {0, "'%!_%' escape '!'", "s_name ilike '%!_%' escape '!'"},
  {0, "~ 'скидка 50!%' escape '!' OR ~ '%!_1' escape '!'",
   "s_name ilike 'скидка 50!%' escape '!' or s_name ilike '%!_1' escape '!'"},
  {0, "~ 'a[b]*'", "s_name ilike 'a[b]*'"},
  {0, "~ '50!' escape '!'", nullptr},
  {0, "= 'код!_1' escape '!'", nullptr},
  {1, "= 1.5", "n_qty = 1.5"},
  {1, "= 1,5", "n_qty = 1.5"},
  {1, "= 1 234,5", "n_qty = 1234.5"},
  {1, "< −1", "n_qty < -1"},
  {1, "in (1.5, 2)", "n_qty in (1.5, 2)"},
  {1, "in (2, null)", "n_qty = 2 or n_qty is null"},
  {1, "!in (1.5, 2)", "n_qty not in (1.5, 2)"},
  {1, ">= 1 AND < 2,5", "n_qty >= 1 and n_qty < 2.5"},
  {1, "= 0,1", "n_qty = 0.1"},
  {1, "= 1 OR in (2, 9) OR = 0", nullptr},
  {1, "= abc", nullptr},
  {2, "= 12345678901234567", "n_big = 12345678901234567"},
  {2, "> 12345678901234567", "n_big > 12345678901234567"},
  {2, "in (12345678901234568, 1)", "n_big in (12345678901234568, 1)"},
  {2, ">= -12345678901234567 AND < 0", "n_big >= -12345678901234567 and n_big < 0"},
  {3, "= 2024-02-01", "d_made = '2024-02-01'"},
  {3, "= 01.02.2024", "d_made = '2024-02-01'"},
  {3, ">= 01.02.2024 AND < 2024-03-01", "d_made >= '2024-02-01' and d_made < '2024-03-01'"},
  {3, "in (2024-02-01, 15.03.2024)", "d_made in ('2024-02-01', '2024-03-15')"},
  {3, "in (2024-02-29, null)", "d_made = '2024-02-29' or d_made is null"},
  {3, "= 32.13.2024", nullptr},
};

bool StartsCyrillic(const String& Text)
{
  for (QChar C : Text)
    if (C.isLetter())
      return C.script() == QChar::Script_Cyrillic;
  return false;
}

// The server's NaN stands above every number, infinities included, and
// equals itself, for float8 and numeric alike: a condition typed into a
// filter cell over a memory table keeps the rows the server's WHERE keeps,
// and the table sorts them as the server's ORDER BY does.
TEST_F(DBGridEhFilterSqlTest, NotANumberIsPlacedAsTheServerPlacesIt)
{
  ExecAll({
    "drop table if exists flt_nan",
    "create table flt_nan (id int4 primary key, n_f float8, n_n numeric(12,3))",
    "insert into flt_nan values (1, 'NaN', 'NaN'), (2, 5, 5), (3, '-Infinity', -1), (4, 'Infinity', 1000),"
    " (5, 0, 0), (6, null, null), (7, -2.5, -2.5), (8, 'NaN', 'NaN')",
  });
  Show();
  Query->Close();
  Query->SQL()->SetText(S("select id, n_f, n_n from flt_nan order by id"));
  Query->Open();
  Table = std::make_unique<TMemTableEh>(nullptr);
  Table->LoadFromDataSet(Query, -1, lmCopy, false);
  Table->First();
  Grid->Columns()->Clear();
  for (const char* F : {"n_f", "n_n"}) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(S(F));
    C->SetWidth(140);
  }
  Source->SetDataSet(Table.get());
  const auto ServerIds = [](const std::string& Where, const std::string& Order) {
    return SqlIds(Where, "flt_nan", Order);
  };
  const SqlFilterCase Cases[] = {
    {0, "> 0", "n_f > 0"},
    {0, ">= 1000000", "n_f >= 1000000"},
    {0, "< 0", "n_f < 0"},
    {0, "<> 5", "n_f <> 5"},
    {1, "> 0", "n_n > 0"},
    {1, "> 999", "n_n > 999"},
    {1, "< 1", "n_n < 1"},
  };
  for (const SqlFilterCase& C : Cases) {
    SCOPED_TRACE(C.Typed);
    SetCondition(C.Col, S(C.Typed));
    EXPECT_EQ(Ids(Table.get()), ServerIds(C.Where, "id"));
    Grid->ClearFilter();
    Grid->ApplyFilter();
  }
  for (const char* Field : {"n_f", "n_n"})
    for (const bool Desc : {false, true}) {
      SCOPED_TRACE(std::string(Field) + (Desc ? " desc" : ""));
      Table->SetSortOrder(S(Field) + (Desc ? S(" DESC") : String()));
      EXPECT_EQ(Ids(Table.get()),
                ServerIds("true", std::string(Field) + (Desc ? " desc nulls last" : " nulls first") + ", id"));
    }
  EXPECT_TRUE(Exceptions.empty());
}

// Each condition typed into a filter cell shows exactly the rows the same
// condition selects on the server, over the query and over a memory table;
// the text the grid writes back for it selects them again. A text the
// filter cannot take whole is refused in Russian and filters nothing.
TEST_F(DBGridEhFilterSqlTest, TypedConditionsSelectTheRowsOfTheSameWhereOnTheServer)
{
  Show();
  const std::vector<Integer> All = SqlIds("true");
  for (TDataSet* DS : {static_cast<TDataSet*>(Query), static_cast<TDataSet*>(Table.get())}) {
    Grid->ClearFilter();
    Grid->ApplyFilter();
    Source->SetDataSet(DS);
    Application->ProcessMessages();
    for (const SqlFilterCase& C : SqlCases) {
      SCOPED_TRACE(std::string(C.Typed) + (DS == Query ? " (query)" : " (memory table)"));
      Exceptions.clear();
      SetCondition(C.Col, S(C.Typed));
      TSTColumnFilterEh* F = Grid->Columns()->Columns(C.Col)->STFilter();
      if (!C.Where) {
        EXPECT_EQ(Exceptions.size(), 1u) << "refused with a message";
        if (!Exceptions.empty()) {
          EXPECT_TRUE(StartsCyrillic(Exceptions.front())) << Exceptions.front().toStdString();
        }
        EXPECT_EQ(Ids(DS), All) << "nothing filtered";
        gui_test::Key(Grid->FilterEdit(), Qt::Key_Escape);
        Grid->ClearFilter();
        Grid->ApplyFilter();
        continue;
      }
      EXPECT_TRUE(Exceptions.empty()) << (Exceptions.empty() ? "" : Exceptions.front().toStdString());
      const std::vector<Integer> Expected = SqlIds(C.Where);
      EXPECT_EQ(Ids(DS), Expected);
      // The condition written back as text, and that text typed again.
      F->SetExpression(F->Expression());
      const String Shown = F->ExpressionStr();
      SetCondition(C.Col, Shown);
      EXPECT_TRUE(Exceptions.empty()) << Shown.toStdString();
      EXPECT_EQ(Ids(DS), Expected) << "shown as " << Shown.toStdString();
      Grid->ClearFilter();
      Grid->ApplyFilter();
    }
  }
}

// The grid's filter text for a dataset holds a pattern as that dataset's
// LIKE reads it: evaluated by a memory table it selects the server's rows.
TEST_F(DBGridEhFilterSqlTest, PatternsWrittenForADatasetSelectTheRowsOfTheServer)
{
  Show();
  const std::pair<const char*, const char*> Cases[] = {
    {"~ '%50!%' ESCAPE '!'", "s_name ilike '%50!%' escape '!'"},
    {"~ '%50%'", "s_name ilike '%50%'"},
    {"~ 'код!_%' escape '!'", "s_name ilike 'код!_%' escape '!'"},
    {"~ 'код_1'", "s_name ilike 'код_1'"},
    {"~ 'a[b]*'", "s_name ilike 'a[b]*'"},
    {"~ 'скидка 50!%' escape '!' OR ~ '%!_1' escape '!'",
     "s_name ilike 'скидка 50!%' escape '!' or s_name ilike '%!_1' escape '!'"},
  };
  for (auto [Typed, Where] : Cases) {
    SCOPED_TRACE(Typed);
    SetCondition(0, S(Typed));
    String Text;
    GetGridSTFilterTextEh(Grid, WriteSTFilterConditionEh, nullptr, Text, true, false, true, false);
    Table->SetFilterOptionsValue(TFilterOptions{foCaseInsensitive});
    Table->SetFilter(Text);
    Table->SetFilteredValue(true);
    EXPECT_EQ(Ids(Table.get()), SqlIds(Where)) << Text.toStdString();
    Table->SetFilteredValue(false);
    Grid->ClearFilter();
    Grid->ApplyFilter();
  }
}

// A value typed without an operator takes the behaviour object's default
// for its type; over a lookup the shown text stands for a key, so only
// equality holds.
TEST_F(DBGridEhFilterRowMemTableTest, ABareValueTakesTheDefaultOperatorButEqualityOverALookup)
{
  MakeTable();
  TMemTableEh Names(nullptr);
  FillNames(Names);
  ShowGrid();
  TColumnEh* ById = Grid->Columns()->Columns(2);
  ById->LookupParams()->SetKeyFieldNames(S("id"));
  ById->LookupParams()->SetLookupDataSet(&Names);
  ById->LookupParams()->SetLookupKeyFieldNames(S("id"));
  ById->LookupParams()->SetLookupDisplayFieldName(S("s_name"));
  ASSERT_TRUE(ById->LookupActiveEh());
  TDBGridEhCenter* Center = GetSharedDBGridEhCenter();
  const TSTFilterDefaultOperatorEh Was = Center->STFilterDefaultStringOperator();
  Center->SetSTFilterDefaultStringOperator(fdoContains);
  ScopeExit Back([&] { Center->SetSTFilterDefaultStringOperator(Was); });
  EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, ById, botString), fdoEqual);
  EXPECT_EQ(Center->GetSTFilterDefaultOperator(Grid, Grid->Columns()->Columns(0), botString), fdoContains);
  struct Case { Integer Col; const char* Typed; std::vector<Integer> Expected; };
  const Case Cases[] = {
    {0, "М8", {1, 2}},        // plain text: contains
    {2, "Гайка М8", {2}},     // the lookup: the name's key
    {2, "М8", {}},            // no name equals it
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    SetCondition(C.Col, C.Typed);
    EXPECT_EQ(Ids(Table.get()), C.Expected);
    Grid->ClearFilter();
    Grid->ApplyFilter();
  }
}

// Texts chosen from a column's own list filter by their keys: the list's key
// field, or the texts themselves without one; a text the list lacks matches
// nothing, and no keys clear the condition.
TEST_F(DBGridEhFilterRowMemTableTest, ListTextsFilterByTheirKeys)
{
  MakeTable();
  TMemTableEh Names(nullptr);
  FillNames(Names);
  TDataSource NamesSource(nullptr);
  NamesSource.SetDataSet(&Names);
  ShowGrid();
  struct Case {
    const char* What;
    Integer Col;
    const char* KeyField;
    QStringList Chosen;
    const char* Shown;
    std::vector<Integer> Expected;
  };
  const Case Cases[] = {
    {"keys of the id column", 2, "id", {S("Гайка М8"), S("Кабель")}, "in ('Гайка М8','Кабель')", {2, 3}},
    {"the texts without a key field", 0, "", {S("O'Neil")}, "in ('O''Neil')", {4}},
    {"a text the list lacks", 2, "id", {S("Шайба"), S("x]y")}, "in ('Шайба','x]y')", {8}},
    {"nothing chosen", 2, "id", {}, "", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TSTColumnFilterEh* F = Grid->Columns()->Columns(C.Col)->STFilter();
    F->SetListSource(&NamesSource);
    F->SetListField(S("s_name"));
    F->SetKeyField(S(C.KeyField));
    TStringList Chosen;
    for (const QString& T : C.Chosen)
      Chosen.Add(T);
    F->SetKeysFromListValues(&Chosen);
    EXPECT_EQ(F->ExpressionStr(), S(C.Shown));
    if (!C.Chosen.isEmpty()) {
      EXPECT_EQ(F->Expression().Operator1, foIn);
      EXPECT_EQ(Integer(STFilterOperandValuesEh(F->GetOperand1()).size()), Integer(C.Chosen.size()));
    }
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Table.get()), C.Expected);
    F->SetKeyListValues(String(), Null);
    EXPECT_EQ(F->Expression().Operator1, foNon);
    Grid->ApplyFilter();
    EXPECT_EQ(Ids(Table.get()).size(), 8u);
    F->SetListSource(nullptr);
  }
  // A condition typed after the texts were chosen replaces them.
  TSTColumnFilterEh* Names0 = Grid->Columns()->Columns(0)->STFilter();
  Names0->SetListSource(&NamesSource);
  Names0->SetKeyField(String());
  TStringList Chosen;
  Chosen.Add(S("O'Neil"));
  Names0->SetKeysFromListValues(&Chosen);
  Names0->SetExpressionStr(S("= 'Кабель'"));
  Grid->ApplyFilter();
  EXPECT_EQ(Ids(Table.get()), std::vector<Integer>{3});
  Names0->SetListSource(nullptr);
  Names0->Clear();
  Grid->ApplyFilter();
  // Without an open list nothing is looked up and the condition stays.
  TSTColumnFilterEh* F = Grid->Columns()->Columns(2)->STFilter();
  F->SetExpressionStr(S("= 3"));
  F->SetListField(S("s_name"));
  TStringList One;
  One.Add(S("Кабель"));
  F->SetKeysFromListValues(&One);
  EXPECT_EQ(F->ExpressionStr(), S("= 3"));
}

} // namespace

