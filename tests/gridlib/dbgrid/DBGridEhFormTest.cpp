// DBGridEhFormTest.cpp: a TDBGridEh read from a list form's description over
// a query of the test server, as the client's forms use it: row selection,
// no indicator, the handlers bound by name, the row detail child, the older
// property names, the option couplings, and the text written back.
#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/tools/DBLookupGridsEh.h"

#include "tests/gridlib/dbgrid/DBGridTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

using namespace dbgrid_test;

namespace {

// Drives the grid in two ways: by parsing form descriptions into live components, and by calling
// setters on grids made without an owner or a form. The description tests take the text from
// ItemsForm, splice extra lines into it, read it, check the resulting objects, then write the form
// back and compare texts. Form and Grid belong to the fixture and are shared with its helpers, so
// a test that reads a second form first deletes the old one and clears Form. Two form subclasses
// supply handlers generated from the events' own signatures, and they have to be registered before
// a text that names them is read.
class DBGridEhFormTest : public DBGridFormTest {};

TEST_F(DBGridEhFormTest, ListFormReadsOverTheQueryAndWritesBackTheSameText)
{
  // Kept whole, because the grid's part of this same text is what the written form is compared
  // with at the end.
  const std::string Text = ItemsForm();
  ReadForm(Text);
  EXPECT_TRUE(Grid->Options().Contains(dgRowSelect));
  EXPECT_FALSE(Grid->Options().Contains(dgEditing));
  EXPECT_TRUE(Grid->IndicatorOptions().Contains(gioShowRowIndicatorEh) == false);
  EXPECT_TRUE(Grid->RowSizingAllowed());
  ASSERT_EQ(Grid->Columns()->Count(), 4);
  EXPECT_EQ(Grid->Columns()->State(), csCustomized);
  TColumnEh* Name = Grid->Columns()->Columns(0);
  EXPECT_EQ(Name->FieldName(), QStringLiteral("s_name"));
  EXPECT_EQ(Name->Title()->Caption(), QStringLiteral("Наименование"));
  EXPECT_EQ(Name->Title()->Alignment(), taCenter);
  EXPECT_EQ(Name->Width(), 180);
  EXPECT_FALSE(Grid->Columns()->Columns(2)->Visible());
  ASSERT_EQ(Name->CellButtons()->Count(), 1);
  // An event converts to true once a handler is attached, so this shows that the name in the text
  // was resolved to a method.
  EXPECT_TRUE(bool(Name->CellButtons()->Items(0)->OnClick)) << "bound by name to the form's handler";
  EXPECT_TRUE(bool(Grid->OnGetCellParams));
  EXPECT_TRUE(bool(Grid->OnTitleClick));
  EXPECT_TRUE(bool(Grid->OnDblClick));
  // Asserted rather than expected, since the lines after it dereference the child.
  ASSERT_NE(Grid->RowDetailData(), nullptr);
  EXPECT_EQ(Grid->RowDetailData()->Owner(), Grid) << "the stored child is the grid's own control";
  EXPECT_EQ(Grid->RowDetailData()->Parent(), Grid);
  EXPECT_FALSE(Grid->RowDetailData()->Visible());
  // A reader that made a new component for the child, instead of filling the one the grid already
  // has, would leave it findable here.
  EXPECT_EQ(Form->FindComponent(QStringLiteral("RowDetailData")), nullptr) << "no second control on the form";

  // The checks above need no data. The counts below do: the row count depends on the records of
  // the query, and the first column's field exists once the query has fields.
  OpenAndShow();
  EXPECT_EQ(Grid->IndicatorOffset(), 0);
  EXPECT_EQ(Grid->FixedColCount(), 0);
  EXPECT_EQ(Grid->ColCount(), 4);
  EXPECT_EQ(Grid->ColWidths(0), 181) << "the width and the column line";
  EXPECT_EQ(Grid->ColWidths(2), 0) << "a hidden column takes no room";
  EXPECT_EQ(Grid->FixedRowCount(), 1);
  EXPECT_EQ(Grid->RowCount(), 1 + 3) << "a title row and one row a record";
  EXPECT_EQ(Grid->Columns()->Columns(0)->Field(), Parts->FieldByName(QStringLiteral("s_name")));

  // The comparison is limited to the grid's part on both sides. The part is asserted to be
  // non-empty first, because two empty strings would compare equal and the test would pass without
  // having checked anything.
  const std::string Grid1 = GridPart(Text);
  ASSERT_FALSE(Grid1.empty());
  EXPECT_EQ(GridPart(WriteComponentToText(Form).toStdString()), Grid1);
}

// A form whose handlers take whatever their events pass.
class TEventsForm : public TItemsForm {
  VELMORA_CLASS(TEventsForm)
public:
  using TItemsForm::TItemsForm;
  // One body serves handlers of any signature: the arguments are taken and ignored, and R() is a
  // valid expression for void as well, so the return compiles with or without a result. An event
  // that returns bool would get false.
  template <class R, class... A>
  R Any(A...)
  {
    ++Calls;
    return R();
  }
  // One counter for all instantiations of Any, so it tells how many handlers ran but not which.
  int Calls = 0;
};

// Declared without a definition, so an event whose type is not a std::function stops the build
// instead of being registered with a wrong signature.
template <class F>
struct THandlerOf;
// Splits the event's type into its result and arguments and names the matching instantiation of
// Any. For std::function<void(TObject*)> the result is &TEventsForm::Any<void, TObject*>. Passing
// the arguments explicitly keeps reference parameters as references, so the handler's type fits
// the event exactly.
template <class R, class... A>
struct THandlerOf<std::function<R(A...)>> {
  static constexpr auto Method = &TEventsForm::Any<R, A...>;
};

// Every event of the columns and of the grid's panels, selection, record
// moving and group footers, bound by name, and the row-panel places of a
// column: read and written back as they were.
TEST_F(DBGridEhFormTest, EveryColumnAndPanelEventLoadsAndWritesBack)
{
  using G = TCustomDBGridEh;
  using C = TColumnEh;
  // Has to run before the description is read, since the text names both the class and these
  // handlers. FooterAggregate, FooterFinalize and FooterText take their signatures from the
  // column's events, but the text attaches them to the grid's events of the same names too, so one
  // handler serves both owners.
  RegisterClassInfo<TEventsForm, TItemsForm>("TEventsForm")
    .Handler("AdvDraw", THandlerOf<decltype(C::OnAdvDrawDataCell)>::Method)
    .Handler("CheckRequired", THandlerOf<decltype(C::OnCheckDrawRequiredState)>::Method)
    .Handler("FooterAggregate", THandlerOf<decltype(C::OnDataGroupFooterAggregateValue)>::Method)
    .Handler("FooterFinalize", THandlerOf<decltype(C::OnDataGroupFooterFinalizeValue)>::Method)
    .Handler("FooterText", THandlerOf<decltype(C::OnDataGroupFooterToDisplayText)>::Method)
    .Handler("DataHint", THandlerOf<decltype(C::OnDataHintShow)>::Method)
    .Handler("GroupKey", THandlerOf<decltype(C::OnGroupGetKeyValue)>::Method)
    .Handler("GroupKeyText", THandlerOf<decltype(C::OnGroupGetKeyValueAsText)>::Method)
    .Handler("HintPause", THandlerOf<decltype(C::OnHintShowPause)>::Method)
    .Handler("TitleMenu", THandlerOf<decltype(G::OnBuildIndicatorTitleMenu)>::Method)
    .Handler("HaveDetail", THandlerOf<decltype(G::OnCheckRowHaveDetailPanel)>::Method)
    .Handler("RowHeight", THandlerOf<decltype(G::OnGetRowHeight)>::Method)
    .Handler("IndicatorDown", THandlerOf<decltype(G::OnIndicatorTitleMouseDown)>::Method)
    .Handler("MoveRecords", THandlerOf<decltype(G::OnMoveRecords)>::Method)
    .Handler("DetailHide", THandlerOf<decltype(G::OnRowDetailPanelHide)>::Method)
    .Handler("DetailShow", THandlerOf<decltype(G::OnRowDetailPanelShow)>::Method)
    .Handler("SelectionChanged", THandlerOf<decltype(G::OnSelectionChanged)>::Method);

  // The indent matters: four spaces make these the grid's own properties, while the eight-space
  // lines spliced in below belong to one item of its columns.
  std::string Text = ItemsForm(
      "    OnBuildIndicatorTitleMenu = TitleMenu\n"
      "    OnCheckRowHaveDetailPanel = HaveDetail\n"
      "    OnDataGroupFooterAggregateValue = FooterAggregate\n"
      "    OnDataGroupFooterFinalizeValue = FooterFinalize\n"
      "    OnDataGroupFooterToDisplayText = FooterText\n"
      "    OnGetRowHeight = RowHeight\n"
      "    OnIndicatorTitleMouseDown = IndicatorDown\n"
      "    OnMoveRecords = MoveRecords\n"
      "    OnRowDetailPanelHide = DetailHide\n"
      "    OnRowDetailPanelShow = DetailShow\n"
      "    OnSelectionChanged = SelectionChanged\n");
  const std::string QtyColumn = "        FieldName = 'n_qty'\n        Title.Caption = 'Количество'\n        Width = 90\n";
  // The column is found by its exact text. The assertion below guards the replace, which would
  // throw on npos if the shared description changed its wording.
  const std::size_t At = Text.find(QtyColumn);
  ASSERT_NE(At, std::string::npos);
  // Puts the found text back with the new lines after it, which amounts to an insertion. The
  // written form is compared with this text as it stands, so the lines have to be in the order in
  // which the writer puts them out.
  Text.replace(At, QtyColumn.size(),
               QtyColumn +
                   "        OnAdvDrawDataCell = AdvDraw\n"
                   "        OnCheckDrawRequiredState = CheckRequired\n"
                   "        OnDataGroupFooterAggregateValue = FooterAggregate\n"
                   "        OnDataGroupFooterFinalizeValue = FooterFinalize\n"
                   "        OnDataGroupFooterToDisplayText = FooterText\n"
                   "        OnDataHintShow = DataHint\n"
                   "        OnGroupGetKeyValue = GroupKey\n"
                   "        OnGroupGetKeyValueAsText = GroupKeyText\n"
                   "        OnHintShowPause = HintPause\n"
                   "        InRowLinePos = 1\n"
                   "        InRowLineHeight = 2\n");
  // 10 is the length of "TItemsForm". The first occurrence is the class of the form itself, and
  // the new name has to match the registered one.
  Text.replace(Text.find("TItemsForm"), 10, "TEventsForm");

  Db = OpenTestConnection();
  // The root object is created here because it has to be of the class that owns the handlers.
  // Events and Form point to the same object: Form is the fixture's pointer, and Events gives
  // access to Calls.
  auto* Events = new TEventsForm(Application, 0);
  Form = Events;
  ReadComponentFromText(QString::fromStdString(Text), Form);
  Grid = Find<TDBGridEh>(Form, "DBGridEh1");
  TColumnEh* Qty = Grid->Columns()->Columns(1);
  EXPECT_EQ(Qty->InRowLinePos(), 1);
  EXPECT_EQ(Qty->InRowLineHeight(), 2);
  // The column's events come first, then the grid's. The three group footer names appear twice
  // because the column and the grid have an event of that name each.
  for (bool Bound : {bool(Qty->OnAdvDrawDataCell), bool(Qty->OnCheckDrawRequiredState),
                     bool(Qty->OnDataGroupFooterAggregateValue), bool(Qty->OnDataGroupFooterFinalizeValue),
                     bool(Qty->OnDataGroupFooterToDisplayText), bool(Qty->OnDataHintShow),
                     bool(Qty->OnGroupGetKeyValue), bool(Qty->OnGroupGetKeyValueAsText), bool(Qty->OnHintShowPause),
                     bool(Grid->OnBuildIndicatorTitleMenu), bool(Grid->OnCheckRowHaveDetailPanel),
                     bool(Grid->OnDataGroupFooterAggregateValue), bool(Grid->OnDataGroupFooterFinalizeValue),
                     bool(Grid->OnDataGroupFooterToDisplayText), bool(Grid->OnGetRowHeight),
                     bool(Grid->OnIndicatorTitleMouseDown), bool(Grid->OnMoveRecords),
                     bool(Grid->OnRowDetailPanelHide), bool(Grid->OnRowDetailPanelShow),
                     bool(Grid->OnSelectionChanged)})
    EXPECT_TRUE(Bound);
  // Raises the event directly. A count of exactly 1 also shows that reading the description ran
  // none of the bound handlers.
  Grid->OnSelectionChanged(Grid);
  EXPECT_EQ(Events->Calls, 1) << "the form's handler runs";
  const std::string Grid1 = GridPart(Text);
  ASSERT_FALSE(Grid1.empty());
  EXPECT_EQ(GridPart(WriteComponentToText(Form).toStdString()), Grid1);
}

// Descriptions written by older versions keep the title and footer settings
// under names of their own: they load, and saving writes the new names only.
TEST_F(DBGridEhFormTest, OlderPropertyNamesLoadAndAreNotWrittenAgain)
{
  // One spelling of the old footer colour and the value it has to be read as.
  struct Case {
    const char* FooterColor;
    TColor Expected;
  };
  // The three spellings a description may hold: a named colour, a plain decimal number, and a
  // system colour by name.
  const Case Cases[] = {{"clYellow", clYellow}, {"65535", TColor(65535)}, {"clBtnFace", clBtnFace}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.FooterColor);
    // Old names map to new places: TitleHeight to TitleParams.RowHeight, TitleLines to
    // TitleParams.RowLines, UseMultiTitle to TitleParams.MultiTitle. The numbers all differ, so a
    // value that landed in the wrong property would show.
    ReadForm(ItemsForm(std::string("    DynProps = <>\n    FooterColor = ") + C.FooterColor +
                       "\n    TitleHeight = 4\n    TitleLines = 2\n    VTitleMargin = 6\n    UseMultiTitle = True\n"));
    EXPECT_EQ(Grid->FooterParams()->Color(), C.Expected);
    EXPECT_EQ(Grid->TitleParams()->RowHeight(), 4);
    EXPECT_EQ(Grid->TitleParams()->RowLines(), 2);
    EXPECT_EQ(Grid->TitleParams()->VTitleMargin(), 6);
    EXPECT_TRUE(Grid->TitleParams()->MultiTitle());
    const String Written = WriteComponentToText(Form);
    // The pattern includes the four-space indent and the " =". Without the indent, the new name
    // TitleParams.VTitleMargin would match the search for the old VTitleMargin, since it ends in
    // the same word.
    for (const char* Old : {"FooterColor", "TitleHeight", "TitleLines", "VTitleMargin", "UseMultiTitle"})
      EXPECT_FALSE(Written.contains(QStringLiteral("    %1 =").arg(QLatin1String(Old)))) << Old;
    EXPECT_TRUE(Written.contains(QStringLiteral("TitleParams.RowLines = 2")));
    // The value is left out of the search, because it differs from case to case.
    EXPECT_TRUE(Written.contains(QStringLiteral("FooterParams.Color = ")));
    // The next pass reads a new form, so this one is freed first and the fixture's pointer
    // cleared. Grid pointed into the freed form and must not be used until ReadForm has set it
    // again.
    delete Form;
    Form = nullptr;
  }
}

