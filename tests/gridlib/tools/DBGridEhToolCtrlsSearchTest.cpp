// The grid text search over a query of the test server: one column, the
// selected columns and all visible columns, each direction with its wrap,
// the three kinds of match, case and format, selections, and the ways a
// long walk stops (Esc waiting for the grid, a time-out).
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/GridPlatformEh.h"

#include <QKeyEvent>

namespace {

using tools_test::FindSql;
using tools_test::ToolsGridTest;

// Runs LocateText against live queries and checks its answer and where the grid stands afterwards.
// The grid's current cell is the state that ties the steps together: a search down or up starts
// from it, a hit moves it and a miss leaves it where it was, so the tests place the grid with
// GoToId and SelectField before a search whose start matters. One fixture makes a small find table
// for matching, selection and check event tests. The other fills a table of 30000 rows and counts
// tested cells through the check callback, which shows how far a walk got before it stopped.
class GridTextSearchTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
    Open(FindSql);
    // The two formats must give different texts for one value, or the match format cases could not
    // tell them apart. The quantity of row 4 shows two decimals when displayed and at most three,
    // without padding, when edited, so "234,50" is part of the first text only and "1234,5" is the
    // whole of the second.
    auto* Qty = static_cast<TNumericField*>(Items->FieldByName(QStringLiteral("n_qty")));
    Qty->SetDisplayFormat(QStringLiteral("#,##0.00"));
    Qty->SetEditFormat(QStringLiteral("0.###"));
  }
};

// One search and its expected end. An empty FieldName means the current column, or the visible
// columns when ltoAllFieldsEh is set. Whole words is an option, not a kind of match, so those
// cases pass it together with ltmAnyPartEh.
struct SearchCase {
  const char* Name;
  const char* FieldName;
  const char* Text;
  TLocateTextOptionsEh Options;
  TLocateTextDirectionEh Direction;
  TLocateTextMatchingEh Matching;
  Integer StartId;
  const char* StartField;
  // When this is false, Id and Field repeat StartId and StartField: a failed search has to leave
  // both the row and the column alone.
  bool Found;
  Integer Id;          // where the grid is afterwards
  const char* Field;   // its current column afterwards
};

