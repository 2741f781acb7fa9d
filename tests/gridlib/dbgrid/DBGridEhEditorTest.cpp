// DBGridEhEditorTest.cpp: the data grid's cell editor over a query of the
// test server and over a memory table: shown over the current cell, Enter
// keeps the typed value, Esc gives it up, read-only parts refuse; the grid's
// own keys in the editor; the text an open, empty dataset shows.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/memtable/MemTableEh.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace dbgrid_test;

namespace {

// An editable grid of parts: name and quantity.
std::string EditForm(const std::string& Sql)
{
  // Sql lands inside a quoted string of the form's text, so it must not contain a single quote of
  // its own. Tests address the columns by index, 0 for the name and 1 for the quantity; id is
  // selected but has no column.
  return R"(object ItemsForm: TItemsForm
  Left = 0
  Top = 0
  ClientHeight = 300
  ClientWidth = 420
  object DBGridEh1: TDBGridEh
    Left = 8
    Top = 8
    Width = 400
    Height = 280
    TabOrder = 0
    DataSource = PartsSource
    Columns = <
      item
        FieldName = 's_name'
        Title.Caption = 'Наименование'
        Width = 180
      end
      item
        FieldName = 'n_qty'
        Title.Caption = 'Количество'
        Width = 90
      end>
    object RowDetailData: TRowDetailPanelControlEh
    end
  end
  object PartsSource: TDataSource
    DataSet = Parts
  end
  object Parts: TADOQuery
    SQL.Strings = (
      ')" + Sql + R"(')
  end
end
)";
}

// The parameter of the editor tests: each of them runs once for either value.
enum class TBackend { Server, MemTable };

// Runs the same test bodies over two kinds of dataset. OpenParts points Data at whichever one the
// grid shows, and the tests move, edit and check through Data; only StoredName and a few checks
// ask which backend it is. Tests must call OpenParts before using Editor or Data.
class DBGridEhEditorTest : public DBGridFormTest, public testing::WithParamInterface<TBackend> {
protected:
  // The form over the parts of the test server, or over a memory table
  // holding the same rows.
  void OpenParts(const std::string& Sql = "select id, s_name, n_qty from ax_part order by id")
  {
    ReadForm(EditForm(Sql));
    // The query is opened for both backends, since the memory table takes its rows from it.
    Parts->Open();
    Data = Parts;
    if (GetParam() == TBackend::MemTable) {
      // The table has no owner component; the fixture's pointer alone frees it.
      Table = std::make_unique<TMemTableEh>(nullptr);
      Table->FieldDefs()->Add(S("id"), ftInteger);
      Table->FieldDefs()->Add(S("s_name"), ftWideString, 40);
      Table->FieldDefs()->Add(S("n_qty"), ftFloat);
      Table->CreateDataSet();
      for (Parts->First(); !Parts->Eof(); Parts->Next()) {
        Table->Append();
        for (const char* F : {"id", "s_name", "n_qty"})
          Table->FieldByName(S(F))->SetValue(Parts->FieldByName(S(F))->Value());
        Table->Post();
      }
      // Appending left the table on its last row. The source is switched only after the filling,
      // so the grid does not follow each appended row.
      Table->First();
      Find<TDataSource>(Form, "PartsSource")->SetDataSet(Table.get());
      Data = Table.get();
    }
    // The form has to be on screen before the grid can take the focus, and the pending messages
    // are handled before the test goes on.
    Form->Show();
    Application->ProcessMessages();
    Grid->SetFocus();
    Application->ProcessMessages();
  }
  void TearDown() override
  {
    // The source lets go of the table before the table is freed, and the form with the source goes
    // last. The check covers a teardown with no form there.
    if (Form)
      Find<TDataSource>(Form, "PartsSource")->SetDataSet(nullptr);
    Table.reset();
    DBGridFormTest::TearDown();
  }
  TDBGridInplaceEdit* Editor() { return Grid->DBInplaceEdit(); }
  // The grid may have no editor object yet, which counts as not shown. An editor that exists must
  // be visible and the grid in editor mode as well.
  bool EditorShown() { return Editor() && Editor()->Visible() && Grid->EditorMode(); }
  // A key as the keyboard gives it: the key, then its character.
  void Press(Word Key, QChar Char = QChar())
  {
    TWinControl* Target = Editor()->EditCoreControl();
    Target->Perform(WM_KEYDOWN, WPARAM(Key), 0);
    // The key itself may close or replace the editor, so it is fetched again and must still have a
    // window before the character is sent. A key without a character stops after WM_KEYDOWN.
    if (!Char.isNull() && Editor() && Editor()->EditCoreControl()->HandleAllocated())
      Editor()->EditCoreControl()->Perform(WM_CHAR, WPARAM(Char.unicode()), 0);
    Application->ProcessMessages();
  }
  void TypeOver(const QString& Text)
  {
    // With everything selected the first character replaces the old text and the rest follow it.
    // Only characters are sent, no key presses.
    Editor()->SelectAll();
    for (QChar Ch : Text)
      Editor()->EditCoreControl()->Perform(WM_CHAR, WPARAM(Ch.unicode()), 0);
  }
  String Name() { return Data->FieldByName(S("s_name"))->AsString(); }
  // The name as the server or the table holds it for part Id.
  String StoredName(Integer Id)
  {
    // The server is asked directly instead of through Parts, so an edit not yet written does not
    // show.
    if (GetParam() == TBackend::Server)
      return S(axisgrid_test::Stored("select s_name from ax_part where id = " + std::to_string(Id)).c_str());
    // The scan moves the very table the grid shows: the bookmark brings the current record back,
    // and the controls stay disabled until then so the grid does not follow. An unknown Id gives
    // an empty string.
    const TBookmark Keep = Table->Bookmark();
    String Result;
    Table->DisableControls();
    for (Table->First(); !Table->Eof(); Table->Next())
      if (Table->FieldByName(S("id"))->AsInteger() == Id && Table->State() == dsBrowse)
        Result = Table->FieldByName(S("s_name"))->AsString();
    Table->GotoBookmark(Keep);
    Table->EnableControls();
    return Result;
  }