TEST_F(DBGridEhFormTest, UnknownFooterColourNameIsAReadError)
{
  // The error has to leave ReadForm as an exception. An unknown name is not replaced quietly by
  // some default colour.
  EXPECT_THROW(ReadForm(ItemsForm("    FooterColor = clNoSuchColour\n")), EReadError);
}

// Options, OptionsEh and IndicatorOptions keep their couplings.
TEST_F(DBGridEhFormTest, OptionCouplings)
{
  // This local hides the fixture's Grid. It has no owner to free it, so Owned takes it over on the
  // next line and the plain pointer stays for the calls.
  auto* Grid = new TDBGridEh(nullptr);
  std::unique_ptr<TDBGridEh> Owned(Grid);

  // The plus adds to the options a new grid starts with, and dgEditing is among them: the next
  // check finds it though it was not set here.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect, dgAlwaysShowEditor});
  EXPECT_TRUE(Grid->Options().Contains(dgEditing)) << "kept for when row selection ends";
  EXPECT_TRUE(Grid->Options().Contains(dgAlwaysShowEditor));
  // The qualified call reads the base grid's own option set, which the data grid's Options hides
  // by its name. The dg set keeps what was asked for and the go set what is in effect: with row
  // selection on, dgEditing stays while goEditingEh is off.
  EXPECT_TRUE(Grid->TCustomGridEh::Options().Contains(goRowSelectEh));
  EXPECT_FALSE(Grid->TCustomGridEh::Options().Contains(goEditingEh)) << "row selection edits nothing";
  EXPECT_FALSE(Grid->TCustomGridEh::Options().Contains(goAlwaysShowEditorEh));
  EXPECT_FALSE(Grid->CanEditShow());

  // dgColumnResize stands for a pair, dghColumnResize and dghColumnMove, and reads as set while
  // both are. Taking out the move half turns it off, yet the base grid goes on sizing columns.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghColumnMove});
  EXPECT_FALSE(Grid->Options().Contains(dgColumnResize)) << "sizing without moving is not the pair";
  EXPECT_TRUE(Grid->TCustomGridEh::Options().Contains(goColSizingEh));
  EXPECT_FALSE(Grid->TCustomGridEh::Options().Contains(goColMovingEh));
  // Written through the older option, the pair moves together: switching it on restores the
  // missing move half, and switching it off clears both.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgColumnResize});
  EXPECT_TRUE(Grid->OptionsEh().Contains(dghColumnResize));
  EXPECT_TRUE(Grid->OptionsEh().Contains(dghColumnMove)) << "switching it on sets both";
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgColumnResize});
  EXPECT_FALSE(Grid->OptionsEh().Contains(dghColumnResize));
  EXPECT_FALSE(Grid->OptionsEh().Contains(dghColumnMove));

  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgIndicator});
  EXPECT_FALSE(Grid->IndicatorOptions().Contains(gioShowRowIndicatorEh));
  // Replaces the whole set, not just the two named options. The coupling works back from here:
  // dgIndicator, cleared above, is set again, and the record number option appears in OptionsEh.
  Grid->SetIndicatorOptions({gioShowRowIndicatorEh, gioShowRecNoEh});
  EXPECT_TRUE(Grid->Options().Contains(dgIndicator));
  EXPECT_TRUE(Grid->OptionsEh().Contains(dghShowRecNo));
  // The same record number setting seen from its other side: clearing it in OptionsEh removes it
  // from IndicatorOptions.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghShowRecNo});
  EXPECT_FALSE(Grid->IndicatorOptions().Contains(gioShowRecNoEh));

  // One option drives two places, the style of the empty space in GridLineParams and the base
  // grid's own line option. If either lagged behind, the two would disagree about extending the
  // lines.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghExtendVertLines});
  EXPECT_EQ(Grid->GridLineParams()->VertEmptySpaceStyle(), dessNonEh);
  EXPECT_FALSE(Grid->TCustomGridEh::Options().Contains(goExtendVertLinesEh));
}

