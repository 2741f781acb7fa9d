// The grid's keyboard over a query of the test server, keys sent the way
// the window system sends a user's: navigation, Tab, append at the end,
// Ctrl+Delete and its confirmation box, Ctrl+A, the decimal comma and the
// incremental search with its time-out, Backspace and next match.
#include "tests/gridlib/dbgrid/DBGridKeysTestSupport.h"

#include "gridlib/tools/DBGridEhToolCtrls.h"
#include "platform/gui/StdCtrls.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMessageBox>

namespace {

using dbgrid_keys_test::KeysTest;
using dbgrid_keys_test::MultiSelectOptions;
using dbgrid_keys_test::RowSelectOptions;

// The grid finds its records through the grid tools' text search.
class GridKeysTest : public KeysTest {
protected:
  void SetUp() override
  {
    KeysTest::SetUp();
    RegisterGridToolsEhClasses();
  }
};

Integer ServerCount(const char* Where = "true")
{
  auto Db = dbgrid_keys_test::OpenTestConnection();
  TADOQuery Q(nullptr);
  Q.SetConnection(Db.get());
  Q.SQL()->SetText(QStringLiteral("select count(*) as n from kb_part where %1").arg(QLatin1String(Where)));
  Q.Open();
  return Q.FieldByName(QStringLiteral("n"))->AsInteger();
}

// Navigation keys with and without Ctrl, in a grid of cells and in a
// grid of rows.
TEST_F(GridKeysTest, NavigationKeys)
{
  struct Case {
    const char* Name;
    const char* Options;
    Integer StartId, StartCol;
    int Key;
    Qt::KeyboardModifiers Mods;
    Integer Id, Col;
  };
  const Case Cases[] = {
      {"Down", MultiSelectOptions, 3, 1, Qt::Key_Down, Qt::NoModifier, 4, 1},
      {"Up", MultiSelectOptions, 3, 1, Qt::Key_Up, Qt::NoModifier, 2, 1},
      {"Up at the first record", MultiSelectOptions, 1, 1, Qt::Key_Up, Qt::NoModifier, 1, 1},
      {"PgDn", MultiSelectOptions, 3, 1, Qt::Key_PageDown, Qt::NoModifier, 10, 1},
      {"PgUp", MultiSelectOptions, 6, 1, Qt::Key_PageUp, Qt::NoModifier, 1, 1},
      {"Ctrl+Home", MultiSelectOptions, 6, 2, Qt::Key_Home, Qt::ControlModifier, 1, 2},
      {"Ctrl+End", MultiSelectOptions, 6, 2, Qt::Key_End, Qt::ControlModifier, 10, 2},
      {"Ctrl+Up: first record in view", MultiSelectOptions, 6, 2, Qt::Key_Up, Qt::ControlModifier, 1, 2},
      {"Ctrl+PgDn: last record in view", MultiSelectOptions, 6, 2, Qt::Key_PageDown, Qt::ControlModifier, 10, 2},
      {"Home: first column", MultiSelectOptions, 6, 3, Qt::Key_Home, Qt::NoModifier, 6, 0},
      {"End: last column", MultiSelectOptions, 6, 1, Qt::Key_End, Qt::NoModifier, 6, 4},
      {"Ctrl+Left: first column", MultiSelectOptions, 6, 3, Qt::Key_Left, Qt::ControlModifier, 6, 0},
      {"Ctrl+Right: last column", MultiSelectOptions, 6, 1, Qt::Key_Right, Qt::ControlModifier, 6, 4},
      {"Right", MultiSelectOptions, 6, 1, Qt::Key_Right, Qt::NoModifier, 6, 2},
      {"Left at the first column", MultiSelectOptions, 6, 0, Qt::Key_Left, Qt::NoModifier, 6, 0},
      {"Right at the last column", MultiSelectOptions, 6, 4, Qt::Key_Right, Qt::NoModifier, 6, 4},
      {"row grid: End goes to the last record", RowSelectOptions, 3, 0, Qt::Key_End, Qt::NoModifier, 10, 0},
      {"row grid: Home goes to the first record", RowSelectOptions, 7, 0, Qt::Key_Home, Qt::NoModifier, 1, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(C.Options);
    GoToId(C.StartId);
    Grid->SetSelectedIndex(C.StartCol);
    Application->ProcessMessages();
    Press(C.Key, C.Mods);
    EXPECT_EQ(CurrentId(), C.Id);
    EXPECT_EQ(Grid->SelectedIndex(), C.Col);
    EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), Grid->DataLink()->ActiveRecord());
    delete Form;
    Form = nullptr;
  }
}

