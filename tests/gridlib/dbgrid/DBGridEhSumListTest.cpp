// DBGridEhSumListTest.cpp: the totals of a TDBGridEh's footers kept by its
// sum list over a large memory table and over a query of the test server,
// through edits, inserts, deletes, cancels and a delete the server refuses,
// checked against a model of the rows and against the server's own sums.
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/DataDriverEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/ScopeExit.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <typeinfo>

using namespace dbgrid_test;

namespace {

QString Sl(const char* Text) { return QString::fromUtf8(Text); }

// A row of the memory table: the amount is a whole number of quarters, so
// that every sum is exact; the quantity is sometimes null.
struct TSumRow {
  Int64 Quarters = 0;
  std::optional<Integer> Qty;
};

// The totals a model of the rows gives, in the footers' own text.
struct TSumModel {
  std::map<Integer, TSumRow> Rows;
  String SumText() const
  {
    Int64 Q = 0;
    for (const auto& [Id, R] : Rows)
      Q += R.Quarters;
    return CurrToStr(Currency::FromRaw(Q * 2500));
  }
  String AvgText() const
  {
    Int64 Sum = 0, N = 0;
    for (const auto& [Id, R] : Rows)
      if (R.Qty) {
        Sum += *R.Qty;
        ++N;
      }
    if (N == 0)
      return QStringLiteral("0");
    // The exact average to four places, a half away from zero.
    const Int64 Scaled = (std::llabs(Sum) * 20000 / N + 1) / 2 * (Sum < 0 ? -1 : 1);
    return CurrToStr(Currency::FromRaw(Scaled));
  }
  String CountText() const { return QString::number(Rows.size()); }
};

class DBGridEhSumListTest : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    RegisterTestClasses();
    RegisterMemTableClasses();
  }
  void TearDown() override
  {
    Grid.reset();
    Source.reset();
    Table.reset();
    GuiTest::TearDown();
  }
  // A table of N rows, filled before anything watches it.
  void MakeTable(Integer N)
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(Sl("id"), ftInteger);
    Table->FieldDefs()->Add(Sl("amount"), ftFloat);
    Table->FieldDefs()->Add(Sl("qty"), ftInteger);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer I = 1; I <= N; ++I) {
      TSumRow R{Int64(I % 1000), I % 7 == 0 ? std::nullopt : std::optional<Integer>(I % 50)};
      Table->Append();
      SetRow(I, R);
      Table->Post();
      Model.Rows[I] = R;
    }
    Table->EnableControls();
  }
  void SetRow(Integer Id, const TSumRow& R)
  {
    Table->FieldByName(Sl("id"))->SetAsInteger(Id);
    Table->FieldByName(Sl("amount"))->SetAsFloat(double(R.Quarters) / 4);
    if (R.Qty)
      Table->FieldByName(Sl("qty"))->SetAsInteger(*R.Qty);
    else
      Table->FieldByName(Sl("qty"))->Clear();
  }
  // Sum of amounts, average of quantities and a count of all records.
  void MakeGrid()
  {
    if (!Source) {
      Source = std::make_unique<TDataSource>(nullptr);
      Source->SetDataSet(Table.get());
    }
    Grid = std::make_unique<TDBGridEh>(nullptr);
    Grid->SetFooterRowCount(1);
    auto AddColumn = [&](const char* Field, TFooterValueType Type) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(Sl(Field));
      C->Footer()->SetValueType(Type);
      return C;
    };
    Amount = AddColumn("amount", fvtSum);
    Qty = AddColumn("qty", fvtAvg);
    Id = AddColumn("id", fvtCount);
    Grid->OnSumListRecalcAll = [this](TObject*) { ++FullScans; };
    Grid->SetDataSource(Source.get());
    Grid->SumList()->SetActive(true);
  }
  void ExpectFooters(const char* Step)
  {
    EXPECT_EQ(Grid->GetFooterValue(0, Amount), Model.SumText()) << Step;
    EXPECT_EQ(Grid->GetFooterValue(0, Qty), Model.AvgText()) << Step;
    EXPECT_EQ(Grid->GetFooterValue(0, Id), Model.CountText()) << Step;
  }
  void Locate(Integer IdValue)
  {
    ASSERT_TRUE(Table->Locate(Sl("id"), Variant(IdValue), {}));
  }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
  std::unique_ptr<TDBGridEh> Grid;
  TColumnEh* Amount = nullptr;
  TColumnEh* Qty = nullptr;
  TColumnEh* Id = nullptr;
  TSumModel Model;
  int FullScans = 0;
};

// Each change moves the totals by itself, with no scan of the 100,000 rows;
// the average keeps its base of sum and count from the table's answer.
TEST_F(DBGridEhSumListTest, MemoryTableTotalsFollowEveryChangeWithoutRescanning)
{
  MakeTable(100000);
  MakeGrid();
  ExpectFooters("after the first count");
  const int ScansAfterOpen = FullScans;

  struct TStep {
    const char* Name;
    std::function<void()> Run;
  };
  const std::vector<TStep> Steps = {
    {"edit an amount", [&] { Locate(500); Table->Edit(); Model.Rows[500].Quarters = 9999; SetRow(500, Model.Rows[500]); Table->Post(); }},
    {"a quantity to null", [&] { Locate(501); Table->Edit(); Model.Rows[501].Qty.reset(); SetRow(501, Model.Rows[501]); Table->Post(); }},
    {"a null quantity to a value", [&] { Locate(700); Table->Edit(); Model.Rows[700].Qty = 1000; SetRow(700, Model.Rows[700]); Table->Post(); }},
    {"insert", [&] { Table->Append(); Model.Rows[100001] = {7, 49}; SetRow(100001, Model.Rows[100001]); Table->Post(); }},
    {"insert with a null quantity", [&] { Table->Append(); Model.Rows[100002] = {3, std::nullopt}; SetRow(100002, Model.Rows[100002]); Table->Post(); }},
    {"delete", [&] { Locate(2); Table->Delete(); Model.Rows.erase(2); }},
    {"delete a row with a null quantity", [&] { Locate(14); Table->Delete(); Model.Rows.erase(14); }},
    {"cancelled edit", [&] { Locate(900); Table->Edit(); SetRow(900, {1, 1}); Table->Cancel(); }},
    {"cancelled insert", [&] { Table->Append(); SetRow(100003, {5, 5}); Table->Cancel(); }},
    {"two posts of one edit", [&] { Locate(901); Table->Edit(); SetRow(901, {1, 1}); Table->Post(); Table->Edit(); Model.Rows[901] = {2, 2}; SetRow(901, Model.Rows[901]); Table->Post(); }},
    {"delete while editing", [&] { Locate(902); Table->Edit(); SetRow(902, {50, 50}); Table->Delete(); Model.Rows.erase(902); }},
  };
  for (const TStep& S : Steps) {
    S.Run();
    ExpectFooters(S.Name);
  }
  EXPECT_EQ(FullScans, ScansAfterOpen) << "no change scanned the table again";

  // A fresh count over the changed table agrees with the running totals.
  Grid->SumList()->RecalcAll();
  ExpectFooters("counted again");
}

