// DBGridEhSourceChangeTest.cpp: grids over memory tables whose data source
// changes under them (another table, none, closed, freed), with paints
// pending, one or two grids, grouping and footers; the reports of a paint
// that fails for every record; text an input method composes into a grid;
// grids, columns, group levels and tables freed while they are in use.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "tests/gridlib/dbgrid/DBGridTestSupport.h"
#include "tests/platform/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <string>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace dbgrid_test;

namespace {

// Rows with ids From..From+N-1, in three groups, quantity = id.
std::unique_ptr<TMemTableEh> NewTable(Integer From, Integer N)
{
  auto T = std::make_unique<TMemTableEh>(nullptr);
  T->FieldDefs()->Add(S("id"), ftInteger);
  T->FieldDefs()->Add(S("s_group"), ftWideString, 20);
  T->FieldDefs()->Add(S("n_qty"), ftInteger);
  T->CreateDataSet();
  for (Integer I = From; I < From + N; ++I) {
    T->Append();
    T->FieldByName(S("id"))->SetAsInteger(I);
    T->FieldByName(S("s_group"))->SetAsString(S("Группа %1").arg(I % 3));
    T->FieldByName(S("n_qty"))->SetAsInteger(I);
    T->Post();
  }
  T->First();
  return T;
}

class DBGridEhSourceChangeTest : public gui_test::GuiTest {
protected:
  void TearDown() override
  {
    if (Source)
      Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
    Source.reset();
    A.reset();
    B.reset();
    Application->OnException = nullptr;
    GuiTest::TearDown();
  }
  TDBGridEh* AddGrid(Integer Top, bool Grouping, bool Footers)
  {
    auto* G = new TDBGridEh(Form);
    G->SetParent(Form);
    G->SetBounds(8, Top, 400, 360);
    for (const char* F : {"id", "s_group", "n_qty"}) {
      TColumnEh* C = G->Columns()->Add();
      C->SetFieldName(S(F));
      C->SetWidth(110);
    }
    if (Footers) {
      G->SetFooterRowCount(1);
      G->Columns()->Columns(2)->Footer()->SetValueType(fvtSum);
      G->SumList()->SetActive(true);
    }
    G->SetDataSource(Source.get());
    if (Grouping) {
      auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(G->DataGrouping()->GroupLevels()->Add());
      Level->SetColumn(G->Columns()->Columns(1));
      G->DataGrouping()->SetDefaultStateExpanded(true);
      if (Footers)
        G->DataGrouping()->Footers()->Add()->SetVisible(true);
      G->DataGrouping()->SetActive(true);
    }
    return G;
  }
  void ShowGrids(Integer Count, bool Grouping, bool Footers)
  {
    Form = new TItemsForm(Application, 0);
    Form->SetBounds(0, 0, 420, 760);
    Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(A.get());
    for (Integer I = 0; I < Count; ++I)
      Grids.push_back(AddGrid(8 + I * 370, Grouping, Footers));
    Form->Show();
    Application->ProcessMessages();
  }
  // The form and its grids gone, the source and the handler let go, for
  // the next case.
  void CloseForm()
  {
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
    Grids.clear();
    Application->OnException = nullptr;
  }
  // The ids a grid paints.
  static std::set<Integer> PaintedIds(TDBGridEh* G)
  {
    std::set<Integer> Ids;
    G->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* Column, TGridDrawState) {
      if (Column->FieldName() == S("id") && Column->Field())
        Ids.insert(Column->Field()->AsInteger());
    };
    G->Invalidate();
    G->Repaint();
    Application->ProcessMessages();
    G->OnDrawColumnCell = nullptr;
    return Ids;
  }

  TItemsForm* Form = nullptr;
  std::vector<TDBGridEh*> Grids;
  std::unique_ptr<TDataSource> Source;
  std::unique_ptr<TMemTableEh> A;
  std::unique_ptr<TMemTableEh> B;
};

// Every change of the source, with paints pending on every grid: nothing
// aborts or crashes, nothing is reported, and each grid shows the rows of
// what its source holds now.
TEST_F(DBGridEhSourceChangeTest, GridsFollowEveryChangeOfTheirSource)
{
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool ShowsB;   // the grids show B's rows after the change; none otherwise
  };
  const TCase Cases[] = {
    {"to another table", [this] { Source->SetDataSet(B.get()); }, true},
    {"to another table, the old one freed", [this] {
       Source->SetDataSet(B.get());
       A.reset();
     }, true},
    {"to another table, the old one closed", [this] {
       Source->SetDataSet(B.get());
       A->Close();
     }, true},
    {"to none", [this] { Source->SetDataSet(nullptr); }, false},
    {"to none and to another table", [this] {
       Source->SetDataSet(nullptr);
       Source->SetDataSet(B.get());
     }, true},
    {"table closed", [this] { A->Close(); }, false},
    {"table freed", [this] { A.reset(); }, false},
    {"table emptied", [this] { A->EmptyTable(); }, false},
    // Letting go of the old table ends the typing on it, which changes its
    // state while the source still names it.
    {"to another table, text typed over a value", [this] {
       Grids.back()->SetFocus();
       gui_test::Type(Grids.back(), S("57"));
       Source->SetDataSet(B.get());
     }, true},
    {"to another table, text typed in a new row", [this] {
       Grids.back()->SetFocus();
       gui_test::Key(Grids.back(), Qt::Key_Insert);
       gui_test::Type(Grids.back(), S("57"));
       Source->SetDataSet(B.get());
     }, true},
  };
  for (const TCase& C : Cases)
    for (const Integer Count : {1, 2})
      for (const bool Grouping : {false, true})
        for (const bool Footers : {false, true}) {
          SCOPED_TRACE(testing::Message() << C.Name << ", grids " << Count << (Grouping ? ", grouped" : "")
                                          << (Footers ? ", footers" : ""));
          A = NewTable(1, 9);
          B = NewTable(101, 6);
          std::vector<String> Faults;
          Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
          ShowGrids(Count, Grouping, Footers);
          EXPECT_EQ(PaintedIds(Grids[0]).size(), 9u);
          for (TDBGridEh* G : Grids)
            G->Invalidate();   // paints pending through the change
          C.Change();
          Application->ProcessMessages();
          const std::set<Integer> Expected =
            C.ShowsB ? std::set<Integer>{101, 102, 103, 104, 105, 106} : std::set<Integer>{};
          for (TDBGridEh* G : Grids) {
            EXPECT_EQ(PaintedIds(G), Expected);
            // The footers watch what the grid shows: B's 621, or nothing.
            if (Footers && !Grouping) {
              EXPECT_EQ(G->Columns()->Columns(2)->Footer()->SumValue().AsInt64(), C.ShowsB ? 621 : 0);
            }
          }
          if (Footers && C.ShowsB) {
            B->Edit();
            B->FieldByName(S("n_qty"))->SetAsInteger(B->FieldByName(S("n_qty"))->AsInteger() + 1000);
            B->Post();
            for (TDBGridEh* G : Grids) {
              if (!Grouping) {
                EXPECT_EQ(G->Columns()->Columns(2)->Footer()->SumValue().AsInt64(), 1621);
              }
            }
          }
          if (A && A->Active() && A->State() != dsInactive) {   // what was typed lands nowhere
            EXPECT_EQ(A->FieldByName(S("id"))->AsInteger() == 57, false);
            A->Cancel();
            EXPECT_EQ(A->RecordCount(), C.Name == std::string("table emptied") ? 0 : 9);
          }
          EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
          CloseForm();
        }
}

// A footer handler that deletes a column while the group footers are painted:
// the paint ends with no paint inside it, and the grid paints again without
// the column.
TEST_F(DBGridEhSourceChangeTest, AColumnDeletedByAFooterHandlerDuringAPaint)
{
  A = NewTable(1, 9);
  std::vector<String> Faults;
  Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
  ShowGrids(1, true, true);
  TDBGridEh* G = Grids[0];
  bool Deleted = false;
  G->OnDataGroupGetFooterParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupFooterParamsEh*,
                                      TGridDataGroupFooterColumnItemEh*) {
    if (Deleted)
      return;
    Deleted = true;
    G->Columns()->Delete(2);
  };
  G->Invalidate();
  G->Repaint();
  Application->ProcessMessages();
  EXPECT_TRUE(Deleted);
  G->OnDataGroupGetFooterParams = nullptr;
  EXPECT_EQ(G->Columns()->Count(), 2);
  EXPECT_EQ(PaintedIds(G).size(), 9u);
  // The cells after the deleted column could not be drawn in that paint: a
  // handler's change reported once, not a crash.
  EXPECT_LE(Faults.size(), 1u);
}

