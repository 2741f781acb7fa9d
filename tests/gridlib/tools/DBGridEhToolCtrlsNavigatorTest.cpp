// The navigator in the grid's horizontal scroll bar, over a query of the
// test server and over a memory table: the records count, which buttons
// are enabled for the dataset's state, what the buttons do, the repeat of
// a held button, the totals of the selected cells (dates counted, never
// summed), the copy of a total, the search panel living in the navigator,
// and the panel painted (an image to look at).
#include "tests/gridlib/tools/DBGridEhToolCtrlsTestSupport.h"

#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/DBGridEhSearchPanelControl.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Menus.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <QElapsedTimer>
#include <QImage>

#include <chrono>
#include <thread>

namespace {

using axisgrid_test::S;
using tools_test::FindSql;
using tools_test::ToolsGridTest;

// Property lines for the grid in the form's text. The newline at the end lets a test append
// further lines, as the search panel test does.
const std::string NavigatorOn = "    HorzScrollBar.ExtraPanel.Visible = True\n";

TDBGridEhScrollBarPanelControl* ScrollBarPanelOf(TCustomDBGridEh* Grid)
{
  // The cast gives null when the bar has no panel or one of another class. NavOf passes the null
  // on, so the tests assert the pointer before using it.
  return dynamic_cast<TDBGridEhScrollBarPanelControl*>(Grid->HorzScrollBarPanelControl());
}

TDBGridEhNavigatorPanel* NavOf(TCustomDBGridEh* Grid)
{
  TDBGridEhScrollBarPanelControl* P = ScrollBarPanelOf(Grid);
  return P ? P->ExtraPanel() : nullptr;
}

// The enabled buttons as a string of ten '1'/'0', first to refresh.
std::string Enabled(TDBGridEhNavigatorPanel* Nav)
{
  std::string R;
  // The position in the string is the button's number in the enumeration. For example "1100000001"
  // means that first, prior and refresh are enabled.
  for (Integer I = 0; I <= Integer(nbRefreshEh); ++I)
    R += Nav->NavButton(TNavigateBtnEh(I))->Enabled() ? '1' : '0';
  return R;
}

// Keeps the message loop running for a given time so that timers can fire. The short sleep keeps
// the wait from using a whole processor, and it makes the real duration slightly longer than
// asked.
void Pump(int Ms)
{
  QElapsedTimer T;
  T.start();
  while (T.elapsed() < Ms) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A point of a control inside the grid, in the grid's client coordinates.
TPoint InGrid(TCustomDBGridEh* Grid, TControl* C, TPoint P)
{
  // The way goes over screen coordinates because the control may sit several parents deep in the
  // grid.
  const TPoint Screen = C->ClientToScreen(P);
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  return TPoint(Screen.X - Origin.X, Screen.Y - Origin.Y);
}

// Pixels of text drawn smoothly: dark enough to be ink.
Integer DarkPixels(const QImage& Image, const TRect& R)
{
  // The rectangle is cut to the image, so one that reaches outside it is counted in part, and one
  // wholly outside gives 0. Right and Bottom do not belong to it.
  Integer N = 0;
  for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Image.height()); ++Y)
    for (Integer X = std::max(R.Left, 0); X < std::min(R.Right, Image.width()); ++X)
      N += qGray(Image.pixel(X, Y)) < 100 ? 1 : 0;
  return N;
}

// Counts exact matches, so the softened edge pixels of a glyph are left out. ColorToRGB turns a
// system colour into its real value before the comparison.
Integer ClippedPixelsOfColour(const QImage& Image, const TRect& R, TColor Colour)
{
  Integer N = 0;
  for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Image.height()); ++Y)
    for (Integer X = std::max(R.Left, 0); X < std::min(R.Right, Image.width()); ++X) {
      const QRgb C = Image.pixel(X, Y);
      N += TColor(RGB(qRed(C), qGreen(C), qBlue(C))) == ColorToRGB(Colour) ? 1 : 0;
    }
  return N;
}

// ---------------------------------------------------------------------------
// Over a query of the test server.

class NavigatorQueryTest : public ToolsGridTest {
protected:
  void SetUp() override
  {
    ToolsGridTest::SetUp();
    // The grid is not opened here, because the tests pass different queries and property lines to
    // Open.
    tools_test::MakeFindTable();
  }
};