// The sum list's published events run beside the grid's own hooks: a
// handler a layout sets leaves the grid's relay and footer refresh working.
TEST_F(DBGridEhSumListTest, PublishedEventsFireBesideTheGridsOwnHooks)
{
  MakeTable(50);
  MakeGrid();
  int Recalcs = 0, AfterRecalcs = 0, Changes = 0;
  TDBGridEhSumList* List = Grid->SumList();
  List->OnRecalcAll = [&](TObject* Sender) { EXPECT_EQ(Sender, List); ++Recalcs; };
  List->OnAfterRecalcAll = [&](TObject* Sender) { EXPECT_EQ(Sender, List); ++AfterRecalcs; };
  List->SumListChanged = [&](TObject* Sender) { EXPECT_EQ(Sender, List); ++Changes; };
  const int ScansBefore = FullScans;
  List->RecalcAll();
  EXPECT_EQ(Recalcs, 1);
  EXPECT_EQ(AfterRecalcs, 1);
  EXPECT_GE(Changes, 1);
  EXPECT_EQ(FullScans, ScansBefore + 1) << "the grid's own relay still runs";
  // An edit moves the totals and tells the list's change handler too.
  const int ChangesBefore = Changes;
  Locate(10);
  Table->Edit();
  Model.Rows[10].Quarters = 4444;
  SetRow(10, Model.Rows[10]);
  Table->Post();
  EXPECT_GT(Changes, ChangesBefore);
  ExpectFooters("after an edit with the handlers set");
}

// Amounts enter the totals as they are: no decimal is dropped on the way,
// and the footer shows the total with its own format, else the column's.
TEST_F(DBGridEhSumListTest, AmountsEnterTheTotalsWithEveryDecimal)
{
  MakeTable(0);
  MakeGrid();
  Table->Append();
  SetRow(1, {0, 1});
  Table->FieldByName(Sl("amount"))->SetAsFloat(0.03125);
  Table->Post();
  EXPECT_EQ(Grid->SumList()->SumCollection()->GetSumByOpAndFName(goSum, Sl("AMOUNT"))->SumValue.AsDouble(), 0.03125);
  Table->Append();
  SetRow(2, {0, 1});
  Table->FieldByName(Sl("amount"))->SetAsFloat(0.00004);
  Table->Post();
  EXPECT_EQ(Amount->Footer()->SumValue().AsDouble(), 0.03125 + 0.00004);
  Amount->SetDisplayFormat(Sl("0.000000"));
  EXPECT_EQ(Grid->GetFooterValue(0, Amount), FormatFloat(Sl("0.000000"), 0.03129));
  Amount->Footer()->SetDisplayFormat(Sl("0.00000"));
  EXPECT_EQ(Grid->GetFooterValue(0, Amount), FormatFloat(Sl("0.00000"), 0.03129));
}

// Changing a footer's kind frees or brings back its entry, counted once.
TEST_F(DBGridEhSumListTest, ValueTypeChangeDropsAndRestoresTheEntry)
{
  MakeTable(20);
  MakeGrid();
  const Integer Entries = Grid->SumList()->SumCollection()->Count();
  Amount->Footer()->SetValueType(fvtStaticText);
  EXPECT_EQ(Grid->SumList()->SumCollection()->Count(), Entries - 1);
  EXPECT_TRUE(VarIsNull(Amount->Footer()->SumValue()));
  const int Before = FullScans;
  Amount->Footer()->SetValueType(fvtSum);
  EXPECT_EQ(Grid->SumList()->SumCollection()->Count(), Entries);
  EXPECT_EQ(FullScans, Before + 1);
  ExpectFooters("sum again");
  // The table's own handlers run after the sum list's and come back intact.
  int Posts = 0;
  Grid->SumList()->SetActive(false);
  Table->AfterPost = [&](TDataSet*) { ++Posts; };
  Grid->SumList()->SetActive(true);
  Locate(3);
  Table->Edit();
  Model.Rows[3].Quarters = 40;
  SetRow(3, Model.Rows[3]);
  Table->Post();
  EXPECT_EQ(Posts, 1);
  ExpectFooters("after the chained post");
  Grid->SumList()->SetActive(false);
  ASSERT_TRUE(Table->AfterPost);
  Table->Edit();
  Table->Post();
  EXPECT_EQ(Posts, 2) << "the table's own handler is back";
  EXPECT_EQ(Grid->GetFooterValue(0, Amount), Sl("0")) << "an inactive list keeps no totals";
}

// A record deleted while it is edited, under a grid on the screen that lays
// out its rows as they go: the delete is the one change, nothing posts the
// edit on the way, the totals lose the record once and the grid stays on the
// record the table moved to.
TEST_F(DBGridEhSumListTest, ARecordDeletedWhileEditedUnderAShownGridLeavesOnce)
{
  struct TCase {
    const char* Name;
    Integer Id;
    bool Grouped;
  };
  const TCase Cases[] = {
    {"the last row", 5, false}, {"the first row", 1, false}, {"a middle row", 3, false},
    {"the last row, grouped", 5, true}, {"a middle row, grouped", 3, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Model = {};
    MakeTable(5);
    MakeGrid();
    auto* Form = new TItemsForm(Application, 0);
    ScopeExit Close([&] {
      Grid.reset();
      delete Form;
      Source.reset();
      Table.reset();
    });
    Form->SetBounds(0, 0, 420, 300);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 280);
    if (C.Grouped) {
      auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
      Level->SetColumn(Id);
      Grid->DataGrouping()->SetDefaultStateExpanded(true);
      Grid->DataGrouping()->SetActive(true);
    }
    Form->Show();
    Application->ProcessMessages();
    int Posts = 0;
    Table->AfterPost = [&](TDataSet*) { ++Posts; };
    Locate(C.Id);
    Table->Edit();
    SetRow(C.Id, {4000, 40});
    Table->Delete();
    Model.Rows.erase(C.Id);
    Application->ProcessMessages();
    EXPECT_EQ(Posts, 0) << "the edit of the deleted record was posted";
    ExpectFooters("after the delete");
    std::vector<Integer> Left;
    const TBookmark At = Table->GetBookmark();
    for (Table->First(); !Table->Eof(); Table->Next())
      Left.push_back(Table->FieldByName(Sl("id"))->AsInteger());
    Table->GotoBookmark(At);
    std::vector<Integer> Expected;
    for (const auto& [Key, Row] : Model.Rows)
      Expected.push_back(Key);
    EXPECT_EQ(Left, Expected);
    if (!C.Grouped) {
      EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), Table->RecNo() - 1) << "the grid's row follows the table";
    }
    Grid->SumList()->RecalcAll();
    ExpectFooters("counted again");
  }
}