// A field whose text raises for every record: one report for a paint of
// twenty rows, and at most one for each later paint.
TEST_F(DBGridEhSourceChangeTest, AFaultForEveryRecordIsReportedOncePerPaint)
{
  A = NewTable(1, 200);
  std::vector<String> Faults;
  Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
  A->FieldByName(S("n_qty"))->OnGetText = [&](TField* Sender, String&, bool) {
    throw Exception(S("нет текста для записи %1").arg(Sender->DataSet()->FieldByName(S("id"))->AsInteger()));
  };
  ShowGrids(1, false, false);
  TDBGridEh* G = Grids[0];
  G->Invalidate();
  G->Repaint();
  Application->ProcessMessages();
  EXPECT_EQ(Faults.size(), 1u);
  for (Integer I = 0; I < 3; ++I) {
    G->SetFocus();
    gui_test::Key(G, Qt::Key_PageDown);
    G->Repaint();
    Application->ProcessMessages();
  }
  EXPECT_GT(A->FieldByName(S("id"))->AsInteger(), 20) << "the grid scrolled";
  EXPECT_GE(Faults.size(), 2u);
  EXPECT_LE(Faults.size(), 4u);
  A->FieldByName(S("n_qty"))->OnGetText = nullptr;
}

// An input method composing into a grid that is not editing: the first
// pre-edit opens the cell editor, which composes and takes the committed
// text as any text box; text committed at once is typed into the cell.
TEST_F(DBGridEhSourceChangeTest, ComposedTextStartsTheEditorAndReachesTheCell)
{
  for (const bool PreEdit : {true, false}) {
    SCOPED_TRACE(PreEdit ? "pre-edit, then commit" : "committed at once");
    A = NewTable(1, 3);
    ShowGrids(1, false, false);
    TDBGridEh* G = Grids[0];
    G->SetSelectedIndex(1);
    G->SetFocus();
    Application->ProcessMessages();
    ASSERT_FALSE(G->EditorMode());
    QWidget* Target = QApplication::focusWidget();
    ASSERT_TRUE(Target);
    EXPECT_TRUE(Target->testAttribute(Qt::WA_InputMethodEnabled));
    if (PreEdit) {
      QInputMethodEvent Start(QStringLiteral("ri"), {});
      QCoreApplication::sendEvent(Target, &Start);
      EXPECT_TRUE(G->EditorMode());
      Target = QApplication::focusWidget();
    }
    QInputMethodEvent Commit;
    Commit.setCommitString(QStringLiteral("日"));
    QCoreApplication::sendEvent(Target, &Commit);
    Application->ProcessMessages();
    EXPECT_TRUE(G->EditorMode());
    gui_test::Key(G, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Application->ProcessMessages();
    EXPECT_EQ(A->FieldByName(S("s_group"))->AsString(), S("日"));
    Source->SetDataSet(nullptr);
    delete Form;
    Form = nullptr;
    Grids.clear();
  }
}

// A paint fault reported once is reported again once the data changed: the
// same text may then be a new fault.
TEST_F(DBGridEhSourceChangeTest, APaintFaultIsReportedAgainAfterTheDataChanges)
{
  A = NewTable(1, 5);
  std::vector<String> Faults;
  Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
  const auto Fail = [&] {
    A->FieldByName(S("n_qty"))->OnGetText = [&](TField*, String&, bool) { throw Exception(S("нет текста")); };
  };
  Fail();
  ShowGrids(1, false, false);
  TDBGridEh* G = Grids[0];
  const auto Paint = [&] {
    G->Invalidate();
    G->Repaint();
    Application->ProcessMessages();
  };
  Paint();
  Paint();
  EXPECT_EQ(Faults.size(), 1u) << "once while the data stays";
  A->Edit();
  A->FieldByName(S("n_qty"))->SetAsInteger(77);
  A->Post();
  Paint();
  EXPECT_EQ(Faults.size(), 2u) << "again after a post";
  A->Close();
  A->Open();
  Fail();   // the fields are made anew
  Paint();
  EXPECT_EQ(Faults.size(), 3u) << "again after the table opened anew";
  A->FieldByName(S("n_qty"))->OnGetText = nullptr;
}

// A grid with no data shows one placeholder column, which every layout makes
// anew: a setter of it that lays the grid out returns on a whole object, and
// the grid shows the table's columns again when it has data.
TEST_F(DBGridEhSourceChangeTest, ThePlaceholderColumnOfAGridWithNoDataTakesItsSetters)
{
  const std::pair<const char*, std::function<void(TColumnEh*)>> Setters[] = {
    {"hidden", [](TColumnEh* C) { C->SetVisible(false); }},
    {"widened", [](TColumnEh* C) { C->SetWidth(200); }},
    {"aligned", [](TColumnEh* C) { C->SetAlignment(taRightJustify); }},
    {"titled", [](TColumnEh* C) { C->Title()->SetCaption(S("Пусто")); }},
  };
  for (const bool NoSource : {false, true})
    for (const auto& [Name, Set] : Setters) {
      SCOPED_TRACE(std::string(Name) + (NoSource ? ", no source" : ", a source with no table"));
      A = NewTable(1, 3);
      Form = new TItemsForm(Application, 0);
      Form->SetBounds(0, 0, 420, 400);
      Source = std::make_unique<TDataSource>(nullptr);
      Source->SetDataSet(A.get());
      auto* G = new TDBGridEh(Form);
      G->SetParent(Form);
      G->SetBounds(8, 8, 400, 360);
      G->SetDataSource(Source.get());
      Form->Show();
      Application->ProcessMessages();
      ASSERT_EQ(G->Columns()->Count(), 3);
      if (NoSource)
        G->SetDataSource(nullptr);
      else
        Source->SetDataSet(nullptr);
      ASSERT_EQ(G->Columns()->Count(), 1);
      for (Integer Round = 0; Round < 3; ++Round) {
        Set(G->Columns()->Columns(0));
        ASSERT_EQ(G->Columns()->Count(), 1);
        G->Repaint();
        Application->ProcessMessages();
      }
      if (NoSource)
        G->SetDataSource(Source.get());
      Source->SetDataSet(A.get());
      EXPECT_EQ(G->Columns()->Count(), 3);
      EXPECT_EQ(PaintedIds(G), (std::set<Integer>{1, 2, 3}));
      Source->SetDataSet(nullptr);
      delete Form;
      Form = nullptr;
    }
}

// A grid, or the column its editor is on, freed while the editor holds typed
// text and the focus: the editor lets go of the column's lists first, nothing
// is reported, and the text reaches no record.
TEST_F(DBGridEhSourceChangeTest, AGridOrItsEditorsColumnFreedWhileTheEditorHasTheFocus)
{
  for (const bool GridFreed : {true, false}) {
    SCOPED_TRACE(GridFreed ? "the grid freed" : "the column freed, then the filter row entered");
    A = NewTable(1, 6);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, false, false);
    TDBGridEh* G = Grids[0];
    G->STFilter()->SetVisible(true);
    G->SetSelectedIndex(2);
    G->SetFocus();
    Application->ProcessMessages();
    gui_test::Type(G, S("55"));
    Application->ProcessMessages();
    ASSERT_TRUE(G->EditorMode());
    if (GridFreed) {
      delete G;
      Grids.clear();
    } else {
      delete G->Columns()->Columns(2);
      Application->ProcessMessages();
      EXPECT_EQ(G->Columns()->Count(), 2);
      A->First();
      G->SetFocus();
      gui_test::Key(G, Qt::Key_Up);
      gui_test::Key(G, Qt::Key_Up);
      Application->ProcessMessages();
      if (G->FilterEditMode())
        gui_test::Type(G->FilterEdit(), S("1"));
      gui_test::Key(G, Qt::Key_Down);
      Application->ProcessMessages();
      EXPECT_EQ(PaintedIds(G).size(), 6u);
    }
    Application->ProcessMessages();
    A->Cancel();
    for (A->First(); !A->Eof(); A->Next())
      EXPECT_NE(A->FieldByName(S("n_qty"))->AsInteger(), 55);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    CloseForm();
  }
}

