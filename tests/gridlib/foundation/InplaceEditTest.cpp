// InplaceEditTest.cpp: editing cells in place as a user does: the first
// typed character opens the editor, Enter toggles it, arrows at the text's
// ends go back to the grid, the text is stored on focus loss; masks.
#include "GridTestSupport.h"

#include "platform/gui/StdCtrls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <map>
#include <vector>

using namespace gridtest;

namespace {

// A grid over a map of cell texts, with a mask for every cell.
class TTextGrid : public TCustomGridEh {
public:
  // Column indexes run to 5 and row indexes to 29. Editing is added to the default options,
  // because without it no editor opens.
  explicit TTextGrid(TComponent* AOwner) : TCustomGridEh(AOwner)
  {
    SetColCount(6);
    SetRowCount(30);
    SetOptions(Options() + TGridOptionsEh{goEditingEh});
  }
  // Keyed by column first, then row. A cell without an entry reads as an empty text.
  std::map<std::pair<Integer, Integer>, String> Texts;
  String Mask;
  bool Modifiable = true;
  String Refused;   // characters the grid does not accept
  String Text(Integer ACol, Integer ARow) const
  {
    // Uses find, because operator[] would insert an entry on a mere read, and the test of removed
    // cells takes an empty map as proof that nothing was written.
    const auto It = Texts.find({ACol, ARow});
    return It == Texts.end() ? String() : It->second;
  }
protected:
  String GetEditText(Integer ACol, Integer ARow) override { return Text(ACol, ARow); }
  // Writing an empty text also creates an entry, so the map shows that a write took place, not
  // only what was written.
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override { Texts[{ACol, ARow}] = Value; }
  // Notes the flag first and then passes the call on, so the grid's own handling still runs.
  void UpdateText(bool TextChanged) override
  {
    Updates.push_back(TextChanged);
    TCustomGridEh::UpdateText(TextChanged);
  }
public:
  std::vector<bool> Updates;   // the TextChanged of each text handed over
  String GetEditMask(Integer, Integer) override { return Mask; }
  // Decides whether typing may open the editor or change its text. F2 still opens the editor when
  // this is false.
  bool CanEditModify() override { return Modifiable; }
  // Asked for one character at a time, so a refused character is dropped without ending the typing
  // around it.
  bool CanEditAcceptKey(QChar Key) override { return !Refused.contains(Key); }
};

// Starts each test with the focus on the grid, cell (1, 1) current and two filled cells of
// different length, so their texts cannot be mistaken for each other. Other is there to take the
// focus away.
class InplaceEdit : public gui_test::GuiTest {
protected:
  void SetUp() override
  {
    GuiTest::SetUp();
    Form = ShownForm();
    Grid = PlaceGrid<TTextGrid>(Form, 400, 300);
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(0, 320, 100, 20);
    Grid->Texts[{1, 1}] = QStringLiteral("abc");
    Grid->Texts[{2, 1}] = QStringLiteral("abcd");
    Grid->SetFocus();
    QCoreApplication::processEvents();   // the window system activates the form
    // The tests type into the focused window. A fatal failure in SetUp keeps the test body from
    // running, so a lost focus is reported here and not as a string of editor errors.
    ASSERT_EQ(GetFocus(), Grid);
  }
  // Typing as a user does; posted messages are delivered in between.
  void Type(const String& Text)
  {
    // Events are delivered after each character because the first one may open the editor, and the
    // next must find it open and focused.
    for (QChar C : Text) {
      gui_test::Type(Grid, String(C));
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  // The grid may have no editor object at all before the first editing, so the pointer is tested
  // before its visibility.
  bool EditorShown() { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }
  TForm* Form = nullptr;
  TTextGrid* Grid = nullptr;
  TEdit* Other = nullptr;
};

} // namespace

TEST_F(InplaceEdit, FirstTypedCharacterOpensTheEditorWithIt)
{
  ASSERT_FALSE(EditorShown());
  Type(QStringLiteral("x"));
  ASSERT_TRUE(EditorShown());
  EXPECT_TRUE(Grid->EditorMode());
  EXPECT_TRUE(Grid->InplaceEditor()->Focused());
  EXPECT_EQ(Grid->IsActiveControl(), true) << "the grid stays the form's active control";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("x")) << "the loaded text was selected";
  Type(QStringLiteral("yz"));
  // The first character replaced the selected "abc". After that nothing is selected, so further
  // characters are appended.
  EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("xyz"));
  EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), Grid->CellEditRect(1, 1));
  Key(Grid, Qt::Key_Return);
  EXPECT_FALSE(EditorShown()) << "Enter closes the editor";
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_EQ(Grid->Text(1, 1), QStringLiteral("xyz"));
  Key(Grid, Qt::Key_Return);
  EXPECT_TRUE(EditorShown()) << "and opens it again";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("xyz"));
}