  // Owned here, and empty when the test runs over the server.
  std::unique_ptr<TMemTableEh> Table;
  // Not owned: either Parts or Table.
  TDataSet* Data = nullptr;
};

TEST_P(DBGridEhEditorTest, EnterKeepsTheTypedValueAndTheMoveWritesItBack)
{
  OpenParts();
  // The second record is the part with id 11, which StoredName is asked for below.
  Data->SetRecNo(2);
  Grid->SetSelectedIndex(0);
  Grid->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Editor()->Text(), S("Гайка М8"));
  const TRect Cell = Grid->CellRect(Grid->Col(), Grid->Row(), false);
  const TRect At = Editor()->BoundsRect();
  // One pixel of play on each side allows for the cell's lines.
  EXPECT_TRUE(At.Left >= Cell.Left - 1 && At.Top >= Cell.Top - 1 && At.Right <= Cell.Right + 1 &&
              At.Bottom <= Cell.Bottom + 1)
    << "the editor lies over the current cell";

  TypeOver(S("Шайба М8"));
  Press(VK_RETURN, QChar('\r'));
  EXPECT_FALSE(EditorShown()) << "Enter closes the editor";
  EXPECT_EQ(Name(), S("Шайба М8")) << "the field holds the typed value";
  EXPECT_EQ(Data->State(), dsEdit) << "the record is still being edited";
  // Checked on the server only: StoredName walks the memory table itself, and moving off an edited
  // record writes it.
  if (GetParam() == TBackend::Server) {
    EXPECT_EQ(StoredName(11), S("Гайка М8")) << "not written before the record is left";
  }
  // There is no Post here: leaving the record is what writes it.
  Data->Next();
  EXPECT_EQ(StoredName(11), S("Шайба М8"));
}