// Tab past the last column goes on to the next record's first column;
// Shift+Tab before the first goes back a record and stays in the column.
TEST_F(GridKeysTest, TabWraps)
{
  Open(MultiSelectOptions);
  GoToId(3);
  Grid->SetSelectedIndex(3);
  Application->ProcessMessages();
  Press(Qt::Key_Tab);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 4);
  Press(Qt::Key_Tab);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  EXPECT_TRUE(Grid->Focused());
}

// Tab stops only at columns that take input: a read-only column and one
// whose field the query lacks are passed over, both ways.
TEST_F(GridKeysTest, TabPassesReadOnlyAndFieldlessColumns)
{
  Open(MultiSelectOptions);
  Grid->Columns()->Columns(1)->SetReadOnly(true);
  Grid->Columns()->Columns(3)->SetFieldName(QStringLiteral("no_such_field"));
  GoToId(3);
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();
  TDBGridColumnsEh* Cols = Grid->Columns();
  EXPECT_EQ(Cols->GetNextTabColumn(Cols->Columns(0), true), Cols->Columns(2));
  EXPECT_EQ(Cols->GetNextTabColumn(Cols->Columns(4), false), Cols->Columns(2));
  EXPECT_EQ(Cols->GetNextTabColumn(Cols->Columns(4), true), Cols->Columns(4)) << "none after the last";
  std::vector<std::pair<Integer, Integer>> Visited;
  for (int I = 0; I < 3; ++I) {
    Press(Qt::Key_Tab);
    Visited.emplace_back(CurrentId(), Grid->SelectedIndex());
  }
  EXPECT_EQ(Visited, (std::vector<std::pair<Integer, Integer>>{{3, 2}, {3, 4}, {4, 0}}));
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), 0);
  Grid->SetSelectedIndex(4);
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Grid->SelectedIndex(), 2);

  // Nothing takes input: Tab goes from record to record.
  for (Integer I = 0; I < Cols->Count(); ++I)
    Cols->Columns(I)->SetReadOnly(true);
  EXPECT_EQ(Cols->GetNextTabColumn(Cols->Columns(2), true), Cols->Columns(2));
  Press(Qt::Key_Tab);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(Grid->SelectedIndex(), 2);
}

