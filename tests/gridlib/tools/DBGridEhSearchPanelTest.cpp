// The grid's search panel over a query of the test server and over a memory
// table: the strip's layout, keys and buttons, Ctrl+F, the filter while
// typing (which leaves the application's own filter alone), the hits
// painted in the cells, and the hit count made on a worker thread while the
// user goes on typing, stopped by a key and by the grid going.
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/foundation/SettingsKeepersEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/Menus.h"
#include "gridlib/tools/DBGridEhSearchPanelControl.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace {

using axisgrid_test::S;
using tools_test::FindSql;
using tools_test::ToolsGridTest;

// These lines are set in front of a grid's other properties in the form's text that Open builds.
// Both strings keep the same indent and end in a line break, so further property lines can be
// joined on, as one of the tests below does.
const std::string PanelOn = "    SearchPanel.Enabled = True\n";
const std::string FilterOnTyping = "    SearchPanel.Enabled = True\n    SearchPanel.FilterOnTyping = True\n";

// Null until the grid has made its panel control. Tests that start with the panel off must check
// the result before using it.
TDBGridSearchPanelControlEh* PanelOf(TCustomDBGridEh* Grid)
{
  return dynamic_cast<TDBGridSearchPanelControlEh*>(Grid->SearchPanelControl());
}

// Runs the event loop until Done, for at most five minutes (a guard against
// a hang).
bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 300000)
{
  // Done is asked before the clock, so a condition that already holds succeeds whatever the limit.
  // The limit is looked at between rounds, and a long message handler can overrun it.
  QElapsedTimer T;
  T.start();
  while (!Done()) {
    if (T.elapsed() > TimeoutMs)
      return false;
    // Focus changes, posted keys and the results of the counting thread arrive through the message
    // loop. Waiting without pumping it would hold back the very thing waited for.
    Application->ProcessMessages();
    // A short sleep leaves processor time to the counting thread instead of spinning on the
    // condition.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// How many pixels of R in Image have exactly Colour.
Integer PixelsOfColour(const QImage& Image, const TRect& R, TColor Colour)
{
  Integer N = 0;
  // Right and Bottom are exclusive, as usual for a TRect. The rectangle has to lie inside the
  // image, since QImage has no pixels to give beyond its edges.
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X) {
      // QRgb keeps red in the high colour byte while RGB() puts it in the low one, so the channels
      // are taken apart and joined again before comparing. The match is exact: a pixel blended at
      // the edge of a letter does not count.
      const QRgb C = Image.pixel(X, Y);
      N += TColor(RGB(qRed(C), qGreen(C), qBlue(C))) == Colour ? 1 : 0;
    }
  return N;
}

// The ids of the records in view, in order.
std::vector<Integer> IdsInView(TDataSet* DS)
{
  std::vector<Integer> Ids;
  // The scan moves the dataset's real cursor. Controls are disabled so that the grid does not
  // follow it, and the bookmark takes the cursor back, so a check of the current record after this
  // call still means what it did before.
  DS->DisableControls();
  const TBookmark Here = DS->Bookmark();
  for (DS->First(); !DS->Eof(); DS->Next())
    Ids.push_back(DS->FieldByName(QStringLiteral("id"))->AsInteger());
  // An empty bookmark means there was no record to return to, and an invalid one that its record
  // is no longer in view. In both cases the cursor stays where the scan ended.
  if (!Here.isEmpty() && DS->BookmarkValid(Here))
    DS->GotoBookmark(Here);
  DS->EnableControls();
  return Ids;
}

// Tests over a query with six rows, ids 1 to 6. The expected id lists below all come from the
// table made here, so a change to its rows changes them.
class SearchPanelQueryTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    tools_test::MakeFindTable();
  }
  TSearchPanelTextEditEh* Box() { return PanelOf(Grid)->FindEditor(); }
  // The assertion inside ends this helper and not the calling test, as googletest's fatal
  // assertions return from the function they stand in. It also obliges the helper to return void.
  void FocusBox()
  {
    Grid->SetFocus();
    // The focus change is handled before the key is sent, so that Ctrl+F meets a grid that already
    // has the focus.
    Application->ProcessMessages();
    gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Box()->Focused(); })) << "Ctrl+F put the focus in the search box";
  }
};

// Checks the strip by arithmetic relative to its client width. With a width of 400 the options
// button starts at 377, the cancel button at 357, and the search box runs from 3 to 356, which
// makes it 353 wide.
TEST_F(SearchPanelQueryTest, EnabledPanelShowsAtTheTopAndLaysOutItsStrip)
{
  Open(FindSql, PanelOn);
  TDBGridSearchPanelControlEh* Panel = PanelOf(Grid);
  ASSERT_TRUE(Panel) << "enabling the panel shows it at once: PersistentShowing is on";
  EXPECT_TRUE(Grid->SearchPanel()->Visible());
  EXPECT_TRUE(Panel->Visible());
  EXPECT_EQ(Panel->Left(), 0);
  EXPECT_EQ(Panel->Top(), 0);
  EXPECT_EQ(Panel->Width(), Grid->ClientWidth());
  EXPECT_EQ(Grid->TopDataOffset() > 0, true);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Panel->Height()) << "the rows begin below the strip";

  // A strip 21 pixels high: 20 x 20 buttons from 3 pixels inside the right
  // edge, a search box 14 high, 3 from the top and the left.
  Panel->SetHeight(21);
  // The height was set by hand, so the children are laid out again before their bounds are read.
  Panel->RealignControls();
  TNavFindButtonEh* Options = Panel->FindButton(gnfbOptionsEh);
  EXPECT_EQ(Options->Width(), 20);
  EXPECT_EQ(Options->Height(), 20);
  EXPECT_EQ(Options->Left() + Options->Width(), Panel->ClientWidth() - 3);
  TNavFindButtonEh* Cancel = Panel->FindButton(gnfbCancelSearchFilterEh);
  EXPECT_TRUE(Cancel->Visible());
  EXPECT_EQ(Cancel->Left() + 20, Options->Left()) << "find next and previous are hidden without text";
  EXPECT_EQ(Box()->Left(), 3);
  EXPECT_EQ(Box()->Top(), 3);
  EXPECT_EQ(Box()->Height(), 14);
  // The box ends one pixel before the cancel button: minus 4 plus 3 from that button's left edge.
  EXPECT_EQ(Box()->Left() + Box()->Width(), Cancel->Left() - 4 + 3);
  EXPECT_EQ(Box()->EmptyDataInfo()->Text(), S("Поиск..."));
  EXPECT_EQ(Cancel->Hint(), S("Показать все записи, которые содержат текст"));
  EXPECT_EQ(Panel->FindButton(gnfbFindNextEh)->Hint(), S("Искать следующее совпадение"));
  EXPECT_EQ(Panel->FindButton(gnfbFindPrevEh)->Hint(), S("Искать предыдущее совпадение"));
  EXPECT_EQ(Options->Hint(), S("Показать опции поиска"));

  // Switching the panel off hides the control without freeing it, which is why Panel can still be
  // asked afterwards, and gives its height back to the rows.
  Grid->SearchPanel()->SetEnabled(false);
  EXPECT_FALSE(Panel->Visible());
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0);
}