// A cell handler freeing the editor's column outright as the editor loads
// the next row's cell: the editor leaves the column alone (it called the
// column's own handler through the freed column), and the grid goes on.
TEST_F(DBGridEhSourceChangeTest, TheEditorsColumnFreedAsTheEditorLoadsACell)
{
  A = NewTable(1, 6);
  std::vector<String> Faults;
  Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
  ShowGrids(1, false, false);
  TDBGridEh* G = Grids[0];
  G->SetOptions(G->Options() << dgAlwaysShowEditor);
  G->SetSelectedIndex(2);
  G->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(G->EditorMode());
  TColumnEh* Qty = G->Columns()->Columns(2);
  bool Freed = false;
  G->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState State) {
    if (C == Qty && State.Contains(gdFocused) && !Freed) {
      Freed = true;
      delete C;
    }
  };
  gui_test::Key(G, Qt::Key_Down);
  Application->ProcessMessages();
  EXPECT_TRUE(Freed);
  G->OnGetCellParams = nullptr;
  EXPECT_EQ(G->Columns()->Count(), 2);
  gui_test::Key(G, Qt::Key_Down);
  G->Repaint();
  Application->ProcessMessages();
  EXPECT_EQ(PaintedIds(G).size(), 6u);
  EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
  CloseForm();
}

// A cell or footer handler freeing a column outright while the widths are
// fitted to the text: the others are fitted, the freed one left alone.
TEST_F(DBGridEhSourceChangeTest, AColumnFreedWhileTheWidthsAreFitted)
{
  for (const bool Footer : {false, true}) {
    SCOPED_TRACE(Footer ? "footer parameters" : "cell parameters");
    A = NewTable(1, 6);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, false, false);
    TDBGridEh* G = Grids[0];
    G->SetFooterRowCount(1);
    TColumnEh* Qty = G->Columns()->Columns(2);
    bool Freed = false;
    const auto Free = [&](TColumnEh* C) {
      if (C == Qty && !Freed) {
        Freed = true;
        delete C;
      }
    };
    if (Footer)
      G->OnGetFooterParams = [&](TObject*, Integer, Integer, TColumnEh* C, TFont*, TColor&, TAlignment&,
                                 TGridDrawState, String&) { Free(C); };
    else
      G->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) { Free(C); };
    G->Columns()->Columns(0)->SetWidth(5);
    G->OptimizeAllColsWidth(-1, 0);
    G->OnGetFooterParams = nullptr;
    G->OnGetCellParams = nullptr;
    EXPECT_TRUE(Freed);
    EXPECT_EQ(G->Columns()->Count(), 2);
    EXPECT_GT(G->Columns()->Columns(0)->Width(), 5);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    CloseForm();
  }
}

// A cell drawing handler that ends or starts a record of the table while
// another row paints: the footer's total follows the record posted, not
// the row painted (it took the painted row's value for the posted one's).
TEST_F(DBGridEhSourceChangeTest, ARecordPostedWhileAnotherRowPaintsIsTotalledByItsOwnValues)
{
  enum TAct { EditedPosted, EditedCancelled, AppendedPosted };
  const std::pair<const char*, TAct> Acts[] = {
      {"edited, posted in the paint", EditedPosted},
      {"edited, cancelled in the paint", EditedCancelled},
      {"appended and posted in the paint", AppendedPosted}};
  for (const auto& [Name, Act] : Acts) {
    SCOPED_TRACE(Name);
    A = NewTable(1, 9);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, false, true);
    TDBGridEh* G = Grids[0];
    TColumnFooterEh* Total = G->Columns()->Columns(2)->Footer();
    ASSERT_EQ(Total->SumValue().AsInt64(), 45);
    if (Act != AppendedPosted) {
      A->First();
      A->Edit();
      A->FieldByName(S("n_qty"))->SetAsInteger(100);
    }
    bool Done = false;
    G->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* Column, TGridDrawState) {
      if (Done || Column->FieldName() != S("id") || !Column->Field() || Column->Field()->AsInteger() != 5)
        return;
      Done = true;
      if (Act == EditedCancelled) {
        A->Cancel();
        return;
      }
      if (Act == AppendedPosted) {
        A->Append();
        A->FieldByName(S("id"))->SetAsInteger(50);
        A->FieldByName(S("n_qty"))->SetAsInteger(100);
      }
      A->Post();
    };
    G->Invalidate();
    G->Repaint();
    Application->ProcessMessages();
    G->OnDrawColumnCell = nullptr;
    EXPECT_TRUE(Done);
    Int64 Sum = 0;
    for (A->First(); !A->Eof(); A->Next())
      Sum += A->FieldByName(S("n_qty"))->AsInteger();
    EXPECT_EQ(Sum, Act == EditedCancelled ? 45 : Act == EditedPosted ? 144 : 145);
    EXPECT_EQ(Total->SumValue().AsInt64(), Sum);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    CloseForm();
  }
}

// A group level, the grouped column or a group footer freed while a footer
// handler raises: the regroup's error is reported, the program goes on, and
// the grid shows its rows by what is left.
TEST_F(DBGridEhSourceChangeTest, GroupPartsFreedWhileAFooterHandlerRaises)
{
  struct TCase {
    const char* Name;
    std::function<void(TDBGridEh*)> Free;
    Integer Levels, Columns;
  };
  const TCase Cases[] = {
    {"a level freed", [](TDBGridEh* G) { delete G->DataGrouping()->GroupLevels()->GetItem(0); }, 0, 3},
    {"a level deleted", [](TDBGridEh* G) { G->DataGrouping()->GroupLevels()->Delete(0); }, 0, 3},
    {"the grouped column freed", [](TDBGridEh* G) { delete G->Columns()->Columns(1); }, 1, 2},
    {"the grouped column deleted", [](TDBGridEh* G) { G->Columns()->Delete(1); }, 1, 2},
    {"a group footer freed", [](TDBGridEh* G) { delete G->DataGrouping()->Footers()->GetFooter(0); }, 1, 3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    A = NewTable(1, 9);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, true, true);
    TDBGridEh* G = Grids[0];
    G->DataGrouping()->Footers()->Add()->SetVisible(true);
    for (Integer I = 0; I < 2; ++I) {
      TGridDataGroupFooterEh* Footer = G->DataGrouping()->Footers()->GetFooter(I);
      Footer->ColumnItem(Footer->ColumnItems()->ItemIndexByColumn(G->Columns()->Columns(2)))->SetValueType(gfvSumEh);
    }
    G->Repaint();
    Application->ProcessMessages();
    G->OnDataGroupFooterFinalizeValue = [](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                           TGridDataGroupFooterColumnItemEh*, Variant&, bool&) {
      throw Exception(S("итог не посчитан"));
    };
    C.Free(G);
    Application->ProcessMessages();
    G->OnDataGroupFooterFinalizeValue = nullptr;
    EXPECT_EQ(G->DataGrouping()->GroupLevels()->Count(), C.Levels);
    EXPECT_EQ(G->Columns()->Count(), C.Columns);
    EXPECT_EQ(PaintedIds(G).size(), 9u);
    std::vector<std::string> Texts;
    for (const String& F : Faults)
      Texts.push_back(F.toStdString());
    EXPECT_NE(std::find(Texts.begin(), Texts.end(), "итог не посчитан"), Texts.end()) << "the error is told";
    CloseForm();
  }
}

