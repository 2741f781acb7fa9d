// MRUListTest.cpp: the MRU list (adding, limits, filtering), the special row
// (cells, key, changes), the size grip of drop-down windows, and an edit that
// offers its MRU list in the popup list form: filter, placement, keys,
// close-up, the size kept after a grip resize, and the focus that stays in
// the edit throughout.
#include "GridTestSupport.h"
#include "MRUSampleEdit.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace gridtest;

namespace {

// Copies the texts into a Qt list, so that a test can compare whole lists in one line and a
// failure prints both.
QStringList ItemsOf(TStrings* S)
{
  QStringList L;
  for (Integer I = 0; I < S->Count(); ++I)
    L << S->Strings(I);
  return L;
}

// Fills the list through Items and not through M.Add, whose rules for known texts and for the
// limit are what the tests look at.
void SetItems(TMRUListEh& M, const QStringList& Items)
{
  M.Items()->Clear();
  for (const QString& S : Items)
    M.Items()->Add(S);
}

} // namespace

// The list runs from the oldest text to the newest. A known text moves to the end and keeps the
// spelling it had there, so adding "abc" to a list with "ABC" gives "ABC" in the last place.
TEST(MRUList, AddMovesKnownTextsAndKeepsTheLimit)
{
  TMRUListEh M;
  EXPECT_EQ(M.Limit(), 100);
  EXPECT_EQ(M.Rows(), 7);
  EXPECT_TRUE(M.AutoAdd());
  // After is the whole list expected once Text has been added to the three start texts. With a
  // limit of 3, a fourth text pushes out "ABC", the first and oldest.
  struct Case { const char* Name; bool CaseSensitive; Integer Limit; const char* Text; QStringList After; };
  const QStringList Start{QStringLiteral("ABC"), QStringLiteral("Сталь"), QStringLiteral("медь")};
  const Case Cases[] = {
    {"known text, other case", false, 10, "abc", {"Сталь", "медь", "ABC"}},
    {"known Cyrillic text, other case", false, 10, "МЕДЬ", {"ABC", "Сталь", "медь"}},
    {"other case counts when case-sensitive", true, 10, "abc", {"ABC", "Сталь", "медь", "abc"}},
    {"a trailing blank makes a new text", false, 10, "abc ", {"ABC", "Сталь", "медь", "abc "}},
    {"blank text", false, 10, "   ", {"ABC", "Сталь", "медь"}},
    {"full list drops the oldest", false, 3, "латунь", {"Сталь", "медь", "латунь"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The limit is raised before the start texts go in and lowered to the case's own value
    // afterwards, so a small limit from an earlier case cannot trim them.
    M.SetLimit(100);
    SetItems(M, Start);
    M.SetCaseSensitive(C.CaseSensitive);
    M.SetLimit(C.Limit);
    M.Add(QString::fromUtf8(C.Text));
    EXPECT_EQ(ItemsOf(M.Items()), C.After);
  }

  // Goes on with the list of the last case, which holds three texts. The newest one survives.
  M.SetLimit(1);
  EXPECT_EQ(ItemsOf(M.Items()), QStringList{QStringLiteral("латунь")}) << "a lower limit trims at once";
  M.SetLimit(-5);
  EXPECT_EQ(M.Items()->Count(), 0) << "a negative limit empties the list";
  // Adding with a limit below zero must end with an empty list as well, not fail while looking for
  // a text to drop.
  M.Add(QStringLiteral("медь"));
  EXPECT_EQ(M.Items()->Count(), 0) << "and keeps it empty without an error";
}

// The filtered list tells its change when the filter ends: a handler that
// raises there reaches the caller, and the list holds what was taken.
TEST(MRUList, AListRaisingWhenTheFilterEndsPassesItsErrorOn)
{
  TMRUListEh M;
  SetItems(M, {QStringLiteral("Болт М6"), QStringLiteral("Гайка")});
  TStringList Out;
  // Stands for an owner whose list refuses the change at that moment.
  Out.OnChange = [](TObject*) { throw Exception(QStringLiteral("список занят")); };
  try {
    M.FilterItemsTo(&Out, QStringLiteral("бо"));
    ADD_FAILURE() << "the list's error was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("список занят"));
  }
  // The item was already in the list when the handler raised, and the error does not take it out
  // again.
  EXPECT_EQ(ItemsOf(&Out), QStringList{QStringLiteral("Болт М6")});
}

TEST(MRUList, FilterTakesItemsThatStartWithTheText)
{
  TMRUListEh M;
  // The last item equals the mask used below, which must count as starting with it.
  SetItems(M, {QStringLiteral("Болт М6"), QStringLiteral("болт М8"), QStringLiteral("Гайка"), QStringLiteral("Бо")});
  TStringList Out;
  struct Case { const char* Mask; bool CaseSensitive; QStringList Want; };
  const Case Cases[] = {
    {"", false, {"Болт М6", "болт М8", "Гайка", "Бо"}},
    {"бо", false, {"Болт М6", "болт М8", "Бо"}},
    {"Бо", true, {"Болт М6", "Бо"}},
    {"болт м", false, {"Болт М6", "болт М8"}},
    {"Шайба", false, {}},
  };
  // Out is not cleared between the cases, so a result has to replace the one before it. The last
  // case shows this best: no match leaves the list empty, and the filter still reports success.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mask);
    M.SetCaseSensitive(C.CaseSensitive);
    EXPECT_TRUE(M.FilterItemsTo(&Out, QString::fromUtf8(C.Mask)));
    EXPECT_EQ(ItemsOf(&Out), C.Want);
  }

  M.SetCaseSensitive(false);
  Integer Asked = 0;
  M.OnFilterItem = [&](TObject* Sender, bool& Accept) {
    EXPECT_EQ(Sender, &M);
    // Accept comes in with the result of the text comparison, and the counter rises only for items
    // that passed it. The second of these, "болт М8", is refused, which leaves the first and the
    // last match.
    Accept = Accept && ++Asked != 2;
  };
  EXPECT_TRUE(M.FilterItemsTo(&Out, QStringLiteral("бо")));
  EXPECT_EQ(ItemsOf(&Out), (QStringList{QStringLiteral("Болт М6"), QStringLiteral("Бо")}));
  // Removed so that the filter below is decided by the text alone.
  M.OnFilterItem = nullptr;

  // Generated items replace the list's own ones, made anew at each drop-down.
  M.SetListSourceKind(lskDataSetFieldValuesEh);
  // Fills is raised before Drops if the order is right. The other way round, the handler below
  // would compare 0 with 1.
  Integer Fills = 0, Drops = 0;
  M.OnFillAutogenItems = [&](TMRUListEh*, TStrings* Items) {
    ++Fills;
    Items->Clear();
    Items->Add(QStringLiteral("Бронза"));
  };
  M.OnSetDropDown = [&](TObject*) {
    ++Drops;
    EXPECT_EQ(Fills, Drops) << "the items come before the owner opens its list";
  };
  M.DropDown();
  // The list's own items include three that start with this letter, but only the generated one may
  // appear, since the source kind has been switched.
  EXPECT_TRUE(M.FilterItemsTo(&Out, QStringLiteral("б")));
  EXPECT_EQ(ItemsOf(&Out), QStringList{QStringLiteral("Бронза")});
  EXPECT_EQ(M.ActiveItems(), M.AutogenItems());

  TMRUListEh Copy;
  M.SetActive(true);
  M.SetLimit(20);
  M.SetRows(3);
  M.SetCaseSensitive(true);
  bool ActiveChanged = false;
  // Set before Assign, because the change from inactive to active that it reports happens during
  // the copying.
  Copy.OnActiveChanged = [&](TObject*) { ActiveChanged = true; };
  Copy.Assign(&M);
  EXPECT_TRUE(ActiveChanged);
  EXPECT_EQ(ItemsOf(Copy.Items()), ItemsOf(M.Items()));
  EXPECT_EQ(Copy.Limit(), 20);
  EXPECT_EQ(Copy.Rows(), 3);
  EXPECT_TRUE(Copy.CaseSensitive());
}

class MRUQueue : public gui_test::GuiTest {};

TEST_F(MRUQueue, AWaitingKeyStopsTheFilter)
{
  auto* F = ShownForm(200, 100);
  TMRUListEh M;
  // All these texts start with the mask letter, so a count of 250 further down means that the
  // filter ran to its end.
  for (Integer I = 0; I < 250; ++I)
    M.Items()->Add(QStringLiteral("Деталь %1").arg(I));
  TStringList Out;
  // The message is posted, not sent, and nothing here processes messages, so it still lies in the
  // queue when the filter runs.
  ASSERT_TRUE(PostMessage(F, WM_KEYDOWN, VK_DOWN, 0));
  EXPECT_FALSE(M.FilterItemsTo(&Out, QStringLiteral("Д"))) << "a key waits: the user typed on";
  // The key is still waiting at this point. With the setting off, the filter no longer gives up
  // because of it.
  M.SetCancelIfKeyInQueue(false);
  EXPECT_TRUE(M.FilterItemsTo(&Out, QStringLiteral("Д")));
  EXPECT_EQ(Out.Count(), 250);
  // Takes the key out of the queue, so that it does not reach the form later.
  RemovePendingMessage(F, WM_KEYDOWN);
}

TEST(SpecRow, CellsKeyAndChanges)
{
  TSpecRowEh R;
  EXPECT_TRUE(VarIsNull(R.Value()));
  EXPECT_EQ(R.ShortCut(), 32814);
  EXPECT_TRUE(R.ShowIfNotInKeyList());
  struct Case { const char* Text; QStringList Cells; };
  // A semicolon parts the cells unless it stands in quotes, and a doubled quote inside quotes is a
  // single one. White space is skipped at the very start but kept after a semicolon, and a line
  // break after one is dropped. A semicolon at the end adds no cell, while two in a row make an
  // empty one.
  const Case Cases[] = {
    {"a;b", {"a", "b"}},
    {"\"x;y\";z", {"x;y", "z"}},
    {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    {"  \tfirst; second", {"first", " second"}},
    {"a;\r\nb", {"a", "b"}},
    {"a;", {"a"}},
    {"a;;b", {"a", "", "b"}},
    {"(нет)", {"(нет)"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    R.SetCellsText(QString::fromUtf8(C.Text));
    EXPECT_EQ(ItemsOf(R.CellsStrings()), C.Cells);
  }
  R.SetCellsText(QStringLiteral("один;два"));
  EXPECT_EQ(R.GetCellText(1), QStringLiteral("два"));
  // An index outside the cells gives an empty text on either side and raises nothing.
  EXPECT_EQ(R.GetCellText(-1), String());
  EXPECT_EQ(R.GetCellText(2), String());

  R.SetValue(0);
  EXPECT_FALSE(R.LocateKey(0)) << "a hidden row stands for nothing";
  R.SetVisible(true);
  // Only the visibility has changed since the check above, so the same key is now found. Null does
  // not match the value 0.
  EXPECT_TRUE(R.LocateKey(0));
  EXPECT_FALSE(R.LocateKey(Null));

  Integer Changes = 0;
  R.OnChanged = [&](TObject*) { ++Changes; };
  // Three properties change within the bracket, and the handler hears of them once, when it is
  // closed.
  R.BeginUpdate();
  R.SetCellsText(QStringLiteral("пусто"));
  R.SetColor(clYellow);
  R.SetVisible(false);
  EXPECT_EQ(Changes, 0);
  R.EndUpdate();
  EXPECT_EQ(Changes, 1);
  R.SetVisible(false);
  EXPECT_EQ(Changes, 1) << "an unchanged value says nothing";
  EXPECT_FALSE(R.IsFontStored());
  // The row listens to its font: changing the style counts as a change of the row and makes the
  // font worth storing.
  R.Font()->SetStyle(TFontStyles{fsBold});
  EXPECT_TRUE(R.IsFontStored());
  EXPECT_EQ(Changes, 2);

  TSpecRowEh Copy;
  Copy.Assign(&R);
  EXPECT_EQ(Copy.CellsText(), QStringLiteral("пусто"));
  EXPECT_EQ(Copy.Color(), clYellow);
  EXPECT_TRUE(Copy.Font()->Style().Contains(fsBold));
  // Compared as variants, by value, since Value can hold any type of key.
  EXPECT_TRUE(VarValuesEqualEh(Copy.Value(), 0));
}

class SizeGrip : public gui_test::GuiTest {};

TEST_F(SizeGrip, CornersMirrorAndChange)
{
  // A change moves the grip in one direction and keeps the other, so the top right sent to the
  // left becomes the top left. A grip already on the wanted side stays where it is.
  struct Case { TSizeGripPosition From; TSizeGripChangePosition To; TSizeGripPosition Want; };
  const Case Cases[] = {
    {sgpTopRight, sgcpToLeft, sgpTopLeft}, {sgpBottomRight, sgcpToLeft, sgpBottomLeft},
    {sgpTopLeft, sgcpToLeft, sgpTopLeft}, {sgpTopLeft, sgcpToRight, sgpTopRight},
    {sgpBottomLeft, sgcpToRight, sgpBottomRight}, {sgpBottomRight, sgcpToTop, sgpTopRight},
    {sgpBottomLeft, sgcpToTop, sgpTopLeft}, {sgpTopRight, sgcpToBottom, sgpBottomRight},
    {sgpTopLeft, sgcpToBottom, sgpBottomLeft}, {sgpBottomLeft, sgcpToBottom, sgpBottomLeft},
  };
  auto* F = ShownForm(200, 150);
  auto* G = new TSizeGripEh(F);
  G->SetParent(F);
  for (const Case& C : Cases) {
    // Gives the case its own start corner, independent of the result before it.
    G->SetPosition(C.From);
    G->ChangePosition(C.To);
    EXPECT_EQ(G->Position(), C.Want) << C.From << " " << C.To;
  }
  // Mirroring swaps left and right only; top stays top and bottom stays bottom.
  EXPECT_EQ(MirrorSizeGripPositionEh(sgpTopLeft), sgpTopRight);
  EXPECT_EQ(MirrorSizeGripPositionEh(sgpBottomRight), sgpBottomLeft);

  G->SetPosition(sgpBottomRight);
  // The window of the grip is created before it is asked to place itself.
  G->HandleNeeded();
  G->UpdatePosition();
  EXPECT_EQ(G->BoundsRect(), Bounds(F->ClientWidth() - G->Width(), F->ClientHeight() - G->Height(),
                                    G->Width(), G->Height()));
  EXPECT_EQ(G->Cursor(), crSizeNWSE);
  // No UpdatePosition follows: with its window in place, the grip moves to the new corner and
  // changes its cursor by itself.
  G->SetPosition(sgpTopRight);
  EXPECT_EQ(G->Left(), F->ClientWidth() - G->Width());
  EXPECT_EQ(G->Top(), 0);
  EXPECT_EQ(G->Cursor(), crSizeNESW);
}

TEST_F(SizeGrip, DragStopsAtTheWorkAreaAndTellsTheHost)
{
  const TRect Work = Screen->WorkAreaRect();
  auto* Host = new TPopupListboxFormEh(Application);
  // The host starts 150 left of the work area's edge and is 100 wide, which leaves 50 to grow. The
  // first move of 30 fits into that, the second one of 400 does not.
  Host->SetBounds(Work.Right - 150, Work.Top + 40, 100, 120);
  Host->Show();
  auto* G = new TSizeGripEh(Host);
  // The grip works on the host's size without being in its list of controls, which the two checks
  // below show.
  G->SetHostControl(Host);
  G->HandleNeeded();
  EXPECT_EQ(G->Parent(), nullptr) << "hosted, not a child control";
  EXPECT_EQ(Host->ControlCount(), 1) << "the host's own list only";
  G->UpdatePosition();
  Integer Resized = 0;
  G->OnParentResized = [&](TObject*) { ++Resized; };
  const Integer W0 = Host->Width();
  LeftDown(G, 2, 2);
  // The width grows by the distance from the point where the button went down, so 30 to the right
  // makes the host 30 wider.
  MoveTo(G, 2 + 30, 2);
  EXPECT_EQ(Host->Width(), W0 + 30);
  EXPECT_EQ(Resized, 1);
  MoveTo(G, 2 + 400, 2);
  EXPECT_EQ(Host->Left() + Host->Width(), Work.Right) << "the right edge stops at the work area";
  LeftUp(G, 2 + 400, 2);
  EXPECT_EQ(G->Left() + G->Width(), Host->ClientWidth()) << "the grip follows its corner";
}

class MRUPopup : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = ShownForm(400, 300);
    Edit = new TMRUSampleEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(20, 20, 200, 24);
    // Three texts begin with "Бол", two with "Г" and one with "Ш". The row counts and picks in the
    // tests below rest on this and on the order of the items.
    for (const char* S : {"Болт М6", "Болт М8", "Болт М10", "Гайка М6", "Гайка М8", "Шайба 6"})
      Edit->MRUList()->Add(QString::fromUtf8(S));
    Edit->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(GetFocus(), Edit);
  }
  // Processes the events after typing, so that the list has opened, filtered again or closed
  // before the test looks at it.
  void Type(const QString& Text)
  {
    gui_test::Type(Edit, Text);
    QCoreApplication::processEvents();
  }
  TMRUListboxEh* List() const { return Edit->ListControl(); }
  // The edit may have no list control yet, and that counts as not shown.
  bool Shown() const { return List() && List()->Visible(); }
  TForm* Form = nullptr;
  TMRUSampleEdit* Edit = nullptr;
};

TEST_F(MRUPopup, TypingFiltersAndPlacesTheListUnderTheEdit)
{
  Type(QStringLiteral("Бол"));
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(Edit->MRUList()->DroppedDown());
  EXPECT_EQ(ItemsOf(List()->Items()),
            (QStringList{QStringLiteral("Болт М6"), QStringLiteral("Болт М8"), QStringLiteral("Болт М10")}));
  // The lower left corner of the edit on the screen: 20 from the left and 20 plus 24 from the top
  // of the form's client area.
  const TPoint Under = Form->ClientToScreen(TPoint(Edit->Left(), Edit->Top() + Edit->Height()));
  EXPECT_EQ(TPoint(List()->Left(), List()->Top()), Under);
  EXPECT_EQ(List()->Width(), Edit->Width());
  EXPECT_EQ(List()->RowCount(), 3);
  EXPECT_EQ(List()->ItemIndex(), -1);
  EXPECT_TRUE(List()->ShowsWithoutActivating());
  EXPECT_EQ(GetFocus(), Edit) << "the popup never takes the focus";

  // The text is appended to what stands in the edit. "Болт М1" leaves one of the three items, and
  // the 2 typed next makes "Болт М12", which matches none.
  Type(QStringLiteral("т М1"));
  EXPECT_EQ(ItemsOf(List()->Items()), QStringList{QStringLiteral("Болт М10")}) << "the open list filters again";
  Type(QStringLiteral("2"));
  EXPECT_FALSE(Shown()) << "nothing matches: the list closes";
  EXPECT_FALSE(Edit->MRUList()->DroppedDown());
  EXPECT_EQ(Edit->Text(), QStringLiteral("Болт М12"));
}

TEST_F(MRUPopup, KeysMoveInTheListAndCloseIt)
{
  Type(QStringLiteral("г"));
  ASSERT_TRUE(Shown());
  Key(Edit, Qt::Key_Down);
  EXPECT_EQ(List()->ItemIndex(), 0);
  Key(Edit, Qt::Key_Down);
  EXPECT_EQ(List()->ItemIndex(), 1);
  // Up goes back to item 0 and Down returns to item 1, so Return below takes the second match.
  Key(Edit, Qt::Key_Up);
  Key(Edit, Qt::Key_Down);
  EXPECT_EQ(GetFocus(), Edit);
  EXPECT_EQ(Edit->Text(), QStringLiteral("г")) << "moving in the list leaves the text";
  Key(Edit, Qt::Key_Return);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Edit->Text(), QStringLiteral("Гайка М8"));
  // Because the whole text is selected, the letter typed next replaces it, which is why the edit
  // then holds only that letter.
  EXPECT_EQ(Edit->SelLength(), Edit->Text().size()) << "the picked text is selected";
  EXPECT_EQ(GetFocus(), Edit);

  Type(QStringLiteral("Ш"));
  ASSERT_TRUE(Shown());
  Key(Edit, Qt::Key_Down);
  // An item is selected in the list at this moment, so this shows that Esc closes without taking
  // it.
  Key(Edit, Qt::Key_Escape);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Edit->Text(), QStringLiteral("Ш")) << "Esc takes nothing";

  Type(QStringLiteral("а"));
  ASSERT_TRUE(Shown());
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(20, 200, 100, 24);
  Other->SetFocus();
  QCoreApplication::processEvents();
  // Losing the focus closes the list as Esc does: the typed text stays and no item is taken.
  EXPECT_FALSE(Shown()) << "the focus went elsewhere";
  EXPECT_EQ(Edit->Text(), QStringLiteral("Ша"));
}