// Walks through the conditions for showing the panel: enabled with persistent showing, enabled in
// search mode, or enabled with a text in the box. Each step builds on the state left by the one
// before, so the order matters.
TEST_F(SearchPanelQueryTest, PanelShowsByEnabledPersistentShowingAndText)
{
  Open(FindSql);
  TDBGridSearchPanelEh* SP = Grid->SearchPanel();
  EXPECT_FALSE(SP->Enabled());
  EXPECT_FALSE(SP->Visible());
  EXPECT_EQ(Grid->SearchPanelControl(), nullptr) << "no control until one is needed";
  EXPECT_FALSE(WriteComponentToText(Form).contains(QStringLiteral("SearchPanel.ShortCut")))
    << "Ctrl+F is not written";

  // Persistent showing goes off first. Enabling the panel while it is on would show the strip at
  // once, as the test above relies on.
  SP->SetPersistentShowing(false);
  SP->SetEnabled(true);
  EXPECT_FALSE(SP->Visible()) << "without PersistentShowing an empty panel waits for search mode";
  Grid->SetFocus();
  gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
  // The control may not exist yet when this is first asked, and Box() goes through it, so the null
  // check has to come first.
  ASSERT_TRUE(WaitUntil([&] { return PanelOf(Grid) && Box()->Focused(); }));
  EXPECT_TRUE(SP->Visible());
  gui_test::Key(Box(), Qt::Key_Tab);
  EXPECT_FALSE(SP->Visible()) << "leaving search mode with an empty text hides it";

  gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&] { return Box()->Focused(); }));
  gui_test::Type(Box(), S("abc"));
  gui_test::Key(Box(), Qt::Key_Tab);
  EXPECT_TRUE(SP->Visible()) << "with text it stays";

  SP->SetSearchingText(String());
  SP->SetSearchingText(S("cab"));
  EXPECT_EQ(Box()->Text(), S("cab")) << "the text from code reaches the box";
  // A shortcut that differs from the default is now written with the form, where Ctrl+F was left
  // out above.
  SP->SetShortCut(ShortCut(Word('K'), TShiftState{ssCtrl}));
  EXPECT_TRUE(WriteComponentToText(Form).contains(QStringLiteral("SearchPanel.ShortCut")));
  Grid->SetFocus();
  gui_test::Key(Grid, Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(WaitUntil([&] { return Box()->Focused(); })) << "its own shortcut opens it";
}

TEST_F(SearchPanelQueryTest, BaseStripLeavesEveryMasterActionToADescendant)
{
  Open(FindSql);
  // The form owns the strip and frees it, so the test does not.
  auto* Strip = new TSearchPanelControlEh(Form);
  // Never laid out: only the operations left to a descendant are called.
  struct Case {
    std::function<void()> Call;
    const char* Text;
  };
  // The lambdas below capture these by reference. They are declared ahead of the table so that
  // they are still alive when the calls are made.
  Word Key = 0;
  QChar Ch;
  TColor A = clNone;
  TColor B = clNone;
  // The texts are compared to the character, final space included, so an entry has to follow what
  // the method raises and cannot be worked out from the method's name.
  const Case Cases[] = {
    {[&] { Strip->AcquireMasterControlFocus(); }, "Method TSearchPanelControlEh.AcquireMasterControlFocus is not implemented."},
    {[&] { Strip->CanPerformSearchActionInMasterControl(); }, "Method TSearchPanelControlEh.AcquireMasterControlFocus is not implemented."},
    {[&] { Strip->SetMasterControlSearchEditMode(true); }, "Method TSearchPanelControlEh.SetGetMasterControlSearchEditMode is not implemented."},
    {[&] { Strip->GetMasterControlSearchEditMode(); }, "Method TSearchPanelControlEh.GetMasterControlSearchEditMode is not implemented."},
    {[&] { Strip->CancelSearchFilterEnable(); }, "Method TSearchPanelControlEh.CancelSearchFilterEnable is not implemented."},
    {[&] { Strip->MasterControlFindNext(); }, "Method TSearchPanelControlEh.MasterControlFindNext is not implemented."},
    {[&] { Strip->MasterControlFindPrev(); }, "Method TSearchPanelControlEh.MasterControlFindPrev is not implemented."},
    {[&] { Strip->MasterControlProcessFindEditorKeyDown(Key, TShiftState()); }, "Method TSearchPanelControlEh.MasterControlProcessFindEditorKeyDown is not implemented."},
    {[&] { Strip->ProcessMasterControlSearchPanelFindEditorKeyPress(Ch); }, "Method TSearchPanelControlEh.ProcessMasterControlSearchPanelFindEditorKeyPress is not implemented."},
    {[&] { Strip->GetFindEditorBorderColor(); }, "Method TSearchPanelControlEh.GetEditorBorderColor is not implemented."},
    {[&] { Strip->GetBorderColor(); }, "Method TSearchPanelControlEh.GetBorderColor is not implemented."},
    {[&] { Strip->GetPaintColors(A, B); }, "Method TSearchPanelControlEh.GetPaintColors is not implemented."},
    {[&] { Strip->MasterControlApplySearchFilter(); }, "Method TSearchPanelControlEh.MasterControlApplySearchFilter is not implemented."},
    {[&] { Strip->MasterControlCancelSearchEditorMode(); }, "Method TSearchPanelControlEh.MasterControlCancelSearchEditorMode is not implemented."},
    {[&] { Strip->MasterControlFilterEnabled(); }, "Method TSearchPanelControlEh.MasterControlFilterEnabled is not implemented."},
    {[&] { Strip->FilterOnTyping(); }, "Method TSearchPanelControlEh.FilterOnTyping is not implemented "},
    {[&] { Strip->FilterEnabled(); }, "Method TSearchPanelControlEh.FilterEnabled is not implemented "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    try {
      C.Call();
      // Reached when the call returns normally. The failure is not fatal, so the remaining
      // operations are still tried.
      ADD_FAILURE() << "did not raise";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(C.Text));
    }
  }
}