// Down on the last record appends only where editing and appending are
// allowed; Down on the untouched new record does nothing, Up throws it away.
TEST_F(GridKeysTest, DownAtTheEndAppendsWhereAllowed)
{
  struct Case { const char* Name; const char* Options; const char* Extra; bool Appends; };
  const Case Cases[] = {
      {"editing grid", MultiSelectOptions, "", true},
      {"no dgEditing", RowSelectOptions, "", false},
      {"read-only grid", MultiSelectOptions, "    ReadOnly = True\n", false},
      {"no append allowed", MultiSelectOptions, "    AllowedOperations = [alopInsertEh, alopUpdateEh, alopDeleteEh]\n",
       false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(C.Options, C.Extra);
    GoToId(9);
    Application->ProcessMessages();
    Press(Qt::Key_Down);
    EXPECT_EQ(CurrentId(), 10);
    EXPECT_EQ(Parts->State(), dsBrowse);
    Press(Qt::Key_Down);
    EXPECT_EQ(Parts->State(), C.Appends ? dsInsert : dsBrowse);
    if (C.Appends) {
      Press(Qt::Key_Down);
      EXPECT_EQ(Parts->State(), dsInsert);
      Press(Qt::Key_Up);
      EXPECT_EQ(Parts->State(), dsBrowse);
      EXPECT_EQ(CurrentId(), 10);
    }
    EXPECT_EQ(Parts->RecordCount(), 10);
    delete Form;
    Form = nullptr;
  }
  EXPECT_EQ(ServerCount(), 10);
}

// Ctrl+Delete asks before it deletes; only OK deletes. Cancel, Esc and
// closing the box keep the records.
TEST_F(GridKeysTest, CtrlDeleteAsksFirst)
{
  struct Case {
    const char* Name;
    std::vector<Integer> Selected;
    const char* Answer;   // "ok", "cancel", "esc", "close", "" (no box)
    const char* Question;
    std::vector<Integer> Gone;
    bool Confirm = true;
  };
  const Case Cases[] = {
      {"one record, OK", {}, "ok", "Удалить запись?", {4}},
      {"one record, Cancel", {}, "cancel", "Удалить запись?", {}},
      {"one record, Esc", {}, "esc", "Удалить запись?", {}},
      {"one record, box closed", {}, "close", "Удалить запись?", {}},
      {"two selected, OK", {2, 6}, "ok", "Удалить 2 выбранных записей?", {2, 6}},
      {"two selected, Esc", {2, 6}, "esc", "Удалить 2 выбранных записей?", {}},
      {"no confirmation asked", {}, "", "", {4}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    dbgrid_keys_test::MakePartsTable();
    Open(C.Confirm ? RowSelectOptions : "dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs, dgRowSelect, dgMultiSelect");
    for (Integer Id : C.Selected) {
      GoToId(Id);
      Grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    GoToId(4);
    Application->ProcessMessages();
    QString Asked;
    int Boxes = 0;
    const std::string Answer = C.Answer;
    if (!Answer.empty())
      gui_test::WhenReady(
          [] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return Box && Box->isVisible();
          },
          [&] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ++Boxes;
            Asked = Box->text();
            if (Answer == "esc") {
              QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QCoreApplication::sendEvent(Box, &Esc);
            } else if (Answer == "close")
              Box->close();
            else
              for (QAbstractButton* B : Box->buttons())
                if (B->text() == (Answer == "ok" ? QStringLiteral("OK") : QStringLiteral("Отмена")))
                  B->click();
          });
    gui_test::MessageBoxRecorder* Recorder = nullptr;
    std::unique_ptr<gui_test::MessageBoxRecorder> NoBox;
    if (Answer.empty())
      NoBox = std::make_unique<gui_test::MessageBoxRecorder>(IDCANCEL), Recorder = NoBox.get();
    Press(Qt::Key_Delete, Qt::ControlModifier);
    if (Answer.empty())
      EXPECT_TRUE(Recorder->Requests.empty());
    else {
      EXPECT_EQ(Boxes, 1);
      EXPECT_EQ(Asked.toStdString(), C.Question);
    }
    EXPECT_EQ(ServerCount(), 10 - Integer(C.Gone.size()));
    for (Integer Id : C.Gone)
      EXPECT_EQ(ServerCount(QStringLiteral("id = %1").arg(Id).toUtf8().constData()), 0) << Id;
    delete Form;
    Form = nullptr;
  }
}

// Ctrl+Delete of several selected records, one of them still in use: the
// server's refusal is shown and every record stays, selected, with the
// totals as they were; once free, all of them go at once.
TEST_F(GridKeysTest, RefusedDeleteOfSelectedRowsKeepsThemAll)
{
  using dbgrid_keys_test::ExecAll;
  ExecAll({"drop table if exists kb_use", "create table kb_use (part_id int4 not null references kb_part(id))",
           "insert into kb_use values (5)"});
  // The parts table is made again for each test: the reference goes first.
  struct TDropUse {
    ~TDropUse() { ExecAll({"drop table if exists kb_use"}); }
  } DropUse;
  Open(RowSelectOptions);
  Grid->SetFooterRowCount(1);
  TColumnEh* Price = Grid->Columns()->Columns(3);
  Price->Footer()->SetValueType(fvtSum);
  Grid->SumList()->SetActive(true);
  for (Integer Id : {3, 4, 5, 6, 7}) {
    GoToId(Id);
    Grid->SelectedRows()->SetCurrentRowSelected(true);
  }
  GoToId(2);
  Application->ProcessMessages();
  const String Total = Grid->GetFooterValue(0, Price);
  {
    gui_test::MessageBoxRecorder Boxes(IDOK);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Boxes.Requests.size(), 2u);
    EXPECT_EQ(Boxes.Requests[0].Text.toStdString(), "Удалить 5 выбранных записей?");
    EXPECT_TRUE(Boxes.Requests[1].Text.contains(QStringLiteral("kb_use"))) << Boxes.Requests[1].Text.toStdString();
  }
  EXPECT_EQ(ServerCount(), 10);
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(SelectedIds(), (std::vector<Integer>{3, 4, 5, 6, 7}));
  EXPECT_EQ(Grid->GetFooterValue(0, Price), Total);
  EXPECT_EQ(Parts->State(), dsBrowse);
  Grid->Repaint();
  Application->ProcessMessages();

  ExecAll({"delete from kb_use"});
  {
    gui_test::MessageBoxRecorder Boxes(IDOK);
    Press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Boxes.Requests.size(), 1u);
  }
  EXPECT_EQ(ServerCount(), 5);
  EXPECT_EQ(ShownIds(), (std::vector<Integer>{1, 2, 8, 9, 10}));
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(Grid->GetFooterValue(0, Price), CurrToStr(Currency(10.5 + 2 + 15 + 0.75 + 99)));
}