TEST_F(GridTextSearchTest, FindsByColumnDirectionAndMatch)
{
  const TLocateTextOptionsEh CI{ltoCaseInsensitiveEh};
  const TLocateTextOptionsEh CIAll{ltoCaseInsensitiveEh, ltoAllFieldsEh};
  // The rows are chosen so that a wrong rule lands elsewhere. For "ab" from the beginning, down
  // from row 5: row 6 holds "cab", which has the text but not at its start, so the walk wraps and
  // ends on row 4, "abcd". For the whole cell "abc", row 4 is passed over and row 5 is the hit.
  const SearchCase Cases[] = {
    {"one column, the current cell is not tested", "", "болт", CI, ltdDownEh, ltmAnyPartEh, 1, "s_name", true, 2, "s_name"},
    {"letter case kept, wraps past the last row", "", "Болт", {}, ltdDownEh, ltmAnyPartEh, 2, "s_name", true, 1, "s_name"},
    {"upwards wraps to the last row", "", "гайка", CI, ltdUpEh, ltmAnyPartEh, 1, "s_name", true, 3, "s_name"},
    {"all starts at the first row", "", "болт", CI, ltdAllEh, ltmAnyPartEh, 3, "s_name", true, 1, "s_name"},
    {"whole cell only", "", "abc", CI, ltdAllEh, ltmWholeEh, 1, "s_name", true, 5, "s_name"},
    {"from the beginning: cab is passed over", "", "ab", CI, ltdDownEh, ltmFromBegingEh, 5, "s_name", true, 4, "s_name"},
    {"a named field, whatever the current column", "s_note", "cat", CI, ltdDownEh, ltmAnyPartEh, 1, "s_name", true, 2, "s_note"},
    {"whole words: concatenate is passed over", "s_note", "cat", TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoWholeWordsEh}, ltdDownEh, ltmAnyPartEh, 1, "s_name", true, 3, "s_note"},
    {"letter case kept: no whole cell in capitals", "", "ГАЙКА", {}, ltdAllEh, ltmWholeEh, 1, "s_name", false, 1, "s_name"},
    {"all columns: the next cell of the same row", "", "sat", CIAll, ltdDownEh, ltmAnyPartEh, 1, "s_name", true, 1, "s_note"},
    {"all columns backwards from the first cell", "", "cab", CIAll, ltdUpEh, ltmAnyPartEh, 1, "s_name", true, 6, "s_name"},
    {"a hidden column is not searched", "", "секрет", CIAll, ltdAllEh, ltmAnyPartEh, 2, "s_note", false, 2, "s_note"},
    {"the displayed text with match format", "n_qty", "234,50", TLocateTextOptionsEh{ltoMatchFormatEh}, ltdAllEh, ltmAnyPartEh, 1, "s_name", true, 4, "n_qty"},
    {"the edit text without it", "n_qty", "234,50", {}, ltdAllEh, ltmAnyPartEh, 1, "s_name", false, 1, "s_name"},
    {"the edit text found without it", "n_qty", "1234,5", {}, ltdAllEh, ltmWholeEh, 1, "s_name", true, 4, "n_qty"},
    {"a field the grid has no column for", "s_missing", "болт", CI, ltdAllEh, ltmAnyPartEh, 3, "s_note", false, 3, "s_note"},
    {"an empty text finds nothing", "", "", CI, ltdAllEh, ltmAnyPartEh, 3, "s_note", false, 3, "s_note"},
    {"ё typed finds е", "s_note", "заметкё", CI, ltdAllEh, ltmAnyPartEh, 1, "s_name", true, 5, "s_note"},
    {"and in capitals from the beginning", "s_note", "БОЛТ В ЗАМЁТ", CI, ltdAllEh, ltmFromBegingEh, 1, "s_name", true, 5, "s_note"},
    {"whole words: ё typed finds е", "s_note", "замётке", TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoWholeWordsEh}, ltdAllEh, ltmAnyPartEh, 1, "s_name", true, 5, "s_note"},
    {"whole words: part of a word with ё is passed over", "s_note", "замёт", TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoWholeWordsEh}, ltdAllEh, ltmAnyPartEh, 1, "s_name", false, 1, "s_name"},
  };
  for (const SearchCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The case before may have moved the grid, so each one sets its own row and column. The order
    // of the cases therefore does not matter.
    GoToId(C.StartId);
    SelectField(C.StartField);
    const bool Found = Grid->LocateText(Grid, QString::fromUtf8(C.FieldName), QString::fromUtf8(C.Text), C.Options,
                                        C.Direction, C.Matching, lttInAllNodesEh);
    EXPECT_EQ(Found, C.Found);
    EXPECT_EQ(CurrentId(), C.Id);
    EXPECT_EQ(CurrentField(), QLatin1String(C.Field));
  }
}

// Successive searches walk the hits, as "find next" does, and come round.
TEST_F(GridTextSearchTest, SuccessiveSearchesWalkTheHits)
{
  GoToId(1);
  std::vector<Integer> Walked;
  for (int I = 0; I < 4; ++I) {
    // Only the first search uses ltdAllEh, which starts at the first row and so can hit row 1
    // although the grid already stands there. Down does not test the current cell, so the next
    // ones give 2, then 1 after the wrap, then 2. Starting with down would give 2, 1, 2, 1.
    ASSERT_TRUE(Grid->LocateText(Grid, QStringLiteral("s_name"), QStringLiteral("болт"),
                                 TLocateTextOptionsEh{ltoCaseInsensitiveEh}, I == 0 ? ltdAllEh : ltdDownEh,
                                 ltmAnyPartEh, lttInAllNodesEh));
    Walked.push_back(CurrentId());
  }
  EXPECT_EQ(Walked, (std::vector<Integer>{1, 2, 1, 2}));
}