// Follows a text through its two stages: typing moves to the first hit and leaves the rows alone,
// then Enter turns the same text into a filter.
TEST_F(SearchPanelQueryTest, CtrlFOpensThePanelAndEnterTurnsTheTextIntoAFilter)
{
  Open(FindSql, PanelOn);
  FocusBox();
  EXPECT_TRUE(Grid->SearchEditorMode());
  EXPECT_TRUE(Grid->SearchPanel()->Active());

  // Enter with an empty box leaves search mode.
  gui_test::Key(Box(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_FALSE(Grid->SearchEditorMode());
  EXPECT_TRUE(Grid->Focused());

  FocusBox();
  gui_test::Type(Box(), S("болт"));
  EXPECT_EQ(Grid->SearchPanel()->SearchingText(), S("болт"));
  // IdsInView puts the cursor back, so the check of the current id on the next line still sees
  // where typing left it.
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6})) << "no filter while typing by default";
  EXPECT_EQ(CurrentId(), 1) << "typing finds the first hit";
  // One button with two roles. Image 14 goes with showing the matching records while the text is
  // not applied; once it is applied the image becomes 10 and the hint speaks of cancelling.
  // Clicking it then clears text and filter and brings image 14 back.
  TNavFindButtonEh* Cancel = PanelOf(Grid)->FindButton(gnfbCancelSearchFilterEh);
  EXPECT_EQ(Cancel->ImageIndex(), 14);
  EXPECT_TRUE(PanelOf(Grid)->FindButton(gnfbFindNextEh)->Visible());

  gui_test::Key(Box(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // Rows 1 and 2 hold the word in s_name, row 5 in s_note. The capital in row 1 does not matter,
  // as case is ignored by default.
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 5})) << "the text in any visible column, any case";
  EXPECT_TRUE(Box()->TextAppliedAsFilter());
  EXPECT_EQ(Cancel->ImageIndex(), 10);
  EXPECT_EQ(Cancel->Hint(), S("Отменить фильтр и очистить строку поиска"));

  // The same button again clears the text and the filter.
  Cancel->Click();
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(Box()->Text().isEmpty());
  EXPECT_TRUE(Grid->SearchPanel()->SearchingText().isEmpty());
  EXPECT_EQ(Cancel->ImageIndex(), 14);
}

TEST_F(SearchPanelQueryTest, ArrowsAndShiftEnterWalkTheHitsAndTabLeaves)
{
  // With the panel's filter disabled the cancel button goes away, and Enter moves to the next hit
  // where it would otherwise apply the filter.
  Open(FindSql, "    SearchPanel.Enabled = True\n    SearchPanel.FilterEnabled = False\n");
  EXPECT_FALSE(PanelOf(Grid)->FindButton(gnfbCancelSearchFilterEh)->Visible());
  FocusBox();
  gui_test::Type(Box(), S("cat"));
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(CurrentField(), S("s_note"));
  struct Step {
    int QtKey;
    Qt::KeyboardModifiers Mods;
    const char* Text;
    Integer Id;
  };
  // The hits are rows 1, 2 and 3, and the walk starts on 1 where typing left it. The expected ids
  // thus go 2, 3, 1, 3, 2, with one wrap in each direction.
  const Step Steps[] = {
    {Qt::Key_Down, Qt::NoModifier, "", 2},          // concatenate
    {Qt::Key_Return, Qt::NoModifier, "\r", 3},      // Cat
    {Qt::Key_Return, Qt::NoModifier, "\r", 1},      // wraps to the top
    {Qt::Key_Up, Qt::NoModifier, "", 3},            // wraps to the bottom
    {Qt::Key_Return, Qt::ShiftModifier, "\r", 2},   // Shift+Enter searches back
  };
  for (const Step& St : Steps) {
    // Enter carries its character as well as its key code, as a real key press would; the arrows
    // carry none.
    gui_test::Key(Box(), St.QtKey, St.Mods, QString::fromLatin1(St.Text));
    EXPECT_EQ(CurrentId(), St.Id) << "after key " << St.QtKey;
    EXPECT_TRUE(Box()->Focused()) << "the search stays in the box";
  }
  gui_test::Key(Box(), Qt::Key_Tab);
  EXPECT_FALSE(Grid->SearchEditorMode()) << "Tab leaves search mode";
  EXPECT_TRUE(WaitUntil([&] { return Grid->Focused(); }));
  EXPECT_EQ(Grid->SearchPanel()->SearchingText(), S("cat")) << "the text stays for the next time";
}