// Plain Delete outside the editor changes nothing.
TEST_F(GridKeysTest, PlainDeleteDoesNothing)
{
  Open(MultiSelectOptions);
  GoToId(4);
  Application->ProcessMessages();
  gui_test::MessageBoxRecorder Boxes(IDOK);
  Press(Qt::Key_Delete);
  EXPECT_TRUE(Boxes.Requests.empty());
  EXPECT_EQ(ServerCount(), 10);
  EXPECT_EQ(Parts->State(), dsBrowse);
}

// Ctrl+A selects everything, or every record where "all" is not an edit
// action of the grid; a grid without multi-selection selects nothing.
TEST_F(GridKeysTest, CtrlASelectsAll)
{
  struct Case { const char* Name; const char* Options; const char* Extra; TDBGridEhSelectionType Kind; Integer Rows; };
  const Case Cases[] = {
      {"select-all action", MultiSelectOptions, "    EditActions = [geaCopyEh, geaSelectAllEh]\n", gstAll, 0},
      {"every record", RowSelectOptions, "", gstRecordBookmarks, 10},
      {"no multi-selection", "dgEditing, dgTitles, dgIndicator, dgColLines, dgRowLines, dgTabs", "", gstNon, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(C.Options, C.Extra);
    GoToId(5);
    Application->ProcessMessages();
    Press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    EXPECT_EQ(Grid->Selection()->SelectionType(), C.Kind);
    EXPECT_EQ(Grid->SelectedRows()->Count(), C.Rows);
    EXPECT_EQ(CurrentId(), 5);
    EXPECT_FALSE(Grid->InplaceEditorVisible());
    delete Form;
    Form = nullptr;
  }
}

// "." typed into a number is the decimal comma of the Russian locale,
// whether it opens the editor or comes after the first digit.
TEST_F(GridKeysTest, PeriodTypedAsDecimalComma)
{
  struct Case { const char* Typed; const char* EditorText; const char* Stored; };
  const Case Cases[] = {
      {".5", ",5", "0.5"},
      {"2.5", "2,5", "2.5"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    Open(MultiSelectOptions);
    GoToId(2);
    Grid->SetSelectedIndex(1);
    Application->ProcessMessages();
    // Each key handled before the next, as a person types.
    for (QChar Ch : QString::fromUtf8(C.Typed)) {
      gui_test::Type(Grid, QString(Ch));
      Application->ProcessMessages();
    }
    ASSERT_TRUE(Grid->InplaceEditorVisible());
    EXPECT_EQ(Grid->InplaceEditor()->Text(), QString::fromUtf8(C.EditorText));
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    if (Parts->State() != dsBrowse)
      Parts->Post();
    EXPECT_EQ(ServerCount((std::string("id = 2 and n_qty = ") + C.Stored).c_str()), 1);
    delete Form;
    Form = nullptr;
  }
}

// The focus leaves for another box of the form: under dgCancelOnExit an
// untouched new row goes, and whatever was typed reaches its field.
TEST_F(GridKeysTest, LeavingTheGridCancelsAnUntouchedRowAndKeepsTypedText)
{
  const std::string NoCancel =
      "dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgMultiSelect";
  struct TCase {
    const char* Name;
    std::string Options;
    Integer Id;            // 0: a new row by Insert
    Integer Column;
    const char* Typed;     // nothing typed when empty
    TDataSetState State;   // after leaving
    const char* Field;
    const char* Value;
  };
  const TCase Cases[] = {
    {"untouched new row", MultiSelectOptions, 0, 0, "", dsBrowse, "s_name", ""},
    {"untouched new row kept without the option", NoCancel, 0, 0, "", dsInsert, "s_name", ""},
    {"new row with a name", MultiSelectOptions, 0, 0, "Шайба", dsInsert, "s_name", "Шайба"},
    {"note typed", MultiSelectOptions, 3, 2, "правка", dsEdit, "s_note", "правка"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Open(C.Options);
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(8, 330, 100, 8);
    if (C.Id)
      GoToId(C.Id);
    else
      Press(Qt::Key_Insert);
    Grid->SetSelectedIndex(C.Column);
    Application->ProcessMessages();
    for (QChar Ch : QString::fromUtf8(C.Typed)) {
      gui_test::Type(Grid, QString(Ch));
      Application->ProcessMessages();
    }
    Other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Parts->State(), C.State);
    if (Parts->State() != dsBrowse || *C.Value) {
      EXPECT_EQ(Parts->FieldByName(QString::fromUtf8(C.Field))->AsString(), QString::fromUtf8(C.Value));
    }
    if (Parts->State() == dsInsert)
      Parts->Cancel();
    EXPECT_EQ(ServerCount(), 10) << "nothing reached the server";
    delete Form;
    Form = nullptr;
  }
}

// A value the field refuses keeps the focus in the grid when code moves it
// away: the error is reported once, whichever way it would travel.
TEST_F(GridKeysTest, RefusedValueOnLeavingIsReportedOnce)
{
  Open(MultiSelectOptions);
  auto* Other = new TEdit(Form);
  Other->SetParent(Form);
  Other->SetBounds(8, 330, 100, 8);
  std::vector<String> Reported;
  Application->OnException = [&](TObject*, const Exception& E) { Reported.push_back(E.Message()); };
  ScopeExit Restore([] { Application->OnException = nullptr; });
  GoToId(3);
  Grid->SetSelectedIndex(4);
  Application->ProcessMessages();
  for (QChar Ch : QStringLiteral("99.99.2026")) {
    gui_test::Type(Grid, QString(Ch));
    Application->ProcessMessages();
  }
  ASSERT_TRUE(Grid->InplaceEditorVisible());
  Integer Thrown = 0;
  try {
    Other->SetFocus();
  } catch (const Exception& E) {
    Reported.push_back(E.Message());
    ++Thrown;
  }
  Application->ProcessMessages();
  EXPECT_EQ(Reported.size(), 1u) << "one error, one report";
  EXPECT_EQ(Thrown, 0) << "the focus move reports; it does not raise as well";
  EXPECT_EQ(Parts->State(), dsEdit) << "the edit is kept";
  EXPECT_TRUE(Grid->Focused() || Grid->InplaceEditorVisible()) << "the focus came back";
  Parts->Cancel();
}

// Typing in a read-only column searches instead of editing: the text grows
// while it matches, takes the data's letter case, loses its last letter by
// Backspace, finds the next match by Ctrl+Enter and ends after the pause.
TEST_F(GridKeysTest, TypingInAReadOnlyColumnSearches)
{
  Open(MultiSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghClearSelection, dghIncSearch, dghDialogFind]\n");
  Grid->Columns()->Columns(0)->SetReadOnly(true);
  Grid->Columns()->Columns(0)->SetCaseInsensitiveTextSearch(true);
  GoToId(1);
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();

  gui_test::Type(Grid, QStringLiteral("г"));
  EXPECT_TRUE(Grid->InplaceSearching());
  EXPECT_FALSE(Grid->InplaceEditorVisible());
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(Grid->InplaceSearchText(), QStringLiteral("Г"));
  EXPECT_EQ(Grid->InplaceSearchTimeOut(), 1500);
  EXPECT_TRUE(Grid->InplaceSearchTimerActive());

  gui_test::Type(Grid, QStringLiteral("в"));
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->InplaceSearchText(), QStringLiteral("Гв"));
  gui_test::Type(Grid, QStringLiteral("ы"));
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->InplaceSearchText(), QStringLiteral("Гв"));

  Press(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_EQ(Grid->InplaceSearchText(), QStringLiteral("Г"));
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_TRUE(Grid->InplaceSearching());
  // Ctrl+Shift+Enter: the match above; Ctrl+Enter: the one below.
  Press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(CurrentId(), 4);
  Press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), 5);
  Press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(CurrentId(), 4);   // past the last match it starts again at the top
  EXPECT_TRUE(Grid->InplaceSearching());

  // The matched beginning of the current cell is painted highlighted.
  Grid->Repaint();
  const QImage Image = [&] {
    Application->ProcessMessages();
    return Grid->Widget()->grab().toImage();
  }();
  const TRect Cell = Grid->CellRect(Grid->Col(), Grid->Row(), false);
  const QPoint Origin = Grid->Widget()->mapFromGlobal(QPoint(Grid->ClientToScreen(TPoint(0, 0)).X,
                                                             Grid->ClientToScreen(TPoint(0, 0)).Y));
  int Yellow = 0;
  for (int X = Cell.Left; X < Cell.Left + 12; ++X)
    for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) {
      const QColor C = Image.pixelColor(Origin.x() + X, Origin.y() + Y);
      Yellow += C.red() > 240 && C.green() > 240 && C.blue() < 30;
    }
  EXPECT_GT(Yellow, 10);

  // A pause longer than the time-out ends it.
  QElapsedTimer T;
  T.start();
  while (Grid->InplaceSearching() && T.elapsed() < 4000)
    Application->ProcessMessages();
  EXPECT_FALSE(Grid->InplaceSearching());
  EXPECT_GE(T.elapsed(), 1000);
  EXPECT_TRUE(Grid->InplaceSearchText().isEmpty());

  // Typing in an editable column opens the editor.
  Grid->SetSelectedIndex(2);
  Application->ProcessMessages();
  gui_test::Type(Grid, QStringLiteral("z"));
  EXPECT_FALSE(Grid->InplaceSearching());
  EXPECT_TRUE(Grid->InplaceEditorVisible());
}