TEST_F(MRUPopup, AClickPicksAndTheGripSizeIsKept)
{
  Type(QStringLiteral("Бол"));
  ASSERT_TRUE(Shown());
  TPopupListboxGridEh* Grid = List()->ListGrid();
  // Row 2 is the third of the filtered items, "Болт М10".
  const TRect Row = Grid->CalcCellRect(0, 2, true);
  MoveTo(Grid, Row.Left + 5, Row.Top + 3, false);
  Click(Grid, Row.Left + 5, Row.Top + 3);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Edit->Text(), QStringLiteral("Болт М10"));
  EXPECT_EQ(GetFocus(), Edit);

  // The user makes the list wider and longer with its grip.
  Edit->SelectAll();
  Type(QStringLiteral("Бол"));
  ASSERT_TRUE(Shown());
  EXPECT_FALSE(List()->SizeGripResized());
  TSizeGripPanelEh* Grip = Grid->CornerScrollBarPanelControl();
  // The grip has to be visible and active before the drag, or the mouse moves below would not
  // resize anything.
  ASSERT_TRUE(Grip->Visible());
  ASSERT_TRUE(Grip->IsGripActive());
  const Integer W0 = List()->Width(), Rows0 = List()->RowCount();
  // The drag goes down by exactly two item heights, so the expected gain is two whole rows and no
  // rounding is involved.
  const Integer RowH = List()->ItemHeight();
  LeftDown(Grip, 3, 3);
  MoveTo(Grip, 3 + 40, 3 + 2 * RowH);
  LeftUp(Grip, 3 + 40, 3 + 2 * RowH);
  EXPECT_EQ(List()->Width(), W0 + 40);
  EXPECT_EQ(List()->RowCount(), Rows0 + 2);
  EXPECT_TRUE(List()->SizeGripResized());
  EXPECT_EQ(GetFocus(), Edit);
  Key(Edit, Qt::Key_Escape);
  // The new size is read from the MRU list after the close-up. The list had three rows for its
  // three items, so five are kept.
  EXPECT_EQ(Edit->MRUList()->Rows(), Rows0 + 2);
  EXPECT_EQ(Edit->MRUList()->Width(), W0 + 40);

  // Selects the old text so that the next letter replaces it instead of being added to it.
  Edit->SelectAll();
  Type(QStringLiteral("Г"));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(List()->Width(), W0 + 40) << "the next drop-down has the user's width";
  // Five rows are kept but only two items match, and the smaller number decides the height.
  EXPECT_EQ(List()->RowCount(), 2) << "and no more rows than items";
}