// A grid made and freed without a window or data frees what it owns; the
// shared objects stay for the next grid.
TEST_F(DBGridEhFormTest, GridWithoutWindowOrDataIsFreedCleanly)
{
  // The second pass is the real check on shared objects: had the first grid's destructor released
  // them, the next grid would meet them already freed.
  for (int I = 0; I < 2; ++I) {
    auto Grid = std::make_unique<TDBGridEh>(nullptr);
    Grid->Columns()->Add()->SetFieldName(QStringLiteral("a"));
    // Puts the column into the grid's list of sorted columns, so the grid is destroyed with a
    // non-empty list that refers to its own columns.
    Grid->Columns()->Columns(0)->Title()->SetSortMarker(smDownEh);
    EXPECT_EQ(Grid->SortMarkedColumns().size(), 1u);
    // None of the calls above may create a window as a side effect, otherwise this would no longer
    // test a grid without one.
    EXPECT_FALSE(Grid->HandleAllocated());
  }
}

// Widths scale as a running sum: rounding errors do not add up.
TEST_F(DBGridEhFormTest, ChangeScaleScalesTheRunningSumOfWidths)
{
  // The starting widths, the multiplier M and divisor D given to ChangeScale, and the widths that
  // must come out.
  struct Case {
    std::vector<Integer> Widths;
    Integer M, D;
    std::vector<Integer> Expected;
  };
  // Each edge is scaled and rounded, and a width is the distance between two edges. For 11, 11 at
  // 3/2 the sums 11 and 22 become 16.5, rounded to 17, and 33, so the widths are 17 and 16. Scaled
  // one by one they would be 17 and 17, a pixel too wide. For 7, 7, 7 at 1/2 the edges 3.5, 7 and
  // 10.5 become 4, 7 and 11, giving 4, 3, 4.
  const Case Cases[] = {
    {{10, 10, 10}, 3, 2, {15, 15, 15}},
    {{11, 11}, 3, 2, {17, 16}},
    {{7, 7, 7}, 1, 2, {4, 3, 4}},
  };
  for (const Case& C : Cases) {
    auto Grid = std::make_unique<TDBGridEh>(nullptr);
    for (Integer W : C.Widths)
      Grid->Columns()->Add()->SetWidth(W);
    Grid->ChangeScale(C.M, C.D);
    std::vector<Integer> Got;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I)
      Got.push_back(Grid->Columns()->Columns(I)->Width());
    EXPECT_EQ(Got, C.Expected);
  }
}

// Multi-column sort markers keep their indexes in order.
TEST_F(DBGridEhFormTest, SortMarkersNumberTheColumnsInOrder)
{
  auto Grid = std::make_unique<TDBGridEh>(nullptr);
  for (const char* N : {"a", "b", "c"})
    Grid->Columns()->Add()->SetFieldName(QString::fromLatin1(N));
  // Looks the column up again at each call, so it reports the index as it is at that moment and
  // not as it was when the lambda was made.
  const auto Index = [&](Integer I) { return Grid->Columns()->Columns(I)->Title()->SortIndex(); };
  const auto Title = [&](Integer I) { return Grid->Columns()->Columns(I)->Title(); };

  // Needed before the loop: without this option a new marker clears the others, and the three
  // columns could not be marked together.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghMultiSortMarking});
  for (Integer I = 0; I < 3; ++I)
    Title(I)->SetSortMarker(smDownEh);
  EXPECT_EQ((std::vector<Integer>{Index(0), Index(1), Index(2)}), (std::vector<Integer>{1, 2, 3}));
  // Removing a marker from the middle sets its own index to 0 and closes the gap: the column that
  // was third becomes second.
  Title(1)->SetSortMarker(smNoneEh);
  EXPECT_EQ((std::vector<Integer>{Index(0), Index(1), Index(2)}), (std::vector<Integer>{1, 0, 2}));
  // Column 2 holds index 2 and asks for 1, which column 0 has, so column 0 gets 2 in exchange. The
  // list of marked columns follows the indexes, not the column positions, which is why column 2 is
  // now at its front.
  Title(2)->SetSortIndex(1);
  EXPECT_EQ((std::vector<Integer>{Index(0), Index(2)}), (std::vector<Integer>{2, 1})) << "swapped";
  EXPECT_EQ(Grid->SortMarkedColumns().front(), Grid->Columns()->Columns(2));
  Title(2)->SetSortIndex(5);
  EXPECT_EQ(Index(2), 1) << "no title holds 5: nothing changes";

  // Turning the option off cuts the list to one entry at once, without waiting for the next marker
  // to be set.
  Grid->SetOptionsEh(Grid->OptionsEh() - TDBGridEhOptions{dghMultiSortMarking});
  EXPECT_EQ(Grid->SortMarkedColumns().size(), 1u) << "only the first marker stays";
  Title(0)->SetSortMarker(smUpEh);
  EXPECT_EQ(Title(2)->SortMarker(), smNoneEh) << "a single sort clears the others";
  EXPECT_EQ(Index(0), 1);

  // A click cycle without keeping others: none, down, up, down.
  Title(1)->SetNextSortMarkerValue(false);
  // The column had no marker, so the first step gives down. Passing false means the other columns'
  // markers are not kept.
  EXPECT_EQ(Title(1)->SortMarker(), smDownEh);
  Title(1)->SetNextSortMarkerValue(false);
  EXPECT_EQ(Title(1)->SortMarker(), smUpEh);
  // From up the cycle goes back to down and does not pass through none, so the column stays
  // sorted.
  Title(1)->SetNextSortMarkerValue(false);
  EXPECT_EQ(Title(1)->SortMarker(), smDownEh);
  // Column 0 held the up marker set before the cycle. The step on column 1 took it away.
  EXPECT_EQ(Title(0)->SortMarker(), smNoneEh);
}