TEST_F(GridTextSearchTest, SearchesInsideTheSelection)
{
  // Selected columns: only the note column of every row.
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRecordBookmarks, gstRectangle, gstColumns, gstAll});
  // Column 1 counts from zero and is s_note. The current column is then set to s_name, outside the
  // selection, so a search that ignored the selection would stop at the name in row 2.
  Grid->Selection()->Columns()->Select(Grid->Columns()->Columns(1), false);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstColumns);
  GoToId(1);
  SelectField("s_name");
  EXPECT_TRUE(Grid->LocateText(Grid, String(), QStringLiteral("болт"),
                               TLocateTextOptionsEh{ltoCaseInsensitiveEh, ltoAllFieldsEh, ltoInsideSelectionEh},
                               ltdDownEh, ltmAnyPartEh, lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 5) << "the names of rows 1 and 2 are not selected";
  EXPECT_EQ(CurrentField(), QStringLiteral("s_note"));

  // Selected rows 2, 4 and 6: the walk visits only them, from the first
  // when the current row is not selected.
  Grid->Selection()->Clear();
  // Row selection needs dgMultiSelect, and the column selection has to be cleared first so that
  // SelectionType can become gstRecordBookmarks.
  TDBGridOptions O = Grid->Options();
  O.Include(dgMultiSelect);
  Grid->SetOptions(O);
  // The rows are marked out of order, yet the searches below expect 4 before 6: the walk follows
  // the order of the rows, not the order of marking. SetCurrentRowSelected acts on the current
  // row, hence the GoToId before it.
  for (Integer Id : {6, 2, 4}) {
    GoToId(Id);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRecordBookmarks);
  ASSERT_EQ(Grid->SelectedRows()->Count(), 3);
  GoToId(1);
  SelectField("s_name");
  const TLocateTextOptionsEh Inside{ltoCaseInsensitiveEh, ltoInsideSelectionEh};
  EXPECT_TRUE(Grid->LocateText(Grid, String(), QStringLiteral("c"), Inside, ltdDownEh, ltmAnyPartEh, lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 4) << "abcd, the next selected row after the first one";
  // Goes on from row 4. The name in row 5, "abc", also holds the text, but that row is not
  // selected, so the hit is row 6.
  EXPECT_TRUE(Grid->LocateText(Grid, String(), QStringLiteral("c"), Inside, ltdDownEh, ltmAnyPartEh, lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 6);
  GoToId(1);
  EXPECT_FALSE(Grid->LocateText(Grid, String(), QStringLiteral("гайка"), Inside, ltdAllEh, ltmAnyPartEh,
                                lttInAllNodesEh));
  EXPECT_EQ(CurrentId(), 1) << "row 3 is not selected; the grid goes back";
}

// The text passed is empty, which by itself finds nothing, so the hit can come only from the
// callback. The callback reads the id from the data set, which works because the data set stands
// on the row being tested. The walk ends at the first Hit: three cells of row 1 and three of row 2
// make the six expected entries.
TEST_F(GridTextSearchTest, ACheckEventDecidesInsteadOfTheText)
{
  GoToId(1);
  std::vector<String> Asked;
  const bool Found = Grid->LocateText(
      Grid, String(), String(), TLocateTextOptionsEh{ltoAllFieldsEh}, ltdAllEh, ltmAnyPartEh, lttInAllNodesEh, 0,
      [&](TColumnEh* Column, bool& Hit) {
        Asked.push_back(Column->FieldName() + QLatin1Char(':') + Items->FieldByName(QStringLiteral("id"))->AsString());
        Hit = Items->FieldByName(QStringLiteral("id"))->AsInteger() == 2 && Column->FieldName() == QLatin1String("n_qty");
      });
  EXPECT_TRUE(Found);
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(CurrentField(), QStringLiteral("n_qty"));
  const std::vector<String> Expected{"s_name:1", "s_note:1", "n_qty:1", "s_name:2", "s_note:2", "n_qty:2"};
  EXPECT_EQ(Asked, Expected) << "visible columns, row by row";
}

TEST_F(GridTextSearchTest, ClosedOrEmptyDatasetAnswersFalse)
{
  Items->Close();
  EXPECT_FALSE(Grid->LocateText(Grid, String(), QStringLiteral("болт"), TLocateTextOptionsEh{ltoCaseInsensitiveEh},
                                ltdAllEh, ltmAnyPartEh, lttInAllNodesEh));
  // No id is below zero, so the data set is open but has no rows, the second way to have nothing
  // to walk.
  Items->SQL()->SetText(QStringLiteral("select id, s_name, s_note, n_qty, s_hidden from tl_find where id < 0"));
  Items->Open();
  EXPECT_FALSE(Grid->LocateText(Grid, String(), QStringLiteral("болт"), TLocateTextOptionsEh{ltoCaseInsensitiveEh},
                                ltdAllEh, ltmAnyPartEh, lttInAllNodesEh));
}

// A walk over many rows for a text no cell holds: the cells it looked at
// before it stopped, and where the grid is afterwards.
class LongSearchTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    // The ids run from 1 to 30000 without gaps and the query sorts by them, so an id is also the
    // position of its row. The cell counts expected below rest on this.
    tools_test::ExecAll({"drop table if exists tl_long",
                         "create table tl_long (id int4 primary key, s_name varchar(40), s_note varchar(40), "
                         "n_qty numeric(12,3), s_hidden varchar(20))",
                         "insert into tl_long select g, 'Деталь ' || g, 'примечание', g, 'x' "
                         "from generate_series(1, 30000) g"});
    Open("select id, s_name, s_note, n_qty, s_hidden from tl_long order by id");
  }
  // Searches down from row 100 for a text no cell holds; answers the
  // number of cells tested.
  int Walk(TLocateTextOptionsEh Options, Cardinal TimeOut, TLocateTextDirectionEh Direction = ltdDownEh,
           Int64 FirstCellMs = 0)
  {
    GoToId(100);
    int Tested = 0;
    // Without ltoAllFieldsEh one column is searched, so Tested counts rows. The callback refuses
    // every cell, which means that only a full round, a key or the time-out can end the walk. The
    // answer goes to the member Found for the test to check.
    Found = Grid->LocateText(Grid, String(), QStringLiteral("нет такого"), Options, Direction, ltmAnyPartEh,
                             lttInAllNodesEh, TimeOut, [&](TColumnEh*, bool& Hit) {
                               // A slow first cell, as a slow data set has.
                               const Int64 Until = GetTickCountEh() + (Tested == 0 ? FirstCellMs : 0);
                               // Spins without handling events, so a key posted beforehand stays
                               // in the queue.
                               while (GetTickCountEh() < Until) {
                               }
                               ++Tested;
                               Hit = false;
                             });
    return Tested;
  }
  // Esc pressed while the grid is busy: it waits in the grid's queue.
  void PressEscapeAhead()
  {
    Grid->SetFocus();
    // postEvent only queues the key, so it is still waiting when the walk begins. Qt takes
    // ownership of the event, which must therefore be made with new.
    QCoreApplication::postEvent(Grid->Widget(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27))));
  }
  // Starts as true so that a check for false cannot pass before Walk has stored an answer.
  bool Found = true;
};