// A memory table freed while its BeforeClose raises, with grids on it (with
// grouping and footers or without): the table closes all the same, the error
// is reported, and the grids show no rows.
TEST_F(DBGridEhSourceChangeTest, ATableFreedWhileItsBeforeCloseRaises)
{
  for (const bool Grouping : {false, true}) {
    SCOPED_TRACE(Grouping ? "grouped, footers" : "plain");
    A = NewTable(1, 9);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(2, Grouping, Grouping);
    A->BeforeClose = [](TDataSet*) { throw Exception(S("закрыть нельзя")); };
    A.reset();
    Application->ProcessMessages();
    for (TDBGridEh* G : Grids)
      EXPECT_EQ(PaintedIds(G), std::set<Integer>{});
    ASSERT_FALSE(Faults.empty());
    EXPECT_EQ(Faults[0], S("закрыть нельзя"));
    CloseForm();
  }
}

} // namespace

// A link that ends the edit of the table it lets go of, as a grid whose row
// loses the focus does: the source still ends on the new table, every link
// and the footers with it (a random run left a grid's totals on the old one,
// and its rows read from the old table's view).
TEST_F(DBGridEhSourceChangeTest, ALinkEndingAnEditAsItLetsGoLeavesEveryLinkOnTheNewTable)
{
  struct TEndingLink : TDataLink {
    TDataSet* Old = nullptr;
    bool Post = false;
    void ActiveChanged() override
    {
      if (!Active() && Old && (Old->State() == dsEdit || Old->State() == dsInsert)) {
        if (Post)
          Old->Post();
        else
          Old->Cancel();
      }
    }
  };
  for (const bool Post : {false, true})
    for (const bool Inserting : {false, true}) {
      SCOPED_TRACE(testing::Message() << (Post ? "posted" : "cancelled") << (Inserting ? ", inserting" : ", editing"));
      A = NewTable(1, 9);
      B = NewTable(101, 6);
      ShowGrids(1, false, true);
      TEndingLink Ending, Other;
      Ending.Old = A.get();
      Ending.Post = Post;
      Ending.SetDataSource(Source.get());
      Other.SetDataSource(Source.get());
      if (Inserting)
        A->Append();
      else
        A->Edit();
      A->FieldByName(S("id"))->SetAsInteger(57);
      A->FieldByName(S("n_qty"))->SetAsInteger(1000);
      Source->SetDataSet(B.get());
      EXPECT_EQ(Source->State(), dsBrowse);
      EXPECT_TRUE(Ending.Active());
      EXPECT_TRUE(Other.Active());
      EXPECT_EQ(Other.DataSet(), B.get());
      EXPECT_EQ(Grids[0]->Columns()->Columns(2)->Footer()->SumValue().AsInt64(), 621);
      EXPECT_EQ(A->State(), dsBrowse);
      EXPECT_EQ(A->RecordCount(), Post && Inserting ? 10 : 9);
      B->Edit();
      B->FieldByName(S("n_qty"))->SetAsInteger(B->FieldByName(S("n_qty"))->AsInteger() + 1000);
      B->Post();
      EXPECT_EQ(Grids[0]->Columns()->Columns(2)->Footer()->SumValue().AsInt64(), 1621);
      EXPECT_EQ(PaintedIds(Grids[0]), (std::set<Integer>{101, 102, 103, 104, 105, 106}));
      // The grid reads the new table's view, not the old one's: freeing the
      // old leaves its paint whole.
      Ending.Old = nullptr;
      A.reset();
      EXPECT_EQ(PaintedIds(Grids[0]), (std::set<Integer>{101, 102, 103, 104, 105, 106}));
      Ending.SetDataSource(nullptr);
      Other.SetDataSource(nullptr);
      CloseForm();
    }
}

// What a paint's handler frees or changes while the paint holds it: a
// column (deleted outright or through its collection), the table, the
// grouping; the grid itself given to be freed once the paint is over. Each
// handler acts once; the paint draws no further with what it lost, nothing
// is reported, and the next paint shows the rows of what is left.
TEST_F(DBGridEhSourceChangeTest, WhatAPaintsHandlerFreesIsNotUsedAfterIt)
{
  enum TWhere { CellParams, ColumnCellParams, AdvDraw, DrawColumnCell, FooterParams, DrawFooterCell };
  enum TWhat { FreeColumn, DeleteColumn, FreeTable, OtherTable, GroupingOn, GroupingOff, FreeGrid };
  struct TCase {
    const char* Name;
    TWhere Where;
    TWhat What;
    bool Grouping;
    std::size_t IdsAfter;   // painted once it is over; 0 for none
  };
  const TCase Cases[] = {
      {"column's own cell params frees it", ColumnCellParams, FreeColumn, false, 9},
      {"grid's cell params frees the column", CellParams, FreeColumn, true, 9},
      {"column's own cell params deletes it from the columns", ColumnCellParams, DeleteColumn, false, 9},
      {"column's advanced drawing frees it", AdvDraw, FreeColumn, false, 9},
      {"cell drawing frees the column", DrawColumnCell, FreeColumn, false, 9},
      {"cell drawing frees the table", DrawColumnCell, FreeTable, false, 0},
      {"cell drawing frees the table of a grouped grid", DrawColumnCell, FreeTable, true, 0},
      {"cell drawing switches the table", DrawColumnCell, OtherTable, true, 6},
      {"footer params turns grouping on", FooterParams, GroupingOn, false, 9},
      {"footer params turns grouping off", FooterParams, GroupingOff, true, 9},
      {"footer params frees the column", FooterParams, FreeColumn, false, 9},
      {"footer drawing frees the column", DrawFooterCell, FreeColumn, true, 9},
      {"cell drawing gives the grid to be freed", DrawColumnCell, FreeGrid, false, 0},
      {"footer params gives the grid to be freed", FooterParams, FreeGrid, true, 0},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    A = NewTable(1, 9);
    B = NewTable(101, 6);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, Case.Grouping, true);
    TDBGridEh* G = Grids[0];
    TColumnEh* Qty = G->Columns()->Columns(2);
    bool Done = false;
    const auto Act = [&] {
      if (Done)
        return;
      Done = true;
      switch (Case.What) {
      case FreeColumn: delete Qty; break;
      case DeleteColumn: G->Columns()->Delete(2); break;
      case FreeTable: A.reset(); break;
      case OtherTable: Source->SetDataSet(B.get()); break;
      case GroupingOn:
      case GroupingOff:
        if (G->DataGrouping()->GroupLevels()->Count() == 0) {
          auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(G->DataGrouping()->GroupLevels()->Add());
          Level->SetColumn(G->Columns()->Columns(1));
          G->DataGrouping()->SetDefaultStateExpanded(true);
        }
        G->DataGrouping()->SetActive(Case.What == GroupingOn);
        if (Case.What == GroupingOff)
          G->DataGrouping()->GroupLevels()->Clear();
        break;
      case FreeGrid:
        FreeAfterCalls(G);
        Grids.clear();
        break;
      }
    };
    const bool OnQty = Case.What == FreeColumn || Case.What == DeleteColumn;
    switch (Case.Where) {
    case CellParams:
      G->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
        if (C == Qty)
          Act();
      };
      break;
    case ColumnCellParams:
      Qty->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) { Act(); };
      break;
    case AdvDraw:
      Qty->OnAdvDrawDataCell = [&](TCustomDBGridEh*, TGridCoord, TGridCoord, TColumnEh*, const TRect&,
                                   TAxisColCellParamsEh*, bool&) { Act(); };
      break;
    case DrawColumnCell:
      G->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh* C, TGridDrawState) {
        if (!OnQty || C == Qty)
          Act();
      };
      break;
    case FooterParams:
      G->OnGetFooterParams = [&](TObject*, Integer, Integer, TColumnEh* C, TFont*, TColor&, TAlignment&,
                                 TGridDrawState, String&) {
        if (!OnQty || C == Qty)
          Act();
      };
      break;
    case DrawFooterCell:
      G->OnDrawFooterCell = [&](TObject*, Integer, Integer, TColumnEh* C, const TRect&, TGridDrawState) {
        if (C == Qty)
          Act();
      };
      break;
    }
    G->Invalidate();
    G->Repaint();
    Application->ProcessMessages();
    EXPECT_TRUE(Done);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    if (Case.What == FreeGrid) {
      EXPECT_EQ(Form->ControlCount(), 0) << "the grid is freed once the paint is over";
    } else {
      G->OnGetCellParams = nullptr;
      G->OnDrawColumnCell = nullptr;
      G->OnGetFooterParams = nullptr;
      G->OnDrawFooterCell = nullptr;
      if (OnQty) {
        EXPECT_EQ(G->Columns()->Count(), 2);
      }
      EXPECT_EQ(PaintedIds(G).size(), Case.IdsAfter);
      EXPECT_EQ(G->DataGrouping()->Active(), Case.What == GroupingOn || (Case.Grouping && Case.What != GroupingOff));
    }
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    CloseForm();
  }
}