// The search filter works beside the dataset's Filter, Filtered and OnFilterRecord and does not
// borrow them. The test changes those three before, during and after a search and checks that the
// two sets of conditions simply combine.
TEST_F(SearchPanelQueryTest, FilterOnTypingKeepsTheApplicationsOwnFilter)
{
  Open(FindSql, FilterOnTyping);
  // The form's own filters: a handler that hides id 2, and a filter text
  // it keeps switched off.
  Items->SetFilter(QStringLiteral("id = 6"));
  Items->SetFilteredValue(false);
  // Reads the id of the record being tested from the dataset it is handed, so the same handler
  // would serve another dataset with an id field.
  const TFilterRecordEvent Hide2 = [](TDataSet* DS, bool& Accept) {
    Accept = DS->FieldByName(QStringLiteral("id"))->AsInteger() != 2;
  };
  Items->SetOnFilterRecord(Hide2);
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6})) << "Filtered is off";
  // The text goes before Filtered is switched on, because "id = 6" would otherwise take part as
  // well and the handler could not be seen on its own.
  Items->SetFilter(QString());
  Items->SetFilteredValue(true);
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 3, 4, 5, 6}));

  FocusBox();
  gui_test::Type(Box(), S("болт"));
  // The search matches 1, 2 and 5, and the handler takes out 2.
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 5})) << "both the form's filter and the search";
  EXPECT_TRUE(Grid->SearchFilterActive());
  EXPECT_TRUE(Items->Filtered());
  EXPECT_TRUE(Items->Filter().isEmpty());

  // The form replaces its handler meanwhile: the search never writes one back.
  const TFilterRecordEvent Hide5 = [](TDataSet* DS, bool& Accept) {
    Accept = DS->FieldByName(QStringLiteral("id"))->AsInteger() != 5;
  };
  Items->SetOnFilterRecord(Hide5);
  // The new handler counts at once, with the search still on: of 1, 2 and 5 it now takes out 5,
  // and 2 comes back.
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2}));
  // Escape ends the search filter and leaves the dataset's own filter running, so just row 5 stays
  // hidden.
  gui_test::Key(Box(), Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_FALSE(Grid->SearchFilterActive());
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 6})) << "the replaced handler still filters";
  EXPECT_TRUE(Items->Filtered());

  // With the form's filter off the search filters alone, and leaves it off.
  Items->SetFilteredValue(false);
  FocusBox();
  gui_test::Type(Box(), S("cat"));
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3}));
  // Three presses for the three letters of "cat". The last one empties the box, which has to lift
  // the filter and not look for an empty text.
  gui_test::Key(Box(), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  gui_test::Key(Box(), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  gui_test::Key(Box(), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6})) << "an empty box shows every row";
  EXPECT_FALSE(Items->Filtered());
  EXPECT_EQ(PanelOf(Grid)->GetSearchInfoText(), String()) << "a query has no memory table: no count";
}

TEST_F(SearchPanelQueryTest, CurrentCellHitTakesItsOwnColour)
{
  Open(FindSql, PanelOn);
  FocusBox();
  gui_test::Type(Box(), S("болт"));
  // The colours depend on which cell is current, so the position is made sure of before the
  // picture is taken.
  ASSERT_EQ(CurrentId(), 1);
  ASSERT_EQ(CurrentField(), S("s_name"));
  const QImage Image = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Image, QStringLiteral("searchpanel-query-hits.png"));
  auto Count = [&](const TRect& R, TColor Colour) { return PixelsOfColour(Image, R, Colour); };
  // No filter is on, so the row at Top + n shows id n + 1. Col() counts grid columns, and the one
  // after s_name is s_note.
  const Integer Top = Grid->TopDataOffset();
  const TColor Current = Grid->SearchPanel()->GetCurrentCellHitHighlightColor();
  const TColor Hit = Grid->SearchPanel()->GetHitHighlightColor();
  // The floor of 20 pixels asks for a visible patch of the colour without fixing how wide the font
  // draws the word.
  EXPECT_GT(Count(Grid->CalcCellRect(Grid->Col(), Top), Current), 20) << "Болт М6, the current cell";
  EXPECT_GT(Count(Grid->CalcCellRect(Grid->Col(), Top + 1), Hit), 20) << "болт м8";
  EXPECT_GT(Count(Grid->CalcCellRect(Grid->Col() + 1, Top + 4), Hit), 20) << "болт в заметке";
  EXPECT_EQ(Count(Grid->CalcCellRect(Grid->Col(), Top + 2), Hit), 0) << "Гайка";
}

// The search filter hangs on the dataset and not on the grid alone, so it must be taken off when
// the dataset closes and when the grid is given another one.
TEST_F(SearchPanelQueryTest, ClosedQueryTakesTheSearchFilterAlong)
{
  Open(FindSql, FilterOnTyping);
  FocusBox();
  gui_test::Type(Box(), S("abc"));
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{4, 5}));
  Items->Close();
  EXPECT_FALSE(Grid->SearchFilterActive());
  // Looks at the dataset's side as well as the grid's: a hook left behind would go on hiding rows
  // after the reopening below.
  EXPECT_FALSE(Items->HasExtraRecordFilter());
  Items->Open();
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));

  // Another dataset behind the grid: the first one keeps no search hook.
  FocusBox();
  gui_test::Type(Box(), S("abc"));
  ASSERT_TRUE(Items->HasExtraRecordFilter());
  // A local query on the same connection. The data source is turned back to Items before the end
  // of the test, so the grid does not point at this query when it is destroyed.
  TADOQuery Other(nullptr);
  Other.SetConnection(Db.get());
  Other.SQL()->SetText(QString::fromLatin1(FindSql));
  Other.Open();
  auto* Source = tools_test::Find<TDataSource>(Form, "ItemsSource");
  Source->SetDataSet(nullptr);
  Source->SetDataSet(&Other);
  EXPECT_FALSE(Items->HasExtraRecordFilter());
  EXPECT_EQ(IdsInView(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6}));
  Grid->SearchPanel()->SetSearchingText(S("cab"));
  // A text set from code is turned into a filter explicitly here. Of the six rows just the last
  // one holds "cab".
  Grid->SearchPanel()->ApplySearchFilter();
  EXPECT_EQ(IdsInView(&Other), (std::vector<Integer>{6}));
  Source->SetDataSet(nullptr);
  Source->SetDataSet(Items);
  EXPECT_FALSE(Other.HasExtraRecordFilter());
}

// ---------------------------------------------------------------------------
// Over a memory table.