TEST_F(NavigatorQueryTest, ExtraPanelFromTheFormShowsTheNavigatorBesideTheBar)
{
  Open(FindSql, NavigatorOn);
  TDBGridEhScrollBarPanelControl* Panel = ScrollBarPanelOf(Grid);
  ASSERT_TRUE(Panel) << "the grid tools make the horizontal scroll bar's panel";
  TDBGridEhNavigatorPanel* Nav = Panel->ExtraPanel();
  EXPECT_TRUE(Grid->HorzScrollBar()->ExtraPanel()->Visible());
  EXPECT_TRUE(Panel->Visible()) << "the bar shows for the navigator though nothing needs scrolling";
  EXPECT_TRUE(Nav->Visible());
  EXPECT_EQ(Nav->Left(), 0);
  // Buttons are square, one pixel less than the panel's height, and ten of them must still leave
  // room for the records count.
  EXPECT_GT(Nav->Width(), 10 * (Panel->Height() - 1)) << "ten buttons and the count";
  EXPECT_EQ(Panel->ScrollBar()->Left(), Nav->Width()) << "the bar moves right of the navigator";
  EXPECT_EQ(Panel->ScrollBar()->Left() + Panel->ScrollBar()->Width(), Panel->Width());
  // Every button is as wide as the panel is high, less its top line.
  TNavButtonEh* First = Nav->NavButton(nbFirstEh);
  EXPECT_EQ(First->Width(), Nav->ClientHeight() - 1);
  EXPECT_EQ(Nav->NavButton(nbPriorEh)->Left(), First->Left() + First->Width());
  // From the left come the count, a divider and then the first button.
  EXPECT_EQ(First->Left(), Nav->RecordsInfoPanel()->Width() + Nav->DividerWidth());
  EXPECT_EQ(First->Hint(), S("Первая запись"));
  EXPECT_EQ(Nav->NavButton(nbRefreshEh)->Hint(), S("Обновить данные"));
  EXPECT_EQ(Nav->RecordsInfoText(), S("6"));
  EXPECT_FALSE(Nav->SelectionInfoPanel()->Visible()) << "a query offers no totals";

  // Written back as it was read; the defaults stay out.
  const QString Text = WriteComponentToText(Form);
  EXPECT_TRUE(Text.contains(S("HorzScrollBar.ExtraPanel.Visible = True"))) << Text.toStdString();
  EXPECT_FALSE(Text.contains(S("NavigatorButtons")));

  // Hiding the navigator gives the whole width back to the bar, which starts at 0 again.
  Grid->HorzScrollBar()->ExtraPanel()->SetVisible(false);
  Application->ProcessMessages();
  EXPECT_FALSE(Nav->Visible());
  EXPECT_EQ(Panel->ScrollBar()->Left(), 0);
}

TEST_F(NavigatorQueryTest, ButtonsFollowPositionEditingAndAllowedOperations)
{
  Open(FindSql, NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  //                    first prior next last ins del edit post cancel refresh
  EXPECT_EQ(Enabled(Nav), "0011111001") << "at the first record";
  Items->Next();
  EXPECT_EQ(Enabled(Nav), "1111111001");
  // Last also marks the end of the data as reached, and next and last are greyed by that mark.
  Items->Last();
  EXPECT_EQ(Enabled(Nav), "1100111001") << "at the last record";
  Items->Edit();
  EXPECT_EQ(Enabled(Nav), "1100110111") << "editing: post and cancel, no edit";
  Items->Cancel();
  Items->Last();   // a cancel forgets that the end was reached

  // The set replaces the earlier one. What is left out here is the right to delete, and the sixth
  // digit falls to 0.
  Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopAppendEh});
  EXPECT_EQ(Enabled(Nav), "1100101001") << "delete not allowed";
  Grid->SetAllowedOperations({alopAppendEh});
  EXPECT_EQ(Enabled(Nav), "1100100001") << "append alone still inserts";
  Grid->SetAllowedOperations({});
  EXPECT_EQ(Enabled(Nav), "1100000001");
  // All rights are given back first, so the zeros that follow can come from the read-only state
  // alone.
  Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  Grid->SetReadOnly(true);
  EXPECT_EQ(Enabled(Nav), "1100000001") << "a read-only grid changes nothing";
  Grid->SetReadOnly(false);

  Items->Close();
  EXPECT_EQ(Enabled(Nav), "0000000000") << "no data: nothing";
  EXPECT_EQ(Nav->RecordsInfoText(), String());
}