TEST_P(DBGridEhEditorTest, EscGivesUpTheTypedValue)
{
  OpenParts();
  Data->SetRecNo(1);
  Grid->SetSelectedIndex(0);
  Grid->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(EditorShown());
  TypeOver(S("Винт"));
  EXPECT_EQ(Editor()->Text(), S("Винт"));
  // Esc works in two steps. The first only puts the field's value back into the editor, the second
  // leaves the record unedited.
  Press(VK_ESCAPE, QChar(27));
  EXPECT_EQ(Editor()->Text(), S("Болт М8")) << "the field's value is back in the editor";
  Press(VK_ESCAPE, QChar(27));
  EXPECT_EQ(Data->State(), dsBrowse) << "a second Esc leaves the record unchanged";
  EXPECT_EQ(Name(), S("Болт М8"));
  // Moving on would write an edit still pending, so the unchanged stored name shows that nothing
  // was left over.
  Data->Next();
  EXPECT_EQ(StoredName(10), S("Болт М8"));
}

TEST_P(DBGridEhEditorTest, ReadOnlyPartsShowNoEditor)
{
  struct Case {
    const char* What;
    std::function<void()> Make;
  };
  // The first case changes nothing and proves that the editor does appear under these conditions;
  // each other case adds one obstacle.
  const Case Cases[] = {
    {"a writable cell", [] {}},
    {"a read-only column", [this] { Grid->Columns()->Columns(0)->SetReadOnly(true); }},
    {"a read-only grid", [this] { Grid->SetReadOnly(true); }},
    {"a read-only field", [this] { Data->FieldByName(S("s_name"))->SetReadOnly(true); }},
    {"row selection", [this] { Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect}); }},
    {"no editing", [this] { Grid->SetOptions(Grid->Options() - TDBGridOptions{dgEditing}); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    OpenParts();
    Grid->SetSelectedIndex(0);
    // Runs after OpenParts because the lambdas reach the Grid and Data of the form just opened
    // through this.
    C.Make();
    Grid->ShowEditor();
    Application->ProcessMessages();
    // C is a reference into Cases, so comparing addresses picks out the first case, the only one
    // where the editor is expected.
    EXPECT_EQ(EditorShown(), &C == &Cases[0]);
    EXPECT_EQ(Grid->CanEditShow(), &C == &Cases[0]);
    Grid->HideEditor();
    // A fresh form for each case, so that one read-only setting does not carry over into the next.
    // The last SetUp is matched by the framework's own TearDown.
    TearDown();
    SetUp();
  }
}

TEST_P(DBGridEhEditorTest, EnterAsTabMovesToTheNextColumn)
{
  OpenParts();
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghEnterAsTab});
  // Starts in the first of two columns, so there is a column to step to.
  Grid->SetSelectedIndex(0);
  Grid->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(EditorShown());
  Press(VK_RETURN, QChar('\r'));
  EXPECT_EQ(Grid->SelectedIndex(), 1) << "Enter steps like Tab";
}