class SearchPanelMemTableTest : public ToolsGridTest {
protected:
  // The order is the point. The form goes first and takes the grid with it, which stops a count
  // that may still be reading the table; then the data source, and the table last. Form is null if
  // a test has already deleted it, and deleting null does nothing.
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    Source.reset();
    Table.reset();
    ToolsGridTest::TearDown();
  }
  // Rows "Деталь N" with a note that holds "болт" on every tenth row (twice
  // on every hundredth).
  void MakeTable(Integer N)
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("s_note"), ftWideString, 40);
    Table->CreateDataSet();
    // Controls stay disabled during the load, so that thousands of appends are not followed by
    // anything attached to the table.
    Table->DisableControls();
    for (Integer I = 1; I <= N; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      Table->FieldByName(S("s_name"))->SetAsString(S("Деталь %1").arg(I));
      // Multiples of 100 are tested first because they are multiples of 10 too. Row 100 gets the
      // word twice, row 110 once, row 101 not at all. Of 1000 rows, 100 hold it and 10 of those
      // hold it twice.
      Table->FieldByName(S("s_note"))->SetAsString(I % 100 == 0 ? S("болт и Болт") : I % 10 == 0 ? S("болт") : S("гайка"));
      Table->Post();
    }
    Table->EnableControls();
    // Appending leaves the cursor on the last row, while the searches are expected to start from
    // the first.
    Table->First();
  }
  // Needs the table from MakeTable, which the data source is pointed at. The form owns the grid,
  // and Height is the grid's own height, which decides how many rows can be seen in the painting
  // tests.
  void ShowGrid(bool FilterWhileTyping, Integer Height = 300)
  {
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 420, Height + 20);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 400, Height);
    for (const char* F : {"id", "s_name", "s_note"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(120);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source.get());
    Grid->SearchPanel()->SetFilterOnTyping(FilterWhileTyping);
    Grid->SearchPanel()->SetEnabled(true);
    Form->Show();
    Application->ProcessMessages();
  }
  TSearchPanelTextEditEh* Box() { return PanelOf(Grid)->FindEditor(); }
  // Adds to what the box already holds: "бол" followed by "т" searches for "болт". A test that
  // wants a fresh text must empty the box first. The focus is moved just when the box does not
  // have it.
  void TypeInBox(const QString& Text)
  {
    if (!Box()->Focused()) {
      Grid->SetFocus();
      gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
      ASSERT_TRUE(WaitUntil([&] { return Box()->Focused(); }));
    }
    gui_test::Type(Box(), Text);
  }
  // False while a count runs and also after one was stopped by a key, so waiting on it is right
  // just where the count is expected to reach its end.
  bool CountDone() { return PanelOf(Grid)->SearchResultFinished(); }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
};

// People type е for ё and the reverse: the panel's cell test (count, filter,
// find) and the hits painted take either for the other, in every mode.
TEST(SearchPanelMatch, YoAndYeFindEachOther)
{
  // Hits lists the zero-based starts of the matches; an empty list means the cell does not match.
  struct Case {
    const char* Sought;
    const char* Cell;
    bool CaseSensitive, WholeWords, BeginsWith;
    std::vector<Integer> Hits;
  };
  // In the first case the words start at 0 and 13. With case sensitivity "елка" does not find
  // "Ёлка", though "Елка" does: the two letters are equal, their case is not. In the last case
  // "Ежи" is passed over as a longer word, which leaves position 6.
  const Case Cases[] = {
    {"ёлка", "Елка у дома, елка", false, false, false, {0, 13}},
    {"елка", "Ёлка", true, false, false, {}},
    {"Елка", "Ёлка", true, false, false, {0}},
    {"зелёный", "Зеленый цвет", false, true, false, {0}},
    {"зелен", "Зелёный цвет", false, true, false, {}},
    {"ЗЕЛЕН", "зелёный цвет", false, false, true, {0}},
    {"ёж", "Ежи и ёж", false, true, false, {6}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Sought + std::string(" in ") + C.Cell);
    const TSearchPanelMatchEh M =
      TSearchPanelMatchEh::Make(S(C.Sought), C.CaseSensitive, C.WholeWords, C.BeginsWith);
    // The yes-or-no test and the list of positions must agree, or the count and filter would
    // differ from what is painted.
    EXPECT_EQ(M.Hits(S(C.Cell)), !C.Hits.empty());
    EXPECT_EQ(M.HitPositions(S(C.Cell)), C.Hits);
  }
}

TEST_F(SearchPanelMemTableTest, HitCountCountsCellsNotOccurrences)
{
  MakeTable(1000);
  ShowGrid(false);
  TDBGridSearchPanelControlEh* Panel = PanelOf(Grid);
  EXPECT_EQ(Panel->GetSearchInfoText(), String()) << "no text, no count";
  EXPECT_EQ(Panel->SearchResultThread(), nullptr);

  struct Case {
    const char* Text;
    Integer Cells;
  };
  const Case Cases[] = {
    {"болт", 100},          // a cell with it twice counts once
    {"деталь 10", 12},      // 10, 100..109, 1000
    {"ДЕТАЛЬ 1000", 1},
    {"шайба", 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    // The box still holds the previous case's text, and TypeInBox would add to it.
    Box()->SetTextInternal(String());
    TypeInBox(S(C.Text));
    ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
    EXPECT_EQ(Panel->FoundCells(), C.Cells);
    EXPECT_EQ(Panel->GetSearchInfoText(), String::number(C.Cells));
    EXPECT_GT(Panel->GetSearchInfoBoxWidth(), 0);
  }
  // "Деталь 100" and its like contain the text but go on with another digit, so they are not
  // whole-word matches, and 12 falls to 1.
  Grid->SearchPanel()->SetWholeWords(true);
  Box()->SetTextInternal(String());
  TypeInBox(S("деталь 10"));
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  EXPECT_EQ(Panel->FoundCells(), 1) << "whole words: only Деталь 10";

  // A field shown through its text event is counted as shown.
  Table->FieldByName(S("s_note"))->OnGetText = [](TField* F, String& Text, bool) {
    // No cell stores "винт", so a count over stored values would give 0. Shown through the event,
    // the 900 rows that are not multiples of 10 have it.
    Text = F->AsString() == S("гайка") ? S("винт") : F->AsString();
  };
  Grid->SearchPanel()->SetWholeWords(false);
  Box()->SetTextInternal(String());
  TypeInBox(S("винт"));
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  EXPECT_EQ(Panel->FoundCells(), 900);
}

// Slows the count down to watch it from outside: 3000 rows of 3 columns at 300 microseconds a cell
// take at least 2.7 seconds, which leaves time to see interim numbers and to type another letter.
TEST_F(SearchPanelMemTableTest, CountGrowsInParenthesesThenEndsAndRestartsOnANewText)
{
  MakeTable(3000);
  ShowGrid(false);
  // An application's cell test slow enough for the count to take seconds.
  std::atomic<Integer> Asked{0};
  // The counter is atomic, so it holds whichever thread the handler is called on. The answer
  // itself comes from the grid's default test, so the result is the usual one.
  Grid->SearchPanel()->OnCheckCellHitSearch = [&](TCustomDBGridEh* G, TColumnEh* Column, bool& Accept) {
    ++Asked;
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    G->DefaultCheckCellHitSearchPanelData(Column, Accept);
  };
  TDBGridSearchPanelControlEh* Panel = PanelOf(Grid);
  TypeInBox(S("бол"));
  TSearchResultThread* First = Panel->SearchResultThread();
  ASSERT_TRUE(First);
  std::set<QString> Interim;
  ASSERT_TRUE(WaitUntil([&] {
    const QString T = Panel->GetSearchInfoText();
    if (T.startsWith(QLatin1Char('(')))
      Interim.insert(T);
    // The set drops repeats, so two entries mean that the displayed number has changed while
    // counting.
    return Interim.size() >= 2;
  })) << "the count shows in parentheses while it runs, growing";
  EXPECT_FALSE(CountDone());

  // A further letter while counting: the running count stops, is waited
  // for, and a new one starts.
  TypeInBox(S("т"));
  EXPECT_NE(Panel->SearchResultThread(), nullptr);
  // The new count has just begun, and the result of the one broken off must not pass for it.
  EXPECT_FALSE(CountDone());
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }, 60000));
  EXPECT_EQ(Panel->GetSearchInfoText(), QStringLiteral("300"));
  // One full count asks 3000 times 3, that is 9000 cells. The count that was broken off asked some
  // more before it, hence strictly greater.
  EXPECT_GT(Asked.load(), 9000) << "every visible cell was asked";
}