TEST_F(DBGridEhFormTest, ColumnWidthLimits)
{
  auto Grid = std::make_unique<TDBGridEh>(nullptr);
  TColumnEh* C = Grid->Columns()->Add();
  // The limit is set before the width, as it is the assignment of 150 that has to be cut to 100.
  // The lower limit works the same way below: 10 is raised to 30.
  C->SetMaxWidth(100);
  C->SetWidth(150);
  EXPECT_EQ(C->Width(), 100);
  C->SetMinWidth(30);
  C->SetWidth(10);
  EXPECT_EQ(C->Width(), 30);
  TColumnEh* D = Grid->Columns()->Add();
  // -1 is a marker for no width of its own and not a size to be clamped. The check looks at the
  // assigned flag because Width would still give some number.
  D->SetWidth(-1);
  EXPECT_FALSE(D->AssignedValues().Contains(cvWidth)) << "-1 leaves the width unassigned";
}

// ---------------------------------------------------------------------------
// Every published event of the grid and of its columns bound by name.

// A form whose handlers of any signature count their calls.
class TRecordingForm : public TItemsForm {
  VELMORA_CLASS(TRecordingForm)
public:
  using TItemsForm::TItemsForm;
  // Instantiated once for each event signature. The arguments are ignored, reference parameters
  // included, so a handler bound this way leaves the caller's variables as they were. A result,
  // where there is one, is value-initialised.
  template <class R, class... A>
  R Record(A...)
  {
    ++Calls;
    if constexpr (!std::is_void_v<R>)
      return R();
  }
  // Counts calls of all recorders together. Tests take a reading first and compare the difference.
  int Calls = 0;
};

// The handler "H" + Prefix + the event's name, of the event's own signature.
template <class R, class... A, class Owner>
void AddRecorder(TClassBuilder<TRecordingForm>& B, std::map<std::string, std::string>& Names, const std::string& Prefix,
                 const char* Event, std::function<R(A...)> Owner::*)
{
  // Handler is given a bare character pointer, so the strings are kept for the life of the
  // program. Each sits in its own allocation because the vector moves its elements as it grows,
  // and a short string held directly in it would move its characters along. Being in a template,
  // the vector exists once per signature and owner.
  static std::vector<std::unique_ptr<std::string>> Kept;
  // With the prefix "Col" and the event OnNotInList the name is HColOnNotInList; the grid's
  // OnClick has an empty prefix and gives HOnClick. The prefix keeps apart events that grid and
  // column both have, such as OnHintShowPause.
  Kept.push_back(std::make_unique<std::string>("H" + Prefix + Event));
  // R and A are deduced from the unnamed last parameter, which serves for nothing else. Its value
  // is not read, and that is what lets AddRecorderOf pass a null member pointer.
  B.Handler(Kept.back()->c_str(), &TRecordingForm::Record<R, A...>);
  Names[Event] = *Kept.back();
}

// The same for an event kept by another object of the owner, by its type.
template <class F>
void AddRecorderOf(TClassBuilder<TRecordingForm>& B, std::map<std::string, std::string>& Names,
                   const std::string& Prefix, const char* Event)
{
  // The form has no such member. The cast only builds a type from which AddRecorder can deduce the
  // signature, and the null pointer is not dereferenced. F has to be a std::function type, or the
  // deduction fails.
  AddRecorder(B, Names, Prefix, Event, static_cast<F TRecordingForm::*>(nullptr));
}

// Event name to handler name, one map for each level of the description that events are written
// at. The maps serve twice: to generate the text and to check that no registered event was left
// out.
struct TEventNames {
  std::map<std::string, std::string> Grid;
  std::map<std::string, std::string> Column;
  std::map<std::string, std::string> Button;
};

// Registers the recording form and its handlers on the first call and returns the same names
// afterwards.
const TEventNames& RegisterEventsForm()
{
  // A filled Grid map marks the registration as done, so a repeated run in the same process does
  // not register the class a second time.
  static TEventNames Names;
  if (!Names.Grid.empty())
    return Names;
  auto B = RegisterClassInfo<TRecordingForm, TItemsForm>("TRecordingForm");
  using G = TCustomDBGridEh;
// Takes the event's text name and its member from one token, so the two cannot drift apart, and
// the signature follows from the member's type. It relies on the local names B and Names.
#define VELMORA_GRID_EVENT(Owner, Name) AddRecorder(B, Names.Grid, "", #Name, &Owner::Name)
  VELMORA_GRID_EVENT(TControl, OnClick);
  VELMORA_GRID_EVENT(TControl, OnDblClick);
  VELMORA_GRID_EVENT(TControl, OnMouseDown);
  VELMORA_GRID_EVENT(TControl, OnMouseMove);
  VELMORA_GRID_EVENT(TControl, OnMouseUp);
  VELMORA_GRID_EVENT(TControl, OnMouseEnter);
  VELMORA_GRID_EVENT(TControl, OnMouseLeave);
  VELMORA_GRID_EVENT(TControl, OnMouseWheel);
  VELMORA_GRID_EVENT(TControl, OnMouseWheelDown);
  VELMORA_GRID_EVENT(TControl, OnMouseWheelUp);
  VELMORA_GRID_EVENT(TControl, OnResize);
  VELMORA_GRID_EVENT(TControl, OnDragDrop);
  VELMORA_GRID_EVENT(TControl, OnDragOver);
  VELMORA_GRID_EVENT(TControl, OnEndDock);
  VELMORA_GRID_EVENT(TControl, OnEndDrag);
  VELMORA_GRID_EVENT(TControl, OnGesture);
  VELMORA_GRID_EVENT(TControl, OnStartDock);
  VELMORA_GRID_EVENT(TControl, OnStartDrag);
  VELMORA_GRID_EVENT(TWinControl, OnEnter);
  VELMORA_GRID_EVENT(TWinControl, OnExit);
  VELMORA_GRID_EVENT(TWinControl, OnKeyDown);
  VELMORA_GRID_EVENT(TWinControl, OnKeyPress);
  VELMORA_GRID_EVENT(TWinControl, OnKeyUp);
  VELMORA_GRID_EVENT(TCustomDBAxisGridEh, OnEditButtonClick);
  VELMORA_GRID_EVENT(G, OnActiveGroupingStructChanged);
  VELMORA_GRID_EVENT(G, OnAdvDrawDataCell);
  VELMORA_GRID_EVENT(G, OnApplyFilter);
  VELMORA_GRID_EVENT(G, OnBuildIndicatorTitleMenu);
  VELMORA_GRID_EVENT(G, OnCellClick);
  VELMORA_GRID_EVENT(G, OnCellMouseClick);
  VELMORA_GRID_EVENT(G, OnCheckButton);
  VELMORA_GRID_EVENT(G, OnCheckRowHaveDetailPanel);
  VELMORA_GRID_EVENT(G, OnColEnter);
  VELMORA_GRID_EVENT(G, OnColExit);
  VELMORA_GRID_EVENT(G, OnColumnMoved);
  VELMORA_GRID_EVENT(G, OnColWidthsChanged);
  VELMORA_GRID_EVENT(G, OnContextPopup);
  VELMORA_GRID_EVENT(G, OnDataGroupFooterAggregateValue);
  VELMORA_GRID_EVENT(G, OnDataGroupFooterFinalizeValue);
  VELMORA_GRID_EVENT(G, OnDataGroupFooterToDisplayText);
  VELMORA_GRID_EVENT(G, OnDataGroupGetFooterParams);
  VELMORA_GRID_EVENT(G, OnDataGroupGetRowParams);
  VELMORA_GRID_EVENT(G, OnDataGroupGetRowText);
  VELMORA_GRID_EVENT(G, OnDataHintShow);
  VELMORA_GRID_EVENT(G, OnDrawColumnCell);
  VELMORA_GRID_EVENT(G, OnDrawDataCell);
  VELMORA_GRID_EVENT(G, OnDrawFooterCell);
  VELMORA_GRID_EVENT(G, OnDrawTitleCell);
  VELMORA_GRID_EVENT(G, OnFillSTFilterListValues);
  VELMORA_GRID_EVENT(G, OnGetBtnParams);
  VELMORA_GRID_EVENT(G, OnGetCellParams);
  VELMORA_GRID_EVENT(G, OnGetFooterParams);
  VELMORA_GRID_EVENT(G, OnGetRowHeight);
  VELMORA_GRID_EVENT(G, OnGetTitleParams);
  VELMORA_GRID_EVENT(G, OnHintShowPause);
  VELMORA_GRID_EVENT(G, OnIndicatorTitleMouseDown);
  VELMORA_GRID_EVENT(G, OnMoveRecords);
  VELMORA_GRID_EVENT(G, OnNavigatorPanelButtonClick);
  VELMORA_GRID_EVENT(G, OnRowDetailPanelHide);
  VELMORA_GRID_EVENT(G, OnRowDetailPanelShow);
  VELMORA_GRID_EVENT(G, OnSelectedRowsItemChanged);
  VELMORA_GRID_EVENT(G, OnSelectionChanged);
  VELMORA_GRID_EVENT(G, OnSortMarkingChanged);
  VELMORA_GRID_EVENT(G, OnSumListAfterRecalcAll);
  VELMORA_GRID_EVENT(G, OnSumListRecalcAll);
  VELMORA_GRID_EVENT(G, OnTitleBtnClick);
  VELMORA_GRID_EVENT(G, OnTitleClick);
  VELMORA_GRID_EVENT(G, OnTopLeftChanged);
#undef VELMORA_GRID_EVENT
// Same scheme with the column's map and prefix. Some names, OnAdvDrawDataCell among them, occur in
// the grid's list too and would otherwise register the same handler name twice.
#define VELMORA_COLUMN_EVENT(Owner, Name) AddRecorder(B, Names.Column, "Col", #Name, &Owner::Name)
  VELMORA_COLUMN_EVENT(TAxisBarEh, OnCellDataLinkClick);
  VELMORA_COLUMN_EVENT(TAxisBarEh, OnCloseDropDownForm);
  VELMORA_COLUMN_EVENT(TAxisBarEh, OnNotInList);
  VELMORA_COLUMN_EVENT(TAxisBarEh, OnOpenDropDownForm);
  VELMORA_COLUMN_EVENT(TAxisBarEh, OnUpdateData);
  VELMORA_COLUMN_EVENT(TColumnEh, OnAdvDrawDataCell);
  VELMORA_COLUMN_EVENT(TColumnEh, OnCheckDrawRequiredState);
  VELMORA_COLUMN_EVENT(TColumnEh, OnDataGroupFooterAggregateValue);
  VELMORA_COLUMN_EVENT(TColumnEh, OnDataGroupFooterFinalizeValue);
  VELMORA_COLUMN_EVENT(TColumnEh, OnDataGroupFooterToDisplayText);
  VELMORA_COLUMN_EVENT(TColumnEh, OnDataHintShow);
  VELMORA_COLUMN_EVENT(TColumnEh, OnDropDownBoxApplyTextFilter);
  VELMORA_COLUMN_EVENT(TColumnEh, OnFillSTFilterListValues);
  VELMORA_COLUMN_EVENT(TColumnEh, OnGetCellParams);
  VELMORA_COLUMN_EVENT(TColumnEh, OnGetHideDuplicatesValue);
  VELMORA_COLUMN_EVENT(TColumnEh, OnGroupGetKeyValue);
  VELMORA_COLUMN_EVENT(TColumnEh, OnGroupGetKeyValueAsText);
  VELMORA_COLUMN_EVENT(TColumnEh, OnHintShowPause);
#undef VELMORA_COLUMN_EVENT
  // A column does not hold these as plain data members: OnEditButtonClick, for one, is read
  // through a call. There is no member to point to, so the event type is written out and must be
  // kept in step with the property by hand.
  AddRecorderOf<TButtonClickEventEh>(B, Names.Column, "Col", "OnEditButtonClick");
  AddRecorderOf<TButtonDownEventEh>(B, Names.Column, "Col", "OnEditButtonDown");
  AddRecorderOf<TDBGridEhCheckButtonEvent>(B, Names.Column, "Col", "OnDropDownBoxCheckButton");
  AddRecorderOf<TDBGridEhDrawColumnCellEvent>(B, Names.Column, "Col", "OnDropDownBoxDrawColumnCell");
  AddRecorderOf<TGetCellEhParamsEvent>(B, Names.Column, "Col", "OnDropDownBoxGetCellParams");
  AddRecorderOf<TNotifyEvent>(B, Names.Column, "Col", "OnDropDownBoxSortMarkingChanged");
  AddRecorderOf<TTitleEhBtnClickEvent>(B, Names.Column, "Col", "OnDropDownBoxTitleBtnClick");
#define VELMORA_BUTTON_EVENT(Owner, Name) AddRecorder(B, Names.Button, "Btn", #Name, &Owner::Name)
  VELMORA_BUTTON_EVENT(TCellButtonEh, OnDraw);
  VELMORA_BUTTON_EVENT(TCellButtonEh, OnGetEnabledState);
  VELMORA_BUTTON_EVENT(TCellButtonEh, OnMouseClick);
  VELMORA_BUTTON_EVENT(TCellButtonEh, OnMouseDown);
#undef VELMORA_BUTTON_EVENT
  return Names;
}

