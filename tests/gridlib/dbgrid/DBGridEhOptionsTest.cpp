// DBGridEhOptionsTest.cpp: the data grid's option sets and what each change
// carries along, as a table of cases; the data source changed, its dataset
// opened, closed, changed in layout and freed under a shown grid.
#include "gridlib/dbgrid/DBGridEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace dbgrid_test;

namespace {

// Checks that grid options held in several places stay in step, and that a grid survives changes
// to its data. The first test needs no form: it applies each change to a fresh grid and compares
// only the fields its case names. The others load a form with ReadForm, show it with OpenAndShow,
// then work through the fixture's Grid, Parts and Form. After a change they run ProcessMessages
// before reading the grid, so that queued work is done first.
class DBGridEhOptionsTest : public DBGridFormTest {};

// What a grid holds after a change: each field checked when set.
struct TOptionState {
  // An unset optional means the field is not compared. An empty set, such as
  // TDBGridEhIndicatorOptions{}, is a real expectation: no option may remain.
  std::optional<TDBGridOptions> Options = std::nullopt;
  std::optional<TDBGridEhOptions> OptionsEh = std::nullopt;
  std::optional<TDBGridEhIndicatorOptions> Indicator = std::nullopt;
  // These two need no optional, because only the members listed are looked at; a base option in
  // neither set is not checked.
  TGridOptionsEh BaseHas = {};
  TGridOptionsEh BaseLacks = {};
  std::optional<TDrawEmptySpaceStyle> EmptySpace = std::nullopt;
};

TEST_F(DBGridEhOptionsTest, EachChangeCarriesItsCouplings)
{
  using O = TDBGridOptions;
  using E = TDBGridEhOptions;
  // Written out rather than read from a grid, so the cases comparing with DefaultO or DefaultE
  // also pin what a new grid starts with.
  const O DefaultO{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
                   dgRowLines, dgTabs,  dgConfirmDelete, dgCancelOnExit};
  const E DefaultE{dghFixed3D,      dghHighlightFocus, dghClearSelection, dghDialogFind,
                   dghColumnResize, dghColumnMove,     dghExtendVertLines};
  struct Case {
    const char* What;
    std::function<void(TDBGridEh*)> Change;
    TOptionState Expected;
  };
  // The inner braces fill TOptionState by position: Options, OptionsEh, Indicator, BaseHas,
  // BaseLacks, EmptySpace. A set in the fourth place must be present in the base options, one in
  // the fifth absent, so a misplaced {} reverses or drops a check.
  const Case Cases[] = {
    {"row selection keeps dgEditing for later but edits nothing",
     [](TDBGridEh* G) { G->SetOptions(G->Options() + O{dgRowSelect, dgAlwaysShowEditor}); },
     {DefaultO + O{dgRowSelect, dgAlwaysShowEditor}, {}, {}, {goRowSelectEh}, {goEditingEh, goAlwaysShowEditorEh}}},
    {"leaving row selection edits again",
     [](TDBGridEh* G) {
       G->SetOptions(G->Options() + O{dgRowSelect});
       G->SetOptions(G->Options() - O{dgRowSelect});
     },
     {DefaultO, {}, {}, {goEditingEh}, {goRowSelectEh}}},
    {"dgColumnResize off takes both column options",
     [](TDBGridEh* G) { G->SetOptions(G->Options() - O{dgColumnResize}); },
     {DefaultO - O{dgColumnResize}, DefaultE - E{dghColumnResize, dghColumnMove}, {}, {},
      {goColSizingEh, goColMovingEh}}},
    {"dgColumnResize on gives both",
     [](TDBGridEh* G) {
       // Taking both column options away also drops dgColumnResize, so the next call really turns
       // it on instead of adding a member already there.
       G->SetOptionsEh(G->OptionsEh() - E{dghColumnResize, dghColumnMove});
       G->SetOptions(G->Options() + O{dgColumnResize});
     },
     {DefaultO, DefaultE, {}, {goColSizingEh, goColMovingEh}, {}}},
    {"sizing without moving is not dgColumnResize",
     [](TDBGridEh* G) { G->SetOptionsEh(G->OptionsEh() - E{dghColumnMove}); },
     {DefaultO - O{dgColumnResize}, DefaultE - E{dghColumnMove}, {}, {goColSizingEh}, {goColMovingEh}}},
    {"both column options back give dgColumnResize",
     [](TDBGridEh* G) {
       // Only the moving half goes, so dghColumnResize is still set when the second call completes
       // the pair.
       G->SetOptionsEh(G->OptionsEh() - E{dghColumnMove});
       G->SetOptionsEh(G->OptionsEh() + E{dghColumnMove});
     },
     {DefaultO, DefaultE, {}, {goColSizingEh, goColMovingEh}, {}}},
    {"dgIndicator off is the row indicator off",
     [](TDBGridEh* G) { G->SetOptions(G->Options() - O{dgIndicator}); },
     {DefaultO - O{dgIndicator}, {}, TDBGridEhIndicatorOptions{}, {}, {}}},
    {"record numbers through the indicator options",
     [](TDBGridEh* G) { G->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh}); },
     {DefaultO, DefaultE + E{dghShowRecNo}, TDBGridEhIndicatorOptions{gioShowRowIndicatorEh, gioShowRecNoEh}, {}, {}}},
    {"record numbers through dghShowRecNo",
     [](TDBGridEh* G) { G->SetOptionsEh(G->OptionsEh() + E{dghShowRecNo}); },
     {{}, {}, TDBGridEhIndicatorOptions{gioShowRowIndicatorEh, gioShowRecNoEh}, {}, {}}},
    {"no indicator through the indicator options",
     [](TDBGridEh* G) { G->SetIndicatorOptions({}); },
     {DefaultO - O{dgIndicator}, DefaultE, TDBGridEhIndicatorOptions{}, {}, {}}},
    {"extended lines off: no empty-space lines",
     [](TDBGridEh* G) { G->SetOptionsEh(G->OptionsEh() - E{dghExtendVertLines}); },
     {{}, {}, {}, {}, {goExtendVertLinesEh}, dessNonEh}},
    {"extended lines back on: the gradient lines",
     [](TDBGridEh* G) {
       // The option is on by default, so it has to go off before turning it on counts as a change.
       G->SetOptionsEh(G->OptionsEh() - E{dghExtendVertLines});
       G->SetOptionsEh(G->OptionsEh() + E{dghExtendVertLines});
     },
     {{}, {}, {}, {goExtendVertLinesEh}, {}, dessGradiendEh}},
    {"extended lines off after a solid style",
     [](TDBGridEh* G) {
       G->GridLineParams()->SetVertEmptySpaceStyle(dessSolidEh);
       G->SetOptionsEh(G->OptionsEh() - E{dghExtendVertLines});
     },
     {{}, {}, {}, {}, {}, dessNonEh}},
    {"extended lines on keep a style already set",
     [](TDBGridEh* G) {
       // The order matters: switching off resets the style to dessNonEh, so the solid style is set
       // after that and before switching on. Set any earlier, it would be lost.
       G->SetOptionsEh(G->OptionsEh() - E{dghExtendVertLines});
       G->GridLineParams()->SetVertEmptySpaceStyle(dessSolidEh);
       G->SetOptionsEh(G->OptionsEh() + E{dghExtendVertLines});
     },
     {{}, {}, {}, {}, {}, dessSolidEh}},
    {"row lines and column lines reach the boundary lines",
     [](TDBGridEh* G) { G->SetOptions(G->Options() - O{dgRowLines, dgColLines}); },
     {{}, {}, {}, {}, {goContraHorzBoundaryLineEh, goContraVertBoundaryLineEh}}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    // A new grid for each case keeps one change from leaking into the next.
    TDBGridEh G(nullptr);
    C.Change(&G);
    const TOptionState& X = C.Expected;
    if (X.Options) {
      EXPECT_EQ(G.Options(), *X.Options);
    }
    if (X.OptionsEh) {
      EXPECT_EQ(G.OptionsEh(), *X.OptionsEh);
    }
    if (X.Indicator) {
      EXPECT_EQ(G.IndicatorOptions(), *X.Indicator);
    }
    // The qualified call reads the base grid's own option set, which the Options() of TDBGridEh
    // hides.
    const TGridOptionsEh Base = G.TCustomGridEh::Options();
    // The loop ends at goRangeSelectEh; an expected option with a higher ordinal would go
    // unchecked.
    for (Integer I = 0; I <= Integer(goRangeSelectEh); ++I) {
      const auto Member = TGridOptionEh(I);
      if (X.BaseHas.Contains(Member)) {
        EXPECT_TRUE(Base.Contains(Member)) << "base option " << I;
      }
      if (X.BaseLacks.Contains(Member)) {
        EXPECT_FALSE(Base.Contains(Member)) << "base option " << I;
      }
    }
    if (X.EmptySpace) {
      EXPECT_EQ(G.GridLineParams()->VertEmptySpaceStyle(), *X.EmptySpace);
    }
  }
}

