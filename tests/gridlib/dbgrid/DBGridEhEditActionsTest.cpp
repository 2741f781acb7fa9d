// DBGridEhEditActionsTest.cpp: a TDBGridEh over a query of the test server:
// which edit commands are possible in which state, the commands routed to
// the grid's clipboard tools only while the grid has the focus, the previous
// record's value copied into the current one and column widths fitted.
#include "gridlib/dbgrid/DBGridEh.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/StdCtrls.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

using namespace dbgrid_test;

namespace {

// The tests put one editable grid over a server query, then ask it which edit commands it would
// take and what happens when they run. Commands travel from a standard action, or straight from
// the test, through the grid's UpdateEditAction and ExecuteEditAction to four shared tool
// variables, which the tests fill with recorders. The recorders hold locals of a test by
// reference, so the variables must be empty again before the next one. The last two tests work on
// the data itself: a value copied from the row above and columns fitted to their texts.
QString Ea(const char* Text) { return QString::fromUtf8(Text); }

class DBGridEhEditActionsTest : public DBGridFormTest {
protected:
  void SetUp() override
  {
    DBGridFormTest::SetUp();
    std::string Text = ItemsForm();
    // An editing grid: the list form's options with editing.
    const std::string From = "Options = [dgTitles,";
    // The options are changed in the form's text before it is read. If the list form no longer
    // held this exact wording, find would give npos and replace would throw, so SetUp fails
    // instead of quietly testing a grid without editing.
    Text.replace(Text.find(From), From.size(), "Options = [dgEditing, dgTitles,");
    ReadForm(Text);
    // Everything is allowed at the start; the cases narrow it from here.
    Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  }
  void TearDown() override
  {
    // The tools outlive the fixture while the locals their recorders refer to are already gone
    // here, so they are emptied before the base class takes the form down.
    for (TDBGridEhEditToolProc* Tool :
         {&CopyDBGridEhToClipboard, &CutDBGridEhToClipboard, &PasteDBGridEhFromClipboard, &DeleteDBGridEhSelection})
      *Tool = nullptr;
    DBGridFormTest::TearDown();
  }
  std::string Checks()
  {
    std::string R;
    // The list is evaluated left to right, so each command keeps its place in the string: "11010"
    // means copy, paste and select all are possible, cut and delete are not.
    for (bool B : {Grid->CheckCopyAction(), Grid->CheckPasteAction(), Grid->CheckCutAction(),
                   Grid->CheckSelectAllAction(), Grid->CheckDeleteAction()})
      R += B ? '1' : '0';
    return R;
  }
};

// Copy, paste, cut, select all, delete ("1" possible) in each state.
TEST_F(DBGridEhEditActionsTest, WhichCommandsArePossible)
{
  struct TCase {
    const char* State;
    std::function<void()> Set;
    const char* Expected;
  };
  TDBGridEhSelectionType Kind = gstNon;
  // The hook answers for the real selection and reads Kind at each call, so a case only assigns
  // Kind and needs no rows selected by hand.
  Grid->SelectionKindHook = [&](TCustomDBGridEh*) { return Kind; };
  // The cases build on each other: each Set changes a little on top of what the cases before left,
  // so their order matters. "No updating, but inserting" still has the insert and delete rights of
  // the case before it, and the next case has to cancel the record it appended. For the rectangle,
  // deleting is possible without alopDeleteEh, because updating is allowed.
  const TCase Cases[] = {
    {"closed", [&] { Clipboard()->SetAsText(Ea("1")); }, "00000"},
    {"open, text on the clipboard, nothing selected", [&] { OpenAndShow(); }, "11010"},
    {"an empty clipboard", [&] { Clipboard()->Clear(); }, "10010"},
    {"the grid's record format only", [&] { Clipboard()->SetData(Ea("GRIDDBIF"), QByteArray("x")); }, "11010"},
    {"rows selected", [&] { Kind = gstRecordBookmarks; }, "11111"},
    {"rows selected, no deleting", [&] { Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh}); }, "11010"},
    {"a rectangle needs updating", [&] { Kind = gstRectangle; }, "11111"},
    {"no updating", [&] { Grid->SetAllowedOperations({alopInsertEh, alopDeleteEh}); }, "10010"},
    {"no updating, but inserting", [&] { Parts->Append(); }, "11010"},
    {"no select all allowed", [&] { Parts->Cancel(); Grid->SetAllowedSelections({gstRecordBookmarks}); }, "10000"},
    {"read-only grid", [&] { Grid->SetAllowedOperations({alopUpdateEh, alopDeleteEh}); Grid->SetReadOnly(true); }, "10000"},
    {"read-only query", [&] {
       // The grid is made writable again so that the refusals can come only from the query's lock
       // type, which is changed while the query is closed.
       Grid->SetReadOnly(false);
       Parts->Close();
       Parts->SetLockType(ltReadOnly);
       Parts->Open();
     }, "10000"},
    {"empty query", [&] {
       Parts->Close();
       Parts->SetLockType(ltOptimistic);
       Parts->SQL()->SetText(Ea("select p.id, p.s_name, p.n_qty, p.b_done, p.d_made, '' as group_name from ax_part p where false"));
       // Select all is allowed again, so its "0" comes from the query having no rows. With the
       // optimistic lock back, paste is possible again.
       Grid->SetAllowedSelections({gstAll});
       Parts->Open();
     }, "11000"},
  };
  for (const TCase& C : Cases) {
    C.Set();
    EXPECT_EQ(Checks(), C.Expected) << C.State;
  }
}