// A required, empty value in a column that asks for it is marked while the
// record is edited; the column's event has the last word.
TEST_P(DBGridEhEditorTest, AMissingRequiredValueIsMarked)
{
  OpenParts();
  Grid->SetSelectedIndex(0);
  TColumnEh* Name = Grid->Columns()->Columns(0);
  TField* F = Data->FieldByName(S("s_name"));
  F->SetRequired(true);
  Grid->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(EditorShown());
  struct Case {
    bool Highlight;
    bool Editing;
    bool Empty;
    int Veto;   // -1 no event, 0 the event says no, 1 yes
    bool Expected;
  };
  // The first case meets all three conditions and is marked. The next three each drop one of them
  // and are not. In the last two the event decides against the conditions: 0 removes the mark from
  // an empty value, 1 puts it on a filled one.
  const Case Cases[] = {
    {true, true, true, -1, true},   {false, true, true, -1, false}, {true, false, true, -1, false},
    {true, true, false, -1, false}, {true, true, true, 0, false},    {true, true, false, 1, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Highlight << C.Editing << C.Empty << C.Veto);
    Name->SetHighlightRequired(C.Highlight);
    // Clears the handler a case before may have left.
    if (C.Veto < 0)
      Name->OnCheckDrawRequiredState = nullptr;
    else
      Name->OnCheckDrawRequiredState = [&C](TObject*, const String&, bool& Draw) { Draw = C.Veto == 1; };
    if (C.Editing) {
      // Clearing the field needs a record being edited, so Empty has an effect only together with
      // Editing.
      Data->Edit();
      if (C.Empty)
        F->Clear();
    }
    EXPECT_EQ(Editor()->RequiredStateMissing(), C.Expected);
    // Brings the name back, so the next case again starts from a filled record that is not being
    // edited.
    Data->Cancel();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, DBGridEhEditorTest, testing::Values(TBackend::Server, TBackend::MemTable),
                         [](const testing::TestParamInfo<TBackend>& Info) {
                           // The names become part of the test names, where only letters, digits
                           // and underscores are allowed, and must differ from each other.
                           return Info.param == TBackend::Server ? "Server" : "MemTable";
                         });

// ---------------------------------------------------------------------------
// The text of an empty dataset.

class DBGridEhEmptyDataTest : public DBGridFormTest {
protected:
  // Where goes between the table and the order, and an empty one selects every part. The text is
  // switched on here, so a test that wants it off must do so after Open.
  void Open(const char* Where)
  {
    ReadForm(EditForm(std::string("select id, s_name, n_qty from ax_part ") + Where + " order by id"));
    Grid->EmptyDataInfo()->SetActive(true);
    OpenAndShow();
  }
  // The pixels of the image that are not the grid's colour inside R.
  static int InkIn(const QImage& Image, TRect R, TColor Background)
  {
    int Ink = 0;
    // The rectangle is cut to the image, so one reaching over its edge counts only the pixels that
    // exist. Right and Bottom themselves are not included.
    for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Integer(Image.height())); ++Y)
      for (Integer X = std::max(R.Left, 0); X < std::min(R.Right, Integer(Image.width())); ++X)
        if (PixelAt(Image, TPoint(X, Y)) != Background)
          ++Ink;
    return Ink;
  }
};

TEST_F(DBGridEhEmptyDataTest, ShownOnlyOverAnOpenEmptyDataset)
{
  struct Case {
    const char* Where;
    bool Active;
    bool Open;
    bool Expected;
  };
  // The first case meets all the conditions; each of the others breaks exactly one: switched off,
  // closed, or with rows.
  const Case Cases[] = {
    {"where id < 0", true, true, true},
    {"where id < 0", false, true, false},
    {"where id < 0", true, false, false},
    {"", true, true, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Where << (C.Active ? " active" : "") << (C.Open ? " open" : ""));
    Open(C.Where);
    Grid->EmptyDataInfo()->SetActive(C.Active);
    if (!C.Open)
      Parts->Close();
    EXPECT_EQ(Grid->EmptyDataInfo()->Showing(), C.Expected);
    TearDown();
    SetUp();
  }
}