// A shown grid over the parts keeps the same data column current when the
// indicator comes and goes.
TEST_F(DBGridEhOptionsTest, TheIndicatorComesAndGoesUnderTheSameColumn)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect});
  // The selected index counts data columns, so it stays 1 while the indicator shifts the grid's
  // columns: grid column 2 with an offset of 1, grid column 1 with an offset of 0.
  Grid->SetSelectedIndex(1);
  // Starting and ending with true covers both the removal and the return of the indicator.
  for (bool Shown : {true, false, true}) {
    SCOPED_TRACE(Shown);
    Grid->SetIndicatorOptions(Shown ? TDBGridEhIndicatorOptions{gioShowRowIndicatorEh} : TDBGridEhIndicatorOptions{});
    Application->ProcessMessages();
    EXPECT_EQ(Grid->IndicatorOffset(), Shown ? 1 : 0);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->SelectedField()->FieldName(), S("n_qty"));
  }
}

// The data source and its dataset: a change of source, the dataset opened
// and closed, its fields changed, the dataset and the images freed.
TEST_F(DBGridEhOptionsTest, DataSourceAndDatasetChangesReachTheGrid)
{
  ReadForm(ItemsForm());
  OpenAndShow();
  // The rows above the data, kept so that the later row counts can be given as Top plus the
  // records.
  const Integer Top = Grid->TopDataOffset();
  EXPECT_EQ(Grid->RowCount(), Top + 3) << "three parts";
  EXPECT_EQ(Grid->SumList()->DataSet(), Parts);

  // Another source over another query: the rows and the sum list follow.
  TADOQuery Groups(nullptr);
  Groups.SetConnection(Db.get());
  Groups.SQL()->SetText(S("select id, s_name from ax_group order by id"));
  // Both locals die at the end of the test, so the grid must be bound to another source by then,
  // as it is further down.
  TDataSource GroupsSource(nullptr);
  GroupsSource.SetDataSet(&Groups);
  Groups.Open();
  Grid->SetDataSource(&GroupsSource);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->DataSource(), &GroupsSource);
  EXPECT_EQ(Grid->SumList()->DataSet(), &Groups);
  EXPECT_EQ(Grid->RowCount(), Top + 2) << "two groups";

  // Closed and opened again under a narrower query.
  Groups.Close();
  Application->ProcessMessages();
  EXPECT_FALSE(Grid->DataLink()->Active());
  EXPECT_EQ(Grid->RowCount(), Top + 1);
  Groups.SQL()->SetText(S("select id, s_name from ax_group where id = 2"));
  Groups.Open();
  Application->ProcessMessages();
  // A closed grid keeps one data row, so Top + 1 is the count both for no data and for a single
  // record. The field value checked next tells the two apart.
  EXPECT_EQ(Grid->RowCount(), Top + 1);
  EXPECT_EQ(Grid->DataLink()->DataSet()->FieldByName(S("s_name"))->AsString(), S("Электрика"));

  // A default-column grid follows the fields of a reopened query.
  Grid->Columns()->Clear();
  // With csDefault the columns are generated from the dataset's fields, so the added n_tens
  // becomes the third, at index 2.
  Grid->Columns()->SetState(csDefault);
  Groups.Close();
  Groups.SQL()->SetText(S("select id, s_name, id * 10 as n_tens from ax_group order by id"));
  Groups.Open();
  Application->ProcessMessages();
  ASSERT_EQ(Grid->Columns()->Count(), 3);
  EXPECT_EQ(Grid->Columns()->Columns(2)->FieldName(), S("n_tens"));

  // The dataset freed under the grid: the grid lets go of it.
  Grid->SetDataSource(Find<TDataSource>(Form, "PartsSource"));
  delete Parts;
  // The fixture and the form each hold a pointer to the deleted dataset, so both are cleared.
  Parts = nullptr;
  Form->Parts = nullptr;
  Application->ProcessMessages();
  EXPECT_FALSE(Grid->DataLink()->Active());
  EXPECT_EQ(Grid->SumList()->DataSet(), nullptr);
  Grid->Repaint();

  // Title images freed under the grid are dropped.
  auto* Images = new TImageList(Form);
  Grid->TitleParams()->SetImages(Images);
  delete Images;
  EXPECT_EQ(Grid->TitleParams()->Images(), nullptr);
  Grid->Repaint();
}