// A command reaches its tool only while the grid has the focus, is one of
// its EditActions and is possible.
TEST_F(DBGridEhEditActionsTest, CommandsReachTheToolsOnlyFromAFocusedGrid)
{
  OpenAndShow();
  Clipboard()->SetAsText(Ea("x"));
  std::vector<std::string> Calls;
  const auto Recorder = [&](const char* Name) {
    // Name is captured by value because Recorder's parameter is gone once the inner lambda is
    // returned; Calls lives as long as the test.
    return [&Calls, Name, this](TCustomDBGridEh* G, bool Whole) {
      EXPECT_EQ(G, Grid);
      EXPECT_FALSE(Whole) << "the selection, not the whole grid";
      Calls.push_back(Name);
    };
  };
  CopyDBGridEhToClipboard = Recorder("copy");
  // Paste gets a recorder although it is left out of the EditActions below, so a paste let through
  // by mistake would show up in Calls.
  PasteDBGridEhFromClipboard = Recorder("paste");
  DeleteDBGridEhSelection = Recorder("delete");
  Grid->SetEditActions({geaCopyEh, geaDeleteEh});

  // Another control of the form has the focus first.
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetFocus();
  Application->ProcessMessages();
  ASSERT_FALSE(Grid->Focused());
  bool Enabled = true;
  EXPECT_FALSE(Grid->UpdateEditAction(geaCopyEh, Enabled)) << "not focused";
  EXPECT_FALSE(Grid->ExecuteEditAction(geaCopyEh));
  Grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->Focused());
  EXPECT_TRUE(Grid->UpdateEditAction(geaCopyEh, Enabled));
  EXPECT_TRUE(Enabled);
  EXPECT_TRUE(Grid->ExecuteEditAction(geaCopyEh));
  EXPECT_FALSE(Grid->UpdateEditAction(geaPasteEh, Enabled)) << "not among the EditActions";
  EXPECT_FALSE(Grid->ExecuteEditAction(geaPasteEh));
  // There are two answers here: the result says whether the grid takes the command at all, Enabled
  // whether it is possible now. Delete is taken but disabled; paste above was not taken.
  EXPECT_TRUE(Grid->UpdateEditAction(geaDeleteEh, Enabled));
  EXPECT_FALSE(Enabled) << "nothing selected";
  EXPECT_FALSE(Grid->ExecuteEditAction(geaDeleteEh));
  // Of the four commands executed so far only the copy from the focused grid reached a tool.
  EXPECT_EQ(Calls, std::vector<std::string>({"copy"}));
  // Without its tool a command is possible and does nothing.
  CopyDBGridEhToClipboard = nullptr;
  EXPECT_TRUE(Grid->ExecuteEditAction(geaCopyEh));
  EXPECT_EQ(Calls.size(), 1u);
}