// With no room under the edit the list opens above it, and its grip goes to
// a top corner, away from the edit; opened below again, it comes back.
TEST_F(MRUPopup, AListOpenedAboveTheEditHasItsGripOnTop)
{
  // Taken from the monitor the form is on, since the room for the list depends on that screen.
  const TRect Work = Screen->MonitorFromRect(Form->BoundsRect())->WorkareaRect();
  const Integer EditBottom = Form->ClientToScreen(TPoint(0, Edit->Top() + Edit->Height())).Y;
  // Moves the form down until the lower edge of the edit is 4 above the bottom of the work area.
  // With a bottom at 1000 and the edit ending at 300, the form moves by 696.
  Form->SetTop(Form->Top() + Work.Bottom - 4 - EditBottom);
  Type(QStringLiteral("Бол"));
  ASSERT_TRUE(Shown());
  // Computed after the form has moved, as the earlier position no longer holds.
  const Integer EditTop = Form->ClientToScreen(TPoint(0, Edit->Top())).Y;
  EXPECT_EQ(List()->Top() + List()->Height(), EditTop) << "opened above the edit";
  EXPECT_EQ(List()->ListGrid()->SizeGripPostion(), sgpTopRight);
  EXPECT_TRUE(List()->ListGrid()->ExtraSizeGripControl()->Visible());
  // Closes the list before the form moves, so that the next typing opens and places it anew.
  Key(Edit, Qt::Key_Escape);

  Form->SetTop(Work.Top + 10);
  Edit->SelectAll();
  Type(QStringLiteral("Бол"));
  ASSERT_TRUE(Shown());
  EXPECT_EQ(List()->Top(), Form->ClientToScreen(TPoint(0, Edit->Top() + Edit->Height())).Y);
  // The same popup had its grip at the top right a moment ago, so opening below must move it back
  // down and not merely leave it alone.
  EXPECT_EQ(List()->ListGrid()->SizeGripPostion(), sgpBottomRight);
}