// The registered events of a class, by name.
std::vector<std::string> RegisteredEvents(TClass Class)
{
  std::vector<std::string> Result;
  // Names are collected in the order in which the class lists its properties, events only.
  for (const TPropInfo* P : Class->Properties())
    if (P->Kind == TPropKind::Event)
      Result.push_back(P->Name.toStdString());
  return Result;
}

// The lines of a text, sorted: the same settings in any order.
std::vector<std::string> SortedLines(const std::string& Text)
{
  // Empty text gives no lines. A final newline does not add an empty one: "a\nb" and "a\nb\n" both
  // give a and b.
  std::vector<std::string> Lines;
  std::size_t At = 0;
  while (At < Text.size()) {
    const std::size_t End = Text.find('\n', At);
    // Without a further newline the rest of the text is the last line, and the next statement
    // moves At to the end so that the loop stops.
    Lines.push_back(Text.substr(At, End == std::string::npos ? std::string::npos : End - At));
    At = End == std::string::npos ? Text.size() : End + 1;
  }
  // The sorting is also a precondition of std::set_difference, which the caller runs on the
  // results.
  std::sort(Lines.begin(), Lines.end());
  return Lines;
}

TEST_F(DBGridEhFormTest, EveryPublishedEventAndPropertyLoadsAndIsWrittenBack)
{
  // The drop-down box's events are kept by its inner grid: the box is the
  // tools'.
  RegisterDBLookupGridsEhClasses();
  // Must come before the text is read, since it makes TRecordingForm and its handlers known by
  // name.
  const TEventNames& Names = RegisterEventsForm();
  // A guard for later additions: an event published on the grid or its column but absent from the
  // lists in RegisterEventsForm fails here, with its class and name in the message.
  for (TClass Class : {TDBGridEh::StaticClass(), TDBGridColumnEh::StaticClass()}) {
    const auto& Bound = Class == TDBGridEh::StaticClass() ? Names.Grid : Names.Column;
    for (const std::string& Event : RegisteredEvents(Class))
      EXPECT_TRUE(Bound.count(Event)) << Class->Name.toStdString() << " " << Event << " is not set by the test";
  }
  // A column's cell buttons are the data grid's; their own events are bound.
  const auto PlainButtonEvents = RegisteredEvents(TAxisBarVisibleEditButtonEh::StaticClass());
  // Demands only the events that this button class has beyond TAxisBarVisibleEditButtonEh. Those
  // found in both classes are skipped.
  for (const std::string& Event : RegisteredEvents(TDBGridCellButtonEh::StaticClass()))
    if (std::find(PlainButtonEvents.begin(), PlainButtonEvents.end(), Event) == PlainButtonEvents.end()) {
      EXPECT_TRUE(Names.Button.count(Event)) << "TDBGridCellButtonEh " << Event << " is not set by the test";
    }
  // The opposite check to the loops above. They run over the registered events, so an event that
  // dropped out of the registration would go unnoticed there; these names are written out and must
  // be found.
  for (const char* Event : {"OnAdvDrawDataCell", "OnGetBtnParams", "OnSelectionChanged", "OnSelectedRowsItemChanged",
                            "OnCheckRowHaveDetailPanel", "OnBuildIndicatorTitleMenu", "OnContextPopup"}) {
    const auto Events = RegisteredEvents(TDBGridEh::StaticClass());
    EXPECT_NE(std::find(Events.begin(), Events.end(), Event), Events.end()) << Event;
  }

  // Grid events before the columns, the images on the form, the grid's
  // remaining published settings; column events in the first column.
  std::string GridLines = "    TitleImages = Images1\n    SelectionDrawParams.SelectionStyle = gsdsClassicEh\n"
                          "    SelectionDrawParams.DrawFocusFrame = False\n"
                          "    SelectionDrawParams.DrawFocusFrameStored = True\n"
                          "    BiDiMode = bdRightToLeft\n    ParentBiDiMode = False\n    BorderStyle = bsNone\n"
                          "    Constraints.MaxWidth = 900\n    Constraints.MinHeight = 40\n"
                          "    DragCursor = crHandPoint\n    DragKind = dkDock\n    DragMode = dmAutomatic\n"
                          "    ImeMode = imDisable\n    ImeName = 'Русская'\n"
                          "    Touch.InteractiveGestures = [igPan]\n    Touch.InteractiveGestureOptions = [igoPanInertia]\n";
  // The three events left out are already bound in the text from ItemsForm. A second line for them
  // would set the property twice, so their existing handler names are exchanged further down
  // instead.
  for (const auto& [Event, Handler] : Names.Grid)
    if (Event != "OnDblClick" && Event != "OnGetCellParams" && Event != "OnTitleClick")
      GridLines += "    " + Event + " = " + Handler + "\n";
  std::string ColumnLines = "        HideDuplicates = True\n        ImeMode = imClose\n        ImeName = 'Латинская'\n"
                            "        Title.ShowImageAndText = False\n";
  // The grid's default is True while the first column is given False. That makes an inherited
  // value distinguishable from a column's own in the checks at the end.
  GridLines += "    ColumnDefValues.Title.ShowImageAndText = True\n";
  for (const auto& [Event, Handler] : Names.Column)
    ColumnLines += "        " + Event + " = " + Handler + "\n";
  std::string Text = ItemsForm(GridLines);
  Text.replace(Text.find("TItemsForm"), 10, "TRecordingForm");
  // Swaps the handler names from ItemsForm for the recorders', so DBGridEh1DblClick becomes
  // HOnDblClick. Handler is a plain character pointer, so the comparisons go through std::string
  // to compare the characters and not the addresses.
  for (const char* Handler : {"DBGridEh1DblClick", "DBGridEh1GetCellParams", "DBGridEh1TitleClick"})
    Text.replace(Text.find(Handler), std::string(Handler).size(), Names.Grid.at(Handler == std::string("DBGridEh1DblClick")
                                                                                    ? "OnDblClick"
                                                                                    : Handler == std::string("DBGridEh1TitleClick")
                                                                                    ? "OnTitleClick"
                                                                                    : "OnGetCellParams"));
  const std::string FirstField = "        FieldName = 's_name'\n";
  // Inserted straight after the field name of the first column, so the lines become settings of
  // that item.
  Text.insert(Text.find(FirstField) + FirstField.size(), ColumnLines);
  std::string ButtonLines;
  for (const auto& [Event, Handler] : Names.Button)
    ButtonLines += "            " + Event + " = " + Handler + "\n";
  const std::string ButtonClick = "            OnClick = DBGridEh1Columns0CellButtons0Click\n";
  // Twelve spaces place these inside the cell button, next to the click handler it already has.
  Text.insert(Text.find(ButtonClick) + ButtonClick.size(), ButtonLines);
  // TitleImages refers to this component by name, so the form needs an Images1 for the reference
  // to resolve.
  Text.insert(Text.find("  object PartsSource"), "  object Images1: TImageList\n  end\n");

  Db = OpenTestConnection();
  auto* Events = new TRecordingForm(Application, 0);
  Form = Events;
  ReadComponentFromText(QString::fromStdString(Text), Form);
  Grid = Find<TDBGridEh>(Form, "DBGridEh1");
  EXPECT_EQ(Grid->BorderStyle(), TBorderStyle::bsNone);
  EXPECT_EQ(Grid->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(Grid->Constraints()->MinHeight(), 40);
  EXPECT_EQ(Grid->DragKind(), dkDock);
  EXPECT_EQ(Grid->ImeMode(), imDisable);
  EXPECT_EQ(Grid->Touch()->InteractiveGestures(), TInteractiveGestures{igPan});
  EXPECT_TRUE(bool(Grid->OnGesture) && bool(Grid->OnStartDock));
  EXPECT_EQ(Grid->Columns()->Columns(0)->ImeMode(), imClose);
  EXPECT_TRUE(bool(Grid->Columns()->Columns(0)->OnEditButtonClick()));
  EXPECT_TRUE(bool(Grid->OnAdvDrawDataCell));
  EXPECT_TRUE(bool(Grid->OnSelectedRowsItemChanged));
  EXPECT_TRUE(bool(Grid->Columns()->Columns(0)->OnGetHideDuplicatesValue));
  EXPECT_TRUE(Grid->Columns()->Columns(0)->HideDuplicates());
  ASSERT_NE(Grid->Columns()->Columns(0)->CellButtons(), nullptr);
  TDBGridCellButtonEh* Button = Grid->Columns()->Columns(0)->CellButtons()->CellButton(0);
  ASSERT_NE(dynamic_cast<TDBGridCellButtonEh*>(Button), nullptr);
  EXPECT_TRUE(bool(Button->OnMouseClick) && bool(Button->OnDraw));
  EXPECT_EQ(Grid->TitleParams()->Images(), Find<TImageList>(Form, "Images1"));
  EXPECT_EQ(Grid->SelectionDrawParams()->SelectionStyle(), gsdsClassicEh);
  EXPECT_FALSE(Grid->SelectionDrawParams()->DrawFocusFrame());
  EXPECT_TRUE(Grid->SelectionDrawParams()->DrawFocusFrameStored());

  // The bound handlers are the form's.
  const int Before = Events->Calls;
  bool Processed = false;
  TAxisColCellParamsEh* Params = nullptr;
  // The null Params is harmless here because the recorder bound to the event reads none of its
  // arguments.
  Grid->OnAdvDrawDataCell(Grid, {0, 0}, {0, 0}, Grid->Columns()->Columns(0), TRect(), Params, Processed);
  Variant Value;
  Grid->Columns()->Columns(0)->OnGetHideDuplicatesValue(Grid, Grid->Columns()->Columns(0), Value);
  EXPECT_EQ(Events->Calls - Before, 2);
  // A column's drop-down list is filtered by the form's handler instead of
  // the default; text titles follow the grid's default unless set.
  Grid->Columns()->Columns(0)->DropDownBoxApplyTextFilter(nullptr, QStringLiteral("s_name"), lsftContainsEh,
                                                          QStringLiteral("бол"));
  // The third call came from the column's drop-down filter. Its null first argument works because
  // the bound handler runs in place of the default filtering and does not look at it.
  EXPECT_EQ(Events->Calls - Before, 3);
  EXPECT_TRUE(Grid->ColumnDefValues()->Title()->ShowImageAndText());
  EXPECT_FALSE(Grid->Columns()->Columns(0)->Title()->ShowImageAndText()) << "set to False in the description";
  EXPECT_TRUE(Grid->Columns()->Columns(1)->Title()->ShowImageAndText()) << "the grid's default";

  // Written back: the same settings; the images are the title parameters'.
  const std::string Written = WriteComponentToText(Form).toStdString();
  // TitleImages is the older spelling, written back under TitleParams. 26 is the length of the
  // replaced line: four spaces, 21 characters and the newline.
  std::string Expected = Text;
  Expected.replace(Expected.find("    TitleImages = Images1\n"), 26, "    TitleParams.Images = Images1\n");
  // Compared as sorted lines, because the generated lines were spliced in by event name and not in
  // the writer's order.
  const auto Got = SortedLines(GridPart(Written));
  const auto Want = SortedLines(GridPart(Expected));
  std::vector<std::string> Extra, Missing;
  // The difference is taken in both directions so that a failure lists the very lines at fault
  // instead of two long texts. Repeated lines count: one written twice but wanted once is left
  // over in Extra.
  std::set_difference(Got.begin(), Got.end(), Want.begin(), Want.end(), std::back_inserter(Extra));
  std::set_difference(Want.begin(), Want.end(), Got.begin(), Got.end(), std::back_inserter(Missing));
  EXPECT_EQ(Extra, std::vector<std::string>()) << "written but not in the description";
  EXPECT_EQ(Missing, std::vector<std::string>()) << "in the description but not written";
  // The image list stands on the form outside the grid's part, so the comparison above does not
  // cover it.
  EXPECT_NE(Written.find("  object Images1: TImageList"), std::string::npos);
}

// Scaling a form scales the fonts set on column footers and on the
// grouping, its levels and their footers; fonts that follow the grid's stay.
TEST_F(DBGridEhFormTest, ChangeScaleScalesFooterAndGroupingFonts)
{
  auto Grid = std::make_unique<TDBGridEh>(nullptr);
  TColumnEh* Own = Grid->Columns()->Add();
  // Setting a size gives this footer a font of its own. The second column's footer is left alone
  // and serves as the counterexample.
  Own->Footer()->Font()->SetSize(10);
  TColumnEh* Plain = Grid->Columns()->Add();
  TColumnFooterEh* Second = Own->Footers()->Add();
  Second->Font()->SetSize(12);
  // Read before scaling, to be compared afterwards with the size of the footer that has no font of
  // its own.
  const Integer PlainSize = Plain->Footer()->Font()->Size();
  TDBGridEhDataGroupsEh* Groups = Grid->DataGrouping();
  // Returns an owned temporary font. It dies at the end of the statement that calls SetFont, while
  // the sizes are read much later, so SetFont has to copy it and not keep the pointer.
  const auto Sized = [](Integer Size) {
    auto F = std::make_unique<TFont>();
    F->SetSize(Size);
    return F;
  };
  Groups->SetFont(Sized(10).get());
  TGridDataGroupLevelEh* Level = Groups->GroupLevels()->Add();
  Level->SetFont(Sized(8).get());
  Level->SetParentFooters(false);
  TGridDataGroupFooterEh* LevelFooter = Level->Footers()->Add();
  LevelFooter->SetFont(Sized(14).get());
  // The test adds no items itself: the footer supplies them from the grid's columns. The assertion
  // protects the access to item 0.
  ASSERT_GT(LevelFooter->ColumnItems()->Count(), 0) << "an item a column";
  TGridDataGroupFooterColumnItemEh* Item = LevelFooter->ColumnItems()->GetItem(0);
  Item->SetFont(Sized(6).get());
  // Setting a font must have switched off following the parent. If a flag were still on, the sizes
  // below would be the parent's and the test would prove nothing about the object's own font.
  ASSERT_FALSE(Groups->ParentFont());
  ASSERT_FALSE(Level->ParentFont());
  ASSERT_FALSE(Item->ParentFont());

  // All sizes are even, so 3/2 gives whole numbers and rounding plays no part. A font reached
  // twice, once directly and once through its parent, would miss its expected value.
  Grid->ChangeScale(3, 2);
  EXPECT_EQ(Own->Footer()->Font()->Size(), 15);
  EXPECT_EQ(Second->Font()->Size(), 18);
  EXPECT_EQ(Plain->Footer()->Font()->Size(), PlainSize) << "follows the grid's footer font";
  EXPECT_EQ(Groups->Font()->Size(), 15);
  EXPECT_EQ(Level->Font()->Size(), 12);
  EXPECT_EQ(LevelFooter->Font()->Size(), 21);
  EXPECT_EQ(Item->Font()->Size(), 9);
}

// The settings the grid's menus, column moves and row check boxes follow:
// group footers that let the user choose their totals, the menu building,
// the whole right part resized, the indicator's check boxes; read from a
// description and written back as they were.
TEST_F(DBGridEhFormTest, MenuAndSizingSettingsLoadAndWriteBack)
{
  // The empty items hold the places of their columns: the item with the sum is the second and so
  // belongs to the column at index 1.
  std::string Text = ItemsForm(
      "    DataGrouping.Footers = <\n"
      "      item\n"
      "        ColumnItems = <\n"
      "          item\n"
      "          end\n"
      "          item\n"
      "            ValueType = gfvSumEh\n"
      "            RunTimeCustomizable = False\n"
      "          end\n"
      "          item\n"
      "          end\n"
      "          item\n"
      "          end>\n"
      "        RunTimeCustomizable = True\n"
      "        Visible = True\n"
      "      end>\n");
  const std::string Indicator = "    IndicatorOptions = []\n    RowSizingAllowed = True\n";
  // The searched text takes in the RowSizingAllowed line, so that the menu settings can follow it
  // and stay in the order in which the writer puts them out.
  Text.replace(Text.find(Indicator), Indicator.size(),
               "    IndicatorOptions = [gioShowRowselCheckboxesEh]\n    RowSizingAllowed = True\n"
               "    PopupMenuParams.BuildMenuOnPopup = True\n    PopupMenuParams.UseIndicatorMenu = True\n");
  ReadForm(Text);
  TGridDataGroupFooterEh* Footer = Grid->DataGrouping()->Footers()->GetFooter(0);
  EXPECT_TRUE(Footer->RunTimeCustomizable());
  EXPECT_TRUE(Footer->ColumnItem(0)->RunTimeCustomizable()) << "the footer's by default";
  EXPECT_FALSE(Footer->ColumnItem(1)->RunTimeCustomizable());
  EXPECT_EQ(Footer->ColumnItem(1)->ValueType(), gfvSumEh);
  EXPECT_TRUE(Grid->PopupMenuParams()->BuildMenuOnPopup());
  EXPECT_TRUE(Grid->PopupMenuParams()->UseIndicatorMenu());
  EXPECT_TRUE(Grid->IndicatorOptions().Contains(gioShowRowselCheckboxesEh));
  EXPECT_EQ(GridPart(WriteComponentToText(Form).toStdString()), GridPart(Text));

  // The option that sizes the whole right part, with the grid's others.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghResizeWholeRightPart});
  const std::string Written = WriteComponentToText(Form).toStdString();
  const std::size_t At = Written.find("    OptionsEh = [");
  ASSERT_NE(At, std::string::npos);
  // Cuts out the one line, its newline included, so that the option is looked for in the value of
  // OptionsEh and not anywhere in the text.
  const std::string Line = Written.substr(At, Written.find('\n', At) + 1 - At);
  EXPECT_NE(Line.find("dghResizeWholeRightPart"), std::string::npos);
  delete Form;
  Form = nullptr;
  ReadForm(Written);
  EXPECT_TRUE(Grid->OptionsEh().Contains(dghResizeWholeRightPart));
  // Writing what was just read has to reproduce the text exactly, so nothing was lost or added by
  // the round trip.
  EXPECT_EQ(WriteComponentToText(Form).toStdString(), Written);
}

// The grid lines' own colours and shown lines load from the description,
// paint with what was set, and are written back; lines left to the options
// are not written.
TEST_F(DBGridEhFormTest, GridLineColoursLoadAndWriteBack)
{
  std::string Text = ItemsForm("");
  const std::string Indicator = "    IndicatorOptions = []\n";
  // Checked first, because the replace below would throw on npos.
  ASSERT_NE(Text.find(Indicator), std::string::npos);
  Text.replace(Text.find(Indicator), Indicator.size(),
               Indicator + "    GridLineParams.ColorScheme = glcsClassicEh\n"
                           "    GridLineParams.DataHorzColor = clRed\n"
                           "    GridLineParams.DataVertColor = 32768\n"
                           "    GridLineParams.DataVertLines = False\n");
  ReadForm(Text);
  TDBGridLineParamsEh* Lines = Grid->GridLineParams();
  EXPECT_EQ(Lines->ColorScheme(), glcsClassicEh);
  EXPECT_EQ(Lines->DataHorzColor(), clRed);
  // Once a colour is set, the getter that resolves the colour must give that same colour and not
  // one from the scheme.
  EXPECT_EQ(Lines->GetDataHorzColor(), clRed);
  EXPECT_EQ(Lines->DataVertColor(), TColor(32768));
  // The flag records that the text gave a value, even one of False. The horizontal lines were not
  // mentioned, so theirs stays off, and that decides which of the two settings is written.
  EXPECT_TRUE(Lines->DataVertLinesStored());
  EXPECT_FALSE(Lines->DataVertLines());
  EXPECT_FALSE(Lines->DataHorzLinesStored());

  const std::string Written = WriteComponentToText(Form).toStdString();
  // 32768 comes back as clGreen, since the writer uses a colour's name where it has one. For this
  // reason the result is searched line by line and not compared with the source text.
  for (const char* Line : {"GridLineParams.ColorScheme = glcsClassicEh\n", "GridLineParams.DataHorzColor = clRed\n",
                           "GridLineParams.DataVertColor = clGreen\n", "GridLineParams.DataVertLines = False\n"})
    EXPECT_NE(Written.find(Line), std::string::npos) << Line;
  EXPECT_EQ(Written.find("GridLineParams.DataHorzLines"), std::string::npos);
  // The flags themselves are not put into the text. On reading, the presence of the setting's line
  // is enough to set them again.
  EXPECT_EQ(Written.find("LinesStored"), std::string::npos);
  delete Form;
  Form = nullptr;
  ReadForm(Written);
  EXPECT_EQ(Grid->GridLineParams()->DataVertColor(), clGreen);
  EXPECT_EQ(WriteComponentToText(Form).toStdString(), Written);
}

} // namespace