// The grid hears whether a text comes from the user's typing or from the
// editor closing: a grid that acts only on typed text tells them apart.
TEST_F(InplaceEdit, TypedTextAndClosingTextAreToldApart)
{
  // Counts the updates flagged as typed. The vector is read at each call, so the result follows
  // the calls to clear below.
  auto Typed = [this] { return std::count(Grid->Updates.begin(), Grid->Updates.end(), true); };
  Key(Grid, Qt::Key_Return);
  ASSERT_TRUE(EditorShown());
  Key(Grid, Qt::Key_Return);
  ASSERT_FALSE(EditorShown());
  EXPECT_FALSE(Grid->Updates.empty()) << "the closing editor hands its text over";
  EXPECT_EQ(Typed(), 0) << "opened and closed untouched";
  // Drops the entries of the untouched open and close, so the next counts belong to the typing of
  // "ab" alone.
  Grid->Updates.clear();
  Type(QStringLiteral("ab"));
  EXPECT_EQ(Typed(), 2) << "one change per character";
  Key(Grid, Qt::Key_Return);
  EXPECT_EQ(Typed(), 2);
  // The last entry comes from the closing editor, which hands its text over once more with the
  // flag false.
  EXPECT_FALSE(Grid->Updates.back()) << "the close is no change";
  EXPECT_EQ(Grid->Text(1, 1), QStringLiteral("ab"));
}

TEST_F(InplaceEdit, TypingCyrillicText)
{
  // Covers a space, the number sign and a digit besides the letters. No Enter follows: leaving the
  // cell with the Down key must store the text by itself.
  Type(QStringLiteral("Счёт №5 оплачен"));
  Key(Grid, Qt::Key_Down);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_EQ(Grid->Text(1, 1), QStringLiteral("Счёт №5 оплачен"));
}

TEST_F(InplaceEdit, TextIsStoredWhenTheFocusLeaves)
{
  Type(QStringLiteral("new"));
  ASSERT_TRUE(EditorShown());
  Other->SetFocus();
  EXPECT_FALSE(EditorShown());
  EXPECT_EQ(Grid->Text(1, 1), QStringLiteral("new"));
  // A column of -1 means that the editor is attached to no cell.
  EXPECT_EQ(Grid->InplaceCol(), -1);
}

TEST_F(InplaceEdit, ArrowsAtTheEndsOfTheTextGoBackToTheGrid)
{
  Grid->SetOptions(Grid->Options() + TGridOptionsEh{goAlwaysShowEditorEh});
  // With the editor always shown, moving to a cell is enough to open it there; no key is needed.
  Grid->SetCol(2);
  ASSERT_TRUE(EditorShown());
  TInplaceEdit* E = Grid->InplaceEditor();
  EXPECT_EQ(E->Text(), QStringLiteral("abcd"));
  // The arguments are start and length, so this puts the caret between "b" and "c" with nothing
  // selected. Left then moves it to 1 and to 0, and only the third Left leaves the cell.
  E->SetSel(2, 0);
  Key(Grid, Qt::Key_Left);
  EXPECT_EQ(Grid->Col(), 2) << "inside the text the caret moves";
  EXPECT_EQ(E->SelStart(), 1);
  Key(Grid, Qt::Key_Left);
  EXPECT_EQ(E->SelStart(), 0);
  Key(Grid, Qt::Key_Left);
  EXPECT_EQ(Grid->Col(), 1) << "at the start the previous cell";
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(E->Text(), QStringLiteral("abc"));
  // Removes the selection made on loading and puts the caret behind "abc". With all selected,
  // Right would leave the cell as well and the caret at the end would go untested.
  E->SetSel(3, 0);
  Key(Grid, Qt::Key_Right);
  EXPECT_EQ(Grid->Col(), 2) << "at the end the next cell";
  EXPECT_EQ(E->SelLength(), 4) << "a loaded text is all selected";
  Key(Grid, Qt::Key_Right);
  EXPECT_EQ(Grid->Col(), 3) << "with all selected the arrow leaves the cell";
  // Always shown, Enter stays in the editor: it selects all or nothing.
  E->SetSel(1, 0);
  Key(Grid, Qt::Key_Return);
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(E->SelLength(), E->GetTextLen());
  Key(Grid, Qt::Key_Return);
  EXPECT_EQ(E->SelLength(), 0);
  EXPECT_EQ(E->SelStart(), 0);
}