// An extra highlight text is painted wherever it stands in the cells of
// its columns, and only there; registering it twice changes nothing.
TEST_F(GridKeysTest, ExtraHighlightTexts)
{
  Open(MultiSelectOptions);
  GoToId(10);
  Grid->SetSelectedIndex(2);
  Application->ProcessMessages();
  TGridHighlightTextParamsEh Params;
  Params.SetText(QStringLiteral("лт"));
  Params.SetCaseInsensitivity(true);
  Params.SetColumnsList({Grid->Columns()->Columns(0)});
  Grid->AddHighlightTextParams(&Params);
  Grid->AddHighlightTextParams(&Params);
  ASSERT_EQ(Grid->ExtraHighlightTexts().size(), 1u);

  auto YellowInCell = [&](Integer DataRow, Integer DataCol) {
    Application->ProcessMessages();
    const QImage Image = Grid->Widget()->grab().toImage();
    const QPoint Origin = Grid->Widget()->mapFromGlobal(
        QPoint(Grid->ClientToScreen(TPoint(0, 0)).X, Grid->ClientToScreen(TPoint(0, 0)).Y));
    const TRect Cell = Grid->CellRect(Grid->DataColToGridCol(DataCol), DataRow + Grid->TopDataOffset(), false);
    int N = 0;
    for (int X = Cell.Left; X < Cell.Right; ++X)
      for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) {
        const QColor C = Image.pixelColor(Origin.x() + X, Origin.y() + Y);
        N += C.red() > 240 && C.green() > 240 && C.blue() < 30;
      }
    return N;
  };
  // Row 1 is "Болт"; row 0 "Анкер" has no such letters; column 2 is not listed.
  EXPECT_GT(YellowInCell(1, 0), 10);
  EXPECT_EQ(YellowInCell(0, 0), 0);
  EXPECT_EQ(YellowInCell(1, 2), 0);
  Grid->RemoveHighlightTextParams(&Params);
  EXPECT_TRUE(Grid->ExtraHighlightTexts().empty());
  EXPECT_EQ(YellowInCell(1, 0), 0);
}