// The editor's text posted with Return while the column's OnUpdateData
// frees the column, the table, or toggles the grouping: nothing is written
// through what is gone, nothing is reported, the grid goes on.
TEST_F(DBGridEhSourceChangeTest, WhatTheEditorsUpdateHandlerFreesIsNotWrittenThrough)
{
  enum TWhat { FreeColumn, FreeTable, GroupingOff, FreeGrid };
  const std::pair<const char*, TWhat> Cases[] = {{"the column freed", FreeColumn},
                                                 {"the table freed", FreeTable},
                                                 {"the grouping turned off", GroupingOff},
                                                 {"the grid given to be freed", FreeGrid}};
  for (const auto& [Name, What] : Cases) {
    SCOPED_TRACE(Name);
    A = NewTable(1, 6);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, What == GroupingOff, false);
    TDBGridEh* G = Grids[0];
    TColumnEh* Qty = G->Columns()->Columns(2);
    bool Called = false;
    Qty->OnUpdateData = [&](TAxisBarEh*, String&, Variant&, bool&, bool&) {
      Called = true;
      switch (What) {
      case FreeColumn: delete Qty; break;
      // The table is on the stack of the write: it is given to be freed.
      case FreeTable: FreeAfterCalls(A); break;
      case GroupingOff:
        G->DataGrouping()->SetActive(false);
        G->DataGrouping()->GroupLevels()->Clear();
        break;
      case FreeGrid:
        FreeAfterCalls(G);
        Grids.clear();
        break;
      }
    };
    G->SetSelectedIndex(2);
    G->SetFocus();
    Application->ProcessMessages();
    // The handler may run, and free the grid, as the keys are typed.
    const THeld<TDBGridEh> Held(G);
    gui_test::Type(G, S("55"));
    // Return pressed and released on the cell's window, which outlives a
    // grid freed as the press is handled.
    if (!Held.Gone()) {
      const QPointer<QWidget> Target = gui_test::KeyTarget(G);
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QApplication::sendEvent(Target, &Press);
      QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      if (Target)
        QApplication::sendEvent(Target, &Release);
    }
    Application->ProcessMessages();
    EXPECT_TRUE(Called);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    if (A) {
      if (A->State() != dsBrowse)
        A->Cancel();
      for (A->First(); !A->Eof(); A->Next())
        EXPECT_NE(A->FieldByName(S("n_qty"))->AsInteger(), 55) << "written through a column freed under the write";
    }
    if (What == FreeGrid)
      EXPECT_EQ(Form->ControlCount(), 0);
    else
      EXPECT_EQ(PaintedIds(G).size(), What == FreeTable ? 0u : 6u);
    CloseForm();
  }
}

// A grid, a column or a table deleted outright inside one of its own
// handlers, while the call that raised it still goes on with it: the
// delete waits for that call to end, nothing is reported, and the grid
// shows what is left afterwards.
TEST_F(DBGridEhSourceChangeTest, WhatAHandlerDeletesOutrightWaitsForTheCallThatRaisedIt)
{
  enum TWhat { GridInCellDrawing, GridInKeyDown, ColumnInDuplicatesValue, TableInAfterDelete, TableInAfterScroll,
               TableInAfterPost };
  const std::pair<const char*, TWhat> Cases[] = {
    {"the grid deleted as it draws a cell", GridInCellDrawing},
    {"the grid deleted as it takes a key", GridInKeyDown},
    {"a column deleted as it compares a duplicate", ColumnInDuplicatesValue},
    {"the table deleted after it deleted a record", TableInAfterDelete},
    {"the table deleted after it scrolled", TableInAfterScroll},
    {"the table deleted after it posted an append", TableInAfterPost}};
  for (const auto& [Name, What] : Cases) {
    SCOPED_TRACE(Name);
    A = NewTable(1, 9);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, false, true);
    TDBGridEh* G = Grids[0];
    TColumnEh* Group = G->Columns()->Columns(1);
    TMemTableEh* Table = A.get();
    bool Called = false;
    const auto Once = [&] { return !std::exchange(Called, true); };
    switch (What) {
    case GridInCellDrawing:
      G->OnDrawColumnCell = [&](TObject*, const TRect&, Integer, TColumnEh*, TGridDrawState) {
        if (Once())
          delete G;
      };
      G->Invalidate();
      G->Repaint();
      break;
    case GridInKeyDown:
      G->OnKeyDown = [&](TObject*, Word&, TShiftState) {
        if (Once())
          delete G;
      };
      G->SetFocus();
      Application->ProcessMessages();
      {
        // Pressed and released on the grid's window, which outlives it.
        const QPointer<QWidget> Target = gui_test::KeyTarget(G);
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        if (Target)
          QApplication::sendEvent(Target, &Release);
      }
      break;
    case ColumnInDuplicatesValue:
      Group->SetHideDuplicates(true);
      Group->OnGetHideDuplicatesValue = [&](TCustomDBGridEh*, TColumnEh* C, Variant&) {
        if (Once())
          delete C;
      };
      G->Invalidate();
      G->Repaint();
      break;
    default: {
      TDataSetNotifyEvent TDataSet::*Event = What == TableInAfterDelete   ? &TDataSet::AfterDelete
                                             : What == TableInAfterScroll ? &TDataSet::AfterScroll
                                                                          : &TDataSet::AfterPost;
      (Table->*Event) = [&](TDataSet* D) {
        if (Once())
          delete D;
      };
      A.release();
      if (What == TableInAfterDelete) {
        Table->Delete();
      } else if (What == TableInAfterScroll) {
        Table->Next();
      } else {
        Table->Append();
        Table->FieldByName(S("id"))->SetAsInteger(50);
        Table->Post();
      }
      break;
    }
    }
    Application->ProcessMessages();
    EXPECT_TRUE(Called);
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    if (What == GridInCellDrawing || What == GridInKeyDown) {
      EXPECT_EQ(Form->ControlCount(), 0) << "the grid is gone once the call is over";
    } else if (What == ColumnInDuplicatesValue) {
      EXPECT_EQ(G->Columns()->Count(), 2);
      EXPECT_EQ(PaintedIds(G).size(), 9u);
    } else {
      EXPECT_EQ(Source->DataSet(), nullptr) << "the table is gone once the call is over";
      EXPECT_TRUE(PaintedIds(G).empty());
    }
    CloseForm();
  }
}

// The group sums a grouped grid shows against the rows of its table.
void ExpectGroupSumsEqualRows(TDBGridEh* G, TDataSet* T)
{
  if (!G->DataGrouping()->IsGroupingWorks() || !T || !T->Active() || G->DataGrouping()->Footers()->Count() == 0)
    return;
  TColumnEh* Qty = nullptr;
  for (Integer I = 0; I < G->Columns()->Count(); ++I)
    if (G->Columns()->Columns(I)->FieldName() == S("n_qty"))
      Qty = G->Columns()->Columns(I);
  TGridDataGroupFooterEh* Def = G->DataGrouping()->Footers()->GetFooter(0);
  const Integer At = Qty ? Def->ColumnItems()->ItemIndexByColumn(Qty) : -1;
  if (At < 0 || Def->ColumnItem(At)->ValueType() != gfvSumEh)
    return;
  std::map<std::string, Integer> Sums, Shown;
  for (T->First(); !T->Eof(); T->Next())
    Sums[T->FieldByName(S("s_group"))->AsString().toStdString()] += T->FieldByName(S("n_qty"))->AsInteger();
  TGridGroupDataTreeEh* Tree = G->DataGrouping()->GroupDataTree();
  for (Integer N = 0; N < Tree->Root()->Count(); ++N) {
    TGroupDataTreeNodeEh* Node = Tree->Root()->Items(N);
    if (Node->FooterItemCount() == 0)
      continue;
    TGroupDataTreeNodeEh* Footer = Node->GetFooterItem(0);
    Shown[VarToStr(Node->KeyValue()).toStdString()] = Def->ColumnItem(At)->AggrValue(Footer).AsInteger();
  }
  EXPECT_EQ(Shown, Sums) << "group sums against the rows";
}