TEST_F(InplaceEdit, RefusedInputAndReadOnlyCells)
{
  Grid->Refused = QStringLiteral("q");
  Type(QStringLiteral("aqb"));
  EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("ab")) << "the refused character is dropped";
  Key(Grid, Qt::Key_Escape);
  EXPECT_TRUE(EditorShown());
  // Escape has left the editor open, so Enter closes it here. That stores "ab", which the
  // read-only part below expects to find unchanged.
  Key(Grid, Qt::Key_Return);
  Grid->Modifiable = false;
  Type(QStringLiteral("z"));
  EXPECT_FALSE(EditorShown()) << "a cell that cannot change opens no editor by typing";
  // F2 opens the editor even though the text cannot change. The typed character and the Backspace
  // that follow must both leave "ab" as it is.
  Key(Grid, Qt::Key_F2);
  ASSERT_TRUE(EditorShown());
  Type(QStringLiteral("z"));
  Key(Grid, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_EQ(Grid->InplaceEditor()->Text(), QStringLiteral("ab"));
}

// Columns or rows cut below the cell being edited close its editor; the
// typed text has no cell to go to and no other cell receives it.
TEST_F(InplaceEdit, AnEditorWhoseCellIsRemovedClosesWithoutWriting)
{
  // Cols tells which dimension is cut. The edited cell is column 5, row 3, so it falls outside
  // both 3 columns and 2 rows.
  struct Case {
    const char* Name;
    bool Cols;
  };
  for (const Case& C : {Case{"columns", true}, Case{"rows", false}}) {
    SCOPED_TRACE(C.Name);
    // The previous pass left the grid cut down, so both counts are restored before the cell is
    // selected again.
    Grid->SetColCount(6);
    Grid->SetRowCount(30);
    Grid->SetCol(5);
    Grid->SetRow(3);
    Grid->SetFocus();
    QCoreApplication::processEvents();
    Type(QStringLiteral("xyz"));
    ASSERT_TRUE(EditorShown());
    // Empties the map after the typing and before the cut, so any entry found later was written by
    // the closing editor or by the loss of focus.
    Grid->Texts.clear();
    if (C.Cols)
      Grid->SetColCount(3);
    else
      Grid->SetRowCount(2);
    EXPECT_FALSE(EditorShown());
    EXPECT_FALSE(Grid->EditorMode());
    Other->SetFocus();   // the focus leaving hands an open editor's text over
    QCoreApplication::processEvents();
    // The message is evaluated only when the check fails, that is when the map has an entry.
    // Reading begin() of an empty map outside it would be invalid.
    EXPECT_TRUE(Grid->Texts.empty()) << "written to " << Grid->Texts.begin()->first.first << ","
                                     << Grid->Texts.begin()->first.second;
  }
}

TEST_F(InplaceEdit, NoEditorWithoutEditingOrWithRowSelect)
{
  Grid->SetOptions(Grid->Options() - TGridOptionsEh{goEditingEh});
  Type(QStringLiteral("x"));
  EXPECT_FALSE(EditorShown());
  // Asking for the editor from code must be refused too, not only typing.
  Grid->SetEditorMode(true);
  EXPECT_FALSE(EditorShown());
  // Takes the request back, so the next call with true is a new request under the changed options.
  Grid->SetEditorMode(false);
  // Editing is allowed again here, so row selection alone is what keeps the editor closed.
  Grid->SetOptions(Grid->Options() + TGridOptionsEh{goEditingEh, goRowSelectEh});
  Grid->SetEditorMode(true);
  EXPECT_FALSE(EditorShown());
}

TEST_F(InplaceEdit, MouseOpensTheEditorOnTheCurrentCell)
{
  // Both rectangles are taken before the first click. They stay valid for all the clicks because
  // the grid is not scrolled until the wheel step at the end.
  const TRect Current = Grid->CalcCellRect(1, 1, true);
  const TRect Next = Grid->CalcCellRect(3, 4, true);
  Click(Grid, Next.Left + 5, Next.Top + 5);
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_FALSE(EditorShown()) << "another cell: moved there only";
  Click(Grid, Next.Left + 5, Next.Top + 5);
  EXPECT_TRUE(EditorShown()) << "the current cell: the editor";
  Click(Grid, Current.Left + 5, Current.Top + 5);
  EXPECT_FALSE(EditorShown());
  // With this option the first click on another cell is enough: it moves there and shows the
  // editor at once.
  Grid->SetOptions(Grid->Options() + TGridOptionsEh{goAlwaysShowEditorEh});
  Click(Grid, Next.Left + 5, Next.Top + 5);
  EXPECT_TRUE(EditorShown());
  EXPECT_EQ(Grid->InplaceCol(), 3);

  // The wheel over the editor scrolls the grid.
  TInplaceEdit* E = Grid->InplaceEditor();
  // The message goes to the control inside the editor, as if the pointer were over it. One notch
  // towards the user must move the top row from 1 to 2.
  E->EditCoreControl()->Perform(WM_MOUSEWHEEL, MakeWParam(0, Word(SmallInt(-WHEEL_DELTA))), 0);
  EXPECT_EQ(Grid->TopRow(), 2);
}