// A character beyond the basic plane is searched as one character and
// Backspace takes both its halves away.
TEST_F(GridKeysTest, SearchForACharacterBeyondTheBasicPlane)
{
  dbgrid_keys_test::ExecAll({"update kb_part set s_name = '\U0001F600 Смайл' where id = 6"});
  Open(MultiSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghClearSelection, dghIncSearch]\n");
  Grid->Columns()->Columns(0)->SetReadOnly(true);
  GoToId(1);
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();
  const String Smile = QString::fromUcs4(U"\U0001F600");
  Press(Qt::Key_unknown, Qt::NoModifier, Smile);
  EXPECT_TRUE(Grid->InplaceSearching());
  EXPECT_EQ(CurrentId(), 6);
  EXPECT_EQ(Grid->InplaceSearchText(), Smile);
  EXPECT_FALSE(Grid->InplaceEditorVisible());
  Press(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  EXPECT_TRUE(Grid->InplaceSearchText().isEmpty());
  EXPECT_EQ(CurrentId(), 6);
}

// Ctrl+F starts a search that never times out; Esc, or moving to another
// column, ends it.
TEST_F(GridKeysTest, CtrlFSearchesWithoutTimeOut)
{
  Open(MultiSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghClearSelection, dghIncSearch]\n");
  GoToId(1);
  Grid->SetSelectedIndex(2);
  Application->ProcessMessages();
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(Grid->InplaceSearching());
  EXPECT_FALSE(Grid->InplaceSearchTimerActive());
  gui_test::Type(Grid, QStringLiteral("a7"));
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(Grid->InplaceEditorVisible(), false);
  Press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_FALSE(Grid->InplaceSearching());

  Press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(Grid->InplaceSearching());
  Press(Qt::Key_Right);
  EXPECT_FALSE(Grid->InplaceSearching());
  Press(Qt::Key_F, Qt::ControlModifier);
  Press(Qt::Key_Down);
  EXPECT_FALSE(Grid->InplaceSearching());
  EXPECT_EQ(CurrentId(), 8);
}

// A center that notes what it is asked and then does the default.
class TNotingCenter : public TDBGridEhCenter {
public:
  bool DefaultLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                         TLocateTextOptionsEh Options, TLocateTextDirectionEh Direction, TLocateTextMatchingEh Matching,
                         TLocateTextTreeFindRangeEh TreeFindRange, Cardinal TimeOut,
                         const TCheckColumnValueAcceptEventEh& CheckValueEvent) override
  {
    Located.push_back(Text);
    return TDBGridEhCenter::DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange,
                                              TimeOut, CheckValueEvent);
  }
  void ExecuteFindDialog(TCustomDBGridEh* Grid, const String& Text, const String& ColumnFieldName, bool Modal) override
  {
    ++Dialogs;
    TDBGridEhCenter::ExecuteFindDialog(Grid, Text, ColumnFieldName, Modal);
  }
  std::vector<String> Located;
  int Dialogs = 0;
};