TEST_F(SearchPanelMemTableTest, KeyPressStopsTheCountAndTheBoxEmpties)
{
  MakeTable(3000);
  ShowGrid(false);
  // A key that reaches the box while a slice of rows is read (an arrow:
  // the text does not change).
  std::atomic<bool> PressKey{false};
  Grid->SearchPanel()->OnCheckCellHitSearch = [&](TCustomDBGridEh* G, TColumnEh* Column, bool& Accept) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    // The exchange clears the flag as it reads it, so one request posts one key. The key is posted
    // and not sent, so it waits in the queue while the count is at work, as a user's key would.
    if (PressKey.exchange(false))
      PostMessage(GetFocus(), WM_KEYDOWN, VK_RIGHT, 0);
    G->DefaultCheckCellHitSearchPanelData(Column, Accept);
  };
  TDBGridSearchPanelControlEh* Panel = PanelOf(Grid);
  TypeInBox(S("болт"));
  // Parentheses show that the count is under way. Asking for the key earlier could let it arrive
  // before there is anything to stop.
  ASSERT_TRUE(WaitUntil([&] { return Panel->GetSearchInfoText().startsWith(QLatin1Char('(')); }));
  PressKey = true;
  // The thread ending and the count being complete are different things: here the thread has
  // finished, yet CountDone() stays false.
  ASSERT_TRUE(WaitUntil([&] { return Panel->SearchResultThread()->Finished(); }));
  Application->ProcessMessages();
  // Minus one stands for no result, as distinct from 0, which is a finished count without hits.
  EXPECT_EQ(Panel->FoundCells(), -1);
  EXPECT_EQ(Panel->GetSearchInfoText(), String()) << "a stopped count shows nothing";
  EXPECT_FALSE(CountDone());
  EXPECT_EQ(Box()->Text(), S("болт"));
}

TEST_F(SearchPanelMemTableTest, FreeingTheGridWhileCountingStopsAndWaits)
{
  // Many rows, so that the count is still running when the form is deleted; the check of
  // CountDone() below confirms it.
  MakeTable(20000);
  ShowGrid(false);
  TypeInBox(S("деталь"));
  ASSERT_NE(PanelOf(Grid)->SearchResultThread(), nullptr);
  EXPECT_FALSE(CountDone());
  delete Form;   // the grid goes with its form, the count with the grid
  Form = nullptr;
  // Deleted together with the form, so the pointer is cleared as well. The table belongs to the
  // fixture and lives on, which lets the last check look for a filter left behind on it.
  Grid = nullptr;
  Application->ProcessMessages();   // nothing queued by the count runs now
  EXPECT_FALSE(Table->ExtraFilters()->ActiveFilterCount() > 0);
}