// A handler of a group row, a group footer or a cell of one grouped grid,
// beside a second grid on the same table, that deletes outright its column,
// its grid, the other grid or the form, closes, empties or appends to the
// table, or turns the grouping off: nothing freed is used after it (the
// column freed under a group footer's paint, the grid freed under a post's
// footer recount, the other grid called by the table once freed crashed),
// no internal error reaches the user, and the group sums equal the rows.
TEST_F(DBGridEhSourceChangeTest, WhatAGroupEventsHandlerDoesIsNotUsedAfterIt)
{
  enum TWhere { RowParams, RowText, FooterParams, FooterText, FooterValue, CellParams };
  enum TWhat { DeleteColumn, DeleteGrid, DeleteOtherGrid, DeleteForm, CloseTable, EmptyTable, AppendPost,
               GroupingOff };
  const std::pair<const char*, TWhere> Wheres[] = {
    {"group row params", RowParams}, {"group row text", RowText}, {"group footer params", FooterParams},
    {"group footer text", FooterText}, {"group footer value as the table posts", FooterValue},
    {"cell params", CellParams}};
  const std::pair<const char*, TWhat> Whats[] = {
    {"deletes its column", DeleteColumn}, {"deletes its grid", DeleteGrid},
    {"deletes the other grid", DeleteOtherGrid}, {"deletes the form", DeleteForm},
    {"closes the table", CloseTable}, {"empties the table", EmptyTable},
    {"appends and posts a row", AppendPost}, {"turns the grouping off", GroupingOff}};
  for (const bool OffBefore : {false, true})
    for (const auto& [WhereName, Where] : Wheres)
      for (const auto& [WhatName, What] : Whats) {
        if (OffBefore && Where != CellParams)
          continue;
        SCOPED_TRACE(std::string(WhereName) + " " + WhatName + (OffBefore ? ", grouping off in a footer before" : ""));
        A = NewTable(1, 9);
        std::vector<String> Faults;
        Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
        ShowGrids(2, true, true);
        TDBGridEh* G = Grids[0];
        TDBGridEh* Other = Grids[1];
        G->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(2)->SetValueType(gfvSumEh);
        G->HandleNeeded();
        const QPointer<QWidget> GridWindow = G->Widget();
        TColumnEh* Qty = G->Columns()->Columns(2);
        if (OffBefore) {
          // Turned off inside a footer's paint of an earlier step.
          bool Off = false;
          G->OnGetFooterParams = [&](TObject*, Integer, Integer, TColumnEh*, TFont*, TColor&, TAlignment&,
                                     TGridDrawState, String&) {
            if (!std::exchange(Off, true))
              G->DataGrouping()->SetActive(false);
          };
          G->Invalidate();
          G->Repaint();
          Application->ProcessMessages();
          G->OnGetFooterParams = nullptr;
        }
        bool Done = false;
        bool GridGone = false, FormGone = false;
        const auto Act = [&](TColumnEh* Column) {
          if (std::exchange(Done, true))
            return;
          switch (What) {
          case DeleteColumn: delete (Column ? Column : Qty); break;
          case DeleteGrid:
            GridGone = true;
            std::erase(Grids, G);
            delete G;
            break;
          case DeleteOtherGrid:
            std::erase(Grids, Other);
            delete Other;
            break;
          case DeleteForm:
            FormGone = GridGone = true;
            Grids.clear();
            delete Form;
            Form = nullptr;
            break;
          case CloseTable: A->Close(); break;
          case EmptyTable: A->EmptyTable(); break;
          case AppendPost:
            if (A->State() != dsBrowse)
              break;
            A->Append();
            A->FieldByName(S("id"))->SetAsInteger(50);
            A->FieldByName(S("s_group"))->SetAsString(S("Группа 1"));
            A->FieldByName(S("n_qty"))->SetAsInteger(50);
            A->Post();
            break;
          case GroupingOff:
            G->DataGrouping()->SetActive(false);
            G->DataGrouping()->GroupLevels()->Clear();
            break;
          }
        };
        switch (Where) {
        case RowParams:
          G->OnDataGroupGetRowParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupRowParamsEh*) {
            Act(nullptr);
          };
          break;
        case RowText:
          G->OnDataGroupGetRowText = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, String&) { Act(nullptr); };
          break;
        case FooterParams:
          G->OnDataGroupGetFooterParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*, TGroupFooterParamsEh*,
                                              TGridDataGroupFooterColumnItemEh* Item) {
            if (Item && Item->Column() == Qty)
              Act(Qty);
          };
          break;
        case FooterText:
          G->OnDataGroupFooterToDisplayText = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                                  TGridDataGroupFooterColumnItemEh*, Variant&, String&, bool&) {
            if (C == Qty)
              Act(C);
          };
          break;
        case FooterValue:
          G->OnDataGroupFooterFinalizeValue = [&](TCustomDBGridEh*, TColumnEh* C, TGridDataGroupFooterEh*,
                                                  TGridDataGroupFooterColumnItemEh*, Variant&, bool&) {
            if (C == Qty)
              Act(C);
          };
          break;
        case CellParams:
          G->OnGetCellParams = [&](TObject*, TColumnEh* C, TFont*, TColor&, TGridDrawState) {
            if (C == Qty)
              Act(C);
          };
          break;
        }
        try {
          if (Where == FooterValue) {
            A->First();
            A->Edit();
            A->FieldByName(S("n_qty"))->SetAsInteger(40);
            A->Post();
          } else {
            // The other grid waits in the same flush of the window.
            G->Invalidate();
            Other->Invalidate();
            G->Repaint();
          }
        } catch (const Exception& E) {
          Faults.push_back(E.Message());
        }
        Application->ProcessMessages();
        EXPECT_TRUE(Done);
        if (!GridGone) {
          G->OnDataGroupGetRowParams = nullptr;
          G->OnDataGroupGetRowText = nullptr;
          G->OnDataGroupGetFooterParams = nullptr;
          G->OnDataGroupFooterToDisplayText = nullptr;
          G->OnDataGroupFooterFinalizeValue = nullptr;
          G->OnGetCellParams = nullptr;
          // The grid goes on: painted, and moved by the keys.
          G->Invalidate();
          G->Repaint();
          if (GridWindow) {
            G->SetFocus();
            for (const int Key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_End, Qt::Key_Home}) {
              QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
              QApplication::sendEvent(GridWindow, &Press);
            }
          }
          Application->ProcessMessages();
          ExpectGroupSumsEqualRows(G, A.get());
        } else if (!FormGone) {
          EXPECT_EQ(Form->ControlCount(), 1) << "the grid is gone once the call is over";
        }
        EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
        if (Form)
          CloseForm();
        Grids.clear();
      }
}