// A query's own features that search and open the dialog themselves.
class TSearchingFeatures : public TDatasetFeaturesEh {
public:
  void ApplySorting(TCustomDBGridEh* Grid, TDataSet* DataSet, bool IsReopen) override
  {
    FQuery->ApplySorting(Grid, DataSet, IsReopen);
  }
  bool LocateText(TCustomDBGridEh*, TDataSet* DataSet, const String&, const String& Text, TLocateTextOptionsEh,
                  TLocateTextDirectionEh, TLocateTextMatchingEh, TLocateTextTreeFindRangeEh, Cardinal,
                  const TCheckColumnValueAcceptEventEh&) override
  {
    Searched.push_back(Text);
    return DataSet->Locate(QStringLiteral("id"), 7, TLocateOptions());
  }
  void ExecuteFindDialog(TCustomDBGridEh*, TDataSet*, const String&, const String&, bool) override { ++Dialogs; }
  std::vector<String> Searched;
  int Dialogs = 0;

private:
  std::shared_ptr<TDatasetFeaturesEh> FQuery = MakeADODataSetFeaturesEh();
};

// Typing searches and Ctrl+F opens the find dialog through the grid's
// center: its default asks the dataset's features first, then the grid
// tools' search and dialog; a grid without a center opens the dialog itself.
TEST_F(GridKeysTest, SearchAndFindDialogGoThroughTheCenter)
{
  Open(MultiSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghClearSelection, dghIncSearch, dghDialogFind]\n");
  Grid->Columns()->Columns(0)->SetReadOnly(true);
  Grid->Columns()->Columns(0)->SetCaseInsensitiveTextSearch(true);
  std::vector<std::pair<TCustomDBGridEh*, bool>> Opened;
  const TDBGridEhFindDialogProcEh SavedDialog = DBGridEhFindDialogProc;
  ScopeExit RestoreDialog([&] { DBGridEhFindDialogProc = SavedDialog; });
  DBGridEhFindDialogProc = [&](TCustomDBGridEh* G, const String&, const String&, const TColumnFieldsArrEh&,
                               bool Modal) { Opened.emplace_back(G, Modal); };
  TNotingCenter Center;
  Grid->SetCenter(&Center);
  ScopeExit Detach([&] { Grid->SetCenter(GetSharedDBGridEhCenter()); });
  GoToId(1);
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();

  // The query's features leave the search to the grid tools.
  gui_test::Type(Grid, QStringLiteral("г"));
  EXPECT_EQ(Center.Located, (std::vector<String>{QStringLiteral("г")}));
  EXPECT_EQ(CurrentId(), 4);
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(Grid->InplaceSearching()) << "the second Ctrl+F leaves the search for the dialog";
  EXPECT_EQ(Center.Dialogs, 1);
  EXPECT_EQ(Opened, (std::vector<std::pair<TCustomDBGridEh*, bool>>{{Grid, true}}));

  // Features of the query's own class search and open their own dialog.
  auto Features = std::make_shared<TSearchingFeatures>();
  RegisterDatasetFeaturesEh(TADOQuery::StaticClass(), Features);
  ScopeExit Unregister([] { UnregisterDatasetFeaturesEh(TADOQuery::StaticClass()); });
  gui_test::Type(Grid, QStringLiteral("к"));
  EXPECT_EQ(Features->Searched, (std::vector<String>{QStringLiteral("к")}));
  EXPECT_EQ(CurrentId(), 7);
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Features->Dialogs, 1);
  EXPECT_EQ(Opened.size(), 1u) << "the features' dialog instead of the grid tools'";

  // The application's handler decides for every grid.
  Center.OnLocateText = [](TObject*, const String&, const String&, TLocateTextOptionsEh, TLocateTextDirectionEh,
                           TLocateTextMatchingEh, TLocateTextTreeFindRangeEh) { return false; };
  gui_test::Type(Grid, QStringLiteral("б"));
  EXPECT_EQ(Center.Located.size(), 2u);
  EXPECT_EQ(Features->Searched.size(), 1u);
  EXPECT_EQ(CurrentId(), 7);
  Press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));

  // No center: the grid tools' dialog straight away.
  UnregisterDatasetFeaturesEh(TADOQuery::StaticClass());
  Grid->SetCenter(nullptr);
  Press(Qt::Key_F, Qt::ControlModifier);
  Press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(Opened.size(), 2u);
  EXPECT_EQ(Opened.back().first, Grid);
  EXPECT_EQ(Center.Dialogs, 2);
}