// The data taken away while a record below the first row is edited or
// inserted, the indicator shown: the grid forgets the row it marked and
// paints the closed state; opened again, it shows the records.
TEST_F(DBGridEhOptionsTest, DataTakenAwayDuringAnEditUnderTheIndicator)
{
  // The lambdas capture this, not the objects, because each round loads a new form and Parts and
  // Form must be looked up at the time of the call.
  const auto Close = [this] { Parts->Close(); };
  const auto Open = [this] { Parts->Open(); };
  const auto Drop = [this] { Grid->SetDataSource(nullptr); };
  const auto Bind = [this] { Grid->SetDataSource(Find<TDataSource>(Form, "PartsSource")); };
  struct TCase {
    const char* Name;
    bool Insert;
    std::function<void()> TakeAway, GiveBack;
  };
  const std::vector<TCase> Cases = {
      {"closed while editing", false, Close, Open},
      {"closed while inserting", true, Close, Open},
      {"no data source while editing", false, Drop, Bind},
      {"no data source while inserting", true, Drop, Bind},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ReadForm(ItemsForm());
    Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowSelect} + TDBGridOptions{dgIndicator, dgEditing});
    Grid->SetIndicatorOptions({gioShowRowIndicatorEh});
    OpenAndShow();
    ASSERT_EQ(Grid->IndicatorOffset(), 1);
    // With three parts the last record sits on row Top + 2, while a grid without data ends at row
    // Top, so the marked row no longer exists once the data goes.
    Parts->Last();
    if (C.Insert)
      Parts->Append();
    else
      Parts->Edit();
    // Painted before the data goes, so that the grid has already drawn the row in its edit or
    // insert state.
    Grid->Repaint();
    Application->ProcessMessages();
    C.TakeAway();
    EXPECT_FALSE(Grid->DataLink()->Active());
    Grid->Repaint();
    Application->ProcessMessages();
    // Dropping the source leaves the dataset itself open and still editing, so the edit is
    // cancelled here; a closed dataset has nothing to cancel.
    if (Parts->State() != dsInactive)
      Parts->Cancel();
    C.GiveBack();
    Application->ProcessMessages();
    // Three records again: the appended one was never posted.
    EXPECT_EQ(Grid->RowCount(), Grid->TopDataOffset() + 3);
    Parts->Last();
    Parts->Edit();
    Grid->Repaint();
    Application->ProcessMessages();
    Parts->Cancel();
    // The next round loads its own form, and the cleared pointer keeps the deleted one from being
    // used after the last.
    delete Form;
    Form = nullptr;
  }
}

} // namespace