// A plain delete of the form, from a handler of an event of a grid on it (a
// cell's paint, a key, a group footer's value as the table posts), waits
// for the end of that event, as a delete of the grid does: the grid goes on
// over a form that is still there, and both are gone once the event is
// over (the form was freed at once, under the grid that went on).
TEST_F(DBGridEhSourceChangeTest, AFormDeletedInAGridsEventGoesOnceTheEventEnds)
{
  enum TWhere { CellParams, KeyDown, FooterValue };
  const std::pair<const char*, TWhere> Wheres[] = {
    {"cell params", CellParams}, {"key down", KeyDown}, {"group footer value as the table posts", FooterValue}};
  for (const auto& [WhereName, Where] : Wheres) {
    SCOPED_TRACE(WhereName);
    A = NewTable(1, 9);
    std::vector<String> Faults;
    Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
    ShowGrids(1, true, true);
    TDBGridEh* G = Grids[0];
    G->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(2)->SetValueType(gfvSumEh);
    G->HandleNeeded();
    const QPointer<QWidget> FormWindow = Form->Widget();
    const QPointer<QWidget> GridWindow = G->Widget();
    // Compared only, never read: the screen lists a form until it is freed.
    const TCustomForm* const FormAddress = Form;
    const auto Listed = [&] {
      for (Integer I = 0; I < Screen->FormCount(); ++I)
        if (Screen->Forms(I) == FormAddress)
          return true;
      return false;
    };
    bool Done = false, KeptInTheEvent = false;
    const auto Act = [&] {
      if (std::exchange(Done, true))
        return;
      Grids.clear();
      delete std::exchange(Form, nullptr);
      KeptInTheEvent = Listed() && !FormWindow.isNull() && !GridWindow.isNull();
    };
    switch (Where) {
    case CellParams: G->OnGetCellParams = [&](TObject*, TColumnEh*, TFont*, TColor&, TGridDrawState) { Act(); }; break;
    case KeyDown: G->OnKeyDown = [&](TObject*, Word&, TShiftState) { Act(); }; break;
    case FooterValue:
      G->OnDataGroupFooterFinalizeValue = [&](TCustomDBGridEh*, TColumnEh*, TGridDataGroupFooterEh*,
                                              TGridDataGroupFooterColumnItemEh*, Variant&, bool&) { Act(); };
      break;
    }
    try {
      if (Where == CellParams) {
        G->Invalidate();
        G->Repaint();
      } else if (Where == KeyDown) {
        G->SetFocus();
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(GridWindow, &Press);
      } else {
        A->First();
        A->Edit();
        A->FieldByName(S("n_qty"))->SetAsInteger(40);
        A->Post();
      }
    } catch (const Exception& E) {
      Faults.push_back(E.Message());
    }
    Application->ProcessMessages();
    // A post made outside any event loop frees the windows the toolkit's
    // way, later: the loop this test has none of would take them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Done);
    EXPECT_TRUE(KeptInTheEvent) << "the form and its grid wait for the end of the event";
    EXPECT_FALSE(Listed()) << "the form is freed once the event is over";
    EXPECT_TRUE(FormWindow.isNull()) << "the form's window is gone once the event is over";
    EXPECT_TRUE(GridWindow.isNull()) << "its grid with it";
    EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
    Source->SetDataSet(nullptr);
    Application->OnException = nullptr;
  }
}

