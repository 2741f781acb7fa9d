// The record the grid shows and where: the bookmark and key-value brackets
// around work that walks or reopens the data set, data rows as record
// numbers, the wheel, and the Insert key; over a query of the test server
// (which numbers its records) and over rows in memory (which do not).
#include "tests/gridlib/dbgrid/DBGridKeysTestSupport.h"
#include "tests/report/engine/MemoryRows.h"

#include <cstring>

namespace {

using dbgrid_keys_test::KeysTest;
using dbgrid_keys_test::MultiSelectOptions;

// Rows in memory that do not number their records.
class TUnnumberedRows : public TMemoryRows {
public:
  using TMemoryRows::TMemoryRows;
  bool BookmarkValid(const TBookmark& Bookmark) const override
  {
    int Row = -1;
    if (Bookmark.size() != int(sizeof Row))
      return false;
    std::memcpy(&Row, Bookmark.constData(), sizeof Row);
    return Row >= 0 && Row < RecordCount();
  }

protected:
  Integer GetRecNo() const override { return -1; }
};

const char* ManySql = "select id, s_name, n_qty, s_note, n_price, d_made from kb_many order by id";

class PositionTest : public KeysTest {
protected:
  void SetUp() override
  {
    KeysTest::SetUp();
    dbgrid_keys_test::ExecAll({
        "drop table if exists kb_many",
        "create table kb_many as select g as id, 'Деталь ' || g as s_name, g * 1.5 as n_qty, 'n' || g as s_note,"
        " g as n_price, date '2026-01-01' + g as d_made from generate_series(1, 60) g",
        "alter table kb_many add primary key (id)",
    });
  }
  // The form over the query, or over the same rows held in memory.
  void OpenOver(bool InMemory)
  {
    Open(MultiSelectOptions, "", ManySql);
    if (!InMemory)
      return;
    std::vector<std::vector<Variant>> Rows;
    for (Integer I = 1; I <= 60; ++I)
      Rows.push_back({Variant(I), Variant(QStringLiteral("Деталь %1").arg(I))});
    Memory = new TUnnumberedRows(Form, QStringLiteral("Memory"), {{QStringLiteral("id"), ftInteger}, {QStringLiteral("s_name")}},
                             std::move(Rows));
    Memory->Open();
    Find<TDataSource>(Form, "PartsSource")->SetDataSet(Memory);
    Application->ProcessMessages();
  }
  TDataSet* Data() { return Memory ? static_cast<TDataSet*>(Memory) : Parts; }
  Integer Id() { return Data()->FieldByName(QStringLiteral("id"))->AsInteger(); }
  void Go(Integer Target)
  {
    Data()->Locate(QStringLiteral("id"), Variant(Target), {});
    Application->ProcessMessages();
  }
  // The id shown in the first data row.
  Integer TopId()
  {
    Integer Result = 0;
    TAxisGridDataLinkEh* Link = Grid->DataLink();
    const Integer Old = Link->ActiveRecord();
    Link->SetActiveRecord(0);
    Result = Id();
    Link->SetActiveRecord(Old);
    return Result;
  }
  TMemoryRows* Memory = nullptr;
};

struct Over { const char* Name; bool InMemory; };
const Over Both[] = {{"query", false}, {"rows in memory", true}};

// Walking the records between SaveBookmark and RestoreBookmark leaves the
// same record current in the same screen row.
TEST_F(PositionTest, BookmarkBracketKeepsTheScreenRow)
{
  for (const Over& O : Both) {
    SCOPED_TRACE(O.Name);
    OpenOver(O.InMemory);
    Go(40);
    Grid->MoveBy(-3);   // not in the buffer's middle row
    Application->ProcessMessages();
    const Integer Row = Grid->Row();
    const Integer Top = TopId();
    ASSERT_EQ(Id(), 37);

    Grid->SaveBookmark();
    Data()->First();
    Data()->Last();
    Data()->MoveBy(-20);
    Application->ProcessMessages();
    Grid->RestoreBookmark();
    Application->ProcessMessages();
    EXPECT_EQ(Id(), 37);
    EXPECT_EQ(Grid->Row(), Row);
    EXPECT_EQ(TopId(), Top);
    delete Form;
    Form = nullptr;
    Memory = nullptr;
  }
}

// Across a reopen, bookmarks die but the key value finds the record and
// puts it back in its screen row.
TEST_F(PositionTest, KeyValueBracketAcrossReopen)
{
  OpenOver(false);
  Go(45);
  Grid->MoveBy(2);
  Application->ProcessMessages();
  const Integer Row = Grid->Row();
  const Integer Top = TopId();
  Grid->SaveVertPos(QStringLiteral("id"));
  EXPECT_EQ(Id(), 47);
  Parts->Close();
  Parts->Open();
  Application->ProcessMessages();
  EXPECT_EQ(Id(), 1);
  Grid->RestoreVertPos(QStringLiteral("id"));
  Application->ProcessMessages();
  EXPECT_EQ(Id(), 47);
  EXPECT_EQ(Grid->Row(), Row);
  EXPECT_EQ(TopId(), Top);

  // The remembered record gone: the grid stays where the reload put it.
  Grid->SaveVertPos(QStringLiteral("id"));
  dbgrid_keys_test::ExecAll({"delete from kb_many where id between 40 and 50"});
  Parts->Close();
  Parts->Open();
  Grid->RestoreVertPos(QStringLiteral("id"));
  EXPECT_EQ(Id(), 1);
}

// Data rows as record numbers: the query numbers them, rows in memory do
// not know theirs.
TEST_F(PositionTest, DataRowsAsRecordNumbers)
{
  for (const Over& O : Both) {
    SCOPED_TRACE(O.Name);
    OpenOver(O.InMemory);
    Go(30);
    const Integer Top = TopId();
    const Integer Active = Grid->DataLink()->ActiveRecord();
    EXPECT_EQ(Grid->DataRowToRecNo(0), O.InMemory ? -1 : Top);
    EXPECT_EQ(Grid->DataRowToRecNo(2), O.InMemory ? -1 : Top + 2);
    // Reading never moves the current record.
    EXPECT_EQ(Grid->DataLink()->ActiveRecord(), Active);
    EXPECT_EQ(Id(), 30);
    delete Form;
    Form = nullptr;
    Memory = nullptr;
  }
}

// Each wheel notch moves the current record by one; a handler that takes
// the wheel keeps the record.
TEST_F(PositionTest, WheelMovesOneRecordPerNotch)
{
  for (const Over& O : Both) {
    SCOPED_TRACE(O.Name);
    OpenOver(O.InMemory);
    Go(10);
    gui_test::Wheel(Grid, -1);
    Application->ProcessMessages();
    EXPECT_EQ(Id(), 11);
    for (int I = 0; I < 3; ++I)
      gui_test::Wheel(Grid, -1);
    Application->ProcessMessages();
    EXPECT_EQ(Id(), 14);
    gui_test::Wheel(Grid, 1);
    Application->ProcessMessages();
    EXPECT_EQ(Id(), 13);
    int Asked = 0;
    Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
      ++Asked;
      Handled = true;
    };
    gui_test::Wheel(Grid, -1);
    Application->ProcessMessages();
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(Id(), 13);
    // Past the last record the wheel stays there.
    Grid->OnMouseWheelDown = nullptr;
    Go(60);
    gui_test::Wheel(Grid, -1);
    Application->ProcessMessages();
    EXPECT_EQ(Id(), 60);
    delete Form;
    Form = nullptr;
    Memory = nullptr;
  }
}

// The Insert key inserts a record, or appends one where only appending is
// allowed, and never in a grid that may not edit.
TEST_F(PositionTest, InsertKey)
{
  struct Case { const char* Name; const char* Extra; TDataSetState State; bool AtEnd; };
  const Case Cases[] = {
      {"insert", "", dsInsert, false},
      {"append only", "    AllowedOperations = [alopUpdateEh, alopDeleteEh, alopAppendEh]\n", dsInsert, true},
      {"neither", "    AllowedOperations = [alopUpdateEh, alopDeleteEh]\n", dsBrowse, false},
      {"read-only grid", "    ReadOnly = True\n", dsBrowse, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(MultiSelectOptions, C.Extra, ManySql);
    Go(20);
    Press(Qt::Key_Insert);
    EXPECT_EQ(Parts->State(), C.State);
    EXPECT_FALSE(Grid->DataAdding());
    if (C.State == dsInsert)
      EXPECT_EQ(Parts->Eof(), C.AtEnd);
    if (Parts->State() == dsInsert)
      Parts->Cancel();
    else
      EXPECT_EQ(Id(), 20);
    delete Form;
    Form = nullptr;
  }
}

} // namespace