// Ctrl+F in the cell editor opens the find dialog with the selected text.
TEST_F(GridKeysTest, FindDialogFromTheEditorStartsWithTheSelectedText)
{
  Open(MultiSelectOptions, "    OptionsEh = [dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind]\n");
  std::vector<String> Texts;
  const TDBGridEhFindDialogProcEh SavedDialog = DBGridEhFindDialogProc;
  ScopeExit RestoreDialog([&] { DBGridEhFindDialogProc = SavedDialog; });
  DBGridEhFindDialogProc = [&](TCustomDBGridEh* G, const String& Text, const String&, const TColumnFieldsArrEh&,
                               bool) {
    if (G == Grid)
      Texts.push_back(Text);
  };
  GoToId(2);
  Grid->SetSelectedIndex(0);
  Application->ProcessMessages();
  gui_test::Type(Grid, QStringLiteral("Болт"));
  ASSERT_TRUE(Grid->InplaceEditorVisible());
  Grid->InplaceEditor()->SelectAll();
  gui_test::Key(Grid->InplaceEditor(), Qt::Key_F, Qt::ControlModifier);
  Application->ProcessMessages();
  EXPECT_EQ(Texts, (std::vector<String>{QStringLiteral("Болт")}));
  Press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  Press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
}

} // namespace