TEST_F(LongSearchTest, EscapeStopsTheWalkAndIsTakenAway)
{
  PressEscapeAhead();
  const int Tested = Walk(TLocateTextOptionsEh{ltoStopOnEscapeEh}, 0);
  EXPECT_FALSE(Found);
  EXPECT_LE(Tested, 2) << "stopped at the first record step";
  EXPECT_EQ(CurrentId(), 100) << "back where it started";
  TMsg Msg;
  // PM_NOREMOVE looks at the queue without changing it, so an empty answer means the search itself
  // removed the key.
  EXPECT_FALSE(PeekMessage(Msg, Grid, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "Esc was used up";

  // Upwards too.
  PressEscapeAhead();
  EXPECT_LE(Walk(TLocateTextOptionsEh{ltoStopOnEscapeEh}, 0, ltdUpEh), 2);
  EXPECT_EQ(CurrentId(), 100);
  Application->ProcessMessages();

  // Without Esc the walk goes round the whole table, twice over the rows
  // below the start.
  EXPECT_EQ(Walk(TLocateTextOptionsEh{ltoStopOnEscapeEh}, 0), 29900 + 30000);
  EXPECT_FALSE(Found);
  EXPECT_EQ(CurrentId(), 100);
}

TEST_F(LongSearchTest, OtherKeysStopOnlyWhenAsked)
{
  // Another key waiting does not stop a search that only listens for Esc,
  // and stays queued for the grid; one that stops on any key leaves it too.
  Grid->SetFocus();
  QCoreApplication::postEvent(Grid->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  // The end of the table is only 29900 cells away, so a count above 30000 proves that the walk
  // wrapped and went on with the key still waiting. The same key then stops the next walk.
  EXPECT_GT(Walk(TLocateTextOptionsEh{ltoStopOnEscapeEh}, 0), 30000);
  EXPECT_LE(Walk(TLocateTextOptionsEh{ltoStopKeyMessageEh}, 0), 2);
  EXPECT_EQ(CurrentId(), 100);
  TMsg Msg;
  EXPECT_TRUE(PeekMessage(Msg, Grid, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key stays for the grid";
  // Delivers the key that is still queued, so that it is not left behind when the test ends.
  Application->ProcessMessages();
}

TEST_F(LongSearchTest, TimeOutStopsTheWalk)
{
  // The first cell takes 3 ms against a time-out of 1, so the limit has passed by the first step
  // whatever the speed of the machine. The last walk keeps the slow cell but passes 0, which sets
  // no limit.
  const int Tested = Walk(TLocateTextOptionsEh(), 1, ltdDownEh, 3);
  EXPECT_FALSE(Found);
  EXPECT_LE(Tested, 2) << "the first record step is past the time-out";
  EXPECT_EQ(CurrentId(), 100);
  EXPECT_EQ(Walk(TLocateTextOptionsEh(), 0, ltdDownEh, 3), 29900 + 30000) << "no time-out";
}

} // namespace