// The table's order or the records it shows changed while a record is
// edited: the edit is posted to its own record first, and the totals move
// by it once (a random run posted it onto the record that came to its place).
TEST_F(DBGridEhSumListTest, AnEditUnderAReorderLandsOnItsOwnRecord)
{
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh*)> Change;
  };
  const TCase Cases[] = {
    {"sort order", [](TMemTableEh* T) { T->SetSortOrder(Sl("qty DESC")); }},
    {"status filter", [](TMemTableEh* T) { T->SetStatusFilter({usUnmodified, usModified, usInserted}); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Model = {};
    MakeTable(6);
    MakeGrid();
    Locate(2);
    Table->Edit();
    Model.Rows[2] = {100, 44};
    SetRow(2, Model.Rows[2]);
    C.Change(Table.get());
    EXPECT_EQ(Table->State(), dsBrowse);
    ExpectFooters("after the change");
    for (const auto& [Key, Row] : Model.Rows) {
      Locate(Key);
      EXPECT_EQ(Table->FieldByName(Sl("amount"))->AsFloat(), double(Row.Quarters) / 4) << "record " << Key;
    }
    Grid.reset();
    Source.reset();
    Table.reset();
  }
}

// Text typed into a grouped grid whose record is posted or dropped while the
// table's controls are off (a pivot reading the table): the grid lays its
// rows out once they are back, and the typing lands nowhere (it raised
// "not in edit mode" as the hidden editor gave up the focus).
TEST_F(DBGridEhSumListTest, TypingUnderARecordEndedWithTheControlsOffLandsNowhere)
{
  struct TCase {
    const char* Name;
    bool Insert;
    bool Post;
  };
  const TCase Cases[] = {{"a new record dropped", true, false},
                         {"an edit posted", false, true},
                         {"an edit dropped", false, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Model = {};
    MakeTable(5);
    MakeGrid();
    auto* Form = new TItemsForm(Application, 0);
    std::vector<std::string> Reported;
    Application->OnException = [&](TObject*, Exception& E) { Reported.push_back(E.Message().toStdString()); };
    ScopeExit Close([&] {
      Application->OnException = nullptr;
      Grid.reset();
      delete Form;
      Source.reset();
      Table.reset();
    });
    Form->SetBounds(0, 0, 420, 500);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 400, 240);
    auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
    Level->SetColumn(Id);
    Grid->DataGrouping()->SetDefaultStateExpanded(true);
    Grid->DataGrouping()->SetActive(true);
    Form->Show();
    Application->ProcessMessages();
    Grid->SetFocus();
    Application->ProcessMessages();
    if (C.Insert)
      Table->Append();
    else
      Locate(3);
    gui_test::Type(Grid.get(), Sl("77"));
    ASSERT_TRUE(Grid->EditorMode());
    ASSERT_TRUE(Table->State() == dsEdit || Table->State() == dsInsert);
    // A control made after the editor comes next in the focus order.
    auto* Other = new TDBGridEh(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 250, 400, 240);
    Other->HandleNeeded();
    Table->DisableControls();
    if (C.Post)
      Table->Post();
    else
      Table->Cancel();
    EXPECT_NO_THROW(Table->EnableControls());
    Application->ProcessMessages();
    EXPECT_TRUE(Reported.empty()) << Reported.front();
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Table->RecordCount(), 5);
    ExpectFooters("after the record ended");
    for (const auto& [Key, Row] : Model.Rows) {
      Locate(Key);
      EXPECT_EQ(Table->FieldByName(Sl("amount"))->AsFloat(), double(Row.Quarters) / 4) << "record " << Key;
    }
  }
}

// Two grids total one table: each keeps its own watch, whichever goes first,
// and the table's own handlers are back once both have gone.
TEST_F(DBGridEhSumListTest, TwoGridsOverOneTableLeaveInEitherOrder)
{
  for (const bool FirstGoesFirst : {true, false}) {
    SCOPED_TRACE(FirstGoesFirst ? "freed in creation order" : "freed in reverse order");
    Model = {};
    MakeTable(30);
    int Scrolls = 0, Posts = 0;
    Table->AfterScroll = [&](TDataSet*) { ++Scrolls; };
    Table->AfterPost = [&](TDataSet*) { ++Posts; };
    MakeGrid();
    std::unique_ptr<TDBGridEh> First = std::move(Grid);
    TColumnEh* FirstAmount = Amount;
    MakeGrid();
    std::unique_ptr<TDBGridEh> Second = std::move(Grid);
    TColumnEh* SecondAmount = Amount;
    // The one that stays must still follow the data.
    Grid = FirstGoesFirst ? std::move(Second) : std::move(First);
    Amount = FirstGoesFirst ? SecondAmount : FirstAmount;
    (FirstGoesFirst ? First : Second).reset();
    Locate(5);
    Table->Edit();
    Model.Rows[5].Quarters = 777;
    SetRow(5, Model.Rows[5]);
    Table->Post();
    EXPECT_EQ(Grid->GetFooterValue(0, Amount), Model.SumText()) << "the remaining grid's total";
    EXPECT_EQ(Posts, 1);
    Grid.reset();
    const int Before = Scrolls;
    Table->First();
    Table->Next();
    EXPECT_EQ(Scrolls, Before + 2) << "the table's own handler runs, no grid's";
    Table->Edit();
    Table->Post();
    EXPECT_EQ(Posts, 2);
    Source.reset();
    Table.reset();
  }
}