TEST_F(SearchPanelMemTableTest, FilterOnTypingKeepsOnlyMatchingRowsAndCounts)
{
  MakeTable(1000);
  ShowGrid(true);
  TypeInBox(S("болт"));
  EXPECT_EQ(Table->RecordCount(), 100);
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  EXPECT_EQ(PanelOf(Grid)->FoundCells(), 100);
  // Makes the text "болт и", which stands just in the rows whose number is a multiple of 100: ten
  // out of 1000.
  TypeInBox(S(" и"));
  EXPECT_EQ(Table->RecordCount(), 10);
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  EXPECT_EQ(PanelOf(Grid)->FoundCells(), 10);
  EXPECT_FALSE(Table->Filtered()) << "the table's own filter is not used";
  // Escape takes away the filter and the text together, so all rows return and there is no count
  // to show.
  gui_test::Key(Box(), Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_EQ(Table->RecordCount(), 1000);
  EXPECT_EQ(PanelOf(Grid)->GetSearchInfoText(), String());
}

TEST_F(SearchPanelMemTableTest, FilterPassBrokenOffByAKeyRunsAgainWhole)
{
  MakeTable(1000);
  ShowGrid(true);
  // Typing a letter and deleting it leaves the box focused with an empty text and the full table,
  // the starting point for the steps below.
  TypeInBox(S("x"));
  gui_test::Key(Box(), Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  ASSERT_EQ(Table->RecordCount(), 1000);
  // A key that does not change the text waits while the filter runs: the
  // pass is dropped, and must not leave the view as it was.
  Grid->SearchPanel()->SetSearchingTextDirect(S("Деталь 99"));
  // Posted before the filter is set, so that the key is already waiting when the pass starts. In
  // the other order the pass would run through undisturbed.
  PostMessage(Box(), WM_KEYDOWN, VK_RIGHT, 0);
  Grid->SetSearchFilter(S("Деталь 99"));
  // The full result would be 11 rows: number 99 and 990 to 999.
  EXPECT_NE(Table->RecordCount(), 11) << "the pass was broken off: the view is stale";
  // WaitUntil runs the message loop, which first handles the waiting key and then lets the pass
  // run again.
  ASSERT_TRUE(WaitUntil([&] { return Table->RecordCount() == 11; }, 5000))
    << "the whole pass ran once the key was handled";
}

TEST_F(SearchPanelMemTableTest, HitsArePaintedInTheCells)
{
  MakeTable(50);
  // Taller than the default, because the row of id 20 has to be on screen.
  ShowGrid(false, 560);
  Grid->Columns()->Columns(0)->SetWidth(40);
  TypeInBox(S("болт"));
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  ASSERT_EQ(Table->FieldByName(S("id"))->AsInteger(), 10) << "typing found the first hit";
  // Makes s_note the current column. Together with the current row, id 10, this makes a cell with
  // a hit the current one.
  Grid->SetSelectedIndex(2);
  Application->ProcessMessages();
  const QImage Image = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Image, QStringLiteral("searchpanel-hits.png"));
  auto CountColour = [&](const TRect& R, TColor Colour) { return PixelsOfColour(Image, R, Colour); };
  const TColor Hit = Grid->SearchPanel()->GetHitHighlightColor();
  const TColor Current = Grid->SearchPanel()->GetCurrentCellHitHighlightColor();
  EXPECT_EQ(Hit, TColor(RGB(255, 255, 150)));
  EXPECT_EQ(Current, TColor(RGB(253, 150, 87)));
  // Rows are id 1, 2, ...: the note of id 10 is current, id 20's is a hit.
  const Integer NoteCol = 3;   // after the indicator
  const Integer FirstData = Grid->TopDataOffset();
  // The row at FirstData + n shows id n + 1, so the three rectangles are the notes of ids 10, 20
  // and 5, the last holding "гайка".
  const TRect CurrentCell = Grid->CalcCellRect(NoteCol, FirstData + 9);
  const TRect OtherHit = Grid->CalcCellRect(NoteCol, FirstData + 1 + 9 + 9);
  const TRect NoHit = Grid->CalcCellRect(NoteCol, FirstData + 4);
  // How many rows fit depends on the font's row height. If id 20 is cut off, its pixels are not in
  // the picture, and the test is skipped instead of reading outside it.
  if (OtherHit.Bottom > Image.height())
    GTEST_SKIP() << "the grid shows too few rows";
  EXPECT_GT(CountColour(CurrentCell, Current), 20) << "the current cell's hit in its own colour";
  EXPECT_GT(CountColour(OtherHit, Hit), 20);
  EXPECT_EQ(CountColour(OtherHit, Current), 0);
  EXPECT_EQ(CountColour(NoHit, Hit), 0);
}

// Under the current-column scope the panel's own text is looked for in the
// current column only; strings a handler gives are shown wherever they stand.
TEST_F(SearchPanelMemTableTest, CurrentColumnScopeLimitsOnlyThePanelsText)
{
  MakeTable(50);
  ShowGrid(false, 560);
  TypeInBox(S("болт"));
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  Grid->SearchPanel()->SetSearchScope(gssCurrentColumnEh);
  Table->First();
  // The id column becomes the current one, which puts the note column, where the hits are, outside
  // the scope.
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();
  const TColor Hit = Grid->SearchPanel()->GetHitHighlightColor();
  const Integer NameCol = 2, NoteCol = 3;   // after the indicator
  // The name cell is that of id 3 and holds "Деталь 3"; the note cell is that of id 10 and holds
  // "болт".
  const TRect Name = Grid->CalcCellRect(NameCol, Grid->TopDataOffset() + 2);
  const TRect Note = Grid->CalcCellRect(NoteCol, Grid->TopDataOffset() + 9);
  QImage Image = dbgrid_test::GridSnapshot(Grid);
  EXPECT_EQ(PixelsOfColour(Image, Note, Hit), 0) << "the panel's text outside the current column";

  Grid->SearchPanel()->OnGetHighlightStrings = [](TCustomDBGridEh*, TColumnEh* Column, std::vector<String>& Strings) {
    if (Column->FieldName() == S("s_name"))
      Strings.push_back(S("Деталь"));
  };
  // The handler was set after the last picture, so the cells are marked for painting again.
  Grid->Invalidate();
  Image = dbgrid_test::GridSnapshot(Grid);
  EXPECT_GT(PixelsOfColour(Image, Name, Hit), 20) << "the handler's string in another column";
  Grid->SearchPanel()->OnGetHighlightStrings = nullptr;
}

// A grid that tells which hit counts it writes into its cells.
class THitCountGrid : public TDBGridEh {
public:
  using TDBGridEh::TDBGridEh;
  // Grows with each drawing of a count and is not emptied by the grid, so a test clears it just
  // before the painting it wants to look at.
  std::vector<std::string> Counts;
  // Notes the text, then passes the call on unchanged, so the cell is painted as in an ordinary
  // grid. The font size is compared after integer division: a size of 9 gives 4.
  void DrawCellSearchHitCount(const String& Text, TRect ARect, TColor Color, Integer FontSize, TFont* AFont) override
  {
    Counts.push_back(Text.toStdString());
    EXPECT_EQ(FontSize, Font()->Size() / 2) << "half the grid's font";
    TDBGridEh::DrawCellSearchHitCount(Text, ARect, Color, FontSize, AFont);
  }
};

// A cell the search panel's text hits shows the number of places at its
// top right: twice in "болт и Болт", once in "болт".
TEST_F(SearchPanelMemTableTest, HitCellsShowHowOftenTheTextStandsInThem)
{
  MakeTable(100);
  Form = new TForm(Application, 0);
  Form->SetBounds(0, 0, 420, 340);
  // ShowGrid makes a plain grid, so the set-up is repeated here with the recording one. Grid
  // points at the same object, which keeps the fixture's helpers usable.
  auto* Counting = new THitCountGrid(Form);
  Grid = Counting;
  Grid->SetParent(Form);
  Grid->SetBounds(8, 8, 400, 300);
  for (const char* F : {"id", "s_name", "s_note"}) {
    TColumnEh* C = Grid->Columns()->Add();
    C->SetFieldName(S(F));
    C->SetWidth(120);
  }
  Source = std::make_unique<TDataSource>(nullptr);
  Source->SetDataSet(Table.get());
  Grid->SetDataSource(Source.get());
  Grid->SearchPanel()->SetFilterOnTyping(true);
  Grid->SearchPanel()->SetEnabled(true);
  Form->Show();
  Application->ProcessMessages();
  TypeInBox(S("болт"));
  ASSERT_TRUE(WaitUntil([&] { return CountDone(); }));
  Grid->SearchPanel()->SetSearchScope(gssEntireGridEh);
  // Brings id 100 into view, the one row of the ten that holds the word twice.
  Table->Last();
  Application->ProcessMessages();
  Counting->Counts.clear();
  // The picture itself is not used; taking it makes the grid draw its cells, and that fills
  // Counts.
  dbgrid_test::GridSnapshot(Grid);
  // Filtered while typing: the ten rows of a hit, the last one twice.
  std::sort(Counting->Counts.begin(), Counting->Counts.end());
  // Rows 10 to 90 give nine times "1" and row 100 gives "2". Both lists are in sorted order, so
  // the order in which cells are painted does not matter.
  std::vector<std::string> Want(9, "1");
  Want.push_back("2");
  EXPECT_EQ(Counting->Counts, Want);
}

// The options button's menu: the offered options checked as they stand; a
// click changes the option and leaves the menu open; the options are kept
// in the grid's saved layout while the panel is enabled.
TEST_F(SearchPanelQueryTest, OptionsMenuOffersTheOptionsAndTheLayoutKeepsThem)
{
  Open(FindSql, PanelOn);
  TDBGridSearchPanelControlEh* Panel = PanelOf(Grid);
  ASSERT_TRUE(Panel);
  TDBGridSearchPanelEh* SP = Grid->SearchPanel();
  QStringList Captions;
  QStringList ScopeCaptions;
  std::vector<bool> ScopeChecks;
  String Pick;
  // Takes the place of the user: it is handed the menu about to open, notes captions and checks,
  // and returns the item to click, or null if none matches. The notes show the options as they
  // stood before that click takes effect.
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) -> TMenuItem* {
    Captions.clear();
    ScopeCaptions.clear();
    ScopeChecks.clear();
    TMenuItem* Picked = nullptr;
    for (Integer I = 0; I < Menu->Items()->Count(); ++I) {
      TMenuItem* Item = Menu->Items()->Items(I);
      Captions << Item->Caption() + (Item->Checked() ? QStringLiteral(" [x]") : QString());
      // Goes one level down, which is where the two search scopes are. Their captions are kept
      // apart from those of the main menu.
      for (Integer J = 0; J < Item->Count(); ++J) {
        ScopeCaptions << Item->Items(J)->Caption();
        ScopeChecks.push_back(Item->Items(J)->Checked());
        if (Item->Items(J)->Caption() == Pick)
          Picked = Item->Items(J);
      }
      if (Item->Caption() == Pick)
        Picked = Item;
    }
    return Picked;
  });
  // The hook is set on the class and refers to local variables of this test. It must be taken off
  // on every way out, including the early return of a failed assertion.
  ScopeExit Unhook([] { TPopupMenu::SetPopupHook(nullptr); });
  auto Choose = [&](const char* Caption) {
    Pick = S(Caption);
    gui_test::Click(Panel->FindButton(gnfbOptionsEh));
    Application->ProcessMessages();
  };

  Choose("С учетом регистра");
  EXPECT_EQ(Captions, QStringList({S("Область поиска"), S("С учетом регистра"), S("Целые слова"), S("Начинается с"),
                                   S("(Закрыть)")}));
  EXPECT_EQ(ScopeCaptions, QStringList({S("Текущая колонка"), S("Вся таблица")}));
  // The whole grid is the scope to begin with, so the second entry is the checked one.
  EXPECT_EQ(ScopeChecks, (std::vector<bool>{false, true}));
  EXPECT_TRUE(SP->CaseSensitive());
  Choose("Целые слова");
  EXPECT_TRUE(Captions.contains(S("С учетом регистра [x]"))) << "checked as it stands";
  EXPECT_TRUE(SP->WholeWords());
  Choose("Текущая колонка");
  EXPECT_EQ(SP->SearchScope(), gssCurrentColumnEh);
  Choose("Текущая колонка");
  // Noted before the second click acted, so the current column is still shown as checked here,
  // while the line below sees the scope after it.
  EXPECT_EQ(ScopeChecks, (std::vector<bool>{true, false}));
  EXPECT_EQ(SP->SearchScope(), gssEntireGridEh) << "the checked scope clicked again flips both";
  Choose("Начинается с");
  EXPECT_TRUE(SP->CellBeginsWithMode());
  Choose("(Закрыть)");
  EXPECT_TRUE(SP->CellBeginsWithMode()) << "closing changes nothing";

  SP->SetOptionsPopupMenuItems({gsmuWholeWordsEh});
  Choose("Целые слова");
  // The close item stays although it is not in the set given. The check mark comes from the
  // whole-words option switched on earlier, and this click switches it off again.
  EXPECT_EQ(Captions, QStringList({S("Целые слова [x]"), S("(Закрыть)")}));
  EXPECT_FALSE(SP->WholeWords());

  // Kept in the saved layout and read back into a grid with the defaults.
  SP->SetSearchScope(gssCurrentColumnEh);
  auto Keeper = std::make_unique<TSettingsKeeperEh>();
  Grid->WriteSettings(Keeper.get());
  TSettingsKeeperEh* Saved = nullptr;
  ASSERT_TRUE(Keeper->TryGetSubsettingsValue(S("SearchPanel"), Saved));
  String Text;
  ASSERT_TRUE(Saved->TryGetStringValue(S("SearchScope"), Text));
  // The scope is stored under its constant's name and the flags as "True" or "False", so renaming
  // one of these would make saved layouts unreadable.
  EXPECT_EQ(Text, S("gssCurrentColumnEh"));
  ASSERT_TRUE(Saved->TryGetStringValue(S("CaseSensitive"), Text));
  EXPECT_EQ(Text, S("True"));
  ASSERT_TRUE(Saved->TryGetStringValue(S("WholeWords"), Text));
  EXPECT_EQ(Text, S("False"));
  // These three are turned to the opposite of what was saved, so that finding the saved values
  // again can come from nothing but ReadSettings.
  SP->SetSearchScope(gssEntireGridEh);
  SP->SetCaseSensitive(false);
  SP->SetCellBeginsWithMode(false);
  Grid->ReadSettings(Keeper.get());
  EXPECT_EQ(SP->SearchScope(), gssCurrentColumnEh);
  EXPECT_TRUE(SP->CaseSensitive());
  EXPECT_TRUE(SP->CellBeginsWithMode());

  // Without the panel the layout says nothing of it.
  SP->SetEnabled(false);
  auto Bare = std::make_unique<TSettingsKeeperEh>();
  Grid->WriteSettings(Bare.get());
  // The section is present even so; what is missing is the values inside it.
  ASSERT_TRUE(Bare->TryGetSubsettingsValue(S("SearchPanel"), Saved));
  EXPECT_FALSE(Saved->TryGetStringValue(S("CaseSensitive"), Text));
}

} // namespace