TEST_F(NavigatorQueryTest, EmptyResultLeavesOnlyInsertAndRefresh)
{
  // No id is negative, so the query is open and has no rows.
  Open("select id, s_name, s_note, n_qty, s_hidden from tl_find where id < 0", NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  // Edit stays enabled beside insert and refresh while records may be added. Once neither insert
  // nor append is allowed, it goes out as well, as the last check shows.
  EXPECT_EQ(Enabled(Nav), "0000101001");
  EXPECT_EQ(Nav->RecordsInfoText(), S("0"));
  Grid->SetAllowedOperations({alopUpdateEh, alopDeleteEh});
  EXPECT_EQ(Enabled(Nav), "0000000001") << "nothing to edit and nothing may come";
}

TEST_F(NavigatorQueryTest, ClicksMoveTheRecordAndTheCountShowsSelectedRows)
{
  Open(FindSql, NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  gui_test::Click(Nav->NavButton(nbNextEh));
  EXPECT_EQ(CurrentId(), 2);
  gui_test::Click(Nav->NavButton(nbLastEh));
  EXPECT_EQ(CurrentId(), 6);
  gui_test::Click(Nav->NavButton(nbPriorEh));
  EXPECT_EQ(CurrentId(), 5);
  gui_test::Click(Nav->NavButton(nbFirstEh));
  EXPECT_EQ(CurrentId(), 1);

  // The application may take a button over.
  std::vector<TNavigateBtnEh> Seen;
  // The handler hears the click before the navigator acts. Setting Handled for the last button
  // suppresses its action, while the next button still moves the record.
  Grid->OnNavigatorPanelButtonClick = [&](TCustomDBGridEh*, TNavigateBtnEh B, bool& Handled) {
    Seen.push_back(B);
    Handled = B == nbLastEh;
  };
  gui_test::Click(Nav->NavButton(nbLastEh));
  EXPECT_EQ(CurrentId(), 1) << "handled: the navigator does nothing itself";
  gui_test::Click(Nav->NavButton(nbNextEh));
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Seen, (std::vector<TNavigateBtnEh>{nbLastEh, nbNextEh}));
  // Removed because it refers to Seen, a local of this test, and further clicks follow.
  Grid->OnNavigatorPanelButtonClick = nullptr;

  // BeforeAction hears the button before the record moves, OnNavClick after.
  std::vector<std::pair<TNavigateBtnEh, int>> Heard;
  Nav->BeforeAction = [&](TObject* Sender, TNavigateBtnEh B) {
    EXPECT_EQ(Sender, Nav);
    Heard.emplace_back(B, CurrentId());
  };
  Nav->OnNavClick = [&](TObject* Sender, TNavigateBtnEh B) {
    EXPECT_EQ(Sender, Nav);
    Heard.emplace_back(B, -CurrentId());
  };
  gui_test::Click(Nav->NavButton(nbNextEh));
  EXPECT_EQ(Heard, (std::vector<std::pair<TNavigateBtnEh, int>>{{nbNextEh, 2}, {nbNextEh, -3}}));
  Nav->BeforeAction = nullptr;
  Nav->OnNavClick = nullptr;
  // Goes back to id 2, so the two rows selected next are 2 and 3.
  Items->Prior();

  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Items->Next();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  // The count is read after the pending messages, which bring the navigator up to date with the
  // selection.
  Application->ProcessMessages();
  EXPECT_EQ(Nav->RecordsInfoText(), S("6 (2)"));
  EXPECT_FALSE(Nav->SelectionInfoPanel()->Visible()) << "no totals without a memory table";
}

TEST_F(NavigatorQueryTest, KeysMoveTheFocusMarkAndSpaceClicksIt)
{
  Open(FindSql, NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  // With the tab stop set, the navigator takes the focus on a click, and the keys below can reach
  // it.
  Nav->SetTabStop(true);
  gui_test::Click(Nav->NavButton(nbNextEh));
  Application->ProcessMessages();
  EXPECT_EQ(CurrentId(), 2);
  EXPECT_EQ(Nav->FocusedButton(), nbNextEh) << "the pressed button gets the mark";
  ASSERT_TRUE(Nav->Focused()) << "a tab-stop navigator takes the focus";
  gui_test::Key(Nav, Qt::Key_Right);
  EXPECT_EQ(Nav->FocusedButton(), nbLastEh);
  gui_test::Key(Nav, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  Application->ProcessMessages();
  EXPECT_EQ(CurrentId(), 6);
  // Two steps to the left lead from last over next to prior.
  gui_test::Key(Nav, Qt::Key_Left);
  gui_test::Key(Nav, Qt::Key_Left);
  EXPECT_EQ(Nav->FocusedButton(), nbPriorEh);
  gui_test::Key(Nav, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  Application->ProcessMessages();
  EXPECT_EQ(CurrentId(), 5);
  // Hidden buttons are stepped over.
  Grid->HorzScrollBar()->ExtraPanel()->SetNavigatorButtons({nbFirstEh, nbPriorEh, nbRefreshEh});
  Application->ProcessMessages();
  // The mark stands on prior. The seven buttons from next to cancel are hidden, so one step to the
  // right reaches refresh.
  gui_test::Key(Nav, Qt::Key_Right);
  EXPECT_EQ(Nav->FocusedButton(), nbRefreshEh);
  EXPECT_FALSE(Nav->NavButton(nbNextEh)->Visible());
  EXPECT_GE(Nav->NavButton(nbNextEh)->Left(), Nav->Width()) << "a hidden button stands beyond the right edge";
}

TEST_F(NavigatorQueryTest, FooterIndicatorLeavesTheCountToTheNavigator)
{
  Open(FindSql, NavigatorOn);
  // With this option the indicator column writes the record numbers, and the footer row gives it
  // the cell in which the count would stand.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghShowRecNo});
  Grid->SetFooterRowCount(1);
  Application->ProcessMessages();
  // The indicator column below the data rows, down to the scroll bar.
  auto FooterIndicatorInk = [&] {
    // The area starts under the last data row of column 0 and ends at the scroll bar, or at the
    // grid's lower edge when the bar is hidden. One pixel is left off at the sides and the top to
    // keep grid lines out of the count.
    const TRect Last = Grid->CalcCellRect(0, Grid->RowCount() - 1);
    TGridScrollBarPanelControlEh* Bar = Grid->HorzScrollBarPanelControl();
    const Integer Bottom = Bar->Visible() ? Bar->Top() : Grid->ClientHeight();
    const QImage Image = dbgrid_test::GridSnapshot(Grid);
    return DarkPixels(Image, TRect(Last.Left + 1, Last.Bottom + 1, Last.Right - 1, Bottom));
  };
  const Integer WithNavigator = FooterIndicatorInk();
  // The same area is measured again without the navigator. This shows that the 0 above comes from
  // the navigator and not from an area where nothing is ever written.
  Grid->HorzScrollBar()->ExtraPanel()->SetVisible(false);
  Application->ProcessMessages();
  const Integer Without = FooterIndicatorInk();
  EXPECT_EQ(WithNavigator, 0) << "the count is not written twice";
  EXPECT_GT(Without, 5) << "without the navigator the indicator writes it";
}

TEST_F(NavigatorQueryTest, HeldNextButtonRepeatsAfter400ThenEvery100Ms)
{
  Open(FindSql, NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  TNavButtonEh* Next = Nav->NavButton(nbNextEh);
  // Repeating is a style of the button. Next has it; last does not, as a second jump to the end
  // would move nothing.
  EXPECT_TRUE(Next->NavStyle().Contains(nsAllowTimer));
  EXPECT_FALSE(Nav->NavButton(nbLastEh)->NavStyle().Contains(nsAllowTimer));
  Grid->SetFocus();
  QWidget* W = Nav->Widget();
  const QPointF At(Next->Left() + 3, Next->Top() + 3);
  // Press and release are sent apart, so the button can stay down while time passes. The point
  // lies 3 pixels inside the button, in the coordinates of the navigator's widget.
  auto Send = [&](QEvent::Type Type, Qt::MouseButtons Held) {
    QMouseEvent E(Type, At, W->mapToGlobal(At), Qt::LeftButton, Held, Qt::NoModifier);
    QCoreApplication::sendEvent(W, &E);
  };
  Send(QEvent::MouseButtonPress, Qt::LeftButton);
  Pump(300);
  // The press does not move the record by itself; the first step comes from the timer.
  EXPECT_EQ(CurrentId(), 1) << "nothing before 400 ms";
  Pump(150);
  EXPECT_EQ(CurrentId(), 2) << "one record after 400 ms";
  Pump(230);
  // About 680 ms have passed in all. Steps at 400, 500 and 600 ms would lead from id 1 to 4, and
  // the range from 3 to 5 allows for timers that fire late or early.
  EXPECT_GE(CurrentId(), 3) << "then one every 100 ms";
  EXPECT_LE(CurrentId(), 5);
  const Integer Before = CurrentId();
  Send(QEvent::MouseButtonRelease, Qt::NoButton);
  const Integer AtRelease = CurrentId();
  // One more step may come with the release, and after that the record must stand still.
  EXPECT_LE(AtRelease, Before + 1);
  Pump(300);
  EXPECT_EQ(CurrentId(), AtRelease) << "released: the repeat stops";
}

TEST_F(NavigatorQueryTest, DeleteWithARectangleAsksAndDeletesOnlyTheCurrentRecord)
{
  // The test deletes rows, so it works on a copy and leaves the shared table as it is. The drop at
  // the start lets it run again when an earlier run left the copy behind.
  tools_test::ExecAll({"drop table if exists tl_navdel",
                       "create table tl_navdel (id int4 primary key, s_name varchar(40), s_note varchar(40), "
                       "n_qty numeric(12,3), s_hidden varchar(20))",
                       "insert into tl_navdel select * from tl_find"});
  Open("select id, s_name, s_note, n_qty, s_hidden from tl_navdel order by id", NavigatorOn);
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  // The bookmark of id 1 is kept while the dataset moves on to id 3; the rectangle then reaches
  // from column 0 at id 1 to column 1 at id 3.
  const TBookmark Top = Items->Bookmark();
  Items->Next();
  Items->Next();
  Grid->Selection()->Rect()->Select(0, Top, false);
  Grid->Selection()->Rect()->Select(1, Items->Bookmark(), true);
  ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
  {
    // The recorder answers the question with Cancel and keeps its text. The block ends it before
    // the next recorder, with another answer, is set up.
    gui_test::MessageBoxRecorder Boxes(IDCANCEL);
    gui_test::Click(Nav->NavButton(nbDeleteEh));
    ASSERT_EQ(Boxes.Requests.size(), 1u);
    EXPECT_EQ(Boxes.Requests[0].Text, S("Удалить запись?"));
  }
  EXPECT_EQ(tools_test::Ids(Items), (std::vector<Integer>{1, 2, 3, 4, 5, 6})) << "Cancel keeps it";
  // The current record is set again, so that the deletion which follows is known to concern id 3.
  GoToId(3);
  {
    gui_test::MessageBoxRecorder Boxes(IDOK);
    gui_test::Click(Nav->NavButton(nbDeleteEh));
    EXPECT_EQ(Boxes.Requests.size(), 1u);
  }
  EXPECT_EQ(tools_test::Ids(Items), (std::vector<Integer>{1, 2, 4, 5, 6})) << "only the current record went";

  // Without dgConfirmDelete nothing is asked.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgConfirmDelete});
  GoToId(6);
  // The recorder would answer Cancel, so if a question were asked, id 6 would stay. Its absence at
  // the end confirms that none was.
  gui_test::MessageBoxRecorder Boxes(IDCANCEL);
  gui_test::Click(Nav->NavButton(nbDeleteEh));
  EXPECT_TRUE(Boxes.Requests.empty());
  EXPECT_EQ(tools_test::Ids(Items), (std::vector<Integer>{1, 2, 4, 5}));
}

TEST_F(NavigatorQueryTest, SearchPanelLivesInTheNavigatorWhenPlacedThere)
{
  // The location in the form's text makes the navigator the parent of the search panel from the
  // start.
  Open(FindSql, NavigatorOn + "    SearchPanel.Enabled = True\n    SearchPanel.Location = splHorzScrollBarExtraPanelEh\n");
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  auto* Search = dynamic_cast<TDBGridSearchPanelControlEh*>(Grid->SearchPanelControl());
  ASSERT_TRUE(Search);
  EXPECT_EQ(Search->Parent(), Nav);
  EXPECT_TRUE(Search->Visible());
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), 0) << "nothing above the titles";
  EXPECT_TRUE(Search->FindEditor()->MiniHeight());
  TNavButtonEh* Refresh = Nav->NavButton(nbRefreshEh);
  // The search panel stands directly after the last button, and its width follows from the height
  // that the navigator leaves it.
  EXPECT_EQ(Search->Left(), Refresh->Left() + Refresh->Width());
  EXPECT_EQ(Search->Width(), Search->CalcAutoWidthForHeight(Nav->ClientHeight() - 1));

  // Typing there searches as at the top.
  Grid->SetFocus();
  // Ctrl+F is sent to the grid, which passes the focus to the editor although that now sits in the
  // navigator.
  gui_test::Key(Grid, Qt::Key_F, Qt::ControlModifier);
  Application->ProcessMessages();
  ASSERT_TRUE(Search->FindEditor()->Focused());
  gui_test::Type(Search->FindEditor(), S("гайка"));
  Application->ProcessMessages();
  EXPECT_EQ(CurrentId(), 3);

  // Back to the top: the grid holds it again.
  Grid->SearchPanel()->SetLocation(splGridTopEh);
  // The change of location takes effect with the pending messages: the grid becomes the parent
  // again, the navigator drops its reference, and space above the titles returns.
  Application->ProcessMessages();
  EXPECT_EQ(Search->Parent(), Grid);
  EXPECT_EQ(Nav->SearchPanelControl(), nullptr);
  EXPECT_GT(Grid->OutBoundaryData()->TopIndent(), 0);
}

// ---------------------------------------------------------------------------
// Over a memory table: the totals of the selection.

class NavigatorMemTableTest : public ToolsGridTest {
protected:
  // The form goes first because its grid uses the data source, and the source goes before the
  // table it points to. Form is set to null so that the base teardown does not free it again.
  void TearDown() override
  {
    delete Form;
    Form = nullptr;
    Source.reset();
    Table.reset();
    ToolsGridTest::TearDown();
  }
  // id, name, a quantity 2, 3, 4, …, a date 01.0N.2024 and an empty note.
  void MakeTable()
  {
    Table = std::make_unique<TMemTableEh>(nullptr);
    Table->FieldDefs()->Add(S("id"), ftInteger);
    Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
    Table->FieldDefs()->Add(S("n_qty"), ftFloat);
    Table->FieldDefs()->Add(S("d_date"), ftDate);
    Table->FieldDefs()->Add(S("s_note"), ftWideString, 40);
    Table->CreateDataSet();
    for (Integer I = 1; I <= 5; ++I) {
      Table->Append();
      Table->FieldByName(S("id"))->SetAsInteger(I);
      Table->FieldByName(S("s_name"))->SetAsString(S("Деталь %1").arg(I));
      Table->FieldByName(S("n_qty"))->SetAsFloat(I + 1);
      Table->FieldByName(S("d_date"))->SetAsDateTime(EncodeDate(2024, Word(I), 1));
      Table->FieldByName(S("s_note"))->SetAsString(I == 2 ? S("есть") : String());
      Table->Post();
    }
    Table->First();
  }
  void ShowGrid()
  {
    MakeTable();
    Form = new TForm(Application, 0);
    Form->SetBounds(0, 0, 640, 260);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 620, 240);
    // The order of the fields gives the column numbers used in the tests: id 0, s_name 1, n_qty 2,
    // d_date 3 and s_note 4.
    for (const char* F : {"id", "s_name", "n_qty", "d_date", "s_note"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(90);
    }
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(Table.get());
    Grid->SetDataSource(Source.get());
    // There is no form text here, so the navigator is switched on in code.
    Grid->HorzScrollBar()->ExtraPanel()->SetVisible(true);
    Form->Show();
    Application->ProcessMessages();
  }
  // Locate moves the current record to Id, and it stays there. A test that needs another current
  // record has to set it afterwards.
  TBookmark BookmarkOf(Integer Id)
  {
    Table->Locate(S("id"), Id, TLocateOptions());
    return Table->Bookmark();
  }
  void SelectRect(Integer Col1, Integer Id1, Integer Col2, Integer Id2)
  {
    // The first call fixes one corner and the second, with true, extends the rectangle to the
    // other. Afterwards the current record is Id2. The messages are handled so that the totals are
    // up to date when they are read.
    Grid->Selection()->Rect()->Select(Col1, BookmarkOf(Id1), false);
    Grid->Selection()->Rect()->Select(Col2, BookmarkOf(Id2), true);
    Application->ProcessMessages();
  }
  String InfoText() { return NavOf(Grid)->GetSelectionInfoPanelText(); }

  std::unique_ptr<TMemTableEh> Table;
  std::unique_ptr<TDataSource> Source;
};

TEST_F(NavigatorMemTableTest, TotalsOfTheSelectionInTheirOrderAndSpacing)
{
  ShowGrid();
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  EXPECT_FALSE(Nav->SelectionInfoPanel()->Visible()) << "nothing selected";

  struct Case {
    const char* What;
    Integer Col1, Id1, Col2, Id2;
    const char* Text;
  };
  // Sum, average, minimum and maximum use the numbers when there are some. In the mixed case the
  // quantities 2 and 3 give 5 and 2,5, while the count of 4 includes the two dates. Dates alone
  // get a count and a range, texts alone a count.
  const Case Cases[] = {
    {"two numbers 2 and 3", 2, 1, 2, 2, " Sum: 5    Count: 2    Average: 2,5    Min: 2    Max: 3 "},
    {"texts only, the empty ones not counted", 4, 1, 4, 5, " Count: 1 "},
    {"names: a count only", 1, 1, 1, 3, " Count: 3 "},
    {"dates: counted, the range as dates, no sum", 3, 2, 3, 4, " Count: 3    Min: 01.02.2024    Max: 01.04.2024 "},
    {"numbers beside dates: the dates are never summed", 2, 1, 3, 2,
     " Sum: 5    Count: 4    Average: 2,5    Min: 2    Max: 3 "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    SelectRect(C.Col1, C.Id1, C.Col2, C.Id2);
    EXPECT_EQ(InfoText(), S(C.Text));
    EXPECT_TRUE(Nav->SelectionInfoPanel()->Visible()) << "shown as the selection changes";
    EXPECT_TRUE(Nav->SelectionInfoDivider()->Visible());
  }

  // Whole columns, rows and everything.
  Grid->Selection()->Columns()->Select(Grid->Columns()->Columns(2), false);
  Application->ProcessMessages();
  // The whole quantity column is 2 + 3 + 4 + 5 + 6 = 20, and 20 over 5 values is 4.
  EXPECT_EQ(InfoText(), S(" Sum: 20    Count: 5    Average: 4    Min: 2    Max: 6 "));
  Grid->Selection()->Clear();
  Table->Locate(S("id"), 5, TLocateOptions());
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Application->ProcessMessages();
  // The row has five cells, of which the empty note does not count, so the count is 4. The average
  // is 11 over the two numbers.
  EXPECT_EQ(InfoText(), S(" Sum: 11    Count: 4    Average: 5,5    Min: 5    Max: 6 ")) << "id 5 and quantity 6";
  EXPECT_EQ(Nav->RecordsInfoText(), S("5 (1)"));
  Grid->Selection()->SelectAll();
  Application->ProcessMessages();
  // The ids add up to 15 and the quantities to 20, which gives 35 over ten numbers. The count is
  // four filled columns of five rows plus the single note, 21.
  EXPECT_EQ(InfoText(), S(" Sum: 35    Count: 21    Average: 3,5    Min: 1    Max: 6 "));

  Grid->Selection()->Clear();
  Application->ProcessMessages();
  EXPECT_FALSE(Nav->SelectionInfoPanel()->Visible());
  // The set leaves out the totals, so a selection that showed them before no longer brings the
  // panel up.
  Grid->HorzScrollBar()->ExtraPanel()->SetVisibleItems({gsbiRecordsInfoEh, gsbiNavigator});
  SelectRect(2, 1, 2, 2);
  EXPECT_FALSE(Nav->SelectionInfoPanel()->Visible()) << "the totals are switched off";
}

TEST_F(NavigatorMemTableTest, ReleasingOverAValueOffersItsCopy)
{
  ShowGrid();
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  SelectRect(2, 1, 2, 2);
  // The items follow the order of the text: sum, count, average, minimum, maximum. Index 2 is
  // therefore the average.
  ASSERT_EQ(Nav->SelectionInfoPanelDataEh().size(), 5u);
  const TSelectionInfoPanelDataItemEh Avg = Nav->SelectionInfoPanelDataEh()[2];
  EXPECT_EQ(Avg.Text, S("2,5"));
  ASSERT_LT(Avg.Start, Avg.Finish);
  TMenuItem* Offered = nullptr;
  // The hook stands in for the user: it notes the first item of the menu and returns it as the one
  // chosen.
  TPopupMenu::SetPopupHook([&](TPopupMenu* Menu) {
    Offered = Menu->Items()->Items(0);
    return Offered;
  });
  // The hook refers to the local Offered, so it is removed on the way out, also when an assertion
  // ends the test early.
  ScopeExit Unhook([] { TPopupMenu::SetPopupHook(nullptr); });
  // Another text is put on the clipboard first, so the value found there afterwards must come from
  // the copy.
  Clipboard()->SetAsText(S("прежнее"));
  // Start and Finish bound the value within the panel, and the click goes to the middle between
  // them.
  gui_test::Click(Nav->SelectionInfoPanel(), QPoint((Avg.Start + Avg.Finish) / 2, 5));
  ASSERT_TRUE(Offered);
  EXPECT_EQ(Offered->Caption(), S("Копировать"));
  EXPECT_EQ(Clipboard()->AsText(), S("2,5"));

  Offered = nullptr;
  gui_test::Click(Nav->SelectionInfoPanel(), QPoint(1, 5));
  EXPECT_EQ(Offered, nullptr) << "between the values nothing is offered";
}

TEST_F(NavigatorMemTableTest, InsertAppendsWithoutInsertRightAndButtonsEdit)
{
  ShowGrid();
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  Table->Locate(S("id"), 2, TLocateOptions());
  // The right to insert is left out while append stays, so the insert button remains enabled but
  // adds the record at the end.
  Grid->SetAllowedOperations({alopUpdateEh, alopDeleteEh, alopAppendEh});
  gui_test::Click(Nav->NavButton(nbInsertEh));
  ASSERT_EQ(Table->State(), dsInsert);
  EXPECT_EQ(Enabled(Nav), "1100110111") << "post and cancel while adding, no edit";
  Table->FieldByName(S("id"))->SetAsInteger(9);
  gui_test::Click(Nav->NavButton(nbPostEh));
  EXPECT_EQ(Table->State(), dsBrowse);
  // The new record is looked for at the end of the table, although the current record was id 2
  // when the button was clicked.
  Table->Last();
  EXPECT_EQ(Table->FieldByName(S("id"))->AsInteger(), 9) << "appended at the end, not inserted at id 2";

  Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh});
  // With the right to insert given back, the same button puts the new record before the current
  // one.
  Table->Locate(S("id"), 2, TLocateOptions());
  gui_test::Click(Nav->NavButton(nbInsertEh));
  Table->FieldByName(S("id"))->SetAsInteger(10);
  gui_test::Click(Nav->NavButton(nbPostEh));
  std::vector<Integer> Ids;
  for (Table->First(); !Table->Eof(); Table->Next())
    Ids.push_back(Table->FieldByName(S("id"))->AsInteger());
  EXPECT_EQ(Ids, (std::vector<Integer>{1, 10, 2, 3, 4, 5, 9})) << "inserted before id 2";

  Table->First();
  // Edit and cancel are tried as a pair: the changed name must be gone after the cancel, and the
  // table must be browsing again.
  gui_test::Click(Nav->NavButton(nbEditEh));
  EXPECT_EQ(Table->State(), dsEdit);
  Table->FieldByName(S("s_name"))->SetAsString(S("другое"));
  gui_test::Click(Nav->NavButton(nbCancelEh));
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_EQ(Table->FieldByName(S("s_name"))->AsString(), S("Деталь 1"));
}

TEST_F(NavigatorMemTableTest, PaintedButtonsShowTheirStateAndTheTotals)
{
  ShowGrid();
  TDBGridEhNavigatorPanel* Nav = NavOf(Grid);
  ASSERT_TRUE(Nav);
  SelectRect(2, 1, 2, 2);
  // Selecting the rectangle left id 2 current. The first record is needed here for first and prior
  // to be greyed.
  Table->First();
  Application->ProcessMessages();
  // One picture of the grid serves all the checks below, so the state must be settled before it is
  // taken.
  const QImage Image = dbgrid_test::GridSnapshot(Grid);
  gui_test::SaveImage(Image, QStringLiteral("navigator_panel.png"));
  // The picture has the grid's coordinates, so a control's rectangle is converted to them before
  // its pixels are counted.
  auto RectOf = [&](TControl* C) {
    const TPoint P = InGrid(Grid, C, TPoint(0, 0));
    return TRect(P.X, P.Y, P.X + C->Width(), P.Y + C->Height());
  };
  // At the first record: first and prior greyed, next and last in black.
  for (TNavigateBtnEh B : {nbFirstEh, nbPriorEh}) {
    SCOPED_TRACE(Integer(B));
    // A greyed button must have no black pixel at all and enough grey ones, which shows that its
    // picture was painted and not left out.
    EXPECT_EQ(ClippedPixelsOfColour(Image, RectOf(Nav->NavButton(B)), clBlack), 0);
    EXPECT_GT(ClippedPixelsOfColour(Image, RectOf(Nav->NavButton(B)), clGray), 8);
  }
  for (TNavigateBtnEh B : {nbNextEh, nbLastEh, nbInsertEh, nbRefreshEh}) {
    SCOPED_TRACE(Integer(B));
    EXPECT_GT(ClippedPixelsOfColour(Image, RectOf(Nav->NavButton(B)), clBlack), 8);
  }
  EXPECT_GT(ClippedPixelsOfColour(Image, RectOf(Nav->NavButton(nbPostEh)), clGray), 4) << "post greyed while browsing";
  // The totals are written in the grid's font colour.
  const TRect Info = RectOf(Nav->SelectionInfoPanel());
  EXPECT_GT(Info.Width(), 100);
  EXPECT_GT(DarkPixels(Image, Info), 60);
  // The navigator's top line in the border colour.
  const TRect Top = RectOf(Nav);
  // The rectangle is one pixel high. More than half of it must have the border colour, which
  // leaves room for parts that are painted differently.
  EXPECT_GT(ClippedPixelsOfColour(Image, TRect(Top.Left, Top.Top, Top.Right, Top.Top + 1), Nav->BorderColor()),
            Top.Width() / 2);
}

} // namespace