// A filter change recounts on the next scroll; scrolls of the count's own
// walk do not.
TEST_F(DBGridEhSumListTest, FilterChangeRecountsTheVisibleRows)
{
  MakeTable(2000);
  MakeGrid();
  const int Before = FullScans;
  Table->Next();
  Table->Next();
  EXPECT_EQ(FullScans, Before) << "plain scrolls count nothing";
  Table->SetFilter(Sl("amount > 200"));
  Table->SetFilteredValue(true);
  Table->First();
  EXPECT_EQ(FullScans, Before + 1);
  TSumModel Visible;
  for (const auto& [Id, R] : Model.Rows)
    if (R.Quarters > 800)
      Visible.Rows[Id] = R;
  EXPECT_EQ(Grid->GetFooterValue(0, Amount), Visible.SumText());
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), Visible.AvgText());
  EXPECT_EQ(Grid->GetFooterValue(0, Id), Visible.CountText());
  Table->SetFilteredValue(false);
  Table->First();
  ExpectFooters("the filter off");
}

// A record its post takes out of a tool's filter over the table (another
// grid's filter row, a search) leaves the totals, edited or inserted; the
// record shown in its place is not counted for it (a random run's footer
// took the next row's quantity and kept the hidden row).
TEST_F(DBGridEhSumListTest, ARecordAToolsFilterHidesOnItsPostLeavesTheTotals)
{
  for (const bool Inserting : {false, true}) {
    SCOPED_TRACE(Inserting ? "inserted" : "edited");
    Model = TSumModel();
    MakeTable(60);
    MakeGrid();
    IMemTableEh* MT = Table.get();
    MT->AddExtraFilter(String(), [](TDataSet* D, bool& Accept) {
      Accept = Accept && D->FieldByName(Sl("amount"))->AsFloat() >= 0;
    });
    ExpectFooters("filtered, every row still shown");
    const TSumRow Hidden{-8, 5};
    if (Inserting) {
      Table->Append();
      SetRow(900, Hidden);
    } else {
      Locate(10);
      Table->Edit();
      SetRow(10, Hidden);
      Model.Rows.erase(10);
    }
    Table->Post();
    ExpectFooters("the row hidden by its post");
    Grid.reset();
    Source.reset();
  }
}

// The detail rows of each master record, and totals left to the
// application.
TEST_F(DBGridEhSumListTest, MasterScrollAndExternalRecount)
{
  MakeTable(700);
  TMemTableEh Master(nullptr);
  Master.FieldDefs()->Add(Sl("id"), ftInteger);
  Master.CreateDataSet();
  for (Integer I = 1; I <= 3; ++I) {
    Master.Append();
    Master.FieldByName(Sl("id"))->SetAsInteger(I);
    Master.Post();
  }
  Master.First();
  TDataSource MasterSource(nullptr);
  MasterSource.SetDataSet(&Master);
  Table->SetMasterSource(&MasterSource);
  Table->SetMasterFields(Sl("id"));
  Table->SetDetailFields(Sl("qty"));
  MakeGrid();
  const auto DetailOf = [&](Integer Key) {
    TSumModel M;
    for (const auto& [Id, R] : Model.Rows)
      if (R.Qty && *R.Qty == Key)
        M.Rows[Id] = R;
    return M;
  };
  for (Integer Key : {1, 2, 3}) {
    const TSumModel M = DetailOf(Key);
    EXPECT_EQ(Grid->GetFooterValue(0, Amount), M.SumText()) << "master " << Key;
    EXPECT_EQ(Grid->GetFooterValue(0, Id), M.CountText()) << "master " << Key;
    Master.Next();
  }
  int After = 0;
  Grid->OnSumListAfterRecalcAll = [&](TObject*) { ++After; };
  const int Before = FullScans;
  Grid->SumList()->SetExternalRecalc(true);
  EXPECT_EQ(FullScans, Before + 1) << "the application is asked";
  EXPECT_EQ(After, 0);
  EXPECT_EQ(Grid->GetFooterValue(0, Amount), Sl("0"));
  Table->SetMasterSource(nullptr);
  Grid->SumList()->SetActive(false);
  EXPECT_FALSE(Master.AfterScroll) << "the master's handler is given back";
}

// With the record list the sum list numbers the records itself.
TEST_F(DBGridEhSumListTest, RecordListNumbersTheRecords)
{
  MakeTable(50);
  MakeGrid();
  Grid->SumList()->SetVirtualRecords(true);
  EXPECT_EQ(Grid->SumList()->RecordCount(), 50);
  Locate(20);
  EXPECT_EQ(Grid->SumList()->CurrentRecNo(), 20);
  Table->Delete();
  EXPECT_EQ(Grid->SumList()->RecordCount(), 49);
  Locate(30);
  EXPECT_EQ(Grid->SumList()->CurrentRecNo(), 29);
  Grid->SumList()->GotoRecNo(5);
  EXPECT_EQ(Table->FieldByName(Sl("id"))->AsInteger(), 5);
}

// ---------------------------------------------------------------------------
// Over a query of the test server.

std::string SumListForm(const std::string& QtyFooterField = "")
{
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  ClientHeight = 300
  ClientWidth = 520
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 500
    Height = 280
    DataSource = ItemsSource
    FooterRowCount = 2
    SumList.Active = True
    Columns = <
      item
        FieldName = 's_name'
        Footer.ValueType = fvtCount
        Width = 180
      end
      item
        FieldName = 'n_qty'
        Footers = <
          item
)" + (QtyFooterField.empty() ? std::string() : "            FieldName = '" + QtyFooterField + "'\n") +
         R"(            ValueType = fvtSum
          end
          item
            ValueType = fvtAvg
          end>
        Width = 90
      end
      item
        FieldName = 'n_price'
        Footer.DisplayFormat = '0.00'
        Footer.ValueType = fvtSum
        Width = 90
      end>
  end
  object ItemsSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      'select id, s_name, n_qty, n_price from sl_item order by id')
  end
end
)";
}

class DBGridEhSumListServerTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    ExecAll({
      "drop table if exists sl_use",
      "drop table if exists sl_item",
      "create table sl_item (id int4 primary key, s_name varchar(40), n_qty numeric(12,3), n_price numeric(12,2))",
      "create table sl_use (item_id int4 not null references sl_item(id))",
      "insert into sl_item select g, 'Позиция ' || g, case when g % 5 = 0 then null else g * 1.125 end,"
      " g % 17 + 0.5 from generate_series(1, 300) g",
      "insert into sl_use values (10)",
    });
  }
  void TearDown() override
  {
    DBGridFormTest::TearDown();
    ExecAll({"drop table if exists sl_use", "drop table if exists sl_item"});
  }
  void ReadSumListForm(const std::string& QtyFooterField = "")
  {
    Db = OpenTestConnection();
    Form = new TItemsForm(Application, 0);
    ReadComponentFromText(QString::fromStdString(SumListForm(QtyFooterField)), Form);
    Items = Find<TADOQuery>(Form, "Items");
    Items->SetConnection(Db.get());
    Parts = Items;
    Grid = Find<TDBGridEh>(Form, "DBGridEh1");
  }
  // The server's own totals in the footers' text.
  void ExpectServerTotals(const char* Step)
  {
    testsupport::OdbcSession S;
    const auto Count = S.Scalar("select count(*) from sl_item");
    const auto Sum = S.Scalar("select coalesce(sum(n_qty), 0) from sl_item");
    const auto Avg = S.Scalar("select coalesce(round(avg(n_qty), 4), 0) from sl_item");
    const auto Price = S.Scalar("select to_char(coalesce(sum(n_price), 0), 'FM999999990.00') from sl_item");
    TColumnEh* Name = Grid->Columns()->Columns(0);
    TColumnEh* Qty = Grid->Columns()->Columns(1);
    TColumnEh* PriceCol = Grid->Columns()->Columns(2);
    EXPECT_EQ(Grid->GetFooterValue(0, Name), QString::fromStdString(*Count)) << Step;
    EXPECT_EQ(Qty->Footer()->ValueType(), fvtNon);
    EXPECT_EQ(Grid->GetFooterValue(0, Qty), CurrToStr(Currency(std::stod(*Sum)))) << Step;
    EXPECT_EQ(Grid->GetFooterValue(1, Qty), CurrToStr(Currency(std::stod(*Avg)))) << Step;
    EXPECT_EQ(Grid->GetFooterValue(0, PriceCol), FormatFloat(Sl("0.00"), std::stod(*Price))) << Step;
  }
  TADOQuery* Items = nullptr;
};

TEST_F(DBGridEhSumListServerTest, TotalsMatchTheServerThroughEditsAndARefusedDelete)
{
  ReadSumListForm();
  OpenAndShow();
  ExpectServerTotals("opened");

  auto Locate = [&](Integer IdValue) { ASSERT_TRUE(Items->Locate(Sl("id"), Variant(IdValue), {})); };
  Locate(7);
  Items->Edit();
  Items->FieldByName(Sl("n_qty"))->SetAsFloat(1000.25);
  Items->Post();
  ExpectServerTotals("edited");

  Locate(8);
  Items->Edit();
  Items->FieldByName(Sl("n_qty"))->Clear();
  Items->Post();
  ExpectServerTotals("edited to null");

  Items->Append();
  Items->FieldByName(Sl("id"))->SetAsInteger(1001);
  Items->FieldByName(Sl("s_name"))->SetAsString(Sl("Новая"));
  Items->FieldByName(Sl("n_qty"))->SetAsFloat(3.5);
  Items->FieldByName(Sl("n_price"))->SetAsFloat(2.25);
  Items->Post();
  ExpectServerTotals("inserted");

  Locate(20);
  Items->Delete();
  ExpectServerTotals("deleted");

  // The server refuses: the row is still used.
  Locate(10);
  EXPECT_THROW(Items->Delete(), EOleException);
  ExpectServerTotals("after the refused delete");
  Items->Cancel();

  // The next delete is counted once, not together with the refused one.
  Locate(11);
  Items->Delete();
  ExpectServerTotals("deleted after the refusal");

  // Another user's changes, read again.
  ExecAll({"update sl_item set n_qty = n_qty + 1, n_price = n_price * 2 where id < 50"});
  Items->Refresh();
  ExpectServerTotals("refreshed after another user's change");
  ExecAll({"insert into sl_item values (2001, 'Чужая', 7.5, 1.25)", "delete from sl_item where id = 100"});
  Items->Requery();
  ExpectServerTotals("read again after another user's insert and delete");

  Grid->Repaint();
  Application->ProcessMessages();
}

// A memory table read through a driver with a grid on it: a refresh reads
// each row once (the grid's fetch for its empty rows, made in the middle of
// the read, read a row twice) and another user's changes, which the table
// tells as a new view, and the totals follow.
TEST_F(DBGridEhSumListServerTest, AMemoryTableRefreshedThroughItsDriverTotalsTheServer)
{
  for (const bool FetchAll : {true, false}) {
    SCOPED_TRACE(FetchAll ? "all rows read on opening" : "rows read as the grid needs them");
    ReadSumListForm();
    TDataDriverEh Driver(nullptr);
    Driver.SetProviderDataSet(Items);
    TMemTableEh Table(nullptr);
    Table.SetFetchAllOnOpen(FetchAll);
    Table.SetDataDriver(&Driver);
    Find<TDataSource>(Form, "ItemsSource")->SetDataSet(&Table);
    Table.Open();
    Form->Show();
    Application->ProcessMessages();
    // Every row of the server once, read to the end.
    const auto ExpectEachRowOnce = [&] {
      std::map<Integer, int> Seen;
      for (Table.First(); !Table.Eof(); Table.Next())
        ++Seen[Table.FieldByName(Sl("id"))->AsInteger()];
      const auto Count = testsupport::OdbcSession().Scalar("select count(*) from sl_item");
      EXPECT_EQ(Seen.size(), std::stoul(*Count));
      for (const auto& [Id, Times] : Seen)
        EXPECT_EQ(Times, 1) << "id " << Id;
      Table.First();
    };
    ExpectServerTotals("opened");
    Table.Refresh();
    ExpectServerTotals("refreshed");
    ExpectEachRowOnce();
    const std::string Insert = "insert into sl_item values (" + std::to_string(2001 + FetchAll) + ", 'Чужая', 7.5, 1.25)";
    const std::string Delete = "delete from sl_item where id = " + std::to_string(100 + FetchAll);
    ExecAll({"update sl_item set n_qty = n_qty + 1, n_price = n_price * 2 where id < 50", Insert.c_str(),
             Delete.c_str()});
    Table.Refresh();
    ExpectServerTotals("refreshed after another user's changes");
    ExpectEachRowOnce();
    Find<TDataSource>(Form, "ItemsSource")->SetDataSet(nullptr);
    Table.Close();
    Driver.SetProviderDataSet(nullptr);
    delete Form;
    Form = nullptr;
  }
}