TEST_F(DBGridEhEmptyDataTest, TheTextIsPaintedInTheMiddleOfTheDataArea)
{
  Open("where id < 0");
  EXPECT_EQ(Grid->EmptyDataInfo()->TextToShow(), S("Нет данных"));
  TRect R;
  Grid->EmptyDataInfo()->GetDrawRect(R);
  // The data area runs from the end of the fixed titles and columns to where the trailing part of
  // each axis starts.
  const TRect Data(Grid->HorzAxis()->FixedBoundary(), Grid->VertAxis()->FixedBoundary(),
                   Grid->HorzAxis()->ContraStart(), Grid->VertAxis()->ContraStart());
  EXPECT_NEAR((R.Left + R.Right) / 2, (Data.Left + Data.Right) / 2, 1);
  // The 20 and the 10 cancel out, so this is the plain middle: for a Top and Bottom adding up to
  // 261, 281 / 2 - 10 = 130, the same as 261 / 2.
  EXPECT_NEAR((R.Top + R.Bottom) / 2, (Data.Top + Data.Bottom + 20) / 2 - 10, 1);
  const QImage Shot = Snapshot();
  // Saved for looking at; no check reads the file.
  Shot.save(QDir::temp().filePath(QStringLiteral("dbgrid-empty-data.png")));
  EXPECT_GT(InkIn(Shot, R, Grid->Color()), 20) << "the text is written there";
  // Grey text: no pixel of it darker than the grey of the font.
  bool Grey = true;
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X) {
      const QRgb C = Shot.pixel(X, Y);
      // clGray has 128 in each channel, so 100 leaves some room below it, while smoothed edges
      // blend towards the background. Unequal red and blue would mean a tint.
      if (qRed(C) < 100 || qRed(C) != qBlue(C))
        Grey = false;
    }
  EXPECT_TRUE(Grey);

  // A narrow grid wraps the text inside its data area.
  Grid->EmptyDataInfo()->SetText(S("Записей по выбранному складу за этот период нет"));
  Grid->SetWidth(160);
  Application->ProcessMessages();
  // The rectangle is asked for again, because the longer text and the narrower grid both change
  // it.
  Grid->EmptyDataInfo()->GetDrawRect(R);
  EXPECT_LE(R.Right, Grid->HorzAxis()->ContraStart() - 10);
  EXPECT_GT(R.Height(), Grid->Canvas()->TextHeight(S("Записей"))) << "more than one line";
  Snapshot().save(QDir::temp().filePath(QStringLiteral("dbgrid-empty-data-wrapped.png")));
}

// The settings are stored in the form's description and written back.
TEST_F(DBGridEhEmptyDataTest, ReadFromTheFormAndWrittenBack)
{
  ReadForm(ItemsForm("    EmptyDataInfo.Active = True\n    EmptyDataInfo.Text = 'Склад пуст'\n"));
  EXPECT_TRUE(Grid->EmptyDataInfo()->Active());
  EXPECT_EQ(Grid->EmptyDataInfo()->Text(), S("Склад пуст"));
  EXPECT_TRUE(Grid->EmptyDataInfo()->ParentFont());
  const QString Written = WriteComponentToText(Form);
  EXPECT_TRUE(Written.contains(S("EmptyDataInfo.Active = True")));
  // Only the start of the line is compared, so the test does not depend on how the Cyrillic value
  // is written.
  EXPECT_TRUE(Written.contains(S("EmptyDataInfo.Text = '")));
  EXPECT_FALSE(Written.contains(S("EmptyDataInfo.Font"))) << "a font that follows the grid is not stored";
  EXPECT_FALSE(Written.contains(S("EmptyDataInfo.ParentFont")));
}

TEST_F(DBGridEhEmptyDataTest, AChangedFontNoLongerFollowsTheGrid)
{
  Open("where id < 0");
  TGridEmptyDataInfoEh* Info = Grid->EmptyDataInfo();
  EXPECT_TRUE(Info->ParentFont());
  EXPECT_EQ(Info->Font()->Color(), clGray);
  Grid->Font()->SetSize(14);
  Application->ProcessMessages();
  // The size handed down from the grid must not count as a change of the text's own font, or
  // ParentFont would go off here already.
  EXPECT_EQ(Info->Font()->Size(), 14) << "the grid's size reaches it";
  EXPECT_EQ(Info->Font()->Color(), clGray) << "but not its colour";
  EXPECT_TRUE(Info->ParentFont());
  // Setting the size directly breaks the link, so the grid's later 9 does not reach it and 20
  // stays.
  Info->Font()->SetSize(20);
  EXPECT_FALSE(Info->ParentFont());
  Grid->Font()->SetSize(9);
  Application->ProcessMessages();
  EXPECT_EQ(Info->Font()->Size(), 20);
}

} // namespace