TEST_F(InplaceEdit, MaskedCells)
{
  // EditText is what the editor displays, with literals and blank characters. Text is what the
  // cell receives.
  struct Case { const char* Mask; const char* Typed; const char* EditText; const char* Text; };
  // A mask has three parts: the pattern, whether literals are saved, and the character shown for a
  // blank. With "12ab34" the letters are refused and the 3 steps over the dash, giving "12-34"; a
  // middle part of 0 stores "1234" for the same display. Unfilled places show the blank character
  // but are stored as spaces.
  const Case Cases[] = {
    {"00-00;1;_", "12ab34", "12-34", "12-34"},    // letters refused
    {"00-00;0;_", "1234", "12-34", "1234"},       // literals not saved
    {">LL 00;1;_", "ab12", "AB 12", "AB 12"},     // upper case from '>'
    {"LL;1;_", "7", "__", "  "},                  // a digit where letters go
    {"00/00;1;_", "1203", "12.03", "12.03"},      // the date separator of the locale
    {"00:00;1;_", "0945", "09:45", "09:45"},
    {"AAA;1;*", "a1", "a1*", "a1 "},              // own blank character
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mask);
    Grid->Mask = QString::fromUtf8(C.Mask);
    // Clears the text left by the previous case, which would otherwise be loaded into the new
    // mask.
    Grid->Texts[{1, 1}] = String();
    Grid->SetCol(1);
    Grid->SetRow(1);
    Key(Grid, Qt::Key_F2);
    ASSERT_TRUE(EditorShown());
    TInplaceEdit* E = Grid->InplaceEditor();
    EXPECT_TRUE(E->IsMasked());
    // Drops any selection and puts the caret at the first place of the mask, so typing fills it
    // from the left.
    E->SetSel(0, 0);
    Type(QString::fromUtf8(C.Typed));
    EXPECT_EQ(E->EditText(), QString::fromUtf8(C.EditText));
    EXPECT_EQ(E->Text(), QString::fromUtf8(C.Text));
    Key(Grid, Qt::Key_Down);
    EXPECT_EQ(Grid->Text(1, 1), QString::fromUtf8(C.Text)) << "the grid gets Text";
    // Down has stored the text and moved to row 2; this returns to the cell that the next case
    // edits.
    Key(Grid, Qt::Key_Up);
  }
}

// A click of the window system at a given message time.
static void TimedClick(TWinControl* C, QPoint At, ulong Time)
{
  QWidget* W = C->Widget();
  const QPointF Global = W->mapToGlobal(QPointF(At));
  QMouseEvent Press(QEvent::MouseButtonPress, QPointF(At), Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The time is set by hand, so whether two clicks are close enough for a double click does not
  // depend on how fast the test runs.
  Press.setTimestamp(Time);
  QCoreApplication::sendEvent(W, &Press);
  QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(At), Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  Release.setTimestamp(Time + 10);
  QCoreApplication::sendEvent(W, &Release);
}

TEST_F(InplaceEdit, ClickOnTheGridThenInTheEditorIsADoubleClick)
{
  int DblClicks = 0;
  Grid->OnDblClick = [&](TObject*) { ++DblClicks; };
  const TRect Current = Grid->CalcCellRect(1, 1, true);
  // The cell is already the current one, so this single click opens the editor over it, and the
  // next click lands in another widget.
  TimedClick(Grid, QPoint(Current.Left + 5, Current.Top + 5), 100000);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Grid->InplaceEditor()->ClickTime(), 100000) << "the grid's press stamps the editor";
  TInplaceEditCoreControl* Core = Grid->InplaceEditor()->EditCoreControl();
  // Comes 200 after the first press and uses the inner control's own coordinates. The two presses
  // reach different widgets, so the stamp is what links them.
  TimedClick(Core, QPoint(3, 3), 100200);
  EXPECT_EQ(DblClicks, 1) << "the editor's click completes a double click of the grid";
  EXPECT_EQ(Grid->InplaceEditor()->ClickTime(), 0);
  // Again only 200 after the click before it. Had the stamp not been reset to 0, this click could
  // count as a second double click.
  TimedClick(Core, QPoint(3, 3), 100400);
  EXPECT_EQ(DblClicks, 1) << "the stamp serves once";
}