// Rows a filter hides or shows again are counted again, whoever filters
// the query: a tool (another grid's filter row or search) setting, changing
// or removing its filter, or the program changing the filter's event (the
// footer of a grid kept the rows another grid's filter row had hidden).
TEST_F(DBGridEhSumListServerTest, TotalsFollowEveryFilterOfTheQuery)
{
  ReadSumListForm();
  OpenAndShow();
  const auto Below = [](double Limit) {
    return [Limit](TDataSet* D, bool& Accept) { Accept = Accept && D->FieldByName(Sl("n_qty"))->AsFloat() < Limit; };
  };
  const auto ExpectVisibleTotals = [&](const char* Step) {
    double Sum = 0;
    Integer Count = 0;
    Items->DisableControls();
    for (Items->First(); !Items->Eof(); Items->Next()) {
      Sum += Items->FieldByName(Sl("n_qty"))->AsFloat();
      ++Count;
    }
    Items->First();
    Items->EnableControls();
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), QString::number(Count)) << Step;
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)), CurrToStr(Currency(Sum))) << Step;
  };
  int Tool = 0;
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TStep Steps[] = {
    {"a tool's filter set", [&] { Items->SetExtraRecordFilter(&Tool, Below(100)); }},
    {"a tool's filter changed", [&] { Items->SetExtraRecordFilter(&Tool, Below(50)); }},
    {"a tool's filter removed", [&] { Items->SetExtraRecordFilter(&Tool, nullptr); }},
    {"the program's filter on",
     [&] {
       Items->SetOnFilterRecord(Below(200));
       Items->SetFilteredValue(true);
     }},
    {"the program's filter event changed", [&] { Items->SetOnFilterRecord(Below(20)); }},
  };
  for (const TStep& S : Steps) {
    Items->Next();
    S.Do();
    ExpectVisibleTotals(S.Name);
  }
}

// Totals counted again while a record is edited (a column with a total
// freed, a total added): the count waits for the edit to end, so that it
// neither posts the record under the user's hands nor counts the record
// twice once posted (a random run saw the posted record's quantity twice).
TEST_F(DBGridEhSumListServerTest, TotalsCountedAgainDuringAnEditWaitForItsEnd)
{
  struct TCase {
    const char* Name;
    bool Post;
    std::function<void(TDBGridEh*)> Change;
  };
  const TCase Cases[] = {
    {"a column with a total freed, posted", true, [](TDBGridEh* G) { delete G->Columns()->Columns(2); }},
    {"a column with a total freed, cancelled", false, [](TDBGridEh* G) { delete G->Columns()->Columns(2); }},
    {"a total added, posted", true,
     [](TDBGridEh* G) { G->Columns()->Columns(2)->Footers()->Add()->SetValueType(fvtCount); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ReadSumListForm();
    OpenAndShow();
    ASSERT_TRUE(Items->Locate(Sl("id"), Variant(7), {}));
    Items->Edit();
    Items->FieldByName(Sl("n_qty"))->SetAsFloat(500);
    C.Change(Grid);
    Application->ProcessMessages();
    EXPECT_EQ(Items->State(), dsEdit) << "the count posted the record";
    EXPECT_EQ(axisgrid_test::Stored("select n_qty::text from sl_item where id = 7"), "7.875");
    if (C.Post)
      Items->Post();
    else
      Items->Cancel();
    const auto Sum = testsupport::OdbcSession().Scalar("select coalesce(sum(n_qty), 0) from sl_item");
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)), CurrToStr(Currency(std::stod(*Sum))));
    delete Form;
    Form = nullptr;
    ExecAll({"update sl_item set n_qty = 7 * 1.125 where id = 7"});
  }
}

// A total over a field the query lacks: one error when the data opens, and
// never again on a save or a paint; the other totals are right.
TEST_F(DBGridEhSumListServerTest, MissingTotalFieldIsOneErrorWhenBound)
{
  ReadSumListForm("n_gone");
  Form->Show();
  try {
    Items->Open();
    ADD_FAILURE() << "opening names no missing field";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(Sl("n_gone"))) << E.Message().toStdString();
  }
  ASSERT_TRUE(Items->Active());
  Application->ProcessMessages();
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  EXPECT_EQ(Grid->GetFooterValue(0, Qty), Sl("0"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), Sl("300"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(2)), FormatFloat(Sl("0.00"), 2528.0))
      << "the prices are totalled all the same";
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(3), {}));
  Items->Edit();
  Items->FieldByName(Sl("n_price"))->SetAsFloat(100);
  EXPECT_NO_THROW(Items->Post());
  EXPECT_NO_THROW({
    Grid->Repaint();
    Application->ProcessMessages();
  });
  // Naming a field the query has brings the total back.
  Qty->Footers()->Items(0)->SetFieldName(Sl("n_qty"));
  EXPECT_NE(Grid->GetFooterValue(0, Qty), Sl("0"));
}

// ---------------------------------------------------------------------------
// Totals of every numeric kind against the server's sums.

std::string WideSumForm()
{
  std::string Columns;
  for (const char* Field : {"n_big", "n_wide", "n_plain", "n_float"})
    Columns += std::string("      item\n        FieldName = '") + Field +
               "'\n        Footer.ValueType = fvtSum\n        Width = 120\n      end\n";
  Columns.replace(Columns.size() - 5, 4, "end>");
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  ClientHeight = 300
  ClientWidth = 520
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 500
    Height = 280
    DataSource = ItemsSource
    FooterRowCount = 1
    SumList.Active = True
    Columns = <
)" + Columns + R"(  end
  object ItemsSource: TDataSource
    DataSet = Items
  end
  object Items: TADOQuery
    SQL.Strings = (
      'select id, n_big, n_wide, n_plain, n_float from sl_wide order by id')
  end
end
)";
}

// What reaches the application's exception handler while it lives.
struct TFaultLog {
  std::vector<std::string> Messages;
  TFaultLog()
  {
    Application->OnException = [this](TObject*, Exception& E) { Messages.push_back(E.Message().toStdString()); };
  }
  ~TFaultLog() { Application->OnException = nullptr; }
};

class DBGridEhWideSumTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    ExecAll({
      "drop table if exists sl_wide",
      "create table sl_wide (id int4 primary key, n_big int8, n_wide numeric(24,4), n_plain numeric(12,2),"
      " n_float float8)",
      "insert into sl_wide values (1, 900000000000, 98765432109876.5432, 1234567890.12, 0.25),"
      " (2, 3, 0.0001, 0.01, 1.5), (3, null, null, null, null), (4, -7, 12345678901.2345, -5.5, 2.125)",
    });
  }
  void TearDown() override
  {
    DBGridFormTest::TearDown();
    ExecAll({"drop table if exists sl_wide"});
  }
  void ReadWideForm()
  {
    Db = OpenTestConnection();
    Form = new TItemsForm(Application, 0);
    ReadComponentFromText(QString::fromStdString(WideSumForm()), Form);
    Items = Find<TADOQuery>(Form, "Items");
    Items->SetConnection(Db.get());
    Parts = Items;
    Grid = Find<TDBGridEh>(Form, "DBGridEh1");
  }
  // The server's sum of a column as the footer writes it: its digits.
  static String ServerSum(const char* Field)
  {
    testsupport::OdbcSession S;
    const auto Sum = S.Scalar(std::string("select coalesce(sum(") + Field + "), 0)::numeric::text from sl_wide");
    // A NaN among the values makes the sum NaN, a word and no decimal.
    if (*Sum == "NaN")
      return Sl("NaN");
    return VarToStr(VarFMTBcdCreate(QString::fromStdString(*Sum)));
  }
  TADOQuery* Items = nullptr;
};

TEST_F(DBGridEhWideSumTest, TotalsOfEveryNumericKindEqualTheServersSums)
{
  ReadWideForm();
  OpenAndShow();
  const auto Expect = [&](const char* Step) {
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
      TColumnEh* C = Grid->Columns()->Columns(I);
      EXPECT_EQ(Grid->GetFooterValue(0, C), ServerSum(C->FieldName().toUtf8().constData()))
          << Step << ": " << C->FieldName().toStdString();
    }
  };
  Expect("opened");
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)), Sl("98777777788777,7778"));

  // Edited to a value with every digit, then deleted: the differences stay exact.
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(2), {}));
  Items->Edit();
  Items->FieldByName(Sl("n_wide"))->SetAsString(Sl("11111111111.1111"));
  Items->Post();
  Expect("edited");
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(4), {}));
  Items->Delete();
  Expect("deleted");
}

// A total past the Currency range: the data opens, the footer shows the
// total with every digit, the other totals and the cursor are right.
TEST_F(DBGridEhWideSumTest, TotalPastTheCurrencyRangeKeepsEveryDigit)
{
  ExecAll({"insert into sl_wide values (5, 1, 600000000000000, 1, 1), (6, 1, 600000000000000, 1, 1)"});
  ReadWideForm();
  Form->Show();
  EXPECT_NO_THROW(Items->Open());
  Application->ProcessMessages();
  ASSERT_TRUE(Items->Active());
  EXPECT_EQ(Items->FieldByName(Sl("id"))->AsInteger(), 1) << "the scan returns to the first record";
  TColumnEh* Wide = Grid->Columns()->Columns(1);
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), ServerSum("n_wide"));
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), Sl("1298777777788777,7778"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), ServerSum("n_big"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(2)), ServerSum("n_plain"));

  // Edits move the wide total exactly.
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(2), {}));
  Items->Edit();
  Items->FieldByName(Sl("n_plain"))->SetAsString(Sl("2"));
  Items->FieldByName(Sl("n_wide"))->SetAsString(Sl("0.0002"));
  EXPECT_NO_THROW(Items->Post());
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(2)), ServerSum("n_plain"));
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), ServerSum("n_wide"));
  Grid->Repaint();
  Application->ProcessMessages();

  ExecAll({"delete from sl_wide where id = 6"});
  Items->Close();
  Items->Open();
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), ServerSum("n_wide")) << "back in range after reading again";

  // A single value past the range is a total like any other.
  ExecAll({"update sl_wide set n_wide = 99999999999999999999.0000 where id = 5"});
  Items->Close();
  EXPECT_NO_THROW(Items->Open());
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), ServerSum("n_wide"));
}

// The server keeps NaN in float and numeric columns. The data opens, every
// cell paints, the NaN shows as a value and a total over it is NaN, as the
// server's sum; the other totals are right.
TEST_F(DBGridEhWideSumTest, NaNFromTheServerIsAValueAndMakesItsTotalNaN)
{
  ExecAll({"insert into sl_wide values (5, 1, 'NaN', 1, 'NaN')"});
  testsupport::OdbcSession Server;
  ASSERT_EQ(*Server.Scalar("select sum(n_float)::text || ' ' || sum(n_wide)::text from sl_wide"), "NaN NaN");
  ReadWideForm();
  TFaultLog Faults;
  Form->Show();
  EXPECT_NO_THROW(Items->Open());
  ASSERT_TRUE(Items->Active());
  const QImage Shown = GridSnapshot(Grid);
  EXPECT_FALSE(Shown.isNull());
  EXPECT_EQ(Faults.Messages, std::vector<std::string>{});
  TColumnEh* Wide = Grid->Columns()->Columns(1);
  TColumnEh* Float = Grid->Columns()->Columns(3);
  EXPECT_EQ(Grid->GetFooterValue(0, Wide), Sl("NaN"));
  EXPECT_EQ(Grid->GetFooterValue(0, Float), Sl("NaN"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), ServerSum("n_big"));
  EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(2)), ServerSum("n_plain"));
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(5), {}));
  EXPECT_EQ(Wide->DisplayText(), Sl("NaN"));
  EXPECT_EQ(Float->DisplayText(), Sl("NaN"));
  EXPECT_EQ(Items->FieldByName(Sl("n_wide"))->AsString(), Sl("NaN"));
  EXPECT_TRUE(std::isnan(Items->FieldByName(Sl("n_float"))->AsFloat()));
  // With a display format too.
  static_cast<TNumericField*>(Items->FieldByName(Sl("n_float")))->SetDisplayFormat(Sl("#,##0.00"));
  static_cast<TNumericField*>(Items->FieldByName(Sl("n_wide")))->SetDisplayFormat(Sl("#,##0.00"));
  EXPECT_EQ(Wide->DisplayText(), Sl("NaN"));
  EXPECT_EQ(Float->DisplayText(), Sl("NaN"));
  GridSnapshot(Grid);
  EXPECT_EQ(Faults.Messages, std::vector<std::string>{});
}