namespace {

// Every event a dataset declares as a TDataSetNotifyEvent, by name: the
// list is read from the declaration, so that a new event joins it. Empty,
// with a failure, if the declaration and the list below part.
using TTableEvents = std::map<std::string, TDataSetNotifyEvent TDataSet::*>;
TTableEvents DeclaredTableEvents()
{
  TTableEvents Events = {
    {"BeforeOpen", &TDataSet::BeforeOpen},     {"AfterOpen", &TDataSet::AfterOpen},
    {"BeforeClose", &TDataSet::BeforeClose},   {"AfterClose", &TDataSet::AfterClose},
    {"BeforeInsert", &TDataSet::BeforeInsert}, {"AfterInsert", &TDataSet::AfterInsert},
    {"BeforeEdit", &TDataSet::BeforeEdit},     {"AfterEdit", &TDataSet::AfterEdit},
    {"BeforePost", &TDataSet::BeforePost},     {"AfterPost", &TDataSet::AfterPost},
    {"BeforeCancel", &TDataSet::BeforeCancel}, {"AfterCancel", &TDataSet::AfterCancel},
    {"BeforeDelete", &TDataSet::BeforeDelete}, {"AfterDelete", &TDataSet::AfterDelete},
    {"BeforeScroll", &TDataSet::BeforeScroll}, {"AfterScroll", &TDataSet::AfterScroll},
    {"BeforeRefresh", &TDataSet::BeforeRefresh}, {"AfterRefresh", &TDataSet::AfterRefresh},
    {"OnCalcFields", &TDataSet::OnCalcFields}, {"OnNewRecord", &TDataSet::OnNewRecord}};
  QFile Header(qEnvironmentVariable("VELMORA_SOURCE_DIR") + QStringLiteral("/platform/data/DB.h"));
  if (!Header.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "the dataset's declaration is not found";
    return {};
  }
  std::set<std::string> Declared;
  const QRegularExpression Line(QStringLiteral("^\\s*TDataSetNotifyEvent\\s+([^;(]*);"));
  for (const QString& Text : QString::fromUtf8(Header.readAll()).split(u'\n'))
    if (const auto M = Line.match(Text); M.hasMatch())
      for (const QString& Name : M.captured(1).split(u','))
        Declared.insert(Name.trimmed().toStdString());
  std::set<std::string> Listed;
  for (const auto& [Name, Event] : Events)
    Listed.insert(Name);
  if (Listed != Declared) {
    ADD_FAILURE() << "every event the dataset declares is tried";
    return {};
  }
  return Events;
}

// The changes of a table's rows the censuses run, from the fourth row.
enum TChange { AppendPost, InsertPost, AppendCancel, EditPost, EditCancel, EditDelete, Delete, Scroll, Reopen,
               FilterDelete, AppendTwice };
const std::pair<const char*, TChange> TableChanges[] = {
  {"appended and posted", AppendPost}, {"inserted and posted", InsertPost},
  {"appended and cancelled", AppendCancel}, {"group edited and posted", EditPost},
  {"edited and cancelled", EditCancel}, {"edited and deleted", EditDelete}, {"deleted", Delete}, {"scrolled", Scroll},
  {"closed and opened", Reopen}};
const std::pair<const char*, TChange> MoreTableChanges[] = {{"filtered and deleted", FilterDelete},
                                                            {"appended twice", AppendTwice}};
void RunChange(TDataSet* A, TChange Change)
{
  A->First();
  A->MoveBy(3);
  switch (Change) {
  case AppendPost:
  case InsertPost:
  case AppendCancel:
  case EditPost:
  case EditCancel:
  case EditDelete:
  case AppendTwice: {
    const bool Editing = Change == EditPost || Change == EditCancel || Change == EditDelete;
    if (Editing)
      A->Edit();
    else if (Change == InsertPost)
      A->Insert();
    else
      A->Append();
    if (!Editing)
      A->FieldByName(S("id"))->SetAsInteger(50);
    A->FieldByName(S("s_group"))->SetAsString(S(Editing ? "Группа 2" : "Группа 1"));
    A->FieldByName(S("n_qty"))->SetAsInteger(Editing ? 70 : 50);
    if (Change == EditDelete)
      A->Delete();
    else if (Change == AppendCancel || Change == EditCancel)
      A->Cancel();
    else
      A->Post();
    if (Change == AppendTwice) {
      // A second record appended after the first, as a program does.
      A->Append();
      A->FieldByName(S("id"))->SetAsInteger(51);
      A->FieldByName(S("n_qty"))->SetAsInteger(86);
      A->Post();
    }
    break;
  }
  case Delete: A->Delete(); break;
  case FilterDelete:
    A->SetFilter(S("n_qty > 2"));
    A->SetFilteredValue(true);
    A->First();
    A->Delete();
    break;
  case Scroll: A->Next(); break;
  case Reopen:
    A->Close();
    A->Open();
    break;
  }
}

// A program's own handler on each event a dataset declares, set after a
// grid's footers watch the table, then kept, cleared or set anew, as each
// change of the rows runs: the footers' sum, average and count equal a
// recount of the rows the table shows (a cleared handler once took the
// footers' watch with it, and they kept the old totals).
TEST_F(DBGridEhSourceChangeTest, FooterTotalsHoldWhateverHandlersAProgramSetsOnTheTable)
{
  const TTableEvents Events = DeclaredTableEvents();
  ASSERT_FALSE(Events.empty());
  std::vector<std::pair<const char*, TChange>> Changes(std::begin(TableChanges), std::end(TableChanges));
  Changes.insert(Changes.end(), std::begin(MoreTableChanges), std::end(MoreTableChanges));
  enum THandler { Kept, Cleared, SetAnew };
  const std::pair<const char*, THandler> Handlers[] = {{"kept", Kept}, {"cleared", Cleared}, {"set anew", SetAnew}};
  const TFooterValueType Types[] = {fvtSum, fvtAvg, fvtCount};
  for (const auto& [EventName, Event] : Events)
    for (const auto& [HandlerName, Handler] : Handlers)
      for (const auto& [ChangeName, Change] : Changes) {
        SCOPED_TRACE(EventName + ", " + HandlerName + ", " + ChangeName);
        A = NewTable(1, 7);
        std::vector<String> Faults;
        Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
        ShowGrids(1, false, true);
        TDBGridEh* G = Grids[0];
        G->SetFooterRowCount(3);
        TColumnEh* Qty = G->Columns()->Columns(2);
        for (Integer F = 0; F < 3; ++F) {
          while (Qty->Footers()->Count() <= F)
            Qty->Footers()->Add();
          Qty->Footers()->Items(F)->SetValueType(Types[F]);
        }
        Integer Calls = 0;
        (A.get()->*Event) = [&](TDataSet*) { ++Calls; };
        if (Handler == Cleared)
          A.get()->*Event = nullptr;
        else if (Handler == SetAnew)
          (A.get()->*Event) = [&](TDataSet*) { Calls += 2; };
        RunChange(A.get(), Change);
        G->Repaint();
        Application->ProcessMessages();
        EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
        Int64 Sum = 0;
        Integer Count = 0;
        for (A->First(); !A->Eof(); A->Next())
          if (!A->FieldByName(S("n_qty"))->IsNull()) {
            Sum += A->FieldByName(S("n_qty"))->AsInteger();
            ++Count;
          }
        EXPECT_EQ(Qty->Footers()->Items(0)->SumValue().AsInt64(), Sum) << "sum";
        if (Count > 0) {
          EXPECT_DOUBLE_EQ(Qty->Footers()->Items(1)->SumValue().AsDouble(), double(Sum) / Count) << "average";
        }
        EXPECT_EQ(Qty->Footers()->Items(2)->SumValue().AsInt64(), Count) << "count";
        A.get()->*Event = nullptr;
        CloseForm();
      }
}

// Grouping turned on (or off and on again) inside each event a memory table
// declares as a TDataSetNotifyEvent (the list is read from the declaration,
// so that a new event joins it), as each change of the rows runs it: once
// the change is over the grid's groups hold every row once, under its own
// group, and each group's sum equals the sum of its rows.
TEST_F(DBGridEhSourceChangeTest, GroupSumsHoldWhateverATablesEventDoesToTheGrouping)
{
  const TTableEvents Events = DeclaredTableEvents();
  ASSERT_FALSE(Events.empty());
  for (const auto& [EventName, Event] : Events)
    for (const auto& [ChangeName, Change] : TableChanges)
      for (const bool GroupedBefore : {false, true}) {
        SCOPED_TRACE(EventName + ", " + ChangeName + (GroupedBefore ? ", regrouped" : ", grouped"));
        A = NewTable(1, 7);
        std::vector<String> Faults;
        Application->OnException = [&](TObject*, Exception& E) { Faults.push_back(E.Message()); };
        ShowGrids(1, GroupedBefore, true);
        TDBGridEh* G = Grids[0];
        if (GroupedBefore)
          G->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(2)->SetValueType(gfvSumEh);
        bool Done = false;
        (A.get()->*Event) = [&](TDataSet*) {
          if (Done)
            return;
          Done = true;
          if (G->DataGrouping()->Active()) {
            G->DataGrouping()->SetActive(false);
            G->DataGrouping()->GroupLevels()->Clear();
          }
          auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(G->DataGrouping()->GroupLevels()->Add());
          Level->SetColumn(G->Columns()->Columns(1));
          G->DataGrouping()->SetDefaultStateExpanded(true);
          if (G->DataGrouping()->Footers()->Count() == 0)
            G->DataGrouping()->Footers()->Add()->SetVisible(true);
          G->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(2)->SetValueType(gfvSumEh);
          G->DataGrouping()->SetActive(true);
        };
        RunChange(A.get(), Change);
        A.get()->*Event = nullptr;
        G->Repaint();
        Application->ProcessMessages();
        EXPECT_TRUE(Faults.empty()) << (Faults.empty() ? std::string() : Faults[0].toStdString());
        std::map<std::string, Integer> Sums;
        for (A->First(); !A->Eof(); A->Next())
          Sums[A->FieldByName(S("s_group"))->AsString().toStdString()] += A->FieldByName(S("n_qty"))->AsInteger();
        if (G->DataGrouping()->IsGroupingWorks()) {
          TGridGroupDataTreeEh* Tree = G->DataGrouping()->GroupDataTree();
          std::map<std::string, Integer> Shown;
          Integer Records = 0;
          for (Integer N = 0; N < Tree->Root()->Count(); ++N) {
            TGroupDataTreeNodeEh* Node = Tree->Root()->Items(N);
            const String Key = VarToStr(Node->KeyValue());
            for (Integer I = 0; I < Node->Count(); ++I)
              if (Node->Items(I)->NodeType() == dntDataSetRecordEh) {
                ++Records;
                A->SetRecNo(Node->Items(I)->DataSetRecordViewNo() + 1);
                EXPECT_EQ(A->FieldByName(S("s_group"))->AsString(), Key) << "a row under another group";
              }
            TGroupDataTreeNodeEh* Footer = Node->GetFooterItem(0);
            Shown[Key.toStdString()] = Footer->DataGroupFooter()->ColumnItem(2)->AggrValue(Footer).AsInteger();
          }
          EXPECT_EQ(Records, A->RecordCount());
          EXPECT_EQ(Shown, Sums);
        } else {
          EXPECT_FALSE(Done) << "grouping turned on, and the grid groups";
        }
        CloseForm();
      }
}

// A table and a grouped grid with footers kept by a static, freed as the
// program ends: after the thread's own locals are gone, what they hold and
// defer as they go is still there (the heap was corrupted, and a program
// aborted after its work was done).
struct TKeptToTheEnd {
  TKeptToTheEnd()
  {
    Source.SetDataSet(Table.get());
    for (const char* F : {"id", "s_group", "n_qty"})
      Grid->Columns()->Add()->SetFieldName(S(F));
    Grid->SetBounds(0, 0, 400, 300);
    Grid->SetFooterRowCount(1);
    Grid->Columns()->Columns(2)->Footer()->SetValueType(fvtSum);
    Grid->SumList()->SetActive(true);
    Grid->SetDataSource(&Source);
    auto* Level = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
    Level->SetColumn(Grid->Columns()->Columns(1));
    Grid->DataGrouping()->Footers()->Add()->SetVisible(true);
    Grid->DataGrouping()->SetActive(true);
  }
  ~TKeptToTheEnd()
  {
    // As many holds at once as a deep call makes, and the grid deleted
    // under them: it waits for the call, and they hear it go.
    std::vector<std::unique_ptr<THeld<TDBGridEh>>> Holds;
    {
      const TLibraryCall Call;
      for (int I = 0; I < 300; ++I)
        Holds.push_back(std::make_unique<THeld<TDBGridEh>>(Grid.get()));
      delete Grid.release();
      if (!Holds.back()->Gone())
        std::_Exit(2);
    }
    Holds.clear();
  }
  std::unique_ptr<TMemTableEh> Table = NewTable(1, 40);
  TDataSource Source{nullptr};
  std::unique_ptr<TDBGridEh> Grid = std::make_unique<TDBGridEh>(nullptr);
};

[[noreturn]] void EndWithATableAndAGridKeptByAStatic()
{
  static TKeptToTheEnd Kept;
  // A call that defers a free as the table goes, after the locals are gone.
  Kept.Table->AfterClose = [](TDataSet*) { FreeAfterCalls(new TObject); };
  std::exit(0);
}

TEST(DBGridEhAtExit, ATableAndAGridAStaticKeepsAreFreedCleanlyAtExit)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EndWithATableAndAGridKeptByAStatic(), ::testing::ExitedWithCode(0), "");
}

} // namespace