namespace {

// The text of the grouping's footers in a written description.
std::string FootersPart(const std::string& Text)
{
  const std::size_t From = Text.find("DataGrouping.Footers = <");
  if (From == std::string::npos)
    return std::string();
  // The collection ends at the first "end>" as deep as its own items.
  const std::size_t Line = Text.rfind('\n', From) + 1;
  // A collection ends two spaces deeper than its property line. With the property indented by 4,
  // the search is for a newline, 6 spaces and "end>", so the deeper "end>" of a nested collection
  // does not match. If no newline comes before the property, rfind gives npos, and adding 1 wraps
  // to 0, the start of the text.
  const std::string Close = "\n" + std::string(From - Line + 2, ' ') + "end>\n";
  return Text.substr(From, Text.find(Close, From) + Close.size() - From);
}

// A list form whose grid has one visible group footer of the grouping.
std::string OneFooterForm()
{
  // Nothing but Visible is set, so colour, font and function name all follow the parents, and
  // whatever else appears in the text later was put there by a setter.
  return ItemsForm("    DataGrouping.Footers = <\n"
                   "      item\n"
                   "        Visible = True\n"
                   "      end>\n");
}

// A group footer's own colour, font and function-name setting are written
// when set and read back into the footer itself; a footer that follows its
// parents writes none of them.
TEST_F(DBGridEhFormTest, GroupFooterColourFontAndFunctionNameLoadAndWriteBack)
{
  ReadForm(OneFooterForm());
  TGridDataGroupFooterEh* Footer = Grid->DataGrouping()->Footers()->GetFooter(0);
  // The state before any setter runs. It shows that the lines looked for below are not written by
  // default.
  const std::string Plain = FootersPart(WriteComponentToText(Form).toStdString());
  ASSERT_FALSE(Plain.empty());
  for (const char* Absent : {"Color", "Font", "ShowFunctionName"})
    EXPECT_EQ(Plain.find(Absent), std::string::npos) << Absent << " in\n" << Plain;

  // Measured instead of assumed, as the default size may differ between systems. The footer's own
  // size is then set 5 above it, so the two cannot be confused.
  const Integer GroupingSize = Grid->DataGrouping()->DefaultFooterFont()->Size();
  Footer->SetColor(clYellow);
  TFont Own;
  // Starts from the font the footer currently follows, so that size and style are all that differ.
  Own.Assign(Footer->Font());
  Own.SetSize(GroupingSize + 5);
  Own.SetStyle(TFontStyles{fsBold});
  Footer->SetFont(&Own);
  Footer->SetShowFunctionName(false);   // set, though it is what the footer shows anyway
  const std::string Written = WriteComponentToText(Form).toStdString();
  const std::string Part = FootersPart(Written);
  for (const char* Present : {"Color = clYellow", "Font.Style = [fsBold]", "ParentColor = False",
                              "ParentFont = False", "ShowFunctionName = False"})
    EXPECT_NE(Part.find(Present), std::string::npos) << Present << " not in\n" << Part;

  delete Form;
  Form = nullptr;
  ReadForm(Written);
  // The old pointer went with the deleted form, so the footer is looked up again in the new grid.
  Footer = Grid->DataGrouping()->Footers()->GetFooter(0);
  EXPECT_FALSE(Footer->ParentColor());
  EXPECT_EQ(Footer->Color(), clYellow);
  EXPECT_FALSE(Footer->ParentFont());
  EXPECT_EQ(Footer->Font()->Size(), GroupingSize + 5);
  EXPECT_TRUE(Footer->Font()->Style().Contains(fsBold));
  // The value set equals the one the footer shows by default, so the value alone could not tell
  // whether the setting survived. The stored flag can.
  EXPECT_TRUE(Footer->ShowFunctionNameStored());
  EXPECT_FALSE(Footer->ShowFunctionName());
  EXPECT_EQ(Grid->DataGrouping()->DefaultFooterFont()->Size(), GroupingSize) << "the grouping's font is not the footer's";
  EXPECT_EQ(WriteComponentToText(Form).toStdString(), Written);
}

// A footer item's own colour, font and function-name setting are written
// when set and read back into the item; an item that follows its footer
// writes none of them. The designer names footers and items by their path.
TEST_F(DBGridEhFormTest, GroupFooterItemSettingsLoadAndWriteBack)
{
  ReadForm(OneFooterForm());
  TGridDataGroupFooterEh* Footer = Grid->DataGrouping()->Footers()->GetFooter(0);
  // The test works with the item at index 1, so two items are the least it needs.
  ASSERT_GE(Footer->ColumnItems()->Count(), 2);
  const std::string Plain = FootersPart(WriteComponentToText(Form).toStdString());
  // "Stored" is included because the flag that remembers an explicit function-name setting must
  // not show up as a property of its own.
  for (const char* Absent : {"Color", "Font", "ShowFunctionName", "Stored"})
    EXPECT_EQ(Plain.find(Absent), std::string::npos) << Absent << " in\n" << Plain;

  const String GridPath = Grid->Name() + QStringLiteral(".DataGrouping");
  EXPECT_EQ(Footer->DisplayName(), GridPath + QStringLiteral(".Footers[0]"));
  // For this form the name comes out as DBGridEh1.DataGrouping.Footers[0][n_qty]: an item is named
  // by its column's field, while a footer is named by its number.
  TGridDataGroupFooterColumnItemEh* Item = Footer->ColumnItem(1);
  EXPECT_EQ(Item->DisplayName(),
            GridPath + QStringLiteral(".Footers[0][") + Grid->Columns()->Columns(1)->FieldName() + QStringLiteral("]"));

  // One setting of an item: the line expected in the text, the call that makes it, and the check
  // applied to the item after reading it back.
  struct Setting {
    const char* Written;
    std::function<void(TGridDataGroupFooterColumnItemEh*)> Set;
    std::function<bool(TGridDataGroupFooterColumnItemEh*)> ReadBack;
  };
  // A plain number, read before the loop deletes the form. The lambdas refer to it by reference,
  // and it outlives them; a captured footer pointer would be left dangling by the first pass.
  const Integer FooterSize = Footer->Font()->Size();
  const std::vector<Setting> Settings = {
    {"Color = clAqua", [](auto* I) { I->SetColor(clAqua); },
     [](auto* I) { return !I->ParentColor() && I->Color() == clAqua; }},
    {"Font.Style = [fsItalic]",
     [&](auto* I) {
       TFont F;
       F.Assign(I->Font());
       F.SetSize(FooterSize + 3);
       F.SetStyle(TFontStyles{fsItalic});
       I->SetFont(&F);
     },
     [&](auto* I) {
       return !I->ParentFont() && I->Font()->Size() == FooterSize + 3 && I->Font()->Style().Contains(fsItalic);
     }},
    {"ShowFunctionName = True", [](auto* I) { I->SetShowFunctionName(true); },
     [](auto* I) { return I->IsShowFunctionNameStored() && I->ShowFunctionName(); }},
  };
  // Each setting gets a fresh form, so a line left over from an earlier setting cannot make a
  // later check pass.
  for (const Setting& K : Settings) {
    SCOPED_TRACE(K.Written);
    delete Form;
    Form = nullptr;
    ReadForm(OneFooterForm());
    // Looked up anew after each read, here and after the second one below, since the earlier item
    // was destroyed with its form.
    Item = Grid->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(1);
    K.Set(Item);
    const std::string Written = WriteComponentToText(Form).toStdString();
    EXPECT_NE(FootersPart(Written).find(K.Written), std::string::npos) << FootersPart(Written);
    EXPECT_EQ(FootersPart(Written).find("Stored"), std::string::npos) << "never written itself";
    delete Form;
    Form = nullptr;
    ReadForm(Written);
    Item = Grid->DataGrouping()->Footers()->GetFooter(0)->ColumnItem(1);
    EXPECT_TRUE(K.ReadBack(Item));
    EXPECT_EQ(WriteComponentToText(Form).toStdString(), Written);
  }
}

} // namespace