// Rows holding NaN, the infinities and a float that swallows the others,
// edited to numbers and deleted: after every step the float footer equals
// the server's sum over the same rows, as the same double, and the decimal
// footer the server's decimal sum, every digit.
TEST_F(DBGridEhWideSumTest, TotalsFollowEditsOfNaNInfiniteAndHugeRows)
{
  ExecAll({"insert into sl_wide values (5, 1, 'NaN', 1, 'NaN'), (6, 1, 1, 1, 'Infinity'),"
           " (7, 1, 1, 1, '-Infinity'), (8, 1, 1, 1, 1e300)"});
  ReadWideForm();
  TFaultLog Faults;
  OpenAndShow();
  TColumnEh* Float = Grid->Columns()->Columns(3);
  testsupport::OdbcSession Server;
  const auto Expect = [&](const char* Step) {
    const double Sum = std::stod(*Server.Scalar("select sum(n_float)::text from sl_wide"));
    const double Shown = Float->Footer()->SumValue().AsDouble();
    EXPECT_TRUE(std::isnan(Sum) ? std::isnan(Shown) : Shown == Sum) << Step << ": float " << Shown << " server " << Sum;
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), ServerSum("n_big")) << Step;
    // The decimal's NaN comes as a float: the total stays the decimal's own.
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(1)).toStdString(), ServerSum("n_wide").toStdString())
        << Step;
  };
  const auto Edit = [&](Integer Id, const char* Field, const char* Text) {
    ASSERT_TRUE(Items->Locate(Sl("id"), Variant(Id), {}));
    Items->Edit();
    Items->FieldByName(Sl(Field))->SetAsString(Sl(Text));
    Items->Post();
  };
  Expect("opened");
  Edit(5, "n_float", "1");
  Edit(5, "n_wide", "5");
  Expect("the NaN row edited to numbers");
  Edit(6, "n_float", "2");
  Expect("the +Infinity row edited");
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(7), {}));
  Items->Delete();
  Expect("the -Infinity row deleted");
  Edit(8, "n_float", "0");
  Expect("the huge row edited to 0");
  EXPECT_EQ(Float->Footer()->SumValue().AsDouble(), 0.25 + 1.5 + 2.125 + 1 + 2) << "the rows' own sum";
  ASSERT_TRUE(Items->Locate(Sl("id"), Variant(2), {}));
  Items->Delete();
  Expect("a plain row deleted");
  EXPECT_EQ(Faults.Messages, std::vector<std::string>{});
}

// A NaN in a decimal column of few digits, which the client keeps as a
// fixed-point number: the data opens with the column's usual field, the cell
// and the total show NaN as the server's sum does, sorting puts it after the
// numbers as the server does, and a post of another column of its row keeps
// it on the server, whether the row is found by its key or by every value.
TEST_F(DBGridEhWideSumTest, NaNInAFixedPointColumnIsAValueAndStaysOnPost)
{
  for (const bool Keyed : {true, false}) {
    SCOPED_TRACE(Keyed ? "found by its key" : "found by every value");
    delete Form;
    Form = nullptr;
    ExecAll({"delete from sl_wide where id = 5", "insert into sl_wide values (5, 1, 1, 'NaN', 1)"});
    if (!Keyed)
      ExecAll({"alter table sl_wide drop constraint sl_wide_pkey"});
    testsupport::OdbcSession Server;
    ASSERT_EQ(*Server.Scalar("select sum(n_plain)::text from sl_wide"), "NaN");
    ReadWideForm();
    TFaultLog Faults;
    Form->Show();
    EXPECT_NO_THROW(Items->Open());
    ASSERT_TRUE(Items->Active());
    EXPECT_FALSE(GridSnapshot(Grid).isNull());
    TField* Plain = Items->FieldByName(Sl("n_plain"));
    EXPECT_EQ(std::string(typeid(*Plain).name()), typeid(TBCDField).name()) << "the field forms rely on";
    TColumnEh* PlainColumn = Grid->Columns()->Columns(2);
    EXPECT_EQ(Grid->GetFooterValue(0, PlainColumn), Sl("NaN"));
    for (Integer I : {0, 1, 3})
      EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(I)),
                ServerSum(Grid->Columns()->Columns(I)->FieldName().toUtf8().constData()));
    ASSERT_TRUE(Items->Locate(Sl("id"), Variant(5), {}));
    EXPECT_EQ(PlainColumn->DisplayText(), Sl("NaN"));
    EXPECT_EQ(Plain->AsString(), Sl("NaN"));
    EXPECT_EQ(Plain->Text(), Sl("NaN"));
    EXPECT_TRUE(std::isnan(Plain->AsFloat()));
    EXPECT_TRUE(std::isnan(Plain->AsVariant().AsDouble()));
    EXPECT_THROW(Plain->AsCurrency(), Exception) << "no number to give";
    static_cast<TNumericField*>(Plain)->SetDisplayFormat(Sl("#,##0.00"));
    EXPECT_EQ(PlainColumn->DisplayText(), Sl("NaN"));
    EXPECT_EQ(Faults.Messages, std::vector<std::string>{});

    Items->SetSort(Sl("n_plain"));
    std::vector<Integer> Order;
    for (Items->First(); !Items->Eof(); Items->Next())
      Order.push_back(Items->FieldByName(Sl("id"))->AsInteger());
    EXPECT_EQ(Order, (std::vector<Integer>{3, 4, 2, 1, 5})) << "Null first, NaN after the numbers";

    ASSERT_TRUE(Items->Locate(Sl("id"), Variant(5), {}));
    Items->Edit();
    Items->FieldByName(Sl("n_big"))->SetAsString(Sl("77"));
    EXPECT_NO_THROW(Items->Post());
    EXPECT_EQ(*Server.Scalar("select n_big::text || ' ' || n_plain::text from sl_wide where id = 5"), "77 NaN");
    EXPECT_EQ(*Server.Scalar("select count(*) from sl_wide"), "5");
    EXPECT_EQ(Plain->AsString(), Sl("NaN"));
    EXPECT_EQ(Grid->GetFooterValue(0, PlainColumn), Sl("NaN"));
    EXPECT_EQ(Grid->GetFooterValue(0, Grid->Columns()->Columns(0)), ServerSum("n_big"));
  }
}

} // namespace