// A main menu's standard edit actions reach the focused grid: enabled by
// the grid's checks, carried out by its tools; with another control
// focused the grid leaves them alone.
TEST_F(DBGridEhEditActionsTest, StandardEditActionsReachTheFocusedGrid)
{
  OpenAndShow();
  std::vector<std::string> Calls;
  CopyDBGridEhToClipboard = [&](TCustomDBGridEh*, bool Whole) {
    EXPECT_FALSE(Whole);
    Calls.push_back("copy");
  };
  DeleteDBGridEhSelection = [&](TCustomDBGridEh*, bool) { Calls.push_back("delete"); };
  Grid->SetEditActions({geaCopyEh, geaDeleteEh, geaSelectAllEh});
  auto* Copy = new TEditCopy(Form);
  auto* Delete = new TEditDelete(Form);
  auto* All = new TEditSelectAll(Form);
  auto* Paste = new TEditPaste(Form);
  auto* Plain = new TAction(Form);

  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(Copy->Execute()) << "the grid has not the focus";
  EXPECT_FALSE(Copy->Update());

  Grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(Grid->Focused());
  // Disabled first, so that Enabled afterwards proves that Update switched it on.
  Copy->SetEnabled(false);
  EXPECT_TRUE(Copy->Update());
  EXPECT_TRUE(Copy->Enabled());
  EXPECT_TRUE(Delete->Update());
  EXPECT_FALSE(Delete->Enabled()) << "nothing selected";
  EXPECT_FALSE(Paste->Update()) << "not among the EditActions";
  EXPECT_FALSE(Plain->Execute()) << "not an edit action";
  EXPECT_TRUE(Copy->Execute());
  // Select all has no tool: the grid carries it out itself, and the new selection is what turns
  // Delete from disabled to enabled below.
  EXPECT_TRUE(All->Execute());
  EXPECT_NE(Grid->Selection()->SelectionType(), gstNon) << "selected all";
  EXPECT_TRUE(Delete->Update());
  EXPECT_TRUE(Delete->Enabled());
  EXPECT_TRUE(Delete->Execute());
  EXPECT_EQ(Calls, (std::vector<std::string>{"copy", "delete"}));
  // Both recorders refer to Calls, which ends with this test.
  CopyDBGridEhToClipboard = nullptr;
  DeleteDBGridEhSelection = nullptr;
}

TEST_F(DBGridEhEditActionsTest, PreviousRecordValue)
{
  OpenAndShow();
  Grid->SetFocus();
  Application->ProcessMessages();
  Grid->SetSelectedIndex(1);   // Количество
  Parts->First();
  Grid->SetValueFromPrevRecord();
  EXPECT_EQ(Parts->State(), dsBrowse) << "the first row has no previous one";
  Parts->Next();
  // The rows must hold 12.5 and then 40, or the copy below would prove nothing.
  ASSERT_EQ(Parts->FieldByName(Ea("n_qty"))->AsFloat(), 40);
  Grid->SetValueFromPrevRecord();
  EXPECT_EQ(Parts->State(), dsEdit);
  EXPECT_EQ(Parts->FieldByName(Ea("n_qty"))->AsFloat(), 12.5);
  EXPECT_EQ(Parts->FieldByName(Ea("s_name"))->AsString(), Ea("Гайка М8")) << "only the current column";
  // Gives up the edit, so the copied 12.5 is not written to the server.
  Parts->Cancel();
}

TEST_F(DBGridEhEditActionsTest, ColumnWidthsFitTheirContents)
{
  TColumnEh* Name = Grid->Columns()->Columns(0);
  Name->SetWidth(20);
  // The second argument is the number of rows to measure, -1 for all of them.
  Grid->OptimizeColsWidth({Name}, -1, 0);
  EXPECT_EQ(Name->Width(), 20) << "nothing to measure without data";

  OpenAndShow();
  // A one-letter caption keeps the title from deciding the width; otherwise both measurements
  // could come out equal.
  Name->Title()->SetCaption(Ea("Н"));
  Grid->OptimizeColsWidth({Name}, 1, 0);
  const Integer FirstRow = Name->Width();
  Grid->OptimizeColsWidth({Name}, -1, 0);
  const Integer AllRows = Name->Width();
  EXPECT_GT(AllRows, FirstRow) << "'Гайка М8' is wider than 'Болт М8'";
  EXPECT_GT(FirstRow, 20);
  // Back to 20, so the width checked next can only come from OptimizeWidth.
  Name->SetWidth(20);
  Name->OptimizeWidth();
  EXPECT_EQ(Name->Width(), AllRows) << "the column's own fitting reads every record";

  Name->SetMaxWidth(40);
  Grid->OptimizeColsWidth({Name}, -1, 0);
  EXPECT_EQ(Name->Width(), 40);
  // 0 lifts the limit. With 40 still in force the footer could not pass AllRows + 40, which is
  // above 60.
  Name->SetMaxWidth(0);

  // A long footer widens the column beyond its data.
  Grid->SetFooterRowCount(1);
  Name->Footer()->SetValueType(fvtStaticText);
  Name->Footer()->SetValue(Ea("Итого по всем позициям склада"));
  Grid->OptimizeAllColsWidth(-1, 200);
  EXPECT_GT(Name->Width(), AllRows + 40);
  // Measuring all rows reads through the dataset, yet the first record must still be the current
  // one.
  EXPECT_EQ(Parts->FieldByName(Ea("id"))->AsInteger(), 10) << "the current record stays";
}

} // namespace
